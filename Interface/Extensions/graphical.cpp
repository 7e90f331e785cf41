/*
 * Holds a strong reference to the application and registers four signals that pass widgets, a
 * popover menu or a window to connected handlers. The constructor hands the application over as a
 * construct-only property, so set_property stores it during g_object_new and the getter can return
 * it at once. Dispose releases it, after which getter and property give NULL.
 */
#include "Interface/Extensions/graphical.hpp"

#include "Interface/Shell/kapplication.hpp"

struct _CorvaneInterfaceExtensionsGraphical {
    GObject parent_instance;
    CorvaneInterfaceKApplication* application;
};

namespace {
enum { PROP_0, PROP_APPLICATION, N_PROPS };
GParamSpec* props[N_PROPS];
}  // namespace

G_DEFINE_FINAL_TYPE(CorvaneInterfaceExtensionsGraphical, corvane_interface_extensions_graphical, G_TYPE_OBJECT)

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    if (id == PROP_APPLICATION) g_value_set_object(value, CORVANE_INTERFACE_EXTENSIONS_GRAPHICAL(obj)->application);
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}
static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_EXTENSIONS_GRAPHICAL(obj);
    if (id == PROP_APPLICATION) {
        g_clear_object(&self->application);
        // Takes a reference of its own, so the application cannot be finalized while this object
        // still holds it.
        self->application = static_cast<CorvaneInterfaceKApplication*>(g_value_dup_object(value));
    } else {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}
static void dispose(GObject* obj) {
    // The reference is dropped here rather than in finalize, so a reference cycle through the
    // application can be broken by running dispose.
    g_clear_object(&CORVANE_INTERFACE_EXTENSIONS_GRAPHICAL(obj)->application);
    G_OBJECT_CLASS(corvane_interface_extensions_graphical_parent_class)->dispose(obj);
}

static void corvane_interface_extensions_graphical_class_init(CorvaneInterfaceExtensionsGraphicalClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->dispose = dispose;
    // Construct-only: GObject refuses a later write, so the application stays the same until
    // dispose.
    props[PROP_APPLICATION] = g_param_spec_object("application", nullptr, nullptr, CORVANE_INTERFACE_TYPE_KAPPLICATION,
        GParamFlags(G_PARAM_READWRITE | G_PARAM_CONSTRUCT_ONLY | G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(oc, N_PROPS, props);
    GType type = G_TYPE_FROM_CLASS(klass);
    // These signals have no default handler and return nothing, so an emission without a connected
    // handler has no effect.
    g_signal_new("hook-workspace", type, G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr, G_TYPE_NONE, 1, GTK_TYPE_WIDGET);
    g_signal_new("hook-worksheet", type, G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr, G_TYPE_NONE, 1, GTK_TYPE_WIDGET);
    g_signal_new("hook-popup-menu", type, G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr, G_TYPE_NONE, 2,
                 GTK_TYPE_WIDGET, GTK_TYPE_POPOVER_MENU);
    g_signal_new("hook-setting", type, G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr, G_TYPE_NONE, 1, GTK_TYPE_WINDOW);
}

static void corvane_interface_extensions_graphical_init(CorvaneInterfaceExtensionsGraphical*) {}

CorvaneInterfaceExtensionsGraphical* corvane_interface_extensions_graphical_new(CorvaneInterfaceKApplication* application) {
    g_return_val_if_fail(application != NULL, nullptr);
    return CORVANE_INTERFACE_EXTENSIONS_GRAPHICAL(
        g_object_new(CORVANE_INTERFACE_EXTENSIONS_TYPE_GRAPHICAL, "application", application, nullptr));
}

CorvaneInterfaceKApplication* corvane_interface_extensions_graphical_get_application(CorvaneInterfaceExtensionsGraphical* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    // Borrowed: a caller that keeps it beyond this object's life needs its own reference.
    return self->application;
}
