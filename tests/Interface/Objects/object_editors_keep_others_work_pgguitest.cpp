// The object editors keep what another session did to the object they edit, checked on the test
// server: with a function, a view, a materialized view, a trigger or an index open in its editor,
// another session changes its owner, comment, volatility, enabled state, storage parameter or
// statistics target. A save without an edit sends nothing, and a save of a typed comment sends that
// comment alone: the server's statement log holds exactly the statements the SQL Preview showed,
// and the catalogue still holds every change of the other session. A body edit restates the
// function as it was read, and stops (sending nothing, saying why) when the server changed what it
// would restate; a trigger made anew keeps its enabled state and comment; an index changes in place
// where ALTER INDEX can. Undo in an editor's SQL pages stops at the text as loaded.
#include <fstream>

#include "tests/Interface/Objects/editor_support.hpp"

#include "Brennic/Helpers/sql_splitter.hpp"
#include "Interface/Objects/Index/index_advanced_postgresql.hpp"
#include "Interface/Objects/Index/index_general_postgresql.hpp"
#include "Interface/Objects/Index/index_view.hpp"
#include "Interface/Objects/Routine/function_general_postgresql.hpp"
#include "Interface/Objects/Routine/function_view.hpp"
#include "Interface/Objects/Routine/imockable.hpp"
#include "Interface/Objects/Trigger/trigger_general_postgresql.hpp"
#include "Interface/Objects/Trigger/trigger_view.hpp"
#include "Interface/Objects/View/materialized_view.hpp"
#include "Interface/Objects/View/standard_view.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using CodeView = CorvaneInterfaceEditorCodeView;

std::string ident(const std::string& name) {
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string trimmed(std::string text) {
    while (!text.empty() && (g_ascii_isspace(text.back()) || text.back() == ';')) text.pop_back();
    size_t start = 0;
    while (start < text.size() && g_ascii_isspace(text[start])) start++;
    return text.substr(start);
}

// The statements of a script (an SQL Preview's text), each without its ";".
std::vector<std::string> statements_of(const std::string& script) {
    std::vector<std::string> out;
    StrV list(corvane_brennic_helpers_sql_splitter_split(script.c_str(), nullptr));
    for (gchar** s = list.get(); s && *s; s++)
        if (std::string t = trimmed(*s); !t.empty()) out.push_back(t);
    return out;
}

// The statements the server logs for the sessions of one database, read from a mark on: sessions
// opened after this is made log every statement they run.
class StatementLog {
public:
    explicit StatementLog(ScratchDb& db) : path_(pg_server().host + "/server.log") {
        db.exec("ALTER DATABASE " + ident(db.name()) + " SET log_statement = 'all'");
        mark();
    }
    void mark() {
        std::ifstream in(path_, std::ios::binary | std::ios::ate);
        from_ = in ? std::streamoff(in.tellg()) : 0;
    }
    // The statements logged since the mark that name `tag` (a text only this test's objects carry),
    // reads (SELECT) left out.
    std::vector<std::string> sent(const std::string& tag) const {
        std::ifstream in(path_, std::ios::binary);
        in.seekg(from_);
        std::vector<std::string> entries;
        std::string line;
        // An entry begins with its time stamp; the lines of a statement that spans several follow it.
        while (std::getline(in, line)) {
            if (line.size() > 4 && g_ascii_isdigit(line[0]) && g_ascii_isdigit(line[3]) && line[4] == '-') entries.push_back(line);
            else if (!entries.empty()) entries.back() += "\n" + line.substr(!line.empty() && line[0] == '\t' ? 1 : 0);
        }
        std::vector<std::string> out;
        for (const auto& entry : entries) {
            size_t at = entry.find("LOG:  statement: "), skip = 17;
            if (at == std::string::npos && (at = entry.find("LOG:  execute ")) != std::string::npos) {
                size_t colon = entry.find(": ", at + 14);
                skip = colon == std::string::npos ? 0 : colon + 2 - at;
            }
            if (at == std::string::npos || skip == 0) continue;
            std::string statement = trimmed(entry.substr(at + skip));
            if (statement.find(tag) == std::string::npos || g_ascii_strncasecmp(statement.c_str(), "SELECT", 6) == 0) continue;
            out.push_back(statement);
        }
        return out;
    }

private:
    std::string path_;
    std::streamoff from_ = 0;
};

// A role made for one test (as another session would), dropped after it.
struct Role {
    std::string name = "other owner " + std::to_string(g_random_int_range(0, 100000000));
    Role() { admin("CREATE ROLE " + ident(name)); }
    ~Role() { admin("DROP ROLE IF EXISTS " + ident(name)); }
    static void admin(const std::string& sql) {
        PGconn* conn = pg_connect();
        PQclear(PQexec(conn, sql.c_str()));
        PQfinish(conn);
    }
};

// The editors by kind, each opened on an existing object; `preview` is its SQL Preview.
struct Kind {
    const char* name;
    int pages;
    Sheet* (*make)();
    GtkNotebook* (*book)(Sheet*);
    CodeView* (*preview)(Sheet*);
    // Whether the object is in the pages.
    bool (*loaded)(EditorFixture&);
};

template <typename T> T* page_child(EditorFixture& e, int page, GType type, const char* name) { return e.child<T>(e.page_at(page), type, name); }

GtkNotebook* book_of(Sheet* sheet, GType type) { return GTK_NOTEBOOK(gtk_widget_get_template_child(GTK_WIDGET(sheet), type, "book_main")); }
CodeView* view_definition(Sheet* s) { return corvane_interface_objects_standard_view_get_definition(CORVANE_INTERFACE_OBJECTS_STANDARD_VIEW(s)); }
CodeView* function_body(EditorFixture& e) {
    return corvane_interface_objects_imockable_get_editor(CORVANE_INTERFACE_OBJECTS_IMOCKABLE(e.page_at(0)));
}

const Kind kFunction{"function", 4,
    [] { return CORVANE_INTERFACE_OBJECTS_WORKSHEET(corvane_interface_objects_function_view_new()); },
    [](Sheet* s) { return corvane_interface_objects_function_view_get_book_main(CORVANE_INTERFACE_OBJECTS_FUNCTION_VIEW(s)); },
    [](Sheet* s) { return corvane_interface_objects_function_view_get_preview(CORVANE_INTERFACE_OBJECTS_FUNCTION_VIEW(s)); },
    [](EditorFixture& e) {
        return CORVANE_INTERFACE_OBJECTS_IS_FUNCTION_GENERAL_POSTGRE_SQL(e.page_at(0)) && !EditorFixture::text_of(function_body(e)).empty();
    }};
const Kind kView{"view", 4,
    [] { return CORVANE_INTERFACE_OBJECTS_WORKSHEET(corvane_interface_objects_standard_view_new()); },
    [](Sheet* s) { return book_of(s, CORVANE_INTERFACE_OBJECTS_TYPE_STANDARD_VIEW); },
    [](Sheet* s) { return corvane_interface_objects_standard_view_get_preview(CORVANE_INTERFACE_OBJECTS_STANDARD_VIEW(s)); },
    [](EditorFixture& e) { return !EditorFixture::text_of(view_definition(e.sheet)).empty(); }};
const Kind kMaterialized{"materialized view", 4,
    [] { return CORVANE_INTERFACE_OBJECTS_WORKSHEET(corvane_interface_objects_materialized_view_new()); },
    [](Sheet* s) { return book_of(s, CORVANE_INTERFACE_OBJECTS_TYPE_STANDARD_VIEW); },
    [](Sheet* s) { return corvane_interface_objects_standard_view_get_preview(CORVANE_INTERFACE_OBJECTS_STANDARD_VIEW(s)); },
    [](EditorFixture& e) { return !EditorFixture::text_of(view_definition(e.sheet)).empty(); }};
const Kind kTrigger{"trigger", 3,
    [] { return CORVANE_INTERFACE_OBJECTS_WORKSHEET(corvane_interface_objects_trigger_view_new()); },
    [](Sheet* s) { return CORVANE_INTERFACE_OBJECTS_TRIGGER_VIEW(s)->book_main; },
    [](Sheet* s) { return CORVANE_INTERFACE_OBJECTS_TRIGGER_VIEW(s)->editor_preview; },
    [](EditorFixture& e) {
        return CORVANE_INTERFACE_OBJECTS_IS_TRIGGER_GENERAL_POSTGRE_SQL(e.page_at(0)) &&
               !active_id(page_child<Chooser>(e, 0, CORVANE_INTERFACE_OBJECTS_TYPE_TRIGGER_GENERAL_POSTGRE_SQL, "combo_general_object")).empty();
    }};
const Kind kIndex{"index", 4,
    [] { return CORVANE_INTERFACE_OBJECTS_WORKSHEET(corvane_interface_objects_index_view_new()); },
    [](Sheet* s) { return CORVANE_INTERFACE_OBJECTS_INDEX_VIEW(s)->book_main; },
    [](Sheet* s) { return CORVANE_INTERFACE_OBJECTS_INDEX_VIEW(s)->editor_preview; },
    [](EditorFixture& e) {
        return CORVANE_INTERFACE_OBJECTS_IS_INDEX_GENERAL_POSTGRE_SQL(e.page_at(0)) &&
               g_list_model_get_n_items(G_LIST_MODEL(corvane_interface_objects_index_general_postgre_sql_get_elements(
                   CORVANE_INTERFACE_OBJECTS_INDEX_GENERAL_POSTGRE_SQL(e.page_at(0))))) > 0;
    }};

// One editor open on one object of a scratch database whose sessions log their statements.
struct Edited : EditorFixture {
    std::string tag = "k" + std::to_string(g_random_int_range(0, 100000000));  // in every object's name
    std::unique_ptr<StatementLog> log;
    const Kind* kind = nullptr;

    // `setup` names the tag "%t".
    explicit Edited(std::string setup) {
        for (size_t at; (at = setup.find("%t")) != std::string::npos;) setup.replace(at, 2, tag);
        db.exec(setup);
        log = std::make_unique<StatementLog>(db);
        conn = open_connection(db.name());  // its sessions log
    }
    std::string named(std::string text) const {
        for (size_t at; (at = text.find("%t")) != std::string::npos;) text.replace(at, 2, tag);
        return text;
    }
    void open_on(const Kind& k, const std::string& object, const std::string& extend = "") {
        kind = &k;
        Sheet* made = k.make();
        open(made, k.book(made), db.name(), "public", named(object), [this, &k] { return pages() == k.pages && k.loaded(*this); }, named(extend));
    }
    std::string preview() { return EditorFixture::preview(kind->preview(sheet)); }
    // Runs `sql` (the tag as "%t") as another session does.
    void elsewhere(const std::string& sql) { db.exec(named(sql)); }
    std::string read(const std::string& sql) { return db.exec(named(sql)); }
    // Saves; the statements the server got for this test's objects.
    std::vector<std::string> save_and_log() {
        log->mark();
        save();
        return log->sent(tag);
    }
};

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

}  // namespace

// Another session changes the object while its editor is open. Saved without an edit, the editor
// sends nothing and then shows the object as it is; a comment typed and saved is the one statement
// sent, exactly as the preview showed it. Every change of the other session stays.
TEST(EditorsKeepOthersWork, AnObjectEditorSendsOnlyTheUsersCommentAndKeepsWhatAnotherSessionDid) {
    Role role;
    struct Case {
        const Kind* kind;
        const char* object;
        const char* extend;
        const char* elsewhere;  // the other session's changes; "%o" is the other owner
        const char* kept;       // a catalogue read of what must stay, with the comment as its last part
    };
    const Case cases[] = {
        {&kFunction, "fn %t", "",
         "ALTER FUNCTION \"fn %t\"(integer) OWNER TO %o; COMMENT ON FUNCTION \"fn %t\"(integer) IS 'theirs'; "
         "ALTER FUNCTION \"fn %t\"(integer) STABLE",
         "SELECT pg_get_userbyid(proowner) || '|' || provolatile::text || '|' || prosrc || '|' || coalesce(obj_description(oid, 'pg_proc'), '') "
         "FROM pg_proc WHERE proname = 'fn %t'"},
        {&kView, "v %t", "",
         "ALTER VIEW \"v %t\" OWNER TO %o; COMMENT ON VIEW \"v %t\" IS 'theirs'",
         "SELECT pg_get_userbyid(relowner) || '|' || pg_get_viewdef(oid) || '|' || coalesce(obj_description(oid, 'pg_class'), '') "
         "FROM pg_class WHERE relname = 'v %t'"},
        {&kMaterialized, "m %t", "",
         "ALTER MATERIALIZED VIEW \"m %t\" OWNER TO %o; COMMENT ON MATERIALIZED VIEW \"m %t\" IS 'theirs'",
         "SELECT oid::text || '|' || pg_get_userbyid(relowner) || '|' || coalesce(obj_description(oid, 'pg_class'), '') "
         "FROM pg_class WHERE relname = 'm %t'"},
        {&kTrigger, "tr %t", "",
         "ALTER TABLE \"t %t\" DISABLE TRIGGER \"tr %t\"",
         "SELECT oid::text || '|' || tgenabled::text || '|' || pg_get_triggerdef(oid) || '|' || coalesce(obj_description(oid, 'pg_trigger'), '') "
         "FROM pg_trigger WHERE tgname = 'tr %t'"},
        {&kIndex, "ix %t", "t %t",
         "ALTER INDEX \"ix %t\" SET (fillfactor = 60); ALTER INDEX \"ix %t\" ALTER COLUMN 1 SET STATISTICS 500",
         "SELECT c.oid::text || '|' || array_to_string(c.reloptions, ',') || '|' || a.attstattarget || '|' || pg_get_indexdef(c.oid) || '|' || "
         "coalesce(obj_description(c.oid, 'pg_class'), '') FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = 1 "
         "WHERE c.relname = 'ix %t'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind->name);
        Edited e("CREATE TABLE \"t %t\" (id int, name text); "
                 "CREATE FUNCTION \"fn %t\"(a integer) RETURNS integer LANGUAGE sql AS 'SELECT a + 1'; "
                 "CREATE VIEW \"v %t\" AS SELECT id, name FROM \"t %t\"; "
                 "CREATE MATERIALIZED VIEW \"m %t\" AS SELECT id FROM \"t %t\"; "
                 "CREATE FUNCTION \"touch %t\"() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NEW; END $$; "
                 "CREATE TRIGGER \"tr %t\" BEFORE INSERT ON \"t %t\" FOR EACH ROW EXECUTE FUNCTION \"touch %t\"(); "
                 "CREATE INDEX \"ix %t\" ON \"t %t\" (lower(name))");
        e.open_on(*c.kind, c.object, c.extend);
        ASSERT_TRUE(e.notes().empty()) << e.bodies().front();
        EXPECT_TRUE(statements_of(e.preview()).empty()) << e.preview();

        std::string elsewhere = c.elsewhere;
        for (size_t at; (at = elsewhere.find("%o")) != std::string::npos;) elsewhere.replace(at, 2, ident(role.name));
        e.elsewhere(elsewhere);
        const std::string theirs = e.read(c.kept);

        // Saved without an edit: nothing is sent, everything of the other session stays.
        EXPECT_EQ(joined(e.save_and_log()), "");
        EXPECT_TRUE(e.notes().empty()) << e.bodies().front();
        EXPECT_EQ(e.read(c.kept), theirs);
        EXPECT_TRUE(statements_of(e.preview()).empty()) << e.preview();
        EXPECT_FALSE(e.modified());

        // A typed comment is the one statement the preview shows, and the one sent.
        e.comment("mine, it's");
        const auto shown = statements_of(e.preview());
        ASSERT_EQ(shown.size(), 1u) << joined(shown);
        EXPECT_EQ(shown[0].rfind("COMMENT ON ", 0), 0u) << shown[0];
        EXPECT_EQ(joined(e.save_and_log()), joined(shown));
        EXPECT_TRUE(e.notes().empty()) << e.bodies().front();
        std::string expected = theirs.substr(0, theirs.rfind('|') + 1) + "mine, it's";
        EXPECT_EQ(e.read(c.kept), expected);
        EXPECT_TRUE(statements_of(e.preview()).empty()) << e.preview();
    }
}

// A body edit restates the function as the editor read it, with the user's body: the volatility
// set before it was opened stays, and the owner and comment another session set meanwhile are not
// sent. When the other session then changes what the CREATE OR REPLACE would restate (its
// volatility), the save sends nothing and says so; the edits stay.
TEST(EditorsKeepOthersWork, AFunctionBodyEditRestatesOnlyWhatItMustAndStopsWhereTheServerChangedThat) {
    Role role;
    Edited e("CREATE FUNCTION \"fn %t\"(a integer) RETURNS integer LANGUAGE sql STABLE STRICT AS 'SELECT a + 1'");
    e.open_on(kFunction, "fn %t");
    e.elsewhere("ALTER FUNCTION \"fn %t\"(integer) OWNER TO " + ident(role.name) + "; COMMENT ON FUNCTION \"fn %t\"(integer) IS 'theirs'");
    const std::string state = "SELECT pg_get_userbyid(proowner) || '|' || provolatile::text || proisstrict::text || '|' || prosrc || '|' || "
                              "coalesce(obj_description(oid, 'pg_proc'), '') FROM pg_proc WHERE proname = 'fn %t'";
    gtk_text_buffer_set_text(GTK_TEXT_BUFFER(function_body(e)->buffer), "SELECT a + 2", -1);
    const auto shown = statements_of(e.preview());
    ASSERT_EQ(shown.size(), 1u) << joined(shown);
    EXPECT_EQ(shown[0].rfind("CREATE OR REPLACE FUNCTION \"public\".\"fn " + e.tag + "\"(", 0), 0u) << shown[0];
    EXPECT_NE(shown[0].find("\nSTABLE\nSTRICT\n"), std::string::npos) << shown[0];
    EXPECT_EQ(joined(e.save_and_log()), joined(shown));
    EXPECT_TRUE(e.notes().empty()) << e.bodies().front();
    EXPECT_EQ(e.read(state), role.name + "|strue|SELECT a + 2|theirs");

    // Meanwhile the other session makes it IMMUTABLE: a body edit would undo that.
    e.elsewhere("ALTER FUNCTION \"fn %t\"(integer) IMMUTABLE");
    gtk_text_buffer_set_text(GTK_TEXT_BUFFER(function_body(e)->buffer), "SELECT a + 3", -1);
    EXPECT_EQ(joined(e.save_and_log()), "");
    ASSERT_EQ(e.notes().size(), 1u);
    EXPECT_NE(e.notes()[0].find("volatility"), std::string::npos) << e.notes()[0];
    e.close_notes();
    EXPECT_EQ(e.read(state), role.name + "|itrue|SELECT a + 2|theirs");
    EXPECT_TRUE(e.modified());
    EXPECT_EQ(EditorFixture::text_of(function_body(e)), "SELECT a + 3");
}

// A trigger made anew (its fire time changed) comes back in the state it was in, disabled, firing
// on replicas only or always, with its comment.
TEST(EditorsKeepOthersWork, ATriggerMadeAnewKeepsItsEnabledStateAndComment) {
    struct Case {
        const char* state;  // the ALTER TABLE clause
        const char* enabled;  // tgenabled
    };
    for (const Case& c : {Case{"DISABLE TRIGGER", "D"}, Case{"ENABLE REPLICA TRIGGER", "R"}, Case{"ENABLE ALWAYS TRIGGER", "A"}}) {
        SCOPED_TRACE(c.enabled);
        Edited e("CREATE TABLE \"t %t\" (id int); "
                 "CREATE FUNCTION \"touch %t\"() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NEW; END $$; "
                 "CREATE TRIGGER \"tr %t\" BEFORE INSERT ON \"t %t\" FOR EACH ROW EXECUTE FUNCTION \"touch %t\"(); "
                 "COMMENT ON TRIGGER \"tr %t\" ON \"t %t\" IS 'why; it''s here'; "
                 "ALTER TABLE \"t %t\" " + std::string(c.state) + " \"tr %t\"");
        e.open_on(kTrigger, "tr %t");
        EXPECT_TRUE(statements_of(e.preview()).empty()) << e.preview();
        auto* fire = e.child<GtkComboBoxText>(e.page_at(0), CORVANE_INTERFACE_OBJECTS_TYPE_TRIGGER_GENERAL_POSTGRE_SQL, "combo_general_fire_time");
        ASSERT_TRUE(select_id(fire, "AFTER"));
        const auto shown = statements_of(e.preview());
        EXPECT_EQ(joined(e.save_and_log()), joined(shown));
        EXPECT_TRUE(e.notes().empty()) << e.bodies().front();
        EXPECT_EQ(e.read("SELECT tgenabled::text || '|' || obj_description(oid, 'pg_trigger') || '|' || (pg_get_triggerdef(oid) LIKE '% AFTER INSERT %')::text "
                         "FROM pg_trigger WHERE tgname = 'tr %t'"),
                  std::string(c.enabled) + "|why; it's here|true");
    }
}

// A new storage parameter is an ALTER INDEX of the index in place: its statistics target, set by
// another session, stays, and so does the index itself.
TEST(EditorsKeepOthersWork, AnIndexChangesInPlaceWhereAlterIndexCan) {
    Edited e("CREATE TABLE \"t %t\" (id int, name text); CREATE INDEX \"ix %t\" ON \"t %t\" (lower(name)) WITH (fillfactor = 70)");
    e.open_on(kIndex, "ix %t", "t %t");
    e.elsewhere("ALTER INDEX \"ix %t\" ALTER COLUMN 1 SET STATISTICS 500");
    const std::string state = "SELECT c.oid::text || '|' || array_to_string(c.reloptions, ',') || '|' || a.attstattarget FROM pg_class c "
                              "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = 1 WHERE c.relname = 'ix %t'";
    const std::string before = e.read(state);
    const std::string oid = before.substr(0, before.find('|'));
    auto* fill = e.child<GtkSpinButton>(e.page_at(1), CORVANE_INTERFACE_OBJECTS_TYPE_INDEX_ADVANCED_POSTGRE_SQL, "spin_advanced_fillfactor");
    gtk_spin_button_set_value(fill, 80);
    const auto shown = statements_of(e.preview());
    EXPECT_EQ(joined(shown), "ALTER INDEX \"public\".\"ix " + e.tag + "\" SET (fillfactor = 80)\n");
    EXPECT_EQ(joined(e.save_and_log()), joined(shown));
    EXPECT_TRUE(e.notes().empty()) << e.bodies().front();
    EXPECT_EQ(e.read(state), oid + "|fillfactor=80|500");
}

// Undo in an editor's SQL pages takes back the user's edits and stops at the text as loaded.
TEST(EditorsKeepOthersWork, UndoStopsAtTheTextAsLoaded) {
    struct Case {
        const Kind* kind;
        const char* object;
        CodeView* (*editor)(EditorFixture&);
    };
    auto comment_editor = [](EditorFixture& e) -> CodeView* {
        for (int i = 0; i < e.pages(); i++)
            if (CORVANE_INTERFACE_OBJECTS_IS_COMMENT_PAGE(e.page_at(i))) return CORVANE_INTERFACE_OBJECTS_COMMENT_PAGE(e.page_at(i))->editor_comment;
        return nullptr;
    };
    const Case cases[] = {
        {&kView, "v %t", [](EditorFixture& e) { return view_definition(e.sheet); }},
        {&kMaterialized, "m %t", [](EditorFixture& e) { return view_definition(e.sheet); }},
        {&kFunction, "fn %t", function_body},
        {&kView, "v %t", comment_editor},
        {&kFunction, "fn %t", comment_editor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind->name);
        Edited e("CREATE TABLE \"t %t\" (id int); CREATE VIEW \"v %t\" AS SELECT id FROM \"t %t\"; "
                 "CREATE MATERIALIZED VIEW \"m %t\" AS SELECT id FROM \"t %t\"; "
                 "COMMENT ON VIEW \"v %t\" IS 'noted'; "
                 "CREATE FUNCTION \"fn %t\"() RETURNS integer LANGUAGE sql AS 'SELECT 1'; COMMENT ON FUNCTION \"fn %t\"() IS 'noted'");
        e.open_on(*c.kind, c.object);
        CodeView* editor = c.editor(e);
        ASSERT_TRUE(editor);
        auto* buffer = GTK_TEXT_BUFFER(editor->buffer);
        const std::string loaded = EditorFixture::text_of(editor);
        ASSERT_FALSE(loaded.empty());
        for (const char* typed : {" -- one", " -- two", " -- three"}) {
            GtkTextIter end;
            gtk_text_buffer_begin_user_action(buffer);
            gtk_text_buffer_get_end_iter(buffer, &end);
            gtk_text_buffer_insert(buffer, &end, typed, -1);
            gtk_text_buffer_end_user_action(buffer);
        }
        ASSERT_NE(EditorFixture::text_of(editor), loaded);
        for (int i = 0; i < 50 && gtk_text_buffer_get_can_undo(buffer); i++) gtk_text_buffer_undo(buffer);
        EXPECT_EQ(EditorFixture::text_of(editor), loaded);
        EXPECT_FALSE(gtk_text_buffer_get_can_undo(buffer));
    }
}
