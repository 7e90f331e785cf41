// The grid's SQL copies run on the server: awkward contents come back unchanged, edited rows are
// found by the key the catalogue gives, and new rows take the table's defaults.
#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "Brennic/Supports/Database/postgre_sql_adapter.hpp"
#include "Common/ref.hpp"
#include "Interface/DataGrid/copy_formats.hpp"
#include "Interface/DataGrid/icopyable.hpp"
#include "Interface/DataGrid/istorable.hpp"
#include "Providers/Contracts/ivalue.hpp"
#include "tests/support/server_rows.hpp"

using namespace corvane;
using namespace corvane::test;
using namespace corvane::test::server_rows;
namespace grid = corvane::quillet::grid;
namespace copy = corvane::quillet::grid::copy;

namespace {

using Table = CorvaneProvidersContractsTableModel;
using Row = CorvaneProvidersContractsRowModel;

// The tests address cells by position in this select list (0 is id, 1 is name), and ORDER BY id
// makes row positions predictable, so changing either moves what they edit and copy.
Ref<Table> read_table(ScratchDb& db) {
    return read_rows(db, "SELECT id, name, data, flag, amount, note, created FROM \"Odd Table\" ORDER BY id");
}

// Gets the key by letting the adapter fill a meta table from the catalogue. The runner sends the
// adapter's queries over the scratch database's own connection, so they see the table the test has
// just created.
std::vector<std::string> key_of(ScratchDb& db) {
    auto runner = [&db](const std::string& sql, corvane::brennic::pg::Rows& rows, GError** error) {
        PGresult* r = PQexec(db.conn(), sql.c_str());
        // A statement that returns no result set ends as PGRES_COMMAND_OK and so counts as a
        // failure here. The error message belongs to the result, which is why g_set_error formats
        // it before PQclear.
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            g_set_error(error, g_quark_from_static_string("PostgreSQL"), -2, "%s", PQresultErrorMessage(r));
            PQclear(r);
            return false;
        }
        for (int i = 0; i < PQntuples(r); i++) {
            corvane::brennic::pg::Row row;
            // PQgetvalue gives an empty string for an SQL NULL, so the adapter receives both as
            // the same text.
            for (int j = 0; j < PQnfields(r); j++) row.emplace_back(PQgetvalue(r, i, j));
            rows.push_back(std::move(row));
        }
        PQclear(r);
        return true;
    };
    auto adapter = adopt(CORVANE_BRENNIC_CONTRACTS_DATABASE_IADAPTABLE(
        corvane_brennic_supports_database_postgre_sql_adapter_new_with_runner(runner)));
    auto table = adopt(corvane_brennic_meta_model_meta_table_new_with_names(db.name().c_str(), "public", "Odd Table"));
    Error error;
    EXPECT_TRUE(corvane_brennic_contracts_database_iadaptable_fill_meta_table(adapter.get(), table.get(), FALSE, error.out()))
        << (error ? error->message : "");
    StrV keys(corvane_interface_data_grid_icopyable_keys_of_table(table.get()));
    std::vector<std::string> out;
    // A null list and an empty one both end the loop at once and give no keys.
    for (gchar** k = keys.get(); k && *k; ++k) out.emplace_back(*k);
    return out;
}

// `rows` holds positions in the model, not ids. A refusal marks the test as failed but does not
// stop it; the text is still returned to the caller.
std::string sql_of(Table* model, const copy::Rows& rows, copy::Sql kind, const std::vector<std::string>& keys,
                   const char* table = "Odd Table") {
    grid::CellReader reader(model);
    auto result = copy::as_sql(reader, rows, kind, "public", table, keys);
    EXPECT_TRUE(result.refusal.empty()) << result.refusal;
    return result.text;
}

}  // namespace

TEST(SqlCopyOnServer, InsertCopiesRecreateTheRowsExactly) {
    ScratchDb db("grid");
    db.exec(kCreate);
    db.exec(kRows);
    std::string before = db.exec(kSnapshot);
    auto model = read_table(db);
    std::string inserts = sql_of(model.get(), {0, 1, 2}, copy::Sql::Insert, {});
    db.exec("DELETE FROM \"Odd Table\"");
    // Three copied rows are expected as three statements that each touch one row.
    EXPECT_EQ(run(db, inserts), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(db.exec(kSnapshot), before);
}

TEST(SqlCopyOnServer, UpdateAndDeleteFindTheirRowsByTheCataloguesKey) {
    ScratchDb db("grid");
    db.exec(kCreate);
    db.exec(kRows);
    auto keys = key_of(db);
    // Fatal on a mismatch, because the UPDATE and DELETE below are built from these keys.
    ASSERT_EQ(keys, std::vector<std::string>{"id"});
    // Casts every column except id and name to one text, so a single comparison notices a change
    // in any of them.
    auto rest_of = [&db](int id) {
        return db.exec("SELECT (data, flag, amount, note, created)::text FROM \"Odd Table\" WHERE id = " + std::to_string(id));
    };
    // Taken while the row still has id 1; after the UPDATE the same row is looked up as id 10.
    std::string untouched = rest_of(1);
    auto model = read_table(db);

    // The user changes the key and a text of row 1: the UPDATE finds the row by its loaded key.
    auto row = adopt(static_cast<Row*>(g_list_model_get_item(G_LIST_MODEL(model.get()), 0)));
    // The clone has to come before set_value_at, as it keeps the loaded id 1 while the row itself
    // goes on to hold 10. The row's data gets its own reference, released through g_object_unref.
    auto loaded = adopt(corvane_providers_contracts_row_model_clone(row.get()));
    g_object_set_data_full(G_OBJECT(row.get()), "COLUMN.ROW", g_object_ref(loaded.get()), g_object_unref);
    // The new name holds a quote and a single backslash, so it only survives if the copy quotes
    // both properly.
    for (auto [column, text] : {std::pair<gint, const char*>{0, "10"}, {1, "it's \\ new"}}) {
        auto v = adopt(corvane_providers_contracts_ivalue_factory(
            column == 0 ? CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32 : CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, text));
        corvane_providers_contracts_row_model_set_value_at(row.get(), column, CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(v.get()));
    }
    // Position 0 is the edited row with its loaded clone attached; position 1 is unedited and has
    // none. Both must find exactly one row.
    std::string updates = sql_of(model.get(), {0, 1}, copy::Sql::Update, keys);
    EXPECT_EQ(run(db, updates), (std::vector<int>{1, 1}));
    EXPECT_EQ(db.exec("SELECT name FROM \"Odd Table\" WHERE id = 10"), "it's \\ new");
    EXPECT_EQ(db.exec("SELECT count(*) FROM \"Odd Table\" WHERE id = 1"), "0");
    EXPECT_EQ(db.exec("SELECT encode(data, 'hex') FROM \"Odd Table\" WHERE id = 10"), "00ff27");
    // The other values went through their value objects and back unchanged.
    EXPECT_EQ(rest_of(10), untouched);

    // Position 2 is the third row as read. Once it is gone, id 2 and the former id 1, now 10,
    // remain.
    std::string deletes = sql_of(model.get(), {2}, copy::Sql::Delete, keys);
    EXPECT_EQ(run(db, deletes), (std::vector<int>{1}));
    EXPECT_EQ(db.exec("SELECT string_agg(id::text, ',' ORDER BY id) FROM \"Odd Table\""), "2,10");
}

TEST(SqlCopyOnServer, NewRowsTakeTheTablesDefaults) {
    ScratchDb db("grid");
    db.exec(kCreate);
    // The table is still empty, so the model has columns but no rows, and the row created next is
    // at position 0.
    auto model = read_table(db);
    auto fresh = adopt(corvane_providers_contracts_table_model_create(model.get(), nullptr));
    for (auto [column, text] : {std::pair<gint, const char*>{0, "7"}, {1, "only a name"}}) {
        auto v = adopt(corvane_providers_contracts_ivalue_factory(
            column == 0 ? CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32 : CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, text));
        corvane_providers_contracts_row_model_set_value_at(fresh.get(), column, CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(v.get()));
        // Only the two filled cells are marked as edited. The checks below expect the server to
        // settle the other five: its default for note, a current time for created, NULL for flag
        // and data.
        corvane_interface_data_grid_istorable_set_cell_edited(fresh.get(), column);
    }
    EXPECT_EQ(run(db, sql_of(model.get(), {0}, copy::Sql::Insert, {})), std::vector<int>{1});
    EXPECT_EQ(db.exec("SELECT note FROM \"Odd Table\" WHERE id = 7"), "default note");
    EXPECT_EQ(db.exec("SELECT created > now() - interval '1 hour' FROM \"Odd Table\" WHERE id = 7"), "t");
    EXPECT_EQ(db.exec("SELECT flag IS NULL AND data IS NULL FROM \"Odd Table\" WHERE id = 7"), "t");
}

// Dates and times that their display text would change (year 1, before the common era, fractions of
// a second, the offset of a timestamptz, infinity) are copied as INSERT and UPDATE, with their cells
// read as the server wrote them and as value objects, run on the server, and read back equal.
TEST(SqlCopyOnServer, DatesAndTimesGoBackExactly) {
    // A local zone away from the server's and from UTC, so no zone can stand in for another.
    g_setenv("TZ", "Asia/Kathmandu", TRUE);
    // Makes the C library take up the new TZ. Kathmandu's offset of +05:45 differs from both the
    // +05 and the +05:30 stored below.
    tzset();
    ScratchDb db("grid");
    // Every date and time column is part of the key, so an UPDATE that loses even a fraction of a
    // second in one of them matches no row. Only note is free to change.
    db.exec("CREATE TABLE times (d date, bc date, ts timestamptz, tm time, inf timestamp, tz timetz, note text, "
            "PRIMARY KEY (d, bc, ts, tm, inf, tz))");
    db.exec("INSERT INTO times VALUES ('0001-01-01', '0044-03-15 BC', '2024-03-05 12:00:00.123456+05', '12:30:00.25', "
            "'infinity', '12:30:00.5+05:30', 'before')");
    // The session's own zone must not matter: the copy names the offset.
    db.exec("SET TimeZone = 'America/New_York'");
    const char* snapshot = "SELECT string_agg(t::text, '|') FROM times t";
    // Taken after the zone is set, since a timestamptz prints in the session's zone:
    // 12:00:00.123456+05 shows as 02:00:00.123456-05 in New York. A snapshot from before the SET
    // would not compare equal.
    const std::string before = db.exec(snapshot);
    const char* select = "SELECT d, bc, ts, tm, inf, tz, note FROM times";
    const std::vector<std::string> keys = {"d", "bc", "ts", "tm", "inf", "tz"};
    for (bool as_values : {false, true}) {
        SCOPED_TRACE(as_values ? "value objects" : "server text");
        // Read again on each pass, so the first copies cells still held as server text and the
        // second starts from the row which the first put back.
        auto model = read_rows(db, select);
        if (as_values) g_object_unref(g_list_model_get_item(G_LIST_MODEL(model.get()), 0));  // the row becomes objects
        std::string insert = sql_of(model.get(), {0}, copy::Sql::Insert, {}, "times");
        db.exec("DELETE FROM times");
        EXPECT_EQ(run(db, insert), std::vector<int>{1}) << insert;
        EXPECT_EQ(db.exec(snapshot), before) << insert;
    }
    // An edited row: its key values, as loaded, find it again.
    auto model = read_rows(db, select);
    auto row = adopt(static_cast<Row*>(g_list_model_get_item(G_LIST_MODEL(model.get()), 0)));
    // Taken before note is set, so the key values come from the row as loaded.
    auto loaded = adopt(grid::pre_edit_copy(row.get()));
    g_object_set_data_full(G_OBJECT(row.get()), "COLUMN.ROW", g_object_ref(loaded.get()), g_object_unref);
    auto note = adopt(corvane_providers_contracts_ivalue_factory(CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, "after"));
    corvane_providers_contracts_row_model_set_value_at(row.get(), 6, CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(note.get()));
    std::string update = sql_of(model.get(), {0}, copy::Sql::Update, keys, "times");
    EXPECT_EQ(run(db, update), std::vector<int>{1}) << update;
    EXPECT_EQ(db.exec("SELECT note FROM times"), "after");
    // Puts back the one column the UPDATE was meant to change; an equal snapshot then shows that
    // the key columns kept their exact values.
    db.exec("UPDATE times SET note = 'before'");
    EXPECT_EQ(db.exec(snapshot), before);
}
