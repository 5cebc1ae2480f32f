// The build-time record handed to the window layer once at start-up: identity, the one window,
// security settings, package information, the default window icon, the embedded page and the
// permission state. Nothing in it is read from disk or the environment, and it never changes
// after start-up.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "orlune/context/asset_table.h"
#include "orlune/context/permission_table.h"

namespace orlune::context {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre;    // empty: no pre-release part
  std::string build;  // empty: no build part

  // Throws std::invalid_argument with a description when `text` is not a semantic version.
  static SemVer parse(std::string_view text);
  friend bool operator==(const SemVer&, const SemVer&) = default;
};

// An absolute URL, split enough for the development-server address.
struct Url {
  std::string scheme;
  std::string host;
  std::optional<std::uint16_t> port;
  std::string path;  // "/" when the text has none

  // Throws std::invalid_argument with a description when `text` is not an absolute URL.
  static Url parse(std::string_view text);
  [[nodiscard]] std::string to_string() const;
  friend bool operator==(const Url&, const Url&) = default;
};

struct LogicalPosition {
  double x = 0;
  double y = 0;
  friend bool operator==(const LogicalPosition&, const LogicalPosition&) = default;
};

struct Color {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Color&, const Color&) = default;
};

enum class Theme { Light, Dark };
enum class TitleBarStyle { Visible, Transparent, Overlay };
enum class BackgroundThrottling { Disabled, Suspend, Throttle };
enum class ScrollBarStyle { Default, FluentOverlay };

// Keeps the window inside the monitor's work area, with an optional margin.
struct PreventOverflow {
  double margin_width = 0;
  double margin_height = 0;
  friend bool operator==(const PreventOverflow&, const PreventOverflow&) = default;
};

// The one window. Member names are the keys of the window configuration; an empty optional
// means the setting is left unset.
struct WindowSettings {
  std::string label;
  bool create = true;
  std::string url;
  std::optional<std::string> userAgent;
  bool dragDropEnabled = true;
  bool center = false;
  std::optional<double> x;
  std::optional<double> y;
  double width = 800.0;   // inner area, logical pixels
  double height = 600.0;  // inner area, logical pixels
  std::optional<double> minWidth;
  std::optional<double> minHeight;
  std::optional<double> maxWidth;
  std::optional<double> maxHeight;
  std::optional<PreventOverflow> preventOverflow;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  std::string title;
  bool fullscreen = false;
  bool focus = true;
  bool focusable = true;
  bool transparent = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool alwaysOnBottom = false;
  bool alwaysOnTop = false;
  bool visibleOnAllWorkspaces = false;
  bool contentProtected = false;
  bool skipTaskbar = false;
  std::optional<std::string> windowClassname;
  std::optional<Theme> theme;
  TitleBarStyle titleBarStyle = TitleBarStyle::Visible;
  std::optional<LogicalPosition> trafficLightPosition;
  bool hiddenTitle = false;
  bool acceptFirstMouse = false;
  std::optional<std::string> tabbingIdentifier;
  std::optional<std::string> additionalBrowserArgs;
  bool shadow = true;
  std::optional<std::vector<std::string>> windowEffects;
  bool incognito = false;
  std::optional<std::string> parent;
  std::optional<Url> proxyUrl;
  bool zoomHotkeysEnabled = false;
  bool browserExtensionsEnabled = false;
  bool useHttpsScheme = false;
  std::optional<bool> devtools;
  std::optional<Color> backgroundColor;
  std::optional<BackgroundThrottling> backgroundThrottling;
  bool javascriptDisabled = false;
  bool allowLinkPreview = true;
  bool disableInputAccessoryView = false;
  std::optional<std::string> dataDirectory;
  std::optional<std::array<std::uint8_t, 16>> dataStoreIdentifier;
  ScrollBarStyle scrollBarStyle = ScrollBarStyle::Default;
};

struct AssetProtocolSettings {
  bool enable = false;
  std::vector<std::string> scope;  // path patterns; empty
};

struct SecuritySettings {
  std::optional<std::string> csp;      // none: no policy header, no page rewriting
  std::optional<std::string> dev_csp;  // none
  bool freeze_prototype = false;
  AssetProtocolSettings asset_protocol;
  std::vector<std::pair<std::string, std::string>> headers;  // extra response headers: none
  std::vector<std::string> capabilities;                     // none: permissions come resolved
};

struct AppSettings {
  std::vector<WindowSettings> windows;  // exactly one
  SecuritySettings security;
  bool tray_icon = false;
  bool with_global_api = false;  // the framework's page API is not a page global
  bool macos_private_api = false;
};

struct BuildSettings {
  std::string frontend_dist;  // "../dist": the built page the asset table is made from
  Url dev_url;                // only a development build loads the page from there
};

struct BundleSettings {
  std::vector<std::string> icon;  // packaging only, in this order
};

struct AppConfiguration {
  std::string product_name;
  std::string version;
  std::string identifier;
  AppSettings app;
  std::map<std::string, nlohmann::ordered_json, std::less<>> plugins;  // empty: no service config
  BuildSettings build;
  BundleSettings bundle;
};

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
  std::string package_name;
};

// 8-bit RGBA, rows top to bottom.
struct RgbaImage {
  std::span<const std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

enum class PagePattern { Plain, Isolation };

struct AppContext {
  AppConfiguration config;
  PackageInfo package_info;
  AssetTable assets;
  RgbaImage default_window_icon;  // 32 x 32 application logo, fully opaque
  std::optional<RgbaImage> app_icon;
  PermissionState permission_state;
  PagePattern page_pattern = PagePattern::Plain;
  std::vector<std::string> global_api_scripts;  // none
};

// Assembles the record. Throws std::invalid_argument only if a built-in value fails to parse
// (the version, the development-server address, a window pattern), which the values here
// never do; the context thread turns that into its fatal report.
AppContext build_app_context();

// The context thread's whole work: returns `build_app_context()` unchanged.
AppContext context_thread_body();

// The 32 x 32 RGBA logo that becomes every window's default icon (4,096 bytes).
RgbaImage default_window_icon();

}  // namespace orlune::context
