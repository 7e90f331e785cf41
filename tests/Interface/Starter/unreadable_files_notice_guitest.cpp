// A profile file the program could not read at start is said on the start page, with the reason
// and that the file is kept: the connection profiles ("servers.json") on every start page for as
// long as the list shown did not come from that file, the settings ("corvane.json") once, on the
// first start page.
#include <gtest/gtest.h>
#include <adwaita.h>
#include <glib/gstdio.h>
#include <string>
#include <utility>
#include <vector>

#include "Interface/Starter/starter_view.hpp"
#include "tests/Interface/Starter/starter_support.hpp"
#include "tests/support/hostile_files.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

struct Notice {
    std::string heading;
    std::string text;
};

// The notes a start page shows above its profiles, in order.
std::vector<Notice> notices_of(GtkWidget* starter) {
    std::vector<Notice> out;
    GtkWidget* box = template_child(starter, CORVANE_INTERFACE_STARTER_TYPE_STARTER_VIEW, "notices");
    if (!box || !gtk_widget_get_mapped(box)) return out;
    for (GtkWidget* notice = gtk_widget_get_first_child(box); notice; notice = gtk_widget_get_next_sibling(notice)) {
        std::vector<std::string> texts;
        collect_texts(notice, texts);
        if (texts.size() >= 2) out.push_back({texts[0], texts[1]});
    }
    return out;
}

int count_headed(const std::vector<Notice>& notices, const std::string& heading) {
    int n = 0;
    for (const auto& notice : notices) n += notice.heading == heading;
    return n;
}

struct Unreadable {
    const char* name;
    const char* file;  // in the profile folder
    std::function<void(const std::string&)> make;
    const char* reason;  // a part of the reason the page gives
};

std::function<void(const std::string&)> text(std::string content) {
    return [content](const std::string& path) { write_file(path, content); };
}
std::function<void(const std::string&)> hostile(Hostile kind) {
    return [kind](const std::string& path) { ASSERT_TRUE(make_hostile(path, kind)); };
}

const char* const kProfiles = "The connection profiles could not be read";
const char* const kSettings = "The settings could not be read";

}  // namespace

TEST(UnreadableFiles, TheStartPageSaysWhyAndThatTheFileIsKept) {
    const Unreadable cases[] = {
        {"profiles cut short", "servers.json", text(R"({"servers": [{"title": "precious", )"), "Parse error"},
        {"a profile of the wrong kind", "servers.json", text(R"({"servers": [{"port": "5432"}]})"), "wrong kind"},
        {"profiles not UTF-8", "servers.json", hostile(Hostile::NotUtf8), "is not UTF-8 text"},
        {"profiles a FIFO", "servers.json", hostile(Hostile::Fifo), "is not a regular file"},
        {"profiles 3 GiB", "servers.json", hostile(Hostile::Sparse), "is larger than a file of this kind can be"},
        {"settings cut short", "corvane.json", text(R"({"general": {"user-locale": 2,,,)"), "could not be read"},
        {"settings a link to /dev/zero", "corvane.json", hostile(Hostile::DevZero), "is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path, before;
        ActivatedApp a(10, [&](const std::string& home) {
            std::string profile = path_join(home, ".org.gnome.Corvane");
            g_mkdir_with_parents(profile.c_str(), 0700);
            path = path_join(profile, c.file);
            c.make(path);
            before = fingerprint(path);
        });
        const bool profiles = std::string(c.file) == "servers.json";
        const char* heading = profiles ? kProfiles : kSettings;
        auto* bench = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKBENCH(a.window);
        GtkWidget* first = corvane_interface_contracts_ide_iworkbench_get_starter(bench);
        // The start page says it from its delayed work, late on a busy machine.
        ASSERT_TRUE(spin_until([&] { return count_headed(notices_of(first), heading) > 0; }, 30000));
        auto shown = notices_of(first);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(count_headed(shown, heading), 1);
        EXPECT_NE(shown[0].text.find(c.reason), std::string::npos) << shown[0].text;
        EXPECT_NE(shown[0].text.find(profiles ? "is kept as it is" : "the file is kept"), std::string::npos) << shown[0].text;

        // A new tab's start page lists the same profiles: it says the same of them, and nothing
        // more of the settings, which were said once.
        auto tab = adopt(G_OBJECT(corvane_interface_workbench_create_workspace(a.window)));
        GtkWidget* second = corvane_interface_contracts_ide_iworkspace_get_starter(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(tab.get()));
        spin_for(100);
        EXPECT_EQ(count_headed(notices_of(second), kProfiles), profiles ? 1 : 0);
        EXPECT_EQ(count_headed(notices_of(second), kSettings), 0);
        EXPECT_EQ(fingerprint(path), before);
    }
}

// A profile file that reads shows no note; nor does its absence.
TEST(UnreadableFiles, ReadableOrAbsentFilesShowNoNote) {
    for (bool seeded : {true, false}) {
        SCOPED_TRACE(seeded ? "seeded" : "absent");
        ActivatedApp a(10, [&](const std::string& home) {
            if (seeded) Activated::seed_profile(home, [](Setting* tree) {
                add(corvane_providers_contracts_server_setting_get_servers(tree), make_server("Demo").get());
            });
        });
        GtkWidget* starter = corvane_interface_contracts_ide_iworkbench_get_starter(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKBENCH(a.window));
        // The start page fills its list from its delayed work, as it says why a file is not read.
        ASSERT_TRUE(spin_until([&] {
            return g_list_model_get_n_items(G_LIST_MODEL(corvane_interface_starter_starter_view_get_selection(
                       CORVANE_INTERFACE_STARTER_STARTER_VIEW(starter)))) > 0;
        }, 30000));
        spin_for(100);
        EXPECT_TRUE(notices_of(starter).empty());
    }
}

// Once a profile the user adds has been saved, the unreadable "servers.json" has moved aside: the
// note says where its bytes are now ("servers.json.damaged"), which holds them whole, instead of
// saying the file is kept as it is.
TEST(KeptWork, TheProfilesNoteNamesWhereTheUnreadableFileNowIs) {
    const std::string damaged = R"({"servers": [{"title": "precious", )";
    std::string path;
    ActivatedApp a(10, [&](const std::string& home) {
        std::string profile = path_join(home, ".org.gnome.Corvane");
        g_mkdir_with_parents(profile.c_str(), 0700);
        path = path_join(profile, "servers.json");
        write_file(path, damaged);
    });
    GtkWidget* starter = corvane_interface_contracts_ide_iworkbench_get_starter(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKBENCH(a.window));
    ASSERT_TRUE(spin_until([&] { return count_headed(notices_of(starter), kProfiles) == 1; }, 30000));
    EXPECT_NE(notices_of(starter)[0].text.find("is kept as it is"), std::string::npos);

    // As the connection dialog adds a profile: into the tree, then the tree is written.
    auto tree = adopt(corvane_brennic_helpers_service_helper_servers());
    ASSERT_TRUE(tree);
    corvane_providers_contracts_server_setting_append(tree.get(), make_server("Added").get(), "", "");
    Error error;
    ASSERT_TRUE(corvane_providers_contracts_server_setting_save(tree.get(), error.out())) << error->message;
    EXPECT_EQ(read_file(path + ".damaged"), damaged);
    EXPECT_TRUE(spin_until([&] {
        auto shown = notices_of(starter);
        return shown.size() == 1 && shown[0].text.find(path + ".damaged") != std::string::npos;
    }));
    auto shown = notices_of(starter);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text.find("is kept as it is"), std::string::npos) << shown[0].text;
    EXPECT_NE(shown[0].text.find("now kept as"), std::string::npos) << shown[0].text;
}
