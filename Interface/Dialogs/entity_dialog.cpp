/*
 * Lets the user pick tables and views of one database and hands them over as a metadata tree.
 * Choosing a connection opens it and offers its initial database; choosing the database lists the
 * schemas, and each schema's tables and views are read when GTK asks for that row's children. The
 * choice is stored as a mark on the metadata objects themselves, so it outlives the recycled list
 * widgets that show it. The apply button emits "response" and destroys the window straight
 * afterwards, so the result has to be fetched during that signal. It is read either at once
 * through the dialog's connection, or later by a reader that takes the connection with it.
 */
#include "Interface/Dialogs/entity_dialog.hpp"

#include <glib/gi18n-lib.h>

#include <memory>
#include <string>
#include <vector>

#include "Brennic/Contracts/Database/iadaptable.hpp"
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Brennic/Contracts/Database/istatement.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Brennic/Helpers/string_helper.hpp"
#include "Brennic/Meta/meta_schema.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Brennic/Meta/meta_view.hpp"
#include "Common/ref.hpp"
#include "Interface/Business/connection_manager.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Shell/workbench.hpp"
#include "Providers/Contracts/row_model.hpp"
#include "Providers/Contracts/server.hpp"
#include "Providers/Contracts/server_setting.hpp"
#include "Providers/Contracts/table_model.hpp"
#include "Providers/Contracts/value_object.hpp"

using corvane::CString;
using corvane::Error;
using corvane::Ref;

struct _CorvaneInterfaceDialogsEntityDialog {
    GtkWindow parent_instance;
    GtkColumnView* entities;
    GtkSingleSelection* selection;
    GtkComboBoxText* combo_connections;
    GtkDropDown* combo_databases;
    GtkStringList* list_databases;
    GtkButton* btn_ok;
    GtkButton* btn_cancel;
    CorvaneBrennicContractsDatabaseIConnection* connection;  // owned; none at start
    GtkTreeListModel* tree;                                  // owned; none at start
    // The keys are borrowed pointers, added when a switch is bound and removed when it is unbound,
    // so show_marks only visits switches that stand for a row.
    GHashTable* switches;                                    // the switches bound to a row now
};

enum { SIGNAL_RESPONSE, N_SIGNALS };
static guint signals[N_SIGNALS];

G_DEFINE_FINAL_TYPE(CorvaneInterfaceDialogsEntityDialog, corvane_interface_dialogs_entity_dialog, GTK_TYPE_WINDOW)

namespace {

using Self = CorvaneInterfaceDialogsEntityDialog;
using MetaObject = CorvaneBrennicMetaModelMetaObject;

// Key for the mark on a schema, table or view.
constexpr const char* kSelection = "SELECTION";
// Key on a switch for the GtkTreeListRow it is bound to; the switch owns a reference to that row.
constexpr const char* kListItem = "ListItem";

// An object that was never marked has no such data and reads as null, so everything starts
// switched off.
bool selected(gpointer object) { return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(object), kSelection)) != 0; }
void set_selected(gpointer object, bool on) { g_object_set_data(G_OBJECT(object), kSelection, GINT_TO_POINTER(on ? 1 : 0)); }

// The three tests compare the exact type, so an instance of a derived class matches none of them;
// null is accepted and gives false.
bool is_schema(gpointer item) { return item && G_OBJECT_TYPE(item) == CORVANE_BRENNIC_META_MODEL_TYPE_META_SCHEMA; }
bool is_table(gpointer item) { return item && G_OBJECT_TYPE(item) == CORVANE_BRENNIC_META_MODEL_TYPE_META_TABLE; }
bool is_view(gpointer item) { return item && G_OBJECT_TYPE(item) == CORVANE_BRENNIC_META_MODEL_TYPE_META_VIEW; }

// Null when the running application is not a KApplication or when it has no workbench, so callers
// need a fallback parent.
GtkWidget* workbench() {
    GApplication* app = g_application_get_default();
    if (!CORVANE_INTERFACE_IS_KAPPLICATION(app)) return nullptr;
    return GTK_WIDGET(corvane_interface_kapplication_get_workbench(CORVANE_INTERFACE_KAPPLICATION(app)));
}

// Over the workbench when there is one, else over the dialog.
void error_note(GtkWidget* parent, const char* text) {
    corvane_interface_dialogs_message_box_error(parent, text ? text : "", "");
}

int list_size(GeeArrayList* list) { return gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(list)); }
// The caller owns the returned reference, which is why each use wraps it in corvane::adopt.
gpointer list_get(GeeArrayList* list, int i) { return gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i); }

// Visits the tables first and then the views. The reference is held only while `fn` runs, so `fn`
// must take its own if it keeps the object.
template <typename Fn> void each_child(CorvaneBrennicMetaModelMetaSchema* schema, Fn&& fn) {
    for (GeeArrayList* list : {corvane_brennic_meta_model_meta_schema_get_tables(schema),
                               corvane_brennic_meta_model_meta_schema_get_views(schema)})
        for (int i = 0; i < list_size(list); i++) {
            auto item = corvane::adopt(G_OBJECT(list_get(list, i)));
            fn(item.get());
        }
}

// Looks a profile up by its uuid and returns an owned reference, or an empty one when there are no
// settings or no match.
Ref<CorvaneProvidersContractsServer> find_profile(const char* uuid) {
    auto setting = corvane::adopt(corvane_brennic_helpers_service_helper_servers());
    if (!setting) return {};
    int count = 0;
    CorvaneProvidersContractsServer** servers = corvane_providers_contracts_server_setting_unite_servers(setting.get(), &count);
    Ref<CorvaneProvidersContractsServer> found;
    // The array and each of its elements belong to this function, so the loop runs to the end
    // after a match to release the rest; the first match wins.
    for (int i = 0; i < count; i++) {
        if (!found && g_strcmp0(corvane_providers_contracts_server_get_uuid(servers[i]), uuid) == 0)
            found = corvane::retain(servers[i]);
        g_object_unref(servers[i]);
    }
    g_free(servers);
    return found;
}

// The connection opened for the dialog is closed (and so let go by the connection manager): the
// dialog opened it for itself alone, and nothing reads through it once the dialog is done.
void close_connection(Self* self) {
    if (self->connection) corvane_brennic_contracts_database_iconnection_close(self->connection);
    g_clear_object(&self->connection);
}

// The tree is dropped: nothing is listed and nothing can be chosen.
void clear_tree(Self* self) {
    // The selection is null once the template has been disposed, and dispose may run more than
    // once.
    if (self->selection) gtk_single_selection_set_model(self->selection, nullptr);
    g_clear_object(&self->tree);
}

// A schema's rows: its tables, then its views. A schema not filled yet is filled first, and its
// tables and views take its switch.
GListModel* create_model_handler(gpointer item, gpointer data) {
    auto* self = static_cast<Self*>(data);
    // Null tells GTK that the row has no children, so tables and views are leaves.
    if (!is_schema(item)) return nullptr;
    auto* schema = CORVANE_BRENNIC_META_MODEL_META_SCHEMA(item);
    const bool on = selected(schema);
    // GTK asks again when a collapsed schema is reopened. A schema marked FILLED is not read a
    // second time, so marks the user has set on single tables since then are kept.
    if (!g_object_get_data(G_OBJECT(schema), "FILLED") && self->connection) {
        auto adapter = corvane::adopt(corvane_brennic_contracts_database_iconnection_adapter(self->connection));
        Error error;
        if (!adapter || !corvane_brennic_contracts_database_iadaptable_fill_meta_schema(adapter.get(), schema, FALSE, error.out())) {
            error_note(workbench() ? workbench() : GTK_WIDGET(self), error ? error->message : "");
        } else {
            // A schema switched on before its children are known passes that on here: with the
            // schema on and three tables read, all three start switched on.
            each_child(schema, [&](GObject* child) { set_selected(child, on); });
        }
    }
    // The store holds the schema's own objects, not copies, so a mark set through the schema is
    // the one its rows show. After a failed read the store lists whatever the schema already has,
    // possibly nothing.
    GListStore* store = g_list_store_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT);
    each_child(schema, [&](GObject* child) { g_list_store_append(store, child); });
    return G_LIST_MODEL(store);
}

// Opens the chosen profile before letting the previous connection go. An unknown profile changes
// nothing, while a failed opening leaves the dialog with no connection, no databases and no tree.
void connection_changed_handler(GtkComboBoxText* combo, Self* self) {
    const char* uuid = gtk_combo_box_get_active_id(GTK_COMBO_BOX(combo));
    auto profile = find_profile(uuid ? uuid : "");
    if (!profile) return;
    Error error;
    auto* opened = corvane_interface_business_connection_manager_open(corvane_interface_business_connection_manager_get_singleton(),
                                                                      profile.get(), TRUE, error.out());
    if (!opened) {
        // Closed before the database list is emptied, so that database_changed_handler, if the
        // emptying triggers it, finds no connection and returns without a query.
        close_connection(self);
        // Nothing of another connection stays to be chosen without a connection to read it.
        gtk_string_list_splice(self->list_databases, 0, g_list_model_get_n_items(G_LIST_MODEL(self->list_databases)), nullptr);
        clear_tree(self);
        error_note(GTK_WIDGET(self), error ? error->message : "");
        return;
    }
    // The tree of the previous connection goes with it.
    clear_tree(self);
    // The tree has to be gone by now, because create_model_handler reads through the current
    // connection and would fill old schemas from the new one.
    close_connection(self);
    // The field takes over the reference; close_connection gives it up later. It must be set
    // before the database list changes, since database_changed_handler lists nothing without a
    // connection.
    self->connection = opened;
    const char* initial = corvane_providers_contracts_server_get_initial(
        corvane_brennic_contracts_database_iconnection_get_server(self->connection));
    // The profile's initial database is the one entry offered; the null ends the array for the
    // splice.
    const char* entries[] = {initial ? initial : "", nullptr};
    gtk_string_list_splice(self->list_databases, 0, g_list_model_get_n_items(G_LIST_MODEL(self->list_databases)), entries);
    gtk_drop_down_set_selected(self->combo_databases, 0);
}

// Gives an empty string when no entry is selected.
std::string selected_database(Self* self) {
    auto* item = gtk_drop_down_get_selected_item(self->combo_databases);
    return GTK_IS_STRING_OBJECT(item) ? corvane::str_or(gtk_string_object_get_string(GTK_STRING_OBJECT(item))) : std::string();
}

// Rebuilds the schema list for the selected database. The old tree is dropped first, so an early
// return or a failed query leaves an empty list rather than the schemas of another database.
void database_changed_handler(GtkDropDown*, GParamSpec*, Self* self) {
    clear_tree(self);
    if (gtk_drop_down_get_selected(self->combo_databases) == GTK_INVALID_LIST_POSITION || !self->connection) return;
    const std::string database = selected_database(self);
    auto statement = corvane::adopt(corvane_brennic_contracts_database_iconnection_statement(self->connection));
    // A missing statement or missing SQL ends in the same error message as a failed query, because
    // the model then stays null.
    CString sql(statement ? corvane_brennic_contracts_database_istatement_show_table_schemas(statement.get(), database.c_str(), nullptr)
                          : nullptr);
    Error error;
    auto model = corvane::adopt(sql ? corvane_brennic_contracts_database_iconnection_execute_as_model(self->connection, sql.get(), FALSE, error.out())
                                    : nullptr);
    if (!model) {
        CString text(g_strdup_printf(_("Load table space failed: %s"), error ? error->message : ""));
        error_note(workbench() ? workbench() : GTK_WIDGET(self), text.get());
        return;
    }
    GListStore* store = g_list_store_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_SCHEMA);
    GeeArrayList* rows = corvane_providers_contracts_table_model_get_rows(model.get());
    for (int i = 0; i < list_size(rows); i++) {
        auto row = corvane::adopt(static_cast<CorvaneProvidersContractsRowModel*>(list_get(rows, i)));
        // The first column of the result is taken as the schema's name; rows without a value there
        // are skipped, as are the server's own schemas.
        auto value = corvane::adopt(corvane_providers_contracts_row_model_get_value_at(row.get(), 0));
        CString name(value ? corvane_providers_contracts_value_object_to_string(value.get()) : nullptr);
        if (!name || corvane::dialogs::server_schema(name.get())) continue;
        auto schema = corvane::adopt(corvane_brennic_meta_model_meta_schema_new_with_names(database.c_str(), name.get()));
        g_list_store_append(store, schema.get());
    }
    // The tree model takes over the store's reference. With passthrough off its items are
    // GtkTreeListRow objects, which row_item unwraps, and with autoexpand off the schemas start
    // collapsed. The dialog is passed as a plain pointer, so the tree must not outlive it; dispose
    // drops the tree for that reason.
    self->tree = gtk_tree_list_model_new(G_LIST_MODEL(store), FALSE, FALSE, create_model_handler, self, nullptr);
    gtk_single_selection_set_model(self->selection, G_LIST_MODEL(self->tree));
}

}  // namespace

// The server's own schemas of temporary and TOAST tables ("pg_temp_3", "pg_toast",
// "pg_toast_temp_3"); a user's schema that merely contains such a word ("templates") is listed.
bool corvane::dialogs::server_schema(const char* name) {
    // The bare "pg_temp" needs its own test because the prefix ends in an underscore. So
    // "pg_temporary" is still listed, while any name starting with "pg_toast" is left out.
    return name && (g_str_has_prefix(name, "pg_temp_") || g_str_equal(name, "pg_temp") || g_str_has_prefix(name, "pg_toast"));
}

namespace {

// Unwraps the tree row to the schema, table or view behind it. The result is a new reference that
// the caller must release, or null when the list item holds no tree row.
gpointer row_item(GtkListItem* listitem) {
    gpointer item = gtk_list_item_get_item(listitem);
    return GTK_IS_TREE_LIST_ROW(item) ? gtk_tree_list_row_get_item(GTK_TREE_LIST_ROW(item)) : nullptr;
}

// Setup builds the widgets of a cell once; the bind handler then fills them again for each row the
// cell comes to show.
void column_object_setup_handler(GtkSignalListItemFactory*, GtkListItem* listitem, Self*) {
    GtkWidget* expander = gtk_tree_expander_new();
    gtk_tree_expander_set_indent_for_icon(GTK_TREE_EXPANDER(expander), FALSE);
    GtkWidget* label = gtk_inscription_new(nullptr);
    gtk_widget_set_hexpand(label, TRUE);
    gtk_inscription_set_xalign(GTK_INSCRIPTION(label), 0);
    gtk_tree_expander_set_child(GTK_TREE_EXPANDER(expander), label);
    gtk_list_item_set_child(listitem, expander);
}

void column_object_bind_handler(GtkSignalListItemFactory*, GtkListItem* listitem, Self*) {
    auto* expander = GTK_TREE_EXPANDER(gtk_list_item_get_child(listitem));
    gpointer row = gtk_list_item_get_item(listitem);
    // The expander needs the tree row itself, not the object in it, for the depth and the arrow.
    // To decide on the arrow GTK asks whether the row has children, which runs
    // create_model_handler, so showing a schema can already read it from the database.
    gtk_tree_expander_set_list_row(expander, GTK_IS_TREE_LIST_ROW(row) ? GTK_TREE_LIST_ROW(row) : nullptr);
    // Keeps the object alive while its borrowed name is handed to the label.
    auto item = corvane::adopt(G_OBJECT(row_item(listitem)));
    const char* name = CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(item.get())
                           ? corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(item.get()))
                           : "";
    gtk_inscription_set_text(GTK_INSCRIPTION(gtk_tree_expander_get_child(expander)), name);
}

void column_type_setup_handler(GtkSignalListItemFactory*, GtkListItem* listitem, Self*) {
    GtkWidget* label = gtk_inscription_new(nullptr);
    gtk_widget_set_hexpand(label, TRUE);
    gtk_inscription_set_xalign(GTK_INSCRIPTION(label), 0.5);
    gtk_list_item_set_child(listitem, label);
}

void column_type_bind_handler(GtkSignalListItemFactory*, GtkListItem* listitem, Self*) {
    auto item = corvane::adopt(G_OBJECT(row_item(listitem)));
    // An object of some other type shows its GType name, and a cell without an object stays blank.
    const char* text = !item ? "" : is_schema(item.get()) ? _("Schema") : is_table(item.get()) ? _("Table")
                                  : is_view(item.get()) ? _("View") : G_OBJECT_TYPE_NAME(item.get());
    gtk_inscription_set_text(GTK_INSCRIPTION(gtk_list_item_get_child(listitem)), text);
}

// Declared ahead because the bind and unbind handlers connect and disconnect it by its address.
void selection_changed_handler(GtkSwitch* sender, GParamSpec*, Self* self);

void column_selection_setup_handler(GtkSignalListItemFactory*, GtkListItem* listitem, Self*) {
    GtkWidget* toggle = gtk_switch_new();
    gtk_widget_set_halign(toggle, GTK_ALIGN_CENTER);
    gtk_list_item_set_child(listitem, toggle);
}

void column_selection_bind_handler(GtkSignalListItemFactory*, GtkListItem* listitem, Self* self) {
    auto item = corvane::adopt(G_OBJECT(row_item(listitem)));
    if (!CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(item.get())) return;
    GtkWidget* toggle = gtk_list_item_get_child(listitem);
    // The state is shown before the handler listens, so binding is never taken for a user's change.
    gtk_switch_set_active(GTK_SWITCH(toggle), selected(item.get()));
    g_signal_connect(toggle, "notify::active", G_CALLBACK(selection_changed_handler), self);
    // selection_changed_handler finds its row through this reference, which is released on
    // unbinding.
    g_object_set_data_full(G_OBJECT(toggle), kListItem, g_object_ref(gtk_list_item_get_item(listitem)), g_object_unref);
    g_hash_table_add(self->switches, toggle);
}

void column_selection_unbind_handler(GtkSignalListItemFactory*, GtkListItem* listitem, Self* self) {
    GtkWidget* toggle = gtk_list_item_get_child(listitem);
    // Without this a recycled switch would collect one more handler with each binding. When
    // binding returned early there is nothing to disconnect, and the other steps do no harm
    // either.
    g_signal_handlers_disconnect_by_func(toggle, reinterpret_cast<gpointer>(selection_changed_handler), self);
    // An unbound switch stands for no row until it is bound again.
    g_object_set_data(G_OBJECT(toggle), kListItem, nullptr);
    g_hash_table_remove(self->switches, toggle);
}

// Every switch on show takes its row's mark where a change spread to it (a schema's tables, a
// table's schema). The rows stay as they are: rebuilding them would scroll the list and put other
// rows under the pointer, so that the user's next click would switch another table.
void show_marks(Self* self, GtkSwitch* except) {
    // `except` is the switch the user has just moved; it already shows the right state.
    GHashTableIter it;
    gpointer key = nullptr;
    g_hash_table_iter_init(&it, self->switches);
    while (g_hash_table_iter_next(&it, &key, nullptr)) {
        auto* toggle = GTK_SWITCH(key);
        auto* row = static_cast<GtkTreeListRow*>(g_object_get_data(G_OBJECT(toggle), kListItem));
        if (toggle == except || !row) continue;
        auto item = corvane::adopt(G_OBJECT(gtk_tree_list_row_get_item(row)));
        if (!item || bool(gtk_switch_get_active(toggle)) == selected(item.get())) continue;
        // The handler is blocked because it would take this for a user's change and spread it. If
        // table B of a schema with A and B is switched off, the schema's switch goes off here;
        // unblocked, that would switch A off too.
        g_signal_handlers_block_by_func(toggle, reinterpret_cast<gpointer>(selection_changed_handler), self);
        gtk_switch_set_active(toggle, selected(item.get()));
        g_signal_handlers_unblock_by_func(toggle, reinterpret_cast<gpointer>(selection_changed_handler), self);
    }
}

// Carries a user's change to the related marks. A schema passes its new state down to its
// children, whereas a table or view only ever switches its schema off. With A and B on, switching
// B off clears B and the schema and leaves A on; switching B on again leaves the schema off.
void selection_changed_handler(GtkSwitch* sender, GParamSpec*, Self* self) {
    // Its own reference keeps the row usable to the end of the handler, even if the switch is
    // unbound meanwhile.
    auto row = corvane::retain(GTK_TREE_LIST_ROW(g_object_get_data(G_OBJECT(sender), kListItem)));
    if (!row || !self->tree) return;
    const bool on = gtk_switch_get_active(sender);
    auto item = corvane::adopt(gtk_tree_list_row_get_item(row.get()));
    set_selected(item.get(), on);
    if (is_schema(item.get()))
        each_child(CORVANE_BRENNIC_META_MODEL_META_SCHEMA(item.get()), [&](GObject* child) { set_selected(child, on); });
    // Climbs to the top of the tree; a schema row has no parent, so the loop ends at once for it.
    if (!on)
        for (auto parent = corvane::adopt(gtk_tree_list_row_get_parent(row.get())); parent;
             parent = corvane::adopt(gtk_tree_list_row_get_parent(parent.get()))) {
            auto up = corvane::adopt(gtk_tree_list_row_get_item(parent.get()));
            if (up) set_selected(up.get(), false);
        }
    show_marks(self, sender);
    // The toggled row becomes the selected one, where it is.
    gtk_single_selection_set_selected(self->selection, gtk_tree_list_row_get_position(row.get()));
}

void button_apply_clicked_handler(GtkButton*, Self* self) {
    // Handlers run before this call returns. They must call get_dataset or
    // entity_dialog_take_reader there, because the destruction that follows drops the tree and
    // closes the connection.
    g_signal_emit(self, signals[SIGNAL_RESPONSE], 0);
    gtk_window_destroy(GTK_WINDOW(self));
}

// Emits no "response", so a caller waiting for it hears nothing when the user cancels.
void button_cancel_clicked_handler(GtkButton*, Self* self) { gtk_window_destroy(GTK_WINDOW(self)); }

}  // namespace

static void dispose(GObject* obj) {
    auto* self = CORVANE_INTERFACE_DIALOGS_ENTITY_DIALOG(obj);
    // Done: imported (the response has been handled by now), cancelled or closed.
    clear_tree(self);
    // Does nothing when a reader has taken the connection, since the field is null then. Both this
    // and clear_tree come before the template is disposed, while the selection can still be
    // detached from the tree.
    close_connection(self);
    gtk_widget_dispose_template(GTK_WIDGET(obj), CORVANE_INTERFACE_DIALOGS_TYPE_ENTITY_DIALOG);
    G_OBJECT_CLASS(corvane_interface_dialogs_entity_dialog_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    auto* self = CORVANE_INTERFACE_DIALOGS_ENTITY_DIALOG(obj);
    g_clear_object(&self->connection);
    g_clear_object(&self->tree);
    // Freed here and not in dispose, because taking the list apart there can still run the unbind
    // handler, which uses this table.
    g_clear_pointer(&self->switches, g_hash_table_unref);
    G_OBJECT_CLASS(corvane_interface_dialogs_entity_dialog_parent_class)->finalize(obj);
}

static void corvane_interface_dialogs_entity_dialog_class_init(CorvaneInterfaceDialogsEntityDialogClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->dispose = dispose;
    oc->finalize = finalize;
    // The signal carries no arguments; receivers ask the dialog for the chosen objects.
    signals[SIGNAL_RESPONSE] = g_signal_new("response", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr,
                                            nullptr, G_TYPE_NONE, 0);
    auto* wc = GTK_WIDGET_CLASS(klass);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Dialogs/entities.ui");
    // Children are matched by field name and callbacks by function name, so renaming either one
    // means changing the template as well.
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceDialogsEntityDialog, entities);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceDialogsEntityDialog, selection);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceDialogsEntityDialog, combo_connections);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceDialogsEntityDialog, combo_databases);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceDialogsEntityDialog, list_databases);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceDialogsEntityDialog, btn_ok);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceDialogsEntityDialog, btn_cancel);
    gtk_widget_class_bind_template_callback(wc, connection_changed_handler);
    gtk_widget_class_bind_template_callback(wc, database_changed_handler);
    gtk_widget_class_bind_template_callback(wc, column_object_setup_handler);
    gtk_widget_class_bind_template_callback(wc, column_object_bind_handler);
    gtk_widget_class_bind_template_callback(wc, column_type_setup_handler);
    gtk_widget_class_bind_template_callback(wc, column_type_bind_handler);
    gtk_widget_class_bind_template_callback(wc, column_selection_setup_handler);
    gtk_widget_class_bind_template_callback(wc, column_selection_bind_handler);
    gtk_widget_class_bind_template_callback(wc, column_selection_unbind_handler);
    gtk_widget_class_bind_template_callback(wc, button_apply_clicked_handler);
    gtk_widget_class_bind_template_callback(wc, button_cancel_clicked_handler);
}

static void corvane_interface_dialogs_entity_dialog_init(CorvaneInterfaceDialogsEntityDialog* self) {
    // Created ahead of the template, since the handlers the template connects rely on it.
    self->switches = g_hash_table_new(g_direct_hash, g_direct_equal);
    gtk_widget_init_template(GTK_WIDGET(self));
    if (GtkWidget* bench = workbench()) gtk_window_set_transient_for(GTK_WINDOW(self), GTK_WINDOW(bench));
    auto setting = corvane::adopt(corvane_brennic_helpers_service_helper_servers());
    if (!setting) return;
    int count = 0;
    CorvaneProvidersContractsServer** servers = corvane_providers_contracts_server_setting_unite_servers(setting.get(), &count);
    for (int i = 0; i < count; i++) {
        // The uuid becomes the entry's id, which connection_changed_handler reads back to find the
        // profile. No entry is made active here, so nothing is opened until one is chosen.
        gtk_combo_box_text_append(self->combo_connections, corvane_providers_contracts_server_get_uuid(servers[i]),
                                  corvane_providers_contracts_server_get_title(servers[i]));
        g_object_unref(servers[i]);
    }
    g_free(servers);
}

// GTK keeps the reference to a top-level window, so the caller gets a borrowed pointer and ends
// the dialog by destroying the window.
CorvaneInterfaceDialogsEntityDialog* corvane_interface_dialogs_entity_dialog_construct(GType object_type) {
    return CORVANE_INTERFACE_DIALOGS_ENTITY_DIALOG(g_object_new(object_type, nullptr));
}

CorvaneInterfaceDialogsEntityDialog* corvane_interface_dialogs_entity_dialog_new(void) {
    return corvane_interface_dialogs_entity_dialog_construct(CORVANE_INTERFACE_DIALOGS_TYPE_ENTITY_DIALOG);
}

namespace {

// Every listed schema with its switched-on tables and views, none read in full yet.
Ref<CorvaneBrennicMetaModelMetaDatabase> chosen(Self* self) {
    // The schemas added below are the tree's own objects, so removing unmarked tables alters them
    // for good. This suits a dialog that is about to close; the removed rows cannot be chosen
    // afterwards.
    auto dataset = corvane::adopt(corvane_brennic_meta_model_meta_database_new_with_name(selected_database(self).c_str()));
    GeeArrayList* schemas = corvane_brennic_meta_model_meta_database_get_schemas(dataset.get());
    if (self->tree)
        for (guint i = 0;; i++) {
            auto row = corvane::adopt(gtk_tree_list_model_get_row(self->tree, i));
            if (!row) break;
            auto item = corvane::adopt(gtk_tree_list_row_get_item(row.get()));
            if (is_schema(item.get())) gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(schemas), item.get());
        }
    for (int s = 0; s < list_size(schemas); s++) {
        auto schema = corvane::adopt(static_cast<CorvaneBrennicMetaModelMetaSchema*>(list_get(schemas, s)));
        for (GeeArrayList* list : {corvane_brennic_meta_model_meta_schema_get_tables(schema.get()),
                                   corvane_brennic_meta_model_meta_schema_get_views(schema.get())})
            for (int i = list_size(list) - 1; i >= 0; i--) {
                auto item = corvane::adopt(G_OBJECT(list_get(list, i)));
                // Only the mark of the table or view counts. A schema with nothing marked stays in
                // the result with empty lists.
                if (!selected(item.get()))
                    auto removed = corvane::adopt(G_OBJECT(gee_abstract_list_remove_at(GEE_ABSTRACT_LIST(list), i)));
            }
    }
    return dataset;
}

// Reads each table and view of `dataset` in full through `connection` (any thread: the connection
// takes one statement at a time); false with the first failure, or when `cancellable` was
// cancelled.
bool fill_chosen(CorvaneBrennicContractsDatabaseIConnection* connection, CorvaneBrennicMetaModelMetaDatabase* dataset,
                 GCancellable* cancellable, GError** error) {
    GeeArrayList* schemas = corvane_brennic_meta_model_meta_database_get_schemas(dataset);
    for (int s = 0; s < list_size(schemas); s++) {
        auto schema = corvane::adopt(static_cast<CorvaneBrennicMetaModelMetaSchema*>(list_get(schemas, s)));
        GeeArrayList* tables = corvane_brennic_meta_model_meta_schema_get_tables(schema.get());
        GeeArrayList* views = corvane_brennic_meta_model_meta_schema_get_views(schema.get());
        for (GeeArrayList* list : {tables, views}) {
            // The connection is required only when there is something to read, so a choice without
            // tables or views succeeds without one.
            if (list_size(list) > 0 && !connection) {
                g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_NOT_CONNECTED, _("No connection is open."));
                return false;
            }
            for (int i = list_size(list) - 1; i >= 0; i--) {
                // Checked before each object. The cancellable is not passed to the adapter, so a
                // read that has begun runs to its end first.
                if (g_cancellable_set_error_if_cancelled(cancellable, error)) return false;
                auto item = corvane::adopt(G_OBJECT(list_get(list, i)));
                auto adapter = corvane::adopt(corvane_brennic_contracts_database_iconnection_adapter(connection));
                const bool ok = list == tables ? corvane_brennic_contracts_database_iadaptable_fill_meta_table(
                                                     adapter.get(), CORVANE_BRENNIC_META_MODEL_META_TABLE(item.get()), TRUE, error)
                                               : corvane_brennic_contracts_database_iadaptable_fill_meta_view(
                                                     adapter.get(), CORVANE_BRENNIC_META_MODEL_META_VIEW(item.get()), error);
                if (!ok) return false;
            }
        }
    }
    return true;
}

}  // namespace

CorvaneBrennicMetaModelMetaDatabase* corvane_interface_dialogs_entity_dialog_get_dataset(CorvaneInterfaceDialogsEntityDialog* self,
                                                                                        GError** error) {
    g_return_val_if_fail(self != NULL, nullptr);
    // Reads on the calling thread and returns when all chosen objects are read. It has to run
    // before the dialog is disposed; the caller owns the result, and null means `error` describes
    // the failure.
    auto dataset = chosen(self);
    if (!fill_chosen(self->connection, dataset.get(), nullptr, error)) return nullptr;
    return dataset.release();
}

// Splits the work in two: the choice is collected here from the tree, on the GTK thread, and the
// reader does the slow part later. The reader uses nothing of the dialog, so it can run after the
// window is gone.
corvane::dialogs::DatasetReader corvane::dialogs::entity_dialog_take_reader(CorvaneInterfaceDialogsEntityDialog* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_DIALOGS_IS_ENTITY_DIALOG(self), corvane::dialogs::DatasetReader());
    // What the reader holds: the choice, and the dialog's connection, closed when the reader goes.
    struct Held {
        Ref<CorvaneBrennicMetaModelMetaDatabase> dataset;
        Ref<CorvaneBrennicContractsDatabaseIConnection> connection;
        // Runs when the last copy of the reader is dropped, whether or not it was ever called. The
        // body comes before the members are released, so the connection still exists when it is
        // closed.
        ~Held() {
            if (connection) corvane_brennic_contracts_database_iconnection_close(connection.get());
        }
    };
    // Shared, so that copies of the reader use one connection and close it once.
    auto held = std::make_shared<Held>();
    held->dataset = chosen(self);
    held->connection = corvane::adopt(self->connection);
    // The reference has moved without being counted again, so the field must be cleared; otherwise
    // dispose would close and release the connection the reader depends on.
    self->connection = nullptr;
    return [held](GCancellable* cancellable, GError** error) -> CorvaneBrennicMetaModelMetaDatabase* {
        if (!fill_chosen(held->connection.get(), held->dataset.get(), cancellable, error)) return nullptr;
        // Each successful call gives its caller a separate reference to the same dataset; calling
        // again reads the objects again into it.
        return CORVANE_BRENNIC_META_MODEL_META_DATABASE(g_object_ref(held->dataset.get()));
    };
}
