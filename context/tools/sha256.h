// SHA-256 and padded Base64, enough for the page's script hash; no crypto library needed.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace orlune::tools {

std::array<std::uint8_t, 32> sha256(std::span<const std::uint8_t> data);
std::string base64(std::span<const std::uint8_t> data);

}  // namespace orlune::tools
