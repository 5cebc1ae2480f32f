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

// True when the path ends in "/" or "/.": the system then resolves it to a folder or fails,
// whereas absolute_path drops those trailing components.
bool names_folder_only(std::string_view path);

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
// holding a NUL byte is returned unchanged: no system call could name it.
std::string resolve_links(Sys& sys, std::string_view absolute, bool follow_last = true);

// The folder that holds `path` ("/" for a top-level entry) and its last component.
std::pair<std::string, std::string> split_parent(std::string_view absolute);

}  // namespace orlune::services
