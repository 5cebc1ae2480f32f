// The reason given when the display cannot be opened: the one the toolkit was asked for, else
// the Wayland one, else the X one, named as given (an unset one counts as absent, an empty one
// does not). Plain code, tested without a display.
#pragma once

#include <string>

namespace orlune::platform {

std::string no_display_reason(const char* display_arg, const char* wayland_display,
                              const char* x_display);

}  // namespace orlune::platform
