// The shell's own command handler: every key that does not begin with "plugin:".
#pragma once

#include <string_view>

#include "channel/channel.h"

namespace orlune {

inline constexpr std::string_view kGreetClosing = "! Greetings from the native app!";

// Takes the call when it knows the command (then it has answered it) and returns true;
// declines it with false, leaving the answer to the channel. Synchronous, stateless.
bool dispatch_command(CommandCall call);

// The entry the channel holds as its app-command handler.
bool dispatch_command_once(CommandCall call);

}  // namespace orlune
