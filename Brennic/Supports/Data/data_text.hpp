// Text in and out for the data engines (C++ only): option snapshots, a buffered writer over a GIO
// stream, and a reader that decodes a file from its charset into UTF-8 a piece at a time.
#pragma once

#include <gio/gio.h>
#include <gee.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "Providers/Contracts/profile_file.hpp"

namespace corvane::brennic::data {

// A copy of an engine's option map, so that a worker reads it without the caller's map.
class Options {
public:
    Options() = default;
    explicit Options(GeeMap* map);
    std::string get(const std::string& key, const std::string& fallback = "") const;
    bool has(const std::string& key) const { return values_.count(key) != 0; }
    // "true" (any case) is true; anything else, or no value, is `fallback` only when absent.
    bool flag(const std::string& key, bool fallback = false) const;
    void set(const std::string& key, const std::string& value) { values_[key] = value; }
private:
    std::map<std::string, std::string> values_;
};

// Buffered output. Without a stream everything stays in text() (export to text). The first failure
// is kept; later writes are dropped.
class TextOutput {
public:
    explicit TextOutput(GOutputStream* stream = nullptr, GCancellable* cancellable = nullptr)
        : stream_(stream), cancellable_(cancellable) {}
    ~TextOutput();
    TextOutput(const TextOutput&) = delete;
    TextOutput& operator=(const TextOutput&) = delete;
    void put(std::string_view text) {
        buffer_.append(text);
        if (stream_ && buffer_.size() >= kChunk) drain();
    }
    void put(char c) {
        buffer_.push_back(c);
        if (stream_ && buffer_.size() >= kChunk) drain();
    }
    // Writes what is buffered; false with the first failure.
    bool flush(GError** error);
    bool failed() const { return failure_ != nullptr; }
    std::string& text() { return buffer_; }
private:
    static constexpr size_t kChunk = 256 * 1024;
    void drain();
    GOutputStream* stream_;
    GCancellable* cancellable_;
    std::string buffer_;
    GError* failure_ = nullptr;
};

// A file being replaced: the new content goes into a new file beside it, and the old file stays
// whole until commit() puts the new one in its place; abandon() (also a failed or cancelled commit)
// drops the new content and leaves the old file, or no file when there was none.
class FileReplacement {
public:
    bool open(const char* path, GCancellable* cancellable, GError** error);
    GOutputStream* stream() { return file_.stream(); }
    bool commit(GCancellable* cancellable, GError** error);
    void abandon() { file_.abandon(); }
private:
    corvane::dravon::FileReplacement file_;
};

// Reads a file and gives its text as UTF-8. Bytes that do not decode in the charset become one NUL
// byte each ('\0' can never be a value's character), so the reader of the text can fail the row that
// holds them. A byte order mark at the start is dropped.
class TextInput {
public:
    // `charset` empty or "UTF-8" reads UTF-8 (checked); otherwise any charset iconv knows.
    static std::unique_ptr<TextInput> open(const std::string& path, const std::string& charset, GCancellable* cancellable,
                                           GError** error);
    ~TextInput();
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;
    // Appends the next piece of text to `out`. False at the end of the file (nothing appended) or with
    // an error of reading (set in `error`).
    bool read(std::string& out, GError** error);
    const std::string& charset() const { return charset_; }
    // Told after each read from the file: the bytes of the file read so far and its size.
    void watch(std::function<void(guint64 done, guint64 total)> watcher) { watcher_ = std::move(watcher); }
private:
    TextInput() = default;
    bool decode(std::string& out, bool at_end);
    int fd_ = -1;
    GCancellable* cancellable_ = nullptr;
    GIConv iconv_ = reinterpret_cast<GIConv>(-1);
    std::string charset_;
    size_t unit_ = 1;       // the charset's code unit: a bad unit is skipped whole
    std::string pending_;   // raw bytes not yet decoded (a sequence cut by the read)
    bool started_ = false;  // a byte order mark is only looked for at the start
    bool eof_ = false;
    guint64 size_ = 0, done_ = 0;  // the file's size and the bytes read of it
    std::function<void(guint64, guint64)> watcher_;
};

// Text helpers shared by the writers.
std::string markup_escape(std::string_view text, bool attribute);

}  // namespace corvane::brennic::data
