/*
 * Grants file-command access and checks it against pattern lists guarded by one mutex. The allow
 * functions compute a path's absolute and link-resolved forms, escape them, and append each
 * pattern only once. allows consults the caller's deny list, then the scope's deny and allow lists
 * under the lock, then the caller's allow list.
 */
#include "services/file_scope.h"

#include <algorithm>

#include "services/fs_paths.h"

namespace orlune::services {

void FileScope::allow_directory(std::string_view folder, bool recursive) {
  const std::string named = absolute_path(sys_, folder);
  const std::string resolved = resolve_links(sys_, named);
  const std::string_view below = recursive ? "/**" : "/*";
  // Both forms are computed before locking, so filesystem lookups never hold the mutex.
  std::lock_guard lock(mutex_);
  for (const std::string& form : {named, resolved}) {
    const std::string escaped = PathPattern::escape(form);
    add_allowed(escaped);
    add_allowed((escaped == "/" ? std::string() : escaped) + std::string(below));
  }
}

void FileScope::allow_file(std::string_view file) {
  const std::string named = absolute_path(sys_, file);
  const std::string resolved = resolve_links(sys_, named);
  std::lock_guard lock(mutex_);
  add_allowed(PathPattern::escape(named));
  add_allowed(PathPattern::escape(resolved));
}

void FileScope::allow_dropped(std::string_view path) {
  struct stat st {};
  const std::string named(path);
  // A name holding a NUL or failing stat is granted as a single file.
  if (named.find('\0') == std::string::npos && sys_.stat(named.c_str(), &st) == 0 &&
      S_ISDIR(st.st_mode)) {
    allow_directory(named, /*recursive=*/true);
  } else {
    allow_file(named);
  }
}

// A linear duplicate check, called only with mutex_ held; it keeps one pattern when the named and
// resolved forms are the same.
void FileScope::add_allowed(std::string pattern) {
  const bool known = std::any_of(allowed_.begin(), allowed_.end(),
                                 [&](const PathPattern& p) { return p.text() == pattern; });
  if (!known) allowed_.emplace_back(pattern);
}

bool FileScope::allows(std::string_view resolved, const ScopePatterns& extra) const {
  auto any = [&](const std::vector<PathPattern>& list) {
    return std::any_of(list.begin(), list.end(),
                       [&](const PathPattern& p) { return p.matches(resolved); });
  };
  // A deny from either source beats any allow; the caller's lists are read outside the lock.
  if (any(extra.deny)) return false;
  {
    std::lock_guard lock(mutex_);
    if (any(denied_)) return false;
    if (any(allowed_)) return true;
  }
  return any(extra.allow);
}

std::vector<std::string> FileScope::allowed_patterns() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& p : allowed_) out.push_back(p.text());
  return out;
}

}  // namespace orlune::services
