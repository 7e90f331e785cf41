/*
 * Declares the three read-only properties shared by cell values and forwards each operation to the
 * value's own class. Only the arguments are checked: a null self logs a critical message and gives
 * a fixed fallback. The slots are called without a test, so an implementing class must fill all
 * seven.
 */
#include "Providers/Contracts/ivalue.hpp"

G_DEFINE_INTERFACE(CorvaneProvidersContractsIValue, corvane_providers_contracts_ivalue, G_TYPE_OBJECT)

static void corvane_providers_contracts_ivalue_default_init(CorvaneProvidersContractsIValueInterface* iface) {
    // Implementing classes must override these three properties; the getters below use the slots
    // instead, so both routes have to give the same answer.
    g_object_interface_install_property(
        iface, g_param_spec_string("name", "name", "name", nullptr,
                                   GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
    g_object_interface_install_property(
        iface, g_param_spec_enum("data-type", "data-type", "data-type", CORVANE_PROVIDERS_CONTRACTS_TYPE_DATA_TYPE,
                                 CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UNKNOWN,
                                 GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
    g_object_interface_install_property(
        iface, g_param_spec_boolean("is-null", "is-null", "is-null", FALSE,
                                    GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
}

#define IFACE(self) CORVANE_PROVIDERS_CONTRACTS_IVALUE_GET_IFACE(self)

void corvane_providers_contracts_ivalue_to_value(CorvaneProvidersContractsIValue* self, GValue* result) {
    // When either check fails, the GValue is left as passed, so a zeroed one still has no type.
    g_return_if_fail(self != NULL);
    g_return_if_fail(result != NULL);
    IFACE(self)->to_value(self, result);
}
gchar* corvane_providers_contracts_ivalue_to_string(CorvaneProvidersContractsIValue* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return IFACE(self)->to_string(self);
}
CorvaneProvidersContractsIValue* corvane_providers_contracts_ivalue_clone(CorvaneProvidersContractsIValue* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return IFACE(self)->clone(self);
}
gchar* corvane_providers_contracts_ivalue_dump(CorvaneProvidersContractsIValue* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return IFACE(self)->dump(self);
}
const gchar* corvane_providers_contracts_ivalue_get_name(CorvaneProvidersContractsIValue* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return IFACE(self)->get_name(self);
}
CorvaneProvidersContractsDataType corvane_providers_contracts_ivalue_get_data_type(CorvaneProvidersContractsIValue* self) {
    // UNKNOWN is therefore also the answer for a null pointer, not only for a value of that kind.
    g_return_val_if_fail(self != NULL, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UNKNOWN);
    return IFACE(self)->get_data_type(self);
}
gboolean corvane_providers_contracts_ivalue_get_is_null(CorvaneProvidersContractsIValue* self) {
    // A null pointer gives FALSE, so this tests the content of an existing value and cannot
    // replace a pointer check.
    g_return_val_if_fail(self != NULL, FALSE);
    return IFACE(self)->get_is_null(self);
}
