// Every copy rebuilds all of its source or names what it leaves out before it runs: on the test
// server, the tests' database of the kind real ones are (grown by a standalone sequence, comments on
// a policy, a primary key and a composite type's attribute, a domain over an enum, an extension in
// a schema of its own, routines of a schema "util" that a default, a check, an index and a trigger
// call) is copied by a whole-database transfer, by a structure synchronisation into an empty
// database and by the dump; pg_dump -s of the copy equals the source's, and every row is there once.
// A re-transfer after a revoke leaves the target's grants equal to the source's; a copy into
// another schema names the routines that still name the old one; a data-only script loads as the
// tables' owner, who is no superuser, under forced row-level security.
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Brennic/Contracts/thread_progress.hpp"
#include "Brennic/Engines/sql_dump.hpp"
#include "Brennic/Meta/meta_schema.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Brennic/Transform/isynchronize.hpp"
#include "Brennic/Transform/itransform.hpp"
#include "Brennic/Transform/structure_synchronizer.hpp"
#include "Brennic/Transform/transfer.hpp"
#include "Brennic/Transform/transfer_arrivals.hpp"
#include "Brennic/Transform/transfer_keys.hpp"
#include "Common/ref.hpp"
#include "tests/support/copy_source.hpp"
#include "tests/support/pg_support.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)
using Conn = CorvaneBrennicContractsDatabaseIConnection;
namespace meta = corvane::brennic::meta;
namespace brt = corvane::brennic::transfer;

// A PostgreSQL session belongs to one database, so source and target each need a profile of their
// own. The host is fixed to loopback and the port is read from the running test server.
Ref<CorvaneProvidersContractsServer> profile(const std::string& database) {
    auto server = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    corvane_providers_contracts_server_set_host(server.get(), "127.0.0.1");
    corvane_providers_contracts_server_set_port(server.get(), guint16(pg_server().port));
    corvane_providers_contracts_server_set_username(server.get(), "postgres");
    corvane_providers_contracts_server_set_initial(server.get(), database.c_str());
    return server;
}

// A failed open is recorded with EXPECT, as ASSERT cannot be used in a function that returns a
// value. The connection comes back either way, so the caller's next steps still run after a
// failure. Closing it is left to the caller.
Ref<Conn> open_on(const std::string& database) {
    auto conn = adopt(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(corvane_brennic_supports_database_postgre_sql_connection_new()));
    Error error;
    EXPECT_TRUE(corvane_brennic_contracts_database_iconnection_open(conn.get(), profile(database).get(), nullptr, error.out()))
        << (error ? error->message : "");
    return conn;
}

Ref<GeeHashMap> new_options() {
    // Both types are strings with g_strdup and g_free, so the map keeps its own copies and frees
    // them; that is why keys and values can be passed as c_str() of temporaries. The null hash and
    // equality functions let Gee pick its defaults for strings, which compare text and not
    // pointers.
    return adopt(gee_hash_map_new(G_TYPE_STRING, (GBoxedCopyFunc)g_strdup, g_free, G_TYPE_STRING, (GBoxedCopyFunc)g_strdup, g_free, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
}

// Each item ends with a newline, the last one too, and an empty list gives an empty string. The
// result serves both for find() and as the text of a failed check.
std::string joined(const std::vector<std::string>& list) {
    std::string out;
    for (const auto& item : list) out += item + "\n";
    return out;
}

// What a run said, and its error count.
struct Said {
    guint64 errors = 0;
    std::string messages;
};

// To be called once the run has returned: it expects `finished` to be set already and does not
// wait. It also uses up the caller's reference, so the progress must not be touched afterwards;
// all that is kept of it is copied into the result.
Said drain(CorvaneBrennicContractsThreadProgress* progress) {
    Said out;
    EXPECT_TRUE(progress->finished);
    out.errors = progress->error_count;
    // Each polled message belongs to this loop and is freed after it is copied; a null ends the
    // loop.
    while (gchar* m = corvane_brennic_contracts_thread_progress_poll(progress)) {
        out.messages += std::string(m) + "\n";
        g_free(m);
    }
    corvane_brennic_contracts_thread_progress_unref(progress);
    return out;
}

// A transfer of `source` into `target` with the options of the summary page's run.
struct Transfer {
    // One map serves every step: arrivals() and run() read it afresh, so a key set between two
    // calls counts for the next one.
    Ref<GeeHashMap> options = new_options();
    std::string source, target;

    // The database names are kept as members because profiles and connections are opened from them
    // later, while the schema names live on only in the options. Two different schema names make
    // it a copy into another schema.
    Transfer(const std::string& from, const std::string& to, const std::string& source_schema, const std::string& target_schema)
        : source(from), target(to) {
        set("OPTION|SOURCE|DATABASE", from);
        set("OPTION|SOURCE|SCHEMA", source_schema);
        set("OPTION|TARGET|DATABASE", to);
        set("OPTION|TARGET|SCHEMA", target_schema);
        for (const char* key : {"TABLE", "RECORD", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN", "INDEX", "AUTOINC", "TRANSACTION", "DROP_OBJECT",
                                "CREATE_SCHEMA", "LOCK_TARGET", "TRIGGER", "OPTION"})
            set(std::string("OPTION|RESULT|") + key, "true");
    }
    void set(const std::string& key, const std::string& value) { meta::map_set(options.get(), key.c_str(), value.c_str()); }
    // Every table, view and routine of `schema` (as the objects page writes a schema chosen whole,
    // `whole`), or of the whole database.
    void choose(ScratchDb& db, const std::string& schema, bool whole) {
        // One line "kind|schema|name" per object. Partitioned tables and their partitions count as
        // tables, materialized views as views; aggregates and window functions are passed over by
        // the prokind filter. Members of an extension (deptype 'e') are left off, as they come
        // with the extension. Sequences are not listed at all. An empty `schema` turns the filter
        // into "true" and so takes every schema but the system ones.
        const std::string rows =
            db.exec("SELECT string_agg(k, E'\\n') FROM (SELECT CASE WHEN c.relkind IN ('v', 'm') THEN 'view' ELSE 'table' END || '|' || n.nspname || "
                    "'|' || c.relname AS k FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind IN ('r', 'p', 'v', 'm') "
                    "AND n.nspname NOT IN ('pg_catalog', 'information_schema', 'pg_toast') AND NOT EXISTS (SELECT 1 FROM pg_depend d "
                    "WHERE d.objid = c.oid AND d.deptype = 'e') AND (" + (schema.empty() ? std::string("true") : "n.nspname = '" + schema + "'") +
                    ") UNION ALL SELECT CASE p.prokind WHEN 'p' THEN 'procedure' ELSE 'function' END || '|' || n.nspname || '|' || p.proname "
                    "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace WHERE p.prokind IN ('f', 'p') AND n.nspname NOT IN "
                    "('pg_catalog', 'information_schema') AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.objid = p.oid AND d.deptype = 'e') "
                    "AND (" + (schema.empty() ? std::string("true") : "n.nspname = '" + schema + "'") + ")) x");
        // Cuts the result at its newlines. The last line has none, so `end` is npos there and
        // `start` is moved to the end of the text, which stops the loop.
        size_t start = 0;
        while (start < rows.size()) {
            size_t end = rows.find('\n', start);
            const std::string line = rows.substr(start, end == std::string::npos ? std::string::npos : end - start);
            start = end == std::string::npos ? rows.size() : end + 1;
            // The first and the last bar delimit the schema. For "table|app|measure" they are at 5
            // and 9, which gives "table", then three characters from 6, "app", then "measure" from
            // 10. Overloaded routines give the same key, so they end as one entry in the map.
            const size_t a = line.find('|'), b = line.rfind('|');
            set(brt::object_key(line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1), "MODE"), "false");
        }
        // Added on top of the keys of the single objects, and the only key set here that can stand
        // for a sequence no table uses. The database key is built from `source`, so `db` has to be
        // that same database when no schema is given.
        if (whole) set(schema.empty() ? brt::object_key("database", "", source, "MODE") : brt::object_key("schema", "", schema, "MODE"), "false");
    }
    // Reads the state of both databases as it is at the time of the call, so a test that wants to
    // know what the target lacks must call it before run(). It opens nothing that the run uses
    // later.
    brt::Arrivals arrivals() {
        brt::Arrivals out;
        Error error;
        EXPECT_TRUE(brt::read_arrivals(profile(source).get(), profile(target).get(), brt::options_of(options.get()), nullptr, out, error.out()))
            << (error ? error->message : "");
        return out;
    }
    // Builds a new transfer from the current options on each call. Both servers are set before
    // initialize, and the progress before handle, as the outcome of handle is read from the
    // progress alone.
    Said run() {
        auto transfer = adopt(corvane_brennic_transform_transfer_new(options.get()));
        auto* t = CORVANE_BRENNIC_TRANSFORM_ITRANSFORM(transfer.get());
        auto sc = open_on(source), tc = open_on(target);
        corvane_brennic_transform_itransform_set_server_source(t, sc.get());
        corvane_brennic_transform_itransform_set_server_target(t, tc.get());
        Error error;
        // Only recorded when it fails: handle is still called, so the messages of the run can add
        // to the explanation.
        EXPECT_TRUE(corvane_brennic_transform_itransform_initialize(t, error.out())) << (error ? error->message : "");
        auto* progress = corvane_brennic_contracts_thread_progress_new();
        corvane_brennic_transform_itransform_set_progress(t, progress);
        corvane_brennic_transform_itransform_handle(t);
        // The connections can go before the messages are read, since drain() needs nothing but the
        // progress.
        corvane_brennic_contracts_database_iconnection_close(sc.get());
        corvane_brennic_contracts_database_iconnection_close(tc.get());
        return drain(progress);
    }
};

// A structure synchronisation of the schema "app" of `from` into `into` of `to`.
struct Sync {
    // The synchronizer is built on this map, and the ticks are written to it later by compare().
    // The tests count on script() and run() seeing those later entries.
    Ref<GeeHashMap> options = new_options();
    Ref<Conn> source, target;
    Ref<CorvaneBrennicTransformStructureSynchronizer> sync;

    // The connections open in the initialiser list, before the body runs. The schema keys are set
    // before the synchronizer is made from the options. The source schema is fixed to "app"; only
    // the target's can be chosen.
    Sync(const std::string& from, const std::string& to, const std::string& into) : source(open_on(from)), target(open_on(to)) {
        meta::map_set(options.get(), "OPTION|SOURCE|DATABASE", from.c_str());
        meta::map_set(options.get(), "OPTION|SOURCE|SCHEMA", "app");
        meta::map_set(options.get(), "OPTION|TARGET|DATABASE", to.c_str());
        meta::map_set(options.get(), "OPTION|TARGET|SCHEMA", into.c_str());
        sync = adopt(corvane_brennic_transform_structure_synchronizer_new(options.get()));
        corvane_brennic_transform_structure_synchronizer_set_server_source(sync.get(), source.get());
        corvane_brennic_transform_structure_synchronizer_set_server_target(sync.get(), target.get());
    }
    // The connections stay open for the life of the object, so that compare, script and run can
    // follow each other on them. A Sync has to be declared after its scratch databases: it is then
    // destroyed first, and PostgreSQL refuses an ordinary DROP DATABASE while sessions are still
    // connected.
    ~Sync() {
        corvane_brennic_contracts_database_iconnection_close(source.get());
        corvane_brennic_contracts_database_iconnection_close(target.get());
    }
    // "Kind name" of every object the page lists, with its action; each ticked when `tick_all`.
    std::map<std::string, int> compare(bool tick_all) {
        Error error;
        auto result = adopt(corvane_brennic_transform_isynchronize_preview(CORVANE_BRENNIC_TRANSFORM_ISYNCHRONIZE(sync.get()), error.out()));
        EXPECT_TRUE(result) << (error ? error->message : "");
        std::map<std::string, int> out;
        // The failure is already recorded above. The empty map matters to callers that loop over
        // it: their loop then checks nothing, so this EXPECT is what fails the test.
        if (!result) return out;
        auto* compared = CORVANE_BRENNIC_META_MODEL_META_SCHEMA(result.get());
        // Sequences are a list of their own here, which is how a standalone one gets into the
        // result.
        for (GeeArrayList* list : {corvane_brennic_meta_model_meta_schema_get_tables(compared), corvane_brennic_meta_model_meta_schema_get_views(compared),
                                   corvane_brennic_meta_model_meta_schema_get_functions(compared),
                                   corvane_brennic_meta_model_meta_schema_get_sequences(compared)})
            for (gint i = 0, n = meta::size_of(list); i < n; i++) {
                auto* object = MO(meta::item_at(list, i));
                CString nick(corvane_providers_contracts_db_object_to_string(corvane_brennic_meta_model_meta_object_character(object)));
                const std::string name = corvane_brennic_meta_model_meta_object_get_name(object);
                // The version field carries the action of the comparison. The tests below expect 4
                // for an object the target lacks and 1 for one that is the same on both sides. The
                // key has no schema and no arguments, so of several overloads the last one read
                // stays.
                out[std::string(nick.get()) + " " + name] = int(corvane_brennic_meta_model_meta_object_get_version(object));
                // Ticks whatever is listed, without regard to its action. For the table customer
                // the map gets "OPTION|table|customer", while the returned key is "table
                // customer".
                if (tick_all) meta::map_set(options.get(), (std::string("OPTION|") + nick.get() + "|" + name).c_str(), "ticked");
            }
        return out;
    }
    // Gives the script for what is ticked at the moment, one statement or remark after another, so
    // compare(true) has to come first for a full one. Where a test streams it into an expectation,
    // GoogleTest evaluates it only if that expectation fails.
    std::string script() {
        Error error;
        auto list = adopt(corvane_brennic_transform_isynchronize_generate(CORVANE_BRENNIC_TRANSFORM_ISYNCHRONIZE(sync.get()), error.out()));
        EXPECT_TRUE(list) << (error ? error->message : "");
        std::string text;
        if (list)
            for (const auto& line : meta::strings_of(list.get())) text += line + "\n";
        return text;
    }
    // Needs no setup of its own beyond the progress, as the servers were set in the constructor.
    // Errors come back only through the count and messages that drain() collects.
    Said run() {
        auto* progress = corvane_brennic_contracts_thread_progress_new();
        corvane_brennic_transform_structure_synchronizer_set_progress(sync.get(), progress);
        corvane_brennic_transform_structure_synchronizer_handle(sync.get());
        return drain(progress);
    }
};

// The standalone sequence as the catalogue holds it: options, position, comment, grants.
std::string standalone(ScratchDb& db) {
    // In SQL, joining with || gives NULL as soon as one part is NULL, so a missing comment or a
    // null grant list blanks the whole text and not just its own part. A missing sequence makes
    // the regclass cast raise an error. The schema "app" is fixed, so this does not suit a copy
    // into "public".
    return db.exec("SELECT s.seqstart || ' ' || s.seqincrement || ' ' || (SELECT last_value FROM app.standalone_seq) || ' ' || "
                   "obj_description(c.oid, 'pg_class') || ' ' || array_to_string(c.relacl, ',') FROM pg_class c "
                   "JOIN pg_sequence s ON s.seqrelid = c.oid WHERE c.oid = 'app.standalone_seq'::regclass");
}

}  // namespace

TEST(RebuildsAll, AWholeDatabaseTransferRebuildsEverySchemaWithItsSequencesCommentsAndGrants) {
    CopySource roles;
    // Declared after `roles` and so destroyed before it: the databases go first, which matters
    // because PostgreSQL will not drop a role that still owns objects or holds grants in one.
    ScratchDb source("rbs"), target("rbt");
    roles.make(source);
    roles.grow(source);
    Transfer t(source.name(), target.name(), "app", "app");
    // The empty schema with `whole` set lists the objects of every schema and adds the key of the
    // database itself.
    t.choose(source, "", true);
    // Before the run, the summary names what it makes first: the schemas of the routines the tables
    // call among it, and the standalone sequence of a schema chosen whole.
    const brt::Arrivals arrivals = t.arrivals();
    // These names are looked for while the target is still empty; after the run it would lack none
    // of them.
    const std::string first = joined(arrivals.made_first);
    for (const char* made : {"schema \"util\"", "schema \"ext\"", "extension \"hstore\"", "sequence \"app\".\"standalone_seq\"",
                             "type \"app\".\"spot\"", "domain \"app\".\"feeling\""})
        EXPECT_NE(first.find(made), std::string::npos) << made << " in\n" << first;
    EXPECT_TRUE(arrivals.left_out.empty()) << joined(arrivals.left_out);
    const Said said = t.run();
    EXPECT_EQ(said.errors, 0u) << said.messages;
    // Checks the run's own messages as well as the summary's list, so something dropped only
    // during the run is noticed too.
    EXPECT_EQ(said.messages.find("Left out"), std::string::npos) << said.messages;
    EXPECT_EQ(schema_dump(target.name()), schema_dump(source.name())) << said.messages;
    // Taken before the insert at the end, which adds a person to the target alone and would make
    // the rows differ.
    EXPECT_EQ(row_checksums(target.name()), row_checksums(source.name()));
    EXPECT_EQ(standalone(target), standalone(source));
    // The trigger whose routine lives in "util" fires on the copy.
    EXPECT_EQ(target.exec("INSERT INTO app.person (id, rank) VALUES (3, 4) RETURNING seen"), "1");
}

TEST(RebuildsAll, AOneSchemaTransferCopiesItsStandaloneSequenceWhole) {
    CopySource roles;
    ScratchDb source("rbs"), target("rbt");
    roles.make(source);
    roles.grow(source);
    Transfer t(source.name(), target.name(), "app", "app");
    // With a schema named, `whole` adds the key of the schema and not of the database. That key is
    // what brings the sequence in, since the listed objects hold no sequences.
    t.choose(source, "app", true);
    EXPECT_NE(joined(t.arrivals().made_first).find("sequence \"app\".\"standalone_seq\""), std::string::npos);
    const Said said = t.run();
    EXPECT_EQ(said.errors, 0u) << said.messages;
    EXPECT_EQ(standalone(target), standalone(source)) << said.messages;
    EXPECT_EQ(row_checksums(target.name()), row_checksums(source.name()));
}

TEST(RebuildsAll, AStructureSynchronisationIntoAnEmptyDatabaseMakesWhatItsObjectsNeedFirst) {
    CopySource roles;
    ScratchDb source("rbs");
    roles.make(source);
    roles.grow(source);
    {
        // Into a new schema "app" of an empty database: the same schema.
        ScratchDb target("rbt");
        // The grant on the schema is made by hand along with it, because pg_dump -s writes a
        // schema's privileges too and the dumps are compared below.
        target.exec("CREATE SCHEMA app; GRANT USAGE ON SCHEMA app TO " + roles.role());
        Sync s(source.name(), target.name(), "app");
        // Has to come before the run, as it also sets the ticks that tell the run what to deploy.
        auto found = s.compare(true);
        // Asking a map for an absent key inserts it with 0, so a sequence that was not offered
        // reads as 0 and fails here, and once more in the loop that follows.
        EXPECT_EQ(found["sequence standalone_seq"], 4) << "the standalone sequence is offered";
        for (const auto& [object, action] : found) EXPECT_EQ(action, 4) << object;
        const Said said = s.run();
        EXPECT_EQ(said.errors, 0u) << said.messages << s.script();
        // The dump is taken of the whole database, so what the objects of "app" need from other
        // schemas must have been made too, although only "app" is synchronised.
        EXPECT_EQ(schema_dump(target.name()), schema_dump(source.name())) << s.script();
        EXPECT_EQ(standalone(target), standalone(source));
        // Comparing again after the deploy shows that nothing is left to do: each object now has
        // to come out as equal, 1, where it was 4 before.
        for (const auto& [object, action] : s.compare(false)) EXPECT_EQ(action, 1) << object;
    }
    {
        // Into "public", the only schema an empty database has: every object of "app" and what it
        // needs of it lands there, each naming the others there.
        ScratchDb target("rbt");
        Sync s(source.name(), target.name(), "public");
        // Called for its ticks only; the result is not needed.
        s.compare(true);
        const Said said = s.run();
        EXPECT_EQ(said.errors, 0u) << said.messages << s.script();
        // The dumps cannot be compared here, since the schema names differ, so single objects are
        // looked up in the catalogue. format_type leaves out the schema of a type on the search
        // path: a base type still in "app" would read "app.mood".
        EXPECT_EQ(target.exec("SELECT format_type(typbasetype, NULL) FROM pg_type WHERE oid = 'public.feeling'::regtype"), "mood");
        EXPECT_EQ(target.exec("SELECT typnamespace::regnamespace::text FROM pg_type WHERE oid = 'public.mood'::regtype"), "public");
        EXPECT_EQ(target.exec("SELECT count(*) FROM pg_namespace WHERE nspname = 'app'"), "0");
        // The default is printed from its stored reference, so the bare name shows that it
        // resolves through the search path; one bound to the old schema would print as
        // "app.next_code()".
        EXPECT_EQ(target.exec("SELECT pg_get_expr(adbin, adrelid) FROM pg_attrdef WHERE adrelid = 'public.customer'::regclass AND adnum = 2"),
                  "next_code()");
        EXPECT_EQ(target.exec("SELECT obj_description('public.standalone_seq'::regclass, 'pg_class')"), "numbers handed out by hand");
    }
}

TEST(RebuildsAll, AReTransferAfterARevokeLeavesTheTargetsGrantsEqualToTheSources) {
    CopySource roles;
    ScratchDb source("rbs"), target("rbt");
    roles.make(source);
    roles.grow(source);
    // A routine with default privileges has a null proacl. Without the coalesce its whole entry
    // would be null and string_agg would skip it, hiding the routine. Read as empty text, it still
    // differs from a list that spells out grants.
    auto grants = [](ScratchDb& db) {
        return db.exec("SELECT string_agg(p.proname || ':' || coalesce(array_to_string(p.proacl, ','), ''), ';' ORDER BY p.proname) "
                       "FROM pg_proc p WHERE p.pronamespace = 'app'::regnamespace AND p.proname IN ('secure_count', 'definer_count')");
    };
    // All rounds write into the same target. Round 0 fills it, round 1 takes a grant of the second
    // role away, and round 2 adds one for everyone and takes another away. From round 1 on the
    // target holds grants the source no longer has, so adding what is missing would not be enough
    // to make them equal.
    for (int round = 0; round < 3; round++) {
        if (round == 1) source.exec("REVOKE EXECUTE ON FUNCTION app.secure_count() FROM " + roles.second_role());
        if (round == 2)
            source.exec("GRANT EXECUTE ON FUNCTION app.definer_count() TO PUBLIC; REVOKE EXECUTE ON FUNCTION app.secure_count() FROM " +
                        roles.role());
        Transfer t(source.name(), target.name(), "app", "app");
        // Only the two routines are chosen, by key and not through choose(), so each round copies
        // them anew together with their privileges.
        for (const char* routine : {"secure_count", "definer_count"}) t.set(brt::object_key("function", "app", routine, "MODE"), "false");
        const Said said = t.run();
        EXPECT_EQ(said.errors, 0u) << said.messages;
        EXPECT_EQ(grants(target), grants(source)) << "round " << round << "\n" << said.messages;
    }
}

TEST(RebuildsAll, ACopyIntoAnotherSchemaNamesTheRoutinesThatNameTheOldOne) {
    CopySource roles;
    ScratchDb source("rbs"), target("rbt");
    roles.make(source);
    roles.grow(source);
    // Both checks below compare against this one text, so the order and the ", " between the names
    // count, in the summary as in the script.
    const std::string bound = "app.audit_trg(), app.definer_count(), app.next_code(), app.secure_count()";
    {
        Transfer t(source.name(), target.name(), "app", "copy");
        // Nothing is run in this block; only the summary is read, so the target stays empty for
        // the second transfer and for the synchronisation.
        t.choose(source, "app", false);
        const brt::Arrivals arrivals = t.arrivals();
        std::string named;
        for (const auto& b : arrivals.bound) named += (named.empty() ? "" : ", ") + b;
        EXPECT_EQ(named, bound);
        // Into a schema of the same name, nothing is bound elsewhere.
        Transfer same(source.name(), target.name(), "app", "app");
        same.choose(source, "app", false);
        EXPECT_TRUE(same.arrivals().bound.empty());
    }
    Sync s(source.name(), target.name(), "public");
    // Without these ticks the script would have no chosen routines to name.
    s.compare(true);
    const std::string script = s.script();
    // The list is expected as an SQL comment line of the script, so it can be read there and has
    // no effect when the script is run.
    EXPECT_NE(script.find("-- Routines that name schema app in their body or settings, copied as they are: " + bound + "\n"), std::string::npos)
        << script.substr(0, 2000);
}

TEST(RebuildsAll, TheDumpKeepsEveryCommentAndWhatItsObjectsNeed) {
    CopySource roles;
    ScratchDb source("rbs"), restored("rbr");
    roles.make(source);
    roles.grow(source);
    TempDir dir;
    const std::string file = dir.file("app.sql");
    namespace dump = corvane::brennic::dump;
    {
        // The stream lives in a block of its own and is closed with a checked result, so that the
        // script is complete on disk before psql reads it.
        auto stream = adopt(G_OUTPUT_STREAM(g_file_replace(adopt(g_file_new_for_path(file.c_str())).get(), nullptr, FALSE, G_FILE_CREATE_NONE,
                                                           nullptr, nullptr)));
        Error error;
        ASSERT_TRUE(dump::write_script(profile(source.name()).get(), {{dump::Kind::Schema, source.name(), "app", "app"}}, {}, stream.get(),
                                       error.out()))
            << (error ? error->message : "");
        ASSERT_TRUE(g_output_stream_close(stream.get(), nullptr, nullptr));
    }
    std::string errors;
    // The database is empty, so the script itself has to make the schemas, types and extension its
    // objects need, in an order that psql can run.
    EXPECT_EQ(psql_file(restored.name(), file, &errors), 0) << errors;
    EXPECT_EQ(schema_dump(restored.name()), schema_dump(source.name())) << read_file(file).substr(0, 6000);
    // With the default options the script carries the rows as well, so both halves are checked:
    // the definitions above and the data here.
    EXPECT_EQ(row_checksums(restored.name()), row_checksums(source.name()));
}

TEST(RebuildsAll, ADataOnlyScriptLoadsAsTheTablesOwnerUnderForcedRowSecurity) {
    // The process id and a random number keep the names of parallel runs apart, since roles are
    // shared by the whole server. The name contains spaces, so SQL needs the quoted `role`, while
    // the login takes the bare `owner`.
    const std::string owner = "copy owner " + std::to_string(getpid()) + " " + std::to_string(g_random_int());
    const std::string role = "\"" + owner + "\"";
    {
        PGconn* c = pg_connect("postgres");
        // LOGIN is needed because psql connects as this role later. It is created without
        // SUPERUSER on purpose of the test: superusers bypass row-level security, even when it is
        // forced.
        pg_exec(c, "CREATE ROLE " + role + " LOGIN");
        PQfinish(c);
    }
    {
        ScratchDb source("rbs"), copy("rbc");
        // The owner's tables, with forced row-level security whose policies let the owner see and
        // add only some of their rows.
        const std::string make = "CREATE SCHEMA vault AUTHORIZATION " + role + "; SET ROLE " + role + ";"
                                 "CREATE TABLE vault.note (id int PRIMARY KEY, who text NOT NULL, body text);"
                                 "ALTER TABLE vault.note ENABLE ROW LEVEL SECURITY; ALTER TABLE vault.note FORCE ROW LEVEL SECURITY;"
                                 "CREATE POLICY mine ON vault.note FOR SELECT USING (who = current_user);"
                                 "CREATE POLICY add_mine ON vault.note FOR INSERT WITH CHECK (who = current_user);"
                                 "CREATE TABLE vault.plain (id int PRIMARY KEY, note_id int REFERENCES vault.note (id)); RESET ROLE";
        source.exec(make);
        // The copy gets the same tables beforehand, as a script of rows alone has nothing that
        // would create them.
        copy.exec(make);
        // Inserted as postgres, which the policies do not bind. Neither 'alice' nor 'bob' is the
        // owner's name, so under the policies the owner could neither see nor add these rows. The
        // rows of vault.plain refer to notes 1 and 2, so the load also has to satisfy a foreign
        // key.
        source.exec("INSERT INTO vault.note VALUES (1, 'alice', 'a'), (2, 'bob', 'b'); INSERT INTO vault.plain VALUES (10, 1), (20, 2)");
        TempDir dir;
        const std::string file = dir.file("data.sql");
        namespace dump = corvane::brennic::dump;
        dump::Options options;
        // With all five kinds off, the script holds no definitions; a CREATE TABLE in it would
        // clash with the tables already there.
        options.kinds = dump::Kinds{false, false, false, false, false};
        {
            auto stream = adopt(G_OUTPUT_STREAM(g_file_replace(adopt(g_file_new_for_path(file.c_str())).get(), nullptr, FALSE, G_FILE_CREATE_NONE,
                                                               nullptr, nullptr)));
            Error error;
            ASSERT_TRUE(dump::write_script(profile(source.name()).get(), {{dump::Kind::Schema, source.name(), "vault", "vault"}}, options,
                                           stream.get(), error.out()))
                << (error ? error->message : "");
            ASSERT_TRUE(g_output_stream_close(stream.get(), nullptr, nullptr));
        }
        std::string errors;
        // The last argument makes psql log in as the owner. Forced row-level security binds the
        // owner too, so a plain insert of the row of 'alice' would be refused by the add_mine
        // policy; exit status 0 shows that the script deals with this by itself.
        EXPECT_EQ(psql_file(copy.name(), file, &errors, owner), 0) << errors << read_file(file).substr(0, 4000);
        EXPECT_EQ(row_checksums(copy.name()), row_checksums(source.name()));
        // The table's row-level security is as it was after the load.
        EXPECT_EQ(copy.exec("SELECT relrowsecurity::text || relforcerowsecurity::text FROM pg_class WHERE oid = 'vault.note'::regclass"),
                  "truetrue");
    }
    // Comes after the block so that both databases are gone: the role owns a schema and tables in
    // them, and PostgreSQL refuses to drop a role that still owns anything.
    PGconn* c = pg_connect("postgres");
    pg_exec(c, "DROP ROLE " + role);
    PQfinish(c);
}
