#pragma once

#include <gio/gio.h>
#include <gee.h>
#include "Providers/Contracts/data_type.hpp"
#include "Providers/Contracts/value_object.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_ROW_MODEL (corvane_providers_contracts_row_model_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneProvidersContractsRowModel, corvane_providers_contracts_row_model,
                         CORVANE_PROVIDERS_CONTRACTS, ROW_MODEL, GObject)

// One result row: a value per column and the row's state. As a GListModel it lists its values.
struct _CorvaneProvidersContractsRowModelClass {
    GObjectClass parent_class;
    CorvaneProvidersContractsRowModel* (*clone)(CorvaneProvidersContractsRowModel* self);
    gpointer padding[4];
};

CorvaneProvidersContractsRowModel* corvane_providers_contracts_row_model_new(void);
CorvaneProvidersContractsRowModel* corvane_providers_contracts_row_model_construct(GType object_type);

// A new reference to the value at `index`, or null when `index` is not a position of the row.
CorvaneProvidersContractsValueObject* corvane_providers_contracts_row_model_get_value_at(
    CorvaneProvidersContractsRowModel* self, gint index);
// Replaces the value at `position` (0 <= position < number of values; anything else is fatal).
void corvane_providers_contracts_row_model_set_value_at(CorvaneProvidersContractsRowModel* self, gint position,
                                                        CorvaneProvidersContractsValueObject* value);
// A deep copy: same state, each value cloned.
CorvaneProvidersContractsRowModel* corvane_providers_contracts_row_model_clone(CorvaneProvidersContractsRowModel* self);
CorvaneProvidersContractsDataVersion corvane_providers_contracts_row_model_get_version(CorvaneProvidersContractsRowModel* self);
void corvane_providers_contracts_row_model_set_version(CorvaneProvidersContractsRowModel* self,
                                                       CorvaneProvidersContractsDataVersion value);
// The row's own list of values (GeeArrayList of ValueObject); not a new reference.
GeeArrayList* corvane_providers_contracts_row_model_get_values(CorvaneProvidersContractsRowModel* self);

G_END_DECLS
