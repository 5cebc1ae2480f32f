// Which service commands the page may call, from which window and from which kind of page, and
// the scope lists that the file-system and opener services read. Fixed data, built once at
// start-up; only the cache of converted global scopes changes afterwards.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "orlune/context/permission_manifest.h"
#include "orlune/context/wildcard.h"

namespace orlune::context {

// Where a calling page comes from, as the channel decides it.
struct CallOrigin {
  enum class Kind { Local, Remote };
  Kind kind = Kind::Local;
  std::string url;  // the calling page's URL when Remote

  static CallOrigin local() { return {Kind::Local, {}}; }
  static CallOrigin remote(std::string page_url) { return {Kind::Remote, std::move(page_url)}; }
};

// The kind of page a grant admits: the application's own pages, or remote pages whose URL
// matches a pattern.
struct GrantContext {
  enum class Kind { Local, Remote };
  Kind kind = Kind::Local;
  std::optional<WildcardPattern> url;  // set when Remote

  [[nodiscard]] bool matches(const CallOrigin& origin) const;
};

struct CommandGrant {
  std::vector<WildcardPattern> windows;
  std::vector<WildcardPattern> webviews;
  GrantContext context;
  std::optional<std::uint64_t> scope_id;
};

struct ScopeLists {
  std::vector<nlohmann::ordered_json> allow;
  std::vector<nlohmann::ordered_json> deny;
};

// The opener's global scope: {"url": pattern} entries.
using UrlScope = ScopeLists;

inline constexpr std::string_view kAppAclScope = "__app-acl__";
inline constexpr std::string_view kServiceKeyPrefix = "plugin:";

struct CommandPermissionTable {
  std::map<std::string, std::vector<CommandGrant>, std::less<>> allowed;
  std::map<std::string, std::vector<CommandGrant>, std::less<>> denied;
  std::map<std::uint64_t, ScopeLists> command_scopes;
  std::map<std::string, ScopeLists, std::less<>> global_scopes;
  bool checks_app_commands = false;

  // The grants that admit this call, in table order; nothing when a deny entry matches the
  // origin, when the key has no entry (whole-key, byte-wise), or when no grant matches both
  // the origin and the window (or web view) label.
  [[nodiscard]] std::optional<std::vector<CommandGrant>> resolve_grants(
      std::string_view key, std::string_view window_label, std::string_view webview_label,
      const CallOrigin& origin) const;

  // Empty lists when the service has no entry.
  [[nodiscard]] ScopeLists global_scope(std::string_view service) const;

  // The scopes named by the `scope_id`s of matched grants, merged in grant order.
  [[nodiscard]] ScopeLists command_scope(const std::vector<CommandGrant>& grants) const;
};

// The table the application runs with (106 keys, 108 grants, global scopes "fs" and "opener").
CommandPermissionTable build_command_permission_table();

// What the channel needs to decide a call.
struct CommandCheck {
  bool enforced = false;  // false for the application's own commands such as `greet`
  std::optional<std::vector<CommandGrant>> grants;

  // True when the call may go on to routing. A refused call is answered with
  // "Command " + key + " not allowed by ACL".
  [[nodiscard]] bool allowed() const { return !enforced || grants.has_value(); }
};

// Pure: resolves the grants and says whether they are enforced for this key.
CommandCheck check_command(const CommandPermissionTable& table, std::string_view key,
                           std::string_view window_label, std::string_view webview_label,
                           const CallOrigin& origin);

// The manifests and the table, as the context carries them to the framework.
struct PermissionState {
  std::map<std::string, PermissionManifest, std::less<>> manifests;
  CommandPermissionTable table;
};

// The permission state behind its one lock, with the cache of global scopes converted to a
// service's own entry type. Not movable: build it where it will live, from the context's
// `permission_state`.
class PermissionCheck {
 public:
  explicit PermissionCheck(PermissionState state);
  PermissionCheck(const PermissionCheck&) = delete;
  PermissionCheck& operator=(const PermissionCheck&) = delete;

  // The table's lock. The channel takes it, then the calling window's own lock to read the
  // label, calls `check_locked`, and releases the window's lock first.
  [[nodiscard]] std::unique_lock<std::mutex> lock() const { return std::unique_lock(mutex_); }
  [[nodiscard]] CommandCheck check_locked(const std::unique_lock<std::mutex>& held,
                                          std::string_view key, std::string_view window_label,
                                          std::string_view webview_label,
                                          const CallOrigin& origin) const;

  // Takes the lock itself.
  [[nodiscard]] CommandCheck check(std::string_view key, std::string_view window_label,
                                   std::string_view webview_label, const CallOrigin& origin) const;
  [[nodiscard]] ScopeLists global_scope(std::string_view service) const;

  // The service's global scope converted by `convert` on first use and kept for later calls
  // (per service and entry type). `convert` runs under the lock and must not call back here.
  template <class T, class Convert>
  std::shared_ptr<const T> converted_global_scope(std::string_view service,
                                                  Convert&& convert) const {
    std::lock_guard guard(mutex_);
    auto key = std::make_pair(std::string(service), std::type_index(typeid(T)));
    if (auto it = scope_cache_.find(key); it != scope_cache_.end()) {
      return std::static_pointer_cast<const T>(it->second);
    }
    auto converted = std::make_shared<const T>(convert(state_.table.global_scope(service)));
    scope_cache_.emplace(std::move(key), converted);
    return converted;
  }

  // For readers that need the data itself (tests, diagnostics); take `lock()` first.
  [[nodiscard]] const PermissionState& state_locked(const std::unique_lock<std::mutex>& held) const;

 private:
  PermissionState state_;
  mutable std::mutex mutex_;
  mutable std::map<std::pair<std::string, std::type_index>, std::shared_ptr<const void>>
      scope_cache_;
};

}  // namespace orlune::context
