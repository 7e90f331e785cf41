// What the shell does with the core library and the shared dialogs beyond a plain call: setting up
// the service container, lending the shared settings, loading the profiles (and saying which stored
// passwords cannot be read), notes anchored on the main window, the text input, the file chooser
// with its dismissal told as G_IO_ERROR_CANCELLED, and action activation that reports whether an
// action answered.
#pragma once

#include <gtk/gtk.h>
#include <functional>
#include <string>
#include <vector>

typedef struct _CorvaneInterfaceActionsActionsBase CorvaneInterfaceActionsActionsBase;

namespace corvane::shell {

// Service container: registers the ciphers, the log manager, UserSetting and ServerSetting.
void register_services();

// The shared user settings and their groups (borrowed; NULL while no settings object exists).
GObject* general_settings();
GObject* logging_settings();
bool settings_load(const char* path, GError** error);
bool settings_save(GError** error);
// Loads the shared connection profiles.
bool servers_load(const char* path, GError** error);

// Copies a resource of the bundle to a file.
bool save_resource_to_file(const char* resource, const char* path, GError** error);

// Gives the display the colours that the program's stylesheets and libpanel's take from libadwaita,
// for when libadwaita's stylesheet is not in use there (a GTK theme chosen through GTK_THEME): taken
// from the theme's own colours, at the lowest priority, so that libadwaita's definitions win
// wherever its stylesheet is loaded.
void add_fallback_colors(GdkDisplay* display);

// What a command needs (a tool window or another part of the program) and whether the program has it. A group
// lists its commands that need something not built yet in a table of these; such a command is
// insensitive, never an enabled button that does nothing, until its line says true.
struct Availability {
    const char* name;  // the action
    bool available;
};
// Makes the group's commands that the table marks unavailable insensitive.
void apply_availability(CorvaneInterfaceActionsActionsBase* group, const Availability* table, size_t n);

}  // namespace corvane::shell

// ---- Notes, questions, text input, file choosers and action activation ----------------------------
// Used by the start page, its actions and the connection dialogs.

namespace corvane::shell {

// Notes on the window of `anchor` (the process's main window when it has none); they do not wait.
void message_error(GtkWidget* anchor, const char* text, const char* detail);
void message_warning(GtkWidget* anchor, const char* text, const char* detail);
void message_information(GtkWidget* anchor, const char* text, const char* detail);

// The input dialog with a hint, one entry and the buttons Cancel and Ok, transient for `parent`
// (and modal when asked). Ok passes the entry's text (possibly empty) to `response` and closes;
// Cancel closes without it. Returns the window (owned by GTK's window list).
GtkWindow* ask_text(GtkWindow* parent, const char* title, const char* label, const char* placeholder,
                    const char* initial, std::function<void(const char*)> response, bool modal = false);

// What a file chooser asks for: a file to open or to write, or a folder.
struct FileChoice {
    enum class Kind { Open, Save, Folder } kind = Kind::Open;
    const char* title = "";
    const char* accept = "";
    GListModel* filters = nullptr;      // GtkFileFilter items; the first is the default
    GFile* initial_folder = nullptr;    // the Documents folder (the home folder without one) when NULL
    const char* initial_name = nullptr; // the name a file to write starts with
    bool modal = false;
};
// Lets the user choose what `choice` asks for, over `parent`. `done` gets the file, or NULL and an
// error: G_IO_ERROR_CANCELLED when the user dismissed the chooser, the file dialog's own error when
// it failed.
void choose_file(GtkWindow* parent, const FileChoice& choice, std::function<void(GFile*, GError*)> done);

// Activates "group.action" on the main window, with a string parameter when `parameter` is not
// NULL (through the action helper). When no action answers, logs "Failed to activate action: %s"
// and returns false. `anchor` is not needed: the action is always resolved on the main window.
bool activate_action(GtkWidget* anchor, const char* group, const char* action, const char* parameter);

}  // namespace corvane::shell
