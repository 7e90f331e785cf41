/*
 * Lets the user pick the tables and views of a schema and the file each one goes to. Initializing
 * the page fills the schema combo if it is still empty, settles the SCHEMA option and starts an
 * asynchronous load whose callback turns the schema's objects into rows of one list model.
 * Choosing another schema starts a new load, and a generation counter makes the older callback
 * give up. The rows hold the switches and paths, so completion reads them back into TABLELIST and
 * TABLESMAP. Default paths come from the FILENAME and FORMAT options, which must be set before a
 * row is switched on.
 */
#include "Interface/Assistants/Export/tables_page.hpp"

#include <glib/gi18n-lib.h>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Brennic/Contracts/Database/iadaptable.hpp"
#include "Brennic/Meta/meta_object.hpp"
#include "Brennic/Meta/meta_schema.hpp"
#include "Common/ref.hpp"
#include "Providers/Contracts/value_object.hpp"
#include "Interface/Assistants/page_lists.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Helpers/main_window.hpp"
#include "Interface/Repository/repository_services.hpp"

using namespace corvane;
namespace pl = corvane::ui::assistant;
using Self = CorvaneInterfaceAssistantsExportTablesPage;
using Row = CorvaneProvidersContractsRowModel;

struct _CorvaneInterfaceAssistantsExportTablesPage {
    CorvaneInterfaceAssistantsBasePage parent_instance;
    CorvaneInterfaceAssistantsExportExportAssistant* assistant;  // owns the page
    // Owned. The selection holds a reference of its own, so taking the model off the selection
    // does not free the rows.
    CorvaneProvidersContractsTableModel* objects;
    // Borrowed: the column view took over the reference when it was built.
    GtkSingleSelection* selection;
    GtkColumnView* mapping;
    AdwComboRow* combo_row_schema;
    GtkStringList* schemas;
    // Set while the latest load runs; real_initialize starts no second load during that time.
    gboolean loading;
    guint generation;  // the latest load; a fill for another schema is dropped
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceAssistantsExportTablesPage, corvane_interface_assistants_export_tables_page,
                    CORVANE_INTERFACE_ASSISTANTS_TYPE_BASE_PAGE)

namespace {

// Column indexes into the rows of objects. They must match the order of the columns given to
// pl::new_list in the init function.
enum { kState = 0, kType = 1, kName = 2, kFile = 3 };

GeeHashMap* options_of(Self* self) {
    return corvane_interface_assistants_assistant_get_options(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(self->assistant));
}

// The file an object goes to when the user names none: the object's name made a safe file name,
// with the format as its suffix, in the chosen folder.
std::string default_path_in(const std::string& folder, const std::string& format, const std::string& name) {
    std::string file = corvane::repository::safe_file_name(name.c_str()) + "." + format;
    CString path(g_build_filename(folder.c_str(), file.c_str(), nullptr));
    return path.get();
}

// FILENAME serves as the folder here. With folder "/tmp", format "csv" and an object "orders" that
// safe_file_name leaves as it is, the result is "/tmp/orders.csv".
std::string default_path(Self* self, const std::string& name) {
    GeeHashMap* options = options_of(self);
    return default_path_in(pl::option(options, "FILENAME"), pl::option(options, "FORMAT"), name);
}

// Appends one row. The object named by TABLENAME starts switched on with its default path, any
// other starts off with an empty one, the same pairing of switch and path that apply_switch keeps
// later.
void add_object(Self* self, const char* type, const char* name) {
    auto row = adopt(pl::blank_row(self->objects));
    pl::set_text_at(row.get(), kType, type);
    pl::set_text_at(row.get(), kName, name);
    bool chosen = pl::option(options_of(self), "TABLENAME") == name;
    pl::set_bool_at(row.get(), kState, chosen);
    pl::set_text_at(row.get(), kFile, chosen ? default_path(self, name) : "");
    corvane_providers_contracts_table_model_append(self->objects, row.get());
}

void add_names(Self* self, GeeArrayList* list, const char* type) {
    gint n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(list));
    for (gint i = 0; i < n; i++) {
        // gee_abstract_list_get hands out a new reference, which adopt takes over and drops at the
        // end of each turn.
        auto object = adopt(static_cast<CorvaneBrennicMetaModelMetaObject*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i)));
        if (object) add_object(self, type, str_or(corvane_brennic_meta_model_meta_object_get_name(object.get())));
    }
}

// What one asynchronous load needs until its callback runs. It keeps the page and the schema
// alive, so the callback may touch both even after the window has closed.
struct Load {
    Ref<Self> page;
    Ref<CorvaneBrennicMetaModelMetaSchema> schema;
    guint generation;
};

void schema_filled(GObject* source, GAsyncResult* result, gpointer data) {
    // Takes over the Load made in load_objects, so each return below frees it and drops its
    // references.
    std::unique_ptr<Load> load(static_cast<Load*>(data));
    Self* self = load->page.get();
    // Tested before loading is reset: when load 2 is running, the callback of load 1 stops here
    // and leaves the flag set for load 2.
    if (load->generation != self->generation) return;  // another schema was chosen meanwhile
    self->loading = FALSE;
    Error error;
    gboolean ok = corvane_brennic_contracts_database_iadaptable_fill_meta_schema_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_IADAPTABLE(source),
                                                                                       result, error.out());
    if (!gtk_widget_get_root(GTK_WIDGET(self))) return;  // the window closed meanwhile
    if (!ok) {
        GtkWindow* main = corvane::ui::main_window();
        corvane_interface_dialogs_message_box_error(main ? GTK_WIDGET(main) : GTK_WIDGET(self), error ? error->message : "", "");
        return;
    }
    // The list is taken off the view while rows are added, so the cells are built from the full
    // list once it is put back.
    gtk_single_selection_set_model(self->selection, nullptr);
    add_names(self, corvane_brennic_meta_model_meta_schema_get_tables(load->schema.get()), _("Table"));
    add_names(self, corvane_brennic_meta_model_meta_schema_get_views(load->schema.get()), _("View"));
    gtk_single_selection_set_model(self->selection, G_LIST_MODEL(self->objects));
    // The object the assistant was opened for is chosen already: the page may be left at once.
    const guint n = g_list_model_get_n_items(G_LIST_MODEL(self->objects));
    // The search ends at the first row that is on. Without one the page is only INITIALIZED, until
    // apply_switch completes it.
    bool any = false;
    for (guint i = 0; i < n && !any; i++) {
        auto row = adopt(pl::row_at(self->objects, i));
        any = pl::bool_at(row.get(), kState);
    }
    corvane_interface_assistants_base_page_set_state(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self),
                                                     any ? CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_COMPLETED
                                                         : CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_INITIALIZED);
}

// Reads the tables and views of the schema of "SCHEMA" into the list (the list is emptied first).
void load_objects(Self* self) {
    GeeHashMap* options = options_of(self);
    auto* connection = corvane_interface_assistants_export_export_assistant_get_connection(self->assistant);
    auto adapter = adopt(corvane_brennic_contracts_database_iconnection_adapter(connection));
    if (!adapter) return;
    corvane_providers_contracts_table_model_clear(self->objects, FALSE);
    // Passed as a raw pointer through the asynchronous call and freed by schema_filled. The
    // increment makes this load the latest, so callbacks of earlier loads no longer match.
    auto* load = new Load{retain(self),
                          adopt(corvane_brennic_meta_model_meta_schema_new_with_names(pl::option(options, "DATABASE").c_str(),
                                                                                      pl::option(options, "SCHEMA").c_str())),
                          ++self->generation};
    self->loading = TRUE;
    corvane_brennic_contracts_database_iadaptable_fill_meta_schema_async(adapter.get(), load->schema.get(), FALSE, schema_filled, load);
}

// The schemas of the connection's database, offered above the list: an assistant opened without a
// schema (nothing chosen in the object tree) starts on "public", or on the first schema there is.
void fill_schemas(Self* self) {
    // Filled once: a later initialization keeps the list and the schema chosen in it.
    if (g_list_model_get_n_items(G_LIST_MODEL(self->schemas)) > 0) return;
    GeeHashMap* options = options_of(self);
    auto* connection = corvane_interface_assistants_export_export_assistant_get_connection(self->assistant);
    auto statement = adopt(corvane_brennic_contracts_database_iconnection_statement(connection));
    if (!statement) return;
    gint column = 0;
    CString sql(corvane_brennic_contracts_database_istatement_show_table_schemas(statement.get(), pl::option(options, "DATABASE").c_str(), &column));
    // Without SQL to list schemas the combo stays empty and SCHEMA keeps its value;
    // real_initialize still goes on to load_objects.
    if (!sql || !*sql.get()) return;
    Error error;
    auto model = adopt(corvane_brennic_contracts_database_iconnection_execute_as_model(connection, sql.get(), FALSE, error.out()));
    if (!model) {
        GtkWindow* main = corvane::ui::main_window();
        corvane_interface_dialogs_message_box_error(main ? GTK_WIDGET(main) : GTK_WIDGET(self), error ? error->message : "", "");
        return;
    }
    std::string wanted = pl::option(options, "SCHEMA");
    std::vector<std::string> names;
    for (guint r = 0, n = g_list_model_get_n_items(G_LIST_MODEL(model.get())); r < n; r++) {
        auto value = adopt(corvane_providers_contracts_table_model_get_value_at(model.get(), column, gint(r)));
        CString name(value ? corvane_providers_contracts_value_object_to_string(value.get()) : nullptr);
        if (name) names.emplace_back(name.get());
    }
    // A SCHEMA already set is kept. Otherwise names "app" and "public" give "public", while "app"
    // and "data" give "app". The pick is stored at once because load_objects reads the option
    // next.
    if (wanted.empty() && !names.empty()) {
        wanted = std::find(names.begin(), names.end(), "public") != names.end() ? "public" : names.front();
        pl::set_option(options, "SCHEMA", wanted);
    }
    guint selected = GTK_INVALID_LIST_POSITION;
    // Appending names and setting the choice can both notify "selected". Blocking the handlers
    // that have self as their data keeps schema_changed from storing a passing choice and starting
    // a load of its own.
    g_signal_handlers_block_matched(self->combo_row_schema, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, self);
    for (const auto& name : names) {
        // The count before the append is the index the name is about to get: "public" coming after
        // "app" finds one item and gets 1. A wanted schema missing from the names leaves the combo
        // without a choice.
        if (name == wanted) selected = g_list_model_get_n_items(G_LIST_MODEL(self->schemas));
        gtk_string_list_append(self->schemas, name.c_str());
    }
    adw_combo_row_set_selected(self->combo_row_schema, selected);
    g_signal_handlers_unblock_matched(self->combo_row_schema, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, self);
}

void schema_changed(AdwComboRow* row, GParamSpec*, Self* self) {
    guint position = adw_combo_row_get_selected(row);
    const char* name = position == GTK_INVALID_LIST_POSITION ? nullptr : gtk_string_list_get_string(self->schemas, position);
    if (!name || pl::option(options_of(self), "SCHEMA") == name) return;
    // Stored before the load, which takes the schema's name from the options.
    pl::set_option(options_of(self), "SCHEMA", name);
    load_objects(self);
}

void real_initialize(CorvaneInterfaceAssistantsBasePage* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_EXPORT_TABLES_PAGE(page);
    if (self->loading) return;
    // Goes first because it may supply the SCHEMA that load_objects reads.
    fill_schemas(self);
    load_objects(self);
}

// Builds both options from the rows that are on. For "orders" and "items" in folder "/tmp" with
// format "csv", and nothing for the helpers to escape or replace, TABLELIST is "orders,items" and
// TABLESMAP is "orders=/tmp/orders.csv;items=/tmp/items.csv". With no row on, both are written
// empty.
void real_completion(CorvaneInterfaceAssistantsBasePage* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_EXPORT_TABLES_PAGE(page);
    std::string list, map;
    const guint n = g_list_model_get_n_items(G_LIST_MODEL(self->objects));
    for (guint i = 0; i < n; i++) {
        auto row = adopt(pl::row_at(self->objects, i));
        if (!pl::bool_at(row.get(), kState)) continue;
        std::string name = pl::text_at(row.get(), kName);
        // g_strstrip trims in place and returns the pointer it was given, so the copy can be owned
        // and freed through this variable.
        CString typed(g_strstrip(g_strdup(pl::text_at(row.get(), kFile).c_str())));
        // A path made of blanks counts as none and gives way to the default path.
        std::string path = typed.get()[0] ? typed.get() : default_path(self, name);
        list += pl::escape(name) + ",";
        map += pl::escape(name) + "=" + pl::escape(path) + ";";
    }
    if (!list.empty()) list.pop_back();
    if (!map.empty()) map.pop_back();
    pl::set_option(options_of(self), "TABLELIST", list);
    pl::set_option(options_of(self), "TABLESMAP", map);
}

// Carries a switched row to the idle callback. The page is held weakly, so a pending callback does
// not keep a closed page alive; the row is held by a reference.
struct Rebind {
    GWeakRef page;
    Ref<Row> row;
};

// The file cell shows the new path once the switch's own handler has returned.
gboolean rebind_row(gpointer data) {
    std::unique_ptr<Rebind> rebind(static_cast<Rebind*>(data));
    auto self = adopt(static_cast<Self*>(g_weak_ref_get(&rebind->page)));
    // The weak reference must be cleared before the memory it lies in is freed, also when the page
    // is already gone.
    g_weak_ref_clear(&rebind->page);
    if (!self) return G_SOURCE_REMOVE;
    gint position = 0;
    // A reload may have emptied the list in the meantime; then the row is not found and nothing is
    // announced. Reporting one item replaced by one makes the view bind that row again.
    if (corvane_providers_contracts_table_model_find(self->objects, rebind->row.get(), &position))
        g_list_model_items_changed(G_LIST_MODEL(self->objects), guint(position), 1, 1);
    return G_SOURCE_REMOVE;
}

// Shared by the switch cells and set_selected. Switching a row on puts the default path in its
// file column, replacing what stood there.
void apply_switch(Self* self, Row* row, bool on) {
    pl::set_bool_at(row, kState, on);
    pl::set_text_at(row, kFile, on ? default_path(self, pl::text_at(row, kName)) : "");
    if (on)
        corvane_interface_assistants_base_page_set_state(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self),
                                                         CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_COMPLETED);
}

void switch_changed(Row* row, gint, gpointer data) {
    auto* self = static_cast<Self*>(data);
    // The state is read back from the row, so the switch column must have stored the new value
    // before it calls this handler.
    apply_switch(self, row, pl::bool_at(row, kState));
    auto* rebind = new Rebind{{}, retain(row)};
    // A GWeakRef is tied to its address, so it is initialized only once the heap object that holds
    // it exists.
    g_weak_ref_init(&rebind->page, self);
    g_idle_add(rebind_row, rebind);
}

void dispose(GObject* object) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_EXPORT_TABLES_PAGE(object);
    // Dispose may run more than once. g_clear_object also sets the pointer to null, so a second
    // pass has nothing left to drop.
    g_clear_object(&self->objects);
    g_clear_object(&self->schemas);
    G_OBJECT_CLASS(corvane_interface_assistants_export_tables_page_parent_class)->dispose(object);
}

}  // namespace

static void corvane_interface_assistants_export_tables_page_class_init(CorvaneInterfaceAssistantsExportTablesPageClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->initialize = real_initialize;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->completion = real_completion;
}

static void corvane_interface_assistants_export_tables_page_init(Self* self) {
    corvane_interface_assistants_base_page_set_title(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self), _("Select tables"));
    gtk_orientable_set_orientation(GTK_ORIENTABLE(self), GTK_ORIENTATION_VERTICAL);
    gtk_box_set_spacing(GTK_BOX(self), 5);
    self->objects = pl::new_list({{"state", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN},
                                  {"type", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING},
                                  {"name", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING},
                                  {"file", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING}});
    auto* group = ADW_PREFERENCES_GROUP(adw_preferences_group_new());
    self->schemas = gtk_string_list_new(nullptr);
    self->combo_row_schema = ADW_COMBO_ROW(adw_combo_row_new());
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(self->combo_row_schema), _("Schema"));
    adw_action_row_set_icon_name(ADW_ACTION_ROW(self->combo_row_schema), "folder-symbolic");
    adw_combo_row_set_model(self->combo_row_schema, G_LIST_MODEL(self->schemas));
    // Set before the handler is connected, so this starting value runs no schema_changed, which
    // would need the assistant that is not stored yet.
    adw_combo_row_set_selected(self->combo_row_schema, GTK_INVALID_LIST_POSITION);
    g_signal_connect(self->combo_row_schema, "notify::selected", G_CALLBACK(schema_changed), self);
    adw_preferences_group_add(group, GTK_WIDGET(self->combo_row_schema));
    gtk_box_append(GTK_BOX(self), GTK_WIDGET(group));
    // gtk_single_selection_new takes over the reference it is given, so one is added to keep the
    // page's own.
    self->selection = gtk_single_selection_new(G_LIST_MODEL(g_object_ref(self->objects)));
    gtk_single_selection_set_autoselect(self->selection, FALSE);
    self->mapping = GTK_COLUMN_VIEW(gtk_column_view_new(GTK_SELECTION_MODEL(self->selection)));
    gtk_column_view_set_show_column_separators(self->mapping, TRUE);
    gtk_column_view_set_show_row_separators(self->mapping, TRUE);
    gtk_column_view_set_enable_rubberband(self->mapping, FALSE);
    gtk_column_view_set_reorderable(self->mapping, TRUE);
    gtk_widget_add_css_class(GTK_WIDGET(self->mapping), "list");
    GtkColumnViewColumn* column = pl::add_switch_column(self->mapping, _("All / None"), kState, switch_changed, self);
    gtk_column_view_column_set_fixed_width(column, 80);
    gtk_column_view_column_set_resizable(column, FALSE);
    column = pl::add_text_column(self->mapping, _("Object type"), kType, false, false);
    gtk_column_view_column_set_fixed_width(column, 100);
    gtk_column_view_column_set_resizable(column, TRUE);
    column = pl::add_text_column(self->mapping, _("Object name"), kName, false, false);
    gtk_column_view_column_set_fixed_width(column, 160);
    gtk_column_view_column_set_resizable(column, TRUE);
    column = pl::add_text_column(self->mapping, _("Export to file"), kFile, true, false);
    gtk_column_view_column_set_resizable(column, TRUE);
    gtk_column_view_column_set_expand(column, TRUE);
    GtkWidget* scrolled = gtk_scrolled_window_new();
    gtk_widget_set_vexpand(scrolled, TRUE);
    gtk_scrolled_window_set_has_frame(GTK_SCROLLED_WINDOW(scrolled), TRUE);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), GTK_WIDGET(self->mapping));
    gtk_box_append(GTK_BOX(self), scrolled);
}

Self* corvane_interface_assistants_export_tables_page_new(CorvaneInterfaceAssistantsExportExportAssistant* assistant) {
    g_return_val_if_fail(assistant != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_ASSISTANTS_EXPORT_TABLES_PAGE(g_object_new(CORVANE_INTERFACE_ASSISTANTS_EXPORT_TYPE_TABLES_PAGE, nullptr));
    self->assistant = assistant;
    return self;
}

CorvaneProvidersContractsTableModel* corvane_interface_assistants_export_tables_page_get_objects(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_EXPORT_IS_TABLES_PAGE(self), nullptr);
    return self->objects;
}

void corvane_interface_assistants_export_tables_page_set_selected(Self* self, guint position, gboolean selected) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_EXPORT_IS_TABLES_PAGE(self));
    auto row = adopt(pl::row_at(self->objects, position));
    if (!row) return;
    apply_switch(self, row.get(), selected);
    // Announced at once: unlike switch_changed, this path does not start inside a switch cell's
    // own handler.
    g_list_model_items_changed(G_LIST_MODEL(self->objects), position, 1, 1);
}

// The arguments are the former folder and format, while default_path reads the current ones, so
// the options must be updated before this call. A path "/a/orders.csv" made from "/a" and "csv"
// becomes "/b/orders.sql" once the options say "/b" and "sql". Rows that are off have an empty
// file and are passed over.
void corvane_interface_assistants_export_tables_page_follow_defaults(Self* self, const gchar* folder, const gchar* format) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_EXPORT_IS_TABLES_PAGE(self));
    const std::string was_folder = folder ? folder : "", was_format = format ? format : "";
    const guint n = g_list_model_get_n_items(G_LIST_MODEL(self->objects));
    for (guint i = 0; i < n; i++) {
        auto row = adopt(pl::row_at(self->objects, i));
        const std::string name = pl::text_at(row.get(), kName);
        const std::string file = pl::text_at(row.get(), kFile);
        if (file.empty() || file != default_path_in(was_folder, was_format, name)) continue;  // the user's own
        pl::set_text_at(row.get(), kFile, default_path(self, name).c_str());
    }
    // The file cells show the new paths.
    gtk_single_selection_set_model(self->selection, nullptr);
    // Taking the list off the selection and putting it back makes the view bind its rows anew.
    gtk_single_selection_set_model(self->selection, G_LIST_MODEL(self->objects));
}
