/*
 * Wraps a single 32-bit row count in a GObject that also implements the result interface.
 * Construction, property writes and direct calls all store the count through set_rows, which is
 * where an unchanged number is filtered out before listeners are notified.
 */
#include "Providers/Contracts/scalar_result.hpp"

struct _CorvaneProvidersContractsScalarResult {
    GObject parent_instance;
    gint32 rows;
};

// The interface is added without an initialiser, so this class fills in none of its slots. There
// is no finalize either, as the count owns nothing.
G_DEFINE_TYPE_WITH_CODE(CorvaneProvidersContractsScalarResult, corvane_providers_contracts_scalar_result, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(CORVANE_PROVIDERS_CONTRACTS_TYPE_IRESULT, nullptr))

enum { PROP_0, PROP_ROWS, N_PROPS };
static GParamSpec* props[N_PROPS];

#define SR(o) CORVANE_PROVIDERS_CONTRACTS_SCALAR_RESULT(o)

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    if (id == PROP_ROWS) g_value_set_int(value, SR(obj)->rows);
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    if (id == PROP_ROWS) corvane_providers_contracts_scalar_result_set_rows(SR(obj), g_value_get_int(value));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void corvane_providers_contracts_scalar_result_class_init(CorvaneProvidersContractsScalarResultClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    // The full 32-bit range is accepted, negative counts such as -1 included. As a construct
    // property it is set during every g_object_new, with 0 when the caller names no count.
    props[PROP_ROWS] = g_param_spec_int("rows", "rows", "rows", G_MININT32, G_MAXINT32, 0,
                                        GParamFlags(G_PARAM_READWRITE | G_PARAM_CONSTRUCT | G_PARAM_STATIC_STRINGS |
                                                    G_PARAM_EXPLICIT_NOTIFY));
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_providers_contracts_scalar_result_init(CorvaneProvidersContractsScalarResult*) {}

CorvaneProvidersContractsScalarResult* corvane_providers_contracts_scalar_result_new(gint32 rows) {
    return SR(g_object_new(CORVANE_PROVIDERS_CONTRACTS_TYPE_SCALAR_RESULT, "rows", rows, nullptr));
}

gint32 corvane_providers_contracts_scalar_result_get_rows(CorvaneProvidersContractsScalarResult* self) {
    g_return_val_if_fail(self != NULL, 0);
    return self->rows;
}

void corvane_providers_contracts_scalar_result_set_rows(CorvaneProvidersContractsScalarResult* self, gint32 value) {
    g_return_if_fail(self != NULL);
    // Instance memory starts zeroed, so constructing with 0 returns here, while 5 is stored and
    // notified.
    if (self->rows == value) return;
    self->rows = value;
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_ROWS]);
}
