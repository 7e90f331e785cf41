/*
 * Builds the columns of a GtkColumnView from a table model and supplies the default behaviour of
 * their cells. The column builder makes one list item factory per model column, tagged through
 * object data with the column's position and kind, and gives the column a width and a sorter. When
 * GTK asks for a cell, the factory's signals pass through trampolines and public dispatchers to
 * the interface's slots: setup copies the tags from factory to cell, and bind then attaches the
 * row and shows its value. An editor created inside a cell copies the same tags and the row from
 * the cell. These object data keys are the state the steps share, so a replacement for setup has
 * to set them if it keeps the default binding.
 */
#include "Interface/DataGrid/igridable.hpp"

#include <algorithm>
#include <string>

#include "Brennic/Helpers/database_helper.hpp"
#include "Common/ref.hpp"
#include "Interface/DataGrid/grid_cell.hpp"
#include "Interface/DataGrid/grid_cells.hpp"
#include "Interface/DataGrid/istorable.hpp"
#include "Providers/Contracts/column_model.hpp"
#include "Providers/Contracts/value_binary.hpp"
#include "Providers/Contracts/value_null.hpp"

using namespace corvane;
namespace grid = corvane::quillet::grid;

using Self = CorvaneInterfaceDataGridIGridable;
using Kind = CorvaneProvidersContractsDataType;

extern "C" {
// A const array at namespace scope has internal linkage in C++ unless an earlier declaration says
// extern, so these definitions rely on the header included above. The lengths are repeated there
// and have to match. The three kinds of this group are also in the integer group, so code that
// tests both groups depends on which test comes first.
const Kind CORVANE_INTERFACE_DATA_GRID_IGRIDABLE_BOOLEANS[3] = {
    CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT8,
    CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT8};
const Kind CORVANE_INTERFACE_DATA_GRID_IGRIDABLE_INTERGERS[9] = {
    CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT8,
    CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT16,   CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32,
    CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT64,   CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT8,
    CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT16,  CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT32,
    CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT64};
const Kind CORVANE_INTERFACE_DATA_GRID_IGRIDABLE_NUMERICS[4] = {
    CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_FLOAT, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DOUBLE,
    CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DECIMAL, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_MONEY};
const Kind CORVANE_INTERFACE_DATA_GRID_IGRIDABLE_DATETIMES[5] = {
    CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATE, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIME,
    CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATETIME, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIMESPAN,
    CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIMESTAMP};
const Kind CORVANE_INTERFACE_DATA_GRID_IGRIDABLE_STRINGS[5] = {
    CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_WSTRING,
    CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_XML, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_JSON,
    CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UUID};
const Kind CORVANE_INTERFACE_DATA_GRID_IGRIDABLE_ENUMERABLES[3] = {
    CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_ENUM, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_FLAGS,
    CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_SET};
const Kind CORVANE_INTERFACE_DATA_GRID_IGRIDABLE_SPATIALS[2] = {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_GEOMETRY,
                                                                CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_GEOGRAPHY};
const Kind CORVANE_INTERFACE_DATA_GRID_IGRIDABLE_BINARIES[2] = {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BINARY,
                                                                CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BLOB};
}

// GObject is the prerequisite of the interface, so an implementing type has to derive from it. The
// macro also names the default_init function below, which fills the default slots.
G_DEFINE_INTERFACE(CorvaneInterfaceDataGridIGridable, corvane_interface_data_grid_igridable, G_TYPE_OBJECT)

namespace {

// Position and kind are stored as integers packed into the data pointer, so they own nothing and
// need no destroy function.
constexpr const char* kIndex = "COLUMN.INDEX";
constexpr const char* kType = "COLUMN.TYPE";
// Unlike the two keys above, this one holds a counted reference to the row, released when the
// entry is replaced or its widget is finalized.
constexpr const char* kRow = "COLUMN.ROW";
constexpr const char* kCurrent = "datagrid-current";

// A key that was never set reads as 0, which cannot be told apart from column position 0.
gint data_int(gpointer object, const char* key) { return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(object), key)); }

// --- Sort keys (closure expressions of the column sorters) ----------------------------------------

CorvaneProvidersContractsValueObject* value_of(CorvaneProvidersContractsRowModel* row, gint index) {
    // A null row or an item of another type yields no value, and each key function below then
    // applies its own fallback.
    if (!row || !CORVANE_PROVIDERS_CONTRACTS_IS_ROW_MODEL(row)) return nullptr;
    return corvane_providers_contracts_row_model_get_value_at(row, index);
}

// GTK calls these key functions with the list item first, then the evaluated parameter (the column
// position), then the user data. The closure takes over the returned string and frees it, so every
// path returns newly allocated text, even for an empty key.
gchar* get_string_by_index(CorvaneProvidersContractsRowModel* row, gint index, gpointer) {
    auto value = adopt(value_of(row, index));
    if (!value) return g_strdup("");
    gchar* text = corvane_providers_contracts_value_object_to_string(value.get());
    return text ? text : g_strdup("");
}

// The return type has to match the G_TYPE_INT64 declared for the expression in sorter_for, as the
// double version has to match G_TYPE_DOUBLE.
gint64 get_integer_by_index(CorvaneProvidersContractsRowModel* row, gint index, gpointer) {
    auto value = adopt(value_of(row, index));
    return grid::integer_of_value(value.get());
}

gdouble get_double_by_index(CorvaneProvidersContractsRowModel* row, gint index, gpointer) {
    auto value = adopt(value_of(row, index));
    return grid::double_of_value(value.get());
}

using Labels = std::shared_ptr<const grid::LabelOrder>;

gint64 get_rank_by_index(CorvaneProvidersContractsRowModel* row, gint index, gpointer labels) {
    auto value = adopt(value_of(row, index));
    // A missing or null value gets rank -1 without consulting the labels.
    if (!value || corvane_providers_contracts_value_object_get_is_null(value.get())) return -1;
    CString text(corvane_providers_contracts_value_object_to_string(value.get()));
    // The user data points to a heap-allocated shared_ptr, not to the label order itself, hence
    // the two steps to reach it.
    return static_cast<Labels*>(labels)->get()->rank_of(str_or(text.get()));
}

// An enum column (one with labels) sorts by the labels' order, others by the kind of their values.
GtkSorter* sorter_for(Kind kind, gint index, const Labels& labels) {
    // The closure expression takes ownership of this constant. Just one of the branches below
    // runs, so it is consumed exactly once and must not be released here.
    GtkExpression* params[1] = {gtk_constant_expression_new(G_TYPE_INT, index)};
    if (labels) {
        // The closure owns its own copy of the shared pointer and deletes it when the closure goes
        // away, so the label order lives at least as long as the sorter that uses it.
        GtkExpression* e = gtk_cclosure_expression_new(G_TYPE_INT64, nullptr, 1, params, G_CALLBACK(get_rank_by_index),
                                                       new Labels(labels),
                                                       [](gpointer data, GClosure*) { delete static_cast<Labels*>(data); });
        return GTK_SORTER(gtk_numeric_sorter_new(e));
    }
    // Integers get a 64-bit key of their own because a double cannot hold them all:
    // 9007199254740992 and 9007199254740993 would become the same double and compare as equal.
    if (grid::is_integer_kind(kind)) {
        GtkExpression* e = gtk_cclosure_expression_new(G_TYPE_INT64, nullptr, 1, params,
                                                       G_CALLBACK(get_integer_by_index), nullptr, nullptr);
        return GTK_SORTER(gtk_numeric_sorter_new(e));
    }
    if (grid::is_numeric_kind(kind)) {
        GtkExpression* e = gtk_cclosure_expression_new(G_TYPE_DOUBLE, nullptr, 1, params,
                                                       G_CALLBACK(get_double_by_index), nullptr, nullptr);
        return GTK_SORTER(gtk_numeric_sorter_new(e));
    }
    // Kinds that are neither integer nor numeric sort by their text. A GtkStringSorter ignores
    // case by default, so "abc" and "ABC" compare as equal.
    GtkExpression* e = gtk_cclosure_expression_new(G_TYPE_STRING, nullptr, 1, params, G_CALLBACK(get_string_by_index),
                                                   nullptr, nullptr);
    return GTK_SORTER(gtk_string_sorter_new(e));
}

// --- Signal trampolines: every connection goes through the public dispatchers ---------------------

void on_setup(GtkSignalListItemFactory* factory, GtkListItem* item, gpointer self) {
    corvane_interface_data_grid_igridable_column_setup_handler(static_cast<Self*>(self), factory, item);
}
void on_bind(GtkSignalListItemFactory* factory, GtkListItem* item, gpointer self) {
    corvane_interface_data_grid_igridable_column_bind_handler(static_cast<Self*>(self), factory, item);
}
// A cell is unbound before its row is dropped (and before it shows another row): see release_later.
// The list view's own widget around the cell is held the same way.
void on_unbind(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
    // An overriding setup handler may have put another widget in the list item; such a child is
    // left alone.
    GtkWidget* child = gtk_list_item_get_child(item);
    if (!CORVANE_INTERFACE_DATA_GRID_IS_GRID_CELL(child)) return;
    corvane_interface_data_grid_grid_cell_release_later(CORVANE_INTERFACE_DATA_GRID_GRID_CELL(child));
    corvane_interface_data_grid_grid_cell_release_holder_later(CORVANE_INTERFACE_DATA_GRID_GRID_CELL(child));
}
// Binding disconnects and reconnects this function by its address and self, so every connection of
// it has to use that same pair.
void on_changed(GtkEditable* sender, gpointer self) {
    corvane_interface_data_grid_igridable_editable_changed_handler(static_cast<Self*>(self), sender);
}
void on_editing(GObject* object, GParamSpec* pspec, gpointer self) {
    corvane_interface_data_grid_igridable_editable_editing_handler(static_cast<Self*>(self), object, pspec);
}
void on_enter(GtkEventControllerMotion* motion, gdouble x, gdouble y, gpointer self) {
    corvane_interface_data_grid_igridable_editable_enter_handler(static_cast<Self*>(self), motion, x, y);
}
void on_leave(GtkEventControllerMotion* motion, gpointer) {
    // Leaving does not go through a dispatcher. The class is removed whichever enter handler ran,
    // and removing a class the widget lacks does nothing.
    GtkWidget* widget = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(motion));
    if (widget) gtk_widget_remove_css_class(widget, kCurrent);
}

// --- Defaults ------------------------------------------------------------------------------------

void set_kind_class(GtkWidget* label, const char* css) {
    // Cells are reused for other rows, so the class of the previous value has to go. Only classes
    // listed by kind_classes() are removed, and a class missing from that list would stay on the
    // cell. The wanted class is skipped so that it is not dropped and added again.
    for (const char* c : grid::kind_classes())
        if (std::string_view(c) != css) gtk_widget_remove_css_class(label, c);
    gtk_widget_add_css_class(label, css);
}

// Text typed into a cell is a value of its column's kind, no longer a placeholder ("(Null)", "(Default)").
void on_typed(GtkEditable*, gpointer cell) {
    // The user data is the cell around the editor, and the class goes on that cell rather than on
    // the editable label.
    set_kind_class(GTK_WIDGET(cell), grid::kind_class(Kind(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(cell), kType)))));
}

// The editable label of a cell is made when an edit starts: it takes the cell's keys and reports
// its edits through the dispatchers.
void on_editor_created(CorvaneInterfaceDataGridGridCell* cell, GtkEditableLabel* editor, gpointer self) {
    // These two entries are packed integers, so copying the raw pointers is enough.
    g_object_set_data(G_OBJECT(editor), kIndex, g_object_get_data(G_OBJECT(cell), kIndex));
    g_object_set_data(G_OBJECT(editor), kType, g_object_get_data(G_OBJECT(cell), kType));
    auto* row = static_cast<GObject*>(g_object_get_data(G_OBJECT(cell), kRow));
    // The editor holds its own reference to the row, because cell and editor each release theirs
    // independently.
    g_object_set_data_full(G_OBJECT(editor), kRow, row ? g_object_ref(row) : nullptr, row ? g_object_unref : nullptr);
    // Connecting with an object ends the connection when that object is finalized: self for the
    // first two handlers, the cell for the last. No handler can then run with a dangling pointer.
    g_signal_connect_object(editor, "notify::editing", G_CALLBACK(on_editing), self, GConnectFlags(0));
    g_signal_connect_object(editor, "changed", G_CALLBACK(on_changed), self, GConnectFlags(0));
    // Handlers run in the order they were connected, so at first this runs after on_changed. Once
    // binding has reconnected on_changed, the order is reversed; neither handler may rely on the
    // other having run.
    g_signal_connect_object(editor, "changed", G_CALLBACK(on_typed), cell, GConnectFlags(0));
}

void real_column_setup_handler(Self* self, GtkSignalListItemFactory* factory, GtkListItem* listitem) {
    GtkWidget* cell = corvane_interface_data_grid_grid_cell_new();
    // Setup runs before any row is known, so only the column's tags are copied here; the row
    // follows at binding.
    g_object_set_data(G_OBJECT(cell), kIndex, GINT_TO_POINTER(data_int(factory, kIndex)));
    g_object_set_data(G_OBJECT(cell), kType, GINT_TO_POINTER(data_int(factory, kType)));
    g_signal_connect_object(cell, "editor-created", G_CALLBACK(on_editor_created), self, GConnectFlags(0));
    GtkEventController* motion = gtk_event_controller_motion_new();
    g_signal_connect_object(motion, "enter", G_CALLBACK(on_enter), self, GConnectFlags(0));
    g_signal_connect(motion, "leave", G_CALLBACK(on_leave), nullptr);
    // The widget takes ownership of the controller, so it is not released here.
    gtk_widget_add_controller(cell, motion);
    gtk_list_item_set_child(listitem, cell);
}

}  // namespace

// The position comes from the caller but the kind comes from the cell's own data, so the cell must
// already carry "COLUMN.TYPE". Without a row or a value the function returns before touching the
// cell.
void corvane::quillet::grid::show_cell(CorvaneInterfaceDataGridGridCell* cell, CorvaneProvidersContractsRowModel* row, gint column) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_GRID_CELL(cell));
    GtkWidget* child = GTK_WIDGET(cell);
    auto value = adopt(row ? corvane_providers_contracts_row_model_get_value_at(row, column) : nullptr);
    if (!value) return;
    auto kind = Kind(data_int(cell, kType));
    // This test comes first so that a defaulted cell shows the placeholder whatever value the row
    // holds for it.
    if (corvane_interface_data_grid_istorable_get_cell_defaulted(row, column)) {
        // A new row's cell the user has not set: the server fills it when the row is stored.
        corvane_interface_data_grid_grid_cell_set_placeholder(cell, "(Default)");
        // In each branch the class is set after the text. If filling the text makes an editor
        // report a change, on_typed applies the plain kind class, and the call here then has the
        // last word.
        set_kind_class(child, "datagrid-dbnull");
    } else if (CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_NULL(value.get())) {
        corvane_interface_data_grid_grid_cell_set_text(cell, "(Null)");
        set_kind_class(child, "datagrid-dbnull");
    } else if (CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_BINARY(value.get())) {
        // Binary values are shown as a short summary instead of their full text. The summary is
        // freed at the end of this branch.
        CString summary(corvane_brennic_helpers_database_helper_summary(value.get(), "(Null)"));
        corvane_interface_data_grid_grid_cell_set_text(cell, str_or(summary.get()));
        set_kind_class(child, grid::kind_class(kind));
    } else {
        // The new string is handed over to the cell instead of being freed here, unlike the
        // summary above.
        corvane_interface_data_grid_grid_cell_take_text(cell, corvane_providers_contracts_value_object_to_string(value.get()));
        set_kind_class(child, grid::kind_class(kind));
    }
}

namespace {

void set_row(GObject* widget, CorvaneProvidersContractsRowModel* row) {
    // The new reference is taken before the old entry is released, so storing the same row again
    // cannot drop its last reference. A null row clears the entry.
    g_object_set_data_full(widget, kRow, row ? g_object_ref(row) : nullptr, row ? g_object_unref : nullptr);
}

void real_column_bind_handler(Self* self, GtkSignalListItemFactory* factory, GtkListItem* listitem) {
    GtkWidget* child = gtk_list_item_get_child(listitem);
    if (!CORVANE_INTERFACE_DATA_GRID_IS_GRID_CELL(child)) return;
    auto* cell = CORVANE_INTERFACE_DATA_GRID_GRID_CELL(child);
    // Filling the text is no edit: the editor (while one exists) does not report it.
    GtkEditableLabel* editor = corvane_interface_data_grid_grid_cell_get_editor(cell);
    // Matches on function and self, so on_typed and the "notify::editing" handler stay connected.
    if (editor) g_signal_handlers_disconnect_by_func(editor, reinterpret_cast<gpointer>(on_changed), self);
    // The list item keeps ownership of its item, so the pointer is not adopted; set_row takes the
    // reference that is needed.
    GObject* item = G_OBJECT(gtk_list_item_get_item(listitem));
    auto* row = item && CORVANE_PROVIDERS_CONTRACTS_IS_ROW_MODEL(item) ? CORVANE_PROVIDERS_CONTRACTS_ROW_MODEL(item) : nullptr;
    // The row is replaced before the text, on the cell and on an existing editor, so that neither
    // still refers to the previous row while showing the new value.
    set_row(G_OBJECT(cell), row);
    if (editor) set_row(G_OBJECT(editor), row);
    grid::show_cell(cell, row, data_int(factory, kIndex));
    // Has to mirror the disconnect above: left out, edits made after a rebind would no longer
    // reach the changed handler.
    if (editor) g_signal_connect_object(editor, "changed", G_CALLBACK(on_changed), self, GConnectFlags(0));
}

// Empty defaults let the dispatchers call the slot without testing it for null.
void real_editable_changed_handler(Self*, GtkEditable*) {}
void real_editable_editing_handler(Self*, GObject*, GParamSpec*) {}

void real_editable_enter_handler(Self*, GtkEventControllerMotion* motion, gdouble, gdouble) {
    // The controller may sit on a cell or on an editable label; any other widget is left unmarked.
    // on_leave takes the class off again.
    GtkWidget* widget = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(motion));
    if (CORVANE_INTERFACE_DATA_GRID_IS_GRID_CELL(widget) || GTK_IS_EDITABLE_LABEL(widget))
        gtk_widget_add_css_class(widget, kCurrent);
}

// An implementer has to override this slot: with the null default, make_grid stops at its check of
// the view.
GtkColumnView* real_get_grid(Self*) { return nullptr; }

gint text_width(PangoLayout* layout, const char* text) {
    // Overwrites the layout's text, so one layout serves for all measurements. The result is in
    // pixels and depends on the font of the widget the layout came from.
    pango_layout_set_text(layout, text, -1);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    return width;
}

}  // namespace

// GObject copies these defaults into each implementing type's table before that type's own
// interface initializer runs, so slots it does not set keep them.
static void corvane_interface_data_grid_igridable_default_init(CorvaneInterfaceDataGridIGridableInterface* iface) {
    iface->column_setup_handler = real_column_setup_handler;
    iface->column_bind_handler = real_column_bind_handler;
    iface->editable_changed_handler = real_editable_changed_handler;
    iface->editable_editing_handler = real_editable_editing_handler;
    iface->editable_enter_handler = real_editable_enter_handler;
    iface->get_grid = real_get_grid;
    // The property is only declared here. An implementing class has to override it and return the
    // view from its own property getter.
    g_object_interface_install_property(
        iface, g_param_spec_object("grid", "grid", "grid", GTK_TYPE_COLUMN_VIEW,
                                   GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
}

// Reads the function table from the instance, so the dispatchers check the instance type before
// using it.
#define IFACE(self) CORVANE_INTERFACE_DATA_GRID_IGRIDABLE_GET_IFACE(self)

void corvane_interface_data_grid_igridable_column_setup_handler(Self* self, GtkSignalListItemFactory* factory,
                                                                GtkListItem* listitem) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_IGRIDABLE(self));
    IFACE(self)->column_setup_handler(self, factory, listitem);
}

void corvane_interface_data_grid_igridable_column_bind_handler(Self* self, GtkSignalListItemFactory* factory,
                                                               GtkListItem* listitem) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_IGRIDABLE(self));
    IFACE(self)->column_bind_handler(self, factory, listitem);
}

void corvane_interface_data_grid_igridable_editable_changed_handler(Self* self, GtkEditable* sender) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_IGRIDABLE(self));
    IFACE(self)->editable_changed_handler(self, sender);
}

void corvane_interface_data_grid_igridable_editable_editing_handler(Self* self, GObject* object, GParamSpec* pspec) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_IGRIDABLE(self));
    IFACE(self)->editable_editing_handler(self, object, pspec);
}

void corvane_interface_data_grid_igridable_editable_enter_handler(Self* self, GtkEventControllerMotion* motion,
                                                                  gdouble x, gdouble y) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_IGRIDABLE(self));
    IFACE(self)->editable_enter_handler(self, motion, x, y);
}

GtkColumnView* corvane_interface_data_grid_igridable_get_grid(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_IGRIDABLE(self), nullptr);
    return IFACE(self)->get_grid(self);
}

// Checks its arguments and the view before changing anything, then drops the old columns, measures
// the sample texts and builds the new ones in model order.
void corvane_interface_data_grid_igridable_make_grid(Self* self, CorvaneProvidersContractsTableModel* model,
                                                     const gint* widths, gint widths_length) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_IGRIDABLE(self));
    g_return_if_fail(model != NULL);
    GtkColumnView* view = corvane_interface_data_grid_igridable_get_grid(self);
    g_return_if_fail(view != NULL);

    // The list is live and shrinks with each removal, so the loop takes index 0 until nothing is
    // left. Fetching an item returns a new reference, which adopt releases.
    GListModel* existing = gtk_column_view_get_columns(view);
    while (g_list_model_get_n_items(existing) > 0) {
        auto column = adopt(static_cast<GtkColumnViewColumn*>(g_list_model_get_item(existing, 0)));
        gtk_column_view_remove_column(view, column.get());
    }

    GeeArrayList* columns = corvane_providers_contracts_table_model_get_columns(model);
    // An empty model leaves the view without columns, as the old ones are already gone. Returning
    // then also keeps the division below from dividing by zero.
    gint n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(columns));
    if (n <= 0) return;  // nothing to build, and no width to share
    // Integer division: a view 1000 pixels wide with 3 columns gives 333. Before the view is
    // allocated its width is 0, and so is the average.
    gint average = gtk_widget_get_width(GTK_WIDGET(view)) / n;
    // Created from the view so that measurements use the view's own font.
    auto layout = adopt(gtk_widget_create_pango_layout(GTK_WIDGET(view), nullptr));
    // Sample widths are the same for every column of a kind: measure each once.
    const gint w_boolean = text_width(layout.get(), "FALSEX");
    const gint w_integer = text_width(layout.get(), "1234567890");
    const gint w_numeric = text_width(layout.get(), "1234567890.00000");
    const gint w_datetime = text_width(layout.get(), "2099-12-31 23:59:59.0000");
    const gint w_z = text_width(layout.get(), "z");

    for (gint i = 0; i < n; ++i) {
        auto model_column = adopt(static_cast<CorvaneProvidersContractsColumnModel*>(
            gee_abstract_list_get(GEE_ABSTRACT_LIST(columns), i)));
        // A skipped entry does not shift the others: i stays the position in the model, which is
        // what the tags, the width hints and the sorters use.
        if (!model_column) continue;
        // The name stands in for a missing title. Both strings are used only within this
        // iteration, while model_column is held.
        const char* name = str_or(corvane_providers_contracts_column_model_get_name(model_column.get()));
        const char* title = corvane_providers_contracts_column_model_get_title(model_column.get());
        if (!title) title = name;
        Kind kind = corvane_providers_contracts_column_model_get_data_type(model_column.get());
        gulong size = corvane_providers_contracts_column_model_get_data_size(model_column.get());

        GtkListItemFactory* factory = gtk_signal_list_item_factory_new();
        // The tags have to be on the factory before GTK asks for a cell, since setup copies them
        // from there and binding reads the position from it again.
        g_object_set_data(G_OBJECT(factory), kIndex, GINT_TO_POINTER(i));
        g_object_set_data(G_OBJECT(factory), kType, GINT_TO_POINTER(gint(kind)));
        g_signal_connect_object(factory, "setup", G_CALLBACK(on_setup), self, GConnectFlags(0));
        g_signal_connect_object(factory, "bind", G_CALLBACK(on_bind), self, GConnectFlags(0));
        g_signal_connect(factory, "unbind", G_CALLBACK(on_unbind), nullptr);
        // The new column takes ownership of the factory, which is why that one is not adopted.
        auto column = adopt(gtk_column_view_column_new(title, factory));

        // The title is measured with a triangle after it, so the column is wider than its bare
        // title.
        CString header(g_strdup_printf("%s \u25BC", title));
        gint header_width = text_width(layout.get(), header.get());
        // A null array, a position past its end or an entry of -1 all mean that there is no hint.
        bool hinted = widths && i < widths_length && widths[i] != -1;
        if (hinted) {
            gtk_column_view_column_set_expand(column.get(), FALSE);
            gtk_column_view_column_set_resizable(column.get(), FALSE);
            // The hint acts as a minimum. With a header of 80, an average of 200 and a hint of
            // 120, the column gets 200; a hint of 300 would give 300.
            gtk_column_view_column_set_fixed_width(column.get(), std::max({header_width, average, widths[i]}));
        } else {
            gtk_column_view_column_set_expand(column.get(), TRUE);
            gtk_column_view_column_set_resizable(column.get(), TRUE);
            gint width;
            // Booleans are tested before integers because BOOLEAN, INT8 and UINT8 are in both
            // groups; in the other order they would get the wider integer sample.
            if (grid::is_boolean_kind(kind)) {
                width = std::max(header_width, w_boolean);
            } else if (grid::is_integer_kind(kind)) {
                width = std::max(header_width, w_integer);
            } else if (grid::is_numeric_kind(kind)) {
                width = std::max(header_width, w_numeric);
            } else if (grid::is_datetime_kind(kind)) {
                width = std::max(header_width, w_datetime);
            } else if ((kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING ||
                        kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_WSTRING) && size < 256) {
                // Short text columns get room for their full size in "z" widths, limited to three
                // average columns. With size 100, 7 pixels per "z", a header of 80 and an average
                // of 200, the maximum is 700 and the limit brings it to 600. With an average of 0
                // it stays 700. The test for a size below 256 also keeps the conversion to gint in
                // range.
                width = std::max({header_width, average, w_z * gint(size)});
                // A view not yet allocated has no average to limit by.
                if (average > 0) width = std::min(width, 3 * average);
            } else {
                // Longer text and all remaining kinds have no sample to measure, so they share the
                // view evenly unless the header needs more.
                width = std::max(header_width, average);
            }
            gtk_column_view_column_set_fixed_width(column.get(), width);
        }
        // The column takes its own reference to the sorter, so adopt releases the one sorter_for
        // returned. Column labels, when there are any, decide the order ahead of the kind.
        gtk_column_view_column_set_sorter(column.get(), adopt(sorter_for(kind, i, grid::column_labels(model_column.get()))).get());
        // The view likewise adds its own reference, and the local one ends with the iteration.
        // Appending comes last, so the view receives a fully configured column.
        gtk_column_view_append_column(view, column.get());
    }
}
