#pragma once

#include "Providers/Contracts/value_date_time.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_DATE (corvane_providers_contracts_value_date_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneProvidersContractsValueDate, corvane_providers_contracts_value_date,
                         CORVANE_PROVIDERS_CONTRACTS, VALUE_DATE, CorvaneProvidersContractsValueDateTime)

// A calendar day; the held moment keeps its time of day, the text form and GValue show the day only.
struct _CorvaneProvidersContractsValueDateClass {
    CorvaneProvidersContractsValueDateTimeClass parent_class;
    gpointer padding[4];
};

// The present moment in the local zone.
CorvaneProvidersContractsValueDate* corvane_providers_contracts_value_date_new(void);
CorvaneProvidersContractsValueDate* corvane_providers_contracts_value_date_construct(GType object_type);
// Local midnight of that day; an impossible day gives a value that holds nothing.
CorvaneProvidersContractsValueDate* corvane_providers_contracts_value_date_new_dmy(gint32 year, gint32 month, gint32 day);
CorvaneProvidersContractsValueDate* corvane_providers_contracts_value_date_construct_dmy(GType object_type, gint32 year,
                                                                                        gint32 month, gint32 day);
// Local midnight of the GDate's day (the GDate is not kept); an invalid GDate gives a value that holds nothing.
CorvaneProvidersContractsValueDate* corvane_providers_contracts_value_date_new_date(const GDate* date);
CorvaneProvidersContractsValueDate* corvane_providers_contracts_value_date_construct_date(GType object_type, const GDate* date);
// An ISO 8601 text (a day alone is its local midnight), in the local zone when it names none.
// A text that is no date gives a value that holds nothing.
CorvaneProvidersContractsValueDate* corvane_providers_contracts_value_date_new_iso8601(const gchar* date);
CorvaneProvidersContractsValueDate* corvane_providers_contracts_value_date_construct_iso8601(GType object_type, const gchar* date);

G_END_DECLS
