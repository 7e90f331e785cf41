/*
 * Keeps one GDateTime, or nothing, with two flags on how its zone is treated, and turns it into
 * text, GValues and copies. Constructors obtain a moment from the clock, a given GDateTime, ISO
 * text or UTC components and hand it to date_time_take, so a failed read ends as a value holding
 * null. Text is built in stages, format_with_year, then with_fraction, then with_offset, and a
 * null passes through them. A clone first asks clone_wall_clock, which preserves zone and flags,
 * and converts to the local zone only when that declines.
 */
#include "Providers/Contracts/value_date_time.hpp"
#include "Common/local_zone.hpp"

#include <cstring>
#include <string>

#include "Common/private.hpp"
#include "Common/ref.hpp"

struct CorvaneProvidersContractsValueDateTimePrivate {
    // An owned reference or null. It is released when set_itsvalue replaces it and in finalize.
    GDateTime* held = nullptr;
    bool zone_named = true;  // false: a wall-clock time, held in UTC, of the zone it is written to
    bool offset_shown = false;  // the zone's offset is part of the text
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneProvidersContractsValueDateTime, corvane_providers_contracts_value_date_time,
                           CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneProvidersContractsValueDateTime, corvane_providers_contracts_value_date_time)

enum { PROP_0, PROP_ITSVALUE, N_PROPS };
static GParamSpec* props[N_PROPS];

#define VDT(o) CORVANE_PROVIDERS_CONTRACTS_VALUE_DATE_TIME(o)

namespace corvane::values {

namespace {

// A date-time whose zone's offset has seconds ("1883-06-01T17:41:16+05:41:16", as the server writes a
// moment of a zone's local mean time, or "+054116"), which GLib's reader does not take: the text
// before the offset read in a zone of that very offset. Null for any other text.
GDateTime* with_offset_seconds(const std::string& text) {
    // An offset can only follow the time of day, so the last sign must lie after the first T or
    // blank. In "2024-01-05 10:00:00" the last sign is the dash at index 7, before the blank at
    // index 10, and the text is turned down.
    const size_t time = text.find_first_of("Tt ");
    const size_t sign = text.find_last_of("+-");
    if (time == std::string::npos || sign == std::string::npos || sign < time) return nullptr;
    // Colons are skipped, so "+05:41:16" and "+054116" both give "054116". Any other character
    // after the sign, such as a trailing Z, ends the attempt.
    std::string digits;
    for (size_t i = sign + 1; i < text.size(); ++i) {
        if (g_ascii_isdigit(text[i])) digits += text[i];
        else if (text[i] != ':') return nullptr;
    }
    // Six digits mean hours, minutes and seconds. An offset such as "+05:30" has four and belongs
    // to GLib's reader, which parse_iso8601 tries first.
    if (digits.size() != 6) return nullptr;
    // The identifier is rebuilt with colons whichever way the text wrote it.
    // g_time_zone_new_identifier gives null for one it cannot use, where g_time_zone_new would
    // fall back to UTC and shift the moment.
    const std::string zone_id = text.substr(sign, 1) + digits.substr(0, 2) + ":" + digits.substr(2, 2) + ":" + digits.substr(4, 2);
    GTimeZone* zone = g_time_zone_new_identifier(zone_id.c_str());
    if (!zone) return nullptr;
    // With the offset cut off, the text names no zone and the one passed in applies: 17:41:16 at
    // +05:41:16 is 12:00:00 UTC.
    GDateTime* parsed = g_date_time_new_from_iso8601(text.substr(0, sign).c_str(), zone);
    g_time_zone_unref(zone);
    return parsed;
}

}  // namespace

// The text must not be null; the constructors that call this check it beforehand. The readers are
// tried in order: GLib's own, then the one for offsets with seconds, then the day alone. The
// caller owns the result and keeps its reference to default_zone.
GDateTime* parse_iso8601(const gchar* text, GTimeZone* default_zone) {
    // g_strstrip edits its argument in place, hence the duplicate.
    CString trimmed(g_strstrip(g_strdup(text)));
    if (GDateTime* parsed = g_date_time_new_from_iso8601(trimmed.get(), default_zone)) return parsed;
    if (GDateTime* parsed = with_offset_seconds(trimmed.get())) return parsed;
    // A date column prints the day alone; GLib's reader wants a time of day as well.
    if (trimmed.get()[0] != '\0' && !std::strpbrk(trimmed.get(), "Tt ")) {
        // Only a text without T or blank gets here, so a malformed date-time never gains a second
        // time part. "2024-05-01" is read as "2024-05-01T00:00:00".
        CString midnight(g_strconcat(trimmed.get(), "T00:00:00", nullptr));
        return g_date_time_new_from_iso8601(midnight.get(), default_zone);
    }
    return nullptr;
}

// Writes the field directly, so no "itsvalue" notification goes out, and both flags keep their
// defaults until a caller changes them.
CorvaneProvidersContractsValueDateTime* date_time_take(GType object_type, GDateTime* owned) {
    auto* self = VDT(corvane_providers_contracts_value_object_construct(object_type));
    priv(self)->held = owned;
    return self;
}

gchar* format_with_year(CorvaneProvidersContractsValueDateTime* value, const gchar* rest) {
    GDateTime* held = corvane_providers_contracts_value_date_time_get_itsvalue(value);
    if (!held) return nullptr;
    // GLib writes the year with as many digits as it has: the year 1 would read back as 2001.
    CString tail(g_date_time_format(held, rest));
    // The pattern in rest brings its own separator, so "-%m-%d" gives "0001-02-03" for 3 February
    // of the year 1. If GLib cannot format the pattern, the year stands alone.
    return g_strdup_printf("%04d%s", g_date_time_get_year(held), tail ? tail.get() : "");
}

CorvaneProvidersContractsIValue* clone_wall_clock(GType object_type, CorvaneProvidersContractsValueDateTime* value) {
    // With both flags at their defaults the zone need not be kept, and null tells the caller to
    // make the copy its own way. One flag off its default is enough for an exact copy.
    if (priv(value)->zone_named && !priv(value)->offset_shown) return nullptr;
    GDateTime* held = priv(value)->held;
    // A GDateTime never changes, so the copy can share it by reference. The flags are set
    // afterwards because date_time_take starts with the defaults.
    auto* copy = date_time_take(object_type, held ? g_date_time_ref(held) : nullptr);
    priv(copy)->zone_named = priv(value)->zone_named;
    priv(copy)->offset_shown = priv(value)->offset_shown;
    return CORVANE_PROVIDERS_CONTRACTS_IVALUE(copy);
}

// A null value counts as one that shows no offset, and setting the flag on null does nothing.
bool offset_shown(CorvaneProvidersContractsValueDateTime* value) { return value && priv(value)->offset_shown; }
void set_offset_shown(CorvaneProvidersContractsValueDateTime* value, bool shown) {
    if (value) priv(value)->offset_shown = shown;
}

gchar* with_offset(gchar* text, GDateTime* datetime) {
    // The untouched text goes back to the caller when there is no date-time, so ownership works
    // the same on each path: the argument is given up and the result is the caller's to free.
    if (!text || !datetime) return text;
    gint64 offset = g_date_time_get_utc_offset(datetime) / G_TIME_SPAN_SECOND;
    const char sign = offset < 0 ? '-' : '+';
    // The sign is already stored, so the divisions work on a positive number. For -12600 seconds
    // they give 3 and 30, printed as "-03:30"; left negative, the minutes would carry a minus sign
    // of their own.
    if (offset < 0) offset = -offset;
    gchar zone[24];
    // The shortest form that loses nothing is chosen: 20476 seconds give "+05:41:16", 19800 give
    // "+05:30" and 0 gives "+00".
    if (offset % 60) g_snprintf(zone, sizeof zone, "%c%02d:%02d:%02d", sign, int(offset / 3600), int(offset / 60 % 60), int(offset % 60));
    else if (offset % 3600) g_snprintf(zone, sizeof zone, "%c%02d:%02d", sign, int(offset / 3600), int(offset / 60 % 60));
    else g_snprintf(zone, sizeof zone, "%c%02d", sign, int(offset / 3600));
    gchar* out = g_strconcat(text, zone, nullptr);
    g_free(text);
    return out;
}

gchar* with_fraction(gchar* text, GDateTime* datetime) {
    const gint usec = datetime ? g_date_time_get_microsecond(datetime) : 0;
    // Whole seconds leave here, so the digits below contain at least one that is not zero.
    if (!text || usec <= 0) return text;
    gchar digits[8];
    // Padding to six digits keeps the leading zeros that give the fraction its size: 1500
    // microseconds become "001500" and then ".0015", while 500000 become ".5".
    g_snprintf(digits, sizeof digits, "%06d", usec);
    for (int i = 5; i > 0 && digits[i] == '0'; --i) digits[i] = '\0';
    gchar* out = g_strconcat(text, ".", digits, nullptr);
    g_free(text);
    return out;
}

}  // namespace corvane::values

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    // g_value_set_boxed takes a reference of its own, so the value keeps the one it holds.
    if (id == PROP_ITSVALUE) g_value_set_boxed(value, priv(VDT(obj))->held);
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    if (id == PROP_ITSVALUE)
        corvane_providers_contracts_value_date_time_set_itsvalue(VDT(obj), static_cast<GDateTime*>(g_value_get_boxed(value)));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void finalize(GObject* obj) {
    auto* p = priv(VDT(obj));
    // The held moment is a plain pointer, so its reference must be dropped before the private data
    // is destroyed. The parent's finalize comes last, as GObject requires.
    if (p->held) g_date_time_unref(p->held);
    corvane::priv_destroy(p);
    G_OBJECT_CLASS(corvane_providers_contracts_value_date_time_parent_class)->finalize(obj);
}

static void corvane_providers_contracts_value_date_time_class_init(CorvaneProvidersContractsValueDateTimeClass* klass) {
    auto* vc = CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT_CLASS(klass);
    // Whole seconds in the local zone; a value that holds nothing gives a GValue without a date-time.
    vc->to_value = [](CorvaneProvidersContractsValueObject* s, GValue* r) {
        g_value_init(r, G_TYPE_DATE_TIME);
        // The new date-time passes to the GValue without an extra reference. It is rebuilt from
        // Unix seconds, which carry neither the microseconds nor the held zone.
        if (GDateTime* held = priv(VDT(s))->held)
            g_value_take_boxed(r, g_date_time_new_from_unix_local(g_date_time_to_unix(held)));
    };
    vc->to_string = [](CorvaneProvidersContractsValueObject* s) {
        // Fractions of a second are part of the value: shown, so that an edit keeps them.
        gchar* text = corvane::values::with_fraction(corvane::values::format_with_year(VDT(s), "-%m-%d %H:%M:%S"), priv(VDT(s))->held);
        // The offset goes behind the fraction, as in "2024-01-01 10:00:00.5+05:30". A null text
        // comes through both helpers unchanged, so the next line alone handles a value that holds
        // nothing.
        if (priv(VDT(s))->offset_shown) text = corvane::values::with_offset(text, priv(VDT(s))->held);
        return text ? text : g_strdup("(NULL)");
    };
    vc->clone = [](CorvaneProvidersContractsValueObject* s) {
        // This must come before the conversion below. A time typed as 10:00:00 without a zone is
        // held in UTC, and in a local zone at +02:00 the conversion would turn it into 12:00:00.
        if (auto* same = corvane::values::clone_wall_clock(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_DATE_TIME, VDT(s))) return same;
        GDateTime* held = priv(VDT(s))->held;
        // The null case is separate because the date-time constructor refuses null and would
        // return no value at all.
        auto* copy = held ? corvane_providers_contracts_value_date_time_new_datetime(held)
                          : corvane::values::date_time_take(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_DATE_TIME, nullptr);
        return CORVANE_PROVIDERS_CONTRACTS_IVALUE(copy);
    };
    vc->get_name = [](CorvaneProvidersContractsValueObject*) -> const gchar* { return "datetime"; };
    vc->get_data_type = [](CorvaneProvidersContractsValueObject*) { return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATETIME; };
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->finalize = finalize;
    // G_PARAM_EXPLICIT_NOTIFY leaves notification to set_itsvalue, which property writes and
    // direct calls both go through.
    props[PROP_ITSVALUE] = g_param_spec_boxed("itsvalue", "itsvalue", "itsvalue", G_TYPE_DATE_TIME,
                                              GParamFlags(G_PARAM_READWRITE | G_PARAM_EXPLICIT_NOTIFY | G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_providers_contracts_value_date_time_init(CorvaneProvidersContractsValueDateTime* self) {
    // zone_named starts as true, which the zero-filled private memory from GObject would not give
    // by itself.
    corvane::priv_construct(priv(self));
}

// The type parameter lets a derived class build itself through this code, as the date value does
// with its own type.
CorvaneProvidersContractsValueDateTime* corvane_providers_contracts_value_date_time_construct(GType object_type) {
    return corvane::values::date_time_take(object_type, corvane::local_now());
}
CorvaneProvidersContractsValueDateTime* corvane_providers_contracts_value_date_time_new(void) {
    return corvane_providers_contracts_value_date_time_construct(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_DATE_TIME);
}

CorvaneProvidersContractsValueDateTime* corvane_providers_contracts_value_date_time_construct_datetime(GType object_type,
                                                                                                     GDateTime* datetime) {
    g_return_val_if_fail(datetime != NULL, nullptr);
    return corvane::values::date_time_take(object_type, corvane::to_local(datetime));
}
CorvaneProvidersContractsValueDateTime* corvane_providers_contracts_value_date_time_new_datetime(GDateTime* datetime) {
    return corvane_providers_contracts_value_date_time_construct_datetime(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_DATE_TIME,
                                                                         datetime);
}

CorvaneProvidersContractsValueDateTime* corvane_providers_contracts_value_date_time_construct_iso8601(GType object_type,
                                                                                                    const gchar* datetime) {
    // A null text gives no object, whereas an unreadable text gives an object that holds nothing.
    g_return_val_if_fail(datetime != NULL, nullptr);
    GTimeZone* utc = g_time_zone_new_utc();
    GDateTime* parsed = corvane::values::parse_iso8601(datetime, utc);
    g_time_zone_unref(utc);
    // Neither flag is set from the text: zone_named stays true even when the UTC default was used,
    // and a caller that wants it otherwise sets it afterwards.
    return corvane::values::date_time_take(object_type, parsed);
}
CorvaneProvidersContractsValueDateTime* corvane_providers_contracts_value_date_time_new_iso8601(const gchar* datetime) {
    return corvane_providers_contracts_value_date_time_construct_iso8601(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_DATE_TIME,
                                                                        datetime);
}

CorvaneProvidersContractsValueDateTime* corvane_providers_contracts_value_date_time_construct_utc(GType object_type, gint32 year,
                                                                                                gint32 month, gint32 day,
                                                                                                gint32 hour, gint32 minute,
                                                                                                gint32 seconds) {
    // GLib gives no date-time for components that make no moment.
    return corvane::values::date_time_take(object_type, g_date_time_new_utc(year, month, day, hour, minute, seconds));
}
CorvaneProvidersContractsValueDateTime* corvane_providers_contracts_value_date_time_new_utc(gint32 year, gint32 month, gint32 day,
                                                                                          gint32 hour, gint32 minute,
                                                                                          gint32 seconds) {
    return corvane_providers_contracts_value_date_time_construct_utc(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_DATE_TIME, year, month,
                                                                    day, hour, minute, seconds);
}

gchar* corvane_providers_contracts_value_date_time_format(CorvaneProvidersContractsValueDateTime* self, const gchar* format) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(format != NULL, nullptr);
    GDateTime* held = priv(self)->held;
    // This hands the pattern straight to GLib, so the four-digit year, the fraction and the offset
    // flag of the text form play no part. The caller frees the result.
    return held ? g_date_time_format(held, format) : nullptr;
}

GDateTime* corvane_providers_contracts_value_date_time_get_itsvalue(CorvaneProvidersContractsValueDateTime* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    // The pointer is borrowed and may die with the next set_itsvalue or with the value, so a
    // caller that keeps it longer must take a reference.
    return priv(self)->held;
}

gboolean corvane_providers_contracts_value_date_time_get_zone_named(CorvaneProvidersContractsValueDateTime* self) {
    g_return_val_if_fail(self != NULL, TRUE);
    return priv(self)->zone_named;
}

void corvane_providers_contracts_value_date_time_set_zone_named(CorvaneProvidersContractsValueDateTime* self, gboolean named) {
    g_return_if_fail(self != NULL);
    // Only the flag changes: the held moment is not converted and no notification goes out.
    priv(self)->zone_named = named;
}

void corvane_providers_contracts_value_date_time_set_itsvalue(CorvaneProvidersContractsValueDateTime* self, GDateTime* datetime) {
    g_return_if_fail(self != NULL);
    auto* p = priv(self);
    // The new reference is taken before the old one is dropped. If the caller passes the moment
    // already held and no one else references it, the other order would free it before it is
    // stored. Null empties the value, and the flags stay as they were.
    if (datetime) g_date_time_ref(datetime);
    if (p->held) g_date_time_unref(p->held);
    p->held = datetime;
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_ITSVALUE]);
}
