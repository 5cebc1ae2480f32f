#include "platform/render_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace orlune::platform {
namespace {

void put(const char* name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

TEST(render_env_test, sets_what_the_user_left_unset_and_keeps_the_rest) {
  struct Case {
    const char* what;
    std::optional<std::string> gl_before, compositing_before;
    std::vector<std::string> set_here;
    std::string gl_after, compositing_after;
  };
  const Case cases[] = {
      {"nothing set",
       std::nullopt,
       std::nullopt,
       {"GDK_GL", "WEBKIT_DISABLE_COMPOSITING_MODE"},
       "disable",
       "1"},
      {"GL chosen", "always", std::nullopt, {"WEBKIT_DISABLE_COMPOSITING_MODE"}, "always", "1"},
      {"empty values are choices too", "", "", {}, "", ""},
      {"compositing chosen", std::nullopt, "0", {"GDK_GL"}, "disable", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put("GDK_GL", c.gl_before);
    put("WEBKIT_DISABLE_COMPOSITING_MODE", c.compositing_before);
    EXPECT_EQ(choose_software_rendering(), c.set_here);
    const char* gl = std::getenv("GDK_GL");
    const char* compositing = std::getenv("WEBKIT_DISABLE_COMPOSITING_MODE");
    ASSERT_NE(gl, nullptr);
    ASSERT_NE(compositing, nullptr);
    EXPECT_EQ(std::string(gl), c.gl_after);
    EXPECT_EQ(std::string(compositing), c.compositing_after);
  }
  put("GDK_GL", std::nullopt);
  put("WEBKIT_DISABLE_COMPOSITING_MODE", std::nullopt);
}

}  // namespace
}  // namespace orlune::platform
