/*
 * Clears a key's bytes on destruction through OPENSSL_cleanse, which compilers don't optimise
 * away.
 */
#include "crypto/data_protection_key.h"

#include <openssl/crypto.h>

namespace korvane::crypto {

DataProtectionKey::~DataProtectionKey() { OPENSSL_cleanse(bytes.data(), bytes.size()); }

}  // namespace korvane::crypto
