#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_EXTENSION (corvane_interface_objects_postgre_sql_extension_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceObjectsPostgreSQLExtension, corvane_interface_objects_postgre_sql_extension, CORVANE_INTERFACE_OBJECTS,
                         POSTGRE_SQL_EXTENSION, GObject)

// One row of the extensions page: an extension the server offers in one version, and whether it is
// ticked. "name" and "version" are set at construction; "installed" notifies only on a change.
struct _CorvaneInterfaceObjectsPostgreSQLExtensionClass {
    GObjectClass parent_class;
    gpointer padding[4];
};

// Neither may be NULL.
CorvaneInterfaceObjectsPostgreSQLExtension* corvane_interface_objects_postgre_sql_extension_new(const gchar* name, const gchar* version);
CorvaneInterfaceObjectsPostgreSQLExtension* corvane_interface_objects_postgre_sql_extension_construct(GType object_type, const gchar* name,
                                                                                                    const gchar* version);
const gchar* corvane_interface_objects_postgre_sql_extension_get_name(CorvaneInterfaceObjectsPostgreSQLExtension* self);
const gchar* corvane_interface_objects_postgre_sql_extension_get_version(CorvaneInterfaceObjectsPostgreSQLExtension* self);
gboolean corvane_interface_objects_postgre_sql_extension_get_installed(CorvaneInterfaceObjectsPostgreSQLExtension* self);
void corvane_interface_objects_postgre_sql_extension_set_installed(CorvaneInterfaceObjectsPostgreSQLExtension* self, gboolean value);

G_END_DECLS
