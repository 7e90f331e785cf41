/*
 * Checks the line-ending helpers on strings and on text buffers, then the helper type itself as a
 * GLib type with its own reference count. The tables compare exact bytes, so a lost or doubled
 * "\r" fails. Detection looks at the first terminator alone, while the conversions rewrite all of
 * them. Strings come back as new copies and buffers change in place, as one step that can be
 * undone.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "Common/ref.hpp"
#include "Interface/Editor/code_utils.hpp"

using namespace corvane;

namespace {

constexpr auto LF = GTK_SOURCE_NEWLINE_TYPE_LF;
constexpr auto CR = GTK_SOURCE_NEWLINE_TYPE_CR;
constexpr auto CRLF = GTK_SOURCE_NEWLINE_TYPE_CR_LF;

std::string buffer_text(GtkTextBuffer* buffer) {
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    // TRUE includes hidden text, so the result is the whole buffer. CString frees the copy GTK
    // allocated, after the return value has taken its own.
    CString text(gtk_text_buffer_get_text(buffer, &start, &end, TRUE));
    return text.get();
}

Ref<GtkTextBuffer> buffer_with(const char* text) {
    auto buffer = adopt(gtk_text_buffer_new(nullptr));
    gtk_text_buffer_set_text(buffer.get(), text, -1);
    return buffer;
}

}  // namespace

// The first terminator decides, whatever follows: "a\r\nb\nc\rd" is CRLF although it also holds an
// LF and a CR. GTK also ends a line at the paragraph separator, which has no newline type of its
// own and is reported as LF.
TEST(CodeUtils, DetectsTheFirstLineEnding) {
    struct Case { const char* text; GtkSourceNewlineType expected; };
    const Case cases[] = {
        {"a\nb", LF},
        {"a\r\nb", CRLF},
        {"a\rb", CR},
        {"a\r", CR},
        {"a\r\nb\nc\rd", CRLF},
        {"a\nb\r\nc", LF},
        {"a\xe2\x80\xa9" "b", LF},  // paragraph separator
        // Without any terminator: the platform's ending.
        {"abc", GTK_SOURCE_NEWLINE_TYPE_DEFAULT},
        {"", GTK_SOURCE_NEWLINE_TYPE_DEFAULT},
        // An empty first line is a line ending of its own.
        {"\nabc", LF},
        {"\rabc", CR},
        {"\r\nabc", CRLF},
        {"\n\r\n", LF},
    };
    // Pins the platform's default to LF, so the cases without a terminator expect LF here.
    EXPECT_EQ(GTK_SOURCE_NEWLINE_TYPE_DEFAULT, LF);
    for (const auto& c : cases) {
        auto buffer = buffer_with(c.text);
        EXPECT_EQ(corvane_interface_editor_code_utils_get_line_ending(buffer.get()), c.expected) << g_strescape(c.text, nullptr);
    }
}

// "\r\n" counts as one terminator and a lone "\r" or "\n" as one each, so "\n\n\r\r" becomes four
// CRLF pairs. The value 3 lies outside the enum and is treated like CRLF for strings. Characters
// of several bytes pass through unchanged.
TEST(CodeUtils, ConvertsStrings) {
    struct Case { const char* text; GtkSourceNewlineType type; const char* expected; };
    const Case cases[] = {
        {"a\r\nb\rc\n", LF, "a\nb\nc\n"},
        {"a\r\nb\rc\n", CR, "a\rb\rc\r"},
        {"a\r\nb\rc\n", CRLF, "a\r\nb\r\nc\r\n"},
        {"\n\n\r\r", CRLF, "\r\n\r\n\r\n\r\n"},
        {"\r\n\r\n", LF, "\n\n"},
        {"\xc3\xa9t\xc3\xa9\r\n\xe2\x82\xac\n", LF, "\xc3\xa9t\xc3\xa9\n\xe2\x82\xac\n"},
        {"\xe6\x97\xa5\n\xe6\x9c\xac", CR, "\xe6\x97\xa5\r\xe6\x9c\xac"},
        {"plain", CRLF, "plain"},
        {"", LF, ""},
        {"a\nb", GtkSourceNewlineType(3), "a\r\nb"},
    };
    for (const auto& c : cases) {
        CString out(corvane_interface_editor_code_utils_convert_string_line_ending(c.text, c.type));
        EXPECT_STREQ(out.get(), c.expected) << g_strescape(c.text, nullptr) << " -> " << c.type;
    }
}

// The hard case is a run of empty lines converted to CR. When the first "\n" of "\n\n\n" becomes
// "\r", it stands right before the next "\n", and the two read as one CRLF. Three terminators must
// still come out as three. Unlike the string version, a type outside the enum leaves the buffer as
// it was.
TEST(CodeUtils, ConvertsEveryTerminatorOfABuffer) {
    struct Case { const char* text; GtkSourceNewlineType type; const char* expected; };
    const Case cases[] = {
        {"a\r\nb\rc\nd", LF, "a\nb\nc\nd"},
        {"a\r\nb\rc\nd", CR, "a\rb\rc\rd"},
        {"a\r\nb\rc\nd", CRLF, "a\r\nb\r\nc\r\nd"},
        // Empty lines: every terminator converts, none pairs up with its neighbour.
        {"\n\n\n", CR, "\r\r\r"},
        {"\n\n\n", CRLF, "\r\n\r\n\r\n"},
        {"\r\r", LF, "\n\n"},
        {"a\n\nb", CR, "a\r\rb"},
        {"\r\n\r\n", CR, "\r\r"},
        {"end\r", LF, "end\n"},
        {"\xc3\xa9\n\xe2\x82\xac\r\n", CR, "\xc3\xa9\r\xe2\x82\xac\r"},
        {"a\nb", GtkSourceNewlineType(3), "a\nb"},
    };
    for (const auto& c : cases) {
        auto buffer = buffer_with(c.text);
        corvane_interface_editor_code_utils_convert_buffer_line_ending(buffer.get(), c.type);
        EXPECT_EQ(buffer_text(buffer.get()), c.expected) << g_strescape(c.text, nullptr) << " -> " << c.type;
    }
}

TEST(CodeUtils, BufferConversionIsOneUndoStep) {
    auto buffer = adopt(gtk_text_buffer_new(nullptr));
    // Text set inside an irreversible action leaves nothing to undo, so the conversion is the only
    // step on the stack. One undo must bring back all three endings and leave the stack empty.
    gtk_text_buffer_begin_irreversible_action(buffer.get());
    gtk_text_buffer_set_text(buffer.get(), "a\nb\nc\n", -1);
    gtk_text_buffer_end_irreversible_action(buffer.get());
    corvane_interface_editor_code_utils_convert_buffer_line_ending(buffer.get(), CRLF);
    EXPECT_EQ(buffer_text(buffer.get()), "a\r\nb\r\nc\r\n");
    ASSERT_TRUE(gtk_text_buffer_get_can_undo(buffer.get()));
    gtk_text_buffer_undo(buffer.get());
    EXPECT_EQ(buffer_text(buffer.get()), "a\nb\nc\n");
    EXPECT_FALSE(gtk_text_buffer_get_can_undo(buffer.get()));
}

// The type is not a GObject, so GValue has to copy and free it through the type's own functions.
// The counts show this: one from creation, two once a value holds it, three with the copied value.
// Each unset gives one back. The getter returns the same pointer.
TEST(CodeUtils, IsAReferenceCountedFundamentalTypeUsableInValues) {
    GType type = CORVANE_INTERFACE_EDITOR_TYPE_CODE_UTILS;
    EXPECT_STREQ(g_type_name(type), "CorvaneInterfaceEditorCodeUtils");
    EXPECT_TRUE(G_TYPE_IS_FUNDAMENTAL(type));
    EXPECT_FALSE(g_type_is_a(type, G_TYPE_OBJECT));

    auto* utils = corvane_interface_editor_code_utils_new();
    EXPECT_EQ(utils->ref_count, 1);
    GValue value = G_VALUE_INIT;
    g_value_init(&value, type);
    corvane_interface_editor_value_set_code_utils(&value, utils);
    EXPECT_EQ(utils->ref_count, 2);
    EXPECT_EQ(corvane_interface_editor_value_get_code_utils(&value), utils);
    GValue copy = G_VALUE_INIT;
    g_value_init(&copy, type);
    g_value_copy(&value, &copy);
    EXPECT_EQ(utils->ref_count, 3);
    g_value_unset(&copy);
    g_value_unset(&value);
    EXPECT_EQ(utils->ref_count, 1);

    GParamSpec* spec = corvane_interface_editor_param_spec_code_utils("utils", nullptr, nullptr, type, G_PARAM_READWRITE);
    // A new param spec is floating. Sinking it makes this test the owner, and the unref below then
    // frees it.
    g_param_spec_ref_sink(spec);
    EXPECT_EQ(G_PARAM_SPEC_VALUE_TYPE(spec), type);
    g_param_spec_unref(spec);
    corvane_interface_editor_code_utils_unref(utils);
}
