/*
 * Translates between the two wire transports and WireCall/Outcome: HTTP requests to the IPC
 * endpoint and JSON text messages posted by the page. read_ipc_request checks method, path, id
 * headers, invoke key, Origin and body in that order and returns either a call or a finished
 * answer; ipc_answer and posted_answer turn an Outcome back into each transport's reply. Both
 * readers refuse JSON nested deeper than kMaxJsonDepth with a cheap scan before parsing. Every
 * HTTP answer carries permissive CORS headers and exposes the response-status header that tells
 * the page whether the body is a value or an error.
 */
#include "channel/wire.h"

#include <charconv>

#include "orlune/context/text.h"

namespace orlune::channel {
namespace {

constexpr std::string_view kJson = "application/json";
constexpr std::string_view kOctets = "application/octet-stream";
constexpr std::string_view kText = "text/plain";

// Every answer starts here; four headers is the most any of them has.
void add_cors(HttpAnswer& a) {
  a.headers.reserve(4);
  a.headers.emplace_back("Access-Control-Allow-Origin", "*");
  a.headers.emplace_back("Access-Control-Expose-Headers", std::string(kResponseStatusHeader));
}

Bytes to_bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

std::string header_missing(std::string_view name) {
  return "missing " + std::string(name) + " header";
}

// A URL as far as the channel cares: a scheme, ":", and a non-empty rest.
bool looks_like_url(std::string_view s) {
  auto colon = s.find(':');
  // A leading colon, no colon, or nothing after it all fail: "a:" and ":x" are rejected,
  // "about:blank" passes.
  if (colon == 0 || colon == std::string_view::npos || colon + 1 == s.size()) return false;
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  // The scheme must start with a letter and go on with letters, digits, '+', '-' or '.'.
  if (!alpha(s[0])) return false;
  for (char c : s.substr(0, colon)) {
    if (!alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  // A space or control character anywhere, after the scheme as well, rejects the value.
  for (char c : s) {
    if (static_cast<unsigned char>(c) <= 0x20) return false;
  }
  return true;
}

// The text after "scheme://host" (the first "/" after the authority), without query/fragment.
std::string_view url_path(std::string_view url) {
  auto cut = url.find_first_of("?#");
  if (cut != std::string_view::npos) url = url.substr(0, cut);
  auto sep = url.find("://");
  if (sep == std::string_view::npos) return {};
  auto slash = url.find('/', sep + 3);
  // With no slash after the authority the path is empty; otherwise it keeps its leading '/'.
  return slash == std::string_view::npos ? std::string_view{} : url.substr(slash);
}

std::string too_deep(std::string_view what) {
  return std::string(what) + " is nested deeper than " + std::to_string(kMaxJsonDepth) +
         " levels of arrays and objects";
}

// Shared by both transports once the key and identifiers are known.
std::variant<Body, std::string> read_body(std::string_view content_type, Bytes&& body) {
  // The content type must match exactly, so "application/json; charset=utf-8" is reported as not
  // implemented; octet bodies pass through uninspected.
  if (content_type == kOctets) return Body{std::move(body)};
  if (content_type == kJson) {
    const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
    // The depth scan runs before parsing, so an over-deep body is refused without building its
    // tree.
    if (json_nesting_exceeds(text)) return too_deep("the request body");
    try {
      return Body{Json::parse(body.begin(), body.end())};
    } catch (const Json::exception& e) {
      return std::string(e.what());
    }
  }
  // A request without Content-Type arrives here with an empty type.
  return "content type " + std::string(content_type) + " is not implemented";
}

}  // namespace

bool json_nesting_exceeds(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Brackets inside strings are not counted: for ["[[["] the depth only reaches 1.
    if (in_string) {
      if (c == '\\') {
        ++i;  // the escaped character, a quote included, cannot end the string
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        break;
      case '[':
      case '{':
        // Returns at the first bracket that passes the limit: with limit 2, "[[[" returns true on
        // the third.
        if (++depth > limit) return true;
        break;
      case ']':
      case '}':
        // A stray closer never takes depth below zero; unbalanced text is left for the parser to
        // reject.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  // Only depth is judged here; whether the text is valid JSON is up to the parser.
  return false;
}

std::optional<std::uint32_t> parse_u32(std::string_view text) {
  std::uint32_t v = 0;
  // Empty text, a sign, whitespace, trailing characters or a value above 4294967295 all give
  // nullopt.
  if (text.empty()) return std::nullopt;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc{} || p != text.data() + text.size()) return std::nullopt;
  return v;
}

// Every read failure becomes a 400 plain-text answer whose body is the reason.
HttpAnswer ipc_unreadable(std::string_view reason) {
  HttpAnswer a;
  a.status = 400;
  add_cors(a);
  a.headers.emplace_back("Content-Type", std::string(kText));
  a.body = to_bytes(reason);
  return a;
}

std::variant<WireCall, HttpAnswer> read_ipc_request(HttpRequest request) {
  // A preflight gets the CORS answer with every request header allowed, before path or headers are
  // looked at.
  if (request.method == "OPTIONS") {
    HttpAnswer a;
    add_cors(a);
    a.headers.emplace_back("Access-Control-Allow-Headers", "*");
    return a;
  }
  // Any method other than POST and OPTIONS is refused with 405.
  if (request.method != "POST") {
    HttpAnswer a;
    a.status = 405;
    add_cors(a);
    a.headers.emplace_back("Content-Type", std::string(kText));
    a.body = to_bytes("only POST and OPTIONS are allowed");
    return a;
  }

  WireCall call;
  auto path = url_path(request.url);
  // The path's leading '/' is dropped and the rest percent-decoded into the command key:
  // "/plugin%3Afs%7Cread" gives "plugin:fs|read".
  if (!path.empty()) path.remove_prefix(1);
  call.key = context::percent_decode_lossy(path);

  const auto& h = request.headers;
  // Each id header must exist, be valid UTF-8 and parse fully as an unsigned 32-bit decimal; the
  // first failure becomes the 400 body.
  auto id_header = [&](std::string_view name, std::uint32_t& out) -> std::optional<std::string> {
    const std::string* v = h.find(name);
    if (!v) return header_missing(name);
    if (!context::is_valid_utf8(*v)) return std::string(name) + " header value must be a string";
    auto n = parse_u32(*v);
    if (!n) return std::string(name) + " header value must be a numeric string";
    out = *n;
    return std::nullopt;
  };
  // The order of checks decides which error a request with several faults gets: callback, error,
  // invoke key, Origin, then body.
  if (auto e = id_header(kCallbackHeader, call.callback)) return ipc_unreadable(*e);
  if (auto e = id_header(kErrorHeader, call.error)) return ipc_unreadable(*e);

  const std::string* key = h.find(kInvokeKeyHeader);
  if (!key) return ipc_unreadable(header_missing(kInvokeKeyHeader));
  if (!context::is_valid_utf8(*key)) {
    return ipc_unreadable(std::string(kInvokeKeyHeader) + " header value must be a string");
  }
  // The key is only copied here; whether it matches is decided later by the channel.
  call.invoke_key = *key;

  const std::string* origin = h.find("Origin");
  if (!origin) return ipc_unreadable("missing Origin header");
  if (!context::is_valid_utf8(*origin))
    return ipc_unreadable("Origin header value must be a string");
  if (!looks_like_url(*origin)) return ipc_unreadable("Origin header is not a valid URL");
  call.origin = *origin;

  const std::string* type = h.find("Content-Type");
  // Without a Content-Type the empty string reaches read_body, which answers that the type is not
  // implemented.
  auto body = read_body(type ? std::string_view(*type) : std::string_view{},
                        std::move(request.body));
  if (auto* err = std::get_if<std::string>(&body)) return ipc_unreadable(*err);
  call.body = std::move(std::get<Body>(body));

  // Everything else (the call options' headers among them) travels with the call.
  call.headers = std::move(request.headers);
  return call;
}

// The status header says ok or error; the HTTP status itself is not set here, so errors travel in
// the body.
HttpAnswer ipc_answer(Outcome outcome) {
  HttpAnswer a;
  add_cors(a);
  std::visit(
      [&](auto&& v) {
        using T = std::decay_t<decltype(v)>;
        // Values are dumped compactly, and invalid UTF-8 in strings is replaced rather than making
        // the dump throw.
        if constexpr (std::is_same_v<T, Json>) {
          a.headers.emplace_back(std::string(kResponseStatusHeader), "ok");
          a.headers.emplace_back("Content-Type", std::string(kJson));
          a.body = to_bytes(v.dump(-1, ' ', false, Json::error_handler_t::replace));
        } else if constexpr (std::is_same_v<T, Bytes>) {
          a.headers.emplace_back(std::string(kResponseStatusHeader), "ok");
          a.headers.emplace_back("Content-Type", std::string(kOctets));
          a.body = std::forward<decltype(v)>(v);  // a file's content: handed on, not copied
        } else {
          // An error goes out as a JSON string under status "error", so the page parses it the
          // same way as a value.
          a.headers.emplace_back(std::string(kResponseStatusHeader), "error");
          a.headers.emplace_back("Content-Type", std::string(kJson));
          a.body = to_bytes(Json(v.text).dump(-1, ' ', false, Json::error_handler_t::replace));
        }
      },
      std::move(outcome).value());
  return a;
}

std::variant<WireCall, std::string> read_posted_message(std::string_view text) {
  // Same depth scan as for HTTP bodies, before the parser sees the text.
  if (json_nesting_exceeds(text)) return too_deep("the message");
  Json msg;
  try {
    msg = Json::parse(text);
  } catch (const Json::exception& e) {
    return std::string(e.what());
  }
  // Failures come back as text for the caller to report; no call is built from a bad message.
  if (!msg.is_object()) return std::string("invalid message: expected an object");
  auto member = [&](std::string_view name) -> const Json* {
    auto it = msg.find(name);
    return it == msg.end() ? nullptr : &*it;
  };
  WireCall call;
  const Json* cmd = member("cmd");
  if (!cmd || !cmd->is_string()) return std::string("invalid message: missing `cmd` string");
  call.key = cmd->get<std::string>();
  for (auto [name, out] :
       {std::pair{"callback", &call.callback}, std::pair{"error", &call.error}}) {
    const Json* id = member(name);
    // Ids must be unsigned JSON integers up to UINT32_MAX: -1, 1.5, "3" and 4294967296 are all
    // rejected.
    if (!id || !id->is_number_unsigned() || id->get<std::uint64_t>() > UINT32_MAX) {
      return "invalid message: `" + std::string(name) + "` must be an unsigned 32-bit integer";
    }
    *out = id->get<std::uint32_t>();
  }
  const Json* key = member(kInvokeKeyMember);
  if (!key || !key->is_string()) {
    return "invalid message: missing `" + std::string(kInvokeKeyMember) + "` string";
  }
  call.invoke_key = key->get<std::string>();
  // Moved, not copied: the message is ours, and a copy would walk the whole payload again.
  if (auto payload = msg.find("payload"); payload != msg.end()) {
    call.body = std::move(*payload);
  } else {
    // A message without payload gets an empty object as its body.
    call.body = Json::object();
  }
  // Only string-valued entries of options.headers are kept; other values, or options that are not
  // an object, are ignored.
  if (const Json* options = member("options"); options && options->is_object()) {
    if (auto hs = options->find("headers"); hs != options->end() && hs->is_object()) {
      for (const auto& [name, value] : hs->items()) {
        if (value.is_string()) call.headers.add(name, value.get<std::string>());
      }
    }
  }
  return call;
}

std::string posted_answer(const Outcome& outcome) {
  Json reply = Json::object();
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Json>) {
          reply["ok"] = true;
          reply["value"] = v;
        } else if constexpr (std::is_same_v<T, Bytes>) {
          reply["ok"] = true;
          // Bytes go under "bytes" rather than "value", so the page can tell a byte answer from a
          // JSON one.
          reply["bytes"] = v;
        } else {
          reply["ok"] = false;
          reply["value"] = v.text;
        }
      },
      outcome.value());
  // Invalid UTF-8 in any value is replaced, so building the reply text does not throw on bad
  // strings.
  return reply.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Puts the reason under "console_error", a shape apart from the ok/value form of answers.
std::string posted_console_error(std::string_view reason) {
  Json reply = Json::object();
  reply["console_error"] = std::string(reason);
  return reply.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace orlune::channel
