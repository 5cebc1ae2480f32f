#include "platform/shell.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gunixinputstream.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <future>
#include <map>
#include <mutex>

#include "channel/channel.h"
#include "channel/wire.h"
#include "core/fatal.h"
#include "platform/body_reader.h"
#include "platform/burst_watch.h"
#include "platform/call_book.h"
#include "platform/compat.h"
#include "platform/drop_tracker.h"
#include "platform/drop_uris.h"
#include "platform/folder_choice.h"
#include "platform/gobject_ptr.h"
#include "platform/navigation_policy.h"
#include "platform/windowing_failure.h"

namespace orlune::platform {
namespace {

constexpr const char* kAppScheme = "orlune";
constexpr const char* kIpcScheme = "orlune-ipc";  // channel::kIpcScheme, as a C string
constexpr const char* kMessageHandler = "orlune";
// Calls with a wrong invoke key kept unanswered while their page lives (about 10 KB each).
constexpr std::size_t kMaxParkedCalls = 64;
// Calls after which an idle moment returns the allocator's freed memory to the system.
constexpr std::size_t kTrimAfterCalls = 1000;
constexpr guint kQuietMs = 500;
// How a parked call is finished once its page is gone; nobody reads it.
constexpr const char* kPageGone = "the page that made the call is gone";
// What the page hears when a close is asked for while the guard is armed.
constexpr const char* kCloseRequestedScript =
    "window.dispatchEvent(new Event('orlune-close-requested'));";

static_assert(kDialogAccepted == GTK_RESPONSE_ACCEPT &&
              kDialogDeleted == GTK_RESPONSE_DELETE_EVENT &&
              kDialogCancelled == GTK_RESPONSE_CANCEL);

// No C++ exception may unwind into GTK: every callback body runs through this.
template <class F>
void guarded(const char* where, F&& body) noexcept {
  try {
    body();
  } catch (const std::exception& e) {
    fatal(std::string(where) + ": " + e.what());
  } catch (...) {
    fatal(std::string(where) + ": unknown exception");
  }
}

GBytes* to_gbytes(std::vector<std::uint8_t> data) {
  auto* heap = new std::vector<std::uint8_t>(std::move(data));
  return g_bytes_new_with_free_func(
      heap->data(), heap->size(),
      [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, heap);
}

void finish_request(WebKitURISchemeRequest* request, AssetAnswer answer) {
  const gsize size = answer.body.size();
  GBytes* bytes = to_gbytes(std::move(answer.body));
  auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status), nullptr);
  // Once a header map is set, Content-Type must be in it to be visible to the page.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : answer.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) {
      webkit_uri_scheme_response_set_content_type(response.get(), value.c_str());
    }
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the map
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

class GtkMainLoop final : public MainLoop {
 public:
  void post(std::function<void()> task) override {
    auto* heap = new std::function<void()>(std::move(task));
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
          guarded("main loop task", [&] { (*static_cast<std::function<void()>*>(data))(); });
          return G_SOURCE_REMOVE;
        },
        heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    g_source_attach(source, g_main_context_default());
    g_source_unref(source);
  }
};

// A posted message's reply handle and the page context it answers into; one owner each.
class OwnedReply {
 public:
  OwnedReply(WebKitScriptMessageReply* reply, GObjectPtr<JSCContext> js)
      : reply_(webkit_script_message_reply_ref(reply)), js_(std::move(js)) {}
  OwnedReply(const OwnedReply&) = delete;
  OwnedReply& operator=(const OwnedReply&) = delete;
  OwnedReply(OwnedReply&& o) noexcept
      : reply_(std::exchange(o.reply_, nullptr)), js_(std::move(o.js_)) {}
  OwnedReply& operator=(OwnedReply&& o) noexcept {
    if (this != &o) {
      if (reply_) webkit_script_message_reply_unref(reply_);
      reply_ = std::exchange(o.reply_, nullptr);
      js_ = std::move(o.js_);
    }
    return *this;
  }
  ~OwnedReply() {
    if (reply_) webkit_script_message_reply_unref(reply_);
  }
  // Settles the message with an error, for the engine's sake: its page is gone.
  void fail(const char* text) { webkit_script_message_reply_return_error_message(reply_, text); }
  void send(const std::string& text) {
    auto v = GObjectPtr<JSCValue>::adopt(jsc_value_new_string(js_.get(), text.c_str()));
    webkit_script_message_reply_return_value(reply_, v.get());
  }

 private:
  WebKitScriptMessageReply* reply_;
  GObjectPtr<JSCContext> js_;
};

}  // namespace

struct Platform::Impl final : FolderPicker, UriLauncher, WindowControl {
  GtkMainLoop loop;
  std::vector<std::function<void(const std::vector<std::string>&)>> drop_listeners;
  std::optional<std::optional<std::string>> scripted_pick;
  std::vector<std::string> launch_unset;  // set for this process only, not for what it launches
  DropTracker drops{false};               // set from the window's drag-and-drop setting

  ShellSetup setup;
  std::function<void(const std::string&)> on_setup_failure;
  GObjectPtr<WebKitWebContext> context;
  GObjectPtr<WebKitUserContentManager> content;
  GtkWidget* window = nullptr;  // owned by GTK's toplevel list until destroyed
  WebKitWebView* view = nullptr;

  // Calls waiting for their answer, of both transports. One that will never be answered (wrong
  // invoke key) is parked, because releasing it would let the engine settle the page's call
  // (see CallBook); a new document releases the parked ones.
  CallBook<GObjectPtr<WebKitURISchemeRequest>> requests{kMaxParkedCalls};
  CallBook<OwnedReply> replies{kMaxParkedCalls};
  BurstWatch burst{kTrimAfterCalls};
  bool trim_scheduled = false;
  gint64 last_answer_us = 0;  // monotonic time of the latest answer
  // Armed by the page; only the page that armed it can answer the question, so a new document
  // or the end of its process disarms it.
  bool close_armed = false;

  // --- FolderPicker
  void pick_folder(FolderDialogOptions options,
                   std::function<void(std::optional<std::string>)> done) override {
    if (scripted_pick) {
      done(scripted_folder(*scripted_pick));
      return;
    }
    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        options.title ? options.title->c_str() : nullptr, window ? GTK_WINDOW(window) : nullptr,
        GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancel", GTK_RESPONSE_CANCEL, "_Select",
        GTK_RESPONSE_ACCEPT, nullptr);
    if (!dialog) {
      done(std::nullopt);
      return;
    }
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    if (options.default_path) {
      gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), options.default_path->c_str());
    }
    if (options.can_create_directories) {
      gtk_file_chooser_set_create_folders(GTK_FILE_CHOOSER(dialog),
                                          *options.can_create_directories);
    }
    auto* cb = new std::function<void(std::optional<std::string>)>(std::move(done));
    g_signal_connect_data(
        dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
          guarded("folder dialog", [&] {
            auto* fn = static_cast<std::function<void(std::optional<std::string>)>*>(data);
            char* path = response == GTK_RESPONSE_ACCEPT
                             ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d))
                             : nullptr;
            std::optional<std::string> chosen = chosen_folder(response, path);
            g_free(path);
            auto run = std::move(*fn);
            *fn = nullptr;
            gtk_widget_destroy(GTK_WIDGET(d));
            if (run) run(std::move(chosen));
          });
        }),
        cb,
        [](gpointer data, GClosure*) {
          auto* fn = static_cast<std::function<void(std::optional<std::string>)>*>(data);
          // A dialog destroyed without a response (its window closed) still answers once.
          if (*fn) (*fn)(std::nullopt);
          delete fn;
        },
        GConnectFlags{});
    gtk_widget_show(dialog);
  }

  // --- UriLauncher
  std::optional<std::string> open_uri(const std::string& uri) override {
    auto launch = [uri, unset = launch_unset]() -> std::optional<std::string> {
      auto launch_context = GObjectPtr<GAppLaunchContext>::adopt(g_app_launch_context_new());
      for (const std::string& name : unset)
        g_app_launch_context_unsetenv(launch_context.get(), name.c_str());
      GError* err = nullptr;
      if (g_app_info_launch_default_for_uri(uri.c_str(), launch_context.get(), &err))
        return std::nullopt;
      std::string text = err ? err->message : "failed to open the URI";
      if (err) g_error_free(err);
      return text;
    };
    if (g_main_context_is_owner(g_main_context_default())) return launch();
    auto result = std::make_shared<std::promise<std::optional<std::string>>>();
    auto answer = result->get_future();
    loop.post([launch, result] { result->set_value(launch()); });
    return answer.get();
  }

  // --- WindowControl
  void set_close_guard(bool armed) override { close_armed = armed; }
  void close_window() override {
    // Later, from the loop: the call that asked is still being answered through the web view.
    loop.post([this] {
      if (window) gtk_widget_destroy(window);
    });
  }

  // --- Drops of files and folders onto the window
  void connect_drops();

  // --- Window and web view
  void create_window();
  void guard_navigation();
  void guard_close();
  void page_gone();
  void release_page_calls();
  void call_answered();
  void schedule_trim();
  void on_asset_request(WebKitURISchemeRequest* request);
  void on_ipc_request(WebKitURISchemeRequest* request);
  void on_ipc_call(GObjectPtr<WebKitURISchemeRequest> request, channel::HttpRequest http);
  void on_posted_message(JSCValue* value, WebKitScriptMessageReply* reply);
};

Platform::Platform() : impl_(std::make_unique<Impl>()) {}
Platform::~Platform() = default;

MainLoop& Platform::main_loop() { return impl_->loop; }
FolderPicker& Platform::folder_picker() { return *impl_; }
UriLauncher& Platform::uri_launcher() { return *impl_; }
WindowControl& Platform::window_control() { return *impl_; }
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
  return impl_->requests.parked() + impl_->replies.parked();
}

std::optional<std::string> Platform::init_windowing(int& argc, char**& argv) {
  if (gtk_init_check(&argc, &argv)) return std::nullopt;
  return no_display_reason(gdk_get_display_arg_name(), std::getenv("WAYLAND_DISPLAY"),
                           std::getenv("DISPLAY"));
}

std::string user_data_dir() { return g_get_user_data_dir(); }
std::string user_cache_dir() { return g_get_user_cache_dir(); }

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
  const WindowSpec& w = setup.window;

  auto data_manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(
      compat::persistent_data_manager(setup.data_dir.c_str(), setup.cache_dir.c_str()));
  context = GObjectPtr<WebKitWebContext>::adopt(
      webkit_web_context_new_with_website_data_manager(data_manager.get()));
  if (!context) throw std::runtime_error("the web context could not be created");
  webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
  for (const char* scheme : {kAppScheme, kIpcScheme}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
  webkit_web_context_register_uri_scheme(
      context.get(), kAppScheme,
      [](WebKitURISchemeRequest* r, gpointer self) {
        guarded("asset request", [&] { static_cast<Impl*>(self)->on_asset_request(r); });
      },
      this, nullptr);
  webkit_web_context_register_uri_scheme(
      context.get(), kIpcScheme,
      [](WebKitURISchemeRequest* r, gpointer self) {
        guarded("command request", [&] { static_cast<Impl*>(self)->on_ipc_request(r); });
      },
      this, nullptr);

  content = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  for (const auto& source : setup.page_scripts) {
    WebKitUserScript* script = webkit_user_script_new(
        source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content.get(), script);
    webkit_user_script_unref(script);
  }
  g_signal_connect(content.get(), "script-message-with-reply-received::orlune",
                   G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value,
                                  WebKitScriptMessageReply* reply, gpointer self) -> gboolean {
                     guarded("posted message",
                             [&] { static_cast<Impl*>(self)->on_posted_message(value, reply); });
                     return TRUE;
                   }),
                   this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content.get(),
                                                                         kMessageHandler, nullptr);

  auto settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
  webkit_settings_set_hardware_acceleration_policy(
      settings.get(), setup.accelerated_compositing ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                                    : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_developer_extras(settings.get(), FALSE);

  view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(),
                                      "user-content-manager", content.get(), "settings",
                                      settings.get(), "is-controlled-by-automation",
                                      setup.automation ? TRUE : FALSE, nullptr));
  if (!view) throw std::runtime_error("the web view could not be created");

  if (setup.automation) {
    webkit_web_context_set_automation_allowed(context.get(), TRUE);
    g_signal_connect(
        context.get(), "automation-started",
        G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
          g_signal_connect(session, "create-web-view",
                           G_CALLBACK(+[](WebKitAutomationSession*, gpointer s) -> WebKitWebView* {
                             return static_cast<Impl*>(s)->view;
                           }),
                           self);
        }),
        this);
  }
  g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer self) {
                     auto* impl = static_cast<Impl*>(self);
                     if (impl->window) gtk_widget_destroy(impl->window);
                   }),
                   this);
  guard_navigation();
  if (setup.on_title) {
    g_signal_connect(view, "notify::title",
                     G_CALLBACK(+[](WebKitWebView* v, GParamSpec*, gpointer self) {
                       guarded("title", [&] {
                         const char* t = webkit_web_view_get_title(v);
                         static_cast<Impl*>(self)->setup.on_title(t ? t : "");
                       });
                     }),
                     this);
  }

  window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (!window) throw std::runtime_error("the window could not be created");
  gtk_window_set_title(GTK_WINDOW(window), w.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), w.width, w.height);
  gtk_window_set_resizable(GTK_WINDOW(window), w.resizable);
  gtk_window_set_decorated(GTK_WINDOW(window), w.decorations);
  gtk_window_set_keep_above(GTK_WINDOW(window), w.always_on_top);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), w.skip_taskbar);
  gtk_window_set_accept_focus(GTK_WINDOW(window), w.focus);
  if (w.center) gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  if (w.maximized) gtk_window_maximize(GTK_WINDOW(window));
  if (w.fullscreen) gtk_window_fullscreen(GTK_WINDOW(window));
  if (!w.icon_rgba.empty() && w.icon_width > 0 && w.icon_height > 0) {
    GBytes* bytes = g_bytes_new_static(w.icon_rgba.data(), w.icon_rgba.size());
    auto icon = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_bytes(
        bytes, GDK_COLORSPACE_RGB, TRUE, 8, w.icon_width, w.icon_height, w.icon_width * 4));
    g_bytes_unref(bytes);
    gtk_window_set_icon(GTK_WINDOW(window), icon.get());
  }
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     auto* impl = static_cast<Impl*>(self);
                     impl->window = nullptr;
                     impl->view = nullptr;
                     gtk_main_quit();
                   }),
                   this);
  guard_close();
  drops = DropTracker(w.drag_drop);
  if (w.drag_drop) connect_drops();
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  webkit_web_view_load_uri(view, setup.start_url.c_str());
  gtk_widget_show(GTK_WIDGET(view));
  if (w.visible) gtk_widget_show(window);
  if (w.focus) gtk_widget_grab_focus(GTK_WIDGET(view));
}

// Navigations and new windows are judged by decide_policy (navigation_policy.h).
void Platform::Impl::guard_navigation() {
  g_signal_connect(
      view, "decide-policy",
      G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                     gpointer self) -> gboolean {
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
        const std::string app = url_origin(static_cast<Impl*>(self)->setup.start_url);
        if (decide_policy(kind, uri, app) == PolicyVerdict::engine_default) return FALSE;
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }),
      this);

  // Unanswered calls and the close guard belong to the document that made them: a new one
  // (reload) or the end of the web process releases them.
  g_signal_connect(view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                     if (event == WEBKIT_LOAD_COMMITTED) static_cast<Impl*>(self)->page_gone();
                   }),
                   this);
  g_signal_connect(view, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason,
                                  gpointer self) { static_cast<Impl*>(self)->page_gone(); }),
                   this);
}

// The window manager's close, the close button and Ctrl+Q all arrive as a delete event
// (gtk_window_close sends one); WebDriver's session end is the view's "close" and never asks.
void Platform::Impl::guard_close() {
  g_signal_connect(window, "delete-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     auto* impl = static_cast<Impl*>(self);
                     if (!impl->close_armed || !impl->view) return FALSE;
                     compat::run_in_page(impl->view, kCloseRequestedScript);
                     return TRUE;
                   }),
                   this);
  GtkAccelGroup* accels = gtk_accel_group_new();
  gtk_accel_group_connect(
      accels, GDK_KEY_q, GDK_CONTROL_MASK, GtkAccelFlags{},
      g_cclosure_new(G_CALLBACK(+[](GtkAccelGroup*, GObject* acceleratable, guint, GdkModifierType,
                                    gpointer) -> gboolean {
                       gtk_window_close(GTK_WINDOW(acceleratable));
                       return TRUE;
                     }),
                     nullptr, nullptr));
  gtk_window_add_accel_group(GTK_WINDOW(window), accels);
  g_object_unref(accels);
}

void Platform::Impl::page_gone() {
  close_armed = false;
  release_page_calls();
}

// Finished, not just let go: the engine keeps an unfinished request's record (about 10 kB) for
// as long as it lives. The memory freed then goes back as after a burst of answers.
void Platform::Impl::release_page_calls() {
  std::size_t released = requests.page_gone([](GObjectPtr<WebKitURISchemeRequest> request) {
    GError* err = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, kPageGone);
    webkit_uri_scheme_request_finish_error(request.get(), err);
    g_error_free(err);
  });
  released += replies.page_gone([](OwnedReply reply) { reply.fail(kPageGone); });
  if (released == 0) return;
  last_answer_us = g_get_monotonic_time();
  schedule_trim();
}

void Platform::Impl::call_answered() {
  last_answer_us = g_get_monotonic_time();
  if (burst.answered(requests.waiting() + replies.waiting())) schedule_trim();
}

void Platform::Impl::schedule_trim() {
  if (trim_scheduled) return;
  trim_scheduled = true;
  // Once no call has been answered for half a second, below the engine's own work: a burst often
  // comes in waves, and the engine lets go of a call's objects only after its answer.
  g_timeout_add_full(
      G_PRIORITY_LOW, kQuietMs,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<Impl*>(data);
        if (g_get_monotonic_time() - self->last_answer_us < gint64{kQuietMs} * 1000) {
          return G_SOURCE_CONTINUE;
        }
        self->trim_scheduled = false;
        malloc_trim(0);
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

// With drag-and-drop on, a drop of files is taken before the web view sees it and its paths go
// to the drop listeners; the engine would otherwise open the dropped file as a page. Drags within
// the page (text, elements) carry no uri-list and stay with the engine. The uri-list is fetched
// at release time, so the engine's own data requests during the motion are left alone. With the
// setting off none of this is connected: the engine handles the drop, and the navigation guard
// keeps the page.
void Platform::Impl::connect_drops() {
  g_signal_connect(view, "drag-drop",
                   G_CALLBACK(+[](GtkWidget* widget, GdkDragContext* ctx, gint, gint, guint time,
                                  gpointer self) -> gboolean {
                     auto* impl = static_cast<Impl*>(self);
                     GdkAtom uri_list = gdk_atom_intern_static_string("text/uri-list");
                     bool has_uris = false;
                     for (GList* t = gdk_drag_context_list_targets(ctx); t; t = t->next) {
                       if (GDK_POINTER_TO_ATOM(t->data) == uri_list) has_uris = true;
                     }
                     if (!impl->drops.released(ctx, has_uris)) return FALSE;
                     gtk_drag_get_data(widget, ctx, uri_list, time);
                     return TRUE;
                   }),
                   this);
  g_signal_connect(view, "drag-data-received",
                   G_CALLBACK(+[](GtkWidget* widget, GdkDragContext* ctx, gint, gint,
                                  GtkSelectionData* data, guint, guint time, gpointer self) {
                     auto* impl = static_cast<Impl*>(self);
                     if (!impl->drops.awaits_data(ctx)) return;
                     g_signal_stop_emission_by_name(widget, "drag-data-received");
                     guarded("file drop", [&] {
                       std::vector<std::string> uris;
                       if (gchar** list = gtk_selection_data_get_uris(data)) {
                         for (gchar** u = list; *u; ++u) uris.emplace_back(*u);
                         g_strfreev(list);
                       }
                       auto paths = impl->drops.take(ctx, dropped_paths(uris));
                       if (!paths) return;
                       gtk_drag_finish(ctx, !paths->empty(), FALSE, time);
                       if (!paths->empty()) {
                         for (auto& listener : impl->drop_listeners) listener(*paths);
                       }
                     });
                   }),
                   this);
}

void Platform::Impl::on_asset_request(WebKitURISchemeRequest* request) {
  AssetAnswer answer = setup.serve_asset(webkit_uri_scheme_request_get_uri(request));
  finish_request(request, std::move(answer));
}

namespace {

void finish_http(WebKitURISchemeRequest* request, channel::HttpAnswer answer) {
  finish_request(request,
                 AssetAnswer{answer.status, std::move(answer.headers), std::move(answer.body)});
}

// Probe builds only: a stream whose every read fails (reading a directory gives EISDIR).
GInputStream* failing_stream() {
  const int dir = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return dir >= 0 ? g_unix_input_stream_new(dir, TRUE) : nullptr;
}

}  // namespace

void Platform::Impl::on_ipc_request(WebKitURISchemeRequest* request) {
  if (setup.fail_ipc_scheme) {
    GError* err = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "IPC scheme disabled");
    webkit_uri_scheme_request_finish_error(request, err);
    g_error_free(err);
    return;
  }
  channel::HttpRequest http;
  http.method = compat::request_method(request);
  http.url = webkit_uri_scheme_request_get_uri(request);
  if (SoupMessageHeaders* h = webkit_uri_scheme_request_get_http_headers(request)) {
    // Counted first: a call has about ten headers, and growing the list one at a time would
    // move every copied name and value several times over.
    SoupMessageHeadersIter it;
    const char* name = nullptr;
    const char* value = nullptr;
    std::size_t count = 0;
    soup_message_headers_iter_init(&it, h);
    while (soup_message_headers_iter_next(&it, &name, &value)) ++count;
    std::vector<std::pair<std::string, std::string>> fields;
    fields.reserve(count);
    soup_message_headers_iter_init(&it, h);
    while (soup_message_headers_iter_next(&it, &name, &value)) fields.emplace_back(name, value);
    http.headers = Headers(std::move(fields));
  }
  auto owned = GObjectPtr<WebKitURISchemeRequest>::ref(request);
  GInputStream* body = http.method == "POST" ? compat::request_body(request) : nullptr;
  if (!body) {
    on_ipc_call(std::move(owned), std::move(http));
    return;
  }
  // A body beyond one chunk is read in chunks from the loop, so a large write leaves the page and
  // every other call running meanwhile; calls are therefore processed when their body is
  // complete (a small one at once).
  auto stream = GObjectPtr<GInputStream>::adopt(body);
  if (setup.fail_raw_body_read) {
    const std::string* type = http.headers.find("Content-Type");
    if (type && *type == "application/octet-stream") {
      if (GInputStream* failing = failing_stream())
        stream = GObjectPtr<GInputStream>::adopt(failing);
    }
  }
  const auto length = parse_content_length(http.headers.find("Content-Length"));
  auto pending =
      std::make_shared<std::pair<GObjectPtr<WebKitURISchemeRequest>, channel::HttpRequest>>(
          std::move(owned), std::move(http));
  read_call_body_async(stream.get(), length,
                       [this, pending](std::variant<Bytes, channel::HttpAnswer> read) {
                         guarded("command request", [&] {
                           auto& [req, call] = *pending;
                           if (auto* refusal = std::get_if<channel::HttpAnswer>(&read)) {
                             finish_http(req.get(), std::move(*refusal));
                             return;
                           }
                           call.body = std::move(std::get<Bytes>(read));
                           on_ipc_call(std::move(req), std::move(call));
                         });
                       });
}

void Platform::Impl::on_ipc_call(GObjectPtr<WebKitURISchemeRequest> request,
                                 channel::HttpRequest http) {
  auto parsed = channel::read_ipc_request(std::move(http));
  if (auto* answer = std::get_if<channel::HttpAnswer>(&parsed)) {
    finish_http(request.get(), std::move(*answer));
    return;
  }
  if (!view || webkit_uri_scheme_request_get_web_view(request.get()) != view) {
    finish_http(request.get(), channel::ipc_unreadable("failed to acquire webview reference"));
    return;
  }
  auto& wire = std::get<channel::WireCall>(parsed);
  const std::uint64_t id = requests.open(std::move(request));
  burst.opened();
  IncomingCall call{std::move(wire), setup.window.label, setup.window.label, {}};
  call.page_url = call.wire.origin;
  const bool taken = setup.channel->process(std::move(call), [this, id](Outcome outcome) {
    if (auto req = requests.answer(id))
      finish_http(req->get(), channel::ipc_answer(std::move(outcome)));
    call_answered();
  });
  if (!taken) requests.never_answered(id);
}

void Platform::Impl::on_posted_message(JSCValue* value, WebKitScriptMessageReply* reply) {
  OwnedReply owned(reply, GObjectPtr<JSCContext>::ref(jsc_value_get_context(value)));
  std::string text;
  if (jsc_value_is_string(value)) {
    char* s = jsc_value_to_string(value);
    text = s ? s : "";
    g_free(s);
  }
  auto parsed = channel::read_posted_message(text);
  if (auto* reason = std::get_if<std::string>(&parsed)) {
    owned.send(channel::posted_console_error(*reason));
    return;
  }
  const std::uint64_t id = replies.open(std::move(owned));
  burst.opened();
  IncomingCall call{
      std::move(std::get<channel::WireCall>(parsed)), setup.window.label, setup.window.label, {}};
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  call.page_url = uri ? uri : "";
  call.wire.origin = call.page_url;
  const bool taken = setup.channel->process(std::move(call), [this, id](const Outcome& outcome) {
    if (auto r = replies.answer(id)) r->send(channel::posted_answer(outcome));
    call_answered();
  });
  if (!taken) replies.never_answered(id);
}

}  // namespace orlune::platform
