/*
 * Builds the platform's window options from the first window in the context's settings and the
 * context's default icon, copying each flag across and converting sizes and icon dimensions to
 * int.
 */
#include "app/main_window.h"

#include <cmath>

namespace orlune {
namespace {

// Unset, zero, negative and NaN sizes all give no minimum, since NaN fails the > 0 test; any other
// size rounds up, so 299.2 becomes 300.
std::optional<int> minimum(const std::optional<double>& size) {
  if (!size || !(*size > 0)) return std::nullopt;
  return static_cast<int>(std::ceil(*size));
}

}  // namespace

platform::WindowOptions main_window_options(const context::AppContext& ctx) {
  // at(0) throws std::out_of_range when the configuration lists no window.
  const context::WindowSettings& w = ctx.config.app.windows.at(0);
  platform::WindowOptions options;
  options.label = w.label;
  options.title = w.title;
  options.width = static_cast<int>(w.width);
  options.height = static_cast<int>(w.height);
  options.min_width = minimum(w.minWidth);
  options.min_height = minimum(w.minHeight);
  options.resizable = w.resizable;
  options.decorations = w.decorations;
  options.maximized = w.maximized;
  options.fullscreen = w.fullscreen;
  options.visible = w.visible;
  options.focus = w.focus;
  options.center = w.center;
  options.always_on_top = w.alwaysOnTop;
  options.skip_taskbar = w.skipTaskbar;
  options.drag_drop = w.dragDropEnabled;
  options.icon_rgba = ctx.default_window_icon.rgba;
  options.icon_width = static_cast<int>(ctx.default_window_icon.width);
  options.icon_height = static_cast<int>(ctx.default_window_icon.height);
  return options;
}

}  // namespace orlune
