/*
 * Boxes a 16-bit unsigned number as a GObject value that can also be read through the IInteger and
 * IUnsigned interfaces. The number lives in the private struct; Traits tells the shared
 * ScalarValue template how to reach, print, box and construct it, and class_init hands the class
 * to that template. Constructors write the field directly, while the setter goes through
 * Scalar::set.
 */
#include "Providers/Contracts/value_uint16.hpp"

#include "Common/private.hpp"
#include "Providers/Contracts/scalar_value.hpp"

struct CorvaneProvidersContractsValueUInt16Private {
    guint16 itsvalue;
};

// Declared ahead because the type definition below names both functions, while their bodies need
// Traits, which in turn needs the type and its priv accessor.
static void iinteger_init(CorvaneProvidersContractsIIntegerInterface* iface);
static void iunsigned_init(CorvaneProvidersContractsIUnsignedInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneProvidersContractsValueUInt16, corvane_providers_contracts_value_uint16,
                        CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_OBJECT,
                        G_ADD_PRIVATE(CorvaneProvidersContractsValueUInt16)
                        G_IMPLEMENT_INTERFACE(CORVANE_PROVIDERS_CONTRACTS_TYPE_IINTEGER, iinteger_init)
                        G_IMPLEMENT_INTERFACE(CORVANE_PROVIDERS_CONTRACTS_TYPE_IUNSIGNED, iunsigned_init))
CORVANE_DEFINE_PRIVATE(CorvaneProvidersContractsValueUInt16, corvane_providers_contracts_value_uint16)

namespace {
struct Traits {
    using Content = guint16;
    static constexpr const char* name = "uint16";
    static constexpr auto kind = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT16;
    // Returns a reference, so the caller can write the stored number as well as read it. The
    // checked cast lets it take an instance through an interface pointer too.
    static Content& field(gpointer self) { return priv(CORVANE_PROVIDERS_CONTRACTS_VALUE_UINT16(self))->itsvalue; }
    static gpointer construct(GType type, Content v) { return corvane_providers_contracts_value_uint16_construct(type, v); }
    // The cast gives the variadic call the unsigned int that "%u" expects; a bare guint16 would be
    // promoted to int.
    static gchar* text(Content v) { return g_strdup_printf("%u", unsigned(v)); }
    // The GValue must come in zeroed, since g_value_init refuses one that already has a type.
    // GValue has no 16-bit type, so the number is widened to uint.
    static void to_value(Content v, GValue* r) {
        g_value_init(r, G_TYPE_UINT);
        g_value_set_uint(r, v);
    }
    // Cut to 16 bits, 70000 would turn into 4464 (70000 - 65536).
    static GParamSpec* spec(GParamFlags f) {
        // Only 16-bit numbers are accepted, so a wider number set through the property is refused
        // (GObject warns and keeps the content) instead of being cut to its low bits.
        return g_param_spec_uint("itsvalue", "itsvalue", "itsvalue", 0, G_MAXUINT16, 0, f);
    }
    // Narrows uint to 16 bits, which loses nothing for a number within the range of the spec
    // above.
    static Content get(const GValue* v) { return g_value_get_uint(v); }
    static void put(GValue* v, Content c) { g_value_set_uint(v, c); }
};
using Scalar = corvane::ScalarValue<Traits>;
}  // namespace

static void iinteger_init(CorvaneProvidersContractsIIntegerInterface* iface) {
    // A lambda without captures converts to the plain function pointer that the interface slot
    // holds. Every guint16 fits in gint64, so 65535 stays 65535 and no clamping is needed.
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

static void corvane_providers_contracts_value_uint16_class_init(CorvaneProvidersContractsValueUInt16Class* klass) {
    Scalar::class_init(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT_CLASS(klass));
}

static void corvane_providers_contracts_value_uint16_init(CorvaneProvidersContractsValueUInt16* self) {
    corvane::priv_construct(priv(self));
}

// Object_type must be this type or one derived from it, or the cast complains. The field is
// written directly, so no "itsvalue" notification is sent from here.
CorvaneProvidersContractsValueUInt16* corvane_providers_contracts_value_uint16_construct(GType object_type, guint16 value) {
    auto* self = CORVANE_PROVIDERS_CONTRACTS_VALUE_UINT16(corvane_providers_contracts_value_object_construct(object_type));
    priv(self)->itsvalue = value;
    return self;
}

CorvaneProvidersContractsValueUInt16* corvane_providers_contracts_value_uint16_new(guint16 value) {
    return corvane_providers_contracts_value_uint16_construct(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_UINT16, value);
}

guint16 corvane_providers_contracts_value_uint16_get_uint16(CorvaneProvidersContractsValueUInt16* self) {
    // A null self logs a critical and yields 0, which the caller cannot tell from a stored 0.
    g_return_val_if_fail(self != NULL, 0);
    return priv(self)->itsvalue;
}
guint16 corvane_providers_contracts_value_uint16_get_itsvalue(CorvaneProvidersContractsValueUInt16* self) {
    g_return_val_if_fail(self != NULL, 0);
    return priv(self)->itsvalue;
}

void corvane_providers_contracts_value_uint16_set_itsvalue(CorvaneProvidersContractsValueUInt16* self, guint16 value) {
    g_return_if_fail(self != NULL);
    Scalar::set(self, value);
}
