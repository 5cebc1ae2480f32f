#include "app/dispatch.h"

#include <gtest/gtest.h>

#include <optional>

namespace orlune {
namespace {

struct Result {
  bool taken = false;
  std::optional<Outcome> outcome;
};

Result greet(const std::string& command, Body body) {
  Result r;
  auto reply = std::make_shared<Reply>([&r](Outcome o) { r.outcome = std::move(o); });
  CommandCall call;
  call.invocation.key = command;
  call.invocation.command = command;
  call.invocation.body = std::move(body);
  call.reply = reply;
  r.taken = dispatch_command_once(std::move(call));
  return r;
}

std::string error_text(const Result& r) {
  return std::get<Outcome::Error>(r.outcome->value()).text;
}

TEST(dispatch_test, greet_answers_with_the_name_and_the_closing_sentence) {
  struct Case {
    const char* name;
    const char* answer;
  } cases[] = {
      {"abc", "Hello, abc! Greetings from the native app!"},
      {"", "Hello, ! Greetings from the native app!"},
      {"Zoë 🏠", "Hello, Zoë 🏠! Greetings from the native app!"},
      {"  spaced  ", "Hello,   spaced  ! Greetings from the native app!"},
  };
  for (const auto& c : cases) {
    auto r = greet("greet", Json{{"name", c.name}});
    ASSERT_TRUE(r.taken) << c.name;
    ASSERT_TRUE(r.outcome && !r.outcome->is_error()) << c.name;
    EXPECT_EQ(std::get<Json>(r.outcome->value()), c.answer) << c.name;
  }
}

TEST(dispatch_test, bad_arguments_are_rejected_with_the_invalid_args_text) {
  const std::string frame = "invalid args `name` for command `greet`: ";
  struct Case {
    const char* label;
    Body body;
    std::string inner;
  } cases[] = {
      {"empty object", Json::object(), "command greet missing required key name"},
      {"not an object", Json::array({1}), "command greet missing required key name"},
      {"null body", Json(nullptr), "command greet missing required key name"},
      {"other key", Json{{"Name", "x"}}, "command greet missing required key name"},
      {"integer", Json{{"name", 5}}, "invalid type: integer `5`, expected a string"},
      {"negative", Json{{"name", -5}}, "invalid type: integer `-5`, expected a string"},
      {"float", Json{{"name", 1.5}}, "invalid type: floating point `1.5`, expected a string"},
      {"bool", Json{{"name", true}}, "invalid type: boolean `true`, expected a string"},
      {"null", Json{{"name", nullptr}}, "invalid type: null, expected a string"},
      {"array", Json{{"name", Json::array()}}, "invalid type: sequence, expected a string"},
      {"object", Json{{"name", Json::object()}}, "invalid type: map, expected a string"},
      {"bytes", Bytes{104, 105},
       "command greet expected a value for key name but the IPC call used a bytes payload"},
  };
  for (auto& c : cases) {
    auto r = greet("greet", c.body);
    ASSERT_TRUE(r.taken) << c.label;
    ASSERT_TRUE(r.outcome && r.outcome->is_error()) << c.label;
    EXPECT_EQ(error_text(r), frame + c.inner) << c.label;
  }
}

TEST(dispatch_test, other_names_are_declined_unanswered) {
  for (const char* name : {"Greet", "greet ", "greeting", "gree", "", "plugin:greet"}) {
    auto r = greet(name, Json{{"name", "x"}});
    EXPECT_FALSE(r.taken) << name;
    EXPECT_FALSE(r.outcome.has_value()) << name;
  }
}

}  // namespace
}  // namespace orlune
