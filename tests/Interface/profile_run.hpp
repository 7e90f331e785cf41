// The program run once on a profile of its own, as a user starts and quits it: `seed` writes the
// profile's files before the start, `check` runs once the window is up (with the start page's
// notes), and closing the window then ends the program, which writes its settings and shortcuts as
// at any quit.
#pragma once

#include <gtest/gtest.h>
#include <adwaita.h>
#include <functional>
#include <string>
#include <vector>

#include "Common/ref.hpp"
#include "Interface/Contracts/iworkbench.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Shell/workbench.hpp"
#include "Interface/Starter/starter_view.hpp"
#include "tests/Interface/shell_home.hpp"
#include "tests/support/test_support.hpp"

namespace corvane::test {

struct StartNotice {
    std::string heading;
    std::string text;
};

// The notes the first start page shows above its profiles, in order.
inline std::vector<StartNotice> start_notices(CorvaneInterfaceKApplication* app) {
    std::vector<StartNotice> out;
    auto* window = corvane_interface_kapplication_get_workbench(app);
    if (!window) return out;
    GtkWidget* starter = corvane_interface_contracts_ide_iworkbench_get_starter(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKBENCH(window));
    GtkWidget* box = starter ? GTK_WIDGET(gtk_widget_get_template_child(starter, CORVANE_INTERFACE_STARTER_TYPE_STARTER_VIEW, "notices")) : nullptr;
    if (!box || !gtk_widget_get_mapped(box)) return out;
    for (GtkWidget* notice = gtk_widget_get_first_child(box); notice; notice = gtk_widget_get_next_sibling(notice)) {
        std::vector<std::string> texts;
        std::function<void(GtkWidget*)> collect = [&](GtkWidget* w) {
            if (GTK_IS_LABEL(w)) texts.emplace_back(gtk_label_get_text(GTK_LABEL(w)));
            for (GtkWidget* c = gtk_widget_get_first_child(w); c; c = gtk_widget_get_next_sibling(c)) collect(c);
        };
        collect(notice);
        if (texts.size() >= 2) out.push_back({texts[0], texts[1]});
    }
    return out;
}

// The text of the note headed `heading`, or "" when none is shown.
inline std::string start_notice(CorvaneInterfaceKApplication* app, const std::string& heading) {
    for (const auto& notice : start_notices(app))
        if (notice.heading == heading) return notice.text;
    return {};
}

// Runs the program once in `app_home` (its profile inside it); true when it ran and ended.
inline bool run_program(const std::string& app_home, const std::function<void(const std::string& profile)>& seed,
                        const std::function<void(CorvaneInterfaceKApplication*)>& check) {
    write_file(path_join(app_home, ".profile-in-place"), "");
    const std::string profile = path_join(app_home, ".org.gnome.Corvane");
    g_mkdir_with_parents(profile.c_str(), 0700);
    if (seed) seed(profile);
    auto app = adopt(new_application(app_home));
    struct Run {
        std::function<void(CorvaneInterfaceKApplication*)> check;
        bool done = false;
    } run{check};
    g_signal_connect_after(app.get(), "activate", G_CALLBACK(+[](GApplication* application, gpointer data) {
        auto* run = static_cast<Run*>(data);
        if (run->done) return;
        run->done = true;
        auto* app = CORVANE_INTERFACE_KAPPLICATION(application);
        auto* window = corvane_interface_kapplication_get_workbench(app);
        if (!window || !spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(window)); })) return;
        // The start page's delayed work (its notes among it) is done once its profiles are listed.
        GtkWidget* starter = corvane_interface_contracts_ide_iworkbench_get_starter(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKBENCH(window));
        spin_until([&] {
            return g_list_model_get_n_items(G_LIST_MODEL(corvane_interface_starter_starter_view_get_selection(
                       CORVANE_INTERFACE_STARTER_STARTER_VIEW(starter)))) > 0;
        });
        spin_for(100);
        if (run->check) run->check(app);
        gtk_window_close(GTK_WINDOW(window));
    }), &run);
    const int status = g_application_run(G_APPLICATION(app.get()), 0, nullptr);
    return run.done && status == 0;
}

}  // namespace corvane::test
