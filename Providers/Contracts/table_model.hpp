#pragma once

#include <gio/gio.h>
#include <gee.h>
#include "Providers/Contracts/data_type.hpp"
#include "Providers/Contracts/row_model.hpp"
#include "Providers/Contracts/value_object.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_TABLE_MODEL (corvane_providers_contracts_table_model_get_type())
G_DECLARE_FINAL_TYPE(CorvaneProvidersContractsTableModel, corvane_providers_contracts_table_model,
                     CORVANE_PROVIDERS_CONTRACTS, TABLE_MODEL, GObject)

// A result as columns and rows; as a GListModel it lists its rows (RowModel). Filled by one thread,
// then used by the thread it is handed to (its signals reach GTK). Bulk filling: table_model_bulk.hpp.
CorvaneProvidersContractsTableModel* corvane_providers_contracts_table_model_new(void);
// One column (made by ColumnModel new_with_type) per kind, in order; no rows.
CorvaneProvidersContractsTableModel* corvane_providers_contracts_table_model_new_with_types(
    const CorvaneProvidersContractsDataType* types, gint types_length);

// A new reference to the value at (col, row), or null outside the table.
CorvaneProvidersContractsValueObject* corvane_providers_contracts_table_model_get_value_at(
    CorvaneProvidersContractsTableModel* self, gint col, gint row);
// Replaces the value at (col, row); both must lie in range (anything else is fatal).
void corvane_providers_contracts_table_model_set_value_at(CorvaneProvidersContractsTableModel* self, gint col, gint row,
                                                          CorvaneProvidersContractsValueObject* value);
// A new row in state insert with one default value per column; the table is not changed.
CorvaneProvidersContractsRowModel* corvane_providers_contracts_table_model_template(CorvaneProvidersContractsTableModel* self);
// Appends a template row, announces it and returns it (new reference); `position` receives its position.
CorvaneProvidersContractsRowModel* corvane_providers_contracts_table_model_create(CorvaneProvidersContractsTableModel* self,
                                                                                  gint* position);
gint corvane_providers_contracts_table_model_append(CorvaneProvidersContractsTableModel* self,
                                                    CorvaneProvidersContractsRowModel* row);
// Inserts before `position` (a negative position appends); returns the row's position.
gint corvane_providers_contracts_table_model_insert(CorvaneProvidersContractsTableModel* self, gint position,
                                                    CorvaneProvidersContractsRowModel* row);
// Removes the first occurrence of that very row; a row not in the table changes nothing.
void corvane_providers_contracts_table_model_delete(CorvaneProvidersContractsTableModel* self,
                                                    CorvaneProvidersContractsRowModel* row);
// Removes the row at `position` and hands the table's reference to the caller; null when out of range.
CorvaneProvidersContractsRowModel* corvane_providers_contracts_table_model_delete_at(CorvaneProvidersContractsTableModel* self,
                                                                                     gint position);
// Searches by identity; false with position 0 when the row is not in the table.
gboolean corvane_providers_contracts_table_model_find(CorvaneProvidersContractsTableModel* self,
                                                      CorvaneProvidersContractsRowModel* row, gint* position);
// Removes all rows, and all columns too when `all` is true.
void corvane_providers_contracts_table_model_clear(CorvaneProvidersContractsTableModel* self, gboolean all);
// Applies a requested row state: delete removes a row in state insert and marks any other row delete;
// update marks an initial row update and leaves others alone; any other state changes nothing.
void corvane_providers_contracts_table_model_update_row_version(CorvaneProvidersContractsTableModel* self, gint position,
                                                                CorvaneProvidersContractsDataVersion version);
// The table's own lists (GeeArrayList of RowModel and of ColumnModel); not new references.
GeeArrayList* corvane_providers_contracts_table_model_get_rows(CorvaneProvidersContractsTableModel* self);
GeeArrayList* corvane_providers_contracts_table_model_get_columns(CorvaneProvidersContractsTableModel* self);

G_END_DECLS
