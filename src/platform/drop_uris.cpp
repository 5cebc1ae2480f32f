#include "platform/drop_uris.h"

#include <glib.h>

namespace orlune::platform {
namespace {

// A file URI names a file of this machine only without a host or with "localhost": the same
// path on another host (file://server/share/x) may be a different file altogether.
bool names_this_machine(const gchar* host) {
  return host == nullptr || *host == '\0' || g_ascii_strcasecmp(host, "localhost") == 0;
}

}  // namespace

std::vector<std::string> dropped_paths(const std::vector<std::string>& uris) {
  std::vector<std::string> out;
  for (const std::string& uri : uris) {
    gchar* host = nullptr;
    gchar* path = g_filename_from_uri(uri.c_str(), &host, nullptr);
    if (path && names_this_machine(host)) out.emplace_back(path);
    g_free(path);
    g_free(host);
  }
  return out;
}

}  // namespace orlune::platform
