// Text repairs shared by every native reader of page-supplied text (request paths, command keys,
// file paths in headers), so each one decodes the same bytes the same way.
#pragma once

#include <string>
#include <string_view>

namespace orlune::context {

// Lossy UTF-8: each maximal invalid subsequence becomes one U+FFFD, as the web view's decoder
// does, so paths and pages that are not valid UTF-8 are repaired the same way everywhere.
std::string utf8_lossy(std::string_view bytes);

// Decodes "%XY" escapes to bytes; an escape that is not "%" and two hex digits stays as written.
std::string percent_decode(std::string_view text);

}  // namespace orlune::context
