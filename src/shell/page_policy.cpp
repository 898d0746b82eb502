/*
 * Builds the Content-Security-Policy header for a page while editing that page's bytes, so that
 * the nonces in the header match those in the markup. apply_page_policy parses the configured text
 * into a list of directives, then handles scripts and styles in turn: replace_placeholders writes
 * nonces into the page and returns them, and amend_directive adds them, with the page's hashes, to
 * the matching directive. write_policy turns the list back into text. Header and edited page
 * belong together, so both must come from the same call.
 */
#include "shell/page_policy.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cstring>

namespace korvane::shell {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::vector<std::string> split_words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_space(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !is_space(text[i])) ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

// Replaces every occurrence of `placeholder` in `page` with its own fresh nonce.
std::expected<std::vector<std::uint64_t>, std::string> replace_placeholders(
    std::vector<std::uint8_t>& page, std::string_view placeholder, const NonceSource& next_nonce) {
  std::vector<std::uint64_t> nonces;
  const std::string_view text(reinterpret_cast<const char*>(page.data()), page.size());
  // Without a placeholder no nonce is drawn, so such a page does not depend on the random source.
  if (text.find(placeholder) == std::string_view::npos) return nonces;

  std::string out;
  out.reserve(page.size());
  std::size_t pos = 0;
  for (std::size_t hit = text.find(placeholder); hit != std::string_view::npos;
       hit = text.find(placeholder, pos)) {
    const auto nonce = next_nonce();
    if (!nonce) return std::unexpected(std::string("no random bytes for a page nonce"));
    nonces.push_back(*nonce);
    out.append(text.substr(pos, hit - pos));
    out.append(std::to_string(*nonce));
    pos = hit + placeholder.size();
  }
  out.append(text.substr(pos));
  // The text view points into the page's own buffer, so the page is overwritten after the last
  // read from it. A nonce failure inside the loop returns earlier and leaves the bytes as this
  // call found them.
  page.assign(out.begin(), out.end());
  return nonces;
}

void amend_directive(std::vector<PolicyDirective>& directives, std::string_view name,
                     const std::vector<std::uint64_t>& nonces,
                     std::span<const std::string_view> hashes) {
  // With nothing to add, no directive is created, so a policy without this one keeps falling back
  // to default-src.
  if (nonces.empty() && hashes.empty()) return;
  auto it = std::ranges::find(directives, name, &PolicyDirective::name);
  if (it == directives.end()) {
    directives.push_back(PolicyDirective{std::string(name), {}});
    it = std::prev(directives.end());
  }
  auto& sources = it->sources;
  // A newly added directive replaces the default-src fallback, so it needs 'self' for the page's
  // own files to keep loading. With nonce 7, "default-src 'self'" gains "script-src 'self'
  // 'nonce-7'".
  if (std::ranges::find(sources, "'self'") == sources.end()) sources.emplace_back("'self'");
  for (const auto nonce : nonces) sources.push_back("'nonce-" + std::to_string(nonce) + "'");
  for (const auto hash : hashes) sources.emplace_back(hash);
}

}  // namespace

std::vector<PolicyDirective> parse_policy(std::string_view policy) {
  std::vector<PolicyDirective> directives;
  std::size_t start = 0;
  while (start <= policy.size()) {
    // The last part has no ";" after it. Capping the end at the text's size matters: npos + 1
    // would wrap to 0 and the loop would start over without end.
    const std::size_t end = std::min(policy.find(';', start), policy.size());
    auto words = split_words(policy.substr(start, end - start));
    if (!words.empty()) {
      PolicyDirective directive{std::move(words.front()), {}};
      directive.sources.assign(std::make_move_iterator(words.begin() + 1),
                               std::make_move_iterator(words.end()));
      directives.push_back(std::move(directive));
    }
    start = end + 1;
  }
  return directives;
}

std::string write_policy(const std::vector<PolicyDirective>& directives) {
  std::string out;
  for (const auto& directive : directives) {
    if (!out.empty()) out += "; ";
    out += directive.name;
    for (const auto& source : directive.sources) {
      out += ' ';
      out += source;
    }
  }
  return out;
}

std::optional<std::uint64_t> system_nonce() {
  unsigned char bytes[8];
  // RAND_bytes reports success as 1; on any other result the buffer must not be used as a nonce.
  if (RAND_bytes(bytes, sizeof bytes) != 1) return std::nullopt;
  std::uint64_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

std::expected<std::string, std::string> apply_page_policy(std::string_view configured_policy,
                                                          const PageHashes& hashes,
                                                          std::vector<std::uint8_t>& page,
                                                          const NonceSource& next_nonce) {
  auto directives = parse_policy(configured_policy);

  auto script_nonces = replace_placeholders(page, SCRIPT_NONCE_PLACEHOLDER, next_nonce);
  if (!script_nonces) return std::unexpected(script_nonces.error());
  amend_directive(directives, "script-src", *script_nonces, hashes.script);

  auto style_nonces = replace_placeholders(page, STYLE_NONCE_PLACEHOLDER, next_nonce);
  if (!style_nonces) return std::unexpected(style_nonces.error());
  amend_directive(directives, "style-src", *style_nonces, hashes.style);

  return write_policy(directives);
}

}  // namespace korvane::shell
