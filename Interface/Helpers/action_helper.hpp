#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_HELPERS_TYPE_ACTION_HELPER (corvane_interface_helpers_action_helper_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceHelpersActionHelper, corvane_interface_helpers_action_helper,
                     CORVANE_INTERFACE_HELPERS, ACTION_HELPER, GObject)

// Reaching the named actions of the registered action groups: the groups of the application's
// action registry, then the groups inserted through insert_group. An action is addressed by its
// group's name and its own name, or by one full name "group.action" (split at the first '.').
// Actions are activated through the application's main window (the workbench).

// Inserts `group` into `widget` under `name` (gtk_widget_insert_action_group) and makes it known
// under that name to the operations below; NULL removes it again. A group whose widget has been
// destroyed is no longer found. (Groups of the action registry need no such call.)
void corvane_interface_helpers_action_helper_insert_group(GtkWidget* widget, const gchar* name, GActionGroup* group);
// The registered group of that name (borrowed), or NULL.
GActionGroup* corvane_interface_helpers_action_helper_lookup_group(const gchar* name);

// Enables or disables a GSimpleAction of a registered group; anything not found changes nothing.
void corvane_interface_helpers_action_helper_update_action(const gchar* group_name, const gchar* action_name,
                                                          gboolean enabled);
void corvane_interface_helpers_action_helper_update_action_simple(const gchar* fullname, gboolean enabled);
// Sets the state of a stateful GSimpleAction of a registered group (a floating `value` is sunk).
void corvane_interface_helpers_action_helper_update_action_state(const gchar* fullname, GVariant* value);
// Activates "group.action" on the application's main window; with `format` ("s"), the one string
// argument that follows is the parameter. A failure is logged as "Failed to activate action: %s".
void corvane_interface_helpers_action_helper_activate_action(const gchar* group_name, const gchar* action_name,
                                                            const gchar* format, ...);
// Opens a URI with the desktop's default application; a failure is logged as "open url failed: %s".
void corvane_interface_helpers_action_helper_open_with_default_app(const gchar* url);
// Lets the user pick an image file and writes its local path into the string property `property`
// of `target`. Cancelling changes nothing.
void corvane_interface_helpers_action_helper_load_image_file(GObject* target, const gchar* property);

G_END_DECLS

#ifdef __cplusplus
namespace corvane::ui {
// The same for a target that is no widget (a diagram's node): the file dialog opens over the
// window of `near`.
void load_image_file(GObject* target, const char* property, GtkWidget* near);
}  // namespace corvane::ui
#endif
