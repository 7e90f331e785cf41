/*
 * Provides the window, cell widgets and row storage for editing another widget's text as a table,
 * and leaves turning that text into rows and back to subclasses. A subclass is constructed around
 * the caller's widget, adds columns, fills rows from `caller_text` and overrides the save step to
 * call `write_caller`. Grid cells read and write the value objects inside the rows directly, so
 * the table is the one state that the buttons, the cells and the subclasses share. Button clicks
 * and interface calls go through interface or class methods where a subclass may step in; Cancel
 * alone destroys the window directly.
 */
#include "Interface/Dialogs/common_columns_dialog.hpp"

#include <glib/gi18n-lib.h>
#include <vector>

#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Contracts/imeta_loader.hpp"
#include "Interface/Contracts/itable_actions.hpp"
#include "Interface/Contracts/itext_editable.hpp"
#include "Interface/Contracts/row_selection.hpp"
#include "Interface/DataGrid/igridable.hpp"
#include "Interface/Dialogs/common_columns_dialog_private.hpp"
#include "Interface/Helpers/main_window.hpp"
#include "Providers/Contracts/column_model.hpp"
#include "Providers/Contracts/value_boolean.hpp"
#include "Providers/Contracts/value_null.hpp"
#include "Providers/Contracts/value_string.hpp"

using namespace corvane;
namespace columns_dialog = corvane::ui::columns_dialog;
using Self = CorvaneInterfaceDialogsCommonColumnsDialog;
using Table = CorvaneProvidersContractsTableModel;
using Row = CorvaneProvidersContractsRowModel;
using Connection = CorvaneBrennicContractsDatabaseIConnection;

// The raw pointers are template children, borrowed from the template and set by
// `gtk_widget_init_template`; never unref them here. The `Ref` members are owned and live until
// finalize, so they stay usable after dispose has cleared the grid pointers.
struct CorvaneInterfaceDialogsCommonColumnsDialogPrivate {
    GtkColumnView* datagrid = nullptr;
    GtkMultiSelection* selection = nullptr;
    GtkSortListModel* collator = nullptr;
    GtkWidget* button_move_up = nullptr;
    GtkWidget* button_move_down = nullptr;
    GtkWidget* button_append = nullptr;
    GtkWidget* button_remove = nullptr;
    // Null until construct has finished creating the object, so code running in an instance init
    // gets "" from `caller_text`.
    Ref<GtkWidget> editable;
    Ref<Table> rows;
    // Null until `initialize` runs, and the interface getter and the "connection" property then
    // give null too.
    Ref<Connection> connection;
};

// Declared ahead because the type macro below names these functions before their bodies appear.
static void igridable_init(CorvaneInterfaceDataGridIGridableInterface* iface);
static void itable_actions_init(CorvaneInterfaceContractsITableActionsInterface* iface);
static void imeta_loader_init(CorvaneInterfaceContractsIMetaLoaderInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneInterfaceDialogsCommonColumnsDialog, corvane_interface_dialogs_common_columns_dialog, GTK_TYPE_WINDOW,
                        G_ADD_PRIVATE(CorvaneInterfaceDialogsCommonColumnsDialog)
                        G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_DATA_GRID_TYPE_IGRIDABLE, igridable_init)
                        G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_ITABLE_ACTIONS, itable_actions_init)
                        G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_IMETA_LOADER, imeta_loader_init))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceDialogsCommonColumnsDialog, corvane_interface_dialogs_common_columns_dialog)

#define SELF(o) CORVANE_INTERFACE_DIALOGS_COMMON_COLUMNS_DIALOG(o)
#define KLASS(o) CORVANE_INTERFACE_DIALOGS_COMMON_COLUMNS_DIALOG_GET_CLASS(o)

namespace {

// Keys for data attached to objects. Index and type sit on a column's factory and are copied to
// each of its cells at setup; the row is attached to the cell at each bind.
constexpr const char* kIndex = "COLUMN.INDEX";
constexpr const char* kType = "COLUMN.TYPE";
constexpr const char* kRow = "COLUMN.ROW";

// Ids start at 1 because GObject reserves 0.
enum { PROP_0, PROP_GRID, PROP_MODEL_TABLE, PROP_MODEL_SELECTION, PROP_CONNECTION, N_PROPS };

// A key that was never set reads as 0, the same as a stored 0. Column 0 therefore works although
// its index is stored as a null pointer, but a forgotten index silently means the first column.
gint data_int(gpointer object, const char* key) { return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(object), key)); }

// Returns a borrowed row, or null for a cell that has not been bound or was bound without a row;
// the cell's data holds the reference.
Row* row_of(gpointer widget) {
    auto* row = static_cast<GObject*>(g_object_get_data(G_OBJECT(widget), kRow));
    return row && CORVANE_PROVIDERS_CONTRACTS_IS_ROW_MODEL(row) ? CORVANE_PROVIDERS_CONTRACTS_ROW_MODEL(row) : nullptr;
}

// Writes a click straight into the row's boolean value object. The row is looked up at click time
// because cells are reused for different rows.
void check_toggled_handler(GtkCheckButton* button, Self*) {
    Row* row = row_of(button);
    if (!row) return;
    auto value = adopt(corvane_providers_contracts_row_model_get_value_at(row, data_int(button, kIndex)));
    // A value that is NULL or of another kind is left alone, so the tick would show without being
    // stored. Rows need a real boolean in such columns first, which `append_row` and `set_bool_at`
    // provide.
    if (CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_BOOLEAN(value.get()))
        corvane_providers_contracts_value_boolean_set_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_BOOLEAN(value.get()),
                                                               gtk_check_button_get_active(button));
}

// This is where the connection gets stored, so an override of `initialize` has to chain up or
// `get_connection` keeps returning null.
void real_initialize(Self* self, Connection* connection) { priv(self)->connection = retain(connection); }

// Runs when a cell is created, not for each row, so it may set only what depends on the column.
// Anything that depends on the row belongs in the bind handler.
void real_column_setup_handler(Self*, GtkSignalListItemFactory* factory, GtkListItem* listitem) {
    GtkWidget* cell;
    if (data_int(factory, kType) == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN) {
        cell = gtk_check_button_new();
        gtk_widget_set_halign(cell, GTK_ALIGN_CENTER);
        gtk_widget_set_valign(cell, GTK_ALIGN_CENTER);
    } else {
        cell = gtk_label_new("");
        gtk_label_set_xalign(GTK_LABEL(cell), 0);
    }
    // Copies the stored pointers as they are; they hold plain integers, so there is no ownership
    // to pass on.
    g_object_set_data(G_OBJECT(cell), kIndex, g_object_get_data(G_OBJECT(factory), kIndex));
    g_object_set_data(G_OBJECT(cell), kType, g_object_get_data(G_OBJECT(factory), kType));
    gtk_list_item_set_child(listitem, cell);
}

// Chooses by the kind of widget rather than by the stored type, so a subclass that sets up another
// widget still gets its row attached here and can chain up before filling the cell itself.
void real_column_bind_handler(Self* self, GtkSignalListItemFactory*, GtkListItem* listitem) {
    GtkWidget* cell = gtk_list_item_get_child(listitem);
    if (!cell) return;
    auto* item = G_OBJECT(gtk_list_item_get_item(listitem));
    Row* row = item && CORVANE_PROVIDERS_CONTRACTS_IS_ROW_MODEL(item) ? CORVANE_PROVIDERS_CONTRACTS_ROW_MODEL(item) : nullptr;
    // The list item only lends the row, so the cell takes its own reference. Storing the next row,
    // or null, releases the previous one.
    g_object_set_data_full(G_OBJECT(cell), kRow, row ? g_object_ref(row) : nullptr, row ? g_object_unref : nullptr);
    gint index = data_int(cell, kIndex);
    if (GTK_IS_CHECK_BUTTON(cell)) {
        // The order matters: disconnect, set the state, connect again. Otherwise showing a row's
        // value would run the handler as if the user had clicked, and a reused cell would gain one
        // more handler with each bind.
        g_signal_handlers_disconnect_by_func(cell, reinterpret_cast<gpointer>(check_toggled_handler), self);
        gtk_check_button_set_active(GTK_CHECK_BUTTON(cell), row && columns_dialog::bool_at(row, index));
        g_signal_connect(cell, "toggled", G_CALLBACK(check_toggled_handler), self);
    } else if (GTK_IS_LABEL(cell)) {
        gtk_label_set_text(GTK_LABEL(cell), row ? columns_dialog::text_at(row, index).c_str() : "");
    }
}

// Destroying the window drops GTK's own reference, so `self` may be gone on return. An override
// reads the rows and writes the caller's text first and chains up last.
void real_close_and_save_data(Self* self) { gtk_window_destroy(GTK_WINDOW(self)); }

// Removes the selected rows by identity, so a sorted view removes what the user selected.
void dialog_rows_delete(CorvaneInterfaceContractsITableActions* actions) {
    auto* self = SELF(actions);
    auto* p = priv(self);
    auto* model = GTK_SELECTION_MODEL(p->selection);
    // Rows are collected with references before anything is removed, because each removal shifts
    // the positions after it. With positions 1 and 2 selected, removing the first moves the other
    // to 1, and a lookup at 2 would then hit the wrong row or none.
    std::vector<Ref<Row>> chosen;
    for (guint pos : corvane::ui::selected_positions(model))
        chosen.push_back(adopt(static_cast<Row*>(g_list_model_get_item(G_LIST_MODEL(model), pos))));
    if (chosen.empty()) return;
    gtk_selection_model_unselect_all(model);
    for (auto& row : chosen) corvane_providers_contracts_table_model_delete(p->rows.get(), row.get());
}

// Moving rows follows the rows' own order, which a sorted view does not show: the move buttons work
// while the view is unsorted.
void sorter_changed_handler(GtkSorter* sorter, GtkSorterChange, Self* self) {
    // The order is NONE only while no column header is sorting, so the buttons come back once the
    // user clears the sort.
    bool unsorted = gtk_sorter_get_order(sorter) == GTK_SORTER_ORDER_NONE;
    gtk_widget_set_sensitive(priv(self)->button_move_up, unsorted);
    gtk_widget_set_sensitive(priv(self)->button_move_down, unsorted);
}

// Goes through the interface rather than a local function, so an implementation supplied by a
// subclass is the one that runs.
void button_move_up_clicked_handler(GtkButton*, Self* self) {
    corvane_interface_contracts_itable_actions_rows_move_up(CORVANE_INTERFACE_CONTRACTS_ITABLE_ACTIONS(self));
}
void button_move_down_clicked_handler(GtkButton*, Self* self) {
    corvane_interface_contracts_itable_actions_rows_move_down(CORVANE_INTERFACE_CONTRACTS_ITABLE_ACTIONS(self));
}
// `append_row` hands back a new reference that is not needed here; adopting it releases it at
// once, while the row stays in the table.
void button_append_clicked_handler(GtkButton*, Self* self) { adopt(columns_dialog::append_row(self)); }
void button_remove_clicked_handler(GtkButton*, Self* self) {
    corvane_interface_contracts_itable_actions_rows_delete(CORVANE_INTERFACE_CONTRACTS_ITABLE_ACTIONS(self));
}
// Bypasses `close_and_save_data` on purpose: a subclass override of that method writes to the
// caller's widget.
void button_cancel_clicked_handler(GtkButton*, Self* self) { gtk_window_destroy(GTK_WINDOW(self)); }
void button_apply_clicked_handler(GtkButton*, Self* self) { corvane_interface_dialogs_common_columns_dialog_close_and_save_data(self); }

}  // namespace

// Cell setup and binding are forwarded to the class methods, so overriding those in a subclass is
// enough and the interface need not be implemented again.
static void igridable_init(CorvaneInterfaceDataGridIGridableInterface* iface) {
    iface->get_grid = [](CorvaneInterfaceDataGridIGridable* g) { return priv(SELF(g))->datagrid; };
    iface->column_setup_handler = [](CorvaneInterfaceDataGridIGridable* g, GtkSignalListItemFactory* f, GtkListItem* i) {
        KLASS(g)->column_setup_handler(SELF(g), f, i);
    };
    iface->column_bind_handler = [](CorvaneInterfaceDataGridIGridable* g, GtkSignalListItemFactory* f, GtkListItem* i) {
        KLASS(g)->column_bind_handler(SELF(g), f, i);
    };
}

// Only these three entries are replaced. The row moves keep whatever the interface installs by
// default, or what a subclass puts there.
static void itable_actions_init(CorvaneInterfaceContractsITableActionsInterface* iface) {
    iface->get_model_table = [](CorvaneInterfaceContractsITableActions* a) { return priv(SELF(a))->rows.get(); };
    iface->get_model_selection = [](CorvaneInterfaceContractsITableActions* a) { return priv(SELF(a))->selection; };
    iface->rows_delete = dialog_rows_delete;
}

// The connection is lent, not handed over; a caller that needs it beyond the dialog's life takes
// its own reference.
static void imeta_loader_init(CorvaneInterfaceContractsIMetaLoaderInterface* iface) {
    iface->get_connection = [](CorvaneInterfaceContractsIMetaLoader* l) { return priv(SELF(l))->connection.get(); };
}

// `g_value_set_object` takes its own reference and accepts null, so reading "grid" or
// "model-selection" after dispose gives null instead of a dead widget.
static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* p = priv(SELF(obj));
    switch (id) {
    case PROP_GRID: g_value_set_object(value, p->datagrid); break;
    case PROP_MODEL_TABLE: g_value_set_object(value, p->rows.get()); break;
    case PROP_MODEL_SELECTION: g_value_set_object(value, p->selection); break;
    case PROP_CONNECTION: g_value_set_object(value, p->connection.get()); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

// GObject may run dispose more than once, and clearing pointers is harmless when repeated. The
// `Ref` members are deliberately left for finalize.
static void dispose(GObject* obj) {
    // The window's own dispose takes its widgets down; the template keeps its references until
    // finalize. (GTK 4.8 cannot dispose the template of a subclass instance.) From here on the dialog
    // has no grid, which work still running when it closed can tell.
    auto* p = priv(SELF(obj));
    p->datagrid = nullptr;
    p->selection = nullptr;
    p->collator = nullptr;
    G_OBJECT_CLASS(corvane_interface_dialogs_common_columns_dialog_parent_class)->dispose(obj);
}

// GObject runs no C++ destructors, so the private struct is destroyed by hand to release the
// caller's widget, the rows and the connection. Nothing may use `priv` after this.
static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_interface_dialogs_common_columns_dialog_parent_class)->finalize(obj);
}

static void corvane_interface_dialogs_common_columns_dialog_class_init(CorvaneInterfaceDialogsCommonColumnsDialogClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->dispose = dispose;
    oc->finalize = finalize;
    // Defaults that subclasses replace in their own class init, which runs after this one.
    klass->initialize = real_initialize;
    klass->column_setup_handler = real_column_setup_handler;
    klass->column_bind_handler = real_column_bind_handler;
    klass->close_and_save_data = real_close_and_save_data;
    // Overriding works only for properties that an implemented interface already declares under
    // the same name, so these strings have to follow the interfaces.
    g_object_class_override_property(oc, PROP_GRID, "grid");
    g_object_class_override_property(oc, PROP_MODEL_TABLE, "model-table");
    g_object_class_override_property(oc, PROP_MODEL_SELECTION, "model-selection");
    g_object_class_override_property(oc, PROP_CONNECTION, "connection");

    auto* wc = GTK_WIDGET_CLASS(klass);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Dialogs/columns.ui");
    // Each name is both the private field and the object id looked up in the template, so renaming
    // a field means renaming the id in columns.ui as well.
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceDialogsCommonColumnsDialog, datagrid);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceDialogsCommonColumnsDialog, selection);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceDialogsCommonColumnsDialog, collator);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceDialogsCommonColumnsDialog, button_move_up);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceDialogsCommonColumnsDialog, button_move_down);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceDialogsCommonColumnsDialog, button_append);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceDialogsCommonColumnsDialog, button_remove);
    // The template finds handlers by these function names, so a renamed handler has to be renamed
    // in columns.ui too.
    gtk_widget_class_bind_template_callback(wc, button_move_up_clicked_handler);
    gtk_widget_class_bind_template_callback(wc, button_move_down_clicked_handler);
    gtk_widget_class_bind_template_callback(wc, button_append_clicked_handler);
    gtk_widget_class_bind_template_callback(wc, button_remove_clicked_handler);
    gtk_widget_class_bind_template_callback(wc, button_cancel_clicked_handler);
    gtk_widget_class_bind_template_callback(wc, button_apply_clicked_handler);
}

// Construction comes first: the struct has C++ members and default initialisers, and running it
// after the template is set up would wipe the bound widget pointers.
static void corvane_interface_dialogs_common_columns_dialog_init(Self* self) {
    corvane::priv_construct(priv(self));
    gtk_widget_init_template(GTK_WIDGET(self));
    auto* p = priv(self);
    // The table is not attached to the grid here; a subclass does that through `collator` when its
    // columns are ready.
    p->rows = adopt(corvane_providers_contracts_table_model_new());
    // Tied to the dialog's lifetime, so a sorter that outlives the dialog cannot call the handler
    // with a dead `self`.
    g_signal_connect_object(gtk_column_view_get_sorter(p->datagrid), "changed", G_CALLBACK(sorter_changed_handler), self,
                            GConnectFlags(0));
}

// Subclasses pass their own type here to get the shared set-up. The result is null if the type
// does not derive from this dialog or an argument is null. GTK holds the first reference to a
// window until it is destroyed, so callers do not unref the result.
CorvaneInterfaceDialogsCommonColumnsDialog* corvane_interface_dialogs_common_columns_dialog_construct(GType object_type,
                                                                                                    GtkWidget* editable,
                                                                                                    const gchar* title) {
    g_return_val_if_fail(g_type_is_a(object_type, CORVANE_INTERFACE_DIALOGS_TYPE_COMMON_COLUMNS_DIALOG), nullptr);
    g_return_val_if_fail(editable != NULL, nullptr);
    g_return_val_if_fail(title != NULL, nullptr);
    auto* self = SELF(g_object_new(object_type, nullptr));
    gtk_window_set_title(GTK_WINDOW(self), title);
    if (GtkWindow* main = corvane::ui::main_window()) gtk_window_set_transient_for(GTK_WINDOW(self), main);
    // Keeps the widget alive while the dialog is open, so the result can still be written even if
    // its own window has gone.
    priv(self)->editable = retain(editable);
    return self;
}

CorvaneInterfaceDialogsCommonColumnsDialog* corvane_interface_dialogs_common_columns_dialog_new(GtkWidget* editable,
                                                                                              const gchar* title) {
    return corvane_interface_dialogs_common_columns_dialog_construct(CORVANE_INTERFACE_DIALOGS_TYPE_COMMON_COLUMNS_DIALOG,
                                                                     editable, title);
}

// Call this after construction; a null connection is refused with a warning and the class method
// does not run.
void corvane_interface_dialogs_common_columns_dialog_initialize(Self* self, Connection* connection) {
    g_return_if_fail(CORVANE_INTERFACE_DIALOGS_IS_COMMON_COLUMNS_DIALOG(self));
    g_return_if_fail(connection != NULL);
    KLASS(self)->initialize(self, connection);
}

void corvane_interface_dialogs_common_columns_dialog_close_and_save_data(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_DIALOGS_IS_COMMON_COLUMNS_DIALOG(self));
    KLASS(self)->close_and_save_data(self);
}

namespace corvane::ui::columns_dialog {

CorvaneProvidersContractsTableModel* rows(Dialog* self) { return priv(self)->rows.get(); }
GtkSortListModel* collator(Dialog* self) { return priv(self)->collator; }
GtkWidget* button_append(Dialog* self) { return priv(self)->button_append; }
GtkWidget* button_remove(Dialog* self) { return priv(self)->button_remove; }

// GtkEditable is tried first here and in `write_caller`, so a widget that implements both is read
// and written through the same interface. The GTK text is borrowed, while the ITextEditable text
// is owned and freed by `CString`.
std::string caller_text(Dialog* self) {
    GtkWidget* editable = priv(self)->editable.get();
    if (GTK_IS_EDITABLE(editable)) return str_or(gtk_editable_get_text(GTK_EDITABLE(editable)));
    if (CORVANE_INTERFACE_CONTRACTS_IS_ITEXT_EDITABLE(editable)) {
        CString text(corvane_interface_contracts_itext_editable_get_text(CORVANE_INTERFACE_CONTRACTS_ITEXT_EDITABLE(editable)));
        return str_or(text.get());
    }
    return "";
}

bool write_caller(Dialog* self, const std::string& text) {
    GtkWidget* editable = priv(self)->editable.get();
    if (GTK_IS_EDITABLE(editable)) {
        gtk_editable_set_text(GTK_EDITABLE(editable), text.c_str());
        return true;
    }
    if (CORVANE_INTERFACE_CONTRACTS_IS_ITEXT_EDITABLE(editable)) {
        corvane_interface_contracts_itext_editable_set_text(CORVANE_INTERFACE_CONTRACTS_ITEXT_EDITABLE(editable), text.c_str());
        return true;
    }
    return false;
}

// Columns are addressed by the order of these calls: the first one added is index 0 in `text_at`,
// `bool_at` and their setters. Add them all before the first `append_row`, which fills one value
// per column present at that moment.
void add_column(Dialog* self, const char* name, CorvaneProvidersContractsDataType type, const char* title) {
    auto column = adopt(corvane_providers_contracts_column_model_new_full(name, type));
    corvane_providers_contracts_column_model_set_title(column.get(), title);
    gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_providers_contracts_table_model_get_columns(rows(self))),
                                column.get());
}

void announce_all(Dialog* self) {
    guint n = g_list_model_get_n_items(G_LIST_MODEL(rows(self)));
    // Reports the whole range as replaced by the same number of rows: three rows give (0, 3, 3),
    // so the count stays the same while views fetch everything again. An empty table sends
    // nothing.
    if (n > 0) g_list_model_items_changed(G_LIST_MODEL(rows(self)), 0, n, n);
}

// NULL, a missing value and an empty string all come back as "", so callers cannot tell them
// apart. Values of other kinds are given in their printed form.
std::string text_at(Row* row, gint index) {
    auto value = adopt(corvane_providers_contracts_row_model_get_value_at(row, index));
    if (!value || CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_NULL(value.get())) return "";
    if (CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_STRING(value.get()))
        return str_or(corvane_providers_contracts_value_string_get_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_STRING(value.get())));
    CString text(corvane_providers_contracts_value_object_to_string(value.get()));
    return str_or(text.get());
}

// An existing string value is changed in place, so whoever holds that object sees the new text. A
// NULL or another kind is replaced by a new string value. The column's type is not checked, so the
// caller picks the matching setter.
void set_text_at(Row* row, gint index, const std::string& text) {
    auto value = adopt(corvane_providers_contracts_row_model_get_value_at(row, index));
    if (CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_STRING(value.get())) {
        corvane_providers_contracts_value_string_set_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_STRING(value.get()), text.c_str());
        return;
    }
    auto fresh = adopt(corvane_providers_contracts_value_string_new(text.c_str()));
    corvane_providers_contracts_row_model_set_value_at(row, index, CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(fresh.get()));
}

// NULL, a missing value or a value of another kind counts as false, which is why such a cell shows
// an empty check box.
bool bool_at(Row* row, gint index) {
    auto value = adopt(corvane_providers_contracts_row_model_get_value_at(row, index));
    return CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_BOOLEAN(value.get()) &&
           corvane_providers_contracts_value_boolean_get_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_BOOLEAN(value.get()));
}

// Unlike a click on the check box, this also works on NULL, because it puts a new boolean value in
// the row.
void set_bool_at(Row* row, gint index, bool value) {
    auto current = adopt(corvane_providers_contracts_row_model_get_value_at(row, index));
    if (CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_BOOLEAN(current.get())) {
        corvane_providers_contracts_value_boolean_set_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_BOOLEAN(current.get()), value);
        return;
    }
    auto fresh = adopt(corvane_providers_contracts_value_boolean_new(value));
    corvane_providers_contracts_row_model_set_value_at(row, index, CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(fresh.get()));
}

// Gives each value the kind its column needs, so later edits can change it in place. With a text
// and a boolean column the new row holds "" and false. The table keeps its own hold on the row and
// the caller must release the returned reference.
Row* append_row(Dialog* self) {
    // The values are set before the row joins the table, so a view binds it complete.
    Row* row = corvane_providers_contracts_table_model_template(rows(self));
    GeeArrayList* columns = corvane_providers_contracts_table_model_get_columns(rows(self));
    gint n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(columns));
    for (gint i = 0; i < n; i++) {
        auto column = adopt(static_cast<CorvaneProvidersContractsColumnModel*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(columns), i)));
        if (corvane_providers_contracts_column_model_get_data_type(column.get()) == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN)
            set_bool_at(row, i, false);
        else
            set_text_at(row, i, "");
    }
    corvane_providers_contracts_table_model_append(rows(self), row);
    return row;
}

}  // namespace corvane::ui::columns_dialog
