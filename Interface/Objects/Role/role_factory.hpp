#pragma once

#include <gtk/gtk.h>
#include "Interface/Objects/Role/irole_actions.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_FACTORY (corvane_interface_objects_role_factory_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsRoleFactory, corvane_interface_objects_role_factory, CORVANE_INTERFACE_OBJECTS, ROLE_FACTORY, GObject)

// What the role editor holds for a provider: its SQL maker ("PostgreSQL": RoleActionsPostgreSQL,
// otherwise none) and its pages ("PostgreSQL": the "Role", "Relation" and "Privilege" tabs in front
// of the preview). build_pages shows the first tab.
CorvaneInterfaceObjectsIRoleActions* corvane_interface_objects_role_factory_build_action(const gchar* vendor);
void corvane_interface_objects_role_factory_build_pages(GtkNotebook* books, const gchar* vendor, const gchar* kind);

G_END_DECLS
