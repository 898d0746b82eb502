#pragma once
// The records the hotel-operations commands exchange with the page: the
// areas, the kinds of queued change and of front-desk action, the two inputs
// that carry a kind, an identifier and a payload, and the two replies.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "common/json_reader.h"
#include "sync/submission_state.h"

namespace korvane::operations {

enum class OperationalArea { FrontDesk, Inventory, Attendance, Assets };

enum class OperationalMutationKind {
  ReservationCreate,
  AttendanceRecord,
  InventoryMovement,
  AssetCheckOut,
  AssetCheckIn
};

enum class FrontDeskActionKind {
  CheckIn,
  CheckOut,
  RoomStatus,
  RecordPayment,
  RecordSplitPayment,
  AddCharge,
  ExtendStay,
  TransferRoom,
  UpdateGuest,
  OwnerHouseTransfer,
};

enum class SnapshotSource { Cloud, Cache };

using sync::SubmissionState;

// The names as the page writes them ("FRONT_DESK", "RESERVATION_CREATE",
// "CHECK_IN", ...). The readers compare whole text, case-sensitive.
[[nodiscard]] std::string_view area_name(OperationalArea area);
[[nodiscard]] std::optional<OperationalArea> read_area_arg(std::string_view text);
[[nodiscard]] std::string_view mutation_kind_name(OperationalMutationKind kind);
[[nodiscard]] std::optional<OperationalMutationKind> read_mutation_kind(std::string_view text);
[[nodiscard]] std::string_view action_kind_name(FrontDeskActionKind kind);
[[nodiscard]] std::optional<FrontDeskActionKind> read_action_kind(std::string_view text);

struct OperationalMutationInput {
  OperationalMutationKind kind = OperationalMutationKind::ReservationCreate;
  std::string aggregate_id;
  nlohmann::json payload;  // kept as it came; the command checks it is an object
};

struct FrontDeskActionInput {
  FrontDeskActionKind kind = FrontDeskActionKind::CheckIn;
  std::string resource_id;
  nlohmann::json payload;
};

// The decoded argument ({"kind", identifier, "payload"}, as the dispatcher
// hands it over) as a record; nullopt for anything else.
[[nodiscard]] std::optional<OperationalMutationInput> mutation_input_from_json(const nlohmann::json& value);
[[nodiscard]] std::optional<FrontDeskActionInput> action_input_from_json(const nlohmann::json& value);

struct SnapshotEnvelope {
  common::CheckedJson data;  // as sealed in the snapshot, carried as text
  SnapshotSource source = SnapshotSource::Cloud;
  std::string cached_at;  // the save's own time for a live read
};

struct MutationResult {
  std::string operation_id;
  SubmissionState state = SubmissionState::Queued;
  nlohmann::json data;  // the cloud's body when SYNCED, null otherwise
  std::string message;
};

[[nodiscard]] std::string_view write_snapshot_source(SnapshotSource source);

// {"data", "source", "cachedAt"} and {"operationId", "state", "data",
// "message"}, in that order; held data keeps its own (ascending) key order.
// The envelope is written around its data's text; nullopt only when the
// cachedAt text is not valid UTF-8.
[[nodiscard]] std::optional<common::CheckedJson> snapshot_envelope_text(const SnapshotEnvelope& envelope);
[[nodiscard]] nlohmann::ordered_json mutation_result_json(const MutationResult& result);

// Those objects as compact JSON text; nullopt only for a text that is not
// valid UTF-8.
[[nodiscard]] std::optional<std::string> serialize_snapshot_envelope(const SnapshotEnvelope& envelope);
[[nodiscard]] std::optional<std::string> serialize_mutation_result(const MutationResult& result);

}  // namespace korvane::operations
