/*
 * Checks WildcardPattern matching of window labels and URLs. A pattern must match the whole
 * subject. * matches any run of characters, including / and the empty run. Every other character,
 * ? included, matches only itself, case-sensitively. An empty pattern is refused at construction
 * with std::invalid_argument.
 */
#include "orlune/context/wildcard.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace orlune::context {
namespace {

struct MatchCase {
  const char* pattern;
  const char* subject;
  bool expected;
};

// Names each failing case by pattern and subject in gtest output.
void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.pattern << " ~ " << c.subject; }

class WildcardMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(WildcardMatch, matches_whole_text) {
  const auto& c = GetParam();
  EXPECT_EQ(WildcardPattern(c.pattern).matches(c.subject), c.expected)
      << "pattern " << c.pattern << " against " << c.subject;
}

// a*b*c fails against aXXbYY because the final c has nothing left to match. ** matches the empty
// subject because each * may match nothing.
INSTANTIATE_TEST_SUITE_P(
    labels_and_urls, WildcardMatch,
    ::testing::Values(
        // A plain label matches itself only: no prefix, suffix or case folding.
        MatchCase{"main", "main", true}, MatchCase{"main", "main2", false},
        MatchCase{"main", "xmain", false}, MatchCase{"main", "Main", false},
        MatchCase{"main", "", false},

        // "*" spans any run, "/" included; the rest of the pattern still has to match.
        MatchCase{"https://*", "https://example.com/a/b?c", true},
        MatchCase{"https://*", "https://", true}, MatchCase{"https://*", "http://x", false},
        MatchCase{"https://*", "HTTPS://x", false}, MatchCase{"mailto:*", "mailto:a@b.c", true},
        MatchCase{"tel:*", "xtel:1", false}, MatchCase{"*.example.com", "a.b.example.com", true},
        MatchCase{"*.example.com", "example.com", false}, MatchCase{"a*b*c", "aXXbYYbZZc", true},
        MatchCase{"a*b*c", "aXXbYY", false}, MatchCase{"**", "", true},
        MatchCase{"a?c", "abc", false}, MatchCase{"a?c", "a?c", true}));

TEST(wildcard_test, empty_pattern_is_rejected) {
  EXPECT_THROW(WildcardPattern(""), std::invalid_argument);
}

}  // namespace
}  // namespace orlune::context
