#include "Interface/Actions/action_manager.hpp"
#include "Brennic/Foundation/logging_service.hpp"

#include <glib/gi18n-lib.h>
#include <gtk/gtk.h>
#include <cstring>
#include <json-glib/json-glib.h>
#include <algorithm>
#include <map>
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
    // The file could not be taken in (the seed's accelerators apply), or held entries that could
    // not be used as written: it is moved aside before anything is written in its place.
    bool damaged;
    // What of the file could not be used as written, one line each, until it was told.
    std::vector<std::string>* problems;
    // The actions given with a value ("query.transform('name')") that the file bound keys to, as
    // it names them: written back under those names.
    std::vector<std::string>* with_values;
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
// each trimmed, empty ones dropped; an object or null names none. Text the toolkit cannot parse as
// an accelerator is dropped too, so one bad entry does not cost the action its other accelerators;
// with `problems`, what was dropped is said there.
std::vector<std::string> read_accels(JsonNode* node, const char* detailed, std::vector<std::string>* problems) {
    std::vector<std::string> texts;
    auto take = [&](JsonNode* n) {
        if (!JSON_NODE_HOLDS_VALUE(n) || json_node_get_value_type(n) != G_TYPE_STRING) {
            if (problems && !JSON_NODE_HOLDS_NULL(n))
                problems->push_back(corvane::CString(g_strdup_printf(_("“%s”: an entry that is no key combination was left out."), detailed)).get());
            return;
        }
        corvane::CString copy(g_strstrip(g_strdup(json_node_get_string(n))));
        if (!*copy.get()) return;
        guint key = 0;
        GdkModifierType mods = GdkModifierType(0);
        if (!gtk_accelerator_parse(copy.get(), &key, &mods) || key == 0) {
            corvane_brennic_foundation_logging_service_warning(nullptr, "Ignored accelerator \"%s\" of %s", copy.get(), detailed);
            if (problems)
                problems->push_back(corvane::CString(g_strdup_printf(_("“%s”: “%s” is no key combination; it was left out."), detailed,
                                                                     copy.get())).get());
            return;
        }
        texts.emplace_back(copy.get());
    };
    if (JSON_NODE_HOLDS_ARRAY(node)) {
        JsonArray* array = json_node_get_array(node);
        for (guint i = 0; i < json_array_get_length(array); i++) take(json_array_get_element(array, i));
    } else if (!JSON_NODE_HOLDS_OBJECT(node) && !JSON_NODE_HOLDS_NULL(node)) {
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
    delete self->problems;
    delete self->with_values;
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
    self->problems = new std::vector<std::string>;
    self->with_values = new std::vector<std::string>;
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

// The registered group named `name`, or NULL.
CorvaneInterfaceActionsActionsBase* registered_group(CorvaneInterfaceActionsActionManager* self, const char* name) {
    if (!gee_abstract_map_has_key(GEE_ABSTRACT_MAP(self->groups), name)) return nullptr;
    auto* group = static_cast<CorvaneInterfaceActionsActionsBase*>(gee_abstract_map_get(GEE_ABSTRACT_MAP(self->groups), name));
    if (group) g_object_unref(group);  // the map keeps it
    return group;
}

// Why the program cannot bind keys to the action `action` of the group `group` with the target
// `target` (NULL for none): "" when it can.
std::string unusable_action(CorvaneInterfaceActionsActionManager* self, const char* group, const char* action, GVariant* target) {
    CorvaneInterfaceActionsActionsBase* base = registered_group(self, group);
    if (!base) return _("there is no such group of actions");
    GActionGroup* actions = G_ACTION_GROUP(corvane_interface_actions_actions_base_get_group(base));
    if (!g_action_group_has_action(actions, action)) return _("there is no such action");
    const GVariantType* wants = g_action_group_get_action_parameter_type(actions, action);
    if (!wants && target) return _("the action takes no value");
    if (wants && !target) {
        corvane::CString type(g_variant_type_dup_string(wants));
        return corvane::CString(g_strdup_printf(_("the action needs a value of the type “%s”, as in “%s(…)”"), type.get(), action)).get();
    }
    if (wants && !g_variant_is_of_type(target, wants)) {
        corvane::CString type(g_variant_type_dup_string(wants));
        return corvane::CString(g_strdup_printf(_("the action takes a value of the type “%s”"), type.get())).get();
    }
    return {};
}

// Sets the application's accelerators from a shortcut document's root object. With `problems`
// (the user's own file), every entry the program cannot use is said there: a key on no action the
// program has, a value of the wrong kind, and a key combination that an entry before it in the file
// gave another action already (the first keeps it: one key works one action).
void apply_shortcuts(CorvaneInterfaceActionsActionManager* self, JsonObject* groups, std::vector<std::string>* problems) {
    auto say = [problems](const std::string& line) {
        if (problems) problems->push_back(line);
    };
    // The key combinations the file has bound so far, each to its action.
    std::map<std::string, std::string> keys;
    GList* group_names = json_object_get_members(groups);
    for (GList* g = group_names; g; g = g->next) {
        auto* group_name = static_cast<const char*>(g->data);
        JsonNode* group_node = json_object_get_member(groups, group_name);
        if (!JSON_NODE_HOLDS_OBJECT(group_node)) {
            say(corvane::CString(g_strdup_printf(_("“%s”: not a list of actions; it was left out."), group_name)).get());
            continue;
        }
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
                say(corvane::CString(g_strdup_printf(_("“%s”: no action can be named so; it was left out."), detailed.get())).get());
                continue;
            }
            corvane::CString full(parsed);
            const char* own = full.get() + strlen(group_name) + 1;  // the action's name, without its value
            auto texts = read_accels(json_object_get_member(actions, action_name), detailed.get(), problems);
            // Keys on an action the program cannot run are said; a name with no keys binds nothing
            // and loses nothing.
            const std::string why = unusable_action(self, group_name, own, target);
            const bool has_value = target != nullptr;
            if (target) g_variant_unref(target);
            if (!why.empty()) {
                if (!texts.empty())
                    say(corvane::CString(g_strdup_printf(_("“%s”: %s; its keys were left out."), detailed.get(), why.c_str())).get());
                else
                    corvane_brennic_foundation_logging_service_debug(nullptr, "Shortcut file names %s (%s)", detailed.get(), why.c_str());
                if (problems) continue;
            }
            std::vector<const char*> accels;
            for (auto& t : texts) {
                if (problems) {
                    // A key combination an earlier entry gave another action stays that action's.
                    guint key = 0;
                    GdkModifierType mods = GdkModifierType(0);
                    gtk_accelerator_parse(t.c_str(), &key, &mods);
                    corvane::CString normal(gtk_accelerator_name(key, mods));
                    auto [at, fresh] = keys.emplace(normal.get(), detailed.get());
                    if (!fresh && at->second != detailed.get()) {
                        say(corvane::CString(g_strdup_printf(_("“%s”: “%s” is the key of “%s” already; it was left out here."),
                                                             detailed.get(), t.c_str(), at->second.c_str())).get());
                        continue;
                    }
                }
                accels.push_back(t.c_str());
            }
            accels.push_back(nullptr);
            gtk_application_set_accels_for_action(GTK_APPLICATION(self->app), detailed.get(), accels.data());
            // An action given with a value is written back under the name the file gives it.
            if (problems && has_value && accels.size() > 1 &&
                std::find(self->with_values->begin(), self->with_values->end(), detailed.get()) == self->with_values->end())
                self->with_values->push_back(detailed.get());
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
    if (root && JSON_NODE_HOLDS_OBJECT(root)) apply_shortcuts(self, json_node_get_object(root), nullptr);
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
    self->problems->clear();
    self->with_values->clear();
    apply_shortcuts(self, json_node_get_object(root), self->problems);
    // What could not be used is kept for the user: the file is moved aside before the program
    // writes its own at the end.
    if (!self->problems->empty()) {
        self->damaged = true;
        for (const auto& line : *self->problems)
            corvane_brennic_foundation_logging_service_warning(nullptr, "Shortcut file %s: %s", self->shortcut, line.c_str());
    }
}

gchar* corvane_interface_actions_action_manager_take_problems(CorvaneInterfaceActionsActionManager* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    if (self->problems->empty()) return nullptr;
    std::string lines;
    for (const auto& line : *self->problems) lines += (lines.empty() ? "" : "\n") + line;
    self->problems->clear();
    corvane::CString text(g_strdup_printf(_("Some entries of “%s” could not be used as written:\n%s\n\nThe file as you wrote it is kept "
                                            "beside it as “shortcut.json.damaged” when Corvane quits."),
                                          self->shortcut, lines.c_str()));
    return text.release();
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
        auto add = [&](const char* detailed, const char* member) {
            corvane::StrV accels(gtk_application_get_accels_for_action(GTK_APPLICATION(self->app), detailed));
            JsonArray* array = json_array_new();
            for (gchar** k = accels.get(); k && *k; k++) json_array_add_string_element(array, *k);
            json_object_set_array_member(members, member, array);
        };
        for (gchar** a = actions.get(); a && *a; a++) {
            corvane::CString detailed(g_strdup_printf("%s.%s", name, *a));
            add(detailed.get(), *a);
            // Then the keys of the action given with a value ("transform('test-model')"), under the
            // name the user wrote into the file.
            for (const auto& named : *self->with_values) {
                gchar* parsed = nullptr;
                GVariant* target = nullptr;
                if (!g_action_parse_detailed_name(named.c_str(), &parsed, &target, nullptr)) continue;
                corvane::CString action(parsed);
                if (target) g_variant_unref(target);
                if (g_strcmp0(action.get(), detailed.get()) == 0) add(named.c_str(), named.c_str() + strlen(name) + 1);
            }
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
        if (!aside.empty()) corvane_brennic_foundation_logging_service_warning(nullptr, "The shortcut file as it was read is kept as %s", aside.c_str());
        self->damaged = false;
    }
    gsize length = 0;
    corvane::CString text(json_generator_to_data(generator.get(), &length));
    if (!corvane::dravon::replace_file(self->shortcut, std::string_view(text.get(), length), error.out()))
        corvane_brennic_foundation_logging_service_warning(nullptr, "Failed to save shortcut file: %s", error ? error->message : self->shortcut);
}
