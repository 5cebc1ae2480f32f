// Call processing: invoke key, permission check, routing, and the thread each command runs on.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "channel/task_pool.h"
#include "channel/wire.h"
#include "core/invocation.h"
#include "core/platform_api.h"
#include "core/service.h"
#include "orlune/context/permission_table.h"

namespace orlune {

// One-shot answer handle: the first send() wins, later ones are ignored. Usable from any
// thread; the delivery itself is done by whoever built the handle.
class Reply {
 public:
  explicit Reply(std::function<void(Outcome)> deliver) : deliver_(std::move(deliver)) {}
  bool send(Outcome outcome);
  [[nodiscard]] bool answered() const { return answered_.load(); }

 private:
  std::function<void(Outcome)> deliver_;
  std::atomic<bool> answered_{false};
};

// A command call as the app's own dispatcher receives it.
struct CommandCall {
  Invocation invocation;
  std::shared_ptr<Reply> reply;
};

// The app's handler of every key that does not begin with "plugin:". Returns false to decline
// (the channel then answers "Command <key> not found").
using AppCommandHandler = std::function<bool(CommandCall)>;

struct ChannelSetup {
  std::string invoke_key;
  const ServiceRegistry* services = nullptr;
  AppCommandHandler app_handler;
  const context::PermissionCheck* permissions = nullptr;
  MainLoop* main_loop = nullptr;  // where answers are delivered
  TaskRunner* tasks = nullptr;    // where asynchronous commands run
  // Origins of the app's own pages (the asset origin and the custom schemes).
  std::vector<std::string> local_origins;
  // The line for a call with a wrong invoke key.
  std::function<void(std::string_view)> log_error;
};

// A call off the wire plus what the platform knows about its sender.
struct IncomingCall {
  channel::WireCall wire;
  std::string window_label;
  std::string webview_label;
  std::string page_url;  // transport 1: the Origin header; transport 2: the view's URL
};

class Channel {
 public:
  explicit Channel(ChannelSetup setup);

  // UI thread. `deliver` runs at most once, on the UI thread (synchronously for a call that
  // is answered here). Returns false for a call that is discarded and will never be answered
  // (its invoke key is wrong): `deliver` then never runs.
  bool process(IncomingCall call, std::function<void(Outcome)> deliver);

  [[nodiscard]] context::CallOrigin origin_of(std::string_view page_url) const;

 private:
  void route_service(std::string_view service_name, Invocation invocation,
                     std::shared_ptr<Reply> reply);
  void run_command(const ServiceCommand& command, Invocation invocation,
                   std::shared_ptr<Reply> reply);

  ChannelSetup s_;
};

// "scheme://host[:port]" of a URL, or empty.
std::string url_origin(std::string_view url);

}  // namespace orlune
