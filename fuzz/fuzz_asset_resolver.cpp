// The page origin's path resolution: any request path maps to a table key
// (or the fixed "asset not found" text), never outside the table, and the
// served body is the stored one.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/utf8.h"
#include "fuzz_check.h"
#include "shell/asset_resolver.h"
#include "shell/shell_config.h"
#include "support/asset_table_builder.h"

namespace {

using korvane::shell::EmbeddedAssetTable;
using korvane::testing::AssetTableBuilder;

// Each input is taken as one request path and resolved against two tables, built on the first call
// from the same entries; only one of them also holds the page at "/index.html". The path's
// normalised and key forms are checked first, then check_served resolves it in each table and
// compares the outcome with what fill stored. kEntries is both the source of the tables and the
// expected answer, so an entry added there is covered on both sides.
constexpr std::string_view kPage =
    "<!doctype html><html><head><script nonce=\"{{korvane-script-nonce}}\">1</script>"
    "<script type=\"module\" src=\"/assets/app.js\"></script></head><body></body></html>";

struct Entry {
  std::string_view key;
  std::string_view content;
};

// "/broken.js" holds a body that is no brotli stream: it never resolves.
constexpr Entry kEntries[] = {
    {"/about.html", "<p>about</p>"},
    {"/assets/app.js", "export const a = 1;"},
    {"/assets/app.css", ":root{color:#000}"},
    {"/docs/index.html", "<p>docs</p>"},
    {"/%2e%2e/secret", "percent key"},
    {"/caf\xC3\xA9.txt", "utf-8 key"},
};

void fill(AssetTableBuilder& builder) {
  for (const Entry& entry : kEntries) builder.add(std::string(entry.key), entry.content);
  builder.add_stored("/broken.js", {0x01, 0x02, 0x03});
  builder.script_hash("'sha256-bundle='").page("/about.html", {"'sha256-inline='"});
}

// With and without the "/index.html" fallback.
struct Tables {
  // The pointers below keep the address of what table() returns by reference, so the builders live
  // beside them, and each is filled completely before its table is taken.
  AssetTableBuilder with_index;
  AssetTableBuilder without_index;
  const EmbeddedAssetTable* with_index_table;
  const EmbeddedAssetTable* without_index_table;
  Tables() {
    fill(with_index);
    with_index.add("/index.html", kPage).page("/index.html", {});
    fill(without_index);
    with_index_table = &with_index.table();
    without_index_table = &without_index.table();
  }
};

// A constant nonce keeps a run repeatable: the same input gives the same body each time.
std::optional<std::uint64_t> fixed_nonce() { return 0x0123456789abcdefULL; }

// "/broken.js" is left out on purpose, so a served key that is not a readable entry gives nullopt
// and fails the caller's check.
std::optional<std::string_view> content_of(std::string_view key) {
  if (key == "/index.html") return kPage;
  for (const Entry& entry : kEntries) {
    if (entry.key == key) return entry.content;
  }
  return std::nullopt;
}

void check_served(const EmbeddedAssetTable& table, std::string_view path, bool has_index) {
  using namespace korvane::shell;
  const std::string normalised = normalise_request_path(path);
  const std::string key = asset_key(normalised);
  auto served = resolve_asset(table, path, CONTENT_SECURITY_POLICY, fixed_nonce);
  // With the index page present a refusal is itself a failure, since an unmatched path must fall
  // back to that page.
  if (!served) {
    FUZZ_CHECK(!has_index);
    FUZZ_CHECK(served.error() == "asset not found: " + normalised);
    return;
  }
  const std::string& got = served->key;
  // The key may be served under a longer name: "/about" as "/about.html", "/docs" as
  // "/docs/index.html".
  FUZZ_CHECK(got == key || got == key + ".html" || got == key + "/index.html" || got == "/index.html");
  FUZZ_CHECK(got != "/broken.js");
  const auto content = content_of(got);
  FUZZ_CHECK(content.has_value());
  FUZZ_CHECK(!served->content_type.empty());
  FUZZ_CHECK(served->content_security_policy.has_value() == got.ends_with(".html"));
  const std::string_view body(reinterpret_cast<const char*>(served->body.data()), served->body.size());
  // The nonce replaces the placeholder in the index page, so its body differs from kPage and can't
  // be compared whole; other bodies must match byte for byte.
  if (got == "/index.html") {
    FUZZ_CHECK(body.find(SCRIPT_NONCE_PLACEHOLDER) == std::string_view::npos);  // the nonce went in
  } else {
    FUZZ_CHECK(body == *content);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane::shell;
  static Tables tables;
  const std::string_view path(reinterpret_cast<const char*>(data), size);

  const std::string normalised = normalise_request_path(path);
  FUZZ_CHECK(korvane::common::is_valid_utf8(normalised));
  const std::string key = asset_key(normalised);
  FUZZ_CHECK(key.starts_with('/'));
  FUZZ_CHECK(key == "/" || !key.ends_with('/'));
  FUZZ_CHECK(key.find("//") == std::string::npos);

  check_served(*tables.with_index_table, path, true);
  check_served(*tables.without_index_table, path, false);
  return 0;
}
