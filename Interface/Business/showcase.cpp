/*
 * Implements a record object whose fields can be reached as GObject properties, through typed
 * accessors and as JSON, and picks records from a list by language. Both kinds of setter end in
 * the same store functions, which own the memory and send the notification. When json-glib
 * converts a record, the two interface overrides handle date-times and NULL strings and pass the
 * rest to the library's default code. Property ids tie it together: they index the spec table and
 * select the field that a generic function works on.
 */
#include "Interface/Business/showcase.hpp"

#include <json-glib/json-glib.h>
#include "Brennic/Helpers/string_helper.hpp"

struct _CorvaneInterfaceBusinessShowcase {
    GObject parent_instance;
    gint id;
    gchar* action;
    gchar* locale;
    gchar* title;
    gchar* tooltip;
    GDateTime* start;
    GDateTime* arrive;
    gchar* content;
    gchar* target;
};

namespace {
// GObject reserves id 0, so the real ids start at 1. N_PROPS must stay last because it sizes the
// spec table and ends the loop in finalize.
enum { PROP_0, PROP_ID, PROP_ACTION, PROP_LOCALE, PROP_TITLE, PROP_TOOLTIP, PROP_START, PROP_ARRIVE, PROP_CONTENT,
       PROP_TARGET, N_PROPS };
GParamSpec* props[N_PROPS];
}  // namespace

static void serializable_init(JsonSerializableIface* iface);

G_DEFINE_FINAL_TYPE_WITH_CODE(CorvaneInterfaceBusinessShowcase, corvane_interface_business_showcase, G_TYPE_OBJECT,
                              G_IMPLEMENT_INTERFACE(JSON_TYPE_SERIALIZABLE, serializable_init))

namespace corvane::ui {

// The caller owns the returned node. A NULL date-time, or one GLib cannot format, becomes an empty
// string node rather than a JSON null.
JsonNode* json_date_time_node(GDateTime* value) {
    JsonNode* node = json_node_new(JSON_NODE_VALUE);
    gchar* text = value ? g_date_time_format_iso8601(value) : nullptr;
    json_node_set_string(node, text ? text : "");
    g_free(text);
    return node;
}

GDateTime* json_date_time_parse(JsonNode* node) {
    // The type is checked before the text is read, so a JSON null, an object or a number such as 5
    // gives NULL here.
    if (!node || !JSON_NODE_HOLDS_VALUE(node) || json_node_get_value_type(node) != G_TYPE_STRING) return nullptr;
    const char* text = json_node_get_string(node);
    if (!text || !*text) return nullptr;
    // GLib needs a default zone to accept a text without an offset: "2024-05-01T12:00:00" is read
    // as noon UTC, while "2024-05-01T12:00:00+02:00" keeps its own offset. The date-time holds its
    // own reference to the zone, so this one can be dropped.
    GTimeZone* utc = g_time_zone_new_utc();
    GDateTime* out = g_date_time_new_from_iso8601(text, utc);
    g_time_zone_unref(utc);
    return out;
}

std::vector<Ref<CorvaneInterfaceBusinessShowcase>> showcases_for_languages(GeeArrayList* list, const gchar* const* names) {
    std::vector<Ref<CorvaneInterfaceBusinessShowcase>> out;
    gint count = names ? gint(g_strv_length(const_cast<gchar**>(names))) : 0;
    gint n = list ? gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(list)) : 0;
    // The second pass runs only if the first found nothing, so "en" items are never mixed into a
    // language match. With names {"de_DE"} and locales "fr", "en", "EN", pass 0 leaves the result
    // empty and pass 1 returns the last two. An empty or NULL list goes through both passes and
    // gives an empty result.
    for (int pass = 0; pass < 2 && out.empty(); pass++) {
        for (gint i = 0; i < n; i++) {
            auto item = adopt(static_cast<CorvaneInterfaceBusinessShowcase*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i)));
            const char* locale = str_or(corvane_interface_business_showcase_get_locale(item.get()));
            bool wanted = pass == 0 ? corvane_brennic_helpers_string_helper_search_array_prefix(names, count, locale, FALSE) >= 0
                                    : g_ascii_strcasecmp(locale, "en") == 0;
            if (wanted) out.push_back(item);
        }
    }
    return out;
}

}  // namespace corvane::ui

namespace {

// Returns the address of the field so that callers can read, replace or free it. NULL means the id
// is not a text property, which the generic functions use as their type test.
gchar** text_slot(CorvaneInterfaceBusinessShowcase* self, guint id) {
    switch (id) {
    case PROP_ACTION: return &self->action;
    case PROP_LOCALE: return &self->locale;
    case PROP_TITLE: return &self->title;
    case PROP_TOOLTIP: return &self->tooltip;
    case PROP_CONTENT: return &self->content;
    case PROP_TARGET: return &self->target;
    default: return nullptr;
    }
}

GDateTime** date_slot(CorvaneInterfaceBusinessShowcase* self, guint id) {
    if (id == PROP_START) return &self->start;
    if (id == PROP_ARRIVE) return &self->arrive;
    return nullptr;
}

// The id must be that of a text property, since the slot is used unchecked. Two NULLs compare as
// equal, and so does the stored pointer itself, which would otherwise be freed before being
// copied.
void store_text(CorvaneInterfaceBusinessShowcase* self, guint id, const gchar* value) {
    gchar** slot = text_slot(self, id);
    if (g_strcmp0(*slot, value) == 0) return;
    g_free(*slot);
    *slot = g_strdup(value);
    g_object_notify_by_pspec(G_OBJECT(self), props[id]);
}

void store_date(CorvaneInterfaceBusinessShowcase* self, guint id, GDateTime* value) {
    GDateTime** slot = date_slot(self, id);
    // This compares the objects, not the moments: another GDateTime for the same instant replaces
    // the stored one and notifies.
    if (*slot == value) return;
    // The new reference is taken before the old one is released, so the record holds its own share
    // of the value whatever the caller does with theirs.
    if (value) g_date_time_ref(value);
    if (*slot) g_date_time_unref(*slot);
    *slot = value;
    g_object_notify_by_pspec(G_OBJECT(self), props[id]);
}

}  // namespace

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_BUSINESS_SHOWCASE(obj);
    if (id == PROP_ID) g_value_set_int(value, self->id);
    else if (gchar** s = text_slot(self, id)) g_value_set_string(value, *s);
    else if (GDateTime** d = date_slot(self, id)) g_value_set_boxed(value, *d);
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

// Goes through the same setters as the typed functions, so a generic set also skips unchanged
// values and notifies once.
static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_BUSINESS_SHOWCASE(obj);
    if (id == PROP_ID) corvane_interface_business_showcase_set_id(self, g_value_get_int(value));
    else if (text_slot(self, id)) store_text(self, id, g_value_get_string(value));
    else if (date_slot(self, id)) store_date(self, id, static_cast<GDateTime*>(g_value_get_boxed(value)));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void finalize(GObject* obj) {
    auto* self = CORVANE_INTERFACE_BUSINESS_SHOWCASE(obj);
    for (guint id = PROP_ID; id < N_PROPS; id++) {
        if (gchar** s = text_slot(self, id)) g_free(*s);
        // Unlike g_free, g_date_time_unref does not accept NULL, hence the extra test for a
        // cleared date.
        if (GDateTime** d = date_slot(self, id); d && *d) g_date_time_unref(*d);
    }
    G_OBJECT_CLASS(corvane_interface_business_showcase_parent_class)->finalize(obj);
}

static JsonNode* serialize_property(JsonSerializable* s, const gchar* name, const GValue* value, GParamSpec* pspec) {
    if (G_VALUE_HOLDS(value, G_TYPE_DATE_TIME))
        return corvane::ui::json_date_time_node(static_cast<GDateTime*>(g_value_get_boxed(value)));
    // Keeps a NULL string distinct from an empty one in the JSON.
    if (G_VALUE_HOLDS_STRING(value) && !g_value_get_string(value)) return json_node_new(JSON_NODE_NULL);
    return json_serializable_default_serialize_property(s, name, value, pspec);
}

static gboolean deserialize_property(JsonSerializable* s, const gchar* name, GValue* value, GParamSpec* pspec,
                                     JsonNode* node) {
    if (G_VALUE_HOLDS(value, G_TYPE_DATE_TIME)) {
        // The value takes over the parsed reference. Returning TRUE even for NULL makes json-glib
        // set the property, so an unreadable date replaces the creation time set by init with
        // NULL.
        g_value_take_boxed(value, corvane::ui::json_date_time_parse(node));
        return TRUE;
    }
    return json_serializable_default_deserialize_property(s, name, value, pspec, node);
}

static void serializable_init(JsonSerializableIface* iface) {
    iface->serialize_property = serialize_property;
    iface->deserialize_property = deserialize_property;
}

static void corvane_interface_business_showcase_class_init(CorvaneInterfaceBusinessShowcaseClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->finalize = finalize;
    // With explicit notify, GObject sends no notification of its own on a set; the store functions
    // and set_id must do it.
    auto rw = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    // Each spec must sit at the index of its id. The defaults given here are not applied to new
    // objects, so the init function has to set the same values.
    props[PROP_ID] = g_param_spec_int("id", nullptr, nullptr, G_MININT32, G_MAXINT32, 0, rw);
    props[PROP_ACTION] = g_param_spec_string("action", nullptr, nullptr, "hyperlink", rw);
    props[PROP_LOCALE] = g_param_spec_string("locale", nullptr, nullptr, "", rw);
    props[PROP_TITLE] = g_param_spec_string("title", nullptr, nullptr, "", rw);
    props[PROP_TOOLTIP] = g_param_spec_string("tooltip", nullptr, nullptr, "", rw);
    props[PROP_START] = g_param_spec_boxed("start", nullptr, nullptr, G_TYPE_DATE_TIME, rw);
    props[PROP_ARRIVE] = g_param_spec_boxed("arrive", nullptr, nullptr, G_TYPE_DATE_TIME, rw);
    props[PROP_CONTENT] = g_param_spec_string("content", nullptr, nullptr, "", rw);
    props[PROP_TARGET] = g_param_spec_string("target", nullptr, nullptr, "", rw);
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_interface_business_showcase_init(CorvaneInterfaceBusinessShowcase* self) {
    self->action = g_strdup("hyperlink");
    for (gchar** s : {&self->locale, &self->title, &self->tooltip, &self->content, &self->target}) *s = g_strdup("");
    // Both dates share one immutable GDateTime, each with its own reference, so replacing or
    // freeing one leaves the other valid. The id stays 0 because GObject zeroes new instances.
    self->start = g_date_time_new_now_utc();
    self->arrive = g_date_time_ref(self->start);
}

CorvaneInterfaceBusinessShowcase* corvane_interface_business_showcase_new(void) {
    return CORVANE_INTERFACE_BUSINESS_SHOWCASE(g_object_new(CORVANE_INTERFACE_BUSINESS_TYPE_SHOWCASE, nullptr));
}

gint corvane_interface_business_showcase_get_id(CorvaneInterfaceBusinessShowcase* self) {
    g_return_val_if_fail(self != NULL, 0);
    return self->id;
}
void corvane_interface_business_showcase_set_id(CorvaneInterfaceBusinessShowcase* self, gint value) {
    g_return_if_fail(self != NULL);
    if (self->id == value) return;
    self->id = value;
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_ID]);
}

// Defines the getter and setter of one text field; the member and the property id must name the
// same field. A pointer from the getter is valid only until a different text is stored or the
// object is finalized.
#define TEXT_ACCESSORS(member, PROP)                                                                             \
    const gchar* corvane_interface_business_showcase_get_##member(CorvaneInterfaceBusinessShowcase* self) {       \
        g_return_val_if_fail(self != NULL, nullptr);                                                             \
        return self->member;                                                                                     \
    }                                                                                                            \
    void corvane_interface_business_showcase_set_##member(CorvaneInterfaceBusinessShowcase* self, const gchar* value) { \
        g_return_if_fail(self != NULL);                                                                          \
        store_text(self, PROP, value);                                                                           \
    }
TEXT_ACCESSORS(action, PROP_ACTION)
TEXT_ACCESSORS(locale, PROP_LOCALE)
TEXT_ACCESSORS(title, PROP_TITLE)
TEXT_ACCESSORS(tooltip, PROP_TOOLTIP)
TEXT_ACCESSORS(content, PROP_CONTENT)
TEXT_ACCESSORS(target, PROP_TARGET)
#undef TEXT_ACCESSORS

GDateTime* corvane_interface_business_showcase_get_start(CorvaneInterfaceBusinessShowcase* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return self->start;
}
void corvane_interface_business_showcase_set_start(CorvaneInterfaceBusinessShowcase* self, GDateTime* value) {
    g_return_if_fail(self != NULL);
    store_date(self, PROP_START, value);
}
GDateTime* corvane_interface_business_showcase_get_arrive(CorvaneInterfaceBusinessShowcase* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return self->arrive;
}
void corvane_interface_business_showcase_set_arrive(CorvaneInterfaceBusinessShowcase* self, GDateTime* value) {
    g_return_if_fail(self != NULL);
    store_date(self, PROP_ARRIVE, value);
}
