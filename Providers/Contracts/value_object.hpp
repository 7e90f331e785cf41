#pragma once

#include <glib-object.h>
#include "Providers/Contracts/data_type.hpp"
#include "Providers/Contracts/ivalue.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_OBJECT (corvane_providers_contracts_value_object_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneProvidersContractsValueObject, corvane_providers_contracts_value_object,
                         CORVANE_PROVIDERS_CONTRACTS, VALUE_OBJECT, GObject)

// The base class of every value; value classes override the virtual operations only.
struct _CorvaneProvidersContractsValueObjectClass {
    GObjectClass parent_class;
    void (*to_value)(CorvaneProvidersContractsValueObject* self, GValue* result);
    gchar* (*to_string)(CorvaneProvidersContractsValueObject* self);
    CorvaneProvidersContractsIValue* (*clone)(CorvaneProvidersContractsValueObject* self);
    gchar* (*dump)(CorvaneProvidersContractsValueObject* self);
    const gchar* (*get_name)(CorvaneProvidersContractsValueObject* self);
    CorvaneProvidersContractsDataType (*get_data_type)(CorvaneProvidersContractsValueObject* self);
    gboolean (*get_is_null)(CorvaneProvidersContractsValueObject* self);
    gpointer padding[8];
};

CorvaneProvidersContractsValueObject* corvane_providers_contracts_value_object_new(void);
CorvaneProvidersContractsValueObject* corvane_providers_contracts_value_object_construct(GType object_type);

void corvane_providers_contracts_value_object_to_value(CorvaneProvidersContractsValueObject* self, GValue* result);
gchar* corvane_providers_contracts_value_object_to_string(CorvaneProvidersContractsValueObject* self);
CorvaneProvidersContractsIValue* corvane_providers_contracts_value_object_clone(CorvaneProvidersContractsValueObject* self);
gchar* corvane_providers_contracts_value_object_dump(CorvaneProvidersContractsValueObject* self);
const gchar* corvane_providers_contracts_value_object_get_name(CorvaneProvidersContractsValueObject* self);
CorvaneProvidersContractsDataType corvane_providers_contracts_value_object_get_data_type(CorvaneProvidersContractsValueObject* self);
gboolean corvane_providers_contracts_value_object_get_is_null(CorvaneProvidersContractsValueObject* self);

G_END_DECLS

#ifdef __cplusplus
#include <string>
namespace corvane::values {
// The one text form of a value, as every copy, export and script writes it and the program reads it
// back: bytes as the server writes a bytea ("\x" and two lower-case hexadecimal digits a byte, "\x"
// for none), every other value its own text (an amount of money its plain amount, a moment with its
// zone's offset where that is part of it). The empty text for NULL.
std::string value_text(CorvaneProvidersContractsValueObject* value);
}  // namespace corvane::values
#endif
