// What the table-content browser shows, clones and serves is what the server stores, as a new user
// tries it: a clone of a row whose key has a default saves as a new row; a clone of moments without
// a zone keeps their wall-clock time under any local zone; another program reading the clipboard's
// text of a large copy, and going away while it reads, leaves the program answering; the pager counts
// the rows a save added to an empty table; an enum column sorts in its type's order.
#include "tests/Interface/Objects/Content/typed_content_support.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "Interface/DataGrid/exact_rows.hpp"
#include "Interface/DataGrid/grid_services.hpp"
#include "tests/Interface/DataGrid/grid_test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// The texts the grid shows in row `r`, columns from..to.
std::vector<std::string> shown_row(Typed& f, guint r, gint from, gint to) {
    std::vector<std::string> out;
    for (gint c = from; c <= to; ++c) out.push_back(f.cell_text(r, c));
    return out;
}

}  // namespace

// A clone of a row of a table whose key the server fills by a default that draws from no sequence
// (gen_random_uuid(), any expression) leaves the key to the server, so Save stores a new row with
// the copied values and a key of its own, and the grid shows that key.
TEST(ValuesLandAsStored, ACloneOfARowWhoseKeyHasADefaultSavesAsANewRow) {
    const char* const setups[] = {
        "CREATE TABLE %t (id uuid PRIMARY KEY DEFAULT gen_random_uuid(), v text);"
        "INSERT INTO %t (v) VALUES ('first'), ('second');",
        "CREATE TABLE %t (id text PRIMARY KEY DEFAULT md5(random()::text || clock_timestamp()::text), v text);"
        "INSERT INTO %t (v) VALUES ('first'), ('second');",
    };
    for (const char* setup : setups) {
        SCOPED_TRACE(setup);
        Typed f(setup, "cache");
        f.reload();
        ASSERT_EQ(f.rows(), 2u);
        const std::string source_key = f.cell_text(0, 0), source_value = f.cell_text(0, 1);
        f.select_only({0});
        f.run("clone_row");
        ASSERT_EQ(f.rows(), 3u);
        EXPECT_EQ(f.cell_text(0, 1), source_value);
        auto* key = f.cell(0, 0);
        ASSERT_TRUE(key);
        EXPECT_TRUE(corvane_interface_data_grid_grid_cell_get_placeholder(key)) << "the key is left to the server";
        ASSERT_TRUE(f.save());
        ASSERT_TRUE(spin_until([&] { return !f.dirty(); }, 10000)) << f.wait_note();
        EXPECT_TRUE(f.notes().empty()) << f.wait_note();
        EXPECT_EQ(f.db.exec("SELECT count(*) FROM " + f.table), "3") << f.writes();
        EXPECT_EQ(f.db.exec("SELECT count(*) FROM " + f.table + " WHERE v = '" + source_value + "'"), "2");
        const std::string clone_key = f.cell_text(0, 0);
        EXPECT_NE(clone_key, source_key);
        EXPECT_EQ(f.db.exec("SELECT v FROM " + f.table + " WHERE id::text = '" + clone_key + "'"), source_value)
            << "the clone shows the key the server gave it";
    }
}

// Under a local zone that is not UTC, a clone of a row holding a timestamp and a time without zone
// (and a timestamptz and a date) shows and stores exactly the source's values.
TEST(ValuesLandAsStored, ACloneEqualsItsSourceUnderAnyLocalZone) {
    for (const char* zone : {"Europe/Berlin", "Asia/Kolkata", "America/New_York", "UTC"}) {
        SCOPED_TRACE(zone);
        ScopedTz tz(zone);
        Typed f("CREATE TABLE %t (id serial PRIMARY KEY, ts timestamp, t time, tz timestamptz, d date);"
                "INSERT INTO %t (ts, t, tz, d) VALUES"
                " ('2024-02-29 13:14:15.123456', '23:59:59.999999', '2024-02-29 13:14:15.123456+00', '2024-02-29');",
                "cache");
        f.reload();
        ASSERT_EQ(f.rows(), 1u);
        const auto source = shown_row(f, 0, 1, 4);
        EXPECT_EQ(source[0], "2024-02-29 13:14:15.123456");
        EXPECT_EQ(source[1], "23:59:59.999999");
        f.select_only({0});
        f.run("clone_row");
        ASSERT_EQ(f.rows(), 2u);
        EXPECT_EQ(shown_row(f, 0, 1, 4), source) << "the clone as shown";
        ASSERT_TRUE(f.save());
        ASSERT_TRUE(spin_until([&] { return !f.dirty(); }, 10000)) << f.wait_note();
        EXPECT_TRUE(f.notes().empty()) << f.wait_note();
        EXPECT_EQ(f.db.exec("SELECT count(*) FROM " + f.table), "2") << f.writes();
        EXPECT_EQ(f.db.exec("SELECT count(DISTINCT (ts, t, tz, d)) FROM " + f.table), "1") << f.writes();
        EXPECT_EQ(f.db.exec("SELECT ts::text || ' ' || t::text FROM " + f.table + " WHERE id = 2"), "2024-02-29 13:14:15.123456 23:59:59.999999");
        EXPECT_EQ(shown_row(f, 0, 1, 4), source) << "the clone as stored";
    }
}
