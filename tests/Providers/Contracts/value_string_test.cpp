/*
 * Covers the values that hold text: string, XML, JSON, UUID and the UTF-16 one, which keeps a
 * buffer of code units and converts it to and from UTF-8. A shared table takes each class through
 * the value interface, and further tests cover null and empty text, generated UUIDs and who owns a
 * UTF-16 buffer. The rest load and save files through GIO's async pattern; two helpers turn each
 * start and finish pair into a single call that returns the error, which is empty on success.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Common/ref.hpp"
#include "Providers/Contracts/value_json.hpp"
#include "Providers/Contracts/value_string.hpp"
#include "Providers/Contracts/value_utf16.hpp"
#include "Providers/Contracts/value_uuid.hpp"
#include "Providers/Contracts/value_xml.hpp"
#include "tests/Providers/Contracts/async_call.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using corvane::test::run_async;

namespace {

#define IV(o) CORVANE_PROVIDERS_CONTRACTS_IVALUE(o)
#define VS(o) CORVANE_PROVIDERS_CONTRACTS_VALUE_STRING(o)

std::string text_of(gpointer v) {
    CString s(corvane_providers_contracts_ivalue_to_string(IV(v)));
    return s ? s.get() : "<null>";
}

// Returns a new zero-ended buffer that the caller has to free or hand to a value that takes it
// over; it is null if the input is not valid UTF-8.
gunichar2* utf16(const char* utf8) { return g_utf8_to_utf16(utf8, -1, nullptr, nullptr, nullptr); }

Error load(CorvaneProvidersContractsValueString* v, const std::string& path) {
    return run_async(
        [&](GAsyncReadyCallback cb, gpointer data) { corvane_providers_contracts_value_string_load(v, path.c_str(), cb, data); },
        [](GObject* s, GAsyncResult* r, GError** e) { corvane_providers_contracts_value_string_load_finish(VS(s), r, e); });
}

Error save(CorvaneProvidersContractsValueString* v, const std::string& path) {
    return run_async(
        [&](GAsyncReadyCallback cb, gpointer data) { corvane_providers_contracts_value_string_save(v, path.c_str(), cb, data); },
        [](GObject* s, GAsyncResult* r, GError** e) { corvane_providers_contracts_value_string_save_finish(VS(s), r, e); });
}

}  // namespace

TEST(ValueString, Family) {
    struct Row {
        Ref<GObject> value;
        const char* type_name;
        const char* name;
        int kind;
        const char* text;
        std::function<void(GObject*)> change;  // replaces the content with "changed"
    };
    // Serves the four classes that share the string setter. The UTF-16 row changes its content
    // through the property instead, which takes a buffer of code units rather than UTF-8 text.
    auto set_text = [](GObject* o) { corvane_providers_contracts_value_string_set_itsvalue(VS(o), "changed"); };
    // The constructors do not check the content: the unfinished JSON and "not-a-uuid" must come
    // back unchanged. The "é" is two bytes in UTF-8 but one UTF-16 unit, so the last row also
    // shows a conversion both ways.
    Row rows[] = {
        {adopt(G_OBJECT(corvane_providers_contracts_value_string_new("héllo"))), "CorvaneProvidersContractsValueString",
         "string", 23, "héllo", set_text},
        {adopt(G_OBJECT(corvane_providers_contracts_value_xml_new("<a/>"))), "CorvaneProvidersContractsValueXml", "xml",
         25, "<a/>", set_text},
        {adopt(G_OBJECT(corvane_providers_contracts_value_json_new("{\"a\":"))), "CorvaneProvidersContractsValueJson",
         "json", 27, "{\"a\":", set_text},
        {adopt(G_OBJECT(corvane_providers_contracts_value_uuid_new_uuid("not-a-uuid"))),
         "CorvaneProvidersContractsValueUuid", "uuid", 26, "not-a-uuid", set_text},
        {adopt(G_OBJECT(corvane_providers_contracts_value_utf16_new_string("héllo"))),
         "CorvaneProvidersContractsValueUtf16", "wstring", 24, "héllo",
         [](GObject* o) { g_object_set(o, "itsvalue", utf16("changed"), nullptr); }},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.type_name);
        GObject* v = r.value.get();
        EXPECT_STREQ(G_OBJECT_TYPE_NAME(v), r.type_name);
        EXPECT_STREQ(corvane_providers_contracts_ivalue_get_name(IV(v)), r.name);
        EXPECT_EQ(corvane_providers_contracts_ivalue_get_data_type(IV(v)), r.kind);
        EXPECT_FALSE(corvane_providers_contracts_ivalue_get_is_null(IV(v)));
        EXPECT_EQ(text_of(v), r.text);
        Value gv;
        corvane_providers_contracts_ivalue_to_value(IV(v), &gv);
        ASSERT_EQ(G_VALUE_TYPE(&gv), G_TYPE_STRING);
        EXPECT_STREQ(g_value_get_string(&gv), r.text);
        CString dump(corvane_providers_contracts_ivalue_dump(IV(v)));
        EXPECT_EQ(std::string(dump.get()), std::string(r.type_name) + " => " + r.text);

        // Cloned before the change, so that the last check of the loop can tell a real copy of the
        // content from one shared with v.
        auto copy = adopt(G_OBJECT(corvane_providers_contracts_ivalue_clone(IV(v))));
        ASSERT_TRUE(copy);
        EXPECT_NE(copy.get(), v);
        EXPECT_EQ(G_OBJECT_TYPE(copy.get()), G_OBJECT_TYPE(v));
        EXPECT_EQ(text_of(copy.get()), r.text);
        // The setter always notifies, even when nothing else listens for a change.
        int notified = 0;
        g_signal_connect_swapped(v, "notify::itsvalue", G_CALLBACK(+[](int* n) { ++*n; }), &notified);
        r.change(v);
        EXPECT_EQ(notified, 1);
        EXPECT_EQ(text_of(v), "changed");
        EXPECT_EQ(text_of(copy.get()), r.text);
    }
}

TEST(ValueString, NullAndEmptyText) {
    auto v = adopt(corvane_providers_contracts_value_string_new(""));
    EXPECT_EQ(text_of(v.get()), "");
    int notified = 0;
    g_signal_connect_swapped(v.get(), "notify::itsvalue", G_CALLBACK(+[](int* n) { ++*n; }), &notified);
    g_object_set(v.get(), "itsvalue", "", nullptr);
    EXPECT_EQ(notified, 1);  // notifies even when the text stays the same
    // Null is a state of its own and is not turned into the empty text.
    corvane_providers_contracts_value_string_set_itsvalue(v.get(), nullptr);
    EXPECT_EQ(text_of(v.get()), "<null>");
    // A null text is cloned as it is, to a value of the same class (no warning, no null clone).
    auto json = adopt(corvane_providers_contracts_value_json_new("x"));
    corvane_providers_contracts_value_string_set_itsvalue(VS(json.get()), nullptr);
    auto copy = adopt(G_OBJECT(corvane_providers_contracts_ivalue_clone(IV(json.get()))));
    ASSERT_TRUE(copy);
    EXPECT_EQ(G_OBJECT_TYPE(copy.get()), CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_JSON);
    EXPECT_EQ(corvane_providers_contracts_value_string_get_itsvalue(VS(copy.get())), nullptr);
    // A new value made by the class alone starts with the empty text.
    auto bare = adopt(G_OBJECT(g_object_new(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_XML, nullptr)));
    EXPECT_EQ(text_of(bare.get()), "");
}

TEST(ValueUuid, NewMakesDistinctVersion4Texts) {
    auto a = adopt(corvane_providers_contracts_value_uuid_new());
    auto b = adopt(corvane_providers_contracts_value_uuid_new());
    std::string ta = text_of(a.get()), tb = text_of(b.get());
    EXPECT_NE(ta, tb);
    for (const std::string& t : {ta, tb}) {
        // The 36 characters are 32 hex digits and four dashes. The length is asserted first, so
        // the loop and the look at index 14, the version digit that opens the third group, stay in
        // range.
        ASSERT_EQ(t.size(), 36u) << t;
        for (size_t i = 0; i < t.size(); ++i) {
            if (i == 8 || i == 13 || i == 18 || i == 23) EXPECT_EQ(t[i], '-') << t;
            else EXPECT_TRUE(g_ascii_isxdigit(t[i]) && !g_ascii_isupper(t[i])) << t;
        }
        EXPECT_EQ(t[14], '4') << t;
    }
}

TEST(ValueUtf16, BuffersAndConversions) {
    auto v = adopt(corvane_providers_contracts_value_utf16_new_string("héllo"));
    const gunichar2* units = corvane_providers_contracts_value_utf16_get_itsvalue(v.get());
    ASSERT_NE(units, nullptr);
    const gunichar2 expected[] = {'h', 0x00E9, 'l', 'l', 'o', 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(units[i], expected[i]) << i;
    gpointer via_property = nullptr;
    g_object_get(v.get(), "itsvalue", &via_property, nullptr);
    EXPECT_EQ(via_property, units);  // the buffer itself, not a copy
    // Handing back the held buffer keeps it alive.
    corvane_providers_contracts_value_utf16_set_itsvalue(v.get(), const_cast<gunichar2*>(units));
    EXPECT_EQ(text_of(v.get()), "héllo");

    // `new` takes the buffer over as it is.
    gunichar2* taken = utf16("ab");
    auto w = adopt(corvane_providers_contracts_value_utf16_new(taken));
    EXPECT_EQ(corvane_providers_contracts_value_utf16_get_itsvalue(w.get()), taken);
    EXPECT_EQ(text_of(w.get()), "ab");

    // Bytes that are not UTF-8 leave no buffer: the value prints null and clones to a value without one.
    auto bad = adopt(corvane_providers_contracts_value_utf16_new_string("a\xff"));
    EXPECT_EQ(corvane_providers_contracts_value_utf16_get_itsvalue(bad.get()), nullptr);
    EXPECT_EQ(text_of(bad.get()), "<null>");
    auto bad_copy = adopt(G_OBJECT(corvane_providers_contracts_ivalue_clone(IV(bad.get()))));
    ASSERT_TRUE(bad_copy);
    EXPECT_EQ(corvane_providers_contracts_value_utf16_get_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_UTF16(bad_copy.get())),
              nullptr);

    // A lone surrogate does not convert, yet its clone keeps the same code units.
    auto* lone = static_cast<gunichar2*>(g_new0(gunichar2, 3));
    lone[0] = 'x';
    lone[1] = 0xD800;
    auto s = adopt(corvane_providers_contracts_value_utf16_new(lone));
    EXPECT_EQ(text_of(s.get()), "<null>");
    // A clone made by way of UTF-8 would lose this content, since 0xD800 opens a surrogate pair
    // that has no second half. The units have to be copied directly, into a separate buffer
    // because each value owns its own.
    auto s_copy = adopt(G_OBJECT(corvane_providers_contracts_ivalue_clone(IV(s.get()))));
    const gunichar2* copied =
        corvane_providers_contracts_value_utf16_get_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_UTF16(s_copy.get()));
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, lone);
    EXPECT_EQ(copied[0], 'x');
    EXPECT_EQ(copied[1], 0xD800);
    EXPECT_EQ(copied[2], 0);
}

TEST(ValueString, LoadAndSaveRoundTripByteForByte) {
    test::TempDir dir;
    std::string big;
    // Repeats the alphabet for 2500 letters, so a lost or repeated piece changes the length and a
    // misplaced one usually breaks the sequence.
    for (int i = 0; i < 2500; ++i) big += char('a' + i % 26);
    struct Case { const char* label; std::string bytes; } cases[] = {
        {"empty", ""},
        {"no final line feed", "a\r\nb"},
        {"final line feed", "line one\nline two\n"},
        {"blank lines only", "\n\n"},
        {"latin-1 bytes kept raw", "caf\xe9 na\xefve"},
        {"utf-8 with byte order mark", "\xef\xbb\xbfh\xc3\xa9llo"},
        {"more than one piece", big},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string in = dir.file("in.txt"), out = dir.file("out.txt");
        test::write_file(in, c.bytes);
        // Starts with other text, so even the empty file has to replace it; a load that did
        // nothing would leave "previous".
        auto v = adopt(corvane_providers_contracts_value_string_new("previous"));
        Error err = load(v.get(), in);
        ASSERT_FALSE(err) << err->message;
        // The std::string is built up to the first NUL, so this comparison only works because no
        // case in the table contains one.
        EXPECT_EQ(std::string(corvane_providers_contracts_value_string_get_itsvalue(v.get())), c.bytes);
        // Saving over a longer file leaves nothing of it behind.
        test::write_file(out, std::string(3000, 'z'));
        err = save(v.get(), out);
        ASSERT_FALSE(err) << err->message;
        EXPECT_EQ(test::read_file(out), c.bytes);
    }
}

TEST(ValueString, LoadAndSaveFailures) {
    test::TempDir dir;
    auto v = adopt(corvane_providers_contracts_value_xml_new("kept"));
    auto* vs = VS(v.get());

    // No file there: success, text unchanged.
    Error err = load(vs, dir.file("missing.txt"));
    EXPECT_FALSE(err);
    EXPECT_STREQ(corvane_providers_contracts_value_string_get_itsvalue(vs), "kept");

    // A NUL byte cannot be held in the text: refused, not cut short.
    test::write_file(dir.file("nul.txt"), std::string("ab\0cd", 5));
    err = load(vs, dir.file("nul.txt"));
    ASSERT_TRUE(err);
    EXPECT_TRUE(g_error_matches(err.get(), G_IO_ERROR, G_IO_ERROR_INVALID_DATA)) << err->message;
    EXPECT_STREQ(corvane_providers_contracts_value_string_get_itsvalue(vs), "kept");

    // A folder is not a file.
    err = load(vs, dir.path());
    ASSERT_TRUE(err);
    EXPECT_EQ(err->domain, G_IO_ERROR);
    EXPECT_STREQ(corvane_providers_contracts_value_string_get_itsvalue(vs), "kept");

    // Saving into a folder that does not exist fails in GIO's domain.
    err = save(vs, dir.file("no/such/folder.txt"));
    ASSERT_TRUE(err);
    EXPECT_TRUE(g_error_matches(err.get(), G_IO_ERROR, G_IO_ERROR_NOT_FOUND)) << err->message;

    // A null text writes an empty file.
    corvane_providers_contracts_value_string_set_itsvalue(vs, nullptr);
    // The file starts with "old" in it, so an untouched file cannot pass for an emptied one.
    test::write_file(dir.file("old.txt"), "old");
    err = save(vs, dir.file("old.txt"));
    EXPECT_FALSE(err);
    EXPECT_TRUE(g_file_test(dir.file("old.txt").c_str(), G_FILE_TEST_EXISTS));
    EXPECT_EQ(test::read_file(dir.file("old.txt")), "");
}

TEST(ValueString, SaveKeepsTheTextItStartedWith) {
    test::TempDir dir;
    auto v = adopt(corvane_providers_contracts_value_string_new("first"));
    bool done = false;
    // The path string is a temporary that dies with this statement, so save has to take what it
    // needs from it before returning. The callback only records that the operation ended; the file
    // content is the proof of success.
    corvane_providers_contracts_value_string_save(v.get(), dir.file("f.txt").c_str(),
        +[](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; }, &done);
    // This change and the reset below both come before the loop that delivers the callback. The
    // save has to hold on to "first" from its start, since reading the text later could write the
    // new one.
    corvane_providers_contracts_value_string_set_itsvalue(v.get(), "second and longer");
    v.reset();  // the operation keeps the value alive until it ends
    ASSERT_TRUE(test::spin_until([&] { return done; }));
    EXPECT_EQ(test::read_file(dir.file("f.txt")), "first");
}
