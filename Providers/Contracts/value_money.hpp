#pragma once

#include "Providers/Contracts/value_object.hpp"
#include "Providers/Contracts/inumeric.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_MONEY (corvane_providers_contracts_value_money_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneProvidersContractsValueMoney, corvane_providers_contracts_value_money,
                         CORVANE_PROVIDERS_CONTRACTS, VALUE_MONEY, CorvaneProvidersContractsValueObject)

struct _CorvaneProvidersContractsValueMoneyClass {
    CorvaneProvidersContractsValueObjectClass parent_class;
    gpointer padding[4];
};

// A money amount held as a double: name "money", kind money, GValue G_TYPE_DOUBLE.
// Text in fixed notation with the point as separator, at least six decimals and every digit
// needed to read the same number back ("1.500000", "-0.0000001").
CorvaneProvidersContractsValueMoney* corvane_providers_contracts_value_money_new(gdouble value);
CorvaneProvidersContractsValueMoney* corvane_providers_contracts_value_money_construct(GType object_type, gdouble value);
gdouble corvane_providers_contracts_value_money_get_itsvalue(CorvaneProvidersContractsValueMoney* self);
// Stores the content and always notifies "itsvalue", also when the content is the same.
void corvane_providers_contracts_value_money_set_itsvalue(CorvaneProvidersContractsValueMoney* self, gdouble value);

G_END_DECLS
