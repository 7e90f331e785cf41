// A "snippets.json" that cannot be read (damaged, not UTF-8, holding a NUL, nested too deep, a FIFO,
// a link to /dev/zero, a folder, huge, a 3 GiB sparse file), met by a user who starts the program,
// opens a profile and quits with Ctrl+Q: the file is kept byte for byte, nothing is set aside, and
// the user is told once, when the profile opens, why no snippets are shown. So it is whether the
// snippets are shared by every connection (written when the program ends) or kept per profile
// (written when its connection closes). A document whose root is no list (an object) is no snippets
// file either, and is kept the same way; a list of odd things is read by the file's rules
// (SnippetSettingShapes) and written back as a list of snippets.
#include <gtest/gtest.h>
#include <adwaita.h>
#include <glib/gstdio.h>
#include <json-glib/json-glib.h>
#include <string>
#include <vector>

#include "Interface/Business/connection_manager.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/IntelliSense/code_unit.hpp"
#include "Interface/IntelliSense/data_host_manager.hpp"
#include "Interface/Shell/shell_services.hpp"
#include "Interface/Shell/workspace.hpp"
#include "tests/Interface/Objects/Query/query_view_support.hpp"
#include "tests/Interface/Starter/starter_support.hpp"
#include "tests/support/hostile_files.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

struct KeptCase {
    guint mode;  // general.snippet_mode: 0 one set for all, 2 one per profile
    HostileCase hostile;
};

std::vector<KeptCase> kept_cases() {
    std::vector<KeptCase> out;
    for (guint mode : {0u, 2u})
        for (const auto& h : hostile_cases()) out.push_back({mode, h});
    return out;
}

class KeptFiles : public ::testing::TestWithParam<KeptCase> {};

const char* const kTold = "The snippets could not be read";

// The visible notes headed `heading`.
std::vector<AdwMessageDialog*> notes_headed(const char* heading) {
    std::vector<AdwMessageDialog*> out;
    for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG))
        if (g_strcmp0(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(w)), heading) == 0) out.push_back(ADW_MESSAGE_DIALOG(w));
    return out;
}

// Opens the profile `title` from the start page of the tab in front; true once its workspace works.
bool open_profile(Activated& app, const std::string& title) {
    auto* ws = corvane_interface_contracts_ide_iworkbench_get_workspace(app.bench());
    auto* starter = CORVANE_INTERFACE_STARTER_STARTER_VIEW(ws ? corvane_interface_contracts_ide_iworkspace_get_starter(ws)
                                                             : corvane_interface_contracts_ide_iworkbench_get_starter(app.bench()));
    if (!select_row(starter, title)) return false;
    if (!app.activate("starter.open")) return false;
    return spin_until([&] {
        auto* now = corvane_interface_contracts_ide_iworkbench_get_workspace(app.bench());
        return now && corvane_interface_contracts_ide_iworkspace_get_is_work_view(now);
    }, 15000);
}

guint snippets_shown(Activated& app) {
    auto* ws = corvane_interface_contracts_ide_iworkbench_get_workspace(app.bench());
    auto model = adopt(ws ? corvane_interface_contracts_ide_iworkspace_get_snippets(ws) : nullptr);
    return model ? g_list_model_get_n_items(model.get()) : 0;
}

}  // namespace

TEST_P(KeptFiles, SnippetsJsonIsKeptThroughStartOpenAndQuit) {
    const KeptCase& c = GetParam();
    CString suffix(g_uuid_string_random());
    const std::string title = std::string("Snippets ") + suffix.get();
    auto profile = local_server("postgres");
    corvane_providers_contracts_server_set_title(profile.get(), title.c_str());
    Activated app([&](Setting* tree) { add(corvane_providers_contracts_server_setting_get_servers(tree), profile.get()); });
    g_object_set(corvane::shell::general_settings(), "snippet-mode", c.mode, nullptr);

    // Where the workspace finds its snippets: the documents folder, or the profile's own folder.
    const std::string document = corvane_interface_kapplication_get_document(app.app.get());
    std::string folder = document;
    if (c.mode == 2) {
        CString own(corvane_interface_workspace_build_folder(document.c_str(), profile.get()));
        folder = own.get();
    } else {
        // The set shared by every connection starts unregistered, as in a program just started.
        corvane_interface_intelli_sense_data_host_manager_shutdown_snippets(
            corvane_interface_intelli_sense_data_host_manager_get_singleton(), "GLOBAL");
    }
    g_mkdir_with_parents(folder.c_str(), 0700);
    const std::string path = path_join(folder, "snippets.json");
    remove_hostile(path);
    remove_hostile(path + ".damaged");
    ASSERT_TRUE(make_hostile(path, c.hostile.kind));
    const std::string before = fingerprint(path);
    const bool shape = c.hostile.kind == Hostile::WrongRoot;

    ASSERT_TRUE(open_profile(app, title));
    if (shape) {
        spin_for(300);
        EXPECT_TRUE(notes_headed(kTold).empty());
    } else {
        // Told when the profile opens: why, and that the file is kept.
        EXPECT_TRUE(spin_until([] { return !notes_headed(kTold).empty(); }));
        auto told = notes_headed(kTold);
        EXPECT_EQ(told.size(), 1u);
        if (!told.empty()) {
            const std::string body = str_or(adw_message_dialog_get_body(told.front()));
            EXPECT_NE(body.find("snippets.json"), std::string::npos) << body;
            EXPECT_NE(body.find("is kept as it is"), std::string::npos) << body;
            gtk_window_destroy(GTK_WINDOW(told.front()));
        }
        EXPECT_EQ(snippets_shown(app), 0u);
    }

    // The profile opened again in another tab: the snippets were read once, and said once.
    ASSERT_TRUE(app.activate("workbench.tab_new"));
    ASSERT_TRUE(open_profile(app, title));
    spin_for(300);
    EXPECT_TRUE(notes_headed(kTold).empty());

    // Ctrl+Q: nothing is unsaved, so the program ends without a question.
    ASSERT_TRUE(app.activate("app.exit"));
    ASSERT_TRUE(spin_until([&] { return gtk_application_get_windows(GTK_APPLICATION(app.app.get())) == nullptr; }, 15000));
    app.window = nullptr;
    EXPECT_TRUE(notes_headed(kTold).empty());
    corvane_interface_business_connection_manager_close(corvane_interface_business_connection_manager_get_singleton());
    spin_for(100);

    if (shape) {
        // Taken by the file's rules: written back as the snippets it held.
        std::string text = read_file(path);
        JsonNode* root = json_from_string(text.c_str(), nullptr);
        EXPECT_TRUE(root && JSON_NODE_HOLDS_ARRAY(root)) << text;
        if (root) json_node_unref(root);
    } else {
        EXPECT_EQ(fingerprint(path), before);
    }
    EXPECT_EQ(fingerprint(path + ".damaged"), "missing");
    remove_hostile(path);
}

INSTANTIATE_TEST_SUITE_P(EveryModeAndKind, KeptFiles, ::testing::ValuesIn(kept_cases()),
                         [](const ::testing::TestParamInfo<KeptCase>& info) {
                             std::string name = (info.param.mode == 2 ? std::string("per_profile_") : std::string("shared_")) +
                                                info.param.hostile.name;
                             for (char& ch : name)
                                 if (!g_ascii_isalnum(ch)) ch = '_';
                             return name;
                         });

// A well-formed "snippets.json" whose root is an object, shared or per profile: told once when the
// profile opens, kept byte for byte, and kept as "snippets.json.damaged" before the first snippet the
// user adds takes its name in a new file.
TEST(KeptWork, ASnippetsFileWhoseRootIsAnObjectIsKeptAsDamagedBeforeANewOneTakesItsName) {
    for (guint mode : {0u, 2u}) {
        SCOPED_TRACE(mode == 2 ? "per profile" : "shared");
        CString suffix(g_uuid_string_random());
        const std::string title = std::string("Object root ") + suffix.get();
        auto profile = local_server("postgres");
        corvane_providers_contracts_server_set_title(profile.get(), title.c_str());
        Activated app([&](Setting* tree) { add(corvane_providers_contracts_server_setting_get_servers(tree), profile.get()); });
        g_object_set(corvane::shell::general_settings(), "snippet-mode", mode, nullptr);
        const std::string document = corvane_interface_kapplication_get_document(app.app.get());
        std::string folder = document;
        if (mode == 2) {
            CString own(corvane_interface_workspace_build_folder(document.c_str(), profile.get()));
            folder = own.get();
        } else {
            corvane_interface_intelli_sense_data_host_manager_shutdown_snippets(
                corvane_interface_intelli_sense_data_host_manager_get_singleton(), "GLOBAL");
        }
        g_mkdir_with_parents(folder.c_str(), 0700);
        const std::string path = path_join(folder, "snippets.json");
        remove_hostile(path);
        remove_hostile(path + ".damaged");
        const std::string before = R"({"trigger": "sel", "text": "SELECT 1", "snippets": [{"trigger": "x"}]})";
        write_file(path, before);

        ASSERT_TRUE(open_profile(app, title));
        EXPECT_TRUE(spin_until([] { return !notes_headed(kTold).empty(); }));
        EXPECT_EQ(notes_headed(kTold).size(), 1u);
        for (auto* note : notes_headed(kTold)) gtk_window_destroy(GTK_WINDOW(note));
        EXPECT_EQ(snippets_shown(app), 0u);
        EXPECT_EQ(read_file(path), before);

        // The user adds a snippet: the old file steps aside first, whole.
        auto* ws = corvane_interface_contracts_ide_iworkbench_get_workspace(app.bench());
        auto snippets = adopt(corvane_interface_contracts_ide_iworkspace_get_snippets(ws));
        auto unit = adopt(corvane_interface_intelli_sense_code_unit_new());
        corvane_interface_intelli_sense_code_unit_set_trigger(unit.get(), "mine");
        g_list_store_append(G_LIST_STORE(snippets.get()), unit.get());
        EXPECT_TRUE(spin_until([&] { return read_file(path).find("\"mine\"") != std::string::npos; }, 10000));
        EXPECT_EQ(read_file(path + ".damaged"), before);
        JsonNode* root = json_from_string(read_file(path).c_str(), nullptr);
        EXPECT_TRUE(root && JSON_NODE_HOLDS_ARRAY(root));
        if (root) json_node_unref(root);

        ASSERT_TRUE(app.activate("app.exit"));
        ASSERT_TRUE(spin_until([&] { return gtk_application_get_windows(GTK_APPLICATION(app.app.get())) == nullptr; }, 15000));
        app.window = nullptr;
        corvane_interface_business_connection_manager_close(corvane_interface_business_connection_manager_get_singleton());
        spin_for(100);
        EXPECT_EQ(read_file(path + ".damaged"), before);
        EXPECT_NE(read_file(path).find("\"mine\""), std::string::npos);
        EXPECT_TRUE(notes_headed(kTold).empty());
        remove_hostile(path);
        remove_hostile(path + ".damaged");
    }
}
