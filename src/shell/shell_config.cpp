/*
 * Turns the fixed product values into the ShellContext that the shell runs with. generate_context
 * first parses the version text, ending the process if that fails, then fills in the identity, one
 * main window, the security policy, build paths, icons, package details, the caller's asset table
 * and the built-in access table. The version parser peels optional suffixes off the end of the
 * text before it reads the three numbers.
 */
#include "shell/shell_config.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace korvane::shell {

// There is no script-src here, so apply_page_policy appends one when a page brings script nonces
// or hashes; style-src exists and is extended in place.
const std::string_view CONTENT_SECURITY_POLICY =
    "default-src 'self'; connect-src ipc: korvane-ipc://localhost; "
    "img-src 'self' asset: korvane-asset://localhost; style-src 'self' 'unsafe-inline'";

namespace {

std::optional<std::uint64_t> parse_number(std::string_view text) {
  // No leading zeros, digits only.
  if (text.empty() || (text.size() > 1 && text.front() == '0')) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing characters such as "1a", and the error check refuses signs and
  // values beyond 64 bits.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool valid_identifiers(std::string_view text) {
  if (text.empty()) return false;
  std::size_t start = 0;
  // Running while start equals the size gives a trailing dot its empty last part, so "a." is
  // refused.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('.', start), text.size());
    const std::string_view part = text.substr(start, end - start);
    if (part.empty()) return false;
    for (const char c : part) {
      const bool ok =
          (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
      if (!ok) return false;
    }
    start = end + 1;
  }
  return true;
}

// Fields not set here keep the defaults of WindowConfig, among them a centred, resizable window
// with no maximum size.
WindowConfig main_window() {
  WindowConfig window;
  window.label = "main";
  window.title = std::string(PRODUCT_NAME);
  window.url = "index.html";
  window.inner_size = {1180, 760};
  window.min_inner_size = {880, 620};
  return window;
}

}  // namespace

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
  SemanticVersion version;
  // Build metadata is cut off first because it may itself contain a dash: in "1.2.3+a-b" the
  // pre-release stays empty and the metadata is "a-b".
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    if (!valid_identifiers(text.substr(plus + 1))) return std::nullopt;
    version.build_metadata = std::string(text.substr(plus + 1));
    text = text.substr(0, plus);
  }
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    if (!valid_identifiers(text.substr(dash + 1))) return std::nullopt;
    version.pre_release = std::string(text.substr(dash + 1));
    text = text.substr(0, dash);
  }
  const auto first = text.find('.');
  const auto second = first == std::string_view::npos ? first : text.find('.', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const auto major = parse_number(text.substr(0, first));
  const auto minor = parse_number(text.substr(first + 1, second - first - 1));
  const auto patch = parse_number(text.substr(second + 1));
  if (!major || !minor || !patch) return std::nullopt;
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

ShellContext generate_context(const EmbeddedAssetTable& assets) {
  const auto version = parse_semantic_version(VERSION);
  if (!version) {
    // Only reachable if the fixed text above is edited into something invalid;
    // start-up treats a context it cannot build as fatal.
    std::fputs("invalid application version\n", stderr);
    std::quick_exit(101);
  }

  ShellContext context;
  // Identity holds the version as text and the package details hold it parsed; both come from
  // VERSION, so they cannot disagree.
  context.config.identity = {std::string(PRODUCT_NAME), std::string(VERSION),
                             std::string(IDENTIFIER)};
  context.config.windows.push_back(main_window());
  context.config.security.content_security_policy = std::string(CONTENT_SECURITY_POLICY);
  context.config.build = {"http://127.0.0.1:1420", "../dist"};
  context.config.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                 "icons/icon.icns", "icons/icon.ico"};
  context.assets = assets;
  context.package_info = {std::string(PRODUCT_NAME),
                          *version,
                          {"Tavorendiquist"},
                          "Korvane Hotel ERP local-first desktop client",
                          "vardeliqo-desktop"};
  context.access = builtin_access_table();
  return context;
}

}  // namespace korvane::shell
