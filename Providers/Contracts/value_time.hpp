#pragma once

#include "Providers/Contracts/value_date_time.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_TIME (corvane_providers_contracts_value_time_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneProvidersContractsValueTime, corvane_providers_contracts_value_time,
                         CORVANE_PROVIDERS_CONTRACTS, VALUE_TIME, CorvaneProvidersContractsValueDateTime)

// A time of day, printed in the zone of the held moment.
struct _CorvaneProvidersContractsValueTimeClass {
    CorvaneProvidersContractsValueDateTimeClass parent_class;
    gpointer padding[4];
};

// The present moment in the local zone.
CorvaneProvidersContractsValueTime* corvane_providers_contracts_value_time_new(void);
CorvaneProvidersContractsValueTime* corvane_providers_contracts_value_time_construct(GType object_type);
// That local time of day, today; components out of range give a value that holds nothing.
CorvaneProvidersContractsValueTime* corvane_providers_contracts_value_time_new_hms(gint32 hour, gint32 minute, gdouble seconds);
CorvaneProvidersContractsValueTime* corvane_providers_contracts_value_time_construct_hms(GType object_type, gint32 hour,
                                                                                        gint32 minute, gdouble seconds);
// The given moment converted to UTC; the caller keeps its reference.
CorvaneProvidersContractsValueTime* corvane_providers_contracts_value_time_new_time(GDateTime* datetime);
CorvaneProvidersContractsValueTime* corvane_providers_contracts_value_time_construct_time(GType object_type, GDateTime* datetime);

G_END_DECLS
