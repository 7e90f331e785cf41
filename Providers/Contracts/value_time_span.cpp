/*
 * Holds a signed 64-bit count of microseconds and implements the value operations over it. The
 * count sits in a private struct that init constructs and finalize destroys. The constructor and
 * the setter write it; the getter, the property, both text forms and the clone read it. Only the
 * setter notifies.
 */
#include "Providers/Contracts/value_time_span.hpp"

#include "Common/private.hpp"

struct CorvaneProvidersContractsValueTimeSpanPrivate {
    // Negative counts are valid. An object made by g_object_new alone keeps this zero, which
    // matches the default declared for the property.
    gint64 span = 0;
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneProvidersContractsValueTimeSpan, corvane_providers_contracts_value_time_span,
                           CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneProvidersContractsValueTimeSpan, corvane_providers_contracts_value_time_span)

enum { PROP_0, PROP_ITSVALUE, N_PROPS };
static GParamSpec* props[N_PROPS];

#define VTS(o) CORVANE_PROVIDERS_CONTRACTS_VALUE_TIME_SPAN(o)

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    if (id == PROP_ITSVALUE) g_value_set_int64(value, priv(VTS(obj))->span);
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    // Goes through the public setter, which is where the notification is sent.
    if (id == PROP_ITSVALUE) corvane_providers_contracts_value_time_span_set_itsvalue(VTS(obj), g_value_get_int64(value));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void finalize(GObject* obj) {
    // Undoes the construction done in init, and has to run before the parent's finalize.
    corvane::priv_destroy(priv(VTS(obj)));
    G_OBJECT_CLASS(corvane_providers_contracts_value_time_span_parent_class)->finalize(obj);
}

static void corvane_providers_contracts_value_time_span_class_init(CorvaneProvidersContractsValueTimeSpanClass* klass) {
    auto* vc = CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT_CLASS(klass);
    // The count of microseconds, the same text the value factory reads back.
    vc->to_string = [](CorvaneProvidersContractsValueObject* s) {
        // G_GINT64_FORMAT supplies the right conversion for gint64 on each platform. One and a
        // half seconds prints as "1500000", without unit or grouping, and a negative count keeps
        // its minus sign.
        return g_strdup_printf("%" G_GINT64_FORMAT, priv(VTS(s))->span);
    };
    vc->to_value = [](CorvaneProvidersContractsValueObject* s, GValue* r) {
        g_value_init(r, G_TYPE_STRING);
        // The GValue takes over the new string, so it must not be freed here; set_string would
        // copy it and leave the original to leak. The result is a string, while the "itsvalue"
        // property yields an int64.
        g_value_take_string(r, g_strdup_printf("%" G_GINT64_FORMAT, priv(VTS(s))->span));
    };
    vc->clone = [](CorvaneProvidersContractsValueObject* s) {
        // The count is the whole state of the value, so building a new object from it is a full
        // copy.
        return CORVANE_PROVIDERS_CONTRACTS_IVALUE(corvane_providers_contracts_value_time_span_new(priv(VTS(s))->span));
    };
    vc->get_name = [](CorvaneProvidersContractsValueObject*) -> const gchar* { return "timespan"; };
    vc->get_data_type = [](CorvaneProvidersContractsValueObject*) { return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIMESPAN; };
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->finalize = finalize;
    // The range covers every gint64, so no count is clamped or rejected. Explicit notify leaves
    // the signal to the setter.
    props[PROP_ITSVALUE] = g_param_spec_int64("itsvalue", "itsvalue", "itsvalue", G_MININT64, G_MAXINT64, 0,
                                              GParamFlags(G_PARAM_READWRITE | G_PARAM_EXPLICIT_NOTIFY | G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_providers_contracts_value_time_span_init(CorvaneProvidersContractsValueTimeSpan* self) {
    corvane::priv_construct(priv(self));
}

CorvaneProvidersContractsValueTimeSpan* corvane_providers_contracts_value_time_span_construct(GType object_type, gint64 span) {
    auto* self = VTS(corvane_providers_contracts_value_object_construct(object_type));
    // Set directly on the fresh object, so no notification is sent during construction.
    priv(self)->span = span;
    return self;
}
CorvaneProvidersContractsValueTimeSpan* corvane_providers_contracts_value_time_span_new(gint64 span) {
    return corvane_providers_contracts_value_time_span_construct(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_TIME_SPAN, span);
}

CorvaneProvidersContractsValueTimeSpan* corvane_providers_contracts_value_time_span_construct_interval(GType object_type,
                                                                                                     gint16, gint64 span) {
    return corvane_providers_contracts_value_time_span_construct(object_type, span);
}
CorvaneProvidersContractsValueTimeSpan* corvane_providers_contracts_value_time_span_new_interval(gint16 number, gint64 span) {
    return corvane_providers_contracts_value_time_span_construct_interval(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_TIME_SPAN, number,
                                                                         span);
}

gint64 corvane_providers_contracts_value_time_span_get_itsvalue(CorvaneProvidersContractsValueTimeSpan* self) {
    // A null self gives 0, which is also a valid span, so the result alone does not reveal the
    // mistake.
    g_return_val_if_fail(self != NULL, 0);
    return priv(self)->span;
}

void corvane_providers_contracts_value_time_span_set_itsvalue(CorvaneProvidersContractsValueTimeSpan* self, gint64 span) {
    g_return_if_fail(self != NULL);
    priv(self)->span = span;
    // Sent on every call, even if the count is unchanged, so a handler that sets the same property
    // again has to guard against recursion.
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_ITSVALUE]);
}
