// Lossy UTF-8: each maximal invalid subsequence becomes one U+FFFD, as the web view's decoder
// does, so paths and HTML pages that are not valid UTF-8 are repaired the same way everywhere.
#pragma once

#include <string>
#include <string_view>

namespace orlune::context::detail {

std::string utf8_lossy(std::string_view bytes);

}  // namespace orlune::context::detail
