/*
 * Keeps five optional strings on a line node and offers each both as a GObject property and as a
 * getter and setter pair. Property ids double as indexes into the strings and the param specs, so
 * both routes meet in get_text and set_text, where a change is detected and notified. The init
 * function must construct the private struct before anything uses it, and finalize destroys it.
 */
#include "Interface/Objects/Model/Nodes/relation.hpp"

#include <optional>
#include <string>

#include "Common/private.hpp"

// GObject property ids start above 0, so PROP_0 leaves slot 0 unused in props and texts, and
// N_PROPS sizes both arrays. A new id goes before N_PROPS and needs a spec in class_init.
enum { PROP_0, PROP_SCHEMA, PROP_FIELD_SOURCE, PROP_FIELD_TARGET, PROP_ENTITY_SOURCE, PROP_ENTITY_TARGET, N_PROPS };
static GParamSpec* props[N_PROPS];

struct CorvaneInterfaceModelRelationPrivate {
    // Index by property id; an unset text is none (the schema starts as "").
    std::optional<std::string> texts[N_PROPS];
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceModelRelation, corvane_interface_model_relation,
                           CORVANE_INTERFACE_MODEL_TYPE_LINE)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceModelRelation, corvane_interface_model_relation)

namespace {

// Takes ids 1 to 5 and leaves the range check to its callers. The pointer leads into the stored
// string, so it is good only until that text changes or the relation is finalized.
const gchar* get_text(CorvaneInterfaceModelRelation* self, guint id) {
    const auto& t = priv(self)->texts[id];
    return t ? t->c_str() : nullptr;
}

// NULL and "" are distinct here: going from unset to "" stores an empty string and notifies, while
// NULL on an unset text, or "a" on "a", returns without doing either.
void set_text(CorvaneInterfaceModelRelation* self, guint id, const gchar* value) {
    auto& t = priv(self)->texts[id];
    if ((!t && !value) || (t && value && *t == value)) return;
    if (value) t = value;
    else t.reset();
    g_object_notify_by_pspec(G_OBJECT(self), props[id]);
}

}  // namespace

static void get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    if (id > PROP_0 && id < N_PROPS) g_value_set_string(value, get_text(CORVANE_INTERFACE_MODEL_RELATION(object), id));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}

static void set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
    if (id > PROP_0 && id < N_PROPS) set_text(CORVANE_INTERFACE_MODEL_RELATION(object), id, g_value_get_string(value));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}

// The private struct goes first because the parent chain ends by freeing the instance memory that
// holds it.
static void finalize(GObject* object) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_MODEL_RELATION(object)));
    G_OBJECT_CLASS(corvane_interface_model_relation_parent_class)->finalize(object);
}

static void corvane_interface_model_relation_class_init(CorvaneInterfaceModelRelationClass* klass) {
    auto* object_class = G_OBJECT_CLASS(klass);
    object_class->get_property = get_property;
    object_class->set_property = set_property;
    object_class->finalize = finalize;
    // With explicit notify, g_object_set emits nothing by itself; set_text does so when the value
    // really changes.
    const auto rw = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    props[PROP_SCHEMA] = g_param_spec_string("schema", nullptr, nullptr, "", rw);
    props[PROP_FIELD_SOURCE] = g_param_spec_string("field-source", nullptr, nullptr, nullptr, rw);
    props[PROP_FIELD_TARGET] = g_param_spec_string("field-target", nullptr, nullptr, nullptr, rw);
    props[PROP_ENTITY_SOURCE] = g_param_spec_string("entity-source", nullptr, nullptr, nullptr, rw);
    props[PROP_ENTITY_TARGET] = g_param_spec_string("entity-target", nullptr, nullptr, nullptr, rw);
    // props[0] stays NULL, as GObject expects of that slot.
    g_object_class_install_properties(object_class, N_PROPS, props);
}

static void corvane_interface_model_relation_init(CorvaneInterfaceModelRelation* self) {
    // Written straight into the struct, so no notification is sent. It matches the "" default of
    // the schema's spec; the other four texts start unset, matching their NULL defaults.
    corvane::priv_construct(priv(self))->texts[PROP_SCHEMA] = std::string();
    auto* line = CORVANE_INTERFACE_MODEL_LINE(self);
    corvane_interface_model_node_set_kind(CORVANE_INTERFACE_MODEL_NODE(self), CORVANE_INTERFACE_MODEL_NODE_KIND_RELATION);
    corvane_interface_model_line_set_arrow_begin(line, CORVANE_INTERFACE_MODEL_ARROW_KIND_ZERO_MANY);
    corvane_interface_model_line_set_arrow_end(line, CORVANE_INTERFACE_MODEL_ARROW_KIND_ZERO_MANY);
}

CorvaneInterfaceModelRelation* corvane_interface_model_relation_construct(GType object_type) {
    return CORVANE_INTERFACE_MODEL_RELATION(corvane_interface_model_line_construct(object_type));
}

CorvaneInterfaceModelRelation* corvane_interface_model_relation_new(void) {
    return corvane_interface_model_relation_construct(CORVANE_INTERFACE_MODEL_TYPE_RELATION);
}

#define TEXT_PROPERTY(name, PROP)                                                                         \
    const gchar* corvane_interface_model_relation_get_##name(CorvaneInterfaceModelRelation* self) {      \
        g_return_val_if_fail(CORVANE_INTERFACE_MODEL_IS_RELATION(self), nullptr);                         \
        return get_text(self, PROP);                                                                      \
    }                                                                                                     \
    void corvane_interface_model_relation_set_##name(CorvaneInterfaceModelRelation* self, const gchar* value) { \
        g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_RELATION(self));                                      \
        set_text(self, PROP, value);                                                                      \
    }
// Each use writes one getter and one setter, so this one defines the functions ending in
// get_schema and set_schema.
TEXT_PROPERTY(schema, PROP_SCHEMA)
TEXT_PROPERTY(field_source, PROP_FIELD_SOURCE)
TEXT_PROPERTY(field_target, PROP_FIELD_TARGET)
TEXT_PROPERTY(entity_source, PROP_ENTITY_SOURCE)
TEXT_PROPERTY(entity_target, PROP_ENTITY_TARGET)
