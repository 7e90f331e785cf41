#pragma once

#include <gtk/gtk.h>
#include "Interface/Objects/work_page.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_DATABASE_GENERAL_MY_SQL (corvane_interface_objects_database_general_my_sql_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsDatabaseGeneralMySQL, corvane_interface_objects_database_general_my_sql, CORVANE_INTERFACE_OBJECTS,
                     DATABASE_GENERAL_MY_SQL, CorvaneInterfaceObjectsWorkPage)

// The General tab of the database editor for MariaDB and MySQL profiles: name, character set
// ("CHARACTER SET") and collation ("COLLATE"), the latter refilled with the chosen character set's
// collations. Save writes a key only when it has a value. (This program opens PostgreSQL connections
// only, so the page is reached by no connection of it.)
struct _CorvaneInterfaceObjectsDatabaseGeneralMySQL {
    CorvaneInterfaceObjectsWorkPage parent_instance;
    GtkEntry* entry_general_name;
    GtkComboBoxText* combo_general_charset;
    GtkComboBoxText* combo_general_collation;
};

CorvaneInterfaceObjectsDatabaseGeneralMySQL* corvane_interface_objects_database_general_my_sql_new(void);

G_END_DECLS
