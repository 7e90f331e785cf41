#pragma once

#include "Providers/Contracts/iresult.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_SCALAR_RESULT (corvane_providers_contracts_scalar_result_get_type())
G_DECLARE_FINAL_TYPE(CorvaneProvidersContractsScalarResult, corvane_providers_contracts_scalar_result,
                     CORVANE_PROVIDERS_CONTRACTS, SCALAR_RESULT, GObject)

// The number of rows a statement affected (property "rows").
CorvaneProvidersContractsScalarResult* corvane_providers_contracts_scalar_result_new(gint32 rows);
gint32 corvane_providers_contracts_scalar_result_get_rows(CorvaneProvidersContractsScalarResult* self);
// Notifies "rows" only when the number changes.
void corvane_providers_contracts_scalar_result_set_rows(CorvaneProvidersContractsScalarResult* self, gint32 value);

G_END_DECLS
