/*
 * Puts the snippet commands of a workspace behind named actions. A handler looks up its target
 * when it is activated, going from the group to the main window, on to its workspace and then to
 * the selected snippet, so no selection is stored between calls. Append and update meet in one
 * dialog and differ in the unit they hand it; delete asks a question and finishes in a callback.
 */
#include "Interface/Actions/snippet_actions.hpp"

#include <glib/gi18n-lib.h>
#include <functional>
#include <memory>
#include "Common/ref.hpp"
#include "Interface/Contracts/iworkbench.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Dialogs/snippet_dialog.hpp"
#include "Interface/Helpers/main_window.hpp"
#include "Interface/IntelliSense/code_unit.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Shell/workbench.hpp"

using corvane::Ref;
using CodeUnit = CorvaneInterfaceIntelliSenseCodeUnit;
using Workspace = CorvaneInterfaceContractsIdeIWorkspace;

struct _CorvaneInterfaceActionsSnippetActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsSnippetActions, corvane_interface_actions_snippet_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

namespace {

const GActionEntry entries[] = {
    {"append", corvane_interface_actions_snippet_actions_action_append, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"update", corvane_interface_actions_snippet_actions_action_update, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"delete", corvane_interface_actions_snippet_actions_action_delete, nullptr, nullptr, nullptr, {0, 0, 0}},
};

// The main window of the group's application, else of the running one.
GtkWindow* workbench_of(gpointer self) {
    auto* app = corvane_interface_actions_actions_base_get_app(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self));
    auto* workbench = app ? corvane_interface_kapplication_get_workbench(app) : nullptr;
    return workbench ? GTK_WINDOW(workbench) : corvane::ui::main_window();
}

Workspace* workspace_of(gpointer self) {
    GtkWindow* window = workbench_of(self);
    if (!CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKBENCH(window)) return nullptr;
    return corvane_interface_contracts_ide_iworkbench_get_workspace(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKBENCH(window));
}

// The snippet selected in the workspace's snippet pane: the pane is the widget of the workspace
// whose template child "selection" is a single selection over snippets.
CodeUnit* selected_snippet(Workspace* workspace) {
    if (!GTK_IS_WIDGET(workspace)) return nullptr;
    // Depth first, a widget before its children, and the first hit ends the search. The lambda
    // calls itself through the std::function, since a plain auto lambda has no name to use inside
    // its own body.
    std::function<CodeUnit*(GtkWidget*)> walk = [&](GtkWidget* widget) -> CodeUnit* {
        // The lookup covers template children declared by the widget's own class, not those of a
        // parent class; elsewhere it gives null and the walk goes on to the children.
        GObject* selection = gtk_widget_get_template_child(widget, G_OBJECT_TYPE(widget), "selection");
        if (GTK_IS_SINGLE_SELECTION(selection)) {
            gpointer item = gtk_single_selection_get_selected_item(GTK_SINGLE_SELECTION(selection));
            // The item belongs to the selection, so callers get a borrowed pointer and must retain
            // it to keep it past the current call. With nothing selected the item is null and the
            // search continues.
            if (CORVANE_INTERFACE_INTELLI_SENSE_IS_CODE_UNIT(item)) return CORVANE_INTERFACE_INTELLI_SENSE_CODE_UNIT(item);
        }
        for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child))
            if (CodeUnit* found = walk(child)) return found;
        return nullptr;
    };
    return walk(GTK_WIDGET(workspace));
}

void open_dialog(gpointer self, const char* title, CodeUnit* unit) {
    auto* dialog = corvane_interface_dialogs_snippet_dialog_new();
    gtk_window_set_title(GTK_WINDOW(dialog), title);
    corvane_interface_dialogs_snippet_dialog_initialize(dialog, unit);
    // Without a main window the dialog still opens, just not tied to a parent.
    if (GtkWindow* workbench = workbench_of(self)) gtk_window_set_transient_for(GTK_WINDOW(dialog), workbench);
    gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace

void corvane_interface_actions_snippet_actions_action_append(GSimpleAction*, GVariant*, gpointer self) {
    auto unit = corvane::adopt(corvane_interface_intelli_sense_code_unit_new());
    open_dialog(self, _("Append snippet"), unit.get());
}

void corvane_interface_actions_snippet_actions_action_update(GSimpleAction*, GVariant*, gpointer self) {
    Workspace* workspace = workspace_of(self);
    CodeUnit* unit = workspace ? selected_snippet(workspace) : nullptr;
    if (unit) open_dialog(self, _("Edit snippet"), unit);
}

// Deleting cannot be undone: it is asked first, "Cancel" being the default answer.
void corvane_interface_actions_snippet_actions_action_delete(GSimpleAction*, GVariant*, gpointer self) {
    Workspace* workspace = workspace_of(self);
    CodeUnit* selected = workspace ? selected_snippet(workspace) : nullptr;
    if (!selected) return;
    auto snippets = corvane::adopt(corvane_interface_contracts_ide_iworkspace_get_snippets(workspace));
    // Removal needs a GListStore, as a plain GListModel can only be read; for another kind of
    // model the command ends before the question is asked.
    if (!snippets || !G_IS_LIST_STORE(snippets.get())) return;
    // What the answer needs, held by reference because the reply comes in a callback, and the
    // workspace may close or select something else before then.
    struct Pending {
        Ref<GListModel> snippets;
        Ref<CodeUnit> unit;
    };
    auto* pending = new Pending{snippets, corvane::retain(selected)};
    corvane::CString question(g_strdup_printf(_("Delete the snippet \"%s\"?"),
                                              corvane_interface_intelli_sense_code_unit_get_trigger(selected)));
    corvane_interface_dialogs_message_box_ask_proceed(
        GTK_WIDGET(workbench_of(self)), question.get(), _("Cancel"), _("Delete"),
        [](GObject*, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
            // Answers count from 0 in the order of the labels: Cancel is 0 and Delete is 1, so any
            // other result leaves the list as it is.
            if (corvane_interface_dialogs_message_box_ask_proceed_finish(result) != 1) return;
            auto* store = G_LIST_STORE(pending->snippets.get());
            guint position = 0;
            // The position is looked up now, not when the question was asked, since the list may
            // have shifted meanwhile. The search compares pointers; a snippet that has already
            // gone is not found and nothing is removed.
            if (g_list_store_find(store, pending->unit.get(), &position)) g_list_store_remove(store, position);
        },
        pending);
}

static void corvane_interface_actions_snippet_actions_class_init(CorvaneInterfaceActionsSnippetActionsClass*) {}

static void corvane_interface_actions_snippet_actions_init(CorvaneInterfaceActionsSnippetActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "snippet", _("Snippet pane"), _("Snippet pane actions"), entries, G_N_ELEMENTS(entries));
}

CorvaneInterfaceActionsSnippetActions* corvane_interface_actions_snippet_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_SNIPPET_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_SNIPPET_ACTIONS));
}
