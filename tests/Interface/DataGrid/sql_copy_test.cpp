/*
 * Checks the SQL text that copying grid rows produces, and the choice of key columns that UPDATE
 * and DELETE depend on. The first four tests build a two-row model with stored(), in two of them
 * change it or add a row, and compare the text or refusal that sql() returns. The last test needs
 * no rows: it splits a list of column names, then asks a meta table for its keys while columns and
 * constraints are added one by one. Each test builds its own model, so an edit in one doesn't
 * reach another.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Brennic/Meta/meta_column.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Brennic/Meta/meta_unique.hpp"
#include "Common/ref.hpp"
#include "Interface/DataGrid/copy_formats.hpp"
#include "Interface/DataGrid/icopyable.hpp"
#include "Interface/DataGrid/istorable.hpp"
#include "Providers/Contracts/column_model.hpp"
#include "Providers/Contracts/ivalue.hpp"
#include "Providers/Contracts/table_model.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"

using namespace corvane;
namespace grid = corvane::quillet::grid;
namespace copy = corvane::quillet::grid::copy;

namespace {

using Kind = CorvaneProvidersContractsDataType;
using Table = CorvaneProvidersContractsTableModel;
using Row = CorvaneProvidersContractsRowModel;
constexpr auto kInt32 = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32;
constexpr auto kString = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING;
constexpr auto kBinary = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BINARY;
constexpr auto kBoolean = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN;

// Stored rows (id, name, data, flag) as the PostgreSQL provider fills them.
Ref<Table> stored() {
    auto model = adopt(corvane_providers_contracts_table_model_new());
    auto* columns = GEE_ABSTRACT_COLLECTION(corvane_providers_contracts_table_model_get_columns(model.get()));
    const std::pair<const char*, Kind> defs[] = {{"id", kInt32}, {"name", kString}, {"data", kBinary}, {"flag", kBoolean}};
    for (const auto& [name, kind] : defs)
        gee_abstract_collection_add(columns, adopt(corvane_providers_contracts_column_model_new_full(name, kind)).get());
    // C++ escapes double the backslashes: the name cell holds one backslash, and the data cell is
    // the six characters \x00ff. The second row has nullopt where the column is to be NULL.
    const std::vector<std::vector<std::optional<std::string>>> rows = {
        {"1", "O'Brien \\ co", "\\x00ff", "t"},
        {"2", std::nullopt, std::nullopt, "f"},
    };
    for (const auto& cells : rows) {
        // The spans only point into the strings of rows, so those must live until the append call
        // is over. A missing cell becomes a null pointer with length 0, which keeps NULL apart
        // from an empty string.
        std::vector<corvane::dravon::CellSpan> spans;
        for (const auto& c : cells)
            spans.push_back(c ? corvane::dravon::CellSpan{c->data(), int(c->size())} : corvane::dravon::CellSpan{nullptr, 0});
        corvane::dravon::table_model_append_raw(model.get(), spans.data(), guint(spans.size()));
    }
    // Closes the batch after the last raw append; the tests read the model only after this.
    corvane::dravon::table_model_bulk_commit(model.get());
    return model;
}

// Runs one copy through a new reader. The table name contains a space, so the expected statements
// also show that names are quoted. An empty keys list stands for a table with no known key.
copy::SqlCopy sql(Table* model, const copy::Rows& rows, copy::Sql kind, std::vector<std::string> keys) {
    grid::CellReader reader(model);
    return copy::as_sql(reader, rows, kind, "public", "Client List", keys);
}

// g_list_model_get_item hands over a reference, which adopt takes charge of.
Ref<Row> row_at(Table* model, guint i) { return adopt(static_cast<Row*>(g_list_model_get_item(G_LIST_MODEL(model), i))); }

// Stores only the value and doesn't mark the cell as edited. A test that needs the mark has to set
// it itself.
void set_value(Row* row, gint column, Kind kind, const char* text) {
    auto v = adopt(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(corvane_providers_contracts_ivalue_factory(kind, text)));
    corvane_providers_contracts_row_model_set_value_at(row, column, v.get());
}

}  // namespace

TEST(SqlCopy, StatementsOfStoredRows) {
    auto model = stored();
    // The quote in O'Brien is doubled and so is the backslash, which makes the literal an E''
    // string. The four backslashes here are two in the SQL, which PostgreSQL reads as one. The
    // flags t and f become TRUE and FALSE.
    EXPECT_EQ(sql(model.get(), {0, 1}, copy::Sql::Insert, {}).text,
              "INSERT INTO \"public\".\"Client List\" (\"id\", \"name\", \"data\", \"flag\") VALUES (1, E'O''Brien \\\\ co', "
              "E'\\\\x00ff', TRUE);\n"
              "INSERT INTO \"public\".\"Client List\" (\"id\", \"name\", \"data\", \"flag\") VALUES (2, NULL, NULL, FALSE);\n");
    // The key column moves from SET to WHERE. Row position 1 is the row with id 2, since positions
    // count from 0.
    EXPECT_EQ(sql(model.get(), {1}, copy::Sql::Update, {"id"}).text,
              "UPDATE \"public\".\"Client List\" SET \"name\" = NULL, \"data\" = NULL, \"flag\" = FALSE WHERE \"id\" = 2;\n");
    // Two key columns are joined with AND in the order of the key list, and their values are
    // quoted as in an INSERT.
    EXPECT_EQ(sql(model.get(), {0}, copy::Sql::Delete, {"id", "name"}).text,
              "DELETE FROM \"public\".\"Client List\" WHERE \"id\" = 1 AND \"name\" = E'O''Brien \\\\ co';\n");
    // A NULL key value compares with IS NULL.
    EXPECT_EQ(sql(model.get(), {1}, copy::Sql::Delete, {"name"}).text,
              "DELETE FROM \"public\".\"Client List\" WHERE \"name\" IS NULL;\n");
}

TEST(SqlCopy, UpdateAndDeleteNeedTheTablesKey) {
    auto model = stored();
    // Both kinds must refuse in the same way: no statement at all, and a reason in refusal. A
    // statement without its WHERE would touch the whole table.
    for (auto kind : {copy::Sql::Update, copy::Sql::Delete}) {
        auto none = sql(model.get(), {0}, kind, {});
        EXPECT_EQ(none.text, "");
        EXPECT_NE(none.refusal.find("no primary key"), std::string::npos) << none.refusal;
        // A column named like a key is no key: "id" is not guessed.
        auto missing = sql(model.get(), {0}, kind, {"client_no"});
        EXPECT_EQ(missing.text, "");
        EXPECT_NE(missing.refusal.find("\"client_no\""), std::string::npos) << missing.refusal;
    }
    // INSERT doesn't have to find an existing row, so the same empty key list is no reason to
    // refuse.
    EXPECT_TRUE(sql(model.get(), {0}, copy::Sql::Insert, {}).refusal.empty());
    // Every column in the key: nothing to set, no statement.
    EXPECT_EQ(sql(model.get(), {0}, copy::Sql::Update, {"id", "name", "data", "flag"}).text, "");
}

TEST(SqlCopy, EditedRowsAreNamedByTheirLoadedKey) {
    auto model = stored();
    auto row = row_at(model.get(), 0);
    // The grid keeps the row as loaded before its first edit.
    auto loaded = adopt(corvane_providers_contracts_row_model_clone(row.get()));
    // The data slot releases one reference when the row goes away and loaded releases its own, so
    // the slot is given an extra one. Without it the clone would be released twice.
    g_object_set_data_full(G_OBJECT(row.get()), "COLUMN.ROW", g_object_ref(loaded.get()), g_object_unref);
    // The live row now says id 10 while the clone still says 1. SET must carry the new id, but
    // WHERE must use 1, because that is how the database still stores the row.
    set_value(row.get(), 0, kInt32, "10");
    set_value(row.get(), 1, kString, "new");
    auto update = sql(model.get(), {0}, copy::Sql::Update, {"id"}).text;
    EXPECT_NE(update.find("SET \"id\" = 10, \"name\" = 'new'"), std::string::npos) << update;
    EXPECT_NE(update.find("WHERE \"id\" = 1;"), std::string::npos) << update;
    EXPECT_NE(sql(model.get(), {0}, copy::Sql::Delete, {"id"}).text.find("WHERE \"id\" = 1;"), std::string::npos);
}

TEST(SqlCopy, NewRowsLeaveUntouchedCellsToTheTablesDefaults) {
    auto model = stored();
    auto fresh = adopt(corvane_providers_contracts_table_model_create(model.get(), nullptr));
    // The new row follows the two stored ones, so its position is 2. With no cell edited, the
    // statement lists no columns; writing NULLs instead would override the defaults.
    EXPECT_EQ(sql(model.get(), {2}, copy::Sql::Insert, {}).text, "INSERT INTO \"public\".\"Client List\" DEFAULT VALUES;\n");
    set_value(fresh.get(), 1, kString, "typed");
    // The mark on column 1 is what brings "name" into the column list, while id, data and flag
    // stay out.
    corvane_interface_data_grid_istorable_set_cell_edited(fresh.get(), 1);
    EXPECT_EQ(sql(model.get(), {2}, copy::Sql::Insert, {}).text,
              "INSERT INTO \"public\".\"Client List\" (\"name\") VALUES ('typed');\n");
}

TEST(SqlCopy, KeyNamesFromTheCatalogue) {
    // A comma inside quotes doesn't split, a doubled quote inside quotes becomes one, and the
    // blank after a comma is optional, as the last name shows.
    auto names = copy::split_names("id, \"Order, No\", \"say \"\"hi\"\"\",x");
    EXPECT_EQ(names, (std::vector<std::string>{"id", "Order, No", "say \"hi\"", "x"}));

    auto table = adopt(corvane_brennic_meta_model_meta_table_new_with_names("db", "public", "t"));
    auto* columns = GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_table_get_columns(table.get()));
    auto add = [&](const char* name, bool not_null, bool primary) {
        auto c = adopt(corvane_brennic_meta_model_meta_column_new_with_type(name, kInt32, "integer"));
        corvane_brennic_meta_model_meta_column_set_not_null(c.get(), not_null);
        corvane_brennic_meta_model_meta_column_set_is_primary_key(c.get(), primary);
        gee_abstract_collection_add(columns, c.get());
    };
    add("id", false, false);        // named like a key, but not one
    add("code", true, false);
    add("Region", true, false);
    add("note", false, false);
    EXPECT_EQ(corvane_interface_data_grid_icopyable_keys_of_table(table.get()), nullptr);

    auto* constraints = GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_table_get_constraints(table.get()));
    // SQL lets a nullable unique column hold NULL in several rows, so "note" can't single out a
    // row and the answer stays null.
    auto nullable_unique = adopt(corvane_brennic_meta_model_meta_unique_new());
    corvane_brennic_meta_model_meta_unique_set_columns(nullable_unique.get(), "note");
    gee_abstract_collection_add(constraints, nullable_unique.get());
    EXPECT_EQ(corvane_interface_data_grid_icopyable_keys_of_table(table.get()), nullptr);
    // Both columns are not null, so this constraint does name one row. The keys come back in the
    // constraint's order, with the capital in "Region" kept, and a null pointer ends the array.
    auto unique = adopt(corvane_brennic_meta_model_meta_unique_new());
    corvane_brennic_meta_model_meta_unique_set_columns(unique.get(), "code, Region");
    gee_abstract_collection_add(constraints, unique.get());
    StrV keys(corvane_interface_data_grid_icopyable_keys_of_table(table.get()));
    ASSERT_TRUE(keys);
    EXPECT_STREQ(keys.get()[0], "code");
    EXPECT_STREQ(keys.get()[1], "Region");
    EXPECT_EQ(keys.get()[2], nullptr);

    // A primary key added later still wins over the unique constraint, and it replaces those
    // columns instead of joining them.
    add("serial", true, true);
    StrV primary(corvane_interface_data_grid_icopyable_keys_of_table(table.get()));
    ASSERT_TRUE(primary);
    EXPECT_STREQ(primary.get()[0], "serial");
    EXPECT_EQ(primary.get()[1], nullptr);
}
