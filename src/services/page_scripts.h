// The services' page scripts, injected at document start after the channel's bridge.
#pragma once

#include <string_view>

namespace orlune::services {

std::string_view link_click_script();  // opener: link clicks that leave the application
std::string_view dialog_script();      // dialog: window.alert / window.confirm

}  // namespace orlune::services
