/*
 * Runs the rules tab as a GObject page whose class functions hand most of the work to the shared
 * table_page frame. Initialization fills three choice stores, load puts the table's rules into the
 * list behind the multi-selection, the setup handlers build the cell editors, and save writes the
 * list back through the getter that load used. The detail pane ties two entry rows to the selected
 * rule's condition and commands. The selection is the state these steps share, and the template
 * has to be in place before the frame can wire it up.
 */
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_rule.hpp"

#include <glib/gi18n-lib.h>

#include "Brennic/Meta/meta_rule.hpp"
#include "Common/private.hpp"
#include "Interface/Contracts/ilist_actions.hpp"
#include "Interface/Objects/Table/PostgreSQL/table_page_frame.hpp"
#include "Interface/Objects/Table/itable_page.hpp"

namespace frame = corvane::ui::table_page;
using Self = CorvaneInterfaceObjectsPostgreSQLPageRule;
using Page = CorvaneInterfaceObjectsWorkPage;

// A C++ struct kept in the GObject's private area, so its construction and destruction are called
// by hand, in init and finalize. The template children are borrowed from GTK; the three stores at
// the end carry a reference that finalize drops.
struct CorvaneInterfaceObjectsPostgreSQLPageRulePrivate {
    GtkColumnView* view_detail = nullptr;  // template children
    GtkMultiSelection* selection = nullptr;
    GtkPopoverMenu* pop_menu_detail = nullptr;
    AdwPreferencesGroup* view_extra = nullptr;
    GtkWidget* entry_row_where = nullptr;  // AdwEntryRow
    GtkWidget* entry_row_commands = nullptr;
    GtkListStore* model_event = nullptr;  // the choices of the Event, Do action and Apply cells (owned)
    GtkListStore* model_action = nullptr;
    GtkListStore* model_apply = nullptr;
};

static GtkMultiSelection* selection_of(gpointer page);

G_DEFINE_TYPE_WITH_CODE(CorvaneInterfaceObjectsPostgreSQLPageRule, corvane_interface_objects_postgre_sql_page_rule,
                        CORVANE_INTERFACE_OBJECTS_TYPE_WORK_PAGE, G_ADD_PRIVATE(CorvaneInterfaceObjectsPostgreSQLPageRule)
                        G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_ILIST_ACTIONS, frame::list_actions_init_from<selection_of>)
                        G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_OBJECTS_TYPE_ITABLE_PAGE,
                                              frame::table_page_init<CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_RULE>))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceObjectsPostgreSQLPageRule, corvane_interface_objects_postgre_sql_page_rule)

#define SELF(o) CORVANE_INTERFACE_OBJECTS_POSTGRE_SQL_PAGE_RULE(o)
#define PAGE(o) CORVANE_INTERFACE_OBJECTS_WORK_PAGE(o)

static GtkMultiSelection* selection_of(gpointer page) { return priv(SELF(page))->selection; }

namespace {

// GTK runs a setup handler when it creates a cell, not for each row, and reuses the cell as rows
// scroll by. So the handler passes on the name of a property and no row.
void name_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) { frame::setup_entry(PAGE(self), item, "name"); }
void event_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    // The event cells share this one store, so filling it once in real_initialize serves cells
    // built before and after.
    frame::setup_combo(PAGE(self), item, "event", GTK_TREE_MODEL(priv(self)->model_event));
}
void action_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    frame::setup_combo(PAGE(self), item, "action", GTK_TREE_MODEL(priv(self)->model_action));
}
void enable_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) { frame::setup_switch(PAGE(self), item, "enable"); }
void apply_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    frame::setup_combo(PAGE(self), item, "apply", GTK_TREE_MODEL(priv(self)->model_apply));
}
void comment_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    frame::setup_entry_with_editor(PAGE(self), item, "comment", frame::Editor::Comment, _("Comment"));
}

void button_where_clicked_handler(GtkButton*, Self* self) {
    frame::open_editor(PAGE(self), priv(self)->entry_row_where, frame::Editor::Code, _("Where"));
}
void button_commands_clicked_handler(GtkButton*, Self* self) {
    frame::open_editor(PAGE(self), priv(self)->entry_row_commands, frame::Editor::Code, _("Commands"));
}

void real_initialize(Page* page, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database, const gchar* schema,
                     GAsyncReadyCallback callback, gpointer user_data) {
    // A null argument logs a critical and returns before initialize_lists is reached, so the
    // callback is not run in that case.
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    auto* p = priv(SELF(page));
    // Each pair joins a store with the number of the choice list that fills it. The last argument,
    // which the trigger page uses for its schema names, is empty here.
    frame::initialize_lists(page, connection, database, schema, callback, user_data,
                            {{p->model_event, 55}, {p->model_action, 53}, {p->model_apply, 54}}, {});
}

void real_load(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    frame::load_table_list(page, selection_of(page), object, corvane_brennic_meta_model_meta_table_get_rules,
                           CORVANE_BRENNIC_META_MODEL_TYPE_META_RULE);
}

void real_save(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    frame::save_table_list(page, selection_of(page), object, corvane_brennic_meta_model_meta_table_get_rules);
}

}  // namespace

static void finalize(GObject* obj) {
    auto* p = priv(SELF(obj));
    // The stores go before priv_destroy, which ends the struct holding the pointers;
    // g_clear_object also copes with a store that is null. Chaining up comes last, because the
    // instance is not to be used after it.
    g_clear_object(&p->model_event);
    g_clear_object(&p->model_action);
    g_clear_object(&p->model_apply);
    corvane::priv_destroy(p);
    G_OBJECT_CLASS(corvane_interface_objects_postgre_sql_page_rule_parent_class)->finalize(obj);
}

static void corvane_interface_objects_postgre_sql_page_rule_class_init(CorvaneInterfaceObjectsPostgreSQLPageRuleClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->finalize = finalize;
    auto* pc = CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(klass);
    pc->initialize = real_initialize;
    pc->initialize_finish = frame::initialize_lists_finish;
    pc->load = real_load;
    pc->save = real_save;

    auto* wc = GTK_WIDGET_CLASS(klass);
    // Comes before the binds below, as GTK accepts child and callback bindings only once the class
    // has a template.
    frame::class_init_derivable_list_page<corvane_interface_objects_postgre_sql_page_rule_get_type>(
        oc, "/org/gnome/Corvane/gtk/Objects/Table/postgresql/rule.ui");
#define CHILD(name) gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsPostgreSQLPageRule, name)
    CHILD(view_detail);
    CHILD(selection);
    CHILD(pop_menu_detail);
    CHILD(view_extra);
    CHILD(entry_row_where);
    CHILD(entry_row_commands);
#undef CHILD
#define CALLBACK(name) gtk_widget_class_bind_template_callback(wc, name)
    CALLBACK(button_where_clicked_handler);
    CALLBACK(button_commands_clicked_handler);
    CALLBACK(name_setup_handler);
    CALLBACK(event_setup_handler);
    CALLBACK(action_setup_handler);
    CALLBACK(enable_setup_handler);
    CALLBACK(apply_setup_handler);
    CALLBACK(comment_setup_handler);
#undef CALLBACK
}

static void corvane_interface_objects_postgre_sql_page_rule_init(Self* self) {
    // Has to run before the template is instantiated: GTK stores the child pointers in this
    // struct, and constructing it later would reset them to null.
    auto* p = corvane::priv_construct(priv(self));
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    p->model_event = gtk_list_store_new(1, G_TYPE_STRING);
    p->model_action = gtk_list_store_new(1, G_TYPE_STRING);
    p->model_apply = gtk_list_store_new(1, G_TYPE_STRING);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_widget_init_template(GTK_WIDGET(self));
    auto* page = PAGE(self);
    frame::init_list_page(page, p->view_detail, p->selection, p->pop_menu_detail, CORVANE_BRENNIC_META_MODEL_TYPE_META_RULE);
    // Each pair ties an entry row to a property of the rule type, so the strings have to match
    // that type's property names.
    frame::connect_detail_pane(page, p->selection, CORVANE_BRENNIC_META_MODEL_TYPE_META_RULE,
                               {{p->entry_row_where, "where"}, {p->entry_row_commands, "commands"}});
}

Self* corvane_interface_objects_postgre_sql_page_rule_construct(GType object_type) {
    // An unrelated type is refused with a critical and nullptr. A subtype passes and yields an
    // instance of that subtype, with this page's init run as part of it.
    g_return_val_if_fail(g_type_is_a(object_type, CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_PAGE_RULE), nullptr);
    return SELF(corvane_interface_objects_work_page_construct(object_type));
}

Self* corvane_interface_objects_postgre_sql_page_rule_new(void) {
    return corvane_interface_objects_postgre_sql_page_rule_construct(CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_PAGE_RULE);
}
