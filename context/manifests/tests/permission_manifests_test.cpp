// The manifests as the data file holds them, and their resolution into exactly the table the
// application runs with.
#include "orlune/context/permission_manifests.h"

#include <gtest/gtest.h>

#include <numeric>

#include "orlune/context/app_context.h"

namespace orlune::context {
namespace {

using Json = nlohmann::ordered_json;

// Read once for the whole test program.
const PermissionManifests& manifests() {
  // A function-local static, so the manifests are parsed once on first use and shared read-only by
  // every test.
  static const PermissionManifests m = permission_manifests();
  return m;
}

// std::map iteration is byte-wise key order, so "core" comes before "core:app" because a prefix
// sorts first.
std::vector<std::string> keys_of(const PermissionManifests& m) {
  std::vector<std::string> out;
  for (const auto& [k, v] : m) out.push_back(k);
  return out;
}

TEST(permission_manifests_test, thirteen_manifests_in_key_order) {
  EXPECT_EQ(keys_of(manifests()),
            (std::vector<std::string>{"core", "core:app", "core:event", "core:image", "core:menu",
                                      "core:path", "core:resources", "core:tray", "core:webview",
                                      "core:window", "dialog", "fs", "opener"}));
}

// Confirms that the context built for the framework carries the same manifests, not a trimmed
// copy, down to fs's 136 permissions.
TEST(permission_manifests_test, the_context_carries_them_beside_the_table) {
  const AppContext ctx = build_app_context();
  EXPECT_EQ(keys_of(ctx.permission_state.manifests), keys_of(manifests()));
  EXPECT_EQ(ctx.permission_state.manifests.at("fs").permissions.size(), 136u);
}

struct CountCase {
  const char* key;
  std::size_t permissions;
  std::size_t sets;
  std::size_t default_members;
};

class permission_manifest_counts_test : public ::testing::TestWithParam<CountCase> {};

// Besides the counts, this checks what the parser always produces: a default set named "default"
// with an empty description, no scope schema, and map keys equal to the stored identifiers.
TEST_P(permission_manifest_counts_test, holds_the_listed_numbers) {
  const auto& c = GetParam();
  const PermissionManifest& m = manifests().at(c.key);
  EXPECT_EQ(m.permissions.size(), c.permissions);
  EXPECT_EQ(m.permission_sets.size(), c.sets);
  ASSERT_TRUE(m.default_set.has_value());
  EXPECT_EQ(m.default_set->identifier, "default");
  EXPECT_EQ(m.default_set->description, "");
  EXPECT_EQ(m.default_set->permissions.size(), c.default_members);
  EXPECT_FALSE(m.scope_schema.has_value());
  for (const auto& [id, p] : m.permissions) EXPECT_EQ(id, p.identifier);
  for (const auto& [id, s] : m.permission_sets) EXPECT_EQ(id, s.identifier);
}

// "core" has no permissions of its own, only a nine-member default set that points into other
// manifests. fs is the only manifest with named sets.
INSTANTIATE_TEST_SUITE_P(
    cases, permission_manifest_counts_test,
    ::testing::Values(CountCase{"core", 0, 0, 9}, CountCase{"core:app", 28, 0, 7},
                      CountCase{"core:event", 8, 0, 4}, CountCase{"core:image", 10, 0, 5},
                      CountCase{"core:menu", 44, 0, 22}, CountCase{"core:path", 16, 0, 8},
                      CountCase{"core:resources", 2, 0, 1}, CountCase{"core:tray", 22, 0, 11},
                      CountCase{"core:webview", 36, 0, 4}, CountCase{"core:window", 152, 0, 26},
                      CountCase{"dialog", 10, 0, 5}, CountCase{"fs", 136, 151, 3},
                      CountCase{"opener", 7, 0, 3}));

// These are the sums of the per-manifest cases: core is 28+8+10+44+16+2+22+36+152 = 318, adding
// dialog 10, fs 136 and opener 7 gives 471, and all 151 sets belong to fs. `rfind(..., 0)` is a
// prefix test, so "core" itself is counted too.
TEST(permission_manifests_test, totals) {
  std::size_t permissions = 0, sets = 0, core = 0;
  for (const auto& [key, m] : manifests()) {
    permissions += m.permissions.size();
    sets += m.permission_sets.size();
    if (key.rfind("core", 0) == 0) core += m.permissions.size();
  }
  EXPECT_EQ(permissions, 471u);
  EXPECT_EQ(sets, 151u);
  EXPECT_EQ(core, 318u);
}

// Every core permission names exactly one command: an "allow-" id allows it, and any other id
// denies it. None carries a scope, so core permissions never add to global scopes.
TEST(permission_manifests_test, every_core_permission_names_one_command) {
  for (const auto& [key, m] : manifests()) {
    if (key.rfind("core:", 0) != 0) continue;
    for (const auto& [id, p] : m.permissions) {
      const bool allow = id.rfind("allow-", 0) == 0;
      EXPECT_EQ(p.commands_allow.size(), allow ? 1u : 0u) << key << ":" << id;
      EXPECT_EQ(p.commands_deny.size(), allow ? 0u : 1u) << key << ":" << id;
      EXPECT_FALSE(p.scope_allow || p.scope_deny) << key << ":" << id;
    }
  }
}

struct PermissionCase {
  const char* key;
  const char* id;
  std::vector<std::string> allow;
  std::vector<std::string> deny;
  // A JSON null expects the list to be absent, whereas an empty array would expect a present,
  // empty list.
  Json scope_allow;  // null: no scope list
};

class permission_rows_test : public ::testing::TestWithParam<PermissionCase> {};

TEST_P(permission_rows_test, telling_rows) {
  const auto& c = GetParam();
  const Permission& p = manifests().at(c.key).permissions.at(c.id);
  EXPECT_EQ(p.commands_allow, c.allow);
  EXPECT_EQ(p.commands_deny, c.deny);
  if (c.scope_allow.is_null()) {
    EXPECT_FALSE(p.scope_allow.has_value());
  } else {
    ASSERT_TRUE(p.scope_allow.has_value());
    // Converting the vector to a JSON array compares the entries in order.
    EXPECT_EQ(Json(*p.scope_allow), c.scope_allow);
  }
  EXPECT_FALSE(p.scope_deny.has_value());
}

// Builds [{"path": p}, ...] in the listed order, which is the entry shape the fs scopes use.
Json paths(std::initializer_list<const char*> list) {
  Json out = Json::array();
  for (auto p : list) out.push_back({{"path", p}});
  return out;
}

// The rows cover allows of one, two and three commands, denies that name a single command,
// command-less permissions that carry scope lists, and fs's deny-webview-data-linux, which has
// neither commands nor a scope.
INSTANTIATE_TEST_SUITE_P(
    cases, permission_rows_test,
    ::testing::Values(
        PermissionCase{
            "core:window", "allow-set-size-constraints", {"set_size_constraints"}, {}, nullptr},
        PermissionCase{
            "core:window", "deny-set-size-constraints", {}, {"set_size_constraints"}, nullptr},
        PermissionCase{"fs", "allow-read-text-file", {"read_text_file"}, {}, nullptr},
        PermissionCase{"fs",
                       "allow-read-text-file-lines",
                       {"read_text_file_lines", "read_text_file_lines_next"},
                       {},
                       nullptr},
        PermissionCase{"fs", "deny-read-text-file-lines", {}, {"read_text_file_lines"}, nullptr},
        PermissionCase{"fs", "allow-write-file", {"write_file", "open", "write"}, {}, nullptr},
        PermissionCase{"fs", "deny-write-file", {}, {"write_file"}, nullptr},
        PermissionCase{"fs", "create-app-specific-dirs", {"mkdir", "scope-app-index"}, {}, nullptr},
        PermissionCase{"fs", "deny-webview-data-linux", {}, {}, nullptr},
        PermissionCase{"fs", "scope-appconfig", {}, {}, paths({"$APPCONFIG", "$APPCONFIG/*"})},
        PermissionCase{"fs", "scope-home-recursive", {}, {}, paths({"$HOME", "$HOME/**"})},
        PermissionCase{"fs",
                       "scope-app-index",
                       {},
                       {},
                       paths({"$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG"})},
        PermissionCase{
            "fs",
            "scope-app",
            {},
            {},
            paths({"$APPCONFIG", "$APPCONFIG/*", "$APPDATA", "$APPDATA/*", "$APPLOCALDATA",
                   "$APPLOCALDATA/*", "$APPCACHE", "$APPCACHE/*", "$APPLOG", "$APPLOG/*"})},
        PermissionCase{
            "fs",
            "scope-app-recursive",
            {},
            {},
            paths({"$APPCONFIG", "$APPCONFIG/**", "$APPDATA", "$APPDATA/**", "$APPLOCALDATA",
                   "$APPLOCALDATA/**", "$APPCACHE", "$APPCACHE/**", "$APPLOG", "$APPLOG/**"})},
        PermissionCase{
            "opener",
            "allow-default-urls",
            {},
            {},
            Json::parse(
                R"([{"url":"mailto:*"},{"url":"tel:*"},{"url":"http://*"},{"url":"https://*"}])")}));

// Set members are a vector, so the file's order survives parsing. The core default set begins with
// a member that names another manifest.
TEST(permission_manifests_test, default_sets_keep_their_stored_order) {
  const auto& m = manifests();
  EXPECT_EQ(m.at("dialog").default_set->permissions,
            (std::vector<std::string>{"allow-ask", "allow-confirm", "allow-message", "allow-save",
                                      "allow-open"}));
  EXPECT_EQ(m.at("fs").default_set->permissions,
            (std::vector<std::string>{"create-app-specific-dirs",
                                      "read-app-specific-dirs-recursive", "deny-default"}));
  EXPECT_EQ(m.at("opener").default_set->permissions,
            (std::vector<std::string>{"allow-open-url", "allow-reveal-item-in-dir",
                                      "allow-default-urls"}));
  EXPECT_EQ(m.at("core").default_set->permissions.front(), "core:path:default");
  EXPECT_EQ(m.at("fs").permission_sets.at("allow-appdata-read-recursive").permissions,
            (std::vector<std::string>{"read-all", "scope-appdata-recursive"}));
  EXPECT_EQ(m.at("fs").permission_sets.at("allow-app-meta").permissions,
            (std::vector<std::string>{"read-meta", "scope-app-index"}));
}

// --- Resolution ------------------------------------------------------------------------------

std::string describe(const CommandGrant& g) {
  // Renders a grant as text so that grant lists can be compared with EXPECT_EQ, since CommandGrant
  // declares no equality operator.
  std::string out;
  for (const auto& w : g.windows) out += "window=" + w.text() + ";";
  for (const auto& w : g.webviews) out += "webview=" + w.text() + ";";
  out += g.context.kind == GrantContext::Kind::Local ? "local;" : "remote;";
  if (g.scope_id) out += "scope=" + std::to_string(*g.scope_id);
  return out;
}

// Keeps map order, so the comparison covers both the key order and the grant order within each
// key.
std::vector<std::pair<std::string, std::vector<std::string>>> flatten(
    const std::map<std::string, std::vector<CommandGrant>, std::less<>>& map) {
  std::vector<std::pair<std::string, std::vector<std::string>>> out;
  for (const auto& [key, grants] : map) {
    std::vector<std::string> g;
    for (const auto& grant : grants) g.push_back(describe(grant));
    out.emplace_back(key, std::move(g));
  }
  return out;
}

std::vector<std::pair<std::string, std::pair<Json, Json>>> flatten(
    const std::map<std::string, ScopeLists, std::less<>>& scopes) {
  std::vector<std::pair<std::string, std::pair<Json, Json>>> out;
  for (const auto& [key, lists] : scopes)
    out.push_back({key, {Json(lists.allow), Json(lists.deny)}});
  return out;
}

// The eight application permissions must reproduce the built table key for key and grant for
// grant. command_scopes is compared only by size because resolution never sets a scope id. The 106
// keys hold 108 grants because overlapping permissions append a second grant to some keys.
TEST(permission_resolution_test, the_applications_permissions_give_exactly_its_table) {
  const CommandPermissionTable resolved = resolve_permissions(manifests(), kApplicationPermissions);
  const CommandPermissionTable table = build_command_permission_table();

  EXPECT_EQ(flatten(resolved.allowed), flatten(table.allowed));
  EXPECT_EQ(flatten(resolved.denied), flatten(table.denied));
  EXPECT_EQ(flatten(resolved.global_scopes), flatten(table.global_scopes));
  EXPECT_EQ(resolved.command_scopes.size(), table.command_scopes.size());
  EXPECT_EQ(resolved.checks_app_commands, table.checks_app_commands);

  const std::size_t grants = std::accumulate(
      resolved.allowed.begin(), resolved.allowed.end(), std::size_t{0},
      [](std::size_t n, const auto& kv) { return n + kv.second.size(); });
  EXPECT_EQ(resolved.allowed.size(), 106u);
  EXPECT_EQ(grants, 108u);
}

struct ResolveCase {
  const char* permission;
  std::vector<std::string> keys;  // allowed keys, in table order
  std::vector<std::string> scopes;
};

class permission_resolution_cases_test : public ::testing::TestWithParam<ResolveCase> {};

// Each case resolves one name on its own. The expected keys are listed in map order, and `denied`
// stays empty even for fs:default, whose default set includes deny-default.
TEST_P(permission_resolution_cases_test, one_permission_at_a_time) {
  const auto& c = GetParam();
  const std::array names{std::string_view(c.permission)};
  const CommandPermissionTable t = resolve_permissions(manifests(), names);
  std::vector<std::string> keys, scopes;
  for (const auto& [k, g] : t.allowed) keys.push_back(k);
  for (const auto& [k, s] : t.global_scopes) scopes.push_back(k);
  EXPECT_EQ(keys, c.keys);
  EXPECT_EQ(scopes, c.scopes);
  EXPECT_TRUE(t.denied.empty());
}

// opener:default yields an "opener" scope through its command-less allow-default-urls, while every
// dialog default member has commands, so dialog adds no scope. "core:resources:default" is split
// at its last colon and stripped of "core:".
INSTANTIATE_TEST_SUITE_P(
    cases, permission_resolution_cases_test,
    ::testing::Values(
        ResolveCase{"fs:default",
                    {"plugin:fs|exists", "plugin:fs|mkdir", "plugin:fs|read_dir",
                     "plugin:fs|read_file", "plugin:fs|read_text_file",
                     "plugin:fs|read_text_file_lines", "plugin:fs|read_text_file_lines_next",
                     "plugin:fs|scope-app-index", "plugin:fs|scope-app-recursive"},
                    {"fs"}},
        ResolveCase{"opener:default",
                    {"plugin:opener|open_url", "plugin:opener|reveal_item_in_dir"},
                    {"opener"}},
        ResolveCase{"dialog:default",
                    {"plugin:dialog|ask", "plugin:dialog|confirm", "plugin:dialog|message",
                     "plugin:dialog|open", "plugin:dialog|save"},
                    {}},
        ResolveCase{"core:resources:default", {"plugin:resources|close"}, {}}));

TEST(permission_resolution_test, a_denying_permission_fills_denied) {
  const std::array names{std::string_view("fs:deny-write-file")};
  const CommandPermissionTable t = resolve_permissions(manifests(), names);
  EXPECT_TRUE(t.allowed.empty());
  ASSERT_EQ(t.denied.size(), 1u);
  EXPECT_EQ(t.denied.begin()->first, "plugin:fs|write_file");
}

TEST(permission_resolution_test, an_unknown_name_is_refused) {
  // These exercise three failure paths in turn: an unknown permission in a known manifest, an
  // unknown manifest, and a name with no colon.
  for (std::string_view name : {"fs:allow-everything", "nosuch:default", "default"}) {
    const std::array names{name};
    EXPECT_THROW(resolve_permissions(manifests(), names), std::invalid_argument) << name;
  }
}

}  // namespace
}  // namespace orlune::context
