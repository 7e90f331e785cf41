#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_TABLE_FACTORY (corvane_interface_objects_table_factory_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsTableFactory, corvane_interface_objects_table_factory, CORVANE_INTERFACE_OBJECTS,
                     TABLE_FACTORY, GObject)

// Fills the table editor's notebook with the design pages of a database vendor. For "PostgreSQL" it
// inserts, before the last tab ("SQL Preview"), the tabs Columns, Foreign keys, Checks, Excludes
// and Comment, each headed by its icon and translated title; another vendor gets none. The
// notebook then shows its first tab.
void corvane_interface_objects_table_factory_build_pages(GtkNotebook* books, const gchar* vendor);

G_END_DECLS
