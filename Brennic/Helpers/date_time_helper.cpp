#include "Brennic/Helpers/date_time_helper.hpp"

#include <cstring>
#include <mutex>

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
        if (p[0] != 'l' || p[1] != 'l') return false;
        p += 2;
        if (!*p || !strchr("diuxX", *p)) return false;
        ++conversions;
    }
    return conversions == 1;
}

// The local time zone, looked up again at most once a second: finding it reads the system's zone
// files, which would cost more than the rest of a log line's time stamp.
GTimeZone* local_zone() {
    static std::mutex lock;
    static GTimeZone* zone = nullptr;
    static gint64 found_at = 0;
    std::lock_guard guard(lock);
    const gint64 now = g_get_monotonic_time();
    if (!zone || now - found_at >= G_USEC_PER_SEC) {
        if (zone) g_time_zone_unref(zone);
        zone = g_time_zone_new_local();
        found_at = now;
    }
    return g_time_zone_ref(zone);
}

}  // namespace

gchar* corvane_brennic_helpers_date_time_helper_datetime_as_string_ms(const gchar* pattern, const gchar* ms_pattern) {
    g_return_val_if_fail(pattern != NULL, nullptr);
    GTimeZone* zone = local_zone();
    GDateTime* now = g_date_time_new_now(zone);
    g_time_zone_unref(zone);
    gchar* head = g_date_time_format(now, pattern);
    long long ms = g_date_time_get_microsecond(now) / 1000;
    g_date_time_unref(now);
    const char* fmt = ms_pattern && single_long_long_format(ms_pattern) ? ms_pattern : "%03lli";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    gchar* tail = g_strdup_printf(fmt, ms);
#pragma GCC diagnostic pop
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
    gint64 seconds = span / G_TIME_SPAN_SECOND;
    return g_strdup_printf("%02" G_GINT64_FORMAT ":%02d:%02d", seconds / 3600, int(seconds / 60 % 60),
                           int(seconds % 60));
}
