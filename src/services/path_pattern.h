// Path patterns of the file scope. A pattern matches a whole path; "*", "?" and bracket classes
// ("[abc]", "[a-z]", "[!x]") never match "/", while "**" matches any run, "/" included (a
// dropped folder's "<folder>/**"). Only "/" separates components: "\" is an ordinary character
// of a file name on this system, so it can never make a path match across a folder boundary.
// Letters compare case-sensitively and "*" also matches names that begin with a dot.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orlune::services {

class PathPattern {
 public:
  // Every text is a pattern: an unclosed "[" stands for itself.
  explicit PathPattern(std::string_view text);

  // The pattern that matches exactly `path`: its wildcard characters are escaped ("[*]"), so a
  // folder named "a[1]*" matches only itself.
  static std::string escape(std::string_view path);

  [[nodiscard]] bool matches(std::string_view path) const;
  [[nodiscard]] const std::string& text() const { return text_; }

 private:
  struct Token {
    enum class Kind { literal, any_char, any_run, any_run_deep, char_class };
    Kind kind = Kind::literal;
    char ch = 0;
    bool negated = false;
    std::vector<std::pair<char, char>> ranges;  // char_class
  };
  // Whether a one-character token takes `c`.
  [[nodiscard]] static bool step(const Token& t, char c);
  [[nodiscard]] static bool in_class(const Token& t, char c);

  std::string text_;
  std::vector<Token> tokens_;
};

}  // namespace orlune::services
