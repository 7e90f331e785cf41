// The file dialog of the cell viewers' export and import (C++ only, internal).
#pragma once

#include <gtk/gtk.h>
#include <functional>
#include <string>
#include <vector>

#include "Common/ref.hpp"

namespace corvane::quillet::viewers {

// A file dialog. `done` gets the chosen file, or no file and no error when the user dismissed the
// dialog, or the dialog's own failure.
struct FileRequest {
    bool save = false;
    std::string title;
    std::string accept_label;
    std::vector<Ref<GtkFileFilter>> filters;
    Ref<GtkFileFilter> default_filter;
    Ref<GFile> initial_folder;
};
using FileChosen = std::function<void(GFile* file, const GError* error)>;
void choose_file(GtkWidget* anchor, FileRequest request, FileChosen done);
// Replaces the dialog; an empty function restores it. Only the cell viewer tests use it: they
// answer every export and import in the user's place (a file, a dismissal) and read back what was
// asked, and they make the dialog itself fail, which a real GTK chooser on the test display cannot
// be made to do. What follows the answer (the file written or read, the alert) runs for real.
using FileChooser = std::function<void(const FileRequest& request, FileChosen done)>;
void set_file_chooser(FileChooser chooser);

}  // namespace corvane::quillet::viewers
