// The view and materialized-view editors on the test server: a new view is written, previewed and
// saved under a prompted name, then changed in place; a taken name fails with the server's message
// and leaves the editor unsaved; a materialized view is created without data and filled later; the
// definition runs into result grids; unsaved definitions survive a restart through the layout.
#include "tests/Interface/Objects/editor_support.hpp"
#include "tests/Interface/Objects/opened_workspace.hpp"

#include "Interface/Contracts/iview_executable.hpp"
#include "Interface/Dialogs/input_dialog.hpp"
#include "Interface/Objects/View/materialized_view.hpp"
#include "Interface/Objects/View/standard_view.hpp"
#include "Interface/Objects/View/view_advanced_materialized.hpp"
#include "Interface/Objects/View/view_advanced_postgre_sql.hpp"
#include "Interface/Shell/workbench.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using StandardView = CorvaneInterfaceObjectsStandardView;

GtkWidget* template_child(gpointer widget, GType type, const char* name) {
    return GTK_WIDGET(gtk_widget_get_template_child(GTK_WIDGET(widget), type, name));
}

std::string text_of(CorvaneInterfaceEditorCodeView* view) { return EditorFixture::text_of(view); }

void type_definition(StandardView* view, const std::string& text) {
    gtk_text_buffer_set_text(GTK_TEXT_BUFFER(corvane_interface_objects_standard_view_get_definition(view)->buffer), text.c_str(), -1);
}

struct ViewEditor : EditorFixture {
    StandardView* view;
    bool materialized;
    std::string role = "view owner " + std::to_string(g_random_int_range(0, 1000000));

    explicit ViewEditor(bool m = false)
        : view(m ? CORVANE_INTERFACE_OBJECTS_STANDARD_VIEW(corvane_interface_objects_materialized_view_new()) : corvane_interface_objects_standard_view_new()),
          materialized(m) {
        PGconn* admin = pg_connect();
        pg_exec(admin, "CREATE ROLE \"" + role + "\"");
        PQfinish(admin);
        db.exec("CREATE TABLE t (a int, b text)");
        db.exec("INSERT INTO t VALUES (1, 'one'), (2, 'two;2')");
        db.exec("GRANT SELECT ON t TO \"" + role + "\"");  // a view reads as its owner
    }
    ~ViewEditor() {
        PQclear(PQexec(db.conn(), ("DROP OWNED BY \"" + role + "\" CASCADE").c_str()));
        PGconn* admin = pg_connect();
        PQclear(PQexec(admin, ("DROP ROLE IF EXISTS \"" + role + "\"").c_str()));
        PQfinish(admin);
    }
    GtkNotebook* book_main() const { return GTK_NOTEBOOK(template_child(view, CORVANE_INTERFACE_OBJECTS_TYPE_STANDARD_VIEW, "book_main")); }
    GtkWidget* advanced() const { return page_at(1); }
    Chooser* owner() const {
        GType type = materialized ? CORVANE_INTERFACE_OBJECTS_TYPE_VIEW_ADVANCED_MATERIALIZED : CORVANE_INTERFACE_OBJECTS_TYPE_VIEW_ADVANCED_POSTGRE_SQL;
        return CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(template_child(advanced(), type, "combo_advanced_owner"));
    }
    template <typename T> T* row(const char* name) const {
        GType type = materialized ? CORVANE_INTERFACE_OBJECTS_TYPE_VIEW_ADVANCED_MATERIALIZED : CORVANE_INTERFACE_OBJECTS_TYPE_VIEW_ADVANCED_POSTGRE_SQL;
        return reinterpret_cast<T*>(template_child(advanced(), type, name));
    }
    void open_on(const std::string& object) {
        open(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view), book_main(), db.name(), "public", object, [this, object] {
            return pages() == 4 && entries(owner()) > 1 &&
                   (object.empty() || !text_of(corvane_interface_objects_standard_view_get_definition(view)).empty());
        });
    }
    std::string preview() { return EditorFixture::preview(corvane_interface_objects_standard_view_get_preview(view)); }
    std::string definition() const { return text_of(corvane_interface_objects_standard_view_get_definition(view)); }
    std::string object() const { return str_or(corvane_interface_objects_worksheet_get_object(sheet)); }
    // Saves a new view: the save asks for the name, which is given.
    void save_as(const std::string& name) {
        bool done = false;
        corvane_interface_objects_worksheet_save(sheet, [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; }, &done);
        ASSERT_TRUE(answer_prompt(name));
        ASSERT_TRUE(spin_until([&] { return done; }, 30000));
        spin_for(50);
    }
};

}  // namespace

TEST(ViewEditor, ANewViewIsSavedUnderItsNameAndThenChangedInPlace) {
    ViewEditor e;
    e.open_on("");
    // Definition, Advanced, Comment, SQL Preview.
    EXPECT_TRUE(CORVANE_INTERFACE_OBJECTS_IS_VIEW_ADVANCED_POSTGRE_SQL(e.advanced()));
    EXPECT_TRUE(CORVANE_INTERFACE_OBJECTS_IS_COMMENT_PAGE(e.page_at(2)));
    EXPECT_FALSE(e.modified());
    // PostgreSQL has no view algorithms to choose from.
    EXPECT_FALSE(gtk_widget_get_sensitive(GTK_WIDGET(e.row<GtkComboBoxText>("combo_advanced_algorithm"))));
    type_definition(e.view, "SELECT a, b FROM t WHERE b <> ';'");
    EXPECT_TRUE(e.modified());
    corvane_interface_compat_switch_row_set_active(e.row<CorvaneInterfaceCompatSwitchRow>("switch_advanced_security"), TRUE);
    ASSERT_TRUE(select_id(e.row<GtkComboBoxText>("combo_advanced_check"), "LOCAL"));
    ASSERT_TRUE(select_id(e.owner(), e.role));
    e.comment("it's; \"new\"");
    // Before it has a name, the preview creates "Untitled".
    std::string script = e.preview();
    EXPECT_EQ(script.rfind("CREATE VIEW \"public\".\"Untitled\" WITH (\"security_barrier\" = 'true') AS\nSELECT a, b FROM t WHERE b <> ';'\n"
                           "WITH LOCAL CHECK OPTION;\n", 0), 0u) << script;

    e.save_as("New;view");
    EXPECT_TRUE(e.notes().empty());
    EXPECT_EQ(e.db.exec("SELECT array_to_string(reloptions, ',') || ' ' || pg_get_userbyid(relowner) FROM pg_class WHERE relname = 'New;view'"),
              "security_barrier=true,check_option=local " + e.role);
    EXPECT_EQ(e.db.exec("SELECT obj_description('\"New;view\"'::regclass, 'pg_class')"), "it's; \"new\"");
    EXPECT_EQ(e.db.exec("SELECT string_agg(b, ',' ORDER BY a) FROM \"New;view\""), "one,two;2");
    EXPECT_EQ(e.title(), "New;view");
    EXPECT_EQ(e.object(), "New;view");
    EXPECT_FALSE(e.modified());
    // The editor shows the saved view as the server has it, and nothing is left to do.
    EXPECT_NE(e.definition().find("FROM t"), std::string::npos) << e.definition();
    EXPECT_EQ(e.preview(), "");
    e.save();  // an unchanged view: nothing runs, the mark stays clear
    EXPECT_TRUE(e.notes().empty());
    EXPECT_FALSE(e.modified());

    // A changed definition replaces the view; turning the barrier off keeps the check option.
    type_definition(e.view, "SELECT a, b FROM t WHERE a > 1");
    corvane_interface_compat_switch_row_set_active(e.row<CorvaneInterfaceCompatSwitchRow>("switch_advanced_security"), FALSE);
    script = e.preview();
    EXPECT_EQ(script.rfind("CREATE OR REPLACE VIEW \"public\".\"New;view\"", 0), 0u) << script;
    e.save();
    EXPECT_TRUE(e.notes().empty());
    EXPECT_EQ(e.db.exec("SELECT array_to_string(reloptions, ',') FROM pg_class WHERE relname = 'New;view'"), "check_option=local");
    EXPECT_EQ(e.db.exec("SELECT string_agg(b, ',') FROM \"New;view\""), "two;2");
    EXPECT_FALSE(e.modified());
}

TEST(ViewEditor, AnExistingViewLoadsItsOptionsAndKeepsThoseThePageDoesNotEdit) {
    ViewEditor e;
    e.db.exec("CREATE VIEW \"My v\" WITH (security_barrier = false, security_invoker = true) AS SELECT a FROM t");
    e.db.exec("COMMENT ON VIEW \"My v\" IS 'old'");
    e.open_on("My v");
    EXPECT_FALSE(e.modified());
    EXPECT_FALSE(corvane_interface_compat_switch_row_get_active(e.row<CorvaneInterfaceCompatSwitchRow>("switch_advanced_security")));
    EXPECT_EQ(active_id(e.owner()), "postgres");
    EXPECT_EQ(e.preview(), "");
    e.comment("new");
    EXPECT_TRUE(e.modified());  // a page's edit counts as unsaved work
    EXPECT_EQ(e.preview(), "COMMENT ON VIEW \"public\".\"My v\" IS 'new';\n");
    e.save();
    EXPECT_EQ(e.db.exec("SELECT obj_description('\"My v\"'::regclass, 'pg_class') || ' ' || array_to_string(reloptions, ',') "
                        "FROM pg_class WHERE relname = 'My v'"),
              "new security_barrier=false,security_invoker=true");
    EXPECT_FALSE(e.modified());
}

TEST(ViewEditor, ATakenNameFailsWithTheServersMessageAndStaysUnsaved) {
    ViewEditor e;
    e.db.exec("CREATE VIEW taken AS SELECT 1 AS one");
    e.open_on("");
    type_definition(e.view, "SELECT a FROM t");
    e.save_as("taken");
    auto notes = e.notes();
    ASSERT_EQ(notes.size(), 1u);
    // The heading says what failed; the server's message is the body.
    EXPECT_EQ(notes[0].rfind("Failed to save the view", 0), 0u) << notes[0];
    EXPECT_EQ(notes[0].find("PGRES_"), std::string::npos) << notes[0];
    EXPECT_NE(e.bodies()[0].find("already exists"), std::string::npos) << e.bodies()[0];
    e.close_notes();
    EXPECT_TRUE(e.modified());
    EXPECT_EQ(e.object(), "");
    EXPECT_EQ(e.definition(), "SELECT a FROM t");
    EXPECT_EQ(e.db.exec("SELECT pg_get_viewdef('taken'::regclass)"), " SELECT 1 AS one;");
    // A second try under a free name creates it.
    e.save_as("free");
    EXPECT_TRUE(e.notes().empty());
    EXPECT_EQ(e.db.exec("SELECT count(*) FROM free"), "2");
    EXPECT_FALSE(e.modified());
}

TEST(ViewEditor, AMaterializedViewIsMadeWithoutDataAndFilledLater) {
    ViewEditor e(true);
    e.open_on("");
    // Exactly one Advanced tab (the materialized view's) and one Comment tab.
    ASSERT_EQ(e.pages(), 4);
    EXPECT_TRUE(CORVANE_INTERFACE_OBJECTS_IS_VIEW_ADVANCED_MATERIALIZED(e.advanced()));
    EXPECT_FALSE(CORVANE_INTERFACE_OBJECTS_IS_VIEW_ADVANCED_POSTGRE_SQL(e.advanced()));
    EXPECT_TRUE(CORVANE_INTERFACE_OBJECTS_IS_COMMENT_PAGE(e.page_at(2)));
    type_definition(e.view, "SELECT a, b FROM t");
    corvane_interface_compat_spin_row_set_value(e.row<CorvaneInterfaceCompatSpinRow>("spin_advanced_fillfactor"), 50);
    std::string script = e.preview();
    EXPECT_NE(script.find("CREATE MATERIALIZED VIEW \"public\".\"Untitled\" WITH (\"fillfactor\" = '50')"), std::string::npos) << script;
    EXPECT_NE(script.find("WITH NO DATA;"), std::string::npos) << script;  // the switch starts off
    e.save_as("mat v");
    EXPECT_TRUE(e.notes().empty());
    EXPECT_EQ(e.db.exec("SELECT relispopulated || ' ' || array_to_string(reloptions, ',') FROM pg_class WHERE relname = 'mat v'"),
              "false fillfactor=50");
    EXPECT_FALSE(corvane_interface_compat_switch_row_get_active(e.row<CorvaneInterfaceCompatSwitchRow>("switch_advanced_withdata")));
    EXPECT_EQ(e.preview(), "");

    corvane_interface_compat_switch_row_set_active(e.row<CorvaneInterfaceCompatSwitchRow>("switch_advanced_withdata"), TRUE);
    EXPECT_EQ(e.preview(), "REFRESH MATERIALIZED VIEW \"public\".\"mat v\" WITH DATA;\n");
    e.save();
    EXPECT_EQ(e.db.exec("SELECT count(*) FROM \"mat v\""), "2");

    // A new query makes it again, with its data.
    type_definition(e.view, "SELECT a FROM t WHERE a = 2");
    script = e.preview();
    EXPECT_EQ(script.rfind("DROP MATERIALIZED VIEW \"public\".\"mat v\";\n", 0), 0u) << script;
    e.save();
    EXPECT_TRUE(e.notes().empty());
    EXPECT_EQ(e.db.exec("SELECT string_agg(a::text, ',') || ' ' || (SELECT array_to_string(reloptions, ',') FROM pg_class WHERE relname = 'mat v') "
                        "FROM \"mat v\""),
              "2 fillfactor=50");
    EXPECT_FALSE(e.modified());
}

TEST(ViewEditor, TheDefinitionRunsIntoAResultGrid) {
    ViewEditor e;
    e.open_on("");
    type_definition(e.view, "SELECT 1 AS first;\nSELECT b FROM t ORDER BY a");
    // Only the selection runs.
    auto* buffer = GTK_TEXT_BUFFER(corvane_interface_objects_standard_view_get_definition(e.view)->buffer);
    GtkTextIter a, b;
    gtk_text_buffer_get_iter_at_offset(buffer, &a, 19);
    gtk_text_buffer_get_end_iter(buffer, &b);
    gtk_text_buffer_select_range(buffer, &a, &b);
    auto* exe = CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(e.view);
    GtkNotebook* output = corvane_interface_contracts_iview_executable_get_book_results(exe);
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(output)));
    bool done = false;
    corvane_interface_contracts_iview_executable_parse_and_execute_sql(exe, [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; },
                                                                       &done);
    ASSERT_TRUE(spin_until([&] { return done; }, 30000));
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(output)));
    ASSERT_EQ(gtk_notebook_get_n_pages(output), 2);  // Message, Result 1
    CorvaneProvidersContractsTableModel* model = nullptr;
    g_object_get(gtk_notebook_get_nth_page(output, 1), "model", &model, nullptr);
    ASSERT_TRUE(model);
    auto hold = adopt(model);
    EXPECT_EQ(g_list_model_get_n_items(G_LIST_MODEL(model)), 2u);
    // Running is no edit.
    EXPECT_TRUE(e.modified());  // (typed before)
    corvane_interface_objects_standard_view_toggle_output(e.view);
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(output)));
}

// The workspace keeps unsaved view editors across a restart: a new view and a changed existing one
// come back with their text, cursor and modified mark.
TEST(ViewEditor, UnsavedDefinitionsSurviveARestartThroughTheLayout) {
    OpenedWorkspace o({"CREATE TABLE t (a int)", "CREATE VIEW named AS SELECT a FROM t"});
    auto* ws = o.workspace();
    auto build = [&](GType type, const char* title, const char* object) {
        return GTK_WIDGET(corvane_interface_contracts_ide_iworkspace_build_page(ws, type, title, "corvane-object-view",
                                                                               o.db.name().c_str(), "public", object, "", FALSE));
    };
    auto* fresh = CORVANE_INTERFACE_OBJECTS_STANDARD_VIEW(build(CORVANE_INTERFACE_OBJECTS_TYPE_STANDARD_VIEW, "New view", ""));
    auto* named = CORVANE_INTERFACE_OBJECTS_STANDARD_VIEW(build(CORVANE_INTERFACE_OBJECTS_TYPE_STANDARD_VIEW, "named", "named"));
    auto* mat = CORVANE_INTERFACE_OBJECTS_STANDARD_VIEW(build(CORVANE_INTERFACE_OBJECTS_TYPE_MATERIALIZED_VIEW, "New materialized view", ""));
    ASSERT_TRUE(spin_until([&] { return !text_of(corvane_interface_objects_standard_view_get_definition(named)).empty(); }, 15000));
    type_definition(fresh, "SELECT 42 AS answer");
    corvane_interface_objects_standard_view_set_position(fresh, 7);
    type_definition(named, "SELECT a, a AS b FROM t");
    type_definition(mat, "SELECT 1");
    // "sqlview.execute" runs the definition of the editor in front (the last one opened) into a grid;
    // "sqlview.output" hides the output again.
    panel_widget_raise(PANEL_WIDGET(mat));
    ASSERT_TRUE(spin_until([&] { return o.current() == G_OBJECT(mat); }, 5000));
    GtkNotebook* output = corvane_interface_contracts_iview_executable_get_book_results(CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(mat));
    ASSERT_TRUE(o.activate("sqlview.execute"));
    ASSERT_TRUE(spin_until([&] { return gtk_notebook_get_n_pages(output) == 2; }, 15000));
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(output)));
    // The object list's first listing may still take the focus (and with it the front) meanwhile:
    // the editor is brought to the front again, as a click on its toolbar would.
    panel_widget_raise(PANEL_WIDGET(mat));
    gtk_widget_grab_focus(GTK_WIDGET(mat));
    ASSERT_TRUE(spin_until([&] { return o.current() == G_OBJECT(mat); }, 5000));
    ASSERT_TRUE(o.activate("sqlview.output"));
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(output)));
    EXPECT_EQ(text_of(corvane_interface_objects_standard_view_get_definition(fresh)), "SELECT 42 AS answer");  // the others are left alone
    bool saved = false;
    corvane_interface_contracts_ide_iworkspace_save_layout(ws, [](GObject* s, GAsyncResult* r, gpointer d) {
        corvane_interface_contracts_ide_iworkspace_save_layout_finish(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(s), r);
        *static_cast<bool*>(d) = true;
    }, &saved);
    ASSERT_TRUE(spin_until([&] { return saved; }));

    // The same profile opened again in a new tab once the first tab is closed with "Don't save" (a
    // workspace that lives holds its unsaved pages: no other workspace of the connection restores them).
    const std::string uuid = o.uuid();
    gpointer saved_profile = g_object_get_data(G_OBJECT(corvane_brennic_contracts_database_iconnection_get_server(o.connection())), "SERVER");
    ASSERT_TRUE(close_tab_without_saving(o.app->tabs, GTK_WIDGET(ws)));
    ws = nullptr;
    auto again = adopt(G_OBJECT(corvane_interface_workbench_create_workspace(o.app->window)));
    auto* ws2 = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(again.get());
    auto conn = open_connection(o.db.name());
    auto* profile = corvane_brennic_contracts_database_iconnection_get_server(conn.get());
    corvane_providers_contracts_server_set_title(profile, "Demo");
    corvane_providers_contracts_server_set_uuid(profile, uuid.c_str());
    g_object_set_data(G_OBJECT(profile), "SERVER", saved_profile);  // the profile the first tab was opened from
    corvane_interface_contracts_ide_iworkspace_build_repository(ws2, G_OBJECT(conn.get()));
    gint n = -1;
    corvane_interface_contracts_ide_iworkspace_load_layout(ws2, [](GObject* s, GAsyncResult* r, gpointer d) {
        *static_cast<gint*>(d) = corvane_interface_contracts_ide_iworkspace_load_layout_finish(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(s), r);
    }, &n);
    ASSERT_TRUE(spin_until([&] { return n >= 0; }, 15000));
    gint count = 0;
    auto** pages = corvane_interface_contracts_ide_iworkspace_get_worksheets(ws2, &count);
    std::vector<StandardView*> views;
    for (gint i = 0; i < count; i++)
        if (CORVANE_INTERFACE_OBJECTS_IS_STANDARD_VIEW(pages[i])) views.push_back(CORVANE_INTERFACE_OBJECTS_STANDARD_VIEW(pages[i]));
    g_free(pages);
    ASSERT_EQ(views.size(), 3u);
    spin_for(1000);  // the named editor's load from the catalogue ends meanwhile
    auto def = [](StandardView* v) { return text_of(corvane_interface_objects_standard_view_get_definition(v)); };
    auto object = [](StandardView* v) { return std::string(str_or(corvane_interface_objects_worksheet_get_object(CORVANE_INTERFACE_OBJECTS_WORKSHEET(v)))); };
    EXPECT_EQ(def(views[0]), "SELECT 42 AS answer");
    EXPECT_EQ(corvane_interface_objects_standard_view_get_position(views[0]), 7);
    EXPECT_EQ(object(views[0]), "");
    EXPECT_TRUE(panel_widget_get_modified(PANEL_WIDGET(views[0])));
    EXPECT_EQ(def(views[1]), "SELECT a, a AS b FROM t");
    EXPECT_EQ(object(views[1]), "named");
    EXPECT_TRUE(panel_widget_get_modified(PANEL_WIDGET(views[1])));
    EXPECT_TRUE(CORVANE_INTERFACE_OBJECTS_IS_MATERIALIZED_VIEW(views[2]));
    EXPECT_EQ(def(views[2]), "SELECT 1");
    // The restored editor of the named view changes it.
    corvane_interface_objects_worksheet_save(CORVANE_INTERFACE_OBJECTS_WORKSHEET(views[1]), nullptr, nullptr);
    EXPECT_TRUE(spin_until([&] { return o.db.exec("SELECT count(*) FROM pg_attribute WHERE attrelid = 'named'::regclass") == "2"; }, 15000));
}
