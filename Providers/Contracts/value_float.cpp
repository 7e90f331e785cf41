/*
 * Wraps one gfloat as a GObject value that can also be read as a number through INumeric. Traits
 * describes the content in single precision, and the ScalarValue template uses it for class set-up
 * and for the setter. The number widens to double only when it is read through INumeric.
 */
#include "Providers/Contracts/value_float.hpp"

#include "Common/private.hpp"
#include "Providers/Contracts/scalar_value.hpp"

struct CorvaneProvidersContractsValueFloatPrivate {
    gfloat itsvalue;
};

// Needed before the type definition, which names it as the interface's set-up function.
static void inumeric_init(CorvaneProvidersContractsINumericInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneProvidersContractsValueFloat, corvane_providers_contracts_value_float,
                        CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_OBJECT,
                        G_ADD_PRIVATE(CorvaneProvidersContractsValueFloat)
                        G_IMPLEMENT_INTERFACE(CORVANE_PROVIDERS_CONTRACTS_TYPE_INUMERIC, inumeric_init))
CORVANE_DEFINE_PRIVATE(CorvaneProvidersContractsValueFloat, corvane_providers_contracts_value_float)

namespace {
// Storage, GValue type and parameter spec are all single precision and must change together, since
// the g_value float calls reject a GValue of another type.
struct Traits {
    using Content = gfloat;
    static constexpr const char* name = "float";
    static constexpr auto kind = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_FLOAT;
    static Content& field(gpointer self) { return priv(CORVANE_PROVIDERS_CONTRACTS_VALUE_FLOAT(self))->itsvalue; }
    static gpointer construct(GType type, Content v) { return corvane_providers_contracts_value_float_construct(type, v); }
    static gchar* text(Content v) { return corvane::fixed_text(v); }
    static void to_value(Content v, GValue* r) {
        g_value_init(r, G_TYPE_FLOAT);
        g_value_set_float(r, v);
    }
    static GParamSpec* spec(GParamFlags f) {
        // Infinities and NaN are contents like any other, so the property takes them too: the range is
        // unbounded, and lax validation lets NaN (which compares outside every range) through unchanged.
        return g_param_spec_float("itsvalue", "itsvalue", "itsvalue", -INFINITY, INFINITY, 0.0f,
                                   GParamFlags(f | G_PARAM_LAX_VALIDATION));
    }
    static Content get(const GValue* v) { return g_value_get_float(v); }
    static void put(GValue* v, Content c) { g_value_set_float(v, c); }
};
using Scalar = corvane::ScalarValue<Traits>;
}  // namespace

static void inumeric_init(CorvaneProvidersContractsINumericInterface* iface) {
    // Widening is exact but shows the rounding already in the float: 0.1f arrives as about
    // 0.100000001490116, not as the double 0.1.
    iface->to_double = [](CorvaneProvidersContractsINumeric* s) -> gdouble { return gdouble(Traits::field(s)); };
}

static void corvane_providers_contracts_value_float_class_init(CorvaneProvidersContractsValueFloatClass* klass) {
    Scalar::class_init(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT_CLASS(klass));
}

static void corvane_providers_contracts_value_float_init(CorvaneProvidersContractsValueFloat* self) {
    corvane::priv_construct(priv(self));
}

CorvaneProvidersContractsValueFloat* corvane_providers_contracts_value_float_construct(GType object_type, gfloat value) {
    auto* self = CORVANE_PROVIDERS_CONTRACTS_VALUE_FLOAT(corvane_providers_contracts_value_object_construct(object_type));
    // Set directly, so a new value sends no notification.
    priv(self)->itsvalue = value;
    return self;
}

CorvaneProvidersContractsValueFloat* corvane_providers_contracts_value_float_new(gfloat value) {
    return corvane_providers_contracts_value_float_construct(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_FLOAT, value);
}

gfloat corvane_providers_contracts_value_float_get_itsvalue(CorvaneProvidersContractsValueFloat* self) {
    // A null value reads as 0, which a caller cannot tell from a stored zero.
    g_return_val_if_fail(self != NULL, 0);
    return priv(self)->itsvalue;
}

void corvane_providers_contracts_value_float_set_itsvalue(CorvaneProvidersContractsValueFloat* self, gfloat value) {
    g_return_if_fail(self != NULL);
    // Uses the template's setter rather than assigning the field, because a bare assignment would
    // leave listeners on "itsvalue" uninformed.
    Scalar::set(self, value);
}
