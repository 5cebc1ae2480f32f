// What the platform layer offers to plain C++ code, without GTK types. The GTK implementation
// lives in src/platform/; tests use fakes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orlune {

// Runs tasks on the UI thread's main loop.
class MainLoop {
 public:
  virtual ~MainLoop() = default;
  // Callable from any thread. Tasks run in posting order; a task must not throw (an escaping
  // exception is reported and ends the process, it never crosses into GTK).
  virtual void post(std::function<void()> task) = 0;
};

struct FolderDialogOptions {
  std::string window_label = "main";  // the dialog is modal to this window
  std::optional<std::string> title;
  std::optional<std::string> default_path;
  std::optional<bool> can_create_directories;
};

class FolderPicker {
 public:
  virtual ~FolderPicker() = default;
  // UI thread only. Shows a modal folder chooser and returns at once; `done` runs exactly once
  // on the UI thread with the chosen folder's path, or nullopt when the dialog was cancelled or
  // could not be shown.
  virtual void pick_folder(FolderDialogOptions options,
                           std::function<void(std::optional<std::string>)> done) = 0;
};

class UriLauncher {
 public:
  virtual ~UriLauncher() = default;
  // Any thread. Hands `uri` to the desktop's default handler and returns once the request was
  // taken (not when the handler finishes). The uri is never interpreted by a shell.
  // Returns the system's error text on failure.
  virtual std::optional<std::string> open_uri(const std::string& uri) = 0;
};

}  // namespace orlune
