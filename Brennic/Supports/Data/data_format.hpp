// The file formats of the data engines (C++ only): writers for delimited text, JSON, XML, SQL
// inserts, HTML and Markdown, and readers for delimited text, JSON and XML. Writers take rows as
// texts (the server's text form of each value; nullopt for NULL); readers give rows of texts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Brennic/Supports/Data/data_text.hpp"
#include "Providers/Contracts/data_type.hpp"

namespace corvane::brennic::data {

enum class Format { Dsv, Json, Xml, SqlInsert, Html, Markdown };

// The format an exporter name stands for ("csv", "tsv", "txt", "json", "xml", "sql", "html", "md").
std::optional<Format> format_from_name(std::string_view name);

struct Column {
    std::string name;
    CorvaneProvidersContractsDataType type = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING;
    bool money_array = false;  // the column holds arrays of amounts of money (money[]), written as plain amounts
};

using Cell = std::optional<std::string_view>;

class RowWriter {
public:
    virtual ~RowWriter() = default;
    virtual bool begin(const std::vector<Column>& columns, GError** error) = 0;
    // One row: one cell per column.
    virtual bool row(const std::vector<Cell>& cells, GError** error) = 0;
    virtual bool end(GError** error) = 0;
    // What the file could not keep of the rows written, in the user's words ("" when it kept them
    // all): read once the rows are written, for the export's summary.
    virtual std::string not_kept() const { return {}; }
};

// A writer of `format` into `out` under `options`. Fails (with the error) when the options cannot be
// written, for example SQL inserts without a TABLENAME. SQL inserts into a table with identity columns
// GENERATED ALWAYS take OVERRIDING_SYSTEM_VALUE "true": each statement then says OVERRIDING SYSTEM
// VALUE, so it loads back into such a table.
// SQL inserts of a table with stored generated columns take their names in GENERATED_COLUMNS (made by
// generated_columns_option): the statements leave those columns out, as the server computes them.
std::unique_ptr<RowWriter> make_writer(Format format, const Options& options, TextOutput& out, GError** error);

// The value of GENERATED_COLUMNS for these column names, and the names it holds.
std::string generated_columns_option(const std::vector<std::string>& names);
std::vector<std::string> generated_columns_of(const Options& options);

// What a reader hands its rows to.
class RowSink {
public:
    virtual ~RowSink() = default;
    // One row of the file, numbered from 1 (data rows only, a header row is not counted). `names`
    // holds the column names known so far (the list may grow with later rows in JSON and XML);
    // `cells` has one entry per name, nullopt for NULL or a value the row does not have.
    virtual bool row(guint64 number, const std::vector<std::string>& names, std::vector<std::optional<std::string>>& cells,
                     GError** error) = 0;
    // A row that could not be read (bad bytes for the charset, a wrong number of values, a quoted
    // value never closed); returning false with an error stops the reading.
    virtual bool bad_row(guint64 number, const std::string& message, GError** error) = 0;
    // True to stop reading early (a row limit reached).
    virtual bool full() const { return false; }
    // The column names of a header row, as soon as it is read (so a file of no data rows still
    // names its columns).
    virtual void columns(const std::vector<std::string>&) {}
    // How many bytes of each value the sink keeps (a preview keeps the start of a huge value only).
    // A delimited-text reader reads over the rest of a longer value without holding it, so the
    // value reaches the sink cut (possibly inside a character).
    virtual size_t value_bytes() const { return SIZE_MAX; }
    // JSON files: whether the column `name` is read as JSON text (it feeds a json column). Its cells
    // then hold each row's value as written, null, strings and numbers alike ("null", "\"s\"", "1"),
    // and nullopt only for a row without the member. reads_json_any() says whether any column is.
    virtual bool reads_json(const std::string&) const { return false; }
    virtual bool reads_json_any() const { return false; }
    // JSON files: the cell `column` of the row handed next holds nullopt for a member written as
    // null (not for a member the row lacks). Told only for columns not read as JSON.
    virtual void json_null(size_t) {}
    // How much of the file is read: its bytes read so far and its size.
    virtual void bytes_read(guint64, guint64) {}
};

// The most columns a PostgreSQL table holds: a file of more columns can't be imported, and is
// refused when it is read (its first row, or its names as they grow), before more is kept of it.
constexpr size_t kMaxColumns = 1600;
// Why a file of `count` columns is refused.
std::string too_many_columns(size_t count);

// Reads the file of the FILENAME option in the ENCODING option's charset, giving its rows to `sink`.
bool read_file(Format format, const Options& options, GCancellable* cancellable, RowSink& sink, GError** error);

// A text as the content of a Markdown table cell (|, markup characters and line ends escaped).
std::string markdown_escape(std::string_view text);

// COPY text format (the server's default COPY format): one value.
void copy_text_escape(std::string_view value, std::string& out);
// Splits one COPY text row (its line end included or not) into values, unescaped.
void copy_text_split(std::string_view row, std::vector<std::optional<std::string>>& cells);

}  // namespace corvane::brennic::data
