#pragma once

#include "Providers/Contracts/value_object.hpp"
#include "Providers/Contracts/inumeric.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_FLOAT (corvane_providers_contracts_value_float_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneProvidersContractsValueFloat, corvane_providers_contracts_value_float,
                         CORVANE_PROVIDERS_CONTRACTS, VALUE_FLOAT, CorvaneProvidersContractsValueObject)

struct _CorvaneProvidersContractsValueFloatClass {
    CorvaneProvidersContractsValueObjectClass parent_class;
    gpointer padding[4];
};

// A single-precision number: name "float", kind float, GValue G_TYPE_FLOAT; to_double widens it.
// Text in fixed notation with the point as separator, at least six decimals and every digit
// needed to read the same number back ("1.500000", "-0.0000001").
CorvaneProvidersContractsValueFloat* corvane_providers_contracts_value_float_new(gfloat value);
CorvaneProvidersContractsValueFloat* corvane_providers_contracts_value_float_construct(GType object_type, gfloat value);
gfloat corvane_providers_contracts_value_float_get_itsvalue(CorvaneProvidersContractsValueFloat* self);
// Stores the content and always notifies "itsvalue", also when the content is the same.
void corvane_providers_contracts_value_float_set_itsvalue(CorvaneProvidersContractsValueFloat* self, gfloat value);

G_END_DECLS
