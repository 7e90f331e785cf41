/*
 * Supplies the base behaviour of values: default operations, public functions that dispatch
 * through the class, and the bridge to the IValue interface. An interface call passes through a
 * lambda to the public function, which checks self and then calls the slot of the object's real
 * class. Overriding one slot therefore changes what direct calls, interface calls and property
 * reads return. The defaults describe a non-null value of unknown type with empty text. The helper
 * at the end reduces a value to its text form, handling NULL and binary values apart from the
 * rest.
 */
#include "Providers/Contracts/value_object.hpp"

enum { PROP_0, PROP_NAME, PROP_DATA_TYPE, PROP_IS_NULL };

static void ivalue_iface_init(CorvaneProvidersContractsIValueInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneProvidersContractsValueObject, corvane_providers_contracts_value_object, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(CORVANE_PROVIDERS_CONTRACTS_TYPE_IVALUE, ivalue_iface_init))

#define KLASS(self) CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT_GET_CLASS(self)
#define VO(self) CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(self)

static void real_to_value(CorvaneProvidersContractsValueObject*, GValue* result) {
    // The caller passes a zeroed GValue (G_VALUE_INIT), because g_value_init refuses one that
    // already has a type, and unsets it when done.
    g_value_init(result, G_TYPE_STRING);
    g_value_set_string(result, "");
}
static gchar* real_to_string(CorvaneProvidersContractsValueObject*) { return g_strdup(""); }
// The default makes a plain base object whatever the class of the source, so a subclass with its
// own type or data has to override this slot.
static CorvaneProvidersContractsIValue* real_clone(CorvaneProvidersContractsValueObject*) {
    return CORVANE_PROVIDERS_CONTRACTS_IVALUE(corvane_providers_contracts_value_object_new());
}
static gchar* real_dump(CorvaneProvidersContractsValueObject* self) {
    // Going through the public to_string picks up a subclass's text without an override of dump. A
    // plain base object gives its type name followed by " => " and nothing more.
    gchar* text = corvane_providers_contracts_value_object_to_string(self);
    // A slot may return null, as the string value does for a null text, and passing null to %s is
    // not portable.
    gchar* out = g_strdup_printf("%s => %s", G_OBJECT_TYPE_NAME(self), text ? text : "(null)");
    g_free(text);
    return out;
}
static const gchar* real_get_name(CorvaneProvidersContractsValueObject*) { return "UNKNOWN"; }
static CorvaneProvidersContractsDataType real_get_data_type(CorvaneProvidersContractsValueObject*) {
    return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UNKNOWN;
}
static gboolean real_get_is_null(CorvaneProvidersContractsValueObject*) { return FALSE; }

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = VO(obj);
    switch (id) {
    case PROP_NAME: g_value_set_string(value, corvane_providers_contracts_value_object_get_name(self)); break;
    case PROP_DATA_TYPE: g_value_set_enum(value, corvane_providers_contracts_value_object_get_data_type(self)); break;
    case PROP_IS_NULL: g_value_set_boolean(value, corvane_providers_contracts_value_object_get_is_null(self)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void corvane_providers_contracts_value_object_class_init(CorvaneProvidersContractsValueObjectClass* klass) {
    klass->to_value = real_to_value;
    klass->to_string = real_to_string;
    klass->clone = real_clone;
    klass->dump = real_dump;
    klass->get_name = real_get_name;
    klass->get_data_type = real_get_data_type;
    klass->get_is_null = real_get_is_null;
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    // The interface declares these properties; overriding ties each one to the id that
    // get_property switches on, so the names have to match the interface's exactly.
    g_object_class_override_property(oc, PROP_NAME, "name");
    g_object_class_override_property(oc, PROP_DATA_TYPE, "data-type");
    g_object_class_override_property(oc, PROP_IS_NULL, "is-null");
}

static void corvane_providers_contracts_value_object_init(CorvaneProvidersContractsValueObject*) {}

// Subclasses inherit this table. The lambdas look up the class of the instance at call time, so a
// subclass only sets its class slots and need not implement the interface again.
static void ivalue_iface_init(CorvaneProvidersContractsIValueInterface* iface) {
    iface->to_value = [](CorvaneProvidersContractsIValue* s, GValue* r) { corvane_providers_contracts_value_object_to_value(VO(s), r); };
    iface->to_string = [](CorvaneProvidersContractsIValue* s) { return corvane_providers_contracts_value_object_to_string(VO(s)); };
    iface->clone = [](CorvaneProvidersContractsIValue* s) { return corvane_providers_contracts_value_object_clone(VO(s)); };
    iface->dump = [](CorvaneProvidersContractsIValue* s) { return corvane_providers_contracts_value_object_dump(VO(s)); };
    iface->get_name = [](CorvaneProvidersContractsIValue* s) { return corvane_providers_contracts_value_object_get_name(VO(s)); };
    iface->get_data_type = [](CorvaneProvidersContractsIValue* s) { return corvane_providers_contracts_value_object_get_data_type(VO(s)); };
    iface->get_is_null = [](CorvaneProvidersContractsIValue* s) { return corvane_providers_contracts_value_object_get_is_null(VO(s)); };
}

// The type must be this class or one derived from it. Subclass constructors pass their own type
// down to here and fill in their fields on the object that comes back.
CorvaneProvidersContractsValueObject* corvane_providers_contracts_value_object_construct(GType object_type) {
    return VO(g_object_new(object_type, nullptr));
}
CorvaneProvidersContractsValueObject* corvane_providers_contracts_value_object_new(void) {
    return corvane_providers_contracts_value_object_construct(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_OBJECT);
}

void corvane_providers_contracts_value_object_to_value(CorvaneProvidersContractsValueObject* self, GValue* result) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(result != NULL);
    KLASS(self)->to_value(self, result);
}
// The caller owns the returned text and frees it with g_free, so an override has to return a fresh
// allocation and not a pointer to its own field.
gchar* corvane_providers_contracts_value_object_to_string(CorvaneProvidersContractsValueObject* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return KLASS(self)->to_string(self);
}
CorvaneProvidersContractsIValue* corvane_providers_contracts_value_object_clone(CorvaneProvidersContractsValueObject* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return KLASS(self)->clone(self);
}
gchar* corvane_providers_contracts_value_object_dump(CorvaneProvidersContractsValueObject* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return KLASS(self)->dump(self);
}
const gchar* corvane_providers_contracts_value_object_get_name(CorvaneProvidersContractsValueObject* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return KLASS(self)->get_name(self);
}
CorvaneProvidersContractsDataType corvane_providers_contracts_value_object_get_data_type(CorvaneProvidersContractsValueObject* self) {
    g_return_val_if_fail(self != NULL, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UNKNOWN);
    return KLASS(self)->get_data_type(self);
}
gboolean corvane_providers_contracts_value_object_get_is_null(CorvaneProvidersContractsValueObject* self) {
    // A null self logs a critical and answers FALSE, just as a non-null value would, so a caller
    // that may hold no value tests the pointer first, as value_text does.
    g_return_val_if_fail(self != NULL, FALSE);
    return KLASS(self)->get_is_null(self);
}

#include "Providers/Contracts/value_binary.hpp"

namespace corvane::values {

std::string value_text(CorvaneProvidersContractsValueObject* value) {
    // No value, a NULL and an empty string all come out as the same empty text; a caller that must
    // tell them apart has to ask get_is_null as well.
    if (!value || corvane_providers_contracts_value_object_get_is_null(value)) return {};
    // Binary values branch off before to_string, since their text form is built by bytea_text.
    if (CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_BINARY(value)) {
        return bytea_text(CORVANE_PROVIDERS_CONTRACTS_VALUE_BINARY(value));
    }
    gchar* text = corvane_providers_contracts_value_object_to_string(value);
    // Building a std::string from a null pointer is undefined, so a null text becomes an empty
    // one; g_free accepts null.
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

}  // namespace corvane::values
