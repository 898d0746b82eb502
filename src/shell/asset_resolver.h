#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/embedded_assets.h"
#include "shell/page_policy.h"

namespace korvane::shell {

// What the page origin answers for one request.
struct AssetResponse {
  std::string key;                 // the table entry that was served
  std::vector<std::uint8_t> body;  // uncompressed
  std::string content_type;
  std::optional<std::string> content_security_policy;  // pages only
};

// Brotli-decompresses a stored body into a fresh buffer. Nothing when the body
// is not one complete brotli stream.
std::optional<std::vector<std::uint8_t>> decompress_asset(std::span<const std::uint8_t> stored);

// The request path after the trailing-slash, percent-decoding (invalid UTF-8
// becomes U+FFFD) and leading-slash steps; "index.html" for an empty path.
std::string normalise_request_path(std::string_view request_path);

// The table key for a normalised path: "/" + its non-empty segments joined by "/".
std::string asset_key(std::string_view normalised_path);

// Serves a request path of the page origin from `table`: the key, key + ".html",
// key + "/index.html", then "/index.html". Fails with "asset not found: " +
// path only when none of them exists and decompresses.
std::expected<AssetResponse, std::string> resolve_asset(
    const EmbeddedAssetTable& table, std::string_view request_path,
    std::string_view configured_policy, const NonceSource& next_nonce = system_nonce);

// Serves the same way as resolve_asset but decompresses each asset once: the
// first request for an asset keeps its plain body, later requests copy it
// from memory. Safe to use from several threads; the table must outlive it.
class AssetCache {
 public:
  explicit AssetCache(const EmbeddedAssetTable& table) : table_(table) {}
  AssetCache(const AssetCache&) = delete;
  AssetCache& operator=(const AssetCache&) = delete;

  [[nodiscard]] std::expected<AssetResponse, std::string> resolve(
      std::string_view request_path, std::string_view configured_policy,
      const NonceSource& next_nonce = system_nonce);

 private:
  using Body = std::shared_ptr<const std::vector<std::uint8_t>>;
  Body plain_body(const EmbeddedAsset& asset);

  const EmbeddedAssetTable& table_;
  std::mutex lock_;
  // Keyed by the table entry; an asset that does not decompress is not kept.
  std::unordered_map<const EmbeddedAsset*, Body> bodies_;
};

}  // namespace korvane::shell
