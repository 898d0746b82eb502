/*
 * Translates the operation records between the page's JSON and the C++ types. Each named kind has
 * one constant table of pairs, and two templates search it in either direction, so reading and
 * writing share the same names. The input readers check the members and the kind but leave the
 * payload's type to the commands. On the way out, a snapshot is wrapped around text that is
 * already checked, while a mutation result is built as a JSON value and then written.
 */
#include "operations/operational_records.h"

#include <array>
#include <utility>

#include "common/json_writer.h"
#include "database/snapshot_cache.h"

namespace korvane::operations {

namespace {

// N must match the number of rows. Too many rows do not compile, but too few leave pairs with an
// empty name and the first enumerator, and empty text would then read as that kind.
template <typename Enum, std::size_t N>
using NameTable = std::array<std::pair<Enum, std::string_view>, N>;

constexpr NameTable<OperationalArea, 4> kAreaNames{{
    {OperationalArea::FrontDesk, "FRONT_DESK"},
    {OperationalArea::Inventory, "INVENTORY"},
    {OperationalArea::Attendance, "ATTENDANCE"},
    {OperationalArea::Assets, "ASSETS"},
}};

// mutation_endpoint finds its row by these names, so a name changed here but not in the endpoint
// table makes it abort.
constexpr NameTable<OperationalMutationKind, 5> kMutationNames{{
    {OperationalMutationKind::ReservationCreate, "RESERVATION_CREATE"},
    {OperationalMutationKind::AttendanceRecord, "ATTENDANCE_RECORD"},
    {OperationalMutationKind::InventoryMovement, "INVENTORY_MOVEMENT"},
    {OperationalMutationKind::AssetCheckOut, "ASSET_CHECK_OUT"},
    {OperationalMutationKind::AssetCheckIn, "ASSET_CHECK_IN"},
}};

// A kind left out of this table would be written as empty text and could not be read back.
constexpr NameTable<FrontDeskActionKind, 10> kActionNames{{
    {FrontDeskActionKind::CheckIn, "CHECK_IN"},
    {FrontDeskActionKind::CheckOut, "CHECK_OUT"},
    {FrontDeskActionKind::RoomStatus, "ROOM_STATUS"},
    {FrontDeskActionKind::RecordPayment, "RECORD_PAYMENT"},
    {FrontDeskActionKind::RecordSplitPayment, "RECORD_SPLIT_PAYMENT"},
    {FrontDeskActionKind::AddCharge, "ADD_CHARGE"},
    {FrontDeskActionKind::ExtendStay, "EXTEND_STAY"},
    {FrontDeskActionKind::TransferRoom, "TRANSFER_ROOM"},
    {FrontDeskActionKind::UpdateGuest, "UPDATE_GUEST"},
    {FrontDeskActionKind::OwnerHouseTransfer, "OWNER_HOUSE_TRANSFER"},
}};

template <typename Enum, std::size_t N>
std::string_view name_of(const NameTable<Enum, N>& table, Enum value) {
  // The returned view points at a string literal, so it stays valid for the whole run. A value
  // without a row gives an empty view.
  for (const auto& [entry, name] : table) {
    if (entry == value) return name;
  }
  return {};
}

template <typename Enum, std::size_t N>
std::optional<Enum> value_of(const NameTable<Enum, N>& table, std::string_view text) {
  for (const auto& [entry, name] : table) {
    if (name == text) return entry;
  }
  return std::nullopt;
}

// The text member `key`, or nullopt.
const std::string* text_member(const nlohmann::json& object, const char* key) {
  // A missing member and one of another type both give a null pointer. Otherwise the pointer
  // reaches into the object, so it holds only while that object lives unchanged.
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return nullptr;
  return &found->get_ref<const std::string&>();
}

}  // namespace

std::string_view area_name(OperationalArea area) { return name_of(kAreaNames, area); }
std::optional<OperationalArea> read_area_arg(std::string_view text) { return value_of(kAreaNames, text); }
std::string_view mutation_kind_name(OperationalMutationKind kind) { return name_of(kMutationNames, kind); }
std::optional<OperationalMutationKind> read_mutation_kind(std::string_view text) {
  return value_of(kMutationNames, text);
}
std::string_view action_kind_name(FrontDeskActionKind kind) { return name_of(kActionNames, kind); }
std::optional<FrontDeskActionKind> read_action_kind(std::string_view text) { return value_of(kActionNames, text); }

std::optional<OperationalMutationInput> mutation_input_from_json(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  const std::string* kind_text = text_member(value, "kind");
  const std::string* aggregate_id = text_member(value, "aggregateId");
  const auto payload = value.find("payload");
  // The payload only has to be present: {"payload": null} passes here and is refused later, when
  // submit_operational_mutation requires an object.
  if (kind_text == nullptr || aggregate_id == nullptr || payload == value.end()) return std::nullopt;
  const auto kind = read_mutation_kind(*kind_text);
  if (!kind) return std::nullopt;
  // The identifier and payload are copied, so the record does not depend on the decoded argument
  // afterwards.
  return OperationalMutationInput{*kind, *aggregate_id, *payload};
}

std::optional<FrontDeskActionInput> action_input_from_json(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  const std::string* kind_text = text_member(value, "kind");
  // The identifier is named "resourceId" here, not "aggregateId", and the kind is looked up among
  // the actions, so "ASSET_CHECK_IN" gives nullopt while "CHECK_IN" is read.
  const std::string* resource_id = text_member(value, "resourceId");
  const auto payload = value.find("payload");
  if (kind_text == nullptr || resource_id == nullptr || payload == value.end()) return std::nullopt;
  const auto kind = read_action_kind(*kind_text);
  if (!kind) return std::nullopt;
  return FrontDeskActionInput{*kind, *resource_id, *payload};
}

std::string_view write_snapshot_source(SnapshotSource source) {
  return source == SnapshotSource::Cloud ? "CLOUD" : "CACHE";
}

std::optional<common::CheckedJson> snapshot_envelope_text(const SnapshotEnvelope& envelope) {
  return database::snapshot_envelope_text(envelope.data, write_snapshot_source(envelope.source), envelope.cached_at);
}

nlohmann::ordered_json mutation_result_json(const MutationResult& result) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  // ordered_json writes members in the order they were first assigned, so moving these lines
  // changes the reply text.
  object["operationId"] = result.operation_id;
  object["state"] = sync::write_submission_state(result.state);
  // The member is written even without a cloud body: a queued change or a conflict carries "data":
  // null.
  object["data"] = nlohmann::ordered_json(result.data);
  object["message"] = result.message;
  return object;
}

std::optional<std::string> serialize_snapshot_envelope(const SnapshotEnvelope& envelope) {
  auto text = snapshot_envelope_text(envelope);
  if (!text) return std::nullopt;
  return std::move(*text).take_text();
}

std::optional<std::string> serialize_mutation_result(const MutationResult& result) {
  return common::write_json(mutation_result_json(result));
}

}  // namespace korvane::operations
