/*
 * Tests how a request URL becomes an asset path, how that path becomes table keys, how a content
 * type is chosen, and what serve_asset answers. Parameterised suites feed one case per row, and
 * each PrintTo names its row in gtest output. request_path strips the origin, query, fragment,
 * slashes and percent escapes; asset_key and candidate_keys then turn the path into keys that are
 * tried in order; content_type sniffs the decoded bytes before falling back to the path's ending.
 * The AnswerTable fixture compresses its files at run time and builds a sorted table, and the
 * Answer cases check status, header order and body for found files, fallbacks and undecodable
 * files.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "orlune/context/asset_table.h"
#include "test_support.h"

namespace orlune::context {
namespace {

using testing::brotli;
using testing::text;

// ---- request URL to path ----------------------------------------------------------------

struct PathCase {
  std::string url;
  std::string expected;
};

// Prints only the URL, so a failing row is named by its input.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.url; }

class RequestPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(RequestPath, normalises_the_url) {
  EXPECT_EQ(request_path(GetParam().url), GetParam().expected) << GetParam().url;
}

// Traces: "docs//" drops one trailing slash to give "/docs/", then the leading one to give
// "docs/"; "docs%2F" has no literal trailing slash, decodes to "/docs/" and ends as "docs/"; "//"
// becomes "/" and then "". For the byte cases, C0 can never start a sequence, so C0 and AF are
// replaced separately; E2 82 is a sequence cut short by "x" and counts once; after ED the next
// byte must be at most 9F, so ED, A0 and 80 are each replaced.
INSTANTIATE_TEST_SUITE_P(
    steps, RequestPath,
    ::testing::Values(
        // The root and an empty path both mean the page document.
        PathCase{"orlune://localhost/", "index.html"}, PathCase{"orlune://localhost", "index.html"},
        PathCase{"orlune://localhost/index.html", "index.html"},

        // Cut at whichever of "?" and "#" comes first.
        PathCase{"orlune://localhost/assets/a.js?v=1#top", "assets/a.js"},
        PathCase{"orlune://localhost/assets/a.js#top?v=1", "assets/a.js"},
        PathCase{"orlune://localhost/?x=%2F", "index.html"},
        PathCase{"orlune://localhost#", "index.html"},

        // Exactly one trailing "/" goes, before decoding, so an escaped one stays.
        PathCase{"orlune://localhost/docs/", "docs"},
        PathCase{"orlune://localhost/docs//", "docs/"},
        PathCase{"orlune://localhost/docs%2F", "docs/"},

        // One leading "/" goes after decoding.
        PathCase{"orlune://localhost//a", "/a"}, PathCase{"orlune://localhost/%2Fa", "/a"},
        PathCase{"orlune://localhost//", ""},

        // Percent-decoding; malformed escapes stay as written.
        PathCase{"orlune://localhost/assets%2Fa.css", "assets/a.css"},
        PathCase{"orlune://localhost/a%5Cb", "a\\b"},
        PathCase{"orlune://localhost/caf%C3%A9", "caf\xC3\xA9"},
        PathCase{"orlune://localhost/a%20b", "a b"}, PathCase{"orlune://localhost/%zz%4", "%zz%4"},
        PathCase{"orlune://localhost/100%", "100%"}, PathCase{"orlune://localhost/%41%62", "Ab"},

        // Invalid UTF-8 becomes U+FFFD, one per maximal invalid subsequence.
        PathCase{"orlune://localhost/bad%FF", "bad\xEF\xBF\xBD"},
        PathCase{"orlune://localhost/%C0%AF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        PathCase{"orlune://localhost/%E2%82x", "\xEF\xBF\xBDx"},
        PathCase{"orlune://localhost/%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        PathCase{"orlune://localhost/%F0%9F%98%80", "\xF0\x9F\x98\x80"},

        // Another origin has no path here, so it is answered with the page document.
        PathCase{"http://localhost/assets/a.js", "index.html"}, PathCase{"", "index.html"}));

TEST(request_path_test, origin_is_a_parameter) {
  // With a non-default origin the same steps apply: the origin prefix goes, then one trailing
  // slash and one leading slash, which leaves "a/b".
  EXPECT_EQ(request_path("http://app.localhost/a/b/", "http://app.localhost"), "a/b");
}

// ---- candidate keys ----------------------------------------------------------------------

struct KeyCase {
  std::string candidate;
  std::string expected;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.candidate; }

class AssetKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(AssetKey, normalises_separators_and_dots) {
  // asset_key returns keys that use "/" as the separator and, apart from a drive prefix, begin
  // with "/".
  EXPECT_EQ(asset_key(GetParam().candidate), GetParam().expected) << GetParam().candidate;
}

// In "\\\\assets\\/index.css" the backslashes become slashes and the empty components collapse,
// which gives "/assets/index.css". "C:x" has no separator after the colon, so it is treated as a
// plain name and gets a leading "/".
INSTANTIATE_TEST_SUITE_P(
    components, AssetKey,
    ::testing::Values(KeyCase{"assets/index.css", "/assets/index.css"},
                      KeyCase{"/assets/index.css", "/assets/index.css"},
                      KeyCase{"assets\\index.css", "/assets/index.css"},
                      KeyCase{"assets//index.css", "/assets/index.css"},
                      KeyCase{"assets/./index.css", "/assets/index.css"},
                      KeyCase{"./assets/index.css", "/assets/index.css"},
                      KeyCase{"\\\\assets\\/index.css", "/assets/index.css"},
                      KeyCase{"assets/", "/assets"}, KeyCase{"", "/"}, KeyCase{".", "/"},
                      KeyCase{"/", "/"},
                      // ".." is kept as a component, never resolved against the table.
                      KeyCase{"a/../b", "/a/../b"}, KeyCase{"..", "/.."},
                      // A drive prefix keeps its text, so it can never name a stored file.
                      KeyCase{"C:/x", "C:/x"}, KeyCase{"C:\\x\\y", "C:/x/y"},
                      KeyCase{"C:x", "/C:x"}, KeyCase{"index.html", "/index.html"}));

TEST(candidate_keys_test, tries_path_html_index_then_page_document) {
  // For a path p the keys are "/p", "/p.html", "/p/index.html" and then the page document. The
  // empty path gives "/" and "/.html", and "/index.html" appears twice because the third candidate
  // and the fallback are the same key.
  EXPECT_EQ(candidate_keys("docs"),
            (std::vector<std::string>{"/docs", "/docs.html", "/docs/index.html", "/index.html"}));
  EXPECT_EQ(candidate_keys(""),
            (std::vector<std::string>{"/", "/.html", "/index.html", "/index.html"}));
}

// ---- content type ------------------------------------------------------------------------

struct TypeCase {
  std::string path;
  std::string bytes;
  std::string expected;
};

void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.path << " -> " << c.expected; }

class ContentType : public ::testing::TestWithParam<TypeCase> {};

TEST_P(ContentType, follows_sniffer_then_ending) {
  const auto& c = GetParam();
  // content_type takes a byte vector, so the fixture string is copied into one.
  const std::vector<std::uint8_t> bytes(c.bytes.begin(), c.bytes.end());
  EXPECT_EQ(content_type(c.path, bytes), c.expected) << c.path;
}

// Whole signatures, NUL bytes included: a plain literal would end at the first one.
using namespace std::string_literals;
const std::string kJpeg = "\xFF\xD8\xFF\xE0\x00\x10JFIF"s;
const std::string kPng = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s;

// Leading whitespace (space, tab, CR, LF, form feed) is skipped before the tag. "<html\n" with a
// .css name stays text/css because a newline does not end the tag, and "<abbr>" does not count
// because "<a" is followed by neither a space nor ">".
INSTANTIATE_TEST_SUITE_P(
    sniffed, ContentType,
    ::testing::Values(
        // Signatures beat the file name...
        TypeCase{"iconModelJPG.jpg", kJpeg, "image/jpeg"},
        TypeCase{"logo.png", kJpeg, "image/jpeg"}, TypeCase{"unknown", kPng, "image/png"},
        TypeCase{"missing.css", "<!doctype html><html>", "text/html"},
        TypeCase{"x.js", " \t\r\n\f<HTML>", "text/html"},
        TypeCase{"x.js", "<p class=x>", "text/html"}, TypeCase{"x.js", "<a href=x>", "text/html"},
        TypeCase{"x.js", "<!-- c -->", "text/html"}, TypeCase{"x.js", "<BoDy>", "text/html"},
        // ...but a tag has to end with a space or ">" to count.
        TypeCase{"x.js", "<abbr>", "text/javascript"}, TypeCase{"x.js", "<html", "text/javascript"},
        TypeCase{"x.css", "<html\n", "text/css"},
        // SVG paths are never sniffed: a missing .svg answered with the page stays an image.
        TypeCase{"missing.svg", "<!doctype html><html>", "image/svg+xml"},
        TypeCase{"icon.svg", kJpeg, "image/svg+xml"}));

// When sniffing finds nothing, the text after the last "." decides. An unknown ending, an empty
// one ("a.") or an upper-case one gives text/html, while a path with no "." is looked up whole, so
// "css" gives text/css.
INSTANTIATE_TEST_SUITE_P(
    by_ending, ContentType,
    ::testing::Values(
        TypeCase{"a.bin", "x", "application/octet-stream"}, TypeCase{"a.css", "x", "text/css"},
        TypeCase{"a.less", "x", "text/css"}, TypeCase{"a.sass", "x", "text/css"},
        TypeCase{"a.styl", "x", "text/css"}, TypeCase{"a.csv", "x", "text/csv"},
        TypeCase{"a.html", "x", "text/html"}, TypeCase{"a.ico", "x", "image/vnd.microsoft.icon"},
        TypeCase{"a.js", "x", "text/javascript"}, TypeCase{"a.mjs", "x", "text/javascript"},
        TypeCase{"a.json", "{}", "application/json"},
        TypeCase{"a.jsonld", "{}", "application/ld+json"}, TypeCase{"a.mp4", "x", "video/mp4"},
        TypeCase{"a.rtf", "x", "application/rtf"}, TypeCase{"a.txt", "x", "text/plain"},
        // Case-sensitive, last "." only, whole path without one.
        TypeCase{"a.CSS", "x", "text/html"}, TypeCase{"a.min.js", "x", "text/javascript"},
        TypeCase{"a.css.map", "x", "text/html"}, TypeCase{"css", "x", "text/css"},
        TypeCase{"README", "x", "text/html"}, TypeCase{"a.", "x", "text/html"}));

// ---- whole answers -----------------------------------------------------------------------

const std::string kIndex =
    "<!doctype html>\n<html><head></head><body><div id=\"root\"></div></body></html>\n";
const std::string kCss = "body{margin:0}";
const std::string kJs = "console.log(1)";
const std::string kGuide = "<!DOCTYPE html><title>guide</title>";
const std::string kDocs = "<!DOCTYPE html><title>docs</title>";
const std::string kJson = "{\"a\":1}";

// A small table over run-time-compressed fixtures, sorted by key like the generated one.
class AnswerTable : public ::testing::Test {
 protected:
  // Each fixture is compressed when the fixture is built; broken_ is three bytes written directly,
  // so the table holds one entry that does not decode.
  std::vector<std::uint8_t> index_ = brotli(kIndex), css_ = brotli(kCss), js_ = brotli(kJs),
                            guide_ = brotli(kGuide), docs_ = brotli(kDocs), json_ = brotli(kJson),
                            jpeg_ = brotli(kJpeg), broken_ = {0x1b, 0x00, 0x00};
  // Entries are listed in ascending key order, as in the generated table, and both logo keys are
  // built from jpeg_.
  std::array<AssetEntry, 9> files_{{
      {"/assets/app.css", css_},
      {"/assets/app.js", js_},
      {"/broken.js", broken_},
      {"/data.json", json_},
      {"/docs/index.html", docs_},
      {"/guide.html", guide_},
      {"/index.html", index_},
      {"/logo.jpg", jpeg_},
      {"/logo2.jpg", jpeg_},
  }};
  // Declared after the buffers and the array, which are therefore initialised first, since members
  // initialise in declaration order.
  AssetTable table_{files_, {}};
};

struct AnswerCase {
  std::string url;
  // Points at one of the constant strings above, so several rows can share an expected body.
  const std::string* body;
  std::string type;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.url; }

class Answer : public AnswerTable, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(Answer, serves_found_file_with_headers_in_order) {
  const auto& c = GetParam();
  const auto response = serve_asset(table_, c.url);
  EXPECT_EQ(response.status, 200) << c.url;
  // On success the CORS header comes before Content-Type; the 500 test below pins the opposite
  // order.
  EXPECT_EQ(response.headers,
            (std::vector<std::pair<std::string, std::string>>{
                {"Access-Control-Allow-Origin", "orlune://localhost"}, {"Content-Type", c.type}}))
      << c.url;
  EXPECT_EQ(text(response.body), *c.body) << c.url;
}

// "/../assets/app.css" keeps ".." as a key component, so no stored key matches and the page
// document is sent; sniffing that body as HTML overrides the .css ending. "/missing.svg" keeps
// image/svg+xml because SVG paths are not sniffed, and "/LOGO.JPG" misses because the lookup is
// case-sensitive.
INSTANTIATE_TEST_SUITE_P(
    requests, Answer,
    ::testing::Values(
        AnswerCase{"orlune://localhost/", &kIndex, "text/html"},
        AnswerCase{"orlune://localhost", &kIndex, "text/html"},
        AnswerCase{"orlune://localhost/index.html", &kIndex, "text/html"},
        AnswerCase{"orlune://localhost/assets/app.js?v=3#main", &kJs, "text/javascript"},
        AnswerCase{"orlune://localhost/assets/app.css", &kCss, "text/css"},
        AnswerCase{"orlune://localhost/assets%2Fapp.css", &kCss, "text/css"},
        AnswerCase{"orlune://localhost/assets%5Capp.css", &kCss, "text/css"},
        AnswerCase{"orlune://localhost/assets//app.css", &kCss, "text/css"},
        AnswerCase{"orlune://localhost/assets/./app.css", &kCss, "text/css"},
        AnswerCase{"orlune://localhost/data.json", &kJson, "application/json"},
        AnswerCase{"orlune://localhost/logo.jpg", &kJpeg, "image/jpeg"},
        AnswerCase{"orlune://localhost/logo2.jpg", &kJpeg, "image/jpeg"},
        // Candidates 2 and 3: ".html" and "/index.html" are tried before the page document.
        AnswerCase{"orlune://localhost/guide", &kGuide, "text/html"},
        AnswerCase{"orlune://localhost/docs", &kDocs, "text/html"},
        AnswerCase{"orlune://localhost/docs/", &kDocs, "text/html"},
        // Anything else is the page document, typed by the requested path after sniffing.
        AnswerCase{"orlune://localhost/made/up/page", &kIndex, "text/html"},
        AnswerCase{"orlune://localhost/LOGO.JPG", &kIndex, "text/html"},
        AnswerCase{"orlune://localhost/missing.svg", &kIndex, "image/svg+xml"},
        AnswerCase{"orlune://localhost/missing.css", &kIndex, "text/html"},
        AnswerCase{"orlune://localhost/../assets/app.css", &kIndex, "text/html"},
        // A stored file that does not decode counts as absent.
        AnswerCase{"orlune://localhost/broken.js", &kIndex, "text/html"},
        AnswerCase{"https://elsewhere.example/assets/app.js", &kIndex, "text/html"}));

TEST(serve_asset_test, undecodable_page_document_gives_500) {
  // Four 0xFF bytes stored as the only file do not decode, so even the fallback to the page
  // document fails.
  const std::vector<std::uint8_t> garbage = {0xFF, 0xFF, 0xFF, 0xFF};
  const std::array<AssetEntry, 1> files{{{"/index.html", garbage}}};
  const AssetTable table{files, {}};

  struct Case {
    std::string url;
    std::string body;
  };
  // The body is "asset not found: " followed by the decoded request path: "nowhere/?q=1" loses its
  // query and trailing slash, and %C3%A9 is decoded to its two bytes.
  for (const Case& c : {Case{"orlune://localhost/", "asset not found: index.html"},
                        Case{"orlune://localhost/nowhere/?q=1", "asset not found: nowhere"},
                        Case{"orlune://localhost/caf%C3%A9", "asset not found: caf\xC3\xA9"}}) {
    const auto response = serve_asset(table, c.url);
    EXPECT_EQ(response.status, 500) << c.url;
    // Here Content-Type comes first and the CORS header second, the reverse of a 200 answer.
    EXPECT_EQ(response.headers, (std::vector<std::pair<std::string, std::string>>{
                                    {"Content-Type", "text/plain"},
                                    {"Access-Control-Allow-Origin", "orlune://localhost"}}));
    EXPECT_EQ(text(response.body), c.body);
  }
}

TEST(serve_asset_test, html_is_repaired_as_utf8_other_files_are_not) {
  // 0xE9 on its own is an invalid sequence, so in HTML it becomes one U+FFFD.
  const std::string bad_html = "<html><p>caf\xE9</p></html>";
  const std::string bad_js = "x='\xE9'";
  const auto html = brotli(bad_html), js = brotli(bad_js);
  const std::array<AssetEntry, 2> files{{{"/a.js", js}, {"/index.html", html}}};
  const AssetTable table{files, {}};

  EXPECT_EQ(text(serve_asset(table, "orlune://localhost/").body),
            "<html><p>caf\xEF\xBF\xBD</p></html>");
  // The script body comes back byte for byte, invalid byte included.
  EXPECT_EQ(text(serve_asset(table, "orlune://localhost/a.js").body), bad_js);
}

TEST(serve_asset_test, origin_header_follows_the_given_origin) {
  const auto index = brotli(kIndex);
  const std::array<AssetEntry, 1> files{{{"/index.html", index}}};
  const auto response = serve_asset(AssetTable{files, {}}, "app://host/x", "app://host");
  // On a success answer, front() is the CORS header.
  EXPECT_EQ(response.headers.front(),
            (std::pair<std::string, std::string>{"Access-Control-Allow-Origin", "app://host"}));
}

}  // namespace
}  // namespace orlune::context
