#pragma once

#include <gtk/gtk.h>
#include "Interface/Editor/code_view.hpp"
#include "Interface/Objects/worksheet.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_INDEX_VIEW (corvane_interface_objects_index_view_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsIndexView, corvane_interface_objects_index_view, CORVANE_INTERFACE_OBJECTS, INDEX_VIEW,
                     CorvaneInterfaceObjectsWorksheet)

// The index editor: General, Advanced and Comment tabs for a PostgreSQL connection, then the SQL
// Preview, always last. The object name is the index's (empty for a new one) and extend its table.
// An editor with an object name loads the index of that name in its schema; saving drops it and
// creates the edited one in one transaction, so a failure keeps the stored index. A CONCURRENTLY
// index that replaces a stored one is built under a temporary name first (outside a transaction, as
// the server requires), then the stored one is dropped and the new one renamed in one transaction;
// a failure removes the temporary index and keeps the stored one. After a save the editor edits
// the index it saved. Property "columns": the General page's element grid.
struct _CorvaneInterfaceObjectsIndexView {
    CorvaneInterfaceObjectsWorksheet parent_instance;
    GtkNotebook* book_main;                          // template child
    CorvaneInterfaceEditorCodeView* editor_preview;  // template child
};

CorvaneInterfaceObjectsIndexView* corvane_interface_objects_index_view_new(void);
// The script of the pages as they are (a new string), or the builder's refusal as an SQL comment.
gchar* corvane_interface_objects_index_view_make(CorvaneInterfaceObjectsIndexView* self);
// The General page's element grid (borrowed), NULL without one.
GtkColumnView* corvane_interface_objects_index_view_get_columns(CorvaneInterfaceObjectsIndexView* self);

G_END_DECLS
