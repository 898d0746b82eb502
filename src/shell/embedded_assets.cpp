/*
 * Looks up rows by binary search and returns pointers or spans into the table's own data, so
 * results last only as long as that data.
 */
#include "shell/embedded_assets.h"

#include <algorithm>

namespace korvane::shell {

const EmbeddedAsset* find_asset(const EmbeddedAssetTable& table, std::string_view key) {
  auto it = std::ranges::lower_bound(table.assets, key, {}, &EmbeddedAsset::key);
  // lower_bound stops at the first key not below the wanted one: "/b" among "/a" and "/c" lands on
  // "/c", so equality must be checked.
  if (it == table.assets.end() || it->key != key) return nullptr;
  return &*it;
}

std::span<const std::string_view> page_script_hashes(const EmbeddedAssetTable& table,
                                                     std::string_view page) {
  auto it = std::ranges::lower_bound(table.PAGE_SCRIPT_HASHES, page, {}, &PageScriptHashes::page);
  if (it == table.PAGE_SCRIPT_HASHES.end() || it->page != page) return {};
  return it->hashes;
}

}  // namespace korvane::shell
