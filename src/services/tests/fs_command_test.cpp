// The path argument of every file command: what is refused before any file is touched, file
// URLs and base directories.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "fs_test_fixture.h"

namespace orlune::services {
namespace {

using namespace orlune::services::testing;

// A row's body replaces the call's whole payload, and expected is the exact error text.
struct ArgCase {
  const char* name;
  Body body;
  std::string expected;
};

class fs_args_test : public fs_service_test, public ::testing::WithParamInterface<ArgCase> {};

TEST_P(fs_args_test, refuses_unreadable_arguments) {
  // The call starts with a null body and gets the row's body after, so rows can carry a raw Bytes
  // payload as well as JSON.
  auto call = json_call("exists", nullptr);
  call.body = GetParam().body;
  EXPECT_EQ(error_of(fs.exists(call)), GetParam().expected);
}

// A non-object body reads as a missing key; a file URL with a host other than localhost is refused
// like any other scheme; "C:/x" gets the scope refusal, not the URL one.
INSTANTIATE_TEST_SUITE_P(
    cases, fs_args_test,
    ::testing::Values(
        ArgCase{
            "missing", Json::object(),
            "invalid args `path` for command `exists`: command exists missing required key path"},
        ArgCase{
            "not_an_object", Json::array(),
            "invalid args `path` for command `exists`: command exists missing required key path"},
        ArgCase{
            "number", Json{{"path", 5}},
            "invalid args `path` for command `exists`: invalid type: integer `5`, expected a string"},
        ArgCase{"bytes", Bytes{1, 2},
                "invalid args `path` for command `exists`: command exists expected a value for key "
                "path but the IPC call used a bytes payload"},
        ArgCase{"other_url", Json{{"path", "https://example.com/x"}}, "URL is not a valid path"},
        ArgCase{"remote_file_url", Json{{"path", "file://server/share/x"}},
                "URL is not a valid path"},
        ArgCase{"drive_letter_is_a_path", Json{{"path", "C:/x"}}, "forbidden path: C:/x"},
        ArgCase{
            "options_not_a_map", Json{{"path", "/x"}, {"options", 3}},
            "invalid args `options` for command `exists`: invalid type: integer `3`, expected a map"},
        ArgCase{"unknown_base_dir", Json{{"path", "x"}, {"options", {{"baseDir", 11}}}},
                "unknown path"}),
    ParamName());

TEST_F(fs_service_test, a_file_url_names_its_path) {
  write_file(proj / "zones.config.json", "{}");
  pick(proj);
  EXPECT_EQ(json_of(exists("file://" + proj + "/zones.config.json")), true);
  // An empty host or localhost both name the local path, and %2E decodes to ".", giving
  // zones.config.json.
  EXPECT_EQ(json_of(exists("file://localhost" + proj + "/zones%2Econfig.json")), true);
}

TEST_F(fs_service_test, a_base_directory_is_joined_before_the_scope_test) {
  // The base directory is found through HOME; later tests in this process get theirs back.
  const char* home = std::getenv("HOME");
  const std::optional<std::string> saved = home ? std::optional<std::string>(home) : std::nullopt;
  // The destructor runs however the test body ends, putting HOME back as saved or removing it if
  // it was unset.
  struct Restore {
    const std::optional<std::string>& saved;
    ~Restore() {
      if (saved) {
        ::setenv("HOME", saved->c_str(), 1);
      } else {
        ::unsetenv("HOME");
      }
    }
  } restore{saved};
  ::setenv("HOME", proj.c_str(), 1);
  write_file(proj / "zones.config.json", "{}");
  pick(proj);
  // The relative name is joined to the base directory, here proj by HOME, before the scope test,
  // so the pick of proj is enough.
  auto call = json_call("exists", {{"path", "zones.config.json"}, {"options", {{"baseDir", 21}}}});
  EXPECT_EQ(json_of(fs.exists(call)), true);
}

}  // namespace
}  // namespace orlune::services
