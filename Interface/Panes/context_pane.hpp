#pragma once

#include <adwaita.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_PANES_TYPE_CONTEXT_PANE (corvane_interface_panes_context_pane_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfacePanesContextPane, corvane_interface_panes_context_pane, CORVANE_INTERFACE_PANES,
                     CONTEXT_PANE, AdwBin)

// The context panel of a workspace: a placeholder that holds the workspace's connection.
GtkWidget* corvane_interface_panes_context_pane_new(void);
// Keeps a reference to `connection` (the core library's connection), dropping any earlier one.
void corvane_interface_panes_context_pane_initialize(CorvaneInterfacePanesContextPane* self, GObject* connection);
// The kept connection, or NULL; not owned by the caller.
GObject* corvane_interface_panes_context_pane_get_connection(CorvaneInterfacePanesContextPane* self);

G_END_DECLS
