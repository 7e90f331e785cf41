// The value factory: a value of a kind made from the text a user typed (or a default without text).
//
// Reading rules: integers read a leading number and ignore what follows it ("12abc" is 12, a text
// without digits is 0); int8 to int32 read decimal digits, the other integer kinds also "0x" hex and
// "0" octal prefixes. A number that does not fit its kind is refused with a ValueError instead of
// being cut or clamped, and so is a floating number beyond its type's range. Dates and times accept
// ISO 8601 texts, a date alone and a time of day alone; a text that is no date or time is refused
// rather than replaced by another moment.
#include "Providers/Contracts/ivalue.hpp"

#include <glib/gi18n-lib.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "Common/ref.hpp"
#include "Providers/Contracts/value_binary.hpp"
#include "Providers/Contracts/value_blob.hpp"
#include "Providers/Contracts/value_boolean.hpp"
#include "Providers/Contracts/value_date.hpp"
#include "Providers/Contracts/value_date_time.hpp"
#include "Providers/Contracts/value_decimal.hpp"
#include "Providers/Contracts/value_double.hpp"
#include "Providers/Contracts/value_error.hpp"
#include "Providers/Contracts/value_float.hpp"
#include "Providers/Contracts/value_int16.hpp"
#include "Providers/Contracts/value_int32.hpp"
#include "Providers/Contracts/value_int64.hpp"
#include "Providers/Contracts/value_int8.hpp"
#include "Providers/Contracts/value_json.hpp"
#include "Providers/Contracts/value_money.hpp"
#include "Providers/Contracts/value_null.hpp"
#include "Providers/Contracts/value_object.hpp"
#include "Providers/Contracts/value_string.hpp"
#include "Providers/Contracts/value_time.hpp"
#include "Providers/Contracts/value_time_span.hpp"
#include "Providers/Contracts/value_uint16.hpp"
#include "Providers/Contracts/value_uint32.hpp"
#include "Providers/Contracts/value_uint64.hpp"
#include "Providers/Contracts/value_uint8.hpp"
#include "Providers/Contracts/value_uuid.hpp"
#include "Providers/Contracts/value_xml.hpp"

namespace {

using IValue = CorvaneProvidersContractsIValue;
using Kind = CorvaneProvidersContractsDataType;

// The codes of refused texts: the SQLSTATEs the server gives for the same mistakes.
constexpr gint32 kOutOfRange = 22003;        // numeric_value_out_of_range
constexpr gint32 kBadDateTime = 22007;       // invalid_datetime_format

template <typename T> IValue* iv(T* value) { return CORVANE_PROVIDERS_CONTRACTS_IVALUE(value); }

std::string kind_name(Kind kind) {
    corvane::CString nick(corvane_providers_contracts_data_type_to_string(kind));
    return corvane::str_or(nick.get());
}

IValue* out_of_range(Kind kind, const char* text) {
    corvane::CString message(g_strdup_printf("value \"%s\" is out of range for type %s", text, kind_name(kind).c_str()));
    return iv(corvane_providers_contracts_value_error_new(kOutOfRange, message.get()));
}

IValue* not_a_date_time(Kind kind, const char* text) {
    corvane::CString message(g_strdup_printf("invalid input syntax for type %s: \"%s\"", kind_name(kind).c_str(), text));
    return iv(corvane_providers_contracts_value_error_new(kBadDateTime, message.get()));
}

const char* skip_space(const char* p) {
    while (g_ascii_isspace(*p)) ++p;
    return p;
}

std::string trimmed(const char* text) {
    corvane::CString copy(g_strstrip(g_strdup(text)));
    return copy.get();
}

// A signed number read like atoi (blanks, sign, decimal digits up to the first other character), but
// with its true value: nullopt when it does not fit in 64 bits.
std::optional<gint64> read_decimal(const char* text) {
    const char* p = skip_space(text);
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    guint64 magnitude = 0;
    for (; g_ascii_isdigit(*p); ++p) {
        guint digit = guint(*p - '0');
        if (magnitude > (G_MAXUINT64 - digit) / 10) return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    if (negative) {
        if (magnitude > guint64(G_MAXINT64) + 1) return std::nullopt;
        return gint64(0 - magnitude);
    }
    if (magnitude > guint64(G_MAXINT64)) return std::nullopt;
    return gint64(magnitude);
}

// int8, int16, int32: nullopt when the number is outside [min, max].
std::optional<gint64> read_small_signed(const char* text, gint64 min, gint64 max) {
    auto value = read_decimal(text);
    if (!value || *value < min || *value > max) return std::nullopt;
    return value;
}

// A signed 64-bit number with base prefixes ("0x", "0"); nullopt when it does not fit.
std::optional<gint64> read_signed64(const char* text) {
    errno = 0;
    gint64 value = g_ascii_strtoll(text, nullptr, 0);
    if (errno == ERANGE) return std::nullopt;
    return value;
}

// An unsigned number with base prefixes, at most `max`; a negative number does not fit (only -0 does).
std::optional<guint64> read_unsigned(const char* text, guint64 max) {
    const char* p = skip_space(text);
    bool negative = *p == '-';
    if (negative) ++p;
    if (negative && (*p == '-' || *p == '+')) return std::nullopt;
    errno = 0;
    guint64 value = g_ascii_strtoull(p, nullptr, 0);
    if (errno == ERANGE || value > max || (negative && value != 0)) return std::nullopt;
    return value;
}

// Floating readers: nullopt when the number is beyond the type's range (an infinity read from digits).
template <typename Reader> auto read_floating(const char* text, Reader reader) -> std::optional<decltype(reader(text))> {
    errno = 0;
    auto value = reader(text);
    if (errno == ERANGE && std::isinf(value)) return std::nullopt;
    return value;
}

// --- Dates and times -----------------------------------------------------------------------------

struct TimeOfDay {
    int hour = 0, minute = 0;
    double seconds = 0;
    std::string iso;  // "HH:MM:SS[.fraction][zone]"
    bool zoned = false;  // the text names a zone
};

// A time of day: H or HH, ":MM", optionally ":SS" with a fraction, optionally a zone (Z, +HH, +HH:MM,
// +HHMM, or with seconds +HH:MM:SS and +HHMMSS, as the server writes the offset of a local mean time).
std::optional<TimeOfDay> read_time_of_day(const std::string& s) {
    size_t i = 0, n = s.size();
    auto digits = [&](size_t min, size_t max) -> std::optional<int> {
        size_t start = i;
        int value = 0;
        while (i < n && i - start < max && g_ascii_isdigit(s[i])) value = value * 10 + (s[i++] - '0');
        if (i - start < min) return std::nullopt;
        return value;
    };
    TimeOfDay t;
    auto hour = digits(1, 2);
    if (!hour || i >= n || s[i] != ':') return std::nullopt;
    ++i;
    auto minute = digits(2, 2);
    if (!minute) return std::nullopt;
    t.hour = *hour;
    t.minute = *minute;
    std::string fraction;
    int whole = 0;
    if (i < n && s[i] == ':') {
        ++i;
        auto sec = digits(2, 2);
        if (!sec) return std::nullopt;
        whole = *sec;
        if (i < n && (s[i] == '.' || s[i] == ',')) {
            ++i;
            size_t start = i;
            while (i < n && g_ascii_isdigit(s[i])) ++i;
            if (i == start) return std::nullopt;
            fraction = s.substr(start, i - start);
        }
    }
    while (i < n && s[i] == ' ') ++i;
    std::string zone = s.substr(i);
    if (!zone.empty() && zone != "Z" && zone != "z") {
        if (zone[0] != '+' && zone[0] != '-') return std::nullopt;
        size_t j = 1, k = 0;
        for (; j < zone.size(); ++j) {
            if (g_ascii_isdigit(zone[j])) ++k;
            else if (zone[j] != ':' || (k != 2 && k != 4)) return std::nullopt;
        }
        if (k != 2 && k != 4 && k != 6) return std::nullopt;
    }
    t.zoned = !zone.empty();
    t.seconds = whole + (fraction.empty() ? 0.0 : g_ascii_strtod(("0." + fraction).c_str(), nullptr));
    char head[16];
    g_snprintf(head, sizeof head, "%02d:%02d:%02d", t.hour, t.minute, whole);
    t.iso = head;
    if (!fraction.empty()) t.iso += "." + fraction;
    t.iso += zone;
    return t;
}

struct Moment {
    std::string iso;           // a complete ISO 8601 text that GLib reads
    bool has_date = true;
    bool zoned = false;        // the text names a zone
    std::optional<TimeOfDay> time;  // set for a time of day given alone
};

// Reads a date, a date and time, or a time alone into a complete ISO 8601 text; nullopt when the text
// is none of these or names an impossible moment.
std::optional<Moment> read_moment(const char* text) {
    corvane::CString trimmed(g_strstrip(g_strdup(text)));
    std::string s = trimmed.get();
    if (s.empty()) return std::nullopt;
    Moment m;
    if (auto alone = read_time_of_day(s)) {
        m.has_date = false;
        m.iso = "2000-01-01T" + alone->iso;
        m.zoned = alone->zoned;
        m.time = alone;
    } else {
        size_t sep = s.find_first_of("Tt ");
        if (sep == std::string::npos) {
            m.iso = s + "T00:00:00";
        } else {
            size_t rest = s.find_first_not_of(' ', sep + 1);
            auto time = read_time_of_day(rest == std::string::npos ? std::string() : s.substr(rest));
            if (!time) return std::nullopt;
            m.iso = s.substr(0, sep) + "T" + time->iso;
            m.zoned = time->zoned;
        }
    }
    GTimeZone* utc = g_time_zone_new_utc();
    GDateTime* parsed = corvane::values::parse_iso8601(m.iso.c_str(), utc);
    g_time_zone_unref(utc);
    if (!parsed) return std::nullopt;
    g_date_time_unref(parsed);
    return m;
}

// Texts the server takes for a date, a date and time or a time of day that no GLib date-time holds:
// infinity and -infinity (dates and timestamps, any case), a date before the common era with or
// without a time of day ("2024-01-01 BC", the day checked against that year's calendar), a date after
// the year 9999 up to the type's last day ("5874897-12-31"), and the end of a day, 24:00:00 (a time
// of day). The text as the server reads it, the infinities in lower case;
// nullopt for any other text. A person's such text is held as its text, as the server's own texts of
// them are.
// A date (or a date and time) after the year 9999, up to the last day the server's type holds
// (5874897-12-31 for a date, 294276-12-31 23:59:59.999999 for a timestamp): the day checked against
// its year's calendar, the time of day against the clock; `s` in lower case. True when it is one.
bool late_moment(Kind kind, const std::string& s) {
    const size_t end = s.find_first_of("t ");
    const std::string day = s.substr(0, end);
    long long y = 0;
    int m = 0, d = 0, read = 0;
    if (day.find_first_not_of("0123456789-") != std::string::npos ||
        std::sscanf(day.c_str(), "%lld-%2d-%2d%n", &y, &m, &d, &read) != 3 || size_t(read) != day.size() || y <= 9999 || m < 1 ||
        m > 12)
        return false;
    const bool date = kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATE;
    if (y > (date ? 5874897 : 294276)) return false;
    const bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
    if (d < 1 || d > g_date_get_days_in_month(GDateMonth(m), GDateYear(leap ? 2000 : 2001))) return false;
    if (end == std::string::npos) return true;
    if (date) return false;
    const size_t rest = s.find_first_not_of(' ', end + 1);
    auto t = rest == std::string::npos ? std::nullopt : read_time_of_day(s.substr(rest));
    if (!t || t->hour > 23 || t->minute > 59 || t->seconds >= 60) return false;
    return true;
}

std::optional<std::string> server_moment(Kind kind, const char* text) {
    const bool time_of_day = kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIME;
    corvane::CString lowered(g_ascii_strdown(trimmed(text).c_str(), -1));
    const std::string s = lowered.get();
    if (time_of_day) {
        auto t = read_time_of_day(s);
        if (t && t->hour == 24 && t->minute == 0 && t->seconds == 0) return trimmed(text);
        return std::nullopt;
    }
    if (s == "infinity" || s == "-infinity") return s;
    if (late_moment(kind, s)) return trimmed(text);
    if (s.size() < 3 || s.compare(s.size() - 3, 3, " bc") != 0) return std::nullopt;
    std::string moment = trimmed(std::string(s, 0, s.size() - 3).c_str());
    // The calendar day: year (1 BC is the year 0 of the proleptic calendar, a leap year), month, day.
    const size_t end = moment.find_first_of("t ");
    const std::string day = moment.substr(0, end);
    int y = 0, m = 0, d = 0, read = 0;
    if (day.find_first_not_of("0123456789-") != std::string::npos ||
        std::sscanf(day.c_str(), "%d-%2d-%2d%n", &y, &m, &d, &read) != 3 || size_t(read) != day.size() || y < 1 || m < 1 || m > 12)
        return std::nullopt;
    const int year = 1 - y;
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    if (d < 1 || d > g_date_get_days_in_month(GDateMonth(m), GDateYear(leap ? 2000 : 2001))) return std::nullopt;
    if (end != std::string::npos) {
        const size_t rest = moment.find_first_not_of(' ', end + 1);
        auto t = rest == std::string::npos ? std::nullopt : read_time_of_day(moment.substr(rest));
        if (!t || t->hour > 23 || t->minute > 59 || t->seconds >= 60) return std::nullopt;
    }
    const std::string kept = trimmed(text);
    return kept.substr(0, kept.size() - 2) + "BC";
}

IValue* make_time(const char* text) {
    if (!text) {
        GDateTime* now = g_date_time_new_now_local();
        IValue* value = iv(corvane_providers_contracts_value_time_new_hms(
            g_date_time_get_hour(now), g_date_time_get_minute(now), g_date_time_get_seconds(now)));
        g_date_time_unref(now);
        return value;
    }
    auto moment = read_moment(text);
    if (!moment) return not_a_date_time(CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIME, text);
    if (moment->time)
        return iv(corvane_providers_contracts_value_time_new_hms(moment->time->hour, moment->time->minute, moment->time->seconds));
    // The time of day as written, in the zone the text names (UTC when it names none).
    GTimeZone* utc = g_time_zone_new_utc();
    GDateTime* parsed = corvane::values::parse_iso8601(moment->iso.c_str(), utc);
    g_time_zone_unref(utc);
    IValue* value = iv(corvane_providers_contracts_value_time_new_hms(
        g_date_time_get_hour(parsed), g_date_time_get_minute(parsed), g_date_time_get_seconds(parsed)));
    g_date_time_unref(parsed);
    return value;
}

IValue* make_date(Kind kind, const char* text) {
    bool day = kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATE;
    if (!text)
        return day ? iv(corvane_providers_contracts_value_date_new()) : iv(corvane_providers_contracts_value_date_time_new());
    auto moment = read_moment(text);
    if (!moment || !moment->has_date) return not_a_date_time(kind, text);
    return day ? iv(corvane_providers_contracts_value_date_new_iso8601(moment->iso.c_str()))
               : iv(corvane_providers_contracts_value_date_time_new_iso8601(moment->iso.c_str()));
}

}  // namespace

IValue* corvane_providers_contracts_ivalue_factory(Kind kind, const gchar* text) {
    const char* t = text ? text : "";
    switch (kind) {
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DBNULL:
        return iv(corvane_providers_contracts_value_null_new());
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN:
        return iv(corvane_providers_contracts_value_boolean_new(std::strcmp(t, "true") == 0));
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT8: {
        auto v = read_small_signed(t, G_MININT8, G_MAXINT8);
        return v ? iv(corvane_providers_contracts_value_int8_new(gint8(*v))) : out_of_range(kind, t);
    }
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT16: {
        auto v = read_small_signed(t, G_MININT16, G_MAXINT16);
        return v ? iv(corvane_providers_contracts_value_int16_new(gint16(*v))) : out_of_range(kind, t);
    }
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32: {
        auto v = read_small_signed(t, G_MININT32, G_MAXINT32);
        return v ? iv(corvane_providers_contracts_value_int32_new(gint32(*v))) : out_of_range(kind, t);
    }
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT64: {
        auto v = read_signed64(t);
        return v ? iv(corvane_providers_contracts_value_int64_new(*v)) : out_of_range(kind, t);
    }
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT8: {
        auto v = read_unsigned(t, G_MAXUINT8);
        return v ? iv(corvane_providers_contracts_value_uint8_new(guint8(*v))) : out_of_range(kind, t);
    }
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT16: {
        auto v = read_unsigned(t, G_MAXUINT16);
        return v ? iv(corvane_providers_contracts_value_uint16_new(guint16(*v))) : out_of_range(kind, t);
    }
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT32: {
        auto v = read_unsigned(t, G_MAXUINT32);
        return v ? iv(corvane_providers_contracts_value_uint32_new(guint32(*v))) : out_of_range(kind, t);
    }
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT64: {
        auto v = read_unsigned(t, G_MAXUINT64);
        return v ? iv(corvane_providers_contracts_value_uint64_new(*v)) : out_of_range(kind, t);
    }
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_MONEY: {
        // A double, so that the cents of large amounts survive; the locale's decimal separator applies.
        auto v = read_floating(t, [](const char* s) { return std::strtod(s, nullptr); });
        return v ? iv(corvane_providers_contracts_value_money_new(*v)) : out_of_range(kind, t);
    }
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DECIMAL: {
        auto v = read_floating(t, [](const char* s) { return g_ascii_strtod(s, nullptr); });
        return v ? iv(corvane_providers_contracts_value_decimal_new(*v)) : out_of_range(kind, t);
    }
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_FLOAT: {
        auto v = read_floating(t, [](const char* s) { return std::strtof(s, nullptr); });
        return v ? iv(corvane_providers_contracts_value_float_new(*v)) : out_of_range(kind, t);
    }
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DOUBLE: {
        auto v = read_floating(t, [](const char* s) { return g_ascii_strtod(s, nullptr); });
        return v ? iv(corvane_providers_contracts_value_double_new(*v)) : out_of_range(kind, t);
    }
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATE:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATETIME:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIMESTAMP:
        return make_date(kind, text);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIME:
        return make_time(text);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIMESPAN: {
        auto v = read_signed64(t);
        return v ? iv(corvane_providers_contracts_value_time_span_new_interval(0, *v)) : out_of_range(kind, t);
    }
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING:
        return iv(corvane_providers_contracts_value_string_new(t));
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UUID:
        return iv(corvane_providers_contracts_value_uuid_new_uuid(t));
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_JSON:
        return iv(corvane_providers_contracts_value_json_new(t));
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BINARY:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BLOB: {
        size_t length = std::strlen(t);
        if (length > size_t(G_MAXINT32)) return out_of_range(kind, "(text)");
        auto* bytes = reinterpret_cast<const guint8*>(t);
        return kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BINARY
                   ? iv(corvane_providers_contracts_value_binary_new(bytes, gint32(length)))
                   : iv(corvane_providers_contracts_value_blob_new(bytes, gint32(length)));
    }
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_OBJECT:
        return iv(corvane_providers_contracts_value_object_new());
    default:
        // Kinds without a reading of their own keep the text unchanged.
        return iv(corvane_providers_contracts_value_xml_new(t));
    }
}

// --- Texts typed by a person -------------------------------------------------------------------------

namespace {

// The typed text as a message quotes it: on one line, and not endless.
std::string quoted_text(const char* text) {
    std::string shown;
    for (const char* p = text; *p; ++p) shown += (*p == '\n' || *p == '\r' || *p == '\t') ? ' ' : *p;
    constexpr glong kLongest = 60;
    if (g_utf8_validate(shown.c_str(), -1, nullptr) && g_utf8_strlen(shown.c_str(), -1) > kLongest)
        shown = std::string(shown.c_str(), size_t(g_utf8_offset_to_pointer(shown.c_str(), kLongest) - shown.c_str())) + "…";
    return shown;
}

IValue* refuse(GError** error, const char* format, const char* text) {
    g_set_error(error, G_IO_ERROR, G_IO_ERROR_INVALID_DATA, format, quoted_text(text).c_str());
    return nullptr;
}

IValue* refuse_range(GError** error, const char* text, const std::string& low, const std::string& high) {
    g_set_error(error, G_IO_ERROR, G_IO_ERROR_INVALID_DATA, _("“%s” is outside the range this column holds (%s to %s)"),
                quoted_text(text).c_str(), low.c_str(), high.c_str());
    return nullptr;
}

// A whole number as the server reads one: blanks around it, a sign, decimal digits and nothing else.
// `negative` and `magnitude` are set when the digits fit in 64 bits; false when the text is no number.
bool whole_number(const std::string& s, bool& negative, guint64& magnitude, bool& fits) {
    size_t i = 0;
    negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i == s.size()) return false;
    magnitude = 0;
    fits = true;
    for (; i < s.size(); ++i) {
        if (!g_ascii_isdigit(s[i])) return false;
        guint digit = guint(s[i] - '0');
        if (magnitude > (G_MAXUINT64 - digit) / 10) fits = false;
        else magnitude = magnitude * 10 + digit;
    }
    return true;
}

IValue* typed_signed(Kind kind, const char* text, gint64 low, gint64 high, GError** error) {
    bool negative = false, fits = true;
    guint64 magnitude = 0;
    if (!whole_number(trimmed(text), negative, magnitude, fits)) return refuse(error, _("“%s” is not a whole number"), text);
    const guint64 limit = negative ? guint64(-(low + 1)) + 1 : guint64(high);
    if (!fits || magnitude > limit) return refuse_range(error, text, std::to_string(low), std::to_string(high));
    const gint64 value = negative ? gint64(0 - magnitude) : gint64(magnitude);
    switch (kind) {
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT8: return iv(corvane_providers_contracts_value_int8_new(gint8(value)));
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT16: return iv(corvane_providers_contracts_value_int16_new(gint16(value)));
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32: return iv(corvane_providers_contracts_value_int32_new(gint32(value)));
    default: return iv(corvane_providers_contracts_value_int64_new(value));
    }
}

IValue* typed_unsigned(Kind kind, const char* text, guint64 high, GError** error) {
    bool negative = false, fits = true;
    guint64 magnitude = 0;
    if (!whole_number(trimmed(text), negative, magnitude, fits)) return refuse(error, _("“%s” is not a whole number"), text);
    if (!fits || magnitude > high || (negative && magnitude != 0)) return refuse_range(error, text, "0", std::to_string(high));
    switch (kind) {
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT8: return iv(corvane_providers_contracts_value_uint8_new(guint8(magnitude)));
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT16: return iv(corvane_providers_contracts_value_uint16_new(guint16(magnitude)));
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT32: return iv(corvane_providers_contracts_value_uint32_new(guint32(magnitude)));
    default: return iv(corvane_providers_contracts_value_uint64_new(magnitude));
    }
}

// A number as the server's floating and numeric types read one: a sign, digits with a point, an
// exponent; or NaN or an infinity in any case.
bool written_number(const std::string& s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::string rest = s.substr(i);
    corvane::CString lower(g_ascii_strdown(rest.c_str(), -1));
    for (const char* word : {"nan", "inf", "infinity"})
        if (std::strcmp(lower.get(), word) == 0) return i == 0 || std::strcmp(word, "nan") != 0;
    size_t digits = 0;
    while (i < s.size() && g_ascii_isdigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && g_ascii_isdigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t exponent = 0;
        while (i < s.size() && g_ascii_isdigit(s[i])) ++i, ++exponent;
        if (exponent == 0) return false;
    }
    return i == s.size();
}

IValue* typed_number(Kind kind, const char* text, IValue* replaced, const corvane::values::MoneyFormat& money, GError** error) {
    const std::string s = trimmed(text);
    if (kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_MONEY) {
        // An amount of money as written, to the last digit, read so that it can never be another
        // amount; a text only the server's own monetary format reads is left to the server.
        corvane::values::MoneyFormat format = money;
        if (format.scale < 0 && replaced && CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_MONEY(replaced))
            format.scale = corvane::values::money_scale(CORVANE_PROVIDERS_CONTRACTS_VALUE_MONEY(replaced));
        const int scale = format.scale;
        std::string amount, reason;
        switch (corvane::values::typed_amount(s, format, amount, reason)) {
        case corvane::values::TypedAmount::Amount: {
            auto* value = corvane_providers_contracts_value_money_new_amount(amount.c_str());
            corvane::values::set_money_scale(value, scale);
            return iv(value);
        }
        case corvane::values::TypedAmount::Server: return iv(corvane_providers_contracts_value_xml_new(text));
        case corvane::values::TypedAmount::Refused: break;
        }
        g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_INVALID_DATA, reason.c_str());
        return nullptr;
    }
    if (written_number(s)) return iv(corvane_providers_contracts_value_double_new_text(s.c_str()));
    return refuse(error, _("“%s” is not a number (decimals are written with a point, as in 1.5)"), text);
}

// The forms of true and false the server accepts (any case, blanks around them).
std::optional<bool> typed_truth(const char* text) {
    corvane::CString lower(g_ascii_strdown(trimmed(text).c_str(), -1));
    const std::string s = lower.get();
    if (s.empty()) return std::nullopt;
    auto prefix_of = [&](const char* word, size_t least) { return s.size() >= least && std::string(word).compare(0, s.size(), s) == 0; };
    if (prefix_of("true", 1) || prefix_of("yes", 1) || s == "on" || s == "1") return true;
    if (prefix_of("false", 1) || prefix_of("no", 1) || prefix_of("off", 2) || s == "0") return false;
    return std::nullopt;
}

// A moment typed without a zone means that wall-clock time in the session's zone, as psql reads it,
// whatever zone the value it replaces was shown in (that zone's offset may differ at the new date):
// its wall-clock time is held in UTC, with its zone marked as not named, and the server reads it.
IValue* typed_moment(Kind kind, const char* text, GError** error) {
    const bool day = kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATE;
    const bool time_of_day = kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIME;
    if (auto kept = server_moment(kind, text)) return iv(corvane_providers_contracts_value_string_new(kept->c_str()));
    auto moment = read_moment(text);
    if (!moment || (!time_of_day && !moment->has_date)) {
        if (day) return refuse(error, _("“%s” is not a date (write it as 2024-06-01)"), text);
        if (time_of_day) return refuse(error, _("“%s” is not a time of day (write it as 13:45:00)"), text);
        return refuse(error, _("“%s” is not a date and time (write it as 2024-06-01 13:45:00)"), text);
    }
    GTimeZone* utc = g_time_zone_new_utc();
    GDateTime* parsed = corvane::values::parse_iso8601(moment->iso.c_str(), utc);
    g_time_zone_unref(utc);
    if (!parsed) return refuse(error, _("“%s” is not a date and time (write it as 2024-06-01 13:45:00)"), text);
    IValue* value;
    if (day) {
        value = iv(corvane_providers_contracts_value_date_new_dmy(g_date_time_get_year(parsed), g_date_time_get_month(parsed),
                                                                 g_date_time_get_day_of_month(parsed)));
    } else {
        // The moment as typed: its fraction of a second and its zone are part of it.
        value = time_of_day ? iv(corvane_providers_contracts_value_time_new_time(parsed))
                            : iv(corvane_providers_contracts_value_date_time_new_datetime(parsed));
        corvane_providers_contracts_value_date_time_set_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_DATE_TIME(value), parsed);
        corvane_providers_contracts_value_date_time_set_zone_named(CORVANE_PROVIDERS_CONTRACTS_VALUE_DATE_TIME(value), moment->zoned);
        // A zone typed with it is part of its text, as the server's own text of such a moment has it.
        corvane::values::set_offset_shown(CORVANE_PROVIDERS_CONTRACTS_VALUE_DATE_TIME(value), moment->zoned);
    }
    g_date_time_unref(parsed);
    return value;
}

// Bytes typed as the server reads a bytea literal: "\x" followed by pairs of hexadecimal digits
// (blanks, tabs and line ends between the pairs), or else the escape form, where "\\" is a
// backslash, a backslash and three octal digits (\000 to \377) any byte, and every other byte is
// itself. A text the server would refuse is refused.
IValue* typed_bytes(Kind kind, const char* text, GError** error) {
    std::string bytes;
    const char* p = text;
    if (p[0] == '\\' && (p[1] == 'x' || p[1] == 'X')) {
        for (p += 2; *p;) {
            if (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') {
                ++p;
                continue;
            }
            const int high = g_ascii_xdigit_value(*p++);
            const int low = *p ? g_ascii_xdigit_value(*p) : 0;
            if (high < 0 || low < 0) {
                const char bad[2] = {high < 0 ? p[-1] : *p, '\0'};
                if (g_ascii_isspace(bad[0]))
                    return refuse(error, _("“%s” is not binary data: its hexadecimal digits go in pairs, with blanks only between the pairs"),
                                  text);
                if (!g_ascii_isprint(bad[0]))
                    return refuse(error, _("“%s” is not binary data: after \\x it holds only hexadecimal digits"), text);
                g_set_error(error, G_IO_ERROR, G_IO_ERROR_INVALID_DATA, _("“%s” is not binary data: “%s” is not a hexadecimal digit"),
                            quoted_text(text).c_str(), bad);
                return nullptr;
            }
            if (!*p) return refuse(error, _("“%s” is not binary data: it has an odd number of hexadecimal digits"), text);
            ++p;
            bytes.push_back(char(high << 4 | low));
        }
    } else {
        auto octal = [](char c, char highest) { return c >= '0' && c <= highest; };
        while (*p) {
            if (*p != '\\') {
                bytes.push_back(*p++);
            } else if (p[1] == '\\') {
                bytes.push_back('\\');
                p += 2;
            } else if (octal(p[1], '3') && octal(p[2], '7') && octal(p[3], '7')) {
                bytes.push_back(char((p[1] - '0') << 6 | (p[2] - '0') << 3 | (p[3] - '0')));
                p += 4;
            } else {
                return refuse(error,
                              _("“%s” is not binary data: a backslash begins \\x and hexadecimal digits, a second backslash, "
                                "or three octal digits (\\000 to \\377)"),
                              text);
            }
        }
    }
    if (bytes.size() > size_t(G_MAXINT32)) return refuse(error, _("“%s” is longer than a binary value holds"), text);
    auto* data = reinterpret_cast<const guint8*>(bytes.data());
    return kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BLOB ? iv(corvane_providers_contracts_value_blob_new(data, gint32(bytes.size())))
                                                              : iv(corvane_providers_contracts_value_binary_new(data, gint32(bytes.size())));
}

}  // namespace

IValue* corvane_providers_contracts_ivalue_from_typed_text(Kind kind, const gchar* text, IValue* replaced, GError** error) {
    return corvane::values::from_typed_text(kind, text, replaced, corvane::values::MoneyFormat{}, error);
}

IValue* corvane::values::from_typed_text(Kind kind, const gchar* text, IValue* replaced, const MoneyFormat& money, GError** error) {
    g_return_val_if_fail(text != NULL, nullptr);
    switch (kind) {
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN: {
        auto truth = typed_truth(text);
        if (!truth) return refuse(error, _("“%s” is neither true nor false (write true, false, yes, no, on, off, 1 or 0)"), text);
        return iv(corvane_providers_contracts_value_boolean_new(*truth));
    }
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT8: return typed_signed(kind, text, G_MININT8, G_MAXINT8, error);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT16: return typed_signed(kind, text, G_MININT16, G_MAXINT16, error);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32: return typed_signed(kind, text, G_MININT32, G_MAXINT32, error);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT64: return typed_signed(kind, text, G_MININT64, G_MAXINT64, error);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT8: return typed_unsigned(kind, text, G_MAXUINT8, error);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT16: return typed_unsigned(kind, text, G_MAXUINT16, error);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT32: return typed_unsigned(kind, text, G_MAXUINT32, error);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT64: return typed_unsigned(kind, text, G_MAXUINT64, error);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_MONEY:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DECIMAL:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_FLOAT:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DOUBLE:
        return typed_number(kind, text, replaced, money, error);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATE:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIME:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATETIME:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIMESTAMP:
        return typed_moment(kind, text, error);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BINARY:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BLOB:
        return typed_bytes(kind, text, error);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIMESPAN:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_OBJECT:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DBNULL:
        // Intervals, network addresses and the other kinds without a reading of their own here: the
        // text as typed, for the server to read.
        return iv(corvane_providers_contracts_value_xml_new(text));
    default:
        // Texts, uuid, json, enums, arrays, unknown types: as the factory keeps them.
        return corvane_providers_contracts_ivalue_factory(kind, text);
    }
}
