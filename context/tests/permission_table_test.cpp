/*
 * Tests the command permission table from build_command_permission_table. The first tests pin its
 * shape: key and grant counts, keys per service, and every grant tied to window main on local
 * pages. Further cases show how resolve_grants matches a key, window, web view and call origin,
 * and how check_command picks which keys to enforce. The CustomTable fixture builds a table by
 * hand to cover deny entries, remote grants, web view patterns and command scopes, which the built
 * table leaves empty. The last tests drive PermissionCheck, which holds a PermissionState behind a
 * lock and caches converted global scopes per service and result type, including under concurrent
 * first use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <numeric>
#include <string>
#include <thread>

#include "orlune/context/permission_table.h"

namespace orlune::context {
namespace {

// Builds the table on the first call, so every test reads the same instance. A function-local
// static is initialised thread-safely, and the tests here only read it.
const CommandPermissionTable& table() {
  static const CommandPermissionTable t = build_command_permission_table();
  return t;
}

// ---- the table's shape -------------------------------------------------------------------

TEST(permission_table_test, counts_keys_and_grants) {
  // 106 keys carry 108 grants, and no key is empty (checked below), so exactly two grants are
  // extra. The resolve cases show plugin:fs|exists and plugin:fs|read_text_file with two grants
  // each, which accounts for both.
  EXPECT_EQ(table().allowed.size(), 106u);
  // Sums the sizes of the grant lists over all keys. Starting the fold from std::size_t{0} keeps
  // the sum in size_t rather than int.
  const auto grants = std::accumulate(
      table().allowed.begin(), table().allowed.end(), std::size_t{0},
      [](std::size_t n, const auto& kv) { return n + kv.second.size(); });
  EXPECT_EQ(grants, 108u);
  // The built table has no deny entries and no command scopes, and it leaves keys without the
  // plugin: prefix unchecked. This is why CustomTable and the checks_app_commands test build
  // tables of their own.
  EXPECT_TRUE(table().denied.empty());
  EXPECT_TRUE(table().command_scopes.empty());
  EXPECT_FALSE(table().checks_app_commands);
}

TEST(permission_table_test, keys_per_service) {
  std::map<std::string, int> per_service;
  for (const auto& [key, grants] : table().allowed) {
    ASSERT_TRUE(key.starts_with("plugin:")) << key;
    const auto bar = key.find('|');
    ASSERT_NE(bar, std::string::npos) << key;
    EXPECT_EQ(key.find('|', bar + 1), std::string::npos) << key;
    // Every key has the form plugin:<service>|<command> with exactly one bar. substr(7, bar - 7)
    // skips the seven characters of plugin: and takes the service. For example, plugin:fs|exists
    // has its bar at index 9 and gives fs.
    ++per_service[key.substr(7, bar - 7)];
  }
  // These counts add up to 106, the key count above: 7+5+4+11+5+22+2+8+1+11+4+26.
  const std::map<std::string, int> expected = {
      {"app", 7},    {"dialog", 5}, {"event", 4},     {"fs", 11},   {"image", 5},   {"menu", 22},
      {"opener", 2}, {"path", 8},   {"resources", 1}, {"tray", 11}, {"webview", 4}, {"window", 26}};
  EXPECT_EQ(per_service, expected);
}

// Each grant names only the literal window main, has no web view pattern, a local context and no
// scope id. So in the built table, only calls from window main on a local page can match.
TEST(permission_table_test, every_grant_is_window_main_on_local_pages) {
  for (const auto& [key, grants] : table().allowed) {
    ASSERT_FALSE(grants.empty()) << key;
    for (const auto& grant : grants) {
      ASSERT_EQ(grant.windows.size(), 1u) << key;
      EXPECT_EQ(grant.windows[0].text(), "main") << key;
      EXPECT_FALSE(grant.windows[0].has_wildcard()) << key;
      EXPECT_TRUE(grant.webviews.empty()) << key;
      EXPECT_EQ(grant.context.kind, GrantContext::Kind::Local) << key;
      EXPECT_FALSE(grant.scope_id.has_value()) << key;
    }
  }
}

// ---- resolve_grants ----------------------------------------------------------------------

struct ResolveCase {
  // One resolve_grants call and its expected outcome: the grant count when the key resolves, or no
  // value when it is refused.
  std::string key;
  std::string window;
  std::string webview;
  CallOrigin origin;
  std::optional<std::size_t> grants;  // nothing: refused
};

// gtest uses this overload to name a failing parameter, showing key, window and origin kind
// instead of raw struct bytes.
void PrintTo(const ResolveCase& c, std::ostream* os) {
  *os << c.key << " from window " << c.window
      << (c.origin.kind == CallOrigin::Kind::Local ? " (local)" : " (remote)");
}

class Resolve : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(Resolve, finds_matching_grants) {
  const auto& c = GetParam();
  // resolve_grants returns an optional list of matching grants, and an empty optional means
  // refused. The test therefore compares presence first and checks the size only when there is a
  // result.
  const auto result = table().resolve_grants(c.key, c.window, c.webview, c.origin);
  ASSERT_EQ(result.has_value(), c.grants.has_value()) << c.key << " from " << c.window;
  if (result) {
    EXPECT_EQ(result->size(), *c.grants) << c.key;
  }
}

const CallOrigin kLocal = CallOrigin::local();
// No grant in the built table has a remote context, so a call from this https origin never matches
// there.
const CallOrigin kRemote = CallOrigin::remote("https://example.com/page");

// Keys the page calls. The fs reads resolve to two grants and the writes to one. The last case
// gives a web view label no grant names, and the count is unchanged, because matching on window
// main alone suffices.
INSTANTIATE_TEST_SUITE_P(
    page_commands, Resolve,
    ::testing::Values(ResolveCase{"plugin:fs|exists", "main", "main", kLocal, 2},
                      ResolveCase{"plugin:fs|read_text_file", "main", "main", kLocal, 2},
                      ResolveCase{"plugin:fs|write_text_file", "main", "main", kLocal, 1},
                      ResolveCase{"plugin:fs|remove", "main", "main", kLocal, 1},
                      ResolveCase{"plugin:dialog|open", "main", "main", kLocal, 1},
                      ResolveCase{"plugin:opener|open_url", "main", "main", kLocal, 1},
                      // Web view labels do not matter: no grant names one.
                      ResolveCase{"plugin:fs|exists", "main", "anything", kLocal, 2}));

// Further granted keys from several services, each resolving to a single grant for window main.
INSTANTIATE_TEST_SUITE_P(
    other_granted, Resolve,
    ::testing::Values(
        ResolveCase{"plugin:fs|scope-app-index", "main", "main", kLocal, 1},
        ResolveCase{"plugin:fs|scope-app-recursive", "main", "main", kLocal, 1},
        ResolveCase{"plugin:tray|set_icon", "main", "main", kLocal, 1},
        ResolveCase{"plugin:app|framework_version", "main", "main", kLocal, 1},
        ResolveCase{"plugin:app|register_listener", "main", "main", kLocal, 1},
        ResolveCase{"plugin:window|internal_toggle_maximize", "main", "main", kLocal, 1},
        ResolveCase{"plugin:menu|set_as_help_menu_for_nsapp", "main", "main", kLocal, 1},
        ResolveCase{"plugin:opener|reveal_item_in_dir", "main", "main", kLocal, 1}));

// Refusals fall into three groups: the origin or window fails, the service has the command but the
// table does not grant it, or the key is not a byte-for-byte match of a granted key. Window labels
// compare exactly, so Main, main2 and the empty label all fail.
INSTANTIATE_TEST_SUITE_P(
    refused, Resolve,
    ::testing::Values(
        // Remote pages and other windows never match.
        ResolveCase{"plugin:dialog|open", "main", "main", kRemote, std::nullopt},
        ResolveCase{"plugin:fs|exists", "other", "main", kLocal, std::nullopt},
        ResolveCase{"plugin:fs|exists", "Main", "main", kLocal, std::nullopt},
        ResolveCase{"plugin:fs|exists", "main2", "main", kLocal, std::nullopt},
        ResolveCase{"plugin:fs|exists", "", "main", kLocal, std::nullopt},
        // Commands the services have but the table does not grant.
        ResolveCase{"plugin:fs|copy_file", "main", "main", kLocal, std::nullopt},
        ResolveCase{"plugin:fs|write_file", "main", "main", kLocal, std::nullopt},
        ResolveCase{"plugin:window|set_size", "main", "main", kLocal, std::nullopt},
        ResolveCase{"plugin:window|close", "main", "main", kLocal, std::nullopt},
        ResolveCase{"plugin:window|create", "main", "main", kLocal, std::nullopt},
        ResolveCase{"plugin:webview|create_webview", "main", "main", kLocal, std::nullopt},
        ResolveCase{"plugin:webview|print", "main", "main", kLocal, std::nullopt},
        ResolveCase{"plugin:app|app_hide", "main", "main", kLocal, std::nullopt},
        ResolveCase{"plugin:app|default_window_icon", "main", "main", kLocal, std::nullopt},
        ResolveCase{"plugin:opener|open_path", "main", "main", kLocal, std::nullopt},
        // Whole-key, byte-wise: no prefix match, no case folding, no trimming.
        ResolveCase{"plugin:fs", "main", "main", kLocal, std::nullopt},
        ResolveCase{"plugin:fs|", "main", "main", kLocal, std::nullopt},
        ResolveCase{"plugin:fs|exists|more", "main", "main", kLocal, std::nullopt},
        ResolveCase{"plugin:fs|exist", "main", "main", kLocal, std::nullopt},
        ResolveCase{"plugin:fs|exists ", "main", "main", kLocal, std::nullopt},
        ResolveCase{"plugin:FS|exists", "main", "main", kLocal, std::nullopt},
        ResolveCase{"Plugin:fs|exists", "main", "main", kLocal, std::nullopt},
        ResolveCase{"greet", "main", "main", kLocal, std::nullopt}));

// Rules the shipped table does not exercise: deny entries, remote grants, web view patterns,
// command scopes.
class CustomTable : public ::testing::Test {
 protected:
  // Builds a CommandGrant from plain strings. Each window and web view string becomes a pattern
  // through emplace_back, and scope stays empty unless given.
  static CommandGrant grant(GrantContext context, const std::vector<std::string>& windows,
                            const std::vector<std::string>& webviews = {},
                            std::optional<std::uint64_t> scope = {}) {
    CommandGrant g;
    for (const auto& w : windows) g.windows.emplace_back(w);
    for (const auto& w : webviews) g.webviews.emplace_back(w);
    g.context = std::move(context);
    g.scope_id = scope;
    return g;
  }
  static GrantContext local() { return {GrantContext::Kind::Local, std::nullopt}; }
  // Local contexts carry no URL pattern. Remote contexts carry the pattern that a caller's URL
  // must match.
  static GrantContext remote(const char* pattern) {
    return {GrantContext::Kind::Remote, WildcardPattern(pattern)};
  }

  // Sets up one key per rule. Key both has a local and a remote grant. The two denied keys pair a
  // local allow grant with a deny entry for any window, local in one and remote in the other. Key
  // panel holds a web-view-only grant and a window grant tied to scope id 7.
  void SetUp() override {
    t_.allowed["plugin:x|both"] = {grant(local(), {"main"}),
                                   grant(remote("https://ok.example/*"), {"main"})};
    t_.allowed["plugin:x|denied_local"] = {grant(local(), {"main"})};
    t_.denied["plugin:x|denied_local"] = {grant(local(), {"*"})};
    t_.allowed["plugin:x|denied_remote"] = {grant(local(), {"main"})};
    t_.denied["plugin:x|denied_remote"] = {grant(remote("*"), {"*"})};
    t_.allowed["plugin:x|panel"] = {grant(local(), {}, {"panel-*"}),
                                    grant(local(), {"tool*"}, {}, 7)};
    // Scope 7 allows one JSON entry and denies none. command_scope finds it through the scope_id
    // of the grants it is given.
    t_.command_scopes[7] = ScopeLists{{nlohmann::ordered_json{{"path", "/a"}}}, {}};
  }
  CommandPermissionTable t_;
};

// A deny entry whose context fits the caller refuses the key even though an allow grant also
// matches. A deny entry with a remote context does not refuse a local call.
TEST_F(CustomTable, deny_entry_refuses_by_origin_first) {
  EXPECT_FALSE(t_.resolve_grants("plugin:x|denied_local", "main", "main", kLocal));
  // A remote-only deny entry leaves local pages alone.
  EXPECT_TRUE(t_.resolve_grants("plugin:x|denied_remote", "main", "main", kLocal));
}

TEST_F(CustomTable, remote_grant_needs_a_matching_url) {
  const auto local_result = t_.resolve_grants("plugin:x|both", "main", "main", kLocal);
  ASSERT_TRUE(local_result);
  ASSERT_EQ(local_result->size(), 1u);
  EXPECT_EQ(local_result->front().context.kind, GrantContext::Kind::Local);

  const auto ok = t_.resolve_grants("plugin:x|both", "main", "main",
                                    CallOrigin::remote("https://ok.example/a"));
  ASSERT_TRUE(ok);
  ASSERT_EQ(ok->size(), 1u);
  EXPECT_EQ(ok->front().context.kind, GrantContext::Kind::Remote);

  EXPECT_FALSE(t_.resolve_grants("plugin:x|both", "main", "main",
                                 CallOrigin::remote("https://bad.example/a")));
}

// A grant matches when its window pattern matches the window label or its web view pattern matches
// the web view label, and an empty list gives no match. With panel-* and tool*: other/panel-1 hits
// the first grant and toolbox/x the second. toolbox/panel-2 hits both. other/x hits neither and is
// refused, counted here as 0.
TEST_F(CustomTable, webview_pattern_or_window_pattern) {
  struct Case {
    const char* window;
    const char* webview;
    std::size_t grants;
  };
  for (const Case& c : {Case{"other", "panel-1", 1}, Case{"toolbox", "x", 1},
                        Case{"toolbox", "panel-2", 2}, Case{"other", "x", 0}}) {
    const auto r = t_.resolve_grants("plugin:x|panel", c.window, c.webview, kLocal);
    EXPECT_EQ(r ? r->size() : 0u, c.grants) << c.window << "/" << c.webview;
  }
}

// toolbox/panel-2 resolves to both panel grants, but only the window grant carries scope 7, so
// command_scope gathers that scope's one allow entry. Grants of the built table carry no scope id,
// so they give an empty scope.
TEST_F(CustomTable, command_scope_collects_named_scopes) {
  const auto grants = t_.resolve_grants("plugin:x|panel", "toolbox", "panel-2", kLocal);
  ASSERT_TRUE(grants);
  const auto scope = t_.command_scope(*grants);
  ASSERT_EQ(scope.allow.size(), 1u);
  EXPECT_EQ(scope.allow[0].dump(), R"({"path":"/a"})");
  EXPECT_TRUE(scope.deny.empty());

  const auto shipped = table().resolve_grants("plugin:fs|exists", "main", "main", kLocal);
  ASSERT_TRUE(shipped);
  EXPECT_TRUE(table().command_scope(*shipped).allow.empty());
}

// ---- what the channel asks ---------------------------------------------------------------

struct CheckCase {
  std::string key;
  CallOrigin origin;
  // enforced says whether the table judged the key at all; allowed is the final answer.
  bool enforced;
  bool allowed;
};

void PrintTo(const CheckCase& c, std::ostream* os) {
  *os << c.key << (c.origin.kind == CallOrigin::Kind::Local ? " (local)" : " (remote)");
}

class Check : public ::testing::TestWithParam<CheckCase> {};

// Only keys that start exactly with plugin:, case included, are enforced. Any other key passes
// unenforced and allowed, even from a remote origin. An enforced key must resolve: plugin:fs, with
// no command, is enforced and refused, while plugin:tray|new is granted.
TEST_P(Check, enforces_service_keys_only) {
  const auto& c = GetParam();
  const auto result = check_command(table(), c.key, "main", "main", c.origin);
  EXPECT_EQ(result.enforced, c.enforced) << c.key;
  EXPECT_EQ(result.allowed(), c.allowed) << c.key;
}

INSTANTIATE_TEST_SUITE_P(
    keys, Check,
    ::testing::Values(CheckCase{"greet", kLocal, false, true},
                      CheckCase{"Greet", kLocal, false, true},
                      CheckCase{"greet", kRemote, false, true},
                      // Not a service key: the dispatcher answers it (with "not found").
                      CheckCase{"PLUGIN:fs|exists", kLocal, false, true},
                      CheckCase{"plugin:fs|exists", kLocal, true, true},
                      CheckCase{"plugin:fs|exists", kRemote, true, false},
                      CheckCase{"plugin:fs|copy_file", kLocal, true, false},
                      CheckCase{"plugin:fs", kLocal, true, false},
                      CheckCase{"plugin:tray|new", kLocal, true, true}));

// Setting checks_app_commands makes check_command judge keys without the plugin: prefix too. In
// this empty table greet has no grant, so it is refused.
TEST(check_command_test, app_commands_are_judged_when_the_table_says_so) {
  CommandPermissionTable t;
  t.checks_app_commands = true;
  const auto result = check_command(t, "greet", "main", "main", kLocal);
  EXPECT_TRUE(result.enforced);
  EXPECT_FALSE(result.allowed());
}

// ---- global scopes -----------------------------------------------------------------------

TEST(global_scope_test, opener_and_fs) {
  // The opener global scope allows four URL entries in this order and denies none. dump renders
  // each entry as compact JSON.
  const auto opener = table().global_scope("opener");
  std::vector<std::string> urls;
  for (const auto& entry : opener.allow) urls.push_back(entry.dump());
  EXPECT_EQ(urls, (std::vector<std::string>{R"({"url":"mailto:*"})", R"({"url":"tel:*"})",
                                            R"({"url":"http://*"})", R"({"url":"https://*"})"}));
  EXPECT_TRUE(opener.deny.empty());

  // Exactly two services have a global scope entry, and fs is one of them, though its lists are
  // empty. Services without an entry, the empty name included, give empty lists rather than
  // failing.
  EXPECT_EQ(table().global_scopes.size(), 2u);
  EXPECT_TRUE(table().global_scopes.contains("fs"));
  for (const char* service : {"fs", "dialog", "window", "__app-acl__", ""}) {
    const auto scope = table().global_scope(service);
    EXPECT_TRUE(scope.allow.empty()) << service;
    EXPECT_TRUE(scope.deny.empty()) << service;
  }
}

// ---- PermissionCheck ---------------------------------------------------------------------

TEST(permission_check_test, answers_like_the_table_under_its_lock) {
  // The state is built with its first member value-initialised and the built table as its second.
  PermissionCheck check(PermissionState{{}, build_command_permission_table()});
  {
    // The check_locked and state_locked calls take the guard returned by lock(). The inner block
    // ends the guard before the calls below that are made without it.
    auto held = check.lock();
    const auto r = check.check_locked(held, "plugin:fs|exists", "main", "main", kLocal);
    ASSERT_TRUE(r.grants);
    EXPECT_EQ(r.grants->size(), 2u);
    EXPECT_EQ(check.state_locked(held).table.allowed.size(), 106u);
  }
  EXPECT_FALSE(check.check("plugin:fs|copy_file", "main", "main", kLocal).allowed());
  EXPECT_EQ(check.global_scope("opener").allow.size(), 4u);
}

// converted_global_scope keeps one result per service and result type. A second request for the
// same pair returns the same shared object, with equal pointers, and does not run the converter
// again.
TEST(permission_check_test, converts_each_scope_once_per_type) {
  PermissionCheck check(PermissionState{{}, build_command_permission_table()});
  int conversions = 0;
  auto to_patterns = [&](const ScopeLists& lists) {
    ++conversions;
    std::vector<WildcardPattern> patterns;
    // Reads each allow entry's url string into a WildcardPattern. For opener that yields four
    // patterns, and fs contributes none because its allow list is empty.
    for (const auto& entry : lists.allow) patterns.emplace_back(entry.at("url").get<std::string>());
    return patterns;
  };
  const auto first = check.converted_global_scope<std::vector<WildcardPattern>>("opener",
                                                                                to_patterns);
  const auto second = check.converted_global_scope<std::vector<WildcardPattern>>("opener",
                                                                                 to_patterns);
  EXPECT_EQ(conversions, 1);
  EXPECT_EQ(first.get(), second.get());
  ASSERT_EQ(first->size(), 4u);
  EXPECT_TRUE((*first)[3].matches("https://example.com/x"));

  // Another service, or another entry type, is a cache entry of its own.
  check.converted_global_scope<std::vector<WildcardPattern>>("fs", to_patterns);
  // Same service, different result type, so this is a separate entry and the converter runs again.
  // That makes three runs in all: opener patterns, fs patterns and this count.
  const auto count = check.converted_global_scope<std::size_t>("opener",
                                                               [&](const ScopeLists& lists) {
                                                                 ++conversions;
                                                                 return lists.allow.size();
                                                               });
  EXPECT_EQ(*count, 4u);
  EXPECT_EQ(conversions, 3);
}

// Eight threads each request the opener count 100 times, mixed with check calls. The converter
// must run once in total, even when threads race to fill the entry. conversions is atomic because
// any thread may be the one that runs it.
TEST(permission_check_test, concurrent_first_use_converts_once) {
  PermissionCheck check(PermissionState{{}, build_command_permission_table()});
  std::atomic<int> conversions = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      for (int j = 0; j < 100; ++j) {
        check.converted_global_scope<std::size_t>("opener", [&](const ScopeLists& l) {
          ++conversions;
          return l.allow.size();
        });
        (void)check.check("plugin:fs|exists", "main", "main", kLocal);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(conversions.load(), 1);
}

}  // namespace
}  // namespace orlune::context
