// A save on a full disk never costs the user the file they had: every writer of the user's files
// (the editor's SQL, the worksheet, the layout, the profiles, the settings, the snippets, a model
// and its pictures, a value saved to a file) writes a new file beside the old one and puts it in
// place only once it is whole; when it cannot, the old file stays byte for byte, nothing of the new
// one is left behind, and the reason comes back.
#include <gtest/gtest.h>
#include <adwaita.h>
#include <libpanel.h>
#include <fcntl.h>
#include <glib/gstdio.h>
#include <unistd.h>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Common/ref.hpp"
#include "Interface/Contracts/iview_executable.hpp"
#include "Interface/Contracts/work_view.hpp"
#include "Interface/Contracts/workspace_layout.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/IntelliSense/snippet_setting.hpp"
#include "Interface/Objects/Model/Exports/export.hpp"
#include "Interface/Objects/Model/Nodes/node.hpp"
#include "Interface/Objects/Model/diagram.hpp"
#include "Interface/Objects/Model/serialization.hpp"
#include "Interface/Objects/Query/query_view.hpp"
#include "Interface/Objects/worksheet.hpp"
#include "Providers/Contracts/server.hpp"
#include "Providers/Contracts/server_setting.hpp"
#include "Providers/Contracts/value_file_io.hpp"
#include "tests/Interface/shell_home.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/small_disk.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// Takes every byte the small disk has left.
void fill(const SmallDisk& disk) {
    // The filler goes on the same disk as the file under test, so the room it takes is room a save
    // can't get. Removing this one file gives it all back.
    const std::string filler = disk.file("filler");
    int fd = g_open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // A fatal gtest assertion returns from the function it stands in, which is why this helper
    // must return void.
    ASSERT_GE(fd, 0);
    std::string block(4096, 'x');
    // A short write still counts as progress and the loop goes on; it ends once write returns 0 or
    // -1.
    while (write(fd, block.data(), block.size()) > 0) {}
    // A refused block may still leave fewer than 4096 bytes free, enough for a small file to be
    // saved, so the rest is taken one byte at a time.
    while (write(fd, block.data(), 1) > 0) {}
    close(fd);
}

// A writer of the user's files: writes its file in `folder` (named `file`) with a content that
// differs with `round`; false with the reason when it could not.
struct Writer {
    const char* name;
    // Must match the name that the write function joins to the folder itself, because the test
    // reads the result back under this name.
    const char* file;
    // Round 0 makes the old file and round 1 its replacement. The two contents must differ, or the
    // test couldn't tell a kept file from a replaced one.
    std::function<bool(const std::string& folder, int round, GError** error)> write;
    bool gives_reason = true;  // its caller gets the error (the others log it themselves)
};

// Builds round + 1 rectangles side by side: round 0 has one at x = 20, round 1 has two at x = 20
// and x = 110, so the saved model differs between rounds.
Ref<CorvaneInterfaceModelDiagram> diagram_with(int round) {
    // A new widget starts with a floating reference; sinking it gives a real one, which adopt then
    // takes over without adding another.
    auto diagram = adopt(CORVANE_INTERFACE_MODEL_DIAGRAM(g_object_ref_sink(corvane_interface_model_diagram_new())));
    auto* nodes = corvane_interface_model_diagram_get_nodes(diagram.get());
    for (int i = 0; i <= round; i++) {
        auto node = adopt(corvane_interface_model_node_factory_model(CORVANE_INTERFACE_MODEL_NODE_KIND_RECTANGLE));
        corvane_interface_model_node_initialize(node.get(), corvane_interface_model_diagram_get_canvas(diagram.get()), 20 + 90 * i, 30);
        corvane_interface_model_node_set_width(node.get(), 60);
        corvane_interface_model_node_set_height(node.get(), 40);
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(nodes), node.get());
    }
    return diagram;
}

const std::vector<Writer>& writers() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The lambdas capture nothing and take all they need from their arguments.
    static const std::vector<Writer> all = {
        {"the editor's SQL", "small.sql", [](const std::string& folder, int round, GError** error) {
             auto* view = corvane_interface_editor_code_view_new();
             // The view is never put into a window, so this function owns the sunk reference and
             // drops it itself after the wait.
             g_object_ref_sink(view);
             // Round 0 gives 11 bytes and round 1 gives 9011, so the second save needs clearly
             // more room than the first.
             std::string text = "select " + std::to_string(round) + ";\n" + std::string(size_t(round) * 9000, '-') + "\n";
             gtk_text_buffer_set_text(GTK_TEXT_BUFFER(view->buffer), text.c_str(), -1);
             GError* failure = nullptr;
             bool done = false;
             // The callback is a plain C function pointer and can't capture, so the locals it
             // fills travel through the user data pointer.
             struct Wait { GError** failure; bool* done; } wait{&failure, &done};
             corvane_interface_editor_code_view_save(view, path_join(folder, "small.sql").c_str(), [](GObject* s, GAsyncResult* r, gpointer d) {
                 auto* w = static_cast<Wait*>(d);
                 // The error is stored before done is set, so the loop that waits for done finds
                 // the outcome complete.
                 corvane_interface_editor_code_view_save_finish(CORVANE_INTERFACE_EDITOR_CODE_VIEW(s), r, w->failure);
                 *w->done = true;
             }, &wait);
             spin_until([&] { return done; }, 10000);
             g_object_unref(view);
             // Ownership of the error passes to the caller here. The local pointer keeps its value
             // and is afterwards only compared with null, not read through.
             if (failure) g_propagate_error(error, failure);
             return done && !failure;
         }},
        {"the workspace layout", "layout.json", [](const std::string& folder, int round, GError** error) {
             auto layout = adopt(corvane_interface_contracts_workspace_layout_new());
             // One record in round 0 and 41 in round 1, titled "Query 0" to "Query 40".
             for (int i = 0; i <= round * 40; i++) {
                 auto record = adopt(corvane_interface_contracts_work_view_new());
                 corvane_interface_contracts_work_view_set_title(record.get(), ("Query " + std::to_string(i)).c_str());
                 gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_interface_contracts_workspace_layout_get_views(layout.get())),
                                             record.get());
             }
             return bool(corvane_interface_contracts_workspace_layout_save(layout.get(), path_join(folder, "layout.json").c_str(), error));
         }},
        {"the profiles", "servers.json", [](const std::string& folder, int round, GError** error) {
             auto tree = adopt(corvane_providers_contracts_server_setting_new());
             // The save below takes no path, so this load is what ties the tree to its file. In
             // round 0 there is no file yet, and a load error is ignored.
             corvane_providers_contracts_server_setting_load(tree.get(), path_join(folder, "servers.json").c_str(), nullptr);
             // Adds one server in round 0 and 31 in round 1, "Server 1.0" to "Server 1.30", on top
             // of whatever the load brought in.
             for (int i = 0; i < 1 + round * 30; i++) {
                 auto server = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
                 corvane_providers_contracts_server_set_title(server.get(), ("Server " + std::to_string(round) + "." + std::to_string(i)).c_str());
                 gee_collection_add(GEE_COLLECTION(corvane_providers_contracts_server_setting_get_servers(tree.get())), server.get());
             }
             return bool(corvane_providers_contracts_server_setting_save(tree.get(), error));
         }},
        {"the settings", "settings.json", [](const std::string& folder, int round, GError** error) {
             auto setting = adopt(corvane_brennic_contracts_setting_user_setting_new());
             corvane_brennic_contracts_setting_user_setting_load(setting.get(), path_join(folder, "settings.json").c_str(), nullptr);
             // Only this number changes, 2 in round 0 and 3 in round 1, so this writer tests a
             // replacement of nearly the same size.
             g_object_set(corvane_brennic_contracts_setting_user_setting_get_general(setting.get()), "window-state", round + 2, nullptr);
             return bool(corvane_brennic_contracts_setting_user_setting_save(setting.get(), error));
         }},
        {"the snippets", "snippets.json", [](const std::string& folder, int round, GError**) {
             // The set is given the folder, not a file path. Its save answers only true or false,
             // hence the unnamed error parameter and the false for gives_reason at the end of this
             // entry.
             auto snippets = adopt(corvane_interface_intelli_sense_snippet_setting_new(folder.c_str()));
             corvane_interface_intelli_sense_snippet_setting_load(snippets.get(), nullptr);
             GListStore* model = corvane_interface_intelli_sense_snippet_setting_get_model(snippets.get());
             // Round 1 differs by having one snippet fewer. The count is checked first because an
             // empty store has no position 0 to remove.
             if (round > 0 && g_list_model_get_n_items(G_LIST_MODEL(model)) > 0) g_list_store_remove(model, 0);
             bool ok = corvane_interface_intelli_sense_snippet_setting_save(snippets.get());
             spin_for(50);  // the set's own save of the change, from the main loop
             return ok;
         }, false},
        {"a model file", "model.cvn", [](const std::string& folder, int round, GError** error) {
             auto diagram = diagram_with(round);
             // The result is kept in a variable because the diagram still has to be closed after
             // the save, whether or not that worked.
             bool ok = model::diagram_save(diagram.get(), path_join(folder, "model.cvn").c_str(), error);
             corvane_interface_model_diagram_close(diagram.get());
             return ok;
         }},
        {"a model document", "content.json", [](const std::string& folder, int round, GError** error) {
             auto diagram = diagram_with(round);
             return bool(corvane_interface_model_serialization_save(diagram.get(), path_join(folder, "content.json").c_str(), error));
         }},
        {"a model picture", "model.png", [](const std::string& folder, int round, GError** error) {
             auto diagram = diagram_with(round);
             // The export works on the diagram's canvas. It is declared after the diagram and so
             // is destroyed before it.
             auto out = adopt(corvane_interface_model_export_new(corvane_interface_model_diagram_get_canvas(diagram.get())));
             return bool(corvane_interface_model_export_to_png(out.get(), path_join(folder, "model.png").c_str(), FALSE, error));
         }},
        {"a value saved to a file", "value.bin", [](const std::string& folder, int round, GError** error) {
             // Round 0 writes 16 bytes of 'a', round 1 writes 20016 bytes of 'b'.
             std::string bytes(size_t(16 + round * 20000), char('a' + round));
             auto data = Bytes(g_bytes_new(bytes.data(), bytes.size()));
             auto source = adopt(G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr)));
             GError* failure = nullptr;
             bool done = false;
             struct Wait { GError** failure; bool* done; } wait{&failure, &done};
             // Only the address matters: the start and the finish of the operation must be given
             // the same tag. Being static, it can be used in the callback without a capture.
             static int tag;
             values::save_file_async(source.get(), path_join(folder, "value.bin").c_str(), data.get(), &tag, [](GObject* s, GAsyncResult* r, gpointer d) {
                 auto* w = static_cast<Wait*>(d);
                 values::file_operation_finish(s, r, &tag, w->failure);
                 *w->done = true;
             }, &wait);
             spin_until([&] { return done; }, 10000);
             if (failure) g_propagate_error(error, failure);
             return done && !failure;
         }},
    };
    return all;
}

}  // namespace

// Each writer goes through three saves: round 0 with room, round 1 on the full disk, which must
// fail and change nothing, and round 1 once more after the filler is gone, which must succeed.
TEST(KeptWork, EveryWriterKeepsTheOldFileWholeOnAFullDisk) {
    for (const Writer& writer : writers()) {
        SCOPED_TRACE(writer.name);
        // Declared inside the loop, so every writer starts on a disk of its own, without files or
        // filler from the writer before.
        SmallDisk disk(64);
        // The skip returns from the whole test, not just from this turn of the loop.
        if (!disk.ready()) GTEST_SKIP() << "no right to mount a small file system here";
        const std::string target = disk.file(writer.file);
        Error error;
        ASSERT_TRUE(writer.write(disk.path(), 0, error.out())) << (error ? error->message : "");
        const std::string old = read_file(target);
        ASSERT_FALSE(old.empty());
        // Listed before the filler exists, which is why the filler is taken out of the later list
        // before the two are compared.
        auto before = files_in(disk.path());

        fill(disk);
        // GLib expects an empty error location on entry, so the holder is cleared before each
        // reuse.
        error.reset();
        EXPECT_FALSE(writer.write(disk.path(), 1, error.out()));
        if (writer.gives_reason) {
            // Fatal, because the next check reads the message through this error.
            ASSERT_TRUE(error);
            EXPECT_NE(std::string(error->message).find("No space left on device"), std::string::npos) << error->message;
        }
        EXPECT_EQ(read_file(target), old);
        auto after = files_in(disk.path());
        after.erase(std::remove(after.begin(), after.end(), "filler"), after.end());
        EXPECT_EQ(after, before) << "the new file is left behind";

        // With room again, the same writer replaces the file.
        g_remove(disk.file("filler").c_str());
        error.reset();
        EXPECT_TRUE(writer.write(disk.path(), 1, error.out())) << (error ? error->message : "");
        // The old file came from round 0, so different bytes show that the round 1 content has
        // really taken its place.
        EXPECT_NE(read_file(target), old);
    }
}

// A worksheet bound to a file, saved while its disk is full: the error box says why, the file on
// disk keeps its bytes, and the page keeps its text and its modified mark.
TEST(KeptWork, AWorksheetSavedOnAFullDiskKeepsItsFileAndSaysWhy) {
    SmallDisk disk(64);
    if (!disk.ready()) GTEST_SKIP() << "no right to mount a small file system here";
    const std::string file = disk.file("small.sql");
    write_file(file, "select 'the saved text of 34 b';\n");
    const std::string old = read_file(file);
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    gtk_window_set_default_size(window, 800, 600);
    auto* view = corvane_interface_objects_query_view_new();
    gtk_window_set_child(window, GTK_WIDGET(view));
    gtk_window_present(window);
    corvane_interface_objects_query_view_set_filename(view, file.c_str());
    auto* editor = corvane_interface_contracts_iview_executable_get_view_editor(CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(view));
    // Reads the whole buffer afresh on each call. GTK returns a newly allocated string, which is
    // copied and then freed by its holder.
    auto text = [&] {
        GtkTextIter a, b;
        gtk_text_buffer_get_bounds(GTK_TEXT_BUFFER(editor->buffer), &a, &b);
        CString t(gtk_text_buffer_get_text(GTK_TEXT_BUFFER(editor->buffer), &a, &b, FALSE));
        return std::string(t.get());
    };
    // The edit must wait until the file's text has arrived; otherwise the load could still replace
    // it.
    ASSERT_TRUE(spin_until([&] { return text() == old; }));
    const std::string edited = old + "select 'one line more';\n";
    gtk_text_buffer_set_text(GTK_TEXT_BUFFER(editor->buffer), edited.c_str(), -1);
    // Checked before the save, so that finding the mark again at the end proves the failed save
    // left it alone.
    ASSERT_TRUE(panel_widget_get_modified(PANEL_WIDGET(view)));

    fill(disk);
    bool done = false;
    // The callback only notes that the save has ended and ignores its result; the failure is
    // checked through the box the user sees.
    corvane_interface_objects_worksheet_save(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view), [](GObject*, GAsyncResult*, gpointer d) {
        *static_cast<bool*>(d) = true;
    }, &done);
    ASSERT_TRUE(spin_until([&] { return done; }, 10000));
    AdwMessageDialog* box = nullptr;
    // The box is awaited separately from the end of the save. If none appears the assertion stops
    // the test, so the null pointer is never used below.
    ASSERT_TRUE(spin_until([&] {
        for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG)) box = ADW_MESSAGE_DIALOG(w);
        return box != nullptr;
    }));
    EXPECT_NE(std::string(adw_message_dialog_get_heading(box)).find("No space left on device"), std::string::npos)
        << adw_message_dialog_get_heading(box);
    gtk_window_destroy(GTK_WINDOW(box));
    EXPECT_EQ(read_file(file), old);
    EXPECT_EQ(text(), edited);
    EXPECT_TRUE(panel_widget_get_modified(PANEL_WIDGET(view)));
    auto left = files_in(disk.path());
    // The filler is still on the disk here, so exactly these two names mean that no partly written
    // file stayed behind.
    EXPECT_EQ(left, (std::vector<std::string>{"filler", "small.sql"}));
    gtk_window_destroy(window);
    // Lets the main loop handle what closing the window left queued while the disk object still
    // exists.
    spin_for(50);
}
