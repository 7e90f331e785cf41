// The schema editor on the test server: a schema is created, renamed, given another owner and a
// comment through the pages; the SQL Preview shows the script; the server holds the result after
// Save; a failing statement rolls the whole save back and keeps the edits.
#include "tests/Interface/Objects/editor_support.hpp"

#include "Interface/Objects/Schema/schema_page_general.hpp"
#include "Interface/Objects/Schema/schema_view.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

struct SchemaEditor : EditorFixture {
    CorvaneInterfaceObjectsSchemaView* view = corvane_interface_objects_schema_view_new();
    std::string role = "sch owner " + std::to_string(g_random_int_range(0, 1000000));

    SchemaEditor() {
        PGconn* admin = pg_connect();
        pg_exec(admin, "CREATE ROLE \"" + role + "\"");
        PQfinish(admin);
    }
    ~SchemaEditor() {
        // The role may be gone already; what it owns goes with the scratch database.
        PQclear(PQexec(db.conn(), ("DROP OWNED BY \"" + role + "\" CASCADE").c_str()));
        PGconn* admin = pg_connect();
        PQclear(PQexec(admin, ("DROP ROLE IF EXISTS \"" + role + "\"").c_str()));
        PQfinish(admin);
    }
    GtkWidget* general() const { return page_at(0); }
    GtkEntry* name_entry() const { return child<GtkEntry>(general(), CORVANE_INTERFACE_OBJECTS_TYPE_SCHEMA_PAGE_GENERAL, "entry_general_name"); }
    Chooser* owner() const {
        return child<Chooser>(general(), CORVANE_INTERFACE_OBJECTS_TYPE_SCHEMA_PAGE_GENERAL, "combo_general_owner");
    }
    std::string name() const { return gtk_editable_get_text(GTK_EDITABLE(name_entry())); }
    void open_on(const std::string& object) {
        open(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view), view->book_main, db.name(), object.empty() ? "public" : object, object, [this, object] {
            return pages() == 3 && CORVANE_INTERFACE_OBJECTS_IS_SCHEMA_PAGE_GENERAL(general()) && entries(owner()) > 1 &&
                   active_id(owner()) == (object.empty() ? "" : "postgres");
        });
    }
    std::string preview() { return EditorFixture::preview(view->editor_preview); }
    std::string server(const std::string& sql) { return db.exec(sql); }
};

const char* kComment = "owned; by \"them\" and it's theirs";

}  // namespace

TEST(SchemaEditor, RenamesReownsAndCommentsAnExistingSchema) {
    SchemaEditor e;
    e.db.exec("CREATE SCHEMA \"Old s\"");
    e.db.exec("CREATE TABLE \"Old s\".kept (id int)");
    e.open_on("Old s");
    // General, Comment, SQL Preview; loaded from the catalogue, not modified.
    EXPECT_EQ(e.name(), "Old s");
    EXPECT_FALSE(e.modified());
    // Unchanged: an empty script, and previewing changes nothing.
    EXPECT_EQ(e.preview(), "\n");
    EXPECT_FALSE(e.modified());

    gtk_editable_set_text(GTK_EDITABLE(e.name_entry()), "New;s");
    EXPECT_TRUE(e.modified());
    ASSERT_TRUE(select_id(e.owner(), e.role));
    e.comment(kComment);
    std::string script = e.preview();
    EXPECT_EQ(script.rfind("ALTER SCHEMA \"Old s\" RENAME TO \"New;s\";\n", 0), 0u) << script;
    EXPECT_NE(script.find("OWNER TO \"" + e.role + "\""), std::string::npos) << script;
    EXPECT_EQ(e.preview(), script);  // twice the same

    e.save();
    EXPECT_TRUE(e.notes().empty());
    EXPECT_EQ(e.server("SELECT pg_get_userbyid(nspowner) FROM pg_namespace WHERE nspname = 'New;s'"), e.role);
    EXPECT_EQ(e.server("SELECT obj_description('\"New;s\"'::regnamespace, 'pg_namespace')"), kComment);
    EXPECT_EQ(e.server("SELECT count(*) FROM \"New;s\".kept"), "0");
    EXPECT_EQ(e.title(), "New;s");
    EXPECT_FALSE(e.modified());
    // The editor now edits the saved schema: nothing left to do, and a further edit alters it again.
    EXPECT_EQ(e.preview(), "\n");
    gtk_editable_set_text(GTK_EDITABLE(e.name_entry()), "Newer");
    e.save();
    EXPECT_EQ(e.server("SELECT string_agg(nspname, ',') FROM pg_namespace WHERE nspname IN ('New;s', 'Newer')"), "Newer");
    EXPECT_EQ(e.server("SELECT obj_description('\"Newer\"'::regnamespace, 'pg_namespace')"), kComment);
}

TEST(SchemaEditor, CreatesANewSchema) {
    SchemaEditor e;
    e.open_on("");
    EXPECT_EQ(e.name(), "");
    EXPECT_EQ(active_id(e.owner()), "");
    gtk_editable_set_text(GTK_EDITABLE(e.name_entry()), "Fresh \"one\"");
    ASSERT_TRUE(select_id(e.owner(), e.role));
    e.comment(kComment);
    std::string script = e.preview();
    EXPECT_EQ(script.rfind("CREATE SCHEMA \"Fresh \"\"one\"\"\";\n", 0), 0u) << script;
    e.save();
    EXPECT_TRUE(e.notes().empty());
    EXPECT_EQ(e.server("SELECT pg_get_userbyid(nspowner) FROM pg_namespace WHERE nspname = 'Fresh \"one\"'"), e.role);
    EXPECT_EQ(e.server("SELECT obj_description('\"Fresh \"\"one\"\"\"'::regnamespace, 'pg_namespace')"), kComment);
    EXPECT_EQ(e.title(), "Fresh \"one\"");
    // A second save does not create it again.
    e.save();
    EXPECT_TRUE(e.notes().empty()) << e.notes()[0];
    EXPECT_EQ(e.preview(), "\n");
}

TEST(SchemaEditor, AFailingStatementRollsTheSaveBackAndKeepsTheEdits) {
    SchemaEditor e;
    e.db.exec("CREATE SCHEMA kept");
    e.open_on("kept");
    gtk_editable_set_text(GTK_EDITABLE(e.name_entry()), "renamed");
    ASSERT_TRUE(select_id(e.owner(), e.role));
    e.comment("before; after");
    // The owner goes away before the save: the RENAME would pass, OWNER TO fails.
    PGconn* admin = pg_connect();
    pg_exec(admin, "DROP ROLE \"" + e.role + "\"");
    PQfinish(admin);
    e.save();
    ASSERT_EQ(e.notes().size(), 1u);
    // The heading says what failed; the server's message is the body.
    EXPECT_EQ(e.notes()[0], "Failed to save schema");
    EXPECT_NE(e.bodies()[0].find("does not exist"), std::string::npos) << e.bodies()[0];
    e.close_notes();
    // Nothing was applied; the editor keeps the edits and stays modified.
    EXPECT_EQ(e.server("SELECT string_agg(nspname, ',') FROM pg_namespace WHERE nspname IN ('kept', 'renamed')"), "kept");
    EXPECT_EQ(e.server("SELECT coalesce(obj_description('kept'::regnamespace, 'pg_namespace'), '<none>')"), "<none>");
    EXPECT_EQ(e.name(), "renamed");
    EXPECT_TRUE(e.modified());
    EXPECT_EQ(e.title(), "kept");
}
