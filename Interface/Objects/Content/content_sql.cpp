/*
 * Composes the SQL for browsing a table and writing its changed rows back; it returns text and
 * numbers and runs nothing itself. For reading, the filter, order and column texts and the page
 * offset go into the page query. For writing, save_columns and table_keys first turn the
 * catalogue's description into plain lists, and row_statement combines these with one grid row.
 * Its INSERT and UPDATE texts can then pass through with_returning, so that the grid can show what
 * the server stored.
 */
#include "Interface/Objects/Content/content_sql.hpp"

#include <gee.h>
#include <glib/gi18n-lib.h>
#include <algorithm>

#include "Brennic/Meta/meta_column.hpp"
#include "Brennic/Meta/meta_object.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"
#include "Common/ref.hpp"
#include "Interface/DataGrid/copy_formats.hpp"
#include "Interface/DataGrid/grid_cells.hpp"
#include "Interface/DataGrid/istorable.hpp"
#include "Providers/Contracts/column_model.hpp"
#include "Providers/Contracts/data_type.hpp"
#include "Providers/Contracts/value_money.hpp"

namespace corvane::quillet::content {

namespace {

std::string quoted(Statement* statement, const std::string& name) {
    CString text(corvane_brennic_contracts_database_istatement_quote_identifier(statement, name.c_str(), nullptr));
    return str_or(text.get());
}

// The value is packed as a string whatever the column's type, so a typed 5 also goes out as a
// string literal. If the packer gives no text, an empty SQL string stands in, so the operator
// before it still has an operand.
std::string literal(Statement* statement, const std::string& value) {
    CString text(corvane_brennic_contracts_database_istatement_pack_value(statement, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING,
                                                                          value.c_str()));
    return str_or(text.get(), "''");
}

// The pointers are borrowed from `texts`: they hold only while that vector lives and is not
// changed.
std::vector<const char*> pointers(const std::vector<std::string>& texts) {
    std::vector<const char*> out;
    for (const auto& t : texts) out.push_back(t.c_str());
    // The closing null is not part of the counts passed beside these arrays; it also gives an
    // empty list a valid array to point to.
    out.push_back(nullptr);
    return out;
}

}  // namespace

const std::vector<std::string>& operators() {
    static const std::vector<std::string> list{"=", "!=", "<", "<=", ">", ">=", "LIKE"};
    return list;
}

// Each part is written with a space before it, so a row of age, >, 5 and AND becomes the quoted
// name, then > '5' AND, and the text starts with a space.
std::string where_text(Statement* statement, const std::vector<WhereRow>& rows,
                       const std::function<CorvaneProvidersContractsDataType(const std::string&)>& kind_of, const values::MoneyFormat& money_format,
                       std::string* refusal) {
    std::string text;
    // A reason left from an earlier call must not survive, as a non-empty `refusal` is what tells
    // the caller to stop.
    if (refusal) refusal->clear();
    for (const auto& row : rows) {
        if (!row.active) continue;
        // An amount compared with a money column goes through numeric, as a cell edit sends it.
        const bool money = !row.bracket && row.parts.size() > 2 && kind_of && kind_of(row.parts[0]) == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_MONEY &&
                           row.parts[1] != "LIKE";
        for (size_t i = 0; i < row.parts.size() && i < 4; ++i) {
            const std::string& part = row.parts[i];
            switch (i) {
            // A bracket is SQL syntax and goes in bare; quoting would turn it into a column name.
            case 0: text += " " + (row.bracket ? part : quoted(statement, part)); break;
            case 2: {
                std::string amount, reason;
                // Columns of other kinds start out as Server, which leads them to the plain
                // literal below.
                const auto read = money ? values::typed_amount(part, money_format, amount, reason) : values::TypedAmount::Server;
                if (read == values::TypedAmount::Amount) {
                    text += " " + literal(statement, amount) + "::numeric::money";
                } else {
                    // The server's own monetary form goes as typed; a refused text is said, and the
                    // page is not read with it.
                    if (read == values::TypedAmount::Refused && refusal && refusal->empty()) *refusal = reason;
                    // The text is completed even after a refusal, so callers must check `refusal`
                    // and not whether the text is empty. Only the first reason is kept when
                    // several rows are refused.
                    text += " " + literal(statement, part);
                }
                break;
            }
            // Operators and connectors cannot be quoted, so the caller has to supply valid SQL
            // words here.
            default: text += " " + part; break;
            }
        }
    }
    return text;
}

std::string order_text(Statement* statement, const std::vector<OrderRow>& rows) {
    std::string text;
    for (const auto& row : rows) {
        if (!row.active) continue;
        text += quoted(statement, row.column);
        // The comparison is exact: "asc" in lower case is dropped too, and the server's default
        // order then applies to that column.
        if (row.direction == "ASC" || row.direction == "DESC") text += " " + row.direction;
        text += ", ";
    }
    // Cuts the last ", ". Without the check, an empty text would make size() - 2 wrap around to a
    // huge length.
    if (!text.empty()) text.resize(text.size() - 2);
    return text;
}

std::string columns_text(Statement* statement, const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) {
        if (!text.empty()) text += ", ";
        text += quoted(statement, name);
    }
    return text;
}

int64_t page_count(int64_t total, int64_t limit) {
    // A table without rows (or a filter that finds none) is one empty page.
    if (total <= 0) return 1;
    if (limit <= 0) return 1;
    // Rounds up: 2500 rows at 1000 a page give 2 + 1 = 3 pages, 2000 give exactly 2. Testing the
    // remainder avoids the overflow that adding limit - 1 to a very large total could cause.
    return total / limit + (total % limit != 0 ? 1 : 0);
}

int64_t page_offset(int64_t page, int64_t limit) {
    // Page 0 or a negative page counts as the first, so the offset is not negative; page 3 at 1000
    // rows starts at 2000.
    if (limit <= 0 || page <= 1) return 0;
    return (page - 1) * limit;
}

// The result has one entry per model column, in the same order, because row_statement uses one
// index for both. A column the catalogue does not list keeps the model's kind and is no key.
std::vector<SaveColumn> save_columns(CorvaneProvidersContractsTableModel* model, CorvaneBrennicMetaModelMetaTable* table) {
    std::vector<SaveColumn> out;
    if (!model) return out;
    GeeArrayList* columns = corvane_providers_contracts_table_model_get_columns(model);
    GeeArrayList* metas = table ? corvane_brennic_meta_model_meta_table_get_columns(table) : nullptr;
    gint n_metas = metas ? gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(metas)) : 0;
    for (gint c = 0, n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(columns)); c < n; ++c) {
        // The Gee getter hands over a reference of its own, which adopt releases at the end of
        // each turn.
        auto column = adopt(static_cast<CorvaneProvidersContractsColumnModel*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(columns), c)));
        SaveColumn item{str_or(corvane_providers_contracts_column_model_get_name(column.get())),
                        corvane_providers_contracts_column_model_get_data_type(column.get()), false};
        for (gint m = 0; m < n_metas; ++m) {
            auto meta = adopt(static_cast<CorvaneBrennicMetaModelMetaColumn*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(metas), m)));
            if (item.name != str_or(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(meta.get())))) continue;
            // The catalogue's kind replaces the one the model gave, so that literals are written
            // for the table's real column type.
            item.kind = corvane_brennic_meta_model_meta_column_get_data_type(meta.get());
            item.key = corvane_brennic_meta_model_meta_column_get_is_primary_key(meta.get());
            break;
        }
        out.push_back(std::move(item));
    }
    return out;
}

namespace {

// The names of the columns of a filled table that `pick` takes, in table order.
template <typename Pick> std::vector<std::string> columns_where(CorvaneBrennicMetaModelMetaTable* table, Pick pick) {
    std::vector<std::string> names;
    GeeArrayList* metas = table ? corvane_brennic_meta_model_meta_table_get_columns(table) : nullptr;
    for (gint m = 0, n = metas ? gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(metas)) : 0; m < n; ++m) {
        auto meta = adopt(static_cast<CorvaneBrennicMetaModelMetaColumn*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(metas), m)));
        if (pick(meta.get()))
            names.emplace_back(str_or(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(meta.get()))));
    }
    return names;
}

bool is_identity(CorvaneBrennicMetaModelMetaColumn* column) { return *str_or(corvane_brennic_meta_model_meta_column_get_identity(column)) != '\0'; }

// Any default (a sequence's nextval(...), gen_random_uuid(), any other expression) or a generated
// column's expression, which the catalogue gives in the same place.
bool has_default(CorvaneBrennicMetaModelMetaColumn* column) {
    return *str_or(corvane_brennic_meta_model_meta_column_get_default_value(column)) != '\0';
}

}  // namespace

std::vector<std::string> table_keys(CorvaneBrennicMetaModelMetaTable* table) {
    return columns_where(table, [](CorvaneBrennicMetaModelMetaColumn* c) { return corvane_brennic_meta_model_meta_column_get_is_primary_key(c); });
}

std::vector<std::string> identity_always(CorvaneBrennicMetaModelMetaTable* table) {
    return columns_where(table, [](CorvaneBrennicMetaModelMetaColumn* c) {
        // g_strcmp0 accepts a null identity, and the exact match leaves out columns that are
        // GENERATED BY DEFAULT.
        return g_strcmp0(corvane_brennic_meta_model_meta_column_get_identity(c), "GENERATED ALWAYS") == 0;
    });
}

std::vector<std::string> stored_generated(CorvaneBrennicMetaModelMetaTable* table) {
    return columns_where(table, [](CorvaneBrennicMetaModelMetaColumn* c) {
        return brennic::meta::map_get(corvane_brennic_meta_model_meta_object_get_attributes(CORVANE_BRENNIC_META_MODEL_META_OBJECT(c)),
                                      "GENERATED") == "STORED";
    });
}

std::vector<std::string> server_filled_keys(CorvaneBrennicMetaModelMetaTable* table) {
    return columns_where(table, [](CorvaneBrennicMetaModelMetaColumn* c) {
        // Both conditions are needed: an id key with a sequence default is taken, while a plain
        // column with a default is not, so a clone still copies that one.
        return corvane_brennic_meta_model_meta_column_get_is_primary_key(c) && (is_identity(c) || has_default(c));
    });
}

// Works in three stages: the row's version picks the kind of change, one pass over the cells
// collects names and literals, and the statement maker joins them. `columns` must describe the
// model's columns index by index, as save_columns returns them.
RowStatement row_statement(Statement* statement, const char* schema, const char* table, const std::vector<SaveColumn>& columns,
                           const std::vector<std::string>& keys, CorvaneProvidersContractsTableModel* model,
                           CorvaneProvidersContractsRowModel* row) {
    RowStatement out;
    if (!statement || !model || !row) return out;
    switch (corvane_providers_contracts_row_model_get_version(row)) {
    case CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT: out.change = Change::Insert; break;
    case CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_UPDATE: out.change = Change::Update; break;
    case CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_DELETE: out.change = Change::Delete; break;
    // An unchanged row leaves with Change::None, which the save takes as nothing to do.
    default: return out;
    }
    grid::CellReader reader(model);
    // The row as it was loaded: its pre-edit copy when it was edited since (also before a delete).
    auto* loaded = static_cast<CorvaneProvidersContractsRowModel*>(g_object_get_data(G_OBJECT(row), "COLUMN.ROW"));
    // WHERE has to use the old values: when a key was edited from 5 to 7, the UPDATE sets 7 but
    // must look for 5.
    if (!loaded) loaded = row;
    bool keyed = !keys.empty();
    if (keyed && out.change != Change::Insert) {
        for (const auto& key : keys) {
            // With a key of two columns and only one shown, the WHERE could match several rows, so
            // one missing key column is enough to refuse. An INSERT names no existing row and
            // skips this check.
            if (std::any_of(columns.begin(), columns.end(), [&](const SaveColumn& c) { return c.name == key; })) continue;
            CString text(g_strdup_printf(_("The key column \"%s\" is not among the columns shown, so the row cannot be named"),
                                         key.c_str()));
            out.refusal = text.get();
            return out;
        }
    }
    auto value_of = [&](CorvaneProvidersContractsRowModel* source, guint c) {
        grid::Cell cell = reader.read_row(source, c);
        // Only a cell that holds a value takes the catalogue's kind; a null or absent one is
        // passed on as it was read.
        if (cell.value && !cell.null) cell.kind = columns[c].kind;
        return grid::copy::sql_literal(cell);
    };
    std::vector<std::string> names, values, where_names, where_values;
    // The smaller count bounds the loop, so that neither the model nor `columns` is read past its
    // end.
    guint n = std::min<guint>(reader.n_columns(), guint(columns.size()));
    for (guint c = 0; c < n; ++c) {
        bool edited = corvane_interface_data_grid_istorable_get_cell_edited(row, gint(c));
        if (out.change == Change::Insert) {
            // Cells the user left alone hold placeholders: the table's defaults apply to them.
            if (!edited) continue;
            names.push_back(columns[c].name);
            values.push_back(value_of(row, c));
            continue;
        }
        // An edited key column is used twice: its new value here, its loaded value in the WHERE
        // lists below.
        if (out.change == Change::Update && edited) {
            names.push_back(columns[c].name);
            values.push_back(value_of(row, c));
        }
        // Without a key every column is compared, and identical rows then all match; the save
        // counts the changed rows and undoes the statement if the count is not one.
        if (!keyed || columns[c].key) {
            where_names.push_back(columns[c].name);
            where_values.push_back(value_of(loaded, c));
        }
    }
    // Taken only after the loop, since a later push_back could move the strings and leave these
    // pointers dangling.
    auto nm = pointers(names), vl = pointers(values), wn = pointers(where_names), wv = pointers(where_values);
    CString sql;
    switch (out.change) {
    case Change::Insert:
        sql.reset(corvane_brennic_contracts_database_istatement_build_sql_insert(statement, schema, table, nm.data(), gint(names.size()),
                                                                                 vl.data(), gint(values.size())));
        break;
    case Change::Update:
        if (names.empty()) return out;  // nothing of the row was changed by the user
        sql.reset(corvane_brennic_contracts_database_istatement_build_sql_update(
            statement, schema, table, nm.data(), gint(names.size()), vl.data(), gint(values.size()), wn.data(),
            gint(where_names.size()), wv.data(), gint(where_values.size())));
        break;
    case Change::Delete:
        sql.reset(corvane_brennic_contracts_database_istatement_build_sql_delete(statement, schema, table, wn.data(),
                                                                                 gint(where_names.size()), wv.data(),
                                                                                 gint(where_values.size())));
        break;
    case Change::None: break;
    }
    out.sql = str_or(sql.get());
    return out;
}

std::string enum_labels_sql(const std::string& schema, const std::string& table) {
    // The inner join on pg_enum drops columns that are not enums, and attnum > 0 drops system
    // columns. The quoted, qualified name is itself wrapped as a literal, because the regclass
    // cast parses a string as an identifier. The order by attnum keeps a column's labels together,
    // which the reader relies on when it starts a new group at each change of name.
    return "SELECT a.attname::text, e.enumlabel::text FROM pg_catalog.pg_attribute a "
           "JOIN pg_catalog.pg_type t ON t.oid = a.atttypid "
           "JOIN pg_catalog.pg_enum e ON e.enumtypid = CASE WHEN t.typtype = 'd' THEN t.typbasetype ELSE t.oid END "
           "WHERE a.attrelid = " + brennic::sql::quote_literal(brennic::sql::quote_qualified(schema, table)) +
           "::pg_catalog.regclass AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum, e.enumsortorder";
}

std::string with_returning(const std::string& sql) {
    // Semicolons and blanks are stripped from the end in any mixture, because RETURNING after a
    // semicolon would start a statement of its own: "UPDATE t SET a = 1 ;" becomes "UPDATE t SET a
    // = 1 RETURNING *".
    std::string text = sql;
    while (!text.empty() && (text.back() == ';' || g_ascii_isspace(text.back()))) text.pop_back();
    // An empty statement stays empty and does not become a lone RETURNING clause.
    if (text.empty()) return text;
    return text + " RETURNING *";
}

}  // namespace corvane::quillet::content
