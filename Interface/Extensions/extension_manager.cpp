/*
 * Creates and owns the hook object of one application and lends it to callers. The constructor
 * builds the hook object after the GObject itself exists, and from then on the getter and the
 * read-only property hand out the same pointer until dispose drops it. The view and the shutdown
 * use none of that state.
 */
#include "Interface/Extensions/extension_manager.hpp"

struct _CorvaneInterfaceExtensionsExtensionManager {
    GObject parent_instance;
    CorvaneInterfaceExtensionsGraphical* ext_iface;
};

namespace {
enum { PROP_0, PROP_EXT_IFACE, N_PROPS };
// Slot 0 stays empty because GObject reserves property id 0.
GParamSpec* props[N_PROPS];
}  // namespace

G_DEFINE_FINAL_TYPE(CorvaneInterfaceExtensionsExtensionManager, corvane_interface_extensions_extension_manager, G_TYPE_OBJECT)

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    if (id == PROP_EXT_IFACE) g_value_set_object(value, CORVANE_INTERFACE_EXTENSIONS_EXTENSION_MANAGER(obj)->ext_iface);
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}
static void dispose(GObject* obj) {
    // Dispose can run more than once; clearing also sets the field to NULL, so a second run
    // releases nothing.
    g_clear_object(&CORVANE_INTERFACE_EXTENSIONS_EXTENSION_MANAGER(obj)->ext_iface);
    G_OBJECT_CLASS(corvane_interface_extensions_extension_manager_parent_class)->dispose(obj);
}

static void corvane_interface_extensions_extension_manager_class_init(CorvaneInterfaceExtensionsExtensionManagerClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->dispose = dispose;
    // Readable only, so there is no setter and the constructor writes the field directly.
    props[PROP_EXT_IFACE] = g_param_spec_object("ext-iface", nullptr, nullptr, CORVANE_INTERFACE_EXTENSIONS_TYPE_GRAPHICAL,
                                                GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_interface_extensions_extension_manager_init(CorvaneInterfaceExtensionsExtensionManager*) {}

CorvaneInterfaceExtensionsExtensionManager* corvane_interface_extensions_extension_manager_new(
    CorvaneInterfaceKApplication* application) {
    g_return_val_if_fail(application != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_EXTENSIONS_EXTENSION_MANAGER(
        g_object_new(CORVANE_INTERFACE_EXTENSIONS_TYPE_EXTENSION_MANAGER, nullptr));
    // The new reference is stored without another ref; dispose gives it back.
    self->ext_iface = corvane_interface_extensions_graphical_new(application);
    return self;
}

CorvaneInterfaceExtensionsGraphical* corvane_interface_extensions_extension_manager_get_ext_iface(
    CorvaneInterfaceExtensionsExtensionManager* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return self->ext_iface;
}

GtkWidget* corvane_interface_extensions_extension_manager_get_view(CorvaneInterfaceExtensionsExtensionManager* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    // The manager keeps no pointer to the box, so two calls give two separate widgets.
    return gtk_box_new(GTK_ORIENTATION_VERTICAL, 5);
}

void corvane_interface_extensions_extension_manager_shutdown(CorvaneInterfaceExtensionsExtensionManager* self) {
    g_return_if_fail(self != NULL);
    // No extension is loaded, so there is nothing to stop.
}
