// Memory for large buffers that are filled as soon as they are had (C++ only): a file read whole,
// the values of a parsed document. It is mapped apart from the heap and its pages are made ahead
// of the writing, many in one call, instead of one page fault each on first touch. A model file of
// megabytes touches thousands of pages, and a fault costs far more than filling the page does.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

namespace corvane::brennic {

class PopulatedMemory {
public:
    PopulatedMemory() = default;
    PopulatedMemory(const PopulatedMemory&) = delete;
    PopulatedMemory& operator=(const PopulatedMemory&) = delete;
    ~PopulatedMemory() { release(); }

    // Room for at least `bytes`, what it held kept; false (and nothing changed) when the memory
    // cannot be had.
    bool reserve(size_t bytes);
    // Makes the pages of the first `bytes` (at most the capacity) present, and some after them
    // so that a buffer growing a little at a time is not populated a page per call.
    void populate(size_t bytes) {
        if (bytes > populated_) populate_more(bytes);
    }
    void release();

    char* data() const { return static_cast<char*>(data_); }
    size_t capacity() const { return capacity_; }

private:
    void populate_more(size_t bytes);

    void* data_ = nullptr;
    size_t capacity_ = 0, populated_ = 0;
};

// The whole file at `filename` into `out`, followed by a NUL byte; its size in `length`. False
// when it cannot be read so (no regular file, an error, a size that changed while it was read):
// the caller reads it again the usual way, which says why.
//
// With `drop_indentation`, the spaces that begin its lines are left out: a pretty-printed JSON
// document is more than half indentation, which means nothing to a reader (in JSON text that is
// valid, a line break never stands inside a string).
bool read_whole_file(const char* filename, PopulatedMemory& out, size_t& length, bool drop_indentation = false);

// A growing array of trivially copyable values (std::vector's few operations a reader needs):
// on the heap while small, in populated memory once it is large.
template <typename T>
class PopulatedArray {
    static_assert(std::is_trivially_copyable_v<T>, "values are copied bytewise");

public:
    PopulatedArray() = default;
    PopulatedArray(const PopulatedArray&) = delete;
    PopulatedArray& operator=(const PopulatedArray&) = delete;
    ~PopulatedArray() { std::free(small_); }

    const T* data() const { return data_; }
    size_t size() const { return size_; }
    void clear() { size_ = 0; }
    // False when the room cannot be had (the array unchanged).
    bool reserve(size_t count) { return count <= capacity_ || grow(count); }
    bool append(const T* first, const T* last) {
        const size_t n = size_t(last - first);
        if (size_ + n > capacity_ && !grow(std::max(size_ + n, capacity_ * 2))) return false;
        if (!small_) large_.populate((size_ + n) * sizeof(T));
        if (n) std::memcpy(static_cast<void*>(data_ + size_), static_cast<const void*>(first), n * sizeof(T));
        size_ += n;
        return true;
    }

private:
    // Below this the heap serves: small documents are read often, and a mapping costs calls.
    static constexpr size_t kLarge = size_t(256) << 10;

    bool grow(size_t count) {
        if (count > size_t(-1) / sizeof(T)) return false;
        const size_t bytes = count * sizeof(T);
        if (bytes < kLarge && (small_ || !data_)) {
            void* grown = std::realloc(small_, bytes);
            if (!grown) return false;
            small_ = grown;
            data_ = static_cast<T*>(grown);
        } else {
            if (!large_.reserve(bytes)) return false;
            if (small_) {
                large_.populate(size_ * sizeof(T));
                if (size_) std::memcpy(large_.data(), small_, size_ * sizeof(T));
                std::free(std::exchange(small_, nullptr));
            }
            data_ = reinterpret_cast<T*>(large_.data());
        }
        capacity_ = count;
        return true;
    }

    T* data_ = nullptr;
    void* small_ = nullptr;  // the heap block while small
    PopulatedMemory large_;
    size_t size_ = 0, capacity_ = 0;
};

}  // namespace corvane::brennic
