#include <gtest/gtest.h>
#include <adwaita.h>
#include <glib/gstdio.h>
#include <clocale>
#include <string>
#include <vector>
#include <json-glib/json-glib.h>

#include "Brennic/Contracts/Setting/general_setting.hpp"
#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Foundation/logging_service.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Providers/Contracts/server_setting.hpp"
#include "Common/ref.hpp"
#include "Interface/Actions/action_manager.hpp"
#include "Interface/Business/subscribe_updater.hpp"
#include "Interface/Contracts/iworkbench.hpp"
#include "Interface/Extensions/extension_manager.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Shell/shell_services.hpp"
#include "Interface/Shell/workbench.hpp"
#include "tests/Interface/shell_home.hpp"
#include "tests/support/hostile_files.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

struct ProfileCase {
    const char* name;
    bool marker;
    bool portable_exists;
    bool expect_portable;
};

std::string read_logs(const std::string& folder) {
    std::string all;
    GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
    if (!dir) return all;
    while (const char* n = g_dir_read_name(dir)) all += read_file(path_join(folder, n));
    g_dir_close(dir);
    return all;
}

int count_members(JsonObject* obj) { return obj ? int(json_object_get_size(obj)) : -1; }

// The GLib warnings of the program's own domain written while it lives.
struct Warnings {
    std::vector<std::string> lines;
    guint id;
    Warnings() {
        id = g_log_set_handler(nullptr, GLogLevelFlags(G_LOG_LEVEL_WARNING),
                               [](const gchar*, GLogLevelFlags, const gchar* msg, gpointer data) {
                                   static_cast<Warnings*>(data)->lines.emplace_back(msg);
                               }, this);
    }
    ~Warnings() { g_log_remove_handler(nullptr, id); }
};

}  // namespace

TEST(KApplication, SingletonIsKeptByTheProcess) {
    auto* app = corvane_interface_kapplication_get_singleton();
    EXPECT_EQ(app, corvane_interface_kapplication_get_singleton());
    EXPECT_STREQ(g_application_get_application_id(G_APPLICATION(app)), "org.gnome.Corvane");
    EXPECT_TRUE(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IAPPLICATION(app));
    int notified = 0;
    gulong id = g_signal_connect_swapped(app, "notify::app-home", G_CALLBACK(+[](int* n) { ++*n; }), &notified);
    corvane_interface_kapplication_set_app_home(app, "/opt/corvane");
    corvane_interface_kapplication_set_app_home(app, "/opt/corvane");
    EXPECT_EQ(notified, 1);
    CString home;
    g_object_get(app, "app-home", home.out(), nullptr);
    EXPECT_STREQ(home.get(), "/opt/corvane");
    g_signal_handler_disconnect(app, id);
    // Nothing is made before start-up.
    EXPECT_EQ(corvane_interface_kapplication_get_profile(app), nullptr);
    EXPECT_EQ(corvane_interface_kapplication_get_workbench(app), nullptr);
}

TEST(KApplication, StartupChoosesAndCreatesTheProfileFolders) {
    const ProfileCase cases[] = {
        {"marker file", true, false, true},
        {"portable folder present", false, true, true},
        {"neither", false, false, false},
    };
    std::string data_profile = path_join(path_join(shell_home(), ".local/share"), "org.gnome.Corvane");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir app_home;
        std::string portable = path_join(app_home.path(), ".org.gnome.Corvane");
        if (c.marker) write_file(path_join(app_home.path(), ".profile-in-place"), "");
        if (c.portable_exists) g_mkdir(portable.c_str(), 0700);
        auto app = adopt(new_application(app_home.path()));
        Error error;
        Warnings warnings;
        ASSERT_TRUE(g_application_register(G_APPLICATION(app.get()), nullptr, error.out()));
        // A start that went well warns of nothing: where the folders are is no warning.
        EXPECT_EQ(warnings.lines, std::vector<std::string>{});

        std::string profile = c.expect_portable ? portable : data_profile;
        EXPECT_EQ(std::string(corvane::str_or(corvane_interface_kapplication_get_profile(app.get()))), profile);
        for (const char* sub : {"cache", "theme", "logs"}) EXPECT_TRUE(is_dir(path_join(profile, sub))) << sub;
        EXPECT_EQ(is_dir(portable), c.expect_portable);
        std::string document = path_join(shell_home(), "Corvane");
        EXPECT_EQ(std::string(corvane_interface_kapplication_get_document(app.get())), document);
        EXPECT_TRUE(is_dir(document));
        // The profile keeps secrets: it is the user's alone.
        GStatBuf st;
        ASSERT_EQ(g_stat(profile.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0077, 0u);
        // The shared filters exist from start-up on.
        GListModel* filters = corvane_interface_kapplication_get_filters(app.get());
        ASSERT_NE(filters, nullptr);
        EXPECT_EQ(g_list_model_get_n_items(filters), 2u);
        // The file log is running.
        EXPECT_NE(read_logs(path_join(profile, "logs")).find("app startup."), std::string::npos);
        corvane_brennic_foundation_logging_service_shutdown();
    }
}

// One run as a user would see it: start, show the window, open and close a tab, close the window,
// and find settings, shortcuts and geometry saved.
TEST(KApplication, RunShowsTheWindowAndSavesOnClose) {
    TempDir app_home;
    write_file(path_join(app_home.path(), ".profile-in-place"), "");
    std::string profile = path_join(app_home.path(), ".org.gnome.Corvane");
    auto app = adopt(new_application(app_home.path()));

    // Settings as a previous run left them.
    g_signal_connect(app.get(), "startup", G_CALLBACK(+[](GApplication*, gpointer) {
        GObject* general = corvane::shell::general_settings();
        g_object_set(general, "window-width", 1100, "window-height", 500, "window-state", 0, nullptr);
    }), nullptr);

    struct Seen {
        bool checked = false;
        std::string seed;
        int hooks = 0;
        GtkWidget* hooked = nullptr;
    } seen;
    // Listens to the hook before the checks below open a tab.
    g_signal_connect_after(app.get(), "activate", G_CALLBACK(+[](GApplication* application, gpointer data) {
        auto* seen = static_cast<Seen*>(data);
        auto* extensions = corvane_interface_kapplication_get_extensions(CORVANE_INTERFACE_KAPPLICATION(application));
        if (extensions && !seen->checked)
            g_signal_connect(corvane_interface_extensions_extension_manager_get_ext_iface(extensions), "hook-workspace",
                             G_CALLBACK(+[](GObject*, GtkWidget* workspace, gpointer d) {
                                 auto* s = static_cast<Seen*>(d);
                                 s->hooks++;
                                 s->hooked = workspace;
                             }), seen);
    }), &seen);
    g_signal_connect_after(app.get(), "activate", G_CALLBACK(+[](GApplication* application, gpointer data) {
        auto* seen = static_cast<Seen*>(data);
        if (seen->checked) return;  // the second activation below
        seen->checked = true;
        auto* app = CORVANE_INTERFACE_KAPPLICATION(application);
        CorvaneInterfaceWorkbench* window = corvane_interface_kapplication_get_workbench(app);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(window)) && gtk_widget_get_width(GTK_WIDGET(window)) > 0; }));
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Corvane");
        int width = 0;
        int height = 0;
        gtk_window_get_default_size(GTK_WINDOW(window), &width, &height);
        EXPECT_EQ(width, 1100);
        EXPECT_EQ(height, 600);  // at least 600 high

        // Seeded files.
        std::string profile = corvane_interface_kapplication_get_profile(app);
        seen->seed = read_file(path_join(profile, "shortcut.json"));
        EXPECT_TRUE(exists(path_join(path_join(profile, "theme"), "stylesheet.css")));

        // Every group is registered and reachable from the window.
        auto* manager = corvane_interface_kapplication_get_action(app);
        auto groups = adopt(corvane_interface_actions_action_manager_groups(manager));
        EXPECT_EQ(gee_collection_get_size(groups.get()), 25);
        StrV accels(gtk_application_get_accels_for_action(GTK_APPLICATION(app), "query.execute"));
        ASSERT_TRUE(accels.get() && accels.get()[0]);
        EXPECT_STREQ(accels.get()[0], "F5");
        EXPECT_TRUE(gtk_widget_activate_action(GTK_WIDGET(window), "workbench.tab_new", nullptr));

        // A new tab emitted the hook once, with the workspace now selected.
        auto* bench = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKBENCH(window);
        EXPECT_EQ(seen->hooks, 1);
        EXPECT_EQ(G_OBJECT(seen->hooked), G_OBJECT(corvane_interface_contracts_ide_iworkbench_get_workspace(bench)));
        EXPECT_TRUE(corvane_interface_contracts_ide_iworkbench_get_is_work_view(bench));
        gint n = 0;
        auto** list = corvane_interface_contracts_ide_iworkbench_get_workspaces(bench, &n);
        EXPECT_EQ(n, 1);
        for (gint i = 0; i < n; i++) g_object_unref(list[i]);
        g_free(list);

        // Closing the tab of a workspace on its start page asks nothing and shows the start page again.
        auto* tabs = ADW_TAB_VIEW(corvane_interface_contracts_ide_iworkbench_get_tabs(bench));
        adw_tab_view_close_page(tabs, adw_tab_view_get_selected_page(tabs));
        EXPECT_TRUE(spin_until([&] { return adw_tab_view_get_n_pages(tabs) == 0; }));
        EXPECT_EQ(corvane_interface_contracts_ide_iworkbench_get_workspace(bench), nullptr);
        EXPECT_FALSE(corvane_interface_contracts_ide_iworkbench_get_is_work_view(bench));

        // Starting again while running brings the same window forward with the same registry.
        g_application_activate(application);
        EXPECT_EQ(corvane_interface_kapplication_get_workbench(app), window);
        EXPECT_EQ(corvane_interface_kapplication_get_action(app), manager);
        EXPECT_EQ(g_list_length(gtk_application_get_windows(GTK_APPLICATION(app))), 1u);

        gtk_window_close(GTK_WINDOW(window));
    }), &seen);
    EXPECT_EQ(g_application_run(G_APPLICATION(app.get()), 0, nullptr), 0);
    ASSERT_TRUE(seen.checked);

    // The seed was copied as the bundle has it.
    Bytes bundled(g_resources_lookup_data("/org/gnome/Corvane/settings/shortcut.json", G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
    ASSERT_TRUE(bundled);
    gsize size = 0;
    auto* data = static_cast<const char*>(g_bytes_get_data(bundled.get(), &size));
    EXPECT_EQ(seen.seed, std::string(data, size));

    // Settings were saved with the window's geometry.
    auto settings = adopt(corvane_brennic_contracts_setting_user_setting_new());
    Error error;
    ASSERT_TRUE(corvane_brennic_contracts_setting_user_setting_load(settings.get(), path_join(profile, "corvane.json").c_str(),
                                                                    error.out())) << (error ? error->message : "");
    auto* general = corvane_brennic_contracts_setting_user_setting_get_general(settings.get());
    EXPECT_EQ(corvane_brennic_contracts_setting_general_setting_get_window_width(general), 1100);
    EXPECT_EQ(corvane_brennic_contracts_setting_general_setting_get_window_height(general), 600);
    EXPECT_EQ(corvane_brennic_contracts_setting_general_setting_get_window_left(general), 0);

    // Shortcuts were written back: every group, indented by four.
    std::string shortcuts = read_file(path_join(profile, "shortcut.json"));
    EXPECT_NE(shortcuts.find("\n    \"workbench\" : {"), std::string::npos);
    auto parser = adopt(json_parser_new());
    ASSERT_TRUE(json_parser_load_from_data(parser.get(), shortcuts.c_str(), -1, nullptr));
    JsonObject* root = json_node_get_object(json_parser_get_root(parser.get()));
    EXPECT_EQ(count_members(root), 25);
    JsonArray* tab_new = json_object_get_array_member(json_object_get_object_member(root, "workbench"), "tab_new");
    ASSERT_EQ(json_array_get_length(tab_new), 1u);
    EXPECT_STREQ(json_array_get_string_element(tab_new, 0), "<Control>t");
    EXPECT_EQ(json_array_get_length(json_object_get_array_member(json_object_get_object_member(root, "workbench"), "about")), 0u);
    EXPECT_NE(read_logs(path_join(profile, "logs")).find("app shutdown."), std::string::npos);
}

// A window quit while maximized starts with its saved normal size under it: where nothing honours
// the maximize request (no window manager, as here) the window has that size, and it is the size the
// window returns to when the user leaves the maximized state.
TEST(JobsOutliveTheirWindow, AWindowRestoredMaximizedHasItsSavedSize) {
    for (int state : {2, 8}) {
        SCOPED_TRACE(state);
        TempDir app_home;
        write_file(path_join(app_home.path(), ".profile-in-place"), "");
        auto app = adopt(new_application(app_home.path()));
        static int saved_state;
        saved_state = state;
        g_signal_connect(app.get(), "startup", G_CALLBACK(+[](GApplication*, gpointer) {
            g_object_set(corvane::shell::general_settings(), "window-width", 960, "window-height", 600, "window-state", saved_state,
                         nullptr);
        }), nullptr);
        struct Seen {
            bool checked = false;
            int width = 0, height = 0, default_width = 0, default_height = 0;
        } seen;
        g_signal_connect_after(app.get(), "activate", G_CALLBACK(+[](GApplication* application, gpointer data) {
            auto* seen = static_cast<Seen*>(data);
            if (seen->checked) return;
            seen->checked = true;
            CorvaneInterfaceWorkbench* window = corvane_interface_kapplication_get_workbench(CORVANE_INTERFACE_KAPPLICATION(application));
            auto* widget = GTK_WIDGET(window);
            spin_until([&] { return gtk_widget_get_mapped(widget) && gtk_widget_get_width(widget) >= 900; });
            seen->width = gtk_widget_get_width(widget);
            seen->height = gtk_widget_get_height(widget);
            gtk_window_unfullscreen(GTK_WINDOW(window));
            gtk_window_unmaximize(GTK_WINDOW(window));
            gtk_window_get_default_size(GTK_WINDOW(window), &seen->default_width, &seen->default_height);
            gtk_window_close(GTK_WINDOW(window));
        }), &seen);
        EXPECT_EQ(g_application_run(G_APPLICATION(app.get()), 0, nullptr), 0);
        ASSERT_TRUE(seen.checked);
        // The saved size, less the shadow of the window's own decoration (no toolbars-only strip).
        EXPECT_GE(seen.width, 900);
        EXPECT_GE(seen.height, 560);
        EXPECT_EQ(seen.default_width, 960);
        EXPECT_EQ(seen.default_height, 600);
    }
}

TEST(KApplication, UserLocaleSetsTheProcessLocale) {
    const struct { guint position; const char* lc_all; } cases[] = {{0, nullptr}, {1, "en_US.UTF-8"}, {4, "zh_Hant.UTF-8"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        g_unsetenv("LC_ALL");
        TempDir app_home;
        write_file(path_join(app_home.path(), ".profile-in-place"), "");
        std::string profile = path_join(app_home.path(), ".org.gnome.Corvane");
        g_mkdir(profile.c_str(), 0700);
        {
            auto settings = adopt(corvane_brennic_contracts_setting_user_setting_new());
            Error error;
            corvane_brennic_contracts_setting_user_setting_load(settings.get(), path_join(profile, "corvane.json").c_str(), nullptr);
            corvane_brennic_contracts_setting_general_setting_set_user_locale(
                corvane_brennic_contracts_setting_user_setting_get_general(settings.get()), c.position);
            ASSERT_TRUE(corvane_brennic_contracts_setting_user_setting_save(settings.get(), error.out()));
        }
        auto app = adopt(new_application(app_home.path()));
        Error error;
        ASSERT_TRUE(g_application_register(G_APPLICATION(app.get()), nullptr, error.out()));
        EXPECT_STREQ(g_getenv("LC_ALL"), c.lc_all);
        corvane_brennic_foundation_logging_service_shutdown();
    }
    g_unsetenv("LC_ALL");
    setlocale(LC_ALL, "");
}

// A hostile thing in place of a profile file at start: the program starts with its defaults, shows
// its window, closes, and leaves the thing as it was. Only shortcut.json, which the shut-down writes,
// gets a new file: the old one is moved aside whole first. A document that reads but has members of
// the wrong kinds is taken by its file's rules for what it holds of use: the settings and shortcuts
// the shut-down writes replace it with the program's own (its "query.execute": 5 unbinds F5), and
// the announcement cache is left as it is.
namespace {

struct HostileStart {
    const char* file;
    HostileCase hostile;
};

std::vector<HostileStart> hostile_starts() {
    std::vector<HostileStart> out;
    for (const char* file : {"corvane.json", "shortcut.json", "servers.json", "theme/stylesheet.css", "cache/timeline.json"})
        for (const auto& h : hostile_cases()) out.push_back({file, h});
    return out;
}

class HostileProfileFile : public ::testing::TestWithParam<HostileStart> {};

// Times `text` stands in `all`.
int occurrences(const std::string& all, const std::string& text) {
    int n = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size())) n++;
    return n;
}

}  // namespace

TEST_P(HostileProfileFile, StartsWithDefaultsAndLeavesTheFileAsItWas) {
    const HostileStart& c = GetParam();
    const std::string file = c.file;
    TempDir app_home;
    write_file(path_join(app_home.path(), ".profile-in-place"), "");
    std::string profile = path_join(app_home.path(), ".org.gnome.Corvane");
    g_mkdir_with_parents(path_join(profile, "theme").c_str(), 0755);
    g_mkdir_with_parents(path_join(profile, "cache").c_str(), 0700);
    g_chmod(profile.c_str(), 0755);  // loosened by hand: tightened at start
    std::string path = path_join(profile, c.file);
    ASSERT_TRUE(make_hostile(path, c.hostile.kind));
    const std::string before = fingerprint(path);
    const bool timeline = file == "cache/timeline.json";

    auto app = adopt(new_application(app_home.path()));
    struct Seen {
        bool timeline = false;
        bool shown = false;
        bool cache_read = false;
        bool timeline_loaded = false;
        std::vector<std::string> execute;
        guint width = 0;
        gint servers = -1;
    } seen;
    seen.timeline = timeline;
    g_signal_connect_after(app.get(), "activate", G_CALLBACK(+[](GApplication* application, gpointer data) {
        auto* seen = static_cast<Seen*>(data);
        auto* app = CORVANE_INTERFACE_KAPPLICATION(application);
        CorvaneInterfaceWorkbench* window = corvane_interface_kapplication_get_workbench(app);
        seen->shown = window && spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(window)); });
        if (seen->timeline) {
            // The start page reads the cache once the window is up: it is refused (and said so), or
            // what it holds is taken.
            auto* updater = corvane_interface_business_subscribe_updater_get_singleton();
            gulong id = g_signal_connect_swapped(updater, "notify::timeline", G_CALLBACK(+[](bool* loaded) { *loaded = true; }),
                                                 &seen->timeline_loaded);
            seen->cache_read = spin_until([&] {
                return seen->timeline_loaded || read_logs(path_join(corvane_interface_kapplication_get_profile(app), "logs"))
                                                        .find("Failed to load timeline") != std::string::npos;
            }, 15000);
            g_signal_handler_disconnect(updater, id);
        }
        StrV accels(gtk_application_get_accels_for_action(GTK_APPLICATION(app), "query.execute"));
        for (gchar** a = accels.get(); a && *a; a++) seen->execute.emplace_back(*a);
        GObject* general = corvane::shell::general_settings();
        gint width = 0;
        g_object_get(general, "window-width", &width, nullptr);
        seen->width = guint(width);
        auto servers = adopt(corvane_brennic_helpers_service_helper_servers());
        gint n = 0;
        auto** all = corvane_providers_contracts_server_setting_unite_servers(servers.get(), &n);
        for (gint i = 0; i < n; i++) g_object_unref(all[i]);
        g_free(all);
        seen->servers = n;
        if (window) gtk_window_close(GTK_WINDOW(window));
    }), &seen);
    EXPECT_EQ(g_application_run(G_APPLICATION(app.get()), 0, nullptr), 0);
    EXPECT_TRUE(seen.shown);
    const bool taken = c.hostile.kind == Hostile::WrongMembers;
    EXPECT_EQ(seen.execute, taken && file == "shortcut.json" ? std::vector<std::string>{} : std::vector<std::string>{"F5"});
    EXPECT_EQ(seen.width, 960u);
    EXPECT_EQ(seen.servers, 0);
    GStatBuf st;
    ASSERT_EQ(g_stat(profile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
    if (timeline) {
        EXPECT_TRUE(seen.cache_read);
        EXPECT_EQ(seen.timeline_loaded, taken);
        // A refused cache is said so once.
        EXPECT_EQ(occurrences(read_logs(path_join(profile, "logs")), "Failed to load timeline"), taken ? 0 : 1);
    }
    if (taken && (file == "corvane.json" || file == "shortcut.json")) {
        // Written over by the program's own document at shut-down, once the file as it was, whose
        // members of the wrong kinds could not be used, was set aside.
        JsonNode* root = json_from_string(read_file(path).c_str(), nullptr);
        EXPECT_TRUE(root && JSON_NODE_HOLDS_OBJECT(root));
        if (root) json_node_unref(root);
        EXPECT_EQ(fingerprint(path + ".damaged"), before);
    } else if (file == "shortcut.json") {
        EXPECT_EQ(fingerprint(path + ".damaged"), before);
        EXPECT_NE(read_file(path).find("\"F5\""), std::string::npos);
    } else {
        EXPECT_EQ(fingerprint(path), before);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFileAndKind, HostileProfileFile, ::testing::ValuesIn(hostile_starts()),
                         [](const ::testing::TestParamInfo<HostileStart>& info) {
                             std::string name = std::string(info.param.file) + "_" + info.param.hostile.name;
                             for (char& ch : name)
                                 if (!g_ascii_isalnum(ch)) ch = '_';
                             return name;
                         });
