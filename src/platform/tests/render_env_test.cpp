#include "platform/render_env.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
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

// Whether an EGL vendor library (the driver's entry point) is mapped into this process.
bool egl_vendor_mapped() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("libEGL_") != std::string::npos) return true;
  }
  return false;
}

// Runs in a child of its own: what the EGL loader has read stays with the process.
[[noreturn]] void open_default_display(bool keep_out, const char* user_choice) {
  void* egl = ::dlopen("libEGL.so.1", RTLD_NOW | RTLD_GLOBAL);
  if (!egl) std::_Exit(3);
  put("__EGL_VENDOR_LIBRARY_FILENAMES",
      user_choice ? std::optional<std::string>(user_choice) : std::nullopt);
  if (keep_out && keep_gl_drivers_out() != (user_choice == nullptr)) std::_Exit(4);
  // Whatever this process starts later must inherit the environment as it was.
  const char* left = std::getenv("__EGL_VENDOR_LIBRARY_FILENAMES");
  if (user_choice ? !left || std::string(left) != user_choice : left != nullptr) std::_Exit(5);
  using GetDisplay = void* (*)(void*);
  auto get_display = reinterpret_cast<GetDisplay>(::dlsym(egl, "eglGetDisplay"));
  if (!get_display) std::_Exit(3);
  get_display(nullptr);  // EGL_DEFAULT_DISPLAY, as the engine asks
  std::_Exit(egl_vendor_mapped() ? 1 : 0);
}

TEST(render_env_test, gl_drivers_stay_out_of_this_process_but_not_out_of_its_children) {
  // Without a vendor installed there is no driver to keep out, and nothing to show.
  if (!std::ifstream("/usr/share/glvnd/egl_vendor.d/50_mesa.json")) {
    GTEST_SKIP() << "no Mesa EGL vendor installed";
  }
  // A fresh process per case: the test process itself may run GLib threads.
  const std::string style = ::testing::FLAGS_gtest_death_test_style;
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  struct Case {
    const char* what;
    bool keep_out;
    const char* user_choice;  // the user's own vendor list, or none
    int exit_code;            // 0: no driver mapped, 1: a driver mapped
  };
  const Case cases[] = {
      {"the engine's default display loads a driver", false, nullptr, 1},
      {"kept out, the same display loads none", true, nullptr, 0},
      {"a vendor list of the user's is theirs", true, "/usr/share/glvnd/egl_vendor.d/50_mesa.json",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(open_default_display(c.keep_out, c.user_choice),
                ::testing::ExitedWithCode(c.exit_code), "");
  }
  ::testing::FLAGS_gtest_death_test_style = style;
}

}  // namespace
}  // namespace orlune::platform
