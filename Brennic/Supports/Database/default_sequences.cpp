/*
 * Reads from the PostgreSQL catalogue which sequences column defaults use, and writes the
 * statement that makes one again. The query walks from each default through its recorded
 * dependencies to the sequence, and builds the settings text in SQL. That text passes unchanged
 * through the row's struct into the CREATE statement, so its wording is fixed in the query alone.
 */
#include "Brennic/Supports/Database/default_sequences.hpp"

#include "Brennic/Supports/Database/sql_text.hpp"
#include "Common/ref.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"

namespace corvane::brennic::pg {

bool default_sequences(CorvaneBrennicContractsDatabaseIConnection* connection, const std::string& schema, const std::string& table,
                       bool positions, std::vector<DefaultSequence>& out, GError** error) {
    // to_regclass parses its text as an SQL name, hence identifier quoting first and literal
    // quoting around it. An unknown table or schema makes the comparison NULL, so the result is no
    // rows, not an error.
    const std::string where = table.empty()
                                  ? "t.relnamespace = (SELECT oid FROM pg_catalog.pg_namespace WHERE nspname = " + sql::quote_literal(schema) + ")"
                                  : "t.oid = pg_catalog.to_regclass(" + sql::quote_literal(sql::quote_qualified(schema, table)) + ")";
    // DISTINCT folds two columns of one table that use the same sequence into one row. A sequence
    // used by two tables still gives a row for each, and the subquery on deptype 'a' (OWNED BY)
    // fills the column only for the owning table. Identity columns have no pg_attrdef entry, so
    // their sequences don't appear.
    const std::string text =
        "SELECT DISTINCT t.relname, qn.nspname, q.relname, 'AS ' || pg_catalog.format_type(sq.seqtypid, NULL) || ' INCREMENT BY ' || "
        "sq.seqincrement || ' MINVALUE ' || sq.seqmin || ' MAXVALUE ' || sq.seqmax || ' START WITH ' || sq.seqstart || ' CACHE ' || "
        "sq.seqcache || CASE WHEN sq.seqcycle THEN ' CYCLE' ELSE ' NO CYCLE' END, " +
        std::string(positions ? "pg_catalog.pg_sequence_last_value(q.oid)::text" : "NULL::text") +
        ", (SELECT a.attname FROM pg_catalog.pg_depend od JOIN pg_catalog.pg_attribute a "
        "ON a.attrelid = od.refobjid AND a.attnum = od.refobjsubid WHERE od.classid = 'pg_catalog.pg_class'::pg_catalog.regclass "
        "AND od.objid = q.oid AND od.refclassid = 'pg_catalog.pg_class'::pg_catalog.regclass AND od.refobjid = d.adrelid "
        "AND od.deptype = 'a'), pg_catalog.pg_get_userbyid(q.relowner) "
        "FROM pg_catalog.pg_attrdef d JOIN pg_catalog.pg_class t ON t.oid = d.adrelid "
        "JOIN pg_catalog.pg_depend dep ON dep.classid = 'pg_catalog.pg_attrdef'::pg_catalog.regclass "
        "AND dep.objid = d.oid AND dep.refclassid = 'pg_catalog.pg_class'::pg_catalog.regclass "
        "JOIN pg_catalog.pg_class q ON q.oid = dep.refobjid AND q.relkind = 'S' "
        "JOIN pg_catalog.pg_namespace qn ON qn.oid = q.relnamespace "
        "JOIN pg_catalog.pg_sequence sq ON sq.seqrelid = q.oid "
        "WHERE " + where + " ORDER BY 1, 2, 3";
    auto model = adopt(corvane_brennic_contracts_database_iconnection_execute_as_model(connection, text.c_str(), TRUE, error));
    if (!model) return false;
    std::string scratch;
    auto cell = [&](guint row, guint column) -> std::optional<std::string> {
        auto value = dravon::table_model_cell_text(model.get(), row, column, scratch);
        return value ? std::optional<std::string>(std::string(*value)) : std::nullopt;
    };
    // Rows are appended to what `out` already holds. Only last_value keeps NULL apart from an
    // empty text.
    for (guint r = 0, n = g_list_model_get_n_items(G_LIST_MODEL(model.get())); r < n; r++) {
        DefaultSequence s;
        s.table = cell(r, 0).value_or("");
        s.schema = cell(r, 1).value_or("");
        s.name = cell(r, 2).value_or("");
        s.settings = cell(r, 3).value_or("");
        s.last_value = cell(r, 4);
        s.owned_by = cell(r, 5).value_or("");
        s.owner = cell(r, 6).value_or("");
        out.push_back(std::move(s));
    }
    return true;
}

// `qualified` goes in as given, so the caller quotes it. Owner, position and owning column are not
// part of the statement.
std::string create_sequence(const DefaultSequence& sequence, const std::string& qualified) {
    return "CREATE SEQUENCE IF NOT EXISTS " + qualified + " " + sequence.settings;
}

}  // namespace corvane::brennic::pg
