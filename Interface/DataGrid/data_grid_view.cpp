#include "Interface/DataGrid/data_grid_view.hpp"
#include "Interface/Compat/frame_buffers.hpp"
#include "Interface/Dialogs/message_box.hpp"

#include <adwaita.h>
#include <glib/gi18n-lib.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include <utility>

#include "Common/log.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Compat/gtk_shims.hpp"
#include "Interface/DataGrid/grid_cell.hpp"
#include "Interface/DataGrid/grid_cells.hpp"
#include "Interface/DataGrid/grid_services.hpp"
#include "Interface/DataGrid/iformable.hpp"
#include "Interface/DataGrid/Viewers/cell_file_ops.hpp"
#include "Interface/DataGrid/Viewers/cell_viewer.hpp"
#include "Interface/DataGrid/sort_model.hpp"
#include "Interface/DataGrid/typed_edit.hpp"
#include "Interface/Widgets/toolbar.hpp"
#include "Brennic/Helpers/database_helper.hpp"
#include "Interface/DataGrid/copy_formats.hpp"
#include "Interface/DataGrid/exact_rows.hpp"
#include "Providers/Contracts/column_model.hpp"
#include "Providers/Contracts/ivalue.hpp"
#include "Providers/Contracts/value_binary.hpp"
#include "Providers/Contracts/value_date_time.hpp"
#include "Providers/Contracts/value_null.hpp"
#include "Providers/Contracts/value_string.hpp"

using namespace corvane;
namespace grid = corvane::quillet::grid;

using Self = CorvaneInterfaceDataGridDataGridView;
using Row = CorvaneProvidersContractsRowModel;
using Table = CorvaneProvidersContractsTableModel;

// Template children (plain pointers, owned by the widget tree and the template).
struct _CorvaneInterfaceDataGridDataGridView {
    GtkBox parent_instance;
    GtkPaned* paned;
    GtkStack* stack;
    GtkWidget* viewer;
    GtkColumnView* view_table;
    GtkWidget* pop_menu_table;
    AdwPreferencesGroup* view_form;
    GtkMultiSelection* selector;
    CorvaneInterfaceDataGridSortModel* collator;
    GtkWidget* toolbar;
    GtkWidget* btn_viewer_mode;
    GtkWidget* btn_submit_mode;
    GtkWidget* btn_submit_live;
    GtkWidget* btn_submit_cache;
    GtkWidget* btn_submit_transaction;
    GtkWidget* btn_page_number;
    GtkEntry* entry_page_number;
    GtkWidget* btn_layout_mode;
    GtkWidget* btn_layout_form;
    GtkWidget* btn_viewer_hide;
};

struct CorvaneInterfaceDataGridDataGridViewPrivate {
    gint page_count = 1;
    gint page_active = 1;
    bool to_last_row = false;  // "Last" asked for the last page: its last row is gone to once it shows
    bool data_dirty = false;
    bool form_ready = false;
    // The cell viewer is storing what the user typed there: it already shows that row's value.
    bool viewer_storing = false;
    Ref<Table> model;
    Ref<Row> row_active;
    Ref<GeeArrayList> cache;
    Ref<GeeArrayList> elements;
    std::vector<std::string> keys;
    std::vector<const gchar*> key_ptrs;  // NULL-terminated view of `keys`
    std::vector<std::string> identity;   // identity columns GENERATED ALWAYS
    std::vector<const gchar*> identity_ptrs;
    std::vector<std::string> copy_generated;  // stored generated columns, left out of SQL copies, clones and pastes
    std::vector<const gchar*> copy_generated_ptrs;
    // The current cell: where editing started or the pointer was right-clicked last.
    Ref<Row> current_row;
    gint current_column = -1;
    gint form_column = -1;  // the column of the form field picked last
    std::string refusal;  // what get_refusal lends
};

static void igridable_iface_init(CorvaneInterfaceDataGridIGridableInterface* iface);
static void istorable_iface_init(CorvaneInterfaceDataGridIStorableInterface* iface);
static void icopyable_iface_init(CorvaneInterfaceDataGridICopyableInterface* iface);
static void iformable_iface_init(CorvaneInterfaceDataGridIFormableInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneInterfaceDataGridDataGridView, corvane_interface_data_grid_data_grid_view, GTK_TYPE_BOX,
                        G_ADD_PRIVATE(CorvaneInterfaceDataGridDataGridView)
                        G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_DATA_GRID_TYPE_IGRIDABLE, igridable_iface_init)
                        G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_DATA_GRID_TYPE_ISTORABLE, istorable_iface_init)
                        G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_DATA_GRID_TYPE_ICOPYABLE, icopyable_iface_init)
                        G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_DATA_GRID_TYPE_IFORMABLE, iformable_iface_init))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceDataGridDataGridView, corvane_interface_data_grid_data_grid_view)

enum {
    PROP_0,
    PROP_MODE,
    PROP_PAGE_ACTIVE,
    PROP_FORM_READY,
    PROP_FORM,
    PROP_ELEMENTS,
    PROP_GRID,
    PROP_MODEL,
    PROP_CACHE,
    PROP_DATA_DIRTY,
    PROP_ROW_ACTIVE,
    PROP_SHADOW,
    PROP_SELECTION,
    N_PROPS
};
static GParamSpec* props[N_PROPS];

enum { SIGNAL_SAVE_REQUEST, SIGNAL_PAGE_REQUEST, SIGNAL_MODE_REQUEST, N_SIGNALS };
static guint signals[N_SIGNALS];

#define VIEW(o) CORVANE_INTERFACE_DATA_GRID_DATA_GRID_VIEW(o)
#define STORABLE(o) CORVANE_INTERFACE_DATA_GRID_ISTORABLE(o)
#define FORMABLE(o) CORVANE_INTERFACE_DATA_GRID_IFORMABLE(o)
#define PANE(o) CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER((o)->viewer)

namespace {

constexpr const char* kIndex = "COLUMN.INDEX";
constexpr const char* kType = "COLUMN.TYPE";
constexpr const char* kRow = "COLUMN.ROW";

// The template's widgets are gone once the view is disposed; late callbacks then change nothing.
bool disposed(Self* self) { return self->view_table == nullptr; }

bool editable(Self* self) { return !disposed(self) && gtk_widget_get_visible(self->btn_submit_mode); }

// The image and the label of a button whose child is a box of both.
void parts_of(GtkWidget* button, GtkImage** image, GtkLabel** label) {
    *image = nullptr;
    *label = nullptr;
    GtkWidget* child = nullptr;
    if (GTK_IS_MENU_BUTTON(button))
        child = gtk_menu_button_get_child(GTK_MENU_BUTTON(button));
    else if (GTK_IS_BUTTON(button))
        child = gtk_button_get_child(GTK_BUTTON(button));
    for (GtkWidget* w = child ? gtk_widget_get_first_child(child) : nullptr; w; w = gtk_widget_get_next_sibling(w)) {
        if (GTK_IS_IMAGE(w) && !*image) *image = GTK_IMAGE(w);
        if (GTK_IS_LABEL(w) && !*label) *label = GTK_LABEL(w);
    }
}

// A menu button takes the tooltip, label text and icon of the toggle that was chosen.
void relabel(GtkWidget* target, GtkWidget* chosen) {
    gtk_widget_set_tooltip_text(target, gtk_widget_get_tooltip_text(chosen));
    GtkImage *from_image, *to_image;
    GtkLabel *from_label, *to_label;
    parts_of(chosen, &from_image, &from_label);
    parts_of(target, &to_image, &to_label);
    if (from_label && to_label) gtk_label_set_text_with_mnemonic(to_label, gtk_label_get_label(from_label));
    if (from_image && to_image) gtk_image_set_from_icon_name(to_image, gtk_image_get_icon_name(from_image));
}

void request_page(Self* self, gint page, bool to_last_row = false) {
    priv(self)->to_last_row = to_last_row;
    g_signal_emit(self, signals[SIGNAL_PAGE_REQUEST], 0, page);
}

// The last row of the page shown, selected and in view, as Control+End goes there.
void go_to_last_row(Self* self) { corvane_interface_data_grid_data_grid_view_goto_cell(self, G_MAXUINT, -1); }

// Asks before throwing the changes away; on "Yes" discards and requests the active page again.
void ask_discard(Self* self) {
    auto keep = retain(self);
    corvane::ui::ask_confirm(GTK_WIDGET(self), _("Do you want to discard changes?"), _("All data will be lost"),
                             {_("Cancel"), _("No"), _("Yes")}, [keep](int answer) {
                          if (answer != 2 || disposed(keep.get())) return;
                          corvane_interface_data_grid_istorable_discard(STORABLE(keep.get()));
                          request_page(keep.get(), priv(keep.get())->page_active);
                      });
}

// The rows at the selected positions, lowest position first.
std::vector<guint> selected_positions(Self* self) {
    std::vector<guint> positions;
    GtkBitset* set = gtk_selection_model_get_selection(GTK_SELECTION_MODEL(self->selector));
    GtkBitsetIter iter;
    guint position;
    for (bool ok = gtk_bitset_iter_init_first(&iter, set, &position); ok; ok = gtk_bitset_iter_next(&iter, &position))
        positions.push_back(position);
    gtk_bitset_unref(set);
    return positions;
}

void set_active_directly(Self* self, Row* row) {
    auto* p = priv(self);
    if (p->row_active.get() == row) return;
    p->row_active = retain(row);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_ROW_ACTIVE]);
}

bool shows_form(Self* self) { return g_strcmp0(gtk_stack_get_visible_child_name(self->stack), "form") == 0; }

// The pane shows a viewer (its "active" is not "hide").
bool viewer_shown(Self* self) {
    return g_strcmp0(corvane_interface_data_grid_cell_viewer_get_active(PANE(self)), "hide") != 0;
}

// Whether model column `column` is a stored generated column or an identity column GENERATED ALWAYS
// of the shown table, whose values only the server gives: the grid, the form and the cell viewer take
// no typing there (an identity GENERATED BY DEFAULT takes the user's values).
bool generated_column(Self* self, gint column) {
    auto* p = priv(self);
    if ((p->copy_generated.empty() && p->identity.empty()) || !p->model || column < 0) return false;
    GeeArrayList* columns = corvane_providers_contracts_table_model_get_columns(p->model.get());
    if (!columns || column >= gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(columns))) return false;
    auto model_column = adopt(static_cast<CorvaneProvidersContractsColumnModel*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(columns), column)));
    const std::string name = str_or(model_column ? corvane_providers_contracts_column_model_get_name(model_column.get()) : nullptr);
    for (const auto* names : {&p->copy_generated, &p->identity})
        if (std::find(names->begin(), names->end(), name) != names->end()) return true;
    return false;
}

// Binds the cell viewer to (row, column). It changes the cell only where the grid takes edits: not in
// a read-only view, nor in a generated column, whose values the server computes.
void bind_viewer(Self* self, Row* row, gint column) {
    const bool read_only = !editable(self) || generated_column(self, column);
    corvane_interface_data_grid_cell_viewer_set_read_only(PANE(self), read_only);
    // A NULL cell filled from a file takes the kind of value its column holds.
    auto kind = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UNKNOWN;
    GeeArrayList* columns = priv(self)->model ? corvane_providers_contracts_table_model_get_columns(priv(self)->model.get()) : nullptr;
    if (columns && column >= 0 && column < gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(columns))) {
        auto c = adopt(static_cast<CorvaneProvidersContractsColumnModel*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(columns), column)));
        if (c) kind = corvane_providers_contracts_column_model_get_data_type(c.get());
    }
    corvane::quillet::viewers::set_column_kind(GTK_WIDGET(PANE(self)), kind);
    corvane_interface_data_grid_cell_viewer_bind(PANE(self), row, column);
}

// In the form layout the cell viewer, while it shows, follows the field picked last (the first one
// before any) of the row the form shows.
void form_viewer_follow(Self* self) {
    auto* p = priv(self);
    if (disposed(self) || !shows_form(self) || !viewer_shown(self) || !p->row_active) return;
    bind_viewer(self, p->row_active.get(), std::max(0, p->form_column));
}

// Every field of the form tells the view when the user picks it (it takes the keyboard).
void watch_form_fields(Self* self) {
    GeeArrayList* elements = priv(self)->elements.get();
    const gint n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(elements));
    for (gint i = 0; i < n; i++) {
        auto row = adopt(static_cast<GtkWidget*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(elements), i)));
        GtkEventController* focus = gtk_event_controller_focus_new();
        g_object_set_data(G_OBJECT(focus), kIndex, g_object_get_data(G_OBJECT(row.get()), kIndex));
        g_signal_connect_object(focus, "enter", G_CALLBACK(+[](GtkEventControllerFocus* c, Self* self) {
            priv(self)->form_column = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(c), kIndex));
            form_viewer_follow(self);
        }), self, GConnectFlags(0));
        gtk_widget_add_controller(row.get(), focus);
    }
}

gint active_index(Self* self) {
    auto* p = priv(self);
    if (!p->model || !p->row_active) return -1;
    return grid::model_index_of(p->model.get(), p->row_active.get());
}

// Form cursor: makes the model row at `index` active (no save request is involved).
void move_cursor(Self* self, gint index) {
    auto* p = priv(self);
    if (!p->model) return;
    gint n = gint(g_list_model_get_n_items(G_LIST_MODEL(p->model.get())));
    if (index < 0 || index >= n) return;
    auto row = adopt(static_cast<Row*>(g_list_model_get_item(G_LIST_MODEL(p->model.get()), guint(index))));
    corvane_interface_data_grid_iformable_load_form(FORMABLE(self), row.get());
    set_active_directly(self, row.get());
    form_viewer_follow(self);
}

void set_current_cell(Self* self, Row* row, gint column) {
    priv(self)->current_row = retain(row);
    priv(self)->current_column = row ? column : -1;
}

// --- Template callbacks ------------------------------------------------------------------------

void row_append_clicked_handler(GtkButton*, Self* self) { corvane_interface_data_grid_istorable_append(STORABLE(self)); }

void rows_delete_clicked(GtkButton*, Self* self) { corvane_interface_data_grid_data_grid_view_rows_delete_clicked_handler(self); }

// Save and Discard put away the note beside a refused cell: the user has moved on.
void data_save_clicked_handler(GtkButton*, Self* self) {
    grid::typed::dismiss(STORABLE(self));
    g_signal_emit(self, signals[SIGNAL_SAVE_REQUEST], 0);
}

void data_discard_clicked_handler(GtkButton*, Self* self) {
    grid::typed::dismiss(STORABLE(self));
    if (priv(self)->data_dirty) ask_discard(self);
}

void page_refresh_clicked(GtkButton*, Self* self) { corvane_interface_data_grid_data_grid_view_page_refresh_clicked_handler(self); }

void page_first_clicked_handler(GtkButton*, Self* self) { request_page(self, 1); }

void page_previous_clicked_handler(GtkButton*, Self* self) {
    gint active = priv(self)->page_active;
    request_page(self, active < 2 ? 1 : active - 1);
}

void page_next_clicked_handler(GtkButton*, Self* self) {
    auto* p = priv(self);
    request_page(self, p->page_active < p->page_count ? p->page_active + 1 : p->page_count);
}

// "Last" ends on the last row: on the last page already (a result of one page) it goes there without
// asking for the page again.
void page_last_clicked_handler(GtkButton*, Self* self) {
    auto* p = priv(self);
    if (p->page_active >= p->page_count && p->model) {
        go_to_last_row(self);
        return;
    }
    request_page(self, p->page_count, true);
}

void page_custom_clicked_handler(GtkButton*, Self* self) {
    CString text(g_strstrip(g_strdup(gtk_editable_get_text(GTK_EDITABLE(self->entry_page_number)))));
    gint64 page = g_ascii_strtoll(text.get(), nullptr, 10);
    gint count = std::max(1, priv(self)->page_count);
    request_page(self, gint(std::clamp<gint64>(page, 1, count)));
}

void row_first_clicked_handler(GtkButton*, Self* self) { move_cursor(self, 0); }
void row_previous_clicked_handler(GtkButton*, Self* self) { move_cursor(self, std::max(0, active_index(self) - 1)); }
void row_next_clicked_handler(GtkButton*, Self* self) {
    auto* p = priv(self);
    if (!p->model) return;
    gint last = gint(g_list_model_get_n_items(G_LIST_MODEL(p->model.get()))) - 1;
    move_cursor(self, std::min(last, active_index(self) + 1));
}
void row_last_clicked_handler(GtkButton*, Self* self) {
    auto* p = priv(self);
    if (!p->model) return;
    move_cursor(self, gint(g_list_model_get_n_items(G_LIST_MODEL(p->model.get()))) - 1);
}

void submit_toggled_handler(GtkToggleButton* toggle, Self* self) {
    if (!gtk_toggle_button_get_active(toggle)) return;
    const char* name = gtk_widget_get_name(GTK_WIDGET(toggle));
    gtk_widget_set_name(self->btn_submit_mode, name);
    relabel(self->btn_submit_mode, GTK_WIDGET(toggle));
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_MODE]);
    g_signal_emit(self, signals[SIGNAL_MODE_REQUEST], 0, name);
    // The choice is made: the popover closes, so that the next click (on Append, say) acts instead
    // of only closing it.
    gtk_menu_button_popdown(GTK_MENU_BUTTON(self->btn_submit_mode));
}

// A form field that takes no edit: an entry does not edit, a switch, a picker or a combo box does not
// change, and a binary cell is shown by a read-only viewer.
void lock_field(GtkWidget* row) {
    if (ADW_IS_ENTRY_ROW(row)) {
        gtk_editable_set_editable(GTK_EDITABLE(row), FALSE);
    } else if (ADW_IS_ACTION_ROW(row)) {
        if (GtkWidget* editor = adw_action_row_get_activatable_widget(ADW_ACTION_ROW(row))) gtk_widget_set_sensitive(editor, FALSE);
        gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(row), FALSE);
    } else if (ADW_IS_PREFERENCES_ROW(row)) {
        GtkWidget* child = gtk_list_box_row_get_child(GTK_LIST_BOX_ROW(row));
        if (CORVANE_INTERFACE_DATA_GRID_IS_CELL_VIEWER(child))
            corvane_interface_data_grid_cell_viewer_set_read_only(CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER(child), TRUE);
    }
}

// A read-only view's form shows the row and takes no edit; an editable view's takes none in the
// generated columns.
void lock_form(Self* self) {
    GeeArrayList* elements = priv(self)->elements.get();
    gint n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(elements));
    const bool all = !editable(self);
    for (gint i = 0; i < n; i++) {
        auto row = adopt(static_cast<GtkWidget*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(elements), i)));
        const gint column = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(row.get()), kIndex));
        if (all || generated_column(self, column)) lock_field(row.get());
    }
}

// The grid's cells take typing where the view is editable, outside the generated columns.
void lock_cells(Self* self) {
    if (disposed(self)) return;
    std::vector<GtkWidget*> pending{GTK_WIDGET(self->view_table)};
    while (!pending.empty()) {
        GtkWidget* widget = pending.back();
        pending.pop_back();
        if (CORVANE_INTERFACE_DATA_GRID_IS_GRID_CELL(widget)) {
            const gint column = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), kIndex));
            corvane_interface_data_grid_grid_cell_set_editable(CORVANE_INTERFACE_DATA_GRID_GRID_CELL(widget),
                                                               editable(self) && !generated_column(self, column));
            continue;
        }
        for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child)) pending.push_back(child);
    }
}

void layout_toggled_handler(GtkToggleButton* toggle, Self* self) {
    // An edit typed in the layout being left is taken in.
    grid::typed::commit(STORABLE(self), nullptr, true);
    if (gtk_toggle_button_get_active(toggle)) {
        const char* name = gtk_widget_get_name(GTK_WIDGET(toggle));
        // The chart layout has no page yet: choosing it only relabels the button.
        if (gtk_stack_get_child_by_name(self->stack, name)) gtk_stack_set_visible_child_name(self->stack, name);
        relabel(self->btn_layout_mode, GTK_WIDGET(toggle));
    }
    if (!shows_form(self)) return;
    auto* p = priv(self);
    // The form is built once, for the model shown the first time it is asked for.
    if (p->model && !p->form_ready) {
        corvane_interface_data_grid_iformable_make_form(FORMABLE(self), p->model.get());
        lock_form(self);
        watch_form_fields(self);
    }
    // The form opens on the row the user selected in the table (the first one, when several are).
    // Becoming the active row, it may end the edit of the row active before (a live view saves it).
    auto positions = selected_positions(self);
    if (!positions.empty()) {
        auto selected = adopt(corvane_interface_data_grid_istorable_row_at(STORABLE(self), gint(positions.front())));
        if (selected && selected.get() != p->row_active.get()) {
            corvane_interface_data_grid_istorable_update_active(STORABLE(self), selected.get());
            if (p->row_active.get() == selected.get()) return;  // loaded by update_active
        }
    }
    if (!p->row_active) {
        move_cursor(self, 0);
        return;
    }
    corvane_interface_data_grid_iformable_load_form(FORMABLE(self), p->row_active.get());
    form_viewer_follow(self);
}

void viewer_follow(Self* self);

void viewer_toggled_handler(GtkToggleButton* toggle, Self* self) {
    if (!gtk_toggle_button_get_active(toggle)) return;
    relabel(self->btn_viewer_mode, GTK_WIDGET(toggle));
    corvane_interface_data_grid_cell_viewer_set_active(PANE(self), gtk_widget_get_name(GTK_WIDGET(toggle)));
    // "Hide" keeps the viewer that was shown: it is still bound, the pane is merely invisible.
    if (!viewer_shown(self)) return;
    if (shows_form(self) && priv(self)->row_active) {
        gtk_paned_set_position(self->paned, gint(std::lround(0.6 * gtk_widget_get_height(GTK_WIDGET(self)))));
        form_viewer_follow(self);
        return;
    }
    gtk_paned_set_position(self->paned, gint(std::lround(0.6 * gtk_widget_get_height(GTK_WIDGET(self)))));
    // The viewer shows the cell the user picked: the selected row's, in the column clicked last.
    viewer_follow(self);
}

// The pane changed a cell in place: the row records its edit and is shown again.
void cell_viewer_changed_handler(CorvaneInterfaceDataGridCellViewer*, Row* row, gint column, Self* self) {
    if (!row) return;
    corvane_interface_data_grid_istorable_edit(STORABLE(self), row);
    // The user gave this cell its value: a new row's INSERT takes it.
    corvane_interface_data_grid_istorable_set_cell_edited(row, column);
    auto* p = priv(self);
    const bool was = std::exchange(p->viewer_storing, true);
    corvane_interface_data_grid_istorable_update_direct(STORABLE(self), row);
    p->viewer_storing = was;
}

// The cell under (x, y) of the column view (it carries the row and column it shows).
GtkWidget* cell_at(Self* self, double x, double y) {
    GtkWidget* w = gtk_widget_pick(GTK_WIDGET(self->view_table), x, y, GTK_PICK_DEFAULT);
    while (w && w != GTK_WIDGET(self->view_table) && !CORVANE_INTERFACE_DATA_GRID_IS_GRID_CELL(w)) w = gtk_widget_get_parent(w);
    return w && CORVANE_INTERFACE_DATA_GRID_IS_GRID_CELL(w) ? w : nullptr;
}

// The cell viewer, while it shows, follows the cell the user picks: the first selected row, in the
// column of the cell clicked last (the first column before any).
void viewer_follow(Self* self) {
    if (disposed(self) || !viewer_shown(self)) return;
    if (shows_form(self)) {
        form_viewer_follow(self);
        return;
    }
    auto positions = selected_positions(self);
    if (positions.empty()) return;
    auto row = adopt(corvane_interface_data_grid_istorable_row_at(STORABLE(self), gint(positions.front())));
    if (!row) return;
    gint column = priv(self)->current_column >= 0 ? priv(self)->current_column : 0;
    bind_viewer(self, row.get(), column);
}

void selector_changed_handler(GtkSelectionModel*, guint, guint, Self* self) { viewer_follow(self); }

// The row the form shows was stored anew (a save read it back) or changed by the cell viewer: the
// form shows what it holds now.
void model_items_changed(GListModel* model, guint position, guint, guint added, Self* self) {
    auto* p = priv(self);
    if (disposed(self) || G_LIST_MODEL(p->model.get()) != model) return;
    // The cell viewer shows what its row holds now (unless the change is its own: it holds that).
    gint viewer_column = 0;
    Row* shown = p->viewer_storing ? nullptr : corvane_interface_data_grid_cell_viewer_get_row(PANE(self), &viewer_column);
    if (shown) {
        gint at = grid::model_index_of(p->model.get(), shown);
        if (at >= 0 && guint(at) >= position && guint(at) < position + added) {
            auto keep = retain(shown);
            bind_viewer(self, keep.get(), viewer_column);
        }
    }
    if (!p->form_ready || !p->row_active || !shows_form(self)) return;
    gint index = grid::model_index_of(p->model.get(), p->row_active.get());
    if (index < 0 || guint(index) < position || guint(index) >= position + added) return;
    corvane_interface_data_grid_iformable_refresh_form(FORMABLE(self), p->row_active.get());
}

void view_table_pressed_handler(GtkGestureClick* gesture, gint, gdouble x, gdouble y, Self* self) {
    guint button = gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture));
    if (button == GDK_BUTTON_PRIMARY) {
        if (GtkWidget* label = cell_at(self, x, y)) {
            auto* row = static_cast<Row*>(g_object_get_data(G_OBJECT(label), kRow));
            set_current_cell(self, row, GPOINTER_TO_INT(g_object_get_data(G_OBJECT(label), kIndex)));
            if (row && viewer_shown(self)) bind_viewer(self, row, priv(self)->current_column);
        }
        return;
    }
    if (button != GDK_BUTTON_SECONDARY) return;
    if (GtkWidget* label = cell_at(self, x, y)) {
        auto* row = static_cast<Row*>(g_object_get_data(G_OBJECT(label), kRow));
        set_current_cell(self, row, GPOINTER_TO_INT(g_object_get_data(G_OBJECT(label), kIndex)));
    }
    GdkRectangle rect{gint(x), gint(y), 0, 0};
    gtk_popover_set_pointing_to(GTK_POPOVER(self->pop_menu_table), &rect);
    gtk_popover_popup(GTK_POPOVER(self->pop_menu_table));
}

// --- Interfaces ---------------------------------------------------------------------------------

GtkColumnView* get_grid(CorvaneInterfaceDataGridIGridable* gridable) { return VIEW(gridable)->view_table; }

// The edit of a binary cell starts from its bytes as the server writes them ("\x00ff"), which read
// back as the same bytes, not from the summary the cell shows. Values too large to edit as text keep
// the summary: left as it is, it sends nothing.
void start_binary_edit(GtkEditable* editor, Row* row, gint column) {
    constexpr gsize kLargestEdited = 64 * 1024;
    auto value = adopt(corvane_providers_contracts_row_model_get_value_at(row, column));
    if (!value || !CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_BINARY(value.get())) return;
    GBytes* bytes = corvane_providers_contracts_value_binary_get_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_BINARY(value.get()));
    gsize size = 0;
    const auto* data = bytes ? static_cast<const guint8*>(g_bytes_get_data(bytes, &size)) : nullptr;
    if (size > kLargestEdited) return;
    const std::string text = grid::bytea_text(data, size);
    gtk_editable_set_text(editor, text.c_str());
    // Escape puts back the text of the editor's own label, which still holds the summary; that text
    // would be taken as typed bytes. The label holds the text the edit starts from instead, so that
    // Escape changes nothing (the cell shows the summary again once the edit has ended).
    GtkWidget* stack = gtk_widget_get_first_child(GTK_WIDGET(editor));
    for (GtkWidget* child = stack ? gtk_widget_get_first_child(stack) : nullptr; child; child = gtk_widget_get_next_sibling(child))
        if (GTK_IS_LABEL(child)) gtk_label_set_label(GTK_LABEL(child), text.c_str());
}

// A cell's edit starts and ends here; what was typed reaches the row when it ends (typed_edit.hpp).
void editable_editing_handler(CorvaneInterfaceDataGridIGridable* gridable, GObject* object, GParamSpec*) {
    auto* self = VIEW(gridable);
    if (!GTK_IS_EDITABLE_LABEL(object)) return;
    auto* editor = GTK_EDITABLE(object);
    if (!gtk_editable_label_get_editing(GTK_EDITABLE_LABEL(object))) {
        grid::typed::commit(STORABLE(self), editor, true);
        // The cell showed the editor's text as the edit ended: it shows what its row holds instead.
        GtkWidget* cell = gtk_widget_get_parent(GTK_WIDGET(object));
        if (CORVANE_INTERFACE_DATA_GRID_IS_GRID_CELL(cell))
            if (auto* row = static_cast<Row*>(g_object_get_data(G_OBJECT(cell), kRow)))
                grid::show_cell(CORVANE_INTERFACE_DATA_GRID_GRID_CELL(cell), row, GPOINTER_TO_INT(g_object_get_data(G_OBJECT(cell), kIndex)));
        return;
    }
    auto* row = static_cast<Row*>(g_object_get_data(object, kRow));
    if (!row) return;
    const gint column = GPOINTER_TO_INT(g_object_get_data(object, kIndex));
    auto keep = retain(row);
    // The edit of another cell ends first, so that its row holds what was typed before a live view
    // saves it on leaving the row.
    grid::typed::commit(STORABLE(self), nullptr, true);
    set_current_cell(self, row, column);
    corvane_interface_data_grid_istorable_edit(STORABLE(self), row);
    if (disposed(self)) return;
    start_binary_edit(editor, row, column);
    grid::typed::begin(STORABLE(self), editor, row, column,
                       CorvaneProvidersContractsDataType(GPOINTER_TO_INT(g_object_get_data(object, kType))),
                       gtk_editable_get_text(editor), nullptr);
    if (viewer_shown(self)) bind_viewer(self, row, column);
}

void editable_changed_handler(CorvaneInterfaceDataGridIGridable* gridable, GtkEditable* sender) {
    grid::typed::changed(STORABLE(gridable), sender);
}

void update_dirty(CorvaneInterfaceDataGridIStorable* storable, gboolean value) {
    auto* self = VIEW(storable);
    if (!editable(self)) return;  // a read-only view stays clean and silent
    bool changed = priv(self)->data_dirty != bool(value);
    priv(self)->data_dirty = value;
    corvane_interface_data_grid_data_grid_view_update_toolbar_classes(self, value);
    if (changed) g_object_notify_by_pspec(G_OBJECT(self), props[PROP_DATA_DIRTY]);
    g_signal_emit_by_name(self, "data-changed");
}

void update_active(CorvaneInterfaceDataGridIStorable* storable, Row* row) {
    auto* self = VIEW(storable);
    auto* p = priv(self);
    if (p->row_active.get() == row) return;
    // What was typed into the row being left belongs to it before it is saved.
    grid::typed::commit(storable, nullptr, true);
    if (p->row_active && g_strcmp0(corvane_interface_data_grid_data_grid_view_get_mode(self), "live") == 0)
        g_signal_emit(self, signals[SIGNAL_SAVE_REQUEST], 0);
    set_active_directly(self, row);
    if (row && !disposed(self) && shows_form(self)) {
        corvane_interface_data_grid_iformable_load_form(FORMABLE(self), row);
        form_viewer_follow(self);
    }
}

CorvaneProvidersContractsTableModel* get_model(CorvaneInterfaceDataGridIStorable* s) { return priv(VIEW(s))->model.get(); }
GeeArrayList* get_cache(CorvaneInterfaceDataGridIStorable* s) { return priv(VIEW(s))->cache.get(); }
gboolean get_data_dirty(CorvaneInterfaceDataGridIStorable* s) { return priv(VIEW(s))->data_dirty; }
Row* get_row_active(CorvaneInterfaceDataGridIStorable* s) { return priv(VIEW(s))->row_active.get(); }

CorvaneProvidersContractsTableModel* get_shadow(CorvaneInterfaceDataGridICopyable* c) { return priv(VIEW(c))->model.get(); }
GtkMultiSelection* get_selection(CorvaneInterfaceDataGridICopyable* c) { return VIEW(c)->selector; }
const gchar* const* get_keys(CorvaneInterfaceDataGridICopyable* c) {
    auto* p = priv(VIEW(c));
    return p->keys.empty() ? nullptr : p->key_ptrs.data();
}
const gchar* const* get_identity(CorvaneInterfaceDataGridICopyable* c) {
    auto* p = priv(VIEW(c));
    return p->identity.empty() ? nullptr : p->identity_ptrs.data();
}
const gchar* const* get_generated(CorvaneInterfaceDataGridICopyable* c) {
    auto* p = priv(VIEW(c));
    return p->copy_generated.empty() ? nullptr : p->copy_generated_ptrs.data();
}

// Keeps `names` (NULL-terminated, may be NULL) as the list `into`, with its NULL-terminated view.
void keep_names(const gchar* const* names, std::vector<std::string>& into, std::vector<const gchar*>& pointers) {
    into.clear();
    for (const gchar* const* k = names; k && *k; ++k) into.emplace_back(*k);
    pointers.clear();
    for (const auto& k : into) pointers.push_back(k.c_str());
    pointers.push_back(nullptr);
}

// --- Paste ----------------------------------------------------------------------------------------

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

// What a pasted field does to the cell it lands on.
struct Pasted {
    bool refused = false;
    std::string reason;
    Ref<CorvaneProvidersContractsValueObject> value;  // none: the cell is left as it is
};

bool holds_text(grid::Kind kind) {
    return kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING || kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_WSTRING;
}

// Whether the value read from a field is the value the cell holds: the same SQL literal, or, for
// moments, the same instant (a copy of a row still held as the server's text names its zone).
bool same_value(grid::Kind kind, CorvaneProvidersContractsValueObject* read, CorvaneProvidersContractsValueObject* held) {
    if (!read || !held || corvane_providers_contracts_value_object_get_is_null(held)) return false;
    if (CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_DATE_TIME(read) && CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_DATE_TIME(held) &&
        corvane_providers_contracts_value_date_time_get_zone_named(CORVANE_PROVIDERS_CONTRACTS_VALUE_DATE_TIME(read))) {
        GDateTime* a = corvane_providers_contracts_value_date_time_get_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_DATE_TIME(read));
        GDateTime* b = corvane_providers_contracts_value_date_time_get_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_DATE_TIME(held));
        if (a && b && g_date_time_equal(a, b)) return true;
    }
    CString x(corvane_brennic_helpers_database_helper_format_sql_value(kind, read));
    CString y(corvane_brennic_helpers_database_helper_format_sql_value(kind, held));
    return g_strcmp0(x.get(), y.get()) == 0;
}

// A field pasted onto column `column` of `row` (none: a new row). The text copy writes a cell as its
// escaped text and both NULL and the empty text as the empty field, so a field that reads as what the
// cell holds changes nothing: a row copied and pasted back stays as it was. An empty field empties any
// other cell: an empty text where the column holds texts, NULL elsewhere; on a new row it leaves the
// cell to the server. Any other field is read whole as the column's kind, or refused.
Pasted read_field(grid::CellReader& reader, Row* row, guint column, const std::string& field) {
    Pasted out;
    const grid::Kind kind = reader.column_kind(column);
    auto held = adopt(row ? corvane_providers_contracts_row_model_get_value_at(row, gint(column)) : nullptr);
    const bool unset = !row || corvane_interface_data_grid_istorable_get_cell_defaulted(row, gint(column));
    grid::Cell cell = row ? reader.read_row(row, column) : grid::Cell{};
    const bool empty = unset || cell.null || cell.text.empty();
    if (field.empty()) {
        if (!empty)
            out.value = holds_text(kind) ? adopt(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(corvane_providers_contracts_value_string_new("")))
                                         : adopt(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(corvane_providers_contracts_value_null_new()));
        return out;
    }
    if (!unset && !cell.null && (field == cell.text || field == grid::copy::escape_text(cell.text))) return out;
    Error error;
    auto value = grid::typed_value(kind, reader.column_money(column), field.c_str(), held.get(), error.out());
    if (!value) {
        out.refused = true;
        out.reason = error ? error->message : "";
        return out;
    }
    if (!unset && same_value(kind, value.get(), held.get())) return out;
    out.value = value;
    return out;
}

// A value of the grid's own format of copied rows (exact_rows.hpp) pasted onto column `column` of
// `row` (none: a new row). It lands as it was copied when the column holds values of its kind (or it
// is a text the server keeps as written, which the server reads as the column's type); otherwise its
// text is read as the column's kind, or refused. A value equal to what the cell holds changes nothing;
// on a new row every value is set, NULL too.
Pasted read_exact(grid::CellReader& reader, Row* row, guint column, CorvaneProvidersContractsValueObject* copied) {
    Pasted out;
    const grid::Kind kind = reader.column_kind(column);
    auto held = adopt(row ? corvane_providers_contracts_row_model_get_value_at(row, gint(column)) : nullptr);
    const bool unset = !row || corvane_interface_data_grid_istorable_get_cell_defaulted(row, gint(column));
    auto is_null = [](CorvaneProvidersContractsValueObject* v) { return !v || corvane_providers_contracts_value_object_get_is_null(v); };
    auto same_kind = [](grid::Kind a, grid::Kind b) {
        auto plain = [](grid::Kind k) {
            if (k == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIMESTAMP) return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATETIME;
            if (k == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BLOB) return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BINARY;
            return k;
        };
        return plain(a) == plain(b);
    };
    Ref<CorvaneProvidersContractsValueObject> value = retain(copied);
    const grid::Kind copied_kind = is_null(copied) ? kind : corvane_providers_contracts_value_object_get_data_type(copied);
    if (!same_kind(copied_kind, kind) && copied_kind != CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING) {
        CString text(corvane_providers_contracts_value_object_to_string(copied));
        Error error;
        value = grid::typed_value(kind, reader.column_money(column), str_or(text.get()), held.get(), error.out());
        if (!value) {
            out.refused = true;
            out.reason = error ? error->message : "";
            return out;
        }
    }
    if (!unset && (is_null(value.get()) ? is_null(held.get()) : same_value(kind, value.get(), held.get()))) return out;
    out.value = value;
    return out;
}

using Changes = std::vector<std::vector<std::pair<guint, Ref<CorvaneProvidersContractsValueObject>>>>;

// The rows a paste writes to, taken before new rows move anything: the selected ones, in the order shown.
std::vector<Ref<Row>> paste_targets(Self* self) {
    std::vector<Ref<Row>> selected;
    for (guint position : selected_positions(self))
        if (auto row = adopt(corvane_interface_data_grid_istorable_row_at(STORABLE(self), gint(position)))) selected.push_back(row);
    return selected;
}

// Reads every line of a paste against the cell it lands on before anything changes: line i goes to
// the i-th selected row, past them to a new row. `read(i, j, target)` reads cell j of line i (false:
// line i has no cell j). A cell the column can't take stops the paste with the reason, rather than
// landing as another value; columns only the server gives values are left alone. False when the paste
// was refused (the task has been answered).
template <typename Read>
bool read_lines(Self* self, GTask* task, grid::CellReader& reader, const std::vector<Ref<Row>>& selected, Changes& changes, Read read) {
    std::vector<bool> server_fills(reader.n_columns());
    for (guint j = 0; j < reader.n_columns(); ++j) server_fills[j] = grid::server_fills(STORABLE(self), j);
    for (size_t i = 0; i < changes.size(); ++i) {
        Row* target = i < selected.size() ? selected[i].get() : nullptr;
        for (guint j = 0; j < reader.n_columns(); ++j) {
            if (server_fills[j]) continue;
            Pasted pasted;
            if (!read(i, j, target, pasted)) break;
            if (pasted.refused) {
                CString message(g_strdup_printf(_("Nothing was pasted: line %u, column “%s”: %s"), guint(i + 1),
                                                reader.column_name(j).c_str(), pasted.reason.c_str()));
                grid::show_error(GTK_WIDGET(self), message.get(), "");
                g_task_return_pointer(task, nullptr, nullptr);
                return false;
            }
            if (pasted.value) changes[i].emplace_back(j, pasted.value);
        }
    }
    return true;
}

// Writes the values read for each line into its row (see read_lines) and answers the task with the
// row written last.
void paste_changes(Self* self, GTask* task, std::vector<Ref<Row>>& selected, Changes& changes) {
    auto* p = priv(self);
    auto* storable = STORABLE(self);
    Table* model = p->model.get();
    if (changes.size() > 1 && g_strcmp0(corvane_interface_data_grid_data_grid_view_get_mode(self), "live") == 0)
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(self->btn_submit_cache), TRUE);

    auto new_row_at_end = [&]() {
        auto row = adopt(grid::new_row(model));
        corvane_providers_contracts_table_model_insert(model, -1, row.get());
        corvane_interface_data_grid_istorable_update_dirty(storable, TRUE);
        return row;
    };
    size_t next_selected = 0;
    Ref<Row> row = selected.empty() ? new_row_at_end() : selected[next_selected++];
    for (size_t i = 0; i < changes.size(); ++i) {
        corvane_interface_data_grid_istorable_edit(storable, row.get());
        // Only the cells whose value the paste changed are marked, and the row shows them at once.
        for (auto& [column, value] : changes[i])
            corvane_interface_data_grid_istorable_update_value(storable, row.get(), gint(column), value.get());
        if (!changes[i].empty()) {
            gint at = grid::model_index_of(model, row.get());
            if (at >= 0) g_list_model_items_changed(G_LIST_MODEL(model), guint(at), 1, 1);
        }
        if (i + 1 == changes.size()) break;
        if (selected.empty()) {
            row = new_row_at_end();
        } else if (next_selected < selected.size()) {
            row = selected[next_selected++];
        } else {
            gint at = grid::model_index_of(model, row.get());
            auto fresh = adopt(grid::new_row(model));
            corvane_providers_contracts_table_model_insert(model, at < 0 ? -1 : at + 1, fresh.get());
            corvane_interface_data_grid_istorable_update_dirty(storable, TRUE);
            row = fresh;
        }
    }
    g_task_return_pointer(task, row.release(), g_object_unref);
}

void paste_text(Self* self, GTask* task, const char* text) {
    Table* model = priv(self)->model.get();
    if (!model || !text || !*text) {
        g_task_return_pointer(task, nullptr, nullptr);
        return;
    }
    auto selected = paste_targets(self);
    grid::CellReader reader(model);
    // The line end after the last line (as most programs end a copy) makes no row of its own.
    std::string whole = text;
    if (!whole.empty() && whole.back() == '\n') whole.pop_back();
    if (!whole.empty() && whole.back() == '\r') whole.pop_back();
    if (whole.empty()) {
        g_task_return_pointer(task, nullptr, nullptr);
        return;
    }
    auto lines = split(whole, '\n');
    std::vector<std::vector<std::string>> fields(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        // Text from other programs may end its lines with CR LF.
        if (!lines[i].empty() && lines[i].back() == '\r') lines[i].pop_back();
        if (!lines[i].empty()) fields[i] = split(lines[i], '\t');
    }
    Changes changes(lines.size());
    if (!read_lines(self, task, reader, selected, changes, [&](size_t i, guint j, Row* target, Pasted& pasted) {
            if (j >= fields[i].size()) return false;
            pasted = read_field(reader, target, j, fields[i][j]);
            return true;
        }))
        return;
    paste_changes(self, task, selected, changes);
}

// Rows of the grid's own format: every value as it was copied.
void paste_exact(Self* self, GTask* task, const std::vector<grid::exact::Values>& rows) {
    Table* model = priv(self)->model.get();
    if (!model || rows.empty()) {
        g_task_return_pointer(task, nullptr, nullptr);
        return;
    }
    auto selected = paste_targets(self);
    grid::CellReader reader(model);
    Changes changes(rows.size());
    if (!read_lines(self, task, reader, selected, changes, [&](size_t i, guint j, Row* target, Pasted& pasted) {
            if (j >= rows[i].size()) return false;
            pasted = read_exact(reader, target, j, rows[i][j].get());
            return true;
        }))
        return;
    paste_changes(self, task, selected, changes);
}

void clipboard_read(GObject* source, GAsyncResult* result, gpointer data) {
    auto task = adopt(G_TASK(data));
    auto* self = VIEW(g_task_get_source_object(task.get()));
    if (disposed(self)) {
        g_task_return_pointer(task.get(), nullptr, nullptr);
        return;
    }
    Error error;
    CString text(gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, error.out()));
    if (error) {
        CString message(g_strdup_printf(_("Failed to read clipboard data: %s"), error->message));
        grid::show_error(GTK_WIDGET(self), message.get(), "");
        g_task_return_pointer(task.get(), nullptr, nullptr);
        return;
    }
    // The plain text of the grid's own copy, its rows kept apart by whatever took the clipboard over:
    // the rows copied, as they were.
    std::vector<grid::exact::Values> rows;
    if (auto copied = grid::rows_copied_with(str_or(text.get())); copied && grid::exact::read(*copied, rows, nullptr)) {
        paste_exact(self, task.get(), rows);
        return;
    }
    paste_text(self, task.get(), text.get());
}

}  // namespace

static void igridable_iface_init(CorvaneInterfaceDataGridIGridableInterface* iface) {
    iface->get_grid = get_grid;
    iface->editable_editing_handler = editable_editing_handler;
    iface->editable_changed_handler = editable_changed_handler;
}

static void istorable_iface_init(CorvaneInterfaceDataGridIStorableInterface* iface) {
    iface->update_dirty = update_dirty;
    iface->update_active = update_active;
    iface->get_model = get_model;
    iface->get_cache = get_cache;
    iface->get_data_dirty = get_data_dirty;
    iface->get_row_active = get_row_active;
}

static void icopyable_iface_init(CorvaneInterfaceDataGridICopyableInterface* iface) {
    iface->get_shadow = get_shadow;
    iface->get_selection = get_selection;
    iface->get_keys = get_keys;
    iface->get_identity = get_identity;
    iface->get_generated = get_generated;
}

static void iformable_iface_init(CorvaneInterfaceDataGridIFormableInterface* iface) {
    iface->update_ready = [](CorvaneInterfaceDataGridIFormable* formable, gboolean value) {
        auto* self = VIEW(formable);
        if (priv(self)->form_ready == bool(value)) return;
        priv(self)->form_ready = value;
        g_object_notify_by_pspec(G_OBJECT(self), props[PROP_FORM_READY]);
    };
    iface->get_form_ready = [](CorvaneInterfaceDataGridIFormable* formable) -> gboolean {
        return priv(VIEW(formable))->form_ready;
    };
    iface->get_form = [](CorvaneInterfaceDataGridIFormable* formable) { return VIEW(formable)->view_form; };
    iface->get_elements = [](CorvaneInterfaceDataGridIFormable* formable) { return priv(VIEW(formable))->elements.get(); };
}

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = VIEW(obj);
    auto* p = priv(self);
    switch (id) {
    case PROP_MODE: g_value_set_string(value, corvane_interface_data_grid_data_grid_view_get_mode(self)); break;
    case PROP_PAGE_ACTIVE: g_value_set_int(value, p->page_active); break;
    case PROP_FORM_READY: g_value_set_boolean(value, p->form_ready); break;
    case PROP_FORM: g_value_set_object(value, self->view_form); break;
    case PROP_ELEMENTS: g_value_set_object(value, p->elements.get()); break;
    case PROP_GRID: g_value_set_object(value, self->view_table); break;
    case PROP_MODEL:
    case PROP_SHADOW: g_value_set_object(value, p->model.get()); break;
    case PROP_CACHE: g_value_set_object(value, p->cache.get()); break;
    case PROP_DATA_DIRTY: g_value_set_boolean(value, p->data_dirty); break;
    case PROP_ROW_ACTIVE: g_value_set_object(value, p->row_active.get()); break;
    case PROP_SELECTION: g_value_set_object(value, self->selector); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void dispose(GObject* obj) {
    auto* self = VIEW(obj);
    grid::typed::dispose(STORABLE(self));
    if (self->pop_menu_table && gtk_widget_get_parent(self->pop_menu_table)) gtk_widget_unparent(self->pop_menu_table);
    // The sort model stops listening before the model goes.
    if (self->collator) corvane_interface_data_grid_sort_model_set_model(self->collator, nullptr);
    gtk_widget_dispose_template(GTK_WIDGET(obj), CORVANE_INTERFACE_DATA_GRID_TYPE_DATA_GRID_VIEW);
    G_OBJECT_CLASS(corvane_interface_data_grid_data_grid_view_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(VIEW(obj)));
    G_OBJECT_CLASS(corvane_interface_data_grid_data_grid_view_parent_class)->finalize(obj);
}

static void corvane_interface_data_grid_data_grid_view_class_init(CorvaneInterfaceDataGridDataGridViewClass* klass) {
    g_type_ensure(CORVANE_INTERFACE_DATA_GRID_TYPE_SORT_MODEL);
    g_type_ensure(ADW_TYPE_PREFERENCES_GROUP);
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_TOOLBAR);
    g_type_ensure(CORVANE_INTERFACE_DATA_GRID_TYPE_CELL_VIEWER);
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->dispose = dispose;
    oc->finalize = finalize;

    auto ro = GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS);
    props[PROP_MODE] = g_param_spec_string("mode", "mode", "mode", "live", ro);
    props[PROP_PAGE_ACTIVE] = g_param_spec_int("page-active", "page-active", "page-active", G_MININT, G_MAXINT, 1, ro);
    for (int i = PROP_MODE; i <= PROP_PAGE_ACTIVE; ++i) g_object_class_install_property(oc, guint(i), props[i]);
    const char* overridden[] = {"form-ready", "form", "elements", "grid", "model", "cache", "data-dirty",
                                "row-active", "shadow", "selection"};
    for (int i = PROP_FORM_READY; i < N_PROPS; ++i) {
        g_object_class_override_property(oc, guint(i), overridden[i - PROP_FORM_READY]);
        props[i] = g_object_class_find_property(oc, overridden[i - PROP_FORM_READY]);
    }

    signals[SIGNAL_SAVE_REQUEST] = g_signal_new("save-request", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr,
                                                nullptr, nullptr, G_TYPE_NONE, 0);
    signals[SIGNAL_PAGE_REQUEST] = g_signal_new("page-request", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr,
                                                nullptr, nullptr, G_TYPE_NONE, 1, G_TYPE_INT);
    signals[SIGNAL_MODE_REQUEST] = g_signal_new("mode-request", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr,
                                                nullptr, nullptr, G_TYPE_NONE, 1, G_TYPE_STRING);

    auto* wc = GTK_WIDGET_CLASS(klass);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Datagrid/view_data.ui");
#define CHILD(name) gtk_widget_class_bind_template_child(wc, CorvaneInterfaceDataGridDataGridView, name)
    CHILD(paned);
    CHILD(stack);
    CHILD(viewer);
    CHILD(view_table);
    CHILD(pop_menu_table);
    CHILD(view_form);
    CHILD(selector);
    CHILD(collator);
    CHILD(toolbar);
    CHILD(btn_viewer_mode);
    CHILD(btn_submit_mode);
    CHILD(btn_submit_live);
    CHILD(btn_submit_cache);
    CHILD(btn_submit_transaction);
    CHILD(btn_page_number);
    CHILD(entry_page_number);
    CHILD(btn_layout_mode);
    CHILD(btn_layout_form);
    CHILD(btn_viewer_hide);
#undef CHILD
#define CALLBACK(name) gtk_widget_class_bind_template_callback_full(wc, #name, G_CALLBACK(name))
    CALLBACK(row_append_clicked_handler);
    gtk_widget_class_bind_template_callback_full(wc, "rows_delete_clicked_handler", G_CALLBACK(rows_delete_clicked));
    CALLBACK(data_save_clicked_handler);
    CALLBACK(data_discard_clicked_handler);
    gtk_widget_class_bind_template_callback_full(wc, "page_refresh_clicked_handler", G_CALLBACK(page_refresh_clicked));
    CALLBACK(page_first_clicked_handler);
    CALLBACK(page_previous_clicked_handler);
    CALLBACK(page_next_clicked_handler);
    CALLBACK(page_last_clicked_handler);
    CALLBACK(page_custom_clicked_handler);
    CALLBACK(row_first_clicked_handler);
    CALLBACK(row_previous_clicked_handler);
    CALLBACK(row_next_clicked_handler);
    CALLBACK(row_last_clicked_handler);
    CALLBACK(submit_toggled_handler);
    CALLBACK(layout_toggled_handler);
    CALLBACK(viewer_toggled_handler);
    CALLBACK(cell_viewer_changed_handler);
    CALLBACK(view_table_pressed_handler);
#undef CALLBACK
}

static void corvane_interface_data_grid_data_grid_view_init(Self* self) {
    auto* p = corvane::priv_construct(priv(self));
    // Scrolling far, sorting and loading again repaint the whole grid.
    corvane_interface_compat_keep_frame_buffers(GTK_WIDGET(self));
    p->cache = adopt(gee_array_list_new(CORVANE_PROVIDERS_CONTRACTS_TYPE_ROW_MODEL, (GBoxedCopyFunc)g_object_ref,
                                        (GDestroyNotify)g_object_unref, nullptr, nullptr, nullptr));
    p->elements = adopt(gee_array_list_new(ADW_TYPE_PREFERENCES_ROW, (GBoxedCopyFunc)g_object_ref,
                                           (GDestroyNotify)g_object_unref, nullptr, nullptr, nullptr));
    p->key_ptrs.push_back(nullptr);
    gtk_widget_init_template(GTK_WIDGET(self));
    gtk_widget_set_parent(self->pop_menu_table, GTK_WIDGET(self->view_table));
    g_signal_connect_object(self->selector, "selection-changed", G_CALLBACK(selector_changed_handler), self, GConnectFlags(0));
}

Self* corvane_interface_data_grid_data_grid_view_new(void) {
    return VIEW(g_object_new(CORVANE_INTERFACE_DATA_GRID_TYPE_DATA_GRID_VIEW, nullptr));
}

void corvane_interface_data_grid_data_grid_view_initialize(Self* self, CorvaneBrennicContractsSettingUserSetting* setting,
                                                          gboolean editable_view) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_DATA_GRID_VIEW(self));
    g_return_if_fail(setting != NULL);
    gtk_widget_set_visible(self->btn_submit_mode, editable_view);
    // A read-only view (a query's result) changes nothing, from the grid, the form or the viewer.
    corvane_interface_data_grid_cell_viewer_set_read_only(PANE(self), !editable_view);

    auto* group = corvane_brennic_contracts_setting_user_setting_get_datagrid(setting);
    CString mode(g_utf8_strdown(str_or(corvane_brennic_contracts_setting_data_grid_setting_get_submit_mode(group)), -1));
    GtkWidget* toggle = nullptr;
    if (g_strcmp0(mode.get(), "live") == 0) toggle = self->btn_submit_live;
    else if (g_strcmp0(mode.get(), "cache") == 0) toggle = self->btn_submit_cache;
    else if (g_strcmp0(mode.get(), "transaction") == 0) toggle = self->btn_submit_transaction;
    if (toggle) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(toggle), TRUE);

    auto builder = adopt(gtk_builder_new());
    Error error;
    if (gtk_builder_add_from_resource(builder.get(), "/org/gnome/Corvane/gtk/Datagrid/view_menu.ui", error.out())) {
        GObject* menu = gtk_builder_get_object(builder.get(), editable_view ? "menu_content" : "menu_query");
        if (G_IS_MENU_MODEL(menu)) {
            // Submenus open as popovers of their own, each sized for its own entries: one longer than
            // the menu ("Copy rows as…") would be cut inside the menu's popover.
            GtkWidget* nested = gtk_popover_menu_new_from_model_full(G_MENU_MODEL(menu), GTK_POPOVER_MENU_NESTED);
            gtk_popover_set_has_arrow(GTK_POPOVER(nested), FALSE);
            gtk_widget_unparent(self->pop_menu_table);
            self->pop_menu_table = nested;
            gtk_widget_set_parent(nested, GTK_WIDGET(self->view_table));
        }
    } else {
        grid::show_error(GTK_WIDGET(self), error->message, "");
    }
    corvane_interface_data_grid_data_grid_view_update_toolbar_classes(self, FALSE);
}

void corvane_interface_data_grid_data_grid_view_load(Self* self, Table* data_model) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_DATA_GRID_VIEW(self));
    g_return_if_fail(data_model != NULL);
    if (disposed(self)) return;
    auto* p = priv(self);
    // An edit still open was typed into rows that go now.
    grid::typed::drop(STORABLE(self));
    bool changed = p->model.get() != data_model;
    // The active row of rows read again is the row at its place among them (the record form stays
    // on its place), or the last one when fewer came; no rows leave none active. So is the cell
    // viewer's row, in its column.
    gint active = changed ? active_index(self) : -1;
    gint viewer_column = 0;
    Row* viewed = changed ? corvane_interface_data_grid_cell_viewer_get_row(PANE(self), &viewer_column) : nullptr;
    gint viewer_index = viewed && p->model ? grid::model_index_of(p->model.get(), viewed) : -1;
    if (changed && p->model) g_signal_handlers_disconnect_by_func(p->model.get(), reinterpret_cast<gpointer>(model_items_changed), self);
    p->model = retain(data_model);
    if (changed) {
        g_signal_connect_object(data_model, "items-changed", G_CALLBACK(model_items_changed), self, G_CONNECT_AFTER);
        const gint n = gint(g_list_model_get_n_items(G_LIST_MODEL(data_model)));
        auto row = adopt(active >= 0 && n > 0 ? static_cast<Row*>(g_list_model_get_item(G_LIST_MODEL(data_model), guint(std::min(active, n - 1))))
                                              : nullptr);
        set_active_directly(self, row.get());
    }
    corvane_interface_data_grid_sort_model_set_model(self->collator, nullptr);
    corvane_interface_data_grid_igridable_make_grid(CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(self), data_model, nullptr, 0);
    // The cells of a read-only view never start editing.
    GListModel* columns = gtk_column_view_get_columns(self->view_table);
    for (guint i = 0; i < g_list_model_get_n_items(columns); i++) {
        auto column = adopt(static_cast<GtkColumnViewColumn*>(g_list_model_get_item(columns, i)));
        GtkListItemFactory* factory = gtk_column_view_column_get_factory(column.get());
        if (!GTK_IS_SIGNAL_LIST_ITEM_FACTORY(factory)) continue;
        g_signal_connect_object(factory, "setup", G_CALLBACK(+[](GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
            GtkWidget* cell = gtk_list_item_get_child(item);
            if (!CORVANE_INTERFACE_DATA_GRID_IS_GRID_CELL(cell)) return;
            // A generated column's values are the server's: its cells take no typing.
            const gint column = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(cell), kIndex));
            corvane_interface_data_grid_grid_cell_set_editable(CORVANE_INTERFACE_DATA_GRID_GRID_CELL(cell),
                                                               editable(self) && !generated_column(self, column));
        }), self, G_CONNECT_AFTER);
    }
    corvane_interface_data_grid_sort_model_set_model(self->collator, G_LIST_MODEL(data_model));
    // The rows the cell viewer showed are gone: it shows the row at their place, or none, and never
    // takes typing into rows that are no longer shown.
    if (changed) {
        corvane_interface_data_grid_cell_viewer_unbind(PANE(self));
        const gint n = gint(g_list_model_get_n_items(G_LIST_MODEL(data_model)));
        if (viewer_index >= 0 && n > 0 && !(p->form_ready && shows_form(self))) {
            auto row = adopt(static_cast<Row*>(g_list_model_get_item(G_LIST_MODEL(data_model), guint(std::min(viewer_index, n - 1)))));
            bind_viewer(self, row.get(), viewer_column);
        }
    }
    // The form shows the row as it was read now (what the server stored, after a save or a refresh).
    if (p->form_ready && shows_form(self)) {
        corvane_interface_data_grid_iformable_refresh_form(FORMABLE(self), p->row_active.get());
        form_viewer_follow(self);
    }
    if (changed) {
        g_object_notify_by_pspec(G_OBJECT(self), props[PROP_MODEL]);
        g_object_notify_by_pspec(G_OBJECT(self), props[PROP_SHADOW]);
    }
}

void corvane_interface_data_grid_data_grid_view_update_page_info(Self* self, gint total_rows, gint rows_per_page,
                                                                gint page_count, gint page_active) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_DATA_GRID_VIEW(self));
    if (disposed(self)) return;
    auto* p = priv(self);
    p->page_count = page_count;
    bool changed = p->page_active != page_active;
    p->page_active = page_active;
    CString label(g_strdup_printf("%d / %d", page_active, page_count));
    gtk_menu_button_set_label(GTK_MENU_BUTTON(self->btn_page_number), label.get());
    CString tip(g_strdup_printf(_("%d-%d of %d rows"), rows_per_page * (page_active - 1), rows_per_page * page_active,
                                total_rows));
    gtk_widget_set_tooltip_text(self->btn_page_number, tip.get());
    CString holder(g_strdup_printf("1 ~ %d", page_count));
    gtk_entry_set_placeholder_text(self->entry_page_number, holder.get());
    if (changed) g_object_notify_by_pspec(G_OBJECT(self), props[PROP_PAGE_ACTIVE]);
    if (std::exchange(p->to_last_row, false) && page_active == page_count) go_to_last_row(self);
}

void corvane_interface_data_grid_data_grid_view_update_toolbar_classes(Self* self, gboolean dirty) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_DATA_GRID_VIEW(self));
    if (disposed(self)) return;
    const char* state = dirty ? "toolbar-box-changing" : editable(self) ? "toolbar-box-normal" : "toolbar-box-readonly";
    const char* classes[] = {"slimbar", state, nullptr};
    gtk_widget_set_css_classes(self->toolbar, classes);
}

const gchar* corvane_interface_data_grid_data_grid_view_get_mode(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_DATA_GRID_VIEW(self), nullptr);
    return gtk_widget_get_name(self->btn_submit_mode);
}

gboolean corvane_interface_data_grid_data_grid_view_commit_edit(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_DATA_GRID_VIEW(self), TRUE);
    if (disposed(self)) return TRUE;
    // A save puts away the note of an earlier refusal; the edit taken in now may show its own.
    grid::typed::dismiss(STORABLE(self));
    return grid::typed::commit(STORABLE(self), nullptr, false);
}

const gchar* corvane_interface_data_grid_data_grid_view_get_refusal(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_DATA_GRID_VIEW(self), nullptr);
    auto* p = priv(self);
    p->refusal = grid::typed::refusal(STORABLE(self));
    return p->refusal.empty() ? nullptr : p->refusal.c_str();
}

gint corvane_interface_data_grid_data_grid_view_get_page_active(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_DATA_GRID_VIEW(self), 0);
    return priv(self)->page_active;
}

GtkWidget* corvane_interface_data_grid_data_grid_view_get_toolbar(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_DATA_GRID_VIEW(self), nullptr);
    return self->toolbar;
}

CorvaneProvidersContractsValueObject* corvane_interface_data_grid_data_grid_view_query_cell_value(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_DATA_GRID_VIEW(self), nullptr);
    auto* p = priv(self);
    if (!p->current_row) return nullptr;
    // A new row's cell the server fills has no value to copy or transform yet.
    if (corvane_interface_data_grid_istorable_get_cell_defaulted(p->current_row.get(), p->current_column)) return nullptr;
    return corvane_providers_contracts_row_model_get_value_at(p->current_row.get(), p->current_column);
}

void corvane_interface_data_grid_data_grid_view_update_cell_value(Self* self, const gchar* new_value) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_DATA_GRID_VIEW(self));
    g_return_if_fail(new_value != NULL);
    auto* p = priv(self);
    if (!p->current_row || !p->model) return;
    auto row = p->current_row;
    gint column = p->current_column;
    GeeArrayList* columns = corvane_providers_contracts_table_model_get_columns(p->model.get());
    if (column < 0 || column >= gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(columns))) return;
    auto* storable = STORABLE(self);
    if (generated_column(self, column)) return;  // the server computes the column's values
    if (g_strcmp0(new_value, "(Null)") == 0) {
        corvane_interface_data_grid_istorable_edit(storable, row.get());
        auto null = adopt(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(corvane_providers_contracts_value_null_new()));
        corvane_providers_contracts_row_model_set_value_at(row.get(), column, null.get());
        corvane_interface_data_grid_istorable_set_cell_edited(row.get(), column);
    } else {
        // The text is read whole as the column's kind, or refused with the reason and nothing changed.
        grid::CellReader reader(p->model.get());
        auto replaced = adopt(corvane_providers_contracts_row_model_get_value_at(row.get(), column));
        Error error;
        auto value = grid::typed_value(reader.column_kind(guint(column)), reader.column_money(guint(column)), new_value,
                                       replaced.get(), error.out());
        if (!value) {
            grid::show_error(GTK_WIDGET(self), error ? error->message : "", "");
            return;
        }
        corvane_interface_data_grid_istorable_edit(storable, row.get());
        corvane_interface_data_grid_istorable_update_value(storable, row.get(), column,
                                                           CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(value.get()));
    }
    // Shows the new value in the cell.
    corvane_interface_data_grid_istorable_update_direct(storable, row.get());
}

gboolean corvane_interface_data_grid_data_grid_view_goto_cell(Self* self, guint row, gint column) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_DATA_GRID_VIEW(self), FALSE);
    if (disposed(self) || !priv(self)->model) return FALSE;
    // Every row of a list still being shown step by step can be gone to.
    corvane_interface_data_grid_sort_model_show_all(self->collator);
    guint rows = g_list_model_get_n_items(G_LIST_MODEL(self->selector));
    if (rows == 0) return FALSE;
    row = std::min(row, rows - 1);

    GListModel* columns = gtk_column_view_get_columns(self->view_table);
    guint count = g_list_model_get_n_items(columns);
    Ref<GtkColumnViewColumn> target;
    gint model_column = -1;
    auto index_of = [](GtkColumnViewColumn* c) {
        GtkListItemFactory* factory = gtk_column_view_column_get_factory(c);
        return factory ? GPOINTER_TO_INT(g_object_get_data(G_OBJECT(factory), kIndex)) : -1;
    };
    for (guint i = 0; i < count; ++i) {
        auto c = adopt(static_cast<GtkColumnViewColumn*>(g_list_model_get_item(columns, i)));
        bool chosen = column < 0 ? index_of(c.get()) == priv(self)->current_column : i == std::min(guint(column), count - 1);
        if (chosen || (column < 0 && i == 0)) {
            target = c;
            model_column = index_of(c.get());
        }
        if (chosen) break;
    }

    auto item = adopt(static_cast<Row*>(g_list_model_get_item(G_LIST_MODEL(self->selector), row)));
    set_current_cell(self, model_column >= 0 ? item.get() : nullptr, model_column);
    corvane_interface_compat_column_view_scroll_to_column(self->view_table, row, target.get(), TRUE, TRUE);
    return TRUE;
}

void corvane_interface_data_grid_data_grid_view_rows_new_and_paste(Self* self, GAsyncReadyCallback callback,
                                                                  gpointer user_data) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_DATA_GRID_VIEW(self));
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(corvane_interface_data_grid_data_grid_view_rows_new_and_paste));
    // The grid's own format of copied rows when the clipboard holds it, else the text.
    grid::clipboard_read_rows(gtk_widget_get_clipboard(GTK_WIDGET(self)), [task](std::optional<std::string> text) {
        auto* view = VIEW(g_task_get_source_object(task));
        std::vector<grid::exact::Values> rows;
        if (text && !disposed(view) && grid::exact::read(*text, rows, nullptr)) {
            paste_exact(view, task, rows);
            g_object_unref(task);
            return;
        }
        gdk_clipboard_read_text_async(gtk_widget_get_clipboard(GTK_WIDGET(view)), nullptr, clipboard_read, task);
    });
}

Row* corvane_interface_data_grid_data_grid_view_rows_new_and_paste_finish(Self* self, GAsyncResult* result) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_DATA_GRID_VIEW(self), nullptr);
    g_return_val_if_fail(g_task_is_valid(result, self), nullptr);
    return static_cast<Row*>(g_task_propagate_pointer(G_TASK(result), nullptr));
}

void corvane_interface_data_grid_data_grid_view_page_refresh_clicked_handler(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_DATA_GRID_VIEW(self));
    if (!priv(self)->data_dirty) {
        request_page(self, priv(self)->page_active);
        return;
    }
    ask_discard(self);
}

void corvane_interface_data_grid_data_grid_view_rows_delete_clicked_handler(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_DATA_GRID_VIEW(self));
    if (disposed(self)) return;
    auto positions = selected_positions(self);
    if (positions.empty()) return;
    // The rows the user picked, lowest position first; these are the rows deleted, whatever the
    // selection is when an answer comes.
    std::vector<Ref<Row>> rows;
    for (guint position : positions)
        if (auto row = adopt(corvane_interface_data_grid_istorable_row_at(STORABLE(self), gint(position)))) rows.push_back(row);
    if (rows.empty()) return;
    auto remove = [](Self* view, const std::vector<Ref<Row>>& picked) {
        // Highest position first, as the cache keeps deleted rows in the order they went.
        for (auto it = picked.rbegin(); it != picked.rend(); ++it) grid::delete_row(STORABLE(view), it->get());
        if (editable(view)) corvane_interface_data_grid_data_grid_view_update_toolbar_classes(view, TRUE);
    };
    if (rows.size() == 1) {
        remove(self, rows);
        return;
    }
    // More than one row: the user sees how many before any goes.
    const guint count = guint(rows.size());
    CString question(g_strdup_printf(g_dngettext("corvane", "Delete %u row?", "Delete %u rows?", count), count));
    auto keep = retain(self);
    corvane::ui::ask_confirm(GTK_WIDGET(self), question.get(), _("They are deleted from the table when the changes are saved."),
                             {_("Cancel"), _("Delete")}, [keep, rows, remove](int answer) {
                                 if (answer == 1 && !disposed(keep.get())) remove(keep.get(), rows);
                             });
}

void corvane_interface_data_grid_data_grid_view_set_identity(Self* self, const gchar* const* names) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_DATA_GRID_VIEW(self));
    auto* p = priv(self);
    keep_names(names, p->identity, p->identity_ptrs);
    // The cells and form fields made already take typing no more there.
    lock_cells(self);
    if (p->form_ready) lock_form(self);
}

void corvane_interface_data_grid_data_grid_view_set_copy_generated(Self* self, const gchar* const* names) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_DATA_GRID_VIEW(self));
    auto* p = priv(self);
    keep_names(names, p->copy_generated, p->copy_generated_ptrs);
    // The cells and form fields made already take typing no more there.
    lock_cells(self);
    if (p->form_ready) lock_form(self);
}

void corvane_interface_data_grid_data_grid_view_set_filled_keys(Self* self, const gchar* const* names) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_DATA_GRID_VIEW(self));
    grid::set_filled_keys(STORABLE(self), names);
}

void corvane_interface_data_grid_data_grid_view_set_keys(Self* self, const gchar* const* keys) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_DATA_GRID_VIEW(self));
    auto* p = priv(self);
    p->keys.clear();
    for (const gchar* const* k = keys; k && *k; ++k) p->keys.emplace_back(*k);
    p->key_ptrs.clear();
    for (const auto& k : p->keys) p->key_ptrs.push_back(k.c_str());
    p->key_ptrs.push_back(nullptr);
}
