/*
 * Declares the application type, its shared instance and the accessors of its app-home string.
 */
#pragma once

#include <adwaita.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_TYPE_KAPPLICATION (corvane_interface_kapplication_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceKApplication, corvane_interface_kapplication,
                     CORVANE_INTERFACE, KAPPLICATION, AdwApplication)

// The one application object ("org.gnome.Corvane"); the caller owns a new reference.
CorvaneInterfaceKApplication* corvane_interface_kapplication_get_singleton(void);
// The string belongs to the object and lasts until the next change; copy it to keep it.
const gchar* corvane_interface_kapplication_get_app_home(CorvaneInterfaceKApplication* self);
void corvane_interface_kapplication_set_app_home(CorvaneInterfaceKApplication* self, const gchar* value);

G_END_DECLS
