// Where the end-to-end probe makes the platform fail on purpose. Every program that links
// orlune_platform links one definition of these: the shipped editor fault_hooks_off.cpp, whose
// hooks change nothing, the probe fault_hooks_probe.cpp, whose hooks act on ORLUNE_FAULT. So no
// switch or environment can make the shipped editor fail this way. Internal to src/platform/.
#pragma once

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include "channel/wire.h"
#include "platform/gobject_ptr.h"

namespace orlune::platform::fault_hooks {

// True when `request` to the IPC scheme was finished here with an error, as a blocked scheme
// would be ("ipc-scheme").
bool refused_ipc_request(WebKitURISchemeRequest* request);

// The stream a call's body is read from: `body` itself, or for a raw-bytes call one whose every
// read fails, as a broken stream would ("body-read").
GObjectPtr<GInputStream> call_body_stream(GObjectPtr<GInputStream> body,
                                          const channel::HttpRequest& http);

}  // namespace orlune::platform::fault_hooks
