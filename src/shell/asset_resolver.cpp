/*
 * Answers a request path from a table of Brotli-compressed assets. The path is decoded and reduced
 * to a key, which is tried with several fallbacks until an entry exists and decompresses. An HTML
 * body then goes through the page policy, which yields its content security policy, and the
 * content type is settled last. The direct resolver and the cache share this route and differ in
 * where the plain body comes from: the first decodes on each call, the second keeps decoded bodies
 * in a map guarded by a mutex.
 */
#include "shell/asset_resolver.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

#include "shell/content_type.h"

namespace korvane::shell {
namespace {

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};
using Decoder = std::unique_ptr<BrotliDecoderState, DecoderDeleter>;

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes one level of escapes: "%41" becomes "A" (4 * 16 + 1 = 65) and "%252F" becomes "%2F". A
// percent sign without two hex digits after it, as in "100%" or "%zz", is copied unchanged. The
// result can hold arbitrary bytes, which is why utf8_lossy runs on it afterwards.
std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
        hex_value(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// Invalid sequences become U+FFFD, one per maximal invalid subpart, the way
// browsers decode.
std::string utf8_lossy(std::string_view bytes) {
  constexpr std::string_view replacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  while (i < bytes.size()) {
    const unsigned char lead = at(i);
    if (lead < 0x80) {
      out.push_back(static_cast<char>(lead));
      ++i;
      continue;
    }
    std::size_t length = 0;
    // Some leads narrow the second byte: E0 and F0 raise the lower bound to exclude overlong
    // forms, ED lowers the upper one to exclude surrogates, and F4 lowers it to stay within
    // U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    // Stray continuation bytes and leads that cannot begin a sequence are replaced one at a time.
    if (length == 0) {
      out.append(replacement);
      ++i;
      continue;
    }
    std::size_t k = i + 1;
    bool complete = true;
    for (std::size_t n = 1; n < length; ++n, ++k) {
      const unsigned char lo = n == 1 ? low : 0x80;
      const unsigned char hi = n == 1 ? high : 0xBF;
      if (k >= bytes.size() || at(k) < lo || at(k) > hi) {
        complete = false;
        break;
      }
    }
    if (complete) {
      out.append(bytes.substr(i, length));
    } else {
      out.append(replacement);
    }
    // On failure k rests on the byte that did not fit, which is then examined afresh as a lead.
    // For E2 82 41 the first two bytes give one replacement and 41 still comes out as "A".
    i = k;
  }
  return out;
}

// The key is the candidate that matched, which may differ from the one requested; it decides
// whether the response is treated as a page and which script hashes apply.
struct Found {
  std::string key;
  std::vector<std::uint8_t> body;
};

// The plain body of one table entry, or nothing when it does not decompress.
using BodyOf = std::function<std::optional<std::vector<std::uint8_t>>(const EmbeddedAsset&)>;

std::optional<Found> first_present(const EmbeddedAssetTable& table, const std::string& key,
                                   const BodyOf& body_of) {
  // The order sets precedence: "/about" tries "/about", "/about.html", "/about/index.html" and
  // finally "/index.html", so an unknown path is answered with the start page. An entry that does
  // not decompress is passed over like an absent one.
  for (const std::string& candidate :
       {key, key + ".html", key + "/index.html", std::string("/index.html")}) {
    const EmbeddedAsset* asset = find_asset(table, candidate);
    if (asset == nullptr) continue;
    if (auto body = body_of(*asset)) return Found{candidate, std::move(*body)};
  }
  return std::nullopt;
}

std::expected<AssetResponse, std::string> serve(const EmbeddedAssetTable& table, std::string_view request_path,
                                                std::string_view configured_policy,
                                                const NonceSource& next_nonce, const BodyOf& body_of);

}  // namespace

std::optional<std::vector<std::uint8_t>> decompress_asset(std::span<const std::uint8_t> stored) {
  Decoder decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;

  // The size is at least 1 because the buffer grows by doubling, and doubling zero would give no
  // room.
  std::vector<std::uint8_t> out(std::max<std::size_t>(stored.size(), 1));
  std::size_t available_in = stored.size();
  const std::uint8_t* next_in = stored.data();
  std::size_t written = 0;
  for (;;) {
    // Both output values are worked out again on each round, since a resize can move the buffer;
    // the written count is what carries over. The input pointer and count are advanced by the
    // decoder and must be left alone between calls.
    std::size_t available_out = out.size() - written;
    std::uint8_t* next_out = out.data() + written;
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    written = out.size() - available_out;
    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
      // Bytes after the end of the stream mean the body is not what the build stored.
      if (available_in != 0) return std::nullopt;
      out.resize(written);
      return out;
    }
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
      // Starting from 100 stored bytes the buffer goes to 200, then 400, keeping what is already
      // decoded.
      out.resize(out.size() * 2);
      continue;
    }
    // An error, or the stream ends before its last block.
    return std::nullopt;
  }
}

// One trailing slash is removed before decoding, so an encoded "%2F" at the end is not taken for
// it. One leading slash goes afterwards: "/a/" becomes "a", while "/" becomes empty and stands for
// "index.html".
std::string normalise_request_path(std::string_view request_path) {
  if (request_path.ends_with('/')) request_path.remove_suffix(1);
  std::string path = utf8_lossy(percent_decode(request_path));
  if (path.empty()) return "index.html";
  if (path.front() == '/') path.erase(0, 1);
  return path;
}

// Puts one slash before each non-empty segment, so "a//b" becomes "/a/b". Dot segments get no
// special treatment and remain ordinary key text.
std::string asset_key(std::string_view normalised_path) {
  std::string key;
  std::size_t start = 0;
  while (start <= normalised_path.size()) {
    // Clamping the not-found value to the size makes the last segment end at the end of the text.
    // For "a/b" the ends are 1 and 3, after which start is 4 and the loop stops.
    const std::size_t end = std::min(normalised_path.find('/', start), normalised_path.size());
    if (end > start) {
      key += '/';
      key.append(normalised_path.substr(start, end - start));
    }
    start = end + 1;
  }
  return key.empty() ? std::string("/") : key;
}

namespace {

std::expected<AssetResponse, std::string> serve(const EmbeddedAssetTable& table, std::string_view request_path,
                                                std::string_view configured_policy,
                                                const NonceSource& next_nonce, const BodyOf& body_of) {
  const std::string path = normalise_request_path(request_path);
  auto found = first_present(table, asset_key(path), body_of);
  if (!found) return std::unexpected("asset not found: " + path);

  AssetResponse response{std::move(found->key), std::move(found->body), {}, std::nullopt};
  if (response.key.ends_with(".html")) {
    // The bundle's hash and the page's inline-script hashes both belong to script-src.
    std::vector<std::string_view> script_hashes(table.SCRIPT_HASHES.begin(),
                                                table.SCRIPT_HASHES.end());
    for (const auto hash : page_script_hashes(table, response.key)) script_hashes.push_back(hash);
    auto policy = apply_page_policy(configured_policy, PageHashes{script_hashes, {}}, response.body,
                                    next_nonce);
    // A page whose policy cannot be built fails the whole request instead of being served without
    // one.
    if (!policy) return std::unexpected(policy.error());
    response.content_security_policy = std::move(*policy);
  }
  // The type comes from the requested path, not the matched key, together with the body as it
  // stands after the policy step.
  response.content_type = std::string(asset_content_type(path, response.body));
  return response;
}

}  // namespace

std::expected<AssetResponse, std::string> resolve_asset(const EmbeddedAssetTable& table,
                                                        std::string_view request_path,
                                                        std::string_view configured_policy,
                                                        const NonceSource& next_nonce) {
  return serve(table, request_path, configured_policy, next_nonce,
               [](const EmbeddedAsset& asset) { return decompress_asset(asset.body); });
}

// Entries are keyed by address, so the table's assets must stay in place while the cache lives. A
// failed decompression returns null and is not remembered, so the next request tries again.
AssetCache::Body AssetCache::plain_body(const EmbeddedAsset& asset) {
  {
    std::lock_guard guard(lock_);
    if (auto it = bodies_.find(&asset); it != bodies_.end()) return it->second;
  }
  // Decompressed outside the lock; two first requests racing both decode and
  // the first to finish is kept.
  auto body = decompress_asset(asset.body);
  if (!body) return nullptr;
  auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(*body));
  std::lock_guard guard(lock_);
  // If another thread stored its body meanwhile, try_emplace leaves that one in place and this
  // returns it, so racing callers share one body and the extra copy is dropped.
  return bodies_.try_emplace(&asset, std::move(shared)).first->second;
}

std::expected<AssetResponse, std::string> AssetCache::resolve(std::string_view request_path,
                                                              std::string_view configured_policy,
                                                              const NonceSource& next_nonce) {
  // Pages get a fresh nonce written into their copy, so every response owns its body.
  return serve(table_, request_path, configured_policy, next_nonce,
               [this](const EmbeddedAsset& asset) -> std::optional<std::vector<std::uint8_t>> {
                 const Body body = plain_body(asset);
                 // Null becomes an empty optional here, which sends first_present on to its next
                 // candidate.
                 if (!body) return std::nullopt;
                 return *body;
               });
}

}  // namespace korvane::shell
