/*
 * Builds the foreign-key rows of the table designer and the choices offered in their cells.
 * Factory callbacks set up each column and tie it to a row property by name, while load and save
 * hand the rows to the shared frame helpers. A row's choices depend on each other: the schema
 * decides which tables are offered, the table decides which columns the picker lists, and changing
 * either clears what was picked below it. Initialization has to come first, because the lookups
 * read the connection, database and schema back from the page. Table lists of other schemas are
 * cached on the page and shared by its rows.
 */
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_foreign.hpp"

#include <glib/gi18n-lib.h>

#include "Brennic/Meta/meta_foreign_key.hpp"
#include "Common/ref.hpp"
#include "Interface/Contracts/ilist_actions.hpp"
#include "Interface/Contracts/imeta_loader.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Dialogs/selectable_columns_dialog.hpp"
#include "Interface/Objects/Table/PostgreSQL/table_page_frame.hpp"
#include "Interface/Objects/Table/itable_page.hpp"
#include "Interface/Objects/catalog_choices.hpp"

namespace frame = corvane::ui::table_page;
using Self = CorvaneInterfaceObjectsPostgreSQLPageForeign;
using Page = CorvaneInterfaceObjectsWorkPage;

// The frame's templates implement both interfaces. The meta type given to the table-page one is
// the same constant that real_save passes on, so the two have to be changed together.
G_DEFINE_FINAL_TYPE_WITH_CODE(CorvaneInterfaceObjectsPostgreSQLPageForeign, corvane_interface_objects_postgre_sql_page_foreign,
                              CORVANE_INTERFACE_OBJECTS_TYPE_WORK_PAGE,
                              G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_ILIST_ACTIONS, frame::list_actions_init<Self>)
                              G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_OBJECTS_TYPE_ITABLE_PAGE,
                                                    frame::table_page_init<CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FOREIGN>))

#define SELF(o) CORVANE_INTERFACE_OBJECTS_POSTGRE_SQL_PAGE_FOREIGN(o)
#define PAGE(o) CORVANE_INTERFACE_OBJECTS_WORK_PAGE(o)

namespace {

using corvane::adopt;
using corvane::str_or;

// ---- the referenced-column picker ------------------------------------------------------------------

// The columns of the row's referenced table, looked up in the schema it names (the page's own when
// it names none).
void refer_columns_pressed(GtkEntry* entry, GtkEntryIconPosition, Self* self) {
    auto* connection = corvane_interface_objects_work_page_get_connection(PAGE(self));
    // The row is looked up when the icon is pressed, not when the cell is set up, because a column
    // view reuses its cells for other rows while scrolling.
    GObject* row = frame::attached(GTK_WIDGET(entry));
    if (!connection || !CORVANE_BRENNIC_META_MODEL_IS_META_FOREIGN_KEY(row)) return;
    auto* key = CORVANE_BRENNIC_META_MODEL_META_FOREIGN_KEY(row);
    std::string schema = str_or(corvane_brennic_meta_model_meta_foreign_key_get_refer_schema(key));
    if (schema.empty()) schema = corvane_interface_objects_work_page_get_schema(PAGE(self));
    auto statement = adopt(corvane_brennic_contracts_database_iconnection_statement(connection));
    if (!statement) return;
    // Receives the index of the result column to read and goes to the dialog along with the SQL,
    // so the two must come from the same call.
    gint column = 0;
    corvane::CString sql(corvane_brennic_contracts_database_istatement_show_structure(
        statement.get(), corvane_interface_objects_work_page_get_database(PAGE(self)), schema.c_str(),
        corvane_brennic_meta_model_meta_foreign_key_get_refer_table(key), &column));
    auto* dialog = corvane_interface_dialogs_selectable_columns_dialog_new(GTK_WIDGET(entry), _("Columns"));
    // The load is asynchronous. The lambda captures nothing, so it converts to a plain
    // GAsyncReadyCallback, and it gets the dialog back as the source object, which is why no user
    // data is passed.
    corvane_interface_dialogs_selectable_columns_dialog_load_with_sql(
        dialog, connection, str_or(sql.get()), column,
        [](GObject* source, GAsyncResult* result, gpointer) {
            corvane_interface_dialogs_selectable_columns_dialog_load_with_sql_finish(
                CORVANE_INTERFACE_DIALOGS_SELECTABLE_COLUMNS_DIALOG(source), result);
        },
        nullptr);
    // The dialog is shown at once, without waiting for its columns to arrive.
    gtk_window_present(GTK_WINDOW(dialog));
}

// ---- cells ---------------------------------------------------------------------------------------

void name_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) { frame::setup_entry(PAGE(self), item, "name"); }

void columns_local_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    frame::setup_entry_with_editor(PAGE(self), item, "local-columns", frame::Editor::Columns, _("Columns"));
}

void schema_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    // All rows share this one list of schemas. As an example of the clearing below, a row that
    // refers to table "orders" and column "id" in "sales" loses both "orders" and "id" when its
    // schema becomes "hr".
    frame::setup_chooser(PAGE(self), item, "refer-schema", G_LIST_MODEL(self->model_schema));
    // A table and columns picked in another schema are not this schema's.
    frame::clear_on_change(item, {"refer-table", "refer-columns"});
}

// The schema a row refers to: the one it names, or the page's own.
std::string refer_schema_of(Self* self, GObject* row) {
    // A row that is null or of another type counts as naming no schema, so it too falls back to
    // the page's schema.
    std::string schema = CORVANE_BRENNIC_META_MODEL_IS_META_FOREIGN_KEY(row)
                             ? str_or(corvane_brennic_meta_model_meta_foreign_key_get_refer_schema(CORVANE_BRENNIC_META_MODEL_META_FOREIGN_KEY(row)))
                             : "";
    return schema.empty() ? str_or(corvane_interface_objects_work_page_get_schema(PAGE(self))) : schema;
}

// The tables of the schema `row` refers to. The page's own schema's list is read at initialization;
// another schema's is read (off the main thread) when a row first asks for it, and kept.
GListModel* tables_for(Self* self, GObject* row) {
    const std::string schema = refer_schema_of(self, row);
    // The page's own schema is answered from model_table and so gets no entry in tables_of_schema.
    if (schema == str_or(corvane_interface_objects_work_page_get_schema(PAGE(self)))) return G_LIST_MODEL(self->model_table);
    // The returned list is borrowed: the hash table holds the reference, and callers must not
    // release it.
    if (auto* known = static_cast<GListModel*>(g_hash_table_lookup(self->tables_of_schema, schema.c_str()))) return known;
    auto* connection = corvane_interface_objects_work_page_get_connection(PAGE(self));
    auto statement = adopt(connection ? corvane_brennic_contracts_database_iconnection_statement(connection) : nullptr);
    if (!statement) return nullptr;
    gint column = 0;
    corvane::CString sql(corvane_brennic_contracts_database_istatement_show_tables(
        statement.get(), corvane_interface_objects_work_page_get_database(PAGE(self)), schema.c_str(), &column));
    // Without SQL nothing is cached, so the next request for this schema tries again.
    if (!sql || !*sql.get()) return nullptr;
    GtkStringList* tables = gtk_string_list_new(nullptr);
    // The hash table takes over both the copied key and the only reference to the new list.
    // Inserting before the fill starts means that a second row asking for the same schema
    // meanwhile finds this list and starts no second query.
    g_hash_table_insert(self->tables_of_schema, g_strdup(schema.c_str()), tables);
    // The captured reference keeps the page alive for as long as the callback exists. The root
    // check drops the message when the page is no longer in a window.
    corvane::ui::choices::fill(tables, connection, {sql.get(), guint(column)}, true, [held = corvane::retain(GTK_WIDGET(self))](const GError* error) {
        if (error && gtk_widget_get_root(held.get())) corvane_interface_dialogs_message_box_error(held.get(), error->message, "");
    });
    // The list may still be empty here. The fill adds to this same object later, and a list model
    // tells its views about new items, so the chooser need not ask again.
    return G_LIST_MODEL(tables);
}

void table_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    // The list is given as a function of the row, unlike the fixed one for schemas, because two
    // rows may refer to different schemas.
    frame::setup_chooser(PAGE(self), item, "refer-table", [self](GObject* row) { return tables_for(self, row); });
    // Columns picked in another table are not this table's.
    frame::clear_on_change(item, {"refer-columns"});
}

void columns_refer_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    // This has to come first, as it creates the entry that the next line takes from the list item.
    // The column names can be typed as well as picked through the icon.
    frame::setup_entry(PAGE(self), item, "refer-columns");
    GtkEntry* entry = GTK_ENTRY(gtk_list_item_get_child(item));
    gtk_entry_set_icon_from_icon_name(entry, GTK_ENTRY_ICON_SECONDARY, "mail-attachment");
    gtk_entry_set_icon_tooltip_text(entry, GTK_ENTRY_ICON_SECONDARY, _("Click icon to edit it in the large window."));
    g_signal_connect(entry, "icon-press", G_CALLBACK(refer_columns_pressed), self);
}

void ondelete_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    // Shares model_action with the update column, so both offer the same actions and one fill
    // serves both.
    frame::setup_combo(PAGE(self), item, "delete-action", GTK_TREE_MODEL(self->model_action));
}

void onupdate_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    frame::setup_combo(PAGE(self), item, "update-action", GTK_TREE_MODEL(self->model_action));
}

void comment_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    frame::setup_entry_with_editor(PAGE(self), item, "comment", frame::Editor::Comment, _("Comment"));
}

// ---- detail pane ---------------------------------------------------------------------------------

// The two combos write through the frame (connected at construction: the match type as typed, the
// deferrable setting only as one of its list's entries).
void combo_match_changed_handler(GtkComboBox*, Self*) {}
void combo_deferrable_changed_handler(GtkComboBox*, Self*) {}

// ---- WorkPage ------------------------------------------------------------------------------------

void real_initialize(Page* page, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database, const gchar* schema,
                     GAsyncReadyCallback callback, gpointer user_data) {
    // Connection, database and schema must all be non-null. A null one logs a critical and returns
    // before the task exists, so the callback is not called.
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    auto* self = SELF(page);
    GTask* task = g_task_new(page, nullptr, callback, user_data);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(real_initialize));
    frame::begin_initialize(page, connection, database, schema);
    // This type implements only the two interfaces named in its definition, so the loader
    // interface has to come from the parent type.
    auto* loader = CORVANE_INTERFACE_CONTRACTS_IMETA_LOADER(self);
    corvane_interface_contracts_imeta_loader_fill_list_store_with_type(loader, self->model_action, 17, TRUE);
    corvane_interface_contracts_imeta_loader_fill_list_store_with_type(loader, self->model_match, 18, TRUE);
    corvane_interface_contracts_imeta_loader_fill_list_store_with_type(loader, self->model_deferrable, 14, TRUE);
    // Holds between zero and two fills: a statement that yields no SQL for a list adds none, and
    // that list stays empty.
    std::vector<frame::SqlFill> fills;
    if (auto statement = adopt(corvane_brennic_contracts_database_iconnection_statement(connection))) {
        corvane::CString schemas(corvane_brennic_contracts_database_istatement_show_table_schemas(statement.get(), database, nullptr));
        corvane::CString tables(corvane_brennic_contracts_database_istatement_show_tables(statement.get(), database, schema, nullptr));
        if (schemas && *schemas.get()) fills.push_back({self->model_schema, schemas.get()});
        if (tables && *tables.get()) fills.push_back({self->model_table, tables.get()});
    }
    // The task goes along with the fills, even when there are none, so completing it is up to the
    // frame. The matching finish function is set in class_init.
    frame::fill_with_sql(page, std::move(fills), task);
}

void real_load(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    frame::load_constraints(page, SELF(page)->selection, object, CORVANE_BRENNIC_META_MODEL_TYPE_META_FOREIGN_KEY);
}

void real_save(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    frame::save_constraints(page, SELF(page)->selection, object, CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FOREIGN);
}

}  // namespace

// Releases what instance init created. model_match and model_deferrable are template children and
// so are not released here. Dropping the hash table also drops its reference to each cached table
// list.
static void finalize(GObject* obj) {
    auto* self = SELF(obj);
    g_clear_object(&self->model_action);
    g_clear_object(&self->model_table);
    g_clear_object(&self->model_schema);
    g_clear_pointer(&self->tables_of_schema, g_hash_table_unref);
    G_OBJECT_CLASS(corvane_interface_objects_postgre_sql_page_foreign_parent_class)->finalize(obj);
}

static void corvane_interface_objects_postgre_sql_page_foreign_class_init(CorvaneInterfaceObjectsPostgreSQLPageForeignClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->finalize = finalize;
    auto* pc = CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(klass);
    pc->initialize = real_initialize;
    pc->initialize_finish = frame::initialize_lists_finish;
    pc->load = real_load;
    pc->save = real_save;

    auto* wc = GTK_WIDGET_CLASS(klass);
    // This sets the template, which GTK requires before children and callbacks are bound, so it
    // must stay above the bindings. The children view_detail, selection and pop_menu_detail are
    // not bound below but are left to this helper.
    frame::class_init_list_page<Self, corvane_interface_objects_postgre_sql_page_foreign_get_type>(
        oc, "/org/gnome/Corvane/gtk/Objects/Table/postgresql/foreign.ui");
// The macro uses one name for both the struct field and the template id, so renaming a field means
// renaming the object in the .ui resource too.
#define CHILD(name) gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsPostgreSQLPageForeign, name)
    CHILD(view_extra);
    CHILD(combo_match);
    CHILD(combo_deferrable);
    CHILD(model_match);
    CHILD(model_deferrable);
#undef CHILD
#define CALLBACK(name) gtk_widget_class_bind_template_callback(wc, name)
    // Both handlers have empty bodies but must stay bound as long as the template names them: GTK
    // cannot build a template whose signal handler it cannot find.
    CALLBACK(combo_match_changed_handler);
    CALLBACK(combo_deferrable_changed_handler);
    CALLBACK(name_setup_handler);
    CALLBACK(columns_local_setup_handler);
    CALLBACK(schema_setup_handler);
    CALLBACK(table_setup_handler);
    CALLBACK(columns_refer_setup_handler);
    CALLBACK(ondelete_setup_handler);
    CALLBACK(onupdate_setup_handler);
    CALLBACK(comment_setup_handler);
#undef CALLBACK
}

static void corvane_interface_objects_postgre_sql_page_foreign_init(Self* self) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    self->model_action = gtk_list_store_new(1, G_TYPE_STRING);
    G_GNUC_END_IGNORE_DEPRECATIONS
    self->model_table = gtk_string_list_new(nullptr);
    self->model_schema = gtk_string_list_new(nullptr);
    // The two destroy functions set the ownership rule for the cache: keys are freed as g_strdup
    // copies, and each list loses one reference when its entry goes.
    self->tables_of_schema = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_object_unref);
    // The lists above are created first, so that no cell set up from the template meets a null
    // model.
    gtk_widget_init_template(GTK_WIDGET(self));
    auto* page = PAGE(self);
    // The template children are null until the template has been initialized, so the two frame
    // calls have to follow it.
    frame::init_list_page(page, self->view_detail, self->selection, self->pop_menu_detail, CORVANE_BRENNIC_META_MODEL_TYPE_META_FOREIGN_KEY);
    frame::connect_detail_pane(page, self->selection, CORVANE_BRENNIC_META_MODEL_TYPE_META_FOREIGN_KEY,
                               {{GTK_WIDGET(self->combo_match), "match-method"},
                                {GTK_WIDGET(self->combo_deferrable), "deferrable", frame::ComboValue::ActiveId}});
}

CorvaneInterfaceObjectsPostgreSQLPageForeign* corvane_interface_objects_postgre_sql_page_foreign_new(void) {
    return SELF(corvane_interface_objects_work_page_construct(CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_PAGE_FOREIGN));
}
