/*
 * Test code fills the builder through calls that only store owned strings and byte vectors.
 * table() then sorts them and rebuilds the lists of views from which the returned table is made.
 * Those views refer to the builder's own storage, so the builder has to outlive any table taken
 * from it.
 */
#include "support/asset_table_builder.h"

#include <brotli/encode.h>

#include <algorithm>
#include <stdexcept>

namespace korvane::testing {

std::vector<std::uint8_t> brotli_compress(std::string_view content) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(content.size()) + 16);
  // Goes in as the buffer's capacity and comes back from the encoder as the number of bytes
  // written.
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(11, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                             reinterpret_cast<const std::uint8_t*>(content.data()), &size,
                             out.data())) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(size);
  return out;
}

AssetTableBuilder& AssetTableBuilder::add(std::string key, std::string_view content) {
  return add_stored(std::move(key), brotli_compress(content));
}

AssetTableBuilder& AssetTableBuilder::add_stored(std::string key,
                                                 std::vector<std::uint8_t> stored) {
  entries_.push_back(Entry{std::move(key), std::move(stored)});
  return *this;
}

AssetTableBuilder& AssetTableBuilder::script_hash(std::string source) {
  script_hashes_.push_back(std::move(source));
  return *this;
}

AssetTableBuilder& AssetTableBuilder::page(std::string key,
                                           std::vector<std::string> inline_hashes) {
  pages_.push_back(Page{std::move(key), std::move(inline_hashes), {}});
  return *this;
}

const shell::EmbeddedAssetTable& AssetTableBuilder::table() {
  // Lookups binary-search, so keep the same order the build tool writes.
  std::ranges::sort(entries_, {}, &Entry::key);
  std::ranges::sort(pages_, {}, &Page::key);

  // View lists are rebuilt from nothing, so a second table() call does not list entries twice.
  // This has to follow the sorts: moving a short string can move its characters, which would leave
  // earlier views dangling.
  asset_views_.clear();
  for (const auto& entry : entries_) asset_views_.push_back({entry.key, entry.stored});
  script_hash_views_.assign(script_hashes_.begin(), script_hashes_.end());
  page_views_.clear();
  for (auto& page : pages_) {
    page.views.assign(page.hashes.begin(), page.hashes.end());
    page_views_.push_back({page.key, page.views});
  }
  table_ = {asset_views_, script_hash_views_, page_views_};
  return table_;
}

}  // namespace korvane::testing
