// The probe's address rules, its outcome classes and its record.
#include <gtest/gtest.h>

#include "cloud/workstation_cloud.h"
#include "sync/cloud_health.h"

namespace korvane::sync {
namespace {

// This sentence covers text that is no usable address and also a well-formed HTTPS address that is
// not a registered cloud.
constexpr std::string_view kInvalid = "The configured cloud API URL is invalid.";
constexpr std::string_view kInsecure = "The cloud API must use HTTPS outside local development.";

// The accepted rows show what is normalised before the path is added: outer whitespace, trailing
// slashes, query and fragment are dropped, the host is lowercased and 127.1 becomes 127.0.0.1.
TEST(CloudHealthAddress, LivenessAddressOrTheAddressSentence) {
  struct Case {
    const char* base;
    std::expected<std::string, std::string> expected;
  };
  const auto fails = [](std::string_view message) { return std::unexpected(std::string(message)); };
  const std::vector<Case> cases = {
      {"http://localhost:3000/api/v1", "http://localhost:3000/api/v1/health/live"},
      {"https://cloud.test/api/v1/", "https://cloud.test/api/v1/health/live"},
      {"https://cloud.test/api/v1///", "https://cloud.test/api/v1/health/live"},
      {"https://cloud.test", "https://cloud.test/health/live"},
      {" \t https://cloud.test/api/v1?tenant=4#top \n", "https://cloud.test/api/v1/health/live"},
      {"http://[::1]:8080/api/v1", "http://[::1]:8080/api/v1/health/live"},
      {"http://LOCALHOST/api/v1", "http://localhost/api/v1/health/live"},
      {"http://127.1/api/v1", "http://127.0.0.1/api/v1/health/live"},
      {"http://localhost./api/v1", fails(kInsecure)},
      {"http://127.0.0.2/api/v1", fails(kInsecure)},
      {"http://cloud.test/api/v1", fails(kInsecure)},
      {"ftp://cloud.test/api/v1", fails(kInsecure)},
      {"mailto:desk@cloud.test", fails(kInsecure)},
      {"", fails(kInvalid)},
      {"   ", fails(kInvalid)},
      {"cloud.test/api/v1", fails(kInvalid)},
      {"https://", fails(kInvalid)},
  };
  // Each address the rules accept stands for this workstation's cloud here.
  cloud::reset_workstation_clouds_for_testing();
  for (const Case& c : cases) {
    // The result is ignored because a registration that failed would show up below as a refused
    // address.
    if (c.expected) (void)cloud::add_workstation_cloud_for_testing(c.base);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    const auto base = read_health_base(c.base);
    using Address = std::expected<std::string, std::string>;
    // Folds both steps into one value to compare: the URL is built for an accepted base, otherwise
    // the refusal sentence is carried over.
    const Address address = base ? Address(build_health_url(*base)) : Address(std::unexpected(base.error()));
    EXPECT_EQ(address, c.expected);
  }
  // The registered clouds outlive a single test, so they are cleared to keep these addresses from
  // being accepted in the tests that follow.
  cloud::reset_workstation_clouds_for_testing();
}

// With nothing registered even an HTTPS address is refused. Once a cloud is registered, a trailing
// slash does not matter but a different port makes it another cloud.
TEST(CloudHealthAddress, AnotherCloudIsNotProbed) {
  cloud::reset_workstation_clouds_for_testing();
  EXPECT_EQ(read_health_base("https://elsewhere.test/api/v1").error(), kInvalid);
  ASSERT_TRUE(cloud::add_workstation_cloud_for_testing("https://cloud.test/api/v1"));
  EXPECT_TRUE(read_health_base("https://cloud.test/api/v1/"));
  EXPECT_EQ(read_health_base("https://cloud.test:8443/api/v1").error(), kInvalid);
  cloud::reset_workstation_clouds_for_testing();
}

TEST(CloudHealthAddress, TheProbeFailsWithTheAddressSentenceBeforeSending) {
  // No cloud is registered here, yet the answer is the HTTPS sentence, so the scheme rule is
  // applied before the check against registered clouds.
  EXPECT_EQ(read_health_base("http://cloud.test/api/v1").error(), kInsecure);
  EXPECT_EQ(read_health_base("").error(), kInvalid);
}

TEST(CloudHealthOutcome, StatusClassesAndTheirSentences) {
  struct Case {
    std::optional<std::uint16_t> status;
    CloudHealthState state;
    std::string_view message;
  };
  constexpr std::string_view kAvailable = "The cloud API is available.";
  constexpr std::string_view kDegraded = "The cloud API responded but is not healthy.";
  constexpr std::string_view kUnreachable = "The cloud API cannot be reached. Local storage remains available.";
  // 199, 200, 299 and 300 sit on both sides of the 2xx range. Any status outside it still means
  // something answered, hence Degraded; Unreachable is kept for having no status at all.
  const std::vector<Case> cases = {
      {199, CloudHealthState::Degraded, kDegraded},      {200, CloudHealthState::Available, kAvailable},
      {204, CloudHealthState::Available, kAvailable},    {299, CloudHealthState::Available, kAvailable},
      {300, CloudHealthState::Degraded, kDegraded},      {503, CloudHealthState::Degraded, kDegraded},
      {std::nullopt, CloudHealthState::Unreachable, kUnreachable},
  };
  for (const Case& c : cases) {
    // The label shows 0 for the row without a status; the classifier itself receives the empty
    // optional.
    SCOPED_TRACE(c.status.value_or(0));
    const CloudHealth health = classify_cloud_health(c.status, 42);
    EXPECT_EQ(health.state, c.state);
    EXPECT_EQ(health.status_code, c.status);
    EXPECT_EQ(health.latency_ms, 42u);
    EXPECT_EQ(health.message, c.message);
  }
}

TEST(CloudHealthOutcome, RecordKeysInOrderWithNullForNoStatus) {
  // The records are compared as text, so key order counts: an object sorted by name would begin
  // with latencyMs. A missing status is written as null and its key stays in place.
  EXPECT_EQ(cloud_health_json(classify_cloud_health(std::nullopt, 5000)).dump(),
            R"({"state":"UNREACHABLE","statusCode":null,"latencyMs":5000,)"
            R"("message":"The cloud API cannot be reached. Local storage remains available."})");
  EXPECT_EQ(cloud_health_json(classify_cloud_health(204, 3)).dump(),
            R"({"state":"AVAILABLE","statusCode":204,"latencyMs":3,"message":"The cloud API is available."})");
}

}  // namespace
}  // namespace korvane::sync
