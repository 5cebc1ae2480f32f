#include "services/path_pattern.h"

#include <gtest/gtest.h>

namespace orlune::services {
namespace {

struct MatchCase {
  const char* pattern;
  const char* path;
  bool matches;
};

class path_pattern_test : public ::testing::TestWithParam<MatchCase> {};

TEST_P(path_pattern_test, matches_whole_paths) {
  const auto& c = GetParam();
  EXPECT_EQ(PathPattern(c.pattern).matches(c.path), c.matches) << c.pattern << " vs " << c.path;
}

INSTANTIATE_TEST_SUITE_P(
    cases, path_pattern_test,
    ::testing::Values(
        // A folder and its direct entries.
        MatchCase{"/t/proj", "/t/proj", true}, MatchCase{"/t/proj", "/t/proj/", false},
        MatchCase{"/t/proj/*", "/t/proj/zones.config.json", true},
        MatchCase{"/t/proj/*", "/t/proj/.hidden", true},
        MatchCase{"/t/proj/*", "/t/proj/sub/x.json", false},
        MatchCase{"/t/proj/*", "/t/project/x", false}, MatchCase{"/t/proj/*", "/t/PROJ/x", false},
        // "\" is a character of a name, never a separator.
        MatchCase{"/t/proj/*", "/t/proj\\secret", false},
        MatchCase{"/t/proj/*", "/t/proj/a\\b", true},
        // "**" crosses folders.
        MatchCase{"/t/drop/**", "/t/drop/a/b/c", true},
        MatchCase{"/t/drop/**", "/t/dropx/a", false},
        // "?" and classes stay inside one component.
        MatchCase{"/t/?", "/t/a", true}, MatchCase{"/t/?", "/t//", false},
        MatchCase{"/t/[a-c]x", "/t/bx", true}, MatchCase{"/t/[!a-c]x", "/t/bx", false},
        MatchCase{"/t[/]x", "/t/x", false},
        // An unclosed bracket is a plain character.
        MatchCase{"/t/[a", "/t/[a", true},
        // Wildcards between literals, and the empty ends.
        MatchCase{"/t/*/x", "/t/a/x", true}, MatchCase{"/t/*/x", "/t/a/b/x", false},
        MatchCase{"/t/**/x", "/t/a/b/x", true}, MatchCase{"/t/**/x", "/t/x", false},
        MatchCase{"/t/**", "/t/", true}, MatchCase{"/t/a*", "/t/a", true},
        MatchCase{"/t/*a*", "/t/bab", true}, MatchCase{"/t/*a*", "/t/b/a", false},
        MatchCase{"*", "", true}, MatchCase{"", "", true}, MatchCase{"", "a", false},
        MatchCase{"?", "", false}));

// Each wildcard used to try every split of the rest of the path, so a short pattern with a
// few dozen of them never finished. The answers must come at once (the test's time limit).
TEST(path_pattern_runs_test, many_wildcards_against_a_long_path) {
  std::string shallow = "/t/";
  std::string deep = "/t/";
  for (int i = 0; i < 30; ++i) {
    shallow += "*a";
    deep += "**a";
  }
  shallow += "*b";
  deep += "**b";
  const std::string name(60, 'a');

  EXPECT_FALSE(PathPattern(shallow).matches("/t/" + name));
  EXPECT_TRUE(PathPattern(shallow).matches("/t/" + name + "b"));
  EXPECT_FALSE(PathPattern(shallow).matches("/t/" + name + "/b"));
  EXPECT_FALSE(PathPattern(deep).matches("/t/" + name));
  EXPECT_TRUE(PathPattern(deep).matches("/t/" + name.substr(0, 20) + "/" + name.substr(20) + "/b"));
}

struct EscapeCase {
  const char* name;
  const char* other;  // a name the escaped pattern must not match
};

class path_pattern_escape_test : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(path_pattern_escape_test, escaped_text_matches_only_itself) {
  const auto& c = GetParam();
  const PathPattern p(PathPattern::escape(c.name));
  EXPECT_TRUE(p.matches(c.name));
  EXPECT_FALSE(p.matches(c.other));
  const PathPattern below(PathPattern::escape(c.name) + "/*");
  EXPECT_TRUE(below.matches(std::string(c.name) + "/zones.config.json"));
  EXPECT_FALSE(below.matches(std::string(c.other) + "/zones.config.json"));
}

INSTANTIATE_TEST_SUITE_P(cases, path_pattern_escape_test,
                         ::testing::Values(EscapeCase{"/t/a*", "/t/abc"},
                                           EscapeCase{"/t/a?", "/t/ab"},
                                           EscapeCase{"/t/[ab]", "/t/a"},
                                           EscapeCase{"/t/x]y[", "/t/x"},
                                           EscapeCase{"/t/**", "/t/a/b"}));

}  // namespace
}  // namespace orlune::services
