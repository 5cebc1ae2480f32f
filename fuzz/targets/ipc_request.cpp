// Transport 1: a request to the IPC scheme, framed as text so that seeds stay readable:
//   METHOD URL
//   Name: value        (any number of header lines)
//                      (an empty line)
//   body bytes         (everything after it)
// Calls that are read are answered back with their own arguments, the way a command that
// echoes them would be, and the answers are read again.
#include <cstdint>
#include <string>
#include <string_view>

#include "channel/wire.h"
#include "check.h"
#include "orlune/context/text.h"

using namespace orlune;
using namespace orlune::channel;

namespace {

std::string_view take_line(std::string_view& in) {
  const auto end = in.find('\n');
  std::string_view line = in.substr(0, end);
  in = end == std::string_view::npos ? std::string_view{} : in.substr(end + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

HttpRequest frame(std::string_view in) {
  HttpRequest r;
  std::string_view first = take_line(in);
  const auto space = first.find(' ');
  r.method = std::string(first.substr(0, space));
  if (space != std::string_view::npos) r.url = std::string(first.substr(space + 1));
  while (!in.empty()) {
    std::string_view line = take_line(in);
    if (line.empty()) break;
    const auto colon = line.find(':');
    std::string_view value = colon == std::string_view::npos ? "" : line.substr(colon + 1);
    if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    r.headers.add(std::string(line.substr(0, colon)), std::string(value));
  }
  r.body.assign(in.begin(), in.end());
  return r;
}

std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

const std::string* header(const HttpAnswer& a, std::string_view name) {
  for (const auto& [n, v] : a.headers) {
    if (n == name) return &v;
  }
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const HttpRequest request = frame(std::string_view(reinterpret_cast<const char*>(data), size));
  auto read = read_ipc_request(request);

  if (const auto* answer = std::get_if<HttpAnswer>(&read)) {
    // Every answer the reader makes itself lets the page see it, and none claims a result.
    FUZZ_CHECK(answer->headers.size() >= 2);
    FUZZ_CHECK(answer->headers[0].first == "Access-Control-Allow-Origin");
    FUZZ_CHECK(header(*answer, kResponseStatusHeader) == nullptr);
    if (answer->status != 200) FUZZ_CHECK(*header(*answer, "Content-Type") == "text/plain");
    return 0;
  }

  const WireCall& call = std::get<WireCall>(read);
  FUZZ_CHECK(request.method == "POST");
  FUZZ_CHECK(context::is_valid_utf8(call.key));
  FUZZ_CHECK(call.origin == *request.headers.find("Origin"));

  if (const auto* body = std::get_if<Json>(&call.body)) {
    FUZZ_CHECK(!json_nesting_exceeds(text(request.body)));
    // What was read must write out as JSON that reads back as the same value.
    const HttpAnswer echoed = ipc_answer(Outcome::json(*body));
    FUZZ_CHECK(Json::parse(text(echoed.body)) == *body);
    const Json posted = Json::parse(posted_answer(Outcome::json(*body)));
    FUZZ_CHECK(posted.at("ok") == true && posted.at("value") == *body);
  } else {
    const Bytes& raw = std::get<Bytes>(call.body);
    FUZZ_CHECK(raw == request.body);
    FUZZ_CHECK(ipc_answer(Outcome::bytes(raw)).body == raw);
    const Json posted = Json::parse(posted_answer(Outcome::bytes(raw)));
    FUZZ_CHECK(posted.at("bytes").size() == raw.size());
  }

  // An error quoting the key (as "Command <key> not found" does) reads back as that text.
  const HttpAnswer refused = ipc_answer(Outcome::error(call.key));
  FUZZ_CHECK(Json::parse(text(refused.body)) == call.key);
  return 0;
}
