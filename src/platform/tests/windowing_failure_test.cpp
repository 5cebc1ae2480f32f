/*
 * Checks that the display-failure reason names the first display given, in the order argument,
 * Wayland, X, and that an empty Wayland value still wins over a set X one.
 */
#include "platform/windowing_failure.h"

#include <gtest/gtest.h>

namespace orlune::platform {
namespace {

TEST(windowing_failure_test, names_the_display_that_was_asked_for) {
  struct Case {
    const char* arg;
    const char* wayland;
    const char* x;
    const char* reason;
  } cases[] = {
      {nullptr, nullptr, nullptr, "cannot open display: "},
      {nullptr, nullptr, ":99", "cannot open display: :99"},
      {nullptr, "wayland-1", ":99", "cannot open display: wayland-1"},
      {":7", "wayland-1", ":99", "cannot open display: :7"},
      {nullptr, "", ":99", "cannot open display: "},  // set but empty still counts
  };
  // Each failure is labelled with its expected reason, so the failing case can be told apart.
  for (const auto& c : cases) {
    EXPECT_EQ(no_display_reason(c.arg, c.wayland, c.x), c.reason) << c.reason;
  }
}

}  // namespace
}  // namespace orlune::platform
