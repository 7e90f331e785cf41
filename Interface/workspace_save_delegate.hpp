#pragma once

#include <libpanel.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_TYPE_WORKSPACE_SAVE_DELEGATE (corvane_interface_workspace_save_delegate_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceWorkspaceSaveDelegate, corvane_interface_workspace_save_delegate,
                     CORVANE_INTERFACE, WORKSPACE_SAVE_DELEGATE, PanelSaveDelegate)

// The save delegate of a workspace page: saving it saves the page. Property "widget" (PanelWidget,
// read-only): the page, not referenced. Title and icon name are the page's at construction.
PanelSaveDelegate* corvane_interface_workspace_save_delegate_new(PanelWidget* widget);
PanelWidget* corvane_interface_workspace_save_delegate_get_widget(CorvaneInterfaceWorkspaceSaveDelegate* self);

G_END_DECLS
