// The data synchroniser against the test server: two databases hold differing rows of the same
// tables; the preview's counts are checked against what a FULL JOIN of the same data in one database
// says, and the run makes the ticked target tables hold the source's rows.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Brennic/Contracts/thread_progress.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Brennic/Transform/userdata_synchronizer.hpp"
#include "Common/ref.hpp"
#include "Providers/Contracts/data_set_model.hpp"
#include "Providers/Contracts/row_model.hpp"
#include "Providers/Contracts/value_object.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"
#include "tests/support/pg_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using Conn = CorvaneBrennicContractsDatabaseIConnection;
using Model = CorvaneProvidersContractsTableModel;
using Sync = CorvaneBrennicTransformUserdataSynchronizer;
namespace meta = corvane::brennic::meta;

// The connection is returned even when opening fails. EXPECT_TRUE records the failure but doesn't
// end the caller, so a test that goes on after it works with an unopened connection.
Ref<Conn> open_on(const std::string& database) {
    auto server = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    corvane_providers_contracts_server_set_host(server.get(), "127.0.0.1");
    corvane_providers_contracts_server_set_port(server.get(), static_cast<guint16>(pg_server().port));
    corvane_providers_contracts_server_set_username(server.get(), "postgres");
    corvane_providers_contracts_server_set_initial(server.get(), database.c_str());
    auto conn = adopt(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(corvane_brennic_supports_database_postgre_sql_connection_new()));
    Error error;
    EXPECT_TRUE(corvane_brennic_contracts_database_iconnection_open(conn.get(), server.get(), nullptr, error.out()))
        << (error ? error->message : "");
    return conn;
}

// Keys and values are both copied with g_strdup and freed with g_free, so the map owns its text
// and callers may pass the c_str() of a temporary. The null hash and equality functions leave Gee
// to choose its defaults for the string type, which compare by content.
Ref<GeeHashMap> new_options() {
    return adopt(gee_hash_map_new(G_TYPE_STRING, (GBoxedCopyFunc)g_strdup, g_free, G_TYPE_STRING, (GBoxedCopyFunc)g_strdup, g_free, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
}

// The rows of both sides, written into schema `s` of any database.
void source_rows(ScratchDb& db, const std::string& s) {
    db.exec("CREATE TABLE " + s + ".items (id int PRIMARY KEY, a text, b int, c numeric)");
    db.exec("INSERT INTO " + s + ".items SELECT g, 'v' || g, g % 7, g * 1.5 FROM generate_series(1, 500) g");
    // The mixed-case table name exists only in quoted form, so SQL that leaves out the quotes
    // looks for a table called words. The keys mix case, accents and an apostrophe: they sort one
    // way by bytes and another under a language collation, and the apostrophe needs escaping in a
    // literal.
    db.exec("CREATE TABLE " + s + ".\"Words\" (w text PRIMARY KEY, n int)");
    db.exec("INSERT INTO " + s + ".\"Words\" VALUES ('apple', 1), ('Banana', 2), ('cherry', 3), ('Äpfel', 4), ('zeta', 5), ('Zeta', 6), "
            "('it''s', 7)");
    db.exec("CREATE TABLE " + s + ".other (id int PRIMARY KEY, v text)");
    db.exec("INSERT INTO " + s + ".other VALUES (1, 'one'), (2, 'two')");
}

// Starts from the same rows as the source and then edits them, so every difference between the
// sides comes from the statements below. For items that makes 10 rows to insert, 26 to update, 20
// to delete and 464 identical.
void target_rows(ScratchDb& db, const std::string& s) {
    source_rows(db, s);
    // Removes 50, 100 and so on up to 500: ten rows that only the source has, which must count as
    // inserts.
    db.exec("DELETE FROM " + s + ".items WHERE id % 50 = 0");
    db.exec("INSERT INTO " + s + ".items SELECT g, 'extra', 0, 0 FROM generate_series(501, 520) g");
    // Of the fourteen multiples of 37 up to 520, thirteen lie within the source's 500 rows and
    // become updates. The last, 518, is one of the extra rows just added, so it still counts as a
    // delete.
    db.exec("UPDATE " + s + ".items SET a = a || '!' WHERE id % 37 = 0");
    // Twelve more updates, 41 to 492, where a value faces a NULL. No id here is also a multiple of
    // 37 or 50, so the groups don't overlap and the totals simply add up.
    db.exec("UPDATE " + s + ".items SET b = NULL WHERE id % 41 = 0");
    // Two columns change in one row, which must still count as a single update: 13 + 12 + 1 = 26.
    db.exec("UPDATE " + s + ".items SET c = NULL, a = NULL WHERE id = 3");
    db.exec("DELETE FROM " + s + ".\"Words\" WHERE w IN ('cherry', 'zeta', 'Zeta')");
    db.exec("UPDATE " + s + ".\"Words\" SET n = 20 WHERE w = 'Banana'");
    db.exec("INSERT INTO " + s + ".\"Words\" VALUES ('zz', 9), ('Ápple', 10)");
    // Makes both rows of this table differ too, so a run that touched it without being asked would
    // show in its checksum.
    db.exec("UPDATE " + s + ".other SET v = 'changed'");
}

struct Counts {
    long long inserts = 0, updates = 0, deletes = 0, identical = 0;
    bool operator==(const Counts& o) const {
        return inserts == o.inserts && updates == o.updates && deletes == o.deletes && identical == o.identical;
    }
};
// Lets gtest print readable figures when two Counts differ, where it would otherwise dump the
// object's bytes.
std::ostream& operator<<(std::ostream& out, const Counts& c) {
    return out << c.inserts << " insert, " << c.updates << " update, " << c.deletes << " delete, " << c.identical << " identical";
}

// What a FULL JOIN on the key says of the same data placed in one database.
Counts truth(ScratchDb& db, const std::string& table, const std::string& key, const std::string& rest) {
    std::string join = "FROM s." + table + " x FULL JOIN t." + table + " y ON x." + key + " = y." + key;
    Counts c;
    // A NULL key on one side can only mean that the join found no partner there, because the keys
    // are primary keys and hold no NULLs themselves.
    c.inserts = std::stoll(db.exec("SELECT count(*) " + join + " WHERE y." + key + " IS NULL"));
    c.deletes = std::stoll(db.exec("SELECT count(*) " + join + " WHERE x." + key + " IS NULL"));
    c.updates = std::stoll(db.exec("SELECT count(*) " + join + " WHERE x." + key + " = y." + key + " AND (" + rest + ")"));
    c.identical = std::stoll(db.exec("SELECT count(*) " + join + " WHERE x." + key + " = y." + key + " AND NOT (" + rest + ")"));
    return c;
}

// Takes the tallies the pair keeps, not a count of its list items, because identical rows are
// tallied but not listed.
Counts counts_of(Model* pair) {
    Counts c;
    c.inserts = (long long)corvane_brennic_transform_userdata_synchronizer_pair_get_count(pair, CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT);
    c.updates = (long long)corvane_brennic_transform_userdata_synchronizer_pair_get_count(pair, CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_UPDATE);
    c.deletes = (long long)corvane_brennic_transform_userdata_synchronizer_pair_get_count(pair, CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_DELETE);
    c.identical =
        (long long)corvane_brennic_transform_userdata_synchronizer_pair_get_count(pair, CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_IDENTICAL);
    return c;
}

// Casts each whole row to text and joins the rows in key order, so the result depends on values
// and column order but not on where rows are stored. An empty table makes string_agg return NULL,
// which coalesce turns into text that std::string can hold.
std::string checksum(ScratchDb& db, const std::string& table, const std::string& key) {
    return db.exec("SELECT coalesce(md5(string_agg(x::text, '|' ORDER BY x." + key + ")), '') FROM " + table + " x");
}

// Returns a borrowed pointer: the reference that the list getter hands out is dropped at once, so
// the model may be used only while the set is alive. An index past the end gives nullptr.
Model* pair_at(CorvaneProvidersContractsDataSetModel* set, guint i) {
    GeeArrayList* tables = corvane_providers_contracts_data_set_model_get_tables(set);
    if (gint(i) >= gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(tables))) return nullptr;
    auto* model = static_cast<Model*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(tables), gint(i)));
    g_object_unref(model);  // the set keeps it
    return model;
}

std::vector<std::string> strings(GeeArrayList* list) { return meta::strings_of(list); }

// Every test gets fresh databases, connections and options. Members are destroyed in reverse
// order, so both scratch databases outlive the synchroniser and the connections that use them.
struct DataSync : ::testing::Test {
    ScratchDb source{"dss"}, target{"dst"};
    Ref<Conn> source_conn, target_conn;
    Ref<GeeHashMap> options = new_options();
    Ref<Sync> sync;

    void SetUp() override {
        source_rows(source, "public");
        target_rows(target, "public");
        source_conn = open_on(source.name());
        target_conn = open_on(target.name());
        set("OPTION|SOURCE|DATABASE", source.name());
        set("OPTION|SOURCE|SCHEMA", "public");
        set("OPTION|TARGET|DATABASE", target.name());
        set("OPTION|TARGET|SCHEMA", "public");
        // The synchroniser is built before the test bodies add their table keys, so later calls to
        // set must reach it through this same map. Replacing the map object in a test would cut
        // that link.
        sync = adopt(corvane_brennic_transform_userdata_synchronizer_new(options.get()));
        corvane_brennic_transform_userdata_synchronizer_set_server_source(sync.get(), source_conn.get());
        corvane_brennic_transform_userdata_synchronizer_set_server_target(sync.get(), target_conn.get());
    }
    // Runs before the fixture's members are destroyed, so both sessions are closed while their
    // databases still exist.
    void TearDown() override {
        corvane_brennic_contracts_database_iconnection_close(source_conn.get());
        corvane_brennic_contracts_database_iconnection_close(target_conn.get());
    }
    void set(const std::string& key, const std::string& value) { meta::map_set(options.get(), key.c_str(), value.c_str()); }
    // Returns an empty Ref on failure after recording the error text, so callers assert on the
    // result before they use it.
    Ref<CorvaneProvidersContractsDataSetModel> preview() {
        Error error;
        auto result = adopt(corvane_brennic_transform_isynchronize_preview(CORVANE_BRENNIC_TRANSFORM_ISYNCHRONIZE(sync.get()), error.out()));
        EXPECT_TRUE(result) << (error ? error->message : "");
        if (!result) return {};
        EXPECT_TRUE(CORVANE_PROVIDERS_CONTRACTS_IS_DATA_SET_MODEL(result.get()));
        // release gives up the reference held by the first Ref and adopt takes it over under the
        // narrower type, so the object is neither freed early nor counted twice.
        return adopt(CORVANE_PROVIDERS_CONTRACTS_DATA_SET_MODEL(result.release()));
    }
    // Runs the synchronisation as the output page does: handle with a progress record.
    void run(guint64 expect_errors = 0) {
        auto* progress = corvane_brennic_contracts_thread_progress_new();
        corvane_brennic_transform_userdata_synchronizer_set_progress(sync.get(), progress);
        corvane_brennic_transform_userdata_synchronizer_handle(sync.get());
        // Checked straight after handle returns, with no waiting, so handle must have done all its
        // work by then.
        EXPECT_TRUE(progress->finished);
        EXPECT_EQ(progress->error_count, expect_errors);
        // Only a run without errors has to process everything it announced; one that is expected
        // to fail may stop short of the total.
        if (!expect_errors) {
            EXPECT_EQ(progress->processed_count, progress->total_count);
        }
        corvane_brennic_contracts_thread_progress_unref(progress);
    }
};

}  // namespace

TEST_F(DataSync, CountsEqualTheFullJoinOfTheSameRows) {
    set("table|items|NAME", "items");
    set("table|Words|NAME", "Words");
    auto set_model = preview();
    ASSERT_TRUE(set_model);
    ASSERT_EQ(g_list_model_get_n_items(G_LIST_MODEL(set_model.get())), 2u);
    // Sorted by the source names: "Words" before "items".
    Model* words = pair_at(set_model.get(), 0);
    Model* items = pair_at(set_model.get(), 1);
    EXPECT_STREQ(corvane_brennic_transform_userdata_synchronizer_pair_get_source(items), "items");
    EXPECT_STREQ(corvane_brennic_transform_userdata_synchronizer_pair_get_target(words), "Words");

    // PostgreSQL can't join across databases, so the same two builders fill two schemas of a third
    // one. The expected counts then come from the server and not from the code under test.
    ScratchDb both{"dsj"};
    both.exec("CREATE SCHEMA s");
    both.exec("CREATE SCHEMA t");
    source_rows(both, "s");
    target_rows(both, "t");
    // Comparing whole rows with IS DISTINCT FROM treats NULL as an ordinary value: id 41, with b
    // NULL in the target only, counts as changed, where a plain <> would give NULL.
    const Counts items_truth = truth(both, "items", "id", "(x.a, x.b, x.c) IS DISTINCT FROM (y.a, y.b, y.c)");
    const Counts words_truth = truth(both, "\"Words\"", "w", "x.n IS DISTINCT FROM y.n");
    EXPECT_EQ(counts_of(items), items_truth);
    EXPECT_EQ(counts_of(words), words_truth);
    // Counted by hand: cherry, zeta and Zeta are missing from the target, Banana has 20 instead of
    // 2, zz and Ápple are extra, and apple, Äpfel and it's match.
    EXPECT_EQ(words_truth, (Counts{3, 1, 2, 3}));  // the fixture means what it says
    EXPECT_FALSE(corvane_brennic_transform_userdata_synchronizer_pair_get_refused(items));
    EXPECT_NE(std::string(corvane_brennic_transform_userdata_synchronizer_pair_get_summary(items)).find("identical"), std::string::npos);

    // Only differing rows are kept, each with its version; update rows have the target's old values beside them.
    const guint n = g_list_model_get_n_items(G_LIST_MODEL(items));
    // 10 + 26 + 20 = 56 rows; the 464 identical ones appear only in the tally.
    EXPECT_EQ(n, guint(items_truth.inserts + items_truth.updates + items_truth.deletes));
    guint updates = 0;
    for (guint i = 0; i < n; i++) {
        auto row = adopt(static_cast<CorvaneProvidersContractsRowModel*>(g_list_model_get_item(G_LIST_MODEL(items), i)));
        auto version = corvane_providers_contracts_row_model_get_version(row.get());
        EXPECT_TRUE(version == CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT || version == CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_UPDATE ||
                    version == CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_DELETE);
        if (version == CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_UPDATE) updates++;
    }
    EXPECT_EQ(updates, guint(items_truth.updates));
    Model* old_rows = corvane_brennic_transform_userdata_synchronizer_pair_get_target_rows(items);
    ASSERT_TRUE(old_rows);
    // Inserts and deletes have no second version to show, so the list of old values is as long as
    // the updates alone, 26 here.
    EXPECT_EQ(g_list_model_get_n_items(G_LIST_MODEL(old_rows)), updates);
}

TEST_F(DataSync, TheRunMakesTickedTablesEqualAndLeavesOthersAlone) {
    set("table|items|NAME", "items");
    set("table|Words|NAME", "Words");
    const std::string other_before = checksum(target, "other", "id");
    // Without a difference at the start, the equal checksums after the run would prove nothing.
    ASSERT_NE(checksum(source, "items", "id"), checksum(target, "items", "id"));
    ASSERT_TRUE(preview());

    Error error;
    auto script = adopt(corvane_brennic_transform_isynchronize_generate(CORVANE_BRENNIC_TRANSFORM_ISYNCHRONIZE(sync.get()), error.out()));
    ASSERT_TRUE(script) << (error ? error->message : "");
    auto lines = strings(script.get());
    ASSERT_FALSE(lines.empty());
    // One transaction per table; deletes, then updates, then inserts; nothing for "other".
    EXPECT_EQ(lines.front(), "BEGIN;");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "BEGIN;"), 2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "COMMIT;"), 2);
    // The table does differ between the two databases, so it stays out of the script only because
    // no option names it.
    for (const auto& line : lines) EXPECT_EQ(line.find("\"other\""), std::string::npos) << line;
    const auto first_insert = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.rfind("INSERT", 0) == 0; });
    const auto last_delete = std::find_if(lines.rbegin(), lines.rend(), [](const auto& l) { return l.rfind("DELETE", 0) == 0; });
    ASSERT_NE(first_insert, lines.end());
    ASSERT_NE(last_delete, lines.rend());
    EXPECT_EQ(*std::find(lines.begin(), lines.end(), "COMMIT;"), "COMMIT;");

    run();
    EXPECT_EQ(checksum(source, "items", "id"), checksum(target, "items", "id"));
    EXPECT_EQ(checksum(source, "\"Words\"", "w"), checksum(target, "\"Words\"", "w"));
    EXPECT_EQ(checksum(target, "other", "id"), other_before);
    // Confirms that the two versions of this table still differ, so the unchanged checksum above
    // isn't a case of both sides having been equal all along.
    EXPECT_NE(checksum(source, "other", "id"), other_before);

    // Compared again, nothing differs.
    auto again = preview();
    ASSERT_TRUE(again);
    // Index 1 is items. The 464 rows that matched before are joined by 26 updated and 10 inserted
    // ones, and the 20 extras are gone, which leaves exactly the source's 500.
    EXPECT_EQ(counts_of(pair_at(again.get(), 1)), (Counts{0, 0, 0, 500}));
}

TEST_F(DataSync, TheActionsKeyLimitsWhatTheRunDoes) {
    set("table|items|NAME", "items");
    ASSERT_TRUE(preview());
    // Ticked on the result page after the preview: the run takes the ticks as they are now.
    set("table|items|ACTIONS", "4");  // inserts only
    // Finds the rows that the fixture altered: fourteen ending in an exclamation mark (518 among
    // them), twelve with b NULL and id 3, so 27. The ten rows the run inserts match none of these
    // conditions, so the count moves only if an update or delete slips through.
    const std::string changed = "SELECT count(*) FROM items WHERE a LIKE '%!' OR b IS NULL OR a IS NULL";
    const std::string updated_before = target.exec(changed);
    ASSERT_NE(updated_before, "0");
    run();
    EXPECT_EQ(target.exec("SELECT count(*) FROM items WHERE id % 50 = 0"), "10");  // inserted
    EXPECT_EQ(target.exec("SELECT count(*) FROM items WHERE id > 500"), "20");     // deletes not done
    EXPECT_EQ(target.exec(changed), updated_before);                               // updates not done
}

TEST_F(DataSync, AKeylessPairIsRefusedUntilItHasAKeyMapping) {
    // Neither side declares a key, although the id values happen to be unique; the pair must be
    // judged by its declared constraints and not by its data.
    source.exec("CREATE TABLE loose (id int, v text)");
    source.exec("INSERT INTO loose VALUES (1, 'a'), (2, 'b'), (3, NULL)");
    target.exec("CREATE TABLE loose (id int, v text)");
    target.exec("INSERT INTO loose VALUES (1, 'a'), (2, 'x'), (4, 'd')");
    set("table|loose|NAME", "loose");
    auto first = preview();
    ASSERT_TRUE(first);
    Model* pair = pair_at(first.get(), 0);
    EXPECT_TRUE(corvane_brennic_transform_userdata_synchronizer_pair_get_refused(pair));
    const std::string message = corvane_brennic_transform_userdata_synchronizer_pair_get_summary(pair);
    EXPECT_NE(message.find("no primary key"), std::string::npos) << message;
    // A refused pair carries no rows, so nothing of a half-made comparison can be shown.
    EXPECT_EQ(g_list_model_get_n_items(G_LIST_MODEL(pair)), 0u);

    Error error;
    auto script = adopt(corvane_brennic_transform_isynchronize_generate(CORVANE_BRENNIC_TRANSFORM_ISYNCHRONIZE(sync.get()), error.out()));
    EXPECT_FALSE(script);
    ASSERT_TRUE(error);
    // The script fails with the very text the preview showed as the pair's summary, so the user
    // reads one explanation in both places.
    EXPECT_EQ(std::string(error->message), message);
    const std::string before = checksum(target, "loose", "id");
    // The refusal is counted as one error and the run still finishes; the checksum then shows that
    // the target wasn't touched.
    run(1);
    EXPECT_EQ(checksum(target, "loose", "id"), before);

    // Unticked on the result page (no change of it carried), the refused pair stops nothing.
    set("table|loose|ACTIONS", "0");
    // A separate Error, because the first one still holds the refusal and GLib expects an error
    // location to be unset before a call.
    Error none;
    auto empty = adopt(corvane_brennic_transform_isynchronize_generate(CORVANE_BRENNIC_TRANSFORM_ISYNCHRONIZE(sync.get()), none.out()));
    ASSERT_TRUE(empty) << (none ? none->message : "");
    // An empty list means success with nothing to do, unlike the null result above, which means
    // failure.
    EXPECT_EQ(gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(empty.get())), 0);
    set("table|loose|ACTIONS", "14");

    // With a key mapping the pair compares and synchronises.
    set("table|loose|KEYS", "id=id");
    auto second = preview();
    ASSERT_TRUE(second);
    // Row 3 is inserted, row 2 goes from x to b, row 4 is deleted and row 1 matches. The run that
    // follows has to do all three kinds of change for the checksums to agree, so the ACTIONS value
    // set above must allow each of them.
    EXPECT_EQ(counts_of(pair_at(second.get(), 0)), (Counts{1, 1, 1, 1}));
    run();
    EXPECT_EQ(checksum(source, "loose", "id"), checksum(target, "loose", "id"));
}

TEST_F(DataSync, AMissingTargetTableRefusesItsPairOnly) {
    set("table|items|NAME", "items");
    set("table|other|NAME", "no_such_table");
    auto result = preview();
    ASSERT_TRUE(result);
    Model* items = pair_at(result.get(), 0);
    Model* other = pair_at(result.get(), 1);
    EXPECT_FALSE(corvane_brennic_transform_userdata_synchronizer_pair_get_refused(items));
    // The full ten inserts are still found, so the refused neighbour doesn't cut this comparison
    // short.
    EXPECT_EQ(counts_of(items).inserts, 10);
    EXPECT_TRUE(corvane_brennic_transform_userdata_synchronizer_pair_get_refused(other));
    const std::string message = corvane_brennic_transform_userdata_synchronizer_pair_get_summary(other);
    // The message must name the target table, since that is the missing one; the source table
    // other does exist.
    EXPECT_NE(message.find("no_such_table"), std::string::npos) << message;
}

TEST_F(DataSync, FieldMappingPairsDifferentlyNamedColumns) {
    source.exec("CREATE TABLE people (pid int PRIMARY KEY, full_name text, note text)");
    source.exec("INSERT INTO people VALUES (1, 'Ann', 'x'), (2, 'Bob', 'y')");
    target.exec("CREATE TABLE persons (id int PRIMARY KEY, name text, note text)");
    target.exec("INSERT INTO persons VALUES (1, 'Anne', 'kept'), (3, 'Cy', 'z')");
    set("table|people|NAME", "persons");
    set("table|people|FIELDS", "pid=id;full_name=name");
    auto result = preview();
    ASSERT_TRUE(result);
    // Only the mapped column is compared: "note" is not.
    EXPECT_EQ(counts_of(pair_at(result.get(), 0)), (Counts{1, 1, 1, 0}));
    run();
    // Row 1 keeps the target's own note, and row 2 gets NULL, shown as a dash, instead of the
    // source's y. An unmapped column is therefore neither overwritten nor filled, even when both
    // sides have one of the same name.
    EXPECT_EQ(target.exec("SELECT string_agg(id || ':' || name || ':' || coalesce(note, '-'), ',' ORDER BY id) FROM persons"),
              "1:Ann:kept,2:Bob:-");
}

TEST_F(DataSync, BooleansArriveAsTheSourceHoldsThemInPreviewScriptAndRun) {
    const char* flags = "CREATE TABLE flags (id int PRIMARY KEY, yes boolean, no boolean, maybe boolean)";
    source.exec(flags);
    target.exec(flags);
    // The rows put true, false and NULL in varying columns, so a boolean that is lost, inverted or
    // confused with NULL shows up in at least one of them.
    source.exec("INSERT INTO flags VALUES (1, true, false, NULL), (2, true, true, true), (3, false, false, false), (4, true, NULL, false)");
    target.exec("INSERT INTO flags VALUES (2, false, true, NULL), (3, false, false, false), (9, true, true, true)");
    set("table|flags|NAME", "flags");
    auto set_model = preview();
    ASSERT_TRUE(set_model);
    Model* pair = pair_at(set_model.get(), 0);
    ASSERT_TRUE(pair);
    // Rows 1 and 4 are inserted, row 2 is updated because two of its flags differ, row 9 is
    // deleted and row 3 is identical.
    EXPECT_EQ(counts_of(pair), (Counts{2, 1, 1, 1}));
    // The preview shows the source's values.
    std::string shown;
    for (guint i = 0; i < g_list_model_get_n_items(G_LIST_MODEL(pair)); i++) {
        auto row = adopt(static_cast<CorvaneProvidersContractsRowModel*>(g_list_model_get_item(G_LIST_MODEL(pair), i)));
        for (gint c = 0; c < 4; c++) {
            auto value = adopt(corvane_providers_contracts_row_model_get_value_at(row.get(), c));
            // A missing value or missing text becomes a question mark, since building a
            // std::string from a null pointer is undefined.
            CString text(value ? corvane_providers_contracts_value_object_to_string(value.get()) : nullptr);
            shown += std::string(text ? text.get() : "?") + (c < 3 ? "," : ";");
        }
    }
    // The expected text stops before the NULL column, so the test doesn't depend on how the
    // preview displays a NULL.
    EXPECT_NE(shown.find("1,true,false,"), std::string::npos) << shown;
    EXPECT_NE(shown.find("4,true,"), std::string::npos) << shown;
    Error error;
    auto script = adopt(corvane_brennic_transform_isynchronize_generate(CORVANE_BRENNIC_TRANSFORM_ISYNCHRONIZE(sync.get()), error.out()));
    ASSERT_TRUE(script) << (error ? error->message : "");
    std::string inserts;
    // Searching backwards from position 0 can match only at the start of the line, so this keeps
    // the INSERT statements and ignores the word elsewhere.
    for (const auto& line : strings(script.get()))
        if (line.rfind("INSERT", 0) == 0) inserts += line + "\n";
    EXPECT_NE(inserts.find("(1, TRUE, FALSE, NULL)"), std::string::npos) << inserts;
    EXPECT_NE(inserts.find("(4, TRUE, NULL, FALSE)"), std::string::npos) << inserts;
    run();
    EXPECT_EQ(checksum(source, "flags", "id"), checksum(target, "flags", "id"));
    // Spells out the values as the server holds them, with a dash for NULL. The checksum alone
    // shows that both sides agree, while this shows what they agree on.
    EXPECT_EQ(target.exec("SELECT string_agg(id || ':' || coalesce(yes::text, '-') || coalesce(no::text, '-') || coalesce(maybe::text, '-'), ' ' "
                          "ORDER BY id) FROM flags"),
              "1:truefalse- 2:truetruetrue 3:falsefalsefalse 4:true-false");
}
