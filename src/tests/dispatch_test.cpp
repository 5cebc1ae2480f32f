/*
 * Tests the app's own command handler directly, without a channel. Each dispatch builds a
 * CommandCall whose Reply stores the outcome, then records whether the handler took the call.
 * greet and set_close_guard are checked for argument parsing and their exact error texts, and
 * close_window for the order of its answer and the close. Every other name must be declined
 * without an answer. A FakeWindow records the requests each command makes of the window.
 */
#include "app/dispatch.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/testing/fake_window.h"

namespace orlune {
namespace {

// taken is the handler's return value. outcome is set only if the reply was sent.
struct Result {
  bool taken = false;
  std::optional<Outcome> outcome;
};

Result dispatch(const std::string& command, Body body, testing::FakeWindow& window) {
  Result r;
  // The reply captures r by reference, so these tests see only answers sent before the handler
  // returns.
  auto reply = std::make_shared<Reply>([&r](Outcome o) { r.outcome = std::move(o); });
  CommandCall call;
  // key and command hold the same name, as for an app command without a service prefix.
  call.invocation.key = command;
  call.invocation.command = command;
  call.invocation.body = std::move(body);
  call.reply = reply;
  r.taken = app_command_handler(window)(std::move(call));
  return r;
}

// Gives each greet call a fresh window and also checks that the command made no window request.
Result greet(const std::string& command, Body body) {
  testing::FakeWindow window;
  Result r = dispatch(command, std::move(body), window);
  EXPECT_TRUE(window.asked.empty()) << command;
  return r;
}

// Expects outcome to be set and to hold an error.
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
  // The name is inserted verbatim, including empty names, non-ASCII text and surrounding spaces.
  for (const auto& c : cases) {
    auto r = greet("greet", Json{{"name", c.name}});
    ASSERT_TRUE(r.taken) << c.name;
    ASSERT_TRUE(r.outcome && !r.outcome->is_error()) << c.name;
    EXPECT_EQ(std::get<Json>(r.outcome->value()), c.answer) << c.name;
  }
}

TEST(dispatch_test, bad_arguments_are_rejected_with_the_invalid_args_text) {
  const std::string frame = "invalid args `name` for command `greet`: ";
  // Every bad body is still taken and answered with an error: a fixed frame naming the argument
  // and command, then an inner reason.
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
  // A missing key, a non-object body and a key that differs only in case all give the same
  // missing-key text. A wrong type names its JSON kind and, for scalars, its value.
  for (auto& c : cases) {
    auto r = greet("greet", c.body);
    ASSERT_TRUE(r.taken) << c.label;
    ASSERT_TRUE(r.outcome && r.outcome->is_error()) << c.label;
    EXPECT_EQ(error_text(r), frame + c.inner) << c.label;
  }
}

// Matching is exact and case-sensitive. Different case, trailing spaces, prefixes and plugin:
// forms are all declined and left unanswered.
TEST(dispatch_test, other_names_are_declined_unanswered) {
  for (const char* name : {"Greet", "greet ", "greeting", "gree", "", "plugin:greet", "close",
                           "Close_window", "set_close_guard ", "plugin:close_window"}) {
    auto r = greet(name, Json{{"name", "x"}});
    EXPECT_FALSE(r.taken) << name;
    EXPECT_FALSE(r.outcome.has_value()) << name;
  }
}

TEST(dispatch_test, the_close_guard_is_armed_and_disarmed_and_answered_with_null) {
  testing::FakeWindow window;
  // Each call asks the window to arm or disarm in turn and answers null.
  for (bool armed : {true, false, true}) {
    auto r = dispatch("set_close_guard", Json{{"armed", armed}}, window);
    ASSERT_TRUE(r.taken) << armed;
    ASSERT_TRUE(r.outcome && !r.outcome->is_error()) << armed;
    EXPECT_EQ(std::get<Json>(r.outcome->value()), Json(nullptr)) << armed;
  }
  EXPECT_EQ(window.asked, (std::vector<std::string>{"arm", "disarm", "arm"}));

  // Members beside `armed` are ignored, as greet ignores those beside `name`.
  auto r = dispatch("set_close_guard", Json{{"armed", false}, {"why", "saved"}}, window);
  ASSERT_TRUE(r.outcome && !r.outcome->is_error());
  // The extra member did not stop the disarm request.
  EXPECT_EQ(window.asked.back(), "disarm");
}

TEST(dispatch_test, a_close_guard_without_a_boolean_is_refused_and_changes_nothing) {
  const std::string frame = "invalid args `armed` for command `set_close_guard`: ";
  struct Case {
    const char* label;
    Body body;
    std::string inner;
  } cases[] = {
      {"empty object", Json::object(), "command set_close_guard missing required key armed"},
      {"not an object", Json::array({true}), "command set_close_guard missing required key armed"},
      {"null body", Json(nullptr), "command set_close_guard missing required key armed"},
      {"other key", Json{{"Armed", true}}, "command set_close_guard missing required key armed"},
      {"string", Json{{"armed", "true"}}, "invalid type: string \"true\", expected a boolean"},
      {"integer", Json{{"armed", 1}}, "invalid type: integer `1`, expected a boolean"},
      {"null", Json{{"armed", nullptr}}, "invalid type: null, expected a boolean"},
      {"object", Json{{"armed", Json::object()}}, "invalid type: map, expected a boolean"},
      {"bytes", Bytes{1},
       "command set_close_guard expected a value for key armed but the IPC call used a bytes "
       "payload"},
  };
  // One window is shared by all cases, so an empty asked at the end shows that no refused case
  // reached the window.
  testing::FakeWindow window;
  for (auto& c : cases) {
    auto r = dispatch("set_close_guard", c.body, window);
    ASSERT_TRUE(r.taken) << c.label;
    ASSERT_TRUE(r.outcome && r.outcome->is_error()) << c.label;
    EXPECT_EQ(error_text(r), frame + c.inner) << c.label;
  }
  EXPECT_TRUE(window.asked.empty());
}

// close_window ignores its body, even a bytes body. It must send its null answer before asking the
// window to close; the reply checks that asked is still empty when it runs.
TEST(dispatch_test, close_window_answers_null_before_it_closes_whatever_its_arguments) {
  for (Body body : {Body(Json::object()), Body(Json(nullptr)), Body(Bytes{1, 2})}) {
    testing::FakeWindow window;
    Result r;
    auto reply = std::make_shared<Reply>([&](Outcome o) {
      EXPECT_TRUE(window.asked.empty()) << "answered after the close";
      r.outcome = std::move(o);
    });
    CommandCall call;
    call.invocation.key = call.invocation.command = "close_window";
    call.invocation.body = std::move(body);
    call.reply = reply;
    // dispatch_command takes the window directly and returns true because it took the call.
    EXPECT_TRUE(dispatch_command(std::move(call), window));
    ASSERT_TRUE(r.outcome && !r.outcome->is_error());
    EXPECT_EQ(std::get<Json>(r.outcome->value()), Json(nullptr));
    EXPECT_EQ(window.asked, std::vector<std::string>{"close"});
  }
}

}  // namespace
}  // namespace orlune
