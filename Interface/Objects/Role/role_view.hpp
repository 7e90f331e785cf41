#pragma once

#include <gtk/gtk.h>
#include "Brennic/Meta/meta_role.hpp"
#include "Interface/Objects/preview_page.hpp"
#include "Interface/Objects/worksheet.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_VIEW (corvane_interface_objects_role_view_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsRoleView, corvane_interface_objects_role_view, CORVANE_INTERFACE_OBJECTS, ROLE_VIEW,
                     CorvaneInterfaceObjectsWorksheet)

// The role editor: a worksheet whose tabs (for a PostgreSQL connection the "Role", "Relation" and
// "Privilege" tabs, then the SQL Preview, always last) edit one MetaRole. An empty object name makes it a new-role editor (CREATE
// ROLE); otherwise it loads the role from the catalogue and alters it. Any page's "changed" marks
// the worksheet modified. The preview shows the statements with the password masked. Save refuses
// a password whose confirmation differs, then runs the statements in one transaction: a failure
// rolls everything back, shows "Failed to save role: …" and keeps the edits; a success makes the
// saved role the edited one (object name set, pages reloaded, password fields emptied). The action
// "role.save" saves the role editor in front.
struct _CorvaneInterfaceObjectsRoleView {
    CorvaneInterfaceObjectsWorksheet parent_instance;
    GtkNotebook* book_main;                       // template child: the pages in tab order
    CorvaneInterfaceObjectsPreviewPage* preview;  // template child: the SQL Preview, the last tab
};

CorvaneInterfaceObjectsRoleView* corvane_interface_objects_role_view_new(void);
// The page set-up that initialize starts: the pages for the connection's provider and the SQL maker,
// the pages initialized one after another, then the load of the role (started, not waited for).
void corvane_interface_objects_role_view_initialize_async(CorvaneInterfaceObjectsRoleView* self, GAsyncReadyCallback callback,
                                                          gpointer user_data);
void corvane_interface_objects_role_view_initialize_finish(CorvaneInterfaceObjectsRoleView* self, GAsyncResult* result);

// The script of the pages as they are, password masked ("stmt;\n" each), or the reason it cannot be
// written as an SQL comment. A new string. With `role`, the caller gets the edited MetaRole.
gchar* corvane_interface_objects_role_view_make(CorvaneInterfaceObjectsRoleView* self, CorvaneBrennicMetaModelMetaRole** role);

G_END_DECLS
