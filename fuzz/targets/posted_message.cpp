// Transport 2: the JSON text of a posted message, as the page's script hands it over. A message
// that is read is answered with its own payload; one that is not becomes the console reply.
#include <cstdint>
#include <string>
#include <string_view>

#include "channel/wire.h"
#include "check.h"

using namespace orlune;
using namespace orlune::channel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto read = read_posted_message(text);

  if (const auto* reason = std::get_if<std::string>(&read)) {
    // The reason quotes the reader's own error text, bytes of the message included: the reply
    // must still be JSON the bridge can read.
    const Json reply = Json::parse(posted_console_error(*reason));
    FUZZ_CHECK(reply.is_object() && reply.at("console_error").is_string());
    return 0;
  }

  const WireCall& call = std::get<WireCall>(read);
  FUZZ_CHECK(!json_nesting_exceeds(text));
  const Json message = Json::parse(text);  // it was read, so it reads
  FUZZ_CHECK(message.at("cmd") == call.key);
  FUZZ_CHECK(message.at("callback") == call.callback && message.at("error") == call.error);
  FUZZ_CHECK(message.at(kInvokeKeyMember) == call.invoke_key);
  const Json& body = std::get<Json>(call.body);
  FUZZ_CHECK(message.contains("payload") ? message.at("payload") == body : body == Json::object());

  const Json posted = Json::parse(posted_answer(Outcome::json(body)));
  FUZZ_CHECK(posted.at("value") == body);
  FUZZ_CHECK(Json::parse(posted_answer(Outcome::error(call.key))).at("value") == call.key);

  // Every string under options.headers, and nothing else, travels as a header.
  std::size_t strings = 0;
  if (auto o = message.find("options"); o != message.end() && o->is_object()) {
    if (auto h = o->find("headers"); h != o->end() && h->is_object()) {
      for (const auto& [name, value] : h->items()) strings += value.is_string() ? 1 : 0;
    }
  }
  FUZZ_CHECK(call.headers.fields().size() == strings);
  return 0;
}
