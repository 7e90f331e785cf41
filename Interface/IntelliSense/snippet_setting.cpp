/*
 * Keeps a list of code snippets in step with a JSON file on disk. Creating the object writes a
 * starter file from the program's resources if the directory has none; load() then reads the file
 * into a list store. From the first load() on, a change to the list or to a listed unit reaches
 * schedule_save(), which queues one idle call to save(), and that rewrites the whole file. Flags
 * in the private struct tie these steps together: they silence load()'s own appends and keep a
 * file that could not be read from being overwritten.
 */
#include "Interface/IntelliSense/snippet_setting.hpp"

#include <gee.h>
#include <json-glib/json-glib.h>
#include <memory>
#include <string>
#include "Brennic/Foundation/logging_service.hpp"
#include "Common/log.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Providers/Contracts/profile_file.hpp"
#include "Interface/IntelliSense/resource_seed.hpp"

using SnippetSetting = CorvaneInterfaceIntelliSenseSnippetSetting;
using CodeUnit = CorvaneInterfaceIntelliSenseCodeUnit;
using TextUnit = CorvaneInterfaceIntelliSenseCodeUnitTextUnit;

// The array has no NULL at its end, so a reader has to loop by its fixed size of 7.
const gchar* const CORVANE_INTERFACE_INTELLI_SENSE_SNIPPET_SETTING_CATEGORIES[7] = {
    "FLOW", "DQL", "DML", "DDL", "DCL", "TCL", "SCL"};

namespace {
// GObject property ids start at 1, so PROP_0 only takes up the zero slot, and props[0] stays null
// as g_object_class_install_properties() expects.
enum { PROP_0, PROP_MODEL, N_PROPS };
GParamSpec* props[N_PROPS];
constexpr const char* kSeed = "/org/gnome/Corvane/settings/snippets.json";
}  // namespace

// The state is kept in the private struct, because GObject allocates raw zeroed memory and runs no
// C++ constructors for the std::string members.
struct _CorvaneInterfaceIntelliSenseSnippetSetting {
    GObject parent_instance;
};

// Built by priv_construct() in init and torn down by priv_destroy() in finalize; the two calls
// must stay paired.
struct CorvaneInterfaceIntelliSenseSnippetSettingPrivate {
    std::string path;
    // Holds one reference, released in finalize.
    GListStore* model = nullptr;
    guint pending_save = 0;  // idle source of a save asked for by a change
    bool autosave = false;   // set once a load was tried: from then on changes are written
    // True while load() fills the model, so that schedule_save() ignores the signals this causes.
    bool loading = false;
    // The last load found a file it could not read. It stays as it is until the user changes the
    // collection; the save that writes the change first moves it aside ("snippets.json.damaged").
    bool refused = false;
    bool changed = false;        // the store changed since the load
    std::string problem;         // why the file was refused
    bool problem_told = false;   // the problem was handed out to be told to the user
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceIntelliSenseSnippetSetting, corvane_interface_intelli_sense_snippet_setting, G_TYPE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceIntelliSenseSnippetSetting, corvane_interface_intelli_sense_snippet_setting)

namespace {

// Runs once the main loop has nothing more urgent to do, and writes the model as it stands then,
// not as it was when the save was asked for.
gboolean save_idle(gpointer data) {
    auto* self = CORVANE_INTERFACE_INTELLI_SENSE_SNIPPET_SETTING(data);
    // Cleared before saving, since the source ends with this call: a leftover id would make
    // schedule_save() believe a save is still queued and drop later changes.
    priv(self)->pending_save = 0;
    corvane_interface_intelli_sense_snippet_setting_save(self);
    // Removing the source also drops the reference taken in schedule_save(), which may be the last
    // one, so self must not be used after this.
    return G_SOURCE_REMOVE;
}

// If a dialog sets three properties, three notifications arrive: the first queues the idle save,
// the other two find pending_save set and return, and one write carries all three values.
void schedule_save(SnippetSetting* self) {
    auto* p = priv(self);
    if (p->loading) return;
    // Recorded before the next test, because save() relies on it to tell a real change from an
    // untouched list after a refused load.
    p->changed = true;
    if (!p->autosave || p->pending_save) return;
    // Coalesces a burst of edits (a dialog sets several properties in a row) into one write.
    p->pending_save = g_idle_add_full(G_PRIORITY_LOW, save_idle, g_object_ref(self), g_object_unref);
}

void on_unit_notify(GObject*, GParamSpec*, gpointer data) {
    schedule_save(CORVANE_INTERFACE_INTELLI_SENSE_SNIPPET_SETTING(data));
}

// Hooks up the added units and asks for a save. With position 2 and added 3 it visits items 2, 3
// and 4; a pure removal has added 0, skips the loop and still schedules the save.
void on_items_changed(GListModel* model, guint position, guint, guint added, gpointer data) {
    for (guint i = position; i < position + added; ++i) {
        gpointer item = g_list_model_get_item(model, i);
        // The store may report a unit as added again, as sorting does for the whole list. Looking
        // for an existing handler with the same function and data keeps one unit from being
        // connected twice.
        if (!g_signal_handler_find(item, GSignalMatchType(G_SIGNAL_MATCH_FUNC | G_SIGNAL_MATCH_DATA), 0, 0, nullptr,
                                   reinterpret_cast<gpointer>(on_unit_notify), data))
            g_signal_connect_object(item, "notify", G_CALLBACK(on_unit_notify), data, GConnectFlags(0));
        g_object_unref(item);
    }
    schedule_save(CORVANE_INTERFACE_INTELLI_SENSE_SNIPPET_SETTING(data));
}

// A missing member, a JSON null, a number or an object gives an empty string, so a flawed entry
// still loads. The returned text belongs to the JSON tree and lives only as long as that does.
const char* string_member(JsonObject* obj, const char* name) {
    JsonNode* node = json_object_get_member(obj, name);
    if (!node || !JSON_NODE_HOLDS_VALUE(node) || json_node_get_value_type(node) != G_TYPE_STRING) return "";
    return json_node_get_string(node);
}

// Gives 0 for a missing member, a null, an array or an object; the 64-bit JSON number is narrowed
// to gint.
gint int_member(JsonObject* obj, const char* name) {
    JsonNode* node = json_object_get_member(obj, name);
    if (!node || !JSON_NODE_HOLDS_VALUE(node)) return 0;
    return gint(json_node_get_int(node));
}

}  // namespace

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    if (id == PROP_MODEL) g_value_set_object(value, priv(CORVANE_INTERFACE_INTELLI_SENSE_SNIPPET_SETTING(obj))->model);
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void finalize(GObject* obj) {
    auto* p = priv(CORVANE_INTERFACE_INTELLI_SENSE_SNIPPET_SETTING(obj));
    // A pending idle save holds a reference, so none can be left here.
    g_clear_object(&p->model);
    // The model has to be released before this, as the struct holds it as a plain pointer that no
    // destructor would unref.
    corvane::priv_destroy(p);
    G_OBJECT_CLASS(corvane_interface_intelli_sense_snippet_setting_parent_class)->finalize(obj);
}

static void corvane_interface_intelli_sense_snippet_setting_class_init(CorvaneInterfaceIntelliSenseSnippetSettingClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->finalize = finalize;
    // Read-only: the store itself is edited in place and never exchanged, so the handler connected
    // in init stays valid for the object's life.
    props[PROP_MODEL] = g_param_spec_object("model", "model", "model", G_TYPE_LIST_STORE,
                                            GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_interface_intelli_sense_snippet_setting_init(SnippetSetting* self) {
    auto* p = corvane::priv_construct(priv(self));
    p->model = g_list_store_new(CORVANE_INTERFACE_INTELLI_SENSE_TYPE_CODE_UNIT);
    // Tied to self's lifetime, so if someone else still holds the store after self is gone, its
    // signals no longer reach this handler.
    g_signal_connect_object(p->model, "items-changed", G_CALLBACK(on_items_changed), self, GConnectFlags(0));
}

// Only prepares the path and the starter file; the model stays empty until load() is called. If
// seeding fails, that is logged and the object is returned all the same.
SnippetSetting* corvane_interface_intelli_sense_snippet_setting_new(const gchar* directory) {
    g_return_val_if_fail(directory != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_INTELLI_SENSE_SNIPPET_SETTING(
        g_object_new(CORVANE_INTERFACE_INTELLI_SENSE_TYPE_SNIPPET_SETTING, nullptr));
    corvane::CString path(g_build_filename(directory, "snippets.json", nullptr));
    priv(self)->path = path.get();
    if (!g_file_test(path.get(), G_FILE_TEST_EXISTS)) {
        corvane::Error error;
        if (!corvane::intellisense::seed_from_resource(kSeed, priv(self)->path, 0644, error.out()))
            corvane_brennic_foundation_logging_service_error(nullptr, "%s:%d: failed to save snippets file: %s", CORVANE_FILE_NAME,
                                                             __LINE__, error->message);
    }
    return self;
}

// Returns FALSE both when there is no file and when the file is refused; only the second case
// leaves a message for take_problem().
gboolean corvane_interface_intelli_sense_snippet_setting_load(SnippetSetting* self, const gchar* fullpath) {
    g_return_val_if_fail(self != NULL, FALSE);
    auto* p = priv(self);
    // A given path also becomes the target of later saves; null or empty keeps the current one.
    if (fullpath && *fullpath) p->path = fullpath;
    // Set before reading, so that edits are saved even when the file is missing or refused.
    p->autosave = true;
    p->changed = false;
    p->refused = false;
    p->problem.clear();
    p->problem_told = false;
    corvane::Error error;
    // Read bounded: a special file, a huge one or one nested deeper than this file ever is, is
    // refused before the parser sees it, and kept as it is.
    JsonNode* parsed = corvane::dravon::read_json_file(p->path.c_str(), error.out());
    if (!parsed) {
        // Leaving refused unset here lets the next change simply create the file, with nothing to
        // move aside.
        if (g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT)) return FALSE;  // nothing on disk to lose
        corvane_warning("Unable to parse the string: %s", error->message);
        p->refused = true;
        p->problem = error->message;
        return FALSE;
    }
    // Frees the tree on every return below; root, items and the member strings are borrowed from
    // it.
    std::unique_ptr<JsonNode, decltype(&json_node_unref)> holder(parsed, json_node_unref);
    JsonNode* root = parsed;
    // The file holds a list of snippets; any other document is not this file's, and is refused like
    // one that cannot be read.
    if (!root || !JSON_NODE_HOLDS_ARRAY(root)) {
        // A file name need not be valid UTF-8, but a message shown to the user must be.
        corvane::CString display(g_filename_display_name(p->path.c_str()));
        corvane::CString why(g_strdup_printf("“%s” holds no list of snippets", display.get()));
        corvane_warning("%s", why.get());
        p->refused = true;
        p->problem = why.get();
        return FALSE;
    }
    // Appending still runs on_items_changed(), which connects the units' handlers, but without
    // this flag each load would also write back the file it has just read.
    p->loading = true;
    JsonArray* items = json_node_get_array(root);
    for (guint i = 0; i < json_array_get_length(items); ++i) {
        JsonNode* node = json_array_get_element(items, i);
        // An element that is not an object is skipped and the rest still load.
        if (!JSON_NODE_HOLDS_OBJECT(node)) continue;
        JsonObject* obj = json_node_get_object(node);
        corvane::Ref<CodeUnit> unit = corvane::adopt(corvane_interface_intelli_sense_code_unit_new());
        corvane_interface_intelli_sense_code_unit_set_trigger(unit.get(), string_member(obj, "trigger"));
        corvane_interface_intelli_sense_code_unit_set_database(unit.get(), string_member(obj, "database"));
        corvane_interface_intelli_sense_code_unit_set_category(unit.get(), string_member(obj, "category"));
        corvane_interface_intelli_sense_code_unit_set_text(unit.get(), string_member(obj, "text"));
        corvane_interface_intelli_sense_code_unit_set_description(unit.get(), string_member(obj, "description"));
        JsonNode* ph = json_object_get_member(obj, "placeholders");
        if (ph && JSON_NODE_HOLDS_ARRAY(ph)) {
            JsonArray* ranges = json_node_get_array(ph);
            // This is the unit's own list, filled in place, so nothing has to be set back on the
            // unit.
            GeeArrayList* list = corvane_interface_intelli_sense_code_unit_get_placeholders(unit.get());
            for (guint j = 0; j < json_array_get_length(ranges); ++j) {
                JsonNode* r = json_array_get_element(ranges, j);
                if (!JSON_NODE_HOLDS_OBJECT(r)) continue;
                TextUnit range{int_member(json_node_get_object(r), "start"), int_member(json_node_get_object(r), "end")};
                gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(list), &range);
            }
        }
        // Appended once complete, so the setters above run before the unit's notify handler is
        // connected. The store takes its own reference.
        g_list_store_append(p->model, unit.get());
    }
    p->loading = false;
    return TRUE;
}

// Writes the whole model and returns TRUE also when there was nothing to save. A unit with one
// placeholder from 7 to 12 ends in "placeholders": [{"start": 7, "end": 12}], the shape load()
// reads back.
gboolean corvane_interface_intelli_sense_snippet_setting_save(SnippetSetting* self) {
    g_return_val_if_fail(self != NULL, FALSE);
    auto* p = priv(self);
    // A file that could not be read is never written over: unchanged, there is nothing to save; a
    // change goes into a new file once the old one is kept under another name.
    if (p->refused && !p->changed) return TRUE;
    corvane::Ref<JsonBuilder> b = corvane::adopt(json_builder_new());
    json_builder_begin_array(b.get());
    const guint n = g_list_model_get_n_items(G_LIST_MODEL(p->model));
    for (guint i = 0; i < n; ++i) {
        corvane::Ref<CodeUnit> unit = corvane::adopt(CORVANE_INTERFACE_INTELLI_SENSE_CODE_UNIT(
            g_list_model_get_item(G_LIST_MODEL(p->model), i)));
        json_builder_begin_object(b.get());
        json_builder_set_member_name(b.get(), "trigger");
        json_builder_add_string_value(b.get(), corvane_interface_intelli_sense_code_unit_get_trigger(unit.get()));
        json_builder_set_member_name(b.get(), "database");
        json_builder_add_string_value(b.get(), corvane_interface_intelli_sense_code_unit_get_database(unit.get()));
        json_builder_set_member_name(b.get(), "category");
        json_builder_add_string_value(b.get(), corvane_interface_intelli_sense_code_unit_get_category(unit.get()));
        json_builder_set_member_name(b.get(), "description");
        json_builder_add_string_value(b.get(), corvane_interface_intelli_sense_code_unit_get_description(unit.get()));
        json_builder_set_member_name(b.get(), "text");
        json_builder_add_string_value(b.get(), corvane_interface_intelli_sense_code_unit_get_text(unit.get()));
        json_builder_set_member_name(b.get(), "placeholders");
        json_builder_begin_array(b.get());
        GeeArrayList* list = corvane_interface_intelli_sense_code_unit_get_placeholders(unit.get());
        const gint count = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(list));
        for (gint j = 0; j < count; ++j) {
            auto* range = static_cast<TextUnit*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(list), j));
            json_builder_begin_object(b.get());
            json_builder_set_member_name(b.get(), "start");
            json_builder_add_int_value(b.get(), range->start);
            json_builder_set_member_name(b.get(), "end");
            json_builder_add_int_value(b.get(), range->end);
            json_builder_end_object(b.get());
            // The list hands out an element the caller owns, so it is freed after use.
            corvane_interface_intelli_sense_code_unit_text_unit_free(range);
        }
        json_builder_end_array(b.get());
        json_builder_end_object(b.get());
    }
    json_builder_end_array(b.get());

    JsonNode* root = json_builder_get_root(b.get());
    corvane::Ref<JsonGenerator> gen = corvane::adopt(json_generator_new());
    json_generator_set_pretty(gen.get(), TRUE);
    json_generator_set_indent(gen.get(), 2);
    json_generator_set_root(gen.get(), root);
    gsize length = 0;
    corvane::CString text(json_generator_to_data(gen.get(), &length));
    // The text has been generated by now, so the tree is no longer needed.
    json_node_unref(root);
    corvane::Error error;
    // Reached only after a change. If moving the old file aside fails, refused stays set and
    // nothing is written, so the next save tries the move again.
    if (p->refused) {
        std::string aside;
        if (!corvane::dravon::move_aside(p->path.c_str(), &aside, error.out())) {
            corvane_warning("Save app setting failed: %s", error->message);
            return FALSE;
        }
        if (!aside.empty()) corvane_warning("the unreadable snippets file was kept as %s", aside.c_str());
        p->refused = false;
    }
    // Written beside and renamed over the old file: a failed write leaves the old one whole.
    if (!corvane::dravon::replace_file(p->path.c_str(), std::string_view(text.get(), length), error.out())) {
        corvane_warning("Save app setting failed: %s", error->message);
        return FALSE;
    }
    return TRUE;
}

GListStore* corvane_interface_intelli_sense_snippet_setting_get_model(SnippetSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->model;
}

// The pointer belongs to the object and may become invalid when load() is given another path.
const gchar* corvane_interface_intelli_sense_snippet_setting_get_path(SnippetSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->path.c_str();
}

// Hands out the reason for a refusal once per load: a second call returns null until another
// load() is refused. The caller frees the copy with g_free().
gchar* corvane_interface_intelli_sense_snippet_setting_take_problem(SnippetSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    auto* p = priv(self);
    if (p->problem.empty() || p->problem_told) return nullptr;
    p->problem_told = true;
    return g_strdup(p->problem.c_str());
}
