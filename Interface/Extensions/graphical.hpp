#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

typedef struct _CorvaneInterfaceKApplication CorvaneInterfaceKApplication;

#define CORVANE_INTERFACE_EXTENSIONS_TYPE_GRAPHICAL (corvane_interface_extensions_graphical_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceExtensionsGraphical, corvane_interface_extensions_graphical,
                     CORVANE_INTERFACE_EXTENSIONS, GRAPHICAL, GObject)

// The hook object on which the shell emits its extension points: "hook-workspace" (GtkWidget),
// "hook-worksheet" (GtkWidget), "hook-popup-menu" (GtkWidget, GtkPopoverMenu), "hook-setting"
// (GtkWindow). Property "application" (KApplication, construct-only).
CorvaneInterfaceExtensionsGraphical* corvane_interface_extensions_graphical_new(CorvaneInterfaceKApplication* application);
CorvaneInterfaceKApplication* corvane_interface_extensions_graphical_get_application(CorvaneInterfaceExtensionsGraphical* self);

G_END_DECLS
