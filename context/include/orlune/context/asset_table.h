// The page's files, stored Brotli-compressed inside the executable, and the answer the web view
// gets for each request to the application's own origin. Everything here is plain data and
// pure functions over text and bytes, so it can be tested and fuzzed without a web view.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orlune::context {

// The application's own origin: a custom scheme under a fixed pseudo-host. Requests to it never
// leave the machine.
inline constexpr std::string_view kAppScheme = "orlune";
inline constexpr std::string_view kAppHost = "localhost";
inline constexpr std::string_view kAppOrigin = "orlune://localhost";

using Bytes = std::vector<std::uint8_t>;

// One stored file. `key` begins with "/"; `stored` is the file compressed with Brotli. Two keys
// may share one stored copy (the logo does).
struct AssetEntry {
  std::string_view key;
  std::span<const std::uint8_t> stored;
};

struct CspHash {
  enum class Kind { Script, Style };
  Kind kind;
  // "'sha256-" + Base64 of the SHA-256 of the plain bytes + "'" (53 characters).
  std::string_view source;
};

struct PageCspHashes {
  std::string_view page_key;
  std::span<const CspHash> hashes;
};

// A read-only view over static data: shared by every request without a lock.
class AssetTable {
 public:
  // `files` must be sorted by key (byte-wise) with unique keys; the generator guarantees it.
  constexpr AssetTable(std::span<const AssetEntry> files, std::span<const CspHash> csp_hashes,
                       std::span<const PageCspHashes> page_csp_hashes = {})
      : files_(files), csp_hashes_(csp_hashes), page_csp_hashes_(page_csp_hashes) {}

  // The plain bytes under `key` (exact, case-sensitive match), decoded anew on every call;
  // nothing when the key is absent or its stored bytes are not a complete Brotli stream.
  [[nodiscard]] std::optional<Bytes> get(std::string_view key) const;
  [[nodiscard]] bool contains(std::string_view key) const;

  // Every (key, stored bytes) pair, in key order.
  [[nodiscard]] std::span<const AssetEntry> iter() const { return files_; }

  // The table-wide hashes followed by those of `page_key`.
  [[nodiscard]] std::vector<CspHash> hashes_for_page(std::string_view page_key) const;

  [[nodiscard]] std::span<const CspHash> csp_hashes() const { return csp_hashes_; }
  [[nodiscard]] std::span<const PageCspHashes> page_csp_hashes() const { return page_csp_hashes_; }

 private:
  std::span<const AssetEntry> files_;
  std::span<const CspHash> csp_hashes_;
  std::span<const PageCspHashes> page_csp_hashes_;
};

// The table generated at build time from the page build (static data; nothing is decoded
// until a file is asked for).
const AssetTable& embedded_assets();

// Decodes one Brotli stream in 4 KiB pieces; nothing when it is invalid or truncated.
std::optional<Bytes> brotli_decode(std::span<const std::uint8_t> stored);

// ---- Request handling ----------------------------------------------------------------------

struct AssetResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // in the order they are sent
  Bytes body;
};

// Request URL to path: cut at the first "?" or "#", strip `origin` (empty path for any other
// URL), drop one trailing "/", percent-decode (invalid UTF-8 becomes U+FFFD), then "" becomes
// "index.html" and otherwise one leading "/" is dropped.
std::string request_path(std::string_view url, std::string_view origin = kAppOrigin);

// The lookup key of one candidate: "/" and "\" both separate, a root is added, "." vanishes,
// runs of separators count as one, no trailing separator.
std::string asset_key(std::string_view candidate);

// The candidate keys tried for a path, in order: path, path.html, path/index.html, index.html.
std::vector<std::string> candidate_keys(std::string_view path);

// Leading-signature sniffing; nothing when the bytes look like no known format (plain text).
std::optional<std::string_view> sniff_content_type(std::span<const std::uint8_t> bytes);

// Content type from the request's path and the found file's bytes (".svg" paths skip sniffing).
std::string_view content_type(std::string_view path, std::span<const std::uint8_t> bytes);

// The whole answer to one request URL: 200 with Access-Control-Allow-Origin then Content-Type,
// or 500 with Content-Type "text/plain" then Access-Control-Allow-Origin and
// "asset not found: " + path. Never throws except on allocation failure.
AssetResponse serve_asset(const AssetTable& table, std::string_view url,
                          std::string_view origin = kAppOrigin);

}  // namespace orlune::context
