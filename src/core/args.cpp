#include "core/args.h"

namespace orlune {

std::string invalid_args_text(std::string_view key, std::string_view command,
                              std::string_view inner) {
  std::string out = "invalid args `";
  out.append(key).append("` for command `").append(command).append("`: ").append(inner);
  return out;
}

std::string describe_json_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case Json::value_t::string:
      return "string " + value.dump();
    case Json::value_t::array:
    case Json::value_t::binary:
      return "sequence";
    case Json::value_t::object:
      return "map";
    case Json::value_t::discarded:
      break;
  }
  return "value";
}

StringArg read_string_arg(const Invocation& call, std::string_view key) {
  const std::string& cmd = call.command;
  if (std::holds_alternative<Bytes>(call.body)) {
    return {{},
            invalid_args_text(key, cmd,
                              "command " + cmd + " expected a value for key " + std::string(key) +
                                  " but the IPC call used a bytes payload")};
  }
  const Json& body = std::get<Json>(call.body);
  const auto missing = [&] {
    return StringArg{{},
                     invalid_args_text(
                         key, cmd, "command " + cmd + " missing required key " + std::string(key))};
  };
  if (!body.is_object()) return missing();
  auto it = body.find(key);
  if (it == body.end()) return missing();
  if (!it->is_string()) {
    return {{},
            invalid_args_text(key, cmd,
                              "invalid type: " + describe_json_value(*it) + ", expected a string")};
  }
  return {it->get<std::string>(), {}};
}

}  // namespace orlune
