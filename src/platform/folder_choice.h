// What the folder dialog answers the page, from how the dialog ended. Plain code, tested
// without a display; shell.cpp checks that the response numbers are the toolkit's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orlune::platform {

// The toolkit's dialog responses that matter here (GtkResponseType).
inline constexpr int kDialogAccepted = -3;   // the select button
inline constexpr int kDialogDeleted = -4;    // Escape, or the dialog's window closed
inline constexpr int kDialogCancelled = -6;  // the cancel button

// The chosen folder, or nullopt for a cancel. Only an accepted dialog with a folder chooses one:
// Escape gives "deleted", not "cancelled", so everything but "accepted" is a cancel.
std::optional<std::string> chosen_folder(int response, const char* filename);

// The folder the dialog opens in: the one the call names, else the user's home folder. Left to
// the toolkit it opens on its "Recent" view, where a path typed in the location bar goes nowhere
// until another place is clicked.
std::string start_folder(const std::optional<std::string>& default_path, std::string_view home);

// The answer a test scripted for the folder picker: empty text stands for a cancel.
std::optional<std::string> scripted_folder(std::optional<std::string> scripted);

}  // namespace orlune::platform
