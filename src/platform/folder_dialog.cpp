/*
 * Builds the folder chooser and turns its response into the page's single answer. pick_folder
 * answers at once from a scripted answer when one is set; otherwise it builds the dialog, moves
 * the callback into a FolderAnswer owned by the response handler, and shows the dialog. A
 * FolderAnswer calls back at most once, and if it is destroyed unanswered it answers with a
 * cancel.
 */
#include "platform/folder_dialog.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/folder_choice.h"
#include "platform/shell_impl.h"

namespace orlune::platform {
namespace {

// Compile-time check that folder_choice.h's numbers, kept there without GTK, are the toolkit's
// responses.
static_assert(kDialogAccepted == GTK_RESPONSE_ACCEPT &&
              kDialogDeleted == GTK_RESPONSE_DELETE_EVENT &&
              kDialogCancelled == GTK_RESPONSE_CANCEL);

// The dialog's one answer. A dialog destroyed without a response (its window closed) still
// answers, as a cancel, when its handler goes.
class FolderAnswer {
 public:
  explicit FolderAnswer(std::function<void(std::optional<std::string>)> done)
      : done_(std::move(done)) {}
  FolderAnswer(const FolderAnswer&) = delete;
  FolderAnswer& operator=(const FolderAnswer&) = delete;
  // The source is left empty, so only the moved-to answer can still call back or cancel on
  // destruction.
  FolderAnswer(FolderAnswer&& o) noexcept : done_(std::exchange(o.done_, nullptr)) {}
  FolderAnswer& operator=(FolderAnswer&&) = delete;
  ~FolderAnswer() {
    // Cancels only when never given and not moved from: give() has emptied done_ in those cases.
    guarded("folder dialog", [&] { give(std::nullopt); });
  }

  void give(std::optional<std::string> folder) {
    if (auto done = std::exchange(done_, nullptr)) done(std::move(folder));
  }

 private:
  std::function<void(std::optional<std::string>)> done_;
};

}  // namespace

GtkWidget* new_folder_dialog(const FolderDialogOptions& options, GtkWindow* parent) {
  GtkWidget* dialog = gtk_file_chooser_dialog_new(options.title ? options.title->c_str() : nullptr,
                                                  parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
                                                  "_Cancel", GTK_RESPONSE_CANCEL, "_Select",
                                                  GTK_RESPONSE_ACCEPT, nullptr);
  if (!dialog) return nullptr;
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog),
                                      start_folder(options.default_path, g_get_home_dir()).c_str());
  if (options.can_create_directories) {
    gtk_file_chooser_set_create_folders(GTK_FILE_CHOOSER(dialog), *options.can_create_directories);
  }
  return dialog;
}

void Platform::Impl::pick_folder(FolderDialogOptions options,
                                 std::function<void(std::optional<std::string>)> done) {
  // The dialog is skipped entirely, and the answer arrives before this returns.
  if (scripted_pick) {
    done(scripted_folder(*scripted_pick));
    return;
  }
  GtkWidget* dialog = new_folder_dialog(options, window ? GTK_WINDOW(window) : nullptr);
  if (!dialog) {
    done(std::nullopt);
    return;
  }
  connect_signal(dialog, "response", "folder dialog",
                 [answer = FolderAnswer(std::move(done))](GtkDialog* d, gint response) mutable {
                   // Only an accepted response reads a filename; every other response ends as a
                   // cancel in chosen_folder.
                   char* path = response == GTK_RESPONSE_ACCEPT
                                    ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d))
                                    : nullptr;
                   std::optional<std::string> chosen = chosen_folder(response, path);
                   g_free(path);
                   // Taken out first: destroying the dialog lets go of this handler.
                   FolderAnswer mine = std::move(answer);
                   gtk_widget_destroy(GTK_WIDGET(d));
                   // Given from the local copy after the destroy, so the callback gets the real
                   // choice once and no cancel follows.
                   mine.give(std::move(chosen));
                 });
  gtk_widget_show(dialog);
}

}  // namespace orlune::platform
