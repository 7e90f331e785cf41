// The SQL texts of the table-content browser: what the filter builder's rows become, the page
// arithmetic, and the statement that writes one changed row back.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Brennic/Meta/meta_column.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Brennic/Supports/Database/postgre_sql_statement.hpp"
#include "Common/ref.hpp"
#include "Interface/DataGrid/istorable.hpp"
#include "Interface/Objects/Content/content_sql.hpp"
#include "Providers/Contracts/column_model.hpp"
#include "Providers/Contracts/ivalue.hpp"
#include "Providers/Contracts/table_model.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"
#include "Providers/Contracts/value_null.hpp"

using namespace corvane;
namespace content = corvane::quillet::content;

namespace {

using Kind = CorvaneProvidersContractsDataType;
using Table = CorvaneProvidersContractsTableModel;
using Row = CorvaneProvidersContractsRowModel;
// The kind decides how a value is written in the statement: an INT32 cell stands bare, as in "id"
// = 2, while a STRING cell becomes a quoted literal.
constexpr auto kInt32 = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32;
constexpr auto kString = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING;

// Supplies the quoting rules for names and literals. It is made without a connection, so the
// expected texts depend on no server.
Ref<CorvaneBrennicContractsDatabaseIStatement> statement() {
    return adopt(CORVANE_BRENNIC_CONTRACTS_DATABASE_ISTATEMENT(corvane_brennic_supports_database_postgre_sql_statement_new()));
}

// The fields are the active flag, the bracket flag and the texts of the row's widgets in order. A
// condition has column, operator, value and connector, and a bracket row has the bracket and
// perhaps a connector. A shorter list means that the later parts are absent.
content::WhereRow cond(std::vector<std::string> parts, bool active = true) { return {active, false, std::move(parts)}; }
content::WhereRow bracket(std::vector<std::string> parts, bool active = true) { return {active, true, std::move(parts)}; }

}  // namespace

TEST(ContentSql, WhereTexts) {
    auto s = statement();
    // Each part that is present is written after one space, which is why a non-empty text begins
    // with a blank. An absent value and an empty one differ: {"a", "="} ends after the operator,
    // while {"d", "!=", ""} writes ''. An inactive row drops out whole but leaves the connector of
    // the row before it.
    const struct {
        const char* what;
        std::vector<content::WhereRow> rows;
        std::string text;
    } cases[] = {
        {"nothing", {}, ""},
        {"an empty row", {cond({})}, ""},
        {"conditions, brackets and connectors",
         {cond({"a", "=", "1", "AND"}), bracket({"("}), cond({"b", ">", "2", "OR"}), cond({"c", "LIKE", "x%"}), bracket({")"})},
         " \"a\" = '1' AND ( \"b\" > '2' OR \"c\" LIKE 'x%' )"},
        {"a bracket row with its connector", {bracket({")", "AND"}), cond({"d", "!=", ""})}, " ) AND \"d\" != ''"},
        {"an inactive row leaves the connector before it", {cond({"a", "=", "1", "AND"}), cond({"b", "=", "2"}, false)},
         " \"a\" = '1' AND"},
        {"a quote in the value and a column named Order", {cond({"Order", "=", "O'Brien"})}, " \"Order\" = 'O''Brien'"},
        {"a backslash in the value", {cond({"path", "LIKE", "C:\\x%"})}, " \"path\" LIKE E'C:\\\\x%'"},
        {"a quote in a column name", {cond({"we\"ird name", "<=", "5"})}, " \"we\"\"ird name\" <= '5'"},
        {"a value that tries to end the condition", {cond({"a", "=", "1' OR '1'='1"})}, " \"a\" = '1'' OR ''1''=''1'"},
        {"the widgets present so far", {cond({"a", "="})}, " \"a\" ="},
    };
    for (const auto& c : cases) EXPECT_EQ(content::where_text(s.get(), c.rows), c.text) << c.what;
}

TEST(ContentSql, OrderAndColumnTexts) {
    auto s = statement();
    EXPECT_EQ(content::order_text(s.get(), {}), "");
    EXPECT_EQ(content::order_text(s.get(), {{true, "a", "ASC"}, {true, "Order", "DESC"}}), "\"a\" ASC, \"Order\" DESC");
    // The inactive row comes first here, so the text must not begin with the comma that would have
    // followed it.
    EXPECT_EQ(content::order_text(s.get(), {{false, "a", "ASC"}, {true, "b", "DESC"}}), "\"b\" DESC");
    // A direction is written when it is one of the known words. Any other text is dropped and the
    // column stays, leaving the server's default order.
    EXPECT_EQ(content::order_text(s.get(), {{true, "x\"y", "ASC; DROP TABLE t"}}), "\"x\"\"y\"");
    EXPECT_EQ(content::columns_text(s.get(), {}), "");
    // The comma inside the last name lies within the quotes, so it is one column and not two.
    EXPECT_EQ(content::columns_text(s.get(), {"id", "Order", "a, b"}), "\"id\", \"Order\", \"a, b\"");
}

TEST(ContentSql, PageArithmetic) {
    // The count is rounded up and is at least 1: 25 rows at limit 10 make 3 pages, 95 make 10, and
    // an empty table still has one. A limit of 0 or below means no limit, hence one page. The case
    // of five thousand million rows needs 64-bit arithmetic.
    const struct { int64_t total, limit, pages; } counts[] = {
        {25, 10, 3}, {95, 10, 10}, {100, 10, 10}, {0, 10, 1}, {1, 1000, 1}, {25, 0, 1}, {25, -1, 1}, {0, -1, 1},
        {5'000'000'000LL, 1000, 5'000'000},
    };
    for (const auto& c : counts) EXPECT_EQ(content::page_count(c.total, c.limit), c.pages) << c.total << " / " << c.limit;
    // The offset is (page - 1) * limit, so page 3 at 10 starts after 20 rows. Without a positive
    // limit it is 0 for any page.
    EXPECT_EQ(content::page_offset(3, 10), 20);
    EXPECT_EQ(content::page_offset(1, 10), 0);
    EXPECT_EQ(content::page_offset(4, 0), 0);
    EXPECT_EQ(content::page_offset(4, -1), 0);
    // 2,999,999 * 1000 is above 2,147,483,647, so the product must be formed in 64 bits.
    EXPECT_EQ(content::page_offset(3'000'000, 1000), 2'999'999'000LL);
}

namespace {

// A page of (id, name, note) as the provider fills it: (1, 'a', NULL), (2, 'O''Brien', 'x').
Ref<Table> page() {
    auto model = adopt(corvane_providers_contracts_table_model_new());
    auto* columns = GEE_ABSTRACT_COLLECTION(corvane_providers_contracts_table_model_get_columns(model.get()));
    const std::pair<const char*, Kind> defs[] = {{"id", kInt32}, {"name", kString}, {"note", kString}};
    for (const auto& [name, kind] : defs)
        gee_abstract_collection_add(columns, adopt(corvane_providers_contracts_column_model_new_full(name, kind)).get());
    const std::vector<std::vector<std::optional<std::string>>> rows = {{"1", "a", std::nullopt}, {"2", "O'Brien", "x"}};
    for (const auto& cells : rows) {
        std::vector<corvane::dravon::CellSpan> spans;
        // A null pointer stands for SQL NULL, while an empty string would keep a valid pointer
        // with length 0. The spans point into `rows`, which outlives the append and the commit
        // below.
        for (const auto& c : cells)
            spans.push_back(c ? corvane::dravon::CellSpan{c->data(), int(c->size())} : corvane::dravon::CellSpan{nullptr, 0});
        corvane::dravon::table_model_append_raw(model.get(), spans.data(), guint(spans.size()));
    }
    corvane::dravon::table_model_bulk_commit(model.get());
    return model;
}

// Has the same columns in the same order as page(). The flag alone decides whether a row is named
// by "id" or by all its loaded values.
Ref<CorvaneBrennicMetaModelMetaTable> table(bool keyed) {
    auto t = adopt(corvane_brennic_meta_model_meta_table_new_with_names("db", "public", "people"));
    auto* list = GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_table_get_columns(t.get()));
    auto id = adopt(corvane_brennic_meta_model_meta_column_new_with_type("id", kInt32, "integer"));
    corvane_brennic_meta_model_meta_column_set_is_primary_key(id.get(), keyed);
    gee_abstract_collection_add(list, id.get());
    gee_abstract_collection_add(list, adopt(corvane_brennic_meta_model_meta_column_new_with_type("name", kString, "text")).get());
    gee_abstract_collection_add(list, adopt(corvane_brennic_meta_model_meta_column_new_with_type("note", kString, "text")).get());
    return t;
}

// g_list_model_get_item hands over a reference, which is adopted here. An index past the end gives
// a null Ref.
Ref<Row> row_at(Table* model, guint i) { return adopt(static_cast<Row*>(g_list_model_get_item(G_LIST_MODEL(model), i))); }

// An edit as the grid makes it: a pre-edit copy at the first edit, then the cell's new value of the
// column's kind.
void edit(Row* row, gint column, const char* text, Kind kind = kString) {
    // The copy is made at the first edit and not replaced by later ones, so it keeps the values as
    // loaded. After id 2 has been changed to 7 it still says 2, and that is what the WHERE uses.
    // The row owns the copy and releases it.
    if (!g_object_get_data(G_OBJECT(row), "COLUMN.ROW"))
        g_object_set_data_full(G_OBJECT(row), "COLUMN.ROW", corvane_providers_contracts_row_model_clone(row), g_object_unref);
    // A row that is still to be inserted keeps its version. Marking it as an update would look for
    // a row that the database does not have.
    if (corvane_providers_contracts_row_model_get_version(row) == CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INITIAL)
        corvane_providers_contracts_row_model_set_version(row, CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_UPDATE);
    Ref<CorvaneProvidersContractsValueObject> value;
    if (text) value = adopt(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(corvane_providers_contracts_ivalue_factory(kind, text)));
    else value = adopt(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(corvane_providers_contracts_value_null_new()));
    corvane_providers_contracts_row_model_set_value_at(row, column, value.get());
    // The value alone is not enough: the statement lists the cells carrying this mark, so an
    // unmarked cell would be left out of SET or the column list.
    corvane_interface_data_grid_istorable_set_cell_edited(row, column);
}

// Returns the SQL alone. A refused row would come back as an empty text without its reason, so the
// test of the refusal calls row_statement itself.
std::string statement_of(Table* model, CorvaneBrennicMetaModelMetaTable* meta, Row* row) {
    auto s = statement();
    return content::row_statement(s.get(), "public", "people", content::save_columns(model, meta), content::table_keys(meta), model, row).sql;
}

}  // namespace

TEST(ContentSql, UpdateSetsTheEditedCellsWhereTheKeyWas) {
    auto model = page();
    auto keyed = table(true);
    auto row = row_at(model.get(), 1);
    edit(row.get(), 2, "y");
    EXPECT_EQ(statement_of(model.get(), keyed.get(), row.get()), "UPDATE \"public\".\"people\" SET \"note\" = 'y' WHERE \"id\" = 2;");
    // The key itself edited: set to the new value, the row found by the old one.
    edit(row.get(), 0, "7", kInt32);
    EXPECT_EQ(statement_of(model.get(), keyed.get(), row.get()),
              "UPDATE \"public\".\"people\" SET \"id\" = 7, \"note\" = 'y' WHERE \"id\" = 2;");
    // Without a key, every column as it was loaded, NULL with IS NULL.
    auto keyless = table(false);
    auto first = row_at(model.get(), 0);
    // The name goes from 'a' to NULL, and the WHERE must still look for 'a'. NULL is written as "=
    // NULL" in SET but needs IS NULL in the WHERE, where a comparison with = would match no row.
    edit(first.get(), 1, nullptr);
    EXPECT_EQ(statement_of(model.get(), keyless.get(), first.get()),
              "UPDATE \"public\".\"people\" SET \"name\" = NULL WHERE \"id\" = 1 AND \"name\" = 'a' AND \"note\" IS NULL;");
    // Nothing edited: no statement.
    auto untouched = row_at(model.get(), 0);
    corvane_interface_data_grid_istorable_forget_edits(untouched.get());
    EXPECT_EQ(statement_of(model.get(), keyless.get(), untouched.get()), "");
}

TEST(ContentSql, InsertLeavesOutCellsTheUserDidNotSet) {
    auto model = page();
    auto meta = table(true);
    auto fresh = adopt(corvane_providers_contracts_table_model_create(model.get(), nullptr));
    corvane_providers_contracts_row_model_set_version(fresh.get(), CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT);
    // With no cell marked there is no column to list, and an empty list is not valid SQL. DEFAULT
    // VALUES lets the server fill the whole row.
    EXPECT_EQ(statement_of(model.get(), meta.get(), fresh.get()), "INSERT INTO \"public\".\"people\" DEFAULT VALUES;");
    auto value = adopt(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(corvane_providers_contracts_ivalue_factory(kString, "it's")));
    corvane_providers_contracts_row_model_set_value_at(fresh.get(), 1, value.get());
    corvane_interface_data_grid_istorable_set_cell_edited(fresh.get(), 1);
    // Only "name" was marked, so "id" and "note" are not mentioned and the server's defaults apply
    // to them.
    EXPECT_EQ(statement_of(model.get(), meta.get(), fresh.get()), "INSERT INTO \"public\".\"people\" (\"name\") VALUES ('it''s');");
}

TEST(ContentSql, DeleteNamesTheRowAsLoaded) {
    auto model = page();
    auto row = row_at(model.get(), 1);
    // Edited before it was deleted: named by what the database holds.
    edit(row.get(), 0, "9", kInt32);
    // The version is set after the edit, which had made it an update. The statement follows the
    // version, so the edited cell plays no part in it.
    corvane_providers_contracts_row_model_set_version(row.get(), CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_DELETE);
    EXPECT_EQ(statement_of(model.get(), table(true).get(), row.get()), "DELETE FROM \"public\".\"people\" WHERE \"id\" = 2;");
    EXPECT_EQ(statement_of(model.get(), table(false).get(), row.get()),
              "DELETE FROM \"public\".\"people\" WHERE \"id\" = 2 AND \"name\" = 'O''Brien' AND \"note\" = 'x';");
}

TEST(ContentSql, KeyMissingFromTheShownColumnsIsRefused) {
    // Only (name, note) are shown of a table keyed by id.
    auto model = adopt(corvane_providers_contracts_table_model_new());
    auto* columns = GEE_ABSTRACT_COLLECTION(corvane_providers_contracts_table_model_get_columns(model.get()));
    gee_abstract_collection_add(columns, adopt(corvane_providers_contracts_column_model_new_full("name", kString)).get());
    std::string a = "a";
    corvane::dravon::CellSpan span{a.data(), int(a.size())};
    corvane::dravon::table_model_append_raw(model.get(), &span, 1);
    corvane::dravon::table_model_bulk_commit(model.get());
    auto row = row_at(model.get(), 0);
    edit(row.get(), 0, "b");
    auto meta = table(true);
    auto s = statement();
    // The key's loaded value is not in the model, so the row cannot be named with certainty. The
    // result is then an empty statement and a refusal that tells the user which column is missing.
    auto made = content::row_statement(s.get(), "public", "people", content::save_columns(model.get(), meta.get()),
                                       content::table_keys(meta.get()), model.get(), row.get());
    EXPECT_EQ(made.sql, "");
    EXPECT_NE(made.refusal.find("\"id\""), std::string::npos) << made.refusal;
}

TEST(ContentSql, ReadingBackAStatementAsStored) {
    // The closing semicolon has to go before RETURNING * is added, as the clause belongs inside
    // the statement.
    EXPECT_EQ(content::with_returning("INSERT INTO \"public\".\"t\" (\"a\") VALUES (1);"), "INSERT INTO \"public\".\"t\" (\"a\") VALUES (1) RETURNING *");
    // Blanks and line ends around the last semicolon are cut off too, while the one inside the
    // literal ';' stays.
    EXPECT_EQ(content::with_returning("UPDATE \"t\" SET \"a\" = ';' WHERE \"id\" = 1; \n"), "UPDATE \"t\" SET \"a\" = ';' WHERE \"id\" = 1 RETURNING *");
    // An empty text means there is nothing to run, so it must not turn into a lone RETURNING
    // clause.
    EXPECT_EQ(content::with_returning(""), "");
}
