#include "services/path_pattern.h"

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

bool PathPattern::matches(std::string_view path) const { return match_from(0, path, 0); }

bool PathPattern::match_from(std::size_t token, std::string_view path, std::size_t pos) const {
  for (; token < tokens_.size(); ++token) {
    const Token& t = tokens_[token];
    switch (t.kind) {
      case Token::Kind::literal:
        if (pos >= path.size() || path[pos] != t.ch) return false;
        ++pos;
        break;
      case Token::Kind::any_char:
        if (pos >= path.size() || path[pos] == '/') return false;
        ++pos;
        break;
      case Token::Kind::char_class:
        if (pos >= path.size() || path[pos] == '/' || !in_class(t, path[pos])) return false;
        ++pos;
        break;
      case Token::Kind::any_run:
      case Token::Kind::any_run_deep: {
        const bool deep = t.kind == Token::Kind::any_run_deep;
        for (std::size_t end = pos;; ++end) {
          if (match_from(token + 1, path, end)) return true;
          if (end >= path.size() || (!deep && path[end] == '/')) return false;
        }
      }
    }
  }
  return pos == path.size();
}

}  // namespace orlune::services
