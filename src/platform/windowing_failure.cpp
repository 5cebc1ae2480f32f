/*
 * Builds the display-failure text from the first non-null of three names; a null name is skipped,
 * but an empty one is used as it stands.
 */
#include "platform/windowing_failure.h"

namespace orlune::platform {

std::string no_display_reason(const char* display_arg, const char* wayland_display,
                              const char* x_display) {
  const char* display = display_arg;
  if (!display) display = wayland_display;
  if (!display) display = x_display;
  return std::string("cannot open display: ") + (display ? display : "");
}

}  // namespace orlune::platform
