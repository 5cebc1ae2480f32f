// The asset origin's request handler: request URL to path, path to candidate keys, and the
// whole answer, against a small table (the embedded one needs the page build). The first input
// byte chooses how the URL begins, so most inputs get past the origin test.
#include <brotli/encode.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "check.h"
#include "orlune/context/asset_table.h"
#include "orlune/context/text.h"

using namespace orlune::context;

namespace {

Bytes brotli(std::string_view plain) {
  std::size_t size = BrotliEncoderMaxCompressedSize(plain.size()) + 64;
  Bytes out(size);
  if (!BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, plain.size(),
                             reinterpret_cast<const std::uint8_t*>(plain.data()), &size,
                             out.data())) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(size);
  return out;
}

const Bytes kIndex = brotli("<!doctype html><html><body><div id=\"root\"></div></body></html>");
const Bytes kScript = brotli("export const a = 1;\n");
const Bytes kStyle = brotli("body { margin: 0 }\n");
const Bytes kLogo = brotli("\xFF\xD8\xFF\xE0 logo");
const Bytes kIcon = brotli("<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
const Bytes kSubPage = brotli("<p>sub \xC3\x28 page</p>");  // invalid UTF-8 on purpose
const Bytes kGarbage = {0x1b, 0xff, 0x00, 0x42};

// Sorted by key, as the generator writes them.
const std::array<AssetEntry, 7> kFiles{{
    {"/assets/app.js", kScript},
    {"/assets/style.css", kStyle},
    {"/broken.json", kGarbage},
    {"/icon.svg", kIcon},
    {"/index.html", kIndex},
    {"/logo.jpg", kLogo},
    {"/sub/index.html", kSubPage},
}};
const AssetTable kTable{kFiles, {}};

// A table whose page document does not decode: the answer that remains is the 500.
const std::array<AssetEntry, 1> kBrokenFiles{{{"/index.html", kGarbage}}};
const AssetTable kBrokenTable{kBrokenFiles, {}};

bool is_drive(std::string_view key) {
  return key.size() >= 2 && key[1] == ':' &&
         ((key[0] >= 'a' && key[0] <= 'z') || (key[0] >= 'A' && key[0] <= 'Z'));
}

// What every key looks like: rooted, "/" only, no empty or "." component, no trailing "/".
void check_key_shape(const std::string& key) {
  std::string_view rest = key;
  if (is_drive(rest)) rest.remove_prefix(2);
  if (rest.empty()) return;  // a bare drive ("C:/" gives "C:")
  FUZZ_CHECK(rest.front() == '/');
  FUZZ_CHECK(rest.find('\\') == std::string_view::npos);
  FUZZ_CHECK(rest.find("//") == std::string_view::npos);
  FUZZ_CHECK(rest == "/" || rest.back() != '/');
  FUZZ_CHECK(rest.find("/./") == std::string_view::npos && !rest.ends_with("/."));
  if (!is_drive(key)) FUZZ_CHECK(asset_key(key) == key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string url;
  switch (data[0] % 3) {
    case 0:
      url = std::string(kAppOrigin) + std::string(rest);
      break;
    case 1:
      url = std::string(kAppOrigin) + "/" + std::string(rest);
      break;
    default:
      url = std::string(rest);
      break;
  }

  const std::string path = request_path(url);
  FUZZ_CHECK(utf8_lossy(path) == path);

  const auto keys = candidate_keys(path);
  FUZZ_CHECK(keys.size() == 4 && keys[3] == "/index.html");
  for (const auto& key : keys) check_key_shape(key);
  std::string slashed(path);
  for (char& c : slashed) c = c == '\\' ? '/' : c;
  FUZZ_CHECK(asset_key(slashed) == keys[0]);

  const AssetResponse ok = serve_asset(kTable, url);
  FUZZ_CHECK(ok.status == 200 && ok.headers.size() == 2);
  FUZZ_CHECK(ok.headers[0].first == "Access-Control-Allow-Origin");
  FUZZ_CHECK(ok.headers[0].second == kAppOrigin);
  FUZZ_CHECK(ok.headers[1].first == "Content-Type");
  FUZZ_CHECK(ok.headers[1].second == content_type(path, ok.body));
  FUZZ_CHECK(!ok.body.empty());

  const AssetResponse broken = serve_asset(kBrokenTable, url);
  FUZZ_CHECK(broken.status == 500);
  FUZZ_CHECK(std::string(broken.body.begin(), broken.body.end()) == "asset not found: " + path);

  // The sniffer sees file bytes only, but it must take any of them.
  const std::span<const std::uint8_t> bytes(data + 1, size - 1);
  (void)sniff_content_type(bytes);
  FUZZ_CHECK(!content_type(path, bytes).empty());
  return 0;
}
