/*
 * Test builds load extra certificate authorities from a PEM file and add them to the store OpenSSL
 * checks a peer against; other builds compile to stubs that hold none. trust_test_anchor registers
 * a callback that adds the loaded certificates when libcurl sets up a TLS context. libcurl keeps
 * only the raw pointer, so the anchor must outlive the handle's transfers.
 */
#include "cloud/test_trust_anchor.h"

#ifdef KORVANE_ALLOW_AUTOMATION

#include <curl/curl.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <vector>

namespace korvane::cloud {

namespace {

struct X509Free {
  void operator()(X509* certificate) const noexcept { X509_free(certificate); }
};
struct BioFree {
  void operator()(BIO* bio) const noexcept { BIO_free(bio); }
};

}  // namespace

struct TestTrustAnchor {
  std::vector<std::unique_ptr<X509, X509Free>> certificates;
};

namespace {

// libcurl calls this once it has loaded the system's store into the context,
// just before the handshake.
CURLcode add_anchor_to_store(CURL*, void* ssl_context, void* user) {
  // The context keeps ownership of its store, and adding a certificate takes a reference of its
  // own, so the anchor still owns its certificates.
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_context));
  if (store == nullptr) return CURLE_SSL_CERTPROBLEM;
  for (const auto& certificate : static_cast<const TestTrustAnchor*>(user)->certificates) {
    // A certificate the store already holds is accepted again.
    if (X509_STORE_add_cert(store, certificate.get()) != 1) return CURLE_SSL_CERTPROBLEM;
  }
  return CURLE_OK;
}

}  // namespace

std::optional<TestTrustAnchorPtr> test_trust_anchor_from_environment() {
  const char* path = std::getenv(kTestCaFileVariable);
  if (path == nullptr || *path == '\0') return TestTrustAnchorPtr();
  const std::unique_ptr<BIO, BioFree> file(BIO_new_file(path, "r"));
  if (!file) {
    // OpenSSL's error queue belongs to the thread; an entry left here could be taken for the
    // failure of a later TLS call.
    ERR_clear_error();
    return std::nullopt;
  }
  auto anchor = std::make_shared<TestTrustAnchor>();
  while (X509* certificate = PEM_read_bio_X509(file.get(), nullptr, nullptr, nullptr)) {
    anchor->certificates.emplace_back(certificate);
  }
  // The end of the file is reported as an error too.
  ERR_clear_error();
  if (anchor->certificates.empty()) return std::nullopt;
  return anchor;
}

bool trust_test_anchor(void* curl_handle, const TestTrustAnchor* anchor) {
  if (anchor == nullptr) return true;
  return curl_easy_setopt(curl_handle, CURLOPT_SSL_CTX_FUNCTION, &add_anchor_to_store) == CURLE_OK &&
         curl_easy_setopt(curl_handle, CURLOPT_SSL_CTX_DATA, anchor) == CURLE_OK;
}

}  // namespace korvane::cloud

#else

namespace korvane::cloud {

std::optional<TestTrustAnchorPtr> test_trust_anchor_from_environment() { return TestTrustAnchorPtr(); }

// No anchor can be added here, so a non-null one is refused rather than ignored.
bool trust_test_anchor(void*, const TestTrustAnchor* anchor) { return anchor == nullptr; }

}  // namespace korvane::cloud

#endif
