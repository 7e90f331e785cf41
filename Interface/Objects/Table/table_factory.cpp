#include "Interface/Objects/Table/table_factory.hpp"

#include <glib/gi18n-lib.h>

#include "Interface/Helpers/tab_ui_helper.hpp"
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_check.hpp"
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_column.hpp"
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_exclude.hpp"
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_foreign.hpp"
#include "Interface/Objects/comment_page.hpp"

struct _CorvaneInterfaceObjectsTableFactory {
    GObject parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceObjectsTableFactory, corvane_interface_objects_table_factory, G_TYPE_OBJECT)

static void corvane_interface_objects_table_factory_class_init(CorvaneInterfaceObjectsTableFactoryClass*) {}
static void corvane_interface_objects_table_factory_init(CorvaneInterfaceObjectsTableFactory*) {}

namespace {

struct PageKind {
    const char* title;  // translated when the tab is made
    const char* icon;
    GtkWidget* (*make)();
};

template <typename T, T* (*New)()> GtkWidget* make() { return GTK_WIDGET(New()); }

// The PostgreSQL tabs in their order.
const PageKind kPostgreSQL[] = {
    {N_("Columns"), "corvane-object-column",
     make<CorvaneInterfaceObjectsPostgreSQLPageColumn, corvane_interface_objects_postgre_sql_page_column_new>},
    {N_("Foreign keys"), "corvane-object-foreign",
     make<CorvaneInterfaceObjectsPostgreSQLPageForeign, corvane_interface_objects_postgre_sql_page_foreign_new>},
    {N_("Checks"), "corvane-object-check",
     make<CorvaneInterfaceObjectsPostgreSQLPageCheck, corvane_interface_objects_postgre_sql_page_check_new>},
    {N_("Excludes"), "corvane-object-exclude",
     make<CorvaneInterfaceObjectsPostgreSQLPageExclude, corvane_interface_objects_postgre_sql_page_exclude_new>},
    {N_("Comment"), "corvane-object-comment", make<CorvaneInterfaceObjectsCommentPage, corvane_interface_objects_comment_page_new>},
};

}  // namespace

void corvane_interface_objects_table_factory_build_pages(GtkNotebook* books, const gchar* vendor) {
    g_return_if_fail(GTK_IS_NOTEBOOK(books));
    g_return_if_fail(vendor != NULL);
    if (g_intern_string(vendor) == g_intern_static_string("PostgreSQL")) {
        int position = 0;
        for (const auto& kind : kPostgreSQL) {
            GtkWidget* tab = corvane_interface_helpers_tab_ui_helper_create_tab_widget(_(kind.title), kind.icon);
            gtk_notebook_insert_page(books, kind.make(), tab, position++);
        }
    }
    g_object_set(books, "page", 0, nullptr);
}
