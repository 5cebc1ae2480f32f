/*
 * Shared argument handling for the file commands. read_json_args reads the string path argument
 * and refuses unusable URLs and any ".." component. It then reads the optional options object and
 * joins the path onto the chosen base directory. Each failure comes back as the call's complete
 * failure text, so callers only forward it.
 */
#include "services/fs_command.h"

#include "core/args.h"
#include "services/fs_paths.h"

namespace orlune::services {

std::string forbidden(std::string_view path) { return "forbidden path: " + std::string(path); }

std::string with_error(std::string_view what, std::string_view path, std::string_view error) {
  std::string out(what);
  out.append(path).append(" with error: ").append(error);
  return out;
}

std::string open_failure(std::string_view path, std::string_view error) {
  return with_error("failed to open file at path: ", path, error);
}

bool has_nul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

// A null value keeps the defaults. Members are checked in the order baseDir, mode, then the four
// flags, and the first wrong type is returned with any earlier members already written.
std::optional<std::string> read_options(const Json& value, Options& out) {
  if (value.is_null()) return std::nullopt;
  if (!value.is_object()) {
    return "invalid type: " + describe_json_value(value) + ", expected a map";
  }
  auto flag = [&](const char* name, bool& field) -> std::optional<std::string> {
    auto it = value.find(name);
    if (it == value.end() || it->is_null()) return std::nullopt;
    if (!it->is_boolean()) {
      return "invalid type: " + describe_json_value(*it) + ", expected a boolean";
    }
    field = it->get<bool>();
    return std::nullopt;
  };
  if (auto it = value.find("baseDir"); it != value.end() && !it->is_null()) {
    // Any non-negative integer is accepted, whether JSON stores it as signed or unsigned; negative
    // numbers and floats are refused.
    if (!it->is_number_unsigned() && !(it->is_number_integer() && it->get<std::int64_t>() >= 0)) {
      return "invalid type: " + describe_json_value(*it) + ", expected a base directory number";
    }
    out.base_dir = it->get<std::uint64_t>();
  }
  if (auto it = value.find("mode"); it != value.end() && !it->is_null()) {
    if (!it->is_number_unsigned() && !(it->is_number_integer() && it->get<std::int64_t>() >= 0)) {
      return "invalid type: " + describe_json_value(*it) + ", expected u32";
    }
    // Only permission bits are kept, so 04755 becomes 0755.
    out.mode = static_cast<mode_t>(it->get<std::uint64_t>() & kPermissionBits);
  }
  // Name and field pointer pairs let the single flag reader fill all four booleans.
  for (auto [name, field] :
       {std::pair{"append", &out.append}, std::pair{"create", &out.create},
        std::pair{"createNew", &out.create_new}, std::pair{"recursive", &out.recursive}}) {
    if (auto e = flag(name, *field)) return e;
  }
  return std::nullopt;
}

// Without a base directory the path is returned unchanged, relative or not. A number that names no
// folder, such as 11 or one whose variables are unset, gives nullopt.
std::optional<std::string> apply_base_dir(const Options& options, std::string shown) {
  if (!options.base_dir) return shown;
  auto base = base_directory(*options.base_dir);
  if (!base) return std::nullopt;
  return join_path(*base, shown);
}

std::variant<std::pair<std::string, Options>, std::string> read_json_args(const Invocation& call) {
  const StringArg path = read_string_arg(call, "path");
  // The argument reader's error is already the whole failure text.
  if (!path.ok()) return path.error;
  auto parsed = parse_path_arg(path.value);
  if (auto* e = std::get_if<PathArgError>(&parsed)) {
    // A URL that is not a usable file URL keeps its fixed text; a ".." component is reported as an
    // invalid value of the path argument.
    if (*e == PathArgError::invalid_url) return std::string(kInvalidUrlText);
    return invalid_args_text("path", call.command,
                             "invalid value: " + describe_json_value(Json(path.value)) +
                                 ", expected " + std::string(kUnsafePathPrefix) +
                                 std::string(kTraversalText));
  }
  Options options;
  const Json& body = std::get<Json>(call.body);  // read_string_arg refused a bytes body
  // A missing options member keeps the defaults: create on, the other flags off, no mode and no
  // base directory.
  if (auto it = body.find("options"); it != body.end()) {
    if (auto e = read_options(*it, options)) return invalid_args_text("options", call.command, *e);
  }
  // The base directory is joined only after the path has passed the traversal check, so a joined
  // path never holds a "..".
  auto shown = apply_base_dir(options, std::move(std::get<std::string>(parsed)));
  if (!shown) return std::string(kUnknownBaseDirText);
  return std::pair{std::move(*shown), options};
}

}  // namespace orlune::services
