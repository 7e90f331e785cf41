/*
 * Keeps a spatial value as an owned string and never interprets it. Init gives each object a
 * non-null text, which construct, geometry_copy or the setter then replaces with a copy of their
 * own, and finalize frees the last one. Construct and geometry_copy write the field directly and
 * so notify nobody, while the property and the public setter share one path that does. Derived
 * types reuse the storage by passing their own GType to construct or geometry_copy.
 */
#include "Providers/Contracts/value_geometry.hpp"

#include "Common/private.hpp"

struct CorvaneProvidersContractsValueGeometryPrivate {
    // Owned by the object; null is a legal state, reached through the setter or by copying such an
    // object.
    gchar* text = nullptr;
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneProvidersContractsValueGeometry, corvane_providers_contracts_value_geometry,
                           CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneProvidersContractsValueGeometry, corvane_providers_contracts_value_geometry)

enum { PROP_0, PROP_ITSVALUE, N_PROPS };
// Slot 0 stays null because GObject reserves property id 0.
static GParamSpec* props[N_PROPS];

#define VG(o) CORVANE_PROVIDERS_CONTRACTS_VALUE_GEOMETRY(o)

namespace corvane::values {

// Copies through the field instead of construct, because construct refuses null and a source whose
// text was set to null must still be copyable. The object_type has to be this type or one derived
// from it.
CorvaneProvidersContractsValueGeometry* geometry_copy(GType object_type, CorvaneProvidersContractsValueGeometry* source) {
    auto* copy = VG(corvane_providers_contracts_value_object_construct(object_type));
    auto* p = priv(copy);
    // Init already allocated a text for the new object, which would leak if it were just
    // overwritten.
    g_free(p->text);
    p->text = g_strdup(priv(source)->text);
    return copy;
}

}  // namespace corvane::values

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    if (id == PROP_ITSVALUE) g_value_set_string(value, priv(VG(obj))->text);
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    // The GValue keeps its string; the setter takes a copy and sends the notification.
    if (id == PROP_ITSVALUE) corvane_providers_contracts_value_geometry_set_itsvalue(VG(obj), g_value_get_string(value));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void finalize(GObject* obj) {
    auto* p = priv(VG(obj));
    // The text goes before the private struct that holds its pointer, and the parent's finalize
    // comes last because the instance memory is released up that chain.
    g_free(p->text);
    corvane::priv_destroy(p);
    G_OBJECT_CLASS(corvane_providers_contracts_value_geometry_parent_class)->finalize(obj);
}

static void corvane_providers_contracts_value_geometry_class_init(CorvaneProvidersContractsValueGeometryClass* klass) {
    auto* vc = CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT_CLASS(klass);
    vc->to_value = [](CorvaneProvidersContractsValueObject* s, GValue* r) {
        // The caller must pass a zeroed GValue, as g_value_init demands, and has to unset it
        // afterwards.
        g_value_init(r, G_TYPE_STRING);
        g_value_set_string(r, priv(VG(s))->text);
    };
    // The caller owns the returned string, which is null when the text is null.
    vc->to_string = [](CorvaneProvidersContractsValueObject* s) { return g_strdup(priv(VG(s))->text); };
    vc->clone = [](CorvaneProvidersContractsValueObject* s) {
        return CORVANE_PROVIDERS_CONTRACTS_IVALUE(corvane::values::geometry_copy(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_GEOMETRY, VG(s)));
    };
    vc->get_name = [](CorvaneProvidersContractsValueObject*) -> const gchar* { return "geometry"; };
    vc->get_data_type = [](CorvaneProvidersContractsValueObject*) { return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_GEOMETRY; };
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->finalize = finalize;
    // With explicit notify, GObject sends no notification of its own after set_property, so one
    // property write gives one signal, from the setter.
    props[PROP_ITSVALUE] = g_param_spec_string("itsvalue", "itsvalue", "itsvalue", nullptr,
                                               GParamFlags(G_PARAM_READWRITE | G_PARAM_EXPLICIT_NOTIFY | G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_providers_contracts_value_geometry_init(CorvaneProvidersContractsValueGeometry* self) {
    // Objects created without construct, for example by g_object_new, also start with a non-null
    // text.
    corvane::priv_construct(priv(self))->text = g_strdup("");
}

CorvaneProvidersContractsValueGeometry* corvane_providers_contracts_value_geometry_construct(GType object_type, const gchar* value) {
    g_return_val_if_fail(value != NULL, nullptr);
    auto* self = VG(corvane_providers_contracts_value_object_construct(object_type));
    auto* p = priv(self);
    g_free(p->text);
    p->text = g_strdup(value);
    return self;
}
CorvaneProvidersContractsValueGeometry* corvane_providers_contracts_value_geometry_new(const gchar* value) {
    return corvane_providers_contracts_value_geometry_construct(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_GEOMETRY, value);
}

const gchar* corvane_providers_contracts_value_geometry_get_itsvalue(CorvaneProvidersContractsValueGeometry* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    // The pointer stays valid only until the text is next set or the object is finalized.
    return priv(self)->text;
}

void corvane_providers_contracts_value_geometry_set_itsvalue(CorvaneProvidersContractsValueGeometry* self, const gchar* value) {
    g_return_if_fail(self != NULL);
    auto* p = priv(self);
    gchar* old = p->text;
    // The new copy is made before the old text is freed, so passing in the pointer from
    // get_itsvalue works.
    p->text = g_strdup(value);
    g_free(old);
    // Handlers run after the swap and therefore read the new text.
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_ITSVALUE]);
}
