// The engine serves its inspector (page script included) to any local process when one of these
// variables is set at start-up. Only a WebDriver session (--automation) may keep them.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace orlune::platform {

inline constexpr std::array<std::string_view, 2> kInspectorServerVariables = {
    "WEBKIT_INSPECTOR_SERVER", "WEBKIT_INSPECTOR_HTTP_SERVER"};

// Removes them from this process's environment (so from the engine's helper processes too).
// Call before the engine or any thread starts. Returns the names that were set.
std::vector<std::string> close_inspector_servers();

}  // namespace orlune::platform
