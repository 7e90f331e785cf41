#pragma once

#include "Providers/Contracts/value_geometry.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_GEOGRAPHY (corvane_providers_contracts_value_geography_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneProvidersContractsValueGeography, corvane_providers_contracts_value_geography,
                         CORVANE_PROVIDERS_CONTRACTS, VALUE_GEOGRAPHY, CorvaneProvidersContractsValueGeometry)

// A geographic value's text, which can also be read as a "latitude,longitude" pair.
struct _CorvaneProvidersContractsValueGeographyClass {
    CorvaneProvidersContractsValueGeometryClass parent_class;
    gpointer padding[4];
};

CorvaneProvidersContractsValueGeography* corvane_providers_contracts_value_geography_new(const gchar* value);
CorvaneProvidersContractsValueGeography* corvane_providers_contracts_value_geography_construct(GType object_type,
                                                                                             const gchar* value);
// The first and second number of the first "a,b" pair in the text (signs kept); 0 without one.
gdouble corvane_providers_contracts_value_geography_latitude(CorvaneProvidersContractsValueGeography* self);
gdouble corvane_providers_contracts_value_geography_longitude(CorvaneProvidersContractsValueGeography* self);

G_END_DECLS
