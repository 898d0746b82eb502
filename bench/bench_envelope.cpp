// Seal + open of a payload through the "enc:v1:" envelope against plain
// AES-256-GCM encryption and decryption of the same bytes with the same
// associated data. The envelope adds the nonce draw, Base64 both ways and
// its checks; the goal bounds what that costs on top of the cipher.

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "crypto/envelope.h"
#include "platform/process_heap.h"

namespace {

using namespace korvane;

constexpr std::string_view kContext = "operation:7f9c2b1e-4d3a-4c5b-9e8f-0a1b2c3d4e5f";

// One raw seal and open: a fresh cipher context each way, as the envelope does.
void raw_gcm_round_trip(const crypto::DataProtectionKey& key, const std::vector<unsigned char>& plaintext,
                        std::vector<unsigned char>& sealed, std::vector<unsigned char>& opened) {
  unsigned char nonce[12];
  unsigned char tag[16];
  if (RAND_bytes(nonce, sizeof nonce) != 1) std::abort();
  const auto* aad = reinterpret_cast<const unsigned char*>(kContext.data());
  const int size = static_cast<int>(plaintext.size());
  int len = 0;

  EVP_CIPHER_CTX* enc = EVP_CIPHER_CTX_new();
  if (EVP_EncryptInit_ex(enc, EVP_aes_256_gcm(), nullptr, key.bytes.data(), nonce) != 1 ||
      EVP_EncryptUpdate(enc, nullptr, &len, aad, static_cast<int>(kContext.size())) != 1 ||
      EVP_EncryptUpdate(enc, sealed.data(), &len, plaintext.data(), size) != 1 ||
      EVP_EncryptFinal_ex(enc, sealed.data() + len, &len) != 1 ||
      EVP_CIPHER_CTX_ctrl(enc, EVP_CTRL_GCM_GET_TAG, 16, tag) != 1) {
    std::abort();
  }
  EVP_CIPHER_CTX_free(enc);

  EVP_CIPHER_CTX* dec = EVP_CIPHER_CTX_new();
  if (EVP_DecryptInit_ex(dec, EVP_aes_256_gcm(), nullptr, key.bytes.data(), nonce) != 1 ||
      EVP_DecryptUpdate(dec, nullptr, &len, aad, static_cast<int>(kContext.size())) != 1 ||
      EVP_DecryptUpdate(dec, opened.data(), &len, sealed.data(), size) != 1 ||
      EVP_CIPHER_CTX_ctrl(dec, EVP_CTRL_GCM_SET_TAG, 16, tag) != 1 ||
      EVP_DecryptFinal_ex(dec, opened.data() + len, &len) != 1) {
    std::abort();
  }
  EVP_CIPHER_CTX_free(dec);
}

void compare(std::string_view name, std::size_t size, int per_batch, double goal) {
  crypto::DataProtectionKey key;
  if (RAND_bytes(key.bytes.data(), static_cast<int>(key.bytes.size())) != 1) std::abort();
  // JSON-like bytes; the cipher does not care what they are.
  std::vector<unsigned char> plaintext(size);
  for (std::size_t i = 0; i < size; ++i) plaintext[i] = static_cast<unsigned char>("{\"k\":\"value\",}"[i % 14]);

  std::vector<unsigned char> sealed(size);
  std::vector<unsigned char> opened(size);
  const auto [ours, floor] = bench::paired_median_micros(
      [&] {
        auto envelope = crypto::encrypt_payload(key, plaintext, kContext);
        if (!envelope) std::abort();
        auto decrypted = crypto::decrypt_payload(key, *envelope, kContext);
        if (!decrypted || decrypted->size() != size) std::abort();
        bench::keep(decrypted->data());
      },
      [&] {
        raw_gcm_round_trip(key, plaintext, sealed, opened);
        bench::keep(opened.data());
      },
      per_batch);

  bench::report(name, ours, floor, "us", goal);
}

}  // namespace

int main() {
  korvane::platform::hold_freed_heap_between_bursts();  // as the app runs
  compare("envelope_seal_open_1k", 1024, 2000, 1.3);
  compare("envelope_seal_open_64k", 64 * 1024, 100, 2.0);
  return 0;
}
