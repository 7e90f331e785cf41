#pragma once

#include <gtk/gtk.h>
#include "Interface/Objects/User/iuser_actions.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_USER_FACTORY (corvane_interface_objects_user_factory_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsUserFactory, corvane_interface_objects_user_factory, CORVANE_INTERFACE_OBJECTS, USER_FACTORY, GObject)

// The user editor's twin of RoleFactory: UserActionsPostgreSQL and the "General", "Relation" and
// "Privilege" tabs.
CorvaneInterfaceObjectsIUserActions* corvane_interface_objects_user_factory_build_action(const gchar* vendor);
void corvane_interface_objects_user_factory_build_pages(GtkNotebook* books, const gchar* vendor, const gchar* kind);

G_END_DECLS
