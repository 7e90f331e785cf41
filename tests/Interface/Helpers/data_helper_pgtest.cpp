// Database and schema listings against the test server.
#include <gtest/gtest.h>
#include <gee.h>
#include <algorithm>
#include <string>
#include <vector>

#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Common/ref.hpp"
#include "Interface/Helpers/data_helper.hpp"
#include "tests/support/pg_support.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;

namespace {

// Connects to `database` on the test server. The open is checked with EXPECT because gtest's
// ASSERT macros cannot be used in a function that returns a value; a failure is recorded and the
// connection is returned all the same.
Ref<CorvaneBrennicContractsDatabaseIConnection> open_on(const std::string& database) {
    auto server = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    corvane_providers_contracts_server_set_host(server.get(), "127.0.0.1");
    corvane_providers_contracts_server_set_port(server.get(), guint16(test::pg_server().port));
    corvane_providers_contracts_server_set_username(server.get(), "postgres");
    corvane_providers_contracts_server_set_initial(server.get(), database.c_str());
    auto conn = adopt(corvane_brennic_supports_database_postgre_sql_connection_new());
    Error error;
    EXPECT_TRUE(corvane_brennic_contracts_database_iconnection_open(conn.get(), server.get(), nullptr, error.out()))
        << (error ? error->message : "");
    return conn;
}

// Copies the list in its order. Each get hands over a string of its own, which CString frees; the
// list itself stays with the caller.
std::vector<std::string> list_of(GeeArrayList* list) {
    std::vector<std::string> out;
    for (gint i = 0; i < gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(list)); i++) {
        CString s(static_cast<gchar*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i)));
        out.push_back(s.get());
    }
    return out;
}

bool has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

}  // namespace

TEST(DataHelperPg, DatabasesThatAcceptConnections) {
    test::ScratchDb shop("shop");
    test::ScratchDb closed("closed");
    PGconn* admin = test::pg_connect();
    // Done over a separate connection and before the listing, so the database exists but must be
    // left out.
    test::pg_exec(admin, "ALTER DATABASE " + closed.name() + " WITH ALLOW_CONNECTIONS false");
    auto conn = open_on("postgres");
    Error error;
    auto map = adopt(corvane_interface_helpers_data_helper_list_databases(conn.get(), error.out()));
    ASSERT_TRUE(map) << error->message;
    auto* m = GEE_ABSTRACT_MAP(map.get());
    EXPECT_TRUE(gee_abstract_map_has_key(m, "postgres"));
    EXPECT_TRUE(gee_abstract_map_has_key(m, shop.name().c_str()));
    EXPECT_FALSE(gee_abstract_map_has_key(m, closed.name().c_str()));
    // PostgreSQL creates template0 with connections disallowed, so it is left out for the same
    // reason as `closed`.
    EXPECT_FALSE(gee_abstract_map_has_key(m, "template0"));
    // The map's value is a schema name; the get returns a copy that has to be freed.
    CString schema(static_cast<gchar*>(gee_abstract_map_get(m, shop.name().c_str())));
    EXPECT_STREQ(schema.get(), "public");
    // Undone before `closed` goes out of scope, so its destructor finds the database as it was
    // created.
    test::pg_exec(admin, "ALTER DATABASE " + closed.name() + " WITH ALLOW_CONNECTIONS true");
    PQfinish(admin);
}

TEST(DataHelperPg, SchemasAreThoseOfTheDatabaseAskedFor) {
    test::ScratchDb shop("shop");
    // Made in the scratch database only, so "sales" tells which database a listing came from.
    shop.exec("CREATE SCHEMA sales");
    auto conn = open_on("postgres");

    Error error;
    auto own = adopt(corvane_interface_helpers_data_helper_list_schemas(conn.get(), "postgres", error.out()));
    ASSERT_TRUE(own) << error->message;
    EXPECT_TRUE(has(list_of(own.get()), "public"));
    EXPECT_FALSE(has(list_of(own.get()), "sales"));

    // The connection is still the one to "postgres". A PostgreSQL session sees the schemas of its
    // own database only, so this list cannot come from a plain query on it.
    auto other = adopt(corvane_interface_helpers_data_helper_list_schemas(conn.get(), shop.name().c_str(), error.out()));
    ASSERT_TRUE(other) << error->message;
    EXPECT_TRUE(has(list_of(other.get()), "sales"));

    // Filled by the callback through the user data pointer, as a function passed to C cannot
    // capture. It lives on the stack, so the test has to wait for `done` before it may leave.
    struct Done { bool done = false; Error error; GeeArrayList* list = nullptr; } d;
    corvane_interface_helpers_data_helper_list_schemas_async(conn.get(), shop.name().c_str(),
        [](GObject*, GAsyncResult* res, gpointer data) {
            auto* d = static_cast<Done*>(data);
            d->list = corvane_interface_helpers_data_helper_list_schemas_finish(res, d->error.out());
            d->done = true;
        }, &d);
    ASSERT_TRUE(test::spin_until([&] { return d.done; }, 20000));
    ASSERT_NE(d.list, nullptr) << d.error->message;
    EXPECT_TRUE(has(list_of(d.list), "sales"));
    // The finish function passes the list to the caller, and a bare pointer has to be released by
    // hand.
    g_object_unref(d.list);

    // A database that does not exist is the connection's error.
    EXPECT_EQ(corvane_interface_helpers_data_helper_list_schemas(conn.get(), "no_such_db", error.out()), nullptr);
    EXPECT_TRUE(error);
}
