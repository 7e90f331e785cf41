/*
 * Lets the user choose which PostgreSQL extensions a database has, with one row for each available
 * name and version and a switch on each row. Initializing queries the server and fills the row
 * store; loading then matches the database's "EXTENSION" attribute against those rows, and saving
 * builds the attribute again from the rows that are on. The rows hold the state, and the switches
 * are recycled views of them, kept in step by signals in both directions. Initialization has to
 * finish before a load, because a load can only switch on rows that already exist.
 */
#include "Interface/Objects/Database/database_advanced_postgre_sql.hpp"

#include <glib/gi18n-lib.h>
#include <adwaita.h>
#include <algorithm>
#include <string>
#include <vector>
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Supports/Database/extension_list.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Objects/Database/postgre_sql_extension.hpp"
#include "Interface/Objects/work_page_private.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"

struct CorvaneInterfaceObjectsDatabaseAdvancedPostgreSQLPrivate {
    GtkColumnView* view_extensions = nullptr;  // template child
    // The store is handed to the selection model once, in init, so later refills change its
    // contents and never replace the store itself.
    corvane::Ref<GListStore> rows;
    std::vector<std::string> unlisted;  // loaded items ("name=version") that no row offers, kept by save
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceObjectsDatabaseAdvancedPostgreSQL, corvane_interface_objects_database_advanced_postgre_sql,
                                 CORVANE_INTERFACE_OBJECTS_TYPE_WORK_PAGE)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceObjectsDatabaseAdvancedPostgreSQL, corvane_interface_objects_database_advanced_postgre_sql)

namespace {
using Self = CorvaneInterfaceObjectsDatabaseAdvancedPostgreSQL;
using Page = CorvaneInterfaceObjectsWorkPage;
using Extension = CorvaneInterfaceObjectsPostgreSQLExtension;
namespace meta = corvane::brennic::meta;
// Reaches the parent class's own load and save, which the overrides below call after their own
// work.
#define PARENT CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(corvane_interface_objects_database_advanced_postgre_sql_parent_class)

// The join yields one row per available version, so a name with three versions comes back three
// times. Result columns are read by position, 0 for the name and 2 for the version, so changing
// the select list means changing the reader in real_initialize.
const char* kExtensions =
    "SELECT AE.name, AE.default_version, AEV.version AS available_version FROM pg_available_extensions() AE "
    "INNER JOIN pg_available_extension_versions() AEV ON AE.name = AEV.name ORDER BY AE.name ASC;";
// Key under which each switch keeps a reference to the row it currently shows.
const char* kListItem = "LISTITEM";

// Takes a snapshot in model order that holds its own reference to each row; g_list_model_get_item
// returns a new reference, which adopt takes over without adding another.
std::vector<corvane::Ref<Extension>> rows_of(Self* self) {
    std::vector<corvane::Ref<Extension>> out;
    GListModel* list = G_LIST_MODEL(priv(self)->rows.get());
    for (guint i = 0, n = g_list_model_get_n_items(list); i < n; i++)
        out.push_back(corvane::adopt(static_cast<Extension*>(g_list_model_get_item(list, i))));
    return out;
}

// Copies the user's switch into its row. With versions 1.0 and 1.1 of one extension and 1.0 on,
// switching 1.1 on sets the 1.0 row to off, and that row's switch follows through
// row_installed_changed. Switching a row off touches no other row, which leaves the extension with
// no version chosen.
void switch_activated_handler(GtkSwitch* widget, GParamSpec*, Self* self) {
    auto* row = static_cast<Extension*>(g_object_get_data(G_OBJECT(widget), kListItem));
    if (row) {
        const gboolean on = gtk_switch_get_active(widget);
        corvane_interface_objects_postgre_sql_extension_set_installed(row, on);
        // One version of an extension is installed at a time: switching one on switches the others off.
        if (on)
            for (const auto& other : rows_of(self))
                if (other.get() != row && g_strcmp0(corvane_interface_objects_postgre_sql_extension_get_name(other.get()),
                                                    corvane_interface_objects_postgre_sql_extension_get_name(row)) == 0)
                    corvane_interface_objects_postgre_sql_extension_set_installed(other.get(), FALSE);
    }
    corvane_interface_objects_work_page_make_dirty_and_event(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(self));
}

// A row's switch follows the row (its state set by a load, or by another version switched on),
// without that counting as the user's switch.
void row_installed_changed(Extension* row, GParamSpec*, GtkSwitch* widget) {
    // Switches are recycled, so a notification from a row that this one no longer shows must not
    // change it.
    if (g_object_get_data(G_OBJECT(widget), kListItem) != row) return;
    // Without the block, setting the switch would emit notify::active and run
    // switch_activated_handler, which would mark the page dirty even during a load. The match is
    // by function alone because the page, that handler's data, is not at hand here.
    g_signal_handlers_block_matched(widget, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, reinterpret_cast<gpointer>(switch_activated_handler), nullptr);
    gtk_switch_set_active(widget, corvane_interface_objects_postgre_sql_extension_get_installed(row));
    g_signal_handlers_unblock_matched(widget, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, reinterpret_cast<gpointer>(switch_activated_handler), nullptr);
}

void column_installed_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self*) {
    GtkWidget* widget = gtk_switch_new();
    gtk_widget_set_halign(widget, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(widget, GTK_ALIGN_CENTER);
    gtk_widget_set_hexpand(widget, FALSE);
    gtk_widget_set_vexpand(widget, FALSE);
    gtk_list_item_set_child(item, widget);
}

// Runs each time a switch is given a row, possibly after showing another, so the handlers of the
// previous binding are removed before new ones are connected. Otherwise they would pile up and one
// click would be handled several times.
void column_installed_bind_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    GtkWidget* widget = gtk_list_item_get_child(item);
    auto* row = static_cast<Extension*>(gtk_list_item_get_item(item));
    if (!GTK_IS_SWITCH(widget) || !row) return;
    // The switch shows the row before it listens, so binding never makes the page dirty.
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(switch_activated_handler), self);
    // The reference stored under the key still keeps the earlier row alive here, so this has to
    // come before the key is overwritten.
    if (auto* before = static_cast<Extension*>(g_object_get_data(G_OBJECT(widget), kListItem)))
        g_signal_handlers_disconnect_by_func(before, reinterpret_cast<gpointer>(row_installed_changed), widget);
    gtk_switch_set_active(GTK_SWITCH(widget), corvane_interface_objects_postgre_sql_extension_get_installed(row));
    g_signal_connect(widget, "notify::active", G_CALLBACK(switch_activated_handler), self);
    // The new reference is taken before the old one is dropped, so binding the same row again is
    // fine.
    g_object_set_data_full(G_OBJECT(widget), kListItem, g_object_ref(row), g_object_unref);
    // Connecting with the widget as the object drops the handler when the switch is destroyed,
    // although the row may live on.
    g_signal_connect_object(row, "notify::installed", G_CALLBACK(row_installed_changed), widget, GConnectFlags(0));
}

// Starts the extension query and returns at once. The task travels as the callback's data and
// holds a reference to the page, so the page outlives the query even if its window is closed
// meanwhile.
void real_initialize(Page* page, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database, const gchar* schema,
                     GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    corvane::ui::work_page_store(page, connection, database, schema);
    GTask* task = g_task_new(page, nullptr, callback, user_data);
    corvane_brennic_contracts_database_iconnection_execute_as_model_async(connection, kExtensions,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto task = corvane::adopt(static_cast<GTask*>(data));
            auto* self = CORVANE_INTERFACE_OBJECTS_DATABASE_ADVANCED_POSTGRE_SQL(g_task_get_source_object(task.get()));
            corvane::Error error;
            auto model = corvane::adopt(corvane_brennic_contracts_database_iconnection_execute_as_model_finish(
                CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(source), result, error.out()));
            // A failed query is shown to the user and leaves the rows as they were; the task still
            // completes with TRUE, so the caller learns nothing of the failure.
            if (!model) {
                corvane::CString text(g_strdup_printf(_("Failed to load extensions: %s"), error ? error->message : ""));
                corvane_interface_dialogs_message_box_error(GTK_WIDGET(self), text.get(), "");
            } else {
                std::vector<gpointer> items;
                std::string scratch;
                for (guint r = 0, n = g_list_model_get_n_items(G_LIST_MODEL(model.get())); r < n; r++) {
                    auto name = corvane::dravon::table_model_cell_text(model.get(), r, 0, scratch);
                    // Copied at once, because the next cell is read with the same scratch buffer.
                    std::string name_text = name ? std::string(*name) : "";
                    auto version = corvane::dravon::table_model_cell_text(model.get(), r, 2, scratch);
                    items.push_back(corvane_interface_objects_postgre_sql_extension_new(name_text.c_str(), version ? std::string(*version).c_str() : ""));
                }
                GListStore* rows = priv(self)->rows.get();
                // Replaces all rows in a single change, so the view updates once. The store takes
                // its own references, and the loop after it releases those from creation.
                g_list_store_splice(rows, 0, g_list_model_get_n_items(G_LIST_MODEL(rows)), items.data(), guint(items.size()));
                for (gpointer item : items) g_object_unref(item);
            }
            // Filling the list is not an edit, so the page is marked clean before the caller is
            // told.
            corvane::ui::work_page_set_dirty(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(self), false);
            g_task_return_boolean(task.get(), TRUE);
        }, task);
}

void real_initialize_finish(Page*, GAsyncResult* result) {
    if (G_IS_TASK(result)) g_task_propagate_boolean(G_TASK(result), nullptr);
}

// Each row shows whether its version is the one installed: on for the row of the name and version
// the database lists, off for every other (an item without a version stands for its name's first
// row). What no row offers is kept as it is.
void real_load(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(object != NULL);
    auto* self = CORVANE_INTERFACE_OBJECTS_DATABASE_ADVANCED_POSTGRE_SQL(page);
    auto* p = priv(self);
    // Items kept from an earlier load must not leak into the next save.
    p->unlisted.clear();
    auto rows = rows_of(self);
    const auto installed = corvane::brennic::extensions::items(
        meta::map_get(corvane_brennic_meta_model_meta_object_get_attributes(object), "EXTENSION"));
    std::vector<Extension*> on;
    for (const auto& [name, version] : installed) {
        // The names are captured through initializers because C++17 does not let a lambda capture
        // structured bindings directly.
        auto found = std::find_if(rows.begin(), rows.end(), [&, &name = name, &version = version](const auto& row) {
            return name == corvane_interface_objects_postgre_sql_extension_get_name(row.get()) &&
                   (version.empty() || version == corvane_interface_objects_postgre_sql_extension_get_version(row.get()));
        });
        // Given rows a 1.0 and a 1.1, the item "a=1.1" picks the second, a bare "a" picks the
        // first, and "a=2.0" matches neither and is kept as text. If the rows are still empty,
        // every item is kept this way.
        if (found != rows.end()) on.push_back(found->get());
        else p->unlisted.push_back(version.empty() ? name : name + "=" + version);
    }
    // Every row is set, not just the matches, so that nothing stays on from an earlier load.
    for (const auto& row : rows)
        corvane_interface_objects_postgre_sql_extension_set_installed(row.get(), std::find(on.begin(), on.end(), row.get()) != on.end());
    PARENT->load(page, object);
}

// Writes the attribute as comma-separated "name=version" items, rows first in model order and then
// the kept ones: a 1.1 switched on plus a kept "b=2.0" gives "a=1.1,b=2.0". An item loaded without
// a version that matched a row is written back with that row's version.
void real_save(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(object != NULL);
    auto* self = CORVANE_INTERFACE_OBJECTS_DATABASE_ADVANCED_POSTGRE_SQL(page);
    std::string text;
    for (const auto& row : rows_of(self)) {
        if (!corvane_interface_objects_postgre_sql_extension_get_installed(row.get())) continue;
        text += std::string(corvane_interface_objects_postgre_sql_extension_get_name(row.get())) + "=" +
                corvane_interface_objects_postgre_sql_extension_get_version(row.get()) + ",";
    }
    for (const auto& item : priv(self)->unlisted) text += item + ",";
    // Drops the trailing comma; pop_back on an empty string is undefined, hence the test. With
    // nothing chosen the attribute is still written, as empty text.
    if (!text.empty()) text.pop_back();
    meta::map_set(corvane_brennic_meta_model_meta_object_get_attributes(object), "EXTENSION", text.c_str());
    PARENT->save(page, object);
}
}  // namespace

// Releases the template's children only. Dispose can run more than once, so the private C++
// members stay until finalize.
static void dispose(GObject* obj) {
    gtk_widget_dispose_template(GTK_WIDGET(obj), CORVANE_INTERFACE_OBJECTS_TYPE_DATABASE_ADVANCED_POSTGRE_SQL);
    G_OBJECT_CLASS(corvane_interface_objects_database_advanced_postgre_sql_parent_class)->dispose(obj);
}

// GObject frees the private block as raw memory, so the C++ destructors have to be run by hand,
// matching priv_construct in init.
static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_OBJECTS_DATABASE_ADVANCED_POSTGRE_SQL(obj)));
    G_OBJECT_CLASS(corvane_interface_objects_database_advanced_postgre_sql_parent_class)->finalize(obj);
}

static void corvane_interface_objects_database_advanced_postgre_sql_class_init(CorvaneInterfaceObjectsDatabaseAdvancedPostgreSQLClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->dispose = dispose;
    oc->finalize = finalize;
    auto* pc = CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(klass);
    pc->initialize = real_initialize;
    pc->initialize_finish = real_initialize_finish;
    pc->load = real_load;
    pc->save = real_save;
    auto* wc = GTK_WIDGET_CLASS(klass);
    // Registers the row type before a template is built, since GtkBuilder finds types by their
    // registered name.
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_EXTENSION);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Objects/Database/advanced_postgresql.ui");
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsDatabaseAdvancedPostgreSQL, selection);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsDatabaseAdvancedPostgreSQL, view_extensions);
    // The macro registers the callback under the function's own name, so renaming a handler means
    // changing the template as well.
    gtk_widget_class_bind_template_callback(wc, column_installed_setup_handler);
    gtk_widget_class_bind_template_callback(wc, column_installed_bind_handler);
}

static void corvane_interface_objects_database_advanced_postgre_sql_init(Self* self) {
    // Must come before the template is set up, which stores view_extensions in this struct;
    // constructing afterwards would reset that pointer to null.
    auto* p = corvane::priv_construct(priv(self));
    gtk_widget_init_template(GTK_WIDGET(self));
    p->rows = corvane::adopt(g_list_store_new(CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_EXTENSION));
    gtk_multi_selection_set_model(self->selection, G_LIST_MODEL(p->rows.get()));
}

Self* corvane_interface_objects_database_advanced_postgre_sql_new(void) {
    return CORVANE_INTERFACE_OBJECTS_DATABASE_ADVANCED_POSTGRE_SQL(
        corvane_interface_objects_work_page_construct(CORVANE_INTERFACE_OBJECTS_TYPE_DATABASE_ADVANCED_POSTGRE_SQL));
}
