#pragma once

#include <adwaita.h>
#include "Interface/Contracts/iworkbench.hpp"
#include "Interface/Contracts/iworkspace.hpp"

G_BEGIN_DECLS

typedef struct _CorvaneInterfaceKApplication CorvaneInterfaceKApplication;

#define CORVANE_INTERFACE_TYPE_WORKBENCH (corvane_interface_workbench_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceWorkbench, corvane_interface_workbench, CORVANE_INTERFACE, WORKBENCH,
                     AdwApplicationWindow)

// The main window: a start page, or one tab per workspace. Implements IWorkbench.
CorvaneInterfaceWorkbench* corvane_interface_workbench_new(CorvaneInterfaceKApplication* application);
// Restores size and state, loads the user stylesheet, styles the title bar, starts the start-page work.
void corvane_interface_workbench_initialize(CorvaneInterfaceWorkbench* self);
// Adds and selects a new workspace tab; the caller owns the returned reference.
CorvaneInterfaceContractsIdeIWorkspace* corvane_interface_workbench_create_workspace(CorvaneInterfaceWorkbench* self);
// Applies a CSS background to the title bar; "" or "none" removes it.
void corvane_interface_workbench_update_titlebar_style(CorvaneInterfaceWorkbench* self, const gchar* style);
// Tab commands acting on the page whose tab menu is open.
void corvane_interface_workbench_action_tab_pin(CorvaneInterfaceWorkbench* self);
void corvane_interface_workbench_action_tab_unpin(CorvaneInterfaceWorkbench* self);
void corvane_interface_workbench_action_tab_close_active(CorvaneInterfaceWorkbench* self);
void corvane_interface_workbench_action_tab_close_others(CorvaneInterfaceWorkbench* self);
void corvane_interface_workbench_action_tab_close_left(CorvaneInterfaceWorkbench* self);
void corvane_interface_workbench_action_tab_close_right(CorvaneInterfaceWorkbench* self);
void corvane_interface_workbench_action_tab_close_all(CorvaneInterfaceWorkbench* self);
// The update check: asks for the latest version and offers or starts the update.
void corvane_interface_workbench_version_update_check(CorvaneInterfaceWorkbench* self, GAsyncReadyCallback callback,
                                                      gpointer user_data);
void corvane_interface_workbench_version_update_check_finish(CorvaneInterfaceWorkbench* self, GAsyncResult* result);
// Leaves the program as closing the window does: asks first when a workspace holds unsaved work
// (a save that fails or is cancelled keeps the window), then writes every layout and the geometry,
// closes the connections and destroys the window.
void corvane_interface_workbench_request_exit(CorvaneInterfaceWorkbench* self);
// The toast overlay of the window.
AdwToastOverlay* corvane_interface_workbench_get_toast(CorvaneInterfaceWorkbench* self);

G_END_DECLS
