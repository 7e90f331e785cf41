/*
 * Keeps a name, a version and an installed flag as GObject properties, so that other code can
 * watch the flag change. The name and version come in through g_object_new and then stay fixed.
 * The flag can be changed at any time, and both the C setter and g_object_set end in the same
 * function, which alone decides whether to notify. The C++ private part is constructed in instance
 * init, before the construct-time properties arrive, and destroyed in finalize.
 */
#include "Interface/Objects/Database/postgre_sql_extension.hpp"

#include <string>
#include "Common/private.hpp"

struct CorvaneInterfaceObjectsPostgreSQLExtensionPrivate {
    std::string name, version;
    bool installed = false;
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceObjectsPostgreSQLExtension, corvane_interface_objects_postgre_sql_extension, G_TYPE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceObjectsPostgreSQLExtension, corvane_interface_objects_postgre_sql_extension)

namespace {
using Self = CorvaneInterfaceObjectsPostgreSQLExtension;
// GObject property ids start at 1, so slot 0 of props stays null and N_PROPS counts that slot as
// well.
enum { PROP_0, PROP_NAME, PROP_VERSION, PROP_INSTALLED, N_PROPS };
GParamSpec* props[N_PROPS];
}  // namespace

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* p = priv(CORVANE_INTERFACE_OBJECTS_POSTGRE_SQL_EXTENSION(obj));
    switch (id) {
    case PROP_NAME: g_value_set_string(value, p->name.c_str()); break;
    case PROP_VERSION: g_value_set_string(value, p->version.c_str()); break;
    case PROP_INSTALLED: g_value_set_boolean(value, p->installed); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_OBJECTS_POSTGRE_SQL_EXTENSION(obj);
    auto* p = priv(self);
    const char* text = nullptr;
    switch (id) {
    // A std::string must not be assigned a null pointer, so a NULL value is stored as an empty
    // string.
    case PROP_NAME: text = g_value_get_string(value); p->name = text ? text : ""; break;
    case PROP_VERSION: text = g_value_get_string(value); p->version = text ? text : ""; break;
    // Goes through the setter because G_PARAM_EXPLICIT_NOTIFY stops g_object_set from notifying by
    // itself; writing the field directly here would leave listeners unaware of the change.
    case PROP_INSTALLED: corvane_interface_objects_postgre_sql_extension_set_installed(self, g_value_get_boolean(value)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void finalize(GObject* obj) {
    // GObject frees the private memory without running C++ destructors, so the strings have to be
    // destroyed before the parent's finalize.
    corvane::priv_destroy(priv(CORVANE_INTERFACE_OBJECTS_POSTGRE_SQL_EXTENSION(obj)));
    G_OBJECT_CLASS(corvane_interface_objects_postgre_sql_extension_parent_class)->finalize(obj);
}

static void corvane_interface_objects_postgre_sql_extension_class_init(CorvaneInterfaceObjectsPostgreSQLExtensionClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->finalize = finalize;
    // Set once by the constructor, read-only afterwards.
    const auto once = GParamFlags(G_PARAM_READWRITE | G_PARAM_CONSTRUCT_ONLY | G_PARAM_STATIC_STRINGS);
    props[PROP_NAME] = g_param_spec_string("name", nullptr, nullptr, "", once);
    props[PROP_VERSION] = g_param_spec_string("version", nullptr, nullptr, "", once);
    props[PROP_INSTALLED] = g_param_spec_boolean("installed", nullptr, nullptr, FALSE,
                                                 GParamFlags(G_PARAM_READWRITE | G_PARAM_EXPLICIT_NOTIFY | G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_interface_objects_postgre_sql_extension_init(Self* self) { corvane::priv_construct(priv(self)); }

Self* corvane_interface_objects_postgre_sql_extension_construct(GType object_type, const gchar* name, const gchar* version) {
    g_return_val_if_fail(name != NULL, nullptr);
    g_return_val_if_fail(version != NULL, nullptr);
    // Lets a derived type be built through the same path, and refuses a type whose instance the
    // cast below could not accept.
    g_return_val_if_fail(g_type_is_a(object_type, CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_EXTENSION), nullptr);
    return CORVANE_INTERFACE_OBJECTS_POSTGRE_SQL_EXTENSION(g_object_new(object_type, "name", name, "version", version, nullptr));
}

Self* corvane_interface_objects_postgre_sql_extension_new(const gchar* name, const gchar* version) {
    return corvane_interface_objects_postgre_sql_extension_construct(CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_EXTENSION, name, version);
}

const gchar* corvane_interface_objects_postgre_sql_extension_get_name(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_POSTGRE_SQL_EXTENSION(self), nullptr);
    // The string belongs to the object and must not be freed; as the name is fixed at
    // construction, the pointer holds as long as the object does.
    return priv(self)->name.c_str();
}
const gchar* corvane_interface_objects_postgre_sql_extension_get_version(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_POSTGRE_SQL_EXTENSION(self), nullptr);
    return priv(self)->version.c_str();
}
gboolean corvane_interface_objects_postgre_sql_extension_get_installed(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_POSTGRE_SQL_EXTENSION(self), FALSE);
    return priv(self)->installed;
}
void corvane_interface_objects_postgre_sql_extension_set_installed(Self* self, gboolean value) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_POSTGRE_SQL_EXTENSION(self));
    auto* p = priv(self);
    // A gboolean is an int, so it is turned into a bool before comparing: 2 counts as true and is
    // no change when the flag is already set.
    if (p->installed == bool(value)) return;
    p->installed = value;
    // Comes after the store, so that handlers reading the property see the new value.
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_INSTALLED]);
}
