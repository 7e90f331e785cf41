/*
 * Keeps completion words per vendor in a map that is read from and written to one JSON file.
 * Construction fixes the path and seeds the file when it is absent, but leaves the map empty:
 * load() has to run before the map holds what the file says. load() turns each usable entry into a
 * VendorSetting under an upper-cased key and notes the key order, and save() uses that order so
 * that a rewritten file keeps its vendors in place. Both work on the same stored path, and nothing
 * here takes a lock.
 */
#include "Interface/IntelliSense/intelli_setting.hpp"

#include <gee.h>
#include <json-glib/json-glib.h>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>
#include "Brennic/Foundation/logging_service.hpp"
#include "Common/log.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Providers/Contracts/profile_file.hpp"
#include "Interface/IntelliSense/resource_seed.hpp"

using IntelliSetting = CorvaneInterfaceIntelliSenseIntelliSetting;
using VendorSetting = CorvaneInterfaceIntelliSenseVendorSetting;
using corvane::CString;
using corvane::Ref;

namespace {
enum { PROP_0, PROP_SETTINGS, N_PROPS };
// Index 0 stays null because GObject reserves property id 0.
GParamSpec* props[N_PROPS];
// A path inside the GResource bundle, not on disk.
constexpr const char* kSeed = "/org/gnome/Corvane/settings/intellisense.json";
}  // namespace

struct _CorvaneInterfaceIntelliSenseIntelliSetting {
    GObject parent_instance;
};

// Holds C++ members, so it needs a real constructor and destructor call; see init and finalize.
struct CorvaneInterfaceIntelliSenseIntelliSettingPrivate {
    std::string path;
    // A raw pointer holding one reference, created in init and released in finalize. Callers of
    // get_settings() may change the map directly, so order can name keys that are gone or lack
    // keys that were added.
    GeeHashMap* settings = nullptr;
    std::vector<std::string> order;  // vendor keys in the order the file gave them, for writing back
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceIntelliSenseIntelliSetting, corvane_interface_intelli_sense_intelli_setting, G_TYPE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceIntelliSenseIntelliSetting, corvane_interface_intelli_sense_intelli_setting)

namespace {

// Adds to what the list already holds and passes over anything that is not a string, so one odd
// element does not spoil the rest: ["SELECT", 5, null, "FROM"] adds SELECT and FROM. A node that
// is not an array adds nothing.
void append_strings(GeeArrayList* list, JsonNode* node) {
    if (!JSON_NODE_HOLDS_ARRAY(node)) return;
    JsonArray* items = json_node_get_array(node);
    for (guint i = 0; i < json_array_get_length(items); ++i) {
        JsonNode* item = json_array_get_element(items, i);
        if (JSON_NODE_HOLDS_VALUE(item) && json_node_get_value_type(item) == G_TYPE_STRING)
            gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(list), json_node_get_string(item));
    }
}

// Writes a complete array value, so the caller must have set the member name just before. An empty
// list gives an empty array, not a missing member.
void add_strings(JsonBuilder* b, GeeArrayList* list) {
    json_builder_begin_array(b);
    const gint n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(list));
    for (gint i = 0; i < n; ++i) {
        // The list hands out a string that the caller owns; CString frees it after the builder has
        // taken its own copy.
        CString s(static_cast<gchar*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i)));
        json_builder_add_string_value(b, s.get());
    }
    json_builder_end_array(b);
}

// Shared by both constructors. A failed seeding is only logged and the object is still returned;
// load() then gives FALSE as long as no file exists at the path.
IntelliSetting* make(std::string path) {
    auto* self = CORVANE_INTERFACE_INTELLI_SENSE_INTELLI_SETTING(
        g_object_new(CORVANE_INTERFACE_INTELLI_SENSE_TYPE_INTELLI_SETTING, nullptr));
    priv(self)->path = std::move(path);
    if (!g_file_test(priv(self)->path.c_str(), G_FILE_TEST_EXISTS)) {
        corvane::Error error;
        // Readable by the user only; an existing file (also one that appeared meanwhile) is never replaced.
        if (!corvane::intellisense::seed_from_resource(kSeed, priv(self)->path, 0600, error.out()))
            corvane_brennic_foundation_logging_service_error(nullptr, "%s:%d: failed to handle intellisense data: %s",
                                                             CORVANE_FILE_NAME, __LINE__, error->message);
    }
    return self;
}

}  // namespace

// The value takes its own reference to the map, unlike get_settings(), which lends the pointer.
static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    if (id == PROP_SETTINGS) g_value_set_object(value, priv(CORVANE_INTERFACE_INTELLI_SENSE_INTELLI_SETTING(obj))->settings);
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void finalize(GObject* obj) {
    auto* p = priv(CORVANE_INTERFACE_INTELLI_SENSE_INTELLI_SETTING(obj));
    // Must come before priv_destroy(), since the struct's destructor would not release a raw
    // pointer.
    g_clear_object(&p->settings);
    corvane::priv_destroy(p);
    G_OBJECT_CLASS(corvane_interface_intelli_sense_intelli_setting_parent_class)->finalize(obj);
}

static void corvane_interface_intelli_sense_intelli_setting_class_init(CorvaneInterfaceIntelliSenseIntelliSettingClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->finalize = finalize;
    // Read-only: the map object itself is never swapped, only its contents change, so no
    // set_property is needed and no notify is sent when load() fills it.
    props[PROP_SETTINGS] = g_param_spec_object("settings", "settings", "settings", GEE_TYPE_HASH_MAP,
                                               GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_interface_intelli_sense_intelli_setting_init(IntelliSetting* self) {
    // Comes first, because GObject hands over zeroed memory in which the string and the vector
    // have not been constructed yet.
    auto* p = corvane::priv_construct(priv(self));
    // The map copies its keys and holds a reference to each value, so load() can let go of its own
    // key and vendor after adding them. With no hash or equality functions given, Gee picks those
    // for the key type, which compare strings by content.
    p->settings = gee_hash_map_new(G_TYPE_STRING, GBoxedCopyFunc(g_strdup), g_free,
                                   CORVANE_INTERFACE_INTELLI_SENSE_TYPE_VENDOR_SETTING, GBoxedCopyFunc(g_object_ref),
                                   g_object_unref, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr);
}

IntelliSetting* corvane_interface_intelli_sense_intelli_setting_new(void) {
    const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    // GLib gives NULL when no documents folder is configured; the home folder then takes its
    // place.
    if (!documents) documents = g_get_home_dir();
    CString folder(g_build_filename(documents, "Corvane", nullptr));
    return corvane_interface_intelli_sense_intelli_setting_new_with_folder(folder.get());
}

IntelliSetting* corvane_interface_intelli_sense_intelli_setting_new_with_folder(const gchar* folder) {
    g_return_val_if_fail(folder != NULL, nullptr);
    CString path(g_build_filename(folder, "intellisense.json", nullptr));
    return make(path.get());
}

// Merges into the map without clearing it: vendors absent from the file stay, and those present
// are replaced whole. FALSE means no file, unreadable JSON or a root that is not an object, and
// the map is then untouched.
gboolean corvane_interface_intelli_sense_intelli_setting_load(IntelliSetting* self, const gchar* path) {
    g_return_val_if_fail(self != NULL, FALSE);
    auto* p = priv(self);
    // The new path is kept even if the load fails afterwards, so a later save() writes there. Null
    // or empty means the stored path.
    if (path && *path) p->path = path;
    if (!g_file_test(p->path.c_str(), G_FILE_TEST_EXISTS)) return FALSE;
    corvane::Error error;
    // Read bounded: a special file, a huge one or one nested deeper than this file ever is, is
    // refused before the parser sees it, and kept as it is.
    JsonNode* parsed = corvane::dravon::read_json_file(p->path.c_str(), error.out());
    if (!parsed) {
        corvane_warning("Unable to parse the string: %s", error->message);
        return FALSE;
    }
    // Owns the whole tree for every return below. The objects, arrays and strings taken from it
    // are borrowed and must not be used after this function.
    std::unique_ptr<JsonNode, decltype(&json_node_unref)> holder(parsed, json_node_unref);
    JsonNode* root = parsed;
    if (!root || !JSON_NODE_HOLDS_OBJECT(root)) {
        corvane_warning("Load and get root object failed.");
        return FALSE;
    }
    JsonObject* top = json_node_get_object(root);
    // The caller owns the list cells but not the names in them, hence g_list_free() without
    // freeing the data.
    GList* names = json_object_get_members(top);
    for (GList* n = names; n; n = n->next) {
        if (g_strcmp0(static_cast<const char*>(n->data), "vendors") != 0) continue;
        JsonNode* vendors = json_object_get_member(top, "vendors");
        if (!JSON_NODE_HOLDS_ARRAY(vendors)) continue;
        JsonArray* items = json_node_get_array(vendors);
        for (guint i = 0; i < json_array_get_length(items); ++i) {
            JsonNode* item = json_array_get_element(items, i);
            // Entries that are not objects, and empty ones, are skipped without failing the load.
            if (!JSON_NODE_HOLDS_OBJECT(item)) continue;
            JsonObject* obj = json_node_get_object(item);
            if (json_object_get_size(obj) == 0) continue;
            // A fresh record for each entry, so word lists of an earlier load are not mixed into
            // it.
            Ref<VendorSetting> vendor = corvane::adopt(corvane_interface_intelli_sense_vendor_setting_new());
            GList* members = json_object_get_members(obj);
            for (GList* m = members; m; m = m->next) {
                const char* name = static_cast<const char*>(m->data);
                JsonNode* value = json_object_get_member(obj, name);
                // Member names are matched exactly, including case; others are ignored and so are
                // not written back by save().
                if (g_strcmp0(name, "vendor") == 0) {
                    if (JSON_NODE_HOLDS_VALUE(value) && json_node_get_value_type(value) == G_TYPE_STRING)
                        corvane_interface_intelli_sense_vendor_setting_set_vendor(vendor.get(), json_node_get_string(value));
                } else if (g_strcmp0(name, "keywords") == 0) {
                    append_strings(corvane_interface_intelli_sense_vendor_setting_get_keywords(vendor.get()), value);
                } else if (g_strcmp0(name, "functions") == 0) {
                    append_strings(corvane_interface_intelli_sense_vendor_setting_get_functions(vendor.get()), value);
                }
            }
            g_list_free(members);
            // Entries that differ only in case share a key: after "MySQL" and then "mysql", the
            // map holds one MYSQL entry, the later one.
            CString key(g_utf8_strup(corvane_interface_intelli_sense_vendor_setting_get_vendor(vendor.get()), -1));
            gee_abstract_map_set(GEE_ABSTRACT_MAP(p->settings), key.get(), vendor.get());
            // A key seen before keeps its first position, even when its record was just replaced.
            if (std::find(p->order.begin(), p->order.end(), key.get()) == p->order.end()) p->order.emplace_back(key.get());
        }
    }
    g_list_free(names);
    // Also reached when there is no "vendors" array; the map is then unchanged.
    return TRUE;
}

// Rebuilds the whole document from the map, so only the three members known here survive a load
// and save. With read order B, A, then A removed and C added to the map, the file lists B, C.
gboolean corvane_interface_intelli_sense_intelli_setting_save(IntelliSetting* self) {
    g_return_val_if_fail(self != NULL, FALSE);
    auto* p = priv(self);
    // The vendors in the order they were read, then any added to the map since.
    std::vector<std::string> keys;
    // A key whose vendor has left the map is passed over, so the lookup in the writing loop finds
    // a record for each key.
    for (const auto& k : p->order)
        if (gee_abstract_map_has_key(GEE_ABSTRACT_MAP(p->settings), k.c_str())) keys.push_back(k);
    GeeMapIterator* it = gee_abstract_map_map_iterator(GEE_ABSTRACT_MAP(p->settings));
    while (gee_map_iterator_next(it)) {
        CString k(static_cast<gchar*>(gee_map_iterator_get_key(it)));
        if (std::find(keys.begin(), keys.end(), k.get()) == keys.end()) keys.emplace_back(k.get());
    }
    g_object_unref(it);

    Ref<JsonBuilder> b = corvane::adopt(json_builder_new());
    json_builder_begin_object(b.get());
    json_builder_set_member_name(b.get(), "vendors");
    json_builder_begin_array(b.get());
    for (const auto& k : keys) {
        // The map returns a new reference, which adopt() takes over without adding another.
        Ref<VendorSetting> v = corvane::adopt(static_cast<VendorSetting*>(gee_abstract_map_get(GEE_ABSTRACT_MAP(p->settings), k.c_str())));
        json_builder_begin_object(b.get());
        json_builder_set_member_name(b.get(), "vendor");
        // Writes the record's own spelling, not the upper-cased key.
        json_builder_add_string_value(b.get(), corvane_interface_intelli_sense_vendor_setting_get_vendor(v.get()));
        json_builder_set_member_name(b.get(), "keywords");
        add_strings(b.get(), corvane_interface_intelli_sense_vendor_setting_get_keywords(v.get()));
        json_builder_set_member_name(b.get(), "functions");
        add_strings(b.get(), corvane_interface_intelli_sense_vendor_setting_get_functions(v.get()));
        json_builder_end_object(b.get());
    }
    json_builder_end_array(b.get());
    json_builder_end_object(b.get());

    JsonNode* root = json_builder_get_root(b.get());
    Ref<JsonGenerator> gen = corvane::adopt(json_generator_new());
    json_generator_set_pretty(gen.get(), TRUE);
    json_generator_set_indent(gen.get(), 4);
    json_generator_set_root(gen.get(), root);
    gsize length = 0;
    CString text(json_generator_to_data(gen.get(), &length));
    // The generator keeps its own copy of the node, so the one from the builder is released here.
    json_node_unref(root);
    corvane::Error error;
    // Mode 0600 matches the seeded file, so saving keeps it private to the user.
    if (!corvane::dravon::replace_file(p->path.c_str(), std::string_view(text.get(), length), error.out(), 0600)) {
        corvane_warning("Save app setting failed: %s", error->message);
        return FALSE;
    }
    return TRUE;
}

GeeHashMap* corvane_interface_intelli_sense_intelli_setting_get_settings(IntelliSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->settings;
}

// Lent from the stored string: a load() with another path makes the pointer invalid.
const gchar* corvane_interface_intelli_sense_intelli_setting_get_path(IntelliSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->path.c_str();
}
