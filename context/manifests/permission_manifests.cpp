/*
 * Reads the permission manifests from their JSON form and resolves permission names against them
 * into a command permission table. `parse_permission_manifests` walks each top-level manifest key,
 * reading its optional "default" list, "permissions" objects and "sets" lists, and reports any
 * unexpected shape through `malformed` as std::invalid_argument. `resolve_permissions` hands each
 * name to a `Resolver`, which splits the name at its last colon and expands sets recursively under
 * a depth limit. It then adds one grant per allowed or denied command, or, for a permission
 * without commands, adds its scope entries to its service's global scope. The `Resolver` owns the
 * table while it is being built, and `take` moves it out once every name has been granted.
 */
#include "orlune/context/permission_manifests.h"

#include <stdexcept>

#include "manifests_data.h"

namespace orlune::context {
namespace {

using Json = nlohmann::ordered_json;

// Every message reads "permission manifests: <where>: <why>", for example "permission manifests:
// fs:default: expected a list". Being [[noreturn]] lets callers use a bare `if` with no `else` and
// no return value after it.
[[noreturn]] void malformed(std::string_view where, std::string_view why) {
  throw std::invalid_argument("permission manifests: " + std::string(where) + ": " +
                              std::string(why));
}

// Accepts only an array whose elements are all strings. The first non-string element throws, so a
// partly read list is never returned. An empty array gives an empty vector.
std::vector<std::string> text_list(const Json& v, std::string_view where) {
  if (!v.is_array()) malformed(where, "expected a list");
  std::vector<std::string> out;
  for (const Json& e : v) {
    if (!e.is_string()) malformed(where, "expected texts");
    out.push_back(e.get<std::string>());
  }
  return out;
}

// The description is always left empty because the file form holds only the member names. Member
// order is kept as stored, and resolution expands members in that order.
PermissionSet make_set(std::string identifier, const Json& members, std::string_view where) {
  return PermissionSet{std::move(identifier), "", text_list(members, where)};
}

// "allow" and "deny" may each be absent, which reads as an empty command list. The scope lists
// stay nullopt when absent, so "no list" stays distinct from an empty list.
Permission make_permission(const std::string& identifier, const Json& v, const std::string& where) {
  if (!v.is_object()) malformed(where, "expected an object");
  Permission p;
  p.identifier = identifier;
  if (auto it = v.find("allow"); it != v.end()) p.commands_allow = text_list(*it, where);
  if (auto it = v.find("deny"); it != v.end()) p.commands_deny = text_list(*it, where);
  if (auto scope = v.find("scope"); scope != v.end()) {
    if (!scope->is_object()) malformed(where, "expected a scope object");
    if (auto a = scope->find("allow"); a != scope->end())
      p.scope_allow = a->get<std::vector<Json>>();
    if (auto d = scope->find("deny"); d != scope->end()) p.scope_deny = d->get<std::vector<Json>>();
  }
  return p;
}

}  // namespace

PermissionManifests parse_permission_manifests(std::string_view text) {
  // The null callback and `false` (no exceptions) make a syntax error return a discarded value
  // instead of throwing, so bad JSON also ends in the invalid_argument below.
  const Json root = Json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) malformed("file", "not a JSON object");
  PermissionManifests out;
  // `items()` yields the manifests in file order, but `out` is a std::map, so the result is in
  // byte-wise key order whatever order the file uses.
  for (const auto& [key, m] : root.items()) {
    if (!m.is_object()) malformed(key, "expected an object");
    PermissionManifest manifest;
    if (auto it = m.find("default"); it != m.end()) {
      // The error location is "<manifest>:default", for example "fs:default".
      manifest.default_set = make_set("default", *it, key + ":default");
    }
    if (auto it = m.find("permissions"); it != m.end()) {
      // Each permission's identifier is its JSON key, which keeps the map key equal to
      // `Permission::identifier`.
      for (const auto& [id, p] : it->items()) {
        manifest.permissions.emplace(id, make_permission(id, p, key + ":" + id));
      }
    }
    if (auto it = m.find("sets"); it != m.end()) {
      for (const auto& [id, members] : it->items()) {
        manifest.permission_sets.emplace(id, make_set(id, members, key + ":" + id));
      }
    }
    out.emplace(key, std::move(manifest));
  }
  return out;
}

// The embedded text is parsed again on every call, so callers that need the manifests repeatedly
// should keep one copy.
PermissionManifests permission_manifests() {
  return parse_permission_manifests(detail::kManifestsJson);
}

namespace {

// Holds a reference to the manifests, so they must outlive the resolver. The window label is
// copied.
class Resolver {
 public:
  Resolver(const PermissionManifests& manifests, std::string_view window)
      : manifests_(manifests), window_(window) {}

  // For example, "fs:allow-remove" becomes manifest "fs" with id "allow-remove". A name without
  // any colon, such as "default", throws.
  void grant(std::string_view name, int depth = 0) {
    // The identifier follows the last ":" ("core:app:default" is "default" of "core:app").
    const auto colon = name.rfind(':');
    if (colon == std::string_view::npos) malformed(name, "not of the form <manifest>:<identifier>");
    expand(name.substr(0, colon), name.substr(colon + 1), depth);
  }

  // Moves the table out and leaves the member moved-from, so call it once, after every name has
  // been granted.
  CommandPermissionTable take() { return std::move(table_); }

 private:
  // The limit admits depths 0 through 16 and stops a set that contains itself from recursing
  // forever. The lookup order is: "default" means the default set (and throws when there is none),
  // then a named set, then a permission, and otherwise a throw naming "<key>:<id>". A set
  // therefore wins over a permission with the same id.
  void expand(std::string_view key, std::string_view id, int depth) {
    if (depth > 16) malformed(id, "permission sets nest too deep");
    auto m = manifests_.find(key);
    if (m == manifests_.end()) malformed(key, "no such manifest");
    const PermissionManifest& manifest = m->second;
    const PermissionSet* set = nullptr;
    if (id == "default") {
      if (!manifest.default_set) malformed(key, "no default set");
      set = &*manifest.default_set;
    } else if (auto s = manifest.permission_sets.find(id); s != manifest.permission_sets.end()) {
      set = &s->second;
    }
    if (set) {
      for (const std::string& member : set->permissions) {
        // A member is of the same manifest, unless it names another one ("core:path:default").
        if (member.find(':') != std::string::npos) {
          grant(member, depth + 1);
        } else {
          expand(key, member, depth + 1);
        }
      }
      return;
    }
    auto p = manifest.permissions.find(id);
    if (p == manifest.permissions.end())
      malformed(std::string(key) + ":" + std::string(id), "no such permission");
    add(key, p->second);
  }

  void add(std::string_view key, const Permission& p) {
    // Strips a leading "core:", so "core:resources" gives service "resources" and key
    // "plugin:resources|close". "core" itself and "fs" are kept whole.
    const std::string_view service = key.substr(0, 5) == "core:" ? key.substr(5) : key;
    // Each grant admits only the one window label, no web views, local pages only, and carries no
    // scope id. `map[]` creates the key on first use, and a repeated command appends another grant
    // rather than merging. For example, "plugin:fs|read_text_file" gets one grant from fs:default
    // and another from fs:allow-read-text-file.
    auto grant_under = [&](auto& map, const std::string& command) {
      std::string k = std::string(kServiceKeyPrefix) + std::string(service) + "|" + command;
      CommandGrant g;
      g.windows.emplace_back(window_);
      g.context = GrantContext{GrantContext::Kind::Local, std::nullopt};
      map[std::move(k)].push_back(std::move(g));
    };
    for (const auto& c : p.commands_allow) grant_under(table_.allowed, c);
    for (const auto& c : p.commands_deny) grant_under(table_.denied, c);
    // Only command-less permissions reach the global scope, so the scope lists of a permission
    // that has commands are ignored. `operator[]` creates the service entry even when both lists
    // are absent.
    if (p.commands_allow.empty() && p.commands_deny.empty()) {
      ScopeLists& scope = table_.global_scopes[std::string(service)];
      if (p.scope_allow)
        scope.allow.insert(scope.allow.end(), p.scope_allow->begin(), p.scope_allow->end());
      if (p.scope_deny)
        scope.deny.insert(scope.deny.end(), p.scope_deny->begin(), p.scope_deny->end());
    }
  }

  const PermissionManifests& manifests_;
  std::string window_;
  CommandPermissionTable table_;
};

}  // namespace

// Names are resolved in the given order, and that order fixes the order of the grants within each
// key's list.
CommandPermissionTable resolve_permissions(const PermissionManifests& manifests,
                                           std::span<const std::string_view> permissions,
                                           std::string_view window) {
  Resolver resolver(manifests, window);
  for (auto name : permissions) resolver.grant(name);
  CommandPermissionTable table = resolver.take();
  // Leaves the application's own commands unchecked, which is the value the tests compare against
  // the built table.
  table.checks_app_commands = false;
  return table;
}

}  // namespace orlune::context
