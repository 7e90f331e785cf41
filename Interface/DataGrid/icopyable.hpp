#pragma once

#include <gtk/gtk.h>
#include "Brennic/Meta/meta_table.hpp"
#include "Providers/Contracts/table_model.hpp"

G_BEGIN_DECLS

// What a delimited copy holds.
typedef enum {
    CORVANE_INTERFACE_DATA_GRID_ICOPYABLE_DATA_ACTION_DATA_ONLY = 0,
    CORVANE_INTERFACE_DATA_GRID_ICOPYABLE_DATA_ACTION_COLUMN_ONLY = 1,
    CORVANE_INTERFACE_DATA_GRID_ICOPYABLE_DATA_ACTION_COLUMN_DATA = 2,
} CorvaneInterfaceDataGridICopyableDataAction;

#define CORVANE_INTERFACE_DATA_GRID_TYPE_ICOPYABLE_DATA_ACTION (corvane_interface_data_grid_icopyable_data_action_get_type())
GType corvane_interface_data_grid_icopyable_data_action_get_type(void) G_GNUC_CONST;

#define CORVANE_INTERFACE_DATA_GRID_TYPE_ICOPYABLE (corvane_interface_data_grid_icopyable_get_type())
G_DECLARE_INTERFACE(CorvaneInterfaceDataGridICopyable, corvane_interface_data_grid_icopyable,
                    CORVANE_INTERFACE_DATA_GRID, ICOPYABLE, GObject)

// Copies of a grid's selected rows to the clipboard. Read-only properties "shadow" (the TableModel
// copied from) and "selection" (the GtkMultiSelection whose selected positions, as the user sees
// them, name the rows); "keys" (the names of the columns of the table's key, as the catalogue gives
// them; NULL while unknown). Rows are copied in ascending order of their position, every model column
// in model order.
struct _CorvaneInterfaceDataGridICopyableInterface {
    GTypeInterface parent_iface;
    CorvaneProvidersContractsTableModel* (*get_shadow)(CorvaneInterfaceDataGridICopyable* self);
    GtkMultiSelection* (*get_selection)(CorvaneInterfaceDataGridICopyable* self);
    // Default: NULL (no key known).
    const gchar* const* (*get_keys)(CorvaneInterfaceDataGridICopyable* self);
    // The names of the table's identity columns GENERATED ALWAYS, whose values an INSERT gives only
    // with OVERRIDING SYSTEM VALUE. Default: NULL (none known).
    const gchar* const* (*get_identity)(CorvaneInterfaceDataGridICopyable* self);
    // The names of the table's stored generated columns, to which INSERT and UPDATE give no value
    // (the server computes them). Default: NULL (none known).
    const gchar* const* (*get_generated)(CorvaneInterfaceDataGridICopyable* self);
};

// Tab-separated text; control characters and backslashes escaped, other text kept as it is.
void corvane_interface_data_grid_icopyable_rows_copy_as_text(CorvaneInterfaceDataGridICopyable* self);
// Delimited values quoted as RFC 4180 asks, with or without the header line.
void corvane_interface_data_grid_icopyable_rows_copy_as_dsv(CorvaneInterfaceDataGridICopyable* self,
                                                            const gchar* delimiter,
                                                            CorvaneInterfaceDataGridICopyableDataAction action);
void corvane_interface_data_grid_icopyable_rows_copy_as_array(CorvaneInterfaceDataGridICopyable* self);  // PHP
void corvane_interface_data_grid_icopyable_rows_copy_as_table(CorvaneInterfaceDataGridICopyable* self);  // Lua
void corvane_interface_data_grid_icopyable_rows_copy_as_json(CorvaneInterfaceDataGridICopyable* self);
// SQL statements on the table `object` of `schema` (both required, else nothing happens). UPDATE and
// DELETE need the table's key ("keys"): without one, or when a key column is not among the model's
// columns, nothing is copied and the user is told why. An INSERT that gives a value to an identity
// column GENERATED ALWAYS ("identity") says OVERRIDING SYSTEM VALUE, so it loads back into the table.
// INSERT and UPDATE leave the table's stored generated columns ("generated") out.
void corvane_interface_data_grid_icopyable_rows_copy_as_sql_insert(CorvaneInterfaceDataGridICopyable* self,
                                                                   const gchar* schema, const gchar* object);
void corvane_interface_data_grid_icopyable_rows_copy_as_sql_update(CorvaneInterfaceDataGridICopyable* self,
                                                                   const gchar* schema, const gchar* object);
void corvane_interface_data_grid_icopyable_rows_copy_as_sql_delete(CorvaneInterfaceDataGridICopyable* self,
                                                                   const gchar* schema, const gchar* object);
// The grid has no selected column: this copies nothing.
void corvane_interface_data_grid_icopyable_columns_copy_name(CorvaneInterfaceDataGridICopyable* self, gboolean full);
// Puts the text on the main window's clipboard.
void corvane_interface_data_grid_icopyable_clipboard_update(CorvaneInterfaceDataGridICopyable* self, const gchar* text);

// The key of a table as the catalogue describes it: the primary key's columns, else those of the first
// UNIQUE constraint whose columns are all NOT NULL; NULL when it has neither. A new NULL-terminated
// array (g_strfreev).
gchar** corvane_interface_data_grid_icopyable_keys_of_table(CorvaneBrennicMetaModelMetaTable* table);

// Slot dispatchers; getters lend.
CorvaneProvidersContractsTableModel* corvane_interface_data_grid_icopyable_get_shadow(CorvaneInterfaceDataGridICopyable* self);
GtkMultiSelection* corvane_interface_data_grid_icopyable_get_selection(CorvaneInterfaceDataGridICopyable* self);
const gchar* const* corvane_interface_data_grid_icopyable_get_keys(CorvaneInterfaceDataGridICopyable* self);
const gchar* const* corvane_interface_data_grid_icopyable_get_identity(CorvaneInterfaceDataGridICopyable* self);
const gchar* const* corvane_interface_data_grid_icopyable_get_generated(CorvaneInterfaceDataGridICopyable* self);

G_END_DECLS
