#include "platform/drop_tracker.h"

namespace orlune::platform {

bool DropTracker::released(const void* drag, bool offers_uri_list) {
  if (!enabled_ || !drag || !offers_uri_list) return false;
  // A newer release replaces one whose data never came (the source went away mid-drop).
  pending_ = drag;
  return true;
}

bool DropTracker::awaits_data(const void* drag) const {
  return enabled_ && drag && pending_ == drag;
}

std::optional<std::vector<std::string>> DropTracker::take(const void* drag,
                                                          std::vector<std::string> paths) {
  if (!awaits_data(drag)) return std::nullopt;
  pending_ = nullptr;
  return paths;
}

}  // namespace orlune::platform
