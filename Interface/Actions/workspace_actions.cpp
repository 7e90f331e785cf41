/*
 * Implements the commands that act inside the selected workspace: opening new pages, handling its
 * page tabs and changing the settings of the SQL editor in front. Each activation looks up the
 * workspace afresh, so a command follows the tab that is selected at that moment. New pages take
 * their database and schema from the explorer page, while the setting commands first resolve a
 * Target and stop if any part of it is missing. Those commands change the editor and also set the
 * action's state, which has to follow the editor. Changing the encoding is the one setting that
 * finishes later, in a callback.
 */
#include "Interface/Actions/workspace_actions.hpp"

#include <glib/gi18n-lib.h>
#include <algorithm>
#include <memory>
#include "Common/log.hpp"
#include "Common/ref.hpp"
#include "Interface/Contracts/iview_executable.hpp"
#include "Interface/Contracts/iworkbench.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Objects/Explorer/explorer_view.hpp"
#include "Interface/Objects/Query/query_view.hpp"
#include "Interface/Objects/Search/search_view.hpp"
#include "Interface/Objects/Table/table_view.hpp"
#include "Interface/Objects/View/standard_view.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Shell/shell_services.hpp"
#include "Interface/Shell/workbench.hpp"
#include "Interface/Shell/workspace.hpp"

struct _CorvaneInterfaceActionsWorkspaceActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsWorkspaceActions, corvane_interface_actions_workspace_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

namespace {

// The workspace of the selected workbench tab, or NULL.
CorvaneInterfaceContractsIdeIWorkspace* current_workspace(gpointer group) {
    auto* app = corvane_interface_actions_actions_base_get_app(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(group));
    auto* workbench = app ? corvane_interface_kapplication_get_workbench(app) : nullptr;
    return workbench ? corvane_interface_contracts_ide_iworkbench_get_workspace(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKBENCH(workbench))
                     : nullptr;
}

// The tab commands need the concrete widget and not just the interface. NULL, or another
// implementation of the interface, gives NULL, and the command then does nothing.
CorvaneInterfaceWorkspace* current_workspace_widget(gpointer group) {
    auto* ws = current_workspace(group);
    return CORVANE_INTERFACE_IS_WORKSPACE(ws) ? CORVANE_INTERFACE_WORKSPACE(ws) : nullptr;
}

// A new page of `type` on the database and schema the explorer page of the current workspace lists.
void new_page(gpointer group, GType type, const char* title, const char* icon, gboolean reuse) {
    auto* ws = current_workspace(group);
    auto* explorer = ws ? corvane_interface_contracts_ide_iworkspace_get_explorer(ws) : nullptr;
    // The explorer page is required because the target database and schema are stored on it as
    // object data.
    if (!explorer || !CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_VIEW(explorer)) {
        g_critical("%s:%d: the current workspace has no object list page", CORVANE_FILE_NAME, __LINE__);
        return;
    }
    // Both strings belong to the explorer page and must not be freed here; a key that was never
    // set gives NULL.
    auto* database = static_cast<const gchar*>(g_object_get_data(G_OBJECT(explorer), "object-database"));
    auto* schema = static_cast<const gchar*>(g_object_get_data(G_OBJECT(explorer), "object-schema"));
    auto* page = corvane_interface_contracts_ide_iworkspace_build_page(ws, type, title, icon, database,
                                                                       schema, "", "", reuse);
    // Drops the reference that build_page returned; the page is not needed here any more.
    if (page) g_object_unref(page);
}

void query_activated(GSimpleAction*, GVariant*, gpointer group) {
    // FALSE for reuse, as for the table and view commands: each activation asks for another page.
    new_page(group, CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW, _("New query"), "corvane-object-query", FALSE);
}
void table_activated(GSimpleAction*, GVariant*, gpointer group) {
    new_page(group, CORVANE_INTERFACE_OBJECTS_TYPE_TABLE_VIEW, _("New Table"), "corvane-object-table", FALSE);
}
void view_activated(GSimpleAction*, GVariant*, gpointer group) {
    new_page(group, CORVANE_INTERFACE_OBJECTS_TYPE_STANDARD_VIEW, _("New View"), "corvane-object-view", FALSE);
}
void search_activated(GSimpleAction*, GVariant*, gpointer group) {
    // The search is the one command here that passes TRUE for reuse.
    new_page(group, CORVANE_INTERFACE_OBJECTS_TYPE_SEARCH_VIEW, _("Search object"), "corvane-feature-search", TRUE);
}

// Makes a handler from a command name: tab_save gives tab_save_activated, which calls
// corvane_interface_workspace_action_tab_save. A new command needs a workspace function of that
// name and a line in entries.
#define PAGE_COMMAND(name)                                                              \
    void name##_activated(GSimpleAction*, GVariant*, gpointer group) {                  \
        if (auto* ws = current_workspace_widget(group)) corvane_interface_workspace_action_##name(ws); \
    }
PAGE_COMMAND(tab_save)
PAGE_COMMAND(tab_pin)
PAGE_COMMAND(tab_unpin)
PAGE_COMMAND(tab_close_this)
PAGE_COMMAND(tab_close_saved)
PAGE_COMMAND(tab_close_others)
PAGE_COMMAND(tab_close_right)
PAGE_COMMAND(tab_close_all)
#undef PAGE_COMMAND

// The SQL editor the editor settings act on: the current worksheet's, when the current workspace
// shows its work view and the action received the parameter it needs.
struct Target {
    // Plain pointers that the handlers use during one activation and do not release. They are
    // filled from top to bottom, each found through the one before it.
    CorvaneInterfaceContractsIdeIWorkspace* workspace = nullptr;
    CorvaneInterfaceContractsIdeIWorksheet* sheet = nullptr;
    CorvaneInterfaceEditorCodeView* editor = nullptr;
    GtkSourceView* view = nullptr;
};

// Fills t and returns true only when t.view is set, so handlers can use the workspace, the editor
// and the view without further tests. On false t may be filled in part, and the caller must return
// without using it. Each refusal is logged with its own reason.
bool editor_target(gpointer group, GVariant* parameter, bool needs_parameter, Target& t) {
    t.workspace = current_workspace(group);
    if (!t.workspace || !corvane_interface_contracts_ide_iworkspace_get_is_work_view(t.workspace)) {
        g_critical("%s:%d: no workspace shows its work view", CORVANE_FILE_NAME, __LINE__);
        return false;
    }
    if (needs_parameter && !parameter) {
        g_critical("%s:%d: the action needs a parameter", CORVANE_FILE_NAME, __LINE__);
        return false;
    }
    t.sheet = corvane_interface_contracts_ide_iworkspace_get_worksheet(t.workspace);
    // Only worksheets that can execute SQL offer an editor; for others t.editor stays NULL and the
    // test on t.view below refuses them.
    if (CORVANE_INTERFACE_CONTRACTS_IS_IVIEW_EXECUTABLE(t.sheet))
        t.editor = corvane_interface_contracts_iview_executable_get_view_editor(CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(t.sheet));
    t.view = t.editor ? t.editor->editor : nullptr;
    if (!t.view) {
        g_critical("%s:%d: the current worksheet has no SQL editor", CORVANE_FILE_NAME, __LINE__);
        return false;
    }
    return true;
}

void refresh_indent(const Target& t) {
    // The label belongs to the concrete workspace widget, so another implementation of the
    // interface is left alone. Call this after the view has been changed.
    if (CORVANE_INTERFACE_IS_WORKSPACE(t.workspace))
        corvane_interface_workspace_update_indent_label(CORVANE_INTERFACE_WORKSPACE(t.workspace), t.sheet);
}

void line_ending_activated(GSimpleAction* action, GVariant* parameter, gpointer group) {
    Target t;
    if (!editor_target(group, parameter, true, t)) return;
    // The integer is used directly as the enum value, so whoever activates the action must send
    // the values of GtkSourceNewlineType.
    corvane_interface_editor_code_view_set_line_ending(t.editor, GtkSourceNewlineType(g_variant_get_int32(parameter)));
    // An action with its own activate handler doesn't update its state by itself, so the handler
    // has to do it. It comes last, so that a refused activation leaves the old state in place.
    g_simple_action_set_state(action, parameter);
}

void tabkey_width_activated(GSimpleAction* action, GVariant* parameter, gpointer group) {
    Target t;
    if (!editor_target(group, parameter, true, t)) return;
    // The lower bound is applied before the cast to unsigned: 0 and -1 both become 1, where a bare
    // cast would turn -1 into a huge number.
    gtk_source_view_set_tab_width(t.view, guint(std::max(1, g_variant_get_int32(parameter))));
    refresh_indent(t);
    g_simple_action_set_state(action, parameter);
}

void indent_width_activated(GSimpleAction* action, GVariant* parameter, gpointer group) {
    Target t;
    if (!editor_target(group, parameter, true, t)) return;
    int width = g_variant_get_int32(parameter);
    // A value below 1 stands for the current tab width. With -1 and a tab width of 4 the indent
    // becomes 4, and 4 is also stored as the state. The view then holds a fixed number, so a later
    // change of the tab width doesn't move the indent.
    if (width < 1) width = int(gtk_source_view_get_tab_width(t.view));
    gtk_source_view_set_indent_width(t.view, width);
    refresh_indent(t);
    g_simple_action_set_state(action, g_variant_new_int32(width));
}

void indent_style_activated(GSimpleAction* action, GVariant* parameter, gpointer group) {
    Target t;
    if (!editor_target(group, parameter, true, t)) return;
    // Lets the Tab key indent several selected lines instead of replacing them, in both styles.
    gtk_source_view_set_indent_on_tab(t.view, TRUE);
    // Only \"space\" turns on spaces; \"tab\" and any other text mean tab characters.
    gtk_source_view_set_insert_spaces_instead_of_tabs(t.view, g_strcmp0(g_variant_get_string(parameter, nullptr), "space") == 0);
    refresh_indent(t);
    g_simple_action_set_state(action, parameter);
}

void auto_indent_activated(GSimpleAction* action, GVariant*, gpointer group) {
    Target t;
    if (!editor_target(group, nullptr, false, t)) return;
    // The new value is the opposite of what this view has now, not of the action's state. The
    // state is shared by all worksheets, so it may still show the setting of another one.
    gboolean value = !gtk_source_view_get_auto_indent(t.view);
    gtk_source_view_set_auto_indent(t.view, value);
    refresh_indent(t);
    g_simple_action_set_state(action, g_variant_new_boolean(value));
}

void language_activated(GSimpleAction* action, GVariant* parameter, gpointer group) {
    Target t;
    if (!editor_target(group, parameter, true, t)) return;
    corvane_interface_editor_code_view_set_language(t.editor, g_variant_get_string(parameter, nullptr));
    g_simple_action_set_state(action, parameter);
}

void encoding_activated(GSimpleAction* action, GVariant* parameter, gpointer group) {
    Target t;
    if (!editor_target(group, parameter, true, t)) return;
    // NULL for a charset GtkSourceView doesn't know; the call below then uses UTF-8.
    const GtkSourceEncoding* encoding = gtk_source_encoding_get_from_charset(g_variant_get_string(parameter, nullptr));
    // Set before the outcome is known; the callback puts it back if the switch fails.
    g_simple_action_set_state(action, parameter);
    // A file that can't be read in the new encoding keeps its text and its encoding, and says so.
    auto* hold = new corvane::Ref<GSimpleAction>(corvane::retain(action));
    // Runs asynchronously. The action travels as a reference on the heap, because the callback
    // takes a single pointer and the action must live until then.
    corvane_interface_editor_code_view_switch_encoding(
        t.editor, encoding ? encoding : gtk_source_encoding_get_utf8(),
        [](GObject* source, GAsyncResult* result, gpointer data) {
            // Takes over the heap reference, so it is released on every way out, including the
            // early return on success.
            std::unique_ptr<corvane::Ref<GSimpleAction>> action(static_cast<corvane::Ref<GSimpleAction>*>(data));
            auto* editor = CORVANE_INTERFACE_EDITOR_CODE_VIEW(source);
            corvane::Error error;
            if (corvane_interface_editor_code_view_switch_encoding_finish(editor, result, error.out())) return;
            // The editor is asked for the encoding it still uses. If a switch from UTF-8 to
            // ISO-8859-1 fails, this sets the state back to \"UTF-8\".
            const GtkSourceEncoding* kept = corvane_interface_editor_code_view_get_encoding(editor);
            if (kept) g_simple_action_set_state(action->get(), g_variant_new_string(gtk_source_encoding_get_charset(kept)));
            // The editor may have been taken out of its window while the switch ran; there is then
            // no window to show the message over.
            if (gtk_widget_get_root(GTK_WIDGET(editor)))
                corvane_interface_dialogs_message_box_error(GTK_WIDGET(editor), _("The encoding was not changed"), error ? error->message : "");
        },
        hold);
}

// The third field is the parameter type and the fourth the first state in GVariant text form,
// hence the inner quotes in 'tab'. The state must have the type the handler sets later: a string
// for \"s\", a 32-bit integer for \"i\". auto-indent has a boolean state but no parameter, since
// its handler toggles.
const GActionEntry entries[] = {
    {"query", query_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"table", table_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"view", view_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"search", search_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"tab_save", tab_save_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"tab_pin", tab_pin_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"tab_unpin", tab_unpin_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"tab_close_this", tab_close_this_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"tab_close_saved", tab_close_saved_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"tab_close_others", tab_close_others_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"tab_close_right", tab_close_right_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"tab_close_all", tab_close_all_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"auto-indent", auto_indent_activated, nullptr, "true", nullptr, {0, 0, 0}},
    {"indent-style", indent_style_activated, "s", "'tab'", nullptr, {0, 0, 0}},
    {"indent-width", indent_width_activated, "i", "-1", nullptr, {0, 0, 0}},
    {"tabkey-width", tabkey_width_activated, "i", "4", nullptr, {0, 0, 0}},
    {"line-ending", line_ending_activated, "i", "2", nullptr, {0, 0, 0}},
    {"language", language_activated, "s", "'sql'", nullptr, {0, 0, 0}},
    {"encoding", encoding_activated, "s", "'UTF-8'", nullptr, {0, 0, 0}}
};

// The pages the new-page commands open. A page that is not part of the program yet leaves its
// command insensitive; the page that arrives switches its line to true.
const corvane::shell::Availability availability[] = {
    {"query", true},    // the SQL worksheet
    {"table", true},    // the table designer
    {"view", true},     // the view editor
    {"search", true},   // the object search page
};

}  // namespace

static void corvane_interface_actions_workspace_actions_class_init(CorvaneInterfaceActionsWorkspaceActionsClass*) {}

static void corvane_interface_actions_workspace_actions_init(CorvaneInterfaceActionsWorkspaceActions* self) {
    corvane_interface_actions_actions_base_setup(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self), "workspace", _("Workspace"),
                                                 _("Workspace actions"), entries, G_N_ELEMENTS(entries));
    // Comes after the setup because the table refers by name to actions from entries; a renamed
    // page command must be renamed in both.
    corvane::shell::apply_availability(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self), availability, G_N_ELEMENTS(availability));
}

CorvaneInterfaceActionsWorkspaceActions* corvane_interface_actions_workspace_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_WORKSPACE_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_WORKSPACE_ACTIONS));
}
