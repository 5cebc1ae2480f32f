/*
 * Tests the two ways a call arrives. An HTTP request on the IPC scheme is read by read_ipc_request
 * into a WireCall or an immediate HttpAnswer. A posted JSON message is read by read_posted_message
 * into a WireCall or a reason string. The tests also check how ipc_answer and posted_answer write
 * an Outcome back, the nesting limit both readers apply, the string-aware depth scan, and that
 * random input never throws. call_request builds a valid request, and without and with derive
 * one-header variations from it.
 */
#include "channel/wire.h"

#include <gtest/gtest.h>

#include <string>

namespace orlune::channel {
namespace {

// Views a body's bytes as text for comparison.
std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Unlike Headers::find, this lookup is exact and case-sensitive. It returns the first match, or
// null if there is none.
const std::string* header(const HttpAnswer& a, std::string_view name) {
  for (const auto& [n, v] : a.headers) {
    if (n == name) return &v;
  }
  return nullptr;
}

// Builds a complete, valid JSON call. The error id is 4294967295, the largest unsigned 32-bit
// value.
HttpRequest call_request(std::string body = R"({"name":"x"})",
                         std::string type = "application/json") {
  HttpRequest r;
  r.method = "POST";
  // The key is percent-encoded in the path and decodes to plugin:fs|exists.
  r.url = "orlune-ipc://localhost/plugin%3Afs%7Cexists";
  r.headers.add("Content-Type", std::move(type));
  r.headers.add("Orlune-Callback", "12");
  r.headers.add("Orlune-Error", "4294967295");
  r.headers.add("Orlune-Invoke-Key", "k");
  r.headers.add("Origin", "orlune://localhost");
  r.body.assign(body.begin(), body.end());
  return r;
}

// Rebuilds the headers from the fields whose name differs exactly, which drops every copy of name.
HttpRequest without(std::string_view name) {
  HttpRequest r = call_request();
  std::vector<std::pair<std::string, std::string>> kept;
  for (const auto& f : r.headers.fields()) {
    if (f.first != name) kept.push_back(f);
  }
  r.headers = Headers(kept);
  return r;
}

// Removes every copy of name, then appends one copy with the new value at the end.
HttpRequest with(std::string name, std::string value) {
  HttpRequest r = without(name);
  r.headers.add(std::move(name), std::move(value));
  return r;
}

struct Refusal {
  const char* label;
  HttpRequest request;
  std::string reason;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.label; }

class ReadIpcRefusal : public ::testing::TestWithParam<Refusal> {};

// A refusal is a text/plain body holding the reason, with CORS headers allowing any origin and no
// Orlune-Response-Status, unlike the answers ipc_answer writes.
TEST_P(ReadIpcRefusal, answers_plain_text_without_status_header) {
  auto parsed = read_ipc_request(GetParam().request);
  ASSERT_TRUE(std::holds_alternative<HttpAnswer>(parsed));
  const auto& a = std::get<HttpAnswer>(parsed);
  EXPECT_EQ(text(a.body), GetParam().reason);
  ASSERT_NE(header(a, "Content-Type"), nullptr);
  EXPECT_EQ(*header(a, "Content-Type"), "text/plain");
  EXPECT_EQ(header(a, "Orlune-Response-Status"), nullptr);
  ASSERT_NE(header(a, "Access-Control-Allow-Origin"), nullptr);
  EXPECT_EQ(*header(a, "Access-Control-Allow-Origin"), "*");
  EXPECT_EQ(*header(a, "Access-Control-Expose-Headers"), "Orlune-Response-Status");
}

// Ids must be plain digits that fit in 32 bits, so 12a, -1 and 4294967296 are refused. Values that
// are not valid UTF-8 are refused as non-strings. An Origin needs something after its scheme, and
// a missing Content-Type shows as an empty name.
INSTANTIATE_TEST_SUITE_P(
    wire_test, ReadIpcRefusal,
    ::testing::Values(
        Refusal{"no_callback", without("Orlune-Callback"), "missing Orlune-Callback header"},
        Refusal{"no_error", without("Orlune-Error"), "missing Orlune-Error header"},
        Refusal{"no_key", without("Orlune-Invoke-Key"), "missing Orlune-Invoke-Key header"},
        Refusal{"no_origin", without("Origin"), "missing Origin header"},
        Refusal{"callback_text", with("Orlune-Callback", "12a"),
                "Orlune-Callback header value must be a numeric string"},
        Refusal{"callback_negative", with("Orlune-Callback", "-1"),
                "Orlune-Callback header value must be a numeric string"},
        Refusal{"error_too_big", with("Orlune-Error", "4294967296"),
                "Orlune-Error header value must be a numeric string"},
        Refusal{"callback_not_utf8", with("Orlune-Callback", "\xff"),
                "Orlune-Callback header value must be a string"},
        Refusal{"key_not_utf8", with("Orlune-Invoke-Key", "\xc3"),
                "Orlune-Invoke-Key header value must be a string"},
        Refusal{"origin_not_utf8", with("Origin", "orlune://\xe2\x82"),
                "Origin header value must be a string"},
        Refusal{"origin_null", with("Origin", "null"), "Origin header is not a valid URL"},
        Refusal{"origin_empty_rest", with("Origin", "orlune:"), "Origin header is not a valid URL"},
        Refusal{"text_body", call_request("x", "text/plain;charset=UTF-8"),
                "content type text/plain;charset=UTF-8 is not implemented"},
        Refusal{"no_content_type", without("Content-Type"), "content type  is not implemented"}),
    [](const auto& p) { return std::string(p.param.label); });

// The JSON reader's own message is passed on, and only its parse-error wording is checked.
TEST(wire_test, invalid_json_body_is_refused_with_the_readers_text) {
  auto parsed = read_ipc_request(call_request("{\"name\":"));
  ASSERT_TRUE(std::holds_alternative<HttpAnswer>(parsed));
  const std::string reason = text(std::get<HttpAnswer>(parsed).body);
  EXPECT_NE(reason.find("parse error"), std::string::npos) << reason;
}

// OPTIONS gets an empty 200 preflight. Every other method, even lowercase post, gets 405 with the
// same text and still carries the CORS origin header.
TEST(wire_test, preflight_and_other_methods) {
  HttpRequest r = call_request();
  r.method = "OPTIONS";
  auto pre = std::get<HttpAnswer>(read_ipc_request(r));
  EXPECT_EQ(pre.status, 200);
  EXPECT_TRUE(pre.body.empty());
  EXPECT_EQ(*header(pre, "Access-Control-Allow-Headers"), "*");
  EXPECT_EQ(*header(pre, "Access-Control-Allow-Origin"), "*");

  for (const char* method : {"GET", "PUT", "DELETE", "post"}) {
    r.method = method;
    auto a = std::get<HttpAnswer>(read_ipc_request(r));
    EXPECT_EQ(a.status, 405) << method;
    EXPECT_EQ(text(a.body), "only POST and OPTIONS are allowed") << method;
    EXPECT_EQ(*header(a, "Access-Control-Allow-Origin"), "*");
  }
}

// The ids are parsed as unsigned numbers and the body as a JSON tree.
TEST(wire_test, reads_a_json_call) {
  auto call = std::get<WireCall>(read_ipc_request(call_request()));
  EXPECT_EQ(call.key, "plugin:fs|exists");
  EXPECT_EQ(call.callback, 12u);
  EXPECT_EQ(call.error, 4294967295u);
  EXPECT_EQ(call.invoke_key, "k");
  EXPECT_EQ(call.origin, "orlune://localhost");
  EXPECT_EQ(std::get<Json>(call.body), Json::parse(R"({"name":"x"})"));
}

// An octet-stream body is kept as raw bytes, including 0x00 and 0xff. Extra headers pass through
// with case-insensitive lookup, and their values stay percent-encoded.
TEST(wire_test, reads_a_raw_call_with_its_headers) {
  HttpRequest r = call_request(std::string("\x00\xff", 2), "application/octet-stream");
  r.headers.add("path", "%2Ftmp%2Fa.json");
  auto call = std::get<WireCall>(read_ipc_request(r));
  EXPECT_EQ(std::get<Bytes>(call.body), (Bytes{0x00, 0xff}));
  ASSERT_NE(call.headers.find("PATH"), nullptr);
  EXPECT_EQ(*call.headers.find("path"), "%2Ftmp%2Fa.json");
}

// Only the path after the host becomes the key, and the query is dropped. An empty or missing path
// gives an empty key. A decoded byte that is not valid UTF-8 becomes U+FFFD.
TEST(wire_test, key_is_percent_decoded_and_query_ignored) {
  struct Case {
    const char* url;
    const char* key;
  } cases[] = {
      {"orlune-ipc://localhost/greet", "greet"},
      {"orlune-ipc://localhost/plugin%3Adialog%7Copen?x=1", "plugin:dialog|open"},
      {"orlune-ipc://localhost/", ""},
      {"orlune-ipc://localhost", ""},
      {"orlune-ipc://localhost/%E2%9C%93", "\xe2\x9c\x93"},
      {"orlune-ipc://localhost/%ff", "\xef\xbf\xbd"},
  };
  for (const auto& c : cases) {
    HttpRequest r = call_request();
    r.url = c.url;
    EXPECT_EQ(std::get<WireCall>(read_ipc_request(r)).key, c.key) << c.url;
  }
}

// A success is a 200 with status ok, carrying JSON or octet-stream bytes. An error has status
// error and its text written as a JSON string. The two CORS headers come first.
TEST(wire_test, answers_by_outcome_kind) {
  auto ok = ipc_answer(Outcome::json(Json(true)));
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(*header(ok, "Orlune-Response-Status"), "ok");
  EXPECT_EQ(*header(ok, "Content-Type"), "application/json");
  EXPECT_EQ(text(ok.body), "true");

  auto raw = ipc_answer(Outcome::bytes({1, 2, 3}));
  EXPECT_EQ(*header(raw, "Orlune-Response-Status"), "ok");
  EXPECT_EQ(*header(raw, "Content-Type"), "application/octet-stream");
  EXPECT_EQ(raw.body, (Bytes{1, 2, 3}));

  auto err = ipc_answer(Outcome::error("Command x not found"));
  EXPECT_EQ(*header(err, "Orlune-Response-Status"), "error");
  EXPECT_EQ(*header(err, "Content-Type"), "application/json");
  EXPECT_EQ(text(err.body), "\"Command x not found\"");
  EXPECT_EQ(err.headers.at(0).first, "Access-Control-Allow-Origin");
  EXPECT_EQ(err.headers.at(1).first, "Access-Control-Expose-Headers");
}

// The payload becomes the body, and options.headers become the call's headers with their values
// unchanged.
TEST(wire_test, posted_message_is_read) {
  auto call = std::get<WireCall>(read_posted_message(
      R"({"cmd":"plugin:fs|write_text_file","callback":1,"error":2,"payload":[104,105],)"
      R"("options":{"headers":{"path":"%2Fa","options":"undefined"},"customProtocolIpcBlocked":true},)"
      R"("__orlune_invoke_key":"abc"})"));
  EXPECT_EQ(call.key, "plugin:fs|write_text_file");
  EXPECT_EQ(call.callback, 1u);
  EXPECT_EQ(call.error, 2u);
  EXPECT_EQ(call.invoke_key, "abc");
  EXPECT_EQ(std::get<Json>(call.body), Json::parse("[104,105]"));
  EXPECT_EQ(*call.headers.find("path"), "%2Fa");
  EXPECT_EQ(*call.headers.find("options"), "undefined");
}

// Non-JSON text, a non-object, a missing cmd, an id outside the unsigned 32-bit range and a
// missing invoke key each give a non-empty reason instead of a call.
TEST(wire_test, unreadable_posted_messages_give_a_reason) {
  const char* cases[] = {
      "not json",
      "[1]",
      R"({"callback":1,"error":2,"__orlune_invoke_key":"k"})",
      R"({"cmd":"greet","callback":-1,"error":2,"__orlune_invoke_key":"k"})",
      R"({"cmd":"greet","callback":1,"error":4294967296,"__orlune_invoke_key":"k"})",
      R"({"cmd":"greet","callback":1,"error":2})",
  };
  for (const char* c : cases) {
    auto r = read_posted_message(c);
    ASSERT_TRUE(std::holds_alternative<std::string>(r)) << c;
    EXPECT_FALSE(std::get<std::string>(r).empty()) << c;
  }
}

// JSON results and errors carry ok plus value, while bytes go out as a number array. A console
// error is a separate one-field object.
TEST(wire_test, posted_answers) {
  EXPECT_EQ(posted_answer(Outcome::json(Json("hi"))), R"({"ok":true,"value":"hi"})");
  EXPECT_EQ(posted_answer(Outcome::bytes({7, 255})), R"({"ok":true,"bytes":[7,255]})");
  EXPECT_EQ(posted_answer(Outcome::error("no")), R"({"ok":false,"value":"no"})");
  EXPECT_EQ(posted_console_error("bad"), R"({"console_error":"bad"})");
}

// `depth` arrays, one inside the other.
std::string nested(std::size_t depth, std::string_view inner = "") {
  // For example, nested(2, "1") gives [[1]].
  return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

// Wraps payload in an otherwise valid posted greet message.
std::string posted_call(std::string_view payload) {
  return R"({"cmd":"greet","callback":1,"error":2,"__orlune_invoke_key":"k","payload":)" +
         std::string(payload) + "}";
}

// A body nested this deep used to overflow the main thread's stack when the call was copied
// or its value written out; it has to be refused before a tree exists.
TEST(wire_test, deep_nesting_is_refused_on_both_transports) {
  const std::string deep = nested(100'000);
  const std::string reason =
      "the request body is nested deeper than 256 levels of arrays and objects";

  auto ipc = read_ipc_request(call_request(deep));
  ASSERT_TRUE(std::holds_alternative<HttpAnswer>(ipc));
  const auto& a = std::get<HttpAnswer>(ipc);
  EXPECT_EQ(text(a.body), reason);
  EXPECT_EQ(*header(a, "Content-Type"), "text/plain");
  EXPECT_EQ(header(a, "Orlune-Response-Status"), nullptr);

  // An unclosed run of 100000 opening braces gets the same depth reason, not a parse error, so
  // objects count toward the limit just as arrays do.
  auto objects = read_ipc_request(call_request(std::string(100'000, '{')));
  ASSERT_TRUE(std::holds_alternative<HttpAnswer>(objects));
  EXPECT_EQ(text(std::get<HttpAnswer>(objects).body), reason);

  // The posted reader words its reason for a message, and posted_console_error embeds that reason
  // unchanged.
  auto posted = read_posted_message(posted_call(deep));
  ASSERT_TRUE(std::holds_alternative<std::string>(posted));
  const std::string message_reason =
      "the message is nested deeper than 256 levels of arrays and objects";
  EXPECT_EQ(std::get<std::string>(posted), message_reason);
  EXPECT_EQ(posted_console_error(message_reason),
            R"({"console_error":")" + message_reason + R"("})");
}

// At the limit the call goes through, and so does everything done with its value afterwards
// (moving it into the call, comparing it, writing it back in either transport's answer).
TEST(wire_test, nesting_at_the_limit_is_read_and_answered) {
  // kMaxJsonDepth arrays around 1 sit exactly at the limit, and one array more is refused.
  const std::string at_limit = nested(kMaxJsonDepth, "1");
  auto ipc = read_ipc_request(call_request(at_limit));
  ASSERT_TRUE(std::holds_alternative<WireCall>(ipc));
  const Json& body = std::get<Json>(std::get<WireCall>(ipc).body);
  // Writing the tree back reproduces the input text in both answer forms.
  EXPECT_EQ(text(ipc_answer(Outcome::json(body)).body), at_limit);
  EXPECT_EQ(posted_answer(Outcome::json(body)), R"({"ok":true,"value":)" + at_limit + "}");

  auto over = read_ipc_request(call_request(nested(kMaxJsonDepth + 1, "1")));
  ASSERT_TRUE(std::holds_alternative<HttpAnswer>(over));
  EXPECT_EQ(text(std::get<HttpAnswer>(over).body),
            "the request body is nested deeper than 256 levels of arrays and objects");

  // The message object itself is the first level.
  auto posted = read_posted_message(posted_call(nested(kMaxJsonDepth - 1, "1")));
  // Because the message object is the first level, a payload of kMaxJsonDepth - 1 arrays reaches
  // the limit and is read, while a payload of kMaxJsonDepth arrays is one level too deep.
  ASSERT_TRUE(std::holds_alternative<WireCall>(posted));
  EXPECT_EQ(std::get<Json>(std::get<WireCall>(posted).body),
            Json::parse(nested(kMaxJsonDepth - 1, "1")));
  auto posted_over = read_posted_message(posted_call(nested(kMaxJsonDepth, "1")));
  ASSERT_TRUE(std::holds_alternative<std::string>(posted_over));
  EXPECT_EQ(std::get<std::string>(posted_over),
            "the message is nested deeper than 256 levels of arrays and objects");
}

// Depth is counted only outside strings, backslash escapes are honoured, and a closer at depth
// zero does not go negative. For example, ]]][[[ reaches depth 3, which exceeds a limit of 2.
TEST(wire_test, nesting_scan_skips_string_contents) {
  struct Case {
    std::string_view text;
    bool exceeds;  // with a limit of 2
  } cases[] = {
      {R"([[1]])", false},
      {R"([[[1]]])", true},
      {R"({"a":{"b":{}}})", true},
      {R"([[],[],[]])", false},  // siblings do not add up
      {R"(["[[[", "{{{"])", false},
      {R"(["\"[[[["])", false},    // an escaped quote does not end the string
      {R"(["\\", [[1]]])", true},  // an escaped backslash does not escape the quote
      {R"("[[[")", false},
      {R"("unterminated [[[)", false},
      {R"(]]][[)", false},  // stray closers do not lend depth to what follows
      {R"(]]][[[)", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json_nesting_exceeds(c.text, 2), c.exceeds) << c.text;
  }
}

}  // namespace
}  // namespace orlune::channel

namespace orlune::channel {
namespace {

// Whatever arrives, reading never throws and always ends in a call or an answer.
TEST(wire_test, arbitrary_input_never_throws) {
  // A fixed seed makes the random inputs the same on every run.
  std::uint32_t seed = 12345;
  // A linear congruential step, taken modulo 2^32 through unsigned wraparound.
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  auto junk = [&](size_t max) {
    // The length is below max, and each character is the top byte of a step, so any value from 0
    // to 255 can appear, including NUL.
    std::string s(next() % max, '\0');
    for (auto& c : s) c = static_cast<char>(next() >> 24);
    return s;
  };
  const char* types[] = {"application/json", "application/octet-stream", "text/plain", ""};
  for (int i = 0; i < 3000; ++i) {
    HttpRequest r = call_request(junk(64), types[next() % 4]);
    // Each step independently adds, one time in three, a second Orlune-Callback beside the valid
    // one or a random header.
    if (next() % 3 == 0) r.headers.add("Orlune-Callback", junk(12));
    if (next() % 3 == 0) r.headers.add(junk(8), junk(8));
    r.url = "orlune-ipc://localhost/" + junk(24);
    EXPECT_NO_THROW({ (void)read_ipc_request(r); });
    // Half the messages are pure junk. The other half are shaped like a call with a junk cmd and a
    // junk payload.
    std::string msg = next() % 2
                          ? junk(96)
                          : R"({"cmd":)" +
                                Json(junk(8)).dump(-1, ' ', false, Json::error_handler_t::replace) +
                                R"(,"callback":1,"error":2,"payload":)" + junk(16) + "}";
    EXPECT_NO_THROW({ (void)read_posted_message(msg); });
  }
}

}  // namespace
}  // namespace orlune::channel
