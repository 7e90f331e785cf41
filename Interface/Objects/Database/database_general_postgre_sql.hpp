#pragma once

#include <gtk/gtk.h>
#include "Interface/Widgets/name_chooser.hpp"
#include "Interface/Compat/spin_row.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "Interface/Objects/work_page.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_DATABASE_GENERAL_POSTGRE_SQL (corvane_interface_objects_database_general_postgre_sql_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsDatabaseGeneralPostgreSQL, corvane_interface_objects_database_general_postgre_sql,
                     CORVANE_INTERFACE_OBJECTS, DATABASE_GENERAL_POSTGRE_SQL, CorvaneInterfaceObjectsWorkPage)

// The General tab of the database editor on a PostgreSQL connection: name, character set,
// collation, character classification, owner, template, tablespace, connection limit, and the
// switches "Allow connections" (on for a new database) and "Is template". Each setting is kept in
// the MetaDatabase's attributes under its widget's name (ENCODING, LC_COLLATE, LC_CTYPE, OWNER,
// TEMPLATE, TABLESPACE, "CONNECTION LIMIT", ALLOW_CONNECTIONS, IS_TEMPLATE); save writes all nine, an
// empty text for a combo without an entry (a loaded value its list lacks shows no entry).
// Initialize fills the five lists one after another and completes after the last.
struct _CorvaneInterfaceObjectsDatabaseGeneralPostgreSQL {
    CorvaneInterfaceObjectsWorkPage parent_instance;
    GtkEntry* entry_general_name;
    GtkComboBoxText* combo_general_charset;
    CorvaneInterfaceWidgetsNameChooser* combo_general_collation;
    GtkEntry* entry_general_ctype;
    CorvaneInterfaceWidgetsNameChooser* combo_general_owner;
    GtkComboBoxText* combo_general_template;
    GtkComboBoxText* combo_general_tablespace;
    CorvaneInterfaceCompatSpinRow* entry_connection_limit;
    CorvaneInterfaceCompatSwitchRow* switch_connection_allow;
    CorvaneInterfaceCompatSwitchRow* switch_general_template;
};

CorvaneInterfaceObjectsDatabaseGeneralPostgreSQL* corvane_interface_objects_database_general_postgre_sql_new(void);

G_END_DECLS
