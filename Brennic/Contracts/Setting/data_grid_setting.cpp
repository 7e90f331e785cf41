/*
 * Holds the settings of a data grid as GObject string and integer properties, whose values sit in
 * one private store indexed by property id. The param specs built in class_init carry the defaults
 * and the integer range, and each instance's store is set up from them. A typed setter wraps its
 * argument in a GValue, fits it to the spec and goes through g_object_set_property, which leads to
 * set_property and on to the shared store function with accept as the check. The typed getters
 * skip that path and read the store directly.
 */
#include "Brennic/Contracts/Setting/data_grid_setting.hpp"

#include "Brennic/Contracts/Setting/setting_store.hpp"
#include "Common/private.hpp"

struct _CorvaneBrennicContractsSettingDataGridSetting {
    GObject parent_instance;
};

// GObject allocates this block as plain memory and runs no C++ constructor or destructor on it, so
// the instance init constructs it and finalize destroys it explicitly.
struct CorvaneBrennicContractsSettingDataGridSettingPrivate {
    corvane::setting::Values values;
};

// The ids double as indices into props and into the value store. The colour ids must stay
// together, from PROP_COLOR_BG_DARK to PROP_COLOR_CURRENT, because accept recognises a colour by
// that range; a new colour belongs between the two. PROP_0 is there because GObject reserves id 0.
enum { PROP_0, PROP_SUBMIT_MODE, PROP_RECORDS_LIMIT, PROP_FONT_WITH_SIZE, PROP_COLOR_BG_DARK, PROP_COLOR_BG_LIGHT, PROP_COLOR_BG_DIRTY, PROP_COLOR_TEXT, PROP_COLOR_INTEGER, PROP_COLOR_FLOAT, PROP_COLOR_DATETIME, PROP_COLOR_BINARY, PROP_COLOR_SPATIAL, PROP_COLOR_COMPUTE, PROP_COLOR_OTHERS, PROP_COLOR_DBNULL, PROP_COLOR_CURRENT, N_PROPS };
// Filled once by class_init and shared by all instances; slot 0 stays NULL.
static GParamSpec* props[N_PROPS];

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneBrennicContractsSettingDataGridSetting, corvane_brennic_contracts_setting_data_grid_setting, G_TYPE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneBrennicContractsSettingDataGridSetting, corvane_brennic_contracts_setting_data_grid_setting)

#define SELF(o) CORVANE_BRENNIC_CONTRACTS_SETTING_DATA_GRID_SETTING(o)

// Colours go into a style sheet as they are, so only plain colour syntax is taken: "#rgb[a]" or
// "#rrggbb[aa]", rgb()/rgba()/hsl()/hsla() with numbers, a colour name, or "" for none.
static bool colour_text(const char* s) {
    // Compiled on the first call and kept for the life of the process. "rgba(127,127,127,0.12)"
    // matches the function branch, whose brackets admit only digits, dots, commas, percent signs,
    // spaces and signs. "red; x" matches nothing, since the name branch takes letters alone, so a
    // value cannot carry further style sheet text along.
    static GRegex* pattern = g_regex_new(
        "^(#[0-9A-Fa-f]{3,8}|(rgba?|hsla?)\\([0-9.,%\\s+-]*\\)|[A-Za-z]+)?$", G_REGEX_OPTIMIZE, GRegexMatchFlags(0), nullptr);
    return g_regex_match(pattern, s, GRegexMatchFlags(0), nullptr);
}

// The check that set_property hands to the store together with the new value. It looks at content
// only; type and integer range are matters for the param specs.
static bool accept(guint id, const GValue* value) {
    // Only records-limit is not a string, and its bounds are kept by its param spec.
    if (!G_VALUE_HOLDS_STRING(value)) return true;
    const char* s = g_value_get_string(value);
    // The comparison is exact, so "Live" is refused. g_strcmp0 takes NULL too, which equals none
    // of the three modes and is refused as well.
    if (id == PROP_SUBMIT_MODE)
        return g_strcmp0(s, "live") == 0 || g_strcmp0(s, "cache") == 0 || g_strcmp0(s, "transaction") == 0;
    // Relies on the order of the enum: an id outside this range, such as that of font-with-size,
    // passes without a look at its text.
    if (id >= PROP_COLOR_BG_DARK && id <= PROP_COLOR_CURRENT) return colour_text(s);
    return true;
}

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    // The id is used as an index just below, so it is checked before the store is touched.
    if (id == PROP_0 || id >= N_PROPS) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
        return;
    }
    // g_value_copy needs a destination already initialised to a compatible type, which
    // g_object_get_property and the serializer's read_stored both provide.
    g_value_copy(priv(SELF(obj))->values.at(id), value);
}

static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    if (id == PROP_0 || id >= N_PROPS) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
        return;
    }
    // Both g_object_set_property and the serializer's write_stored_value end up here, so accept
    // sees values read from JSON as well as those from the typed setters.
    corvane::setting::store(obj, pspec, id, priv(SELF(obj))->values.at(id), value, accept);
}

static void finalize(GObject* obj) {
    // The private values go first and the parent's finalize last, because chaining up tears down
    // the GObject base that this instance is built on.
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_brennic_contracts_setting_data_grid_setting_parent_class)->finalize(obj);
}

// Runs once, before the first instance is initialised, so props is complete by the time an
// instance's store is set up from it.
static void corvane_brennic_contracts_setting_data_grid_setting_class_init(CorvaneBrennicContractsSettingDataGridSettingClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->finalize = finalize;
    // With G_PARAM_EXPLICIT_NOTIFY, g_object_set_property emits no notification by itself; that is
    // left to the code that sets the value. The same flag lets the serializer call set_property
    // directly instead of looking the property up by name. Being readable, writable and scalar,
    // all these properties count as stored ones for the default serializer.
    constexpr auto FLAGS = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    // The property names are also the member names in serialized JSON. After a rename, JSON
    // written under the old name no longer finds its property and the member is ignored.
    props[PROP_SUBMIT_MODE] = g_param_spec_string("submit-mode", nullptr, nullptr, "live", FLAGS);
    // The arguments after the two nullptrs are minimum, maximum and default: 0, 10000 and 1000.
    props[PROP_RECORDS_LIMIT] = g_param_spec_int("records-limit", nullptr, nullptr, 0, 10000, 1000, FLAGS);
    props[PROP_FONT_WITH_SIZE] = g_param_spec_string("font-with-size", nullptr, nullptr, "Monospace 10", FLAGS);
    // The colour defaults all have a form that colour_text matches; a new default should too, so
    // that writing it back through the setter is accepted.
    props[PROP_COLOR_BG_DARK] = g_param_spec_string("color-bg-dark", nullptr, nullptr, "rgba(127,127,127,0.12)", FLAGS);
    props[PROP_COLOR_BG_LIGHT] = g_param_spec_string("color-bg-light", nullptr, nullptr, "rgba(0,0,0,0)", FLAGS);
    props[PROP_COLOR_BG_DIRTY] = g_param_spec_string("color-bg-dirty", nullptr, nullptr, "rgba(246,211,45,0.35)", FLAGS);
    props[PROP_COLOR_TEXT] = g_param_spec_string("color-text", nullptr, nullptr, "rgb(98,160,234)", FLAGS);
    props[PROP_COLOR_INTEGER] = g_param_spec_string("color-integer", nullptr, nullptr, "rgb(38,162,105)", FLAGS);
    props[PROP_COLOR_FLOAT] = g_param_spec_string("color-float", nullptr, nullptr, "rgb(192,97,203)", FLAGS);
    props[PROP_COLOR_DATETIME] = g_param_spec_string("color-datetime", nullptr, nullptr, "rgb(230,97,0)", FLAGS);
    props[PROP_COLOR_BINARY] = g_param_spec_string("color-binary", nullptr, nullptr, "rgb(224,27,36)", FLAGS);
    props[PROP_COLOR_SPATIAL] = g_param_spec_string("color-spatial", nullptr, nullptr, "rgb(33,144,164)", FLAGS);
    props[PROP_COLOR_COMPUTE] = g_param_spec_string("color-compute", nullptr, nullptr, "rgb(152,106,68)", FLAGS);
    props[PROP_COLOR_OTHERS] = g_param_spec_string("color-others", nullptr, nullptr, "rgb(119,118,123)", FLAGS);
    props[PROP_COLOR_DBNULL] = g_param_spec_string("color-dbnull", nullptr, nullptr, "rgb(154,153,150)", FLAGS);
    props[PROP_COLOR_CURRENT] = g_param_spec_string("color-current", nullptr, nullptr, "rgba(53,132,228,0.35)", FLAGS);
    // Must follow the assignments above. Each spec is installed under its index as id, starting at
    // 1, which is what ties the enum, props and the store together.
    g_object_class_install_properties(oc, N_PROPS, props);
}

// The private struct has to be constructed before its store is used. The store then gets the specs
// and their count, so that every id from 1 to N_PROPS - 1 can be read without having been set
// first.
static void corvane_brennic_contracts_setting_data_grid_setting_init(CorvaneBrennicContractsSettingDataGridSetting* self) {
    auto* p = corvane::priv_construct(priv(self));
    p->values.init(G_OBJECT(self), props, N_PROPS);
}

// The caller owns the returned reference and ends it with g_object_unref.
CorvaneBrennicContractsSettingDataGridSetting* corvane_brennic_contracts_setting_data_grid_setting_new(void) {
    return SELF(g_object_new(CORVANE_BRENNIC_CONTRACTS_SETTING_TYPE_DATA_GRID_SETTING, nullptr));
}

const gchar* corvane_brennic_contracts_setting_data_grid_setting_get_submit_mode(CorvaneBrennicContractsSettingDataGridSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    // The string belongs to the stored value: don't free it, and copy it if it must outlive the
    // next change of this property or the object.
    return g_value_get_string(priv(self)->values.at(PROP_SUBMIT_MODE));
}

// The pattern of every setter below: wrap the argument, fit it to the spec, then set by property
// name, so that the call passes the same checks as any outside use of the property. An unknown
// mode gets as far as accept, which refuses it.
void corvane_brennic_contracts_setting_data_grid_setting_set_submit_mode(CorvaneBrennicContractsSettingDataGridSetting* self, const gchar* value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_STRING);
    g_value_set_string(&v, value);
    // This spec sets no character rules, so the text comes through unchanged; the real test of a
    // mode is in accept.
    g_param_value_validate(props[PROP_SUBMIT_MODE], &v);
    // The name must match the one given in class_init, as GObject finds the property by it.
    g_object_set_property(G_OBJECT(self), "submit-mode", &v);
    // The GValue holds its own copy of the string, so it has to be unset on every way out of the
    // function.
    g_value_unset(&v);
}

gint corvane_brennic_contracts_setting_data_grid_setting_get_records_limit(CorvaneBrennicContractsSettingDataGridSetting* self) {
    g_return_val_if_fail(self != NULL, 0);
    // Returned by value, so unlike the string getters it leaves the caller nothing to keep valid.
    return g_value_get_int(priv(self)->values.at(PROP_RECORDS_LIMIT));
}

// A limit outside 0..10000 is brought to the nearest bound rather than refused: 20000 is set as
// 10000, and -5 as 0.
void corvane_brennic_contracts_setting_data_grid_setting_set_records_limit(CorvaneBrennicContractsSettingDataGridSetting* self, gint value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_INT);
    g_value_set_int(&v, value);
    // Does the clamping. Without it g_object_set_property would find 20000 out of range, log a
    // warning and leave the property as it was.
    g_param_value_validate(props[PROP_RECORDS_LIMIT], &v);
    g_object_set_property(G_OBJECT(self), "records-limit", &v);
    g_value_unset(&v);
}

const gchar* corvane_brennic_contracts_setting_data_grid_setting_get_font_with_size(CorvaneBrennicContractsSettingDataGridSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return g_value_get_string(priv(self)->values.at(PROP_FONT_WITH_SIZE));
}

// The text is not examined anywhere on this path: accept lets any font string through, so code
// that parses it must cope with odd input.
void corvane_brennic_contracts_setting_data_grid_setting_set_font_with_size(CorvaneBrennicContractsSettingDataGridSetting* self, const gchar* value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_STRING);
    g_value_set_string(&v, value);
    g_param_value_validate(props[PROP_FONT_WITH_SIZE], &v);
    g_object_set_property(G_OBJECT(self), "font-with-size", &v);
    g_value_unset(&v);
}

const gchar* corvane_brennic_contracts_setting_data_grid_setting_get_color_bg_dark(CorvaneBrennicContractsSettingDataGridSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return g_value_get_string(priv(self)->values.at(PROP_COLOR_BG_DARK));
}

// The lowest id that accept treats as a colour. From here to the last setter, text that is not in
// a colour form is refused by colour_text.
void corvane_brennic_contracts_setting_data_grid_setting_set_color_bg_dark(CorvaneBrennicContractsSettingDataGridSetting* self, const gchar* value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_STRING);
    g_value_set_string(&v, value);
    g_param_value_validate(props[PROP_COLOR_BG_DARK], &v);
    g_object_set_property(G_OBJECT(self), "color-bg-dark", &v);
    g_value_unset(&v);
}

const gchar* corvane_brennic_contracts_setting_data_grid_setting_get_color_bg_light(CorvaneBrennicContractsSettingDataGridSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    // The default, rgba(0,0,0,0), has zero alpha and is therefore fully transparent.
    return g_value_get_string(priv(self)->values.at(PROP_COLOR_BG_LIGHT));
}

void corvane_brennic_contracts_setting_data_grid_setting_set_color_bg_light(CorvaneBrennicContractsSettingDataGridSetting* self, const gchar* value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_STRING);
    g_value_set_string(&v, value);
    g_param_value_validate(props[PROP_COLOR_BG_LIGHT], &v);
    g_object_set_property(G_OBJECT(self), "color-bg-light", &v);
    g_value_unset(&v);
}

const gchar* corvane_brennic_contracts_setting_data_grid_setting_get_color_bg_dirty(CorvaneBrennicContractsSettingDataGridSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return g_value_get_string(priv(self)->values.at(PROP_COLOR_BG_DIRTY));
}

// The default has an alpha of 0.35, so what lies beneath the tint still shows through; an opaque
// colour is accepted just the same.
void corvane_brennic_contracts_setting_data_grid_setting_set_color_bg_dirty(CorvaneBrennicContractsSettingDataGridSetting* self, const gchar* value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_STRING);
    g_value_set_string(&v, value);
    g_param_value_validate(props[PROP_COLOR_BG_DIRTY], &v);
    g_object_set_property(G_OBJECT(self), "color-bg-dirty", &v);
    g_value_unset(&v);
}

const gchar* corvane_brennic_contracts_setting_data_grid_setting_get_color_text(CorvaneBrennicContractsSettingDataGridSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return g_value_get_string(priv(self)->values.at(PROP_COLOR_TEXT));
}

// A colour name must be letters only: "teal" passes, while "dark red" fails on its space.
void corvane_brennic_contracts_setting_data_grid_setting_set_color_text(CorvaneBrennicContractsSettingDataGridSetting* self, const gchar* value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_STRING);
    g_value_set_string(&v, value);
    g_param_value_validate(props[PROP_COLOR_TEXT], &v);
    g_object_set_property(G_OBJECT(self), "color-text", &v);
    g_value_unset(&v);
}

const gchar* corvane_brennic_contracts_setting_data_grid_setting_get_color_integer(CorvaneBrennicContractsSettingDataGridSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return g_value_get_string(priv(self)->values.at(PROP_COLOR_INTEGER));
}

// Hex and function forms are equally good: "#26A269" is the default rgb(38,162,105) written in
// hex, and nothing in this file converts one to the other.
void corvane_brennic_contracts_setting_data_grid_setting_set_color_integer(CorvaneBrennicContractsSettingDataGridSetting* self, const gchar* value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_STRING);
    g_value_set_string(&v, value);
    g_param_value_validate(props[PROP_COLOR_INTEGER], &v);
    g_object_set_property(G_OBJECT(self), "color-integer", &v);
    g_value_unset(&v);
}

const gchar* corvane_brennic_contracts_setting_data_grid_setting_get_color_float(CorvaneBrennicContractsSettingDataGridSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return g_value_get_string(priv(self)->values.at(PROP_COLOR_FLOAT));
}

// Spaces inside the brackets are allowed, so "rgb(10, 20, 30)" passes.
void corvane_brennic_contracts_setting_data_grid_setting_set_color_float(CorvaneBrennicContractsSettingDataGridSetting* self, const gchar* value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_STRING);
    g_value_set_string(&v, value);
    g_param_value_validate(props[PROP_COLOR_FLOAT], &v);
    g_object_set_property(G_OBJECT(self), "color-float", &v);
    g_value_unset(&v);
}

const gchar* corvane_brennic_contracts_setting_data_grid_setting_get_color_datetime(CorvaneBrennicContractsSettingDataGridSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return g_value_get_string(priv(self)->values.at(PROP_COLOR_DATETIME));
}

// Percentages are allowed inside the brackets, so "hsl(24,100%,45%)" passes.
void corvane_brennic_contracts_setting_data_grid_setting_set_color_datetime(CorvaneBrennicContractsSettingDataGridSetting* self, const gchar* value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_STRING);
    g_value_set_string(&v, value);
    g_param_value_validate(props[PROP_COLOR_DATETIME], &v);
    g_object_set_property(G_OBJECT(self), "color-datetime", &v);
    g_value_unset(&v);
}

const gchar* corvane_brennic_contracts_setting_data_grid_setting_get_color_binary(CorvaneBrennicContractsSettingDataGridSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return g_value_get_string(priv(self)->values.at(PROP_COLOR_BINARY));
}

// Only the rgb and hsl families may have brackets: "url(x)" is refused.
void corvane_brennic_contracts_setting_data_grid_setting_set_color_binary(CorvaneBrennicContractsSettingDataGridSetting* self, const gchar* value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_STRING);
    g_value_set_string(&v, value);
    g_param_value_validate(props[PROP_COLOR_BINARY], &v);
    g_object_set_property(G_OBJECT(self), "color-binary", &v);
    g_value_unset(&v);
}

const gchar* corvane_brennic_contracts_setting_data_grid_setting_get_color_spatial(CorvaneBrennicContractsSettingDataGridSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return g_value_get_string(priv(self)->values.at(PROP_COLOR_SPATIAL));
}

// The closing bracket is required: "rgb(1,2,3" is refused.
void corvane_brennic_contracts_setting_data_grid_setting_set_color_spatial(CorvaneBrennicContractsSettingDataGridSetting* self, const gchar* value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_STRING);
    g_value_set_string(&v, value);
    g_param_value_validate(props[PROP_COLOR_SPATIAL], &v);
    g_object_set_property(G_OBJECT(self), "color-spatial", &v);
    g_value_unset(&v);
}

const gchar* corvane_brennic_contracts_setting_data_grid_setting_get_color_compute(CorvaneBrennicContractsSettingDataGridSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return g_value_get_string(priv(self)->values.at(PROP_COLOR_COMPUTE));
}

// The check is one of form alone: the numbers inside the brackets are not compared with any range.
void corvane_brennic_contracts_setting_data_grid_setting_set_color_compute(CorvaneBrennicContractsSettingDataGridSetting* self, const gchar* value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_STRING);
    g_value_set_string(&v, value);
    g_param_value_validate(props[PROP_COLOR_COMPUTE], &v);
    g_object_set_property(G_OBJECT(self), "color-compute", &v);
    g_value_unset(&v);
}

const gchar* corvane_brennic_contracts_setting_data_grid_setting_get_color_others(CorvaneBrennicContractsSettingDataGridSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return g_value_get_string(priv(self)->values.at(PROP_COLOR_OTHERS));
}

// Letters inside the brackets are refused, so a nested function such as "rgb(calc(1),2,3)" does
// not pass.
void corvane_brennic_contracts_setting_data_grid_setting_set_color_others(CorvaneBrennicContractsSettingDataGridSetting* self, const gchar* value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_STRING);
    g_value_set_string(&v, value);
    g_param_value_validate(props[PROP_COLOR_OTHERS], &v);
    g_object_set_property(G_OBJECT(self), "color-others", &v);
    g_value_unset(&v);
}

const gchar* corvane_brennic_contracts_setting_data_grid_setting_get_color_dbnull(CorvaneBrennicContractsSettingDataGridSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return g_value_get_string(priv(self)->values.at(PROP_COLOR_DBNULL));
}

// Function names must be lower case, while plain names may use either case: "RGB(1,2,3)" is
// refused, "Red" passes.
void corvane_brennic_contracts_setting_data_grid_setting_set_color_dbnull(CorvaneBrennicContractsSettingDataGridSetting* self, const gchar* value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_STRING);
    g_value_set_string(&v, value);
    g_param_value_validate(props[PROP_COLOR_DBNULL], &v);
    g_object_set_property(G_OBJECT(self), "color-dbnull", &v);
    g_value_unset(&v);
}

const gchar* corvane_brennic_contracts_setting_data_grid_setting_get_color_current(CorvaneBrennicContractsSettingDataGridSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return g_value_get_string(priv(self)->values.at(PROP_COLOR_CURRENT));
}

// The highest id that accept treats as a colour. A property added after it in the enum would be
// stored without the colour check unless the range in accept is widened.
void corvane_brennic_contracts_setting_data_grid_setting_set_color_current(CorvaneBrennicContractsSettingDataGridSetting* self, const gchar* value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_STRING);
    g_value_set_string(&v, value);
    g_param_value_validate(props[PROP_COLOR_CURRENT], &v);
    g_object_set_property(G_OBJECT(self), "color-current", &v);
    g_value_unset(&v);
}
