#pragma once

#include <adwaita.h>
#include "Interface/Contracts/iapplication.hpp"

G_BEGIN_DECLS

typedef struct _CorvaneInterfaceWorkbench CorvaneInterfaceWorkbench;
typedef struct _CorvaneInterfaceActionsActionManager CorvaneInterfaceActionsActionManager;
typedef struct _CorvaneInterfaceExtensionsExtensionManager CorvaneInterfaceExtensionsExtensionManager;

#define CORVANE_INTERFACE_TYPE_KAPPLICATION (corvane_interface_kapplication_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceKApplication, corvane_interface_kapplication, CORVANE_INTERFACE, KAPPLICATION,
                     AdwApplication)

// The one application object ("org.gnome.Corvane"). Properties: "app-home" (read/write: the folder
// of the program), "profile", "document", "workbench", "extensions", "action", "filters" (read-only).
//
// The process keeps the object: the caller gets no reference of its own.
CorvaneInterfaceKApplication* corvane_interface_kapplication_get_singleton(void);
const gchar* corvane_interface_kapplication_get_app_home(CorvaneInterfaceKApplication* self);
void corvane_interface_kapplication_set_app_home(CorvaneInterfaceKApplication* self, const gchar* value);

// The profile folder (settings, profiles, shortcuts, caches, theme, logs) and the document folder;
// NULL before start-up.
const gchar* corvane_interface_kapplication_get_profile(CorvaneInterfaceKApplication* self);
const gchar* corvane_interface_kapplication_get_document(CorvaneInterfaceKApplication* self);
// The main window, the action registry and the hook holder of the newest activation (not owned).
CorvaneInterfaceWorkbench* corvane_interface_kapplication_get_workbench(CorvaneInterfaceKApplication* self);
CorvaneInterfaceActionsActionManager* corvane_interface_kapplication_get_action(CorvaneInterfaceKApplication* self);
CorvaneInterfaceExtensionsExtensionManager* corvane_interface_kapplication_get_extensions(CorvaneInterfaceKApplication* self);
// The shared file-dialog filters ("SQL script file", "All files"), not owned.
GListModel* corvane_interface_kapplication_get_filters(CorvaneInterfaceKApplication* self);
// Why the settings file could not be read at start-up (a new string), the first time it is asked;
// NULL when it was read, and afterwards, so that the user is told once.
gchar* corvane_interface_kapplication_take_settings_problem(CorvaneInterfaceKApplication* self);
// What of a readable settings file could not be used as written (which key, what is used instead),
// as a text for the user (a new string), the first time it is asked; NULL when all of it was used.
gchar* corvane_interface_kapplication_take_settings_unusable(CorvaneInterfaceKApplication* self);
// Sets the named cursor ("wait", "default", "pointer") on a widget.
void corvane_interface_kapplication_update_cursor(CorvaneInterfaceKApplication* self, GtkWidget* widget,
                                                  const gchar* cursor);

G_END_DECLS
