// FileScope: the paths the file commands may touch during this launch. It starts empty and only
// grows: a folder picked in the dialog (the folder and its direct entries), a dropped file (that
// file), a dropped folder (everything below it). Nothing removes an entry.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "services/fs_sys.h"
#include "services/path_pattern.h"

namespace orlune::services {

// Pattern lists read from the permission table ({"path": pattern} entries), applied beside the
// scope's own.
struct ScopePatterns {
  std::vector<PathPattern> allow;
  std::vector<PathPattern> deny;
};

class FileScope {
 public:
  explicit FileScope(Sys& sys = real_sys()) : sys_(sys) {}
  FileScope(const FileScope&) = delete;
  FileScope& operator=(const FileScope&) = delete;

  // The folder, and either its direct entries ("<folder>/*") or, with `recursive`, everything
  // below it ("<folder>/**"). Each pattern goes in as the folder was named and as it resolves
  // (links followed), its text escaped so wildcard characters in names match only themselves.
  void allow_directory(std::string_view folder, bool recursive);
  void allow_file(std::string_view file);
  // A path dropped onto the window: a folder with everything below it, anything else alone.
  void allow_dropped(std::string_view path);

  // Whether `resolved` (absolute, links resolved) may be touched: no deny pattern of the scope
  // or of `extra` matches it, and an allow pattern of either does.
  [[nodiscard]] bool allows(std::string_view resolved, const ScopePatterns& extra = {}) const;

  // The allowed patterns in the order they were added (for tests and diagnostics).
  [[nodiscard]] std::vector<std::string> allowed_patterns() const;

 private:
  void add_allowed(std::string pattern);

  Sys& sys_;
  mutable std::mutex mutex_;
  std::vector<PathPattern> allowed_;
  std::vector<PathPattern> denied_;  // nothing adds to it in this application
};

}  // namespace orlune::services
