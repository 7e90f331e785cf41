#pragma once

#include <gee.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_CONTRACTS_TYPE_WORKSPACE_LAYOUT (corvane_interface_contracts_workspace_layout_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceContractsWorkspaceLayout, corvane_interface_contracts_workspace_layout,
                     CORVANE_INTERFACE_CONTRACTS, WORKSPACE_LAYOUT, GObject)

// The pages of a workspace as "layout.json" keeps them. Property "views": a GeeArrayList of WorkView
// records (WorkView, FileView, TextView, DataView) holding references; empty after construction.
CorvaneInterfaceContractsWorkspaceLayout* corvane_interface_contracts_workspace_layout_new(void);
GeeArrayList* corvane_interface_contracts_workspace_layout_get_views(CorvaneInterfaceContractsWorkspaceLayout* self);
void corvane_interface_contracts_workspace_layout_set_views(CorvaneInterfaceContractsWorkspaceLayout* self, GeeArrayList* views);

// Writes the layout as pretty-printed JSON (2 spaces), replacing the file.
gboolean corvane_interface_contracts_workspace_layout_save(CorvaneInterfaceContractsWorkspaceLayout* self,
                                                           const gchar* filename, GError** error);
// Reads a layout; NULL on a read or parse failure (with the error) or when the root is no layout
// (without one). A record whose "class" is not one of the four record types is skipped.
CorvaneInterfaceContractsWorkspaceLayout* corvane_interface_contracts_workspace_layout_load(const gchar* filename,
                                                                                           GError** error);
// How many elements of the loaded document's "views" were skipped (no record class, or a record
// that could not be read); 0 for a layout that was not loaded.
guint corvane_interface_contracts_workspace_layout_get_skipped(CorvaneInterfaceContractsWorkspaceLayout* self);

// The page class a record's "view" names, when it is one of the known workspace page types, is
// registered and is a worksheet; G_TYPE_INVALID for any other name. Pages are built from layout
// records only through this lookup.
GType corvane_interface_contracts_workspace_layout_page_type(const gchar* view);

G_END_DECLS
