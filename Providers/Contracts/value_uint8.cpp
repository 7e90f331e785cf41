/*
 * Boxes an 8-bit unsigned number as a GObject value that can also be read through the IInteger and
 * IUnsigned interfaces. The private struct holds the byte, and Traits tells the shared ScalarValue
 * template how to reach, print, box and construct it. Creation stores the byte straight into the
 * field, whereas later changes pass through Scalar::set.
 */
#include "Providers/Contracts/value_uint8.hpp"

#include "Common/private.hpp"
#include "Providers/Contracts/scalar_value.hpp"

struct CorvaneProvidersContractsValueUInt8Private {
    guint8 itsvalue;
};

// These come before the type definition because it refers to them; the bodies follow Traits, since
// they read the number through Traits::field.
static void iinteger_init(CorvaneProvidersContractsIIntegerInterface* iface);
static void iunsigned_init(CorvaneProvidersContractsIUnsignedInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneProvidersContractsValueUInt8, corvane_providers_contracts_value_uint8,
                        CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_OBJECT,
                        G_ADD_PRIVATE(CorvaneProvidersContractsValueUInt8)
                        G_IMPLEMENT_INTERFACE(CORVANE_PROVIDERS_CONTRACTS_TYPE_IINTEGER, iinteger_init)
                        G_IMPLEMENT_INTERFACE(CORVANE_PROVIDERS_CONTRACTS_TYPE_IUNSIGNED, iunsigned_init))
CORVANE_DEFINE_PRIVATE(CorvaneProvidersContractsValueUInt8, corvane_providers_contracts_value_uint8)

namespace {
struct Traits {
    using Content = guint8;
    static constexpr const char* name = "uint8";
    static constexpr auto kind = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT8;
    // Hands out a reference to the byte in the private struct, so writing through it changes the
    // value without any notification.
    static Content& field(gpointer self) { return priv(CORVANE_PROVIDERS_CONTRACTS_VALUE_UINT8(self))->itsvalue; }
    static gpointer construct(GType type, Content v) { return corvane_providers_contracts_value_uint8_construct(type, v); }
    // Prints the number and not the character: 65 gives "65", not "A". The cast matches the
    // argument to "%u".
    static gchar* text(Content v) { return g_strdup_printf("%u", unsigned(v)); }
    // The GValue has to be zeroed beforehand, as g_value_init will not retype one in use. It
    // becomes an unsigned char, so a reader must call g_value_get_uchar and not the uint getter.
    static void to_value(Content v, GValue* r) {
        g_value_init(r, G_TYPE_UCHAR);
        g_value_set_uchar(r, v);
    }
    static GParamSpec* spec(GParamFlags f) {
        // 0 to 255 is all that a guint8 can hold, so the spec refuses nothing that fits an
        // unsigned char GValue.
        return g_param_spec_uchar("itsvalue", "itsvalue", "itsvalue", 0, G_MAXUINT8, 0, f);
    }
    static Content get(const GValue* v) { return g_value_get_uchar(v); }
    static void put(GValue* v, Content c) { g_value_set_uchar(v, c); }
};
using Scalar = corvane::ScalarValue<Traits>;
}  // namespace

static void iinteger_init(CorvaneProvidersContractsIIntegerInterface* iface) {
    // Widening from 8 to 64 bits keeps the number as it is and never gives a negative one: 255
    // reads as 255.
    iface->to_integer = [](CorvaneProvidersContractsIInteger* s) -> gint64 {
        auto v = Traits::field(s);
        return v;
    };
}
static void iunsigned_init(CorvaneProvidersContractsIUnsignedInterface* iface) {
    iface->to_unsigned = [](CorvaneProvidersContractsIUnsigned* s) -> guint64 {
        auto v = Traits::field(s);
        return v;
    };
}

static void corvane_providers_contracts_value_uint8_class_init(CorvaneProvidersContractsValueUInt8Class* klass) {
    Scalar::class_init(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT_CLASS(klass));
}

static void corvane_providers_contracts_value_uint8_init(CorvaneProvidersContractsValueUInt8* self) {
    // Runs while the base constructor creates the instance, so the private struct is set up before
    // construct writes the number. A plain byte owns nothing, which is why there is no matching
    // finalize.
    corvane::priv_construct(priv(self));
}

// The first argument lets a subclass reuse this constructor with its own type; new passes the type
// defined here.
CorvaneProvidersContractsValueUInt8* corvane_providers_contracts_value_uint8_construct(GType object_type, guint8 value) {
    auto* self = CORVANE_PROVIDERS_CONTRACTS_VALUE_UINT8(corvane_providers_contracts_value_object_construct(object_type));
    priv(self)->itsvalue = value;
    return self;
}

CorvaneProvidersContractsValueUInt8* corvane_providers_contracts_value_uint8_new(guint8 value) {
    return corvane_providers_contracts_value_uint8_construct(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_UINT8, value);
}

guint8 corvane_providers_contracts_value_uint8_get_uint8(CorvaneProvidersContractsValueUInt8* self) {
    // Returns 0 after logging a critical when self is null, so 0 alone does not prove that a value
    // was read.
    g_return_val_if_fail(self != NULL, 0);
    return priv(self)->itsvalue;
}
guint8 corvane_providers_contracts_value_uint8_get_itsvalue(CorvaneProvidersContractsValueUInt8* self) {
    g_return_val_if_fail(self != NULL, 0);
    return priv(self)->itsvalue;
}

void corvane_providers_contracts_value_uint8_set_itsvalue(CorvaneProvidersContractsValueUInt8* self, guint8 value) {
    g_return_if_fail(self != NULL);
    Scalar::set(self, value);
}
