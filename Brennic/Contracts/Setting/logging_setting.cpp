/*
 * Holds the file log settings, a size limit and a level, as two GObject properties backed by a
 * per-instance value table. Typed setters clamp and then write through the property system into
 * set_property, while getters read the table directly. The size is stored as a position in a short
 * list, and get_file_size_bytes turns that position into the number of bytes.
 */
#include "Brennic/Contracts/Setting/logging_setting.hpp"

#include "Brennic/Contracts/Setting/setting_store.hpp"
#include "Common/private.hpp"

struct _CorvaneBrennicContractsSettingLoggingSetting {
    GObject parent_instance;
};

struct CorvaneBrennicContractsSettingLoggingSettingPrivate {
    corvane::setting::Values values;
};

// Used as property ids and as indexes into props and the value table, so N_PROPS, here 3, has to
// remain the last entry.
enum { PROP_0, PROP_FILE_SIZE_MAX, PROP_LOGGER_LEVEL, N_PROPS };
static GParamSpec* props[N_PROPS];

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneBrennicContractsSettingLoggingSetting, corvane_brennic_contracts_setting_logging_setting, G_TYPE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneBrennicContractsSettingLoggingSetting, corvane_brennic_contracts_setting_logging_setting)

#define SELF(o) CORVANE_BRENNIC_CONTRACTS_SETTING_LOGGING_SETTING(o)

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
    // With G_PARAM_EXPLICIT_NOTIFY set on both keys, GObject does not announce the write by
    // itself.
    corvane::setting::store(obj, pspec, id, priv(SELF(obj))->values.at(id), value, nullptr);
}

static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_brennic_contracts_setting_logging_setting_parent_class)->finalize(obj);
}

static void corvane_brennic_contracts_setting_logging_setting_class_init(CorvaneBrennicContractsSettingLoggingSettingClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->finalize = finalize;
    constexpr auto FLAGS = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    // The maximum 3 is the last index of the megabytes list in get_file_size_bytes, so the two
    // must change together.
    props[PROP_FILE_SIZE_MAX] = g_param_spec_uint("file-size-max", nullptr, nullptr, 0, 3, 0, FLAGS);
    props[PROP_LOGGER_LEVEL] = g_param_spec_uint("logger-level", nullptr, nullptr, 0, 2, 1, FLAGS);
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_brennic_contracts_setting_logging_setting_init(CorvaneBrennicContractsSettingLoggingSetting* self) {
    auto* p = corvane::priv_construct(priv(self));
    // props is already filled here, because class_init runs before the first instance is
    // initialised.
    p->values.init(G_OBJECT(self), props, N_PROPS);
}

CorvaneBrennicContractsSettingLoggingSetting* corvane_brennic_contracts_setting_logging_setting_new(void) {
    return SELF(g_object_new(CORVANE_BRENNIC_CONTRACTS_SETTING_TYPE_LOGGING_SETTING, nullptr));
}

guint corvane_brennic_contracts_setting_logging_setting_get_file_size_max(CorvaneBrennicContractsSettingLoggingSetting* self) {
    g_return_val_if_fail(self != NULL, 0);
    return g_value_get_uint(priv(self)->values.at(PROP_FILE_SIZE_MAX));
}

void corvane_brennic_contracts_setting_logging_setting_set_file_size_max(CorvaneBrennicContractsSettingLoggingSetting* self, guint value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_UINT);
    g_value_set_uint(&v, value);
    // Brings 7 down to 3. Left out of range, the value would be refused by g_object_set_property
    // with a warning and the old position kept.
    g_param_value_validate(props[PROP_FILE_SIZE_MAX], &v);
    g_object_set_property(G_OBJECT(self), "file-size-max", &v);
    g_value_unset(&v);
}

guint corvane_brennic_contracts_setting_logging_setting_get_logger_level(CorvaneBrennicContractsSettingLoggingSetting* self) {
    // The fallback 0 is the lowest level, not the default 1.
    g_return_val_if_fail(self != NULL, 0);
    return g_value_get_uint(priv(self)->values.at(PROP_LOGGER_LEVEL));
}

// Levels end at 2, so 5 is stored as 2, debug.
void corvane_brennic_contracts_setting_logging_setting_set_logger_level(CorvaneBrennicContractsSettingLoggingSetting* self, guint value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_UINT);
    g_value_set_uint(&v, value);
    g_param_value_validate(props[PROP_LOGGER_LEVEL], &v);
    g_object_set_property(G_OBJECT(self), "logger-level", &v);
    g_value_unset(&v);
}

guint corvane_brennic_contracts_setting_logging_setting_get_file_size_bytes(CorvaneBrennicContractsSettingLoggingSetting* self) {
    // The fallback equals the result for position 0, so even a NULL self gives a usable limit.
    g_return_val_if_fail(self != NULL, 1048576);
    static const guint megabytes[] = {1, 2, 5, 10};
    guint position = g_value_get_uint(priv(self)->values.at(PROP_FILE_SIZE_MAX));
    // Position 2 gives 5 * 1048576 = 5242880, and the largest result, 10485760, fits a guint. A
    // position outside the list would fall back to the first entry instead of reading past the
    // array.
    return megabytes[position < G_N_ELEMENTS(megabytes) ? position : 0] * 1048576u;
}
