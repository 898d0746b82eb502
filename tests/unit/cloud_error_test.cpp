/*
 * Checks how a failed cloud request is turned into the error the desktop shows. A raw body goes
 * through parse_api_error_body on its own, then a status with its body goes through
 * api_error_from_reply and map_cloud_error, which yields a code, a message and a delivery state.
 * The last test feeds that result to outcome_unknown. The cases are tables, so a new rule is
 * normally covered by adding a row.
 */
#include "auth/cloud_error.h"

#include <gtest/gtest.h>

namespace korvane::auth {
namespace {

constexpr std::string_view kDefault = "The cloud request could not be completed.";

// An object may carry extra keys, and a null field counts as absent. An array must have exactly
// two elements, code then message. A field of the wrong type, a repeated key or text after the
// value rejects the whole body instead of dropping one field.
TEST(ApiErrorBody, ReadsBothFormsAndTreatsAnythingElseAsAbsent) {
  struct Case {
    std::string_view body;
    // nullopt means the body was not accepted as an error at all. ApiErrorBody{} means it was
    // accepted but names neither a code nor a message.
    std::optional<ApiErrorBody> expected;
  };
  const Case cases[] = {
      {R"({"code":"ROOM_TAKEN","message":"Room 12 is taken."})", ApiErrorBody{"ROOM_TAKEN", "Room 12 is taken."}},
      {R"( {"message":"Only a message.","extra":[1,{"a":2}],"status":409} )", ApiErrorBody{std::nullopt, "Only a message."}},
      {R"({"code":"ONLY_CODE"})", ApiErrorBody{"ONLY_CODE", std::nullopt}},
      {R"({"code":null,"message":null})", ApiErrorBody{}},
      {R"({"code":""})", ApiErrorBody{"", std::nullopt}},
      {"{}", ApiErrorBody{}},
      {R"(["A_CODE","A message."])", ApiErrorBody{"A_CODE", "A message."}},
      {R"([null,"A message."])", ApiErrorBody{std::nullopt, "A message."}},
      {R"(["A_CODE"])", std::nullopt},
      {R"(["A","B","C"])", std::nullopt},
      {R"([1,"B"])", std::nullopt},
      {R"({"code":5,"message":"m"})", std::nullopt},
      {R"({"code":"A","code":"B"})", std::nullopt},
      {R"({"message":"m","message":"m"})", std::nullopt},
      {R"({"code":"A"} x)", std::nullopt},
      {"<html>Bad gateway</html>", std::nullopt},
      {"\"text\"", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& test : cases) EXPECT_EQ(parse_api_error_body(test.body), test.expected) << test.body;
}

TEST(MapCloudError, CodesAndMessagesByVariant) {
  EXPECT_EQ(map_cloud_error(CloudUnreachable{}),
            (DesktopAuthError{"DESKTOP_CLOUD_UNREACHABLE", "The cloud cannot be reached. Local data remains available."}));
  EXPECT_EQ(map_cloud_error(CloudInvalidResponse{}),
            (DesktopAuthError{"DESKTOP_API_RESPONSE_INVALID", "The cloud returned an invalid response."}));

  struct Case {
    std::uint16_t status;
    // nullopt stands for a body that could not be read, as opposed to an empty one. Both end in
    // the general code and sentence.
    std::optional<std::string_view> body;
    DesktopAuthError expected;
  };
  // Code and message fall back separately: STAY_CLOSED without a message keeps its code and gets
  // the default sentence, while a message without a code gets the general code. An empty code
  // counts as present and is kept as "".
  const Case cases[] = {
      {409, R"({"message":"Already checked in."})", {"DESKTOP_API_REQUEST_FAILED", "Already checked in."}},
      {409, R"({"code":"STAY_CLOSED"})", {"STAY_CLOSED", std::string(kDefault)}},
      {502, "<html>Bad gateway</html>", {"DESKTOP_API_REQUEST_FAILED", std::string(kDefault)}},
      {502, "", {"DESKTOP_API_REQUEST_FAILED", std::string(kDefault)}},
      {502, std::nullopt, {"DESKTOP_API_REQUEST_FAILED", std::string(kDefault)}},
      {400, R"({"code":7,"message":"m"})", {"DESKTOP_API_REQUEST_FAILED", std::string(kDefault)}},
      {400, R"({"code":"A","code":"A"})", {"DESKTOP_API_REQUEST_FAILED", std::string(kDefault)}},
      {400, R"({"code":null,"message":null})", {"DESKTOP_API_REQUEST_FAILED", std::string(kDefault)}},
      {403, R"({"code":"FORBIDDEN","message":"No.","detail":{"x":1}})", {"FORBIDDEN", "No."}},
      {401, R"(["AUTH_EXPIRED","Sign in again."])", {"AUTH_EXPIRED", "Sign in again."}},
      {401, R"(["AUTH_EXPIRED"])", {"DESKTOP_API_REQUEST_FAILED", std::string(kDefault)}},
      {422, R"({"code":""})", {"", std::string(kDefault)}},
  };
  for (const Case& test : cases) {
    const CloudApiError api = api_error_from_reply(test.status, test.body);
    EXPECT_EQ(api.status, test.status);
    // The expected values leave delivery at its default, although a 409 maps to Known and a 502 to
    // ServerFailure in the next test. This comparison therefore relies on an equality that does
    // not look at delivery.
    EXPECT_EQ(map_cloud_error(api), test.expected) << test.body.value_or("<unreadable>");
  }
}

// Whether a failed request may have been applied: what decides between a
// change kept queued under its reference and one told it was not saved.
TEST(MapCloudError, TellsHowFarTheRequestGot) {
  struct Case {
    const char* label;
    CloudRequestError error;
    CloudDelivery delivery;
    bool unknown;
  };
  // The status decides the class, not the body: 503 is a ServerFailure even with a readable code,
  // and 499 is Known even with no body. The outcome is unknown for Unanswered and ServerFailure;
  // an unreadable 2xx is not, since its status already reports success.
  const Case cases[] = {
      {"never left", CloudUnreachable{cloud::NoReply::NotSent}, CloudDelivery::NotSent, false},
      {"no reply after sending", CloudUnreachable{cloud::NoReply::MaybeSent}, CloudDelivery::Unanswered, true},
      {"unreadable 2xx", CloudInvalidResponse{}, CloudDelivery::UnreadableSuccess, false},
      {"gateway 502", api_error_from_reply(502, "<html>Bad gateway</html>"), CloudDelivery::ServerFailure, true},
      {"503 with the cloud's code", api_error_from_reply(503, R"({"code":"DOWN","message":"m"})"),
       CloudDelivery::ServerFailure, true},
      {"refusal", api_error_from_reply(409, R"({"code":"ROOM_TAKEN","message":"m"})"), CloudDelivery::Known, false},
      {"499", api_error_from_reply(499, std::nullopt), CloudDelivery::Known, false},
  };
  for (const Case& test : cases) {
    const DesktopAuthError mapped = map_cloud_error(test.error);
    EXPECT_EQ(mapped.delivery, test.delivery) << test.label;
    EXPECT_EQ(outcome_unknown(mapped), test.unknown) << test.label;
  }
  // The code the page reads does not change with it.
  EXPECT_EQ(map_cloud_error(CloudUnreachable{cloud::NoReply::NotSent}).code, "DESKTOP_CLOUD_UNREACHABLE");
}

}  // namespace
}  // namespace korvane::auth
