/*
 * Holds a version record as a GObject and fills it from a JSON reply. The reply is parsed, checked
 * to be an object and given to json-glib, which creates the instance with its defaults and then
 * passes the members through deserialize_property and set_property. Property writes and the public
 * setters meet in the same store functions, which copy the value and notify. Members of the wrong
 * kind do not fail the reply; they leave the current value in place.
 */
#include "Interface/Business/app_version.hpp"

#include <json-glib/json-glib.h>
#include <cstring>
#include <memory>
#include <string_view>
#include "Common/ref.hpp"
#include "Providers/Contracts/profile_file.hpp"

// The object owns its strings and the package vector. A string may become null through its setter,
// but packages is a null-terminated vector from init until finalize, empty at the least.
struct _CorvaneInterfaceBusinessAppVersion {
    GObject parent_instance;
    gchar* version;
    gchar* product;
    gchar* branch;
    gchar* arch;
    gchar* os;
    guint8 policy;
    gchar** packages;
};

namespace {
// The text properties must stay adjacent from PROP_VERSION to PROP_OS, because finalize loops over
// that range. Ids start at 1, as GObject reserves 0.
enum { PROP_0, PROP_VERSION, PROP_PRODUCT, PROP_BRANCH, PROP_ARCH, PROP_OS, PROP_POLICY, PROP_PACKAGES, N_PROPS };
GParamSpec* props[N_PROPS];
}  // namespace

// Declared ahead because the type definition below refers to it.
static void serializable_init(JsonSerializableIface* iface);

G_DEFINE_FINAL_TYPE_WITH_CODE(CorvaneInterfaceBusinessAppVersion, corvane_interface_business_app_version, G_TYPE_OBJECT,
                              G_IMPLEMENT_INTERFACE(JSON_TYPE_SERIALIZABLE, serializable_init))

namespace {

// Gives the address of the field behind a text property and null for other ids, so callers also
// use it to ask whether an id is a text property.
gchar** text_slot(CorvaneInterfaceBusinessAppVersion* self, guint id) {
    switch (id) {
    case PROP_VERSION: return &self->version;
    case PROP_PRODUCT: return &self->product;
    case PROP_BRANCH: return &self->branch;
    case PROP_ARCH: return &self->arch;
    case PROP_OS: return &self->os;
    default: return nullptr;
    }
}

// The id must be one of the text properties, as the slot is not checked. Equal text, or null on
// both sides, returns before anything is freed, so handing back the getter's own pointer changes
// nothing and sends no notification.
void store_text(CorvaneInterfaceBusinessAppVersion* self, guint id, const gchar* value) {
    gchar** slot = text_slot(self, id);
    if (g_strcmp0(*slot, value) == 0) return;
    g_free(*slot);
    *slot = g_strdup(value);
    g_object_notify_by_pspec(G_OBJECT(self), props[id]);
}

// Compares only the pointer, so another vector with the same strings is still copied and notified.
void store_packages(CorvaneInterfaceBusinessAppVersion* self, gchar** value, gint length) {
    if (self->packages == value) return;
    // One extra zeroed entry ends the vector; a length of 0 therefore gives an empty vector, not
    // null.
    gchar** copy = g_new0(gchar*, length + 1);
    for (gint i = 0; i < length; i++) copy[i] = g_strdup(value[i]);
    // The old vector is freed only after the copy is complete, since the new entries may point at
    // its strings.
    g_strfreev(self->packages);
    self->packages = copy;
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_PACKAGES]);
}

}  // namespace

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_BUSINESS_APP_VERSION(obj);
    if (gchar** s = text_slot(self, id)) g_value_set_string(value, *s);
    else if (id == PROP_POLICY) g_value_set_uchar(value, self->policy);
    else if (id == PROP_PACKAGES) g_value_set_boxed(value, self->packages);
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_BUSINESS_APP_VERSION(obj);
    if (text_slot(self, id)) {
        store_text(self, id, g_value_get_string(value));
    } else if (id == PROP_POLICY) {
        // Goes through the public setter to share its check for an unchanged value.
        corvane_interface_business_app_version_set_policy(self, g_value_get_uchar(value));
    } else if (id == PROP_PACKAGES) {
        auto** strv = static_cast<gchar**>(g_value_get_boxed(value));
        // A null vector is stored as an empty one, which keeps packages non-null.
        store_packages(self, strv, strv ? gint(g_strv_length(strv)) : 0);
    } else {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void finalize(GObject* obj) {
    auto* self = CORVANE_INTERFACE_BUSINESS_APP_VERSION(obj);
    // Each id in this range has a slot, so the result can be dereferenced unchecked.
    for (guint id = PROP_VERSION; id <= PROP_OS; id++) g_free(*text_slot(self, id));
    g_strfreev(self->packages);
    G_OBJECT_CLASS(corvane_interface_business_app_version_parent_class)->finalize(obj);
}

// "policy" is a number from 0 to 255 and "packages" an array of strings; other values of the
// wrong kind leave the property as it was.
static gboolean deserialize_property(JsonSerializable* s, const gchar* name, GValue* value, GParamSpec* pspec,
                                     JsonNode* node) {
    // Loads the present property value and reports success. json-glib then writes that same value
    // back, whereas FALSE would make it try its own conversion of the node.
    auto keep = [&] {
        g_object_get_property(G_OBJECT(s), name, value);
        return TRUE;
    };
    if (G_VALUE_HOLDS_UCHAR(value)) {
        // Only JSON integers pass; 3.5, "3", true and null keep the old policy.
        if (!JSON_NODE_HOLDS_VALUE(node) || json_node_get_value_type(node) != G_TYPE_INT64) return keep();
        gint64 n = json_node_get_int(node);
        // Tested before the cast, which would wrap: 256 would become 0 and -1 would become 255.
        if (n < 0 || n > 255) return keep();
        g_value_set_uchar(value, guchar(n));
        return TRUE;
    }
    if (G_VALUE_HOLDS(value, G_TYPE_STRV)) {
        if (!JSON_NODE_HOLDS_ARRAY(node)) return keep();
        JsonArray* array = json_node_get_array(node);
        GPtrArray* out = g_ptr_array_new();
        for (guint i = 0; i < json_array_get_length(array); i++) {
            JsonNode* e = json_array_get_element(array, i);
            // Elements that are not strings are dropped and the others keep their order: ["a", 1,
            // "b"] gives "a" and "b".
            if (JSON_NODE_HOLDS_VALUE(e) && json_node_get_value_type(e) == G_TYPE_STRING)
                g_ptr_array_add(out, g_strdup(json_node_get_string(e)));
        }
        g_ptr_array_add(out, nullptr);
        // Freeing with FALSE drops only the array wrapper and returns its vector, which the value
        // then owns. The null added above is the terminator that vector needs.
        g_value_take_boxed(value, g_ptr_array_free(out, FALSE));
        return TRUE;
    }
    // A JSON null is not a value node, so it keeps the old text too.
    if (G_VALUE_HOLDS_STRING(value) &&
        !(JSON_NODE_HOLDS_VALUE(node) && json_node_get_value_type(node) == G_TYPE_STRING))
        return keep();
    return json_serializable_default_deserialize_property(s, name, value, pspec, node);
}

static void serializable_init(JsonSerializableIface* iface) { iface->deserialize_property = deserialize_property; }

static void corvane_interface_business_app_version_class_init(CorvaneInterfaceBusinessAppVersionClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->finalize = finalize;
    // With explicit notify GObject sends no signal of its own on a write; the store functions and
    // set_policy do so, when they find a change.
    auto rw = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    props[PROP_VERSION] = g_param_spec_string("version", nullptr, nullptr, "0.0.0.0", rw);
    props[PROP_PRODUCT] = g_param_spec_string("product", nullptr, nullptr, "multiple", rw);
    props[PROP_BRANCH] = g_param_spec_string("branch", nullptr, nullptr, "multiple", rw);
    props[PROP_ARCH] = g_param_spec_string("arch", nullptr, nullptr, "x86-64", rw);
    props[PROP_OS] = g_param_spec_string("os", nullptr, nullptr, "windows", rw);
    props[PROP_POLICY] = g_param_spec_uchar("policy", nullptr, nullptr, 0, 255, 0, rw);
    props[PROP_PACKAGES] = g_param_spec_boxed("packages", nullptr, nullptr, G_TYPE_STRV, rw);
    // Entry 0 stays null, as g_object_class_install_properties expects.
    g_object_class_install_properties(oc, N_PROPS, props);
}

// The properties are not construct properties, so GObject does not apply the defaults declared in
// class_init. They are repeated here and the two sets have to agree. The policy needs no line,
// because instance memory starts zeroed.
static void corvane_interface_business_app_version_init(CorvaneInterfaceBusinessAppVersion* self) {
    self->version = g_strdup("0.0.0.0");
    self->product = g_strdup("multiple");
    self->branch = g_strdup("multiple");
    self->arch = g_strdup("x86-64");
    self->os = g_strdup("windows");
    // An empty vector and not null, because the getter counts it with g_strv_length.
    self->packages = g_new0(gchar*, 1);
}

CorvaneInterfaceBusinessAppVersion* corvane_interface_business_app_version_new(void) {
    return CORVANE_INTERFACE_BUSINESS_APP_VERSION(g_object_new(CORVANE_INTERFACE_BUSINESS_TYPE_APP_VERSION, nullptr));
}

// A negative length means that data ends at its nul. Returns a new object owned by the caller, or
// null on failure. Members absent from the reply keep their defaults: {"version": "1.2", "policy":
// 300} gives version 1.2, policy 0 and the default for the rest.
CorvaneInterfaceBusinessAppVersion* corvane_interface_business_app_version_from_data(const gchar* data, gssize length,
                                                                                     GError** error) {
    g_return_val_if_fail(data != NULL, nullptr);
    // A reply is outside text: checked before json-glib reads it.
    JsonNode* parsed = corvane::dravon::parse_json_text(std::string_view(data, length < 0 ? std::strlen(data) : size_t(length)),
                                                        "The version reply", error, corvane::dravon::kJsonDepthMax);
    if (!parsed) return nullptr;
    // Releases the tree on both returns below; the object has its own copies by then.
    std::unique_ptr<JsonNode, decltype(&json_node_unref)> held(parsed, json_node_unref);
    JsonNode* root = parsed;
    // Valid JSON such as [] or 5 gets this far, but json_gobject_deserialize needs an object node.
    if (!JSON_NODE_HOLDS_OBJECT(root)) {
        g_set_error_literal(error, JSON_PARSER_ERROR, JSON_PARSER_ERROR_PARSE, "The version reply is no JSON object");
        return nullptr;
    }
    return CORVANE_INTERFACE_BUSINESS_APP_VERSION(json_gobject_deserialize(CORVANE_INTERFACE_BUSINESS_TYPE_APP_VERSION, root));
}

// Defines a getter and a setter per text field. The getter reads the member while the setter finds
// its slot through PROP, so the two arguments must name the same field. The returned string
// belongs to the object and lasts until a different value is stored or the object goes.
#define TEXT_ACCESSORS(member, PROP)                                                                             \
    const gchar* corvane_interface_business_app_version_get_##member(CorvaneInterfaceBusinessAppVersion* self) {  \
        g_return_val_if_fail(self != NULL, nullptr);                                                             \
        return self->member;                                                                                     \
    }                                                                                                            \
    void corvane_interface_business_app_version_set_##member(CorvaneInterfaceBusinessAppVersion* self,            \
                                                             const gchar* value) {                               \
        g_return_if_fail(self != NULL);                                                                          \
        store_text(self, PROP, value);                                                                           \
    }
TEXT_ACCESSORS(version, PROP_VERSION)
TEXT_ACCESSORS(product, PROP_PRODUCT)
TEXT_ACCESSORS(branch, PROP_BRANCH)
TEXT_ACCESSORS(arch, PROP_ARCH)
TEXT_ACCESSORS(os, PROP_OS)
#undef TEXT_ACCESSORS

guint8 corvane_interface_business_app_version_get_policy(CorvaneInterfaceBusinessAppVersion* self) {
    // The 0 for a null object cannot be told from a real policy of 0.
    g_return_val_if_fail(self != NULL, 0);
    return self->policy;
}
void corvane_interface_business_app_version_set_policy(CorvaneInterfaceBusinessAppVersion* self, guint8 value) {
    g_return_if_fail(self != NULL);
    if (self->policy == value) return;
    self->policy = value;
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_POLICY]);
}

// The vector still belongs to the object and is replaced by the next set_packages. The length is
// counted on each call and may be left out by passing null, since the vector is null-terminated.
gchar** corvane_interface_business_app_version_get_packages(CorvaneInterfaceBusinessAppVersion* self, gint* length) {
    g_return_val_if_fail(self != NULL, nullptr);
    if (length) *length = gint(g_strv_length(self->packages));
    return self->packages;
}
void corvane_interface_business_app_version_set_packages(CorvaneInterfaceBusinessAppVersion* self, gchar** value,
                                                         gint length) {
    g_return_if_fail(self != NULL);
    // With a null value the given length is ignored and the list becomes empty; otherwise value
    // must hold at least length strings.
    store_packages(self, value, value ? length : 0);
}
