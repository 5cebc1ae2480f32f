// How a service (opener, dialog, fs) plugs its commands into the command channel.
//
// A page call "plugin:<service>|<command>" that passed the permission table is routed to the
// service registered under <service>. A synchronous command runs on the UI thread inside the
// call processing; an asynchronous one runs on a worker of the task pool. Either way the
// handler returns its Outcome and the channel delivers it to the page exactly once, on the UI
// thread. A handler that throws is answered with the exception's what() as the error text.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/invocation.h"
#include "core/platform_api.h"

namespace orlune {

enum class Execution { sync, async };

using CommandHandler = std::function<Outcome(Invocation&)>;

struct ServiceCommand {
  std::string name;  // "exists", "read_text_file", ...
  Execution execution = Execution::sync;
  CommandHandler handler;
};

struct Service {
  std::string name;  // "opener", "dialog", "fs"
  std::vector<ServiceCommand> commands;
  // Scripts injected into every page of the window at document start, top frame only, after
  // the channel's bridge script and in service registration order. They reach the native side
  // through window.__ORLUNE_BRIDGE__.invoke(cmd, args, options).
  std::vector<std::string> page_scripts;
};

// What the shell gives a service. The object outlives every service and every command call.
class ServiceHost {
 public:
  virtual ~ServiceHost() = default;

  // Any thread. A worker that needs the UI (the folder dialog) posts a task here and blocks on
  // its own promise; the UI thread never waits on a worker.
  virtual MainLoop& main_loop() = 0;
  // UI thread only (post to main_loop() from a worker).
  virtual FolderPicker& folder_picker() = 0;
  // Any thread.
  virtual UriLauncher& uri_launcher() = 0;

  // The permission table's global scope of `service` ("fs", "opener"); empty lists when the
  // table has none. Any thread, but only once the application runs (not during registration).
  [[nodiscard]] virtual ScopeEntries global_scope(std::string_view service) const = 0;

  // Registers a listener for files and folders dropped onto the window (absolute paths). It
  // runs on the UI thread.
  virtual void on_paths_dropped(std::function<void(const std::vector<std::string>&)> listener) = 0;
};

class ServiceRegistry {
 public:
  // Registering a name again replaces the earlier service (and keeps its place in the order).
  void add(Service service);

  [[nodiscard]] const Service* find(std::string_view name) const;
  [[nodiscard]] const std::vector<Service>& services() const { return services_; }
  // Every page script of every service, in registration order.
  [[nodiscard]] std::vector<std::string> page_scripts() const;

 private:
  std::vector<Service> services_;
};

// Implemented in src/services/: registers the opener (link-click handling on), the dialog and
// the file-system service, in that order. `run` calls it once, before the context exists.
void register_services(ServiceRegistry& registry, ServiceHost& host);

}  // namespace orlune
