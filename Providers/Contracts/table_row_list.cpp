#include "Providers/Contracts/table_row_list.hpp"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Providers/Contracts/column_model.hpp"
#include "Providers/Contracts/row_model.hpp"
#include "Providers/Contracts/value_error.hpp"
#include "Providers/Contracts/value_null.hpp"

using corvane::dravon::CellSpan;
using corvane::dravon::Materializer;

namespace {

// Raw row layout, 4-byte aligned in the arena:
//   guint32 n; guint32 end[n]; char bytes[];
// The top four bits of n hold the row's DataVersion when it was appended with one (0: none).
// Cell c occupies bytes [begin(c), end(c)) and is followed by a zero byte; begin(0) = 0 and
// begin(c) = end(c - 1) + 1. The top bit of end[c] marks SQL NULL (no bytes, just the zero).
constexpr guint32 kNullBit = 0x80000000u;
constexpr guint32 kOffsetMask = 0x7fffffffu;
constexpr guint32 kCountMask = 0x0fffffffu;
constexpr int kVersionShift = 28;

inline guint32 count_of(const guint32* row) { return row[0] & kCountMask; }
inline const char* row_bytes(const guint32* row) { return reinterpret_cast<const char*>(row + 1 + count_of(row)); }

inline CellSpan cell_of(const guint32* row, guint column) {
    guint32 end = row[1 + column];
    guint32 begin = column == 0 ? 0 : (row[column] & kOffsetMask) + 1;
    if (end & kNullBit) return {nullptr, 0};
    return {row_bytes(row) + begin, int(end - begin)};
}

// Bytes of the raw rows: chunks that never move, so stored text stays put until the arena goes.
class Arena {
public:
    char* alloc(size_t n) {
        size_t pad = (4 - (reinterpret_cast<uintptr_t>(cur_) & 3)) & 3;
        if (n + pad > left_) {
            size_t size = n > next_ ? n : next_;
            chunks_.emplace_back(new char[size]);
            cur_ = chunks_.back().get();
            left_ = size;
            if (next_ < kMaxChunk) next_ *= 2;
            pad = 0;
        }
        char* p = cur_ + pad;
        cur_ = p + n;
        left_ -= n + pad;
        return p;
    }
    void reset() { *this = Arena(); }

private:
    static constexpr size_t kMaxChunk = size_t(4) << 20;
    std::vector<std::unique_ptr<char[]>> chunks_;
    char* cur_ = nullptr;
    size_t left_ = 0;
    size_t next_ = 4096;
};

struct MaterializerSlot {
    Materializer fn = nullptr;
    gpointer data = nullptr;
    GDestroyNotify destroy = nullptr;
    MaterializerSlot() = default;
    MaterializerSlot(const MaterializerSlot&) = delete;
    MaterializerSlot& operator=(const MaterializerSlot&) = delete;
    MaterializerSlot(MaterializerSlot&& o) noexcept
        : fn(std::exchange(o.fn, nullptr)), data(std::exchange(o.data, nullptr)), destroy(std::exchange(o.destroy, nullptr)) {}
    MaterializerSlot& operator=(MaterializerSlot&& o) noexcept {
        if (this != &o) {
            release();
            fn = std::exchange(o.fn, nullptr);
            data = std::exchange(o.data, nullptr);
            destroy = std::exchange(o.destroy, nullptr);
        }
        return *this;
    }
    ~MaterializerSlot() { release(); }
    void release() {
        if (destroy && data) destroy(data);
        fn = nullptr; data = nullptr; destroy = nullptr;
    }
};

}  // namespace

typedef struct {
    GeeArrayList parent_instance;
} CorvaneProvidersContractsTableRowList;
typedef struct {
    GeeArrayListClass parent_class;
} CorvaneProvidersContractsTableRowListClass;

struct CorvaneProvidersContractsTableRowListPrivate {
    // raw[i] is the stored row at position i while that row has not been made; null otherwise.
    // Shorter than the list when the last rows are objects.
    std::vector<const guint32*> raw;
    size_t raw_count = 0;
    Arena arena;
    GeeArrayList* columns = nullptr;
    std::vector<MaterializerSlot> materializers;
};

static void list_iface_init(GeeListIface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneProvidersContractsTableRowList, corvane_providers_contracts_table_row_list,
                        GEE_TYPE_ARRAY_LIST,
                        G_ADD_PRIVATE(CorvaneProvidersContractsTableRowList)
                        G_IMPLEMENT_INTERFACE(GEE_TYPE_LIST, list_iface_init))
CORVANE_DEFINE_PRIVATE(CorvaneProvidersContractsTableRowList, corvane_providers_contracts_table_row_list)

#define SELF(o) (reinterpret_cast<CorvaneProvidersContractsTableRowList*>(o))
#define PARENT_COLLECTION GEE_ABSTRACT_COLLECTION_CLASS(corvane_providers_contracts_table_row_list_parent_class)
#define PARENT_LIST GEE_ABSTRACT_LIST_CLASS(corvane_providers_contracts_table_row_list_parent_class)
#define PARENT_BIDIR GEE_ABSTRACT_BIDIR_LIST_CLASS(corvane_providers_contracts_table_row_list_parent_class)

static GeeListIface* parent_list_iface;

static CorvaneProvidersContractsDataType column_kind(CorvaneProvidersContractsTableRowListPrivate* p, guint column) {
    auto* columns = GEE_ABSTRACT_LIST(p->columns);
    if (gint(column) >= gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(columns)))
        return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UNKNOWN;
    auto col = corvane::adopt(static_cast<GObject*>(gee_abstract_list_get(columns, gint(column))));
    if (!CORVANE_PROVIDERS_CONTRACTS_IS_COLUMN_MODEL(col.get())) return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UNKNOWN;
    return corvane_providers_contracts_column_model_get_data_type(CORVANE_PROVIDERS_CONTRACTS_COLUMN_MODEL(col.get()));
}

// The value of one stored cell (`cell.data` zero-terminated).
static CorvaneProvidersContractsIValue* make_value(CorvaneProvidersContractsTableRowListPrivate* p, guint column,
                                                   CorvaneProvidersContractsDataType kind, CellSpan cell) {
    if (!cell.data) return CORVANE_PROVIDERS_CONTRACTS_IVALUE(corvane_providers_contracts_value_null_new());
    CorvaneProvidersContractsIValue* value;
    if (column < p->materializers.size() && p->materializers[column].fn)
        value = p->materializers[column].fn(p->materializers[column].data, kind, cell.data, cell.len);
    else
        value = corvane_providers_contracts_ivalue_factory(kind, cell.data);
    if (!value) {
        g_autofree gchar* message = g_strdup_printf("the cell of column %u could not be read", column);
        value = CORVANE_PROVIDERS_CONTRACTS_IVALUE(corvane_providers_contracts_value_error_new(-1, message));
    }
    return value;
}

template <typename CellAt>
static CorvaneProvidersContractsRowModel* build_row(CorvaneProvidersContractsTableRowListPrivate* p, guint n, CellAt cell_at) {
    auto* row = corvane_providers_contracts_row_model_new();
    auto* values = GEE_ABSTRACT_COLLECTION(corvane_providers_contracts_row_model_get_values(row));
    for (guint c = 0; c < n; ++c) {
        CellSpan cell = cell_at(c);
        auto value = corvane::adopt(make_value(p, c, column_kind(p, c), cell));
        gee_abstract_collection_add(values, value.get());
    }
    return row;
}

// Turns the raw row at `index` into its RowModel, stored in the list.
static void materialize(CorvaneProvidersContractsTableRowList* self, gint index) {
    auto* p = priv(self);
    const guint32* stored = p->raw[size_t(index)];
    auto row = corvane::adopt(build_row(p, count_of(stored), [stored](guint c) { return cell_of(stored, c); }));
    if (guint32 version = stored[0] >> kVersionShift)
        corvane_providers_contracts_row_model_set_version(row.get(), CorvaneProvidersContractsDataVersion(version));
    p->raw[size_t(index)] = nullptr;
    --p->raw_count;
    PARENT_LIST->set(GEE_ABSTRACT_LIST(self), index, row.get());
}

static void materialize_all(CorvaneProvidersContractsTableRowList* self) {
    auto* p = priv(self);
    if (p->raw_count == 0) return;
    for (size_t i = 0; i < p->raw.size() && p->raw_count > 0; ++i)
        if (p->raw[i]) materialize(self, gint(i));
    // The arena stays: texts handed out by peek remain valid until the rows are cleared.
    std::vector<const guint32*>().swap(p->raw);
}

static bool has_raw(CorvaneProvidersContractsTableRowListPrivate* p, gint index) {
    return index >= 0 && size_t(index) < p->raw.size() && p->raw[size_t(index)];
}

// --- Gee overrides ---------------------------------------------------------------------------

static gboolean rl_contains(GeeAbstractCollection* c, gconstpointer item) {
    if (!item) materialize_all(SELF(c));
    return PARENT_COLLECTION->contains(c, item);
}
static gboolean rl_remove(GeeAbstractCollection* c, gconstpointer item) {
    if (!item) materialize_all(SELF(c));
    return PARENT_COLLECTION->remove(c, item);
}
static void rl_clear(GeeAbstractCollection* c) {
    auto* p = priv(SELF(c));
    std::vector<const guint32*>().swap(p->raw);
    p->raw_count = 0;
    PARENT_COLLECTION->clear(c);
    p->arena.reset();
}
static GeeIterator* rl_iterator(GeeAbstractCollection* c) {
    materialize_all(SELF(c));
    return PARENT_COLLECTION->iterator(c);
}
static gboolean rl_foreach(GeeAbstractCollection* c, GeeForallFunc f, gpointer target) {
    materialize_all(SELF(c));
    return PARENT_COLLECTION->foreach(c, f, target);
}
static GeeListIterator* rl_list_iterator(GeeAbstractList* l) {
    materialize_all(SELF(l));
    return PARENT_LIST->list_iterator(l);
}
static gpointer rl_get(GeeAbstractList* l, gint index) {
    if (has_raw(priv(SELF(l)), index)) materialize(SELF(l), index);
    return PARENT_LIST->get(l, index);
}
static void rl_set(GeeAbstractList* l, gint index, gconstpointer item) {
    auto* p = priv(SELF(l));
    if (has_raw(p, index)) {
        p->raw[size_t(index)] = nullptr;
        --p->raw_count;
    }
    PARENT_LIST->set(l, index, item);
}
static gint rl_index_of(GeeAbstractList* l, gconstpointer item) {
    if (!item) materialize_all(SELF(l));
    return PARENT_LIST->index_of(l, item);
}
static void rl_insert(GeeAbstractList* l, gint index, gconstpointer item) {
    PARENT_LIST->insert(l, index, item);
    auto* p = priv(SELF(l));
    if (index >= 0 && size_t(index) < p->raw.size()) p->raw.insert(p->raw.begin() + index, nullptr);
}
static gpointer rl_remove_at(GeeAbstractList* l, gint index) {
    auto* p = priv(SELF(l));
    if (has_raw(p, index)) materialize(SELF(l), index);
    gpointer item = PARENT_LIST->remove_at(l, index);
    if (index >= 0 && size_t(index) < p->raw.size()) p->raw.erase(p->raw.begin() + index);
    return item;
}
static GeeList* rl_slice(GeeAbstractList* l, gint start, gint stop) {
    materialize_all(SELF(l));
    return PARENT_LIST->slice(l, start, stop);
}
static GeeBidirListIterator* rl_bidir_list_iterator(GeeAbstractBidirList* l) {
    materialize_all(SELF(l));
    return PARENT_BIDIR->bidir_list_iterator(l);
}
// Gee sorts an ArrayList in place over its item array, so every row must exist first.
static void rl_sort(GeeList* l, GCompareDataFunc compare, gpointer target, GDestroyNotify destroy) {
    materialize_all(SELF(l));
    parent_list_iface->sort(l, compare, target, destroy);
}

static void list_iface_init(GeeListIface* iface) {
    parent_list_iface = static_cast<GeeListIface*>(g_type_interface_peek_parent(iface));
    iface->sort = rl_sort;
}

static void finalize(GObject* obj) {
    auto* p = priv(SELF(obj));
    g_clear_object(&p->columns);
    corvane::priv_destroy(p);
    G_OBJECT_CLASS(corvane_providers_contracts_table_row_list_parent_class)->finalize(obj);
}

static void corvane_providers_contracts_table_row_list_class_init(CorvaneProvidersContractsTableRowListClass* klass) {
    auto* cc = GEE_ABSTRACT_COLLECTION_CLASS(klass);
    cc->contains = rl_contains;
    cc->remove = rl_remove;
    cc->clear = rl_clear;
    cc->iterator = rl_iterator;
    cc->foreach = rl_foreach;
    auto* lc = GEE_ABSTRACT_LIST_CLASS(klass);
    lc->list_iterator = rl_list_iterator;
    lc->get = rl_get;
    lc->set = rl_set;
    lc->index_of = rl_index_of;
    lc->insert = rl_insert;
    lc->remove_at = rl_remove_at;
    lc->slice = rl_slice;
    GEE_ABSTRACT_BIDIR_LIST_CLASS(klass)->bidir_list_iterator = rl_bidir_list_iterator;
    G_OBJECT_CLASS(klass)->finalize = finalize;
}

static void corvane_providers_contracts_table_row_list_init(CorvaneProvidersContractsTableRowList* self) {
    corvane::priv_construct(priv(self));
}

// --- C++ API -----------------------------------------------------------------------------------

namespace corvane::dravon::row_list {

static CorvaneProvidersContractsTableRowList* cast(GeeArrayList* list) {
    g_return_val_if_fail(G_TYPE_CHECK_INSTANCE_TYPE(list, CORVANE_PROVIDERS_CONTRACTS_TYPE_TABLE_ROW_LIST), nullptr);
    return SELF(list);
}

GeeArrayList* create(GeeArrayList* columns) {
    auto* list = gee_array_list_construct(CORVANE_PROVIDERS_CONTRACTS_TYPE_TABLE_ROW_LIST,
                                          CORVANE_PROVIDERS_CONTRACTS_TYPE_ROW_MODEL, (GBoxedCopyFunc)g_object_ref,
                                          (GDestroyNotify)g_object_unref, nullptr, nullptr, nullptr);
    priv(SELF(list))->columns = GEE_ARRAY_LIST(g_object_ref(columns));
    return list;
}

void set_materializer(GeeArrayList* list, guint column, Materializer fn, gpointer user_data, GDestroyNotify destroy) {
    auto* self = cast(list);
    if (!self) return;
    auto* p = priv(self);
    if (column >= p->materializers.size()) p->materializers.resize(column + 1);
    MaterializerSlot slot;
    slot.fn = fn;
    slot.data = user_data;
    slot.destroy = destroy;
    p->materializers[column] = std::move(slot);
}

bool append_raw(GeeArrayList* list, const CellSpan* cells, guint n, guint version) {
    auto* self = cast(list);
    if (!self) return false;
    auto* p = priv(self);
    size_t bytes = 0;
    for (guint c = 0; c < n; ++c) bytes += size_t(cells[c].data ? cells[c].len : 0) + 1;
    if (bytes > kOffsetMask || n > kCountMask || version > 15) return false;
    auto* stored = reinterpret_cast<guint32*>(p->arena.alloc(sizeof(guint32) * (1 + size_t(n)) + bytes));
    stored[0] = n | (guint32(version) << kVersionShift);
    char* out = reinterpret_cast<char*>(stored + 1 + n);
    guint32 offset = 0;
    for (guint c = 0; c < n; ++c) {
        const CellSpan& cell = cells[c];
        if (cell.data) {
            if (cell.len) std::memcpy(out + offset, cell.data, size_t(cell.len));
            offset += guint32(cell.len);
            out[offset] = '\0';
            stored[1 + c] = offset;
        } else {
            out[offset] = '\0';
            stored[1 + c] = offset | kNullBit;
        }
        ++offset;
    }
    gint size = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(list));
    PARENT_COLLECTION->add(GEE_ABSTRACT_COLLECTION(list), nullptr);
    if (p->raw.size() < size_t(size)) p->raw.resize(size_t(size), nullptr);
    p->raw.push_back(stored);
    ++p->raw_count;
    return true;
}

CorvaneProvidersContractsRowModel* make_row(GeeArrayList* list, const CellSpan* cells, guint n) {
    auto* self = cast(list);
    if (!self) return nullptr;
    // Materializers expect zero-terminated bytes, as stored raw cells are.
    std::vector<std::string> copies(n);
    return build_row(priv(self), n, [&](guint c) -> CellSpan {
        if (!cells[c].data) return {nullptr, 0};
        copies[c].assign(cells[c].data, size_t(cells[c].len));
        return {copies[c].c_str(), cells[c].len};
    });
}

bool peek(GeeArrayList* list, guint row, guint column, CellSpan* out) {
    auto* p = priv(SELF(list));
    if (row >= p->raw.size()) return false;
    const guint32* stored = p->raw[row];
    if (!stored || column >= count_of(stored)) return false;
    *out = cell_of(stored, column);
    return true;
}

gint find(GeeArrayList* list, gpointer row) {
    if (!row) return -1;
    // Raw rows have empty slots, which never equal a row object.
    for (gint i = 0; i < list->_size; ++i)
        if (list->_items[i] == row) return i;
    return -1;
}

}  // namespace corvane::dravon::row_list
