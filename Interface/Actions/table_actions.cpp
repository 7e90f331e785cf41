/*
 * Carries out the commands of the table designer's action group on whichever table editor is
 * showing. A handler gets the group as its user data and walks from it to the application,
 * workbench, workspace and worksheet; the row commands then take the editor's active tab as the
 * page to act on. If that walk finds no editor or no row page, the command ends without effect.
 * The page does the row work itself, and the handlers that change rows mark the tab dirty
 * afterwards. Delete and paste finish in a callback, so they hold references to the editor and the
 * page until it runs.
 */
#include "Interface/Actions/table_actions.hpp"

#include <glib/gi18n-lib.h>
#include <memory>
#include <string>
#include <vector>

#include "Common/ref.hpp"
#include "Brennic/Meta/meta_object.hpp"
#include "Interface/Contracts/ilist_actions.hpp"
#include "Interface/Contracts/row_selection.hpp"
#include "Interface/Contracts/iworkbench.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Helpers/main_log.hpp"
#include "Interface/Objects/Table/itable_page.hpp"
#include "Interface/Objects/Table/table_view.hpp"
#include "Interface/Objects/work_page.hpp"
#include "Interface/Shell/kapplication.hpp"

// Adds no state to the base: the editor is looked up at each activation, so there is nothing here
// to keep in step with the workspace. The parent instance must stay the first member, as GObject
// casts rely on it.
struct _CorvaneInterfaceActionsTableActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsTableActions, corvane_interface_actions_table_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

namespace {

using corvane::Ref;
using View = CorvaneInterfaceObjectsTableView;
using TablePage = CorvaneInterfaceObjectsITablePage;

// The group must be an ActionsBase. The result can be null, and callers test it before use or put
// the editor in its place as a dialog's parent.
GtkWidget* workbench_of(gpointer group) {
    auto* app = corvane_interface_actions_actions_base_get_app(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(group));
    // A group that has no application set falls back to the singleton, so the commands still find
    // the workbench.
    if (!app) app = corvane_interface_kapplication_get_singleton();
    return GTK_WIDGET(corvane_interface_kapplication_get_workbench(app));
}

// The table editor showing in the current workspace, found anew at every activation; NULL otherwise.
View* current_view(gpointer group) {
    GtkWidget* workbench = workbench_of(group);
    // A missing workbench ends the search without a log line; the warning further down is for a
    // workbench whose page is something else, or which has no workspace or worksheet.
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
    // A null view gives a null page, so callers may pass the result of current_view unchecked and
    // test the page alone: a page that is not null proves that the view is not null either.
    GtkWidget* page = view ? corvane_interface_objects_table_view_get_active_page(view) : nullptr;
    return CORVANE_INTERFACE_OBJECTS_IS_ITABLE_PAGE(page) ? CORVANE_INTERFACE_OBJECTS_ITABLE_PAGE(page) : nullptr;
}

// The same object seen through its list interface, which has the selection, move and delete calls.
// No reference is taken, so the result is valid as long as the page is.
CorvaneInterfaceContractsIListActions* list_of(TablePage* page) { return CORVANE_INTERFACE_CONTRACTS_ILIST_ACTIONS(page); }

// Marks the editor's active tab dirty, which marks the editor modified.
void mark_dirty(View* view) {
    // The view must not be null here; callers have already found a page through it or hold a
    // reference to it.
    GtkWidget* page = corvane_interface_objects_table_view_get_active_page(view);
    if (CORVANE_INTERFACE_OBJECTS_IS_WORK_PAGE(page))
        corvane_interface_objects_work_page_make_dirty_and_event(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(page));
}

void save_activated(GSimpleAction*, GVariant*, gpointer group) {
    // Saving needs just the editor, not a tab with rows, so current_page is left out and the
    // command also works when the active tab is of another kind.
    if (View* view = current_view(group)) corvane_interface_objects_worksheet_save(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view), nullptr, nullptr);
}

// Generates the handler name_activated for a command that is a single call. The call is expanded
// after the page test, so it may use page and view freely, and dirty says whether the tab counts
// as modified afterwards.
#define ROW_COMMAND(name, call, dirty)                              \
    void name##_activated(GSimpleAction*, GVariant*, gpointer group) { \
        View* view = current_view(group);                             \
        TablePage* page = current_page(view);                         \
        if (!page) return;                                            \
        call;                                                         \
        if (dirty) mark_dirty(view);                                  \
    }
// Commands that add or remove rows pass true; copying and changing the selection leave the table's
// definition as it is and pass false, so they do not make the editor ask to be saved.
ROW_COMMAND(row_append, corvane_interface_objects_itable_page_row_new_and_append(page), true)
ROW_COMMAND(row_insert, corvane_interface_objects_itable_page_row_new_and_insert(page), true)
ROW_COMMAND(row_clone, corvane_interface_objects_itable_page_row_new_and_clone(page), true)
ROW_COMMAND(rows_copy, corvane_interface_objects_itable_page_rows_copy_to_clipboard(page), false)
ROW_COMMAND(rows_cut, corvane_interface_objects_itable_page_rows_cut_to_clipboard(page), true)
ROW_COMMAND(select_all, corvane_interface_contracts_ilist_actions_rows_select_all(list_of(page)), false)
ROW_COMMAND(select_inverse, corvane_interface_contracts_ilist_actions_rows_select_inverse(list_of(page)), false)
#undef ROW_COMMAND

// Whether the rows at `positions` of the column page of an existing table may move one place by
// `step`: PostgreSQL keeps the order of a table's columns, and new ones are added at the end in
// the order they have here, so only new columns move, and only among new columns.
bool movable_columns(GListModel* rows, const std::vector<guint>& positions, int step) {
    // The position is a signed 64-bit number so that row 0 moved up gives -1 and is caught by the
    // range test; in guint arithmetic it would wrap round to a huge index.
    auto is_new = [rows](gint64 at) {
        if (at < 0 || at >= gint64(g_list_model_get_n_items(rows))) return true;  // no row there: nothing is crossed
        // The list model hands out a new reference to the item, which the adopted Ref gives back
        // when the lambda returns.
        auto row = corvane::adopt(static_cast<GObject*>(g_list_model_get_item(rows, guint(at))));
        // A row counts as new while its data version is INSERT. An item that is no meta object
        // counts as not new and therefore blocks the move.
        return CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(row.get()) &&
               corvane_brennic_meta_model_meta_object_get_version(CORVANE_BRENNIC_META_MODEL_META_OBJECT(row.get())) ==
                   CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT;
    };
    // Both the row and the neighbour it would change places with must be new. With existing
    // columns at 0 to 2 and new ones at 3 and 4, moving 4 up passes, moving 3 up fails on row 2,
    // and moving 4 down passes because there is no row 5. One failing row refuses the whole move.
    for (guint p : positions)
        if (!is_new(p) || !is_new(gint64(p) + step)) return false;
    return true;
}

// Moves the selected rows of the active tab one place up (`step` -1) or down (1). The columns of an
// existing table keep their order on the server: a move that would change it is not made, and the
// user is told why (so the form never shows an order that Save would not write).
void move_rows(gpointer group, int step) {
    View* view = current_view(group);
    TablePage* page = current_page(view);
    if (!page) return;
    // The worksheet's object name tells the two cases apart: it is empty for a table not yet
    // created, whose columns may still take any order.
    const bool existing = corvane::str_or(corvane_interface_objects_worksheet_get_object(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view)))[0] != '\0';
    // The order rule applies to the column page alone; rows of the other tabs skip the check and
    // move freely.
    if (existing && corvane_interface_objects_itable_page_get_meta_type(page) == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_COLUMN) {
        GtkMultiSelection* selection = corvane_interface_contracts_ilist_actions_get_model(list_of(page));
        if (!selection) return;
        const std::vector<guint> positions = corvane::ui::selected_positions(GTK_SELECTION_MODEL(selection));
        // With nothing selected there is nothing to check or move, and leaving here also keeps the
        // tab from being marked dirty.
        if (positions.empty()) return;
        // The selection model lists the same items at the same positions as the model it wraps, so
        // the selected positions can be used on it directly.
        if (!movable_columns(G_LIST_MODEL(selection), positions, step)) {
            GtkWidget* workbench = workbench_of(group);
            corvane_interface_dialogs_message_box_information(
                workbench ? workbench : GTK_WIDGET(view), _("The columns of an existing table keep their order"),
                _("PostgreSQL cannot move a column of a table that exists. New columns are added after the others, in the order they "
                  "have here, so only new columns can be moved, and only among themselves."));
            // Leaves before the move and before mark_dirty, so a refused move changes neither the
            // rows nor the modified state.
            return;
        }
    }
    // The page moves its own selected rows, so the positions gathered above serve the check and
    // are not passed on.
    if (step < 0) corvane_interface_contracts_ilist_actions_rows_move_up(list_of(page));
    else corvane_interface_contracts_ilist_actions_rows_move_down(list_of(page));
    mark_dirty(view);
}
void rows_moveup_activated(GSimpleAction*, GVariant*, gpointer group) { move_rows(group, -1); }
void rows_movedown_activated(GSimpleAction*, GVariant*, gpointer group) { move_rows(group, 1); }

// The page and the editor, held until an answer or a paste comes back.
struct Held {
    // Strong references keep both objects alive if the editor is closed before the callback runs.
    // The struct is made with new, passed as user data, and deleted by the callback.
    Ref<View> view;
    Ref<TablePage> page;
};

// The rows a Delete takes away, as the question names them: each by its name, in list order (a row
// without one by its place), the first ten, then how many more.
std::string named_rows(GListModel* rows, const std::vector<guint>& positions) {
    // For 12 positions the text has ten names and then "and 2 more rows"; for exactly ten there is
    // no closing line. The limit keeps the question readable for a large selection.
    constexpr size_t kNamed = 10;
    std::string out;
    for (size_t i = 0; i < positions.size() && i < kNamed; i++) {
        auto row = corvane::adopt(static_cast<GObject*>(g_list_model_get_item(rows, positions[i])));
        std::string name = CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(row.get())
                               ? corvane::str_or(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(row.get())))
                               : "";
        // Both branches allocate with GLib, so the CString can free either one. Positions count
        // from 0 and the user's rows from 1: position 4 reads "(unnamed row 5)".
        corvane::CString line(name.empty() ? g_strdup_printf(_("(unnamed row %u)"), positions[i] + 1) : g_strdup(name.c_str()));
        // The line break goes before each name except the first, so the text has none at its start
        // or end.
        out += (out.empty() ? "" : "\n") + std::string(line.get());
    }
    if (positions.size() > kNamed) {
        const guint more = guint(positions.size() - kNamed);
        // The count is passed twice, once to choose the plural form of the user's language and
        // once to fill in the number.
        corvane::CString line(g_strdup_printf(g_dngettext("corvane", "and %u more row", "and %u more rows", more), more));
        out += "\n" + std::string(line.get());
    }
    return out;
}

// Asks first and deletes in the callback. The rows are remembered as objects and not as positions,
// because positions may shift while the question is open.
void rows_delete_activated(GSimpleAction*, GVariant*, gpointer group) {
    View* view = current_view(group);
    TablePage* page = current_page(view);
    if (!page) return;
    GtkMultiSelection* selection = corvane_interface_contracts_ilist_actions_get_model(list_of(page));
    if (!selection) return;
    const std::vector<guint> positions = corvane::ui::selected_positions(GTK_SELECTION_MODEL(selection));
    if (positions.empty()) return;
    // The rows asked about are the rows deleted, whatever the selection is when the answer comes.
    struct Deleting : Held {
        std::vector<Ref<GObject>> rows;
    };
    auto* held = new Deleting{{corvane::retain(view), corvane::retain(page)}, {}};
    // Each item is held by its own reference, so a row that leaves the list in the meantime stays
    // a valid object to search for.
    for (guint p : positions) held->rows.push_back(corvane::adopt(static_cast<GObject*>(g_list_model_get_item(G_LIST_MODEL(selection), p))));
    GtkWidget* workbench = workbench_of(group);
    const std::string names = named_rows(G_LIST_MODEL(selection), positions);
    // The order matters: the answer comes back as an index into this array, and the callback takes
    // 1, "Yes", as consent.
    const gchar* buttons[] = {_("No"), _("Yes")};
    corvane_interface_dialogs_message_box_ask_confirm(
        workbench ? workbench : GTK_WIDGET(view), _("Are you sure to delete selected rows?"), names.c_str(), buttons, 2,
        [](GObject*, GAsyncResult* result, gpointer data) {
            // Takes ownership at once, so every return below frees the data. It must be deleted as
            // Deleting: Held has no virtual destructor, so deleting through it would be undefined.
            std::unique_ptr<Deleting> held(static_cast<Deleting*>(data));
            // Every answer other than "Yes" leaves the rows and the selection untouched.
            if (corvane_interface_dialogs_message_box_ask_confirm_finish(result) != 1) return;
            // The model is fetched again from the held page, since the one seen when the question
            // was asked may have been replaced.
            GtkMultiSelection* selection = corvane_interface_contracts_ilist_actions_get_model(list_of(held->page.get()));
            GListModel* model = selection ? gtk_multi_selection_get_model(selection) : nullptr;
            if (!G_IS_LIST_STORE(model)) return;
            GListStore* rows = G_LIST_STORE(model);
            GtkBitset* chosen = gtk_bitset_new_empty();
            for (auto& row : held->rows) {
                guint at = 0;
                // The search compares object identity. If rows 2 and 3 were chosen and one was
                // inserted above them meanwhile, they are found at 3 and 4; a row that is gone is
                // skipped.
                if (g_list_store_find(rows, row.get(), &at)) gtk_bitset_add(chosen, at);
            }
            const bool any = !gtk_bitset_is_empty(chosen);
            GtkBitset* all = gtk_bitset_new_range(0, g_list_model_get_n_items(G_LIST_MODEL(rows)));
            // The page deletes what is selected, so the selection is first set to the chosen rows.
            // The mask covers the whole list, which also deselects the rest: with six rows and 3
            // and 4 chosen, rows 0, 1, 2 and 5 are cleared.
            if (any) gtk_selection_model_set_selection(GTK_SELECTION_MODEL(selection), chosen, all);
            gtk_bitset_unref(all);
            gtk_bitset_unref(chosen);
            // When none of the rows is left, neither the delete nor the dirty mark is made. The
            // bitsets are released before this point so that both paths free them.
            if (!any) return;
            corvane_interface_contracts_ilist_actions_rows_delete(list_of(held->page.get()));
            mark_dirty(held->view.get());
        },
        held);
}

// The paste completes later, so the editor and page are held as for a delete, though there are no
// rows to remember.
void rows_paste_activated(GSimpleAction*, GVariant*, gpointer group) {
    View* view = current_view(group);
    TablePage* page = current_page(view);
    if (!page) return;
    auto* held = new Held{corvane::retain(view), corvane::retain(page)};
    corvane_interface_objects_itable_page_rows_new_and_paste(
        page,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            // Frees the held references whether or not the paste added anything.
            std::unique_ptr<Held> held(static_cast<Held*>(data));
            // The paste reports its own failures; only rows it added change the tab.
            if (corvane_interface_objects_itable_page_rows_new_and_paste_finish(CORVANE_INTERFACE_OBJECTS_ITABLE_PAGE(source), result))
                mark_dirty(held->view.get());
        },
        held);
}

// Ties the action names to their handlers. The commands take no parameter and have no state. The
// handlers cast their user data to ActionsBase, so the group itself has to be passed as that data.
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

// Nothing is overridden, but the type definition macro refers to this function, so it has to
// exist.
static void corvane_interface_actions_table_actions_class_init(CorvaneInterfaceActionsTableActionsClass*) {}

// Runs for each new instance and gives the base the group's name, titles and entries. The titles
// are translated at this moment, so the language must be set up before the group is made.
static void corvane_interface_actions_table_actions_init(CorvaneInterfaceActionsTableActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "table", _("Table designer"), _("Table designer actions"), entries,
                                                 G_N_ELEMENTS(entries));
}

// Goes through the base's construct function with this type, which in turn runs the init above.
CorvaneInterfaceActionsTableActions* corvane_interface_actions_table_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_TABLE_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_TABLE_ACTIONS));
}
