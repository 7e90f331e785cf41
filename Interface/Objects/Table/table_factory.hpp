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
// The same tabs one at a time, so that a window can paint between them: the number of tabs of the
// vendor, and tab `index` of them (made and inserted at that position; the tabs before it must be
// there). Tab 0 is then shown. Gives the tab's child (borrowed), NULL beyond the last.
guint corvane_interface_objects_table_factory_count_pages(const gchar* vendor);
GtkWidget* corvane_interface_objects_table_factory_build_page(GtkNotebook* books, const gchar* vendor, guint index);

G_END_DECLS
