#pragma once

#include <glib.h>

G_BEGIN_DECLS

// The current local time formatted with `pattern` (g_date_time_format) followed by its milliseconds
// formatted with `ms_pattern`, a printf format taking one long long ("%03lli"); a new string. A
// millisecond pattern that is not a single integer conversion is replaced by "%03lli".
gchar* corvane_brennic_helpers_date_time_helper_datetime_as_string_ms(const gchar* pattern, const gchar* ms_pattern);
// The current local time as "YYYY-MM-DD HH:MM:SS.mmm"; a new string.
gchar* corvane_brennic_helpers_date_time_helper_datetime_with_ms_normal(void);
// A time span (microseconds) as "HH:MM:SS", hours growing past two digits when needed; a negative
// span reads as "00:00:00". A new string.
gchar* corvane_brennic_helpers_date_time_helper_format_time_span(GTimeSpan span);

G_END_DECLS
