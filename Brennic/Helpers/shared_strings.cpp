#include "Brennic/Helpers/shared_strings.hpp"

#include <algorithm>
#include <cstring>
#include <new>

namespace corvane::brennic {

namespace {
constexpr size_t kBlock = size_t(16) << 10;
}

SharedStrings::~SharedStrings() {
    for (char* block : blocks_) delete[] block;
}

const char* SharedStrings::copy(const char* text, size_t length) {
    if (size_t(end_ - next_) < length + 1) {
        // A string longer than a block gets a block of its own; the current one stays current.
        const size_t size = std::max(kBlock, length + 1);
        char* block = new char[size];
        blocks_.push_back(block);
        if (size == kBlock || !next_) {
            next_ = block;
            end_ = block + size;
        } else {
            std::memcpy(block, text, length);
            block[length] = '\0';
            return block;
        }
    }
    char* out = next_;
    std::memcpy(out, text, length);
    out[length] = '\0';
    next_ += length + 1;
    return out;
}

}  // namespace corvane::brennic
