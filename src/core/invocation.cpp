/*
 * Finds a request header with a linear scan in received order, returning the first field whose
 * name matches with only ASCII A to Z folded, so any other bytes must match exactly.
 */
#include "core/invocation.h"

#include <algorithm>

namespace orlune {
namespace {

bool ascii_iequal(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

}  // namespace

const std::string* Headers::find(std::string_view name) const {
  for (const auto& [n, v] : fields_) {
    if (ascii_iequal(n, name)) return &v;
  }
  return nullptr;
}

}  // namespace orlune
