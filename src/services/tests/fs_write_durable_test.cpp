// A write's temporary beside the file: its name for any file name, the system's errors at each
// step on full and read-only disks, the folder's sync, and what killed saves left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <future>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fs_test_fixture.h"
#include "orlune/context/text.h"
#include "services/fs_paths.h"

namespace orlune::services {
namespace {

using namespace orlune::services::testing;

// --- Long names ------------------------------------------------------------------------------

// The temporary beside a file of any name the folder takes fits the folder too: today's form
// while it fits, else a shortened one. Either is hidden and unique to its write.
struct LongNameCase {
  const char* name;
  std::string file;
  long name_max;  // what the folder answers; 0: the file system's own (255 here)
  bool shortened;
};

void PrintTo(const LongNameCase& c, std::ostream* os) { *os << c.name; }

class fs_long_name_test : public fs_service_test,
                          public ::testing::WithParamInterface<LongNameCase> {};

TEST_P(fs_long_name_test, saves_and_reads_back) {
  const auto& c = GetParam();
  const std::string path = proj / c.file;
  const std::size_t longest = c.name_max > 0 ? static_cast<std::size_t>(c.name_max) : 255;
  sys.name_max = c.name_max;
  pick(proj);
  for (const char* text : {"first", "second"}) {  // a new file, then one replaced
    const Outcome saved = write(path, text);
    ASSERT_FALSE(saved.is_error()) << error_of(saved);
    EXPECT_EQ(text_of_bytes(read(path)), text);
  }
  EXPECT_EQ(entries(proj), std::vector<std::string>{c.file});

  const std::vector<std::string> temps = sys.temps_opened();
  ASSERT_EQ(temps.size(), 2u);
  EXPECT_NE(temps[0], temps[1]) << "unique to its write";
  for (const std::string& temp : temps) {
    ASSERT_EQ(split_parent(temp).first, proj);
    const std::string entry = split_parent(temp).second;
    EXPECT_LE(entry.size(), longest) << entry;
    if (!c.shortened) {
      EXPECT_EQ(entry.substr(0, c.file.size() + 2), "." + c.file + ".");
      EXPECT_TRUE(
          std::regex_match(entry.substr(c.file.size() + 2), std::regex("[0-9a-f]{16}\\.tmp")))
          << entry;
      continue;
    }
    // "." + the start of the name, whole characters only + "." + 16 hex + "-" + 16 hex + ".tmp"
    EXPECT_GE(entry.size(), longest - 3) << "as much of the name as fits: " << entry;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(entry, m, std::regex("\\.(.*)\\.[0-9a-f]{16}-[0-9a-f]{16}\\.tmp")))
        << entry;
    EXPECT_EQ(c.file.substr(0, static_cast<std::size_t>(m[1].length())), m[1].str());
    EXPECT_TRUE(context::is_valid_utf8(m[1].str())) << entry;
  }
}

INSTANTIATE_TEST_SUITE_P(
    cases, fs_long_name_test,
    ::testing::Values(LongNameCase{"short", "zones.config.json", 0, false},
                      LongNameCase{"longest_in_todays_form", long_name(233), 0, false},
                      LongNameCase{"one_byte_more", long_name(234), 0, true},
                      LongNameCase{"bytes_240", long_name(240), 0, true},
                      LongNameCase{"bytes_255", long_name(255), 0, true},
                      LongNameCase{"cut_inside_a_character", "x" + long_name(239, "\xC3\xA9"), 0,
                                   true},
                      LongNameCase{"folder_of_shorter_names", long_name(90), 100, true},
                      LongNameCase{"limit_unknown", long_name(240), -1, true}),
    ParamName());

// --- Full and read-only disks --------------------------------------------------------------------

enum class Step { open_temp, write, fsync, close, rename, sync_dir };

struct DiskFault {
  std::string name;
  Step step;
  int err;
  std::string file;  // the file saved: a usual name, or one whose temporary is shortened
};

void PrintTo(const DiskFault& c, std::ostream* os) { *os << c.name; }

std::vector<DiskFault> disk_faults() {
  const std::pair<const char*, Step> steps[] = {
      {"open_temp", Step::open_temp}, {"write", Step::write},   {"fsync", Step::fsync},
      {"close", Step::close},         {"rename", Step::rename}, {"sync_dir", Step::sync_dir}};
  const std::pair<const char*, int> errors[] = {{"ENOSPC", ENOSPC}, {"EIO", EIO}, {"EROFS", EROFS}};
  const std::pair<const char*, std::string> files[] = {{"", "zones.config.json"},
                                                       {"_long_name", long_name(250)}};
  std::vector<DiskFault> out;
  for (const auto& [file_name, file] : files) {
    for (auto [step_name, step] : steps) {
      for (auto [err_name, err] : errors)
        out.push_back({std::string(step_name) + "_" + err_name + file_name, step, err, file});
    }
  }
  return out;
}

class fs_disk_fault_test : public fs_service_test, public ::testing::WithParamInterface<DiskFault> {
 protected:
  void inject(Step step, int err) {
    switch (step) {
      case Step::open_temp:
        sys.open_match = ".tmp";
        sys.open_errno = err;
        break;
      case Step::write:
        sys.write_budget = 1000;
        sys.write_errno = err;
        break;
      case Step::fsync:
        sys.fsync_errno = err;
        break;
      case Step::close:
        sys.close_errno = err;
        break;
      case Step::rename:
        sys.rename_errno = err;
        break;
      case Step::sync_dir:
        sys.dir_fsync_errno = err;
        break;
    }
  }
  void clear() {
    sys.open_errno = sys.write_errno = sys.fsync_errno = sys.close_errno = sys.rename_errno = 0;
    sys.dir_fsync_errno = 0;
    sys.write_budget = SIZE_MAX;
  }
};

TEST_P(fs_disk_fault_test, a_replace_write_fails_with_the_system_error_and_keeps_the_old_bytes) {
  const auto& c = GetParam();
  const std::string old_bytes = std::string("{\n  \"zones\": []\n}\xC3\xA9\0tail", 24);
  write_file(proj / c.file, old_bytes);
  pick(proj);
  const std::string path = proj / c.file;
  const std::string new_text(50000, 'n');

  inject(c.step, c.err);
  const std::string what = c.step == Step::open_temp ? "failed to open file at path: "
                                                     : "failed to write bytes to file at path: ";
  EXPECT_EQ(error_of(write(path, new_text)), what + path + " with error: " + os_error_text(c.err));
  // Once renamed the new bytes are in place; only the folder's sync failed after that.
  EXPECT_EQ(read_file(path), c.step == Step::sync_dir ? new_text : old_bytes);
  EXPECT_EQ(entries(proj), std::vector<std::string>{c.file});

  clear();
  EXPECT_EQ(json_of(write(path, "next")), nullptr);
  EXPECT_EQ(read_file(path), "next");
  EXPECT_EQ(entries(proj), std::vector<std::string>{c.file});
}

INSTANTIATE_TEST_SUITE_P(cases, fs_disk_fault_test, ::testing::ValuesIn(disk_faults()),
                         ParamName());

// --- Durable saves --------------------------------------------------------------------------

TEST_F(fs_service_test, a_save_syncs_the_folder_after_the_rename) {
  write_file(proj / "zone.json", "old");
  pick(proj);
  ASSERT_EQ(json_of(write(proj / "zone.json", "new")), nullptr);
  EXPECT_EQ(sys.log(),
            (std::vector<std::string>{"rename " + (proj / "zone.json"), "sync-dir " + proj}));
}

TEST_F(fs_service_test, a_folder_that_cannot_be_synced_does_not_fail_the_save) {
  pick(proj);
  sys.dir_open_errno = EACCES;  // write and search rights only
  EXPECT_EQ(json_of(write(proj / "a.json", "a")), nullptr);
  sys.dir_open_errno = 0;
  sys.dir_fsync_errno = EINVAL;  // a file system that cannot sync folders
  EXPECT_EQ(json_of(write(proj / "b.json", "b")), nullptr);
  EXPECT_EQ(read_file(proj / "a.json") + read_file(proj / "b.json"), "ab");
}

TEST_F(fs_service_test, a_save_removes_what_a_killed_save_of_the_same_file_left) {
  const std::vector<std::string> kept = {
      ".other.json.0123456789abcdef.tmp",  // another file's
      ".zone.json.0123456789abcde.tmp",    // 15 digits
      ".zone.json.0123456789abcdef0.tmp",  // 17 digits
      ".zone.json.0123456789ABCDEF.tmp",   // not lowercase
      ".zone.json.0123456789abcdeg.tmp",   // not hex
      ".zone.json.0123456789abcdef.tmp~",  // another ending
      "zone.json.0123456789abcdef.tmp",    // not hidden
  };
  write_file(proj / "zone.json", "old");
  write_file(proj / ".zone.json.0123456789abcdef.tmp", "killed");
  write_file(proj / ".zone.json.fedcba9876543210.tmp", "killed too");
  for (const auto& name : kept) write_file(proj / name, "kept");
  pick(proj);
  ASSERT_EQ(json_of(write(proj / "zone.json", "new")), nullptr);
  std::vector<std::string> expected = kept;
  expected.push_back("zone.json");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries(proj), expected);
}

TEST_F(fs_service_test, a_save_removes_a_killed_saves_leftover_of_a_long_name_and_no_other) {
  // Two names too long for today's form that share the part of them the shortened form keeps.
  const std::string a = long_name(240), b = long_name(239) + "x";
  ASSERT_EQ(a.size(), b.size());
  pick(proj);
  // The form each one's temporaries take, learnt from a save of each: all but the unique digits.
  auto stem_of = [&](const std::string& name) -> std::optional<std::string> {
    const Outcome saved = write(proj / name, "old");
    if (saved.is_error()) return std::nullopt;
    const std::string temp = split_parent(sys.temps_opened().back()).second;
    return temp.substr(0, temp.size() - std::string_view("0123456789abcdef.tmp").size());
  };
  const auto saved_a = stem_of(a), saved_b = stem_of(b);
  ASSERT_TRUE(saved_a && saved_b) << "both names save";
  const std::string &stem_a = *saved_a, &stem_b = *saved_b;
  ASSERT_NE(stem_a, stem_b);
  const std::string kept_part = stem_a.substr(0, stem_a.size() - 17);  // "." + the start + "."
  ASSERT_EQ(kept_part, stem_b.substr(0, stem_b.size() - 17));

  const std::vector<std::string> killed_a = {stem_a + "0123456789abcdef.tmp",
                                             stem_a + "fedcba9876543210.tmp"};
  const std::vector<std::string> kept = {
      stem_b + "0123456789abcdef.tmp",                   // the other long name's
      stem_a + "0123456789abcde.tmp",                    // 15 digits
      stem_a + "0123456789ABCDEF.tmp",                   // not lowercase
      stem_a + "0123456789abcdef.bak",                   // another ending
      stem_a.substr(1) + "0123456789abcdef.tmp",         // not hidden
      kept_part + stem_a.substr(kept_part.size(), 16) +  // today's form of the file named
          ".0123456789abcdef.tmp",                       // as the kept part and the hash
  };
  for (const auto& name : killed_a) write_file(proj / name, "killed");
  for (const auto& name : kept) write_file(proj / name, "kept");
  ASSERT_EQ(entries(proj).size(), 2 + killed_a.size() + kept.size()) << "every name fits";
  ASSERT_EQ(json_of(write(proj / a, "new")), nullptr);
  std::vector<std::string> expected = kept;
  expected.push_back(a);
  expected.push_back(b);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries(proj), expected);
  EXPECT_EQ(read_file(proj / a), "new");

  ASSERT_EQ(json_of(write(proj / b, "new")), nullptr);
  expected.erase(std::find(expected.begin(), expected.end(), kept[0]));
  EXPECT_EQ(entries(proj), expected);
}

TEST_F(fs_service_test, leftovers_outside_the_scope_are_kept) {
  write_file(proj / "zone.json", "old");
  write_file(proj / ".zone.json.0123456789abcdef.tmp", "killed");
  scope->allow_file(proj / "zone.json");  // a dropped file: its neighbours are not reachable
  ASSERT_EQ(json_of(write(proj / "zone.json", "new")), nullptr);
  EXPECT_EQ(entries(proj),
            (std::vector<std::string>{".zone.json.0123456789abcdef.tmp", "zone.json"}));
}

TEST_F(fs_service_test, a_concurrent_writes_temporary_is_not_a_leftover) {
  write_file(proj / "zone.json", "old");
  pick(proj);
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> first{true};
  sys.on_write = [&] {
    if (first.exchange(false)) {
      entered.set_value();
      released.wait();
    }
  };
  Outcome slow = Outcome::json(nullptr);
  std::thread writer([&] { slow = write(proj / "zone.json", "slow"); });
  entered.get_future().wait();  // the slow write's temporary exists and is being written

  EXPECT_EQ(json_of(write(proj / "zone.json", "fast")), nullptr);
  const std::vector<std::string> during = entries(proj);
  release.set_value();
  writer.join();

  ASSERT_EQ(during.size(), 2u);
  EXPECT_TRUE(std::regex_match(during[0], std::regex(R"(\.zone\.json\.[0-9a-f]{16}\.tmp)")))
      << during[0];
  EXPECT_EQ(during[1], "zone.json");
  EXPECT_EQ(json_of(slow), nullptr) << error_of(slow);
  EXPECT_EQ(read_file(proj / "zone.json"), "slow");
  EXPECT_EQ(entries(proj), std::vector<std::string>{"zone.json"});
}

}  // namespace
}  // namespace orlune::services
