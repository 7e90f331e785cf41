/*
 * Declares the interface through which other code works with a workspace's tree of objects: set it
 * up with a workspace and a connection, find a row, act on a row, or ask which one is selected.
 * Each slot in the interface struct has a public function of matching name and arguments, which
 * callers use instead of reading the struct. The workspace type is only forward declared, which is
 * enough for passing pointers and saves including its header.
 */
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

typedef struct _CorvaneInterfaceContractsIdeIWorkspace CorvaneInterfaceContractsIdeIWorkspace;

#define CORVANE_INTERFACE_CONTRACTS_TYPE_IDE_IREPOSITORY (corvane_interface_contracts_ide_irepository_get_type())
// Generates the instance typedef, the cast and type check macros and the interface lookup that the
// public functions rely on.
G_DECLARE_INTERFACE(CorvaneInterfaceContractsIdeIRepository, corvane_interface_contracts_ide_irepository,
                    CORVANE_INTERFACE_CONTRACTS, IDE_IREPOSITORY, GObject)

// The object tree of a workspace. Property: "connection" (the core library's connection, read).
struct _CorvaneInterfaceContractsIdeIRepositoryInterface {
    // Has to stay the first member, because GObject handles a pointer to this struct as a
    // GTypeInterface.
    GTypeInterface parent_iface;
    // This slot and those after it may stay NULL; the public functions test for that before
    // calling.
    void (*initialize)(CorvaneInterfaceContractsIdeIRepository* self, CorvaneInterfaceContractsIdeIWorkspace* workspace,
                       GObject* connection);
    // Returns NULL when there is no row to give; `parent` and `name` arrive unchecked.
    GtkTreeListRow* (*tree_list_locate)(CorvaneInterfaceContractsIdeIRepository* self, GtkTreeListRow* parent,
                                        const gchar* name, gboolean select);
    void (*tree_list_refresh)(CorvaneInterfaceContractsIdeIRepository* self, GtkTreeListRow* row);
    void (*tree_list_rename)(CorvaneInterfaceContractsIdeIRepository* self, GtkTreeListRow* row);
    void (*tree_list_delete)(CorvaneInterfaceContractsIdeIRepository* self, GtkTreeListRow* row);
    // The answer is the return value, with the row written through `row`, which can be NULL when a
    // caller wants no row.
    gboolean (*tree_list_selected)(CorvaneInterfaceContractsIdeIRepository* self, GtkTreeListRow** row);
    GObject* (*get_connection)(CorvaneInterfaceContractsIdeIRepository* self);
};

void corvane_interface_contracts_ide_irepository_initialize(CorvaneInterfaceContractsIdeIRepository* self,
                                                            CorvaneInterfaceContractsIdeIWorkspace* workspace,
                                                            GObject* connection);
GtkTreeListRow* corvane_interface_contracts_ide_irepository_tree_list_locate(CorvaneInterfaceContractsIdeIRepository* self,
                                                                             GtkTreeListRow* parent, const gchar* name,
                                                                             gboolean select);
void corvane_interface_contracts_ide_irepository_tree_list_refresh(CorvaneInterfaceContractsIdeIRepository* self, GtkTreeListRow* row);
void corvane_interface_contracts_ide_irepository_tree_list_rename(CorvaneInterfaceContractsIdeIRepository* self, GtkTreeListRow* row);
void corvane_interface_contracts_ide_irepository_tree_list_delete(CorvaneInterfaceContractsIdeIRepository* self, GtkTreeListRow* row);
// Sets `*row` to NULL before anything else, so it is defined even when the result is FALSE.
gboolean corvane_interface_contracts_ide_irepository_tree_list_selected(CorvaneInterfaceContractsIdeIRepository* self,
                                                                        GtkTreeListRow** row);
GObject* corvane_interface_contracts_ide_irepository_get_connection(CorvaneInterfaceContractsIdeIRepository* self);

G_END_DECLS
