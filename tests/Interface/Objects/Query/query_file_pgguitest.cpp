// The SQL worksheet's script file: binding, the questions about changes made by other programs,
// saving, the "Load" command, auto-save backups and their restore, and reformatting.
#include "tests/Interface/Objects/Query/query_view_support.hpp"

#include <regex>
#include <glib/gstdio.h>
#include "Interface/Contracts/irecoverable.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// Gives the modification time in nanoseconds, or -1 when the file cannot be read by stat. The
// seconds are widened to 64 bits before the multiplication, so 2 s and 5 ns become 2000000005. The
// nanosecond part matters because two writes within one second would otherwise look the same.
gint64 mtime_of(const std::string& path) {
    GStatBuf st;
    return g_stat(path.c_str(), &st) == 0 ? gint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec : -1;
}

// Starts the save and runs the main loop until its callback fires. The callback ignores the
// result, so this reports that the save ended, not that it succeeded: callers check the file and
// the dirty flag themselves. It suits only saves that ask nothing, since nobody answers a dialog
// during the wait.
void wait_save(View* view) {
    bool done = false;
    corvane_interface_contracts_ide_iworksheet_save(sheet(view), [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; },
                                                    &done);
    ASSERT_TRUE(spin_until([&] { return done; }));
}

std::string backup(View* view, const std::string& folder) {
    // The marker means "no answer yet". It cannot be the empty string, because that is the answer
    // for a backup that could not be made, and the wait below would then never end for it.
    std::string out = "(none)";
    corvane_interface_contracts_irecoverable_backup(
        CORVANE_INTERFACE_CONTRACTS_IRECOVERABLE(view), folder.c_str(),
        [](GObject* source, GAsyncResult* result, gpointer d) {
            // The finish call has to yield a string even on failure, since a std::string cannot be
            // assigned from null.
            CString path(corvane_interface_contracts_irecoverable_backup_finish(CORVANE_INTERFACE_CONTRACTS_IRECOVERABLE(source), result));
            *static_cast<std::string*>(d) = path.get();
        },
        &out);
    EXPECT_TRUE(spin_until([&] { return out != "(none)"; }));
    return out;
}

int restore(View* view, const std::string& path, bool dirty) {
    // -1 marks a pending restore; the finish function's answer, 0 or 1 in the tests below,
    // overwrites it and ends the wait.
    int out = -1;
    corvane_interface_contracts_irecoverable_restore(
        CORVANE_INTERFACE_CONTRACTS_IRECOVERABLE(view), path.c_str(), dirty,
        [](GObject* source, GAsyncResult* result, gpointer d) {
            *static_cast<int*>(d) = corvane_interface_contracts_irecoverable_restore_finish(CORVANE_INTERFACE_CONTRACTS_IRECOVERABLE(source), result);
        },
        &out);
    EXPECT_TRUE(spin_until([&] { return out != -1; }));
    return out;
}

// Writes `data` into the existing file itself, as programs that do not replace files do.
void write_in_place(const std::string& path, const std::string& data) {
    // Mode "w" truncates the file but keeps the same inode, so a watcher meets changed contents
    // and not a new file under the old name.
    FILE* out = fopen(path.c_str(), "w");
    ASSERT_TRUE(out);
    fwrite(data.data(), 1, data.size(), out);
    // Closing flushes the buffered bytes; until then another reader may find the file empty.
    fclose(out);
}

// Binds the worksheet to `path` and waits for the file's text.
void bind_to(QueryFixture& f, const std::string& path) {
    // The text is read before binding, so the wait compares the editor with what was on disk at
    // that moment. If the editor already holds the same text, the wait ends at once.
    std::string content = read_file(path);
    corvane_interface_objects_query_view_set_filename(f.view, path.c_str());
    ASSERT_TRUE(spin_until([&] { return f.text() == content; }));
}

}  // namespace

// One worksheet goes through all the steps, and each step relies on the state the one before it
// left: clean after loading, then edited, renamed and finally without its file. Moving a step
// changes which question the worksheet asks.
TEST(QueryFile, BindingLoadsTitlesAndWatches) {
    QueryFixture f;
    TempDir dir;
    std::string path = dir.file("report.sql");
    write_file(path, "SELECT 1;\n");
    int notified = 0;
    // The swapped connection hands the counter to the handler as its first argument, and the unary
    // plus turns the lambda into the plain function pointer that G_CALLBACK can cast.
    g_signal_connect_swapped(f.view, "notify::filename", G_CALLBACK(+[](int* n) { (*n)++; }), &notified);
    bind_to(f, path);
    EXPECT_EQ(notified, 1);
    EXPECT_STREQ(corvane_interface_objects_query_view_get_filename(f.view), path.c_str());
    EXPECT_STREQ(panel_widget_get_title(PANEL_WIDGET(f.view)), "report.sql");
    EXPECT_FALSE(f.dirty()) << "loading a file is no edit";

    // Changed elsewhere while clean (the file rewritten in place): reloaded on "Yes".
    write_in_place(path, "SELECT 2;\n");
    // The heading tells the two cases apart: a clean worksheet is only asked about reloading,
    // while one with edits is also warned that they would be lost, as in the loop below.
    AdwMessageDialog* q = f.wait_question("This file has been changed by another program, do you want to reload it?");
    ASSERT_TRUE(q);
    EXPECT_STREQ(adw_message_dialog_get_body(q), path.c_str());
    QueryFixture::answer(q, "Yes");
    ASSERT_TRUE(spin_until([&] { return f.text() == "SELECT 2;\n"; }));
    EXPECT_FALSE(f.dirty());

    // Changed elsewhere while the worksheet holds edits (the file replaced by a new one, as editors
    // save): "No" and a dismissal both keep them.
    f.type("SELECT 'mine';");
    for (const char* how : {"No", "escape"}) {
        // The answer is part of the contents, so the second pass writes "-- theirs escape" over
        // "-- theirs No" and is a real change as well.
        write_file(path, std::string("-- theirs ") + how + "\n");
        q = f.wait_question("This file has been changed by another program, do you want to reload it and lose the change made in here?");
        ASSERT_TRUE(q) << how;
        if (std::string(how) == "No") QueryFixture::answer(q, "No");
        else gtk_window_close(GTK_WINDOW(q));
        // The old question must be gone before the next pass, or the next wait could find it
        // instead of a new one.
        ASSERT_TRUE(spin_until([&] { return f.headings().empty(); }));
        // Leaves time for a mistaken reload to arrive before the text is checked.
        spin_for(100);
        EXPECT_EQ(f.text(), "SELECT 'mine';") << how;
        EXPECT_TRUE(f.dirty()) << how;
    }

    // Renamed elsewhere: "Yes" follows the new name.
    std::string moved = dir.file("renamed.sql");
    // The name changes within one folder and the contents stay, so the renamed file still holds
    // "-- theirs escape". That differs from the editor's text, which is how the check after "Yes"
    // can notice an unwanted load.
    ASSERT_EQ(g_rename(path.c_str(), moved.c_str()), 0);
    q = f.wait_question("This file has been changed by another program, do you want to change with new filename?");
    ASSERT_TRUE(q);
    EXPECT_EQ(std::string(adw_message_dialog_get_body(q)), path + "\n" + moved);
    QueryFixture::answer(q, "Yes");
    ASSERT_TRUE(spin_until([&] { return std::string(corvane_interface_objects_query_view_get_filename(f.view)) == moved; }));
    EXPECT_STREQ(panel_widget_get_title(PANEL_WIDGET(f.view)), "renamed.sql");
    spin_for(200);
    EXPECT_EQ(f.text(), "SELECT 'mine';") << "the new name does not replace unsaved edits";

    // Deleted elsewhere: "Yes" keeps the text as unsaved work.
    ASSERT_TRUE(spin_until([&] { return f.headings().empty(); }));
    f.type("SELECT 'kept';");
    ASSERT_EQ(g_remove(moved.c_str()), 0);
    q = f.wait_question("This file doesn't exist anymore, keep this file in editor?");
    ASSERT_TRUE(q);
    QueryFixture::answer(q, "Yes");
    spin_for(100);
    EXPECT_EQ(f.text(), "SELECT 'kept';");
    EXPECT_TRUE(f.dirty());

    // Unbinding: a path without a file keeps the name and watches nothing.
    corvane_interface_objects_query_view_set_filename(f.view, dir.file("missing.sql").c_str());
    EXPECT_EQ(f.text(), "SELECT 'kept';");
}

TEST(QueryFile, SavingTheBoundFileWritesOnlyWhenDirtyAndAsksNothing) {
    QueryFixture f;
    TempDir dir;
    std::string path = dir.file("s.sql");
    write_file(path, "SELECT 1;\n");
    bind_to(f, path);

    // Clean: nothing is written.
    gint64 before = mtime_of(path);
    // Lets the clock move on, so that a write made by mistake would get a later modification time
    // than the one noted.
    spin_for(20);
    wait_save(f.view);
    EXPECT_EQ(mtime_of(path), before);

    int changed = 0;
    g_signal_connect_swapped(f.view, "changed", G_CALLBACK(+[](int* n) { (*n)++; }), &changed);
    f.type("SELECT 'saved';\n");
    ASSERT_TRUE(f.dirty());
    // Typing may raise the signal too, so the count starts again here and the 1 expected below
    // belongs to the save alone.
    changed = 0;
    wait_save(f.view);
    EXPECT_EQ(read_file(path), "SELECT 'saved';\n");
    EXPECT_FALSE(f.dirty());
    EXPECT_EQ(changed, 1);
    // The worksheet's own write is no outside change: no question follows, and the watch goes on.
    spin_for(1500);
    EXPECT_TRUE(f.headings().empty());
    // Shows that the watch outlived the worksheet's own save. The question is the one for a clean
    // worksheet, because saving cleared the dirty flag.
    write_file(path, "SELECT 'theirs';\n");
    EXPECT_TRUE(f.wait_question("This file has been changed by another program, do you want to reload it?"));
}

// The GtkFileChooser dialog calls are deprecated in newer GTK 4 releases; the pair of macros
// silences the warnings for this test only.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
TEST(QueryFile, SavingAnUnboundWorksheetAsksForAPath) {
    QueryFixture f;
    TempDir dir;
    f.type("SELECT 'new';\n");
    bool done = false;
    // Not done through the waiting helper: the save stays pending until the chooser is answered,
    // and the test has to do that itself.
    corvane_interface_contracts_ide_iworksheet_save(sheet(f.view), [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; },
                                                    &done);
    GtkWidget* chooser = nullptr;
    ASSERT_TRUE(spin_until([&] {
        auto list = visible_windows(GTK_TYPE_FILE_CHOOSER_DIALOG);
        chooser = list.empty() ? nullptr : GTK_WIDGET(list.front());
        return chooser != nullptr;
    }));
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(chooser)), "Save file");
    CString name(gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(chooser)));
    EXPECT_EQ(std::string(name.get()), f.db.name() + ".sql");
    auto folder = adopt(g_file_new_for_path(dir.path().c_str()));
    std::string path = dir.file(f.db.name() + ".sql");
    spin_for(200);
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), folder.get(), nullptr);
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), (f.db.name() + ".sql").c_str());
    // The chooser takes up a new folder asynchronously, so accepting before it reports the full
    // path could save somewhere else. It may report no file meanwhile, hence the null checks.
    ASSERT_TRUE(spin_until([&] {
        auto chosen = adopt(gtk_file_chooser_get_file(GTK_FILE_CHOOSER(chooser)));
        CString p(chosen ? g_file_get_path(chosen.get()) : nullptr);
        return p && path == p.get();
    }));
    spin_for(200);
    // One response may come before the chooser is ready to accept, so it is repeated, up to 25
    // times with 200 ms between, about 5 seconds in all. The visibility check avoids responding to
    // a chooser that has already closed.
    for (int i = 0; i < 25 && !done; i++) {
        if (!visible_windows(GTK_TYPE_FILE_CHOOSER_DIALOG).empty()) gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
        spin_until([&] { return done; }, 200);
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(read_file(path), "SELECT 'new';\n");
    EXPECT_EQ(std::string(corvane_interface_objects_query_view_get_filename(f.view)), path);
    EXPECT_FALSE(f.dirty());

    // Dismissing the question saves nothing, and is no failure: nothing is said.
    corvane_interface_objects_query_view_set_filename(f.view, "");
    f.type("SELECT 'again';\n");
    // The flag is still true from the first save; without the reset the wait after the cancel
    // would pass at once.
    done = false;
    corvane_interface_contracts_ide_iworksheet_save(sheet(f.view), [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; },
                                                    &done);
    ASSERT_TRUE(spin_until([&] {
        auto list = visible_windows(GTK_TYPE_FILE_CHOOSER_DIALOG);
        chooser = list.empty() ? nullptr : GTK_WIDGET(list.front());
        return chooser != nullptr;
    }));
    spin_for(200);
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
    // A cancelled save must still call back, or its caller would wait forever.
    ASSERT_TRUE(spin_until([&] { return done; }));
    spin_for(200);
    EXPECT_TRUE(f.headings().empty()) << testing::PrintToString(f.headings());
    EXPECT_TRUE(f.dirty());
}
G_GNUC_END_IGNORE_DEPRECATIONS

TEST(QueryFile, LoadCommandOffersToKeepUnsavedWork) {
    QueryFixture f;
    TempDir dir;
    // Unbound with edits: "No" ends the command, nothing opens.
    f.type("SELECT 'unsaved';");
    // No callback is given, so the test follows the command by the windows it opens.
    corvane_interface_contracts_ide_iworksheet_load(sheet(f.view), nullptr, nullptr);
    AdwMessageDialog* q = f.wait_question("Load content from local file");
    ASSERT_TRUE(q);
    EXPECT_STREQ(adw_message_dialog_get_body(q), "This content has been changed, do you want to open file and lose the change made in here?");
    QueryFixture::answer(q, "No");
    // The absence of a window cannot be waited for, so the chooser gets a fixed time in which it
    // could have appeared.
    spin_for(200);
    EXPECT_TRUE(visible_windows(GTK_TYPE_FILE_CHOOSER_DIALOG).empty());
    EXPECT_EQ(f.text(), "SELECT 'unsaved';");

}

TEST(QueryFile, LoadCommandSavesABoundFileFirstOnYes) {
    QueryFixture f;
    TempDir dir;
    // Bound with edits: "Yes" saves first, then the open question comes.
    std::string path = dir.file("l.sql");
    write_file(path, "SELECT 1;\n");
    bind_to(f, path);
    f.type("SELECT 'to keep';\n");
    corvane_interface_contracts_ide_iworksheet_load(sheet(f.view), nullptr, nullptr);
    AdwMessageDialog* q = f.wait_question("This file has been changed, do you want to save it?");
    ASSERT_TRUE(q);
    EXPECT_STREQ(adw_message_dialog_get_body(q), path.c_str());
    QueryFixture::answer(q, "Yes");
    // The file is read as soon as the chooser is up, which checks the order: the save has to be
    // finished before the open question is shown.
    ASSERT_TRUE(spin_until([&] { return !visible_windows(GTK_TYPE_FILE_CHOOSER_DIALOG).empty(); }));
    EXPECT_EQ(read_file(path), "SELECT 'to keep';\n");
    // A chooser closed the moment it shows trips GTK 4.8; a person takes longer.
    spin_for(300);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_window_close(visible_windows(GTK_TYPE_FILE_CHOOSER_DIALOG).front());
    G_GNUC_END_IGNORE_DEPRECATIONS
    // The worksheet's own write asks nothing.
    spin_for(1500);
    EXPECT_TRUE(f.headings().empty());
}

// The backup folder is declared outside the blocks, so its files outlive the worksheet that wrote
// them and a fresh one can restore them.
TEST(QueryFile, BackupAndRestoreOfUnsavedText) {
    TempDir autosave;
    std::string first, second;
    {
        QueryFixture f;
        f.type("SELECT 'unsaved';\n");
        first = backup(f.view, autosave.path());
        second = backup(f.view, autosave.path());
        // Ten digits, then an optional number that keeps names apart: both
        // corvane-query-1234567890.sql and corvane-query-1234567890-1.sql match. The whole path
        // has to match, not just a part of it.
        const std::regex name(".*/corvane-query-[0-9]{10}(-[0-9]+)?\\.sql");
        EXPECT_TRUE(std::regex_match(first, name)) << first;
        EXPECT_TRUE(std::regex_match(second, name)) << second;
        EXPECT_NE(first, second) << "each backup has a file of its own";
        EXPECT_EQ(read_file(first), "SELECT 'unsaved';\n");

        // A folder that cannot take a file gives no backup.
        EXPECT_EQ(backup(f.view, autosave.file("no/such/folder")), "");
    }
    {
        // Bound and unchanged: the file itself is the backup.
        QueryFixture f;
        TempDir dir;
        std::string path = dir.file("b.sql");
        write_file(path, "SELECT 'bound';\n");
        bind_to(f, path);
        EXPECT_EQ(backup(f.view, autosave.path()), path);
    }
    QueryFixture g;
    int changed = 0;
    g_signal_connect_swapped(g.view, "changed", G_CALLBACK(+[](int* n) { (*n)++; }), &changed);
    // The last argument says whether the restored text counts as unsaved, so the worksheet is
    // dirty afterwards although the text came from a file.
    EXPECT_EQ(restore(g.view, first, true), 1);
    EXPECT_EQ(g.text(), "SELECT 'unsaved';\n");
    EXPECT_TRUE(g.dirty());
    EXPECT_EQ(changed, 1);
    // A failed restore changes nothing: the text stays, and the false passed here does not clear
    // the dirty flag.
    EXPECT_EQ(restore(g.view, autosave.file("missing.sql"), false), 0);
    EXPECT_EQ(g.text(), "SELECT 'unsaved';\n");
    EXPECT_TRUE(g.dirty());
}

TEST(QueryFile, BeautifyAndMinifyRewriteOnlyTheSelection) {
    QueryFixture f;
    f.type("select a,b from t where a=1");
    corvane_interface_objects_query_view_beautify(f.view);
    EXPECT_EQ(f.text(), "select a,b from t where a=1") << "nothing selected, nothing changes";
    corvane_interface_editor_code_view_select_all(f.editor());
    corvane_interface_objects_query_view_beautify(f.view);
    std::string pretty = f.text();
    EXPECT_NE(pretty, "select a,b from t where a=1");
    EXPECT_NE(pretty.find('\n'), std::string::npos) << pretty;
    // Selects again because beautify has replaced the text, so the test does not depend on what
    // selection that leaves.
    corvane_interface_editor_code_view_select_all(f.editor());
    corvane_interface_objects_query_view_minify(f.view);
    // Only the missing line breaks are checked; minified text need not equal the text typed at the
    // start.
    EXPECT_EQ(f.text().find('\n'), std::string::npos) << f.text();
}
