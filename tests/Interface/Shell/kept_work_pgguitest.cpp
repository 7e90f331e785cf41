// Work that outlives the program: a profile opened and closed again and again from the start page
// with a layout that brings a saved file back, and unsaved worksheets restored from their backups
// that a crash of the program must not take away.
#include <gtest/gtest.h>
#include <adwaita.h>
#include <libpanel.h>
#include <glib/gstdio.h>
#include <string>

#include "Interface/Business/connection_manager.hpp"
#include "Interface/Contracts/iview_executable.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Objects/Query/query_view.hpp"
#include "Interface/Shell/workspace.hpp"
#include "tests/Interface/Objects/Query/query_view_support.hpp"
#include "tests/Interface/Starter/starter_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// The program with one profile of the test server on its start page, opened and closed through
// the start page and the tab's close button as the user does.
struct Program {
    std::unique_ptr<Activated> app;
    explicit Program(Ref<CorvaneProvidersContractsServer> profile) {
        corvane_providers_contracts_server_set_title(profile.get(), "Kept");
        app = std::make_unique<Activated>([&](Setting* tree) { add(corvane_providers_contracts_server_setting_get_servers(tree), profile.get()); });
    }
    ~Program() {
        if (app) app->close_toplevels();
        corvane_interface_business_connection_manager_close(corvane_interface_business_connection_manager_get_singleton());
    }
    CorvaneInterfaceContractsIdeIWorkspace* workspace() const { return corvane_interface_contracts_ide_iworkbench_get_workspace(app->bench()); }
    AdwTabView* tabs() const { return ADW_TAB_VIEW(corvane_interface_contracts_ide_iworkbench_get_tabs(app->bench())); }
    bool open() {
        if (!select_row(app->starter(), "Kept") || !app->activate("starter.open")) return false;
        return spin_until([&] { return workspace() && corvane_interface_contracts_ide_iworkspace_get_is_work_view(workspace()); }, 15000);
    }
    // Closes the connection's tab; `answer` replies to the save question when one is asked.
    bool close(const char* answer = nullptr) {
        AdwTabPage* page = adw_tab_view_get_selected_page(tabs());
        if (!page) return false;
        adw_tab_view_close_page(tabs(), page);
        if (answer) {
            if (!spin_until([&] { return app->note("Do you want to save changes?") != nullptr; }, 10000)) return false;
            app->answer("Do you want to save changes?", answer);
        }
        return spin_until([&] { return adw_tab_view_get_n_pages(tabs()) == 0; }, 15000);
    }
    // The query pages of the open workspace.
    std::vector<View*> queries() const {
        std::vector<View*> out;
        auto* ws = workspace();
        if (!ws) return out;
        gint n = 0;
        auto** list = corvane_interface_contracts_ide_iworkspace_get_worksheets(ws, &n);
        for (gint i = 0; i < n; i++) {
            if (CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(list[i])) out.push_back(CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(list[i]));
            g_object_unref(list[i]);  // the workspace keeps them
        }
        g_free(list);
        return out;
    }
    std::string folder() const {
        auto* conn = CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(corvane_interface_contracts_ide_iworkspace_get_connection(workspace()));
        CString path(corvane_interface_workspace_build_folder(corvane_interface_kapplication_get_document(app->app.get()),
                                                              corvane_brennic_contracts_database_iconnection_get_server(conn)));
        return path.get();
    }
};

std::string text_of(View* view) {
    auto* buffer = GTK_TEXT_BUFFER(corvane_interface_contracts_iview_executable_get_view_editor(exe(view))->buffer);
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(buffer, &a, &b);
    CString text(gtk_text_buffer_get_text(buffer, &a, &b, FALSE));
    return text.get();
}

}  // namespace

// A layout that brings back one saved file: the profile is opened from the start page and its tab
// closed again, many times over, each time drawn on screen. Every opening shows the file's text,
// and nothing of a closed tab is released twice (criticals are fatal here).
TEST(KeptWork, ARestoredFileWorksheetSurvivesRepeatedOpensAndCloses) {
    ScratchDb db("kw");
    Program program(local_server(db.name()));
    ASSERT_TRUE(program.open());
    const std::string own = path_join(path_join(program.folder(), "Queries"), "small.sql");
    write_file(own, "select 'kept';\n");
    auto* sheet = corvane_interface_contracts_ide_iworkspace_build_page(program.workspace(), CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW,
                                                                       "Query", "corvane-object-query", db.name().c_str(), "public", "", "", FALSE);
    ASSERT_TRUE(sheet);
    auto* view = CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(sheet);
    g_object_unref(sheet);  // the workspace keeps its pages
    corvane_interface_objects_query_view_set_filename(view, own.c_str());
    ASSERT_TRUE(spin_until([&] { return text_of(view) == "select 'kept';\n"; }));
    ASSERT_TRUE(program.close());

    for (int cycle = 1; cycle <= 25; cycle++) {
        SCOPED_TRACE(cycle);
        ASSERT_TRUE(program.open());
        ASSERT_TRUE(spin_until([&] {
            auto pages = program.queries();
            return pages.size() == 1 && text_of(pages.front()) == "select 'kept';\n";
        }, 10000));
        spin_for(300);  // drawn, its tab and icons included
        // The closed tab's page goes: nothing holds it once its tab is gone.
        GWeakRef weak;
        g_weak_ref_init(&weak, program.queries().front());
        ASSERT_TRUE(program.close());
        EXPECT_TRUE(spin_until([&] { return !Ref<GObject>::adopt(static_cast<GObject*>(g_weak_ref_get(&weak))); }, 20000));
        g_weak_ref_clear(&weak);
    }
    EXPECT_EQ(read_file(own), "select 'kept';\n");
}
