#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_rule.hpp"

#include <glib/gi18n-lib.h>

#include "Brennic/Meta/meta_rule.hpp"
#include "Interface/Contracts/ilist_actions.hpp"
#include "Interface/Objects/Table/PostgreSQL/table_page_frame.hpp"
#include "Interface/Objects/Table/itable_page.hpp"

namespace frame = corvane::ui::table_page;
using Self = CorvaneInterfaceObjectsPostgreSQLPageRule;
using Page = CorvaneInterfaceObjectsWorkPage;

G_DEFINE_FINAL_TYPE_WITH_CODE(CorvaneInterfaceObjectsPostgreSQLPageRule, corvane_interface_objects_postgre_sql_page_rule,
                              CORVANE_INTERFACE_OBJECTS_TYPE_WORK_PAGE,
                              G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_ILIST_ACTIONS, frame::list_actions_init<Self>)
                              G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_OBJECTS_TYPE_ITABLE_PAGE,
                                                    frame::table_page_init<CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_RULE>))

#define SELF(o) CORVANE_INTERFACE_OBJECTS_POSTGRE_SQL_PAGE_RULE(o)
#define PAGE(o) CORVANE_INTERFACE_OBJECTS_WORK_PAGE(o)

namespace {

void name_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) { frame::setup_entry(PAGE(self), item, "name"); }
void event_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    frame::setup_combo(PAGE(self), item, "event", GTK_TREE_MODEL(self->model_event));
}
void action_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    frame::setup_combo(PAGE(self), item, "action", GTK_TREE_MODEL(self->model_action));
}
void enable_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) { frame::setup_switch(PAGE(self), item, "enable"); }
void apply_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    frame::setup_combo(PAGE(self), item, "apply", GTK_TREE_MODEL(self->model_apply));
}
void comment_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    frame::setup_entry_with_editor(PAGE(self), item, "comment", frame::Editor::Comment, _("Comment"));
}

void button_where_clicked_handler(GtkButton*, Self* self) {
    frame::open_editor(PAGE(self), self->entry_row_where, frame::Editor::Code, _("Where"));
}
void button_commands_clicked_handler(GtkButton*, Self* self) {
    frame::open_editor(PAGE(self), self->entry_row_commands, frame::Editor::Code, _("Commands"));
}

void real_initialize(Page* page, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database, const gchar* schema,
                     GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    auto* self = SELF(page);
    frame::initialize_lists(page, connection, database, schema, callback, user_data,
                            {{self->model_event, 55}, {self->model_action, 53}, {self->model_apply, 54}}, {});
}

void real_load(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    frame::load_table_list(page, SELF(page)->selection, object, corvane_brennic_meta_model_meta_table_get_rules,
                           CORVANE_BRENNIC_META_MODEL_TYPE_META_RULE);
}

void real_save(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    frame::save_table_list(page, SELF(page)->selection, object, corvane_brennic_meta_model_meta_table_get_rules);
}

}  // namespace

static void finalize(GObject* obj) {
    auto* self = SELF(obj);
    g_clear_object(&self->model_event);
    g_clear_object(&self->model_action);
    g_clear_object(&self->model_apply);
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
    frame::class_init_list_page<Self, corvane_interface_objects_postgre_sql_page_rule_get_type>(
        oc, "/org/gnome/Corvane/gtk/Objects/Table/postgresql/rule.ui");
#define CHILD(name) gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsPostgreSQLPageRule, name)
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
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    self->model_event = gtk_list_store_new(1, G_TYPE_STRING);
    self->model_action = gtk_list_store_new(1, G_TYPE_STRING);
    self->model_apply = gtk_list_store_new(1, G_TYPE_STRING);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_widget_init_template(GTK_WIDGET(self));
    auto* page = PAGE(self);
    frame::init_list_page(page, self->view_detail, self->selection, self->pop_menu_detail, CORVANE_BRENNIC_META_MODEL_TYPE_META_RULE);
    frame::connect_detail_pane(page, self->selection, CORVANE_BRENNIC_META_MODEL_TYPE_META_RULE,
                               {{self->entry_row_where, "where"}, {self->entry_row_commands, "commands"}});
}

CorvaneInterfaceObjectsPostgreSQLPageRule* corvane_interface_objects_postgre_sql_page_rule_new(void) {
    return SELF(corvane_interface_objects_work_page_construct(CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_PAGE_RULE));
}
