/*
 * Shows a table's rows under an icon-and-title header, in a sorted grid. Rows pass from the
 * caller's list through a slice, then the sort model and the selection, to the column view; a tick
 * callback widens the slice frame by frame. Preview sets the header, builds the columns and
 * remembers the model, so that other rows can later be swapped in and the model's own brought
 * back. Each change of rows goes through set_rows, which stops the running growth before it starts
 * another.
 */
#include "Interface/Assistants/Transform/data_preview.hpp"

#include "Brennic/Helpers/service_helper.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Assistants/page_lists.hpp"
#include "Interface/DataGrid/data_grid_style.hpp"
#include "Interface/DataGrid/grid_cell.hpp"
#include "Providers/Contracts/row_model.hpp"
#include "Providers/Contracts/value_null.hpp"

using namespace corvane;
using Self = CorvaneInterfaceAssistantsTransformDataPreview;

// Only model, rows and arrived are references that dispose drops. The widgets belong to the widget
// tree, and the selection, kept alive by the grid, in turn holds sort_model.
struct CorvaneInterfaceAssistantsTransformDataPreviewPrivate {
    GtkMultiSelection* selection;
    GtkImage* object_icon;
    GtkLabel* object_name;
    GtkColumnView* data_grid;
    GtkTextView* editor;
    GtkSortListModel* sort_model;
    // Kept apart from rows, so that show_rows with NULL can return to it after another list was
    // shown.
    CorvaneProvidersContractsTableModel* model;
    GListModel* rows;  // the rows shown (a reference)
    GtkSliceListModel* arrived;  // the first of them, as many as reached the grid so far (a reference)
    guint growth;  // the tick callback that hands the grid its next rows
};

namespace {
void gridable_init(CorvaneInterfaceDataGridIGridableInterface* iface);
}

G_DEFINE_TYPE_WITH_CODE(CorvaneInterfaceAssistantsTransformDataPreview, corvane_interface_assistants_transform_data_preview, GTK_TYPE_BOX,
                        G_ADD_PRIVATE(CorvaneInterfaceAssistantsTransformDataPreview)
                        G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_DATA_GRID_TYPE_IGRIDABLE, gridable_init))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceAssistantsTransformDataPreview, corvane_interface_assistants_transform_data_preview)

namespace {

// GObject property ids start at 1, so PROP_0 only takes up the zero.
enum { PROP_0, PROP_GRID };

GtkColumnView* get_grid(CorvaneInterfaceDataGridIGridable* gridable) { return priv(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_DATA_PREVIEW(gridable))->data_grid; }

// The rows shown are rows read from a side, some of them to be inserted on the other: a NULL among
// them is a NULL, shown as the grids show one ("(Null)", in their placeholder style), never as the
// "(Default)" of a new row's cell that the server would fill.
void column_bind_handler(CorvaneInterfaceDataGridIGridable* self, GtkSignalListItemFactory* factory, GtkListItem* item) {
    // This class replaces the handler in its own interface table, so the shared one is fetched
    // from the interface's default table. It must run first: it binds the cell whose text is then
    // corrected here.
    auto* defaults = static_cast<CorvaneInterfaceDataGridIGridableInterface*>(g_type_default_interface_peek(CORVANE_INTERFACE_DATA_GRID_TYPE_IGRIDABLE));
    defaults->column_bind_handler(self, factory, item);
    GtkWidget* child = gtk_list_item_get_child(item);
    GObject* object = G_OBJECT(gtk_list_item_get_item(item));
    if (!CORVANE_INTERFACE_DATA_GRID_IS_GRID_CELL(child) || !CORVANE_PROVIDERS_CONTRACTS_IS_ROW_MODEL(object)) return;
    auto* cell = CORVANE_INTERFACE_DATA_GRID_GRID_CELL(child);
    const gint index = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(factory), "COLUMN.INDEX"));
    auto value = adopt(corvane_providers_contracts_row_model_get_value_at(CORVANE_PROVIDERS_CONTRACTS_ROW_MODEL(object), index));
    // Both tests are needed: a cell not in placeholder style keeps the text the shared handler
    // gave it, and so does a placeholder whose value is not a NULL.
    if (corvane_interface_data_grid_grid_cell_get_placeholder(cell) && CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_NULL(value.get()))
        corvane_interface_data_grid_grid_cell_set_text(cell, "(Null)");
}

void gridable_init(CorvaneInterfaceDataGridIGridableInterface* iface) {
    iface->get_grid = get_grid;
    iface->column_bind_handler = column_bind_handler;
}

void get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    if (id == PROP_GRID) g_value_set_object(value, priv(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_DATA_PREVIEW(object))->data_grid);
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}

// The grid makes the widgets of each row it keeps (some 200 rows in GTK 4.8) as the row arrives:
// rows handed over all at once would hold up the main loop for every one of them. They reach the
// grid a batch per frame instead (also rows that are still being sorted out), and all the others at
// once past the rows the grid keeps widgets for.
constexpr guint kBatch = 16;
// With batches of 16 the slice goes 16, 32, … 240; the next step would be 256, which is not below
// this limit, so the fifteenth tick opens the slice fully.
constexpr guint kKept = 256;

// Runs once per frame while the widget has a frame clock, so a preview filled before it is
// realized stays at its first batch until then.
gboolean grow(GtkWidget* widget, GdkFrameClock*, gpointer) {
    auto* d = priv(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_DATA_PREVIEW(widget));
    // This is the slice's limit, not the number of rows in it: a list of 10 rows still takes all
    // fifteen ticks to finish.
    const guint size = gtk_slice_list_model_get_size(d->arrived) + kBatch;
    if (size < kKept) {
        gtk_slice_list_model_set_size(d->arrived, size);
        return G_SOURCE_CONTINUE;
    }
    // The largest size leaves the slice without a practical limit, so rows added to the list later
    // also come through.
    gtk_slice_list_model_set_size(d->arrived, G_MAXUINT);
    // The callback ends with this return, so its id is cleared; otherwise set_rows or dispose
    // would try to remove a callback that is gone.
    d->growth = 0;
    return G_SOURCE_REMOVE;
}

// Puts a list into the grid from its first batch on, or empties the grid when rows is NULL.
// Showing the same list again also restarts at 16 rows.
void set_rows(CorvaneInterfaceAssistantsTransformDataPreview* self, GListModel* rows) {
    auto* d = priv(self);
    // The old callback has to stop first, or it would go on widening the new slice beside the new
    // callback, two batches per frame.
    if (d->growth) gtk_widget_remove_tick_callback(GTK_WIDGET(self), d->growth);
    d->growth = 0;
    g_set_object(&d->rows, rows);
    g_clear_object(&d->arrived);
    if (!rows) {
        gtk_sort_list_model_set_model(d->sort_model, nullptr);
        return;
    }
    // The slice takes over the reference passed to it, hence the extra one; d->rows keeps its own.
    // As the slice sits before the sort model, a sorted grid orders just the rows that have
    // arrived until growth is done.
    d->arrived = gtk_slice_list_model_new(G_LIST_MODEL(g_object_ref(rows)), 0, kBatch);
    gtk_sort_list_model_set_model(d->sort_model, G_LIST_MODEL(d->arrived));
    d->growth = gtk_widget_add_tick_callback(GTK_WIDGET(self), grow, nullptr, nullptr);
}

// Dispose may run more than once, so each step leaves a zero or NULL behind that makes a repeat
// harmless.
void dispose(GObject* object) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_DATA_PREVIEW(object);
    auto* d = priv(self);
    if (d->growth) gtk_widget_remove_tick_callback(GTK_WIDGET(self), d->growth);
    d->growth = 0;
    g_clear_object(&d->arrived);
    g_clear_object(&d->rows);
    g_clear_object(&priv(self)->model);
    G_OBJECT_CLASS(corvane_interface_assistants_transform_data_preview_parent_class)->dispose(object);
}

void finalize(GObject* object) {
    priv_destroy(priv(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_DATA_PREVIEW(object)));
    G_OBJECT_CLASS(corvane_interface_assistants_transform_data_preview_parent_class)->finalize(object);
}

}  // namespace

static void corvane_interface_assistants_transform_data_preview_class_init(CorvaneInterfaceAssistantsTransformDataPreviewClass* klass) {
    G_OBJECT_CLASS(klass)->get_property = get_property;
    G_OBJECT_CLASS(klass)->dispose = dispose;
    G_OBJECT_CLASS(klass)->finalize = finalize;
    // The "grid" property is declared by the gridable interface; the override ties it to
    // PROP_GRID, which get_property answers.
    g_object_class_override_property(G_OBJECT_CLASS(klass), PROP_GRID, "grid");
    // The cells take the shared data-grid styles, made from the user's settings.
    if (auto setting = adopt(corvane_brennic_helpers_service_helper_setting())) {
        // Class initialisation runs once, before the first instance exists. The style object is
        // shared, so it is initialised only if nobody has given it a provider yet; without
        // settings this is skipped.
        auto style = adopt(corvane_interface_data_grid_data_grid_style_default());
        if (!corvane_interface_data_grid_data_grid_style_get_provider(style.get()))
            corvane_interface_data_grid_data_grid_style_initialize(style.get(), setting.get());
    }
}

static void corvane_interface_assistants_transform_data_preview_init(Self* self) {
    auto* d = priv_construct(priv(self));
    gtk_orientable_set_orientation(GTK_ORIENTABLE(self), GTK_ORIENTATION_VERTICAL);
    gtk_box_set_spacing(GTK_BOX(self), 5);
    GtkWidget* header = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
    d->object_icon = GTK_IMAGE(gtk_image_new());
    // Icon and label both expand, the icon aligned to its end and the label to its start, so the
    // two meet in the middle of the header.
    gtk_widget_set_halign(GTK_WIDGET(d->object_icon), GTK_ALIGN_END);
    gtk_widget_set_hexpand(GTK_WIDGET(d->object_icon), TRUE);
    d->object_name = GTK_LABEL(gtk_label_new(nullptr));
    gtk_label_set_use_markup(d->object_name, TRUE);
    gtk_widget_set_halign(GTK_WIDGET(d->object_name), GTK_ALIGN_START);
    gtk_widget_set_hexpand(GTK_WIDGET(d->object_name), TRUE);
    gtk_box_append(GTK_BOX(header), GTK_WIDGET(d->object_icon));
    gtk_box_append(GTK_BOX(header), GTK_WIDGET(d->object_name));
    gtk_box_append(GTK_BOX(self), header);

    d->data_grid = corvane::ui::assistant::new_sorted_grid(&d->sort_model);
    // The selection takes over the reference to the sort model, while the column view below adds
    // its own to the selection.
    d->selection = gtk_multi_selection_new(G_LIST_MODEL(d->sort_model));
    gtk_column_view_set_model(d->data_grid, GTK_SELECTION_MODEL(d->selection));
    g_object_unref(d->selection);  // the grid keeps it
    GtkWidget* scrolled = gtk_scrolled_window_new();
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), GTK_WIDGET(d->data_grid));
    d->editor = GTK_TEXT_VIEW(gtk_text_view_new());
    gtk_text_view_set_editable(d->editor, FALSE);
    GtkWidget* paned = gtk_paned_new(GTK_ORIENTATION_VERTICAL);
    gtk_paned_set_position(GTK_PANED(paned), 150);
    gtk_widget_set_vexpand(paned, TRUE);
    gtk_paned_set_start_child(GTK_PANED(paned), scrolled);
    gtk_paned_set_end_child(GTK_PANED(paned), GTK_WIDGET(d->editor));
    gtk_box_append(GTK_BOX(self), paned);
}

Self* corvane_interface_assistants_transform_data_preview_construct(GType object_type) {
    return CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_DATA_PREVIEW(g_object_new(object_type, nullptr));
}

// Like other new widgets it comes with a floating reference, which the container it is put into
// takes over.
Self* corvane_interface_assistants_transform_data_preview_new(void) {
    return corvane_interface_assistants_transform_data_preview_construct(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_DATA_PREVIEW);
}

// Starts the preview of a table; title, icon and model must all be non-NULL, or the call changes
// nothing.
void corvane_interface_assistants_transform_data_preview_preview(Self* self, const gchar* title, const gchar* icon,
                                                                 CorvaneProvidersContractsTableModel* model) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_DATA_PREVIEW(self));
    g_return_if_fail(title != NULL && icon != NULL && model != NULL);
    auto* d = priv(self);
    gtk_image_set_from_icon_name(d->object_icon, icon);
    // The label reads markup, so a title such as "a<b" is escaped to "a&lt;b" and still shows as
    // "a<b".
    CString markup(g_markup_escape_text(title, -1));
    gtk_label_set_markup(d->object_name, markup.get());
    g_set_object(&d->model, model);
    // The rows are taken out before the columns are made and put back after, so that the grid does
    // not build cells for rows while its columns change.
    set_rows(self, nullptr);
    corvane_interface_data_grid_igridable_make_grid(CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(self), model, nullptr, 0);
    set_rows(self, G_LIST_MODEL(model));
}

// Swaps the rows but keeps the columns and header, so the rows should fit the model given to
// preview. NULL brings back that model's rows, or leaves the grid empty if there was no preview
// yet.
void corvane_interface_assistants_transform_data_preview_show_rows(Self* self, GListModel* rows) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_DATA_PREVIEW(self));
    set_rows(self, rows ? rows : G_LIST_MODEL(priv(self)->model));
}

// Gives the whole list, including rows that have not reached the grid yet, in the list's own order
// rather than the grid's sorting. It is borrowed, and NULL before the first preview.
GListModel* corvane_interface_assistants_transform_data_preview_get_rows(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_DATA_PREVIEW(self), nullptr);
    return priv(self)->rows;
}

// Returns the shown text, without the escaping done in preview. The string belongs to the label
// and is valid only until the title changes.
const gchar* corvane_interface_assistants_transform_data_preview_get_title(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_DATA_PREVIEW(self), nullptr);
    return gtk_label_get_text(priv(self)->object_name);
}
