/*
 * Saves the list of page records of a workspace to a JSON file and builds it again from one.
 * JSON-GLib drives both directions through the serializable interface, while the "views" property
 * is handled here, because the elements of the list have differing classes. On load, each
 * element's "class" selects one of a fixed set of record types, and elements that fit none are
 * counted and dropped so that the rest survives. On save, a file already in place is first read
 * back, and one that yields no layout is moved aside before the new text is written. Turning a
 * record's "view" name into a page type is a separate step left to the caller.
 */
#include "Interface/Contracts/workspace_layout.hpp"

#include <json-glib/json-glib.h>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>
#include "Common/log.hpp"
#include "Common/ref.hpp"
#include "Interface/Contracts/data_view.hpp"
#include "Interface/Contracts/iworksheet.hpp"
#include "Interface/Contracts/text_view.hpp"
#include "Providers/Contracts/profile_file.hpp"

struct _CorvaneInterfaceContractsWorkspaceLayout {
    GObject parent_instance;
    // Holds a list from init until finalize: storing NULL through the setter puts a fresh empty
    // list here.
    GeeArrayList* views;
    guint skipped;  // elements of the document's "views" that were no record
};

namespace {
enum { PROP_0, PROP_VIEWS, N_PROPS };
GParamSpec* props[N_PROPS];

// The list takes a reference with g_object_ref for each record added and drops it with
// g_object_unref, so a caller keeps its own reference and must release it.
GeeArrayList* new_view_list() {
    return gee_array_list_new(CORVANE_INTERFACE_CONTRACTS_TYPE_WORK_VIEW, (GBoxedCopyFunc)g_object_ref,
                              g_object_unref, nullptr, nullptr, nullptr);
}

// The only classes a record may name.
GType record_type(const char* name) {
    if (!name) return G_TYPE_INVALID;
    // Calling the type functions registers the classes, so their names can be compared even when
    // no such record has been created yet.
    const GType known[] = {CORVANE_INTERFACE_CONTRACTS_TYPE_WORK_VIEW, CORVANE_INTERFACE_CONTRACTS_TYPE_FILE_VIEW,
                           CORVANE_INTERFACE_CONTRACTS_TYPE_TEXT_VIEW, CORVANE_INTERFACE_CONTRACTS_TYPE_DATA_VIEW};
    // Names must match exactly, including case; a type derived from one of these is not accepted.
    for (GType t : known)
        if (g_strcmp0(g_type_name(t), name) == 0) return t;
    return G_TYPE_INVALID;
}

guint type_depth(GType t) { return g_type_depth(t); }

// A record as a JSON object: its properties base class first, each class's in declaration order;
// integers and booleans holding their default are left out, strings are always written (but for a
// string whose default is a text of its own, left out while it holds it: a text page's "encoding").
JsonNode* serialize_record(GObject* record) {
    // Only the returned array belongs to the caller. The specs in it are owned by the class, so
    // freeing the array after copying the pointers is enough.
    guint n = 0;
    GParamSpec** specs = g_object_class_list_properties(G_OBJECT_GET_CLASS(record), &n);
    std::vector<GParamSpec*> ordered(specs, specs + n);
    g_free(specs);
    // Property ids are unique only within one class: "class" on the work view and "position" on
    // the text view both have id 1. Comparing the depth of the owning type first keeps them apart,
    // and puts "class" ahead of "position" because the base class is less deep.
    std::stable_sort(ordered.begin(), ordered.end(), [](GParamSpec* a, GParamSpec* b) {
        if (type_depth(a->owner_type) != type_depth(b->owner_type))
            return type_depth(a->owner_type) < type_depth(b->owner_type);
        return a->param_id < b->param_id;
    });
    JsonObject* obj = json_object_new();
    for (GParamSpec* spec : ordered) {
        // Reading a write-only property would only raise a GObject warning, so it is passed over.
        if (!(spec->flags & G_PARAM_READABLE)) continue;
        GValue value = G_VALUE_INIT;
        g_value_init(&value, spec->value_type);
        g_object_get_property(record, spec->name, &value);
        // A position of 0 equals its default and is left out, while 42 is written as "position":
        // 42. The work view's strings default to NULL, so even "" differs from the default and
        // gets written.
        if (!g_param_value_defaults(spec, &value)) {
            // Only strings, ints and booleans have a branch. A property of another type, such as
            // an enum or a 64-bit integer, would be left out of the file without notice until it
            // gets one.
            if (G_VALUE_HOLDS_STRING(&value))
                json_object_set_string_member(obj, spec->name, corvane::str_or(g_value_get_string(&value)));
            else if (G_VALUE_HOLDS_INT(&value))
                json_object_set_int_member(obj, spec->name, g_value_get_int(&value));
            else if (G_VALUE_HOLDS_BOOLEAN(&value))
                json_object_set_boolean_member(obj, spec->name, g_value_get_boolean(&value));
        }
        g_value_unset(&value);
    }
    JsonNode* node = json_node_new(JSON_NODE_OBJECT);
    // The node takes over the object, so it is not released here.
    json_node_take_object(node, obj);
    return node;
}

JsonNode* serialize_property(JsonSerializable* serializable, const gchar* name, const GValue* value, GParamSpec* spec) {
    // JSON-GLib's default would treat the list as a plain object and write the list's own
    // properties instead of its elements.
    if (g_strcmp0(name, "views") != 0)
        return json_serializable_default_serialize_property(serializable, name, value, spec);
    JsonArray* array = json_array_new();
    // Borrowed from the GValue; a NULL list ends up as an empty array.
    auto* list = static_cast<GeeArrayList*>(g_value_get_object(value));
    gint size = list ? gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(list)) : 0;
    for (gint i = 0; i < size; i++) {
        // The list returns a new reference for each element, which is dropped once the record has
        // been turned into JSON.
        auto* record = static_cast<GObject*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i));
        json_array_add_element(array, serialize_record(record));
        g_object_unref(record);
    }
    JsonNode* node = json_node_new(JSON_NODE_ARRAY);
    json_node_take_array(node, array);
    return node;
}

gboolean deserialize_property(JsonSerializable* serializable, const gchar* name, GValue* value, GParamSpec* spec,
                              JsonNode* node) {
    if (g_strcmp0(name, "views") != 0)
        return json_serializable_default_deserialize_property(serializable, name, value, spec, node);
    // Created before the node is looked at, so a "views" member that is not an array gives an
    // empty list rather than a failure.
    GeeArrayList* list = new_view_list();
    if (JSON_NODE_HOLDS_ARRAY(node)) {
        JsonArray* array = json_node_get_array(node);
        for (guint i = 0; i < json_array_get_length(array); i++) {
            // Borrowed from the array. An element that is no object, such as a number or null, has
            // no class name and follows the same skip path as an unknown class.
            JsonNode* element = json_array_get_element(array, i);
            // Only the record classes can be named: a document cannot make us build anything else.
            const char* cls = JSON_NODE_HOLDS_OBJECT(element)
                ? json_object_get_string_member_with_default(json_node_get_object(element), "class", nullptr)
                : nullptr;
            GType type = record_type(cls);
            // The counter sits on the layout being filled, which JSON-GLib has already created at
            // this point.
            auto* layout = CORVANE_INTERFACE_CONTRACTS_IS_WORKSPACE_LAYOUT(serializable)
                ? CORVANE_INTERFACE_CONTRACTS_WORKSPACE_LAYOUT(serializable) : nullptr;
            if (type == G_TYPE_INVALID) {
                corvane_warning("layout record %u skipped: unknown class %s", i, corvane::str_or(cls, "(none)"));
                // For [text record, 5, {"class": "Foo"}] the list ends with one record and the
                // count is 2. The index in the warning is the position in the document, not in the
                // resulting list.
                if (layout) layout->skipped++;
                continue;
            }
            GObject* record = json_gobject_deserialize(type, element);
            if (!record) {
                if (layout) layout->skipped++;
                continue;
            }
            gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(list), record);
            // The list holds its own reference by now, so the one from deserializing is released.
            g_object_unref(record);
        }
    }
    // The GValue takes over the list. Returning TRUE makes JSON-GLib pass the value to the
    // property setter, which adds the layout's own reference.
    g_value_take_object(value, list);
    return TRUE;
}

// The root object of a layout file, read bounded (a special file, a huge one or one nested deeper
// than a layout is refused unread): NULL with the error, or NULL without one for a document whose
// root is no object, which holds no layout.
JsonNode* read_layout(const char* filename, GError** error) {
    JsonNode* root = corvane::dravon::read_json_file(filename, error);
    // The caller owns the returned node. A document such as [] takes the path below and gives NULL
    // with no error set, which save and load both tell apart from a failed read.
    if (!root || JSON_NODE_HOLDS_OBJECT(root)) return root;
    json_node_unref(root);
    return nullptr;
}

void serializable_init(JsonSerializableIface* iface) {
    iface->serialize_property = serialize_property;
    iface->deserialize_property = deserialize_property;
}
}  // namespace

G_DEFINE_FINAL_TYPE_WITH_CODE(CorvaneInterfaceContractsWorkspaceLayout, corvane_interface_contracts_workspace_layout,
                              G_TYPE_OBJECT, G_IMPLEMENT_INTERFACE(JSON_TYPE_SERIALIZABLE, serializable_init))

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_CONTRACTS_WORKSPACE_LAYOUT(obj);
    if (id == PROP_VIEWS) g_value_set_object(value, self->views);
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}
static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_CONTRACTS_WORKSPACE_LAYOUT(obj);
    if (id == PROP_VIEWS) corvane_interface_contracts_workspace_layout_set_views(self, GEE_ARRAY_LIST(g_value_get_object(value)));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}
static void finalize(GObject* obj) {
    g_clear_object(&CORVANE_INTERFACE_CONTRACTS_WORKSPACE_LAYOUT(obj)->views);
    G_OBJECT_CLASS(corvane_interface_contracts_workspace_layout_parent_class)->finalize(obj);
}

static void corvane_interface_contracts_workspace_layout_class_init(CorvaneInterfaceContractsWorkspaceLayoutClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->finalize = finalize;
    props[PROP_VIEWS] = g_param_spec_object("views", nullptr, nullptr, GEE_TYPE_ARRAY_LIST,
        GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_interface_contracts_workspace_layout_init(CorvaneInterfaceContractsWorkspaceLayout* self) {
    self->views = new_view_list();
}

CorvaneInterfaceContractsWorkspaceLayout* corvane_interface_contracts_workspace_layout_new(void) {
    return CORVANE_INTERFACE_CONTRACTS_WORKSPACE_LAYOUT(g_object_new(CORVANE_INTERFACE_CONTRACTS_TYPE_WORKSPACE_LAYOUT, nullptr));
}

GeeArrayList* corvane_interface_contracts_workspace_layout_get_views(CorvaneInterfaceContractsWorkspaceLayout* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_WORKSPACE_LAYOUT(self), nullptr);
    // Lent to the caller. Adding to or removing from this list changes the layout directly and
    // emits no notification, since only the setter does that.
    return self->views;
}

void corvane_interface_contracts_workspace_layout_set_views(CorvaneInterfaceContractsWorkspaceLayout* self, GeeArrayList* views) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_WORKSPACE_LAYOUT(self));
    // Setting the current list again does nothing. Setting NULL always installs a new empty list
    // and notifies, even when the old one was empty too.
    if (self->views == views) return;
    GeeArrayList* old = self->views;
    // The new list is in place before the old one is released, so code that runs during the
    // release does not find a dead pointer in the layout.
    self->views = views ? GEE_ARRAY_LIST(g_object_ref(views)) : new_view_list();
    if (old) g_object_unref(old);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_VIEWS]);
}

gboolean corvane_interface_contracts_workspace_layout_save(CorvaneInterfaceContractsWorkspaceLayout* self,
                                                           const gchar* filename, GError** error) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_WORKSPACE_LAYOUT(self), FALSE);
    g_return_val_if_fail(filename != nullptr, FALSE);
    JsonNode* root = json_gobject_serialize(G_OBJECT(self));
    auto generator = corvane::adopt(json_generator_new());
    json_generator_set_pretty(generator.get(), TRUE);
    json_generator_set_indent(generator.get(), 2);
    json_generator_set_indent_char(generator.get(), ' ');
    // The generator keeps its own copy of the tree, so this reference can go right away.
    json_generator_set_root(generator.get(), root);
    json_node_unref(root);
    GError* local = nullptr;
    // A layout file that cannot be read back (damaged, special, too large, no layout) is kept under
    // another name rather than written over.
    if (JsonNode* old = read_layout(filename, &local)) {
        json_node_unref(old);
    } else if (!g_error_matches(local, G_FILE_ERROR, G_FILE_ERROR_NOENT) &&
               (local || g_file_test(filename, G_FILE_TEST_EXISTS))) {
        g_clear_error(&local);
        std::string aside;
        // If the old file cannot be moved, the save stops with that error and the file is not
        // replaced.
        if (!corvane::dravon::move_aside(filename, &aside, error)) return FALSE;
        corvane_warning("the unreadable workspace layout was kept as %s", aside.c_str());
    }
    // Still set when the file was missing; that is not a failure of the save, so it is dropped and
    // not reported.
    g_clear_error(&local);
    gsize length = 0;
    corvane::CString text(json_generator_to_data(generator.get(), &length));
    return corvane::dravon::replace_file(filename, std::string_view(text.get(), length), error);
}

guint corvane_interface_contracts_workspace_layout_get_skipped(CorvaneInterfaceContractsWorkspaceLayout* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_WORKSPACE_LAYOUT(self), 0);
    return self->skipped;
}

CorvaneInterfaceContractsWorkspaceLayout* corvane_interface_contracts_workspace_layout_load(const gchar* filename,
                                                                                           GError** error) {
    g_return_val_if_fail(filename != nullptr, nullptr);
    JsonNode* parsed = read_layout(filename, error);
    if (!parsed) return nullptr;
    // Releases the parsed tree on leaving the function; the records copy what they need from it
    // while they are built.
    std::unique_ptr<JsonNode, decltype(&json_node_unref)> holder(parsed, json_node_unref);
    JsonNode* root = parsed;
    g_type_ensure(CORVANE_INTERFACE_CONTRACTS_TYPE_TEXT_VIEW);
    g_type_ensure(CORVANE_INTERFACE_CONTRACTS_TYPE_DATA_VIEW);
    // Starts from an ordinary new layout, so a root object without "views" gives an empty list and
    // a skipped count of 0.
    GObject* result = json_gobject_deserialize(CORVANE_INTERFACE_CONTRACTS_TYPE_WORKSPACE_LAYOUT, root);
    if (result && !CORVANE_INTERFACE_CONTRACTS_IS_WORKSPACE_LAYOUT(result)) g_clear_object(&result);
    return CORVANE_INTERFACE_CONTRACTS_WORKSPACE_LAYOUT(result);
}

GType corvane_interface_contracts_workspace_layout_page_type(const gchar* view) {
    static const char* const known[] = {
        "CorvaneInterfaceObjectsContentView",  "CorvaneInterfaceObjectsFunctionView",
        "CorvaneInterfaceObjectsHistoryView",  "CorvaneInterfaceObjectsIndexView",
        "CorvaneInterfaceObjectsModelView",    "CorvaneInterfaceObjectsProcedureView",
        "CorvaneInterfaceObjectsQueryView",    "CorvaneInterfaceObjectsSearchView",
        "CorvaneInterfaceObjectsStandardView", "CorvaneInterfaceObjectsTableView",
        "CorvaneInterfaceObjectsToolsView",    "CorvaneInterfaceObjectsTriggerView",
        "CorvaneInterfaceObjectsMaterializedView", "CorvaneInterfaceObjectsSchemaView",
        "CorvaneInterfaceObjectsDatabaseView", "CorvaneInterfaceObjectsRoleView",
        "CorvaneInterfaceObjectsUserView",
    };
    // Loading does not apply this lookup, so a record can hold any "view" text until a caller asks
    // for the page type here.
    if (!view) return G_TYPE_INVALID;
    for (const char* name : known) {
        if (g_strcmp0(name, view) != 0) continue;
        // Looks the name up without registering it: a page class whose type function has not run
        // yet is unknown to GObject, and the result is G_TYPE_INVALID even though the name is
        // listed.
        GType type = g_type_from_name(name);
        // The type must also be one that g_object_new can create and must implement the worksheet
        // interface, so callers can build a page without repeating these checks.
        if (type && G_TYPE_IS_INSTANTIATABLE(type) && !G_TYPE_IS_ABSTRACT(type) &&
            g_type_is_a(type, CORVANE_INTERFACE_CONTRACTS_TYPE_IDE_IWORKSHEET))
            return type;
        // The listed names are all different, so once the match fails these checks no later entry
        // can succeed.
        return G_TYPE_INVALID;
    }
    return G_TYPE_INVALID;
}
