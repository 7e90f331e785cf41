// The database editor in the running program works on the database it edits, wherever the object
// tree goes: opened on one database, with the tree then moved to another, a comment saved and then an
// extension ticked and saved land in its own database only (checked in both); an editor opened on
// the other database while the tree stands on the first one shows that database's extensions.
#include "tests/Interface/tree_workspace.hpp"

#include "Interface/Objects/Database/database_advanced_postgre_sql.hpp"
#include "Interface/Objects/Database/database_view.hpp"
#include "Interface/Objects/Database/postgre_sql_extension.hpp"
#include "Interface/Objects/comment_page.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using Extension = CorvaneInterfaceObjectsPostgreSQLExtension;
using View = CorvaneInterfaceObjectsDatabaseView;

constexpr int kOutcome = 120000;

View* as_view(GtkWidget* page) { return CORVANE_INTERFACE_OBJECTS_DATABASE_VIEW(page); }

GtkWidget* tab(GtkWidget* page, GType type) {
    GtkNotebook* book = as_view(page)->book_main;
    for (int i = 0; i < gtk_notebook_get_n_pages(book); i++)
        if (G_TYPE_CHECK_INSTANCE_TYPE(gtk_notebook_get_nth_page(book, i), type)) return gtk_notebook_get_nth_page(book, i);
    return nullptr;
}

// The row of `extension` on the editor's extensions page (the first, for several versions).
Extension* extension_row(GtkWidget* page, const std::string& extension) {
    auto* advanced = CORVANE_INTERFACE_OBJECTS_DATABASE_ADVANCED_POSTGRE_SQL(tab(page, CORVANE_INTERFACE_OBJECTS_TYPE_DATABASE_ADVANCED_POSTGRE_SQL));
    GListModel* rows = G_LIST_MODEL(advanced->selection);
    for (guint i = 0; i < g_list_model_get_n_items(rows); i++) {
        auto row = adopt(static_cast<Extension*>(g_list_model_get_item(rows, i)));
        if (extension == corvane_interface_objects_postgre_sql_extension_get_name(row.get())) return row.get();  // the list keeps it
    }
    return nullptr;
}

// The Installed switch of `extension`, as the page shows it once it is on screen.
GtkSwitch* installed_switch(GtkWidget* page, const std::string& extension) {
    GtkWidget* advanced = tab(page, CORVANE_INTERFACE_OBJECTS_TYPE_DATABASE_ADVANCED_POSTGRE_SQL);
    GtkNotebook* book = as_view(page)->book_main;
    gtk_notebook_set_current_page(book, gtk_notebook_page_num(book, advanced));
    GtkWidget* found = nullptr;
    spin_until([&] {
        found = find_widget(advanced, [&](GtkWidget* w) {
            auto* row = static_cast<Extension*>(g_object_get_data(G_OBJECT(w), "LISTITEM"));
            return GTK_IS_SWITCH(w) && row && extension == corvane_interface_objects_postgre_sql_extension_get_name(row);
        });
        return found != nullptr;
    }, 20000);
    return found ? GTK_SWITCH(found) : nullptr;
}

// The editor of the database `name`, as Edit on it in the tree opens it, once it has read it.
GtkWidget* edit_database(TreeWorkspace& w, const std::string& name) {
    GtkWidget* page = w.build(CORVANE_INTERFACE_OBJECTS_TYPE_DATABASE_VIEW, name, name, name, name);
    if (!page) return nullptr;
    EXPECT_TRUE(spin_until([&] {
        Extension* plpgsql = extension_row(page, "plpgsql");
        return plpgsql && corvane_interface_objects_postgre_sql_extension_get_installed(plpgsql);
    }, kOutcome)) << name;
    return page;
}

std::string extensions(ScratchDb& db) { return db.exec("SELECT string_agg(extname, ',' ORDER BY extname) FROM pg_extension"); }

}  // namespace

TEST(TheServersWord, TheDatabaseEditorChangesTheExtensionsOfItsOwnDatabaseWhereverTheTreeIs) {
    ScratchDb other("south");
    TreeWorkspace w({"CREATE TABLE notes (id int)"});
    ASSERT_EQ(w.db.exec("SELECT count(*) FROM pg_available_extensions WHERE name = 'bloom'"), "1") << "bloom ships with PostgreSQL";

    GtkWidget* north = edit_database(w, w.a());
    ASSERT_TRUE(north);
    auto keep = retain(north);
    w.go_to(other.name());

    // A comment saved while the tree stands on the other database.
    auto* comment = CORVANE_INTERFACE_OBJECTS_COMMENT_PAGE(tab(north, CORVANE_INTERFACE_OBJECTS_TYPE_COMMENT_PAGE));
    gtk_text_buffer_set_text(GTK_TEXT_BUFFER(comment->editor_comment->buffer), "the north", -1);
    save_page(north);
    EXPECT_EQ(w.app->notes(), std::vector<std::string>{});
    EXPECT_EQ(w.db.exec("SELECT shobj_description(oid, 'pg_database') FROM pg_database WHERE datname = current_database()"), "the north");

    // Then bloom ticked and saved: it is created in the editor's database, and only there.
    GtkSwitch* bloom = installed_switch(north, "bloom");
    ASSERT_TRUE(bloom);
    EXPECT_FALSE(gtk_switch_get_active(bloom));
    gtk_switch_set_active(bloom, TRUE);
    save_page(north);
    EXPECT_EQ(w.app->notes(), std::vector<std::string>{}) << testing::PrintToString(w.app->notes());
    EXPECT_EQ(extensions(w.db), "bloom,plpgsql");
    EXPECT_EQ(extensions(other), "plpgsql");
    EXPECT_EQ(w.on_database(), other.name()) << "the tree stays where the user put it";

    // The editor of the other database, opened while the tree stands on the first one, shows the
    // other database's extensions.
    w.go_to(w.a());
    GtkWidget* south = edit_database(w, other.name());
    ASSERT_TRUE(south);
    Extension* bloom_there = extension_row(south, "bloom");
    ASSERT_TRUE(bloom_there);
    EXPECT_FALSE(corvane_interface_objects_postgre_sql_extension_get_installed(bloom_there));
    EXPECT_TRUE(corvane_interface_objects_postgre_sql_extension_get_installed(extension_row(north, "bloom")));
}
