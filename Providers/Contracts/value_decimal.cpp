/*
 * Wraps one double as a value object and leaves the shared behaviour to the ScalarValue template.
 * Traits tells the template the name and kind, where the number is stored, and how it becomes text
 * or moves in and out of a GValue; class_init then lets the template set up the class.
 * Construction writes the field directly, the setter goes through the template, and the numeric
 * interface reads that same field.
 */
#include "Providers/Contracts/value_decimal.hpp"

#include "Common/private.hpp"
#include "Providers/Contracts/scalar_value.hpp"

struct CorvaneProvidersContractsValueDecimalPrivate {
    gdouble itsvalue;
};

// Declared ahead because the type macro names it, while its body needs Traits, which relies on the
// priv accessor defined after that macro.
static void inumeric_init(CorvaneProvidersContractsINumericInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneProvidersContractsValueDecimal, corvane_providers_contracts_value_decimal,
                        CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_OBJECT,
                        G_ADD_PRIVATE(CorvaneProvidersContractsValueDecimal)
                        G_IMPLEMENT_INTERFACE(CORVANE_PROVIDERS_CONTRACTS_TYPE_INUMERIC, inumeric_init))
CORVANE_DEFINE_PRIVATE(CorvaneProvidersContractsValueDecimal, corvane_providers_contracts_value_decimal)

namespace {
struct Traits {
    using Content = gdouble;
    static constexpr const char* name = "decimal";
    static constexpr auto kind = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DECIMAL;
    // Gives a reference, so a caller can read or write the stored number in place. The pointer
    // must be a decimal value.
    static Content& field(gpointer self) { return priv(CORVANE_PROVIDERS_CONTRACTS_VALUE_DECIMAL(self))->itsvalue; }
    static gpointer construct(GType type, Content v) { return corvane_providers_contracts_value_decimal_construct(type, v); }
    static gchar* text(Content v) { return corvane::fixed_text(v); }
    // Initialises the GValue itself, so it must arrive unset. The get and put functions below
    // instead expect one that already holds a double.
    static void to_value(Content v, GValue* r) {
        g_value_init(r, G_TYPE_DOUBLE);
        g_value_set_double(r, v);
    }
    static GParamSpec* spec(GParamFlags f) {
        // Infinities and NaN are contents like any other, so the property takes them too: the range is
        // unbounded, and lax validation lets NaN (which compares outside every range) through unchanged.
        return g_param_spec_double("itsvalue", "itsvalue", "itsvalue", -INFINITY, INFINITY, 0.0,
                                   GParamFlags(f | G_PARAM_LAX_VALIDATION));
    }
    static Content get(const GValue* v) { return g_value_get_double(v); }
    static void put(GValue* v, Content c) { g_value_set_double(v, c); }
};
using Scalar = corvane::ScalarValue<Traits>;
}  // namespace

static void inumeric_init(CorvaneProvidersContractsINumericInterface* iface) {
    // Reads the field without conversion, so infinities and NaN reach the caller as they are.
    iface->to_double = [](CorvaneProvidersContractsINumeric* s) -> gdouble { return gdouble(Traits::field(s)); };
}

static void corvane_providers_contracts_value_decimal_class_init(CorvaneProvidersContractsValueDecimalClass* klass) {
    Scalar::class_init(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT_CLASS(klass));
}

static void corvane_providers_contracts_value_decimal_init(CorvaneProvidersContractsValueDecimal* self) {
    corvane::priv_construct(priv(self));
}

CorvaneProvidersContractsValueDecimal* corvane_providers_contracts_value_decimal_construct(GType object_type, gdouble value) {
    auto* self = CORVANE_PROVIDERS_CONTRACTS_VALUE_DECIMAL(corvane_providers_contracts_value_object_construct(object_type));
    // A direct write to a fresh object, without going through Scalar::set.
    priv(self)->itsvalue = value;
    return self;
}

CorvaneProvidersContractsValueDecimal* corvane_providers_contracts_value_decimal_new(gdouble value) {
    return corvane_providers_contracts_value_decimal_construct(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_DECIMAL, value);
}

gdouble corvane_providers_contracts_value_decimal_get_itsvalue(CorvaneProvidersContractsValueDecimal* self) {
    // A null object reads as 0, which a caller cannot tell from a stored zero.
    g_return_val_if_fail(self != NULL, 0);
    return priv(self)->itsvalue;
}

void corvane_providers_contracts_value_decimal_set_itsvalue(CorvaneProvidersContractsValueDecimal* self, gdouble value) {
    g_return_if_fail(self != NULL);
    Scalar::set(self, value);
}
