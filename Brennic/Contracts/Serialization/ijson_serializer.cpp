#include "Brennic/Contracts/Serialization/ijson_serializer.hpp"

#include "Brennic/Helpers/json_sink.hpp"

#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

G_DEFINE_INTERFACE(CorvaneBrennicContractsSerializationIJsonSerializer,
                   corvane_brennic_contracts_serialization_ijson_serializer, G_TYPE_OBJECT)

namespace {

bool is_scalar(GType type) {
    switch (G_TYPE_FUNDAMENTAL(type)) {
    case G_TYPE_BOOLEAN: case G_TYPE_CHAR: case G_TYPE_UCHAR: case G_TYPE_INT: case G_TYPE_UINT:
    case G_TYPE_LONG: case G_TYPE_ULONG: case G_TYPE_INT64: case G_TYPE_UINT64: case G_TYPE_FLOAT:
    case G_TYPE_DOUBLE: case G_TYPE_STRING: case G_TYPE_ENUM: case G_TYPE_FLAGS:
        return true;
    default:
        return false;
    }
}

bool is_stored(GParamSpec* pspec) {
    const GParamFlags need = GParamFlags(G_PARAM_READABLE | G_PARAM_WRITABLE);
    return (pspec->flags & need) == need && !(pspec->flags & G_PARAM_CONSTRUCT_ONLY) &&
           is_scalar(pspec->value_type);
}

// The stored properties of a class, listed once per class (listing walks the whole property pool).
const std::vector<GParamSpec*>& stored_specs(GObject* object) {
    static std::mutex lock;
    static std::unordered_map<GType, std::vector<GParamSpec*>> cache;
    std::lock_guard<std::mutex> hold(lock);
    auto [it, fresh] = cache.try_emplace(G_OBJECT_TYPE(object));
    if (fresh) {
        guint n = 0;
        GParamSpec** specs = g_object_class_list_properties(G_OBJECT_GET_CLASS(object), &n);
        for (guint i = 0; i < n; i++)
            if (is_stored(specs[i])) it->second.push_back(specs[i]);
        g_free(specs);
    }
    return it->second;
}

void write_value(corvane::brennic::JsonSink& out, const GValue* value) {
    switch (G_TYPE_FUNDAMENTAL(G_VALUE_TYPE(value))) {
    case G_TYPE_BOOLEAN: out.boolean(g_value_get_boolean(value)); break;
    case G_TYPE_CHAR: out.integer(g_value_get_schar(value)); break;
    case G_TYPE_UCHAR: out.integer(g_value_get_uchar(value)); break;
    case G_TYPE_INT: out.integer(g_value_get_int(value)); break;
    case G_TYPE_UINT: out.integer(g_value_get_uint(value)); break;
    case G_TYPE_LONG: out.integer(g_value_get_long(value)); break;
    case G_TYPE_ULONG: out.integer(gint64(g_value_get_ulong(value))); break;
    case G_TYPE_INT64: out.integer(g_value_get_int64(value)); break;
    case G_TYPE_UINT64: out.integer(gint64(g_value_get_uint64(value))); break;
    case G_TYPE_FLOAT: out.real(g_value_get_float(value)); break;
    case G_TYPE_DOUBLE: out.real(g_value_get_double(value)); break;
    case G_TYPE_ENUM: out.integer(g_value_get_enum(value)); break;
    case G_TYPE_FLAGS: out.integer(g_value_get_flags(value)); break;
    case G_TYPE_STRING: out.string(g_value_get_string(value)); break;
    default: out.null(); break;
    }
}

// The value of a stored property, read through the class that installed it as g_object_get_property
// does, without looking the property up by its name again (an object of the model is written with
// a dozen of them, a model with thousands of objects). A property of an interface or one that
// overrides another is read the usual way.
void read_stored(GObject* object, GParamSpec* pspec, GValue* value) {
    if (!G_TYPE_IS_INTERFACE(pspec->owner_type) && !G_IS_PARAM_SPEC_OVERRIDE(pspec)) {
        auto* klass = static_cast<GObjectClass*>(g_type_class_peek(pspec->owner_type));
        if (klass && klass->get_property) {
            klass->get_property(object, pspec->param_id, value, pspec);
            return;
        }
    }
    g_object_get_property(object, pspec->name, value);
}

// Puts a JSON number (`i` and `d` are its two forms, `whole` when it was written as an integer)
// into `value`, whose fundamental type is `fundamental`.
bool set_number(GValue* value, GType fundamental, bool whole, gint64 i, double d) {
    switch (fundamental) {
    case G_TYPE_CHAR: g_value_set_schar(value, gint8(i)); break;
    case G_TYPE_UCHAR: g_value_set_uchar(value, guint8(i)); break;
    case G_TYPE_INT: g_value_set_int(value, gint(i)); break;
    case G_TYPE_UINT: g_value_set_uint(value, guint(i)); break;
    case G_TYPE_LONG: g_value_set_long(value, glong(i)); break;
    case G_TYPE_ULONG: g_value_set_ulong(value, gulong(i)); break;
    case G_TYPE_INT64: g_value_set_int64(value, i); break;
    case G_TYPE_UINT64: g_value_set_uint64(value, guint64(i)); break;
    case G_TYPE_FLOAT: g_value_set_float(value, float(d)); break;
    case G_TYPE_DOUBLE: g_value_set_double(value, d); break;
    case G_TYPE_ENUM: g_value_set_enum(value, gint(i)); break;
    case G_TYPE_FLAGS: g_value_set_flags(value, guint(i)); break;
    default: return false;
    }
    // Numbers that do not fit the property's type are refused rather than cut.
    if (whole && (fundamental == G_TYPE_INT || fundamental == G_TYPE_ENUM) && (i < G_MININT || i > G_MAXINT)) return false;
    if (whole && (fundamental == G_TYPE_UINT || fundamental == G_TYPE_FLAGS) && (i < 0 || i > G_MAXUINT)) return false;
    if (fundamental == G_TYPE_UCHAR || fundamental == G_TYPE_ULONG || fundamental == G_TYPE_UINT64) {
        if (i < 0 || d < 0) return false;
    }
    return true;
}

// Fills `value` (initialised to the property's type) from `node`; false when the JSON type does not fit.
bool read_value(JsonNode* node, GValue* value) {
    GType fundamental = G_TYPE_FUNDAMENTAL(G_VALUE_TYPE(value));
    if (fundamental == G_TYPE_STRING) {
        if (JSON_NODE_HOLDS_NULL(node)) { g_value_set_string(value, nullptr); return true; }
        if (!JSON_NODE_HOLDS_VALUE(node) || json_node_get_value_type(node) != G_TYPE_STRING) return false;
        g_value_set_string(value, json_node_get_string(node));
        return true;
    }
    if (!JSON_NODE_HOLDS_VALUE(node)) return false;
    GType held = json_node_get_value_type(node);
    if (fundamental == G_TYPE_BOOLEAN) {
        if (held != G_TYPE_BOOLEAN) return false;
        g_value_set_boolean(value, json_node_get_boolean(node));
        return true;
    }
    if (held != G_TYPE_INT64 && held != G_TYPE_DOUBLE) return false;
    const bool whole = held == G_TYPE_INT64;
    const gint64 i = whole ? json_node_get_int(node) : gint64(json_node_get_double(node));
    const double d = whole ? double(json_node_get_int(node)) : json_node_get_double(node);
    return set_number(value, fundamental, whole, i, d);
}

// The same as read_value, for a member read by JsonDocument. A string is not copied: the value
// lives no longer than the document, and the property copies what it keeps.
bool read_document_value(const corvane::brennic::JsonDocument::Value& v, GValue* value) {
    using Kind = corvane::brennic::JsonDocument::Kind;
    GType fundamental = G_TYPE_FUNDAMENTAL(G_VALUE_TYPE(value));
    if (fundamental == G_TYPE_STRING) {
        if (v.kind == Kind::Null) { g_value_set_string(value, nullptr); return true; }
        if (v.kind != Kind::String) return false;
        g_value_set_static_string(value, v.string);
        return true;
    }
    if (fundamental == G_TYPE_BOOLEAN) {
        if (v.kind != Kind::Boolean) return false;
        g_value_set_boolean(value, v.boolean);
        return true;
    }
    if (v.kind != Kind::Integer && v.kind != Kind::Real) return false;
    const bool whole = v.kind == Kind::Integer;
    const gint64 i = whole ? v.integer : gint64(v.real);
    const double d = whole ? double(v.integer) : v.real;
    return set_number(value, fundamental, whole, i, d);
}

// Sets a stored property to `value` (of the property's own type, validated), through the class
// that installed it as g_object_set_property does, without looking the property up by its name
// again. Only a property that notifies by itself (G_PARAM_EXPLICIT_NOTIFY) is set so: of any
// other, g_object_set_property queues the notification.
void write_stored_value(GObject* object, GParamSpec* pspec, const GValue* value) {
    if ((pspec->flags & G_PARAM_EXPLICIT_NOTIFY) && !(pspec->flags & G_PARAM_DEPRECATED) &&
        !G_TYPE_IS_INTERFACE(pspec->owner_type) && !G_IS_PARAM_SPEC_OVERRIDE(pspec)) {
        auto* klass = static_cast<GObjectClass*>(g_type_class_peek(pspec->owner_type));
        if (klass && klass->set_property) {
            klass->set_property(object, pspec->param_id, value, pspec);
            return;
        }
    }
    g_object_set_property(object, pspec->name, value);
}

void real_serialize(CorvaneBrennicContractsSerializationIJsonSerializer*, JsonBuilder* builder, GObject* object) {
    corvane::brennic::JsonBuilderSink out(builder);
    corvane::brennic::write_stored(object, out, nullptr);
}

void real_deserialize(CorvaneBrennicContractsSerializationIJsonSerializer*, JsonObject* json, GObject* object) {
    g_object_freeze_notify(object);
    for (GParamSpec* pspec : stored_specs(object)) {
        JsonNode* node = json_object_get_member(json, pspec->name);
        if (!node) continue;
        GValue value = G_VALUE_INIT;
        g_value_init(&value, pspec->value_type);
        // g_param_value_validate returns true when it had to change the value: such a value is skipped.
        if (read_value(node, &value) && !g_param_value_validate(pspec, &value))
            g_object_set_property(object, pspec->name, &value);
        g_value_unset(&value);
    }
    g_object_thaw_notify(object);
}

}  // namespace

namespace {

// The watch of the deserialize under way on this thread, if any.
thread_local corvane::brennic::UnreadableWatch* watching = nullptr;

// The members of an object of a document looked for by name, each from the one after the last
// found: a document written by serialize holds them in the order of the properties, so that each
// is found at the first try.
class InOrder {
public:
    InOrder(const corvane::brennic::JsonDocument& document, const corvane::brennic::JsonDocument::Value& object)
        : first_(document.begin(object)), count_(object.count) {}

    const corvane::brennic::JsonDocument::Value* find(const char* name) {
        for (size_t k = 0; k < count_; k++) {
            const size_t at = next_ + k < count_ ? next_ + k : next_ + k - count_;
            if (first_[at].key[0] == name[0] && std::strcmp(first_[at].key, name) == 0) {
                next_ = at + 1 < count_ ? at + 1 : 0;
                return first_ + at;
            }
        }
        return nullptr;
    }

private:
    const corvane::brennic::JsonDocument::Value* first_;
    size_t count_;
    size_t next_ = 0;
};

}  // namespace

void corvane::brennic::write_stored(GObject* object, JsonSink& out, const char* except) {
    g_return_if_fail(G_IS_OBJECT(object));
    for (GParamSpec* pspec : stored_specs(object)) {
        if (except && std::strcmp(pspec->name, except) == 0) continue;
        GValue value = G_VALUE_INIT;
        g_value_init(&value, pspec->value_type);
        read_stored(object, pspec, &value);
        out.member(pspec->name);
        write_value(out, &value);
        g_value_unset(&value);
    }
}

void corvane::brennic::deserialize(CorvaneBrennicContractsSerializationIJsonSerializer* self,
                                   const JsonDocument& document, const JsonDocument::Value& json, GObject* object) {
    g_return_if_fail(CORVANE_BRENNIC_CONTRACTS_SERIALIZATION_IS_IJSON_SERIALIZER(self));
    g_return_if_fail(json.kind == JsonDocument::Kind::Object);
    g_return_if_fail(G_IS_OBJECT(object));
    auto* iface = CORVANE_BRENNIC_CONTRACTS_SERIALIZATION_IJSON_SERIALIZER_GET_IFACE(self);
    if (iface->deserialize != real_deserialize) {
        if (!iface->deserialize) return;
        JsonNode* node = document.to_node(json);
        iface->deserialize(self, json_node_get_object(node), object);
        json_node_unref(node);
        return;
    }
    UnreadableWatch* watch = watching;
    if (watch && (watch->object_ != object || watch->seen_)) watch = nullptr;
    if (watch) watch->seen_ = true;
    InOrder members(document, json);
    g_object_freeze_notify(object);
    for (GParamSpec* pspec : stored_specs(object)) {
        const JsonDocument::Value* member = members.find(pspec->name);
        if (!member) continue;
        GValue value = G_VALUE_INIT;
        g_value_init(&value, pspec->value_type);
        if (read_document_value(*member, &value) && !g_param_value_validate(pspec, &value))
            write_stored_value(object, pspec, &value);
        else if (watch)
            watch->members_.push_back(pspec);
        g_value_unset(&value);
    }
    g_object_thaw_notify(object);
}

corvane::brennic::UnreadableWatch::UnreadableWatch(GObject* object) : object_(object), outer_(watching) { watching = this; }

corvane::brennic::UnreadableWatch::~UnreadableWatch() { watching = outer_; }

std::vector<GParamSpec*> corvane::brennic::unreadable_members(const JsonDocument& document, const JsonDocument::Value& json,
                                                             GObject* object) {
    std::vector<GParamSpec*> out;
    g_return_val_if_fail(json.kind == JsonDocument::Kind::Object, out);
    g_return_val_if_fail(G_IS_OBJECT(object), out);
    InOrder members(document, json);
    for (GParamSpec* pspec : stored_specs(object)) {
        const JsonDocument::Value* member = members.find(pspec->name);
        if (!member) continue;
        GValue value = G_VALUE_INIT;
        g_value_init(&value, pspec->value_type);
        if (!read_document_value(*member, &value) || g_param_value_validate(pspec, &value)) out.push_back(pspec);
        g_value_unset(&value);
    }
    return out;
}

static void corvane_brennic_contracts_serialization_ijson_serializer_default_init(
    CorvaneBrennicContractsSerializationIJsonSerializerInterface* iface) {
    iface->serialize = real_serialize;
    iface->deserialize = real_deserialize;
}

void corvane_brennic_contracts_serialization_ijson_serializer_serialize(
    CorvaneBrennicContractsSerializationIJsonSerializer* self, JsonBuilder* builder, GObject* object) {
    g_return_if_fail(CORVANE_BRENNIC_CONTRACTS_SERIALIZATION_IS_IJSON_SERIALIZER(self));
    g_return_if_fail(JSON_IS_BUILDER(builder));
    g_return_if_fail(G_IS_OBJECT(object));
    auto* iface = CORVANE_BRENNIC_CONTRACTS_SERIALIZATION_IJSON_SERIALIZER_GET_IFACE(self);
    if (iface->serialize) iface->serialize(self, builder, object);
}

void corvane_brennic_contracts_serialization_ijson_serializer_deserialize(
    CorvaneBrennicContractsSerializationIJsonSerializer* self, JsonObject* json, GObject* object) {
    g_return_if_fail(CORVANE_BRENNIC_CONTRACTS_SERIALIZATION_IS_IJSON_SERIALIZER(self));
    g_return_if_fail(json != NULL);
    g_return_if_fail(G_IS_OBJECT(object));
    auto* iface = CORVANE_BRENNIC_CONTRACTS_SERIALIZATION_IJSON_SERIALIZER_GET_IFACE(self);
    if (iface->deserialize) iface->deserialize(self, json, object);
}
