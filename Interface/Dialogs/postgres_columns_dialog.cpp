/*
 * Turns the text of an element list into rows of seven combo boxes and writes the rows back as
 * text. Each column has one string store shared by its cells: names come from the table, the two
 * orders are filled directly, and the schema, collation and class lists arrive from the database
 * one after the other. The base dialog drives this through four overridden class functions; a
 * picked value goes straight into its row, and saving reads the rows again. Refilling a store
 * would look like an edit, so a quiet flag covers those moments.
 */
#include "Interface/Dialogs/postgres_columns_dialog.hpp"

#include <glib/gi18n-lib.h>
#include <set>
#include <string>
#include <vector>

#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Contracts/imeta_loader.hpp"
#include "Interface/DataGrid/igridable.hpp"
#include "Interface/Dialogs/column_list_text.hpp"
#include "Interface/Dialogs/common_columns_dialog_private.hpp"
#include "Interface/Dialogs/message_box.hpp"

using namespace corvane;
namespace cd = corvane::ui::columns_dialog;
namespace cl = corvane::ui::column_list;
using Self = CorvaneInterfaceDialogsPostgresColumnsDialog;
using Base = CorvaneInterfaceDialogsCommonColumnsDialog;
using Row = CorvaneProvidersContractsRowModel;
using Loader = CorvaneInterfaceContractsIMetaLoader;

namespace {
// Sizes the stores, the column table and the widths alike; it has to stay equal to the number of
// entries in the enum below.
constexpr gint kColumns = 7;
// Each value is at once the index of a store, of a row's cell and of a grid column, so a new order
// here must be followed in the column table and the widths of the init function. Code that means
// the five expanding columns counts up to ORDER_NORMAL, which is 5.
enum { NAME, COLLATION_SCHEMA, COLLATION_NAME, OPERATOR_SCHEMA, OPERATOR_CLASS, ORDER_NORMAL, ORDER_NULL };
}  // namespace

struct _CorvaneInterfaceDialogsPostgresColumnsDialog {
    CorvaneInterfaceDialogsCommonColumnsDialog parent_instance;
};

// Holds C++ members, whose constructors GObject does not run: the init function constructs it and
// finalize destroys it.
struct CorvaneInterfaceDialogsPostgresColumnsDialogPrivate {
    // Set by the _new function after construction, so the init function still sees false here.
    bool partition = false;
    // One reference each, released in finalize. The combos of a column show the same store, so
    // filling it once reaches every row.
    GtkListStore* lists[kColumns] = {};
    std::set<std::string> expressions;  // names read as SQL expressions, written back as they are
    bool quiet = false;                 // a list being refilled: its combos' changes are no edits
    // Set at dispose; the chain of fills tests it, since an answer from the database may come in
    // after that.
    bool disposed = false;
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceDialogsPostgresColumnsDialog, corvane_interface_dialogs_postgres_columns_dialog,
                                 CORVANE_INTERFACE_DIALOGS_TYPE_COMMON_COLUMNS_DIALOG)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceDialogsPostgresColumnsDialog, corvane_interface_dialogs_postgres_columns_dialog)

#define SELF(o) CORVANE_INTERFACE_DIALOGS_POSTGRES_COLUMNS_DIALOG(o)
#define BASE(o) CORVANE_INTERFACE_DIALOGS_COMMON_COLUMNS_DIALOG(o)
#define PARENT CORVANE_INTERFACE_DIALOGS_COMMON_COLUMNS_DIALOG_CLASS(corvane_interface_dialogs_postgres_columns_dialog_parent_class)

namespace {

// Read from a column's factory and copied to each combo, because the later handlers get the combo
// and not the factory.
constexpr const char* kIndex = "COLUMN.INDEX";
constexpr const char* kType = "COLUMN.TYPE";
// The row a combo shows at the moment; it changes with each bind, as list items are reused for
// other rows.
constexpr const char* kRow = "COLUMN.ROW";
// On a row: what follows the element in an exclusion list ("WITH ="), kept for writing back.
constexpr const char* kTail = "ELEMENT.TAIL";

// ---- choice lists ------------------------------------------------------------------------------

// The SQL texts of the lists that come from the database, in filling order.
struct SqlFill {
    // `list` is a column of the enum above, `code` is what the connection's inspector is asked
    // with.
    gint list;
    guint code;
};
// The position in this table is the step that travels through the asynchronous calls. The two
// schema lists use the same code but are two separate steps, since each column has a store of its
// own.
constexpr SqlFill kSqlFills[] = {{COLLATION_SCHEMA, 65}, {COLLATION_NAME, 4}, {OPERATOR_SCHEMA, 65}, {OPERATOR_CLASS, 35}};

// Gives the first text the inspector has for the code, or an empty one when there is no
// connection, no inspector or no entry. The inspector and the list are released on return, so the
// text is copied out.
std::string first_support(Self* self, guint code) {
    auto* connection = corvane_interface_contracts_imeta_loader_get_connection(CORVANE_INTERFACE_CONTRACTS_IMETA_LOADER(self));
    if (!connection) return "";
    auto inspector = adopt(corvane_brennic_contracts_database_iconnection_inspector(connection));
    if (!inspector) return "";
    gint count = 0;
    StrV list(corvane_brennic_contracts_database_iinspectable_support(inspector.get(), code, &count));
    return list && count > 0 && list.get()[0] ? list.get()[0] : "";
}

// Every row's combos show the current lists again.
void refresh_rows(Self* self) {
    // A cell bound before its value was in the store shows nothing selected; announcing the rows
    // lets it look the value up again.
    if (!priv(self)->disposed) cd::announce_all(BASE(self));
}

// Declared ahead because fill_next and fill_done call each other, one list per turn.
void fill_next(Self* self, size_t step);

// Ends one step and starts the next. The rows are refreshed before the error is looked at, so
// whatever did arrive is shown. When step 1 fails, for example, steps 2 and 3 are not started and
// both operator lists keep no entries.
void fill_done(GObject* source, GAsyncResult* result, gpointer data) {
    auto* self = SELF(source);
    // The step is packed into the pointer itself, so there is nothing to free, and step 0 arrives
    // as a null pointer.
    size_t step = GPOINTER_TO_SIZE(data);
    Error error;
    corvane_interface_contracts_imeta_loader_fill_list_store_with_sql_finish(CORVANE_INTERFACE_CONTRACTS_IMETA_LOADER(self), result,
                                                                             error.out());
    refresh_rows(self);
    if (error) {
        if (!priv(self)->disposed) {
            // The message holds the database's own words; the note copes with them because it
            // shows its text as it stands.
            CString text(g_strdup_printf(_("Failed to load meta data: %s"), error->message));
            corvane_interface_dialogs_message_box_error(GTK_WIDGET(self), text.get(), "");
        }
        return;  // the lists after it stay empty
    }
    fill_next(self, step + 1);
}

// Starts the fill of one list and returns without waiting. The chain ends at step 4, one past the
// last entry of the table, or as soon as the dialog is disposed.
void fill_next(Self* self, size_t step) {
    if (step >= G_N_ELEMENTS(kSqlFills) || priv(self)->disposed) return;
    auto* p = priv(self);
    std::string sql = first_support(self, kSqlFills[step].code);
    // Clearing a list unselects the combos showing one of its entries: that is no edit of the row.
    p->quiet = true;
    corvane_interface_contracts_imeta_loader_fill_list_store_with_sql_async(CORVANE_INTERFACE_CONTRACTS_IMETA_LOADER(self),
                                                                            p->lists[kSqlFills[step].list], sql.c_str(), 0, TRUE,
                                                                            fill_done, GSIZE_TO_POINTER(step));
    // Lowered as soon as the call returns, not when the answer comes: edits the user makes while
    // the database is working still reach the rows.
    p->quiet = false;
}

void real_initialize(Base* base, CorvaneBrennicContractsDatabaseIConnection* connection) {
    // Goes first because it is the one place where the connection is handed on; first_support
    // later asks the loader for it.
    PARENT->initialize(base, connection);
    auto* self = SELF(base);
    auto* p = priv(self);
    auto* loader = CORVANE_INTERFACE_CONTRACTS_IMETA_LOADER(self);
    // The orders come from the inspector itself and never fail; the lists of the database follow
    // one after the other, without holding up the window.
    p->quiet = true;
    corvane_interface_contracts_imeta_loader_fill_list_store_with_type(loader, p->lists[ORDER_NORMAL], 36, TRUE);
    corvane_interface_contracts_imeta_loader_fill_list_store_with_type(loader, p->lists[ORDER_NULL], 37, TRUE);
    p->quiet = false;
    // Lets the two orders show right away, before the first answer from the database.
    refresh_rows(self);
    fill_next(self, 0);
}

// ---- cells ------------------------------------------------------------------------------------

void combo_changed_handler(GtkComboBox* combo, Self* self) {
    // Without this test, clearing a store would write an empty text into each row whose combo lost
    // its entry.
    if (priv(self)->quiet) return;
    auto* row = static_cast<GObject*>(g_object_get_data(G_OBJECT(combo), kRow));
    if (!row || !CORVANE_PROVIDERS_CONTRACTS_IS_ROW_MODEL(row)) return;
    // Null when no entry is selected, which is stored as an empty text. Otherwise the id is the
    // shown text itself, as both come from column 0.
    const char* id = gtk_combo_box_get_active_id(combo);
    cd::set_text_at(CORVANE_PROVIDERS_CONTRACTS_ROW_MODEL(row), GPOINTER_TO_INT(g_object_get_data(G_OBJECT(combo), kIndex)),
                    id ? id : "");
}

// Setup builds an empty combo for a list item and ties it to its column's store. No row is known
// yet: the value and the change handler come with the bind. GTK marks its combo boxes as
// deprecated, hence the silenced warnings.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
void real_column_setup_handler(Base* base, GtkSignalListItemFactory* factory, GtkListItem* listitem) {
    auto* self = SELF(base);
    gint index = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(factory), kIndex));
    GtkWidget* combo = gtk_combo_box_text_new();
    gtk_widget_set_valign(combo, GTK_ALIGN_CENTER);
    // Long names end in an ellipsis instead of pushing the combo past its column.
    gtk_widget_set_hexpand(combo, TRUE);
    // The caller owns the list but not the renderers in it, so the list alone is freed.
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(combo));
    for (GList* c = cells; c; c = c->next)
        if (GTK_IS_CELL_RENDERER_TEXT(c->data)) g_object_set(c->data, "ellipsize", PANGO_ELLIPSIZE_END, "width-chars", 4, nullptr);
    g_list_free(cells);
    // Replaces the model the combo was made with. The range is tested because the index comes from
    // untyped object data and selects from an array of seven.
    if (index >= 0 && index < kColumns) gtk_combo_box_set_model(GTK_COMBO_BOX(combo), GTK_TREE_MODEL(priv(self)->lists[index]));
    // A text combo looks for ids in its own second column, but these stores have one column, so
    // the text has to serve as the id too.
    gtk_combo_box_set_id_column(GTK_COMBO_BOX(combo), 0);
    g_object_set_data(G_OBJECT(combo), kIndex, g_object_get_data(G_OBJECT(factory), kIndex));
    g_object_set_data(G_OBJECT(combo), kType, g_object_get_data(G_OBJECT(factory), kType));
    gtk_list_item_set_child(listitem, combo);
}

// Runs each time a combo gets a row to show. The order matters: the old handler goes, the value is
// selected, and the handler comes back last. Were it connected during the selection, a value
// missing from the list would be overwritten with an empty text just by being shown.
void real_column_bind_handler(Base* base, GtkSignalListItemFactory*, GtkListItem* listitem) {
    GtkWidget* combo = gtk_list_item_get_child(listitem);
    if (!GTK_IS_COMBO_BOX(combo)) return;
    auto* item = G_OBJECT(gtk_list_item_get_item(listitem));
    Row* row = item && CORVANE_PROVIDERS_CONTRACTS_IS_ROW_MODEL(item) ? CORVANE_PROVIDERS_CONTRACTS_ROW_MODEL(item) : nullptr;
    // The combo holds a reference on its row; setting the data anew releases the row it showed
    // before.
    g_object_set_data_full(G_OBJECT(combo), kRow, row ? g_object_ref(row) : nullptr, row ? g_object_unref : nullptr);
    // A reused combo still has the handler of its last bind, and without this an edit would be
    // handled twice.
    g_signal_handlers_disconnect_by_func(combo, reinterpret_cast<gpointer>(combo_changed_handler), base);
    gint index = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(combo), kIndex));
    std::string value = row ? cd::text_at(row, index) : "";
    // A value outside the list shows no entry (the row keeps it until the cell is changed).
    if (value.empty() || !gtk_combo_box_set_active_id(GTK_COMBO_BOX(combo), value.c_str()))
        gtk_combo_box_set_active(GTK_COMBO_BOX(combo), -1);
    g_signal_connect(combo, "changed", G_CALLBACK(combo_changed_handler), base);
}
G_GNUC_END_IGNORE_DEPRECATIONS

// ---- writing back ------------------------------------------------------------------------------

void real_close_and_save_data(Base* base) {
    // Rebuilds the elements in the order of the dialog's row list and hands the text to the
    // caller. Rows are passed on as they stand, the empty one added by load_table included;
    // write_elements decides what becomes of them.
    auto* self = SELF(base);
    std::vector<cl::Element> elements;
    auto* rows = G_LIST_MODEL(cd::rows(base));
    const guint n = g_list_model_get_n_items(rows);
    for (guint i = 0; i < n; i++) {
        // Getting an item gives a new reference, which is released at the end of each turn.
        auto row = adopt(static_cast<Row*>(g_list_model_get_item(rows, i)));
        cl::Element e;
        e.name = cd::text_at(row.get(), NAME);
        // Goes by the text and not by the row: if "lower(name)" was read as an expression and the
        // user picks it in another row, it is an expression there too.
        e.expression = priv(self)->expressions.count(e.name) > 0;
        e.collation_schema = cd::text_at(row.get(), COLLATION_SCHEMA);
        e.collation_name = cd::text_at(row.get(), COLLATION_NAME);
        e.operator_schema = cd::text_at(row.get(), OPERATOR_SCHEMA);
        e.operator_class = cd::text_at(row.get(), OPERATOR_CLASS);
        e.order = cd::text_at(row.get(), ORDER_NORMAL);
        e.nulls = cd::text_at(row.get(), ORDER_NULL);
        // The tail belongs to the row, so it stays when another name is picked: an element read
        // with "WITH =" keeps it.
        e.tail = str_or(static_cast<const char*>(g_object_get_data(G_OBJECT(row.get()), kTail)));
        elements.push_back(std::move(e));
    }
    // Written before the window is destroyed, as the call still needs the dialog.
    cd::write_caller(base, cl::write_elements(elements, priv(self)->partition));
    gtk_window_destroy(GTK_WINDOW(base));
}

}  // namespace

// The flag is raised before the parent's dispose, so that an answer arriving from here on leaves
// the rows alone.
static void dispose(GObject* obj) {
    priv(SELF(obj))->disposed = true;
    G_OBJECT_CLASS(corvane_interface_dialogs_postgres_columns_dialog_parent_class)->dispose(obj);
}

// The stores are plain pointers that the destructor of the private part would not release, so they
// are dropped first.
static void finalize(GObject* obj) {
    auto* p = priv(SELF(obj));
    for (auto*& list : p->lists) g_clear_object(&list);
    corvane::priv_destroy(p);
    G_OBJECT_CLASS(corvane_interface_dialogs_postgres_columns_dialog_parent_class)->finalize(obj);
}

// Of the four overrides, the initialize function alone calls the parent's version; the other three
// stand in its place.
static void corvane_interface_dialogs_postgres_columns_dialog_class_init(CorvaneInterfaceDialogsPostgresColumnsDialogClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    G_OBJECT_CLASS(klass)->finalize = finalize;
    auto* bc = CORVANE_INTERFACE_DIALOGS_COMMON_COLUMNS_DIALOG_CLASS(klass);
    bc->initialize = real_initialize;
    bc->column_setup_handler = real_column_setup_handler;
    bc->column_bind_handler = real_column_bind_handler;
    bc->close_and_save_data = real_close_and_save_data;
}

// Runs inside the construction of the object, before the partition flag is known, so the grid is
// made with seven columns and the _new function hides two afterwards. The columns have to be added
// before the grid is made from them.
static void corvane_interface_dialogs_postgres_columns_dialog_init(Self* self) {
    corvane::priv_construct(priv(self));
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    for (auto*& list : priv(self)->lists) list = gtk_list_store_new(1, G_TYPE_STRING);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_window_set_default_size(GTK_WINDOW(self), 850, 320);
    // Follows the order of the enum, as cells are read and written by position.
    const struct { const char* name; const char* title; } columns[kColumns] = {
        {"name", _("Name")},
        {"collation_schema", _("Collation schema")},
        {"collation_name", _("Collation name")},
        {"operator_schema", _("Operator schema")},
        {"operator_class", _("Operator class")},
        {"order_normal", _("Sort order")},
        {"order_null", _("Nulls order")},
    };
    for (const auto& c : columns) cd::add_column(BASE(self), c.name, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, c.title);
    // The five columns with -1 share the room left over. Of the default 850, the two orders take
    // 200, which leaves 130 for each; the floor of 120 set below lies just under that.
    const gint widths[kColumns] = {-1, -1, -1, -1, -1, 100, 100};
    auto* grid = CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(self);
    corvane_interface_data_grid_igridable_make_grid(grid, cd::rows(BASE(self)), widths, kColumns);
    // The grid is built before the window has a size: the five expanding columns start from a fifth
    // of what the two orders leave of the default width, so no name is cut to its first letters.
    GListModel* made = gtk_column_view_get_columns(corvane_interface_data_grid_igridable_get_grid(grid));
    for (guint i = 0; i < guint(ORDER_NORMAL); i++) {
        auto column = adopt(static_cast<GtkColumnViewColumn*>(g_list_model_get_item(made, i)));
        // A column without a fixed width reports -1, so the comparison catches it as well.
        if (column && gtk_column_view_column_get_fixed_width(column.get()) < 120) gtk_column_view_column_set_fixed_width(column.get(), 120);
    }
    gtk_sort_list_model_set_model(cd::collator(BASE(self)), G_LIST_MODEL(cd::rows(BASE(self))));
}

CorvaneInterfaceDialogsPostgresColumnsDialog* corvane_interface_dialogs_postgres_columns_dialog_new(GtkWidget* widget, const gchar* title,
                                                                                                  gboolean partition) {
    g_return_val_if_fail(widget != NULL, nullptr);
    g_return_val_if_fail(title != NULL, nullptr);
    // The init function has run by the time this returns, so the grid can be used below.
    auto* self = SELF(corvane_interface_dialogs_common_columns_dialog_construct(CORVANE_INTERFACE_DIALOGS_TYPE_POSTGRES_COLUMNS_DIALOG,
                                                                                widget, title));
    priv(self)->partition = partition;
    if (partition) {
        GListModel* columns = gtk_column_view_get_columns(
            corvane_interface_data_grid_igridable_get_grid(CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(self)));
        // Hides the columns at positions 5 and 6 but keeps their cells; saving still reads them
        // and tells write_elements that this is a partition list.
        for (guint i : {guint(ORDER_NORMAL), guint(ORDER_NULL)}) {
            auto column = adopt(static_cast<GtkColumnViewColumn*>(g_list_model_get_item(columns, i)));
            if (column) gtk_column_view_column_set_visible(column.get(), FALSE);
        }
    }
    gtk_widget_queue_draw(GTK_WIDGET(corvane_interface_data_grid_igridable_get_grid(CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(self))));
    return self;
}

// Fills the name store from the table, then makes rows of the caller's text. It adds to what is
// there, so a second call would repeat names and rows; it is meant to be called once for a dialog.
void corvane_interface_dialogs_postgres_columns_dialog_load_table(Self* self, CorvaneBrennicMetaModelMetaTable* table) {
    g_return_if_fail(CORVANE_INTERFACE_DIALOGS_IS_POSTGRES_COLUMNS_DIALOG(self));
    g_return_if_fail(table != NULL);
    auto* p = priv(self);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GeeArrayList* columns = corvane_brennic_meta_model_meta_table_get_columns(table);
    gint n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(columns));
    std::set<std::string> names;
    for (gint i = 0; i < n; i++) {
        auto column = adopt(static_cast<CorvaneBrennicMetaModelMetaObject*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(columns), i)));
        if (!column) continue;
        const char* name = corvane_brennic_meta_model_meta_object_get_name(column.get());
        // Remembered so that an expression spelled like a column is not offered twice.
        names.insert(name);
        gtk_list_store_insert_with_values(p->lists[NAME], nullptr, -1, 0, name, -1);
    }
    // The rows keep the order of the text. An expression that occurs in two elements enters the
    // store once, because the second insertion into the set reports that it is already there.
    for (const auto& e : cl::read_elements(cd::caller_text(BASE(self)))) {
        auto row = adopt(cd::append_row(BASE(self)));
        cd::set_text_at(row.get(), NAME, e.name);
        cd::set_text_at(row.get(), COLLATION_SCHEMA, e.collation_schema);
        cd::set_text_at(row.get(), COLLATION_NAME, e.collation_name);
        cd::set_text_at(row.get(), OPERATOR_SCHEMA, e.operator_schema);
        cd::set_text_at(row.get(), OPERATOR_CLASS, e.operator_class);
        cd::set_text_at(row.get(), ORDER_NORMAL, e.order);
        cd::set_text_at(row.get(), ORDER_NULL, e.nulls);
        // The copy belongs to the row and is freed with it.
        if (!e.tail.empty()) g_object_set_data_full(G_OBJECT(row.get()), kTail, g_strdup(e.tail.c_str()), g_free);
        // An expression is offered as a name too, so its row shows it.
        if (e.expression && p->expressions.insert(e.name).second && !names.count(e.name))
            gtk_list_store_insert_with_values(p->lists[NAME], nullptr, -1, 0, e.name.c_str(), -1);
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (g_list_model_get_n_items(G_LIST_MODEL(cd::rows(BASE(self)))) == 0) adopt(cd::append_row(BASE(self)));
    // An expression's row was added before its text was in the store, so the cells are asked to
    // look their values up again.
    cd::announce_all(BASE(self));
}
