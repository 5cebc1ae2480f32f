// Wildcard patterns for window labels and URLs: "*" matches any run of characters ("/"
// included), every other character only itself. Matching is whole-text and case-sensitive.
// Patterns are compiled once and reused for every match.
#pragma once

#include <string>
#include <string_view>

namespace orlune::context {

class WildcardPattern {
 public:
  // Throws std::invalid_argument for an empty pattern, which could never match a label.
  explicit WildcardPattern(std::string_view text);

  [[nodiscard]] bool matches(std::string_view subject) const;
  [[nodiscard]] const std::string& text() const { return text_; }
  [[nodiscard]] bool has_wildcard() const { return has_wildcard_; }

  friend bool operator==(const WildcardPattern& a, const WildcardPattern& b) {
    return a.text_ == b.text_;
  }

 private:
  std::string text_;
  bool has_wildcard_ = false;
};

}  // namespace orlune::context
