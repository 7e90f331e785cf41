#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_unique.hpp"

#include <glib/gi18n-lib.h>

#include "Brennic/Meta/meta_unique.hpp"
#include "Interface/Contracts/ilist_actions.hpp"
#include "Interface/Objects/Table/PostgreSQL/table_page_frame.hpp"
#include "Interface/Objects/Table/itable_page.hpp"

namespace frame = corvane::ui::table_page;
using Self = CorvaneInterfaceObjectsPostgreSQLPageUnique;
using Page = CorvaneInterfaceObjectsWorkPage;

G_DEFINE_FINAL_TYPE_WITH_CODE(CorvaneInterfaceObjectsPostgreSQLPageUnique, corvane_interface_objects_postgre_sql_page_unique,
                              CORVANE_INTERFACE_OBJECTS_TYPE_WORK_PAGE,
                              G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_ILIST_ACTIONS, frame::list_actions_init<Self>)
                              G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_OBJECTS_TYPE_ITABLE_PAGE,
                                                    frame::table_page_init<CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_UNIQUE>))

#define SELF(o) CORVANE_INTERFACE_OBJECTS_POSTGRE_SQL_PAGE_UNIQUE(o)
#define PAGE(o) CORVANE_INTERFACE_OBJECTS_WORK_PAGE(o)

namespace {

void name_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) { frame::setup_entry(PAGE(self), item, "name"); }
// The column names as one text, stored as typed; the icon opens the table's columns as a check list.
void columns_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    frame::setup_entry_with_editor(PAGE(self), item, "columns", frame::Editor::Columns, _("Columns"));
}
void comment_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    frame::setup_entry_with_editor(PAGE(self), item, "comment", frame::Editor::Comment, _("Comment"));
}

void button_include_clicked_handler(GtkButton*, Self* self) {
    frame::open_editor(PAGE(self), self->entry_row_include, frame::Editor::Code, _("Include"));
}
void button_with_clicked_handler(GtkButton*, Self* self) {
    frame::open_editor(PAGE(self), self->entry_row_with, frame::Editor::Code, _("Parameters"));
}

void real_initialize(Page* page, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database, const gchar* schema,
                     GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    auto* self = SELF(page);
    frame::initialize_lists(page, connection, database, schema, callback, user_data, {{self->model_deferrable, 14}},
                            {{self->model_tablespace, 70}});
}

void real_load(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    frame::load_constraints(page, SELF(page)->selection, object, CORVANE_BRENNIC_META_MODEL_TYPE_META_UNIQUE);
}

void real_save(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    frame::save_constraints(page, SELF(page)->selection, object, CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_UNIQUE);
}

}  // namespace

static void corvane_interface_objects_postgre_sql_page_unique_class_init(CorvaneInterfaceObjectsPostgreSQLPageUniqueClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    auto* pc = CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(klass);
    pc->initialize = real_initialize;
    pc->initialize_finish = frame::initialize_lists_finish;
    pc->load = real_load;
    pc->save = real_save;

    auto* wc = GTK_WIDGET_CLASS(klass);
    frame::class_init_list_page<Self, corvane_interface_objects_postgre_sql_page_unique_get_type>(
        oc, "/org/gnome/Corvane/gtk/Objects/Table/postgresql/unique.ui");
#define CHILD(name) gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsPostgreSQLPageUnique, name)
    CHILD(view_extra);
    CHILD(combo_tablespace);
    CHILD(combo_deferrable);
    CHILD(entry_row_include);
    CHILD(entry_row_with);
    CHILD(model_tablespace);
    CHILD(model_deferrable);
#undef CHILD
#define CALLBACK(name) gtk_widget_class_bind_template_callback(wc, name)
    CALLBACK(button_include_clicked_handler);
    CALLBACK(button_with_clicked_handler);
    CALLBACK(name_setup_handler);
    CALLBACK(columns_setup_handler);
    CALLBACK(comment_setup_handler);
#undef CALLBACK
}

static void corvane_interface_objects_postgre_sql_page_unique_init(Self* self) {
    gtk_widget_init_template(GTK_WIDGET(self));
    auto* page = PAGE(self);
    frame::init_list_page(page, self->view_detail, self->selection, self->pop_menu_detail, CORVANE_BRENNIC_META_MODEL_TYPE_META_UNIQUE);
    frame::connect_detail_pane(page, self->selection, CORVANE_BRENNIC_META_MODEL_TYPE_META_UNIQUE,
                               {{GTK_WIDGET(self->combo_tablespace), "table-space"},
                                {GTK_WIDGET(self->combo_deferrable), "deferrable"},
                                {self->entry_row_include, "include"},
                                {self->entry_row_with, "with"}});
}

CorvaneInterfaceObjectsPostgreSQLPageUnique* corvane_interface_objects_postgre_sql_page_unique_new(void) {
    return SELF(corvane_interface_objects_work_page_construct(CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_PAGE_UNIQUE));
}
