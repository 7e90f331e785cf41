/*
 * Checks the data helper without a database server. The first two tests save a bundled resource
 * and search a string list; the others list databases and schemas and guess column types over a
 * fake connection. That connection takes its replies from a FakeAnswers, where a test sets rows,
 * failures and type names beforehand and afterwards reads which statements ran and how many calls
 * were synchronous or asynchronous. So the tests check both the result and the way it was
 * obtained. map_of() and list_of() turn the Gee containers into standard ones that can be
 * compared.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <string>

#include "Common/ref.hpp"
#include "Interface/Helpers/data_helper.hpp"
#include "tests/Interface/log_probe.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;

TEST(DataHelper, SavesABundledResource) {
    test::TempDir dir;
    std::string target = dir.file("stylesheet.css");
    // The target exists already, so the save has to replace the old content, not add to it or
    // refuse.
    test::write_file(target, "old");
    ASSERT_TRUE(corvane_interface_helpers_data_helper_save_resource_to_file("/org/gnome/Corvane/style.css", target.c_str()));
    Bytes expected(g_resources_lookup_data("/org/gnome/Corvane/style.css", G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
    ASSERT_TRUE(expected);
    gsize size = 0;
    auto* data = static_cast<const char*>(g_bytes_get_data(expected.get(), &size));
    // Compared by length, as resource data is a block of bytes and not a terminated string.
    EXPECT_EQ(test::read_file(target), std::string(data, size));

    // Missing resource: false, a log line, and no file.
    test::MainLogProbe log;
    std::string absent = dir.file("absent.json");
    EXPECT_FALSE(corvane_interface_helpers_data_helper_save_resource_to_file("/org/gnome/Corvane/none.json", absent.c_str()));
    EXPECT_FALSE(g_file_test(absent.c_str(), G_FILE_TEST_EXISTS));
    EXPECT_TRUE(log.has("failed to save resource to file: ")) << log.lines();
    // An unwritable place: false and the log line.
    EXPECT_FALSE(corvane_interface_helpers_data_helper_save_resource_to_file("/org/gnome/Corvane/style.css",
                                                                             dir.file("no/dir/x.css").c_str()));
}

TEST(DataHelper, FindStringListReportsNoMatchAsNoMatch) {
    const char* items[] = {"live", "cache", "transaction", nullptr};
    auto list = adopt(gtk_string_list_new(items));
    EXPECT_EQ(corvane_interface_helpers_data_helper_find_string_list(list.get(), "live", FALSE), 0u);
    EXPECT_EQ(corvane_interface_helpers_data_helper_find_string_list(list.get(), "transaction", FALSE), 2u);
    // With TRUE a part of the item is enough: "act" is in "transaction" at 2, but not in "live" or
    // "cache". With FALSE the whole text must match, so the same search finds nothing.
    EXPECT_EQ(corvane_interface_helpers_data_helper_find_string_list(list.get(), "act", TRUE), 2u);
    EXPECT_EQ(corvane_interface_helpers_data_helper_find_string_list(list.get(), "act", FALSE), GTK_INVALID_LIST_POSITION);
    // Position 0 is a real match, as for "live" above, so no match needs a value that cannot be a
    // position.
    EXPECT_EQ(corvane_interface_helpers_data_helper_find_string_list(list.get(), "none", TRUE), GTK_INVALID_LIST_POSITION);
}

#include <map>

#include "Brennic/Meta/meta_column.hpp"
#include "tests/Interface/fake_connection.hpp"

using test::Cell;
using test::Rows;

namespace {

// Copies the entries into a sorted map, so a comparison does not depend on the hash order. Keys
// and values must not be null, since a std::string is made from each.
std::map<std::string, std::string> map_of(GeeHashMap* map) {
    std::map<std::string, std::string> out;
    GeeMapIterator* it = gee_abstract_map_map_iterator(GEE_ABSTRACT_MAP(map));
    // A Gee iterator starts before the first entry, so next comes before the first get; an empty
    // map ends the loop at once.
    while (gee_map_iterator_next(it)) {
        auto* k = static_cast<gchar*>(gee_map_iterator_get_key(it));
        auto* v = static_cast<gchar*>(gee_map_iterator_get_value(it));
        out[k] = v;
        // The iterator's getters return copies, which are freed once `out` has its own.
        g_free(k);
        g_free(v);
    }
    g_object_unref(it);
    return out;
}

// Keeps the order of the list and frees each copy it gets; the list stays with the caller.
std::vector<std::string> list_of(GeeArrayList* list) {
    std::vector<std::string> out;
    gint n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(list));
    for (gint i = 0; i < n; i++) {
        auto* s = static_cast<gchar*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i));
        out.push_back(s);
        g_free(s);
    }
    return out;
}

// A connection that replies from `answers` and belongs to a server of the given provider. It is
// handed the address of `answers`, so that object must outlive it, and a test may change the
// replies between calls. `initial` and `title` matter where a provider's listing is made from the
// server's settings.
Ref<CorvaneBrennicContractsDatabaseIConnection> fake(test::FakeAnswers& answers, const char* provider,
                                                     const char* initial = "", const char* title = "") {
    auto server = adopt(corvane_providers_contracts_server_new_with_provider(provider));
    corvane_providers_contracts_server_set_initial(server.get(), initial);
    corvane_providers_contracts_server_set_title(server.get(), title);
    return adopt(test::fake_connection_new(&answers, server.get()));
}

using M = std::map<std::string, std::string>;

}  // namespace

TEST(DataHelper, DatabasesPerVendor) {
    test::FakeAnswers answers;
    answers.queries["SHOW DATABASES"] = Rows{{Cell("a")}, {Cell("b")}};
    answers.queries["EXPLORE 11 "] = Rows{};  // an ODBC source that lists no databases
    struct Case { const char* provider; M expected; int queries; };
    // PostgreSQL maps each database to "public", MySQL each to itself. SQLite runs no SHOW
    // DATABASES and maps the server's initial database to "main". ODBC, with an empty list from
    // the source, falls back to the server's title with an empty value, and Oracle gives an empty
    // map.
    for (auto& c : {Case{"PostgreSQL", {{"a", "public"}, {"b", "public"}}, 1},
                    Case{"MySQL", {{"a", "a"}, {"b", "b"}}, 1},
                    Case{"SQLite", {{"/data/app.db", "main"}}, 0},
                    Case{"ODBC", {{"Warehouse DSN", ""}}, 0},
                    Case{"Oracle", {}, 0}}) {
        // The record is shared by all the cases, so it is emptied to count this provider's
        // statements alone.
        answers.executed.clear();
        auto conn = fake(answers, c.provider, "/data/app.db", "Warehouse DSN");
        Error error;
        auto map = adopt(corvane_interface_helpers_data_helper_list_databases(conn.get(), error.out()));
        // A provider without databases still returns a map: null is kept for failure.
        ASSERT_TRUE(map) << c.provider;
        EXPECT_EQ(map_of(map.get()), c.expected) << c.provider;
        int sql_runs = 0;
        // Adds 1 for each SHOW DATABASES; other statements a provider may run are not counted.
        for (auto& e : answers.executed) sql_runs += e == "SHOW DATABASES";
        EXPECT_EQ(sql_runs, c.queries) << c.provider;
    }
    // An ODBC source that lists databases maps each to itself.
    answers.queries["EXPLORE 11 "] = Rows{{Cell("sales")}, {Cell("")}};
    auto odbc = fake(answers, "ODBC", "", "Warehouse DSN");
    auto map = adopt(corvane_interface_helpers_data_helper_list_databases(odbc.get(), nullptr));
    // The row with the empty name is dropped, and the title is not added, because the source did
    // list a database.
    EXPECT_EQ(map_of(map.get()), (M{{"sales", "sales"}}));
}

TEST(DataHelper, ListingErrorsReachTheCallerAndAsyncFormsUseAsyncCalls) {
    test::FakeAnswers answers;
    // The number set here is the failure's code and must arrive unchanged in the caller's error.
    answers.failures["SHOW DATABASES"] = -1;
    // The third row holds an SQL null, which the listings below return as an empty name instead of
    // skipping it.
    answers.queries["SHOW SCHEMAS shop"] = Rows{{Cell("public")}, {Cell("sales")}, {std::nullopt}};
    auto conn = fake(answers, "PostgreSQL", "shop");
    Error error;
    EXPECT_EQ(corvane_interface_helpers_data_helper_list_databases(conn.get(), error.out()), nullptr);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, -1);

    // Serves both listings: each callback fills `map` or `list` and sets `done` last, which ends
    // the wait. It is a local variable, so the test must not leave before that.
    struct Done { bool done = false; Error error; GeeHashMap* map = nullptr; GeeArrayList* list = nullptr; } d;
    corvane_interface_helpers_data_helper_list_databases_async(conn.get(), [](GObject*, GAsyncResult* res, gpointer data) {
        auto* d = static_cast<Done*>(data);
        d->map = corvane_interface_helpers_data_helper_list_databases_finish(res, d->error.out());
        d->done = true;
    }, &d);
    ASSERT_TRUE(test::spin_until([&] { return d.done; }));
    // The asynchronous form reports the same failure from its finish function: a null map and the
    // error set.
    EXPECT_EQ(d.map, nullptr);
    EXPECT_TRUE(d.error);

    // The connection's own database: its schemas, empty names included, through the async call.
    Done s;
    // The listings above have used the connection too; from zero, the counts below belong to this
    // call alone.
    answers.sync_calls = answers.async_calls = 0;
    corvane_interface_helpers_data_helper_list_schemas_async(conn.get(), "shop", [](GObject*, GAsyncResult* res, gpointer data) {
        auto* d = static_cast<Done*>(data);
        d->list = corvane_interface_helpers_data_helper_list_schemas_finish(res, d->error.out());
        d->done = true;
    }, &s);
    ASSERT_TRUE(test::spin_until([&] { return s.done; }));
    ASSERT_NE(s.list, nullptr);
    EXPECT_EQ(list_of(s.list), (std::vector<std::string>{"public", "sales", ""}));
    // No synchronous call at all: one would block the main loop while the asynchronous form is
    // running.
    EXPECT_EQ(answers.sync_calls, 0);
    EXPECT_EQ(answers.async_calls, 1);
    g_object_unref(s.list);

    // The synchronous form gives the same names in the same order, the null row included.
    auto list = adopt(corvane_interface_helpers_data_helper_list_schemas(conn.get(), "shop", nullptr));
    EXPECT_EQ(list_of(list.get()), (std::vector<std::string>{"public", "sales", ""}));
}

TEST(DataHelper, ColumnTypeGuessedFromTheName) {
    test::FakeAnswers answers;
    // Type names by type number. A guessed column takes its raw type from here: "user_id" gets
    // type 5 and so "integer".
    answers.sql_types = {{5, "integer"}, {20, "timestamp"}, {23, "varchar"}, {30, "bytea"}};
    auto conn = fake(answers, "PostgreSQL");
    struct Case { const char* name; int type; guint64 length; bool not_null; const char* raw; };
    // Names that count as an id or number become not null, and only the text fallback gets a
    // length, 64. The near misses matter most: "image_id" is an id and not a picture, while
    // "identity" merely begins like an id and stays text. "ID" shows that capitals are accepted.
    const Case cases[] = {
        {"ID", 5, 0, true, "integer"}, {"user_id", 5, 0, true, "integer"}, {"no_", 5, 0, true, "integer"},
        {"order_no", 5, 0, true, "integer"}, {"image_id", 5, 0, true, "integer"},
        {"photo", 30, 0, false, "bytea"}, {"head_img", 30, 0, false, "bytea"}, {"bin_data", 30, 0, false, "bytea"},
        {"created_at", 20, 0, false, "timestamp"}, {"last_update", 20, 0, false, "timestamp"},
        {"name", 23, 64, false, "varchar"}, {"identity", 23, 64, false, "varchar"},
    };
    for (auto& c : cases) {
        // Starts with an unknown type and an empty raw type, so the values compared below were set
        // by the helper, which changes the column in place.
        auto column = adopt(corvane_brennic_meta_model_meta_column_new_with_type(c.name,
            CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UNKNOWN, ""));
        corvane_interface_helpers_data_helper_take_type_with_name(conn.get(), column.get());
        EXPECT_EQ(int(corvane_brennic_meta_model_meta_column_get_data_type(column.get())), c.type) << c.name;
        EXPECT_EQ(corvane_brennic_meta_model_meta_column_get_length(column.get()), c.length) << c.name;
        EXPECT_EQ(bool(corvane_brennic_meta_model_meta_column_get_not_null(column.get())), c.not_null) << c.name;
        EXPECT_STREQ(corvane_brennic_meta_model_meta_column_get_raw_type(column.get()), c.raw) << c.name;
    }
}
