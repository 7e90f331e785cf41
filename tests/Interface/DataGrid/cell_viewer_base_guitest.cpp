/*
 * Exercises the behaviour that cell viewers inherit, through a subclass that overrides nothing:
 * binding to a cell, exporting and importing files, setting NULL and reporting changes. Each test
 * builds a row, binds a viewer to one of its columns and then compares the file, the row's value
 * and the recorded "changed" signals. Export and import are asynchronous, so run() starts one,
 * waits for its callback and turns the finish call into an error text. An operation belongs to the
 * cell that was bound when it started, and only a value that was really replaced is reported.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "Interface/DataGrid/Viewers/cell_viewer_base.hpp"
#include "Interface/DataGrid/Viewers/text_viewer.hpp"
#include "tests/Interface/DataGrid/cell_test_support.hpp"

using namespace corvane;
using namespace corvane::test;
using namespace corvane::test::cells;

// The base class with nothing replaced.
struct TestPlainViewer {
    // The parent struct has to be the first member, since GObject casts the same pointer between
    // the two types.
    CorvaneInterfaceDataGridCellViewerBase parent_instance;
};
struct TestPlainViewerClass {
    CorvaneInterfaceDataGridCellViewerBaseClass parent_class;
};
// Defines test_plain_viewer_get_type(), which plain_viewer() uses, and expects the two init
// functions below by exactly these names.
G_DEFINE_TYPE(TestPlainViewer, test_plain_viewer, CORVANE_INTERFACE_DATA_GRID_TYPE_CELL_VIEWER_BASE)
static void test_plain_viewer_class_init(TestPlainViewerClass*) {}
static void test_plain_viewer_init(TestPlainViewer*) {}

namespace {

using Base = CorvaneInterfaceDataGridCellViewerBase;

Ref<Base> plain_viewer() {
    // A new widget starts with a floating reference; sinking makes it an owned one, which adopt
    // then hands to the Ref.
    return adopt(static_cast<Base*>(
        g_object_ref_sink(corvane_interface_data_grid_cell_viewer_base_construct(test_plain_viewer_get_type()))));
}

// Runs an export or import to its end; the error message, or "" on success.
std::string run(Base* viewer, bool export_, const std::string& path) {
    Pending pending;
    if (export_)
        corvane_interface_data_grid_cell_viewer_base_export(viewer, path.c_str(), Pending::done, &pending);
    else
        corvane_interface_data_grid_cell_viewer_base_import(viewer, path.c_str(), Pending::done, &pending);
    // Has to come before anything reads the result; it also keeps the Pending on this stack frame
    // alive until the callback has used it.
    EXPECT_TRUE(pending.wait());
    Error error;
    gboolean ok = export_ ? corvane_interface_data_grid_cell_viewer_base_export_finish(viewer, pending.result.get(), error.out())
                          : corvane_interface_data_grid_cell_viewer_base_import_finish(viewer, pending.result.get(), error.out());
    // Holds both finish functions to the GError convention: TRUE without an error, FALSE with one.
    EXPECT_EQ(bool(ok), !error);
    return error ? error->message : "";
}

}  // namespace

TEST(CellViewerBase, ExportAndImportKeepBytesExactly) {
    TempDir dir;
    // Leading and trailing blanks, CR LF, a tab and an empty last line would each reveal trimming
    // or line-end conversion on the way to the file.
    const std::string text = "  first line\r\nsecond\tline  \n\n";
    // The explicit length of 7 is needed because the string holds a zero byte, at which the
    // constructor would otherwise stop after four.
    const std::string bytes("\x89PNG\0\x01\xff", 7);
    auto row = make_row({text_value(text), binary_value(bytes)});
    auto viewer = plain_viewer();
    ChangedLog changed(viewer.get());

    corvane_interface_data_grid_cell_viewer_base_bind(viewer.get(), row.get(), 0);
    EXPECT_EQ(run(viewer.get(), true, dir.file("text.txt")), "");
    EXPECT_EQ(read_file(dir.file("text.txt")), text);
    corvane_interface_data_grid_cell_viewer_base_bind(viewer.get(), row.get(), 1);
    EXPECT_EQ(run(viewer.get(), true, dir.file("bytes.bin")), "");
    EXPECT_EQ(read_file(dir.file("bytes.bin")), bytes);
    // Exporting only reads the cell, so neither of the two exports may have reported a change.
    EXPECT_TRUE(changed.seen.empty());

    // Back in, crosswise: the text cell takes the binary file's bytes and the other way round.
    write_file(dir.file("in.txt"), "no line end");
    corvane_interface_data_grid_cell_viewer_base_bind(viewer.get(), row.get(), 0);
    EXPECT_EQ(run(viewer.get(), false, dir.file("in.txt")), "");
    EXPECT_EQ(text_of(value_at(row.get(), 0).get()), "no line end");
    corvane_interface_data_grid_cell_viewer_base_bind(viewer.get(), row.get(), 1);
    // Loads the file that the first export wrote, so the binary cell ends up holding the text's
    // bytes, line ends included.
    EXPECT_EQ(run(viewer.get(), false, dir.file("text.txt")), "");
    EXPECT_EQ(bytes_of(value_at(row.get(), 1).get()), text);
    // One report for each import, in the order they ran and with the column each one filled.
    ASSERT_EQ(changed.seen.size(), 2u);
    EXPECT_EQ(changed.seen[0], std::make_pair(row.get(), 0));
    EXPECT_EQ(changed.seen[1], std::make_pair(row.get(), 1));
}

TEST(CellViewerBase, OtherKindsAreRefusedAndLeftAlone) {
    TempDir dir;
    write_file(dir.file("in.txt"), "data");
    auto row = make_row({null_value(), typed_value(CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32, "42")});
    auto viewer = plain_viewer();
    // The window is there so that its cursor can be read after each operation; it has to be
    // "default" again even when the operation was refused.
    Shown shown(GTK_WIDGET(viewer.get()));
    ChangedLog changed(viewer.get());
    struct Case { int column; const char* import_message; };
    const Case cases[] = {
        {0, "A file can be loaded only into a text or a binary cell."},
        {1, "A file can be loaded only into a text or a binary cell."},
    };
    for (const auto& c : cases) {
        corvane_interface_data_grid_cell_viewer_base_bind(viewer.get(), row.get(), c.column);
        EXPECT_EQ(run(viewer.get(), true, dir.file("out.txt")), "Not supported");
        // The refusal comes before the file is created, so no empty file is left behind.
        EXPECT_FALSE(g_file_test(dir.file("out.txt").c_str(), G_FILE_TEST_EXISTS));
        EXPECT_EQ(shown.cursor(), "default");
        EXPECT_EQ(run(viewer.get(), false, dir.file("in.txt")), c.import_message);
    }
    // Both refused imports left their cells as they were: the NULL is still a NULL and the number
    // still reads 42.
    EXPECT_TRUE(corvane_providers_contracts_value_object_get_is_null(value_at(row.get(), 0).get()));
    EXPECT_EQ(text_of(value_at(row.get(), 1).get()), "42");
    EXPECT_TRUE(changed.seen.empty());
}

TEST(CellViewerBase, UnboundViewerDoesNothing) {
    TempDir dir;
    write_file(dir.file("in.txt"), "data");
    auto viewer = plain_viewer();
    ChangedLog changed(viewer.get());
    // With no cell bound, both operations finish successfully: run() gives "" and has checked that
    // finish returned TRUE. No file is written and nothing is reported.
    EXPECT_EQ(run(viewer.get(), true, dir.file("out.txt")), "");
    EXPECT_FALSE(g_file_test(dir.file("out.txt").c_str(), G_FILE_TEST_EXISTS));
    EXPECT_EQ(run(viewer.get(), false, dir.file("in.txt")), "");
    corvane_interface_data_grid_cell_viewer_base_dbnull(viewer.get());
    EXPECT_TRUE(changed.seen.empty());
}

TEST(CellViewerBase, DbNullReplacesTheValueAndReports) {
    TempDir dir;
    auto row = make_row({text_value("keep"), text_value("gone")});
    // Holds the old value object beyond its replacement, so that the test can show it was not
    // altered in place.
    auto before = value_at(row.get(), 1);
    auto viewer = plain_viewer();
    ChangedLog changed(viewer.get());
    corvane_interface_data_grid_cell_viewer_base_bind(viewer.get(), row.get(), 1);
    corvane_interface_data_grid_cell_viewer_base_dbnull(viewer.get());
    auto after = value_at(row.get(), 1);
    EXPECT_TRUE(CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_NULL(after.get()));
    EXPECT_EQ(text_of(before.get()), "gone");  // the old value object was replaced, not changed
    EXPECT_EQ(text_of(value_at(row.get(), 0).get()), "keep");
    ASSERT_EQ(changed.seen.size(), 1u);
    EXPECT_EQ(changed.seen[0], std::make_pair(row.get(), 1));
    // The cell is now NULL, and a NULL has no content to export, though the same column held text
    // before.
    EXPECT_EQ(run(viewer.get(), true, dir.file("out.txt")), "Not supported");
}

TEST(CellViewerBase, BindClearsDirtyAndOperationsKeepTheirCell) {
    TempDir dir;
    write_file(dir.file("in.txt"), "loaded");
    auto first = make_row({text_value("one")});
    auto second = make_row({text_value("two")});
    auto viewer = plain_viewer();
    ChangedLog changed(viewer.get());
    corvane_interface_data_grid_cell_viewer_base_bind(viewer.get(), first.get(), 0);
    corvane_interface_data_grid_cell_viewer_base_set_dirty(viewer.get(), TRUE);
    // Binding again to the very same cell is enough to clear the flag; the row and column need not
    // differ.
    corvane_interface_data_grid_cell_viewer_base_bind(viewer.get(), first.get(), 0);
    EXPECT_FALSE(corvane_interface_data_grid_cell_viewer_base_get_dirty(viewer.get()));

    // Bound elsewhere while the import runs: the cell it started on is filled and reported.
    Pending pending;
    corvane_interface_data_grid_cell_viewer_base_import(viewer.get(), dir.file("in.txt").c_str(), Pending::done, &pending);
    // Follows the import without running the main loop in between, so the rebinding is in place
    // before the test waits for the result.
    corvane_interface_data_grid_cell_viewer_base_bind(viewer.get(), second.get(), 0);
    ASSERT_TRUE(pending.wait());
    EXPECT_TRUE(corvane_interface_data_grid_cell_viewer_base_import_finish(viewer.get(), pending.result.get(), nullptr));
    EXPECT_EQ(text_of(value_at(first.get(), 0).get()), "loaded");
    EXPECT_EQ(text_of(value_at(second.get(), 0).get()), "two");
    ASSERT_EQ(changed.seen.size(), 1u);
    EXPECT_EQ(changed.seen[0].first, first.get());
}
