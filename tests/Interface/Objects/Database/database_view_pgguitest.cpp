// The database editor on the test server: a database is created, renamed, given another owner,
// limit and comment through the pages; extensions are ticked and unticked on the database the
// connection is open on; the server holds the result after each Save.
#include "tests/Interface/Objects/editor_support.hpp"

#include "Brennic/Meta/meta_database.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Interface/Compat/spin_row.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "Interface/Objects/Database/database_advanced_postgre_sql.hpp"
#include "Interface/Objects/Database/database_general_my_sql.hpp"
#include "Interface/Objects/Database/database_general_postgre_sql.hpp"
#include "Interface/Objects/Database/database_view.hpp"
#include "Interface/Objects/Database/postgre_sql_extension.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using Extension = CorvaneInterfaceObjectsPostgreSQLExtension;
// The type whose template declares the general page's children; field() needs it because GTK looks
// a template child up by the declaring type together with the child's name.
#define GENERAL CORVANE_INTERFACE_OBJECTS_TYPE_DATABASE_GENERAL_POSTGRE_SQL

// Quotes a name as an SQL identifier by doubling each inner double quote: New "db" 42 becomes "New
// ""db"" 42" within its outer quotes. It is not for string literals, which need single quotes
// doubled instead.
std::string ident(const std::string& name) {
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// Databases of the test's own, dropped under every name they may end with.
struct Names {
    std::vector<std::string> names;
    // Each name gets two separate commands, because DROP DATABASE cannot run inside a transaction
    // block, and a string of several statements is run as one. PostgreSQL also refuses to drop a
    // template database, so the flag is cleared first. For a name that was never created the ALTER
    // fails, its result is discarded, and IF EXISTS lets the DROP pass. FORCE ends sessions still
    // connected.
    ~Names() {
        PGconn* admin = pg_connect();
        for (const auto& n : names) {
            PQclear(PQexec(admin, ("ALTER DATABASE " + ident(n) + " WITH IS_TEMPLATE false").c_str()));
            PQclear(PQexec(admin, ("DROP DATABASE IF EXISTS " + ident(n) + " WITH (FORCE)").c_str()));
        }
        PQfinish(admin);
    }
    // Registers the name before the caller creates anything, so cleanup also covers a test that
    // stops halfway. The random suffix keeps runs apart, since database names are shared by the
    // whole server. The names used here hold no single quote, which lets the tests put them into
    // SQL literals unchanged.
    std::string add(const std::string& base) {
        names.push_back(base + " " + std::to_string(g_random_int_range(0, 1000000)));
        return names.back();
    }
};

// Fixture for one editor view plus a role of its own that can be chosen as owner. A test calls
// open_on first, changes fields through the typed accessors, then previews or saves, and checks
// the outcome with SQL instead of trusting the page.
struct DatabaseEditor : EditorFixture {
    CorvaneInterfaceObjectsDatabaseView* view = corvane_interface_objects_database_view_new();
    // Roles belong to the whole server, not to one database, hence the random suffix here too.
    std::string role = "db owner " + std::to_string(g_random_int_range(0, 1000000));

    DatabaseEditor() {
        PGconn* admin = pg_connect();
        pg_exec(admin, "CREATE ROLE " + ident(role));
        PQfinish(admin);
    }
    // The role goes last: PostgreSQL refuses to drop a role that still owns a database, and the
    // error would be discarded here. That is why a test declares its Names after the editor, as
    // locals are destroyed in reverse order.
    ~DatabaseEditor() {
        close_notes();
        close_sheet();
        gtk_window_destroy(window);
        // The base part of the fixture is destroyed after this body, so the member is given a live
        // window again instead of the destroyed one.
        window = GTK_WINDOW(gtk_window_new());
        conn.reset();
        PGconn* admin = pg_connect();
        PQclear(PQexec(admin, ("DROP ROLE IF EXISTS " + ident(role)).c_str()));
        PQfinish(admin);
    }
    GtkWidget* general() const { return page_at(0); }
    template <typename T>
    T* field(const char* name) const { return child<T>(general(), GENERAL, name); }
    GtkEntry* name_entry() const { return field<GtkEntry>("entry_general_name"); }
    Chooser* owner() const { return field<Chooser>("combo_general_owner"); }
    std::string name() const { return gtk_editable_get_text(GTK_EDITABLE(name_entry())); }
    CorvaneInterfaceObjectsDatabaseAdvancedPostgreSQL* advanced() const {
        return CORVANE_INTERFACE_OBJECTS_DATABASE_ADVANCED_POSTGRE_SQL(page_at(1));
    }
    guint extension_rows() const { return g_list_model_get_n_items(G_LIST_MODEL(advanced()->selection)); }

    // Opens the editor on `object` ("" for a new database) of the database `database`.
    void open_on(const std::string& database, const std::string& object) {
        // Loading is asynchronous, so the condition waits for the pages, the owner list, the
        // extension rows and the name together. For a new database the name is empty from the
        // start and proves nothing by itself; the lists do the waiting there. The object is
        // captured by value.
        open(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view), view->book_main, database, database, object, [this, object] {
            return pages() == 4 && entries(owner()) > 1 && extension_rows() > 0 && name() == object;
        });
    }
    std::string preview() { return EditorFixture::preview(view->editor_preview); }

    // The Installed switch of the first row of `name`, as the column view shows it.
    GtkSwitch* installed_switch(const std::string& extension) const {
        // The switch exists only once the column view has built a widget for the row, so the
        // search is repeated until it turns up. The result is null if it does not, which callers
        // check before they change the switch.
        GtkWidget* found = nullptr;
        spin_until([&] {
            found = find_widget(GTK_WIDGET(advanced()), [&](GtkWidget* w) {
                auto* row = static_cast<Extension*>(g_object_get_data(G_OBJECT(w), "LISTITEM"));
                return GTK_IS_SWITCH(w) && row && extension == corvane_interface_objects_postgre_sql_extension_get_name(row);
            });
            return found != nullptr;
        });
        return found ? GTK_SWITCH(found) : nullptr;
    }
};

// The semicolon, double quotes and apostrophe would each break a script that was split or quoted
// carelessly; the tests expect the text back from the server unchanged.
const char* kComment = "our; \"main\" database, isn't it";

// Runs one statement on a fresh connection, apart from the editor's, so it sees only what has been
// committed. pg_database is shared by all databases of the server, so it does not matter which one
// this connects to.
std::string server(const std::string& sql) {
    PGconn* admin = pg_connect();
    std::string out = pg_exec(admin, sql);
    PQfinish(admin);
    return out;
}

}  // namespace

TEST(DatabaseEditor, CreatesANewDatabaseThatAcceptsConnections) {
    DatabaseEditor e;
    Names names;  // dropped before the editor's role
    std::string wanted = names.add("New \"db\"");
    e.open_on(e.db.name(), "");
    // A new database starts open to connections, without limit, and not a template.
    EXPECT_TRUE(corvane_interface_compat_switch_row_get_active(e.field<CorvaneInterfaceCompatSwitchRow>("switch_connection_allow")));
    EXPECT_FALSE(corvane_interface_compat_switch_row_get_active(e.field<CorvaneInterfaceCompatSwitchRow>("switch_general_template")));
    EXPECT_EQ(corvane_interface_compat_spin_row_get_value(e.field<CorvaneInterfaceCompatSpinRow>("entry_connection_limit")), -1);

    gtk_editable_set_text(GTK_EDITABLE(e.name_entry()), wanted.c_str());
    ASSERT_TRUE(select_id(e.owner(), e.role));
    // CREATE DATABASE fails while other sessions are connected to its template, and template0
    // accepts no connections.
    ASSERT_TRUE(select_id(e.field<GtkComboBoxText>("combo_general_template"), "template0"));
    e.comment(kComment);
    EXPECT_TRUE(e.modified());
    std::string script = e.preview();
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the script begins with this text.
    EXPECT_EQ(script.rfind("CREATE DATABASE " + ident(wanted), 0), 0u) << script;
    EXPECT_EQ(script.find("ALLOW_CONNECTIONS"), std::string::npos) << script;

    e.save();
    // The message after << is evaluated only when the check fails, so the first note is read only
    // if there is one.
    EXPECT_TRUE(e.notes().empty()) << e.notes()[0];
    const std::string where = " FROM pg_database WHERE datname = '" + wanted + "'";
    // Owner, connections allowed, limit and template flag joined by spaces; a boolean becomes true
    // or false in text, and -1 means no limit.
    EXPECT_EQ(server("SELECT pg_get_userbyid(datdba) || ' ' || datallowconn || ' ' || datconnlimit || ' ' || datistemplate" + where),
              e.role + " true -1 false");
    EXPECT_EQ(server("SELECT shobj_description(oid, 'pg_database')" + where), kComment);
    EXPECT_EQ(e.title(), wanted);
    EXPECT_FALSE(e.modified());
    // The editor now edits the new database: a second save creates nothing again.
    EXPECT_EQ(e.preview(), "\n");
}

TEST(DatabaseEditor, AltersAnotherDatabaseAndKeepsWhatWasNotTouched) {
    DatabaseEditor e;
    Names names;
    // Both names are registered up front, so the database is dropped whether or not the rename
    // took place.
    std::string first = names.add("edited");
    std::string second = names.add("edited; renamed");
    server("CREATE DATABASE " + ident(first));
    e.open_on(first, first);
    EXPECT_FALSE(e.modified());
    EXPECT_EQ(active_id(e.owner()), "postgres");
    EXPECT_EQ(active_id(e.field<GtkComboBoxText>("combo_general_tablespace")), "pg_default");
    // A lone newline is a preview without any statement: loading the database alone must not count
    // as a change.
    EXPECT_EQ(e.preview(), "\n");

    gtk_editable_set_text(GTK_EDITABLE(e.name_entry()), second.c_str());
    ASSERT_TRUE(select_id(e.owner(), e.role));
    corvane_interface_compat_spin_row_set_value(e.field<CorvaneInterfaceCompatSpinRow>("entry_connection_limit"), 7);
    corvane_interface_compat_switch_row_set_active(e.field<CorvaneInterfaceCompatSwitchRow>("switch_general_template"), TRUE);
    e.comment(kComment);
    EXPECT_TRUE(e.modified());
    std::string script = e.preview();
    // The rename comes first, so whatever follows it in the script has to address the database by
    // its new name. The tablespace was not touched and must not appear at all.
    EXPECT_EQ(script.rfind("ALTER DATABASE " + ident(first) + " RENAME TO " + ident(second) + ";\n", 0), 0u) << script;
    EXPECT_EQ(script.find("TABLESPACE"), std::string::npos) << script;

    e.save();
    EXPECT_TRUE(e.notes().empty()) << e.notes()[0];
    const std::string where = " FROM pg_database WHERE datname = '" + second + "'";
    EXPECT_EQ(server("SELECT pg_get_userbyid(datdba) || ' ' || datallowconn || ' ' || datconnlimit || ' ' || datistemplate" + where),
              e.role + " true 7 true");
    EXPECT_EQ(server("SELECT shobj_description(oid, 'pg_database')" + where), kComment);
    // The old name must be gone, which tells a rename from a second database created beside the
    // first.
    EXPECT_EQ(server("SELECT count(*) FROM pg_database WHERE datname = '" + first + "'"), "0");
    EXPECT_EQ(e.title(), second);
    EXPECT_EQ(e.preview(), "\n");

    // What cannot change is refused with a message, and nothing runs.
    ASSERT_TRUE(select_id(e.field<GtkComboBoxText>("combo_general_template"), "template0"));
    EXPECT_NE(e.preview().find("-- "), std::string::npos);
    e.save();
    ASSERT_EQ(e.notes().size(), 1u);
    EXPECT_NE(e.notes()[0].find("template"), std::string::npos) << e.notes()[0];
    e.close_notes();
    EXPECT_TRUE(e.modified());
}

TEST(DatabaseEditor, TicksAndUnticksAnExtensionOfTheConnectedDatabase) {
    DatabaseEditor e;
    e.open_on(e.db.name(), e.db.name());
    // Without pg_trgm on the server the page would have no row to tick, so this stops the test
    // with a clear cause.
    ASSERT_EQ(e.db.exec("SELECT count(*) FROM pg_available_extensions WHERE name = 'pg_trgm'"), "1");
    GtkSwitch* trgm = e.installed_switch("pg_trgm");
    ASSERT_NE(trgm, nullptr);
    EXPECT_FALSE(gtk_switch_get_active(trgm));
    // PostgreSQL installs plpgsql in new databases by default, so this row shows that the switches
    // reflect the server's state and are not simply all off.
    EXPECT_TRUE(gtk_switch_get_active(e.installed_switch("plpgsql")));

    gtk_switch_set_active(trgm, TRUE);
    EXPECT_TRUE(e.modified());
    std::string script = e.preview();
    // The expected text stops at the opening quote because the version number depends on the
    // server.
    EXPECT_EQ(script.rfind("CREATE EXTENSION \"pg_trgm\" VERSION '", 0), 0u) << script;
    // The preview does not take the change away from the save.
    e.save();
    EXPECT_TRUE(e.notes().empty()) << e.notes()[0];
    EXPECT_EQ(e.db.exec("SELECT string_agg(extname, ',' ORDER BY extname) FROM pg_extension"), "pg_trgm,plpgsql");
    EXPECT_EQ(e.preview(), "\n");

    // The switch is looked up again, since the save may have replaced the rows and their widgets.
    trgm = e.installed_switch("pg_trgm");
    ASSERT_NE(trgm, nullptr);
    EXPECT_TRUE(gtk_switch_get_active(trgm));
    gtk_switch_set_active(trgm, FALSE);
    EXPECT_EQ(e.preview(), "DROP EXTENSION \"pg_trgm\";\n\n");
    e.save();
    EXPECT_TRUE(e.notes().empty()) << e.notes()[0];
    EXPECT_EQ(e.db.exec("SELECT string_agg(extname, ',' ORDER BY extname) FROM pg_extension"), "plpgsql");
}

// CREATE EXTENSION acts on the database of the connection it runs on, and a new database has none
// yet. The save must therefore be refused as a whole: the last two checks show that neither the
// database was created nor the extension put into the connected one.
TEST(DatabaseEditor, ExtensionsOfANewDatabaseAreRefused) {
    DatabaseEditor e;
    Names names;
    std::string wanted = names.add("with ext");
    e.open_on(e.db.name(), "");
    gtk_editable_set_text(GTK_EDITABLE(e.name_entry()), wanted.c_str());
    GtkSwitch* trgm = e.installed_switch("pg_trgm");
    ASSERT_NE(trgm, nullptr);
    gtk_switch_set_active(trgm, TRUE);
    e.save();
    ASSERT_EQ(e.notes().size(), 1u);
    e.close_notes();
    EXPECT_EQ(server("SELECT count(*) FROM pg_database WHERE datname = '" + wanted + "'"), "0");
    EXPECT_EQ(e.db.exec("SELECT count(*) FROM pg_extension WHERE extname = 'pg_trgm'"), "0");
}

// The MySQL general page, which no connection here reaches, as a widget: it writes a character set
// and a collation only when one is chosen.
TEST(DatabaseGeneralMySQL, WritesOnlyChosenValues) {
    EditorFixture f;
    auto* page = corvane_interface_objects_database_general_my_sql_new();
    gtk_window_set_child(f.window, GTK_WIDGET(page));
    gtk_window_present(f.window);
    bool done = false;
    // The callback captures nothing, as a C function pointer requires, so the flag reaches it
    // through the user data pointer. The wait below keeps the flag in scope until the callback has
    // set it.
    corvane_interface_objects_work_page_initialize(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(page), f.conn.get(), f.db.name().c_str(), "public",
        [](GObject* source, GAsyncResult* result, gpointer d) {
            corvane_interface_objects_work_page_initialize_finish(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(source), result);
            *static_cast<bool*>(d) = true;
        }, &done);
    ASSERT_TRUE(spin_until([&] { return done; }, 30000));
    auto* charset = GTK_COMBO_BOX_TEXT(gtk_widget_get_template_child(GTK_WIDGET(page), CORVANE_INTERFACE_OBJECTS_TYPE_DATABASE_GENERAL_MY_SQL,
                                                                      "combo_general_charset"));
    EXPECT_GT(entries(charset), 1);
    EXPECT_EQ(active_id(charset), "");
    auto* page_base = CORVANE_INTERFACE_OBJECTS_WORK_PAGE(page);
    auto saved = [&] {
        auto d = adopt(corvane_brennic_meta_model_meta_database_new());
        corvane_interface_objects_work_page_save(page_base, CORVANE_BRENNIC_META_MODEL_META_OBJECT(d.get()));
        auto* a = corvane_brennic_meta_model_meta_object_get_attributes(CORVANE_BRENNIC_META_MODEL_META_OBJECT(d.get()));
        return std::string(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(d.get()))) + "|" +
               (brennic::meta::map_has(a, "CHARACTER SET") ? brennic::meta::map_get(a, "CHARACTER SET") : "<none>") + "|" +
               (brennic::meta::map_has(a, "COLLATE") ? brennic::meta::map_get(a, "COLLATE") : "<none>");
    };
    EXPECT_EQ(saved(), "|<none>|<none>");
    auto loaded = adopt(corvane_brennic_meta_model_meta_database_new_with_name("shop"));
    brennic::meta::map_set(corvane_brennic_meta_model_meta_object_get_attributes(CORVANE_BRENNIC_META_MODEL_META_OBJECT(loaded.get())),
                           "CHARACTER SET", "UTF8");
    corvane_interface_objects_work_page_load(page_base, CORVANE_BRENNIC_META_MODEL_META_OBJECT(loaded.get()));
    // Filling the fields from a loaded object must not mark the page as changed. The next save
    // then gives back the loaded UTF8, while the collation, which the object did not have, stays
    // unwritten.
    EXPECT_FALSE(corvane_interface_objects_work_page_get_dirty(page_base));
    EXPECT_EQ(saved(), "shop|UTF8|<none>");
}
