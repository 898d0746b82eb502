#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::shell {

// Placeholders a page may carry where it wants a per-response nonce
// (e.g. <script nonce="{{korvane-script-nonce}}">).
inline constexpr std::string_view SCRIPT_NONCE_PLACEHOLDER = "{{korvane-script-nonce}}";
inline constexpr std::string_view STYLE_NONCE_PLACEHOLDER = "{{korvane-style-nonce}}";

struct PolicyDirective {
  std::string name;
  std::vector<std::string> sources;
};

// Splits at ";", trims, first word is the name, the rest its sources; empty
// parts are dropped.
std::vector<PolicyDirective> parse_policy(std::string_view policy);

// Name and sources joined by spaces, directives joined by "; ".
std::string write_policy(const std::vector<PolicyDirective>& directives);

// Hash sources ("'sha256-…'") that a page's policy must allow.
struct PageHashes {
  std::span<const std::string_view> script;
  std::span<const std::string_view> style;
};

// Yields one fresh nonce, or nothing when no random bytes can be had.
using NonceSource = std::function<std::optional<std::uint64_t>()>;

// Eight bytes from the operating system's generator.
std::optional<std::uint64_t> system_nonce();

// The Content-Security-Policy header for one served page. Replaces every
// nonce placeholder in `page` by a fresh nonce and adds nonces and hashes to
// script-src / style-src. Fails only when a nonce is needed and the random
// source has none.
std::expected<std::string, std::string> apply_page_policy(
    std::string_view configured_policy, const PageHashes& hashes, std::vector<std::uint8_t>& page,
    const NonceSource& next_nonce = system_nonce);

}  // namespace korvane::shell
