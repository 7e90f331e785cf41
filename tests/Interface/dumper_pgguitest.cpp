// The SQL dump tool over scratch databases: ticks in its tree, the script its Dump button writes, and
// that script restored with psql into an empty database.
#include <gtest/gtest.h>
#include <adwaita.h>
#include <algorithm>
#include <string>

#include "Brennic/Meta/meta_object.hpp"
#include "Common/ref.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/dumper.hpp"
#include "tests/Interface/Objects/Query/query_view_support.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/pg_support.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// Counts matches that do not overlap, since the search resumes after the end of each hit: "aa" is
// found twice in "aaaa". `what` must not be empty, or the position would never move on.
size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) n++;
    return n;
}

// Runs a script file through the command line client and returns the wait status from GLib, where
// 0 means a normal exit with code 0. On Unix other exit codes come back shifted: psql's 3 for a
// failed script reads as 768.
int psql(const std::string& database, const std::string& file) {
    std::string port = std::to_string(pg_server().port);
    // -X keeps a user's psqlrc from changing the run. Without ON_ERROR_STOP psql would carry on
    // after a failed statement and still exit with 0, so a broken script would look restored.
    const gchar* argv[] = {"psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", "127.0.0.1", "-p", port.c_str(), "-U", "postgres",
                           "-d", database.c_str(), "-f", file.c_str(), nullptr};
    // Stays -1 if the program could not be started, so callers comparing with 0 see a failure then
    // too.
    gint status = -1;
    Error error;
    gchar* err = nullptr;
    EXPECT_TRUE(g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &err, &status,
                             error.out()));
    // Any text on stderr fails the test, even with exit status 0, so notices and warnings count as
    // well.
    if (err && *err) ADD_FAILURE() << err;
    g_free(err);
    return status;
}

// One dumper window over one scratch database. A test fills `db` first, then calls open(), finds
// and expands rows, ticks them, and calls dump(). Member order matters: the destructor body
// destroys the window while the connection and database still exist, then members go in reverse
// order, so `conn` is released before `db`.
struct DumperFixture {
    ScratchDb db{"dmp"};
    Ref<Conn> conn;
    TempDir dir;
    CorvaneInterfaceDumper* window = corvane_interface_dumper_new();

    DumperFixture() {}
    ~DumperFixture() {
        gtk_window_destroy(GTK_WINDOW(window));
        // Lets the main loop handle what the destroyed window left pending before the members it
        // worked with are released.
        spin_for(10);
    }
    void open() {
        // The fixture keeps its own reference, so the connection lives until after the window is
        // destroyed.
        conn = open_connection(db.name());
        corvane_interface_dumper_initialize(window, conn.get(), db.name().c_str(), "public", "");
        gtk_window_present(GTK_WINDOW(window));
    }
    GtkWidget* root() { return GTK_WIDGET(window); }
    GtkWidget* button() { return find_button(root(), "Dump"); }
    GtkTreeListModel* tree() { return corvane_interface_dumper_get_tree(window); }
    // The position of the row showing `name` (rows below `parent`'s position when given).
    guint position(const std::string& name, guint from = 0) {
        // The model is flat and holds just the rows whose ancestors are expanded, so a parent must
        // be expanded before its children can be found. The search includes `from` itself, runs to
        // the end of the list and not just to the end of that parent, and takes the first match.
        for (guint i = from, n = g_list_model_get_n_items(G_LIST_MODEL(tree())); i < n; i++) {
            auto row = adopt(gtk_tree_list_model_get_row(tree(), i));
            auto item = adopt(static_cast<GObject*>(gtk_tree_list_row_get_item(row.get())));
            if (name == str_or(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(item.get()))))
                return i;
        }
        // 0 is also a valid position, so the recorded failure is what tells a missing name from
        // the first row.
        ADD_FAILURE() << "no row " << name;
        return 0;
    }
    Ref<GtkTreeListRow> row(guint at) { return adopt(gtk_tree_list_model_get_row(tree(), at)); }
    // Expanding inserts the children right after this row. Its own position and those above stay
    // valid, while positions below it shift and must be looked up again.
    void expand(guint at) { gtk_tree_list_row_set_expanded(row(at).get(), TRUE); }
    bool ticked(guint at) {
        auto item = adopt(static_cast<GObject*>(gtk_tree_list_row_get_item(row(at).get())));
        // An item that never had the key set gives a null pointer here, which reads as unticked.
        return GPOINTER_TO_INT(g_object_get_data(item.get(), "SELECTION")) != 0;
    }
    // The switch shown in the row at `at` (scrolled into view first).
    GtkSwitch* switch_of(guint at) {
        // The view has widgets just for rows around the visible area and reuses them, so the row
        // is scrolled to and the main loop runs until a switch is bound to it. Holding `target`
        // keeps the row object alive for the pointer comparison.
        auto target = row(at);
        GtkWidget* view = find_widget(root(), [](GtkWidget* w) { return GTK_IS_COLUMN_VIEW(w); });
        gtk_widget_activate_action(view, "list.scroll-to-item", "u", at);
        GtkWidget* found = nullptr;
        spin_until([&] {
            found = find_widget(view, [&](GtkWidget* w) {
                return GTK_IS_SWITCH(w) && g_object_get_data(G_OBJECT(w), "ListItem") == target.get();
            });
            return found != nullptr;
        });
        // The cast passes null through, so a switch that never appeared comes back as null and is
        // left to the caller to check.
        return GTK_SWITCH(found);
    }
    void tick(guint at, bool state) {
        GtkSwitch* sw = switch_of(at);
        // This leaves tick() only; the calling test goes on, with the failure recorded.
        ASSERT_TRUE(sw);
        // Changes the switch itself and not the stored SELECTION value, so the window's own
        // handling of a toggle is what the tests exercise. Setting the state it already has
        // notifies nobody.
        gtk_switch_set_active(sw, state);
    }
    bool done() {
        auto* p = corvane_interface_dumper_get_progress(window);
        corvane_brennic_contracts_thread_progress_lock(p);
        // Both values are read under one lock so that they belong to the same moment. The work may
        // be finished while messages still wait to be taken, and a test reading messages() then
        // would miss the last lines.
        bool drained = p->finished && gee_collection_get_is_empty(GEE_COLLECTION(p->messages));
        corvane_brennic_contracts_thread_progress_unlock(p);
        // The button is a widget, so it is checked on the main thread after the lock is released.
        return drained && gtk_widget_get_sensitive(button());
    }
    std::string dump(const std::string& name = "dump.sql") {
        std::string file = dir.file(name);
        auto* entry = find_widget(root(), [](GtkWidget* w) { return ADW_IS_ENTRY_ROW(w); });
        // The path has to be in the entry before the click, which starts the dump.
        gtk_editable_set_text(GTK_EDITABLE(entry), file.c_str());
        g_signal_emit_by_name(button(), "clicked");
        // Checked before the main loop runs again: the entry must be locked by the click handler
        // itself, not by some later callback.
        EXPECT_FALSE(gtk_widget_get_sensitive(entry));
        // A timeout is recorded but does not stop the test, so the returned path may then name an
        // incomplete script.
        EXPECT_TRUE(spin_until([&] { return done(); }, 60000));
        return file;
    }
    std::string messages() {
        auto* view = CORVANE_INTERFACE_EDITOR_CODE_VIEW(find_widget(root(), [](GtkWidget* w) { return CORVANE_INTERFACE_EDITOR_IS_CODE_VIEW(w); }));
        CString text(corvane_interface_editor_code_view_get_text(view));
        return text.get();
    }
    // Gives the total first and the processed count second, copied under the lock so that the two
    // match each other.
    std::pair<guint64, guint64> counts() {
        auto* p = corvane_interface_dumper_get_progress(window);
        corvane_brennic_contracts_thread_progress_lock(p);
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

// With no tick the script is exactly two newlines and no object is counted, yet the run still
// reports its end in the message view.
TEST(Dumper, NothingTickedWritesOnlyTheSeparatorAndTheFinishedLine) {
    DumperFixture f;
    f.open();
    std::string file = f.dump();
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
    // The schema is ticked while still collapsed, so its tables and view must show the tick once
    // they are expanded below.
    f.tick(schema, true);
    f.expand(schema);
    guint t1 = f.position("t1", schema), t2 = f.position("t2", schema), v = f.position("v", schema);
    EXPECT_TRUE(f.ticked(t1) && f.ticked(t2) && f.ticked(v));
    EXPECT_FALSE(f.ticked(db));  // ticking never marks what is above
    EXPECT_TRUE(gtk_switch_get_active(f.switch_of(t2)));
    // One untick has to clear the schema above it but leave the sibling t2 alone, both in the
    // stored values and in the switch on screen.
    f.tick(t1, false);
    EXPECT_FALSE(f.ticked(t1));
    EXPECT_FALSE(f.ticked(schema));
    EXPECT_FALSE(f.ticked(db));
    EXPECT_TRUE(f.ticked(t2));
    EXPECT_FALSE(gtk_switch_get_active(f.switch_of(schema)));
    // A ticked table of an unticked schema is dumped alone.
    std::string text = read_file(f.dump());
    EXPECT_NE(text.find("CREATE TABLE \"s2\".\"t2\""), std::string::npos) << text << f.messages();
    EXPECT_EQ(text.find("t1"), std::string::npos) << text;
}

TEST(Dumper, ATableOf2500RowsIsWrittenRowByRowAndCountedOncePerPhase) {
    DumperFixture f;
    f.db.exec("CREATE TABLE big (id int PRIMARY KEY, label text)");
    f.db.exec("INSERT INTO big SELECT g, 'row ' || g FROM generate_series(1, 2500) g");
    f.open();
    guint db = f.position(f.db.name());
    f.expand(db);
    guint schema = f.position("public", db);
    f.expand(schema);
    f.tick(f.position("big", schema), true);
    std::string text = read_file(f.dump());
    // Just one table is ticked, so a total of 2 means it is counted once in each of two phases.
    EXPECT_EQ(f.counts(), (std::pair<guint64, guint64>{2, 2}));
    EXPECT_EQ(f.errors(), 0u) << f.messages();
    EXPECT_EQ(occurrences(text, "INSERT INTO"), 2500u);
    size_t last = text.rfind("INSERT INTO");
    EXPECT_NE(text.find("'row 2500'"), std::string::npos);
    // The text from the newline that closes the last INSERT must be exactly two newlines: the end
    // of that statement and one empty line, with nothing after it.
    EXPECT_EQ(text.substr(text.find('\n', last)), "\n\n") << "the rows end with an empty line";
}

TEST(Dumper, ADumpedSchemaRestoresIntoAnEmptyDatabase) {
    DumperFixture f;
    const std::string schema = "Odd \"Schema\"; x";
    // The same name as an SQL identifier: wrapped in double quotes, with each inner quote doubled.
    // The space and semicolon would break any script that leaves the name unquoted.
    const std::string qs = "\"Odd \"\"Schema\"\"; x\"";
    f.db.exec("CREATE SCHEMA " + qs);
    f.db.exec("CREATE TABLE " + qs + ".\"b parent\" (id serial PRIMARY KEY, name text NOT NULL, data bytea, amount numeric(10,2), "
              "CONSTRAINT positive CHECK (amount IS NULL OR amount > 0))");
    // The child sorts before the parent it refers to, so a script in plain name order would meet
    // the foreign key too early. GENERATED ALWAYS also makes PostgreSQL refuse explicit ids unless
    // the INSERT overrides it, while the parent uses a serial column.
    f.db.exec("CREATE TABLE " + qs + ".\"a child\" (id int GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
              "parent_id int REFERENCES " + qs + ".\"b parent\" (id), note text UNIQUE)");
    // These rows hold quotes, a semicolon, a line break, a non-ASCII character and a zero byte,
    // and set an empty bytea beside a NULL one, which must not be merged.
    f.db.exec("INSERT INTO " + qs + ".\"b parent\" (name, data, amount) VALUES ('it''s; \"quoted\"', '\\x00ff27', 1.5), "
              "(E'line\\nbreak ☃', NULL, NULL), ('plain', '', 99.99)");
    f.db.exec("INSERT INTO " + qs + ".\"a child\" (parent_id, note) VALUES (1, NULL), (3, 'x'), (NULL, 'E''\\\\''')");
    f.open();
    guint db = f.position(f.db.name());
    f.expand(db);
    f.tick(f.position(schema, db), true);
    std::string file = f.dump();
    EXPECT_EQ(f.errors(), 0u) << f.messages();

    ScratchDb restored{"rst"};
    // Stops the test here, as comparing a half restored database would only add noise.
    ASSERT_EQ(psql(restored.name(), file), 0) << read_file(file);
    // Describes a database as one string: its columns, a bar, then its constraints. The left join
    // keeps CHECK constraints, which have no key column. The not-null entries are filtered out
    // because their generated names can contain object ids that differ between databases.
    auto shape = [&](ScratchDb& d) {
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
        // Hashes whole rows as text in id order and adds the row count, so a changed value, a lost
        // row or a renumbered id gives a different result.
        std::string sum = "SELECT md5(string_agg(t::text, '|' ORDER BY id)) || count(*) FROM " + qs + "." + table + " t";
        EXPECT_EQ(restored.exec(sum), f.db.exec(sum)) << table;
    }
    // The sequences went past the restored rows: new rows insert.
    EXPECT_EQ(restored.exec("INSERT INTO " + qs + ".\"b parent\" (name) VALUES ('new') RETURNING id"), "4");
    // Three restored rows used ids 1 to 3, so the identity must continue at 4. The parent_id 4
    // refers to the row inserted just before, so the order of these two checks matters.
    EXPECT_EQ(restored.exec("INSERT INTO " + qs + ".\"a child\" (parent_id) VALUES (4) RETURNING id"), "4");
}

}  // namespace
