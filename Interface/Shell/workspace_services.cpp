/*
 * Gives the workspace a narrow set of plain functions over the dialogs, actions, snippet sets,
 * pages, diagrams and code editors, so that callers pass generic GTK and GObject pointers and need
 * no concrete types. Page access goes through GObject properties looked up by name, and editor
 * access through a checked cast; an object that doesn't fit gives a fallback value or makes the
 * call do nothing. Questions, backups and restores answer later through a callback moved to the
 * heap. Apart from the shared snippet host and a list of categories built once, no state is kept
 * between calls.
 */
#include "Interface/Shell/workspace_services.hpp"

#include <adwaita.h>
#include <libpanel.h>
#include <iterator>
#include <memory>
#include <vector>
#include "Common/ref.hpp"
#include "Interface/Contracts/irecoverable.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Helpers/action_helper.hpp"
#include "Interface/Helpers/tab_ui_helper.hpp"
#include "Interface/Contracts/iworksheet.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/IntelliSense/code_unit.hpp"
#include "Interface/IntelliSense/data_host_manager.hpp"
#include "Interface/IntelliSense/snippet_setting.hpp"
#include "Interface/Objects/Explorer/explorer_view.hpp"
#include "Interface/Objects/Query/query_view.hpp"
#include "Interface/Objects/Table/table_view.hpp"
#include "Interface/Objects/Content/content_view.hpp"
#include "Interface/Objects/History/history_view.hpp"
#include "Interface/Objects/Search/search_view.hpp"
#include "Interface/Objects/tools_view.hpp"
#include "Interface/Objects/Database/database_view.hpp"
#include "Interface/Objects/Schema/schema_view.hpp"
#include "Interface/Objects/Routine/function_view.hpp"
#include "Interface/Objects/Model/model_view.hpp"
#include "Interface/Objects/Model/inspector.hpp"
#include "Interface/Objects/View/materialized_view.hpp"
#include "Interface/Objects/Role/role_view.hpp"
#include "Interface/Objects/User/user_view.hpp"
#include "Interface/Objects/Index/index_view.hpp"
#include "Interface/Objects/Trigger/trigger_view.hpp"
#include "Interface/Widgets/toolbar.hpp"

namespace corvane::workspace {

namespace {

// NULL and non-GObject pointers pass through here as "no such property", which is why the property
// readers and writers below need no null check of their own. Looking the property up first also
// avoids the warning GObject logs when an unknown name is read or set.
GParamSpec* find_property(gpointer object, const char* name) {
    return G_IS_OBJECT(object) ? g_object_class_find_property(G_OBJECT_GET_CLASS(object), name) : nullptr;
}

CorvaneInterfaceIntelliSenseDataHostManager* hosts() {
    return corvane_interface_intelli_sense_data_host_manager_get_singleton();
}

}  // namespace

void activate_action(const char* group, const char* action) {
    corvane_interface_helpers_action_helper_activate_action(group, action, nullptr);
}

// The helper takes one joined name here, unlike activate_action, which passes group and action
// apart: "page" and "save" become "page.save". The joined string lives only for this call.
void update_action_state(const char* group, const char* action, GVariant* value) {
    CString name(g_strdup_printf("%s.%s", group, action));
    corvane_interface_helpers_action_helper_update_action_state(name.get(), value);
}

void show_error(GtkWidget* anchor, const char* text, const char* detail) {
    corvane_interface_dialogs_message_box_error(anchor, text, detail);
}

// Returns at once; `done` runs later with the number that the finish call reads from the answer.
// Whatever `done` captures must therefore stay valid until the question is answered.
void ask_confirm(GtkWidget* anchor, const char* text, const char* detail, const std::vector<const char*>& buttons,
                 std::function<void(int)> done) {
    // `done` is a local that ends with this call, so it is moved to the heap and handed over as
    // the callback's data.
    auto* fn = new std::function<void(int)>(std::move(done));
    corvane_interface_dialogs_message_box_ask_confirm(anchor, text, detail, buttons.data(), gint(buttons.size()),
        [](GObject*, GAsyncResult* result, gpointer d) {
            // Takes ownership back, so the function and its captures are freed after it has run.
            // This relies on the callback running exactly once: a second run would use freed
            // memory, and none at all would leak it.
            std::unique_ptr<std::function<void(int)>> fn(static_cast<std::function<void(int)>*>(d));
            (*fn)(corvane_interface_dialogs_message_box_ask_confirm_finish(result));
        }, fn);
}

void open_with_default_app(const char* url) { corvane_interface_helpers_action_helper_open_with_default_app(url); }

// Built on the first call and kept for the life of the program, so the reference stays valid. The
// vector copies only the pointers, not the texts.
const std::vector<const char*>& snippet_categories() {
    static const std::vector<const char*> categories(
        std::begin(CORVANE_INTERFACE_INTELLI_SENSE_SNIPPET_SETTING_CATEGORIES),
        std::end(CORVANE_INTERFACE_INTELLI_SENSE_SNIPPET_SETTING_CATEGORIES));
    return categories;
}

// The result is a new string in both branches, so the caller frees it the same way whether or not
// `snippet` is a code unit.
char* snippet_text(GObject* snippet) {
    if (!CORVANE_INTERFACE_INTELLI_SENSE_IS_CODE_UNIT(snippet)) return g_strdup("");
    return g_strdup(str_or(corvane_interface_intelli_sense_code_unit_get_text(CORVANE_INTERFACE_INTELLI_SENSE_CODE_UNIT(snippet))));
}

// The key given here is the one that get_snippets and shutdown_snippets look the set up by. With
// either argument NULL nothing is registered.
void register_snippets(const char* key, const char* folder) {
    if (key && folder) corvane_interface_intelli_sense_data_host_manager_register_snippets(hosts(), key, folder);
}

GListModel* get_snippets(const char* key) {
    return key ? corvane_interface_intelli_sense_data_host_manager_get_snippets(hosts(), key) : nullptr;
}

void shutdown_snippets(const char* key) {
    if (key) corvane_interface_intelli_sense_data_host_manager_shutdown_snippets(hosts(), key);
}

void toolbar_apply_settings(GtkWidget* toolbar) {
    corvane_interface_widgets_toolbar_apply_user_setting(CORVANE_INTERFACE_WIDGETS_TOOLBAR(toolbar), TRUE);
}

GtkWidget* button_content(const char* icon, const char* label) {
    return corvane_interface_helpers_tab_ui_helper_create_button_content(icon, label, GTK_ORIENTATION_VERTICAL, 0);
}

// GObject registers a type only when its get_type function first runs. Until then its name can't
// be found, neither by g_type_from_name in is_page nor by a GtkBuilder file that names it, so this
// has to run before such lookups. A new page type that is to be found by name needs its line here.
void ensure_page_types() {
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_EXPLORER_VIEW);
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW);
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_TABLE_VIEW);
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_VIEW);
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_HISTORY_VIEW);
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_SEARCH_VIEW);
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_TOOLS_VIEW);
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_SCHEMA_VIEW);
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_DATABASE_VIEW);
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_FUNCTION_VIEW);
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_PROCEDURE_VIEW);
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_MODEL_VIEW);
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_STANDARD_VIEW);
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_MATERIALIZED_VIEW);
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_VIEW);
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_USER_VIEW);
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_INDEX_VIEW);
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_TRIGGER_VIEW);
}

bool is_worksheet(gpointer object) {
    return PANEL_IS_WIDGET(object) && CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSHEET(object);
}

// With `exact` the object's own type must be the named one; without it a subclass matches too. For
// a type B derived from A, asking for "A" about a B object is true only when `exact` is false.
bool is_page(gpointer object, const char* type_name, bool exact) {
    if (!G_IS_OBJECT(object) || !type_name) return false;
    GType type = g_type_from_name(type_name);
    // A name that isn't registered yet gives 0, and the answer is then no rather than an error.
    if (!type) return false;
    return exact ? G_OBJECT_TYPE(object) == type : g_type_is_a(G_OBJECT_TYPE(object), type);
}

GtkWidget* new_explorer_view() { return GTK_WIDGET(corvane_interface_objects_explorer_view_new()); }

// A missing property and one of another type both read as 0, so a caller can't tell them from a
// stored 0.
int page_int(GObject* page, const char* property) {
    GParamSpec* spec = find_property(page, property);
    // The type must match exactly because g_object_get writes through the untyped address given to
    // it: a 64-bit property would write past the end of `value`.
    if (!spec || spec->value_type != G_TYPE_INT) return 0;
    int value = 0;
    g_object_get(page, property, &value, nullptr);
    return value;
}

// Does nothing when the property is missing, isn't a plain int or is read-only, so it can be
// called on a page of any kind.
void set_page_int(GObject* page, const char* property, int value) {
    GParamSpec* spec = find_property(page, property);
    if (spec && spec->value_type == G_TYPE_INT && (spec->flags & G_PARAM_WRITABLE)) g_object_set(page, property, value, nullptr);
}

// Absent, NULL and empty texts all come back as an empty string. g_object_get hands out its own
// copy, which is freed once `out` holds the text.
std::string page_string(GObject* page, const char* property) {
    GParamSpec* spec = find_property(page, property);
    if (!spec || spec->value_type != G_TYPE_STRING) return {};
    gchar* value = nullptr;
    g_object_get(page, property, &value, nullptr);
    std::string out = value ? value : "";
    g_free(value);
    return out;
}

// NULL is stored as an empty string, so this can't set a property back to NULL.
void set_page_string(GObject* page, const char* property, const char* value) {
    GParamSpec* spec = find_property(page, property);
    if (spec && spec->value_type == G_TYPE_STRING && (spec->flags & G_PARAM_WRITABLE))
        g_object_set(page, property, value ? value : "", nullptr);
}

// The pointer comes back without a reference: the one g_object_get adds is dropped before
// returning. A caller that keeps the diagram longer than the page does must take its own.
GObject* model_diagram(GObject* page) {
    GParamSpec* spec = find_property(page, "diagram");
    if (!spec || !G_TYPE_IS_OBJECT(spec->value_type)) return nullptr;
    GObject* diagram = nullptr;
    g_object_get(page, "diagram", &diagram, nullptr);
    if (diagram) g_object_unref(diagram);  // the page keeps it
    return diagram;
}

// The page helpers work on any GObject, so they serve the diagram's "filename" as well; a NULL
// diagram reads as an empty name.
std::string diagram_filename(GObject* diagram) { return page_string(diagram, "filename"); }
void set_diagram_filename(GObject* diagram, const char* filename) { set_page_string(diagram, "filename", filename); }

GType inspector_type() { return CORVANE_INTERFACE_MODEL_TYPE_INSPECTOR; }

// Both arguments are checked, so the result of model_diagram can be passed straight in, even when
// it is NULL.
void inspector_bind(GtkWidget* inspector, GObject* diagram) {
    if (CORVANE_INTERFACE_MODEL_IS_INSPECTOR(inspector) && CORVANE_INTERFACE_MODEL_IS_DIAGRAM(diagram))
        corvane_interface_model_inspector_initialize(CORVANE_INTERFACE_MODEL_INSPECTOR(inspector),
                                                     CORVANE_INTERFACE_MODEL_DIAGRAM(diagram));
}

void inspector_unbind(GtkWidget* inspector, GObject* diagram) {
    if (CORVANE_INTERFACE_MODEL_IS_INSPECTOR(inspector) && CORVANE_INTERFACE_MODEL_IS_DIAGRAM(diagram))
        corvane_interface_model_inspector_unbind(CORVANE_INTERFACE_MODEL_INSPECTOR(inspector),
                                                 CORVANE_INTERFACE_MODEL_DIAGRAM(diagram));
}

bool is_recoverable(gpointer page) { return CORVANE_INTERFACE_CONTRACTS_IS_IRECOVERABLE(page); }

// `done` may run before this call returns: a page that can't be recovered, or a NULL folder, gives
// an empty path at once. Otherwise it runs when the backup finishes, so callers must cope with
// both orders.
void backup(GObject* page, const char* folder, std::function<void(std::string)> done) {
    if (!is_recoverable(page) || !folder) {
        done({});
        return;
    }
    // The same handover as in ask_confirm: the callback below owns the function and frees it after
    // the call.
    auto* fn = new std::function<void(std::string)>(std::move(done));
    corvane_interface_contracts_irecoverable_backup(CORVANE_INTERFACE_CONTRACTS_IRECOVERABLE(page), folder,
        [](GObject* source, GAsyncResult* result, gpointer d) {
            std::unique_ptr<std::function<void(std::string)>> fn(static_cast<std::function<void(std::string)>*>(d));
            CString path(corvane_interface_contracts_irecoverable_backup_finish(CORVANE_INTERFACE_CONTRACTS_IRECOVERABLE(source), result));
            (*fn)(str_or(path.get()));
        }, fn);
}

// Like backup, this answers at once, here with false, when the page isn't recoverable or `path` is
// NULL, and otherwise once the restore has finished.
void restore(GObject* page, const char* path, bool dirty, std::function<void(bool)> done) {
    if (!is_recoverable(page) || !path) {
        done(false);
        return;
    }
    auto* fn = new std::function<void(bool)>(std::move(done));
    corvane_interface_contracts_irecoverable_restore(CORVANE_INTERFACE_CONTRACTS_IRECOVERABLE(page), path, dirty,
        [](GObject* source, GAsyncResult* result, gpointer d) {
            std::unique_ptr<std::function<void(bool)>> fn(static_cast<std::function<void(bool)>*>(d));
            (*fn)(corvane_interface_contracts_irecoverable_restore_finish(CORVANE_INTERFACE_CONTRACTS_IRECOVERABLE(source), result));
        }, fn);
}

// Returns a borrowed pointer, or NULL when the page has no such property, the editor isn't set, or
// the widget in it isn't a code view.
GtkWidget* page_code_view(GtkWidget* page) {
    // Pages that run SQL name their editor as "view-editor".
    GParamSpec* spec = find_property(page, "view-editor");
    // The property may be declared as any widget type, so this only makes reading it into a
    // GtkWidget pointer sound; the actual object is tested at the end.
    if (!spec || !g_type_is_a(spec->value_type, GTK_TYPE_WIDGET)) return nullptr;
    GtkWidget* editor = nullptr;
    g_object_get(page, "view-editor", &editor, nullptr);
    if (editor) g_object_unref(editor);  // the page keeps it
    return CORVANE_INTERFACE_EDITOR_IS_CODE_VIEW(editor) ? editor : nullptr;
}

namespace {
// The checked cast behind the code_view functions below: NULL or another kind of widget gives
// NULL, which they turn into their fallback or into doing nothing.
CorvaneInterfaceEditorCodeView* code_view(GtkWidget* w) {
    return CORVANE_INTERFACE_EDITOR_IS_CODE_VIEW(w) ? CORVANE_INTERFACE_EDITOR_CODE_VIEW(w) : nullptr;
}
}  // namespace

GtkSourceView* code_view_source(GtkWidget* w) {
    auto* cv = code_view(w);
    return cv ? cv->editor : nullptr;
}

// The position is a "line:column" text, and "1:0" stands in when there is no code view. The text
// is copied into the result before CString releases it.
std::string code_view_position(GtkWidget* w) {
    auto* cv = code_view(w);
    if (!cv) return "1:0";
    CString position(corvane_interface_editor_code_view_get_position(cv));
    return str_or(position.get(), "1:0");
}

void code_view_set_position(GtkWidget* w, const char* position) {
    if (auto* cv = code_view(w); cv && position) corvane_interface_editor_code_view_set_position(cv, position);
}

// The number is a GtkSourceNewlineType: 0 is LF, 1 is CR and 2 is CR LF. The fallback 0 therefore
// reads the same as LF.
int code_view_line_ending(GtkWidget* w) {
    auto* cv = code_view(w);
    return cv ? int(corvane_interface_editor_code_view_get_line_ending(cv)) : 0;
}

// The number is cast without a range check, so pass only a GtkSourceNewlineType value, such as one
// from code_view_line_ending.
void code_view_set_line_ending(GtkWidget* w, int line_ending) {
    if (auto* cv = code_view(w)) corvane_interface_editor_code_view_set_line_ending(cv, GtkSourceNewlineType(line_ending));
}

const GtkSourceEncoding* code_view_encoding(GtkWidget* w) {
    auto* cv = code_view(w);
    return cv ? corvane_interface_editor_code_view_get_encoding(cv) : nullptr;
}

void code_view_set_encoding(GtkWidget* w, const GtkSourceEncoding* encoding) {
    if (auto* cv = code_view(w)) corvane_interface_editor_code_view_set_encoding(cv, encoding);
}

const char* code_view_language(GtkWidget* w) {
    auto* cv = code_view(w);
    return cv ? corvane_interface_editor_code_view_get_language(cv) : nullptr;
}

void code_view_set_language(GtkWidget* w, const char* id) {
    if (auto* cv = code_view(w)) corvane_interface_editor_code_view_set_language(cv, id);
}

}  // namespace corvane::workspace
