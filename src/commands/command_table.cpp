// The command interface: the 32 commands the page may call, their arguments
// and reply forms, and the table of the ones whose bodies are built.
//
// Adding a command whose body is ready:
//   1. Its signature (name, mode, arguments with their types and records, store,
//      error form) is already below in kCommands; leave it as it is.
//   2. Write the body as a CommandBody next to the other bodies of its area
//      (see src/app/store_commands.cpp): it reads its arguments with
//      input.arguments.text("key") / .flag("key") / .value("key"), gets the
//      store as input.database when its signature says so, and returns its reply
//      value or an error in its signature's form (auth::local_error(...) for a store
//      failure of a DesktopAuthError command). A cloud-backed body calls the
//      cloud through auth/cloud_call.h.
//   3. Add one add_command line for it in its area's register_<area>_commands
//      (a new area also adds that function to the list in desktop_commands.cpp).
//      Until then the name answers "Command <name> not found", exactly like a
//      name outside the interface.
// The dispatcher decodes the arguments, decides sync or async from the signature,
// catches whatever the body throws and writes the reply; the body does none
// of that.
#include "commands/command_table.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>

namespace korvane::commands {

namespace {

// The choice lists are compared exactly, so "bar" does not match BAR. The value types below hold
// spans over these arrays, which therefore need static storage.
constexpr std::string_view kPosOutlets[] = {"RESTAURANT", "BAR"};
constexpr std::string_view kOperationalAreas[] = {"FRONT_DESK", "INVENTORY", "ATTENDANCE", "ASSETS"};
constexpr std::string_view kMutationKinds[] = {"RESERVATION_CREATE", "ATTENDANCE_RECORD", "INVENTORY_MOVEMENT",
                                               "ASSET_CHECK_OUT", "ASSET_CHECK_IN"};
constexpr std::string_view kFrontDeskActionKinds[] = {
    "CHECK_IN",   "CHECK_OUT",   "ROOM_STATUS",   "RECORD_PAYMENT", "RECORD_SPLIT_PAYMENT",
    "ADD_CHARGE", "EXTEND_STAY", "TRANSFER_ROOM", "UPDATE_GUEST",   "OWNER_HOUSE_TRANSFER"};

constexpr ValueType kText{ValueKind::Text};
constexpr ValueType kBoolean{ValueKind::Boolean};
constexpr ValueType kInteger{ValueKind::Integer};
constexpr ValueType kNumber{ValueKind::Number};
constexpr ValueType kAny{ValueKind::Any};
constexpr ValueType kTextList{ValueKind::TextList};
constexpr ValueType kPosOutlet{ValueKind::Choice, kPosOutlets};
constexpr ValueType kOperationalArea{ValueKind::Choice, kOperationalAreas};

// Keeps the address of the shape, not a copy, so the shape must be a namespace-scope constant
// declared before its first use. That is why item and payment records stand above the order and
// completion records that nest them.
constexpr ValueType record(const RecordShape& shape) { return {ValueKind::Record, {}, &shape}; }
constexpr ValueType record_list(const RecordShape& shape) { return {ValueKind::RecordList, {}, &shape}; }

// --- records -----------------------------------------------------------------

constexpr FieldShape kThermalPrintInputFields[] = {
    {"printerName", kText, true},
    {"lines", kTextList},
};
constexpr RecordShape kThermalPrintInput{"ThermalPrintInput", kThermalPrintInputFields};

// The fourth member of the type turns on the tagged form: both "ASSET_CHECK_IN" and
// {"ASSET_CHECK_IN": null} are accepted as a kind. The payload must be present but may be any
// JSON, null included, so its content is the body's to check.
constexpr FieldShape kOperationalMutationInputFields[] = {
    {"kind", {ValueKind::Choice, kMutationKinds, nullptr, true}},
    {"aggregateId", kText},
    {"payload", kAny},
};
constexpr RecordShape kOperationalMutationInput{"OperationalMutationInput", kOperationalMutationInputFields};

constexpr FieldShape kFrontDeskActionInputFields[] = {
    {"kind", {ValueKind::Choice, kFrontDeskActionKinds, nullptr, true}},
    {"resourceId", kText},
    {"payload", kAny},
};
constexpr RecordShape kFrontDeskActionInput{"FrontDeskActionInput", kFrontDeskActionInputFields};

// Shapes check types, not ranges: a quantity of 0.5, 0 or -1 is a valid Number here. By contrast,
// covers in the order record is an Integer and refuses 2.0.
constexpr FieldShape kPosOrderItemInputFields[] = {
    {"menuItemId", kText},
    {"quantity", kNumber},
    {"notes", kText, true},
};
constexpr RecordShape kPosOrderItemInput{"PosOrderItemInput", kPosOrderItemInputFields};

// The order of the rows is part of the contract, because a caller may send the record as an array.
// Inserting or swapping a field changes what each position of that array means.
constexpr FieldShape kPosOrderInputFields[] = {
    {"clientReference", kText},
    {"orderType", kText},
    {"tableId", kText, true},
    {"stayId", kText, true},
    {"customerName", kText, true},
    {"covers", kInteger, true},
    {"notes", kText, true},
    {"action", kText},
    {"items", record_list(kPosOrderItemInput)},
};
constexpr RecordShape kPosOrderInput{"PosOrderInput", kPosOrderInputFields};

constexpr FieldShape kPosPaymentInputFields[] = {
    {"paymentMethodId", kText},
    {"amount", kNumber},
    {"reference", kText, true},
};
constexpr RecordShape kPosPaymentInput{"PosPaymentInput", kPosPaymentInputFields};

// Every field is optional, so {} is a complete record and the body receives four nulls. An absent
// ownerHouse and an explicit null look the same to the body.
constexpr FieldShape kPosCompletionInputFields[] = {
    {"postToRoom", kBoolean, true},
    {"stayId", kText, true},
    {"payments", record_list(kPosPaymentInput), true},
    {"ownerHouse", kAny, true},
};
constexpr RecordShape kPosCompletionInput{"PosCompletionInput", kPosCompletionInputFields};

// The array form keeps its two elements; the client reference comes only in
// the object form.
constexpr FieldShape kCreateConversationInputFields[] = {
    {"participantIds", kTextList},
    {"title", kText, true},
    {"clientReference", kText, true},
};
// With 2 as the array length, [["u1", "u2"], "Team"] fills participantIds and title and leaves
// clientReference null. The flag before it makes a three-element array fail with a text that names
// the expected two.
constexpr RecordShape kCreateConversationInput{"CreateConversationInput", kCreateConversationInputFields, true, 2};

constexpr FieldShape kSendMessageInputFields[] = {
    {"conversationId", kText},
    {"body", kText},
    {"clientReference", kText},
};
// No array length is given, so the array form needs all three fields in this order.
constexpr RecordShape kSendMessageInput{"SendMessageInput", kSendMessageInputFields, true};

// --- argument lists ------------------------------------------------------------

constexpr ArgumentShape kPasswordArgs[] = {{"password", kText}};
constexpr ArgumentShape kOperationIdArgs[] = {{"operationId", kText}};
constexpr ArgumentShape kPrintArgs[] = {{"input", record(kThermalPrintInput)}};
// Arguments are decoded in list order and the first failure is the one reported: with both email
// and password unreadable, the rejection names email.
constexpr ArgumentShape kLoginArgs[] = {
    {"apiBaseUrl", kText}, {"email", kText}, {"password", kText}, {"rememberDevice", kBoolean}};
// Several commands share this list, as they do the outlet, operation and conversation lists. A
// change for one command alters the interface of the others, so give that command a list of its
// own.
constexpr ArgumentShape kApiArgs[] = {{"apiBaseUrl", kText}};
constexpr ArgumentShape kSnapshotArgs[] = {{"apiBaseUrl", kText}, {"area", kOperationalArea}};
constexpr ArgumentShape kMutationArgs[] = {{"apiBaseUrl", kText}, {"mutation", record(kOperationalMutationInput)}};
constexpr ArgumentShape kFrontDeskDetailArgs[] = {{"apiBaseUrl", kText}, {"stayId", kText}};
constexpr ArgumentShape kFrontDeskActionArgs[] = {{"apiBaseUrl", kText}, {"action", record(kFrontDeskActionInput)}};
constexpr ArgumentShape kOutletArgs[] = {{"apiBaseUrl", kText}, {"outlet", kPosOutlet}};
constexpr ArgumentShape kPosHistoryArgs[] = {
    {"apiBaseUrl", kText}, {"outlet", kPosOutlet}, {"from", kText}, {"to", kText}};
constexpr ArgumentShape kPosOrderArgs[] = {
    {"apiBaseUrl", kText}, {"outlet", kPosOutlet}, {"order", record(kPosOrderInput)}};
constexpr ArgumentShape kPosCompletionArgs[] = {
    {"apiBaseUrl", kText}, {"outlet", kPosOutlet}, {"orderId", kText}, {"completion", record(kPosCompletionInput)}};
constexpr ArgumentShape kPosVoidArgs[] = {
    {"apiBaseUrl", kText}, {"outlet", kPosOutlet}, {"orderId", kText}, {"reason", kText}};
constexpr ArgumentShape kProductionStatusArgs[] = {
    {"apiBaseUrl", kText}, {"outlet", kPosOutlet}, {"orderId", kText}, {"status", kText}};
constexpr ArgumentShape kOwnerHouseArgs[] = {{"apiBaseUrl", kText}, {"month", kText}};
// The payload has no record shape: even an explicit null reaches the body, which has to judge it.
constexpr ArgumentShape kSettleArgs[] = {{"apiBaseUrl", kText}, {"payload", kAny}};
constexpr ArgumentShape kReverseArgs[] = {{"apiBaseUrl", kText}, {"transactionId", kText}, {"reason", kText}};
constexpr ArgumentShape kConversationArgs[] = {{"apiBaseUrl", kText}, {"conversationId", kText}};
constexpr ArgumentShape kCreateConversationArgs[] = {{"apiBaseUrl", kText},
                                                     {"input", record(kCreateConversationInput)}};
constexpr ArgumentShape kSendMessageArgs[] = {{"apiBaseUrl", kText}, {"input", record(kSendMessageInput)}};

constexpr auto Sync = CommandMode::Sync;
constexpr auto Async = CommandMode::Async;
constexpr auto AuthError = ErrorForm::AuthError;
constexpr auto BareText = ErrorForm::BareText;

// Columns are name, mode, arguments, store use, error form and queue. Only get_desktop_status is
// Sync, so its body must not block the event-loop thread. The two printing commands and
// check_cloud_health run without the store and get a null database pointer. Names must be unique,
// since a search stops at the first match. Registered entries point at these rows.
constexpr CommandSignature kCommands[] = {
    {"get_desktop_status", Sync, {}, true, BareText},
    {"unlock_desktop", Async, kPasswordArgs, true, AuthError},
    {"get_desktop_outbox", Async, {}, true, AuthError},
    {"retry_desktop_operation", Async, kOperationIdArgs, true, AuthError},
    {"discard_desktop_operation", Async, kOperationIdArgs, true, AuthError},
    {"list_thermal_printers", Async, {}, false, BareText, TaskQueue::Printing},
    {"print_thermal_receipt", Async, kPrintArgs, false, BareText, TaskQueue::Printing},
    {"login_desktop", Async, kLoginArgs, true, AuthError},
    {"restore_desktop_session", Async, kApiArgs, true, AuthError},
    {"logout_desktop", Async, kApiArgs, true, AuthError},
    {"check_cloud_health", Async, kApiArgs, false, BareText},
    {"sync_desktop_outbox", Async, kApiArgs, true, AuthError},
    {"load_operational_snapshot", Async, kSnapshotArgs, true, AuthError},
    {"submit_operational_mutation", Async, kMutationArgs, true, AuthError},
    {"load_front_desk_detail", Async, kFrontDeskDetailArgs, true, AuthError},
    {"submit_front_desk_action", Async, kFrontDeskActionArgs, true, AuthError},
    {"load_pos_bootstrap", Async, kOutletArgs, true, AuthError},
    {"load_pos_order_history", Async, kPosHistoryArgs, true, AuthError},
    {"submit_pos_order", Async, kPosOrderArgs, true, AuthError},
    {"complete_pos_order", Async, kPosCompletionArgs, true, AuthError},
    {"void_pos_order", Async, kPosVoidArgs, true, AuthError},
    {"load_production_orders", Async, kOutletArgs, true, AuthError},
    {"update_production_status", Async, kProductionStatusArgs, true, AuthError},
    {"load_owner_house", Async, kOwnerHouseArgs, true, AuthError},
    {"settle_owner_house", Async, kSettleArgs, true, AuthError},
    {"reverse_owner_house", Async, kReverseArgs, true, AuthError},
    {"load_communication_staff", Async, kApiArgs, true, AuthError},
    {"load_communication_conversations", Async, kApiArgs, true, AuthError},
    {"load_communication_messages", Async, kConversationArgs, true, AuthError},
    {"create_communication_conversation", Async, kCreateConversationArgs, true, AuthError},
    {"send_communication_message", Async, kSendMessageArgs, true, AuthError},
    {"mark_communication_read", Async, kConversationArgs, true, AuthError},
};

// Seeds from the first row because a minimum cannot start at zero; the table must therefore have
// at least one row.
constexpr std::size_t shortest_name() {
  std::size_t shortest = kCommands[0].name.size();
  for (const CommandSignature& signature : kCommands) shortest = std::min(shortest, signature.name.size());
  return shortest;
}
// Gives 33 for the present rows, from create_communication_conversation; the shortest is
// login_desktop with 13.
constexpr std::size_t longest_name() {
  std::size_t longest = 0;
  for (const CommandSignature& signature : kCommands) longest = std::max(longest, signature.name.size());
  return longest;
}
// The lookup refuses other lengths without a comparison, so the bounds must
// be exactly those of the names above.
static_assert(shortest_name() == kShortestCommandName, "kShortestCommandName must be the shortest command name");
// This bound also sizes the by_length array, so a new 34-character name stops the build until the
// constant is raised.
static_assert(longest_name() == kLongestCommandName, "kLongestCommandName must be the longest command name");

// Also the bounds check for by_length, which has 34 slots, 0 to 33. Call it before indexing with a
// length that comes from a caller.
bool nameable_length(std::size_t length) { return length >= kShortestCommandName && length <= kLongestCommandName; }

}  // namespace

std::span<const CommandSignature> command_signatures() { return kCommands; }

// Searches the whole interface, so it also finds commands without a body, which find_command does
// not. The returned pointer refers to static storage and stays valid for the life of the process.
const CommandSignature* find_command_signature(std::string_view name) {
  if (!nameable_length(name.size())) return nullptr;
  for (const CommandSignature& signature : kCommands) {
    if (signature.name == name) return &signature;
  }
  return nullptr;
}

// Returns a reference into the stored values, so it must not be used after the arguments are wiped
// or destroyed. Only top-level arguments are searched; a record's fields are read from the record
// it returns.
const nlohmann::json& CommandArguments::value(std::string_view key) const {
  for (const auto& [name, value] : values) {
    if (name == key) return value;
  }
  // Stops a build with assertions on. With NDEBUG the caller gets a JSON null instead, on which
  // text() and flag() throw a type error.
  assert(false && "argument not in the command's signature");
  // Static so that the returned reference outlives the call.
  static const nlohmann::json kNull;
  return kNull;
}

// Hands back the stored string without copying it. A value that is not a JSON string, such as
// null, makes get_ref throw.
const std::string& CommandArguments::text(std::string_view key) const {
  return value(key).get_ref<const std::string&>();
}

// Converts nothing: a stored 0 or 1 throws instead of reading as false or true.
bool CommandArguments::flag(std::string_view key) const { return value(key).get<bool>(); }

// An empty body is refused too, since calling an empty std::function throws. On a duplicate the
// first body stays in place.
bool register_command(CommandTable& table, std::string_view name, CommandBody body) {
  const CommandSignature* signature = find_command_signature(name);
  if (signature == nullptr || !body || find_command(table, name) != nullptr) return false;
  // The signature found above proves the length is a valid index; login_desktop goes into slot 13.
  // Growing a slot can move its entries, which would leave pointers from find_command dangling, so
  // registration has to be over before dispatch begins.
  table.by_length[name.size()].push_back(CommandEntry{signature, std::move(body)});
  return true;
}

// Suits only commands whose signature says AuthError, because a failure always leaves here as a
// DesktopAuthError. Both paths move, so a large reply text is not copied.
CommandResult carried_reply(std::expected<common::CheckedJson, auth::DesktopAuthError> answer) {
  if (!answer) return std::unexpected(CommandError(std::move(answer.error())));
  return std::move(*answer);
}

void add_command(CommandTable& table, std::string_view name, CommandBody body) {
  if (!register_command(table, name, std::move(body))) {
    // The name is a view that need not end in a null byte, so its length is passed as the
    // precision.
    std::fprintf(stderr, "command %.*s cannot be registered\n", static_cast<int>(name.size()), name.data());
    std::abort();
  }
}

// Serves dispatch and the duplicate check in register_command. Nullptr covers both a name outside
// the interface and one whose body is not registered, so callers cannot tell them apart.
const CommandEntry* find_command(const CommandTable& table, std::string_view name) {
  // Must come before the indexing below, as a longer name would read past the array.
  if (!nameable_length(name.size())) return nullptr;
  for (const CommandEntry& entry : table.by_length[name.size()]) {
    if (entry.signature->name == name) return &entry;
  }
  return nullptr;
}

}  // namespace korvane::commands
