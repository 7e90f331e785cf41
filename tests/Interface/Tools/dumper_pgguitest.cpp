// The SQL dump tool over scratch databases: ticks in its tree, the script its Dump button writes, and
// that script restored with psql into an empty database.
#include <gtest/gtest.h>
#include <adwaita.h>
#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <string>

#include "Brennic/Meta/meta_object.hpp"
#include "Common/ref.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Tools/dumper.hpp"
#include "Interface/Tools/executor.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Transform/structure_synchronizer.hpp"
#include "tests/Interface/Objects/Query/query_view_support.hpp"
#include "tests/Interface/running_job.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/pg_support.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// Counts matches that do not overlap, because each search resumes right behind the last match.
// `what` must not be empty: the position would then never move on and the loop would not end.
size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) n++;
    return n;
}

// One dump window with all it needs. The window exists from construction but has neither a
// connection nor a tree to tick until open() or a test initializes it. The destructor's body runs
// before any member is destroyed, so the window and connection go before the scratch database and
// the temporary directory.
struct DumperFixture {
    ScratchDb db{"dmp"};
    Ref<Conn> conn;
    TempDir dir;
    CorvaneInterfaceDumper* window = corvane_interface_dumper_new();

    DumperFixture() {}
    ~DumperFixture() {
        // A null `window` means that it is already gone, through close() or through a test that
        // let the window close itself and then cleared the pointer. Destroying it here again would
        // touch freed memory.
        if (window) close();
    }
    void open() { open(db.name()); }
    // `database` may differ from the fixture's own scratch database. Positions must then be looked
    // up by that name, and tick_table(), which starts from db.name(), does not apply.
    void open(const std::string& database) {
        conn = open_connection(database);
        corvane_interface_dumper_initialize(window, conn.get(), database.c_str(), "public", "");
        gtk_window_present(GTK_WINDOW(window));
    }
    // Closes the window and its connections, as closing it after a dump does.
    void close() {
        // The window goes first, because it was given the raw connection pointer and must not
        // outlive a usable connection. Clearing both members lets the destructor see that nothing
        // is left to do.
        gtk_window_destroy(GTK_WINDOW(window));
        window = nullptr;
        if (conn) corvane_brennic_contracts_database_iconnection_close(conn.get());
        conn = {};
        spin_for(10);
    }
    GtkWidget* root() { return GTK_WIDGET(window); }
    GtkWidget* button() { return find_button(root(), "Dump"); }
    GtkTreeListModel* tree() { return corvane_interface_dumper_get_tree(window); }
    // The position of the row showing `name` (rows below `parent`'s position when given).
    guint position(const std::string& name, guint from = 0) {
        // The tree model is flattened: it lists only rows whose ancestors are expanded, so a
        // parent has to be expanded before its children can be found. The search begins at `from`
        // itself and runs to the end of the whole list, not of that parent's subtree; the first
        // match wins.
        for (guint i = from, n = g_list_model_get_n_items(G_LIST_MODEL(tree())); i < n; i++) {
            auto row = adopt(gtk_tree_list_model_get_row(tree(), i));
            auto item = adopt(static_cast<GObject*>(gtk_tree_list_row_get_item(row.get())));
            if (name == str_or(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(item.get()))))
                return i;
        }
        // This records a failure but does not stop the test, so the caller carries on with row 0
        // and may report further failures that follow from this one.
        ADD_FAILURE() << "no row " << name;
        return 0;
    }
    // The model hands out a new reference to the row, which adopt() takes over; the same holds for
    // the items taken from rows above and below.
    Ref<GtkTreeListRow> row(guint at) { return adopt(gtk_tree_list_model_get_row(tree(), at)); }
    // Children are inserted directly below their parent. Positions up to and including `at`
    // therefore stay valid after expanding, while positions further down shift and have to be
    // looked up again.
    void expand(guint at) { gtk_tree_list_row_set_expanded(row(at).get(), TRUE); }
    // Reads the mark kept on the item and not the switch, so it also works for a row that is
    // scrolled out of view and has no widget at the moment.
    bool ticked(guint at) {
        auto item = adopt(static_cast<GObject*>(gtk_tree_list_row_get_item(row(at).get())));
        return GPOINTER_TO_INT(g_object_get_data(item.get(), "SELECTION")) != 0;
    }
    // The switch shown in the row at `at` (scrolled into view first).
    GtkSwitch* switch_of(guint at) {
        // Holding this reference keeps the row object alive during the wait, which makes the
        // pointer comparison below meaningful.
        auto target = row(at);
        GtkWidget* view = find_widget(root(), [](GtkWidget* w) { return GTK_IS_COLUMN_VIEW(w); });
        // A column view makes widgets only for rows in or near the visible part and reuses them
        // for others. Without scrolling, a row far down may have no switch to find.
        gtk_widget_activate_action(view, "list.scroll-to-item", "u", at);
        GtkWidget* found = nullptr;
        spin_until([&] {
            found = find_widget(view, [&](GtkWidget* w) {
                // The row pointer stored on the switch tells which row it shows now; a switch
                // reused for another row does not match. The view may need some turns of the main
                // loop to bind the right one, hence the waiting.
                return GTK_IS_SWITCH(w) && g_object_get_data(G_OBJECT(w), "ListItem") == target.get();
            });
            return found != nullptr;
        });
        // Null when the switch did not appear in time, which tick() checks for.
        return GTK_SWITCH(found);
    }
    void tick(guint at, bool state) {
        GtkSwitch* sw = switch_of(at);
        // A fatal assertion leaves only this helper. The calling test goes on, with the row not
        // ticked.
        ASSERT_TRUE(sw);
        // Setting the property notifies the same handlers as a user's click, so the window spreads
        // the tick itself. If the switch already has this state, nothing is notified and nothing
        // changes.
        gtk_switch_set_active(sw, state);
    }
    // Ticks one table of the fixture's database, opening its rows on the way.
    void tick_table(const std::string& schema_name, const std::string& table) {
        // Goes from the top down, because each level has rows only once the one above is expanded.
        // The positions of the database and the schema stay right, since expanding inserts only
        // below them. Starting the last search at the schema's row skips a table of the same name
        // in an earlier schema.
        guint database = position(db.name());
        expand(database);
        guint schema = position(schema_name, database);
        expand(schema);
        tick(position(table, schema), true);
    }
    // The job is over for a test only when three things hold: it reported its end, the window has
    // taken every queued message, and the button works again. Going by `finished` alone, a test
    // could read the message pane before the last lines reached it.
    bool done() {
        auto* p = corvane_interface_dumper_get_progress(window);
        // The lock covers both the flag and the queue, so they are seen as of one moment. It is
        // released before the widget is asked.
        corvane_brennic_contracts_thread_progress_lock(p);
        bool drained = p->finished && gee_collection_get_is_empty(GEE_COLLECTION(p->messages));
        corvane_brennic_contracts_thread_progress_unlock(p);
        return drained && gtk_widget_get_sensitive(button());
    }
    // Runs a whole dump the way a user does and waits up to 60000 for its end. The path comes back
    // even when the dump failed, so a test has to check errors() or the file itself.
    std::string dump(const std::string& name = "dump.sql") {
        std::string file = dir.file(name);
        auto* entry = find_widget(root(), [](GtkWidget* w) { return ADW_IS_ENTRY_ROW(w); });
        gtk_editable_set_text(GTK_EDITABLE(entry), file.c_str());
        g_signal_emit_by_name(button(), "clicked");
        // Emitting the signal runs the click handler before returning, so the entry must be locked
        // already here, before the main loop turns again.
        EXPECT_FALSE(gtk_widget_get_sensitive(entry));
        EXPECT_TRUE(spin_until([&] { return done(); }, 60000));
        return file;
    }
    std::string messages() {
        auto* view = CORVANE_INTERFACE_EDITOR_CODE_VIEW(find_widget(root(), [](GtkWidget* w) { return CORVANE_INTERFACE_EDITOR_IS_CODE_VIEW(w); }));
        // The pane returns a newly allocated string. CString frees it at the end of this scope,
        // after the return value has been copied from it.
        CString text(corvane_interface_editor_code_view_get_text(view));
        return text.get();
    }
    std::pair<guint64, guint64> counts() {
        auto* p = corvane_interface_dumper_get_progress(window);
        corvane_brennic_contracts_thread_progress_lock(p);
        // Both numbers are copied under one lock, so they belong to the same moment and can be
        // compared with each other.
        std::pair<guint64, guint64> c{p->total_count, p->processed_count};
        corvane_brennic_contracts_thread_progress_unlock(p);
        return c;
    }
    guint64 errors() {
        auto* p = corvane_interface_dumper_get_progress(window);
        corvane_brennic_contracts_thread_progress_lock(p);
        guint64 e = p->error_count;
        corvane_brennic_contracts_thread_progress_unlock(p);
        return e;
    }
};

TEST(Dumper, NothingTickedWritesOnlyTheSeparatorAndTheFinishedLine) {
    DumperFixture f;
    f.open();
    std::string file = f.dump();
    // The comparison is with the whole file, so any header or comment line added to every script
    // would show up here.
    EXPECT_EQ(read_file(file), "\n\n");
    EXPECT_EQ(f.counts(), (std::pair<guint64, guint64>{0, 0}));
    std::string shown = f.messages();
    EXPECT_NE(shown.find("Dump work finished"), std::string::npos) << shown;
}

TEST(Dumper, TicksGoDownToEverythingBelowAndUntickingGoesUp) {
    DumperFixture f;
    f.db.exec("CREATE SCHEMA s2");
    f.db.exec("CREATE TABLE s2.t1 (a int)");
    f.db.exec("CREATE TABLE s2.t2 (a int)");
    f.db.exec("CREATE VIEW s2.v AS SELECT 1 AS one");
    f.open();
    guint db = f.position(f.db.name());
    f.expand(db);
    guint schema = f.position("s2", db);
    // The schema is ticked while still collapsed, when its tables and its view have no rows in the
    // list. The tick has to reach children that the tree has not shown yet.
    f.tick(schema, true);
    f.expand(schema);
    // Looked up after expanding, and usable for the rest of the test because ticking adds and
    // removes no rows.
    guint t1 = f.position("t1", schema), t2 = f.position("t2", schema), v = f.position("v", schema);
    EXPECT_TRUE(f.ticked(t1) && f.ticked(t2) && f.ticked(v));
    EXPECT_FALSE(f.ticked(db));  // ticking never marks what is above
    // ticked() looks at the mark on the item; this checks that the switch on screen agrees with
    // it.
    EXPECT_TRUE(gtk_switch_get_active(f.switch_of(t2)));
    // Taking one table out means the schema is no longer wanted as a whole, so its mark goes too,
    // while the sibling t2 keeps its own.
    f.tick(t1, false);
    EXPECT_FALSE(f.ticked(t1));
    EXPECT_FALSE(f.ticked(schema));
    EXPECT_FALSE(f.ticked(db));
    EXPECT_TRUE(f.ticked(t2));
    EXPECT_FALSE(gtk_switch_get_active(f.switch_of(schema)));
    // A ticked table of an unticked schema is dumped alone.
    std::string text = read_file(f.dump());
    EXPECT_NE(text.find("CREATE TABLE \"s2\".\"t2\""), std::string::npos) << text << f.messages();
    // The view v is still ticked as well, but it selects a constant, so it gives no reason for t1
    // to be named. Any mention of t1 in the script means the unticked table leaked in.
    EXPECT_EQ(text.find("t1"), std::string::npos) << text;
}

TEST(Dumper, ATableOf2500RowsIsWrittenRowByRowAndCountedOncePerPhase) {
    DumperFixture f;
    f.db.exec("CREATE TABLE big (id int PRIMARY KEY, label text)");
    f.db.exec("INSERT INTO big SELECT g, 'row ' || g FROM generate_series(1, 2500) g");
    f.open();
    f.tick_table("public", "big");
    std::string text = read_file(f.dump());
    // One ticked table counts twice, once in each phase, and its 2500 rows do not enter the count.
    // Total and processed being equal shows that nothing was left undone.
    EXPECT_EQ(f.counts(), (std::pair<guint64, guint64>{2, 2}));
    EXPECT_EQ(f.errors(), 0u) << f.messages();
    EXPECT_EQ(occurrences(text, "INSERT INTO"), 2500u);
    size_t last = text.rfind("INSERT INTO");
    // Only the last generated row has this label, so finding it shows that the dump did not stop
    // early.
    EXPECT_NE(text.find("'row 2500'"), std::string::npos);
    // Cuts from the first line end after the last INSERT to the end of the file. What remains must
    // be that line end and one more, so no statement may follow the rows.
    EXPECT_EQ(text.substr(text.find('\n', last)), "\n\n") << "the rows end with an empty line";
}

TEST(Dumper, ADumpedSchemaRestoresIntoAnEmptyDatabase) {
    DumperFixture f;
    const std::string schema = "Odd \"Schema\"; x";
    // The same name as a quoted identifier: each double quote inside is doubled, so Odd "Schema";
    // x becomes "Odd ""Schema""; x". The semicolon inside would split a script that is cut without
    // regard to quotes.
    const std::string qs = "\"Odd \"\"Schema\"\"; x\"";
    f.db.exec("CREATE SCHEMA " + qs);
    f.db.exec("CREATE TABLE " + qs + ".\"b parent\" (id serial PRIMARY KEY, name text NOT NULL, data bytea, amount numeric(10,2), "
              "CONSTRAINT positive CHECK (amount IS NULL OR amount > 0))");
    // "a child" sorts before "b parent" but refers to it, so a script that made tables and their
    // foreign keys in order of name would fail. GENERATED ALWAYS adds another hurdle: the server
    // takes explicit ids for such a column only with OVERRIDING SYSTEM VALUE.
    f.db.exec("CREATE TABLE " + qs + ".\"a child\" (id int GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
              "parent_id int REFERENCES " + qs + ".\"b parent\" (id), note text UNIQUE)");
    // The values that are easy to lose in text: a quote, a semicolon and double quotes inside a
    // string, bytes that include a zero, a line break, a character beyond ASCII, NULL, and empty
    // bytes that must not turn into NULL.
    f.db.exec("INSERT INTO " + qs + ".\"b parent\" (name, data, amount) VALUES ('it''s; \"quoted\"', '\\x00ff27', 1.5), "
              "(E'line\\nbreak ☃', NULL, NULL), ('plain', '', 99.99)");
    // The last note is itself text that looks like an escape string: after C++ and SQL have read
    // their own layers, the stored value is E'\\' with both backslashes.
    f.db.exec("INSERT INTO " + qs + ".\"a child\" (parent_id, note) VALUES (1, NULL), (3, 'x'), (NULL, 'E''\\\\''')");
    f.open();
    guint db = f.position(f.db.name());
    f.expand(db);
    // Only the schema is ticked and not the database above it, so the script can be loaded into a
    // database of another name.
    f.tick(f.position(schema, db), true);
    std::string file = f.dump();
    EXPECT_EQ(f.errors(), 0u) << f.messages();

    ScratchDb restored{"rst"};
    ASSERT_EQ(psql_file(restored.name(), file), 0) << read_file(file);
    // Describes the columns and constraints of the odd schema as one string, so that two databases
    // can be compared by comparing text. The ORDER BY inside each aggregate is needed, as the
    // server promises no order without it.
    auto shape = [&](ScratchDb& d) {
        // In SQL, joining anything with NULL gives NULL, and string_agg skips NULLs. Without
        // coalesce, a column that has no default would drop out of both strings and a difference
        // in it would go unseen. The constraints named like not_null are left out below because
        // the server builds those names from object numbers, which differ between databases.
        return d.exec("SELECT string_agg(table_name || '.' || column_name || ':' || data_type || ':' || is_nullable || ':' || is_identity || ':' || "
                      "coalesce(identity_generation, '') || ':' || coalesce(column_default, ''), ',' ORDER BY table_name, ordinal_position) "
                      "FROM information_schema.columns WHERE table_schema = " + std::string("'Odd \"Schema\"; x'")) +
               "|" +
               d.exec("SELECT string_agg(tc.table_name || '.' || tc.constraint_name || '.' || tc.constraint_type || '(' || coalesce(k.column_name, '') || ')', ',' "
                      "ORDER BY tc.table_name, tc.constraint_name, k.column_name) FROM information_schema.table_constraints tc "
                      "LEFT JOIN information_schema.key_column_usage k ON k.constraint_name = tc.constraint_name "
                      "AND k.constraint_schema = tc.constraint_schema WHERE tc.table_schema = 'Odd \"Schema\"; x' "
                      "AND tc.constraint_name NOT LIKE '%\\_not\\_null'");
    };
    EXPECT_EQ(shape(restored), shape(f.db));
    for (const char* table : {"\"a child\"", "\"b parent\""}) {
        // Turns each whole row into text, joins the rows in order of id, and appends the row count
        // to the checksum. Ordering matters because a restored table need not return its rows in
        // the same physical order.
        std::string sum = "SELECT md5(string_agg(t::text, '|' ORDER BY id)) || count(*) FROM " + qs + "." + table + " t";
        EXPECT_EQ(restored.exec(sum), f.db.exec(sum)) << table;
    }
    // The sequences went past the restored rows: new rows insert.
    EXPECT_EQ(restored.exec("INSERT INTO " + qs + ".\"b parent\" (name) VALUES ('new') RETURNING id"), "4");
    // Both tables came back with ids 1 to 3, so the next is 4. The parent_id 4 refers to the row
    // inserted just before, so these two checks have to stay in this order.
    EXPECT_EQ(restored.exec("INSERT INTO " + qs + ".\"a child\" (parent_id) VALUES (4) RETURNING id"), "4");
}

// ---- Dumps restored: the schema (pg_dump -s) and the rows of every table come back equal, through
// psql and through the program's own executor.

// Runs `file` through an executor window connected to `database`; the counts (total, processed,
// errors) and the messages it showed.
std::pair<std::vector<guint64>, std::string> execute(const std::string& database, const std::string& file,
                                                     const std::string& role = "postgres") {
    // Built by hand instead of with open_connection(), so that the role can be chosen. The role
    // matters because objects made by the script belong to it unless the script says otherwise.
    auto conn = adopt(corvane_brennic_supports_database_postgre_sql_connection_new());
    {
        auto server = local_server(database);
        corvane_providers_contracts_server_set_username(server.get(), role.c_str());
        Error error;
        EXPECT_TRUE(corvane_brennic_contracts_database_iconnection_open(conn.get(), server.get(), nullptr, error.out()))
            << (error ? error->message : "");
    }
    auto* window = corvane_interface_executor_new();
    corvane_interface_executor_initialize(window, conn.get(), database.c_str(), "public");
    gtk_window_present(GTK_WINDOW(window));
    GtkWidget* button = find_button(GTK_WIDGET(window), "Execute");
    auto* entry = find_widget(GTK_WIDGET(window), [](GtkWidget* w) { return ADW_IS_ENTRY_ROW(w); });
    gtk_editable_set_text(GTK_EDITABLE(entry), file.c_str());
    g_signal_emit_by_name(button, "clicked");
    auto* p = corvane_interface_executor_get_progress(window);
    // The same three conditions as in DumperFixture::done(): the end reported, the messages taken
    // over by the window, and the button usable again.
    EXPECT_TRUE(spin_until([&] {
        corvane_brennic_contracts_thread_progress_lock(p);
        bool drained = p->finished && gee_collection_get_is_empty(GEE_COLLECTION(p->messages));
        corvane_brennic_contracts_thread_progress_unlock(p);
        return drained && gtk_widget_get_sensitive(button);
    }, 60000));
    corvane_brennic_contracts_thread_progress_lock(p);
    // Callers index this vector: 0 is the total, 1 the processed and 2 the errors.
    std::vector<guint64> counts{p->total_count, p->processed_count, p->error_count};
    corvane_brennic_contracts_thread_progress_unlock(p);
    auto* view = CORVANE_INTERFACE_EDITOR_CODE_VIEW(find_widget(GTK_WIDGET(window), [](GtkWidget* w) { return CORVANE_INTERFACE_EDITOR_IS_CODE_VIEW(w); }));
    // Read before the window is destroyed, since the pane is part of it. The connection is closed
    // only after the window is gone.
    CString shown(corvane_interface_editor_code_view_get_text(view));
    gtk_window_destroy(GTK_WINDOW(window));
    corvane_brennic_contracts_database_iconnection_close(conn.get());
    spin_for(10);
    return {counts, shown.get()};
}

// Runs from the postgres database because the server does not drop or rename a database from a
// session connected to it. The connection is closed after each call, so none lingers between
// steps.
void admin(const std::string& sql) {
    PGconn* c = pg_connect("postgres");
    pg_exec(c, sql);
    PQfinish(c);
}

// A database of our own name, dropped at the end.
struct NamedDb {
    std::string name;
    explicit NamedDb(std::string n) : name(std::move(n)) {
        // Removes what an interrupted run may have left under the same name. Dropping and creating
        // are separate calls because the server refuses both inside a transaction, and several
        // statements sent as one string run as one.
        admin("DROP DATABASE IF EXISTS " + quoted() + " WITH (FORCE)");
        admin("CREATE DATABASE " + quoted());
    }
    // Tests rename and drop these databases on their own, so the name may no longer exist here.
    // FORCE ends sessions that are still connected, which would otherwise block the drop.
    ~NamedDb() { admin("DROP DATABASE IF EXISTS " + quoted() + " WITH (FORCE)"); }
    // Gives the name as an SQL identifier: a"b becomes "a""b". It is not a string literal;
    // comparing with a catalog column needs single quotes instead.
    std::string quoted() const {
        std::string out = "\"";
        for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
        return out + "\"";
    }
    // Connects anew on each call, so no session stays on the database to block a rename, and
    // settings such as search_path do not carry over from one call to the next.
    std::string exec(const std::string& sql) {
        PGconn* c = pg_connect(name);
        std::string out = pg_exec(c, sql);
        PQfinish(c);
        return out;
    }
};

// Sixty bytes and a three-byte character: the longest name the server keeps whole.
const std::string k63 = std::string(60, 'n') + "\xE2\x98\x83";

TEST(DumpRestore, ANastyNamesDatabaseRestoresEqualThroughPsqlAndTheExecutor) {
    const std::string name = "Dump \"Nasty\" db; x=1 \xE2\x98\x83 " + std::to_string(getpid());
    NamedDb source(name);
    NamedDb moved(name + " src");
    // Only the name and the cleanup are wanted from `moved`: the rename below needs a target that
    // does not exist yet. Once the original carries this name, the destructor of `moved` removes
    // it.
    admin("DROP DATABASE " + moved.quoted());
    const std::string schema = "\"Mixed Case; \"\"Schema\"\"\"";
    const std::string table = schema + ".\"Table \xE2\x98\x83 \"\"q\"\"\"";
    // A reserved word as the schema, and a table name at the length limit. If the name were cut or
    // given one more character, the server would store a different one.
    const std::string other = "\"select\".\"" + k63 + "\"";
    source.exec("CREATE SCHEMA " + schema + "; CREATE SCHEMA \"select\"");
    // The default 'x;y' puts a semicolon inside the CREATE TABLE itself, so splitting the script
    // at semicolons would break it. The columns "user" and "from" are reserved words and work only
    // when quoted.
    source.exec("CREATE TABLE " + table + " (id serial PRIMARY KEY, \"Col; 1\" text, \"user\" int, \"\xC3\xBCn\xC3\xAF\" text DEFAULT 'x;y', "
                "\"from\" boolean NOT NULL DEFAULT true)");
    source.exec("CREATE TABLE " + other + " (id int GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
                "ref int REFERENCES " + table + " (id) ON DELETE CASCADE, \"" + k63 + "\" text UNIQUE)");
    source.exec("COMMENT ON TABLE " + table + " IS 'it''s; a \"comment\"'");
    source.exec("COMMENT ON COLUMN " + other + ".\"" + k63 + "\" IS 'long'");
    source.exec("CREATE INDEX \"index \"\"q\"\"; x\" ON " + table + " (\"Col; 1\")");
    source.exec("CREATE VIEW \"select\".\"view; 1\" AS SELECT t.\"Col; 1\", o.\"" + k63 + "\" FROM " + table + " t JOIN " + other +
                " o ON o.ref = t.id");
    source.exec("CREATE FUNCTION \"select\".\"fn \"\"x\"\"; y\"(\"in\" int) RETURNS int LANGUAGE sql AS 'SELECT \"in\" + 1'");
    // The third row contains a semicolon followed by a comment marker inside its string; read as
    // SQL, they would swallow the rest of the line. Its empty string must also stay distinct from
    // the NULLs of the second row.
    source.exec("INSERT INTO " + table + " (\"Col; 1\", \"user\", \"\xC3\xBCn\xC3\xAF\", \"from\") VALUES ('it''s; \"q\"', 1, E'line\\nbreak', false), "
                "(NULL, NULL, NULL, true), ('\xE2\x98\x83; --', 3, '', true)");
    // The server receives E'back\\slash' and stores back\slash with a single backslash. The
    // references 1 and 3 rely on the serial ids given out by the insert above.
    source.exec("INSERT INTO " + other + " (ref, \"" + k63 + "\") VALUES (1, 'a'), (3, E'back\\\\slash'), (NULL, NULL)");

    DumperFixture f;
    f.open(name);
    // Ticks the database row itself, which makes the script create the database and connect to it.
    f.tick(f.position(name), true);
    std::string file = f.dump();
    EXPECT_EQ(f.errors(), 0u) << f.messages();
    auto [total, processed] = f.counts();
    EXPECT_EQ(processed, total);
    // Ends the dump's own session on the source, which would otherwise be one more obstacle to the
    // rename.
    f.close();
    const std::string schema_before = schema_dump(name), rows_before = row_checksums(name);
    // Guards the comparisons further down: if the checksums listed no rows, before and after would
    // be equal without proving anything. Both tables hold three rows.
    ASSERT_NE(rows_before.find(" 3 "), std::string::npos) << rows_before;

    // The dump makes the database itself: the original moves aside first (once no session is left on it).
    std::string literal = "'";
    // Here the name is needed as a string literal to compare with datname, so single quotes are
    // doubled. The ALTER below uses quoted(), the identifier form.
    for (char c : name) literal += c == '\'' ? std::string("''") : std::string(1, c);
    literal += "'";
    // (A session can come between the look and the rename: the server's own autovacuum, say.)
    PGconn* c = pg_connect("postgres");
    std::string refused;
    ASSERT_TRUE(spin_until([&] {
        pg_exec(c, "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = " + literal);
        // Ending a session is only a request and takes a moment, so the count is looked at again;
        // any session left means another round of the wait.
        if (pg_exec(c, "SELECT count(*) FROM pg_stat_activity WHERE datname = " + literal) != "0") return false;
        // Uses PQexec directly because a refusal is expected now and then and must lead to a
        // retry. The last refusal is kept in `refused` for the failure message.
        PGresult* r = PQexec(c, ("ALTER DATABASE " + source.quoted() + " RENAME TO " + moved.quoted()).c_str());
        const bool renamed = PQresultStatus(r) == PGRES_COMMAND_OK;
        refused = PQresultErrorMessage(r);
        PQclear(r);
        return renamed;
    }, 30000)) << refused;
    PQfinish(c);
    std::string errors;
    // Starts in the postgres database; the script then creates its own database and moves there
    // with \connect.
    ASSERT_EQ(psql_file("postgres", file, &errors), 0) << errors << read_file(file);
    EXPECT_EQ(schema_dump(name), schema_before);
    EXPECT_EQ(row_checksums(name), rows_before);

    // Frees the name again, so that the executor also has to create the database from the script.
    // The original is still there under its moved name.
    admin("DROP DATABASE " + source.quoted() + " WITH (FORCE)");
    auto [counts, shown] = execute("postgres", file);
    EXPECT_EQ(counts[2], 0u) << shown;
    EXPECT_EQ(schema_dump(name), schema_before);
    EXPECT_EQ(row_checksums(name), rows_before);
}

TEST(DumpRestore, ObjectsThatNeedOthersRestoreEqualAndWhole) {
    DumperFixture f;
    // The objects are chosen so that no fixed order by kind works: coded needs next_code() before
    // it, while base_total() and bases() need the table base first. Names do not help either,
    // since v0 sorts before v2 but reads from it. The body of mark() has semicolons inside its
    // dollar quotes, and the two over() functions differ only in their argument types.
    f.db.exec(
        "CREATE TABLE base (id serial PRIMARY KEY, name text NOT NULL, flag boolean NOT NULL DEFAULT true, amount numeric(10,2));"
        "CREATE TABLE ident (id bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, base_id int REFERENCES base (id), note text);"
        "CREATE FUNCTION next_code() RETURNS text LANGUAGE sql AS $$ SELECT 'c' || 1 $$;"
        "CREATE TABLE coded (code text DEFAULT next_code(), base_id int);"
        "CREATE FUNCTION mark() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN NEW.name := NEW.name || '!'; RETURN NEW; END$$;"
        "CREATE TRIGGER marked BEFORE INSERT ON base FOR EACH ROW EXECUTE FUNCTION mark();"
        "CREATE FUNCTION over(a int) RETURNS int LANGUAGE sql AS 'SELECT a';"
        "CREATE FUNCTION over(a text) RETURNS text LANGUAGE sql AS 'SELECT a';"
        "COMMENT ON FUNCTION over(int) IS 'the int one';"
        "CREATE FUNCTION base_total() RETURNS numeric LANGUAGE sql STABLE BEGIN ATOMIC SELECT sum(amount) FROM base; END;"
        "CREATE FUNCTION bases() RETURNS SETOF base LANGUAGE sql AS 'SELECT * FROM base';"
        "CREATE VIEW v1 AS SELECT id, name FROM base WHERE flag;"
        "CREATE VIEW v2 AS SELECT id FROM v1 WHERE id > 1;"
        "CREATE VIEW v0 AS SELECT id FROM v2;"
        "CREATE MATERIALIZED VIEW mv AS SELECT count(*) AS n, sum(amount) AS total FROM base;"
        "CREATE UNIQUE INDEX mv_n ON mv (n);"
        "INSERT INTO base (name, flag, amount) VALUES ('a', true, 1.5), ('b', false, NULL), ('c', true, 2);"
        "INSERT INTO ident (base_id, note) VALUES (1, 'x'), (3, NULL);"
        "INSERT INTO coded (base_id) VALUES (1);"
        "REFRESH MATERIALIZED VIEW mv;");
    f.open();
    guint db = f.position(f.db.name());
    f.expand(db);
    f.tick(f.position("public", db), true);
    std::string file = f.dump();
    EXPECT_EQ(f.errors(), 0u) << f.messages();
    auto [total, processed] = f.counts();
    EXPECT_EQ(processed, total);
    const std::string text = read_file(file);
    // Both overloads must be written. Telling functions apart by name alone would lose one of them
    // or write the same one twice.
    EXPECT_EQ(occurrences(text, "CREATE OR REPLACE FUNCTION public.over("), 2u) << text;
    const std::string schema_before = schema_dump(f.db.name()), rows_before = row_checksums(f.db.name());
    // Makes sure that the checksums cover the materialized view and that it holds its one row;
    // otherwise the comparisons below would say nothing about it.
    ASSERT_NE(rows_before.find("public.mv 1 "), std::string::npos) << rows_before;

    ScratchDb by_psql{"rsp"};
    std::string errors;
    ASSERT_EQ(psql_file(by_psql.name(), file, &errors), 0) << errors << text;
    EXPECT_EQ(schema_dump(by_psql.name()), schema_before);
    EXPECT_EQ(row_checksums(by_psql.name()), rows_before);
    // The trigger came after the rows: they were not marked twice.
    EXPECT_EQ(by_psql.exec("SELECT string_agg(name, ',' ORDER BY id) FROM base"), "a!,b!,c!");
    // 1.5 and 2 add up to 3.50, with the NULL amount skipped. The total is right only if the view
    // was filled after the rows of base were loaded.
    EXPECT_EQ(by_psql.exec("SELECT total FROM mv"), "3.50");

    // A second empty database, because the first already holds everything the script creates.
    ScratchDb by_executor{"rse"};
    auto [counts, shown] = execute(by_executor.name(), file);
    EXPECT_EQ(counts[2], 0u) << shown;
    EXPECT_EQ(schema_dump(by_executor.name()), schema_before);
    EXPECT_EQ(row_checksums(by_executor.name()), rows_before);
}

// The dump of a whole database begins with its CREATE DATABASE and connects to it. Run in another
// database, where that database already exists, the script must not follow its \connect into the
// source: the run ends there and the source keeps its rows once.
TEST(ScriptTarget, ADumpOfADatabaseRunInAnotherStopsAtItsConnectAndLeavesTheSourceAlone) {
    DumperFixture f;
    // keyless has no key, so loading it a second time would raise no error and simply turn its 3
    // rows into 6. Only comparing the rows can reveal that. keyed would answer the same load with
    // duplicate key errors.
    f.db.exec("CREATE TABLE keyless (a int, b text); INSERT INTO keyless VALUES (1, 'x'), (2, 'y'), (3, NULL);"
              "CREATE TABLE keyed (id int PRIMARY KEY); INSERT INTO keyed VALUES (1), (2)");
    f.open();
    f.tick(f.position(f.db.name()), true);
    std::string file = f.dump();
    ASSERT_EQ(f.errors(), 0u) << f.messages();
    f.close();
    // Without a \connect in the script, the run below would have nowhere to stop and the test
    // would prove nothing.
    ASSERT_NE(read_file(file).find("\\connect"), std::string::npos);
    const std::string rows_before = row_checksums(f.db.name()), schema_before = schema_dump(f.db.name());

    ScratchDb r3{"r3"};
    auto [counts, shown] = execute(r3.name(), file);
    EXPECT_EQ(row_checksums(f.db.name()), rows_before);
    EXPECT_EQ(schema_dump(f.db.name()), schema_before);
    EXPECT_EQ(f.db.exec("SELECT count(*) FROM keyless"), "3");
    // Nothing may have landed in the database that the run started in either: its public schema
    // must still hold no table, index or sequence.
    EXPECT_EQ(r3.exec("SELECT count(*) FROM pg_class WHERE relnamespace = 'public'::regnamespace"), "0");
    const std::string why = "The script connects to \"" + f.db.name() + "\", which this run did not create";
    ASSERT_NE(shown.find(why), std::string::npos) << shown;
    // It is the last thing the run did: the closing line repeats it, and no statement ran after it.
    std::string tail = shown.substr(shown.find(why) + why.size());
    // Finds the reason a second time behind its first appearance, which is the closing line
    // repeating it.
    EXPECT_NE(tail.find(why), std::string::npos) << shown;
    EXPECT_EQ(tail.find("INSERT"), std::string::npos) << shown;
    EXPECT_GE(counts[2], 2u) << shown;  // the CREATE DATABASE of a database that exists, and the \connect
}

TEST(DumpRestore, AFailedWriteKeepsTheOldDumpAndSaysWhy) {
    DumperFixture f;
    f.db.exec("CREATE TABLE big (id int PRIMARY KEY, label text)");
    // The labels alone come to 5000 times 100 bytes, about 500 kB, far beyond the 64 kB allowed
    // below. The write is thus sure to fail after it has begun.
    f.db.exec("INSERT INTO big SELECT g, repeat('x', 100) FROM generate_series(1, 5000) g");
    f.open();
    f.tick_table("public", "big");
    // The same path that dump() uses by default, so the dump below aims at this very file.
    const std::string file = f.dir.file("dump.sql");
    write_file(file, "-- the old dump\n");
    // Files this process writes may not grow past 64 kB: the dump fails part-way, as on a full disk.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a file grows past the limit. Ignored, it lets
    // the write return an error that the dump can handle.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit capped = saved;
    // Only the soft limit is lowered. The hard limit stays, so the saved value can be put back
    // without special rights.
    capped.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &capped), 0);
    f.dump();
    // The limit applies to the whole process, so it is lifted before anything else is checked, and
    // so is the signal setting. Left in place, they would affect the tests that run afterwards.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(read_file(file), "-- the old dump\n");
    GDir* d = g_dir_open(f.dir.path().c_str(), 0, nullptr);
    int entries = 0;
    while (g_dir_read_name(d)) ++entries;
    g_dir_close(d);
    // g_dir_read_name leaves out the entries for the directory itself and its parent, so 1 means
    // just dump.sql. A partial file left by the failed dump would make it 2.
    EXPECT_EQ(entries, 1) << "nothing is left beside the old dump";
    EXPECT_EQ(f.messages().find("Dump work finished"), std::string::npos) << f.messages();
    // The failure is counted where the window shows its counts.
    EXPECT_EQ(f.errors(), 1u);
    GtkWidget* summary = find_widget(f.root(), [](GtkWidget* w) {
        return GTK_IS_LABEL(w) && g_str_has_prefix(gtk_label_get_text(GTK_LABEL(w)), "Total:");
    });
    ASSERT_TRUE(summary);
    std::string counted = gtk_label_get_text(GTK_LABEL(summary));
    // A no-break space stands between the word and the number. The plain space after the 1 matters
    // too: without it, 10 or 12 errors would also match.
    EXPECT_NE(counted.find("Error:\u00A01 "), std::string::npos) << counted;
    // The bar shows the run has ended in a failure, and the messages are shown as plain text.
    GtkWidget* bar = find_widget(f.root(), [](GtkWidget* w) { return GTK_IS_PROGRESS_BAR(w); });
    ASSERT_TRUE(bar);
    EXPECT_TRUE(gtk_widget_has_css_class(bar, "failed"));
    EXPECT_NE(std::string(str_or(gtk_progress_bar_get_text(GTK_PROGRESS_BAR(bar)))).find("1 error"), std::string::npos);
    auto* pane = CORVANE_INTERFACE_EDITOR_CODE_VIEW(find_widget(f.root(), [](GtkWidget* w) { return CORVANE_INTERFACE_EDITOR_IS_CODE_VIEW(w); }));
    EXPECT_EQ(corvane_interface_editor_code_view_get_language(pane), nullptr);
    std::string alert, why;
    // The dialog may come up only after dump() has returned, so the main loop is turned until one
    // with a heading is visible.
    EXPECT_TRUE(spin_until([&] {
        for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG)) {
            alert = adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(w));
            why = str_or(adw_message_dialog_get_body(ADW_MESSAGE_DIALOG(w)));
        }
        return !alert.empty();
    }));
    // What failed in the heading; why, as the messages say it, below it.
    EXPECT_EQ(alert, "The dump could not be written");
    EXPECT_FALSE(why.empty());
    // Ties the dialog to the pane: the reason in the body must appear there word for word.
    EXPECT_NE(f.messages().find(why), std::string::npos) << why << "\n---\n" << f.messages();
    // The dialog is a window of its own, and left open it would be found when a later test looks
    // for dialogs.
    for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG)) gtk_window_destroy(w);
}

// Closing the window while its dump waits for a table another session holds: the close asks first;
// "Stop and close" stops the dump, and once the table is free nothing more happens: no critical, the
// old file as it was, no new file left beside it.
TEST(JobsOutliveTheirWindow, ADumpClosedWhileItWaitsAsksThenStopsAndKeepsTheOldFile) {
    DumperFixture f;
    f.db.exec("CREATE TABLE held (id int PRIMARY KEY, label text)");
    f.db.exec("INSERT INTO held SELECT g, 'row ' || g FROM generate_series(1, 3000) g");
    f.open();
    f.tick_table("public", "held");
    const std::string file = f.dir.file("dump.sql");
    write_file(file, "-- the dump of yesterday\n");
    // Takes a reference of its own, because the window will be gone while the test still needs to
    // see how the job ended. It is given back after job_ends().
    auto progress = corvane_brennic_contracts_thread_progress_ref(corvane_interface_dumper_get_progress(f.window));
    // Held only once the table is ticked, so that it is the dump which runs into the lock and not
    // the filling of the tree.
    HeldTable held(f.db.name(), "held");
    // Does by hand what dump() does, because dump() waits for the end, and this job cannot end
    // while the table is held.
    auto* entry = find_widget(f.root(), [](GtkWidget* w) { return ADW_IS_ENTRY_ROW(w); });
    gtk_editable_set_text(GTK_EDITABLE(entry), file.c_str());
    g_signal_emit_by_name(f.button(), "clicked");
    ASSERT_TRUE(spin_until([&] { return waits_for_lock(f.db); }, 30000)) << "the dump never came to the table";

    // "Close" asks first; "Cancel" keeps the window and its dump.
    g_signal_emit_by_name(find_button(f.root(), "Close"), "clicked");
    AdwMessageDialog* question = wait_question("The dump is still running.");
    ASSERT_TRUE(question) << "the window closed without asking";
    answer(question, 0);
    // Gives a wrongly started close the time to happen before the window is checked for still
    // being there.
    spin_for(100);
    EXPECT_TRUE(gtk_widget_get_visible(f.root()));
    // The second attempt goes through the window's own close request instead of the button, so
    // both ways out have to ask.
    gtk_window_close(GTK_WINDOW(f.window));
    question = wait_question("The dump is still running.");
    ASSERT_TRUE(question);
    // Set up before the answer, since afterwards the window may be destroyed and its pointer no
    // longer usable.
    Watched window(f.window);
    answer(question, 1);
    // The window now closes by itself. The pointer is cleared before any further check can leave
    // the test, so the fixture does not destroy it a second time.
    f.window = nullptr;
    EXPECT_TRUE(spin_until([&] { return window.gone(); }, 10000)) << "the window stayed";
    // The table is still held at this point, so the waiting can end only because the dump's query
    // was stopped, not because it got its turn. Releasing the lock earlier would make this check
    // worthless.
    EXPECT_TRUE(spin_until([&] { return !waits_for_lock(f.db); }, 10000)) << "the dump still waits for the table";
    held.release();
    // The result is kept and the reference given back first, because a failing ASSERT leaves the
    // test at once.
    const bool ended = job_ends(progress, 30000);
    corvane_brennic_contracts_thread_progress_unref(progress);
    ASSERT_TRUE(ended) << "the dump never ended";
    EXPECT_EQ(read_file(file), "-- the dump of yesterday\n");
    EXPECT_EQ(files_in(f.dir.path()), std::vector<std::string>{"dump.sql"});
    f.conn = {};
}

}  // namespace

// Tables with serial columns, made and owned by the superuser that dumps them, are restored by the
// executor run as another role into an empty database: the schema comes back equal, owners of tables
// and sequences included (pg_dump -s). A structure synchronisation of the same tables by that other
// role creates them, each sequence owned by its column.
TEST(LoadsBackEqual, SerialTablesDumpedAndSynchronisedByAnotherRoleComeBackEqual) {
    // Roles belong to the whole server and not to one database, so the process id keeps parallel
    // runs apart.
    const std::string runner = "lbe runner " + std::to_string(getpid());
    struct Role {
        std::string name;
        ~Role() { admin("DROP ROLE IF EXISTS \"" + name + "\""); }
    } role{runner};
    // Only a role with enough rights may hand objects to another owner, as the script has to do
    // here; a superuser can.
    admin("CREATE ROLE \"" + runner + "\" LOGIN SUPERUSER");
    {
        // The inner block makes the databases go before the role does. The server refuses to drop
        // a role that still owns something in any database.
        DumperFixture f;
        f.db.exec("CREATE TABLE parent (id serial PRIMARY KEY, name text);"
                  "CREATE TABLE child (id bigserial PRIMARY KEY, parent_id int REFERENCES parent (id), note text);"
                  "INSERT INTO parent (name) VALUES ('a'), ('b'); INSERT INTO child (parent_id, note) VALUES (1, 'x'), (2, NULL)");
        f.open();
        guint db = f.position(f.db.name());
        f.expand(db);
        f.tick(f.position("public", db), true);
        const std::string file = f.dump();
        EXPECT_EQ(f.errors(), 0u) << f.messages();
        f.close();
        const std::string schema_before = schema_dump(f.db.name()), rows_before = row_checksums(f.db.name());

        ScratchDb copy{"lbd"};
        // What the runner creates belongs to the runner at first. The schema comparison below
        // includes owners, so it holds only if the script sets them back.
        auto [counts, shown] = execute(copy.name(), file, runner);
        EXPECT_EQ(counts[2], 0u) << shown << read_file(file);
        EXPECT_EQ(schema_dump(copy.name()), schema_before);
        EXPECT_EQ(row_checksums(copy.name()), rows_before);

        // The same tables synchronised into another empty database by the other role.
        ScratchDb synced{"lbs"};
        auto source = open_connection(f.db.name());
        auto target = adopt(corvane_brennic_supports_database_postgre_sql_connection_new());
        {
            auto server = local_server(synced.name());
            corvane_providers_contracts_server_set_username(server.get(), runner.c_str());
            Error error;
            ASSERT_TRUE(corvane_brennic_contracts_database_iconnection_open(target.get(), server.get(), nullptr, error.out()))
                << (error ? error->message : "");
        }
        // Both keys and values are copied with g_strdup and freed by the map, so the short-lived
        // strings of the loop below may be passed in.
        auto options = adopt(gee_hash_map_new(G_TYPE_STRING, (GBoxedCopyFunc)g_strdup, g_free, G_TYPE_STRING, (GBoxedCopyFunc)g_strdup, g_free,
                                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
        for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
                 {"OPTION|SOURCE|DATABASE", f.db.name()}, {"OPTION|SOURCE|SCHEMA", "public"}, {"OPTION|TARGET|DATABASE", synced.name()},
                 {"OPTION|TARGET|SCHEMA", "public"}, {"OPTION|table|parent", "ticked"}, {"OPTION|table|child", "ticked"}})
            brennic::meta::map_set(options.get(), key.c_str(), value.c_str());
        auto sync = adopt(corvane_brennic_transform_structure_synchronizer_new(options.get()));
        corvane_brennic_transform_structure_synchronizer_set_server_source(sync.get(), source.get());
        corvane_brennic_transform_structure_synchronizer_set_server_target(sync.get(), target.get());
        auto* progress = corvane_brennic_contracts_thread_progress_new();
        corvane_brennic_transform_structure_synchronizer_set_progress(sync.get(), progress);
        // Called directly and not through a window, so the messages stay in the queue until the
        // loop below collects them.
        corvane_brennic_transform_structure_synchronizer_handle(sync.get());
        std::string messages;
        // Polling hands over one message at a time, which the caller frees, and null once the
        // queue is empty.
        while (gchar* m = corvane_brennic_contracts_thread_progress_poll(progress)) {
            messages += std::string(m) + "\n";
            g_free(m);
        }
        EXPECT_TRUE(progress->finished);
        EXPECT_EQ(progress->error_count, 0u) << messages;
        corvane_brennic_contracts_thread_progress_unref(progress);
        corvane_brennic_contracts_database_iconnection_close(source.get());
        corvane_brennic_contracts_database_iconnection_close(target.get());
        // Lists tables ('r') and sequences ('S') with their owners. A sequence that kept the
        // runner as its owner would show up even if its table were right.
        const std::string owners = "SELECT string_agg(c.relname || ':' || pg_get_userbyid(c.relowner), ',' ORDER BY c.relname) FROM pg_class c "
                                   "WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'S')";
        EXPECT_EQ(synced.exec(owners), f.db.exec(owners));
        // This function returns a sequence only if it is tied to the column. For a plain default
        // that calls nextval it gives NULL, and the whole joined string would be NULL.
        EXPECT_EQ(synced.exec("SELECT pg_get_serial_sequence('parent', 'id') || ',' || pg_get_serial_sequence('child', 'id')"),
                  "public.parent_id_seq,public.child_id_seq");
        // The synchronisation copies structure and no rows, so the new table is empty and its
        // sequence starts at 1, although the source has already used 1 and 2.
        EXPECT_EQ(synced.exec("INSERT INTO parent (name) VALUES ('new') RETURNING id"), "1");
    }
}

// A role that may not use a schema dumps it: the server's refusal is shown whole in the messages,
// the schema's name included, and the message pane wraps a long line instead of hiding its end.
TEST(RunsWhatItShowed, TheDumpsErrorLineNamesWhatTheServerRefused) {
    const std::string reader = "dump reader " + std::to_string(getpid());
    struct Role {
        std::string name;
        // The role is declared before the fixture, so it is destroyed after it: by then the
        // scratch database is gone, and with it anything there that refers to the role.
        ~Role() { admin("DROP OWNED BY \"" + name + "\" CASCADE; DROP ROLE IF EXISTS \"" + name + "\""); }
    } role{reader};
    admin("CREATE ROLE \"" + reader + "\" LOGIN");
    DumperFixture f;
    // Without USAGE on the schema the role cannot read the table, yet the catalogs still show it
    // that both exist. That is why the tree can offer the table for ticking.
    f.db.exec("CREATE SCHEMA hidden_place; CREATE TABLE hidden_place.t (a int); INSERT INTO hidden_place.t VALUES (1);"
              "REVOKE ALL ON SCHEMA hidden_place FROM PUBLIC");
    auto server = local_server(f.db.name());
    corvane_providers_contracts_server_set_username(server.get(), reader.c_str());
    // Takes the place of open(), which would connect without the choice of a role. Storing it in
    // the fixture makes close() close this connection too.
    f.conn = adopt(corvane_brennic_supports_database_postgre_sql_connection_new());
    Error error;
    ASSERT_TRUE(corvane_brennic_contracts_database_iconnection_open(f.conn.get(), server.get(), nullptr, error.out()))
        << (error ? error->message : "");
    corvane_interface_dumper_initialize(f.window, f.conn.get(), f.db.name().c_str(), "public", "");
    gtk_window_present(GTK_WINDOW(f.window));
    f.tick_table("hidden_place", "t");
    f.dump();
    const std::string shown = f.messages();
    // At least one, as the refusal may be met more than once; the test fixes the wording of the
    // message and not how often it comes.
    EXPECT_GE(f.errors(), 1u) << shown;
    EXPECT_NE(shown.find("permission denied for schema hidden_place"), std::string::npos) << shown;
    auto* pane = CORVANE_INTERFACE_EDITOR_CODE_VIEW(find_widget(f.root(), [](GtkWidget* w) { return CORVANE_INTERFACE_EDITOR_IS_CODE_VIEW(w); }));
    EXPECT_NE(gtk_text_view_get_wrap_mode(GTK_TEXT_VIEW(pane->editor)), GTK_WRAP_NONE);
}
