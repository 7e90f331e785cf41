// An activated application of the widget tests: a fresh program folder of its own (the profile
// lives inside it), the application registered and activated, its workbench window mapped. The
// window is destroyed at the end, and the main loop then runs for `settle_ms` so that what the
// destruction scheduled is done before the next test begins.
#pragma once

#include <gtest/gtest.h>
#include <adwaita.h>
#include <functional>
#include <string>

#include "Common/ref.hpp"
#include "Interface/Contracts/iworkbench.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Shell/workbench.hpp"
#include "tests/Interface/shell_home.hpp"
#include "tests/support/test_support.hpp"

namespace corvane::test {

struct ActivatedApp {
    TempDir app_home;
    Ref<CorvaneInterfaceKApplication> app;
    CorvaneInterfaceWorkbench* window = nullptr;
    AdwTabView* tabs = nullptr;
    int settle_ms = 20;

    // `before_start` gets the program folder once it holds ".profile-in-place", before the
    // application object exists (to seed its profile).
    explicit ActivatedApp(int settle = 20, const std::function<void(const std::string&)>& before_start = {}) : settle_ms(settle) {
        write_file(path_join(app_home.path(), ".profile-in-place"), "");
        if (before_start) before_start(app_home.path());
        app = adopt(new_application(app_home.path()));
        Error error;
        EXPECT_TRUE(g_application_register(G_APPLICATION(app.get()), nullptr, error.out()));
        g_application_activate(G_APPLICATION(app.get()));
        window = corvane_interface_kapplication_get_workbench(app.get());
        tabs = ADW_TAB_VIEW(corvane_interface_contracts_ide_iworkbench_get_tabs(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKBENCH(window)));
        EXPECT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(window)); }));
    }
    ~ActivatedApp() {
        if (window) gtk_window_destroy(GTK_WINDOW(window));
        if (settle_ms > 0) spin_for(settle_ms);
    }
    ActivatedApp(const ActivatedApp&) = delete;
    ActivatedApp& operator=(const ActivatedApp&) = delete;
};

// Closes the tab of the workbench that shows `workspace` as the user does, answering "Don't save" to
// its question: its unsaved pages stay in their backups for the next start. False when there is no
// such tab, no question, or the workspace is still in the window afterwards.
inline bool close_tab_without_saving(AdwTabView* tabs, GtkWidget* workspace) {
    AdwTabPage* page = nullptr;
    for (gint i = 0; i < adw_tab_view_get_n_pages(tabs); i++) {
        GtkWidget* child = adw_tab_page_get_child(adw_tab_view_get_nth_page(tabs, i));
        if (child && (child == workspace || gtk_widget_is_ancestor(workspace, child))) page = adw_tab_view_get_nth_page(tabs, i);
    }
    if (!page) return false;
    adw_tab_view_close_page(tabs, page);
    AdwMessageDialog* question = nullptr;
    spin_until([&] {
        GListModel* windows = gtk_window_get_toplevels();
        for (guint i = 0; i < g_list_model_get_n_items(windows) && !question; i++) {
            auto w = adopt(static_cast<GObject*>(g_list_model_get_item(windows, i)));
            if (ADW_IS_MESSAGE_DIALOG(w.get()) && gtk_widget_get_visible(GTK_WIDGET(w.get())) &&
                g_strcmp0(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(w.get())), "Do you want to save changes?") == 0)
                question = ADW_MESSAGE_DIALOG(w.get());
        }
        return question != nullptr;
    }, 15000);
    if (!question) return false;
    adw_message_dialog_response(question, "1");
    gtk_window_destroy(GTK_WINDOW(question));
    return spin_until([&] { return gtk_widget_get_root(workspace) == nullptr; }, 15000);
}

}  // namespace corvane::test
