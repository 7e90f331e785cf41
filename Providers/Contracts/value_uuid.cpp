/*
 * Specialises the string value into one that reports itself as a UUID. Storage of the text is left
 * to the parent class; only cloning, the name and the data type are overridden. All constructors
 * end in construct_uuid, and those without a text argument first generate a random one.
 */
#include "Providers/Contracts/value_uuid.hpp"

#include "Common/ref.hpp"

struct _CorvaneProvidersContractsValueUuid {
    CorvaneProvidersContractsValueString parent_instance;
};

G_DEFINE_TYPE(CorvaneProvidersContractsValueUuid, corvane_providers_contracts_value_uuid,
              CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_STRING)

static void corvane_providers_contracts_value_uuid_class_init(CorvaneProvidersContractsValueUuidClass* klass) {
    auto* vc = CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT_CLASS(klass);
    // Overridden so that the copy is again a UUID value. It uses new_uuid, as new would generate a
    // random UUID only to have it replaced. The text goes in through the setter because the
    // constructor refuses null.
    vc->clone = [](CorvaneProvidersContractsValueObject* s) {
        auto* copy = corvane_providers_contracts_value_uuid_new_uuid("");
        corvane_providers_contracts_value_string_set_itsvalue(
            CORVANE_PROVIDERS_CONTRACTS_VALUE_STRING(copy),
            corvane_providers_contracts_value_string_get_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_STRING(s)));
        return CORVANE_PROVIDERS_CONTRACTS_IVALUE(copy);
    };
    vc->get_name = [](CorvaneProvidersContractsValueObject*) -> const gchar* { return "uuid"; };
    vc->get_data_type = [](CorvaneProvidersContractsValueObject*) { return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UUID; };
}

static void corvane_providers_contracts_value_uuid_init(CorvaneProvidersContractsValueUuid*) {}

CorvaneProvidersContractsValueUuid* corvane_providers_contracts_value_uuid_construct_uuid(GType object_type,
                                                                                         const gchar* uuid) {
    // Only null is refused, with a critical and a null result; the format of the text is not
    // checked.
    g_return_val_if_fail(uuid != NULL, nullptr);
    return CORVANE_PROVIDERS_CONTRACTS_VALUE_UUID(corvane_providers_contracts_value_string_construct(object_type, uuid));
}

CorvaneProvidersContractsValueUuid* corvane_providers_contracts_value_uuid_new_uuid(const gchar* uuid) {
    return corvane_providers_contracts_value_uuid_construct_uuid(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_UUID, uuid);
}

CorvaneProvidersContractsValueUuid* corvane_providers_contracts_value_uuid_construct(GType object_type) {
    // The generated string is newly allocated, and this holder keeps it until the value has been
    // constructed from it.
    corvane::CString random(g_uuid_string_random());
    return corvane_providers_contracts_value_uuid_construct_uuid(object_type, random.get());
}

CorvaneProvidersContractsValueUuid* corvane_providers_contracts_value_uuid_new(void) {
    return corvane_providers_contracts_value_uuid_construct(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_UUID);
}
