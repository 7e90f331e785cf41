#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_IRESULT (corvane_providers_contracts_iresult_get_type())
G_DECLARE_INTERFACE(CorvaneProvidersContractsIResult, corvane_providers_contracts_iresult,
                    CORVANE_PROVIDERS_CONTRACTS, IRESULT, GObject)

// Marks what running a statement yields: rows (TableModel), a count (ScalarResult) or an error
// (InvalidResult). It has no operations; a consumer tells the results apart by their classes.
struct _CorvaneProvidersContractsIResultInterface {
    GTypeInterface parent_iface;
};

G_END_DECLS
