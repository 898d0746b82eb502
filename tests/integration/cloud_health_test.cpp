// The cloud health probe against the fake cloud over loopback.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/api_base.h"
#include "support/loopback_only.h"
#include "support/fake_cloud/fake_cloud.h"
#include "sync/cloud_health.h"

namespace korvane::sync {
namespace {

using testing::api_path;
using testing::ScriptedAnswer;

const std::string kLive = api_path("health/live");

class CloudHealthProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only loopback here: a proxy from the environment must not get in.
    testing::clear_proxy_environment();
    ASSERT_TRUE(cloud_.start());
  }
  void TearDown() override { cloud_.stop(); }

  CloudHealth probe(const std::string& base) {
    auto health = check_cloud_health(testing::api_base(base));
    EXPECT_TRUE(health) << health.error();
    return health ? *health : CloudHealth{};
  }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(cloud_.port()); }

  testing::FakeCloud cloud_;
};

TEST_F(CloudHealthProbe, TheReplyStatusDecidesTheState) {
  struct Case {
    const char* label;
    std::optional<ScriptedAnswer> answer;  // none: the route's own reply
    CloudHealthState state;
    std::optional<std::uint16_t> status;
  };
  ScriptedAnswer redirect{ScriptedAnswer::Kind::Reply, 302, "", ""};
  redirect.headers = {{"Location", api_path("elsewhere")}};
  const std::vector<Case> cases = {
      {"healthy", std::nullopt, CloudHealthState::Available, 200},
      {"204 without a body", ScriptedAnswer{ScriptedAnswer::Kind::Reply, 204, "", ""}, CloudHealthState::Available,
       204},
      {"299", ScriptedAnswer{ScriptedAnswer::Kind::Reply, 299, "{}"}, CloudHealthState::Available, 299},
      {"300", ScriptedAnswer{ScriptedAnswer::Kind::Reply, 300, "{}"}, CloudHealthState::Degraded, 300},
      {"a redirect is not followed", redirect, CloudHealthState::Degraded, 302},
      {"503", ScriptedAnswer{ScriptedAnswer::Kind::Reply, 503, R"({"code":"DOWN"})"}, CloudHealthState::Degraded, 503},
      {"connection dropped", ScriptedAnswer{ScriptedAnswer::Kind::Close}, CloudHealthState::Unreachable, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.answer) cloud_.script("GET", kLive, *c.answer);
    const CloudHealth health = probe(cloud_.base_url());
    EXPECT_EQ(health.state, c.state);
    EXPECT_EQ(health.status_code, c.status);
    EXPECT_EQ(health.message, classify_cloud_health(c.status, 0).message);
  }
  EXPECT_EQ(cloud_.count("GET", api_path("elsewhere")), 0u);
}

TEST_F(CloudHealthProbe, OneBareGetOfTheLivenessPathWithoutQueryCookieOrUserAgent) {
  EXPECT_EQ(probe(origin() + "/api/v1/?tenant=1#top").state, CloudHealthState::Available);
  EXPECT_EQ(probe("  http://localhost:" + std::to_string(cloud_.port()) + "/api/v1  ").state,
            CloudHealthState::Available);
  // Credentials in the address are not sent.
  EXPECT_EQ(probe("http://desk:secret@127.0.0.1:" + std::to_string(cloud_.port()) + "/api/v1").state,
            CloudHealthState::Available);

  const auto requests = cloud_.requests();
  ASSERT_EQ(requests.size(), 3u);
  for (const auto& request : requests) {
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, kLive);
    EXPECT_EQ(request.cookie, "");
    EXPECT_EQ(request.user_agent, "");
    EXPECT_FALSE(request.authorization);
    EXPECT_EQ(request.body, "");
  }
}

TEST_F(CloudHealthProbe, NothingListeningIsUnreachable) {
  const std::string base = cloud_.base_url();
  // Answered once first: the server must be listening before it can stop.
  ASSERT_EQ(probe(base).state, CloudHealthState::Available);
  cloud_.stop();
  const CloudHealth health = probe(base);
  EXPECT_EQ(health.state, CloudHealthState::Unreachable);
  EXPECT_EQ(health.status_code, std::nullopt);
  EXPECT_EQ(health.message, "The cloud API cannot be reached. Local storage remains available.");
}

// Ends by the probe's own five-second time-out.
TEST_F(CloudHealthProbe, ACloudThatNeverAnswersIsUnreachable) {
  cloud_.hang("GET", kLive);
  const CloudHealth health = probe(cloud_.base_url());
  cloud_.release_hangs();
  EXPECT_EQ(health.state, CloudHealthState::Unreachable);
  EXPECT_EQ(health.status_code, std::nullopt);
  EXPECT_EQ(cloud_.count("GET", kLive), 1u);
}

}  // namespace
}  // namespace korvane::sync
