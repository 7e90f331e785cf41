#include "Interface/Assistants/Transform/field_mapping.hpp"

#include <glib/gi18n-lib.h>
#include <string>
#include <vector>

#include "Brennic/Meta/meta_column.hpp"
#include "Common/main_loop.hpp"
#include "Common/ref.hpp"
#include "Interface/Builder/expression_view.hpp"
#include "Interface/Builder/popover_values.hpp"
#include "Interface/Builder/where_view.hpp"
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

struct _CorvaneInterfaceAssistantsTransformFieldMapping {
    GtkBox parent_instance;
    Editor e;
    GtkStringList* source_fields;
    GtkStringList* target_fields;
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

void source_selected(GtkDropDown* drop, GParamSpec*, Mapping* self);

// A row's source drop-down shows the row's field from a list of that one name until it is used
// (pressed or focused): a drop-down over all the fields builds a row per field for its list, and a
// table of hundreds of columns would otherwise build hundreds of them in every row before the editor
// is shown. Given all the fields, it shows the same one; nothing is picked by the change.
void offer_sources(GtkDropDown* drop, Mapping* self) {
    if (!self->source_fields || gtk_drop_down_get_model(drop) == G_LIST_MODEL(self->source_fields)) return;
    auto* shown = gtk_drop_down_get_selected_item(drop);
    const guint position = GTK_IS_STRING_OBJECT(shown) ? source_position(self, gtk_string_object_get_string(GTK_STRING_OBJECT(shown))) : GTK_INVALID_LIST_POSITION;
    g_signal_handlers_block_by_func(drop, reinterpret_cast<gpointer>(source_selected), self);
    gtk_drop_down_set_model(drop, G_LIST_MODEL(self->source_fields));
    gtk_drop_down_set_selected(drop, position);
    g_signal_handlers_unblock_by_func(drop, reinterpret_cast<gpointer>(source_selected), self);
}

void source_setup(GtkSignalListItemFactory*, GtkListItem* item, Mapping* self) {
    GtkExpression* expression = gtk_property_expression_new(GTK_TYPE_STRING_OBJECT, nullptr, "string");
    GtkWidget* drop = gtk_drop_down_new(nullptr, expression);
    gtk_widget_set_valign(drop, GTK_ALIGN_CENTER);
    GtkEventController* focus = gtk_event_controller_focus_new();
    g_signal_connect(focus, "enter", G_CALLBACK(+[](GtkEventController* controller, Mapping* mapping) {
                         offer_sources(GTK_DROP_DOWN(gtk_event_controller_get_widget(controller)), mapping);
                     }), self);
    gtk_widget_add_controller(drop, focus);
    GtkGesture* press = gtk_gesture_click_new();
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(press), GTK_PHASE_CAPTURE);
    g_signal_connect(press, "pressed", G_CALLBACK(+[](GtkGestureClick* gesture, gint, gdouble, gdouble, Mapping* mapping) {
                         offer_sources(GTK_DROP_DOWN(gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(gesture))), mapping);
                     }), self);
    gtk_widget_add_controller(drop, GTK_EVENT_CONTROLLER(press));
    gtk_list_item_set_child(item, drop);
}

void source_selected(GtkDropDown* drop, GParamSpec*, Mapping* self) {
    auto* chosen = gtk_drop_down_get_selected_item(drop);
    if (!GTK_IS_STRING_OBJECT(chosen)) return;
    auto* item = static_cast<GObject*>(g_object_get_data(G_OBJECT(drop), "LISTITEM"));
    if (find_row(self->e.data_model, item) < 0) return;
    const char* name = gtk_string_object_get_string(GTK_STRING_OBJECT(chosen));
    std::string text = std::string(name) + "=" + name;
    // The row is replaced once the drop-down has finished reporting the pick: the new row rebuilds
    // the cells, the drop-down among them, which must not go while it is still telling of it.
    idle_once([mapping = retain(self), row = retain(item), text] {
        const gint position = mapping->e.data_model ? find_row(mapping->e.data_model, row.get()) : -1;
        if (position >= 0) corvane_interface_assistants_transform_field_mapping_set_row(mapping.get(), guint(position), text.c_str());
    });
}

void source_bind(GtkSignalListItemFactory*, GtkListItem* item, Mapping* self) {
    auto* drop = GTK_DROP_DOWN(gtk_list_item_get_child(item));
    g_object_set_data(G_OBJECT(drop), "LISTITEM", gtk_list_item_get_item(item));
    // The drop-down shows the row's source field; a row naming none of the fields (a new row's
    // "name=value") shows none, so that any field, the first one too, can be picked for it: it is
    // given all the fields at once.
    auto parts = split(row_text(item), '=');
    const guint position = parts.size() >= 2 ? source_position(self, parts[0]) : GTK_INVALID_LIST_POSITION;
    if (position == GTK_INVALID_LIST_POSITION || gtk_drop_down_get_model(drop) == G_LIST_MODEL(self->source_fields)) {
        gtk_drop_down_set_model(drop, G_LIST_MODEL(self->source_fields));
        gtk_drop_down_set_selected(drop, position);
    } else {
        const char* names[] = {parts[0].c_str(), nullptr};
        auto one = adopt(gtk_string_list_new(names));
        gtk_drop_down_set_model(drop, G_LIST_MODEL(one.get()));
        gtk_drop_down_set_selected(drop, 0);
    }
    g_signal_connect(drop, "notify::selected", G_CALLBACK(source_selected), self);
}

void source_unbind(GtkSignalListItemFactory*, GtkListItem* item, Mapping* self) {
    g_signal_handlers_disconnect_by_func(gtk_list_item_get_child(item), reinterpret_cast<gpointer>(source_selected), self);
}

// A row's target is a chooser of the target table's fields that also takes a name typed. Its list
// makes rows only for the names it shows, so every row shares the one list of names, which costs
// nothing until a list drops down, at once even for a table of thousands of columns.
void target_setup(GtkSignalListItemFactory*, GtkListItem* item, Mapping* self) {
    GtkWidget* chooser = corvane_interface_widgets_name_chooser_new(TRUE);
    gtk_widget_set_valign(chooser, GTK_ALIGN_CENTER);
    corvane_interface_widgets_name_chooser_set_names(CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(chooser), G_LIST_MODEL(self->target_fields));
    gtk_list_item_set_child(item, chooser);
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

void mapping_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    if (id == PROP_MODEL) g_value_set_object(value, CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_FIELD_MAPPING(object)->e.selection);
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}

void mapping_dispose(GObject* object) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_FIELD_MAPPING(object);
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
    g_object_class_override_property(G_OBJECT_CLASS(klass), PROP_MODEL, "model");
    mapping_signals[SIGNAL_CHANGED] = g_signal_new("changed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr, G_TYPE_NONE, 0);
}

static void corvane_interface_assistants_transform_field_mapping_init(Mapping* self) {
    self->source_fields = gtk_string_list_new(nullptr);
    self->target_fields = gtk_string_list_new(nullptr);
    build_editor(GTK_WIDGET(self), self->e, G_CALLBACK(corvane_interface_assistants_transform_field_mapping_append), G_CALLBACK(mapping_delete),
                 G_CALLBACK(mapping_up), G_CALLBACK(mapping_down));
    auto* source = add_column(self->e.view, _("Source"), G_CALLBACK(source_setup), G_CALLBACK(source_bind), G_CALLBACK(source_unbind), self);
    auto* target = add_column(self->e.view, _("Target"), G_CALLBACK(target_setup), G_CALLBACK(target_bind), G_CALLBACK(target_unbind), self);
    for (auto* c : {source, target}) {
        gtk_column_view_column_set_resizable(c, TRUE);
        gtk_column_view_column_set_expand(c, TRUE);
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
    std::vector<gpointer> rows;
    for (guint i = 0; i < n; i++) {
        std::string name = gtk_string_list_get_string(self->source_fields, i);
        for (guint j = 0; j < m; j++)
            if (name == gtk_string_list_get_string(all_targets.get(), j)) {
                rows.push_back(gtk_string_object_new((name + "=" + name).c_str()));
                break;
            }
    }
    g_list_store_splice(self->e.data_model, g_list_model_get_n_items(G_LIST_MODEL(self->e.data_model)), 0, rows.data(), guint(rows.size()));
    for (gpointer row : rows) g_object_unref(row);
}

gchar* corvane_interface_assistants_transform_field_mapping_save(Mapping* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_FIELD_MAPPING(self), nullptr);
    return save_rows(self->e.data_model);
}

void corvane_interface_assistants_transform_field_mapping_load(Mapping* self, const gchar* text) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_FIELD_MAPPING(self));
    g_return_if_fail(text != NULL);
    load_rows(self->e.data_model, text);
}

void corvane_interface_assistants_transform_field_mapping_append(Mapping* self) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_FIELD_MAPPING(self));
    auto item = adopt(gtk_string_object_new("name=value"));
    g_list_store_append(self->e.data_model, item.get());
    mapping_changed(self);
}

GtkStringList* corvane_interface_assistants_transform_field_mapping_get_source_fields(Mapping* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_FIELD_MAPPING(self), nullptr);
    return self->source_fields;
}

void corvane_interface_assistants_transform_field_mapping_set_row(Mapping* self, guint position, const gchar* text) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_FIELD_MAPPING(self));
    replace_row(self->e.data_model, position, text);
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
    if (self->editor) gtk_window_destroy(self->editor);
    self->editor = nullptr;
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
