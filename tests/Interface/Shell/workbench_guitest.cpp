/*
 * Drives a real application window in-process and checks what its tab menu, its exit command, its
 * titlebar style and its start page do. The tab tests emit the tab view's "setup-menu" signal by
 * hand: a page makes it the one the menu acts on, and null stands for the menu closing. That page
 * is state shared by the signal and the "workbench.tab_…" actions, so the signal has to come
 * before an action is checked or run. Effects that arrive through the main loop are awaited with
 * spin_until.
 */
#include <gtest/gtest.h>
#include <adwaita.h>

#include "Common/ref.hpp"
#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Interface/Actions/action_manager.hpp"
#include "Interface/Contracts/iworkbench.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Shell/workbench.hpp"
#include "tests/Interface/shell_home.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/activated_app.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// An activated application: its window, action registry and hooks exist; the window goes at the end
// without running the main loop after it.
struct Activated : ActivatedApp {
    Activated() : ActivatedApp(0) {}
    // The reference create_workspace returns is dropped at once, and the page is then found as the
    // selected one, so this relies on a new workspace being selected. The page returned is
    // borrowed from the tab view.
    AdwTabPage* new_tab() {
        auto* ws = corvane_interface_workbench_create_workspace(window);
        g_object_unref(ws);
        return adw_tab_view_get_selected_page(tabs);
    }
    // Takes the action's bare name, such as "tab_pin", because the lookup happens inside the
    // "workbench" group; activating through a widget needs the prefix. If no group has that name
    // the answer is false, so an EXPECT_FALSE alone does not prove the group was found.
    bool enabled(const char* action) {
        auto groups = adopt(corvane_interface_actions_action_manager_groups(corvane_interface_kapplication_get_action(app.get())));
        auto it = adopt(gee_iterable_iterator(GEE_ITERABLE(groups.get())));
        bool on = false;
        while (gee_iterator_next(it.get())) {
            // gee_iterator_get hands over a reference, which is why each round ends with an unref.
            auto* g = static_cast<CorvaneInterfaceActionsActionsBase*>(gee_iterator_get(it.get()));
            if (g_strcmp0(corvane_interface_actions_actions_base_get_name(g), "workbench") == 0)
                on = g_action_group_get_action_enabled(G_ACTION_GROUP(corvane_interface_actions_actions_base_get_group(g)), action);
            g_object_unref(g);
        }
        return on;
    }
};

}  // namespace

TEST(Workbench, TabMenuEnablesWhatThePageAllows) {
    Activated a;
    AdwTabPage* first = a.new_tab();
    AdwTabPage* second = a.new_tab();
    AdwTabPage* third = a.new_tab();
    (void)third;
    // The middle page has a closable neighbour on both sides, so of the actions checked here only
    // unpinning is off.
    g_signal_emit_by_name(a.tabs, "setup-menu", second);
    EXPECT_TRUE(a.enabled("tab_pin"));
    EXPECT_FALSE(a.enabled("tab_unpin"));
    EXPECT_TRUE(a.enabled("tab_close_active"));
    EXPECT_TRUE(a.enabled("tab_close_left"));
    EXPECT_TRUE(a.enabled("tab_close_right"));
    EXPECT_TRUE(a.enabled("tab_close_all"));

    // The last page has nothing to its right; a pinned neighbour cannot be closed from the left.
    adw_tab_view_set_page_pinned(a.tabs, first, TRUE);
    // With the first page pinned, the third still has the unpinned second to its left, so closing
    // to the left stays on.
    g_signal_emit_by_name(a.tabs, "setup-menu", third);
    EXPECT_FALSE(a.enabled("tab_close_right"));
    EXPECT_TRUE(a.enabled("tab_close_left"));
    // The second page has only the pinned first to its left, yet closing the others stays on
    // because the third can go.
    g_signal_emit_by_name(a.tabs, "setup-menu", second);
    EXPECT_FALSE(a.enabled("tab_close_left"));
    EXPECT_TRUE(a.enabled("tab_close_others"));
    g_signal_emit_by_name(a.tabs, "setup-menu", first);
    EXPECT_FALSE(a.enabled("tab_pin"));
    EXPECT_TRUE(a.enabled("tab_unpin"));
    EXPECT_FALSE(a.enabled("tab_close_active"));

    // The menu closing enables all seven again.
    g_signal_emit_by_name(a.tabs, "setup-menu", nullptr);
    for (const char* action : {"tab_pin", "tab_unpin", "tab_close_active", "tab_close_left", "tab_close_right",
                               "tab_close_others", "tab_close_all"})
        EXPECT_TRUE(a.enabled(action)) << action;
}

TEST(Workbench, TabCommandsActOnTheMenuPageOnly) {
    Activated a;
    AdwTabPage* only = a.new_tab();
    auto* bench = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKBENCH(a.window);
    // Without an open tab menu nothing closes.
    EXPECT_TRUE(gtk_widget_activate_action(GTK_WIDGET(a.window), "workbench.tab_close_all", nullptr));
    // The activation's TRUE does not say that a page closed. The wait gives a mistaken close time
    // to show before the pages are counted.
    spin_for(50);
    EXPECT_EQ(adw_tab_view_get_n_pages(a.tabs), 1);
    g_signal_emit_by_name(a.tabs, "setup-menu", only);
    EXPECT_TRUE(gtk_widget_activate_action(GTK_WIDGET(a.window), "workbench.tab_close_all", nullptr));
    EXPECT_TRUE(spin_until([&] { return adw_tab_view_get_n_pages(a.tabs) == 0; }));
    EXPECT_EQ(corvane_interface_contracts_ide_iworkbench_get_workspace(bench), nullptr);
    EXPECT_FALSE(corvane_interface_contracts_ide_iworkbench_get_is_work_view(bench));
    // Starting at -1 makes the 0 below proof that the call wrote the count.
    gint n = -1;
    auto** list = corvane_interface_contracts_ide_iworkbench_get_workspaces(bench, &n);
    EXPECT_EQ(n, 0);
    g_free(list);
}

TEST(Workbench, TitlebarStyleIsAppliedAndRemoved) {
    Activated a;
    GtkWidget* header = nullptr;
    // This walk follows first children only and never looks at siblings, so it can miss the
    // handle; the lookup below then goes through the window's content.
    for (GtkWidget* w = gtk_widget_get_first_child(GTK_WIDGET(a.window)); w && !header; w = gtk_widget_get_first_child(w))
        if (GTK_IS_WINDOW_HANDLE(w)) header = w;
    // The window handle sits below the toast overlay and the box.
    if (!header) {
        GtkWidget* content = adw_application_window_get_content(ADW_APPLICATION_WINDOW(a.window));
        GtkWidget* box = adw_toast_overlay_get_child(ADW_TOAST_OVERLAY(content));
        header = gtk_widget_get_first_child(box);
    }
    ASSERT_TRUE(GTK_IS_WINDOW_HANDLE(header));
    // The order matters, since one window takes all five in turn: "None" has to remove the class
    // the first style added, red adds it again, and the empty string removes it. The last "none"
    // must leave it off.
    const struct { const char* style; bool applied; } cases[] = {
        {"background: #336699;", true}, {"None", false}, {"background: red;", true}, {"", false}, {"none", false},
    };
    for (const auto& c : cases) {
        corvane_interface_workbench_update_titlebar_style(a.window, c.style);
        EXPECT_EQ(gtk_widget_has_css_class(header, "app_style"), c.applied) << c.style;
    }
}

TEST(Workbench, ExitWithoutUnsavedWorkEndsAtOnce) {
    Activated a;
    a.new_tab();
    EXPECT_TRUE(gtk_widget_activate_action(GTK_WIDGET(a.window), "app.exit", nullptr));
    EXPECT_TRUE(spin_until([&] { return gtk_application_get_windows(GTK_APPLICATION(a.app.get())) == nullptr; }));
    // The exit has already taken the window down, so the pointer is cleared before the fixture
    // ends.
    a.window = nullptr;
}

// The start page opens on the page the user chose in the preferences.
TEST(Workbench, TheStartPageOpensOnTheChosenPage) {
    // A carousel starts at position 0, so reaching 1 or 2 shows that the setting was used.
    for (guint chosen : {1u, 2u}) {
        SCOPED_TRACE(chosen);
        TempDir app_home;
        write_file(path_join(app_home.path(), ".profile-in-place"), "");
        auto app = adopt(new_application(app_home.path()));
        Error error;
        ASSERT_TRUE(g_application_register(G_APPLICATION(app.get()), nullptr, error.out()));
        auto setting = adopt(corvane_brennic_helpers_service_helper_setting());
        // Set between registration and activation, so the choice is in place before the window is
        // shown.
        g_object_set(corvane_brennic_contracts_setting_user_setting_get_general(setting.get()), "starter-page", chosen, nullptr);
        g_application_activate(G_APPLICATION(app.get()));
        auto* window = corvane_interface_kapplication_get_workbench(app.get());
        ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(window)); }));
        AdwCarousel* carousel = nullptr;
        ASSERT_TRUE(spin_until([&] {
            // Position 2 needs at least three pages, so a smaller or still unfilled carousel is
            // passed over and the search repeats.
            GtkWidget* w = find_widget(GTK_WIDGET(window), [](GtkWidget* c) { return ADW_IS_CAROUSEL(c) && adw_carousel_get_n_pages(ADW_CAROUSEL(c)) > 2; });
            carousel = w ? ADW_CAROUSEL(w) : nullptr;
            return carousel != nullptr;
        }));
        // The page slides in; a loaded machine can take a while to draw its frames.
        EXPECT_TRUE(spin_until([&] { return adw_carousel_get_position(carousel) == double(chosen); }, 60000)) << adw_carousel_get_position(carousel);
        // The window goes and the loop runs briefly while the application still exists. Locals are
        // then released in reverse order, the application before its home folder, and the next
        // round starts with a new pair.
        gtk_window_destroy(GTK_WINDOW(window));
        spin_for(20);
    }
}
