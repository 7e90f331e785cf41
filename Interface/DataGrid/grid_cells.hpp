// Reading the cells of a TableModel for the grid, its sorting and its copies (C++ only, internal).
//
// A result filled in bulk keeps its rows as raw text until a row is first asked for as a RowModel.
// Reading through CellReader never makes a RowModel for a row that is still raw: the stored text is
// used, with the column's kind. A row that exists as objects is read from its values.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Common/ref.hpp"
#include "Providers/Contracts/column_model.hpp"
#include "Providers/Contracts/data_type.hpp"
#include "Providers/Contracts/row_model.hpp"
#include "Providers/Contracts/table_model.hpp"
#include "Providers/Contracts/value_money.hpp"
#include "Providers/Contracts/value_object.hpp"

namespace corvane::quillet::grid {

using Kind = CorvaneProvidersContractsDataType;
using TableModel = CorvaneProvidersContractsTableModel;
using RowModel = CorvaneProvidersContractsRowModel;
using ValueObject = CorvaneProvidersContractsValueObject;

// The kind groups of the grid (see IGridable's constant arrays).
bool is_boolean_kind(Kind kind);   // boolean, int8, uint8
bool is_integer_kind(Kind kind);   // boolean .. uint64
bool is_numeric_kind(Kind kind);   // money, decimal, float, double
bool is_datetime_kind(Kind kind);  // date .. timestamp
bool is_string_kind(Kind kind);    // string, wstring, xml, uuid, json
bool is_spatial_kind(Kind kind);
bool is_binary_kind(Kind kind);

// The CSS class of a cell showing a value of `kind` ("datagrid-integer", ...).
const char* kind_class(Kind kind);
// Every kind class, for taking the previous one away.
const std::vector<const char*>& kind_classes();

// The bytes `data` (length `size`) as the server writes a bytea: "\x" and two lower-case hexadecimal
// digits a byte.
std::string bytea_text(const guint8* data, size_t size);

// How a column's typed amounts of money are read: whether it holds arrays of them (money[]), and how
// the session that read it writes amounts (corvane::values::column_money_format).
struct MoneyColumn {
    bool array = false;
    values::MoneyFormat format;
};

// A value of a column of `kind` from a text a person typed or pasted (IValue's from_typed_text, with
// the column's money format), or for an array of amounts of money (`money.array`) the array with
// each element read as a money cell reads its text; null with `error` saying why when the text is
// refused. Cell edits, pastes and the content filter read amounts so.
Ref<ValueObject> typed_value(Kind kind, const MoneyColumn& money, const char* text, ValueObject* replaced, GError** error);
// Whether column `column` of `model` holds arrays of money (corvane::values::column_money_array).
bool money_array_column(TableModel* model, guint column);
// The money reading of column `column` of `model`.
MoneyColumn money_column(TableModel* model, guint column);
MoneyColumn money_column(CorvaneProvidersContractsColumnModel* column);

// The sort keys of the grid's columns, read from a value as the column sorters read them.
gint64 integer_of_value(ValueObject* value);  // IInteger, else 0
double double_of_value(ValueObject* value);   // INumeric, else 0
// The same read from a stored text of a column of `kind` (PostgreSQL's text forms).
gint64 integer_of_text(Kind kind, std::string_view text);
double double_of_text(std::string_view text);
bool boolean_of_text(std::string_view text);
// The key a text column sorts by, compared bytewise: the same key GtkStringSorter makes
// (g_utf8_collate_key of the case-folded text; invalid UTF-8, a NUL too, is repaired first).
std::string text_sort_key(std::string_view text);
// The same written into `out` (replacing what it held), reusing its room: for keys made by the million.
void text_sort_key(std::string_view text, std::string& out);

// The labels of an enum column in the type's order (the server's ORDER BY order). The column sorts
// by a label's place among them; a text that is none of them after every label.
class LabelOrder {
public:
    explicit LabelOrder(std::vector<std::string> labels);
    const std::vector<std::string>& labels() const { return labels_; }
    gint64 rank_of(std::string_view text) const;

private:
    std::vector<std::string> labels_;
    std::unordered_map<std::string_view, gint64> ranks_;  // into labels_
};
// Gives column `column` of a model the labels its values take, in order (replacing any it had).
void set_column_labels(CorvaneProvidersContractsColumnModel* column, std::vector<std::string> labels);
// The labels given to `column`, or none.
std::shared_ptr<const LabelOrder> column_labels(CorvaneProvidersContractsColumnModel* column);

struct Cell {
    bool exists = false;        // the row and column exist
    bool null = true;           // SQL NULL (a stored NULL or a ValueNull)
    Kind kind = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UNKNOWN;  // the value's kind (the column's for stored text)
    std::string_view text;      // valid until the next read
    ValueObject* value = nullptr;  // the value object when the row exists as objects (borrowed)
    bool money_array = false;   // the column holds arrays of amounts of money
};

// Reads cells by model row and column. Not thread-safe; the model must not change while a Cell is used.
class CellReader {
public:
    explicit CellReader(TableModel* model);
    guint n_columns() const { return guint(columns_.size()); }
    guint n_rows() const;
    Kind column_kind(guint column) const { return columns_[column].kind; }
    // Whether the column holds arrays of amounts of money.
    bool column_money_array(guint column) const { return columns_[column].money.array; }
    // How typed amounts of the column are read.
    const MoneyColumn& column_money(guint column) const { return columns_[column].money; }
    // Whether the column holds decimal numbers written exactly (numeric): a column of kind decimal, or
    // of kind double whose size the server gives as variable (a float's size is fixed).
    bool column_decimal(guint column) const { return columns_[column].decimal; }
    const std::string& column_name(guint column) const { return columns_[column].name; }
    // The label order of an enum column (set_column_labels), or none.
    const std::shared_ptr<const LabelOrder>& column_labels(guint column) const { return columns_[column].labels; }
    // Position of a column by its exact name, or -1.
    gint column_index(std::string_view name) const;
    // A stored cell's text is the server's, but for an amount of money: the exact amount, as its value
    // shows it ("-1234.56" for "-$1,234.56").
    Cell read(guint row, guint column);
    // The same read from a row object (a pre-edit copy, or a row not in the model).
    Cell read_row(RowModel* row, guint column);
    // The row object of model row `row` when it exists already (a row still stored as text has none,
    // and none is made).
    Ref<RowModel> made_row(guint row);

private:
    struct Column {
        std::string name;
        Kind kind;
        bool decimal = false;
        MoneyColumn money;
        std::shared_ptr<const LabelOrder> labels;
    };
    TableModel* model_;
    std::vector<Column> columns_;
    Ref<ValueObject> value_;
    std::string scratch_;
    Cell from_value(ValueObject* value);
};

// Model position of `row` in `model` (by identity), or -1.
gint model_index_of(TableModel* model, RowModel* row);

}  // namespace corvane::quillet::grid
