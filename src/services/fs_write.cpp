// "plugin:fs|write_text_file": the path and options come as headers and the text as the body.
// Replacing a file goes through a temporary beside it, renamed over it once every byte is on
// disk, so a save that fails on the way leaves the old file whole.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

#include "orlune/context/text.h"
#include "services/fs_command.h"
#include "services/fs_paths.h"
#include "services/fs_service.h"

namespace orlune::services {
namespace {

constexpr mode_t kDefaultFileMode = 0666;  // narrowed by the umask, as for any new file

std::string write_failure(std::string_view path, std::string_view error) {
  return with_error("failed to write bytes to file at path: ", path, error);
}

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

// A temporary's name is its stem, kUniqueDigits lowercase hex digits unique to the write, then
// kTempEnd. The stem is "." + the file's name + "." whenever that fits in the folder's longest
// name; for a longer file name it is "." + as much of the name as fits + "." + a hash of the
// whole name + "-": still hidden, and told apart from the other form by the "-" before the
// digits, so neither form is ever taken for the other's leftover.
constexpr std::size_t kUniqueDigits = 16;
constexpr std::size_t kHashDigits = 16;
constexpr std::string_view kTempEnd = ".tmp";

// The longest name the folder takes: NAME_MAX when the system cannot tell.
std::size_t longest_name(Sys& sys, const std::string& folder) {
  const long n = sys.pathconf(folder.c_str(), _PC_NAME_MAX);
  return n > 0 ? static_cast<std::size_t>(n) : std::size_t{NAME_MAX};
}

std::string hex_digits(std::uint64_t value) {
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(value));
  return digits;
}

std::string temp_stem(std::string_view name, std::size_t longest) {
  constexpr std::size_t kFull = 1 + 1 + kUniqueDigits + kTempEnd.size();
  if (name.size() + kFull <= longest) return "." + std::string(name) + ".";
  constexpr std::size_t kShort = 1 + 1 + kHashDigits + 1 + kUniqueDigits + kTempEnd.size();
  std::size_t keep = longest > kShort ? std::min(name.size(), longest - kShort) : 0;
  // Cut between characters, not inside one, so the kept part reads as the name does.
  while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a, 64 bits
  for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  return "." + std::string(name.substr(0, keep)) + "." + hex_digits(hash) + "-";
}

std::string temp_name_for(const std::string& folder, const std::string& stem) {
  static std::atomic<std::uint64_t> counter{0};
  const auto stamp = static_cast<std::uint64_t>(
      std::chrono::steady_clock::now().time_since_epoch().count());
  const std::uint64_t unique = stamp ^ (counter.fetch_add(1) << 48) ^
                               static_cast<std::uint64_t>(::getpid());
  return join_path(folder, stem + hex_digits(unique) + std::string(kTempEnd));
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

// Whether `entry` is a temporary that temp_name_for makes with `stem`.
bool is_temp_of(std::string_view entry, std::string_view stem) {
  if (entry.size() != stem.size() + kUniqueDigits + kTempEnd.size()) return false;
  if (entry.substr(0, stem.size()) != stem) return false;
  const std::string_view digits = entry.substr(stem.size(), kUniqueDigits);
  for (char c : digits) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return entry.substr(entry.size() - kTempEnd.size()) == kTempEnd;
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

Outcome FsService::write_text_file(Invocation& call) {
  const std::string* path_header = call.headers.find("path");
  if (!path_header) return Outcome::error("missing file path");
  const std::string decoded = context::percent_decode(*path_header);
  if (!context::is_valid_utf8(decoded)) return Outcome::error("path is not a valid UTF-8");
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
  auto shown = apply_base_dir(options, std::move(std::get<std::string>(parsed)));
  if (!shown) return Outcome::error(std::string(kUnknownBaseDirText));

  // The body is checked before the file is touched, so a malformed call never truncates it.
  auto bytes = body_bytes(call.body);
  if (!bytes) return Outcome::error("unexpected invoke body");

  auto target = resolve(call, std::move(*shown), true);
  if (auto* e = std::get_if<std::string>(&target)) return Outcome::error(std::move(*e));
  const auto& t = std::get<Resolved>(target);
  if (has_nul(t.resolved)) return Outcome::error(open_failure(t.shown, kNulPathText));
  const char* path = t.resolved.c_str();
  const mode_t create_mode = options.mode.value_or(kDefaultFileMode);

  // Writing in place: appending (the old bytes stay whatever happens), special files, and a
  // folder where no temporary file may be made.
  auto write_in_place = [&](const char* at, int flags) -> Outcome {
    FileHandle file(sys_, sys_.open(at, flags | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, create_mode));
    if (!file) return Outcome::error(open_failure(t.shown, os_error_text(errno)));
    if (int err = write_all(sys_, file.fd(), *bytes)) {
      return Outcome::error(write_failure(t.shown, os_error_text(err)));
    }
    if (int err = file.close()) return Outcome::error(write_failure(t.shown, os_error_text(err)));
    return Outcome::json(nullptr);
  };
  const int create_flags = options.create_new ? (O_CREAT | O_EXCL) : (options.create ? O_CREAT : 0);
  // Only a folder can stand for such a path, and none opens for writing: the system's open
  // tells why (not a directory, is a directory), and it creates nothing there.
  if (t.folder_only) return write_in_place(t.system.c_str(), O_TRUNC | create_flags);
  if (options.append) return write_in_place(path, O_APPEND | create_flags);

  struct stat old {};
  const bool existed = sys_.stat(path, &old) == 0;
  if (existed) {
    if (options.create_new) return Outcome::error(open_failure(t.shown, os_error_text(EEXIST)));
    // The same checks the system would make on opening it for writing (read-only file, folder).
    FileHandle probe(sys_, sys_.open(path, O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0));
    if (!probe) return Outcome::error(open_failure(t.shown, os_error_text(errno)));
    probe.close();
    if (!S_ISREG(old.st_mode)) return write_in_place(path, O_TRUNC);
  } else {
    const int err = errno;
    if (err != ENOENT || !(options.create || options.create_new)) {
      return Outcome::error(open_failure(t.shown, os_error_text(err)));
    }
  }

  // A new file beside the old one, renamed over it once every byte is on disk: a failure on
  // the way (disk full, I/O error) leaves the old file as it was.
  const auto [folder, name] = split_parent(t.resolved);
  const std::string stem = temp_stem(name, longest_name(sys_, folder));
  std::string temp;
  TempClaim claim;
  FileHandle file;
  for (int attempt = 0; attempt < 8 && !file; ++attempt) {
    temp = temp_name_for(folder, stem);
    claim.claim(temp);
    file = FileHandle(
        sys_,
        sys_.open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, create_mode));
    if (!file && errno != EEXIST) break;
  }
  if (!file) {
    const int err = errno;
    if (existed && (err == EACCES || err == EPERM)) return write_in_place(path, O_TRUNC);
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
  if (int err = sync_folder(sys_, folder)) {
    return Outcome::error(write_failure(t.shown, os_error_text(err)));
  }
  remove_leftover_temps(call, folder, stem);
  return Outcome::json(nullptr);
}

void FsService::remove_leftover_temps(const Invocation& call, const std::string& folder,
                                      const std::string& stem) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec), end;
  if (ec) return;  // best effort: the save itself is done
  const ScopePatterns patterns = call_patterns(call);
  InFlightTemps& temps = in_flight_temps();
  for (; it != end; it.increment(ec)) {
    if (ec) return;
    const std::string entry = it->path().filename().string();
    if (!is_temp_of(entry, stem)) continue;
    const std::string path = join_path(folder, entry);
    // The saved file's own scope may be that one file: its neighbours stay untouched then.
    if (!scope_->allows(path, patterns)) continue;
    std::lock_guard lock(temps.mutex);
    if (temps.paths.count(path) == 0) sys_.unlink(path.c_str());
  }
}

}  // namespace orlune::services
