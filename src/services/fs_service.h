// The file-system service "fs": exists, read_text_file, write_text_file and remove. Every path
// passes the scope test before anything is read, written or removed.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "core/service.h"
#include "services/file_scope.h"
#include "services/fs_sys.h"

namespace orlune::services {

// Texts of the failures that come from the system call layer rather than errno.
inline constexpr std::string_view kNulPathText = "file name contained an unexpected NUL byte";

class FsService {
 public:
  FsService(ServiceHost& host, std::shared_ptr<FileScope> scope, Sys& sys = real_sys())
      : host_(host), scope_(std::move(scope)), sys_(sys) {}

  Outcome exists(Invocation& call);
  Outcome read_text_file(Invocation& call);
  Outcome write_text_file(Invocation& call);
  Outcome remove(Invocation& call);

  // The service as the channel routes to it; `self` must outlive every call.
  static Service make(std::shared_ptr<FsService> self);

 private:
  struct Resolved;
  // The path after the argument and base-directory steps, then absolute, links resolved and
  // tested against the scope; or the call's error text.
  std::variant<Resolved, std::string> resolve(const Invocation& call, std::string shown,
                                              bool follow_last);
  ScopePatterns call_patterns(const Invocation& call);

  struct TreeEntry {
    std::string resolved;  // what the system calls get
    std::string relative;  // below the removed folder, as the refusal text shows it
    bool is_dir = false;   // a real folder (a link to one is not)
  };
  // Everything below a folder that a recursive removal would take, or the call's error text
  // when any entry lies outside the scope or the tree cannot be read.
  std::variant<std::vector<TreeEntry>, std::string> list_tree(const Invocation& call,
                                                              const Resolved& root);
  int remove_tree(const std::vector<TreeEntry>& entries, const std::string& root);
  // After a save: temporaries named from `stem` (the saved file's) that a killed save left in
  // `folder`.
  void remove_leftover_temps(const Invocation& call, const std::string& folder,
                             const std::string& stem);

  ServiceHost& host_;
  std::shared_ptr<FileScope> scope_;
  Sys& sys_;
  std::once_flag global_once_;
  ScopePatterns global_;  // the table's global scope "fs", converted on first use
};

// {"path": ...} entries of a scope list become patterns; "$APPDATA"-style leading variables
// are replaced by their folder, and an entry whose folder cannot be told is left out.
ScopePatterns scope_patterns(const std::vector<Json>& allow, const std::vector<Json>& deny);

}  // namespace orlune::services
