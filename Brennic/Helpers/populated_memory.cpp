#include "Brennic/Helpers/populated_memory.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace corvane::brennic {

namespace {

size_t page_size() {
    static const size_t size = size_t(sysconf(_SC_PAGESIZE));
    return size;
}

size_t round_to_pages(size_t bytes) {
    const size_t page = page_size();
    return (bytes + page - 1) / page * page;
}

// How far ahead of the bytes asked for pages are made.
constexpr size_t kPopulateStep = size_t(256) << 10;

}  // namespace

bool PopulatedMemory::reserve(size_t bytes) {
    if (bytes <= capacity_) return true;
    if (bytes > size_t(-1) / 2) return false;
    const size_t size = round_to_pages(bytes);
    void* grown = data_ ? mremap(data_, capacity_, size, MREMAP_MAYMOVE)
                        : mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (grown == MAP_FAILED) return false;
    data_ = grown;
    capacity_ = size;
    return true;
}

void PopulatedMemory::populate_more(size_t bytes) {
    const size_t until = std::min(capacity_, round_to_pages(std::max(bytes, populated_ + kPopulateStep)));
    // Where the kernel cannot do it, the pages are made when touched, as for any memory.
    if (until > populated_) madvise(data() + populated_, until - populated_, MADV_POPULATE_WRITE);
    populated_ = until;
}

void PopulatedMemory::release() {
    if (data_) munmap(data_, capacity_);
    data_ = nullptr;
    capacity_ = populated_ = 0;
}

namespace {

// Reads `fd` to its end a piece at a time into `chunk`, handing each piece to `keep`; false on an
// error or when other than `size` bytes come.
template <typename Keep>
bool read_through(int fd, size_t size, PopulatedMemory& chunk, const Keep& keep) {
    size_t total = 0;
    for (;;) {
        const ssize_t n = read(fd, chunk.data(), chunk.capacity());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return total == size;
        total += size_t(n);
        if (total > size) return false;
        keep(chunk.data(), size_t(n));
    }
}

// The first byte from `p` on that is no space, or `end`; eight bytes at a time, as indentation
// comes in long runs.
const char* skip_spaces(const char* p, const char* end) {
    constexpr std::uint64_t kSpaces = 0x2020202020202020ull;
    while (end - p >= 8) {
        std::uint64_t v;
        std::memcpy(&v, p, sizeof v);
        const std::uint64_t other = v ^ kSpaces;  // zero bytes where there are spaces
        if (other)
            return p + (std::endian::native == std::endian::little ? std::countr_zero(other) : std::countl_zero(other)) / 8;
        p += 8;
    }
    while (p < end && *p == ' ') p++;
    return p;
}

}  // namespace

bool read_whole_file(const char* filename, PopulatedMemory& out, size_t& length, bool drop_indentation) {
    // Opened without blocking: a FIFO in the file's place answers at once (and is refused below).
    const int fd = open(filename, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 && out.reserve(size_t(st.st_size) + 1);
    const size_t size = ok ? size_t(st.st_size) : 0;
    size_t written = 0;
    if (ok && !drop_indentation) {
        out.populate(size + 1);
        // To the end of the file, which must come where its size said.
        while (ok && written < size) {
            const ssize_t n = read(fd, out.data() + written, size - written);
            if (n < 0 && errno == EINTR) continue;
            ok = n > 0;
            if (ok) written += size_t(n);
        }
        while (ok) {
            char probe;
            const ssize_t n = read(fd, &probe, 1);
            if (n < 0 && errno == EINTR) continue;
            ok = n == 0;
            break;
        }
    } else if (ok) {
        // Read a piece at a time into a buffer that stays the same, and only what is kept is
        // written out: the pages of the indentation are never made.
        PopulatedMemory chunk;
        ok = chunk.reserve(size_t(256) << 10);
        if (ok) chunk.populate(chunk.capacity());
        bool line_start = false;
        ok = ok && read_through(fd, size, chunk, [&](const char* p, size_t n) {
            const char* const end = p + n;
            while (p < end) {
                if (line_start) {
                    p = skip_spaces(p, end);
                    if (p == end) break;
                    line_start = false;
                }
                const auto* newline = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
                const char* stop = newline ? newline + 1 : end;
                out.populate(written + size_t(stop - p) + 1);
                std::memcpy(out.data() + written, p, size_t(stop - p));
                written += size_t(stop - p);
                p = stop;
                line_start = newline != nullptr;
            }
        });
    }
    close(fd);
    if (!ok) return false;
    out.data()[written] = '\0';
    length = written;
    return true;
}

}  // namespace corvane::brennic
