/*
 * Answers the "content" actions with a lookup of the worksheet in front or with a debug line, and
 * changes no data itself. Instance init passes the entry table to the base setup, so the handlers
 * get the group object as user data. Those that need the worksheet walk from there through
 * application, workbench and workspace, and no result is stored between activations.
 */
#include "Interface/Actions/content_actions.hpp"

#include <glib/gi18n-lib.h>
#include "Interface/Contracts/iworkbench.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Helpers/main_log.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Objects/Content/content_view.hpp"

// The "content" group of the main window. The table-content browser's own controls do its work (the
// filter builder's "contentbuilder" actions, the grid's pager, copies and paste); these entries only
// find the browser in front, or write a debug line.
struct _CorvaneInterfaceActionsContentActions {
    // The parent must stay the first member, because GObject casts treat a pointer to this struct
    // as a pointer to its parent.
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsContentActions, corvane_interface_actions_content_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

namespace {

using corvane::ui::LogLevel;
using corvane::ui::main_log;

// The worksheet in front of the current workspace, found anew at every activation; NULL without one.
GObject* current_worksheet(gpointer group) {
    auto* app = corvane_interface_actions_actions_base_get_app(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(group));
    // A group that no manager has initialized has no application yet, so the singleton stands in
    // for it.
    if (!app) app = corvane_interface_kapplication_get_singleton();
    GtkWidget* workbench = app ? GTK_WIDGET(corvane_interface_kapplication_get_workbench(app)) : nullptr;
    // The interface is checked before the cast below, and a missing workbench ends the search
    // here.
    if (!workbench || !CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKBENCH(workbench)) return nullptr;
    auto* workspace = corvane_interface_contracts_ide_iworkbench_get_workspace(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKBENCH(workbench));
    auto* sheet = workspace ? corvane_interface_contracts_ide_iworkspace_get_worksheet(workspace) : nullptr;
    // No reference is added here and no handler releases one, so use the result within the
    // activation and do not keep it.
    return sheet ? G_OBJECT(sheet) : nullptr;
}

// Shared by the four listbox entries. The result is dropped on purpose, as the cast to void shows,
// so activating them has no visible effect.
void look_up(GSimpleAction*, GVariant*, gpointer group) { (void)current_worksheet(group); }

void copy_as_update(GSimpleAction*, GVariant*, gpointer) { main_log(LogLevel::Debug, "Content: copy data as update sql menu clicked."); }
void copy_with_columns(GSimpleAction*, GVariant*, gpointer) {
    main_log(LogLevel::Debug, "Content: copy data with column title menu clicked.");
}
void paste(GSimpleAction*, GVariant*, gpointer) { main_log(LogLevel::Debug, "Content: paste data menu clicked."); }
void page_first(GSimpleAction*, GVariant*, gpointer group) {
    GObject* sheet = current_worksheet(group);
    // The type check is false for a null pointer too, so this one test covers both no worksheet
    // and a worksheet of another kind; neither writes a log line.
    if (!CORVANE_INTERFACE_OBJECTS_IS_CONTENT_VIEW(sheet)) return;
    main_log(LogLevel::Debug, "action_data_page_first clicked: %s", gtk_widget_get_name(GTK_WIDGET(sheet)));
}
void page_previous(GSimpleAction*, GVariant*, gpointer) { main_log(LogLevel::Debug, "action_data_page_previous clicked."); }
void page_number(GSimpleAction*, GVariant*, gpointer) { main_log(LogLevel::Debug, "action_data_page_number clicked."); }
void page_next(GSimpleAction*, GVariant*, gpointer) { main_log(LogLevel::Debug, "action_data_page_next clicked."); }
void page_last(GSimpleAction*, GVariant*, gpointer) { main_log(LogLevel::Debug, "action_data_page_last clicked."); }

// None of the entries takes a parameter or keeps a state. Menus and shortcuts reach them through
// the group's prefix, as in "content.data_page_first", while the paging log lines put "action_"
// before the name.
const GActionEntry kEntries[] = {
    {"listbox-where-delete", look_up, nullptr, nullptr, nullptr, {}},
    {"listbox-where-delete-all", look_up, nullptr, nullptr, nullptr, {}},
    {"listbox-order-delete", look_up, nullptr, nullptr, nullptr, {}},
    {"listbox-order-delete-all", look_up, nullptr, nullptr, nullptr, {}},
    {"data_copy_as_update", copy_as_update, nullptr, nullptr, nullptr, {}},
    {"data_copy_with_columns", copy_with_columns, nullptr, nullptr, nullptr, {}},
    {"data_paste", paste, nullptr, nullptr, nullptr, {}},
    {"data_page_first", page_first, nullptr, nullptr, nullptr, {}},
    {"data_page_previous", page_previous, nullptr, nullptr, nullptr, {}},
    {"data_page_number", page_number, nullptr, nullptr, nullptr, {}},
    {"data_page_next", page_next, nullptr, nullptr, nullptr, {}},
    {"data_page_last", page_last, nullptr, nullptr, nullptr, {}},
};

}  // namespace

static void corvane_interface_actions_content_actions_class_init(CorvaneInterfaceActionsContentActionsClass*) {}

// The table is a constant with static lifetime, so it can be passed by pointer; its length is
// computed, and a new entry needs no count changed.
static void corvane_interface_actions_content_actions_init(CorvaneInterfaceActionsContentActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "content", _("Content view"), _("Content view actions"), kEntries,
                                                 G_N_ELEMENTS(kEntries));
}

CorvaneInterfaceActionsContentActions* corvane_interface_actions_content_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_CONTENT_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_CONTENT_ACTIONS));
}
