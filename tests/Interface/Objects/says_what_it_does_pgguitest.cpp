// The object editors do what they show, on the test server. A materialized view whose grants
// another session changed after its editor read it is not made again with the grants as read: the
// save stops and names "grants", sending nothing, whether a grant was revoked or added; made again
// without such a change, it keeps its grants and gets no storage option it did not have.
#include "tests/Interface/Objects/editor_support.hpp"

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
