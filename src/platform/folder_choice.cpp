#include "platform/folder_choice.h"

namespace orlune::platform {

std::optional<std::string> chosen_folder(int response, const char* filename) {
  if (response != kDialogAccepted || !filename) return std::nullopt;
  return std::string(filename);
}

std::optional<std::string> scripted_folder(std::optional<std::string> scripted) {
  if (scripted && scripted->empty()) return std::nullopt;
  return scripted;
}

}  // namespace orlune::platform
