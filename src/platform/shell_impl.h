// The GTK and WebKit side of Platform, shared by the files that make it up: shell.cpp (window,
// view, navigation and close guards), transports.cpp (the page's calls over both transports),
// folder_dialog.cpp and drops.cpp. Internal to src/platform/.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "channel/channel.h"
#include "channel/wire.h"
#include "platform/burst_watch.h"
#include "platform/call_book.h"
#include "platform/drop_tracker.h"
#include "platform/gobject_ptr.h"
#include "platform/shell.h"
#include "platform/signals.h"

namespace orlune::platform {

// Calls with a wrong invoke key kept unanswered while their page lives (about 10 KB each).
inline constexpr std::size_t kMaxParkedCalls = 64;
// Calls after which an idle moment returns the allocator's freed memory to the system.
inline constexpr std::size_t kTrimAfterCalls = 1000;

class GtkMainLoop final : public MainLoop {
 public:
  void post(std::function<void()> task) override;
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

  // --- FolderPicker (folder_dialog.cpp)
  void pick_folder(FolderDialogOptions options,
                   std::function<void(std::optional<std::string>)> done) override;

  // --- UriLauncher
  std::optional<std::string> open_uri(const std::string& uri) override;

  // --- WindowControl
  void set_close_guard(bool armed) override { close_armed = armed; }
  void close_window() override;

  // --- Window and web view (shell.cpp)
  void create_window();
  void guard_navigation();
  void guard_close();
  void page_gone();

  // --- Drops of files and folders onto the window (drops.cpp)
  void connect_drops();

  // --- The page's calls (transports.cpp)
  void connect_transports();
  void release_page_calls();
  void call_answered();
  void schedule_trim();
  void on_asset_request(WebKitURISchemeRequest* request);
  void on_ipc_request(WebKitURISchemeRequest* request);
  void on_ipc_call(GObjectPtr<WebKitURISchemeRequest> request, channel::HttpRequest http);
  void on_posted_message(JSCValue* value, WebKitScriptMessageReply* reply);
};

}  // namespace orlune::platform
