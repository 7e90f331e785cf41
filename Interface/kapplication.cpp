/*
 * Keeps the program's application object and the app-home string stored on it. The singleton
 * getter creates the object on its first call and adds a reference on later ones, and finalize
 * clears the shared pointer, so a later call builds a new object instead of touching a dead one.
 * The GObject property and the plain accessors work on the same private string.
 */
#include "Interface/kapplication.hpp"

#include <string>
#include "Common/private.hpp"

struct _CorvaneInterfaceKApplication {
    AdwApplication parent_instance;
};

struct CorvaneInterfaceKApplicationPrivate {
    std::string app_home;
};

namespace {
enum { PROP_0, PROP_APP_HOME, N_PROPS };
GParamSpec* props[N_PROPS];
// Holds no reference of its own: the object lives only while others hold theirs.
CorvaneInterfaceKApplication* singleton = nullptr;
}  // namespace

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceKApplication, corvane_interface_kapplication, ADW_TYPE_APPLICATION)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceKApplication, corvane_interface_kapplication)

static void activate(GApplication* app) {
    // Activation can come again while the program runs, so an existing window is brought forward
    // and a new one is made only when there is none.
    GtkWindow* win = gtk_application_get_active_window(GTK_APPLICATION(app));
    if (!win) {
        win = GTK_WINDOW(adw_application_window_new(GTK_APPLICATION(app)));
        gtk_window_set_title(win, "Corvane");
        gtk_window_set_default_size(win, 960, 600);
    }
    gtk_window_present(win);
}

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_KAPPLICATION(obj);
    if (id == PROP_APP_HOME) g_value_set_string(value, priv(self)->app_home.c_str());
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}
static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_KAPPLICATION(obj);
    if (id == PROP_APP_HOME) corvane_interface_kapplication_set_app_home(self, g_value_get_string(value));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}
static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_KAPPLICATION(obj)));
    if (singleton == CORVANE_INTERFACE_KAPPLICATION(obj)) singleton = nullptr;
    G_OBJECT_CLASS(corvane_interface_kapplication_parent_class)->finalize(obj);
}

static void corvane_interface_kapplication_class_init(CorvaneInterfaceKApplicationClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->finalize = finalize;
    G_APPLICATION_CLASS(klass)->activate = activate;
    // With explicit notify, g_object_set announces nothing by itself; the setter does, and only on
    // a real change.
    props[PROP_APP_HOME] = g_param_spec_string("app-home", "app-home", "app-home", "",
        GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_interface_kapplication_init(CorvaneInterfaceKApplication* self) {
    // GObject supplies zeroed memory and runs no C++ constructors, so the string is constructed
    // here and destroyed once, in finalize.
    corvane::priv_construct(priv(self));
}

CorvaneInterfaceKApplication* corvane_interface_kapplication_get_singleton(void) {
    if (!singleton) {
        // The first caller receives the creation reference itself, so here too there is one
        // reference to release.
        singleton = CORVANE_INTERFACE_KAPPLICATION(g_object_new(CORVANE_INTERFACE_TYPE_KAPPLICATION,
            "application-id", "org.gnome.Corvane", "flags", G_APPLICATION_HANDLES_OPEN, nullptr));
        return singleton;
    }
    return CORVANE_INTERFACE_KAPPLICATION(g_object_ref(singleton));
}

const gchar* corvane_interface_kapplication_get_app_home(CorvaneInterfaceKApplication* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->app_home.c_str();
}

void corvane_interface_kapplication_set_app_home(CorvaneInterfaceKApplication* self, const gchar* value) {
    g_return_if_fail(self != NULL);
    std::string v = value ? value : "";
    // Setting "/opt/a" twice notifies once; null on a new object notifies nobody, as it equals the
    // empty string already there.
    if (v == priv(self)->app_home) return;
    priv(self)->app_home = std::move(v);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_APP_HOME]);
}
