/*
 * Registers a GObject type whose behaviour comes from the NamedList template, instantiated with a
 * small traits struct that points at this type's fields. The public functions reject null
 * arguments and then forward to the template, and property writes to the list come back through
 * the public setter here.
 */
#include "Providers/Contracts/organization.hpp"

#include "Providers/Contracts/named_list.hpp"

// Both pointers are owned: dispose drops the list and finalize frees the name, so the list getter
// returns null on an object that is disposed but still referenced.
struct _CorvaneProvidersContractsOrganization {
    GObject parent_instance;
    gchar* name;
    GeeArrayList* groups;
};

namespace {
struct OrganizationKind {
    using Instance = CorvaneProvidersContractsOrganization;
    static constexpr const char* list_property = "groups";
    static constexpr gchar* Instance::*name = &Instance::name;
    static constexpr GeeArrayList* Instance::*list = &Instance::groups;
    static GType type() { return CORVANE_PROVIDERS_CONTRACTS_TYPE_ORGANIZATION; }
    static GType element_type() { return CORVANE_PROVIDERS_CONTRACTS_TYPE_SERVER_GROUP; }
    // Setting "groups" to null through g_object_set ends in this function's check, which logs a
    // critical and keeps the old list.
    static constexpr auto checked_set_list = corvane_providers_contracts_organization_set_groups;
};
using Body = corvane::NamedList<OrganizationKind>;
}  // namespace

G_DEFINE_TYPE_WITH_CODE(CorvaneProvidersContractsOrganization, corvane_providers_contracts_organization, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(JSON_TYPE_SERIALIZABLE, Body::serializable_iface_init))

static void corvane_providers_contracts_organization_class_init(CorvaneProvidersContractsOrganizationClass* klass) {
    Body::class_init(klass);
}

static void corvane_providers_contracts_organization_init(CorvaneProvidersContractsOrganization* self) {
    Body::init(self);
}

CorvaneProvidersContractsOrganization* corvane_providers_contracts_organization_new(void) {
    // Null skips the name property, so the name stays the "" that init gave it.
    return Body::create(nullptr);
}

CorvaneProvidersContractsOrganization* corvane_providers_contracts_organization_new_with_name(const gchar* name) {
    g_return_val_if_fail(name != NULL, nullptr);
    return Body::create(name);
}

const gchar* corvane_providers_contracts_organization_get_name(CorvaneProvidersContractsOrganization* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    // Still owned by the object: a later set_name with different text frees it.
    return Body::name(self);
}

void corvane_providers_contracts_organization_set_name(CorvaneProvidersContractsOrganization* self, const gchar* value) {
    g_return_if_fail(self != NULL);
    // Null is accepted and stored, after which get_name returns null, not "".
    Body::set_name(self, value);
}

GeeArrayList* corvane_providers_contracts_organization_get_groups(CorvaneProvidersContractsOrganization* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return Body::list(self);
}

void corvane_providers_contracts_organization_set_groups(CorvaneProvidersContractsOrganization* self,
                                                          GeeArrayList* value) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(value != NULL);
    Body::set_list(self, value);
}
