/*
 * Responses go to the engine and new windows are refused; a navigation goes ahead only when its
 * URI's origin equals the application's.
 */
#include "platform/navigation_policy.h"

#include "channel/channel.h"

namespace orlune::platform {

PolicyVerdict decide_policy(PolicyRequest request, const char* uri, std::string_view app_origin) {
  switch (request) {
    case PolicyRequest::response:
      return PolicyVerdict::engine_default;
    case PolicyRequest::new_window:
      return PolicyVerdict::refuse;
    case PolicyRequest::navigation:
      break;
  }
  // A null URI is refused, like any other origin.
  if (uri && url_origin(uri) == app_origin) return PolicyVerdict::engine_default;
  return PolicyVerdict::refuse;
}

}  // namespace orlune::platform
