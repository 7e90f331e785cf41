#pragma once
// Large blocks of fresh memory on 2 MB pages. Filling fresh memory costs a page fault per 4 KB page
// touched, which is most of the cost of filling large structures (a completion host of 100,000
// members, a result of a million rows); on 2 MB pages it is one fault per 2 MB.
#include <sys/mman.h>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <new>
#include <vector>
#include <algorithm>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace corvane {

inline constexpr size_t kHugePage = size_t(2) << 20;

// Maps `size` bytes (rounded up to a 4 KB page, see huge_length) starting on a 2 MB boundary, and
// asks for 2 MB pages over the whole 2 MB pages of it (the rest, less than 2 MB, stays on small
// pages so that a block just over a multiple of 2 MB does not take a whole 2 MB page for its last
// bytes). Gives nullptr when the memory cannot be mapped. Free with unmap_huge(block, size).
inline size_t huge_length(size_t size) { return (size + 4095) & ~size_t(4095); }
inline void* map_huge(size_t size) {
    const size_t length = huge_length(size);
    void* map = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) return nullptr;
    auto* base = static_cast<char*>(map);
    auto* aligned = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(base) + kHugePage - 1) & ~(kHugePage - 1));
    const size_t head = size_t(aligned - base), tail = kHugePage - head;
    if (head) munmap(base, head);
    if (tail) munmap(aligned + length, tail);
#ifdef MADV_HUGEPAGE
    if (length >= kHugePage) madvise(aligned, length / kHugePage * kHugePage, MADV_HUGEPAGE);
#endif
#if defined(__SANITIZE_ADDRESS__)
    // The leak checker reads mapped blocks for pointers too: heap texts that only containers in
    // such a block point to are not leaks.
    __lsan_register_root_region(aligned, length);
#endif
    return aligned;
}
inline void unmap_huge(void* block, size_t size) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_unregister_root_region(block, huge_length(size));
#endif
    munmap(block, huge_length(size));
}

// A memory resource that maps blocks of 2 MB and more on their own (map_huge), and takes smaller
// ones from `upstream`.
class HugePageResource : public std::pmr::memory_resource {
public:
    explicit HugePageResource(std::pmr::memory_resource* upstream = std::pmr::new_delete_resource()) : upstream_(upstream) {}

private:
    void* do_allocate(size_t bytes, size_t alignment) override {
        if (bytes < kHugePage || alignment > kHugePage) return upstream_->allocate(bytes, alignment);
        void* block = map_huge(bytes);
        if (!block) throw std::bad_alloc();
        return block;
    }
    void do_deallocate(void* block, size_t bytes, size_t alignment) override {
        if (bytes < kHugePage || alignment > kHugePage) upstream_->deallocate(block, bytes, alignment);
        else unmap_huge(block, bytes);
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    std::pmr::memory_resource* upstream_;
};

// The memory under a pool resource (std::pmr::unsynchronized_pool_resource), which asks for
// chunks as it fills and gives them back only when it is released. The chunks are cut one after
// the other from regions of its own: after a first region of 256 KB (a small pool stays on small
// pages), regions of 2 MB and up to 32 MB on 2 MB pages, all given back when the arena goes; packed
// so, a pool's chunks leave at most the end of the last region untouched (chunks mapped each on its
// own would each leave the rest of a 2 MB page untouched, and a pool writes at both ends of a
// chunk). Blocks larger than 32 MB are mapped on their own and unmapped when given back; smaller
// blocks given back before the arena goes are not reused, so put only a pool over it (the pool
// passes on its chunks, and blocks larger than 4 MB, which a host of completion records never
// makes).
class HugePageArena : public std::pmr::memory_resource {
public:
    HugePageArena() = default;
    HugePageArena(const HugePageArena&) = delete;
    HugePageArena& operator=(const HugePageArena&) = delete;
    ~HugePageArena() override {
        for (const Region& r : regions_) {
            if (r.mapped) unmap_huge(r.base, r.size);
            else ::operator delete(r.base);
        }
    }

private:
    struct Region {
        char* base;
        size_t size;
        bool mapped;
    };
    static constexpr size_t kFirst = size_t(256) << 10;
    static constexpr size_t kLargest = size_t(32) << 20;

    void* do_allocate(size_t bytes, size_t alignment) override {
        if (bytes > kLargest) {
            void* block = map_huge(bytes);
            if (!block) throw std::bad_alloc();
            return block;
        }
        uintptr_t at = align(cur_, alignment);
        if (!cur_ || at + bytes > reinterpret_cast<uintptr_t>(end_)) {
            size_t size = regions_.empty() ? kFirst : next_;
            size = std::max(size, bytes + alignment);
            if (size >= kHugePage) size = (size + kHugePage - 1) / kHugePage * kHugePage;
            const bool mapped = size >= kHugePage;
            void* base = mapped ? map_huge(size) : ::operator new(size, std::nothrow);
            if (!base) throw std::bad_alloc();
            regions_.push_back({static_cast<char*>(base), size, mapped});
            next_ = std::min(kLargest, std::max(kHugePage, size * 2));
            cur_ = static_cast<char*>(base);
            end_ = cur_ + size;
            at = align(cur_, alignment);
        }
        cur_ = reinterpret_cast<char*>(at + bytes);
        return reinterpret_cast<void*>(at);
    }
    static uintptr_t align(const char* p, size_t alignment) {
        return (reinterpret_cast<uintptr_t>(p) + alignment - 1) & ~(uintptr_t(alignment) - 1);
    }
    void do_deallocate(void* block, size_t bytes, size_t) override {
        if (bytes > kLargest) unmap_huge(block, bytes);
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    std::vector<Region> regions_;
    char* cur_ = nullptr;
    char* end_ = nullptr;
    size_t next_ = kHugePage;
};

// Small blocks of many sizes, as a store of variable-sized records makes them: blocks of up to
// 1 KB, aligned to 8 bytes, are kept in classes 8 bytes apart (a record of 130 bytes takes 136, not
// the next power of two or so of a general pool), cut one after the other from chunks of `small`
// (never given back to it: put a HugePageArena under it) and, when given back, kept on their
// class's free list for the next block of that class. Larger blocks, and blocks aligned more
// strictly, come from `large` and go back to it. Not thread safe.
class SmallBlockPool : public std::pmr::memory_resource {
public:
    SmallBlockPool(std::pmr::memory_resource* small, std::pmr::memory_resource* large = std::pmr::new_delete_resource())
        : small_(small), large_(large) {}
    SmallBlockPool(const SmallBlockPool&) = delete;
    SmallBlockPool& operator=(const SmallBlockPool&) = delete;

private:
    static constexpr size_t kGrain = 8;
    static constexpr size_t kLargest = 1024;
    static constexpr size_t kChunk = size_t(64) << 10;
    struct Free {
        Free* next;
    };

    void* do_allocate(size_t bytes, size_t alignment) override {
        if (bytes > kLargest || alignment > kGrain) return large_->allocate(bytes, alignment);
        const size_t cls = (std::max<size_t>(bytes, 1) + kGrain - 1) / kGrain;
        if (Free* f = free_[cls]) {
            free_[cls] = f->next;
            return f;
        }
        const size_t size = cls * kGrain;
        if (size_t(end_ - cur_) < size) {
            cur_ = static_cast<char*>(small_->allocate(kChunk, kGrain));  // the rest of the last chunk stays unused
            end_ = cur_ + kChunk;
        }
        void* block = cur_;
        cur_ += size;
        return block;
    }
    void do_deallocate(void* block, size_t bytes, size_t alignment) override {
        if (bytes > kLargest || alignment > kGrain) {
            large_->deallocate(block, bytes, alignment);
            return;
        }
        const size_t cls = (std::max<size_t>(bytes, 1) + kGrain - 1) / kGrain;
        free_[cls] = new (block) Free{free_[cls]};
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    std::pmr::memory_resource* small_;
    std::pmr::memory_resource* large_;
    Free* free_[kLargest / kGrain + 1] = {};
    char* cur_ = nullptr;
    char* end_ = nullptr;
};

}  // namespace corvane
