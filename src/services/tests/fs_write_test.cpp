// write_text_file: what a write makes of the file, what it refuses, and its failure texts.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "fs_test_fixture.h"

namespace orlune::services {
namespace {

using namespace orlune::services::testing;

// Every test picks the folder before writing, since paths outside it are refused with "forbidden
// path". The second text is shorter than the first, so reading back exactly "{}" shows the old
// text is replaced whole, not overwritten in part.
TEST_F(fs_service_test, write_creates_or_replaces_the_whole_file) {
  pick(proj);
  EXPECT_EQ(json_of(write(proj / "zones.config.json", "{\n  \"zones\": []\n}")), nullptr);
  EXPECT_EQ(read_file(proj / "zones.config.json"), "{\n  \"zones\": []\n}");
  EXPECT_EQ(json_of(write(proj / "zones.config.json", "{}")), nullptr);
  EXPECT_EQ(read_file(proj / "zones.config.json"), "{}");
  // Only the target remains in the folder, so nothing the write used on the way is left behind.
  EXPECT_EQ(entries(proj), std::vector<std::string>{"zones.config.json"});
}

TEST_F(fs_service_test, write_keeps_the_old_files_permissions) {
  write_file(proj / "zone.json", "old");
  // The old file gets 0640 before the write, and the replaced file must keep those bits rather
  // than take the ones a new file would get.
  std::filesystem::permissions(proj / "zone.json", std::filesystem::perms(0640));
  pick(proj);
  ASSERT_EQ(json_of(write(proj / "zone.json", "new")), nullptr);
  EXPECT_EQ(std::filesystem::status(proj / "zone.json").permissions(),
            std::filesystem::perms(0640));
}

// The path header is the folder's absolute path with each slash, space and non-ASCII letter
// percent-encoded. tmp.path() starts with "/", so substr(1) drops that slash in favour of the
// leading %2F.
TEST_F(fs_service_test, write_reads_the_path_header_percent_encoded) {
  const std::string folder = tmp / "é dossier";
  make_dir(folder);
  pick(folder);
  auto call = write_call("%2F" + tmp.path().substr(1) + "%2F%C3%A9%20dossier%2Fzone%201.json",
                         bytes_of("x"));
  // A successful write answers with a JSON null.
  EXPECT_EQ(json_of(fs.write_text_file(call)), nullptr);
  EXPECT_EQ(read_file(folder / "zone 1.json"), "x");
}

TEST_F(fs_service_test, write_takes_a_json_array_body_as_byte_values) {
  pick(proj);
  // Each number is taken as a byte: 104 and 105 give "h" and "i", and 256+33 wraps to 33, "!". The
  // values -1, "x", 1.5 and null add nothing, which leaves "hi!".
  auto call = write_call(proj / "a.json", Json::array({104, 105, 256 + 33, -1, "x", 1.5, nullptr}));
  EXPECT_EQ(json_of(fs.write_text_file(call)), nullptr);
  EXPECT_EQ(read_file(proj / "a.json"), "hi!");
}

TEST_F(fs_service_test, write_options_header_is_used_only_when_it_reads_as_options) {
  write_file(proj / "log.txt", "a");
  pick(proj);
  auto append = write_call(proj / "log.txt", bytes_of("b"), R"({"append":true})");
  EXPECT_EQ(json_of(fs.write_text_file(append)), nullptr);
  // With append set, the new byte goes after the existing "a", giving "ab".
  EXPECT_EQ(read_file(proj / "log.txt"), "ab");
  // Not visible ASCII: ignored, so the defaults (replace) apply.
  auto odd = write_call(proj / "log.txt", bytes_of("c"), "{\"append\":true,\"x\":\"\xC3\xA9\"}");
  EXPECT_EQ(json_of(fs.write_text_file(odd)), nullptr);
  // The whole options header is dropped, not just the odd key, so "append":true is lost too and
  // "c" replaces "ab".
  EXPECT_EQ(read_file(proj / "log.txt"), "c");
  // createNew refuses a file that already exists, and the error text carries the system's wording
  // and number for EEXIST (17).
  auto create_new = write_call(proj / "log.txt", bytes_of("d"), R"({"createNew":true})");
  EXPECT_EQ(
      error_of(fs.write_text_file(create_new)),
      "failed to open file at path: " + proj + "/log.txt with error: File exists (os error 17)");
  // With create set to false, a missing file is not made, and the failure is reported as ENOENT
  // (2).
  auto no_create = write_call(proj / "new.txt", bytes_of("d"), R"({"create":false})");
  EXPECT_EQ(error_of(fs.write_text_file(no_create)), "failed to open file at path: " + proj +
                                                         "/new.txt with error: No such file or "
                                                         "directory (os error 2)");
}

// One refused write is described by the header to send, the body and the exact error text. A
// path_header of "@" is swapped in the test for the path of the existing zone.json.
struct WriteRefusal {
  const char* name;
  std::optional<std::string> path_header;  // nullopt: no header at all
  Body body;
  std::string expected;
};

class fs_write_refusal_test : public fs_service_test,
                              public ::testing::WithParamInterface<WriteRefusal> {};

TEST_P(fs_write_refusal_test, refuses_before_touching_the_file) {
  write_file(proj / "zone.json", "old");
  pick(proj);
  const auto& c = GetParam();
  // write_call adds both a path and an options header. Clearing the headers lets each case decide
  // whether a path header exists at all, and no options header is sent.
  auto call = write_call("", c.body);
  call.headers = Headers();
  if (c.path_header)
    call.headers.add("path", *c.path_header == "@" ? proj / "zone.json" : *c.path_header);
  EXPECT_EQ(error_of(fs.write_text_file(call)), c.expected);
  // The old text must survive every refusal, so each of these checks has to come before the file
  // is opened.
  EXPECT_EQ(read_file(proj / "zone.json"), "old");
}

// The dot_dot case is refused for its "../" even though it would resolve inside /tmp. The object
// body is refused although its path is allowed, and /etc lies outside the picked folder.
INSTANTIATE_TEST_SUITE_P(
    cases, fs_write_refusal_test,
    ::testing::Values(
        WriteRefusal{"no_path_header", std::nullopt, Bytes{1}, "missing file path"},
        WriteRefusal{"path_not_utf8", "%2Ftmp%2F%FF", Bytes{1}, "path is not a valid UTF-8"},
        WriteRefusal{
            "dot_dot", "/tmp/a/../zone.json", Bytes{1},
            "Unsafe PathBuf: cannot traverse directory, rewrite the path without the use of `../`"},
        WriteRefusal{"object_body", "@", Json::object(), "unexpected invoke body"},
        WriteRefusal{"outside", "/etc/zone.json", Bytes{1}, "forbidden path: /etc/zone.json"}),
    ParamName());

TEST_F(fs_service_test, write_never_follows_a_link_out_of_the_scope) {
  // proj/zone.json becomes a link to tmp/planted.json, which does not exist and lies outside the
  // picked folder. The write must be refused, and it must not create the target through the link.
  make_link(tmp / "planted.json", proj / "zone.json");
  pick(proj);
  EXPECT_EQ(error_of(write(proj / "zone.json", "x")), "forbidden path: " + (proj / "zone.json"));
  EXPECT_FALSE(std::filesystem::exists(tmp / "planted.json"));
}

// One fault to inject through the fixture's sys: a byte budget and the errno for write, fsync and
// rename. Each case sets only the errno of the step it fails and leaves the others at 0.
struct WriteFault {
  const char* name;
  std::size_t write_budget;
  int write_errno, fsync_errno, rename_errno;
  std::string error;
};

class fs_write_fault_test : public fs_service_test,
                            public ::testing::WithParamInterface<WriteFault> {};

TEST_P(fs_write_fault_test, a_failed_write_leaves_the_old_file_whole) {
  write_file(proj / "zone.json", "old content");
  pick(proj);
  const auto& c = GetParam();
  sys.write_budget = c.write_budget;
  sys.write_errno = c.write_errno;
  sys.fsync_errno = c.fsync_errno;
  sys.rename_errno = c.rename_errno;
  // The 100000-byte text outgrows the 4096 budget of disk_full_part_way, so that failure comes
  // after part of the text has gone out. A failure at any step, fsync and rename included, is
  // reported as "failed to write bytes".
  EXPECT_EQ(error_of(write(proj / "zone.json", std::string(100000, 'n'))),
            "failed to write bytes to file at path: " + proj + "/zone.json with error: " + c.error);
  // Because the old text stays whole even after a part-way failure, the new text cannot have been
  // going into the file itself.
  EXPECT_EQ(read_file(proj / "zone.json"), "old content");
  EXPECT_EQ(entries(proj), std::vector<std::string>{"zone.json"});  // no temporary file left
}

// rename_fails uses EXDEV, the error a rename between file systems gives.
INSTANTIATE_TEST_SUITE_P(cases, fs_write_fault_test,
                         ::testing::Values(WriteFault{"disk_full_part_way", 4096, ENOSPC, 0, 0,
                                                      "No space left on device (os error 28)"},
                                           WriteFault{"io_error", 0, EIO, 0, 0,
                                                      "Input/output error (os error 5)"},
                                           WriteFault{"flush_fails", SIZE_MAX, 0, EIO, 0,
                                                      "Input/output error (os error 5)"},
                                           WriteFault{"rename_fails", SIZE_MAX, 0, 0, EXDEV,
                                                      "Invalid cross-device link (os error 18)"}),
                         ParamName());

TEST_F(fs_service_test, write_open_failures_name_the_system_error) {
  write_file(proj / "zone.json", "old");
  make_dir(proj / "folder.json");
  pick(proj);
  // open_match limits the injected EACCES to opens of paths containing "zone.json". folder.json is
  // a real directory and fails with EISDIR without any injection.
  sys.open_match = "zone.json";
  sys.open_errno = EACCES;
  EXPECT_EQ(error_of(write(proj / "zone.json", "x")),
            "failed to open file at path: " + proj +
                "/zone.json with error: Permission denied (os error 13)");
  EXPECT_EQ(error_of(write(proj / "folder.json", "x")),
            "failed to open file at path: " + proj +
                "/folder.json with error: Is a directory (os error 21)");
  EXPECT_EQ(read_file(proj / "zone.json"), "old");
}

// When the temporary file cannot be opened, an existing file is written over in place, so "new"
// still lands.
TEST_F(fs_service_test, write_in_place_when_the_folder_takes_no_new_file) {
  write_file(proj / "zone.json", "old");
  pick(proj);
  sys.open_match = ".tmp";  // the temporary file cannot be made
  sys.open_errno = EACCES;
  EXPECT_EQ(json_of(write(proj / "zone.json", "new")), nullptr);
  EXPECT_EQ(read_file(proj / "zone.json"), "new");
  // A file that does not exist yet has no in-place fallback, so the temporary file's EACCES is
  // returned, named against the target path.
  EXPECT_EQ(error_of(write(proj / "fresh.json", "x")),
            "failed to open file at path: " + proj +
                "/fresh.json with error: Permission denied (os error 13)");
}

// Set-id and sticky bits never reach page-chosen bytes, whether asked for through `mode` or
// carried over from the file being replaced (chmod ignores the umask, so those keep it all).
struct ModeCase {
  const char* name;
  mode_t mode;
  mode_t created;   // a new file written with options.mode, umask 022
  mode_t replaced;  // an existing file of that mode, written over
};

// Lets gtest show a case by its name in failure messages instead of dumping the struct's bytes.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class fs_write_mode_test : public fs_service_test, public ::testing::WithParamInterface<ModeCase> {
 protected:
  // The umask is fixed at 022 so the expected modes hold, for example 0777 asked becomes 0755. The
  // destructor puts the old umask back.
  fs_write_mode_test() : old_umask(::umask(022)) {}
  ~fs_write_mode_test() override { ::umask(old_umask); }
  mode_t mode_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    // Masking with 07777 keeps the permission bits together with setuid, setgid and sticky, and
    // drops the file type bits of st_mode.
    return st.st_mode & 07777;
  }
  mode_t old_umask;
};

TEST_P(fs_write_mode_test, keeps_only_the_permission_bits) {
  const auto& c = GetParam();
  pick(proj);
  // The mode is written into the JSON in decimal, as std::to_string prints it, so 0644 is sent as
  // 420.
  auto create = write_call(proj / "new.sh", bytes_of("#!/bin/sh\n"),
                           "{\"mode\":" + std::to_string(c.mode) + "}");
  ASSERT_EQ(json_of(fs.write_text_file(create)), nullptr);
  // For example, 06777 asked for a new file becomes 06777 & ~022 with the set-id and sticky bits
  // removed, which is 0755.
  EXPECT_EQ(mode_of(proj / "new.sh"), c.created);

  write_file(proj / "old.sh", "old");
  // chmod applies c.mode as given. The next check confirms the special bits really are on the old
  // file before it is written over.
  ASSERT_EQ(::chmod((proj / "old.sh").c_str(), c.mode), 0);
  ASSERT_EQ(mode_of(proj / "old.sh"), c.mode);
  ASSERT_EQ(json_of(write(proj / "old.sh", "#!/bin/sh\n")), nullptr);
  // For example, an old file at 06777 comes back as 0777: its permission bits are kept with no
  // umask applied, and only the set-id and sticky bits are dropped.
  EXPECT_EQ(mode_of(proj / "old.sh"), c.replaced);
}

INSTANTIATE_TEST_SUITE_P(cases, fs_write_mode_test,
                         ::testing::Values(ModeCase{"setuid_setgid_sticky", 06777, 0755, 0777},
                                           ModeCase{"setuid", 04755, 0755, 0755},
                                           ModeCase{"sticky", 01777, 0755, 0777},
                                           ModeCase{"plain", 0644, 0644, 0644}),
                         ParamName());

}  // namespace
}  // namespace orlune::services
