/*
 * Keeps assets Brotli-compressed and decompresses an entry only when it is requested. get
 * binary-searches the entry array and decodes the match, while contains only searches.
 * hashes_for_page joins the shared content-security-policy hashes with those recorded for one
 * page.
 */
#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>

#include "orlune/context/asset_table.h"

namespace orlune::context {
namespace {

constexpr std::size_t kPiece = 4096;

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

}  // namespace

// Feeds input in 4096-byte slices and drains output through a 4096-byte buffer that is appended
// after every call. Corrupt, truncated or over-long data returns nullopt; only a failure to create
// the decoder throws.
std::optional<Bytes> brotli_decode(std::span<const std::uint8_t> stored) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!state) throw std::bad_alloc();

  Bytes out;
  out.reserve(stored.size());
  std::array<std::uint8_t, kPiece> piece{};
  std::size_t fed = 0;
  std::size_t avail_in = 0;
  const std::uint8_t* next_in = nullptr;
  for (;;) {
    if (avail_in == 0 && fed < stored.size()) {
      avail_in = std::min(kPiece, stored.size() - fed);
      next_in = stored.data() + fed;
      fed += avail_in;
    }
    std::size_t avail_out = piece.size();
    std::uint8_t* next_out = piece.data();
    const auto result = BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in, &avail_out,
                                                      &next_out, nullptr);
    out.insert(out.end(), piece.data(), next_out);
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Bytes after the end of the stream mean the stored data is not what was generated.
        if (avail_in != 0 || fed != stored.size()) return std::nullopt;
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        if (avail_in == 0 && fed == stored.size()) return std::nullopt;  // truncated
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        break;
      case BROTLI_DECODER_RESULT_ERROR:
      default:
        return std::nullopt;
    }
  }
}

namespace {

// lower_bound requires files sorted ascending under std::string_view ordering. Otherwise existing
// entries can be missed.
const AssetEntry* find_entry(std::span<const AssetEntry> files, std::string_view key) {
  auto it = std::lower_bound(files.begin(), files.end(), key,
                             [](const AssetEntry& e, std::string_view k) { return e.key < k; });
  if (it == files.end() || it->key != key) return nullptr;
  return &*it;
}

}  // namespace

// Missing and undecodable entries both give nullopt, and every call decompresses again.
std::optional<Bytes> AssetTable::get(std::string_view key) const {
  const AssetEntry* entry = find_entry(files_, key);
  if (entry == nullptr) return std::nullopt;
  return brotli_decode(entry->stored);
}

bool AssetTable::contains(std::string_view key) const { return find_entry(files_, key) != nullptr; }

// Shared hashes come first, followed by those of every page entry whose key equals page_key
// exactly. Several entries for one key all contribute.
std::vector<CspHash> AssetTable::hashes_for_page(std::string_view page_key) const {
  std::vector<CspHash> hashes(csp_hashes_.begin(), csp_hashes_.end());
  for (const auto& page : page_csp_hashes_) {
    if (page.page_key == page_key)
      hashes.insert(hashes.end(), page.hashes.begin(), page.hashes.end());
  }
  return hashes;
}

}  // namespace orlune::context
