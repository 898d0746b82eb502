// The road a hotel's cloud is reached by: HTTPS, with the cloud's certificate
// and name checked. Each test makes its own certificate authority, which only
// this process's client is told to trust (KORVANE_TEST_CA_FILE, read by a
// test build only), and puts TLS endpoints in front of the fake cloud: one
// with a certificate of that authority for localhost and 127.0.0.1, one whose
// certificate comes from an authority nobody trusts, one whose certificate
// the trusted authority made out for another name. A refused certificate ends
// the handshake before any request, so the cloud's log stays empty and every
// command answers as it does when the cloud cannot be reached.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "auth/logout_desktop.h"
#include "auth/restore_session.h"
#include "cloud/test_trust_anchor.h"
#include "pos_fixture.h"
#include "support/test_certificates.h"
#include "sync/cloud_health.h"

namespace korvane::testing {
namespace {

using nlohmann::ordered_json;

std::string https_base(std::string_view host, int port) {
  return "https://" + std::string(host) + ":" + std::to_string(port) + "/api/v1";
}

class CloudOverTls : public PosTest {
 protected:
  void SetUp() override {
#ifndef KORVANE_TEST_CA_TRUSTED
    GTEST_SKIP() << "only a test build (KORVANE_ALLOW_AUTOMATION) trusts a CA made by a test";
#endif
    make_endpoints();
    ASSERT_FALSE(HasFailure());
    // Signs in over HTTPS: base_url() is the trusted endpoint.
    PosTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Every endpoint stands for the workstation's own cloud, so what refuses
    // the untrusted ones is the certificate check alone.
    for (const int port : {trusted_port_, unknown_issuer_port_, other_name_port_}) {
      for (const char* host : {"localhost", "127.0.0.1"}) serve_as_workstation_cloud(https_base(host, port));
    }
    std::vector<std::string> permissions = kAllPosPermissions;
    permissions.emplace_back("reservations.update");
    grant(permissions);
  }

  void TearDown() override {
    PosTest::TearDown();
    unsetenv(cloud::kTestCaFileVariable);
  }

  std::string base_url() const override { return https_base("localhost", trusted_port_); }

  void make_endpoints() {
    auto trusted = TestCertificateAuthority::create("Korvane Test Root CA");
    auto stranger = TestCertificateAuthority::create("Unknown Issuer Root CA");
    ASSERT_TRUE(trusted && stranger);
    const std::filesystem::path& folder = certificates_.path();
    const std::filesystem::path trusted_file = folder / "trusted-ca.pem";
    ASSERT_TRUE(trusted->write_certificate(trusted_file));
    ASSERT_EQ(setenv(cloud::kTestCaFileVariable, trusted_file.c_str(), 1), 0);

    trusted_port_ = serve(trusted->issue_server_certificate(folder, "cloud", "DNS:localhost,IP:127.0.0.1"));
    unknown_issuer_port_ =
        serve(stranger->issue_server_certificate(folder, "unknown-issuer", "DNS:localhost,IP:127.0.0.1"));
    other_name_port_ = serve(trusted->issue_server_certificate(folder, "other-name", "DNS:cloud.elsewhere.test"));
  }

  int serve(const std::optional<TlsFiles>& files) {
    EXPECT_TRUE(files);
    if (!files) return 0;
    const auto port = cloud_.serve_tls(files->certificate, files->private_key);
    EXPECT_TRUE(port);
    return port.value_or(0);
  }

  TempFolder certificates_;
  int trusted_port_ = 0;
  int unknown_issuer_port_ = 0;
  int other_name_port_ = 0;
};

TEST_F(CloudOverTls, SignInAReadAndAnOrderGoOverHttps) {
  restart();  // nothing in memory, as after a start
  auto session = auth::login_desktop(store(), keys(), base_url(), kManagerEmail, kManagerPassword, true);
  ASSERT_TRUE(session) << session.error().code << " " << session.error().message;
  EXPECT_EQ(session->connection, auth::SessionConnection::Online);
  EXPECT_EQ(cloud_.count("POST", api_path("auth/login")), 1u);
  grant(kAllPosPermissions);

  const auto bootstrap = call("load_pos_bootstrap", {{"apiBaseUrl", base_url()}, {"outlet", "BAR"}});
  ASSERT_TRUE(bootstrap.ok) << bootstrap.json;
  EXPECT_EQ(parsed(bootstrap)["source"], "CLOUD");
  EXPECT_FALSE(parsed(bootstrap)["data"].empty());

  const std::string reference = new_reference();
  const auto submitted = call("submit_pos_order", submit_args(order(reference)));
  ASSERT_TRUE(submitted.ok) << submitted.json;
  EXPECT_EQ(parsed(submitted)["state"], "SYNCED");
  EXPECT_EQ(orders_at_cloud(reference), 1u);
  EXPECT_TRUE(outbox().empty());
  // Both data requests carried the access token of the sign-in, and no refresh was needed.
  EXPECT_EQ(cloud_.count("POST", api_path("auth/refresh")), 0u);
}

TEST_F(CloudOverTls, TheHealthProbeRestoreAndSignOutGoOverHttps) {
  for (const char* host : {"localhost", "127.0.0.1"}) {
    SCOPED_TRACE(host);
    const auto health = sync::check_cloud_health(api_base(https_base(host, trusted_port_)));
    ASSERT_TRUE(health) << health.error();
    EXPECT_EQ(health->state, sync::CloudHealthState::Available);
    EXPECT_EQ(health->status_code, std::optional<std::uint16_t>(200));
  }
  EXPECT_EQ(cloud_.count("GET", api_path("health/live")), 2u);

  restart();
  const auto restored = auth::restore_desktop_session(store(), keys(), base_url());
  ASSERT_TRUE(restored) << restored.error().code << " " << restored.error().message;
  ASSERT_TRUE(*restored);
  EXPECT_EQ((*restored)->connection, auth::SessionConnection::Online);
  EXPECT_EQ(cloud_.count("POST", api_path("auth/refresh")), 1u);

  const cloud::ApiBase api = api_base(base_url());
  ASSERT_TRUE(auth::logout_desktop(store(), keys(), &api));
  const auto logouts = cloud_.requests_to("POST", api_path("auth/logout"));
  ASSERT_EQ(logouts.size(), 1u);
  EXPECT_TRUE(logouts[0].cookie.starts_with(std::string(auth::kRefreshCookie) + "=")) << logouts[0].cookie;
}

TEST_F(CloudOverTls, ACertificateTheWorkstationCannotTrustIsRefusedBeforeAnythingIsSent) {
  struct Case {
    const char* label;
    std::string base;
  };
  const std::vector<Case> cases = {
      {"a certificate from an unknown issuer", https_base("localhost", unknown_issuer_port_)},
      {"a certificate made out for another name", https_base("localhost", other_name_port_)},
      {"a certificate that does not name the address", https_base("127.0.0.1", other_name_port_)},
  };
  const auth::DesktopAuthError unreachable{"DESKTOP_CLOUD_UNREACHABLE",
                                           "The cloud cannot be reached. Local data remains available."};
  std::vector<std::string> queued;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // An access token in memory, as while the workstation works.
    ASSERT_TRUE(get_json(store(), keys(), base_url(), "pos/BAR/bootstrap"));
    cloud_.clear_log();

    // The password would go.
    const auto signed_in =
        auth::login_desktop(store(), keys(), c.base, kManagerEmail, kManagerPassword, true);
    ASSERT_FALSE(signed_in);
    EXPECT_EQ(signed_in.error(),
              (auth::DesktopAuthError{"DESKTOP_CLOUD_UNREACHABLE",
                                      "The cloud cannot be reached. First-time sign-in requires internet access."}));

    // The access token would go: the order is kept for the replay.
    const std::string reference = new_reference();
    const auto submitted = call("submit_pos_order", submit_args(order(reference), "BAR", c.base));
    ASSERT_TRUE(submitted.ok) << submitted.json;
    EXPECT_EQ(parsed(submitted)["state"], "QUEUED");
    queued.push_back(reference);

    // The request never left, so the clerk is told it was not saved.
    const auto extended =
        call("submit_front_desk_action",
             {{"apiBaseUrl", c.base},
              {"action",
               {{"kind", "EXTEND_STAY"}, {"resourceId", "stay-1"}, {"payload", {{"departureDate", "2026-12-24"}}}}}});
    EXPECT_EQ(extended, error_reply("DESKTOP_FRONT_DESK_REQUIRES_CLOUD",
                                    "This confirmation needs a live cloud connection and was not saved."));

    // After a start the refresh token would go first.
    restart();
    const auto read = get_json(store(), keys(), c.base, "pos/BAR/bootstrap");
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), unreachable);
    EXPECT_EQ(read.error().delivery, auth::CloudDelivery::NotSent);

    const auto health = sync::check_cloud_health(api_base(c.base));
    ASSERT_TRUE(health) << health.error();
    EXPECT_EQ(health->state, sync::CloudHealthState::Unreachable);
    EXPECT_EQ(health->status_code, std::nullopt);

    EXPECT_TRUE(cloud_.requests().empty());
  }

  // Through a certificate the workstation trusts, the kept orders arrive once.
  run_sync();
  for (const std::string& reference : queued) EXPECT_EQ(orders_at_cloud(reference), 1u) << reference;
  EXPECT_TRUE(outbox().empty());
}

TEST_F(CloudOverTls, ANamedCaFileThatCannotBeReadFailsTheClientInsteadOfGoingOnWithout) {
  const std::filesystem::path empty = certificates_.path() / "empty.pem";
  std::ofstream(empty).flush();
  for (const std::filesystem::path& file : {certificates_.path() / "missing.pem", empty}) {
    SCOPED_TRACE(file.filename().string());
    ASSERT_EQ(setenv(cloud::kTestCaFileVariable, file.c_str(), 1), 0);
    const auto signed_in =
        auth::login_desktop(store(), keys(), base_url(), kManagerEmail, kManagerPassword, true);
    ASSERT_FALSE(signed_in);
    EXPECT_EQ(signed_in.error(), (auth::DesktopAuthError{"DESKTOP_CLIENT_ERROR",
                                                         "The secure cloud client could not be initialized."}));
    const auto health = sync::check_cloud_health(api_base(base_url()));
    EXPECT_EQ(health, std::unexpected(std::string(sync::kHealthClientFailedMessage)));
  }
  EXPECT_TRUE(cloud_.requests().empty());
}

}  // namespace
}  // namespace korvane::testing
