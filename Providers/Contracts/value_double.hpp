#pragma once

#include "Providers/Contracts/value_object.hpp"
#include "Providers/Contracts/inumeric.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_DOUBLE (corvane_providers_contracts_value_double_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneProvidersContractsValueDouble, corvane_providers_contracts_value_double,
                         CORVANE_PROVIDERS_CONTRACTS, VALUE_DOUBLE, CorvaneProvidersContractsValueObject)

struct _CorvaneProvidersContractsValueDoubleClass {
    CorvaneProvidersContractsValueObjectClass parent_class;
    gpointer padding[4];
};

// A double: name "double", kind double, GValue G_TYPE_DOUBLE.
// Text in fixed notation with the point as separator, at least six decimals and every digit
// needed to read the same number back ("1.500000", "-0.0000001").
CorvaneProvidersContractsValueDouble* corvane_providers_contracts_value_double_new(gdouble value);
CorvaneProvidersContractsValueDouble* corvane_providers_contracts_value_double_construct(GType object_type, gdouble value);
// A number as a person wrote it (`text`: decimal digits with the point, an exponent, NaN or an
// infinity): the double read from it, with `text` itself as its text form, so that no digit beyond a
// double's precision is lost on the way to the server. Once the number is changed through
// "itsvalue", the text follows the number again.
CorvaneProvidersContractsValueDouble* corvane_providers_contracts_value_double_new_text(const gchar* text);
gdouble corvane_providers_contracts_value_double_get_itsvalue(CorvaneProvidersContractsValueDouble* self);
// Stores the content and always notifies "itsvalue", also when the content is the same.
void corvane_providers_contracts_value_double_set_itsvalue(CorvaneProvidersContractsValueDouble* self, gdouble value);

G_END_DECLS
