/*
 * Copies the first configured window's settings and the default window icon into the platform's
 * window description.
 */
#include "app/window_spec.h"

#include <cmath>

namespace orlune {
namespace {

std::optional<int> minimum(const std::optional<double>& size) {
  // Absent, zero, negative or NaN minimums give no minimum; any other value is rounded up, so
  // 399.2 becomes 400.
  if (!size || !(*size > 0)) return std::nullopt;
  return static_cast<int>(std::ceil(*size));
}

}  // namespace

platform::WindowSpec window_spec(const context::AppContext& ctx) {
  // Only the first window is used; .at(0) throws std::out_of_range when no window is configured.
  const context::WindowSettings& w = ctx.config.app.windows.at(0);
  platform::WindowSpec spec;
  spec.label = w.label;
  spec.title = w.title;
  spec.width = static_cast<int>(w.width);
  spec.height = static_cast<int>(w.height);
  spec.min_width = minimum(w.minWidth);
  spec.min_height = minimum(w.minHeight);
  spec.resizable = w.resizable;
  spec.decorations = w.decorations;
  spec.maximized = w.maximized;
  spec.fullscreen = w.fullscreen;
  spec.visible = w.visible;
  spec.focus = w.focus;
  spec.center = w.center;
  spec.always_on_top = w.alwaysOnTop;
  spec.skip_taskbar = w.skipTaskbar;
  spec.drag_drop = w.dragDropEnabled;
  spec.icon_rgba = ctx.default_window_icon.rgba;
  spec.icon_width = static_cast<int>(ctx.default_window_icon.width);
  spec.icon_height = static_cast<int>(ctx.default_window_icon.height);
  return spec;
}

}  // namespace orlune
