#pragma once

#include "Providers/Contracts/value_object.hpp"
#include "Providers/Contracts/inumeric.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_DECIMAL (corvane_providers_contracts_value_decimal_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneProvidersContractsValueDecimal, corvane_providers_contracts_value_decimal,
                         CORVANE_PROVIDERS_CONTRACTS, VALUE_DECIMAL, CorvaneProvidersContractsValueObject)

struct _CorvaneProvidersContractsValueDecimalClass {
    CorvaneProvidersContractsValueObjectClass parent_class;
    gpointer padding[4];
};

// A decimal number held as a double: name "decimal", kind decimal, GValue G_TYPE_DOUBLE.
// Text in fixed notation with the point as separator, at least six decimals and every digit
// needed to read the same number back ("1.500000", "-0.0000001").
CorvaneProvidersContractsValueDecimal* corvane_providers_contracts_value_decimal_new(gdouble value);
CorvaneProvidersContractsValueDecimal* corvane_providers_contracts_value_decimal_construct(GType object_type, gdouble value);
gdouble corvane_providers_contracts_value_decimal_get_itsvalue(CorvaneProvidersContractsValueDecimal* self);
// Stores the content and always notifies "itsvalue", also when the content is the same.
void corvane_providers_contracts_value_decimal_set_itsvalue(CorvaneProvidersContractsValueDecimal* self, gdouble value);

G_END_DECLS
