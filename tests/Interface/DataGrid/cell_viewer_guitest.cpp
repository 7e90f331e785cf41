/*
 * Drives the whole pane around the cell viewers: its toolbar buttons, the stack with the image and
 * text viewers, the file dialogs and the alerts for failures. Tests find the buttons by tooltip
 * and click them, while a Chooser answers the file dialogs with a path, a dismissal or an error.
 * The outcome is then read from the row, from the text on screen, from the "changed" signals and
 * from the alerts and log. A pane has to be bound to a row and column before its buttons act on a
 * value, and which viewer is active decides the kind of value an import puts into a NULL cell.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtksourceview/gtksource.h>

#include "Interface/DataGrid/Viewers/cell_viewer.hpp"
#include "Interface/DataGrid/Viewers/icell_viewer.hpp"
#include "Interface/DataGrid/viewer_services.hpp"
#include "Interface/Editor/code_view.hpp"
#include "tests/Interface/DataGrid/cell_test_support.hpp"

using namespace corvane;
using namespace corvane::test;
using namespace corvane::test::cells;
namespace viewers = corvane::quillet::viewers;

namespace {

using Pane = CorvaneInterfaceDataGridCellViewer;

// The Ref lets the pane outlive the window some tests put it in: those tests declare the pane
// first, so the window is destroyed before it.
Ref<Pane> pane() { return adopt(static_cast<Pane*>(g_object_ref_sink(corvane_interface_data_grid_cell_viewer_new()))); }

// Looks only at the pane's direct children and gives null when none of them is a stack.
GtkStack* stack_of(Pane* p) {
    for (GtkWidget* w = gtk_widget_get_first_child(GTK_WIDGET(p)); w; w = gtk_widget_get_next_sibling(w))
        if (GTK_IS_STACK(w)) return GTK_STACK(w);
    return nullptr;
}

GtkWidget* button_with_tooltip(Pane* p, const char* tooltip) {
    // Relies on the toolbar being the pane's first child; a widget placed before it would make
    // every button lookup fail.
    GtkWidget* toolbar = gtk_widget_get_first_child(GTK_WIDGET(p));
    for (GtkWidget* b = gtk_widget_get_first_child(toolbar); b; b = gtk_widget_get_next_sibling(b))
        if (g_strcmp0(gtk_widget_get_tooltip_text(b), tooltip) == 0) return b;
    return nullptr;
}
// Emits the signal directly, so no pointer event is needed and the handlers have run by the time
// it returns. The assertion ends only this helper, not the calling test, when the button is
// missing.
void click(Pane* p, const char* tooltip) {
    GtkWidget* button = button_with_tooltip(p, tooltip);
    ASSERT_NE(button, nullptr) << tooltip;
    g_signal_emit_by_name(button, "clicked");
}

std::string shown_text(Pane* p) {
    // Reads the page named "text" whether or not it is the visible one, so it also tells what a
    // hidden text viewer holds.
    GtkWidget* viewer = gtk_stack_get_child_by_name(stack_of(p), "text");
    for (GtkWidget* w = gtk_widget_get_first_child(viewer); w; w = gtk_widget_get_next_sibling(w)) {
        if (!CORVANE_INTERFACE_EDITOR_IS_CODE_VIEW(w)) continue;
        GtkTextBuffer* buffer = GTK_TEXT_BUFFER(CORVANE_INTERFACE_EDITOR_CODE_VIEW(w)->buffer);
        GtkTextIter start, end;
        gtk_text_buffer_get_bounds(buffer, &start, &end);
        CString text(gtk_text_buffer_get_text(buffer, &start, &end, FALSE));
        return text.get();
    }
    // Not an empty string, so that a viewer without a code view can't pass for one that shows
    // empty text.
    return "?";
}

// Answers the file dialogs in the user's place and remembers what they asked.
struct Chooser {
    std::vector<viewers::FileRequest> asked;
    std::string path;             // the file chosen; "" dismisses the dialog
    std::string failure;          // the dialog's own failure, when set
    Chooser() {
        // Replaces the chooser for the whole process and answers within the call itself, so a
        // click has its file, dismissal or error without waiting for a dialog.
        viewers::set_file_chooser([this](const viewers::FileRequest& request, viewers::FileChosen done) {
            asked.push_back(request);
            // A failure takes precedence over a path. Both callback arguments null means that the
            // user dismissed the dialog.
            if (!failure.empty()) {
                Error error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, failure.c_str()));
                done(nullptr, error.get());
            } else if (path.empty()) {
                done(nullptr, nullptr);
            } else {
                // The file reference is dropped when this block ends, so whoever needs the file
                // after the callback has to take a reference.
                auto file = adopt(g_file_new_for_path(path.c_str()));
                done(file.get(), nullptr);
            }
        });
    }
    // The installed function captures this object, so it has to be removed before the object goes
    // away.
    ~Chooser() { viewers::set_file_chooser({}); }
};

std::string filter_name(const Ref<GtkFileFilter>& f) { return str_or(gtk_file_filter_get_name(f.get())); }

}  // namespace

TEST(CellViewer, StartsOnTheImageViewerWithIconOnlyButtons) {
    auto p = pane();
    EXPECT_STREQ(corvane_interface_data_grid_cell_viewer_get_active(p.get()), "image");
    EXPECT_EQ(gtk_orientable_get_orientation(GTK_ORIENTABLE(p.get())), GTK_ORIENTATION_HORIZONTAL);
    GtkStack* stack = stack_of(p.get());
    ASSERT_NE(stack, nullptr);
    std::vector<std::string> pages;
    for (GtkWidget* w = gtk_widget_get_first_child(GTK_WIDGET(stack)); w; w = gtk_widget_get_next_sibling(w)) {
        // Each page has to implement the viewer interface, since the pane talks to its pages
        // through it.
        EXPECT_TRUE(CORVANE_INTERFACE_DATA_GRID_IS_ICELL_VIEWER(w));
        pages.push_back(gtk_widget_get_name(w));
    }
    // The comparison covers the order too: image comes first and is the page the pane starts on.
    EXPECT_EQ(pages, (std::vector<std::string>{"image", "text"}));
    for (const char* tooltip : {"Export to the file", "Import from the file", "Set value as DBNull"}) {
        GtkWidget* button = button_with_tooltip(p.get(), tooltip);
        ASSERT_NE(button, nullptr) << tooltip;
        GtkWidget* content = gtk_button_get_child(GTK_BUTTON(button));
        GtkWidget* image = gtk_widget_get_first_child(content);
        ASSERT_TRUE(GTK_IS_IMAGE(image));
        EXPECT_EQ(gtk_image_get_icon_size(GTK_IMAGE(image)), GTK_ICON_SIZE_LARGE);
        // The label is still there as the last child and is only hidden, so the check is on its
        // visibility and not on its absence.
        GtkWidget* label = gtk_widget_get_last_child(content);
        ASSERT_TRUE(GTK_IS_LABEL(label));
        EXPECT_FALSE(gtk_widget_get_visible(label)) << tooltip;
    }
}

TEST(CellViewer, ChoosingAViewerAndHiding) {
    auto p = pane();
    // Counts "notify::active": choosing "text" makes it 1, "hide" makes it 2 and going back to
    // "image" makes it 3.
    int notified = 0;
    g_signal_connect(p.get(), "notify::active", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer data) {
        ++*static_cast<int*>(data);
    }), &notified);
    auto row = make_row({text_value("hello"), binary_value(still_png())});

    // Bound before any choice: the image viewer takes the cell.
    corvane_interface_data_grid_cell_viewer_bind(p.get(), row.get(), 1);
    corvane_interface_data_grid_cell_viewer_set_active(p.get(), "text");
    EXPECT_STREQ(corvane_interface_data_grid_cell_viewer_get_active(p.get()), "text");
    // The viewer chosen shows the cell the pane shows (never one it was bound to before, nor none).
    auto held = adopt(corvane_providers_contracts_row_model_get_value_at(row.get(), 1));
    // A binary value has a text form of its own; the text viewer must show exactly that for the
    // PNG cell.
    CString held_text(corvane_providers_contracts_value_object_to_string(held.get()));
    EXPECT_EQ(shown_text(p.get()), held_text.get());
    corvane_interface_data_grid_cell_viewer_bind(p.get(), row.get(), 0);
    EXPECT_EQ(shown_text(p.get()), "hello");

    // "hide" is a request to the owner and not a viewer: it is notified like a choice, but the
    // active name stays "text".
    corvane_interface_data_grid_cell_viewer_set_active(p.get(), "hide");
    // g_object_get hands out a copy of the string, which the CString frees.
    CString active;
    g_object_get(p.get(), "active", active.out(), nullptr);
    EXPECT_STREQ(active.get(), "text");
    EXPECT_EQ(notified, 2);
    g_object_set(p.get(), "active", "image", nullptr);
    EXPECT_STREQ(corvane_interface_data_grid_cell_viewer_get_active(p.get()), "image");
    EXPECT_EQ(notified, 3);
}

TEST(CellViewer, ForwardsChangesThenShowsTheStoredValue) {
    auto p = pane();
    Shown window(GTK_WIDGET(p.get()));
    auto row = make_row({text_value("before")});
    corvane_interface_data_grid_cell_viewer_set_active(p.get(), "text");
    corvane_interface_data_grid_cell_viewer_bind(p.get(), row.get(), 0);

    // The owner sees the new value while handling the report; the viewer shows it afterwards.
    std::vector<std::string> seen_by_owner;
    std::string shown_meanwhile;
    // A lambda that captures can't become a C callback, so what the handler needs travels through
    // this struct. It must live as long as the handler can be called.
    struct Probe { Pane* pane; CorvaneProvidersContractsRowModel* row; std::vector<std::string>* seen; std::string* shown; } probe{
        p.get(), row.get(), &seen_by_owner, &shown_meanwhile};
    g_signal_connect(p.get(), "changed", G_CALLBACK(+[](Pane* pane, CorvaneProvidersContractsRowModel* r, gint column,
                                                         gpointer data) {
        auto* pr = static_cast<Probe*>(data);
        EXPECT_EQ(r, pr->row);
        EXPECT_EQ(column, 0);
        pr->seen->push_back(text_of(value_at(r, column).get()));
        *pr->shown = shown_text(pane);
    }), &probe);
    // No wait is needed afterwards: setting NULL, the report to the owner and the refresh of the
    // viewer all happen within the click.
    click(p.get(), "Set value as DBNull");
    EXPECT_EQ(seen_by_owner, (std::vector<std::string>{""}));
    EXPECT_TRUE(CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_NULL(value_at(row.get(), 0).get()));
    // Together with the checks around it this fixes the order: the row gets the NULL, then the
    // owner is told while the viewer still shows "before", and only then does the viewer change to
    // "(Null)".
    EXPECT_EQ(shown_meanwhile, "before");
    EXPECT_EQ(shown_text(p.get()), "(Null)");
}

TEST(CellViewer, ExportAndImportRoundTrip) {
    TempDir dir;
    Chooser chooser;
    auto p = pane();
    Shown window(GTK_WIDGET(p.get()));
    ChangedLog changed(p.get());
    // The blanks at both ends and the CR LF would show any trimming or conversion on the way out
    // and back in.
    const std::string text = "  exported as it is \r\n";
    auto row = make_row({text_value(text), null_value()});
    corvane_interface_data_grid_cell_viewer_set_active(p.get(), "text");
    corvane_interface_data_grid_cell_viewer_bind(p.get(), row.get(), 0);

    chooser.path = dir.file("out.txt");
    click(p.get(), "Export to the file");
    // The file appears before its bytes are written: wait for the whole text (a busy machine may take long).
    spin_until([&] { return g_file_test(chooser.path.c_str(), G_FILE_TEST_EXISTS) && read_file(chooser.path) == text; }, 20000);
    EXPECT_EQ(read_file(chooser.path), text);
    ASSERT_EQ(chooser.asked.size(), 1u);
    // Refers into the vector of requests, so it must not be used after the next click: another
    // request may move the elements.
    const auto& saving = chooser.asked[0];
    EXPECT_TRUE(saving.save);
    EXPECT_EQ(saving.title, "Export data to file");
    EXPECT_EQ(saving.accept_label, "Save");
    ASSERT_EQ(saving.filters.size(), 1u);
    EXPECT_EQ(filter_name(saving.filters[0]), "All files");
    EXPECT_EQ(saving.default_filter, saving.filters[0]);
    ASSERT_TRUE(saving.initial_folder);

    // Into the NULL cell through the text viewer: a new text value with the file's bytes.
    corvane_interface_data_grid_cell_viewer_bind(p.get(), row.get(), 1);
    // The chooser still holds the path of the export, so this reads back the file written above.
    click(p.get(), "Import from the file");
    ASSERT_TRUE(spin_until([&] { return !changed.seen.empty(); }));
    ASSERT_EQ(chooser.asked.size(), 2u);
    EXPECT_FALSE(chooser.asked[1].save);
    EXPECT_EQ(chooser.asked[1].title, "Import data from file");
    EXPECT_EQ(chooser.asked[1].accept_label, "Import");
    ASSERT_EQ(chooser.asked[1].filters.size(), 1u);
    EXPECT_EQ(filter_name(chooser.asked[1].filters[0]), "All files");
    auto filled = value_at(row.get(), 1);
    // The NULL cell had no type to follow, so the text viewer decides: the new value is a string,
    // while the image viewer makes a binary one further down.
    EXPECT_EQ(G_OBJECT_TYPE(filled.get()), CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_STRING);
    EXPECT_EQ(text_of(filled.get()), text);
    EXPECT_EQ(changed.seen[0], std::make_pair(row.get(), 1));
    EXPECT_EQ(shown_text(p.get()), text);
    EXPECT_TRUE(alerts().empty());

    // Through the image viewer, a NULL cell gets a binary value.
    click(p.get(), "Set value as DBNull");
    corvane_interface_data_grid_cell_viewer_set_active(p.get(), "image");
    corvane_interface_data_grid_cell_viewer_bind(p.get(), row.get(), 1);
    // The log already holds earlier reports, so the wait below is for it to grow and not for it to
    // be non-empty.
    const size_t before = changed.seen.size();
    click(p.get(), "Import from the file");
    ASSERT_TRUE(spin_until([&] { return changed.seen.size() > before; }));
    EXPECT_EQ(G_OBJECT_TYPE(value_at(row.get(), 1).get()), CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_BINARY);
    EXPECT_EQ(bytes_of(value_at(row.get(), 1).get()), text);
}

TEST(CellViewer, FailuresAreShownAndLogged) {
    TempDir dir;
    Chooser chooser;
    auto p = pane();
    Shown window(GTK_WIDGET(p.get()));
    // Column 0 is NULL, column 1 a number and column 2 a text; the cases below pick the one that
    // makes their operation fail, or succeed up to the file itself.
    auto row = make_row({null_value(), typed_value(CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32, "5"), text_value("t")});
    write_file(dir.file("in.txt"), "data");
    corvane_interface_data_grid_cell_viewer_set_active(p.get(), "text");
    corvane_interface_data_grid_cell_viewer_bind(p.get(), row.get(), 0);

    struct Case { const char* button; int column; std::string path; std::string failure; std::string message; };
    // Covers three sources of failure: a cell the operation refuses, an error from the dialog
    // itself and a file that can't be created. The last message gives only the beginning, because
    // the system's error text follows it and is checked separately.
    const Case cases[] = {
        {"Export to the file", 0, dir.file("null.txt"), "", "Failed to export data to file: Not supported"},
        {"Import from the file", 1, dir.file("in.txt"), "",
         "Failed to import data from file: The text viewer loads a file only into a text or a binary cell."},
        {"Export to the file", 0, "", "portal broke", "Failed to export data to file: portal broke"},
        {"Import from the file", 0, "", "portal broke", "Failed to import data from file: portal broke"},
        {"Export to the file", 2, dir.file("missing/dir/out.txt"), "", "Failed to export data to file: "},
    };
    for (const auto& c : cases) {
        // A new probe for each case, so a line logged by an earlier case can't satisfy this one.
        MainLogProbe log;
        chooser.path = c.path;
        chooser.failure = c.failure;
        corvane_interface_data_grid_cell_viewer_bind(p.get(), row.get(), c.column);
        click(p.get(), c.button);
        const std::string heading = wait_alert_heading();
        // Compares only as much of the heading as the case gives; when no alert came, the empty
        // heading fails here instead of throwing.
        EXPECT_EQ(heading.substr(0, c.message.size()), c.message);
        if (c.column == 2) {
            EXPECT_NE(heading.find("No such file"), std::string::npos) << heading;
        }
        EXPECT_TRUE(log.has(heading)) << heading;
        EXPECT_EQ(window.cursor(), "default");
        // Without this the next case would find the old alert and read its heading at once.
        close_alerts();
    }
    // The dialog did hand over a path for the NULL cell, but the refusal came before the file was
    // created.
    EXPECT_FALSE(g_file_test(dir.file("null.txt").c_str(), G_FILE_TEST_EXISTS));
    EXPECT_EQ(text_of(value_at(row.get(), 1).get()), "5");
}

TEST(CellViewer, DismissedDialogsAndAnUnboundPaneChangeNothing) {
    TempDir dir;
    Chooser chooser;
    auto p = pane();
    Shown window(GTK_WIDGET(p.get()));
    ChangedLog changed(p.get());
    // The chooser has no path yet, so both file buttons end in a dismissal. The DBNull button asks
    // for nothing.
    for (const char* button : {"Export to the file", "Import from the file", "Set value as DBNull"}) click(p.get(), button);
    chooser.path = dir.file("never.txt");
    for (const char* button : {"Export to the file", "Import from the file"}) click(p.get(), button);
    // There is no event to wait for when nothing should happen, so this gives a stray operation
    // time to show itself.
    spin_for(100);
    // Two requests from the first loop and two from the second: the dialog is opened even though
    // the pane is not bound, and the chosen file is then left alone.
    EXPECT_EQ(chooser.asked.size(), 4u);
    EXPECT_FALSE(g_file_test(chooser.path.c_str(), G_FILE_TEST_EXISTS));
    EXPECT_TRUE(changed.seen.empty());
    EXPECT_TRUE(alerts().empty());
}
