#include "support/test_certificates.h"

#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdint>
#include <cstring>  // EVP_EC_gen expands to strstr

namespace korvane::testing {

namespace {

struct BioFree {
  void operator()(BIO* bio) const noexcept { BIO_free(bio); }
};
struct ExtensionFree {
  void operator()(X509_EXTENSION* extension) const noexcept { X509_EXTENSION_free(extension); }
};

bool add_extension(X509* certificate, X509V3_CTX& context, int nid, const std::string& value) {
  std::unique_ptr<X509_EXTENSION, ExtensionFree> extension(
      X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str()));
  return extension && X509_add_ext(certificate, extension.get(), -1) == 1;
}

// A random positive serial: two certificates of one run never share one.
bool set_random_serial(X509* certificate) {
  std::uint64_t serial = 0;
  if (RAND_bytes(reinterpret_cast<unsigned char*>(&serial), sizeof serial) != 1) return false;
  serial = (serial >> 1) | 1;
  return ASN1_INTEGER_set_uint64(X509_get_serialNumber(certificate), serial) == 1;
}

// The fields every certificate here shares: version 3, a serial, the validity,
// the subject's name and key.
bool fill_common_fields(X509* certificate, EVP_PKEY* subject_key, std::string_view common_name) {
  const std::string name(common_name);
  return X509_set_version(certificate, 2) == 1 && set_random_serial(certificate) &&
         X509_gmtime_adj(X509_getm_notBefore(certificate), -3600) != nullptr &&
         X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600) != nullptr &&
         X509_NAME_add_entry_by_txt(X509_get_subject_name(certificate), "CN", MBSTRING_UTF8,
                                    reinterpret_cast<const unsigned char*>(name.c_str()), -1, -1, 0) == 1 &&
         X509_set_pubkey(certificate, subject_key) == 1;
}

bool write_pem(const std::filesystem::path& file, const auto& write) {
  std::unique_ptr<BIO, BioFree> out(BIO_new_file(file.c_str(), "w"));
  return out && write(out.get()) == 1;
}

}  // namespace

void TestCertificateAuthority::KeyFree::operator()(EVP_PKEY* key) const noexcept { EVP_PKEY_free(key); }
void TestCertificateAuthority::CertificateFree::operator()(X509* certificate) const noexcept {
  X509_free(certificate);
}

std::optional<TestCertificateAuthority> TestCertificateAuthority::create(std::string_view common_name) {
  TestCertificateAuthority authority;
  authority.key_.reset(EVP_EC_gen("P-256"));
  authority.certificate_.reset(X509_new());
  X509* certificate = authority.certificate_.get();
  if (!authority.key_ || certificate == nullptr) return std::nullopt;
  if (!fill_common_fields(certificate, authority.key_.get(), common_name) ||
      X509_set_issuer_name(certificate, X509_get_subject_name(certificate)) != 1) {
    return std::nullopt;
  }
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  if (!add_extension(certificate, context, NID_basic_constraints, "critical,CA:TRUE") ||
      !add_extension(certificate, context, NID_key_usage, "critical,keyCertSign,cRLSign") ||
      !add_extension(certificate, context, NID_subject_key_identifier, "hash")) {
    return std::nullopt;
  }
  if (X509_sign(certificate, authority.key_.get(), EVP_sha256()) == 0) return std::nullopt;
  return authority;
}

bool TestCertificateAuthority::write_certificate(const std::filesystem::path& file) const {
  return write_pem(file, [&](BIO* out) { return PEM_write_bio_X509(out, certificate_.get()); });
}

std::optional<TlsFiles> TestCertificateAuthority::issue_server_certificate(const std::filesystem::path& folder,
                                                                           std::string_view stem,
                                                                           std::string_view subject_alt_names) const {
  std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_EC_gen("P-256"));
  std::unique_ptr<X509, CertificateFree> owned(X509_new());
  X509* certificate = owned.get();
  if (!key || certificate == nullptr) return std::nullopt;
  if (!fill_common_fields(certificate, key.get(), stem) ||
      X509_set_issuer_name(certificate, X509_get_subject_name(certificate_.get())) != 1) {
    return std::nullopt;
  }
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, certificate_.get(), certificate, nullptr, nullptr, 0);
  if (!add_extension(certificate, context, NID_basic_constraints, "critical,CA:FALSE") ||
      !add_extension(certificate, context, NID_key_usage, "critical,digitalSignature") ||
      !add_extension(certificate, context, NID_ext_key_usage, "serverAuth") ||
      !add_extension(certificate, context, NID_subject_key_identifier, "hash") ||
      !add_extension(certificate, context, NID_authority_key_identifier, "keyid:always") ||
      !add_extension(certificate, context, NID_subject_alt_name, std::string(subject_alt_names))) {
    return std::nullopt;
  }
  if (X509_sign(certificate, key_.get(), EVP_sha256()) == 0) return std::nullopt;

  TlsFiles files{folder / (std::string(stem) + ".pem"), folder / (std::string(stem) + ".key")};
  const bool written =
      write_pem(files.certificate, [&](BIO* out) { return PEM_write_bio_X509(out, certificate); }) &&
      write_pem(files.private_key, [&](BIO* out) {
        return PEM_write_bio_PrivateKey(out, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
      });
  if (!written) return std::nullopt;
  return files;
}

}  // namespace korvane::testing
