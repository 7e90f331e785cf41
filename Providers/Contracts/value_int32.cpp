/*
 * Wraps one gint32 as a value object that can also be read as a 64-bit integer. The content sits
 * in the private struct, and Traits describes its text, its GValue form and its property to the
 * ScalarValue template, which class_init and the setter call. Here the content and the GValue's
 * int have the same width, so no conversion between them loses anything.
 */
#include "Providers/Contracts/value_int32.hpp"

#include "Common/private.hpp"
#include "Providers/Contracts/scalar_value.hpp"

struct CorvaneProvidersContractsValueInt32Private {
    gint32 itsvalue;
};

// The interface registration in the type definition needs this name before the function is
// defined.
static void iinteger_init(CorvaneProvidersContractsIIntegerInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneProvidersContractsValueInt32, corvane_providers_contracts_value_int32,
                        CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_OBJECT,
                        G_ADD_PRIVATE(CorvaneProvidersContractsValueInt32)
                        G_IMPLEMENT_INTERFACE(CORVANE_PROVIDERS_CONTRACTS_TYPE_IINTEGER, iinteger_init))
CORVANE_DEFINE_PRIVATE(CorvaneProvidersContractsValueInt32, corvane_providers_contracts_value_int32)

namespace {
struct Traits {
    using Content = gint32;
    static constexpr const char* name = "int32";
    static constexpr auto kind = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32;
    // The cast checks the instance type unless GLib's cast checks are disabled, and the result
    // refers to the live field, not to a copy.
    static Content& field(gpointer self) { return priv(CORVANE_PROVIDERS_CONTRACTS_VALUE_INT32(self))->itsvalue; }
    // Takes the type as an argument, so a derived type can be built with the same content.
    static gpointer construct(GType type, Content v) { return corvane_providers_contracts_value_int32_construct(type, v); }
    // Returns a newly allocated string that the caller frees.
    static gchar* text(Content v) { return g_strdup_printf("%d", int(v)); }
    static void to_value(Content v, GValue* r) {
        // Expects a zeroed GValue; g_value_init refuses one that already holds a type.
        g_value_init(r, G_TYPE_INT);
        g_value_set_int(r, v);
    }
    static GParamSpec* spec(GParamFlags f) {
        // The limits span the whole range of gint, so this property turns no int away; its default
        // is 0.
        return g_param_spec_int("itsvalue", "itsvalue", "itsvalue", G_MININT32, G_MAXINT32, 0, f);
    }
    static Content get(const GValue* v) { return g_value_get_int(v); }
    static void put(GValue* v, Content c) { g_value_set_int(v, c); }
};
using Scalar = corvane::ScalarValue<Traits>;
}  // namespace

static void iinteger_init(CorvaneProvidersContractsIIntegerInterface* iface) {
    iface->to_integer = [](CorvaneProvidersContractsIInteger* s) -> gint64 {
        auto v = Traits::field(s);
        // Sign-extends to 64 bits: -2147483648 keeps its value.
        return v;
    };
}

static void corvane_providers_contracts_value_int32_class_init(CorvaneProvidersContractsValueInt32Class* klass) {
    // Runs once for the class, not per object; the cast gives the template the parent class part
    // whose methods it deals with.
    Scalar::class_init(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT_CLASS(klass));
}

static void corvane_providers_contracts_value_int32_init(CorvaneProvidersContractsValueInt32* self) {
    corvane::priv_construct(priv(self));
}

CorvaneProvidersContractsValueInt32* corvane_providers_contracts_value_int32_construct(GType object_type, gint32 value) {
    auto* self = CORVANE_PROVIDERS_CONTRACTS_VALUE_INT32(corvane_providers_contracts_value_object_construct(object_type));
    // The parent constructor has already run init, so the private struct is ready for this store.
    priv(self)->itsvalue = value;
    return self;
}

CorvaneProvidersContractsValueInt32* corvane_providers_contracts_value_int32_new(gint32 value) {
    // Fixes the type to this class; derived types call construct with their own type instead.
    return corvane_providers_contracts_value_int32_construct(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_INT32, value);
}

gint32 corvane_providers_contracts_value_int32_get_int32(CorvaneProvidersContractsValueInt32* self) {
    g_return_val_if_fail(self != NULL, 0);
    return priv(self)->itsvalue;
}
gint32 corvane_providers_contracts_value_int32_get_itsvalue(CorvaneProvidersContractsValueInt32* self) {
    // The check returns 0 for a null object instead of dereferencing it.
    g_return_val_if_fail(self != NULL, 0);
    return priv(self)->itsvalue;
}

void corvane_providers_contracts_value_int32_set_itsvalue(CorvaneProvidersContractsValueInt32* self, gint32 value) {
    g_return_if_fail(self != NULL);
    // The template is the one path here for changing an existing object's content.
    Scalar::set(self, value);
}
