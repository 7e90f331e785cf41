#include "Providers/Contracts/ivalue.hpp"
#include "Providers/Contracts/value_null.hpp"
#include "Providers/Contracts/value_object.hpp"

// Interim: the value families are wired in once they exist.
CorvaneProvidersContractsIValue* corvane_providers_contracts_ivalue_factory(CorvaneProvidersContractsDataType kind,
                                                                            const gchar*) {
    if (kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DBNULL)
        return CORVANE_PROVIDERS_CONTRACTS_IVALUE(corvane_providers_contracts_value_null_new());
    return CORVANE_PROVIDERS_CONTRACTS_IVALUE(corvane_providers_contracts_value_object_new());
}
