#pragma once

#include <glib-object.h>
#include "Providers/Contracts/server_group.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_ORGANIZATION (corvane_providers_contracts_organization_get_type())
G_DECLARE_FINAL_TYPE(CorvaneProvidersContractsOrganization, corvane_providers_contracts_organization,
                     CORVANE_PROVIDERS_CONTRACTS, ORGANIZATION, GObject)

// A named list of profile groups ("groups": a GeeArrayList of ServerGroup). Implements JsonSerializable.
CorvaneProvidersContractsOrganization* corvane_providers_contracts_organization_new(void);
CorvaneProvidersContractsOrganization* corvane_providers_contracts_organization_new_with_name(const gchar* name);

const gchar* corvane_providers_contracts_organization_get_name(CorvaneProvidersContractsOrganization* self);
void corvane_providers_contracts_organization_set_name(CorvaneProvidersContractsOrganization* self, const gchar* value);
// The list itself (no new reference); callers edit it in place.
GeeArrayList* corvane_providers_contracts_organization_get_groups(CorvaneProvidersContractsOrganization* self);
// Takes a reference to the given list (null is refused).
void corvane_providers_contracts_organization_set_groups(CorvaneProvidersContractsOrganization* self,
                                                         GeeArrayList* value);

G_END_DECLS
