// Text repairs shared by every native reader of page-supplied text (request paths, command keys,
// file paths in headers), so each one decodes the same bytes the same way.
#pragma once

#include <string>
#include <string_view>

namespace orlune::context {

// Lossy UTF-8: each maximal invalid subsequence becomes one U+FFFD, as the web view's decoder
// does, so paths and pages that are not valid UTF-8 are repaired the same way everywhere.
std::string utf8_lossy(std::string_view bytes);

// Whether `bytes` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF):
// exactly when utf8_lossy would leave it unchanged.
bool is_valid_utf8(std::string_view bytes);

// Decodes "%XY" escapes to bytes; an escape that is not "%" and two hex digits stays as written,
// and "+" is itself (these are URL paths and header values, not form data). The bytes are not
// checked: a reader that refuses ill-formed text tests them with is_valid_utf8.
std::string percent_decode(std::string_view text);

// percent_decode, then utf8_lossy: for readers that repair rather than refuse (request paths,
// command keys).
std::string percent_decode_lossy(std::string_view text);

}  // namespace orlune::context
