#pragma once

#include "Providers/Contracts/value_object.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_GEOMETRY (corvane_providers_contracts_value_geometry_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneProvidersContractsValueGeometry, corvane_providers_contracts_value_geometry,
                         CORVANE_PROVIDERS_CONTRACTS, VALUE_GEOMETRY, CorvaneProvidersContractsValueObject)

// A spatial value kept as the text the database gave, unparsed.
struct _CorvaneProvidersContractsValueGeometryClass {
    CorvaneProvidersContractsValueObjectClass parent_class;
    gpointer padding[4];
};

CorvaneProvidersContractsValueGeometry* corvane_providers_contracts_value_geometry_new(const gchar* value);
CorvaneProvidersContractsValueGeometry* corvane_providers_contracts_value_geometry_construct(GType object_type, const gchar* value);
// The text, not copied (null only after it was set to null).
const gchar* corvane_providers_contracts_value_geometry_get_itsvalue(CorvaneProvidersContractsValueGeometry* self);
void corvane_providers_contracts_value_geometry_set_itsvalue(CorvaneProvidersContractsValueGeometry* self, const gchar* value);

G_END_DECLS

#ifdef __cplusplus
namespace corvane::values {
// A new value of `object_type` (a ValueGeometry class) with the text of `source` (null included).
CorvaneProvidersContractsValueGeometry* geometry_copy(GType object_type, CorvaneProvidersContractsValueGeometry* source);
}  // namespace corvane::values
#endif
