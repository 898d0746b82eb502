#pragma once
// Certificate authorities and server certificates made at run time for one
// test (P-256 keys, SHA-256 signatures, valid from an hour ago for a day),
// written as PEM into a folder the test owns. Nothing is committed and
// nothing is read from outside the test's folder.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <openssl/types.h>

namespace korvane::testing {

// What a TLS server is given: its certificate and its private key.
struct TlsFiles {
  std::filesystem::path certificate;
  std::filesystem::path private_key;
};

class TestCertificateAuthority {
 public:
  // A self-signed authority whose name is `common_name`; nullopt when OpenSSL
  // fails.
  [[nodiscard]] static std::optional<TestCertificateAuthority> create(std::string_view common_name);

  // Writes the authority's certificate, the file a client is told to trust.
  [[nodiscard]] bool write_certificate(const std::filesystem::path& file) const;

  // A server certificate signed by this authority for `subject_alt_names`
  // (as OpenSSL writes them: "DNS:localhost,IP:127.0.0.1"), written with its
  // key as `folder`/`stem`.pem and `folder`/`stem`.key.
  [[nodiscard]] std::optional<TlsFiles> issue_server_certificate(const std::filesystem::path& folder,
                                                                 std::string_view stem,
                                                                 std::string_view subject_alt_names) const;

 private:
  struct KeyFree {
    void operator()(EVP_PKEY* key) const noexcept;
  };
  struct CertificateFree {
    void operator()(X509* certificate) const noexcept;
  };
  std::unique_ptr<EVP_PKEY, KeyFree> key_;
  std::unique_ptr<X509, CertificateFree> certificate_;
};

}  // namespace korvane::testing
