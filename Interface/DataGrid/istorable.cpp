/*
 * Tracks what a user changes in a grid's rows so that an owner can save it later. Each row carries
 * its own state: a version (initial, insert, update or delete), a pre-edit copy and a set of
 * edited columns, the last two attached as GObject data. The implementing object supplies the
 * model, the cache, the dirty flag and the active row through its interface slots, and the
 * functions here work only through those. A stored row goes through edit first, which keeps its
 * old values, then through update or update_value; inserts and clones enter the model with version
 * insert, and deleted stored rows move to the cache. Once the owner has saved, forget_edits resets
 * a row and discard empties the cache.
 */
#include "Interface/DataGrid/istorable.hpp"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "Common/ref.hpp"
#include "Interface/DataGrid/grid_cells.hpp"
#include "Interface/DataGrid/icopyable.hpp"
#include "Providers/Contracts/ivalue.hpp"
#include "Providers/Contracts/value_date_time.hpp"
#include "Providers/Contracts/value_null.hpp"

using namespace corvane;

using Self = CorvaneInterfaceDataGridIStorable;
using Row = CorvaneProvidersContractsRowModel;

namespace {
// Object-data key on a row, holding one reference to its pre-edit copy. Its presence also tells
// edit that the copy was already taken.
constexpr const char* kPreEdit = "COLUMN.ROW";
// Object-data key on a row, holding a std::vector<bool> indexed by column. It is made when the
// first cell is marked, so a missing vector means that no cell was.
constexpr const char* kEdited = "COLUMN.EDITED";
// A stored row goes from initial to update when changed, and to delete from either. A new row
// stays at insert however often it is edited, because the database has no row to update yet.
constexpr auto kInitial = CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INITIAL;
constexpr auto kInsert = CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT;
constexpr auto kUpdate = CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_UPDATE;
constexpr auto kDelete = CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_DELETE;

guint data_changed_signal;

gint n_values(Row* row) {
    return gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(corvane_providers_contracts_row_model_get_values(row)));
}

// The model position before which a new row goes for a grid position (-1: at the end).
gint model_position_for(Self* self, CorvaneProvidersContractsTableModel* model, gint position) {
    if (position < 0) return -1;
    auto row = adopt(corvane_interface_data_grid_istorable_row_at(self, position));
    // The grid may be sorted, so the position is turned into a row and the row into its model
    // index: if grid position 0 shows model row 7, the result is 7. A position past the end finds
    // no row and gives -1, which appends.
    return row ? quillet::grid::model_index_of(model, row.get()) : -1;
}
}  // namespace

G_DEFINE_INTERFACE(CorvaneInterfaceDataGridIStorable, corvane_interface_data_grid_istorable, G_TYPE_OBJECT)

static void corvane_interface_data_grid_istorable_default_init(CorvaneInterfaceDataGridIStorableInterface* iface) {
    // Read-only: the state behind these properties changes through the functions below. An
    // implementing class has to override each property installed here.
    auto flags = GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS);
    g_object_interface_install_property(
        iface, g_param_spec_object("model", "model", "model", CORVANE_PROVIDERS_CONTRACTS_TYPE_TABLE_MODEL, flags));
    g_object_interface_install_property(iface, g_param_spec_object("cache", "cache", "cache", GEE_TYPE_ARRAY_LIST, flags));
    g_object_interface_install_property(iface, g_param_spec_boolean("data-dirty", "data-dirty", "data-dirty", FALSE, flags));
    g_object_interface_install_property(
        iface, g_param_spec_object("row-active", "row-active", "row-active", CORVANE_PROVIDERS_CONTRACTS_TYPE_ROW_MODEL, flags));
    data_changed_signal = g_signal_new("data-changed", G_TYPE_FROM_INTERFACE(iface), G_SIGNAL_RUN_LAST, 0, nullptr,
                                       nullptr, nullptr, G_TYPE_NONE, 0);
}

// The slots are optional. The wrappers below test each one before calling it: an empty setter slot
// does nothing, an empty getter slot gives NULL or FALSE, so callers in this file check the model
// and cache they get.
#define IFACE(self) CORVANE_INTERFACE_DATA_GRID_ISTORABLE_GET_IFACE(self)

void corvane_interface_data_grid_istorable_update_dirty(Self* self, gboolean value) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ISTORABLE(self));
    if (IFACE(self)->update_dirty) IFACE(self)->update_dirty(self, value);
}

void corvane_interface_data_grid_istorable_update_active(Self* self, Row* row) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ISTORABLE(self));
    if (IFACE(self)->update_active) IFACE(self)->update_active(self, row);
}

CorvaneProvidersContractsTableModel* corvane_interface_data_grid_istorable_get_model(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ISTORABLE(self), nullptr);
    return IFACE(self)->get_model ? IFACE(self)->get_model(self) : nullptr;
}

GeeArrayList* corvane_interface_data_grid_istorable_get_cache(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ISTORABLE(self), nullptr);
    return IFACE(self)->get_cache ? IFACE(self)->get_cache(self) : nullptr;
}

gboolean corvane_interface_data_grid_istorable_get_data_dirty(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ISTORABLE(self), FALSE);
    return IFACE(self)->get_data_dirty ? IFACE(self)->get_data_dirty(self) : FALSE;
}

Row* corvane_interface_data_grid_istorable_get_row_active(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ISTORABLE(self), nullptr);
    return IFACE(self)->get_row_active ? IFACE(self)->get_row_active(self) : nullptr;
}

// Looks the position up in the selection model when the object is ICopyable, since that list has
// the order the user sees, and in the plain table model otherwise or when there is no selection
// model. The caller owns the reference returned.
Row* corvane_interface_data_grid_istorable_row_at(Self* self, gint position) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ISTORABLE(self), nullptr);
    if (position < 0) return nullptr;
    GListModel* list = nullptr;
    if (CORVANE_INTERFACE_DATA_GRID_IS_ICOPYABLE(self))
        list = G_LIST_MODEL(corvane_interface_data_grid_icopyable_get_selection(CORVANE_INTERFACE_DATA_GRID_ICOPYABLE(self)));
    if (!list) list = G_LIST_MODEL(corvane_interface_data_grid_istorable_get_model(self));
    // The position is known not to be negative here, so the cast to unsigned keeps its value.
    if (!list || guint(position) >= g_list_model_get_n_items(list)) return nullptr;
    GObject* item = G_OBJECT(g_list_model_get_item(list, guint(position)));
    // The list handed out a new reference, so an item of another type has to be released before
    // NULL is returned.
    if (item && !CORVANE_PROVIDERS_CONTRACTS_IS_ROW_MODEL(item)) {
        g_object_unref(item);
        return nullptr;
    }
    return CORVANE_PROVIDERS_CONTRACTS_ROW_MODEL(item);
}

gboolean corvane_interface_data_grid_istorable_get_cell_edited(Row* row, gint column) {
    g_return_val_if_fail(row != NULL, FALSE);
    auto* edited = static_cast<std::vector<bool>*>(g_object_get_data(G_OBJECT(row), kEdited));
    // A column beyond the vector's end was never marked: with marks up to column 3 the size is 4,
    // and column 5 reads as not edited.
    return edited && column >= 0 && size_t(column) < edited->size() && (*edited)[size_t(column)];
}

void corvane_interface_data_grid_istorable_set_cell_edited(Row* row, gint column) {
    g_return_if_fail(row != NULL);
    if (column < 0) return;
    auto* edited = static_cast<std::vector<bool>*>(g_object_get_data(G_OBJECT(row), kEdited));
    if (!edited) {
        edited = new std::vector<bool>();
        // The row owns the vector: it is deleted with the row, or earlier when forget_edits clears
        // the key.
        g_object_set_data_full(G_OBJECT(row), kEdited, edited, [](gpointer p) { delete static_cast<std::vector<bool>*>(p); });
    }
    // Grows just far enough for this column. Marking column 3 on a fresh row gives size 4, with
    // columns 0 to 2 false.
    if (size_t(column) >= edited->size()) edited->resize(size_t(column) + 1, false);
    (*edited)[size_t(column)] = true;
}

void corvane::quillet::grid::unmark_cell_edited(Row* row, gint column) {
    g_return_if_fail(row != NULL);
    auto* edited = static_cast<std::vector<bool>*>(g_object_get_data(G_OBJECT(row), kEdited));
    // The mark is cleared but the vector keeps its size, which is why any_cell_edited looks for a
    // true entry instead of testing whether a vector exists.
    if (edited && column >= 0 && size_t(column) < edited->size()) (*edited)[size_t(column)] = false;
}

bool corvane::quillet::grid::any_cell_edited(Row* row) {
    auto* edited = row ? static_cast<std::vector<bool>*>(g_object_get_data(G_OBJECT(row), kEdited)) : nullptr;
    return edited && std::find(edited->begin(), edited->end(), true) != edited->end();
}

gboolean corvane_interface_data_grid_istorable_get_cell_defaulted(Row* row, gint column) {
    g_return_val_if_fail(row != NULL, FALSE);
    // The edited mark separates a NULL the user chose from a cell left alone: both hold a null
    // value, but only the second counts as defaulted.
    if (corvane_providers_contracts_row_model_get_version(row) != kInsert || corvane_interface_data_grid_istorable_get_cell_edited(row, column))
        return FALSE;
    // Rows made with values of their own (lists of settings that are new rows too) have nothing to fill.
    auto value = adopt(corvane_providers_contracts_row_model_get_value_at(row, column));
    return value && CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_NULL(value.get());
}

void corvane_interface_data_grid_istorable_edit(Self* self, Row* row) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ISTORABLE(self));
    g_return_if_fail(row != NULL);
    // The copy must hold the values as loaded, so it is taken once and only while the version is
    // still initial. Call this before update or update_value: they set the version to update,
    // after which no copy is made here.
    if (!g_object_get_data(G_OBJECT(row), kPreEdit) && corvane_providers_contracts_row_model_get_version(row) == kInitial) {
        Row* copy = corvane::quillet::grid::pre_edit_copy(row);
        GeeArrayList* cache = corvane_interface_data_grid_istorable_get_cache(self);
        if (cache) gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(cache), copy);
        // The row takes over the reference that pre_edit_copy returned and releases it when the
        // key is cleared or the row goes away.
        g_object_set_data_full(G_OBJECT(row), kPreEdit, copy, g_object_unref);
    }
    corvane_interface_data_grid_istorable_update_active(self, row);
}

void corvane_interface_data_grid_istorable_update(Self* self, Row* row, gint column,
                                                  CorvaneProvidersContractsDataType type, const gchar* text) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ISTORABLE(self));
    g_return_if_fail(row != NULL);
    // Checked before the text is parsed, so no value is made for a column the row does not have.
    if (column < 0 || column >= n_values(row)) return;
    auto value = adopt(corvane_providers_contracts_ivalue_factory(type, text));
    corvane_interface_data_grid_istorable_update_value(self, row, column, CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(value.get()));
}

// The common end of typed and ready-made values. It changes the version, the value and the edited
// mark before it reports the dirty state, so whoever reacts to that finds the row complete.
void corvane_interface_data_grid_istorable_update_value(Self* self, Row* row, gint column, CorvaneProvidersContractsValueObject* value) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ISTORABLE(self));
    g_return_if_fail(row != NULL);
    g_return_if_fail(value != NULL);
    if (column < 0 || column >= n_values(row)) return;
    // Only a stored, unchanged row becomes an update. Turning an insert into an update would make
    // the owner look for a row that the database does not have.
    if (corvane_providers_contracts_row_model_get_version(row) == kInitial)
        corvane_providers_contracts_row_model_set_version(row, kUpdate);
    corvane_providers_contracts_row_model_set_value_at(row, column, value);
    corvane_interface_data_grid_istorable_set_cell_edited(row, column);
    corvane_interface_data_grid_istorable_update_dirty(self, TRUE);
}

// For values already changed inside the row. It marks no cell as edited, so a caller that needs
// those marks sets them itself.
void corvane_interface_data_grid_istorable_update_direct(Self* self, Row* row) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ISTORABLE(self));
    g_return_if_fail(row != NULL);
    if (corvane_providers_contracts_row_model_get_version(row) == kInitial)
        corvane_providers_contracts_row_model_set_version(row, kUpdate);
    auto* model = corvane_interface_data_grid_istorable_get_model(self);
    gint index = quillet::grid::model_index_of(model, row);
    // Reports the row as removed and added at the same index, which makes views read it again
    // although the object is the same. A row outside the model gets no such signal, but the dirty
    // state is still set.
    if (index >= 0) g_list_model_items_changed(G_LIST_MODEL(model), guint(index), 1, 1);
    corvane_interface_data_grid_istorable_update_dirty(self, TRUE);
}

void corvane_interface_data_grid_istorable_append(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ISTORABLE(self));
    auto* model = corvane_interface_data_grid_istorable_get_model(self);
    if (!model) return;
    auto row = adopt(quillet::grid::new_row(model));
    // Index -1 puts the row at the end of the model; in a sorted grid it may be shown elsewhere.
    corvane_providers_contracts_table_model_insert(model, -1, row.get());
    corvane_interface_data_grid_istorable_update_dirty(self, TRUE);
    corvane_interface_data_grid_istorable_update_active(self, row.get());
}

void corvane_interface_data_grid_istorable_row_new_and_insert(Self* self, gint position) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ISTORABLE(self));
    auto* model = corvane_interface_data_grid_istorable_get_model(self);
    if (!model) return;
    // A negative position, or one that shows no row, gives -1, and the new row is then appended as
    // in append.
    gint at = model_position_for(self, model, position);
    auto row = adopt(quillet::grid::new_row(model));
    corvane_providers_contracts_table_model_insert(model, at, row.get());
    corvane_interface_data_grid_istorable_update_dirty(self, TRUE);
    corvane_interface_data_grid_istorable_update_active(self, row.get());
}

void corvane_interface_data_grid_istorable_row_new_and_clone(Self* self, gint position) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ISTORABLE(self));
    auto* model = corvane_interface_data_grid_istorable_get_model(self);
    if (!model) return;
    Ref<Row> source;
    gint at = -1;
    // With no row selected, the last row in model order is cloned, which need not be the last one
    // shown, and the copy is appended. Otherwise the copy goes directly before its source in the
    // model.
    if (position < 0) {
        guint n = g_list_model_get_n_items(G_LIST_MODEL(model));
        if (n == 0) return;  // nothing to clone
        source = adopt(static_cast<Row*>(g_list_model_get_item(G_LIST_MODEL(model), n - 1)));
    } else {
        source = adopt(corvane_interface_data_grid_istorable_row_at(self, position));
        if (!source) return;
        at = quillet::grid::model_index_of(model, source.get());
    }
    // The same values, moments in the zone they were read in (the local zone would move a time of day).
    auto copy = adopt(quillet::grid::pre_edit_copy(source.get()));
    // The copy is a new row whatever state its source was in, so that saving it inserts instead of
    // touching the source's record.
    corvane_providers_contracts_row_model_set_version(copy.get(), kInsert);
    // The copied values are the user's choice, not placeholders; the columns only the server gives
    // values, and the key columns it fills itself (an identity, a default), keep none, so that it
    // gives the copy its own and the copy saves as a new row.
    for (gint c = 0, n = n_values(copy.get()); c < n; ++c) {
        // With an identity in column 0 and a text in column 1, column 0 becomes NULL and stays
        // unmarked, so get_cell_defaulted is true for it, while column 1 keeps its text and is
        // marked. A NULL copied into an ordinary column is marked too and so counts as a chosen
        // NULL.
        if (quillet::grid::server_fills(self, guint(c)) || quillet::grid::fills_key(self, guint(c))) {
            auto none = adopt(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(corvane_providers_contracts_value_null_new()));
            corvane_providers_contracts_row_model_set_value_at(copy.get(), c, none.get());
            continue;
        }
        corvane_interface_data_grid_istorable_set_cell_edited(copy.get(), c);
    }
    corvane_providers_contracts_table_model_insert(model, at, copy.get());
    corvane_interface_data_grid_istorable_update_dirty(self, TRUE);
    corvane_interface_data_grid_istorable_update_active(self, copy.get());
}

void corvane_interface_data_grid_istorable_delete(Self* self, gint position) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ISTORABLE(self));
    auto row = adopt(corvane_interface_data_grid_istorable_row_at(self, position));
    // The row is held by its own reference for the whole call, so it outlives its removal from the
    // model.
    if (row) corvane::quillet::grid::delete_row(self, row.get());  // else the position designates no row
}

void corvane::quillet::grid::delete_row(CorvaneInterfaceDataGridIStorable* self, CorvaneProvidersContractsRowModel* row) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ISTORABLE(self));
    g_return_if_fail(row != NULL);
    auto* model = corvane_interface_data_grid_istorable_get_model(self);
    // This also makes a second delete of the same row do nothing, so it cannot enter the cache
    // twice.
    if (!model || model_index_of(model, row) < 0) return;  // gone from the model meanwhile
    // A new row has nothing to delete in the database and just leaves the model. An edited stored
    // row goes from update to delete, and its pre-edit copy stays attached.
    if (corvane_providers_contracts_row_model_get_version(row) != kInsert) {
        corvane_providers_contracts_row_model_set_version(row, kDelete);
        GeeArrayList* cache = corvane_interface_data_grid_istorable_get_cache(self);
        if (cache) gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(cache), row);
    }
    corvane_providers_contracts_table_model_delete(model, row);
    corvane_interface_data_grid_istorable_update_dirty(self, TRUE);
}

// Call this only after the owner has read the cache, which holds the sole list of deleted rows
// kept here. It does not touch the rows still in the model: their versions, copies and marks are
// reset one row at a time by forget_edits.
void corvane_interface_data_grid_istorable_discard(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ISTORABLE(self));
    GeeArrayList* cache = corvane_interface_data_grid_istorable_get_cache(self);
    if (cache) gee_abstract_collection_clear(GEE_ABSTRACT_COLLECTION(cache));
    corvane_interface_data_grid_istorable_update_dirty(self, FALSE);
}

void corvane_interface_data_grid_istorable_forget_edits(Row* row) {
    g_return_if_fail(row != NULL);
    // The version and the copy have to be reset together, because edit takes a new copy only when
    // the version is initial and no copy is attached. With the old copy left in place, the next
    // edit would keep values from before the save.
    corvane_providers_contracts_row_model_set_version(row, kInitial);
    // Setting the key to NULL runs the destroy function given when the data was attached: here it
    // releases the copy, on the next line it deletes the vector.
    g_object_set_data(G_OBJECT(row), kPreEdit, nullptr);
    g_object_set_data(G_OBJECT(row), kEdited, nullptr);
}

CorvaneProvidersContractsRowModel* corvane::quillet::grid::pre_edit_copy(CorvaneProvidersContractsRowModel* row) {
    g_return_val_if_fail(row != NULL, nullptr);
    Row* copy = corvane_providers_contracts_row_model_clone(row);
    const gint n = n_values(row);
    // Bounded by both rows, so a clone with fewer values is not read past its end.
    for (gint i = 0; i < n && i < n_values(copy); i++) {
        auto source = adopt(corvane_providers_contracts_row_model_get_value_at(row, i));
        auto copied = adopt(corvane_providers_contracts_row_model_get_value_at(copy, i));
        // The type checks are false for NULL as well, so missing values and those of other types
        // keep what the clone gave them.
        if (!CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_DATE_TIME(source.get()) || !CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_DATE_TIME(copied.get()))
            continue;
        // The same moment in the same zone (GDateTime never changes, so it is shared).
        corvane_providers_contracts_value_date_time_set_itsvalue(
            CORVANE_PROVIDERS_CONTRACTS_VALUE_DATE_TIME(copied.get()),
            corvane_providers_contracts_value_date_time_get_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_DATE_TIME(source.get())));
    }
    return copy;
}

namespace {

// Object-data key on the grid object, not on a row: the list of names applies to every row it
// shows.
constexpr const char* kFilledKeys = "CLONE.FILLED_KEYS";

// Whether the name of model column `column` is among `lists` (each NULL-terminated, may be NULL).
bool column_named(CorvaneInterfaceDataGridIStorable* self, guint column, std::initializer_list<const gchar* const*> lists) {
    auto* model = corvane_interface_data_grid_istorable_get_model(self);
    if (!model) return false;
    quillet::grid::CellReader reader(model);
    // An index past the last column matches no name, so callers may pass one without checking it
    // first.
    if (column >= reader.n_columns()) return false;
    for (const gchar* const* names : lists)
        for (const gchar* const* name = names; name && *name; ++name)
            if (reader.column_name(column) == *name) return true;
    return false;
}

}  // namespace

bool corvane::quillet::grid::server_fills(CorvaneInterfaceDataGridIStorable* self, guint column) {
    // Without ICopyable nothing names such columns, so none is treated as filled by the server.
    if (!CORVANE_INTERFACE_DATA_GRID_IS_ICOPYABLE(self)) return false;
    auto* copyable = CORVANE_INTERFACE_DATA_GRID_ICOPYABLE(self);
    return column_named(self, column, {corvane_interface_data_grid_icopyable_get_identity(copyable),
                                       corvane_interface_data_grid_icopyable_get_generated(copyable)});
}

void corvane::quillet::grid::set_filled_keys(CorvaneInterfaceDataGridIStorable* self, const gchar* const* names) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ISTORABLE(self));
    auto* kept = new std::vector<std::string>();
    // The names are copied, so the caller may free its array afterwards. NULL gives an empty list,
    // for which fills_key is false for every column.
    for (const gchar* const* name = names; name && *name; ++name) kept->emplace_back(*name);
    // Setting the data again deletes the previous list, so a call replaces the names and does not
    // add to them.
    g_object_set_data_full(G_OBJECT(self), kFilledKeys, kept, [](gpointer p) { delete static_cast<std::vector<std::string>*>(p); });
}

bool corvane::quillet::grid::fills_key(CorvaneInterfaceDataGridIStorable* self, guint column) {
    auto* kept = static_cast<std::vector<std::string>*>(g_object_get_data(G_OBJECT(self), kFilledKeys));
    if (!kept) return false;
    // Rebuilds the NULL-terminated form that column_named reads: two names give three pointers,
    // the last one NULL. The pointers borrow from the stored strings, which stay unchanged during
    // the call.
    std::vector<const gchar*> names;
    for (const auto& name : *kept) names.push_back(name.c_str());
    names.push_back(nullptr);
    return column_named(self, column, {names.data()});
}

CorvaneProvidersContractsRowModel* corvane::quillet::grid::new_row(CorvaneProvidersContractsTableModel* model) {
    g_return_val_if_fail(model != NULL, nullptr);
    Row* row = corvane_providers_contracts_table_model_template(model);
    // Replaces every value the template came with by NULL and leaves the cells unmarked. Both are
    // needed for get_cell_defaulted to be true, so that the cells show placeholders until the user
    // fills them.
    for (gint i = 0, n = n_values(row); i < n; i++) {
        auto none = adopt(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(corvane_providers_contracts_value_null_new()));
        corvane_providers_contracts_row_model_set_value_at(row, i, none.get());
    }
    return row;
}
