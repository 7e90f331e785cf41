/*
 * Declares a second, unsigned reading for values that already have the signed one, so a caller can
 * pick either on the same object.
 */
#pragma once

#include "Providers/Contracts/iinteger.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_IUNSIGNED (corvane_providers_contracts_iunsigned_get_type())
G_DECLARE_INTERFACE(CorvaneProvidersContractsIUnsigned, corvane_providers_contracts_iunsigned,
                    CORVANE_PROVIDERS_CONTRACTS, IUNSIGNED, CorvaneProvidersContractsIInteger)

// An integer value that also reads as an unsigned 64-bit number.
struct _CorvaneProvidersContractsIUnsignedInterface {
    GTypeInterface parent_iface;
    // Can return values above 9223372036854775807, which the gint64 slot cannot represent.
    guint64 (*to_unsigned)(CorvaneProvidersContractsIUnsigned* self);
};

guint64 corvane_providers_contracts_iunsigned_to_unsigned(CorvaneProvidersContractsIUnsigned* self);

G_END_DECLS
