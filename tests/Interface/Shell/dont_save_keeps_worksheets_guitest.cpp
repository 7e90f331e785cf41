// "Don't save" when the program quits or a connection's tab closes: nothing is saved (no worksheet's
// file is written), but the unsaved worksheets go into the connection's "AutoSave" folder, readable
// by the user only, and the next opening of the connection brings them back with their text and
// their modified mark. A backup stays until its page is saved or discarded, so that any end of the
// program brings the page back. A page closed on its own through its tab with "Discard" leaves
// nothing anywhere.
#include <gtest/gtest.h>
#include <adwaita.h>
#include <libpanel.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Common/ref.hpp"
#include "Interface/Contracts/iview_executable.hpp"
#include "Interface/Contracts/iworkbench.hpp"
#include "Interface/Contracts/iworksheet.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Objects/Query/query_view.hpp"
#include "Interface/Objects/worksheet.hpp"
#include "Interface/Panes/file_pane.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Shell/workbench.hpp"
#include "Interface/Shell/workspace.hpp"
#include "tests/Interface/shell_home.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/activated_app.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using Ws = CorvaneInterfaceContractsIdeIWorkspace;

GtkTextBuffer* buffer_of(GtkWidget* page) {
    return GTK_TEXT_BUFFER(corvane_interface_contracts_iview_executable_get_view_editor(CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(page))->buffer);
}
std::string text_of(GtkWidget* page) {
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(buffer_of(page), &a, &b);
    CString text(gtk_text_buffer_get_text(buffer_of(page), &a, &b, FALSE));
    return text.get();
}
// The user's typing: the editor's text replaced as an edit.
void type_text(GtkWidget* page, const char* text) { gtk_text_buffer_set_text(buffer_of(page), text, -1); }
bool marked(GtkWidget* page) { return panel_widget_get_modified(PANEL_WIDGET(page)); }

// A connection of the profile `title` that never opened (nothing listens on its socket folder): the
// workspace's folders and layout do not need the server. The profile's uuid owns its folder.
Ref<GObject> connection_for(const std::string& title, const std::string& uuid) {
    auto server = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    corvane_providers_contracts_server_set_title(server.get(), title.c_str());
    corvane_providers_contracts_server_set_uuid(server.get(), uuid.c_str());
    corvane_providers_contracts_server_set_host(server.get(), "/nonexistent-corvane-socket-dir");
    corvane_providers_contracts_server_set_initial(server.get(), "postgres");
    auto conn = adopt(G_OBJECT(corvane_brennic_supports_database_postgre_sql_connection_new()));
    corvane_brennic_contracts_database_iconnection_open(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(conn.get()), server.get(),
                                                        nullptr, nullptr);
    return conn;
}

// A connection opened into a new tab of the program, as the start page's open does: the workspace
// is filled and reads its layout.
struct Tab {
    Ref<GObject> workspace;
    Ref<GObject> connection;
    AdwTabPage* page = nullptr;
    Tab(ActivatedApp& a, const std::string& title, const std::string& uuid) {
        workspace = adopt(G_OBJECT(corvane_interface_workbench_create_workspace(a.window)));
        page = adw_tab_view_get_selected_page(a.tabs);
        connection = connection_for(title, uuid);
        auto* ws = this->ws();
        corvane_interface_contracts_ide_iworkspace_set_title(ws, title.c_str());
        corvane_interface_contracts_ide_iworkspace_build_repository(ws, connection.get());
        gint read = -1;
        corvane_interface_contracts_ide_iworkspace_load_layout(ws, [](GObject* s, GAsyncResult* r, gpointer d) {
            *static_cast<gint*>(d) = corvane_interface_contracts_ide_iworkspace_load_layout_finish(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(s), r);
        }, &read);
        EXPECT_TRUE(spin_until([&] { return read >= 0; }));
    }
    Ws* ws() const { return CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(workspace.get()); }
    std::string autosave(ActivatedApp& a) const {
        auto* server = corvane_brennic_contracts_database_iconnection_get_server(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(connection.get()));
        CString folder(corvane_interface_workspace_build_folder(corvane_interface_kapplication_get_document(a.app.get()), server));
        return path_join(folder.get(), "AutoSave");
    }
    GtkWidget* new_query(const char* title) {
        auto* sheet = corvane_interface_contracts_ide_iworkspace_build_page(ws(), CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW, title,
                                                                           "corvane-object-query", "postgres", "public", "", "", FALSE);
        g_object_unref(sheet);  // the workspace keeps its pages
        return GTK_WIDGET(sheet);
    }
    std::vector<GtkWidget*> pages() const {
        gint n = 0;
        auto** list = corvane_interface_contracts_ide_iworkspace_get_worksheets(ws(), &n);
        std::vector<GtkWidget*> out;
        for (gint i = 0; i < n; i++) {
            out.push_back(GTK_WIDGET(list[i]));
            g_object_unref(list[i]);  // the workspace keeps them
        }
        g_free(list);
        return out;
    }
    GtkWidget* page_titled(const std::string& title) const {
        for (GtkWidget* p : pages())
            if (title == str_or(panel_widget_get_title(PANEL_WIDGET(p)))) return p;
        return nullptr;
    }
};

guint mode_of(const std::string& path) {
    GStatBuf st;
    return g_stat(path.c_str(), &st) == 0 ? guint(st.st_mode & 0777) : 0;
}

// Answers the visible question `heading` with the response `id` and closes it.
bool answer(const char* heading, const char* id) {
    AdwMessageDialog* dialog = nullptr;
    spin_until([&] {
        for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG))
            if (g_strcmp0(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(w)), heading) == 0) dialog = ADW_MESSAGE_DIALOG(w);
        return dialog != nullptr;
    }, 10000);
    if (!dialog) return false;
    adw_message_dialog_response(dialog, id);
    gtk_window_destroy(GTK_WINDOW(dialog));
    return true;
}

std::string dirname_of(const std::string& path) {
    CString folder(g_path_get_dirname(path.c_str()));
    return folder.get();
}

std::string unique_title(const char* base) { return std::string(base) + " " + std::to_string(g_get_monotonic_time()); }

// How the work is left with "Don't save".
struct Leaving {
    const char* name;
    const char* question;
    // Closes and answers; true when the program (or the tab) went.
    std::function<bool(ActivatedApp&, Tab&)> leave;
    bool restarts;  // the program ended: the connection opens again in a new run
};

bool program_ended(ActivatedApp& a) {
    bool ended = spin_until([&] { return gtk_application_get_windows(GTK_APPLICATION(a.app.get())) == nullptr; }, 15000);
    if (ended) a.window = nullptr;
    return ended;
}

const std::vector<Leaving>& leavings() {
    static const std::vector<Leaving> all = {
        {"quit", "Do you want to save workspace changes?", [](ActivatedApp& a, Tab&) {
             EXPECT_TRUE(gtk_widget_activate_action(GTK_WIDGET(a.window), "app.exit", nullptr));
             return answer("Do you want to save workspace changes?", "1") && program_ended(a);
         }, true},
        {"window closed", "Do you want to save workspace changes?", [](ActivatedApp& a, Tab&) {
             gtk_window_close(GTK_WINDOW(a.window));
             return answer("Do you want to save workspace changes?", "1") && program_ended(a);
         }, true},
        {"connection's tab closed", "Do you want to save changes?", [](ActivatedApp& a, Tab& t) {
             adw_tab_view_close_page(a.tabs, t.page);
             return answer("Do you want to save changes?", "1") &&
                    spin_until([&] { return adw_tab_view_get_n_pages(a.tabs) == 0; }, 15000);
         }, false},
    };
    return all;
}

}  // namespace

TEST(QuitKeepsWork, DontSaveKeepsTheWorksheetsForTheNextStart) {
    for (const Leaving& how : leavings()) {
        SCOPED_TRACE(how.name);
        const std::string title = unique_title("Kept");
        CString uuid(g_uuid_string_random());
        TempDir files;
        const std::string own = files.file("own.sql");
        write_file(own, "select 'as saved';\n");
        std::string autosave;
        auto first_run = std::make_unique<ActivatedApp>();
        {
            Tab tab(*first_run, title, uuid.get());
            autosave = tab.autosave(*first_run);
            GtkWidget* fresh = tab.new_query("Fresh");
            type_text(fresh, "select 'never saved';\n");
            GtkWidget* bound = tab.new_query("Bound");
            corvane_interface_objects_query_view_set_filename(CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(bound), own.c_str());
            ASSERT_TRUE(spin_until([&] { return text_of(bound) == "select 'as saved';\n"; }));
            type_text(bound, "select 'edited';\n");
            // A page let go on its own: its text goes nowhere.
            GtkWidget* dropped = tab.new_query("Dropped");
            type_text(dropped, "select 'dropped';\n");
            panel_widget_raise(PANEL_WIDGET(dropped));
            corvane_interface_workspace_action_tab_close_this(CORVANE_INTERFACE_WORKSPACE(tab.workspace.get()));
            AdwMessageDialog* discard = nullptr;
            ASSERT_TRUE(spin_until([&] {
                auto shown = visible_windows(PANEL_TYPE_SAVE_DIALOG);
                discard = shown.empty() ? nullptr : ADW_MESSAGE_DIALOG(shown.front());
                return discard != nullptr;
            }, 10000));
            adw_message_dialog_response(discard, "discard");
            ASSERT_TRUE(spin_until([&] { return tab.page_titled("Dropped") == nullptr; }, 10000));
            EXPECT_TRUE(files_in(autosave).empty()) << "a page discarded alone left a copy";

            ASSERT_TRUE(how.leave(*first_run, tab));
            // Nothing was saved ...
            EXPECT_EQ(read_file(own), "select 'as saved';\n");
            // ... but both unsaved worksheets are kept, for this user only.
            auto kept = files_in(autosave);
            EXPECT_EQ(kept.size(), 2u);
            std::string all;
            for (const auto& name : kept) {
                all += read_file(path_join(autosave, name));
                EXPECT_EQ(mode_of(path_join(autosave, name)), 0600u) << name;
            }
            EXPECT_EQ(mode_of(autosave), 0700u);
            EXPECT_NE(all.find("select 'never saved';"), std::string::npos);
            EXPECT_NE(all.find("select 'edited';"), std::string::npos);
            EXPECT_EQ(all.find("dropped"), std::string::npos);
        }
        std::unique_ptr<ActivatedApp> second_run;
        if (how.restarts) {
            first_run.reset();
            second_run = std::make_unique<ActivatedApp>();
        }
        ActivatedApp& now = how.restarts ? *second_run : *first_run;
        Tab again(now, title, uuid.get());
        GtkWidget* fresh = again.page_titled("Fresh");
        GtkWidget* bound = again.page_titled("own.sql");
        ASSERT_TRUE(fresh);
        ASSERT_TRUE(bound);
        EXPECT_EQ(again.page_titled("Dropped"), nullptr);
        EXPECT_EQ(text_of(fresh), "select 'never saved';\n");
        EXPECT_TRUE(marked(fresh));
        EXPECT_EQ(text_of(bound), "select 'edited';\n");
        EXPECT_TRUE(marked(bound));
        EXPECT_STREQ(corvane_interface_objects_query_view_get_filename(CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(bound)), own.c_str());
        EXPECT_EQ(read_file(own), "select 'as saved';\n");
        // Restored, the backups stay until their pages are saved or discarded.
        EXPECT_EQ(files_in(autosave).size(), 2u);
    }
}

// The note that a restore could not bring back some unsaved work, when one is shown.
static AdwMessageDialog* lost_work_note() {
    for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG))
        if (g_strcmp0(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(w)), "Unsaved work could not be brought back") == 0)
            return ADW_MESSAGE_DIALOG(w);
    return nullptr;
}

// Restored worksheets outlive a crash: the program is killed (nothing written on the way out)
// after their restore and before any save, and the next start brings them back with their text,
// again and again: each backup stays on disk, and the layout there names it, until its page is
// saved or discarded.
// Then one is saved and the other closed: their backups go, and the layout names the saved file
// instead, so the start after the next crash brings back the file and nothing else. A page whose
// backup went missing says so.
TEST(WorkSurvives, ARestoredWorksheetStaysInItsBackupUntilSavedAndComesBackAfterAKill) {
    const std::string title = unique_title("Killed");
    CString uuid(g_uuid_string_random());
    TempDir files;
    const std::string own = files.file("own.sql");
    write_file(own, "select 'as saved';\n");
    std::string autosave;
    auto run = std::make_unique<ActivatedApp>();
    {
        Tab tab(*run, title, uuid.get());
        autosave = tab.autosave(*run);
        type_text(tab.new_query("Fresh"), "select 'never saved';\n");
        GtkWidget* bound = tab.new_query("Bound");
        corvane_interface_objects_query_view_set_filename(CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(bound), own.c_str());
        ASSERT_TRUE(spin_until([&] { return text_of(bound) == "select 'as saved';\n"; }));
        type_text(bound, "select 'edited';\n");
        ASSERT_TRUE(leavings().front().leave(*run, tab));
    }
    ASSERT_EQ(files_in(autosave).size(), 2u);
    // Two starts, each killed once the pages are back: the window goes without its close
    // sequence, so no layout and no backup is written on the way out.
    for (int start = 1; start <= 2; start++) {
        SCOPED_TRACE(start);
        run.reset();
        run = std::make_unique<ActivatedApp>();
        Tab tab(*run, title, uuid.get());
        GtkWidget* fresh = tab.page_titled("Fresh");
        GtkWidget* bound = tab.page_titled("own.sql");
        ASSERT_TRUE(fresh);
        ASSERT_TRUE(bound);
        EXPECT_EQ(text_of(fresh), "select 'never saved';\n");
        EXPECT_EQ(text_of(bound), "select 'edited';\n");
        EXPECT_TRUE(marked(fresh));
        EXPECT_TRUE(marked(bound));
        EXPECT_EQ(files_in(autosave).size(), 2u);
        const std::string layout = read_file(path_join(dirname_of(autosave), "layout.json"));
        for (const auto& name : files_in(autosave)) EXPECT_NE(layout.find(name), std::string::npos) << name << "\n" << layout;
        if (start == 2) {
            // Saved: its file takes the text and its backup goes.
            bool saved = false;
            corvane_interface_objects_worksheet_save(CORVANE_INTERFACE_OBJECTS_WORKSHEET(bound), [](GObject*, GAsyncResult*, gpointer d) {
                *static_cast<bool*>(d) = true;
            }, &saved);
            ASSERT_TRUE(spin_until([&] { return saved; }, 10000));
            EXPECT_EQ(read_file(own), "select 'edited';\n");
            EXPECT_FALSE(marked(bound));
            EXPECT_EQ(files_in(autosave).size(), 1u);
            // Closed with "Discard": its backup goes too.
            panel_widget_raise(PANEL_WIDGET(fresh));
            corvane_interface_workspace_action_tab_close_this(CORVANE_INTERFACE_WORKSPACE(tab.workspace.get()));
            AdwMessageDialog* discard = nullptr;
            ASSERT_TRUE(spin_until([&] {
                auto shown = visible_windows(PANEL_TYPE_SAVE_DIALOG);
                discard = shown.empty() ? nullptr : ADW_MESSAGE_DIALOG(shown.front());
                return discard != nullptr;
            }, 10000));
            adw_message_dialog_response(discard, "discard");
            ASSERT_TRUE(spin_until([&] { return tab.page_titled("Fresh") == nullptr; }, 10000));
            EXPECT_TRUE(files_in(autosave).empty());
        }
        // Killed: the run's end destroys its window without closing it.
    }
    {
        run.reset();
        run = std::make_unique<ActivatedApp>();
        Tab tab(*run, title, uuid.get());
        EXPECT_EQ(tab.page_titled("Fresh"), nullptr);
        GtkWidget* bound = tab.page_titled("own.sql");
        ASSERT_TRUE(bound);
        EXPECT_EQ(text_of(bound), "select 'edited';\n");
        EXPECT_FALSE(marked(bound));
        spin_for(100);
        EXPECT_EQ(lost_work_note(), nullptr) << "a restore that lost nothing says it did";
        // Edited again and left with "Don't save": a new backup.
        type_text(bound, "select 'edited twice';\n");
        ASSERT_TRUE(leavings().front().leave(*run, tab));
    }
    auto kept = files_in(autosave);
    ASSERT_EQ(kept.size(), 1u);
    // Its backup goes missing before the next start: the page opens on its file and says so.
    g_remove(path_join(autosave, kept.front()).c_str());
    run.reset();
    run = std::make_unique<ActivatedApp>();
    Tab tab(*run, title, uuid.get());
    GtkWidget* bound = tab.page_titled("own.sql");
    ASSERT_TRUE(bound);
    EXPECT_EQ(text_of(bound), "select 'edited';\n");
    AdwMessageDialog* note = nullptr;
    ASSERT_TRUE(spin_until([&] { return (note = lost_work_note()) != nullptr; }));
    std::string body = adw_message_dialog_get_body(note);
    EXPECT_NE(body.find("own.sql"), std::string::npos) << body;
    EXPECT_NE(body.find(kept.front()), std::string::npos) << body;
    EXPECT_NE(body.find("is missing"), std::string::npos) << body;
    gtk_window_destroy(GTK_WINDOW(note));
}

// A workspace that restored a backup holds it: a second workspace of the same connection opened
// meanwhile does not bring the same text back a second time, and the backup stays on disk. The
// first left with "Don't save" keeps the page in a new backup, and the second closed after it keeps
// naming that backup in the layout it writes: the next workspace of the connection brings the page
// back under its own title.
TEST(WorkSurvives, ASecondWorkspaceOfTheConnectionDoesNotRestoreWhatTheFirstHolds) {
    const std::string title = unique_title("Held");
    CString uuid(g_uuid_string_random());
    std::string autosave;
    {
        ActivatedApp app;
        Tab tab(app, title, uuid.get());
        autosave = tab.autosave(app);
        type_text(tab.new_query("Fresh"), "select 'held';\n");
        ASSERT_TRUE(leavings().back().leave(app, tab));
    }
    ASSERT_EQ(files_in(autosave).size(), 1u);
    ActivatedApp app;
    {
        Tab first(app, title, uuid.get());
        GtkWidget* fresh = first.page_titled("Fresh");
        ASSERT_TRUE(fresh);
        EXPECT_EQ(text_of(fresh), "select 'held';\n");
        EXPECT_TRUE(marked(fresh));
        EXPECT_EQ(files_in(autosave).size(), 1u);
        Tab second(app, title, uuid.get());
        EXPECT_TRUE(second.pages().empty());
        EXPECT_EQ(files_in(autosave).size(), 1u);
        // The page brought back is still there, with its text.
        EXPECT_EQ(text_of(fresh), "select 'held';\n");
        // The first closes with "Don't save", then the second.
        adw_tab_view_close_page(app.tabs, first.page);
        ASSERT_TRUE(answer("Do you want to save changes?", "1"));
        ASSERT_TRUE(spin_until([&] { return adw_tab_view_get_n_pages(app.tabs) == 1; }, 15000));
        adw_tab_view_close_page(app.tabs, second.page);
        ASSERT_TRUE(spin_until([&] { return adw_tab_view_get_n_pages(app.tabs) == 0; }, 15000));
    }
    EXPECT_EQ(files_in(autosave).size(), 1u);
    Tab third(app, title, uuid.get());
    GtkWidget* fresh = third.page_titled("Fresh");
    ASSERT_TRUE(fresh);
    EXPECT_EQ(text_of(fresh), "select 'held';\n");
    EXPECT_TRUE(marked(fresh));
    EXPECT_EQ(third.pages().size(), 1u);
}

// The note a workspace shows about its saved pages, when one with that heading is shown.
static AdwMessageDialog* note_headed(const char* heading) {
    for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG))
        if (g_strcmp0(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(w)), heading) == 0) return ADW_MESSAGE_DIALOG(w);
    return nullptr;
}

// A layout that cannot be read whole is said when the connection opens: one cut short is kept as
// "layout.json.damaged", one naming a page of a kind this version does not know is copied there;
// the unsaved worksheet whose backup no readable layout names comes back as a page marked modified
// (and its backup stays until it is saved or discarded), and the pages the layout does name as they
// were.
TEST(WorkSurvives, ADamagedLayoutIsSaidAndItsUnsavedWorksheetComesBackAsAPage) {
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> spoil;  // the layout written instead, from the one saved
        const char* heading;
        const char* recovered;  // the title the unsaved page comes back under
        const char* said;       // a part of the note's text
    };
    const Case cases[] = {
        {"cut short", [](const std::string& saved) { return saved.substr(0, saved.size() / 2); },
         "The saved pages of this connection could not be read", "Recovered query", "could not be read"},
        {"not a layout", [](const std::string&) { return std::string("[1, 2]"); },
         "The saved pages of this connection could not be read", "Recovered query", "holds no list of pages"},
        {"a page of an unknown kind", [](const std::string& saved) {
             // The unsaved page's record names a kind of page this version does not have.
             std::string out = saved;
             const std::string kind = "CorvaneInterfaceObjectsQueryView";
             size_t at = out.find(kind);
             if (at != std::string::npos) out.replace(at, kind.size(), "CorvaneInterfaceObjectsFutureView");
             return out;
         }, "Some saved pages of this connection could not be opened", "Recovered query", "CorvaneInterfaceObjectsFutureView"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string title = unique_title("Damaged");
        CString uuid(g_uuid_string_random());
        std::string autosave, layout, spoiled;
        {
            ActivatedApp app;
            Tab tab(app, title, uuid.get());
            autosave = tab.autosave(app);
            type_text(tab.new_query("Unsaved"), "select 'only here';\n");
            ASSERT_TRUE(leavings().back().leave(app, tab));
        }
        ASSERT_EQ(files_in(autosave).size(), 1u);
        const std::string backup = files_in(autosave).front();
        layout = path_join(dirname_of(autosave), "layout.json");
        spoiled = c.spoil(read_file(layout));
        write_file(layout, spoiled);
        ActivatedApp app;
        Tab tab(app, title, uuid.get());
        AdwMessageDialog* note = nullptr;
        ASSERT_TRUE(spin_until([&] { return (note = note_headed(c.heading)) != nullptr; }, 10000));
        const std::string body = str_or(adw_message_dialog_get_body(note));
        EXPECT_NE(body.find(c.said), std::string::npos) << body;
        EXPECT_NE(body.find("layout.json.damaged"), std::string::npos) << body;
        EXPECT_NE(body.find(backup), std::string::npos) << body;
        gtk_window_destroy(GTK_WINDOW(note));
        // What the user had is kept as it was.
        EXPECT_EQ(read_file(layout + ".damaged"), spoiled);
        GtkWidget* page = tab.page_titled(c.recovered);
        ASSERT_TRUE(page);
        EXPECT_EQ(text_of(page), "select 'only here';\n");
        EXPECT_TRUE(marked(page));
        EXPECT_EQ(tab.page_titled("Unsaved"), nullptr);
        // Its backup stays until the page is saved or discarded.
        EXPECT_EQ(files_in(autosave), std::vector<std::string>{backup});
    }
}

// Saves `page` through its file dialog into `folder` as `name`, as the user does; true once saved.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
static bool save_through_dialog(GtkWidget* page, const std::string& folder, const std::string& name) {
    bool done = false;
    corvane_interface_objects_worksheet_save(CORVANE_INTERFACE_OBJECTS_WORKSHEET(page), [](GObject*, GAsyncResult*, gpointer d) {
        *static_cast<bool*>(d) = true;
    }, &done);
    GtkWidget* chooser = nullptr;
    if (!spin_until([&] {
            auto list = visible_windows(GTK_TYPE_FILE_CHOOSER_DIALOG);
            chooser = list.empty() ? nullptr : GTK_WIDGET(list.front());
            return chooser != nullptr;
        }, 10000))
        return false;
    spin_for(200);  // a chooser answered the moment it shows trips GTK 4.8
    auto dir = adopt(g_file_new_for_path(folder.c_str()));
    const std::string path = path_join(folder, name);
    auto chosen_path = [&] {
        auto chosen = adopt(gtk_file_chooser_get_file(GTK_FILE_CHOOSER(chooser)));
        CString p(chosen ? g_file_get_path(chosen.get()) : nullptr);
        return std::string(p ? p.get() : "");
    };
    // The chooser settles on its folder a while after it shows: the place is given again until it
    // holds, and answered only while it does.
    for (int i = 0; i < 50 && !done; i++) {
        // Saved over a file that is there: the chooser asks whether to replace it, and the user
        // says yes.
        for (GtkWindow* w : visible_windows(GTK_TYPE_MESSAGE_DIALOG)) {
            gtk_dialog_response(GTK_DIALOG(w), GTK_RESPONSE_ACCEPT);
            spin_for(200);
        }
        if (visible_windows(GTK_TYPE_FILE_CHOOSER_DIALOG).empty()) {
            spin_until([&] { return done; }, 200);
            continue;
        }
        if (chosen_path() != path) {
            gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), dir.get(), nullptr);
            gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), name.c_str());
            spin_for(300);
            continue;
        }
        // Still there a moment later: the chooser has settled (a busy machine finishes loading its
        // first folder late, and it goes back there).
        spin_for(300);
        if (visible_windows(GTK_TYPE_FILE_CHOOSER_DIALOG).empty() || chosen_path() != path) continue;
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
        // Over a file that is there, the chooser reads it before it asks: no second answer while it
        // reads, or it asks twice and the second question comes after the chooser has gone (GTK
        // then warns and fails the test).
        spin_until([&] { return done || !visible_windows(GTK_TYPE_MESSAGE_DIALOG).empty(); }, 5000);
    }
    return done;
}
G_GNUC_END_IGNORE_DEPRECATIONS

// Whether a question about a file changed by another program is shown.
static bool asked_about_a_change() {
    for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG)) {
        const std::string all = std::string(str_or(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(w)))) + "\n" +
                                str_or(adw_message_dialog_get_body(ADW_MESSAGE_DIALOG(w)));
        if (all.find("changed by another program") != std::string::npos) return true;
    }
    return false;
}

// A worksheet saved to a new file in the connection's "Queries" folder, which the Query pane
// watches, asks nothing afterwards and stays unmodified: its own write is no other program's. Saved
// over a file another tab has open, the file becomes this tab's alone: the other tab asks nothing
// either, and keeps its text as unsaved work, bound to no file.
TEST(WorkSurvives, AWorksheetsOwnSaveAsksNothingAndOneFileIsBoundToOneTab) {
    const std::string title = unique_title("Saved");
    CString uuid(g_uuid_string_random());
    ActivatedApp app;
    Tab tab(app, title, uuid.get());
    const std::string queries = path_join(dirname_of(tab.autosave(app)), "Queries");
    // The Query pane follows the folder once the workspace has settled.
    auto* pane = CORVANE_INTERFACE_WORKSPACE(tab.workspace.get())->pane_query;
    ASSERT_TRUE(spin_until([&] { return queries == str_or(corvane_interface_panes_file_pane_get_location(pane)); }, 20000));

    GtkWidget* fresh = tab.new_query("Fresh");
    type_text(fresh, "select 'first save';\n");
    ASSERT_TRUE(save_through_dialog(fresh, queries, "first.sql"));
    const std::string first = path_join(queries, "first.sql");
    EXPECT_EQ(read_file(first), "select 'first save';\n");
    EXPECT_FALSE(marked(fresh));
    // The watch's report of the write comes within its rate limit of a second: no question.
    spin_for(2500);
    EXPECT_FALSE(asked_about_a_change());
    EXPECT_FALSE(marked(fresh));
    EXPECT_STREQ(corvane_interface_objects_query_view_get_filename(CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(fresh)), first.c_str());

    // Another tab has a file open; this one is saved over it.
    // It was written just before it was opened: the watches may report that write after the page
    // began to watch the file, and it is no change.
    const std::string theirs = path_join(queries, "theirs.sql");
    GtkWidget* other = tab.new_query("Other");
    write_file(theirs, "select 'their text';\n");
    corvane_interface_objects_query_view_set_filename(CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(other), theirs.c_str());
    ASSERT_TRUE(spin_until([&] { return text_of(other) == "select 'their text';\n"; }));
    spin_for(1500);  // the watches have reported the file's making
    ASSERT_FALSE(asked_about_a_change());
    GtkWidget* mine = tab.new_query("Mine");
    type_text(mine, "select 'my text';\n");
    ASSERT_TRUE(save_through_dialog(mine, queries, "theirs.sql"));
    EXPECT_EQ(read_file(theirs), "select 'my text';\n");
    spin_for(2500);
    EXPECT_FALSE(asked_about_a_change());
    EXPECT_FALSE(marked(mine));
    EXPECT_STREQ(corvane_interface_objects_query_view_get_filename(CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(mine)), theirs.c_str());
    // One file, one tab: the other keeps its text, unsaved, and no file.
    EXPECT_STREQ(corvane_interface_objects_query_view_get_filename(CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(other)), "");
    EXPECT_EQ(text_of(other), "select 'their text';\n");
    EXPECT_TRUE(marked(other));
    EXPECT_STRNE(panel_widget_get_title(PANEL_WIDGET(other)), panel_widget_get_title(PANEL_WIDGET(mine)));
    // A change by another program is still asked about.
    write_file(theirs, "select 'another program';\n");
    EXPECT_TRUE(spin_until([] { return asked_about_a_change(); }, 10000));
}
