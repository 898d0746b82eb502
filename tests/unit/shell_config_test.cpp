#include "shell/shell_config.h"

#include <gtest/gtest.h>

#include "shell/builtin_access.h"

namespace korvane::shell {
namespace {

TEST(BuiltinAccess, ReadOnlyQueriesAndMaximiseToggleAreAllowed) {
  for (const auto command : {"plugin:app|name", "plugin:app|version", "plugin:app|identifier",
                             "plugin:window|title", "plugin:window|inner_size",
                             "plugin:window|is_maximized", "plugin:window|toggle_maximize"}) {
    EXPECT_TRUE(check_builtin_command(command).has_value()) << command;
  }
}

TEST(BuiltinAccess, EverythingElseIsRejectedByName) {
  for (const auto command :
       {"plugin:window|set_size", "plugin:window|close", "plugin:window|maximize",
        "plugin:webview|create_webview", "plugin:app|set_app_theme", "plugin:window|title ",
        "plugin:fs|read_file"}) {
    auto result = check_builtin_command(command);
    ASSERT_FALSE(result.has_value()) << command;
    EXPECT_EQ(result.error(), "Command " + std::string(command) + " not allowed by ACL");
  }
}

TEST(BuiltinAccess, GrantCoversWindowMainOfTheLocalOriginOnly) {
  const auto& table = builtin_access_table();
  EXPECT_TRUE(check_builtin_command(table, "main", "plugin:app|name", true).has_value());
  EXPECT_EQ(check_builtin_command(table, "other", "plugin:app|name", true).error(),
            "Command plugin:app|name not allowed by ACL");
  EXPECT_FALSE(check_builtin_command(table, "main", "plugin:app|name", false).has_value());
}

TEST(BuiltinAccess, ProgramCommandsAreNotBuiltIn) {
  EXPECT_TRUE(is_builtin_command("plugin:window|title"));
  EXPECT_FALSE(is_builtin_command("get_desktop_status"));
  EXPECT_FALSE(is_builtin_command("plugin"));
}

TEST(SemanticVersion, ParsesOnlyWellFormedVersions) {
  EXPECT_EQ(parse_semantic_version("0.1.10"), (SemanticVersion{0, 1, 10, "", ""}));
  EXPECT_EQ(parse_semantic_version("1.2.3-rc.1+build.5"),
            (SemanticVersion{1, 2, 3, "rc.1", "build.5"}));
  for (const auto bad :
       {"", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3+", "1..3", "-1.2.3"}) {
    EXPECT_FALSE(parse_semantic_version(bad).has_value()) << bad;
  }
}

TEST(ShellContext, FixedConfiguration) {
  const auto context = generate_context(EmbeddedAssetTable{});
  EXPECT_EQ(context.config.identity.product_name, "Korvane ERP Desktop");
  EXPECT_EQ(context.config.identity.version, "0.1.10");
  EXPECT_EQ(context.config.identity.identifier, "com.tavorendiquist.korvane.erp");
  EXPECT_EQ(context.package_info.version, (SemanticVersion{0, 1, 10, "", ""}));
  EXPECT_EQ(context.package_info.package_name, "vardeliqo-desktop");

  ASSERT_EQ(context.config.windows.size(), 1u);
  const auto& window = context.config.windows.front();
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.title, "Korvane ERP Desktop");
  EXPECT_EQ(window.url, "index.html");
  EXPECT_EQ(window.inner_size.width, 1180);
  EXPECT_EQ(window.inner_size.height, 760);
  EXPECT_EQ(window.min_inner_size.width, 880);
  EXPECT_EQ(window.min_inner_size.height, 620);
  EXPECT_FALSE(window.max_inner_size.has_value());
  EXPECT_TRUE(window.center);
  EXPECT_TRUE(window.resizable && window.maximizable && window.minimizable && window.closable);
  EXPECT_FALSE(window.zoom_hotkeys_enabled);
  EXPECT_FALSE(window.incognito);

  EXPECT_EQ(context.config.security.content_security_policy, CONTENT_SECURITY_POLICY);
  EXPECT_FALSE(context.config.security.asset_endpoint_enabled);
  EXPECT_FALSE(context.config.with_global_object);
  EXPECT_TRUE(check_builtin_command(context.access, "main", "plugin:window|title").has_value());
}

}  // namespace
}  // namespace korvane::shell
