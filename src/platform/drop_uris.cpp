#include "platform/drop_uris.h"

#include <glib.h>

#include <optional>
#include <string_view>

namespace orlune::platform {
namespace {

constexpr std::string_view kFileAuthority = "file://";

// A file URI names a file of this machine only without a host or with "localhost": the same
// path on another host (file://server/share/x) may be a different file altogether. Hosts are
// compared as URIs compare them, case aside and percent-escapes decoded, so "LOCALHOST" and
// "local%68ost" are this machine too; an address (127.0.0.1, [::1]) or "localhost." is another
// host's text, and it is refused.
bool names_this_machine(std::string_view host) {
  gchar* decoded = g_uri_unescape_segment(host.data(), host.data() + host.size(), nullptr);
  // NULL for a malformed escape or an escaped NUL: no host that such a text could name is ours.
  const bool ours = decoded && (*decoded == '\0' || g_ascii_strcasecmp(decoded, "localhost") == 0);
  g_free(decoded);
  return ours;
}

// The URI with the host of this machine left out ("file:///..."), the URI itself when it has
// no host part, or nullopt when it names another machine.
std::optional<std::string> without_local_host(const std::string& uri) {
  if (uri.size() < kFileAuthority.size() ||
      g_ascii_strncasecmp(uri.c_str(), kFileAuthority.data(), kFileAuthority.size()) != 0) {
    return uri;  // "file:/a", or no file URI at all (which GLib refuses)
  }
  const auto end = uri.find_first_of("/?#", kFileAuthority.size());
  if (end == std::string::npos || uri[end] != '/') return std::nullopt;  // no path
  const std::string_view host = std::string_view(uri).substr(kFileAuthority.size(),
                                                             end - kFileAuthority.size());
  if (!names_this_machine(host)) return std::nullopt;
  // GLib refuses a host with escapes: the path is read from the URI without its host.
  return uri.substr(0, kFileAuthority.size()) + uri.substr(end);
}

}  // namespace

std::vector<std::string> dropped_paths(const std::vector<std::string>& uris) {
  std::vector<std::string> out;
  for (const std::string& uri : uris) {
    const std::optional<std::string> local = without_local_host(uri);
    if (!local) continue;
    gchar* path = g_filename_from_uri(local->c_str(), nullptr, nullptr);
    if (path) out.emplace_back(path);
    g_free(path);
  }
  return out;
}

}  // namespace orlune::platform
