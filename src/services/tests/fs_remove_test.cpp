// remove: files, links and folders, a whole tree within the scope, and the failure texts.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "fs_test_fixture.h"

namespace orlune::services {
namespace {

using namespace orlune::services::testing;

// Each removal answers JSON null; removing link.json takes the link only, so its target outside
// the scope keeps its bytes.
TEST_F(fs_service_test, remove_removes_files_links_and_empty_folders) {
  write_file(proj / "zone.json", "x");
  write_file(tmp / "target.json", "kept");
  make_link(tmp / "target.json", proj / "link.json");
  make_dir(proj / "empty");
  pick(proj);
  EXPECT_EQ(json_of(remove(proj / "zone.json")), nullptr);
  EXPECT_EQ(json_of(remove(proj / "link.json")), nullptr);
  EXPECT_EQ(json_of(remove(proj / "empty")), nullptr);
  EXPECT_TRUE(entries(proj).empty());
  EXPECT_EQ(read_file(tmp / "target.json"), "kept");
}

TEST_F(fs_service_test, remove_failures_name_the_path_and_the_system_error) {
  make_dir(proj / "full");
  write_file(proj / "full/x", "x");
  write_file(proj / "zone.json", "x");
  pick(proj);
  // The absent name fails at the metadata step, before any removal.
  EXPECT_EQ(error_of(remove(proj / "absent.json")), "failed to get metadata of path: " + proj +
                                                        "/absent.json with error: No such file or "
                                                        "directory (os error 2)");
  // Without recursive, a folder with an entry fails at the removal with ENOTEMPTY.
  EXPECT_EQ(
      error_of(remove(proj / "full")),
      "failed to remove path: " + proj + "/full with error: Directory not empty (os error 39)");
  sys.unlink_errno = EACCES;
  EXPECT_EQ(
      error_of(remove(proj / "zone.json")),
      "failed to remove path: " + proj + "/zone.json with error: Permission denied (os error 13)");
  // full/x is below a direct entry, outside the non-recursive pick, so the scope refuses it before
  // the injected unlink failure can matter.
  EXPECT_EQ(error_of(remove(proj / "full/x")), "forbidden path: " + (proj / "full/x"));
}

TEST_F(fs_service_test, remove_recursive_removes_the_tree) {
  make_dir(proj / "tree/a/b");
  write_file(proj / "tree/a/b/c", "x");
  // The recursive pick puts every entry of the tree in scope, which the recursive removal needs.
  pick(proj, /*recursive=*/true);
  EXPECT_EQ(json_of(remove(proj / "tree", Json{{"recursive", true}})), nullptr);
  EXPECT_FALSE(std::filesystem::exists(proj / "tree"));
}

TEST_F(fs_service_test, remove_recursive_refuses_a_tree_that_reaches_out_of_the_scope) {
  make_dir(proj / "sub");
  write_file(proj / "zone.json", "x");
  write_file(proj / "sub/x.json", "x");
  write_file(proj / "sub/y.json", "y");
  pick(proj);  // the folder and its direct entries: sub is reachable, sub/x.json is not
  const Json recursive = {{"recursive", true}};
  // Each form, with or without a trailing slash and the picked folder itself, is refused naming
  // sub/x.json, and no entry is removed before the refusal: y.json, zone.json and sub all stay.
  EXPECT_EQ(error_of(remove(proj / "sub", recursive)), "forbidden path: " + (proj / "sub/x.json"));
  EXPECT_EQ(error_of(remove(proj / "sub/", recursive)), "forbidden path: " + (proj / "sub/x.json"));
  EXPECT_EQ(error_of(remove(proj, recursive)), "forbidden path: " + (proj / "sub/x.json"));
  EXPECT_EQ(entries(proj), (std::vector<std::string>{"sub", "zone.json"}));
  EXPECT_EQ(entries(proj / "sub"), (std::vector<std::string>{"x.json", "y.json"}));
}

TEST_F(fs_service_test, remove_recursive_takes_a_dropped_folder_whole_but_not_what_links_name) {
  const std::string drop = tmp / "dropped";
  make_dir(drop + "/a/b");
  write_file(drop + "/a/b/c.json", "c");
  write_file(drop + "/top.json", "t");
  make_dir(tmp / "elsewhere");
  write_file(tmp / "elsewhere/keep.json", "keep");
  make_link(tmp / "elsewhere", drop + "/a/to-folder");
  make_link(tmp / "elsewhere/keep.json", drop + "/to-file");
  // allow_dropped grants the whole tree; the two links inside go as links, and the folder and file
  // they name stay.
  scope->allow_dropped(drop);
  EXPECT_EQ(json_of(remove(drop, Json{{"recursive", true}})), nullptr);
  // symlink_status looks at the entry itself, so even a leftover link at drop would count.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(drop)));
  EXPECT_EQ(entries(tmp / "elsewhere"), std::vector<std::string>{"keep.json"});
  EXPECT_EQ(read_file(tmp / "elsewhere/keep.json"), "keep");
}

TEST_F(fs_service_test, remove_recursive_failures_name_the_folder) {
  const std::string drop = tmp / "dropped";
  make_dir(drop + "/a");
  write_file(drop + "/a/x.json", "x");
  scope->allow_dropped(drop);
  // unlink fails for every name without ".tmp", so the tree cannot be emptied; the error names the
  // dropped folder, not the file that failed, and x.json stays.
  sys.unlink_errno = EACCES;
  EXPECT_EQ(error_of(remove(drop, Json{{"recursive", true}})),
            "failed to remove path: " + drop + " with error: Permission denied (os error 13)");
  EXPECT_EQ(read_file(drop + "/a/x.json"), "x");
}

}  // namespace
}  // namespace orlune::services
