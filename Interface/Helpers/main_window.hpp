// The application's main window (internal to libquillet).
#pragma once

#include <gtk/gtk.h>
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Shell/workbench.hpp"

namespace corvane::ui {

// The workbench of the running application (its active window while there is no workbench), or
// NULL before there is one.
inline GtkWindow* main_window() {
    GApplication* app = g_application_get_default();
    if (CORVANE_INTERFACE_IS_KAPPLICATION(app))
        if (auto* workbench = corvane_interface_kapplication_get_workbench(CORVANE_INTERFACE_KAPPLICATION(app)))
            return GTK_WINDOW(workbench);
    return GTK_IS_APPLICATION(app) ? gtk_application_get_active_window(GTK_APPLICATION(app)) : nullptr;
}

}  // namespace corvane::ui
