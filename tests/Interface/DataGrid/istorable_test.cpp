/*
 * Tests the bookkeeping behind editable rows without any widget: row versions, the cache of
 * pre-edit and deleted rows, the dirty flag and the active row. Store implements the interface
 * with bare state, Fixture fills its table with numbered rows, and the tests call the interface
 * functions on it. Editing takes two steps in a set order: edit keeps a copy of a loaded row, then
 * update changes the value and marks the row. Calling update first would leave the copy with the
 * new value instead of the loaded one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/ref.hpp"
#include "Interface/DataGrid/istorable.hpp"
#include "Providers/Contracts/column_model.hpp"
#include "Providers/Contracts/ivalue.hpp"
#include "Providers/Contracts/table_model.hpp"

using namespace corvane;

namespace {

using Row = CorvaneProvidersContractsRowModel;
using Table = CorvaneProvidersContractsTableModel;
constexpr auto kInitial = CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INITIAL;
constexpr auto kDelete = CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_DELETE;
constexpr auto kInsert = CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT;
constexpr auto kUpdate = CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_UPDATE;
constexpr auto kInt32 = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32;
constexpr auto kString = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING;

// The smallest implementer: a model, a cache, the dirty flag and the active row, with a log of calls.
struct Store {
    // Has to stay the first member: GObject treats a pointer to the instance as a pointer to its
    // parent, and the casts in S rely on the same layout.
    GObject parent_instance;
    Table* model;
    GeeArrayList* cache;
    gboolean dirty;
    Row* active;
    // A pointer, because GObject hands out zeroed memory and runs no C++ constructors. store_init
    // creates the vector and store_finalize deletes it.
    std::vector<std::string>* log;
};
struct StoreClass {
    GObjectClass parent_class;
};

void store_iface_init(CorvaneInterfaceDataGridIStorableInterface* iface);
G_DEFINE_TYPE_WITH_CODE(Store, store, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_DATA_GRID_TYPE_ISTORABLE, store_iface_init))

Store* S(gpointer p) { return reinterpret_cast<Store*>(p); }

void store_get_property(GObject* obj, guint id, GValue* value, GParamSpec*) {
    auto* s = S(obj);
    switch (id) {
    case 1: g_value_set_object(value, s->model); break;
    case 2: g_value_set_object(value, s->cache); break;
    case 3: g_value_set_boolean(value, s->dirty); break;
    case 4: g_value_set_object(value, s->active); break;
    }
}
// g_clear_object accepts null, so a store that never had an active row ends without trouble. The
// call to the parent comes last, since it leads to the instance being freed.
void store_finalize(GObject* obj) {
    auto* s = S(obj);
    g_clear_object(&s->model);
    g_clear_object(&s->cache);
    g_clear_object(&s->active);
    delete s->log;
    G_OBJECT_CLASS(store_parent_class)->finalize(obj);
}
// A class has to provide the properties its interface declares. The ids 1 to 4 given here are the
// ones store_get_property switches on, so change both together.
void store_class_init(StoreClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = store_get_property;
    oc->finalize = store_finalize;
    g_object_class_override_property(oc, 1, "model");
    g_object_class_override_property(oc, 2, "cache");
    g_object_class_override_property(oc, 3, "data-dirty");
    g_object_class_override_property(oc, 4, "row-active");
}
void store_init(Store* s) {
    // The list gets ref and unref functions, so a cached row stays alive after it has left the
    // model.
    s->cache = gee_array_list_new(CORVANE_PROVIDERS_CONTRACTS_TYPE_ROW_MODEL, (GBoxedCopyFunc)g_object_ref,
                                  (GDestroyNotify)g_object_unref, nullptr, nullptr, nullptr);
    s->log = new std::vector<std::string>();
}
void store_iface_init(CorvaneInterfaceDataGridIStorableInterface* iface) {
    // Logs each call, even when the flag keeps its value, so the log shows what was called and not
    // just what changed.
    iface->update_dirty = [](CorvaneInterfaceDataGridIStorable* self, gboolean value) {
        S(self)->dirty = value;
        S(self)->log->push_back(value ? "dirty" : "clean");
    };
    iface->update_active = [](CorvaneInterfaceDataGridIStorable* self, Row* row) {
        // Activating the same row again is no change and leaves no entry in the log. Otherwise
        // g_set_object takes a reference to the new row and releases the old one.
        if (S(self)->active == row) return;
        g_set_object(&S(self)->active, row);
        S(self)->log->push_back("active");
    };
    // This getter and the ones below return borrowed pointers; the store keeps its references, and
    // callers must not release them.
    iface->get_model = [](CorvaneInterfaceDataGridIStorable* self) { return S(self)->model; };
    iface->get_cache = [](CorvaneInterfaceDataGridIStorable* self) { return S(self)->cache; };
    iface->get_data_dirty = [](CorvaneInterfaceDataGridIStorable* self) { return S(self)->dirty; };
    iface->get_row_active = [](CorvaneInterfaceDataGridIStorable* self) { return S(self)->active; };
}

Ref<CorvaneProvidersContractsValueObject> value(CorvaneProvidersContractsDataType kind, const char* text) {
    return adopt(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(corvane_providers_contracts_ivalue_factory(kind, text)));
}

// A store over rows (id, name) = (1, a) ... (n, ...) as loaded (version initial).
struct Fixture {
    // Owns the store; the two plain pointers below are borrowed and live exactly as long as this
    // reference.
    Ref<GObject> object;
    CorvaneInterfaceDataGridIStorable* store;
    Table* model;
    explicit Fixture(int rows) {
        object = adopt(G_OBJECT(g_object_new(store_get_type(), nullptr)));
        store = CORVANE_INTERFACE_DATA_GRID_ISTORABLE(object.get());
        model = corvane_providers_contracts_table_model_new();
        // The store takes over the reference that came with the new table, so nothing is released
        // here; store_finalize does that.
        S(object.get())->model = model;
        auto* columns = GEE_ABSTRACT_COLLECTION(corvane_providers_contracts_table_model_get_columns(model));
        gee_abstract_collection_add(columns, adopt(corvane_providers_contracts_column_model_new_full("id", kInt32)).get());
        gee_abstract_collection_add(columns, adopt(corvane_providers_contracts_column_model_new_full("name", kString)).get());
        for (int i = 1; i <= rows; ++i) {
            auto row = adopt(corvane_providers_contracts_row_model_new());
            auto* values = GEE_ABSTRACT_COLLECTION(corvane_providers_contracts_row_model_get_values(row.get()));
            gee_abstract_collection_add(values, value(kInt32, std::to_string(i).c_str()).get());
            // Row 1 is named "a" and row 5 "e". The names run out of letters after 26 rows, far
            // more than the tests ask for.
            std::string name(1, char('a' + i - 1));
            gee_abstract_collection_add(values, value(kString, name.c_str()).get());
            corvane_providers_contracts_table_model_append(model, row.get());
        }
    }
    // Positions count from 0 while ids count from 1: row(1) is the row (2, b). The reference
    // returned lasts to the end of the full expression, so row(1).get() can be passed straight
    // into a call.
    Ref<Row> row(guint i) const { return adopt(static_cast<Row*>(g_list_model_get_item(G_LIST_MODEL(model), i))); }
    guint rows() const { return g_list_model_get_n_items(G_LIST_MODEL(model)); }
    gint cache() const { return gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(S(object.get())->cache)); }
    Ref<Row> cached(gint i) const {
        return adopt(static_cast<Row*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(S(object.get())->cache), i)));
    }
    std::vector<std::string>& log() const { return *S(object.get())->log; }
};

std::string text_at(Row* row, gint column) {
    auto v = adopt(corvane_providers_contracts_row_model_get_value_at(row, column));
    CString text(v ? corvane_providers_contracts_value_object_to_string(v.get()) : nullptr);
    return str_or(text.get(), "<none>");
}

// A row carries a link to its pre-edit copy as object data under this key, which has to match the
// one used when the copy is stored. The result is null for a row that has no copy, and is borrowed
// otherwise.
Row* pre_edit(Row* row) { return static_cast<Row*>(g_object_get_data(G_OBJECT(row), "COLUMN.ROW")); }

}  // namespace

// The row-version and cache transitions, one line per case.
TEST(IStorable, VersionAndCacheTransitions) {
    // Each case acts on a new three-row store, and the remaining fields say what must hold
    // afterwards. The actions capture nothing, which lets the lambdas convert to plain function
    // pointers.
    struct Case {
        const char* what;
        void (*act)(Fixture&);
        CorvaneProvidersContractsDataVersion version;  // of the row acted on (row 1 unless said)
        // Rows in the cache after the action, counted from an empty cache.
        gint cache;
        bool pre_edit_copy;
        bool dirty;
    };
    const Case cases[] = {
        {"first edit keeps a pre-edit copy", [](Fixture& f) { corvane_interface_data_grid_istorable_edit(f.store, f.row(1).get()); },
         kInitial, 1, true, false},
        {"edit and update", [](Fixture& f) {
             // edit alone leaves version and dirty flag as they were and just adds the copy, as
             // the case above shows; it is update that moves the row to the update version and
             // sets the flag.
             corvane_interface_data_grid_istorable_edit(f.store, f.row(1).get());
             corvane_interface_data_grid_istorable_update(f.store, f.row(1).get(), 1, kString, "x");
         }, kUpdate, 1, true, true},
        {"two edits, one copy", [](Fixture& f) {
             // The second round finds the copy from the first, so the cache stays at 1 instead of
             // growing to 2.
             for (const char* t : {"x", "y"}) {
                 corvane_interface_data_grid_istorable_edit(f.store, f.row(1).get());
                 corvane_interface_data_grid_istorable_update(f.store, f.row(1).get(), 1, kString, t);
             }
         }, kUpdate, 1, true, true},
        {"update in place", [](Fixture& f) { corvane_interface_data_grid_istorable_update_direct(f.store, f.row(1).get()); },
         kUpdate, 0, false, true},
        {"new row edited stays insert", [](Fixture& f) {
             // The new row lands at position 1 and pushes the loaded one to 2, so row(1) below
             // means the new row. It has no loaded state to keep, so edit makes no copy and the
             // cache stays at 0.
             corvane_interface_data_grid_istorable_row_new_and_insert(f.store, 1);
             corvane_interface_data_grid_istorable_edit(f.store, f.row(1).get());
             corvane_interface_data_grid_istorable_update(f.store, f.row(1).get(), 0, kInt32, "9");
         }, kInsert, 0, false, true},
    };
    for (const auto& c : cases) {
        Fixture f(3);
        c.act(f);
        // Fetched after the action, so that an inserted row is the one examined.
        auto row = f.row(1);
        EXPECT_EQ(corvane_providers_contracts_row_model_get_version(row.get()), c.version) << c.what;
        EXPECT_EQ(f.cache(), c.cache) << c.what;
        EXPECT_EQ(pre_edit(row.get()) != nullptr, c.pre_edit_copy) << c.what;
        EXPECT_EQ(bool(corvane_interface_data_grid_istorable_get_data_dirty(f.store)), c.dirty) << c.what;
    }
}

TEST(IStorable, PreEditCopyHoldsTheValuesAsLoaded) {
    Fixture f(3);
    auto row = f.row(0);
    corvane_interface_data_grid_istorable_edit(f.store, row.get());
    corvane_interface_data_grid_istorable_update(f.store, row.get(), 1, kString, "changed");
    // By now the name is already "changed". A second copy taken here would hold that text, so
    // finding "a" in the cached copy proves that the first one was kept.
    corvane_interface_data_grid_istorable_edit(f.store, row.get());
    corvane_interface_data_grid_istorable_update(f.store, row.get(), 0, kInt32, "42");
    ASSERT_EQ(f.cache(), 1);
    auto copy = f.cached(0);
    // The cache and the row's own link share one object, not two equal copies.
    EXPECT_EQ(copy.get(), pre_edit(row.get()));
    EXPECT_EQ(corvane_providers_contracts_row_model_get_version(copy.get()), kInitial);
    EXPECT_EQ(text_at(copy.get(), 0), "1");
    EXPECT_EQ(text_at(copy.get(), 1), "a");
    EXPECT_EQ(text_at(row.get(), 0), "42");
    EXPECT_EQ(text_at(row.get(), 1), "changed");
}

TEST(IStorable, DeletingStoredNewAndEditedRows) {
    Fixture f(3);
    // An edited stored row: its pre-edit copy and the row itself end in the cache.
    auto edited = f.row(0);
    corvane_interface_data_grid_istorable_edit(f.store, edited.get());
    corvane_interface_data_grid_istorable_update(f.store, edited.get(), 1, kString, "z");
    corvane_interface_data_grid_istorable_delete(f.store, 0);
    // Order matters: the copy went in at the edit and sits at 0, the row itself followed at the
    // delete and sits at 1. The row has left the model but keeps its edited text and its link to
    // the copy.
    ASSERT_EQ(f.cache(), 2);
    EXPECT_EQ(corvane_providers_contracts_row_model_get_version(f.cached(0).get()), kInitial);
    EXPECT_EQ(f.cached(1).get(), edited.get());
    EXPECT_EQ(corvane_providers_contracts_row_model_get_version(edited.get()), kDelete);
    EXPECT_EQ(text_at(edited.get(), 1), "z");
    EXPECT_NE(pre_edit(edited.get()), nullptr);
    EXPECT_EQ(f.rows(), 2u);
    // An appended row never stored: gone, the cache does not grow.
    corvane_interface_data_grid_istorable_append(f.store);
    EXPECT_EQ(f.rows(), 3u);
    // Two loaded rows are left, so the appended one is at position 2.
    corvane_interface_data_grid_istorable_delete(f.store, 2);
    EXPECT_EQ(f.rows(), 2u);
    EXPECT_EQ(f.cache(), 2);
    // A position that names no row changes nothing.
    corvane_interface_data_grid_istorable_delete(f.store, 7);
    EXPECT_EQ(f.rows(), 2u);
}

TEST(IStorable, CloneGoesInFrontOfItsSourceOrToTheEnd) {
    Fixture f(5);
    auto source = f.row(3);
    // Position 3 is the row (4, d). The clone takes that position and its source moves to 4, still
    // at the initial version: cloning does not count as a change to the source.
    corvane_interface_data_grid_istorable_row_new_and_clone(f.store, 3);
    ASSERT_EQ(f.rows(), 6u);
    auto clone = f.row(3);
    EXPECT_EQ(f.row(4).get(), source.get());
    EXPECT_EQ(corvane_providers_contracts_row_model_get_version(clone.get()), kInsert);
    EXPECT_EQ(corvane_providers_contracts_row_model_get_version(source.get()), kInitial);
    EXPECT_EQ(text_at(clone.get(), 1), "d");
    EXPECT_EQ(S(f.object.get())->active, clone.get());
    // Copied values are the user's: all of them count as set.
    EXPECT_TRUE(corvane_interface_data_grid_istorable_get_cell_edited(clone.get(), 0));
    EXPECT_TRUE(corvane_interface_data_grid_istorable_get_cell_edited(clone.get(), 1));

    // With -1 the last row is cloned and the clone goes to the end: (5, e) stands at 5 by now, and
    // its copy arrives at 6.
    corvane_interface_data_grid_istorable_row_new_and_clone(f.store, -1);
    ASSERT_EQ(f.rows(), 7u);
    EXPECT_EQ(text_at(f.row(6).get(), 1), "e");

    // With no rows there is nothing to clone, so no row appears and the store does not turn dirty.
    Fixture empty(0);
    corvane_interface_data_grid_istorable_row_new_and_clone(empty.store, -1);
    EXPECT_EQ(empty.rows(), 0u);
    EXPECT_FALSE(corvane_interface_data_grid_istorable_get_data_dirty(empty.store));
}

TEST(IStorable, NewRowsKnowWhichCellsTheUserSet) {
    Fixture f(2);
    corvane_interface_data_grid_istorable_append(f.store);
    auto fresh = f.row(2);
    EXPECT_EQ(corvane_providers_contracts_row_model_get_version(fresh.get()), kInsert);
    // A new row starts with no cell counted as set, even though it already has the insert version.
    // An update then marks just the column it writes, so column 0 stays unset after column 1 is
    // typed.
    EXPECT_FALSE(corvane_interface_data_grid_istorable_get_cell_edited(fresh.get(), 0));
    corvane_interface_data_grid_istorable_edit(f.store, fresh.get());
    corvane_interface_data_grid_istorable_update(f.store, fresh.get(), 1, kString, "typed");
    EXPECT_FALSE(corvane_interface_data_grid_istorable_get_cell_edited(fresh.get(), 0));
    EXPECT_TRUE(corvane_interface_data_grid_istorable_get_cell_edited(fresh.get(), 1));
    corvane_interface_data_grid_istorable_row_new_and_insert(f.store, 0);
    EXPECT_EQ(corvane_providers_contracts_row_model_get_version(f.row(0).get()), kInsert);
    EXPECT_FALSE(corvane_interface_data_grid_istorable_get_cell_edited(f.row(0).get(), 1));
}

TEST(IStorable, DiscardEmptiesTheCacheAndKeepsTheRows) {
    Fixture f(3);
    auto row = f.row(1);
    corvane_interface_data_grid_istorable_edit(f.store, row.get());
    corvane_interface_data_grid_istorable_update(f.store, row.get(), 1, kString, "q");
    // Deletes another row than the edited one, so the discard has both an edit and a deletion to
    // forget.
    corvane_interface_data_grid_istorable_delete(f.store, 2);
    corvane_interface_data_grid_istorable_discard(f.store);
    EXPECT_EQ(f.cache(), 0);
    EXPECT_FALSE(corvane_interface_data_grid_istorable_get_data_dirty(f.store));
    EXPECT_EQ(f.log().back(), "clean");
    // Discard forgets what was pending but does not roll back: the row still has the update
    // version and the text "q".
    EXPECT_EQ(corvane_providers_contracts_row_model_get_version(row.get()), kUpdate);
    EXPECT_EQ(text_at(row.get(), 1), "q");
    // The row keeps its pre-edit copy: a later edit takes none.
    corvane_interface_data_grid_istorable_edit(f.store, row.get());
    EXPECT_EQ(f.cache(), 0);
}

TEST(IStorable, ColumnsOutsideTheRowAreIgnored) {
    Fixture f(1);
    auto row = f.row(0);
    // The row has columns 0 and 1. For column 5 the update has to stop before it touches version
    // or dirty flag, or the row would count as changed with no new value in it.
    corvane_interface_data_grid_istorable_update(f.store, row.get(), 5, kString, "x");
    EXPECT_EQ(corvane_providers_contracts_row_model_get_version(row.get()), kInitial);
    EXPECT_FALSE(corvane_interface_data_grid_istorable_get_data_dirty(f.store));
}
