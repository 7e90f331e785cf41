/*
 * Specialises the string value into one that reports itself as XML. The parent class keeps the
 * text, and nothing here parses or checks it, so malformed XML is accepted like other text.
 */
#include "Providers/Contracts/value_xml.hpp"

struct _CorvaneProvidersContractsValueXml {
    CorvaneProvidersContractsValueString parent_instance;
};

G_DEFINE_TYPE(CorvaneProvidersContractsValueXml, corvane_providers_contracts_value_xml,
              CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_STRING)

static void corvane_providers_contracts_value_xml_class_init(CorvaneProvidersContractsValueXmlClass* klass) {
    auto* vc = CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT_CLASS(klass);
    // Builds the copy as an XML value, so its name and data type survive cloning. The text is set
    // afterwards because the constructor turns null away.
    vc->clone = [](CorvaneProvidersContractsValueObject* s) {
        auto* copy = corvane_providers_contracts_value_xml_new("");
        corvane_providers_contracts_value_string_set_itsvalue(
            CORVANE_PROVIDERS_CONTRACTS_VALUE_STRING(copy),
            corvane_providers_contracts_value_string_get_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_STRING(s)));
        return CORVANE_PROVIDERS_CONTRACTS_IVALUE(copy);
    };
    vc->get_name = [](CorvaneProvidersContractsValueObject*) -> const gchar* { return "xml"; };
    vc->get_data_type = [](CorvaneProvidersContractsValueObject*) { return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_XML; };
}

static void corvane_providers_contracts_value_xml_init(CorvaneProvidersContractsValueXml*) {}

CorvaneProvidersContractsValueXml* corvane_providers_contracts_value_xml_construct(GType object_type, const gchar* text) {
    // Null gives a critical and a null result before any object is created, so callers passing
    // optional text must check first.
    g_return_val_if_fail(text != NULL, nullptr);
    return CORVANE_PROVIDERS_CONTRACTS_VALUE_XML(corvane_providers_contracts_value_string_construct(object_type, text));
}

CorvaneProvidersContractsValueXml* corvane_providers_contracts_value_xml_new(const gchar* text) {
    return corvane_providers_contracts_value_xml_construct(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_XML, text);
}
