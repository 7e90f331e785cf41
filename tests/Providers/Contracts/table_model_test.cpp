/*
 * Tests the column, row, table and data set models through their C API, and then the bulk path,
 * where a table stores rows as raw text and turns one into objects when it is asked for. The first
 * part records items-changed emissions as (position, removed, added) and compares whole sequences.
 * The second fills tables with append_raw or through a RawRowBlock, announces the new rows with
 * bulk_commit and reads them back with peek_raw, cell_text or a snapshot, none of which makes row
 * objects. Fetching a row with item or from the rows list does make it, and from then on peek_raw
 * refuses that row, which is how the tests tell the two states apart.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Providers/Contracts/column_model.hpp"
#include "Providers/Contracts/data_set_model.hpp"
#include "Providers/Contracts/row_model.hpp"
#include "Providers/Contracts/table_model.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"
#include "Providers/Contracts/value_error.hpp"
#include "Providers/Contracts/value_null.hpp"

using namespace corvane;
using namespace corvane::dravon;

namespace {

using Triple = std::tuple<guint, guint, guint>;
using Table = CorvaneProvidersContractsTableModel;
using Row = CorvaneProvidersContractsRowModel;
using Value = CorvaneProvidersContractsValueObject;

// These values can be combined as bits: the version test below uses kInsert | kUpdate as one
// state.
constexpr auto kInitial = CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INITIAL;
constexpr auto kDelete = CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_DELETE;
constexpr auto kInsert = CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT;
constexpr auto kUpdate = CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_UPDATE;
constexpr auto kIdentical = CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_IDENTICAL;

// Records every items-changed of a list model.
struct Changes {
    std::vector<Triple> seen;
    // The handler keeps a pointer to this recorder, so it must not be copied or moved after it is
    // built. Whatever the model emitted earlier is not recorded, which lets a test fill a table
    // first and connect afterwards.
    explicit Changes(gpointer model) {
        on(model, "items-changed", [this](GListModel*, guint p, guint r, guint a) { seen.emplace_back(p, r, a); });
    }
    // Hands over what was recorded and leaves the list empty, so each check sees just the changes
    // since the previous one.
    std::vector<Triple> take() { return std::exchange(seen, {}); }
};

// The text form of such a value is "code:message", for example "0:b" for code 0 and message "b".
// Expected texts throughout the tests rely on this.
Ref<Value> error_value(int code, const char* message) {
    return adopt(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(corvane_providers_contracts_value_error_new(code, message)));
}

// Gives different markers for a missing object and for an object whose text is null, so that a
// failed comparison shows which it was. The value is only borrowed; the returned string is owned
// and freed by CString.
std::string text_of(Value* v) {
    if (!v) return "<none>";
    CString s(corvane_providers_contracts_value_object_to_string(v));
    return s ? s.get() : "<null>";
}

// A row holding one error value per text (an easy way to give rows distinct contents).
Ref<Row> row_of(std::initializer_list<const char*> texts, CorvaneProvidersContractsDataVersion version = kInitial) {
    auto row = adopt(corvane_providers_contracts_row_model_new());
    auto* values = GEE_ABSTRACT_COLLECTION(corvane_providers_contracts_row_model_get_values(row.get()));
    // The temporary value is released at the end of the statement, so the row lives on the
    // reference its list took.
    for (auto* t : texts) gee_abstract_collection_add(values, error_value(0, t).get());
    corvane_providers_contracts_row_model_set_version(row.get(), version);
    return row;
}

// Row i has a single cell whose text is "0:i", so a position can be recognised from the content:
// row 1 reads "0:1".
Ref<Table> table_with_rows(int n) {
    auto table = adopt(corvane_providers_contracts_table_model_new());
    for (int i = 0; i < n; ++i) {
        std::string t = std::to_string(i);
        corvane_providers_contracts_table_model_append(table.get(), row_of({t.c_str()}).get());
    }
    return table;
}

// g_list_model_get_item returns a new reference, which adopt takes over; past the end the result
// is empty. On a table with stored rows this call also makes the row object, and some tests call
// it for that effect and drop the result.
Ref<Row> item(gpointer model, guint i) { return adopt(static_cast<Row*>(g_list_model_get_item(G_LIST_MODEL(model), i))); }
guint n_items(gpointer model) { return g_list_model_get_n_items(G_LIST_MODEL(model)); }
int list_size(GeeArrayList* l) { return gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(l)); }

}  // namespace

TEST(ColumnModel, ConstructorsAndChangeOnlyNotifications) {
    auto plain = adopt(corvane_providers_contracts_column_model_new());
    EXPECT_STREQ(corvane_providers_contracts_column_model_get_name(plain.get()), "");
    EXPECT_EQ(corvane_providers_contracts_column_model_get_title(plain.get()), nullptr);
    EXPECT_EQ(corvane_providers_contracts_column_model_get_data_type(plain.get()), CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UNKNOWN);
    EXPECT_EQ(corvane_providers_contracts_column_model_get_data_size(plain.get()), 0u);

    auto full = adopt(corvane_providers_contracts_column_model_new_full_size("id", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT64, 8));
    EXPECT_STREQ(corvane_providers_contracts_column_model_get_name(full.get()), "id");
    EXPECT_EQ(corvane_providers_contracts_column_model_get_data_type(full.get()), CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT64);
    EXPECT_EQ(corvane_providers_contracts_column_model_get_data_size(full.get()), 8u);

    auto* c = full.get();
    // Connected to "notify" without a detail, so changes of every property land in one list, in
    // the order they happened.
    std::vector<std::string> notified;
    on(c, "notify", [&](GObject*, GParamSpec* pspec) { notified.emplace_back(pspec->name); });
    std::string same_name = "id";  // equal by content, not by pointer
    corvane_providers_contracts_column_model_set_name(c, same_name.c_str());
    corvane_providers_contracts_column_model_set_data_type(c, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT64);
    corvane_providers_contracts_column_model_set_data_size(c, 8);
    // The full_size constructor leaves the title null, so setting null is no change.
    corvane_providers_contracts_column_model_set_title(c, nullptr);
    EXPECT_TRUE(notified.empty());
    corvane_providers_contracts_column_model_set_name(c, "key");
    corvane_providers_contracts_column_model_set_title(c, "Key");
    corvane_providers_contracts_column_model_set_title(c, "Key");
    corvane_providers_contracts_column_model_set_data_type(c, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING);
    // The property is an unsigned long, and a variadic argument has to be passed at exactly that
    // width, hence the gulong.
    g_object_set(c, "data-size", gulong(4), nullptr);
    // The second "Key" adds nothing, so the five calls after the empty check leave four names.
    EXPECT_EQ(notified, (std::vector<std::string>{"name", "title", "data-type", "data-size"}));

    // Settable at construction.
    auto built = adopt(CORVANE_PROVIDERS_CONTRACTS_COLUMN_MODEL(g_object_new(
        CORVANE_PROVIDERS_CONTRACTS_TYPE_COLUMN_MODEL, "name", "n", "title", "T", "data-type",
        CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_JSON, "data-size", gulong(3), nullptr)));
    EXPECT_STREQ(corvane_providers_contracts_column_model_get_title(built.get()), "T");
    EXPECT_EQ(corvane_providers_contracts_column_model_get_data_size(built.get()), 3u);
}

// Each data type becomes one column in the same position, with an empty name, a null title and
// size 0. The table has no rows at this point.
TEST(TableModel, NewWithTypesGivesBareColumns) {
    CorvaneProvidersContractsDataType kinds[] = {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING};
    auto table = adopt(corvane_providers_contracts_table_model_new_with_types(kinds, 2));
    auto* columns = corvane_providers_contracts_table_model_get_columns(table.get());
    ASSERT_EQ(list_size(columns), 2);
    for (int i = 0; i < 2; ++i) {
        // The list returns a new reference for the element, so it is adopted, unlike the column
        // list above, which is borrowed from the table.
        auto col = adopt(static_cast<CorvaneProvidersContractsColumnModel*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(columns), i)));
        EXPECT_STREQ(corvane_providers_contracts_column_model_get_name(col.get()), "");
        EXPECT_EQ(corvane_providers_contracts_column_model_get_title(col.get()), nullptr);
        EXPECT_EQ(corvane_providers_contracts_column_model_get_data_size(col.get()), 0u);
        EXPECT_EQ(corvane_providers_contracts_column_model_get_data_type(col.get()), kinds[i]);
    }
    EXPECT_EQ(n_items(table.get()), 0u);
    EXPECT_EQ(g_list_model_get_item_type(G_LIST_MODEL(table.get())), CORVANE_PROVIDERS_CONTRACTS_TYPE_ROW_MODEL);
    // The properties give the same lists.
    GeeArrayList* rows = nullptr;
    // g_object_get adds a reference to the object it returns, which the unref below gives back;
    // get_rows lends the same list without one.
    g_object_get(table.get(), "rows", &rows, nullptr);
    EXPECT_EQ(rows, corvane_providers_contracts_table_model_get_rows(table.get()));
    EXPECT_TRUE(GEE_IS_ARRAY_LIST(rows));
    g_object_unref(rows);
}

TEST(RowModel, ValuesBoundsAndListModel) {
    auto row = row_of({"a", "b"});
    EXPECT_EQ(text_of(adopt(corvane_providers_contracts_row_model_get_value_at(row.get(), 1)).get()), "0:b");
    // Positions are valid from 0 to size - 1. With two values both 2 and -1 give null instead of a
    // failure, and the list model view behaves the same past its end.
    EXPECT_EQ(corvane_providers_contracts_row_model_get_value_at(row.get(), 2), nullptr);
    EXPECT_EQ(corvane_providers_contracts_row_model_get_value_at(row.get(), -1), nullptr);
    EXPECT_EQ(n_items(row.get()), 2u);
    EXPECT_EQ(g_list_model_get_item(G_LIST_MODEL(row.get()), 2), nullptr);
    EXPECT_EQ(g_list_model_get_item_type(G_LIST_MODEL(row.get())), CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_OBJECT);

    // The stored value itself is handed out, and replacing one announces nothing.
    Changes changes(row.get());
    auto replacement = error_value(1, "c");
    corvane_providers_contracts_row_model_set_value_at(row.get(), 0, replacement.get());
    EXPECT_EQ(adopt(corvane_providers_contracts_row_model_get_value_at(row.get(), 0)).get(), replacement.get());
    EXPECT_TRUE(changes.take().empty());

    int notified = 0;
    on(row.get(), "notify::version", [&](GObject*, GParamSpec*) { ++notified; });
    // The row already has this version, so of the three calls the g_object_set alone is a change.
    corvane_providers_contracts_row_model_set_version(row.get(), kInitial);
    g_object_set(row.get(), "version", kUpdate, nullptr);
    corvane_providers_contracts_row_model_set_version(row.get(), kUpdate);
    EXPECT_EQ(notified, 1);
}

// The clone carries the version over and holds new value objects of the same types and texts, so
// editing a cell of one row leaves the other as it was.
TEST(RowModel, CloneIsDeep) {
    auto row = row_of({"a", "b", "c"}, kUpdate);
    auto copy = adopt(corvane_providers_contracts_row_model_clone(row.get()));
    EXPECT_EQ(corvane_providers_contracts_row_model_get_version(copy.get()), kUpdate);
    // Stops here on a wrong size, because the loop would otherwise work with missing values.
    ASSERT_EQ(n_items(copy.get()), 3u);
    for (gint i = 0; i < 3; ++i) {
        auto a = adopt(corvane_providers_contracts_row_model_get_value_at(row.get(), i));
        auto b = adopt(corvane_providers_contracts_row_model_get_value_at(copy.get(), i));
        EXPECT_NE(a.get(), b.get());
        EXPECT_EQ(G_OBJECT_TYPE(a.get()), G_OBJECT_TYPE(b.get()));
        EXPECT_EQ(text_of(a.get()), text_of(b.get()));
    }
}

TEST(TableModel, AnnouncesEveryChangeItMakes) {
    auto table = table_with_rows(3);
    Changes changes(table.get());
    auto* t = table.get();

    auto extra = row_of({"x"});
    EXPECT_EQ(corvane_providers_contracts_table_model_append(t, extra.get()), 3);
    auto first = row_of({"first"});
    EXPECT_EQ(corvane_providers_contracts_table_model_insert(t, 0, first.get()), 0);
    auto last = row_of({"last"});
    // A position of -1 means the end. The table has five rows by now, so the row lands at 5 and
    // that position is returned.
    EXPECT_EQ(corvane_providers_contracts_table_model_insert(t, -1, last.get()), 5);
    gint created_at = -1;
    // Makes a new row at the end, returns it and reports its position through the second argument.
    // The order is now first, 0, 1, 2, x, last, created.
    auto created = adopt(corvane_providers_contracts_table_model_create(t, &created_at));
    EXPECT_EQ(created_at, 6);
    EXPECT_EQ(item(t, 6).get(), created.get());
    EXPECT_EQ(item(t, 0).get(), first.get());
    EXPECT_EQ(changes.take(), (std::vector<Triple>{{3, 0, 1}, {0, 0, 1}, {5, 0, 1}, {6, 0, 1}}));

    corvane_providers_contracts_table_model_delete(t, extra.get());  // at 4
    auto stranger = row_of({"not here"});
    // A row that is not in the table is ignored: nothing is removed and nothing announced.
    corvane_providers_contracts_table_model_delete(t, stranger.get());
    auto removed = adopt(corvane_providers_contracts_table_model_delete_at(t, 0));
    EXPECT_EQ(removed.get(), first.get());
    // The position just past the end and -1 both give null and emit nothing, so the sequence below
    // holds just the two real removals.
    EXPECT_EQ(corvane_providers_contracts_table_model_delete_at(t, gint(n_items(t))), nullptr);
    EXPECT_EQ(corvane_providers_contracts_table_model_delete_at(t, -1), nullptr);
    EXPECT_EQ(changes.take(), (std::vector<Triple>{{4, 1, 0}, {0, 1, 0}}));
    EXPECT_EQ(n_items(t), 5u);
    EXPECT_EQ(G_OBJECT(removed.get())->ref_count, 2u);  // ours, and the one the table handed over

    corvane_providers_contracts_table_model_clear(t, FALSE);
    corvane_providers_contracts_table_model_clear(t, FALSE);
    // Clearing announces all rows as one removal from position 0. It emits even when the table is
    // already empty, as (0, 0, 0).
    EXPECT_EQ(changes.take(), (std::vector<Triple>{{0, 5, 0}, {0, 0, 0}}));
}

// The second argument of clear decides about the columns: FALSE drops the rows and keeps the
// columns, TRUE drops both.
TEST(TableModel, ClearKeepsOrDropsColumns) {
    CorvaneProvidersContractsDataType kinds[] = {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING};
    for (gboolean all : {gboolean(FALSE), gboolean(TRUE)}) {
        auto table = adopt(corvane_providers_contracts_table_model_new_with_types(kinds, 1));
        corvane_providers_contracts_table_model_append(table.get(), row_of({"a"}).get());
        corvane_providers_contracts_table_model_clear(table.get(), all);
        EXPECT_EQ(n_items(table.get()), 0u);
        EXPECT_EQ(list_size(corvane_providers_contracts_table_model_get_columns(table.get())), all ? 0 : 1);
    }
}

// The announced position must be the one where the row was put, not one found by searching. The
// table holds twice, 0, 1; inserting at 2 gives twice, 0, twice, 1, and a search for the row would
// report 0.
TEST(TableModel, SameRowTwiceIsAnnouncedWhereItWasAdded) {
    auto table = table_with_rows(2);
    auto row = row_of({"twice"});
    corvane_providers_contracts_table_model_insert(table.get(), 0, row.get());
    Changes changes(table.get());
    EXPECT_EQ(corvane_providers_contracts_table_model_insert(table.get(), 2, row.get()), 2);
    EXPECT_EQ(corvane_providers_contracts_table_model_append(table.get(), row.get()), 4);
    EXPECT_EQ(changes.take(), (std::vector<Triple>{{2, 0, 1}, {4, 0, 1}}));
    // delete removes the first occurrence.
    corvane_providers_contracts_table_model_delete(table.get(), row.get());
    EXPECT_EQ(changes.take(), (std::vector<Triple>{{0, 1, 0}}));
}

// find compares object identity, so a different row with the same text is not a match.
TEST(TableModel, FindByIdentity) {
    auto table = table_with_rows(3);
    auto second = item(table.get(), 1);
    gint position = -1;
    EXPECT_TRUE(corvane_providers_contracts_table_model_find(table.get(), second.get(), &position));
    EXPECT_EQ(position, 1);
    auto look_alike = row_of({"1"});
    position = -1;
    EXPECT_FALSE(corvane_providers_contracts_table_model_find(table.get(), look_alike.get(), &position));
    // A failed search still writes the position and sets it to 0, so the return value has to be
    // checked before the position is used.
    EXPECT_EQ(position, 0);
    // The position argument may be null when only presence matters.
    EXPECT_TRUE(corvane_providers_contracts_table_model_find(table.get(), second.get(), nullptr));
}

// The arguments are column first, then row: (0, 1) is the first cell of the second row. Reads
// outside the table give null, whereas writes outside it are fatal, as the next test shows.
TEST(TableModel, ValueAccessBounds) {
    auto table = table_with_rows(2);
    auto* t = table.get();
    EXPECT_EQ(text_of(adopt(corvane_providers_contracts_table_model_get_value_at(t, 0, 1)).get()), "0:1");
    EXPECT_EQ(corvane_providers_contracts_table_model_get_value_at(t, 1, 1), nullptr);  // column == number of values
    EXPECT_EQ(corvane_providers_contracts_table_model_get_value_at(t, 0, 2), nullptr);  // row == number of rows
    EXPECT_EQ(corvane_providers_contracts_table_model_get_value_at(t, 0, -1), nullptr);
    EXPECT_EQ(g_list_model_get_item(G_LIST_MODEL(t), 2), nullptr);
    auto v = error_value(9, "z");
    corvane_providers_contracts_table_model_set_value_at(t, 0, 1, v.get());
    EXPECT_EQ(adopt(corvane_providers_contracts_table_model_get_value_at(t, 0, 1)).get(), v.get());
}

TEST(TableModelDeathTest, SetValueOutOfRangeIsFatal) {
    // This style starts the test binary afresh for the dying statement instead of continuing from
    // a fork, which matters in a process that may have other threads running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto table = table_with_rows(1);
    auto v = error_value(1, "v");
    // Column 0 exists but row 1 does not, so the row check is the one that fires. The second call
    // has a valid row and a missing column; its pattern escapes the brackets because the text is
    // matched as a regular expression.
    EXPECT_DEATH(corvane_providers_contracts_table_model_set_value_at(table.get(), 0, 1, v.get()), "row < m_rows.size");
    EXPECT_DEATH(corvane_providers_contracts_table_model_set_value_at(table.get(), 1, 0, v.get()), "col < m_rows\\[row\\].values.size");
}

// Rules covered by the table: a delete request removes a row whose state is exactly insert and
// marks the others as deleted; an update request takes effect on an initial row and on no other
// state listed; requests for insert, identical or initial change nothing. The combined insert and
// update state is not equal to insert, so that row is marked and stays.
TEST(TableModel, UpdateRowVersionComparesWholeStates) {
    struct Case {
        CorvaneProvidersContractsDataVersion state, requested;
        bool removed;
        CorvaneProvidersContractsDataVersion after;
    } cases[] = {
        {kInsert, kDelete, true, kInsert},
        {kInitial, kDelete, false, kDelete},
        {kUpdate, kDelete, false, kDelete},
        {CorvaneProvidersContractsDataVersion(kInsert | kUpdate), kDelete, false, kDelete},
        {kInitial, kUpdate, false, kUpdate},
        {kInsert, kUpdate, false, kInsert},
        {kDelete, kUpdate, false, kDelete},
        {kIdentical, kUpdate, false, kIdentical},
        {kInitial, kInsert, false, kInitial},
        {kInitial, kIdentical, false, kInitial},
        {kUpdate, kInitial, false, kUpdate},
    };
    for (auto& c : cases) {
        auto table = table_with_rows(2);
        auto row = row_of({"r"}, c.state);
        // Placed between two other rows, so that acting on the wrong position would show. The
        // recorder is connected afterwards and does not see this insertion.
        corvane_providers_contracts_table_model_insert(table.get(), 1, row.get());
        Changes changes(table.get());
        corvane_providers_contracts_table_model_update_row_version(table.get(), 1, c.requested);
        SCOPED_TRACE(testing::Message() << "state " << c.state << " requested " << c.requested);
        if (c.removed) {
            // The row leaves the table with its version untouched, which is why the expected state
            // after it is still insert.
            EXPECT_EQ(changes.take(), (std::vector<Triple>{{1, 1, 0}}));
            EXPECT_EQ(n_items(table.get()), 2u);
        } else {
            // Marking a row is not a change of the list: the same object stays in place and
            // items-changed is silent.
            EXPECT_TRUE(changes.take().empty());
            EXPECT_EQ(item(table.get(), 1).get(), row.get());
        }
        EXPECT_EQ(corvane_providers_contracts_row_model_get_version(row.get()), c.after);
    }
}

// The tables are added straight to the list the set lends out, and its list model view reads that
// same list, so they show up at once. Positions past the end give null.
TEST(DataSetModel, ListsItsTables) {
    auto set = adopt(corvane_providers_contracts_data_set_model_new());
    auto* tables = corvane_providers_contracts_data_set_model_get_tables(set.get());
    auto a = table_with_rows(1), b = table_with_rows(2);
    gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(tables), a.get());
    gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(tables), b.get());
    EXPECT_EQ(n_items(set.get()), 2u);
    EXPECT_EQ(g_list_model_get_item_type(G_LIST_MODEL(set.get())), CORVANE_PROVIDERS_CONTRACTS_TYPE_TABLE_MODEL);
    auto second = adopt(g_list_model_get_item(G_LIST_MODEL(set.get()), 1));
    EXPECT_EQ(second.get(), static_cast<gpointer>(b.get()));
    EXPECT_EQ(g_list_model_get_item(G_LIST_MODEL(set.get()), 2), nullptr);
}

// --- Bulk filling ------------------------------------------------------------------------------

namespace {

// Passed as user data to record_materializer and count_destroy. Tables write to it as late as
// their destruction, so the tests declare it before the table.
struct Materializations {
    std::vector<std::tuple<int, std::string, int>> calls;  // kind, raw, len
    // Counts calls of the destroy function, which come when a materializer is replaced or when the
    // list that uses it goes away.
    int destroyed = 0;
};

// Turns one stored cell into a value and notes the call. The text of the value is "length:raw", so
// the stored "r0" reads "2:r0" once its row is made; the expectations below use that to tell a
// made cell from a stored one.
CorvaneProvidersContractsIValue* record_materializer(gpointer data, CorvaneProvidersContractsDataType kind, const char* raw,
                                                     int len) {
    auto* m = static_cast<Materializations*>(data);
    // The stored text must be followed by a null byte that len does not count, so it can be used
    // as a C string.
    EXPECT_EQ(raw[len], '\0');
    m->calls.emplace_back(int(kind), std::string(raw, size_t(len)), len);
    return CORVANE_PROVIDERS_CONTRACTS_IVALUE(corvane_providers_contracts_value_error_new(len, raw));
}

void count_destroy(gpointer data) { ++static_cast<Materializations*>(data)->destroyed; }

// A table of two columns (string, int64) filled raw with rows "r<i>", "<i>", and NULL in row 1's second cell.
Ref<Table> bulk_table(int n, Materializations* m = nullptr) {
    CorvaneProvidersContractsDataType kinds[] = {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT64};
    auto table = adopt(corvane_providers_contracts_table_model_new_with_types(kinds, 2));
    // Both columns share one record. Just column 0 gets the destroy function, so that the end of
    // the store counts as 1 and not 2.
    if (m) {
        table_model_set_materializer(table.get(), 0, record_materializer, m, count_destroy);
        table_model_set_materializer(table.get(), 1, record_materializer, m, nullptr);
    }
    for (int i = 0; i < n; ++i) {
        std::string a = "r" + std::to_string(i), b = std::to_string(i);
        // The cells point into strings that end with this iteration, so the table has to copy the
        // bytes while appending.
        CellSpan cells[] = {{a.data(), int(a.size())}, {b.data(), int(b.size())}};
        // A null data pointer means NULL. An empty text also has length 0 but a non-null pointer.
        if (i == 1) cells[1] = {nullptr, 0};
        table_model_append_raw(table.get(), cells, 2);
    }
    table_model_bulk_commit(table.get());
    return table;
}

// Reads a cell without making its row. "<not raw>" stands for a row that has been made into
// objects and for a position outside the table; "<NULL>" is a stored NULL.
std::string peek(Table* t, guint row, guint col) {
    CellSpan cell{};
    if (!table_model_peek_raw(t, row, col, &cell)) return "<not raw>";
    return cell.data ? std::string(cell.data, size_t(cell.len)) : "<NULL>";
}

// Works for stored and for made rows alike. The result may lie in scratch, so it is copied before
// scratch goes out of scope. A NULL cell and a position outside the table both read as "<NULL>".
std::string cell_text(Table* t, guint row, guint col) {
    std::string scratch;
    auto text = table_model_cell_text(t, row, col, scratch);
    return text ? std::string(*text) : "<NULL>";
}

}  // namespace

TEST(TableModelBulk, AppendsSilentlyAndCommitsOnce) {
    CorvaneProvidersContractsDataType kinds[] = {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING};
    auto table = adopt(corvane_providers_contracts_table_model_new_with_types(kinds, 1));
    Changes changes(table.get());
    // With nothing pending a commit emits nothing, and the same holds for the second of the two
    // commits below.
    table_model_bulk_commit(table.get());
    const char* texts[] = {"a", "", "ccc"};
    for (auto* t : texts) {
        CellSpan cell{t, int(strlen(t))};
        table_model_append_raw(table.get(), &cell, 1);
    }
    EXPECT_TRUE(changes.take().empty());
    table_model_bulk_commit(table.get());
    table_model_bulk_commit(table.get());
    // Three appended rows give one announcement at the position of the first of them.
    EXPECT_EQ(changes.take(), (std::vector<Triple>{{0, 0, 3}}));
    // An empty text stays an empty text and does not become NULL.
    EXPECT_EQ(peek(table.get(), 1, 0), "");
    EXPECT_EQ(peek(table.get(), 2, 0), "ccc");

    // Pending rows are announced before any other change the table makes.
    CellSpan more{"d", 1};
    table_model_append_raw(table.get(), &more, 1);
    table_model_append_raw(table.get(), &more, 1);
    corvane_providers_contracts_table_model_insert(table.get(), 0, row_of({"x"}).get());
    // The two pending rows come first, at position 3, then the insertion at 0. In the other order
    // a listener would be told of positions in a list whose length it does not know yet.
    EXPECT_EQ(changes.take(), (std::vector<Triple>{{3, 0, 2}, {0, 0, 1}}));
    EXPECT_EQ(peek(table.get(), 4, 0), "d");
}

TEST(TableModelBulk, PeekGivesStoredTextUntilTheRowIsMade) {
    Materializations m;
    auto table = bulk_table(3, &m);
    auto* t = table.get();
    EXPECT_EQ(peek(t, 0, 0), "r0");
    EXPECT_EQ(peek(t, 1, 1), "<NULL>");
    EXPECT_EQ(peek(t, 2, 1), "2");
    // Neither a row past the end nor, in the next line, a column past the end is an error; peek
    // just reports that there is no stored text.
    EXPECT_EQ(peek(t, 3, 0), "<not raw>");
    EXPECT_EQ(peek(t, 0, 2), "<not raw>");
    CellSpan stored{};
    ASSERT_TRUE(table_model_peek_raw(t, 2, 0, &stored));
    EXPECT_EQ(stored.data[stored.len], '\0');
    // Peeking must not turn cells into values, so the materializer has not been called.
    EXPECT_TRUE(m.calls.empty());

    // First access makes the row once; the same object comes back every time, by every road.
    auto row = item(t, 1);
    EXPECT_EQ(item(t, 1).get(), row.get());
    auto via_rows = adopt(static_cast<Row*>(gee_abstract_list_get(
        GEE_ABSTRACT_LIST(corvane_providers_contracts_table_model_get_rows(t)), 1)));
    EXPECT_EQ(via_rows.get(), row.get());
    auto value = adopt(corvane_providers_contracts_table_model_get_value_at(t, 0, 1));
    EXPECT_EQ(adopt(corvane_providers_contracts_table_model_get_value_at(t, 0, 1)).get(), value.get());
    // Fetching the row and its first cell repeatedly led to one call in all. The second cell of
    // this row is NULL; it became a ValueNull without going through the materializer.
    EXPECT_EQ(m.calls, (std::vector<std::tuple<int, std::string, int>>{{CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, "r1", 2}}));
    auto null_cell = adopt(corvane_providers_contracts_row_model_get_value_at(row.get(), 1));
    EXPECT_TRUE(CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_NULL(null_cell.get()));
    EXPECT_EQ(corvane_providers_contracts_row_model_get_version(row.get()), kInitial);

    // A made row is read through its values (which may change); the stored text no longer answers.
    EXPECT_EQ(peek(t, 1, 0), "<not raw>");
    EXPECT_EQ(peek(t, 0, 0), "r0");
    corvane_providers_contracts_row_model_set_value_at(row.get(), 0, error_value(5, "edited").get());
    EXPECT_EQ(cell_text(t, 1, 0), "5:edited");
    EXPECT_EQ(cell_text(t, 1, 1), "<NULL>");
    EXPECT_EQ(cell_text(t, 2, 0), "r2");
    EXPECT_EQ(cell_text(t, 0, 1), "0");
    EXPECT_EQ(cell_text(t, 9, 0), "<NULL>");
    // Reading the stored rows 0 and 2 as text made no values, so the count is still the one from
    // row 1.
    EXPECT_EQ(m.calls.size(), 1u);
}

TEST(TableModelBulk, RowOperationsKeepStoredRowsInPlace) {
    Materializations m;
    auto table = bulk_table(5, &m);
    auto* t = table.get();
    Changes changes(t);
    // Makes row 3 beforehand, so that the operations below move a mix of stored and made rows.
    auto row3 = item(t, 3);
    auto inserted = row_of({"new"});
    EXPECT_EQ(corvane_providers_contracts_table_model_insert(t, 1, inserted.get()), 1);
    // 0:r0 1:new 2:r1 3:r2 4:r3 5:r4
    EXPECT_EQ(peek(t, 2, 0), "r1");
    EXPECT_EQ(peek(t, 5, 0), "r4");
    gint position = -1;
    EXPECT_TRUE(corvane_providers_contracts_table_model_find(t, row3.get(), &position));
    // The insertion at 1 moved the made row from 3 to 4, and it is still found by identity.
    EXPECT_EQ(position, 4);

    auto removed = adopt(corvane_providers_contracts_table_model_delete_at(t, 0));  // a raw row, made to be handed out
    ASSERT_TRUE(removed);
    EXPECT_EQ(text_of(adopt(corvane_providers_contracts_row_model_get_value_at(removed.get(), 0)).get()), "2:r0");
    // 0:new 1:r1 2:r2 3:r3 4:r4
    corvane_providers_contracts_table_model_update_row_version(t, 2, kDelete);
    // The row was stored raw when its version was changed; the row object fetched now has to carry
    // that version.
    EXPECT_EQ(corvane_providers_contracts_row_model_get_version(item(t, 2).get()), kDelete);
    corvane_providers_contracts_table_model_update_row_version(t, 1, kUpdate);
    EXPECT_EQ(corvane_providers_contracts_row_model_get_version(item(t, 1).get()), kUpdate);
    EXPECT_EQ(peek(t, 4, 0), "r4");
    // Reads "2:r2" instead of "r2" because the version change made this row into objects, while
    // row 4 above is still raw.
    EXPECT_EQ(cell_text(t, 2, 0), "2:r2");

    auto* rows = GEE_ABSTRACT_LIST(corvane_providers_contracts_table_model_get_rows(t));
    gee_abstract_list_set(rows, 4, inserted.get());  // replacing a stored row through the list
    EXPECT_EQ(peek(t, 4, 0), "<not raw>");
    EXPECT_EQ(item(t, 4).get(), inserted.get());
    // Just the insertion and the removal were announced. Version changes and a replacement made
    // directly on the list do not go through items-changed.
    EXPECT_EQ(changes.take(), (std::vector<Triple>{{1, 0, 1}, {0, 1, 0}}));
}

// Gee operations that go through the whole list must be given row objects and not the stored form,
// whichever state each row is in.
TEST(TableModelBulk, WholeListOperationsSeeEveryRow) {
    Materializations m;
    auto table = bulk_table(4, &m);
    auto* t = table.get();
    auto row2 = item(t, 2);
    auto* rows = corvane_providers_contracts_table_model_get_rows(t);

    std::vector<std::string> seen;
    // The iterator and each element it returns are new references, so both are adopted.
    auto it = adopt(gee_abstract_collection_iterator(GEE_ABSTRACT_COLLECTION(rows)));
    while (gee_iterator_next(it.get())) {
        auto row = adopt(static_cast<Row*>(gee_iterator_get(it.get())));
        seen.push_back(text_of(adopt(corvane_providers_contracts_row_model_get_value_at(row.get(), 0)).get()));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"2:r0", "2:r1", "2:r2", "2:r3"}));
    EXPECT_EQ(item(t, 2).get(), row2.get());  // made once, kept

    // Sorting works on the rows themselves (descending by the first cell's text).
    auto fresh = bulk_table(3, &m);
    auto* list = GEE_LIST(corvane_providers_contracts_table_model_get_rows(fresh.get()));
    // The comparator receives borrowed rows and negates the comparison for a descending order, so
    // "2:r2" comes first and "2:r0" last.
    gee_list_sort(list, [](gconstpointer a, gconstpointer b, gpointer) -> gint {
        auto va = adopt(corvane_providers_contracts_row_model_get_value_at((Row*)a, 0));
        auto vb = adopt(corvane_providers_contracts_row_model_get_value_at((Row*)b, 0));
        return -text_of(va.get()).compare(text_of(vb.get()));
    }, nullptr, nullptr);
    EXPECT_EQ(cell_text(fresh.get(), 0, 0), "2:r2");
    EXPECT_EQ(cell_text(fresh.get(), 2, 0), "2:r0");
    EXPECT_EQ(n_items(fresh.get()), 3u);
}

// The materializers belong to the rows list and not to the table. A list that is still referenced
// can go on making rows after the table is gone.
TEST(TableModelBulk, RowsListOutlivesTheTable) {
    Materializations m;
    GeeArrayList* rows;
    {
        auto table = bulk_table(2, &m);
        rows = GEE_ARRAY_LIST(g_object_ref(corvane_providers_contracts_table_model_get_rows(table.get())));
    }
    EXPECT_EQ(m.destroyed, 0);
    auto row = adopt(static_cast<Row*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(rows), 0)));
    EXPECT_EQ(text_of(adopt(corvane_providers_contracts_row_model_get_value_at(row.get(), 0)).get()), "2:r0");
    g_object_unref(rows);
    // The destroy function runs when the list goes, although the row taken from it is still held:
    // a made row does not keep the materializer alive.
    EXPECT_EQ(m.destroyed, 1);
}

TEST(TableModelBulk, MaterializersAreReleased) {
    Materializations first, second;
    auto table = bulk_table(0);
    table_model_set_materializer(table.get(), 0, record_materializer, &first, count_destroy);
    table_model_set_materializer(table.get(), 0, record_materializer, &second, count_destroy);
    // Setting another materializer for the same column releases the previous one at once; the
    // current one is released together with the table.
    EXPECT_EQ(first.destroyed, 1);
    EXPECT_EQ(second.destroyed, 0);
    table.reset();
    EXPECT_EQ(second.destroyed, 1);
}

TEST(TableModelBulk, ClearDropsStoredRows) {
    auto table = bulk_table(3);
    Changes changes(table.get());
    corvane_providers_contracts_table_model_clear(table.get(), FALSE);
    EXPECT_EQ(changes.take(), (std::vector<Triple>{{0, 3, 0}}));
    // The table is empty here, so this is a position past the end. The row appended next takes
    // index 0 again, and peek can read it before any commit.
    EXPECT_EQ(peek(table.get(), 0, 0), "<not raw>");
    std::string a = "again", b = "1";
    CellSpan cells[] = {{a.data(), 5}, {b.data(), 1}};
    table_model_append_raw(table.get(), cells, 2);
    EXPECT_EQ(peek(table.get(), 0, 0), "again");
}

// Rows of every size read back as appended: cell texts around the sizes where the stored form
// changes (128 and 32,768 bytes a row), NULLs and empty texts in every place, and enough rows for
// the large chunks of the store.
TEST(TableModelBulk, StoredCellsOfEveryLengthReadBackAsAppended) {
    struct Case {
        std::vector<int> lengths;  // -1: NULL
    };
    // The lengths sit on both sides of the two sizes when each cell counts its bytes plus one,
    // NULL included: {40, NULL, 85} gives 41 + 1 + 86 = 128 and {42, 42, 42} gives 129; {32765, 0,
    // 0} gives 32,768 and {32766, 0, 0} gives 32,769.
    const Case cases[] = {
        {{0, 0, 0}},         {{-1, -1, -1}},       {{40, -1, 85}},      {{42, 42, 41}},
        {{42, 42, 42}},      {{-1, 126, 0}},       {{127, -1, -1}},     {{128, 0, -1}},
        {{10000, -1, 22765}}, {{32765, 0, 0}},      {{32766, 0, 0}},     {{-1, 40000, 5}},
        {{0, 70000, -1}},
    };
    CorvaneProvidersContractsDataType kinds[] = {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING,
                                                 CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING,
                                                 CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING};
    auto table = adopt(corvane_providers_contracts_table_model_new_with_types(kinds, 3));
    // The letters depend on row, column and offset, so a cell read from the wrong place or shifted
    // by a byte does not match. Row 1, column 1 starts at (7 + 3) % 26 = 10, the letter k.
    auto text = [](size_t row, size_t col, int len) {
        std::string s(size_t(len), 'a');
        for (size_t i = 0; i < s.size(); ++i) s[i] = char('a' + (row * 7 + col * 3 + i) % 26);
        return s;
    };
    // Each case once, then 30,000 small rows (several MB of store), then each case again.
    std::vector<std::vector<int>> rows;
    for (const auto& c : cases) rows.push_back(c.lengths);
    // The first cell runs through lengths 0 to 49, so small rows with an empty first text are
    // among them.
    for (int i = 0; i < 30000; ++i) rows.push_back({i % 50, -1, 60});
    for (const auto& c : cases) rows.push_back(c.lengths);
    for (size_t r = 0; r < rows.size(); ++r) {
        // The texts must stay alive until the append at the end of this pass, because the cells
        // just point at them.
        std::string texts[3];
        CellSpan cells[3];
        for (size_t c = 0; c < 3; ++c) {
            const int len = rows[r][c];
            texts[c] = len < 0 ? "" : text(r, c, len);
            cells[c] = len < 0 ? CellSpan{nullptr, 0} : CellSpan{texts[c].data(), len};
        }
        table_model_append_raw(table.get(), cells, 3);
    }
    table_model_bulk_commit(table.get());
    ASSERT_EQ(n_items(table.get()), rows.size());
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < 3; ++c) {
            CellSpan cell{};
            ASSERT_TRUE(table_model_peek_raw(table.get(), guint(r), guint(c), &cell)) << r << "," << c;
            if (rows[r][c] < 0) {
                // NULL reads back as a null pointer. An empty text has to give a non-null pointer
                // with length 0, which the assertion after this branch requires.
                EXPECT_EQ(cell.data, nullptr) << r << "," << c;
                continue;
            }
            ASSERT_NE(cell.data, nullptr) << r << "," << c;
            EXPECT_EQ(std::string(cell.data, size_t(cell.len)), text(r, c, rows[r][c])) << r << "," << c;
            EXPECT_EQ(cell.data[cell.len], '\0');
        }
    // A stored row made into objects gives the same texts; a NULL cell gives a ValueNull.
    const guint last = guint(rows.size() - 1);
    // The last row is the final case again, {0, 70000, NULL}, so column 1 holds the long text and
    // column 2 the NULL.
    EXPECT_EQ(cell_text(table.get(), last, 1), text(last, 1, 70000));
    auto row = item(table.get(), last);
    auto null_cell = adopt(corvane_providers_contracts_row_model_get_value_at(row.get(), 2));
    EXPECT_TRUE(CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_NULL(null_cell.get()));
    // Searching for a missing row or for NULL makes no match among stored rows.
    auto* list = GEE_ABSTRACT_COLLECTION(corvane_providers_contracts_table_model_get_rows(table.get()));
    EXPECT_FALSE(gee_abstract_collection_contains(list, nullptr));
    auto stranger = row_of({"x", "y", "z"});
    EXPECT_FALSE(gee_abstract_collection_contains(list, stranger.get()));
    // This row was made a few lines above and is found by identity among tens of thousands of
    // stored ones.
    EXPECT_TRUE(gee_abstract_collection_contains(list, row.get()));
}

// A result of tens of MB, whose store goes on 2 MB pages made ready ahead of the writing on another
// thread and runs past one chunk into the next: every byte reads back as appended, NULLs included.
TEST(TableModelBulk, LargeStoreReadsBackEveryByte) {
    CorvaneProvidersContractsDataType kinds[] = {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING,
                                                 CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING};
    auto table = adopt(corvane_providers_contracts_table_model_new_with_types(kinds, 2));
    // A multiplication that wraps at 32 bits scatters the lengths over 0 to 4000, about 2000 on
    // average, without a random generator. Row 0 gets length 0, so an empty text is included.
    auto length = [](guint r) { return int((r * 2654435761u) % 4001u); };
    auto text = [](guint r, int len) {
        std::string s(size_t(len), 'a');
        for (size_t i = 0; i < s.size(); ++i) s[i] = char('a' + (r * 11 + i) % 26);
        return s;
    };
    constexpr guint kRows = 36000;  // about 72 MB of text
    for (guint r = 0; r < kRows; ++r) {
        std::string a = text(r, length(r)), b = std::to_string(r);
        CellSpan cells[] = {{a.data(), int(a.size())}, {b.data(), int(b.size())}};
        // Rows 5, 102, 199 and so on have NULL in the first column, which spreads NULLs through
        // the whole store.
        if (r % 97 == 5) cells[0] = {nullptr, 0};
        table_model_append_raw(table.get(), cells, 2);
    }
    table_model_bulk_commit(table.get());
    ASSERT_EQ(n_items(table.get()), kRows);
    for (guint r = 0; r < kRows; ++r) {
        CellSpan cell{};
        // Assertions instead of expectations in this loop: one misplaced byte could make thousands
        // of later rows fail, and the first is enough.
        ASSERT_TRUE(table_model_peek_raw(table.get(), r, 0, &cell)) << r;
        if (r % 97 == 5) {
            ASSERT_EQ(cell.data, nullptr) << r;
        } else {
            ASSERT_NE(cell.data, nullptr) << r;
            ASSERT_EQ(std::string_view(cell.data, size_t(cell.len)), text(r, length(r))) << r;
            ASSERT_EQ(cell.data[cell.len], '\0') << r;
        }
        ASSERT_EQ(peek(table.get(), r, 1), std::to_string(r)) << r;
    }
}

// A block filled ahead of its table (as a worker fills it) joins the table in order with one
// announcement, its rows still stored raw.
TEST(TableModelBulk, BlockFilledAheadJoinsInOrder) {
    auto table = bulk_table(2);
    Changes changes(table.get());
    RawRowBlock block;
    for (int i = 0; i < 3; ++i) {
        std::string a = "b" + std::to_string(i), b = std::to_string(10 + i);
        CellSpan cells[] = {{a.data(), int(a.size())}, {b.data(), int(b.size())}};
        // The last row of the block begins with NULL, to see that NULL survives the move into the
        // table.
        if (i == 2) cells[0] = {nullptr, 0};
        block.append(cells, 2);
    }
    EXPECT_EQ(block.rows(), 3u);
    EXPECT_EQ(block.columns(), 2u);
    // "b0" and "10" take 2 + 1 bytes each; the NULL in the third row still takes 1, which gives 16
    // in all.
    EXPECT_EQ(block.bytes(), size_t(3 + 3 + 3 + 3 + 1 + 3));  // each cell's bytes and its end
    table_model_append_block(table.get(), block);
    // Joining empties the block: its rows now belong to the table.
    EXPECT_EQ(block.rows(), 0u);
    std::string last = "after";
    CellSpan cells[] = {{last.data(), 5}, {nullptr, 0}};
    table_model_append_raw(table.get(), cells, 2);
    EXPECT_TRUE(changes.take().empty());
    table_model_bulk_commit(table.get());
    // The block's three rows and the single one appended after it form one announcement, starting
    // after the two rows already there.
    EXPECT_EQ(changes.take(), (std::vector<Triple>{{2, 0, 4}}));
    const char* expected[][2] = {{"r0", "0"}, {"r1", "<NULL>"}, {"b0", "10"}, {"b1", "11"}, {"<NULL>", "12"}, {"after", "<NULL>"}};
    for (guint r = 0; r < 6; ++r)
        for (guint c = 0; c < 2; ++c) EXPECT_EQ(peek(table.get(), r, c), expected[r][c]) << r << "," << c;
    // The rows as an array are row objects, in order.
    gint length = 0;
    auto* rows = GEE_COLLECTION(corvane_providers_contracts_table_model_get_rows(table.get()));
    // The array is new and holds a reference to each element, hence the unref of each one and the
    // g_free at the end.
    gpointer* array = gee_collection_to_array(rows, &length);
    ASSERT_EQ(length, 6);
    for (gint i = 0; i < length; ++i) ASSERT_TRUE(CORVANE_PROVIDERS_CONTRACTS_IS_ROW_MODEL(array[i])) << i;
    EXPECT_EQ(cell_text(table.get(), 3, 0), "b1");
    for (gint i = 0; i < length; ++i) g_object_unref(array[i]);
    g_free(array);
}

// Texts repeated from row to row are stored once; every road reads them back as appended: stored
// rows through peek and a snapshot, rows made into objects (before or after the rows that share
// their texts), rows appended one by one or in blocks, and again after the table was cleared.
TEST(TableModelBulk, RepeatedTextsReadBackAsAppended) {
    // The two long texts put a row beyond the 128 and the 32,768 byte sizes. In the pool below,
    // "12345678" has exactly 8 bytes and "123456789" is the shortest that may be shared; the last
    // entry is that text plus a space, so a comparison that ignored the length would confuse them.
    const std::string big(40000, 'q'), mid(300, 'm');
    // -1 is NULL. Short texts (up to 8 bytes) are never shared; the rest may be.
    const std::vector<std::string> pool = {"", "x", "12345678", "123456789", "2026-12-13 08:10:15.123456+00",
                                           "Grüße, 世界 — ünïcödé ✓", mid, big, "123456789 "};
    CorvaneProvidersContractsDataType kinds[] = {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING,
                                                 CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING,
                                                 CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING,
                                                 CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING};
    auto table = adopt(corvane_providers_contracts_table_model_new_with_types(kinds, 4));
    // For each row the pool index of its four cells, kept in step with the table by fill and by
    // the clearing below.
    std::vector<std::array<int, 4>> expected;
    // A fixed seed gives the same sequence in each run, so a failure can be repeated.
    GRand* rand = g_rand_new_with_seed(50);
    // Compares the table with the expected rows by all three ways of reading. An ASSERT in here
    // leaves just this lambda, and the test goes on with the next stage.
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(n_items(table.get()), expected.size());
        RawRowsSnapshot snap = table_model_snapshot_raw(table.get());
        for (guint r = 0; r < expected.size(); ++r)
            for (guint c = 0; c < 4; ++c) {
                const int v = expected[r][c];
                const std::string want = v < 0 ? "<NULL>" : pool[size_t(v)];
                EXPECT_EQ(cell_text(table.get(), r, c), want) << r << "," << c;
                CellSpan cell{};
                // A row that peek refuses has been made into objects. The snapshot was taken after
                // that happened, so it must not call the row raw either.
                if (!table_model_peek_raw(table.get(), r, c, &cell)) {
                    EXPECT_FALSE(snap.is_raw(r));
                    continue;
                }
                EXPECT_EQ(cell.data ? std::string(cell.data, size_t(cell.len)) : "<NULL>", want) << r << "," << c;
                if (cell.data) {
                    EXPECT_EQ(cell.data[cell.len], '\0');
                }
                CellSpan seen{};
                ASSERT_TRUE(snap.peek(r, c, &seen));
                // The same address and not just the same text: a snapshot points at the stored
                // bytes and does not copy them.
                EXPECT_EQ(seen.data, cell.data);
                EXPECT_EQ(seen.len, cell.len);
            }
    };
    auto fill = [&](int rows) {
        std::unique_ptr<RawRowBlock> block;
        for (int i = 0; i < rows; ++i) {
            std::array<int, 4> row;
            CellSpan cells[4];
            for (guint c = 0; c < 4; ++c) {
                // Mostly the value above (a run of repeats), sometimes another one or NULL.
                const bool repeat = !expected.empty() && g_rand_int_range(rand, 0, 4) != 0;
                // The upper bound of g_rand_int_range is excluded, so three cells in four repeat
                // the value above and the rest draw from -1 to the last pool index. The first row
                // of an empty table has nothing above it and always draws.
                row[c] = repeat ? expected.back()[c] : g_rand_int_range(rand, -1, gint32(pool.size()));
                cells[c] = row[c] < 0 ? CellSpan{nullptr, 0} : CellSpan{pool[size_t(row[c])].data(), int(pool[size_t(row[c])].size())};
            }
            expected.push_back(row);
            // Runs of rows go one by one or through blocks of a few rows.
            if (!block && g_rand_int_range(rand, 0, 3) == 0) block = std::make_unique<RawRowBlock>();
            if (block) {
                block->append(cells, 4);
                // A block is handed over with a chance of one in five after each row, so blocks
                // end at irregular places, also in the middle of a run of repeats.
                if (g_rand_int_range(rand, 0, 5) == 0) {
                    table_model_append_block(table.get(), *block);
                    block.reset();
                }
            } else {
                table_model_append_raw(table.get(), cells, 4);
            }
            // Now and then an earlier row is made into objects.
            if (g_rand_int_range(rand, 0, 40) == 0 && !block) {
                // This branch needs that no block is open: the row just added is then in the
                // table, and the random range below cannot be empty.
                table_model_bulk_commit(table.get());
                item(table.get(), guint(g_rand_int_range(rand, 0, gint32(n_items(table.get())))));
            }
        }
        // Rows still waiting in an open block have to join before the commit, or the table would
        // be shorter than the expected list.
        if (block) table_model_append_block(table.get(), *block);
        table_model_bulk_commit(table.get());
    };
    fill(2000);
    check("filled");
    // A repeated text is kept once (rows appended one by one share their arena).
    guint shared = 0;
    for (guint r = 1; r < expected.size(); ++r) {
        CellSpan a{}, b{};
        // Counts neighbours with the same text in column 1, from index 3 on because shorter texts
        // are not shared. Both rows must still be raw, and the same address shows that one copy
        // serves both.
        if (expected[r][1] >= 3 && expected[r][1] == expected[r - 1][1] && table_model_peek_raw(table.get(), r - 1, 1, &a) &&
            table_model_peek_raw(table.get(), r, 1, &b))
            shared += a.data == b.data;
    }
    // A low bound on purpose: rows made into objects do not count, and a repeat may be stored anew
    // where a block begins.
    EXPECT_GT(shared, 100u);
    // Rows made in an order where the rows sharing a text come before the row holding it.
    for (guint r = guint(expected.size()); r-- > 0;)
        if (r % 3 == 0) item(table.get(), r);
    check("some made last to first");
    corvane_providers_contracts_table_model_clear(table.get(), FALSE);
    // Cleared together with the table, so the next fill starts without a row above it, as the
    // table does.
    expected.clear();
    fill(500);
    check("filled again after clearing");
    g_rand_free(rand);
}

// A text that differs from the one above it in a single byte, wherever that byte is, is stored as
// itself and not as a repeat of the text above; the text above and a true repeat read back too.
TEST(TableModelBulk, TextsDifferingInOneByteAreNotTakenForRepeats) {
    CorvaneProvidersContractsDataType kinds[] = {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING};
    auto table = adopt(corvane_providers_contracts_table_model_new_with_types(kinds, 1));
    std::vector<std::string> expected;
    // Starts at 9 because texts of up to 8 bytes are not shared at all, and goes up to 70 to cover
    // many lengths and each position within them: 2,449 positions, with four rows for each.
    for (size_t len = 9; len <= 70; ++len) {
        std::string base(len, 'a');
        for (size_t i = 0; i < len; ++i) base[i] = char('a' + (len + i * 5) % 26);
        for (size_t at = 0; at < len; ++at) {
            std::string changed = base;
            // Changes one letter by one step; z goes back to y so that the byte stays a letter.
            changed[at] = char(changed[at] == 'z' ? 'y' : changed[at] + 1);
            // This order tests a near miss against the base, then a true repeat, then a near miss
            // in the other direction.
            for (const std::string* text : {&base, &changed, &changed, &base}) {
                CellSpan cell{text->data(), int(text->size())};
                table_model_append_raw(table.get(), &cell, 1);
                expected.push_back(*text);
            }
        }
    }
    table_model_bulk_commit(table.get());
    ASSERT_EQ(n_items(table.get()), expected.size());
    for (guint r = 0; r < expected.size(); ++r) ASSERT_EQ(cell_text(table.get(), r, 0), expected[r]) << r;
}

// A snapshot taken a part at a time: each row as it was when its part was taken (a row made into
// objects after its part stays raw in the snapshot, one made before reads as made), rows past the
// parts taken are not there, and a whole pass gives what table_model_snapshot_raw gives.
TEST(TableModelBulk, SnapshotTakenInPartsKeepsEachRowAsTaken) {
    CorvaneProvidersContractsDataType kinds[] = {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING,
                                                 CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32};
    auto table = adopt(corvane_providers_contracts_table_model_new_with_types(kinds, 2));
    std::vector<std::string> texts;
    for (int i = 0; i < 100; ++i) {
        // Rows 0, 9, 18 and so on have NULL in the first column; the empty string in texts only
        // keeps the indexes aligned.
        texts.push_back(i % 9 == 0 ? std::string() : "row " + std::to_string(i));
        const std::string number = std::to_string(i);
        CellSpan cells[2] = {i % 9 == 0 ? CellSpan{nullptr, 0} : CellSpan{texts.back().data(), int(texts.back().size())},
                             {number.data(), int(number.size())}};
        table_model_append_raw(table.get(), cells, 2);
    }
    table_model_bulk_commit(table.get());
    item(table.get(), 5);  // made before the snapshot starts

    // A begun snapshot holds no rows. Each call of snapshot_more extends it to the given row
    // count, so the number is a target and not an amount to add.
    RawRowsSnapshot parts = table_model_snapshot_begin(table.get());
    EXPECT_EQ(parts.n_rows(), 0u);
    table_model_snapshot_more(table.get(), parts, 40);
    EXPECT_EQ(parts.n_rows(), 40u);
    // Row 40 exists in the table but has not been taken, so the snapshot does not report it as
    // raw.
    EXPECT_FALSE(parts.is_raw(40));
    item(table.get(), 10);  // already taken: stays raw in the snapshot
    item(table.get(), 60);  // not yet taken: taken as made
    table_model_snapshot_more(table.get(), parts, 40);  // nothing new
    table_model_snapshot_more(table.get(), parts, 1000);  // clamped to the table
    ASSERT_EQ(parts.n_rows(), 100u);

    // Taken after rows 5, 10 and 60 were made, so all three are not raw here. The partial snapshot
    // took row 10 while it was still raw, and differs in that row alone.
    RawRowsSnapshot whole = table_model_snapshot_raw(table.get());
    ASSERT_EQ(whole.n_rows(), 100u);
    for (guint r = 0; r < 100; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(parts.is_raw(r), r != 5 && r != 60);
        EXPECT_EQ(whole.is_raw(r), r != 5 && r != 10 && r != 60);
        if (!parts.is_raw(r)) continue;
        for (guint c = 0; c < 2; ++c) {
            CellSpan cell{};
            // Includes row 10: its stored text remains readable through the snapshot although the
            // table has since made the row into objects.
            ASSERT_TRUE(parts.peek(r, c, &cell));
            const std::string want = c == 1 ? std::to_string(r) : texts[r];
            if (c == 0 && r % 9 == 0)
                EXPECT_EQ(cell.data, nullptr);
            else
                EXPECT_EQ(std::string(cell.data, size_t(cell.len)), want);
        }
    }
}


// Room made ahead with a block replaces the table's own when that is too small (and only then);
// the rows and every later change of the list go on as before.
TEST(TableModelBulk, BlockBringsRoomMadeAhead) {
    auto table = bulk_table(3);  // "r<i>", "<i>"; row 1's second cell NULL
    auto* list = corvane_providers_contracts_table_model_get_rows(table.get());
    std::vector<std::string> want = {"r0", "r1", "r2"};
    // Appends a block of rows named after their position, and mirrors them in want. A room of 0
    // means that the block reserves nothing.
    auto add_block = [&](int rows, guint room) {
        RawRowBlock block;
        for (int i = 0; i < rows; ++i) {
            std::string a = "b" + std::to_string(want.size()), b = "x";
            CellSpan cells[] = {{a.data(), int(a.size())}, {b.data(), 1}};
            block.append(cells, 2);
            want.push_back(a);
        }
        if (room) block.reserve_rows(room);
        table_model_append_block(table.get(), block);
        table_model_bulk_commit(table.get());
    };
    add_block(10, 8);  // too small for 13 rows: the list grows on its own
    // _items_length1 is the length of the array inside the Gee list, that is its capacity and not
    // its number of rows.
    EXPECT_NE(list->_items_length1, 8);
    // The list grows from 13 to 33 rows and takes over the 64 slots the block brought.
    add_block(20, 64);
    EXPECT_EQ(list->_items_length1, 64);
    add_block(5, 128);  // the list has room already: the block's is let go
    // 38 rows fit into the 64 slots, so the list keeps its own array and the larger one is not
    // used.
    EXPECT_EQ(list->_items_length1, 64);
    // Gee's own changes on the list: insert, remove, and growing past the room.
    corvane_providers_contracts_table_model_insert(table.get(), 1, row_of({"inserted", "y"}).get());
    // The same steps are applied to want, so both lists shift alike.
    want.insert(want.begin() + 1, "0:inserted");  // an error value's text
    auto removed = adopt(corvane_providers_contracts_table_model_delete_at(table.get(), 5));
    want.erase(want.begin() + 5);
    // 38 rows plus these 40 make 78, which is more than the 64 slots, so the list has to grow an
    // array that came from a block.
    for (int i = 0; i < 40; ++i) {
        std::string a = "c" + std::to_string(i);
        CellSpan cells[] = {{a.data(), int(a.size())}, {nullptr, 0}};
        table_model_append_raw(table.get(), cells, 2);
        want.push_back(a);
    }
    table_model_bulk_commit(table.get());
    ASSERT_EQ(n_items(table.get()), want.size());
    for (guint r = 0; r < want.size(); ++r) EXPECT_EQ(cell_text(table.get(), r, 0), want[r]) << r;
    // The NULL that began in row 1 has moved to row 2 through the insertion before it; the removal
    // at 5 did not affect it.
    EXPECT_EQ(cell_text(table.get(), 2, 1), "<NULL>");
    // A block whose room is never taken lets it go with itself.
    RawRowBlock unused;
    unused.reserve_rows(1000);
}

// A row of too many cells to store raw travels in a block too, and arrives made into objects.
TEST(TableModelBulk, BlockCarriesRowsTooWideToStore) {
    const guint wide = 16384;
    std::vector<CorvaneProvidersContractsDataType> kinds(wide, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING);
    auto table = adopt(corvane_providers_contracts_table_model_new_with_types(kinds.data(), gint(wide)));
    std::vector<std::string> texts(wide);
    std::vector<CellSpan> cells(wide);
    RawRowBlock block;
    for (const char* prefix : {"a", "b"}) {
        for (guint c = 0; c < wide; ++c) {
            // The same strings are overwritten for the second row, so the block must have finished
            // with the first row's bytes by the time append returns.
            texts[c] = prefix + std::to_string(c);
            cells[c] = c == 1 ? CellSpan{nullptr, 0} : CellSpan{texts[c].data(), int(texts[c].size())};
        }
        block.append(cells.data(), wide);
    }
    table_model_append_block(table.get(), block);
    table_model_bulk_commit(table.get());
    ASSERT_EQ(n_items(table.get()), 2u);
    // Tables filled with narrow rows would answer this peek with the text; here the row is already
    // made, so the cells are read through cell_text.
    EXPECT_EQ(peek(table.get(), 0, 0), "<not raw>");
    EXPECT_EQ(cell_text(table.get(), 0, 0), "a0");
    EXPECT_EQ(cell_text(table.get(), 1, wide - 1), "b16383");
    EXPECT_EQ(cell_text(table.get(), 1, 1), "<NULL>");
}

TEST(TableModelBulk, ARawRowKeepsItsVersionUntilItIsMade) {
    CorvaneProvidersContractsDataType kinds[] = {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING};
    auto table = adopt(corvane_providers_contracts_table_model_new_with_types(kinds, 2));
    const CorvaneProvidersContractsDataVersion versions[] = {
        CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT, CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_DELETE,
        CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_UPDATE, CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INITIAL};
    for (auto version : versions) {
        // All rows have the same cells, so they can differ in their version alone.
        CellSpan cells[] = {{"k", 1}, {nullptr, 0}};
        table_model_append_raw_version(table.get(), cells, 2, version);
    }
    table_model_bulk_commit(table.get());
    // The version takes nothing from the cells: all are stored raw and read as stored.
    for (guint r = 0; r < 4; r++) {
        EXPECT_EQ(peek(table.get(), r, 0), "k");
        EXPECT_EQ(peek(table.get(), r, 1), "<NULL>");
    }
    for (guint r = 0; r < 4; r++) {
        // Fetching the item makes the row, and the version stored with the raw row has to pass to
        // the new object. The cells are read again afterwards, now through their values.
        auto row = adopt(static_cast<CorvaneProvidersContractsRowModel*>(g_list_model_get_item(G_LIST_MODEL(table.get()), r)));
        EXPECT_EQ(corvane_providers_contracts_row_model_get_version(row.get()), versions[r]) << r;
        EXPECT_EQ(cell_text(table.get(), r, 0), "k");
        EXPECT_EQ(cell_text(table.get(), r, 1), "<NULL>");
    }
}

// Tables past a quarter of a million rows, filled row by row and in blocks with room made ahead:
// every row reads back as appended while the list's room grows (made by the table from 2 MB of slots
// on, and by Gee when a row object is added to a full list), rows inserted and removed through Gee
// land where they were put, and the table clears and goes away with its rows.
TEST(TableModelBulk, LargeTablesKeepEveryRowWhileTheirRoomGrows) {
    auto text = [](guint i) { return "row " + std::to_string(i); };
    // A moment that repeats from row to row (stored once per run), and a NULL every 1,000 rows.
    auto moment = [](guint i) { return "2026-12-15 10:" + std::to_string(10 + i / 50000) + ":00.123456+00"; };
    CorvaneProvidersContractsDataType kinds[] = {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING,
                                                 CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING};
    // Runs everything twice, because the list's array comes from the table in one case and from
    // the blocks in the other.
    for (bool blocks : {false, true}) {
        SCOPED_TRACE(blocks ? "blocks with room made ahead" : "row by row");
        auto table = adopt(corvane_providers_contracts_table_model_new_with_types(kinds, 2));
        auto* list = corvane_providers_contracts_table_model_get_rows(table.get());
        // Expected texts of the two columns. Their length is also the number of the next row, so
        // they must follow each change of the table.
        std::vector<std::string> want0, want1;
        auto append = [&](guint count) {
            RawRowBlock block;
            for (guint k = 0; k < count; ++k) {
                const guint i = guint(want0.size());
                std::string a = text(i), b = moment(i);
                CellSpan cells[] = {{a.data(), int(a.size())}, {b.data(), int(b.size())}};
                if (i % 1000 == 7) cells[1] = {nullptr, 0};
                if (blocks) block.append(cells, 2);
                else table_model_append_raw(table.get(), cells, 2);
                want0.push_back(a);
                want1.push_back(cells[1].data ? b : "<NULL>");
                // A block joins after 16,384 rows, and the last one when the rows run out, so none
                // is left over.
                if (blocks && (block.rows() == 16384 || k + 1 == count)) {
                    // As the result stream makes it: the least power of two that holds the rows.
                    guint room = 1;
                    while (room < want0.size()) room <<= 1;
                    // Below 32,768 rows the blocks bring no room and the list grows by itself.
                    // Above that, 40,000 rows would ask for 65,536 slots.
                    if (want0.size() >= 32768) block.reserve_rows(room);
                    table_model_append_block(table.get(), block);
                }
            }
            table_model_bulk_commit(table.get());
        };
        // Exactly as many rows as the room made at 2 MB of slots holds, so the row object added
        // next makes Gee grow that room itself.
        append(262144);
        // 262,144 slots of 8 bytes are 2 MB, and all of them are in use now.
        EXPECT_EQ(list->_items_length1, 262144);
        corvane_providers_contracts_table_model_insert(table.get(), 1, row_of({"inserted", "object"}).get());
        want0.insert(want0.begin() + 1, "0:inserted");  // an error value's text
        want1.insert(want1.begin() + 1, "0:object");
        // The row object needed slot 262,145; the capacity went beyond that single slot.
        EXPECT_GT(list->_items_length1, 262145);
        // Position 2 now holds what was row 1. After one insertion and one removal the count is
        // 262,144 again, so the numbering of the texts continues without a gap.
        auto removed = adopt(corvane_providers_contracts_table_model_delete_at(table.get(), 2));
        ASSERT_TRUE(removed);
        want0.erase(want0.begin() + 2);
        want1.erase(want1.begin() + 2);
        // Brings the table to exactly 300,000 rows, which makes 299999 the last index below.
        append(300000 - 262144);
        ASSERT_EQ(n_items(table.get()), want0.size());
        for (guint r = 0; r < want0.size(); ++r) {
            ASSERT_EQ(cell_text(table.get(), r, 0), want0[r]) << r;
            ASSERT_EQ(cell_text(table.get(), r, 1), want1[r]) << r;
        }
        // The inserted row is an object among stored ones, while the last row is still raw after
        // all the growth.
        EXPECT_EQ(peek(table.get(), 1, 0), "<not raw>");
        EXPECT_EQ(peek(table.get(), 299999, 0), want0[299999]);
        corvane_providers_contracts_table_model_clear(table.get(), FALSE);
        EXPECT_EQ(n_items(table.get()), 0u);
        want0.clear();
        want1.clear();
        // The expected lists were emptied, so numbering starts at 0 again and the third row reads
        // "row 2".
        append(3);
        EXPECT_EQ(cell_text(table.get(), 2, 0), "row 2");
    }
}
