/*
 * Holds a query result as a list of columns and a list of rows, and presents the rows as a
 * GListModel. Rows arrive in two ways: single edits announce themselves at once, while the bulk
 * calls at the end store raw cells and only count them as pending. Both ways share one row list
 * and the pending range, so the edits that add or remove rows call commit_pending before they
 * touch the list. Reading goes either through row objects, which are made on demand, or straight
 * to the stored bytes through the peek, text and snapshot calls. Bulk filling should end with
 * table_model_bulk_commit, which announces what is still pending.
 */
#include "Providers/Contracts/table_model.hpp"

#include "Common/huge_pages.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Providers/Contracts/column_model.hpp"
#include "Providers/Contracts/iresult.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"
#include "Providers/Contracts/table_row_list.hpp"
#include "Providers/Contracts/value_binary.hpp"

struct CorvaneProvidersContractsTableModelPrivate {
    GeeArrayList* rows = nullptr;     // a row list (table_row_list.hpp)
    GeeArrayList* columns = nullptr;  // ColumnModel
    // Rows appended raw and not yet announced.
    gint pending_position = 0;
    // Zero means that nothing is pending; pending_position has a meaning only while this is above
    // zero.
    gint pending_count = 0;
};

struct _CorvaneProvidersContractsTableModel {
    GObject parent_instance;
};

static void list_model_iface_init(GListModelInterface* iface);

// IRESULT gets no interface init function, so this type fills in none of its slots; the list model
// slots are set in list_model_iface_init.
G_DEFINE_TYPE_WITH_CODE(CorvaneProvidersContractsTableModel, corvane_providers_contracts_table_model, G_TYPE_OBJECT,
                        G_ADD_PRIVATE(CorvaneProvidersContractsTableModel)
                        G_IMPLEMENT_INTERFACE(CORVANE_PROVIDERS_CONTRACTS_TYPE_IRESULT, nullptr)
                        G_IMPLEMENT_INTERFACE(G_TYPE_LIST_MODEL, list_model_iface_init))
CORVANE_DEFINE_PRIVATE(CorvaneProvidersContractsTableModel, corvane_providers_contracts_table_model)

enum { PROP_0, PROP_ROWS, PROP_COLUMNS, N_PROPS };
static GParamSpec* props[N_PROPS];

#define TM(o) CORVANE_PROVIDERS_CONTRACTS_TABLE_MODEL(o)

using Row = CorvaneProvidersContractsRowModel;

// Both lists are Gee array lists (the rows a row list, which keeps Gee's size): their size is read
// in place, since every row appended to a large result asks for both.
static gint n_rows(CorvaneProvidersContractsTableModel* self) { return priv(self)->rows->_size; }
static gint n_columns(CorvaneProvidersContractsTableModel* self) { return priv(self)->columns->_size; }
// Returns a new reference, which callers adopt or pass on. Asking for a row that is still stored
// raw makes its RowModel, so paths that should leave rows raw use row_list::peek instead.
static Row* row_at(CorvaneProvidersContractsTableModel* self, gint position) {
    return static_cast<Row*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(priv(self)->rows), position));
}

// Announces bulk-appended rows before any other change, so that views always see changes in order.
static void commit_pending(CorvaneProvidersContractsTableModel* self) {
    // Suppose 3 rows were bulk-appended to a table of 100 and a row is then inserted at 0. Without
    // this call first, the pending rows would later be announced at 100 although they now begin at
    // 101.
    auto* p = priv(self);
    if (p->pending_count == 0) return;
    gint position = p->pending_position, added = p->pending_count;
    // Reset before the signal is emitted: a handler that changes the table comes back into this
    // function and must not announce the same rows twice.
    p->pending_count = 0;
    g_list_model_items_changed(G_LIST_MODEL(self), guint(position), 0, guint(added));
}

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* p = priv(TM(obj));
    switch (id) {
    // g_value_set_object takes its own reference, so the table keeps the one it holds.
    case PROP_ROWS: g_value_set_object(value, p->rows); break;
    case PROP_COLUMNS: g_value_set_object(value, p->columns); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void finalize(GObject* obj) {
    auto* p = priv(TM(obj));
    g_clear_object(&p->rows);
    g_clear_object(&p->columns);
    // Pairs with priv_construct in init. It comes after the two lists are released, because their
    // pointers live in the structure it destroys.
    corvane::priv_destroy(p);
    G_OBJECT_CLASS(corvane_providers_contracts_table_model_parent_class)->finalize(obj);
}

static void corvane_providers_contracts_table_model_class_init(CorvaneProvidersContractsTableModelClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->finalize = finalize;
    // Both properties are read-only. The list objects are made in init and kept until finalize, so
    // only their contents change. The static flag lets GObject keep the literal names without
    // copying them.
    auto flags = GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS);
    props[PROP_ROWS] = g_param_spec_object("rows", "rows", "rows", GEE_TYPE_ARRAY_LIST, flags);
    props[PROP_COLUMNS] = g_param_spec_object("columns", "columns", "columns", GEE_TYPE_ARRAY_LIST, flags);
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_providers_contracts_table_model_init(CorvaneProvidersContractsTableModel* self) {
    // Runs the C++ construction of the private structure, which gives the fields their default
    // values, before any of them is assigned.
    auto* p = corvane::priv_construct(priv(self));
    // With g_object_ref as its copy function the list takes its own reference to each column
    // added, so whoever adds a column still has to drop theirs.
    p->columns = gee_array_list_new(CORVANE_PROVIDERS_CONTRACTS_TYPE_COLUMN_MODEL, (GBoxedCopyFunc)g_object_ref,
                                    (GDestroyNotify)g_object_unref, nullptr, nullptr, nullptr);
    // The row list is created from the column list, so the columns must exist first.
    p->rows = corvane::dravon::row_list::create(p->columns);
}

static GType list_get_item_type(GListModel*) { return CORVANE_PROVIDERS_CONTRACTS_TYPE_ROW_MODEL; }
// Counts pending rows too, so during a bulk fill the number runs ahead of what items-changed has
// announced until the next commit.
static guint list_get_n_items(GListModel* model) { return guint(n_rows(TM(model))); }
static gpointer list_get_item(GListModel* model, guint position) {
    auto* self = TM(model);
    // The comparison is made unsigned, so a position above G_MAXINT is rejected here before the
    // cast to gint could turn it negative. GListModel expects null past the end and a new
    // reference otherwise, which is what row_at gives.
    if (position >= guint(n_rows(self))) return nullptr;
    return row_at(self, gint(position));
}

static void list_model_iface_init(GListModelInterface* iface) {
    iface->get_item_type = list_get_item_type;
    iface->get_n_items = list_get_n_items;
    iface->get_item = list_get_item;
}

CorvaneProvidersContractsTableModel* corvane_providers_contracts_table_model_new(void) {
    return TM(g_object_new(CORVANE_PROVIDERS_CONTRACTS_TYPE_TABLE_MODEL, nullptr));
}

CorvaneProvidersContractsTableModel* corvane_providers_contracts_table_model_new_with_types(
    const CorvaneProvidersContractsDataType* types, gint types_length) {
    // A null array is accepted when the length is zero or negative; the loop then does not run and
    // the table has no columns.
    g_return_val_if_fail(types != NULL || types_length <= 0, nullptr);
    auto* self = corvane_providers_contracts_table_model_new();
    for (gint i = 0; i < types_length; ++i) {
        // The adopted reference is dropped at the end of each turn, which leaves the column list
        // as the holder. No signal is needed, since the list model lists rows and not columns.
        auto column = corvane::adopt(corvane_providers_contracts_column_model_new_with_type(types[i]));
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(priv(self)->columns), column.get());
    }
    return self;
}

CorvaneProvidersContractsValueObject* corvane_providers_contracts_table_model_get_value_at(
    CorvaneProvidersContractsTableModel* self, gint col, gint row) {
    g_return_val_if_fail(self != NULL, nullptr);
    // Rows are checked here, while the column is passed on to the row model unchecked.
    if (row < 0 || row >= n_rows(self)) return nullptr;
    auto r = corvane::adopt(row_at(self, row));
    return r ? corvane_providers_contracts_row_model_get_value_at(r.get(), col) : nullptr;
}

void corvane_providers_contracts_table_model_set_value_at(CorvaneProvidersContractsTableModel* self, gint col, gint row,
                                                          CorvaneProvidersContractsValueObject* value) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(value != NULL);
    // g_assertion_message_expr ends the process, so the code below relies on a valid row. Unlike
    // g_assert, this check stays in builds that disable assertions.
    if (!(0 <= row && row < n_rows(self)))
        g_assertion_message_expr(nullptr, __FILE__, __LINE__, G_STRFUNC, "0 <= row && row < m_rows.size");
    auto r = corvane::adopt(row_at(self, row));
    // The limit is the number of values the row itself holds, not the number of columns in the
    // table. A missing row counts as 0 values, so every column fails the test below and r is not
    // null when the value is set.
    gint values = r ? gee_abstract_collection_get_size(
                          GEE_ABSTRACT_COLLECTION(corvane_providers_contracts_row_model_get_values(r.get())))
                    : 0;
    if (!(0 <= col && col < values))
        g_assertion_message_expr(nullptr, __FILE__, __LINE__, G_STRFUNC, "0 <= col && col < m_rows[row].values.size");
    // No items-changed is emitted from here, because the same row object stays at the same
    // position.
    corvane_providers_contracts_row_model_set_value_at(r.get(), col, value);
}

CorvaneProvidersContractsRowModel* corvane_providers_contracts_table_model_template(CorvaneProvidersContractsTableModel* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    auto* row = corvane_providers_contracts_row_model_new();
    // The list belongs to the row and is not released here; values added to it become part of the
    // new row.
    auto* values = GEE_ABSTRACT_COLLECTION(corvane_providers_contracts_row_model_get_values(row));
    gint n = n_columns(self);
    for (gint i = 0; i < n; ++i) {
        auto column = corvane::adopt(static_cast<CorvaneProvidersContractsColumnModel*>(
            gee_abstract_list_get(GEE_ABSTRACT_LIST(priv(self)->columns), i)));
        // A null entry in the column list still yields a value, of kind UNKNOWN, so value
        // positions keep matching column positions.
        auto kind = column ? corvane_providers_contracts_column_model_get_data_type(column.get())
                           : CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UNKNOWN;
        auto value = corvane::adopt(corvane_providers_contracts_ivalue_factory(kind, nullptr));
        gee_abstract_collection_add(values, value.get());
    }
    // The insert state is what later lets update_row_version remove the row outright when its
    // deletion is requested, instead of marking it.
    corvane_providers_contracts_row_model_set_version(row, CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT);
    return row;
}

CorvaneProvidersContractsRowModel* corvane_providers_contracts_table_model_create(CorvaneProvidersContractsTableModel* self,
                                                                                  gint* position) {
    g_return_val_if_fail(self != NULL, nullptr);
    auto* row = corvane_providers_contracts_table_model_template(self);
    // The list adds its own reference, so the one from template is still held here and goes to the
    // caller.
    gint at = corvane_providers_contracts_table_model_append(self, row);
    if (position) *position = at;
    return row;
}

gint corvane_providers_contracts_table_model_append(CorvaneProvidersContractsTableModel* self,
                                                    CorvaneProvidersContractsRowModel* row) {
    g_return_val_if_fail(self != NULL, 0);
    g_return_val_if_fail(row != NULL, 0);
    // Any negative position means the end of the table, so appending shares the commit and the
    // signal with insert.
    return corvane_providers_contracts_table_model_insert(self, -1, row);
}

gint corvane_providers_contracts_table_model_insert(CorvaneProvidersContractsTableModel* self, gint position,
                                                    CorvaneProvidersContractsRowModel* row) {
    g_return_val_if_fail(self != NULL, 0);
    g_return_val_if_fail(row != NULL, 0);
    gint n = n_rows(self);
    // A position equal to n is allowed and inserts after the last row; anything larger is rejected
    // before the pending rows are committed.
    g_return_val_if_fail(position <= n, 0);
    commit_pending(self);
    auto* rows = priv(self)->rows;
    // The row's own position is announced and returned, also when the same object is in the table
    // already (its earlier position would misplace the addition in every view).
    if (position < 0) {
        // n was read before the row was added, so it is the new row's index: in a table of 5 rows
        // the sixth goes to position 5.
        position = n;
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(rows), row);
    } else {
        gee_abstract_list_insert(GEE_ABSTRACT_LIST(rows), position, row);
    }
    g_list_model_items_changed(G_LIST_MODEL(self), guint(position), 0, 1);
    return position;
}

static void remove_at(CorvaneProvidersContractsTableModel* self, gint position) {
    // Gee hands over the list's reference to the removed row, so it has to be dropped here. The
    // signal follows the removal, as GListModel requires, so that handlers see the new contents.
    g_object_unref(gee_abstract_list_remove_at(GEE_ABSTRACT_LIST(priv(self)->rows), position));
    g_list_model_items_changed(G_LIST_MODEL(self), guint(position), 1, 0);
}

void corvane_providers_contracts_table_model_delete(CorvaneProvidersContractsTableModel* self,
                                                    CorvaneProvidersContractsRowModel* row) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(row != NULL);
    gint position = corvane::dravon::row_list::find(priv(self)->rows, row);
    // Leaves before the commit, so asking for a row that is not in the table does not announce
    // pending rows either.
    if (position < 0) return;
    commit_pending(self);
    remove_at(self, position);
}

CorvaneProvidersContractsRowModel* corvane_providers_contracts_table_model_delete_at(CorvaneProvidersContractsTableModel* self,
                                                                                     gint position) {
    g_return_val_if_fail(self != NULL, nullptr);
    if (position < 0 || position >= n_rows(self)) return nullptr;
    commit_pending(self);
    // Does not use remove_at, because that drops the list's reference, which here becomes the
    // caller's.
    auto* row = static_cast<Row*>(gee_abstract_list_remove_at(GEE_ABSTRACT_LIST(priv(self)->rows), position));
    g_list_model_items_changed(G_LIST_MODEL(self), guint(position), 1, 0);
    return row;
}

gboolean corvane_providers_contracts_table_model_find(CorvaneProvidersContractsTableModel* self,
                                                      CorvaneProvidersContractsRowModel* row, gint* position) {
    // Written before the argument checks, so the output is defined on every path that returns
    // FALSE.
    if (position) *position = 0;
    g_return_val_if_fail(self != NULL, FALSE);
    g_return_val_if_fail(row != NULL, FALSE);
    gint found = corvane::dravon::row_list::find(priv(self)->rows, row);
    if (found < 0) return FALSE;
    if (position) *position = found;
    return TRUE;
}

void corvane_providers_contracts_table_model_clear(CorvaneProvidersContractsTableModel* self, gboolean all) {
    g_return_if_fail(self != NULL);
    // With 10 announced rows and 3 pending, views first hear (10, 0, 3) and then (0, 13, 0).
    // Without the commit they would be told of 13 removals while knowing of only 10 rows.
    commit_pending(self);
    // Has to be read before the list is emptied, since the signal reports how many rows were
    // removed.
    gint n = n_rows(self);
    gee_abstract_collection_clear(GEE_ABSTRACT_COLLECTION(priv(self)->rows));
    if (all) gee_abstract_collection_clear(GEE_ABSTRACT_COLLECTION(priv(self)->columns));
    g_list_model_items_changed(G_LIST_MODEL(self), 0, guint(n), 0);
}

void corvane_providers_contracts_table_model_update_row_version(CorvaneProvidersContractsTableModel* self, gint position,
                                                                CorvaneProvidersContractsDataVersion version) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(0 <= position && position < n_rows(self));
    // Other versions leave before the commit, so such a request does not announce pending rows.
    if (version != CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_DELETE && version != CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_UPDATE)
        return;
    commit_pending(self);
    // The adopted reference keeps the row alive through this function, even when remove_at takes
    // it out of the table.
    auto row = corvane::adopt(row_at(self, position));
    if (!row) return;
    auto current = corvane_providers_contracts_row_model_get_version(row.get());
    if (version == CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_DELETE) {
        if (current == CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT)
            remove_at(self, position);
        else
            corvane_providers_contracts_row_model_set_version(row.get(), CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_DELETE);
    } else if (current == CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INITIAL) {
        // Only an initial row becomes an updated one: a row in state insert stays insert and a row
        // marked delete stays delete. Version changes emit no items-changed here.
        corvane_providers_contracts_row_model_set_version(row.get(), CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_UPDATE);
    }
}

GeeArrayList* corvane_providers_contracts_table_model_get_rows(CorvaneProvidersContractsTableModel* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    // Borrowed from the table. Adding or removing rows should go through the table's methods,
    // which pair such a change with items-changed or with the pending count.
    return priv(self)->rows;
}

GeeArrayList* corvane_providers_contracts_table_model_get_columns(CorvaneProvidersContractsTableModel* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->columns;
}

// --- Bulk filling ------------------------------------------------------------------------------

namespace corvane::dravon {

void table_model_set_materializer(CorvaneProvidersContractsTableModel* model, guint column, Materializer fn,
                                  gpointer user_data, GDestroyNotify destroy) {
    g_return_if_fail(model != NULL);
    row_list::set_materializer(priv(model)->rows, column, fn, user_data, destroy);
}

// Whether no cell has a negative length (one test for the row rather than one per cell).
static bool lengths_valid(const CellSpan* cells, guint n) {
    // A negative int has its top bit set, and OR keeps that bit once any cell brings it in.
    // Lengths 3 and 5 give 7, which passes; 3 and -1 give -1, which fails.
    int any = 0;
    for (guint c = 0; c < n; ++c) any |= cells[c].len;
    return any >= 0;
}

void table_model_append_raw(CorvaneProvidersContractsTableModel* model, const CellSpan* cells, guint n) {
    g_return_if_fail(model != NULL);
    g_return_if_fail(cells != NULL || n == 0);
    g_return_if_fail(n == guint(n_columns(model)));
    g_return_if_fail(lengths_valid(cells, n));
    auto* p = priv(model);
    // Taken before storing, so it is the index the new row will get.
    gint position = n_rows(model);
    if (!row_list::append_raw(p->rows, cells, n)) {
        // Too large to keep raw: keep it as objects straight away.
        auto row = corvane::adopt(row_list::make_row(p->rows, cells, n));
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(p->rows), row.get());
    }
    // Only the first row of a run sets the start. Three appends to a table of 10 leave position 10
    // and count 3, which one commit announces as (10, 0, 3). One start and one count are enough
    // because other row changes made through the table commit first, so pending rows stay one run
    // at the end.
    if (p->pending_count == 0) p->pending_position = position;
    ++p->pending_count;
}

void table_model_append_raw_version(CorvaneProvidersContractsTableModel* model, const CellSpan* cells, guint n,
                                    CorvaneProvidersContractsDataVersion version) {
    g_return_if_fail(model != NULL);
    g_return_if_fail(cells != NULL || n == 0);
    g_return_if_fail(n == guint(n_columns(model)));
    for (guint c = 0; c < n; ++c) g_return_if_fail(cells[c].len >= 0);
    auto* p = priv(model);
    gint position = n_rows(model);
    if (!row_list::append_raw(p->rows, cells, n, guint(version))) {
        // Too large to keep raw: keep it as objects straight away.
        auto row = corvane::adopt(row_list::make_row(p->rows, cells, n));
        // make_row is not given the version, so it is set afterwards, before the row joins the
        // list. A version of zero leaves the row as make_row built it.
        if (version) corvane_providers_contracts_row_model_set_version(row.get(), version);
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(p->rows), row.get());
    }
    if (p->pending_count == 0) p->pending_position = position;
    ++p->pending_count;
}

void table_model_append_block(CorvaneProvidersContractsTableModel* model, RawRowBlock& block) {
    g_return_if_fail(model != NULL);
    // Tested before the column check, because an empty block reports 0 columns and would fail it
    // for any table that has some.
    if (block.rows() == 0) return;
    g_return_if_fail(block.columns() == guint(n_columns(model)));
    auto* p = priv(model);
    gint position = n_rows(model);
    // The block's row and column counts are no longer used after this call, which empties it; the
    // number of rows added comes from the return value.
    guint added = row_list::append_block(p->rows, block);
    if (added == 0) return;
    if (p->pending_count == 0) p->pending_position = position;
    p->pending_count += gint(added);
}

RawRowsSnapshot table_model_snapshot_raw(CorvaneProvidersContractsTableModel* model) {
    RawRowsSnapshot snap = table_model_snapshot_begin(model);
    // Takes all rows in one step, as the limit is clamped to the table. For a null model, begin
    // has already warned and returned an empty snapshot, so the second call is skipped.
    if (model) table_model_snapshot_more(model, snap, G_MAXUINT);
    return snap;
}

RawRowsSnapshot table_model_snapshot_begin(CorvaneProvidersContractsTableModel* model) {
    RawRowsSnapshot snap;
    g_return_val_if_fail(model != NULL, snap);
    // The chunk list is what keeps the row bytes alive for the snapshot; the row pointers are
    // filled in later by table_model_snapshot_more.
    row_list::snapshot_begin(priv(model)->rows, snap.rows_, snap.chunks_);
    return snap;
}

void table_model_snapshot_more(CorvaneProvidersContractsTableModel* model, RawRowsSnapshot& snap, guint upto) {
    g_return_if_fail(model != NULL);
    row_list::snapshot_more(priv(model)->rows, snap.rows_, upto);
}

std::pmr::memory_resource* RawRowsSnapshot::memory() {
    static auto* resource = new corvane::HugePageResource();  // never freed: snapshots may outlive statics
    return resource;
}

bool RawRowsSnapshot::peek(guint row, guint column, CellSpan* out) const {
    // A null pointer stands for a row that had already been made into a RowModel when the snapshot
    // reached it.
    if (row >= rows_.size() || !rows_[row]) return false;
    bool exists = false;
    CellSpan cell = row_list::stored_cell(rows_[row], column, &exists);
    // A column the stored row does not have leaves *out untouched, whereas SQL NULL returns true
    // with a null data pointer.
    if (!exists) return false;
    *out = cell;
    return true;
}

void table_model_bulk_commit(CorvaneProvidersContractsTableModel* model) {
    g_return_if_fail(model != NULL);
    commit_pending(model);
}

bool table_model_peek_raw(CorvaneProvidersContractsTableModel* model, guint row, guint column, CellSpan* out) {
    g_return_val_if_fail(model != NULL, false);
    g_return_val_if_fail(out != NULL, false);
    return row_list::peek(priv(model)->rows, row, column, out);
}

// The text of a cell that is not held raw, from its row's value (see table_model_cell_text). Kept out
// of line, so that reading a stored cell, which a grid does for every cell it shows, pays nothing for it.
[[gnu::noinline]] static std::optional<std::string_view> value_text(CorvaneProvidersContractsTableModel* model, guint row,
                                                                    guint column, std::string& scratch) {
    // The getter takes gint, so larger indexes would turn negative in the casts below; they are
    // treated as cells that do not exist.
    if (row > guint(G_MAXINT) || column > guint(G_MAXINT)) return std::nullopt;
    auto value = corvane::adopt(corvane_providers_contracts_table_model_get_value_at(model, gint(column), gint(row)));
    if (!value || corvane_providers_contracts_value_object_get_is_null(value.get())) return std::nullopt;
    // The text is moved into the caller's string because the value's reference is dropped on
    // return. The view is valid only until scratch changes.
    scratch = corvane::values::value_text(value.get());
    return std::string_view(scratch);
}

CorvaneProvidersContractsRowModel* table_model_row_values(CorvaneProvidersContractsTableModel* model, guint row) {
    g_return_val_if_fail(model != NULL, nullptr);
    auto* p = priv(model);
    const guint n = guint(n_columns(model));
    CellSpan first;
    // Cell 0 stands for the whole row: if it can be peeked, the row is still raw. A table without
    // columns has no cell 0 and takes the path below.
    if (n > 0 && row_list::peek(p->rows, row, 0, &first)) {
        std::vector<CellSpan> cells(n);
        for (guint c = 0; c < n; ++c)
            if (!row_list::peek(p->rows, row, c, &cells[c])) cells[c] = {nullptr, 0};
        // The new row is not put into the list, so the table's row stays raw and a second call
        // makes another object.
        return row_list::make_row(p->rows, cells.data(), n);
    }
    if (row >= guint(n_rows(model))) return nullptr;
    return row_at(model, gint(row));
}

std::optional<std::string_view> table_model_cell_text(CorvaneProvidersContractsTableModel* model, guint row,
                                                      guint column, std::string& scratch) {
    g_return_val_if_fail(model != NULL, std::nullopt);
    CellSpan cell;
    // A failed peek covers rows already made into objects as well as cells out of range;
    // value_text tells them apart.
    if (!row_list::peek(priv(model)->rows, row, column, &cell)) return value_text(model, row, column, scratch);
    if (!cell.data) return std::nullopt;
    // Points at the table's stored bytes and leaves scratch unused. An empty string has a data
    // pointer and length 0, so it gives an empty view and not nullopt.
    return std::string_view(cell.data, size_t(cell.len));
}

}  // namespace corvane::dravon
