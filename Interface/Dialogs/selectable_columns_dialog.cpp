/*
 * Shows a check list of names and writes the ticked ones back into the caller's text. The two
 * loaders differ in where the names come from, a table's columns or one result column of a query;
 * both append one row per name and end in finish_grid, which builds the grid and ticks the names
 * the caller already has. Saving runs the other way, from ticked rows to text, and then destroys
 * the window. The rows are held by the base class, so loading, ticking and saving all work on one
 * list. A dialog has to be constructed before it is loaded, because its two columns are declared
 * during construction.
 */
#include "Interface/Dialogs/selectable_columns_dialog.hpp"

#include <glib/gi18n-lib.h>
#include <set>
#include <string>
#include <vector>

#include "Common/ref.hpp"
#include "Interface/DataGrid/igridable.hpp"
#include "Interface/Dialogs/column_list_text.hpp"
#include "Interface/Dialogs/common_columns_dialog_private.hpp"
#include "Interface/Helpers/main_log.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"
#include "Brennic/Helpers/string_helper.hpp"

using namespace corvane;
namespace cd = corvane::ui::columns_dialog;
using Self = CorvaneInterfaceDialogsSelectableColumnsDialog;
using Base = CorvaneInterfaceDialogsCommonColumnsDialog;
using Row = CorvaneProvidersContractsRowModel;

// Adds no fields: the rows, the columns and the link to the caller are reached through the base
// class with the cd:: helpers.
struct _CorvaneInterfaceDialogsSelectableColumnsDialog {
    CorvaneInterfaceDialogsCommonColumnsDialog parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceDialogsSelectableColumnsDialog, corvane_interface_dialogs_selectable_columns_dialog,
                    CORVANE_INTERFACE_DIALOGS_TYPE_COMMON_COLUMNS_DIALOG)

#define BASE(o) CORVANE_INTERFACE_DIALOGS_COMMON_COLUMNS_DIALOG(o)

namespace {

// Cell positions within a row. They must follow the order of the add_column calls in init, where
// "selection" comes first and "column" second.
constexpr gint kSelection = 0;
constexpr gint kColumn = 1;

// Fills in the name cell only; the check cell is left for select_columns, which runs once all rows
// are there.
void append_name(Self* self, const char* name) {
    auto row = adopt(cd::append_row(BASE(self)));
    cd::set_text_at(row.get(), kColumn, name);
}

// The grid over the rows, its check column narrow, then the caller's names ticked.
void finish_grid(Self* self) {
    auto* grid = CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(self);
    if (!corvane_interface_data_grid_igridable_get_grid(grid)) return;  // closed while its query ran
    corvane_interface_data_grid_igridable_make_grid(grid, cd::rows(BASE(self)), nullptr, 0);
    gtk_sort_list_model_set_model(cd::collator(BASE(self)), G_LIST_MODEL(cd::rows(BASE(self))));
    GListModel* columns = gtk_column_view_get_columns(corvane_interface_data_grid_igridable_get_grid(grid));
    // Position 0 is the check column. g_list_model_get_item gives a reference that must be
    // released, or null when the view has no columns, hence the test below.
    auto first = adopt(static_cast<GtkColumnViewColumn*>(g_list_model_get_item(columns, 0)));
    if (first) {
        gtk_column_view_column_set_fixed_width(first.get(), 80);
        gtk_column_view_column_set_resizable(first.get(), FALSE);
        gtk_column_view_column_set_expand(first.get(), FALSE);
    }
    // Ticking comes last because select_columns visits just the rows present at the time of the
    // call.
    corvane_interface_dialogs_selectable_columns_dialog_select_columns(self);
}

// Walks the rows in the order of the underlying list, not the order the sorted grid may show. With
// rows a, b, c and a caller's text of "c,a", an unchanged dialog therefore writes a before c. A
// name in the caller's text that matches no row is not carried over, since the new text is built
// from rows alone. The text is written before the window is destroyed, as both steps use the same
// object.
void real_close_and_save_data(Base* base) {
    std::vector<std::string> names;
    auto* rows = G_LIST_MODEL(cd::rows(base));
    const guint n = g_list_model_get_n_items(rows);
    for (guint i = 0; i < n; i++) {
        auto row = adopt(static_cast<Row*>(g_list_model_get_item(rows, i)));
        if (cd::bool_at(row.get(), kSelection)) names.push_back(cd::text_at(row.get(), kColumn));
    }
    cd::write_caller(base, corvane::ui::column_list::write_names(names));
    gtk_window_destroy(GTK_WINDOW(base));
}

}  // namespace

static void corvane_interface_dialogs_selectable_columns_dialog_class_init(CorvaneInterfaceDialogsSelectableColumnsDialogClass* klass) {
    // Fills the base class's virtual slot, so saving requested through the base class reaches the
    // function above.
    CORVANE_INTERFACE_DIALOGS_COMMON_COLUMNS_DIALOG_CLASS(klass)->close_and_save_data = real_close_and_save_data;
}

static void corvane_interface_dialogs_selectable_columns_dialog_init(Self* self) {
    // Rows come from the table or the query, so the buttons for adding and removing rows are
    // hidden.
    gtk_widget_set_visible(cd::button_append(BASE(self)), FALSE);
    gtk_widget_set_visible(cd::button_remove(BASE(self)), FALSE);
    cd::add_column(BASE(self), "selection", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN, _("Selection"));
    cd::add_column(BASE(self), "column", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, _("Column"));
}

CorvaneInterfaceDialogsSelectableColumnsDialog* corvane_interface_dialogs_selectable_columns_dialog_new(GtkWidget* editable,
                                                                                                      const gchar* title) {
    g_return_val_if_fail(editable != NULL, nullptr);
    g_return_val_if_fail(title != NULL, nullptr);
    return CORVANE_INTERFACE_DIALOGS_SELECTABLE_COLUMNS_DIALOG(corvane_interface_dialogs_common_columns_dialog_construct(
        CORVANE_INTERFACE_DIALOGS_TYPE_SELECTABLE_COLUMNS_DIALOG, editable, title));
}

// Runs to the end before returning, unlike the query loader. It appends to whatever rows are
// present and clears none.
void corvane_interface_dialogs_selectable_columns_dialog_load_with_table(Self* self, CorvaneBrennicMetaModelMetaTable* table) {
    g_return_if_fail(CORVANE_INTERFACE_DIALOGS_IS_SELECTABLE_COLUMNS_DIALOG(self));
    g_return_if_fail(table != NULL);
    GeeArrayList* columns = corvane_brennic_meta_model_meta_table_get_columns(table);
    gint n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(columns));
    for (gint i = 0; i < n; i++) {
        // The list hands out an owned reference, which adopt releases at the end of each pass.
        auto column = adopt(static_cast<CorvaneBrennicMetaModelMetaObject*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(columns), i)));
        if (column) append_name(self, corvane_brennic_meta_model_meta_object_get_name(column.get()));
    }
    finish_grid(self);
}

// Starts the query and returns at once; the rows are added in the completion lambda. A null
// connection or query text returns before the task exists, so in that case the callback is not
// called.
void corvane_interface_dialogs_selectable_columns_dialog_load_with_sql(Self* self, CorvaneBrennicContractsDatabaseIConnection* connection,
                                                                       const gchar* sql, gint column, GAsyncReadyCallback callback,
                                                                       gpointer user_data) {
    g_return_if_fail(CORVANE_INTERFACE_DIALOGS_IS_SELECTABLE_COLUMNS_DIALOG(self));
    g_return_if_fail(connection != NULL);
    g_return_if_fail(sql != NULL);
    // The task holds a reference to the dialog, which keeps the object alive until the query ends
    // even if its window has been closed meanwhile. That is the case finish_grid checks for.
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(corvane_interface_dialogs_selectable_columns_dialog_load_with_sql));
    // The lambda captures nothing, as a C callback requires, so the column number travels inside
    // the task's data pointer. Nothing is allocated for it, so no free function is needed.
    g_task_set_task_data(task, GINT_TO_POINTER(column), nullptr);
    corvane_brennic_contracts_database_iconnection_execute_as_model_async(
        connection, sql,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            // Takes over the reference from g_task_new that was passed as user data; it is
            // released when the lambda ends.
            auto task = adopt(static_cast<GTask*>(data));
            auto* self = CORVANE_INTERFACE_DIALOGS_SELECTABLE_COLUMNS_DIALOG(g_task_get_source_object(task.get()));
            gint column = GPOINTER_TO_INT(g_task_get_task_data(task.get()));
            Error error;
            auto table = adopt(corvane_brennic_contracts_database_iconnection_execute_as_model_finish(
                CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(source), result, error.out()));
            if (!table) {
                corvane::ui::main_log(corvane::ui::LogLevel::Error, "query data failed: %s", corvane::CString(corvane_brennic_helpers_string_helper_sentence(error ? error->message : "")).get());
            } else {
                std::string scratch;
                const guint n = g_list_model_get_n_items(G_LIST_MODEL(table.get()));
                for (guint i = 0; i < n; i++) {
                    auto text = corvane::dravon::table_model_cell_text(table.get(), i, guint(column), scratch);
                    // A cell without text still gets a row, with an empty name. The temporary
                    // string lives until append_name returns, so its pointer is valid for the
                    // whole call.
                    append_name(self, text ? std::string(*text).c_str() : "");
                }
            }
            // Runs after a failed query too, so the window then shows an empty grid. It precedes
            // the task's return, so the caller's callback finds the rows in place and ticked.
            finish_grid(self);
            g_task_return_boolean(task.get(), TRUE);
        },
        task);
}

void corvane_interface_dialogs_selectable_columns_dialog_load_with_sql_finish(Self* self, GAsyncResult* result) {
    g_return_if_fail(g_task_is_valid(result, self));
    // The task is completed with TRUE in both cases, so a caller learns of the end of the load but
    // not of a failed query.
    g_task_propagate_boolean(G_TASK(result), nullptr);
}

// Sets ticks and clears none: a row ticked earlier stays ticked when its name is missing from the
// text. Names are compared exactly, and if two rows hold the same wanted name both are ticked.
void corvane_interface_dialogs_selectable_columns_dialog_select_columns(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_DIALOGS_IS_SELECTABLE_COLUMNS_DIALOG(self));
    auto names = corvane::ui::column_list::read_names(cd::caller_text(BASE(self)));
    std::set<std::string> wanted(names.begin(), names.end());
    auto* rows = G_LIST_MODEL(cd::rows(BASE(self)));
    const guint n = g_list_model_get_n_items(rows);
    for (guint i = 0; i < n; i++) {
        auto row = adopt(static_cast<Row*>(g_list_model_get_item(rows, i)));
        if (wanted.count(cd::text_at(row.get(), kColumn))) cd::set_bool_at(row.get(), kSelection, true);
    }
    // The cells were changed directly on the row objects, so the change is announced once after
    // the loop rather than per row.
    cd::announce_all(BASE(self));
}
