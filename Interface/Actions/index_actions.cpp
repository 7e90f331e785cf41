#include "Interface/Actions/index_actions.hpp"

#include <glib/gi18n-lib.h>
#include <vector>
#include "Common/ref.hpp"
#include "Interface/Dialogs/input_dialog.hpp"
#include "Interface/Objects/Index/index_view.hpp"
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

void name_response(CorvaneInterfaceDialogsInputDialog*, const gchar* text, View* view) {
    if (!text || !*text) return;
    corvane_interface_objects_worksheet_set_object(SHEET(view), text);
    corvane_interface_objects_worksheet_save(SHEET(view), nullptr, nullptr);
}

void save_activated(GSimpleAction*, GVariant*, gpointer group) {
    View* view = current_index(group);
    if (!view) return;
    const char* object = corvane_interface_objects_worksheet_get_object(SHEET(view));
    if (object && *object) {
        corvane_interface_objects_worksheet_save(SHEET(view), nullptr, nullptr);
        return;
    }
    auto* dialog = corvane_interface_dialogs_input_dialog_new();
    corvane_interface_dialogs_input_dialog_initialize(dialog, _("Index name"), _("Input new index name here"), "");
    gtk_window_set_title(GTK_WINDOW(dialog), _("Corvane"));
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(view));
    if (GTK_IS_WINDOW(root)) gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(root));
    g_signal_connect_object(dialog, "response", G_CALLBACK(name_response), view, GConnectFlags(0));
    gtk_window_present(GTK_WINDOW(dialog));
}

// The element list of the editor in front, with its selection read once before any change.
struct Rows {
    GtkSelectionModel* selection = nullptr;
    GListStore* list = nullptr;
    std::vector<guint> selected;  // ascending
};

bool rows_of(gpointer group, Rows& rows) {
    View* view = current_index(group);
    GtkColumnView* columns = view ? corvane_interface_objects_index_view_get_columns(view) : nullptr;
    if (!columns) return false;
    rows.selection = gtk_column_view_get_model(columns);
    GListModel* model = nullptr;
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
}

void delete_activated(GSimpleAction*, GVariant*, gpointer group) {
    Rows rows;
    if (!rows_of(group, rows)) return;
    for (auto it = rows.selected.rbegin(); it != rows.selected.rend(); ++it) g_list_store_remove(rows.list, *it);
}

void move(gpointer group, int step) {
    Rows rows;
    if (!rows_of(group, rows) || rows.selected.empty()) return;
    const guint n = g_list_model_get_n_items(G_LIST_MODEL(rows.list));
    if (step < 0 && rows.selected.front() == 0) return;
    if (step > 0 && rows.selected.back() + 1 >= n) return;
    std::vector<guint> order = rows.selected;
    if (step > 0) order.assign(rows.selected.rbegin(), rows.selected.rend());
    for (guint p : order) {
        auto item = corvane::adopt(G_OBJECT(g_list_model_get_item(G_LIST_MODEL(rows.list), p)));
        g_list_store_remove(rows.list, p);
        g_list_store_insert(rows.list, p + step, item.get());
    }
    gtk_selection_model_unselect_all(rows.selection);
    for (guint p : rows.selected) gtk_selection_model_select_item(rows.selection, p + step, FALSE);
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
