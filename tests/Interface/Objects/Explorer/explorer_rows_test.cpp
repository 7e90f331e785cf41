// The rows an object list shows: the listed rows holding the search text, against a plain filter
// over the listing (each value's text searched as it stands), through narrowing, widening and
// unrelated searches; the positions that stay keep their row objects.
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Common/ref.hpp"
#include "Interface/Objects/Explorer/explorer_rows.hpp"
#include "Providers/Contracts/row_model.hpp"
#include "Providers/Contracts/value_int32.hpp"
#include "Providers/Contracts/value_null.hpp"
#include "Providers/Contracts/value_string.hpp"

using namespace corvane;

namespace {

using Rows = CorvaneInterfaceObjectsExplorerRows;
using Row = CorvaneProvidersContractsRowModel;
using Value = CorvaneProvidersContractsValueObject;

// The texts become string values in order, a null pointer becomes a null value, and the number
// always goes last. Even a row made from one text therefore has two values, and a search for
// digits can match the number.
Ref<Row> make_row(const std::vector<const char*>& texts, gint number) {
    auto row = adopt(corvane_providers_contracts_row_model_new());
    auto* values = GEE_ABSTRACT_COLLECTION(corvane_providers_contracts_row_model_get_values(row.get()));
    for (const char* t : texts) {
        Ref<GObject> v = t ? adopt(G_OBJECT(corvane_providers_contracts_value_string_new(t)))
                           : adopt(G_OBJECT(corvane_providers_contracts_value_null_new()));
        gee_abstract_collection_add(values, v.get());
    }
    auto n = adopt(G_OBJECT(corvane_providers_contracts_value_int32_new(number)));
    gee_abstract_collection_add(values, n.get());
    return row;
}

// The pointers are borrowed: each reference taken from the list is dropped at the end of its turn,
// so they stay good only while the row's own list holds the values. Callers keep the row alive
// while they use the result.
std::vector<Value*> values_of(Row* row) {
    std::vector<Value*> out;
    GeeArrayList* list = corvane_providers_contracts_row_model_get_values(row);
    for (gint i = 0, n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(list)); i < n; i++) {
        auto v = adopt(static_cast<Value*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i)));
        out.push_back(v.get());
    }
    return out;
}

// The listing positions a plain filter keeps: every row for an empty search, else the rows one of
// whose values' text holds the search.
std::vector<guint> expected(GListModel* listing, const std::string& search) {
    std::vector<guint> out;
    for (guint i = 0; i < g_list_model_get_n_items(listing); i++) {
        auto row = adopt(static_cast<Row*>(g_list_model_get_item(listing, i)));
        // An empty search keeps the row before any value is looked at, so the loop below can only
        // add matches, never take one away.
        bool match = search.empty();
        for (Value* v : values_of(row.get())) {
            gchar* text = corvane_providers_contracts_value_object_to_string(v);
            // strstr compares bytes and minds case: "Ta" does not find "tab", while "\xc3", the
            // first byte of both "é" and "ß", finds either. Each value is searched alone, so a
            // match cannot run from the end of one into the next.
            match = match || (text && strstr(text, search.c_str()));
            g_free(text);
        }
        if (match) out.push_back(i);
    }
    return out;
}

// Follows the list's items-changed reports as a view does: the objects at each position.
struct Mirror {
    std::vector<GObject*> items;  // not owned: compared by address only
    guint reports = 0;
    // The signal arrives when the model already has its new contents, so the added objects are
    // read from the model while the removed ones are known only by their count. Removal has to
    // come before insertion, as that count refers to the old items: with A, B, C and a report of
    // position 1, removed 2, added 1, B and C go and the new object follows A.
    static void changed(GListModel* model, guint position, guint removed, guint added, gpointer data) {
        auto* m = static_cast<Mirror*>(data);
        m->reports++;
        std::vector<GObject*> fresh;
        for (guint i = 0; i < added; i++) {
            auto item = adopt(static_cast<GObject*>(g_list_model_get_item(model, position + i)));
            fresh.push_back(item.get());
        }
        m->items.erase(m->items.begin() + position, m->items.begin() + position + removed);
        m->items.insert(m->items.begin() + position, fresh.begin(), fresh.end());
    }
};

// Checks the list against the plain filter: its length, each position's listed row and values.
void check(Rows* rows, GListModel* listing, const std::string& search, const Mirror& mirror) {
    std::vector<guint> want = expected(listing, search);
    GListModel* model = G_LIST_MODEL(rows);
    // The lengths are asserted rather than expected because the loop below indexes both the wanted
    // positions and the mirror by the same i. A failed assertion leaves only this function; the
    // calling test goes on.
    ASSERT_EQ(g_list_model_get_n_items(model), want.size()) << "search \"" << search << "\"";
    ASSERT_EQ(mirror.items.size(), want.size()) << "search \"" << search << "\"";
    for (guint i = 0; i < want.size(); i++) {
        auto item = adopt(static_cast<Row*>(g_list_model_get_item(model, i)));
        auto listed = adopt(static_cast<Row*>(g_list_model_get_item(listing, want[i])));
        // Fetching a position again must give the very object the mirror recorded, which also
        // shows that no replacement of a row object went unreported.
        EXPECT_EQ(G_OBJECT(item.get()), mirror.items[i]) << "position " << i;
        // The vectors hold addresses, so a shown row must carry the listing's own value objects;
        // copies with equal text would fail.
        EXPECT_EQ(values_of(item.get()), values_of(listed.get())) << "search \"" << search << "\" position " << i;
        // The index is checked both ways, from position to listing and from row object to listing.
        // For listed rows alpha, beta, aleph under "ph", position 1 must give 2.
        EXPECT_EQ(corvane_interface_objects_explorer_rows_listed_index_at(rows, i), want[i]);
        EXPECT_EQ(corvane_interface_objects_explorer_rows_listed_index_of(rows, item.get()), want[i]);
    }
}

// The words are chosen to overlap: "tab" and "Tab" differ only in case, "é" is also the tail of
// "a\xc3\xa9", and the empty word leaves names that are little more than their number.
const char* const kWords[] = {"tab", "Tab", "alpha", "é", "日本", "ß", "a\xc3\xa9", "x_1", "", "it's", "NULL"};

Ref<GListStore> make_listing(std::mt19937& random, guint count) {
    auto store = adopt(g_list_store_new(CORVANE_PROVIDERS_CONTRACTS_TYPE_ROW_MODEL));
    std::uniform_int_distribution<size_t> word(0, G_N_ELEMENTS(kWords) - 1);
    // One draw in six gives a null comment.
    std::uniform_int_distribution<int> coin(0, 5);
    for (guint i = 0; i < count; i++) {
        std::string name = std::string(kWords[word(random)]) + kWords[word(random)] + std::to_string(i);
        std::string owner = kWords[word(random)];
        const char* comment = coin(random) == 0 ? nullptr : kWords[word(random)];
        // Digits can match in two values: row 2 carries the number 14 and row 14 has a name ending
        // in 14, so a search for "14" must keep both. The store takes its own reference, so the
        // temporary row may go at the end of the statement.
        g_list_store_append(store.get(), make_row({name.c_str(), owner.c_str(), comment}, gint(i * 7)).get());
    }
    return store;
}

}  // namespace

TEST(ExplorerRows, ShowTheRowsAPlainFilterKeepsThroughVariedSearches) {
    // The fixed seed repeats the same listing and searches on each run with a given standard
    // library, so a failure can be reproduced.
    std::mt19937 random(26);
    auto listing = make_listing(random, 400);
    auto rows = adopt(corvane_interface_objects_explorer_rows_new());
    Mirror mirror;
    // Connected before the source is set, so that the empty mirror also receives the report of the
    // first 400 rows; connected later, it would never match the list's length.
    g_signal_connect(rows.get(), "items-changed", G_CALLBACK(Mirror::changed), &mirror);
    corvane_interface_objects_explorer_rows_set_source(rows.get(), G_LIST_MODEL(listing.get()), "");
    check(rows.get(), G_LIST_MODEL(listing.get()), "", mirror);
    // Part of the texts read ahead; the first search reads the rest.
    EXPECT_TRUE(corvane_interface_objects_explorer_rows_prepare(rows.get(), 150));
    EXPECT_TRUE(corvane_interface_objects_explorer_rows_prepare(rows.get(), 150));

    // Typing, erasing and replacing: narrowing, widening, unrelated texts, digits of the numbers,
    // texts across two values (never found), multi-byte texts and their parts.
    std::vector<std::string> searches = {"t", "ta", "tab", "tab1", "tab", "Ta", "a", "é", "\xc3", "日", "日本", "alpha",
                                         "alphatab", "x_", "x_1", "1", "12", "14", "7", "it's", "NULL", "s1", "", "ß",
                                         "nothing at all", "ab", "b"};
    std::uniform_int_distribution<size_t> pick(0, G_N_ELEMENTS(kWords) - 1);
    std::uniform_int_distribution<int> digit(0, 9);
    std::string typed;
    for (int i = 0; i < 60; i++) {  // random typing: a character more, one less, or a new word
        // Of the ten draws, 0 to 4 add a digit, 5 and 6 erase, and 7 to 9 start a new word, as
        // does an erase with nothing typed. Erasing removes one byte, not one character, so "é"
        // becomes "\xc3" and incomplete UTF-8 reaches the search too.
        int what = digit(random);
        if (what < 5) typed += char('0' + digit(random));
        else if (what < 7 && !typed.empty()) typed.pop_back();
        else typed = kWords[pick(random)];
        searches.push_back(typed);
    }
    std::uniform_int_distribution<int> coin(0, 1);
    for (const auto& search : searches) {
        // The row objects at the positions that stay, as they were.
        std::vector<GObject*> before = mirror.items;
        bool whole = coin(random) == 1;
        guint reports = mirror.reports;
        corvane_interface_objects_explorer_rows_set_search(rows.get(), search.c_str(), whole);
        check(rows.get(), G_LIST_MODEL(listing.get()), search, mirror);
        // Only positions present both before and after are compared: going from 400 rows to 30
        // checks the first 30, and going back checks those same 30. The objects must stay even
        // though the values they show may be entirely different.
        size_t kept = std::min(before.size(), mirror.items.size());
        for (size_t i = 0; i < kept; i++) ASSERT_EQ(before[i], mirror.items[i]) << "search \"" << search << "\" position " << i;
        EXPECT_LE(mirror.reports - reports, 1u);
        // With the flag off, an unchanged length must bring no report at all, even if other rows
        // now match. A view has to notice such a change by the revision of the row objects, which
        // the next test covers.
        if (!whole && before.size() == mirror.items.size()) {
            EXPECT_EQ(mirror.reports, reports) << search;
        }
    }
}

TEST(ExplorerRows, ARowTakingOtherValuesChangesItsRevision) {
    auto listing = adopt(g_list_store_new(CORVANE_PROVIDERS_CONTRACTS_TYPE_ROW_MODEL));
    for (const char* name : {"alpha", "beta", "gamma", "delta"}) g_list_store_append(listing.get(), make_row({name}, 1).get());
    auto rows = adopt(corvane_interface_objects_explorer_rows_new());
    corvane_interface_objects_explorer_rows_set_source(rows.get(), G_LIST_MODEL(listing.get()), "");
    // Both row objects are held through all the searches below, which works because a position
    // keeps its object while its values are replaced.
    auto first = adopt(static_cast<GObject*>(g_list_model_get_item(G_LIST_MODEL(rows.get()), 0)));
    auto second = adopt(static_cast<GObject*>(g_list_model_get_item(G_LIST_MODEL(rows.get()), 1)));
    guint r1 = corvane_interface_objects_explorer_rows_revision_of(first.get());
    guint r2 = corvane_interface_objects_explorer_rows_revision_of(second.get());
    EXPECT_NE(r1, 0u);
    // Zero is the answer for an object that is not one of the list's rows, here the listing
    // itself, so a real row's revision must never be zero.
    EXPECT_EQ(corvane_interface_objects_explorer_rows_revision_of(G_OBJECT(listing.get())), 0u);
    // "ta": beta and delta; the first position now shows beta, the second delta.
    EXPECT_TRUE(corvane_interface_objects_explorer_rows_set_search(rows.get(), "ta", FALSE));
    EXPECT_NE(corvane_interface_objects_explorer_rows_revision_of(first.get()), r1);
    EXPECT_NE(corvane_interface_objects_explorer_rows_revision_of(second.get()), r2);
    // The later checks compare with the revisions for beta and delta, not with those of the
    // unfiltered list.
    r1 = corvane_interface_objects_explorer_rows_revision_of(first.get());
    r2 = corvane_interface_objects_explorer_rows_revision_of(second.get());
    // "t" keeps the same rows: nothing changes.
    EXPECT_FALSE(corvane_interface_objects_explorer_rows_set_search(rows.get(), "t", FALSE));
    EXPECT_EQ(corvane_interface_objects_explorer_rows_revision_of(first.get()), r1);
    // "l": alpha and delta; the second position keeps delta and its revision.
    EXPECT_TRUE(corvane_interface_objects_explorer_rows_set_search(rows.get(), "l", FALSE));
    // The first position goes from beta back to alpha, the row it showed at the start; the
    // revision must still differ from the one it had for beta.
    EXPECT_NE(corvane_interface_objects_explorer_rows_revision_of(first.get()), r1);
    EXPECT_EQ(corvane_interface_objects_explorer_rows_revision_of(second.get()), r2);
}

TEST(ExplorerRows, AChangedListingIsReadAgainUnderTheSearch) {
    auto listing = adopt(g_list_store_new(CORVANE_PROVIDERS_CONTRACTS_TYPE_ROW_MODEL));
    for (const char* name : {"alpha", "beta"}) g_list_store_append(listing.get(), make_row({name}, 1).get());
    auto rows = adopt(corvane_interface_objects_explorer_rows_new());
    Mirror mirror;
    g_signal_connect(rows.get(), "items-changed", G_CALLBACK(Mirror::changed), &mirror);
    corvane_interface_objects_explorer_rows_set_source(rows.get(), G_LIST_MODEL(listing.get()), "ph");
    check(rows.get(), G_LIST_MODEL(listing.get()), "ph", mirror);
    // The source was set with a search already in place, so the texts have been read for it and
    // nothing is left to read ahead.
    EXPECT_FALSE(corvane_interface_objects_explorer_rows_prepare(rows.get(), 10));
    g_list_store_append(listing.get(), make_row({"aleph"}, 2).get());
    EXPECT_FALSE(corvane_interface_objects_explorer_rows_prepare(rows.get(), 1));  // read anew under the search
    check(rows.get(), G_LIST_MODEL(listing.get()), "ph", mirror);
    // Removing alpha leaves beta and aleph, so aleph's listed index falls from 2 to 1. The check
    // follows at once, with no main loop turn in between, so the list must be up to date by the
    // time it is read.
    g_list_store_remove(listing.get(), 0);
    check(rows.get(), G_LIST_MODEL(listing.get()), "ph", mirror);
    // A null source empties the list, and the removal has to be reported as well, or the mirror
    // would keep its old row.
    corvane_interface_objects_explorer_rows_set_source(rows.get(), nullptr, "ph");
    EXPECT_EQ(g_list_model_get_n_items(G_LIST_MODEL(rows.get())), 0u);
    EXPECT_TRUE(mirror.items.empty());
}
