// The folder chooser in a real display (the test runs under xvfb-run): where it opens.
#include "platform/folder_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace orlune::platform {
namespace {

namespace fs = std::filesystem;

// The home folder of this run, set before the toolkit first reads it (see main).
fs::path g_home;

// The chooser's folder once it is shown and has loaded one (null when it shows none).
std::optional<std::string> shown_folder(const FolderDialogOptions& options) {
  GtkWidget* dialog = new_folder_dialog(options, nullptr);
  EXPECT_NE(dialog, nullptr);
  if (!dialog) return std::nullopt;
  gtk_widget_show(dialog);
  const gint64 until = g_get_monotonic_time() + gint64{5} * G_USEC_PER_SEC;
  while (!gtk_widget_get_mapped(dialog) && g_get_monotonic_time() < until)
    g_main_context_iteration(nullptr, TRUE);
  // A few more turns for the chooser's own idle work once it is on screen.
  for (int i = 0; i < 50 && g_main_context_pending(nullptr); ++i)
    g_main_context_iteration(nullptr, FALSE);
  EXPECT_TRUE(gtk_widget_get_mapped(dialog));
  std::optional<std::string> folder;
  if (char* current = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog))) {
    folder = current;
    g_free(current);
  }
  gtk_widget_destroy(dialog);
  return folder;
}

TEST(folder_dialog_window_test, opens_in_the_home_folder_or_the_one_named) {
  const fs::path named = g_home / "Ma maison";
  fs::create_directories(named);
  struct Case {
    const char* label;
    std::optional<std::string> default_path;
    fs::path folder;
  } cases[] = {
      {"none named", std::nullopt, g_home},
      {"an empty path", std::string(), g_home},
      {"a folder", named.string(), named},
  };
  for (const auto& c : cases) {
    FolderDialogOptions options;
    options.default_path = c.default_path;
    const auto folder = shown_folder(options);
    ASSERT_TRUE(folder) << c.label << ": the chooser shows no folder";
    EXPECT_EQ(fs::path(*folder), c.folder) << c.label;
  }
}

}  // namespace
}  // namespace orlune::platform

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  char home[] = "/tmp/orlune-dialog-home-XXXXXX";
  if (!mkdtemp(home)) return 2;
  orlune::platform::g_home = std::filesystem::canonical(home);
  setenv("HOME", home, 1);
  setenv("GSETTINGS_BACKEND", "memory", 1);
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "no display: run under xvfb-run\n");
    return 2;
  }
  const int status = RUN_ALL_TESTS();
  std::filesystem::remove_all(home);
  return status;
}
