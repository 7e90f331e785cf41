/*
 * Edits a quoted value list as a one-column grid of text entries, by filling in four hooks of the
 * common columns dialog. On initialize the caller's text is parsed into row models; each visible
 * entry is bound to one row and copies its text there on every change. Saving reads the row models
 * and not the entries, then writes the joined list to the caller and closes. The entries are
 * recycled between rows, so the row and column an entry stands for are kept as data on the entry
 * itself.
 */
#include "Interface/Dialogs/type_values_dialog.hpp"

#include <glib/gi18n-lib.h>
#include <string>
#include <vector>

#include "Common/ref.hpp"
#include "Interface/DataGrid/igridable.hpp"
#include "Interface/Dialogs/column_list_text.hpp"
#include "Interface/Dialogs/common_columns_dialog_private.hpp"

using namespace corvane;
namespace cd = corvane::ui::columns_dialog;
using Self = CorvaneInterfaceDialogsTypeValuesDialog;
using Base = CorvaneInterfaceDialogsCommonColumnsDialog;
using Row = CorvaneProvidersContractsRowModel;

struct _CorvaneInterfaceDialogsTypeValuesDialog {
    CorvaneInterfaceDialogsCommonColumnsDialog parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceDialogsTypeValuesDialog, corvane_interface_dialogs_typevalues_dialog,
                    CORVANE_INTERFACE_DIALOGS_TYPE_COMMON_COLUMNS_DIALOG)

#define BASE(o) CORVANE_INTERFACE_DIALOGS_COMMON_COLUMNS_DIALOG(o)
#define PARENT CORVANE_INTERFACE_DIALOGS_COMMON_COLUMNS_DIALOG_CLASS(corvane_interface_dialogs_typevalues_dialog_parent_class)

namespace {

constexpr const char* kIndex = "COLUMN.INDEX";
constexpr const char* kType = "COLUMN.TYPE";
constexpr const char* kRow = "COLUMN.ROW";

// Null gives "", and "  a b " gives "a b": inner spaces stay. g_strstrip works in place, hence the
// copy.
std::string stripped(const char* text) {
    CString copy(g_strstrip(g_strdup(text ? text : "")));
    return copy.get();
}

void entry_changed_handler(GtkEditable* entry, Self*) {
    // The row is looked up on each change because the entry may have been rebound since it was
    // created. An entry bound to no row has nothing to write to.
    auto* row = static_cast<GObject*>(g_object_get_data(G_OBJECT(entry), kRow));
    if (!row || !CORVANE_PROVIDERS_CONTRACTS_IS_ROW_MODEL(row)) return;
    gint index = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(entry), kIndex));
    cd::set_text_at(CORVANE_PROVIDERS_CONTRACTS_ROW_MODEL(row), index, stripped(gtk_editable_get_text(entry)));
}

void real_initialize(Base* base, CorvaneBrennicContractsDatabaseIConnection* connection) {
    // The parent runs first, before the caller's text is read and rows are appended.
    PARENT->initialize(base, connection);
    for (const auto& value : corvane::ui::column_list::read_values(cd::caller_text(base))) {
        auto row = adopt(cd::append_row(base));
        cd::set_text_at(row.get(), 0, value);
    }
    // Leaves one entry to type into when the text held no values. append_row returns a reference
    // that the caller owns; adopt takes it and drops it at once, while the list keeps the row.
    if (g_list_model_get_n_items(G_LIST_MODEL(cd::rows(base))) == 0) adopt(cd::append_row(base));
    cd::announce_all(base);
}

void real_column_setup_handler(Base*, GtkSignalListItemFactory* factory, GtkListItem* listitem) {
    GtkWidget* entry = gtk_entry_new();
    gtk_widget_set_valign(entry, GTK_ALIGN_CENTER);
    gtk_widget_set_hexpand(entry, TRUE);
    // The changed handler receives just the entry, so the column index is copied from the factory
    // to where that handler can find it.
    g_object_set_data(G_OBJECT(entry), kIndex, g_object_get_data(G_OBJECT(factory), kIndex));
    g_object_set_data(G_OBJECT(entry), kType, g_object_get_data(G_OBJECT(factory), kType));
    gtk_list_item_set_child(listitem, entry);
}

void real_column_bind_handler(Base* base, GtkSignalListItemFactory*, GtkListItem* listitem) {
    GtkWidget* entry = gtk_list_item_get_child(listitem);
    if (!GTK_IS_EDITABLE(entry)) return;
    auto* item = G_OBJECT(gtk_list_item_get_item(listitem));
    Row* row = item && CORVANE_PROVIDERS_CONTRACTS_IS_ROW_MODEL(item) ? CORVANE_PROVIDERS_CONTRACTS_ROW_MODEL(item) : nullptr;
    // The entry owns a reference to its row. Storing the next row, or null, under the same key
    // releases the previous one through the destroy function.
    g_object_set_data_full(G_OBJECT(entry), kRow, row ? g_object_ref(row) : nullptr, row ? g_object_unref : nullptr);
    // Disconnected before the text is set, so that loading a row does not count as an edit and
    // write back into it. It also keeps a recycled entry from collecting one more handler with
    // each bind.
    g_signal_handlers_disconnect_by_func(entry, reinterpret_cast<gpointer>(entry_changed_handler), base);
    gint index = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(entry), kIndex));
    gtk_editable_set_text(GTK_EDITABLE(entry), row ? cd::text_at(row, index).c_str() : "");
    g_signal_connect(entry, "changed", G_CALLBACK(entry_changed_handler), base);
}

void real_close_and_save_data(Base* base) {
    std::vector<std::string> values;
    auto* rows = G_LIST_MODEL(cd::rows(base));
    const guint n = g_list_model_get_n_items(rows);
    for (guint i = 0; i < n; i++) {
        auto row = adopt(static_cast<Row*>(g_list_model_get_item(rows, i)));
        // Stripped here too, because values that came from the caller's text and were never edited
        // have not passed through entry_changed_handler.
        values.push_back(stripped(cd::text_at(row.get(), 0).c_str()));
    }
    // The caller is written before the window is destroyed, while the dialog's state still exists.
    cd::write_caller(base, corvane::ui::column_list::write_values(values));
    gtk_window_destroy(GTK_WINDOW(base));
}

}  // namespace

static void corvane_interface_dialogs_typevalues_dialog_class_init(CorvaneInterfaceDialogsTypeValuesDialogClass* klass) {
    auto* bc = CORVANE_INTERFACE_DIALOGS_COMMON_COLUMNS_DIALOG_CLASS(klass);
    bc->initialize = real_initialize;
    bc->column_setup_handler = real_column_setup_handler;
    bc->column_bind_handler = real_column_bind_handler;
    bc->close_and_save_data = real_close_and_save_data;
}

static void corvane_interface_dialogs_typevalues_dialog_init(Self* self) {
    // The single value column, which loading and saving address as index 0.
    cd::add_column(BASE(self), "value", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, _("Value"));
    corvane_interface_data_grid_igridable_make_grid(CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(self), cd::rows(BASE(self)), nullptr, 0);
    // Sorting takes place in this wrapper model. Saving walks the underlying rows, so a sort does
    // not change the order of the written list.
    gtk_sort_list_model_set_model(cd::collator(BASE(self)), G_LIST_MODEL(cd::rows(BASE(self))));
}

CorvaneInterfaceDialogsTypeValuesDialog* corvane_interface_dialogs_typevalues_dialog_new(GtkWidget* editable, const gchar* title) {
    g_return_val_if_fail(editable != NULL, nullptr);
    g_return_val_if_fail(title != NULL, nullptr);
    return CORVANE_INTERFACE_DIALOGS_TYPE_VALUES_DIALOG(corvane_interface_dialogs_common_columns_dialog_construct(
        CORVANE_INTERFACE_DIALOGS_TYPE_TYPE_VALUES_DIALOG, editable, title));
}
