#include "Providers/Contracts/server_group.hpp"

#include <cstring>
#include <gee.h>
#include "Providers/Contracts/server_json.hpp"

struct _CorvaneProvidersContractsServerGroup {
    GObject parent_instance;
    gchar* name;
    GeeArrayList* servers;
};

static void serializable_iface_init(JsonSerializableIface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneProvidersContractsServerGroup, corvane_providers_contracts_server_group, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(JSON_TYPE_SERIALIZABLE, serializable_iface_init))

enum { PROP_0, PROP_NAME, PROP_SERVERS, N_PROPS };
static GParamSpec* props[N_PROPS];

#define SELF(o) CORVANE_PROVIDERS_CONTRACTS_SERVER_GROUP(o)
#define ELEMENT_TYPE CORVANE_PROVIDERS_CONTRACTS_TYPE_SERVER

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = SELF(obj);
    switch (id) {
    case PROP_NAME: g_value_set_string(value, self->name); break;
    case PROP_SERVERS: g_value_set_object(value, self->servers); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = SELF(obj);
    switch (id) {
    case PROP_NAME: corvane_providers_contracts_server_group_set_name(self, g_value_get_string(value)); break;
    case PROP_SERVERS:
        corvane_providers_contracts_server_group_set_servers(self, static_cast<GeeArrayList*>(g_value_get_object(value)));
        break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void dispose(GObject* obj) {
    g_clear_object(&SELF(obj)->servers);
    G_OBJECT_CLASS(corvane_providers_contracts_server_group_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    g_free(SELF(obj)->name);
    G_OBJECT_CLASS(corvane_providers_contracts_server_group_parent_class)->finalize(obj);
}

static void corvane_providers_contracts_server_group_class_init(CorvaneProvidersContractsServerGroupClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->dispose = dispose;
    oc->finalize = finalize;
    const auto flags = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    props[PROP_NAME] = g_param_spec_string("name", "name", "name", nullptr, flags);
    props[PROP_SERVERS] = g_param_spec_object("servers", "servers", "servers", GEE_TYPE_ARRAY_LIST, flags);
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_providers_contracts_server_group_init(CorvaneProvidersContractsServerGroup* self) {
    self->name = g_strdup("");
    self->servers = corvane::server_json::new_list(ELEMENT_TYPE);
}

static JsonNode* serialize_property(JsonSerializable* serializable, const gchar* name, const GValue* value,
                                    GParamSpec* pspec) {
    if (std::strcmp(name, "servers") == 0)
        return corvane::server_json::list_to_node(static_cast<GeeArrayList*>(g_value_get_object(value)), ELEMENT_TYPE,
                                                  corvane::server_json::Secrets::AsHeld, nullptr);
    return json_serializable_default_serialize_property(serializable, name, value, pspec);
}

static gboolean deserialize_property(JsonSerializable* serializable, const gchar* name, GValue* value,
                                     GParamSpec* pspec, JsonNode* node) {
    if (std::strcmp(name, "servers") == 0) {
        GeeArrayList* list = corvane::server_json::list_from_node(node, ELEMENT_TYPE, name, nullptr);
        if (!list) return FALSE;
        g_value_take_object(value, list);
        return TRUE;
    }
    return json_serializable_default_deserialize_property(serializable, name, value, pspec, node);
}

static void serializable_iface_init(JsonSerializableIface* iface) {
    iface->serialize_property = serialize_property;
    iface->deserialize_property = deserialize_property;
}

CorvaneProvidersContractsServerGroup* corvane_providers_contracts_server_group_new(void) {
    return SELF(g_object_new(CORVANE_PROVIDERS_CONTRACTS_TYPE_SERVER_GROUP, nullptr));
}

CorvaneProvidersContractsServerGroup* corvane_providers_contracts_server_group_new_with_name(const gchar* name) {
    g_return_val_if_fail(name != NULL, nullptr);
    return SELF(g_object_new(CORVANE_PROVIDERS_CONTRACTS_TYPE_SERVER_GROUP, "name", name, nullptr));
}

const gchar* corvane_providers_contracts_server_group_get_name(CorvaneProvidersContractsServerGroup* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return self->name;
}

void corvane_providers_contracts_server_group_set_name(CorvaneProvidersContractsServerGroup* self, const gchar* value) {
    g_return_if_fail(self != NULL);
    if (g_strcmp0(self->name, value) == 0) return;
    gchar* old = self->name;
    self->name = g_strdup(value);
    g_free(old);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_NAME]);
}

GeeArrayList* corvane_providers_contracts_server_group_get_servers(CorvaneProvidersContractsServerGroup* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return self->servers;
}

void corvane_providers_contracts_server_group_set_servers(CorvaneProvidersContractsServerGroup* self,
                                                          GeeArrayList* value) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(value != NULL);
    if (self->servers == value) return;
    g_object_ref(value);
    g_clear_object(&self->servers);
    self->servers = value;
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_SERVERS]);
}
