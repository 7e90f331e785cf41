/*
 * Lets a spatial text also be read as a pair of numbers. The text itself lives in the geometry
 * parent, which also supplies the conversions to string and GValue; only clone, name and kind are
 * replaced here. Latitude and longitude are not stored: each call searches the current text again,
 * so a text changed through the parent's setter shows up in the next read.
 */
#include "Providers/Contracts/value_geography.hpp"

G_DEFINE_TYPE(CorvaneProvidersContractsValueGeography, corvane_providers_contracts_value_geography,
              CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_GEOMETRY)

#define VGG(o) CORVANE_PROVIDERS_CONTRACTS_VALUE_GEOGRAPHY(o)

// Reads one group of the first coordinate pair in the text; 0 when there is none.
static gdouble coordinate(CorvaneProvidersContractsValueGeography* self, const gchar* group) {
    // The text is borrowed from the object and must not be freed here.
    const gchar* text = corvane_providers_contracts_value_geometry_get_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_GEOMETRY(self));
    // The text is null after the parent's setter was given null, and g_regex_match does not accept
    // null.
    if (!text || !*text) return 0;
    // A minus sign belongs to its number: south and west are negative. The pattern is ASCII, so the
    // text is matched as bytes and a text that is not UTF-8 cannot make the match fail.
    static GRegex* pair = g_regex_new("(?<left>-?[\\d\\.]+),\\s*(?<right>-?[\\d\\.]+)",
                                      GRegexCompileFlags(G_REGEX_MULTILINE | G_REGEX_RAW), GRegexMatchFlags(0), nullptr);
    GMatchInfo* match = nullptr;
    gdouble result = 0;
    // The search is not anchored, so the first pair anywhere in the text counts: "12.5, -3 7,8"
    // gives left 12.5 and right -3.
    if (g_regex_match(pair, text, GRegexMatchFlags(0), &match)) {
        // This is a newly allocated copy, so it is freed once the number is read.
        gchar* number = g_match_info_fetch_named(match, group);
        // Parsing ignores the locale, so the point is the decimal separator even where the user's
        // locale has a comma.
        result = g_ascii_strtod(number, nullptr);
        g_free(number);
    }
    // GLib fills in the match info even when nothing matched, so it is freed outside the branch.
    g_match_info_free(match);
    return result;
}

static void corvane_providers_contracts_value_geography_class_init(CorvaneProvidersContractsValueGeographyClass* klass) {
    auto* vc = CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT_CLASS(klass);
    vc->clone = [](CorvaneProvidersContractsValueObject* s) {
        // Passing this class's type keeps the copy a geography; the inherited clone would make a
        // plain geometry.
        return CORVANE_PROVIDERS_CONTRACTS_IVALUE(
            corvane::values::geometry_copy(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_GEOGRAPHY, CORVANE_PROVIDERS_CONTRACTS_VALUE_GEOMETRY(s)));
    };
    vc->get_name = [](CorvaneProvidersContractsValueObject*) -> const gchar* { return "geography"; };
    vc->get_data_type = [](CorvaneProvidersContractsValueObject*) { return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_GEOGRAPHY; };
}

static void corvane_providers_contracts_value_geography_init(CorvaneProvidersContractsValueGeography*) {}

CorvaneProvidersContractsValueGeography* corvane_providers_contracts_value_geography_construct(GType object_type,
                                                                                             const gchar* value) {
    // A null text yields a null result and a logged critical, before any object is created.
    g_return_val_if_fail(value != NULL, nullptr);
    return VGG(corvane_providers_contracts_value_geometry_construct(object_type, value));
}
CorvaneProvidersContractsValueGeography* corvane_providers_contracts_value_geography_new(const gchar* value) {
    return corvane_providers_contracts_value_geography_construct(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_GEOGRAPHY, value);
}

gdouble corvane_providers_contracts_value_geography_latitude(CorvaneProvidersContractsValueGeography* self) {
    g_return_val_if_fail(self != NULL, 0);
    return coordinate(self, "left");
}
gdouble corvane_providers_contracts_value_geography_longitude(CorvaneProvidersContractsValueGeography* self) {
    g_return_val_if_fail(self != NULL, 0);
    return coordinate(self, "right");
}
