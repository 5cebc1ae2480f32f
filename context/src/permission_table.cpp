/*
 * Decides whether a command call is allowed, using the resolved permission table. A key is first
 * checked against deny entries by origin alone, then against allow entries by origin and by window
 * or webview label, yielding the matching grants. command_scope merges the scopes those grants
 * name. PermissionCheck holds the PermissionState behind a mutex, and its _locked methods expect
 * the caller to hold that mutex, taken through lock().
 */
#include "orlune/context/permission_table.h"

#include <algorithm>
#include <cassert>

namespace orlune::context {
namespace {

bool any_matches(const std::vector<WildcardPattern>& patterns, std::string_view label) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const WildcardPattern& p) { return p.matches(label); });
}

// The origin must match first. A grant then applies if any webview pattern matches the webview
// label or any window pattern matches the window label, so a grant with both lists empty matches
// nothing.
bool grant_matches(const CommandGrant& grant, std::string_view window_label,
                   std::string_view webview_label, const CallOrigin& origin) {
  if (!grant.context.matches(origin)) return false;
  return any_matches(grant.webviews, webview_label) || any_matches(grant.windows, window_label);
}

}  // namespace

// A Remote grant without a URL pattern never matches.
bool GrantContext::matches(const CallOrigin& origin) const {
  switch (kind) {
    case Kind::Local:
      return origin.kind == CallOrigin::Kind::Local;
    case Kind::Remote:
      return origin.kind == CallOrigin::Kind::Remote && url.has_value() && url->matches(origin.url);
  }
  return false;
}

// Returns copies of the matching allow grants. nullopt means a deny entry refused the call, the
// key has no allow entry, or no allow grant fits this window, webview and origin.
std::optional<std::vector<CommandGrant>> CommandPermissionTable::resolve_grants(
    std::string_view key, std::string_view window_label, std::string_view webview_label,
    const CallOrigin& origin) const {
  // A deny entry refuses the call by origin alone, before any allow entry is looked at.
  if (auto it = denied.find(key); it != denied.end()) {
    const auto& grants = it->second;
    if (std::any_of(grants.begin(), grants.end(),
                    [&](const CommandGrant& g) { return g.context.matches(origin); })) {
      return std::nullopt;
    }
  }
  auto it = allowed.find(key);
  if (it == allowed.end()) return std::nullopt;
  std::vector<CommandGrant> kept;
  for (const auto& grant : it->second) {
    if (grant_matches(grant, window_label, webview_label, origin)) kept.push_back(grant);
  }
  if (kept.empty()) return std::nullopt;
  return kept;
}

ScopeLists CommandPermissionTable::global_scope(std::string_view service) const {
  if (auto it = global_scopes.find(service); it != global_scopes.end()) return it->second;
  return {};
}

// Grants without a scope id, or whose id is absent from command_scopes, add nothing. The rest are
// concatenated in grant order, duplicates kept.
ScopeLists CommandPermissionTable::command_scope(const std::vector<CommandGrant>& grants) const {
  ScopeLists merged;
  for (const auto& grant : grants) {
    if (!grant.scope_id) continue;
    auto it = command_scopes.find(*grant.scope_id);
    if (it == command_scopes.end()) continue;
    merged.allow.insert(merged.allow.end(), it->second.allow.begin(), it->second.allow.end());
    merged.deny.insert(merged.deny.end(), it->second.deny.begin(), it->second.deny.end());
  }
  return merged;
}

CommandCheck check_command(const CommandPermissionTable& table, std::string_view key,
                           std::string_view window_label, std::string_view webview_label,
                           const CallOrigin& origin) {
  CommandCheck result;
  // Keys with the service prefix are always enforced, other commands only when the table asks.
  // Grants are resolved either way.
  result.enforced = key.starts_with(kServiceKeyPrefix) || table.checks_app_commands;
  result.grants = table.resolve_grants(key, window_label, webview_label, origin);
  return result;
}

PermissionCheck::PermissionCheck(PermissionState state) : state_(std::move(state)) {}

CommandCheck PermissionCheck::check_locked(const std::unique_lock<std::mutex>& held,
                                           std::string_view key, std::string_view window_label,
                                           std::string_view webview_label,
                                           const CallOrigin& origin) const {
  // Checked only by assert, which is compiled out when NDEBUG is defined.
  assert(held.owns_lock() && held.mutex() == &mutex_);
  (void)held;
  return check_command(state_.table, key, window_label, webview_label, origin);
}

CommandCheck PermissionCheck::check(std::string_view key, std::string_view window_label,
                                    std::string_view webview_label,
                                    const CallOrigin& origin) const {
  auto held = lock();
  return check_locked(held, key, window_label, webview_label, origin);
}

ScopeLists PermissionCheck::global_scope(std::string_view service) const {
  std::lock_guard guard(mutex_);
  return state_.table.global_scope(service);
}

// The reference points into this object, so reads through it belong inside the locked region that
// held stands for.
const PermissionState& PermissionCheck::state_locked(
    const std::unique_lock<std::mutex>& held) const {
  assert(held.owns_lock() && held.mutex() == &mutex_);
  (void)held;
  return state_;
}

}  // namespace orlune::context
