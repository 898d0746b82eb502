#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace korvane::shell {

// One file of the front end's build output. The body is the file compressed
// with brotli; it is decompressed again for every request.
struct EmbeddedAsset {
  std::string_view key;  // "/relative/path", "/" separators
  std::span<const std::uint8_t> body;
};

// The inline-script hash sources of one page ("'sha256-…'").
struct PageScriptHashes {
  std::string_view page;  // asset key of the page, e.g. "/index.html"
  std::span<const std::string_view> hashes;
};

// The compiled front end. Both `assets` and `PAGE_SCRIPT_HASHES` are sorted by
// key (byte order) so lookups can binary-search.
struct EmbeddedAssetTable {
  std::span<const EmbeddedAsset> assets;
  // Hash sources added to every page's script-src (the module bundle).
  std::span<const std::string_view> SCRIPT_HASHES;
  std::span<const PageScriptHashes> PAGE_SCRIPT_HASHES;
};

// Defined in the .cpp that tools/embed_assets generates; linked only into the
// executable.
extern const EmbeddedAssetTable EMBEDDED_ASSETS;

// Exact-key lookup; nullptr when the table has no such key.
const EmbeddedAsset* find_asset(const EmbeddedAssetTable& table, std::string_view key);

// The inline-script hashes recorded for a page; empty for keys that are not pages.
std::span<const std::string_view> page_script_hashes(const EmbeddedAssetTable& table,
                                                     std::string_view page);

}  // namespace korvane::shell
