#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/embedded_assets.h"

namespace korvane::testing {

// Brotli at the quality the build uses.
std::vector<std::uint8_t> brotli_compress(std::string_view content);

// Holds the bytes of a small hand-made asset table for unit tests. The table
// returned by table() stays valid until the next add.
class AssetTableBuilder {
 public:
  AssetTableBuilder& add(std::string key, std::string_view content);
  // Stores `stored` as the body as it is (for corrupt bodies).
  AssetTableBuilder& add_stored(std::string key, std::vector<std::uint8_t> stored);
  AssetTableBuilder& script_hash(std::string source);
  AssetTableBuilder& page(std::string key, std::vector<std::string> inline_hashes);

  const shell::EmbeddedAssetTable& table();

 private:
  struct Entry {
    std::string key;
    std::vector<std::uint8_t> stored;
  };
  struct Page {
    std::string key;
    std::vector<std::string> hashes;
    std::vector<std::string_view> views;
  };
  std::vector<Entry> entries_;
  std::vector<std::string> script_hashes_;
  std::vector<Page> pages_;
  std::vector<shell::EmbeddedAsset> asset_views_;
  std::vector<std::string_view> script_hash_views_;
  std::vector<shell::PageScriptHashes> page_views_;
  shell::EmbeddedAssetTable table_;
};

}  // namespace korvane::testing
