/*
 * Specialises the date-time value for calendar days without adding state of its own: the GDateTime
 * lives in the parent and is read here through HELD. The constructors turn a day, a GDate or a
 * text into a local moment and pass it to date_time_take, which also accepts null for input that
 * makes no date. The class overrides then present that moment as a day, so its time of day stays
 * held but is left out of the text and the GValue.
 */
#include "Providers/Contracts/value_date.hpp"
#include "Common/local_zone.hpp"

G_DEFINE_TYPE(CorvaneProvidersContractsValueDate, corvane_providers_contracts_value_date,
              CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_DATE_TIME)

#define VD(o) CORVANE_PROVIDERS_CONTRACTS_VALUE_DATE(o)
#define HELD(o) corvane_providers_contracts_value_date_time_get_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_DATE_TIME(o))

static void corvane_providers_contracts_value_date_class_init(CorvaneProvidersContractsValueDateClass* klass) {
    auto* vc = CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT_CLASS(klass);
    // The day as read in the held zone; a value that holds nothing gives a GValue without a date.
    vc->to_value = [](CorvaneProvidersContractsValueObject* s, GValue* r) {
        g_value_init(r, G_TYPE_DATE);
        // The GValue is typed before this test, so a caller gets a G_TYPE_DATE value with a null
        // content rather than an uninitialised one.
        if (GDateTime* held = HELD(s)) {
            gint year = 0, month = 0, day = 0;
            g_date_time_get_ymd(held, &year, &month, &day);
            // The GValue takes the new GDate over, so nothing is freed here. GDateTime years run
            // from 1 to 9999 and fit GDateYear.
            g_value_take_boxed(r, g_date_new_dmy(GDateDay(day), GDateMonth(month), GDateYear(year)));
        }
    };
    // The caller owns the string in both cases. 7 March of the year 45 comes out as "0045-03-07".
    vc->to_string = [](CorvaneProvidersContractsValueObject* s) {
        gchar* text = corvane::values::format_with_year(CORVANE_PROVIDERS_CONTRACTS_VALUE_DATE_TIME(s), "-%m-%d");
        return text ? text : g_strdup("(NULL)");
    };
    // Overridden so that the copy is a date again and not a plain date-time. The null test keeps
    // an empty value empty without calling to_local on it.
    vc->clone = [](CorvaneProvidersContractsValueObject* s) {
        GDateTime* held = HELD(s);
        return CORVANE_PROVIDERS_CONTRACTS_IVALUE(
            corvane::values::date_time_take(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_DATE, held ? corvane::to_local(held) : nullptr));
    };
    vc->get_name = [](CorvaneProvidersContractsValueObject*) -> const gchar* { return "date"; };
    vc->get_data_type = [](CorvaneProvidersContractsValueObject*) { return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATE; };
}

static void corvane_providers_contracts_value_date_init(CorvaneProvidersContractsValueDate*) {}

CorvaneProvidersContractsValueDate* corvane_providers_contracts_value_date_construct(GType object_type) {
    return VD(corvane_providers_contracts_value_date_time_construct(object_type));
}
CorvaneProvidersContractsValueDate* corvane_providers_contracts_value_date_new(void) {
    return corvane_providers_contracts_value_date_construct(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_DATE);
}

CorvaneProvidersContractsValueDate* corvane_providers_contracts_value_date_construct_dmy(GType object_type, gint32 year,
                                                                                        gint32 month, gint32 day) {
    // GLib gives no date-time for a day that does not exist.
    return VD(corvane::values::date_time_take(object_type, g_date_time_new_local(year, month, day, 0, 0, 0)));
}
CorvaneProvidersContractsValueDate* corvane_providers_contracts_value_date_new_dmy(gint32 year, gint32 month, gint32 day) {
    return corvane_providers_contracts_value_date_construct_dmy(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_DATE, year, month, day);
}

CorvaneProvidersContractsValueDate* corvane_providers_contracts_value_date_construct_date(GType object_type, const GDate* date) {
    g_return_val_if_fail(date != NULL, nullptr);
    // The validity test must come first, because the g_date_get_* calls below require a valid
    // GDate.
    if (!g_date_valid(date)) return VD(corvane::values::date_time_take(object_type, nullptr));
    return corvane_providers_contracts_value_date_construct_dmy(object_type, g_date_get_year(date), g_date_get_month(date),
                                                               g_date_get_day(date));
}
CorvaneProvidersContractsValueDate* corvane_providers_contracts_value_date_new_date(const GDate* date) {
    return corvane_providers_contracts_value_date_construct_date(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_DATE, date);
}

CorvaneProvidersContractsValueDate* corvane_providers_contracts_value_date_construct_iso8601(GType object_type, const gchar* date) {
    g_return_val_if_fail(date != NULL, nullptr);
    // The local zone is the default here, where the parent's ISO constructor uses UTC. The parsed
    // moment keeps its own reference to its zone, so this one can be dropped straight after the
    // call.
    GTimeZone* local = corvane::local_time_zone();
    GDateTime* parsed = corvane::values::parse_iso8601(date, local);
    g_time_zone_unref(local);
    return VD(corvane::values::date_time_take(object_type, parsed));
}
CorvaneProvidersContractsValueDate* corvane_providers_contracts_value_date_new_iso8601(const gchar* date) {
    return corvane_providers_contracts_value_date_construct_iso8601(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_DATE, date);
}
