// The authorised request road against the fake cloud: access cookie, the
// refresh before the first request and after a 401, single flight, one resend.
#include <latch>
#include <thread>

#include <nlohmann/json.hpp>

#include "auth/authorized_request.h"
#include "auth/cloud_call.h"
#include "auth/cloud_error.h"
#include "auth/session_calls.h"
#include "cloud/path_segment.h"
#include "session_fixture.h"

namespace korvane::auth {
namespace {

using testing::api_path;
using testing::get_json;
using testing::patch_json;
using testing::post_json;

const std::string kRefresh = api_path("auth/refresh");
const std::string kRooms = api_path("front-desk/rooms");
constexpr std::string_view kRoomsBody = R"({"rooms":[{"number":"101","status":"CLEAN"}]})";

class AuthorizedRequest : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    cloud_.serve_json("GET", kRooms, 200, std::string(kRoomsBody));
  }

  std::expected<nlohmann::json, DesktopAuthError> get_rooms() { return get_json(db(), vault(), base_url(), "front-desk/rooms"); }

  // The access cookie each request to `path` carried.
  std::vector<std::string> cookies_to(const std::string& path) {
    std::vector<std::string> cookies;
    for (const auto& request : cloud_.requests_to("GET", path)) cookies.push_back(request.cookie);
    return cookies;
  }
};

TEST_F(AuthorizedRequest, TheFirstRequestAfterAStartRefreshesOnceThenSendsTheNewToken) {
  sign_in();
  const std::string old_refresh = refresh_token();
  restart();
  age_profile(std::chrono::hours(5));

  const auto rooms = get_rooms();
  ASSERT_TRUE(rooms) << rooms.error().code << " " << rooms.error().message;
  EXPECT_EQ(*rooms, nlohmann::json::parse(kRoomsBody));
  const auto refreshes = cloud_.requests_to("POST", kRefresh);
  ASSERT_EQ(refreshes.size(), 1u);
  EXPECT_EQ(refreshes[0].cookie, cookie(kRefreshCookie, old_refresh));
  EXPECT_FALSE(refreshes[0].content_type);
  EXPECT_EQ(cookies_to(kRooms), (std::vector<std::string>{cookie(kAccessCookie, cached_access_token().value())}));
  EXPECT_NE(refresh_token(), old_refresh);  // rotated and saved
  EXPECT_NEAR(static_cast<double>(read_last_validated_at(profile()->last_validated_at)),
              static_cast<double>(current_unix_seconds().value()), 5.0);

  // The next request just uses the cached token.
  ASSERT_TRUE(get_rooms());
  EXPECT_EQ(cloud_.count("POST", kRefresh), 1u);
}

TEST_F(AuthorizedRequest, A401IsRefreshedOnceAndSentOnceMore) {
  sign_in();
  const std::string first_token = cached_access_token().value();
  cloud_.expire_access_tokens();

  const auto rooms = get_rooms();
  ASSERT_TRUE(rooms) << rooms.error().code << " " << rooms.error().message;
  EXPECT_EQ(cloud_.count("POST", kRefresh), 1u);
  const auto cookies = cookies_to(kRooms);
  ASSERT_EQ(cookies.size(), 2u);
  EXPECT_EQ(cookies[0], cookie(kAccessCookie, first_token));
  EXPECT_EQ(cookies[1], cookie(kAccessCookie, cached_access_token().value()));
  EXPECT_NE(cookies[0], cookies[1]);
}

TEST_F(AuthorizedRequest, ASecond401AfterTheRefreshIsReportedWithoutAnotherRefresh) {
  sign_in();
  cloud_.fail_with_status("GET", kRooms, 401, R"({"code":"AUTH_FORBIDDEN_DEVICE","message":"Device blocked."})", 2);
  const auto refused = get_rooms();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), (DesktopAuthError{"AUTH_FORBIDDEN_DEVICE", "Device blocked."}));
  EXPECT_EQ(cloud_.count("POST", kRefresh), 1u);
  EXPECT_EQ(cloud_.count("GET", kRooms), 2u);
}

TEST_F(AuthorizedRequest, AFreshlyRefreshedTokenRefusedWith401IsRefreshedAgain) {
  sign_in();
  restart();
  cloud_.answer_unauthorized_once("GET", kRooms);
  ASSERT_TRUE(get_rooms());
  EXPECT_EQ(cloud_.count("POST", kRefresh), 2u);
  EXPECT_EQ(cloud_.count("GET", kRooms), 2u);
}

TEST_F(AuthorizedRequest, ConcurrentCommandsAfterAStartShareOneRefresh) {
  sign_in();
  restart();
  constexpr int kCommands = 20;
  // The refresh waits at the cloud until every command is under way, so a
  // second refresh would reach the cloud meanwhile.
  cloud_.hold("POST", kRefresh);
  std::latch started(kCommands);
  std::vector<std::expected<nlohmann::json, DesktopAuthError>> results(kCommands);
  std::vector<std::thread> commands;
  for (int i = 0; i < kCommands; ++i) {
    commands.emplace_back([&, i] {
      started.count_down();
      results[static_cast<std::size_t>(i)] = get_rooms();
    });
  }
  started.wait();
  ASSERT_TRUE(cloud_.wait_for_held("POST", kRefresh, 1, std::chrono::seconds(10)));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  cloud_.release("POST", kRefresh);
  for (auto& command : commands) command.join();

  for (const auto& result : results) ASSERT_TRUE(result) << result.error().code;
  EXPECT_EQ(cloud_.count("POST", kRefresh), 1u);
  const auto cookies = cookies_to(kRooms);
  ASSERT_EQ(cookies.size(), static_cast<std::size_t>(kCommands));
  for (const auto& sent : cookies) EXPECT_EQ(sent, cookie(kAccessCookie, cached_access_token().value()));
}

TEST_F(AuthorizedRequest, A401OnATokenAnotherCommandAlreadyReplacedNeedsNoRefresh) {
  sign_in();
  const std::string stale = cached_access_token().value();
  // Another command refreshed meanwhile: the cache holds a newer token.
  auto first_client = open_cloud_client(device_id_);
  ASSERT_TRUE(first_client);
  ASSERT_TRUE(refresh_after_unauthorized(db(), vault(), *first_client, testing::api_base(base_url()), device_id_, stale));
  EXPECT_EQ(cloud_.count("POST", kRefresh), 1u);
  const std::string fresh = cached_access_token().value();
  ASSERT_NE(fresh, stale);
  auto client = open_cloud_client(device_id_);
  ASSERT_TRUE(client);
  EXPECT_EQ(refresh_after_unauthorized(db(), vault(), *client, testing::api_base(base_url()), device_id_, stale).value(), fresh);
  EXPECT_EQ(cloud_.count("POST", kRefresh), 1u);
}

TEST_F(AuthorizedRequest, WithoutASessionNothingIsSent) {
  const auto refused = get_rooms();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            (DesktopAuthError{"DESKTOP_AUTH_REQUIRED", "Sign in before using this desktop operation."}));
  EXPECT_TRUE(cloud_.requests().empty());
}

TEST_F(AuthorizedRequest, ARefusedRefreshChangesNothingAndTheNextRequestTriesAgain) {
  sign_in();
  restart();
  const std::string refresh = refresh_token();
  const auto stored = profile();
  cloud_.revoke_refresh_tokens();
  const auto refused = get_rooms();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), (DesktopAuthError{"AUTH_REFRESH_INVALID", "Your session has ended. Sign in again."}));
  EXPECT_EQ(refresh_token(), refresh);
  EXPECT_EQ(profile(), stored);
  EXPECT_FALSE(cached_access_token());
  EXPECT_EQ(cloud_.count("GET", kRooms), 0u);
  EXPECT_FALSE(get_rooms());
  EXPECT_EQ(cloud_.count("POST", kRefresh), 2u);
}

TEST_F(AuthorizedRequest, AnUnreachableOrBrokenRefresh) {
  sign_in();
  restart();
  cloud_.close_connection("POST", kRefresh);
  EXPECT_EQ(get_rooms().error().code, "DESKTOP_CLOUD_UNREACHABLE");
  cloud_.script("POST", kRefresh, testing::ScriptedAnswer{testing::ScriptedAnswer::Kind::Reply, 200, "{}"});
  EXPECT_EQ(get_rooms().error(),
            (DesktopAuthError{"DESKTOP_API_RESPONSE_INVALID", "The cloud returned an invalid response."}));
  cloud_.fail_with_status("POST", kRefresh, 503);
  EXPECT_EQ(get_rooms().error(),
            (DesktopAuthError{"DESKTOP_API_REQUEST_FAILED", "The cloud request could not be completed."}));
  ASSERT_TRUE(get_rooms());  // the session survived all of it
}

TEST_F(AuthorizedRequest, ReplyBodiesAreOneJsonValueOfLimitedDepth) {
  sign_in();
  struct Case {
    int status;
    std::string body;
    std::optional<nlohmann::json> expected;  // none: DESKTOP_API_RESPONSE_INVALID
  };
  const Case cases[] = {
      {200, "null", nlohmann::json(nullptr)},
      {200, " [1, 2.0, \"x\"]\n", nlohmann::json::parse("[1,2.0,\"x\"]")},
      {201, R"({"b":1,"a":2})", nlohmann::json::parse(R"({"a":2,"b":1})")},
      {204, "", std::nullopt},
      {200, R"({"a":1} {"b":2})", std::nullopt},
      {200, "<html></html>", std::nullopt},
      {200, std::string(128, '[') + std::string(128, ']'), nlohmann::json::parse(std::string(128, '[') + std::string(128, ']'))},
      {200, std::string(129, '[') + std::string(129, ']'), std::nullopt},
  };
  for (const Case& test : cases) {
    cloud_.serve_json("GET", kRooms, test.status, test.body);
    const auto result = get_rooms();
    if (test.expected) {
      ASSERT_TRUE(result) << test.body.substr(0, 40);
      EXPECT_EQ(*result, *test.expected);
      EXPECT_EQ(result->dump(), test.expected->dump());
    } else {
      ASSERT_FALSE(result) << test.body.substr(0, 40);
      EXPECT_EQ(result.error().code, "DESKTOP_API_RESPONSE_INVALID") << test.body.substr(0, 40);
    }
  }
}

TEST_F(AuthorizedRequest, RefusalsAndLostConnectionsMapToTheirErrors) {
  sign_in();
  cloud_.fail_with_status("GET", kRooms, 409, R"({"code":"ROOM_BUSY","message":"Room 101 is occupied."})");
  EXPECT_EQ(get_rooms().error(), (DesktopAuthError{"ROOM_BUSY", "Room 101 is occupied."}));
  cloud_.fail_with_status("GET", kRooms, 502, "<html>Bad gateway</html>", 1);
  EXPECT_EQ(get_rooms().error(),
            (DesktopAuthError{"DESKTOP_API_REQUEST_FAILED", "The cloud request could not be completed."}));
  cloud_.close_connection("GET", kRooms);
  EXPECT_EQ(get_rooms().error(),
            (DesktopAuthError{"DESKTOP_CLOUD_UNREACHABLE", "The cloud cannot be reached. Local data remains available."}));
  EXPECT_EQ(get_json(db(), vault(), unreachable_url(), "front-desk/rooms").error().code, "DESKTOP_CLOUD_UNREACHABLE");
  // A redirect answer that is not followed is a refusal like any other.
  cloud_.fail_with_status("GET", kRooms, 304, "");
  EXPECT_EQ(get_rooms().error().code, "DESKTOP_API_REQUEST_FAILED");
}

TEST_F(AuthorizedRequest, BadAddressesFailBeforeAnyTokenIsTouched) {
  EXPECT_EQ(get_json(db(), vault(), "http://hotel.example/api/v1", "front-desk/rooms").error(),
            (DesktopAuthError{"DESKTOP_API_INSECURE", "The cloud connection must use HTTPS."}));
  EXPECT_EQ(get_json(db(), vault(), "::", "front-desk/rooms").error(),
            (DesktopAuthError{"DESKTOP_API_INVALID", "The desktop cloud address is invalid."}));
  EXPECT_TRUE(cloud_.requests().empty());
}

// However a caller came by its base address, the session's tokens only go to
// this workstation's cloud: not a data request, not a refresh, not a sign-out.
TEST_F(AuthorizedRequest, AnotherCloudsAddressGetsNoTokenOnAnyRoad) {
  sign_in();
  const std::string refresh = refresh_token();
  restart();  // the first request would refresh
  testing::FakeCloud elsewhere;
  ASSERT_TRUE(elsewhere.start());
  const cloud::ApiBase other = testing::api_base(elsewhere.base_url());
  cloud_.clear_log();

  const CloudCaller caller{db(), vault(), other};
  EXPECT_EQ(cloud_get(caller, "front-desk/rooms").error(),
            (DesktopAuthError{"DESKTOP_API_INVALID", "The desktop cloud address is invalid."}));
  auto client = open_cloud_client(device_id_).value();
  EXPECT_TRUE(std::holds_alternative<CloudInvalidResponse>(refresh_cloud_session(client, other, refresh).error()));
  logout_cloud_session(client, other, refresh);

  EXPECT_TRUE(elsewhere.requests().empty());
  EXPECT_TRUE(cloud_.requests().empty());
  EXPECT_EQ(refresh_token(), refresh);
}

TEST_F(AuthorizedRequest, BodiesGoAsCompactJsonWithTheirContentType) {
  sign_in();
  const std::string orders = api_path("test-only/records");
  cloud_.serve_json("POST", orders, 201, R"({"id":"o-1"})");
  cloud_.serve_json("PATCH", orders, 200, "true");
  const nlohmann::json body = nlohmann::json::parse(R"({"z":1,"a":{"y":2.0,"b":"é"}})");
  const auto posted = post_json(db(), vault(), base_url(), "test-only/records", body);
  ASSERT_TRUE(posted) << posted.error().code << " " << posted.error().message;
  EXPECT_EQ(*posted, (nlohmann::json{{"id", "o-1"}}));
  const auto patched = patch_json(db(), vault(), base_url(), "/test-only/records", body);
  ASSERT_TRUE(patched) << patched.error().code << " " << patched.error().message;
  EXPECT_EQ(*patched, true);
  for (const char* method : {"POST", "PATCH"}) {
    const auto sent = cloud_.requests_to(method, orders);
    ASSERT_EQ(sent.size(), 1u) << method;
    EXPECT_EQ(sent[0].body, R"({"a":{"b":"é","y":2.0},"z":1})");
    EXPECT_EQ(sent[0].content_type.value_or(""), "application/json");
  }
  ASSERT_TRUE(get_rooms());
  EXPECT_FALSE(cloud_.requests_to("GET", kRooms)[0].content_type);
}

TEST_F(AuthorizedRequest, RedirectsAreFollowedOnlyWithinTheOriginAndNeverDowngrade) {
  sign_in();
  const std::string moved = api_path("front-desk/rooms-moved");
  cloud_.serve_json("GET", moved, 200, R"({"moved":true})");

  testing::ScriptedAnswer same_origin{testing::ScriptedAnswer::Kind::Reply, 307, ""};
  same_origin.headers = {{"Location", moved}};
  cloud_.script("GET", kRooms, same_origin);
  EXPECT_EQ(get_rooms().value(), (nlohmann::json{{"moved", true}}));
  EXPECT_EQ(cloud_.requests_to("GET", moved).at(0).cookie, cookie(kAccessCookie, cached_access_token().value()));

  // To another port of this host: a request carrying the session is not
  // followed there at all, so the other origin's answer never stands in for
  // the cloud's.
  testing::FakeCloud other;
  ASSERT_TRUE(other.start());
  testing::ScriptedAnswer elsewhere{testing::ScriptedAnswer::Kind::Reply, 302, ""};
  elsewhere.headers = {{"Location", other.base_url() + "/front-desk/rooms"}};
  cloud_.script("GET", kRooms, elsewhere);
  EXPECT_EQ(get_rooms().error().code, "DESKTOP_CLOUD_UNREACHABLE");
  EXPECT_TRUE(other.requests().empty());
  other.stop();

  // Plain http to any other host is never followed, not even to another
  // name of this one.
  testing::ScriptedAnswer downgrade{testing::ScriptedAnswer::Kind::Reply, 301, ""};
  downgrade.headers = {{"Location", "http://localhost:" + std::to_string(cloud_.port()) + moved}};
  cloud_.script("GET", kRooms, downgrade);
  EXPECT_EQ(get_rooms().error().code, "DESKTOP_CLOUD_UNREACHABLE");
  EXPECT_EQ(cloud_.count("GET", moved), 1u);

  // At most ten redirects in a row.
  testing::ScriptedAnswer loop{testing::ScriptedAnswer::Kind::Reply, 307, ""};
  loop.headers = {{"Location", kRooms}};
  cloud_.clear_log();
  cloud_.script("GET", kRooms, loop, 11);
  EXPECT_EQ(get_rooms().error().code, "DESKTOP_CLOUD_UNREACHABLE");
  EXPECT_EQ(cloud_.count("GET", kRooms), 11u);
  cloud_.script("GET", kRooms, loop, 10);
  EXPECT_EQ(get_rooms().value(), nlohmann::json::parse(kRoomsBody));
}

TEST_F(AuthorizedRequest, CredentialsInTheBaseAddressNeverBecomeAnAuthorizationHeader) {
  sign_in();
  const std::string with_user = "http://clerk:secret@127.0.0.1:" + std::to_string(cloud_.port()) + "/api/v1";
  // Only a workstation's own cloud could carry them: a page's address with
  // user information is another cloud and gets nothing at all.
  EXPECT_EQ(get_json(db(), vault(), with_user, "front-desk/rooms").error().code, "DESKTOP_API_INVALID");
  EXPECT_EQ(cloud_.count("GET", kRooms), 0u);
  testing::serve_as_workstation_cloud(with_user);
  ASSERT_TRUE(get_json(db(), vault(), with_user, "front-desk/rooms"));
  // The log keeps no Authorization header; the fake cloud would see it in
  // the request line's target only if the address kept it.
  const auto sent = cloud_.requests_to("GET", kRooms);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].target, kRooms);
  EXPECT_FALSE(sent[0].authorization);
}

TEST_F(AuthorizedRequest, IdentifiersStayOneSegmentAndDotSegmentsNeverReachTheCloud) {
  sign_in();
  cloud_.clear_log();
  // What a command body does with an identifier from the page: a dot segment
  // is refused before any request exists.
  for (const char* identifier : {".", "..", "%2e", ".%2E", "%2e%2e"}) {
    EXPECT_FALSE(cloud::encode_path_segment(identifier)) << identifier;
  }
  EXPECT_TRUE(cloud_.requests().empty());

  // Anything else goes out as one segment, under the endpoint it was meant for.
  const cloud::ApiBase api = testing::api_base(base_url());
  const CloudCaller caller{db(), vault(), api};
  const std::string id = cloud::encode_path_segment("../../auth/me").value();
  EXPECT_FALSE(cloud_post(caller, "pos/BAR/orders/" + id + "/void", nlohmann::json::object()));
  const auto sent = cloud_.requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].target, api_path("pos/BAR/orders/..%2F..%2Fauth%2Fme/void"));
}

TEST_F(AuthorizedRequest, TheCheckedReplyIsTheCloudsTextUnchanged) {
  sign_in();
  const cloud::ApiBase api = testing::api_base(base_url());
  const auto answer = cloud_get(CloudCaller{db(), vault(), api}, "front-desk/rooms");
  ASSERT_TRUE(answer) << answer.error().code;
  EXPECT_EQ(answer->text(), kRoomsBody);
  // A body the strict reader refuses is no reply at all.
  cloud_.serve_json("GET", kRooms, 200, R"({"rooms":[],"rooms":[]})");
  EXPECT_EQ(cloud_get(CloudCaller{db(), vault(), api}, "front-desk/rooms").error().code,
            map_cloud_error(CloudInvalidResponse{}).code);
}

}  // namespace
}  // namespace korvane::auth
