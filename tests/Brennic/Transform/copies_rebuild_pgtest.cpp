// What a transfer and a structure synchronisation write rebuilds what they copy: run into an empty
// database (or schema) of the test server, the copy of a database of the kind real ones are gives
// the same pg_dump -s and the same rows, each once; a changed policy is a difference the
// synchronisation shows and deploys.
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "Brennic/Contracts/thread_progress.hpp"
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

using namespace corvane;
using namespace corvane::test;

namespace {

#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)
using Conn = CorvaneBrennicContractsDatabaseIConnection;
namespace meta = corvane::brennic::meta;
namespace brt = corvane::brennic::transfer;

Ref<CorvaneProvidersContractsServer> profile(const std::string& database) {
    auto server = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    corvane_providers_contracts_server_set_host(server.get(), "127.0.0.1");
    corvane_providers_contracts_server_set_port(server.get(), guint16(pg_server().port));
    corvane_providers_contracts_server_set_username(server.get(), "postgres");
    corvane_providers_contracts_server_set_initial(server.get(), database.c_str());
    return server;
}

Ref<Conn> open_on(const std::string& database) {
    auto conn = adopt(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(corvane_brennic_supports_database_postgre_sql_connection_new()));
    Error error;
    EXPECT_TRUE(corvane_brennic_contracts_database_iconnection_open(conn.get(), profile(database).get(), nullptr, error.out()))
        << (error ? error->message : "");
    return conn;
}

Ref<GeeHashMap> new_options() {
    return adopt(gee_hash_map_new(G_TYPE_STRING, (GBoxedCopyFunc)g_strdup, g_free, G_TYPE_STRING, (GBoxedCopyFunc)g_strdup, g_free, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
}

// What a run said, and its error count.
struct Said {
    guint64 errors = 0;
    std::string messages;
};

Said drain(CorvaneBrennicContractsThreadProgress* progress) {
    Said out;
    EXPECT_TRUE(progress->finished);
    out.errors = progress->error_count;
    while (gchar* m = corvane_brennic_contracts_thread_progress_poll(progress)) {
        out.messages += std::string(m) + "\n";
        g_free(m);
    }
    corvane_brennic_contracts_thread_progress_unref(progress);
    return out;
}

// The "app" objects of a policy and a routine's privileges, as the catalogue holds them.
std::string access(ScratchDb& db) {
    return db.exec("SELECT (SELECT string_agg(polname || ':' || polcmd::text || ':' || pg_get_expr(polqual, polrelid) || ':' || "
                   "array_to_string(ARRAY(SELECT pg_get_userbyid(r) FROM unnest(polroles) r), ','), ';' ORDER BY polname) "
                   "FROM pg_policy WHERE polrelid = 'app.customer'::regclass) || '|' || "
                   "(SELECT relrowsecurity::text FROM pg_class WHERE oid = 'app.customer'::regclass) || '|' || "
                   "(SELECT array_to_string(proacl, ',') FROM pg_proc WHERE oid = 'app.secure_count()'::regprocedure)");
}

}  // namespace

TEST(CopiesRebuild, ATransferKeepsPartitionsInheritancePrivilegesAndPoliciesWithEachRowOnce) {
    CopySource roles;
    ScratchDb source("cps"), target("cpt");
    roles.make(source);
    auto options = new_options();
    auto set = [&](const std::string& k, const std::string& v) { meta::map_set(options.get(), k.c_str(), v.c_str()); };
    set("OPTION|SOURCE|DATABASE", source.name());
    set("OPTION|SOURCE|SCHEMA", "app");
    set("OPTION|TARGET|DATABASE", target.name());
    set("OPTION|TARGET|SCHEMA", "app");
    for (const char* key : {"TABLE", "RECORD", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN", "INDEX", "AUTOINC", "TRANSACTION", "DROP_OBJECT",
                            "CREATE_SCHEMA", "LOCK_TARGET", "TRIGGER", "OPTION"})
        set(std::string("OPTION|RESULT|") + key, "true");
    // Every table, view and routine of the schema, as the objects page lists them.
    for (const char* table : {"customer", "measure", "measure_2025", "measure_def", "animal", "dog", "audit", "dept", "emp"})
        set(brt::object_key("table", "app", table, "MODE"), "false");
    set(brt::object_key("view", "app", "customer_mv", "MODE"), "false");
    for (const char* routine : {"next_code", "secure_count"}) set(brt::object_key("function", "app", routine, "MODE"), "false");

    // Before the run, the summary names what the objects need that the target lacks.
    brt::Arrivals arrivals;
    Error error;
    ASSERT_TRUE(brt::read_arrivals(profile(source.name()).get(), profile(target.name()).get(), brt::options_of(options.get()), nullptr, arrivals,
                                   error.out()))
        << (error ? error->message : "");
    std::string first;
    for (const auto& made : arrivals.made_first) first += made + "\n";
    for (const char* needed : {"extension \"citext\"", "type \"app\".\"mood\"", "domain \"app\".\"posint\"", "sequence \"app\".\"ticket_seq\""})
        EXPECT_NE(first.find(needed), std::string::npos) << needed << " in\n" << first;
    EXPECT_TRUE(arrivals.left_out.empty()) << arrivals.left_out.front();
    {
        // A target whose schema is there already keeps it as it is: the grants on the source's that
        // it lacks are named as left out.
        ScratchDb kept("cpk");
        kept.exec("CREATE SCHEMA app");
        set("OPTION|TARGET|DATABASE", kept.name());
        // A profile naming an extension's routine copies nothing of its own for it.
        const std::string member = brt::object_key("function", "public", "citextin", "MODE");
        set(member, "false");
        // A database chosen whole: what it holds of kinds a transfer does not write is named.
        const std::string whole = brt::object_key("database", "", source.name(), "MODE");
        set(whole, "false");
        source.exec("CREATE AGGREGATE app.total(int) (sfunc = int4pl, stype = int);"
                    "CREATE FUNCTION public.said() RETURNS event_trigger LANGUAGE plpgsql AS $$ BEGIN END $$;"
                    "CREATE EVENT TRIGGER said ON ddl_command_end EXECUTE FUNCTION public.said()");
        brt::Arrivals into_kept;
        ASSERT_TRUE(brt::read_arrivals(profile(source.name()).get(), profile(kept.name()).get(), brt::options_of(options.get()), nullptr, into_kept,
                                       error.out()))
            << (error ? error->message : "");
        std::string left;
        for (const auto& l : into_kept.left_out) left += l + "\n";
        EXPECT_NE(left.find("privileges on schema app (the target's schema app is kept as it is)"), std::string::npos) << left;
        EXPECT_NE(left.find("citextin\" (it comes with its type or extension)"), std::string::npos) << left;
        for (const auto& a : into_kept.objects) EXPECT_NE(a.name, "citextin");
        for (const char* named : {"aggregate app.total(integer)", "event trigger said"}) EXPECT_NE(left.find(named), std::string::npos) << left;
        source.exec("DROP EVENT TRIGGER said; DROP FUNCTION public.said(); DROP AGGREGATE app.total(int)");
        for (const auto& key : {member, whole}) gee_abstract_map_unset(GEE_ABSTRACT_MAP(options.get()), key.c_str(), nullptr);
        set("OPTION|TARGET|DATABASE", target.name());
    }

    auto transfer = adopt(corvane_brennic_transform_transfer_new(options.get()));
    auto* t = CORVANE_BRENNIC_TRANSFORM_ITRANSFORM(transfer.get());
    auto sc = open_on(source.name()), tc = open_on(target.name());
    corvane_brennic_transform_itransform_set_server_source(t, sc.get());
    corvane_brennic_transform_itransform_set_server_target(t, tc.get());
    ASSERT_TRUE(corvane_brennic_transform_itransform_initialize(t, error.out())) << (error ? error->message : "");
    auto* progress = corvane_brennic_contracts_thread_progress_new();
    corvane_brennic_transform_itransform_set_progress(t, progress);
    corvane_brennic_transform_itransform_handle(t);
    const Said said = drain(progress);
    EXPECT_EQ(said.errors, 0u) << said.messages;

    // The same schema: partitions attached, the child inheriting, types, domain, sequences, the
    // rule, keys, the materialized view's index, the routine's privileges, the policy.
    EXPECT_EQ(schema_dump(target.name()), schema_dump(source.name())) << said.messages;
    EXPECT_EQ(access(target), access(source));
    // The same rows, each once (a parent's count takes its children's rows).
    EXPECT_EQ(row_checksums(target.name()), row_checksums(source.name()));
    EXPECT_EQ(target.exec("SELECT count(*) FROM ONLY app.animal") + "," + target.exec("SELECT count(*) FROM app.measure"), "1,2");
    // The identity goes on as the source's would.
    EXPECT_EQ(target.exec("INSERT INTO app.customer (name) VALUES ('next') RETURNING id"),
              source.exec("INSERT INTO app.customer (name) VALUES ('next') RETURNING id"));
    corvane_brennic_contracts_database_iconnection_close(sc.get());
    corvane_brennic_contracts_database_iconnection_close(tc.get());
}

namespace {

struct Sync {
    Ref<GeeHashMap> options = new_options();
    Ref<Conn> source, target;
    Ref<CorvaneBrennicTransformStructureSynchronizer> sync;

    Sync(const std::string& from, const std::string& to) : source(open_on(from)), target(open_on(to)) {
        meta::map_set(options.get(), "OPTION|SOURCE|DATABASE", from.c_str());
        meta::map_set(options.get(), "OPTION|SOURCE|SCHEMA", "app");
        meta::map_set(options.get(), "OPTION|TARGET|DATABASE", to.c_str());
        meta::map_set(options.get(), "OPTION|TARGET|SCHEMA", "app");
        sync = adopt(corvane_brennic_transform_structure_synchronizer_new(options.get()));
        corvane_brennic_transform_structure_synchronizer_set_server_source(sync.get(), source.get());
        corvane_brennic_transform_structure_synchronizer_set_server_target(sync.get(), target.get());
    }
    ~Sync() {
        corvane_brennic_contracts_database_iconnection_close(source.get());
        corvane_brennic_contracts_database_iconnection_close(target.get());
    }
    // "kind name" to the action the comparison found (several routines of a name once each).
    std::map<std::string, int> compare(bool tick_all) {
        Error error;
        auto result = adopt(corvane_brennic_transform_isynchronize_preview(CORVANE_BRENNIC_TRANSFORM_ISYNCHRONIZE(sync.get()), error.out()));
        EXPECT_TRUE(result) << (error ? error->message : "");
        std::map<std::string, int> out;
        if (!result) return out;
        auto* compared = CORVANE_BRENNIC_META_MODEL_META_SCHEMA(result.get());
        for (GeeArrayList* list : {corvane_brennic_meta_model_meta_schema_get_tables(compared), corvane_brennic_meta_model_meta_schema_get_views(compared),
                                   corvane_brennic_meta_model_meta_schema_get_functions(compared)})
            for (gint i = 0, n = meta::size_of(list); i < n; i++) {
                auto* object = MO(meta::item_at(list, i));
                CString nick(corvane_providers_contracts_db_object_to_string(corvane_brennic_meta_model_meta_object_character(object)));
                const std::string name = corvane_brennic_meta_model_meta_object_get_name(object);
                out[std::string(nick.get()) + " " + name] = int(corvane_brennic_meta_model_meta_object_get_version(object));
                if (tick_all) meta::map_set(options.get(), (std::string("OPTION|") + nick.get() + "|" + name).c_str(), "ticked");
            }
        return out;
    }
    std::string script() {
        Error error;
        auto list = adopt(corvane_brennic_transform_isynchronize_generate(CORVANE_BRENNIC_TRANSFORM_ISYNCHRONIZE(sync.get()), error.out()));
        EXPECT_TRUE(list) << (error ? error->message : "");
        std::string text;
        if (list)
            for (const auto& line : meta::strings_of(list.get())) text += line + "\n";
        return text;
    }
    Said run() {
        auto* progress = corvane_brennic_contracts_thread_progress_new();
        corvane_brennic_transform_structure_synchronizer_set_progress(sync.get(), progress);
        corvane_brennic_transform_structure_synchronizer_handle(sync.get());
        return drain(progress);
    }
};

}  // namespace

TEST(CopiesRebuild, AStructureSynchronisationShowsAChangedPolicyAndDeploysIt) {
    CopySource roles;
    ScratchDb source("cps"), target("cpt");
    roles.make(source);
    roles.make(target);
    target.exec("ALTER POLICY cust_read ON app.customer USING (qty > 1)");
    ASSERT_NE(access(target), access(source));
    // What no synchronisation writes is named before the run and in its messages.
    source.exec("ALTER DEFAULT PRIVILEGES IN SCHEMA app GRANT SELECT ON TABLES TO " + roles.role());
    Sync s(source.name(), target.name());
    auto found = s.compare(false);
    EXPECT_EQ(found["table customer"], 8) << "a changed policy is a change of its table";
    EXPECT_EQ(found["table measure"], 1);
    EXPECT_EQ(found["function secure_count"], 1);
    meta::map_set(s.options.get(), "OPTION|table|customer", "ticked");
    const std::string text = s.script();
    EXPECT_NE(text.find("CREATE POLICY \"cust_read\" ON \"app\".\"customer\""), std::string::npos) << text;
    EXPECT_EQ(text.rfind("-- Left out of the synchronization: default privileges in schema app for role postgres on tables\n", 0), 0u) << text;
    const Said said = s.run();
    EXPECT_EQ(said.errors, 0u) << said.messages;
    EXPECT_NE(said.messages.find("Left out of the synchronization: default privileges in schema app"), std::string::npos) << said.messages;
    EXPECT_EQ(access(target), access(source));
    EXPECT_EQ(s.compare(false)["table customer"], 1);

    // A routine's privileges are compared too: one granted to everyone again differs, and the
    // deploy takes the grant back.
    target.exec("GRANT EXECUTE ON FUNCTION app.secure_count() TO PUBLIC");
    EXPECT_EQ(s.compare(false)["function secure_count"], 8);
    meta::map_set(s.options.get(), "OPTION|function|secure_count", "ticked");
    EXPECT_EQ(s.run().errors, 0u);
    EXPECT_EQ(access(target), access(source));
}

TEST(CopiesRebuild, AStructureSynchronisationIntoAnEmptySchemaRebuildsIt) {
    CopySource roles;
    ScratchDb source("cps"), target("cpt");
    roles.make(source);
    // The schema itself is there, as the synchronisation compares what is in it.
    target.exec("CREATE SCHEMA app; GRANT USAGE ON SCHEMA app TO " + roles.role());
    Sync s(source.name(), target.name());
    for (const auto& [object, action] : s.compare(true)) EXPECT_EQ(action, 4) << object;
    const Said said = s.run();
    EXPECT_EQ(said.errors, 0u) << said.messages << s.script();
    // Types and domain first, the rule once the table it writes to is there, partitions attached
    // with their parent's index made once, the materialized view with its index, privileges and
    // the policy.
    EXPECT_EQ(schema_dump(target.name()), schema_dump(source.name())) << s.script();
    for (const auto& [object, action] : s.compare(false)) EXPECT_EQ(action, 1) << object;
}

TEST(CopiesRebuild, AStructureSynchronisationChangesAPartitionedIndexWithItsPartitionsIndexes) {
    CopySource roles;
    ScratchDb source("cps"), target("cpt");
    roles.make(source);
    roles.make(target);
    // The parent's index changes: the partitions' own copies of it go and come with it.
    source.exec("DROP INDEX app.measure_v_idx; CREATE INDEX measure_v_idx ON app.measure (v, at)");
    Sync s(source.name(), target.name());
    auto found = s.compare(false);
    EXPECT_EQ(found["table measure"], 8);
    EXPECT_EQ(found["table measure_2025"], 1) << "a partition's index follows its parent's";
    for (const char* table : {"OPTION|table|measure", "OPTION|table|measure_2025", "OPTION|table|measure_def"})
        meta::map_set(s.options.get(), table, "ticked");
    const Said said = s.run();
    EXPECT_EQ(said.errors, 0u) << said.messages << s.script();
    EXPECT_EQ(schema_dump(target.name()), schema_dump(source.name()));
}
