#pragma once

#include <glib-object.h>
#include "Providers/Contracts/server.hpp"

G_BEGIN_DECLS

typedef struct _GeeArrayList GeeArrayList;

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_SERVER_GROUP (corvane_providers_contracts_server_group_get_type())
G_DECLARE_FINAL_TYPE(CorvaneProvidersContractsServerGroup, corvane_providers_contracts_server_group,
                     CORVANE_PROVIDERS_CONTRACTS, SERVER_GROUP, GObject)

// A named list of connection profiles ("servers": a GeeArrayList of Server). Implements JsonSerializable.
CorvaneProvidersContractsServerGroup* corvane_providers_contracts_server_group_new(void);
CorvaneProvidersContractsServerGroup* corvane_providers_contracts_server_group_new_with_name(const gchar* name);

const gchar* corvane_providers_contracts_server_group_get_name(CorvaneProvidersContractsServerGroup* self);
void corvane_providers_contracts_server_group_set_name(CorvaneProvidersContractsServerGroup* self, const gchar* value);
// The list itself (no new reference); callers edit it in place.
GeeArrayList* corvane_providers_contracts_server_group_get_servers(CorvaneProvidersContractsServerGroup* self);
// Takes a reference to the given list (null is refused).
void corvane_providers_contracts_server_group_set_servers(CorvaneProvidersContractsServerGroup* self,
                                                          GeeArrayList* value);

G_END_DECLS
