#pragma once

#include <gtk/gtk.h>
#include "Interface/Objects/work_page.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_DATABASE_ADVANCED_POSTGRE_SQL (corvane_interface_objects_database_advanced_postgre_sql_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsDatabaseAdvancedPostgreSQL, corvane_interface_objects_database_advanced_postgre_sql,
                     CORVANE_INTERFACE_OBJECTS, DATABASE_ADVANCED_POSTGRE_SQL, CorvaneInterfaceObjectsWorkPage)

// The Advanced tab of the PostgreSQL database editor: every extension the server offers, one row
// per offered version (PostgreSQLExtension), with an Installed switch. Initialize lists them (a
// failure is shown as "Failed to load extensions: %s" and leaves the list empty); load ticks the
// first row of each name in the MetaDatabase's EXTENSION ("name=version,..."; only names count);
// save writes the ticked rows as "name=version" joined by ",", followed by the loaded names that no
// row offers (an extension the list does not show is never dropped by a save). A switch makes the
// page dirty and emits "changed"; showing a row never does.
struct _CorvaneInterfaceObjectsDatabaseAdvancedPostgreSQL {
    CorvaneInterfaceObjectsWorkPage parent_instance;
    GtkMultiSelection* selection;  // template child, over the rows (a GListStore of PostgreSQLExtension)
};

CorvaneInterfaceObjectsDatabaseAdvancedPostgreSQL* corvane_interface_objects_database_advanced_postgre_sql_new(void);

G_END_DECLS
