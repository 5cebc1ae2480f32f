// What `run` gets from register_services: the three services in order, their page scripts, the
// commands each answers and on which thread, and the drop handling that feeds the file scope.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "channel/channel.h"
#include "core/service.h"
#include "core/testing/fake_host.h"
#include "orlune/context/permission_table.h"
#include "test_support.h"

namespace orlune::services {
namespace {

using namespace orlune::services::testing;

TEST(register_test, opener_dialog_and_fs_in_that_order) {
  orlune::testing::FakeHost host;
  ServiceRegistry registry;
  register_services(registry, host);

  std::vector<std::string> names;
  for (const auto& s : registry.services()) names.push_back(s.name);
  EXPECT_EQ(names, (std::vector<std::string>{"opener", "dialog", "fs"}));

  // The link-click script first, then the dialog's; the file system has none.
  const auto scripts = registry.page_scripts();
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_NE(scripts[0].find("plugin:opener|open_url"), std::string::npos);
  EXPECT_NE(scripts[1].find("plugin:dialog|message"), std::string::npos);
}

TEST(register_test, dropped_files_and_folders_join_the_scope) {
  TempDir tmp;
  make_dir(tmp / "dropped/a/b");
  write_file(tmp / "single.json", "{}");
  write_file(tmp / "neighbour.json", "{}");
  orlune::testing::FakeHost host;
  ServiceRegistry registry;
  register_services(registry, host);
  auto exists = [&](const std::string& path) {
    Invocation call = json_call("exists", {{"path", path}});
    return registry.find("fs")->commands.at(0).handler(call);
  };

  EXPECT_EQ(error_of(exists(tmp / "single.json")), "forbidden path: " + (tmp / "single.json"));
  host.drop({tmp / "dropped", tmp / "single.json"});
  EXPECT_EQ(json_of(exists(tmp / "single.json")), true);
  EXPECT_EQ(json_of(exists(tmp / "dropped/a/b")), true);
  EXPECT_EQ(json_of(exists(tmp / "dropped/a/b/new.json")), false);
  EXPECT_EQ(error_of(exists(tmp / "neighbour.json")),
            "forbidden path: " + (tmp / "neighbour.json"));
}

// A worker thread per task, as the task runtime would give; joined at the end of the test.
class ThreadRunner final : public TaskRunner {
 public:
  ~ThreadRunner() override {
    for (auto& t : threads_) t.join();
  }
  void spawn(std::function<void()> task) override { threads_.emplace_back(std::move(task)); }

 private:
  std::vector<std::thread> threads_;
};

struct RouteCase {
  const char* key;
  Body body;
  const char* path_header;  // write_text_file's; nullptr: none
  bool on_ui_thread;        // answered inside the call processing, as synchronous commands are
  bool ok;
  Json answer;  // the result, or the error text
};

// Through the channel and the real permission table, as the page reaches them: each command the
// page uses answers on its own thread, and a granted name that no service has is declined.
TEST(register_test, each_command_answers_on_its_thread_and_the_others_are_declined) {
  orlune::testing::FakeHost host;
  const auto opener_scope = context::build_command_permission_table().global_scope("opener");
  host.scopes["opener"] = ScopeEntries{opener_scope.allow, opener_scope.deny};
  host.script_pick("/picked");
  ServiceRegistry registry;
  register_services(registry, host);
  context::PermissionCheck permissions(
      context::PermissionState{{}, context::build_command_permission_table()});
  ThreadRunner workers;
  ChannelSetup setup;
  setup.invoke_key = "key";
  setup.services = &registry;
  setup.permissions = &permissions;
  setup.main_loop = &host.main_loop();
  setup.tasks = &workers;
  setup.local_origins = {"orlune://localhost"};
  Channel channel(std::move(setup));

  const std::string outside = "/nowhere/zones.config.json";
  const RouteCase cases[] = {
      {"plugin:fs|exists", Json{{"path", outside}}, nullptr, true, false,
       "forbidden path: " + outside},
      {"plugin:fs|remove", Json{{"path", outside}}, nullptr, true, false,
       "forbidden path: " + outside},
      {"plugin:fs|read_text_file", Json{{"path", outside}}, nullptr, false, false,
       "forbidden path: " + outside},
      {"plugin:fs|write_text_file", Bytes{'x'}, outside.c_str(), false, false,
       "forbidden path: " + outside},
      {"plugin:dialog|open", Json{{"options", {{"directory", true}}}}, nullptr, false, true,
       "/picked"},
      {"plugin:opener|open_url", Json{{"url", "https://example.com/"}}, nullptr, false, true,
       nullptr},
      // Granted to the page, but no service here answers them.
      {"plugin:dialog|message", Json::object(), nullptr, true, false, "Command message not found"},
      {"plugin:dialog|save", Json::object(), nullptr, true, false, "Command save not found"},
      {"plugin:opener|reveal_item_in_dir", Json::object(), nullptr, true, false,
       "Command reveal_item_in_dir not found"},
      {"plugin:fs|scope-app-index", Json::object(), nullptr, true, false,
       "Command scope-app-index not found"},
  };
  for (const auto& c : cases) {
    IncomingCall call;
    call.wire.key = c.key;
    call.wire.invoke_key = "key";
    call.wire.body = c.body;
    if (c.path_header) call.wire.headers.add("path", c.path_header);
    call.window_label = call.webview_label = "main";
    call.page_url = "orlune://localhost";
    std::optional<Outcome> answer;
    ASSERT_TRUE(channel.process(std::move(call), [&](Outcome o) { answer = std::move(o); }))
        << c.key;
    EXPECT_EQ(answer.has_value(), c.on_ui_thread) << c.key;
    // A worker's answer (and the folder dialog it waits for) comes through the main loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!answer && std::chrono::steady_clock::now() < deadline) {
      if (host.run_posted() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(answer) << c.key;
    EXPECT_EQ(!answer->is_error(), c.ok) << c.key;
    EXPECT_EQ(c.ok ? json_of(*answer) : Json(error_of(*answer)), c.answer) << c.key;
  }
  EXPECT_EQ(host.opened(), std::vector<std::string>{"https://example.com/"});
}

}  // namespace
}  // namespace orlune::services
