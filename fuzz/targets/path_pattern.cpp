// The scope's path patterns: pattern text, a newline, then the path. Three properties:
// - without bracket classes, the matcher agrees with a plain table over (token, position);
// - an escaped text matches exactly itself, also with "/*" or "/**" after it;
// - no pattern takes long on a short path (libFuzzer's -timeout).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "services/path_pattern.h"

using orlune::services::PathPattern;

namespace {

// Patterns of literals, "?", "*" and "**" (a run of two or more), matched backwards over a
// table: rest[i][p] is whether the tokens from i on match the path from p on.
bool reference_match(std::string_view pattern, std::string_view path) {
  enum Kind : char { literal, one, run, deep };
  struct Token {
    Kind kind;
    char ch;
  };
  std::vector<Token> tokens;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '*') {
      std::size_t j = i;
      while (j < pattern.size() && pattern[j] == '*') ++j;
      tokens.push_back({j - i > 1 ? deep : run, 0});
      i = j - 1;
    } else {
      tokens.push_back({pattern[i] == '?' ? one : literal, pattern[i]});
    }
  }
  const std::size_t n = path.size();
  const std::size_t width = n + 1;
  std::vector<char> rest((tokens.size() + 1) * width, 0);
  auto at = [&](std::size_t i, std::size_t p) -> char& { return rest[i * width + p]; };
  at(tokens.size(), n) = 1;
  for (std::size_t i = tokens.size(); i-- > 0;) {
    const Token& t = tokens[i];
    for (std::size_t p = n + 1; p-- > 0;) {
      const bool has = p < n;
      switch (t.kind) {
        case literal:
          at(i, p) = has && path[p] == t.ch && at(i + 1, p + 1);
          break;
        case one:
          at(i, p) = has && path[p] != '/' && at(i + 1, p + 1);
          break;
        case run:
          at(i, p) = at(i + 1, p) || (has && path[p] != '/' && at(i, p + 1));
          break;
        case deep:
          at(i, p) = at(i + 1, p) || (has && at(i, p + 1));
          break;
      }
    }
  }
  return at(0, 0) != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const auto newline = in.find('\n');
  const std::string_view pattern = in.substr(0, newline);
  const std::string_view path = newline == std::string_view::npos ? "" : in.substr(newline + 1);

  const bool matched = PathPattern(pattern).matches(path);
  if (pattern.find('[') == std::string_view::npos && pattern.size() * path.size() < 20'000) {
    FUZZ_CHECK(matched == reference_match(pattern, path));
  }

  const std::string escaped = PathPattern::escape(pattern);
  FUZZ_CHECK(PathPattern(escaped).matches(path) == (pattern == path));
  const std::string folder(pattern);
  FUZZ_CHECK(PathPattern(escaped + "/*").matches(folder + "/" + std::string(path)) ==
             (path.find('/') == std::string_view::npos));
  FUZZ_CHECK(PathPattern(escaped + "/**").matches(folder + "/" + std::string(path)));
  return 0;
}
