// A connection that answers from tables set up by the test: no server involved. The header holds
// the definitions too, so one test file per test program includes it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Common/ref.hpp"

namespace corvane::test {

using Cell = std::optional<std::string>;  // nullopt is SQL NULL
using Rows = std::vector<std::vector<Cell>>;

// The script and the log of the fake in one place. The connection, inspector and explorer hold
// plain pointers to it, so entries added after the connection was made still count for later
// calls.
struct FakeAnswers {
    // Looked up by the exact text, so a difference in spacing or case is a different query. An
    // entry with no rows is a valid, empty result.
    std::map<std::string, Rows> queries;          // SQL text -> rows (all columns text)
    // Checked before `queries`, so a text listed in both fails.
    std::map<std::string, int> failures;          // SQL text -> error code ("PostgreSQL" domain)
    // A code without an entry gives an empty list, not an error.
    std::map<guint, std::vector<std::string>> support;  // inspector support code -> list
    // A type without an entry gives an empty string.
    std::map<int, std::string> sql_types;         // DataType -> type name
    // What statement() and explorer() answer: show_databases gives "SHOW DATABASES", show_table_schemas
    // "SHOW SCHEMAS <database>" (column 0); load_objects runs "EXPLORE <kind> <database>".
    std::vector<std::string> executed;            // every query run, in order
    // Raised only by the connection's two execute calls. Explorer loads go into `executed` without
    // changing either counter.
    int sync_calls = 0, async_calls = 0;
};

// A new connection answering from `answers` (which must outlive it), with `server` as its profile.
CorvaneBrennicContractsDatabaseIConnection* fake_connection_new(FakeAnswers* answers,
                                                                CorvaneProvidersContractsServer* server = nullptr);
// A table of text columns holding `rows`.
CorvaneProvidersContractsTableModel* fake_table(const Rows& rows, guint columns);

}  // namespace corvane::test

// Definitions: include this header in one test file per test program.

#include "Providers/Contracts/table_model_bulk.hpp"

using namespace corvane;
using namespace corvane::test;

// ---- inspector -----------------------------------------------------------------------------------

#define TEST_TYPE_FAKE_INSPECTOR (test_fake_inspector_get_type())
G_DECLARE_FINAL_TYPE(TestFakeInspector, test_fake_inspector, TEST, FAKE_INSPECTOR, GObject)
struct _TestFakeInspector {
    // Must stay the first member: GObject casts treat a pointer to this struct as a pointer to its
    // parent.
    GObject parent_instance;
    // Borrowed, and null until the connection's inspector() fills it in after creating the object.
    FakeAnswers* answers;
};
// The lambdas become plain function pointers and so cannot capture anything; they reach the
// answers through `self`.
static void test_fake_inspector_iface_init(CorvaneBrennicContractsDatabaseIInspectableInterface* iface) {
    iface->support = [](CorvaneBrennicContractsDatabaseIInspectable* self, guint code, gint* count) -> gchar** {
        auto* a = TEST_FAKE_INSPECTOR(self)->answers;
        auto it = a->support.find(code);
        GPtrArray* out = g_ptr_array_new();
        if (it != a->support.end())
            for (auto& s : it->second) g_ptr_array_add(out, g_strdup(s.c_str()));
        // Taken before the terminator is added: two strings give a count of 2 in an array of 3
        // pointers.
        if (count) *count = gint(out->len);
        g_ptr_array_add(out, nullptr);
        // FALSE frees only the wrapper and hands the array to the caller, who then owns it and the
        // copied strings.
        return reinterpret_cast<gchar**>(g_ptr_array_free(out, FALSE));
    };
    iface->get_sql_type = [](CorvaneBrennicContractsDatabaseIInspectable* self, CorvaneProvidersContractsDataType type) {
        auto* a = TEST_FAKE_INSPECTOR(self)->answers;
        auto it = a->sql_types.find(int(type));
        // A fresh copy even for the empty string, so the caller can free the result either way.
        return g_strdup(it == a->sql_types.end() ? "" : it->second.c_str());
    };
}
// Registers the type and ties the function table above to the interface. The macro expects
// class_init and init functions with this prefix, which is why the empty ones exist.
G_DEFINE_FINAL_TYPE_WITH_CODE(TestFakeInspector, test_fake_inspector, G_TYPE_OBJECT,
    G_IMPLEMENT_INTERFACE(CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_IINSPECTABLE, test_fake_inspector_iface_init))
static void test_fake_inspector_class_init(TestFakeInspectorClass*) {}
static void test_fake_inspector_init(TestFakeInspector*) {}

// ---- statement and explorer ----------------------------------------------------------------------

#define TEST_TYPE_FAKE_STATEMENT (test_fake_statement_get_type())
G_DECLARE_FINAL_TYPE(TestFakeStatement, test_fake_statement, TEST, FAKE_STATEMENT, GObject)
struct _TestFakeStatement { GObject parent_instance; };
// Only produces SQL text and needs no answers of its own. For a database "shop" the schema query
// is "SHOW SCHEMAS shop", and that exact text must be a key in `queries` when the code under test
// runs it.
static void test_fake_statement_iface_init(CorvaneBrennicContractsDatabaseIStatementInterface* iface) {
    iface->show_databases = [](CorvaneBrennicContractsDatabaseIStatement*, gint* column) {
        if (column) *column = 0;
        return g_strdup("SHOW DATABASES");
    };
    iface->show_table_schemas = [](CorvaneBrennicContractsDatabaseIStatement*, const gchar* db, gint* column) {
        if (column) *column = 0;
        return g_strdup_printf("SHOW SCHEMAS %s", db);
    };
}
G_DEFINE_FINAL_TYPE_WITH_CODE(TestFakeStatement, test_fake_statement, G_TYPE_OBJECT,
    G_IMPLEMENT_INTERFACE(CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_ISTATEMENT, test_fake_statement_iface_init))
static void test_fake_statement_class_init(TestFakeStatementClass*) {}
static void test_fake_statement_init(TestFakeStatement*) {}

namespace {
// Declared early because the explorer below calls it, while its definition comes with the
// connection.
CorvaneProvidersContractsTableModel* answer(FakeAnswers* a, const char* sql, GError** error);
}

#define TEST_TYPE_FAKE_EXPLORER (test_fake_explorer_get_type())
G_DECLARE_FINAL_TYPE(TestFakeExplorer, test_fake_explorer, TEST, FAKE_EXPLORER, GObject)
struct _TestFakeExplorer { GObject parent_instance; FakeAnswers* answers; };
static void test_fake_explorer_iface_init(CorvaneBrennicContractsDatabaseIExplorableInterface* iface) {
    // Turns the request into a pseudo query, so kind number 3 on "shop" looks up "EXPLORE 3 shop".
    // The two unnamed text arguments are ignored, so requests differing only in those get the same
    // answer.
    iface->load_objects = [](CorvaneBrennicContractsDatabaseIExplorable* self, const gchar* db, const gchar*,
                             CorvaneProvidersContractsDBObject kind, const gchar*, GError** error) {
        corvane::CString sql(g_strdup_printf("EXPLORE %d %s", int(kind), db));
        return answer(TEST_FAKE_EXPLORER(self)->answers, sql.get(), error);
    };
}
G_DEFINE_FINAL_TYPE_WITH_CODE(TestFakeExplorer, test_fake_explorer, G_TYPE_OBJECT,
    G_IMPLEMENT_INTERFACE(CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_IEXPLORABLE, test_fake_explorer_iface_init))
static void test_fake_explorer_class_init(TestFakeExplorerClass*) {}
static void test_fake_explorer_init(TestFakeExplorer*) {}

// ---- connection ----------------------------------------------------------------------------------

#define TEST_TYPE_FAKE_CONNECTION (test_fake_connection_get_type())
G_DECLARE_FINAL_TYPE(TestFakeConnection, test_fake_connection, TEST, FAKE_CONNECTION, GObject)
struct _TestFakeConnection {
    GObject parent_instance;
    // Borrowed and never freed here, so the answers must outlive the connection.
    FakeAnswers* answers;
    // An owned reference or null, released in finalize.
    CorvaneProvidersContractsServer* server;
};

namespace {
// The common path for sync, async and explorer calls. It logs the text, then tries failures, then
// queries, and returns either a new table owned by the caller or null with `error` set.
CorvaneProvidersContractsTableModel* answer(FakeAnswers* a, const char* sql, GError** error) {
    // Logged before any lookup, so failed and unexpected queries show up in the list too.
    a->executed.push_back(sql);
    if (auto f = a->failures.find(sql); f != a->failures.end()) {
        // The error carries the domain name and the code chosen by the test, for callers that tell
        // errors apart by them.
        g_set_error(error, g_quark_from_static_string("PostgreSQL"), f->second, "boom");
        return nullptr;
    }
    auto it = a->queries.find(sql);
    if (it == a->queries.end()) {
        // A query the test did not prepare is an error that quotes its text, not an empty table,
        // so a changed statement does not go unnoticed as "no rows".
        g_set_error(error, g_quark_from_static_string("PostgreSQL"), -2, "unexpected query: %s", sql);
        return nullptr;
    }
    // The width comes from the first row: three cells make three columns. With no rows there is
    // nothing to measure, so the empty table gets one column.
    guint columns = it->second.empty() ? 1 : guint(it->second.front().size());
    return fake_table(it->second, columns);
}
}  // namespace

static void test_fake_connection_iface_init(CorvaneBrennicContractsDatabaseIConnectionInterface* iface) {
    // Makes a new object on each call and passes its reference to the caller. The answers pointer
    // is set after construction because the type has no property for it.
    iface->inspector = [](CorvaneBrennicContractsDatabaseIConnection* self) {
        auto* i = TEST_FAKE_INSPECTOR(g_object_new(TEST_TYPE_FAKE_INSPECTOR, nullptr));
        i->answers = TEST_FAKE_CONNECTION(self)->answers;
        return CORVANE_BRENNIC_CONTRACTS_DATABASE_IINSPECTABLE(i);
    };
    // Hands out the stored pointer without adding a reference, and gives null if no profile was
    // passed in.
    iface->get_server = [](CorvaneBrennicContractsDatabaseIConnection* self) { return TEST_FAKE_CONNECTION(self)->server; };
    iface->statement = [](CorvaneBrennicContractsDatabaseIConnection*) {
        return CORVANE_BRENNIC_CONTRACTS_DATABASE_ISTATEMENT(g_object_new(TEST_TYPE_FAKE_STATEMENT, nullptr));
    };
    iface->explorer = [](CorvaneBrennicContractsDatabaseIConnection* self) {
        auto* e = TEST_FAKE_EXPLORER(g_object_new(TEST_TYPE_FAKE_EXPLORER, nullptr));
        e->answers = TEST_FAKE_CONNECTION(self)->answers;
        return CORVANE_BRENNIC_CONTRACTS_DATABASE_IEXPLORABLE(e);
    };
    // The unnamed flag has no effect on the answer.
    iface->execute_as_model = [](CorvaneBrennicContractsDatabaseIConnection* self, const gchar* sql, gboolean,
                                 GError** error) {
        TEST_FAKE_CONNECTION(self)->answers->sync_calls++;
        return answer(TEST_FAKE_CONNECTION(self)->answers, sql, error);
    };
    // The lookup happens during this call, so `executed` and the counter are up to date when it
    // returns. GTask delivers the callback from a later main loop turn, so tests must run the loop
    // before they see the result.
    iface->execute_as_model_async = [](CorvaneBrennicContractsDatabaseIConnection* self, const gchar* sql,
                                       GAsyncReadyCallback callback, gpointer user_data) {
        TEST_FAKE_CONNECTION(self)->answers->async_calls++;
        GTask* task = g_task_new(self, nullptr, callback, user_data);
        GError* error = nullptr;
        auto* table = answer(TEST_FAKE_CONNECTION(self)->answers, sql, &error);
        // The task takes over the table or the error. The unref function is there for a result
        // that is never collected.
        if (table) g_task_return_pointer(task, table, g_object_unref);
        else g_task_return_error(task, error);
        // Drops only the local reference; the task keeps itself alive until its callback has run.
        g_object_unref(task);
    };
    iface->execute_as_model_finish = [](CorvaneBrennicContractsDatabaseIConnection*, GAsyncResult* result,
                                        GError** error) {
        // Moves the table to the caller, or moves the stored error into `error` and returns null,
        // so finish can be called once per result.
        return static_cast<CorvaneProvidersContractsTableModel*>(g_task_propagate_pointer(G_TASK(result), error));
    };
}
G_DEFINE_FINAL_TYPE_WITH_CODE(TestFakeConnection, test_fake_connection, G_TYPE_OBJECT,
    G_IMPLEMENT_INTERFACE(CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_ICONNECTION, test_fake_connection_iface_init))
static void test_fake_connection_finalize(GObject* obj) {
    // Only the server is released, since it is the one member the connection owns. Chaining up
    // comes last because the parent finalize ends the object's life.
    if (auto* s = TEST_FAKE_CONNECTION(obj)->server) g_object_unref(s);
    G_OBJECT_CLASS(test_fake_connection_parent_class)->finalize(obj);
}
static void test_fake_connection_class_init(TestFakeConnectionClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = test_fake_connection_finalize;
}
static void test_fake_connection_init(TestFakeConnection*) {}

namespace corvane::test {

CorvaneBrennicContractsDatabaseIConnection* fake_connection_new(FakeAnswers* answers,
                                                                CorvaneProvidersContractsServer* server) {
    auto* c = TEST_FAKE_CONNECTION(g_object_new(TEST_TYPE_FAKE_CONNECTION, nullptr));
    c->answers = answers;
    // Takes a reference of its own, so the caller keeps and still has to release the one it holds.
    c->server = server ? CORVANE_PROVIDERS_CONTRACTS_SERVER(g_object_ref(server)) : nullptr;
    return CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(c);
}

CorvaneProvidersContractsTableModel* fake_table(const Rows& rows, guint columns) {
    // Each column is typed as text, so numbers in a test are given and stored as strings.
    std::vector<CorvaneProvidersContractsDataType> types(columns, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING);
    auto* table = corvane_providers_contracts_table_model_new_with_types(types.data(), gint(columns));
    for (auto& row : rows) {
        // The spans point into the strings of `rows` without copying them. A NULL cell becomes a
        // null pointer with length 0, while an empty string keeps a non-null pointer with length
        // 0, and that pointer is what tells the two apart.
        std::vector<dravon::CellSpan> cells;
        for (auto& cell : row)
            cells.push_back(cell ? dravon::CellSpan{cell->data(), int(cell->size())} : dravon::CellSpan{nullptr, 0});
        // The count comes from the row, while the column types come from `columns`, so the two
        // need to agree.
        dravon::table_model_append_raw(table, cells.data(), guint(cells.size()));
    }
    // Closes the series of raw appends once, after the last row and before anyone sees the table;
    // it also runs when there were no rows.
    dravon::table_model_bulk_commit(table);
    return table;
}

}  // namespace corvane::test
