#include <gtest/gtest.h>

#include <cmath>

#include "Interface/DataGrid/grid_cells.hpp"

namespace grid = corvane::quillet::grid;

TEST(GridCells, StoredTextsReadAsTheServerWritesThem) {
    EXPECT_EQ(grid::integer_of_text(CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT64, "-9223372036854775808"), G_MININT64);
    EXPECT_EQ(grid::integer_of_text(CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN, "t"), 1);
    EXPECT_EQ(grid::integer_of_text(CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN, "f"), 0);
    EXPECT_EQ(grid::integer_of_text(CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT64, "18446744073709551615"), -1);
    EXPECT_DOUBLE_EQ(grid::double_of_text("$1,200.50"), 1200.5);
    EXPECT_DOUBLE_EQ(grid::double_of_text("-$3.50"), -3.5);
    EXPECT_DOUBLE_EQ(grid::double_of_text("1.5e3"), 1500);
    EXPECT_TRUE(std::isnan(grid::double_of_text("NaN")));
    EXPECT_TRUE(std::isinf(grid::double_of_text("-Infinity")));
    for (const char* yes : {"t", "TRUE", "1", "yes", "on"}) EXPECT_TRUE(grid::boolean_of_text(yes)) << yes;
    for (const char* no : {"f", "false", "0", "", "tru"}) EXPECT_FALSE(grid::boolean_of_text(no)) << no;
}

TEST(GridCells, KindClasses) {
    struct Case {
        CorvaneProvidersContractsDataType kind;
        const char* css;
    };
    const Case cases[] = {
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DBNULL, "datagrid-dbnull"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN, "datagrid-integer"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT64, "datagrid-integer"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_MONEY, "datagrid-float"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIMESTAMP, "datagrid-float"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UUID, "datagrid-string"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_GEOGRAPHY, "datagrid-spatial"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BLOB, "datagrid-binary"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_ENUM, "datagrid-others"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UNKNOWN, "datagrid-others"},
    };
    for (const auto& c : cases) EXPECT_STREQ(grid::kind_class(c.kind), c.css) << int(c.kind);
}
