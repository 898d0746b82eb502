#pragma once
// The certificate authority a test build may trust besides the system's, so
// a test can reach a TLS endpoint whose authority it made itself. Only a test
// build (KORVANE_ALLOW_AUTOMATION) reads KORVANE_TEST_CA_FILE; a shipped
// build trusts the system's store alone. Verification stays on either way:
// this only adds to what the peer is checked against.
#include <memory>
#include <optional>

namespace korvane::cloud {

inline constexpr const char* kTestCaFileVariable = "KORVANE_TEST_CA_FILE";

// The certificates read from that file.
struct TestTrustAnchor;
using TestTrustAnchorPtr = std::shared_ptr<const TestTrustAnchor>;

// A null pointer when no file is named (always in a shipped build); nullopt
// when one is named but holds no readable PEM certificate, so a test does not
// quietly run without it.
[[nodiscard]] std::optional<TestTrustAnchorPtr> test_trust_anchor_from_environment();

// Makes the libcurl handle's next TLS handshakes accept `anchor`'s
// certificates as issuers too, on top of the system's store. True when done,
// or when `anchor` is null; false when the TLS library does not allow it.
[[nodiscard]] bool trust_test_anchor(void* curl_handle, const TestTrustAnchor* anchor);

}  // namespace korvane::cloud
