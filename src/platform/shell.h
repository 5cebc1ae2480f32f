// The window, its web view and the main loop. The only header of src/platform/ that plain
// code includes; it names no GTK or WebKit type.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/platform_api.h"

namespace orlune {
class Channel;
}

namespace orlune::platform {

struct AssetAnswer {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::uint8_t> body;
};

struct WindowOptions {
  std::string label = "main";
  std::string title;
  int width = 800;  // inner area, logical pixels
  int height = 600;
  // The smallest inner area the window manager and a resize may leave (unset: the toolkit's).
  std::optional<int> min_width;
  std::optional<int> min_height;
  bool resizable = true;
  bool decorations = true;
  bool maximized = false;
  bool fullscreen = false;
  bool visible = true;
  bool focus = true;
  bool center = false;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool drag_drop = true;
  std::span<const std::uint8_t> icon_rgba;  // 8-bit RGBA, may be empty
  int icon_width = 0;
  int icon_height = 0;
};

struct ShellSetup {
  WindowOptions window;
  std::string start_url;                  // "orlune://localhost/index.html"
  std::vector<std::string> page_scripts;  // bridge first, then the services' scripts
  std::function<AssetAnswer(std::string_view uri)> serve_asset;
  Channel* channel = nullptr;
  bool automation = false;               // allow WebDriver sessions
  bool accelerated_compositing = false;  // off: software rendering without a compositor
  std::string data_dir;                  // web view data (local storage ...)
  std::string cache_dir;
  // Reports the page title whenever it changes (bench runs only).
  std::function<void(std::string_view)> on_title;
};

// The platform objects that exist before the window: usable from registration on.
class Platform {
 public:
  Platform();
  ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  MainLoop& main_loop();
  FolderPicker& folder_picker();
  UriLauncher& uri_launcher();
  WindowControl& window_control();
  void on_paths_dropped(std::function<void(const std::vector<std::string>&)> listener);
  // Environment variables set for this process alone: programs it opens URIs with go without.
  void keep_from_launched(std::vector<std::string> names);

  // Opens the display. Returns the reason when there is none.
  std::optional<std::string> init_windowing(int& argc, char**& argv);

  // Runs the loop: once it is ready the window and web view are created; a failure there is
  // reported through `on_setup_failure` (which must not return). Returns the loop's exit code
  // when the last window closed.
  int run(ShellSetup setup, std::function<void(const std::string&)> on_setup_failure);

  // Test seam (only with --automation and ORLUNE_TEST_FOLDER_PICK): the folder picker answers
  // `answer` (empty text: cancelled) without showing a dialog.
  void script_folder_pick(std::optional<std::string> answer);

  // Calls held without an answer (wrong invoke key) for the current page; the probe build
  // reports it to the tests.
  [[nodiscard]] std::size_t unanswered_calls() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The per-user directories of the desktop (XDG), as the web view's storage uses them.
std::string user_data_dir();
std::string user_cache_dir();

}  // namespace orlune::platform
