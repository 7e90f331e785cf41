// Settings and shortcuts edited by hand: what the program can't use as written is said at start
// (which key, what is used instead), a number is brought into its range, one key given to two
// actions stays the first one's, and the file as the user wrote it is kept as "NAME.damaged" before
// the program writes its own at the end.
#include <gtest/gtest.h>
#include <adwaita.h>
#include <json-glib/json-glib.h>
#include <string>

#include <glib/gstdio.h>
#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Common/ref.hpp"
#include "tests/Interface/profile_run.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// A member of a group of a JSON file, as its text.
std::string member(const std::string& path, const char* group, const char* key) {
    auto parser = adopt(json_parser_new());
    if (!json_parser_load_from_file(parser.get(), path.c_str(), nullptr)) return "(unreadable)";
    JsonNode* root = json_parser_get_root(parser.get());
    if (!root || !JSON_NODE_HOLDS_OBJECT(root)) return "(no object)";
    JsonObject* in = json_object_get_object_member(json_node_get_object(root), group);
    JsonNode* node = in ? json_object_get_member(in, key) : nullptr;
    if (!node) return "(none)";
    auto generator = adopt(json_generator_new());
    json_generator_set_root(generator.get(), node);
    CString text(json_generator_to_data(generator.get(), nullptr));
    return text.get();
}

gint64 setting(GObject* group, const char* key) {
    GValue v = G_VALUE_INIT;
    GParamSpec* spec = g_object_class_find_property(G_OBJECT_GET_CLASS(group), key);
    if (!spec) return -1000;
    g_value_init(&v, spec->value_type);
    g_object_get_property(group, key, &v);
    gint64 out = G_VALUE_HOLDS_INT(&v) ? g_value_get_int(&v) : G_VALUE_HOLDS_UINT(&v) ? gint64(g_value_get_uint(&v)) : -1000;
    g_value_unset(&v);
    return out;
}

std::vector<std::string> accels_of(CorvaneInterfaceKApplication* app, const char* action) {
    std::vector<std::string> out;
    StrV accels(gtk_application_get_accels_for_action(GTK_APPLICATION(app), action));
    for (gchar** a = accels.get(); a && *a; a++) out.emplace_back(*a);
    return out;
}

}  // namespace

// "corvane.json" with a value of the wrong type and numbers outside their ranges: each is said on
// the start page with the value used instead, the numbers are brought into the ranges the
// preferences window offers, the values that fit are taken, and the file as written is kept as
// "corvane.json.damaged" when the program writes the values in use at the end. A file whose
// values all fit says nothing and is kept nowhere else.
TEST(WorkSurvives, ASettingsFileWithValuesTheProgramCannotUseIsSaidClampedAndKept) {
    const std::string written = R"({"version": 1, "datagrid": {"records_limit": "abc"}, "editor": {"tab_width": 99999, "indent_width": 8},
 "network": {"connect_timeout": -5}, "logging": {"logger_level": 7}, "general": {"window_width": 1000, "starter_pagee": 1}})";
    TempDir home;
    std::string path, notice;
    gint64 records = 0, tab = 0, indent = 0, timeout = 0, level = 0, width = 0;
    ASSERT_TRUE(run_program(home.path(), [&](const std::string& profile) {
        path = path_join(profile, "corvane.json");
        write_file(path, written);
    }, [&](CorvaneInterfaceKApplication* app) {
        spin_until([&] { return !start_notice(app, "Some settings could not be used").empty(); });
        notice = start_notice(app, "Some settings could not be used");
        auto settings = adopt(corvane_brennic_helpers_service_helper_setting());
        records = setting(G_OBJECT(corvane_brennic_contracts_setting_user_setting_get_datagrid(settings.get())), "records-limit");
        tab = setting(G_OBJECT(corvane_brennic_contracts_setting_user_setting_get_editor(settings.get())), "tab-width");
        indent = setting(G_OBJECT(corvane_brennic_contracts_setting_user_setting_get_editor(settings.get())), "indent-width");
        timeout = setting(G_OBJECT(corvane_brennic_contracts_setting_user_setting_get_network(settings.get())), "connect-timeout");
        level = setting(G_OBJECT(corvane_brennic_contracts_setting_user_setting_get_logging(settings.get())), "logger-level");
        width = setting(G_OBJECT(corvane_brennic_contracts_setting_user_setting_get_general(settings.get())), "window-width");
    }));
    for (const char* said : {"“datagrid.records_limit”: \"abc\" is not a whole number; 1000 is used.",
                             "“editor.tab_width”: 99999 is outside 0–16; 16 is used.",
                             "“network.connect_timeout”: -5 is outside 0–3600; 0 is used.",
                             "“logging.logger_level”: 7 is outside 0–2; 2 is used.",
                             "“general.starter_pagee”: no such setting", "corvane.json.damaged"})
        EXPECT_NE(notice.find(said), std::string::npos) << said << "\n" << notice;
    EXPECT_EQ(notice.find("indent_width"), std::string::npos) << notice;
    EXPECT_EQ(records, 1000);
    EXPECT_EQ(tab, 16);
    EXPECT_EQ(indent, 8);
    EXPECT_EQ(timeout, 0);
    EXPECT_EQ(level, 2);
    EXPECT_EQ(width, 1000);
    // The file as written is kept; the one written at the end holds the values used.
    EXPECT_EQ(read_file(path + ".damaged"), written);
    EXPECT_EQ(member(path, "editor", "tab_width"), "16");
    EXPECT_EQ(member(path, "editor", "indent_width"), "8");
    EXPECT_EQ(member(path, "datagrid", "records_limit"), "1000");
    EXPECT_EQ(member(path, "network", "connect_timeout"), "0");
    EXPECT_EQ(member(path, "logging", "logger_level"), "2");

    // Started again on the file it wrote: nothing to say, nothing kept aside.
    g_remove((path + ".damaged").c_str());
    ASSERT_TRUE(run_program(home.path(), nullptr, [&](CorvaneInterfaceKApplication* app) {
        EXPECT_TRUE(start_notices(app).empty());
        auto settings = adopt(corvane_brennic_helpers_service_helper_setting());
        EXPECT_EQ(setting(G_OBJECT(corvane_brennic_contracts_setting_user_setting_get_editor(settings.get())), "tab-width"), 16);
    }));
    EXPECT_FALSE(g_file_test((path + ".damaged").c_str(), G_FILE_TEST_EXISTS));
}

// "shortcut.json" giving one key to two actions: the first in the file keeps it, the second keeps
// its other keys, and the clash is said at start naming the action that has the key, as the
// shortcut page refuses one made through it. The file as written is kept as
// "shortcut.json.damaged"; the one written at the end holds the keys in use.
TEST(WorkSurvives, AShortcutFileGivingOneKeyToTwoActionsIsSaidAtStart) {
    const std::string written = R"({"query": {"execute": ["F6"]}, "datagrid": {"value_year": ["F6", "F7"]}, "workbench": {"tab_new": ["<Control>t"]}})";
    TempDir home;
    std::string path, notice;
    std::vector<std::string> execute, year, tab_new;
    ASSERT_TRUE(run_program(home.path(), [&](const std::string& profile) {
        path = path_join(profile, "shortcut.json");
        write_file(path, written);
    }, [&](CorvaneInterfaceKApplication* app) {
        spin_until([&] { return !start_notice(app, "Some shortcuts could not be used").empty(); });
        notice = start_notice(app, "Some shortcuts could not be used");
        execute = accels_of(app, "query.execute");
        year = accels_of(app, "datagrid.value_year");
        tab_new = accels_of(app, "workbench.tab_new");
    }));
    EXPECT_NE(notice.find("“datagrid.value_year”: “F6” is the key of “query.execute” already"), std::string::npos) << notice;
    EXPECT_NE(notice.find("shortcut.json.damaged"), std::string::npos) << notice;
    EXPECT_EQ(execute, std::vector<std::string>{"F6"});
    EXPECT_EQ(year, std::vector<std::string>{"F7"});
    EXPECT_EQ(tab_new, std::vector<std::string>{"<Control>t"});
    EXPECT_EQ(read_file(path + ".damaged"), written);
    EXPECT_EQ(member(path, "datagrid", "value_year"), "[\"F7\"]");
    EXPECT_EQ(member(path, "query", "execute"), "[\"F6\"]");
}
