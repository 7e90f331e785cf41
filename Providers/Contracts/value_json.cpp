/*
 * Marks a string value as JSON by replacing its name, kind and clone. The text is stored by the
 * string parent, and nothing here parses or checks it, so malformed JSON is accepted too.
 */
#include "Providers/Contracts/value_json.hpp"

struct _CorvaneProvidersContractsValueJson {
    // Must stay the first member, because GObject casts rely on the parent sitting at the start of
    // the instance.
    CorvaneProvidersContractsValueString parent_instance;
};

G_DEFINE_TYPE(CorvaneProvidersContractsValueJson, corvane_providers_contracts_value_json,
              CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_STRING)

static void corvane_providers_contracts_value_json_class_init(CorvaneProvidersContractsValueJsonClass* klass) {
    auto* vc = CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT_CLASS(klass);
    vc->clone = [](CorvaneProvidersContractsValueObject* s) {
        // The constructor refuses null, so the copy starts from a non-null literal and gets its
        // content through the parent's setter. The result has exactly this type.
        auto* copy = corvane_providers_contracts_value_json_new("");
        corvane_providers_contracts_value_string_set_itsvalue(
            CORVANE_PROVIDERS_CONTRACTS_VALUE_STRING(copy),
            corvane_providers_contracts_value_string_get_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_STRING(s)));
        return CORVANE_PROVIDERS_CONTRACTS_IVALUE(copy);
    };
    vc->get_name = [](CorvaneProvidersContractsValueObject*) -> const gchar* { return "json"; };
    vc->get_data_type = [](CorvaneProvidersContractsValueObject*) { return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_JSON; };
}

// Empty because this type adds no state, but G_DEFINE_TYPE requires the function.
static void corvane_providers_contracts_value_json_init(CorvaneProvidersContractsValueJson*) {}

CorvaneProvidersContractsValueJson* corvane_providers_contracts_value_json_construct(GType object_type, const gchar* text) {
    // Null gives a null result and a logged critical instead of an object.
    g_return_val_if_fail(text != NULL, nullptr);
    return CORVANE_PROVIDERS_CONTRACTS_VALUE_JSON(corvane_providers_contracts_value_string_construct(object_type, text));
}

CorvaneProvidersContractsValueJson* corvane_providers_contracts_value_json_new(const gchar* text) {
    return corvane_providers_contracts_value_json_construct(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_JSON, text);
}
