/*
 * Makes the per-launch invoke key by filling 16 bytes from getrandom and encoding them as Z85
 * text.
 */
#include "channel/invoke_key.h"

#include <cerrno>
#include <stdexcept>
#include <system_error>

#include <sys/random.h>

namespace orlune {

std::string z85_encode(std::span<const std::uint8_t> bytes) {
  static constexpr char kAlphabet[] =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
  // 16 bytes pass this check; any length not divisible by 4 throws before output is built.
  if (bytes.size() % 4 != 0)
    throw std::invalid_argument("z85 input length must be a multiple of 4");
  std::string out;
  out.reserve(bytes.size() / 4 * 5);
  for (size_t i = 0; i < bytes.size(); i += 4) {
    // Each group of 4 bytes is read big-endian into one 32-bit value, which becomes 5 characters:
    // 16 bytes give 20.
    std::uint32_t v = (std::uint32_t{bytes[i]} << 24) | (std::uint32_t{bytes[i + 1]} << 16) |
                      (std::uint32_t{bytes[i + 2]} << 8) | std::uint32_t{bytes[i + 3]};
    char chunk[5];
    // Digits are filled from the last slot back, so the most significant base-85 digit comes
    // first; 85^5 exceeds 2^32, so five digits always suffice.
    for (int k = 4; k >= 0; --k) {
      chunk[k] = kAlphabet[v % 85];
      v /= 85;
    }
    out.append(chunk, 5);
  }
  return out;
}

std::string make_invoke_key() {
  std::array<std::uint8_t, 16> raw{};
  size_t filled = 0;
  while (filled < raw.size()) {
    // getrandom may return fewer bytes than asked, so the loop goes on from where it stopped;
    // EINTR retries, and any other error throws.
    ssize_t n = getrandom(raw.data() + filled, raw.size() - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    filled += static_cast<size_t>(n);
  }
  return z85_encode(raw);
}

}  // namespace orlune
