// read_text_file: the bytes as the file holds them when read, and every failure text.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "fs_test_fixture.h"

namespace orlune::services {
namespace {

using namespace orlune::services::testing;

TEST_F(fs_service_test, read_answers_the_bytes_unchanged) {
  const std::string bytes = std::string("\xEF\xBB\xBF{\"a\":\"\xFF\xFE\"}\n", 13);
  write_file(proj / "zones.config.json", bytes);
  pick(proj);
  EXPECT_EQ(text_of_bytes(read(proj / "zones.config.json")), bytes);
}

// The bytes go straight into a buffer sized from the file: whatever the reads return and
// however the file changes under them, the answer holds exactly what was read, up to its end.
struct ReadCase {
  const char* name;
  std::size_t size;                // bytes in the file before the read
  std::size_t read_cap;            // most bytes one read returns
  std::size_t grow;                // bytes appended before the first read
  std::optional<std::size_t> cut;  // or the size the file is cut to before the first read
  bool size_unknown;               // fstat fails: the buffer cannot be sized up front
  std::size_t expected;            // bytes answered
};

class fs_read_test : public fs_service_test, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(fs_read_test, answers_what_the_file_holds_when_read) {
  const ReadCase& c = GetParam();
  const std::string path = proj / "zone.json";
  std::string text;
  for (std::size_t i = 0; i < c.size + c.grow; ++i) text.push_back(static_cast<char>('a' + i % 26));
  write_file(path, std::string_view(text).substr(0, c.size));
  pick(proj);
  bool changed = false;
  sys.on_read = [&] {
    if (changed) return;
    changed = true;
    if (c.grow > 0) write_file(path, text);
    if (c.cut) {
      ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(*c.cut)), 0);
    }
  };
  sys.read_cap = c.read_cap;
  if (c.size_unknown) sys.fstat_errno = EIO;

  const Outcome answer = read(path);
  ASSERT_FALSE(answer.is_error()) << error_of(answer);
  EXPECT_EQ(text_of_bytes(answer), text.substr(0, c.expected));
}

constexpr std::size_t kAll = SIZE_MAX;

INSTANTIATE_TEST_SUITE_P(
    cases, fs_read_test,
    ::testing::Values(ReadCase{"empty", 0, kAll, 0, {}, false, 0},
                      ReadCase{"whole", 5000, kAll, 0, {}, false, 5000},
                      ReadCase{"short_reads", 5000, 7, 0, {}, false, 5000},
                      ReadCase{"grows_by_a_byte", 5000, kAll, 1, {}, false, 5001},
                      ReadCase{"grows_many_times_over", 5000, 4096, 200000, {}, false, 205000},
                      ReadCase{"shrinks", 5000, kAll, 0, 3, false, 3},
                      ReadCase{"shrinks_to_nothing", 5000, 100, 0, 0, false, 0},
                      ReadCase{"size_unknown", 150000, kAll, 0, {}, true, 150000},
                      ReadCase{"size_unknown_short_reads", 150000, 999, 0, {}, true, 150000}),
    ParamName());
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

TEST_F(fs_service_test, read_failures_name_the_path_and_the_system_error) {
  make_dir(proj / "folder.json");
  write_file(proj / "locked.json", "x");
  pick(proj);
  EXPECT_EQ(error_of(read(proj / "absent.json")), "failed to open file at path: " + proj +
                                                      "/absent.json with error: No such file or "
                                                      "directory (os error 2)");
  EXPECT_EQ(error_of(read(proj / "folder.json")), "failed to read file as text at path: " + proj +
                                                      "/folder.json with error: Is a "
                                                      "directory (os error 21)");
  sys.open_match = "locked.json";
  sys.open_errno = EACCES;
  EXPECT_EQ(error_of(read(proj / "locked.json")), "failed to open file at path: " + proj +
                                                      "/locked.json with error: Permission denied "
                                                      "(os error 13)");
  sys.open_errno = 0;
  sys.read_errno = EIO;
  EXPECT_EQ(error_of(read(proj / "locked.json")), "failed to read file as text at path: " + proj +
                                                      "/locked.json with error: "
                                                      "Input/output error (os error 5)");
}

}  // namespace
}  // namespace orlune::services
