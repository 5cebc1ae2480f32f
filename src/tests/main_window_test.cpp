/*
 * Checks that main_window_options copies the main window's settings from the built app context,
 * and how it converts minimum sizes.
 */
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <optional>

namespace orlune {
namespace {

TEST(main_window_test, carries_the_main_window_of_the_context) {
  const auto options = main_window_options(context::build_app_context());
  EXPECT_EQ(options.label, "main");
  EXPECT_EQ(options.title, "Orlune Configurator");
  EXPECT_EQ(options.width, 1200);
  EXPECT_EQ(options.height, 800);
  EXPECT_EQ(options.min_width, std::optional<int>(1100));
  EXPECT_EQ(options.min_height, std::optional<int>(500));
  EXPECT_TRUE(options.resizable);
  // 4096 bytes at four bytes per RGBA pixel is 1024 pixels.
  EXPECT_EQ(options.icon_rgba.size(), 4096u);
}

// A fractional minimum is rounded up, so 639.2 becomes 640 and 0.5 becomes 1. Zero, negative and
// unset settings give no minimum.
TEST(main_window_test, a_minimum_is_whole_pixels_rounded_up_and_positive) {
  struct Case {
    std::optional<double> setting;
    std::optional<int> minimum;
  } cases[] = {
      {std::nullopt, std::nullopt}, {640.0, 640},          {639.2, 640}, {0.5, 1},
      {0.0, std::nullopt},          {-10.0, std::nullopt},
  };
  auto ctx = context::build_app_context();
  for (const auto& c : cases) {
    // The same context is edited on each round, and both minima get the same setting.
    auto& w = ctx.config.app.windows.at(0);
    w.minWidth = c.setting;
    w.minHeight = c.setting;
    const auto options = main_window_options(ctx);
    // value_or(-1) only labels a failure message, where -1 stands for an unset setting.
    EXPECT_EQ(options.min_width, c.minimum) << c.setting.value_or(-1);
    EXPECT_EQ(options.min_height, c.minimum) << c.setting.value_or(-1);
  }
}

}  // namespace
}  // namespace orlune
