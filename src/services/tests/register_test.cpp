// What `run` gets from register_services: the three services in order, their page scripts and
// the drop handling that feeds the file scope.
#include <gtest/gtest.h>

#include "core/service.h"
#include "core/testing/fake_host.h"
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

  auto command = [&](std::string_view service, std::string_view name) -> const ServiceCommand* {
    for (const auto& c : registry.find(service)->commands) {
      if (c.name == name) return &c;
    }
    return nullptr;
  };
  ASSERT_NE(command("dialog", "open"), nullptr);
  EXPECT_EQ(command("dialog", "open")->execution, Execution::async);
  ASSERT_NE(command("opener", "open_url"), nullptr);
  EXPECT_EQ(command("opener", "open_url")->execution, Execution::async);
  // Granted but not answered natively: the channel says "Command <name> not found".
  for (auto [service, name] : {std::pair{"dialog", "message"}, {"dialog", "confirm"}, {"dialog", "ask"},
                               {"dialog", "save"}, {"opener", "reveal_item_in_dir"}}) {
    EXPECT_EQ(command(service, name), nullptr) << name;
  }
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
  EXPECT_EQ(error_of(exists(tmp / "neighbour.json")), "forbidden path: " + (tmp / "neighbour.json"));
}

}  // namespace
}  // namespace orlune::services
