// With compositing off nothing of this program draws with OpenGL, yet GTK probes GLX when it opens
// the display, here and in the engine's web process (which inherits the environment). On a
// machine without a GPU that loads the whole software GL stack: about a tenth of the launch.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orlune::platform {

inline constexpr std::array<std::pair<std::string_view, std::string_view>, 2>
    kSoftwareRenderingEnv = {{
        {"GDK_GL", "disable"},  // GTK skips its probe
        // The engine's own switch to the same policy; without it the engine tries GTK's GL, finds
        // it off and warns on every launch.
        {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"},
    }};

// Sets each variable that the user has not set (any value, empty included, is the user's
// choice). Call before the display opens or any thread starts. Returns the names set here.
std::vector<std::string> choose_software_rendering();

}  // namespace orlune::platform
