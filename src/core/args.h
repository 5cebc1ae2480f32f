// Argument reading shared by the shell's own commands and the services: the texts of a call
// whose arguments do not fit the command.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "core/invocation.h"

namespace orlune {

// "invalid args `<key>` for command `<command>`: <inner>"
std::string invalid_args_text(std::string_view key, std::string_view command,
                              std::string_view inner);

// The JSON reader's description of a value, as used in "invalid type: <desc>, expected <x>":
// "integer `5`", "string \"a\"", "boolean `true`", "null", "sequence", "map", ...
std::string describe_json_value(const Json& value);

// Reads the string argument `key` of `call`. On failure returns the full invalid-args text:
// bytes payload, missing key (also for a body that is not an object), or a type error.
struct StringArg {
  std::string value;
  std::string error;  // empty on success
  [[nodiscard]] bool ok() const { return error.empty(); }
};
StringArg read_string_arg(const Invocation& call, std::string_view key);

// Reads the boolean argument `key` of `call`, with the same failure texts ("expected a boolean").
struct BoolArg {
  bool value = false;
  std::string error;  // empty on success
  [[nodiscard]] bool ok() const { return error.empty(); }
};
BoolArg read_bool_arg(const Invocation& call, std::string_view key);

}  // namespace orlune
