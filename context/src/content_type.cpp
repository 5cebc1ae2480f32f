/*
 * Picks a MIME type for an asset from its bytes and its path. sniff_content_type tries a fixed
 * prefix table in order, then a RIFF/WEBP check, then HTML-like and XML-like openings.
 * content_type prefers a sniffed type except for SVG paths, then falls back to the path's ending,
 * and finally to text/html.
 */
#include <algorithm>
#include <array>

#include "orlune/context/asset_table.h"

namespace orlune::context {
namespace {

struct Signature {
  std::string_view bytes;
  std::string_view type;
};

// Formats the page could plausibly ship; only JPEG and HTML occur in it today.
constexpr std::array kSignatures = std::to_array<Signature>({
    {"\xFF\xD8\xFF", "image/jpeg"},
    {"\x89PNG\r\n\x1A\n", "image/png"},
    {"GIF87a", "image/gif"},
    {"GIF89a", "image/gif"},
    {{"\x00\x00\x01\x00", 4}, "image/x-icon"},
    {{"\x00\x00\x02\x00", 4}, "image/x-icon"},
    {"BM", "image/bmp"},
    {"%PDF-", "application/pdf"},
    {"%!PS-Adobe-", "application/postscript"},
    {{"\x00"
      "asm",
      4},
     "application/wasm"},
    {"wOFF", "font/woff"},
    {"wOF2", "font/woff2"},
    {{"OggS\x00", 5}, "application/ogg"},
    {"\x1F\x8B\x08", "application/x-gzip"},
    {"PK\x03\x04", "application/zip"},
});

constexpr std::array kHtmlTags = std::to_array<std::string_view>({
    "<!DOCTYPE HTML",
    "<HTML",
    "<HEAD",
    "<SCRIPT",
    "<IFRAME",
    "<H1",
    "<DIV",
    "<FONT",
    "<TABLE",
    "<A",
    "<STYLE",
    "<TITLE",
    "<B",
    "<BODY",
    "<BR",
    "<P",
    "<!--",
});

// The whitespace bytes that may precede an HTML or XML opening and are skipped before matching.
bool is_leading_space(std::uint8_t c) {
  return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20;
}

std::uint8_t ascii_upper(std::uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 32) : c;
}

// Compares as unsigned bytes, so table characters above 0x7F match the raw data.
bool starts_with(std::span<const std::uint8_t> bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// Compares tags case-insensitively after leading whitespace, and only accepts one followed by a
// space or '>'. "  <html>" matches "<HTML", but "<br/>" matches nothing because '/' follows "<BR".
bool looks_like_html(std::span<const std::uint8_t> bytes) {
  std::size_t i = 0;
  while (i < bytes.size() && is_leading_space(bytes[i])) ++i;
  const auto rest = bytes.subspan(i);
  for (std::string_view tag : kHtmlTags) {
    // At least one byte must follow the tag so the next-byte check stays in range.
    if (rest.size() <= tag.size()) continue;
    const bool same = std::equal(tag.begin(), tag.end(), rest.begin(), [](char a, std::uint8_t b) {
      return static_cast<std::uint8_t>(a) == ascii_upper(b);
    });
    const std::uint8_t after = rest[tag.size()];
    if (same && (after == 0x20 || after == 0x3E)) return true;
  }
  return false;
}

bool looks_like_xml(std::span<const std::uint8_t> bytes) {
  std::size_t i = 0;
  while (i < bytes.size() && is_leading_space(bytes[i])) ++i;
  return starts_with(bytes.subspan(i), "<?xml");
}

struct Ending {
  std::string_view ending;
  std::string_view type;
};

constexpr std::array kEndings = std::to_array<Ending>({
    {"bin", "application/octet-stream"},
    {"css", "text/css"},
    {"less", "text/css"},
    {"sass", "text/css"},
    {"styl", "text/css"},
    {"csv", "text/csv"},
    {"html", "text/html"},
    {"ico", "image/vnd.microsoft.icon"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"json", "application/json"},
    {"jsonld", "application/ld+json"},
    {"mp4", "video/mp4"},
    {"rtf", "application/rtf"},
    {"svg", "image/svg+xml"},
    {"txt", "text/plain"},
});

}  // namespace

std::optional<std::string_view> sniff_content_type(std::span<const std::uint8_t> bytes) {
  for (const auto& signature : kSignatures) {
    if (starts_with(bytes, signature.bytes)) return signature.type;
  }
  // The second check reads bytes 8 to 11, hence the twelve-byte minimum.
  if (bytes.size() >= 12 && starts_with(bytes, "RIFF") && starts_with(bytes.subspan(8), "WEBP")) {
    return "image/webp";
  }
  if (looks_like_html(bytes)) return "text/html";
  if (looks_like_xml(bytes)) return "text/xml";
  return std::nullopt;
}

// For "app.js" holding script text nothing is sniffed, and the ending "js" gives text/javascript.
// For "logo.svg" only the ending counts, giving image/svg+xml.
std::string_view content_type(std::string_view path, std::span<const std::uint8_t> bytes) {
  // SVG is text that can begin like HTML or XML, so its type comes from the name alone.
  if (!path.ends_with(".svg")) {
    if (auto sniffed = sniff_content_type(bytes); sniffed && *sniffed != "text/plain")
      return *sniffed;
  }
  const auto dot = path.rfind('.');
  // Without a dot the whole path is compared. A dot in a directory name yields an ending
  // containing '/'. Neither matches a table entry, so both fall through to text/html.
  const std::string_view ending = dot == std::string_view::npos ? path : path.substr(dot + 1);
  for (const auto& entry : kEndings) {
    if (entry.ending == ending) return entry.type;
  }
  return "text/html";
}

}  // namespace orlune::context
