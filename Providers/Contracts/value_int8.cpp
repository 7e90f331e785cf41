/*
 * Wraps one signed 8-bit number as a value object that can also be read as a 64-bit integer.
 * Traits gives the ScalarValue template the number's text, GValue and property forms, and class
 * setup and the setter run through that template. The content is treated as a number throughout,
 * not as a character, although its GValue type is G_TYPE_CHAR.
 */
#include "Providers/Contracts/value_int8.hpp"

#include "Common/private.hpp"
#include "Providers/Contracts/scalar_value.hpp"

struct CorvaneProvidersContractsValueInt8Private {
    gint8 itsvalue;
};

// Lets the type definition refer to the function that fills in the interface.
static void iinteger_init(CorvaneProvidersContractsIIntegerInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneProvidersContractsValueInt8, corvane_providers_contracts_value_int8,
                        CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_OBJECT,
                        G_ADD_PRIVATE(CorvaneProvidersContractsValueInt8)
                        G_IMPLEMENT_INTERFACE(CORVANE_PROVIDERS_CONTRACTS_TYPE_IINTEGER, iinteger_init))
CORVANE_DEFINE_PRIVATE(CorvaneProvidersContractsValueInt8, corvane_providers_contracts_value_int8)

namespace {
struct Traits {
    using Content = gint8;
    // The name says "byte" but the content is signed, -128 to 127, so 200 does not fit.
    static constexpr const char* name = "byte";
    static constexpr auto kind = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT8;
    // Yields the field itself, so assigning to the result alters the object silently.
    static Content& field(gpointer self) { return priv(CORVANE_PROVIDERS_CONTRACTS_VALUE_INT8(self))->itsvalue; }
    static gpointer construct(GType type, Content v) { return corvane_providers_contracts_value_int8_construct(type, v); }
    // The cast and "%d" print the number and not the character: 65 gives "65", not "A".
    static gchar* text(Content v) { return g_strdup_printf("%d", int(v)); }
    static void to_value(Content v, GValue* r) {
        g_value_init(r, G_TYPE_CHAR);
        // The schar accessors carry the sign explicitly. Plain char is unsigned on some platforms,
        // where -1 would read as 255.
        g_value_set_schar(r, v);
    }
    static GParamSpec* spec(GParamFlags f) {
        // Covers every gint8, with 0 as the default.
        return g_param_spec_char("itsvalue", "itsvalue", "itsvalue", G_MININT8, G_MAXINT8, 0, f);
    }
    static Content get(const GValue* v) { return g_value_get_schar(v); }
    static void put(GValue* v, Content c) { g_value_set_schar(v, c); }
};
using Scalar = corvane::ScalarValue<Traits>;
}  // namespace

static void iinteger_init(CorvaneProvidersContractsIIntegerInterface* iface) {
    iface->to_integer = [](CorvaneProvidersContractsIInteger* s) -> gint64 {
        auto v = Traits::field(s);
        // Widening keeps the sign, so -128 is returned as -128 and not as 128.
        return v;
    };
}

static void corvane_providers_contracts_value_int8_class_init(CorvaneProvidersContractsValueInt8Class* klass) {
    // Method setup is left to the template, so changes to how this type prints or converts belong
    // in Traits.
    Scalar::class_init(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT_CLASS(klass));
}

static void corvane_providers_contracts_value_int8_init(CorvaneProvidersContractsValueInt8* self) {
    // Sets up the private struct before construct writes to it.
    corvane::priv_construct(priv(self));
}

CorvaneProvidersContractsValueInt8* corvane_providers_contracts_value_int8_construct(GType object_type, gint8 value) {
    auto* self = CORVANE_PROVIDERS_CONTRACTS_VALUE_INT8(corvane_providers_contracts_value_object_construct(object_type));
    // Writes the field without notifying, as nobody can be connected to the new object yet.
    priv(self)->itsvalue = value;
    return self;
}

CorvaneProvidersContractsValueInt8* corvane_providers_contracts_value_int8_new(gint8 value) {
    return corvane_providers_contracts_value_int8_construct(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_INT8, value);
}

gint8 corvane_providers_contracts_value_int8_get_int8(CorvaneProvidersContractsValueInt8* self) {
    // Null objects read as 0 after a logged critical.
    g_return_val_if_fail(self != NULL, 0);
    return priv(self)->itsvalue;
}
gint8 corvane_providers_contracts_value_int8_get_itsvalue(CorvaneProvidersContractsValueInt8* self) {
    g_return_val_if_fail(self != NULL, 0);
    return priv(self)->itsvalue;
}

void corvane_providers_contracts_value_int8_set_itsvalue(CorvaneProvidersContractsValueInt8* self, gint8 value) {
    g_return_if_fail(self != NULL);
    // Uses the template instead of writing the field, so that the change is announced.
    Scalar::set(self, value);
}
