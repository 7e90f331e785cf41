/*
 * Declares a GObject value type that carries a time span and derives from the common value object.
 * The plain and the interval constructors both take the span as a 64-bit count, and the accessor
 * pair reads and replaces it later.
 */
#pragma once

#include "Providers/Contracts/value_object.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_TIME_SPAN (corvane_providers_contracts_value_time_span_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneProvidersContractsValueTimeSpan, corvane_providers_contracts_value_time_span,
                         CORVANE_PROVIDERS_CONTRACTS, VALUE_TIME_SPAN, CorvaneProvidersContractsValueObject)

// A duration in microseconds (GTimeSpan); its text form is that count in decimal.
struct _CorvaneProvidersContractsValueTimeSpanClass {
    CorvaneProvidersContractsValueObjectClass parent_class;
    // Spare slots: a new virtual method can take one over without changing the size of the class
    // struct that subclasses embed.
    gpointer padding[4];
};

// For example, a span of 1500000 is one and a half seconds and has the text "1500000".
CorvaneProvidersContractsValueTimeSpan* corvane_providers_contracts_value_time_span_new(gint64 span);
CorvaneProvidersContractsValueTimeSpan* corvane_providers_contracts_value_time_span_construct(GType object_type, gint64 span);
// As new(span); `number` does not affect the value.
CorvaneProvidersContractsValueTimeSpan* corvane_providers_contracts_value_time_span_new_interval(gint16 number, gint64 span);
CorvaneProvidersContractsValueTimeSpan* corvane_providers_contracts_value_time_span_construct_interval(GType object_type,
                                                                                                     gint16 number, gint64 span);
gint64 corvane_providers_contracts_value_time_span_get_itsvalue(CorvaneProvidersContractsValueTimeSpan* self);
void corvane_providers_contracts_value_time_span_set_itsvalue(CorvaneProvidersContractsValueTimeSpan* self, gint64 span);

G_END_DECLS
