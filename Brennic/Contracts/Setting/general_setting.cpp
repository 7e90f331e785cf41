/*
 * Keeps the general preferences (language, theme, toolbars, start page, window geometry) as one
 * GObject whose keys are ordinary properties. Each value sits in a per-instance table indexed by
 * property id, and the static props array, filled once for the class, supplies the specs. Typed
 * getters read their slot directly, while typed setters clamp the value and call
 * g_object_set_property, so they and generic property writes meet in set_property, which hands
 * over to corvane::setting::store. The table is built in instance init and torn down in finalize,
 * so it may only be used between the two.
 */
#include "Brennic/Contracts/Setting/general_setting.hpp"

#include "Brennic/Contracts/Setting/setting_store.hpp"
#include "Common/private.hpp"

struct _CorvaneBrennicContractsSettingGeneralSetting {
    GObject parent_instance;
};

// GObject hands out private data as zeroed bytes and runs no C++ constructor or destructor on it.
// The C++ member therefore depends on priv_construct in the init function and priv_destroy in
// finalize.
struct CorvaneBrennicContractsSettingGeneralSettingPrivate {
    corvane::setting::Values values;
};

// The ids do double duty: GObject passes them to get_property and set_property, and they index
// both props and the value table. Id 0 is reserved by GObject, so real keys start at 1. N_PROPS
// must stay last because it sizes the array and bounds the id checks; with 16 keys it equals 17.
enum { PROP_0, PROP_USER_LOCALE, PROP_COLOR_SCHEME, PROP_TITLEBAR_BACKGROUND, PROP_TOOLBAR_MAIN_ICON, PROP_TOOLBAR_MAIN_TEXT, PROP_TOOLBAR_MINOR_TEXT, PROP_CONNECTON_ICON_SIZE, PROP_STARTER_PAGE, PROP_SNIPPET_MODE, PROP_CHECK_UPDATES_ON_STARTUP, PROP_WINDOW_STATE, PROP_WINDOW_WIDTH, PROP_WINDOW_HEIGHT, PROP_WINDOW_LEFT, PROP_WINDOW_TOP, PROP_BROADCASTING, N_PROPS };
// Static storage leaves slot 0 NULL, as g_object_class_install_properties expects. GObject runs
// class_init before it initialises the first instance, so instance code can rely on the other
// slots being filled.
static GParamSpec* props[N_PROPS];

// The macro generates the get_type function and the parent_class pointer that finalize chains
// through. It also refers to class_init and init by this exact prefix, so a rename has to cover
// all of them.
G_DEFINE_TYPE_WITH_PRIVATE(CorvaneBrennicContractsSettingGeneralSetting, corvane_brennic_contracts_setting_general_setting, G_TYPE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneBrennicContractsSettingGeneralSetting, corvane_brennic_contracts_setting_general_setting)

#define SELF(o) CORVANE_BRENNIC_CONTRACTS_SETTING_GENERAL_SETTING(o)

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    // Serves generic reads such as g_object_get. An unknown id is logged and value is left as
    // GObject prepared it. The check also keeps the table from being indexed outside its keys: 16
    // is the last id accepted, 17 is refused.
    if (id == PROP_0 || id >= N_PROPS) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
        return;
    }
    // Copies into the caller's GValue, so the result outlives a later change of the setting,
    // unlike the pointers lent by the typed string and date getters.
    g_value_copy(priv(SELF(obj))->values.at(id), value);
}

static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    if (id == PROP_0 || id >= N_PROPS) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
        return;
    }
    // Typed setters and generic writes both land here. The specs carry G_PARAM_EXPLICIT_NOTIFY, so
    // GObject sends no change signal of its own after this function returns; store receives the
    // object and the spec along with the slot and the new value.
    corvane::setting::store(obj, pspec, id, priv(SELF(obj))->values.at(id), value, nullptr);
}

static void finalize(GObject* obj) {
    // The value table is destroyed while the instance memory still exists. Chaining to the parent
    // comes last, because it completes the teardown of the object itself.
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_brennic_contracts_setting_general_setting_parent_class)->finalize(obj);
}

// Runs once for the class. Each spec carries the range and default of its key, and the typed
// setters take their limits from these specs through g_param_value_validate, so changing a range
// here is enough to change the clamping.
static void corvane_brennic_contracts_setting_general_setting_class_init(CorvaneBrennicContractsSettingGeneralSettingClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->finalize = finalize;
    // Static strings let GObject keep the name literals without copying them, so they must live as
    // long as the program. Explicit notify is what allows a write of an equal value to stay
    // silent.
    constexpr auto FLAGS = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    props[PROP_USER_LOCALE] = g_param_spec_uint("user-locale", nullptr, nullptr, 0, 4, 0, FLAGS);
    // The range 0 to 4 spans the five AdwColorScheme values.
    props[PROP_COLOR_SCHEME] = g_param_spec_uint("color-scheme", nullptr, nullptr, 0, 4, 0, FLAGS);
    props[PROP_TITLEBAR_BACKGROUND] = g_param_spec_string("titlebar-background", nullptr, nullptr, "", FLAGS);
    props[PROP_TOOLBAR_MAIN_ICON] = g_param_spec_boolean("toolbar-main-icon", nullptr, nullptr, FALSE, FLAGS);
    props[PROP_TOOLBAR_MAIN_TEXT] = g_param_spec_boolean("toolbar-main-text", nullptr, nullptr, TRUE, FLAGS);
    props[PROP_TOOLBAR_MINOR_TEXT] = g_param_spec_boolean("toolbar-minor-text", nullptr, nullptr, TRUE, FLAGS);
    props[PROP_CONNECTON_ICON_SIZE] = g_param_spec_double("connecton-icon-size", nullptr, nullptr, 32.0, 256.0, 64.0, FLAGS);
    props[PROP_STARTER_PAGE] = g_param_spec_uint("starter-page", nullptr, nullptr, 0, 2, 0, FLAGS);
    props[PROP_SNIPPET_MODE] = g_param_spec_uint("snippet-mode", nullptr, nullptr, 0, 2, 0, FLAGS);
    props[PROP_CHECK_UPDATES_ON_STARTUP] = g_param_spec_boolean("check-updates-on-startup", nullptr, nullptr, TRUE, FLAGS);
    // The flags can be combined, for example 2 | 8 = 10, so the upper bound is left open and only
    // negative numbers are out of range.
    props[PROP_WINDOW_STATE] = g_param_spec_int("window-state", nullptr, nullptr, 0, G_MAXINT, 0, FLAGS);
    props[PROP_WINDOW_WIDTH] = g_param_spec_int("window-width", nullptr, nullptr, 0, G_MAXINT, 960, FLAGS);
    props[PROP_WINDOW_HEIGHT] = g_param_spec_int("window-height", nullptr, nullptr, 0, G_MAXINT, 600, FLAGS);
    props[PROP_WINDOW_LEFT] = g_param_spec_int("window-left", nullptr, nullptr, 0, G_MAXINT, 0, FLAGS);
    props[PROP_WINDOW_TOP] = g_param_spec_int("window-top", nullptr, nullptr, 0, G_MAXINT, 0, FLAGS);
    // A boxed spec takes no default argument and its own default is NULL, so the init function
    // supplies the starting date instead.
    props[PROP_BROADCASTING] = g_param_spec_boxed("broadcasting", nullptr, nullptr, G_TYPE_DATE_TIME, FLAGS);
    // Has to follow the assignments above, since it registers the specs found at indexes 1 to 16;
    // a new enum entry without a spec would leave a NULL there.
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_brennic_contracts_setting_general_setting_init(CorvaneBrennicContractsSettingGeneralSetting* self) {
    // Must come before any use of the table: until then the private block is only zeroed memory,
    // not a constructed C++ object.
    auto* p = corvane::priv_construct(priv(self));
    p->values.init(G_OBJECT(self), props, N_PROPS);
    // The Unix epoch becomes this key's default for each instance, which gives the date getter
    // something to return before the first write. g_value_take_boxed hands the new GDateTime to
    // epoch without adding a reference, and g_value_unset drops that reference at the end.
    GValue epoch = G_VALUE_INIT;
    g_value_init(&epoch, G_TYPE_DATE_TIME);
    g_value_take_boxed(&epoch, g_date_time_new_from_unix_utc(0));
    p->values.set_default(PROP_BROADCASTING, &epoch);
    g_value_unset(&epoch);
}

// The caller receives the only reference and releases it with g_object_unref.
CorvaneBrennicContractsSettingGeneralSetting* corvane_brennic_contracts_setting_general_setting_new(void) {
    return SELF(g_object_new(CORVANE_BRENNIC_CONTRACTS_SETTING_TYPE_GENERAL_SETTING, nullptr));
}

// Reads the slot directly, without the copy that get_property makes. A NULL self logs a critical
// message and yields 0, which is also a valid stored value, so the result alone does not reveal
// the misuse.
guint corvane_brennic_contracts_setting_general_setting_get_user_locale(CorvaneBrennicContractsSettingGeneralSetting* self) {
    g_return_val_if_fail(self != NULL, 0);
    return g_value_get_uint(priv(self)->values.at(PROP_USER_LOCALE));
}

// Shows the pattern of the typed setters: wrap the argument in a GValue of the property's type,
// fit it to the spec, write it by property name, then release the wrapper.
void corvane_brennic_contracts_setting_general_setting_set_user_locale(CorvaneBrennicContractsSettingGeneralSetting* self, guint value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_UINT);
    g_value_set_uint(&v, value);
    // Clamps v in place, so 9 becomes 4. Without this step g_object_set_property would itself find
    // 9 out of range, log a warning and leave the old setting in place.
    g_param_value_validate(props[PROP_USER_LOCALE], &v);
    // Writing by name instead of touching the slot sends the change through set_property. The
    // literal must match the name given in class_init; a mismatch compiles and only shows as a
    // warning at run time.
    g_object_set_property(G_OBJECT(self), "user-locale", &v);
    g_value_unset(&v);
}

guint corvane_brennic_contracts_setting_general_setting_get_color_scheme(CorvaneBrennicContractsSettingGeneralSetting* self) {
    g_return_val_if_fail(self != NULL, 0);
    return g_value_get_uint(priv(self)->values.at(PROP_COLOR_SCHEME));
}

// A number above 4 ends as 4, which is ADW_COLOR_SCHEME_FORCE_DARK.
void corvane_brennic_contracts_setting_general_setting_set_color_scheme(CorvaneBrennicContractsSettingGeneralSetting* self, guint value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_UINT);
    g_value_set_uint(&v, value);
    g_param_value_validate(props[PROP_COLOR_SCHEME], &v);
    g_object_set_property(G_OBJECT(self), "color-scheme", &v);
    g_value_unset(&v);
}

const gchar* corvane_brennic_contracts_setting_general_setting_get_titlebar_background(CorvaneBrennicContractsSettingGeneralSetting* self) {
    // The NULL returned here signals a NULL self only; it is not a way of saying that no
    // background is set.
    g_return_val_if_fail(self != NULL, nullptr);
    return g_value_get_string(priv(self)->values.at(PROP_TITLEBAR_BACKGROUND));
}

void corvane_brennic_contracts_setting_general_setting_set_titlebar_background(CorvaneBrennicContractsSettingGeneralSetting* self, const gchar* value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_STRING);
    // Duplicates the text, so the caller keeps ownership of its own buffer and g_value_unset frees
    // the copy held by v.
    g_value_set_string(&v, value);
    // This spec sets no character rules, so text passes through unaltered; the call matters for
    // the numeric and boolean keys.
    g_param_value_validate(props[PROP_TITLEBAR_BACKGROUND], &v);
    g_object_set_property(G_OBJECT(self), "titlebar-background", &v);
    g_value_unset(&v);
}

gboolean corvane_brennic_contracts_setting_general_setting_get_toolbar_main_icon(CorvaneBrennicContractsSettingGeneralSetting* self) {
    g_return_val_if_fail(self != NULL, FALSE);
    return g_value_get_boolean(priv(self)->values.at(PROP_TOOLBAR_MAIN_ICON));
}

void corvane_brennic_contracts_setting_general_setting_set_toolbar_main_icon(CorvaneBrennicContractsSettingGeneralSetting* self, gboolean value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_BOOLEAN);
    g_value_set_boolean(&v, value);
    // Folds a non-zero gboolean to TRUE, so 5 is stored as 1 and a later comparison with TRUE
    // works.
    g_param_value_validate(props[PROP_TOOLBAR_MAIN_ICON], &v);
    g_object_set_property(G_OBJECT(self), "toolbar-main-icon", &v);
    g_value_unset(&v);
}

gboolean corvane_brennic_contracts_setting_general_setting_get_toolbar_main_text(CorvaneBrennicContractsSettingGeneralSetting* self) {
    // The fallback for a NULL self is FALSE, although the key itself defaults to TRUE.
    g_return_val_if_fail(self != NULL, FALSE);
    return g_value_get_boolean(priv(self)->values.at(PROP_TOOLBAR_MAIN_TEXT));
}

void corvane_brennic_contracts_setting_general_setting_set_toolbar_main_text(CorvaneBrennicContractsSettingGeneralSetting* self, gboolean value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_BOOLEAN);
    g_value_set_boolean(&v, value);
    g_param_value_validate(props[PROP_TOOLBAR_MAIN_TEXT], &v);
    g_object_set_property(G_OBJECT(self), "toolbar-main-text", &v);
    g_value_unset(&v);
}

gboolean corvane_brennic_contracts_setting_general_setting_get_toolbar_minor_text(CorvaneBrennicContractsSettingGeneralSetting* self) {
    g_return_val_if_fail(self != NULL, FALSE);
    return g_value_get_boolean(priv(self)->values.at(PROP_TOOLBAR_MINOR_TEXT));
}

void corvane_brennic_contracts_setting_general_setting_set_toolbar_minor_text(CorvaneBrennicContractsSettingGeneralSetting* self, gboolean value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_BOOLEAN);
    g_value_set_boolean(&v, value);
    g_param_value_validate(props[PROP_TOOLBAR_MINOR_TEXT], &v);
    g_object_set_property(G_OBJECT(self), "toolbar-minor-text", &v);
    g_value_unset(&v);
}

gdouble corvane_brennic_contracts_setting_general_setting_get_connecton_icon_size(CorvaneBrennicContractsSettingGeneralSetting* self) {
    // The fallback 0.0 lies below the 32.0 minimum, so it cannot be confused with a stored size.
    g_return_val_if_fail(self != NULL, 0.0);
    return g_value_get_double(priv(self)->values.at(PROP_CONNECTON_ICON_SIZE));
}

// Sizes are held between 32.0 and 256.0: 300.0 is stored as 256.0 and 10.0 as 32.0, while 64.5 is
// kept without rounding.
void corvane_brennic_contracts_setting_general_setting_set_connecton_icon_size(CorvaneBrennicContractsSettingGeneralSetting* self, gdouble value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_DOUBLE);
    g_value_set_double(&v, value);
    g_param_value_validate(props[PROP_CONNECTON_ICON_SIZE], &v);
    g_object_set_property(G_OBJECT(self), "connecton-icon-size", &v);
    g_value_unset(&v);
}

guint corvane_brennic_contracts_setting_general_setting_get_starter_page(CorvaneBrennicContractsSettingGeneralSetting* self) {
    g_return_val_if_fail(self != NULL, 0);
    return g_value_get_uint(priv(self)->values.at(PROP_STARTER_PAGE));
}

// Accepts 0 to 2, so 3 is stored as 2, the home page, and not as the default 0.
void corvane_brennic_contracts_setting_general_setting_set_starter_page(CorvaneBrennicContractsSettingGeneralSetting* self, guint value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_UINT);
    g_value_set_uint(&v, value);
    g_param_value_validate(props[PROP_STARTER_PAGE], &v);
    g_object_set_property(G_OBJECT(self), "starter-page", &v);
    g_value_unset(&v);
}

guint corvane_brennic_contracts_setting_general_setting_get_snippet_mode(CorvaneBrennicContractsSettingGeneralSetting* self) {
    g_return_val_if_fail(self != NULL, 0);
    return g_value_get_uint(priv(self)->values.at(PROP_SNIPPET_MODE));
}

// A value past the end of the list, such as 6, is stored as 2, the profile scope.
void corvane_brennic_contracts_setting_general_setting_set_snippet_mode(CorvaneBrennicContractsSettingGeneralSetting* self, guint value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_UINT);
    g_value_set_uint(&v, value);
    g_param_value_validate(props[PROP_SNIPPET_MODE], &v);
    g_object_set_property(G_OBJECT(self), "snippet-mode", &v);
    g_value_unset(&v);
}

gboolean corvane_brennic_contracts_setting_general_setting_get_check_updates_on_startup(CorvaneBrennicContractsSettingGeneralSetting* self) {
    // A NULL self reads as "do not check", the opposite of the key's default.
    g_return_val_if_fail(self != NULL, FALSE);
    return g_value_get_boolean(priv(self)->values.at(PROP_CHECK_UPDATES_ON_STARTUP));
}

void corvane_brennic_contracts_setting_general_setting_set_check_updates_on_startup(CorvaneBrennicContractsSettingGeneralSetting* self, gboolean value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_BOOLEAN);
    g_value_set_boolean(&v, value);
    g_param_value_validate(props[PROP_CHECK_UPDATES_ON_STARTUP], &v);
    g_object_set_property(G_OBJECT(self), "check-updates-on-startup", &v);
    g_value_unset(&v);
}

gint corvane_brennic_contracts_setting_general_setting_get_window_state(CorvaneBrennicContractsSettingGeneralSetting* self) {
    g_return_val_if_fail(self != NULL, 0);
    return g_value_get_int(priv(self)->values.at(PROP_WINDOW_STATE));
}

// The flags are kept as a plain int: 2 | 8 is stored as 10, with no test of which bits are set,
// and a negative value becomes 0.
void corvane_brennic_contracts_setting_general_setting_set_window_state(CorvaneBrennicContractsSettingGeneralSetting* self, gint value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_INT);
    g_value_set_int(&v, value);
    g_param_value_validate(props[PROP_WINDOW_STATE], &v);
    g_object_set_property(G_OBJECT(self), "window-state", &v);
    g_value_unset(&v);
}

gint corvane_brennic_contracts_setting_general_setting_get_window_width(CorvaneBrennicContractsSettingGeneralSetting* self) {
    // The fallback is 0, not the default width of 960.
    g_return_val_if_fail(self != NULL, 0);
    return g_value_get_int(priv(self)->values.at(PROP_WINDOW_WIDTH));
}

// The range starts at 0, so -5 is stored as 0 and does not bring back the default.
void corvane_brennic_contracts_setting_general_setting_set_window_width(CorvaneBrennicContractsSettingGeneralSetting* self, gint value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_INT);
    g_value_set_int(&v, value);
    g_param_value_validate(props[PROP_WINDOW_WIDTH], &v);
    g_object_set_property(G_OBJECT(self), "window-width", &v);
    g_value_unset(&v);
}

gint corvane_brennic_contracts_setting_general_setting_get_window_height(CorvaneBrennicContractsSettingGeneralSetting* self) {
    g_return_val_if_fail(self != NULL, 0);
    return g_value_get_int(priv(self)->values.at(PROP_WINDOW_HEIGHT));
}

// Width and height are separate properties, so a resize that changes both takes two writes and
// listeners may see the new width paired with the old height in between.
void corvane_brennic_contracts_setting_general_setting_set_window_height(CorvaneBrennicContractsSettingGeneralSetting* self, gint value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_INT);
    g_value_set_int(&v, value);
    g_param_value_validate(props[PROP_WINDOW_HEIGHT], &v);
    g_object_set_property(G_OBJECT(self), "window-height", &v);
    g_value_unset(&v);
}

gint corvane_brennic_contracts_setting_general_setting_get_window_left(CorvaneBrennicContractsSettingGeneralSetting* self) {
    g_return_val_if_fail(self != NULL, 0);
    return g_value_get_int(priv(self)->values.at(PROP_WINDOW_LEFT));
}

void corvane_brennic_contracts_setting_general_setting_set_window_left(CorvaneBrennicContractsSettingGeneralSetting* self, gint value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_INT);
    g_value_set_int(&v, value);
    g_param_value_validate(props[PROP_WINDOW_LEFT], &v);
    g_object_set_property(G_OBJECT(self), "window-left", &v);
    g_value_unset(&v);
}

gint corvane_brennic_contracts_setting_general_setting_get_window_top(CorvaneBrennicContractsSettingGeneralSetting* self) {
    g_return_val_if_fail(self != NULL, 0);
    return g_value_get_int(priv(self)->values.at(PROP_WINDOW_TOP));
}

// Left and top are clamped independently at 0, so the position (-200, 40) is kept as (0, 40).
void corvane_brennic_contracts_setting_general_setting_set_window_top(CorvaneBrennicContractsSettingGeneralSetting* self, gint value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_INT);
    g_value_set_int(&v, value);
    g_param_value_validate(props[PROP_WINDOW_TOP], &v);
    g_object_set_property(G_OBJECT(self), "window-top", &v);
    g_value_unset(&v);
}

// Lends the date held in the table without adding a reference. A caller that keeps it past the
// next write needs its own g_date_time_ref.
GDateTime* corvane_brennic_contracts_setting_general_setting_get_broadcasting(CorvaneBrennicContractsSettingGeneralSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return static_cast<GDateTime*>(g_value_get_boxed(priv(self)->values.at(PROP_BROADCASTING)));
}

void corvane_brennic_contracts_setting_general_setting_set_broadcasting(CorvaneBrennicContractsSettingGeneralSetting* self, GDateTime* value) {
    g_return_if_fail(self != NULL);
    // Refusing NULL before anything is written leaves the stored date as it was and keeps the
    // getter's promise of a non-NULL result.
    g_return_if_fail(value != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_DATE_TIME);
    // Copying a boxed GDateTime only raises its reference count, so the caller still owns its
    // reference and g_value_unset drops the one held by v.
    g_value_set_boxed(&v, value);
    g_param_value_validate(props[PROP_BROADCASTING], &v);
    g_object_set_property(G_OBJECT(self), "broadcasting", &v);
    g_value_unset(&v);
}
