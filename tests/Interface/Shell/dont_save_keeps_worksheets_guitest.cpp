// "Don't save" when the program quits or a connection's tab closes: nothing is saved (no worksheet's
// file is written), but the unsaved worksheets go into the connection's "AutoSave" folder, readable
// by the user only, and the next opening of the connection brings them back with their text and
// their modified mark. A backup is restored once and then goes. A page closed on its own through
// its tab with "Discard" leaves nothing anywhere.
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
        // Restored, the backups are gone: each is restored once.
        EXPECT_TRUE(files_in(autosave).empty());
    }
}

// The note that a restore could not bring back some unsaved work, when one is shown.
static AdwMessageDialog* lost_work_note() {
    for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG))
        if (g_strcmp0(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(w)), "Unsaved work could not be brought back") == 0)
            return ADW_MESSAGE_DIALOG(w);
    return nullptr;
}

// A backup is restored once: once its page holds the text again, the backup is gone and the layout
// names the page's own file instead (or no page, for a worksheet that has none), so that a program
// killed afterwards (nothing written on the way out) brings back the file and nothing else. Edited
// and left with "Don't save" again, the page is backed up anew. A page whose backup went missing
// says so.
TEST(KeptWork, ABackupIsRestoredOnceAndThePageBackedUpAnewWhenLeftUnsaved) {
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
    // Brought back, then killed: the window goes without its close sequence, so no layout and no
    // backup is written on the way out.
    {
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
        EXPECT_TRUE(files_in(autosave).empty());
    }
    {
        run.reset();
        run = std::make_unique<ActivatedApp>();
        Tab tab(*run, title, uuid.get());
        EXPECT_EQ(tab.page_titled("Fresh"), nullptr);
        GtkWidget* bound = tab.page_titled("own.sql");
        ASSERT_TRUE(bound);
        EXPECT_EQ(text_of(bound), "select 'as saved';\n");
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
    EXPECT_EQ(text_of(bound), "select 'as saved';\n");
    AdwMessageDialog* note = nullptr;
    ASSERT_TRUE(spin_until([&] { return (note = lost_work_note()) != nullptr; }));
    std::string body = adw_message_dialog_get_body(note);
    EXPECT_NE(body.find("own.sql"), std::string::npos) << body;
    EXPECT_NE(body.find(kept.front()), std::string::npos) << body;
    EXPECT_NE(body.find("is missing"), std::string::npos) << body;
    gtk_window_destroy(GTK_WINDOW(note));
}

// A backup is restored once: the workspace that brings a worksheet back from it deletes it, and a
// second workspace of the same connection opened afterwards brings back nothing.
TEST(NoWindowStandsStill, ARestoredBackupIsGoneAndASecondWorkspaceRestoresNothing) {
    const std::string title = unique_title("Once");
    CString uuid(g_uuid_string_random());
    ActivatedApp app;
    std::string autosave;
    {
        Tab tab(app, title, uuid.get());
        autosave = tab.autosave(app);
        type_text(tab.new_query("Fresh"), "select 'restored once';\n");
        ASSERT_TRUE(leavings().back().leave(app, tab));
    }
    ASSERT_EQ(files_in(autosave).size(), 1u);
    Tab first(app, title, uuid.get());
    GtkWidget* fresh = first.page_titled("Fresh");
    ASSERT_TRUE(fresh);
    EXPECT_EQ(text_of(fresh), "select 'restored once';\n");
    EXPECT_TRUE(marked(fresh));
    EXPECT_TRUE(files_in(autosave).empty());
    Tab second(app, title, uuid.get());
    EXPECT_EQ(second.page_titled("Fresh"), nullptr);
    // The page brought back is still there, with its text, and is what the next "Don't save" keeps.
    EXPECT_EQ(text_of(fresh), "select 'restored once';\n");
}
