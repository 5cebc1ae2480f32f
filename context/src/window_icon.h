#pragma once

#include <cstdint>

namespace orlune::context::detail {

// 32 x 32 RGBA, made from the logo by tools/make-page-images.sh.
extern const std::uint8_t kWindowIcon32[32 * 32 * 4];

}  // namespace orlune::context::detail
