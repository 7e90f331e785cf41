/*
 * Defines the time-of-day value on top of the date-time value, which holds the moment; this class
 * adds no field of its own. It replaces the text, the clone, the name and the data type. A value
 * is built from the present moment, from clock components that are checked first, or from a given
 * moment converted to UTC. The last two hand their moment to date_time_take, where null stands for
 * a value that holds nothing.
 */
#include "Providers/Contracts/value_time.hpp"
#include "Common/local_zone.hpp"

#include <cmath>

G_DEFINE_TYPE(CorvaneProvidersContractsValueTime, corvane_providers_contracts_value_time,
              CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_DATE_TIME)

#define VT(o) CORVANE_PROVIDERS_CONTRACTS_VALUE_TIME(o)
#define HELD(o) corvane_providers_contracts_value_date_time_get_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_DATE_TIME(o))

static void corvane_providers_contracts_value_time_class_init(CorvaneProvidersContractsValueTimeClass* klass) {
    auto* vc = CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT_CLASS(klass);
    vc->to_string = [](CorvaneProvidersContractsValueObject* s) {
        // The order of the steps matters: the fraction belongs directly after the seconds, so it
        // is added before any offset. Each helper returns the text to carry on with.
        gchar* text = corvane::values::with_fraction(
            corvane_providers_contracts_value_date_time_format(CORVANE_PROVIDERS_CONTRACTS_VALUE_DATE_TIME(s), "%H:%M:%S"), HELD(s));
        if (corvane::values::offset_shown(CORVANE_PROVIDERS_CONTRACTS_VALUE_DATE_TIME(s))) text = corvane::values::with_offset(text, HELD(s));
        // A null text becomes the literal "(NULL)", allocated with g_strdup because the caller
        // frees whatever it gets.
        return text ? text : g_strdup("(NULL)");
    };
    vc->clone = [](CorvaneProvidersContractsValueObject* s) {
        // A copy from clone_wall_clock is final; only when it returns null does the conversion to
        // the local zone below apply.
        if (auto* same = corvane::values::clone_wall_clock(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_TIME, CORVANE_PROVIDERS_CONTRACTS_VALUE_DATE_TIME(s)))
            return same;
        GDateTime* held = HELD(s);
        // A source that holds nothing passes a null moment on, so its clone holds nothing either.
        return CORVANE_PROVIDERS_CONTRACTS_IVALUE(
            corvane::values::date_time_take(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_TIME, held ? corvane::to_local(held) : nullptr));
    };
    vc->get_name = [](CorvaneProvidersContractsValueObject*) -> const gchar* { return "time"; };
    vc->get_data_type = [](CorvaneProvidersContractsValueObject*) { return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIME; };
}

static void corvane_providers_contracts_value_time_init(CorvaneProvidersContractsValueTime*) {}

CorvaneProvidersContractsValueTime* corvane_providers_contracts_value_time_construct(GType object_type) {
    return VT(corvane_providers_contracts_value_date_time_construct(object_type));
}
CorvaneProvidersContractsValueTime* corvane_providers_contracts_value_time_new(void) {
    return corvane_providers_contracts_value_time_construct(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_TIME);
}

CorvaneProvidersContractsValueTime* corvane_providers_contracts_value_time_construct_hms(GType object_type, gint32 hour,
                                                                                        gint32 minute, gdouble seconds) {
    GDateTime* moment = nullptr;
    // Seconds may carry a fraction but must stay below 60: 23:59:59.5 is accepted, 23:59:60 is
    // not. isfinite rejects NaN and infinity. Any failed check leaves the moment null.
    if (hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && std::isfinite(seconds) && seconds >= 0.0 && seconds < 60.0) {
        // The day is today's; only the GValue carries it.
        GDateTime* now = g_date_time_new_now_local();
        gint year = 0, month = 0, day = 0;
        g_date_time_get_ymd(now, &year, &month, &day);
        g_date_time_unref(now);
        moment = g_date_time_new_local(year, month, day, hour, minute, seconds);
    }
    return VT(corvane::values::date_time_take(object_type, moment));
}
CorvaneProvidersContractsValueTime* corvane_providers_contracts_value_time_new_hms(gint32 hour, gint32 minute, gdouble seconds) {
    return corvane_providers_contracts_value_time_construct_hms(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_TIME, hour, minute, seconds);
}

CorvaneProvidersContractsValueTime* corvane_providers_contracts_value_time_construct_time(GType object_type, GDateTime* datetime) {
    g_return_val_if_fail(datetime != NULL, nullptr);
    // The conversion returns a new reference, and that one is handed over, so the argument keeps
    // its own. 14:00 at +02:00 is held as 12:00 UTC.
    return VT(corvane::values::date_time_take(object_type, g_date_time_to_utc(datetime)));
}
CorvaneProvidersContractsValueTime* corvane_providers_contracts_value_time_new_time(GDateTime* datetime) {
    return corvane_providers_contracts_value_time_construct_time(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_TIME, datetime);
}
