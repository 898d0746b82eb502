#include "shell/asset_resolver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "shell/shell_config.h"
#include "support/asset_table_builder.h"

namespace korvane::shell {
namespace {

using korvane::testing::AssetTableBuilder;
using korvane::testing::brotli_compress;

constexpr std::string_view HOST_PAGE =
    "<!doctype html><html lang=\"en\"><head><script type=\"module\" crossorigin "
    "src=\"/assets/index-abc12345.js\"></script></head><body><div id=\"root\"></div></body></html>";
constexpr std::string_view BUNDLE_HASH = "'sha256-+IzOZMk46GSQMcNF9wOAJT3WRKqJzYFDWqRFDSxpZKo='";
constexpr std::string_view FONT_KEY = "/assets/geist-latin-wght-normal-abc12345.woff2";

std::string bundle_text() {
  // Big enough that decompression has to grow its buffer several times.
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "export const value" + std::to_string(i % 97) + " = 1;\n";
  return text;
}

std::string text_of(const std::vector<std::uint8_t>& body) { return {body.begin(), body.end()}; }

std::optional<std::uint64_t> no_nonce_expected() {
  ADD_FAILURE() << "a nonce was drawn for a page without placeholders";
  return 1;
}

class AssetResolverTest : public ::testing::Test {
 protected:
  AssetResolverTest() {
    builder.add("/index.html", HOST_PAGE)
        .add("/assets/index-abc12345.js", bundle_text())
        .add("/assets/index-abc12345.css", ":root{color:#0b2a3d}")
        .add(std::string(FONT_KEY), std::string("wOF2\x00\x01\x00\x00", 8) + "font bytes")
        .add("/about.html", "<p>about</p>")
        .add("/docs/index.html", "<p>docs</p>")
        .script_hash(std::string(BUNDLE_HASH))
        .page("/index.html", {})
        .page("/about.html", {"'sha256-inline='"});
  }

  std::expected<AssetResponse, std::string> serve(std::string_view path) {
    return resolve_asset(builder.table(), path, CONTENT_SECURITY_POLICY, no_nonce_expected);
  }

  AssetTableBuilder builder;
};

struct ServeCase {
  std::string_view path;
  std::string_view key;
  std::string_view content_type;
  bool has_policy;
};

TEST_F(AssetResolverTest, MapsRequestPathsToAssets) {
  const ServeCase cases[] = {
      {"/", "/index.html", "text/html", true},
      {"", "/index.html", "text/html", true},
      {"/index.html", "/index.html", "text/html", true},
      {"/index.html/", "/index.html", "text/html", true},
      {"/index%2Ehtml", "/index.html", "text/html", true},
      {"/index%2ehtml", "/index.html", "text/html", true},
      // Not in the table: the host page, typed by the requested path.
      {"/overview", "/index.html", "text/html", true},
      {"/assets/missing", "/index.html", "text/html", true},
      {"/front-desk/reservations/", "/index.html", "text/html", true},
      {"/missing.css", "/index.html", "text/css", true},
      {"/about", "/about.html", "text/html", true},
      {"/docs", "/docs/index.html", "text/html", true},
      {"/docs/", "/docs/index.html", "text/html", true},
      {"/assets//index-abc12345.css", "/assets/index-abc12345.css", "text/css", false},
      {FONT_KEY, FONT_KEY, "application/font-woff", false},
      {"/assets/index-abc12345.css", "/assets/index-abc12345.css", "text/css", false},
      {"/assets/index-abc12345.js", "/assets/index-abc12345.js", "text/javascript", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path));
    auto response = serve(c.path);
    ASSERT_TRUE(response.has_value()) << response.error();
    EXPECT_EQ(response->key, c.key);
    EXPECT_EQ(response->content_type, c.content_type);
    EXPECT_EQ(response->content_security_policy.has_value(), c.has_policy);
  }
}

TEST_F(AssetResolverTest, ServesUncompressedBytes) {
  auto page = serve("/");
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(text_of(page->body), HOST_PAGE);

  auto bundle = serve("/assets/index-abc12345.js");
  ASSERT_TRUE(bundle.has_value());
  EXPECT_EQ(text_of(bundle->body), bundle_text());
}

TEST_F(AssetResolverTest, HostPagePolicyIsConfiguredPolicyPlusBundleHash) {
  auto page = serve("/overview");
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(*page->content_security_policy,
            "default-src 'self'; connect-src ipc: korvane-ipc://localhost; "
            "img-src 'self' asset: korvane-asset://localhost; style-src 'self' 'unsafe-inline'; "
            "script-src 'self' " +
                std::string(BUNDLE_HASH));
  EXPECT_EQ(page->content_security_policy->find("nonce"), std::string::npos);
}

TEST_F(AssetResolverTest, PageInlineHashesFollowTheBundleHash) {
  auto about = serve("/about");
  ASSERT_TRUE(about.has_value());
  EXPECT_TRUE(about->content_security_policy->ends_with(
      "; script-src 'self' " + std::string(BUNDLE_HASH) + " 'sha256-inline='"));
}

TEST_F(AssetResolverTest, PlaceholdersInAPageGetFreshNonces) {
  builder.add("/nonce.html", "<script nonce=\"{{korvane-script-nonce}}\">x()</script>");
  auto response = resolve_asset(builder.table(), "/nonce", CONTENT_SECURITY_POLICY,
                                [] { return std::optional<std::uint64_t>(18446744073709551615u); });
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(text_of(response->body), "<script nonce=\"18446744073709551615\">x()</script>");
  EXPECT_TRUE(response->content_security_policy->ends_with(
      "; script-src 'self' 'nonce-18446744073709551615' " + std::string(BUNDLE_HASH)));
}

// The cache must answer exactly what the uncached resolver answers, on every
// request, and a page's placeholders must get a fresh nonce each time even
// though its plain body is kept.
TEST_F(AssetResolverTest, CacheAnswersAsTheResolverOnEveryRequest) {
  builder.add("/nonce.html", "<script nonce=\"{{korvane-script-nonce}}\">x()</script>");
  AssetCache cache(builder.table());
  std::uint64_t next = 7;
  const NonceSource counting = [&next] { return std::optional<std::uint64_t>(next++); };
  for (int round = 0; round < 3; ++round) {
    for (std::string_view path : std::initializer_list<std::string_view>{"/", "/overview", "/about", "/docs", "/assets/index-abc12345.js",
                                  "/assets/index-abc12345.css", FONT_KEY}) {
      auto cached = cache.resolve(path, CONTENT_SECURITY_POLICY, no_nonce_expected);
      auto plain = serve(path);
      ASSERT_TRUE(cached.has_value() && plain.has_value()) << path;
      EXPECT_EQ(cached->key, plain->key) << path;
      EXPECT_EQ(cached->body, plain->body) << path;
      EXPECT_EQ(cached->content_type, plain->content_type) << path;
      EXPECT_EQ(cached->content_security_policy, plain->content_security_policy) << path;
    }
    const std::string nonce = std::to_string(next);
    auto page = cache.resolve("/nonce", CONTENT_SECURITY_POLICY, counting);
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(text_of(page->body), "<script nonce=\"" + nonce + "\">x()</script>");
  }
}

TEST(AssetResolverBodies, CacheServesFromSeveralThreads) {
  AssetTableBuilder builder;
  builder.add("/index.html", "host").add("/assets/app.js", bundle_text());
  AssetCache cache(builder.table());
  std::vector<std::thread> threads;
  std::atomic<int> wrong = 0;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20; ++i) {
        auto served = cache.resolve("/assets/app.js", CONTENT_SECURITY_POLICY);
        if (!served || text_of(served->body) != bundle_text()) ++wrong;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(AssetResolverBodies, CacheKeepsRefusingCorruptBodies) {
  AssetTableBuilder builder;
  builder.add("/index.html", "host").add_stored("/overview", {0xff, 0xff, 0xff, 0xff});
  AssetCache cache(builder.table());
  for (int i = 0; i < 2; ++i) {
    auto response = cache.resolve("/overview", CONTENT_SECURITY_POLICY);
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->key, "/index.html");
  }
}

TEST(AssetResolverBodies, CorruptBodyCountsAsAbsent) {
  const auto valid = brotli_compress("<p>overview</p>");
  std::vector<std::uint8_t> truncated(valid.begin(), valid.end() - 1);
  std::vector<std::uint8_t> trailing = valid;
  trailing.push_back(0x00);

  for (const auto& stored : {std::vector<std::uint8_t>{0xff, 0xff, 0xff, 0xff},
                             std::vector<std::uint8_t>{}, truncated, trailing}) {
    AssetTableBuilder builder;
    builder.add("/index.html", "host").add_stored("/overview", stored);
    auto response = resolve_asset(builder.table(), "/overview", CONTENT_SECURITY_POLICY);
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->key, "/index.html");
    EXPECT_EQ(text_of(response->body), "host");
  }
}

TEST(AssetResolverBodies, TableWithoutHostPageFails) {
  AssetTableBuilder builder;
  builder.add("/assets/app.js", "x");
  EXPECT_EQ(resolve_asset(builder.table(), "/overview", CONTENT_SECURITY_POLICY).error(),
            "asset not found: overview");
  EXPECT_EQ(resolve_asset(builder.table(), "/", CONTENT_SECURITY_POLICY).error(),
            "asset not found: index.html");

  // A host page that does not decompress is as good as missing.
  builder.add_stored("/index.html", {0x01, 0x02, 0x03});
  EXPECT_EQ(resolve_asset(builder.table(), "/overview", CONTENT_SECURITY_POLICY).error(),
            "asset not found: overview");
}

TEST(AssetResolverBodies, DecompressesLargeOutputFromSmallInput) {
  const std::string content(3 * 1024 * 1024, 'k');
  const auto stored = brotli_compress(content);
  ASSERT_LT(stored.size(), 1024u);
  auto body = decompress_asset(stored);
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(text_of(*body), content);
}

TEST(RequestPath, PercentDecodingReplacesInvalidUtf8) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/caf%C3%A9", "caf\xC3\xA9"},
      {"/%F0%9F%98%80", "\xF0\x9F\x98\x80"},
      {"/a%FF-z", "a\xEF\xBF\xBD-z"},
      // A truncated sequence is one replacement character.
      {"/%E2%82", "\xEF\xBF\xBD"},
      {"/%E2%82x", "\xEF\xBF\xBDx"},
      // A surrogate is not UTF-8: each byte is replaced.
      {"/%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      // Overlong forms are refused too.
      {"/%C0%AF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      // Malformed escapes stay as they are.
      {"/100%", "100%"},
      {"/%zz%4", "%zz%4"},
      {"/a%2Fb", "a/b"},
      // Only one trailing slash goes.
      {"//", ""},
      {"", "index.html"},
      {"/", "index.html"},
  };
  for (const auto& [request, expected] : cases) {
    EXPECT_EQ(normalise_request_path(request), expected) << request;
  }
}

TEST(RequestPath, KeyJoinsNonEmptySegments) {
  EXPECT_EQ(asset_key("index.html"), "/index.html");
  EXPECT_EQ(asset_key("assets//app.js"), "/assets/app.js");
  EXPECT_EQ(asset_key(""), "/");
}

}  // namespace
}  // namespace korvane::shell
