/*
 * Exercises one user setting object whose groups hold typed values and which is read from and
 * written to a JSON file. Loading fixes the path that a later save writes to, so the tests load
 * first even when the file does not exist yet. Round trips use two objects, one that saves and a
 * second that loads, so what comes back can only have passed through the file. The password tests
 * also depend on two things outside the object: the folder the default cipher takes its key from,
 * and the list of secrets masked in log text.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <string>
#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Helpers/password_helper.hpp"
#include "Brennic/Helpers/secret_helper.hpp"
#include "Brennic/Supports/Cipher/open_ssl_symmetric_cipher.hpp"
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using corvane::test::TempDir;

namespace {

using Setting = CorvaneBrennicContractsSettingUserSetting;

// Takes over the reference that the constructor returns, so the object goes away with its Ref at
// the end of the scope. The masking test depends on exactly that moment.
Ref<Setting> fresh() { return adopt(corvane_brennic_contracts_setting_user_setting_new()); }

// Changes one key of every kind, across the groups.
void change_everything(Setting* s) {
    // The group pointers are used without being released, so they are borrowed from the setting
    // and must not be used once it is gone.
    auto* general = corvane_brennic_contracts_setting_user_setting_get_general(s);
    corvane_brennic_contracts_setting_general_setting_set_user_locale(general, 3);
    corvane_brennic_contracts_setting_general_setting_set_titlebar_background(general, "background: #FF0000;");
    corvane_brennic_contracts_setting_general_setting_set_toolbar_main_icon(general, TRUE);
    corvane_brennic_contracts_setting_general_setting_set_connecton_icon_size(general, 96.5);
    corvane_brennic_contracts_setting_general_setting_set_window_state(general, 10);
    // The half second is there on purpose, but the check after loading compares whole Unix
    // seconds, so it does not show whether the fraction survives.
    GDateTime* when = g_date_time_new_utc(2024, 2, 29, 13, 14, 15.5);
    corvane_brennic_contracts_setting_general_setting_set_broadcasting(general, when);
    // The local reference is dropped before anything is saved, so the stored date has to be held
    // by the group on its own account.
    g_date_time_unref(when);
    auto* grid = corvane_brennic_contracts_setting_user_setting_get_datagrid(s);
    corvane_brennic_contracts_setting_data_grid_setting_set_submit_mode(grid, "transaction");
    corvane_brennic_contracts_setting_data_grid_setting_set_records_limit(grid, 250);
    corvane_brennic_contracts_setting_data_grid_setting_set_color_dbnull(grid, "rgba(1,2,3,0.5)");
    auto* editor = corvane_brennic_contracts_setting_user_setting_get_editor(s);
    corvane_brennic_contracts_setting_editor_setting_set_style_scheme(editor, "oblivion");
    corvane_brennic_contracts_setting_editor_setting_set_code_fold(editor, FALSE);
    corvane_brennic_contracts_setting_editor_setting_set_tab_width(editor, 8);
    auto* network = corvane_brennic_contracts_setting_user_setting_get_network(s);
    corvane_brennic_contracts_setting_network_setting_set_proxy_using(network, TRUE);
    corvane_brennic_contracts_setting_network_setting_set_proxy_host(network, "proxy.example.com");
    corvane_brennic_contracts_setting_network_setting_set_proxy_port(network, 3128);
    // Goes through the GObject property instead of a setter function; the closing nullptr ends the
    // variable argument list and must stay.
    g_object_set(network, "version-endpoint", "https://updates.example.org", nullptr);
    auto* logging = corvane_brennic_contracts_setting_user_setting_get_logging(s);
    corvane_brennic_contracts_setting_logging_setting_set_logger_level(logging, 2);
    // The number is a choice, not a size: 3 is read back below as 10 × 1048576 = 10485760 bytes,
    // while an untouched setting gives 1048576.
    corvane_brennic_contracts_setting_logging_setting_set_file_size_max(logging, 3);
    auto* tool = corvane_brennic_contracts_setting_user_setting_get_datatool(s);
    corvane_brennic_contracts_setting_data_tool_setting_set_external_editor(tool, "/usr/bin/gedit");
}

// Mirrors change_everything value by value, so a setting added there needs its check here too. It
// also looks at two values that were never changed, to see that saving does not disturb them.
void expect_everything_changed(Setting* s) {
    auto* general = corvane_brennic_contracts_setting_user_setting_get_general(s);
    EXPECT_EQ(corvane_brennic_contracts_setting_general_setting_get_user_locale(general), 3u);
    EXPECT_STREQ(corvane_brennic_contracts_setting_general_setting_get_titlebar_background(general), "background: #FF0000;");
    EXPECT_TRUE(corvane_brennic_contracts_setting_general_setting_get_toolbar_main_icon(general));
    EXPECT_DOUBLE_EQ(corvane_brennic_contracts_setting_general_setting_get_connecton_icon_size(general), 96.5);
    EXPECT_EQ(corvane_brennic_contracts_setting_general_setting_get_window_state(general), 10);
    GDateTime* when = corvane_brennic_contracts_setting_general_setting_get_broadcasting(general);
    // A fatal assertion leaves only this helper, not the test that called it. It stands before the
    // conversion so that a null date is never handed to GLib.
    ASSERT_NE(when, nullptr);
    // 13:14:15 UTC on 29 February 2024: midnight is 1709164800, and 46800 + 840 + 15 seconds are
    // added to it.
    EXPECT_EQ(g_date_time_to_unix(when), 1709212455);
    auto* grid = corvane_brennic_contracts_setting_user_setting_get_datagrid(s);
    EXPECT_STREQ(corvane_brennic_contracts_setting_data_grid_setting_get_submit_mode(grid), "transaction");
    EXPECT_EQ(corvane_brennic_contracts_setting_data_grid_setting_get_records_limit(grid), 250);
    EXPECT_STREQ(corvane_brennic_contracts_setting_data_grid_setting_get_color_dbnull(grid), "rgba(1,2,3,0.5)");
    auto* editor = corvane_brennic_contracts_setting_user_setting_get_editor(s);
    EXPECT_STREQ(corvane_brennic_contracts_setting_editor_setting_get_style_scheme(editor), "oblivion");
    EXPECT_FALSE(corvane_brennic_contracts_setting_editor_setting_get_code_fold(editor));
    EXPECT_EQ(corvane_brennic_contracts_setting_editor_setting_get_tab_width(editor), 8);
    auto* network = corvane_brennic_contracts_setting_user_setting_get_network(s);
    EXPECT_TRUE(corvane_brennic_contracts_setting_network_setting_get_proxy_using(network));
    EXPECT_STREQ(corvane_brennic_contracts_setting_network_setting_get_proxy_host(network), "proxy.example.com");
    EXPECT_EQ(corvane_brennic_contracts_setting_network_setting_get_proxy_port(network), 3128u);
    EXPECT_STREQ(corvane_brennic_contracts_setting_network_setting_get_version_endpoint(network), "https://updates.example.org");
    // The online services stay off unless an endpoint is chosen.
    EXPECT_STREQ(corvane_brennic_contracts_setting_network_setting_get_analytics_endpoint(network), "");
    // change_everything leaves this one alone, so the built-in value has to come back after saving
    // and loading.
    EXPECT_STREQ(corvane_brennic_contracts_setting_network_setting_get_analytics_measurement_id(network), "G-7KQ9M2XT5D");
    auto* logging = corvane_brennic_contracts_setting_user_setting_get_logging(s);
    EXPECT_EQ(corvane_brennic_contracts_setting_logging_setting_get_logger_level(logging), 2u);
    EXPECT_EQ(corvane_brennic_contracts_setting_logging_setting_get_file_size_bytes(logging), 10u * 1048576u);
    auto* tool = corvane_brennic_contracts_setting_user_setting_get_datatool(s);
    EXPECT_STREQ(corvane_brennic_contracts_setting_data_tool_setting_get_external_editor(tool), "/usr/bin/gedit");
}

}  // namespace

// Loads from a fresh folder where the file cannot exist, then reads the built-in values of several
// groups. Changing a default in the code means changing it here as well.
TEST(UserSetting, DefaultsForANewUser) {
    TempDir dir;
    auto s = fresh();
    ASSERT_TRUE(corvane_brennic_contracts_setting_user_setting_load(s.get(), dir.file("corvane.json").c_str(), nullptr));
    auto* general = corvane_brennic_contracts_setting_user_setting_get_general(s.get());
    EXPECT_EQ(corvane_brennic_contracts_setting_general_setting_get_user_locale(general), 0u);
    EXPECT_STREQ(corvane_brennic_contracts_setting_general_setting_get_titlebar_background(general), "");
    EXPECT_TRUE(corvane_brennic_contracts_setting_general_setting_get_toolbar_minor_text(general));
    EXPECT_DOUBLE_EQ(corvane_brennic_contracts_setting_general_setting_get_connecton_icon_size(general), 64.0);
    EXPECT_EQ(corvane_brennic_contracts_setting_general_setting_get_window_width(general), 960);
    // The default is a real date at the start of Unix time, not null, so readers can convert it
    // without a check.
    EXPECT_EQ(g_date_time_to_unix(corvane_brennic_contracts_setting_general_setting_get_broadcasting(general)), 0);
    auto* grid = corvane_brennic_contracts_setting_user_setting_get_datagrid(s.get());
    EXPECT_STREQ(corvane_brennic_contracts_setting_data_grid_setting_get_submit_mode(grid), "live");
    EXPECT_EQ(corvane_brennic_contracts_setting_data_grid_setting_get_records_limit(grid), 1000);
    auto* editor = corvane_brennic_contracts_setting_user_setting_get_editor(s.get());
    EXPECT_EQ(corvane_brennic_contracts_setting_editor_setting_get_indent_width(editor), 4);
    EXPECT_TRUE(corvane_brennic_contracts_setting_editor_setting_get_display_line_numbers(editor));
    auto* logging = corvane_brennic_contracts_setting_user_setting_get_logging(s.get());
    EXPECT_EQ(corvane_brennic_contracts_setting_logging_setting_get_logger_level(logging), 1u);
    EXPECT_EQ(corvane_brennic_contracts_setting_logging_setting_get_file_size_bytes(logging), 1048576u);
    // Kebab-case and snake_case names reach the same property (widgets bind with either).
    guint port = 0;
    // g_object_get writes through the pointer with the width of the property's type, so the
    // variable has to be a guint like the port itself. GObject treats the underscore in the name
    // as a hyphen.
    g_object_get(corvane_brennic_contracts_setting_user_setting_get_network(s.get()), "proxy_port", &port, nullptr);
    EXPECT_EQ(port, 8080u);
    // A missing file is no error and is not created by loading.
    EXPECT_FALSE(g_file_test(dir.file("corvane.json").c_str(), G_FILE_TEST_EXISTS));
}

TEST(UserSetting, RoundTripThroughTheFile) {
    TempDir dir;
    std::string path = dir.file("corvane.json");
    {
        // The inner block destroys the first object before the file is examined, so nothing it
        // held in memory can help the second one.
        auto s = fresh();
        ASSERT_TRUE(corvane_brennic_contracts_setting_user_setting_load(s.get(), path.c_str(), nullptr));
        change_everything(s.get());
        Error error;
        // The streamed message is evaluated only when the assertion fails, so error->message is
        // not touched after a successful save, when no error is set.
        ASSERT_TRUE(corvane_brennic_contracts_setting_user_setting_save(s.get(), error.out())) << error->message;
    }
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask strips the file type bits that stat also reports: a regular file gives 0100600,
    // which leaves 0600. Only the owner may read or write the file, which also holds the stored
    // passwords.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    auto again = fresh();
    Error error;
    ASSERT_TRUE(corvane_brennic_contracts_setting_user_setting_load(again.get(), path.c_str(), error.out()));
    expect_everything_changed(again.get());
    // Loading another (missing) file starts from the defaults again.
    ASSERT_TRUE(corvane_brennic_contracts_setting_user_setting_load(again.get(), dir.file("other.json").c_str(), nullptr));
    // The object had a tab width of 8 from the first file. Getting 4 shows that loading resets
    // what the new file does not mention, rather than laying the file over the current values.
    EXPECT_EQ(corvane_brennic_contracts_setting_editor_setting_get_tab_width(
                  corvane_brennic_contracts_setting_user_setting_get_editor(again.get())),
              4);
}

// Mixes good and bad values in the same groups to show that one bad value costs only itself: its
// neighbours are still taken, and the load as a whole succeeds.
TEST(UserSetting, UnusableValuesInTheFileAreSaidAndClampedOrKeepTheDefaults) {
    TempDir dir;
    std::string path = dir.file("corvane.json");
    // Covers a number out of range, a string where a number belongs, a word outside the accepted
    // modes, a colour with a semicolon and braces that no single CSS colour has, a group that is
    // not an object, and an unknown group.
    test::write_file(path, R"({"general": {"user_locale": 7, "starter_page": "two", "window_width": 1280},
                               "datagrid": {"submit_mode": "sometimes", "color_text": "red; } * { color: blue",
                                            "records_limit": 20000, "color_integer": "#00FF00"},
                               "editor": 5, "unknown": {}})");
    auto s = fresh();
    // Returns true in spite of the bad values. They are not reported through the error but
    // collected for describe_problems, so a caller that looks only at the result misses them.
    ASSERT_TRUE(corvane_brennic_contracts_setting_user_setting_load(s.get(), path.c_str(), nullptr));
    auto* general = corvane_brennic_contracts_setting_user_setting_get_general(s.get());
    // A number outside its range is brought to the nearest end of it; a value of another type or
    // one the group refuses keeps the default. Each is said, with the value used instead.
    EXPECT_EQ(corvane_brennic_contracts_setting_general_setting_get_user_locale(general), 4u);
    // The text "two" is not converted; the default 0 stays, unlike the 7 above, which is a number
    // and is moved to the limit 4.
    EXPECT_EQ(corvane_brennic_contracts_setting_general_setting_get_starter_page(general), 0u);
    EXPECT_EQ(corvane_brennic_contracts_setting_general_setting_get_window_width(general), 1280);
    auto* grid = corvane_brennic_contracts_setting_user_setting_get_datagrid(s.get());
    EXPECT_STREQ(corvane_brennic_contracts_setting_data_grid_setting_get_submit_mode(grid), "live");
    EXPECT_STREQ(corvane_brennic_contracts_setting_data_grid_setting_get_color_text(grid), "rgb(98,160,234)");
    EXPECT_STREQ(corvane_brennic_contracts_setting_data_grid_setting_get_color_integer(grid), "#00FF00");
    EXPECT_EQ(corvane_brennic_contracts_setting_data_grid_setting_get_records_limit(grid), 10000);
    CString said(corvane_brennic_contracts_setting_user_setting_describe_problems(s.get()));
    // Has to come before the std::string is built, since constructing one from a null pointer is
    // undefined.
    ASSERT_TRUE(said);
    const std::string text = said.get();
    // Each sentence is searched for separately, so neither their order nor the text between them
    // is fixed. The curly quotes and the en dash are part of the match, so rewording a message
    // breaks this loop.
    for (const char* line : {"“general.user_locale”: 7 is outside 0–4; 4 is used.", "“general.starter_page”: \"two\" is not a whole number; 0 is used.",
                             "“datagrid.submit_mode”: \"sometimes\" cannot be used; \"live\" is used.",
                             "“datagrid.color_text”: \"red; } * { color: blue\" cannot be used; \"rgb(98,160,234)\" is used.",
                             "“datagrid.records_limit”: 20000 is outside 0–10000; 10000 is used.",
                             "“editor”: not a group of settings; its defaults are used.", "“unknown”: no such group of settings"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    // Values that were accepted must not be mentioned, or the user would be told about settings
    // that are fine.
    EXPECT_EQ(text.find("window_width"), std::string::npos) << text;
    EXPECT_EQ(text.find("color_integer"), std::string::npos) << text;
}

TEST(UserSetting, SettersNotifyOnlyOnAChangeAndClampNumbers) {
    auto s = fresh();
    auto* grid = corvane_brennic_contracts_setting_user_setting_get_datagrid(s.get());
    int notified = 0;
    // Property notifications carry the hyphenated name as their detail, even where the JSON file
    // spells the same setting with an underscore.
    on(grid, "notify::records-limit", [&](GObject*, GParamSpec*) { ++notified; });
    corvane_brennic_contracts_setting_data_grid_setting_set_records_limit(grid, 1000);  // the default: no change
    EXPECT_EQ(notified, 0);
    // Clamped to 10000 before it is stored; since 10000 differs from the 1000 held so far, one
    // notification goes out.
    corvane_brennic_contracts_setting_data_grid_setting_set_records_limit(grid, 50000);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(corvane_brennic_contracts_setting_data_grid_setting_get_records_limit(grid), 10000);
    // Equals the clamped value, not the 50000 that was asked for. The count stays at 1, so the
    // comparison is made against what is stored.
    corvane_brennic_contracts_setting_data_grid_setting_set_records_limit(grid, 10000);
    EXPECT_EQ(notified, 1);

    int mode_notified = 0;
    on(grid, "notify::submit-mode", [&](GObject*, GParamSpec*) { ++mode_notified; });
    // Null is no valid mode: it is dropped without a notification, so the single count below comes
    // from "cache" alone.
    corvane_brennic_contracts_setting_data_grid_setting_set_submit_mode(grid, nullptr);  // refused
    corvane_brennic_contracts_setting_data_grid_setting_set_submit_mode(grid, "cache");
    EXPECT_EQ(mode_notified, 1);
    EXPECT_STREQ(corvane_brennic_contracts_setting_data_grid_setting_get_submit_mode(grid), "cache");

    auto* general = corvane_brennic_contracts_setting_user_setting_get_general(s.get());
    // Here null is accepted, unlike for the submit mode. The background was empty already, so what
    // this shows is that the getter still returns a string and not null.
    corvane_brennic_contracts_setting_general_setting_set_titlebar_background(general, nullptr);
    EXPECT_STREQ(corvane_brennic_contracts_setting_general_setting_get_titlebar_background(general), "");
}

// The signal is emitted by hand to show that listeners on the setting and on the editor group are
// reached independently.
TEST(UserSetting, ChangedSignalsOnTheSettingAndTheEditorGroup) {
    auto s = fresh();
    int changed = 0, editor_changed = 0;
    on(s.get(), "changed", [&](Setting*) { ++changed; });
    auto* editor = corvane_brennic_contracts_setting_user_setting_get_editor(s.get());
    on(editor, "changed", [&](CorvaneBrennicContractsSettingEditorSetting*) { ++editor_changed; });
    g_signal_emit_by_name(s.get(), "changed");
    g_signal_emit_by_name(editor, "changed");
    g_signal_emit_by_name(editor, "changed");
    // Still 1 after two emissions on the editor group: a group's signal is not passed up to the
    // setting, so code that changes a group has to emit on whichever object its listeners watch.
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(editor_changed, 2);
    // A property change alone emits no "changed": whoever changes settings says when it is done.
    corvane_brennic_contracts_setting_editor_setting_set_text_wrap(editor, FALSE);
    EXPECT_EQ(editor_changed, 2);
    EXPECT_EQ(changed, 1);
}

// One end is a floating-point property and the other an integer, so the binding works only because
// GObject can convert between the two number types.
TEST(UserSetting, GroupsBindToWidgetStyleProperties) {
    auto s = fresh();
    auto* general = corvane_brennic_contracts_setting_user_setting_get_general(s.get());
    auto* grid = corvane_brennic_contracts_setting_user_setting_get_datagrid(s.get());
    // A two-way binding in both directions, as the preferences window makes them.
    GBinding* b = g_object_bind_property(general, "connecton_icon_size", grid, "records_limit",
                                         GBindingFlags(G_BINDING_BIDIRECTIONAL | G_BINDING_SYNC_CREATE));
    // Creating the binding copies from source to target at once: the icon size default of 64.0
    // replaces the limit of 1000.
    EXPECT_EQ(corvane_brennic_contracts_setting_data_grid_setting_get_records_limit(grid), 64);
    // Changes the target side. The value travels back as 128.0 by way of the notification that the
    // setter sends, so a setter that stayed silent would break two-way bindings.
    corvane_brennic_contracts_setting_data_grid_setting_set_records_limit(grid, 128);
    EXPECT_DOUBLE_EQ(corvane_brennic_contracts_setting_general_setting_get_connecton_icon_size(general), 128.0);
    // Ends the link and releases the binding, so b must not be used afterwards.
    g_binding_unbind(b);
}

// Follows a file that cannot be parsed through load, an idle save and a save after a change. The
// idea is that the user's data is not destroyed merely because the program started and stopped.
TEST(UserSetting, DamagedFileFallsBackToDefaultsAndIsKeptUntilAChange) {
    TempDir dir;
    std::string path = dir.file("corvane.json");
    // The locale 2 is readable before the damage begins, so finding 0 after the load shows that
    // nothing is taken from a file that fails to parse.
    const std::string damaged = "{\"general\": {\"user_locale\": 2,,,";
    test::write_file(path, damaged);
    auto s = fresh();
    Error error;
    EXPECT_FALSE(corvane_brennic_contracts_setting_user_setting_load(s.get(), path.c_str(), error.out()));
    ASSERT_TRUE(error);
    // The message has to name the file, since the user needs to know which one to repair.
    EXPECT_NE(std::string(error->message).find(path), std::string::npos) << error->message;
    auto* general = corvane_brennic_contracts_setting_user_setting_get_general(s.get());
    EXPECT_EQ(corvane_brennic_contracts_setting_general_setting_get_user_locale(general), 0u);

    // Saving (as shut-down does) leaves the damaged file alone...
    Error save_error;
    // Reports success although nothing is written, so a true result from save does not prove that
    // the file holds the current settings.
    EXPECT_TRUE(corvane_brennic_contracts_setting_user_setting_save(s.get(), save_error.out()));
    EXPECT_EQ(test::read_file(path), damaged);
    // ... until the user changes a setting: then it is kept aside, never written over.
    corvane_brennic_contracts_setting_general_setting_set_user_locale(general, 1);
    // The locale went from 0 to 1, a real change, so this save does write: the old bytes end up
    // under the same name with ".damaged" added, and a valid file takes their place.
    ASSERT_TRUE(corvane_brennic_contracts_setting_user_setting_save(s.get(), save_error.out()));
    EXPECT_EQ(test::read_file(path + ".damaged"), damaged);
    auto again = fresh();
    ASSERT_TRUE(corvane_brennic_contracts_setting_user_setting_load(again.get(), path.c_str(), nullptr));
    EXPECT_EQ(corvane_brennic_contracts_setting_general_setting_get_user_locale(
                  corvane_brennic_contracts_setting_user_setting_get_general(again.get())),
              1u);
}

// No load means no path, even for an object that otherwise has all its defaults. Save has to fail
// with an error set, not pick a location of its own.
TEST(UserSetting, SaveWithoutALoadedPathFails) {
    auto s = fresh();
    Error error;
    EXPECT_FALSE(corvane_brennic_contracts_setting_user_setting_save(s.get(), error.out()));
    EXPECT_TRUE(error);
}

namespace {
// The password cipher keeps its key in a folder of its own for the test.
struct KeyFolder {
    // As a member it is created before the constructor body needs its path and deleted after the
    // destructor body, so the cipher is pointed elsewhere before the folder disappears.
    TempDir dir;
    KeyFolder() { set(dir.path().c_str()); }
    ~KeyFolder() { set(""); }
    // Acts on the default cipher, which is shared, so only one KeyFolder should be alive at a
    // time: a second one would redirect the first, and destroying either resets both.
    static void set(const char* folder) {
        corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_set_key_folder(
            corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_get_default(), folder);
    }
};
}  // namespace

// Follows one password through masking, saving, loss of the object and reloading. The key folder
// stays the same throughout, which is what lets the second object decrypt the value.
TEST(UserSetting, ProxyPasswordIsStoredEncryptedAndMaskedInLogs) {
    KeyFolder keys;
    TempDir dir;
    std::string path = dir.file("corvane.json");
    const char* secret = "Pr0xy-Pass!";
    {
        auto s = fresh();
        ASSERT_TRUE(corvane_brennic_contracts_setting_user_setting_load(s.get(), path.c_str(), nullptr));
        auto* network = corvane_brennic_contracts_setting_user_setting_get_network(s.get());
        corvane_brennic_contracts_setting_network_setting_set_proxy_password(network, secret);
        // The redact call is given no setting, so storing the password in the group must have
        // registered it somewhere shared.
        CString line(corvane_brennic_helpers_secret_helper_redact("proxy login with Pr0xy-Pass! failed"));
        // Eight asterisks replace eleven characters here and sixteen in the analytics test, so the
        // mask does not give away the length.
        EXPECT_STREQ(line.get(), "proxy login with ******** failed");
        Error error;
        ASSERT_TRUE(corvane_brennic_contracts_setting_user_setting_save(s.get(), error.out())) << error->message;
    }
    std::string file = test::read_file(path);
    EXPECT_EQ(file.find(secret), std::string::npos);
    // The spaces around the colon belong to the match, so this depends on how the JSON is laid out
    // as well as on the prefix that marks an encrypted value.
    EXPECT_NE(file.find("\"proxy_password\" : \"" CORVANE_BRENNIC_HELPERS_PASSWORD_HELPER_PREFIX), std::string::npos) << file;
    // Once the setting holding it is gone, the password is no longer masked.
    CString after(corvane_brennic_helpers_secret_helper_redact("Pr0xy-Pass!"));
    EXPECT_STREQ(after.get(), secret);

    auto again = fresh();
    ASSERT_TRUE(corvane_brennic_contracts_setting_user_setting_load(again.get(), path.c_str(), nullptr));
    EXPECT_STREQ(corvane_brennic_contracts_setting_network_setting_get_proxy_password(
                     corvane_brennic_contracts_setting_user_setting_get_network(again.get())),
                 secret);
}

// Loses the key between saving and loading. The user may get the old key back, so a save made in
// the meantime must not replace the stored password with an empty one.
TEST(UserSetting, UnreadableProxyPasswordIsKeptInItsStoredForm) {
    TempDir dir;
    std::string path = dir.file("corvane.json");
    std::string stored;
    {
        // Lives only in this block, so its folder and the key in it are deleted before the second
        // load.
        KeyFolder keys;
        auto s = fresh();
        ASSERT_TRUE(corvane_brennic_contracts_setting_user_setting_load(s.get(), path.c_str(), nullptr));
        corvane_brennic_contracts_setting_network_setting_set_proxy_password(
            corvane_brennic_contracts_setting_user_setting_get_network(s.get()), "first key secret");
        ASSERT_TRUE(corvane_brennic_contracts_setting_user_setting_save(s.get(), nullptr));
        stored = test::read_file(path);
    }
    KeyFolder other_keys;  // a different key: the stored password cannot be decrypted
    auto s = fresh();
    // Succeeds even though one value cannot be decrypted; the password then reads as empty, as if
    // none had been set.
    ASSERT_TRUE(corvane_brennic_contracts_setting_user_setting_load(s.get(), path.c_str(), nullptr));
    auto* network = corvane_brennic_contracts_setting_user_setting_get_network(s.get());
    EXPECT_STREQ(corvane_brennic_contracts_setting_network_setting_get_proxy_password(network), "");
    // Gives the save a real change to write, so the password line is written anew and not simply
    // left in an untouched file.
    corvane_brennic_contracts_setting_network_setting_set_proxy_port(network, 1080);
    ASSERT_TRUE(corvane_brennic_contracts_setting_user_setting_save(s.get(), nullptr));
    // Cuts out the text from the member's name to the end of its line, which works because the
    // file keeps one member per line. If the name were absent, substr would throw and the test
    // would fail.
    auto member = [](const std::string& text) {
        size_t at = text.find("\"proxy_password\"");
        return text.substr(at, text.find('\n', at) - at);
    };
    // Only this line is compared, since the port line is meant to differ between the two files.
    EXPECT_EQ(member(test::read_file(path)), member(stored));
    // A password the user sets replaces it.
    corvane_brennic_contracts_setting_network_setting_set_proxy_password(network, "new");
    ASSERT_TRUE(corvane_brennic_contracts_setting_user_setting_save(s.get(), nullptr));
    // Shows that the stored form was replaced, but not that the new one decrypts; the proxy
    // password test above covers reading back.
    EXPECT_NE(member(test::read_file(path)), member(stored));
}

TEST(UserSetting, AnalyticsSecretIsStoredEncryptedAndMaskedInLogs) {
    KeyFolder keys;
    TempDir dir;
    std::string path = dir.file("corvane.json");
    const char* secret = "An4lytics-Secret";
    {
        auto s = fresh();
        ASSERT_TRUE(corvane_brennic_contracts_setting_user_setting_load(s.get(), path.c_str(), nullptr));
        auto* network = corvane_brennic_contracts_setting_user_setting_get_network(s.get());
        // The built-in value is masked too.
        CString builtin(corvane_brennic_helpers_secret_helper_redact(
            corvane_brennic_contracts_setting_network_setting_get_analytics_api_secret(network)));
        // Nothing has been loaded from a file or set by hand here, so masking has to be in place
        // for the default as well, not only for values that pass through a setter.
        EXPECT_STREQ(builtin.get(), "********");
        // Set as a property this time, so masking and encryption must work on that path too, not
        // only through the setter function.
        g_object_set(network, "analytics-api-secret", secret, nullptr);
        CString line(corvane_brennic_helpers_secret_helper_redact("url?api_secret=An4lytics-Secret"));
        EXPECT_STREQ(line.get(), "url?api_secret=********");
        Error error;
        ASSERT_TRUE(corvane_brennic_contracts_setting_user_setting_save(s.get(), error.out())) << error->message;
    }
    std::string file = test::read_file(path);
    EXPECT_EQ(file.find(secret), std::string::npos) << file;
    EXPECT_NE(file.find("\"analytics_api_secret\" : \"" CORVANE_BRENNIC_HELPERS_PASSWORD_HELPER_PREFIX), std::string::npos)
        << file;
    auto again = fresh();
    ASSERT_TRUE(corvane_brennic_contracts_setting_user_setting_load(again.get(), path.c_str(), nullptr));
    EXPECT_STREQ(corvane_brennic_contracts_setting_network_setting_get_analytics_api_secret(
                     corvane_brennic_contracts_setting_user_setting_get_network(again.get())),
                 secret);

    // A file of an earlier version held it in plain text: read as it is.
    test::write_file(path, R"({"version":1,"network":{"analytics_api_secret":"plain-old-secret"}})");
    auto old = fresh();
    // The value lacks the prefix that marks encrypted text, so it is taken literally and not sent
    // through the cipher, where it would fail.
    ASSERT_TRUE(corvane_brennic_contracts_setting_user_setting_load(old.get(), path.c_str(), nullptr));
    EXPECT_STREQ(corvane_brennic_contracts_setting_network_setting_get_analytics_api_secret(
                     corvane_brennic_contracts_setting_user_setting_get_network(old.get())),
                 "plain-old-secret");
}
