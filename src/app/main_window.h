// The window the platform makes, from the application context's window settings.
#pragma once

#include "orlune/context/app_context.h"
#include "platform/shell.h"

namespace orlune {

// The first (and only) window of `ctx`, with the context's default icon. Sizes are logical
// pixels; a minimum that is not a whole number is rounded up, one that is not positive is left
// unset.
platform::WindowOptions main_window_options(const context::AppContext& ctx);

}  // namespace orlune
