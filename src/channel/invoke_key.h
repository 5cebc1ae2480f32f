// The per-launch invoke key: 16 random bytes from the kernel, Z85-encoded (20 characters).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace orlune {

// Z85 (ZeroMQ base-85); the input length must be a multiple of 4.
std::string z85_encode(std::span<const std::uint8_t> bytes);

// Throws std::system_error when the kernel's random source fails.
std::string make_invoke_key();

}  // namespace orlune
