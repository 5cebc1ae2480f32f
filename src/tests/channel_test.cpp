/*
 * Drives a Channel end to end. The fixture registers two services and wires in the app's
 * dispatcher and a fake window. It also replaces the main loop and the task runtime with queues
 * that the test drains by hand. Each call() builds an IncomingCall, hands it to process(), and
 * records both what process() returned and every answer the reply callback delivers. Sync commands
 * and refusals answer inside process(). Async commands wait in runner, then post their answer to
 * loop, so the order of draining decides when an answer appears. Separate tests cover origin
 * classification and Reply's single delivery.
 */
#include "channel/channel.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/dispatch.h"
#include "core/testing/fake_window.h"
#include "orlune/context/permission_table.h"

namespace orlune {
namespace {

// Holds what is posted to the main loop or spawned on the task runtime until the test drains
// it, so a test decides when each side runs.
class TaskQueue final : public MainLoop, public TaskRunner {
 public:
  // post and spawn feed the same kind of queue, so one class can stand for either side. The
  // fixture keeps one instance per role so a test can tell which side a task went to.
  void post(std::function<void()> task) override { tasks.push_back(std::move(task)); }
  void spawn(std::function<void()> task) override { tasks.push_back(std::move(task)); }
  // Runs tasks in FIFO order until the queue is empty, including tasks that a running task
  // enqueues. Each task is moved out and popped before it runs, so it is no longer in the deque
  // when it adds more.
  void drain() {
    while (!tasks.empty()) {
      auto t = std::move(tasks.front());
      tasks.pop_front();
      t();
    }
  }
  std::deque<std::function<void()>> tasks;
};

// The JSON library's destructor allocates (and may throw bad_alloc) to take a nested value
// apart; nothing in this struct can change that.
// NOLINTNEXTLINE(bugprone-exception-escape)
struct Answer {
  bool ok = false;
  Json value;
};

class ChannelTest : public ::testing::Test {
 protected:
  // Permissions come from the generated command permission table. The refusal test below shows
  // only through its results which keys that table grants.
  ChannelTest()
      : permissions_(context::PermissionState{{}, context::build_command_permission_table()}) {
    Service fs;
    fs.name = "fs";
    // exists is sync and records its invocation, so a test can inspect exactly what the handler
    // received.
    fs.commands.push_back({"exists", Execution::sync, [this](Invocation& inv) {
                             seen.push_back(inv);
                             return Outcome::json(true);
                           }});
    // read_text_file is async and answers with raw bytes, which exercises the Bytes branch of the
    // answer conversion in call().
    fs.commands.push_back({"read_text_file", Execution::async, [this](Invocation& inv) {
                             seen.push_back(inv);
                             return Outcome::bytes({104, 105});
                           }});
    // remove throws instead of returning. This checks that the exception's text becomes an error
    // answer.
    fs.commands.push_back({"remove", Execution::async, [](Invocation&) -> Outcome {
                             throw std::runtime_error("disk on fire");
                           }});
    registry_.add(std::move(fs));
    Service dialog;
    dialog.name = "dialog";
    // dialog|open gives the remote-origin refusal case a service and command that exist, so that
    // case is refused only for its page.
    dialog.commands.push_back(
        {"open", Execution::async, [](Invocation&) { return Outcome::json(nullptr); }});
    registry_.add(std::move(dialog));

    ChannelSetup s;
    // Every call must carry this key. call() passes it by default, and the wrong-key test passes
    // other keys.
    s.invoke_key = "right-key";
    s.services = &registry_;
    s.app_handler = app_command_handler(window_);
    s.permissions = &permissions_;
    s.main_loop = &loop;
    s.tasks = &runner;
    // Pages whose origin is one of these count as local. Any other URL is remote for the
    // permission check.
    s.local_origins = {"orlune://localhost", "orlune-ipc://localhost"};
    // Collects log lines so a test can count them and check what they leave out.
    s.log_error = [this](std::string_view line) { log.emplace_back(line); };
    // channel_ is declared after registry_ and permissions_, so it is destroyed before the objects
    // it points to.
    channel_.emplace(std::move(s));
  }

  // Processes one call; returns the answers delivered so far for it.
  std::vector<Answer>& call(std::string key, Json args = Json::object(),
                            std::string origin = "orlune://localhost",
                            std::string invoke_key = "right-key") {
    IncomingCall c;
    c.wire.key = std::move(key);
    c.wire.invoke_key = std::move(invoke_key);
    c.wire.body = std::move(args);
    // Added under a lowercase name so the sync test can look it up in a different case.
    c.wire.headers.add("x-extra", "1");
    c.window_label = "main";
    c.webview_label = "main";
    c.page_url = std::move(origin);
    // answers is a deque so that slot stays valid as later calls append. A vector could move
    // earlier entries and leave the callback's pointer dangling.
    answers.emplace_back();
    auto* slot = &answers.back();
    // process() returns whether the call will ever be answered. The callback runs either now or
    // later, when a queue is drained.
    taken.push_back(channel_->process(std::move(c), [slot](const Outcome& o) {
      Answer a;
      // Every answer is turned into Json so tests can compare it directly. Json stays as it is,
      // Bytes become an array of numbers (bytes {104,105} become [104,105]), and errors keep only
      // their text.
      a.ok = !o.is_error();
      std::visit(
          [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Json>)
              a.value = v;
            else if constexpr (std::is_same_v<T, Bytes>)
              a.value = Json(v);
            else
              a.value = v.text;
          },
          o.value());
      slot->push_back(std::move(a));
    }));
    // The vector may still be empty here. It fills in later, once the queues are drained.
    return *slot;
  }

  // loop and runner are public so tests can drain them and look at what is waiting in each.
  TaskQueue loop;
  TaskQueue runner;
  std::vector<std::string> log;
  std::vector<Invocation> seen;
  std::deque<std::vector<Answer>> answers;
  std::vector<bool> taken;  // what process() said of each call

 protected:
  testing::FakeWindow window_;

 private:
  ServiceRegistry registry_;
  context::PermissionCheck permissions_;
  std::optional<Channel> channel_;
};

// One expected refusal: the key, the page URL it comes from, and the exact error text.
struct Refused {
  const char* key;
  const char* origin;
  const char* text;
};

TEST_F(ChannelTest, refusals_are_answered_at_once_with_their_text) {
  // Each case must be refused before process() returns, with exactly one error answer. A missing
  // command keeps only the name after the bar, while the app fallback echoes the whole key,
  // including case and spaces.
  const Refused cases[] = {
      // Permission step first: unlisted keys never reach routing.
      {"plugin:fs|copy_file", "orlune://localhost",
       "Command plugin:fs|copy_file not allowed by ACL"},
      {"plugin:fs", "orlune://localhost", "Command plugin:fs not allowed by ACL"},
      {"plugin:fs|exists|more", "orlune://localhost",
       "Command plugin:fs|exists|more not allowed by ACL"},
      {"plugin:nosuch|x", "orlune://localhost", "Command plugin:nosuch|x not allowed by ACL"},
      {"plugin:dialog|open", "https://example.com",
       "Command plugin:dialog|open not allowed by ACL"},
      {"plugin:fs|exists", "orlune://localhost.evil.example",
       "Command plugin:fs|exists not allowed by ACL"},
      // Granted, but no such service.
      {"plugin:tray|new", "orlune://localhost", "plugin tray not found"},
      // Granted, service lacks the command: its name alone.
      {"plugin:fs|scope-app-index", "orlune://localhost", "Command scope-app-index not found"},
      // Not a service key: the app's dispatcher declines it.
      {"Greet", "orlune://localhost", "Command Greet not found"},
      {"greet ", "orlune://localhost", "Command greet  not found"},
      {"PLUGIN:fs|exists", "orlune://localhost", "Command PLUGIN:fs|exists not found"},
      {"", "orlune://localhost", "Command  not found"},
  };
  for (const auto& c : cases) {
    auto& got = call(c.key, Json::object(), c.origin);
    ASSERT_EQ(got.size(), 1u) << c.key;
    EXPECT_FALSE(got[0].ok) << c.key;
    EXPECT_EQ(got[0].value, c.text) << c.key;
  }
  // No handler ran and no task was spawned, so every refusal was decided before dispatch.
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(runner.tasks.empty());
}

// greet is handled by the app dispatcher and succeeds even from a remote page. Its answer is
// "Hello, " plus the name, followed by kGreetClosing.
TEST_F(ChannelTest, greet_needs_no_grant_even_from_a_remote_page) {
  auto& local = call("greet", {{"name", "abc"}});
  ASSERT_EQ(local.size(), 1u);
  EXPECT_TRUE(local[0].ok);
  EXPECT_EQ(local[0].value, std::string("Hello, abc") + std::string(kGreetClosing));
  auto& remote = call("greet", {{"name", "x"}}, "https://example.com/page");
  ASSERT_EQ(remote.size(), 1u);
  EXPECT_TRUE(remote[0].ok);
}

TEST_F(ChannelTest, the_window_commands_need_no_grant_and_reach_the_window) {
  auto& arm = call("set_close_guard", {{"armed", true}});
  auto& close = call("close_window");
  ASSERT_EQ(arm.size(), 1u);
  ASSERT_EQ(close.size(), 1u);
  EXPECT_TRUE(arm[0].ok && arm[0].value.is_null());
  EXPECT_TRUE(close[0].ok && close[0].value.is_null());
  // The fake window records each request in order, so asked shows that the guard was armed before
  // the close.
  EXPECT_EQ(window_.asked, (std::vector<std::string>{"arm", "close"}));
}

// A mismatched key gets no answer at all, even after both queues drain, and that includes a strict
// prefix of the right key. Each such call logs one line, and the first line names neither the
// right key nor the wrong one.
TEST_F(ChannelTest, wrong_invoke_key_gets_no_answer_and_one_log_line) {
  auto& got = call("greet", {{"name", "abc"}}, "orlune://localhost", "wrong-key");
  auto& prefix = call("plugin:fs|exists", Json::object(), "orlune://localhost", "right-ke");
  loop.drain();
  runner.drain();
  EXPECT_TRUE(got.empty());
  EXPECT_TRUE(prefix.empty());
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].find("right-key"), std::string::npos);
  EXPECT_EQ(log[0].find("wrong-key"), std::string::npos);
  EXPECT_TRUE(seen.empty());
}

// Refusals still count as taken because they are answered. Only the wrong-key call is reported as
// not taken.
TEST_F(ChannelTest, process_tells_which_calls_will_never_be_answered) {
  // The platform parks the calls reported as not taken; every other one is answered once.
  call("greet", {{"name", "abc"}});
  call("plugin:fs|read_text_file", {{"path", "/x"}});
  call("plugin:fs|copy_file", Json::object());
  call("plugin:nothere|x", Json::object());
  call("Greet", Json::object());
  call("greet", Json::object(), "orlune://localhost", "wrong-key");
  loop.drain();
  runner.drain();
  // loop is drained a second time because the async read posts its answer there only after it has
  // run on the pool.
  loop.drain();
  EXPECT_EQ(taken, (std::vector<bool>{true, true, true, true, true, false}));
  // Every call except the last got exactly one answer.
  for (std::size_t i = 0; i + 1 < answers.size(); ++i) EXPECT_EQ(answers[i].size(), 1u) << i;
  EXPECT_TRUE(answers.back().empty());
}

// No queue is drained in this test, so the answer must already be there when call() returns.
TEST_F(ChannelTest, sync_command_answers_before_process_returns) {
  auto& got = call("plugin:fs|exists", {{"path", "/x"}});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0].ok);
  EXPECT_EQ(got[0].value, true);
  // The handler sees the command name after the bar, the full key, the window label and the body.
  // Its headers are looked up regardless of case, and this grant gives an empty command scope.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].command, "exists");
  EXPECT_EQ(seen[0].key, "plugin:fs|exists");
  EXPECT_EQ(seen[0].window_label, "main");
  EXPECT_EQ(std::get<Json>(seen[0].body), Json({{"path", "/x"}}));
  ASSERT_NE(seen[0].headers.find("X-Extra"), nullptr);
  EXPECT_TRUE(seen[0].command_scope.allow.empty());
}

TEST_F(ChannelTest, async_command_runs_on_the_pool_and_answers_through_the_loop_once) {
  auto& got = call("plugin:fs|read_text_file", {{"path", "/x"}});
  EXPECT_TRUE(got.empty());
  ASSERT_EQ(runner.tasks.size(), 1u);
  runner.drain();
  EXPECT_TRUE(got.empty()) << "answers go through the main loop";
  // The pool task posted exactly one answer onto the main loop.
  ASSERT_EQ(loop.tasks.size(), 1u);
  loop.drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0].ok);
  EXPECT_EQ(got[0].value, Json::parse("[104,105]"));
}

// The handler's runtime_error arrives as one error answer carrying its message, once both queues
// are drained.
TEST_F(ChannelTest, a_throwing_handler_is_answered_with_its_text) {
  auto& got = call("plugin:fs|remove", {{"path", "/x"}});
  runner.drain();
  loop.drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FALSE(got[0].ok);
  EXPECT_EQ(got[0].value, "disk on fire");
}

// A Channel built with only permissions, services and origins is enough for origin_of.
TEST(channel_origin_test, local_origins_are_the_app_and_its_schemes) {
  context::PermissionCheck perms(
      context::PermissionState{{}, context::build_command_permission_table()});
  ServiceRegistry reg;
  ChannelSetup s;
  s.permissions = &perms;
  s.services = &reg;
  s.local_origins = {"orlune://localhost", "orlune-ipc://localhost"};
  Channel ch(std::move(s));
  using K = context::CallOrigin::Kind;
  // A page is local when its origin equals a listed one, so a path is allowed. A port, another
  // scheme or an empty URL makes it remote, and the URL is kept unchanged in the result.
  EXPECT_EQ(ch.origin_of("orlune://localhost").kind, K::Local);
  EXPECT_EQ(ch.origin_of("orlune://localhost/index.html").kind, K::Local);
  EXPECT_EQ(ch.origin_of("orlune-ipc://localhost").kind, K::Local);
  EXPECT_EQ(ch.origin_of("orlune://localhost:8080").kind, K::Remote);
  EXPECT_EQ(ch.origin_of("http://localhost").kind, K::Remote);
  EXPECT_EQ(ch.origin_of("").kind, K::Remote);
  EXPECT_EQ(ch.origin_of("https://example.com/a").url, "https://example.com/a");
}

// send() reports whether it delivered. After the first answer, later sends return false and do not
// call the callback.
TEST(reply_test, only_the_first_answer_is_delivered) {
  int delivered = 0;
  Reply r([&](const Outcome&) { ++delivered; });
  EXPECT_TRUE(r.send(Outcome::json(1)));
  EXPECT_FALSE(r.send(Outcome::error("late")));
  EXPECT_EQ(delivered, 1);
  EXPECT_TRUE(r.answered());
}

}  // namespace
}  // namespace orlune
