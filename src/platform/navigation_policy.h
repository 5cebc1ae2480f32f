// Which documents the web view may load. The page must never be replaced by another document
// (unsaved edits would be lost), so only navigations within the application's own origin go
// ahead; links meant to leave the application go to the opener service instead. Plain code,
// tested without a display.
#pragma once

#include <string_view>

namespace orlune::platform {

// The engine's policy decisions, as far as this choice tells them apart.
enum class PolicyRequest {
  navigation,  // the view is about to load a document (links, reloads, the engine's own
               // "open this file" for a drop it handles)
  new_window,  // the page asks for a window of its own
  response,    // what to do with a response (show, download): not a navigation
};

enum class PolicyVerdict {
  engine_default,  // left to the engine (which loads the document, or shows the response)
  refuse,          // ignored: nothing is loaded and no window is opened
};

// `uri` is the request's URI, or null when the engine gives none; `app_origin` is
// "scheme://host[:port]" of the application's start page.
PolicyVerdict decide_policy(PolicyRequest request, const char* uri, std::string_view app_origin);

}  // namespace orlune::platform
