#include "Providers/Contracts/organization.hpp"

#include <cstring>
#include <gee.h>
#include "Providers/Contracts/server_json.hpp"

struct _CorvaneProvidersContractsOrganization {
    GObject parent_instance;
    gchar* name;
    GeeArrayList* groups;
};

static void serializable_iface_init(JsonSerializableIface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneProvidersContractsOrganization, corvane_providers_contracts_organization, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(JSON_TYPE_SERIALIZABLE, serializable_iface_init))

enum { PROP_0, PROP_NAME, PROP_GROUPS, N_PROPS };
static GParamSpec* props[N_PROPS];

#define SELF(o) CORVANE_PROVIDERS_CONTRACTS_ORGANIZATION(o)
#define ELEMENT_TYPE CORVANE_PROVIDERS_CONTRACTS_TYPE_SERVER_GROUP

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = SELF(obj);
    switch (id) {
    case PROP_NAME: g_value_set_string(value, self->name); break;
    case PROP_GROUPS: g_value_set_object(value, self->groups); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = SELF(obj);
    switch (id) {
    case PROP_NAME: corvane_providers_contracts_organization_set_name(self, g_value_get_string(value)); break;
    case PROP_GROUPS:
        corvane_providers_contracts_organization_set_groups(self, static_cast<GeeArrayList*>(g_value_get_object(value)));
        break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void dispose(GObject* obj) {
    g_clear_object(&SELF(obj)->groups);
    G_OBJECT_CLASS(corvane_providers_contracts_organization_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    g_free(SELF(obj)->name);
    G_OBJECT_CLASS(corvane_providers_contracts_organization_parent_class)->finalize(obj);
}

static void corvane_providers_contracts_organization_class_init(CorvaneProvidersContractsOrganizationClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->dispose = dispose;
    oc->finalize = finalize;
    const auto flags = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    props[PROP_NAME] = g_param_spec_string("name", "name", "name", nullptr, flags);
    props[PROP_GROUPS] = g_param_spec_object("groups", "groups", "groups", GEE_TYPE_ARRAY_LIST, flags);
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_providers_contracts_organization_init(CorvaneProvidersContractsOrganization* self) {
    self->name = g_strdup("");
    self->groups = corvane::server_json::new_list(ELEMENT_TYPE);
}

static JsonNode* serialize_property(JsonSerializable* serializable, const gchar* name, const GValue* value,
                                    GParamSpec* pspec) {
    if (std::strcmp(name, "groups") == 0)
        return corvane::server_json::list_to_node(static_cast<GeeArrayList*>(g_value_get_object(value)), ELEMENT_TYPE,
                                                  corvane::server_json::Secrets::AsHeld, nullptr);
    return json_serializable_default_serialize_property(serializable, name, value, pspec);
}

static gboolean deserialize_property(JsonSerializable* serializable, const gchar* name, GValue* value,
                                     GParamSpec* pspec, JsonNode* node) {
    if (std::strcmp(name, "groups") == 0) {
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

CorvaneProvidersContractsOrganization* corvane_providers_contracts_organization_new(void) {
    return SELF(g_object_new(CORVANE_PROVIDERS_CONTRACTS_TYPE_ORGANIZATION, nullptr));
}

CorvaneProvidersContractsOrganization* corvane_providers_contracts_organization_new_with_name(const gchar* name) {
    g_return_val_if_fail(name != NULL, nullptr);
    return SELF(g_object_new(CORVANE_PROVIDERS_CONTRACTS_TYPE_ORGANIZATION, "name", name, nullptr));
}

const gchar* corvane_providers_contracts_organization_get_name(CorvaneProvidersContractsOrganization* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return self->name;
}

void corvane_providers_contracts_organization_set_name(CorvaneProvidersContractsOrganization* self, const gchar* value) {
    g_return_if_fail(self != NULL);
    if (g_strcmp0(self->name, value) == 0) return;
    gchar* old = self->name;
    self->name = g_strdup(value);
    g_free(old);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_NAME]);
}

GeeArrayList* corvane_providers_contracts_organization_get_groups(CorvaneProvidersContractsOrganization* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return self->groups;
}

void corvane_providers_contracts_organization_set_groups(CorvaneProvidersContractsOrganization* self,
                                                          GeeArrayList* value) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(value != NULL);
    if (self->groups == value) return;
    g_object_ref(value);
    g_clear_object(&self->groups);
    self->groups = value;
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_GROUPS]);
}
