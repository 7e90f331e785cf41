#pragma once

#include <gio/gio.h>
#include <gee.h>

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_DATA_SET_MODEL (corvane_providers_contracts_data_set_model_get_type())
G_DECLARE_FINAL_TYPE(CorvaneProvidersContractsDataSetModel, corvane_providers_contracts_data_set_model,
                     CORVANE_PROVIDERS_CONTRACTS, DATA_SET_MODEL, GObject)

// A result made of several tables; as a GListModel it lists them (TableModel).
// Whoever fills it adds tables to the list directly.
CorvaneProvidersContractsDataSetModel* corvane_providers_contracts_data_set_model_new(void);
// The model's own list (GeeArrayList of TableModel); not a new reference.
GeeArrayList* corvane_providers_contracts_data_set_model_get_tables(CorvaneProvidersContractsDataSetModel* self);

G_END_DECLS
