#pragma once
// Tests that need what scripts/with-test-session provides (a display, the
// private session bus with gnome-keyring). Outside that session they skip;
// inside it a missing piece means the session is broken, so they fail
// rather than pass silently.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace korvane::testing {

// scripts/with-test-session marks its environment.
inline bool inside_test_session() {
  const char* marker = std::getenv("KORVANE_TEST_SECRET_SERVICE");
  return marker != nullptr && std::string_view(marker) == "1";
}

}  // namespace korvane::testing

// In a test body or SetUp: `have` says whether what the test needs is there;
// `what` names it.
#define KORVANE_REQUIRE_TEST_SESSION(have, what)                                               \
  if (!(have)) {                                                                              \
    if (::korvane::testing::inside_test_session()) {                                          \
      FAIL() << "inside scripts/with-test-session but " << what << " is missing";             \
    } else {                                                                                  \
      GTEST_SKIP() << "needs " << what << ": run under scripts/with-test-session";            \
    }                                                                                         \
  }
