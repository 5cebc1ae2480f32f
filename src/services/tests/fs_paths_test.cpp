// Paths as the system reads them: a trailing "/" or "/." names a folder only, links whose
// targets end so or step back past a file, and the scope judged where the system stops.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "fs_test_fixture.h"

namespace orlune::services {
namespace {

using namespace orlune::services::testing;

// A path that ends in "/" (or "/.") names a folder only: the system answers "Not a directory"
// for a file there (and "Is a directory" to an open that may create, unless a "." walks into
// it), and each command answers what the system does for the path as sent. So does a link
// whose target ends so, or steps back with ".." past a file. The scope test still takes the
// path without its trailing slash.
enum class At { ok, open, read, metadata, removal };
struct Answer {
  At step;
  int err = 0;
};
struct FolderOnlyCase {
  const char* name;
  const char* path;  // below the picked folder
  bool exists;
  Answer read, write, remove;
};

// Links beside the file, by name and target.
const std::pair<const char*, const char*> kFolderOnlyLinks[] = {
    {"to-a-slash", "a.json/"},
    {"to-a-slash-dot", "a.json/."},
    {"to-to-a-slash", "to-a-slash"},
    {"to-a-past-a", "a.json/../a.json"},
    {"to-a-past-absent", "absent/../a.json"},
    {"to-new-slash", "new.json/"},
    {"to-sub-slash", "sub/"},
};

class fs_folder_only_test : public fs_service_test,
                            public ::testing::WithParamInterface<FolderOnlyCase> {
 protected:
  // The failure text each command gives at `step`; "ok" for a success.
  static std::string text(const std::string& command, const std::string& path, Answer a) {
    if (a.step == At::ok) return "ok";
    const std::string error = " with error: " + os_error_text(a.err);
    switch (a.step) {
      case At::open:
        return "failed to open file at path: " + path + error;
      case At::read:
        return "failed to read file as text at path: " + path + error;
      case At::metadata:
        return "failed to get metadata of path: " + path + error;
      default:
        return (command == "remove" ? "failed to remove path: " : "?") + path + error;
    }
  }
  static std::string answer(const Outcome& o) { return o.is_error() ? error_of(o) : "ok"; }
  static bool present(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
  }
};

TEST_P(fs_folder_only_test, each_command_answers_what_the_system_does) {
  const FolderOnlyCase& c = GetParam();
  write_file(proj / "a.json", "A");
  make_dir(proj / "sub");
  make_link(proj / "a.json", proj / "to-a");
  make_link(proj / "sub", proj / "to-sub");
  for (const auto& [link, target] : kFolderOnlyLinks) make_link(target, proj / link);
  pick(proj, /*recursive=*/true);  // so that a path below a file reaches the system
  const std::vector<std::string> before = entries(proj);
  const std::string path = proj / c.path;
  // What is there before any command, by the name without its trailing slashes and dots.
  std::string bare = path;
  while (bare.back() == '/' || bare.substr(bare.size() - 2) == "/.") {
    bare.resize(bare.back() == '/' ? bare.size() - 1 : bare.size() - 2);
  }
  const bool was_there = present(bare);

  EXPECT_EQ(json_of(exists(path)), c.exists);
  const Outcome r = read(path);
  EXPECT_EQ(answer(r), text("read", path, c.read));
  if (c.read.step == At::ok) {
    EXPECT_EQ(text_of_bytes(r), "A");
  }

  EXPECT_EQ(answer(write(path, "B")), text("write", path, c.write));
  EXPECT_EQ(read_file(proj / "a.json"),
            c.write.step == At::ok && bare == proj / "a.json" ? "B" : "A");
  EXPECT_EQ(present(bare), was_there) << "a failed write creates nothing";
  EXPECT_EQ(entries(proj), before);

  EXPECT_EQ(answer(remove(path)), text("remove", path, c.remove));
  EXPECT_EQ(present(bare), was_there && c.remove.step != At::ok);
  if (bare != proj / "a.json") {
    EXPECT_EQ(read_file(proj / "a.json"), "A") << "only the entry named is removed";
  }
}

INSTANTIATE_TEST_SUITE_P(
    cases, fs_folder_only_test,
    ::testing::Values(
        FolderOnlyCase{"file", "a.json", true, {At::ok}, {At::ok}, {At::ok}},
        FolderOnlyCase{"file_slash",
                       "a.json/",
                       false,
                       {At::open, ENOTDIR},
                       {At::open, EISDIR},
                       {At::metadata, ENOTDIR}},
        FolderOnlyCase{"file_two_slashes",
                       "a.json//",
                       false,
                       {At::open, ENOTDIR},
                       {At::open, EISDIR},
                       {At::metadata, ENOTDIR}},
        FolderOnlyCase{"file_slash_dot",
                       "a.json/.",
                       false,
                       {At::open, ENOTDIR},
                       {At::open, ENOTDIR},
                       {At::metadata, ENOTDIR}},
        FolderOnlyCase{"link_to_file_slash",
                       "to-a/",
                       false,
                       {At::open, ENOTDIR},
                       {At::open, EISDIR},
                       {At::metadata, ENOTDIR}},
        FolderOnlyCase{"absent_slash",
                       "new.json/",
                       false,
                       {At::open, ENOENT},
                       {At::open, EISDIR},
                       {At::metadata, ENOENT}},
        FolderOnlyCase{"folder", "sub", true, {At::read, EISDIR}, {At::open, EISDIR}, {At::ok}},
        FolderOnlyCase{
            "folder_slash", "sub/", true, {At::read, EISDIR}, {At::open, EISDIR}, {At::ok}},
        FolderOnlyCase{
            "folder_slash_dot", "sub/.", true, {At::read, EISDIR}, {At::open, EISDIR}, {At::ok}},
        // The slash makes the system follow the link, yet the removal is of the link itself,
        // which is no folder.
        FolderOnlyCase{"link_to_folder_slash",
                       "to-sub/",
                       true,
                       {At::read, EISDIR},
                       {At::open, EISDIR},
                       {At::removal, ENOTDIR}},
        FolderOnlyCase{"below_a_file",
                       "a.json/x",
                       false,
                       {At::open, ENOTDIR},
                       {At::open, ENOTDIR},
                       {At::metadata, ENOTDIR}},
        // A link's target read as the system reads it; removing the link removes only it.
        FolderOnlyCase{"link_to_file_slash_target",
                       "to-a-slash",
                       false,
                       {At::open, ENOTDIR},
                       {At::open, EISDIR},
                       {At::ok}},
        FolderOnlyCase{"link_to_file_slash_dot_target",
                       "to-a-slash-dot",
                       false,
                       {At::open, ENOTDIR},
                       {At::open, ENOTDIR},
                       {At::ok}},
        FolderOnlyCase{"link_to_such_a_link",
                       "to-to-a-slash",
                       false,
                       {At::open, ENOTDIR},
                       {At::open, EISDIR},
                       {At::ok}},
        FolderOnlyCase{"link_to_file_slash_target_slash",
                       "to-a-slash/",
                       false,
                       {At::open, ENOTDIR},
                       {At::open, EISDIR},
                       {At::metadata, ENOTDIR}},
        FolderOnlyCase{"link_stepping_back_past_a_file",
                       "to-a-past-a",
                       false,
                       {At::open, ENOTDIR},
                       {At::open, ENOTDIR},
                       {At::ok}},
        FolderOnlyCase{"link_stepping_back_past_an_absent_name",
                       "to-a-past-absent",
                       false,
                       {At::open, ENOENT},
                       {At::open, ENOENT},
                       {At::ok}},
        FolderOnlyCase{"link_to_absent_slash_target",
                       "to-new-slash",
                       false,
                       {At::open, ENOENT},
                       {At::open, EISDIR},
                       {At::ok}},
        FolderOnlyCase{"link_to_folder_slash_target",
                       "to-sub-slash",
                       true,
                       {At::read, EISDIR},
                       {At::open, EISDIR},
                       {At::ok}}),
    ParamName());

void PrintTo(const FolderOnlyCase& c, std::ostream* os) { *os << c.name; }

// Where a link's ".." past a file stops the system, the scope judges that place and the path as
// read without the stop: a call reaches neither beyond the scope.
TEST_F(fs_service_test, a_link_stepping_back_past_a_file_stays_within_the_scope) {
  write_file(proj / "a.json", "A");
  write_file(proj / "b.json", "B");
  write_file(tmp / "outside.json", "O");
  make_link("a.json/../../outside.json", proj / "to-outside");
  make_link("a.json/../b.json", proj / "to-b");
  pick(proj);
  EXPECT_EQ(error_of(read(proj / "to-outside")), "forbidden path: " + (proj / "to-outside"));
  EXPECT_EQ(error_of(read(proj / "to-b")), "failed to open file at path: " + (proj / "to-b") +
                                               " with error: Not a directory (os error 20)");

  // Only b.json reachable: the system would have to look at a.json to answer.
  auto narrow = std::make_shared<FileScope>(sys);
  FsService only_b(host, narrow, sys);
  narrow->allow_file(proj / "b.json");
  auto call = json_call("read_text_file", {{"path", proj / "to-b"}});
  EXPECT_EQ(error_of(only_b.read_text_file(call)), "forbidden path: " + (proj / "to-b"));
}

}  // namespace
}  // namespace orlune::services
