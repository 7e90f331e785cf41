#include "Brennic/Meta/meta_object.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Helpers/json_sink.hpp"
#include "Brennic/Helpers/shared_strings.hpp"
#include "Brennic/Meta/meta_json.hpp"
#include "Common/private.hpp"

#include <json-glib/json-glib.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// The property slots of a meta, held in the object itself while they are few: a column read from
// a model file has two (its name and type), and a model holds thousands of columns, so most metas
// make no allocation of their own for them; more slots go to a block of the slice allocator. Like
// a vector, adding a slot may move the others.
class Slots {
public:
    using Slot = std::pair<GParamSpec*, GValue>;
    static_assert(std::is_trivially_copy_constructible_v<Slot> && std::is_trivially_destructible_v<Slot>,
                  "slots are moved bytewise");

    Slots() = default;
    Slots(const Slots&) = delete;
    Slots& operator=(const Slots&) = delete;
    ~Slots() {
        for (auto& [spec, value] : *this) g_value_unset(&value);
        if (data_ != held()) g_slice_free1(capacity_ * sizeof(Slot), data_);
    }

    Slot* begin() { return data_; }
    Slot* end() { return data_ + size_; }
    size_t size() const { return size_; }
    Slot& back() { return data_[size_ - 1]; }

    void reserve(size_t capacity) {
        if (capacity <= capacity_) return;
        auto* grown = static_cast<Slot*>(g_slice_alloc(capacity * sizeof(Slot)));
        if (size_) std::memcpy(static_cast<void*>(grown), static_cast<const void*>(data_), size_ * sizeof(Slot));
        if (data_ != held()) g_slice_free1(capacity_ * sizeof(Slot), data_);
        data_ = grown;
        capacity_ = std::uint32_t(capacity);
    }
    void emplace_back(GParamSpec* spec, const GValue& value) {
        if (size_ == capacity_) reserve(capacity_ * 2);
        new (static_cast<void*>(data_ + size_)) Slot(spec, value);
        size_++;
    }

private:
    static constexpr size_t kHeld = 2;
    Slot* held() { return reinterpret_cast<Slot*>(held_); }

    alignas(Slot) unsigned char held_[kHeld * sizeof(Slot)];
    Slot* data_ = held();
    std::uint32_t size_ = 0, capacity_ = kHeld;  // a meta has a few dozen properties at most
};

}  // namespace

// A reference to a document's strings, dropped with the meta.
struct StringsHeld {
    corvane::brennic::SharedStrings* strings = nullptr;
    StringsHeld() = default;
    StringsHeld(const StringsHeld&) = delete;
    StringsHeld& operator=(const StringsHeld&) = delete;
    ~StringsHeld() {
        if (strings) strings->unref();
    }
};

struct CorvaneBrennicMetaModelMetaObjectPrivate {
    // The strings of the document this meta was read from: string slots read from it point into
    // them without owning them, until they are written. Declared first, so it goes last.
    StringsHeld held;
    // One slot per property that has been read or written; defaults are made on first access.
    Slots values;
};

static void serializable_iface_init(JsonSerializableIface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneBrennicMetaModelMetaObject, corvane_brennic_meta_model_meta_object, G_TYPE_OBJECT,
                        G_ADD_PRIVATE(CorvaneBrennicMetaModelMetaObject)
                        G_IMPLEMENT_INTERFACE(JSON_TYPE_SERIALIZABLE, serializable_iface_init))
CORVANE_DEFINE_PRIVATE(CorvaneBrennicMetaModelMetaObject, corvane_brennic_meta_model_meta_object)

#define META(o) CORVANE_BRENNIC_META_MODEL_META_OBJECT(o)
#define IS_META(o) CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(o)

namespace corvane::brennic::meta {
namespace {

GQuark element_quark() {
    static const GQuark quark = g_quark_from_static_string("corvane-meta-element");
    return quark;
}
GQuark map_quark() {
    static const GQuark quark = g_quark_from_static_string("corvane-meta-map");
    return quark;
}
GQuark shared_quark() {
    static const GQuark quark = g_quark_from_static_string("corvane-meta-shared-string");
    return quark;
}
constexpr GParamFlags kFlags = GParamFlags(G_PARAM_READWRITE | G_PARAM_EXPLICIT_NOTIFY | G_PARAM_STATIC_STRINGS);

gboolean str_equal(gconstpointer a, gconstpointer b, gpointer) { return g_strcmp0(static_cast<const char*>(a), static_cast<const char*>(b)) == 0; }

// The slot of `p`, made with its default on first use.
GValue* slot(gpointer self, GParamSpec* p) {
    auto& values = priv(META(self))->values;
    for (auto& [spec, value] : values)
        if (spec == p) return &value;
    values.emplace_back(p, GValue G_VALUE_INIT);
    GValue* v = &values.back().second;
    g_value_init(v, G_PARAM_SPEC_VALUE_TYPE(p));
    if (GType element = list_element(p))
        g_value_take_object(v, element == G_TYPE_STRING ? new_string_list() : new_object_list(element));
    else if (is_map(p))
        g_value_take_object(v, new_string_map());
    else
        g_param_value_set_default(p, v);
    return v;
}

// The slot of `p` if it was ever read or written, else null.
GValue* find_slot(gpointer self, GParamSpec* p) {
    for (auto& [spec, value] : priv(META(self))->values)
        if (spec == p) return &value;
    return nullptr;
}

void notify(gpointer self, GParamSpec* p) { g_object_notify_by_pspec(G_OBJECT(self), p); }

// Makes `container` the slot of `p` (which has none yet).
void adopt_container(gpointer self, GParamSpec* p, GObject* container) {
    auto& values = priv(META(self))->values;
    values.emplace_back(p, GValue G_VALUE_INIT);
    GValue* v = &values.back().second;
    g_value_init(v, G_PARAM_SPEC_VALUE_TYPE(p));
    g_value_set_object(v, container);
    notify(self, p);
}

// Replaces the content of a live list or map by that of another one, keeping its identity.
void assign_container(gpointer self, GParamSpec* p, GObject* from) {
    GValue* v = slot(self, p);
    GObject* mine = static_cast<GObject*>(g_value_get_object(v));
    if (from == mine) return;
    if (list_element(p)) {
        auto* dst = GEE_ABSTRACT_COLLECTION(mine);
        gee_abstract_collection_clear(dst);
        if (from && GEE_IS_COLLECTION(from)) {
            GeeIterator* it = gee_iterable_iterator(GEE_ITERABLE(from));
            while (gee_iterator_next(it)) {
                gpointer item = gee_iterator_get(it);
                gee_abstract_collection_add(dst, item);
                if (list_element(p) == G_TYPE_STRING) g_free(item); else if (item) g_object_unref(item);
            }
            g_object_unref(it);
        }
    } else {
        auto* dst = GEE_ABSTRACT_MAP(mine);
        gee_abstract_map_clear(dst);
        if (from && GEE_IS_MAP(from)) {
            GeeMapIterator* it = gee_map_map_iterator(GEE_MAP(from));
            while (gee_map_iterator_next(it)) {
                gchar* k = static_cast<gchar*>(gee_map_iterator_get_key(it));
                gchar* val = static_cast<gchar*>(gee_map_iterator_get_value(it));
                gee_abstract_map_set(dst, k, val);
                g_free(k);
                g_free(val);
            }
            g_object_unref(it);
        }
    }
    notify(self, p);
}

void generic_set_property(GObject* obj, guint, const GValue* value, GParamSpec* p) {
    if (list_element(p) || is_map(p)) {
        assign_container(obj, p, static_cast<GObject*>(g_value_get_object(value)));
        return;
    }
    const bool null_string = G_VALUE_HOLDS_STRING(value) && !g_value_get_string(value);
    if (!find_slot(obj, p)) {
        // As the typed setters: a default written to a property never written makes no slot.
        const char* def = G_IS_PARAM_SPEC_STRING(p) ? G_PARAM_SPEC_STRING(p)->default_value : nullptr;
        if (null_string ? g_strcmp0(def ? def : "", "") == 0 : g_param_value_defaults(p, const_cast<GValue*>(value))) return;
    }
    GValue* v = slot(obj, p);
    if (null_string) {
        if (g_strcmp0(g_value_get_string(v), "") == 0) return;
        g_value_set_string(v, "");
        notify(obj, p);
        return;
    }
    if (g_param_values_cmp(p, v, value) == 0) return;
    g_value_copy(value, v);
    notify(obj, p);
}

void generic_get_property(GObject* obj, guint, GValue* value, GParamSpec* p) {
    // A scalar never written is its default; a list or map is made live on first read.
    if (GValue* v = find_slot(obj, p)) g_value_copy(v, value);
    else if (list_element(p) || is_map(p)) g_value_copy(slot(obj, p), value);
    else g_param_value_set_default(p, value);
}

}  // namespace

GParamSpec* p_string(const char* name) { return g_param_spec_string(name, nullptr, nullptr, "", kFlags); }
GParamSpec* p_shared_string(const char* name) {
    GParamSpec* p = p_string(name);
    g_param_spec_set_qdata(p, shared_quark(), GINT_TO_POINTER(1));
    return p;
}
GParamSpec* p_bool(const char* name, bool def) { return g_param_spec_boolean(name, nullptr, nullptr, def, kFlags); }
GParamSpec* p_uint(const char* name, guint max, guint def) { return g_param_spec_uint(name, nullptr, nullptr, 0, max, def, kFlags); }
GParamSpec* p_uint64(const char* name) { return g_param_spec_uint64(name, nullptr, nullptr, 0, G_MAXUINT64, 0, kFlags); }
GParamSpec* p_enum(const char* name, GType type, gint def) { return g_param_spec_enum(name, nullptr, nullptr, type, def, kFlags); }
GParamSpec* p_flags(const char* name, GType type, guint def) { return g_param_spec_flags(name, nullptr, nullptr, type, def, kFlags); }
GParamSpec* p_list(const char* name, GType element) {
    GParamSpec* p = g_param_spec_object(name, nullptr, nullptr, GEE_TYPE_ARRAY_LIST, kFlags);
    g_param_spec_set_qdata(p, element_quark(), GSIZE_TO_POINTER(element));
    return p;
}
GParamSpec* p_map(const char* name) {
    GParamSpec* p = g_param_spec_object(name, nullptr, nullptr, GEE_TYPE_HASH_MAP, kFlags);
    g_param_spec_set_qdata(p, map_quark(), GINT_TO_POINTER(1));
    return p;
}

void install(GObjectClass* klass, GParamSpec** specs, guint n) {
    klass->set_property = generic_set_property;
    klass->get_property = generic_get_property;
    g_object_class_install_properties(klass, n, specs);
}

static bool is_generic(GParamSpec* p) {
    auto* klass = static_cast<GObjectClass*>(g_type_class_peek(p->owner_type));
    return klass && klass->get_property == generic_get_property;
}

GType list_element(GParamSpec* p) { return GPOINTER_TO_SIZE(g_param_spec_get_qdata(p, element_quark())); }
bool is_map(GParamSpec* p) { return g_param_spec_get_qdata(p, map_quark()) != nullptr; }

// Reading a property never written gives its default without making a slot for it: a catalogue
// object has dozens of properties, most of them never set, and reading them all (a diff, a script)
// must not grow every object.
const char* get_string(gpointer self, GParamSpec* p) {
    const GValue* v = find_slot(self, p);
    const char* s = v ? g_value_get_string(v) : G_PARAM_SPEC_STRING(p)->default_value;
    return s ? s : "";
}
// The slot to write `p` into: none when the property was never written and the value is its
// default, which reading it gives anyway (a catalogue read makes thousands of objects whose
// properties mostly keep their defaults; they hold slots only for what differs).
GValue* slot_to_write(gpointer self, GParamSpec* p, bool is_default) {
    if (GValue* s = find_slot(self, p)) return s;
    return is_default ? nullptr : slot(self, p);
}

void set_string(gpointer self, GParamSpec* p, const char* v) {
    const char* def = G_PARAM_SPEC_STRING(p)->default_value;
    GValue* s = slot_to_write(self, p, g_strcmp0(def ? def : "", v ? v : "") == 0);
    if (!s) return;
    if (g_strcmp0(g_value_get_string(s), v ? v : "") == 0) return;
    g_value_set_string(s, v ? v : "");
    notify(self, p);
}
gboolean get_bool(gpointer self, GParamSpec* p) {
    const GValue* v = find_slot(self, p);
    return v ? g_value_get_boolean(v) : G_PARAM_SPEC_BOOLEAN(p)->default_value;
}
void set_bool(gpointer self, GParamSpec* p, gboolean v) {
    GValue* s = slot_to_write(self, p, !G_PARAM_SPEC_BOOLEAN(p)->default_value == !v);
    if (!s) return;
    if (!g_value_get_boolean(s) == !v) return;
    g_value_set_boolean(s, v ? TRUE : FALSE);
    notify(self, p);
}
guint get_uint(gpointer self, GParamSpec* p) {
    const GValue* v = find_slot(self, p);
    return v ? g_value_get_uint(v) : G_PARAM_SPEC_UINT(p)->default_value;
}
void set_uint(gpointer self, GParamSpec* p, guint v) {
    v = std::min(v, G_PARAM_SPEC_UINT(p)->maximum);
    GValue* s = slot_to_write(self, p, G_PARAM_SPEC_UINT(p)->default_value == v);
    if (!s) return;
    if (g_value_get_uint(s) == v) return;
    g_value_set_uint(s, v);
    notify(self, p);
}
guint64 get_uint64(gpointer self, GParamSpec* p) {
    const GValue* v = find_slot(self, p);
    return v ? g_value_get_uint64(v) : G_PARAM_SPEC_UINT64(p)->default_value;
}
void set_uint64(gpointer self, GParamSpec* p, guint64 v) {
    GValue* s = slot_to_write(self, p, G_PARAM_SPEC_UINT64(p)->default_value == v);
    if (!s) return;
    if (g_value_get_uint64(s) == v) return;
    g_value_set_uint64(s, v);
    notify(self, p);
}
gint get_enum(gpointer self, GParamSpec* p) {
    const GValue* v = find_slot(self, p);
    return v ? g_value_get_enum(v) : G_PARAM_SPEC_ENUM(p)->default_value;
}
void set_enum(gpointer self, GParamSpec* p, gint v) {
    GValue* s = slot_to_write(self, p, G_PARAM_SPEC_ENUM(p)->default_value == v);
    if (!s) return;
    if (g_value_get_enum(s) == v) return;
    g_value_set_enum(s, v);
    notify(self, p);
}
guint get_flags(gpointer self, GParamSpec* p) {
    const GValue* v = find_slot(self, p);
    return v ? g_value_get_flags(v) : G_PARAM_SPEC_FLAGS(p)->default_value;
}
void set_flags(gpointer self, GParamSpec* p, guint v) {
    GValue* s = slot_to_write(self, p, G_PARAM_SPEC_FLAGS(p)->default_value == v);
    if (!s) return;
    if (g_value_get_flags(s) == v) return;
    g_value_set_flags(s, v);
    notify(self, p);
}
GeeArrayList* get_list(gpointer self, GParamSpec* p) { return GEE_ARRAY_LIST(g_value_get_object(slot(self, p))); }
GeeHashMap* get_map(gpointer self, GParamSpec* p) { return GEE_HASH_MAP(g_value_get_object(slot(self, p))); }

GeeArrayList* new_string_list() {
    return gee_array_list_new(G_TYPE_STRING, reinterpret_cast<GBoxedCopyFunc>(g_strdup), g_free, str_equal, nullptr, nullptr);
}
GeeArrayList* new_object_list(GType element) {
    return gee_array_list_new(element, g_object_ref, g_object_unref, nullptr, nullptr, nullptr);
}
GeeArrayList* wrap_object_list(GType element, gpointer* items, gint n) {
    return gee_array_list_new_wrap(element, g_object_ref, g_object_unref, items, n, nullptr, nullptr, nullptr);
}
GeeHashMap* new_string_map() {
    return gee_hash_map_new(G_TYPE_STRING, reinterpret_cast<GBoxedCopyFunc>(g_strdup), g_free,
                            G_TYPE_STRING, reinterpret_cast<GBoxedCopyFunc>(g_strdup), g_free,
                            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

std::vector<std::string> strings_of(GeeArrayList* list) {
    std::vector<std::string> out;
    gint n = size_of(list);
    for (gint i = 0; i < n; i++) {
        gchar* item = static_cast<gchar*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i));
        out.emplace_back(item ? item : "");
        g_free(item);
    }
    return out;
}
void append_string(GeeArrayList* list, const char* s) { gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(list), s ? s : ""); }
gint size_of(gpointer collection) { return collection ? gee_collection_get_size(GEE_COLLECTION(collection)) : 0; }
gpointer item_at(GeeArrayList* list, gint i) {
    // Lists of objects hold a reference to each item: hand back a borrowed pointer.
    gpointer item = gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i);
    if (item) g_object_unref(item);
    return item;
}
void map_set(GeeHashMap* map, const char* key, const char* value) { gee_abstract_map_set(GEE_ABSTRACT_MAP(map), key, value ? value : ""); }
std::string map_get(GeeHashMap* map, const char* key) {
    gchar* v = static_cast<gchar*>(gee_abstract_map_get(GEE_ABSTRACT_MAP(map), key));
    std::string out = v ? v : "";
    g_free(v);
    return out;
}
bool map_has(GeeHashMap* map, const char* key) { return gee_abstract_map_has_key(GEE_ABSTRACT_MAP(map), key); }

}  // namespace corvane::brennic::meta

namespace meta = corvane::brennic::meta;

enum { PROP_0, PROP_NAME, PROP_SCHEMA, PROP_DATABASE, PROP_COMMENT, PROP_VERSION, PROP_ATTRIBUTES, N_PROPS };
static GParamSpec* props[N_PROPS];

namespace {

JsonNode* serialize_list(GParamSpec* pspec, GeeArrayList* list) {
    GType element = meta::list_element(pspec);
    JsonArray* array = json_array_new();
    if (element == G_TYPE_STRING) {
        for (const auto& s : meta::strings_of(list)) json_array_add_string_element(array, s.c_str());
    } else {
        gint n = meta::size_of(list);
        for (gint i = 0; i < n; i++) {
            auto* item = G_OBJECT(meta::item_at(list, i));
            JsonNode* node = json_gobject_serialize(item);
            // Lists of a base class (constraints, schema members) name the concrete class.
            if (G_OBJECT_TYPE(item) != element)
                json_object_set_string_member(json_node_get_object(node), "g-type", G_OBJECT_TYPE_NAME(item));
            json_array_add_element(array, node);
        }
    }
    JsonNode* node = json_node_new(JSON_NODE_ARRAY);
    json_node_take_array(node, array);
    return node;
}

JsonNode* serialize_map(GeeHashMap* map) {
    JsonObject* object = json_object_new();
    if (!map) {
        JsonNode* node = json_node_new(JSON_NODE_OBJECT);
        json_node_take_object(node, object);
        return node;
    }
    GeeMapIterator* it = gee_map_map_iterator(GEE_MAP(map));
    while (gee_map_iterator_next(it)) {
        gchar* k = static_cast<gchar*>(gee_map_iterator_get_key(it));
        gchar* v = static_cast<gchar*>(gee_map_iterator_get_value(it));
        json_object_set_string_member(object, k, v ? v : "");
        g_free(k);
        g_free(v);
    }
    g_object_unref(it);
    JsonNode* node = json_node_new(JSON_NODE_OBJECT);
    json_node_take_object(node, object);
    return node;
}

JsonNode* serialize_property(JsonSerializable* s, const gchar* name, const GValue* value, GParamSpec* pspec) {
    if (meta::list_element(pspec)) return serialize_list(pspec, GEE_ARRAY_LIST(g_value_get_object(value)));
    if (meta::is_map(pspec)) return serialize_map(GEE_HASH_MAP(g_value_get_object(value)));
    return json_serializable_default_serialize_property(s, name, value, pspec);
}

gboolean deserialize_property(JsonSerializable* s, const gchar* name, GValue* value, GParamSpec* pspec, JsonNode* node) {
    if (GType element = meta::list_element(pspec)) {
        if (!JSON_NODE_HOLDS_ARRAY(node)) return FALSE;
        JsonArray* array = json_node_get_array(node);
        GeeArrayList* list = element == G_TYPE_STRING ? meta::new_string_list() : meta::new_object_list(element);
        for (guint i = 0; i < json_array_get_length(array); i++) {
            JsonNode* item = json_array_get_element(array, i);
            if (element == G_TYPE_STRING) {
                if (JSON_NODE_HOLDS_VALUE(item) && json_node_get_value_type(item) == G_TYPE_STRING)
                    meta::append_string(list, json_node_get_string(item));
                continue;
            }
            if (!JSON_NODE_HOLDS_OBJECT(item)) continue;
            GType type = element;
            if (const char* tname = json_object_get_string_member_with_default(json_node_get_object(item), "g-type", nullptr)) {
                GType named = g_type_from_name(tname);
                if (named && g_type_is_a(named, element) && G_TYPE_IS_INSTANTIATABLE(named) && !G_TYPE_IS_ABSTRACT(named))
                    type = named;
            }
            GObject* obj = json_gobject_deserialize(type, item);
            if (obj) {
                gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(list), obj);
                g_object_unref(obj);
            }
        }
        g_value_take_object(value, list);
        return TRUE;
    }
    if (meta::is_map(pspec)) {
        if (!JSON_NODE_HOLDS_OBJECT(node)) return FALSE;
        GeeHashMap* map = meta::new_string_map();
        JsonObject* object = json_node_get_object(node);
        GList* members = json_object_get_members(object);
        for (GList* m = members; m; m = m->next) {
            const char* key = static_cast<const char*>(m->data);
            JsonNode* v = json_object_get_member(object, key);
            if (JSON_NODE_HOLDS_VALUE(v) && json_node_get_value_type(v) == G_TYPE_STRING)
                meta::map_set(map, key, json_node_get_string(v));
        }
        g_list_free(members);
        g_value_take_object(value, map);
        return TRUE;
    }
    return json_serializable_default_deserialize_property(s, name, value, pspec, node);
}

CorvaneProvidersContractsDBObject real_character(CorvaneBrennicMetaModelMetaObject*) {
    return CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_UNKNOWN;
}

void real_reset(CorvaneBrennicMetaModelMetaObject* self) {
    guint n = 0;
    GParamSpec** specs = g_object_class_list_properties(G_OBJECT_GET_CLASS(self), &n);
    for (guint i = 0; i < n; i++) {
        if (meta::list_element(specs[i]))
            gee_abstract_collection_clear(GEE_ABSTRACT_COLLECTION(meta::get_list(self, specs[i])));
        else if (meta::is_map(specs[i]))
            gee_abstract_map_clear(GEE_ABSTRACT_MAP(meta::get_map(self, specs[i])));
    }
    g_free(specs);
    g_object_set_data(G_OBJECT(self), "FILLED", nullptr);
}

}  // namespace

namespace {

// The properties of a meta class, listed once per class: listing them walks the whole property
// pool, which costs more than writing a meta out.
GPtrArray* specs_of(GObject* object) {
    static GMutex lock;
    static GHashTable* cache = g_hash_table_new(g_direct_hash, g_direct_equal);  // GType -> GPtrArray
    GType type = G_OBJECT_TYPE(object);
    g_mutex_lock(&lock);
    auto* specs = static_cast<GPtrArray*>(g_hash_table_lookup(cache, GSIZE_TO_POINTER(type)));
    if (!specs) {
        guint count = 0;
        GParamSpec** listed = g_object_class_list_properties(G_OBJECT_GET_CLASS(object), &count);
        specs = g_ptr_array_sized_new(count);
        for (guint i = 0; i < count; i++) g_ptr_array_add(specs, listed[i]);
        g_free(listed);
        g_hash_table_insert(cache, GSIZE_TO_POINTER(type), specs);
    }
    g_mutex_unlock(&lock);
    return specs;
}

GParamSpec** list_properties(JsonSerializable* s, guint* n) {
    GPtrArray* specs = specs_of(G_OBJECT(s));
    *n = specs->len;
    // The array holds exactly the listed properties; the copy ends with a NULL of its own.
    auto** out = g_new0(GParamSpec*, specs->len + 1);
    if (specs->len > 0) std::memcpy(out, specs->pdata, sizeof(gpointer) * specs->len);
    return out;
}

// Reads a property for writing it out without making a slot for it: a property never set is its
// default, a list or map never touched is empty.
void get_property(JsonSerializable* s, GParamSpec* p, GValue* value) {
    if (!meta::is_generic(p)) {
        g_object_get_property(G_OBJECT(s), p->name, value);
        return;
    }
    if (GValue* v = meta::find_slot(s, p)) g_value_copy(v, value);
    else if (!meta::list_element(p) && !meta::is_map(p)) g_param_value_set_default(p, value);
}

// Sets a property read from a document. A list or map read there is the reader's own fresh one:
// a meta that has none yet takes it as it is instead of copying it into a new one.
void set_property(JsonSerializable* s, GParamSpec* p, const GValue* value) {
    if (meta::is_generic(p) && (meta::list_element(p) || meta::is_map(p)) && !meta::find_slot(s, p) &&
        G_VALUE_HOLDS_OBJECT(value) && g_value_get_object(value)) {
        meta::adopt_container(s, p, G_OBJECT(g_value_get_object(value)));
        return;
    }
    g_object_set_property(G_OBJECT(s), p->name, value);
}

}  // namespace

// Writing a meta straight out, member for member what json_gobject_serialize makes of it through
// the JsonSerializable above (same members, same order, same values), without a GValue copy, a
// JsonObject and a lookup per property: a model file holds thousands of columns. The writer goes
// into a JsonBuilder or straight into JSON text.
namespace {

struct BuilderSink {
    JsonBuilder* b;
    void begin_object() { json_builder_begin_object(b); }
    void end_object() { json_builder_end_object(b); }
    void begin_array() { json_builder_begin_array(b); }
    void end_array() { json_builder_end_array(b); }
    void member(const char* name) { json_builder_set_member_name(b, name); }
    void string(const char* v) { json_builder_add_string_value(b, v); }
    void integer(gint64 v) { json_builder_add_int_value(b, v); }
    void boolean(bool v) { json_builder_add_boolean_value(b, v); }
    void null() { json_builder_add_null_value(b); }
    void take(JsonNode* node) { json_builder_add_value(b, node); }
};

struct TextSink {
    corvane::brennic::JsonText* t;
    void begin_object() { t->begin_object(); }
    void end_object() { t->end_object(); }
    void begin_array() { t->begin_array(); }
    void end_array() { t->end_array(); }
    void member(const char* name) { t->member(name); }
    void string(const char* v) { t->string(v); }
    void integer(gint64 v) { t->integer(v); }
    void boolean(bool v) { t->boolean(v); }
    void null() { t->null(); }
    void take(JsonNode* node) {
        t->node(node);
        json_node_unref(node);
    }
};

template <typename Sink> void write_object(Sink& out, GObject* object, GType listed_as);

// What the writer needs of each property of a class, looked up once per class.
struct Spec {
    GParamSpec* p;
    GType element;  // of a list
    bool map, generic;
    // The property's default, made once: a value is compared with it as g_param_value_defaults
    // compares, without making (and for a string, copying) the default for every value written.
    GValue fallback = G_VALUE_INIT;
};

const std::vector<Spec>& writer_specs(GObject* object) {
    static GMutex lock;
    static GHashTable* cache = g_hash_table_new(g_direct_hash, g_direct_equal);  // GType -> std::vector<Spec>*
    GType type = G_OBJECT_TYPE(object);
    g_mutex_lock(&lock);
    auto* specs = static_cast<std::vector<Spec>*>(g_hash_table_lookup(cache, GSIZE_TO_POINTER(type)));
    if (!specs) {
        specs = new std::vector<Spec>;
        GPtrArray* all = specs_of(object);
        for (guint i = 0; i < all->len; i++) {
            auto* p = static_cast<GParamSpec*>(all->pdata[i]);
            if (!(p->flags & G_PARAM_READABLE)) continue;
            specs->push_back({p, meta::list_element(p), meta::is_map(p), meta::is_generic(p)});
            g_value_init(&specs->back().fallback, G_PARAM_SPEC_VALUE_TYPE(p));
            g_param_value_set_default(p, &specs->back().fallback);
        }
        g_hash_table_insert(cache, GSIZE_TO_POINTER(type), specs);
    }
    g_mutex_unlock(&lock);
    return *specs;
}

template <typename Sink> void write_list(Sink& out, GType element, GeeArrayList* list) {
    out.begin_array();
    const gint n = meta::size_of(list);
    if (element != G_TYPE_STRING && n > 0 && G_OBJECT_TYPE(list) == GEE_TYPE_ARRAY_LIST) {
        // The items of a plain array list as it holds them, without a call, a reference and a
        // type check for each (a model holds thousands of columns).
        for (gint i = 0; i < n; i++) {
            if (gpointer item = list->_items[i]) write_object(out, static_cast<GObject*>(item), element);
            else out.null();
        }
        out.end_array();
        return;
    }
    for (gint i = 0; i < n; i++) {
        if (element == G_TYPE_STRING) {
            gchar* item = static_cast<gchar*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i));
            out.string(item ? item : "");
            g_free(item);
        } else if (gpointer item = meta::item_at(list, i)) {
            write_object(out, G_OBJECT(item), element);
        } else {
            out.null();
        }
    }
    out.end_array();
}

template <typename Sink> void write_map(Sink& out, GeeHashMap* map) {
    out.begin_object();
    if (map) {
        GeeMapIterator* it = gee_map_map_iterator(GEE_MAP(map));
        while (gee_map_iterator_next(it)) {
            gchar* k = static_cast<gchar*>(gee_map_iterator_get_key(it));
            gchar* v = static_cast<gchar*>(gee_map_iterator_get_value(it));
            out.member(k);
            out.string(v ? v : "");
            g_free(k);
            g_free(v);
        }
        g_object_unref(it);
    }
    out.end_object();
}

// A scalar that differs from its default (defaults are not written).
template <typename Sink> void write_scalar(Sink& out, GObject* object, const Spec& spec, const GValue* v) {
    GParamSpec* p = spec.p;
    if (G_PARAM_SPEC_GET_CLASS(p)->values_cmp(p, v, &spec.fallback) == 0) return;
    switch (G_TYPE_FUNDAMENTAL(G_VALUE_TYPE(v))) {
    case G_TYPE_STRING: out.member(p->name); out.string(g_value_get_string(v)); return;
    case G_TYPE_BOOLEAN: out.member(p->name); out.boolean(g_value_get_boolean(v)); return;
    case G_TYPE_INT: out.member(p->name); out.integer(g_value_get_int(v)); return;
    case G_TYPE_UINT: out.member(p->name); out.integer(g_value_get_uint(v)); return;
    case G_TYPE_INT64: out.member(p->name); out.integer(g_value_get_int64(v)); return;
    case G_TYPE_UINT64: out.member(p->name); out.integer(gint64(g_value_get_uint64(v))); return;
    case G_TYPE_ENUM: out.member(p->name); out.integer(g_value_get_enum(v)); return;
    case G_TYPE_FLAGS: out.member(p->name); out.integer(g_value_get_flags(v)); return;
    default: break;
    }
    // Any other kind of value as json-glib writes it.
    if (JsonNode* node = json_serializable_default_serialize_property(JSON_SERIALIZABLE(object), p->name, v, p)) {
        out.member(p->name);
        out.take(node);
    }
}

template <typename Sink> void write_object(Sink& out, GObject* object, GType listed_as) {
    if (!IS_META(object)) {
        // Not a meta: json-glib's own serialisation, as the lists write it.
        JsonNode* node = json_gobject_serialize(object);
        if (listed_as != G_TYPE_INVALID && G_OBJECT_TYPE(object) != listed_as)
            json_object_set_string_member(json_node_get_object(node), "g-type", G_OBJECT_TYPE_NAME(object));
        out.take(node);
        return;
    }
    out.begin_object();
    for (const Spec& spec : writer_specs(object)) {
        GParamSpec* p = spec.p;
        GValue own = G_VALUE_INIT;
        const GValue* v = nullptr;
        if (spec.generic) {
            v = meta::find_slot(object, p);
        } else {
            g_value_init(&own, G_PARAM_SPEC_VALUE_TYPE(p));
            g_object_get_property(object, p->name, &own);
            v = &own;
        }
        if (spec.element) {
            out.member(p->name);
            write_list(out, spec.element, v ? GEE_ARRAY_LIST(g_value_get_object(v)) : nullptr);
        } else if (spec.map) {
            out.member(p->name);
            write_map(out, v ? GEE_HASH_MAP(g_value_get_object(v)) : nullptr);
        } else if (v) {
            // A property never read or written is its default, which is not written.
            write_scalar(out, object, spec, v);
        }
        if (v == &own) g_value_unset(&own);
    }
    // Lists of a base class (constraints, schema members) name the concrete class.
    if (listed_as != G_TYPE_INVALID && G_OBJECT_TYPE(object) != listed_as) {
        out.member("g-type");
        out.string(G_OBJECT_TYPE_NAME(object));
    }
    out.end_object();
}

}  // namespace

// Reading a meta straight from a JsonDocument: what json_gobject_deserialize makes of the same
// JSON through the JsonSerializable above, for the members the writer writes (strings, booleans
// and whole numbers that fit their property, lists, maps). An object holding anything else (a
// value of another JSON type, a number its property refuses, a construct-only or non-meta
// property, a "g-type" that is no string) is handed to json_gobject_deserialize whole, so that it
// gets the same values and warnings as before. Nobody can watch a fresh object: values go straight
// into their slots without notifications, and empty lists and maps stay unmade until used, as
// with a meta that was never read.
namespace {

using corvane::brennic::JsonDocument;
using JKind = JsonDocument::Kind;

struct ReadSpec {
    GParamSpec* p = nullptr;  // null: no such property (the member is skipped, as json-glib does)
    GType element = G_TYPE_INVALID;
    bool map = false, skip = false, handled = false;
    bool shared = false;  // a string property whose values are interned (p_shared_string)
    // Whether g_param_value_validate can change a value read for it: a plain string property
    // without character sets or folding takes any text, a plain boolean property either value.
    bool validates = true;
    // Of a shared string property, the values read last and their interned copies: a few values
    // repeat from object to object (the types of columns), and interning looks each up under a
    // global lock.
    std::vector<std::pair<std::string, const char*>> interned;
    size_t next_interned = 0;  // the entry the next new value replaces once the list is full

    const char* intern(const char* text) {
        for (const auto& [seen, copy] : interned)
            if (seen == text) return copy;
        constexpr size_t kKept = 32;
        const char* copy = g_intern_string(text);
        if (interned.size() < kKept) {
            interned.emplace_back(text, copy);
        } else {
            interned[next_interned] = {text, copy};
            next_interned = (next_interned + 1) % kKept;
        }
        return copy;
    }
};

struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

using ReadSpecs = std::unordered_map<std::string, ReadSpec, NameHash, std::equal_to<>>;

// What the reader knows of a class: whether it reads its objects itself (a meta class that can
// be made), the class (held for good) and its members as met so far.
struct ReadClass {
    bool own = false;
    GObjectClass* klass = nullptr;
    ReadSpecs specs;
};

ReadSpec read_spec_of(GObjectClass* klass, const char* name) {
    ReadSpec r;
    // json-glib's own lookup, which also finds "a_b" as "a-b".
    r.p = g_object_class_find_property(klass, name);
    if (!r.p) return r;
    if (!(r.p->flags & G_PARAM_WRITABLE)) {
        r.skip = true;  // json-glib leaves read-only properties out
        return r;
    }
    if ((r.p->flags & G_PARAM_CONSTRUCT_ONLY) || !meta::is_generic(r.p)) return r;
    r.element = meta::list_element(r.p);
    r.map = meta::is_map(r.p);
    r.shared = g_param_spec_get_qdata(r.p, meta::shared_quark()) != nullptr;
    if (G_PARAM_SPEC_TYPE(r.p) == G_TYPE_PARAM_STRING) {
        auto* string = G_PARAM_SPEC_STRING(r.p);
        r.validates = string->cset_first || string->cset_nth || string->null_fold_if_empty || string->ensure_non_null;
    } else if (G_PARAM_SPEC_TYPE(r.p) == G_TYPE_PARAM_BOOLEAN) {
        r.validates = false;
    }
    if (r.element || r.map) {
        r.handled = true;
        return r;
    }
    switch (G_TYPE_FUNDAMENTAL(r.p->value_type)) {
    case G_TYPE_STRING: case G_TYPE_BOOLEAN: case G_TYPE_INT: case G_TYPE_UINT: case G_TYPE_INT64:
    case G_TYPE_UINT64: case G_TYPE_ENUM: case G_TYPE_FLAGS:
        r.handled = true;
        break;
    default: break;
    }
    return r;
}

// A member's value as the property's GValue (`out` uninitialised), as json-glib converts it; false
// when it does not fit or the property would refuse it (json-glib warns and skips such a value).
// A string that is not interned is copied into the document's shared strings, and `*shared` set.
bool scalar_value(ReadSpec& spec, const JsonDocument& doc, const JsonDocument::Value& v, GValue* out, bool* shared) {
    GParamSpec* p = spec.p;
    const GType fundamental = G_TYPE_FUNDAMENTAL(p->value_type);
    if (fundamental == G_TYPE_STRING) {
        if (v.kind != JKind::String) return false;
        g_value_init(out, p->value_type);
        if (spec.shared) {
            g_value_set_interned_string(out, spec.intern(v.string));
        } else if (!*v.string) {
            g_value_set_static_string(out, "");
        } else {
            g_value_set_static_string(out, doc.shared_strings().copy(v.string, std::strlen(v.string)));
            *shared = true;
        }
    } else if (fundamental == G_TYPE_BOOLEAN) {
        if (v.kind != JKind::Boolean) return false;
        g_value_init(out, p->value_type);
        g_value_set_boolean(out, v.boolean);
    } else {
        if (v.kind != JKind::Integer) return false;
        const gint64 i = v.integer;
        const bool fits_int = i >= G_MININT && i <= G_MAXINT, fits_uint = i >= 0 && i <= gint64(G_MAXUINT);
        g_value_init(out, p->value_type);
        switch (fundamental) {
        case G_TYPE_INT: if (!fits_int) return g_value_unset(out), false; g_value_set_int(out, gint(i)); break;
        case G_TYPE_ENUM: if (!fits_int) return g_value_unset(out), false; g_value_set_enum(out, gint(i)); break;
        case G_TYPE_UINT: if (!fits_uint) return g_value_unset(out), false; g_value_set_uint(out, guint(i)); break;
        case G_TYPE_FLAGS: if (!fits_uint) return g_value_unset(out), false; g_value_set_flags(out, guint(i)); break;
        case G_TYPE_INT64: g_value_set_int64(out, i); break;
        case G_TYPE_UINT64: g_value_set_uint64(out, guint64(i)); break;
        default: g_value_unset(out); return false;
        }
    }
    if (spec.validates && g_param_value_validate(p, out)) {
        g_value_unset(out);
        return false;
    }
    return true;
}

GObject* read_object(GType type, const JsonDocument& doc, const JsonDocument::Value& object);

GObject* read_by_json_glib(GType type, const JsonDocument& doc, const JsonDocument::Value& object) {
    JsonNode* node = doc.to_node(object);
    GObject* made = json_gobject_deserialize(type, node);
    json_node_unref(node);
    return made;
}

// The class a list item is made of: the list's element class or the one its "g-type" names.
// False when "g-type" is there but no string.
bool item_type(const JsonDocument& doc, const JsonDocument::Value& item, GType element, GType* type) {
    *type = element;
    const JsonDocument::Value* named = doc.member(item, "g-type");
    if (!named) return true;
    if (named->kind != JKind::String) return false;
    GType t = g_type_from_name(named->string);
    if (t && g_type_is_a(t, element) && G_TYPE_IS_INSTANTIATABLE(t) && !G_TYPE_IS_ABSTRACT(t)) *type = t;
    return true;
}

// Puts a list or map read here in the slot of `p`: taken as it is when the meta has none yet, else
// copied into the one it has (as set_property does).
void store_container(GObject* object, GParamSpec* p, GObject* fresh) {
    if (meta::find_slot(object, p)) {
        meta::assign_container(object, p, fresh);
        g_object_unref(fresh);
        return;
    }
    auto& values = priv(META(object))->values;
    values.emplace_back(p, GValue G_VALUE_INIT);
    GValue* v = &values.back().second;
    g_value_init(v, G_PARAM_SPEC_VALUE_TYPE(p));
    g_value_take_object(v, fresh);
}

struct Member {
    const ReadSpec* spec;
    const JsonDocument::Value* value;
    GValue scalar;
    bool typed;  // of a list of objects: whether an item names its class
};

GObject* read_object(GType type, const JsonDocument& doc, const JsonDocument::Value& object) {
    static GMutex lock;
    static GHashTable* cache = g_hash_table_new(g_direct_hash, g_direct_equal);  // GType -> ReadClass* (kept for good)
    // The class read last on this thread: the items of a list are of one class.
    static thread_local std::pair<GType, ReadClass*> last{G_TYPE_INVALID, nullptr};
    g_mutex_lock(&lock);
    ReadClass* known = last.first == type ? last.second : nullptr;
    if (!known) {
        known = static_cast<ReadClass*>(g_hash_table_lookup(cache, GSIZE_TO_POINTER(type)));
        if (!known) {
            known = new ReadClass;
            known->own = G_TYPE_IS_OBJECT(type) && !G_TYPE_IS_ABSTRACT(type) &&
                        g_type_is_a(type, CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT);
            if (known->own) known->klass = static_cast<GObjectClass*>(g_type_class_ref(type));
            g_hash_table_insert(cache, GSIZE_TO_POINTER(type), known);
        }
        last = {type, known};
    }
    if (!known->own) {
        g_mutex_unlock(&lock);
        return read_by_json_glib(type, doc, object);
    }
    GObjectClass* klass = known->klass;
    ReadSpecs* specs = &known->specs;
    // The members of the objects being read, this one's from `base` on (list items read below
    // add theirs after): one buffer for a whole document instead of one per object.
    static thread_local std::vector<Member> members;
    const size_t base = members.size();
    bool plain = true, shared = false;
    for (const auto* m = doc.begin(object); m != doc.end(object) && plain; m++) {
        auto found = specs->find(std::string_view(m->key));
        if (found == specs->end()) found = specs->emplace(m->key, read_spec_of(klass, m->key)).first;
        ReadSpec* spec = &found->second;  // its interning cache changes under the lock
        if (!spec->p || spec->skip) continue;
        if (!spec->handled) {
            plain = false;
            break;
        }
        Member member{spec, m, G_VALUE_INIT, false};
        if (spec->element) {
            plain = m->kind == JKind::Array;
            if (plain && spec->element != G_TYPE_STRING) {
                for (const auto* item = doc.begin(*m); item != doc.end(*m) && plain; item++) {
                    if (item->kind != JKind::Object) continue;
                    const JsonDocument::Value* named = doc.member(*item, "g-type");
                    plain = !named || named->kind == JKind::String;
                    member.typed = member.typed || named;
                }
            }
        } else if (spec->map) {
            plain = m->kind == JKind::Object;
        } else {
            plain = scalar_value(*spec, doc, *m, &member.scalar, &shared);
        }
        if (plain) members.push_back(member);
    }
    g_mutex_unlock(&lock);
    if (!plain) {
        for (size_t i = base; i < members.size(); i++)
            if (G_IS_VALUE(&members[i].scalar)) g_value_unset(&members[i].scalar);
        members.resize(base);
        return read_by_json_glib(type, doc, object);
    }
    // Of a meta class (checked above): its private part is taken without a type check for each
    // use, as are its slots (a document holds tens of thousands of metas).
    auto* made = static_cast<GObject*>(g_object_new(type, nullptr));
    auto* const made_data = priv(reinterpret_cast<CorvaneBrennicMetaModelMetaObject*>(made));
    if (shared && !made_data->held.strings) made_data->held.strings = doc.shared_strings().ref();
    auto& slots = made_data->values;
    const auto slot_of = [&slots](GParamSpec* p) -> GValue* {
        for (auto& [spec, value] : slots)
            if (spec == p) return &value;
        return nullptr;
    };
    size_t filled = 0;  // members that make a slot: empty lists and maps make none
    for (size_t i = base; i < members.size(); i++)
        filled += !((members[i].spec->element || members[i].spec->map) && members[i].value->count == 0);
    slots.reserve(slots.size() + filled);
    // json-glib sets the members last to first.
    for (size_t i = members.size(); i-- > base;) {
        Member* m = &members[i];  // only until the items of a list are read, which may move it
        GParamSpec* p = m->spec->p;
        const JsonDocument::Value& v = *m->value;
        if (GType element = m->spec->element) {
            if (v.count == 0 && !slot_of(p)) continue;
            GeeArrayList* list = nullptr;
            if (element == G_TYPE_STRING) {
                list = meta::new_string_list();
                for (const auto* item = doc.begin(v); item != doc.end(v); item++)
                    if (item->kind == JKind::String) meta::append_string(list, item->string);
            } else {
                // The items go into one array of the right size that the list takes over, instead
                // of a list that grows item by item (a table has dozens of columns).
                gpointer* items = v.count ? g_new(gpointer, v.count) : nullptr;
                gint n = 0;
                const bool typed = m->typed;  // `m` may move with the first item read
                for (const auto* item = doc.begin(v); item != doc.end(v); item++) {
                    if (item->kind != JKind::Object) continue;
                    GType t = element;
                    if (typed) item_type(doc, *item, element, &t);
                    if (GObject* read = read_object(t, doc, *item)) items[n++] = read;
                }
                if (n > 0) {
                    list = meta::wrap_object_list(element, items, n);
                } else {
                    g_free(items);
                    list = meta::new_object_list(element);
                }
            }
            store_container(made, p, G_OBJECT(list));
        } else if (m->spec->map) {
            if (v.count == 0 && !slot_of(p)) continue;
            GeeHashMap* map = meta::new_string_map();
            for (const auto* entry = doc.begin(v); entry != doc.end(v); entry++)
                if (entry->kind == JKind::String) meta::map_set(map, entry->key, entry->string);
            store_container(made, p, G_OBJECT(map));
        } else if (GValue* slot = slot_of(p)) {
            g_value_unset(slot);
            *slot = m->scalar;  // taken over
        } else {
            slots.emplace_back(p, m->scalar);  // taken over, without making the default first
        }
    }
    members.resize(base);
    return made;
}

}  // namespace

GObject* corvane::brennic::meta::read_json(GType type, const JsonDocument& document, const JsonDocument::Value& object) {
    g_return_val_if_fail(object.kind == JsonDocument::Kind::Object, nullptr);
    return read_object(type, document, object);
}

void corvane_brennic_meta_model_meta_object_write_json(CorvaneBrennicMetaModelMetaObject* self, JsonBuilder* builder) {
    g_return_if_fail(IS_META(self));
    g_return_if_fail(JSON_IS_BUILDER(builder));
    BuilderSink out{builder};
    write_object(out, G_OBJECT(self), G_TYPE_INVALID);
}

void corvane::brennic::meta::write_json(CorvaneBrennicMetaModelMetaObject* self, corvane::brennic::JsonText& text) {
    g_return_if_fail(IS_META(self));
    TextSink out{&text};
    write_object(out, G_OBJECT(self), G_TYPE_INVALID);
}

void corvane::brennic::meta::write_json(CorvaneBrennicMetaModelMetaObject* self, corvane::brennic::JsonSink& sink) {
    if (JsonText* text = sink.text()) return write_json(self, *text);
    if (JsonBuilder* builder = sink.builder()) return corvane_brennic_meta_model_meta_object_write_json(self, builder);
    g_return_if_fail(IS_META(self));
    sink.take(json_gobject_serialize(G_OBJECT(self)));
}

static void serializable_iface_init(JsonSerializableIface* iface) {
    iface->list_properties = list_properties;
    iface->get_property = get_property;
    iface->set_property = set_property;
    iface->serialize_property = serialize_property;
    iface->deserialize_property = deserialize_property;
}

static void corvane_brennic_meta_model_meta_object_finalize(GObject* obj) {
    corvane::priv_destroy(priv(META(obj)));
    G_OBJECT_CLASS(corvane_brennic_meta_model_meta_object_parent_class)->finalize(obj);
}

static void corvane_brennic_meta_model_meta_object_class_init(CorvaneBrennicMetaModelMetaObjectClass* klass) {
    klass->character = real_character;
    klass->reset = real_reset;
    auto* oc = G_OBJECT_CLASS(klass);
    oc->finalize = corvane_brennic_meta_model_meta_object_finalize;
    props[PROP_NAME] = meta::p_string("name");
    props[PROP_SCHEMA] = meta::p_string("schema");
    props[PROP_DATABASE] = meta::p_string("database");
    props[PROP_COMMENT] = meta::p_string("comment");
    props[PROP_VERSION] = meta::p_flags("version", CORVANE_PROVIDERS_CONTRACTS_TYPE_DATA_VERSION, 0);
    props[PROP_ATTRIBUTES] = meta::p_map("attributes");
    meta::install(oc, props, N_PROPS);
}

static void corvane_brennic_meta_model_meta_object_init(CorvaneBrennicMetaModelMetaObject* self) {
    corvane::priv_construct(priv(self));
}

CorvaneBrennicMetaModelMetaObject* corvane_brennic_meta_model_meta_object_new(void) {
    return META(g_object_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT, nullptr));
}

CorvaneProvidersContractsDBObject corvane_brennic_meta_model_meta_object_character(CorvaneBrennicMetaModelMetaObject* self) {
    g_return_val_if_fail(self != NULL, CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_UNKNOWN);
    return CORVANE_BRENNIC_META_MODEL_META_OBJECT_GET_CLASS(self)->character(self);
}

void corvane_brennic_meta_model_meta_object_reset(CorvaneBrennicMetaModelMetaObject* self) {
    g_return_if_fail(self != NULL);
    CORVANE_BRENNIC_META_MODEL_META_OBJECT_GET_CLASS(self)->reset(self);
}

namespace corvane::brennic::meta {

// A copy of `self`: same class, every property copied; the objects of its lists cloned in turn when
// `deep`, shared otherwise.
// The properties a copy carries over, of a class: listed once per class and thread (listing them
// allocates, and a structure comparison copies thousands of tables, columns and all).
static const std::vector<GParamSpec*>& copied_properties(GType type) {
    thread_local std::unordered_map<GType, std::vector<GParamSpec*>> known;
    auto found = known.find(type);
    if (found != known.end()) return found->second;
    guint n = 0;
    GParamSpec** specs = g_object_class_list_properties(G_OBJECT_CLASS(g_type_class_peek(type)), &n);
    std::vector<GParamSpec*> list;
    for (guint i = 0; i < n; i++)
        if ((specs[i]->flags & G_PARAM_READWRITE) == G_PARAM_READWRITE && !(specs[i]->flags & G_PARAM_CONSTRUCT_ONLY)) list.push_back(specs[i]);
    g_free(specs);
    return known.emplace(type, std::move(list)).first->second;
}

static CorvaneBrennicMetaModelMetaObject* copy_of(CorvaneBrennicMetaModelMetaObject* self, bool deep) {
    auto* copy = META(g_object_new(G_OBJECT_TYPE(self), nullptr));
    const std::vector<GParamSpec*>& specs = copied_properties(G_OBJECT_TYPE(self));
    const size_t n = specs.size();
    auto& values = priv(copy)->values;
    values.reserve(priv(self)->values.size());
    for (size_t i = 0; i < n; i++) {
        GParamSpec* p = specs[i];
        if ((p->flags & G_PARAM_READWRITE) != G_PARAM_READWRITE || (p->flags & G_PARAM_CONSTRUCT_ONLY)) continue;
        // Only what the original holds goes into the copy's slots (a structure comparison copies
        // thousands of tables): a property never written reads as its default there too, and an
        // empty list or map is made when first read, as it is in the original.
        const GValue* held = is_generic(p) ? find_slot(self, p) : nullptr;
        if (is_generic(p)) {
            if (!held) continue;
            auto* container = (list_element(p) || is_map(p)) ? static_cast<GObject*>(g_value_get_object(held)) : nullptr;
            if (container && (is_map(p) ? gee_map_get_is_empty(GEE_MAP(container)) : gee_collection_get_is_empty(GEE_COLLECTION(container))))
                continue;
        }
        if (is_map(p) && held) {
            GeeHashMap* to = get_map(copy, p);
            GeeMapIterator* it = gee_map_map_iterator(GEE_MAP(g_value_get_object(held)));
            while (gee_map_iterator_next(it)) {
                gchar* k = static_cast<gchar*>(gee_map_iterator_get_key(it));
                gchar* v = static_cast<gchar*>(gee_map_iterator_get_value(it));
                gee_abstract_map_set(GEE_ABSTRACT_MAP(to), k, v);
                g_free(k);
                g_free(v);
            }
            g_object_unref(it);
            continue;
        }
        if (held && !list_element(p)) {
            values.emplace_back(p, GValue G_VALUE_INIT);
            g_value_init(&values.back().second, G_PARAM_SPEC_VALUE_TYPE(p));
            g_value_copy(held, &values.back().second);
            continue;
        }
        if (GType element = list_element(p)) {
            GeeArrayList* from = get_list(self, p);
            GeeArrayList* to = get_list(copy, p);
            if (element == G_TYPE_STRING) {
                for (const auto& s : strings_of(from)) append_string(to, s.c_str());
            } else {
                gint count = size_of(from);
                for (gint k = 0; k < count; k++) {
                    gpointer item = item_at(from, k);
                    GObject* dup = deep && CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(item) ? G_OBJECT(copy_of(META(item), true))
                                                                                          : G_OBJECT(g_object_ref(item));
                    gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(to), dup);
                    g_object_unref(dup);
                }
            }
            continue;
        }
        GValue v = G_VALUE_INIT;
        g_value_init(&v, G_PARAM_SPEC_VALUE_TYPE(p));
        g_object_get_property(G_OBJECT(self), p->name, &v);
        g_object_set_property(G_OBJECT(copy), p->name, &v);
        g_value_unset(&v);
    }
    return copy;
}

CorvaneBrennicMetaModelMetaObject* copy_sharing_parts(CorvaneBrennicMetaModelMetaObject* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return copy_of(self, false);
}

}  // namespace corvane::brennic::meta

CorvaneBrennicMetaModelMetaObject* corvane_brennic_meta_model_meta_object_clone(CorvaneBrennicMetaModelMetaObject* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return meta::copy_of(self, true);
}

#define STRING_PROP(member, ID)                                                                                   \
    const gchar* corvane_brennic_meta_model_meta_object_get_##member(CorvaneBrennicMetaModelMetaObject* self) {     \
        g_return_val_if_fail(self != NULL, "");                                                                   \
        return meta::get_string(self, props[ID]);                                                                 \
    }                                                                                                             \
    void corvane_brennic_meta_model_meta_object_set_##member(CorvaneBrennicMetaModelMetaObject* self, const gchar* value) { \
        g_return_if_fail(self != NULL);                                                                           \
        meta::set_string(self, props[ID], value);                                                                 \
    }
STRING_PROP(name, PROP_NAME)
STRING_PROP(schema, PROP_SCHEMA)
STRING_PROP(database, PROP_DATABASE)
STRING_PROP(comment, PROP_COMMENT)
#undef STRING_PROP

CorvaneProvidersContractsDataVersion corvane_brennic_meta_model_meta_object_get_version(CorvaneBrennicMetaModelMetaObject* self) {
    g_return_val_if_fail(self != NULL, CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INITIAL);
    return static_cast<CorvaneProvidersContractsDataVersion>(meta::get_flags(self, props[PROP_VERSION]));
}
void corvane_brennic_meta_model_meta_object_set_version(CorvaneBrennicMetaModelMetaObject* self, CorvaneProvidersContractsDataVersion value) {
    g_return_if_fail(self != NULL);
    meta::set_flags(self, props[PROP_VERSION], value);
}
GeeHashMap* corvane_brennic_meta_model_meta_object_get_attributes(CorvaneBrennicMetaModelMetaObject* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return meta::get_map(self, props[PROP_ATTRIBUTES]);
}
