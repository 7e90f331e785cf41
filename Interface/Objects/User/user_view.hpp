#pragma once

#include <gtk/gtk.h>
#include "Brennic/Meta/meta_role.hpp"
#include "Interface/Objects/preview_page.hpp"
#include "Interface/Objects/worksheet.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_USER_VIEW (corvane_interface_objects_user_view_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsUserView, corvane_interface_objects_user_view, CORVANE_INTERFACE_OBJECTS, USER_VIEW,
                     CorvaneInterfaceObjectsWorksheet)

// The user editor: the role editor over a MetaUser ("General", "Relation" and "Privilege" tabs; a new user is created with
// LOGIN; the pages of a new user are not loaded). "Failed to save user: …" on a failed save; the
// action "user.save" saves the user editor in front.
struct _CorvaneInterfaceObjectsUserView {
    CorvaneInterfaceObjectsWorksheet parent_instance;
    GtkNotebook* book_main;                       // template child: the pages in tab order
    CorvaneInterfaceObjectsPreviewPage* preview;  // template child: the SQL Preview, the last tab
};

CorvaneInterfaceObjectsUserView* corvane_interface_objects_user_view_new(void);
// The page set-up that initialize starts, as the role editor's; an existing user is loaded and waited
// for before it completes, a new one is not loaded.
void corvane_interface_objects_user_view_initialize_async(CorvaneInterfaceObjectsUserView* self, GAsyncReadyCallback callback,
                                                          gpointer user_data);
void corvane_interface_objects_user_view_initialize_finish(CorvaneInterfaceObjectsUserView* self, GAsyncResult* result);
gchar* corvane_interface_objects_user_view_make(CorvaneInterfaceObjectsUserView* self, CorvaneBrennicMetaModelMetaUser** user);

G_END_DECLS
