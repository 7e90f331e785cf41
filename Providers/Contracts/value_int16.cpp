/*
 * Wraps one gint16 as a value object that can also be read as a 64-bit integer. Traits tells the
 * shared ScalarValue template how to reach, print, convert and construct the content, and both
 * class setup and the public setter are handed to that template. Construct and the getters bypass
 * it and touch the private field directly.
 */
#include "Providers/Contracts/value_int16.hpp"

#include "Common/private.hpp"
#include "Providers/Contracts/scalar_value.hpp"

struct CorvaneProvidersContractsValueInt16Private {
    gint16 itsvalue;
};

// Declared early because the type definition below names it before its body appears.
static void iinteger_init(CorvaneProvidersContractsIIntegerInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneProvidersContractsValueInt16, corvane_providers_contracts_value_int16,
                        CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_OBJECT,
                        G_ADD_PRIVATE(CorvaneProvidersContractsValueInt16)
                        G_IMPLEMENT_INTERFACE(CORVANE_PROVIDERS_CONTRACTS_TYPE_IINTEGER, iinteger_init))
CORVANE_DEFINE_PRIVATE(CorvaneProvidersContractsValueInt16, corvane_providers_contracts_value_int16)

namespace {
struct Traits {
    using Content = gint16;
    static constexpr const char* name = "int16";
    static constexpr auto kind = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT16;
    // Returns a reference into the object's private data, so a write through it changes the object
    // without any notification.
    static Content& field(gpointer self) { return priv(CORVANE_PROVIDERS_CONTRACTS_VALUE_INT16(self))->itsvalue; }
    static gpointer construct(GType type, Content v) { return corvane_providers_contracts_value_int16_construct(type, v); }
    // The number is widened to int to fit "%d", and the caller frees the string: -32768 gives
    // "-32768".
    static gchar* text(Content v) { return g_strdup_printf("%d", int(v)); }
    static void to_value(Content v, GValue* r) {
        // GObject has no 16-bit value type, so the number travels as an int, which holds every
        // gint16 unchanged.
        g_value_init(r, G_TYPE_INT);
        g_value_set_int(r, v);
    }
    static GParamSpec* spec(GParamFlags f) {
        // Only 16-bit numbers are accepted, so a wider number set through the property is refused
        // (GObject warns and keeps the content) instead of being cut to its low bits.
        return g_param_spec_int("itsvalue", "itsvalue", "itsvalue", G_MININT16, G_MAXINT16, 0, f);
    }
    // Narrows int to gint16, which relies on the range in spec: 40000 would otherwise come out as
    // -25536.
    static Content get(const GValue* v) { return g_value_get_int(v); }
    static void put(GValue* v, Content c) { g_value_set_int(v, c); }
};
using Scalar = corvane::ScalarValue<Traits>;
}  // namespace

static void iinteger_init(CorvaneProvidersContractsIIntegerInterface* iface) {
    iface->to_integer = [](CorvaneProvidersContractsIInteger* s) -> gint64 {
        // Copies the content out of the reference; the return then widens it with its sign, so -5
        // stays -5.
        auto v = Traits::field(s);
        return v;
    };
}

static void corvane_providers_contracts_value_int16_class_init(CorvaneProvidersContractsValueInt16Class* klass) {
    Scalar::class_init(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT_CLASS(klass));
}

static void corvane_providers_contracts_value_int16_init(CorvaneProvidersContractsValueInt16* self) {
    // Prepares the private struct while the instance is being created, before construct stores the
    // number in it.
    corvane::priv_construct(priv(self));
}

CorvaneProvidersContractsValueInt16* corvane_providers_contracts_value_int16_construct(GType object_type, gint16 value) {
    auto* self = CORVANE_PROVIDERS_CONTRACTS_VALUE_INT16(corvane_providers_contracts_value_object_construct(object_type));
    // Stored directly, so creating a value emits no "itsvalue" notification.
    priv(self)->itsvalue = value;
    return self;
}

CorvaneProvidersContractsValueInt16* corvane_providers_contracts_value_int16_new(gint16 value) {
    return corvane_providers_contracts_value_int16_construct(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_INT16, value);
}

gint16 corvane_providers_contracts_value_int16_get_int16(CorvaneProvidersContractsValueInt16* self) {
    // A null object logs a critical and reads as 0, which the caller cannot tell from a stored 0.
    g_return_val_if_fail(self != NULL, 0);
    return priv(self)->itsvalue;
}
gint16 corvane_providers_contracts_value_int16_get_itsvalue(CorvaneProvidersContractsValueInt16* self) {
    g_return_val_if_fail(self != NULL, 0);
    return priv(self)->itsvalue;
}

void corvane_providers_contracts_value_int16_set_itsvalue(CorvaneProvidersContractsValueInt16* self, gint16 value) {
    g_return_if_fail(self != NULL);
    // Goes through the template rather than the field, since a bare store would tell no listener.
    Scalar::set(self, value);
}
