#pragma once

#include <glib-object.h>
#include "Providers/Contracts/db_object.hpp"
#include "Providers/Contracts/data_type.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_ISTATEMENT (corvane_brennic_contracts_database_istatement_get_type())
G_DECLARE_INTERFACE(CorvaneBrennicContractsDatabaseIStatement, corvane_brennic_contracts_database_istatement,
                    CORVANE_BRENNIC_CONTRACTS_DATABASE, ISTATEMENT, GObject)

// The SQL text maker of a dialect. Every returned text is new and belongs to the caller.
// Identifiers are always quoted and literals always escaped; the `database` arguments name the
// connection's database and are not written into the text (a PostgreSQL session sees one database).
// The `show_*` listings hand back, through `column` (may be NULL), the index of the result column
// that holds the names.
struct _CorvaneBrennicContractsDatabaseIStatementInterface {
    GTypeInterface parent_iface;
    gchar* (*quote_identifier)(CorvaneBrennicContractsDatabaseIStatement* self, const gchar* name, const gchar* qualifier);
    gchar* (*show_databases)(CorvaneBrennicContractsDatabaseIStatement* self, gint* column);
    gchar* (*show_table_schemas)(CorvaneBrennicContractsDatabaseIStatement* self, const gchar* database, gint* column);
    gchar* (*show_tables)(CorvaneBrennicContractsDatabaseIStatement* self, const gchar* database, const gchar* schema, gint* column);
    gchar* (*show_structure)(CorvaneBrennicContractsDatabaseIStatement* self, const gchar* database, const gchar* schema,
                             const gchar* table, gint* column);
    gchar* (*show_procedures)(CorvaneBrennicContractsDatabaseIStatement* self, const gchar* database, const gchar* schema, gint* column);
    gchar* (*show_users)(CorvaneBrennicContractsDatabaseIStatement* self, const gchar* database, const gchar* schema, gint* column);
    gchar* (*show_table_spaces)(CorvaneBrennicContractsDatabaseIStatement* self, const gchar* database, gint* column);
    gchar* (*show_content)(CorvaneBrennicContractsDatabaseIStatement* self, const gchar* database, const gchar* schema,
                           const gchar* table, const gchar* columns, const gchar* wheres, const gchar* orders,
                           gint64 offset, gint limit);
    gchar* (*show_effected)(CorvaneBrennicContractsDatabaseIStatement* self, const gchar* database, const gchar* schema,
                            const gchar* table, const gchar* wheres);
    gchar* (*show_source)(CorvaneBrennicContractsDatabaseIStatement* self, CorvaneProvidersContractsDBObject kind,
                          const gchar* database, const gchar* schema, const gchar* name, gint* column);
    gchar* (*pack_value)(CorvaneBrennicContractsDatabaseIStatement* self, CorvaneProvidersContractsDataType type, const gchar* text);
    gchar* (*build_sql_insert)(CorvaneBrennicContractsDatabaseIStatement* self, const gchar* schema, const gchar* table,
                               const gchar* const* names, gint names_count, const gchar* const* values, gint values_count);
    gchar* (*build_sql_update)(CorvaneBrennicContractsDatabaseIStatement* self, const gchar* schema, const gchar* table,
                               const gchar* const* names, gint names_count, const gchar* const* values, gint values_count,
                               const gchar* const* where_names, gint where_names_count,
                               const gchar* const* where_values, gint where_values_count);
    gchar* (*build_sql_delete)(CorvaneBrennicContractsDatabaseIStatement* self, const gchar* schema, const gchar* table,
                               const gchar* const* where_names, gint where_names_count,
                               const gchar* const* where_values, gint where_values_count);
    gchar* (*drop_object)(CorvaneBrennicContractsDatabaseIStatement* self, CorvaneProvidersContractsDBObject kind,
                          const gchar* database, const gchar* schema, const gchar* name, const gchar* target);
    gchar* (*rename_object)(CorvaneBrennicContractsDatabaseIStatement* self, CorvaneProvidersContractsDBObject kind,
                            const gchar* database, const gchar* schema, const gchar* name_old, const gchar* name_new);
    gchar* (*empty_table)(CorvaneBrennicContractsDatabaseIStatement* self, const gchar* database, const gchar* schema, const gchar* table);
    gchar* (*build_explain)(CorvaneBrennicContractsDatabaseIStatement* self, const gchar* piece, const gchar* format);
    gchar* (*build_analyze)(CorvaneBrennicContractsDatabaseIStatement* self, const gchar* piece, const gchar* format);
};

// "q"."n" with inner quotes doubled; the bare quoted name when the qualifier is NULL or empty.
gchar* corvane_brennic_contracts_database_istatement_quote_identifier(CorvaneBrennicContractsDatabaseIStatement* self, const gchar* name, const gchar* qualifier);
gchar* corvane_brennic_contracts_database_istatement_show_databases(CorvaneBrennicContractsDatabaseIStatement* self, gint* column);
gchar* corvane_brennic_contracts_database_istatement_show_table_schemas(CorvaneBrennicContractsDatabaseIStatement* self, const gchar* database, gint* column);
gchar* corvane_brennic_contracts_database_istatement_show_tables(CorvaneBrennicContractsDatabaseIStatement* self, const gchar* database, const gchar* schema, gint* column);
gchar* corvane_brennic_contracts_database_istatement_show_structure(CorvaneBrennicContractsDatabaseIStatement* self, const gchar* database,
                                                                   const gchar* schema, const gchar* table, gint* column);
gchar* corvane_brennic_contracts_database_istatement_show_procedures(CorvaneBrennicContractsDatabaseIStatement* self, const gchar* database, const gchar* schema, gint* column);
gchar* corvane_brennic_contracts_database_istatement_show_users(CorvaneBrennicContractsDatabaseIStatement* self, const gchar* database, const gchar* schema, gint* column);
gchar* corvane_brennic_contracts_database_istatement_show_table_spaces(CorvaneBrennicContractsDatabaseIStatement* self, const gchar* database, gint* column);
// SELECT columns FROM schema.table [WHERE wheres] [ORDER BY orders] [LIMIT limit] [OFFSET offset].
// `columns` is "*", "a, b" or one name (each name is quoted); `table` may be the placeholder
// "<NAME>", written as is for the user to complete; a limit <= 0 means none, an offset <= 0 none.
// `wheres` and `orders` are SQL fragments the user wrote and are written as they stand.
gchar* corvane_brennic_contracts_database_istatement_show_content(CorvaneBrennicContractsDatabaseIStatement* self, const gchar* database,
                                                                 const gchar* schema, const gchar* table, const gchar* columns,
                                                                 const gchar* wheres, const gchar* orders, gint64 offset, gint limit);
// SELECT count(*) of the rows that match `wheres`.
gchar* corvane_brennic_contracts_database_istatement_show_effected(CorvaneBrennicContractsDatabaseIStatement* self, const gchar* database,
                                                                  const gchar* schema, const gchar* table, const gchar* wheres);
// A query whose column `column` of the first row holds the object's source; "" for kinds without one.
gchar* corvane_brennic_contracts_database_istatement_show_source(CorvaneBrennicContractsDatabaseIStatement* self, CorvaneProvidersContractsDBObject kind,
                                                                const gchar* database, const gchar* schema, const gchar* name, gint* column);
// The SQL literal of a value given as text (numbers bare when they are numbers, everything else quoted).
gchar* corvane_brennic_contracts_database_istatement_pack_value(CorvaneBrennicContractsDatabaseIStatement* self, CorvaneProvidersContractsDataType type, const gchar* text);
// Values are SQL literals as pack_value makes them, or NULL written as the text "NULL"; name i pairs
// with value i. A WHERE value "NULL" compares with IS NULL. UPDATE and DELETE without a WHERE pair,
// and lists whose counts differ, give the empty text: nothing unconditional is ever made.
gchar* corvane_brennic_contracts_database_istatement_build_sql_insert(CorvaneBrennicContractsDatabaseIStatement* self, const gchar* schema, const gchar* table,
                                                                     const gchar* const* names, gint names_count,
                                                                     const gchar* const* values, gint values_count);
gchar* corvane_brennic_contracts_database_istatement_build_sql_update(CorvaneBrennicContractsDatabaseIStatement* self, const gchar* schema, const gchar* table,
                                                                     const gchar* const* names, gint names_count,
                                                                     const gchar* const* values, gint values_count,
                                                                     const gchar* const* where_names, gint where_names_count,
                                                                     const gchar* const* where_values, gint where_values_count);
gchar* corvane_brennic_contracts_database_istatement_build_sql_delete(CorvaneBrennicContractsDatabaseIStatement* self, const gchar* schema, const gchar* table,
                                                                     const gchar* const* where_names, gint where_names_count,
                                                                     const gchar* const* where_values, gint where_values_count);
// DROP ... IF EXISTS (succeeds when the object is absent). `target` is the table of an index,
// trigger, rule, column or constraint. A routine's name may carry its identity arguments, "f(integer, text)".
gchar* corvane_brennic_contracts_database_istatement_drop_object(CorvaneBrennicContractsDatabaseIStatement* self, CorvaneProvidersContractsDBObject kind,
                                                                const gchar* database, const gchar* schema, const gchar* name, const gchar* target);
gchar* corvane_brennic_contracts_database_istatement_rename_object(CorvaneBrennicContractsDatabaseIStatement* self, CorvaneProvidersContractsDBObject kind,
                                                                  const gchar* database, const gchar* schema, const gchar* name_old, const gchar* name_new);
gchar* corvane_brennic_contracts_database_istatement_empty_table(CorvaneBrennicContractsDatabaseIStatement* self, const gchar* database,
                                                                const gchar* schema, const gchar* table);
// "EXPLAIN [(FORMAT f)] piece;\n" and "EXPLAIN (ANALYZE[, FORMAT f]) piece;\n"; the format is "" or
// one of TEXT, JSON, XML, YAML (any case); another format gives the plain form.
gchar* corvane_brennic_contracts_database_istatement_build_explain(CorvaneBrennicContractsDatabaseIStatement* self, const gchar* piece, const gchar* format);
gchar* corvane_brennic_contracts_database_istatement_build_analyze(CorvaneBrennicContractsDatabaseIStatement* self, const gchar* piece, const gchar* format);

G_END_DECLS
