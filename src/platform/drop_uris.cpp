#include "platform/drop_uris.h"

#include <glib.h>

namespace orlune::platform {

std::vector<std::string> dropped_paths(const std::vector<std::string>& uris) {
  std::vector<std::string> out;
  for (const std::string& uri : uris) {
    if (gchar* path = g_filename_from_uri(uri.c_str(), nullptr, nullptr)) {
      out.emplace_back(path);
      g_free(path);
    }
  }
  return out;
}

}  // namespace orlune::platform
