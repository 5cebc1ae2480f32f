// What the four file commands share: reading the path and options arguments, the path as it
// is shown and as it is resolved, and the failure texts. Private to src/services/fs_*.cpp.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/invocation.h"
#include "services/fs_service.h"

namespace orlune::services {

struct FsService::Resolved {
  std::string shown;     // the path as the failure texts show it
  std::string resolved;  // absolute, links resolved: what the scope test takes
  // The path, or the target of a link it ends in, ended in "/" or "/." (or the system stops at
  // a ".." after a file in a link's target): the system takes it for a folder only and answers
  // "Not a directory" for a file there. What `resolved` has lost is kept in `system`.
  bool folder_only = false;
  std::string system;  // what the system calls get
};

// --- Failure texts ----------------------------------------------------------------------------

std::string forbidden(std::string_view path);
// what + path + " with error: " + error
std::string with_error(std::string_view what, std::string_view path, std::string_view error);
std::string open_failure(std::string_view path, std::string_view error);

// A path holding a NUL byte cannot be named to the system; each command fails it in its own words.
bool has_nul(std::string_view path);

// --- Options ------------------------------------------------------------------------------------

// The page chooses the bytes of what it writes, so it never gets set-user-ID, set-group-ID or
// sticky bits on them: neither through `mode` nor by replacing a file that had them.
inline constexpr mode_t kPermissionBits = 0777;

struct Options {
  std::optional<std::uint64_t> base_dir;
  bool append = false;
  bool create = true;
  bool create_new = false;
  std::optional<mode_t> mode;
  bool recursive = false;
};

// Reads the members the service knows; unknown members are ignored. Returns the inner text of
// the invalid-args failure on a member of the wrong type.
std::optional<std::string> read_options(const Json& value, Options& out);

// `shown` joined to the options' base directory, if they name one; nullopt when they name one
// that cannot be told ("unknown path").
std::optional<std::string> apply_base_dir(const Options& options, std::string shown);
inline constexpr std::string_view kUnknownBaseDirText = "unknown path";

// A JSON call's path (argument "path") and options (argument "options"), with the base
// directory applied. The error is the call's whole failure text.
std::variant<std::pair<std::string, Options>, std::string> read_json_args(const Invocation& call);

}  // namespace orlune::services
