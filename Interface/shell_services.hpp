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

// Asks a question with the given buttons; `done` receives the chosen index, 0 for Escape or a
// closed window, -1 when the question failed.
void ask_confirm(GtkWidget* anchor, const char* text, const char* detail, const std::vector<std::string>& buttons,
                 std::function<void(int)> done);

// Enables or disables the action `action` of the group named `group` registered by the application
// of `anchor`'s window (the process's application when the widget has none).
void update_action(GtkWidget* anchor, const char* group, const char* action, bool enabled);
// Opens a link or file with the desktop's default application.
void open_with_default_app(const char* url);
// Copies a resource of the bundle to a file.
bool save_resource_to_file(const char* resource, const char* path, GError** error);

// Disables every action of a group (for groups whose views do not exist yet).
void disable_all_actions(CorvaneInterfaceActionsActionsBase* group);

}  // namespace corvane::shell
