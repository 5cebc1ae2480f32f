// The application's permission configuration: every service command the page may call, each
// granted to the window "main" on the application's own pages, and the global scopes. These
// are what the default permission sets of the core services, the opener, the dialogs and the
// file system, plus the file system's exists / read_text_file / write_text_file / remove
// permissions, resolve to; the table is kept resolved so nothing is derived at start-up.
#include "orlune/context/permission_table.h"

#include <array>
#include <string_view>

namespace orlune::context {
namespace {

struct GrantedCommand {
  std::string_view service;
  std::string_view command;
  // One grant per permission that allows the command: the file system's default set and its
  // own allow- permission both reach `exists` and `read_text_file`.
  int grants = 1;
};

constexpr std::string_view kMainWindow = "main";

constexpr std::array kGranted = std::to_array<GrantedCommand>({
    {"app", "bundle_type"},
    {"app", "framework_version"},
    {"app", "identifier"},
    {"app", "name"},
    {"app", "register_listener"},
    {"app", "remove_listener"},
    {"app", "version"},

    {"dialog", "ask"},
    {"dialog", "confirm"},
    {"dialog", "message"},
    {"dialog", "open"},
    {"dialog", "save"},

    {"event", "emit"},
    {"event", "emit_to"},
    {"event", "listen"},
    {"event", "unlisten"},

    {"fs", "exists", 2},
    {"fs", "mkdir"},
    {"fs", "read_dir"},
    {"fs", "read_file"},
    {"fs", "read_text_file", 2},
    {"fs", "read_text_file_lines"},
    {"fs", "read_text_file_lines_next"},
    {"fs", "remove"},
    // Scope permissions listed among the commands of the default set; the service has no such
    // commands, so a call passes the table and then gets "not found".
    {"fs", "scope-app-index"},
    {"fs", "scope-app-recursive"},
    {"fs", "write_text_file"},

    {"image", "from_bytes"},
    {"image", "from_path"},
    {"image", "new"},
    {"image", "rgba"},
    {"image", "size"},

    {"menu", "append"},
    {"menu", "create_default"},
    {"menu", "get"},
    {"menu", "insert"},
    {"menu", "is_checked"},
    {"menu", "is_enabled"},
    {"menu", "items"},
    {"menu", "new"},
    {"menu", "popup"},
    {"menu", "prepend"},
    {"menu", "remove"},
    {"menu", "remove_at"},
    {"menu", "set_accelerator"},
    {"menu", "set_as_app_menu"},
    {"menu", "set_as_help_menu_for_nsapp"},
    {"menu", "set_as_window_menu"},
    {"menu", "set_as_windows_menu_for_nsapp"},
    {"menu", "set_checked"},
    {"menu", "set_enabled"},
    {"menu", "set_icon"},
    {"menu", "set_text"},
    {"menu", "text"},

    {"opener", "open_url"},
    {"opener", "reveal_item_in_dir"},

    {"path", "basename"},
    {"path", "dirname"},
    {"path", "extname"},
    {"path", "is_absolute"},
    {"path", "join"},
    {"path", "normalize"},
    {"path", "resolve"},
    {"path", "resolve_directory"},

    {"resources", "close"},

    {"tray", "get_by_id"},
    {"tray", "new"},
    {"tray", "remove_by_id"},
    {"tray", "set_icon"},
    {"tray", "set_icon_as_template"},
    {"tray", "set_menu"},
    {"tray", "set_show_menu_on_left_click"},
    {"tray", "set_temp_dir_path"},
    {"tray", "set_title"},
    {"tray", "set_tooltip"},
    {"tray", "set_visible"},

    {"webview", "get_all_webviews"},
    {"webview", "internal_toggle_devtools"},
    {"webview", "webview_position"},
    {"webview", "webview_size"},

    {"window", "available_monitors"},
    {"window", "current_monitor"},
    {"window", "cursor_position"},
    {"window", "get_all_windows"},
    {"window", "inner_position"},
    {"window", "inner_size"},
    {"window", "internal_toggle_maximize"},
    {"window", "is_always_on_top"},
    {"window", "is_closable"},
    {"window", "is_decorated"},
    {"window", "is_enabled"},
    {"window", "is_focused"},
    {"window", "is_fullscreen"},
    {"window", "is_maximizable"},
    {"window", "is_maximized"},
    {"window", "is_minimizable"},
    {"window", "is_minimized"},
    {"window", "is_resizable"},
    {"window", "is_visible"},
    {"window", "monitor_from_point"},
    {"window", "outer_position"},
    {"window", "outer_size"},
    {"window", "primary_monitor"},
    {"window", "scale_factor"},
    {"window", "theme"},
    {"window", "title"},
});

// The opener opens only what these admit; the file system starts with no path at all (the
// folder dialog adds chosen folders at run time).
constexpr std::array kOpenerUrls = std::to_array<std::string_view>(
    {"mailto:*", "tel:*", "http://*", "https://*"});

}  // namespace

CommandPermissionTable build_command_permission_table() {
  CommandPermissionTable table;
  for (const auto& entry : kGranted) {
    std::string key;
    key.reserve(kServiceKeyPrefix.size() + entry.service.size() + 1 + entry.command.size());
    key.append(kServiceKeyPrefix).append(entry.service).append("|").append(entry.command);
    auto& grants = table.allowed[std::move(key)];
    for (int i = 0; i < entry.grants; ++i) {
      CommandGrant grant;
      // Each grant compiles its own pattern, once, here.
      grant.windows.emplace_back(kMainWindow);
      grant.context = GrantContext{GrantContext::Kind::Local, std::nullopt};
      grants.push_back(std::move(grant));
    }
  }

  table.global_scopes.emplace("fs", ScopeLists{});
  ScopeLists opener;
  for (auto url : kOpenerUrls) {
    nlohmann::ordered_json entry = nlohmann::ordered_json::object();
    entry["url"] = std::string(url);
    opener.allow.push_back(std::move(entry));
  }
  table.global_scopes.emplace("opener", std::move(opener));
  table.checks_app_commands = false;
  return table;
}

}  // namespace orlune::context
