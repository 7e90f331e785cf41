// Strings copied out of a document into a few large blocks, shared by everything made from that
// document (C++ only). A model file holds thousands of names; one heap block each would cost an
// allocation per name and scatter them over the heap. Each holder keeps a reference; the blocks
// go with the last one.
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

namespace corvane::brennic {

class SharedStrings {
public:
    // A new set, with the one reference of the caller.
    static SharedStrings* create() { return new SharedStrings; }
    SharedStrings* ref() {
        refs_.fetch_add(1, std::memory_order_relaxed);
        return this;
    }
    void unref() {
        if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    // A NUL-terminated copy of the `length` bytes at `text`, valid while the set lives. Only the
    // thread that made the set copies into it.
    const char* copy(const char* text, size_t length);

    SharedStrings(const SharedStrings&) = delete;
    SharedStrings& operator=(const SharedStrings&) = delete;

private:
    SharedStrings() = default;
    ~SharedStrings();

    std::atomic<int> refs_{1};
    std::vector<char*> blocks_;
    char* next_ = nullptr;
    char* end_ = nullptr;
};

}  // namespace corvane::brennic
