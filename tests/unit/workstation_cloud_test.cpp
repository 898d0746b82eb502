#include "cloud/workstation_cloud.h"

#include <gtest/gtest.h>

#include "auth/cloud_call.h"

namespace korvane::cloud {
namespace {

class WorkstationCloud : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_workstation_clouds_for_testing();
    ASSERT_TRUE(add_workstation_cloud_for_testing("https://cloud.example.test/api/v1"));
  }
  void TearDown() override { reset_workstation_clouds_for_testing(); }
};

TEST_F(WorkstationCloud, TheSameCloudWrittenAnotherWayIsItAndAnyOtherIsNot) {
  const std::pair<const char*, bool> cases[] = {
      {"https://cloud.example.test/api/v1", true},
      {"https://cloud.example.test/api/v1/", true},
      {"  HTTPS://Cloud.Example.TEST:443/api/v1//  ", true},
      {"https://cloud.example.test/api/v1?debug=1#top", true},
      {"https://cloud.example.test/api/x/../v1", true},
      // another host
      {"https://other.example.test/api/v1", false},
      {"https://cloud.example.test.evil.test/api/v1", false},
      {"https://evil.test/cloud.example.test/api/v1", false},
      // another port
      {"https://cloud.example.test:8443/api/v1", false},
      // another path
      {"https://cloud.example.test/api/v2", false},
      {"https://cloud.example.test/api", false},
      {"https://cloud.example.test", false},
      {"https://cloud.example.test/api/v1/auth", false},
      {"https://cloud.example.test/API/v1", false},
      {"https://cloud.example.test/api/%76%31", false},
      // user information, whichever side of the at-sign the cloud is on
      {"https://cloud.example.test@evil.test/api/v1", false},
      {"https://cloud.example.test:443@evil.test/api/v1", false},
      {"https://user@cloud.example.test/api/v1", false},
      {"https://user:secret@cloud.example.test/api/v1", false},
      {"https://:@cloud.example.test/api/v1", true},  // the parser keeps no empty user information
  };
  for (const auto& [address, same] : cases) {
    const auto base = parse_api_base(address);
    ASSERT_TRUE(base) << address;
    EXPECT_EQ(is_workstation_cloud(*base), same) << address;
  }
}

TEST_F(WorkstationCloud, TheCommandEdgeRefusesAnotherCloudAsAnInvalidAddress) {
  const auth::DesktopAuthError invalid{"DESKTOP_API_INVALID", "The desktop cloud address is invalid."};
  EXPECT_TRUE(auth::read_api_base("https://cloud.example.test/api/v1/"));
  EXPECT_EQ(auth::read_api_base("https://other.example.test/api/v1").error(), invalid);
  EXPECT_EQ(auth::read_api_base("not a url").error(), invalid);
  // An insecure address is told as such, whoever's it is.
  EXPECT_EQ(auth::read_api_base("http://cloud.example.test/api/v1").error().code, "DESKTOP_API_INSECURE");
}

TEST_F(WorkstationCloud, TheBuildsOwnAddressIsAlwaysTheWorkstationsCloud) {
  reset_workstation_clouds_for_testing();
  const auto built = parse_api_base(built_workstation_cloud_address());
  ASSERT_TRUE(built) << built_workstation_cloud_address();
  EXPECT_TRUE(is_workstation_cloud(*built));
  EXPECT_FALSE(is_workstation_cloud(parse_api_base("https://cloud.example.test/api/v1").value()));
  EXPECT_FALSE(add_workstation_cloud_for_testing("not a url"));
}

}  // namespace
}  // namespace korvane::cloud
