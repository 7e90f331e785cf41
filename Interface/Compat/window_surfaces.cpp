#include "Interface/Compat/window_surfaces.hpp"

namespace {

guint compute_size_signal = 0;

// A window is about to be unrealized (the window's own handler runs after this, and destroys the
// surface): the surface forgets it.
gboolean unrealizing(GSignalInvocationHint*, guint n_values, const GValue* values, gpointer) {
    if (n_values < 1) return TRUE;
    GObject* widget = static_cast<GObject*>(g_value_get_object(&values[0]));
    if (!GTK_IS_WINDOW(widget)) return TRUE;
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(widget));
    if (!surface || gdk_surface_is_destroyed(surface)) return TRUE;
    g_signal_handlers_disconnect_matched(surface, GSignalMatchType(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA), compute_size_signal, 0,
                                         nullptr, nullptr, widget);
    // The window is unmapped by now; hiding its surface again takes back the idle a size asked for
    // since then.
    gdk_surface_hide(surface);
    return TRUE;
}

}  // namespace

void corvane_interface_compat_part_windows_from_surfaces(void) {
    static bool done = false;
    if (done) return;
    done = true;
    // The classes stay for the life of the program, and so does the hook.
    g_type_class_ref(GTK_TYPE_WIDGET);
    g_type_default_interface_ref(GDK_TYPE_TOPLEVEL);
    compute_size_signal = g_signal_lookup("compute-size", GDK_TYPE_TOPLEVEL);
    g_signal_add_emission_hook(g_signal_lookup("unrealize", GTK_TYPE_WIDGET), 0, unrealizing, nullptr, nullptr);
}
