/*
 * Defines the set value as a thin subclass of the enum value, replacing only the clone, the name
 * and the data type and inheriting everything else. Construction hands the label to the enum
 * constructor together with the type to create.
 */
#include "Providers/Contracts/value_set.hpp"

G_DEFINE_TYPE(CorvaneProvidersContractsValueSet, corvane_providers_contracts_value_set, CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_ENUM)

static void corvane_providers_contracts_value_set_class_init(CorvaneProvidersContractsValueSetClass* klass) {
    auto* vc = CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT_CLASS(klass);
    // The set type is passed explicitly so that a set is copied as a set and not as a plain enum
    // value.
    vc->clone = [](CorvaneProvidersContractsValueObject* s) {
        return CORVANE_PROVIDERS_CONTRACTS_IVALUE(
            corvane::values::enum_copy(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_SET, CORVANE_PROVIDERS_CONTRACTS_VALUE_ENUM(s)));
    };
    vc->get_name = [](CorvaneProvidersContractsValueObject*) -> const gchar* { return "set"; };
    vc->get_data_type = [](CorvaneProvidersContractsValueObject*) { return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_SET; };
}

static void corvane_providers_contracts_value_set_init(CorvaneProvidersContractsValueSet*) {}

CorvaneProvidersContractsValueSet* corvane_providers_contracts_value_set_construct(GType object_type, const gchar* set_value) {
    // A null label is refused with a critical before any object is created.
    g_return_val_if_fail(set_value != NULL, nullptr);
    return CORVANE_PROVIDERS_CONTRACTS_VALUE_SET(corvane_providers_contracts_value_enum_construct(object_type, set_value));
}
CorvaneProvidersContractsValueSet* corvane_providers_contracts_value_set_new(const gchar* set_value) {
    return corvane_providers_contracts_value_set_construct(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_SET, set_value);
}
