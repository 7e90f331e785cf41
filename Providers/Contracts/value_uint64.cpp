/*
 * Boxes a 64-bit unsigned number as a GObject value that can also be read through the IInteger and
 * IUnsigned interfaces. Traits supplies the type-specific steps to the shared ScalarValue
 * template, which class_init and the setter both call. The two interfaces differ for large
 * numbers: the signed reading is capped, the unsigned one is exact.
 */
#include "Providers/Contracts/value_uint64.hpp"

#include "Common/private.hpp"
#include "Providers/Contracts/scalar_value.hpp"

struct CorvaneProvidersContractsValueUInt64Private {
    guint64 itsvalue;
};

// Named by the type definition below, yet defined after Traits, which itself depends on the
// private accessor that the definition sets up.
static void iinteger_init(CorvaneProvidersContractsIIntegerInterface* iface);
static void iunsigned_init(CorvaneProvidersContractsIUnsignedInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneProvidersContractsValueUInt64, corvane_providers_contracts_value_uint64,
                        CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_OBJECT,
                        G_ADD_PRIVATE(CorvaneProvidersContractsValueUInt64)
                        G_IMPLEMENT_INTERFACE(CORVANE_PROVIDERS_CONTRACTS_TYPE_IINTEGER, iinteger_init)
                        G_IMPLEMENT_INTERFACE(CORVANE_PROVIDERS_CONTRACTS_TYPE_IUNSIGNED, iunsigned_init))
CORVANE_DEFINE_PRIVATE(CorvaneProvidersContractsValueUInt64, corvane_providers_contracts_value_uint64)

namespace {
struct Traits {
    using Content = guint64;
    static constexpr const char* name = "uint64";
    static constexpr auto kind = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT64;
    // Gives access to the stored number itself, not a copy; both interface readers go through it
    // with their own pointer type, and the cast checks the instance.
    static Content& field(gpointer self) { return priv(CORVANE_PROVIDERS_CONTRACTS_VALUE_UINT64(self))->itsvalue; }
    static gpointer construct(GType type, Content v) { return corvane_providers_contracts_value_uint64_construct(type, v); }
    // The length modifier for a 64-bit number differs between platforms, so the GLib macro
    // supplies it; a fixed "%lu" would misread the argument where long has 32 bits.
    static gchar* text(Content v) { return g_strdup_printf("%" G_GUINT64_FORMAT, v); }
    // Expects a zeroed GValue, because g_value_init sets the type and refuses a GValue that
    // already has one.
    static void to_value(Content v, GValue* r) {
        g_value_init(r, G_TYPE_UINT64);
        g_value_set_uint64(r, v);
    }
    static GParamSpec* spec(GParamFlags f) {
        // The range is that of guint64 itself, so no number is turned away by the property.
        return g_param_spec_uint64("itsvalue", "itsvalue", "itsvalue", 0, G_MAXUINT64, 0, f);
    }
    static Content get(const GValue* v) { return g_value_get_uint64(v); }
    static void put(GValue* v, Content c) { g_value_set_uint64(v, c); }
};
using Scalar = corvane::ScalarValue<Traits>;
}  // namespace

static void iinteger_init(CorvaneProvidersContractsIIntegerInterface* iface) {
    iface->to_integer = [](CorvaneProvidersContractsIInteger* s) -> gint64 {
        auto v = Traits::field(s);
        // The comparison is done in unsigned 64 bits, so the limit has to be cast first.
        // 9223372036854775807 passes unchanged, while 9223372036854775808 and above read as
        // G_MAXINT64. Without the cap, 18446744073709551615 would come out as -1.
        return v > guint64(G_MAXINT64) ? G_MAXINT64 : gint64(v);
    };
}
static void iunsigned_init(CorvaneProvidersContractsIUnsignedInterface* iface) {
    iface->to_unsigned = [](CorvaneProvidersContractsIUnsigned* s) -> guint64 {
        auto v = Traits::field(s);
        return v;
    };
}

static void corvane_providers_contracts_value_uint64_class_init(CorvaneProvidersContractsValueUInt64Class* klass) {
    Scalar::class_init(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT_CLASS(klass));
}

static void corvane_providers_contracts_value_uint64_init(CorvaneProvidersContractsValueUInt64* self) {
    corvane::priv_construct(priv(self));
}

// Creates the object through the base constructor and then fills the field directly, so unlike the
// setter it sends no "itsvalue" notification. Object_type may be a subclass.
CorvaneProvidersContractsValueUInt64* corvane_providers_contracts_value_uint64_construct(GType object_type, guint64 value) {
    auto* self = CORVANE_PROVIDERS_CONTRACTS_VALUE_UINT64(corvane_providers_contracts_value_object_construct(object_type));
    priv(self)->itsvalue = value;
    return self;
}

CorvaneProvidersContractsValueUInt64* corvane_providers_contracts_value_uint64_new(guint64 value) {
    return corvane_providers_contracts_value_uint64_construct(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_UINT64, value);
}

guint64 corvane_providers_contracts_value_uint64_get_uint64(CorvaneProvidersContractsValueUInt64* self) {
    // With a null self a critical is logged and 0 returned, the same result as for a stored 0.
    g_return_val_if_fail(self != NULL, 0);
    return priv(self)->itsvalue;
}
guint64 corvane_providers_contracts_value_uint64_get_itsvalue(CorvaneProvidersContractsValueUInt64* self) {
    g_return_val_if_fail(self != NULL, 0);
    return priv(self)->itsvalue;
}

void corvane_providers_contracts_value_uint64_set_itsvalue(CorvaneProvidersContractsValueUInt64* self, guint64 value) {
    g_return_if_fail(self != NULL);
    Scalar::set(self, value);
}
