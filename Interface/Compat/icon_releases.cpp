#include "Interface/Compat/icon_releases.hpp"

namespace {

GThread* main_thread = nullptr;
void (*icon_dispose)(GObject*) = nullptr;

gboolean release_in_main_thread(gpointer icon) {
    g_object_unref(icon);
    return G_SOURCE_REMOVE;
}

// Runs as the last reference goes. In another thread the icon takes a reference of its own, which
// the main thread drops; GObject then does not free it here.
void dispose(GObject* icon) {
    if (g_thread_self() != main_thread) {
        g_idle_add_full(G_PRIORITY_DEFAULT, release_in_main_thread, g_object_ref(icon), nullptr);
        return;
    }
    icon_dispose(icon);
}

}  // namespace

void corvane_interface_compat_release_icons_in_main_thread(void) {
    if (main_thread) return;
    main_thread = g_thread_self();
    // The class stays for the life of the program: this reference is never dropped.
    auto* klass = G_OBJECT_CLASS(g_type_class_ref(GTK_TYPE_ICON_PAINTABLE));
    icon_dispose = klass->dispose;
    klass->dispose = dispose;
}
