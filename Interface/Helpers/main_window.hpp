// The application's main window (internal to libquillet).
#pragma once

#include <gtk/gtk.h>
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Shell/workbench.hpp"

namespace corvane::ui {

// The workbench of the running application while it is one of the application's windows (its
// active window otherwise), or NULL before there is one.
inline GtkWindow* main_window() {
    GApplication* app = g_application_get_default();
    if (CORVANE_INTERFACE_IS_KAPPLICATION(app)) {
        auto* workbench = corvane_interface_kapplication_get_workbench(CORVANE_INTERFACE_KAPPLICATION(app));
        if (workbench && g_list_find(gtk_application_get_windows(GTK_APPLICATION(app)), workbench)) return GTK_WINDOW(workbench);
    }
    return GTK_IS_APPLICATION(app) ? gtk_application_get_active_window(GTK_APPLICATION(app)) : nullptr;
}

// Escape closes the windows of `klass` as their close button does: their "close-request" handlers
// may ask first, or keep the window.
inline void close_on_escape(GtkWidgetClass* klass) {
    gtk_widget_class_add_binding(
        klass, GDK_KEY_Escape, GdkModifierType(0),
        [](GtkWidget* widget, GVariant*, gpointer) -> gboolean {
            gtk_window_close(GTK_WINDOW(widget));
            return TRUE;
        },
        nullptr);
}

}  // namespace corvane::ui
