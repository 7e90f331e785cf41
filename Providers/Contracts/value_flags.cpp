/*
 * Gives flags cells a type, name and kind of their own on top of ValueEnum. Label storage,
 * members, text, GValue conversion and the "itsvalue" property are inherited; only the three
 * methods that reveal the type are replaced.
 */
#include "Providers/Contracts/value_flags.hpp"

G_DEFINE_TYPE(CorvaneProvidersContractsValueFlags, corvane_providers_contracts_value_flags, CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_ENUM)

static void corvane_providers_contracts_value_flags_class_init(CorvaneProvidersContractsValueFlagsClass* klass) {
    auto* vc = CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT_CLASS(klass);
    // The inherited clone would produce a ValueEnum, so the shared copy helper is given the flags
    // type here. Like an enum copy, it keeps a null label and leaves out the members.
    vc->clone = [](CorvaneProvidersContractsValueObject* s) {
        return CORVANE_PROVIDERS_CONTRACTS_IVALUE(
            corvane::values::enum_copy(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_FLAGS, CORVANE_PROVIDERS_CONTRACTS_VALUE_ENUM(s)));
    };
    vc->get_name = [](CorvaneProvidersContractsValueObject*) -> const gchar* { return "flags"; };
    vc->get_data_type = [](CorvaneProvidersContractsValueObject*) { return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_FLAGS; };
}

static void corvane_providers_contracts_value_flags_init(CorvaneProvidersContractsValueFlags*) {}

CorvaneProvidersContractsValueFlags* corvane_providers_contracts_value_flags_construct(GType object_type, const gchar* flag_value) {
    g_return_val_if_fail(flag_value != NULL, nullptr);
    return CORVANE_PROVIDERS_CONTRACTS_VALUE_FLAGS(corvane_providers_contracts_value_enum_construct(object_type, flag_value));
}
CorvaneProvidersContractsValueFlags* corvane_providers_contracts_value_flags_new(const gchar* flag_value) {
    return corvane_providers_contracts_value_flags_construct(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_FLAGS, flag_value);
}
