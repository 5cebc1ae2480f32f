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

// With compositing off this process never draws with GL, yet the engine still opens an EGL
// display in it, and on Mesa that maps the whole driver with its shader compiler: about 12 MB of
// relocated data in this process alone, besides the driver's code. The EGL loader reads
// its vendor list once, on first use; reading it here with the list emptied keeps every driver
// out of this process for good. The variable is removed again at once, so the web process (which
// needs its own display) and whatever this program launches find the drivers as usual.
// Does nothing when the user has chosen a vendor list, or when the loader is not in the process.
// Call before any thread starts. Returns whether the list was read empty here.
bool keep_gl_drivers_out();

}  // namespace orlune::platform
