#pragma once

#include <gtk/gtk.h>
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Interface/Contracts/ilist_actions.hpp"
#include "Providers/Contracts/db_object.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_ITABLE_PAGE (corvane_interface_objects_itable_page_get_type())
G_DECLARE_INTERFACE(CorvaneInterfaceObjectsITablePage, corvane_interface_objects_itable_page, CORVANE_INTERFACE_OBJECTS,
                    ITABLE_PAGE, GObject)

// A tab of the table designer that lists sub-objects of the edited table (columns, checks,
// exclusions, foreign keys, indexes, rules, triggers, uniques) as meta objects in the GListStore
// behind its IListActions selection (the prerequisite). Read-only property "meta-type" (a DBObject)
// names the kind of its rows; every kind-dependent default dispatches on it and does nothing for a
// kind outside the eight. Rows the defaults add carry the version insert; on a column page the rows
// that follow an added row get consecutive ordinals again.
struct _CorvaneInterfaceObjectsITablePageInterface {
    GTypeInterface parent_iface;
    // Default: a new reference to "menu_common" of the table menu resource.
    GMenuModel* (*load_context_menu)(CorvaneInterfaceObjectsITablePage* self);
    // Default: the data types of the inspector (list 7), "##" entries opening groups; not cleared first.
    void (*fill_type_model)(CorvaneInterfaceObjectsITablePage* self, CorvaneBrennicContractsDatabaseIConnection* connection,
                            GtkTreeStore* model);
    // Default: with one row selected, selects the next one (appending a row after the last) and
    // returns its position; -1 otherwise.
    gint (*row_focus_next)(CorvaneInterfaceObjectsITablePage* self);
    void (*row_new_and_append)(CorvaneInterfaceObjectsITablePage* self);
    void (*row_new_and_insert)(CorvaneInterfaceObjectsITablePage* self);
    void (*row_new_and_clone)(CorvaneInterfaceObjectsITablePage* self);
    // No default.
    CorvaneProvidersContractsDBObject (*get_meta_type)(CorvaneInterfaceObjectsITablePage* self);
};

GMenuModel* corvane_interface_objects_itable_page_load_context_menu(CorvaneInterfaceObjectsITablePage* self);
void corvane_interface_objects_itable_page_fill_type_model(CorvaneInterfaceObjectsITablePage* self,
                                                           CorvaneBrennicContractsDatabaseIConnection* connection,
                                                           GtkTreeStore* model);
gint corvane_interface_objects_itable_page_row_focus_next(CorvaneInterfaceObjectsITablePage* self);
void corvane_interface_objects_itable_page_row_new_and_append(CorvaneInterfaceObjectsITablePage* self);
void corvane_interface_objects_itable_page_row_new_and_insert(CorvaneInterfaceObjectsITablePage* self);
void corvane_interface_objects_itable_page_row_new_and_clone(CorvaneInterfaceObjectsITablePage* self);
CorvaneProvidersContractsDBObject corvane_interface_objects_itable_page_get_meta_type(CorvaneInterfaceObjectsITablePage* self);

// The table clipboard: one JSON object whose one member, named by the meta type's nick, holds the
// selected rows (ascending) as json-glib serialised objects; pretty, indented by two blanks.
void corvane_interface_objects_itable_page_rows_copy_to_clipboard(CorvaneInterfaceObjectsITablePage* self);
// Copies, then removes the selected rows.
void corvane_interface_objects_itable_page_rows_cut_to_clipboard(CorvaneInterfaceObjectsITablePage* self);
// Reads the clipboard and adds its rows after the highest selected row (appends with no selection).
// Failures ("Failed to paste data: %s": no text, text that is no JSON, rows of another kind, no row
// this page takes) are shown to the user and leave the rows as they were; the call always completes
// normally. The finish tells whether rows were added.
void corvane_interface_objects_itable_page_rows_new_and_paste(CorvaneInterfaceObjectsITablePage* self,
                                                              GAsyncReadyCallback callback, gpointer user_data);
gboolean corvane_interface_objects_itable_page_rows_new_and_paste_finish(CorvaneInterfaceObjectsITablePage* self,
                                                                         GAsyncResult* result);

G_END_DECLS
