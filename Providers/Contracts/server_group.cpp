/*
 * Defines a GObject that holds a name and a list of connection profiles, and leaves nearly all of
 * its behaviour to the NamedList template. ServerGroupKind tells the template which fields, types
 * and setter to use, and the C functions check their arguments before forwarding to it.
 */
#include "Providers/Contracts/server_group.hpp"

#include "Providers/Contracts/named_list.hpp"

// Must be fully defined before ServerGroupKind, because taking &Instance::name needs the complete
// type.
struct _CorvaneProvidersContractsServerGroup {
    GObject parent_instance;
    gchar* name;
    GeeArrayList* servers;
};

namespace {
struct ServerGroupKind {
    using Instance = CorvaneProvidersContractsServerGroup;
    // server_json.cpp uses the same "servers" as property name and as JSON member, so the two have
    // to change together.
    static constexpr const char* list_property = "servers";
    static constexpr gchar* Instance::*name = &Instance::name;
    static constexpr GeeArrayList* Instance::*list = &Instance::servers;
    static GType type() { return CORVANE_PROVIDERS_CONTRACTS_TYPE_SERVER_GROUP; }
    static GType element_type() { return CORVANE_PROVIDERS_CONTRACTS_TYPE_SERVER; }
    static constexpr auto checked_set_list = corvane_providers_contracts_server_group_set_servers;
};
using Body = corvane::NamedList<ServerGroupKind>;
}  // namespace

// Comes after Body because the interface registration names one of its functions.
G_DEFINE_TYPE_WITH_CODE(CorvaneProvidersContractsServerGroup, corvane_providers_contracts_server_group, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(JSON_TYPE_SERIALIZABLE, Body::serializable_iface_init))

static void corvane_providers_contracts_server_group_class_init(CorvaneProvidersContractsServerGroupClass* klass) {
    Body::class_init(klass);
}

static void corvane_providers_contracts_server_group_init(CorvaneProvidersContractsServerGroup* self) {
    Body::init(self);
}

CorvaneProvidersContractsServerGroup* corvane_providers_contracts_server_group_new(void) {
    // Creates the group with a null name, which new_with_name refuses.
    return Body::create(nullptr);
}

CorvaneProvidersContractsServerGroup* corvane_providers_contracts_server_group_new_with_name(const gchar* name) {
    g_return_val_if_fail(name != NULL, nullptr);
    return Body::create(name);
}

const gchar* corvane_providers_contracts_server_group_get_name(CorvaneProvidersContractsServerGroup* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return Body::name(self);
}

void corvane_providers_contracts_server_group_set_name(CorvaneProvidersContractsServerGroup* self, const gchar* value) {
    // Only self is checked; a null name is passed on.
    g_return_if_fail(self != NULL);
    Body::set_name(self, value);
}

GeeArrayList* corvane_providers_contracts_server_group_get_servers(CorvaneProvidersContractsServerGroup* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return Body::list(self);
}

void corvane_providers_contracts_server_group_set_servers(CorvaneProvidersContractsServerGroup* self,
                                                          GeeArrayList* value) {
    g_return_if_fail(self != NULL);
    // A null list is refused here, before the template is reached.
    g_return_if_fail(value != NULL);
    Body::set_list(self, value);
}
