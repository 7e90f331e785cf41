/*
 * Turns values into SQL literals and assembles INSERT, UPDATE and DELETE statements from parallel
 * arrays of names and values. A value becomes a literal in format_sql_value or pack_literal; the
 * statement builders then quote the names but paste the values in as they stand, only trimmed. Raw
 * text must therefore be packed before it reaches a builder. Builders answer unusable input with
 * an empty string, which callers must check for. Two further functions give text for display, not
 * for SQL. Every gchar* returned is a new string that the caller frees.
 */
#include "Brennic/Helpers/database_helper.hpp"

#include <string>
#include <string_view>

#include "Brennic/Supports/Database/sql_text.hpp"
#include "Providers/Contracts/value_binary.hpp"
#include "Providers/Contracts/value_date.hpp"
#include "Providers/Contracts/value_date_time.hpp"
#include "Providers/Contracts/value_money.hpp"
#include "Providers/Contracts/value_time.hpp"
#include "Providers/Contracts/value_time_span.hpp"

namespace {

namespace sql = corvane::brennic::sql;
using Kind = CorvaneProvidersContractsDataType;
using Value = CorvaneProvidersContractsValueObject;

gchar* out(const std::string& text) { return g_strdup(text.c_str()); }

// A missing object and an object marked null are treated alike.
bool is_null(Value* value) { return !value || corvane_providers_contracts_value_object_get_is_null(value); }

std::string own_text(Value* value) {
    gchar* text = corvane_providers_contracts_value_object_to_string(value);
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

// A time of day with every fraction digit (trailing zeros dropped) and, when `zoned`, the offset of
// its zone.
std::string exact_time(GDateTime* t, bool zoned) {
    gchar buf[64];
    g_snprintf(buf, sizeof buf, "%02d:%02d:%02d", g_date_time_get_hour(t), g_date_time_get_minute(t), g_date_time_get_second(t));
    std::string text = buf;
    // 120000 microseconds print as ".120000" and are cut to ".12". The loop cannot eat the point,
    // because a fraction above zero has a digit other than 0.
    if (int usec = g_date_time_get_microsecond(t); usec > 0) {
        g_snprintf(buf, sizeof buf, ".%06d", usec);
        std::string fraction = buf;
        while (fraction.back() == '0') fraction.pop_back();
        text += fraction;
    }
    if (!zoned) return text;
    // The sign is taken off before dividing, or each part of a negative offset would carry its own
    // minus. An offset of -12600 seconds gives '-', 12600 / 3600 = 3 and 210 % 60 = 30, so
    // "-03:30".
    gint64 offset = g_date_time_get_utc_offset(t) / G_TIME_SPAN_SECOND;
    const char sign = offset < 0 ? '-' : '+';
    if (offset < 0) offset = -offset;
    g_snprintf(buf, sizeof buf, "%c%02d:%02d", sign, int(offset / 3600), int(offset / 60 % 60));
    text += buf;
    // Some historical zones are not whole minutes off: 1172 seconds gives "+00:19:32".
    if (offset % 60) {
        g_snprintf(buf, sizeof buf, ":%02d", int(offset % 60));
        text += buf;
    }
    return text;
}

// A GDateTime holds the years 1 to 9999, so four digits are enough.
std::string exact_date(GDateTime* t) {
    gint y = 0, m = 0, d = 0;
    g_date_time_get_ymd(t, &y, &m, &d);
    gchar buf[32];
    g_snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return buf;
}

// A date or time value's text with everything it holds; false when the value is none of these (or
// holds no moment). A moment whose zone is not named (typed without one) is written without an
// offset: the server reads it in the session's zone.
bool exact_date_time(Value* value, std::string& text) {
    // Date and time values pass this test too and are told apart below. On false `text` is
    // untouched, so a caller can fall back to another text.
    if (!CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_DATE_TIME(value)) return false;
    auto* moment = CORVANE_PROVIDERS_CONTRACTS_VALUE_DATE_TIME(value);
    GDateTime* held = corvane_providers_contracts_value_date_time_get_itsvalue(moment);
    if (!held) return false;
    // With a named zone a full moment reads "2024-03-01 14:05:09.5+02:00", without one "2024-03-01
    // 14:05:09.5".
    const bool zoned = corvane_providers_contracts_value_date_time_get_zone_named(moment);
    // A time value's day is no part of it; a date's time of day is not either.
    if (CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_DATE(value)) text = exact_date(held);
    else if (CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_TIME(value)) text = exact_time(held, zoned);
    else text = exact_date(held) + " " + exact_time(held, zoned);
    return true;
}

// Checks that the two arrays pair up: equal counts, no empty name and no NULL pointer among the
// values. An SQL null is passed as the text NULL, not as a NULL pointer. Both arrays may be NULL
// when the count is 0.
bool pairs_ok(const gchar* const* names, gint n, const gchar* const* values, gint m) {
    if (n != m || n < 0) return false;
    if (n > 0 && (!names || !values)) return false;
    for (gint i = 0; i < n; i++)
        if (!names[i] || !*names[i] || !values[i]) return false;
    return true;
}

// Case and surrounding spaces do not matter, so " null " counts. The quoted literal 'NULL' does
// not: it is a string of four letters.
bool is_null_literal(const char* value) {
    return value && g_ascii_strcasecmp(std::string(sql::trim(value)).c_str(), "NULL") == 0;
}

// In SQL a comparison with = NULL is never true and would match no row, so a null value is tested
// with IS NULL. The names id and note with the values 7 and NULL give id = 7 AND note IS NULL,
// apart from the quoting of names.
std::string where_clause(const gchar* const* names, gint n, const gchar* const* values) {
    std::string text;
    for (gint i = 0; i < n; i++) {
        if (i) text += " AND ";
        text += sql::quote_ident(names[i]);
        text += is_null_literal(values[i]) ? std::string(" IS NULL") : " = " + std::string(sql::trim(values[i]));
    }
    return text;
}

std::string qualified(const char* schema, const char* table) { return sql::quote_qualified(schema ? schema : "", table); }

// Whether a number's text (as sql::is_number takes it) is a zero with a minus sign: "-0", "-0.000000", "-0e5".
bool negative_zero(std::string_view number) {
    // Expects text that is already known to be a number, since a lone "-" would pass. "-0.5" fails
    // at the 5; "-0e5" passes because the exponent cannot make a zero anything else.
    if (number.empty() || number.front() != '-') return false;
    for (char c : number.substr(1)) {
        if (c == 'e' || c == 'E') break;
        if (c != '0' && c != '.') return false;
    }
    return true;
}

}  // namespace

std::string corvane::brennic::helpers::pack_literal(Kind type, std::string_view text) {
    switch (type) {
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN: {
        // " Yes " is trimmed and lowered to "yes" and gives TRUE. An unknown word is quoted in its
        // original form, and the server decides whether to accept it.
        std::string v(sql::trim(text));
        gchar* lower = g_ascii_strdown(v.c_str(), -1);
        std::string l = lower;
        g_free(lower);
        if (l == "t" || l == "true" || l == "y" || l == "yes" || l == "on" || l == "1") return "TRUE";
        if (l == "f" || l == "false" || l == "n" || l == "no" || l == "off" || l == "0") return "FALSE";
        return sql::quote_literal(text);
    }
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT8:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT16:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT64:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT8:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT16:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT32:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT64:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DECIMAL:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_FLOAT:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DOUBLE: {
        // "42" stays bare and "-0.0" is quoted. Text that is not a number is quoted untrimmed and
        // left for the server to read.
        std::string v(sql::trim(text));
        // A bare number is read as a numeric, which has no negative zero: -0 is written as a quoted
        // literal, which a float column reads as -0 (and a numeric column as 0, as before).
        if (sql::is_number(v)) return negative_zero(v) ? sql::quote_literal(v) : v;
        return sql::quote_literal(text);
    }
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_MONEY: {
        // A plain amount ("-1234.56") has the point as its decimal mark, which the server's money
        // input reads by its lc_monetary (where the point may separate groups): it goes through
        // numeric, which reads it alike everywhere. Other texts ("$1,234.56") are the server's to read.
        std::string v(sql::trim(text));
        // "-1234.56" becomes '-1234.56'::numeric::money.
        if (corvane::values::is_plain_amount(v)) return sql::quote_literal(v) + "::numeric::money";
        return sql::quote_literal(text);
    }
    default:
        // Not trimmed, because spaces can be part of a text value.
        return sql::quote_literal(text);
    }
}

gchar* corvane_brennic_helpers_database_helper_format_sql_value(Kind type, Value* value) {
    if (is_null(value)) return g_strdup("NULL");
    // A caller that does not know the column's type gets the value's own. Otherwise the given type
    // decides the form of the literal, whatever class the value has.
    if (type == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UNKNOWN || type == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DBNULL)
        type = corvane_providers_contracts_value_object_get_data_type(value);
    std::string text;
    if (CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_DATE_TIME(value)) {
        // A date-time value that holds no moment has nothing to write.
        if (!exact_date_time(value, text)) return g_strdup("NULL");
    } else if (CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_BINARY(value)) {
        // This is the hex input form of bytea: the bytes 1 and 2 give \x0102, and an empty value
        // gives \x alone.
        gchar* hex = corvane_providers_contracts_value_binary_to_hexadecimal(CORVANE_PROVIDERS_CONTRACTS_VALUE_BINARY(value));
        text = std::string("\\x") + (hex ? hex : "");
        g_free(hex);
    } else if (CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_TIME_SPAN(value)) {
        // The count and its unit form an interval text: 1500000 microseconds is read as 1.5
        // seconds.
        text = std::to_string(corvane_providers_contracts_value_time_span_get_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_TIME_SPAN(value))) +
               " microseconds";
    } else {
        text = own_text(value);
    }
    return out(corvane::brennic::helpers::pack_literal(type, text));
}

// Text for display: nothing is quoted, so it must not be pasted into a statement. A date-time
// value that holds no moment falls back to its own text here, whereas format_sql_value writes NULL
// for it.
gchar* corvane_brennic_helpers_database_helper_glib_value_to_text(Value* value, const gchar* null_text) {
    if (is_null(value)) return g_strdup(null_text ? null_text : "");
    std::string text;
    if (!exact_date_time(value, text)) text = own_text(value);
    return out(text);
}

gchar* corvane_brennic_helpers_database_helper_summary(Value* value, const gchar* null_text) {
    if (is_null(value)) return g_strdup(null_text ? null_text : "");
    if (!CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_BINARY(value)) return corvane_brennic_helpers_database_helper_glib_value_to_text(value, null_text);
    gint32 length = 0;
    // The bytes are fetched only for their length and freed at once; the summary shows the size,
    // as in "(Binary) 500 bytes", and no content.
    guint8* bytes = corvane_providers_contracts_value_binary_to_bytes(CORVANE_PROVIDERS_CONTRACTS_VALUE_BINARY(value), &length);
    g_free(bytes);
    gchar* size = g_format_size(guint64(length));
    gchar* text = g_strconcat("(Binary) ", size, nullptr);
    g_free(size);
    return text;
}

namespace {

gchar* insert_statement(const gchar* schema, const gchar* table, const gchar* const* names, gint names_count, const gchar* const* values,
                        gint values_count, bool overriding) {
    if (!table || !*table || !pairs_ok(names, names_count, values, values_count)) return out("");
    std::string text = "INSERT INTO " + qualified(schema, table);
    // PostgreSQL does not accept empty column and value lists, so a row without columns needs this
    // form. `overriding` has no effect here, as no value is given.
    if (names_count == 0) return out(text + " DEFAULT VALUES;");
    std::string cols, vals;
    for (gint i = 0; i < names_count; i++) {
        if (i) {
            cols += ", ";
            vals += ", ";
        }
        cols += sql::quote_ident(names[i]);
        vals += sql::trim(values[i]);
    }
    // write_table_rows searches a statement for " VALUES (" with exactly this spacing, so text
    // built here must keep it to be found.
    return out(text + " (" + cols + ")" + (overriding ? " OVERRIDING SYSTEM VALUE" : "") + " VALUES (" + vals + ");");
}

}  // namespace

gchar* corvane_brennic_helpers_database_helper_build_sql_insert(const gchar* schema, const gchar* table, const gchar* const* names,
                                                               gint names_count, const gchar* const* values, gint values_count) {
    return insert_statement(schema, table, names, names_count, values, values_count, false);
}

// PostgreSQL rejects an explicit value for a GENERATED ALWAYS identity column unless the statement
// says OVERRIDING SYSTEM VALUE; this variant is for restoring such values.
gchar* corvane_brennic_helpers_database_helper_build_sql_insert_overriding(const gchar* schema, const gchar* table,
                                                                          const gchar* const* names, gint names_count,
                                                                          const gchar* const* values, gint values_count) {
    return insert_statement(schema, table, names, names_count, values, values_count, true);
}

gchar* corvane_brennic_helpers_database_helper_build_sql_update(const gchar* schema, const gchar* table, const gchar* const* names,
                                                               gint names_count, const gchar* const* values, gint values_count,
                                                               const gchar* const* where_names, gint where_names_count,
                                                               const gchar* const* where_values, gint where_values_count) {
    // At least one condition is required, so the statement can never be built without a WHERE and
    // change the whole table.
    if (!table || !*table || names_count < 1 || where_names_count < 1 || !pairs_ok(names, names_count, values, values_count) ||
        !pairs_ok(where_names, where_names_count, where_values, where_values_count))
        return out("");
    std::string sets;
    for (gint i = 0; i < names_count; i++) {
        if (i) sets += ", ";
        // A null is assigned with = NULL here, which is right in SET; only the WHERE clause needs
        // IS NULL.
        sets += sql::quote_ident(names[i]) + " = " + std::string(sql::trim(values[i]));
    }
    return out("UPDATE " + qualified(schema, table) + " SET " + sets + " WHERE " +
               where_clause(where_names, where_names_count, where_values) + ";");
}

gchar* corvane_brennic_helpers_database_helper_build_sql_delete(const gchar* schema, const gchar* table,
                                                               const gchar* const* where_names, gint where_names_count,
                                                               const gchar* const* where_values, gint where_values_count) {
    // Without a condition the answer is an empty string, never a DELETE that empties the table.
    if (!table || !*table || where_names_count < 1 || !pairs_ok(where_names, where_names_count, where_values, where_values_count))
        return out("");
    return out("DELETE FROM " + qualified(schema, table) + " WHERE " + where_clause(where_names, where_names_count, where_values) +
               ";");
}
