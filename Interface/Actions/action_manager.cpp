#include "Interface/Actions/action_manager.hpp"
#include "Brennic/Foundation/logging_service.hpp"

#include <gtk/gtk.h>
#include <json-glib/json-glib.h>
#include <memory>
#include <string>
#include <vector>
#include "Common/ref.hpp"
#include "Interface/Actions/builtin_groups.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Shell/shell_services.hpp"
#include "Providers/Contracts/profile_file.hpp"

using corvane::adopt;

struct _CorvaneInterfaceActionsActionManager {
    GObject parent_instance;
    CorvaneInterfaceKApplication* app;  // not owned: the application owns the registry
    GeeHashMap* groups;                 // name -> ActionsBase
    gchar* shortcut;                    // profile\shortcut.json
    // The file could not be taken in: the seed's accelerators apply, and the file is moved aside
    // before anything is written in its place.
    bool damaged;
};

namespace {
enum { PROP_0, PROP_APP, N_PROPS };
GParamSpec* props[N_PROPS];
constexpr const char* kShortcutSeed = "/org/gnome/Corvane/settings/shortcut.json";

// Copies the bundled seed into a file that does not exist yet (created private to the user),
// line by line, each line ending with "\n".
void seed_shortcut_file(const char* path) {
    corvane::Error error;
    auto file = adopt(g_file_new_for_path(path));
    auto source = adopt(g_resources_open_stream(kShortcutSeed, G_RESOURCE_LOOKUP_FLAGS_NONE, error.out()));
    GFileOutputStream* out = nullptr;
    if (source) out = g_file_create(file.get(), G_FILE_CREATE_PRIVATE, nullptr, error.out());
    auto target = adopt(out);
    if (source && target) {
        auto lines = adopt(g_data_input_stream_new(G_INPUT_STREAM(source.get())));
        while (!error) {
            gsize length = 0;
            corvane::CString line(g_data_input_stream_read_line(lines.get(), &length, nullptr, error.out()));
            if (!line) break;
            if (!g_output_stream_write_all(G_OUTPUT_STREAM(target.get()), line.get(), length, nullptr, nullptr, error.out()) ||
                !g_output_stream_write_all(G_OUTPUT_STREAM(target.get()), "\n", 1, nullptr, nullptr, error.out()))
                break;
        }
    }
    if (error) {
        if (error->domain == G_IO_ERROR)
            corvane_brennic_foundation_logging_service_error(nullptr, "failed to handle shortcut file: %s", error->message);
        else
            corvane_brennic_foundation_logging_service_error(nullptr, "failed to handle shortcut data: %s", error->message);
    }
    corvane::Error closing;
    if (target && !g_output_stream_close(G_OUTPUT_STREAM(target.get()), nullptr, closing.out()))
        corvane_brennic_foundation_logging_service_error(nullptr, "close resource stream failed: %s", closing->message);
    if (source && !g_input_stream_close(G_INPUT_STREAM(source.get()), nullptr, closing.out()))
        corvane_brennic_foundation_logging_service_error(nullptr, "close resource stream failed: %s", closing->message);
}

// The accelerators an action member of "shortcut.json" names: a string or an array of strings,
// each trimmed, empty ones dropped; anything else names none. Text the toolkit cannot parse as an
// accelerator is dropped too, so one bad entry does not cost the action its other accelerators.
std::vector<std::string> read_accels(JsonNode* node, const char* detailed) {
    std::vector<std::string> texts;
    auto take = [&](JsonNode* n) {
        if (!JSON_NODE_HOLDS_VALUE(n) || json_node_get_value_type(n) != G_TYPE_STRING) return;
        corvane::CString copy(g_strstrip(g_strdup(json_node_get_string(n))));
        if (!*copy.get()) return;
        guint key = 0;
        GdkModifierType mods = GdkModifierType(0);
        if (!gtk_accelerator_parse(copy.get(), &key, &mods) || key == 0) {
            corvane_brennic_foundation_logging_service_warning(nullptr, "Ignored accelerator \"%s\" of %s", copy.get(), detailed);
            return;
        }
        texts.emplace_back(copy.get());
    };
    if (JSON_NODE_HOLDS_ARRAY(node)) {
        JsonArray* array = json_node_get_array(node);
        for (guint i = 0; i < json_array_get_length(array); i++) take(json_array_get_element(array, i));
    } else {
        take(node);
    }
    return texts;
}
}  // namespace

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsActionManager, corvane_interface_actions_action_manager, G_TYPE_OBJECT)

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    if (id == PROP_APP) g_value_set_object(value, CORVANE_INTERFACE_ACTIONS_ACTION_MANAGER(obj)->app);
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}
static void finalize(GObject* obj) {
    auto* self = CORVANE_INTERFACE_ACTIONS_ACTION_MANAGER(obj);
    g_clear_object(&self->groups);
    g_free(self->shortcut);
    G_OBJECT_CLASS(corvane_interface_actions_action_manager_parent_class)->finalize(obj);
}

static void corvane_interface_actions_action_manager_class_init(CorvaneInterfaceActionsActionManagerClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->finalize = finalize;
    props[PROP_APP] = g_param_spec_object("app", nullptr, nullptr, CORVANE_INTERFACE_TYPE_KAPPLICATION,
                                          GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_interface_actions_action_manager_init(CorvaneInterfaceActionsActionManager* self) {
    self->groups = gee_hash_map_new(G_TYPE_STRING, (GBoxedCopyFunc)g_strdup, g_free,
                                    CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE, (GBoxedCopyFunc)g_object_ref,
                                    g_object_unref, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr);
}

CorvaneInterfaceActionsActionManager* corvane_interface_actions_action_manager_new(CorvaneInterfaceKApplication* app) {
    g_return_val_if_fail(app != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_ACTIONS_ACTION_MANAGER(g_object_new(CORVANE_INTERFACE_ACTIONS_TYPE_ACTION_MANAGER, nullptr));
    self->app = app;
    self->shortcut = g_build_filename(corvane::str_or(corvane_interface_kapplication_get_profile(app)), "shortcut.json", nullptr);
    return self;
}

CorvaneInterfaceKApplication* corvane_interface_actions_action_manager_get_app(CorvaneInterfaceActionsActionManager* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return self->app;
}

void corvane_interface_actions_action_manager_register(CorvaneInterfaceActionsActionManager* self,
                                                       CorvaneInterfaceActionsActionsBase* group) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(group != NULL);
    const char* name = corvane_interface_actions_actions_base_get_name(group);
    if (gee_abstract_map_has_key(GEE_ABSTRACT_MAP(self->groups), name)) {
        corvane_brennic_foundation_logging_service_warning(nullptr, "Action group exist: %s\n\t%s, %s", name,
                                    corvane_interface_actions_actions_base_get_title(group),
                                    corvane_interface_actions_actions_base_get_description(group));
        return;
    }
    corvane_interface_actions_actions_base_initialize(group, self);
    gee_abstract_map_set(GEE_ABSTRACT_MAP(self->groups), name, group);
}

void corvane_interface_actions_action_manager_register_builtin(CorvaneInterfaceActionsActionManager* self) {
    g_return_if_fail(self != NULL);
    for (auto make : corvane::shell::builtin_group_constructors()) {
        CorvaneInterfaceActionsActionsBase* group = make();
        corvane_interface_actions_action_manager_register(self, group);
        g_object_unref(group);
    }
}

GeeCollection* corvane_interface_actions_action_manager_groups(CorvaneInterfaceActionsActionManager* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return gee_abstract_map_get_values(GEE_ABSTRACT_MAP(self->groups));
}

namespace {

// Sets the application's accelerators from a shortcut document's root object.
void apply_shortcuts(CorvaneInterfaceActionsActionManager* self, JsonObject* groups) {
    GList* group_names = json_object_get_members(groups);
    for (GList* g = group_names; g; g = g->next) {
        auto* group_name = static_cast<const char*>(g->data);
        JsonNode* group_node = json_object_get_member(groups, group_name);
        if (!JSON_NODE_HOLDS_OBJECT(group_node)) continue;
        JsonObject* actions = json_node_get_object(group_node);
        GList* action_names = json_object_get_members(actions);
        for (GList* a = action_names; a; a = a->next) {
            auto* action_name = static_cast<const char*>(a->data);
            corvane::CString detailed(g_strdup_printf("%s.%s", group_name, action_name));
            // A name the toolkit cannot parse would be refused with a critical: skip it instead.
            gchar* parsed = nullptr;
            GVariant* target = nullptr;
            if (!g_action_parse_detailed_name(detailed.get(), &parsed, &target, nullptr)) {
                corvane_brennic_foundation_logging_service_warning(nullptr, "Ignored shortcut of an invalid action name: %s", detailed.get());
                continue;
            }
            g_free(parsed);
            if (target) g_variant_unref(target);
            auto texts = read_accels(json_object_get_member(actions, action_name), detailed.get());
            std::vector<const char*> accels;
            for (auto& t : texts) accels.push_back(t.c_str());
            accels.push_back(nullptr);
            gtk_application_set_accels_for_action(GTK_APPLICATION(self->app), detailed.get(), accels.data());
        }
        g_list_free(action_names);
    }
    g_list_free(group_names);
}

// The bundled seed's accelerators, for a profile whose own file cannot be used.
void apply_seed(CorvaneInterfaceActionsActionManager* self) {
    corvane::Bytes bytes(g_resources_lookup_data(kShortcutSeed, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
    if (!bytes) return;
    gsize size = 0;
    auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
    auto parser = adopt(json_parser_new());
    if (!json_parser_load_from_data(parser.get(), data, gssize(size), nullptr)) return;
    JsonNode* root = json_parser_get_root(parser.get());
    if (root && JSON_NODE_HOLDS_OBJECT(root)) apply_shortcuts(self, json_node_get_object(root));
}

}  // namespace

void corvane_interface_actions_action_manager_load_shortcut(CorvaneInterfaceActionsActionManager* self) {
    g_return_if_fail(self != NULL);
    if (!g_file_test(self->shortcut, G_FILE_TEST_EXISTS)) seed_shortcut_file(self->shortcut);

    self->damaged = false;
    corvane::Error error;
    // A special file, a huge one or one nested deeper than a shortcut file is refused unread.
    JsonNode* root = corvane::dravon::read_json_file(self->shortcut, error.out());
    if (!root) {
        corvane_brennic_foundation_logging_service_warning(nullptr, "Failed to load shortcut file: %s", error->message);
        // Still nothing to bind when the file is missing and could not be seeded.
        self->damaged = !g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT);
        apply_seed(self);
        return;
    }
    std::unique_ptr<JsonNode, decltype(&json_node_unref)> holder(root, json_node_unref);
    if (!JSON_NODE_HOLDS_OBJECT(root)) {
        corvane_brennic_foundation_logging_service_warning(nullptr, "Load and get root object failed.");
        self->damaged = true;
        apply_seed(self);
        return;
    }
    apply_shortcuts(self, json_node_get_object(root));
}

void corvane_interface_actions_action_manager_save_shortcut(CorvaneInterfaceActionsActionManager* self) {
    g_return_if_fail(self != NULL);
    JsonObject* root = json_object_new();
    auto it = adopt(gee_abstract_map_map_iterator(GEE_ABSTRACT_MAP(self->groups)));
    while (gee_map_iterator_next(it.get())) {
        auto* group = static_cast<CorvaneInterfaceActionsActionsBase*>(gee_map_iterator_get_value(it.get()));
        const char* name = corvane_interface_actions_actions_base_get_name(group);
        JsonObject* members = json_object_new();
        corvane::StrV actions(g_action_group_list_actions(G_ACTION_GROUP(corvane_interface_actions_actions_base_get_group(group))));
        for (gchar** a = actions.get(); a && *a; a++) {
            corvane::CString detailed(g_strdup_printf("%s.%s", name, *a));
            corvane::StrV accels(gtk_application_get_accels_for_action(GTK_APPLICATION(self->app), detailed.get()));
            JsonArray* array = json_array_new();
            for (gchar** k = accels.get(); k && *k; k++) json_array_add_string_element(array, *k);
            json_object_set_array_member(members, *a, array);
        }
        json_object_set_object_member(root, name, members);
        g_object_unref(group);
    }
    JsonNode* node = json_node_new(JSON_NODE_OBJECT);
    json_node_take_object(node, root);
    auto generator = adopt(json_generator_new());
    json_generator_set_pretty(generator.get(), TRUE);
    json_generator_set_indent(generator.get(), 4);
    json_generator_set_indent_char(generator.get(), ' ');
    json_generator_set_root(generator.get(), node);
    json_node_unref(node);
    corvane::Error error;
    if (self->damaged) {
        // The file that could not be read stays, under another name, for the user to look at.
        std::string aside;
        if (!corvane::dravon::move_aside(self->shortcut, &aside, error.out())) {
            corvane_brennic_foundation_logging_service_warning(nullptr, "Failed to save shortcut file: %s", error->message);
            return;
        }
        if (!aside.empty()) corvane_brennic_foundation_logging_service_warning(nullptr, "The unreadable shortcut file was kept as %s", aside.c_str());
        self->damaged = false;
    }
    gsize length = 0;
    corvane::CString text(json_generator_to_data(generator.get(), &length));
    if (!corvane::dravon::replace_file(self->shortcut, std::string_view(text.get(), length), error.out()))
        corvane_brennic_foundation_logging_service_warning(nullptr, "Failed to save shortcut file: %s", error ? error->message : self->shortcut);
}
