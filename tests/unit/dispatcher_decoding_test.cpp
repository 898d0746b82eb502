// Argument decoding of every command: what is accepted, and the exact text
// of each rejection.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "commands/argument_decoding.h"
#include "commands/command_table.h"
#include "unit/command_interface_rows.h"

namespace korvane::commands {
namespace {

using nlohmann::json;
using testing::interface_rows;

// Looks a command up in the real table. An unknown name records a failure but does not stop the
// test, so an empty signature is returned in its place and the caller is never handed a null
// dereference.
const CommandSignature& signature_of(std::string_view name) {
  const CommandSignature* signature = find_command_signature(name);
  EXPECT_NE(signature, nullptr) << name;
  // Static because the function returns a reference: an automatic object would be gone by the time
  // the caller used it.
  static const CommandSignature kNone{"", CommandMode::Sync, {}, false, ErrorForm::BareText};
  return signature != nullptr ? *signature : kNone;
}

// Sends the arguments as text, so the decoder's own parsing runs too. A json object cannot hold
// one key twice or be malformed, which is why the tests for such input build a CallPayload from a
// string and call decode_arguments directly.
std::expected<CommandArguments, std::string> decode(std::string_view command, const json& args) {
  return decode_arguments(signature_of(command), CallPayload(args.dump()));
}

// Folds both outcomes into one string so that a single comparison covers them. An unexpected
// success shows up as "<decoded>", which equals no rejection text.
std::string rejection(std::string_view command, const json& args) {
  auto decoded = decode(command, args);
  return decoded ? std::string("<decoded>") : decoded.error();
}

// The wrapper common to the argument rejections. For key `outlet`, command `load_pos_bootstrap`
// and reason "x" it gives "invalid args `outlet` for command `load_pos_bootstrap`: x".
std::string invalid(std::string_view key, std::string_view command, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

// A missing key names both the command and the key a second time inside the reason: "invalid args
// `operationId` for command `retry_desktop_operation`: command retry_desktop_operation missing
// required key operationId".
std::string missing(std::string_view key, std::string_view command) {
  return invalid(key, command, "command " + std::string(command) + " missing required key " + std::string(key));
}

// json keeps object keys sorted, so decode() sends them alphabetically however valid_args spells
// them. The decoded values are then compared by position with row.keys, which ties their order to
// the table and not to the text.
TEST(ArgumentDecoding, EveryCommandDecodesWhatThePageSendsInTableOrder) {
  for (const auto& row : interface_rows()) {
    auto decoded = decode(row.name, json::parse(row.valid_args));
    ASSERT_TRUE(decoded) << row.name << ": " << decoded.error();
    // Has to be fatal: the loop below indexes decoded->values by the number of expected keys.
    ASSERT_EQ(decoded->values.size(), row.keys.size()) << row.name;
    for (std::size_t i = 0; i < row.keys.size(); ++i) EXPECT_EQ(decoded->values[i].first, row.keys[i]) << row.name;
  }
}

// Removes one key at a time from arguments that are otherwise valid, so the missing key is the
// sole thing left to report, whatever the order of the checks.
TEST(ArgumentDecoding, EachMissingKeyIsNamedInTheMissingKeyText) {
  for (const auto& row : interface_rows()) {
    for (std::string_view key : row.keys) {
      // Parsed again in each round, so the key erased in the previous round is back.
      json args = json::parse(row.valid_args);
      args.erase(std::string(key));
      EXPECT_EQ(rejection(row.name, args), missing(key, row.name));
    }
  }
}

// Puts the integer 42 in place of one argument at a time. Only the start of the text is compared,
// because what follows "expected" depends on the argument: a string, a boolean, a struct name or a
// list of variants.
TEST(ArgumentDecoding, EachArgumentOfTheWrongTypeIsRejectedAsATypeMismatch) {
  for (const auto& row : interface_rows()) {
    for (std::string_view key : row.keys) {
      // 42 would decode here, and the check below would then see "<decoded>" instead of a
      // rejection.
      if (row.name == "settle_owner_house" && key == "payload") continue;  // any JSON value
      json args = json::parse(row.valid_args);
      args[std::string(key)] = 42;
      EXPECT_TRUE(rejection(row.name, args).starts_with(invalid(key, row.name, "invalid type: an integer, expected ")))
          << row.name << " " << key << ": " << rejection(row.name, args);
    }
  }
}

// Raw bytes have no keys to look up, so decoding fails as soon as the first argument is wanted and
// names that one. A command without arguments wants nothing, so the same payload passes.
TEST(ArgumentDecoding, ABytesPayloadIsRejectedAtTheFirstArgumentAndIgnoredWithoutArguments) {
  const CallPayload bytes = BytesPayload{{0x01, 0x02, 0xff}};
  for (const auto& row : interface_rows()) {
    auto decoded = decode_arguments(signature_of(row.name), bytes);
    if (row.keys.empty()) {
      EXPECT_TRUE(decoded) << row.name;
      continue;
    }
    ASSERT_FALSE(decoded) << row.name;
    const std::string key(row.keys.front());
    EXPECT_EQ(decoded.error(), invalid(key, row.name,
                                       "command " + std::string(row.name) + " expected a value for key " + key +
                                           " but the IPC call used a bytes payload"));
  }
}

// These texts are well-formed JSON, so they get past parsing and fail at the key lookup: the
// report is a missing key, not malformed input or a type mismatch. ["op-1"] fails too, because the
// argument list has no positional form, unlike the records tested further down.
TEST(ArgumentDecoding, ArgumentsThatAreNoObjectLackEveryKey) {
  for (const char* text : {"[]", "null", "\"operationId\"", "7", "[\"op-1\"]"}) {
    EXPECT_EQ(rejection("retry_desktop_operation", json::parse(text)),
              missing("operationId", "retry_desktop_operation"))
        << text;
  }
}

// Trouble found while reading the payload as a whole belongs to no particular argument, so it is
// reported against the command's first key.
TEST(ArgumentDecoding, ArgumentTextThatIsNoSingleJsonValueIsRejectedAtTheFirstKey) {
  const CommandSignature& retry = signature_of("retry_desktop_operation");
  struct Case {
    std::string text;
    std::string reason;
  };
  // The nesting case is well-formed, and its valid operationId comes before x, a key the command
  // does not take. The object and 200 arrays make 201 levels, and the payload is refused all the
  // same, so the depth limit covers the parts nobody reads.
  const Case cases[] = {
      {"{\"operationId\":", "the arguments are not one well-formed JSON value"},
      {"", "the arguments are not one well-formed JSON value"},
      {R"({"operationId":"a","operationId":"b"})", "duplicate field `operationId`"},
      {"{\"operationId\":\"a\",\"x\":" + std::string(200, '[') + std::string(200, ']') + "}",
       "the arguments nest arrays and objects too deeply"},
  };
  for (const auto& c : cases) {
    auto decoded = decode_arguments(retry, CallPayload(c.text));
    ASSERT_FALSE(decoded) << c.text;
    EXPECT_EQ(decoded.error(), invalid("operationId", "retry_desktop_operation", c.reason));
  }
  // Commands without arguments never read the payload at all.
  EXPECT_TRUE(decode_arguments(signature_of("get_desktop_outbox"), CallPayload(std::string("{not json"))));
}

// A key holding null counts as present: the reason is a type mismatch that names null, not the
// missing-key text.
TEST(ArgumentDecoding, NullIsPresentButOnlyPassesWhereAnyJsonValueIsTaken) {
  EXPECT_EQ(rejection("retry_desktop_operation", json{{"operationId", nullptr}}),
            invalid("operationId", "retry_desktop_operation", "invalid type: null, expected a string"));
  EXPECT_EQ(rejection("login_desktop", json{{"apiBaseUrl", "https://c.test/api/v1"},
                                            {"email", "a@b.test"},
                                            {"password", "12345678"},
                                            {"rememberDevice", nullptr}}),
            invalid("rememberDevice", "login_desktop", "invalid type: null, expected a boolean"));

  // payload takes any JSON value, so null is accepted here and must come back as null, not as an
  // absent argument.
  auto settle = decode("settle_owner_house", json{{"apiBaseUrl", "https://c.test/api/v1"}, {"payload", nullptr}});
  ASSERT_TRUE(settle) << settle.error();
  EXPECT_TRUE(settle->value("payload").is_null());
}

// One reason is returned per call, so the order of the checks is visible to the page. In the first
// call below password is missing as well, and still only email is reported.
TEST(ArgumentDecoding, TheFirstFailingArgumentInTableOrderIsTheOneReported) {
  // email has the wrong type and rememberDevice is missing: email comes first.
  EXPECT_EQ(rejection("login_desktop", json{{"apiBaseUrl", "https://c.test/api/v1"}, {"email", false}}),
            invalid("email", "login_desktop", "invalid type: a boolean, expected a string"));
  // The boolean is required even when everything else is right.
  EXPECT_EQ(rejection("login_desktop",
                      json{{"apiBaseUrl", "https://c.test/api/v1"}, {"email", "a@b.test"}, {"password", "12345678"}}),
            missing("rememberDevice", "login_desktop"));
}

TEST(ArgumentDecoding, TheTypeMismatchTextsOfTheTopLevelKinds) {
  struct Case {
    std::string_view command;
    json args;
    std::string expected;
  };
  const std::string api = "https://c.test/api/v1";
  // Variants are matched exactly: "restaurant" fails on case and " BAR" on its leading space, and
  // the text quotes the value as it was sent. A value that is not text, such as area 1, is
  // answered with the list of variants and not with "a string". 42 and 1.5 are told apart as an
  // integer and a floating-point number.
  const Case cases[] = {
      {"retry_desktop_operation", json{{"operationId", 42}},
       invalid("operationId", "retry_desktop_operation", "invalid type: an integer, expected a string")},
      {"discard_desktop_operation", json{{"operationId", json::array({"op-1"})}},
       invalid("operationId", "discard_desktop_operation", "invalid type: an array, expected a string")},
      {"load_pos_bootstrap", json{{"apiBaseUrl", api}, {"outlet", "restaurant"}},
       invalid("outlet", "load_pos_bootstrap", "unknown variant `restaurant`, expected one of `RESTAURANT`, `BAR`")},
      {"load_pos_bootstrap", json{{"apiBaseUrl", api}, {"outlet", " BAR"}},
       invalid("outlet", "load_pos_bootstrap", "unknown variant ` BAR`, expected one of `RESTAURANT`, `BAR`")},
      {"load_operational_snapshot", json{{"apiBaseUrl", api}, {"area", 1}},
       invalid("area", "load_operational_snapshot",
               "invalid type: an integer, expected one of `FRONT_DESK`, `INVENTORY`, `ATTENDANCE`, `ASSETS`")},
      {"print_thermal_receipt", json{{"input", "lines"}},
       invalid("input", "print_thermal_receipt", "invalid type: a string, expected struct ThermalPrintInput")},
      {"check_cloud_health", json{{"apiBaseUrl", 1.5}},
       invalid("apiBaseUrl", "check_cloud_health", "invalid type: a floating-point number, expected a string")},
  };
  // Non-fatal checks, so one wrong text does not hide the others.
  for (const auto& c : cases) EXPECT_EQ(rejection(c.command, c.args), c.expected) << c.args.dump();

  // The accepted counterpart: a known variant comes through as text in the same spelling.
  auto outlet = decode("load_pos_bootstrap", json{{"apiBaseUrl", api}, {"outlet", "RESTAURANT"}});
  ASSERT_TRUE(outlet);
  EXPECT_EQ(outlet->text("outlet"), "RESTAURANT");
}

// Unread keys are not type-checked either: the 5 given as printerName would be no valid text, but
// list_thermal_printers takes no arguments. In the last call an unread null sits beside a valid
// key and does not disturb it.
TEST(ArgumentDecoding, KeysNobodyReadsAreIgnored) {
  auto outbox = decode("get_desktop_outbox", json{{"operationId", "x"}, {"anything", json::array({1, 2})}});
  EXPECT_TRUE(outbox);
  auto printers = decode("list_thermal_printers", json{{"printerName", 5}});
  EXPECT_TRUE(printers);

  auto retry = decode("retry_desktop_operation", json{{"operationId", "op-9"}, {"extra", nullptr}});
  ASSERT_TRUE(retry);
  EXPECT_EQ(retry->text("operationId"), "op-9");
}

// Record arguments: the decoded object, or the rejection's reason after the
// common prefix.
struct RecordCase {
  // Selects the interface row whose valid_args serve as the starting point, so it must be a name
  // found in interface_rows().
  std::string_view command;
  // The one argument that is replaced by value; the others keep their valid contents.
  std::string_view key;
  // Replaces the whole record, not a member of it, so it may also be an array, a string or a
  // number.
  json value;
  std::string expected;  // the reason, or the decoded value's JSON text prefixed with "="
};

// Holds no state; it only ties the parameter type to the test, so that both tables below run
// through the same TEST_P body under their own prefixes, Records and OperationsRecords.
class RecordDecoding : public ::testing::TestWithParam<RecordCase> {};

// Starts from the command's valid arguments and swaps in the record under test, so a rejection can
// only stem from that record. The decoded command is then compared with the expected text, either
// as a value or as an error.
TEST_P(RecordDecoding, DecodesOrRejects) {
  const RecordCase& c = GetParam();
  const auto& rows = interface_rows();
  const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.name == c.command; });
  // Fatal, because row is dereferenced right after and end() must not be.
  ASSERT_NE(row, rows.end());
  json args = json::parse(row->valid_args);
  args[std::string(c.key)] = c.value;
  auto decoded = decode(c.command, args);
  // The leading '=' marks an expected success and is cut off before comparing; the rejection
  // reasons in the tables start with a word, so the two cannot be mixed up. dump() writes compact
  // text with sorted keys, so expected values must list their members alphabetically and without
  // spaces.
  if (c.expected.starts_with('=')) {
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->value(c.key).dump(), c.expected.substr(1));
  } else {
    // The streamed text is evaluated only when the assertion fails, that is when decoded does hold
    // a value to print.
    ASSERT_FALSE(decoded) << decoded->value(c.key).dump();
    EXPECT_EQ(decoded.error(), invalid(c.key, c.command, c.expected));
  }
}

// Builds an order that decodes and then changes one member: it is replaced, added or removed.
// order_with("covers", 2.0) adds an optional member that is refused although it is a whole number,
// because the JSON value is still floating-point. With 9223372036854775808, one more than the
// largest signed 64-bit integer, the type is right but the range is not.
json order_with(std::string_view key, json value) {
  json order = {{"clientReference", "DESKTOP-1"},
                {"orderType", "DINE_IN"},
                {"action", "SEND"},
                {"items", json::array({json{{"menuItemId", "m-1"}, {"quantity", 2}}})}};
  // A discarded value never occurs in parsed JSON, so it can mean "leave this member out" while
  // null stays usable as a value: order_with("tableId", nullptr) sends a real null.
  if (value.is_discarded()) {
    order.erase(std::string(key));
  } else {
    order[std::string(key)] = std::move(value);
  }
  return order;
}

// Marks a member to be left out of order_with. It is taken by value there, so the move inside
// works on a copy and this constant stays intact.
const json kAbsent = json(json::value_t::discarded);

// Positions in the reasons are relative to the argument and count from zero: `items[1].quantity`
// is the second item's quantity. A failure of the record itself carries no "at" part. A record may
// also be an array, which then has to give every declared field in order, even the optional ones:
// ["Kitchen", ["a"]] decodes, while [["a"]] fails with length 1 where 2 are expected. The text for
// surplus elements depends on the record: print input gets "expected fewer elements in array",
// message input gets its struct name and element count.
INSTANTIATE_TEST_SUITE_P(
    Records, RecordDecoding,
    ::testing::Values(
        // Declared fields only, optional ones absent or null as null.
        RecordCase{"submit_pos_order", "order", order_with("waiter", "Ana"),
                   R"(={"action":"SEND","clientReference":"DESKTOP-1","covers":null,"customerName":null,)"
                   R"("items":[{"menuItemId":"m-1","notes":null,"quantity":2}],"notes":null,"orderType":"DINE_IN",)"
                   R"("stayId":null,"tableId":null})"},
        RecordCase{"submit_pos_order", "order", order_with("tableId", nullptr),
                   R"(={"action":"SEND","clientReference":"DESKTOP-1","covers":null,"customerName":null,)"
                   R"("items":[{"menuItemId":"m-1","notes":null,"quantity":2}],"notes":null,"orderType":"DINE_IN",)"
                   R"("stayId":null,"tableId":null})"},
        RecordCase{"submit_pos_order", "order", order_with("items", kAbsent), "missing field `items`"},
        RecordCase{"submit_pos_order", "order", order_with("orderType", nullptr),
                   "invalid type: null, expected a string at `orderType`"},
        RecordCase{"submit_pos_order", "order", order_with("covers", 2.5),
                   "invalid type: a floating-point number, expected an integer at `covers`"},
        RecordCase{"submit_pos_order", "order", order_with("covers", 2.0),
                   "invalid type: a floating-point number, expected an integer at `covers`"},
        RecordCase{"submit_pos_order", "order", order_with("covers", 9223372036854775808ULL),
                   "invalid value: integer out of range, expected a 64-bit signed integer at `covers`"},
        RecordCase{"submit_pos_order", "order",
                   order_with("items", json::array({json{{"menuItemId", "m-1"}, {"quantity", 1}},
                                                    json{{"menuItemId", "m-2"}, {"quantity", "2"}}})),
                   "invalid type: a string, expected a number at `items[1].quantity`"},
        RecordCase{"submit_pos_order", "order", order_with("items", json::array({json{{"quantity", 1}}})),
                   "missing field `menuItemId` at `items[0]`"},
        RecordCase{"submit_pos_order", "order", order_with("items", json::object()),
                   "invalid type: an object, expected an array of PosOrderItemInput objects at `items`"},
        RecordCase{"submit_pos_order", "order", json::array({"DESKTOP-1", "DINE_IN"}),
                   "invalid length 2, expected struct PosOrderInput with 9 elements"},
        RecordCase{"print_thermal_receipt", "input", json{{"lines", json::array({"a", 1})}},
                   "invalid type: an integer, expected a string at `lines[1]`"},
        RecordCase{"print_thermal_receipt", "input", json{{"printerName", nullptr}, {"lines", json::array()}},
                   R"(={"lines":[],"printerName":null})"},
        // The array form gives every field in declared order.
        RecordCase{"print_thermal_receipt", "input", json::array({"Kitchen", json::array({"a"})}),
                   R"(={"lines":["a"],"printerName":"Kitchen"})"},
        RecordCase{"print_thermal_receipt", "input", json::array({json::array({"a"})}),
                   "invalid length 1, expected struct ThermalPrintInput with 2 elements"},
        RecordCase{"print_thermal_receipt", "input", json::array({"Kitchen", json::array({"a"}), "x"}),
                   "invalid length 3, expected fewer elements in array"},
        RecordCase{"submit_operational_mutation", "mutation",
                   json{{"kind", "RESERVATION"}, {"aggregateId", "r-1"}, {"payload", 1}},
                   "unknown variant `RESERVATION`, expected one of `RESERVATION_CREATE`, `ATTENDANCE_RECORD`, "
                   "`INVENTORY_MOVEMENT`, `ASSET_CHECK_OUT`, `ASSET_CHECK_IN` at `kind`"},
        RecordCase{"submit_operational_mutation", "mutation", json{{"kind", "ASSET_CHECK_IN"}, {"aggregateId", "a-1"}},
                   "missing field `payload`"},
        RecordCase{"submit_operational_mutation", "mutation",
                   json{{"kind", "ASSET_CHECK_IN"}, {"aggregateId", "a-1"}, {"payload", nullptr}},
                   R"(={"aggregateId":"a-1","kind":"ASSET_CHECK_IN","payload":null})"},
        RecordCase{"submit_front_desk_action", "action",
                   json{{"kind", "check_in"}, {"resourceId", "s-1"}, {"payload", json::object()}},
                   "unknown variant `check_in`, expected one of `CHECK_IN`, `CHECK_OUT`, `ROOM_STATUS`, "
                   "`RECORD_PAYMENT`, `RECORD_SPLIT_PAYMENT`, `ADD_CHARGE`, `EXTEND_STAY`, `TRANSFER_ROOM`, "
                   "`UPDATE_GUEST`, `OWNER_HOUSE_TRANSFER` at `kind`"},
        // A kind without data may come tagged: {"NAME": null} is that kind.
        RecordCase{"submit_front_desk_action", "action",
                   json{{"kind", json{{"CHECK_OUT", nullptr}}}, {"resourceId", "s-1"}, {"payload", json::object()}},
                   R"(={"kind":"CHECK_OUT","payload":{},"resourceId":"s-1"})"},
        RecordCase{"submit_operational_mutation", "mutation",
                   json{{"kind", json{{"reservation_create", nullptr}}}, {"aggregateId", "r-1"}, {"payload", 1}},
                   "unknown variant `reservation_create`, expected one of `RESERVATION_CREATE`, `ATTENDANCE_RECORD`, "
                   "`INVENTORY_MOVEMENT`, `ASSET_CHECK_OUT`, `ASSET_CHECK_IN` at `kind`"},
        RecordCase{"submit_front_desk_action", "action",
                   json{{"kind", json{{"CHECK_OUT", 1}}}, {"resourceId", "s-1"}, {"payload", json::object()}},
                   "invalid type: an object, expected one of `CHECK_IN`, `CHECK_OUT`, `ROOM_STATUS`, "
                   "`RECORD_PAYMENT`, `RECORD_SPLIT_PAYMENT`, `ADD_CHARGE`, `EXTEND_STAY`, `TRANSFER_ROOM`, "
                   "`UPDATE_GUEST`, `OWNER_HOUSE_TRANSFER` at `kind`"},
        RecordCase{"complete_pos_order", "completion",
                   json{{"payments", json::array({json::array({"pm-1", 12.5, nullptr})})}, {"ownerHouse", nullptr}},
                   R"(={"ownerHouse":null,"payments":[{"amount":12.5,"paymentMethodId":"pm-1","reference":null}],)"
                   R"("postToRoom":null,"stayId":null})"},
        RecordCase{"complete_pos_order", "completion",
                   json{{"payments", json::array({json{{"paymentMethodId", "pm-1"}, {"amount", "10"}}})}},
                   "invalid type: a string, expected a number at `payments[0].amount`"},
        RecordCase{"complete_pos_order", "completion", json{{"postToRoom", "yes"}},
                   "invalid type: a string, expected a boolean at `postToRoom`"},
        RecordCase{"complete_pos_order", "completion", json{{"ownerHouse", json{{"approverId", "u-1"}}}},
                   R"(={"ownerHouse":{"approverId":"u-1"},"payments":null,"postToRoom":null,"stayId":null})"},
        RecordCase{"create_communication_conversation", "input", json{{"title", "Night shift"}},
                   "missing field `participantIds`"},
        RecordCase{"send_communication_message", "input", json{{"conversationId", "c-1"}, {"body", "hi"}},
                   "missing field `clientReference`"},
        RecordCase{"create_communication_conversation", "input", json::array({json::array({"u-1"})}),
                   "invalid length 1, expected struct CreateConversationInput with 2 elements"},
        RecordCase{"send_communication_message", "input", json::array({"c-1", "hi"}),
                   "invalid length 2, expected struct SendMessageInput with 3 elements"},
        RecordCase{"send_communication_message", "input", json::array({"c-1", "hi", "r-1", "x"}),
                   "invalid length 4, expected struct SendMessageInput with 3 elements"},
        RecordCase{"create_communication_conversation", "input", json::array({json::array({"u-1"}), nullptr, 1}),
                   "invalid length 3, expected struct CreateConversationInput with 2 elements"},
        RecordCase{"submit_pos_order", "order", order_with("items", json::array({json::array({"m-1"})})),
                   "invalid length 1, expected struct PosOrderItemInput with 3 elements at `items[0]`"},
        RecordCase{"submit_pos_order", "order", "DINE_IN", "invalid type: a string, expected struct PosOrderInput"},
        RecordCase{"complete_pos_order", "completion", json::array({true, nullptr, nullptr, nullptr, nullptr}),
                   "invalid length 5, expected fewer elements in array"}));

// The two records of hotel operations: three elements in the array form, an
// identifier that is text.
INSTANTIATE_TEST_SUITE_P(
    OperationsRecords, RecordDecoding,
    ::testing::Values(
        RecordCase{"submit_operational_mutation", "mutation", json::array({"ATTENDANCE_RECORD", "e-1", json::object()}),
                   R"(={"aggregateId":"e-1","kind":"ATTENDANCE_RECORD","payload":{}})"},
        RecordCase{"submit_operational_mutation", "mutation", json::array({"ATTENDANCE_RECORD", "e-1"}),
                   "invalid length 2, expected struct OperationalMutationInput with 3 elements"},
        RecordCase{"submit_operational_mutation", "mutation",
                   json::array({"ATTENDANCE_RECORD", "e-1", json::object(), 1}),
                   "invalid length 4, expected fewer elements in array"},
        RecordCase{"submit_operational_mutation", "mutation",
                   json{{"kind", "ASSET_CHECK_IN"}, {"aggregateId", 7}, {"payload", json::object()}},
                   "invalid type: an integer, expected a string at `aggregateId`"},
        RecordCase{"submit_operational_mutation", "mutation", 7,
                   "invalid type: an integer, expected struct OperationalMutationInput"},
        RecordCase{"submit_front_desk_action", "action", json::array({"CHECK_OUT", "s-1", json::object()}),
                   R"(={"kind":"CHECK_OUT","payload":{},"resourceId":"s-1"})"},
        RecordCase{"submit_front_desk_action", "action", json::array({"CHECK_OUT", "s-1"}),
                   "invalid length 2, expected struct FrontDeskActionInput with 3 elements"},
        RecordCase{"submit_front_desk_action", "action", json::array({"CHECK_OUT", "s-1", json::object(), nullptr}),
                   "invalid length 4, expected fewer elements in array"},
        RecordCase{"submit_front_desk_action", "action", json::array({"CHECK_OUT", 12, json::object()}),
                   "invalid type: an integer, expected a string at `resourceId`"}));

// A member given twice is refused against the argument that holds it, and
// named, wherever it sits.
TEST(ArgumentDecoding, AMemberGivenTwiceIsNamedAgainstItsArgument) {
  // Holds the arguments as raw text, since building them as a json value would already have merged
  // the repeated member.
  struct Case {
    std::string_view command;
    std::string text;
    std::string key;
    std::string reason;
  };
  // The duplicate is reported ahead of other faults: the order case has no clientReference and
  // `"mutation":{}` has no members, yet neither is mentioned. The "at" path leads to the object
  // that holds the repeated member, so `items[1]` stands for the second item. A repeat directly
  // inside the argument has no path, as with `kind`.
  const Case cases[] = {
      {"submit_operational_mutation",
       R"({"apiBaseUrl":"https://c.test/api/v1","mutation":{"kind":"ASSET_CHECK_IN","kind":"ASSET_CHECK_OUT",)"
       R"("aggregateId":"a-1","payload":{}}})",
       "mutation", "duplicate field `kind`"},
      {"submit_front_desk_action",
       R"({"apiBaseUrl":"https://c.test/api/v1","action":{"kind":"CHECK_OUT","resourceId":"s-1",)"
       R"("payload":{"notes":"a","notes":"b"}}})",
       "action", "duplicate field `notes` at `payload`"},
      {"submit_pos_order",
       R"({"apiBaseUrl":"https://c.test/api/v1","outlet":"BAR","order":{"items":[{"menuItemId":"m-1"},)"
       R"({"quantity":1,"quantity":2}]}})",
       "order", "duplicate field `quantity` at `items[1]`"},
      {"submit_operational_mutation",
       R"({"apiBaseUrl":"https://c.test/api/v1","mutation":{},"apiBaseUrl":"https://d.test/api/v1"})",
       "apiBaseUrl", "duplicate field `apiBaseUrl`"},
      // A key the command does not take, given twice: the payload is still
      // unreadable, told against the first argument.
      {"submit_operational_mutation",
       R"({"apiBaseUrl":"https://c.test/api/v1","mutation":{},"password":"a","password":"b"})",
       "apiBaseUrl", "duplicate field `password`"},
  };
  for (const auto& c : cases) {
    // Goes past the decode() helper, which would parse and rewrite the text.
    auto decoded = decode_arguments(signature_of(c.command), CallPayload(c.text));
    ASSERT_FALSE(decoded) << c.text;
    EXPECT_EQ(decoded.error(), invalid(c.key, c.command, c.reason));
  }
}

// The command's name is the only part the caller passes in; the field name `database` is fixed in
// the sentence.
TEST(ArgumentDecoding, StateNotManagedText) {
  EXPECT_EQ(state_not_managed_message("get_desktop_outbox"),
            "state not managed for field `database` on command `get_desktop_outbox`. You must call `.manage()` "
            "before using this command");
}

// Wiping works in place on the decoded arguments and applies to every text, not just the password.
// The entries can still be asked for afterwards and answer with empty text.
TEST(ArgumentDecoding, WipingClearsEveryDecodedText) {
  auto decoded = decode("login_desktop", json::parse(R"({"apiBaseUrl":"https://c.test/api/v1","email":"a@b.test",
                                                        "password":"a long secret password","rememberDevice":true})"));
  ASSERT_TRUE(decoded);
  wipe_arguments(*decoded);
  EXPECT_EQ(decoded->text("password"), "");
  EXPECT_EQ(decoded->text("email"), "");
  // Flags are left as decoded; only text is emptied.
  EXPECT_TRUE(decoded->flag("rememberDevice"));
}

}  // namespace
}  // namespace korvane::commands
