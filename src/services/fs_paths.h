// Turning a path argument into the path that the file commands work on: URL or plain path,
// the ".." refusal, the base directory, the absolute form and the resolution of symbolic links.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "services/fs_sys.h"

namespace orlune::services {

inline constexpr std::string_view kTraversalText =
    "cannot traverse directory, rewrite the path without the use of `../`";
inline constexpr std::string_view kUnsafePathPrefix = "Unsafe PathBuf: ";
inline constexpr std::string_view kInvalidUrlText = "URL is not a valid path";

// Why a path argument was refused before any file was touched.
enum class PathArgError { traversal, invalid_url };

// A text that parses as a URL with a scheme of two or more characters must be a file URL and
// becomes the path it names; any other text is a path as it stands. A ".." component (in the
// text or in the path a URL names) refuses it.
std::variant<std::string, PathArgError> parse_path_arg(std::string_view text);

// True when a "/"-separated component is "..".
bool has_parent_component(std::string_view path);

// What follows a path's last named component: nothing, only slashes (the system takes the
// component for a folder; an open that may create answers "Is a directory"), or a "."
// component (the system walks into it as a folder: "Not a directory" for a file, whatever the
// open). absolute_path drops those trailing components; the system calls get them back.
enum class FolderMark { none, slash, dot };
FolderMark folder_mark(std::string_view path);
// "" for none, "/" or "/.".
std::string_view folder_mark_text(FolderMark mark);

// The well-known folder of a base-directory number, or nullopt when the number names none or
// the folder cannot be told (HOME unset).
std::optional<std::string> base_directory(std::uint64_t number);

// `path` joined to `base` ("/" between them unless `path` is empty).
std::string join_path(std::string_view base, std::string_view path);

// `path` made absolute against the current directory, with empty and "." components dropped.
std::string absolute_path(Sys& sys, std::string_view path);

// The path with every symbolic link resolved, also links whose target does not exist (their
// target is where a write would land) and links inside a link's target. With `follow_last`
// false the last component stays as named (removing a link removes the link). A component
// that cannot be read (absent, no permission) and what follows it stay as written. A path
// holding a NUL byte is returned unchanged: no system call could name it. A ".." in a link's
// target steps back whatever it follows.
std::string resolve_links(Sys& sys, std::string_view absolute, bool follow_last = true);

// Where the system calls on `absolute` go, read as the system reads it: links resolved as
// resolve_links does, except that a link's target keeps its trailing "/" or "/." (`mark`), and
// that the system stops at a ".." after a component that is no folder (a file, an absent or
// unreadable one): `path` is then that component, marked "/." so that the calls fail as the
// system does for the whole path. `through` is what resolve_links gives (the same path unless
// the system stopped).
struct SystemPath {
  std::string path;
  FolderMark mark = FolderMark::none;
  std::string through;
};
SystemPath resolve_for_system(Sys& sys, std::string_view absolute, bool follow_last = true);

// The folder that holds `path` ("/" for a top-level entry) and its last component.
std::pair<std::string, std::string> split_parent(std::string_view absolute);

}  // namespace orlune::services
