#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_INUMERIC (corvane_providers_contracts_inumeric_get_type())
G_DECLARE_INTERFACE(CorvaneProvidersContractsINumeric, corvane_providers_contracts_inumeric,
                    CORVANE_PROVIDERS_CONTRACTS, INUMERIC, GObject)

// A value that reads as a double (the floating, money and decimal values).
struct _CorvaneProvidersContractsINumericInterface {
    GTypeInterface parent_iface;
    gdouble (*to_double)(CorvaneProvidersContractsINumeric* self);
};

gdouble corvane_providers_contracts_inumeric_to_double(CorvaneProvidersContractsINumeric* self);

G_END_DECLS
