// The table pages' frame: detail widgets that write into the row attached to them, numbers read from
// entries, and the table a page keeps for its dialogs.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <json-glib/json-glib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Brennic/Meta/meta_check.hpp"
#include "Brennic/Meta/meta_column.hpp"
#include "Brennic/Meta/meta_exclude.hpp"
#include "Common/ref.hpp"
#include "Interface/Objects/Table/PostgreSQL/table_page_frame.hpp"
#include "Interface/Objects/comment_page.hpp"

using namespace corvane;
namespace frame = corvane::ui::table_page;

namespace {

// Exercises the helpers behind the table pages without a server, on real GTK widgets and GObject
// rows that are never put in a window. A page, a widget and a property name are tied together
// first, then a row is attached, and from then on an edit travels from the widget into the row and
// on to the page's dirty state and "changed" signal. The remaining tests cover the page's link to
// its table, the cutting of element lists and word sets, and the merge of freshly read rows into
// the ones already shown.
#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)

// A comment page serves as the host, since the helpers tested here need only the base work page.
// The address of `changes` is both the handler's data and the key by which the handler is found
// again, so the fixture must not be copied or moved while connected.
struct FrameFixture {
    Ref<CorvaneInterfaceObjectsWorkPage> page;
    int changes = 0;
    FrameFixture() {
        // A new widget carries a floating reference; sinking it first gives `adopt` a real one to
        // own, as no parent container will take it.
        page = adopt(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(g_object_ref_sink(corvane_interface_objects_comment_page_new())));
        g_signal_connect(page.get(), "changed", G_CALLBACK(+[](GObject*, gpointer d) { ++*static_cast<int*>(d); }), &changes);
    }
    // The handler writes through a raw pointer to `changes`, so it is removed before the members
    // go, in case the page still emits while it is released or is held elsewhere.
    ~FrameFixture() { g_signal_handlers_disconnect_matched(page.get(), G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &changes); }
    bool dirty() const { return corvane_interface_objects_work_page_get_dirty(page.get()); }
};

// Keeps a widget alive without a parent by turning its floating reference into an owned one. The
// cast is not checked at run time, so T must match the widget's real class.
template <typename T> Ref<T> sunk(GtkWidget* w) { return adopt(reinterpret_cast<T*>(g_object_ref_sink(w))); }

Ref<CorvaneBrennicMetaModelMetaExclude> exclusion(const char* where, const char* space) {
    auto x = adopt(corvane_brennic_meta_model_meta_exclude_new());
    corvane_brennic_meta_model_meta_exclude_set_where(x.get(), where);
    corvane_brennic_meta_model_meta_exclude_set_table_space(x.get(), space);
    return x;
}

}  // namespace

TEST(TablePageFrame, DetailWidgetsShowTheirRowAndWriteOnlyEdits) {
    FrameFixture f;
    auto entry = sunk<GtkWidget>(gtk_entry_new());
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    auto spaces = adopt(gtk_list_store_new(1, G_TYPE_STRING));
    // Position -1 appends, and the last -1 ends the column list. "fast_disk" and "slow_disk" are
    // left out on purpose, to act as values the list does not know.
    for (const char* s : {"", "pg_default"}) gtk_list_store_insert_with_values(spaces.get(), nullptr, -1, 0, s, -1);
    auto combo = sunk<GtkWidget>(gtk_combo_box_text_new_with_entry());
    gtk_combo_box_set_model(GTK_COMBO_BOX(combo.get()), GTK_TREE_MODEL(spaces.get()));
    // With column 0 as the ID column the entry's text is its own ID, so the active ID can be
    // compared with the stored string directly.
    gtk_combo_box_set_id_column(GTK_COMBO_BOX(combo.get()), 0);
    GtkEditable* combo_entry = GTK_EDITABLE(gtk_combo_box_get_child(GTK_COMBO_BOX(combo.get())));
    G_GNUC_END_IGNORE_DEPRECATIONS
    frame::connect_detail(f.page.get(), entry.get(), "where");
    // Without a fourth argument the combo stores the text of its entry, which is why "slow_disk"
    // reaches the row further down although it is not in the list.
    frame::connect_detail(f.page.get(), combo.get(), "table-space");
    auto a = exclusion("a > 0", "pg_default");
    auto b = exclusion("", "fast_disk");
    // The class a row must have for `show_detail` to attach it; it stays the same when a row of
    // another class is passed later.
    const GType type = CORVANE_BRENNIC_META_MODEL_TYPE_META_EXCLUDE;

    frame::show_detail(f.page.get(), G_OBJECT(a.get()), type, {entry.get(), combo.get()});
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(entry.get())), "a > 0");
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    EXPECT_STREQ(gtk_combo_box_get_active_id(GTK_COMBO_BOX(combo.get())), "pg_default");
    G_GNUC_END_IGNORE_DEPRECATIONS
    EXPECT_EQ(frame::attached(entry.get()), G_OBJECT(a.get()));

    // A value outside the list is shown as typed, and showing another row writes nothing anywhere.
    frame::show_detail(f.page.get(), G_OBJECT(b.get()), type, {entry.get(), combo.get()});
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(entry.get())), "");
    EXPECT_STREQ(gtk_editable_get_text(combo_entry), "fast_disk");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_exclude_get_where(a.get()), "a > 0");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_exclude_get_table_space(a.get()), "pg_default");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_exclude_get_table_space(b.get()), "fast_disk");
    // Both widgets have changed their text by now, from "a > 0" to "" and from "pg_default" to
    // "fast_disk". A count of 0 shows that filling them is kept apart from editing them.
    EXPECT_EQ(f.changes, 0);
    EXPECT_FALSE(f.dirty());

    // An edit writes into the row shown, once.
    int pos = 0;
    // One character inserted into an empty entry is a single change, so the count can be exact.
    // Setting the whole text deletes and then inserts, which can signal more than once.
    gtk_editable_insert_text(GTK_EDITABLE(entry.get()), "b", 1, &pos);
    EXPECT_STREQ(corvane_brennic_meta_model_meta_exclude_get_where(b.get()), "b");
    EXPECT_EQ(f.changes, 1);
    EXPECT_TRUE(f.dirty());
    gtk_editable_set_text(combo_entry, "slow_disk");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_exclude_get_table_space(b.get()), "slow_disk");

    // A row of another class clears the attachment: edits change no row but still count.
    auto check = adopt(corvane_brennic_meta_model_meta_check_new());
    // The row is a check while `type` still names the exclusion class, so the widgets must let go
    // of `b` rather than go on writing into it.
    frame::show_detail(f.page.get(), G_OBJECT(check.get()), type, {entry.get(), combo.get()});
    EXPECT_EQ(frame::attached(entry.get()), nullptr);
    int before = f.changes;
    gtk_editable_set_text(GTK_EDITABLE(entry.get()), "c");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_exclude_get_where(b.get()), "b");
    // Only growth is checked, because replacing the text may be reported as more than one change.
    EXPECT_GT(f.changes, before);

    // A combo that stores its list entry stores "" for typed text.
    auto deferrable = sunk<GtkWidget>(gtk_combo_box_text_new_with_entry());
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_combo_box_set_model(GTK_COMBO_BOX(deferrable.get()), GTK_TREE_MODEL(spaces.get()));
    gtk_combo_box_set_id_column(GTK_COMBO_BOX(deferrable.get()), 0);
    // In this mode the ID of the selected list entry is stored instead of the entry's text.
    frame::connect_detail(f.page.get(), deferrable.get(), "deferrable", frame::ComboValue::ActiveId);
    // "x" is not in the list, so the values read below can only have come from the combo.
    corvane_brennic_meta_model_meta_exclude_set_deferrable(a.get(), "x");
    frame::attach(deferrable.get(), G_OBJECT(a.get()));
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(deferrable.get()), "pg_default");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_exclude_get_deferrable(a.get()), "pg_default");
    // Typing text that was not picked from the list leaves the combo with no active entry and so
    // no ID. The row goes from "pg_default" to "", not to "typed".
    gtk_editable_set_text(GTK_EDITABLE(gtk_combo_box_get_child(GTK_COMBO_BOX(deferrable.get()))), "typed");
    G_GNUC_END_IGNORE_DEPRECATIONS
    EXPECT_STREQ(corvane_brennic_meta_model_meta_exclude_get_deferrable(a.get()), "");
}

TEST(TablePageFrame, NumbersAreStoredOnlyWhenTheyFit) {
    FrameFixture f;
    auto scale = sunk<GtkWidget>(gtk_entry_new());
    auto length = sunk<GtkWidget>(gtk_entry_new());
    frame::connect_detail(f.page.get(), scale.get(), "scale");
    frame::connect_detail(f.page.get(), length.get(), "length");
    auto column = adopt(corvane_brennic_meta_model_meta_column_new());
    corvane_brennic_meta_model_meta_column_set_scale(column.get(), 2);
    corvane_brennic_meta_model_meta_column_set_length(column.get(), 64);
    frame::show_detail(f.page.get(), G_OBJECT(column.get()), CORVANE_BRENNIC_META_MODEL_TYPE_META_COLUMN, {scale.get(), length.get()});
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(scale.get())), "2");
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(length.get())), "64");
    struct Case { const char* text; guint scale; };
    // The cases run in order on one column, and a refused text leaves the value before it. "12" is
    // stored, then "300", "-1", "abc", "" and "0x10" all leave 12; "255" is stored, and " 7"
    // leaves 255 because of its leading blank. Clearing the entry therefore does not reset the
    // scale to 0.
    const Case cases[] = {{"12", 12}, {"300", 12}, {"-1", 12}, {"abc", 12}, {"", 12}, {"0x10", 12}, {"255", 255}, {" 7", 255}};
    for (const auto& c : cases) {
        gtk_editable_set_text(GTK_EDITABLE(scale.get()), c.text);
        EXPECT_EQ(corvane_brennic_meta_model_meta_column_get_scale(column.get()), c.scale) << c.text;
    }
    // This is 2^64 - 1, the largest value the 64-bit length can hold; the next text is one more
    // and leaves the length at that maximum.
    gtk_editable_set_text(GTK_EDITABLE(length.get()), "18446744073709551615");
    EXPECT_EQ(corvane_brennic_meta_model_meta_column_get_length(column.get()), G_MAXUINT64);
    gtk_editable_set_text(GTK_EDITABLE(length.get()), "18446744073709551616");
    EXPECT_EQ(corvane_brennic_meta_model_meta_column_get_length(column.get()), G_MAXUINT64);
    EXPECT_TRUE(f.dirty()) << "text that is not stored still counts as an edit";
}

TEST(TablePageFrame, TheKeptTableIsNotHeld) {
    FrameFixture f;
    EXPECT_EQ(frame::kept_table(f.page.get()), nullptr);
    auto* table = corvane_brennic_meta_model_meta_table_new();
    frame::keep_table(f.page.get(), table);
    EXPECT_EQ(frame::kept_table(f.page.get()), table);
    // This drops the only reference. The page then answers null instead of a dangling pointer, so
    // callers must expect null, and whoever needs the table for longer has to hold it.
    g_object_unref(table);
    EXPECT_EQ(frame::kept_table(f.page.get()), nullptr);
}

// An element list is cut at the commas that stand between elements only; pieces keep their blanks.
TEST(TablePageFrame, ElementListsAreCutBetweenElementsOnly) {
    struct Case {
        const char* text;
        std::vector<std::string> elements;
    };
    // A comma inside parentheses or quotes does not cut. In "(a || ','), b" the first comma is
    // quoted and in parentheses, the second is outside both, which gives "(a || ',')" and " b".
    // Empty text has no elements at all, while a trailing comma leaves an empty last one.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a, b DESC", {"a", " b DESC"}},
        {"(coalesce(a, b)), c", {"(coalesce(a, b))", " c"}},
        {"\"x,y\" COLLATE \"C\", lower(d)", {"\"x,y\" COLLATE \"C\"", " lower(d)"}},
        {"(a || ','), b", {"(a || ',')", " b"}},
        {"a,", {"a", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(frame::split_elements(c.text), c.elements) << c.text;
}

// The words of an event set, read as the switches read them and written back without blanks.
TEST(TablePageFrame, WordSetsAreReadTrimmedAndWrittenBare) {
    // Commas and the word OR both separate, and the words come back in upper case.
    EXPECT_EQ(frame::words_of(" insert ,  Update OR delete"), (std::vector<std::string>{"INSERT", "UPDATE", "DELETE"}));
    EXPECT_EQ(frame::words_of(nullptr), std::vector<std::string>{});
    // The last argument is the state wanted, not a flip: false removes the word along with its
    // comma, and true on a word already there, in whatever case, adds no second one.
    EXPECT_EQ(frame::toggle_word("INSERT, UPDATE", "UPDATE", false), "INSERT");
    EXPECT_EQ(frame::toggle_word("INSERT", "insert", true), "INSERT");
    EXPECT_EQ(frame::toggle_word("", "TRUNCATE", true), "TRUNCATE");
}

namespace {

// Columns named by the letters of `names`, each of its own type.
Ref<GeeArrayList> columns_named(const std::string& names) {
    // The list takes its own reference to each column through the copy function, so the loop below
    // releases the one it created.
    auto list = adopt(gee_array_list_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_COLUMN, (GBoxedCopyFunc)g_object_ref, g_object_unref,
                                         nullptr, nullptr, nullptr));
    for (char c : names) {
        std::string name(1, c);
        auto* col = corvane_brennic_meta_model_meta_column_new_with_type(name.c_str(), CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32,
                                                                        c == 'x' ? "bigint" : "integer");
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(list.get()), col);
        g_object_unref(col);
    }
    return list;
}

// Turns a row's properties into compact text, so that two different objects can be compared by
// content. The node and the string both belong to the caller and are freed here.
std::string json_of(GObject* row) {
    JsonNode* node = json_gobject_serialize(row);
    gchar* text = json_to_string(node, FALSE);
    std::string out = text;
    g_free(text);
    json_node_unref(node);
    return out;
}

}  // namespace

// A page loaded again (after a save) shows what a page loaded afresh shows, and keeps the row
// objects at the start and the end that are alike, so that the view keeps their cells; the table's
// list then holds the rows the page shows.
TEST(TablePageFrame, LoadingAgainKeepsTheRowsThatAreAlike) {
    // For "abc" to "anbc", "a" matches from the start and "bc" from the end, so only "n" is new:
    // "k.kk". For "ab" to "ba" neither end matches, so both rows are new even though equal ones
    // existed.
    struct Case {
        const char* before;
        const char* after;
        const char* kept;  // per row after: 'k' the old object, '.' a new one
    } cases[] = {
        {"abcd", "abcd", "kkkk"}, {"abcd", "axcd", "k.kk"}, {"abc", "anbc", "k.kk"}, {"abc", "ac", "kk"},
        {"abc", "xyz", "..."},    {"abc", "", ""},          {"", "ab", ".."},       {"ab", "ba", ".."},
        {"aaa", "aa", "kk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
        FrameFixture f;
        auto store = adopt(g_list_store_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_COLUMN));
        // The selection model takes over the reference it is given, so an extra one is passed and
        // `store` stays valid for the checks.
        auto selection = adopt(gtk_multi_selection_new(G_LIST_MODEL(g_object_ref(store.get()))));
        const GType type = CORVANE_BRENNIC_META_MODEL_TYPE_META_COLUMN;
        auto first = columns_named(c.before);
        frame::load_rows(f.page.get(), selection.get(), first.get(), type);
        // Holding the old rows keeps their addresses from being reused by new objects; otherwise
        // the pointer comparison below could take a new row for a kept one.
        std::vector<Ref<GObject>> old;
        for (guint i = 0; i < g_list_model_get_n_items(G_LIST_MODEL(store.get())); i++)
            old.push_back(adopt(static_cast<GObject*>(g_list_model_get_item(G_LIST_MODEL(store.get()), i))));
        auto second = columns_named(c.after);
        // The expected content is recorded before the second load, because that load puts kept row
        // objects into `second`; read afterwards, the rows would be compared with themselves.
        std::vector<std::string> expected;
        for (gint i = 0; i < gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(second.get())); i++)
            expected.push_back(json_of(adopt(static_cast<GObject*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(second.get()), i))).get()));
        frame::load_rows(f.page.get(), selection.get(), second.get(), type);
        const guint n = g_list_model_get_n_items(G_LIST_MODEL(store.get()));
        // A wrong count ends the test here, since the loop below indexes `expected` and `c.kept`
        // by row.
        ASSERT_EQ(n, expected.size());
        EXPECT_FALSE(f.dirty());
        if (n > 0) {
            EXPECT_TRUE(gtk_selection_model_is_selected(GTK_SELECTION_MODEL(selection.get()), 0));
        }
        for (guint i = 0; i < n; i++) {
            SCOPED_TRACE(i);
            auto row = adopt(static_cast<GObject*>(g_list_model_get_item(G_LIST_MODEL(store.get()), i)));
            auto listed = adopt(static_cast<GObject*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(second.get()), gint(i))));
            EXPECT_EQ(json_of(row.get()), expected[i]);
            EXPECT_EQ(row.get(), listed.get()) << "the list holds the row the page shows";
            // Looks for the same object, not an equal one, anywhere among the old rows.
            bool kept = std::any_of(old.begin(), old.end(), [&](const Ref<GObject>& o) { return o.get() == row.get(); });
            EXPECT_EQ(kept, c.kept[i] == 'k');
        }
    }
}
