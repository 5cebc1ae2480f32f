// The file scope: grants and scope tests on fuzzer-chosen paths over a made-up file system, so
// nothing real is touched. One line per step:
//   d PATH / f PATH / l PATH<TAB>TARGET / c PATH   a folder, a file, a link, the current folder
//   D PATH / R PATH / F PATH / X PATH              folder, folder and everything below it,
//                                                  one file, a dropped path
//   + PATTERN / - PATTERN                          allow and deny lists of the call's own scope
//   ? PATH                                         the scope test
//   r PATH                                         where the file commands' calls go
// Without links and without the call's own lists, what the scope allows is known exactly: the
// granted paths, the direct entries of the granted folders and everything below the folders
// granted with all below them. The target checks the scope against that. Where the calls go is
// an absolute path of plain components, the path as the scope reads it unless the system stops
// short of it, and without links the path itself.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "services/file_scope.h"
#include "services/fs_paths.h"

using namespace orlune::services;

namespace {

class FakeSys : public Sys {
 public:
  enum class Kind { folder, file, link };
  struct Node {
    Kind kind;
    std::string target;
  };
  std::map<std::string, Node, std::less<>> nodes;
  std::string cwd = "/home/u";

  int stat(const char* path, struct stat* st) override {
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
      auto it = nodes.find(p);
      if (it == nodes.end()) return fail(ENOENT);
      if (it->second.kind != Kind::link) return fill(it->second.kind, st);
      p = it->second.target.starts_with('/') ? it->second.target
                                             : split_parent(p).first + "/" + it->second.target;
    }
    return fail(ELOOP);
  }
  int lstat(const char* path, struct stat* st) override {
    auto it = nodes.find(std::string_view(path));
    return it == nodes.end() ? fail(ENOENT) : fill(it->second.kind, st, it->second.target.size());
  }
  ssize_t readlink(const char* path, char* buf, std::size_t size) override {
    auto it = nodes.find(std::string_view(path));
    if (it == nodes.end()) return fail(ENOENT);
    if (it->second.kind != Kind::link) return fail(EINVAL);
    const std::size_t n = std::min(size, it->second.target.size());
    std::memcpy(buf, it->second.target.data(), n);
    return static_cast<ssize_t>(n);
  }
  std::string getcwd() override { return cwd; }

  // The scope only looks paths up; anything else would touch a real file.
  int open(const char*, int, mode_t) override { std::abort(); }
  ssize_t read(int, void*, std::size_t) override { std::abort(); }
  ssize_t write(int, const void*, std::size_t) override { std::abort(); }
  int fsync(int) override { std::abort(); }
  int close(int) override { std::abort(); }
  int fstat(int, struct stat*) override { std::abort(); }
  int fchmod(int, mode_t) override { std::abort(); }
  int rename(const char*, const char*) override { std::abort(); }
  int unlink(const char*) override { std::abort(); }
  int rmdir(const char*) override { std::abort(); }
  long pathconf(const char*, int) override { std::abort(); }

 private:
  static int fail(int err) {
    errno = err;
    return -1;
  }
  static int fill(Kind kind, struct stat* st, std::size_t size = 0) {
    *st = {};
    st->st_mode = kind == Kind::folder ? S_IFDIR : kind == Kind::file ? S_IFREG : S_IFLNK;
    st->st_size = static_cast<off_t>(size);
    return 0;
  }
};

struct Grant {
  enum class Kind { file, folder, below } kind;
  std::string path;  // absolute
};

// Whether `path` lies in `g` by the rules the scope promises.
bool covered(const Grant& g, std::string_view path) {
  if (path == g.path) return true;
  if (g.kind == Grant::Kind::file) return false;
  const std::string prefix = g.path == "/" ? "/" : g.path + "/";
  if (!path.starts_with(prefix)) return false;
  return g.kind == Grant::Kind::below ||
         path.substr(prefix.size()).find('/') == std::string_view::npos;
}

// Absolute, and no component empty, "." or "..".
bool plain(std::string_view path) {
  if (path == "/") return true;
  if (path.empty() || path.front() != '/') return false;
  for (std::size_t start = 1; start <= path.size();) {
    auto end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  FakeSys sys;
  FileScope scope(sys);
  ScopePatterns extra;
  std::vector<Grant> grants;
  // Links, and ".." (which the file service refuses before it asks the scope), make the
  // resolved form of a grant differ from its named form: then only the grant itself is checked.
  bool exact = true;
  bool linked = false;

  while (!in.empty()) {
    const auto end = in.find('\n');
    const std::string_view line = in.substr(0, end);
    in = end == std::string_view::npos ? std::string_view{} : in.substr(end + 1);
    if (line.size() < 2) continue;
    const std::string_view arg = line.substr(2);
    const std::string absolute = absolute_path(sys, arg);
    if (std::string_view("DRFX").find(line[0]) != std::string_view::npos &&
        has_parent_component(absolute)) {
      exact = false;
    }
    switch (line[0]) {
      case 'd':
        sys.nodes[std::string(arg)] = {FakeSys::Kind::folder, {}};
        break;
      case 'f':
        sys.nodes[std::string(arg)] = {FakeSys::Kind::file, {}};
        break;
      case 'l': {
        const auto tab = arg.find('\t');
        // Long targets are left out: a link to itself with a long tail makes the resolver copy
        // the growing path once per component, up to 40 expansions deep, a cost of the
        // resolver rather than of the scope. Loops, chains and relative targets fit in 64.
        if (tab == std::string_view::npos || arg.size() - tab > 64) break;
        sys.nodes[std::string(arg.substr(0, tab))] = {FakeSys::Kind::link,
                                                      std::string(arg.substr(tab + 1))};
        exact = false;
        linked = true;
        break;
      }
      case 'c':
        sys.cwd = std::string(arg);
        break;
      case 'D':
      case 'R': {
        const bool below = line[0] == 'R';
        scope.allow_directory(arg, below);
        grants.push_back({below ? Grant::Kind::below : Grant::Kind::folder, absolute});
        FUZZ_CHECK(scope.allows(absolute));
        FUZZ_CHECK(scope.allows(join_path(absolute, "zones.config.json")));
        if (below) FUZZ_CHECK(scope.allows(join_path(absolute, "a/b")));
        break;
      }
      case 'F':
        scope.allow_file(arg);
        grants.push_back({Grant::Kind::file, absolute});
        FUZZ_CHECK(scope.allows(absolute));
        break;
      case 'X': {
        struct stat st {};
        const bool folder = std::string(arg).find('\0') == std::string::npos &&
                            sys.stat(std::string(arg).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        scope.allow_dropped(arg);
        grants.push_back({folder ? Grant::Kind::below : Grant::Kind::file, absolute});
        FUZZ_CHECK(scope.allows(absolute));
        break;
      }
      case '+':
        extra.allow.emplace_back(arg);
        break;
      case '-':
        extra.deny.emplace_back(arg);
        break;
      case '?': {
        const bool allowed = scope.allows(arg, extra);
        if (exact && extra.allow.empty() && extra.deny.empty()) {
          bool expected = false;
          for (const auto& g : grants) expected = expected || covered(g, arg);
          FUZZ_CHECK(allowed == expected);
        }
        for (const auto& deny : extra.deny) {
          if (deny.matches(arg)) FUZZ_CHECK(!allowed);
        }
        break;
      }
      case 'r': {
        const SystemPath at = resolve_for_system(sys, absolute);
        FUZZ_CHECK(at.through == resolve_links(sys, absolute));
        if (at.path != at.through) FUZZ_CHECK(at.mark == FolderMark::dot);
        if (absolute.find('\0') != std::string::npos) break;
        FUZZ_CHECK(plain(at.path));
        if (!linked && !has_parent_component(absolute)) {
          FUZZ_CHECK(at.path == absolute && at.mark == FolderMark::none);
        }
        break;
      }
      default:
        break;
    }
  }
  return 0;
}
