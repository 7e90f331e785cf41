#pragma once

#include <gtk/gtk.h>
#include "Brennic/Meta/meta_database.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Objects/worksheet.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_DATABASE_VIEW (corvane_interface_objects_database_view_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsDatabaseView, corvane_interface_objects_database_view, CORVANE_INTERFACE_OBJECTS, DATABASE_VIEW,
                     CorvaneInterfaceObjectsWorksheet)

// The database editor: the schema editor's cycle over a MetaDatabase. Tabs by provider
// (PostgreSQL: General, Advanced (extensions), Comment; MariaDB: General, Comment; MySQL: General),
// then the SQL Preview, always last. An empty object name makes it a new-database editor (CREATE
// DATABASE); otherwise it loads the database of the worksheet's database name and alters it. Page
// edits mark the worksheet modified. Make saves every page, so the preview and the save see the same
// edits. Save runs the statements one at a time without a transaction (CREATE DATABASE cannot run in
// one); the first failure stops the run and is shown. After a save, or a failure after some
// statements ran, the editor edits the database as it now is (names set, the loaded side read again),
// so the next save does only what is left. Extensions are changed only in the database the
// connection is open on; the builder refuses them elsewhere.
struct _CorvaneInterfaceObjectsDatabaseView {
    CorvaneInterfaceObjectsWorksheet parent_instance;
    GtkNotebook* book_main;                          // template child: the pages in tab order
    CorvaneInterfaceEditorCodeView* editor_preview;  // template child: the generated script
};

CorvaneInterfaceObjectsDatabaseView* corvane_interface_objects_database_view_new(void);

// The script of the pages as they are (see the schema editor's make); with `database` the caller
// gets the edited MetaDatabase (a new reference).
gchar* corvane_interface_objects_database_view_make(CorvaneInterfaceObjectsDatabaseView* self,
                                                    CorvaneBrennicMetaModelMetaDatabase** database);

G_END_DECLS
