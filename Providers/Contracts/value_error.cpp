/*
 * Carries an error code and its message as a cell value. Both are set once in the constructor and
 * have no setter, so the readable property, the text form and the GValue conversion all describe
 * the same fixed pair. The property and the text both use get_itsvalue, which keeps their format
 * identical.
 */
#include "Providers/Contracts/value_error.hpp"

struct _CorvaneProvidersContractsValueError {
    CorvaneProvidersContractsValueObject parent_instance;
    gint32 code;
    // Owned copy; never null in a constructed value, because new refuses a null message.
    gchar* message;
};

G_DEFINE_TYPE(CorvaneProvidersContractsValueError, corvane_providers_contracts_value_error,
              CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_OBJECT)

enum { PROP_0, PROP_ITSVALUE };

#define VE(o) CORVANE_PROVIDERS_CONTRACTS_VALUE_ERROR(o)

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    // The getter returns a fresh string, so it is handed over to the GValue; copying it instead
    // would leak the first one.
    if (id == PROP_ITSVALUE) g_value_take_string(value, corvane_providers_contracts_value_error_get_itsvalue(VE(obj)));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void finalize(GObject* obj) {
    g_free(VE(obj)->message);
    G_OBJECT_CLASS(corvane_providers_contracts_value_error_parent_class)->finalize(obj);
}

static void corvane_providers_contracts_value_error_class_init(CorvaneProvidersContractsValueErrorClass* klass) {
    auto* vc = CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT_CLASS(klass);
    vc->to_value = [](CorvaneProvidersContractsValueObject* s, GValue* r) {
        g_value_init(r, G_TYPE_ERROR);
        // Builds a GError in the "SQL" domain with this code and passes its ownership to the
        // GValue, which frees it when unset.
        g_value_take_boxed(r, g_error_new_literal(g_quark_from_static_string("SQL"), VE(s)->code, VE(s)->message));
    };
    vc->to_string = [](CorvaneProvidersContractsValueObject* s) {
        return corvane_providers_contracts_value_error_get_itsvalue(VE(s));
    };
    vc->clone = [](CorvaneProvidersContractsValueObject* s) {
        // The constructor duplicates the message, so the copy outlives the original.
        return CORVANE_PROVIDERS_CONTRACTS_IVALUE(corvane_providers_contracts_value_error_new(VE(s)->code, VE(s)->message));
    };
    vc->get_name = [](CorvaneProvidersContractsValueObject*) -> const gchar* { return "error"; };
    vc->get_data_type = [](CorvaneProvidersContractsValueObject*) { return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_ERROR; };
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->finalize = finalize;
    // Readable only, which is why the class installs no set_property.
    g_object_class_install_property(oc, PROP_ITSVALUE,
        g_param_spec_string("itsvalue", "itsvalue", "itsvalue", nullptr,
                            GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
}

static void corvane_providers_contracts_value_error_init(CorvaneProvidersContractsValueError*) {}

CorvaneProvidersContractsValueError* corvane_providers_contracts_value_error_new(gint32 code, const gchar* message) {
    g_return_val_if_fail(message != NULL, nullptr);
    auto* self = VE(corvane_providers_contracts_value_object_construct(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_ERROR));
    self->code = code;
    self->message = g_strdup(message);
    return self;
}

gchar* corvane_providers_contracts_value_error_get_itsvalue(CorvaneProvidersContractsValueError* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    // Code 12 with message "no table" gives "12:no table". The caller frees the result.
    return g_strdup_printf("%d:%s", self->code, self->message);
}
gint32 corvane_providers_contracts_value_error_get_code(CorvaneProvidersContractsValueError* self) {
    // A null value also reports 0, the same as a value whose code is 0.
    g_return_val_if_fail(self != NULL, 0);
    return self->code;
}
const gchar* corvane_providers_contracts_value_error_get_message(CorvaneProvidersContractsValueError* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return self->message;
}
