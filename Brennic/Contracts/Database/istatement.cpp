/*
 * Routes each request for SQL text to the dialect object behind the interface; no SQL is written
 * here. Every method expands DISPATCH, which checks the instance, looks up the slot and passes the
 * arguments on in the same order. A failed check gives nullptr, while an unset slot gives a new
 * empty string, so callers need to tell the two apart and treat empty text as nothing to run.
 * Names, counts and fragments are passed on unchecked, which leaves their validation to the
 * implementation.
 */
#include "Brennic/Contracts/Database/istatement.hpp"

G_DEFINE_INTERFACE(CorvaneBrennicContractsDatabaseIStatement, corvane_brennic_contracts_database_istatement, G_TYPE_OBJECT)

static void corvane_brennic_contracts_database_istatement_default_init(CorvaneBrennicContractsDatabaseIStatementInterface*) {}

// These macros are local shorthand for the long generated names. DISPATCH below relies on them,
// and also on the parameter being called self. It expands to several statements, with a local
// variable and the final return, so it has to be the whole body of a function. Its __VA_OPT__
// drops the comma when a slot takes no further arguments.
#define IFACE(self) CORVANE_BRENNIC_CONTRACTS_DATABASE_ISTATEMENT_GET_IFACE(self)
#define IS_STATEMENT(self) CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_ISTATEMENT(self)
// A slot an implementation leaves empty makes the empty text.
#define DISPATCH(slot, ...)                                                  \
    g_return_val_if_fail(IS_STATEMENT(self), nullptr);                       \
    auto* iface = IFACE(self);                                               \
    return iface->slot ? iface->slot(self __VA_OPT__(,) __VA_ARGS__) : g_strdup("")

using Self = CorvaneBrennicContractsDatabaseIStatement;
using Kind = CorvaneProvidersContractsDBObject;

// The name comes before the qualifier, the reverse of their order in the text: name "t" with
// qualifier "s" is meant to give "s"."t".
gchar* corvane_brennic_contracts_database_istatement_quote_identifier(Self* self, const gchar* name, const gchar* qualifier) {
    DISPATCH(quote_identifier, name, qualifier);
}
// Only the implementation writes column. With an unset slot or a failed check it keeps its earlier
// value, so a caller should initialize it and read it only when the text is not empty. The same
// holds for the other methods that take a column.
gchar* corvane_brennic_contracts_database_istatement_show_databases(Self* self, gint* column) {
    DISPATCH(show_databases, column);
}
gchar* corvane_brennic_contracts_database_istatement_show_table_schemas(Self* self, const gchar* database, gint* column) {
    DISPATCH(show_table_schemas, database, column);
}
gchar* corvane_brennic_contracts_database_istatement_show_tables(Self* self, const gchar* database, const gchar* schema, gint* column) {
    DISPATCH(show_tables, database, schema, column);
}
gchar* corvane_brennic_contracts_database_istatement_show_structure(Self* self, const gchar* database, const gchar* schema,
                                                                   const gchar* table, gint* column) {
    DISPATCH(show_structure, database, schema, table, column);
}
gchar* corvane_brennic_contracts_database_istatement_show_procedures(Self* self, const gchar* database, const gchar* schema, gint* column) {
    DISPATCH(show_procedures, database, schema, column);
}
gchar* corvane_brennic_contracts_database_istatement_show_users(Self* self, const gchar* database, const gchar* schema, gint* column) {
    DISPATCH(show_users, database, schema, column);
}
gchar* corvane_brennic_contracts_database_istatement_show_table_spaces(Self* self, const gchar* database, gint* column) {
    DISPATCH(show_table_spaces, database, column);
}
// Offset precedes limit here, although LIMIT comes first in the text, and both are integers, so
// swapped arguments would still compile. For the third page of 100 rows pass offset 200 and limit
// 100.
gchar* corvane_brennic_contracts_database_istatement_show_content(Self* self, const gchar* database, const gchar* schema, const gchar* table,
                                                                 const gchar* columns, const gchar* wheres, const gchar* orders,
                                                                 gint64 offset, gint limit) {
    DISPATCH(show_content, database, schema, table, columns, wheres, orders, offset, limit);
}
// Given the same wheres as show_content, this counts the rows that the listing would page through.
gchar* corvane_brennic_contracts_database_istatement_show_effected(Self* self, const gchar* database, const gchar* schema,
                                                                  const gchar* table, const gchar* wheres) {
    DISPATCH(show_effected, database, schema, table, wheres);
}
// Empty text has two causes the caller can't tell apart: the slot is unset, or the kind has no
// source.
gchar* corvane_brennic_contracts_database_istatement_show_source(Self* self, Kind kind, const gchar* database, const gchar* schema,
                                                                const gchar* name, gint* column) {
    DISPATCH(show_source, kind, database, schema, name, column);
}
// Its results are what the value arrays of the three build_sql methods below expect; raw text put
// there would enter the statement unescaped.
gchar* corvane_brennic_contracts_database_istatement_pack_value(Self* self, CorvaneProvidersContractsDataType type, const gchar* text) {
    DISPATCH(pack_value, type, text);
}
// The arrays are described by their counts, not by a terminator. The counts are not compared here;
// an implementation has to do that before it pairs name i with value i.
gchar* corvane_brennic_contracts_database_istatement_build_sql_insert(Self* self, const gchar* schema, const gchar* table,
                                                                     const gchar* const* names, gint names_count,
                                                                     const gchar* const* values, gint values_count) {
    DISPATCH(build_sql_insert, schema, table, names, names_count, values, values_count);
}
// The pairs to set come first and the pairs to match second, with identical types, so the compiler
// won't notice a swap. To set a to 1 where id is 7, pass "a" and "1", then "id" and "7", each with
// count 1.
gchar* corvane_brennic_contracts_database_istatement_build_sql_update(Self* self, const gchar* schema, const gchar* table,
                                                                     const gchar* const* names, gint names_count,
                                                                     const gchar* const* values, gint values_count,
                                                                     const gchar* const* where_names, gint where_names_count,
                                                                     const gchar* const* where_values, gint where_values_count) {
    DISPATCH(build_sql_update, schema, table, names, names_count, values, values_count, where_names, where_names_count,
             where_values, where_values_count);
}
gchar* corvane_brennic_contracts_database_istatement_build_sql_delete(Self* self, const gchar* schema, const gchar* table,
                                                                     const gchar* const* where_names, gint where_names_count,
                                                                     const gchar* const* where_values, gint where_values_count) {
    DISPATCH(build_sql_delete, schema, table, where_names, where_names_count, where_values, where_values_count);
}
gchar* corvane_brennic_contracts_database_istatement_drop_object(Self* self, Kind kind, const gchar* database, const gchar* schema,
                                                                const gchar* name, const gchar* target) {
    DISPATCH(drop_object, kind, database, schema, name, target);
}
// The old name goes first; both are plain strings, so a reversed call compiles and asks for the
// opposite rename.
gchar* corvane_brennic_contracts_database_istatement_rename_object(Self* self, Kind kind, const gchar* database, const gchar* schema,
                                                                  const gchar* name_old, const gchar* name_new) {
    DISPATCH(rename_object, kind, database, schema, name_old, name_new);
}
gchar* corvane_brennic_contracts_database_istatement_empty_table(Self* self, const gchar* database, const gchar* schema, const gchar* table) {
    DISPATCH(empty_table, database, schema, table);
}
gchar* corvane_brennic_contracts_database_istatement_build_explain(Self* self, const gchar* piece, const gchar* format) {
    DISPATCH(build_explain, piece, format);
}
// Unlike build_explain, the resulting statement makes PostgreSQL execute the piece to measure it,
// so an INSERT or DELETE given here really changes rows when the text is run.
gchar* corvane_brennic_contracts_database_istatement_build_analyze(Self* self, const gchar* piece, const gchar* format) {
    DISPATCH(build_analyze, piece, format);
}
