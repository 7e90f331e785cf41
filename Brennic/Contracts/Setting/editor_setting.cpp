/*
 * Holds the editor preferences (font, style scheme, display switches, tab and indent widths) as
 * GObject properties backed by one table of GValues per instance. Class setup fills the shared
 * props array, and instance setup reads it to prepare the table, so the specs are the one source
 * of types, ranges and defaults. Typed setters wrap their argument in a GValue, let the spec
 * adjust it, then take the same g_object_set_property route as generic callers, which ends in
 * set_property and the shared store helper. Typed getters skip that route and read the table slot
 * for their id.
 */
#include "Brennic/Contracts/Setting/editor_setting.hpp"

#include "Brennic/Contracts/Setting/setting_store.hpp"
#include "Common/private.hpp"

struct _CorvaneBrennicContractsSettingEditorSetting {
    GObject parent_instance;
};

struct CorvaneBrennicContractsSettingEditorSettingPrivate {
    // Indexed by property id, so a slot's value type has to match the spec registered under the
    // same id.
    corvane::setting::Values values;
};

// These values serve as GObject property ids and as indexes into both props and the values table.
// A new key needs an entry before N_PROPS and a spec in class_init; a gap left in props would be a
// null spec, which g_object_class_install_properties rejects with a critical message.
enum { PROP_0, PROP_FONT_WITH_SIZE, PROP_INSERT_TAB_AS_SPACES, PROP_AUTO_INDENT, PROP_DISPLAY_LINE_NUMBERS, PROP_HIGHLIGHT_CURRENT_LINE, PROP_HIGHLIGHT_MATCHING_BRACKETS, PROP_TEXT_WRAP, PROP_AUTOCOMPLETION, PROP_CODE_FOLD, PROP_HIGHLIGHT_SYNTAX, PROP_OVERVIEW_MAP, PROP_TAB_WIDTH, PROP_INDENT_WIDTH, PROP_STYLE_SCHEME, N_PROPS };
static GParamSpec* props[N_PROPS];
enum { SIGNAL_CHANGED, N_SIGNALS };
static guint signals[N_SIGNALS];

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneBrennicContractsSettingEditorSetting, corvane_brennic_contracts_setting_editor_setting, G_TYPE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneBrennicContractsSettingEditorSetting, corvane_brennic_contracts_setting_editor_setting)

#define SELF(o) CORVANE_BRENNIC_CONTRACTS_SETTING_EDITOR_SETTING(o)

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    // GObject reserves id 0, so the usable ids run from 1 to 14, with N_PROPS at 15. The check
    // comes before the table is indexed.
    if (id == PROP_0 || id >= N_PROPS) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
        return;
    }
    // GObject passes in a value already initialised to the property's type, as g_value_copy needs.
    // For the two string keys the copy duplicates the text, so generic readers own their result,
    // unlike callers of the typed getters.
    g_value_copy(priv(SELF(obj))->values.at(id), value);
}

static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    if (id == PROP_0 || id >= N_PROPS) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
        return;
    }
    // By this point g_object_set_property has converted the value to the property's type and
    // checked it against pspec. The current slot goes along as the place the setting is kept.
    corvane::setting::store(obj, pspec, id, priv(SELF(obj))->values.at(id), value, nullptr);
}

static void finalize(GObject* obj) {
    // The private block holds a C++ object that GObject knows nothing about, so it is torn down by
    // hand here, as the counterpart of priv_construct in init.
    corvane::priv_destroy(priv(SELF(obj)));
    // Chaining up comes last, because the parent finalize releases GObject's own state and the
    // instance memory is freed soon after.
    G_OBJECT_CLASS(corvane_brennic_contracts_setting_editor_setting_parent_class)->finalize(obj);
}

static void corvane_brennic_contracts_setting_editor_setting_class_init(CorvaneBrennicContractsSettingEditorSettingClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->finalize = finalize;
    // The static-strings flag lets GObject keep the name pointers without copying, which suits the
    // literals below; a name built at run time in a temporary buffer would dangle. Explicit notify
    // leaves change signals to the store step.
    constexpr auto FLAGS = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    // Family and size travel as one string. The spec puts no limit on its form, so a malformed
    // description passes validation.
    props[PROP_FONT_WITH_SIZE] = g_param_spec_string("font-with-size", nullptr, nullptr, "Monospace 12", FLAGS);
    props[PROP_INSERT_TAB_AS_SPACES] = g_param_spec_boolean("insert-tab-as-spaces", nullptr, nullptr, TRUE, FLAGS);
    props[PROP_AUTO_INDENT] = g_param_spec_boolean("auto-indent", nullptr, nullptr, TRUE, FLAGS);
    props[PROP_DISPLAY_LINE_NUMBERS] = g_param_spec_boolean("display-line-numbers", nullptr, nullptr, TRUE, FLAGS);
    props[PROP_HIGHLIGHT_CURRENT_LINE] = g_param_spec_boolean("highlight-current-line", nullptr, nullptr, TRUE, FLAGS);
    props[PROP_HIGHLIGHT_MATCHING_BRACKETS] = g_param_spec_boolean("highlight-matching-brackets", nullptr, nullptr, TRUE, FLAGS);
    props[PROP_TEXT_WRAP] = g_param_spec_boolean("text-wrap", nullptr, nullptr, TRUE, FLAGS);
    props[PROP_AUTOCOMPLETION] = g_param_spec_boolean("autocompletion", nullptr, nullptr, TRUE, FLAGS);
    props[PROP_CODE_FOLD] = g_param_spec_boolean("code-fold", nullptr, nullptr, TRUE, FLAGS);
    props[PROP_HIGHLIGHT_SYNTAX] = g_param_spec_boolean("highlight-syntax", nullptr, nullptr, TRUE, FLAGS);
    props[PROP_OVERVIEW_MAP] = g_param_spec_boolean("overview-map", nullptr, nullptr, TRUE, FLAGS);
    // The numbers are minimum, maximum and default: widths run from 0 to 16 and start at 4. Zero
    // is legal, so code that divides by a width must allow for it.
    props[PROP_TAB_WIDTH] = g_param_spec_int("tab-width", nullptr, nullptr, 0, 16, 4, FLAGS);
    props[PROP_INDENT_WIDTH] = g_param_spec_int("indent-width", nullptr, nullptr, 0, 16, 4, FLAGS);
    props[PROP_STYLE_SCHEME] = g_param_spec_string("style-scheme", nullptr, nullptr, "Adwaita", FLAGS);
    // The count includes the reserved slot 0, whose entry stays null as GObject requires;
    // installation starts at index 1.
    g_object_class_install_properties(oc, N_PROPS, props);
    // The zero class offset means there is no default handler slot in the class structure, so only
    // connected handlers run. The signal carries no arguments, so a handler has to read the
    // settings back from the object.
    signals[SIGNAL_CHANGED] = g_signal_new("changed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr,
                                           nullptr, nullptr, G_TYPE_NONE, 0);
}

static void corvane_brennic_contracts_setting_editor_setting_init(CorvaneBrennicContractsSettingEditorSetting* self) {
    // Runs before anything touches values, since GObject only zeroes the private memory and does
    // not construct C++ members.
    auto* p = corvane::priv_construct(priv(self));
    // GObject runs class_init before the first instance init, so props is already filled when it
    // is passed here.
    p->values.init(G_OBJECT(self), props, N_PROPS);
}

CorvaneBrennicContractsSettingEditorSetting* corvane_brennic_contracts_setting_editor_setting_new(void) {
    return SELF(g_object_new(CORVANE_BRENNIC_CONTRACTS_SETTING_TYPE_EDITOR_SETTING, nullptr));
}

const gchar* corvane_brennic_contracts_setting_editor_setting_get_font_with_size(CorvaneBrennicContractsSettingEditorSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    // Lends the slot's own string without copying it; the pointer must not be freed or kept across
    // a change of this key.
    return g_value_get_string(priv(self)->values.at(PROP_FONT_WITH_SIZE));
}

void corvane_brennic_contracts_setting_editor_setting_set_font_with_size(CorvaneBrennicContractsSettingEditorSetting* self, const gchar* value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_STRING);
    g_value_set_string(&v, value);
    // A plain string spec restricts no characters and does not replace null, so the text, or a
    // null, goes on unchanged. The call has more effect for the boolean and integer keys.
    g_param_value_validate(props[PROP_FONT_WITH_SIZE], &v);
    // Going through the property system rather than writing the slot gives typed and generic
    // setters the same path through set_property.
    g_object_set_property(G_OBJECT(self), "font-with-size", &v);
    g_value_unset(&v);
}

gboolean corvane_brennic_contracts_setting_editor_setting_get_insert_tab_as_spaces(CorvaneBrennicContractsSettingEditorSetting* self) {
    g_return_val_if_fail(self != NULL, FALSE);
    return g_value_get_boolean(priv(self)->values.at(PROP_INSERT_TAB_AS_SPACES));
}

void corvane_brennic_contracts_setting_editor_setting_set_insert_tab_as_spaces(CorvaneBrennicContractsSettingEditorSetting* self, gboolean value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_BOOLEAN);
    g_value_set_boolean(&v, value);
    // Folds any non-zero number to TRUE: a caller passing the result of flags & 4 may hand in 4,
    // which becomes 1. Without this step g_object_set_property would find 4 invalid, log a warning
    // and leave the setting as it was.
    g_param_value_validate(props[PROP_INSERT_TAB_AS_SPACES], &v);
    g_object_set_property(G_OBJECT(self), "insert-tab-as-spaces", &v);
    g_value_unset(&v);
}

gboolean corvane_brennic_contracts_setting_editor_setting_get_auto_indent(CorvaneBrennicContractsSettingEditorSetting* self) {
    g_return_val_if_fail(self != NULL, FALSE);
    return g_value_get_boolean(priv(self)->values.at(PROP_AUTO_INDENT));
}

void corvane_brennic_contracts_setting_editor_setting_set_auto_indent(CorvaneBrennicContractsSettingEditorSetting* self, gboolean value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_BOOLEAN);
    g_value_set_boolean(&v, value);
    g_param_value_validate(props[PROP_AUTO_INDENT], &v);
    g_object_set_property(G_OBJECT(self), "auto-indent", &v);
    g_value_unset(&v);
}

gboolean corvane_brennic_contracts_setting_editor_setting_get_display_line_numbers(CorvaneBrennicContractsSettingEditorSetting* self) {
    g_return_val_if_fail(self != NULL, FALSE);
    return g_value_get_boolean(priv(self)->values.at(PROP_DISPLAY_LINE_NUMBERS));
}

void corvane_brennic_contracts_setting_editor_setting_set_display_line_numbers(CorvaneBrennicContractsSettingEditorSetting* self, gboolean value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_BOOLEAN);
    g_value_set_boolean(&v, value);
    g_param_value_validate(props[PROP_DISPLAY_LINE_NUMBERS], &v);
    // The property is looked up by this name at run time, so it must match the name in class_init;
    // a mismatch compiles but only logs a warning and sets nothing.
    g_object_set_property(G_OBJECT(self), "display-line-numbers", &v);
    g_value_unset(&v);
}

gboolean corvane_brennic_contracts_setting_editor_setting_get_highlight_current_line(CorvaneBrennicContractsSettingEditorSetting* self) {
    g_return_val_if_fail(self != NULL, FALSE);
    return g_value_get_boolean(priv(self)->values.at(PROP_HIGHLIGHT_CURRENT_LINE));
}

void corvane_brennic_contracts_setting_editor_setting_set_highlight_current_line(CorvaneBrennicContractsSettingEditorSetting* self, gboolean value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_BOOLEAN);
    g_value_set_boolean(&v, value);
    g_param_value_validate(props[PROP_HIGHLIGHT_CURRENT_LINE], &v);
    g_object_set_property(G_OBJECT(self), "highlight-current-line", &v);
    g_value_unset(&v);
}

gboolean corvane_brennic_contracts_setting_editor_setting_get_highlight_matching_brackets(CorvaneBrennicContractsSettingEditorSetting* self) {
    g_return_val_if_fail(self != NULL, FALSE);
    return g_value_get_boolean(priv(self)->values.at(PROP_HIGHLIGHT_MATCHING_BRACKETS));
}

void corvane_brennic_contracts_setting_editor_setting_set_highlight_matching_brackets(CorvaneBrennicContractsSettingEditorSetting* self, gboolean value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_BOOLEAN);
    g_value_set_boolean(&v, value);
    g_param_value_validate(props[PROP_HIGHLIGHT_MATCHING_BRACKETS], &v);
    g_object_set_property(G_OBJECT(self), "highlight-matching-brackets", &v);
    g_value_unset(&v);
}

gboolean corvane_brennic_contracts_setting_editor_setting_get_text_wrap(CorvaneBrennicContractsSettingEditorSetting* self) {
    // A null self logs a critical message and yields FALSE, which a caller cannot tell from a real
    // "off", although this key defaults to TRUE.
    g_return_val_if_fail(self != NULL, FALSE);
    return g_value_get_boolean(priv(self)->values.at(PROP_TEXT_WRAP));
}

void corvane_brennic_contracts_setting_editor_setting_set_text_wrap(CorvaneBrennicContractsSettingEditorSetting* self, gboolean value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_BOOLEAN);
    g_value_set_boolean(&v, value);
    g_param_value_validate(props[PROP_TEXT_WRAP], &v);
    g_object_set_property(G_OBJECT(self), "text-wrap", &v);
    g_value_unset(&v);
}

gboolean corvane_brennic_contracts_setting_editor_setting_get_autocompletion(CorvaneBrennicContractsSettingEditorSetting* self) {
    g_return_val_if_fail(self != NULL, FALSE);
    return g_value_get_boolean(priv(self)->values.at(PROP_AUTOCOMPLETION));
}

void corvane_brennic_contracts_setting_editor_setting_set_autocompletion(CorvaneBrennicContractsSettingEditorSetting* self, gboolean value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_BOOLEAN);
    g_value_set_boolean(&v, value);
    g_param_value_validate(props[PROP_AUTOCOMPLETION], &v);
    g_object_set_property(G_OBJECT(self), "autocompletion", &v);
    g_value_unset(&v);
}

gboolean corvane_brennic_contracts_setting_editor_setting_get_code_fold(CorvaneBrennicContractsSettingEditorSetting* self) {
    g_return_val_if_fail(self != NULL, FALSE);
    return g_value_get_boolean(priv(self)->values.at(PROP_CODE_FOLD));
}

void corvane_brennic_contracts_setting_editor_setting_set_code_fold(CorvaneBrennicContractsSettingEditorSetting* self, gboolean value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_BOOLEAN);
    g_value_set_boolean(&v, value);
    // props is filled by then, because a valid self can exist only after the class has been
    // initialised.
    g_param_value_validate(props[PROP_CODE_FOLD], &v);
    g_object_set_property(G_OBJECT(self), "code-fold", &v);
    g_value_unset(&v);
}

gboolean corvane_brennic_contracts_setting_editor_setting_get_highlight_syntax(CorvaneBrennicContractsSettingEditorSetting* self) {
    g_return_val_if_fail(self != NULL, FALSE);
    return g_value_get_boolean(priv(self)->values.at(PROP_HIGHLIGHT_SYNTAX));
}

void corvane_brennic_contracts_setting_editor_setting_set_highlight_syntax(CorvaneBrennicContractsSettingEditorSetting* self, gboolean value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_BOOLEAN);
    g_value_set_boolean(&v, value);
    g_param_value_validate(props[PROP_HIGHLIGHT_SYNTAX], &v);
    g_object_set_property(G_OBJECT(self), "highlight-syntax", &v);
    g_value_unset(&v);
}

gboolean corvane_brennic_contracts_setting_editor_setting_get_overview_map(CorvaneBrennicContractsSettingEditorSetting* self) {
    g_return_val_if_fail(self != NULL, FALSE);
    return g_value_get_boolean(priv(self)->values.at(PROP_OVERVIEW_MAP));
}

void corvane_brennic_contracts_setting_editor_setting_set_overview_map(CorvaneBrennicContractsSettingEditorSetting* self, gboolean value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_BOOLEAN);
    g_value_set_boolean(&v, value);
    g_param_value_validate(props[PROP_OVERVIEW_MAP], &v);
    g_object_set_property(G_OBJECT(self), "overview-map", &v);
    g_value_unset(&v);
}

gint corvane_brennic_contracts_setting_editor_setting_get_tab_width(CorvaneBrennicContractsSettingEditorSetting* self) {
    // The fallback 0 is also a legal width, so the result alone does not show that self was null.
    g_return_val_if_fail(self != NULL, 0);
    return g_value_get_int(priv(self)->values.at(PROP_TAB_WIDTH));
}

void corvane_brennic_contracts_setting_editor_setting_set_tab_width(CorvaneBrennicContractsSettingEditorSetting* self, gint value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_INT);
    g_value_set_int(&v, value);
    // Clamps to the spec's range: 40 becomes 16 and -3 becomes 0. Without it,
    // g_object_set_property would refuse 40 with a warning and the old width would stay, instead
    // of the nearest allowed one being used.
    g_param_value_validate(props[PROP_TAB_WIDTH], &v);
    g_object_set_property(G_OBJECT(self), "tab-width", &v);
    g_value_unset(&v);
}

gint corvane_brennic_contracts_setting_editor_setting_get_indent_width(CorvaneBrennicContractsSettingEditorSetting* self) {
    g_return_val_if_fail(self != NULL, 0);
    return g_value_get_int(priv(self)->values.at(PROP_INDENT_WIDTH));
}

void corvane_brennic_contracts_setting_editor_setting_set_indent_width(CorvaneBrennicContractsSettingEditorSetting* self, gint value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_INT);
    g_value_set_int(&v, value);
    // Clamped by its own spec, independently of the tab width; setting one key never adjusts the
    // other here.
    g_param_value_validate(props[PROP_INDENT_WIDTH], &v);
    g_object_set_property(G_OBJECT(self), "indent-width", &v);
    g_value_unset(&v);
}

const gchar* corvane_brennic_contracts_setting_editor_setting_get_style_scheme(CorvaneBrennicContractsSettingEditorSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    // Borrowed text, as with the font; copy it before setting a new scheme if the old name is
    // still needed.
    return g_value_get_string(priv(self)->values.at(PROP_STYLE_SCHEME));
}

void corvane_brennic_contracts_setting_editor_setting_set_style_scheme(CorvaneBrennicContractsSettingEditorSetting* self, const gchar* value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_STRING);
    // Duplicates the name, so passing in the pointer from the getter is fine even though the
    // slot's text may be replaced during the set.
    g_value_set_string(&v, value);
    g_param_value_validate(props[PROP_STYLE_SCHEME], &v);
    g_object_set_property(G_OBJECT(self), "style-scheme", &v);
    // Releases the duplicate made above; for strings this is needed to avoid a leak on each call,
    // while for booleans and integers there is nothing to free.
    g_value_unset(&v);
}
