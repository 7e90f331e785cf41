/*
 * Checks how the binary and blob values hold, print, copy, load and save raw bytes. Small helpers
 * wrap the C-style calls: binary() builds a value, held() and text_of() read it back as strings,
 * and load() and save() join the paired start and finish calls into one call that gives back an
 * Error. ShortStream plays an output that accepts only part of a write. The tests that touch files
 * work inside a TempDir, and one of them also changes process-wide limits, which it has to put
 * back before it asserts on the result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>

#include <sys/resource.h>

#include "Common/ref.hpp"
#include "Providers/Contracts/value_binary.hpp"
#include "Providers/Contracts/value_blob.hpp"
#include "tests/Providers/Contracts/async_call.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using corvane::test::run_async;

// An output stream that takes at most three bytes per write, as pipes and sockets may.
struct ShortStream {
    GOutputStream parent_instance;
    // Kept as a pointer because GObject hands out zeroed memory and runs no C++ constructors;
    // short_stream_init makes the string and finalize deletes it.
    std::string* got;
};
struct ShortStreamClass {
    GOutputStreamClass parent_class;
};
G_DEFINE_TYPE(ShortStream, short_stream, G_TYPE_OUTPUT_STREAM)
static void short_stream_class_init(ShortStreamClass* klass) {
    G_OUTPUT_STREAM_CLASS(klass)->write_fn = [](GOutputStream* s, const void* buf, gsize count, GCancellable*,
                                                GError**) -> gssize {
        // A short count is a valid result for write_fn, so the caller has to come back with the
        // rest: 1000 bytes take 334 calls, 333 of three bytes and a last one of a single byte.
        gsize n = std::min<gsize>(count, 3);
        reinterpret_cast<ShortStream*>(s)->got->append(static_cast<const char*>(buf), n);
        return gssize(n);
    };
    G_OBJECT_CLASS(klass)->finalize = [](GObject* o) {
        // The string is deleted before chaining up, as the instance must not be touched once the
        // parent's finalize has run.
        delete reinterpret_cast<ShortStream*>(o)->got;
        G_OBJECT_CLASS(short_stream_parent_class)->finalize(o);
    };
}
static void short_stream_init(ShortStream* self) { self->got = new std::string; }

namespace {

#define IV(o) CORVANE_PROVIDERS_CONTRACTS_IVALUE(o)
#define VB(o) CORVANE_PROVIDERS_CONTRACTS_VALUE_BINARY(o)

std::string text_of(gpointer v) {
    CString s(corvane_providers_contracts_ivalue_to_string(IV(v)));
    return s ? s.get() : "<null>";
}

// Copies by length rather than up to a terminator, so zero bytes survive. A value without any
// GBytes gives "<null>", which keeps it apart from one holding zero bytes, which gives "".
std::string held(gpointer v) {
    GBytes* b = corvane_providers_contracts_value_binary_get_itsvalue(VB(v));
    if (!b) return "<null>";
    gsize n = 0;
    const auto* d = static_cast<const char*>(g_bytes_get_data(b, &n));
    return std::string(d ? d : "", n);
}

Ref<CorvaneProvidersContractsValueBinary> binary(const std::string& s) {
    return adopt(corvane_providers_contracts_value_binary_new(reinterpret_cast<const guint8*>(s.data()), gint32(s.size())));
}

// The first lambda starts the load and the second collects its outcome. run_async supplies the
// callback and data that link the two, and an error set by the finish call comes back as the
// Error.
Error load(gpointer v, const std::string& path) {
    return run_async(
        [&](GAsyncReadyCallback cb, gpointer data) { corvane_providers_contracts_value_binary_load(VB(v), path.c_str(), cb, data); },
        [](GObject* s, GAsyncResult* r, GError** e) { corvane_providers_contracts_value_binary_load_finish(VB(s), r, e); });
}

Error save(gpointer v, const std::string& path) {
    return run_async(
        [&](GAsyncReadyCallback cb, gpointer data) { corvane_providers_contracts_value_binary_save(VB(v), path.c_str(), cb, data); },
        [](GObject* s, GAsyncResult* r, GError** e) { corvane_providers_contracts_value_binary_save_finish(VB(s), r, e); });
}

}  // namespace

TEST(ValueBinary, Family) {
    // The length is given because the literal contains a zero byte; without it the string would
    // end after 0x01.
    const std::string bytes("\x01\x00\xff", 3);
    struct Row { Ref<GObject> value; const char* type_name; const char* name; int kind; } rows[] = {
        {adopt(G_OBJECT(corvane_providers_contracts_value_binary_new(reinterpret_cast<const guint8*>(bytes.data()), 3))),
         "CorvaneProvidersContractsValueBinary", "binary", 30},
        {adopt(G_OBJECT(corvane_providers_contracts_value_blob_new(reinterpret_cast<const guint8*>(bytes.data()), 3))),
         "CorvaneProvidersContractsValueBlob", "blob", 31},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.type_name);
        GObject* v = r.value.get();
        EXPECT_STREQ(G_OBJECT_TYPE_NAME(v), r.type_name);
        EXPECT_STREQ(corvane_providers_contracts_ivalue_get_name(IV(v)), r.name);
        EXPECT_EQ(corvane_providers_contracts_ivalue_get_data_type(IV(v)), r.kind);
        EXPECT_FALSE(corvane_providers_contracts_ivalue_get_is_null(IV(v)));
        EXPECT_EQ(text_of(v), "0100FF");
        CString dump(corvane_providers_contracts_ivalue_dump(IV(v)));
        EXPECT_EQ(std::string(dump.get()), std::string(r.type_name) + " => 0100FF");

        // The GValue holds the very GBytes of the value, and outlives it.
        GValue gv = G_VALUE_INIT;
        corvane_providers_contracts_ivalue_to_value(IV(v), &gv);
        ASSERT_EQ(G_VALUE_TYPE(&gv), G_TYPE_BYTES);
        EXPECT_EQ(g_value_get_boxed(&gv), corvane_providers_contracts_value_binary_get_itsvalue(VB(v)));

        // A clone is of the same class, with equal bytes in a copy of its own.
        auto copy = adopt(G_OBJECT(corvane_providers_contracts_ivalue_clone(IV(v))));
        ASSERT_TRUE(copy);
        EXPECT_EQ(G_OBJECT_TYPE(copy.get()), G_OBJECT_TYPE(v));
        // Compares the GBytes pointers, not their contents: two different objects show that the
        // bytes were really copied.
        EXPECT_NE(corvane_providers_contracts_value_binary_get_itsvalue(VB(copy.get())),
                  corvane_providers_contracts_value_binary_get_itsvalue(VB(v)));
        EXPECT_EQ(held(copy.get()), bytes);

        // Setting the property takes a reference and always notifies; the clone is unaffected.
        int notified = 0;
        g_signal_connect_swapped(v, "notify::itsvalue", G_CALLBACK(+[](int* n) { ++*n; }), &notified);
        Bytes other(g_bytes_new_static("ok", 2));
        g_object_set(v, "itsvalue", other.get(), nullptr);
        EXPECT_EQ(notified, 1);
        EXPECT_EQ(corvane_providers_contracts_value_binary_get_itsvalue(VB(v)), other.get());
        EXPECT_EQ(text_of(v), "ok");
        EXPECT_EQ(held(copy.get()), bytes);

        // Drops the row's reference, after which v must not be used. The GValue was filled before
        // the property changed, so it still holds the first three bytes and not "ok".
        r.value.reset();
        auto* kept = static_cast<GBytes*>(g_value_get_boxed(&gv));
        EXPECT_EQ(g_bytes_get_size(kept), 3u);
        g_value_unset(&gv);
    }
}

TEST(ValueBinary, TextOrHexadecimal) {
    // Text when every byte reads as UTF-8; otherwise every byte in hexadecimal, zero bytes included.
    struct { std::string bytes; const char* text; const char* hex; } cases[] = {
        {"hello", "hello", "68656C6C6F"},
        {"h\xc3\xa9llo", "h\xc3\xa9llo", "68C3A96C6C6F"},
        {std::string("\xff\x00\x10", 3), "FF0010", "FF0010"},
        {std::string("\x00\x41", 2), "0041", "0041"},
        {std::string("abc\x00\xff", 5), "61626300FF", "61626300FF"},
        {std::string("abc\x00", 4), "61626300", "61626300"},
        {"\n", "\n", "0A"},
        {"", "", ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.hex);
        auto v = binary(c.bytes);
        EXPECT_EQ(text_of(v.get()), c.text);
        CString hex(corvane_providers_contracts_value_binary_to_hexadecimal(v.get()));
        EXPECT_STREQ(hex.get(), c.hex);
        gint32 length = -1;
        guint8* copy = corvane_providers_contracts_value_binary_to_bytes(v.get(), &length);
        EXPECT_EQ(length, gint32(c.bytes.size()));
        // An empty value gives a null pointer with length 0, and std::string must not be built
        // from a null pointer.
        if (c.bytes.empty()) EXPECT_EQ(copy, nullptr);
        else EXPECT_EQ(std::string(reinterpret_cast<char*>(copy), length), c.bytes);
        g_free(copy);
    }
}

TEST(ValueBinary, NullBytes) {
    auto v = adopt(corvane_providers_contracts_value_blob_new(reinterpret_cast<const guint8*>("x"), 1));
    corvane_providers_contracts_value_binary_set_itsvalue(VB(v.get()), nullptr);
    EXPECT_EQ(text_of(v.get()), "");
    gint32 length = -1;
    EXPECT_EQ(corvane_providers_contracts_value_binary_to_bytes(VB(v.get()), &length), nullptr);
    EXPECT_EQ(length, 0);
    auto copy = adopt(G_OBJECT(corvane_providers_contracts_ivalue_clone(IV(v.get()))));
    EXPECT_EQ(G_OBJECT_TYPE(copy.get()), CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_BLOB);
    // The clone holds an empty GBytes rather than none, otherwise held() would give "<null>" here.
    EXPECT_EQ(held(copy.get()), "");
    test::TempDir dir;
    test::write_file(dir.file("f.bin"), "old");
    Error err = save(v.get(), dir.file("f.bin"));
    EXPECT_FALSE(err);
    EXPECT_EQ(test::read_file(dir.file("f.bin")), "");
}

TEST(ValueBinary, WriteSendsEveryByte) {
    std::string bytes;
    // 7 and 256 have no common factor, so the bytes run through all 256 values, zero included,
    // before they repeat.
    for (int i = 0; i < 1000; ++i) bytes += char(i * 7);
    auto v = binary(bytes);
    auto stream = adopt(G_OUTPUT_STREAM(g_object_new(short_stream_get_type(), nullptr)));
    Error err;
    EXPECT_TRUE(corvane_providers_contracts_value_binary_write(v.get(), stream.get(), err.out()));
    EXPECT_EQ(*reinterpret_cast<ShortStream*>(stream.get())->got, bytes);
    // A stream's failure comes back as its GIO error.
    g_output_stream_close(stream.get(), nullptr, nullptr);
    // GIO refuses the write itself once the stream is closed, so write_fn is not reached. The same
    // err can be passed again because the first call succeeded and left it unset, as GLib
    // requires.
    EXPECT_FALSE(corvane_providers_contracts_value_binary_write(v.get(), stream.get(), err.out()));
    EXPECT_TRUE(g_error_matches(err.get(), G_IO_ERROR, G_IO_ERROR_CLOSED));
}

TEST(ValueBinary, LoadAndSaveRoundTripByteForByte) {
    test::TempDir dir;
    std::string every_byte;
    for (int i = 0; i < 256; ++i) every_byte += char(i);
    std::string big;
    // i * 31 alone repeats every 256 bytes. The shifted term changes the pattern from one such
    // block to the next (byte 0 is 0, byte 256 is 32), which helps a misplaced piece to show up.
    for (int i = 0; i < 2500; ++i) big += char((i * 31) ^ (i >> 3));
    struct { const char* label; std::string bytes; GType type; } cases[] = {
        {"empty", "", CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_BINARY},
        {"every byte value", every_byte, CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_BINARY},
        {"zero bytes inside", std::string("\x00\x01\x00text\x00", 8), CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_BLOB},
        {"more than one piece", big, CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_BLOB},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string in = dir.file("in.bin"), out = dir.file("out.bin");
        test::write_file(in, c.bytes);
        // Starts with other content, so the load has to replace it even when the file is empty.
        auto v = adopt(G_OBJECT(corvane_providers_contracts_value_binary_construct(
            c.type, reinterpret_cast<const guint8*>("previous"), 8)));
        Error err = load(v.get(), in);
        ASSERT_FALSE(err) << err->message;
        EXPECT_EQ(held(v.get()), c.bytes);
        // 4000 bytes is longer than the longest case, 2500, so any remains of the old file past
        // the new end would show.
        test::write_file(out, std::string(4000, 'z'));
        err = save(v.get(), out);
        ASSERT_FALSE(err) << err->message;
        EXPECT_EQ(test::read_file(out), c.bytes);
    }
}

TEST(ValueBinary, LoadAndSaveFailures) {
    test::TempDir dir;
    auto v = binary("kept");
    Error err = load(v.get(), dir.file("missing.bin"));
    // A missing file is not reported as an error: the load succeeds and the value stays as it was.
    EXPECT_FALSE(err);
    EXPECT_EQ(held(v.get()), "kept");

    err = load(v.get(), dir.path());
    ASSERT_TRUE(err);
    EXPECT_EQ(err->domain, G_IO_ERROR);
    EXPECT_EQ(held(v.get()), "kept");

    err = save(v.get(), dir.file("no/such/folder.bin"));
    ASSERT_TRUE(err);
    EXPECT_TRUE(g_error_matches(err.get(), G_IO_ERROR, G_IO_ERROR_NOT_FOUND)) << err->message;
}

TEST(ValueBinary, SaveThatFailsMidwayKeepsTheOldFile) {
    test::TempDir dir;
    std::string path = dir.file("f.bin");
    test::write_file(path, "old contents");
    auto v = binary(std::string(2500, 'n'));
    // Cap the size of files this process may write, so the save fails after its first piece.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. When it is ignored, the
    // write fails with an error that the save can report.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit capped = saved;
    // Only the soft limit is lowered, since an ordinary process could not raise the hard one
    // again. 1500 lies below the 2500 bytes to save, so part of the data fits before the failure.
    capped.rlim_cur = 1500;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &capped), 0);
    Error err = save(v.get(), path);
    // Limit and handler belong to the whole process. They are restored before ASSERT_TRUE, which
    // leaves the test at once on failure and would let later tests run under the cap.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->domain, G_IO_ERROR);
    EXPECT_EQ(test::read_file(path), "old contents");
    // Nothing is left behind beside it.
    GDir* d = g_dir_open(dir.path().c_str(), 0, nullptr);
    // g_dir_read_name leaves out "." and "..", so the one entry expected is f.bin itself; a
    // leftover temporary file would make it two.
    int entries = 0;
    while (g_dir_read_name(d)) ++entries;
    g_dir_close(d);
    EXPECT_EQ(entries, 1);
}
