#include "app/dispatch.h"

#include "core/args.h"

namespace orlune {

// By value on purpose: the call ends here, answered or declined, and its reply with it.
bool dispatch_command(CommandCall call) {  // NOLINT(performance-unnecessary-value-param)
  if (call.invocation.command != "greet") return false;
  auto name = read_string_arg(call.invocation, "name");
  if (!name.ok()) {
    call.reply->send(Outcome::error(std::move(name.error)));
    return true;
  }
  std::string greeting = "Hello, ";
  greeting.append(name.value).append(kGreetClosing);
  call.reply->send(Outcome::json(std::move(greeting)));
  return true;
}

bool dispatch_command_once(CommandCall call) { return dispatch_command(std::move(call)); }

}  // namespace orlune
