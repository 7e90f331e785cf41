/*
 * Declares a final work view type with three properties, each with a getter and a setter that
 * notifies only when the value changes.
 */
#pragma once

#include "Interface/Contracts/work_view.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_CONTRACTS_TYPE_DATA_VIEW (corvane_interface_contracts_data_view_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceContractsDataView, corvane_interface_contracts_data_view,
                     CORVANE_INTERFACE_CONTRACTS, DATA_VIEW, CorvaneInterfaceContractsWorkView)

// A data page: adds "sql" (string, ""), "page" and "line" (integers, 0).
CorvaneInterfaceContractsDataView* corvane_interface_contracts_data_view_new(void);
// The string belongs to the view: do not free it, and copy it if it must outlive the next change
// of "sql" or the view.
const gchar* corvane_interface_contracts_data_view_get_sql(CorvaneInterfaceContractsDataView* self);
// The text is copied, and null counts as "".
void corvane_interface_contracts_data_view_set_sql(CorvaneInterfaceContractsDataView* self, const gchar* value);
gint corvane_interface_contracts_data_view_get_page(CorvaneInterfaceContractsDataView* self);
void corvane_interface_contracts_data_view_set_page(CorvaneInterfaceContractsDataView* self, gint value);
gint corvane_interface_contracts_data_view_get_line(CorvaneInterfaceContractsDataView* self);
void corvane_interface_contracts_data_view_set_line(CorvaneInterfaceContractsDataView* self, gint value);

G_END_DECLS
