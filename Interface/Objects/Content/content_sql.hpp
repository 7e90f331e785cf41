// The SQL texts of the table-content browser (C++ only, internal): the column list, WHERE and ORDER BY
// texts its filter builder composes from the user's rows, and the statement that writes one changed
// grid row back. Names from outside always go through the statement maker's identifier quoting and
// values through its literals, so a name or a value the user typed never changes what the SQL does.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Brennic/Contracts/Database/istatement.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Providers/Contracts/row_model.hpp"
#include "Providers/Contracts/table_model.hpp"
#include "Providers/Contracts/value_money.hpp"

namespace corvane::quillet::content {

using Statement = CorvaneBrennicContractsDatabaseIStatement;

// One WHERE row as the builder reads it: whether its check button is active, whether it is a bracket
// row, and the texts of the widgets that follow the check button, as far as they are present: the
// column (or the bracket), the operator (or a bracket row's connector), the value and the connector.
struct WhereRow {
    bool active = true;
    bool bracket = false;
    std::vector<std::string> parts;
};
// " col op 'value' connector" for every active row in order: column names quoted, values as escaped
// literals, operators, brackets and connectors as they stand. The empty text for no active row. A
// value compared with a column of money (`kind_of` gives a column's kind by its name) is read as a
// cell edit reads an amount (corvane::values::typed_amount, under the session's `money` format): an
// amount goes as '1234567.89'::numeric::money, whatever the server's lc_monetary; a text in the
// server's own monetary form goes as typed; a text the edit would refuse sets `refusal` (when given)
// to the reason, and the page is not to be read with this text.
std::string where_text(Statement* statement, const std::vector<WhereRow>& rows,
                       const std::function<CorvaneProvidersContractsDataType(const std::string&)>& kind_of = {},
                       const values::MoneyFormat& money = {}, std::string* refusal = nullptr);

// One ORDER BY row: its check button, column and direction ("ASC" / "DESC").
struct OrderRow {
    bool active = true;
    std::string column;
    std::string direction;
};
// "col dir, col dir" of the active rows, names quoted; a direction other than ASC or DESC is left out.
std::string order_text(Statement* statement, const std::vector<OrderRow>& rows);

// The chosen column names quoted and joined with ", "; the empty text for none.
std::string columns_text(Statement* statement, const std::vector<std::string>& names);

// The operators of the WHERE rows, in their menu order.
const std::vector<std::string>& operators();

// Page arithmetic for a page size `limit`: pages needed for `total` rows (a limit <= 0 shows every row
// on one page; no rows are one empty page), and the offset of 1-based `page`.
int64_t page_count(int64_t total, int64_t limit);
int64_t page_offset(int64_t page, int64_t limit);

// What a save writes for one row of the grid.
enum class Change { None, Insert, Update, Delete };
struct RowStatement {
    Change change = Change::None;
    std::string sql;      // "" when the row needs no statement (an update that changed no cell)
    std::string refusal;  // why no statement can name the row (its key is not among the columns shown)
};
// The columns of the shown page with the kinds and key flags the table's catalogue gives them.
struct SaveColumn {
    std::string name;
    CorvaneProvidersContractsDataType kind;
    bool key = false;
};
std::vector<SaveColumn> save_columns(CorvaneProvidersContractsTableModel* model, CorvaneBrennicMetaModelMetaTable* table);
// The primary-key columns of a filled table, in table order (empty: no key).
std::vector<std::string> table_keys(CorvaneBrennicMetaModelMetaTable* table);
// The identity columns GENERATED ALWAYS of a filled table, in table order: an INSERT that gives them
// values says OVERRIDING SYSTEM VALUE.
std::vector<std::string> identity_always(CorvaneBrennicMetaModelMetaTable* table);
// The stored generated columns of a filled table, in table order: the INSERT and UPDATE statements
// written for it give them no value, as the server computes them.
std::vector<std::string> stored_generated(CorvaneBrennicMetaModelMetaTable* table);
// The primary-key columns of a filled table that the server fills itself, in table order: identity
// columns (ALWAYS or BY DEFAULT) and columns with a default of any kind (a sequence's, as serial has,
// gen_random_uuid(), any other expression). A clone leaves them to the server, so that it saves as a
// new row.
std::vector<std::string> server_filled_keys(CorvaneBrennicMetaModelMetaTable* table);
// The statement for one changed row of `model` (its version says which): an INSERT of the cells the
// user set (the table's defaults fill the others), an UPDATE of the cells the user edited, a DELETE;
// UPDATE and DELETE name the row by its key as it was before its first edit, or by every column when
// the table has no key (`keys` empty); NULL compares with IS NULL.
RowStatement row_statement(Statement* statement, const char* schema, const char* table, const std::vector<SaveColumn>& columns,
                           const std::vector<std::string>& keys, CorvaneProvidersContractsTableModel* model,
                           CorvaneProvidersContractsRowModel* row);
// The labels of the table's enum columns (a domain over an enum included), as rows of the column's
// name and one label, the columns in table order and each one's labels in the type's order.
std::string enum_labels_sql(const std::string& schema, const std::string& table);
// An INSERT or UPDATE that also gives back the row as the server stored it (its defaults, sequence
// values and what triggers made of it): the statement without its closing semicolon, "RETURNING *".
std::string with_returning(const std::string& sql);

}  // namespace corvane::quillet::content
