#include "Providers/Contracts/table_row_list.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Common/huge_pages.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Providers/Contracts/column_model.hpp"
#include "Providers/Contracts/row_model.hpp"
#include "Providers/Contracts/value_error.hpp"
#include "Providers/Contracts/value_null.hpp"

using corvane::dravon::CellSpan;
using corvane::dravon::Materializer;

namespace {

using namespace corvane::dravon::row_list::stored;

constexpr guint32 kMaxBytes = 0x7fffffffu;

// Texts shorter than this are always stored in full (a reference would not be smaller).
constexpr int kMinShared = int(kShared) + 1;
// Per column, the latest text of one arena stored in full, for sharing repeated texts (see
// kShared): the row holding it, which a repeat refers to, and the text itself, which the next row's
// cell is compared with without reading that row again. Belongs to one arena: reset whenever that
// arena lets its chunks go.
struct LastText {
    Stored row = nullptr;
    const char* data = nullptr;
    int len = 0;  // below kMinShared while no text is held, so that nothing matches
};
using LastTexts = std::vector<LastText>;


inline void put_end(unsigned char* at, Width w, guint32 end) {
    switch (w.size) {
    case 1: *at = static_cast<unsigned char>(end); break;
    case 2: {
        const guint16 v = guint16(end);
        std::memcpy(at, &v, sizeof v);
        break;
    }
    default: std::memcpy(at, &end, sizeof end); break;
    }
}

// Makes the pages of [at, at + len) of `chunk` ready for writing on a thread of its own, without
// changing what they hold (the chunk's owner may be writing next to them meanwhile); the chunk is
// kept until then. Where the system cannot do this, the pages are made when first written to.
struct Populate {
    std::shared_ptr<void> chunk;
    void* at;
    size_t len;
};
void populate(gpointer data, gpointer) {
    std::unique_ptr<Populate> job(static_cast<Populate*>(data));
#ifdef MADV_POPULATE_WRITE
    madvise(job->at, job->len, MADV_POPULATE_WRITE);
#endif
}
void populate_later([[maybe_unused]] const std::shared_ptr<void>& chunk, [[maybe_unused]] void* at,
                    [[maybe_unused]] size_t len) {
#ifdef MADV_POPULATE_WRITE
    static GThreadPool* pool = g_thread_pool_new(populate, nullptr, 1, FALSE, nullptr);
    g_thread_pool_push(pool, new Populate{chunk, at, len}, nullptr);
#endif
}

// Bytes of the raw rows: chunks that never move, so stored text stays put until the arena goes.
// Large chunks are mapped on their own, aligned to and advised for huge pages: a million-row result
// then takes a few hundred page faults instead of tens of thousands.
class Arena {
public:
    // `huge`: large chunks may use huge pages. Blocks filled ahead of their table do without, since
    // each ends in a chunk that is only partly used.
    explicit Arena(bool huge = true) : huge_(huge) {}
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    ~Arena() { release(); }

    char* alloc(size_t n) {
        size_t pad = reinterpret_cast<uintptr_t>(cur_) & 1;
        if (n + pad > left_) {
            size_t size = n > next_ ? n : next_;
            cur_ = new_chunk(size, n);
            left_ = size;
            // Past 1 MB a chunk goes on 2 MB pages, where its size costs nothing until written to.
            if (next_ < kMaxChunk) next_ = huge_ && next_ * 2 >= kHuge ? kMaxChunk : next_ * 2;
            pad = 0;
        }
        char* p = cur_ + pad;
        cur_ = p + n;
        left_ -= n + pad;
        if (reinterpret_cast<uintptr_t>(cur_) >= ahead_at_) populate_ahead();
        return p;
    }
    void reset() {
        release();
        cur_ = nullptr;
        left_ = 0;
        next_ = 4096;
        ahead_at_ = UINTPTR_MAX;
    }
    // Takes over the chunks of `other` (whose bytes stay where they are); `other` is left empty.
    void absorb(Arena& other) {
        chunks_.insert(chunks_.end(), other.chunks_.begin(), other.chunks_.end());
        other.chunks_.clear();
        other.reset();
    }

    // The chunks, shared with whoever reads the bytes on another thread (see RawRowsSnapshot).
    const std::vector<std::shared_ptr<void>>& chunks() const { return chunks_; }

private:
    // Past 1 MB, chunks go on 2 MB pages at 32 MB at once: only the pages written to take memory,
    // so a large chunk costs no more than a small one, and a large result takes few chunks.
    static constexpr size_t kMaxChunk = size_t(32) << 20;
    static constexpr size_t kHuge = size_t(2) << 20;

    static std::shared_ptr<void> map_chunk(size_t length) {
        void* block = corvane::map_huge(length);
        if (!block) return nullptr;
        return std::shared_ptr<void>(block, [length](void* p) { corvane::unmap_huge(p, length); });
    }

    // A chunk of `size` bytes (at least `n`); `size` becomes what it holds.
    char* new_chunk(size_t& size, size_t n) {
        ahead_at_ = UINTPTR_MAX;
        chunk_.reset();
        chunk_end_ = 0;
        if (huge_ && size >= kHuge) {
            size_t length = (size + kHuge - 1) / kHuge * kHuge;
            std::shared_ptr<void> block;
            if (spare_ && spare_length_ >= length) {
                block = std::move(spare_);
                length = spare_length_;
            } else {
                spare_.reset();
                block = map_chunk(length);
            }
            if (block) {
                chunks_.push_back(block);
                chunk_ = std::move(block);
                auto* start = static_cast<char*>(chunk_.get());
                size = length;
                chunk_end_ = reinterpret_cast<uintptr_t>(start) + length;
                ahead_at_ = reinterpret_cast<uintptr_t>(start) + kLead;
                return start;
            }
        }
        spare_.reset();
        size = std::max(n, std::min(size, kSmallMax));
        auto* block = new char[size];
        chunks_.emplace_back(block, [](void* p) { delete[] static_cast<char*>(p); });
        // The last chunk before those on 2 MB pages: the first page of the next one is made ready
        // once the writing is three quarters through this one.
        if (huge_ && next_ < kMaxChunk && next_ * 2 >= kHuge) ahead_at_ = reinterpret_cast<uintptr_t>(block) + size / 4 * 3;
        return block;
    }

    // The writing has reached ahead_at_, three quarters into a page: the page after it is made
    // ready (the kernel clears it) on another thread meanwhile, so that filling a large result does
    // not wait for the kernel on each new page. Past the last page of a chunk, that is the first
    // page of the next chunk, mapped now. Only one page is made ahead of the writing, so a result
    // takes at most one page it does not use.
    void populate_ahead() {
        const uintptr_t page = (ahead_at_ & ~uintptr_t(kHuge - 1)) + kHuge;
        ahead_at_ = UINTPTR_MAX;
        if (page >= chunk_end_) {
            prepare_spare();
            return;
        }
        populate_later(chunk_, reinterpret_cast<void*>(page), kHuge);
        ahead_at_ = page + kLead;
    }
    // Maps the chunk the writing goes on to next (of next_ bytes) and makes its first page ready.
    void prepare_spare() {
        if (spare_ || !huge_ || next_ < kHuge) return;
        const size_t length = (next_ + kHuge - 1) / kHuge * kHuge;
        spare_ = map_chunk(length);
        if (!spare_) return;
        spare_length_ = length;
        populate_later(spare_, spare_.get(), kHuge);
    }
    void release() {
        chunks_.clear();
        chunk_.reset();
        spare_.reset();
    }

    // How far into a page the writing goes before the page after it is asked for: late enough
    // that a result ending in a page seldom takes the next one too, early enough that the next
    // page is mostly ready when the writing gets there.
    static constexpr size_t kLead = kHuge / 4 * 3;
    static constexpr size_t kSmallMax = size_t(4) << 20;

    bool huge_;
    std::vector<std::shared_ptr<void>> chunks_;
    char* cur_ = nullptr;
    size_t left_ = 0;
    size_t next_ = 4096;
    // Where the writing, once past it, asks for the next page (see populate_ahead).
    uintptr_t ahead_at_ = UINTPTR_MAX;
    // The chunk on 2 MB pages being written to, and its end.
    std::shared_ptr<void> chunk_;
    uintptr_t chunk_end_ = 0;
    // The chunk mapped ahead of the writing (see prepare_spare), and its size.
    std::shared_ptr<void> spare_;
    size_t spare_length_ = 0;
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

// Item slots of a large list. Gee keeps a list's slots in one g_malloc'ed array that it doubles
// (g_renew) and zeroes as it grows: a million rows take 8 MB of slots, which on 4 KB pages is two
// thousand page faults, most of the page faults of reading such a result. From 2 MB on, the slots
// are made here instead, on 2 MB pages; they stay a block that Gee can go on growing (g_renew) and
// free (g_free).

// `capacity` slots holding the `used` items of `old` and nulls after them.
gpointer* new_slots(const gpointer* old, size_t used, size_t capacity) {
    const size_t bytes = capacity * sizeof(gpointer);
    void* block = nullptr;
    if (bytes >= corvane::kHugePage && posix_memalign(&block, corvane::kHugePage, bytes) == 0) {
#ifdef MADV_HUGEPAGE
        madvise(block, bytes / corvane::kHugePage * corvane::kHugePage, MADV_HUGEPAGE);
#endif
    } else {
        block = g_malloc(bytes);
    }
    auto* slots = static_cast<gpointer*>(block);
    if (used) std::memcpy(slots, old, used * sizeof(gpointer));
    std::memset(slots + used, 0, (capacity - used) * sizeof(gpointer));
    return slots;
}

// Makes room for `more` items as Gee would (twice the room when full), on 2 MB pages once the room
// is 2 MB or more; smaller lists are left to grow as Gee grows them.
void room_for(GeeArrayList* list, size_t more) {
    const size_t needed = size_t(list->_size) + more;
    if (needed <= size_t(list->_items_length1)) return;
    const size_t capacity = std::max(needed, 2 * size_t(list->_items_length1));
    if (capacity * sizeof(gpointer) < corvane::kHugePage || capacity > size_t(G_MAXINT)) return;
    gpointer* slots = new_slots(list->_items, size_t(list->_size), capacity);
    g_free(list->_items);
    list->_items = slots;
    list->_items_length1 = list->__items_size_ = gint(capacity);
}

}  // namespace

// A block of rows stored ahead of their table: entries are marked stored rows (lowest bit set) or,
// shifted left by one, the index of a row too large to store raw.
struct corvane::dravon::RawRowBlock::Impl {
    struct Oversized {
        std::vector<std::string> cells;
        std::vector<bool> is_null;
    };
    Arena arena{false};
    LastTexts last;
    std::vector<uintptr_t> entries;
    std::vector<std::unique_ptr<Oversized>> oversized;
    size_t bytes = 0;
    guint columns = 0;
    // Room for the table's item slots made ahead (see reserve_rows): all zero, made as a large
    // list's own slots are (new_slots).
    gpointer* slots = nullptr;
    guint slots_length = 0;
    ~Impl() { g_free(slots); }
};

typedef struct {
    GeeArrayList parent_instance;
} CorvaneProvidersContractsTableRowList;
typedef struct {
    GeeArrayListClass parent_class;
} CorvaneProvidersContractsTableRowListClass;

struct CorvaneProvidersContractsTableRowListPrivate {
    // Rows of the list still held raw (their item slots are marked: see is_raw_item).
    size_t raw_count = 0;
    Arena arena;
    LastTexts last;
    GeeArrayList* columns = nullptr;
    std::vector<MaterializerSlot> materializers;
    // The DataVersion of raw rows appended with one (the differences of a comparison), given to the
    // row when it is made; the stored form has no room for it.
    std::unordered_map<Stored, guint> versions;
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
// Gee's own add, taken once: a raw row is appended through it for every row of a large result, and
// the class casts of PARENT_COLLECTION would cost more than the add itself.
static gboolean (*parent_add)(GeeAbstractCollection* c, gconstpointer item);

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

// The stored row at `index`, or null when that row is an object (or out of range).
static Stored raw_at(CorvaneProvidersContractsTableRowList* self, gint index) {
    auto* list = reinterpret_cast<GeeArrayList*>(self);
    if (index < 0 || index >= list->_size) return nullptr;
    gpointer item = list->_items[index];
    return is_raw_item(item) ? stored_of(item) : nullptr;
}

// Empties the slot of a raw row, so that Gee never hands the mark to its destroy function.
static void forget_raw(CorvaneProvidersContractsTableRowList* self, gint index) {
    reinterpret_cast<GeeArrayList*>(self)->_items[index] = nullptr;
    --priv(self)->raw_count;
}

// Turns the raw row at `index` into its RowModel, stored in the list.
static void materialize(CorvaneProvidersContractsTableRowList* self, gint index) {
    auto* p = priv(self);
    Stored stored = raw_at(self, index);
    auto row = corvane::adopt(build_row(p, cells_of(stored), [stored](guint c) { return cell_of(stored, c); }));
    if (!p->versions.empty()) {
        if (auto it = p->versions.find(stored); it != p->versions.end()) {
            corvane_providers_contracts_row_model_set_version(row.get(), CorvaneProvidersContractsDataVersion(it->second));
            p->versions.erase(it);
        }
    }
    forget_raw(self, index);
    PARENT_LIST->set(GEE_ABSTRACT_LIST(self), index, row.get());
}

// The arena stays: texts handed out by peek remain valid until the rows are cleared.
static void materialize_all(CorvaneProvidersContractsTableRowList* self) {
    auto* p = priv(self);
    auto* list = reinterpret_cast<GeeArrayList*>(self);
    for (gint i = 0; i < list->_size && p->raw_count > 0; ++i)
        if (is_raw_item(list->_items[i])) materialize(self, i);
}

// Empties every raw slot (the rows go away with the arena).
static void forget_all_raw(CorvaneProvidersContractsTableRowList* self) {
    auto* p = priv(self);
    auto* list = reinterpret_cast<GeeArrayList*>(self);
    for (gint i = 0; i < list->_size && p->raw_count > 0; ++i)
        if (is_raw_item(list->_items[i])) forget_raw(self, i);
}

// Copies a cell's text. Most cells are short: those are copied here in at most two moves, which may
// overlap, rather than through a call; no byte past the text is read.
static inline void copy_text(char* to, const char* from, size_t len) {
    auto move = [to, from](auto word, size_t at) {
        std::memcpy(&word, from + at, sizeof word);
        std::memcpy(to + at, &word, sizeof word);
    };
    struct Block16 {
        guint64 a, b;
    };
    if (len > 32) {
        std::memcpy(to, from, len);
    } else if (len >= 16) {
        move(Block16{}, 0);
        move(Block16{}, len - 16);
    } else if (len >= 8) {
        move(guint64{}, 0);
        move(guint64{}, len - 8);
    } else if (len >= 4) {
        move(guint32{}, 0);
        move(guint32{}, len - 4);
    } else if (len) {
        to[0] = from[0];
        to[len / 2] = from[len / 2];
        to[len - 1] = from[len - 1];
    }
}

// Writes a row of `n` cells into `stored` (room for the head, the ends of `Size` bytes each and the
// cells as store_row measured them): the ends' width is fixed per row, so each width has its own
// loop. The cells marked in `shared` refer to the row in `last`; the others are copied, and `last`
// takes those long enough to share.
template <unsigned Size>
static void fill_row(unsigned char* stored, const CellSpan* cells, guint n, guint64 shared, LastText* last) {
    constexpr Width w = Width::of_size(Size);
    const guint16 head = guint16(n | w.head_bits);
    std::memcpy(stored, &head, sizeof head);
    unsigned char* end_out = stored + sizeof(guint16);
    char* const bytes = reinterpret_cast<char*>(end_out + size_t(n) * Size);
    char* out = bytes;
    for (guint c = 0; c < n; ++c, end_out += Size) {
        const CellSpan cell = cells[c];
        guint32 mark = 0;
        if (!cell.data) {
            mark = w.null_bit;
        } else if (c < 64 && (shared >> c & 1u)) {
            std::memcpy(out, &last[c].row, kShared);
            out += kShared;
            mark = w.null_bit;
        } else {
            copy_text(out, cell.data, size_t(cell.len));
            if (cell.len >= kMinShared) last[c] = {stored, out, cell.len};
            out += cell.len;
        }
        put_end(end_out, w, guint32(out - bytes) | mark);
        *out++ = '\0';
    }
}

// Whether two texts of `len` bytes (at least 9) are the same. Most texts that differ from the one
// above them differ in their first bytes, and most that repeat are short (a moment, a status): both
// are compared here eight bytes at a time without a call, never reading past either text.
static inline bool same_text(const char* a, const char* b, size_t len) {
    auto same8 = [a, b](size_t at) {
        guint64 x, y;
        std::memcpy(&x, a + at, sizeof x);
        std::memcpy(&y, b + at, sizeof y);
        return x == y;
    };
    if (!same8(0)) return false;
    if (len <= 16) return same8(len - 8);
    if (len <= 32) return same8(8) && same8(len - 16) && same8(len - 8);
    return std::memcmp(a + 8, b + 8, len - 8) == 0;
}

// Stores one row of `n` cells in `arena`; null when it cannot be stored raw (2 GiB or 16,384 cells).
// A cell whose text equals that column's text in `last[column]` refers to it instead of copying it;
// `last` is then updated with the columns this row holds in full.
static Stored store_row(Arena& arena, const CellSpan* cells, guint n, LastTexts& lasts) {
    if (n > kMaxCells) return nullptr;
    if (lasts.size() != n) lasts.assign(n, LastText{});
    LastText* last = lasts.data();
    // One bit per shared cell; rows of many columns are rare and go without sharing past 64.
    guint64 shared = 0;
    // Each cell ends in a zero byte.
    size_t bytes = n;
    const guint sharing = std::min(n, 64u);
    for (guint c = 0; c < sharing; ++c) {
        const CellSpan cell = cells[c];
        if (!cell.data) continue;
        if (cell.len >= kMinShared && last[c].len == cell.len && same_text(last[c].data, cell.data, size_t(cell.len))) {
            shared |= guint64(1) << c;
            bytes += kShared;
        } else {
            bytes += size_t(cell.len);
        }
    }
    for (guint c = sharing; c < n; ++c)
        if (cells[c].data) bytes += size_t(cells[c].len);
    if (bytes > kMaxBytes) return nullptr;
    const Width w = Width::for_bytes(bytes);
    auto* stored = reinterpret_cast<unsigned char*>(arena.alloc(sizeof(guint16) + size_t(n) * w.size + bytes));
    switch (w.size) {
    case 1: fill_row<1>(stored, cells, n, shared, last); break;
    case 2: fill_row<2>(stored, cells, n, shared, last); break;
    default: fill_row<4>(stored, cells, n, shared, last); break;
    }
    return stored;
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
    forget_all_raw(SELF(c));
    PARENT_COLLECTION->clear(c);
    p->arena.reset();
    p->last.clear();
    p->versions.clear();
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
    if (raw_at(SELF(l), index)) materialize(SELF(l), index);
    return PARENT_LIST->get(l, index);
}
static void rl_set(GeeAbstractList* l, gint index, gconstpointer item) {
    if (raw_at(SELF(l), index)) forget_raw(SELF(l), index);
    PARENT_LIST->set(l, index, item);
}
static gint rl_index_of(GeeAbstractList* l, gconstpointer item) {
    if (!item) materialize_all(SELF(l));
    return PARENT_LIST->index_of(l, item);
}
static void rl_insert(GeeAbstractList* l, gint index, gconstpointer item) {
    PARENT_LIST->insert(l, index, item);
}
static gpointer rl_remove_at(GeeAbstractList* l, gint index) {
    if (raw_at(SELF(l), index)) materialize(SELF(l), index);
    return PARENT_LIST->remove_at(l, index);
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
    // Gee frees the item slots with their destroy function: the raw ones must be empty by then.
    forget_all_raw(SELF(obj));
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
    parent_add = PARENT_COLLECTION->add;
}

static void corvane_providers_contracts_table_row_list_init(CorvaneProvidersContractsTableRowList* self) {
    corvane::priv_construct(priv(self));
}

// --- C++ API -----------------------------------------------------------------------------------

namespace corvane::dravon::row_list {

static CorvaneProvidersContractsTableRowList* cast(GeeArrayList* list) {
    // The type is looked up once: this runs for every row appended.
    static const GType type = CORVANE_PROVIDERS_CONTRACTS_TYPE_TABLE_ROW_LIST;
    g_return_val_if_fail(G_TYPE_CHECK_INSTANCE_TYPE(list, type), nullptr);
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
    Stored stored = store_row(p->arena, cells, n, p->last);
    if (!stored) return false;
    if (version) p->versions[stored] = version;
    room_for(list, 1);
    parent_add(reinterpret_cast<GeeAbstractCollection*>(list), nullptr);
    list->_items[list->_size - 1] = raw_item(stored);
    ++p->raw_count;
    return true;
}

guint append_block(GeeArrayList* list, RawRowBlock& block) {
    auto* self = cast(list);
    if (!self) return 0;
    auto* p = priv(self);
    auto& b = *block.impl_;
    if (b.slots) {
        // The room made ahead replaces the list's own when that is too small for the block; it is
        // laid out as Gee lays out its slots (the unused ones null), so Gee goes on using it.
        const gint needed = list->_size + gint(b.entries.size());
        if (needed > list->_items_length1 && gint(b.slots_length) >= needed) {
            if (list->_size > 0) std::memcpy(b.slots, list->_items, size_t(list->_size) * sizeof(gpointer));
            g_free(list->_items);
            list->_items = b.slots;
            list->_items_length1 = list->__items_size_ = gint(b.slots_length);
        } else {
            g_free(b.slots);
        }
        b.slots = nullptr;
        b.slots_length = 0;
    }
    room_for(list, b.entries.size());
    p->arena.absorb(b.arena);
    // The block's next rows go to a new arena: none may refer to these.
    b.last.clear();
    guint added = 0;
    for (uintptr_t entry : b.entries) {
        if (entry & 1u) {
            parent_add(reinterpret_cast<GeeAbstractCollection*>(list), nullptr);
            list->_items[list->_size - 1] = reinterpret_cast<gpointer>(entry);
            ++p->raw_count;
        } else {
            // Too large to keep raw: kept as objects straight away.
            const auto& big = *b.oversized[entry >> 1];
            std::vector<CellSpan> cells(big.cells.size());
            for (size_t c = 0; c < cells.size(); ++c)
                cells[c] = big.is_null[c] ? CellSpan{nullptr, 0} : CellSpan{big.cells[c].data(), int(big.cells[c].size())};
            auto row = corvane::adopt(make_row(list, cells.data(), guint(cells.size())));
            PARENT_COLLECTION->add(GEE_ABSTRACT_COLLECTION(list), row.get());
        }
        ++added;
    }
    b.entries.clear();
    b.oversized.clear();
    b.bytes = 0;
    b.columns = 0;
    return added;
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

void snapshot_begin(GeeArrayList* list, std::pmr::vector<const unsigned char*>& rows, std::vector<std::shared_ptr<void>>& chunks) {
    auto* self = cast(list);
    rows.clear();
    chunks.clear();
    if (!self) return;
    rows.reserve(size_t(list->_size));
    if (priv(self)->raw_count) chunks = priv(self)->arena.chunks();
}

void snapshot_more(GeeArrayList* list, std::pmr::vector<const unsigned char*>& rows, guint upto) {
    auto* self = cast(list);
    if (!self) return;
    const size_t end = std::min(size_t(upto), size_t(list->_size));
    if (priv(self)->raw_count == 0) {
        if (rows.size() < end) rows.resize(end, nullptr);
        return;
    }
    for (size_t i = rows.size(); i < end; ++i)
        rows.push_back(is_raw_item(list->_items[i]) ? stored_of(list->_items[i]) : nullptr);
}


gint find(GeeArrayList* list, gpointer row) {
    if (!row) return -1;
    // Raw rows have marked slots, which never equal a row object.
    for (gint i = 0; i < list->_size; ++i)
        if (list->_items[i] == row) return i;
    return -1;
}

}  // namespace corvane::dravon::row_list

// --- Blocks of rows filled ahead of their table ----------------------------------------------------

namespace corvane::dravon {

RawRowBlock::RawRowBlock() : impl_(std::make_unique<Impl>()) {}
RawRowBlock::~RawRowBlock() = default;
RawRowBlock::RawRowBlock(RawRowBlock&&) noexcept = default;
RawRowBlock& RawRowBlock::operator=(RawRowBlock&&) noexcept = default;

void RawRowBlock::append(const CellSpan* cells, guint n) {
    auto& b = *impl_;
    if (b.entries.empty()) b.columns = n;
    g_return_if_fail(n == b.columns);
    for (guint c = 0; c < n; ++c) b.bytes += size_t(cells[c].data ? cells[c].len : 0) + 1;
    if (Stored stored = store_row(b.arena, cells, n, b.last)) {
        b.entries.push_back(reinterpret_cast<uintptr_t>(raw_item(stored)));
        return;
    }
    auto big = std::make_unique<Impl::Oversized>();
    for (guint c = 0; c < n; ++c) {
        big->is_null.push_back(!cells[c].data);
        big->cells.emplace_back(cells[c].data ? std::string(cells[c].data, size_t(cells[c].len)) : std::string());
    }
    b.entries.push_back(uintptr_t(b.oversized.size()) << 1);
    b.oversized.push_back(std::move(big));
}

guint RawRowBlock::rows() const { return guint(impl_->entries.size()); }
guint RawRowBlock::columns() const { return impl_->entries.empty() ? 0 : impl_->columns; }
size_t RawRowBlock::bytes() const { return impl_->bytes; }

void RawRowBlock::reserve_rows(guint capacity) {
    auto& b = *impl_;
    if (capacity > guint(G_MAXINT)) capacity = guint(G_MAXINT);
    g_free(b.slots);
    // Zeroed here, so its pages are in place before the table's thread takes it.
    b.slots = new_slots(nullptr, 0, capacity);
    b.slots_length = capacity;
}

}  // namespace corvane::dravon
