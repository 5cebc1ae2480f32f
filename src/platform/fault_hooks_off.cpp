// The shipped editor's fault hooks: none of them changes anything.
#include "platform/fault_hooks.h"

#include <utility>

namespace orlune::platform::fault_hooks {

bool refused_ipc_request(WebKitURISchemeRequest*) { return false; }

GObjectPtr<GInputStream> call_body_stream(GObjectPtr<GInputStream> body,
                                          const channel::HttpRequest&) {
  return body;
}

}  // namespace orlune::platform::fault_hooks
