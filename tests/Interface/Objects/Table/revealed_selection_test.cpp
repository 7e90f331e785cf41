// What a table page's view shows of its selection: a loaded list shown step by step, always a true
// prefix of the page's rows as a view following the changes sees it, and all of it once the idle
// turns have run; selecting through it selects in the page's selection.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <random>
#include <vector>

#include "Common/ref.hpp"
#include "Interface/Objects/Table/PostgreSQL/revealed_selection.hpp"

using namespace corvane;

namespace {

// Stacks a list store, a GtkMultiSelection over it and the revealed selection over that, and
// replays each "items-changed" into `seen` as a list view would. Tests load or edit the store, let
// idle turns run, then compare three things: the mirror, what the revealed selection shows and the
// rows of the full selection. A wrong position or count in a signal therefore shows up even when
// the model itself reads correctly afterwards.
struct Fixture {
    Ref<GListStore> store = adopt(g_list_store_new(G_TYPE_OBJECT));
    GtkMultiSelection* selection;
    Ref<CorvaneInterfaceObjectsRevealedSelection> revealed;
    // Plain pointers without a reference: they are compared by address and never dereferenced, so
    // the mirror keeps no row alive.
    std::vector<GObject*> seen;  // what a view following the changes holds
    int next_id = 0;

    Fixture() {
        // gtk_multi_selection_new takes over the reference it is given, so the store is referenced
        // once more and `store` keeps its own.
        selection = gtk_multi_selection_new(G_LIST_MODEL(g_object_ref(store.get())));
        revealed = adopt(corvane_interface_objects_revealed_selection_new(GTK_SELECTION_MODEL(selection)));
        // Applies the change in the order GListModel defines: drop `removed` rows at `pos`, then
        // put the `added` ones there. With [a, b, c, d], pos 1, removed 2, added 1, the mirror
        // becomes [a, d] and then [a, x, d].
        g_signal_connect(revealed.get(), "items-changed", G_CALLBACK(+[](GListModel* model, guint pos, guint removed, guint added, Fixture* f) {
            // Erasing past the end of the vector would be undefined behaviour, so a signal that
            // removes more than was ever announced fails here. The assertion leaves the handler
            // only, not the test.
            ASSERT_LE(pos + removed, f->seen.size());
            f->seen.erase(f->seen.begin() + pos, f->seen.begin() + pos + removed);
            std::vector<GObject*> in;
            for (guint i = 0; i < added; i++) {
                auto item = adopt(static_cast<GObject*>(g_list_model_get_item(model, pos + i)));
                in.push_back(item.get());
            }
            f->seen.insert(f->seen.begin() + pos, in.begin(), in.end());
        }), this);
    }
    ~Fixture() {
        // The wrapper goes before the selection it was built on; `selection` is a bare pointer
        // whose one reference the fixture has to drop itself.
        revealed.reset();
        g_object_unref(selection);
    }
    // The signal handler holds the address of this fixture, and a copy would also release
    // `selection` a second time.
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    GListModel* shown() const { return G_LIST_MODEL(revealed.get()); }
    std::vector<GObject*> rows(GListModel* model) const {
        std::vector<GObject*> out;
        for (guint i = 0, n = g_list_model_get_n_items(model); i < n; i++) out.push_back(adopt(static_cast<GObject*>(g_list_model_get_item(model, i))).get());
        return out;
    }
    std::vector<Ref<GObject>> make(guint n) {
        std::vector<Ref<GObject>> out;
        for (guint i = 0; i < n; i++) {
            out.push_back(adopt(static_cast<GObject*>(g_object_new(G_TYPE_OBJECT, nullptr))));
            g_object_set_data(out.back().get(), "id", GINT_TO_POINTER(++next_id));
        }
        return out;
    }
    // Loads a list as a table page does.
    void load(guint n) {
        // These references last until the end of the call; the store takes its own in the splice,
        // so the rows outlive them.
        auto items = make(n);
        std::vector<gpointer> raw;
        for (auto& i : items) raw.push_back(i.get());
        // The begin and end calls bracket both the splice and the selecting of row 0, so the
        // replacement reaches the revealed selection as one load.
        corvane_interface_objects_revealed_selection_begin_replace(revealed.get());
        g_list_store_splice(store.get(), 0, g_list_model_get_n_items(G_LIST_MODEL(store.get())), raw.data(), guint(raw.size()));
        // An empty load has no row 0 to select. TRUE clears any other selection, which leaves row
        // 0 as the only selected row after a load.
        if (n) gtk_selection_model_select_item(GTK_SELECTION_MODEL(selection), 0, TRUE);
        corvane_interface_objects_revealed_selection_end_replace(revealed.get());
    }
    // What is shown is what the view holds, and the first rows of the page's.
    void check_prefix() const {
        auto all = rows(G_LIST_MODEL(selection)), part = rows(shown());
        ASSERT_EQ(seen, part);
        // Keeps the loop below inside `all`; a view showing more rows than the page has stops
        // here.
        ASSERT_LE(part.size(), all.size());
        for (size_t i = 0; i < part.size(); i++) ASSERT_EQ(part[i], all[i]) << "row " << i;
    }
    void settle() const {
        // FALSE makes each turn non-blocking and the count caps the loop, so a list that never
        // finishes ends in a failed comparison in the caller and not in a hang.
        for (int i = 0; i < 100000 && corvane_interface_objects_revealed_selection_get_pending(revealed.get()); i++)
            g_main_context_iteration(nullptr, FALSE);
    }
};

}  // namespace

TEST(RevealedSelection, ALargeListIsShownFirstRowsFirstThenWhole) {
    Fixture f;
    f.load(1600);
    guint first = g_list_model_get_n_items(f.shown());
    EXPECT_GT(first, 0u);
    EXPECT_LT(first, 100u) << "the first rows only";
    EXPECT_EQ(g_list_model_get_n_items(G_LIST_MODEL(f.selection)), 1600u) << "the page's selection holds every row at once";
    EXPECT_TRUE(gtk_selection_model_is_selected(GTK_SELECTION_MODEL(f.revealed.get()), 0));
    f.check_prefix();
    g_main_context_iteration(nullptr, FALSE);
    EXPECT_GT(g_list_model_get_n_items(f.shown()), first) << "an idle turn shows more";
    f.check_prefix();
    f.settle();
    EXPECT_EQ(g_list_model_get_n_items(f.shown()), 1600u);
    f.check_prefix();
    // Loaded again (after a save): the old rows go, the new ones come the same way.
    f.load(1000);
    // 1600 rows were shown just before; a count under 100 proves that the second load starts over
    // and does not swap 1000 rows in at once.
    EXPECT_LT(g_list_model_get_n_items(f.shown()), 100u);
    f.check_prefix();
    f.settle();
    EXPECT_EQ(f.rows(f.shown()), f.rows(G_LIST_MODEL(f.selection)));
}

TEST(RevealedSelection, ASmallListIsShownAtOnceAndFollowsEveryChange) {
    Fixture f;
    f.load(3);
    EXPECT_FALSE(corvane_interface_objects_revealed_selection_get_pending(f.revealed.get()));
    EXPECT_EQ(g_list_model_get_n_items(f.shown()), 3u);
    auto more = f.make(2);
    // With rows [a, b, c] and new rows x and y, the three edits give [a, x, b, c], then [a, x, b,
    // c, y], then [x, b, c, y]. No idle turn runs in between, so each one has to be passed on
    // directly.
    g_list_store_insert(f.store.get(), 1, more[0].get());
    g_list_store_append(f.store.get(), more[1].get());
    g_list_store_remove(f.store.get(), 0);
    f.check_prefix();
    EXPECT_EQ(f.rows(f.shown()), f.rows(G_LIST_MODEL(f.selection)));
    f.load(0);
    EXPECT_EQ(g_list_model_get_n_items(f.shown()), 0u);
    f.check_prefix();
}

// Edits while the list is still being shown (rows added, removed, pasted, a load again) never show
// the view anything but the page's first rows, and all of them in the end.
TEST(RevealedSelection, ChangesWhileShowingKeepThePrefix) {
    // The fixed seed gives the same operations on every run, so a failing round can be repeated.
    std::mt19937 random(34);
    for (int round = 0; round < 20; round++) {
        Fixture f;
        // Sizes run from 300 rows in round 0 to 1003 in round 19, so the edits meet lists at
        // different stages of being shown.
        f.load(300 + round * 37);
        for (int op = 0; op < 40; op++) {
            guint n = g_list_model_get_n_items(G_LIST_MODEL(f.store.get()));
            switch (random() % 6) {
            case 0: {
                auto rows = f.make(1 + random() % 3);
                std::vector<gpointer> raw;
                for (auto& r : rows) raw.push_back(r.get());
                // The remainder by n + 1 lets the insert position equal n, which appends; an empty
                // list can only take position 0.
                g_list_store_splice(f.store.get(), n ? guint(random() % (n + 1)) : 0, 0, raw.data(), guint(raw.size()));
                break;
            }
            case 1:
                if (n) g_list_store_remove(f.store.get(), guint(random() % n));
                break;
            case 2:
                if (n > 10) {
                    // `at` is at most n - 11 and at most 10 rows are removed, so the range ends
                    // inside the list. Zero new rows is possible too and makes this a plain
                    // removal.
                    guint at = guint(random() % (n - 10));
                    auto rows = f.make(random() % 4);
                    std::vector<gpointer> raw;
                    for (auto& r : rows) raw.push_back(r.get());
                    g_list_store_splice(f.store.get(), at, 1 + random() % 10, raw.data(), guint(raw.size()));
                }
                break;
            case 3: g_main_context_iteration(nullptr, FALSE); break;
            case 4:
                if (n) corvane_interface_objects_revealed_selection_show_through(f.revealed.get(), guint(random() % n));
                break;
            case 5:
                // Only one in eight of these draws loads again, so most edits fall on a list
                // already under way. A load of 0 rows can occur.
                if (random() % 8 == 0) f.load(random() % 400);
                break;
            }
            f.check_prefix();
            // An assertion in check_prefix returns from that function only; without this the loop
            // would go on after a failure.
            if (HasFatalFailure()) return;
        }
        f.settle();
        f.check_prefix();
        EXPECT_EQ(f.rows(f.shown()), f.rows(G_LIST_MODEL(f.selection))) << "round " << round;
    }
}

TEST(RevealedSelection, RowsRemovedBeyondWhatIsShownLeaveItFollowingLaterChanges) {
    Fixture f;
    f.load(100);
    guint limit = g_list_model_get_n_items(f.shown());
    ASSERT_LT(limit, 100u);
    // Removes just the rows not shown yet, for example 60 to 99 if 60 are shown. The view's rows
    // stay the same, yet nothing is left to wait for, so pending has to end here.
    g_list_store_splice(f.store.get(), limit, 100 - limit, nullptr, 0);
    EXPECT_FALSE(corvane_interface_objects_revealed_selection_get_pending(f.revealed.get()));
    auto more = f.make(3);
    for (auto& row : more) g_list_store_append(f.store.get(), row.get());
    f.check_prefix();
    // The appended rows must be there without settle(): a limit left over from the load would
    // still hide them.
    EXPECT_EQ(f.rows(f.shown()), f.rows(G_LIST_MODEL(f.selection)));
}

TEST(RevealedSelection, SelectingThroughItSelectsThePagesRows) {
    Fixture f;
    f.load(500);
    auto* shown = GTK_SELECTION_MODEL(f.revealed.get());
    auto* page = GTK_SELECTION_MODEL(f.selection);
    std::vector<std::pair<guint, guint>> changes;
    g_signal_connect(shown, "selection-changed", G_CALLBACK(+[](GtkSelectionModel*, guint pos, guint n, std::vector<std::pair<guint, guint>>* out) {
        out->push_back({pos, n});
    }), &changes);
    gtk_selection_model_select_item(shown, 2, TRUE);
    EXPECT_TRUE(gtk_selection_model_is_selected(page, 2));
    // load() had selected row 0; the exclusive select at row 2 must clear that in the page's
    // selection as well.
    EXPECT_FALSE(gtk_selection_model_is_selected(page, 0));
    EXPECT_FALSE(changes.empty());
    // Position 5 and count 3 cover rows 5 to 7; FALSE keeps row 2 selected.
    gtk_selection_model_select_range(shown, 5, 3, FALSE);
    for (guint i : {2u, 5u, 6u, 7u}) EXPECT_TRUE(gtk_selection_model_is_selected(shown, i)) << i;
    // A row the view does not show yet is selected in the page, and shown selected when it comes.
    changes.clear();
    gtk_selection_model_select_item(page, 400, FALSE);
    for (auto [pos, n] : changes) EXPECT_LE(pos + n, g_list_model_get_n_items(f.shown())) << "only rows shown are reported";
    corvane_interface_objects_revealed_selection_show_through(f.revealed.get(), 400);
    // Row 400 counts from zero, so showing it takes at least 401 rows.
    EXPECT_GE(g_list_model_get_n_items(f.shown()), 401u);
    EXPECT_TRUE(gtk_selection_model_is_selected(shown, 400));
    f.check_prefix();
    gtk_selection_model_unselect_all(shown);
    // The returned bitset carries a reference that the caller has to release.
    GtkBitset* left = gtk_selection_model_get_selection(page);
    EXPECT_TRUE(gtk_bitset_is_empty(left));
    gtk_bitset_unref(left);
}
