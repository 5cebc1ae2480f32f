#include "app/dispatch.h"

#include "core/args.h"

namespace orlune {

bool dispatch_command(CommandCall call) {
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
