#include "Brennic/Supports/Data/data_format.hpp"

#include "Brennic/Contracts/Database/istatement.hpp"
#include "Brennic/Helpers/database_helper.hpp"
#include "Brennic/Helpers/json_text.hpp"
#include "Brennic/Supports/Database/postgre_sql_statement.hpp"
#include "Common/ref.hpp"
#include "Providers/Contracts/profile_file.hpp"

#include <json-glib/json-glib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>

namespace corvane::brennic::data {

namespace {

#define DATA_ERROR g_quark_from_static_string("Data")

using DT = CorvaneProvidersContractsDataType;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string_view trim_view(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

bool contains(std::string_view text, std::string_view part) { return !part.empty() && text.find(part) != std::string_view::npos; }

// The largest JSON file imported (read whole into one tree, which takes several times its size).
constexpr size_t kJsonImportMax = size_t(256) << 20;

// 1600 as "1,600": digits in groups of three.
std::string grouped(size_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace

std::string too_many_columns(size_t count) {
    return "The file has " + grouped(count) + " columns, more than the " + grouped(kMaxColumns) +
           " a PostgreSQL table can hold.";
}

// One name a line, each escaped as a C string (so a line end inside a name is no line end).
std::string generated_columns_option(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& name : names) {
        gchar* escaped = g_strescape(name.c_str(), nullptr);
        out += escaped;
        out += '\n';
        g_free(escaped);
    }
    return out;
}

std::vector<std::string> generated_columns_of(const Options& options) {
    std::vector<std::string> names;
    gchar** lines = g_strsplit(options.get("GENERATED_COLUMNS").c_str(), "\n", -1);
    for (gchar** line = lines; line && *line; ++line) {
        if (!**line) continue;
        gchar* name = g_strcompress(*line);
        names.emplace_back(name);
        g_free(name);
    }
    g_strfreev(lines);
    return names;
}

std::optional<Format> format_from_name(std::string_view name) {
    if (name == "csv" || name == "tsv" || name == "txt") return Format::Dsv;
    if (name == "json") return Format::Json;
    if (name == "xml" || name == "xls") return Format::Xml;
    if (name == "sql") return Format::SqlInsert;
    if (name == "html") return Format::Html;
    if (name == "md") return Format::Markdown;
    return std::nullopt;
}

// ---- Delimited text -------------------------------------------------------------------------------

namespace {

struct QuoteRule {
    std::string left, right, escape_left, escape_right;
};

// The delimited-text options, with the defaults of an untouched options page.
struct DsvSettings {
    std::string separator, row_end, null_text, prefix, suffix;
    bool header = true, trim = false, always = false;
    std::vector<QuoteRule> quotes;

    explicit DsvSettings(const Options& o) {
        separator = o.get("DELIMITER_COLUMN", o.get("FORMAT") == "tsv" ? "\t" : ",");
        if (separator.empty()) separator = o.get("FORMAT") == "tsv" ? "\t" : ",";
        row_end = o.get("DELIMITER_ROWNEW", "\r\n");
        if (row_end.empty()) row_end = "\r\n";
        null_text = o.get("NULL_VALUE", "");
        prefix = std::string(trim_view(o.get("ROW_PREFIX")));
        suffix = std::string(trim_view(o.get("ROW_SUFFIX")));
        header = o.flag("HAS_HEADER", true);
        trim = o.flag("TRIMSPACES", false);
        always = o.get("QUOTATION_TIME") == "always";
        const std::string list = o.get("QUOTATION_LIST", "\"-\"-\"\"-\"\";'-'-''-''");
        gchar** rules = g_strsplit(list.c_str(), ";", -1);
        for (gchar** r = rules; *r; ++r) {
            gchar** parts = g_strsplit(*r, "-", -1);
            if (g_strv_length(parts) == 4 && *parts[0] && *parts[1] && *parts[2] && *parts[3])
                quotes.push_back({parts[0], parts[1], parts[2], parts[3]});
            g_strfreev(parts);
        }
        g_strfreev(rules);
    }
};

class DsvWriter final : public RowWriter {
public:
    DsvWriter(const Options& o, TextOutput& out) : s_(o), out_(out) {}
    bool begin(const std::vector<Column>& columns, GError** error) override {
        columns_ = columns;
        if (!s_.header) return true;
        std::vector<Cell> names;
        for (const auto& c : columns) names.emplace_back(std::string_view(c.name));
        return write(names, error, true);
    }
    bool row(const std::vector<Cell>& cells, GError** error) override {
        ++rows_;
        return write(cells, error, false);
    }
    bool end(GError**) override { return true; }

private:
    bool needs_quotes(std::string_view v) const {
        if (s_.always) return true;
        if (v == s_.null_text) return true;  // so NULL and this text read back apart ("" included)
        if (contains(v, s_.separator) || v.find_first_of("\r\n") != std::string_view::npos) return true;
        if (contains(v, s_.prefix) || contains(v, s_.suffix)) return true;
        for (size_t i = 0; i < s_.quotes.size(); ++i) {
            const auto& q = s_.quotes[i];
            if (i == 0 ? (contains(v, q.left) || contains(v, q.right)) : v.substr(0, q.left.size()) == q.left) return true;
        }
        if (!s_.trim && !v.empty() && (is_space(v.front()) || is_space(v.back()))) return true;
        return false;
    }
    bool write(const std::vector<Cell>& cells, GError** error, bool header) {
        out_.put(s_.prefix);
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i) out_.put(s_.separator);
            if (!cells[i]) {
                out_.put(s_.null_text);
                continue;
            }
            std::string_view v = s_.trim ? trim_view(*cells[i]) : *cells[i];
            if (!needs_quotes(v)) {
                out_.put(v);
                continue;
            }
            if (s_.quotes.empty()) {
                const std::string& name = i < columns_.size() ? columns_[i].name : std::string();
                if (header)
                    g_set_error(error, DATA_ERROR, 1, "The column name “%s” holds the separator, a quote or a line end, and no quotation rule is set.",
                                name.c_str());
                else
                    g_set_error(error, DATA_ERROR, 1,
                                "Row %" G_GUINT64_FORMAT ", column “%s”: the value holds the separator, a quote or a line end, and no quotation rule is set.",
                                rows_, name.c_str());
                return false;
            }
            const auto& q = s_.quotes.front();
            out_.put(q.left);
            for (size_t k = 0; k < v.size();) {
                if (v.compare(k, q.right.size(), q.right) == 0) {
                    out_.put(q.escape_right);
                    k += q.right.size();
                } else if (v.compare(k, q.left.size(), q.left) == 0) {
                    out_.put(q.escape_left);
                    k += q.left.size();
                } else {
                    out_.put(v[k++]);
                }
            }
            out_.put(q.right);
        }
        out_.put(s_.suffix);
        out_.put(s_.row_end);
        return !out_.failed();
    }
    DsvSettings s_;
    TextOutput& out_;
    std::vector<Column> columns_;
    guint64 rows_ = 0;
};

// Pulls decoded text from a TextInput with look-ahead.
class Scanner {
public:
    Scanner(TextInput& in, GError** error) : in_(in), error_(error) {}
    // Ensures `n` bytes after the position when the file has them.
    bool have(size_t n) {
        while (buf_.size() - pos_ < n && !eof_) {
            if (pos_ > 0 && pos_ * 2 > buf_.size()) {
                buf_.erase(0, pos_);
                base_ += pos_;
                pos_ = 0;
            }
            if (!in_.read(buf_, error_)) {
                eof_ = true;
                if (error_ && *error_) failed_ = true;
            }
        }
        return buf_.size() - pos_ >= n;
    }
    int peek() { return have(1) ? static_cast<unsigned char>(buf_[pos_]) : -1; }
    bool at(std::string_view s) { return !s.empty() && have(s.size()) && buf_.compare(pos_, s.size(), s) == 0; }
    void skip(size_t n) { pos_ += n; }
    // The bytes available now from the position (at least one unless at the end).
    std::string_view window() {
        have(1);
        return std::string_view(buf_).substr(pos_);
    }
    // How far into the decoded text the position is.
    guint64 offset() const { return base_ + pos_; }
    // Moves the position `n` bytes on (or to the end of the text).
    void advance(guint64 n) {
        while (n > 0) {
            const std::string_view w = window();
            if (w.empty()) return;
            const size_t k = size_t(std::min<guint64>(n, w.size()));
            skip(k);
            n -= k;
        }
    }
    bool failed() const { return failed_; }
private:
    TextInput& in_;
    GError** error_;
    std::string buf_;
    size_t pos_ = 0;
    guint64 base_ = 0;  // the bytes dropped from the front of buf_
    bool eof_ = false;
    bool failed_ = false;
};

struct Field {
    std::string text;
    bool quoted = false;
};

class DsvReader {
public:
    DsvReader(const DsvSettings& s, Scanner& sc, size_t keep) : s_(s), sc_(&sc), keep_(keep) {
        special_.fill(false);
        special_['\r'] = special_['\n'] = true;
        special_[static_cast<unsigned char>(s_.separator[0])] = true;
        if (!s_.suffix.empty()) special_[static_cast<unsigned char>(s_.suffix[0])] = true;
    }
    // Reads one row; false at the end of the file. `count` is the number of its values, of which
    // `fields` keeps the first kMaxColumns + 1 only: the others are read over into the last one.
    // A row whose quoted value runs to the end of the file unclosed is unterminated(): where its
    // quote opened says quote_line() and quote_offset().
    bool next(std::vector<Field>& fields, size_t& count) {
        count = 0;
        unterminated_ = false;
        if (sc_->peek() < 0) return false;
        row_line_ = line_;
        if (sc_->at(s_.prefix)) sc_->skip(s_.prefix.size());
        for (;;) {
            const size_t slot = std::min(count, kMaxColumns);
            if (fields.size() <= slot) fields.emplace_back();
            Field& f = fields[slot];
            ++count;
            f.text.clear();
            f.quoted = false;
            const int end = read_field(f);
            if (end != kSeparator) break;
        }
        return true;
    }
    // The line of the file (from 1) where the row read last starts.
    guint64 row_line() const { return row_line_; }
    bool unterminated() const { return unterminated_; }
    guint64 quote_line() const { return quote_line_; }
    guint64 quote_offset() const { return quote_offset_; }
    // Goes on reading from another scanner (over the same text), at the start of line `line`.
    void resume(Scanner& sc, guint64 line) {
        sc_ = &sc;
        line_ = line;
        after_cr_ = false;
    }
private:
    static constexpr int kSeparator = 0, kRowEnd = 1;

    bool suffix_ends_row() {
        if (s_.suffix.empty() || !sc_->at(s_.suffix)) return false;
        if (!sc_->have(s_.suffix.size() + 1)) return true;
        const char c = sc_->window()[s_.suffix.size()];
        return c == '\r' || c == '\n';
    }
    int row_end() {
        const int c = sc_->peek();
        if (c == '\r') {
            sc_->skip(1);
            if (sc_->peek() == '\n') sc_->skip(1);
            ++line_;
        } else if (c == '\n') {
            sc_->skip(1);
            ++line_;
        }
        return kRowEnd;
    }
    // Counts the line ends (LF, CR LF or a lone CR) of text read inside quotes.
    void count_lines(std::string_view text) {
        for (char c : text) {
            if (c == '\n') {
                if (!after_cr_) ++line_;
            } else if (c == '\r') {
                ++line_;
            }
            after_cr_ = c == '\r';
        }
    }
    // Reads up to the end of the field; tells whether a separator or the end of the row followed.
    int read_field(Field& f) {
        if (s_.trim)
            while (true) {
                const int c = sc_->peek();
                if (c != ' ' && c != '\t') break;
                if (sc_->at(s_.separator)) break;
                sc_->skip(1);
            }
        for (const auto& q : s_.quotes) {
            if (!sc_->at(q.left)) continue;
            f.quoted = true;
            const guint64 opened_line = line_, opened_at = sc_->offset();
            sc_->skip(q.left.size());
            after_cr_ = false;
            for (;;) {
                if (sc_->peek() < 0) {
                    // Never closed: the file ended inside the value. The row cannot be told from
                    // the lines after the quote, so it is no row at all.
                    unterminated_ = true;
                    quote_line_ = opened_line;
                    quote_offset_ = opened_at;
                    return kRowEnd;
                }
                if (sc_->at(q.escape_right)) {
                    put(f, q.right);
                    sc_->skip(q.escape_right.size());
                    after_cr_ = false;
                } else if (q.escape_left != q.escape_right && sc_->at(q.escape_left)) {
                    put(f, q.left);
                    sc_->skip(q.escape_left.size());
                    after_cr_ = false;
                } else if (sc_->at(q.right)) {
                    sc_->skip(q.right.size());
                    break;
                } else {
                    // Copy a run of plain bytes at once.
                    std::string_view w = sc_->window();
                    size_t n = 1;
                    const char a = q.right[0], b = q.escape_right[0], c = q.escape_left[0];
                    while (n < w.size() && w[n] != a && w[n] != b && w[n] != c) ++n;
                    count_lines(w.substr(0, n));
                    put(f, w.substr(0, n));
                    sc_->skip(n);
                }
            }
            if (s_.trim)
                while ((sc_->peek() == ' ' || sc_->peek() == '\t') && !sc_->at(s_.separator)) sc_->skip(1);
            break;
        }
        const size_t start = f.text.size();
        for (;;) {
            const int c = sc_->peek();
            if (c < 0) return finish(f, start, kRowEnd);
            if (special_[static_cast<unsigned char>(c)]) {
                if (sc_->at(s_.separator)) {
                    sc_->skip(s_.separator.size());
                    return finish(f, start, kSeparator);
                }
                if (c == '\r' || c == '\n') return finish(f, start, row_end());
                if (suffix_ends_row()) {
                    sc_->skip(s_.suffix.size());
                    finish(f, start, kRowEnd);
                    return row_end();
                }
                const char one = char(c);
                put(f, std::string_view(&one, 1));
                sc_->skip(1);
                continue;
            }
            std::string_view w = sc_->window();
            size_t n = 1;
            while (n < w.size() && !special_[static_cast<unsigned char>(w[n])]) ++n;
            put(f, w.substr(0, n));
            sc_->skip(n);
        }
    }
    // Adds to the value what the sink keeps of it.
    void put(Field& f, std::string_view text) {
        if (f.text.size() >= keep_) return;
        f.text.append(text.data(), std::min(text.size(), keep_ - f.text.size()));
    }
    int finish(Field& f, size_t start, int end) {
        if (s_.trim && f.text.size() > start) {
            size_t e = f.text.size();
            while (e > start && is_space(f.text[e - 1])) --e;
            f.text.resize(e);
        }
        return end;
    }
    const DsvSettings& s_;
    Scanner* sc_;
    size_t keep_;
    std::array<bool, 256> special_;
    guint64 line_ = 1, row_line_ = 1;
    bool after_cr_ = false;
    bool unterminated_ = false;
    guint64 quote_line_ = 0, quote_offset_ = 0;
};

std::string default_name(size_t i) { return "column" + std::to_string(i + 1); }

// Header names as the rows' columns: an empty one is named after its place, and a name met before
// gets its place's number, so that each column of the file can be mapped on its own.
std::vector<std::string> header_names(std::vector<std::string> names) {
    std::set<std::string> taken;
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i].empty()) names[i] = default_name(i);
        if (taken.insert(names[i]).second) continue;
        std::string name = names[i] + " (" + std::to_string(i + 1) + ")";
        for (int k = 2; !taken.insert(name).second; ++k) name = names[i] + " (" + std::to_string(i + 1) + "." + std::to_string(k) + ")";
        names[i] = name;
    }
    return names;
}

bool has_nul(const std::string& s) { return s.find('\0') != std::string::npos; }

std::string bad_bytes_message(guint64 row, const std::string& charset) {
    return "Row " + std::to_string(row) + ": the bytes do not decode as " + charset + ".";
}

// "Row 3" of a row that starts on its own line number ("Row 3 (line 4)"): so a row is found in the file.
std::string row_at(guint64 row, guint64 line) {
    return "Row " + std::to_string(row) + " (line " + std::to_string(line) + ")";
}

// Opens the text of the file again past its first `offset` bytes and the rest of their line: the
// reading goes on at the next line.
bool skip_to_next_line(const Options& o, GCancellable* cancellable, guint64 offset, std::unique_ptr<TextInput>& in,
                       std::unique_ptr<Scanner>& sc, GError** read_error, GError** error) {
    auto again = TextInput::open(o.get("FILENAME"), o.get("ENCODING"), cancellable, error);
    if (!again) return false;
    auto scanner = std::make_unique<Scanner>(*again, read_error);
    scanner->advance(offset);
    for (;;) {
        const std::string_view w = scanner->window();
        if (w.empty()) break;
        const size_t end = w.find_first_of("\r\n");
        if (end == std::string_view::npos) {
            scanner->skip(w.size());
            continue;
        }
        const bool cr = w[end] == '\r';
        scanner->skip(end + 1);
        if (cr && scanner->peek() == '\n') scanner->skip(1);
        break;
    }
    sc = std::move(scanner);
    in = std::move(again);
    return true;
}

bool read_dsv(const Options& o, GCancellable* cancellable, RowSink& sink, GError** error) {
    DsvSettings s(o);
    auto in = TextInput::open(o.get("FILENAME"), o.get("ENCODING"), cancellable, error);
    if (!in) return false;
    GError* read_error = nullptr;
    auto watch = [&sink](guint64 done, guint64 total) { sink.bytes_read(done, total); };
    in->watch(watch);
    auto sc = std::make_unique<Scanner>(*in, &read_error);
    DsvReader reader(s, *sc, sink.value_bytes());
    std::vector<Field> fields;
    size_t count = 0;
    std::vector<std::string> names;
    std::vector<std::optional<std::string>> cells;
    guint64 number = 0;
    bool first = true;
    while (!sink.full() && reader.next(fields, count)) {
        if (sc->failed()) break;
        if (reader.unterminated()) {
            // As the server's COPY says it. The lines after the quote are read again as rows of
            // their own: every line is either a row or named here.
            const std::string where = first && s.header ? "The header row (line " + std::to_string(reader.quote_line()) + ")"
                                                        : row_at(number + 1, reader.quote_line());
            const std::string message = where + ": unterminated CSV quoted field.";
            if (first && s.header) {
                g_set_error(error, DATA_ERROR, 2, "%s", message.c_str());
                return false;
            }
            ++number;
            if (!sink.bad_row(number, message, error)) return false;
            const guint64 line = reader.quote_line() + 1;
            GError* open_error = nullptr;
            if (!skip_to_next_line(o, cancellable, reader.quote_offset(), in, sc, &read_error, &open_error)) {
                g_propagate_error(error, open_error);
                return false;
            }
            in->watch(watch);
            reader.resume(*sc, line);
            continue;
        }
        if (first) {
            first = false;
            if (count > kMaxColumns) {
                g_set_error(error, DATA_ERROR, 3, "%s", too_many_columns(count).c_str());
                return false;
            }
            if (s.header) {
                for (size_t i = 0; i < count; ++i) names.push_back(has_nul(fields[i].text) ? std::string() : fields[i].text);
                names = header_names(std::move(names));
                sink.columns(names);
                continue;
            }
            for (size_t i = 0; i < count; ++i) names.push_back(default_name(i));
        }
        // A blank line in a file of several columns is no row.
        if (count == 1 && names.size() > 1 && fields[0].text.empty() && !fields[0].quoted) continue;
        ++number;
        bool bad = false;
        for (size_t i = 0; i < count && i < fields.size() && !bad; ++i) bad = has_nul(fields[i].text);
        if (bad) {
            if (!sink.bad_row(number, bad_bytes_message(number, in->charset()), error)) return false;
            continue;
        }
        if (count != names.size()) {
            std::string message = "Row " + std::to_string(number) + " has " + std::to_string(count) + " values where " +
                                  std::to_string(names.size()) + " columns are expected";
            // A row read from other lines than its number says (a quoted line end, blank lines)
            // names where it starts.
            if (reader.row_line() != number + (s.header ? 1 : 0)) message += " (line " + std::to_string(reader.row_line()) + ")";
            message += ".";
            if (!sink.bad_row(number, message, error)) return false;
            continue;
        }
        cells.resize(count);
        for (size_t i = 0; i < count; ++i) {
            Field& f = fields[i];
            if (!f.quoted && f.text == s.null_text) cells[i].reset();
            else cells[i] = std::move(f.text);
        }
        if (!sink.row(number, names, cells, error)) return false;
    }
    if (read_error) {
        g_propagate_error(error, read_error);
        return false;
    }
    return true;
}

// ---- JSON -----------------------------------------------------------------------------------------

bool is_integer_type(DT t) {
    return t == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT8 || t == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT16 ||
           t == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32 || t == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT64 ||
           t == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT8 || t == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT16 ||
           t == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT32 || t == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT64;
}

bool is_number_type(DT t) {
    return is_integer_type(t) || t == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_FLOAT || t == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DOUBLE ||
           t == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DECIMAL;
}

// Whether `text` is a number as JSON writes one: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool is_json_number(std::string_view text) {
    size_t i = 0;
    const size_t n = text.size();
    auto digits = [&] {
        const size_t start = i;
        while (i < n && g_ascii_isdigit(text[i])) i++;
        return i > start;
    };
    if (i < n && text[i] == '-') i++;
    if (i < n && text[i] == '0') i++;
    else if (!(i < n && text[i] >= '1' && text[i] <= '9' && digits())) return false;
    if (i < n && text[i] == '.') {
        i++;
        if (!digits()) return false;
    }
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        i++;
        if (i < n && (text[i] == '+' || text[i] == '-')) i++;
        if (!digits()) return false;
    }
    return i == n;
}

class JsonWriter final : public RowWriter {
public:
    explicit JsonWriter(TextOutput& out) : out_(out) {}
    bool begin(const std::vector<Column>& columns, GError**) override {
        columns_ = columns;
        names_.clear();
        for (size_t i = 0; i < columns.size(); ++i) {
            // Of two columns of one name the object keeps the later one, as setting a member twice does.
            const bool repeated = std::any_of(columns.begin() + long(i) + 1, columns.end(),
                                              [&](const Column& c) { return c.name == columns[i].name; });
            std::string name;  // "" for a column left out
            if (!repeated) {
                append_json_string(name, columns[i].name);
                name += ':';
            }
            names_.push_back(std::move(name));
        }
        out_.put("[");
        return true;
    }
    bool row(const std::vector<Cell>& cells, GError**) override {
        line_.assign(rows_++ ? ",\n{" : "\n{");
        bool first = true;
        for (size_t i = 0; i < cells.size() && i < columns_.size(); ++i) {
            if (names_[i].empty()) continue;
            // A json column's value is written as the JSON value it holds, JSON null as null: SQL
            // NULL, which is no JSON value, leaves the member out of the row.
            if (!cells[i] && columns_[i].type == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_JSON) continue;
            if (!first) line_.push_back(',');
            first = false;
            line_.append(names_[i]);
            put_value(columns_[i].type, cells[i]);
        }
        line_.push_back('}');
        out_.put(line_);
        return !out_.failed();
    }
    bool end(GError**) override {
        out_.put(rows_ ? "\n]\n" : "]\n");
        return !out_.failed();
    }
private:
    // Numbers as JSON numbers with the very digits the server wrote (every row of a numeric column
    // alike, whatever its scale), NaN and infinities, which JSON has no number for, as text;
    // booleans as booleans, json columns as their value (the server's very text, so its numbers keep
    // every digit), and everything else as text.
    void put_value(DT type, const Cell& cell) {
        if (!cell) {
            line_.append("null");
            return;
        }
        const std::string_view text = *cell;
        if (type == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN) {
            if (text == "t" || text == "true" || text == "f" || text == "false") {
                line_.append(text[0] == 't' ? "true" : "false");
                return;
            }
        } else if (is_number_type(type)) {
            if (is_json_number(text)) {
                line_.append(text);
                return;
            }
        } else if (type == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_JSON) {
            // The server's json text is outside text too: one that cannot be read safely stays text.
            JsonNode* parsed = corvane::dravon::parse_json_text(text, "A json value", nullptr);
            if (parsed) {
                json_node_unref(parsed);
                line_.append(text);
                return;
            }
        }
        append_json_string(line_, text);
    }
    TextOutput& out_;
    std::vector<Column> columns_;
    std::vector<std::string> names_;  // each name as a JSON string and its colon
    std::string line_;
    guint64 rows_ = 0;
};

std::optional<std::string> json_cell(JsonNode* node) {
    if (!node || JSON_NODE_HOLDS_NULL(node)) return std::nullopt;
    if (JSON_NODE_HOLDS_VALUE(node)) {
        const GType t = json_node_get_value_type(node);
        if (t == G_TYPE_STRING) return std::string(json_node_get_string(node));
        if (t == G_TYPE_INT64) return std::to_string(json_node_get_int(node));
        if (t == G_TYPE_BOOLEAN) return std::string(json_node_get_boolean(node) ? "true" : "false");
        if (t == G_TYPE_DOUBLE) {
            char buf[G_ASCII_DTOSTR_BUF_SIZE];
            return std::string(g_ascii_dtostr(buf, sizeof buf, json_node_get_double(node)));
        }
    }
    gchar* text = json_to_string(node, FALSE);
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

// The rows' members as the reader is to see them once json-glib has read the text. Numbers become
// strings of their very digits: json-glib reads a number as a double, which keeps 15 to 17 of them,
// and a value imported is written from its text. A member the sink reads as JSON (one that feeds a
// json column) becomes a string holding its value as the file writes it, whatever the value is (null,
// "a string", 1.50, [], {}): the column then takes that very JSON value, and a row without the member
// gives SQL NULL. A member whose value is an array or an object becomes the same string for every
// sink, so the value arrives as the file writes it (1.50 stays 1.50 inside it). Only the members of
// the row objects are changed; strings, single-quoted strings and comments are passed over as
// json-glib reads them, and a text that is no JSON number is left for json-glib to judge.
std::string members_as_text(std::string_view text, const RowSink& sink) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    const size_t n = text.size();
    auto word_char = [](char c) { return g_ascii_isalnum(c) || c == '_' || c == '.' || c == '+' || c == '-'; };
    const bool any_json = sink.reads_json_any();
    std::unordered_map<std::string, bool> reads_json;  // by member name
    bool raw_next = false;  // the member whose key was just read is read as JSON
    // The end of a double-quoted string starting at `at`.
    auto string_end = [&](size_t at) {
        size_t end = at + 1;
        while (end < n && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
        return std::min(end + 1, n);
    };
    // The rows are the objects of the top array, or of the array a top object holds.
    std::string open;  // the brackets open at this point
    size_t row_depth = 0;
    size_t i = 0;
    while (i < n) {
        const char c = text[i];
        size_t end = i + 1;
        const bool in_row = !open.empty() && open.size() == row_depth && open.back() == '{';
        if (c == '[' || c == '{') {
            if (open.empty()) row_depth = c == '[' ? 2 : 3;
            open.push_back(c);
        } else if (c == ']' || c == '}') {
            if (!open.empty()) open.pop_back();
        } else if (c == '"') {
            end = string_end(i);
            if (any_json && in_row) {
                // A key is a string a colon follows.
                size_t after = end;
                while (after < n && g_ascii_isspace(text[after])) after++;
                if (after < n && text[after] == ':') {
                    const std::string_view token = text.substr(i, end - i);
                    std::string key;
                    if (token.find('\\') == std::string_view::npos) {
                        key = std::string(token.substr(1, token.size() >= 2 ? token.size() - 2 : 0));
                    } else if (JsonNode* node = json_from_string(std::string(token).c_str(), nullptr)) {
                        if (JSON_NODE_HOLDS_VALUE(node) && json_node_get_value_type(node) == G_TYPE_STRING) key = json_node_get_string(node);
                        json_node_unref(node);
                    }
                    auto found = reads_json.find(key);
                    if (found == reads_json.end()) found = reads_json.emplace(key, sink.reads_json(key)).first;
                    raw_next = found->second;
                }
            }
        } else if (c == ':' && in_row) {
            // The value as written, from its first character to its last.
            size_t from = i + 1;
            while (from < n && g_ascii_isspace(text[from])) from++;
            const bool nested = from < n && (text[from] == '{' || text[from] == '[');
            if (!std::exchange(raw_next, false) && !nested) {
                out.push_back(c);
                i = end;
                continue;
            }
            size_t to = from;
            int depth = 0;
            while (to < n) {
                const char v = text[to];
                if (v == '"') {
                    to = string_end(to);
                    continue;
                }
                if (v == '[' || v == '{') depth++;
                else if (v == ']' || v == '}') {
                    if (depth == 0) break;
                    depth--;
                } else if (v == ',' && depth == 0) {
                    break;
                }
                to++;
            }
            size_t last = to;
            while (last > from && g_ascii_isspace(text[last - 1])) last--;
            out.append(text.substr(i, from - i));
            append_json_string(out, text.substr(from, last - from));
            i = last;
            continue;
        } else if (c == '\'' || c == '/') {
            const size_t close = text.find(c, i + 1);
            end = close == std::string_view::npos ? n : close + 1;
        } else if ((c == '-' || g_ascii_isdigit(c)) && (i == 0 || !word_char(text[i - 1]))) {
            while (end < n && word_char(text[end])) end++;
            const std::string_view token = text.substr(i, end - i);
            if (in_row && is_json_number(token)) {
                out.push_back('"');
                out.append(token);
                out.push_back('"');
                i = end;
                continue;
            }
        }
        out.append(text.substr(i, end - i));
        i = end;
    }
    return out;
}

// The whole text of a JSON file, decoded.
bool read_json_text(const Options& o, GCancellable* cancellable, RowSink* sink, std::string& text, GError** error) {
    auto in = TextInput::open(o.get("FILENAME"), o.get("ENCODING"), cancellable, error);
    if (!in) return false;
    if (sink) in->watch([sink](guint64 done, guint64 total) { sink->bytes_read(done, total); });
    GError* read_error = nullptr;
    while (in->read(text, &read_error)) {
        // The whole document is read into one tree: a file far beyond any import is refused.
        if (text.size() > kJsonImportMax) {
            g_set_error(error, DATA_ERROR, 2, "The JSON file is larger than %lu MiB.", static_cast<unsigned long>(kJsonImportMax >> 20));
            return false;
        }
    }
    if (read_error) {
        g_propagate_error(error, read_error);
        return false;
    }
    if (has_nul(text)) {
        const size_t at = text.find('\0');
        const auto line = std::count(text.begin(), text.begin() + long(at), '\n') + 1;
        g_set_error(error, DATA_ERROR, 2, "Line %ld: the bytes do not decode as %s.", long(line), in->charset().c_str());
        return false;
    }
    return true;
}

bool read_json(const Options& o, GCancellable* cancellable, RowSink& sink, GError** error) {
    std::string text;
    if (!read_json_text(o, cancellable, &sink, text, error)) return false;
    text = members_as_text(text, sink);
    GError* failure = nullptr;
    JsonNode* parsed = corvane::dravon::parse_json_text(text, "The JSON file", &failure);
    if (!parsed) {
        // The failure's place is one in the text read, which the members above changed: the file
        // as written is read again, so that the place named is one in the user's file.
        text.clear();
        text.shrink_to_fit();
        GError* as_written = nullptr;
        if (read_json_text(o, cancellable, nullptr, text, &as_written)) {
            if (JsonNode* node = corvane::dravon::parse_json_text(text, "The JSON file", &as_written)) json_node_unref(node);
        }
        if (as_written && as_written->domain == JSON_PARSER_ERROR) {
            g_error_free(failure);
            failure = as_written;
        } else if (as_written) {
            g_error_free(as_written);
        }
        g_propagate_error(error, failure);
        return false;
    }
    std::unique_ptr<JsonNode, decltype(&json_node_unref)> held(parsed, json_node_unref);
    JsonNode* root = parsed;
    JsonArray* array = nullptr;
    if (root && JSON_NODE_HOLDS_ARRAY(root)) {
        array = json_node_get_array(root);
    } else if (root && JSON_NODE_HOLDS_OBJECT(root)) {
        // {"name": [rows]}: the one array member holds the rows.
        JsonObject* object = json_node_get_object(root);
        GList* members = json_object_get_values(object);
        for (GList* m = members; m; m = m->next)
            if (JSON_NODE_HOLDS_ARRAY(static_cast<JsonNode*>(m->data))) array = json_node_get_array(static_cast<JsonNode*>(m->data));
        g_list_free(members);
    }
    if (!array) {
        g_set_error_literal(error, DATA_ERROR, 2, "The JSON file holds no array of rows.");
        return false;
    }
    std::vector<std::string> names;
    std::unordered_map<std::string, size_t> index;
    std::vector<std::optional<std::string>> cells;
    const guint n = json_array_get_length(array);
    for (guint r = 0; r < n && !sink.full(); ++r) {
        const guint64 number = r + 1;
        JsonNode* item = json_array_get_element(array, r);
        if (!JSON_NODE_HOLDS_OBJECT(item)) {
            if (!sink.bad_row(number, "Row " + std::to_string(number) + " is not a JSON object.", error)) return false;
            continue;
        }
        JsonObject* object = json_node_get_object(item);
        cells.assign(names.size(), std::nullopt);
        // Members in the file's order (the object's iterator follows its hash table instead).
        GList* members = json_object_get_members(object);
        for (GList* m = members; m; m = m->next) {
            const auto* key = static_cast<const gchar*>(m->data);
            JsonNode* value = json_object_get_member(object, key);
            auto found = index.find(key);
            size_t i;
            if (found == index.end()) {
                i = names.size();
                names.emplace_back(key);
                index.emplace(key, i);
                cells.emplace_back();
            } else {
                i = found->second;
            }
            cells[i] = json_cell(value);
            if (JSON_NODE_HOLDS_NULL(value)) sink.json_null(i);
        }
        g_list_free(members);
        if (!sink.row(number, names, cells, error)) return false;
    }
    return true;
}

// ---- XML ------------------------------------------------------------------------------------------

bool xml_name_start(gunichar c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool xml_name_char(gunichar c) { return xml_name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// A column name as an XML name: characters an XML name cannot hold become _xHHHH_ (an underscore
// that starts such a sequence is itself written so), the usual SQL mapping of names to XML.
std::string xml_name_encode(const std::string& name) {
    if (name.empty()) return "_x0000_";
    std::string out;
    const char* p = name.c_str();
    bool first = true;
    while (*p) {
        const gunichar c = g_utf8_get_char_validated(p, -1);
        if (c == gunichar(-1) || c == gunichar(-2)) break;
        const bool ok = first ? xml_name_start(c) : xml_name_char(c);
        if (ok && !(c == '_' && p[1] == 'x')) {
            out.push_back(char(c));
        } else {
            char buf[16];
            g_snprintf(buf, sizeof buf, c > 0xFFFF ? "_x%08X_" : "_x%04X_", c);
            out += buf;
        }
        first = false;
        p = g_utf8_next_char(p);
    }
    return out;
}

std::string xml_name_decode(const char* name) {
    std::string out;
    for (const char* p = name; *p;) {
        if (p[0] == '_' && p[1] == 'x') {
            const char* q = p + 2;
            size_t n = 0;
            while (g_ascii_isxdigit(q[n])) ++n;
            if ((n == 4 || n == 8) && q[n] == '_') {
                const gunichar c = gunichar(g_ascii_strtoull(std::string(q, n).c_str(), nullptr, 16));
                char buf[8];
                out.append(buf, size_t(g_unichar_to_utf8(c, buf)));
                p = q + n + 1;
                continue;
            }
        }
        out.push_back(*p++);
    }
    return out;
}

std::string xml_text_escape(std::string_view text, bool attribute) { return markup_escape(text, attribute); }

// Whether XML 1.0 holds the character: tab and line ends among the controls, no surrogate (which
// UTF-8 text never holds), and neither U+FFFE nor U+FFFF. Not even a character reference writes
// another one.
bool xml_char(gunichar c) {
    if (c < 0x20) return c == '\t' || c == '\n' || c == '\r';
    return c < 0xD800 || (c > 0xDFFF && c < 0xFFFE) || (c > 0xFFFF && c <= 0x10FFFF);
}

// Where `text` holds what an XML 1.0 file cannot: the character, or -1 for bytes that are not UTF-8.
std::optional<gunichar> xml_unfit(std::string_view text) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte >= 0x20 && byte < 0x80) {
            ++p;
            continue;
        }
        const gunichar c = g_utf8_get_char_validated(p, end - p);
        if (c == gunichar(-1) || c == gunichar(-2)) return gunichar(-1);
        if (!xml_char(c)) return c;
        p = g_utf8_next_char(p);
    }
    return std::nullopt;
}

std::string unfit_character(gunichar c) {
    if (c == gunichar(-1)) return "bytes that are not UTF-8 text";
    char name[16];
    g_snprintf(name, sizeof name, "U+%04X", c);
    return std::string("the character ") + name;
}

class XmlWriter final : public RowWriter {
public:
    XmlWriter(const Options& o, TextOutput& out) : out_(out), table_(o.get("TABLENAME")), attributes_(o.get("STORAGE") == "attribute") {}
    bool begin(const std::vector<Column>& columns, GError** error) override {
        for (const auto& c : columns) {
            names_.push_back(xml_name_encode(c.name));
            columns_.push_back(c.name);
        }
        if (auto c = xml_unfit(table_)) {
            g_set_error(error, DATA_ERROR, 4, "The table name “%s” holds %s, which an XML 1.0 file cannot hold.", table_.c_str(),
                        unfit_character(*c).c_str());
            return false;
        }
        out_.put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<data");
        if (!table_.empty()) {
            out_.put(" table=\"");
            out_.put(xml_text_escape(table_, true));
            out_.put("\"");
        }
        out_.put(">\n");
        return !out_.failed();
    }
    bool row(const std::vector<Cell>& cells, GError** error) override {
        ++rows_;
        // A value XML 1.0 cannot hold is never written in a form no reader takes: the file stops
        // with it, and the export says where.
        for (size_t i = 0; i < cells.size() && i < names_.size(); ++i) {
            if (!cells[i]) continue;
            if (auto c = xml_unfit(*cells[i])) {
                g_set_error(error, DATA_ERROR, 4,
                            "Row %" G_GUINT64_FORMAT ", column “%s”: the value holds %s, which an XML 1.0 file cannot hold. "
                            "Export it in another format (JSON, CSV or SQL keep every character).",
                            rows_, columns_[i].c_str(), unfit_character(*c).c_str());
                return false;
            }
        }
        if (attributes_) {
            out_.put("  <row");
            for (size_t i = 0; i < cells.size() && i < names_.size(); ++i) {
                if (!cells[i]) continue;  // NULL: no attribute
                out_.put(' ');
                out_.put(names_[i]);
                out_.put("=\"");
                out_.put(xml_text_escape(*cells[i], true));
                out_.put('"');
            }
            out_.put("/>\n");
        } else {
            out_.put("  <row>\n");
            for (size_t i = 0; i < cells.size() && i < names_.size(); ++i) {
                out_.put("    <");
                out_.put(names_[i]);
                if (!cells[i]) {
                    out_.put(" null=\"true\"/>\n");
                    continue;
                }
                out_.put('>');
                out_.put(xml_text_escape(*cells[i], false));
                out_.put("</");
                out_.put(names_[i]);
                out_.put(">\n");
            }
            out_.put("  </row>\n");
        }
        return !out_.failed();
    }
    bool end(GError**) override {
        out_.put("</data>\n");
        return !out_.failed();
    }
private:
    TextOutput& out_;
    std::string table_;
    bool attributes_;
    std::vector<std::string> names_;    // as XML names
    std::vector<std::string> columns_;  // as the table names them
    guint64 rows_ = 0;
};

// Reads <root><row a="1"><b>2</b></row>...</root>: a row's attributes (attribute form) and its child
// elements (node form) are its values, so either form reads. GMarkup knows no DTD and no entities
// but the five predefined ones: nothing outside the file is ever read.
struct XmlState {
    RowSink* sink;
    GError** error;
    int depth = 0;
    guint64 number = 0;
    std::vector<std::string> names;
    std::unordered_map<std::string, size_t> index;
    std::vector<std::optional<std::string>> cells;
    size_t field = 0;
    bool field_null = false;
    std::string text;
    bool stop = false;  // the sink is full or failed

    size_t slot(const std::string& name) {
        auto it = index.find(name);
        if (it != index.end()) return it->second;
        names.push_back(name);
        index.emplace(name, names.size() - 1);
        cells.emplace_back();
        return names.size() - 1;
    }
};

void xml_start(GMarkupParseContext*, const gchar* element, const gchar** names, const gchar** values, gpointer data, GError**) {
    auto* s = static_cast<XmlState*>(data);
    ++s->depth;
    if (s->depth == 2) {
        ++s->number;
        s->cells.assign(s->names.size(), std::nullopt);
        for (int i = 0; names[i]; ++i) s->cells[s->slot(xml_name_decode(names[i]))] = std::string(values[i]);
    } else if (s->depth == 3) {
        s->field = s->slot(xml_name_decode(element));
        s->field_null = false;
        for (int i = 0; names[i]; ++i)
            if (g_str_equal(names[i], "null") && g_ascii_strcasecmp(values[i], "true") == 0) s->field_null = true;
        s->text.clear();
    }
}

void xml_end(GMarkupParseContext* context, const gchar*, gpointer data, GError** error) {
    auto* s = static_cast<XmlState*>(data);
    if (s->depth == 3) {
        if (s->field_null) s->cells[s->field].reset();
        else s->cells[s->field] = s->text;
    } else if (s->depth == 2) {
        s->cells.resize(s->names.size());
        if (!s->sink->row(s->number, s->names, s->cells, s->error) || s->sink->full()) {
            // Ends the parse; read_xml tells a full sink from a failed one.
            s->stop = true;
            g_set_error_literal(error, G_MARKUP_ERROR, G_MARKUP_ERROR_INVALID_CONTENT, "stop");
            (void)context;
        }
    }
    --s->depth;
}

void xml_text(GMarkupParseContext*, const gchar* text, gsize len, gpointer data, GError**) {
    auto* s = static_cast<XmlState*>(data);
    if (s->depth >= 3) s->text.append(text, len);
}

bool read_xml(const Options& o, GCancellable* cancellable, RowSink& sink, GError** error) {
    auto in = TextInput::open(o.get("FILENAME"), o.get("ENCODING"), cancellable, error);
    if (!in) return false;
    in->watch([&sink](guint64 done, guint64 total) { sink.bytes_read(done, total); });
    XmlState state;
    state.sink = &sink;
    GError* sink_error = nullptr;
    state.error = &sink_error;
    static const GMarkupParser parser = {xml_start, xml_end, xml_text, nullptr, nullptr};
    // A CDATA section of a value is its text as it stands.
    GMarkupParseContext* context = g_markup_parse_context_new(&parser, G_MARKUP_TREAT_CDATA_AS_TEXT, &state, nullptr);
    std::string chunk;
    GError* failure = nullptr;
    bool ok = true;
    for (;;) {
        chunk.clear();
        if (!in->read(chunk, &failure)) {
            if (failure) ok = false;
            break;
        }
        if (has_nul(chunk)) {
            g_set_error(&failure, DATA_ERROR, 2, "%s", bad_bytes_message(state.number + 1, in->charset()).c_str());
            ok = false;
            break;
        }
        if (!g_markup_parse_context_parse(context, chunk.data(), gssize(chunk.size()), &failure)) {
            ok = false;
            break;
        }
    }
    if (ok && !g_markup_parse_context_end_parse(context, &failure)) ok = false;
    g_markup_parse_context_free(context);
    if (state.stop) {
        if (failure) g_error_free(failure);
        // A full sink is a normal end; a sink failure is the sink's error.
        if (sink.full() && !sink_error) return true;
        if (!sink_error) return true;
        g_propagate_error(error, sink_error);
        return false;
    }
    if (!ok) {
        g_propagate_error(error, failure);
        return false;
    }
    return true;
}

// ---- SQL inserts, HTML, Markdown ------------------------------------------------------------------

class SqlWriter final : public RowWriter {
public:
    SqlWriter(const Options& o, TextOutput& out)
        : out_(out), schema_(o.get("SCHEMA")), table_(o.get("TABLENAME")), overriding_(o.flag("OVERRIDING_SYSTEM_VALUE")),
          generated_(generated_columns_of(o)),
          statement_(corvane::adopt(CORVANE_BRENNIC_CONTRACTS_DATABASE_ISTATEMENT(corvane_brennic_supports_database_postgre_sql_statement_new()))) {}
    bool begin(const std::vector<Column>& columns, GError**) override {
        columns_ = columns;
        // A generated column takes no value in an INSERT: the server computes it again.
        for (const auto& c : columns_) {
            const bool computed = std::find(generated_.begin(), generated_.end(), c.name) != generated_.end();
            written_.push_back(!computed);
            if (!computed) names_.push_back(c.name.c_str());
        }
        return true;
    }
    bool row(const std::vector<Cell>& cells, GError** error) override {
        std::vector<gchar*> values;
        for (size_t i = 0; i < cells.size() && i < columns_.size(); ++i) {
            if (!written_[i]) continue;
            if (!cells[i]) {
                values.push_back(g_strdup("NULL"));
                continue;
            }
            std::string text(*cells[i]);
            gchar* value = corvane_brennic_contracts_database_istatement_pack_value(statement_.get(), columns_[i].type, text.c_str());
            if (columns_[i].money_array && value) {
                // Plain amounts ("{1.50,1234.56}") go through numeric[]: the money[] input of the
                // session that loads the file reads them by its lc_monetary, where the point may
                // separate thousands.
                gchar* cast = g_strconcat(value, "::pg_catalog.numeric[]::pg_catalog.money[]", nullptr);
                g_free(value);
                value = cast;
            }
            values.push_back(value);
        }
        // A table whose identity columns are GENERATED ALWAYS takes the values written only with
        // OVERRIDING SYSTEM VALUE: without it no statement of the file would load back.
        gchar* sql = overriding_ ? corvane_brennic_helpers_database_helper_build_sql_insert_overriding(
                                       schema_.c_str(), table_.c_str(), names_.data(), gint(names_.size()), values.data(), gint(values.size()))
                                 : corvane_brennic_contracts_database_istatement_build_sql_insert(
                                       statement_.get(), schema_.c_str(), table_.c_str(), names_.data(), gint(names_.size()),
                                       values.data(), gint(values.size()));
        for (gchar* v : values) g_free(v);
        const bool ok = sql && *sql;
        if (ok) {
            out_.put(sql);
            out_.put('\n');
        } else {
            g_set_error_literal(error, DATA_ERROR, 3, "The INSERT statement could not be made.");
        }
        g_free(sql);
        return ok && !out_.failed();
    }
    bool end(GError**) override { return !out_.failed(); }
private:
    TextOutput& out_;
    std::string schema_, table_;
    bool overriding_;
    std::vector<std::string> generated_;
    corvane::Ref<CorvaneBrennicContractsDatabaseIStatement> statement_;
    std::vector<Column> columns_;
    std::vector<bool> written_;
    std::vector<const gchar*> names_;
};

class HtmlWriter final : public RowWriter {
public:
    HtmlWriter(const Options& o, TextOutput& out) : out_(out), title_(o.get("TABLENAME")) {}
    bool begin(const std::vector<Column>& columns, GError**) override {
        out_.put("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>");
        out_.put(markup_escape(title_, false));
        out_.put("</title>\n<style>\ntable{border-collapse:collapse}\nth,td{border:1px solid #999;padding:2px 6px;text-align:left;"
                 "vertical-align:top;white-space:pre-wrap}\nth{background:#eee}\ntd.null{color:#888}\n</style>\n</head>\n<body>\n"
                 "<table>\n<thead>\n<tr>");
        for (const auto& c : columns) {
            out_.put("<th>");
            out_.put(markup_escape(c.name, false));
            out_.put("</th>");
        }
        out_.put("</tr>\n</thead>\n<tbody>\n");
        return !out_.failed();
    }
    bool row(const std::vector<Cell>& cells, GError**) override {
        out_.put("<tr>");
        for (const auto& c : cells) {
            if (!c) {
                // NULL shows as the grid shows it, apart from the empty text and from the text "(Null)".
                out_.put("<td class=\"null\"><i>(Null)</i></td>");
                continue;
            }
            out_.put("<td>");
            out_.put(markup_escape(*c, false));
            out_.put("</td>");
        }
        out_.put("</tr>\n");
        return !out_.failed();
    }
    bool end(GError**) override {
        out_.put("</tbody>\n</table>\n</body>\n</html>\n");
        return !out_.failed();
    }
private:
    TextOutput& out_;
    std::string title_;
};

}  // namespace

// Markdown table cell text: the characters that would end the cell or mean markup are escaped, line
// ends become <br>.
std::string markdown_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '|': out += "\\|"; break;
        case '\\': case '*': case '_': case '`': case '[': case ']': case '#': case '~':
            out += '\\';
            out += c;
            break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '\r':
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "<br>";
            break;
        case '\n': out += "<br>"; break;
        default: out += c;
        }
    }
    return out;
}

namespace {

class MarkdownWriter final : public RowWriter {
public:
    explicit MarkdownWriter(TextOutput& out) : out_(out) {}
    bool begin(const std::vector<Column>& columns, GError**) override {
        out_.put("|");
        for (const auto& c : columns) {
            out_.put(" ");
            out_.put(markdown_escape(c.name));
            out_.put(" |");
        }
        out_.put("\n|");
        for (size_t i = 0; i < columns.size(); ++i) out_.put(" --- |");
        out_.put("\n");
        return !out_.failed();
    }
    bool row(const std::vector<Cell>& cells, GError**) override {
        out_.put("|");
        for (const auto& c : cells) {
            out_.put(" ");
            // NULL shows as the grid shows it, in emphasis: the text "(Null)" is written plain and
            // the empty text as nothing.
            if (c) out_.put(markdown_escape(*c));
            else out_.put("*(Null)*");
            out_.put(" |");
            if (!c) continue;
            if (c->find_first_of("\r\n") != std::string_view::npos) ++line_ends_;
            auto blank = [](char x) { return x == ' ' || x == '\t'; };
            if (!c->empty() && (blank(c->front()) || blank(c->back()))) ++blank_ends_;
        }
        out_.put("\n");
        return !out_.failed();
    }
    bool end(GError**) override { return !out_.failed(); }
    std::string not_kept() const override {
        std::string note;
        if (line_ends_)
            note += "Markdown holds no line break in a table cell: the line ends of " + grouped(line_ends_) +
                    (line_ends_ == 1 ? " value" : " values") + " (CR, LF and CR LF alike) were written as <br>.";
        if (blank_ends_)
            note += std::string(note.empty() ? "" : " ") + "Markdown drops the blanks at the ends of a table cell: " +
                    grouped(blank_ends_) + (blank_ends_ == 1 ? " value begins or ends" : " values begin or end") + " with them.";
        return note;
    }
private:
    TextOutput& out_;
    size_t line_ends_ = 0;   // values holding a line end
    size_t blank_ends_ = 0;  // values beginning or ending with a blank
};

}  // namespace

std::unique_ptr<RowWriter> make_writer(Format format, const Options& options, TextOutput& out, GError** error) {
    switch (format) {
    case Format::Dsv: return std::make_unique<DsvWriter>(options, out);
    case Format::Json: return std::make_unique<JsonWriter>(out);
    case Format::Xml: return std::make_unique<XmlWriter>(options, out);
    case Format::SqlInsert:
        if (options.get("TABLENAME").empty()) {
            g_set_error_literal(error, DATA_ERROR, 3, "SQL inserts need the name of a table (TABLENAME).");
            return nullptr;
        }
        return std::make_unique<SqlWriter>(options, out);
    case Format::Html: return std::make_unique<HtmlWriter>(options, out);
    case Format::Markdown: return std::make_unique<MarkdownWriter>(out);
    }
    return nullptr;
}

bool read_file(Format format, const Options& options, GCancellable* cancellable, RowSink& sink, GError** error) {
    if (options.get("FILENAME").empty()) {
        g_set_error_literal(error, DATA_ERROR, 4, "No file to read (FILENAME).");
        return false;
    }
    switch (format) {
    case Format::Dsv: return read_dsv(options, cancellable, sink, error);
    case Format::Json: return read_json(options, cancellable, sink, error);
    case Format::Xml: return read_xml(options, cancellable, sink, error);
    default:
        g_set_error_literal(error, DATA_ERROR, 4, "This format cannot be read.");
        return false;
    }
}

void copy_text_escape(std::string_view value, std::string& out) {
    size_t start = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        const char* rep = nullptr;
        switch (c) {
        case '\\': rep = "\\\\"; break;
        case '\t': rep = "\\t"; break;
        case '\n': rep = "\\n"; break;
        case '\r': rep = "\\r"; break;
        default: continue;
        }
        out.append(value.data() + start, i - start);
        out += rep;
        start = i + 1;
    }
    out.append(value.data() + start, value.size() - start);
}

void copy_text_split(std::string_view row, std::vector<std::optional<std::string>>& cells) {
    if (!row.empty() && row.back() == '\n') row.remove_suffix(1);
    size_t count = 0;
    size_t i = 0;
    for (;;) {
        if (cells.size() <= count) cells.emplace_back();
        auto& cell = cells[count++];
        size_t end = row.find('\t', i);
        if (end == std::string_view::npos) end = row.size();
        std::string_view piece = row.substr(i, end - i);
        if (piece == "\\N") {
            cell.reset();
        } else {
            if (!cell) cell.emplace();
            std::string& s = *cell;
            s.clear();
            for (size_t k = 0; k < piece.size(); ++k) {
                const char c = piece[k];
                if (c != '\\' || k + 1 >= piece.size()) {
                    s.push_back(c);
                    continue;
                }
                const char e = piece[++k];
                switch (e) {
                case 'b': s.push_back('\b'); break;
                case 'f': s.push_back('\f'); break;
                case 'n': s.push_back('\n'); break;
                case 'r': s.push_back('\r'); break;
                case 't': s.push_back('\t'); break;
                case 'v': s.push_back('\v'); break;
                default:
                    if (e >= '0' && e <= '7') {
                        int v = e - '0';
                        for (int d = 0; d < 2 && k + 1 < piece.size() && piece[k + 1] >= '0' && piece[k + 1] <= '7'; ++d) v = v * 8 + (piece[++k] - '0');
                        s.push_back(char(v));
                    } else if (e == 'x' && k + 1 < piece.size() && g_ascii_isxdigit(piece[k + 1])) {
                        int v = g_ascii_xdigit_value(piece[++k]);
                        if (k + 1 < piece.size() && g_ascii_isxdigit(piece[k + 1])) v = v * 16 + g_ascii_xdigit_value(piece[++k]);
                        s.push_back(char(v));
                    } else {
                        s.push_back(e);
                    }
                }
            }
        }
        if (end >= row.size()) break;
        i = end + 1;
    }
    cells.resize(count);
}

}  // namespace corvane::brennic::data
