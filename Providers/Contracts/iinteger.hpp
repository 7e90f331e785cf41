#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_IINTEGER (corvane_providers_contracts_iinteger_get_type())
G_DECLARE_INTERFACE(CorvaneProvidersContractsIInteger, corvane_providers_contracts_iinteger,
                    CORVANE_PROVIDERS_CONTRACTS, IINTEGER, GObject)

// A value that reads as a signed 64-bit number (the integer and boolean values).
struct _CorvaneProvidersContractsIIntegerInterface {
    GTypeInterface parent_iface;
    gint64 (*to_integer)(CorvaneProvidersContractsIInteger* self);
};

gint64 corvane_providers_contracts_iinteger_to_integer(CorvaneProvidersContractsIInteger* self);

G_END_DECLS
