/*
 * Builds the design tabs of a table editor's notebook from one static list of title, icon and
 * constructor, whose order is the tab order. A caller either has the whole list inserted in one
 * call, or asks for the count and then adds the tabs one at a time, from index 0 upwards. Both
 * ways put the new tabs ahead of those the notebook already holds and end up showing the first
 * one. Nothing is kept between calls: the caller carries the next index, and the notebook owns the
 * pages.
 */
#include "Interface/Objects/Table/table_factory.hpp"

#include <glib/gi18n-lib.h>
#include <vector>

#include "Interface/Helpers/tab_ui_helper.hpp"
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_check.hpp"
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_column.hpp"
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_exclude.hpp"
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_foreign.hpp"
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_index.hpp"
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_option.hpp"
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_rule.hpp"
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_trigger.hpp"
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_unique.hpp"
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
    // A plain function pointer, so the list is constant data and no widget exists until a tab is
    // wanted.
    GtkWidget* (*make)();
};

// Gives constructors with different return types one signature. New is a template argument, so
// each instance is an ordinary function that fits PageKind::make.
template <typename T, T* (*New)()> GtkWidget* make() { return GTK_WIDGET(New()); }

// The PostgreSQL tabs in their order.
const PageKind kPostgreSQL[] = {
    {N_("Columns"), "corvane-object-column",
     make<CorvaneInterfaceObjectsPostgreSQLPageColumn, corvane_interface_objects_postgre_sql_page_column_new>},
    {N_("Indexes"), "corvane-object-index",
     make<CorvaneInterfaceObjectsPostgreSQLPageIndex, corvane_interface_objects_postgre_sql_page_index_new>},
    {N_("Foreign keys"), "corvane-object-foreign",
     make<CorvaneInterfaceObjectsPostgreSQLPageForeign, corvane_interface_objects_postgre_sql_page_foreign_new>},
    {N_("Uniques"), "corvane-object-unique",
     make<CorvaneInterfaceObjectsPostgreSQLPageUnique, corvane_interface_objects_postgre_sql_page_unique_new>},
    {N_("Checks"), "corvane-object-check",
     make<CorvaneInterfaceObjectsPostgreSQLPageCheck, corvane_interface_objects_postgre_sql_page_check_new>},
    {N_("Excludes"), "corvane-object-exclude",
     make<CorvaneInterfaceObjectsPostgreSQLPageExclude, corvane_interface_objects_postgre_sql_page_exclude_new>},
    {N_("Rules"), "corvane-object-rule", make<CorvaneInterfaceObjectsPostgreSQLPageRule, corvane_interface_objects_postgre_sql_page_rule_new>},
    {N_("Triggers"), "corvane-object-trigger",
     make<CorvaneInterfaceObjectsPostgreSQLPageTrigger, corvane_interface_objects_postgre_sql_page_trigger_new>},
    {N_("Options"), "corvane-object-option",
     make<CorvaneInterfaceObjectsPostgreSQLPageOption, corvane_interface_objects_postgre_sql_page_option_new>},
    {N_("Comment"), "corvane-object-comment", make<CorvaneInterfaceObjectsCommentPage, corvane_interface_objects_comment_page_new>},
};

}  // namespace

namespace {

// A tab taken out of a notebook with what its page says of it.
struct Detached {
    // The reference keeps the page alive once the notebook drops its own on removal.
    GtkWidget* child;  // referenced
    GtkWidget* tab;    // referenced
    gboolean expand, reorderable, detachable;
};

// GTK 4.8 asks a notebook that is in no window yet for the window's focus when it switches from one
// tab to another, which fails with a critical. While the notebook is outside a window its tabs are
// taken out first, so that the first new tab is the one a notebook without tabs shows, and put back
// after the new ones.
std::vector<Detached> detach_tabs(GtkNotebook* books) {
    std::vector<Detached> out;
    // Inside a window the result is empty, and attach_tabs then has nothing to do.
    if (gtk_widget_get_root(GTK_WIDGET(books))) return out;
    // Taking page 0 until none is left keeps the tabs in their order.
    while (gtk_notebook_get_n_pages(books) > 0) {
        GtkWidget* child = gtk_notebook_get_nth_page(books, 0);
        GtkNotebookPage* page = gtk_notebook_get_page(books, child);
        Detached d{GTK_WIDGET(g_object_ref(child)), nullptr, FALSE, FALSE, FALSE};
        // NULL when no label was set; appending with NULL gives the default label again.
        if (GtkWidget* tab = gtk_notebook_get_tab_label(books, child)) d.tab = GTK_WIDGET(g_object_ref(tab));
        // These settings belong to the notebook's page object, not to the child, so they are read
        // before the removal discards it.
        g_object_get(page, "tab-expand", &d.expand, "reorderable", &d.reorderable, "detachable", &d.detachable, nullptr);
        gtk_notebook_remove_page(books, 0);
        out.push_back(d);
    }
    return out;
}

void attach_tabs(GtkNotebook* books, std::vector<Detached>& tabs) {
    for (auto& d : tabs) {
        gtk_notebook_append_page(books, d.child, d.tab);
        g_object_set(gtk_notebook_get_page(books, d.child), "tab-expand", d.expand, "reorderable", d.reorderable, "detachable",
                     d.detachable, nullptr);
        // The notebook holds its own references by now. The pointers in `tabs` are given up here,
        // so a vector can be attached only once.
        g_object_unref(d.child);
        if (d.tab) g_object_unref(d.tab);
    }
}

}  // namespace

namespace {

// Equal strings intern to the same pointer, so this compares the text, case included: "postgresql"
// does not match.
bool is_postgresql(const gchar* vendor) { return g_intern_string(vendor) == g_intern_static_string("PostgreSQL"); }

// The returned child is borrowed; the notebook owns it.
GtkWidget* insert_page(GtkNotebook* books, const PageKind& kind, int position) {
    GtkWidget* tab = corvane_interface_helpers_tab_ui_helper_create_tab_widget(_(kind.title), kind.icon);
    GtkWidget* child = kind.make();
    gtk_notebook_insert_page(books, child, tab, position);
    return child;
}

}  // namespace

void corvane_interface_objects_table_factory_build_pages(GtkNotebook* books, const gchar* vendor) {
    g_return_if_fail(GTK_IS_NOTEBOOK(books));
    g_return_if_fail(vendor != NULL);
    if (is_postgresql(vendor)) {
        auto tabs = detach_tabs(books);
        int position = 0;
        // With one tab there before, the ten new ones take positions 0 to 9 and the old one ends
        // at 10.
        for (const auto& kind : kPostgreSQL) insert_page(books, kind, position++);
        attach_tabs(books, tabs);
    }
    // In a window the notebook keeps showing its old tab, whose index grows as others go in before
    // it, so the first must be chosen explicitly.
    if (gtk_notebook_get_current_page(books) != 0) g_object_set(books, "page", 0, nullptr);
}

guint corvane_interface_objects_table_factory_count_pages(const gchar* vendor) {
    g_return_val_if_fail(vendor != NULL, 0);
    return is_postgresql(vendor) ? G_N_ELEMENTS(kPostgreSQL) : 0;
}

GtkWidget* corvane_interface_objects_table_factory_build_page(GtkNotebook* books, const gchar* vendor, guint index) {
    g_return_val_if_fail(GTK_IS_NOTEBOOK(books), nullptr);
    g_return_val_if_fail(vendor != NULL, nullptr);
    // An unknown vendor counts 0 tabs, so every index is refused here.
    if (index >= corvane_interface_objects_table_factory_count_pages(vendor)) return nullptr;
    // With tab 0 in place the notebook already shows a tab, and an insertion does not switch it,
    // so nothing is detached. Index 3 puts Uniques behind Columns, Indexes and Foreign keys.
    if (index > 0) return insert_page(books, kPostgreSQL[index], int(index));
    auto tabs = detach_tabs(books);
    GtkWidget* child = insert_page(books, kPostgreSQL[0], 0);
    attach_tabs(books, tabs);
    if (gtk_notebook_get_current_page(books) != 0) g_object_set(books, "page", 0, nullptr);
    return child;
}
