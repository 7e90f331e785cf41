// The object editors keep what another session did while they were open, and say what a save would
// do, checked on the test server with the statements the editor's session sent: the database editor
// neither re-creates, downgrades nor drops an extension changed elsewhere and shows the installed
// versions; the schema, role, user and database editors stop where the comment the user changed was
// changed on the server too; a routine body keeps its first and last line breaks; the SQL Preview
// shows what a save would send now and nothing after "Read Again"; undoing back to the loaded text
// takes the modified mark away.
#include "tests/Interface/Objects/editor_support.hpp"
#include "tests/support/session_statements.hpp"

#include "Interface/Compat/spin_row.hpp"
#include "Interface/Objects/Database/database_advanced_postgre_sql.hpp"
#include "Interface/Objects/Database/database_general_postgre_sql.hpp"
#include "Interface/Objects/Database/database_view.hpp"
#include "Interface/Objects/Database/postgre_sql_extension.hpp"
#include "Interface/Objects/Role/PostgreSQL/role_information_postgre_sql.hpp"
#include "Interface/Objects/Role/role_view.hpp"
#include "Interface/Objects/Routine/function_view.hpp"
#include "Interface/Objects/Routine/imockable.hpp"
#include "Interface/Objects/Schema/schema_page_general.hpp"
#include "Interface/Objects/Schema/schema_view.hpp"
#include "Interface/Objects/User/PostgreSQL/user_information_postgre_sql.hpp"
#include "Interface/Objects/User/user_view.hpp"
#include "Interface/Objects/View/standard_view.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using CodeView = CorvaneInterfaceEditorCodeView;
using Extension = CorvaneInterfaceObjectsPostgreSQLExtension;

std::string q(const std::string& name) {
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string lit(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

std::string buffer_text(GtkTextBuffer* buffer) {
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(buffer, &a, &b);
    CString t(gtk_text_buffer_get_text(buffer, &a, &b, FALSE));
    return t.get();
}

// Roles of the test server made for one test (as another session would), dropped after it with
// what they own in the test's database.
struct Roles {
    ScratchDb* db = nullptr;
    std::vector<std::string> made;
    ~Roles() {
        for (const auto& n : made) PQclear(PQexec(db->conn(), ("DROP OWNED BY " + q(n) + " CASCADE").c_str()));
        PGconn* admin = pg_connect();
        for (auto it = made.rbegin(); it != made.rend(); ++it) PQclear(PQexec(admin, ("DROP ROLE IF EXISTS " + q(*it)).c_str()));
        PQfinish(admin);
    }
    std::string make(const std::string& stem, const std::string& options) {
        made.push_back(stem + " " + std::to_string(g_random_int_range(0, 100000000)));
        PGconn* admin = pg_connect();
        pg_exec(admin, "CREATE ROLE " + q(made.back()) + " " + options);
        PQfinish(admin);
        return made.back();
    }
};

// Another session, on the server's own database: for what belongs to the whole server (roles).
void elsewhere(const std::string& sql) {
    PGconn* admin = pg_connect();
    pg_exec(admin, sql);
    PQfinish(admin);
}

// An editor of the fixture's window, its SQL Preview, and the statements its session sends.
struct Opened : EditorFixture {
    Roles roles{&db};
    CodeView* preview_view = nullptr;
    std::unique_ptr<SessionStatements> log;

    // Opens `editor` on `object` of the scratch database; `ready` tells when it shows the object.
    void open_editor(Sheet* editor, GtkNotebook* notebook, CodeView* preview, const std::string& schema, const std::string& object,
                     const std::function<bool()>& ready, const std::string& extend = "") {
        preview_view = preview;
        open(editor, notebook, db.name(), schema, object, ready, extend);
        log = std::make_unique<SessionStatements>(corvane_interface_objects_worksheet_get_connection(sheet));
    }
    std::string preview() { return EditorFixture::preview(preview_view); }
    // Saves; the statements that changed something.
    std::vector<std::string> save_and_log() {
        log->mark();
        save();
        return log->changes();
    }
    // The error note's heading that says the server changed `item`, "" without one.
    std::string conflict_note(const std::string& item) {
        spin_until([&] { return !notes().empty(); }, 2000);
        for (const auto& heading : notes())
            if (heading.find("changed on the server since this editor read it (" + item + ")") != std::string::npos) return heading;
        return "";
    }
};

CodeView* preview_of_page(CorvaneInterfaceObjectsPreviewPage* page) {
    return reinterpret_cast<CodeView*>(gtk_widget_get_template_child(GTK_WIDGET(page), CORVANE_INTERFACE_OBJECTS_TYPE_PREVIEW_PAGE, "editor_preview"));
}

// The editors, each opened on an object the test made.
void open_schema(Opened& e, const std::string& name) {
    auto* view = corvane_interface_objects_schema_view_new();
    e.open_editor(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view), view->book_main, view->editor_preview, name, name, [&e, view] {
        return e.pages() == 3 && CORVANE_INTERFACE_OBJECTS_IS_SCHEMA_PAGE_GENERAL(e.page_at(0)) &&
               !active_id(e.child<Chooser>(e.page_at(0), CORVANE_INTERFACE_OBJECTS_TYPE_SCHEMA_PAGE_GENERAL, "combo_general_owner")).empty();
    });
}

void open_database(Opened& e) {
    auto* view = corvane_interface_objects_database_view_new();
    e.open_editor(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view), view->book_main, view->editor_preview, e.db.name(), e.db.name(), [&e] {
        if (e.pages() != 4 || !CORVANE_INTERFACE_OBJECTS_IS_DATABASE_ADVANCED_POSTGRE_SQL(e.page_at(1))) return false;
        auto* name = e.child<GtkEditable>(e.page_at(0), CORVANE_INTERFACE_OBJECTS_TYPE_DATABASE_GENERAL_POSTGRE_SQL, "entry_general_name");
        return e.db.name() == gtk_editable_get_text(name);
    });
}

// The role editor, or the user editor with `user`.
GtkTextBuffer* role_comment(Opened& e, bool user) {
    GType type = user ? CORVANE_INTERFACE_OBJECTS_TYPE_USER_INFORMATION_POSTGRE_SQL : CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_INFORMATION_POSTGRE_SQL;
    return gtk_text_view_get_buffer(e.child<GtkTextView>(e.page_at(0), type, "textview_comment"));
}
void open_role(Opened& e, const std::string& name, bool user) {
    GType type = user ? CORVANE_INTERFACE_OBJECTS_TYPE_USER_INFORMATION_POSTGRE_SQL : CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_INFORMATION_POSTGRE_SQL;
    auto ready = [&e, name, type] {
        if (e.pages() != 4 || !G_TYPE_CHECK_INSTANCE_TYPE(e.page_at(0), type)) return false;
        return name == gtk_editable_get_text(e.child<GtkEditable>(e.page_at(0), type, "entry_role_name"));
    };
    if (user) {
        auto* view = corvane_interface_objects_user_view_new();
        e.open_editor(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view), view->book_main, preview_of_page(view->preview), "public", name, ready);
    } else {
        auto* view = corvane_interface_objects_role_view_new();
        e.open_editor(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view), view->book_main, preview_of_page(view->preview), "public", name, ready);
    }
}

CodeView* function_body(Opened& e) { return corvane_interface_objects_imockable_get_editor(CORVANE_INTERFACE_OBJECTS_IMOCKABLE(e.page_at(0))); }
void open_function(Opened& e, const std::string& name) {
    auto* view = corvane_interface_objects_function_view_new();
    e.open_editor(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view), corvane_interface_objects_function_view_get_book_main(view),
                  corvane_interface_objects_function_view_get_preview(view), "public", name, [&e] {
        return e.pages() == 4 && CORVANE_INTERFACE_OBJECTS_IS_IMOCKABLE(e.page_at(0)) && !EditorFixture::text_of(function_body(e)).empty();
    });
}

CodeView* comment_editor(Opened& e) {
    for (int i = 0; i < e.pages(); i++)
        if (CORVANE_INTERFACE_OBJECTS_IS_COMMENT_PAGE(e.page_at(i))) return CORVANE_INTERFACE_OBJECTS_COMMENT_PAGE(e.page_at(i))->editor_comment;
    return nullptr;
}

// The extensions page's rows: whether the row of `name` in `version` is switched on.
struct Rows {
    CorvaneInterfaceObjectsDatabaseAdvancedPostgreSQL* page;
    std::vector<std::string> versions(const std::string& name) const {
        std::vector<std::string> out;
        GListModel* list = G_LIST_MODEL(page->selection);
        for (guint i = 0; i < g_list_model_get_n_items(list); i++) {
            auto row = adopt(static_cast<Extension*>(g_list_model_get_item(list, i)));
            if (name == corvane_interface_objects_postgre_sql_extension_get_name(row.get()))
                out.emplace_back(corvane_interface_objects_postgre_sql_extension_get_version(row.get()));
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // The versions of `name` whose rows are on, joined by ",".
    std::string on(const std::string& name) const {
        std::vector<std::string> out;
        GListModel* list = G_LIST_MODEL(page->selection);
        for (guint i = 0; i < g_list_model_get_n_items(list); i++) {
            auto row = adopt(static_cast<Extension*>(g_list_model_get_item(list, i)));
            if (name == corvane_interface_objects_postgre_sql_extension_get_name(row.get()) &&
                corvane_interface_objects_postgre_sql_extension_get_installed(row.get()))
                out.emplace_back(corvane_interface_objects_postgre_sql_extension_get_version(row.get()));
        }
        std::sort(out.begin(), out.end());
        std::string text;
        for (const auto& v : out) text += (text.empty() ? "" : ",") + v;
        return text;
    }
    // The switch the column view shows for the row of `name` in `version`.
    GtkSwitch* switch_of(const std::string& name, const std::string& version) const {
        GtkWidget* found = nullptr;
        spin_until([&] {
            found = find_widget(GTK_WIDGET(page), [&](GtkWidget* w) {
                auto* row = static_cast<Extension*>(g_object_get_data(G_OBJECT(w), "LISTITEM"));
                return GTK_IS_SWITCH(w) && row && name == corvane_interface_objects_postgre_sql_extension_get_name(row) &&
                       version == corvane_interface_objects_postgre_sql_extension_get_version(row);
            });
            return found != nullptr;
        });
        return found ? GTK_SWITCH(found) : nullptr;
    }
};

}  // namespace

// The database editor is open while another session drops bloom, updates citext and installs
// btree_gist. Saves without an edit send nothing, again and again; the rows then show the versions
// installed, each extension's other versions off. A switch the user turns on is the one statement
// sent, and everything the other session did stays.
TEST(OthersWorkKept, TheDatabaseEditorSendsOnlyTheUsersExtensionSwitchesAndShowsTheInstalledVersions) {
    Opened e;
    const std::string installed = "SELECT string_agg(extname || '=' || extversion, ',' ORDER BY extname) FROM pg_extension";
    e.db.exec("CREATE EXTENSION bloom; CREATE EXTENSION citext VERSION '1.4'");
    ASSERT_EQ(e.db.exec(installed), "bloom=1.0,citext=1.4,plpgsql=1.0");
    ASSERT_EQ(e.db.exec("SELECT string_agg(version, ',' ORDER BY version) FROM pg_available_extension_versions WHERE name = 'citext'"),
              "1.4,1.5,1.6");
    ASSERT_EQ(e.db.exec("SELECT default_version FROM pg_available_extensions WHERE name = 'btree_gist'"), "1.7");
    open_database(e);
    Rows rows{CORVANE_INTERFACE_OBJECTS_DATABASE_ADVANCED_POSTGRE_SQL(e.page_at(1))};
    ASSERT_TRUE(spin_until([&] { return rows.on("citext") == "1.4"; }, kEditorOutcome)) << rows.on("citext");
    EXPECT_EQ(rows.on("bloom"), "1.0");
    ASSERT_GT(rows.versions("btree_gist").size(), 2u);
    EXPECT_EQ(rows.on("btree_gist"), "");
    EXPECT_EQ(e.preview(), "\n");

    e.db.exec("DROP EXTENSION bloom; ALTER EXTENSION citext UPDATE TO '1.6'; CREATE EXTENSION btree_gist");
    ASSERT_EQ(e.db.exec(installed), "btree_gist=1.7,citext=1.6,plpgsql=1.0");
    for (int round = 0; round < 3; round++) {
        SCOPED_TRACE(round);
        EXPECT_EQ(joined(e.save_and_log()), "");
        EXPECT_TRUE(e.notes().empty()) << e.notes()[0];
        EXPECT_EQ(e.db.exec(installed), "btree_gist=1.7,citext=1.6,plpgsql=1.0");
        EXPECT_FALSE(e.modified());
        EXPECT_EQ(e.preview(), "\n");
        // After the save the editor shows the database as it is: each row says whether its version
        // is the one installed.
        EXPECT_EQ(rows.on("bloom"), "");
        EXPECT_EQ(rows.on("citext"), "1.6");
        EXPECT_EQ(rows.on("btree_gist"), "1.7");
    }

    // The user installs pg_trgm in its oldest version: that is all the save sends.
    const std::string trgm = rows.versions("pg_trgm").front();
    GtkSwitch* on = rows.switch_of("pg_trgm", trgm);
    ASSERT_NE(on, nullptr);
    gtk_switch_set_active(on, TRUE);
    EXPECT_TRUE(e.modified());
    const std::string create = "CREATE EXTENSION \"pg_trgm\" VERSION " + lit(trgm);
    EXPECT_EQ(e.preview(), create + ";\n\n");
    EXPECT_EQ(joined(e.save_and_log()), create + "\n");
    EXPECT_TRUE(e.notes().empty()) << e.notes()[0];
    EXPECT_EQ(e.db.exec(installed), "btree_gist=1.7,citext=1.6,pg_trgm=" + trgm + ",plpgsql=1.0");
    EXPECT_EQ(rows.on("pg_trgm"), trgm);
    EXPECT_EQ(e.preview(), "\n");
}

// Each editor reads an object with a comment; another session then changes that comment, and the
// user changes it too (by appending to what the editor read). The save sends nothing and says the
// comment changed on the server; the other session's comment stays and so do the edits. With the
// comment put back as read and another item changed, that change is all the save sends: the
// comment the user left alone is not restated.
TEST(OthersWorkKept, SchemaRoleUserAndDatabaseEditorsStopWhereTheCommentChangedOnTheServer) {
    struct Case {
        const char* kind;
        // Makes the object (commented 'as read'), opens its editor; the COMMENT ON target.
        std::string (*open)(Opened&);
        GtkTextBuffer* (*comment)(Opened&);
        // The object's comment on the server.
        std::string (*stored)(Opened&);
        // Changes another item of the object; the statement that sends it.
        std::string (*other)(Opened&);
    };
    auto code_comment = [](Opened& e) { return GTK_TEXT_BUFFER(comment_editor(e)->buffer); };
    auto role_stored = [](Opened& e) {
        return e.db.exec("SELECT shobj_description(oid, 'pg_authid') FROM pg_roles WHERE rolname = " + lit(e.roles.made.back()));
    };
    const Case cases[] = {
        {"schema",
         [](Opened& e) {
             e.db.exec("CREATE SCHEMA extra; COMMENT ON SCHEMA extra IS 'as read'");
             e.roles.make("extra owner", "NOLOGIN");
             open_schema(e, "extra");
             return std::string("SCHEMA \"extra\"");
         },
         code_comment,
         [](Opened& e) { return e.db.exec("SELECT obj_description('extra'::regnamespace, 'pg_namespace')"); },
         [](Opened& e) {
             const std::string owner = e.roles.made.back();
             EXPECT_TRUE(select_id(e.child<Chooser>(e.page_at(0), CORVANE_INTERFACE_OBJECTS_TYPE_SCHEMA_PAGE_GENERAL, "combo_general_owner"),
                                   owner));
             return "ALTER SCHEMA \"extra\" OWNER TO " + q(owner);
         }},
        {"role",
         [](Opened& e) {
             std::string role = e.roles.make("alice", "NOLOGIN");
             elsewhere("COMMENT ON ROLE " + q(role) + " IS 'as read'");
             open_role(e, role, false);
             return "ROLE " + q(role);
         },
         [](Opened& e) { return role_comment(e, false); }, role_stored,
         [](Opened& e) {
             gtk_editable_set_text(e.child<GtkEditable>(e.page_at(0), CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_INFORMATION_POSTGRE_SQL, "entry_role_limit"), "5");
             return "ALTER ROLE " + q(e.roles.made.back()) + " WITH CONNECTION LIMIT 5";
         }},
        {"user",
         [](Opened& e) {
             std::string user = e.roles.make("bob", "LOGIN");
             elsewhere("COMMENT ON ROLE " + q(user) + " IS 'as read'");
             open_role(e, user, true);
             return "ROLE " + q(user);
         },
         [](Opened& e) { return role_comment(e, true); }, role_stored,
         [](Opened& e) {
             gtk_editable_set_text(e.child<GtkEditable>(e.page_at(0), CORVANE_INTERFACE_OBJECTS_TYPE_USER_INFORMATION_POSTGRE_SQL, "entry_role_limit"), "5");
             return "ALTER ROLE " + q(e.roles.made.back()) + " WITH CONNECTION LIMIT 5";
         }},
        {"database",
         [](Opened& e) {
             elsewhere("COMMENT ON DATABASE " + q(e.db.name()) + " IS 'as read'");
             open_database(e);
             return "DATABASE " + q(e.db.name());
         },
         code_comment,
         [](Opened& e) { return e.db.exec("SELECT shobj_description(oid, 'pg_database') FROM pg_database WHERE datname = current_database()"); },
         [](Opened& e) {
             corvane_interface_compat_spin_row_set_value(
                 e.child<CorvaneInterfaceCompatSpinRow>(e.page_at(0), CORVANE_INTERFACE_OBJECTS_TYPE_DATABASE_GENERAL_POSTGRE_SQL, "entry_connection_limit"), 7);
             return "ALTER DATABASE " + q(e.db.name()) + " WITH CONNECTION LIMIT 7";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Opened e;
        const std::string target = c.open(e);
        GtkTextBuffer* comment = c.comment(e);
        ASSERT_TRUE(spin_until([&] { return buffer_text(comment) == "as read"; }, kEditorOutcome)) << buffer_text(comment);
        EXPECT_FALSE(e.modified());

        e.db.exec("COMMENT ON " + target + " IS 'theirs, v2'");
        GtkTextIter end;
        gtk_text_buffer_get_end_iter(comment, &end);
        gtk_text_buffer_insert(comment, &end, " and mine", -1);
        EXPECT_NE(e.preview().find("COMMENT ON " + target + " IS 'as read and mine'"), std::string::npos) << e.preview();

        EXPECT_EQ(joined(e.save_and_log()), "");
        EXPECT_NE(e.conflict_note("comment"), "") << (e.notes().empty() ? "no note" : e.notes()[0]);
        e.close_notes();
        EXPECT_EQ(c.stored(e), "theirs, v2");
        EXPECT_TRUE(e.modified());
        EXPECT_EQ(buffer_text(comment), "as read and mine");

        // The comment back as read, another item changed: only that is sent.
        gtk_text_buffer_set_text(comment, "as read", -1);
        const std::string other = c.other(e);
        EXPECT_EQ(joined(e.save_and_log()), other + "\n");
        EXPECT_TRUE(e.notes().empty()) << e.notes()[0];
        EXPECT_EQ(c.stored(e), "theirs, v2");
        EXPECT_FALSE(e.modified());
    }
}

// A body whose first and last lines are empty keeps them when a middle line is edited.
TEST(OthersWorkKept, ARoutineBodyKeepsItsFirstAndLastLineBreaks) {
    Opened e;
    const std::string body = "\nBEGIN\n  RETURN a + 1;\nEND;\n";
    e.db.exec("CREATE FUNCTION line_total(a integer) RETURNS integer LANGUAGE plpgsql AS " + lit(body));
    open_function(e, "line_total");
    CodeView* editor = function_body(e);
    ASSERT_EQ(EditorFixture::text_of(editor), body);
    auto* buffer = GTK_TEXT_BUFFER(editor->buffer);
    GtkTextIter start, end;
    gtk_text_buffer_get_iter_at_line_offset(buffer, &start, 2, 11);
    gtk_text_buffer_get_iter_at_line_offset(buffer, &end, 2, 12);
    ASSERT_EQ(CString(gtk_text_buffer_get_text(buffer, &start, &end, FALSE)).get(), std::string("+"));
    gtk_text_buffer_begin_user_action(buffer);
    gtk_text_buffer_delete(buffer, &start, &end);
    gtk_text_buffer_insert(buffer, &start, "*", -1);
    gtk_text_buffer_end_user_action(buffer);
    const std::string edited = "\nBEGIN\n  RETURN a * 1;\nEND;\n";
    ASSERT_EQ(EditorFixture::text_of(editor), edited);
    EXPECT_NE(e.preview().find("$$" + edited + "$$"), std::string::npos) << e.preview();
    e.save();
    EXPECT_TRUE(e.notes().empty()) << e.notes()[0];
    EXPECT_EQ(e.db.exec("SELECT prosrc FROM pg_proc WHERE proname = 'line_total'"), edited);
    EXPECT_FALSE(e.modified());
    EXPECT_EQ(EditorFixture::text_of(editor), edited);
    EXPECT_EQ(e.preview(), "\n");
}

// The SQL Preview says what a save would send now: after a body edit the server refuses, the reason
// and the routine's new text, but not the owner and comment the editor read (another session has
// changed both since). After a save that stopped and "Read Again", the preview on show is empty.
TEST(OthersWorkKept, ThePreviewShowsWhatASaveWouldSendNow) {
    Opened e;
    e.db.exec("CREATE FUNCTION line_total(a integer) RETURNS integer LANGUAGE sql AS 'SELECT a + 1'; "
              "COMMENT ON FUNCTION line_total(integer) IS 'line total'");
    const std::string bob = e.roles.make("bob", "NOLOGIN");
    open_function(e, "line_total");
    e.db.exec("ALTER FUNCTION line_total(integer) OWNER TO " + q(bob) + "; COMMENT ON FUNCTION line_total(integer) IS 'newer'");

    auto* buffer = GTK_TEXT_BUFFER(function_body(e)->buffer);
    gtk_text_buffer_set_text(buffer, "SELECT a + no_such_column", -1);
    std::string shown = e.preview();
    EXPECT_NE(shown.find("-- "), std::string::npos) << shown;
    EXPECT_NE(shown.find("no_such_column"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("OWNER TO"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("COMMENT ON"), std::string::npos) << shown;

    // Meanwhile the other session makes it IMMUTABLE, which a body edit would undo: the save stops.
    e.db.exec("ALTER FUNCTION line_total(integer) IMMUTABLE");
    gtk_text_buffer_set_text(buffer, "SELECT a + 2", -1);
    auto* book = e.book;
    gtk_notebook_set_current_page(book, e.pages() - 1);
    spin_for(10);
    ASSERT_NE(EditorFixture::text_of(e.preview_view).find("SELECT a + 2"), std::string::npos);
    EXPECT_EQ(joined(e.save_and_log()), "");
    AdwMessageDialog* question = nullptr;
    ASSERT_TRUE(spin_until([&] {
        for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG)) question = ADW_MESSAGE_DIALOG(w);
        return question != nullptr;
    }));
    EXPECT_NE(std::string(adw_message_dialog_get_heading(question)).find("(volatility)"), std::string::npos);
    adw_message_dialog_response(question, "1");  // "Read Again"
    gtk_window_destroy(GTK_WINDOW(question));
    ASSERT_TRUE(spin_until([&] { return EditorFixture::text_of(function_body(e)) == "SELECT a + 1"; }, kEditorOutcome));
    // The preview follows once the pages hold what was read again.
    EXPECT_TRUE(spin_until([&] { return EditorFixture::text_of(e.preview_view) == "\n"; }, kEditorOutcome))
        << EditorFixture::text_of(e.preview_view);
    EXPECT_EQ(gtk_notebook_get_current_page(book), e.pages() - 1);
    EXPECT_FALSE(e.modified());
}

// Typing and then undoing it back to the text the editor loaded leaves the editor unmodified.
TEST(OthersWorkKept, UndoingBackToTheLoadedTextClearsTheModifiedMark) {
    struct Case {
        const char* name;
        GtkTextBuffer* (*open)(Opened&);
    };
    const Case cases[] = {
        {"function body",
         [](Opened& e) {
             e.db.exec("CREATE FUNCTION line_total(a integer) RETURNS integer LANGUAGE sql AS 'SELECT a + 1'");
             open_function(e, "line_total");
             return GTK_TEXT_BUFFER(function_body(e)->buffer);
         }},
        {"function comment",
         [](Opened& e) {
             e.db.exec("CREATE FUNCTION line_total(a integer) RETURNS integer LANGUAGE sql AS 'SELECT a + 1'; "
                       "COMMENT ON FUNCTION line_total(integer) IS 'noted'");
             open_function(e, "line_total");
             return GTK_TEXT_BUFFER(comment_editor(e)->buffer);
         }},
        {"view definition",
         [](Opened& e) {
             e.db.exec("CREATE VIEW lines AS SELECT 1 AS id");
             auto* view = corvane_interface_objects_standard_view_new();
             e.open_editor(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view),
                           GTK_NOTEBOOK(gtk_widget_get_template_child(GTK_WIDGET(view), CORVANE_INTERFACE_OBJECTS_TYPE_STANDARD_VIEW, "book_main")),
                           corvane_interface_objects_standard_view_get_preview(view), "public", "lines", [view] {
                               return !EditorFixture::text_of(corvane_interface_objects_standard_view_get_definition(view)).empty();
                           });
             return GTK_TEXT_BUFFER(corvane_interface_objects_standard_view_get_definition(view)->buffer);
         }},
        {"schema comment",
         [](Opened& e) {
             e.db.exec("CREATE SCHEMA extra; COMMENT ON SCHEMA extra IS 'noted'");
             open_schema(e, "extra");
             return GTK_TEXT_BUFFER(comment_editor(e)->buffer);
         }},
        {"role comment",
         [](Opened& e) {
             std::string role = e.roles.make("alice", "NOLOGIN");
             elsewhere("COMMENT ON ROLE " + q(role) + " IS 'noted'");
             open_role(e, role, false);
             return role_comment(e, false);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Opened e;
        GtkTextBuffer* buffer = c.open(e);
        ASSERT_TRUE(spin_until([&] { return !buffer_text(buffer).empty(); }, kEditorOutcome));
        spin_for(50);
        const std::string loaded = buffer_text(buffer);
        EXPECT_FALSE(e.modified());
        for (const char* typed : {" one", " two"}) {
            GtkTextIter end;
            gtk_text_buffer_begin_user_action(buffer);
            gtk_text_buffer_get_end_iter(buffer, &end);
            gtk_text_buffer_insert(buffer, &end, typed, -1);
            gtk_text_buffer_end_user_action(buffer);
        }
        spin_for(20);
        EXPECT_TRUE(e.modified());
        for (int i = 0; i < 20 && buffer_text(buffer) != loaded && gtk_text_buffer_get_can_undo(buffer); i++) gtk_text_buffer_undo(buffer);
        ASSERT_EQ(buffer_text(buffer), loaded);
        EXPECT_TRUE(spin_until([&] { return !e.modified(); }, 3000));
        const std::string preview = e.preview();
        EXPECT_EQ(preview.find_first_not_of(" \n"), std::string::npos) << preview;

        // Typing again marks it again.
        GtkTextIter end;
        gtk_text_buffer_get_end_iter(buffer, &end);
        gtk_text_buffer_insert(buffer, &end, " three", -1);
        spin_for(20);
        EXPECT_TRUE(e.modified());
    }
}
