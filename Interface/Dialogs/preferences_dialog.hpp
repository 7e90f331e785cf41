#pragma once

#include <adwaita.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_DIALOGS_TYPE_PREFERENCES_DIALOG (corvane_interface_dialogs_preferences_dialog_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceDialogsPreferencesDialog, corvane_interface_dialogs_preferences_dialog,
                     CORVANE_INTERFACE_DIALOGS, PREFERENCES_DIALOG, AdwPreferencesWindow)

// The settings window ("/org/gnome/Corvane/gtk/Dialogs/preference.ui"). Every row is bound both ways to
// a key of the shared UserSetting; closing the window after a change emits "changed" on the
// UserSetting. The style-scheme rows and the shortcut rows are built on the first display of their page.
// Main thread only.
CorvaneInterfaceDialogsPreferencesDialog* corvane_interface_dialogs_preferences_dialog_new(void);

// Lets the user pick an image file and writes a title-bar CSS background naming it into `entry`.
void corvane_interface_dialogs_preferences_dialog_make_titlebar_css_with_image(
    CorvaneInterfaceDialogsPreferencesDialog* self, GtkEntry* entry);
// Records a change made in the window by `sender`; a widget named "EDITOR" also makes the editor
// settings group emit "changed".
void corvane_interface_dialogs_preferences_dialog_widget_value_changed_handler(
    CorvaneInterfaceDialogsPreferencesDialog* self, GtkWidget* sender);
// Emits "changed" on the UserSetting when something was changed; always lets the window close (FALSE).
gboolean corvane_interface_dialogs_preferences_dialog_window_close_request_handler(
    CorvaneInterfaceDialogsPreferencesDialog* self);

// Fills the shortcut page with one group per registered action group and one row per action (the
// list is gathered on a worker thread, the rows are made on the main thread). Completes on the main
// loop once the rows are in place.
void corvane_interface_dialogs_preferences_dialog_build_shortcut_page(CorvaneInterfaceDialogsPreferencesDialog* self,
                                                                      GAsyncReadyCallback callback,
                                                                      gpointer user_data);
void corvane_interface_dialogs_preferences_dialog_build_shortcut_page_finish(
    CorvaneInterfaceDialogsPreferencesDialog* self, GAsyncResult* result);

G_END_DECLS

#ifdef __cplusplus
#include <string>
namespace corvane::ui::preferences {
// The title-bar CSS naming the image at `path` as a file URL: "background: url('file://…');".
// Backslashes become "/", a path not starting with "/" gets a third slash, and every character that
// could end the CSS string or the url() is percent-escaped.
std::string titlebar_css_for_image(const char* path);
}  // namespace corvane::ui::preferences
#endif
