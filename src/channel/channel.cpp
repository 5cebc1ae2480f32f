/*
 * Carries each incoming call from the invoke-key check through the permission check to its
 * handler, and makes sure the page gets one answer at most. process drops a call with a wrong key
 * unanswered, then wraps the delivery callback in a shared Reply, so every later path, worker
 * threads included, answers through the same one-shot handle. Keys beginning with "plugin:" go to
 * the registered services; all others go to the app's handler. Asynchronous service commands run
 * on the task pool and post their outcome back to the main loop.
 */
#include "channel/channel.h"

#include <algorithm>
#include <exception>

namespace orlune {
namespace {

constexpr std::string_view kServicePrefix = "plugin:";

Outcome run_guarded(const CommandHandler& handler, Invocation& invocation) {
  // Exceptions stop here: the page gets the text, the loop never sees the throw.
  try {
    return handler(invocation);
  } catch (const std::exception& e) {
    return Outcome::error(e.what());
  } catch (...) {
    return Outcome::error("command failed with an unknown error");
  }
}

// Copies the allow and deny lists into the form an invocation carries.
ScopeEntries to_entries(const context::ScopeLists& lists) {
  return ScopeEntries{lists.allow, lists.deny};
}

}  // namespace

bool Reply::send(Outcome outcome) {
  // exchange returns the previous flag atomically, so of two racing sends only the first delivers.
  if (answered_.exchange(true)) return false;
  deliver_(std::move(outcome));
  return true;
}

namespace {

std::string_view origin_part(std::string_view url) {
  auto sep = url.find("://");
  // No "://" at all, or one at the very start, gives an empty origin, which origin_of never counts
  // as local.
  if (sep == std::string_view::npos || sep == 0) return {};
  return url.substr(0, url.find_first_of("/?#", sep + 3));
}

}  // namespace

std::string url_origin(std::string_view url) { return std::string(origin_part(url)); }

Channel::Channel(ChannelSetup setup) : s_(std::move(setup)) {}

context::CallOrigin Channel::origin_of(std::string_view page_url) const {
  const std::string_view origin = origin_part(page_url);
  // Exact string match against the configured local origins; a remote call keeps the full page
  // URL, not just its origin.
  const bool local = !origin.empty() && std::find(s_.local_origins.begin(), s_.local_origins.end(),
                                                  origin) != s_.local_origins.end();
  return local ? context::CallOrigin::local() : context::CallOrigin::remote(std::string(page_url));
}

bool Channel::process(IncomingCall call, std::function<void(Outcome)> deliver) {
  // Checked before any Reply exists, so deliver is dropped and never runs for a discarded call.
  if (call.wire.invoke_key != s_.invoke_key) {
    if (s_.log_error)
      s_.log_error("the invoke key of a command call did not match; call discarded");
    return false;
  }
  // From here on every path answers through this one handle; a later send by a handler that was
  // already answered is ignored.
  auto reply = std::make_shared<Reply>(std::move(deliver));
  const std::string& key = call.wire.key;

  Invocation inv;
  inv.key = key;
  inv.body = std::move(call.wire.body);
  inv.headers = std::move(call.wire.headers);
  inv.window_label = std::move(call.window_label);
  inv.webview_label = std::move(call.webview_label);
  inv.page_url = std::move(call.page_url);

  {
    // The lock is held across the check and the scope lookup, so both read the same permission
    // state.
    auto lock = s_.permissions->lock();
    auto check = s_.permissions->check_locked(lock, key, inv.window_label, inv.webview_label,
                                              origin_of(inv.page_url));
    if (!check.allowed()) {
      // Released before the refusal is delivered, so the delivery callback does not run under the
      // permission lock.
      lock.unlock();
      reply->send(Outcome::error("Command " + key + " not allowed by ACL"));
      return true;
    }
    // grants is optional; only when it is present does the command receive allow and deny scope
    // lists.
    if (check.grants) {
      inv.command_scope = to_entries(
          s_.permissions->state_locked(lock).table.command_scope(*check.grants));
    }
  }

  // For "plugin:fs|read|x" the service is "fs" and the command "read"; text after a second '|' is
  // ignored, and with no '|' the command is empty.
  if (std::string_view(key).substr(0, kServicePrefix.size()) == kServicePrefix) {
    std::string_view rest = std::string_view(key).substr(kServicePrefix.size());
    auto bar = rest.find('|');
    std::string_view service = rest.substr(0, bar);
    std::string_view command;
    if (bar != std::string_view::npos) {
      command = rest.substr(bar + 1);
      command = command.substr(0, command.find('|'));
    }
    inv.command = std::string(command);
    route_service(service, std::move(inv), std::move(reply));
    return true;
  }

  inv.command = key;
  bool taken = false;
  try {
    // A missing app handler counts as declining the call.
    taken = s_.app_handler && s_.app_handler(CommandCall{std::move(inv), reply});
  } catch (const std::exception& e) {
    reply->send(Outcome::error(e.what()));
    return true;
  }
  // A declined call is answered here; an accepted one must be answered by the app through its
  // Reply.
  if (!taken) reply->send(Outcome::error("Command " + key + " not found"));
  return true;
}

void Channel::route_service(std::string_view service_name, Invocation invocation,
                            std::shared_ptr<Reply> reply) {
  // With no registry set, every service is reported as not found.
  const Service* service = s_.services ? s_.services->find(service_name) : nullptr;
  if (!service) {
    reply->send(Outcome::error("plugin " + std::string(service_name) + " not found"));
    return;
  }
  auto it = std::find_if(service->commands.begin(), service->commands.end(),
                         [&](const ServiceCommand& c) { return c.name == invocation.command; });
  if (it == service->commands.end()) {
    reply->send(Outcome::error("Command " + invocation.command + " not found"));
    return;
  }
  run_command(*it, std::move(invocation), std::move(reply));
}

void Channel::run_command(const ServiceCommand& command, Invocation invocation,
                          std::shared_ptr<Reply> reply) {
  // Synchronous commands run on the calling thread and answer at once; a throw becomes an error
  // outcome inside run_guarded.
  if (command.execution == Execution::sync) {
    reply->send(run_guarded(command.handler, invocation));
    return;
  }
  // The registry outlives the pool's tasks (both live until the process ends), so the handler
  // is taken by reference; the answer goes back through the loop.
  MainLoop* loop = s_.main_loop;
  s_.tasks->spawn([handler = &command.handler, inv = std::move(invocation),
                   reply = std::move(reply), loop]() mutable {
    // The handler runs on a worker, and only the send is posted, so deliver always runs on the
    // loop's thread.
    auto outcome = std::make_shared<Outcome>(run_guarded(*handler, inv));
    loop->post([reply, outcome] { reply->send(std::move(*outcome)); });
  });
}

}  // namespace orlune
