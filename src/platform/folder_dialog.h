// The folder chooser itself, apart from the answer it gives, so that a window test can open it.
// Internal to src/platform/.
#pragma once

#include <gtk/gtk.h>

#include "core/platform_api.h"

namespace orlune::platform {

// A modal folder chooser for `options`, transient for `parent` (may be null), not yet shown. It
// opens in start_folder() (folder_choice.h).
GtkWidget* new_folder_dialog(const FolderDialogOptions& options, GtkWindow* parent);

}  // namespace orlune::platform
