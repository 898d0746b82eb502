/*
 * Follows a Content-Security-Policy from text to directives and back, and then through
 * apply_page_policy, which fits it to one page. That call takes the configured policy, script and
 * style hashes, the page's bytes and a source of nonces; it returns the new policy and replaces
 * nonce placeholders in the page itself. Policy and page therefore have to be checked together,
 * because a nonce works only if both hold the same number. A counting source makes the numbers
 * predictable, and the last test draws from the system.
 */
#include "shell/page_policy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/shell_config.h"

namespace korvane::shell {
namespace {

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }
std::string text_of(const std::vector<std::uint8_t>& body) { return {body.begin(), body.end()}; }

// Hands out 11, 22, 33, ... and counts the draws.
struct CountingNonces {
  // Read after a call to tell how many nonces were asked for.
  int draws = 0;
  // The returned function points back to this object, so the object has to outlive it. A temporary
  // CountingNonces{} is enough inside a call, since it lives until the full expression ends.
  NonceSource source() {
    return
        [this]() -> std::optional<std::uint64_t> { return 11u * static_cast<unsigned>(++draws); };
  }
};

TEST(PagePolicy, ConfiguredPolicyHasFourDirectivesAndRoundTrips) {
  const auto directives = parse_policy(CONTENT_SECURITY_POLICY);
  // Stops the test before the indexing below could run past the end.
  ASSERT_EQ(directives.size(), 4u);
  EXPECT_EQ(directives[0].name, "default-src");
  EXPECT_EQ(directives[1].sources, (std::vector<std::string>{"ipc:", "korvane-ipc://localhost"}));
  EXPECT_EQ(directives[2].sources,
            (std::vector<std::string>{"'self'", "asset:", "korvane-asset://localhost"}));
  EXPECT_EQ(directives[3].sources, (std::vector<std::string>{"'self'", "'unsafe-inline'"}));
  // Writing gives back the same text because the configured policy already uses single spaces and
  // "; ". It must not end in a semicolon, since further directives are joined to it with "; ".
  EXPECT_EQ(write_policy(directives), CONTENT_SECURITY_POLICY);
  EXPECT_FALSE(CONTENT_SECURITY_POLICY.ends_with(";"));
}

TEST(PagePolicy, ParsingTrimsAndDropsEmptyParts) {
  // Tabs and line breaks separate words just as spaces do. The double semicolon and the one at the
  // end each leave an empty part, which must not become a directive.
  const auto directives = parse_policy("  default-src   'self' ;;\tscript-src\n'none' ; ");
  ASSERT_EQ(directives.size(), 2u);
  EXPECT_EQ(write_policy(directives), "default-src 'self'; script-src 'none'");
}

TEST(PagePolicy, HashesWithoutPlaceholdersDrawNoNonce) {
  const std::string_view script[] = {"'sha256-A='", "'sha256-B='"};
  auto page = bytes("<div id=\"root\"></div>");
  CountingNonces nonces;
  auto policy = apply_page_policy(CONTENT_SECURITY_POLICY, {script, {}}, page, nonces.source());
  ASSERT_TRUE(policy.has_value());
  // Once script-src exists, browsers no longer apply default-src to scripts, so the new directive
  // has to name 'self' again or the page's own script files would be blocked.
  EXPECT_EQ(*policy,
            std::string(CONTENT_SECURITY_POLICY) + "; script-src 'self' 'sha256-A=' 'sha256-B='");
  EXPECT_EQ(nonces.draws, 0);
  EXPECT_EQ(text_of(page), "<div id=\"root\"></div>");
}

TEST(PagePolicy, AmendsAnExistingDirectiveAndAddsSelfOnce) {
  const std::string_view hash[] = {"'sha256-A='"};
  const std::string_view style[] = {"'sha256-S='"};
  auto page = bytes("");
  // In the first case script-src lacks 'self', which is added after the existing source and before
  // the hash, and the missing style-src is appended. In the second, 'self' is already there and is
  // not repeated.
  const struct {
    std::string_view configured;
    std::string_view expected;
  } cases[] = {
      {"script-src https://cdn.example",
       "script-src https://cdn.example 'self' 'sha256-A='; style-src 'self' 'sha256-S='"},
      {"script-src 'self'; style-src 'unsafe-inline'",
       "script-src 'self' 'sha256-A='; style-src 'unsafe-inline' 'self' 'sha256-S='"},
  };
  for (const auto& c : cases) {
    auto policy = apply_page_policy(c.configured, {hash, style}, page, CountingNonces{}.source());
    ASSERT_TRUE(policy.has_value());
    EXPECT_EQ(*policy, c.expected);
  }
}

TEST(PagePolicy, NothingToAddLeavesThePolicyAlone) {
  auto page = bytes("<p>plain</p>");
  auto policy = apply_page_policy(CONTENT_SECURITY_POLICY, {}, page, CountingNonces{}.source());
  ASSERT_TRUE(policy.has_value());
  // With no hashes and no placeholders, no script-src or style-src containing just 'self' is
  // added.
  EXPECT_EQ(*policy, CONTENT_SECURITY_POLICY);
}

TEST(PagePolicy, EveryPlaceholderGetsItsOwnNonce) {
  const std::string_view hash[] = {"'sha256-A='"};
  // Two placeholders of the same kind show that a nonce is not shared: the scripts get 11 and 22,
  // the style 33.
  auto page = bytes(
      "<script nonce=\"{{korvane-script-nonce}}\"></script>"
      "<script nonce=\"{{korvane-script-nonce}}\"></script>"
      "<style nonce=\"{{korvane-style-nonce}}\"></style>");
  CountingNonces nonces;
  auto policy = apply_page_policy(CONTENT_SECURITY_POLICY, {hash, {}}, page, nonces.source());
  ASSERT_TRUE(policy.has_value());
  EXPECT_EQ(
      text_of(page),
      "<script nonce=\"11\"></script><script nonce=\"22\"></script><style nonce=\"33\"></style>");
  // The style nonce joins the configured style-src in its place, while script-src is new and goes
  // last. Within a directive, nonces come before hashes.
  EXPECT_EQ(*policy,
            "default-src 'self'; connect-src ipc: korvane-ipc://localhost; "
            "img-src 'self' asset: korvane-asset://localhost; "
            "style-src 'self' 'unsafe-inline' 'nonce-33'; "
            "script-src 'self' 'nonce-11' 'nonce-22' 'sha256-A='");
}

TEST(PagePolicy, MissingRandomnessFailsAndKeepsThePage) {
  auto page = bytes("<script nonce=\"{{korvane-script-nonce}}\"></script>");
  // This source never has a number. The call has to fail before it touches the page, so that no
  // half-replaced page is left behind.
  auto policy = apply_page_policy(CONTENT_SECURITY_POLICY, {}, page,
                                  [] { return std::optional<std::uint64_t>(); });
  EXPECT_FALSE(policy.has_value());
  EXPECT_EQ(text_of(page), "<script nonce=\"{{korvane-script-nonce}}\"></script>");
}

TEST(PagePolicy, SystemNoncesDiffer) {
  const auto a = system_nonce();
  const auto b = system_nonce();
  // Both draws can fail, so they are checked before being dereferenced.
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
}

}  // namespace
}  // namespace korvane::shell
