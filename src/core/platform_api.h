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

// The main window's closing, as the shell's own commands drive it.
class WindowControl {
 public:
  virtual ~WindowControl() = default;
  // UI thread. While armed, a request to close the window (its close button, the window
  // manager's close, Ctrl+Q) leaves it open and tells the page instead; a new document or the
  // end of the web process disarms it.
  virtual void set_close_guard(bool armed) = 0;
  // UI thread. Closes the window whatever the guard, once the current call has returned; the
  // loop then ends and the process exits.
  virtual void close_window() = 0;
};

}  // namespace orlune
