// The local paths of the URIs that a drop onto the window offers: those the system can name as
// files, decoded; anything else (web links, relative references, names that no file can have)
// is left out. Plain GLib, tested without a display.
#pragma once

#include <string>
#include <vector>

namespace orlune::platform {

std::vector<std::string> dropped_paths(const std::vector<std::string>& uris);

}  // namespace orlune::platform
