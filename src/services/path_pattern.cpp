#include "services/path_pattern.h"

#include <algorithm>

namespace orlune::services {

PathPattern::PathPattern(std::string_view text) : text_(text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    Token t;
    if (c == '*') {
      if (i + 1 < text.size() && text[i + 1] == '*') {
        t.kind = Token::Kind::any_run_deep;
        while (i + 1 < text.size() && text[i + 1] == '*') ++i;
      } else {
        t.kind = Token::Kind::any_run;
      }
    } else if (c == '?') {
      t.kind = Token::Kind::any_char;
    } else if (c == '[') {
      // "[" [ "!" ] member... "]", where a "]" right after the opening is a member.
      std::size_t j = i + 1;
      Token cls;
      cls.kind = Token::Kind::char_class;
      if (j < text.size() && text[j] == '!') {
        cls.negated = true;
        ++j;
      }
      bool first = true;
      bool closed = false;
      while (j < text.size()) {
        if (text[j] == ']' && !first) {
          closed = true;
          break;
        }
        first = false;
        char lo = text[j];
        char hi = lo;
        if (j + 2 < text.size() && text[j + 1] == '-' && text[j + 2] != ']') {
          hi = text[j + 2];
          j += 2;
        }
        cls.ranges.emplace_back(lo, hi);
        ++j;
      }
      if (closed) {
        tokens_.push_back(std::move(cls));
        i = j;
        continue;
      }
      t.ch = c;  // no closing bracket: a plain "["
    } else {
      t.ch = c;
    }
    tokens_.push_back(std::move(t));
  }
}

std::string PathPattern::escape(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (c == '*' || c == '?' || c == '[' || c == ']') {
      out.push_back('[');
      out.push_back(c);
      out.push_back(']');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

bool PathPattern::in_class(const Token& t, char c) {
  bool hit = false;
  for (auto [lo, hi] : t.ranges) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= static_cast<unsigned char>(lo) && u <= static_cast<unsigned char>(hi)) hit = true;
  }
  return hit != t.negated;
}

bool PathPattern::step(const Token& t, char c) {
  switch (t.kind) {
    case Token::Kind::literal:
      return c == t.ch;
    case Token::Kind::any_char:
      return c != '/';
    case Token::Kind::char_class:
      return c != '/' && in_class(t, c);
    default:
      return false;
  }
}

// Walks the tokens once, keeping the set of path positions the tokens so far can end at.
// Backtracking instead would try every split of the path among the wildcards: a pattern of a
// few dozen "*" then took longer than any caller would wait. The set only ever moves forward,
// so each token looks at the window [lo, hi] of reachable positions, not the whole path.
bool PathPattern::matches(std::string_view path) const {
  using Kind = Token::Kind;
  const std::size_t n = path.size();
  std::size_t token = 0;
  std::size_t pos = 0;
  // Most patterns are an escaped folder and one wildcard, and most paths tested against them
  // part from the folder early: compare that prefix without any set.
  for (; token < tokens_.size() && tokens_[token].kind == Kind::literal; ++token, ++pos) {
    if (pos >= n || path[pos] != tokens_[token].ch) return false;
  }
  if (token == tokens_.size()) return pos == n;

  std::vector<char> at(n + 1, 0);
  std::vector<char> next(n + 1, 0);
  at[pos] = 1;
  std::size_t lo = pos;
  std::size_t hi = pos;
  for (; token < tokens_.size(); ++token) {
    const Token& t = tokens_[token];
    std::size_t new_lo = n + 1;
    std::size_t new_hi = 0;
    auto reach = [&](std::size_t p) {
      next[p] = 1;
      new_lo = std::min(new_lo, p);
      new_hi = std::max(new_hi, p);
    };
    if (t.kind == Kind::any_run_deep) {
      // From the first reachable position on, every position is reachable.
      for (std::size_t p = lo; p <= n; ++p) reach(p);
    } else if (t.kind == Kind::any_run) {
      // A run that never crosses a "/": reachable until the next separator.
      bool open = false;
      for (std::size_t p = lo; p <= n && (open || p <= hi); ++p) {
        open = open || at[p];
        if (open) reach(p);
        if (p < n && path[p] == '/') open = false;
      }
    } else {
      for (std::size_t p = lo; p <= hi && p < n; ++p) {
        if (at[p] && step(t, path[p])) reach(p + 1);
      }
    }
    if (new_lo > n) return false;
    std::fill(at.begin() + static_cast<std::ptrdiff_t>(lo),
              at.begin() + static_cast<std::ptrdiff_t>(hi + 1), 0);
    at.swap(next);
    lo = new_lo;
    hi = new_hi;
  }
  return at[n] != 0;
}

}  // namespace orlune::services
