/*
 * Asks the user for a file to open or save and hands the answer to a callback, through the compat
 * file dialog or through a replacement set beforehand. choose_file fills the dialog from the
 * request, starts it and returns at once; dialog_answered runs when the user is done and calls the
 * callback. A heap-allocated pair carries the save flag and the callback from one to the other.
 */
#include "Interface/DataGrid/viewer_services.hpp"

#include <memory>
#include <utility>

#include "Interface/Compat/alert_dialog.hpp"
#include "Interface/Compat/file_dialog.hpp"

namespace corvane::quillet::viewers {

// File dialogs.

namespace {
// Holds the replacement chooser for the whole process. It starts as an empty std::function, which
// tests false, so choose_file goes on to the real dialog.
FileChooser& chooser_override() {
    static FileChooser chooser;
    return chooser;
}

void dialog_answered(GObject* source, GAsyncResult* result, gpointer data) {
    // Takes over the pair that choose_file allocated, so it is freed once the callback has
    // returned.
    std::unique_ptr<std::pair<bool, FileChosen>> pending(static_cast<std::pair<bool, FileChosen>*>(data));
    auto* dialog = CORVANE_INTERFACE_COMPAT_FILE_DIALOG(source);
    Error error;
    // The finish call must match the call that started the dialog, and the recorded flag tells
    // which one it was.
    auto file = adopt(pending->first ? corvane_interface_compat_file_dialog_save_finish(dialog, result, error.out())
                                     : corvane_interface_compat_file_dialog_open_finish(dialog, result, error.out()));
    // The user closing the dialog is an answer, not a failure.
    const bool dismissed = error && error->domain == CORVANE_INTERFACE_COMPAT_DIALOG_ERROR &&
                           error->code != CORVANE_INTERFACE_COMPAT_DIALOG_ERROR_FAILED;
    // The file reference is dropped when this handler returns, so a callback that needs the file
    // later must take its own.
    pending->second(file.get(), dismissed ? nullptr : error.get());
}
}  // namespace

void set_file_chooser(FileChooser chooser) { chooser_override() = std::move(chooser); }

void choose_file(GtkWidget* anchor, FileRequest request, FileChosen done) {
    if (chooser_override()) {
        chooser_override()(request, std::move(done));
        return;
    }
    auto dialog = adopt(corvane_interface_compat_file_dialog_new());
    corvane_interface_compat_file_dialog_set_title(dialog.get(), request.title.c_str());
    corvane_interface_compat_file_dialog_set_accept_label(dialog.get(), request.accept_label.c_str());
    corvane_interface_compat_file_dialog_set_modal(dialog.get(), TRUE);
    auto filters = adopt(g_list_store_new(GTK_TYPE_FILE_FILTER));
    for (auto& filter : request.filters) g_list_store_append(filters.get(), filter.get());
    corvane_interface_compat_file_dialog_set_filters(dialog.get(), G_LIST_MODEL(filters.get()));
    if (request.default_filter)
        corvane_interface_compat_file_dialog_set_default_filter(dialog.get(), request.default_filter.get());
    if (request.initial_folder)
        corvane_interface_compat_file_dialog_set_initial_folder(dialog.get(), request.initial_folder.get());
    // Without an anchor, or when its root is not a window, the dialog opens with no parent.
    GtkRoot* root = anchor ? gtk_widget_get_root(anchor) : nullptr;
    GtkWindow* parent = root && GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr;
    // This function returns before the user answers, so the callback cannot live on its stack.
    auto* pending = new std::pair<bool, FileChosen>(request.save, std::move(done));
    if (request.save)
        corvane_interface_compat_file_dialog_save(dialog.get(), parent, nullptr, dialog_answered, pending);
    else
        corvane_interface_compat_file_dialog_open(dialog.get(), parent, nullptr, dialog_answered, pending);
}

}  // namespace corvane::quillet::viewers
