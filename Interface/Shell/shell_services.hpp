// The shell's calls into services that other parts of the program provide: the core library's
// logging, settings and service container, the message box and the action and data helpers.
// They are gathered here so that the shell reaches each of them in one place.
#pragma once

#include <gtk/gtk.h>
#include <functional>
#include <string>
#include <vector>

typedef struct _CorvaneInterfaceActionsActionsBase CorvaneInterfaceActionsActionsBase;

namespace corvane::shell {

// Lines of the core library's main log.
void log_debug(const char* format, ...) G_GNUC_PRINTF(1, 2);
void log_info(const char* format, ...) G_GNUC_PRINTF(1, 2);
void log_warning(const char* format, ...) G_GNUC_PRINTF(1, 2);
void log_error(const char* format, ...) G_GNUC_PRINTF(1, 2);

// Service container: registers the ciphers, the log manager, UserSetting and ServerSetting.
void register_services();
// The folder of the secret key of the password cipher (the profile folder).
void set_key_folder(const char* folder);
// File logging of the main log: domain, level, folder, largest file in bytes (never 0).
void logging_initialize(const char* domain, guint level, const char* folder, guint max_bytes);
void logging_shutdown();

// The shared user settings and their groups (borrowed; NULL while no settings object exists).
GObject* settings();
GObject* general_settings();
GObject* logging_settings();
bool settings_load(const char* path, GError** error);
bool settings_save(GError** error);
// Loads the shared connection profiles.
bool servers_load(const char* path, GError** error);

// Asks a question with the given buttons (through the message box); `done` receives, once and from
// the main loop, the chosen index, 0 for Escape or a closed window, -1 when the question failed or
// its window went away unanswered.
void ask_confirm(GtkWidget* anchor, const char* text, const char* detail, const std::vector<std::string>& buttons,
                 std::function<void(int)> done);

// Enables or disables the action `action` of the registered group named `group` (the action
// helper's lookup; `anchor` is not needed).
void update_action(GtkWidget* anchor, const char* group, const char* action, bool enabled);
// Opens a link or file with the desktop's default application.
void open_with_default_app(const char* url);
// Copies a resource of the bundle to a file.
bool save_resource_to_file(const char* resource, const char* path, GError** error);

// Disables every action of a group (for groups whose views do not exist yet).
void disable_all_actions(CorvaneInterfaceActionsActionsBase* group);

// What a command needs (a page class or a tool window) and whether the program has it. A group
// lists its commands that need something not built yet in a table of these; such a command is
// insensitive, never an enabled button that does nothing, until its line says true.
struct Availability {
    const char* name;  // the action, or the page class
    bool available;
};
// Makes the group's commands that the table marks unavailable insensitive.
void apply_availability(CorvaneInterfaceActionsActionsBase* group, const Availability* table, size_t n);
// Whether the table has `name` as available (true for names the table does not list).
bool is_available(const Availability* table, size_t n, const char* name);

}  // namespace corvane::shell

// ---- Notes, questions, text input, file choosers and action activation ----------------------------
// Used by the start page, its actions and the connection dialogs.

namespace corvane::shell {

// Notes on the window of `anchor` (the process's main window when it has none); they do not wait.
void message_error(GtkWidget* anchor, const char* text, const char* detail);
void message_warning(GtkWidget* anchor, const char* text, const char* detail);
void message_information(GtkWidget* anchor, const char* text, const char* detail);

// A question with two buttons: `done` receives 0 (`cancel`, also Escape or a closed window),
// 1 (`ok`), or -1 when the question failed or its window went away unanswered.
void ask_proceed(GtkWidget* anchor, const char* question, const char* cancel, const char* ok,
                 std::function<void(int)> done);

// The input dialog with a hint, one entry and the buttons Cancel and Ok, transient for `parent`.
// Ok passes the entry's text (possibly empty) to `response` and closes; Cancel closes without it.
// Returns the window (owned by GTK's window list).
GtkWindow* ask_text(GtkWindow* parent, const char* title, const char* label, const char* placeholder,
                    const char* initial, std::function<void(const char*)> response);

// Lets the user choose a file to open (`save` false) or to write (`save` true), starting in the
// Documents folder, with `filters` (GtkFileFilter items; the first is the default). `done` gets the
// file, or NULL and an error: G_IO_ERROR_CANCELLED when the user dismissed the chooser, the file
// dialog's own error when it failed.
void choose_file(GtkWindow* parent, bool save, const char* title, const char* accept, GListModel* filters,
                 std::function<void(GFile*, GError*)> done);

// Activates "group.action" on the main window, with a string parameter when `parameter` is not
// NULL (through the action helper). When no action answers, logs "Failed to activate action: %s"
// and returns false. `anchor` is not needed: the action is always resolved on the main window.
bool activate_action(GtkWidget* anchor, const char* group, const char* action, const char* parameter);

// The application's main window, or NULL.
GtkWindow* main_window();

}  // namespace corvane::shell
