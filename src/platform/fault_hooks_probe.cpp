// The probe's fault hooks: ORLUNE_FAULT names the one the platform suffers for the whole run
// (app/seams_probe.cpp reads the same variable for the start-up faults).
#include <fcntl.h>
#include <unistd.h>
#include <gio/gunixinputstream.h>

#include <cstdlib>
#include <string_view>

#include "platform/fault_hooks.h"

namespace orlune::platform::fault_hooks {
namespace {

bool fault_is(std::string_view name) {
  static const char* const fault = std::getenv("ORLUNE_FAULT");
  return fault && name == fault;
}

// A stream whose every read fails (reading a directory gives EISDIR).
GInputStream* failing_stream() {
  const int dir = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return dir >= 0 ? g_unix_input_stream_new(dir, TRUE) : nullptr;
}

}  // namespace

bool refused_ipc_request(WebKitURISchemeRequest* request) {
  if (!fault_is("ipc-scheme")) return false;
  GError* err = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "IPC scheme disabled");
  webkit_uri_scheme_request_finish_error(request, err);
  g_error_free(err);
  return true;
}

GObjectPtr<GInputStream> call_body_stream(GObjectPtr<GInputStream> body,
                                          const channel::HttpRequest& http) {
  if (!fault_is("body-read")) return body;
  const std::string* type = http.headers.find("Content-Type");
  if (!type || *type != "application/octet-stream") return body;
  if (GInputStream* failing = failing_stream()) return GObjectPtr<GInputStream>::adopt(failing);
  return body;
}

}  // namespace orlune::platform::fault_hooks
