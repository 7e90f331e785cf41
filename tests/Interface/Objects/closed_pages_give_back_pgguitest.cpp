// A page the user closes gives back what it took: a table designer opened from the workspace and
// closed by its tab's close is freed with the row of tabs it showed, and designers opened one after
// the other share one row menu instead of each reading (and keeping) its own. Every other editor of
// an object, opened from the object list, is freed the same way once it has read its object and is
// closed.
#include <gtest/gtest.h>
#include <libpanel.h>

#include <libpq-fe.h>

#include <memory>
#include <string>
#include <vector>

#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Helpers/action_helper.hpp"
#include "Interface/Objects/Database/database_view.hpp"
#include "Interface/Objects/Index/index_view.hpp"
#include "Interface/Objects/Role/role_view.hpp"
#include "Interface/Objects/Routine/function_view.hpp"
#include "Interface/Objects/Schema/schema_view.hpp"
#include "Interface/Objects/Trigger/trigger_view.hpp"
#include "Interface/Objects/User/user_view.hpp"
#include "Interface/Objects/View/materialized_view.hpp"
#include "Interface/Objects/View/standard_view.hpp"
#include "Interface/Objects/Table/table_factory.hpp"
#include "Interface/Objects/Table/table_view.hpp"
#include "Interface/Shell/workspace.hpp"
#include "Providers/Contracts/row_model.hpp"
#include "Providers/Contracts/value_object.hpp"
#include "tests/Interface/Objects/opened_workspace.hpp"
#include "tests/support/gui_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// Watches an object without keeping it: empty once the object is freed.
struct Watched {
    // GObject records the address of this weak reference, so the struct must stay where it was
    // built. That is why copying is deleted below and the tests hold each Watched through a
    // unique_ptr: a growing vector then moves only the pointers.
    GWeakRef ref;
    std::string what;
    Watched(gpointer object, std::string name) : what(std::move(name)) { g_weak_ref_init(&ref, object); }
    ~Watched() { g_weak_ref_clear(&ref); }
    Watched(const Watched&) = delete;
    Watched& operator=(const Watched&) = delete;
    // Asks whether the object is freed by trying to take a reference to it. A successful get
    // returns a strong reference, which has to be dropped at once or the check itself would keep
    // the object alive. After the unref, `o` is only compared with null and never followed. If
    // that unref happens to be the last one, this call still answers false and the next poll
    // answers true.
    bool gone() {
        GObject* o = G_OBJECT(g_weak_ref_get(&ref));
        if (o) g_object_unref(o);
        return o == nullptr;
    }
};

// The names here go with open_designer, which always opens table `t` of schema `public`.
const std::vector<std::string> kSetup = {"CREATE TABLE t (id int PRIMARY KEY, name text)"};

// Returns a borrowed pointer, or null if no page was built. The reference that came with the new
// page is dropped here, so that after a close no reference of the test's own can hold the page.
// Don't use the pointer once the page is closed.
GtkWidget* open_designer(OpenedWorkspace& w, const char* title) {
    auto* sheet = corvane_interface_contracts_ide_iworkspace_build_page(w.workspace(), CORVANE_INTERFACE_OBJECTS_TYPE_TABLE_VIEW, title, "",
                                                                        w.db.name().c_str(), "public", "t", "", FALSE);
    if (!sheet) return nullptr;
    g_object_unref(sheet);  // the workspace keeps its pages
    return GTK_WIDGET(sheet);
}

// Closes the page as its tab's close does.
void close_page(OpenedWorkspace& w, GtkWidget* page) {
    // The close call below is given the workspace but no page, so the page to close has to be
    // brought to the front first.
    panel_widget_raise(PANEL_WIDGET(page));
    corvane_interface_workspace_action_tab_close_this(CORVANE_INTERFACE_WORKSPACE(w.workspace()));
}

// Walks the widget tree depth first, the root included, and also matches subclasses of `type`. The
// pointers are borrowed and hold good only while the tree stays as it is, so callers gather them
// afresh on each poll.
std::vector<GtkWidget*> all_of(GtkWidget* root, GType type) {
    std::vector<GtkWidget*> out;
    if (G_TYPE_CHECK_INSTANCE_TYPE(root, type)) out.push_back(root);
    for (GtkWidget* c = gtk_widget_get_first_child(root); c; c = gtk_widget_get_next_sibling(c)) {
        auto more = all_of(c, type);
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

// The menus of the designer's row lists (the popovers its list pages show on a right click).
std::vector<GMenuModel*> row_menus(GtkWidget* page) {
    std::vector<GMenuModel*> out;
    // In GTK 4 a popover is a child of the widget it belongs to, so the tree walk finds menus that
    // have never been shown. The parent check then leaves out the popovers of buttons and other
    // widgets.
    for (GtkWidget* p : all_of(page, GTK_TYPE_POPOVER_MENU)) {
        if (!GTK_IS_COLUMN_VIEW(gtk_widget_get_parent(p))) continue;
        if (GMenuModel* m = gtk_popover_menu_get_menu_model(GTK_POPOVER_MENU(p))) out.push_back(m);
    }
    return out;
}

}  // namespace

TEST(ClosedPagesGiveBack, AClosedDesignerIsFreedWithItsTabsAndDesignersShareTheirRowMenu) {
    OpenedWorkspace w{kSetup};
    std::vector<std::unique_ptr<Watched>> watched;
    GMenuModel* first_menu = nullptr;
    // Two rounds are the least that can show sharing: the first notes the menu's address, the
    // second compares its own menus with it.
    for (int i = 0; i < 2; i++) {
        const std::string title = "t design " + std::to_string(i);
        GtkWidget* page = open_designer(w, title.c_str());
        ASSERT_TRUE(page);
        ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(page); }, 30000));
        // The designer puts its pages in as it reads the table: it shows all of them in the end.
        const int kinds = int(corvane_interface_objects_table_factory_count_pages("PostgreSQL"));
        // It is enough that one notebook reaches the count, since the designer may hold other,
        // smaller notebooks. The tree is searched again on each poll because pages are still being
        // added.
        ASSERT_TRUE(spin_until([&] {
            for (GtkWidget* book : all_of(page, GTK_TYPE_NOTEBOOK))
                if (gtk_notebook_get_n_pages(GTK_NOTEBOOK(book)) >= kinds) return true;
            return false;
        }, 30000)) << "the designer shows a tab for each of its " << kinds << " pages";
        spin_for(200);
        const auto books = all_of(page, GTK_TYPE_NOTEBOOK);
        // Counts labels over all notebooks of the page, so the total can exceed `kinds`; the check
        // below therefore asks for at least that many.
        int tabs = 0;
        for (GtkWidget* book : books) {
            for (int n = 0; n < gtk_notebook_get_n_pages(GTK_NOTEBOOK(book)); n++) {
                GtkWidget* child = gtk_notebook_get_nth_page(GTK_NOTEBOOK(book), n);
                // GTK returns null for a page that was given no tab label of its own, and such a
                // page adds neither to the watch list nor to the count.
                if (GtkWidget* tab = gtk_notebook_get_tab_label(GTK_NOTEBOOK(book), child)) {
                    watched.push_back(std::make_unique<Watched>(tab, title + "'s tab " + std::to_string(n)));
                    tabs++;
                }
            }
        }
        EXPECT_GE(tabs, kinds) << "the designer shows its row of tabs";
        const auto menus = row_menus(page);
        ASSERT_FALSE(menus.empty()) << "the list pages have their row menu";
        // Set in the first round only and kept as a bare address. It is compared and never
        // followed, and no reference is taken, so the test doesn't prolong the menu's life.
        if (!first_menu) first_menu = menus.front();
        for (GMenuModel* m : menus) EXPECT_EQ(m, first_menu) << "every list page of every designer shows the same row menu";
        // The page must be the last entry added in its round, because the wait after the close
        // looks at `watched.back()`. It must also be added before the close, while the pointer is
        // still good.
        watched.push_back(std::make_unique<Watched>(page, title));
        close_page(w, page);
        // The first designer has to be gone before the second opens, so the second can't find the
        // shared menu through a designer that is still open. The labels get their own wait after
        // the loop.
        ASSERT_TRUE(spin_until([&] { return watched.back()->gone(); }, 30000)) << title << " is freed once closed";
    }
    std::string left;
    // Rebuilds the list on every poll, so after a timeout `left` names just what survived the last
    // look, for example "t design 0's tab 1, t design 1's tab 0". It is declared outside the
    // lambda because the failure message reads it.
    auto all_gone = [&] {
        left.clear();
        for (auto& x : watched)
            if (!x->gone()) left += (left.empty() ? "" : ", ") + x->what;
        return left.empty();
    };
    EXPECT_TRUE(spin_until(all_gone, 30000)) << "still alive after the close: " << left;
}

namespace {

// The text a page shows in its text fields and text views.
std::string shown_text(GtkWidget* root) {
    // The walk also reaches children that aren't on screen, so text on a notebook page that isn't
    // selected counts too. Each piece ends in a newline, which keeps the texts of two neighbouring
    // fields from joining into a false match.
    std::string out;
    if (GTK_IS_TEXT_VIEW(root)) {
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(root));
        GtkTextIter start, end;
        gtk_text_buffer_get_bounds(buffer, &start, &end);
        g_autofree gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
        out += std::string(text ? text : "") + "\n";
    } else if (GTK_IS_TEXT(root)) {
        out += std::string(gtk_editable_get_text(GTK_EDITABLE(root))) + "\n";
    }
    for (GtkWidget* c = gtk_widget_get_first_child(root); c; c = gtk_widget_get_next_sibling(c)) out += shown_text(c);
    return out;
}

// Quotes a name for SQL; the role names below contain spaces and wouldn't parse without it. It
// suits names that have no double quote of their own.
std::string ident(const std::string& name) { return "\"" + name + "\""; }

// A role and a login of the test server for the editors of roles and users, dropped afterwards.
struct ServerRoles {
    // Roles belong to the whole PostgreSQL server and not to one database, so they don't vanish
    // with a test database. The random number, 0 to 99999999, makes a clash with another run's
    // roles unlikely.
    std::string role = "closed role " + std::to_string(g_random_int_range(0, 100000000));
    std::string login = "closed login " + std::to_string(g_random_int_range(0, 100000000));
    ServerRoles() {
        PGconn* admin = pg_connect();
        pg_exec(admin, "CREATE ROLE " + ident(role));
        pg_exec(admin, "COMMENT ON ROLE " + ident(role) + " IS 'remark of the role'");
        // LOGIN is what sets this one apart: CREATE ROLE without it makes a role that can't log
        // in.
        pg_exec(admin, "CREATE ROLE " + ident(login) + " LOGIN");
        pg_exec(admin, "COMMENT ON ROLE " + ident(login) + " IS 'remark of the login'");
        PQfinish(admin);
    }
    // Opens a connection of its own, as the constructor has closed the one it used. The results
    // are cleared without being looked at, so a failed drop doesn't fail the test.
    ~ServerRoles() {
        PGconn* admin = pg_connect();
        PQclear(PQexec(admin, ("DROP ROLE IF EXISTS " + ident(role)).c_str()));
        PQclear(PQexec(admin, ("DROP ROLE IF EXISTS " + ident(login)).c_str()));
        PQfinish(admin);
    }
};

// An editor as the user opens it: the object list shows a kind (`list`, with its parameter for
// roles and logins), the object's row is selected and edited. `remark` is a remark of the object
// that the editor shows only once it has read it.
struct EditorCase {
    const char* what;
    const char* list;
    const char* list_parameter;
    // A string of its own and not a `const char*`, because the database, role and login names are
    // only known at run time.
    std::string object;
    GType (*type)();
    const char* remark;
};

// The first value of each row of the object list.
std::string listed(OpenedWorkspace& w) {
    // Serves both the failure messages and the wait for the first list. Values are joined by a
    // comma and a space, so two rows `t` and `u` give "t, u", and an empty list gives an empty
    // string. Each row fetched from the model comes with a reference, which `adopt` takes over.
    std::string out;
    GListModel* rows = G_LIST_MODEL(w.explorer()->selection);
    for (guint i = 0; i < g_list_model_get_n_items(rows); i++) {
        auto row = adopt(static_cast<CorvaneProvidersContractsRowModel*>(g_list_model_get_item(rows, i)));
        auto value = adopt(corvane_providers_contracts_row_model_get_value_at(row.get(), 0));
        CString text(value ? corvane_providers_contracts_value_object_to_string(value.get()) : nullptr);
        out += (out.empty() ? "" : ", ") + std::string(str_or(text.get()));
    }
    return out;
}

// Selects the row of the object list that names `name`.
bool select_listed(OpenedWorkspace& w, const std::string& name) {
    // Rows seen during a load may belong to the list shown before. False means "not yet" as well
    // as "not found", which suits a caller that polls.
    if (corvane_interface_objects_explorer_view_get_loading(w.explorer())) return false;
    GListModel* rows = G_LIST_MODEL(w.explorer()->selection);
    for (guint i = 0; i < g_list_model_get_n_items(rows); i++) {
        auto row = adopt(static_cast<CorvaneProvidersContractsRowModel*>(g_list_model_get_item(rows, i)));
        auto value = adopt(corvane_providers_contracts_row_model_get_value_at(row.get(), 0));
        CString text(value ? corvane_providers_contracts_value_object_to_string(value.get()) : nullptr);
        // The name must match exactly and the first match wins. TRUE clears any other selection,
        // so the edit that follows has one row to work on.
        if (name == str_or(text.get())) return gtk_selection_model_select_item(GTK_SELECTION_MODEL(w.explorer()->selection), i, TRUE);
    }
    return false;
}

}  // namespace

TEST(ClosedPagesGiveBack, EveryObjectEditorIsFreedOnceClosed) {
    OpenedWorkspace w{{
        "CREATE TABLE t (id int PRIMARY KEY, name text)",
        "CREATE INDEX t_name ON t (name, id)",
        "COMMENT ON INDEX t_name IS 'remark of the index'",
        "CREATE VIEW v AS SELECT id, name FROM t",
        "COMMENT ON VIEW v IS 'remark of the view'",
        "CREATE MATERIALIZED VIEW mv AS SELECT id FROM t",
        "COMMENT ON MATERIALIZED VIEW mv IS 'remark of the materialized view'",
        "CREATE FUNCTION f(a integer) RETURNS integer LANGUAGE sql AS 'SELECT a + 1'",
        "COMMENT ON FUNCTION f(integer) IS 'remark of the function'",
        "CREATE PROCEDURE p(a integer) LANGUAGE sql AS 'SELECT a'",
        "COMMENT ON PROCEDURE p(integer) IS 'remark of the procedure'",
        "CREATE FUNCTION tf() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RETURN NEW; END'",
        "CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW EXECUTE FUNCTION tf()",
        "COMMENT ON TRIGGER tr ON t IS 'remark of the trigger'",
        "CREATE SCHEMA s",
        "COMMENT ON SCHEMA s IS 'remark of the schema'",
    }};
    const std::string db = w.db.name();
    // Run apart from the setup statements, because the name of the database is known only once it
    // exists.
    w.db.exec("COMMENT ON DATABASE " + ident(db) + " IS 'remark of the database'");
    ServerRoles roles;
    const std::vector<EditorCase> cases = {
        {"index", "index", nullptr, "t_name", corvane_interface_objects_index_view_get_type, "remark of the index"},
        {"view", "view", nullptr, "v", corvane_interface_objects_standard_view_get_type, "remark of the view"},
        {"materialized view", "materialized", nullptr, "mv", corvane_interface_objects_materialized_view_get_type,
         "remark of the materialized view"},
        {"function", "function", nullptr, "f", corvane_interface_objects_function_view_get_type, "remark of the function"},
        {"procedure", "procedure", nullptr, "p", corvane_interface_objects_procedure_view_get_type, "remark of the procedure"},
        {"trigger", "trigger", nullptr, "tr", corvane_interface_objects_trigger_view_get_type, "remark of the trigger"},
        {"schema", "schema", nullptr, "s", corvane_interface_objects_schema_view_get_type, "remark of the schema"},
        {"database", "database", nullptr, db, corvane_interface_objects_database_view_get_type, "remark of the database"},
        {"role", "role", "server", roles.role, corvane_interface_objects_role_view_get_type, "remark of the role"},
        {"login", "user", "login", roles.login, corvane_interface_objects_user_view_get_type, "remark of the login"},
    };
    // Looked up after the workspace has been opened; the loop below uses it both to switch the
    // list and to start the edit.
    GActionGroup* explorer = corvane_interface_helpers_action_helper_lookup_group("explorer");
    ASSERT_TRUE(explorer);
    // The object list lists the tables of the schema the tree chose.
    ASSERT_TRUE(spin_until([&] {
        auto* schema = static_cast<const char*>(g_object_get_data(G_OBJECT(w.explorer()), "object-schema"));
        // Compares the whole list with "t", which holds because the setup creates exactly one
        // table. A second table in the setup would make this wait time out.
        return schema && *schema && !corvane_interface_objects_explorer_view_get_loading(w.explorer()) && listed(w) == "t";
    }, 15000)) << "the object list lists " << listed(w);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The new GVariant is floating and the activation consumes it, so there is nothing to free
        // here. Kinds without a parameter pass null.
        g_action_group_activate_action(explorer, c.list, c.list_parameter ? g_variant_new_string(c.list_parameter) : nullptr);
        // The predicate does the work as well as the waiting: the poll that succeeds has also
        // selected the row.
        ASSERT_TRUE(spin_until([&] { return select_listed(w, c.object); }, 15000)) << "the object list shows " << c.object << "; it lists " << listed(w) << " of "
            << str_or(static_cast<const char*>(g_object_get_data(G_OBJECT(w.explorer()), "object-schema")));
        corvane_interface_helpers_action_helper_update_action("explorer", "edit", TRUE);
        // The action is given no object, so the selection made above is all that tells it which
        // one to edit. Keep the order: list, select, edit.
        g_action_group_activate_action(explorer, "edit", nullptr);
        GtkWidget* page = nullptr;
        ASSERT_TRUE(spin_until([&] {
            GObject* current = w.current();
            // Tells the new editor from whatever was current before by its type. `page` is set
            // anew on each poll, so it is never left pointing at an earlier page.
            page = current && G_TYPE_CHECK_INSTANCE_TYPE(current, c.type()) ? GTK_WIDGET(current) : nullptr;
            return page != nullptr;
        }, 15000)) << "the " << c.what << " editor opens";
        ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(page) && shown_text(page).find(c.remark) != std::string::npos; }, 30000))
            << "the " << c.what << " editor shows what it read; it shows: " << shown_text(page);
        spin_for(200);
        // Made anew for each case, so a failure names only leftovers of the editor in question.
        // Unlike the designer test, this one watches the notebook's pages and not their tab
        // labels.
        std::vector<std::unique_ptr<Watched>> watched;
        watched.push_back(std::make_unique<Watched>(page, std::string("the ") + c.what + " editor"));
        for (GtkWidget* book : all_of(page, GTK_TYPE_NOTEBOOK))
            for (int n = 0; n < gtk_notebook_get_n_pages(GTK_NOTEBOOK(book)); n++)
                watched.push_back(std::make_unique<Watched>(gtk_notebook_get_nth_page(GTK_NOTEBOOK(book), n),
                                                            std::string("the ") + c.what + " editor's page " + std::to_string(n)));
        close_page(w, page);
        std::string left;
        // The result is kept and checked with EXPECT, so an editor that stays alive is reported
        // and the remaining kinds are still tried. The ASSERTs above end the whole test instead,
        // since without an open page there is nothing to close.
        const bool gone = spin_until([&] {
            left.clear();
            for (auto& x : watched)
                if (!x->gone()) left += (left.empty() ? "" : ", ") + x->what;
            return left.empty();
        }, 30000);
        EXPECT_TRUE(gone) << "still alive after the close: " << left;
    }
}
