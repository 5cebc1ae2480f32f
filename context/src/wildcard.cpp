#include "orlune/context/wildcard.h"

#include <stdexcept>

namespace orlune::context {

WildcardPattern::WildcardPattern(std::string_view text) : text_(text) {
  if (text_.empty()) throw std::invalid_argument("empty wildcard pattern");
  has_wildcard_ = text_.find('*') != std::string::npos;
}

bool WildcardPattern::matches(std::string_view subject) const {
  if (!has_wildcard_) return subject == text_;
  // Greedy match with backtracking to the last "*": linear in practice, no recursion, so a
  // hostile URL cannot blow the stack.
  std::size_t p = 0, s = 0;
  std::size_t star = std::string::npos, star_s = 0;
  while (s < subject.size()) {
    if (p < text_.size() && text_[p] != '*' && text_[p] == subject[s]) {
      ++p;
      ++s;
    } else if (p < text_.size() && text_[p] == '*') {
      star = p++;
      star_s = s;
    } else if (star != std::string::npos) {
      p = star + 1;
      s = ++star_s;
    } else {
      return false;
    }
  }
  while (p < text_.size() && text_[p] == '*') ++p;
  return p == text_.size();
}

}  // namespace orlune::context
