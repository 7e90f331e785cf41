/*
 * Lets the user edit the exclusion constraints of a PostgreSQL table, one row per constraint, with
 * a detail pane for the selected one. Almost all the work is delegated to the table_page frame;
 * what stays here is the wiring that tells it which models, property names and object kind to use.
 * Instance setup builds the widgets and connects the pane, initialize passes the choice lists to
 * the frame, and load and save then move constraints between the table object and the shared
 * selection model. Cells and detail widgets edit the same constraint objects, addressed by
 * property name.
 */
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_exclude.hpp"

#include <glib/gi18n-lib.h>

#include "Brennic/Meta/meta_exclude.hpp"
#include "Interface/Contracts/ilist_actions.hpp"
#include "Interface/Objects/Table/PostgreSQL/table_page_frame.hpp"
#include "Interface/Objects/Table/itable_page.hpp"

namespace frame = corvane::ui::table_page;
using Self = CorvaneInterfaceObjectsPostgreSQLPageExclude;
using Page = CorvaneInterfaceObjectsWorkPage;

G_DEFINE_FINAL_TYPE_WITH_CODE(CorvaneInterfaceObjectsPostgreSQLPageExclude, corvane_interface_objects_postgre_sql_page_exclude,
                              CORVANE_INTERFACE_OBJECTS_TYPE_WORK_PAGE,
                              G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_ILIST_ACTIONS, frame::list_actions_init<Self>)
                              G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_OBJECTS_TYPE_ITABLE_PAGE,
                                                    frame::table_page_init<CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_EXCLUDE>))

#define SELF(o) CORVANE_INTERFACE_OBJECTS_POSTGRE_SQL_PAGE_EXCLUDE(o)
#define PAGE(o) CORVANE_INTERFACE_OBJECTS_WORK_PAGE(o)

namespace {

// ---- cells ---------------------------------------------------------------------------------------

void name_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) { frame::setup_entry(PAGE(self), item, "name"); }

// Each row's combo is given the same model_method store, so a change to that store shows in every
// row at once.
void method_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    frame::setup_combo(PAGE(self), item, "index-method", GTK_TREE_MODEL(self->model_method));
}

void elements_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    frame::setup_entry_with_editor(PAGE(self), item, "elements", frame::Editor::Elements, _("Columns"));
}

void comment_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    frame::setup_entry_with_editor(PAGE(self), item, "comment", frame::Editor::Comment, _("Comment"));
}

// ---- detail pane ---------------------------------------------------------------------------------

// The detail widgets write through the frame (connected at construction); the template's own
// handlers have nothing left to do.
void combo_tablespace_changed_handler(GtkComboBox*, Self*) {}
// These empty bodies must stay while the template names them: GtkBuilder looks handlers up by
// name, and an unresolved one makes building the template fail.
void combo_deferrable_changed_handler(GtkComboBox*, Self*) {}
void entry_include_changed_handler(GtkEditable*, Self*) {}
void entry_with_changed_handler(GtkEditable*, Self*) {}
void entry_where_changed_handler(GtkEditable*, Self*) {}

// The editor is handed the entry row, not the constraint. The row is the widget tied to "include"
// in the detail pane, so both ways of editing go through one place.
void button_include_clicked_handler(GtkButton*, Self* self) {
    frame::open_editor(PAGE(self), self->entry_row_include, frame::Editor::Code, _("Include"));
}
void button_with_clicked_handler(GtkButton*, Self* self) {
    frame::open_editor(PAGE(self), self->entry_row_with, frame::Editor::Code, _("Parameters"));
}
void button_where_clicked_handler(GtkButton*, Self* self) {
    frame::open_editor(PAGE(self), self->entry_row_where, frame::Editor::Code, _("Where"));
}

// ---- WorkPage ------------------------------------------------------------------------------------

void real_initialize(Page* page, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database, const gchar* schema,
                     GAsyncReadyCallback callback, gpointer user_data) {
    // A failed check logs a critical and returns before the frame is called, so `callback` is not
    // invoked and a caller waiting for it gets no completion.
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    auto* self = SELF(page);
    // Each store is paired with the number of the list it is to hold. model_method goes in here
    // with the template's two stores, although it is created in code.
    frame::initialize_lists(page, connection, database, schema, callback, user_data,
                            {{self->model_method, 25}, {self->model_deferrable, 14}}, {{self->model_tablespace, 70}});
}

void real_load(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    frame::load_constraints(page, SELF(page)->selection, object, CORVANE_BRENNIC_META_MODEL_TYPE_META_EXCLUDE);
}

// Saving identifies the kind by the DB_OBJECT_EXCLUDE constant, the same one given to the
// ITablePage interface, while loading uses the GType of the meta class. The two must keep naming
// the same kind of object.
void real_save(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    frame::save_constraints(page, SELF(page)->selection, object, CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_EXCLUDE);
}

}  // namespace

// Drops the reference taken when the store was created in instance init. The parent's finalize
// comes last because it ends in freeing the instance, after which `self` can't be read.
static void finalize(GObject* obj) {
    g_clear_object(&SELF(obj)->model_method);
    G_OBJECT_CLASS(corvane_interface_objects_postgre_sql_page_exclude_parent_class)->finalize(obj);
}

static void corvane_interface_objects_postgre_sql_page_exclude_class_init(CorvaneInterfaceObjectsPostgreSQLPageExcludeClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->finalize = finalize;
    auto* pc = CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(klass);
    pc->initialize = real_initialize;
    // The finish function must stay the frame's, since real_initialize starts the operation
    // through frame::initialize_lists.
    pc->initialize_finish = frame::initialize_lists_finish;
    pc->load = real_load;
    pc->save = real_save;

    auto* wc = GTK_WIDGET_CLASS(klass);
    // Comes before the bindings below, because GTK wants a class to have its template before
    // children and callbacks are attached to it.
    frame::class_init_list_page<Self, corvane_interface_objects_postgre_sql_page_exclude_get_type>(
        oc, "/org/gnome/Corvane/gtk/Objects/Table/postgresql/exclude.ui");
// The field name doubles as the object id in the .ui resource: CHILD(view_extra) fills
// self->view_extra from the object "view_extra", so rename both together. model_method has no
// entry because it isn't a template object.
#define CHILD(name) gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsPostgreSQLPageExclude, name)
    CHILD(view_extra);
    CHILD(combo_tablespace);
    CHILD(combo_deferrable);
    CHILD(entry_row_include);
    CHILD(entry_row_with);
    CHILD(entry_row_where);
    CHILD(model_tablespace);
    CHILD(model_deferrable);
#undef CHILD
#define CALLBACK(name) gtk_widget_class_bind_template_callback(wc, name)
    CALLBACK(combo_tablespace_changed_handler);
    CALLBACK(combo_deferrable_changed_handler);
    CALLBACK(entry_include_changed_handler);
    CALLBACK(entry_with_changed_handler);
    CALLBACK(entry_where_changed_handler);
    CALLBACK(button_include_clicked_handler);
    CALLBACK(button_with_clicked_handler);
    CALLBACK(button_where_clicked_handler);
    CALLBACK(name_setup_handler);
    CALLBACK(method_setup_handler);
    CALLBACK(elements_setup_handler);
    CALLBACK(comment_setup_handler);
#undef CALLBACK
}

static void corvane_interface_objects_postgre_sql_page_exclude_init(Self* self) {
    // GtkListStore is deprecated in GTK 4, hence the guards. The store has one string column and
    // is created before the template, so method_setup_handler can't meet a NULL model.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    self->model_method = gtk_list_store_new(1, G_TYPE_STRING);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_widget_init_template(GTK_WIDGET(self));
    auto* page = PAGE(self);
    // Must follow gtk_widget_init_template, which sets the child pointers; before it they are
    // still NULL.
    frame::init_list_page(page, self->view_detail, self->selection, self->pop_menu_detail, CORVANE_BRENNIC_META_MODEL_TYPE_META_EXCLUDE);
    // Pairs each detail widget with the property it edits: text typed in entry_row_where, say "a >
    // 0", goes to "where" of the selected constraint. A new detail field needs a pair here as well
    // as its CHILD line.
    frame::connect_detail_pane(page, self->selection, CORVANE_BRENNIC_META_MODEL_TYPE_META_EXCLUDE,
                               {{GTK_WIDGET(self->combo_tablespace), "table-space"},
                                {GTK_WIDGET(self->combo_deferrable), "deferrable"},
                                {self->entry_row_include, "include"},
                                {self->entry_row_with, "with"},
                                {self->entry_row_where, "where"}});
}

CorvaneInterfaceObjectsPostgreSQLPageExclude* corvane_interface_objects_postgre_sql_page_exclude_new(void) {
    return SELF(corvane_interface_objects_work_page_construct(CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_PAGE_EXCLUDE));
}
