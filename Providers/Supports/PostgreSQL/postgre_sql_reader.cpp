/*
 * Presents a libpq query result row by row through the IDataReader interface and turns the
 * server's text cells into typed values. The reader holds a PGresult and a row index that starts
 * before the first row, so read has to succeed before a cell can be fetched. Typed getters pass
 * through current(), which checks row and column, and then parse the cell's text; name, type and
 * size need just a valid column. pg_cell_value and pg_cell_text work from a type OID and a text
 * alone, and reader_get_value hands its cells to the former. The PGresult is cleared in finalize
 * if the reader adopted it, and otherwise stays with the caller.
 */
#include "Providers/Supports/PostgreSQL/postgre_sql_reader.hpp"

#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Providers/Contracts/value_binary.hpp"
#include "Providers/Contracts/value_boolean.hpp"
#include "Providers/Contracts/value_date.hpp"
#include "Providers/Contracts/value_date_time.hpp"
#include "Providers/Contracts/value_double.hpp"
#include "Providers/Contracts/value_float.hpp"
#include "Providers/Contracts/value_geometry.hpp"
#include "Providers/Contracts/value_int16.hpp"
#include "Providers/Contracts/value_int32.hpp"
#include "Providers/Contracts/value_int64.hpp"
#include "Providers/Contracts/value_int8.hpp"
#include "Providers/Contracts/value_json.hpp"
#include "Providers/Contracts/value_money.hpp"
#include "Providers/Contracts/value_string.hpp"
#include "Providers/Contracts/value_time.hpp"
#include "Providers/Contracts/value_uint16.hpp"
#include "Providers/Contracts/value_uint32.hpp"
#include "Providers/Contracts/value_uint64.hpp"
#include "Providers/Contracts/value_uint8.hpp"
#include "Providers/Contracts/value_uuid.hpp"
#include "Providers/Contracts/value_xml.hpp"
#include "Providers/Contracts/value_null.hpp"
#include "Providers/Supports/PostgreSQL/ipostgre_sql_error.hpp"
#include "Providers/Supports/PostgreSQL/postgre_sql_numeric.hpp"
#include "Providers/Supports/PostgreSQL/postgre_sql_type.hpp"

#include <libpq-fe.h>

#include <cerrno>
#include <cmath>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

using Self = CorvaneProvidersSupportsPostgreSQLReader;
using Reader = CorvaneProvidersContractsIDataReader;
using ValueObject = CorvaneProvidersContractsValueObject;

struct _CorvaneProvidersSupportsPostgreSQLReader {
    // GObject requires the parent instance to come first, since the object pointer is cast to and
    // from GObject.
    GObject parent_instance;
};

// The state behind one reader. The getters use result without a null check, which holds because
// the constructor function refuses a null result and sets it before returning the object.
struct CorvaneProvidersSupportsPostgreSQLReaderPrivate {
    // Ranges from -1 (before the first row) to the row count (past the last one). Both ends mean
    // that there is no current row.
    gint32 row = -1;
    PGresult* result = nullptr;
    // False for a borrowed result, which finalize leaves alone; postgre_sql_reader_adopt sets it
    // to true.
    bool owns_result = false;
    // Passed to the money conversions. A negative value means that no scale was given, and
    // pg_cell_value then hands the money text on unreduced.
    int money_scale = -1;
};

// GObject reserves property id 0, so the real ids start after PROP_0.
enum { PROP_0, PROP_FIELD_COUNT, PROP_IS_CLOSED };

static void idata_reader_iface_init(CorvaneProvidersContractsIDataReaderInterface* iface);
// Empty because the reader implements this interface without filling in any method of it.
static void ipostgre_sql_type_iface_init(CorvaneProvidersSupportsIPostgreSQLTypeInterface*) {}

G_DEFINE_TYPE_WITH_CODE(CorvaneProvidersSupportsPostgreSQLReader, corvane_providers_supports_postgre_sql_reader,
                        G_TYPE_OBJECT,
                        G_ADD_PRIVATE(CorvaneProvidersSupportsPostgreSQLReader)
                        G_IMPLEMENT_INTERFACE(CORVANE_PROVIDERS_CONTRACTS_TYPE_IDATA_READER, idata_reader_iface_init)
                        G_IMPLEMENT_INTERFACE(CORVANE_PROVIDERS_SUPPORTS_TYPE_IPOSTGRE_SQL_TYPE,
                                              ipostgre_sql_type_iface_init))
CORVANE_DEFINE_PRIVATE(CorvaneProvidersSupportsPostgreSQLReader, corvane_providers_supports_postgre_sql_reader)

#define SELF(p) CORVANE_PROVIDERS_SUPPORTS_POSTGRE_SQL_READER(p)
#define VO(p) reinterpret_cast<ValueObject*>(p)

namespace {

// Several server types share one data type in pg_cell_value, so the OID picks out the special
// case: bit within boolean, "char" within int8, numeric within double, and time and timestamp
// without a zone among their kinds.
constexpr guint32 kOidChar = CORVANE_PROVIDERS_SUPPORTS_POSTGRE_SQL_TYPE_CHAR;
constexpr guint32 kOidBytea = CORVANE_PROVIDERS_SUPPORTS_POSTGRE_SQL_TYPE_BYTEA;
constexpr guint32 kOidBit = CORVANE_PROVIDERS_SUPPORTS_POSTGRE_SQL_TYPE_BIT;
constexpr guint32 kOidNumeric = CORVANE_PROVIDERS_SUPPORTS_POSTGRE_SQL_TYPE_NUMERIC;
constexpr guint32 kOidTime = CORVANE_PROVIDERS_SUPPORTS_POSTGRE_SQL_TYPE_TIME;
constexpr guint32 kOidTimestamp = CORVANE_PROVIDERS_SUPPORTS_POSTGRE_SQL_TYPE_TIMESTAMP;

GQuark domain() { return CORVANE_PROVIDERS_SUPPORTS_POSTGRE_SQL_ERROR; }

// ---- Reading texts as libpq gives them ---------------------------------------------------------

// A signed 32-bit number with base detection, clamped to the range.
gint64 read_int32(const char* s) {
    // Base 0 makes a "0x" prefix hexadecimal and a leading zero octal, so "0x10" gives 16 and
    // "010" gives 8. A text without a number gives 0, which is also what the empty text of a null
    // cell yields.
    gint64 n = std::strtoll(s, nullptr, 0);
    if (n > G_MAXINT32) return G_MAXINT32;
    if (n < G_MININT32) return G_MININT32;
    return n;
}

// An unsigned 32-bit number with base detection, clamped to the range.
guint64 read_uint32(const char* s) {
    unsigned long long n = std::strtoull(s, nullptr, 0);
    // strtoull wraps a negative text to the top of the 64-bit range, and the second test lets
    // those values through to the cast: "-1" becomes 4294967295 by its low 32 bits. A plain
    // overflow such as 5000000000 lies between the two bounds and is clamped to 4294967295.
    return n > G_MAXUINT32 && n < ULLONG_MAX - G_MAXUINT32 ? G_MAXUINT32 : static_cast<guint32>(n);
}

// The byte of a "char" cell: the character itself, "\ooo" for a byte outside ASCII, empty for 0.
guint8 read_char_byte(const char* s, int length) {
    // The escape is four characters long, a backslash and three octal digits: "\351" gives 3*64 +
    // 5*8 + 1 = 233. A lone backslash has length 1 and falls through to the next line as itself.
    if (length == 4 && s[0] == '\\') return static_cast<guint8>(std::strtoul(s + 1, nullptr, 8));
    return length > 0 ? static_cast<guint8>(s[0]) : 0;
}

// A money text in the server's monetary format ("$1,234.56", "-1.234,56 €", "($5.00)") as a double.
double read_money(const char* s, int length, int scale) {
    // A negative length counts as an empty text. An amount that comes back empty reads as 0.0.
    const std::string amount = corvane::values::money_amount(std::string_view(s, size_t(length > 0 ? length : 0)), scale);
    return amount.empty() ? 0.0 : g_ascii_strtod(amount.c_str(), nullptr);
}

// Reads exactly count digits and moves p past them. On failure p stays at the character that did
// not fit, so callers give up on the whole text instead of trying again from p.
bool read_digits(const char*& p, const char* end, int count, int& out) {
    out = 0;
    for (int i = 0; i < count; ++i, ++p) {
        if (p >= end || !g_ascii_isdigit(*p)) return false;
        out = out * 10 + (*p - '0');
    }
    return true;
}

// "YYYY-MM-DD" (ISO output); false for infinity, era suffixes and other texts.
bool read_ymd(const char*& p, const char* end, int& y, int& m, int& d) {
    const char* start = p;
    y = 0;
    while (p < end && g_ascii_isdigit(*p)) y = y * 10 + (*p++ - '0');
    // Four or five digits of year are accepted, so "10000-01-01" still parses here and each caller
    // applies its own upper limit. "infinity" has no leading digit and stops here with a count of
    // 0.
    if (p - start < 4 || p - start > 5) return false;
    if (p >= end || *p++ != '-' || !read_digits(p, end, 2, m)) return false;
    if (p >= end || *p++ != '-' || !read_digits(p, end, 2, d)) return false;
    // p now stands just after the day and may not be at the end. The caller has to look at what
    // follows, a time or an era suffix for instance.
    return true;
}

// The parts of a time as read, not yet checked for range. Whoever declares one owns zone and must
// release it, even when parsing failed after the zone was set.
struct TimeOfDay {
    int hour = 0, minute = 0, second = 0;
    gint64 usec = 0;
    GTimeZone* zone = nullptr;  // null when the text names none
};

// "HH:MM:SS[.ffffff][+HH[:MM[:SS]]|Z]" up to `end`, nothing after it.
bool read_time_of_day(const char*& p, const char* end, TimeOfDay& t) {
    if (!read_digits(p, end, 2, t.hour)) return false;
    if (p >= end || *p++ != ':' || !read_digits(p, end, 2, t.minute)) return false;
    if (p >= end || *p++ != ':' || !read_digits(p, end, 2, t.second)) return false;
    if (p < end && *p == '.') {
        ++p;
        // The weight of the first decimal in microseconds. ".5" gives 5 * 100000 = 500000 and
        // ".123456" gives 123456; from the seventh digit on the weight is 0, so further digits are
        // skipped without effect.
        gint64 scale = 100000;
        if (p >= end || !g_ascii_isdigit(*p)) return false;
        while (p < end && g_ascii_isdigit(*p)) {
            t.usec += (*p - '0') * scale;
            scale /= 10;
            ++p;
        }
    }
    if (p < end && (*p == '+' || *p == '-')) {
        // zstart keeps the sign, because the zone identifier is cut from the text as written, for
        // example "+05:30". The numbers hh, mm and ss serve just to check the form.
        const char* zstart = p++;
        int hh = 0, mm = 0, ss = 0;
        if (!read_digits(p, end, 2, hh)) return false;
        if (p < end && *p == ':') {
            ++p;
            if (!read_digits(p, end, 2, mm)) return false;
            if (p < end && *p == ':') {
                ++p;
                if (!read_digits(p, end, 2, ss)) return false;
            }
        }
        std::string id(zstart, p);
        t.zone = g_time_zone_new_identifier(id.c_str());
        if (!t.zone) return false;
    } else if (p < end && *p == 'Z') {
        ++p;
        t.zone = g_time_zone_new_utc();
    }
    // Text left over makes the result false although t.zone may already be set, which is why the
    // callers release the zone on their failure paths.
    return p == end;
}

// Returns a new reference, or null when a part is out of range. Hour 24, which the server can
// write as 24:00:00, ends as null too.
GDateTime* make_date_time(GTimeZone* zone, int y, int m, int d, const TimeOfDay& t) {
    if (t.hour > 23) return nullptr;
    GDateTime* whole = g_date_time_new(zone, y, m, d, t.hour, t.minute, t.second);
    if (!whole || t.usec == 0) return whole;
    // Microseconds are added as an integer and not passed as fractional seconds, which
    // g_date_time_new takes as a double. The addition returns a second object, so the first is
    // released below.
    GDateTime* exact = g_date_time_add(whole, t.usec);
    g_date_time_unref(whole);
    return exact;
}

// A timestamp or timestamptz text; the zone is UTC when the text names none. Null when a GLib
// date-time cannot hold it (infinity, before the common era, after 9999).
GDateTime* read_date_time(const char* s, int length) {
    const char* p = s;
    const char* end = s + length;
    int y, m, d;
    if (!read_ymd(p, end, y, m, d)) return nullptr;
    TimeOfDay t;
    // This test comes first because the next branch reads the character at p, which must lie
    // within the text.
    if (p == end) {
        // A date alone: midnight.
    } else if ((*p == ' ' || *p == 'T') && (++p, read_time_of_day(p, end, t))) {
    } else {
        // The time part may have set a zone before it failed on what followed, as in "10:00:00+02
        // BC".
        if (t.zone) g_time_zone_unref(t.zone);
        return nullptr;
    }
    GTimeZone* zone = t.zone ? t.zone : g_time_zone_new_utc();
    GDateTime* dt = make_date_time(zone, y, m, d, t);
    // The date-time holds its own reference to the zone, so this one can go, whether it came from
    // the text or was made for UTC.
    g_time_zone_unref(zone);
    return dt;
}

// A time or timetz text, on 1 January 1970 (UTC when the text names no zone).
GDateTime* read_time(const char* s, int length) {
    const char* p = s;
    TimeOfDay t;
    if (!read_time_of_day(p, s + length, t)) {
        // Reached with a zone set when text follows the offset.
        if (t.zone) g_time_zone_unref(t.zone);
        return nullptr;
    }
    GTimeZone* zone = t.zone ? t.zone : g_time_zone_new_utc();
    // The fixed day only fills the date part that a GDateTime needs; the time of day and the zone
    // carry the value.
    GDateTime* dt = make_date_time(zone, 1970, 1, 1, t);
    g_time_zone_unref(zone);
    return dt;
}

// The bytes of a bytea text, in the hexadecimal or the escape output form.
guint8* read_bytea(const char* s, gint32* length) {
    size_t n = 0;
    // Reads up to the terminating NUL, so the text must be terminated; no input length is taken.
    // On failure it returns null, and the result is then an empty buffer with length 0.
    unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(s), &n);
    if (!raw) n = 0;
    // The bytes move from libpq's allocation, which needs PQfreemem, to GLib's, so callers use
    // g_free. At least one byte is requested because g_malloc(0) returns null, and an empty value
    // should still give a pointer.
    auto* out = static_cast<guint8*>(g_malloc(n > 0 ? n : 1));
    if (n > 0) memcpy(out, raw, n);
    if (raw) PQfreemem(raw);
    *length = static_cast<gint32>(n);
    return out;
}

// Copies the text without a terminating NUL, so the reported length is the only mark of its end.
// As in read_bytea, an empty cell gives a non-null buffer to be released with g_free.
guint8* copy_bytes(const char* s, int length, gint32* out_length) {
    auto* out = static_cast<guint8*>(g_malloc(length > 0 ? length : 1));
    if (length > 0) memcpy(out, s, length);
    *out_length = length > 0 ? length : 0;
    return out;
}

// ---- Reader state ------------------------------------------------------------------------------

struct Cell {
    // Points into the PGresult's own memory: it must not be freed and is valid until that result
    // is cleared. A null cell shows here as an empty text.
    const char* text;
    int length;
};

bool check_column(Self* self, guint16 column, GError** error) {
    auto* p = priv(self);
    // The column is unsigned, so the upper bound is the only one to test.
    if (column < PQnfields(p->result)) return true;
    g_set_error(error, domain(), -2, "Column %u is out of range.", column);
    return false;
}

// The current cell; false (with an error) when there is no current row or no such column.
bool current(Self* self, guint16 column, Cell& cell, GError** error) {
    auto* p = priv(self);
    // Covers both ends of the range: -1 before the first read, and the row count once read has run
    // out.
    if (p->row < 0 || p->row >= PQntuples(p->result)) {
        g_set_error_literal(error, domain(), -2, "No current row.");
        return false;
    }
    if (!check_column(self, column, error)) return false;
    // A null cell passes this point as "" with length 0. Numeric getters therefore give 0 for it
    // and the text getters "", and a caller who must tell them apart asks is_null first.
    cell.text = PQgetvalue(p->result, p->row, column);
    cell.length = PQgetlength(p->result, p->row, column);
    return true;
}

// Does no range check; its callers have already passed check_column or current.
guint32 column_oid(Self* self, guint16 column) { return PQftype(priv(self)->result, column); }

// Declares a local named cell and expects reader, column and error in the calling function. On
// failure it returns the neutral value with the error set; a void function leaves the argument
// empty.
#define CELL_OR(neutral)                                        \
    Cell cell;                                                  \
    if (!current(SELF(reader), column, cell, error)) return neutral

// ---- IDataReader -------------------------------------------------------------------------------

gboolean reader_bulk(Reader*, GError**) { return FALSE; }

// With two rows the index goes from -1 to 0, 1 and 2, giving true, true and false. An empty result
// goes to 0 and gives false at once, since 0 is not below its row count.
gboolean reader_read(Reader* reader, GError**) {
    auto* p = priv(SELF(reader));
    const int rows = PQntuples(p->result);
    if (p->row < rows) ++p->row;  // stays one past the last row once there
    return p->row < rows;
}

// Does nothing: the result lives until finalize, the cells stay readable after this call, and
// is-closed remains FALSE.
void reader_close(Reader*, GError**) {}

gchar* reader_get_name(Reader* reader, guint16 column, GError** error) {
    if (!check_column(SELF(reader), column, error)) return nullptr;
    return g_strdup(PQfname(priv(SELF(reader))->result, column));
}

// Needs no current row, as the type belongs to the column; it can be asked before the first read
// and on an empty result.
gchar* reader_get_dbms_type(Reader* reader, guint16 column, GError** error) {
    if (!check_column(SELF(reader), column, error)) return nullptr;
    return g_strdup(corvane::dravon::pg_dbms_type(column_oid(SELF(reader), column)));
}

CorvaneProvidersContractsDataType reader_get_data_type(Reader* reader, guint16 column, GError** error) {
    if (!check_column(SELF(reader), column, error)) return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UNKNOWN;
    return corvane::dravon::pg_data_type(column_oid(SELF(reader), column));
}

// The server's storage size for the type in bytes, which libpq reports as a negative number for
// types of variable width such as text.
gint64 reader_get_size(Reader* reader, guint16 column, GError** error) {
    if (!check_column(SELF(reader), column, error)) return 0;
    return PQfsize(priv(SELF(reader))->result, column);
}

// FALSE is also returned when there is no current row or no such column, so the error has to be
// checked before FALSE is taken to mean a value.
gboolean reader_is_null(Reader* reader, guint16 column, GError** error) {
    auto* p = priv(SELF(reader));
    CELL_OR(FALSE);
    return PQgetisnull(p->result, p->row, column);
}

gboolean reader_get_boolean(Reader* reader, guint16 column, GError** error) {
    CELL_OR(FALSE);
    // Also turns away null cells, whose length is 0, and bit strings of more than one digit.
    if (cell.length != 1) return FALSE;
    // A bit(1) column reads 1 and 0.
    return cell.text[0] == 't' || (cell.text[0] == '1' && column_oid(SELF(reader), column) == kOidBit);
}

// A "char" cell holds a character and not a number, so its byte is reinterpreted as signed: 233
// becomes -23.
gint8 reader_get_int8(Reader* reader, guint16 column, GError** error) {
    CELL_OR(0);
    if (column_oid(SELF(reader), column) == kOidChar)
        return static_cast<gint8>(read_char_byte(cell.text, cell.length));
    return static_cast<gint8>(read_int32(cell.text));
}

guint8 reader_get_uint8(Reader* reader, guint16 column, GError** error) {
    CELL_OR(0);
    if (column_oid(SELF(reader), column) == kOidChar) return read_char_byte(cell.text, cell.length);
    return static_cast<guint8>(read_uint32(cell.text));
}

gint16 reader_get_int16(Reader* reader, guint16 column, GError** error) {
    CELL_OR(0);
    return static_cast<gint16>(read_int32(cell.text));
}

guint16 reader_get_uint16(Reader* reader, guint16 column, GError** error) {
    CELL_OR(0);
    return static_cast<guint16>(read_uint32(cell.text));
}

gint32 reader_get_int32(Reader* reader, guint16 column, GError** error) {
    CELL_OR(0);
    return static_cast<gint32>(read_int32(cell.text));
}

guint32 reader_get_uint32(Reader* reader, guint16 column, GError** error) {
    CELL_OR(0);
    return static_cast<guint32>(read_uint32(cell.text));
}

// Out-of-range numbers stop at the 64-bit limits. The base is detected from the prefix, as for the
// narrower integers.
gint64 reader_get_int64(Reader* reader, guint16 column, GError** error) {
    CELL_OR(0);
    return g_ascii_strtoll(cell.text, nullptr, 0);
}

guint64 reader_get_uint64(Reader* reader, guint16 column, GError** error) {
    CELL_OR(0);
    return g_ascii_strtoull(cell.text, nullptr, 0);
}

gdouble reader_get_double(Reader* reader, guint16 column, GError** error) {
    CELL_OR(0.0);
    return g_ascii_strtod(cell.text, nullptr);
}

// Goes through a double, so large amounts can lose their last digits; pg_cell_value builds its
// money value from text instead.
gdouble reader_get_money(Reader* reader, guint16 column, GError** error) {
    CELL_OR(0.0);
    return read_money(cell.text, cell.length, priv(SELF(reader))->money_scale);
}

// The server always writes a point, whatever the locale of this process.
gfloat reader_get_float(Reader* reader, guint16 column, GError** error) {
    CELL_OR(0.0f);
    return static_cast<gfloat>(g_ascii_strtod(cell.text, nullptr));
}

void reader_get_date(Reader* reader, guint16 column, GDate* result, GError** error) {
    // Clearing first leaves an invalid date on every path that does not set one: an error, a null
    // cell, infinity or a date out of range. Callers test it with g_date_valid.
    g_date_clear(result, 1);
    CELL_OR();
    const char* p = cell.text;
    int y, m, d;
    // The suffix test below matters for timestamps: "0044-03-15 BC" already fails because a letter
    // follows the space, but "0044-03-15 10:00:00 BC" has a digit there. The year limit is tested
    // before the cast to the 16-bit GDateYear, where 70000 would turn into 4464.
    const char* end = cell.text + cell.length;
    // A date alone, or the date of a timestamp; never one before the common era.
    if (read_ymd(p, end, y, m, d) && (p == end || ((*p == ' ' || *p == 'T') && p + 1 < end && g_ascii_isdigit(p[1]))) &&
        !g_str_has_suffix(cell.text, " BC") &&
        y >= 1 && y <= G_MAXUINT16 && g_date_valid_dmy(GDateDay(d), GDateMonth(m), GDateYear(y)))
        g_date_set_dmy(result, GDateDay(d), GDateMonth(m), GDateYear(y));
}

// Sets the error and returns null, so callers can return its result directly. A null cell ends up
// here as well, with an empty text in the message.
GDateTime* no_date_time(const Cell& cell, GError** error) {
    g_set_error(error, domain(), -2, "\"%s\" is no date and time.", cell.text);
    return nullptr;
}

GDateTime* reader_get_time(Reader* reader, guint16 column, GError** error) {
    CELL_OR(nullptr);
    GDateTime* dt = read_time(cell.text, cell.length);
    // Lets a timestamp column be read as a time. "2024-03-05 10:00:00" fails the time form at its
    // third character, where a colon is required, and then parses whole, keeping its own date.
    if (!dt) dt = read_date_time(cell.text, cell.length);
    return dt ? dt : no_date_time(cell, error);
}

GDateTime* reader_get_datetime(Reader* reader, guint16 column, GError** error) {
    CELL_OR(nullptr);
    GDateTime* dt = read_date_time(cell.text, cell.length);
    // The reverse fallback: a bare time such as "10:00:00" comes back on 1 January 1970.
    if (!dt) dt = read_time(cell.text, cell.length);
    return dt ? dt : no_date_time(cell, error);
}

gint64 reader_get_timespan(Reader* reader, guint16 column, GError** error) {
    CELL_OR(0);
    return g_ascii_strtoll(cell.text, nullptr, 0);
}

// Returns a copy to be released with g_free. A null cell and an empty text both give "".
gchar* reader_get_text(Reader* reader, guint16 column, GError** error) {
    CELL_OR(nullptr);
    return cell.length < 1 ? g_strdup("") : g_strndup(cell.text, cell.length);
}

guint8* reader_get_binary(Reader* reader, guint16 column, gint32* length, GError** error) {
    gint32 unused;
    // Callers may pass no length; the local variable lets the rest write through the pointer
    // unconditionally. It is zeroed before the row check so that a failed call reports no bytes.
    if (!length) length = &unused;
    *length = 0;
    CELL_OR(nullptr);
    if (column_oid(SELF(reader), column) == kOidBytea) return read_bytea(cell.text, length);
    // Other binary-kind types (interval, inet, tsvector, geometric types...) are their text.
    return copy_bytes(cell.text, cell.length, length);
}

CorvaneProvidersContractsValueObject* reader_get_value(Reader* reader, guint16 column, GError** error) {
    auto* p = priv(SELF(reader));
    CELL_OR(nullptr);
    // libpq gives "" for a null cell, so the flag is needed to pass a null text, which
    // pg_cell_value turns into a null value instead of an empty one.
    const bool null = PQgetisnull(p->result, p->row, column);
    return corvane::dravon::pg_cell_value(PQftype(p->result, column), PQfmod(p->result, column),
                                          null ? nullptr : cell.text, cell.length, p->money_scale);
}

gint32 reader_get_field_count(Reader* reader) { return PQnfields(priv(SELF(reader))->result); }
gboolean reader_get_is_closed(Reader*) { return FALSE; }

}  // namespace

static void idata_reader_iface_init(CorvaneProvidersContractsIDataReaderInterface* iface) {
    iface->bulk = reader_bulk;
    iface->read = reader_read;
    iface->close = reader_close;
    iface->get_name = reader_get_name;
    iface->get_dbms_type = reader_get_dbms_type;
    iface->get_data_type = reader_get_data_type;
    iface->get_size = reader_get_size;
    iface->is_null = reader_is_null;
    iface->get_boolean = reader_get_boolean;
    iface->get_int8 = reader_get_int8;
    iface->get_uint8 = reader_get_uint8;
    iface->get_int16 = reader_get_int16;
    iface->get_uint16 = reader_get_uint16;
    iface->get_int32 = reader_get_int32;
    iface->get_uint32 = reader_get_uint32;
    iface->get_int64 = reader_get_int64;
    iface->get_uint64 = reader_get_uint64;
    // Decimals share the double getter and are rounded to its precision. get_value keeps the
    // digits of a numeric column by building its value from the text.
    iface->get_decimal = reader_get_double;
    iface->get_money = reader_get_money;
    iface->get_float = reader_get_float;
    iface->get_double = reader_get_double;
    iface->get_date = reader_get_date;
    iface->get_time = reader_get_time;
    iface->get_datetime = reader_get_datetime;
    iface->get_timespan = reader_get_timespan;
    iface->get_string = reader_get_text;
    iface->get_string16 = reader_get_text;
    iface->get_guid = reader_get_text;
    iface->get_binary = reader_get_binary;
    // A timestamp is read like a datetime, with the same fallback to a bare time.
    iface->get_timestamp = reader_get_datetime;
    // The text-shaped kinds read as the cell's text.
    iface->get_enum = reader_get_text;
    iface->get_flag = reader_get_text;
    iface->get_set = reader_get_text;
    iface->get_xml = reader_get_text;
    iface->get_json = reader_get_text;
    iface->get_geometry = reader_get_text;
    iface->get_geography = reader_get_text;
    iface->get_value = reader_get_value;
    iface->get_field_count = reader_get_field_count;
    iface->get_is_closed = reader_get_is_closed;
}

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    switch (id) {
    case PROP_FIELD_COUNT: g_value_set_int(value, reader_get_field_count(CORVANE_PROVIDERS_CONTRACTS_IDATA_READER(obj))); break;
    case PROP_IS_CLOSED: g_value_set_boolean(value, FALSE); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void finalize(GObject* obj) {
    auto* p = priv(SELF(obj));
    // Must come before the private data is destroyed, since both the flag and the pointer are read
    // from it.
    if (p->owns_result && p->result) PQclear(p->result);
    corvane::priv_destroy(p);
    // Chaining up comes last, because the parent class's finalize ends the object's own clean-up.
    G_OBJECT_CLASS(corvane_providers_supports_postgre_sql_reader_parent_class)->finalize(obj);
}

static void corvane_providers_supports_postgre_sql_reader_class_init(CorvaneProvidersSupportsPostgreSQLReaderClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->finalize = finalize;
    // The interface declares these properties; overriding them binds their names to the ids that
    // get_property switches on.
    g_object_class_override_property(oc, PROP_FIELD_COUNT, "field-count");
    g_object_class_override_property(oc, PROP_IS_CLOSED, "is-closed");
}

static void corvane_providers_supports_postgre_sql_reader_init(CorvaneProvidersSupportsPostgreSQLReader* self) {
    // GObject supplies private memory filled with zeros, and a row of 0 would pass in current()
    // for the first row. The starting value of -1 is therefore essential.
    corvane::priv_construct(priv(self));
}

// Borrows the result: the caller keeps it alive as long as the reader is used and clears it
// afterwards. A null result is logged as a critical and gives a null reader.
CorvaneProvidersSupportsPostgreSQLReader* corvane_providers_supports_postgre_sql_reader_new(PGresult* _result_) {
    g_return_val_if_fail(_result_ != NULL, nullptr);
    auto* self = SELF(g_object_new(CORVANE_PROVIDERS_SUPPORTS_TYPE_POSTGRE_SQL_READER, nullptr));
    priv(self)->result = _result_;
    return self;
}

namespace corvane::dravon {

// Takes over the result, so the caller must not clear it after a non-null return; finalize does so
// with the reader's last reference.
CorvaneProvidersSupportsPostgreSQLReader* postgre_sql_reader_adopt(PGresult* result, int money_scale) {
    auto* self = corvane_providers_supports_postgre_sql_reader_new(result);
    if (self) {
        priv(self)->owns_result = true;
        priv(self)->money_scale = money_scale;
    }
    return self;
}

// Gives the text without copying it, valid as long as the PGresult. Null means no current row or
// no such column, as the error itself is dropped; a null cell gives "" with length 0.
const char* postgre_sql_reader_peek_text(CorvaneProvidersSupportsPostgreSQLReader* reader, guint16 column, int* length) {
    Cell cell;
    if (!current(reader, column, cell, nullptr)) return nullptr;
    if (length) *length = cell.length;
    return cell.text;
}

namespace {

// A time or timestamp without zone is a wall-clock time (held in UTC): it is written back without an
// offset, and a copy of it (a clone of its row) keeps that time whatever the local zone is. One with a
// zone shows the offset the server wrote, wherever it is shown or written.
void mark_wall_clock(ValueObject* value, bool wall_clock) {
    // The cast is unchecked, so the caller must pass a date-time value or, as for the time types,
    // one that can be treated as such.
    auto* moment = reinterpret_cast<CorvaneProvidersContractsValueDateTime*>(value);
    if (wall_clock) corvane_providers_contracts_value_date_time_set_zone_named(moment, FALSE);
    else corvane::values::set_offset_shown(moment, true);
}

}  // namespace

// Returns true when out holds a text that should replace the server's, and false when the server's
// text can stand. After false the content of out has no meaning, since the money branches write it
// before the comparison.
bool pg_cell_text(guint32 oid, const char* text, int length, int money_scale, std::string& out) {
    const std::string_view shown(text, size_t(length > 0 ? length : 0));
    switch (oid) {
    case CORVANE_PROVIDERS_SUPPORTS_POSTGRE_SQL_TYPE_MONEY: out = corvane::values::money_amount(shown, money_scale); break;
    case CORVANE_PROVIDERS_SUPPORTS_POSTGRE_SQL_TYPE_MONEY_ARRAY: out = corvane::values::money_array_amounts(shown, money_scale); break;
    case kOidBytea: {
        // Already in the hexadecimal form, so there is nothing to convert.
        if (shown.size() >= 2 && shown[0] == '\\' && shown[1] == 'x') return false;
        // The escape form (a session's bytea_output): the same bytes in the hexadecimal form.
        gint32 n = 0;
        guint8* bytes = read_bytea(text, &n);
        static const char digits[] = "0123456789abcdef";
        out = "\\x";
        for (gint32 i = 0; i < n; ++i) {
            // The high half of the byte comes first: 0x1f gives "1" and then "f". The escape text
            // ab\000 thus becomes \x616200.
            out += digits[bytes[i] >> 4];
            out += digits[bytes[i] & 15];
        }
        g_free(bytes);
        break;
    }
    default: return false;
    }
    // An amount that the server already wrote in its plain form compares equal and counts as
    // unchanged.
    return out != shown;
}

// Builds the value object for one cell from its type OID and text. The text must be terminated
// with a NUL and length must not be negative, because several branches use one without the other.
// Where a text does not fit its type, such as an infinite date, the branch falls back to a string
// value so that nothing the server sent is lost.
ValueObject* pg_cell_value(guint32 oid, int fmod, const char* text, int length, int money_scale) {
    (void)fmod;
    if (!text) return VO(corvane_providers_contracts_value_null_new());
    // Texts handed to constructors end at their length (libpq terminates them).
    auto as_text = [&] { return VO(corvane_providers_contracts_value_string_new(text)); };
    switch (pg_data_type(oid)) {
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN:
        if (oid == kOidBit) {
            if (length != 1) return as_text();  // bit(n) for n > 1 keeps its digits
            return VO(corvane_providers_contracts_value_boolean_new(text[0] == '1'));
        }
        // The server writes a boolean as "t" or "f", so anything but a single "t" is false.
        return VO(corvane_providers_contracts_value_boolean_new(length == 1 && text[0] == 't'));
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT8:
        if (oid == kOidChar) return VO(corvane_providers_contracts_value_int8_new(static_cast<gint8>(read_char_byte(text, length))));
        return VO(corvane_providers_contracts_value_int8_new(static_cast<gint8>(read_int32(text))));
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT16:
        return VO(corvane_providers_contracts_value_int16_new(static_cast<gint16>(read_int32(text))));
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32:
        return VO(corvane_providers_contracts_value_int32_new(static_cast<gint32>(read_int32(text))));
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT64:
        return VO(corvane_providers_contracts_value_int64_new(g_ascii_strtoll(text, nullptr, 0)));
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT64:
        return VO(corvane_providers_contracts_value_uint64_new(g_ascii_strtoull(text, nullptr, 0)));
    // With a scale of 0 or more the text is reduced to its amount before the constructor sees it;
    // otherwise the constructor gets the server's text as it is. The scale is passed to the value
    // in both cases.
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_MONEY: {
        // The exact amount, whatever the server's lc_monetary wrote around it.
        auto* money = money_scale >= 0 ? corvane_providers_contracts_value_money_new_amount(
                                             corvane::values::money_amount(std::string_view(text, size_t(length)), money_scale).c_str())
                                       : corvane_providers_contracts_value_money_new_amount(text);
        corvane::values::set_money_scale(money, money_scale);
        return VO(money);
    }
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_FLOAT:
        return VO(corvane_providers_contracts_value_float_new(static_cast<gfloat>(g_ascii_strtod(text, nullptr))));
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DOUBLE:
        // Numeric leaves before the conversion below, which would round digits that a double
        // cannot hold.
        if (oid == kOidNumeric) return VO(corvane_providers_supports_postgre_sql_numeric_new(text));
        {
            // A number a session writes with fewer digits (its extra_float_digits) may round past the
            // largest double: it is kept as the text the server sent, never shown as infinity.
            errno = 0;
            const double number = g_ascii_strtod(text, nullptr);
            // ERANGE is also set for numbers too close to zero, hence the test for infinity; a
            // text that says "Infinity" sets no ERANGE and stays a number. 1.79769313486232e+308,
            // the largest double cut to 15 digits, rounds up past the limit and is kept as text.
            if (errno == ERANGE && std::isinf(number)) return VO(corvane_providers_contracts_value_double_new_text(text));
            return VO(corvane_providers_contracts_value_double_new(number));
        }
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATE: {
        const char* p = text;
        int y, m, d;
        // Stricter than reader_get_date: the date must fill the whole text, so a " BC" suffix is
        // refused here without a separate test.
        if (read_ymd(p, text + length, y, m, d) && p == text + length && y >= 1 && y <= 9999 &&
            g_date_valid_dmy(GDateDay(d), GDateMonth(m), GDateYear(y))) {
            GDate date;
            g_date_clear(&date, 1);
            g_date_set_dmy(&date, GDateDay(d), GDateMonth(m), GDateYear(y));
            return VO(corvane_providers_contracts_value_date_new_date(&date));
        }
        return as_text();  // infinity, -infinity, dates before the common era or after 9999
    }
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIME: {
        GDateTime* dt = read_time(text, length);
        if (!dt) return as_text();  // 24:00:00
        auto* v = VO(corvane_providers_contracts_value_time_new_time(dt));
        // Keep the zone the server wrote, so the time of day reads as written.
        corvane_providers_contracts_value_date_time_set_itsvalue(
            reinterpret_cast<CorvaneProvidersContractsValueDateTime*>(v), dt);
        g_date_time_unref(dt);
        // Only time without a zone counts as wall-clock time; the other types of this kind show
        // their offset.
        mark_wall_clock(v, oid == kOidTime);
        return v;
    }
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIMESTAMP: {
        GDateTime* dt = read_date_time(text, length);
        if (!dt) return as_text();
        auto* v = VO(corvane_providers_contracts_value_date_time_new_datetime(dt));
        // A timestamp without zone reads as written, not shifted by the local offset; one with a zone
        // keeps the offset the server wrote.
        corvane_providers_contracts_value_date_time_set_itsvalue(
            reinterpret_cast<CorvaneProvidersContractsValueDateTime*>(v), dt);
        g_date_time_unref(dt);
        // The OID decides and not the parsed text, because read_date_time fills in UTC when no
        // zone is named and the two cases look alike afterwards.
        mark_wall_clock(v, oid == kOidTimestamp);
        return v;
    }
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_XML: return VO(corvane_providers_contracts_value_xml_new(text));
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_JSON: return VO(corvane_providers_contracts_value_json_new(text));
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UUID: return VO(corvane_providers_contracts_value_uuid_new_uuid(text));
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_GEOMETRY:
        return VO(corvane_providers_contracts_value_geometry_new(text));
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BINARY: {
        gint32 n = 0;
        guint8* bytes = read_bytea(text, &n);
        auto* v = VO(corvane_providers_contracts_value_binary_new(bytes, n));
        g_free(bytes);
        return v;
    }
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_ARRAY:
        // Money arrays have their amounts rewritten with the scale; other arrays keep the server's
        // own array text.
        if (oid == CORVANE_PROVIDERS_SUPPORTS_POSTGRE_SQL_TYPE_MONEY_ARRAY)
            return VO(corvane_providers_contracts_value_string_new(
                corvane::values::money_array_amounts(std::string_view(text, size_t(length)), money_scale).c_str()));
        return as_text();
    default:
        // string, array, pointer (void), unknown types, and the object kinds (interval, inet, cidr,
        // macaddr, varbit, tsvector, tsquery, refcursor, lseg, path, box, line, circle) as their text.
        return as_text();
    }
}

}  // namespace corvane::dravon
