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
#include "Providers/Contracts/data_type.hpp"
#include "Providers/Contracts/row_model.hpp"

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

// The record form's editors.

// A preferences row with a switch: "active" is read and written here, and `switch_row_notifier`
// is the object whose "notify::active" reports the user's toggles.
GtkWidget* build_switch_row();
bool is_switch_row(GtkWidget* widget);
bool switch_row_get_active(GtkWidget* row);
void switch_row_set_active(GtkWidget* row, bool active);
GObject* switch_row_notifier(GtkWidget* row);
// A combo box over `model` (with an entry when asked): not expanding, 400 pixels wide, centred.
GtkWidget* build_combo_widget(GtkTreeModel* model, bool has_entry, int id_column, int text_column);
// Date-time pickers (their "changed" reports the user's picks): date, time, datetime and timespan.
enum class PickerKind { Date, Time, DateTime, TimeSpan };
GtkWidget* build_picker(PickerKind kind);
bool is_date_time_picker(GtkWidget* widget);
// The picked date-time (a new reference), or none.
GDateTime* picker_get_datetime(GtkWidget* picker);
void picker_set_datetime(GtkWidget* picker, GDateTime* datetime);
// The editor of binary fields: a cell-viewer pane on its image viewer, 200 pixels high.
GtkWidget* build_binary_widget();

// The editing contract of the form's owner (IStorable: the grid's row versions and change cache).
GType storable_type();
// The owner's active row (not a new reference), or none.
CorvaneProvidersContractsRowModel* storable_row_active(GObject* owner);
// Records the first edit of `row` (its pre-edit copy) and makes it the active row.
void storable_edit(GObject* owner, CorvaneProvidersContractsRowModel* row);
// Replaces the value at `column` with the value of `type` read from `text`; the row is updated.
void storable_update(GObject* owner, CorvaneProvidersContractsRowModel* row, int column,
                     CorvaneProvidersContractsDataType type, const char* text);
// The value at `column` of `row` was changed in place by the user; the row is updated.
void storable_update_direct(GObject* owner, CorvaneProvidersContractsRowModel* row, int column);

}  // namespace corvane::quillet::viewers
