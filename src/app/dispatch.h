// The shell's own command handler: every key that does not begin with "plugin:".
#pragma once

#include <string_view>

#include "channel/channel.h"
#include "core/platform_api.h"

namespace orlune {

inline constexpr std::string_view kGreetClosing = "! Greetings from the native app!";

// Takes the call when it knows the command (then it has answered it) and returns true;
// declines it with false, leaving the answer to the channel. Synchronous; the window commands
// act through `window`.
bool dispatch_command(CommandCall call, WindowControl& window);

// The entry the channel holds as its app-command handler; `window` outlives it.
AppCommandHandler app_command_handler(WindowControl& window);

}  // namespace orlune
