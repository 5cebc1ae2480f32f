// "plugin:fs|remove": a file, a link (never its target) or an empty folder; with `recursive`
// a whole folder, once every entry below it has passed the scope test.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <system_error>

#include "services/fs_command.h"
#include "services/fs_paths.h"
#include "services/fs_service.h"

namespace orlune::services {

Outcome FsService::remove(Invocation& call) {
  auto args = read_json_args(call);
  if (auto* e = std::get_if<std::string>(&args)) return Outcome::error(std::move(*e));
  auto& [shown, options] = std::get<0>(args);
  // The last component is not followed: removing a link removes the link, not its target.
  auto target = resolve(call, std::move(shown), false);
  if (auto* e = std::get_if<std::string>(&target)) return Outcome::error(std::move(*e));
  const auto& t = std::get<Resolved>(target);
  // A slash is enough to ask for a folder: rmdir refuses a last "." component (EINVAL), and a
  // folder named with one ("F/sub/.") is removed as that folder.
  const std::string named = t.folder_only && t.resolved != "/" ? t.resolved + "/" : t.resolved;
  const char* path = named.c_str();

  struct stat st {};
  if (has_nul(t.resolved)) {
    return Outcome::error(with_error("failed to get metadata of path: ", t.shown, kNulPathText));
  }
  // With a trailing slash the system follows a link for the metadata, yet what is removed is
  // still the entry as named: a link stays a link (which the system then refuses to remove as
  // a folder), and a recursive removal never walks into a link's target.
  if (sys_.lstat(path, &st) != 0 || (t.folder_only && sys_.lstat(t.resolved.c_str(), &st) != 0)) {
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

}  // namespace orlune::services
