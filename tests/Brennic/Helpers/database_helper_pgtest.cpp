// The database helper's statements run on the server: for awkward names and values, an INSERT,
// UPDATE or DELETE changes exactly the row it names, and the values written go back exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Brennic/Helpers/database_helper.hpp"
#include "Common/ref.hpp"
#include "Providers/Contracts/value_string.hpp"
#include "tests/support/server_rows.hpp"

using namespace corvane;
using namespace corvane::test;
using namespace corvane::test::server_rows;

namespace {

using Table = CorvaneProvidersContractsTableModel;

const char* const kSchema = "Sch \"ema";
const char* const kTable = "Odd 'Table\"";

struct Case {
    const char* type;
    const char* column;   // the column's name, as the server holds it
    const char* literal;  // the value, as SQL writes it for the server
};

// Quotes, backslashes, line ends and non-ASCII letters; bytes; numbers and amounts of money with more
// digits than a double holds; times with fractions and offsets; spans of months; documents and arrays.
const Case kCases[] = {
    {"text", "Na\"me", "E'O''Brien \\\\ \"quoted\"\\nline 2 \\t ü'"},
    {"text", "  it's spaced  ", "'  '"},
    {"text", "select", "''"},
    {"bytea", "data;--", "'\\x00ff275c'"},
    {"boolean", "Flag Ü", "true"},
    {"numeric(40,20)", "Amount", "12345678901234567890.12345678901234567890"},
    {"double precision", "f.x", "0.1"},
    {"double precision", "tiny", "-2.2250738585072014e-308"},
    {"double precision", "not a number", "'NaN'"},
    {"money", "Price", "'92233720368547758.07'"},
    {"money", "loss", "'-1234.56'"},
    {"timestamptz", "when", "'2024-02-29 23:59:59.123456+05:45'"},
    {"timestamp", "local", "'1999-12-31 23:59:59.999999'"},
    {"time", "at", "'23:59:59.000001'"},
    {"date", "Date", "'0001-01-01'"},
    {"interval", "span", "'1 year 2 mons 3 days 04:05:06.789'"},
    {"jsonb", "doc", "'{\"a\": \"it''s \\\\ \", \"b\": [1, null]}'"},
    {"integer[]", "arr", "'{1,NULL,3}'"},
    {"uuid", "ID", "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'"},
};

std::string text_literal(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// The name as the server quotes it.
std::string ident(ScratchDb& db, const std::string& name) { return db.exec("SELECT quote_ident(" + text_literal(name) + ")"); }

std::string take(gchar* text) {
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

// The SQL literal of model cell (row, column): through its value object, or, for a row the model still
// holds as the server's text, through that text as a text value of the column's kind (as the grid does).
std::string literal_at(Table* model, guint row, guint column, bool as_values) {
    auto columns = corvane_providers_contracts_table_model_get_columns(model);
    auto column_model = adopt(static_cast<CorvaneProvidersContractsColumnModel*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(columns), gint(column))));
    const auto kind = corvane_providers_contracts_column_model_get_data_type(column_model.get());
    corvane::dravon::CellSpan span;
    if (!as_values && corvane::dravon::table_model_peek_raw(model, row, column, &span)) {
        if (!span.data) return take(corvane_brennic_helpers_database_helper_format_sql_value(kind, nullptr));
        auto text = adopt(corvane_providers_contracts_value_string_new(std::string(span.data, size_t(span.len)).c_str()));
        return take(corvane_brennic_helpers_database_helper_format_sql_value(kind, CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(text.get())));
    }
    auto value = adopt(corvane_providers_contracts_table_model_get_value_at(model, gint(column), gint(row)));
    return take(corvane_brennic_helpers_database_helper_format_sql_value(kind, value.get()));
}

struct Statements {
    std::vector<const char*> names;
    std::vector<std::string> values;
    std::vector<const char*> pointers() const {
        std::vector<const char*> out;
        for (const auto& v : values) out.push_back(v.c_str());
        return out;
    }
};

std::string insert(const Statements& s) {
    auto v = s.pointers();
    return take(corvane_brennic_helpers_database_helper_build_sql_insert(kSchema, kTable, s.names.data(), gint(s.names.size()), v.data(),
                                                                        gint(v.size())));
}

std::string update(const Statements& set, const Statements& where) {
    auto v = set.pointers(), wv = where.pointers();
    return take(corvane_brennic_helpers_database_helper_build_sql_update(kSchema, kTable, set.names.data(), gint(set.names.size()),
                                                                        v.data(), gint(v.size()), where.names.data(),
                                                                        gint(where.names.size()), wv.data(), gint(wv.size())));
}

std::string remove(const Statements& where) {
    auto wv = where.pointers();
    return take(corvane_brennic_helpers_database_helper_build_sql_delete(kSchema, kTable, where.names.data(), gint(where.names.size()),
                                                                        wv.data(), gint(wv.size())));
}

}  // namespace

TEST(DatabaseHelperOnServer, StatementsChangeTheRowTheyNameAndValuesGoBackExactly) {
    ScratchDb db("dbh");
    db.exec("CREATE SCHEMA " + ident(db, kSchema));
    const std::string table = ident(db, kSchema) + "." + ident(db, kTable);
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.column + " = " + c.literal);
        const std::string column = ident(db, c.column);
        db.exec("DROP TABLE IF EXISTS " + table);
        db.exec("CREATE TABLE " + table + " (id integer PRIMARY KEY, " + column + " " + c.type + ")");
        db.exec("INSERT INTO " + table + " VALUES (1, " + c.literal + "), (2, NULL)");
        const std::string snapshot = "SELECT string_agg(t::text, '|' ORDER BY id) FROM " + table + " t";
        const std::string values = "SELECT string_agg(coalesce(" + column + "::text, '-'), '|' ORDER BY id) FROM " + table;
        const std::string before = db.exec(snapshot);
        const std::string select = "SELECT id, " + column + " FROM " + table + " ORDER BY id";

        for (bool as_values : {false, true}) {
            SCOPED_TRACE(as_values ? "value objects" : "server text");
            auto model = read_rows(db, select.c_str());
            ASSERT_EQ(g_list_model_get_n_items(G_LIST_MODEL(model.get())), 2u);
            const std::string value = literal_at(model.get(), 0, 1, as_values);
            const std::string key1 = literal_at(model.get(), 0, 0, as_values), key2 = literal_at(model.get(), 1, 0, as_values);
            const std::string none = literal_at(model.get(), 1, 1, as_values);
            EXPECT_EQ(none, "NULL");

            // INSERT: both rows again, exactly as they were.
            std::string script = insert({{"id", c.column}, {key1, value}}) + "\n" + insert({{"id", c.column}, {key2, none}});
            db.exec("DELETE FROM " + table);
            EXPECT_EQ(run(db, script), (std::vector<int>{1, 1})) << script;
            EXPECT_EQ(db.exec(snapshot), before) << script;

            // UPDATE by the key: only row 2 takes the value, then gives it back.
            std::string sql = update({{c.column}, {value}}, {{"id"}, {key2}});
            EXPECT_EQ(run(db, sql), std::vector<int>{1}) << sql;
            const std::string one = db.exec("SELECT " + column + "::text FROM " + table + " WHERE id = 1");
            EXPECT_EQ(db.exec(values), one + "|" + one) << sql;
            sql = update({{c.column}, {none}}, {{"id"}, {key2}});
            EXPECT_EQ(run(db, sql), std::vector<int>{1}) << sql;
            EXPECT_EQ(db.exec(snapshot), before) << sql;

            // DELETE by the awkward column itself: its value names row 1 alone, NULL row 2 alone.
            sql = remove({{c.column}, {value}});
            EXPECT_EQ(run(db, sql), std::vector<int>{1}) << sql;
            EXPECT_EQ(db.exec("SELECT string_agg(id::text, ',') FROM " + table), "2") << sql;
            sql = remove({{c.column}, {none}});
            EXPECT_EQ(run(db, sql), std::vector<int>{1}) << sql;
            EXPECT_EQ(db.exec("SELECT count(*) FROM " + table), "0") << sql;
            db.exec("INSERT INTO " + table + " VALUES (1, " + c.literal + "), (2, NULL)");
        }
    }
}

TEST(DatabaseHelperOnServer, NothingUnconditionalOrMismatchedIsMade) {
    Statements none;
    Statements one{{"id"}, {"1"}};
    Statements mismatched{{"id", "name"}, {"1"}};
    EXPECT_EQ(update(one, none), "");
    EXPECT_EQ(update(none, one), "");
    EXPECT_EQ(remove(none), "");
    EXPECT_EQ(insert(mismatched), "");
    EXPECT_EQ(update(mismatched, one), "");
    EXPECT_EQ(remove(mismatched), "");
    // An INSERT without names takes every default.
    ScratchDb db("dbh");
    db.exec("CREATE SCHEMA " + ident(db, kSchema));
    const std::string table = ident(db, kSchema) + "." + ident(db, kTable);
    db.exec("CREATE TABLE " + table + " (id serial PRIMARY KEY, note text DEFAULT 'x')");
    EXPECT_EQ(run(db, insert(none)), std::vector<int>{1});
    EXPECT_EQ(db.exec("SELECT id || note FROM " + table), "1x");
}
