/*
 * Keeps one string setting, the external editor, in a GObject whose property values live in an
 * indexed table inside the private block. Class setup builds the property specs first, and each
 * new instance then sets up its table from them, so a property id is also its slot number. The
 * typed setter goes through g_object_set_property and so ends in set_property like a generic
 * write, while the typed getter reads the slot directly.
 */
#include "Brennic/Contracts/Setting/data_tool_setting.hpp"

#include "Brennic/Contracts/Setting/setting_store.hpp"
#include "Common/private.hpp"

struct _CorvaneBrennicContractsSettingDataToolSetting {
    GObject parent_instance;
};

struct CorvaneBrennicContractsSettingDataToolSettingPrivate {
    corvane::setting::Values values;
};

enum { PROP_0, PROP_EXTERNAL_EDITOR, N_PROPS };
static GParamSpec* props[N_PROPS];

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneBrennicContractsSettingDataToolSetting, corvane_brennic_contracts_setting_data_tool_setting, G_TYPE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneBrennicContractsSettingDataToolSetting, corvane_brennic_contracts_setting_data_tool_setting)

#define SELF(o) CORVANE_BRENNIC_CONTRACTS_SETTING_DATA_TOOL_SETTING(o)

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    if (id == PROP_0 || id >= N_PROPS) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
        return;
    }
    g_value_copy(priv(SELF(obj))->values.at(id), value);
}

static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    if (id == PROP_0 || id >= N_PROPS) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
        return;
    }
    corvane::setting::store(obj, pspec, id, priv(SELF(obj))->values.at(id), value, nullptr);
}

static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_brennic_contracts_setting_data_tool_setting_parent_class)->finalize(obj);
}

static void corvane_brennic_contracts_setting_data_tool_setting_class_init(CorvaneBrennicContractsSettingDataToolSettingClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->finalize = finalize;
    // G_PARAM_EXPLICIT_NOTIFY stops GObject from emitting notify by itself after a set, so
    // signalling a change is left to the store call in set_property.
    constexpr auto FLAGS = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    props[PROP_EXTERNAL_EDITOR] = g_param_spec_string("external-editor", nullptr, nullptr, "", FLAGS);
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_brennic_contracts_setting_data_tool_setting_init(CorvaneBrennicContractsSettingDataToolSetting* self) {
    // GObject hands out the private block as zeroed memory and runs no C++ constructor, so this
    // has to come before values is used.
    auto* p = corvane::priv_construct(priv(self));
    p->values.init(G_OBJECT(self), props, N_PROPS);
}

CorvaneBrennicContractsSettingDataToolSetting* corvane_brennic_contracts_setting_data_tool_setting_new(void) {
    return SELF(g_object_new(CORVANE_BRENNIC_CONTRACTS_SETTING_TYPE_DATA_TOOL_SETTING, nullptr));
}

const gchar* corvane_brennic_contracts_setting_data_tool_setting_get_external_editor(CorvaneBrennicContractsSettingDataToolSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    // The returned text belongs to the slot: callers must not free it, and must copy it to keep it
    // past the next change.
    return g_value_get_string(priv(self)->values.at(PROP_EXTERNAL_EDITOR));
}

void corvane_brennic_contracts_setting_data_tool_setting_set_external_editor(CorvaneBrennicContractsSettingDataToolSetting* self, const gchar* value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_STRING);
    // Copies the text into v, so the caller's buffer need not outlive this call; the unset below
    // frees that copy.
    g_value_set_string(&v, value);
    g_param_value_validate(props[PROP_EXTERNAL_EDITOR], &v);
    g_object_set_property(G_OBJECT(self), "external-editor", &v);
    g_value_unset(&v);
}
