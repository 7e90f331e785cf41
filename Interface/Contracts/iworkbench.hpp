#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

typedef struct _CorvaneInterfaceContractsIdeIWorkspace CorvaneInterfaceContractsIdeIWorkspace;

#define CORVANE_INTERFACE_CONTRACTS_TYPE_IDE_IWORKBENCH (corvane_interface_contracts_ide_iworkbench_get_type())
G_DECLARE_INTERFACE(CorvaneInterfaceContractsIdeIWorkbench, corvane_interface_contracts_ide_iworkbench,
                    CORVANE_INTERFACE_CONTRACTS, IDE_IWORKBENCH, GObject)

// The main window: its workspaces, its start page and its tab view.
// Properties: "window" (GtkWindow), "starter" (GtkWidget), "tabs" (GtkWidget), "is-work-view"
// (boolean), "workspace" (IWorkspace), all read-only.
struct _CorvaneInterfaceContractsIdeIWorkbenchInterface {
    GTypeInterface parent_iface;
    CorvaneInterfaceContractsIdeIWorkspace** (*get_workspaces)(CorvaneInterfaceContractsIdeIWorkbench* self, gint* length);
    gboolean (*try_close)(CorvaneInterfaceContractsIdeIWorkbench* self);
    GtkWindow* (*get_window)(CorvaneInterfaceContractsIdeIWorkbench* self);
    GtkWidget* (*get_starter)(CorvaneInterfaceContractsIdeIWorkbench* self);
    GtkWidget* (*get_tabs)(CorvaneInterfaceContractsIdeIWorkbench* self);
    gboolean (*get_is_work_view)(CorvaneInterfaceContractsIdeIWorkbench* self);
    CorvaneInterfaceContractsIdeIWorkspace* (*get_workspace)(CorvaneInterfaceContractsIdeIWorkbench* self);
};

// Every workspace of the window in creation order: a new NULL-terminated array holding its own
// references (free each element with g_object_unref, then the array with g_free).
CorvaneInterfaceContractsIdeIWorkspace** corvane_interface_contracts_ide_iworkbench_get_workspaces(
    CorvaneInterfaceContractsIdeIWorkbench* self, gint* length);
gboolean corvane_interface_contracts_ide_iworkbench_try_close(CorvaneInterfaceContractsIdeIWorkbench* self);
GtkWindow* corvane_interface_contracts_ide_iworkbench_get_window(CorvaneInterfaceContractsIdeIWorkbench* self);
GtkWidget* corvane_interface_contracts_ide_iworkbench_get_starter(CorvaneInterfaceContractsIdeIWorkbench* self);
GtkWidget* corvane_interface_contracts_ide_iworkbench_get_tabs(CorvaneInterfaceContractsIdeIWorkbench* self);
gboolean corvane_interface_contracts_ide_iworkbench_get_is_work_view(CorvaneInterfaceContractsIdeIWorkbench* self);
// The workspace of the selected tab, or NULL; not owned by the caller.
CorvaneInterfaceContractsIdeIWorkspace* corvane_interface_contracts_ide_iworkbench_get_workspace(
    CorvaneInterfaceContractsIdeIWorkbench* self);

G_END_DECLS
