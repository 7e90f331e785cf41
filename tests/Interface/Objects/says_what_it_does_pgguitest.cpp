// The object editors do what they show, on the test server. A materialized view whose grants
// another session changed after its editor read it is not made again with the grants as read: the
// save stops and names "grants", sending nothing, whether a grant was revoked or added; made again
// without such a change, it keeps its grants and gets no storage option it did not have. An editor
// whose object was dropped after it read it, and that reads it again, shows no statement in its SQL
// Preview, says why, and its save sends nothing.
#include "tests/Interface/Objects/editor_support.hpp"

#include "Interface/Objects/Index/index_general_postgresql.hpp"
#include "Interface/Objects/Index/index_view.hpp"
#include "Interface/Objects/Role/PostgreSQL/role_information_postgre_sql.hpp"
#include "Interface/Objects/Role/role_view.hpp"
#include "Interface/Objects/Routine/function_general_postgresql.hpp"
#include "Interface/Objects/Routine/function_view.hpp"
#include "Interface/Objects/Routine/imockable.hpp"
#include "Interface/Objects/Schema/schema_page_general.hpp"
#include "Interface/Objects/Schema/schema_view.hpp"
#include "Interface/Objects/Trigger/trigger_general_postgresql.hpp"
#include "Interface/Objects/Trigger/trigger_view.hpp"
#include "Interface/Objects/View/materialized_view.hpp"
#include "Interface/Objects/View/standard_view.hpp"
#include "tests/support/session_statements.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using CodeView = CorvaneInterfaceEditorCodeView;

std::string ident(const std::string& name) {
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A role made for one test (as another session would), dropped after it with what it was granted.
struct Role {
    std::string name = "grantee " + std::to_string(g_random_int_range(0, 100000000));
    Role() { admin("CREATE ROLE " + ident(name)); }
    ~Role() {
        admin("DROP OWNED BY " + ident(name));
        admin("DROP ROLE IF EXISTS " + ident(name));
    }
    static void admin(const std::string& sql, const std::string& database = "postgres") {
        PGconn* conn = pg_connect(database);
        PQclear(PQexec(conn, sql.c_str()));
        PQfinish(conn);
    }
};

CodeView* definition_of(Sheet* sheet) {
    return corvane_interface_objects_standard_view_get_definition(CORVANE_INTERFACE_OBJECTS_STANDARD_VIEW(sheet));
}

// A materialized-view editor open on "mv" of a scratch database, whose own session logs what it sends.
struct Materialized : EditorFixture {
    std::unique_ptr<SessionStatements> log;

    explicit Materialized(const std::string& setup) {
        db.exec("CREATE TABLE t (id int); INSERT INTO t VALUES (1); CREATE MATERIALIZED VIEW mv AS SELECT id FROM t; " + setup);
        log = std::make_unique<SessionStatements>(conn.get());
        auto* view = corvane_interface_objects_materialized_view_new();
        open(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view), GTK_NOTEBOOK(gtk_widget_get_template_child(GTK_WIDGET(view),
                                                                                                  CORVANE_INTERFACE_OBJECTS_TYPE_STANDARD_VIEW, "book_main")),
             db.name(), "public", "mv", [this] { return pages() == 4 && !text_of(definition_of(sheet)).empty(); });
        log->mark();
    }
    std::string preview() {
        return EditorFixture::preview(corvane_interface_objects_standard_view_get_preview(CORVANE_INTERFACE_OBJECTS_STANDARD_VIEW(sheet)));
    }
    // Whether `role` may read the view now.
    bool may_read(const Role& role) {
        return db.exec("SELECT has_table_privilege('" + role.name + "', 'public.mv', 'SELECT')::text") == "true";
    }
    std::string definition() { return db.exec("SELECT pg_get_viewdef('public.mv'::regclass, true)"); }
    std::string options() { return db.exec("SELECT coalesce(array_to_string(reloptions, ','), '') FROM pg_class WHERE oid = 'public.mv'::regclass"); }
};

}  // namespace

// Another session revokes a grant on the materialized view, or adds one, after its editor read it;
// the user then changes the query and saves. Making the view again would grant what the editor read,
// undoing the revoke or dropping the new grant: the save stops, names "grants" and sends nothing.
// Without such a change the view is made again with its grant, and with no storage option.
TEST(SaysWhatItDoes, AMaterializedViewSaveKeepsTheServersGrantsAndAddsNoStorageOption) {
    struct Case {
        const char* name;
        bool granted_before;
        const char* elsewhere;  // "%r" is the role
        bool stops;
        bool granted_after;
    };
    const Case cases[] = {
        {"revoked on the server", true, "REVOKE SELECT ON mv FROM %r", true, false},
        {"granted on the server", false, "GRANT SELECT ON mv TO %r", true, true},
        {"left alone on the server", true, "", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Role role;
        Materialized e(c.granted_before ? "GRANT SELECT ON mv TO " + ident(role.name) : "");
        ASSERT_TRUE(e.notes().empty()) << e.bodies().front();
        std::string elsewhere = c.elsewhere;
        for (size_t at; (at = elsewhere.find("%r")) != std::string::npos;) elsewhere.replace(at, 2, ident(role.name));
        if (!elsewhere.empty()) e.db.exec(elsewhere);

        corvane_interface_editor_code_view_set_text(definition_of(e.sheet), "SELECT id, 2 AS two FROM t");
        const std::string shown = e.preview();
        EXPECT_FALSE(contains(shown, "fillfactor")) << shown;
        e.save();
        if (c.stops) {
            EXPECT_EQ(joined(e.log->changes()), "");
            ASSERT_EQ(e.notes().size(), 1u);
            EXPECT_TRUE(contains(e.notes()[0], "grants")) << e.notes()[0];
            e.close_notes();
            EXPECT_TRUE(e.modified());
            EXPECT_FALSE(contains(e.definition(), "two")) << e.definition();
        } else {
            EXPECT_TRUE(e.notes().empty()) << e.bodies().front();
            EXPECT_TRUE(contains(e.definition(), "two")) << e.definition();
        }
        EXPECT_EQ(e.may_read(role), c.granted_after);
        EXPECT_EQ(e.options(), "");
    }
}

namespace {

// The editors by kind, each opened on an existing object that a setup makes ("%t" is a tag only
// this test's objects carry, and "%d" the role's name) and another session drops.
struct Kind {
    const char* name;
    const char* object;  // "%t" as in the setup
    const char* extend;
    int pages;
    Sheet* (*make)();
    GtkNotebook* (*book)(Sheet*);
    std::string (*preview)(EditorFixture&);
    bool (*loaded)(EditorFixture&);
    void (*edit)(EditorFixture&);  // a change the preview then shows
    const char* drop;              // the other session's DROP
};

GtkWidget* template_child(Sheet* sheet, GType type, const char* name) { return GTK_WIDGET(gtk_widget_get_template_child(GTK_WIDGET(sheet), type, name)); }
template <typename T> T* page_child(EditorFixture& e, int page, GType type, const char* name) { return e.child<T>(e.page_at(page), type, name); }
void type_comment(EditorFixture& e) { e.comment("noted here"); }

const Kind kKinds[] = {
    {"view", "v %t", "", 4,
     [] { return CORVANE_INTERFACE_OBJECTS_WORKSHEET(corvane_interface_objects_standard_view_new()); },
     [](Sheet* s) { return GTK_NOTEBOOK(template_child(s, CORVANE_INTERFACE_OBJECTS_TYPE_STANDARD_VIEW, "book_main")); },
     [](EditorFixture& e) { return e.preview(corvane_interface_objects_standard_view_get_preview(CORVANE_INTERFACE_OBJECTS_STANDARD_VIEW(e.sheet))); },
     [](EditorFixture& e) { return !EditorFixture::text_of(definition_of(e.sheet)).empty(); },
     type_comment, "DROP VIEW \"v %t\""},
    {"schema", "s %t", "", 3,
     [] { return CORVANE_INTERFACE_OBJECTS_WORKSHEET(corvane_interface_objects_schema_view_new()); },
     [](Sheet* s) { return CORVANE_INTERFACE_OBJECTS_SCHEMA_VIEW(s)->book_main; },
     [](EditorFixture& e) { return e.preview(CORVANE_INTERFACE_OBJECTS_SCHEMA_VIEW(e.sheet)->editor_preview); },
     [](EditorFixture& e) {
         if (!CORVANE_INTERFACE_OBJECTS_IS_SCHEMA_PAGE_GENERAL(e.page_at(0))) return false;
         auto* owner = page_child<Chooser>(e, 0, CORVANE_INTERFACE_OBJECTS_TYPE_SCHEMA_PAGE_GENERAL, "combo_general_owner");
         return entries(owner) > 1 && active_id(owner) == "postgres";
     },
     type_comment, "DROP SCHEMA \"s %t\""},
    {"role", "r %t", "", 4,
     [] { return CORVANE_INTERFACE_OBJECTS_WORKSHEET(corvane_interface_objects_role_view_new()); },
     [](Sheet* s) { return CORVANE_INTERFACE_OBJECTS_ROLE_VIEW(s)->book_main; },
     [](EditorFixture& e) { return e.preview(CORVANE_INTERFACE_OBJECTS_ROLE_VIEW(e.sheet)->preview); },
     [](EditorFixture& e) {
         return CORVANE_INTERFACE_OBJECTS_IS_ROLE_INFORMATION_POSTGRE_SQL(e.page_at(0)) &&
                !std::string(gtk_editable_get_text(GTK_EDITABLE(
                     page_child<GtkEntry>(e, 0, CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_INFORMATION_POSTGRE_SQL, "entry_role_name")))).empty();
     },
     [](EditorFixture& e) {
         gtk_text_buffer_set_text(gtk_text_view_get_buffer(page_child<GtkTextView>(e, 0, CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_INFORMATION_POSTGRE_SQL,
                                                                                   "textview_comment")),
                                  "noted here", -1);
     },
     "DROP ROLE \"r %t\""},
    {"index", "ix %t", "t %t", 4,
     [] { return CORVANE_INTERFACE_OBJECTS_WORKSHEET(corvane_interface_objects_index_view_new()); },
     [](Sheet* s) { return CORVANE_INTERFACE_OBJECTS_INDEX_VIEW(s)->book_main; },
     [](EditorFixture& e) { return e.preview(CORVANE_INTERFACE_OBJECTS_INDEX_VIEW(e.sheet)->editor_preview); },
     [](EditorFixture& e) {
         return CORVANE_INTERFACE_OBJECTS_IS_INDEX_GENERAL_POSTGRE_SQL(e.page_at(0)) &&
                g_list_model_get_n_items(G_LIST_MODEL(corvane_interface_objects_index_general_postgre_sql_get_elements(
                    CORVANE_INTERFACE_OBJECTS_INDEX_GENERAL_POSTGRE_SQL(e.page_at(0))))) > 0;
     },
     type_comment, "DROP INDEX \"ix %t\""},
    {"trigger", "tr %t", "", 3,
     [] { return CORVANE_INTERFACE_OBJECTS_WORKSHEET(corvane_interface_objects_trigger_view_new()); },
     [](Sheet* s) { return CORVANE_INTERFACE_OBJECTS_TRIGGER_VIEW(s)->book_main; },
     [](EditorFixture& e) { return e.preview(CORVANE_INTERFACE_OBJECTS_TRIGGER_VIEW(e.sheet)->editor_preview); },
     [](EditorFixture& e) {
         return CORVANE_INTERFACE_OBJECTS_IS_TRIGGER_GENERAL_POSTGRE_SQL(e.page_at(0)) &&
                !active_id(page_child<Chooser>(e, 0, CORVANE_INTERFACE_OBJECTS_TYPE_TRIGGER_GENERAL_POSTGRE_SQL, "combo_general_object")).empty();
     },
     type_comment, "DROP TRIGGER \"tr %t\" ON \"t %t\""},
    {"function", "fn %t", "", 4,
     [] { return CORVANE_INTERFACE_OBJECTS_WORKSHEET(corvane_interface_objects_function_view_new()); },
     [](Sheet* s) { return corvane_interface_objects_function_view_get_book_main(CORVANE_INTERFACE_OBJECTS_FUNCTION_VIEW(s)); },
     [](EditorFixture& e) { return e.preview(corvane_interface_objects_function_view_get_preview(CORVANE_INTERFACE_OBJECTS_FUNCTION_VIEW(e.sheet))); },
     [](EditorFixture& e) {
         return CORVANE_INTERFACE_OBJECTS_IS_FUNCTION_GENERAL_POSTGRE_SQL(e.page_at(0)) &&
                !EditorFixture::text_of(corvane_interface_objects_imockable_get_editor(CORVANE_INTERFACE_OBJECTS_IMOCKABLE(e.page_at(0)))).empty();
     },
     [](EditorFixture& e) {
         auto* body = corvane_interface_objects_imockable_get_editor(CORVANE_INTERFACE_OBJECTS_IMOCKABLE(e.page_at(0)));
         gtk_text_buffer_set_text(GTK_TEXT_BUFFER(body->buffer), "SELECT a + 2", -1);
     },
     "DROP FUNCTION \"fn %t\"(integer)"},
};

// The statements of a preview, without its comment lines.
std::vector<std::string> statements_in(const std::string& preview) {
    std::vector<std::string> out;
    StrV lines(g_strsplit(preview.c_str(), "\n", -1));
    for (gchar** l = lines.get(); *l; l++) {
        std::string line = *l;
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, 2, "--") == 0) continue;
        out.push_back(line);
    }
    return out;
}

}  // namespace

// Each editor open on its object, with an edit that the preview shows; another session drops the
// object; the editor reads it again, as "Read Again" does. The preview shows no statement and says
// that the object could not be read, and a save sends nothing.
TEST(SaysWhatItDoes, AnEditorWhoseObjectWasDroppedPreviewsNoStatement) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        EditorFixture e;
        const std::string tag = "k" + std::to_string(g_random_int_range(0, 100000000));
        auto named = [&](std::string text) {
            for (size_t at; (at = text.find("%t")) != std::string::npos;) text.replace(at, 2, tag);
            return text;
        };
        e.db.exec(named("CREATE TABLE \"t %t\" (id int, name text); CREATE VIEW \"v %t\" AS SELECT id FROM \"t %t\"; "
                        "CREATE SCHEMA \"s %t\"; CREATE INDEX \"ix %t\" ON \"t %t\" (name); "
                        "CREATE FUNCTION \"touch %t\"() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NEW; END $$; "
                        "CREATE TRIGGER \"tr %t\" BEFORE INSERT ON \"t %t\" FOR EACH ROW EXECUTE FUNCTION \"touch %t\"(); "
                        "CREATE FUNCTION \"fn %t\"(a integer) RETURNS integer LANGUAGE sql AS 'SELECT a + 1'"));
        if (std::string(k.name) == "role") Role::admin(named("CREATE ROLE \"r %t\""));
        SessionStatements log(e.conn.get());
        Sheet* sheet = k.make();
        // A schema editor's schema is the schema it edits.
        const std::string schema = std::string(k.name) == "schema" ? named(k.object) : "public";
        e.open(sheet, k.book(sheet), e.db.name(), schema, named(k.object), [&] { return e.pages() == k.pages && k.loaded(e); },
               named(k.extend));
        ASSERT_TRUE(e.notes().empty()) << e.bodies().front();
        k.edit(e);
        ASSERT_FALSE(statements_in(k.preview(e)).empty()) << k.preview(e);

        if (std::string(k.name) == "role") Role::admin(named(k.drop));
        else e.db.exec(named(k.drop));
        Step read;
        corvane_interface_objects_worksheet_load(e.sheet, [](GObject* source, GAsyncResult* result, gpointer data) {
            corvane_interface_objects_worksheet_load_finish(CORVANE_INTERFACE_OBJECTS_WORKSHEET(source), result);
            static_cast<Step*>(data)->end(true, nullptr);
        }, &read);
        ASSERT_TRUE(read.wait());
        spin_for(50);
        e.close_notes();  // the read's own note: the object is not there

        const std::string shown = k.preview(e);
        EXPECT_EQ(joined(statements_in(shown)), "") << shown;
        EXPECT_TRUE(contains(shown, "could not be read, so it is not changed from here")) << shown;
        log.mark();
        e.save();
        EXPECT_EQ(joined(log.changes()), "");
        e.close_notes();
        if (std::string(k.name) == "role") Role::admin(named("DROP ROLE IF EXISTS \"r %t\""));
    }
}
