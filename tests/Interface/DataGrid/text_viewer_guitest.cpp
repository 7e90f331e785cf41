/*
 * Drives the text viewer for a single grid cell: language detection, display, typing, file import
 * and the editor's context menu. A test makes a viewer with text_viewer(), in most cases binds it
 * to a row and a column, and then looks at three things: the text in the buffer, the value in the
 * row, and the changes reported to a ChangedLog. Binding is what loads a cell, so it comes before
 * typing or importing. Most tests write to the buffer directly; the one that sends real keys and
 * the one that imports put the viewer in a window first.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtksourceview/gtksource.h>

#include "Interface/DataGrid/Viewers/text_viewer.hpp"
#include "Interface/Editor/code_view.hpp"
#include "tests/Interface/DataGrid/cell_test_support.hpp"
#include "tests/Interface/real_keys.hpp"
#include "tests/Interface/warning_watch.hpp"

using namespace corvane;
using namespace corvane::test;
using namespace corvane::test::cells;

namespace {

using Viewer = CorvaneInterfaceDataGridTextViewer;
using Base = CorvaneInterfaceDataGridCellViewerBase;

Ref<Viewer> text_viewer() {
    // A new widget has a floating reference. Sinking it gives adopt a real one to own, as no
    // parent container holds the viewer here.
    auto viewer = adopt(static_cast<Viewer*>(g_object_ref_sink(corvane_interface_data_grid_text_viewer_new())));
    // The viewer must be initialized before a test binds a cell or looks for its editor.
    corvane_interface_data_grid_cell_viewer_base_initialize(CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER_BASE(viewer.get()));
    return viewer;
}
Base* base(Viewer* v) { return CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER_BASE(v); }

// The editor of the viewer's code view.
GtkSourceView* source_view(Viewer* viewer) {
    // Looks only at direct children and returns a borrowed pointer, which is valid as long as the
    // viewer lives.
    for (GtkWidget* w = gtk_widget_get_first_child(GTK_WIDGET(viewer)); w; w = gtk_widget_get_next_sibling(w))
        if (CORVANE_INTERFACE_EDITOR_IS_CODE_VIEW(w)) return CORVANE_INTERFACE_EDITOR_CODE_VIEW(w)->editor;
    return nullptr;
}
GtkTextBuffer* buffer(Viewer* viewer) { return gtk_text_view_get_buffer(GTK_TEXT_VIEW(source_view(viewer))); }

std::string shown(Viewer* viewer) {
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer(viewer), &start, &end);
    CString text(gtk_text_buffer_get_text(buffer(viewer), &start, &end, FALSE));
    return text.get();
}

// The state of "TextViewer.highlight", read as a radio item of the language menu reads it.
std::string highlight(Viewer* viewer) {
    // The probe must be a child of the viewer, because GTK looks up an action through a widget's
    // ancestors. A toggle button shows as active when the action's state equals its target, so the
    // id that lights up is the current state.
    for (const char* id : {"sql", "text", "json", "html", "xml", "css"}) {
        GtkWidget* probe = gtk_toggle_button_new();
        gtk_box_append(GTK_BOX(viewer), probe);
        // The target goes in before the name, so once the action is found there is already a value
        // to compare its state with.
        gtk_actionable_set_action_target_value(GTK_ACTIONABLE(probe), g_variant_new_string(id));
        gtk_actionable_set_action_name(GTK_ACTIONABLE(probe), "TextViewer.highlight");
        const bool on = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(probe));
        // Taken out before the result is returned, so the probes don't pile up in the viewer.
        gtk_box_remove(GTK_BOX(viewer), probe);
        if (on) return id;
    }
    return "?";
}

void activate(Viewer* viewer, const char* action, GVariant* parameter) {
    // Activation returns FALSE when no such action is found, so a wrong name fails the test and is
    // not ignored.
    EXPECT_TRUE(gtk_widget_activate_action_variant(GTK_WIDGET(viewer), action, parameter)) << action;
}

std::string language(Viewer* viewer) {
    // A buffer with no highlighting has a null language, which is returned as an empty string.
    GtkSourceLanguage* lang = gtk_source_buffer_get_language(GTK_SOURCE_BUFFER(buffer(viewer)));
    return lang ? gtk_source_language_get_id(lang) : "";
}

// Types at the cursor as the user would.
void type_at(Viewer* viewer, int offset, const char* text) {
    // The offset counts characters, not bytes. The insertion goes straight to the buffer and skips
    // key handling and the editable check, so the viewer has to deal with the change itself.
    GtkTextIter at;
    gtk_text_buffer_get_iter_at_offset(buffer(viewer), &at, offset);
    gtk_text_buffer_place_cursor(buffer(viewer), &at);
    gtk_text_buffer_insert_at_cursor(buffer(viewer), text, -1);
}

std::string run_import(Viewer* viewer, const std::string& path) {
    // Turns the asynchronous import into a plain call: start it, wait for the callback, then
    // collect the outcome with finish. An empty string means success; otherwise it is the error
    // message.
    Pending pending;
    corvane_interface_data_grid_cell_viewer_base_import(base(viewer), path.c_str(), Pending::done, &pending);
    EXPECT_TRUE(pending.wait());
    Error error;
    corvane_interface_data_grid_cell_viewer_base_import_finish(base(viewer), pending.result.get(), error.out());
    return error ? error->message : "";
}

}  // namespace

TEST(TextViewer, DetectsTheLanguageByItsPatterns) {
    auto viewer = text_viewer();
    // The state is "sql" before any text has been set.
    EXPECT_EQ(highlight(viewer.get()), "sql");
    struct Case { const char* text; const char* language; };
    // The results are those of pattern matching, not of a parser. A flat object over several lines
    // is json, a nested one matches css, and a compact one stays text. The doctype counts as html
    // only in lower case.
    const Case cases[] = {
        {"{\n  \"name\": \"corvane\",\n  \"size\": 3\n}", "json"},
        {"\n  <?xml version=\"1.0\"?><root/>", "xml"},
        {"<root><item/></root>", "text"},
        {"SELECT id, name FROM public.users WHERE id = 1;", "text"},
        {"plain words, nothing more", "text"},
        {"<!doctype html>\n<html><body/></html>", "html"},
        {"<html lang=\"en\"><body/></html>", "html"},
        {"<!DOCTYPE html>\n<html><body/></html>", "text"},
        {"body { color: red; }", "css"},
        {"{\n  \"outer\": {\"inner\": 1}\n}", "css"},
        {"{\"compact\": 1}", "text"},
    };
    // One viewer takes the cases in turn, so each also shows that the language of the case before
    // is dropped: the xml case is followed by one that must have none.
    for (const auto& c : cases) {
        corvane_interface_data_grid_text_viewer_set_text(viewer.get(), c.text);
        EXPECT_EQ(highlight(viewer.get()), c.language) << c.text;
        EXPECT_EQ(language(viewer.get()), std::string(c.language) == "text" ? "" : c.language) << c.text;
    }
}

TEST(TextViewer, ChosenLanguageHoldsUntilTheNextDisplay) {
    auto viewer = text_viewer();
    auto row = make_row({text_value("body { margin: 0 }")});
    corvane_interface_data_grid_cell_viewer_base_bind(base(viewer.get()), row.get(), 0);
    // The cell holds CSS, so "xml" can only come from the explicit choice. Running detection
    // afterwards looks at the text again and returns to css.
    activate(viewer.get(), "TextViewer.highlight", g_variant_new_string("xml"));
    EXPECT_EQ(highlight(viewer.get()), "xml");
    EXPECT_EQ(language(viewer.get()), "xml");
    activate(viewer.get(), "TextViewer.detection", nullptr);
    EXPECT_EQ(highlight(viewer.get()), "css");
    activate(viewer.get(), "TextViewer.highlight", g_variant_new_string("json"));
    // Binding the same cell once more counts as a new display, so the chosen json gives way to
    // detection.
    corvane_interface_data_grid_cell_viewer_base_bind(base(viewer.get()), row.get(), 0);
    EXPECT_EQ(highlight(viewer.get()), "css");
}

TEST(TextViewer, ShowsTheTextOfEveryKind) {
    auto viewer = text_viewer();
    // The byte e9 alone is not valid UTF-8, which GTK text buffers require. It is shown as U+FFFD,
    // whose UTF-8 bytes are ef bf bd.
    auto row = make_row({null_value(), typed_value(CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32, "42"),
                         text_value("caf\xe9 latin-1"), text_value("  padded  ")});
    const std::pair<int, std::string> cases[] = {
        {0, "(Null)"}, {1, "42"}, {2, "caf\xef\xbf\xbd latin-1"}, {3, "  padded  "}, {9, ""},
    };
    // Column 9 lies beyond the four cells of the row and shows as empty text.
    for (const auto& [column, text] : cases) {
        corvane_interface_data_grid_cell_viewer_base_bind(base(viewer.get()), row.get(), column);
        EXPECT_EQ(shown(viewer.get()), text) << column;
        // Loading a cell also changes the buffer, and that must not count as an edit by the user.
        EXPECT_FALSE(corvane_interface_data_grid_cell_viewer_base_get_dirty(base(viewer.get())));
    }
    CString property;
    g_object_get(viewer.get(), "text", property.out(), nullptr);
    // The last cell bound was column 9, so the property is empty.
    EXPECT_STREQ(property.get(), "");
    corvane_interface_data_grid_cell_viewer_base_bind(base(viewer.get()), row.get(), 3);
    g_object_get(viewer.get(), "text", property.out(), nullptr);
    // The property gives the text without the blanks around it, while the buffer above still shows
    // them. Code that needs the exact text can't take it from here.
    EXPECT_STREQ(property.get(), "padded");
}

TEST(TextViewer, EditsStoreTheTextExactlyAsTyped) {
    auto viewer = text_viewer();
    auto row = make_row({text_value("abc"), typed_value(CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32, "7")});
    // The log starts before the first bind, so a report caused by the loading alone would be seen.
    ChangedLog changed(viewer.get());
    corvane_interface_data_grid_cell_viewer_base_bind(base(viewer.get()), row.get(), 0);
    EXPECT_TRUE(changed.seen.empty());

    // Offset 3 is the end of "abc". The blank at the end must reach the row untrimmed, unlike in
    // the "text" property.
    type_at(viewer.get(), 3, " ");
    EXPECT_EQ(text_of(value_at(row.get(), 0).get()), "abc ");
    EXPECT_TRUE(corvane_interface_data_grid_cell_viewer_base_get_dirty(base(viewer.get())));
    type_at(viewer.get(), 0, "\n");
    EXPECT_EQ(text_of(value_at(row.get(), 0).get()), "\nabc ");
    // Two insertions give two reports, each with the row and the column.
    ASSERT_EQ(changed.seen.size(), 2u);
    EXPECT_EQ(changed.seen[1], std::make_pair(row.get(), 0));

    // Shown again (as the pane does after each change): the text and the cursor stay.
    corvane_interface_data_grid_cell_viewer_base_bind(base(viewer.get()), row.get(), 0);
    EXPECT_EQ(shown(viewer.get()), "\nabc ");
    GtkTextIter cursor;
    gtk_text_buffer_get_iter_at_mark(buffer(viewer.get()), &cursor, gtk_text_buffer_get_insert(buffer(viewer.get())));
    // The newline went in at offset 0, which left the cursor at 1. Filling the buffer again would
    // have moved it.
    EXPECT_EQ(gtk_text_iter_get_offset(&cursor), 1);
    EXPECT_FALSE(corvane_interface_data_grid_cell_viewer_base_get_dirty(base(viewer.get())));

    // A cell that is no text keeps its value and shows it again; nothing changed, nothing is reported.
    corvane_interface_data_grid_cell_viewer_base_bind(base(viewer.get()), row.get(), 1);
    // The insertion itself isn't blocked, so the viewer has to put "7" back. The checks follow at
    // once, with no turn of the main loop between.
    type_at(viewer.get(), 1, "9");
    EXPECT_EQ(text_of(value_at(row.get(), 1).get()), "7");
    EXPECT_EQ(shown(viewer.get()), "7");
    EXPECT_FALSE(corvane_interface_data_grid_cell_viewer_base_get_dirty(base(viewer.get())));
    EXPECT_EQ(changed.seen.size(), 2u);
}

// Keys typed over a NULL cell become the cell's text, and GTK has nothing to warn about: the viewer
// changes its buffer only once the buffer's own signal is over. Keys typed over a cell that takes no
// typing change nothing, with no warning either.
TEST(TextViewer, KeysTypedOverANullCellPrintNoWarning) {
    auto viewer = text_viewer();
    // Focus and real key events need the widget inside a window.
    Shown window(GTK_WIDGET(viewer.get()));
    GtkWidget* view = GTK_WIDGET(source_view(viewer.get()));
    ASSERT_TRUE(real_keys_available(view));
    auto row = make_row({null_value(), typed_value(CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32, "7")});
    ChangedLog changed(viewer.get());
    corvane_interface_data_grid_cell_viewer_base_bind(base(viewer.get()), row.get(), 0);
    // "(Null)" is only a placeholder in the buffer; the typed keys must replace it, not be added
    // to it.
    ASSERT_EQ(shown(viewer.get()), "(Null)");
    // Starts after the setup, so that only warnings raised from the typing onwards are counted.
    WarningWatch warnings;
    gtk_widget_grab_focus(view);
    type_real(view, "abc");
    // Key events are handled in the main loop, so the result is awaited.
    EXPECT_TRUE(spin_until([&] { return shown(viewer.get()) == "abc"; })) << shown(viewer.get());
    EXPECT_EQ(text_of(value_at(row.get(), 0).get()), "abc");
    EXPECT_FALSE(changed.seen.empty());
    GtkTextIter cursor;
    gtk_text_buffer_get_iter_at_mark(buffer(viewer.get()), &cursor, gtk_text_buffer_get_insert(buffer(viewer.get())));
    EXPECT_EQ(gtk_text_iter_get_offset(&cursor), 3) << "the caret follows the typing";

    // How many reports "abc" causes is left open, so the second half compares with this count and
    // not with a fixed number.
    const size_t reports = changed.seen.size();
    corvane_interface_data_grid_cell_viewer_base_bind(base(viewer.get()), row.get(), 1);
    gtk_widget_grab_focus(view);
    type_real(view, "9");
    // Tries a deletion as well as an insertion, since both change the buffer.
    send_real_key(view, GDK_KEY_BackSpace);
    // Nothing is expected to change, so there is no condition to wait for; the loop simply runs
    // for a while to let a late change show up.
    spin_for(50);
    EXPECT_EQ(shown(viewer.get()), "7");
    EXPECT_EQ(text_of(value_at(row.get(), 1).get()), "7");
    EXPECT_EQ(changed.seen.size(), reports) << "a number takes no typing here";
    const auto seen = warnings.seen();
    std::string all;
    for (const auto& line : seen) all += line + "\n";
    EXPECT_TRUE(seen.empty()) << all;
}

TEST(TextViewer, ImportFillsTextAndNullCellsWithTheFileAsItIs) {
    TempDir dir;
    // The CRLF has to arrive unchanged, so line endings must not be normalized on the way.
    const std::string content = "line one\r\nline two";
    write_file(dir.file("in.txt"), content);
    auto row = make_row({text_value("old"), null_value(), typed_value(CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32, "1"),
                         binary_value("xy")});
    auto viewer = text_viewer();
    Shown window(GTK_WIDGET(viewer.get()));
    ChangedLog changed(viewer.get());
    // Holding the old value keeps its address in use, so the later pointer comparison can't be
    // fooled by a new object at the same place.
    auto null_before = value_at(row.get(), 1);

    corvane_interface_data_grid_cell_viewer_base_bind(base(viewer.get()), row.get(), 0);
    EXPECT_EQ(run_import(viewer.get(), dir.file("in.txt")), "");
    EXPECT_EQ(text_of(value_at(row.get(), 0).get()), content);

    corvane_interface_data_grid_cell_viewer_base_bind(base(viewer.get()), row.get(), 1);
    EXPECT_EQ(run_import(viewer.get(), dir.file("in.txt")), "");
    auto filled = value_at(row.get(), 1);
    // A null value can't hold text, so the cell must get a new string value in place of the old
    // object.
    EXPECT_EQ(G_OBJECT_TYPE(filled.get()), CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_STRING);
    EXPECT_EQ(text_of(filled.get()), content);
    EXPECT_NE(filled.get(), null_before.get());

    // A number refuses the file in the user's words; a binary cell takes its bytes, as the viewer
    // saves a binary cell's bytes.
    corvane_interface_data_grid_cell_viewer_base_bind(base(viewer.get()), row.get(), 2);
    EXPECT_EQ(run_import(viewer.get(), dir.file("in.txt")), "The text viewer loads a file only into a text or a binary cell.");
    // The pointer must go back to normal after a refused import too, not only after a successful
    // one.
    EXPECT_EQ(window.cursor(), "default");
    corvane_interface_data_grid_cell_viewer_base_bind(base(viewer.get()), row.get(), 3);
    EXPECT_EQ(run_import(viewer.get(), dir.file("in.txt")), "");
    EXPECT_EQ(window.cursor(), "default");
    // Four imports but three reports: columns 0, 1 and 3. The refused one on column 2 adds none.
    ASSERT_EQ(changed.seen.size(), 3u);
    EXPECT_EQ(changed.seen[1], std::make_pair(row.get(), 1));
    EXPECT_EQ(changed.seen[2], std::make_pair(row.get(), 3));
}

TEST(TextViewer, TheEditorMenuOffersTheLanguages) {
    auto viewer = text_viewer();
    GMenuModel* extra = gtk_text_view_get_extra_menu(GTK_TEXT_VIEW(source_view(viewer.get())));
    ASSERT_NE(extra, nullptr);
    // The language section is looked for at the end, so other sections may come before it. An
    // empty menu gives -1 and stops at the next check.
    const int last = g_menu_model_get_n_items(extra) - 1;
    ASSERT_GE(last, 0);
    // g_menu_model_get_item_link returns a new reference or null, hence the adopt and the check
    // after it.
    auto section = adopt(g_menu_model_get_item_link(extra, last, G_MENU_LINK_SECTION));
    ASSERT_TRUE(section);
    CString label;
    ASSERT_TRUE(g_menu_model_get_item_attribute(section.get(), 0, G_MENU_ATTRIBUTE_LABEL, "s", label.out()));
    EXPECT_STREQ(label.get(), "Highlight language");
    auto languages = adopt(g_menu_model_get_item_link(section.get(), 0, G_MENU_LINK_SUBMENU));
    ASSERT_TRUE(languages);
    // The submenu has the detection item first and then a nested section with the fixed languages.
    ASSERT_EQ(g_menu_model_get_n_items(languages.get()), 2);
    CString action;
    g_menu_model_get_item_attribute(languages.get(), 0, G_MENU_ATTRIBUTE_ACTION, "s", action.out());
    EXPECT_STREQ(action.get(), "TextViewer.detection");
    g_menu_model_get_item_attribute(languages.get(), 1, G_MENU_ATTRIBUTE_LABEL, "s", label.out());
    EXPECT_STREQ(label.get(), "Built-in languages");
    auto builtin = adopt(g_menu_model_get_item_link(languages.get(), 1, G_MENU_LINK_SECTION));
    std::vector<std::string> items;
    // Each item is joined as label=target, for example "JSON=json", so one comparison covers the
    // names, the targets and their order. The targets are ids that highlight() probes; "sql", the
    // starting state, is not offered.
    for (int i = 0; i < g_menu_model_get_n_items(builtin.get()); i++) {
        CString text, target;
        g_menu_model_get_item_attribute(builtin.get(), i, G_MENU_ATTRIBUTE_LABEL, "s", text.out());
        g_menu_model_get_item_attribute(builtin.get(), i, G_MENU_ATTRIBUTE_TARGET, "s", target.out());
        items.push_back(std::string(text.get()) + "=" + target.get());
    }
    EXPECT_EQ(items, (std::vector<std::string>{"TEXT=text", "JSON=json", "HTML=html", "XML=xml", "CSS=css"}));
}
