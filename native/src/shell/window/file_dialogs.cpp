// Open, folder and save dialogs with GtkFileChooserNative, which uses the desktop's own file
// chooser through its portal when there is one and GTK's dialog otherwise.
#include <filesystem>

#include "shell/window/window_app.h"

namespace quillbee::shell::window {
namespace {

using platform::FileDialogRequest;

// What one open dialog needs until it is answered. It lives on the heap because show() returns
// before the user responds; on_response drops the dialog's reference and deletes it.
struct Showing {
  GtkFileChooserNative* dialog;
  platform::FileDialogs::Done done;
};

// Runs `done` for every response: cancelling or closing the dialog gives an empty list, accepting
// gives the chosen paths.
void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* showing = static_cast<Showing*>(data);
  std::vector<std::string> paths;
  if (response == GTK_RESPONSE_ACCEPT) {
    // The list and its strings belong to the caller, so both are freed once the paths are copied.
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* f = files; f; f = f->next) paths.emplace_back(static_cast<char*>(f->data));
    g_slist_free_full(files, g_free);
  }
  // The callback is moved out before its holder is deleted and runs last, so it may open another
  // dialog without touching this one's state.
  auto done = std::move(showing->done);
  g_object_unref(showing->dialog);
  delete showing;
  done(std::move(paths));
}

void add_filters(GtkFileChooser* chooser, const FileDialogRequest& request) {
  for (const auto& filter : request.filters) {
    GtkFileFilter* f = gtk_file_filter_new();
    gtk_file_filter_set_name(f, filter.name.c_str());
    for (const auto& ext : filter.extensions)
      gtk_file_filter_add_pattern(f, platform::extension_pattern(ext).c_str());
    gtk_file_chooser_add_filter(chooser, f);  // takes the floating reference
  }
}

// Splits the path into a starting folder and a name: "/home/a/notes.txt" opens /home/a with
// "notes.txt" filled in. If that folder does not exist, only the name is suggested; a path ending
// in "/" suggests only the folder.
void suggest(GtkFileChooser* chooser, const std::string& default_path) {
  if (default_path.empty()) return;
  std::filesystem::path suggested(default_path);
  if (suggested.has_parent_path() && std::filesystem::is_directory(suggested.parent_path()))
    gtk_file_chooser_set_current_folder(chooser, suggested.parent_path().c_str());
  if (suggested.has_filename())
    gtk_file_chooser_set_current_name(chooser, suggested.filename().c_str());
}

class GtkFileDialogs final : public platform::FileDialogs {
 public:
  explicit GtkFileDialogs(GtkWindow* parent) : parent_(parent) {}

  void show(const FileDialogRequest& request, Done done) override {
    const bool save = request.kind == FileDialogRequest::Kind::kSave;
    // Saving is tested first, so it wins over `directory` when a request sets both.
    GtkFileChooserAction action = save               ? GTK_FILE_CHOOSER_ACTION_SAVE
                                  : request.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                      : GTK_FILE_CHOOSER_ACTION_OPEN;
    const char* fallback_title = save ? "Save" : request.directory ? "Choose a folder" : "Open";
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        request.title.empty() ? fallback_title : request.title.c_str(), parent_, action,
        save ? "_Save" : request.directory ? "_Choose" : "_Open", "_Cancel");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    // The answer is a list of file names, so only files with a local path can be offered.
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_select_multiple(chooser, request.multiple);
    if (save) {
      gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
      // Kept to saving because GTK accepts a suggested name only where the user can type one.
      suggest(chooser, request.default_path);
    }
    if (!request.directory) add_filters(chooser, request);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    auto* showing = new Showing{dialog, std::move(done)};
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), showing);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  }

 private:
  // Borrowed: no reference is taken, so the window must still exist whenever show() is called.
  GtkWindow* parent_;
};

}  // namespace

std::unique_ptr<platform::FileDialogs> gtk_file_dialogs(GtkWindow* parent) {
  return std::make_unique<GtkFileDialogs>(parent);
}

}  // namespace quillbee::shell::window
