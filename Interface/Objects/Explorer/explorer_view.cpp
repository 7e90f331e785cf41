#include "Interface/Objects/Explorer/explorer_view.hpp"

#include <glib/gi18n-lib.h>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>
#include "Brennic/Helpers/service_helper.hpp"
#include "Common/log.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Common/task.hpp"
#include "Interface/Actions/explorer_actions.hpp"
#include "Interface/Contracts/iexploration.hpp"
#include "Interface/DataGrid/data_grid_style.hpp"
#include "Interface/DataGrid/igridable.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Helpers/action_helper.hpp"
#include "Interface/Helpers/main_log.hpp"
#include "Interface/Objects/Explorer/explorer_cell.hpp"
#include "Interface/Objects/Explorer/explorer_rows.hpp"
#include "Interface/Repository/repository_services.hpp"
#include "Interface/Widgets/toolbar.hpp"
#include "Providers/Contracts/column_model.hpp"
#include "Providers/Contracts/value_null.hpp"
#include "Common/main_loop.hpp"

namespace {

using Self = CorvaneInterfaceObjectsExplorerView;
using Connection = CorvaneBrennicContractsDatabaseIConnection;
using Model = CorvaneProvidersContractsTableModel;
using corvane::adopt;
using corvane::Ref;

enum { PROP_0, PROP_DBCLIENT, PROP_KIND, PROP_GRID, PROP_MODEL, PROP_LOADING, N_PROPS };
GParamSpec* props[N_PROPS];

constexpr const char* kIcon = "object-icon";
constexpr const char* kType = "object-type";
constexpr const char* kSchema = "object-schema";
constexpr const char* kDatabase = "object-database";
constexpr const char* kExtend = "object-extend";

// What the views' cell widgets keep. The views make and reuse these widgets through their item
// factories, so a cell's place and state ride on it as object data: under these keys only, read
// and written through the accessors below.
constexpr const char* kListItem = "ListItem";               // the list item a cell widget belongs to
constexpr const char* kColumnIndex = "ExplorerColumnIndex";  // a detail cell's column
constexpr const char* kColumnType = "ExplorerColumnType";    // and its value kind
constexpr const char* kRevision = "ExplorerRevision";        // the revision of the row a cell shows (0: stale)
constexpr const char* kClass = "ExplorerClass";  // the kind class a cell has (one of kind_class's or "datagrid-dbnull")
constexpr const char* kIconic = "ExplorerIconic";            // set on the box of an iconic cell

GtkListItem* cell_item(GtkWidget* w) { return static_cast<GtkListItem*>(g_object_get_data(G_OBJECT(w), kListItem)); }
void set_cell_item(GtkWidget* w, GtkListItem* item) { g_object_set_data(G_OBJECT(w), kListItem, item); }

struct CellColumn {
    gint index;
    gint type;
};
CellColumn cell_column(GtkWidget* w) {
    return {GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), kColumnIndex)), GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), kColumnType))};
}
void set_cell_column(GtkWidget* w, CellColumn column) {
    g_object_set_data(G_OBJECT(w), kColumnIndex, GINT_TO_POINTER(column.index));
    g_object_set_data(G_OBJECT(w), kColumnType, GINT_TO_POINTER(column.type));
}

guint cell_revision(GtkWidget* w) { return GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(w), kRevision)); }
void set_cell_revision(GtkWidget* w, guint revision) { g_object_set_data(G_OBJECT(w), kRevision, GUINT_TO_POINTER(revision)); }

const char* cell_class(GtkWidget* w) { return static_cast<const char*>(g_object_get_data(G_OBJECT(w), kClass)); }
void set_cell_class(GtkWidget* w, const char* css) { g_object_set_data(G_OBJECT(w), kClass, const_cast<char*>(css)); }

bool cell_iconic(GtkWidget* w) { return g_object_get_data(G_OBJECT(w), kIconic) != nullptr; }
void set_cell_iconic(GtkWidget* w) { g_object_set_data(G_OBJECT(w), kIconic, GINT_TO_POINTER(1)); }
constexpr gint kRoutine = CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_ROUTINE;

// The kind titles by DBObject code.
const char* const kTitles[] = {
    N_("Unknown"), N_("Aggregate"), N_("Assembly"), N_("Backup"), N_("Check"), N_("Cast"), N_("Operator class"), N_("Classifier"),
    N_("Column"), N_("Contraint"), N_("Conversion"), N_("Database"), N_("Device"), N_("Domain"), N_("Endpoint"), N_("Event"),
    N_("Exclude"), N_("Foreign key"), N_("Function"), N_("Index"), N_("Job"), N_("Language"), N_("Materialized"), N_("Operator"),
    N_("Package"), N_("Partition function"), N_("Partition scheme"), N_("Primary"), N_("Procedure"), N_("Query"), N_("Report"),
    N_("Role"), N_("Routine"), N_("Rule"), N_("Schema"), N_("Sequence"), N_("Foreign server"), N_("Statistics"), N_("Synonym"),
    N_("Table"), N_("Tablespace"), N_("Trigger"), N_("Type"), N_("Unique"), N_("User"), N_("View")};
constexpr gint kKinds = G_N_ELEMENTS(kTitles);

}  // namespace

struct CorvaneInterfaceObjectsExplorerViewPrivate {
    gint kind = 0;
    std::map<std::string, Ref<GMenuModel>> menus;
    std::vector<std::string> titles;
    guint generation = 0;  // of the newest listing
    bool loading = false;
    bool disposed = false;
    std::string search;
    // The rows shown, under the filter and sort models of the template (whose filter passes all).
    corvane::Ref<CorvaneInterfaceObjectsExplorerRows> rows;
    // Cells left to refresh after a search: the idle step, or the frame clock (a reference) and its
    // handler that starts it once the frame is painted.
    guint refresh_idle = 0;
    GdkFrameClock* refresh_clock = nullptr;
    gulong refresh_paint = 0;
    // While a new listing reaches the detail grid: the first position whose cells are filled later.
    guint defer_from = G_MAXUINT;
    // Reads the listing's texts for the filter while the search entry is open and nothing is typed.
    guint prepare_idle = 0;
};

static void iexploration_init(CorvaneInterfaceMixinIExplorationInterface* iface);
static void igridable_init(CorvaneInterfaceDataGridIGridableInterface* iface);

G_DEFINE_FINAL_TYPE_WITH_CODE(CorvaneInterfaceObjectsExplorerView, corvane_interface_objects_explorer_view, CORVANE_INTERFACE_OBJECTS_TYPE_WORKSHEET,
                              G_ADD_PRIVATE(CorvaneInterfaceObjectsExplorerView)
                              G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_MIXIN_TYPE_IEXPLORATION, iexploration_init)
                              G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_DATA_GRID_TYPE_IGRIDABLE, igridable_init))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceObjectsExplorerView, corvane_interface_objects_explorer_view)

#define SELF(o) CORVANE_INTERFACE_OBJECTS_EXPLORER_VIEW(o)
#define SHEET(o) CORVANE_INTERFACE_OBJECTS_WORKSHEET(o)

namespace {

std::string take(gchar* text) {
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

const char* data_text(gpointer self, const char* key) { return static_cast<const char*>(g_object_get_data(G_OBJECT(self), key)); }

Connection* connection_of(Self* self) { return corvane_interface_objects_worksheet_get_connection(SHEET(self)); }

// ---- cells -----------------------------------------------------------------------------------------

// The style class of a value kind, by the data grid's kind groups.
const char* kind_class(gint kind) {
    if (kind >= 2 && kind <= 10) return "datagrid-integer";
    if (kind >= 14 && kind <= 22) return "datagrid-float";
    if (kind >= 23 && kind <= 27) return "datagrid-string";
    if (kind == 28 || kind == 29) return "datagrid-spatial";
    if (kind == 30 || kind == 31) return "datagrid-binary";
    return "datagrid-others";
}

// Gives a cell the class of its value's kind in place of the one it has (kept on the cell: most
// cells keep theirs, and a class change restyles the cell).
void set_class(GtkWidget* cell, const char* css) {
    const char* now = cell_class(cell);
    if (now == css) return;
    if (now) gtk_widget_remove_css_class(cell, now);
    gtk_widget_add_css_class(cell, css);
    set_cell_class(cell, css);
}

gint value_count(CorvaneProvidersContractsRowModel* row) {
    GeeArrayList* values = row ? corvane_providers_contracts_row_model_get_values(row) : nullptr;
    return values ? gee_collection_get_size(GEE_COLLECTION(values)) : 0;
}

std::string value_text(CorvaneProvidersContractsRowModel* row, gint index) {
    if (index >= value_count(row)) return {};
    auto value = adopt(corvane_providers_contracts_row_model_get_value_at(row, index));
    return value ? take(corvane_providers_contracts_value_object_to_string(value.get())) : std::string();
}

// The icon of a row: the listed kind's, except in a routine list, where each row shows whether it is
// a function or a procedure.
std::string row_icon(Self* self, CorvaneProvidersContractsRowModel* row) {
    std::string icon = corvane::str_or(data_text(self, kIcon));
    if (GPOINTER_TO_INT(g_object_get_data(G_OBJECT(self), kType)) != kRoutine) return icon;
    size_t dash = icon.rfind('-');
    std::string head = dash == std::string::npos ? icon : icon.substr(0, dash);
    std::string second = value_count(row) >= 2 ? take(g_ascii_strdown(value_text(row, 1).c_str(), -1)) : "routine";
    return head + "-" + second;
}

// An image keeps its icon when it is the same (setting it again looks the icon up and sizes it anew).
void set_icon(GtkImage* image, const std::string& name) {
    if (gtk_image_get_storage_type(image) == GTK_IMAGE_ICON_NAME && name == corvane::str_or(gtk_image_get_icon_name(image))) return;
    gtk_image_set_from_icon_name(image, name.c_str());
}

CorvaneProvidersContractsRowModel* row_of(GtkListItem* item) {
    GObject* object = G_OBJECT(gtk_list_item_get_item(item));
    return object && CORVANE_PROVIDERS_CONTRACTS_IS_ROW_MODEL(object) ? CORVANE_PROVIDERS_CONTRACTS_ROW_MODEL(object) : nullptr;
}

void column_setup(CorvaneInterfaceDataGridIGridable* gridable, GtkSignalListItemFactory* factory, GtkListItem* item) {
    auto* self = SELF(gridable);
    gint index = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(factory), "COLUMN.INDEX"));
    gint type = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(factory), "COLUMN.TYPE"));
    // One widget per cell: the name cell draws its icon too.
    GtkWidget* cell = corvane_interface_objects_explorer_cell_new();
    gtk_widget_add_css_class(cell, kind_class(type));  // the class of most cells: styled once
    set_cell_class(cell, kind_class(type));
    gtk_widget_set_hexpand(cell, TRUE);
    if (index == 0) corvane_interface_objects_explorer_cell_set_icon_name(CORVANE_INTERFACE_OBJECTS_EXPLORER_CELL(cell), data_text(self, kIcon));
    set_cell_item(cell, item);
    set_cell_column(cell, {index, type});
    gtk_list_item_set_child(item, cell);
}

// Shows the row of `item` in its cell `child` (made by column_setup).
void bind_detail(Self* self, GtkListItem* item, GtkWidget* child) {
    const auto [index, type] = cell_column(child);
    auto* row = row_of(item);
    // A new listing fills the rows beyond the first screen after its first frame (GTK makes some
    // 200 rows at once): the cell stays empty and stale until then.
    if (gtk_list_item_get_position(item) >= priv(self)->defer_from) {
        set_cell_revision(child, 0);
        return;
    }
    set_cell_revision(child, corvane_interface_objects_explorer_rows_revision_of(G_OBJECT(row)));
    if (!CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_CELL(child)) return;
    auto* cell = CORVANE_INTERFACE_OBJECTS_EXPLORER_CELL(child);
    if (index == 0) corvane_interface_objects_explorer_cell_set_icon_name(cell, row_icon(self, row).c_str());
    if (!row || index >= value_count(row)) return;
    auto value = adopt(corvane_providers_contracts_row_model_get_value_at(row, index));
    bool null = !value || CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_NULL(value.get());
    set_class(child, null ? "datagrid-dbnull" : kind_class(type));
    corvane_interface_objects_explorer_cell_set_text(cell, null ? "" : take(corvane_providers_contracts_value_object_to_string(value.get())).c_str());
}

void column_bind(CorvaneInterfaceDataGridIGridable* gridable, GtkSignalListItemFactory*, GtkListItem* item) {
    if (GtkWidget* child = gtk_list_item_get_child(item)) bind_detail(SELF(gridable), item, child);
}

GtkColumnView* get_grid(CorvaneInterfaceDataGridIGridable* gridable) { return SELF(gridable)->view_detail; }

void iconic_name_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, gpointer data) {
    auto* self = SELF(data);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 5);
    GtkWidget* image = gtk_image_new_from_icon_name(data_text(self, kIcon));
    gtk_image_set_icon_size(GTK_IMAGE(image), GTK_ICON_SIZE_LARGE);
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_label_set_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_xalign(GTK_LABEL(label), 0.5);
    gtk_widget_set_halign(label, GTK_ALIGN_CENTER);
    gtk_widget_set_hexpand(label, TRUE);
    gtk_label_set_use_markup(GTK_LABEL(label), TRUE);
    for (GtkWidget* w : {box, image, label}) set_cell_item(w, item);
    set_cell_iconic(box);
    gtk_box_append(GTK_BOX(box), image);
    gtk_box_append(GTK_BOX(box), label);
    gtk_list_item_set_child(item, box);
}

void iconic_name_bind_handler(GtkSignalListItemFactory*, GtkListItem* item, gpointer data) {
    auto* self = SELF(data);
    auto* row = row_of(item);
    GtkWidget* box = gtk_list_item_get_child(item);
    if (!box) return;
    set_cell_revision(box, corvane_interface_objects_explorer_rows_revision_of(G_OBJECT(row)));
    GtkWidget* image = gtk_widget_get_first_child(box);
    GtkWidget* label = gtk_widget_get_next_sibling(image);
    set_icon(GTK_IMAGE(image), row_icon(self, row));
    // Object names come from the database: escaped before they become markup.
    corvane::CString name(g_markup_escape_text(value_text(row, 0).c_str(), -1));
    corvane::CString markup(g_strdup_printf("<big>%s</big>", name.get()));
    gtk_label_set_markup(GTK_LABEL(label), markup.get());
}

// ---- filter ----------------------------------------------------------------------------------------

// Shows the new values in the cells whose row took another listed row's values (the views keep the
// widgets of rows whose item stayed at its place, bound to the item's old values). `scroller` is
// the view's scrolled window: with `visible`, only the cells it shows; at most `budget` cells.
// Returns whether cells are left to refresh.
bool refresh_cells(Self* self, GtkWidget* scroller, GtkWidget* widget, bool visible, int& budget) {
    bool left = false;
    for (GtkWidget* w = gtk_widget_get_first_child(widget); w; w = gtk_widget_get_next_sibling(w)) {
        GtkListItem* item = cell_item(w);
        if (!item) {
            left = refresh_cells(self, scroller, w, visible, budget) || left;
            continue;
        }
        if (gtk_list_item_get_child(item) != w) continue;
        guint revision = corvane_interface_objects_explorer_rows_revision_of(G_OBJECT(gtk_list_item_get_item(item)));
        if (revision == cell_revision(w)) continue;
        // A cell is off screen when its last place lies outside the scrolled window; one without a
        // place (not laid out yet) counts as shown.
        graphene_rect_t bounds;
        bool placed = gtk_widget_get_mapped(w) && gtk_widget_compute_bounds(w, scroller, &bounds) && bounds.size.width > 0 &&
                      bounds.size.height > 0;
        bool shown = !placed || (bounds.origin.y < float(gtk_widget_get_height(scroller)) && bounds.origin.y + bounds.size.height > 0 &&
                                 bounds.origin.x < float(gtk_widget_get_width(scroller)) && bounds.origin.x + bounds.size.width > 0);
        if ((visible && !shown) || budget <= 0) {
            left = true;
            continue;
        }
        budget--;
        if (cell_iconic(w)) iconic_name_bind_handler(nullptr, item, self);
        else bind_detail(self, item, w);
    }
    return left;
}

// Refreshes the cells of both views (visible ones only with `visible`); returns whether any are left.
bool refresh_views(Self* self, bool visible, int budget) {
    bool left = false;
    for (GtkWidget* view : {GTK_WIDGET(self->view_detail), GTK_WIDGET(self->view_iconic)}) {
        GtkWidget* scroller = gtk_widget_get_parent(view);
        if (scroller && !(GTK_IS_COLUMN_VIEW(view) ? gtk_column_view_get_model(GTK_COLUMN_VIEW(view)) == nullptr
                                                    : gtk_grid_view_get_model(GTK_GRID_VIEW(view)) == nullptr))
            left = refresh_cells(self, scroller, view, visible, budget) || left;
    }
    return left;
}

void stop_refreshing(Self* self) {
    auto* p = priv(self);
    if (p->refresh_idle) g_source_remove(p->refresh_idle);
    p->refresh_idle = 0;
    if (p->refresh_clock && p->refresh_paint) g_signal_handler_disconnect(p->refresh_clock, p->refresh_paint);
    p->refresh_paint = 0;
    g_clear_object(&p->refresh_clock);
}

// Refreshes the cells left, a few at a time so the main loop keeps turning.
gboolean refresh_step(gpointer data) {
    auto* self = SELF(data);
    if (refresh_views(self, false, 96)) return G_SOURCE_CONTINUE;
    priv(self)->refresh_idle = 0;
    return G_SOURCE_REMOVE;
}

void refresh_after_paint(GdkFrameClock* clock, gpointer data) {
    auto* p = priv(SELF(data));
    g_signal_handler_disconnect(clock, p->refresh_paint);
    p->refresh_paint = 0;
    g_clear_object(&p->refresh_clock);
    if (!p->refresh_idle) p->refresh_idle = corvane::add_slices(G_PRIORITY_LOW, refresh_step, data, nullptr);
}

// Refreshes the cells left once the next frame is painted, or as soon as a view scrolls.
void refresh_after_frame(Self* self) {
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(self));
    if (!clock) {
        refresh_views(self, false, G_MAXINT);
        return;
    }
    auto* p = priv(self);
    p->refresh_clock = GDK_FRAME_CLOCK(g_object_ref(clock));
    p->refresh_paint = g_signal_connect(clock, "after-paint", G_CALLBACK(refresh_after_paint), self);
}

// The cells on show get their rows' new values at once; the others (GTK keeps up to some 200 rows
// beyond those it shows) once the frame showing them is painted. With `moved` (rows changed places:
// their last places tell nothing), every cell at once.
void refresh_cells_now(Self* self, bool moved) {
    stop_refreshing(self);
    if (refresh_views(self, !moved, G_MAXINT)) refresh_after_frame(self);
}

void scrolled_handler(GtkAdjustment*, gpointer data) {
    auto* self = SELF(data);
    if (!priv(self)->refresh_idle && !priv(self)->refresh_paint) return;
    stop_refreshing(self);
    refresh_views(self, false, G_MAXINT);
}

// Shows the rows holding the search text. The rows of the views stay where they are and take the
// values of the rows now shown at their places, so the views keep their row widgets; selected rows
// that are still shown stay selected.
void apply_filter(Self* self) {
    auto* p = priv(self);
    GtkSelectionModel* selection = GTK_SELECTION_MODEL(self->selection);
    GtkSorter* sorter = gtk_sort_list_model_get_sorter(self->sort_model);
    bool sorted = sorter && gtk_sorter_get_order(sorter) != GTK_SORTER_ORDER_NONE;
    auto listed_at = [&](guint position) {
        if (!sorted) return corvane_interface_objects_explorer_rows_listed_index_at(p->rows.get(), position);
        auto item = adopt(static_cast<GObject*>(g_list_model_get_item(G_LIST_MODEL(selection), position)));
        return item && CORVANE_PROVIDERS_CONTRACTS_IS_ROW_MODEL(item.get())
                   ? corvane_interface_objects_explorer_rows_listed_index_of(p->rows.get(), CORVANE_PROVIDERS_CONTRACTS_ROW_MODEL(item.get()))
                   : G_MAXUINT;
    };
    auto selected = corvane::Owned<GtkBitset, gtk_bitset_unref>(gtk_selection_model_get_selection(selection));
    std::unordered_set<guint> chosen;
    GtkBitsetIter iter;
    guint position = 0;
    for (bool ok = gtk_bitset_iter_init_first(&iter, selected.get(), &position); ok; ok = gtk_bitset_iter_next(&iter, &position))
        chosen.insert(listed_at(position));
    // A sorted view sorts every row again, as their values changed.
    if (!corvane_interface_objects_explorer_rows_set_search(p->rows.get(), p->search.c_str(), sorted)) return;
    guint n = g_list_model_get_n_items(G_LIST_MODEL(selection));
    if (!chosen.empty() && n > 0) {
        auto now = corvane::Owned<GtkBitset, gtk_bitset_unref>(gtk_bitset_new_empty());
        for (guint i = 0; i < n; i++)
            if (chosen.count(listed_at(i))) gtk_bitset_add(now.get(), i);
        auto mask = corvane::Owned<GtkBitset, gtk_bitset_unref>(gtk_bitset_new_range(0, n));
        gtk_selection_model_set_selection(selection, now.get(), mask.get());
    }
    refresh_cells_now(self, sorted);
}

gboolean prepare_step(gpointer data) {
    auto* self = SELF(data);
    if (corvane_interface_objects_explorer_rows_prepare(priv(self)->rows.get(), 500)) return G_SOURCE_CONTINUE;
    priv(self)->prepare_idle = 0;
    return G_SOURCE_REMOVE;
}

// With the search entry open, the first search of a listing finds its texts read already.
void prepare_search(Self* self) {
    auto* p = priv(self);
    if (p->prepare_idle || !gtk_toggle_button_get_active(self->button_search)) return;
    p->prepare_idle = g_idle_add_full(G_PRIORITY_LOW, prepare_step, self, nullptr);
}

void search_toggled_handler(GtkToggleButton*, GParamSpec*, gpointer data) { prepare_search(SELF(data)); }

void search_changed_handler(GtkSearchEntry* entry, gpointer data) {
    auto* self = SELF(data);
    std::string search = corvane::str_or(gtk_editable_get_text(GTK_EDITABLE(entry)));
    // The entry also reports a text it reported already (Enter after typing, the end of its delay
    // after an immediate report): the rows shown are already those of that text.
    if (search == priv(self)->search) return;
    priv(self)->search = std::move(search);
    apply_filter(self);
}

void view_layout_toggled_handler(GtkToggleButton* toggle, GParamSpec*, gpointer data) {
    if (!gtk_toggle_button_get_active(toggle)) return;
    auto* self = SELF(data);
    const char* name = gtk_widget_get_name(GTK_WIDGET(toggle));
    // Only the layout on show follows the rows: a hidden view would lay out every listing too.
    bool iconic = g_strcmp0(name, "iconic") == 0;
    gtk_grid_view_set_model(self->view_iconic, iconic ? GTK_SELECTION_MODEL(self->selection) : nullptr);
    gtk_stack_set_visible_child_name(self->stack, name);
}

// ---- pointer ---------------------------------------------------------------------------------------

// The position of the row under (x, y) of `view`, or GTK_INVALID_LIST_POSITION.
guint position_at(GtkWidget* view, double x, double y) {
    for (GtkWidget* w = gtk_widget_pick(view, x, y, GTK_PICK_DEFAULT); w && w != view; w = gtk_widget_get_parent(w)) {
        if (GtkListItem* item = cell_item(w)) return gtk_list_item_get_position(item);
    }
    return GTK_INVALID_LIST_POSITION;
}

void pressed(Self* self, GtkGestureClick* gesture, gint n_press, double x, double y) {
    guint button = gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture));
    if (button != GDK_BUTTON_SECONDARY) {
        if (n_press == 2 && button == GDK_BUTTON_PRIMARY) corvane_interface_helpers_action_helper_activate_action("explorer", "open", nullptr);
        return;
    }
    corvane_interface_objects_explorer_view_context_menu(self, gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(gesture)), x, y);
}

void view_detail_pressed_handler(GtkGestureClick* gesture, gint n_press, double x, double y, gpointer data) {
    pressed(SELF(data), gesture, n_press, x, y);
}

void view_iconic_pressed_handler(GtkGestureClick* gesture, gint n_press, double x, double y, gpointer data) {
    pressed(SELF(data), gesture, n_press, x, y);
}

}  // namespace

void corvane_interface_objects_explorer_view_context_menu(Self* self, GtkWidget* view, double x, double y) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_VIEW(self));
    g_return_if_fail(view == GTK_WIDGET(self->view_detail) || view == GTK_WIDGET(self->view_iconic));
    GtkPopoverMenu* popover = view == GTK_WIDGET(self->view_detail) ? self->pop_menu_detail : self->pop_menu_iconic;
    GtkSelectionModel* selection = GTK_SELECTION_MODEL(self->selection);
    // The menu acts on the selection: a right click on a row outside it selects that row first, so a
    // command can never reach rows other than the one clicked.
    guint under = position_at(view, x, y);
    if (under != GTK_INVALID_LIST_POSITION && !gtk_selection_model_is_selected(selection, under))
        gtk_selection_model_select_item(selection, under, TRUE);
    auto selected = corvane::Owned<GtkBitset, gtk_bitset_unref>(gtk_selection_model_get_selection(selection));
    guint64 count = gtk_bitset_get_size(selected.get());
    gint type = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(self), kType));
    std::string nick = take(corvane_providers_contracts_db_object_to_string(CorvaneProvidersContractsDBObject(type)));
    for (auto& c : nick)
        if (c == '-') c = '_';
    std::string key = "menu_" + nick + (count > 0 ? "_selected" : "_nothing");
    if (count > 0) corvane_interface_helpers_action_helper_update_action("explorer", "rename", count == 1);
    key = take(g_ascii_strdown(key.c_str(), -1));
    auto it = priv(self)->menus.find(key);
    gtk_popover_menu_set_menu_model(popover, it == priv(self)->menus.end() ? nullptr : it->second.get());
    GdkRectangle rect = {gint(x), gint(y), 0, 0};
    gtk_popover_set_pointing_to(GTK_POPOVER(popover), &rect);
    gtk_popover_popup(GTK_POPOVER(popover));
}

namespace {

// ---- menus -----------------------------------------------------------------------------------------

void load_menus(Self* self, Connection* connection) {
    auto* p = priv(self);
    if (!p->menus.empty()) return;
    auto* server = corvane_brennic_contracts_database_iconnection_get_server(connection);
    std::string provider = take(g_ascii_strdown(server ? corvane::str_or(corvane_providers_contracts_server_get_provider(server)) : "", -1));
    auto builder = adopt(gtk_builder_new());
    for (std::string name : {"menu_" + provider + ".ui", std::string("menu_common.ui")}) {
        std::string path = "/org/gnome/Corvane/gtk/Objects/Explorer/" + name;
        corvane::Error error;
        if (!gtk_builder_add_from_resource(builder.get(), path.c_str(), error.out())) {
            // The menus are part of the program; a connection of a kind without them gets none.
            corvane::ui::main_log(corvane::ui::LogLevel::Error, "%s:%d: Unable to load file: %s", CORVANE_FILE_NAME, __LINE__,
                                  error->message);
            return;
        }
    }
    auto* common_nothing = gtk_builder_get_object(builder.get(), "menu_common_nothing");
    auto* common_selected = gtk_builder_get_object(builder.get(), "menu_common_selected");
    auto inspector = adopt(corvane_brennic_contracts_database_iconnection_inspector(connection));
    if (!inspector) return;
    gint count = 0;
    corvane::StrV names(corvane_brennic_contracts_database_iinspectable_support(inspector.get(), 16, &count));
    for (gint i = 0; names && i < count; i++) {
        for (auto [suffix, common] : {std::pair{"_nothing", common_nothing}, std::pair{"_selected", common_selected}}) {
            std::string id = std::string("menu_") + names.get()[i] + suffix;
            GObject* menu = gtk_builder_get_object(builder.get(), id.c_str());
            if (!G_IS_MENU(menu)) continue;
            if (G_IS_MENU_MODEL(common)) g_menu_append_section(G_MENU(menu), _("Common"), G_MENU_MODEL(common));
            p->menus[id] = corvane::retain(G_MENU_MODEL(menu));
        }
    }
}

// ---- listing ---------------------------------------------------------------------------------------

void set_loading(Self* self, bool loading) {
    if (priv(self)->loading == loading) return;
    priv(self)->loading = loading;
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_LOADING]);
}

struct Listing {
    guint generation;
    std::string database, schema, icon, extra;
    gint kind;
};

void listed(Self* self, const Listing& l, Model* model, GError* error) {
    auto* p = priv(self);
    if (p->disposed || l.generation != p->generation) return;  // a newer listing is on its way
    set_loading(self, false);
    if (!model) {
        // A listing cut short because the workspace closed its connection is no news to the user.
        Connection* connection = connection_of(self);
        if (connection && corvane_brennic_contracts_database_iconnection_get_status(connection) ==
                              CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_CLOSED)
            return;
        corvane::CString text(g_strdup_printf(_("Failed to load tables: %s"), error ? error->message : _("Dataset is null")));
        corvane_interface_dialogs_message_box_error(GTK_WIDGET(self), text.get(), "");
        return;
    }
    g_object_set_data_full(G_OBJECT(self), kIcon, g_strdup(l.icon.c_str()), g_free);
    g_object_set_data(G_OBJECT(self), kType, GINT_TO_POINTER(l.kind));
    g_object_set_data_full(G_OBJECT(self), kSchema, g_strdup(l.schema.c_str()), g_free);
    g_object_set_data_full(G_OBJECT(self), kDatabase, g_strdup(l.database.c_str()), g_free);
    g_object_set_data_full(G_OBJECT(self), kExtend, g_strdup(l.extra.c_str()), g_free);
    bool changed = p->kind != l.kind;
    p->kind = l.kind;
    // The old rows go before the columns change, so no cell of the old list is bound to a new column.
    // The grid lets go of the rows meanwhile: taking a long list whole is much cheaper for it than
    // following the list's change.
    bool iconic = gtk_grid_view_get_model(self->view_iconic) != nullptr;
    gtk_column_view_set_model(self->view_detail, nullptr);
    if (iconic) gtk_grid_view_set_model(self->view_iconic, nullptr);
    corvane_interface_objects_explorer_rows_set_source(p->rows.get(), nullptr, "");
    corvane_interface_data_grid_igridable_make_grid(CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(self), model, nullptr, 0);
    corvane_interface_objects_explorer_rows_set_source(p->rows.get(), G_LIST_MODEL(model), p->search.c_str());
    // Rows take at least 16 pixels: those past the first screen are filled after the first frame.
    stop_refreshing(self);
    int height = gtk_widget_get_height(gtk_widget_get_parent(GTK_WIDGET(self->view_detail)));
    p->defer_from = height > 0 ? guint(height / 16 + 8) : G_MAXUINT;
    gtk_column_view_set_model(self->view_detail, GTK_SELECTION_MODEL(self->selection));
    p->defer_from = G_MAXUINT;
    refresh_after_frame(self);
    prepare_search(self);
    if (iconic) gtk_grid_view_set_model(self->view_iconic, GTK_SELECTION_MODEL(self->selection));
    // Where the listed objects live: a database's schemas in that database, a schema's tables in
    // that schema of it, the roles on the whole server.
    const std::string place = corvane::repository::dotted_place(l.kind, l.database, l.schema);
    corvane::CString message(place.empty() ? g_strdup_printf(_("Load %s"), p->titles[size_t(l.kind)].c_str())
                                           : g_strdup_printf(_("Load %s: %s"), p->titles[size_t(l.kind)].c_str(), place.c_str()));
    corvane_interface_objects_worksheet_set_message(SHEET(self), message.get());
    corvane_interface_actions_explorer_actions_update_commands(l.kind);
    if (changed) g_object_notify_by_pspec(G_OBJECT(self), props[PROP_KIND]);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_MODEL]);
}

// ---- worksheet -------------------------------------------------------------------------------------

void real_initialize(CorvaneInterfaceObjectsWorksheet* sheet, Connection* connection, const gchar* database, const gchar* schema,
                     const gchar* object, const gchar* extend) {
    CORVANE_INTERFACE_OBJECTS_WORKSHEET_CLASS(corvane_interface_objects_explorer_view_parent_class)
        ->initialize(sheet, connection, database, schema, object, extend);
    auto* self = SELF(sheet);
    if (!connection || !database || !schema) return;
    // The pages opened from the list before its first listing arrives take this database and schema.
    if (!g_object_get_data(G_OBJECT(self), kExtend)) {
        g_object_set_data_full(G_OBJECT(self), kDatabase, g_strdup(database), g_free);
        g_object_set_data_full(G_OBJECT(self), kSchema, g_strdup(schema), g_free);
    }
    load_menus(self, connection);
    corvane_interface_objects_explorer_view_load_objects(self, database, schema, CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE,
                                                         "corvane-object-table", "");
}

Connection* real_get_dbclient(CorvaneInterfaceMixinIExploration* e) { return connection_of(SELF(e)); }

}  // namespace

static void iexploration_init(CorvaneInterfaceMixinIExplorationInterface* iface) { iface->get_dbclient = real_get_dbclient; }

static void igridable_init(CorvaneInterfaceDataGridIGridableInterface* iface) {
    iface->get_grid = get_grid;
    iface->column_setup_handler = column_setup;
    iface->column_bind_handler = column_bind;
}

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = SELF(obj);
    switch (id) {
    case PROP_DBCLIENT: g_value_set_object(value, connection_of(self)); break;
    case PROP_KIND: g_value_set_enum(value, priv(self)->kind); break;
    case PROP_GRID: g_value_set_object(value, self->view_detail); break;
    case PROP_MODEL: g_value_set_object(value, self->filter_model); break;
    case PROP_LOADING: g_value_set_boolean(value, priv(self)->loading); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void dispose(GObject* obj) {
    auto* self = SELF(obj);
    priv(self)->disposed = true;
    stop_refreshing(self);
    if (priv(self)->prepare_idle) g_source_remove(priv(self)->prepare_idle);
    priv(self)->prepare_idle = 0;
    if (self->pop_menu_detail) {
        gtk_widget_unparent(GTK_WIDGET(self->pop_menu_detail));
        self->pop_menu_detail = nullptr;
    }
    if (self->pop_menu_iconic) {
        gtk_widget_unparent(GTK_WIDGET(self->pop_menu_iconic));
        self->pop_menu_iconic = nullptr;
    }
    priv(self)->menus.clear();
    gtk_widget_dispose_template(GTK_WIDGET(obj), CORVANE_INTERFACE_OBJECTS_TYPE_EXPLORER_VIEW);
    G_OBJECT_CLASS(corvane_interface_objects_explorer_view_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_interface_objects_explorer_view_parent_class)->finalize(obj);
}

static void corvane_interface_objects_explorer_view_class_init(CorvaneInterfaceObjectsExplorerViewClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->dispose = dispose;
    oc->finalize = finalize;
    CORVANE_INTERFACE_OBJECTS_WORKSHEET_CLASS(klass)->initialize = real_initialize;

    auto ro = GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    props[PROP_KIND] = g_param_spec_enum("kind", nullptr, nullptr, CORVANE_PROVIDERS_CONTRACTS_TYPE_DB_OBJECT,
                                         CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_UNKNOWN, ro);
    props[PROP_MODEL] = g_param_spec_object("model", nullptr, nullptr, GTK_TYPE_FILTER_LIST_MODEL, ro);
    props[PROP_LOADING] = g_param_spec_boolean("loading", nullptr, nullptr, FALSE, ro);
    g_object_class_override_property(oc, PROP_DBCLIENT, "dbclient");
    g_object_class_override_property(oc, PROP_GRID, "grid");
    props[PROP_DBCLIENT] = g_object_class_find_property(oc, "dbclient");
    props[PROP_GRID] = g_object_class_find_property(oc, "grid");
    g_object_class_install_property(oc, PROP_KIND, props[PROP_KIND]);
    g_object_class_install_property(oc, PROP_MODEL, props[PROP_MODEL]);
    g_object_class_install_property(oc, PROP_LOADING, props[PROP_LOADING]);

    // The cells of the lists take the shared data-grid styles.
    if (auto setting = adopt(corvane_brennic_helpers_service_helper_setting())) {
        auto style = adopt(corvane_interface_data_grid_data_grid_style_default());
        if (!corvane_interface_data_grid_data_grid_style_get_provider(style.get()))
            corvane_interface_data_grid_data_grid_style_initialize(style.get(), setting.get());
    }

    auto* wc = GTK_WIDGET_CLASS(klass);
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_TOOLBAR);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Objects/Explorer/explorer.ui");
    gtk_widget_class_bind_template_child(wc, Self, toolbar);
    gtk_widget_class_bind_template_child(wc, Self, search_entry);
    gtk_widget_class_bind_template_child(wc, Self, button_search);
    gtk_widget_class_bind_template_child(wc, Self, button_iconic);
    gtk_widget_class_bind_template_child(wc, Self, button_detail);
    gtk_widget_class_bind_template_child(wc, Self, stack);
    gtk_widget_class_bind_template_child(wc, Self, view_detail);
    gtk_widget_class_bind_template_child(wc, Self, view_iconic);
    gtk_widget_class_bind_template_child(wc, Self, selection);
    gtk_widget_class_bind_template_child(wc, Self, sort_model);
    gtk_widget_class_bind_template_child(wc, Self, filter_model);
    gtk_widget_class_bind_template_child(wc, Self, custom_filter);
    gtk_widget_class_bind_template_callback(wc, search_changed_handler);
    gtk_widget_class_bind_template_callback(wc, view_layout_toggled_handler);
    gtk_widget_class_bind_template_callback(wc, view_detail_pressed_handler);
    gtk_widget_class_bind_template_callback(wc, view_iconic_pressed_handler);
    gtk_widget_class_bind_template_callback(wc, iconic_name_setup_handler);
    gtk_widget_class_bind_template_callback(wc, iconic_name_bind_handler);
}

static void corvane_interface_objects_explorer_view_init(Self* self) {
    corvane::priv_construct(priv(self));
    gtk_widget_init_template(GTK_WIDGET(self));
    auto* p = priv(self);
    for (const char* title : kTitles) p->titles.emplace_back(g_dgettext(GETTEXT_PACKAGE, title));
    corvane_interface_widgets_toolbar_apply_user_setting(CORVANE_INTERFACE_WIDGETS_TOOLBAR(self->toolbar), FALSE);
    p->rows = adopt(corvane_interface_objects_explorer_rows_new());
    g_signal_connect_object(self->button_search, "notify::active", G_CALLBACK(search_toggled_handler), self, GConnectFlags(0));
    for (GtkWidget* view : {GTK_WIDGET(self->view_detail), GTK_WIDGET(self->view_iconic)}) {
        GtkAdjustment* adjustment = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(gtk_widget_get_parent(view)));
        g_signal_connect_object(adjustment, "value-changed", G_CALLBACK(scrolled_handler), self, GConnectFlags(0));
        adjustment = gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(gtk_widget_get_parent(view)));
        g_signal_connect_object(adjustment, "value-changed", G_CALLBACK(scrolled_handler), self, GConnectFlags(0));
    }
    gtk_filter_list_model_set_model(self->filter_model, G_LIST_MODEL(p->rows.get()));
    self->pop_menu_detail = GTK_POPOVER_MENU(gtk_popover_menu_new_from_model(nullptr));
    self->pop_menu_iconic = GTK_POPOVER_MENU(gtk_popover_menu_new_from_model(nullptr));
    for (auto [popover, view] : {std::pair{self->pop_menu_detail, GTK_WIDGET(self->view_detail)},
                                 std::pair{self->pop_menu_iconic, GTK_WIDGET(self->view_iconic)}}) {
        gtk_popover_set_has_arrow(GTK_POPOVER(popover), FALSE);
        gtk_widget_set_halign(GTK_WIDGET(popover), GTK_ALIGN_START);
        gtk_widget_set_parent(GTK_WIDGET(popover), view);
    }
    panel_widget_set_title(PANEL_WIDGET(self), p->titles[CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE].c_str());
    panel_widget_set_icon_name(PANEL_WIDGET(self), "corvane-object-table");
}

Self* corvane_interface_objects_explorer_view_new(void) {
    return SELF(corvane_interface_objects_worksheet_construct(CORVANE_INTERFACE_OBJECTS_TYPE_EXPLORER_VIEW));
}

void corvane_interface_objects_explorer_view_reload(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_VIEW(self));
    // Each listing that succeeded left its names behind; "object-extend" tells there was one.
    if (!g_object_get_data(G_OBJECT(self), "object-extend")) return;
    auto text = [&](const char* key) { return std::string(corvane::str_or(static_cast<const char*>(g_object_get_data(G_OBJECT(self), key)))); };
    std::string database = text("object-database"), schema = text("object-schema"), icon = text("object-icon"), extend = text("object-extend");
    gint kind = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(self), "object-type"));
    corvane_interface_objects_explorer_view_load_objects(self, database.c_str(), schema.c_str(), kind, icon.c_str(), extend.c_str());
}

void corvane_interface_objects_explorer_view_load_objects(Self* self, const gchar* database, const gchar* schema, gint kind,
                                                          const gchar* icon, const gchar* extra_data) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_VIEW(self));
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    g_return_if_fail(icon != NULL);
    g_return_if_fail(extra_data != NULL);
    g_return_if_fail(kind >= 0 && kind < kKinds);
    auto* p = priv(self);
    panel_widget_set_icon_name(PANEL_WIDGET(self), icon);
    panel_widget_set_title(PANEL_WIDGET(self), p->titles[size_t(kind)].c_str());
    Connection* connection = connection_of(self);
    if (!connection) return;
    auto explorer = adopt(corvane_brennic_contracts_database_iconnection_explorer(connection));
    if (!explorer) {
        g_critical("%s:%d: the connection has no object explorer", CORVANE_FILE_NAME, __LINE__);
        return;
    }
    Listing listing{++p->generation, database, schema, icon, extra_data, kind};
    set_loading(self, true);
    GTask* task = g_task_new(self, nullptr, [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Listing> l(static_cast<Listing*>(data));
        GError* error = nullptr;
        auto model = adopt(static_cast<Model*>(g_task_propagate_pointer(G_TASK(result), &error)));
        listed(SELF(source), *l, model.get(), error);
        if (error) g_error_free(error);
    }, new Listing(listing));
    corvane::run_in_thread(task, [explorer, listing](GTask* t, GCancellable*) {
        GError* error = nullptr;
        auto* model = corvane_brennic_contracts_database_iexplorable_load_objects(
            explorer.get(), listing.database.c_str(), listing.schema.c_str(), CorvaneProvidersContractsDBObject(listing.kind),
            listing.extra.c_str(), &error);
        if (error) {
            if (model) g_object_unref(model);
            g_task_return_error(t, error);
        } else if (!model) {
            g_task_return_new_error(t, g_quark_from_static_string("Explorer"), -1, "%s", _("Dataset is null"));
        } else {
            g_task_return_pointer(t, model, g_object_unref);
        }
    });
    g_object_unref(task);
}

CorvaneProvidersContractsDBObject corvane_interface_objects_explorer_view_get_kind(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_VIEW(self), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_UNKNOWN);
    return CorvaneProvidersContractsDBObject(priv(self)->kind);
}

GtkFilterListModel* corvane_interface_objects_explorer_view_get_model(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_VIEW(self), nullptr);
    return self->filter_model;
}

GListModel* corvane_interface_objects_explorer_view_get_listing(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_VIEW(self), nullptr);
    return priv(self)->rows ? corvane_interface_objects_explorer_rows_get_source(priv(self)->rows.get()) : nullptr;
}

gboolean corvane_interface_objects_explorer_view_get_loading(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_VIEW(self), FALSE);
    return priv(self)->loading;
}

GMenuModel* corvane_interface_objects_explorer_view_get_menu(Self* self, const gchar* key) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_VIEW(self), nullptr);
    auto it = priv(self)->menus.find(corvane::str_or(key));
    return it == priv(self)->menus.end() ? nullptr : it->second.get();
}

const gchar* corvane_interface_objects_explorer_view_get_title_of(Self* self, gint kind) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_VIEW(self), "");
    return kind >= 0 && kind < kKinds ? priv(self)->titles[size_t(kind)].c_str() : "";
}
