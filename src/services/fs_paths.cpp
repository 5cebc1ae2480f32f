#include "services/fs_paths.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <vector>

#include "orlune/context/text.h"

namespace orlune::services {
namespace {

constexpr std::string_view kAppIdentifier = "com.orlune.configurator";
constexpr int kMaxLinks = 40;  // as the kernel's own limit (ELOOP)

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The length of the URL scheme that `text` begins with, or 0.
std::size_t scheme_length(std::string_view text) {
  if (text.empty() || !is_alpha(text[0])) return 0;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ':') return i;
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return 0;
  }
  return 0;
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::optional<std::string> file_url_path(std::string_view url) {
  std::string_view rest = url.substr(5);  // after "file:"
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    const auto slash = rest.find('/');
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !iequals(host, "localhost")) return std::nullopt;
    rest = slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);
  }
  std::string path = context::percent_decode(rest);
  if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
  if (path.find('\0') != std::string::npos) return std::nullopt;
  return path;
}

// An XDG variable when it holds an absolute path, else the folder under HOME.
std::string env_or(const char* name, std::string_view fallback_under_home) {
  if (name) {
    if (const char* v = std::getenv(name); v && *v == '/') return v;
  }
  const char* home = std::getenv("HOME");
  if (!home || !*home) return {};
  return join_path(home, fallback_under_home);
}

std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start <= path.size()) {
    auto end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    auto part = path.substr(start, end - start);
    if (!part.empty() && part != ".") out.push_back(part);
    start = end + 1;
  }
  return out;
}

}  // namespace

bool has_parent_component(std::string_view path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    auto end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

FolderMark folder_mark(std::string_view path) {
  FolderMark mark = FolderMark::none;
  while (!path.empty()) {
    if (path.back() == '/') {
      if (mark == FolderMark::none) mark = FolderMark::slash;
    } else if (path == "." || path.ends_with("/.")) {
      mark = FolderMark::dot;
    } else {
      break;
    }
    path.remove_suffix(1);
  }
  return mark;
}

std::string_view folder_mark_text(FolderMark mark) {
  switch (mark) {
    case FolderMark::slash:
      return "/";
    case FolderMark::dot:
      return "/.";
    case FolderMark::none:
      break;
  }
  return "";
}

std::variant<std::string, PathArgError> parse_path_arg(std::string_view text) {
  if (scheme_length(text) > 1) {
    if (!iequals(text.substr(0, 5), "file:")) return PathArgError::invalid_url;
    auto path = file_url_path(text);
    if (!path) return PathArgError::invalid_url;
    if (has_parent_component(*path)) return PathArgError::traversal;
    return std::move(*path);
  }
  if (has_parent_component(text)) return PathArgError::traversal;
  return std::string(text);
}

std::optional<std::string> base_directory(std::uint64_t number) {
  const std::string id(kAppIdentifier);
  std::string dir;
  switch (number) {
    case 1:
      dir = env_or(nullptr, "Music");
      break;
    case 2:
      dir = env_or("XDG_CACHE_HOME", ".cache");
      break;
    case 3:
      dir = env_or("XDG_CONFIG_HOME", ".config");
      break;
    case 4:
    case 5:
      dir = env_or("XDG_DATA_HOME", ".local/share");
      break;
    case 6:
      dir = env_or(nullptr, "Documents");
      break;
    case 7:
      dir = env_or(nullptr, "Downloads");
      break;
    case 8:
      dir = env_or(nullptr, "Pictures");
      break;
    case 9:
      dir = env_or(nullptr, "Public");
      break;
    case 10:
      dir = env_or(nullptr, "Videos");
      break;
    case 12: {
      const char* tmp = std::getenv("TMPDIR");
      dir = tmp && *tmp == '/' ? tmp : "/tmp";
      break;
    }
    case 13:
      dir = join_path(env_or("XDG_CONFIG_HOME", ".config"), id);
      break;
    case 14:
    case 15:
      dir = join_path(env_or("XDG_DATA_HOME", ".local/share"), id);
      break;
    case 16:
      dir = join_path(env_or("XDG_CACHE_HOME", ".cache"), id);
      break;
    case 17:
      dir = join_path(join_path(env_or("XDG_DATA_HOME", ".local/share"), id), "logs");
      break;
    case 18:
      dir = env_or(nullptr, "Desktop");
      break;
    case 19:
      dir = env_or("XDG_BIN_HOME", ".local/bin");
      break;
    case 20:
      dir = join_path(env_or("XDG_DATA_HOME", ".local/share"), "fonts");
      break;
    case 21:
      dir = env_or(nullptr, "");
      break;
    case 22:
      if (const char* rt = std::getenv("XDG_RUNTIME_DIR"); rt && *rt == '/') dir = rt;
      break;
    case 23:
      dir = env_or(nullptr, "Templates");
      break;
    default:
      break;  // 11 (resource folder) names nothing for this application
  }
  if (dir.empty() || dir.front() != '/') return std::nullopt;
  return dir;
}

std::string join_path(std::string_view base, std::string_view path) {
  std::string out(base);
  if (path.empty()) return out;
  if (out.empty() || out.back() != '/') out.push_back('/');
  out.append(path);
  return out;
}

std::string absolute_path(Sys& sys, std::string_view path) {
  std::string base = path.substr(0, 1) == "/" ? std::string() : sys.getcwd();
  std::string out;
  for (auto part : components(base)) out.append("/").append(part);
  for (auto part : components(path)) out.append("/").append(part);
  return out.empty() ? "/" : out;
}

std::pair<std::string, std::string> split_parent(std::string_view absolute) {
  const auto slash = absolute.rfind('/');
  if (slash == std::string_view::npos) return {"/", std::string(absolute)};
  std::string parent(absolute.substr(0, slash));
  if (parent.empty()) parent = "/";
  return {std::move(parent), std::string(absolute.substr(slash + 1))};
}

namespace {

// Stand for the mark a link's target ends with, queued after its components: no component
// holds a "/".
constexpr std::string_view kSlashMark = "/";
constexpr std::string_view kDotMark = "/.";

struct Resolution {
  std::string path;
  FolderMark mark = FolderMark::none;
  bool stopped = false;
};

// resolve_links, and with `as_system` resolve_for_system's stop at a ".." after no folder.
Resolution resolve(Sys& sys, std::string_view absolute, bool follow_last, bool as_system) {
  if (absolute.find('\0') != std::string_view::npos) return {std::string(absolute)};
  std::deque<std::string> pending;
  for (auto part : components(absolute)) pending.emplace_back(part);
  Resolution r;
  std::string& out = r.path;
  int links = 0;
  bool lookup = true;     // false once a component is absent or unreadable
  bool at_folder = true;  // `out` is known to be a folder
  while (!pending.empty()) {
    std::string part = std::move(pending.front());
    pending.pop_front();
    if (part == kSlashMark || part == kDotMark) {
      // What a target's trailing "/" or "/." asks of its last component matters only at the
      // end: a component after it fails by itself when that is no folder.
      if (pending.empty()) {
        r.mark = std::max(r.mark, part == kDotMark ? FolderMark::dot : FolderMark::slash);
      }
      continue;
    }
    if (part == "..") {
      // Only a link's target brings ".." here; the caller's path never holds one.
      if (as_system && !at_folder) {
        r.mark = FolderMark::dot;
        r.stopped = true;
        break;
      }
      if (!out.empty()) out.erase(out.rfind('/'));
      continue;
    }
    // Extended in place: a link's target can bring thousands of components, and building a
    // new text for each would copy the growing path once per component.
    const std::size_t base = out.size();
    out += '/';
    out += part;
    at_folder = false;
    // With pending empty this is the caller's last component: a link met earlier has its
    // target queued in front of it.
    const bool keep_as_named = pending.empty() && !follow_last;
    struct stat st {};
    if (!lookup || keep_as_named) continue;
    if (sys.lstat(out.c_str(), &st) != 0) {
      // Nothing below an absent folder can be a link that the system would follow.
      lookup = false;
      continue;
    }
    if (!S_ISLNK(st.st_mode)) {
      at_folder = S_ISDIR(st.st_mode);
      continue;
    }
    std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    ssize_t n = sys.readlink(out.c_str(), buf.data(), buf.size());
    while (n >= 0 && static_cast<std::size_t>(n) == buf.size()) {
      buf.resize(buf.size() * 2);
      n = sys.readlink(out.c_str(), buf.data(), buf.size());
    }
    if (n < 0 || ++links > kMaxLinks) {
      // Unreadable link or a loop: the system refuses the path too; keep it as named.
      lookup = false;
      continue;
    }
    out.resize(base);  // the link's target stands in for its name
    at_folder = true;  // the folder that holds the link, or the root
    const std::string_view target(buf.data(), static_cast<std::size_t>(n));
    if (!target.empty() && target.front() == '/') out.clear();
    if (const FolderMark mark = folder_mark(target); mark != FolderMark::none) {
      pending.emplace_front(folder_mark_text(mark));
    }
    auto parts = components(target);
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) pending.emplace_front(*it);
  }
  if (out.empty()) out = "/";
  return r;
}

}  // namespace

std::string resolve_links(Sys& sys, std::string_view absolute, bool follow_last) {
  return resolve(sys, absolute, follow_last, /*as_system=*/false).path;
}

SystemPath resolve_for_system(Sys& sys, std::string_view absolute, bool follow_last) {
  Resolution r = resolve(sys, absolute, follow_last, /*as_system=*/true);
  std::string through = r.stopped ? resolve(sys, absolute, follow_last, /*as_system=*/false).path
                                  : r.path;
  return {std::move(r.path), r.mark, std::move(through)};
}

}  // namespace orlune::services
