/*
 * Declares a value type for XML as a subclass of the string value, so an instance can be passed
 * wherever a string value is expected; a type check still tells them apart.
 */
#pragma once

#include "Providers/Contracts/value_string.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_XML (corvane_providers_contracts_value_xml_get_type())
G_DECLARE_FINAL_TYPE(CorvaneProvidersContractsValueXml, corvane_providers_contracts_value_xml,
                     CORVANE_PROVIDERS_CONTRACTS, VALUE_XML, CorvaneProvidersContractsValueString)

// XML text, held as it is (not parsed).
CorvaneProvidersContractsValueXml* corvane_providers_contracts_value_xml_new(const gchar* text);
CorvaneProvidersContractsValueXml* corvane_providers_contracts_value_xml_construct(GType object_type, const gchar* text);

G_END_DECLS
