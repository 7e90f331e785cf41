#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "Interface/DataGrid/sort_model.hpp"
#include "Providers/Contracts/value_int64.hpp"
#include "tests/Interface/DataGrid/grid_test_support.hpp"

using namespace corvane;
using namespace corvane::test;
using namespace corvane::test::grid;

namespace {

constexpr auto kInt32 = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32;
constexpr auto kInt64 = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT64;
constexpr auto kString = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING;
constexpr auto kDouble = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DOUBLE;
constexpr auto kMoney = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_MONEY;
constexpr auto kJson = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_JSON;
constexpr auto kBoolean = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN;

CorvaneInterfaceDataGridSortModel* sort_model_of(View* view) {
    return CORVANE_INTERFACE_DATA_GRID_SORT_MODEL(gtk_multi_selection_get_model(selection_of(view)));
}

void settle(View* view) {
    ASSERT_TRUE(spin_until([&] { return !corvane_interface_data_grid_sort_model_get_pending(sort_model_of(view)); }, 30000));
}

}  // namespace

TEST(SortModel, SortsStoredTextsByTheKindOfTheirColumn) {
    Harness h;
    // Rows stay stored until they are shown; shown ones are read from their values (made here by the
    // value factory, so the texts are the factory's forms).
    auto model = stored_model({{"n", kInt32}, {"m", kMoney}, {"j", kJson}, {"b", kBoolean}, {"d", kDouble}},
                              {{"10", "1200.00", "{\"b\":1}", "true", "1e3"},
                               {"9", "-3.50", "{\"a\":2}", "false", "NaN"},
                               {std::nullopt, "20.00", "[]", std::nullopt, "-Infinity"},
                               {"100", "3.00", "{\"c\":0}", "true", "2.5"}});
    h.load(model.get());
    auto order = [&](guint column, GtkSortType type = GTK_SORT_ASCENDING) {
        h.sort_by(column, type);
        settle(h.view);
        std::vector<std::string> ids;
        for (guint i = 0; i < g_list_model_get_n_items(h.shown()); ++i)
            ids.push_back(std::to_string(corvane_interface_data_grid_sort_model_get_source_position(sort_model_of(h.view), i)));
        return ids;
    };
    EXPECT_EQ(order(0), (std::vector<std::string>{"2", "1", "0", "3"}));  // NULL first
    EXPECT_EQ(order(0, GTK_SORT_DESCENDING), (std::vector<std::string>{"3", "0", "1", "2"}));
    EXPECT_EQ(order(1), (std::vector<std::string>{"1", "3", "2", "0"}));  // numerically, not by text
    EXPECT_EQ(order(2), (std::vector<std::string>{"2", "1", "0", "3"}));  // json sorts as text
    EXPECT_EQ(order(3), (std::vector<std::string>{"2", "1", "0", "3"}));  // NULL, f, t, t
    EXPECT_EQ(order(4), (std::vector<std::string>{"2", "3", "0", "1"}));  // -inf, 2.5, 1000, NaN last
}

TEST(SortModel, KeepsItsOrderWhileRowsComeAndGo) {
    Harness h(true, "cache");
    auto model = model_of({{"id", kInt32}, {"name", kString}}, {{"30", "c"}, {"10", "a"}, {"20", "b"}});
    h.load(model.get());
    h.sort_by(0);
    settle(h.view);
    ASSERT_EQ(column_texts(h.shown(), 1), (std::vector<std::string>{"a", "b", "c"}));

    corvane_interface_data_grid_istorable_append(h.store());  // no id yet (NULL): goes first
    EXPECT_EQ(column_texts(h.shown(), 0), (std::vector<std::string>{"<null>", "10", "20", "30"}));
    auto c = item(G_LIST_MODEL(model.get()), 0);
    corvane_interface_data_grid_istorable_edit(h.store(), c.get());
    corvane_interface_data_grid_istorable_update(h.store(), c.get(), 0, kInt32, "5");
    corvane_interface_data_grid_istorable_update_direct(h.store(), c.get());
    EXPECT_EQ(column_texts(h.shown(), 1), (std::vector<std::string>{"<null>", "c", "a", "b"}));
    corvane_interface_data_grid_istorable_delete(h.store(), 2);  // a
    EXPECT_EQ(column_texts(h.shown(), 1), (std::vector<std::string>{"<null>", "c", "b"}));
    EXPECT_EQ(column_texts(G_LIST_MODEL(model.get()), 1), (std::vector<std::string>{"c", "b", "<null>"}));
}

TEST(SortModel, SeveralSortColumnsInTheirOrder) {
    Harness h;
    auto model = model_of({{"group", kInt32}, {"name", kString}},
                          {{"2", "b"}, {"1", "b"}, {"2", "a"}, {"1", "a"}});
    h.load(model.get());
    // A header clicked after another sorts first and keeps the earlier one for ties: the column
    // view's sorter then compares like this multi-sorter of the two column sorters.
    GListModel* columns = gtk_column_view_get_columns(grid_of(h.view));
    auto sorter_of = [&](guint i) {
        auto c = adopt(static_cast<GtkColumnViewColumn*>(g_list_model_get_item(columns, i)));
        return GTK_SORTER(g_object_ref(gtk_column_view_column_get_sorter(c.get())));
    };
    auto by_name_then_group = adopt(gtk_multi_sorter_new());
    gtk_multi_sorter_append(by_name_then_group.get(), sorter_of(1));
    gtk_multi_sorter_append(by_name_then_group.get(), sorter_of(0));
    auto sorted = adopt(corvane_interface_data_grid_sort_model_new(G_LIST_MODEL(model.get()), GTK_SORTER(by_name_then_group.get())));
    std::vector<std::string> shown;
    for (guint i = 0; i < 4; ++i) {
        auto row = item(G_LIST_MODEL(sorted.get()), i);
        shown.push_back(text_at(row.get(), 1) + text_at(row.get(), 0));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"a1", "a2", "b1", "b2"}));
}

TEST(SortModel, LargeModelsSortOnAWorkerWithoutMakingRows) {
    Harness h;
    const int n = 50000;
    std::vector<std::vector<std::optional<std::string>>> rows;
    std::vector<gint64> keys;
    guint64 seed = 42;
    for (int i = 0; i < n; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        gint64 k = gint64(seed >> 40) - 8000000;
        keys.push_back(k);
        rows.push_back({std::to_string(k), "r" + std::to_string(i)});
    }
    auto model = stored_model({{"k", kInt64}, {"name", kString}}, rows);
    h.load(model.get());
    settle(h.view);
    ASSERT_EQ(g_list_model_get_n_items(h.shown()), guint(n));
    h.sort_by(0);
    EXPECT_TRUE(corvane_interface_data_grid_sort_model_get_pending(sort_model_of(h.view)));
    settle(h.view);
    std::vector<guint> expected(n);
    std::iota(expected.begin(), expected.end(), 0u);
    std::stable_sort(expected.begin(), expected.end(), [&](guint a, guint b) { return keys[a] < keys[b]; });
    auto* sorted = sort_model_of(h.view);
    for (int i = 0; i < n; i += 997)
        ASSERT_EQ(corvane_interface_data_grid_sort_model_get_source_position(sorted, guint(i)), expected[i]) << i;
    // Rows are made for what is shown, not for the whole result.
    corvane::dravon::CellSpan span;
    guint still_stored = 0;
    for (int i = 0; i < n; ++i) still_stored += corvane::dravon::table_model_peek_raw(model.get(), guint(i), 0, &span);
    EXPECT_GT(still_stored, guint(n - 1000));
}

TEST(SortModel, ANewListIsShownInStepsAndThenWhole) {
    Harness h;
    std::vector<std::vector<std::optional<std::string>>> rows;
    for (int i = 0; i < 300; ++i) rows.push_back({std::to_string(i)});
    auto model = stored_model({{"id", kInt32}}, rows);
    corvane_interface_data_grid_data_grid_view_load(h.view, model.get());
    EXPECT_LT(g_list_model_get_n_items(h.shown()), 300u);
    EXPECT_TRUE(corvane_interface_data_grid_sort_model_get_pending(sort_model_of(h.view)));
    // A change of the model meanwhile reaches the views correctly.
    corvane_providers_contracts_table_model_delete(model.get(), item(G_LIST_MODEL(model.get()), 0).get());
    settle(h.view);
    EXPECT_EQ(g_list_model_get_n_items(h.shown()), 299u);
    EXPECT_EQ(text_at(item(h.shown(), 0).get(), 0), "1");
    EXPECT_EQ(text_at(item(h.shown(), 298).get(), 0), "299");
}

TEST(SortModel, AnySorterOverAnyModel) {
    auto store = adopt(g_list_store_new(GTK_TYPE_STRING_OBJECT));
    for (const char* s : {"pear", "Apple", "fig"}) g_list_store_append(store.get(), adopt(gtk_string_object_new(s)).get());
    auto sorter = adopt(GTK_SORTER(gtk_string_sorter_new(gtk_property_expression_new(GTK_TYPE_STRING_OBJECT, nullptr, "string"))));
    auto sorted = adopt(corvane_interface_data_grid_sort_model_new(G_LIST_MODEL(store.get()), sorter.get()));
    auto text = [&](guint i) {
        auto o = adopt(static_cast<GtkStringObject*>(g_list_model_get_item(G_LIST_MODEL(sorted.get()), i)));
        return std::string(gtk_string_object_get_string(o.get()));
    };
    EXPECT_EQ(text(0), "Apple");
    EXPECT_EQ(text(2), "pear");
    g_list_store_append(store.get(), adopt(gtk_string_object_new("banana")).get());
    EXPECT_EQ(text(1), "banana");
    corvane_interface_data_grid_sort_model_set_sorter(sorted.get(), nullptr);
    EXPECT_EQ(text(0), "pear");
}

namespace {

// The sort order a user expects after clicking headers in turn: the last clicked column first, an
// unclicked column ascending and the first column clicked again turned, the columns clicked before
// breaking ties. Column and descending, the first deciding first.
using Keys = std::vector<std::pair<guint, bool>>;
Keys keys_after(const std::vector<guint>& clicks) {
    Keys keys;
    for (guint c : clicks) {
        if (!keys.empty() && keys.front().first == c) {
            keys.front().second = !keys.front().second;
            continue;
        }
        keys.erase(std::remove_if(keys.begin(), keys.end(), [&](const auto& k) { return k.first == c; }), keys.end());
        keys.insert(keys.begin(), {c, false});
    }
    return keys;
}

// A sorter that compares as the column view's own sorter does after those clicks: the grid's column
// sorters in that order, turned for a descending column. (GTK 4.8 sets only one column through its
// API; its header clicks build this.)
Ref<GtkSorter> header_sorter(View* view, const Keys& keys) {
    GListModel* columns = gtk_column_view_get_columns(grid_of(view));
    auto sorter = adopt(gtk_multi_sorter_new());
    for (const auto& [c, descending] : keys) {
        auto column = adopt(static_cast<GtkColumnViewColumn*>(g_list_model_get_item(columns, c)));
        GtkSorter* inner = GTK_SORTER(g_object_ref(gtk_column_view_column_get_sorter(column.get())));
        if (!descending) {
            gtk_multi_sorter_append(sorter.get(), inner);
            continue;
        }
        auto* turned = gtk_custom_sorter_new(
            [](gconstpointer a, gconstpointer b, gpointer inner) {
                return int(gtk_sorter_compare(GTK_SORTER(inner), (gpointer)b, (gpointer)a));
            },
            inner, g_object_unref);
        gtk_multi_sorter_append(sorter.get(), GTK_SORTER(turned));
    }
    return Ref<GtkSorter>::adopt(GTK_SORTER(sorter.release()));
}

// The expected order, worked out here from the columns' values, the model's order breaking ties.
template <typename Less>
std::vector<guint> expected_order(guint rows, const Keys& keys, Less less_in_column) {
    std::vector<guint> order(rows);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](guint a, guint b) {
        for (const auto& [c, descending] : keys) {
            if (less_in_column(c, a, b)) return !descending;
            if (less_in_column(c, b, a)) return descending;
        }
        return false;
    });
    return order;
}

std::vector<guint> shown_order(CorvaneInterfaceDataGridSortModel* sorted) {
    std::vector<guint> out;
    for (guint i = 0, n = g_list_model_get_n_items(G_LIST_MODEL(sorted)); i < n; ++i)
        out.push_back(corvane_interface_data_grid_sort_model_get_source_position(sorted, i));
    return out;
}

}  // namespace

// Header clicks in sequence, against an order worked out here: one column, a toggle, two and three
// columns, in the same and in opposite directions.
TEST(SortModel, HeaderClicksInSequence) {
    // g is unique; a and b repeat, so the columns clicked before decide among equal rows.
    std::vector<gint64> g, a;
    std::vector<std::string> b;
    std::vector<std::vector<std::optional<std::string>>> rows;
    for (int i = 1; i <= 12; ++i) {
        g.push_back(i);
        a.push_back(i % 3);
        b.push_back(std::string(1, char('p' + (i * 7) % 4)));
        rows.push_back({std::to_string(g.back()), std::to_string(a.back()), b.back()});
    }
    auto less = [&](guint column, guint x, guint y) {
        switch (column) {
        case 0: return g[x] < g[y];
        case 1: return a[x] < a[y];
        default: return b[x] < b[y];
        }
    };
    Harness h;
    auto model = stored_model({{"g", kInt64}, {"a", kInt32}, {"b", kString}}, rows);
    h.load(model.get());
    const std::vector<std::vector<guint>> sequences = {
        {0}, {0, 0}, {1}, {1, 1}, {1, 1, 1},
        {2, 0}, {2, 0, 0}, {2, 2, 0}, {2, 2, 0, 0},  // a text column, then a unique one, both ways
        {2, 1}, {2, 1, 1}, {2, 2, 1}, {2, 2, 1, 1},
        {1, 2}, {1, 2, 2}, {1, 1, 2}, {1, 1, 2, 2},
        {0, 2, 1}, {2, 1, 2}, {2, 1, 2, 2}, {0, 1, 1, 2, 2, 2}, {1, 1, 0, 2, 2},
    };
    for (const auto& clicks : sequences) {
        SCOPED_TRACE(testing::PrintToString(clicks));
        Keys keys = keys_after(clicks);
        auto sorted = adopt(corvane_interface_data_grid_sort_model_new(G_LIST_MODEL(model.get()), header_sorter(h.view, keys).get()));
        EXPECT_EQ(shown_order(sorted.get()), expected_order(guint(rows.size()), keys, less));
    }
}

// The same on a result too large to sort at once: the order is worked out on a worker.
TEST(SortModel, HeaderClicksOnALargeResult) {
    const guint n = 30000;
    std::vector<gint64> a;
    std::vector<std::string> b;
    std::vector<std::vector<std::optional<std::string>>> rows;
    for (guint i = 0; i < n; ++i) {
        a.push_back(gint64(i % 7));
        b.push_back("k" + std::to_string((i * 7919u) % 1000u));
        rows.push_back({std::to_string(a.back()), b.back()});
    }
    auto less = [&](guint column, guint x, guint y) { return column == 0 ? a[x] < a[y] : b[x] < b[y]; };
    Harness h;
    auto model = stored_model({{"a", kInt64}, {"b", kString}}, rows);
    h.load(model.get());
    for (const auto& clicks : std::vector<std::vector<guint>>{{1, 0, 0}, {0, 0, 1}}) {
        SCOPED_TRACE(testing::PrintToString(clicks));
        Keys keys = keys_after(clicks);
        auto sorted = adopt(corvane_interface_data_grid_sort_model_new(G_LIST_MODEL(model.get()), header_sorter(h.view, keys).get()));
        EXPECT_TRUE(corvane_interface_data_grid_sort_model_get_pending(sorted.get()));
        ASSERT_TRUE(spin_until([&] { return !corvane_interface_data_grid_sort_model_get_pending(sorted.get()); }, 30000));
        auto expected = expected_order(n, keys, less);
        auto shown = shown_order(sorted.get());
        ASSERT_EQ(shown.size(), expected.size());
        for (guint i = 0; i < n; i += 7) ASSERT_EQ(shown[i], expected[i]) << i;
    }
}

// A large sort reads rows still stored raw on a worker and rows made into objects on the main thread:
// edited values of made rows count, not the text they were stored with.
TEST(SortModel, LargeSortTakesEditedRowsByTheirValues) {
    Harness h;
    const int n = 30000;
    std::vector<std::vector<std::optional<std::string>>> rows;
    for (int i = 0; i < n; ++i) rows.push_back({std::to_string(1000 + i), "r" + std::to_string(i)});
    auto model = stored_model({{"k", kInt64}, {"name", kString}}, rows);
    // Rows deep in the result get new keys below every stored one, in reverse order of position.
    const guint edited[] = {29000, 17000, 5000};
    for (guint i = 0; i < 3; ++i) {
        auto row = adopt(static_cast<CorvaneProvidersContractsRowModel*>(g_list_model_get_item(G_LIST_MODEL(model.get()), edited[i])));
        auto value = adopt(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(corvane_providers_contracts_value_int64_new(gint64(i) - 10)));
        corvane_providers_contracts_row_model_set_value_at(row.get(), 0, value.get());
    }
    h.load(model.get());
    settle(h.view);
    h.sort_by(0);
    settle(h.view);
    auto* sorted = sort_model_of(h.view);
    EXPECT_EQ(corvane_interface_data_grid_sort_model_get_source_position(sorted, 0), 29000u);
    EXPECT_EQ(corvane_interface_data_grid_sort_model_get_source_position(sorted, 1), 17000u);
    EXPECT_EQ(corvane_interface_data_grid_sort_model_get_source_position(sorted, 2), 5000u);
    EXPECT_EQ(corvane_interface_data_grid_sort_model_get_source_position(sorted, 3), 0u);
    EXPECT_EQ(corvane_interface_data_grid_sort_model_get_source_position(sorted, guint(n - 1)), guint(n - 1));
}

// One column of a large result, each way, sorted on the worker: integers at both ends of their
// range, doubles with NaN, infinities and both zeros, texts that share long beginnings and differ
// in case or only after their eighth byte, against an order worked out here (equal keys in model
// order; NaN after every number; texts by the collation of their case-folded forms).
TEST(SortModel, OneColumnLargeSortsKeepTheirOrder) {
    const guint n = 24000;
    std::vector<gint64> ints;
    std::vector<double> doubles;
    std::vector<std::string> int_texts, double_texts, texts;
    const gint64 int_pool[] = {G_MININT64, G_MININT64 + 1, -1, 0, 1, 42, G_MAXINT64 - 1, G_MAXINT64};
    const char* double_pool[] = {"NaN", "Infinity", "-Infinity", "0", "-0", "1.5", "-1.5", "1e300", "-1e-300", "2.25"};
    const char* text_pool[] = {"prefix__a", "prefix__B", "PREFIX__a", "prefix__", "prefix_", "prefix__aa", "préfix__a",
                               "Prefix__b", "prefix__a ", "", "zz", "ZZ", "Zz", "prefix__é", "prefix__e", "prefix__E",
                               // keys sharing their first sixteen bytes
                               "a shared head of text b", "A shared head of text a", "a shared head of", "a shared head o",
                               "A SHARED HEAD OF TEXT", "a shared head of text bb", "a shared head of téxt"};
    std::vector<std::vector<std::optional<std::string>>> rows;
    guint64 seed = 7;
    for (guint i = 0; i < n; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        const guint r = guint(seed >> 33);
        ints.push_back(int_pool[r % G_N_ELEMENTS(int_pool)]);
        int_texts.push_back(std::to_string(ints.back()));
        double_texts.push_back(double_pool[(r / 8) % G_N_ELEMENTS(double_pool)]);
        doubles.push_back(g_ascii_strtod(double_texts.back() == "NaN" ? "nan" : double_texts.back() == "Infinity" ? "inf"
                                         : double_texts.back() == "-Infinity" ? "-inf" : double_texts.back().c_str(), nullptr));
        texts.push_back(std::string(text_pool[(r / 128) % G_N_ELEMENTS(text_pool)]) + (r % 5 == 0 ? std::to_string(r % 3) : ""));
        rows.push_back({int_texts.back(), double_texts.back(), texts.back()});
    }
    std::vector<std::string> folded;
    for (const auto& t : texts) {
        gchar* f = g_utf8_casefold(t.c_str(), -1);
        folded.emplace_back(f);
        g_free(f);
    }
    auto less = [&](guint column, guint x, guint y) {
        switch (column) {
        case 0: return ints[x] < ints[y];
        case 1: {
            const bool nx = std::isnan(doubles[x]), ny = std::isnan(doubles[y]);
            if (nx || ny) return !nx && ny;
            return doubles[x] < doubles[y];
        }
        default: return g_utf8_collate(folded[x].c_str(), folded[y].c_str()) < 0;
        }
    };
    Harness h;
    auto model = stored_model({{"i", kInt64}, {"d", kDouble}, {"t", kString}}, rows);
    h.load(model.get());
    for (guint column = 0; column < 3; ++column)
        for (bool descending : {false, true}) {
            SCOPED_TRACE("column " + std::to_string(column) + (descending ? " descending" : " ascending"));
            Keys keys{{column, descending}};
            auto sorted = adopt(corvane_interface_data_grid_sort_model_new(G_LIST_MODEL(model.get()), header_sorter(h.view, keys).get()));
            EXPECT_TRUE(corvane_interface_data_grid_sort_model_get_pending(sorted.get()));
            ASSERT_TRUE(spin_until([&] { return !corvane_interface_data_grid_sort_model_get_pending(sorted.get()); }, 30000));
            EXPECT_EQ(shown_order(sorted.get()), expected_order(n, keys, less));
        }
}

// Sorts `model` by each of its three columns (int8, double, text) both ways and compares the order
// shown with a plain stable sort by the expected keys; the rows of `nulls` (one list per column, may
// be empty) hold NULL there, which sorts before every value.
void expect_each_column_sorted(Harness& h, GListModel* model, const std::vector<gint64>& ints, const std::vector<double>& doubles,
                               const std::vector<std::string>& folded, const std::vector<std::vector<bool>>& nulls = {}) {
    auto less = [&](guint column, guint x, guint y) {
        if (column < nulls.size() && (nulls[column][x] || nulls[column][y])) return nulls[column][x] && !nulls[column][y];
        switch (column) {
        case 0: return ints[x] < ints[y];
        case 1: return doubles[x] < doubles[y];
        default: return g_utf8_collate(folded[x].c_str(), folded[y].c_str()) < 0;
        }
    };
    const guint n = guint(ints.size());
    for (guint column = 0; column < 3; ++column)
        for (bool descending : {false, true}) {
            SCOPED_TRACE("column " + std::to_string(column) + (descending ? " descending" : " ascending"));
            Keys keys{{column, descending}};
            auto sorted = adopt(corvane_interface_data_grid_sort_model_new(model, header_sorter(h.view, keys).get()));
            ASSERT_TRUE(spin_until([&] { return !corvane_interface_data_grid_sort_model_get_pending(sorted.get()); }, 30000));
            EXPECT_EQ(shown_order(sorted.get()), expected_order(n, keys, less));
        }
}

// The same with random values: integers over the whole range and over a few hundred, doubles of
// both signs, texts of up to forty characters from a small alphabet (long shared beginnings).
TEST(SortModel, OneColumnLargeSortsOfRandomValuesKeepTheirOrder) {
    const guint n = 30000;
    std::vector<gint64> ints;
    std::vector<double> doubles;
    std::vector<std::string> folded;
    std::vector<std::vector<std::optional<std::string>>> rows;
    guint64 seed = 11;
    auto next = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return seed ^ (seed >> 29);
    };
    for (guint i = 0; i < n; ++i) {
        const guint64 r = next();
        ints.push_back(r % 3 == 0 ? gint64(r) : gint64(r % 500) - 250);
        char number[64];
        g_ascii_formatd(number, sizeof number, "%.17g", double(gint64(next())) / double((r % 7) + 1) / 1e9);
        doubles.push_back(g_ascii_strtod(number, nullptr));
        std::string text;
        for (guint64 len = next() % 41, t = next(); text.size() < len; t = t / 5 ? t / 5 : next()) text.push_back("aAbB "[t % 5]);
        gchar* f = g_utf8_casefold(text.c_str(), -1);
        folded.emplace_back(f);
        g_free(f);
        rows.push_back({std::to_string(ints.back()), std::string(number), text});
    }
    Harness h;
    auto model = stored_model({{"i", kInt64}, {"d", kDouble}, {"t", kString}}, rows);
    h.load(model.get());
    expect_each_column_sorted(h, G_LIST_MODEL(model.get()), ints, doubles, folded);
}

// The same with NULLs (before every value of their column, a zero and an empty text too), multibyte texts,
// and rows made into objects before the sort mixed among the stored ones (their keys are read on the
// main thread, the others on the worker).
TEST(SortModel, OneColumnLargeSortsWithNullsAndMadeRowsKeepTheirOrder) {
    const guint n = 26000;
    std::vector<gint64> ints;
    std::vector<double> doubles;
    std::vector<std::string> folded;
    std::vector<std::vector<bool>> nulls(3);
    std::vector<std::vector<std::optional<std::string>>> rows;
    const char* words[] = {"straße", "Strasse", "ÉCOLE", "école", "ecole", "日本語", "日本", "ÿ", "y", "Ω", "ω", "a",
                           "long shared beginning of a text, ü", "long shared beginning of a text, u",
                           "long shared beginning of a text,", "LONG SHARED BEGINNING OF A TEXT, U"};
    guint64 seed = 23;
    auto next = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return seed ^ (seed >> 29);
    };
    for (guint i = 0; i < n; ++i) {
        const guint64 r = next();
        const bool null_int = r % 11 == 0, null_double = r % 13 == 0, null_text = r % 17 == 0;
        nulls[0].push_back(null_int);
        nulls[1].push_back(null_double);
        nulls[2].push_back(null_text);
        ints.push_back(null_int ? 0 : gint64(r % 300) - 150);
        doubles.push_back(null_double ? 0 : double(gint64(r % 2001) - 1000) / 8);
        const std::string text = null_text ? std::string() : std::string(words[(r / 7) % G_N_ELEMENTS(words)]) + std::to_string(r % 3);
        gchar* f = g_utf8_casefold(text.c_str(), -1);
        folded.emplace_back(f);
        g_free(f);
        char number[64];
        g_ascii_formatd(number, sizeof number, "%.17g", doubles.back());
        rows.push_back({null_int ? std::nullopt : std::optional<std::string>(std::to_string(ints.back())),
                        null_double ? std::nullopt : std::optional<std::string>(number),
                        null_text ? std::nullopt : std::optional<std::string>(text)});
    }
    Harness h;
    auto model = stored_model({{"i", kInt64}, {"d", kDouble}, {"t", kString}}, rows);
    for (guint i = 5; i < n; i += 97) g_object_unref(g_list_model_get_item(G_LIST_MODEL(model.get()), i));
    h.load(model.get());
    expect_each_column_sorted(h, G_LIST_MODEL(model.get()), ints, doubles, folded, nulls);
}

// A new order of a long list: the first change swaps every row shown for the first row only (letting
// go of the old rows' widgets is that turn's work), the rest of the first step follows before any
// frame is drawn, then the next steps; the view still ends at the top, in the new order.
TEST(SortModel, ALongListIsSwappedForOneRowAndTheFirstStepFollowsBeforeAFrame) {
    Harness h;
    const guint n = 3000;
    std::vector<std::vector<std::optional<std::string>>> rows;
    std::vector<gint64> keys;
    guint64 seed = 5;
    for (guint i = 0; i < n; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        keys.push_back(gint64(seed >> 44));
        rows.push_back({std::to_string(keys.back())});
    }
    auto model = stored_model({{"k", kInt64}}, rows);
    h.load(model.get());
    settle(h.view);
    GtkColumnView* grid = corvane_interface_data_grid_igridable_get_grid(CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(h.view));
    GtkAdjustment* adj = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(grid));
    ASSERT_TRUE(spin_until([&] { return gtk_adjustment_get_upper(adj) > 10 * gtk_adjustment_get_page_size(adj); }, 5000));
    gtk_adjustment_set_value(adj, gtk_adjustment_get_upper(adj) / 2);
    spin_for(50);
    ASSERT_GT(gtk_adjustment_get_value(adj), 0.0);

    struct Seen {
        std::vector<std::array<guint, 3>> changes;
        std::vector<guint> shown_at_frames;
        GListModel* sorted;
    } seen{{}, {}, G_LIST_MODEL(sort_model_of(h.view))};
    gulong changed = g_signal_connect(seen.sorted, "items-changed", G_CALLBACK(+[](GListModel*, guint pos, guint removed, guint added, Seen* s) {
        s->changes.push_back({pos, removed, added});
    }), &seen);
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(h.window));
    gulong layout = g_signal_connect(clock, "layout", G_CALLBACK(+[](GdkFrameClock*, Seen* s) {
        s->shown_at_frames.push_back(g_list_model_get_n_items(s->sorted));
    }), &seen);
    h.sort_by(0);
    settle(h.view);
    spin_for(50);
    g_signal_handler_disconnect(seen.sorted, changed);
    g_signal_handler_disconnect(clock, layout);

    ASSERT_GE(seen.changes.size(), 3u);
    EXPECT_EQ(seen.changes[0], (std::array<guint, 3>{0, n, 1}));
    EXPECT_EQ(seen.changes[1], (std::array<guint, 3>{1, 0, 31}));
    guint total = n;
    for (const auto& c : seen.changes) total = total - c[1] + c[2];
    EXPECT_EQ(total, n);
    EXPECT_FALSE(seen.shown_at_frames.empty());
    for (guint shown : seen.shown_at_frames) EXPECT_NE(shown, 1u);
    EXPECT_EQ(gtk_adjustment_get_value(adj), 0.0);
    std::vector<guint> expected(n);
    std::iota(expected.begin(), expected.end(), 0u);
    std::stable_sort(expected.begin(), expected.end(), [&](guint a, guint b) { return keys[a] < keys[b]; });
    EXPECT_EQ(shown_order(sort_model_of(h.view)), expected);
}

// The list view's cell widgets around the grid cells of a page let go of by a new page are not
// disposed in that change (they are held and disposed over the following turns), and none stays.
TEST(SortModel, TheCellWidgetsOfAPageLetGoOfAreDisposedAfterTheChange) {
    Harness h;
    std::vector<std::vector<std::optional<std::string>>> rows;
    for (int i = 0; i < 300; ++i) rows.push_back({std::to_string(i), "text " + std::to_string(i)});
    auto first = stored_model({{"id", kInt32}, {"t", kString}}, rows);
    corvane_interface_data_grid_data_grid_view_load(h.view, first.get());
    settle(h.view);
    spin_for(50);
    std::vector<GtkWidget*> holders;
    std::function<void(GtkWidget*)> collect = [&](GtkWidget* w) {
        if (CORVANE_INTERFACE_DATA_GRID_IS_GRID_CELL(w) && gtk_widget_get_parent(w)) holders.push_back(gtk_widget_get_parent(w));
        for (GtkWidget* c = gtk_widget_get_first_child(w); c; c = gtk_widget_get_next_sibling(c)) collect(c);
    };
    collect(GTK_WIDGET(grid_of(h.view)));
    ASSERT_GT(holders.size(), 40u);
    for (auto& w : holders) g_object_add_weak_pointer(G_OBJECT(w), reinterpret_cast<gpointer*>(&w));
    auto second = stored_model({{"id", kInt32}, {"t", kString}}, rows);
    corvane_interface_data_grid_data_grid_view_load(h.view, second.get());
    size_t alive = 0, shown = 0;
    for (GtkWidget* w : holders)
        if (w) {
            ++alive;
            if (gtk_widget_get_parent(w)) ++shown;
        }
    EXPECT_EQ(shown, 0u);
    EXPECT_EQ(alive, holders.size());
    settle(h.view);
    EXPECT_TRUE(spin_until([&] { return std::all_of(holders.begin(), holders.end(), [](GtkWidget* w) { return !w; }); }, 5000));
    for (auto& w : holders)
        if (w) g_object_remove_weak_pointer(G_OBJECT(w), reinterpret_cast<gpointer*>(&w));
}
