// The folder dialog: the worker waits while the UI thread shows the dialog, and a chosen folder
// is in the file scope before the answer.
#include "services/dialog_service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "core/testing/fake_host.h"
#include "services/fs_service.h"
#include "test_support.h"

namespace orlune::services {
namespace {

using namespace orlune::services::testing;

// The scope is shared by the dialog and the file system service, so a folder the dialog grants is
// what fs.exists checks against.
class dialog_service_test : public ::testing::Test {
 protected:
  // Runs "open" on a worker thread, as the channel does, while this thread plays the UI loop.
  Outcome open(Json body) {
    auto call = json_call("open", std::move(body));
    call.key = "plugin:dialog|open";
    std::unique_ptr<Outcome> answer;
    // The answer is written before done is set, and this thread reads it only after done and join,
    // so the Outcome is complete when it is moved out.
    std::atomic<bool> done{false};
    std::thread worker([&] {
      answer = std::make_unique<Outcome>(dialog.open(call));
      done = true;
    });
    // The dialog is posted to this thread, and the worker blocks until it runs. Without run_posted
    // here, dialog.open would never return and the loop would spin forever.
    while (!done) {
      host.run_posted();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    return std::move(*answer);
  }
  // A nullopt pick plays a cancelled dialog. Keys in extra override the defaults through update,
  // so a test can flip "multiple" or add "recursive".
  Outcome open_folder(std::optional<std::string> pick, const Json& extra = Json::object()) {
    host.script_pick(std::move(pick));
    Json options = {{"directory", true},
                    {"multiple", false},
                    {"title", "Sélectionner un dossier de projet Orlune"}};
    options.update(extra);
    return open({{"options", options}});
  }
  Outcome exists(const std::string& path) {
    auto call = json_call("exists", {{"path", path}});
    return fs.exists(call);
  }

  TempDir tmp;
  orlune::testing::FakeHost host;
  std::shared_ptr<FileScope> scope = std::make_shared<FileScope>();
  DialogService dialog{host, scope};
  FsService fs{host, scope};
};

// A file directly in the chosen folder is allowed, so exists answers false for a missing file
// instead of refusing. A file in a subfolder is still forbidden without "recursive".
TEST_F(dialog_service_test, a_chosen_folder_is_answered_and_enters_the_scope) {
  const std::string proj = tmp / "proj";
  make_dir(proj);
  make_dir(proj / "sub");
  EXPECT_EQ(json_of(open_folder(proj)), proj);
  EXPECT_EQ(json_of(exists(proj / "zones.config.json")), false);
  EXPECT_EQ(error_of(exists(proj / "sub/x.json")), "forbidden path: " + (proj / "sub/x.json"));

  ASSERT_EQ(host.dialogs().size(), 1u);
  const FolderDialogOptions shown = host.dialogs()[0];
  EXPECT_EQ(shown.window_label, "main");
  EXPECT_EQ(shown.title, "Sélectionner un dossier de projet Orlune");
  // Options the call leaves out reach the dialog unset, not as false or an empty path.
  EXPECT_EQ(shown.default_path, std::nullopt);
  EXPECT_EQ(shown.can_create_directories, std::nullopt);
}

TEST_F(dialog_service_test, a_cancelled_dialog_answers_null_and_grants_nothing) {
  EXPECT_EQ(json_of(open_folder(std::nullopt)), nullptr);
  EXPECT_EQ(error_of(exists(tmp / "zones.config.json")),
            "forbidden path: " + (tmp / "zones.config.json"));
  EXPECT_TRUE(scope->allowed_patterns().empty());
}

TEST_F(dialog_service_test, two_picks_keep_both_folders) {
  const std::string first = tmp / "first";
  const std::string second = tmp / "second";
  make_dir(first);
  make_dir(second);
  EXPECT_EQ(json_of(open_folder(first)), first);
  EXPECT_EQ(json_of(open_folder(second)), second);
  EXPECT_EQ(json_of(exists(first / "zones.config.json")), false);
  EXPECT_EQ(json_of(exists(second / "zones.config.json")), false);
}

// With "multiple" the answer is an array even for a single folder. With "recursive" a file two
// folders deep is allowed.
TEST_F(dialog_service_test, options_reach_the_dialog_and_shape_the_answer) {
  const std::string proj = tmp / "proj";
  make_dir(proj / "deep/er");
  auto answer = open_folder(proj, {{"multiple", true},
                                   {"recursive", true},
                                   {"defaultPath", tmp.path()},
                                   {"canCreateDirectories", false},
                                   {"filters", {{{"name", "JSON"}, {"extensions", {"json"}}}}}});
  EXPECT_EQ(json_of(answer), Json::array({proj}));
  EXPECT_EQ(json_of(exists(proj / "deep/er/x.json")), false);
  const FolderDialogOptions shown = host.dialogs().at(0);
  EXPECT_EQ(shown.default_path, tmp.path());
  EXPECT_EQ(shown.can_create_directories, false);
}

// A pick with "directory" false answers null like a cancelled dialog, and no dialog is ever shown.
TEST_F(dialog_service_test, a_file_pick_is_answered_as_a_dialog_that_cannot_be_shown) {
  EXPECT_EQ(json_of(open({{"options", {{"directory", false}}}})), nullptr);
  EXPECT_TRUE(host.dialogs().empty());
}

struct OptionsCase {
  const char* name;
  Body body;
  std::string expected;
};

class dialog_options_test : public dialog_service_test,
                            public ::testing::WithParamInterface<OptionsCase> {};

// Each malformed options case is refused before any dialog is shown, with the error text given in
// the case.
TEST_P(dialog_options_test, refuses_unreadable_options_without_a_dialog) {
  auto call = json_call("open", nullptr);
  call.body = GetParam().body;
  EXPECT_EQ(error_of(dialog.open(call)), GetParam().expected);
  EXPECT_TRUE(host.dialogs().empty());
}

// The last case sends a raw bytes body instead of JSON, and it is refused with its own message.
INSTANTIATE_TEST_SUITE_P(
    cases, dialog_options_test,
    ::testing::Values(
        OptionsCase{
            "missing", Json::object(),
            "invalid args `options` for command `open`: command open missing required key options"},
        OptionsCase{
            "not_an_object", Json{{"options", "x"}},
            "invalid args `options` for command `open`: invalid type: string \"x\", expected "
            "struct OpenDialogOptions"},
        OptionsCase{
            "title_not_text", Json{{"options", {{"directory", true}, {"title", 3}}}},
            "invalid args `options` for command `open`: invalid type: integer `3`, expected a string"},
        OptionsCase{
            "directory_not_boolean", Json{{"options", {{"directory", "yes"}}}},
            "invalid args `options` for command `open`: invalid type: string \"yes\", expected a boolean"},
        OptionsCase{
            "bytes", Bytes{1},
            "invalid args `options` for command `open`: command open expected a value for key "
            "options but the IPC call used a bytes payload"}),
    ParamName());

}  // namespace
}  // namespace orlune::services
