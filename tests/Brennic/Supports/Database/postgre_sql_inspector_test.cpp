// The inspector's lists: fixed entries, headings, unknown codes and type names.
#include <gtest/gtest.h>
#include "Brennic/Supports/Database/postgre_sql_inspector.hpp"
#include "Common/ref.hpp"

#include <string>
#include <vector>

using namespace corvane;

namespace {
// The result is typed as the inspectable interface, which is what list() and the interface calls
// in the tests take.
Ref<CorvaneBrennicContractsDatabaseIInspectable> make_inspector() {
    return adopt(CORVANE_BRENNIC_CONTRACTS_DATABASE_IINSPECTABLE(corvane_brennic_supports_database_postgre_sql_inspector_new()));
}
// Copies one support list into a vector and frees the original. The reported count and the array
// must agree: items[count] has to be the NULL at which g_strfreev stops. An empty list is
// therefore still an array, with NULL in its first place, and not a null pointer.
std::vector<std::string> list(CorvaneBrennicContractsDatabaseIInspectable* ins, guint code) {
    gint count = -1;
    gchar** items = corvane_brennic_contracts_database_iinspectable_support(ins, code, &count);
    std::vector<std::string> out;
    for (gint i = 0; i < count; i++) out.emplace_back(items[i]);
    EXPECT_EQ(items[count], nullptr);
    g_strfreev(items);
    return out;
}
}  // namespace

// The fixed lists are compared whole, so their order counts as well as their words; for code 82
// only the first entry is pinned. A code without entries, such as 91, and one that is far out of
// range, 9999, both give an empty list.
TEST(PostgreSQLInspector, FixedListsAndUnknownCodes) {
    auto ins = make_inspector();
    EXPECT_EQ(list(ins.get(), 21), (std::vector<std::string>{"ON", "OFF", "AUTO"}));
    EXPECT_EQ(list(ins.get(), 22), (std::vector<std::string>{"ON", "OFF"}));
    EXPECT_EQ(list(ins.get(), 36), (std::vector<std::string>{"ASC", "DESC"}));
    EXPECT_EQ(list(ins.get(), 82).front(), "ROW");
    EXPECT_EQ(list(ins.get(), 85), (std::vector<std::string>{"TABLE", "VIEW", "MATERIALIZED VIEW", "FOREIGN TABLE", "PARTITIONED TABLE"}));
    EXPECT_TRUE(list(ins.get(), 91).empty());
    EXPECT_TRUE(list(ins.get(), 9999).empty());
    // The routine kinds the object list and search rely on, in lower case.
    auto kinds = list(ins.get(), 16);
    // Only membership is checked, so other kinds may be added to the list and its order may
    // change.
    for (const char* k : {"function", "procedure", "table", "view", "schema", "database"})
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), k), kinds.end()) << k;
}

// The type list is flat: a heading is an ordinary entry marked by a leading "##", and the types
// follow as plain names. The first entry must be a heading, or the types before it would belong to
// none.
TEST(PostgreSQLInspector, TypeTreeHasHeadingsBeforeTheirTypes) {
    auto ins = make_inspector();
    auto types = list(ins.get(), 7);
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.front().rfind("##", 0), 0u);
    int headings = 0;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. A heading adds 1, while "integer" gives npos and adds 0.
    for (const auto& t : types) headings += t.rfind("##", 0) == 0;
    EXPECT_EQ(headings, 4);
    EXPECT_NE(std::find(types.begin(), types.end(), "integer"), types.end());
}

// The mapping is not reversible: INT8 and INT16 both become smallint, as PostgreSQL has no
// one-byte integer, and BINARY and BLOB both become bytea. The kind cannot be recovered from the
// name alone.
TEST(PostgreSQLInspector, SqlTypeOfEachKind) {
    auto ins = make_inspector();
    struct Case { CorvaneProvidersContractsDataType type; const char* name; };
    const Case cases[] = {
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32, "integer"}, {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATETIME, "timestamp"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, "varchar"}, {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BINARY, "bytea"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN, "boolean"}, {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT8, "smallint"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT16, "smallint"}, {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT64, "bigint"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DECIMAL, "numeric"}, {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_FLOAT, "real"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DOUBLE, "double precision"}, {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATE, "date"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIME, "time"}, {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIMESPAN, "interval"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIMESTAMP, "timestamptz"}, {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_WSTRING, "text"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UUID, "uuid"}, {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_JSON, "jsonb"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BLOB, "bytea"},
    };
    for (const auto& c : cases) {
        // Each call hands over a string of its own, freed in the same round.
        gchar* name = corvane_brennic_contracts_database_iinspectable_get_sql_type(ins.get(), c.type);
        EXPECT_STREQ(name, c.name) << c.type;
        g_free(name);
    }
}
