/*
 * Edits a table's triggers: a list for the basic settings and a detail pane for the selected
 * trigger. The table_page frame does the loading, saving and cell building, as on the other tabs.
 * Particular to this page are the paired choosers for the function and the referenced table: a
 * change in a schema chooser refills the name list beside it in the background, and a name picked
 * from that list is rewritten as schema.name. Only the name chooser is tied to the trigger, so the
 * schema has to travel inside that text.
 */
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_trigger.hpp"

#include <glib/gi18n-lib.h>

#include "Brennic/Meta/meta_trigger.hpp"
#include "Brennic/Helpers/string_helper.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Contracts/ilist_actions.hpp"
#include "Interface/Contracts/imeta_loader.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Objects/catalog_choices.hpp"
#include "Interface/Objects/Table/PostgreSQL/table_page_frame.hpp"
#include "Interface/Objects/Table/itable_page.hpp"
#include "Interface/Widgets/name_chooser.hpp"

namespace frame = corvane::ui::table_page;
using Self = CorvaneInterfaceObjectsPostgreSQLPageTrigger;
using Page = CorvaneInterfaceObjectsWorkPage;

// Two kinds of ownership meet here. The template children, among them model_deferrable and the
// four string lists, belong to the template; model_time and model_foreach are created in init and
// released in finalize.
struct CorvaneInterfaceObjectsPostgreSQLPageTriggerPrivate {
    GtkColumnView* view_detail = nullptr;  // template children
    GtkMultiSelection* selection = nullptr;
    GtkPopoverMenu* pop_menu_detail = nullptr;
    AdwPreferencesGroup* view_extra = nullptr;
    GtkWidget* entry_row_when = nullptr;  // AdwEntryRow
    GtkWidget* entry_row_arguments = nullptr;
    CorvaneInterfaceWidgetsNameChooser* combo_function_schema = nullptr;
    CorvaneInterfaceWidgetsNameChooser* combo_function_name = nullptr;
    AdwExpanderRow* expander_row_constraint = nullptr;
    GtkComboBox* combo_deferrable = nullptr;
    CorvaneInterfaceWidgetsNameChooser* combo_refer_schema = nullptr;
    CorvaneInterfaceWidgetsNameChooser* combo_refer_table = nullptr;
    GtkListStore* model_deferrable = nullptr;
    GtkStringList* model_function_schema = nullptr;  // the names of the four choosers above
    GtkStringList* model_function_name = nullptr;
    GtkStringList* model_refer_schema = nullptr;
    GtkStringList* model_refer_table = nullptr;
    bool qualifying = false;  // a pick is being shown as "schema.name"
    GtkListStore* model_time = nullptr;  // the choices of the Fire Time and For each cells (owned)
    GtkListStore* model_foreach = nullptr;
};

static GtkMultiSelection* selection_of(gpointer page);

G_DEFINE_TYPE_WITH_CODE(CorvaneInterfaceObjectsPostgreSQLPageTrigger, corvane_interface_objects_postgre_sql_page_trigger,
                        CORVANE_INTERFACE_OBJECTS_TYPE_WORK_PAGE, G_ADD_PRIVATE(CorvaneInterfaceObjectsPostgreSQLPageTrigger)
                        G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_ILIST_ACTIONS, frame::list_actions_init_from<selection_of>)
                        G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_OBJECTS_TYPE_ITABLE_PAGE,
                                              frame::table_page_init<CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TRIGGER>))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceObjectsPostgreSQLPageTrigger, corvane_interface_objects_postgre_sql_page_trigger)

#define SELF(o) CORVANE_INTERFACE_OBJECTS_POSTGRE_SQL_PAGE_TRIGGER(o)
#define PAGE(o) CORVANE_INTERFACE_OBJECTS_WORK_PAGE(o)

static GtkMultiSelection* selection_of(gpointer page) { return priv(SELF(page))->selection; }

namespace {

// ---- cells ---------------------------------------------------------------------------------------

void name_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) { frame::setup_entry(PAGE(self), item, "name"); }
void foreach_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    frame::setup_combo(PAGE(self), item, "for-each", GTK_TREE_MODEL(priv(self)->model_foreach));
}
void time_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    frame::setup_combo(PAGE(self), item, "timing", GTK_TREE_MODEL(priv(self)->model_time));
}
// Each event switch stands for one word of the trigger's event set.
void insert_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    // The four event cells of a row work on the same "event" property and differ just in the word.
    // A trigger whose set holds INSERT and DELETE shows those two switches on and the other two
    // off.
    frame::setup_word_switch(PAGE(self), item, "event", "INSERT");
}
void update_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    frame::setup_word_switch(PAGE(self), item, "event", "UPDATE");
}
void delete_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    frame::setup_word_switch(PAGE(self), item, "event", "DELETE");
}
void truncate_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    frame::setup_word_switch(PAGE(self), item, "event", "TRUNCATE");
}
void columns_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    frame::setup_entry_with_editor(PAGE(self), item, "columns", frame::Editor::Columns, _("Columns"));
}
void enable_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) { frame::setup_switch(PAGE(self), item, "enable"); }
void comment_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    frame::setup_entry_with_editor(PAGE(self), item, "comment", frame::Editor::Comment, _("Comment"));
}

// ---- detail pane ---------------------------------------------------------------------------------

void button_when_clicked_handler(GtkButton*, Self* self) {
    frame::open_editor(PAGE(self), priv(self)->entry_row_when, frame::Editor::Code, _("When"));
}
void button_arguments_clicked_handler(GtkButton*, Self* self) {
    frame::open_editor(PAGE(self), priv(self)->entry_row_arguments, frame::Editor::Code, _("Arguments"));
}

using Chooser = CorvaneInterfaceWidgetsNameChooser;
// Gives the caller its own copy of the text, so qualify_pick can go on using both names while it
// changes the chooser they came from.
std::string value_of(Chooser* chooser) { return corvane_interface_widgets_name_chooser_get_value(chooser); }

// Fills `list` with what the inspector's query `kind` lists for the schema named in `chooser`, read
// off the main thread (the chooser's entry is typed into meanwhile, and each keystroke's list
// replaces the one before). The name reaches the query as a quoted literal, whatever the user typed.
void fill_for_schema(Self* self, Chooser* chooser, guint kind, GtkStringList* list, const char* failure) {
    auto* page = PAGE(self);
    auto* connection = corvane_interface_objects_work_page_get_connection(page);
    std::string sql = frame::support_sql(page, kind);
    // Without a connection, or without a query of this kind, the list is left as it was and no
    // message appears.
    if (!connection || sql.empty()) return;
    auto statement = corvane::adopt(corvane_brennic_contracts_database_iconnection_statement(connection));
    if (!statement) return;
    // The statement is made just to pack the name as a string value; it is not executed.
    corvane::CString literal(corvane_brennic_contracts_database_istatement_pack_value(statement.get(), CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING,
                                                                                    value_of(chooser).c_str()));
    // For the schema sales, a query ending in = %s would end in = 'sales'. Only the first
    // placeholder is replaced, a query without one runs unchanged, and a null literal is replaced
    // by an empty one so that the SQL stays well formed. Replacing text instead of formatting it
    // leaves other percent signs, such as those of a LIKE pattern, alone.
    if (auto at = sql.find("%s"); at != std::string::npos) sql.replace(at, 2, corvane::str_or(literal.get(), "''"));
    // The answer may come after this function has returned, so the callback holds its own
    // reference to the page and its own copy of the message format.
    corvane::ui::choices::fill(list, connection, {sql, 0}, TRUE, [page = corvane::retain(GTK_WIDGET(self)), failure = std::string(failure)](const GError* error) {
        // A page taken out of its window while the query ran has no root, so there is nowhere to
        // show the error and it is dropped.
        if (!error || !gtk_widget_get_root(page.get())) return;
        // The format takes exactly one string, so a translation of it has to keep its single %s.
        corvane::CString text(g_strdup_printf(failure.c_str(), corvane::CString(corvane_brennic_helpers_string_helper_sentence(error->message)).get()));
        corvane_interface_dialogs_message_box_error(page.get(), text.get(), "");
    });
}

// A name as the catalogue writes it: bare when it needs no quotes.
std::string identifier(const std::string& name) {
    // An upper-case letter, a space, a leading digit or a non-ASCII byte forces quotes: orders
    // stays orders, Orders becomes "Orders" and 2nd_run becomes "2nd_run". An empty name is quoted
    // as well.
    bool plain = !name.empty() && !g_ascii_isdigit(name[0]);
    for (char c : name) plain = plain && (g_ascii_islower(c) || g_ascii_isdigit(c) || c == '_');
    if (plain) return name;
    std::string out = "\"";
    // A quote inside the name is doubled, so a"b comes out as "a""b". Going byte by byte keeps
    // UTF-8 intact, as no byte of a multi-byte character equals a quote.
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// A function or table picked from the list of a chosen schema is that schema's: the chooser shows
// it as "schema.name", as a loaded trigger shows its function, so the schema is not lost to the
// search path.
void qualify_pick(Self* self, Chooser* chooser, Chooser* schema) {
    auto* p = priv(self);
    std::string space = value_of(schema), name = value_of(chooser);
    // Typed text is left alone, since only a pick from the list is known to belong to the schema,
    // and without a schema there is nothing to prefix. The flag ends the second round if set_value
    // reports a change of its own: otherwise public.audit would be taken for one name and turn
    // into public."public.audit".
    if (p->qualifying || !corvane_interface_widgets_name_chooser_is_picking(chooser) || space.empty() || name.empty()) return;
    p->qualifying = true;
    // With the schema Sales and the table orders the chooser ends up showing "Sales".orders. Each
    // part is quoted by itself, so the dot between them remains a separator.
    corvane_interface_widgets_name_chooser_set_value(chooser, (identifier(space) + "." + identifier(name)).c_str());
    p->qualifying = false;
}

// Runs on typing as well as on picking, as both change the text; qualify_pick tells the two apart.
void function_picked(Chooser* chooser, Self* self) { qualify_pick(self, chooser, priv(self)->combo_function_schema); }
void table_picked(Chooser* chooser, Self* self) { qualify_pick(self, chooser, priv(self)->combo_refer_schema); }

void combo_function_schema_changed_handler(Chooser* chooser, Self* self) {
    // Here chooser is the schema chooser that sent the signal, while the list being refilled
    // belongs to the name chooser beside it. The number selects the query.
    fill_for_schema(self, chooser, 46, priv(self)->model_function_name, _("Failed to load function: %s"));
}
void combo_refer_schema_changed_handler(Chooser* chooser, Self* self) {
    fill_for_schema(self, chooser, 64, priv(self)->model_refer_table, _("Failed to load table: %s"));
}

// ---- WorkPage ------------------------------------------------------------------------------------

void real_initialize(Page* page, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database, const gchar* schema,
                     GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    auto* p = priv(SELF(page));
    // Both schema lists are filled with number 65 yet stay separate models, one for each schema
    // chooser. The function and table lists are not filled here; they wait for a change in their
    // schema chooser.
    frame::initialize_lists(page, connection, database, schema, callback, user_data,
                            {{p->model_time, 79}, {p->model_foreach, 82}, {p->model_deferrable, 14}},
                            {{p->model_function_schema, 65}, {p->model_refer_schema, 65}});
}

void real_load(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    frame::load_table_list(page, selection_of(page), object, corvane_brennic_meta_model_meta_table_get_triggers,
                           CORVANE_BRENNIC_META_MODEL_TYPE_META_TRIGGER);
}

void real_save(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    frame::save_table_list(page, selection_of(page), object, corvane_brennic_meta_model_meta_table_get_triggers);
}

}  // namespace

static void finalize(GObject* obj) {
    auto* p = priv(SELF(obj));
    // Only the stores created in init are released here. An extra unref on a model bound from the
    // template would take away a reference that this page does not own.
    g_clear_object(&p->model_time);
    g_clear_object(&p->model_foreach);
    corvane::priv_destroy(p);
    G_OBJECT_CLASS(corvane_interface_objects_postgre_sql_page_trigger_parent_class)->finalize(obj);
}

static void corvane_interface_objects_postgre_sql_page_trigger_class_init(CorvaneInterfaceObjectsPostgreSQLPageTriggerClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->finalize = finalize;
    auto* pc = CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(klass);
    pc->initialize = real_initialize;
    pc->initialize_finish = frame::initialize_lists_finish;
    pc->load = real_load;
    pc->save = real_save;

    auto* wc = GTK_WIDGET_CLASS(klass);
    // Registers the chooser type before the template is parsed. The builder looks types up by
    // name, and a type that nothing has used yet may still be unknown to it.
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_NAME_CHOOSER);
    frame::class_init_derivable_list_page<corvane_interface_objects_postgre_sql_page_trigger_get_type>(
        oc, "/org/gnome/Corvane/gtk/Objects/Table/postgresql/trigger.ui");
// The field name doubles as the object id in the .ui file, so renaming one without the other
// breaks the binding.
#define CHILD(name) gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsPostgreSQLPageTrigger, name)
    CHILD(view_detail);
    CHILD(selection);
    CHILD(pop_menu_detail);
    CHILD(view_extra);
    CHILD(entry_row_when);
    CHILD(entry_row_arguments);
    CHILD(combo_function_schema);
    CHILD(combo_function_name);
    CHILD(expander_row_constraint);
    CHILD(combo_deferrable);
    CHILD(combo_refer_schema);
    CHILD(combo_refer_table);
    CHILD(model_deferrable);
    CHILD(model_function_schema);
    CHILD(model_function_name);
    CHILD(model_refer_schema);
    CHILD(model_refer_table);
#undef CHILD
// Handlers are registered under their function name, which is the name the .ui file has to use for
// them.
#define CALLBACK(name) gtk_widget_class_bind_template_callback(wc, name)
    CALLBACK(button_when_clicked_handler);
    CALLBACK(button_arguments_clicked_handler);
    CALLBACK(combo_function_schema_changed_handler);
    CALLBACK(combo_refer_schema_changed_handler);
    CALLBACK(name_setup_handler);
    CALLBACK(foreach_setup_handler);
    CALLBACK(time_setup_handler);
    CALLBACK(insert_setup_handler);
    CALLBACK(update_setup_handler);
    CALLBACK(delete_setup_handler);
    CALLBACK(truncate_setup_handler);
    CALLBACK(columns_setup_handler);
    CALLBACK(enable_setup_handler);
    CALLBACK(comment_setup_handler);
#undef CALLBACK
}

static void corvane_interface_objects_postgre_sql_page_trigger_init(Self* self) {
    // Precedes both the stores and the template, since each of them writes pointers into this
    // struct.
    auto* p = corvane::priv_construct(priv(self));
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    p->model_time = gtk_list_store_new(1, G_TYPE_STRING);
    p->model_foreach = gtk_list_store_new(1, G_TYPE_STRING);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_widget_init_template(GTK_WIDGET(self));
    auto* page = PAGE(self);
    frame::init_list_page(page, p->view_detail, p->selection, p->pop_menu_detail, CORVANE_BRENNIC_META_MODEL_TYPE_META_TRIGGER);
    // Connected before the detail pane, as they always were: on a pick they run first.
    g_signal_connect(p->combo_function_name, "changed", G_CALLBACK(function_picked), self);
    g_signal_connect(p->combo_refer_table, "changed", G_CALLBACK(table_picked), self);
    // Ties "function" and "refer-table" to the name choosers alone. GObject runs handlers in the
    // order they were connected, so with function_picked and table_picked ahead, the pane's
    // handler finds the text already qualified.
    frame::connect_detail_pane(page, p->selection, CORVANE_BRENNIC_META_MODEL_TYPE_META_TRIGGER,
                               {{p->entry_row_when, "when"},
                                {p->entry_row_arguments, "arguments"},
                                {GTK_WIDGET(p->combo_function_name), "function"},
                                {GTK_WIDGET(p->combo_deferrable), "deferrable"},
                                {GTK_WIDGET(p->combo_refer_table), "refer-table"}});
}

Self* corvane_interface_objects_postgre_sql_page_trigger_construct(GType object_type) {
    g_return_val_if_fail(g_type_is_a(object_type, CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_PAGE_TRIGGER), nullptr);
    return SELF(corvane_interface_objects_work_page_construct(object_type));
}

Self* corvane_interface_objects_postgre_sql_page_trigger_new(void) {
    return corvane_interface_objects_postgre_sql_page_trigger_construct(CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_PAGE_TRIGGER);
}
