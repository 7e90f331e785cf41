// A key the user adds to "shortcut.json" for an action given with a value works, and is written
// back as the user wrote it when the program writes the file at the end; what the program can't use
// (an action it does not have, one that needs a value given none) is said at start and kept in
// "shortcut.json.damaged".
#include <gtest/gtest.h>
#include <adwaita.h>
#include <json-glib/json-glib.h>
#include <string>
#include <vector>

#include "Common/ref.hpp"
#include "tests/Interface/profile_run.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

std::vector<std::string> accels_of(CorvaneInterfaceKApplication* app, const char* action) {
    std::vector<std::string> out;
    StrV accels(gtk_application_get_accels_for_action(GTK_APPLICATION(app), action));
    for (gchar** a = accels.get(); a && *a; a++) out.emplace_back(*a);
    return out;
}

// The keys a group of "shortcut.json" gives a member, as text ("(none)" when it has no such member).
std::string keys_in(const std::string& path, const char* group, const char* key) {
    auto parser = adopt(json_parser_new());
    if (!json_parser_load_from_file(parser.get(), path.c_str(), nullptr)) return "(unreadable)";
    JsonObject* in = json_object_get_object_member(json_node_get_object(json_parser_get_root(parser.get())), group);
    JsonNode* node = in ? json_object_get_member(in, key) : nullptr;
    if (!node) return "(none)";
    auto generator = adopt(json_generator_new());
    json_generator_set_root(generator.get(), node);
    CString text(json_generator_to_data(generator.get(), nullptr));
    return text.get();
}

}  // namespace

TEST(InspectorAndPanesTakeWhatWasTyped, AParameterisedShortcutInTheShortcutFileSurvivesAQuit) {
    struct Case {
        const char* name;
        const char* file;
        std::vector<const char*> said;  // what the start page says ("" for nothing)
    };
    const Case cases[] = {
        {"only what the program can use",
         R"json({"query": {"execute": ["F5"], "transform('test-model')": ["F9"]}})json", {}},
        {"and what it can't use",
         R"json({"query": {"execute": ["F5"], "transform('test-model')": ["F9"], "transform": ["F10"], "nosuch": ["F11"],
             "execute(7)": ["F12"]}, "nogroup": {"x": ["<Control>F1"]}, "app": [1]})json",
         {"“query.transform”: the action needs a value of the type “s”", "“query.nosuch”: there is no such action",
          "“query.execute(7)”: the action takes no value", "“nogroup.x”: there is no such group of actions",
          "“app”: not a list of actions", "shortcut.json.damaged"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir home;
        std::string path, notice;
        std::vector<std::string> transform, plain;
        ASSERT_TRUE(run_program(home.path(), [&](const std::string& profile) {
            path = path_join(profile, "shortcut.json");
            write_file(path, c.file);
        }, [&](CorvaneInterfaceKApplication* app) {
            if (!c.said.empty()) spin_until([&] { return !start_notice(app, "Some shortcuts could not be used").empty(); });
            notice = start_notice(app, "Some shortcuts could not be used");
            transform = accels_of(app, "query.transform('test-model')");
            plain = accels_of(app, "query.transform");
        }));
        // The key works for the session ...
        EXPECT_EQ(transform, std::vector<std::string>{"F9"});
        EXPECT_TRUE(plain.empty());
        // ... and is in the file written at the end, under the name the user gave it.
        EXPECT_EQ(keys_in(path, "query", "transform('test-model')"), "[\"F9\"]");
        EXPECT_EQ(keys_in(path, "query", "execute"), "[\"F5\"]");
        if (c.said.empty()) {
            EXPECT_EQ(notice, "");
            EXPECT_FALSE(g_file_test((path + ".damaged").c_str(), G_FILE_TEST_EXISTS));
        } else {
            for (const char* said : c.said) EXPECT_NE(notice.find(said), std::string::npos) << said << "\n" << notice;
            EXPECT_EQ(read_file(path + ".damaged"), c.file);
        }
        // The next start binds it again, and has nothing to say.
        ASSERT_TRUE(run_program(home.path(), nullptr, [&](CorvaneInterfaceKApplication* app) {
            EXPECT_EQ(accels_of(app, "query.transform('test-model')"), std::vector<std::string>{"F9"});
            EXPECT_EQ(start_notice(app, "Some shortcuts could not be used"), "");
        }));
        EXPECT_EQ(keys_in(path, "query", "transform('test-model')"), "[\"F9\"]");
    }
}
