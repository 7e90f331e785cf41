#include "Interface/Assistants/Transform/field_mapping.hpp"

#include <glib/gi18n-lib.h>
#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Brennic/Meta/meta_column.hpp"
#include "Common/main_loop.hpp"
#include "Common/ref.hpp"
#include "Interface/Builder/expression_view.hpp"
#include "Interface/Builder/popover_values.hpp"
#include "Interface/Builder/where_view.hpp"
#include "Interface/Widgets/cell_release.hpp"
#include "Interface/Widgets/name_chooser.hpp"
#include "Interface/Widgets/toolbar.hpp"

using namespace corvane;

namespace {

enum { PROP_0, PROP_MODEL };
enum { SIGNAL_CHANGED, N_SIGNALS };
guint mapping_signals[N_SIGNALS];
guint recordset_signals[N_SIGNALS];

std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(sep, start);
        out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return out;
}

// The rows of a list editor: a GListStore of GtkStringObject.
void load_rows(GListStore* store, const char* text) {
    g_list_store_remove_all(store);
    for (const auto& piece : split(text ? text : "", ';')) {
        auto item = adopt(gtk_string_object_new(piece.c_str()));
        g_list_store_append(store, item.get());
    }
}

// A row's text. A row being typed into keeps its new text beside the string it was made with, so the
// row object (and the cell widget bound to it, with the user's cursor) stays while the user types.
constexpr const char* kTyped = "ROW_TEXT";

std::string row_string(gpointer item) {
    if (!GTK_IS_STRING_OBJECT(item)) return "";
    if (auto* typed = static_cast<const char*>(g_object_get_data(G_OBJECT(item), kTyped))) return typed;
    return str_or(gtk_string_object_get_string(GTK_STRING_OBJECT(item)));
}

gchar* save_rows(GListStore* store) {
    std::string out;
    const guint n = g_list_model_get_n_items(G_LIST_MODEL(store));
    for (guint i = 0; i < n; i++) {
        auto item = adopt(g_list_model_get_item(G_LIST_MODEL(store), i));
        if (i) out += ";";
        out += row_string(item.get());
    }
    return g_strdup(out.c_str());
}

void replace_row(GListStore* store, guint position, const char* text) {
    if (position >= g_list_model_get_n_items(G_LIST_MODEL(store))) return;
    auto item = adopt(gtk_string_object_new(text ? text : ""));
    gpointer items[] = {item.get()};
    g_list_store_splice(store, position, 1, items, 1);
}

// The position of the row object `item` in the list, or -1 when it is gone.
gint find_row(GListStore* store, gpointer item) {
    guint position = 0;
    return item && g_list_store_find(store, item, &position) ? gint(position) : -1;
}

std::string row_text(GtkListItem* listitem) { return row_string(gtk_list_item_get_item(listitem)); }

struct Editor {
    GtkWidget* box;
    GtkColumnView* view;
    GtkMultiSelection* selection;
    GListStore* data_model;
};

// The shared layout: the column view over the rows and the toolbar of the four row commands.
void build_editor(GtkWidget* self, Editor& e, GCallback append, GCallback remove, GCallback up, GCallback down) {
    gtk_orientable_set_orientation(GTK_ORIENTABLE(self), GTK_ORIENTATION_VERTICAL);
    gtk_box_set_spacing(GTK_BOX(self), 5);
    gtk_widget_set_hexpand(self, TRUE);
    gtk_widget_set_vexpand(self, TRUE);
    e.data_model = g_list_store_new(GTK_TYPE_STRING_OBJECT);
    e.selection = gtk_multi_selection_new(G_LIST_MODEL(g_object_ref(e.data_model)));
    e.view = GTK_COLUMN_VIEW(gtk_column_view_new(GTK_SELECTION_MODEL(g_object_ref(e.selection))));
    gtk_column_view_set_show_column_separators(e.view, TRUE);
    gtk_column_view_set_show_row_separators(e.view, TRUE);
    gtk_column_view_set_enable_rubberband(e.view, FALSE);
    gtk_column_view_set_reorderable(e.view, TRUE);
    gtk_widget_add_css_class(GTK_WIDGET(e.view), "data-table");
    GtkWidget* scrolled = gtk_scrolled_window_new();
    gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(scrolled), 160);
    gtk_widget_set_vexpand(scrolled, TRUE);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), GTK_WIDGET(e.view));
    gtk_box_append(GTK_BOX(self), scrolled);
    GtkWidget* bar = corvane_interface_widgets_toolbar_new();
    gtk_widget_add_css_class(bar, "slimbar");
    struct B { const char* label; const char* tip; const char* icon; GCallback cb; };
    const B buttons[] = {{_("Append"), _("Append a new item on the end"), "list-add-symbolic", append},
                         {_("Delete"), _("Delete selected item"), "edit-delete-symbolic", remove},
                         {nullptr, nullptr, nullptr, nullptr},
                         {_("Move up"), _("Move selected item forward"), "go-up-symbolic", up},
                         {_("Move down"), _("Move selected item backward"), "go-down-symbolic", down}};
    for (const auto& b : buttons) {
        if (!b.label) {
            gtk_box_append(GTK_BOX(bar), gtk_separator_new(GTK_ORIENTATION_VERTICAL));
            continue;
        }
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
        gtk_box_append(GTK_BOX(box), gtk_image_new_from_icon_name(b.icon));
        gtk_box_append(GTK_BOX(box), gtk_label_new(b.label));
        GtkWidget* button = gtk_button_new();
        gtk_button_set_child(GTK_BUTTON(button), box);
        gtk_button_set_has_frame(GTK_BUTTON(button), FALSE);
        gtk_widget_set_tooltip_text(button, b.tip);
        g_signal_connect_swapped(button, "clicked", b.cb, self);
        gtk_box_append(GTK_BOX(bar), button);
    }
    gtk_box_append(GTK_BOX(self), bar);
}

GtkColumnViewColumn* add_column(GtkColumnView* view, const char* title, GCallback setup, GCallback bind, GCallback unbind, gpointer self) {
    GtkListItemFactory* factory = gtk_signal_list_item_factory_new();
    g_signal_connect(factory, "setup", setup, self);
    g_signal_connect(factory, "bind", bind, self);
    if (unbind) g_signal_connect(factory, "unbind", unbind, self);
    GtkColumnViewColumn* column = gtk_column_view_column_new(title, factory);
    gtk_column_view_append_column(view, column);
    g_object_unref(column);
    return column;
}

}  // namespace

// ======================= FieldMapping

namespace {
// The rows a mapping has made and not yet put into its list. A row's cells are two choosers, and the
// list makes them for up to some two hundred rows at once: rows put in all together would hold the
// window for as long as those take. They go in a slice per turn of the main loop instead, the slice
// growing while slices take little, so that the window is drawn and answers in between.
struct Feed {
    std::vector<corvane::Ref<GObject>> rows;  // in order; those before `next` are in the list already
    size_t next = 0;
    guint source = 0;
    guint slice = 0;
    size_t left() const { return rows.size() - next; }
};
}  // namespace

struct _CorvaneInterfaceAssistantsTransformFieldMapping {
    GtkBox parent_instance;
    Editor e;
    GtkStringList* source_fields;
    GtkStringList* target_fields;
    Feed* feed;
};

namespace {
GtkMultiSelection* mapping_get_model(CorvaneInterfaceContractsIListActions* self) {
    return CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_FIELD_MAPPING(self)->e.selection;
}
void mapping_list_actions_init(CorvaneInterfaceContractsIListActionsInterface* iface) { iface->get_model = mapping_get_model; }
}  // namespace

G_DEFINE_FINAL_TYPE_WITH_CODE(CorvaneInterfaceAssistantsTransformFieldMapping, corvane_interface_assistants_transform_field_mapping, GTK_TYPE_BOX,
                              G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_ILIST_ACTIONS, mapping_list_actions_init))

namespace {

using Mapping = CorvaneInterfaceAssistantsTransformFieldMapping;

void mapping_changed(Mapping* self) { g_signal_emit(self, mapping_signals[SIGNAL_CHANGED], 0); }
void mapping_delete(Mapping* self) {
    corvane_interface_contracts_ilist_actions_rows_delete(CORVANE_INTERFACE_CONTRACTS_ILIST_ACTIONS(self));
    mapping_changed(self);
}
void mapping_up(Mapping* self) {
    corvane_interface_contracts_ilist_actions_rows_move_up(CORVANE_INTERFACE_CONTRACTS_ILIST_ACTIONS(self));
    mapping_changed(self);
}
void mapping_down(Mapping* self) {
    corvane_interface_contracts_ilist_actions_rows_move_down(CORVANE_INTERFACE_CONTRACTS_ILIST_ACTIONS(self));
    mapping_changed(self);
}

// The position of `name` among the source fields, or GTK_INVALID_LIST_POSITION.
guint source_position(Mapping* self, const std::string& name) {
    const guint n = g_list_model_get_n_items(G_LIST_MODEL(self->source_fields));
    for (guint i = 0; i < n; i++)
        if (name == gtk_string_list_get_string(self->source_fields, i)) return i;
    return GTK_INVALID_LIST_POSITION;
}

// A row's source is a chooser of the source table's fields, a button showing the row's field until
// it is pressed: every row shares the one list of names, which costs nothing until a list drops
// down. A row naming none of the fields (a new row's "name=value") shows none, so that any field,
// the first one too, can be picked for it.
void source_setup(GtkSignalListItemFactory*, GtkListItem* item, Mapping* self) {
    GtkWidget* chooser = corvane_interface_widgets_name_chooser_new(FALSE);
    gtk_widget_set_valign(chooser, GTK_ALIGN_CENTER);
    corvane_interface_widgets_name_chooser_set_names(CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(chooser), G_LIST_MODEL(self->source_fields));
    gtk_list_item_set_child(item, chooser);
    corvane::widgets::hold_cell(item);
}

// A field picked pairs it with its namesake.
void source_changed(CorvaneInterfaceWidgetsNameChooser* chooser, Mapping* self) {
    if (!corvane_interface_widgets_name_chooser_is_picking(chooser)) return;
    gpointer item = g_object_get_data(G_OBJECT(chooser), "LISTITEM");
    if (find_row(self->e.data_model, item) < 0) return;
    const std::string name = corvane_interface_widgets_name_chooser_get_value(chooser);
    std::string text = name + "=" + name;
    // The row is replaced once the chooser has finished reporting the pick: the new row rebuilds the
    // cells, the chooser among them, which must not go while it is still telling of it. (Not from a
    // plain idle: the search field's caret keeps the window drawing for seconds after the key.)
    corvane::slice_once([mapping = retain(self), row = retain(G_OBJECT(item)), text] {
        const gint position = mapping->e.data_model ? find_row(mapping->e.data_model, row.get()) : -1;
        if (position >= 0) corvane_interface_assistants_transform_field_mapping_set_row(mapping.get(), guint(position), text.c_str());
    });
}

void source_bind(GtkSignalListItemFactory*, GtkListItem* item, Mapping* self) {
    auto* chooser = CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(gtk_list_item_get_child(item));
    auto parts = split(row_text(item), '=');
    const bool known = parts.size() >= 2 && source_position(self, parts[0]) != GTK_INVALID_LIST_POSITION;
    corvane_interface_widgets_name_chooser_set_value(chooser, known ? parts[0].c_str() : "");
    g_object_set_data(G_OBJECT(chooser), "LISTITEM", gtk_list_item_get_item(item));
    g_signal_connect(chooser, "changed", G_CALLBACK(source_changed), self);
}

void source_unbind(GtkSignalListItemFactory*, GtkListItem* item, Mapping* self) {
    g_signal_handlers_disconnect_by_func(gtk_list_item_get_child(item), reinterpret_cast<gpointer>(source_changed), self);
}

// A row's target is a chooser of the target table's fields that also takes a name typed. Its list
// makes rows only for the names it shows, so every row shares the one list of names, which costs
// nothing until a list drops down, at once even for a table of thousands of columns.
void target_setup(GtkSignalListItemFactory*, GtkListItem* item, Mapping* self) {
    GtkWidget* chooser = corvane_interface_widgets_name_chooser_new(TRUE);
    gtk_widget_set_valign(chooser, GTK_ALIGN_CENTER);
    corvane_interface_widgets_name_chooser_set_names(CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(chooser), G_LIST_MODEL(self->target_fields));
    gtk_list_item_set_child(item, chooser);
    corvane::widgets::hold_cell(item);
}

// The target is the field chosen from the list or, while the user types, the name typed. The row keeps
// its object: replacing it would rebuild the cell under the user's fingers and empty the entry.
void target_changed(CorvaneInterfaceWidgetsNameChooser* chooser, Mapping* self) {
    gpointer item = g_object_get_data(G_OBJECT(chooser), "LISTITEM");
    if (find_row(self->e.data_model, item) < 0) return;
    auto parts = split(row_string(item), '=');
    std::string text = (parts.empty() ? std::string() : parts[0]) + "=" + corvane_interface_widgets_name_chooser_get_value(chooser);
    if (text == row_string(item)) return;
    g_object_set_data_full(G_OBJECT(item), kTyped, g_strdup(text.c_str()), g_free);
    mapping_changed(self);
}

void target_bind(GtkSignalListItemFactory*, GtkListItem* item, Mapping* self) {
    auto* chooser = CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(gtk_list_item_get_child(item));
    auto parts = split(row_text(item), '=');
    corvane_interface_widgets_name_chooser_set_value(chooser, parts.size() >= 2 ? parts[1].c_str() : "");
    g_object_set_data(G_OBJECT(chooser), "LISTITEM", gtk_list_item_get_item(item));
    g_signal_connect(chooser, "changed", G_CALLBACK(target_changed), self);
}

void target_unbind(GtkSignalListItemFactory*, GtkListItem* item, Mapping* self) {
    g_signal_handlers_disconnect_by_func(gtk_list_item_get_child(item), reinterpret_cast<gpointer>(target_changed), self);
}

// A slice that took less than half the budget is followed by one twice as large, one that took more
// by one half as large.
constexpr guint kFirstSlice = 4;
constexpr guint kLargestSlice = 4096;
constexpr gint64 kSliceBudget = 12 * G_TIME_SPAN_MILLISECOND;

void stop_feed(Mapping* self) {
    remove_source(self->feed->source);
    self->feed->rows.clear();
    self->feed->next = 0;
}

// Puts the next slice of the rows made into the list.
void feed_slice(Mapping* self) {
    Feed& feed = *self->feed;
    const size_t count = std::min<size_t>(feed.slice, feed.left());
    std::vector<gpointer> items;
    items.reserve(count);
    for (size_t i = feed.next; i < feed.next + count; i++) items.push_back(feed.rows[i].get());
    // Counted as listed before the list tells of them: a save made meanwhile has each row once.
    feed.next += count;
    const gint64 start = g_get_monotonic_time();
    g_list_store_splice(self->e.data_model, g_list_model_get_n_items(G_LIST_MODEL(self->e.data_model)), 0, items.data(), guint(count));
    const gint64 took = g_get_monotonic_time() - start;
    if (took < kSliceBudget / 2) feed.slice = std::min(feed.slice * 2, kLargestSlice);
    else if (took > kSliceBudget) feed.slice = std::max(feed.slice / 2, 1u);
    if (!feed.left()) {
        feed.rows.clear();
        feed.next = 0;
    }
}

// Goes on putting the rows made into the list, a slice per turn of the main loop. It waits while the
// mapping is not on screen: rows made then would all be shown at once, in one turn, when it comes.
void resume_feed(Mapping* self) {
    Feed& feed = *self->feed;
    if (feed.source || !feed.left() || !gtk_widget_get_mapped(GTK_WIDGET(self))) return;
    feed.source = corvane::add_slices(G_PRIORITY_DEFAULT_IDLE, [](gpointer data) -> gboolean {
        auto* mapping = static_cast<Mapping*>(data);
        if (gtk_widget_get_mapped(GTK_WIDGET(mapping))) feed_slice(mapping);
        if (mapping->feed->left() && gtk_widget_get_mapped(GTK_WIDGET(mapping))) return G_SOURCE_CONTINUE;
        mapping->feed->source = 0;
        return G_SOURCE_REMOVE;
    }, self, nullptr);
}

// Puts `rows` after the rows of the list, a slice at a time from the next turn of the main loop on.
void start_feed(Mapping* self, std::vector<Ref<GObject>> rows) {
    stop_feed(self);
    Feed& feed = *self->feed;
    feed.rows = std::move(rows);
    feed.slice = kFirstSlice;
    resume_feed(self);
}

void mapping_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    if (id == PROP_MODEL) g_value_set_object(value, CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_FIELD_MAPPING(object)->e.selection);
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}

void mapping_dispose(GObject* object) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_FIELD_MAPPING(object);
    stop_feed(self);
    g_clear_object(&self->e.data_model);
    g_clear_object(&self->e.selection);
    g_clear_object(&self->source_fields);
    g_clear_object(&self->target_fields);
    G_OBJECT_CLASS(corvane_interface_assistants_transform_field_mapping_parent_class)->dispose(object);
}

// Whether `table` has a primary key.
bool keyed(CorvaneBrennicMetaModelMetaTable* table) {
    GeeArrayList* columns = table ? corvane_brennic_meta_model_meta_table_get_columns(table) : nullptr;
    const gint n = columns ? gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(columns)) : 0;
    for (gint i = 0; i < n; i++) {
        auto column = adopt(static_cast<CorvaneBrennicMetaModelMetaColumn*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(columns), i)));
        if (corvane_brennic_meta_model_meta_column_get_is_primary_key(column.get())) return true;
    }
    return false;
}

// The names of the table's columns, of its primary-key columns only when `primary_only` and it has a
// primary key: a table without one offers every column, so that the user can pick the key.
void fill_names(GtkStringList* list, CorvaneBrennicMetaModelMetaTable* table, bool primary_only) {
    gtk_string_list_splice(list, 0, g_list_model_get_n_items(G_LIST_MODEL(list)), nullptr);
    if (!table) return;
    primary_only = primary_only && keyed(table);
    GeeArrayList* columns = corvane_brennic_meta_model_meta_table_get_columns(table);
    const gint n = columns ? gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(columns)) : 0;
    for (gint i = 0; i < n; i++) {
        auto column = adopt(static_cast<CorvaneBrennicMetaModelMetaColumn*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(columns), i)));
        if (primary_only && !corvane_brennic_meta_model_meta_column_get_is_primary_key(column.get())) continue;
        gtk_string_list_append(list, str_or(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(column.get()))));
    }
}

}  // namespace

static void corvane_interface_assistants_transform_field_mapping_class_init(CorvaneInterfaceAssistantsTransformFieldMappingClass* klass) {
    G_OBJECT_CLASS(klass)->get_property = mapping_get_property;
    G_OBJECT_CLASS(klass)->dispose = mapping_dispose;
    G_OBJECT_CLASS(klass)->finalize = [](GObject* object) {
        delete CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_FIELD_MAPPING(object)->feed;
        G_OBJECT_CLASS(corvane_interface_assistants_transform_field_mapping_parent_class)->finalize(object);
    };
    g_object_class_override_property(G_OBJECT_CLASS(klass), PROP_MODEL, "model");
    mapping_signals[SIGNAL_CHANGED] = g_signal_new("changed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr, G_TYPE_NONE, 0);
}

static void corvane_interface_assistants_transform_field_mapping_init(Mapping* self) {
    self->feed = new Feed();
    self->source_fields = gtk_string_list_new(nullptr);
    self->target_fields = gtk_string_list_new(nullptr);
    build_editor(GTK_WIDGET(self), self->e, G_CALLBACK(corvane_interface_assistants_transform_field_mapping_append), G_CALLBACK(mapping_delete),
                 G_CALLBACK(mapping_up), G_CALLBACK(mapping_down));
    g_signal_connect(self, "map", G_CALLBACK(resume_feed), nullptr);
    auto* source = add_column(self->e.view, _("Source"), G_CALLBACK(source_setup), G_CALLBACK(source_bind), G_CALLBACK(source_unbind), self);
    auto* target = add_column(self->e.view, _("Target"), G_CALLBACK(target_setup), G_CALLBACK(target_bind), G_CALLBACK(target_unbind), self);
    for (auto* c : {source, target}) {
        gtk_column_view_column_set_resizable(c, TRUE);
        gtk_column_view_column_set_expand(c, TRUE);
        // The choosers are freed a slice at a time; unbound, they point at nothing of the mapping.
        g_signal_connect(gtk_column_view_column_get_factory(c), "teardown",
                         G_CALLBACK(+[](GtkSignalListItemFactory*, GtkListItem* item) { corvane::widgets::release_cell_later(item, nullptr); }), nullptr);
    }
}

Mapping* corvane_interface_assistants_transform_field_mapping_new(void) {
    return CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_FIELD_MAPPING(g_object_new(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_FIELD_MAPPING, nullptr));
}

void corvane_interface_assistants_transform_field_mapping_initialize(Mapping* self, CorvaneBrennicMetaModelMetaTable* source,
                                                                    CorvaneBrennicMetaModelMetaTable* target, gboolean primary_keys_only) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_FIELD_MAPPING(self));
    fill_names(self->source_fields, source, primary_keys_only);
    fill_names(self->target_fields, target, primary_keys_only);
    auto all_targets = adopt(gtk_string_list_new(nullptr));
    fill_names(all_targets.get(), target, false);
    // A key is paired by name from a primary key; for a table without one the user picks it.
    const guint n = primary_keys_only && !keyed(source) ? 0 : g_list_model_get_n_items(G_LIST_MODEL(self->source_fields));
    const guint m = g_list_model_get_n_items(G_LIST_MODEL(all_targets.get()));
    std::unordered_set<std::string> targets;
    for (guint j = 0; j < m; j++) targets.insert(gtk_string_list_get_string(all_targets.get(), j));
    std::vector<Ref<GObject>> rows;
    for (guint i = 0; i < n; i++) {
        const std::string name = gtk_string_list_get_string(self->source_fields, i);
        if (targets.count(name)) rows.push_back(adopt(G_OBJECT(gtk_string_object_new((name + "=" + name).c_str()))));
    }
    start_feed(self, std::move(rows));
}

// The rows still to go into the list are rows of the mapping as much as those in it.
gchar* corvane_interface_assistants_transform_field_mapping_save(Mapping* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_FIELD_MAPPING(self), nullptr);
    CString listed(save_rows(self->e.data_model));
    std::string out = listed.get();
    bool first = g_list_model_get_n_items(G_LIST_MODEL(self->e.data_model)) == 0;
    const Feed& feed = *self->feed;
    for (size_t i = feed.next; i < feed.rows.size(); i++, first = false) out += (first ? "" : ";") + row_string(feed.rows[i].get());
    return g_strdup(out.c_str());
}

void corvane_interface_assistants_transform_field_mapping_load(Mapping* self, const gchar* text) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_FIELD_MAPPING(self));
    g_return_if_fail(text != NULL);
    stop_feed(self);
    load_rows(self->e.data_model, text);
}

void corvane_interface_assistants_transform_field_mapping_append(Mapping* self) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_FIELD_MAPPING(self));
    auto item = adopt(G_OBJECT(gtk_string_object_new("name=value")));
    // After the rows still to come, in the order they were made.
    if (self->feed->left()) self->feed->rows.push_back(std::move(item));
    else g_list_store_append(self->e.data_model, item.get());
    mapping_changed(self);
}

GtkStringList* corvane_interface_assistants_transform_field_mapping_get_source_fields(Mapping* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_FIELD_MAPPING(self), nullptr);
    return self->source_fields;
}

void corvane_interface_assistants_transform_field_mapping_set_row(Mapping* self, guint position, const gchar* text) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_FIELD_MAPPING(self));
    const guint listed = g_list_model_get_n_items(G_LIST_MODEL(self->e.data_model));
    Feed& feed = *self->feed;
    if (position >= listed && position - listed < feed.left())
        feed.rows[feed.next + (position - listed)] = adopt(G_OBJECT(gtk_string_object_new(text ? text : "")));
    else replace_row(self->e.data_model, position, text);
    mapping_changed(self);
}

// ======================= Recordset

struct _CorvaneInterfaceAssistantsTransformRecordset {
    GtkBox parent_instance;
    Editor e;
    CorvaneBrennicMetaModelMetaTable* table;
    GtkWindow* editor;
    CorvaneInterfaceBuilderWhereView* where;
    gboolean updating;
};

namespace {
GtkMultiSelection* recordset_get_model(CorvaneInterfaceContractsIListActions* self) {
    return CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_RECORDSET(self)->e.selection;
}
void recordset_list_actions_init(CorvaneInterfaceContractsIListActionsInterface* iface) { iface->get_model = recordset_get_model; }
}  // namespace

G_DEFINE_FINAL_TYPE_WITH_CODE(CorvaneInterfaceAssistantsTransformRecordset, corvane_interface_assistants_transform_recordset, GTK_TYPE_BOX,
                              G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_ILIST_ACTIONS, recordset_list_actions_init))

namespace {

using Recordset = CorvaneInterfaceAssistantsTransformRecordset;

void recordset_changed(Recordset* self) { g_signal_emit(self, recordset_signals[SIGNAL_CHANGED], 0); }
void recordset_delete(Recordset* self) {
    corvane_interface_contracts_ilist_actions_rows_delete(CORVANE_INTERFACE_CONTRACTS_ILIST_ACTIONS(self));
    recordset_changed(self);
}
void recordset_up(Recordset* self) {
    corvane_interface_contracts_ilist_actions_rows_move_up(CORVANE_INTERFACE_CONTRACTS_ILIST_ACTIONS(self));
    recordset_changed(self);
}
void recordset_down(Recordset* self) {
    corvane_interface_contracts_ilist_actions_rows_move_down(CORVANE_INTERFACE_CONTRACTS_ILIST_ACTIONS(self));
    recordset_changed(self);
}

void number_setup(GtkSignalListItemFactory*, GtkListItem* item, Recordset*) {
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_label_set_width_chars(GTK_LABEL(label), 30);
    gtk_list_item_set_child(item, label);
}

void number_bind(GtkSignalListItemFactory*, GtkListItem* item, Recordset* self) {
    gint position = find_row(self->e.data_model, gtk_list_item_get_item(item));
    CString text(g_strdup_printf("#%u", position < 0 ? 0u : guint(position)));
    gtk_label_set_text(GTK_LABEL(gtk_list_item_get_child(item)), text.get());
}

void enlarge(GtkEntry* entry, GtkEntryIconPosition position, Recordset* self) {
    if (position != GTK_ENTRY_ICON_SECONDARY) return;
    g_object_set_data_full(G_OBJECT(self->editor), "ENTRY_TARGET", g_object_ref(entry), g_object_unref);
    gtk_window_present(self->editor);
}

void condition_setup(GtkSignalListItemFactory*, GtkListItem* item, Recordset* self) {
    GtkWidget* entry = gtk_entry_new();
    gtk_widget_set_valign(entry, GTK_ALIGN_CENTER);
    gtk_widget_set_hexpand(entry, TRUE);
    gtk_widget_add_css_class(entry, "success");
    gtk_entry_set_placeholder_text(GTK_ENTRY(entry), _("Where expression, example: \"id\" >= 100 AND \"id\" < 1000"));
    gtk_entry_set_icon_from_icon_name(GTK_ENTRY(entry), GTK_ENTRY_ICON_SECONDARY, "mail-attachment-symbolic");
    gtk_entry_set_icon_tooltip_text(GTK_ENTRY(entry), GTK_ENTRY_ICON_SECONDARY, _("Click to enlarge editor..."));
    g_signal_connect(entry, "icon-press", G_CALLBACK(enlarge), self);
    gtk_list_item_set_child(item, entry);
}

void condition_changed(GtkEditable* entry, Recordset* self) {
    gint position = find_row(self->e.data_model, g_object_get_data(G_OBJECT(entry), "LISTITEM"));
    if (position < 0) return;
    if (self->updating) return;  // the row being put back rebinds its entry
    auto replacement = adopt(gtk_string_object_new(gtk_editable_get_text(entry)));
    gpointer items[] = {replacement.get()};
    self->updating = TRUE;
    g_list_store_splice(self->e.data_model, guint(position), 1, items, 1);
    self->updating = FALSE;
    g_object_set_data(G_OBJECT(entry), "LISTITEM", replacement.get());
    recordset_changed(self);
}

void condition_bind(GtkSignalListItemFactory*, GtkListItem* item, Recordset* self) {
    GtkWidget* entry = gtk_list_item_get_child(item);
    gtk_editable_set_text(GTK_EDITABLE(entry), row_text(item).c_str());
    g_object_set_data(G_OBJECT(entry), "LISTITEM", gtk_list_item_get_item(item));
    g_signal_connect(entry, "changed", G_CALLBACK(condition_changed), self);
}

void condition_unbind(GtkSignalListItemFactory*, GtkListItem* item, Recordset* self) {
    g_signal_handlers_disconnect_by_func(gtk_list_item_get_child(item), reinterpret_cast<gpointer>(condition_changed), self);
}

gboolean editor_close(GtkWindow* window, Recordset*) {
    auto* entry = static_cast<GtkEditable*>(g_object_get_data(G_OBJECT(window), "ENTRY_TARGET"));
    GtkWidget* child = gtk_window_get_child(window);
    if (entry && CORVANE_INTERFACE_BUILDER_IS_WHERE_VIEW(child)) {
        CString text(corvane_interface_builder_expression_view_expression(CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW(child)));
        gtk_editable_set_text(entry, text ? text.get() : "");
    }
    gtk_widget_set_visible(GTK_WIDGET(window), FALSE);
    return TRUE;
}

void recordset_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    if (id == PROP_MODEL) g_value_set_object(value, CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_RECORDSET(object)->e.selection);
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}

void recordset_dispose(GObject* object) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_RECORDSET(object);
    // The expression editor lists every column of the table: it goes in a later turn, out of sight
    // and cut off from this list meanwhile.
    if (GtkWindow* editor = std::exchange(self->editor, nullptr)) {
        g_signal_handlers_disconnect_by_data(editor, self);
        g_object_set_data(G_OBJECT(editor), "ENTRY_TARGET", nullptr);
        gtk_widget_set_visible(GTK_WIDGET(editor), FALSE);
        gtk_window_set_transient_for(editor, nullptr);
        corvane::widgets::release_later(g_object_ref(editor));
    }
    g_clear_object(&self->e.data_model);
    g_clear_object(&self->e.selection);
    g_clear_object(&self->table);
    G_OBJECT_CLASS(corvane_interface_assistants_transform_recordset_parent_class)->dispose(object);
}

}  // namespace

static void corvane_interface_assistants_transform_recordset_class_init(CorvaneInterfaceAssistantsTransformRecordsetClass* klass) {
    G_OBJECT_CLASS(klass)->get_property = recordset_get_property;
    G_OBJECT_CLASS(klass)->dispose = recordset_dispose;
    g_object_class_override_property(G_OBJECT_CLASS(klass), PROP_MODEL, "model");
    recordset_signals[SIGNAL_CHANGED] = g_signal_new("changed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr, G_TYPE_NONE, 0);
}

static void corvane_interface_assistants_transform_recordset_init(Recordset* self) {
    build_editor(GTK_WIDGET(self), self->e, G_CALLBACK(corvane_interface_assistants_transform_recordset_append), G_CALLBACK(recordset_delete),
                 G_CALLBACK(recordset_up), G_CALLBACK(recordset_down));
    auto* number = add_column(self->e.view, "", G_CALLBACK(number_setup), G_CALLBACK(number_bind), nullptr, self);
    gtk_column_view_column_set_fixed_width(number, 50);
    auto* condition = add_column(self->e.view, _("Recordset"), G_CALLBACK(condition_setup), G_CALLBACK(condition_bind), G_CALLBACK(condition_unbind), self);
    gtk_column_view_column_set_resizable(condition, TRUE);
    gtk_column_view_column_set_expand(condition, TRUE);
    self->editor = GTK_WINDOW(gtk_window_new());
    gtk_window_set_modal(self->editor, TRUE);
    gtk_window_set_default_size(self->editor, 480, 330);
    gtk_window_set_title(self->editor, _("Expression"));
    gtk_window_set_hide_on_close(self->editor, FALSE);
    self->where = corvane_interface_builder_where_view_new();
    gtk_window_set_child(self->editor, GTK_WIDGET(self->where));
    g_signal_connect(self->editor, "close-request", G_CALLBACK(editor_close), self);
}

Recordset* corvane_interface_assistants_transform_recordset_new(void) {
    return CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_RECORDSET(g_object_new(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_RECORDSET, nullptr));
}

void corvane_interface_assistants_transform_recordset_initialize(Recordset* self, CorvaneBrennicContractsDatabaseIConnection* connection,
                                                                CorvaneBrennicMetaModelMetaTable* table) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_RECORDSET(self));
    g_set_object(&self->table, table);
    if (!connection || !table) return;
    auto map = adopt(gee_hash_map_new(G_TYPE_STRING, (GBoxedCopyFunc)g_strdup, g_free, G_TYPE_STRING, (GBoxedCopyFunc)g_strdup, g_free, nullptr,
                                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    auto* meta = CORVANE_BRENNIC_META_MODEL_META_OBJECT(table);
    CString entity(g_strdup_printf("%s.%s", str_or(corvane_brennic_meta_model_meta_object_get_schema(meta)),
                                   str_or(corvane_brennic_meta_model_meta_object_get_name(meta))));
    gee_abstract_map_set(GEE_ABSTRACT_MAP(map.get()), entity.get(), "");
    auto* view = CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW(self->where);
    corvane_interface_builder_expression_view_initialize(view, connection, FALSE);
    if (auto* values = corvane_interface_builder_expression_view_get_values(view))
        corvane_interface_builder_popover_values_load_columns_with_alias(values, GEE_MAP(map.get()), FALSE);
}

gchar* corvane_interface_assistants_transform_recordset_save(Recordset* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_RECORDSET(self), nullptr);
    return save_rows(self->e.data_model);
}

void corvane_interface_assistants_transform_recordset_load(Recordset* self, const gchar* text) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_RECORDSET(self));
    g_return_if_fail(text != NULL);
    load_rows(self->e.data_model, text);
}

void corvane_interface_assistants_transform_recordset_append(Recordset* self) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_RECORDSET(self));
    auto item = adopt(gtk_string_object_new(""));
    g_list_store_append(self->e.data_model, item.get());
    recordset_changed(self);
}

void corvane_interface_assistants_transform_recordset_set_row(Recordset* self, guint position, const gchar* text) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_RECORDSET(self));
    replace_row(self->e.data_model, position, text);
    recordset_changed(self);
}

GtkWindow* corvane_interface_assistants_transform_recordset_get_editor(Recordset* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_RECORDSET(self), nullptr);
    return self->editor;
}
