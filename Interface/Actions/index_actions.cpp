/*
 * Edits the element list of the index editor in front and carries out the save of an index. The
 * row commands read the list and its selection into a Rows, change the list store and then mark
 * the page as edited. A save turns the editor into a plan of up to two statement batches, checks
 * that the server's index is unchanged, runs the batches one after the other and reloads the
 * editor. A shared Run carries the view, plan and task through these asynchronous steps, which
 * finish in either run_succeeded or run_failed.
 */
#include "Interface/Actions/index_actions.hpp"

#include <glib/gi18n-lib.h>
#include <memory>
#include <string>
#include <vector>
#include "Common/ref.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Objects/Index/index_view.hpp"
#include "Brennic/Helpers/statement_list.hpp"
#include "Interface/Objects/editor_cycle.hpp"

// The "index" group: the index editor's save and the row commands of its element list. Each acts on
// the index editor in front of the current workspace and does nothing when that is no index editor.
struct _CorvaneInterfaceActionsIndexActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsIndexActions, corvane_interface_actions_index_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

namespace {
using View = CorvaneInterfaceObjectsIndexView;
#define SHEET(o) CORVANE_INTERFACE_OBJECTS_WORKSHEET(o)

View* current_index(gpointer group) {
    GObject* sheet = corvane::ui::editor::current_worksheet(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(group));
    return CORVANE_INTERFACE_OBJECTS_IS_INDEX_VIEW(sheet) ? CORVANE_INTERFACE_OBJECTS_INDEX_VIEW(sheet) : nullptr;
}

// The toolbar's save is the editor's own (a new index is named first), which runs the save step.
void save_activated(GSimpleAction*, GVariant*, gpointer group) {
    if (View* view = current_index(group)) corvane_interface_objects_worksheet_save(SHEET(view), nullptr, nullptr);
}

// The element list of the editor in front, with its selection read once before any change.
struct Rows {
    GtkSelectionModel* selection = nullptr;
    GListStore* list = nullptr;
    std::vector<guint> selected;  // ascending
};

// A change of the element list is an edit of the General page: it marks the editor.
void edited(gpointer group) {
    // The page is found by walking up from the column view; if there is no work page above it,
    // nothing is marked.
    View* view = current_index(group);
    GtkColumnView* columns = view ? corvane_interface_objects_index_view_get_columns(view) : nullptr;
    GtkWidget* page = columns ? gtk_widget_get_ancestor(GTK_WIDGET(columns), CORVANE_INTERFACE_OBJECTS_TYPE_WORK_PAGE) : nullptr;
    if (page) corvane_interface_objects_work_page_make_dirty_and_event(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(page));
}

// Returns false when there is no index editor, no column view or no list store behind the
// selection. An empty selection still returns true, so commands that need rows test `selected`
// themselves. The pointers in `rows` are borrowed and meant for use within one command.
bool rows_of(gpointer group, Rows& rows) {
    View* view = current_index(group);
    GtkColumnView* columns = view ? corvane_interface_objects_index_view_get_columns(view) : nullptr;
    if (!columns) return false;
    rows.selection = gtk_column_view_get_model(columns);
    GListModel* model = nullptr;
    // g_object_get hands over a new reference, which both paths below release.
    g_object_get(rows.selection, "model", &model, nullptr);
    if (!G_IS_LIST_STORE(model)) {
        if (model) g_object_unref(model);
        return false;
    }
    rows.list = G_LIST_STORE(model);
    g_object_unref(model);  // the selection keeps it
    GtkBitset* set = gtk_selection_model_get_selection(rows.selection);
    GtkBitsetIter iter;
    guint value = 0;
    for (bool ok = gtk_bitset_iter_init_first(&iter, set, &value); ok; ok = gtk_bitset_iter_next(&iter, &value)) rows.selected.push_back(value);
    gtk_bitset_unref(set);
    return true;
}

void append_activated(GSimpleAction*, GVariant*, gpointer group) {
    Rows rows;
    if (!rows_of(group, rows)) return;
    auto item = corvane::adopt(gtk_string_object_new(""));
    g_list_store_append(rows.list, item.get());
    edited(group);
}

void delete_activated(GSimpleAction*, GVariant*, gpointer group) {
    Rows rows;
    if (!rows_of(group, rows)) return;
    if (rows.selected.empty()) return;
    // Removes from the highest position down, so the positions still to come stay valid. With 1
    // and 3 selected, removing 1 first would shift the list and make 3 point at the former row 4.
    for (auto it = rows.selected.rbegin(); it != rows.selected.rend(); ++it) g_list_store_remove(rows.list, *it);
    edited(group);
}

// Moves the selected rows by one place, up for step -1 and down for 1, keeping their order among
// themselves. If the outermost selected row is already at the edge, no row moves.
void move(gpointer group, int step) {
    Rows rows;
    if (!rows_of(group, rows) || rows.selected.empty()) return;
    const guint n = g_list_model_get_n_items(G_LIST_MODEL(rows.list));
    if (step < 0 && rows.selected.front() == 0) return;
    if (step > 0 && rows.selected.back() + 1 >= n) return;
    std::vector<guint> order = rows.selected;
    // Moving down starts with the last row. In A B C D with 1 and 2 selected, C goes to 3 and then
    // B to 2, giving A D B C. In ascending order B would land on 2 and be picked up again as row
    // 2, leaving C behind.
    if (step > 0) order.assign(rows.selected.rbegin(), rows.selected.rend());
    for (guint p : order) {
        // This reference keeps the item alive between its removal and its insertion.
        auto item = corvane::adopt(G_OBJECT(g_list_model_get_item(G_LIST_MODEL(rows.list), p)));
        g_list_store_remove(rows.list, p);
        g_list_store_insert(rows.list, p + step, item.get());
    }
    // Removing a row also drops it from the selection, so the selection is rebuilt at the new
    // positions. FALSE keeps the rows selected earlier in the loop.
    gtk_selection_model_unselect_all(rows.selection);
    for (guint p : rows.selected) gtk_selection_model_select_item(rows.selection, p + step, FALSE);
    edited(group);
}

void move_up_activated(GSimpleAction*, GVariant*, gpointer group) { move(group, -1); }
void move_down_activated(GSimpleAction*, GVariant*, gpointer group) { move(group, 1); }

const GActionEntry entries[] = {
    {"save", save_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"move-up", move_up_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"move-down", move_down_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"append", append_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"delete", delete_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
};

}  // namespace

static void corvane_interface_actions_index_actions_class_init(CorvaneInterfaceActionsIndexActionsClass*) {}

static void corvane_interface_actions_index_actions_init(CorvaneInterfaceActionsIndexActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "index", _("Index view"), _("Index view actions"), entries, G_N_ELEMENTS(entries));
}

CorvaneInterfaceActionsIndexActions* corvane_interface_actions_index_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_INDEX_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_INDEX_ACTIONS));
}

namespace {
namespace index_editor = corvane::ui::index_editor;

// Builds a null-terminated list of borrowed pointers: two strings give three entries. The source
// strings must stay alive and unchanged while the list is in use.
std::vector<const gchar*> c_list(const std::vector<std::string>& list) {
    std::vector<const gchar*> out;
    for (const auto& s : list) out.push_back(s.c_str());
    out.push_back(nullptr);
    return out;
}

// Held by the callbacks through a shared_ptr, so the view and the plan's statement strings outlive
// the function that started the save.
struct Run {
    corvane::Ref<View> view;
    index_editor::Plan plan;
    GTask* task;  // owned until it returns
};

// Ends the save before anything is shown, then sends the plan's cleanup statement if it has one.
// No callback is given for the cleanup, so the user and the task get the error that stopped the
// save.
void run_failed(std::shared_ptr<Run> run, const GError* error) {
    View* view = run->view.get();
    corvane::ui::editor::end_save(SHEET(view));
    if (!run->plan.cleanup.empty()) {
        const gchar* list[] = {run->plan.cleanup.c_str(), nullptr};
        corvane_brennic_helpers_statement_list_run(corvane_interface_objects_worksheet_get_connection(SHEET(view)), list, FALSE, nullptr, nullptr);
    }
    index_editor::show_failure(view, error);
    corvane::ui::editor::save_failed(run->task, error);
}

// The editor is marked saved and the task completed in the reload's continuation, so the caller
// hears of success after the reload, not right after the last statement.
void run_succeeded(std::shared_ptr<Run> run) {
    corvane::ui::editor::end_save(SHEET(run->view.get()));
    index_editor::reload_saved(run->view.get(), run->plan, [run] {
        corvane::ui::editor::saved(SHEET(run->view.get()));
        corvane::ui::editor::complete_task(run->task);
    });
}

}  // namespace

void corvane_interface_actions_index_actions_data_view_save(CorvaneInterfaceActionsIndexActions* self, CorvaneInterfaceObjectsIndexView* view,
                                                            GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(CORVANE_INTERFACE_ACTIONS_IS_INDEX_ACTIONS(self));
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_INDEX_VIEW(view));
    namespace editor = corvane::ui::editor;
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    corvane::Error error;
    auto run = std::make_shared<Run>(Run{corvane::retain(view), {}, task});
    bool started = editor::begin_save(SHEET(view), true, error.out());
    // No plan is made when begin_save refuses, and planned() below is then skipped as well, so the
    // error reported is the one from begin_save.
    bool made = started && index_editor::make_plan(view, run->plan, error.out());
    if (!started || !editor::planned(SHEET(view), made, error.get())) {
        editor::save_failed(task, error.get());
        return;
    }
    if (run->plan.first.empty() && run->plan.second.empty()) {
        // Nothing changed: nothing is sent.
        run_succeeded(run);
        return;
    }
    // What the save would write again must not have changed on the server meanwhile.
    if (!index_editor::unchanged_on_server(view, error.out())) {
        editor::save_failed(task, error.get());
        return;
    }
    auto first = c_list(run->plan.first);
    // An empty first batch still passes through here when the second has statements. The first
    // runs with the plan's own transaction flag, the second with true; the second starts only
    // after the first has succeeded, so a failure there comes when the first batch has already
    // run.
    editor::run_statements(GTK_WIDGET(view), corvane_interface_objects_worksheet_get_connection(SHEET(view)), first.data(), run->plan.first_in_transaction,
                                        [run](const GError* error, int) {
        if (error) {
            run_failed(run, error);
            return;
        }
        if (run->plan.second.empty()) {
            run_succeeded(run);
            return;
        }
        auto second = c_list(run->plan.second);
        corvane::ui::editor::run_statements(GTK_WIDGET(run->view.get()), corvane_interface_objects_worksheet_get_connection(SHEET(run->view.get())),
                                            second.data(), true, [run](const GError* error, int) {
            if (error) run_failed(run, error);
            else run_succeeded(run);
        });
    });
}

// Passes on the task's result and moves its error to the caller, so it is called once for each
// save.
gboolean corvane_interface_actions_index_actions_data_view_save_finish(CorvaneInterfaceActionsIndexActions* self, GAsyncResult* result,
                                                                       GError** error) {
    g_return_val_if_fail(CORVANE_INTERFACE_ACTIONS_IS_INDEX_ACTIONS(self), FALSE);
    return g_task_propagate_boolean(G_TASK(result), error);
}
