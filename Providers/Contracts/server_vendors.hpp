#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_SERVER_VENDORS (corvane_providers_contracts_server_vendors_get_type())
G_DECLARE_FINAL_TYPE(CorvaneProvidersContractsServerVendors, corvane_providers_contracts_server_vendors,
                     CORVANE_PROVIDERS_CONTRACTS, SERVER_VENDORS, GObject)

CorvaneProvidersContractsServerVendors* corvane_providers_contracts_server_vendors_new(void);

// The vendor names offered by the user interface. Fixed-size arrays without a terminating null:
// iterate them with G_N_ELEMENTS.
extern const gchar* const CORVANE_PROVIDERS_CONTRACTS_SERVER_VENDORS_ARRAY_SUPPORT[1];
extern const gchar* const CORVANE_PROVIDERS_CONTRACTS_SERVER_VENDORS_ARRAY_STRUCTURE[5];
extern const gchar* const CORVANE_PROVIDERS_CONTRACTS_SERVER_VENDORS_ARRAY_DATABASE[8];
extern const gchar* const CORVANE_PROVIDERS_CONTRACTS_SERVER_VENDORS_ARRAY_LOCAL[3];

G_END_DECLS
