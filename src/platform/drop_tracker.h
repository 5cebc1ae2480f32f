// The state of one file drop onto the web view, apart from GTK: which drag was released over
// the view, and whether its paths have been handed over yet. Plain code, tested without a display.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orlune::platform {

class DropTracker {
 public:
  // Off: the window's drag-and-drop setting is off, and no drop is ever taken.
  explicit DropTracker(bool enabled) : enabled_(enabled) {}

  [[nodiscard]] bool enabled() const { return enabled_; }

  // A drag was released over the view. True when the drop is ours: the caller then fetches
  // its uri-list and keeps the drop from the engine (which would open the file as a page).
  // Drags without a uri-list (text, elements of the page) stay with the engine.
  bool released(const void* drag, bool offers_uri_list);

  // The uri-list of a drag arrived. True when it answers a drop that `released` took and that
  // has not been delivered yet; the engine's own data requests during the motion are not ours.
  [[nodiscard]] bool awaits_data(const void* drag) const;

  // The paths of that drop, once; later calls for the same drop give nothing. An empty list
  // is still the drop's answer (nothing usable was offered).
  std::optional<std::vector<std::string>> take(const void* drag, std::vector<std::string> paths);

 private:
  bool enabled_;
  const void* pending_ = nullptr;
};

}  // namespace orlune::platform
