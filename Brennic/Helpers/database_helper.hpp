#pragma once

#include <glib.h>
#include "Providers/Contracts/data_type.hpp"
#include "Providers/Contracts/value_object.hpp"

G_BEGIN_DECLS

// Database values as text: the SQL literals and statements the grid's copies and the statement
// makers write, and the texts a cell shows or copies. Every returned text is new and belongs to the
// caller.

// The SQL literal that gives the server back exactly `value`, written for a column of kind `type`
// (the value's own kind when `type` is UNKNOWN or DBNULL). Dates and times are written in ISO form
// with a four-digit year, every fraction digit and the offset they hold; binary values as "\x"
// hexadecimal; spans as microseconds; numbers bare when their text is a number; every other text
// quoted with its quotes (and backslashes) escaped. NULL, or a value that is NULL, gives "NULL".
gchar* corvane_brennic_helpers_database_helper_format_sql_value(CorvaneProvidersContractsDataType type,
                                                               CorvaneProvidersContractsValueObject* value);
// The text of a value as stored: dates and times with every fraction digit and their offset, any
// other value its own text; `null_text` (NULL: "") for NULL or a value that is NULL.
gchar* corvane_brennic_helpers_database_helper_glib_value_to_text(CorvaneProvidersContractsValueObject* value,
                                                                 const gchar* null_text);
// The short text a binary value shows in place of its bytes, "(Binary) 3 bytes"; `null_text` (NULL:
// "") for NULL or a value that is NULL.
gchar* corvane_brennic_helpers_database_helper_summary(CorvaneProvidersContractsValueObject* value, const gchar* null_text);

// Statements on schema.table (the schema may be NULL or empty: the bare table). Names are quoted here;
// values are SQL literals as format_sql_value makes them (or the text "NULL"); name i pairs with value
// i. A WHERE value "NULL" compares with IS NULL. An INSERT without names is INSERT ... DEFAULT VALUES.
// No table, lists whose counts differ, a missing name or value, and an UPDATE or DELETE without a
// WHERE pair (or an UPDATE without a SET pair) give the empty text: nothing unconditional is made.
gchar* corvane_brennic_helpers_database_helper_build_sql_insert(const gchar* schema, const gchar* table,
                                                               const gchar* const* names, gint names_count,
                                                               const gchar* const* values, gint values_count);
// The same INSERT for a table with identity columns GENERATED ALWAYS whose values the statement gives:
// "INSERT INTO t (…) OVERRIDING SYSTEM VALUE VALUES (…);", so that the row keeps the values written
// (the server refuses them otherwise). Without names: DEFAULT VALUES, as above.
gchar* corvane_brennic_helpers_database_helper_build_sql_insert_overriding(const gchar* schema, const gchar* table,
                                                                          const gchar* const* names, gint names_count,
                                                                          const gchar* const* values, gint values_count);
gchar* corvane_brennic_helpers_database_helper_build_sql_update(const gchar* schema, const gchar* table,
                                                               const gchar* const* names, gint names_count,
                                                               const gchar* const* values, gint values_count,
                                                               const gchar* const* where_names, gint where_names_count,
                                                               const gchar* const* where_values, gint where_values_count);
gchar* corvane_brennic_helpers_database_helper_build_sql_delete(const gchar* schema, const gchar* table,
                                                               const gchar* const* where_names, gint where_names_count,
                                                               const gchar* const* where_values, gint where_values_count);

G_END_DECLS

#ifdef __cplusplus
#include <string>
#include <string_view>

namespace corvane::brennic::helpers {

// The SQL literal of a value of kind `type` given as its text (format_sql_value's last step, for
// texts that are not held as value objects): booleans TRUE or FALSE, numbers bare when the text is a
// number, a plain amount of money read through numeric ('-1234.56'::numeric::money, whatever the
// server's lc_monetary), everything else quoted.
std::string pack_literal(CorvaneProvidersContractsDataType type, std::string_view text);

}  // namespace corvane::brennic::helpers
#endif
