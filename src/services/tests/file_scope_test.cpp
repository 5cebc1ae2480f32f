// What the file commands may reach: the picked folders, links in and out of them, and the
// permission table's scope beside them.
#include <gtest/gtest.h>

#include <string>

#include "fs_test_fixture.h"
#include "services/fs_paths.h"

namespace orlune::services {
namespace {

using namespace orlune::services::testing;

// With no pick the scope holds nothing, so even the root is refused; the refusal echoes the path
// exactly as sent.
TEST_F(fs_service_test, nothing_is_reachable_before_a_pick) {
  EXPECT_EQ(error_of(exists(proj / "zones.config.json")),
            "forbidden path: " + (proj / "zones.config.json"));
  EXPECT_EQ(error_of(exists("/")), "forbidden path: /");
}

// One table row: `path` builds the request from the picked folder's path at run time, and
// `reachable` says whether exists must answer or refuse with "forbidden path: " and that path.
struct ScopeCase {
  const char* name;
  std::string (*path)(const std::string& proj);
  bool reachable;
};

class fs_scope_test : public fs_service_test, public ::testing::WithParamInterface<ScopeCase> {};

// Besides the picked folder's file, the tree holds a file one level down, one outside, and links
// inside to the outside file, to an outside name not yet made, to the inside file, and to tmp
// itself.
TEST_P(fs_scope_test, a_pick_reaches_the_folder_and_its_direct_entries) {
  make_dir(proj / "sub");
  write_file(proj / "zones.config.json", "{}");
  write_file(proj / "sub/x.json", "{}");
  write_file(tmp / "outside.json", "secret");
  make_link(tmp / "outside.json", proj / "to-outside");
  make_link(tmp / "not-yet.json", proj / "dangling");
  make_link(proj / "zones.config.json", proj / "to-inside");
  make_link(tmp.path(), proj / "up");
  pick(proj);

  const std::string path = GetParam().path(proj);
  auto answer = exists(path);
  if (GetParam().reachable) {
    // Reachable rows ask only for no error, since absent_entry names nothing on disk.
    EXPECT_FALSE(answer.is_error()) << error_of(answer);
  } else {
    EXPECT_EQ(error_of(answer), "forbidden path: " + path);
  }
}

// For a folder "/t/proj", sibling_prefix sends "/t/projx/zones.config.json", the same leading
// characters but another folder; parent cuts at the last "/" to "/t"; through_a_folder_link
// reaches "/t/outside.json" by the link "up".
INSTANTIATE_TEST_SUITE_P(
    cases, fs_scope_test,
    ::testing::Values(
        ScopeCase{"folder", [](const std::string& p) { return p; }, true},
        ScopeCase{"entry", [](const std::string& p) { return p + "/zones.config.json"; }, true},
        ScopeCase{"absent_entry", [](const std::string& p) { return p + "/new.json"; }, true},
        ScopeCase{"trailing_slash", [](const std::string& p) { return p + "/"; }, true},
        ScopeCase{"entry_with_trailing_slash",
                  [](const std::string& p) { return p + "/zones.config.json/"; }, true},
        ScopeCase{"doubled_slash", [](const std::string& p) { return p + "//zones.config.json"; },
                  true},
        ScopeCase{"dot_component", [](const std::string& p) { return p + "/./zones.config.json"; },
                  true},
        ScopeCase{"sub_folder_entry", [](const std::string& p) { return p + "/sub/x.json"; },
                  false},
        ScopeCase{"backslash_is_a_name",
                  [](const std::string& p) { return p + "\\zones.config.json"; }, false},
        ScopeCase{"sibling_prefix", [](const std::string& p) { return p + "x/zones.config.json"; },
                  false},
        ScopeCase{"parent", [](const std::string& p) { return p.substr(0, p.rfind('/')); }, false},
        ScopeCase{"link_to_outside", [](const std::string& p) { return p + "/to-outside"; }, false},
        ScopeCase{"dangling_link_to_outside", [](const std::string& p) { return p + "/dangling"; },
                  false},
        ScopeCase{"link_to_inside", [](const std::string& p) { return p + "/to-inside"; }, true},
        ScopeCase{"through_a_folder_link",
                  [](const std::string& p) { return p + "/up/outside.json"; }, false}),
    ParamName());

// The path would land inside the picked folder, yet the ".." alone refuses it; exists gets it as
// an argument, so the text is wrapped as invalid args, while write gets it from a header and
// answers the bare text.
TEST_F(fs_service_test, a_dot_dot_component_is_refused_even_inside_the_scope) {
  make_dir(proj / "sub");
  pick(proj);
  const std::string path = proj + "/sub/../zones.config.json";
  const std::string expected =
      "invalid args `path` for command `exists`: invalid value: string \"" + path +
      "\", expected Unsafe PathBuf: cannot traverse directory, rewrite the path without the use "
      "of `../`";
  EXPECT_EQ(error_of(exists(path)), expected);
  auto w = write(path, "x");
  EXPECT_EQ(error_of(w),
            "Unsafe PathBuf: cannot traverse directory, rewrite the path without the use of `../`");
}

// The picked name is taken as written: it answers false, a real answer, while the look-alike
// beside it stays refused.
TEST_F(fs_service_test, a_folder_name_with_wildcards_matches_only_itself) {
  const std::string odd = tmp / "a*[1]?";
  const std::string look_alike = tmp / "abc[1]x";
  make_dir(odd);
  make_dir(look_alike);
  pick(odd);
  EXPECT_EQ(json_of(exists(odd + "/zones.config.json")), false);
  EXPECT_EQ(error_of(exists(look_alike + "/zones.config.json")),
            "forbidden path: " + look_alike + "/zones.config.json");
}

// A second allow_directory adds to the scope: both folders answer false rather than the forbidden
// text.
TEST_F(fs_service_test, a_second_pick_keeps_the_first) {
  const std::string other = tmp / "other";
  make_dir(other);
  pick(proj);
  pick(other);
  EXPECT_EQ(json_of(exists(proj / "zones.config.json")), false);
  EXPECT_EQ(json_of(exists(other / "zones.config.json")), false);
}

TEST_F(fs_service_test, a_picked_link_reaches_its_target_folder) {
  const std::string link = tmp / "link";
  make_link(proj, link);
  write_file(proj / "zones.config.json", "{}");
  pick(link);
  EXPECT_EQ(json_of(exists(link + "/zones.config.json")), true);
  EXPECT_EQ(json_of(exists(proj / "zones.config.json")), true);
}

// A link inside the folder that names itself followed by thousands of components: following it
// stops at the loop limit, and what is left is appended as named, once, not copied per component.
TEST_F(fs_service_test, a_self_naming_link_with_a_long_tail_is_answered_as_named) {
  // 2045 repeats make a 4090-byte tail; the target starts with the link's own name "l/", so each
  // follow puts the link back at the head.
  std::string tail;
  for (int i = 0; i < 2045; ++i) tail += "a/";
  make_link("l/" + tail, proj / "l");
  pick(proj);
  const std::string path = proj / "l/zones.config.json";
  const std::string resolved = resolve_links(real_sys(), path);
  // rfind at position 0 tests only the prefix: proj, "/l/", then the tail's first 40 bytes.
  EXPECT_EQ(resolved.rfind(proj + "/l/" + tail.substr(0, 40), 0), 0u);
  EXPECT_TRUE(resolved.ends_with("/a/zones.config.json"));
  // The resolved path lies far below the non-recursive pick, so the call is refused with the path
  // as sent.
  EXPECT_EQ(error_of(exists(path)), "forbidden path: " + path);
}

TEST_F(fs_service_test, a_recursive_grant_reaches_every_depth) {
  make_dir(proj / "a/b");
  write_file(proj / "a/b/c.json", "{}");
  pick(proj, /*recursive=*/true);
  EXPECT_EQ(json_of(exists(proj / "a/b/c.json")), true);
}

// By the answers, the first list reaches tmp's entries with no pick, and the second keeps
// tmp/denied refused even after tmp is picked.
TEST_F(fs_service_test, the_tables_fs_scope_is_applied_beside_the_picked_folders) {
  host.scopes["fs"] = ScopeEntries{{Json{{"path", tmp.path() + "/*"}}},
                                   {Json{{"path", tmp / "denied"}}}};
  EXPECT_EQ(json_of(exists(tmp / "zones.config.json")), false);
  pick(tmp.path());
  EXPECT_EQ(error_of(exists(tmp / "denied")), "forbidden path: " + (tmp / "denied"));
}

}  // namespace
}  // namespace orlune::services
