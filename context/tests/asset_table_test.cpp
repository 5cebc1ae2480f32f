/*
 * Tests the compressed asset table: Brotli round trips and the rejection of incomplete streams,
 * exact lookups, the merging of CSP hashes, the SHA-256 and base64 helpers, and the real embedded
 * page. Fixtures are compressed at run time with the helper from test_support, while the
 * embedded_assets tests walk the generated table, decode every entry, and read its JPEG logo, its
 * script hashes and its served answers. entry() scans the table by key and returns a pointer into
 * its storage, which lets tests compare stored buffers by address.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>

#include "../tools/sha256.h"
#include "orlune/context/asset_table.h"
#include "test_support.h"

namespace orlune::context {
namespace {

using testing::brotli;
using testing::text;

// The fixed seed 7 makes the noise identical on every run, so a failing size can be reproduced;
// each byte keeps the low 8 bits of one draw.
std::string noise(std::size_t size) {
  std::mt19937 rng(7);
  std::string s(size, '\0');
  for (auto& c : s) c = static_cast<char>(rng() & 0xFF);
  return s;
}

// ---- Brotli decoding ---------------------------------------------------------------------

TEST(brotli_decode_test, round_trips_across_piece_boundaries) {
  // Sizes around the 4 KiB input and output pieces; noise keeps the stored data large too.
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{4096},
                           std::size_t{4097}, std::size_t{50000}}) {
    const std::string plain = noise(size);
    const auto decoded = brotli_decode(brotli(plain));
    // ASSERT skips the comparison when decoding returned nothing, so the empty optional is never
    // dereferenced.
    ASSERT_TRUE(decoded.has_value()) << size;
    EXPECT_EQ(text(*decoded), plain) << size;
  }
}

TEST(brotli_decode_test, rejects_what_is_not_one_complete_stream) {
  const auto good = brotli(noise(20000));
  // truncated keeps only the first half of the stream; trailing adds one zero byte after a
  // complete stream.
  auto truncated = good;
  truncated.resize(good.size() / 2);
  auto trailing = good;
  trailing.push_back(0);
  const std::string garbage = "definitely not brotli";

  struct Case {
    const char* name;
    std::vector<std::uint8_t> stored;
  };
  for (const Case& c :
       {Case{"empty", {}}, Case{"truncated", truncated},
        Case{"cut before last byte", {good.begin(), good.end() - 1}},
        Case{"trailing byte", trailing}, Case{"garbage", {garbage.begin(), garbage.end()}}}) {
    // Each case must yield an empty optional, not partial output: an empty input, a stream cut at
    // half or before its last byte, extra bytes after its end, and text that is not a stream.
    EXPECT_FALSE(brotli_decode(c.stored).has_value()) << c.name;
  }
}

// ---- table lookups -----------------------------------------------------------------------

TEST(asset_table_test, lookups_are_exact_and_case_sensitive) {
  const auto a = brotli("A"), b = brotli("B");
  // "/index.html" reuses a's data, so the table has three entries but only two payloads.
  const std::array<AssetEntry, 3> files{{{"/a", a}, {"/b/c", b}, {"/index.html", a}}};
  const AssetTable table{files, {}};

  struct Case {
    std::string key;
    std::optional<std::string> expected;
  };
  // Only exact keys hit. A changed case, a missing leading slash, a trailing slash, a key prefix
  // ("/b" for "/b/c"), a shorter ending and the empty key all miss.
  for (const Case& c :
       {Case{"/a", "A"}, Case{"/b/c", "B"}, Case{"/A", std::nullopt}, Case{"a", std::nullopt},
        Case{"/a/", std::nullopt}, Case{"/b", std::nullopt}, Case{"/index.htm", std::nullopt},
        Case{"", std::nullopt}}) {
    const auto got = table.get(c.key);
    EXPECT_EQ(got.has_value(), c.expected.has_value()) << c.key;
    if (got && c.expected) {
      EXPECT_EQ(text(*got), *c.expected) << c.key;
    }
    // contains must agree with get for every key, whether it is found or not.
    EXPECT_EQ(table.contains(c.key), c.expected.has_value()) << c.key;
  }
  EXPECT_EQ(table.iter().size(), 3u);
}

TEST(asset_table_test, page_hashes_follow_table_hashes) {
  const std::array<CspHash, 1> global{{{CspHash::Kind::Script, "'sha256-g'"}}};
  const std::array<CspHash, 1> page{{{CspHash::Kind::Style, "'sha256-p'"}}};
  const std::array<PageCspHashes, 1> pages{{{"/index.html", page}}};
  // The table has no files, only one global script hash and one style hash for a single page.
  const AssetTable table{{}, global, pages};

  // Global hashes come first and the page's own follow; a page without its own entry gets only the
  // global one.
  const auto for_index = table.hashes_for_page("/index.html");
  ASSERT_EQ(for_index.size(), 2u);
  EXPECT_EQ(for_index[0].source, "'sha256-g'");
  EXPECT_EQ(for_index[1].source, "'sha256-p'");
  EXPECT_EQ(table.hashes_for_page("/other.html").size(), 1u);
}

TEST(sha256_test, known_digests) {
  struct Case {
    std::string input;
    std::string base64;
  };
  for (const Case& c :
       {Case{"", "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU="},
        Case{"abc", "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0="},
        Case{std::string(1000, 'a'), "Qe3s5C1j6Nm/UVqbppMuHCDLyfWl0TRkWttdsblzfqM="}}) {
    const std::vector<std::uint8_t> bytes(c.input.begin(), c.input.end());
    // Each expected value is the base64 form of a 32-byte digest: 44 characters, ending in one "="
    // of padding.
    EXPECT_EQ(tools::base64(tools::sha256(bytes)), c.base64) << c.input.size();
  }
}

// ---- the embedded page -------------------------------------------------------------------

const AssetEntry* entry(std::string_view key) {
  // Linear scan that returns a pointer into the table's own entries, or nullptr when the key is
  // absent.
  for (const auto& e : embedded_assets().iter()) {
    if (e.key == key) return &e;
  }
  return nullptr;
}

TEST(embedded_assets_test, keys_are_sorted_unique_and_rooted) {
  const auto files = embedded_assets().iter();
  ASSERT_FALSE(files.empty());
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_TRUE(files[i].key.starts_with("/")) << files[i].key;
    if (i > 0) {
      // Strict less-than between neighbours proves both that keys ascend and that no key repeats.
      EXPECT_LT(files[i - 1].key, files[i].key);
    }
  }
}

TEST(embedded_assets_test, every_file_decodes) {
  for (const auto& e : embedded_assets().iter()) {
    const auto plain = embedded_assets().get(e.key);
    ASSERT_TRUE(plain.has_value()) << e.key;
    // A decoded file must not be empty, which also catches a stored entry that decodes to nothing.
    EXPECT_FALSE(plain->empty()) << e.key;
  }
}

TEST(embedded_assets_test, holds_the_files_the_page_relies_on) {
  for (const char* key :
       {"/index.html", "/iconModelJPG.jpg", "/OrluneFinalNew.icon/Assets/iconModelJPG.jpg",
        "/OrluneFinalNew.icon/icon.json", "/orlune-icon.svg", "/app-logo.svg"}) {
    EXPECT_NE(entry(key), nullptr) << key;
  }
  const auto files = embedded_assets().iter();
  // Counts keys under "/assets/" with the given ending, so the bundle must hold at least one
  // script and one stylesheet.
  const auto in_assets = [&](std::string_view ending) {
    return std::count_if(files.begin(), files.end(), [&](const AssetEntry& e) {
      return e.key.starts_with("/assets/") && e.key.ends_with(ending);
    });
  };
  EXPECT_GE(in_assets(".js"), 1);
  EXPECT_GE(in_assets(".css"), 1);
}

TEST(embedded_assets_test, logo_is_stored_once_under_two_keys) {
  const AssetEntry* top = entry("/iconModelJPG.jpg");
  const AssetEntry* layer = entry("/OrluneFinalNew.icon/Assets/iconModelJPG.jpg");
  ASSERT_NE(top, nullptr);
  ASSERT_NE(layer, nullptr);
  // The same address and size show that both keys refer to one stored buffer rather than two
  // copies.
  EXPECT_EQ(top->stored.data(), layer->stored.data());
  EXPECT_EQ(top->stored.size(), layer->stored.size());
}

TEST(embedded_assets_test, logo_is_a_1024_baseline_rgb_jpeg) {
  const auto logo = embedded_assets().get("/iconModelJPG.jpg");
  ASSERT_TRUE(logo.has_value());
  ASSERT_GE(logo->size(), 4u);
  // Every JPEG file begins with 0xFF followed by 0xD8.
  EXPECT_EQ((*logo)[0], 0xFF);
  EXPECT_EQ((*logo)[1], 0xD8);
  // Walk the markers to the frame header: SOF0 is baseline; SOF2 would be progressive.
  std::size_t i = 2;
  int frame_marker = -1;
  unsigned height = 0, width = 0, components = 0;
  // Each segment is 0xFF, a marker byte and a big-endian length that counts its own two bytes, so
  // the next segment starts at i + 2 + length.
  while (i + 4 <= logo->size() && (*logo)[i] == 0xFF) {
    const int marker = (*logo)[i + 1];
    const std::size_t length = (std::size_t{(*logo)[i + 2]} << 8) | (*logo)[i + 3];
    // Markers 0xC0 to 0xCF are frame headers except 0xC4, 0xC8 and 0xCC, which JPEG uses for other
    // segments.
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      frame_marker = marker;
      // After the length at i+2 comes a precision byte at i+4, then the height, the width and the
      // component count; three components means colour.
      height = (unsigned{(*logo)[i + 5]} << 8) | (*logo)[i + 6];
      width = (unsigned{(*logo)[i + 7]} << 8) | (*logo)[i + 8];
      components = (*logo)[i + 9];
      break;
    }
    i += 2 + length;
  }
  EXPECT_EQ(frame_marker, 0xC0);
  EXPECT_EQ(width, 1024u);
  EXPECT_EQ(height, 1024u);
  EXPECT_EQ(components, 3u);
}

TEST(embedded_assets_test, script_hash_is_the_bundle_digest) {
  std::vector<std::string> expected;
  for (const auto& e : embedded_assets().iter()) {
    if (!e.key.ends_with(".js")) continue;
    const auto plain = embedded_assets().get(e.key);
    ASSERT_TRUE(plain.has_value());
    // Expected sources are built in table order and wrapped as 'sha256-…', the same form the table
    // stores.
    expected.push_back("'sha256-" + tools::base64(tools::sha256(*plain)) + "'");
  }
  const auto hashes = embedded_assets().csp_hashes();
  ASSERT_EQ(hashes.size(), expected.size());
  for (std::size_t i = 0; i < hashes.size(); ++i) {
    EXPECT_EQ(hashes[i].kind, CspHash::Kind::Script);
    EXPECT_EQ(hashes[i].source, expected[i]);
    // The 8 characters of "'sha256-", 44 of base64 and the closing quote give 53.
    EXPECT_EQ(hashes[i].source.size(), 53u);
  }
  // The generated table carries no per-page hashes.
  EXPECT_TRUE(embedded_assets().page_csp_hashes().empty());
}

TEST(embedded_assets_test, answers_the_page_requests) {
  const AssetTable& table = embedded_assets();
  const auto logo = serve_asset(table, "orlune://localhost/iconModelJPG.jpg");
  const auto layer = serve_asset(table,
                                 "orlune://localhost/OrluneFinalNew.icon/Assets/iconModelJPG.jpg");
  // On a 200 answer headers.at(1) is Content-Type, because the CORS header comes first.
  EXPECT_EQ(logo.headers.at(1).second, "image/jpeg");
  EXPECT_EQ(layer.headers.at(1).second, "image/jpeg");
  EXPECT_EQ(logo.body, layer.body);

  EXPECT_EQ(serve_asset(table, "orlune://localhost/").headers.at(1).second, "text/html");
  EXPECT_EQ(serve_asset(table, "orlune://localhost/orlune-icon.svg").headers.at(1).second,
            "image/svg+xml");
  EXPECT_EQ(
      serve_asset(table, "orlune://localhost/OrluneFinalNew.icon/icon.json").headers.at(1).second,
      "application/json");
  // The logo's name in capitals is not the logo.
  EXPECT_EQ(serve_asset(table, "orlune://localhost/ICONMODELJPG.JPG").body,
            serve_asset(table, "orlune://localhost/").body);

  for (const auto& e : table.iter()) {
    if (!e.key.starts_with("/assets/")) continue;
    const std::string url = "orlune://localhost" + std::string(e.key);
    const auto plain = serve_asset(table, url);
    // substr(8) drops "/assets/", so the escaped URL names the same file with %2F, plus a query
    // and fragment that request_path cuts off.
    const auto escaped = serve_asset(
        table, "orlune://localhost/assets%2F" + std::string(e.key.substr(8)) + "?x#y");
    EXPECT_EQ(plain.status, 200) << e.key;
    EXPECT_EQ(plain.body, escaped.body) << e.key;
    // The served body must equal the decoded stored bytes, so scripts and stylesheets are served
    // unchanged.
    EXPECT_EQ(plain.body, *table.get(e.key)) << e.key;
    if (e.key.ends_with(".js")) {
      EXPECT_EQ(plain.headers.at(1).second, "text/javascript");
    }
    if (e.key.ends_with(".css")) {
      EXPECT_EQ(plain.headers.at(1).second, "text/css");
    }
  }
}

}  // namespace
}  // namespace orlune::context
