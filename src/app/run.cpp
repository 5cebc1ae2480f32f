#include "app/run.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>

#include "app/dispatch.h"
#include "app/main_window.h"
#include "app/seams.h"
#include "channel/bridge_script.h"
#include "channel/channel.h"
#include "channel/invoke_key.h"
#include "channel/task_pool.h"
#include "core/fatal.h"
#include "core/service.h"
#include "orlune/context/app_context.h"
#include "platform/inspector_env.h"
#include "platform/render_env.h"
#include "platform/shell.h"

namespace orlune {
namespace {

std::string system_error_text(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

// The framework-side state that exists before the context: the invoke key, the services and
// the app's command handler, and the platform objects the services may hold on to.
struct Builder final : ServiceHost {
  std::string invoke_key = make_invoke_key();
  ServiceRegistry services;
  AppCommandHandler app_handler = [](const CommandCall&) { return false; };
  platform::Platform platform;
  std::unique_ptr<context::PermissionCheck> permissions;  // once the context exists

  MainLoop& main_loop() override { return platform.main_loop(); }
  FolderPicker& folder_picker() override { return platform.folder_picker(); }
  UriLauncher& uri_launcher() override { return platform.uri_launcher(); }
  [[nodiscard]] ScopeEntries global_scope(std::string_view service) const override {
    if (!permissions) return {};
    auto lists = permissions->global_scope(service);
    return ScopeEntries{std::move(lists.allow), std::move(lists.deny)};
  }
  void on_paths_dropped(std::function<void(const std::vector<std::string>&)> listener) override {
    platform.on_paths_dropped(std::move(listener));
  }
};

struct ContextSlot {
  std::optional<context::AppContext> context;
};

void* context_thread_entry(void* arg) {
  auto* slot = static_cast<ContextSlot*>(arg);
  set_current_thread_name(kContextThreadName);
  try {
    inject_start_fault(StartFault::context);
    slot->context.emplace(context::context_thread_body());
  } catch (const std::exception& e) {
    const std::string report = fatal_report_text(kContextThreadName, e.what(),
                                                 std::source_location::current());
    std::fwrite(report.data(), 1, report.size(), stderr);
  } catch (...) {
    const std::string report = fatal_report_text(kContextThreadName, "unknown exception",
                                                 std::source_location::current());
    std::fwrite(report.data(), 1, report.size(), stderr);
  }
  return nullptr;
}

// The context (configuration, embedded page, permission state) is built on a thread of its own
// with an 8 MiB stack, as its generated tables are deep; the thread is joined at once, so it
// never runs beside anything else. A failure there ends the process before any window exists.
context::AppContext build_context_on_thread() {
  ContextSlot slot;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextThreadStack);
  pthread_t thread{};
  const int rc = create_context_thread(&thread, &attr, context_thread_entry, &slot);
  pthread_attr_destroy(&attr);
  if (rc != 0) fatal(std::string(kThreadSpawnFailure) + ": " + system_error_text(rc));
  pthread_join(thread, nullptr);
  if (!slot.context) {
    std::fwrite(kContextFailedLine.data(), 1, kContextFailedLine.size(), stderr);
    std::fflush(stderr);
    std::_Exit(kFatalExitStatus);
  }
  return std::move(*slot.context);
}

bool has_arg(int argc, char** argv, const char* arg) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], arg) == 0) return true;
  }
  return false;
}

// The framework side of the application before its context exists: the launch's invoke key,
// the three services in the order opener, dialog, file system, and the shell's own command
// handler. It comes first because nothing it holds needs the context, and the key must exist
// before any page script that carries it is written.
std::unique_ptr<Builder> assemble_builder(const Seams& seams) {
  auto builder = std::make_unique<Builder>();
  register_services(builder->services, *builder);
  builder->app_handler = app_command_handler(builder->platform.window_control());
  if (seams.probe_commands) {
    platform::Platform* p = &builder->platform;
    builder->app_handler = [p, app = builder->app_handler](CommandCall call) {
      if (call.invocation.key != "probe_unanswered_calls") return app(std::move(call));
      call.reply->send(Outcome::json(p->unanswered_calls()));
      return true;
    };
  }
  return builder;
}

// What the running application holds; it lives until the process ends.
struct Application {
  std::unique_ptr<LazyThreadPool> pool;
  std::unique_ptr<Channel> channel;
  platform::ShellSetup setup;
};

// Everything that needs the context: the permission check made from its state, the task
// runtime and the channel over the builder's services, and the window and page it describes.
// Any failure here is fatal, before the display is opened.
Application build_application(Builder& builder, context::AppContext& ctx, const Seams& seams,
                              bool automation) {
  Application app;
  try {
    inject_start_fault(StartFault::app_build);
    builder.permissions = std::make_unique<context::PermissionCheck>(
        std::move(ctx.permission_state));
    app.pool = std::make_unique<LazyThreadPool>();
    ChannelSetup cs;
    cs.invoke_key = builder.invoke_key;
    cs.services = &builder.services;
    cs.app_handler = builder.app_handler;
    cs.permissions = builder.permissions.get();
    cs.main_loop = &builder.platform.main_loop();
    cs.tasks = app.pool.get();
    cs.local_origins = {std::string(context::kAppOrigin), std::string(channel::kIpcOrigin)};
    cs.log_error = [](std::string_view line) {
      std::string text(line);
      text.push_back('\n');
      std::fwrite(text.data(), 1, text.size(), stderr);
      std::fflush(stderr);
    };
    app.channel = std::make_unique<Channel>(std::move(cs));

    platform::ShellSetup& setup = app.setup;
    const context::WindowSettings& w = ctx.config.app.windows.at(0);
    setup.window = main_window_options(ctx);
    if (seams.drag_drop_off) setup.window.drag_drop = false;
    setup.start_url = std::string(context::kAppOrigin) + "/" + w.url;
    setup.page_scripts.push_back(bridge_script(builder.invoke_key));
    for (auto& script : builder.services.page_scripts()) setup.page_scripts.push_back(script);
    if (seams.bench_ipc) {
      setup.page_scripts.push_back(bench_ipc_script());
      setup.on_title = [](std::string_view title) {
        if (title.substr(0, 10) == "BENCH_IPC ") {
          std::printf("%.*s\n", static_cast<int>(title.size()), title.data());
          std::fflush(stdout);
        }
      };
    }
    const context::AssetTable* assets = &ctx.assets;
    setup.serve_asset = [assets](std::string_view uri) {
      auto r = context::serve_asset(*assets, uri);
      return platform::AssetAnswer{r.status, std::move(r.headers), std::move(r.body)};
    };
    setup.channel = app.channel.get();
    setup.automation = automation;
    setup.accelerated_compositing = seams.compositing;
    setup.data_dir = platform::user_data_dir() + "/" + ctx.config.identifier;
    setup.cache_dir = platform::user_cache_dir() + "/" + ctx.config.identifier;
    if (automation) {
      if (const char* pick = std::getenv("ORLUNE_TEST_FOLDER_PICK")) {
        builder.platform.script_folder_pick(std::string(pick));
      }
    }
  } catch (const std::exception& e) {
    fatal(std::string(kAppBuildFailure) + ": " + e.what());
  }
  return app;
}

// The display is opened only once the application is whole, so every earlier failure is
// reported without one. No display is this platform's form of "the web view cannot be created".
void open_display(Builder& builder, int& argc, char**& argv) {
  if (auto reason = builder.platform.init_windowing(argc, argv)) {
    fatal(std::string(kSetupFailure) + *reason);
  }
}

// The window and its web view are made as the loop's first task; the loop runs until the last
// window closes, and its exit code ends the process. Nothing is torn down on the way out.
[[noreturn]] void run_event_loop(Builder& builder, Application& app) {
  const int code = builder.platform.run(std::move(app.setup), [](const std::string& reason) {
    fatal(std::string(kSetupFailure) + reason);
  });
  std::fflush(stdout);
  std::_Exit(code);
}

}  // namespace

void run(int argc, char** argv) {
  const bool automation = has_arg(argc, argv, "--automation");
  // Before any thread or engine call: an inspector server would hand the page, and with it the
  // channel, to any local process. A WebDriver session keeps the engine's environment as given.
  if (!automation) platform::close_inspector_servers();
  const Seams seams = read_seams(argc, argv);
  // Software rendering draws without OpenGL: probing for it only delays the first frame. The
  // choice is this window's: a browser it opens a link with must not inherit it.
  std::vector<std::string> rendering_env;
  if (!seams.compositing) {
    rendering_env = platform::choose_software_rendering();
    platform::keep_gl_drivers_out();
  }

  // The builder, context and application are never freed: the loop ends the process.
  std::unique_ptr<Builder> builder = assemble_builder(seams);
  builder->platform.keep_from_launched(std::move(rendering_env));
  auto ctx = std::make_unique<context::AppContext>(build_context_on_thread());
  Application app = build_application(*builder, *ctx, seams, automation);
  open_display(*builder, argc, argv);
  run_event_loop(*builder, app);
}

void shell_main(int argc, char** argv) { run(argc, argv); }

}  // namespace orlune
