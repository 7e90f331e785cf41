/*
 * Turns the current local time and time spans into newly allocated text. A caller's millisecond
 * pattern is checked before it reaches printf, with a fixed format standing in for one that fails.
 */
#include "Brennic/Helpers/date_time_helper.hpp"

#include <cstring>

#include "Common/local_zone.hpp"

namespace {

// Whether `f` is a printf format with exactly one conversion, an integer one taking a long long
// ("%lld", "%03lli", "%5llu", ...); "%%" may appear anywhere. Anything else could read arguments
// that were never passed.
bool single_long_long_format(const char* f) {
    int conversions = 0;
    for (const char* p = f; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p && strchr("-+ #0", *p)) ++p;
        while (g_ascii_isdigit(*p)) ++p;
        if (*p == '.') {
            ++p;
            while (g_ascii_isdigit(*p)) ++p;
        }
        // Also turns away "%d", a "*" width and a lone "%" at the end, where the NUL fails the
        // first test and p[1] is not read.
        if (p[0] != 'l' || p[1] != 'l') return false;
        p += 2;
        // strchr also finds the terminating NUL, so the end of the text is tested first.
        if (!*p || !strchr("diuxX", *p)) return false;
        ++conversions;
    }
    return conversions == 1;
}

}  // namespace

gchar* corvane_brennic_helpers_date_time_helper_datetime_as_string_ms(const gchar* pattern, const gchar* ms_pattern) {
    g_return_val_if_fail(pattern != NULL, nullptr);
    // Both parts come from this one instant, so the milliseconds belong to the second printed.
    GDateTime* now = corvane::local_now();
    gchar* head = g_date_time_format(now, pattern);
    long long ms = g_date_time_get_microsecond(now) / 1000;
    g_date_time_unref(now);
    const char* fmt = ms_pattern && single_long_long_format(ms_pattern) ? ms_pattern : "%03lli";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    gchar* tail = g_strdup_printf(fmt, ms);
#pragma GCC diagnostic pop
    // g_strconcat stops at the first NULL, so a failed head becomes "" to keep the milliseconds.
    gchar* out = g_strconcat(head ? head : "", tail, nullptr);
    g_free(head);
    g_free(tail);
    return out;
}

gchar* corvane_brennic_helpers_date_time_helper_datetime_with_ms_normal(void) {
    return corvane_brennic_helpers_date_time_helper_datetime_as_string_ms("%Y-%m-%d %H:%M:%S.", "%03lli");
}

gchar* corvane_brennic_helpers_date_time_helper_format_time_span(GTimeSpan span) {
    if (span < 0) span = 0;
    // Fractions are cut, not rounded: 1999999 microseconds give 1 second. 90061 seconds read
    // "25:01:01".
    gint64 seconds = span / G_TIME_SPAN_SECOND;
    return g_strdup_printf("%02" G_GINT64_FORMAT ":%02d:%02d", seconds / 3600, int(seconds / 60 % 60),
                           int(seconds % 60));
}
