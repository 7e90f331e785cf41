#include "Interface/DataGrid/sort_model.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "Common/huge_pages.hpp"

#include "Common/main_loop.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/DataGrid/grid_cells.hpp"
#include "Providers/Contracts/row_model.hpp"
#include "Providers/Contracts/table_model.hpp"
#include "Providers/Contracts/value_double.hpp"
#include "Providers/Contracts/value_int64.hpp"
#include "Providers/Contracts/value_string.hpp"

using namespace corvane;
namespace grid = corvane::quillet::grid;
using grid::Kind;

namespace {

// Models up to this size are sorted at once on the main thread.
constexpr guint kSyncRows = 20000;
// A change of more rows than this is sorted anew instead of row by row.
constexpr guint kIncrementalLimit = 64;
// Time spent reading keys per main-loop turn.
constexpr gint64 kSliceMicros = 6000;
// A list view keeps widgets for about 200 rows around what it shows (GTK 4.8: 205). Making cell
// widgets is what costs, so a new list is shown in steps of kRevealStep rows until kHead rows are
// there, one step per main-loop turn; the rest then follows at once (it needs no new widgets).
constexpr guint kRevealStep = 32;
constexpr guint kHead = 256;

// Memory for the large arrays of a sort (a million rows: tens of megabytes each), in huge pages
// where the system gives them: a sort fills all of it at once, and taking fresh memory 4 KiB at a
// time costs more than the sort itself. Smaller arrays come from operator new.
template <typename T>
struct BigAllocator {
    using value_type = T;
    BigAllocator() = default;
    template <typename U> BigAllocator(const BigAllocator<U>&) {}
    template <typename U> bool operator==(const BigAllocator<U>&) const { return true; }
    template <typename U> bool operator!=(const BigAllocator<U>&) const { return false; }

    static bool mapped(size_t n) { return n * sizeof(T) >= corvane::kHugePage; }
    T* allocate(size_t n) {
        if (n > size_t(-1) / 2 / sizeof(T)) throw std::bad_alloc();
        if (mapped(n)) {
            if (void* block = corvane::map_huge(n * sizeof(T))) return static_cast<T*>(block);
            throw std::bad_alloc();
        }
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) {
        if (mapped(n))
            corvane::unmap_huge(p, n * sizeof(T));
        else
            ::operator delete(p);
    }
    // Elements made without arguments are left uninitialised (every array here is filled before it
    // is read): zeroing a fresh array on one thread was a page fault per page in a row.
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        if constexpr (sizeof...(Args) == 0)
            ::new (static_cast<void*>(p)) U;
        else
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
template <typename T> using BigVector = std::vector<T, BigAllocator<T>>;
using BigString = std::basic_string<char, std::char_traits<char>, BigAllocator<char>>;

enum class KeyType { Integer, Double, Text };

KeyType key_type_of(Kind kind, bool labelled = false) {
    // An enum column's key is its label's place in the type's order.
    if (labelled || grid::is_integer_kind(kind)) return KeyType::Integer;
    if (grid::is_numeric_kind(kind)) return KeyType::Double;
    return KeyType::Text;
}

struct SortColumn {
    guint column;
    KeyType type;
    bool descending;
    bool operator==(const SortColumn& o) const {
        return column == o.column && type == o.type && descending == o.descending;
    }
};
using SortOrder = std::vector<SortColumn>;

// Runs fn(begin, end) over [0, n) cut into `threads` ranges, one thread each.
template <typename Fn>
void parallel_rows(size_t n, unsigned threads, Fn fn) {
    threads = unsigned(std::max<size_t>(1, std::min<size_t>(threads, n / 4096 + 1)));
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < threads; ++t) workers.emplace_back([&fn, n, t, threads] { fn(n * t / threads, n * (t + 1) / threads); });
    fn(0, n / threads);
    for (auto& w : workers) w.join();
}

// The keys of one sort column, by model position.
struct KeyColumn {
    SortColumn def;
    Kind kind;
    std::shared_ptr<const grid::LabelOrder> labels;  // an enum column's labels, in order
    BigVector<gint64> ints;
    BigVector<double> doubles;
    // 1 where the row holds NULL: NULLs sort together, before every value (after them, descending),
    // whatever the kind; a NULL number is no zero.
    BigVector<guint8> nulls;
    // Into the pools: raw texts while reading, then collate keys. A span's offset carries the index of
    // its pool in the top bits: the keys stay in the pool of the thread that made them.
    BigVector<std::pair<size_t, guint32>> spans;
    std::vector<BigString> pools = std::vector<BigString>(1);
    static constexpr int kPoolShift = 56;
    static constexpr size_t kOffsetMask = (size_t(1) << kPoolShift) - 1;
    BigString& pool() { return pools.front(); }
    // The first sixteen bytes of each collate key as two numbers (big-endian, zero-padded): most
    // comparisons end there without reading the pool. Zero padding keeps the keys' bytewise order
    // (a key that is a prefix of another comes first); equal heads are settled on the whole keys.
    struct Head {
        guint64 hi, lo;
        bool operator==(const Head& o) const { return hi == o.hi && lo == o.lo; }
        bool operator<(const Head& o) const { return hi != o.hi ? hi < o.hi : lo < o.lo; }
    };
    BigVector<Head> heads;

    std::string_view text(guint i) const {
        const auto& span = spans[i];
        return {pools[span.first >> kPoolShift].data() + (span.first & kOffsetMask), span.second};
    }
    static Head head_of(std::string_view key) {
        auto word = [&key](size_t from) {
            guint64 h = 0;
            for (size_t i = from; i < from + 8; ++i) h = (h << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
            return h;
        };
        return {word(0), word(8)};
    }

    int compare(guint a, guint b) const {
        if (nulls[a] || nulls[b]) return nulls[a] == nulls[b] ? 0 : nulls[a] ? -1 : 1;
        switch (def.type) {
        case KeyType::Integer: return ints[a] < ints[b] ? -1 : ints[a] > ints[b] ? 1 : 0;
        case KeyType::Double: {
            double x = doubles[a], y = doubles[b];
            bool nx = std::isnan(x), ny = std::isnan(y);
            if (nx || ny) return nx == ny ? 0 : nx ? 1 : -1;  // NaN after every number
            return x < y ? -1 : x > y ? 1 : 0;
        }
        case KeyType::Text: {
            if (heads.size() == spans.size() && !(heads[a] == heads[b])) return heads[a] < heads[b] ? -1 : 1;
            std::string_view x = text(a), y = text(b);
            int r = x.compare(y);
            return r < 0 ? -1 : r > 0 ? 1 : 0;
        }
        }
        return 0;
    }

    // Makes room for the keys of `n` rows, to be set by `put` in any order.
    void size_for(guint n) {
        nulls.resize(n);
        switch (def.type) {
        // Every row's number is set (the rows read on the main thread by take, the others by put_stored).
        case KeyType::Integer: ints.resize(n); break;
        case KeyType::Double: doubles.resize(n); break;
        case KeyType::Text:
            spans.assign(n, {0, 0});
            heads.clear();
            break;
        }
    }

    // An integer key of a cell (an enum's label by its place).
    gint64 integer_of(const grid::Cell& cell) const {
        if (cell.null) return 0;
        if (labels) return labels->rank_of(cell.text);
        return cell.value ? grid::integer_of_value(cell.value) : grid::integer_of_text(kind, cell.text);
    }

    // Sets the key of model row `row` from its cell (text keys stay raw: see `collate`).
    void put(guint row, const grid::Cell& cell) {
        nulls[row] = cell.null ? 1 : 0;
        switch (def.type) {
        case KeyType::Integer: ints[row] = integer_of(cell); break;
        case KeyType::Double:
            doubles[row] = cell.value ? grid::double_of_value(cell.value) : cell.null ? 0 : grid::double_of_text(cell.text);
            break;
        case KeyType::Text:
            spans[row] = {pool().size(), guint32(cell.null ? 0 : cell.text.size())};
            if (!cell.null) pool().append(cell.text);
            break;
        }
    }

    // Keys appended one after another (see Job::side), and taken over into place on the worker.
    guint count() const {
        return def.type == KeyType::Integer ? guint(ints.size()) : def.type == KeyType::Double ? guint(doubles.size()) : guint(spans.size());
    }
    void push(const grid::Cell& cell) {
        const guint at = count();
        nulls.push_back(0);
        switch (def.type) {
        case KeyType::Integer: ints.push_back(0); break;
        case KeyType::Double: doubles.push_back(0); break;
        case KeyType::Text: spans.emplace_back(0, 0); break;
        }
        put(at, cell);
    }
    void take(const KeyColumn& side, guint from, guint row) {
        nulls[row] = side.nulls[from];
        switch (def.type) {
        case KeyType::Integer: ints[row] = side.ints[from]; break;
        case KeyType::Double: doubles[row] = side.doubles[from]; break;
        case KeyType::Text: {
            const std::string_view t = side.text(from);
            spans[row] = {pool().size(), guint32(t.size())};
            pool().append(t);
            break;
        }
        }
    }

    // The same from a stored row of a snapshot.
    void put_stored(guint row, const corvane::dravon::RawRowsSnapshot& snap) {
        corvane::dravon::CellSpan span{nullptr, 0};
        grid::Cell cell;
        if (snap.peek(row, def.column, &span)) {
            cell.exists = true;
            cell.kind = kind;
            cell.null = span.data == nullptr;
            if (span.data) cell.text = std::string_view(span.data, size_t(span.len));
        }
        put(row, cell);
    }

    // Inserts the finished key of model row `row` at `at`.
    void insert(grid::CellReader& reader, guint row, guint at) {
        grid::Cell cell = reader.read(row, def.column);
        nulls.insert(nulls.begin() + at, cell.null ? 1 : 0);
        switch (def.type) {
        case KeyType::Integer: ints.insert(ints.begin() + at, integer_of(cell)); break;
        case KeyType::Double:
            doubles.insert(doubles.begin() + at, cell.value ? grid::double_of_value(cell.value)
                                                            : cell.null ? 0 : grid::double_of_text(cell.text));
            break;
        case KeyType::Text: {
            std::string key = grid::text_sort_key(cell.null ? std::string_view() : cell.text);
            if (heads.size() == spans.size()) heads.insert(heads.begin() + at, head_of(key));
            spans.insert(spans.begin() + at, {pool().size(), guint32(key.size())});
            pool() += key;
            break;
        }
        }
    }

    void erase(guint from, guint count) {
        if (!count) return;
        nulls.erase(nulls.begin() + from, nulls.begin() + from + count);
        switch (def.type) {
        case KeyType::Integer: ints.erase(ints.begin() + from, ints.begin() + from + count); break;
        case KeyType::Double: doubles.erase(doubles.begin() + from, doubles.begin() + from + count); break;
        case KeyType::Text:
            if (heads.size() == spans.size()) heads.erase(heads.begin() + from, heads.begin() + from + count);
            spans.erase(spans.begin() + from, spans.begin() + from + count);
            break;
        }
    }

    // Turns the raw texts into collate keys, on `threads` threads. Rows stored raw in `snap` (when
    // given) are read from it here; the others were read by `put`.
    void collate(unsigned threads, const corvane::dravon::RawRowsSnapshot* snap = nullptr) {
        if (def.type != KeyType::Text) return;
        const size_t n = spans.size();
        threads = unsigned(std::max<size_t>(1, std::min<size_t>(threads, n / 4096 + 1)));
        std::vector<BigString> made(threads);
        heads.resize(n);
        // Each thread reads the spans of its own rows before it sets them to their keys.
        auto work = [&](unsigned t) {
            size_t begin = n * t / threads, end = n * (t + 1) / threads;
            auto& out = made[t];
            out.reserve((end - begin) * 24);
            std::string key;
            for (size_t i = begin; i < end; ++i) {
                std::string_view raw;
                if (snap && snap->is_raw(guint(i))) {
                    corvane::dravon::CellSpan span{nullptr, 0};
                    const bool found = snap->peek(guint(i), def.column, &span);
                    nulls[i] = !found || !span.data ? 1 : 0;
                    if (found && span.data) raw = std::string_view(span.data, size_t(span.len));
                } else {
                    raw = text(guint(i));
                }
                grid::text_sort_key(raw, key);
                spans[i] = {out.size() | (size_t(t) << kPoolShift), guint32(key.size())};
                heads[i] = head_of(key);
                out += key;
            }
        };
        std::vector<std::thread> pool_threads;
        for (unsigned t = 1; t < threads; ++t) pool_threads.emplace_back(work, t);
        work(0);
        for (auto& th : pool_threads) th.join();
        pools.swap(made);
    }
};

int compare_rows(const std::vector<KeyColumn>& keys, guint a, guint b) {
    for (const auto& k : keys) {
        int r = k.compare(a, b);
        if (r) return k.def.descending ? -r : r;
    }
    return a < b ? -1 : a > b ? 1 : 0;
}

// Sorts `items` by `less`, in chunks on several threads merged pairwise.
template <typename T, typename Less>
void parallel_sort(BigVector<T>& items, Less less, unsigned threads) {
    const size_t n = items.size();
    threads = unsigned(std::max<size_t>(1, std::min<size_t>(threads, n / 16384 + 1)));
    std::vector<size_t> bounds;
    for (unsigned t = 0; t <= threads; ++t) bounds.push_back(n * t / threads);
    {
        std::vector<std::thread> workers;
        for (unsigned t = 1; t < threads; ++t)
            workers.emplace_back([&, t] { std::sort(items.begin() + long(bounds[t]), items.begin() + long(bounds[t + 1]), less); });
        std::sort(items.begin() + long(bounds[0]), items.begin() + long(bounds[1]), less);
        for (auto& w : workers) w.join();
    }
    while (bounds.size() > 2) {
        std::vector<size_t> next{bounds[0]};
        std::vector<std::thread> workers;
        for (size_t i = 0; i + 2 < bounds.size(); i += 2) {
            size_t a = bounds[i], m = bounds[i + 1], b = bounds[i + 2];
            workers.emplace_back([&items, &less, a, m, b] {
                std::inplace_merge(items.begin() + long(a), items.begin() + long(m), items.begin() + long(b), less);
            });
            next.push_back(b);
        }
        if (bounds.size() % 2 == 0) next.push_back(bounds.back());
        for (auto& w : workers) w.join();
        bounds.swap(next);
    }
}

// Sorts `items` by key(item), a 64-bit number, keeping the order of equal keys (least significant
// digit first, 11 bits a pass; passes where every item has the same digit are skipped).
template <typename T, typename Key>
void radix_sort(BigVector<T>& items, Key key, unsigned threads) {
    constexpr int kBits = 11, kPasses = (64 + kBits - 1) / kBits;
    constexpr size_t kBuckets = size_t(1) << kBits;
    const size_t n = items.size();
    if (n < 2) return;
    std::vector<std::array<size_t, kBuckets>> counts(kPasses);
    for (auto& c : counts) c.fill(0);
    for (const T& item : items) {
        const guint64 k = key(item);
        for (int p = 0; p < kPasses; ++p) ++counts[p][(k >> (p * kBits)) & (kBuckets - 1)];
    }
    BigVector<T> buffer(n);
    // Fresh memory is faulted in on all threads at once rather than page by page by the first pass.
    parallel_rows(n, threads, [&buffer](size_t begin, size_t end) {
        std::memset(static_cast<void*>(buffer.data() + begin), 0, (end - begin) * sizeof(T));
    });
    T* from = items.data();
    T* to = buffer.data();
    for (int p = 0; p < kPasses; ++p) {
        auto& c = counts[p];
        if (std::find(c.begin(), c.end(), n) != c.end()) continue;  // one digit for all
        size_t sum = 0;
        for (auto& x : c) {
            const size_t here = x;
            x = sum;
            sum += here;
        }
        for (size_t i = 0; i < n; ++i) to[c[(key(from[i]) >> (p * kBits)) & (kBuckets - 1)]++] = from[i];
        std::swap(from, to);
    }
    if (from != items.data()) items.swap(buffer);
}

// A number whose unsigned order is compare()'s order of one key column's value at `row`
// (ascending; text: by the first eight bytes only).
guint64 ordinal_of(const KeyColumn& k, guint row) {
    constexpr guint64 kSign = guint64(1) << 63;
    switch (k.def.type) {
    case KeyType::Integer: return guint64(k.ints[row]) ^ kSign;
    case KeyType::Double: {
        double x = k.doubles[row];
        if (std::isnan(x)) return G_MAXUINT64;  // NaN after every number, all NaN equal
        if (x == 0) x = 0;                      // -0 equals 0
        guint64 bits;
        std::memcpy(&bits, &x, sizeof bits);
        return (bits & kSign) ? ~bits : bits | kSign;
    }
    case KeyType::Text: return k.heads[row].hi;
    }
    return 0;
}

// Sorts `perm` by `keys` (compare_rows' order). With one key column the sort runs on (ordinal,
// row) pairs, so most comparisons read only the array being sorted; ties of text heads are settled
// on the whole keys. NULLs are set apart first (see sort_positions).
void sort_values(BigVector<guint>& perm, const std::vector<KeyColumn>& keys, unsigned threads) {
    const bool in_order = std::is_sorted(perm.begin(), perm.end());
    if (keys.size() == 1 && keys[0].def.type == KeyType::Text && keys[0].heads.size() == keys[0].spans.size()) {
        const KeyColumn& k = keys[0];
        const bool descending = k.def.descending;
        struct Item { guint64 hi, lo; guint row; };
        BigVector<Item> items(perm.size());
        parallel_rows(perm.size(), threads, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) {
                const auto& h = k.heads[perm[i]];
                items[i] = descending ? Item{~h.hi, ~h.lo, perm[i]} : Item{h.hi, h.lo, perm[i]};
            }
        });
        auto less = [&k, descending](const Item& a, const Item& b) {
            if (a.hi != b.hi) return a.hi < b.hi;
            if (a.lo != b.lo) return a.lo < b.lo;
            const int r = k.text(a.row).compare(k.text(b.row));
            if (r) return descending ? r > 0 : r < 0;
            return a.row < b.row;
        };
        if (!in_order) {
            parallel_sort(items, less, threads);
        } else {
            // By the first eight bytes at once, then each run of equal ones by the rest, runs shared
            // among the threads.
            radix_sort(items, [](const Item& item) { return item.hi; }, threads);
            std::vector<std::pair<size_t, size_t>> runs;
            for (size_t i = 0; i < items.size();) {
                size_t j = i + 1;
                while (j < items.size() && items[j].hi == items[i].hi) ++j;
                if (j - i > 1) runs.emplace_back(i, j);
                i = j;
            }
            // Within a run the first eight bytes are equal: the run is sorted on the next eight, then
            // on bytes 16 to 23 read once per row (as the heads, zero-padded), and only rows equal
            // in all 24 compare their whole keys, which lie scattered in the pools (keys of the same
            // length up to 24 bytes are then the same key, and need no reading).
            struct Tail { guint64 lo, third; guint row; guint32 length; };
            auto third_of = [&k, descending](guint row) {
                const std::string_view t = k.text(row);
                guint64 w = 0;
                for (size_t i = 16; i < 24; ++i) w = (w << 8) | (i < t.size() ? static_cast<unsigned char>(t[i]) : 0u);
                return descending ? ~w : w;
            };
            auto tail_less = [&k, descending](const Tail& a, const Tail& b) {
                if (a.lo != b.lo) return a.lo < b.lo;
                if (a.third != b.third) return a.third < b.third;
                if (a.length == b.length && a.length <= 24) return a.row < b.row;
                const int r = k.text(a.row).compare(k.text(b.row));
                if (r) return descending ? r > 0 : r < 0;
                return a.row < b.row;
            };
            std::atomic<size_t> next{0};
            auto work = [&] {
                std::vector<Tail> tails;
                for (size_t r; (r = next.fetch_add(1)) < runs.size();) {
                    const auto begin = items.begin() + long(runs[r].first), end = items.begin() + long(runs[r].second);
                    tails.clear();
                    for (auto it = begin; it != end; ++it) tails.push_back({it->lo, third_of(it->row), it->row, k.spans[it->row].second});
                    std::sort(tails.begin(), tails.end(), tail_less);
                    const guint64 hi = begin->hi;
                    auto out = begin;
                    for (const Tail& t : tails) *out++ = Item{hi, t.lo, t.row};
                }
            };
            const unsigned helpers = unsigned(std::min<size_t>(threads, runs.size() / 4 + 1));
            std::vector<std::thread> workers;
            for (unsigned t = 1; t < helpers; ++t) workers.emplace_back(work);
            work();
            for (auto& w : workers) w.join();
        }
        parallel_rows(perm.size(), threads, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) perm[i] = items[i].row;
        });
        return;
    }
    if (keys.size() == 1 && keys[0].def.type != KeyType::Text) {
        const KeyColumn& k = keys[0];
        const bool descending = k.def.descending;
        struct Item { guint64 ordinal; guint row; };
        BigVector<Item> items(perm.size());
        parallel_rows(perm.size(), threads, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) {
                const guint64 o = ordinal_of(k, perm[i]);
                items[i] = {descending ? ~o : o, perm[i]};
            }
        });
        auto less = [](const Item& a, const Item& b) {
            if (a.ordinal != b.ordinal) return a.ordinal < b.ordinal;
            return a.row < b.row;
        };
        // Items in row order keep it among equal numbers through the radix sort.
        if (in_order)
            radix_sort(items, [](const Item& item) { return item.ordinal; }, threads);
        else
            parallel_sort(items, less, threads);
        parallel_rows(perm.size(), threads, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) perm[i] = items[i].row;
        });
        return;
    }
    parallel_sort(perm, [&](guint a, guint b) { return compare_rows(keys, a, b) < 0; }, threads);
}

// Sorts `perm` by `keys` (compare_rows' order). The rows holding NULL in a single sort column are
// taken out first, in their order, and go before the sorted values (after them, descending): every
// number fits a key column's ordinal, so NULL could have none of its own there.
void sort_positions(BigVector<guint>& perm, const std::vector<KeyColumn>& keys, unsigned threads) {
    if (keys.size() != 1) {
        sort_values(perm, keys, threads);
        return;
    }
    const KeyColumn& k = keys[0];
    const size_t null_count = size_t(std::count_if(perm.begin(), perm.end(), [&k](guint row) { return k.nulls[row] != 0; }));
    if (null_count == 0) {
        sort_values(perm, keys, threads);
        return;
    }
    BigVector<guint> values;
    values.reserve(perm.size() - null_count);
    std::vector<guint> nulls;
    nulls.reserve(null_count);
    for (guint row : perm) {
        if (k.nulls[row])
            nulls.push_back(row);
        else
            values.push_back(row);
    }
    sort_values(values, keys, threads);
    auto out = perm.begin();
    if (!k.def.descending) out = std::copy(nulls.begin(), nulls.end(), out);
    out = std::copy(values.begin(), values.end(), out);
    if (k.def.descending) std::copy(nulls.begin(), nulls.end(), out);
}

// Threads for collating and sorting: one core stays with the main loop.
unsigned worker_threads() {
    unsigned n = std::thread::hardware_concurrency();
    return std::clamp(n > 1 ? n - 1 : 1u, 1u, 6u);
}

// One sort in the making. The keys of rows that exist as objects are read on the main thread (they
// may change there); the rows still stored raw are read from a snapshot of the model on a worker,
// which then collates and sorts. The snapshot is taken on the main thread in the same slices as the
// keys (any change of the model's rows meanwhile starts the sort anew).
struct Job {
    guint64 generation = 0;
    SortOrder order;
    guint n = 0;
    guint next = 0;  // next model row whose keys are read on the main thread
    corvane::dravon::RawRowsSnapshot snap;
    std::vector<KeyColumn> keys;
    // Keys of the rows read on the main thread (rows made into objects), in the order of side_rows:
    // the arrays for every row are made on the worker, where taking fresh memory stalls no one.
    std::vector<guint> side_rows;
    std::vector<KeyColumn> side;
    BigVector<guint> perm;

    void finish_on_this_thread(unsigned threads) {
        for (size_t k = 0; k < keys.size(); ++k) {
            keys[k].size_for(n);
            for (size_t i = 0; i < side_rows.size(); ++i) keys[k].take(side[k], guint(i), side_rows[i]);
        }
        side.clear();
        // Numbers go straight to their row's slot, in parallel; texts are read while collating.
        for (auto& k : keys) {
            if (k.def.type == KeyType::Text) continue;
            parallel_rows(n, threads, [&k, this](size_t begin, size_t end) {
                for (size_t row = begin; row < end; ++row)
                    if (snap.is_raw(guint(row))) k.put_stored(guint(row), snap);
            });
        }
        for (auto& k : keys) k.collate(threads, &snap);
        snap = {};
        perm.resize(n);
        parallel_rows(n, threads, [this](size_t begin, size_t end) {
            std::iota(perm.begin() + long(begin), perm.begin() + long(end), guint(begin));
        });
        sort_positions(perm, keys, threads);
    }
};

}  // namespace

struct _CorvaneInterfaceDataGridSortModel {
    GObject parent_instance;
};

struct CorvaneInterfaceDataGridSortModelPrivate {
    Ref<GObject> model;  // a GListModel
    gulong model_changed = 0;
    Ref<GtkSorter> sorter;
    gulong sorter_changed = 0;

    // What is shown: the model's order, or `perm` (sorted position -> model position).
    bool sorted = false;
    bool generic = false;  // sorted through gtk_sorter_compare: no keys kept
    guint limit = G_MAXUINT;  // items shown while a new list is revealed step by step
    guint reveal_source = 0;
    SortOrder order;
    std::vector<KeyColumn> keys;
    BigVector<guint> perm;

    // The sort being worked out.
    guint64 generation = 0;
    bool pending = false;
    SortOrder pending_order;
    std::unique_ptr<Job> reading;
    guint reading_source = 0;
    Ref<GCancellable> cancellable;
};

static void list_model_iface_init(GListModelInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneInterfaceDataGridSortModel, corvane_interface_data_grid_sort_model, G_TYPE_OBJECT,
                        G_ADD_PRIVATE(CorvaneInterfaceDataGridSortModel)
                        G_IMPLEMENT_INTERFACE(G_TYPE_LIST_MODEL, list_model_iface_init))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceDataGridSortModel, corvane_interface_data_grid_sort_model)

using Self = CorvaneInterfaceDataGridSortModel;

enum { PROP_0, PROP_MODEL, PROP_SORTER, PROP_PENDING, N_PROPS };
static GParamSpec* props[N_PROPS];

namespace {

GListModel* source(Self* self) { return priv(self)->model ? G_LIST_MODEL(priv(self)->model.get()) : nullptr; }
guint source_n(Self* self) { return source(self) ? g_list_model_get_n_items(source(self)) : 0; }
CorvaneProvidersContractsTableModel* source_table(Self* self) {
    GObject* m = priv(self)->model.get();
    return m && CORVANE_PROVIDERS_CONTRACTS_IS_TABLE_MODEL(m) ? CORVANE_PROVIDERS_CONTRACTS_TABLE_MODEL(m) : nullptr;
}

void emit(Self* self, guint position, guint removed, guint added) {
    if (removed || added) g_list_model_items_changed(G_LIST_MODEL(self), position, removed, added);
}

bool busy(Self* self) { return priv(self)->pending || priv(self)->reveal_source != 0; }

void notify_busy(Self* self, bool before) {
    if (before != busy(self)) g_object_notify_by_pspec(G_OBJECT(self), props[PROP_PENDING]);
}

void set_pending(Self* self, bool pending) {
    bool before = busy(self);
    priv(self)->pending = pending;
    notify_busy(self, before);
}

guint full_count(Self* self) { return priv(self)->sorted ? guint(priv(self)->perm.size()) : source_n(self); }
guint shown_count(Self* self) { return std::min(priv(self)->limit, full_count(self)); }

// Shows every row past the `shown` first ones: the reveal is over.
void reveal_all(Self* self, guint shown, guint full) {
    auto* p = priv(self);
    p->reveal_source = 0;
    p->limit = G_MAXUINT;
    emit(self, shown, 0, full - shown);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_PENDING]);
}

gboolean reveal_step(gpointer data) {
    auto* self = static_cast<Self*>(data);
    auto* p = priv(self);
    guint shown = shown_count(self), full = full_count(self);
    guint next = shown + kRevealStep >= kHead ? full : shown + kRevealStep;
    if (next >= full) {
        reveal_all(self, shown, full);
        return G_SOURCE_REMOVE;
    }
    p->limit = next;
    emit(self, shown, 0, next - shown);
    return G_SOURCE_CONTINUE;
}

// The rest of the first step after replace_all: run before the next frame is laid out, so that no
// frame shows the single row. Above the priority of events too: the frame clock's event flush may
// lay out a frame of its own.
gboolean reveal_first_step(gpointer data) {
    auto* self = static_cast<Self*>(data);
    auto* p = priv(self);
    guint shown = shown_count(self), full = full_count(self);
    guint next = std::min(full, std::max(shown, kRevealStep));
    if (next >= full) {
        reveal_all(self, shown, full);
        return G_SOURCE_REMOVE;
    }
    p->limit = next;
    emit(self, shown, 0, next - shown);
    p->reveal_source = corvane::add_slices(G_PRIORITY_DEFAULT_IDLE, reveal_step, self, nullptr);
    return G_SOURCE_REMOVE;
}

// Replaces everything shown by the state `apply` sets up: one change swaps all rows shown for the
// first kRevealStep rows of the new list, the next rows follow step by step (reveal_step). After a
// long list, the change shows the first row only and the rest of the first step follows in the next
// turn of the main loop, before the next frame (reveal_first_step). A list view makes its
// row widgets anew for new rows and looks for the rows it tracks (focus, scroll anchor) among all
// rows added by a change, asking the model for each: small steps keep both cheap. Letting go of the
// old rows' widgets (some two hundred) is the longest part: the first turn does little else.
template <typename Apply>
void replace_all(Self* self, guint old_n, Apply apply) {
    auto* p = priv(self);
    bool before = busy(self);
    remove_source(p->reveal_source);
    p->limit = G_MAXUINT;
    apply();
    guint full = full_count(self);
    // Only a long list shown before has many row widgets to let go of.
    const bool split = old_n > kHead;
    p->limit = std::min(full, split ? 1u : kRevealStep);
    emit(self, 0, old_n, p->limit);
    if (p->limit < full)
        p->reveal_source = split ? g_idle_add_full(G_PRIORITY_HIGH, reveal_first_step, self, nullptr)
                                 : corvane::add_slices(G_PRIORITY_DEFAULT_IDLE, reveal_step, self, nullptr);
    else
        p->limit = G_MAXUINT;
    notify_busy(self, before);
}

// Forgets the sort being worked out.
void cancel(Self* self) {
    auto* p = priv(self);
    ++p->generation;
    remove_source(p->reading_source);
    p->reading.reset();
    if (p->cancellable) g_cancellable_cancel(p->cancellable.get());
    p->cancellable.reset();
    p->pending_order.clear();
    set_pending(self, false);
}

// Shows the model's own order.
void show_unsorted(Self* self) {
    auto* p = priv(self);
    if (!p->sorted) return;
    guint old_n = shown_count(self);
    replace_all(self, old_n, [p] {
        p->sorted = false;
        p->generic = false;
        p->order.clear();
        p->keys.clear();
        BigVector<guint>().swap(p->perm);
    });
}

// --- Working out the sort order from the sorter -----------------------------------------------

// A probe value of a column: for an enum column its first or second label (the column sorter reads the
// label's place), else a low or high number or text.
Ref<CorvaneProvidersContractsValueObject> probe_value(KeyType type, const grid::LabelOrder* labels, bool high) {
    if (labels) return adopt(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(corvane_providers_contracts_value_string_new(labels->labels()[high ? 1 : 0].c_str())));
    switch (type) {
    case KeyType::Integer:
        return adopt(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(corvane_providers_contracts_value_int64_new(high ? 1 : 0)));
    case KeyType::Double:
        return adopt(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(corvane_providers_contracts_value_double_new(high ? 1 : 0)));
    case KeyType::Text: break;
    }
    return adopt(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(corvane_providers_contracts_value_string_new(high ? "b" : "a")));
}

// The key type of each column, and the label order of its enum columns (those with two labels or
// more: fewer have no order to probe, and sort as texts).
struct ProbeColumns {
    std::vector<KeyType> types;
    std::vector<std::shared_ptr<const grid::LabelOrder>> labels;
    explicit ProbeColumns(grid::CellReader& reader) {
        for (guint c = 0; c < reader.n_columns(); ++c) {
            const auto& order = reader.column_labels(c);
            labels.push_back(order && order->labels().size() >= 2 ? order : nullptr);
            types.push_back(key_type_of(reader.column_kind(c), labels.back() != nullptr));
        }
    }
};

// A row whose column c holds the high probe value when high[c], else the low one.
Ref<CorvaneProvidersContractsRowModel> probe_row(const ProbeColumns& columns, const std::vector<bool>& high) {
    auto row = adopt(corvane_providers_contracts_row_model_new());
    auto* values = GEE_ABSTRACT_COLLECTION(corvane_providers_contracts_row_model_get_values(row.get()));
    for (size_t c = 0; c < columns.types.size(); ++c)
        gee_abstract_collection_add(values, probe_value(columns.types[c], columns.labels[c].get(), high[c]).get());
    return row;
}

// The sort columns of the sorter, found by comparing probe rows that differ in chosen columns. The
// grid's column sorters read integer, double and text keys by column position, so two rows that
// differ in one column only compare unequal exactly when that column takes part, and the sign tells
// its direction. `generic` is set when the sorter sorts in a way the probes cannot see.
SortOrder detect_order(Self* self, bool& generic) {
    auto* p = priv(self);
    generic = false;
    if (!p->sorter || !p->model) return {};
    if (gtk_sorter_get_order(p->sorter.get()) == GTK_SORTER_ORDER_NONE) return {};
    auto* table = source_table(self);
    if (!table) {
        generic = true;
        return {};
    }
    grid::CellReader reader(table);
    const guint n = reader.n_columns();
    if (n == 0) return {};
    const ProbeColumns types(reader);
    std::vector<bool> none(n, false);
    auto low = probe_row(types, none);
    SortOrder active;
    for (guint c = 0; c < n; ++c) {
        std::vector<bool> high(n, false);
        high[c] = true;
        auto row = probe_row(types, high);
        GtkOrdering r = gtk_sorter_compare(p->sorter.get(), low.get(), row.get());
        if (r != GTK_ORDERING_EQUAL) active.push_back({c, types.types[c], r == GTK_ORDERING_LARGER});
    }
    if (active.empty()) {
        generic = true;
        return {};
    }
    // Which of two active columns decides first: row a is high in j, row b low in j. In k, a is high
    // too when the two sort in opposite directions, low when they sort alike. Then j deciding first
    // orders a after b in j's direction, and k deciding first orders them the other way round, in
    // every combination of directions.
    auto earlier = [&](const SortColumn& j, const SortColumn& k) {
        std::vector<bool> a(n, false), b(n, false);
        a[j.column] = true;
        bool same = j.descending == k.descending;
        a[k.column] = !same;
        b[k.column] = same;
        GtkOrdering r = gtk_sorter_compare(p->sorter.get(), probe_row(types, a).get(), probe_row(types, b).get());
        return r == (j.descending ? GTK_ORDERING_SMALLER : GTK_ORDERING_LARGER);
    };
    std::stable_sort(active.begin(), active.end(), earlier);
    return active;
}

std::unique_ptr<Job> new_job(Self* self, const SortOrder& order) {
    auto job = std::make_unique<Job>();
    job->generation = priv(self)->generation;
    job->order = order;
    job->n = source_n(self);
    grid::CellReader reader(source_table(self));
    for (const auto& s : order) {
        KeyColumn k;
        k.def = s;
        k.kind = s.column < reader.n_columns() ? reader.column_kind(s.column) : CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UNKNOWN;
        if (s.type == KeyType::Integer && s.column < reader.n_columns()) k.labels = reader.column_labels(s.column);
        job->side.push_back(k);
        job->keys.push_back(std::move(k));
    }
    if (auto* table = source_table(self)) job->snap = corvane::dravon::table_model_snapshot_begin(table);
    return job;
}

// Reads keys until `deadline` (0: to the end); true when every row is read.
bool read_keys(Self* self, Job& job, gint64 deadline) {
    auto* table = source_table(self);
    grid::CellReader reader(table);
    while (job.next < job.n) {
        guint stop = std::min(job.n, job.next + 2048);
        // The snapshot is taken along: a pass over every row at once stalled the first turn.
        if (table) corvane::dravon::table_model_snapshot_more(table, job.snap, stop);
        for (guint row = job.next; row < stop; ++row) {
            if (job.snap.is_raw(row)) continue;  // read on the worker
            job.side_rows.push_back(row);
            for (auto& k : job.side) k.push(reader.read(row, k.def.column));
        }
        job.next = stop;
        if (deadline && g_get_monotonic_time() >= deadline) break;
    }
    return job.next >= job.n;
}

void apply_job(Self* self, Job& job) {
    auto* p = priv(self);
    guint old_n = shown_count(self);
    replace_all(self, old_n, [&] {
        p->keys = std::move(job.keys);
        p->perm = std::move(job.perm);
        p->order = job.order;
        p->sorted = true;
        p->generic = false;
    });
    p->pending_order.clear();
    set_pending(self, false);
}

void sorted_on_worker(GObject* object, GAsyncResult* result, gpointer) {
    auto* self = CORVANE_INTERFACE_DATA_GRID_SORT_MODEL(object);
    GTask* task = G_TASK(result);
    auto* job = static_cast<Job*>(g_task_get_task_data(task));
    bool done = g_task_propagate_boolean(task, nullptr);
    if (!done || !job || job->generation != priv(self)->generation) return;  // superseded
    priv(self)->cancellable.reset();
    apply_job(self, *job);
}

void sort_thread(GTask* task, gpointer, gpointer data, GCancellable* cancellable) {
    auto* job = static_cast<Job*>(data);
    if (g_cancellable_is_cancelled(cancellable)) {
        g_task_return_boolean(task, FALSE);
        return;
    }
    job->finish_on_this_thread(worker_threads());
    g_task_return_boolean(task, !g_cancellable_is_cancelled(cancellable));
}

gboolean read_slice(gpointer data) {
    auto* self = static_cast<Self*>(data);
    auto* p = priv(self);
    if (!p->reading) {
        p->reading_source = 0;
        return G_SOURCE_REMOVE;
    }
    if (!read_keys(self, *p->reading, g_get_monotonic_time() + kSliceMicros)) return G_SOURCE_CONTINUE;
    p->reading_source = 0;
    p->cancellable = adopt(g_cancellable_new());
    GTask* task = g_task_new(self, p->cancellable.get(), sorted_on_worker, nullptr);
    g_task_set_task_data(task, p->reading.release(), [](gpointer j) { delete static_cast<Job*>(j); });
    g_task_run_in_thread(task, sort_thread);
    g_object_unref(task);
    return G_SOURCE_REMOVE;
}

// Sorts the table model by `order`: at once when it is small, else in the background.
void start(Self* self, const SortOrder& order) {
    auto* p = priv(self);
    cancel(self);
    if (order.empty()) {
        show_unsorted(self);
        return;
    }
    auto job = new_job(self, order);
    if (job->n <= kSyncRows) {
        read_keys(self, *job, 0);
        job->finish_on_this_thread(1);
        apply_job(self, *job);
        return;
    }
    p->pending_order = order;
    p->reading = std::move(job);
    set_pending(self, true);
    p->reading_source = corvane::add_slices(G_PRIORITY_DEFAULT_IDLE, read_slice, self, nullptr);
}

// Sorts any model through the sorter's own comparison (items are asked for).
void sort_generic(Self* self) {
    auto* p = priv(self);
    cancel(self);
    guint old_n = shown_count(self);
    GListModel* model = source(self);
    guint n = source_n(self);
    std::vector<Ref<GObject>> items(n);
    for (guint i = 0; i < n; ++i) items[i] = adopt(static_cast<GObject*>(g_list_model_get_item(model, i)));
    BigVector<guint> perm(n);
    std::iota(perm.begin(), perm.end(), 0u);
    GtkSorter* sorter = p->sorter.get();
    std::stable_sort(perm.begin(), perm.end(), [&](guint a, guint b) {
        return gtk_sorter_compare(sorter, items[a].get(), items[b].get()) == GTK_ORDERING_SMALLER;
    });
    replace_all(self, old_n, [&] {
        p->perm.swap(perm);
        p->keys.clear();
        p->order.clear();
        p->sorted = true;
        p->generic = true;
    });
}

// Works out the order anew after the sorter or the model was replaced or changed its sorting.
void resort(Self* self) {
    auto* p = priv(self);
    bool generic = false;
    SortOrder order = detect_order(self, generic);
    if (generic) {
        sort_generic(self);
        return;
    }
    if (p->pending && order == p->pending_order) return;
    if (!p->pending && ((order.empty() && !p->sorted) || (p->sorted && !p->generic && order == p->order))) return;
    start(self, order);
}

// Rows removed from or added to a sorted table model, taken out and placed one by one. Every change
// reported leaves the shown order consistent with the model, so views may read any item meanwhile.
void change_incrementally(Self* self, guint pos, guint removed, guint added) {
    auto* p = priv(self);
    BigVector<guint>& perm = p->perm;
    // One row changed in place (an edit shown again, a saved row read back): it moves to its new place
    // in one change that spans both places, so a selection model finds it again there and the row the
    // user picked stays picked.
    if (removed == 1 && added == 1) {
        auto was = std::find(perm.begin(), perm.end(), pos);
        if (was != perm.end()) {
            const guint from = guint(was - perm.begin());
            perm.erase(was);
            for (auto& k : p->keys) k.erase(pos, 1);
            grid::CellReader reader(source_table(self));
            for (auto& k : p->keys) k.insert(reader, pos, pos);
            auto at = std::lower_bound(perm.begin(), perm.end(), pos,
                                       [&](guint x, guint y) { return compare_rows(p->keys, x, y) < 0; });
            const guint to = guint(at - perm.begin());
            perm.insert(at, pos);
            const guint first = std::min(from, to), span = std::max(from, to) - first + 1;
            emit(self, first, span, span);
            return;
        }
    }
    // Model positions after the change, and where the removed rows were shown.
    std::vector<guint> gone;
    for (size_t i = 0; i < perm.size(); ++i) {
        guint j = perm[i];
        if (j >= pos && j < pos + removed)
            gone.push_back(guint(i));
        else if (j >= pos + removed)
            perm[i] = j - removed + added;
    }
    for (auto& k : p->keys) k.erase(pos, removed);
    if (added) {
        grid::CellReader reader(source_table(self));
        for (guint a = 0; a < added; ++a)
            for (auto& k : p->keys) k.insert(reader, pos + a, pos + a);
    }
    if (gone.size() == 1) {
        perm.erase(perm.begin() + gone[0]);
        emit(self, gone[0], 1, 0);
    } else if (!gone.empty()) {
        guint first = gone.front(), span = gone.back() - gone.front() + 1;
        BigVector<guint> kept;
        kept.reserve(perm.size() - gone.size());
        for (size_t i = 0, g = 0; i < perm.size(); ++i) {
            if (g < gone.size() && gone[g] == i) {
                ++g;
                continue;
            }
            kept.push_back(perm[i]);
        }
        perm.swap(kept);
        emit(self, first, span, span - guint(gone.size()));
    }
    for (guint a = 0; a < added; ++a) {
        guint row = pos + a;
        auto at = std::lower_bound(perm.begin(), perm.end(), row,
                                   [&](guint x, guint y) { return compare_rows(p->keys, x, y) < 0; });
        guint q = guint(at - perm.begin());
        perm.insert(at, row);
        emit(self, q, 0, 1);
    }
}

// A change of the model while an unsorted list is being revealed: views know the first `limit` rows.
void change_while_revealing(Self* self, guint pos, guint removed, guint added) {
    auto* p = priv(self);
    if (pos >= p->limit) return;  // beyond what is shown: the shown rows did not change
    guint gone = std::min(removed, p->limit - pos);
    p->limit = p->limit - gone + added;
    bool before = busy(self);
    if (p->limit >= source_n(self)) {
        remove_source(p->reveal_source);
        p->limit = G_MAXUINT;
    }
    emit(self, pos, gone, added);
    notify_busy(self, before);
}

void on_items_changed(GListModel*, guint pos, guint removed, guint added, gpointer data) {
    auto* self = static_cast<Self*>(data);
    auto* p = priv(self);
    const bool was_pending = p->pending;
    const SortOrder wanted = was_pending ? p->pending_order : SortOrder();
    if (p->reveal_source && !p->sorted) {
        change_while_revealing(self, pos, removed, added);
    } else if (p->reveal_source) {
        // Rare: a sorted list changed while it was being revealed. Show it unsorted and sort anew.
        SortOrder order = p->order;
        replace_all(self, p->limit, [p] {
            p->sorted = false;
            p->generic = false;
            p->order.clear();
            p->keys.clear();
            BigVector<guint>().swap(p->perm);
        });
        if (!was_pending) start(self, order);
    } else if (!p->sorted) {
        emit(self, pos, removed, added);
    } else if (p->generic) {
        sort_generic(self);
    } else if (removed + added > kIncrementalLimit) {
        SortOrder order = p->order;
        show_unsorted(self);
        if (!was_pending) start(self, order);
    } else {
        change_incrementally(self, pos, removed, added);
    }
    // The keys being read belong to rows that moved: read them again.
    if (was_pending) start(self, wanted);
}

void on_sorter_changed(GtkSorter*, GtkSorterChange, gpointer data) { resort(static_cast<Self*>(data)); }

}  // namespace

static GType list_get_item_type(GListModel* model) {
    GListModel* inner = source(CORVANE_INTERFACE_DATA_GRID_SORT_MODEL(model));
    return inner ? g_list_model_get_item_type(inner) : G_TYPE_OBJECT;
}

static guint list_get_n_items(GListModel* model) { return shown_count(CORVANE_INTERFACE_DATA_GRID_SORT_MODEL(model)); }

static gpointer list_get_item(GListModel* model, guint position) {
    auto* self = CORVANE_INTERFACE_DATA_GRID_SORT_MODEL(model);
    guint at = corvane_interface_data_grid_sort_model_get_source_position(self, position);
    if (at == G_MAXUINT) return nullptr;
    return g_list_model_get_item(source(self), at);
}

static void list_model_iface_init(GListModelInterface* iface) {
    iface->get_item_type = list_get_item_type;
    iface->get_n_items = list_get_n_items;
    iface->get_item = list_get_item;
}

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_DATA_GRID_SORT_MODEL(obj);
    switch (id) {
    case PROP_MODEL: g_value_set_object(value, priv(self)->model.get()); break;
    case PROP_SORTER: g_value_set_object(value, priv(self)->sorter.get()); break;
    case PROP_PENDING: g_value_set_boolean(value, busy(self)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_DATA_GRID_SORT_MODEL(obj);
    switch (id) {
    case PROP_MODEL: corvane_interface_data_grid_sort_model_set_model(self, G_LIST_MODEL(g_value_get_object(value))); break;
    case PROP_SORTER: corvane_interface_data_grid_sort_model_set_sorter(self, GTK_SORTER(g_value_get_object(value))); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void dispose(GObject* obj) {
    auto* self = CORVANE_INTERFACE_DATA_GRID_SORT_MODEL(obj);
    auto* p = priv(self);
    cancel(self);
    remove_source(p->reveal_source);
    if (p->model && p->model_changed) g_signal_handler_disconnect(p->model.get(), p->model_changed);
    if (p->sorter && p->sorter_changed) g_signal_handler_disconnect(p->sorter.get(), p->sorter_changed);
    p->model_changed = p->sorter_changed = 0;
    p->model.reset();
    p->sorter.reset();
    G_OBJECT_CLASS(corvane_interface_data_grid_sort_model_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_DATA_GRID_SORT_MODEL(obj)));
    G_OBJECT_CLASS(corvane_interface_data_grid_sort_model_parent_class)->finalize(obj);
}

static void corvane_interface_data_grid_sort_model_class_init(CorvaneInterfaceDataGridSortModelClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->dispose = dispose;
    oc->finalize = finalize;
    auto rw = GParamFlags(G_PARAM_READWRITE | G_PARAM_EXPLICIT_NOTIFY | G_PARAM_STATIC_STRINGS);
    props[PROP_MODEL] = g_param_spec_object("model", "model", "model", G_TYPE_LIST_MODEL, rw);
    props[PROP_SORTER] = g_param_spec_object("sorter", "sorter", "sorter", GTK_TYPE_SORTER, rw);
    props[PROP_PENDING] = g_param_spec_boolean("pending", "pending", "pending", FALSE,
                                               GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_interface_data_grid_sort_model_init(Self* self) { corvane::priv_construct(priv(self)); }

Self* corvane_interface_data_grid_sort_model_new(GListModel* model, GtkSorter* sorter) {
    return CORVANE_INTERFACE_DATA_GRID_SORT_MODEL(
        g_object_new(CORVANE_INTERFACE_DATA_GRID_TYPE_SORT_MODEL, "model", model, "sorter", sorter, nullptr));
}

GListModel* corvane_interface_data_grid_sort_model_get_model(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_SORT_MODEL(self), nullptr);
    return source(self);
}

void corvane_interface_data_grid_sort_model_set_model(Self* self, GListModel* model) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_SORT_MODEL(self));
    auto* p = priv(self);
    if (G_OBJECT(model) == p->model.get()) return;
    cancel(self);
    guint old_n = shown_count(self);
    if (p->model && p->model_changed) g_signal_handler_disconnect(p->model.get(), p->model_changed);
    p->model_changed = 0;
    replace_all(self, old_n, [&] {
        p->model = retain(G_OBJECT(model));
        p->sorted = false;
        p->generic = false;
        p->order.clear();
        p->keys.clear();
        BigVector<guint>().swap(p->perm);
    });
    if (model) p->model_changed = g_signal_connect(model, "items-changed", G_CALLBACK(on_items_changed), self);
    resort(self);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_MODEL]);
}

GtkSorter* corvane_interface_data_grid_sort_model_get_sorter(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_SORT_MODEL(self), nullptr);
    return priv(self)->sorter.get();
}

void corvane_interface_data_grid_sort_model_set_sorter(Self* self, GtkSorter* sorter) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_SORT_MODEL(self));
    auto* p = priv(self);
    if (sorter == p->sorter.get()) return;
    if (p->sorter && p->sorter_changed) g_signal_handler_disconnect(p->sorter.get(), p->sorter_changed);
    p->sorter_changed = 0;
    p->sorter = retain(sorter);
    if (sorter) p->sorter_changed = g_signal_connect(sorter, "changed", G_CALLBACK(on_sorter_changed), self);
    resort(self);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_SORTER]);
}

gboolean corvane_interface_data_grid_sort_model_get_pending(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_SORT_MODEL(self), FALSE);
    return busy(self);
}

void corvane_interface_data_grid_sort_model_show_all(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_SORT_MODEL(self));
    auto* p = priv(self);
    if (!p->reveal_source) return;
    bool before = busy(self);
    remove_source(p->reveal_source);
    guint shown = shown_count(self);
    p->limit = G_MAXUINT;
    emit(self, shown, 0, full_count(self) - shown);
    notify_busy(self, before);
}

guint corvane_interface_data_grid_sort_model_get_source_position(Self* self, guint position) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_SORT_MODEL(self), G_MAXUINT);
    auto* p = priv(self);
    if (position >= shown_count(self)) return G_MAXUINT;
    return p->sorted ? p->perm[position] : position;
}
