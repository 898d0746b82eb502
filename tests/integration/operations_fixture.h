#pragma once
// A signed-in workstation for the hotel-operations commands against the fake
// cloud: the local permissions are set per test, and routes answer what the
// test scripts.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "auth/cloud_call.h"
#include "database/outbox_queue.h"
#include "database/session_profile_store.h"
#include "operations/operations_cloud.h"
#include "session_fixture.h"

namespace korvane::testing {

class OperationsTest : public SessionTest {
 public:
  // Every `method` request to `relative` answers `status` and `body`. The
  // first script given for a route is the one that answers.
  void answer(std::string method, std::string_view relative, int status, const nlohmann::json& body) {
    cloud_.script(std::move(method), api_path(relative),
                  ScriptedAnswer{ScriptedAnswer::Kind::Reply, status, body.dump()}, -1);
  }
  void refuse(std::string method, std::string_view relative, int status, std::string_view code,
              std::string_view message) {
    answer(std::move(method), relative, status, nlohmann::json{{"code", code}, {"message", message}});
  }
  // Only the next request.
  void answer_once(std::string method, std::string_view relative, int status, const nlohmann::json& body) {
    cloud_.script(std::move(method), api_path(relative),
                  ScriptedAnswer{ScriptedAnswer::Kind::Reply, status, body.dump()}, 1);
  }

 protected:
  void SetUp() override {
    SessionTest::SetUp();
    if (IsSkipped()) return;
    base_url_ = base_url();
    unreachable_ = unreachable_url();
    api_.emplace(auth::read_api_base(base_url_).value());
    offline_api_.emplace(auth::read_api_base(unreachable_).value());
    sign_in();
    cloud_.clear_log();
  }

  // The signed-in profile now holds exactly `permissions`: the local checks
  // read these, whatever the cloud would allow.
  void grant(std::vector<std::string> permissions) {
    auto stored = profile();
    ASSERT_TRUE(stored);
    stored->permissions = std::move(permissions);
    ASSERT_TRUE(database::save_session_profile(db(), *stored));
  }

  operations::OperationsCloud cloud() { return {db(), vault(), base_url_}; }
  operations::OperationsCloud offline() { return {db(), vault(), unreachable_}; }
  // The same workstation told an address no request may use.
  operations::OperationsCloud at(std::string_view api_base_url) { return {db(), vault(), api_base_url}; }
  const cloud::ApiBase& api() { return *api_; }

  // "METHOD target" of each data request that reached the cloud, in order.
  std::vector<std::string> data_requests() {
    std::vector<std::string> found;
    for (const RecordedRequest& request : cloud_.requests()) {
      if (request.path.starts_with(api_path("auth/"))) continue;
      found.push_back(request.method + " " + request.target.substr(api_path("").size()));
    }
    return found;
  }

  std::vector<database::OutboxOperation> outbox() {
    auto listed = database::list_outbox(db());
    EXPECT_TRUE(listed) << (listed ? "" : listed.error());
    return listed ? *listed : std::vector<database::OutboxOperation>{};
  }

  std::string base_url_;
  std::string unreachable_;  // a loopback port where nothing listens
  std::optional<cloud::ApiBase> api_;
  std::optional<cloud::ApiBase> offline_api_;
};

}  // namespace korvane::testing
