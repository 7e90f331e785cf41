/*
 * Holds the label of an enumerated cell together with a growing list of member labels, both as
 * owned copies. Construction and the setter fill the label, while the members come only from
 * initialize, a virtual method that subclasses may replace. Conversion, text and copying look at
 * the label alone, so a copied value starts with an empty member list. Each set of the label emits
 * one "itsvalue" notification, whether it came through the property or the function.
 */
#include "Providers/Contracts/value_enum.hpp"

#include "Common/private.hpp"

struct CorvaneProvidersContractsValueEnumPrivate {
    gchar* label = nullptr;
    GPtrArray* members = nullptr;  // owned strings, null-terminated
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneProvidersContractsValueEnum, corvane_providers_contracts_value_enum,
                           CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneProvidersContractsValueEnum, corvane_providers_contracts_value_enum)

enum { PROP_0, PROP_ITSVALUE, N_PROPS };
// Filled in class_init and kept so that the setter can notify by spec without a lookup by name.
// Any existing instance implies that class_init has run.
static GParamSpec* props[N_PROPS];

#define VEN(o) CORVANE_PROVIDERS_CONTRACTS_VALUE_ENUM(o)

namespace corvane::values {

CorvaneProvidersContractsValueEnum* enum_copy(GType object_type, CorvaneProvidersContractsValueEnum* source) {
    // Builds on the base constructor instead of the enum one, because the latter refuses a null
    // label and a source may hold null after a set. The label is written directly, so no
    // notification is sent.
    auto* copy = VEN(corvane_providers_contracts_value_object_construct(object_type));
    priv(copy)->label = g_strdup(priv(source)->label);
    return copy;
}

}  // namespace corvane::values

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    // g_value_set_string copies, so the GValue stays valid after the label changes.
    if (id == PROP_ITSVALUE) g_value_set_string(value, priv(VEN(obj))->label);
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    if (id == PROP_ITSVALUE) corvane_providers_contracts_value_enum_set_itsvalue(VEN(obj), g_value_get_string(value));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void finalize(GObject* obj) {
    auto* p = priv(VEN(obj));
    g_free(p->label);
    // Dropping the last reference also frees each label, through the g_free given when the array
    // was made.
    g_ptr_array_unref(p->members);
    // Pairs with priv_construct in init. It comes after the last use of the private fields and
    // before the parent's finalize.
    corvane::priv_destroy(p);
    G_OBJECT_CLASS(corvane_providers_contracts_value_enum_parent_class)->finalize(obj);
}

static void real_initialize(CorvaneProvidersContractsValueEnum* self, const gchar* const* labels, gint count) {
    // An empty or missing list is accepted as nothing to add, not reported as an error.
    if (count < 1 || !labels) return;
    auto* members = priv(self)->members;
    // Appends without clearing, so calling with "a", "b" and later "c" leaves "a", "b", "c".
    // Labels should be non-null: a null entry would look like the end of the array to a reader.
    for (gint i = 0; i < count; ++i) g_ptr_array_add(members, g_strdup(labels[i]));
}

static void corvane_providers_contracts_value_enum_class_init(CorvaneProvidersContractsValueEnumClass* klass) {
    klass->initialize = real_initialize;
    auto* vc = CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT_CLASS(klass);
    // A label set to null has no text: null, and a string GValue holding null.
    vc->to_value = [](CorvaneProvidersContractsValueObject* s, GValue* r) {
        g_value_init(r, G_TYPE_STRING);
        g_value_set_string(r, priv(VEN(s))->label);
    };
    vc->to_string = [](CorvaneProvidersContractsValueObject* s) { return g_strdup(priv(VEN(s))->label); };
    // Names the ValueEnum type outright, so a derived class has to override clone to get copies of
    // its own type.
    vc->clone = [](CorvaneProvidersContractsValueObject* s) {
        return CORVANE_PROVIDERS_CONTRACTS_IVALUE(corvane::values::enum_copy(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_ENUM, VEN(s)));
    };
    vc->get_name = [](CorvaneProvidersContractsValueObject*) -> const gchar* { return "enum"; };
    vc->get_data_type = [](CorvaneProvidersContractsValueObject*) { return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_ENUM; };
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->finalize = finalize;
    // With explicit notify, g_object_set sends no notification of its own; the one from the setter
    // is the only one.
    props[PROP_ITSVALUE] = g_param_spec_string("itsvalue", "itsvalue", "itsvalue", nullptr,
                                               GParamFlags(G_PARAM_READWRITE | G_PARAM_EXPLICIT_NOTIFY | G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_providers_contracts_value_enum_init(CorvaneProvidersContractsValueEnum* self) {
    auto* p = corvane::priv_construct(priv(self));
    // Null termination lets get_members hand out the storage itself, with no length beside it.
    p->members = g_ptr_array_new_null_terminated(0, g_free, TRUE);
}

CorvaneProvidersContractsValueEnum* corvane_providers_contracts_value_enum_construct(GType object_type, const gchar* enum_value) {
    g_return_val_if_fail(enum_value != NULL, nullptr);
    auto* self = VEN(corvane_providers_contracts_value_object_construct(object_type));
    priv(self)->label = g_strdup(enum_value);
    return self;
}
CorvaneProvidersContractsValueEnum* corvane_providers_contracts_value_enum_new(const gchar* enum_value) {
    return corvane_providers_contracts_value_enum_construct(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_ENUM, enum_value);
}

void corvane_providers_contracts_value_enum_initialize(CorvaneProvidersContractsValueEnum* self, const gchar* const* labels,
                                                       gint count) {
    g_return_if_fail(self != NULL);
    // Dispatches through the class of the instance, so a subclass's replacement is the one that
    // runs.
    CORVANE_PROVIDERS_CONTRACTS_VALUE_ENUM_GET_CLASS(self)->initialize(self, labels, count);
}

const gchar* corvane_providers_contracts_value_enum_get_itsvalue(CorvaneProvidersContractsValueEnum* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->label;
}

void corvane_providers_contracts_value_enum_set_itsvalue(CorvaneProvidersContractsValueEnum* self, const gchar* label) {
    g_return_if_fail(self != NULL);
    auto* p = priv(self);
    gchar* old = p->label;
    // The new copy is taken before the old label is freed, so passing the pointer returned by
    // get_itsvalue of this same value works. Any pointer obtained earlier is invalid afterwards.
    p->label = g_strdup(label);
    g_free(old);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_ITSVALUE]);
}

const gchar* const* corvane_providers_contracts_value_enum_get_members(CorvaneProvidersContractsValueEnum* self) {
    static const gchar* const none[] = {nullptr};
    g_return_val_if_fail(self != NULL, none);
    auto* members = priv(self)->members;
    // An array that never received an element may have no storage yet, so the static empty list
    // stands in and callers can always loop to the null. The pointer holds only until the next
    // initialize, which may move the storage.
    return members->pdata ? reinterpret_cast<const gchar* const*>(members->pdata) : none;
}
