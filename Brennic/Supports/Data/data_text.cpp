/*
 * Moves text between the data engines and the outside: option maps are copied in, output is
 * gathered in a buffer and written to a GIO stream in large pieces, and input files are decoded to
 * UTF-8. On the way in, read() pulls raw bytes into pending_ and decode() moves what it can into
 * the caller's string, leaving a cut sequence for the next round. On the way out, a writer has to
 * end with flush(), which sends the tail and reports a failure kept from an earlier write.
 */
#include "Brennic/Supports/Data/data_text.hpp"
#include "Providers/Contracts/profile_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::brennic::data {

Options::Options(GeeMap* map) {
    if (!map) return;
    GeeMapIterator* it = gee_map_map_iterator(map);
    while (gee_map_iterator_next(it)) {
        auto* key = static_cast<gchar*>(gee_map_iterator_get_key(it));
        auto* value = static_cast<gchar*>(gee_map_iterator_get_value(it));
        // A null value is stored as an empty string, so has() then says yes and get() gives "" and
        // not the fallback.
        if (key) values_[key] = value ? value : "";
        g_free(key);
        g_free(value);
    }
    g_object_unref(it);
}

std::string Options::get(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

bool Options::flag(const std::string& key, bool fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    // A stored "1" or "yes" gives false even when fallback is true.
    return g_ascii_strcasecmp(it->second.c_str(), "true") == 0;
}

// ---- TextOutput ------------------------------------------------------------------------------------

TextOutput::~TextOutput() {
    if (failure_) g_error_free(failure_);
}

void TextOutput::drain() {
    if (failure_) {
        buffer_.clear();
        return;
    }
    gsize written = 0;
    // A failed write may have sent part of the buffer, so the text is dropped: sending it again
    // would repeat that part.
    if (!g_output_stream_write_all(stream_, buffer_.data(), buffer_.size(), &written, cancellable_, &failure_)) {
        buffer_.clear();
        return;
    }
    buffer_.clear();
}

bool TextOutput::flush(GError** error) {
    if (stream_ && !buffer_.empty()) drain();
    if (failure_) {
        // The caller gets a copy, as failure_ must stay set to stop later writes and to fail each
        // later flush.
        g_propagate_error(error, g_error_copy(failure_));
        return false;
    }
    return true;
}

// ---- FileReplacement ------------------------------------------------------------------------------

bool FileReplacement::open(const char* path, GCancellable* cancellable, GError** error) {
    if (g_cancellable_set_error_if_cancelled(cancellable, error)) return false;
    return file_.open(path, error);
}

bool FileReplacement::commit(GCancellable* cancellable, GError** error) {
    if (g_cancellable_set_error_if_cancelled(cancellable, error)) {
        abandon();
        return false;
    }
    return file_.commit(error);
}

// ---- TextInput -------------------------------------------------------------------------------------

namespace {

bool is_utf8(const std::string& charset) {
    return charset.empty() || g_ascii_strcasecmp(charset.c_str(), "UTF-8") == 0 || g_ascii_strcasecmp(charset.c_str(), "UTF8") == 0;
}

size_t unit_of(const std::string& charset) {
    gchar* up = g_ascii_strup(charset.c_str(), -1);
    std::string c = up;
    g_free(up);
    // UTF-16LE gives 2 and ucs-4be gives 4; with any other name a bad unit is skipped byte by
    // byte.
    if (c.rfind("UTF-16", 0) == 0 || c.rfind("UCS-2", 0) == 0 || c.rfind("UTF16", 0) == 0) return 2;
    if (c.rfind("UTF-32", 0) == 0 || c.rfind("UCS-4", 0) == 0 || c.rfind("UTF32", 0) == 0) return 4;
    return 1;
}

constexpr size_t kReadSize = 256 * 1024;

}  // namespace

std::unique_ptr<TextInput> TextInput::open(const std::string& path, const std::string& charset, GCancellable* cancellable,
                                           GError** error) {
    std::unique_ptr<TextInput> in(new TextInput());
    in->charset_ = is_utf8(charset) ? "UTF-8" : charset;
    in->cancellable_ = cancellable;
    if (!is_utf8(charset)) {
        in->iconv_ = g_iconv_open("UTF-8", charset.c_str());
        // iconv_ at -1 also marks the UTF-8 path for decode(), and keeps the destructor from
        // closing a converter that was never opened.
        if (in->iconv_ == reinterpret_cast<GIConv>(-1)) {
            g_set_error(error, G_CONVERT_ERROR, G_CONVERT_ERROR_NO_CONVERSION, "Conversion from character set “%s” to “UTF-8” is not supported",
                        charset.c_str());
            return nullptr;
        }
        in->unit_ = unit_of(charset);
    }
    // A regular file only, opened without blocking: a FIFO or a device in its place would hang the
    // reading or never end.
    struct stat st {};
    in->fd_ = corvane::dravon::open_regular(path.c_str(), &st, error);
    if (in->fd_ < 0) return nullptr;
    in->size_ = guint64(st.st_size);
    return in;
}

TextInput::~TextInput() {
    if (fd_ >= 0) close(fd_);
    if (iconv_ != reinterpret_cast<GIConv>(-1)) g_iconv_close(iconv_);
}

bool TextInput::read(std::string& out, GError** error) {
    const size_t before = out.size();
    // Loops because one read may bring nothing but the start of a sequence, which adds no text
    // yet.
    while (out.size() == before) {
        if (eof_ && pending_.empty()) return false;
        if (!eof_) {
            const size_t old = pending_.size();
            pending_.resize(old + kReadSize);
            if (g_cancellable_set_error_if_cancelled(cancellable_, error)) {
                pending_.resize(old);
                return false;
            }
            ssize_t n = ::read(fd_, pending_.data() + old, kReadSize);
            if (n < 0 && errno == EINTR) {
                // Takes back the zero bytes that resize() added, which would otherwise be decoded
                // as file data.
                pending_.resize(old);
                continue;
            }
            if (n < 0) {
                const int err = errno;
                pending_.resize(old);
                g_set_error(error, G_IO_ERROR, g_io_error_from_errno(err), "Error reading from file: %s", g_strerror(err));
                return false;
            }
            pending_.resize(old + size_t(n));
            if (n == 0) eof_ = true;
            done_ += guint64(n);
            // A file that grew since it was opened reports its read count as the total, so done
            // never passes total.
            if (watcher_) watcher_(done_, std::max(size_, done_));
        }
        if (!decode(out, eof_) && eof_ && pending_.empty()) break;
    }
    if (!started_ && out.size() > before) {
        started_ = true;
        // A charset such as UTF-16LE turns its mark into these same three bytes, so one test
        // covers both paths. If the mark was all there was, read() runs once more with started_
        // set.
        if (out.compare(before, 3, "\xEF\xBB\xBF") == 0) out.erase(before, 3);
        if (out.size() == before) return read(out, error);
    }
    return out.size() > before;
}

// Decodes as much of pending_ as can be; at the end of the file a cut sequence is a bad one.
bool TextInput::decode(std::string& out, bool at_end) {
    if (pending_.empty()) return false;
    if (iconv_ == reinterpret_cast<GIConv>(-1)) {
        // UTF-8: copy what is valid, a NUL for each byte that is not.
        const char* p = pending_.data();
        const char* end = p + pending_.size();
        while (p < end) {
            const gchar* stop = nullptr;
            // Validation stops at a NUL too, so a NUL in the file comes out as one NUL, like a bad
            // byte.
            g_utf8_validate_len(p, gsize(end - p), &stop);
            out.append(p, size_t(stop - p));
            p = stop;
            if (p == end) break;
            // An invalid byte, or a sequence cut by the end of what was read.
            if (!at_end && end - p < 4) {
                const auto lead = static_cast<unsigned char>(*p);
                const int need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
                // E2 82 at the end of a read is kept, being two good bytes of three; E2 41 is not,
                // so E2 becomes a NUL and 41 is read as A.
                bool prefix = need > 1 && end - p < need;
                for (const char* q = p + 1; prefix && q < end; ++q) prefix = (static_cast<unsigned char>(*q) & 0xC0) == 0x80;
                if (prefix) break;
            }
            out.push_back('\0');
            ++p;
        }
        pending_.erase(0, size_t(p - pending_.data()));
        return true;
    }
    gchar* in = pending_.data();
    gsize in_left = pending_.size();
    std::string buffer(in_left * 4 + 16, '\0');
    while (in_left > 0) {
        gchar* o = buffer.data();
        gsize o_left = buffer.size();
        gsize r = g_iconv(iconv_, &in, &in_left, &o, &o_left);
        out.append(buffer.data(), buffer.size() - o_left);
        if (r != gsize(-1)) continue;
        if (errno == E2BIG) continue;
        if (errno == EINVAL && !at_end) break;  // a sequence cut by the read: wait for the rest
        // A bad (or, at the end, incomplete) unit: one NUL, and go on after it.
        out.push_back('\0');
        // A UTF-16 unit that fails costs two bytes and gives one NUL; the minimum covers an odd
        // last byte.
        const gsize skip = std::min<gsize>(unit_, in_left);
        in += skip;
        in_left -= skip;
        // Puts the converter back in its initial state, so that a shift state from before the bad
        // unit is not carried on.
        g_iconv(iconv_, nullptr, nullptr, nullptr, nullptr);
    }
    pending_.erase(0, size_t(in - pending_.data()));
    return true;
}

std::string markup_escape(std::string_view text, bool attribute) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        case '\r': out += "&#13;"; break;
        // An XML parser turns a raw line break or tab in an attribute into a space, so there they
        // are written as references.
        case '\n': attribute ? out += "&#10;" : out += '\n'; break;
        case '\t': attribute ? out += "&#9;" : out += '\t'; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace corvane::brennic::data
