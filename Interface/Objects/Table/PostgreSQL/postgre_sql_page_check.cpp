/*
 * Binds the shared table-page frame to CHECK constraints; nearly every function here forwards to a
 * frame helper with a property name, a meta type or an object kind. GTK calls the setup handlers
 * named in the template as it creates cells, and each one says which row property its cell edits.
 * The base page reaches the rest through class pointers: initialize fills the choices, load puts
 * rows into the selection, save writes them back to the table object. The deferrable store is the
 * one state the page manages itself.
 */
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_check.hpp"

#include <glib/gi18n-lib.h>

#include "Brennic/Meta/meta_check.hpp"
#include "Interface/Contracts/ilist_actions.hpp"
#include "Interface/Objects/Table/PostgreSQL/table_page_frame.hpp"
#include "Interface/Objects/Table/itable_page.hpp"

namespace frame = corvane::ui::table_page;
using Self = CorvaneInterfaceObjectsPostgreSQLPageCheck;
using Page = CorvaneInterfaceObjectsWorkPage;

G_DEFINE_FINAL_TYPE_WITH_CODE(CorvaneInterfaceObjectsPostgreSQLPageCheck, corvane_interface_objects_postgre_sql_page_check,
                              CORVANE_INTERFACE_OBJECTS_TYPE_WORK_PAGE,
                              G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_ILIST_ACTIONS, frame::list_actions_init<Self>)
                              G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_OBJECTS_TYPE_ITABLE_PAGE,
                                                    frame::table_page_init<CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_CHECK>))

#define SELF(o) CORVANE_INTERFACE_OBJECTS_POSTGRE_SQL_PAGE_CHECK(o)
#define PAGE(o) CORVANE_INTERFACE_OBJECTS_WORK_PAGE(o)

namespace {

// ---- cells ---------------------------------------------------------------------------------------

void name_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) { frame::setup_entry(PAGE(self), item, "name"); }

void check_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    frame::setup_entry_with_editor(PAGE(self), item, "check", frame::Editor::Code, _("Check expression"));
}

void inherit_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    frame::setup_switch(PAGE(self), item, "no-inherit");
}

// Every cell gets the same store, so the choices filled in by real_initialize serve all rows and
// need no copy per cell.
void deferrable_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    frame::setup_combo(PAGE(self), item, "deferrable", GTK_TREE_MODEL(self->model_deferrable));
}

void comment_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    frame::setup_entry_with_editor(PAGE(self), item, "comment", frame::Editor::Comment, _("Comment"));
}

// ---- WorkPage ------------------------------------------------------------------------------------

void real_initialize(Page* page, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database, const gchar* schema,
                     GAsyncReadyCallback callback, gpointer user_data) {
    // A null argument logs a critical and returns before the frame is reached, so the callback is
    // not called.
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    frame::initialize_lists(page, connection, database, schema, callback, user_data, {{SELF(page)->model_deferrable, 14}}, {});
}

void real_load(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    // Loading picks the rows by their GObject type, while saving names the same constraints by
    // object kind; the two arguments have to stay in step.
    frame::load_constraints(page, SELF(page)->selection, object, CORVANE_BRENNIC_META_MODEL_TYPE_META_CHECK);
}

void real_save(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    frame::save_constraints(page, SELF(page)->selection, object, CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_CHECK);
}

}  // namespace

// Releases the reference taken in init. The parent's finalize comes last because it ends with the
// instance memory being freed.
static void finalize(GObject* obj) {
    g_clear_object(&SELF(obj)->model_deferrable);
    G_OBJECT_CLASS(corvane_interface_objects_postgre_sql_page_check_parent_class)->finalize(obj);
}

static void corvane_interface_objects_postgre_sql_page_check_class_init(CorvaneInterfaceObjectsPostgreSQLPageCheckClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->finalize = finalize;
    auto* pc = CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(klass);
    pc->initialize = real_initialize;
    // The frame starts the asynchronous work in real_initialize, so its own finish function has to
    // be the partner here.
    pc->initialize_finish = frame::initialize_lists_finish;
    pc->load = real_load;
    pc->save = real_save;

    auto* wc = GTK_WIDGET_CLASS(klass);
    frame::class_init_list_page<Self, corvane_interface_objects_postgre_sql_page_check_get_type>(
        oc, "/org/gnome/Corvane/gtk/Objects/Table/postgresql/check.ui");
    // The macro registers each handler under its C name, and the template looks it up by that
    // string: renaming one means changing the ui file too.
    gtk_widget_class_bind_template_callback(wc, name_setup_handler);
    gtk_widget_class_bind_template_callback(wc, check_setup_handler);
    gtk_widget_class_bind_template_callback(wc, inherit_setup_handler);
    gtk_widget_class_bind_template_callback(wc, deferrable_setup_handler);
    gtk_widget_class_bind_template_callback(wc, comment_setup_handler);
}

static void corvane_interface_objects_postgre_sql_page_check_init(Self* self) {
    // Created before the template is built, so that a setup handler run from then on finds a store
    // to show.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    self->model_deferrable = gtk_list_store_new(1, G_TYPE_STRING);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_widget_init_template(GTK_WIDGET(self));
    // Must follow the template's initialisation, which is what sets the three child pointers
    // passed here.
    frame::init_list_page(PAGE(self), self->view_detail, self->selection, self->pop_menu_detail,
                     CORVANE_BRENNIC_META_MODEL_TYPE_META_CHECK);
}

CorvaneInterfaceObjectsPostgreSQLPageCheck* corvane_interface_objects_postgre_sql_page_check_new(void) {
    return SELF(corvane_interface_objects_work_page_construct(CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_PAGE_CHECK));
}
