/*
 * Checks the pure decisions behind the folder chooser: when a dialog response and a filename
 * amount to a chosen folder, which folder the dialog starts in, and how a scripted answer maps to
 * a choice. The first two tests run a table of labelled rows, so a failure names its row.
 */
#include "platform/folder_choice.h"

#include <gtest/gtest.h>

namespace orlune::platform {
namespace {

// Only kDialogAccepted together with a non-null filename yields that folder; the cancelled,
// deleted and raw-number rows give nullopt even though a filename is present.
TEST(folder_choice_test, only_an_accepted_dialog_with_a_folder_chooses_it) {
  struct Case {
    const char* label;
    int response;
    const char* filename;
    std::optional<std::string> chosen;
  } cases[] = {
      {"accepted", kDialogAccepted, "/home/u/projet", "/home/u/projet"},
      {"accepted without a folder", kDialogAccepted, nullptr, std::nullopt},
      {"cancel button", kDialogCancelled, "/home/u/projet", std::nullopt},
      {"escape", kDialogDeleted, "/home/u/projet", std::nullopt},
      {"no response", -1, "/home/u/projet", std::nullopt},
      {"ok button", -5, "/home/u/projet", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(chosen_folder(c.response, c.filename), c.chosen) << c.label;
}

// An absent or empty default path falls back to the home folder passed in; any other path, even
// "/" or one with spaces and a trailing slash, comes back unchanged.
TEST(folder_choice_test, the_dialog_opens_in_the_named_folder_else_in_the_home_folder) {
  struct Case {
    const char* label;
    std::optional<std::string> default_path;
    std::string start;
  } cases[] = {
      {"none named", std::nullopt, "/home/u"},
      {"an empty path", std::string(), "/home/u"},
      {"a folder", std::string("/w/Maison"), "/w/Maison"},
      {"the root", std::string("/"), "/"},
      {"a name with spaces", std::string("/w/Ma maison/"), "/w/Ma maison/"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(start_folder(c.default_path, "/home/u"), c.start) << c.label;
}

// An empty scripted string counts the same as no answer: both give nullopt.
TEST(folder_choice_test, a_scripted_empty_answer_is_a_cancel) {
  EXPECT_EQ(scripted_folder(std::string("/w/projet")), "/w/projet");
  EXPECT_EQ(scripted_folder(std::string()), std::nullopt);
  EXPECT_EQ(scripted_folder(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace orlune::platform
