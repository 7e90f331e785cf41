#pragma once

#include <libpanel.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_EXPLORER_VIEW (corvane_interface_objects_explorer_view_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsExplorerView, corvane_interface_objects_explorer_view,
                     CORVANE_INTERFACE_OBJECTS, EXPLORER_VIEW, PanelWidget)

// The object list page that heads every frame of a workspace. A worksheet (IWorksheet): it keeps its
// connection, database, schema, object and extend, composes its message from them, and names the
// database and schema it lists in the object data "object-database" and "object-schema".
// It lists nothing yet: the object list itself comes with the worksheet pages.
GtkWidget* corvane_interface_objects_explorer_view_new(void);

G_END_DECLS
