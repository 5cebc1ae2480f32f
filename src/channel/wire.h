// The channel's wire format: reading a page call from its raw bytes and text, and writing the
// answer. Pure functions, no GTK types, so they can be tested and fuzzed on their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/invocation.h"

namespace orlune::channel {

inline constexpr std::string_view kIpcScheme = "orlune-ipc";
inline constexpr std::string_view kIpcOrigin = "orlune-ipc://localhost";

// Header names shared with the bridge script.
inline constexpr std::string_view kCallbackHeader = "Orlune-Callback";
inline constexpr std::string_view kErrorHeader = "Orlune-Error";
inline constexpr std::string_view kInvokeKeyHeader = "Orlune-Invoke-Key";
inline constexpr std::string_view kResponseStatusHeader = "Orlune-Response-Status";
// Member of a posted message that carries the invoke key.
inline constexpr std::string_view kInvokeKeyMember = "__orlune_invoke_key";

// A request to the IPC scheme as the web view hands it over.
struct HttpRequest {
  std::string method;
  std::string url;
  Headers headers;
  Bytes body;
};

struct HttpAnswer {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // in sending order
  Bytes body;
};

// A call read off either transport, before the invoke key and the permissions are checked.
struct WireCall {
  std::string key;
  std::uint32_t callback = 0;
  std::uint32_t error = 0;
  std::string invoke_key;
  Body body;
  Headers headers;
  std::string origin;  // transport 1: the Origin header; transport 2: filled by the caller
};

// Transport 1. Either a call, or the answer to send at once (preflight, 405, unreadable call).
// Taken by value: a raw body moves into the call instead of being copied.
std::variant<WireCall, HttpAnswer> read_ipc_request(HttpRequest request);

// The answer to a call over transport 1. Taken by value: a raw result moves into the answer.
HttpAnswer ipc_answer(Outcome outcome);
// The plain-text answer to a POST that cannot be read as a call.
HttpAnswer ipc_unreadable(std::string_view reason);

// Transport 2: the JSON text of a posted message. Either a call, or the reason it cannot be
// read (written to the page's console; the message is not answered).
std::variant<WireCall, std::string> read_posted_message(std::string_view text);

// The reply to a posted message: JSON text the bridge hands to the call's callback.
// {"ok": true, "value": v} | {"ok": true, "bytes": [..]} | {"ok": false, "value": error}
std::string posted_answer(const Outcome& outcome);
// Reply for an unreadable message: the bridge logs it with console.error and settles nothing.
std::string posted_console_error(std::string_view reason);

// Deepest nesting of arrays and objects that either transport reads. The JSON reader builds
// the tree without recursion, but copying, comparing and writing a value recurse once per
// level, so a page could otherwise end the program with a few hundred kilobytes of "[".
inline constexpr std::size_t kMaxJsonDepth = 256;

// Whether `text` opens more than `limit` arrays or objects at once. A linear scan that skips
// string contents (escapes included) and builds nothing. On text that is not JSON it agrees
// with the reader up to the point where the reader gives up, so it never counts less than the
// reader would have built.
bool json_nesting_exceeds(std::string_view text, std::size_t limit = kMaxJsonDepth);

// Helpers exposed for tests.
std::optional<std::uint32_t> parse_u32(std::string_view text);

}  // namespace orlune::channel
