/*
 * Maps how the folder dialog ended, or what a test scripted, to the page's answer, and picks the
 * folder the dialog opens in.
 */
#include "platform/folder_choice.h"

namespace orlune::platform {

std::optional<std::string> chosen_folder(int response, const char* filename) {
  if (response != kDialogAccepted || !filename) return std::nullopt;
  return std::string(filename);
}

std::string start_folder(const std::optional<std::string>& default_path, std::string_view home) {
  // An empty default path counts as none, so the dialog opens in the home folder.
  if (default_path && !default_path->empty()) return *default_path;
  return std::string(home);
}

std::optional<std::string> scripted_folder(std::optional<std::string> scripted) {
  if (scripted && scripted->empty()) return std::nullopt;
  return scripted;
}

}  // namespace orlune::platform
