#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/builtin_access.h"
#include "shell/embedded_assets.h"

namespace korvane::shell {

inline constexpr std::string_view PRODUCT_NAME = "Korvane ERP Desktop";
inline constexpr std::string_view VERSION = "0.1.10";
inline constexpr std::string_view IDENTIFIER = "com.tavorendiquist.korvane.erp";

// The shell's own local endpoints. The page is served from a custom URI
// scheme; the command channel is the web view's script-message handler and
// the file-serving endpoint is switched off, but the policy still names them.
inline constexpr std::string_view APP_SCHEME = "korvane";
inline constexpr std::string_view APP_ORIGIN = "korvane://app";
inline constexpr std::string_view IPC_ORIGIN = "korvane-ipc://localhost";
inline constexpr std::string_view ASSET_ORIGIN = "korvane-asset://localhost";

// The configured Content-Security-Policy of every served page.
extern const std::string_view CONTENT_SECURITY_POLICY;

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;
  std::string build_metadata;

  friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

// "MAJOR.MINOR.PATCH[-pre][+build]"; nothing for anything else.
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

struct AppIdentity {
  std::string product_name;
  std::string version;
  std::string identifier;
};

struct PackageInfo {
  std::string name;
  SemanticVersion version;
  std::vector<std::string> authors;
  std::string description;
  std::string package_name;
};

struct WindowSize {
  int width = 0;
  int height = 0;
};

struct WindowConfig {
  std::string label;
  std::string title;
  std::string url;  // page of the embedded front end
  bool create = true;
  WindowSize inner_size;
  WindowSize min_inner_size;
  std::optional<WindowSize> max_inner_size;
  bool center = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool maximized = false;
  bool fullscreen = false;
  bool visible = true;
  bool focus = true;
  bool focusable = true;
  bool decorations = true;
  bool hidden_title = false;
  bool shadow = true;
  bool transparent = false;
  std::optional<std::uint32_t> background_color;  // 0xRRGGBBAA
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool skip_taskbar = false;
  bool content_protected = false;
  bool drag_drop_enabled = true;
  bool zoom_hotkeys_enabled = false;
  bool incognito = false;
  bool use_https_scheme = false;
  bool javascript_disabled = false;
  bool allow_link_preview = true;
  // Left to the shell's defaults when unset.
  std::optional<bool> devtools;
  std::optional<bool> background_throttling;
  std::optional<std::string> theme;
  std::optional<std::string> user_agent;
  std::optional<std::string> proxy_url;
  std::optional<std::string> data_directory;
};

struct SecurityConfig {
  std::string content_security_policy;
  std::optional<std::string> dev_content_security_policy;
  bool amend_page_policy = true;  // nonces and hashes, every directive
  bool freeze_prototype = false;
  bool isolated_channel = false;
  bool asset_endpoint_enabled = false;
  std::vector<std::string> asset_endpoint_scope;
};

struct BuildConfig {
  std::string dev_url;
  std::string frontend_dist;
};

struct ShellConfig {
  AppIdentity identity;
  std::vector<WindowConfig> windows;
  SecurityConfig security;
  BuildConfig build;
  std::vector<std::string> bundle_icons;
  bool with_global_object = false;
  bool tray_icon = false;
  bool private_api = false;
};

// Everything the shell runs with; immutable once built.
struct ShellContext {
  ShellConfig config;
  EmbeddedAssetTable assets;
  PackageInfo package_info;
  BuiltinAccessTable access;
};

// The fixed configuration around the given asset table (the executable passes
// EMBEDDED_ASSETS; tests pass their own).
ShellContext generate_context(const EmbeddedAssetTable& assets);

}  // namespace korvane::shell
