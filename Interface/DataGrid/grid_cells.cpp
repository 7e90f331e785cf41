/*
 * Gives the grid one way to read, type and sort cells, whether a row is still the server's text or
 * already holds value objects. CellReader notes each column's kind, labels and money format when
 * it is made; its reads then try the raw text first and fall back to the value object. What such a
 * read converts is kept in the reader itself, so a cell is good only until the next read. The text
 * helpers turn a cell's text into an integer, a double, a label's rank or a sort key, and
 * typed_value goes the other way, from typed text to a value.
 */
#include "Interface/DataGrid/grid_cells.hpp"

#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "Providers/Contracts/column_model.hpp"
#include "Providers/Contracts/iinteger.hpp"
#include "Providers/Contracts/inumeric.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"
#include "Providers/Contracts/value_binary.hpp"
#include "Providers/Contracts/value_money.hpp"
#include "Providers/Contracts/value_string.hpp"

namespace corvane::quillet::grid {

namespace {
// The range tests below compare these numbers, so they depend on the order of the enum: a kind
// inserted in its middle would shift later kinds into the wrong class.
constexpr int k(Kind kind) { return int(kind); }
}  // namespace

bool is_boolean_kind(Kind kind) {
    return kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN || kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT8 ||
           kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT8;
}
// The bounds of these ranges are inclusive and the ranges do not overlap. A kind in none of them,
// such as 11 or 13, gets "datagrid-others" from kind_class unless it is DBNULL.
bool is_integer_kind(Kind kind) { return k(kind) >= 2 && k(kind) <= 10; }
bool is_numeric_kind(Kind kind) { return k(kind) >= 14 && k(kind) <= 17; }
bool is_datetime_kind(Kind kind) { return k(kind) >= 18 && k(kind) <= 22; }
bool is_string_kind(Kind kind) { return k(kind) >= 23 && k(kind) <= 27; }
bool is_spatial_kind(Kind kind) { return k(kind) == 28 || k(kind) == 29; }
bool is_binary_kind(Kind kind) { return k(kind) == 30 || k(kind) == 31; }

const char* kind_class(Kind kind) {
    if (kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DBNULL) return "datagrid-dbnull";
    if (is_integer_kind(kind)) return "datagrid-integer";
    if (is_numeric_kind(kind) || is_datetime_kind(kind)) return "datagrid-float";
    if (is_string_kind(kind)) return "datagrid-string";
    if (is_spatial_kind(kind)) return "datagrid-spatial";
    if (is_binary_kind(kind)) return "datagrid-binary";
    return "datagrid-others";
}

// Has to list every class that kind_class can return; a class added there belongs here too. The
// vector is built once and handed out by reference.
const std::vector<const char*>& kind_classes() {
    static const std::vector<const char*> all{"datagrid-dbnull", "datagrid-integer", "datagrid-float", "datagrid-string",
                                              "datagrid-spatial", "datagrid-binary", "datagrid-others"};
    return all;
}

std::string bytea_text(const guint8* data, size_t size) { return corvane::values::bytea_text(data, size); }

// An empty result has two meanings: null text gives one with `error` untouched, and text that
// cannot be read as amounts gives one with `error` set. Callers tell them apart by the error, not
// by the result.
Ref<ValueObject> typed_value(Kind kind, const MoneyColumn& money, const char* text, ValueObject* replaced, GError** error) {
    if (money.array && text) {
        std::string amounts, reason;
        if (!values::typed_amount_array(text, money.format, amounts, reason)) {
            g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_INVALID_DATA, reason.c_str());
            return {};
        }
        // An array of money has no value type of its own here: it is kept as a string value
        // holding the normalized amounts.
        return adopt(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(corvane_providers_contracts_value_string_new(amounts.c_str())));
    }
    // Null text for a money array also arrives here, as the branch above asks for text.
    if (!text) return {};
    return adopt(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(
        values::from_typed_text(kind, text, replaced ? CORVANE_PROVIDERS_CONTRACTS_IVALUE(replaced) : nullptr, money.format, error)));
}

MoneyColumn money_column(CorvaneProvidersContractsColumnModel* column) {
    MoneyColumn money;
    money.array = values::column_money_array(column);
    values::column_money_format(column, money.format.scale, money.format.group);
    return money;
}

// No model, or a column index past the last column, gives a default MoneyColumn rather than an
// error.
MoneyColumn money_column(TableModel* model, guint column) {
    if (!model) return {};
    GeeArrayList* columns = corvane_providers_contracts_table_model_get_columns(model);
    if (gint(column) >= gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(columns))) return {};
    auto c = adopt(static_cast<CorvaneProvidersContractsColumnModel*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(columns), gint(column))));
    return money_column(c.get());
}

// Answers for one column without working out its money format, which money_column would do as
// well.
bool money_array_column(TableModel* model, guint column) {
    if (!model) return false;
    GeeArrayList* columns = corvane_providers_contracts_table_model_get_columns(model);
    if (gint(column) >= gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(columns))) return false;
    auto c = adopt(static_cast<CorvaneProvidersContractsColumnModel*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(columns), gint(column))));
    return values::column_money_array(c.get());
}

// A null value and a value that is not an integer both give 0, so the result alone does not tell
// them from a real zero.
gint64 integer_of_value(ValueObject* value) {
    if (!value || !CORVANE_PROVIDERS_CONTRACTS_IS_IINTEGER(value)) return 0;
    return corvane_providers_contracts_iinteger_to_integer(CORVANE_PROVIDERS_CONTRACTS_IINTEGER(value));
}

double double_of_value(ValueObject* value) {
    if (!value || !CORVANE_PROVIDERS_CONTRACTS_IS_INUMERIC(value)) return 0;
    return corvane_providers_contracts_inumeric_to_double(CORVANE_PROVIDERS_CONTRACTS_INUMERIC(value));
}

// Matches whole words in any ASCII case: "T" and "Yes" are true, while "tr", "2" and the empty
// text are false. The lengths are compared first because the view need not end in a zero byte.
bool boolean_of_text(std::string_view text) {
    static const char* const truths[] = {"t", "true", "1", "y", "yes", "on"};
    for (const char* t : truths)
        if (text.size() == std::strlen(t) && g_ascii_strncasecmp(text.data(), t, text.size()) == 0) return true;
    return false;
}

// Reads the leading number and ignores what follows: "12abc" gives 12, and text with no number
// gives 0. Signed numbers out of range stop at the limits of gint64.
gint64 integer_of_text(Kind kind, std::string_view text) {
    if (kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN) return boolean_of_text(text) ? 1 : 0;
    // Stored texts are zero-terminated, but a view may be a part of a longer text: copy short ones.
    char buf[64];
    size_t n = std::min(text.size(), sizeof buf - 1);
    std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
    // Keeps the 64 bits, not the sign: "18446744073709551615" comes back as -1. A caller must cast
    // to guint64 before it compares or prints such a value.
    if (kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT64) return gint64(g_ascii_strtoull(buf, nullptr, 10));
    return g_ascii_strtoll(buf, nullptr, 10);
}

double double_of_text(std::string_view text) {
    char buf[128];
    // One byte is left for the terminator, so at most 127 bytes of the text are looked at.
    size_t n = std::min(text.size(), sizeof buf - 1);
    std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
    // The parser leaves `end` at `buf` when the text does not start with a number, which is what
    // sends an amount such as "-$1,234.50" on to the second pass. The GLib function is used as its
    // decimal point does not depend on the locale.
    char* end = nullptr;
    double value = g_ascii_strtod(buf, &end);
    if (end != buf) return value;
    // Money as the server prints it ("-$1,234.50"): keep the sign, digits and the point.
    std::string digits;
    for (size_t i = 0; i < n; ++i) {
        char c = buf[i];
        if (g_ascii_isdigit(c) || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+') digits += c;
    }
    // "-$1,234.50" has become "-1234.50" by now and gives -1234.5. If no character was kept, the
    // empty text gives 0.
    return g_ascii_strtod(digits.c_str(), nullptr);
}

// A label's rank is its position in the list. emplace keeps the first of two equal labels: {"low",
// "mid", "low"} ranks low 0 and mid 1, and 2 goes unused.
LabelOrder::LabelOrder(std::vector<std::string> labels) : labels_(std::move(labels)) {
    for (size_t i = 0; i < labels_.size(); ++i) ranks_.emplace(labels_[i], gint64(i));
}

// A text that is not a label ranks after all of them: with three labels it gets 3, and all such
// texts tie.
gint64 LabelOrder::rank_of(std::string_view text) const {
    auto found = ranks_.find(text);
    return found != ranks_.end() ? found->second : gint64(labels_.size());
}

namespace {
// GObject finds attached data by this string's content, so other data set on a column under the
// same name would replace the labels.
constexpr const char* kLabels = "COLUMN.LABELS";
}  // namespace

void set_column_labels(CorvaneProvidersContractsColumnModel* column, std::vector<std::string> labels) {
    g_return_if_fail(CORVANE_PROVIDERS_CONTRACTS_IS_COLUMN_MODEL(column));
    // Object data is a bare pointer, so the shared_ptr itself is put on the heap. Setting new
    // labels, or the end of the column, deletes only this box; whoever holds a copy of the
    // shared_ptr keeps the old labels alive.
    auto* kept = new std::shared_ptr<const LabelOrder>(std::make_shared<const LabelOrder>(std::move(labels)));
    g_object_set_data_full(G_OBJECT(column), kLabels, kept,
                           [](gpointer p) { delete static_cast<std::shared_ptr<const LabelOrder>*>(p); });
}

std::shared_ptr<const LabelOrder> column_labels(CorvaneProvidersContractsColumnModel* column) {
    auto* kept = column ? static_cast<std::shared_ptr<const LabelOrder>*>(g_object_get_data(G_OBJECT(column), kLabels)) : nullptr;
    if (kept) return *kept;
    // The labels the provider found for an enum column of a result.
    if (const auto* labels = values::column_enum_labels(column)) {
        // The provider's list is copied and attached to the column, so the ranks are built once.
        // The call below then finds them at its first test, which ends the recursion.
        set_column_labels(column, *labels);
        return column_labels(column);
    }
    return nullptr;
}

// Columns are noted once, so reads need not go back to the column models; a column changed
// afterwards is not noticed by this reader.
CellReader::CellReader(TableModel* model) : model_(model) {
    GeeArrayList* columns = corvane_providers_contracts_table_model_get_columns(model);
    gint n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(columns));
    columns_.reserve(size_t(n));
    for (gint i = 0; i < n; ++i) {
        auto column = adopt(static_cast<CorvaneProvidersContractsColumnModel*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(columns), i)));
        Column c;
        // A missing column still takes its place, with an empty name and an unknown kind, so that
        // columns_[i] stays the model's column i. The unknown kind also keeps the size below from
        // being asked of it.
        c.name = column ? str_or(corvane_providers_contracts_column_model_get_name(column.get())) : "";
        c.kind = column ? corvane_providers_contracts_column_model_get_data_type(column.get())
                        : CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UNKNOWN;
        // A variable size is reported as -1.
        c.decimal = c.kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DECIMAL ||
                    (c.kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DOUBLE &&
                     corvane_providers_contracts_column_model_get_data_size(column.get()) == gulong(-1));
        c.labels = quillet::grid::column_labels(column.get());
        c.money = money_column(column.get());
        columns_.push_back(std::move(c));
    }
}

guint CellReader::n_rows() const { return g_list_model_get_n_items(G_LIST_MODEL(model_)); }

// Exact match, case included. When several columns share a name, as a join can produce, the
// leftmost wins; -1 means none.
gint CellReader::column_index(std::string_view name) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].name == name) return gint(i);
    return -1;
}

Cell CellReader::from_value(ValueObject* value) {
    Cell cell;
    cell.exists = true;
    // The callers drop their own reference when they return, so the reader holds the value for the
    // cell. The next read replaces both value_ and scratch_, which ends the use of the earlier
    // cell.
    value_ = retain(value);
    cell.value = value;
    if (!value || corvane_providers_contracts_value_object_get_is_null(value)) {
        cell.kind = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DBNULL;
        cell.null = true;
        return cell;
    }
    cell.null = false;
    // The kind is the value's own here, while a raw cell gets its column's kind.
    cell.kind = corvane_providers_contracts_value_object_get_data_type(value);
    // The value's one text form: a bytea as the server writes one, as a row still held as text has it.
    scratch_ = values::value_text(value);
    cell.text = scratch_;
    return cell;
}

// Raw text is tried first because it needs no row object. A position outside the table gives a
// Cell with its defaults, which differs from a NULL cell, whose `exists` is true.
Cell CellReader::read(guint row, guint column) {
    Cell cell;
    if (column >= columns_.size()) return cell;
    corvane::dravon::CellSpan span;
    if (corvane::dravon::table_model_peek_raw(model_, row, column, &span)) {
        value_.reset();
        cell.exists = true;
        // A null data pointer is SQL NULL; a pointer with length 0 is the empty text.
        cell.null = span.data == nullptr;
        cell.kind = cell.null ? CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DBNULL : columns_[column].kind;
        if (span.data) cell.text = std::string_view(span.data, size_t(span.len));
        cell.money_array = columns_[column].money.array;
        // An amount of money in the server's monetary format reads as the exact amount its value holds.
        if (span.data && columns_[column].kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_MONEY && !values::is_plain_amount(cell.text)) {
            scratch_ = values::money_amount(cell.text);
            // No amount found: the text stays as the server printed it.
            if (!scratch_.empty()) cell.text = scratch_;
        }
        return cell;
    }
    if (row >= n_rows()) return cell;
    auto value = adopt(corvane_providers_contracts_table_model_get_value_at(model_, gint(column), gint(row)));
    Cell cell_of_value = from_value(value.get());
    // from_value does not know the column, so the flag is added afterwards.
    cell_of_value.money_array = columns_[column].money.array;
    return cell_of_value;
}

Cell CellReader::read_row(RowModel* row, guint column) {
    if (!row || column >= columns_.size()) return Cell{};
    auto value = adopt(corvane_providers_contracts_row_model_get_value_at(row, gint(column)));
    // No value here means no cell at all, whereas read() reports a missing value object as an
    // existing NULL.
    if (!value) return Cell{};
    Cell cell = from_value(value.get());
    cell.money_array = columns_[column].money.array;
    return cell;
}

// Column 0 serves as the probe: if its raw text can be peeked, the row has not been made, and
// asking the list model for the item would make it. The result is then empty, as it is for a row
// past the end.
Ref<RowModel> CellReader::made_row(guint row) {
    corvane::dravon::CellSpan span;
    if (!columns_.empty() && corvane::dravon::table_model_peek_raw(model_, row, 0, &span)) return {};
    if (row >= n_rows()) return {};
    return adopt(static_cast<RowModel*>(g_list_model_get_item(G_LIST_MODEL(model_), row)));
}

gint model_index_of(TableModel* model, RowModel* row) {
    gint position = -1;
    if (!model || !row) return -1;
    if (!corvane_providers_contracts_table_model_find(model, row, &position)) return -1;
    return position;
}

}  // namespace corvane::quillet::grid

namespace corvane::quillet::grid {

namespace {

std::string glib_sort_key(std::string_view text) {
    // GLib's case folding needs valid UTF-8, so broken bytes are replaced first. Folding gives
    // "Abc" and "abc" the same key.
    CString valid(g_utf8_validate(text.data(), gssize(text.size()), nullptr) ? g_strndup(text.data(), text.size())
                                                                            : g_utf8_make_valid(text.data(), gssize(text.size())));
    CString folded(g_utf8_casefold(valid.get(), -1));
    CString key(g_utf8_collate_key(folded.get(), -1));
    return key.get();
}

// Whether wcsxfrm copies ASCII texts as they are here: the C and C.UTF-8 locales collate by code
// point, and glibc's wcsxfrm then copies its input. Checked once on every ASCII character, alone
// and in one text, and on texts where a collation with rules reorders or weighs characters.
bool plain_ascii_collation() {
    // The answer is kept for the life of the process, so the locale has to be set before the first
    // key is made.
    static const bool plain = [] {
        std::vector<std::wstring> probes;
        std::wstring every;
        for (wchar_t c = 1; c < 0x80; ++c) {
            every.push_back(c);
            probes.emplace_back(1, c);
        }
        probes.push_back(every);
        for (const wchar_t* t : {L"a b", L"a-b", L"ab", L"a_b", L"10", L"9", L"mc'donald", L"  x\ty", L"~!@#$%^&*()"})
            probes.emplace_back(t);
        std::vector<wchar_t> out;
        for (const auto& probe : probes) {
            // Called with size 0, wcsxfrm only reports the length it needs. Copying keeps the
            // length, so a different one settles the matter at once.
            const size_t n = std::wcsxfrm(nullptr, probe.c_str(), 0);
            if (n != probe.size()) return false;
            out.assign(n + 1, L'\0');
            std::wcsxfrm(out.data(), probe.c_str(), n + 1);
            if (probe.compare(0, probe.size(), out.data(), n) != 0) return false;
        }
        return true;
    }();
    return plain;
}

// The key of an ASCII text without GLib's Unicode passes, which leave ASCII as it is apart from
// case folding: GLib's key is wcsxfrm of the folded text's code points, each weight written back
// as UTF-8 (where wcsxfrm copies ASCII, that is the lower-case text itself). False when the text
// is not ASCII (or holds a NUL).
bool ascii_sort_key(std::string_view text, std::string& out) {
    if (plain_ascii_collation()) {
        // A false return below leaves `out` partly written; the caller must overwrite it, as
        // text_sort_key does.
        out.resize(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (c == 0 || c >= 0x80) return false;  // NUL: repaired as invalid UTF-8
            out[i] = char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
        }
        return true;
    }
    // Reused from call to call to spare allocations when many texts are sorted, with a pair per
    // thread so that threads do not disturb each other.
    thread_local std::vector<wchar_t> wide, weights;
    wide.clear();
    for (char c : text) {
        if (c == '\0' || static_cast<unsigned char>(c) >= 0x80) return false;  // NUL: repaired as invalid UTF-8
        wide.push_back(wchar_t(g_ascii_tolower(c)));
    }
    wide.push_back(L'\0');
    const size_t n = std::wcsxfrm(nullptr, wide.data(), 0);
    weights.resize(n + 1);
    std::wcsxfrm(weights.data(), wide.data(), n + 1);
    out.clear();
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const wchar_t w = weights[i];
        if (w < 0x80) {
            out.push_back(char(w));
        } else {
            char utf8[8];
            // g_unichar_to_utf8 writes no terminator and returns the number of bytes, at most 6,
            // so the buffer is large enough.
            out.append(utf8, size_t(g_unichar_to_utf8(gunichar(w), utf8)));
        }
    }
    return true;
}

// Whether the ASCII road gives GLib's keys here (checked once, on texts with every ASCII character).
bool ascii_road_agrees() {
    // Within one sort, ASCII texts may be compared with others whose keys come from GLib, so both
    // roads must give the same bytes. One differing probe turns the short road off for every text.
    static const bool agrees = [] {
        std::string every;
        // Starts at 1, since ascii_sort_key refuses a NUL.
        for (int c = 1; c < 0x80; ++c) every.push_back(char(c));
        const char* const probes[] = {"", "a", "Z", "alpha Bravo 12345", "Hotel-india_10", "  x\ty", "ABC", "abc", "a b", "a-b",
                                      "a_b", "10", "9", "1e5", "Mc'Donald", "~!@#$%^&*()[]{}<>/\\|\"`+=?,.;:"};
        std::string key;
        for (const char* probe : probes)
            if (!ascii_sort_key(probe, key) || key != glib_sort_key(probe)) return false;
        return ascii_sort_key(every, key) && key == glib_sort_key(every);
    }();
    return agrees;
}

}  // namespace

std::string text_sort_key(std::string_view text) {
    std::string key;
    text_sort_key(text, key);
    return key;
}

// Lets a caller reuse one string for many keys. `text` must not be a view into `out`, which is
// written while the text is still being read.
void text_sort_key(std::string_view text, std::string& out) {
    if (ascii_road_agrees() && ascii_sort_key(text, out)) return;
    out = glib_sort_key(text);
}

}  // namespace corvane::quillet::grid
