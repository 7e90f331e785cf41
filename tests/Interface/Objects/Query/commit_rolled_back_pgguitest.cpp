// A COMMIT that the server answers with a rollback, in the running program: after a failed statement
// inside BEGIN, or after Stop inside BEGIN, the COMMIT run in a worksheet or through the view editor's
// Execute says that the server rolled the transaction back and kept nothing of it (not the
// "affected rows" of a commit), and the server holds none of the transaction's rows.
#include "tests/Interface/tree_workspace.hpp"

#include "Interface/Objects/View/standard_view.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

const char* kRolledBack =
    "A statement of this transaction had failed, so the server rolled the transaction back instead of committing it: nothing of it "
    "was kept.";

// A page whose Execute runs what is typed in it: a worksheet, or an editor once it has read its object.
struct Case {
    const char* name;
    bool worksheet;  // else the view editor of "noted"
    bool stop;       // the transaction fails by Stop, else by a failed statement
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Runs `sql` as the page's Execute does; with `wait`, until the run has ended.
void execute(GtkWidget* page, const std::string& sql, bool* done) {
    corvane_interface_editor_code_view_set_text(corvane_interface_contracts_iview_executable_get_view_editor(exe(page)), sql.c_str());
    *done = false;
    corvane_interface_contracts_iview_executable_parse_and_execute_sql(
        exe(page), [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; }, done);
}
void execute(GtkWidget* page, const std::string& sql) {
    bool done = false;
    execute(page, sql, &done);
    ASSERT_TRUE(spin_until([&] { return done; }, 30000)) << sql;
}

// What the message pane says after its last "SQL: `sql`" line.
std::string said_after(GtkWidget* page, const std::string& sql) {
    const std::string all = messages(page);
    const auto at = all.rfind("SQL: " + sql);
    return at == std::string::npos ? "" : all.substr(at);
}

class TheServersWordOnCommit : public testing::TestWithParam<Case> {};

}  // namespace

TEST_P(TheServersWordOnCommit, ACommitTheServerRolledBackSaysNothingWasKept) {
    TreeWorkspace w({"CREATE TABLE audit (id int PRIMARY KEY, t text)", "CREATE TABLE batch (id int PRIMARY KEY)",
                     "INSERT INTO batch VALUES (1)", "CREATE VIEW noted AS SELECT id FROM audit"});
    GtkWidget* page = nullptr;
    if (GetParam().worksheet) {
        page = w.new_worksheet();
    } else {
        page = w.build(CORVANE_INTERFACE_OBJECTS_TYPE_STANDARD_VIEW, "noted", w.a(), "public", "noted");
        auto* definition = corvane_interface_contracts_iview_executable_get_view_editor(exe(page));
        ASSERT_TRUE(spin_until([&] { return !std::string(str_or(CString(corvane_interface_editor_code_view_get_text(definition)).get())).empty(); },
                               60000));
    }
    auto keep = retain(page);

    if (GetParam().stop) {
        execute(page, "BEGIN; INSERT INTO audit VALUES (91, 'x');");
        bool done = false;
        execute(page, "SELECT pg_sleep(3600);", &done);
        const std::string sleeping = "SELECT count(*) FROM pg_stat_activity WHERE query = 'SELECT pg_sleep(3600);' AND state = 'active'";
        ASSERT_TRUE(spin_until([&] { return w.db.exec(sleeping) == "1"; }, 15000)) << messages(page);
        corvane_interface_contracts_iview_executable_stop(exe(page));
        ASSERT_TRUE(spin_until([&] { return done; }, 30000)) << messages(page);
    } else {
        execute(page, "BEGIN; INSERT INTO audit VALUES (91, 'x'); INSERT INTO batch(id) VALUES (1);");
        EXPECT_TRUE(contains(messages(page), "The transaction is still open, and failed")) << messages(page);
    }
    ASSERT_FALSE(transaction_session(w.db, w.a(), "idle in transaction (aborted)").empty()) << testing::PrintToString(sessions(w.db, w.a()));

    execute(page, "COMMIT;");
    const std::string said = said_after(page, "COMMIT;");
    EXPECT_TRUE(contains(said, kRolledBack)) << said;
    EXPECT_FALSE(contains(said, "affected rows")) << said;
    EXPECT_EQ(w.db.exec("SELECT count(*) FROM audit"), "0");
    EXPECT_TRUE(spin_until([&] { return transaction_session(w.db, w.a(), "idle in transaction (aborted)").empty(); }, 10000));

    // A COMMIT the server keeps is said as before.
    execute(page, "BEGIN; INSERT INTO audit VALUES (92, 'kept');");
    execute(page, "COMMIT;");
    const std::string kept = said_after(page, "COMMIT;");
    EXPECT_FALSE(contains(kept, kRolledBack)) << kept;
    EXPECT_TRUE(contains(kept, "affected rows: 0")) << kept;
    EXPECT_EQ(w.db.exec("SELECT string_agg(id::text, ',') FROM audit"), "92");
}

INSTANTIATE_TEST_SUITE_P(TheServersWord, TheServersWordOnCommit,
                         testing::Values(Case{"worksheet_after_a_failed_statement", true, false}, Case{"worksheet_after_stop", true, true},
                                         Case{"view_editor_after_a_failed_statement", false, false}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A COMMIT or PREPARE TRANSACTION that fails in a run of its own ends the transaction that earlier
// runs left open, and the rows they showed as "affected" are gone: the worksheet says that the
// transaction ended and nothing of it was kept, after a deferred foreign key fails the COMMIT, after
// PREPARE TRANSACTION fails, and after Stop during a slow COMMIT. COMMIT AND CHAIN and ROLLBACK AND
// CHAIN say that a new transaction is open.
TEST(RunsWhatItShowed, AWorksheetsFailingCommitSaysTheTransactionEndedWithNothingKept) {
    TreeWorkspace w({"CREATE TABLE parent (id int PRIMARY KEY)", "CREATE TABLE child (p int REFERENCES parent DEFERRABLE INITIALLY DEFERRED)",
                     "CREATE TABLE slow_t (a int)",
                     "CREATE FUNCTION slow() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN PERFORM pg_sleep(3600); RETURN NULL; END$$",
                     "CREATE CONSTRAINT TRIGGER slow AFTER INSERT ON slow_t DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION slow()"});
    GtkWidget* page = w.new_worksheet();
    auto keep = retain(page);
    const std::string ended = "failed, and that ended the transaction: the server rolled it back, so nothing done in it was kept";
    struct Case {
        const char* name;
        const char* work;  // a run that leaves a transaction open
        const char* end;   // the run that fails to end it
        bool stop;         // the end is stopped while it runs
    };
    const Case cases[] = {
        {"deferred key", "BEGIN; INSERT INTO parent VALUES (1); INSERT INTO child VALUES (5);", "COMMIT;", false},
        {"prepare", "BEGIN; INSERT INTO parent VALUES (2);", "PREPARE TRANSACTION 'held';", false},
        {"stopped commit", "BEGIN; INSERT INTO parent VALUES (3); INSERT INTO slow_t VALUES (1);", "COMMIT;", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        execute(page, c.work);
        EXPECT_TRUE(contains(said_after(page, c.work), "affected rows: 1")) << said_after(page, c.work);
        ASSERT_FALSE(transaction_session(w.db, w.a()).empty()) << testing::PrintToString(sessions(w.db, w.a()));
        if (c.stop) {
            bool done = false;
            execute(page, c.end, &done);
            const std::string committing = "SELECT count(*) FROM pg_stat_activity WHERE query = 'COMMIT;' AND state = 'active'";
            ASSERT_TRUE(spin_until([&] { return w.db.exec(committing) == "1"; }, 15000)) << messages(page);
            corvane_interface_contracts_iview_executable_stop(exe(page));
            ASSERT_TRUE(spin_until([&] { return done; }, 30000)) << messages(page);
        } else {
            execute(page, c.end);
        }
        const std::string said = said_after(page, c.end);
        EXPECT_TRUE(contains(said, ended)) << said;
        EXPECT_TRUE(contains(said, "No transaction is open now.")) << said;
        EXPECT_EQ(w.db.exec("SELECT count(*) FROM parent"), "0");
        EXPECT_TRUE(spin_until([&] { return transaction_session(w.db, w.a()).empty(); }, 10000));
    }

    // Ends AND CHAIN open the next transaction at once, and say so; a plain COMMIT does not.
    execute(page, "BEGIN; INSERT INTO parent VALUES (4); COMMIT AND CHAIN;");
    EXPECT_TRUE(contains(said_after(page, "BEGIN; INSERT INTO parent VALUES (4)"), "A new transaction is open"))
        << said_after(page, "BEGIN; INSERT INTO parent VALUES (4)");
    execute(page, "ROLLBACK AND CHAIN;");
    EXPECT_TRUE(contains(said_after(page, "ROLLBACK AND CHAIN;"), "A new transaction is open")) << said_after(page, "ROLLBACK AND CHAIN;");
    EXPECT_FALSE(transaction_session(w.db, w.a()).empty());
    execute(page, "COMMIT;");
    EXPECT_FALSE(contains(said_after(page, "COMMIT;"), "A new transaction is open")) << said_after(page, "COMMIT;");
    EXPECT_EQ(w.db.exec("SELECT string_agg(id::text, ',') FROM parent"), "4");
}
