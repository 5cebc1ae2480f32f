/*
 * Builds the invalid-args texts that a command answers when its arguments do not fit, and reads
 * single string or boolean arguments out of a call's JSON body. read_string_arg and read_bool_arg
 * go through find_arg, which rejects a bytes payload and a missing key, then check the value's
 * type and fill the error with wrong_type's text. The value is set only on success. Every failure
 * text is wrapped by invalid_args_text, so the page sees one shape whatever went wrong.
 */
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
      // dump() writes the string as JSON with its quotes and escapes, so the text a is described
      // as string "a".
      return "string " + value.dump();
    case Json::value_t::array:
    // A binary value is described like an array, as a sequence.
    case Json::value_t::binary:
      return "sequence";
    case Json::value_t::object:
      return "map";
    case Json::value_t::discarded:
      break;
  }
  // Only the discarded type falls through to this generic word.
  return "value";
}

namespace {

// The value of argument `key`, or null with `error` set to the full invalid-args text.
const Json* find_arg(const Invocation& call, std::string_view key, std::string& error) {
  const std::string& cmd = call.command;
  if (std::holds_alternative<Bytes>(call.body)) {
    error = invalid_args_text(key, cmd,
                              "command " + cmd + " expected a value for key " + std::string(key) +
                                  " but the IPC call used a bytes payload");
    return nullptr;
  }
  const Json& body = std::get<Json>(call.body);
  // A body that is not an object (an array, a number, null) takes the missing-key path rather than
  // a type error.
  auto it = body.is_object() ? body.find(key) : body.end();
  if (it == body.end()) {
    error = invalid_args_text(key, cmd,
                              "command " + cmd + " missing required key " + std::string(key));
    return nullptr;
  }
  return &*it;
}

std::string wrong_type(const Invocation& call, std::string_view key, const Json& value,
                       std::string_view expected) {
  return invalid_args_text(
      key, call.command,
      "invalid type: " + describe_json_value(value) + ", expected " + std::string(expected));
}

}  // namespace

StringArg read_string_arg(const Invocation& call, std::string_view key) {
  StringArg arg;
  const Json* value = find_arg(call, key, arg.error);
  if (!value) return arg;
  if (!value->is_string()) {
    // For key path of command exists and body {"path": 5}, the error reads: invalid args `path`
    // for command `exists`: invalid type: integer `5`, expected a string.
    arg.error = wrong_type(call, key, *value, "a string");
    return arg;
  }
  arg.value = value->get<std::string>();
  return arg;
}

BoolArg read_bool_arg(const Invocation& call, std::string_view key) {
  BoolArg arg;
  const Json* value = find_arg(call, key, arg.error);
  if (!value) return arg;
  if (!value->is_boolean()) {
    arg.error = wrong_type(call, key, *value, "a boolean");
    return arg;
  }
  arg.value = value->get<bool>();
  return arg;
}

}  // namespace orlune
