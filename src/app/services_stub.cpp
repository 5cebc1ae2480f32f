// Linked only while src/services/ does not exist yet: no service is registered, so every
// service command is answered "plugin <name> not found".
#include "core/service.h"

namespace orlune {

void register_services(ServiceRegistry&, ServiceHost&) {}

}  // namespace orlune
