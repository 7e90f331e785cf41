#pragma once

#include <gtk/gtk.h>
#include "Interface/Extensions/graphical.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_EXTENSIONS_TYPE_EXTENSION_MANAGER (corvane_interface_extensions_extension_manager_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceExtensionsExtensionManager, corvane_interface_extensions_extension_manager,
                     CORVANE_INTERFACE_EXTENSIONS, EXTENSION_MANAGER, GObject)

// Holds the hook object of the application. Property "ext-iface" (Graphical, read-only).
CorvaneInterfaceExtensionsExtensionManager* corvane_interface_extensions_extension_manager_new(
    CorvaneInterfaceKApplication* application);
// The hook object, not owned by the caller.
CorvaneInterfaceExtensionsGraphical* corvane_interface_extensions_extension_manager_get_ext_iface(
    CorvaneInterfaceExtensionsExtensionManager* self);
// A new empty vertical box (spacing 5), floating.
GtkWidget* corvane_interface_extensions_extension_manager_get_view(CorvaneInterfaceExtensionsExtensionManager* self);
void corvane_interface_extensions_extension_manager_shutdown(CorvaneInterfaceExtensionsExtensionManager* self);

G_END_DECLS
