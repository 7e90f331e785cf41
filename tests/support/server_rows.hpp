// Rows of the test server read into a TableModel the way the PostgreSQL provider fills one, and the
// awkward table the SQL copies and the database helper's statements are tried on.
#pragma once

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Brennic/Helpers/sql_splitter.hpp"
#include "Common/ref.hpp"
#include "Providers/Contracts/column_model.hpp"
#include "Providers/Contracts/table_model.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"
#include "Providers/Supports/PostgreSQL/ipostgre_sql_type.hpp"
#include "Providers/Supports/PostgreSQL/postgre_sql_reader.hpp"
#include "tests/support/pg_support.hpp"

namespace corvane::test::server_rows {

// A table whose name needs quoting, with a key, texts that need escaping, bytes, a boolean, a number
// with a fraction, a default and a time with a fraction and an offset; row 2 is all NULL but its key.
inline const char* const kCreate =
    "CREATE TABLE \"Odd Table\" (id integer PRIMARY KEY, name text, data bytea, flag boolean, amount numeric(10,2), "
    "note text DEFAULT 'default note', created timestamptz NOT NULL DEFAULT now())";
inline const char* const kRows =
    "INSERT INTO \"Odd Table\" (id, name, data, flag, amount, created) VALUES "
    "(1, E'O''Brien \\\\ \"quoted\"\\nline 2 ü', '\\x00ff27', true, 12.50, '2024-02-29 23:59:59.5+00'), "
    "(2, NULL, NULL, NULL, NULL, '2000-01-01 00:00:00+00'), "
    "(3, '', '\\x', false, -0.01, '1999-12-31 12:00:00+05')";
inline const char* const kSnapshot = "SELECT string_agg(t::text, '|' ORDER BY id) FROM \"Odd Table\" t";

struct ColumnType {
    guint32 oid;
    int fmod;
};

// The rows of `select` as the provider fills a model: the server's texts, stored, made into values
// by the provider's own reading of each type when a row is first asked for.
inline Ref<CorvaneProvidersContractsTableModel> read_rows(ScratchDb& db, const char* select) {
    PGresult* r = PQexec(db.conn(), select);
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
    auto model = adopt(corvane_providers_contracts_table_model_new());
    auto* columns = GEE_ABSTRACT_COLLECTION(corvane_providers_contracts_table_model_get_columns(model.get()));
    for (int c = 0; c < PQnfields(r); ++c) {
        gee_abstract_collection_add(columns, adopt(corvane_providers_contracts_column_model_new_full(
                                                 PQfname(r, c), corvane::dravon::pg_data_type(PQftype(r, c))))
                                                 .get());
        corvane::dravon::table_model_set_materializer(
            model.get(), guint(c),
            [](gpointer data, CorvaneProvidersContractsDataType, const char* raw, int len) {
                auto* type = static_cast<ColumnType*>(data);
                return CORVANE_PROVIDERS_CONTRACTS_IVALUE(corvane::dravon::pg_cell_value(type->oid, type->fmod, raw, len));
            },
            new ColumnType{PQftype(r, c), PQfmod(r, c)}, [](gpointer p) { delete static_cast<ColumnType*>(p); });
    }
    for (int i = 0; i < PQntuples(r); ++i) {
        std::vector<corvane::dravon::CellSpan> cells;
        for (int c = 0; c < PQnfields(r); ++c)
            cells.push_back(PQgetisnull(r, i, c) ? corvane::dravon::CellSpan{nullptr, 0}
                                                 : corvane::dravon::CellSpan{PQgetvalue(r, i, c), PQgetlength(r, i, c)});
        corvane::dravon::table_model_append_raw(model.get(), cells.data(), guint(cells.size()));
    }
    corvane::dravon::table_model_bulk_commit(model.get());
    PQclear(r);
    return model;
}

// Runs each statement of a script; returns the rows each changed.
inline std::vector<int> run(ScratchDb& db, const std::string& script) {
    std::vector<int> changed;
    gint count = 0;
    gchar** parts = corvane_brennic_helpers_sql_splitter_split(script.c_str(), &count);
    for (gint i = 0; i < count; ++i) {
        PGresult* r = PQexec(db.conn(), parts[i]);
        EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << parts[i] << "\n" << PQresultErrorMessage(r);
        changed.push_back(atoi(PQcmdTuples(r)));
        PQclear(r);
    }
    g_strfreev(parts);
    return changed;
}

}  // namespace corvane::test::server_rows
