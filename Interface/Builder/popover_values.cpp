/*
 * Lets the user pick tables or columns from a tree, or type free text, and turns the choice into
 * SQL for a target widget. A caller gives the connection, loads the tree with schemas or with the
 * tables of a FROM clause, and then starts the popover for a target. Tree rows are read from the
 * server as they open, and a generation counter discards answers meant for an earlier tree.
 * Closing emits "completed" with the target if rows are selected or the text was edited, and the
 * receiver can then ask for the expression. Presses outside are watched by a controller on the
 * window while the popover is mapped.
 */
#include "Interface/Builder/popover_values.hpp"

#include <glib/gi18n-lib.h>
#include <adwaita.h>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Brennic/Meta/meta_column.hpp"
#include "Brennic/Meta/meta_schema.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Brennic/Meta/meta_view.hpp"
#include "Common/log.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Builder/builder_support.hpp"

using corvane::Ref;
using Connection = CorvaneBrennicContractsDatabaseIConnection;
using MetaObject = CorvaneBrennicMetaModelMetaObject;

// The raw template pointers are borrowed: they are filled by gtk_widget_init_template and set to
// null by gtk_widget_dispose_template, so code that can run after dispose must check them.
struct CorvaneInterfaceBuilderPopoverValuesPrivate {
    // Template children.
    GtkStack* stack = nullptr;
    GtkColumnView* identifiers = nullptr;
    GtkMultiSelection* selection = nullptr;
    GtkTextView* customize = nullptr;
    GtkListBox* additional = nullptr;
    AdwComboRow* combo_aggregate = nullptr;
    GtkStringList* list_aggregates = nullptr;

    Ref<Connection> connection;
    // Makes tables and views leaves of the tree, unless columns is set.
    bool is_from = false;
    // The tree lists the columns of chosen tables (load_columns_with_alias), whatever is_from says.
    bool columns = false;
    // The objects picked in the tree, in the order the user picked them.
    std::vector<Ref<GObject>> picked;
    // The widget passed along with "completed"; it is held from start until the next start or
    // dispose.
    Ref<GtkWidget> target;
    // Set by any change of the text buffer and cleared by reset; while set, closing emits
    // "completed" even with no row selected.
    bool customized = false;
    Ref<GtkTreeListModel> tree;
    GtkWidget* focus = nullptr;  // what takes the focus when the popover shows (a template child)
    guint generation = 0;        // counts the fills: an answer for an older fill is dropped
    bool disposed = false;
    // While shown: the watcher of presses elsewhere in the window, and the window it watches.
    GtkEventController* outside = nullptr;
    // A weak pointer that becomes null when the window is finalized. The controller belongs to the
    // window and goes with it, so outside may be used only while this is set.
    GtkWidget* outside_root = nullptr;
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceBuilderPopoverValues, corvane_interface_builder_popover_values, GTK_TYPE_POPOVER)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceBuilderPopoverValues, corvane_interface_builder_popover_values)

namespace {

using Self = CorvaneInterfaceBuilderPopoverValues;
guint completed_signal;

#define SELF(o) CORVANE_INTERFACE_BUILDER_POPOVER_VALUES(o)
#define MO(o) CORVANE_BRENNIC_META_MODEL_META_OBJECT(o)

// The name a node goes by in SQL where it differs from its own: the alias of a table, or "*" for
// the row of all columns. Null when none was set.
const char* node_name(gpointer object) { return static_cast<const char*>(g_object_get_data(G_OBJECT(object), "node-name")); }
void set_node_name(gpointer object, const std::string& name) { corvane::builder::set_data_string(object, "node-name", name); }

// What a tree row of `object` lists below itself.
bool tables_only(Self* self) { return priv(self)->is_from && !priv(self)->columns; }

void list_children(Self* self, MetaObject* object, GListStore* store) {
    corvane::builder::append_children(object, store, tables_only(self));
}

bool has_children(Self* self, MetaObject* object) {
    // Schemas can always be opened. Tables and views can be opened in column pickers but are
    // leaves when a FROM clause picks whole tables.
    if (CORVANE_BRENNIC_META_MODEL_IS_META_SCHEMA(object)) return true;
    if (tables_only(self)) return false;
    return CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(object) || CORVANE_BRENNIC_META_MODEL_IS_META_VIEW(object);
}

// The tree's child rule. A schema (and, for column pickers, a table or view) is read when its row
// opens (the top rows open by themselves, all but the server's own schemas); its children appear
// when the server answers.
GListModel* create_children(gpointer item, gpointer data) {
    auto* self = SELF(data);
    auto* p = priv(self);
    // Returning null tells the tree that the row is a leaf and needs no expander.
    if (!CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(item) || p->disposed) return nullptr;
    MetaObject* object = MO(item);
    if (!has_children(self, object)) return nullptr;
    GListStore* store = g_list_store_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT);
    // An object read before, or one that cannot be read for lack of a connection, is listed at
    // once from what it holds.
    if (corvane::builder::is_filled(object) || !p->connection) {
        list_children(self, object, store);
        // An empty list would leave an expander that opens onto nothing, so the row becomes a leaf
        // instead.
        if (g_list_model_get_n_items(G_LIST_MODEL(store)) == 0) {
            g_object_unref(store);
            return nullptr;
        }
        return G_LIST_MODEL(store);
    }
    // The answer comes later, so the callback holds references to the popover, the object and the
    // store. The store is returned still empty, and rows added to it later show up in the tree by
    // themselves.
    auto keep = corvane::retain(self);
    auto held = corvane::retain(object);
    auto rows = corvane::retain(store);
    guint generation = p->generation;
    corvane::builder::fill_object(p->connection.get(), object, [keep, held, rows, generation](const GError* error) {
        Self* self = keep.get();
        // The tree may have been replaced or the popover disposed while the server was working;
        // filling the old store would then be pointless, and an error would concern rows no longer
        // shown.
        if (priv(self)->disposed || generation != priv(self)->generation) return;
        if (error) corvane::builder::show_error(GTK_WIDGET(self), error->message);
        // A failed read still lists what the object holds.
        list_children(self, held.get(), rows.get());
    });
    return G_LIST_MODEL(store);
}

void detach(Self* self) {
    auto* p = priv(self);
    // Bumped first, so that reads still under way belong to an older generation from here on. The
    // model, the picks and the tree go together, as picks refer to objects of that tree.
    p->generation++;
    // Dispose can run more than once, and the template child is null from the second time on.
    if (p->selection) gtk_multi_selection_set_model(p->selection, nullptr);
    p->picked.clear();
    p->tree.reset();
}

// Shows a tree over `root` (taken), its top rows open but the server's own schemas.
void set_tree(Self* self, GListStore* root) {
    auto* p = priv(self);
    // The tree calls create_children with self as a plain pointer while top rows open, so
    // connection, is_from and columns must have their final values before this point.
    p->tree = corvane::builder::open_tree(p->connection.get(), G_LIST_MODEL(root), create_children, self);
    // The tree model keeps its own reference to the root list, so the one handed in by the caller
    // is given up here.
    g_object_unref(root);
    gtk_multi_selection_set_model(p->selection, G_LIST_MODEL(p->tree.get()));
}

GObject* item_at(Self* self, guint position) {
    // Both getters return a new reference that is released on leaving. The result is therefore
    // borrowed and must be retained by a caller that wants to keep it, as selection_changed does.
    auto item = corvane::adopt(G_OBJECT(g_list_model_get_item(G_LIST_MODEL(priv(self)->selection), position)));
    if (!GTK_IS_TREE_LIST_ROW(item.get())) return nullptr;
    auto object = corvane::adopt(G_OBJECT(gtk_tree_list_row_get_item(GTK_TREE_LIST_ROW(item.get()))));
    return object.get();  // the tree keeps it
}

// Keeps the order of picking: a row picked joins the end of the list, a row let go leaves it. Rows
// picked together (a range) join in the tree's order.
void selection_changed(GtkSelectionModel* model, guint position, guint n_items, gpointer data) {
    auto* self = SELF(data);
    auto& picked = priv(self)->picked;
    // The signal names a range in which the selection may have changed, so each row is compared
    // with its present state. Picking row 5 and then row 2 gives the order 5, 2; letting go of 5
    // leaves 2.
    for (guint i = position; i < position + n_items; i++) {
        GObject* object = item_at(self, i);
        if (!object) continue;
        // Found by object and not by position, since positions shift when rows above open or
        // close.
        auto it = std::find_if(picked.begin(), picked.end(), [&](const Ref<GObject>& o) { return o.get() == object; });
        const bool selected = gtk_selection_model_is_selected(model, i);
        if (selected && it == picked.end()) picked.push_back(corvane::retain(object));
        else if (!selected && it != picked.end()) picked.erase(it);
    }
}

bool any_selected(Self* self) {
    auto* p = priv(self);
    if (!p->selection) return false;
    // The selection is returned as a new reference and has to be released by the caller.
    GtkBitset* bits = gtk_selection_model_get_selection(GTK_SELECTION_MODEL(p->selection));
    bool any = !gtk_bitset_is_empty(bits);
    gtk_bitset_unref(bits);
    return any;
}

void stop_watching(Self* self);

// ---- template callbacks ----------------------------------------------------------------------------

void closed_handler(GtkPopover*, gpointer data) {
    auto* self = SELF(data);
    auto* p = priv(self);
    if (p->disposed) return;
    stop_watching(self);
    // A close without a selected row or an edit emits nothing, which leaves the target as it was.
    if (p->customized || any_selected(self)) g_signal_emit(self, completed_signal, 0, p->target.get());
}

void identifiers_clicked_handler(GtkGestureClick* gesture, gint, gdouble, gdouble, gpointer data) {
    // A right click closes the popover in the same way as any other close, so the rows selected so
    // far are reported.
    if (gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture)) == GDK_BUTTON_SECONDARY)
        gtk_popover_popdown(GTK_POPOVER(data));
}

gboolean key_pressed_handler(GtkEventControllerKey*, guint keyval, guint, GdkModifierType, gpointer data) {
    // Escape does not cancel: it closes through closed_handler, which still reports selected rows
    // or edited text. TRUE keeps the key from going further.
    if (keyval != GDK_KEY_Escape) return FALSE;
    gtk_popover_popdown(GTK_POPOVER(data));
    return TRUE;
}

void column_object_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, gpointer) { corvane::builder::tree_cell_setup(item); }
void column_object_bind_handler(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
    corvane::builder::tree_cell_bind(item, "corvane-object-column", true);
}

// Also runs when the program replaces the text, which is why reset clears the flag after setting
// the buffer.
void buffer_changed(GtkTextBuffer*, gpointer data) { priv(SELF(data))->customized = true; }

// ---- closing on a press elsewhere ------------------------------------------------------------------
// The popover closes when the user presses anywhere else in the window, and that press goes on to
// what it was meant for: the first click on another button after a pick acts. (A popover that hides
// itself, as GTK's do, takes that first press for its closing alone.)

gboolean outside_event(GtkEventControllerLegacy*, GdkEvent* event, gpointer data) {
    auto* self = SELF(data);
    // Motion, releases, scrolling and other events pass by; just the start of a mouse or touch
    // press can close the popover.
    if (gdk_event_get_event_type(event) != GDK_BUTTON_PRESS && gdk_event_get_event_type(event) != GDK_TOUCH_BEGIN) return FALSE;
    if (!gtk_widget_get_mapped(GTK_WIDGET(self))) return FALSE;
    // A press inside the popover, or inside a popup of its own (the aggregate's list), is its own.
    GdkSurface* surface = gdk_event_get_surface(event);
    // In GTK 4 a popover has a surface of its own, so the surface of the event shows which popup
    // or window was pressed. A nested popup is recognised as a descendant of this widget.
    GtkNative* native = surface ? gtk_native_get_for_surface(surface) : nullptr;
    if (native && (GTK_WIDGET(native) == GTK_WIDGET(self) || gtk_widget_is_ancestor(GTK_WIDGET(native), GTK_WIDGET(self)))) return FALSE;
    gtk_popover_popdown(GTK_POPOVER(self));
    return FALSE;
}

void stop_watching(Self* self) {
    auto* p = priv(self);
    // If the window is already gone, the weak pointer is null and there is nothing to remove.
    // Clearing both fields at the end makes a second call do nothing, which matters because
    // closing, unmapping and dispose all come here.
    if (p->outside && p->outside_root) gtk_widget_remove_controller(p->outside_root, p->outside);
    if (p->outside_root) g_object_remove_weak_pointer(G_OBJECT(p->outside_root), reinterpret_cast<gpointer*>(&p->outside_root));
    p->outside = nullptr;
    p->outside_root = nullptr;
}

void watch_outside(Self* self) {
    auto* p = priv(self);
    // Drops an earlier watcher first, so that there is never more than one and the weak pointer is
    // not registered twice.
    stop_watching(self);
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(self));
    if (!root) return;
    p->outside = gtk_event_controller_legacy_new();
    // In the capture phase the window sees the press before the widget under the pointer does, so
    // a button that handles the press cannot hide it from the watcher.
    gtk_event_controller_set_propagation_phase(p->outside, GTK_PHASE_CAPTURE);
    // self is passed without a reference, so the controller must be removed before the popover is
    // finalized; stop_watching on unmap and in dispose sees to that.
    g_signal_connect(p->outside, "event", G_CALLBACK(outside_event), self);
    p->outside_root = GTK_WIDGET(root);
    g_object_add_weak_pointer(G_OBJECT(p->outside_root), reinterpret_cast<gpointer*>(&p->outside_root));
    // The window takes ownership of the controller, so outside is a borrowed pointer and is not
    // unreferenced.
    gtk_widget_add_controller(p->outside_root, p->outside);
}

void take_focus(Self* self) {
    auto* p = priv(self);
    if (p->focus) gtk_widget_grab_focus(p->focus);
}

// ---- expression ------------------------------------------------------------------------------------

MetaObject* row_object(GtkTreeListRow* row) {
    // A top row has no parent, so picked_text can pass null here and get null back.
    if (!row) return nullptr;
    auto item = corvane::adopt(G_OBJECT(gtk_tree_list_row_get_item(row)));
    return CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(item.get()) ? MO(item.get()) : nullptr;  // the row keeps it
}

// The SQL of one picked row; empty for a schema.
std::string picked_text(Self* self, GtkTreeListRow* row) {
    auto* p = priv(self);
    MetaObject* object = row_object(row);
    if (!object) return {};
    Connection* connection = p->connection.get();
    const char* name = corvane::str_or(corvane_brennic_meta_model_meta_object_get_name(object));
    if (CORVANE_BRENNIC_META_MODEL_IS_META_COLUMN(object)) {
        // A column is qualified by the row it hangs under. With table orders aliased as o, the
        // column id is quoted with the qualifier o; without a node name the table's own name is
        // used.
        auto parent = corvane::adopt(gtk_tree_list_row_get_parent(row));
        if (MetaObject* owner = row_object(parent.get())) {
            const char* node = node_name(owner);
            std::string qualifier = node ? node : corvane::str_or(corvane_brennic_meta_model_meta_object_get_name(owner));
            return corvane::builder::quote(connection, name, qualifier);
        }
        // A column at the top of the tree has no table to qualify it. The row of all columns is
        // one of these and must stay a bare "*", since quoting would turn it into a column name.
        const char* node = node_name(object);
        if (node && std::string(node) == "*") return "*";
        return corvane::builder::quote(connection, node ? node : name);
    }
    // A schema alone names no table or column.
    if (CORVANE_BRENNIC_META_MODEL_IS_META_SCHEMA(object)) return {};
    // Tables and views are written with the schema they belong to.
    return corvane::builder::quote(connection, name, corvane::str_or(corvane_brennic_meta_model_meta_object_get_schema(object)));
}

// A double click or Enter on a row picks it: a table or column is taken (with the rows picked
// beside it) and the popover closes; a schema opens or closes.
void identifiers_activate_handler(GtkColumnView*, guint position, gpointer data) {
    auto* self = SELF(data);
    auto* p = priv(self);
    auto item = corvane::adopt(G_OBJECT(g_list_model_get_item(G_LIST_MODEL(p->selection), position)));
    if (!GTK_IS_TREE_LIST_ROW(item.get())) return;
    auto* row = GTK_TREE_LIST_ROW(item.get());
    // Empty text marks a row that cannot be a result, such as a schema, so activation toggles it
    // and the popover stays open.
    if (picked_text(self, row).empty()) {
        if (gtk_tree_list_row_is_expandable(row)) gtk_tree_list_row_set_expanded(row, !gtk_tree_list_row_get_expanded(row));
        return;
    }
    // FALSE keeps the other selected rows. The row has to be selected before the popover closes,
    // because closed_handler looks at the selection to decide whether to emit.
    gtk_selection_model_select_item(GTK_SELECTION_MODEL(p->selection), position, FALSE);
    gtk_popover_popdown(GTK_POPOVER(self));
}

}  // namespace

namespace corvane::builder {
// Returns the SQL of the selected rows in the order they were picked; rows without text, such as
// schemas, are left out.
std::vector<std::string> picked_texts(CorvaneInterfaceBuilderPopoverValues* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_BUILDER_IS_POPOVER_VALUES(self), std::vector<std::string>());
    auto* p = priv(self);
    // The selected rows, each with its place in the order of picking (rows the order does not know
    // come after, in the tree's order).
    struct Picked {
        size_t order;
        std::string text;
    };
    std::vector<Picked> rows;
    GtkBitset* bits = gtk_selection_model_get_selection(GTK_SELECTION_MODEL(p->selection));
    GtkBitsetIter iter;
    guint position = 0;
    // The bitset is walked from the lowest position up, so rows are collected in tree order first
    // and sorted by picking order afterwards.
    for (bool more = gtk_bitset_iter_init_first(&iter, bits, &position); more; more = gtk_bitset_iter_next(&iter, &position)) {
        auto item = corvane::adopt(G_OBJECT(g_list_model_get_item(G_LIST_MODEL(p->selection), position)));
        if (!GTK_IS_TREE_LIST_ROW(item.get())) continue;
        std::string text = picked_text(self, GTK_TREE_LIST_ROW(item.get()));
        if (text.empty()) continue;
        GObject* object = item_at(self, position);
        auto it = std::find_if(p->picked.begin(), p->picked.end(), [&](const Ref<GObject>& o) { return o.get() == object; });
        // A row missing from the list gets the list's size as its place, which is after every
        // known one. With B then A picked and C unknown, the tree order A, B, C gets places 1, 0,
        // 2 and comes out as B, A, C.
        rows.push_back({size_t(it - p->picked.begin()), std::move(text)});
    }
    gtk_bitset_unref(bits);
    // A stable sort is needed because unknown rows share the same place and must keep their tree
    // order.
    std::stable_sort(rows.begin(), rows.end(), [](const Picked& a, const Picked& b) { return a.order < b.order; });
    std::vector<std::string> out;
    for (auto& row : rows) out.push_back(std::move(row.text));
    return out;
}

bool is_custom_result(CorvaneInterfaceBuilderPopoverValues* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_BUILDER_IS_POPOVER_VALUES(self), false);
    // The page shown at the moment of asking decides, not the page the popover was started with,
    // so a user who switches pages changes the kind of result.
    const char* page = gtk_stack_get_visible_child_name(priv(self)->stack);
    return page && std::string(page) == "customize";
}
}  // namespace corvane::builder

// ---- class -----------------------------------------------------------------------------------------

static void dispose(GObject* obj) {
    auto* self = SELF(obj);
    auto* p = priv(self);
    // Set first, because server answers hold the popover alive and can still arrive after dispose;
    // they check this flag before touching any widget.
    p->disposed = true;
    stop_watching(self);
    // Must come before the template is disposed, as it still needs the selection model.
    detach(self);
    p->target.reset();
    p->connection.reset();
    gtk_widget_dispose_template(GTK_WIDGET(obj), CORVANE_INTERFACE_BUILDER_TYPE_POPOVER_VALUES);
    G_OBJECT_CLASS(corvane_interface_builder_popover_values_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    // The C++ members are destroyed before the parent's finalize, after which the instance memory
    // may no longer be used.
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_interface_builder_popover_values_parent_class)->finalize(obj);
}

static void corvane_interface_builder_popover_values_class_init(CorvaneInterfaceBuilderPopoverValuesClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->dispose = dispose;
    oc->finalize = finalize;
    // The public function calls through this slot, so a derived class can replace how columns are
    // loaded.
    klass->load_columns_with_alias = corvane_interface_builder_popover_values_real_load_columns_with_alias;
    // Carries one argument, the target widget that was given to start.
    completed_signal = g_signal_new("completed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr,
                                    G_TYPE_NONE, 1, GTK_TYPE_WIDGET);

    auto* wc = GTK_WIDGET_CLASS(klass);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Builder/values.ui");
    // The field names double as object ids in the template, so renaming a field means renaming the
    // id in values.ui as well.
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceBuilderPopoverValues, stack);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceBuilderPopoverValues, identifiers);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceBuilderPopoverValues, selection);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceBuilderPopoverValues, customize);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceBuilderPopoverValues, additional);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceBuilderPopoverValues, combo_aggregate);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceBuilderPopoverValues, list_aggregates);
    // The template refers to handlers by their function names, so these must match the names used
    // in values.ui.
    gtk_widget_class_bind_template_callback(wc, closed_handler);
    gtk_widget_class_bind_template_callback(wc, identifiers_clicked_handler);
    gtk_widget_class_bind_template_callback(wc, identifiers_activate_handler);
    gtk_widget_class_bind_template_callback(wc, key_pressed_handler);
    gtk_widget_class_bind_template_callback(wc, column_object_setup_handler);
    gtk_widget_class_bind_template_callback(wc, column_object_bind_handler);
}

static void corvane_interface_builder_popover_values_init(Self* self) {
    // Must run before the template is initialized: constructing the members afterwards would reset
    // the child pointers that the template has just filled in.
    auto* p = corvane::priv_construct(priv(self));
    gtk_widget_init_template(GTK_WIDGET(self));
    g_signal_connect_object(gtk_text_view_get_buffer(p->customize), "changed", G_CALLBACK(buffer_changed), self, GConnectFlags(0));
    // Entry 0 is a prompt and means no aggregate, which get_expression and reset rely on. The
    // others go into the SQL as they stand and are therefore not translated.
    const char* aggregates[] = {_("Choose function"), "SUM", "MAX", "MIN", "AVG", "COUNT"};
    for (const char* a : aggregates) gtk_string_list_append(p->list_aggregates, a);
    p->focus = GTK_WIDGET(p->identifiers);
    g_signal_connect_object(p->selection, "selection-changed", G_CALLBACK(selection_changed), self, GConnectFlags(0));
    // Connected after the default handler, so the popover is already mapped when it asks for the
    // focus.
    g_signal_connect_after(self, "map", G_CALLBACK(+[](GtkWidget* w, gpointer) {
        watch_outside(SELF(w));
        take_focus(SELF(w));
    }), nullptr);
    g_signal_connect(self, "unmap", G_CALLBACK(+[](GtkWidget* w, gpointer) { stop_watching(SELF(w)); }), nullptr);
    // It closes on a press elsewhere by itself (watch_outside), so that press is not lost.
    gtk_popover_set_autohide(GTK_POPOVER(self), FALSE);
}

// ---- interface -------------------------------------------------------------------------------------

CorvaneInterfaceBuilderPopoverValues* corvane_interface_builder_popover_values_new(void) {
    return SELF(g_object_new(CORVANE_INTERFACE_BUILDER_TYPE_POPOVER_VALUES, nullptr));
}

// Has to be called before load_entities, which refuses to run without a connection.
void corvane_interface_builder_popover_values_initialize(Self* self, Connection* connection, gboolean is_from) {
    g_return_if_fail(CORVANE_INTERFACE_BUILDER_IS_POPOVER_VALUES(self));
    g_return_if_fail(connection != NULL);
    auto* p = priv(self);
    p->connection = corvane::retain(connection);
    p->is_from = is_from;
}

void corvane_interface_builder_popover_values_reset(Self* self, const gchar* text, const gchar* custom_text) {
    g_return_if_fail(CORVANE_INTERFACE_BUILDER_IS_POPOVER_VALUES(self));
    g_return_if_fail(text != NULL);
    g_return_if_fail(custom_text != NULL);
    auto* p = priv(self);
    // Setting the text fires the buffer's "changed" signal at once and so sets customized.
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(p->customize), custom_text, -1);
    adw_combo_row_set_selected(p->combo_aggregate, 0);
    gtk_selection_model_unselect_all(GTK_SELECTION_MODEL(p->selection));
    // Unselecting removes the rows still in the tree; clearing the list also drops picks whose
    // rows have since gone from it.
    p->picked.clear();
    // Replacing the text is no edit of the user's: closing without a choice leaves the target alone.
    p->customized = false;
}

void corvane_interface_builder_popover_values_start(Self* self, GtkWidget* target, const gchar* page_name, gboolean show_additional) {
    g_return_if_fail(CORVANE_INTERFACE_BUILDER_IS_POPOVER_VALUES(self));
    auto* p = priv(self);
    p->target = corvane::retain(target);
    std::string page = page_name ? page_name : "identifiers";
    // A page name the stack does not have leaves the current page in place, and the focus then
    // follows the page really shown. A null name means the identifiers page.
    if (gtk_stack_get_child_by_name(p->stack, page.c_str())) gtk_stack_set_visible_child_name(p->stack, page.c_str());
    else page = gtk_stack_get_visible_child_name(p->stack);
    p->focus = page == "identifiers" ? GTK_WIDGET(p->identifiers) : GTK_WIDGET(p->customize);
    gtk_widget_set_visible(GTK_WIDGET(p->additional), show_additional);
    // Covers a popover that is already shown, where no further map signal would set the focus.
    take_focus(self);
}

// Returns a new string for the caller to free: the whole buffer on the customize page, otherwise
// the picked rows joined by commas.
gchar* corvane_interface_builder_popover_values_get_expression(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_BUILDER_IS_POPOVER_VALUES(self), nullptr);
    auto* p = priv(self);
    if (corvane::builder::is_custom_result(self)) {
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(p->customize);
        GtkTextIter start, end;
        gtk_text_buffer_get_bounds(buffer, &start, &end);
        return gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    }
    if (!any_selected(self)) return g_strdup(_("Unkwon"));
    std::string aggregate;
    guint chosen = adw_combo_row_get_selected(p->combo_aggregate);
    // The aggregate applies just where start made the extra rows visible, so a choice left in a
    // hidden list has no effect.
    if (gtk_widget_get_visible(GTK_WIDGET(p->additional)) && chosen != 0 && chosen != GTK_INVALID_LIST_POSITION)
        aggregate = corvane::str_or(gtk_string_list_get_string(p->list_aggregates, chosen));
    std::string out;
    for (const auto& text : corvane::builder::picked_texts(self)) {
        // Each pick is wrapped on its own: SUM over a and b gives "SUM(a),SUM(b)", and COUNT over
        // the row of all columns gives "COUNT(*)".
        out += aggregate.empty() ? text : aggregate + "(" + text + ")";
        out += ",";
    }
    // Removes the last comma; if only schemas were selected there is no text and the result is an
    // empty string.
    if (!out.empty()) out.pop_back();
    return g_strdup(out.c_str());
}

void corvane_interface_builder_popover_values_update_page_title(Self* self, const gchar* child_name, const gchar* title) {
    g_return_if_fail(CORVANE_INTERFACE_BUILDER_IS_POPOVER_VALUES(self));
    g_return_if_fail(child_name != NULL);
    GtkWidget* child = gtk_stack_get_child_by_name(priv(self)->stack, child_name);
    if (!child) {
        corvane_warning("Failed to find child: %s", child_name);
        return;
    }
    gtk_stack_page_set_title(gtk_stack_get_page(priv(self)->stack, child), title);
}

void corvane_interface_builder_popover_values_load_entities(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_BUILDER_IS_POPOVER_VALUES(self));
    auto* p = priv(self);
    g_return_if_fail(p->connection);
    detach(self);
    p->columns = false;
    // Read after detach, which raises the counter; a copy taken earlier would make this load
    // discard its own answer.
    guint generation = p->generation;
    auto keep = corvane::retain(self);
    corvane::builder::list_schemas(GTK_WIDGET(self), p->connection.get(),
                                   [keep, generation](std::vector<Ref<CorvaneBrennicMetaModelMetaSchema>> schemas) {
                                       Self* self = keep.get();
                                       auto* p = priv(self);
                                       // When two loads follow each other quickly, only the answer
                                       // to the later one builds a tree.
                                       if (p->disposed || generation != p->generation) return;
                                       GListStore* root = g_list_store_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT);
                                       // The list takes its own reference to each schema, so the
                                       // vector can release its own when the callback ends.
                                       for (auto& schema : schemas) g_list_store_append(root, schema.get());
                                       set_tree(self, root);
                                   });
}

void corvane_interface_builder_popover_values_load_columns_with_alias(Self* self, GeeMap* entity_map, gboolean all_columns) {
    g_return_if_fail(CORVANE_INTERFACE_BUILDER_IS_POPOVER_VALUES(self));
    CORVANE_INTERFACE_BUILDER_POPOVER_VALUES_GET_CLASS(self)->load_columns_with_alias(self, entity_map, all_columns);
}

void corvane_interface_builder_popover_values_real_load_columns_with_alias(Self* self, GeeMap* entity_map, gboolean all_columns) {
    g_return_if_fail(CORVANE_INTERFACE_BUILDER_IS_POPOVER_VALUES(self));
    g_return_if_fail(entity_map != NULL);
    auto* p = priv(self);
    detach(self);
    // Set before set_tree, because the child rule reads it as the rows open and would treat tables
    // as leaves in a FROM picker.
    p->columns = true;
    GListStore* root = g_list_store_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT);
    if (all_columns) {
        // A stand-alone column at the top of the tree; it has no children, and its node name makes
        // picked_text return "*".
        auto star = corvane::adopt(corvane_brennic_meta_model_meta_column_new_with_type(
            _("All columns(*)"), CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, ""));
        set_node_name(star.get(), "*");
        g_list_store_append(root, star.get());
    }
    auto* server = p->connection ? corvane_brennic_contracts_database_iconnection_get_server(p->connection.get()) : nullptr;
    // Without a connection or server the database name is empty, and the tables are still listed.
    const char* database = corvane::str_or(server ? corvane_providers_contracts_server_get_initial(server) : nullptr);
    // Each key names a table with its schema, and the value is its alias, which may be null.
    auto it = corvane::adopt(gee_map_map_iterator(entity_map));
    while (gee_map_iterator_next(it.get())) {
        corvane::CString key(static_cast<gchar*>(gee_map_iterator_get_key(it.get())));
        corvane::CString alias(static_cast<gchar*>(gee_map_iterator_get_value(it.get())));
        std::string schema, table;
        // A key that cannot be split, or that has no schema, is skipped without stopping the load.
        if (!key || !corvane::builder::parse_qualified(key.get(), schema, table) || schema.empty()) continue;
        auto item = corvane::adopt(corvane_brennic_meta_model_meta_table_new_with_names(database, schema.c_str(), table.c_str()));
        // Columns are named after the alias as the FROM clause writes it.
        std::string named = alias ? corvane::builder::alias_name(alias.get()) : std::string();
        // Columns below this table take their qualifier from here: orders with alias o lists its
        // columns under o, and without an alias under orders.
        set_node_name(item.get(), named.empty() ? table : named);
        g_list_store_append(root, item.get());
    }
    set_tree(self, root);
}
