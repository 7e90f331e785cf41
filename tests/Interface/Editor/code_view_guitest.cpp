/*
 * Runs the editor widget in real windows: text, selection and position, line endings and
 * encodings, settings, loading and saving, the light and dark style, and the warm-up. Tests on the
 * shared fixture use its view and window, while the lifetime and warm-up tests build their own
 * widgets. Loading and saving finish on the main loop, and the fixture's load and save give back
 * the error text, empty on success. The dirty flag and the "changed" signal run through nearly all
 * of it: edits raise them, loads must not. Waits spin the main loop, because fonts, drawing and
 * files arrive later than the call that asks for them.
 */
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Brennic/Contracts/Setting/editor_setting.hpp"
#include "tests/Interface/Editor/editor_fixture.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

constexpr auto LF = GTK_SOURCE_NEWLINE_TYPE_LF;
constexpr auto CR = GTK_SOURCE_NEWLINE_TYPE_CR;
constexpr auto CRLF = GTK_SOURCE_NEWLINE_TYPE_CR_LF;

// Counts "changed" emissions and property notifications apart. The connected handlers keep its
// address, so a Counter has to outlive the view or be disconnected before it goes out of scope.
struct Counter {
    int changed = 0;
    int notified = 0;
};

// Returns the handler's id so that a caller whose Counter dies before the view can disconnect it.
gulong count_changed(gpointer view, Counter* counter) {
    return on(view, "changed", [counter](CorvaneInterfaceEditorCodeView*) { ++counter->changed; });
}
void count_notify(gpointer view, const char* property, Counter* counter) {
    // The detailed signal name limits the count to this one property.
    std::string signal = std::string("notify::") + property;
    on(view, signal.c_str(), [counter](GObject*, GParamSpec*) { ++counter->notified; });
}

// Converts UTF-8 text to a charset; UTF-16 gets the byte-order mark the saver writes.
std::string encode(const std::string& text, const char* charset) {
    if (g_ascii_strcasecmp(charset, "UTF-8") == 0) return text;
    const bool utf16 = g_ascii_strcasecmp(charset, "UTF-16") == 0;
    gsize written = 0;
    // UTF-16LE fixes the byte order and writes no mark of its own, so the two mark bytes are put
    // in front below. The written length is needed because UTF-16 text holds zero bytes, where a
    // plain C string would end.
    CString out(g_convert(text.data(), gssize(text.size()), utf16 ? "UTF-16LE" : charset, "UTF-8", nullptr, &written, nullptr));
    EXPECT_TRUE(out) << charset;
    return (utf16 ? std::string("\xff\xfe", 2) : std::string()) + std::string(out.get(), written);
}

// Swaps each "\n" for the given ending and copies the rest, so the input must use bare LF. A
// "\r\n" in it would come out with its "\r" doubled.
std::string with_endings(const std::string& text, const char* ending) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += ending;
        else out += c;
    }
    return out;
}

}  // namespace

using CodeView = EditorTest;

TEST_F(CodeView, StartsCleanAndEmptyWithPlatformLineEndingAndUtf8) {
    EXPECT_EQ(corvane_interface_editor_code_view_get_line_ending(view), GTK_SOURCE_NEWLINE_TYPE_DEFAULT);
    EXPECT_EQ(corvane_interface_editor_code_view_get_line_ending(view), LF);
    EXPECT_STREQ(gtk_source_encoding_get_charset(corvane_interface_editor_code_view_get_encoding(view)), "UTF-8");
    EXPECT_STREQ(corvane_interface_editor_code_view_get_language(view), "SQL");
    EXPECT_FALSE(corvane_interface_editor_code_view_get_dirty(view));
    CString text(corvane_interface_editor_code_view_get_text(view));
    CString selection(corvane_interface_editor_code_view_get_selection(view));
    EXPECT_STREQ(text.get(), "");
    EXPECT_STREQ(selection.get(), "");
    // Lines count from 1 and columns from 0, so the start of the text reads "1:0".
    EXPECT_EQ(position(), "1:0");
    EXPECT_EQ(gtk_text_buffer_get_max_undo_levels(buffer()), 0x7fffffffu);
    // The overview map is hidden at first but already tied to the editor, so showing it later
    // needs no further wiring.
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(view->overview)));
    EXPECT_EQ(gtk_source_map_get_view(view->overview), view->editor);
    EXPECT_STREQ(gtk_widget_get_name(GTK_WIDGET(view->editor)), "GtkSourceView");
    EXPECT_TRUE(gtk_widget_has_css_class(GTK_WIDGET(view->editor), "editor"));
}

TEST_F(CodeView, SetTextTakesTheTextsLineEndingAndMarksDirty) {
    struct Case { const char* text; GtkSourceNewlineType ending; };
    const Case cases[] = {{"a\nb", LF}, {"a\r\nb", CRLF}, {"a\rb", CR}, {"abc", GTK_SOURCE_NEWLINE_TYPE_DEFAULT}};
    for (const auto& c : cases) {
        // Each case gets a new view, because the count of one "changed" holds just for an empty
        // buffer. Text already there is deleted first, which is a change of its own: the second
        // call adds two and brings the count to 3.
        auto* v = corvane_interface_editor_code_view_new();
        // A new widget has a floating reference. Since no window takes this one, the test sinks it
        // and drops it itself.
        g_object_ref_sink(v);
        Counter counter;
        count_changed(v, &counter);
        count_notify(v, "text", &counter);
        corvane_interface_editor_code_view_set_text(v, c.text);
        EXPECT_EQ(corvane_interface_editor_code_view_get_line_ending(v), c.ending) << c.text;
        EXPECT_TRUE(corvane_interface_editor_code_view_get_dirty(v));
        EXPECT_EQ(counter.changed, 1) << "insert into an empty buffer";
        EXPECT_EQ(counter.notified, 1);
        corvane_interface_editor_code_view_set_text(v, "x");
        EXPECT_EQ(counter.changed, 3) << "delete, then insert";
        g_object_unref(v);
    }
}

// The getters strip white space at both ends, but the buffer keeps it. Offsets 1 to 11 select "
// select 1;", with one leading blank, and the selection still reads "select 1;", through the
// function and through the property alike.
TEST_F(CodeView, TextAndSelectionAreStripped) {
    corvane_interface_editor_code_view_set_text(view, "  select 1;\n\n");
    CString text(corvane_interface_editor_code_view_get_text(view));
    EXPECT_STREQ(text.get(), "select 1;");
    GtkTextIter s, e;
    gtk_text_buffer_get_iter_at_offset(buffer(), &s, 1);
    gtk_text_buffer_get_iter_at_offset(buffer(), &e, 11);
    gtk_text_buffer_select_range(buffer(), &s, &e);
    CString selection(corvane_interface_editor_code_view_get_selection(view));
    EXPECT_STREQ(selection.get(), "select 1;");
    gchar* via_property = nullptr;
    g_object_get(view, "selection", &via_property, nullptr);
    EXPECT_STREQ(via_property, "select 1;");
    g_free(via_property);
}

TEST_F(CodeView, InsertSelectsWhatWentInAndUpdateSelectionReplacesIt) {
    corvane_interface_editor_code_view_set_text(view, "SELECT  FROM t");
    // Offset 7 lies between the two blanks. The inserted text has 11 characters in 13 bytes, so a
    // selection counted in bytes would reach two characters too far.
    put_cursor(7);
    corvane_interface_editor_code_view_insert(view, "caf\xc3\xa9, na\xc3\xafve");
    EXPECT_EQ(selected(), "caf\xc3\xa9, na\xc3\xafve");
    // Replacing leaves nothing selected and the cursor behind the new text: offset 7 plus the one
    // character "*" is 8.
    corvane_interface_editor_code_view_update_selection(view, "*");
    EXPECT_EQ(whole_text(), "SELECT * FROM t");
    EXPECT_EQ(selected(), "");
    EXPECT_EQ(cursor(), 8);
    // Appending goes to the end of the buffer, although the cursor stands at 8.
    corvane_interface_editor_code_view_append(view, ";\n");
    EXPECT_EQ(whole_text(), "SELECT * FROM t;\n");
    corvane_interface_editor_code_view_select_all(view);
    EXPECT_EQ(selected(), "SELECT * FROM t;\n");
}

// A position is written and read in different units. Writing takes a line from 1 and an optional
// character offset, and a line on its own goes to its first non-blank. Reading gives the visual
// column, where a tab counts up to the next tab stop. Lines below 1 become the first line, and
// offsets past the end of a line stop there.
TEST_F(CodeView, PositionReadsVisualColumnsAndMovesByCharacterOffsets) {
    std::string text;
    for (int i = 1; i <= 10; ++i) text += (i == 7 ? "  \t  select " : "line ") + std::to_string(i) + "\n";
    text.pop_back();
    corvane_interface_editor_code_view_set_text(view, text.c_str());
    // The column read back depends on the tab width, so it is fixed here.
    gtk_source_view_set_tab_width(view->editor, 4);
    Counter counter;
    count_notify(view, "position", &counter);

    struct Case { const char* to; int line; int offset; };
    const Case cases[] = {
        {"7", 6, 5},       // first non-blank of line 7
        {"3:4", 2, 4},
        {"3", 2, 0},
        {"3:999", 2, 6},   // clamped to the line's end
        {"999", 9, 7},     // past the last line: the end of the buffer
        {"0", 0, 0},
        {"-4:2", 0, 2},
    };
    for (const auto& c : cases) {
        corvane_interface_editor_code_view_set_position(view, c.to);
        GtkTextIter it;
        gtk_text_buffer_get_iter_at_mark(buffer(), &it, gtk_text_buffer_get_insert(buffer()));
        EXPECT_EQ(gtk_text_iter_get_line(&it), c.line) << c.to;
        EXPECT_EQ(gtk_text_iter_get_line_offset(&it), c.offset) << c.to;
        EXPECT_EQ(selected(), "") << c.to;
    }
    // One notification for each of the positions set above. The empty position that follows is
    // ignored: the count stays, and so does the place "1:2" left by the last case.
    EXPECT_EQ(counter.notified, int(std::size(cases)));
    corvane_interface_editor_code_view_set_position(view, "");
    EXPECT_EQ(counter.notified, int(std::size(cases)));
    EXPECT_EQ(position(), "1:2");
    // "  \t  s": two blanks, a tab to column 4, two blanks.
    corvane_interface_editor_code_view_set_position(view, "7");
    EXPECT_EQ(position(), "7:6");
}

TEST_F(CodeView, LineEndingAndLanguageSetters) {
    Counter counter;
    count_changed(view, &counter);
    count_notify(view, "line-ending", &counter);
    // Setting the ending it already has notifies but changes nothing else. A different ending
    // counts as an edit, because a save would write other bytes: "changed" is emitted and the view
    // turns dirty.
    corvane_interface_editor_code_view_set_line_ending(view, LF);
    EXPECT_EQ(counter.changed, 0);
    EXPECT_EQ(counter.notified, 1);
    EXPECT_FALSE(corvane_interface_editor_code_view_get_dirty(view));
    corvane_interface_editor_code_view_set_line_ending(view, CRLF);
    EXPECT_EQ(counter.changed, 1);
    EXPECT_EQ(counter.notified, 2);
    EXPECT_TRUE(corvane_interface_editor_code_view_get_dirty(view));

    // Languages are found by id without regard to case, and the getter gives back the display
    // name, so "PYTHON3" reads as "Python". An unknown id clears the language and the getter
    // returns null.
    corvane_interface_editor_code_view_set_language(view, "PYTHON3");
    EXPECT_STREQ(corvane_interface_editor_code_view_get_language(view), "Python");
    corvane_interface_editor_code_view_set_language(view, "no-such-language");
    EXPECT_EQ(corvane_interface_editor_code_view_get_language(view), nullptr);
    g_object_set(view, "language", "sql", "show-line-numbers", TRUE, nullptr);
    EXPECT_STREQ(corvane_interface_editor_code_view_get_language(view), "SQL");
    EXPECT_TRUE(gtk_source_view_get_show_line_numbers(view->editor));
}

// The SQL colours show what the server reads: a quote of one kind inside a quoted name or a literal
// of another starts nothing, so a name holding an apostrophe, or a name that looks like a statement
// and a comment, stays one name, and the code after it is coloured as code.
TEST_F(CodeView, AQuoteInsideAQuotedNameOrALiteralStartsNothing) {
    const std::string text =
        "SELECT \"a'b\", 'it''s \"x\"', E'c\\'d', $$e'f$$ FROM \"x\"\"; DROP TABLE victim; --\" /* note */\n"
        "SELECT 2 -- done\n";
    corvane_interface_editor_code_view_set_text(view, text.c_str());
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer(), &start, &end);
    // Highlighting normally runs a piece at a time in idle moments. This does the whole range now,
    // so that the tags and classes can be read straight away.
    gtk_source_buffer_ensure_highlight(view->buffer, &start, &end);
    auto at = [&](const std::string& piece, size_t from = 0) {
        GtkTextIter iter;
        size_t offset = text.find(piece, from);
        EXPECT_NE(offset, std::string::npos) << piece;
        // The byte offset from find serves as a character offset. That holds because the text is
        // pure ASCII; an accented letter in it would shift everything behind it.
        gtk_text_buffer_get_iter_at_offset(buffer(), &iter, gint(offset));
        return iter;
    };
    auto classes = [&](GtkTextIter iter) {
        std::string out;
        // The classes are joined in this order, with a blank between them, and the expected
        // strings in the table rely on that. Code and quoted names have neither class and give "".
        for (const char* c : {"string", "comment"})
            if (gtk_source_buffer_iter_has_context_class(view->buffer, &iter, c)) out += out.empty() ? c : std::string(" ") + c;
        return out;
    };
    auto tags = [&](GtkTextIter iter) {
        GSList* list = gtk_text_iter_get_tags(&iter);
        std::vector<GtkTextTag*> out;
        for (GSList* l = list; l; l = l->next) out.push_back(GTK_TEXT_TAG(l->data));
        // Frees the list alone. The tags belong to the buffer, so they can still be compared
        // afterwards, but they must not be unreferenced.
        g_slist_free(list);
        return out;
    };
    struct Case {
        const char* piece;
        size_t from;
        const char* classes;
    } cases[] = {
        {"a'b", 0, ""},           {"it''s", 0, "string"},   {"x\"", 0, "string"}, {"c\\'d", 0, "string"},
        {"d', $$", 0, "string"},  {"e'f", 0, "string"},     {"FROM", 0, ""},          {"DROP", 0, ""},
        {"--\"", 0, ""},          {"note", 0, "comment"},   {"SELECT 2", 1, ""},      {"done", 0, "comment"},
    };
    for (const Case& c : cases) EXPECT_EQ(classes(at(c.piece, c.from)), c.classes) << c.piece;
    // Keywords look like keywords after the names and literals, and the words inside a quoted name
    // do not.
    const auto keyword = tags(at("SELECT"));
    // Without this check, a scheme that colours nothing would give empty lists everywhere and the
    // comparisons below would agree by accident.
    ASSERT_FALSE(keyword.empty());
    EXPECT_EQ(tags(at("FROM")), keyword);
    EXPECT_EQ(tags(at("SELECT 2", 1)), keyword);
    EXPECT_NE(tags(at("DROP")), keyword);
    EXPECT_EQ(tags(at("DROP")), tags(at("a'b"))) << "a quoted name is coloured as one";
}

// ---- settings ----

namespace {

Ref<CorvaneBrennicContractsSettingEditorSetting> editor_settings() {
    auto s = adopt(corvane_brennic_contracts_setting_editor_setting_new());
    return s;
}

// The font the editor's text is drawn with, once the style has been applied: "family/points".
std::string drawn_font(GtkWidget* editor) {
    const PangoFontDescription* desc = pango_context_get_font_description(gtk_widget_get_pango_context(editor));
    // GTK hands Pango the size in CSS pixels (96 per inch); a point is 1/72 inch.
    double points = pango_font_description_get_size(desc) / double(PANGO_SCALE) * 72.0 / 96.0;
    return std::string(pango_font_description_get_family(desc)) + "/" + std::to_string(int(points + 0.5));
}

}  // namespace

TEST_F(CodeView, SettingsAreAppliedAndFollowedOnChanged) {
    auto s = editor_settings();
    auto* e = s.get();
    corvane_brennic_contracts_setting_editor_setting_set_style_scheme(e, "classic");
    corvane_brennic_contracts_setting_editor_setting_set_highlight_syntax(e, FALSE);
    corvane_brennic_contracts_setting_editor_setting_set_highlight_matching_brackets(e, FALSE);
    corvane_brennic_contracts_setting_editor_setting_set_display_line_numbers(e, TRUE);
    corvane_brennic_contracts_setting_editor_setting_set_highlight_current_line(e, TRUE);
    corvane_brennic_contracts_setting_editor_setting_set_text_wrap(e, TRUE);
    corvane_brennic_contracts_setting_editor_setting_set_auto_indent(e, FALSE);
    corvane_brennic_contracts_setting_editor_setting_set_indent_width(e, 2);
    corvane_brennic_contracts_setting_editor_setting_set_insert_tab_as_spaces(e, TRUE);
    corvane_brennic_contracts_setting_editor_setting_set_tab_width(e, 3);
    corvane_brennic_contracts_setting_editor_setting_set_overview_map(e, TRUE);
    corvane_brennic_contracts_setting_editor_setting_set_font_with_size(e, "Cantarell 11");
    // Switched off by hand, so the check below shows that initialize turns it on. No setting of
    // the group is set for it here.
    gtk_source_view_set_indent_on_tab(view->editor, FALSE);

    corvane_interface_editor_code_view_initialize(view, e);
    auto* ed = view->editor;
    EXPECT_STREQ(gtk_source_style_scheme_get_id(gtk_source_buffer_get_style_scheme(view->buffer)), "classic");
    EXPECT_FALSE(gtk_source_buffer_get_highlight_syntax(view->buffer));
    EXPECT_FALSE(gtk_source_buffer_get_highlight_matching_brackets(view->buffer));
    EXPECT_TRUE(gtk_source_view_get_show_line_numbers(ed));
    EXPECT_TRUE(gtk_source_view_get_highlight_current_line(ed));
    EXPECT_EQ(gtk_text_view_get_wrap_mode(GTK_TEXT_VIEW(ed)), GTK_WRAP_WORD_CHAR);
    EXPECT_FALSE(gtk_source_view_get_auto_indent(ed));
    EXPECT_TRUE(gtk_source_view_get_indent_on_tab(ed));
    EXPECT_EQ(gtk_source_view_get_indent_width(ed), 2);
    EXPECT_TRUE(gtk_source_view_get_insert_spaces_instead_of_tabs(ed));
    EXPECT_EQ(gtk_source_view_get_tab_width(ed), 3u);
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(view->overview)));
    // The font travels through the widget's style, which is updated on the main loop, so it is
    // waited for. The other settings can be read as soon as initialize returns.
    EXPECT_TRUE(spin_until([&] { return drawn_font(GTK_WIDGET(ed)) == "Cantarell/11"; })) << drawn_font(GTK_WIDGET(ed));

    // A change alone is not applied; the group's "changed" applies everything.
    corvane_brennic_contracts_setting_editor_setting_set_style_scheme(e, "no-such-scheme");
    corvane_brennic_contracts_setting_editor_setting_set_highlight_syntax(e, TRUE);
    corvane_brennic_contracts_setting_editor_setting_set_display_line_numbers(e, FALSE);
    corvane_brennic_contracts_setting_editor_setting_set_text_wrap(e, FALSE);
    corvane_brennic_contracts_setting_editor_setting_set_tab_width(e, 0);
    corvane_brennic_contracts_setting_editor_setting_set_indent_width(e, -1);
    corvane_brennic_contracts_setting_editor_setting_set_overview_map(e, FALSE);
    corvane_brennic_contracts_setting_editor_setting_set_font_with_size(e, "Monospace");
    // The setting is already FALSE here while the editor still shows its line numbers, which
    // proves that the change alone was not picked up.
    EXPECT_TRUE(gtk_source_view_get_show_line_numbers(ed));
    g_signal_emit_by_name(e, "changed");
    // Unusable values fall back one by one. An unknown scheme keeps the one in use, a tab width of
    // 0 and an indent width of -1 both end as 4, and a font without a size is drawn at 12.
    EXPECT_STREQ(gtk_source_style_scheme_get_id(gtk_source_buffer_get_style_scheme(view->buffer)), "classic");
    EXPECT_TRUE(gtk_source_buffer_get_highlight_syntax(view->buffer));
    EXPECT_FALSE(gtk_source_view_get_show_line_numbers(ed));
    EXPECT_EQ(gtk_text_view_get_wrap_mode(GTK_TEXT_VIEW(ed)), GTK_WRAP_NONE);
    EXPECT_EQ(gtk_source_view_get_tab_width(ed), 4u);
    EXPECT_EQ(gtk_source_view_get_indent_width(ed), 4);
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(view->overview)));
    EXPECT_TRUE(spin_until([&] { return drawn_font(GTK_WIDGET(ed)) == "Monospace/12"; })) << drawn_font(GTK_WIDGET(ed));
}

// A number at the end of the setting is the size and the text before it the family, and whichever
// is missing comes from monospace 12. "   14" has no family and draws monospace at 14. With
// "Cantarell; } * { color: red 7" the family ends at the semicolon, and the 7 is not taken as its
// size.
TEST_F(CodeView, FontSettingFallsBackToMonospaceTwelve) {
    struct Case { const char* setting; const char* drawn; };
    const Case cases[] = {
        {"Source Code Pro 9", "Source Code Pro/9"},
        {"DejaVu Sans Mono", "DejaVu Sans Mono/12"},
        {"", "monospace/12"},
        {"12", "monospace/12"},
        {"   14", "monospace/14"},
        {"Cantarell; } * { color: red 7", "Cantarell/12"},
        // As the font chooser writes them: a family holding digits, style words after it.
        {"C059 Roman 11", "C059/11"},
        {"Monospace Bold 13", "Monospace/13"},
        {"DejaVu Sans Mono Oblique 10", "DejaVu Sans Mono/10"},
    };
    auto s = editor_settings();
    corvane_interface_editor_code_view_initialize(view, s.get());
    for (const auto& c : cases) {
        // Goes back to a font that no case expects and waits until it is drawn. Otherwise "12"
        // after "" would pass on the monospace/12 left by the case before, even if the new setting
        // had never been applied.
        corvane_brennic_contracts_setting_editor_setting_set_font_with_size(s.get(), "Serif 20");
        g_signal_emit_by_name(s.get(), "changed");
        ASSERT_TRUE(spin_until([&] { return drawn_font(GTK_WIDGET(view->editor)) == "Serif/20"; }));
        corvane_brennic_contracts_setting_editor_setting_set_font_with_size(s.get(), c.setting);
        g_signal_emit_by_name(s.get(), "changed");
        EXPECT_TRUE(spin_until([&] { return drawn_font(GTK_WIDGET(view->editor)) == c.drawn; }))
            << c.setting << " drew " << drawn_font(GTK_WIDGET(view->editor));
    }
}

TEST(CodeViewLifetime, LetsGoOfTheSettingsWhenDisposed) {
    auto s = adopt(corvane_brennic_contracts_setting_editor_setting_new());
    corvane_brennic_contracts_setting_editor_setting_set_display_line_numbers(s.get(), TRUE);
    guint changed = g_signal_lookup("changed", CORVANE_BRENNIC_CONTRACTS_SETTING_TYPE_EDITOR_SETTING);
    auto* window = GTK_WINDOW(gtk_window_new());
    auto* view = corvane_interface_editor_code_view_new();
    gtk_window_set_child(window, GTK_WIDGET(view));
    gtk_window_present(window);
    corvane_interface_editor_code_view_initialize(view, s.get());
    corvane_interface_editor_code_view_initialize(view, s.get());  // a second call replaces the first
    // One reference is the test's and one the view's. A first registration left behind by the
    // second initialize would make it three.
    EXPECT_EQ(G_OBJECT(s.get())->ref_count, 2u);
    // Someone else (a leaked child, a pending callback) may keep the widget alive: the settings go anyway.
    g_object_ref(view);
    gtk_window_destroy(window);
    // Dispose runs here whatever references remain, as the extra one above keeps the widget from
    // being freed. By then the handler and the view's reference to the settings must both be gone,
    // so the emission below reaches nobody.
    g_object_run_dispose(G_OBJECT(view));
    EXPECT_FALSE(g_signal_has_handler_pending(s.get(), changed, 0, FALSE));
    EXPECT_EQ(G_OBJECT(s.get())->ref_count, 1u);
    g_signal_emit_by_name(s.get(), "changed");
    g_object_unref(view);
}

TEST(CodeViewLifetime, AViewThatShowedLineNumbersIsFreedWithItsBuffer) {
    auto* window = GTK_WINDOW(gtk_window_new());
    auto* view = corvane_interface_editor_code_view_new();
    // GLib sets each of these pointers to null when its object goes away. The copies are needed
    // because view and its fields cannot be read once the view is freed.
    gpointer alive_view = view, alive_editor = view->editor, alive_buffer = view->buffer;
    g_object_add_weak_pointer(G_OBJECT(view), &alive_view);
    g_object_add_weak_pointer(G_OBJECT(view->editor), &alive_editor);
    g_object_add_weak_pointer(G_OBJECT(view->buffer), &alive_buffer);
    corvane_interface_editor_code_view_set_show_line_numbers(view, TRUE);
    corvane_interface_editor_code_view_set_text(view, "select 1;\nselect 2;\n");
    gtk_window_set_child(window, GTK_WIDGET(view));
    gtk_window_present(window);
    ASSERT_TRUE(test::spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(view)); }));
    // Lets the view draw for a while with its line numbers on, so that whatever drawing sets up
    // exists before the window is destroyed.
    test::spin_for(50);
    gtk_window_destroy(window);
    // The view, the inner editor and the buffer must all go, which may need a few turns of the
    // main loop after the window is destroyed. One that survives is still held from somewhere.
    EXPECT_TRUE(test::spin_until([&] { return !alive_view && !alive_editor && !alive_buffer; }, 1000));
    // The weak pointers are variables of this function. If an object is still alive its
    // registration has to be removed, or GLib would later write to a stack slot that no longer
    // exists.
    if (alive_view) g_object_remove_weak_pointer(G_OBJECT(alive_view), &alive_view);
    if (alive_editor) g_object_remove_weak_pointer(G_OBJECT(alive_editor), &alive_editor);
    if (alive_buffer) g_object_remove_weak_pointer(G_OBJECT(alive_buffer), &alive_buffer);
}

// ---- files ----

TEST_F(CodeView, LoadAndSaveRoundTripEveryEncodingAndLineEnding) {
    // Each file is read and written back under another name, and the two must match byte for byte,
    // including the UTF-16 mark and the line endings. Three charsets with two endings make six
    // rounds in the same view, so each also replaces what the one before left.
    TempDir dir;
    const std::string text = "select 'caf\xc3\xa9', 1;\nfrom t\n\nwhere x = '\xc3\xa0';\n";
    const char* charsets[] = {"UTF-8", "UTF-16", "ISO-8859-1"};
    struct Ending { const char* chars; GtkSourceNewlineType type; };
    const Ending endings[] = {{"\n", LF}, {"\r\n", CRLF}};
    for (const char* charset : charsets) {
        for (const auto& ending : endings) {
            SCOPED_TRACE(std::string(charset) + (ending.type == LF ? " LF" : " CRLF"));
            const std::string decoded = with_endings(text, ending.chars);
            const std::string bytes = encode(decoded, charset);
            const std::string in = dir.file(std::string("in-") + charset + std::to_string(ending.type));
            const std::string out = in + ".out";
            write_file(in, bytes);

            corvane_interface_editor_code_view_set_text(view, "something else");
            // CR is neither of the tested endings, so the value checked after the load can only
            // come from the file.
            corvane_interface_editor_code_view_set_line_ending(view, CR);
            const GtkSourceEncoding* encoding = gtk_source_encoding_get_from_charset(charset);
            ASSERT_NE(encoding, nullptr);
            // The text set just above leaves the view dirty, so the new encoding is merely stored
            // for the coming load. In a clean view with a file, this call would start a reload of
            // the previous round's file.
            corvane_interface_editor_code_view_set_encoding(view, encoding);
            Counter counter;
            // Let go before the counter goes out of scope, also when an assertion ends the test here.
            struct Disconnect {
                gpointer view;
                gulong id;
                ~Disconnect() { g_signal_handler_disconnect(view, id); }
            } counting{view, count_changed(view, &counter)};
            ASSERT_EQ(load(in), "");
            EXPECT_EQ(whole_text(), decoded);
            EXPECT_EQ(corvane_interface_editor_code_view_get_line_ending(view), ending.type);
            EXPECT_FALSE(corvane_interface_editor_code_view_get_dirty(view));
            EXPECT_EQ(counter.changed, 0);
            EXPECT_FALSE(gtk_text_buffer_get_can_undo(buffer())) << "a load is not an edit to undo";

            ASSERT_EQ(save(out), "");
            EXPECT_EQ(read_file(out), bytes);
        }
    }
}

TEST_F(CodeView, SaveWritesEveryLineEndAsTheChosenEnding) {
    TempDir dir;
    corvane_interface_editor_code_view_set_text(view, "a\nb\r\nc\rd\n");
    // The first terminator makes the view LF although the text mixes three kinds. The mix stays in
    // the buffer, and the save is what has to write all four line ends as CRLF.
    EXPECT_EQ(corvane_interface_editor_code_view_get_line_ending(view), LF);
    corvane_interface_editor_code_view_set_line_ending(view, CRLF);
    ASSERT_EQ(save(dir.file("crlf.sql")), "");
    EXPECT_EQ(read_file(dir.file("crlf.sql")), "a\r\nb\r\nc\r\nd\r\n");
    EXPECT_TRUE(corvane_interface_editor_code_view_get_dirty(view)) << "saving does not clear dirty";
    // A file without a final line end stays without one.
    corvane_interface_editor_code_view_set_text(view, "select 1");
    ASSERT_EQ(save(dir.file("plain.sql")), "");
    EXPECT_EQ(read_file(dir.file("plain.sql")), "select 1");
    // Reading the file back resets the ending from its content. The text set in between, without a
    // line end, had put it back to the platform's.
    ASSERT_EQ(load(dir.file("crlf.sql")), "");
    EXPECT_EQ(corvane_interface_editor_code_view_get_line_ending(view), CRLF);
}

TEST_F(CodeView, AFailedLoadKeepsTheTextAndTracking) {
    TempDir dir;
    // The two bytes can never occur in UTF-8, so this file exists but cannot be decoded. The other
    // path does not exist at all, and both failures must leave the text, the cursor and the dirty
    // flag alone.
    write_file(dir.file("bad.sql"), "select '\xff\xfe';\n");
    corvane_interface_editor_code_view_set_text(view, "my unsaved work");
    put_cursor(3);
    const char* paths[] = {"missing.sql", "bad.sql"};
    for (const char* name : paths) {
        EXPECT_NE(load(dir.file(name)), "") << name;
        EXPECT_EQ(whole_text(), "my unsaved work") << name;
        EXPECT_EQ(cursor(), 3) << name;
        EXPECT_TRUE(corvane_interface_editor_code_view_get_dirty(view)) << name;
    }
    // Clean, then an edit: tracking is connected again, once.
    write_file(dir.file("good.sql"), "ok");
    ASSERT_EQ(load(dir.file("good.sql")), "");
    // The same failure from a clean state must not turn the view dirty either.
    EXPECT_NE(load(dir.file("missing.sql")), "");
    EXPECT_EQ(whole_text(), "ok");
    EXPECT_FALSE(corvane_interface_editor_code_view_get_dirty(view));
    Counter counter;
    count_changed(view, &counter);
    gtk_text_buffer_insert_at_cursor(buffer(), "!", -1);
    EXPECT_TRUE(corvane_interface_editor_code_view_get_dirty(view));
    // A single insertion must count once. If a failed load had connected the buffer's tracking a
    // second time, this would be 2.
    EXPECT_EQ(counter.changed, 1);
}

// The check of a file's bytes: characters of several bytes after long runs of ASCII and across
// every place a check could stop at, and bad bytes anywhere, found at their own byte.
TEST_F(CodeView, ALoadFindsTheFirstBadByteWhereverItIs) {
    TempDir dir;
    auto repeat = [](const std::string& piece, size_t times) {
        std::string out;
        for (size_t i = 0; i < times; i++) out += piece;
        return out;
    };
    const std::string ascii(1001, 'a');
    const std::string euros = repeat("\xe2\x82\xac", 2000);            // three bytes each
    const std::string faces = repeat("\xf0\x9f\x98\x80", 1500);         // four bytes each
    struct Case {
        const char* name;
        std::string bytes;
        long bad;  // the byte the error names; -1: the file loads
    };
    // The expected offset is that of the first byte of the bad character, not of the byte that
    // breaks it. In "a bad second byte", 1365 characters of three bytes fill offsets 0 to 4094, so
    // the broken one starts at 4095 although its wrong byte is at 4096. In the last case 6000 +
    // 1001 bytes and the two of the accented letter put the stray byte at 7003. A zero byte counts
    // as bad as well.
    const Case cases[] = {
        {"three-byte characters", ascii + euros + "\n" + ascii, -1},
        {"four-byte characters", "x" + faces + ascii + faces, -1},
        {"mixed after ASCII", ascii + "caf\xc3\xa9 " + euros + " \xc3\xa0" + ascii + "\n", -1},
        {"a bad byte after ASCII", ascii + "\xff" + ascii, 1001},
        {"a NUL after ASCII", std::string(37, 'a') + std::string(1, '\0') + "b", 37},
        {"a cut character at the end", ascii + euros.substr(0, euros.size() - 1), long(ascii.size() + euros.size() - 3)},
        {"a bad second byte", repeat("\xe2\x82\xac", 1365) + "\xe2\xff" + ascii, 4095},
        {"a bad byte far in", euros + ascii + "\xc3\xa9\x80" + ascii, long(euros.size() + ascii.size() + 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("case.sql");
        write_file(path, c.bytes);
        // Gives a failed load a known text to leave in place, and keeps one case from passing on
        // the text of another.
        corvane_interface_editor_code_view_set_text(view, "before");
        const std::string error = load(path);
        if (c.bad < 0) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(whole_text(), c.bytes);
        } else {
            // The closing parenthesis is part of the search, so 37 cannot match the start of a
            // longer number such as 370.
            EXPECT_NE(error.find("at byte " + std::to_string(c.bad) + ")"), std::string::npos) << error;
            EXPECT_EQ(whole_text(), "before");
        }
    }
}

// A file large enough to go in a slice at a time comes in whole, with its highlighting back once it
// is in.
TEST_F(CodeView, ALargeFileComesInWholeAndHighlighted) {
    TempDir dir;
    std::string text;
    // Lines are added until the text passes 3 MB. The accented letter in each one puts characters
    // of two bytes all through the file, so a place where the text is split can fall next to one
    // or inside it.
    for (int i = 0; text.size() < 3 * 1024 * 1024; i++) text += "select " + std::to_string(i) + ", 'caf\xc3\xa9' from t; -- a comment\n";
    const std::string path = dir.file("large.sql");
    write_file(path, text);
    ASSERT_EQ(load(path), "");
    EXPECT_TRUE(whole_text() == text) << whole_text().size() << " bytes of " << text.size();  // (no 3 MB diff)
    EXPECT_EQ(cursor(), 0);
    EXPECT_FALSE(corvane_interface_editor_code_view_get_dirty(view));
    EXPECT_FALSE(gtk_text_buffer_get_can_undo(buffer())) << "a load is not an edit to undo";
    GtkSourceLanguage* language = gtk_source_buffer_get_language(view->buffer);
    ASSERT_NE(language, nullptr);
    EXPECT_STREQ(gtk_source_language_get_id(language), "sql");
    EXPECT_TRUE(gtk_source_buffer_get_highlight_syntax(view->buffer));
    // The editor must accept typing again once the load has ended.
    EXPECT_TRUE(gtk_text_view_get_editable(GTK_TEXT_VIEW(view->editor)));
}

// A long line in a large file is shown cut (and the text kept whole), with LF or CR LF line ends.
TEST_F(CodeView, ALongLineInALargeFileIsShownCut) {
    TempDir dir;
    // The line is 12010 characters long and takes the place of line index 5000 below, well inside
    // the file and not at its start.
    const std::string long_line = "select '" + std::string(12000, 'x') + "';";
    struct Ending { const char* name; const char* chars; };
    for (const Ending& ending : {Ending{"LF", "\n"}, Ending{"CR LF", "\r\n"}}) {
        SCOPED_TRACE(ending.name);
        // Each in an editor of its own, as a page opened for it.
        GtkWindow* own = GTK_WINDOW(gtk_window_new());
        gtk_window_set_default_size(own, 600, 400);
        auto* editor = corvane_interface_editor_code_view_new();
        gtk_window_set_child(own, GTK_WIDGET(editor));
        gtk_window_present(own);
        ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(editor)); }));
        std::string text;
        for (int i = 0; text.size() < 3 * 1024 * 1024; i++) {
            text += (i == 5000 ? long_line : "select " + std::to_string(i) + ";");
            text += ending.chars;
        }
        const std::string path = dir.file(std::string("long-") + (ending.chars[0] == '\r' ? "crlf" : "lf") + ".sql");
        write_file(path, text);
        bool done = false;
        // The callback is a plain C function pointer and can capture nothing, so the flag is
        // passed as its data. The load must be finished in it to collect the error, and the flag
        // is set last. It lives on this stack frame, so the wait below has to see the load end.
        corvane_interface_editor_code_view_load(editor, path.c_str(), [](GObject* source, GAsyncResult* result, gpointer data) {
            Error error;
            corvane_interface_editor_code_view_load_finish(CORVANE_INTERFACE_EDITOR_CODE_VIEW(source), result, error.out());
            EXPECT_FALSE(error) << error->message;
            *static_cast<bool*>(data) = true;
        }, &done);
        ASSERT_TRUE(spin_until([&] { return done; }, 60000));
        GtkTextIter a, b;
        gtk_text_buffer_get_bounds(GTK_TEXT_BUFFER(editor->buffer), &a, &b);
        CString whole(gtk_text_buffer_get_text(GTK_TEXT_BUFFER(editor->buffer), &a, &b, TRUE));
        // (Not EXPECT_EQ: a report of how two texts of 3 MB differ takes minutes to write.)
        EXPECT_TRUE(std::string(whole.get()) == text) << strlen(whole.get()) << " bytes of " << text.size();
        GtkWidget* bar = nullptr;
        // Walks the widget tree with its own stack until it meets the widget named "fold_bar". The
        // bar exists inside the editor in any case; its visibility is what tells that a line is
        // shown cut.
        std::vector<GtkWidget*> todo{GTK_WIDGET(editor)};
        while (!todo.empty() && !bar) {
            GtkWidget* w = todo.back();
            todo.pop_back();
            if (g_strcmp0(gtk_widget_get_name(w), "fold_bar") == 0) bar = w;
            for (GtkWidget* c = gtk_widget_get_first_child(w); c; c = gtk_widget_get_next_sibling(c)) todo.push_back(c);
        }
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(gtk_widget_get_visible(bar)) << "the long line is shown cut";
        EXPECT_FALSE(corvane_interface_editor_code_view_get_dirty(editor));
        // Destroys the window with its editor, so the CR LF round starts in a new one and not with
        // a bar left visible by the LF round.
        gtk_window_destroy(own);
    }
}

TEST_F(CodeView, EncodingChangeReloadsACleanFileAndOtherwiseOnlyMarks) {
    TempDir dir;
    write_file(dir.file("cafe.sql"), "caf\xc3\xa9");
    ASSERT_EQ(load(dir.file("cafe.sql")), "");
    EXPECT_EQ(whole_text(), "caf\xc3\xa9");
    Counter counter;
    count_changed(view, &counter);
    count_notify(view, "encoding", &counter);

    // Clean with a file: read again in the new encoding, still clean.
    corvane_interface_editor_code_view_set_encoding(view, gtk_source_encoding_get_from_charset("ISO-8859-1"));
    EXPECT_TRUE(spin_until([&] { return whole_text() == "caf\xc3\x83\xc2\xa9"; })) << whole_text();
    EXPECT_FALSE(corvane_interface_editor_code_view_get_dirty(view));
    EXPECT_EQ(counter.changed, 0);
    EXPECT_EQ(counter.notified, 1);

    // The same encoding only notifies.
    corvane_interface_editor_code_view_set_encoding(view, gtk_source_encoding_get_from_charset("iso-8859-1"));
    EXPECT_EQ(counter.notified, 2);

    // Dirty: stored for the next save, the text stays.
    gtk_text_buffer_insert_at_cursor(buffer(), "!", -1);
    const std::string edited = whole_text();
    corvane_interface_editor_code_view_set_encoding(view, gtk_source_encoding_get_utf8());
    // A reload would arrive later on the main loop. Waiting gives a mistaken one the time to
    // overwrite the edit before the text is compared.
    spin_for(100);
    EXPECT_EQ(whole_text(), edited);
    EXPECT_STREQ(gtk_source_encoding_get_charset(corvane_interface_editor_code_view_get_encoding(view)), "UTF-8");

    // Clean without a file: marks dirty and tells the host.
    auto* fresh = corvane_interface_editor_code_view_new();
    g_object_ref_sink(fresh);
    Counter fresh_counter;
    count_changed(fresh, &fresh_counter);
    corvane_interface_editor_code_view_set_encoding(fresh, gtk_source_encoding_get_from_charset("UTF-16"));
    // With no file to read again, the new encoding is a change to what a save would write, so it
    // counts as an edit.
    EXPECT_TRUE(corvane_interface_editor_code_view_get_dirty(fresh));
    EXPECT_EQ(fresh_counter.changed, 1);
    g_object_unref(fresh);
}

namespace {
// Makes a file that even root may not write (read-only mode, then the immutable flag); false when
// this system allows neither.
bool make_unwritable(const std::string& path) {
    chmod(path.c_str(), 0444);
    // For an ordinary user the mode is enough. Root passes this check in spite of it, and needs
    // the immutable flag set below.
    if (access(path.c_str(), W_OK) != 0) return true;
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    // The present flags are read first and the new one added, so that the file's other attributes
    // survive. If the read fails, ok stays false and nothing is written back.
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags |= FS_IMMUTABLE_FL;
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    // Asks again instead of relying on the ioctl, since the promise is that a write is refused.
    return ok && access(path.c_str(), W_OK) != 0;
}
void make_writable(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY);
    if (fd >= 0) {
        int flags = 0;
        // The immutable flag has to go first, because the kernel refuses a chmod on a file that
        // still has it. A file locked by its mode alone skips this and just gets its mode back.
        if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL)) {
            flags &= ~FS_IMMUTABLE_FL;
            ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        close(fd);
    }
    chmod(path.c_str(), 0644);
}
}  // namespace

TEST_F(CodeView, AReadOnlyFileIsNotWrittenButCanBeSavedElsewhere) {
    TempDir dir;
    const std::string path = dir.file("locked.sql");
    write_file(path, "select 1;\n");
    if (!make_unwritable(path)) GTEST_SKIP() << "no way to make a read-only file here";
    ASSERT_EQ(load(path), "");
    put_cursor(0);
    gtk_text_buffer_insert_at_cursor(buffer(), "-- edit\n", -1);
    EXPECT_EQ(save(path), "file is read-only.");
    // Unlocked right after the refused save and before the remaining checks, since an immutable
    // file could not be deleted with its directory either.
    make_writable(path);
    EXPECT_EQ(read_file(path), "select 1;\n");
    // The refusal concerns the path, not the text: the edit is still in the view and goes to
    // another file whole.
    ASSERT_EQ(save(dir.file("copy.sql")), "");
    EXPECT_EQ(read_file(dir.file("copy.sql")), "-- edit\nselect 1;\n");
}

TEST_F(CodeView, SavingTextTheEncodingCannotHoldFailsAndKeepsTheFile) {
    TempDir dir;
    write_file(dir.file("latin.sql"), "old\n");
    // The euro sign has no place in ISO-8859-1. The text also makes the view dirty, so the
    // encoding set next is stored and does not start a load. The conversion must fail before the
    // target is touched, which is why the old content has to be there afterwards.
    corvane_interface_editor_code_view_set_text(view, "select '\xe2\x82\xac';\n");
    corvane_interface_editor_code_view_set_encoding(view, gtk_source_encoding_get_from_charset("ISO-8859-1"));
    EXPECT_NE(save(dir.file("latin.sql")), "");
    EXPECT_EQ(read_file(dir.file("latin.sql")), "old\n");
}

// The editor follows the style: in the dark style a scheme shows its dark variant, and it changes
// back when the style does; a scheme without a dark variant, or one that is dark, shows as chosen.
TEST_F(CodeView, TheSchemeFollowsTheLightAndDarkStyle) {
    AdwStyleManager* style = adw_style_manager_get_default();
    auto s = editor_settings();
    auto shown = [&] { return std::string(gtk_source_style_scheme_get_id(gtk_source_buffer_get_style_scheme(view->buffer))); };
    struct Case { const char* chosen; bool dark; const char* shown; };
    const Case cases[] = {
        {"Adwaita", false, "Adwaita"}, {"Adwaita", true, "Adwaita-dark"}, {"classic", true, "classic-dark"},
        {"classic", false, "classic"}, {"Adwaita-dark", false, "Adwaita-dark"}, {"Adwaita-dark", true, "Adwaita-dark"},
        {"oblivion", true, "oblivion"},
    };
    // Starts from a known style, whatever the desktop prefers. The style manager is shared by the
    // whole process, so the last line of the test puts the default back for the tests after it.
    adw_style_manager_set_color_scheme(style, ADW_COLOR_SCHEME_FORCE_LIGHT);
    corvane_interface_editor_code_view_initialize(view, s.get());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.chosen) + (c.dark ? " dark" : " light"));
        corvane_brennic_contracts_setting_editor_setting_set_style_scheme(s.get(), c.chosen);
        g_signal_emit_by_name(s.get(), "changed");
        // The scheme is chosen first and the style set after it, and the result is read with no
        // main loop turn between. The view has to react within the call. The first two cases keep
        // the same choice and change just the style, from Adwaita to Adwaita-dark.
        adw_style_manager_set_color_scheme(style, c.dark ? ADW_COLOR_SCHEME_FORCE_DARK : ADW_COLOR_SCHEME_FORCE_LIGHT);
        EXPECT_EQ(shown(), c.shown);
    }
    // A view nobody gives settings (a run's message pane) follows the style too, from its creation.
    for (const bool dark : {true, false, true}) {
        SCOPED_TRACE(dark ? "bare, dark" : "bare, light");
        adw_style_manager_set_color_scheme(style, dark ? ADW_COLOR_SCHEME_FORCE_DARK : ADW_COLOR_SCHEME_FORCE_LIGHT);
        auto bare = adopt(g_object_ref_sink(corvane_interface_editor_code_view_new()));
        EXPECT_EQ(gtk_source_style_scheme_get_id(gtk_source_buffer_get_style_scheme(bare->buffer)), std::string(dark ? "Adwaita-dark" : "Adwaita"));
        // The style is turned round after the view was made, which shows that it follows later
        // changes and does not just pick a scheme at creation.
        adw_style_manager_set_color_scheme(style, dark ? ADW_COLOR_SCHEME_FORCE_LIGHT : ADW_COLOR_SCHEME_FORCE_DARK);
        EXPECT_EQ(gtk_source_style_scheme_get_id(gtk_source_buffer_get_style_scheme(bare->buffer)), std::string(dark ? "Adwaita" : "Adwaita-dark"));
    }
    adw_style_manager_set_color_scheme(style, ADW_COLOR_SCHEME_DEFAULT);
}

// The read-ahead the application starts once its window is shown: idle steps, not one long call; the
// settings are let go when the steps are done; a second call does nothing; editors made afterwards
// are as before.
TEST(CodeViewWarmUp, RunsInIdleStepsOnceAndLetsGoOfTheSettings) {
    auto s = adopt(corvane_brennic_contracts_setting_editor_setting_new());
    corvane_brennic_contracts_setting_editor_setting_set_style_scheme(s.get(), "classic");
    // The warmed-up state belongs to the process and not to a view. This holds only as long as
    // nothing earlier in the same run has warmed up.
    ASSERT_FALSE(corvane_interface_editor_code_view_warmed_up());
    corvane_interface_editor_code_view_warm_up(s.get());
    EXPECT_FALSE(corvane_interface_editor_code_view_warmed_up());
    // The waiting steps hold a reference to the settings, so the caller may drop its own before
    // they have run.
    EXPECT_EQ(G_OBJECT(s.get())->ref_count, 2u);
    // One step per main-loop iteration.
    g_main_context_iteration(nullptr, FALSE);
    // One turn of the loop is not enough, which shows that the work is split into more than one
    // step. The wait below then runs the rest.
    EXPECT_FALSE(corvane_interface_editor_code_view_warmed_up());
    ASSERT_TRUE(test::spin_until([] { return corvane_interface_editor_code_view_warmed_up(); }));
    EXPECT_EQ(G_OBJECT(s.get())->ref_count, 1u);
    corvane_interface_editor_code_view_warm_up(s.get());
    // A call after the work is done takes no new reference, so nothing is queued that would hold
    // the settings again.
    EXPECT_EQ(G_OBJECT(s.get())->ref_count, 1u);
    EXPECT_TRUE(corvane_interface_editor_code_view_warmed_up());

    auto* view = corvane_interface_editor_code_view_new();
    g_object_ref_sink(view);
    corvane_interface_editor_code_view_initialize(view, s.get());
    EXPECT_STREQ(corvane_interface_editor_code_view_get_language(view), "SQL");
    EXPECT_STREQ(gtk_source_style_scheme_get_id(gtk_source_buffer_get_style_scheme(view->buffer)), "classic");
    g_object_unref(view);
    // Cancelling with no steps left to run is allowed and ends the test without leaving a source
    // behind.
    corvane_interface_editor_code_view_warm_up_cancel();
}

// Large files opened one after the other in the same editor (a file reloaded, another opened in its
// place): each is shown whole, and drawing the next after the last one's lines are gone does not
// stop the program.
TEST_F(CodeView, LargeFilesOpenedOneAfterTheOtherInOneEditorAreEachShown) {
    TempDir dir;
    GtkWindow* own = GTK_WINDOW(gtk_window_new());
    gtk_window_set_default_size(own, 600, 400);
    // One editor takes all four files, so each load has to clear away what the previous one left:
    // its lines, their highlighting and any line shown cut.
    auto* editor = corvane_interface_editor_code_view_new();
    gtk_window_set_child(own, GTK_WIDGET(editor));
    gtk_window_present(own);
    ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(editor)); }));
    const std::string long_line = "select '" + std::string(12000, 'x') + "';";
    std::vector<std::string> texts;
    for (int round = 0; round < 4; round++) {
        SCOPED_TRACE(round);
        std::string text;
        for (int i = 0; text.size() < 3 * 1024 * 1024; i++) {
            // Rounds 1 and 3 hold the long line and rounds 0 and 2 do not, so the editor changes
            // between a cut and a plain display with each file.
            text += (i == 5000 && round % 2 ? long_line : "select " + std::to_string(i) + ";");
            text += "\n";
        }
        const std::string path = dir.file("file" + std::to_string(round) + ".sql");
        write_file(path, text);
        bool done = false;
        corvane_interface_editor_code_view_load(editor, path.c_str(), [](GObject* source, GAsyncResult* result, gpointer data) {
            Error error;
            corvane_interface_editor_code_view_load_finish(CORVANE_INTERFACE_EDITOR_CODE_VIEW(source), result, error.out());
            EXPECT_FALSE(error) << error->message;
            *static_cast<bool*>(data) = true;
        }, &done);
        ASSERT_TRUE(spin_until([&] { return done; }, 60000));
        texts.push_back(std::move(text));
    }
    // Keeps drawing for a while after the last load, so that work still queued for lines of
    // earlier files would run now, before the text is compared.
    spin_for(500);
    // The last one is the editor's text.
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(GTK_TEXT_BUFFER(editor->buffer), &a, &b);
    CString whole(gtk_text_buffer_get_text(GTK_TEXT_BUFFER(editor->buffer), &a, &b, TRUE));
    EXPECT_EQ(std::string(whole.get()), texts.back());
    gtk_window_destroy(own);
}
