// The page bridge (window.__ORLUNE_BRIDGE__.invoke) with this launch's invoke key inside.
#pragma once

#include <string>
#include <string_view>

namespace orlune {

std::string bridge_script(std::string_view invoke_key);

}  // namespace orlune
