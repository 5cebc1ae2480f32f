// Helpers shared by the context tests: Brotli-compressed fixtures built at run time, so a test
// table can hold exactly the files a case needs.
#pragma once

#include <brotli/encode.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orlune::context::testing {

inline std::vector<std::uint8_t> brotli(std::string_view plain, int quality = 5) {
  std::size_t size = BrotliEncoderMaxCompressedSize(plain.size());
  if (size == 0) size = plain.size() + 64;
  std::vector<std::uint8_t> out(size);
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, plain.size(),
                             reinterpret_cast<const std::uint8_t*>(plain.data()), &size,
                             out.data())) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(size);
  return out;
}

inline std::string text(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

}  // namespace orlune::context::testing
