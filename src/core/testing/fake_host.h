// A ServiceHost for unit tests: nothing runs until the test says so.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/service.h"

namespace orlune::testing {

// One object plays every role: the host's accessors return *this, so a test drives the loop, the
// dialog and the launcher through the same instance.
class FakeHost final : public ServiceHost, MainLoop, FolderPicker, UriLauncher {
 public:
  // --- MainLoop
  void post(std::function<void()> task) override {
    // Locked so a worker thread under test can post while the test thread runs tasks.
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(task));
  }
  // Runs what was posted so far (and what those tasks post); returns how many ran.
  int run_posted() {
    int n = 0;
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard lock(mutex_);
        if (posted_.empty()) return n;
        task = std::move(posted_.front());
        posted_.pop_front();
      }
      // The task runs with the lock released, so it may post again; those tasks join the queue and
      // run within this same call.
      task();
      ++n;
    }
  }

  // --- FolderPicker: answers the next scripted pick (nullopt = cancel) and records the options.
  void pick_folder(FolderDialogOptions options,
                   std::function<void(std::optional<std::string>)> done) override {
    std::optional<std::string> answer;
    {
      std::lock_guard lock(mutex_);
      dialogs_.push_back(options);
      if (!picks_.empty()) {
        answer = picks_.front();
        picks_.pop_front();
      }
    }
    // done runs at once on the calling thread, after the lock is released; with no scripted pick
    // the answer is nullopt, as for a cancel.
    done(std::move(answer));
  }
  void script_pick(std::optional<std::string> answer) {
    std::lock_guard lock(mutex_);
    picks_.push_back(std::move(answer));
  }
  std::vector<FolderDialogOptions> dialogs() {
    std::lock_guard lock(mutex_);
    return dialogs_;
  }

  // --- UriLauncher: records the URI; fails with `launch_error` when set.
  std::optional<std::string> open_uri(const std::string& uri) override {
    std::lock_guard lock(mutex_);
    opened_.push_back(uri);
    // Every URI is recorded, even when the launch is reported as failed.
    return launch_error;
  }
  std::vector<std::string> opened() {
    std::lock_guard lock(mutex_);
    return opened_;
  }
  std::optional<std::string> launch_error;

  // --- ServiceHost
  MainLoop& main_loop() override { return *this; }
  FolderPicker& folder_picker() override { return *this; }
  UriLauncher& uri_launcher() override { return *this; }
  [[nodiscard]] ScopeEntries global_scope(std::string_view service) const override {
    auto it = scopes.find(std::string(service));
    // A service absent from scopes gets empty allow and deny lists.
    return it == scopes.end() ? ScopeEntries{} : it->second;
  }
  void on_paths_dropped(std::function<void(const std::vector<std::string>&)> listener) override {
    drop_listeners_.push_back(std::move(listener));
  }
  void drop(const std::vector<std::string>& paths) {
    // Listeners run in registration order, on the calling thread.
    for (auto& l : drop_listeners_) l(paths);
  }
  std::map<std::string, ScopeEntries> scopes;

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> posted_;
  // Scripted answers, consumed front first, one per dialog shown.
  std::deque<std::optional<std::string>> picks_;
  std::vector<FolderDialogOptions> dialogs_;
  std::vector<std::string> opened_;
  std::vector<std::function<void(const std::vector<std::string>&)>> drop_listeners_;
};

}  // namespace orlune::testing
