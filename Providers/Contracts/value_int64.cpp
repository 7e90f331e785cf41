/*
 * Wraps one gint64 as a value object that also implements the integer interface. Traits supplies
 * the 64-bit forms of printing, GValue access and property description, and ScalarValue uses them
 * for the class setup and the setter. The accessors here must stay the int64 ones throughout,
 * since an int version would cut large numbers.
 */
#include "Providers/Contracts/value_int64.hpp"

#include "Common/private.hpp"
#include "Providers/Contracts/scalar_value.hpp"

struct CorvaneProvidersContractsValueInt64Private {
    // Has the same width as the result of to_integer, so the interface returns it without
    // widening.
    gint64 itsvalue;
};

// Needed ahead of the type definition, which passes this function to the interface registration.
static void iinteger_init(CorvaneProvidersContractsIIntegerInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneProvidersContractsValueInt64, corvane_providers_contracts_value_int64,
                        CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_OBJECT,
                        G_ADD_PRIVATE(CorvaneProvidersContractsValueInt64)
                        G_IMPLEMENT_INTERFACE(CORVANE_PROVIDERS_CONTRACTS_TYPE_IINTEGER, iinteger_init))
CORVANE_DEFINE_PRIVATE(CorvaneProvidersContractsValueInt64, corvane_providers_contracts_value_int64)

namespace {
struct Traits {
    using Content = gint64;
    static constexpr const char* name = "int64";
    static constexpr auto kind = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT64;
    // Gives direct access to the stored number; changing it this way skips the notification.
    static Content& field(gpointer self) { return priv(CORVANE_PROVIDERS_CONTRACTS_VALUE_INT64(self))->itsvalue; }
    static gpointer construct(GType type, Content v) { return corvane_providers_contracts_value_int64_construct(type, v); }
    // The length modifier for 64-bit numbers differs between platforms. The GLib macro supplies it
    // along with the conversion letter but without the percent sign, which is why that is written
    // separately.
    static gchar* text(Content v) { return g_strdup_printf("%" G_GINT64_FORMAT, v); }
    static void to_value(Content v, GValue* r) {
        // G_TYPE_INT would not do: 2147483648 is already one more than it can hold.
        g_value_init(r, G_TYPE_INT64);
        g_value_set_int64(r, v);
    }
    static GParamSpec* spec(GParamFlags f) {
        // The full 64-bit range is allowed, with 0 as the default.
        return g_param_spec_int64("itsvalue", "itsvalue", "itsvalue", G_MININT64, G_MAXINT64, 0, f);
    }
    // The GValue must hold an int64; GObject does not convert from an int in this getter.
    static Content get(const GValue* v) { return g_value_get_int64(v); }
    static void put(GValue* v, Content c) { g_value_set_int64(v, c); }
};
using Scalar = corvane::ScalarValue<Traits>;
}  // namespace

static void iinteger_init(CorvaneProvidersContractsIIntegerInterface* iface) {
    iface->to_integer = [](CorvaneProvidersContractsIInteger* s) -> gint64 {
        // The auto drops the reference, so this is a copy of the number and not an alias of the
        // field.
        auto v = Traits::field(s);
        return v;
    };
}

static void corvane_providers_contracts_value_int64_class_init(CorvaneProvidersContractsValueInt64Class* klass) {
    Scalar::class_init(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT_CLASS(klass));
}

static void corvane_providers_contracts_value_int64_init(CorvaneProvidersContractsValueInt64* self) {
    // Belongs to instance setup and therefore comes before the store in construct.
    corvane::priv_construct(priv(self));
}

CorvaneProvidersContractsValueInt64* corvane_providers_contracts_value_int64_construct(GType object_type, gint64 value) {
    auto* self = CORVANE_PROVIDERS_CONTRACTS_VALUE_INT64(corvane_providers_contracts_value_object_construct(object_type));
    // A direct store is enough for a new object and sends no notification.
    priv(self)->itsvalue = value;
    return self;
}

CorvaneProvidersContractsValueInt64* corvane_providers_contracts_value_int64_new(gint64 value) {
    return corvane_providers_contracts_value_int64_construct(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_INT64, value);
}

gint64 corvane_providers_contracts_value_int64_get_int64(CorvaneProvidersContractsValueInt64* self) {
    // For a null object the result is 0 plus a logged critical.
    g_return_val_if_fail(self != NULL, 0);
    return priv(self)->itsvalue;
}
gint64 corvane_providers_contracts_value_int64_get_itsvalue(CorvaneProvidersContractsValueInt64* self) {
    g_return_val_if_fail(self != NULL, 0);
    return priv(self)->itsvalue;
}

void corvane_providers_contracts_value_int64_set_itsvalue(CorvaneProvidersContractsValueInt64* self, gint64 value) {
    g_return_if_fail(self != NULL);
    // Changes after construction take this route so that property listeners hear of them.
    Scalar::set(self, value);
}
