// The local time zone for code that stamps or converts many times (C++ only).
//
// Finding the local zone reads the system's zone files, which costs more than the rest of a log
// line's time stamp or of a timestamp cell's value. local_time_zone() looks it up again at most once
// a second, and at once when the TZ variable changes, so a change of the zone still shows. Returns a
// new reference.
#pragma once

#include <glib.h>

#include <mutex>
#include <string>

namespace corvane {

inline GTimeZone* local_time_zone() {
    static std::mutex lock;
    static GTimeZone* zone = nullptr;
    static gint64 found_at = 0;
    static std::string tz;  // TZ as it was when the zone was found ("\1" when unset)
    std::lock_guard guard(lock);
    const gint64 now = g_get_monotonic_time();
    const char* env = g_getenv("TZ");
    const std::string tz_now = env ? env : "\1";
    if (!zone || now - found_at >= G_USEC_PER_SEC || tz_now != tz) {
        if (zone) g_time_zone_unref(zone);
        zone = g_time_zone_new_local();
        found_at = now;
        tz = tz_now;
    }
    return g_time_zone_ref(zone);
}

// The current time in the local zone.
inline GDateTime* local_now() {
    GTimeZone* zone = local_time_zone();
    GDateTime* now = g_date_time_new_now(zone);
    g_time_zone_unref(zone);
    return now;
}

// `datetime` in the local zone (as g_date_time_to_local).
inline GDateTime* to_local(GDateTime* datetime) {
    GTimeZone* zone = local_time_zone();
    GDateTime* local = g_date_time_to_timezone(datetime, zone);
    g_time_zone_unref(zone);
    return local;
}

}  // namespace corvane
