/*
 * Checks that a desktop error keeps its code and message as given and is written as a JSON object,
 * code before message, with quotes escaped and invalid bytes replaced.
 */
#include "auth/desktop_auth_error.h"

#include <gtest/gtest.h>

namespace korvane::auth {
namespace {

TEST(DesktopAuthError, LocalErrorWrapsTheStoreSentenceUnchanged) {
  const DesktopAuthError error = local_error("The local snapshot could not be read.");
  EXPECT_EQ(error.code, "DESKTOP_LOCAL_ERROR");
  EXPECT_EQ(error.message, "The local snapshot could not be read.");
  EXPECT_EQ(auth_error("DESKTOP_AUTH_REQUIRED", "Sign in first."),
            (DesktopAuthError{"DESKTOP_AUTH_REQUIRED", "Sign in first."}));
}

TEST(DesktopAuthError, WrittenWithCodeThenMessage) {
  // Comparing the whole text fixes the member order and the absence of spaces as well as the
  // escaping.
  EXPECT_EQ(write_desktop_auth_error(auth_error("Z_CODE", "A \"quoted\" sentence.")),
            R"({"code":"Z_CODE","message":"A \"quoted\" sentence."})");
  // Never fails: a stray byte from elsewhere becomes U+FFFD.
  EXPECT_EQ(write_desktop_auth_error(auth_error("C", "bad \xff byte")),
            "{\"code\":\"C\",\"message\":\"bad \xef\xbf\xbd byte\"}");
}

}  // namespace
}  // namespace korvane::auth
