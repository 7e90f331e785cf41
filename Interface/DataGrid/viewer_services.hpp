// What the cell viewers and the record form take from outside the data grid, in one place (C++ only,
// internal): notes to the user and the log, file dialogs, the animated picture, the text editor, the
// toolbar, and the editor widgets of the form.
#pragma once

#include <gtk/gtk.h>
#include <gtksourceview/gtksource.h>
#include <functional>
#include <string>
#include <vector>

#include "Common/ref.hpp"

namespace corvane::quillet::viewers {

// An error note for the user on the window of `widget`; returns at once.
void show_error(GtkWidget* widget, const char* text, const char* detail);
// Lines of the core library's main log.
void log_error(const char* text);
void log_warning(const char* text);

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
// Replaces the dialog (tests answer in the user's place); an empty function restores it.
using FileChooser = std::function<void(const FileRequest& request, FileChosen done)>;
void set_file_chooser(FileChooser chooser);

// A paintable showing a still or animated image; a load that fails keeps what was shown.
GdkPaintable* new_animation();
bool animation_load(GdkPaintable* animation, GInputStream* stream, GError** error);

// The text editor: a widget holding a source view and its buffer.
GtkWidget* new_text_editor();
GtkSourceView* text_editor_view(GtkWidget* editor);
GtkSourceBuffer* text_editor_buffer(GtkWidget* editor);
// Applies the user's editor settings (the editor group of `setting`, a UserSetting) now and on
// each of their changes.
void text_editor_apply_settings(GtkWidget* editor, GObject* setting);
// Replaces the whole text.
void text_editor_set_text(GtkWidget* editor, const char* text);
// The whole text without leading and trailing white space; a new string.
char* text_editor_get_text(GtkWidget* editor);

// The toolbar of the cell-viewer pane shows its buttons' icons only.
void toolbar_show_icons_only(GtkWidget* toolbar);

}  // namespace corvane::quillet::viewers
