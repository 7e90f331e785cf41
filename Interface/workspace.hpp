#pragma once

#include <adwaita.h>
#include "Interface/Contracts/iworkspace.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_TYPE_WORKSPACE (corvane_interface_workspace_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceWorkspace, corvane_interface_workspace, CORVANE_INTERFACE, WORKSPACE, AdwBin)

// The content of one workbench tab; it shows its own start page until a connection is opened into it.
GtkWidget* corvane_interface_workspace_new(void);
// The tab view and the page that show this workspace (not referenced).
void corvane_interface_workspace_set_tab_view(CorvaneInterfaceWorkspace* self, AdwTabView* view, AdwTabPage* page);

G_END_DECLS
