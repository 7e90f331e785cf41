/*
 * Edits the unique constraints of a table, one row each, with table space, deferrability, included
 * columns and parameters in a detail pane for the selected row. The table_page frame does the
 * work: it fills the two choice stores, loads and saves the rows, and ties the pane to the
 * selection. Unlike the rule and trigger pages, this one names a kind of constraint to load and
 * save instead of passing a list getter. Its finish step is also a public function, which the
 * class slot calls.
 */
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_unique.hpp"

#include <glib/gi18n-lib.h>

#include "Brennic/Meta/meta_unique.hpp"
#include "Common/private.hpp"
#include "Interface/Contracts/ilist_actions.hpp"
#include "Interface/Objects/Table/PostgreSQL/table_page_frame.hpp"
#include "Interface/Objects/Table/itable_page.hpp"

namespace frame = corvane::ui::table_page;
using Self = CorvaneInterfaceObjectsPostgreSQLPageUnique;
using Page = CorvaneInterfaceObjectsWorkPage;

// Nothing here is owned: the pointers, the two stores included, are bound from the template. That
// is why finalize clears none of them.
struct CorvaneInterfaceObjectsPostgreSQLPageUniquePrivate {
    GtkColumnView* view_detail = nullptr;  // template children
    GtkMultiSelection* selection = nullptr;
    GtkPopoverMenu* pop_menu_detail = nullptr;
    AdwPreferencesGroup* view_extra = nullptr;
    GtkComboBox* combo_tablespace = nullptr;
    GtkComboBox* combo_deferrable = nullptr;
    GtkWidget* entry_row_include = nullptr;  // AdwEntryRow
    GtkWidget* entry_row_with = nullptr;
    GtkListStore* model_tablespace = nullptr;
    GtkListStore* model_deferrable = nullptr;
};

// Declared ahead because the type definition takes it as a template argument, while its body needs
// priv(), which is set up only after that definition.
static GtkMultiSelection* selection_of(gpointer page);

// Frame templates fill in both interfaces: the list actions reach the rows through selection_of,
// and the table page interface gets the unique kind as a compile-time constant.
G_DEFINE_TYPE_WITH_CODE(CorvaneInterfaceObjectsPostgreSQLPageUnique, corvane_interface_objects_postgre_sql_page_unique,
                        CORVANE_INTERFACE_OBJECTS_TYPE_WORK_PAGE, G_ADD_PRIVATE(CorvaneInterfaceObjectsPostgreSQLPageUnique)
                        G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_ILIST_ACTIONS, frame::list_actions_init_from<selection_of>)
                        G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_OBJECTS_TYPE_ITABLE_PAGE,
                                              frame::table_page_init<CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_UNIQUE>))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceObjectsPostgreSQLPageUnique, corvane_interface_objects_postgre_sql_page_unique)

#define SELF(o) CORVANE_INTERFACE_OBJECTS_POSTGRE_SQL_PAGE_UNIQUE(o)
#define PAGE(o) CORVANE_INTERFACE_OBJECTS_WORK_PAGE(o)

static GtkMultiSelection* selection_of(gpointer page) { return priv(SELF(page))->selection; }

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
    // The editor is given the entry row, not the constraint; that row is what connect_detail_pane
    // ties to "include".
    frame::open_editor(PAGE(self), priv(self)->entry_row_include, frame::Editor::Code, _("Include"));
}
void button_with_clicked_handler(GtkButton*, Self* self) {
    frame::open_editor(PAGE(self), priv(self)->entry_row_with, frame::Editor::Code, _("Parameters"));
}

void real_initialize(Page* page, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database, const gchar* schema,
                     GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    auto* p = priv(SELF(page));
    // The deferrable choices use number 14, as on the trigger page. Table spaces go into the
    // second list, the one that page uses for its schema names.
    frame::initialize_lists(page, connection, database, schema, callback, user_data, {{p->model_deferrable, 14}},
                            {{p->model_tablespace, 70}});
}

void real_load(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    // The kind is named by its GType here and by its object kind in real_save. Both have to mean
    // unique, or the page would show constraints of one kind and save them as another.
    frame::load_constraints(page, selection_of(page), object, CORVANE_BRENNIC_META_MODEL_TYPE_META_UNIQUE);
}

void real_save(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    frame::save_constraints(page, selection_of(page), object, CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_UNIQUE);
}

void real_initialize_finish(Page* page, GAsyncResult* result) {
    corvane_interface_objects_postgre_sql_page_unique_initialize_finish(SELF(page), result);
}

}  // namespace

static void finalize(GObject* obj) {
    // Comes before chaining up, while the instance memory that holds the struct still exists.
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_interface_objects_postgre_sql_page_unique_parent_class)->finalize(obj);
}

static void corvane_interface_objects_postgre_sql_page_unique_class_init(CorvaneInterfaceObjectsPostgreSQLPageUniqueClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->finalize = finalize;
    auto* pc = CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(klass);
    pc->initialize = real_initialize;
    pc->initialize_finish = real_initialize_finish;
    pc->load = real_load;
    pc->save = real_save;

    auto* wc = GTK_WIDGET_CLASS(klass);
    // The get_type function is passed as a template argument and the .ui path as a plain one. The
    // template has to be set before the binds that follow.
    frame::class_init_derivable_list_page<corvane_interface_objects_postgre_sql_page_unique_get_type>(
        oc, "/org/gnome/Corvane/gtk/Objects/Table/postgresql/unique.ui");
#define CHILD(name) gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsPostgreSQLPageUnique, name)
    CHILD(view_detail);
    CHILD(selection);
    CHILD(pop_menu_detail);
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
    // Constructed first, so that the pointers GTK writes while building the template are not wiped
    // afterwards.
    auto* p = corvane::priv_construct(priv(self));
    gtk_widget_init_template(GTK_WIDGET(self));
    auto* page = PAGE(self);
    frame::init_list_page(page, p->view_detail, p->selection, p->pop_menu_detail, CORVANE_BRENNIC_META_MODEL_TYPE_META_UNIQUE);
    // The stores are not passed: each combo box is tied to its property, and its choices come from
    // the model filled in real_initialize.
    frame::connect_detail_pane(page, p->selection, CORVANE_BRENNIC_META_MODEL_TYPE_META_UNIQUE,
                               {{GTK_WIDGET(p->combo_tablespace), "table-space"},
                                {GTK_WIDGET(p->combo_deferrable), "deferrable"},
                                {p->entry_row_include, "include"},
                                {p->entry_row_with, "with"}});
}

Self* corvane_interface_objects_postgre_sql_page_unique_construct(GType object_type) {
    // Guards the cast below: an instance of an unrelated type would not be this page, so such a
    // type gives nullptr instead.
    g_return_val_if_fail(g_type_is_a(object_type, CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_PAGE_UNIQUE), nullptr);
    return SELF(corvane_interface_objects_work_page_construct(object_type));
}

Self* corvane_interface_objects_postgre_sql_page_unique_new(void) {
    return corvane_interface_objects_postgre_sql_page_unique_construct(CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_PAGE_UNIQUE);
}

void corvane_interface_objects_postgre_sql_page_unique_initialize_finish(Self* self, GAsyncResult* result) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_POSTGRE_SQL_PAGE_UNIQUE(self));
    // Calls the frame directly and not the class slot, because that slot leads back to this
    // function and the two would call each other without end.
    frame::initialize_lists_finish(PAGE(self), result);
}
