// The application's main window (internal to libquillet).
#pragma once

#include <gtk/gtk.h>

namespace corvane::ui {

// The active window of the running application, or NULL before there is one.
inline GtkWindow* main_window() {
    GApplication* app = g_application_get_default();
    return GTK_IS_APPLICATION(app) ? gtk_application_get_active_window(GTK_APPLICATION(app)) : nullptr;
}

}  // namespace corvane::ui
