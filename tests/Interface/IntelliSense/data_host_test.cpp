/*
 * Exercises the data host, the in-memory store of completion members, through its public calls,
 * and the memory pool and arena beneath it. Members enter as objects, as batches of text records,
 * or through a maker that prepares them before filing; they leave by key, by target mask or all at
 * once. Lookups go by exact key or by prefix within the whole host, a schema, a table or both, and
 * they append to a list the caller supplies. Larger tests compare the host with a second host or a
 * plain map under seeded random work, and two run lookups from other threads during filing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <tuple>
#include <random>
#include <set>
#include <thread>
#include "Common/huge_pages.hpp"
#include "Common/signal.hpp"
#include "tests/Interface/IntelliSense/intellisense_test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

Ref<DataHost> new_host(const char* db = "db") { return adopt(corvane_interface_intelli_sense_data_host_new(db)); }

// Callers often pass a temporary that is released at the end of the statement, so later lookups
// rely on the host holding a reference of its own.
void append(DataHost* host, const Ref<MemberDetail>& m) { corvane_interface_intelli_sense_data_host_append(host, m.get()); }

// Everything the host holds, as "name" texts, through its schema and table lookups.
int count_all(DataHost* host, const std::vector<std::string>& schemas) {
    // Name each schema once, or its members are counted twice. The empty prefix matches everything
    // in a schema lookup, and G_MAXINT keeps the limit from cutting the count.
    int n = 0;
    for (const auto& s : schemas) {
        auto list = member_list();
        n += corvane_interface_intelli_sense_data_host_get_members_by_schema(host, list.get(), s.c_str(), "", G_MAXINT);
    }
    return n;
}

// Collects the GLib warnings written while it lives.
struct WarningCapture {
    std::vector<std::string> lines;
    guint id;
    // The handler is a plain C callback and cannot capture, so the object travels as its data
    // pointer. The object must therefore stay at one address while the handler is installed.
    WarningCapture() {
        id = g_log_set_handler(nullptr, GLogLevelFlags(G_LOG_LEVEL_WARNING),
                               [](const gchar*, GLogLevelFlags, const gchar* msg, gpointer data) {
                                   static_cast<WarningCapture*>(data)->lines.emplace_back(msg);
                               }, this);
    }
    // Runs before the lines member is destroyed, so no warning can reach a dead vector.
    ~WarningCapture() { g_log_remove_handler(nullptr, id); }
};

}  // namespace

TEST(DataHost, KeysAreDatabaseSchemaEntityName) {
    auto host = new_host();
    // Keywords are filed under the schema "SQL" and functions under "FUN", both with an empty
    // entity. A schema entry leaves schema and entity empty, which is why its key reads
    // "db...public" with three dots in a row.
    append(host.get(), keyword("db", "SELECT"));
    append(host.get(), member(2, 64, 0, "db", "FUN", "", "now", "timestamptz", "timestamptz now()"));
    append(host.get(), member(4, 2, 0, "db", "", "", "public", "SCHEMA", "public", "public"));
    append(host.get(), table("db", "public", "orders"));
    append(host.get(), column("db", "public", "orders", "id", 0));
    WarningCapture capture;
    corvane_interface_intelli_sense_data_host_print(host.get());
    std::set<std::string> keys;
    // Cuts off the source position, up to the first colon followed by a space, and leaves
    // "db.public..orders -> orders". Collecting into a set makes the order in which the host
    // prints irrelevant.
    for (const auto& line : capture.lines) keys.insert(line.substr(line.find(": ") + 2));
    EXPECT_EQ(keys, (std::set<std::string>{"db.SQL..SELECT -> ", "db.FUN..now -> timestamptz now()", "db...public -> public",
                                           "db.public..orders -> orders", "db.public.orders.id -> int4"}));
    for (const auto& line : capture.lines) EXPECT_TRUE(g_str_has_prefix(line.c_str(), "data_host.cpp:")) << line;
}

TEST(DataHost, SameFourPartsReplaceAndDottedNamesStayApart) {
    auto host = new_host();
    append(host.get(), member(2, 64, 0, "db", "FUN", "", "round", "numeric", "numeric round(numeric)"));
    // Same database, schema, entity and name as the line before, so this overload takes the place
    // of the numeric one.
    append(host.get(), member(2, 64, 0, "db", "FUN", "", "round", "float8", "float8 round(float8)"));
    // "a.b"."c"."d" and "a"."b.c"."d" read alike when dotted; both are kept.
    append(host.get(), column("db", "a.b", "c", "d", 0, "int4"));
    append(host.get(), column("db", "a", "b.c", "d", 0, "text"));
    gchar* sig = nullptr;
    EXPECT_TRUE(corvane_interface_intelli_sense_data_host_get_member_signature(host.get(), "FUN", "", "round", &sig));
    EXPECT_STREQ(sig, "float8 round(float8)");
    g_free(sig);
    auto a = adopt(corvane_interface_intelli_sense_data_host_query(host.get(), "a.b", "c", "d"));
    auto b = adopt(corvane_interface_intelli_sense_data_host_query(host.get(), "a", "b.c", "d"));
    ASSERT_TRUE(a && b);
    EXPECT_STREQ(corvane_interface_intelli_sense_member_detail_get_signature(a.get()), "int4");
    EXPECT_STREQ(corvane_interface_intelli_sense_member_detail_get_signature(b.get()), "text");
    // Four appends leave three members, because the two "round" entries share one key.
    EXPECT_EQ(count_all(host.get(), {"FUN", "a.b", "a"}), 3);
}

TEST(DataHost, ExactLookupsUseTheDefaultDatabase) {
    auto host = new_host("db");
    append(host.get(), column("db", "public", "orders", "total", 3, "numeric"));
    append(host.get(), column("other", "public", "orders", "total", 5, "float8"));
    EXPECT_EQ(corvane_interface_intelli_sense_data_host_get_member_location(host.get(), "public", "orders", "total"), 3);
    // A miss gives 0, which is also the position of a first column, so the result alone cannot
    // tell the two apart.
    EXPECT_EQ(corvane_interface_intelli_sense_data_host_get_member_location(host.get(), "public", "orders", "nope"), 0);
    // What the out argument held before is overwritten, not freed.
    char junk[] = "junk";
    // Points at a stack array, which g_free must not receive. On a miss the call returns FALSE and
    // stores an empty string over the pointer.
    gchar* sig = junk;
    EXPECT_FALSE(corvane_interface_intelli_sense_data_host_get_member_signature(host.get(), "public", "orders", "nope", &sig));
    EXPECT_STREQ(sig, "");
    // Frees only what the call stored; had the pointer been left alone, freeing it would corrupt
    // the heap.
    if (sig != junk) g_free(sig);
    EXPECT_EQ(corvane_interface_intelli_sense_data_host_query(host.get(), "public", "orders", "nope"), nullptr);
    // The exact lookups take no database argument, so switching the default moves the same three
    // names from the db column at position 3 to the other column at position 5.
    corvane_interface_intelli_sense_data_host_set_database_default(host.get(), "other");
    EXPECT_EQ(corvane_interface_intelli_sense_data_host_get_member_location(host.get(), "public", "orders", "total"), 5);
}

TEST(DataHost, UpdateAndDeleteWorkOnTheGivenKey) {
    auto host = new_host();
    auto m = column("db", "public", "orders", "id", 0);
    // Files the object under s.t.alias although its own fields say public.orders.id; the query by
    // its own fields then finds nothing.
    corvane_interface_intelli_sense_data_host_update(host.get(), "db", "s", "t", "alias", m.get());
    auto found = adopt(corvane_interface_intelli_sense_data_host_query(host.get(), "s", "t", "alias"));
    EXPECT_EQ(found.get(), m.get());
    EXPECT_EQ(corvane_interface_intelli_sense_data_host_query(host.get(), "public", "orders", "id"), nullptr);
    corvane_interface_intelli_sense_data_host_delete_with_args(host.get(), "db", "s", "t", "alias");
    EXPECT_EQ(corvane_interface_intelli_sense_data_host_query(host.get(), "s", "t", "alias"), nullptr);

    append(host.get(), m);
    // No key is passed here: it comes from the object's fields, which match the key that append
    // has just used.
    corvane_interface_intelli_sense_data_host_delete_with_object(host.get(), m.get());
    EXPECT_EQ(corvane_interface_intelli_sense_data_host_query(host.get(), "public", "orders", "id"), nullptr);
    EXPECT_EQ(count_all(host.get(), {"public", "s"}), 0);
}

TEST(DataHost, GetMembersSortsDescendingCaselessAndSkipsEmptyPrefix) {
    auto host = new_host();
    // "sEl" matches SELECT, select_x and Sel, but neither SET nor delete. Ignoring case, the
    // longer of two names with a common start is the greater, so descending order puts select_x
    // before SELECT and Sel last.
    for (const char* n : {"SELECT", "select_x", "SET", "delete", "Sel"}) append(host.get(), keyword("db", n));
    auto list = member_list();
    // In this host-wide lookup an empty prefix finds nothing, unlike in the schema, table and
    // full-name lookups, where it matches everything.
    EXPECT_EQ(corvane_interface_intelli_sense_data_host_get_members(host.get(), list.get(), "", 100), 0);
    EXPECT_EQ(list_size(list.get()), 0);
    EXPECT_EQ(corvane_interface_intelli_sense_data_host_get_members(host.get(), list.get(), "sEl", 100), 3);
    EXPECT_EQ(names_of(list.get()), (std::vector<std::string>{"select_x", "SELECT", "Sel"}));
}

TEST(DataHost, LimitIsAppliedAfterSortingWhateverTheInsertionOrder) {
    std::vector<std::string> names;
    for (int i = 0; i < 500; ++i) {
        char name[16];
        // Zero padding makes text order agree with numeric order, so the three greatest names are
        // col_499, col_498 and col_497.
        g_snprintf(name, sizeof name, "col_%03d", i);
        names.push_back(name);
    }
    // A fixed seed makes a failing shuffle repeatable.
    std::mt19937 rng(42);
    for (int round = 0; round < 3; ++round) {
        std::shuffle(names.begin(), names.end(), rng);
        auto host = new_host();
        for (const auto& n : names) append(host.get(), keyword("db", n.c_str()));
        auto list = member_list();
        // If the limit cut the matches before they were sorted, the three names would depend on
        // the shuffle. The upper-case prefix also shows that matching ignores case.
        EXPECT_EQ(corvane_interface_intelli_sense_data_host_get_members(host.get(), list.get(), "COL_", 3), 3);
        EXPECT_EQ(names_of(list.get()), (std::vector<std::string>{"col_499", "col_498", "col_497"}));
    }
}

TEST(DataHost, EntriesAlreadyInTheListCountAgainstTheLimit) {
    auto host = new_host();
    for (const char* n : {"a1", "a2", "a3"}) append(host.get(), column("db", "s", "t", n, 0));
    append(host.get(), keyword("db", "x"));
    struct Case { const char* what; int already; int max; int added; };
    // The room is max minus what the list already holds, but at least one: 3 - 1 = 2, while 3 - 3
    // = 0 and 3 - 5 = -2 both still add one. With room for ten, the three matches set the count.
    const Case cases[] = {{"room for two", 1, 3, 2}, {"full list", 3, 3, 1}, {"over full", 5, 3, 1}, {"plenty", 0, 10, 3}};
    for (const auto& c : cases) {
        auto lookups = {0, 1, 2, 3};
        for (int which : lookups) {
            auto list = member_list();
            // The padding comes from outside the lookup; it only makes the list longer, whatever
            // its names are.
            for (int i = 0; i < c.already; ++i) gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(list.get()), keyword("db", "pad").get());
            int got = 0;
            switch (which) {
            case 0: got = corvane_interface_intelli_sense_data_host_get_members(host.get(), list.get(), "a", c.max); break;
            case 1: got = corvane_interface_intelli_sense_data_host_get_members_by_schema(host.get(), list.get(), "s", "a", c.max); break;
            case 2: got = corvane_interface_intelli_sense_data_host_get_members_by_table(host.get(), list.get(), "t", "a", c.max); break;
            case 3: got = corvane_interface_intelli_sense_data_host_get_members_by_fullname(host.get(), list.get(), "s", "t", "a", c.max); break;
            }
            // The return value is the number added by this call, not the size of the list.
            EXPECT_EQ(got, c.added) << c.what << " lookup " << which;
            EXPECT_EQ(list_size(list.get()), c.already + c.added);
        }
    }
}

TEST(DataHost, SchemaTableAndFullnameLookups) {
    auto host = new_host();
    append(host.get(), table("db", "public", "orders"));
    append(host.get(), table("db", "public", "Order_lines"));
    append(host.get(), table("db", "sales", "orders"));
    append(host.get(), column("db", "public", "orders", "zeta", 0));
    append(host.get(), column("db", "public", "orders", "alpha", 1));
    append(host.get(), column("db", "public", "orders", "mid", 2));
    append(host.get(), column("db", "sales", "orders", "id", 0));
    append(host.get(), column("db", "sales", "orders", "amount", 1));
    auto list = member_list();

    // Five of the eight members belong to public. "orders" precedes "Order_lines" because, after
    // the common "order", the letter s sorts above the underscore and the order is descending.
    EXPECT_EQ(corvane_interface_intelli_sense_data_host_get_members_by_schema(host.get(), list.get(), "public", "", 100), 5);
    // every member of the schema: its tables and their columns
    EXPECT_EQ(names_of(list.get()), (std::vector<std::string>{"zeta", "orders", "Order_lines", "mid", "alpha"}));

    list = member_list();
    // Covers the columns of orders in both schemas. The tables themselves are missing from the
    // result, as their entity is empty and "orders" is their name.
    EXPECT_EQ(corvane_interface_intelli_sense_data_host_get_members_by_table(host.get(), list.get(), "orders", "", 100), 5);
    // by position, the two same-named tables interleaved
    std::vector<int> idx;
    for (int i = 0; i < list_size(list.get()); ++i)
        idx.push_back(corvane_interface_intelli_sense_member_detail_get_index(list_at(list.get(), i).get()));
    EXPECT_EQ(idx, (std::vector<int>{0, 0, 1, 1, 2}));

    list = member_list();
    // alpha and amount are both at position 1, so position does not decide between them; the
    // expected list pins alpha first.
    EXPECT_EQ(corvane_interface_intelli_sense_data_host_get_members_by_table(host.get(), list.get(), "orders", "A", 100), 2);
    EXPECT_EQ(names_of(list.get()), (std::vector<std::string>{"alpha", "amount"}));

    list = member_list();
    // With the schema given too, the order is by descending name again, not by position: zeta,
    // mid, alpha have positions 0, 2, 1.
    EXPECT_EQ(corvane_interface_intelli_sense_data_host_get_members_by_fullname(host.get(), list.get(), "public", "orders", "", 100), 3);
    EXPECT_EQ(names_of(list.get()), (std::vector<std::string>{"zeta", "mid", "alpha"}));

    list = member_list();
    // Schema names are matched with their case, although prefixes are not.
    EXPECT_EQ(corvane_interface_intelli_sense_data_host_get_members_by_schema(host.get(), list.get(), "PUBLIC", "", 100), 0);
}

TEST(DataHost, CleanRemovesByTargetMaskAndTable) {
    // The entries carry targets 1 for the keyword, 2 for the function, 4 for the table and
    // columns, and 0 for "untagged".
    auto fill = [](DataHost* host) {
        append(host, keyword("db", "SELECT"));
        append(host, member(2, 64, 0, "db", "FUN", "", "now"));
        append(host, table("db", "public", "orders"));
        append(host, column("db", "public", "orders", "id", 0));
        append(host, column("db", "public", "items", "id", 0));
        append(host, member(0, 16, 0, "db", "public", "orders", "untagged"));
    };
    struct Case { gint8 mask; const char* table; std::vector<std::string> left; };
    // A member goes when its target has no bit outside the mask and, if a table is given, its
    // entity equals that table. Target 0 has no bits at all, so "untagged" goes even with mask 0,
    // but stays in the last case because its entity is orders and not items. In the first case the
    // table orders stays, since its own entity is empty.
    const Case cases[] = {
        {4, "orders", {"FUN:now", "SQL:SELECT", "public:id", "public:orders"}},
        {4, "", {"FUN:now", "SQL:SELECT"}},
        {1 | 2, "", {"public:id", "public:id", "public:orders"}},
        {0, "", {"FUN:now", "SQL:SELECT", "public:id", "public:id", "public:orders"}},
        {8, "items", {"FUN:now", "SQL:SELECT", "public:id", "public:id", "public:orders", "public:untagged"}},
    };
    for (const auto& c : cases) {
        auto host = new_host();
        fill(host.get());
        corvane_interface_intelli_sense_data_host_clean(host.get(), c.mask, c.table);
        std::vector<std::string> left;
        for (const char* schema : {"SQL", "FUN", "public"}) {
            auto list = member_list();
            corvane_interface_intelli_sense_data_host_get_members_by_schema(host.get(), list.get(), schema, "", 100);
            for (const auto& n : names_of(list.get())) left.push_back(std::string(schema) + ":" + n);
        }
        // Lookups list names in descending order, while the expected lists are written in plain
        // byte order, with upper case before lower case.
        std::sort(left.begin(), left.end());
        // A gint8 would print as a character, hence the cast.
        EXPECT_EQ(left, c.left) << "mask " << int(c.mask) << " table '" << c.table << "'";
    }
    auto host = new_host();
    fill(host.get());
    corvane_interface_intelli_sense_data_host_clear(host.get());
    EXPECT_EQ(count_all(host.get(), {"SQL", "FUN", "public"}), 0);
}

// One writer fills the host while readers run prefix lookups; every answer must be a well-formed
// result and nothing written may be lost.
TEST(DataHost, ConcurrentWriterAndReaders) {
    auto host = new_host();
    constexpr int kTables = 400, kColumns = 50;
    std::atomic<bool> done{false};
    std::atomic<long> lookups{0};
    // The readers only count what is wrong, and the main thread asserts on the total once they
    // have been joined.
    std::atomic<int> faults{0};
    auto reader = [&](unsigned seed) {
        std::mt19937 rng(seed);
        const char* prefixes[] = {"c", "co", "col_1", "t", "tab_0", "C"};
        // Each thread has its own generator and its own lists, so the host and the three atomics
        // are what the threads share.
        while (!done.load()) {
            const char* prefix = prefixes[rng() % 6];
            auto list = member_list();
            int got = corvane_interface_intelli_sense_data_host_get_members(host.get(), list.get(), prefix, 168);
            // The list started empty, so the returned count must equal its size and stay within
            // the limit of 168.
            if (got != list_size(list.get()) || got > 168) ++faults;
            auto names = names_of(list.get());
            for (size_t i = 0; i < names.size(); ++i) {
                if (g_ascii_strncasecmp(names[i].c_str(), prefix, strlen(prefix)) != 0) ++faults;
                // Neighbours may compare equal, as col_00 occurs in many tables, but a name must
                // never be followed by a greater one.
                if (i && g_ascii_strcasecmp(names[i - 1].c_str(), names[i].c_str()) < 0) ++faults;
            }
            list = member_list();
            char tab[16];
            g_snprintf(tab, sizeof tab, "tab_%03u", unsigned(rng() % kTables));
            corvane_interface_intelli_sense_data_host_get_members_by_table(host.get(), list.get(), tab, "", 1000);
            // Columns are written in order of position, so a half-filled table holds positions 0
            // to n - 1 without a gap, and entry i must have index i. A limit of 1000 is far above
            // the 50 columns.
            for (int i = 0; i < list_size(list.get()); ++i)
                if (corvane_interface_intelli_sense_member_detail_get_index(list_at(list.get(), i).get()) != i) ++faults;
            ++lookups;
        }
    };
    std::thread r1(reader, 1), r2(reader, 2);
    for (int t = 0; t < kTables; ++t) {
        char tab[16];
        g_snprintf(tab, sizeof tab, "tab_%03d", t);
        append(host.get(), table("db", "public", tab));
        for (int c = 0; c < kColumns; ++c) {
            char col[16];
            g_snprintf(col, sizeof col, "col_%02d", c);
            append(host.get(), column("db", "public", tab, col, c));
        }
    }
    // Must come before the joins, since the readers loop until they see it; each finishes the pass
    // it is in.
    done = true;
    r1.join();
    r2.join();
    EXPECT_EQ(faults.load(), 0);
    // Guards against a run in which no reader completed a pass and the fault count would mean
    // nothing.
    EXPECT_GT(lookups.load(), 0);
    // One table entry plus its 50 columns for 400 tables: 400 * 51 = 20400, all with distinct
    // keys.
    EXPECT_EQ(count_all(host.get(), {"public"}), kTables * (kColumns + 1));
}

// Records appended as texts, in batches, answer every lookup as the same records appended one by
// one as objects: same members in the same order with the same fields, a later record replacing
// an earlier one of the same key (in the same batch too), and clean going by each record's target.
TEST(DataHost, RecordsAppendedAsTextsAnswerAsAppendedObjects) {
    // Records in any order with many names, and records by schema and table (as a collector's
    // columns come, by schema, table and position) with a few names each many times.
    for (const bool by_table : {false, true}) {
    SCOPED_TRACE(by_table ? "by table" : "in any order");
    // The rows own the texts. The records built later hold bare pointers into them, so the vector
    // must stay unchanged while a batch is in use.
    struct Row { gint8 target; guint category; gint index; std::string schema, entity, name, type, signature, comment; };
    std::vector<Row> rows;
    std::mt19937 rng(11);
    const char* names[] = {"id", "ID", "Id_x", "name", "a.b", "created_at", "zz", "Zeta", "order"};
    const char* tables[] = {"orders", "Orders", "items", "t.x", ""};
    const char* schemas[] = {"public", "app", "FUN", ""};
    for (int i = 0; i < 3000; ++i) {
        // The signature and comment contain the row number, so when a key repeats the answers show
        // which record won. Targets are the single bits 1, 2, 4 and 8.
        Row r{gint8(1 << (rng() % 4)), guint(rng() % 64), int(rng() % 7), schemas[rng() % 4], tables[rng() % 5],
              std::string(names[rng() % 9]) + (!by_table && rng() % 3 ? std::to_string(rng() % 40) : ""), "int4",
              "sig" + std::to_string(i), "c" + std::to_string(i)};
        if (by_table) {
            // Names that fold alike in tables next to each other.
            const char* lower[] = {"id", "name", "created_at", "zz", "zeta", "order"};
            const char* mixed[] = {"ID", "Name", "Created_At", "ZZ", "Zeta", "order"};
            const int table = r.entity.empty() ? 0 : i % 75;
            // Odd table numbers take the mixed spelling and even ones the lower one, so orders_0
            // can hold "id" while orders_1 holds "ID".
            r.name = (table % 2 ? mixed : lower)[rng() % 6];
            if (!r.entity.empty()) r.entity += "_" + std::to_string(table);
        }
        rows.push_back(r);
    }
    if (by_table)
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
            return std::tie(a.schema, a.entity) < std::tie(b.schema, b.entity);
        });
    // The tables looked up: some that have records, and none.
    std::vector<std::string> looked_up;
    for (const auto& r : rows)
        if (looked_up.size() < 6 && std::find(looked_up.begin(), looked_up.end(), r.entity) == looked_up.end())
            looked_up.push_back(r.entity);
    auto by_objects = new_host();
    for (const auto& r : rows)
        append(by_objects.get(), member(r.target, r.category, r.index, "db", r.schema.c_str(), r.entity.c_str(), r.name.c_str(),
                                        r.type.c_str(), r.signature.c_str(), r.comment.c_str()));
    auto by_records = new_host();
    for (size_t from = 0; from < rows.size();) {
        // Batches of 1 to 700 records, the last one cut to what remains, so repeated keys fall
        // both within one batch and across batches.
        const size_t n = std::min<size_t>(rows.size() - from, 1 + rng() % 700);
        std::vector<CorvaneInterfaceIntelliSenseMemberRecord> batch;
        for (size_t i = from; i < from + n; ++i) {
            const auto& r = rows[i];
            batch.push_back({r.target, r.category, r.index, "db", r.schema.c_str(), r.entity.c_str(), r.name.c_str(),
                             r.type.c_str(), r.signature.c_str(), r.comment.c_str()});
        }
        corvane_interface_intelli_sense_data_host_append_records(by_records.get(), batch.data(), guint(n));
        from += n;
    }
    // Joins all ten fields of each member and keeps the list order, so comparing two answers
    // checks content and order together.
    auto describe = [](GeeArrayList* list) {
        std::vector<std::string> out;
        for (int i = 0; i < list_size(list); ++i) {
            auto m = list_at(list, i);
            out.push_back(std::to_string(corvane_interface_intelli_sense_member_detail_get_target(m.get())) + "|" +
                          std::to_string(corvane_interface_intelli_sense_member_detail_get_category(m.get())) + "|" +
                          std::to_string(corvane_interface_intelli_sense_member_detail_get_index(m.get())) + "|" +
                          corvane_interface_intelli_sense_member_detail_get_database(m.get()) + "|" +
                          corvane_interface_intelli_sense_member_detail_get_schema(m.get()) + "|" +
                          corvane_interface_intelli_sense_member_detail_get_entity(m.get()) + "|" +
                          corvane_interface_intelli_sense_member_detail_get_name(m.get()) + "|" +
                          corvane_interface_intelli_sense_member_detail_get_type_name(m.get()) + "|" +
                          corvane_interface_intelli_sense_member_detail_get_signature(m.get()) + "|" +
                          corvane_interface_intelli_sense_member_detail_get_comment(m.get()));
        }
        return out;
    };
    // Collects the answers in a fixed order, so the index in a failure message tells which lookup
    // differed. With six tables the prefixes give 8 * (1 + 4 * 7) = 232 answers, then come 6 table
    // answers, then one for each row.
    auto answers = [&](DataHost* host) {
        std::vector<std::vector<std::string>> out;
        for (const char* prefix : {"i", "I", "id", "z", "a.", "n", "o", "c"}) {
            auto list = member_list();
            corvane_interface_intelli_sense_data_host_get_members(host, list.get(), prefix, 50);
            out.push_back(describe(list.get()));
            for (const char* s : schemas) {
                list = member_list();
                corvane_interface_intelli_sense_data_host_get_members_by_schema(host, list.get(), s, prefix, G_MAXINT);
                out.push_back(describe(list.get()));
                for (const auto& t : looked_up) {
                    list = member_list();
                    corvane_interface_intelli_sense_data_host_get_members_by_fullname(host, list.get(), s, t.c_str(), prefix, G_MAXINT);
                    out.push_back(describe(list.get()));
                }
            }
        }
        for (const auto& t : looked_up) {
            auto list = member_list();
            // The limits here and in the host-wide lookup are low enough to cut long results, so
            // both hosts must also agree on which members survive the cut.
            corvane_interface_intelli_sense_data_host_get_members_by_table(host, list.get(), t.c_str(), "", 40);
            out.push_back(describe(list.get()));
        }
        for (const auto& r : rows) {
            char* signature = nullptr;
            const gboolean found = corvane_interface_intelli_sense_data_host_get_member_signature(
                host, r.schema.c_str(), r.entity.c_str(), r.name.c_str(), &signature);
            // Relies on the call storing a string on a miss as well: adding a null pointer to a
            // std::string is undefined. A miss reads as "0" with an empty signature.
            out.push_back({std::to_string(found) + signature,
                           std::to_string(corvane_interface_intelli_sense_data_host_get_member_location(
                               host, r.schema.c_str(), r.entity.c_str(), r.name.c_str()))});
            g_free(signature);
        }
        return out;
    };
    {
        const auto got = answers(by_records.get()), want = answers(by_objects.get());
        ASSERT_EQ(got.size(), want.size());
        // Stops at the first difference instead of reporting thousands that follow from it.
        for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << "answer " << i;
    }
    EXPECT_EQ(count_all(by_records.get(), {"public", "app", "FUN", ""}), count_all(by_objects.get(), {"public", "app", "FUN", ""}));

    // A record handed out is one object from then on: a change to it shows in the next lookups.
    const Row& some = rows[rows.size() / 2];
    const char *schema = some.schema.c_str(), *table = some.entity.c_str(), *name = some.name.c_str();
    auto first = adopt(corvane_interface_intelli_sense_data_host_query(by_records.get(), schema, table, name));
    auto again = adopt(corvane_interface_intelli_sense_data_host_query(by_records.get(), schema, table, name));
    ASSERT_TRUE(first);
    {
        // Two queries must return the same object even though the record was appended as texts;
        // otherwise a change made through one result would be lost to the next lookup.
        EXPECT_EQ(first.get(), again.get());
        corvane_interface_intelli_sense_member_detail_set_signature(first.get(), "changed");
        // Makes the same change in the other host, because the comparisons after each clean expect
        // both hosts to stay alike.
        auto same = adopt(corvane_interface_intelli_sense_data_host_query(by_objects.get(), schema, table, name));
        corvane_interface_intelli_sense_member_detail_set_signature(same.get(), "changed");
        char* signature = nullptr;
        corvane_interface_intelli_sense_data_host_get_member_signature(by_records.get(), schema, table, name, &signature);
        EXPECT_STREQ(signature, "changed");
        g_free(signature);
    }

    // The rounds build on each other, as nothing is refilled in between. Each cleans one table by
    // the full mask and then, with an empty table name, all tables by its two low bits: mask 5
    // becomes 1, and mask 10 becomes 2.
    for (gint8 mask : {gint8(1), gint8(1 | 4), gint8(2 | 8)}) {
        corvane_interface_intelli_sense_data_host_clean(by_objects.get(), mask, looked_up[0].c_str());
        corvane_interface_intelli_sense_data_host_clean(by_records.get(), mask, looked_up[0].c_str());
        corvane_interface_intelli_sense_data_host_clean(by_objects.get(), gint8(mask & 3), "");
        corvane_interface_intelli_sense_data_host_clean(by_records.get(), gint8(mask & 3), "");
        const auto got = answers(by_records.get()), want = answers(by_objects.get());
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << "mask " << int(mask) << ", answer " << i;
    }
    }
}

TEST(DataHost, RecordsMadeReadyElsewhereFileAsAppendedAndThoseNotFiledLeaveNoTrace) {
    // Columns of 300 tables, made ready while the host is being filed and looked up from other threads.
    std::vector<std::string> tables, names;
    // Both vectors are complete before any c_str is taken below, since growing them could move the
    // strings and leave the records with dangling pointers.
    for (int t = 0; t < 300; ++t) tables.push_back((t % 2 ? "T" : "t") + std::to_string(t));
    for (const char* n : {"id", "Name", "created_at"}) names.emplace_back(n);
    std::vector<CorvaneInterfaceIntelliSenseMemberRecord> first, second;
    // The length of the table name splits the records: "T11" has three characters and goes to
    // first, "t2" and "t100" go to second. That gives 90 tables with 270 records in first, and 210
    // tables with 630 records in second.
    for (const auto& t : tables)
        for (size_t c = 0; c < names.size(); ++c)
            (t.size() % 2 ? first : second).push_back({4, 16, gint(c), "db", "app", t.c_str(), names[c].c_str(), "integer", "int4", "x int4"});
    auto by_maker = new_host();
    auto by_records = new_host();
    // The reference host gets the first set only, because the second will be refused by the host
    // under test.
    corvane_interface_intelli_sense_data_host_append_records(by_records.get(), first.data(), guint(first.size()));
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) {
            auto list = member_list();
            corvane_interface_intelli_sense_data_host_get_members(by_maker.get(), list.get(), "i", 50);
        }
    });
    {
        // The maker is bound to this host, and its scope ends before the results are compared.
        corvane::intellisense::RecordMaker maker(by_maker.get());
        // Both sets are made before either is filed, so the second exists in full when it is
        // turned down.
        auto made_first = maker.make(first.data(), guint(first.size()));
        auto made_second = maker.make(second.data(), guint(second.size()));
        ASSERT_TRUE(made_first && made_second);
        // Without a condition the set is filed; with one that returns FALSE, file_if returns FALSE
        // and the host must not show any of its records.
        EXPECT_TRUE(maker.file_if(std::move(made_first), nullptr, nullptr));
        EXPECT_FALSE(maker.file_if(std::move(made_second), [](gpointer) { return gboolean(FALSE); }, nullptr));
        CorvaneInterfaceIntelliSenseMemberRecord bad = first[0];
        bad.comment = nullptr;
        // Has to be announced before the call that triggers it. A record with a null text makes
        // the whole call fail with a critical message and an empty result.
        g_test_expect_message(G_LOG_DOMAIN, G_LOG_LEVEL_CRITICAL, "*records_valid*");
        EXPECT_FALSE(maker.make(&bad, 1));
        g_test_assert_expected_messages();
    }
    // Ends the reader's loop; joining first would wait forever.
    done = true;
    reader.join();
    // Would be 900 instead of 270 if the refused set had been filed.
    EXPECT_EQ(count_all(by_maker.get(), {"app"}), int(first.size()));
    for (const auto& prefix : {"", "i", "n", "C"}) {
        // Goes over the refused tables too, for which the reference host has nothing, so leftovers
        // in any of them show as a size difference.
        for (const auto& t : tables) {
            auto a = member_list(), b = member_list();
            corvane_interface_intelli_sense_data_host_get_members_by_fullname(by_maker.get(), a.get(), "app", t.c_str(), prefix, G_MAXINT);
            corvane_interface_intelli_sense_data_host_get_members_by_fullname(by_records.get(), b.get(), "app", t.c_str(), prefix, G_MAXINT);
            // Must stop on unequal sizes, because the loop below indexes both lists by the size of
            // the first.
            ASSERT_EQ(list_size(a.get()), list_size(b.get())) << t << " " << prefix;
            for (int i = 0; i < list_size(a.get()); ++i)
                EXPECT_STREQ(corvane_interface_intelli_sense_member_detail_get_name(list_at(a.get(), i).get()),
                             corvane_interface_intelli_sense_member_detail_get_name(list_at(b.get(), i).get()));
        }
    }
}

TEST(DataHost, UpdateKeysAnObjectApartFromItsOwnFields) {
    auto host = new_host();
    auto m = column("db", "public", "orders", "id", 3);
    // The given key and the object's fields now disagree on table and name. Exact queries follow
    // the key, while listings follow the fields, so one object is reachable by two different
    // names.
    corvane_interface_intelli_sense_data_host_update(host.get(), "db", "public", "old_orders", "old_id", m.get());
    // found under the given key, listed by its own schema, table and name
    auto found = adopt(corvane_interface_intelli_sense_data_host_query(host.get(), "public", "old_orders", "old_id"));
    EXPECT_EQ(found.get(), m.get());
    EXPECT_EQ(corvane_interface_intelli_sense_data_host_query(host.get(), "public", "orders", "id"), nullptr);
    auto list = member_list();
    EXPECT_EQ(corvane_interface_intelli_sense_data_host_get_members_by_table(host.get(), list.get(), "orders", "i", 10), 1);
    list = member_list();
    EXPECT_EQ(corvane_interface_intelli_sense_data_host_get_members_by_table(host.get(), list.get(), "old_orders", "", 10), 0);
    // Deleting by the given key must also take the object out of the listing under orders, where
    // its own fields had placed it.
    corvane_interface_intelli_sense_data_host_delete_with_args(host.get(), "db", "public", "old_orders", "old_id");
    list = member_list();
    EXPECT_EQ(corvane_interface_intelli_sense_data_host_get_members_by_table(host.get(), list.get(), "orders", "", 10), 0);
}

// The host's key table against a plain map: thousands of keys (many times the table's first size,
// so it grows and its probe runs wrap around), replaced, deleted one by one and cleaned by masks in
// a random order; after each round every key reads as the map says, and the schema lookups list
// exactly the map's members.
TEST(DataHost, KeysStayFoundThroughAppendsReplacementsAndDeletes) {
    auto host = new_host();
    struct Key {
        std::string schema, entity, name;
        // Compares with case, as the host's keys do: "Col3" and "col3" would be two keys.
        bool operator<(const Key& o) const { return std::tie(schema, entity, name) < std::tie(o.schema, o.entity, o.name); }
    };
    std::vector<Key> keys;
    const char* schemas[] = {"public", "app", "FUN"};
    for (const char* s : schemas)
        for (int t = 0; t < 30; ++t)
            for (int c = 0; c < 40; ++c)
                keys.push_back({s, t % 7 ? "t" + std::to_string(t) : "", (c % 3 ? "col" : "Col") + std::to_string(c)});
    // The loops above push 3 * 30 * 40 = 3600 entries. Five of the 30 tables (0, 7, 14, 21, 28)
    // get an empty entity and coincide, which leaves 3 * 26 * 40 = 3120 distinct keys. The
    // repeated ones are simply drawn more often.
    std::map<Key, std::pair<gint8, std::string>> model;  // key -> target, signature
    std::mt19937 rng(5);
    int serial = 0;
    for (int round = 0; round < 12; ++round) {
        // Appends, as texts in batches and as objects, with repeated keys within a batch.
        std::vector<std::string> texts;
        std::vector<CorvaneInterfaceIntelliSenseMemberRecord> batch;
        std::vector<std::pair<Key, gint8>> batch_keys;
        texts.reserve(4000);
        for (int i = 0; i < 1500; ++i) {
            const Key& k = keys[rng() % keys.size()];
            const gint8 target = gint8(1 << (rng() % 3));
            // The serial number makes each signature unique, so a signature identifies the very
            // append that a key should show.
            const std::string sig = "sig" + std::to_string(++serial);
            // About a quarter go in at once as objects; the others wait for the batch and skip the
            // model update below.
            if (rng() % 4 == 0) {
                append(host.get(), member(target, 8, 0, "db", k.schema.c_str(), k.entity.c_str(), k.name.c_str(), "int4",
                                          sig.c_str(), ""));
            } else {
                texts.push_back(sig);
                batch_keys.push_back({k, target});
                continue;
            }
            model[k] = {target, sig};
        }
        for (size_t i = 0; i < batch_keys.size(); ++i) {
            const Key& k = batch_keys[i].first;
            batch.push_back({batch_keys[i].second, 8, 0, "db", k.schema.c_str(), k.entity.c_str(), k.name.c_str(), "int4",
                             texts[i].c_str(), ""});
        }
        corvane_interface_intelli_sense_data_host_append_records(host.get(), batch.data(), guint(batch.size()));
        // The map is updated after the batch, and in batch order, because the host files the batch
        // after all objects of the round. A batched record thus beats an object of the same key
        // even if it was drawn earlier.
        for (size_t i = 0; i < batch_keys.size(); ++i) model[batch_keys[i].first] = {batch_keys[i].second, texts[i]};
        // Deletes of present and absent keys.
        for (int i = 0; i < 700; ++i) {
            const Key& k = keys[rng() % keys.size()];
            corvane_interface_intelli_sense_data_host_delete_with_args(host.get(), "db", k.schema.c_str(), k.entity.c_str(),
                                                                        k.name.c_str());
            // Erasing an absent key changes nothing in the map, and the host has to behave the
            // same way.
            model.erase(k);
        }
        // Happens in rounds 3, 7 and 11, so the rounds after the first two cleans append to a host
        // that was thinned out.
        if (round % 4 == 3) {
            const gint8 mask = gint8(1 << (rng() % 3));
            corvane_interface_intelli_sense_data_host_clean(host.get(), mask, "");
            // The same rule as the host's clean: an entry goes when no target bit lies outside the
            // mask. With mask 2, target 2 leaves 2 & ~2 = 0 and goes, while target 4 leaves 4 and
            // stays.
            std::erase_if(model, [&](const auto& kv) { return (guint8(kv.second.first) & ~guint8(mask)) == 0; });
        }
        // Asks for absent keys as well, so a deleted key that can still be found fails just like a
        // lost one.
        for (const Key& k : keys) {
            gchar* sig = nullptr;
            const gboolean found = corvane_interface_intelli_sense_data_host_get_member_signature(
                host.get(), k.schema.c_str(), k.entity.c_str(), k.name.c_str(), &sig);
            auto it = model.find(k);
            ASSERT_EQ(bool(found), it != model.end()) << round << " " << k.schema << "." << k.entity << "." << k.name;
            if (found) {
                EXPECT_EQ(sig, it->second.second);
            }
            g_free(sig);
        }
        for (const char* s : schemas) {
            // The map and the lookup order their entries differently, and a multiset compares them
            // without order while still noticing an entry listed twice.
            std::multiset<std::string> listed, expected;
            auto list = member_list();
            corvane_interface_intelli_sense_data_host_get_members_by_schema(host.get(), list.get(), s, "", G_MAXINT);
            for (int i = 0; i < list_size(list.get()); ++i)
                listed.insert(corvane_interface_intelli_sense_member_detail_get_signature(list_at(list.get(), i).get()));
            for (const auto& [k, v] : model)
                if (k.schema == s) expected.insert(v.second);
            EXPECT_EQ(listed, expected) << round << " " << s;
        }
    }
    // Ensures the final rounds were run on a well-filled host and not on one that had been nearly
    // emptied.
    EXPECT_GT(model.size(), 1000u);
}

// The host's memory: blocks of every small size and alignment from the small-block pool over the
// arena, given back and taken again in a random order, keep their bytes apart and aligned; the
// arena's own large blocks (regions of 2 MB pages, blocks mapped on their own) hold what is written.
TEST(DataHostMemory, BlocksStayApartAlignedAndReused) {
    // Declared outside the inner scope because the pool draws on it and must be destroyed first.
    corvane::HugePageArena arena;
    {
        corvane::SmallBlockPool pool(&arena);
        struct Block {
            unsigned char* p;
            // Kept with the block because deallocate must be given the size and alignment used for
            // the allocation.
            size_t size, align;
            unsigned char fill;
        };
        std::vector<Block> live;
        std::mt19937 rng(3);
        // Every byte must still hold the block's fill value; a neighbour overlapping it would have
        // written its own.
        auto check = [](const Block& b) {
            for (size_t i = 0; i < b.size; ++i)
                if (b.p[i] != b.fill) return false;
            return true;
        };
        for (int step = 0; step < 20000; ++step) {
            // Frees about one step in three, so the number of live blocks keeps growing while
            // freed space is reused. The empty test has to come first, as the remainder by a size
            // of zero is undefined.
            if (!live.empty() && rng() % 3 == 0) {
                const size_t at = rng() % live.size();
                ASSERT_TRUE(check(live[at])) << step;
                pool.deallocate(live[at].p, live[at].size, live[at].align);
                // Fills the gap with the last block, which avoids shifting the vector and also
                // works when the gap is the last place.
                live[at] = live.back();
                live.pop_back();
                continue;
            }
            // Seven in eight sizes lie between 1 and 300 bytes, the others between 1 and 3000.
            // Alignments are 1, 2, 4, 8 or 16.
            const size_t size = rng() % 8 ? 1 + rng() % 300 : 1 + rng() % 3000;
            const size_t align = size_t(1) << (rng() % 5);
            Block b{static_cast<unsigned char*>(pool.allocate(size, align)), size, align, static_cast<unsigned char>(rng())};
            ASSERT_EQ(reinterpret_cast<uintptr_t>(b.p) % align, 0u);
            std::memset(b.p, b.fill, size);
            live.push_back(b);
        }
        // Checks all remaining blocks before the first one is given back, so that freeing cannot
        // disturb bytes still to be read.
        for (const Block& b : live) EXPECT_TRUE(check(b));
        for (const Block& b : live) pool.deallocate(b.p, b.size, b.align);
    }
    // 3 MB and 40 MB, requested from the arena directly. Writing the first and the last byte shows
    // that both ends are usable.
    for (size_t size : {size_t(3) << 20, size_t(40) << 20}) {
        auto* p = static_cast<unsigned char*>(arena.allocate(size, 64));
        ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
        p[0] = 1;
        p[size - 1] = 2;
        EXPECT_EQ(p[0] + p[size - 1], 3);
        arena.deallocate(p, size, 64);
    }
}
