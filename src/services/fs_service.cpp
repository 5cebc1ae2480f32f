#include "services/fs_service.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <system_error>

#include "channel/wire.h"
#include "core/args.h"
#include "services/fs_paths.h"

namespace orlune::services {

struct FsService::Resolved {
  std::string shown;     // the path as the failure texts show it
  std::string resolved;  // absolute, links resolved: what the system calls get
};

namespace {

constexpr mode_t kDefaultFileMode = 0666;  // narrowed by the umask, as for any new file
// The page chooses the bytes of what it writes, so it never gets set-user-ID, set-group-ID or
// sticky bits on them: neither through `mode` nor by replacing a file that had them.
constexpr mode_t kPermissionBits = 0777;

std::string forbidden(std::string_view path) { return "forbidden path: " + std::string(path); }

std::string with_error(std::string_view what, std::string_view path, std::string_view error) {
  std::string out(what);
  out.append(path).append(" with error: ").append(error);
  return out;
}

std::string open_failure(std::string_view path, std::string_view error) {
  return with_error("failed to open file at path: ", path, error);
}
std::string read_failure(std::string_view path, std::string_view error) {
  return with_error("failed to read file as text at path: ", path, error);
}
std::string write_failure(std::string_view path, std::string_view error) {
  return with_error("failed to write bytes to file at path: ", path, error);
}

bool has_nul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

// --- Options --------------------------------------------------------------------------------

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
    if (!it->is_number_unsigned() && !(it->is_number_integer() && it->get<std::int64_t>() >= 0)) {
      return "invalid type: " + describe_json_value(*it) + ", expected a base directory number";
    }
    out.base_dir = it->get<std::uint64_t>();
  }
  if (auto it = value.find("mode"); it != value.end() && !it->is_null()) {
    if (!it->is_number_unsigned() && !(it->is_number_integer() && it->get<std::int64_t>() >= 0)) {
      return "invalid type: " + describe_json_value(*it) + ", expected u32";
    }
    out.mode = static_cast<mode_t>(it->get<std::uint64_t>() & kPermissionBits);
  }
  for (auto [name, field] : {std::pair{"append", &out.append}, std::pair{"create", &out.create},
                             std::pair{"createNew", &out.create_new},
                             std::pair{"recursive", &out.recursive}}) {
    if (auto e = flag(name, *field)) return e;
  }
  return std::nullopt;
}

// A JSON call's path (argument "path") and options (argument "options"), with the base
// directory applied. The error is the call's whole failure text.
std::variant<std::pair<std::string, Options>, std::string> read_json_args(const Invocation& call) {
  const StringArg path = read_string_arg(call, "path");
  if (!path.ok()) return path.error;
  auto parsed = parse_path_arg(path.value);
  if (auto* e = std::get_if<PathArgError>(&parsed)) {
    if (*e == PathArgError::invalid_url) return std::string(kInvalidUrlText);
    return invalid_args_text("path", call.command,
                             "invalid value: " + describe_json_value(Json(path.value)) +
                                 ", expected " + std::string(kUnsafePathPrefix) +
                                 std::string(kTraversalText));
  }
  Options options;
  const Json& body = std::get<Json>(call.body);  // read_string_arg refused a bytes body
  if (auto it = body.find("options"); it != body.end()) {
    if (auto e = read_options(*it, options)) return invalid_args_text("options", call.command, *e);
  }
  std::string shown = std::move(std::get<std::string>(parsed));
  if (options.base_dir) {
    auto base = base_directory(*options.base_dir);
    if (!base) return std::string("unknown path");
    shown = join_path(*base, shown);
  }
  return std::pair{std::move(shown), options};
}

// --- Scope entries --------------------------------------------------------------------------

std::optional<std::string> expand_variable(std::string_view pattern) {
  if (pattern.empty() || pattern.front() != '$') return std::string(pattern);
  static const std::map<std::string, std::uint64_t, std::less<>> kVariables = {
      {"AUDIO", 1},   {"CACHE", 2},        {"CONFIG", 3},   {"DATA", 4},      {"LOCALDATA", 5},
      {"DOCUMENT", 6}, {"DOWNLOAD", 7},    {"PICTURE", 8},  {"PUBLIC", 9},    {"VIDEO", 10},
      {"RESOURCE", 11}, {"TEMP", 12},      {"APPCONFIG", 13}, {"APPDATA", 14}, {"APPLOCALDATA", 15},
      {"APPCACHE", 16}, {"APPLOG", 17},    {"DESKTOP", 18}, {"EXE", 19},      {"FONT", 20},
      {"HOME", 21},   {"RUNTIME", 22},     {"TEMPLATE", 23}};
  const auto end = pattern.find('/');
  auto it = kVariables.find(pattern.substr(1, end == std::string_view::npos ? end : end - 1));
  if (it == kVariables.end()) return std::nullopt;
  auto base = base_directory(it->second);
  if (!base) return std::nullopt;
  return PathPattern::escape(*base) +
         std::string(end == std::string_view::npos ? std::string_view() : pattern.substr(end));
}

void add_entries(const std::vector<Json>& entries, std::vector<PathPattern>& out) {
  for (const Json& entry : entries) {
    const Json* text = &entry;
    if (entry.is_object()) {
      auto it = entry.find("path");
      if (it == entry.end()) continue;
      text = &*it;
    }
    if (!text->is_string()) continue;
    if (auto pattern = expand_variable(text->get<std::string>())) out.emplace_back(*pattern);
  }
}

// --- Writing --------------------------------------------------------------------------------

// 0 or the errno value of the first failing write.
int write_all(Sys& sys, int fd, const Bytes& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = sys.write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

std::string temp_name_for(std::string_view resolved) {
  static std::atomic<std::uint64_t> counter{0};
  auto [parent, name] = split_parent(resolved);
  const auto stamp = static_cast<std::uint64_t>(
      std::chrono::steady_clock::now().time_since_epoch().count());
  const std::uint64_t unique = stamp ^ (counter.fetch_add(1) << 48) ^ static_cast<std::uint64_t>(::getpid());
  char suffix[17];
  std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(unique));
  return join_path(parent, "." + name + "." + suffix + ".tmp");
}

// Temporary files that writes of this process are making right now (full paths). The clean-up
// of a killed save's leftovers skips them; it holds the lock from its check to its unlink, and a
// write registers its name before it creates the file, so no live temporary is ever taken.
struct InFlightTemps {
  std::mutex mutex;
  std::set<std::string> paths;
};

InFlightTemps& in_flight_temps() {
  static InFlightTemps temps;
  return temps;
}

// One write's registration in the in-flight set; a retry with a new name replaces it.
class TempClaim {
 public:
  TempClaim() = default;
  TempClaim(const TempClaim&) = delete;
  TempClaim& operator=(const TempClaim&) = delete;
  ~TempClaim() { release(); }

  void claim(const std::string& path) {
    InFlightTemps& temps = in_flight_temps();
    std::lock_guard lock(temps.mutex);
    if (!path_.empty()) temps.paths.erase(path_);
    path_ = path;
    temps.paths.insert(path_);
  }
  void release() {
    if (path_.empty()) return;
    InFlightTemps& temps = in_flight_temps();
    std::lock_guard lock(temps.mutex);
    temps.paths.erase(path_);
    path_.clear();
  }

 private:
  std::string path_;
};

// Whether `entry` is a temporary that temp_name_for makes for `name`: "." + name + "." + 16
// lowercase hex digits + ".tmp".
bool is_temp_of(std::string_view entry, std::string_view name) {
  constexpr std::size_t kDigits = 16;
  constexpr std::string_view kSuffix = ".tmp";
  if (entry.size() != 1 + name.size() + 1 + kDigits + kSuffix.size()) return false;
  if (entry.front() != '.' || entry.substr(1, name.size()) != name ||
      entry[1 + name.size()] != '.') {
    return false;
  }
  const std::string_view digits = entry.substr(2 + name.size(), kDigits);
  for (char c : digits) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return entry.substr(entry.size() - kSuffix.size()) == kSuffix;
}

// Makes a rename in `folder` durable: until the folder itself is synced, a power cut can bring
// the old file back under its name. Returns 0 or the errno value. A folder that cannot be opened
// for reading (write and search rights only) or whose file system cannot sync folders (EINVAL)
// is left as it is: the save did all it could there, and failing it would fail every save.
int sync_folder(Sys& sys, const std::string& folder) {
  FileHandle dir(sys, sys.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (!dir) return (errno == EACCES || errno == EPERM) ? 0 : errno;
  if (sys.fsync(dir.fd()) != 0) {
    const int err = errno;
    if (err != EINVAL) return err;
  }
  return dir.close();
}

// The body as bytes: raw bytes as they are; a JSON array (posted-message transport) by the
// lowest 8 bits of every non-negative integer, other elements skipped.
std::optional<Bytes> body_bytes(Body& body) {
  if (auto* raw = std::get_if<Bytes>(&body)) return std::move(*raw);
  const Json& json = std::get<Json>(body);
  if (!json.is_array()) return std::nullopt;
  Bytes out;
  out.reserve(json.size());
  for (const Json& v : json) {
    if (v.is_number_unsigned()) {
      out.push_back(static_cast<std::uint8_t>(v.get<std::uint64_t>() & 0xFF));
    } else if (v.is_number_integer() && v.get<std::int64_t>() >= 0) {
      out.push_back(static_cast<std::uint8_t>(v.get<std::int64_t>() & 0xFF));
    }
  }
  return out;
}

}  // namespace

ScopePatterns scope_patterns(const std::vector<Json>& allow, const std::vector<Json>& deny) {
  ScopePatterns out;
  add_entries(allow, out.allow);
  add_entries(deny, out.deny);
  return out;
}

ScopePatterns FsService::call_patterns(const Invocation& call) {
  std::call_once(global_once_, [&] {
    const ScopeEntries entries = host_.global_scope("fs");
    global_ = scope_patterns(entries.allow, entries.deny);
  });
  ScopePatterns out = global_;
  ScopePatterns own = scope_patterns(call.command_scope.allow, call.command_scope.deny);
  out.allow.insert(out.allow.end(), own.allow.begin(), own.allow.end());
  out.deny.insert(out.deny.end(), own.deny.begin(), own.deny.end());
  return out;
}

std::variant<FsService::Resolved, std::string> FsService::resolve(const Invocation& call,
                                                                  std::string shown,
                                                                  bool follow_last) {
  std::string resolved = resolve_links(sys_, absolute_path(sys_, shown), follow_last);
  if (!scope_->allows(resolved, call_patterns(call))) return forbidden(shown);
  return Resolved{std::move(shown), std::move(resolved)};
}

Outcome FsService::exists(Invocation& call) {
  auto args = read_json_args(call);
  if (auto* e = std::get_if<std::string>(&args)) return Outcome::error(std::move(*e));
  auto target = resolve(call, std::move(std::get<0>(args).first), true);
  if (auto* e = std::get_if<std::string>(&target)) return Outcome::error(std::move(*e));
  const auto& t = std::get<Resolved>(target);
  struct stat st {};
  return Outcome::json(!has_nul(t.resolved) && sys_.stat(t.resolved.c_str(), &st) == 0);
}

Outcome FsService::read_text_file(Invocation& call) {
  auto args = read_json_args(call);
  if (auto* e = std::get_if<std::string>(&args)) return Outcome::error(std::move(*e));
  auto target = resolve(call, std::move(std::get<0>(args).first), true);
  if (auto* e = std::get_if<std::string>(&target)) return Outcome::error(std::move(*e));
  const auto& t = std::get<Resolved>(target);
  if (has_nul(t.resolved)) return Outcome::error(open_failure(t.shown, kNulPathText));

  FileHandle file(sys_, sys_.open(t.resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0));
  if (!file) return Outcome::error(open_failure(t.shown, os_error_text(errno)));
  Bytes data;
  struct stat st {};
  if (sys_.fstat(file.fd(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    data.reserve(static_cast<std::size_t>(st.st_size));
  }
  std::uint8_t chunk[65536];
  for (;;) {
    const ssize_t n = sys_.read(file.fd(), chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Outcome::error(read_failure(t.shown, os_error_text(errno)));
    }
    if (n == 0) break;
    data.insert(data.end(), chunk, chunk + n);
  }
  return Outcome::bytes(std::move(data));
}

Outcome FsService::write_text_file(Invocation& call) {
  const std::string* path_header = call.headers.find("path");
  if (!path_header) return Outcome::error("missing file path");
  std::string decoded;
  {
    // Percent-decoding by hand: the decoded bytes must be checked as they are.
    auto hex = [](char c) {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    const std::string& h = *path_header;
    for (std::size_t i = 0; i < h.size(); ++i) {
      if (h[i] == '%' && i + 2 < h.size() && hex(h[i + 1]) >= 0 && hex(h[i + 2]) >= 0) {
        decoded.push_back(static_cast<char>(hex(h[i + 1]) * 16 + hex(h[i + 2])));
        i += 2;
      } else {
        decoded.push_back(h[i]);
      }
    }
  }
  if (!channel::is_valid_utf8(decoded)) return Outcome::error("path is not a valid UTF-8");
  auto parsed = parse_path_arg(decoded);
  if (auto* e = std::get_if<PathArgError>(&parsed)) {
    if (*e == PathArgError::invalid_url) return Outcome::error(std::string(kInvalidUrlText));
    return Outcome::error(std::string(kUnsafePathPrefix) + std::string(kTraversalText));
  }

  // Options travel as a header; one that is not plain visible ASCII JSON is ignored.
  Options options;
  if (const std::string* h = call.headers.find("options")) {
    bool visible = true;
    for (char c : *h) visible = visible && (c == '\t' || (c >= 0x20 && c < 0x7F));
    if (visible) {
      Json json = Json::parse(*h, nullptr, false);
      Options read;
      if (!json.is_discarded() && json.is_object() && !read_options(json, read)) options = read;
    }
  }
  std::string shown = std::move(std::get<std::string>(parsed));
  if (options.base_dir) {
    auto base = base_directory(*options.base_dir);
    if (!base) return Outcome::error("unknown path");
    shown = join_path(*base, shown);
  }

  // The body is checked before the file is touched, so a malformed call never truncates it.
  auto bytes = body_bytes(call.body);
  if (!bytes) return Outcome::error("unexpected invoke body");

  auto target = resolve(call, std::move(shown), true);
  if (auto* e = std::get_if<std::string>(&target)) return Outcome::error(std::move(*e));
  const auto& t = std::get<Resolved>(target);
  if (has_nul(t.resolved)) return Outcome::error(open_failure(t.shown, kNulPathText));
  const char* path = t.resolved.c_str();
  const mode_t create_mode = options.mode.value_or(kDefaultFileMode);

  // Writing in place: appending (the old bytes stay whatever happens), special files, and a
  // folder where no temporary file may be made.
  auto write_in_place = [&](int flags) -> Outcome {
    FileHandle file(sys_, sys_.open(path, flags | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, create_mode));
    if (!file) return Outcome::error(open_failure(t.shown, os_error_text(errno)));
    if (int err = write_all(sys_, file.fd(), *bytes)) {
      return Outcome::error(write_failure(t.shown, os_error_text(err)));
    }
    if (int err = file.close()) return Outcome::error(write_failure(t.shown, os_error_text(err)));
    return Outcome::json(nullptr);
  };
  const int create_flags =
      options.create_new ? (O_CREAT | O_EXCL) : (options.create ? O_CREAT : 0);
  if (options.append) return write_in_place(O_APPEND | create_flags);

  struct stat old {};
  const bool existed = sys_.stat(path, &old) == 0;
  if (existed) {
    if (options.create_new) return Outcome::error(open_failure(t.shown, os_error_text(EEXIST)));
    // The same checks the system would make on opening it for writing (read-only file, folder).
    FileHandle probe(sys_, sys_.open(path, O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0));
    if (!probe) return Outcome::error(open_failure(t.shown, os_error_text(errno)));
    probe.close();
    if (!S_ISREG(old.st_mode)) return write_in_place(O_TRUNC);
  } else {
    const int err = errno;
    if (err != ENOENT || !(options.create || options.create_new)) {
      return Outcome::error(open_failure(t.shown, os_error_text(err)));
    }
  }

  // A new file beside the old one, renamed over it once every byte is on disk: a failure on
  // the way (disk full, I/O error) leaves the old file as it was.
  std::string temp;
  TempClaim claim;
  FileHandle file;
  for (int attempt = 0; attempt < 8 && !file; ++attempt) {
    temp = temp_name_for(t.resolved);
    claim.claim(temp);
    file = FileHandle(sys_, sys_.open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                                      create_mode));
    if (!file && errno != EEXIST) break;
  }
  if (!file) {
    const int err = errno;
    if (existed && (err == EACCES || err == EPERM)) return write_in_place(O_TRUNC);
    return Outcome::error(open_failure(t.shown, os_error_text(err)));
  }
  auto fail = [&](int err) {
    file = FileHandle();
    sys_.unlink(temp.c_str());
    return Outcome::error(write_failure(t.shown, os_error_text(err)));
  };
  if (existed) sys_.fchmod(file.fd(), old.st_mode & kPermissionBits);  // best effort, as cp -p
  if (int err = write_all(sys_, file.fd(), *bytes)) return fail(err);
  if (sys_.fsync(file.fd()) != 0) return fail(errno);
  if (int err = file.close()) return fail(err);
  if (sys_.rename(temp.c_str(), path) != 0) return fail(errno);
  claim.release();
  // The new bytes are in place under the name, but a power cut could still undo the rename:
  // that is a failed save (the page keeps its changes unsaved and the user saves again, which is
  // harmless) rather than a "saved" that may not hold. Nothing is rolled back.
  const std::string folder = split_parent(t.resolved).first;
  if (int err = sync_folder(sys_, folder)) {
    return Outcome::error(write_failure(t.shown, os_error_text(err)));
  }
  remove_leftover_temps(call, folder, split_parent(t.resolved).second);
  return Outcome::json(nullptr);
}

void FsService::remove_leftover_temps(const Invocation& call, const std::string& folder,
                                      const std::string& name) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec), end;
  if (ec) return;  // best effort: the save itself is done
  const ScopePatterns patterns = call_patterns(call);
  InFlightTemps& temps = in_flight_temps();
  for (; it != end; it.increment(ec)) {
    if (ec) return;
    const std::string entry = it->path().filename().string();
    if (!is_temp_of(entry, name)) continue;
    const std::string path = join_path(folder, entry);
    // The saved file's own scope may be that one file: its neighbours stay untouched then.
    if (!scope_->allows(path, patterns)) continue;
    std::lock_guard lock(temps.mutex);
    if (temps.paths.count(path) == 0) sys_.unlink(path.c_str());
  }
}

Outcome FsService::remove(Invocation& call) {
  auto args = read_json_args(call);
  if (auto* e = std::get_if<std::string>(&args)) return Outcome::error(std::move(*e));
  auto& [shown, options] = std::get<0>(args);
  // The last component is not followed: removing a link removes the link, not its target.
  auto target = resolve(call, std::move(shown), false);
  if (auto* e = std::get_if<std::string>(&target)) return Outcome::error(std::move(*e));
  const auto& t = std::get<Resolved>(target);
  const char* path = t.resolved.c_str();

  struct stat st {};
  if (has_nul(t.resolved)) {
    return Outcome::error(with_error("failed to get metadata of path: ", t.shown, kNulPathText));
  }
  if (sys_.lstat(path, &st) != 0) {
    return Outcome::error(
        with_error("failed to get metadata of path: ", t.shown, os_error_text(errno)));
  }
  int err = 0;
  if (S_ISDIR(st.st_mode) && options.recursive) {
    auto tree = list_tree(call, t);
    if (auto* refusal = std::get_if<std::string>(&tree)) return Outcome::error(std::move(*refusal));
    err = remove_tree(std::get<std::vector<TreeEntry>>(tree), t.resolved);
  } else if (S_ISDIR(st.st_mode)) {
    if (sys_.rmdir(path) != 0) err = errno;
  } else if (sys_.unlink(path) != 0) {
    err = errno;
  }
  if (err != 0) {
    return Outcome::error(with_error("failed to remove path: ", t.shown, os_error_text(err)));
  }
  return Outcome::json(nullptr);
}

// Every entry below the folder, each folder before what it holds, in name order; links are
// entries of their own and never entered. Nothing is removed until every entry has passed the
// scope test: a picked folder reaches its direct entries only, so removing one of its
// sub-folders must not take the files below it that no other command may touch.
std::variant<std::vector<FsService::TreeEntry>, std::string> FsService::list_tree(
    const Invocation& call, const Resolved& root) {
  const ScopePatterns patterns = call_patterns(call);
  auto failure = [&](int err) {
    return with_error("failed to remove path: ", root.shown, os_error_text(err));
  };
  auto children = [&](const std::string& folder, const std::string& relative,
                      std::vector<TreeEntry>& to_visit) -> int {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
      names.push_back(it->path().filename().string());
    }
    if (ec) return ec.value();
    std::sort(names.begin(), names.end(), std::greater<>());  // popped in name order
    for (const std::string& name : names) {
      to_visit.push_back(
          {join_path(folder, name), relative.empty() ? name : relative + "/" + name});
    }
    return 0;
  };

  std::vector<TreeEntry> out;
  std::vector<TreeEntry> to_visit;
  if (int err = children(root.resolved, "", to_visit)) return failure(err);
  while (!to_visit.empty()) {
    TreeEntry e = std::move(to_visit.back());
    to_visit.pop_back();
    if (!scope_->allows(e.resolved, patterns)) {
      const bool slash = !root.shown.empty() && root.shown.back() == '/';
      return forbidden(root.shown + (slash ? "" : "/") + e.relative);
    }
    struct stat st {};
    if (sys_.lstat(e.resolved.c_str(), &st) != 0) return failure(errno);
    e.is_dir = S_ISDIR(st.st_mode);
    if (e.is_dir) {
      if (int err = children(e.resolved, e.relative, to_visit)) return failure(err);
    }
    out.push_back(std::move(e));
  }
  return out;
}

// Removes what list_tree found, deepest first, then the folder itself. An entry that is already
// gone is no failure; anything that appeared since the listing makes its folder's rmdir fail
// (ENOTEMPTY) rather than being removed unchecked. Returns 0 or the errno value.
int FsService::remove_tree(const std::vector<TreeEntry>& entries, const std::string& root) {
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    const char* path = it->resolved.c_str();
    const int rc = it->is_dir ? sys_.rmdir(path) : sys_.unlink(path);
    if (rc != 0 && errno != ENOENT) return errno;
  }
  return sys_.rmdir(root.c_str()) == 0 ? 0 : errno;
}

Service FsService::make(std::shared_ptr<FsService> self) {
  Service s;
  s.name = "fs";
  auto bind = [self](Outcome (FsService::*fn)(Invocation&)) {
    return [self, fn](Invocation& call) { return ((*self).*fn)(call); };
  };
  s.commands = {
      {"exists", Execution::sync, bind(&FsService::exists)},
      {"read_text_file", Execution::async, bind(&FsService::read_text_file)},
      {"write_text_file", Execution::async, bind(&FsService::write_text_file)},
      {"remove", Execution::sync, bind(&FsService::remove)},
  };
  return s;
}

}  // namespace orlune::services
