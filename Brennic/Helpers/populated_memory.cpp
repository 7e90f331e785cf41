#include "Brennic/Helpers/populated_memory.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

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

void PopulatedMemory::populate(size_t bytes) {
    if (bytes <= populated_) return;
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

bool read_whole_file(const char* filename, PopulatedMemory& out, size_t& length) {
    const int fd = open(filename, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 && out.reserve(size_t(st.st_size) + 1);
    const size_t size = ok ? size_t(st.st_size) : 0;
    if (ok) {
        out.populate(size + 1);
        // To the end of the file, which must come where its size said.
        size_t done = 0;
        while (ok && done < size) {
            const ssize_t n = read(fd, out.data() + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            ok = n > 0;
            if (ok) done += size_t(n);
        }
        while (ok) {
            char probe;
            const ssize_t n = read(fd, &probe, 1);
            if (n < 0 && errno == EINTR) continue;
            ok = n == 0;
            break;
        }
    }
    close(fd);
    if (!ok) return false;
    out.data()[size] = '\0';
    length = size;
    return true;
}

}  // namespace corvane::brennic
