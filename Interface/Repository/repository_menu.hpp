#pragma once

#include <gtk/gtk.h>
#include "Brennic/Meta/meta_object.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_REPOSITORY_TYPE_REPOSITORY_MENU (corvane_interface_repository_repository_menu_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceRepositoryRepositoryMenu, corvane_interface_repository_repository_menu,
                     CORVANE_INTERFACE_REPOSITORY, REPOSITORY_MENU, GObject)

// The object tree's context menus of one database product: the menus of a database, a schema, a
// table and a view, and of the default, tables and views folders, read from
// "/org/gnome/Corvane/gtk/Repository/menu_<vendor>.ui". Every item names an action of the group
// "repository".
CorvaneInterfaceRepositoryRepositoryMenu* corvane_interface_repository_repository_menu_new(void);
// Loads the menus of `vendor` (the provider name in lower case), replacing those held before. A
// vendor without menus in the bundle is a fault of the build: it is logged and the program stops.
void corvane_interface_repository_repository_menu_initialize(CorvaneInterfaceRepositoryRepositoryMenu* self, const gchar* vendor);
// Gives the popover the menu that fits the object: by its kind (a folder counts with the kind it
// groups) and by whether it is a folder.
void corvane_interface_repository_repository_menu_update_menu_with_object(CorvaneInterfaceRepositoryRepositoryMenu* self,
                                                                          GtkPopoverMenu* contextmenu,
                                                                          CorvaneBrennicMetaModelMetaObject* object);

G_END_DECLS
