#pragma once

#include <gtk/gtk.h>
#include "Brennic/Meta/meta_schema.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Objects/worksheet.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_SCHEMA_VIEW (corvane_interface_objects_schema_view_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsSchemaView, corvane_interface_objects_schema_view, CORVANE_INTERFACE_OBJECTS, SCHEMA_VIEW,
                     CorvaneInterfaceObjectsWorksheet)

// The schema editor: a worksheet whose tabs (General and Comment for a PostgreSQL connection, then
// the SQL Preview, always last) edit one MetaSchema. An empty object name makes it a new-schema
// editor (CREATE SCHEMA); otherwise it loads the schema and alters it. Any page's "changed" marks the
// worksheet modified. Save runs the statements in one transaction: a failure rolls everything back,
// shows the server's message and keeps the edits; a success makes the saved schema the edited one
// (object name set, pages reloaded). The action "schema.save" saves the schema editor in front.
struct _CorvaneInterfaceObjectsSchemaView {
    CorvaneInterfaceObjectsWorksheet parent_instance;
    GtkNotebook* book_main;                          // template child: the pages in tab order
    CorvaneInterfaceEditorCodeView* editor_preview;  // template child: the generated script
};

CorvaneInterfaceObjectsSchemaView* corvane_interface_objects_schema_view_new(void);

// The script of the pages as they are: the builder's statements joined ("stmt;\n" each) and one
// more "\n", or the builder's refusal as an SQL comment. A new string. With `schema`, the caller gets
// the edited MetaSchema (a new reference).
gchar* corvane_interface_objects_schema_view_make(CorvaneInterfaceObjectsSchemaView* self, CorvaneBrennicMetaModelMetaSchema** schema);

G_END_DECLS
