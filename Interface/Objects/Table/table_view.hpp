#pragma once

#include <gtk/gtk.h>
#include "Brennic/Meta/meta_table.hpp"
#include "Interface/Objects/worksheet.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_TABLE_VIEW (corvane_interface_objects_table_view_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsTableView, corvane_interface_objects_table_view, CORVANE_INTERFACE_OBJECTS, TABLE_VIEW,
                     CorvaneInterfaceObjectsWorksheet)

// The table designer: a worksheet that creates a new table (object "") or alters the existing table
// named by its object, through a notebook of pages that all edit one MetaTable, with an "SQL
// Preview" tab and a Save that runs the generated statements in one transaction.
//
// The editor keeps a copy of the table as it read it: a save sends the difference between that copy
// and what the user built, so what others changed on the server since is kept. Before it sends
// anything the save reads the table again, and where a part the user changed was changed there too
// (or is gone) it sends nothing, says what changed on the server and offers to read the table again.
// A save without a change sends nothing. A save that fails is rolled back, shown, and leaves the
// edits and the modified state in place; a save that succeeds reads the table back from the server,
// so the next change is measured from what the server now has. A table that could not be read is
// never altered.
//
// An existing table is read from the catalogue on a worker thread: the editor shows its tabs at once
// and its rows when the read ends; until then its tabs take no edits and nothing is saved.
//
// Read-only properties: "active-page", the child of the notebook's current tab; "loading", TRUE
// while the table is being read (on open, on load and after a save).
CorvaneInterfaceObjectsTableView* corvane_interface_objects_table_view_new(void);
// The child of the current tab (borrowed), or NULL.
GtkWidget* corvane_interface_objects_table_view_get_active_page(CorvaneInterfaceObjectsTableView* self);
gboolean corvane_interface_objects_table_view_get_loading(CorvaneInterfaceObjectsTableView* self);
// The edited table (borrowed), or NULL before initialize.
CorvaneBrennicMetaModelMetaTable* corvane_interface_objects_table_view_get_table(CorvaneInterfaceObjectsTableView* self);
// The script a save would run (a new string): CREATE for a new table, else the statements of the
// user's changes to the table as read, "" when there are none. A failure is shown on the main
// window and gives "".
gchar* corvane_interface_objects_table_view_make(CorvaneInterfaceObjectsTableView* self, gboolean new_table);
// Runs that script in one transaction (nothing at all when it is empty, or when it meets changes
// made on the server since the read); TRUE when it was committed or had nothing to send (the table
// is then read again: "loading" until the pages have it).
gboolean corvane_interface_objects_table_view_save_schema(CorvaneInterfaceObjectsTableView* self, gboolean new_table);

G_END_DECLS
