/*
 * Holds one gboolean and describes it to the shared ScalarValue template through Traits, which
 * gives access to the field, its text, its GValue form and its property spec. Class setup and the
 * public setter are forwarded to that template, while construct writes the field directly. The
 * value can also be read through the integer and unsigned interfaces, where true counts as 1.
 */
#include "Providers/Contracts/value_boolean.hpp"

#include "Common/private.hpp"
#include "Providers/Contracts/scalar_value.hpp"

struct CorvaneProvidersContractsValueBooleanPrivate {
    gboolean itsvalue;
};

// Declared ahead because the type macro below names them, while their bodies need Traits, which in
// turn uses the private accessor defined after that macro.
static void iinteger_init(CorvaneProvidersContractsIIntegerInterface* iface);
static void iunsigned_init(CorvaneProvidersContractsIUnsignedInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneProvidersContractsValueBoolean, corvane_providers_contracts_value_boolean,
                        CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_OBJECT,
                        G_ADD_PRIVATE(CorvaneProvidersContractsValueBoolean)
                        G_IMPLEMENT_INTERFACE(CORVANE_PROVIDERS_CONTRACTS_TYPE_IINTEGER, iinteger_init)
                        G_IMPLEMENT_INTERFACE(CORVANE_PROVIDERS_CONTRACTS_TYPE_IUNSIGNED, iunsigned_init))
CORVANE_DEFINE_PRIVATE(CorvaneProvidersContractsValueBoolean, corvane_providers_contracts_value_boolean)

namespace {
// Passed to ScalarValue as a template argument, so these members are resolved at compile time and
// no Traits object is made.
struct Traits {
    using Content = gboolean;
    static constexpr const char* name = "bool";
    static constexpr auto kind = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN;
    // Returns a reference, so one accessor can serve both reading and writing. An interface
    // pointer is accepted too, since in GObject it is the address of the instance itself.
    static Content& field(gpointer self) { return priv(CORVANE_PROVIDERS_CONTRACTS_VALUE_BOOLEAN(self))->itsvalue; }
    static gpointer construct(GType type, Content v) { return corvane_providers_contracts_value_boolean_construct(type, v); }
    // The text is newly allocated, so whoever receives it has to free it.
    static gchar* text(Content v) { return g_strdup(v ? "true" : "false"); }
    // Initialises the GValue and so needs an unset one, whereas put() below needs one that already
    // holds a boolean.
    static void to_value(Content v, GValue* r) {
        g_value_init(r, G_TYPE_BOOLEAN);
        g_value_set_boolean(r, v);
    }
    static GParamSpec* spec(GParamFlags f) {
        return g_param_spec_boolean("itsvalue", "itsvalue", "itsvalue", FALSE, f);
    }
    static Content get(const GValue* v) { return g_value_get_boolean(v); }
    static void put(GValue* v, Content c) { g_value_set_boolean(v, c); }
};
using Scalar = corvane::ScalarValue<Traits>;
}  // namespace

static void iinteger_init(CorvaneProvidersContractsIIntegerInterface* iface) {
    iface->to_integer = [](CorvaneProvidersContractsIInteger* s) -> gint64 {
        auto v = Traits::field(s);
        // A gboolean is a plain int and construct stores it as given, so a stored 5 is true and
        // has to be reduced to 1 here.
        return v ? 1 : 0;
    };
}
static void iunsigned_init(CorvaneProvidersContractsIUnsignedInterface* iface) {
    iface->to_unsigned = [](CorvaneProvidersContractsIUnsigned* s) -> guint64 {
        auto v = Traits::field(s);
        return v ? 1u : 0u;
    };
}

static void corvane_providers_contracts_value_boolean_class_init(CorvaneProvidersContractsValueBooleanClass* klass) {
    Scalar::class_init(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT_CLASS(klass));
}

static void corvane_providers_contracts_value_boolean_init(CorvaneProvidersContractsValueBoolean* self) {
    // Object creation runs this before construct writes the field, so the private part is ready by
    // then.
    corvane::priv_construct(priv(self));
}

CorvaneProvidersContractsValueBoolean* corvane_providers_contracts_value_boolean_construct(GType object_type, gboolean value) {
    auto* self = CORVANE_PROVIDERS_CONTRACTS_VALUE_BOOLEAN(corvane_providers_contracts_value_object_construct(object_type));
    // Stored without Scalar::set: the object has not been returned yet, so no caller can be
    // waiting for a change.
    priv(self)->itsvalue = value;
    return self;
}

CorvaneProvidersContractsValueBoolean* corvane_providers_contracts_value_boolean_new(gboolean value) {
    return corvane_providers_contracts_value_boolean_construct(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_BOOLEAN, value);
}

// Reads the same field as get_itsvalue. A null `self` logs a critical message and gives FALSE, so
// FALSE alone does not show that the object was valid.
gboolean corvane_providers_contracts_value_boolean_get_boolean(CorvaneProvidersContractsValueBoolean* self) {
    g_return_val_if_fail(self != NULL, 0);
    return priv(self)->itsvalue;
}
gboolean corvane_providers_contracts_value_boolean_get_itsvalue(CorvaneProvidersContractsValueBoolean* self) {
    g_return_val_if_fail(self != NULL, 0);
    return priv(self)->itsvalue;
}

void corvane_providers_contracts_value_boolean_set_itsvalue(CorvaneProvidersContractsValueBoolean* self, gboolean value) {
    g_return_if_fail(self != NULL);
    Scalar::set(self, value);
}
