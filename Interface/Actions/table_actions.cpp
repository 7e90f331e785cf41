#include "Interface/Actions/table_actions.hpp"

#include <glib/gi18n-lib.h>
#include <memory>

#include "Common/ref.hpp"
#include "Interface/Contracts/ilist_actions.hpp"
#include "Interface/Contracts/iworkbench.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Helpers/main_log.hpp"
#include "Interface/Objects/Table/itable_page.hpp"
#include "Interface/Objects/Table/table_view.hpp"
#include "Interface/Objects/work_page.hpp"
#include "Interface/Shell/kapplication.hpp"

struct _CorvaneInterfaceActionsTableActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsTableActions, corvane_interface_actions_table_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

namespace {

using corvane::Ref;
using View = CorvaneInterfaceObjectsTableView;
using TablePage = CorvaneInterfaceObjectsITablePage;

GtkWidget* workbench_of(gpointer group) {
    auto* app = corvane_interface_actions_actions_base_get_app(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(group));
    if (!app) app = corvane_interface_kapplication_get_singleton();
    return GTK_WIDGET(corvane_interface_kapplication_get_workbench(app));
}

// The table editor showing in the current workspace, found anew at every activation; NULL otherwise.
View* current_view(gpointer group) {
    GtkWidget* workbench = workbench_of(group);
    if (!workbench || !CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKBENCH(workbench)) return nullptr;
    auto* workspace = corvane_interface_contracts_ide_iworkbench_get_workspace(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKBENCH(workbench));
    auto* sheet = workspace ? corvane_interface_contracts_ide_iworkspace_get_worksheet(workspace) : nullptr;
    if (!CORVANE_INTERFACE_OBJECTS_IS_TABLE_VIEW(sheet)) {
        corvane::ui::main_log(corvane::ui::LogLevel::Warning, "table actions: the current page is no table editor");
        return nullptr;
    }
    return CORVANE_INTERFACE_OBJECTS_TABLE_VIEW(sheet);
}

// The editor's active tab when it holds rows.
TablePage* current_page(View* view) {
    GtkWidget* page = view ? corvane_interface_objects_table_view_get_active_page(view) : nullptr;
    return CORVANE_INTERFACE_OBJECTS_IS_ITABLE_PAGE(page) ? CORVANE_INTERFACE_OBJECTS_ITABLE_PAGE(page) : nullptr;
}

CorvaneInterfaceContractsIListActions* list_of(TablePage* page) { return CORVANE_INTERFACE_CONTRACTS_ILIST_ACTIONS(page); }

// Marks the editor's active tab dirty, which marks the editor modified.
void mark_dirty(View* view) {
    GtkWidget* page = corvane_interface_objects_table_view_get_active_page(view);
    if (CORVANE_INTERFACE_OBJECTS_IS_WORK_PAGE(page))
        corvane_interface_objects_work_page_make_dirty_and_event(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(page));
}

void save_activated(GSimpleAction*, GVariant*, gpointer group) {
    if (View* view = current_view(group)) corvane_interface_objects_worksheet_save(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view), nullptr, nullptr);
}

#define ROW_COMMAND(name, call, dirty)                              \
    void name##_activated(GSimpleAction*, GVariant*, gpointer group) { \
        View* view = current_view(group);                             \
        TablePage* page = current_page(view);                         \
        if (!page) return;                                            \
        call;                                                         \
        if (dirty) mark_dirty(view);                                  \
    }
ROW_COMMAND(row_append, corvane_interface_objects_itable_page_row_new_and_append(page), true)
ROW_COMMAND(row_insert, corvane_interface_objects_itable_page_row_new_and_insert(page), true)
ROW_COMMAND(row_clone, corvane_interface_objects_itable_page_row_new_and_clone(page), true)
ROW_COMMAND(rows_moveup, corvane_interface_contracts_ilist_actions_rows_move_up(list_of(page)), true)
ROW_COMMAND(rows_movedown, corvane_interface_contracts_ilist_actions_rows_move_down(list_of(page)), true)
ROW_COMMAND(rows_copy, corvane_interface_objects_itable_page_rows_copy_to_clipboard(page), false)
ROW_COMMAND(rows_cut, corvane_interface_objects_itable_page_rows_cut_to_clipboard(page), true)
ROW_COMMAND(select_all, corvane_interface_contracts_ilist_actions_rows_select_all(list_of(page)), false)
ROW_COMMAND(select_inverse, corvane_interface_contracts_ilist_actions_rows_select_inverse(list_of(page)), false)
#undef ROW_COMMAND

// The page and the editor, held until an answer or a paste comes back.
struct Held {
    Ref<View> view;
    Ref<TablePage> page;
};

void rows_delete_activated(GSimpleAction*, GVariant*, gpointer group) {
    View* view = current_view(group);
    TablePage* page = current_page(view);
    if (!page) return;
    auto* held = new Held{corvane::retain(view), corvane::retain(page)};
    GtkWidget* workbench = workbench_of(group);
    corvane_interface_dialogs_message_box_ask_proceed(
        workbench ? workbench : GTK_WIDGET(view), _("Are you sure to delete selected rows?"), _("No"), _("Yes"),
        [](GObject*, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Held> held(static_cast<Held*>(data));
            if (corvane_interface_dialogs_message_box_ask_proceed_finish(result) != 1) return;
            corvane_interface_contracts_ilist_actions_rows_delete(list_of(held->page.get()));
            mark_dirty(held->view.get());
        },
        held);
}

void rows_paste_activated(GSimpleAction*, GVariant*, gpointer group) {
    View* view = current_view(group);
    TablePage* page = current_page(view);
    if (!page) return;
    auto* held = new Held{corvane::retain(view), corvane::retain(page)};
    corvane_interface_objects_itable_page_rows_new_and_paste(
        page,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Held> held(static_cast<Held*>(data));
            // The paste reports its own failures; only rows it added change the tab.
            if (corvane_interface_objects_itable_page_rows_new_and_paste_finish(CORVANE_INTERFACE_OBJECTS_ITABLE_PAGE(source), result))
                mark_dirty(held->view.get());
        },
        held);
}

const GActionEntry entries[] = {
    {"save", save_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"row_append", row_append_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"row_insert", row_insert_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"row_clone", row_clone_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"rows_delete", rows_delete_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"rows_moveup", rows_moveup_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"rows_movedown", rows_movedown_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"rows_copy", rows_copy_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"rows_cut", rows_cut_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"rows_paste", rows_paste_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"select_all", select_all_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"select_inverse", select_inverse_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
};

}  // namespace

static void corvane_interface_actions_table_actions_class_init(CorvaneInterfaceActionsTableActionsClass*) {}

static void corvane_interface_actions_table_actions_init(CorvaneInterfaceActionsTableActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "table", _("Table designer"), _("Table designer actions"), entries,
                                                 G_N_ELEMENTS(entries));
}

CorvaneInterfaceActionsTableActions* corvane_interface_actions_table_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_TABLE_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_TABLE_ACTIONS));
}
