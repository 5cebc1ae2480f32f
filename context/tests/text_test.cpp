/*
 * Checks the UTF-8 and percent-decoding helpers against tables of inputs and expected results.
 * utf8_lossy replaces malformed bytes with U+FFFD, and is_valid_utf8 is required to agree with it.
 * percent_decode turns escapes into raw bytes; percent_decode_lossy does the same and then repairs
 * invalid UTF-8.
 */
#include "orlune/context/text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace orlune::context {
namespace {

// The three-byte UTF-8 form of the replacement character U+FFFD. fffd(n) repeats it n times to
// spell out expected repairs.
constexpr std::string_view kFffd = "\xEF\xBF\xBD";

std::string fffd(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out.append(kFffd);
  return out;
}

struct Utf8Case {
  const char* label;
  std::string bytes;
  std::string repaired;  // what utf8_lossy makes of it; valid exactly when unchanged
};

TEST(text_test, utf8_is_checked_and_repaired_alike) {
  // The invalid cases show how many replacements each error yields. A sequence cut short becomes a
  // single replacement, and the byte that interrupts it is read afresh. Overlong forms, surrogates
  // and code points past U+10FFFF become one replacement per byte, so ED A0 80 gives three.
  const Utf8Case cases[] = {
      {"empty", "", ""},
      {"ascii", "zones.config.json", "zones.config.json"},
      {"nul is a character", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"two bytes", "caf\xC3\xA9", "caf\xC3\xA9"},
      {"three bytes", "\xE2\x82\xAC", "\xE2\x82\xAC"},
      {"four bytes", "\xF0\x9F\x8F\xA0", "\xF0\x9F\x8F\xA0"},
      {"last code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      {"last before surrogates", "\xED\x9F\xBF", "\xED\x9F\xBF"},

      {"lone continuation", "a\x80z", "a" + fffd(1) + "z"},
      {"invalid lead", "\xFF\xFE", fffd(2)},
      {"overlong two bytes", "\xC0\xAF", fffd(2)},
      {"overlong three bytes", "\xE0\x80\xAF", fffd(3)},
      {"overlong four bytes", "\xF0\x80\x80\xAF", fffd(4)},
      {"surrogate", "\xED\xA0\x80", fffd(3)},
      {"past the last code point", "\xF4\x90\x80\x80", fffd(4)},
      {"cut short at the end", "ab\xC3", "ab" + fffd(1)},
      {"cut short four bytes", "\xF0\x9F\x8F", fffd(1)},
      {"cut short before ascii", "\xE2\x82x", fffd(1) + "x"},
      {"cut short before a lead", "\xE2\xC3\xA9", fffd(1) + "\xC3\xA9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_lossy(c.bytes), c.repaired) << c.label;
    EXPECT_EQ(is_valid_utf8(c.bytes), c.bytes == c.repaired) << c.label;
  }
}

struct DecodeCase {
  const char* text;
  std::string bytes;  // percent_decode
  std::string lossy;  // percent_decode_lossy
};

// Each well-formed %XX, with hex digits in either case, is decoded exactly once, and + is left as
// is. A % not followed by two hex digits is copied as written, so %%41 gives % and then A.
TEST(text_test, percent_escapes_decode_to_bytes) {
  const DecodeCase cases[] = {
      {"", "", ""},
      {"a%20b", "a b", "a b"},
      {"%41%62", "Ab", "Ab"},
      {"%2f%2F", "//", "//"},
      {"a+b", "a+b", "a+b"},  // not form data
      {"%2B", "+", "+"},
      {"%00", std::string(1, '\0'), std::string(1, '\0')},
      {"%%41", "%A", "%A"},
      {"%2541", "%41", "%41"},  // decoded once

      // Malformed escapes stay as written.
      {"%", "%", "%"},
      {"%2", "%2", "%2"},
      {"100%", "100%", "100%"},
      {"%zz", "%zz", "%zz"},
      {"%4g", "%4g", "%4g"},
      {"%zz%4", "%zz%4", "%zz%4"},

      // The decoded bytes are left as they are, or repaired.
      {"%C3%A9", "\xC3\xA9", "\xC3\xA9"},
      {"%C3", "\xC3", fffd(1)},
      {"%FF", "\xFF", fffd(1)},
      {"%ED%A0%80", "\xED\xA0\x80", fffd(3)},
      {"caf\xC3", "caf\xC3", "caf" + fffd(1)},  // raw bytes too
  };
  // percent_decode keeps decoded bytes such as a lone C3 as they are, while the lossy form repairs
  // them. Raw non-ASCII bytes in the input are repaired the same way.
  for (const auto& c : cases) {
    EXPECT_EQ(percent_decode(c.text), c.bytes) << c.text;
    EXPECT_EQ(percent_decode_lossy(c.text), c.lossy) << c.text;
  }
}

}  // namespace
}  // namespace orlune::context
