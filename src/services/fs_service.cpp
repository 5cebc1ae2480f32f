/*
 * Turns scope lists into path patterns, tests command paths against them and binds the commands
 * into the "fs" service. call_patterns converts the table's global "fs" scope once and appends the
 * calling command's own entries to a copy; resolve takes the shown path through absolute_path and
 * resolve_for_system and tests the result against those patterns before building the path the
 * system calls get.
 */
#include "services/fs_service.h"

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>

#include "services/fs_command.h"
#include "services/fs_paths.h"

// The commands themselves are in fs_exists.cpp, fs_read.cpp, fs_write.cpp and fs_remove.cpp.

namespace orlune::services {
namespace {

// --- Scope entries --------------------------------------------------------------------------

std::optional<std::string> expand_variable(std::string_view pattern) {
  if (pattern.empty() || pattern.front() != '$') return std::string(pattern);
  static const std::map<std::string, std::uint64_t, std::less<>> kVariables = {
      {"AUDIO", 1},     {"CACHE", 2},    {"CONFIG", 3},     {"DATA", 4},     {"LOCALDATA", 5},
      {"DOCUMENT", 6},  {"DOWNLOAD", 7}, {"PICTURE", 8},    {"PUBLIC", 9},   {"VIDEO", 10},
      {"RESOURCE", 11}, {"TEMP", 12},    {"APPCONFIG", 13}, {"APPDATA", 14}, {"APPLOCALDATA", 15},
      {"APPCACHE", 16}, {"APPLOG", 17},  {"DESKTOP", 18},   {"EXE", 19},     {"FONT", 20},
      {"HOME", 21},     {"RUNTIME", 22}, {"TEMPLATE", 23}};
  const auto end = pattern.find('/');
  // The name runs from after "$" to the first "/": for "$APPDATA/logs", end is 8 and the name is
  // "APPDATA"; without a slash it is the whole rest.
  auto it = kVariables.find(pattern.substr(1, end == std::string_view::npos ? end : end - 1));
  // An unknown name, like a folder that cannot be told, gives nullopt and the entry is left out of
  // the patterns.
  if (it == kVariables.end()) return std::nullopt;
  auto base = base_directory(it->second);
  if (!base) return std::nullopt;
  // Only the folder goes through PathPattern::escape; the part from the slash on is appended as
  // written.
  return PathPattern::escape(*base) +
         std::string(end == std::string_view::npos ? std::string_view() : pattern.substr(end));
}

void add_entries(const std::vector<Json>& entries, std::vector<PathPattern>& out) {
  // An entry is either a string or an object whose "path" member holds one; any other entry is
  // skipped.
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

}  // namespace

ScopePatterns scope_patterns(const std::vector<Json>& allow, const std::vector<Json>& deny) {
  ScopePatterns out;
  add_entries(allow, out.allow);
  add_entries(deny, out.deny);
  return out;
}

ScopePatterns FsService::call_patterns(const Invocation& call) {
  // std::call_once makes concurrent first calls convert the global scope once; later calls only
  // read global_.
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
  SystemPath at = resolve_for_system(sys_, absolute_path(sys_, shown), follow_last);
  // Where the system stops short of the path, the scope judges both that place and the path as
  // it has always read it: what it refused before, it still refuses.
  const ScopePatterns patterns = call_patterns(call);
  if (!scope_->allows(at.path, patterns) ||
      (at.through != at.path && !scope_->allows(at.through, patterns))) {
    return forbidden(shown);
  }
  // FolderMark is ordered none, slash, dot, so the stronger mark wins: a shown "a/b/" whose link
  // target ended in "/." yields dot.
  const FolderMark mark = std::max(folder_mark(shown), at.mark);
  std::string system = at.path;
  if (at.path != "/") system += folder_mark_text(mark);
  return Resolved{std::move(shown), std::move(at.path), mark != FolderMark::none,
                  std::move(system)};
}

Service FsService::make(std::shared_ptr<FsService> self) {
  Service s;
  s.name = "fs";
  // Each command callable holds its own copy of `self`, so the service lives as long as any of
  // them.
  auto bind = [self = std::move(self)](Outcome (FsService::*fn)(Invocation&)) {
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
