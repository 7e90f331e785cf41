/*
 * Takes a typed position such as "12:3" and moves a data grid to it. The constructor builds the
 * window from its template, keeps a weak pointer to the grid and shows the grid's size as a hint.
 * Ok trims the text and hands it to go_to, which splits it at the colon, has read_number parse
 * each half and turns the 1-based numbers into the 0-based ones passed to the grid view. Since the
 * grid may be gone before the user answers, go_to tests the pointer first.
 */
#include "Interface/Dialogs/goto_cell_dialog.hpp"

#include <glib/gi18n-lib.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

#include "Common/ref.hpp"
#include "Interface/DataGrid/data_grid_view.hpp"
#include "Interface/Helpers/main_window.hpp"

struct _CorvaneInterfaceDialogsGotoCellDialog {
    GtkWindow parent_instance;
    GtkEntry* goto_cell;
    CorvaneInterfaceDataGridIStorable* table;  // weak: cleared when the grid goes away
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceDialogsGotoCellDialog, corvane_interface_dialogs_goto_cell_dialog, GTK_TYPE_WINDOW)

namespace {

void button_cancel_clicked_handler(GtkButton*, CorvaneInterfaceDialogsGotoCellDialog* self) {
    gtk_window_destroy(GTK_WINDOW(self));
}

// A count from 1 made of digits only (blanks around it allowed); one too large for the type reads as
// the largest.
std::optional<guint> read_number(std::string_view text) {
    while (!text.empty() && g_ascii_isspace(text.front())) text.remove_prefix(1);
    while (!text.empty() && g_ascii_isspace(text.back())) text.remove_suffix(1);
    // Blank text is no number, so "5:" fails on its column and moves nothing.
    if (text.empty()) return std::nullopt;
    guint value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing stops at the first character that is not a digit, so "12a" and "-3" end early and
    // are refused. On overflow from_chars still consumes all the digits, so a long run of digits
    // passes this test and becomes G_MAXUINT below, while the same run followed by a letter is
    // refused here.
    if (end != text.data() + text.size()) return std::nullopt;
    if (error == std::errc::result_out_of_range) return G_MAXUINT;
    if (error != std::errc()) return std::nullopt;
    return value;
}

// "Row[:Column]", both counted from 1 (0 reads as 1); the grid goes to that cell. Text of another
// form moves nothing.
void go_to(CorvaneInterfaceDataGridIStorable* table, std::string_view text) {
    if (!table || !CORVANE_INTERFACE_DATA_GRID_IS_DATA_GRID_VIEW(table)) return;
    auto colon = text.find(':');
    // Without a colon the position is npos and substr yields the whole text.
    auto row = read_number(text.substr(0, colon));
    if (!row) return;
    gint column = -1;
    if (colon != std::string_view::npos) {
        auto value = read_number(text.substr(colon + 1));
        if (!value) return;
        // Capped before the cast: G_MAXUINT would otherwise become -1, which stands for no column
        // given.
        column = gint(std::min<guint>(*value, G_MAXINT));
        if (column > 0) --column;
    }
    // "3:2" arrives here as row 2, column 1; a typed 0 stays 0 in both places.
    corvane_interface_data_grid_data_grid_view_goto_cell(CORVANE_INTERFACE_DATA_GRID_DATA_GRID_VIEW(table),
                                                         *row > 0 ? *row - 1 : 0, column);
}

void button_apply_clicked_handler(GtkButton*, CorvaneInterfaceDialogsGotoCellDialog* self) {
    corvane::CString text(g_strstrip(g_strdup(gtk_editable_get_text(GTK_EDITABLE(self->goto_cell)))));
    // Nothing typed leaves the window open; text that go_to refuses still closes it.
    if (text.get()[0] == '\0') return;
    go_to(self->table, text.get());
    gtk_window_destroy(GTK_WINDOW(self));
}

}  // namespace

static void dispose(GObject* obj) {
    auto* self = CORVANE_INTERFACE_DIALOGS_GOTO_CELL_DIALOG(obj);
    if (self->table) {
        // GObject holds the address of this field, so it must be unregistered before the instance
        // is freed, or the grid's end would write into freed memory. Dispose can run more than
        // once; the null set below makes later runs skip this.
        g_object_remove_weak_pointer(G_OBJECT(self->table), reinterpret_cast<gpointer*>(&self->table));
        self->table = nullptr;
    }
    G_OBJECT_CLASS(corvane_interface_dialogs_goto_cell_dialog_parent_class)->dispose(obj);
}

static void corvane_interface_dialogs_goto_cell_dialog_class_init(CorvaneInterfaceDialogsGotoCellDialogClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    auto* wc = GTK_WIDGET_CLASS(klass);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Dialogs/gotocell.ui");
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceDialogsGotoCellDialog, goto_cell);
    gtk_widget_class_bind_template_callback(wc, button_cancel_clicked_handler);
    gtk_widget_class_bind_template_callback(wc, button_apply_clicked_handler);
}

static void corvane_interface_dialogs_goto_cell_dialog_init(CorvaneInterfaceDialogsGotoCellDialog* self) {
    gtk_widget_init_template(GTK_WIDGET(self));
}

CorvaneInterfaceDialogsGotoCellDialog* corvane_interface_dialogs_goto_cell_dialog_new(
    CorvaneInterfaceDataGridIStorable* table, const gchar* title) {
    g_return_val_if_fail(table != NULL, nullptr);
    g_return_val_if_fail(title != NULL, nullptr);
    corvane::CString caption(g_strdup_printf("%s - %s", title, _("Corvane")));
    auto* self = CORVANE_INTERFACE_DIALOGS_GOTO_CELL_DIALOG(
        g_object_new(CORVANE_INTERFACE_DIALOGS_TYPE_GOTO_CELL_DIALOG, "title", caption.get(), nullptr));
    self->table = table;
    g_object_add_weak_pointer(G_OBJECT(table), reinterpret_cast<gpointer*>(&self->table));
    if (GtkWindow* main = corvane::ui::main_window()) gtk_window_set_transient_for(GTK_WINDOW(self), main);
    guint rows = 0, columns = 0;
    if (auto* model = corvane_interface_data_grid_istorable_get_model(table)) {
        rows = g_list_model_get_n_items(G_LIST_MODEL(model));
        columns = guint(gee_abstract_collection_get_size(
            GEE_ABSTRACT_COLLECTION(corvane_providers_contracts_table_model_get_columns(model))));
    }
    // Stays 0:0 when the grid has no model.
    corvane::CString hint(g_strdup_printf(_("[Max sample] %u:%u"), rows, columns));
    gtk_entry_set_placeholder_text(self->goto_cell, hint.get());
    return self;
}
