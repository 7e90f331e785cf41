/*
 * Holds the two announcement lists as GObject properties and moves them between memory and a JSON
 * file. Loading parses the file and lets json-glib build the object: it calls deserialize_property
 * for each known member and sets the result through set_property, which ends in store. Saving runs
 * the other way, through serialize_property into a text that replaces the file. The public setters
 * also go through store, so a replaced list is referenced and announced in the same way on either
 * route.
 */
#include "Interface/Business/subscribe_timeline.hpp"

#include <json-glib/json-glib.h>
#include <memory>
#include "Common/ref.hpp"
#include "Interface/Business/showcase.hpp"
#include "Providers/Contracts/profile_file.hpp"

struct _CorvaneInterfaceBusinessSubscribeTimeline {
    GObject parent_instance;
    GeeArrayList* advertises;
    GeeArrayList* broadcasts;
};

namespace {
// GObject reserves property id 0, so the ids start at 1 and the first entry of props stays null.
enum { PROP_0, PROP_ADVERTISES, PROP_BROADCASTS, N_PROPS };
GParamSpec* props[N_PROPS];

// The list takes its own reference to each item it is given and drops it when the item leaves; the
// trailing nulls ask for the default equality.
GeeArrayList* new_list() {
    return gee_array_list_new(CORVANE_INTERFACE_BUSINESS_TYPE_SHOWCASE, (GBoxedCopyFunc)g_object_ref, g_object_unref,
                              nullptr, nullptr, nullptr);
}
}  // namespace

// Declared ahead because the type definition below names it, while its body needs functions that
// come later.
static void serializable_init(JsonSerializableIface* iface);

G_DEFINE_FINAL_TYPE_WITH_CODE(CorvaneInterfaceBusinessSubscribeTimeline, corvane_interface_business_subscribe_timeline,
                              G_TYPE_OBJECT, G_IMPLEMENT_INTERFACE(JSON_TYPE_SERIALIZABLE, serializable_init))

namespace {

// Maps a property id to the field behind it, or null for an unknown id, which lets the get and set
// handlers share one check.
GeeArrayList** slot(CorvaneInterfaceBusinessSubscribeTimeline* self, guint id) {
    if (id == PROP_ADVERTISES) return &self->advertises;
    if (id == PROP_BROADCASTS) return &self->broadcasts;
    return nullptr;
}

// Replaces a list; null is accepted. The id must be one that slot knows, as its result is used
// unchecked. Storing the list already held does nothing, not even a notification.
void store(CorvaneInterfaceBusinessSubscribeTimeline* self, guint id, GeeArrayList* value) {
    GeeArrayList** s = slot(self, id);
    if (*s == value) return;
    // The new list is referenced before the old one is released, in case the old one is what keeps
    // it alive.
    if (value) g_object_ref(value);
    if (*s) g_object_unref(*s);
    *s = value;
    g_object_notify_by_pspec(G_OBJECT(self), props[id]);
}

}  // namespace

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    if (GeeArrayList** s = slot(CORVANE_INTERFACE_BUSINESS_SUBSCRIBE_TIMELINE(obj), id)) g_value_set_object(value, *s);
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_BUSINESS_SUBSCRIBE_TIMELINE(obj);
    if (slot(self, id)) store(self, id, GEE_ARRAY_LIST(g_value_get_object(value)));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void finalize(GObject* obj) {
    auto* self = CORVANE_INTERFACE_BUSINESS_SUBSCRIBE_TIMELINE(obj);
    g_clear_object(&self->advertises);
    g_clear_object(&self->broadcasts);
    G_OBJECT_CLASS(corvane_interface_business_subscribe_timeline_parent_class)->finalize(obj);
}

// The lists become arrays of item objects, in list order.
static JsonNode* serialize_property(JsonSerializable* s, const gchar* name, const GValue* value, GParamSpec* pspec) {
    if (!G_VALUE_HOLDS(value, GEE_TYPE_ARRAY_LIST))
        return json_serializable_default_serialize_property(s, name, value, pspec);
    JsonArray* array = json_array_new();
    // A null list gives an empty array. Null entries are left out, so three entries with one null
    // give two elements.
    if (auto* list = GEE_ABSTRACT_LIST(g_value_get_object(value))) {
        gint n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(list));
        for (gint i = 0; i < n; i++) {
            auto item = corvane::adopt(static_cast<GObject*>(gee_abstract_list_get(list, i)));
            if (item) json_array_add_element(array, json_gobject_serialize(item.get()));
        }
    }
    JsonNode* node = json_node_new(JSON_NODE_ARRAY);
    json_node_take_array(node, array);
    return node;
}

// An array becomes a fresh list with one item per object element; anything else an empty list.
static gboolean deserialize_property(JsonSerializable* s, const gchar* name, GValue* value, GParamSpec* pspec,
                                     JsonNode* node) {
    if (!G_VALUE_HOLDS(value, GEE_TYPE_ARRAY_LIST))
        return json_serializable_default_deserialize_property(s, name, value, pspec, node);
    GeeArrayList* list = new_list();
    // With [{}, 5, {}] the loop can add two items and passes over the number; a member that is
    // null or a string leaves the list empty.
    if (node && JSON_NODE_HOLDS_ARRAY(node)) {
        JsonArray* array = json_node_get_array(node);
        for (guint i = 0; i < json_array_get_length(array); i++) {
            JsonNode* element = json_array_get_element(array, i);
            if (!JSON_NODE_HOLDS_OBJECT(element)) continue;  // not an item: skipped
            auto item = corvane::adopt(json_gobject_deserialize(CORVANE_INTERFACE_BUSINESS_TYPE_SHOWCASE, element));
            if (item) gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(list), item.get());
        }
    }
    // Hands the list's only reference to the value. Returning TRUE even for a node that was no
    // array makes json-glib store the empty list.
    g_value_take_object(value, list);
    return TRUE;
}

static void serializable_init(JsonSerializableIface* iface) {
    iface->serialize_property = serialize_property;
    iface->deserialize_property = deserialize_property;
}

static void corvane_interface_business_subscribe_timeline_class_init(CorvaneInterfaceBusinessSubscribeTimelineClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->finalize = finalize;
    // Explicit notify leaves the change signal to store, so setting the same list again stays
    // silent.
    auto rw = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    props[PROP_ADVERTISES] = g_param_spec_object("advertises", nullptr, nullptr, GEE_TYPE_ARRAY_LIST, rw);
    props[PROP_BROADCASTS] = g_param_spec_object("broadcasts", nullptr, nullptr, GEE_TYPE_ARRAY_LIST, rw);
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_interface_business_subscribe_timeline_init(CorvaneInterfaceBusinessSubscribeTimeline* self) {
    // A JSON member that is absent on loading leaves the empty list made here in place.
    self->advertises = new_list();
    self->broadcasts = new_list();
}

CorvaneInterfaceBusinessSubscribeTimeline* corvane_interface_business_subscribe_timeline_new(void) {
    return CORVANE_INTERFACE_BUSINESS_SUBSCRIBE_TIMELINE(g_object_new(CORVANE_INTERFACE_BUSINESS_TYPE_SUBSCRIBE_TIMELINE, nullptr));
}

// The list is lent, not referenced for the caller. Adding to it changes the timeline without a
// notification, since only store emits one.
GeeArrayList* corvane_interface_business_subscribe_timeline_get_advertises(CorvaneInterfaceBusinessSubscribeTimeline* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return self->advertises;
}
void corvane_interface_business_subscribe_timeline_set_advertises(CorvaneInterfaceBusinessSubscribeTimeline* self,
                                                                  GeeArrayList* value) {
    g_return_if_fail(self != NULL);
    store(self, PROP_ADVERTISES, value);
}
GeeArrayList* corvane_interface_business_subscribe_timeline_get_broadcasts(CorvaneInterfaceBusinessSubscribeTimeline* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return self->broadcasts;
}
void corvane_interface_business_subscribe_timeline_set_broadcasts(CorvaneInterfaceBusinessSubscribeTimeline* self,
                                                                  GeeArrayList* value) {
    g_return_if_fail(self != NULL);
    store(self, PROP_BROADCASTS, value);
}

CorvaneInterfaceBusinessSubscribeTimeline* corvane_interface_business_subscribe_timeline_load(const gchar* filename,
                                                                                             GError** error) {
    g_return_val_if_fail(filename != NULL, nullptr);
    // A special file, a huge one or one nested deeper than a timeline is refused unread.
    JsonNode* parsed = corvane::dravon::read_json_file(filename, error);
    if (!parsed) return nullptr;
    std::unique_ptr<JsonNode, decltype(&json_node_unref)> root(parsed, json_node_unref);
    // No error is set here, so callers must check the result for null as well as the error.
    if (!JSON_NODE_HOLDS_OBJECT(root.get())) return nullptr;
    // The caller owns the new object. A root without either member, such as {}, still gives a
    // timeline with two empty lists.
    GObject* object = json_gobject_deserialize(CORVANE_INTERFACE_BUSINESS_TYPE_SUBSCRIBE_TIMELINE, root.get());
    if (object && !CORVANE_INTERFACE_BUSINESS_IS_SUBSCRIBE_TIMELINE(object)) g_clear_object(&object);
    return object ? CORVANE_INTERFACE_BUSINESS_SUBSCRIBE_TIMELINE(object) : nullptr;
}

gboolean corvane_interface_business_subscribe_timeline_save(CorvaneInterfaceBusinessSubscribeTimeline* self,
                                                            const gchar* filename, GError** error) {
    g_return_val_if_fail(self != NULL, FALSE);
    g_return_val_if_fail(filename != NULL, FALSE);
    auto generator = corvane::adopt(json_generator_new());
    JsonNode* root = json_gobject_serialize(G_OBJECT(self));
    // The generator copies the node, so this one can be released at once.
    json_generator_set_root(generator.get(), root);
    json_node_unref(root);
    json_generator_set_pretty(generator.get(), TRUE);
    json_generator_set_indent(generator.get(), 2);
    json_generator_set_indent_char(generator.get(), ' ');
    gsize length = 0;
    corvane::CString text(json_generator_to_data(generator.get(), &length));
    return corvane::dravon::replace_file(filename, std::string_view(text.get(), length), error);
}
