/*
 * Defines fixed lists of database vendor names beside a GObject type with no state or behaviour of
 * its own. The arrays are plain globals, so reading them needs no instance.
 */
#include "Providers/Contracts/server_vendors.hpp"

struct _CorvaneProvidersContractsServerVendors {
    GObject parent_instance;
};

G_DEFINE_TYPE(CorvaneProvidersContractsServerVendors, corvane_providers_contracts_server_vendors, G_TYPE_OBJECT)

static void corvane_providers_contracts_server_vendors_class_init(CorvaneProvidersContractsServerVendorsClass*) {}
static void corvane_providers_contracts_server_vendors_init(CorvaneProvidersContractsServerVendors*) {}

CorvaneProvidersContractsServerVendors* corvane_providers_contracts_server_vendors_new(void) {
    return CORVANE_PROVIDERS_CONTRACTS_SERVER_VENDORS(
        g_object_new(CORVANE_PROVIDERS_CONTRACTS_TYPE_SERVER_VENDORS, nullptr));
}

// The extern declarations in the header give these const arrays external linkage, and the sizes
// must agree in both places. DATABASE holds the 3 LOCAL names followed by the 5 STRUCTURE names, 8
// in all.
const gchar* const CORVANE_PROVIDERS_CONTRACTS_SERVER_VENDORS_ARRAY_SUPPORT[1] = {"PostgreSQL"};
const gchar* const CORVANE_PROVIDERS_CONTRACTS_SERVER_VENDORS_ARRAY_STRUCTURE[5] = {
    "MariaDB", "MySQL", "Oracle", "PostgreSQL", "SQLServer"};
const gchar* const CORVANE_PROVIDERS_CONTRACTS_SERVER_VENDORS_ARRAY_DATABASE[8] = {
    "Access", "Excel", "SQLite", "MariaDB", "MySQL", "Oracle", "PostgreSQL", "SQLServer"};
const gchar* const CORVANE_PROVIDERS_CONTRACTS_SERVER_VENDORS_ARRAY_LOCAL[3] = {"Access", "Excel", "SQLite"};
