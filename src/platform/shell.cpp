/*
 * Implements Platform over GTK and WebKit: posting tasks to the GLib default main context, opening
 * URIs with programs, opening the display, and building the window with its web view. run stores
 * the setup, posts create_window as the loop's first task and blocks in gtk_main until the
 * window's destroy handler quits it. create_window installs the page scripts, the transports, the
 * settings, the view, the navigation and close guards and the drop handling, then loads the start
 * URL. A committed load or the end of the web process reaches page_gone, which disarms the close
 * guard and releases the calls held for that page. Each handler is connected through
 * connect_signal, so no exception unwinds into the C libraries.
 */
#include "platform/shell.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <exception>
#include <future>
#include <memory>
#include <stdexcept>

#include "platform/compat.h"
#include "platform/navigation_policy.h"
#include "platform/shell_impl.h"
#include "platform/windowing_failure.h"

namespace orlune::platform {
namespace {

// What the page hears when a close is asked for while the guard is armed.
constexpr const char* kCloseRequestedScript =
    "window.dispatchEvent(new Event('orlune-close-requested'));";

}  // namespace

// GLib carries only a pointer, so the task moves to the heap; the destroy notify deletes it once
// the source is gone, whether or not it ran. open_uri posts here from threads that do not own the
// loop.
void GtkMainLoop::post(std::function<void()> task) {
  auto* heap = new std::function<void()>(std::move(task));
  GSource* source = g_idle_source_new();
  // Default priority, not the idle priority an idle source starts with, so a task does not wait
  // behind every other pending event.
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        // Inside guarded, so a throwing task is reported instead of unwinding into GLib.
        // G_SOURCE_REMOVE makes each task run once.
        guarded("main loop task", [&] { (*static_cast<std::function<void()>*>(data))(); });
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  // The context keeps its own reference, so dropping ours right after leaves the source attached.
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

std::optional<std::string> Platform::Impl::open_uri(const std::string& uri) {
  // Captures copies of the URI and of the names to unset, so the lambda can run on the loop after
  // this call's state is gone. Those names are removed only from the launched program's
  // environment, not from this process.
  auto launch = [uri, unset = launch_unset]() -> std::optional<std::string> {
    auto launch_context = GObjectPtr<GAppLaunchContext>::adopt(g_app_launch_context_new());
    for (const std::string& name : unset)
      g_app_launch_context_unsetenv(launch_context.get(), name.c_str());
    GError* err = nullptr;
    if (g_app_info_launch_default_for_uri(uri.c_str(), launch_context.get(), &err))
      return std::nullopt;
    // A failure without a GError still yields a message.
    std::string text = err ? err->message : "failed to open the URI";
    if (err) g_error_free(err);
    return text;
  };
  // On the loop's own thread the launch runs directly: posting and then waiting in get() would
  // block the loop that must run the task.
  if (g_main_context_is_owner(g_main_context_default())) return launch();
  // The promise is held through a shared_ptr because the posted std::function must be copyable and
  // a promise is move-only.
  auto result = std::make_shared<std::promise<std::optional<std::string>>>();
  auto answer = result->get_future();
  loop.post([launch, result] { result->set_value(launch()); });
  return answer.get();
}

void Platform::Impl::close_window() {
  // Later, from the loop: the call that asked is still being answered through the web view.
  loop.post([this] {
    // The window may already be destroyed by then, in which case the destroy handler has set it to
    // null.
    if (window) gtk_widget_destroy(window);
  });
}

Platform::Platform() : impl_(std::make_unique<Impl>()) {}
Platform::~Platform() = default;

MainLoop& Platform::main_loop() { return impl_->loop; }
// Impl implements all three interfaces, so these references share its state.
FolderPicker& Platform::folder_picker() { return *impl_; }
UriLauncher& Platform::uri_launcher() { return *impl_; }
WindowControl& Platform::window_control() { return *impl_; }
// open_uri copies the list at each call, so only URIs opened after this call go without these
// variables.
void Platform::keep_from_launched(std::vector<std::string> names) {
  impl_->launch_unset = std::move(names);
}
void Platform::on_paths_dropped(std::function<void(const std::vector<std::string>&)> listener) {
  impl_->drop_listeners.push_back(std::move(listener));
}

void Platform::script_folder_pick(std::optional<std::string> answer) {
  impl_->scripted_pick = std::move(answer);
}

std::size_t Platform::unanswered_calls() const {
  // The parked calls of both transports, URI scheme requests and posted messages.
  return impl_->requests.parked() + impl_->replies.parked();
}

std::optional<std::string> Platform::init_windowing(int& argc, char**& argv) {
  if (gtk_init_check(&argc, &argv)) return std::nullopt;
  // gtk_init_check fails without a display; the reason is built from the --display argument and
  // the two display variables.
  return no_display_reason(gdk_get_display_arg_name(), std::getenv("WAYLAND_DISPLAY"),
                           std::getenv("DISPLAY"));
}

std::string user_data_dir() { return g_get_user_data_dir(); }
std::string user_cache_dir() { return g_get_user_cache_dir(); }

// A failure inside create_window is caught in the posted task and passed to on_setup_failure.
// Returns 0 whenever gtk_main returns.
int Platform::run(ShellSetup setup, std::function<void(const std::string&)> on_setup_failure) {
  impl_->setup = std::move(setup);
  impl_->on_setup_failure = std::move(on_setup_failure);
  // The window is made once the loop runs, as the loop's first task.
  impl_->loop.post([impl = impl_.get()] {
    try {
      impl->create_window();
    } catch (const std::exception& e) {
      impl->on_setup_failure(e.what());
    }
  });
  gtk_main();
  return 0;
}

void Platform::Impl::create_window() {
  const WindowOptions& w = setup.window;

  auto data_manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(
      compat::persistent_data_manager(setup.data_dir.c_str(), setup.cache_dir.c_str()));
  context = GObjectPtr<WebKitWebContext>::adopt(
      webkit_web_context_new_with_website_data_manager(data_manager.get()));
  if (!context) throw std::runtime_error("the web context could not be created");
  webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  content = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  // Each script runs at document start in the top frame only, in the order of page_scripts; the
  // content manager holds its own reference, so ours is dropped.
  for (const auto& source : setup.page_scripts) {
    WebKitUserScript* script = webkit_user_script_new(
        source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content.get(), script);
    webkit_user_script_unref(script);
  }
  connect_transports();

  auto settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
  // Off maps to NEVER, matching the software rendering chosen in the environment.
  webkit_settings_set_hardware_acceleration_policy(
      settings.get(), setup.accelerated_compositing ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                                    : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_developer_extras(settings.get(), FALSE);

  // Built with g_object_new because is-controlled-by-automation can only be set at construction.
  view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(),
                                      "user-content-manager", content.get(), "settings",
                                      settings.get(), "is-controlled-by-automation",
                                      setup.automation ? TRUE : FALSE, nullptr));
  if (!view) throw std::runtime_error("the web view could not be created");

  if (setup.automation) {
    webkit_web_context_set_automation_allowed(context.get(), TRUE);
    // Each automation session that asks for a new web view is given this one; a failed handler
    // answers null.
    connect_signal(context.get(), "automation-started", "automation session",
                   [this](WebKitWebContext*, WebKitAutomationSession* session) {
                     connect_signal(session, "create-web-view", "automation view", nullptr,
                                    [this](WebKitAutomationSession*) { return view; });
                   });
  }
  // WebDriver's session end: the window goes without asking the page.
  connect_signal(view, "close", "view close", [this](WebKitWebView*) {
    if (window) gtk_widget_destroy(window);
  });
  guard_navigation();
  if (setup.on_title) {
    connect_signal(view, "notify::title", "title", [this](WebKitWebView* v, GParamSpec*) {
      const char* t = webkit_web_view_get_title(v);
      // A null title is reported as an empty string.
      setup.on_title(t ? t : "");
    });
  }

  window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (!window) throw std::runtime_error("the window could not be created");
  gtk_window_set_title(GTK_WINDOW(window), w.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), w.width, w.height);
  // Hints are set only when a minimum was given; a missing one is -1.
  if (w.min_width || w.min_height) {
    // As hints, so that the window manager holds a resize at the minimum too.
    GdkGeometry hints{};
    hints.min_width = w.min_width.value_or(-1);  // -1: what the view asks for
    hints.min_height = w.min_height.value_or(-1);
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  gtk_window_set_resizable(GTK_WINDOW(window), w.resizable);
  gtk_window_set_decorated(GTK_WINDOW(window), w.decorations);
  gtk_window_set_keep_above(GTK_WINDOW(window), w.always_on_top);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), w.skip_taskbar);
  gtk_window_set_accept_focus(GTK_WINDOW(window), w.focus);
  if (w.center) gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  if (w.maximized) gtk_window_maximize(GTK_WINDOW(window));
  if (w.fullscreen) gtk_window_fullscreen(GTK_WINDOW(window));
  // The pixels are wrapped, not copied, so the data behind icon_rgba must outlive the pixbuf that
  // the window keeps. Rows are 4 bytes per pixel: a 32×32 icon has a 128-byte stride and 4096
  // bytes.
  if (!w.icon_rgba.empty() && w.icon_width > 0 && w.icon_height > 0) {
    GBytes* bytes = g_bytes_new_static(w.icon_rgba.data(), w.icon_rgba.size());
    auto icon = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_bytes(
        bytes, GDK_COLORSPACE_RGB, TRUE, 8, w.icon_width, w.icon_height, w.icon_width * 4));
    g_bytes_unref(bytes);
    gtk_window_set_icon(GTK_WINDOW(window), icon.get());
  }
  // Clearing window and view makes close_window and the close guard do nothing afterwards;
  // gtk_main_quit makes run return.
  connect_signal(window, "destroy", "window destroy", [this](GtkWidget*) {
    window = nullptr;
    view = nullptr;
    gtk_main_quit();
  });
  guard_close();
  // The tracker follows the window's setting; its handlers are connected only when drops are
  // enabled.
  drops = DropTracker(w.drag_drop);
  if (w.drag_drop) connect_drops();
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  // The load starts before the window is shown, so the page begins loading while the window maps.
  webkit_web_view_load_uri(view, setup.start_url.c_str());
  gtk_widget_show(GTK_WIDGET(view));
  if (w.visible) gtk_widget_show(window);
  if (w.focus) gtk_widget_grab_focus(GTK_WIDGET(view));
}

// Navigations and new windows are judged by decide_policy (navigation_policy.h). A request that
// could not be judged is taken from the engine's default handler, which would let it through.
void Platform::Impl::guard_navigation() {
  // A TRUE return stops the engine's default handler; FALSE hands the request to it.
  connect_signal(
      view, "decide-policy", "navigation policy", TRUE,
      [this](WebKitWebView*, WebKitPolicyDecision* decision,
             WebKitPolicyDecisionType type) -> gboolean {
        // Any other decision type is a response, for which no URI is read and uri stays null.
        PolicyRequest kind = PolicyRequest::response;
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) kind = PolicyRequest::navigation;
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) kind = PolicyRequest::new_window;
        const char* uri = nullptr;
        if (kind != PolicyRequest::response) {
          WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
              WEBKIT_NAVIGATION_POLICY_DECISION(decision));
          WebKitURIRequest* request = webkit_navigation_action_get_request(action);
          uri = request ? webkit_uri_request_get_uri(request) : nullptr;
        }
        const std::string app = url_origin(setup.start_url);
        // engine_default leaves the request to WebKit; every other verdict ignores it.
        if (decide_policy(kind, uri, app) == PolicyVerdict::engine_default) return FALSE;
        webkit_policy_decision_ignore(decision);
        return TRUE;
      });

  // Unanswered calls and the close guard belong to the document that made them: a new one
  // (reload) or the end of the web process releases them.
  connect_signal(view, "load-changed", "page load", [this](WebKitWebView*, WebKitLoadEvent event) {
    // Committed is when the new document replaces the old, so calls and the guard of the previous
    // one are dropped then.
    if (event == WEBKIT_LOAD_COMMITTED) page_gone();
  });
  connect_signal(view, "web-process-terminated", "web process end",
                 [this](WebKitWebView*, WebKitWebProcessTerminationReason) { page_gone(); });
}

// The window manager's close, the close button and Ctrl+Q all arrive as a delete event
// (gtk_window_close sends one); WebDriver's session end is the view's "close" and never asks.
// A close that could not be judged goes ahead, as it would unguarded.
void Platform::Impl::guard_close() {
  // Returning FALSE lets GTK destroy the window. When the page has armed the guard, the event is
  // told to the page instead and TRUE keeps the window; the page may then ask for close_window.
  connect_signal(window, "delete-event", "close request", FALSE,
                 [this](GtkWidget*, GdkEvent*) -> gboolean {
                   if (!close_armed || !view) return FALSE;
                   compat::run_in_page(view, kCloseRequestedScript);
                   return TRUE;
                 });
  GtkAccelGroup* accels = gtk_accel_group_new();
  // Ctrl+Q goes through gtk_window_close so it becomes a delete event and meets the same guard.
  gtk_accel_group_connect(accels, GDK_KEY_q, GDK_CONTROL_MASK, GtkAccelFlags{},
                          guarded_closure("close shortcut", TRUE,
                                          [](GtkAccelGroup*, GObject* acceleratable, guint,
                                             GdkModifierType) -> gboolean {
                                            gtk_window_close(GTK_WINDOW(acceleratable));
                                            return TRUE;
                                          }));
  gtk_window_add_accel_group(GTK_WINDOW(window), accels);
  // The window keeps the accelerator group, so our reference is released.
  g_object_unref(accels);
}

void Platform::Impl::page_gone() {
  // Disarmed first, so the page that armed the guard no longer holds the window open while its
  // calls are released.
  close_armed = false;
  release_page_calls();
}

}  // namespace orlune::platform
