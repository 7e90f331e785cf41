/*
 * Holds a failure as two owned strings, a code and a message, in a GObject that carries the result
 * marker interface. Construction, g_object_set and the C setters all end in one helper, which
 * copies the text and emits the property notification. The text is read either as a copy in a
 * GValue or as a pointer borrowed from the object.
 */
#include "Providers/Contracts/invalid_result.hpp"

struct _CorvaneProvidersContractsInvalidResult {
    GObject parent_instance;
    gchar* code;
    gchar* message;
};

// The init function is null because the interface has no operations to fill in.
G_DEFINE_TYPE_WITH_CODE(CorvaneProvidersContractsInvalidResult, corvane_providers_contracts_invalid_result, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(CORVANE_PROVIDERS_CONTRACTS_TYPE_IRESULT, nullptr))

enum { PROP_0, PROP_CODE, PROP_MESSAGE, N_PROPS };
// Indexed by property id; entry 0 stays null because GObject reserves id 0.
static GParamSpec* props[N_PROPS];

#define IR(o) CORVANE_PROVIDERS_CONTRACTS_INVALID_RESULT(o)

// Replaces *slot with a copy of value and notifies, unless the texts are equal.
static void store(CorvaneProvidersContractsInvalidResult* self, gchar** slot, const gchar* value, guint prop) {
    // g_strcmp0 accepts null on either side: null against null is equal, null against "E1" is a
    // change. Passing the stored pointer itself also returns here, before the free.
    if (g_strcmp0(*slot, value) == 0) return;
    g_free(*slot);
    *slot = g_strdup(value);
    // Comes after the new text is in place, so a handler that reads the property sees the new
    // value.
    g_object_notify_by_pspec(G_OBJECT(self), props[prop]);
}

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    switch (id) {
    // g_value_set_string copies, so the GValue stays valid after the object changes or goes away.
    case PROP_CODE: g_value_set_string(value, IR(obj)->code); break;
    case PROP_MESSAGE: g_value_set_string(value, IR(obj)->message); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    switch (id) {
    case PROP_CODE: store(IR(obj), &IR(obj)->code, g_value_get_string(value), PROP_CODE); break;
    case PROP_MESSAGE: store(IR(obj), &IR(obj)->message, g_value_get_string(value), PROP_MESSAGE); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void finalize(GObject* obj) {
    g_free(IR(obj)->code);
    g_free(IR(obj)->message);
    // Chains up last, because the parent's finalize ends the GObject part that the casts above
    // rely on.
    G_OBJECT_CLASS(corvane_providers_contracts_invalid_result_parent_class)->finalize(obj);
}

static void corvane_providers_contracts_invalid_result_class_init(CorvaneProvidersContractsInvalidResultClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->finalize = finalize;
    // CONSTRUCT sends both properties through set_property while the object is built, with null
    // when none is given. EXPLICIT_NOTIFY stops g_object_set from notifying by itself, so setting
    // an equal text stays silent.
    auto flags = GParamFlags(G_PARAM_READWRITE | G_PARAM_CONSTRUCT | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    props[PROP_CODE] = g_param_spec_string("code", "code", "code", nullptr, flags);
    props[PROP_MESSAGE] = g_param_spec_string("message", "message", "message", nullptr, flags);
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_providers_contracts_invalid_result_init(CorvaneProvidersContractsInvalidResult*) {}

CorvaneProvidersContractsInvalidResult* corvane_providers_contracts_invalid_result_new(const gchar* error_code,
                                                                                     const gchar* error_message) {
    g_return_val_if_fail(error_code != NULL, nullptr);
    g_return_val_if_fail(error_message != NULL, nullptr);
    return IR(g_object_new(CORVANE_PROVIDERS_CONTRACTS_TYPE_INVALID_RESULT, "code", error_code, "message", error_message,
                           nullptr));
}

// The pointer belongs to the object and is valid until a different code is stored or the object is
// finalized.
const gchar* corvane_providers_contracts_invalid_result_get_code(CorvaneProvidersContractsInvalidResult* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return self->code;
}
const gchar* corvane_providers_contracts_invalid_result_get_message(CorvaneProvidersContractsInvalidResult* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return self->message;
}

// Unlike the constructor, this accepts null, which clears the text; the getter then returns null.
void corvane_providers_contracts_invalid_result_set_code(CorvaneProvidersContractsInvalidResult* self, const gchar* value) {
    g_return_if_fail(self != NULL);
    store(self, &self->code, value, PROP_CODE);
}
void corvane_providers_contracts_invalid_result_set_message(CorvaneProvidersContractsInvalidResult* self, const gchar* value) {
    g_return_if_fail(self != NULL);
    store(self, &self->message, value, PROP_MESSAGE);
}
