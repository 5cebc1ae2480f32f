#include "app/dispatch.h"

#include <array>

#include "core/args.h"

namespace orlune {
namespace {

void greet(CommandCall& call, WindowControl&) {
  auto name = read_string_arg(call.invocation, "name");
  if (!name.ok()) {
    call.reply->send(Outcome::error(std::move(name.error)));
    return;
  }
  std::string greeting = "Hello, ";
  greeting.append(name.value).append(kGreetClosing);
  call.reply->send(Outcome::json(std::move(greeting)));
}

void set_close_guard(CommandCall& call, WindowControl& window) {
  auto armed = read_bool_arg(call.invocation, "armed");
  if (!armed.ok()) {
    call.reply->send(Outcome::error(std::move(armed.error)));
    return;
  }
  window.set_close_guard(armed.value);
  call.reply->send(Outcome::json(nullptr));
}

// The answer goes first: once the window is gone there is no page left to take it.
void close_window(CommandCall& call, WindowControl& window) {
  call.reply->send(Outcome::json(nullptr));
  window.close_window();
}

struct AppCommand {
  std::string_view name;
  void (*run)(CommandCall&, WindowControl&);
};

constexpr std::array kCommands{
    AppCommand{"greet", greet},
    AppCommand{"set_close_guard", set_close_guard},
    AppCommand{"close_window", close_window},
};

}  // namespace

// By value on purpose: the call ends here, answered or declined, and its reply with it.
bool dispatch_command(CommandCall call,  // NOLINT(performance-unnecessary-value-param)
                      WindowControl& window) {
  for (const AppCommand& command : kCommands) {
    if (call.invocation.command != command.name) continue;
    command.run(call, window);
    return true;
  }
  return false;
}

AppCommandHandler app_command_handler(WindowControl& window) {
  return [&window](CommandCall call) { return dispatch_command(std::move(call), window); };
}

}  // namespace orlune
