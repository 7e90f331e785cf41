#pragma once

#include "Providers/Contracts/value_object.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_DATE_TIME (corvane_providers_contracts_value_date_time_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneProvidersContractsValueDateTime, corvane_providers_contracts_value_date_time,
                         CORVANE_PROVIDERS_CONTRACTS, VALUE_DATE_TIME, CorvaneProvidersContractsValueObject)

// A point in time; holds a GDateTime (with its zone) or, after invalid input, nothing.
struct _CorvaneProvidersContractsValueDateTimeClass {
    CorvaneProvidersContractsValueObjectClass parent_class;
    gpointer padding[4];
};

// The present moment in the local zone.
CorvaneProvidersContractsValueDateTime* corvane_providers_contracts_value_date_time_new(void);
CorvaneProvidersContractsValueDateTime* corvane_providers_contracts_value_date_time_construct(GType object_type);
// The given moment converted to the local zone; the caller keeps its reference.
CorvaneProvidersContractsValueDateTime* corvane_providers_contracts_value_date_time_new_datetime(GDateTime* datetime);
CorvaneProvidersContractsValueDateTime* corvane_providers_contracts_value_date_time_construct_datetime(GType object_type,
                                                                                                     GDateTime* datetime);
// An ISO 8601 text, kept in the zone it names (UTC when it names none). A text that is no date-time
// gives a value that holds nothing.
CorvaneProvidersContractsValueDateTime* corvane_providers_contracts_value_date_time_new_iso8601(const gchar* datetime);
CorvaneProvidersContractsValueDateTime* corvane_providers_contracts_value_date_time_construct_iso8601(GType object_type,
                                                                                                    const gchar* datetime);
// Calendar components in UTC; components that make no moment give a value that holds nothing.
CorvaneProvidersContractsValueDateTime* corvane_providers_contracts_value_date_time_new_utc(gint32 year, gint32 month, gint32 day,
                                                                                          gint32 hour, gint32 minute,
                                                                                          gint32 seconds);
CorvaneProvidersContractsValueDateTime* corvane_providers_contracts_value_date_time_construct_utc(GType object_type, gint32 year,
                                                                                                gint32 month, gint32 day,
                                                                                                gint32 hour, gint32 minute,
                                                                                                gint32 seconds);

// g_date_time_format of the held moment in its own zone; null when the value holds nothing.
gchar* corvane_providers_contracts_value_date_time_format(CorvaneProvidersContractsValueDateTime* self, const gchar* format);
// The held moment without a new reference (may be null).
GDateTime* corvane_providers_contracts_value_date_time_get_itsvalue(CorvaneProvidersContractsValueDateTime* self);
void corvane_providers_contracts_value_date_time_set_itsvalue(CorvaneProvidersContractsValueDateTime* self, GDateTime* datetime);
// Whether the held moment's zone is part of the value (TRUE, the default: what the server sends, a
// moment typed with its zone). FALSE for a moment typed without a zone: it holds that wall-clock time
// in UTC and stands for the same time of day in the zone of the session it is written to, so its SQL
// text names no offset and the server reads it as psql reads such a text. A copy keeps it as it is.
gboolean corvane_providers_contracts_value_date_time_get_zone_named(CorvaneProvidersContractsValueDateTime* self);
void corvane_providers_contracts_value_date_time_set_zone_named(CorvaneProvidersContractsValueDateTime* self, gboolean named);

G_END_DECLS

#ifdef __cplusplus
namespace corvane::values {
// Reads an ISO 8601 date-time (surrounding blanks ignored); a calendar date alone means midnight of
// that day. `default_zone` applies when the text names no zone; a zone's offset may have seconds
// ("+05:41:16"), as the server writes the offset of a local mean time. Null when the text is no
// date-time.
GDateTime* parse_iso8601(const gchar* text, GTimeZone* default_zone);
// A new value of `object_type` (a ValueDateTime class) holding `owned`, which it takes over (may be null).
CorvaneProvidersContractsValueDateTime* date_time_take(GType object_type, GDateTime* owned);
// The held date-time formatted in its own zone as "YYYY" (the year in four digits, ISO 8601) followed
// by `rest` (a g_date_time_format pattern such as "-%m-%d"); null when the value holds none.
gchar* format_with_year(CorvaneProvidersContractsValueDateTime* value, const gchar* rest);
// `text` followed by the fraction of a second `datetime` holds, as the server writes one (".5",
// ".123456": no trailing zeros); `text` alone for whole seconds. Takes `text` over; new string.
gchar* with_fraction(gchar* text, GDateTime* datetime);
// The copy of a value whose zone is not named (a new value of `object_type` holding the same wall-clock
// time, its zone still not named), or whose offset is part of its text (the same moment in the same
// zone, so that a time of day with its zone stays that time in that zone); null otherwise.
CorvaneProvidersContractsIValue* clone_wall_clock(GType object_type, CorvaneProvidersContractsValueDateTime* value);
// Whether the offset of the held zone is part of the value's text, as it is for a timestamptz or a
// timetz the server sent, or a moment typed with its zone ("00:00:00-12", "2024-01-01 10:00:00+05:30"):
// the text then reads back as the same moment, or the same time in the same zone, in any session.
// False for every other value (their text is as it always was). Copies keep it.
bool offset_shown(CorvaneProvidersContractsValueDateTime* value);
void set_offset_shown(CorvaneProvidersContractsValueDateTime* value, bool shown);
// `text` followed by the offset of `datetime`'s zone as the server writes one ("+00", "-12",
// "+05:30", "-03:30"); takes `text` over; new string.
gchar* with_offset(gchar* text, GDateTime* datetime);
}  // namespace corvane::values
#endif
