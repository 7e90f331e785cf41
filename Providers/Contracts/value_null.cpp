/*
 * Implements the value for a database NULL: an object with no state of its own, whose answers are
 * constants that class_init puts into the parent's method table. The name, the GValue and the
 * "itsvalue" property all read "NULL", but the text form is the empty string. Code that must tell
 * it from an empty string or from the text "NULL" therefore has to ask get_is_null or
 * get_data_type.
 */
#include "Providers/Contracts/value_null.hpp"

struct _CorvaneProvidersContractsValueNull {
    CorvaneProvidersContractsValueObject parent_instance;
};

G_DEFINE_TYPE(CorvaneProvidersContractsValueNull, corvane_providers_contracts_value_null,
              CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_OBJECT)

enum { PROP_0, PROP_ITSVALUE };

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    if (id == PROP_ITSVALUE) g_value_set_string(value, "NULL");
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void corvane_providers_contracts_value_null_class_init(CorvaneProvidersContractsValueNullClass* klass) {
    auto* vc = CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT_CLASS(klass);
    // `r` must arrive zero-filled, because g_value_init rejects a GValue that already has a type.
    // The literal outlives every GValue, so it is stored without a copy.
    vc->to_value = [](CorvaneProvidersContractsValueObject*, GValue* r) {
        g_value_init(r, G_TYPE_STRING);
        g_value_set_static_string(r, "NULL");
    };
    vc->to_string = [](CorvaneProvidersContractsValueObject*) { return g_strdup(""); };
    // Gives a new object, not another reference; with no fields there is nothing to carry over.
    vc->clone = [](CorvaneProvidersContractsValueObject*) {
        return CORVANE_PROVIDERS_CONTRACTS_IVALUE(corvane_providers_contracts_value_null_new());
    };
    vc->get_name = [](CorvaneProvidersContractsValueObject*) -> const gchar* { return "NULL"; };
    vc->get_data_type = [](CorvaneProvidersContractsValueObject*) { return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DBNULL; };
    vc->get_is_null = [](CorvaneProvidersContractsValueObject*) -> gboolean { return TRUE; };
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    // Read-only: no set_property is installed, so the flags must not gain G_PARAM_WRITABLE alone.
    g_object_class_install_property(oc, PROP_ITSVALUE,
        g_param_spec_string("itsvalue", "itsvalue", "itsvalue", "NULL",
                            GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
}

static void corvane_providers_contracts_value_null_init(CorvaneProvidersContractsValueNull*) {}

CorvaneProvidersContractsValueNull* corvane_providers_contracts_value_null_new(void) {
    return CORVANE_PROVIDERS_CONTRACTS_VALUE_NULL(
        corvane_providers_contracts_value_object_construct(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_NULL));
}

const gchar* corvane_providers_contracts_value_null_get_itsvalue(CorvaneProvidersContractsValueNull* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return "NULL";
}
