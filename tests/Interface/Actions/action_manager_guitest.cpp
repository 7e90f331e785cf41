/*
 * Checks how keyboard shortcuts travel between "shortcut.json" in the profile and the accelerators
 * GTK holds for the application. Most tests build a Started, put a file in place, call
 * load_shortcut, and then ask GTK which keys are bound; save_shortcut goes the other way and
 * writes the registered groups back. The file must be in place before the load, because a load
 * that finds none creates one from the seed. Further tests cover the refusal of a second group
 * with a registered name, the defaults of the base group, and the text of the about information.
 */
#include <gtest/gtest.h>
#include <adwaita.h>
#include <glib/gstdio.h>
#include <json-glib/json-glib.h>

#include "Common/ref.hpp"
#include "Interface/Actions/action_manager.hpp"
#include "Interface/Actions/tool_actions.hpp"
#include "Interface/Actions/workbench_actions.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "tests/Interface/shell_home.hpp"
#include "tests/support/hostile_files.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// A started application (no window) with its profile in a folder of its own.
struct Started {
    // Declared first so that it is destroyed last: members go in reverse order, so the manager and
    // the application are released while their folder still exists.
    TempDir app_home;
    Ref<CorvaneInterfaceKApplication> app;
    Ref<CorvaneInterfaceActionsActionManager> manager;
    std::string shortcut;
    // The marker file is written before the application is created, so it is already there when
    // the profile is looked up. Registering runs the start-up without activating, hence no window.
    // The built-in groups are registered here, but the shortcuts are not loaded: each test first
    // prepares the file and then loads. EXPECT is used because a fatal assertion returns, which a
    // constructor does not allow.
    Started() {
        write_file(path_join(app_home.path(), ".profile-in-place"), "");
        app = adopt(new_application(app_home.path()));
        Error error;
        EXPECT_TRUE(g_application_register(G_APPLICATION(app.get()), nullptr, error.out()));
        manager = adopt(corvane_interface_actions_action_manager_new(app.get()));
        corvane_interface_actions_action_manager_register_builtin(manager.get());
        shortcut = path_join(corvane_interface_kapplication_get_profile(app.get()), "shortcut.json");
    }
    // Returns the keys in GTK's order; an action without keys gives an empty vector, which the
    // tests compare with Accels{}.
    std::vector<std::string> accels(const char* action) const {
        StrV list(gtk_application_get_accels_for_action(GTK_APPLICATION(app.get()), action));
        std::vector<std::string> out;
        for (gchar** a = list.get(); a && *a; a++) out.emplace_back(*a);
        return out;
    }
    // GTK reads the keys up to a null pointer, so one is appended. The call replaces the whole
    // list of the action, and tests use it to set a known binding before a load.
    void bind(const char* action, std::initializer_list<const char*> keys) const {
        std::vector<const char*> v(keys);
        v.push_back(nullptr);
        gtk_application_set_accels_for_action(GTK_APPLICATION(app.get()), action, v.data());
    }
};

using Accels = std::vector<std::string>;

}  // namespace

TEST(ActionManager, FirstStartSeedsTheShortcutFileAndAppliesIt) {
    Started s;
    ASSERT_FALSE(exists(s.shortcut));
    corvane_interface_actions_action_manager_load_shortcut(s.manager.get());
    std::string text = read_file(s.shortcut);
    // Must be fatal: back() on an empty string is undefined.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(s.accels("query.execute"), Accels{"F5"});
    EXPECT_EQ(s.accels("workbench.tab_new"), Accels{"<Control>t"});
    EXPECT_EQ(s.accels("app.exit"), Accels{"<Control>q"});
    GStatBuf st;
    ASSERT_EQ(g_stat(s.shortcut.c_str(), &st), 0);
    // The mask 0077 covers all rights of group and others. A mode of 0600 gives 0, while 0644
    // would give 0044 and fail.
    EXPECT_EQ(st.st_mode & 0077, 0u);
}

// How each action member of "shortcut.json" is read.
TEST(ActionManager, ShortcutReadingRules) {
    // tab_new is the control: no case gives that action a key of its own, so F2 has to survive
    // every one of them.
    struct Case {
        const char* name;
        const char* file;
        Accels exit;       // accelerators of app.exit afterwards (it starts with <Alt>F4)
        Accels tab_new;    // of workbench.tab_new (it starts with F2)
    };
    // Two outcomes must be kept apart. A member that is present but yields no usable key clears
    // the action, so the expected list is empty. An action the file does not reach keeps its old
    // key, here <Alt>F4. In a mixed array the bad entries are dropped one by one: 5, true and
    // "<<nonsense" go, "F9" stays.
    const Case cases[] = {
        {"single string, trimmed", R"({"app":{"exit":"  <Control>q  "}})", {"<Control>q"}, {"F2"}},
        {"array in order", R"({"app":{"exit":["<Control>q", " <Control>w "]}})", {"<Control>q", "<Control>w"}, {"F2"}},
        {"empty and blank strings", R"({"app":{"exit":["", "   "]}})", {}, {"F2"}},
        {"empty array", R"({"app":{"exit":[]}})", {}, {"F2"}},
        {"null", R"({"app":{"exit":null}})", {}, {"F2"}},
        {"object", R"({"app":{"exit":{"key":"<Control>q"}}})", {}, {"F2"}},
        {"number and garbage dropped", R"({"app":{"exit":[5, true, "<<nonsense", "F9"]}})", {"F9"}, {"F2"}},
        {"group that is not an object", R"({"app":["<Control>q"], "workbench":"F3"})", {"<Alt>F4"}, {"F2"}},
        {"unknown group and action bind nothing", R"({"nosuch":{"thing":["F3"]}, "app":{"nothing":["F4"]}})",
         {"<Alt>F4"}, {"F2"}},
        {"names the toolkit cannot take", R"({"a b":{"x":["F3"]}, "app":{"exit(":["F5"], "exit":"F6"}})", {"F6"}, {"F2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new application for each case, so that no binding carries over from the one before.
        Started s;
        s.bind("app.exit", {"<Alt>F4"});
        s.bind("workbench.tab_new", {"F2"});
        write_file(s.shortcut, c.file);
        corvane_interface_actions_action_manager_load_shortcut(s.manager.get());
        EXPECT_EQ(s.accels("app.exit"), c.exit);
        EXPECT_EQ(s.accels("workbench.tab_new"), c.tab_new);
        // An existing file is applied alone: nothing comes from the seed.
        EXPECT_EQ(s.accels("query.execute"), Accels{});
    }
}

// A shortcut file that cannot be used (damaged, not an object, or a hostile special file): the
// seed's shortcuts apply, and the file is moved aside before the shut-down writes a new one, never
// over an earlier damaged copy.
TEST(ActionManager, AnUnusableShortcutFileGivesTheSeedsShortcutsAndIsKeptAside) {
    // A case is either text or a special file: non-empty content is written as it stands and kind
    // is then ignored; with empty content, kind decides what is created.
    struct Case {
        const char* name;
        std::string content;
        Hostile kind;
    };
    // The first text names <Control>q for app.exit just as the seed does, so only the checks of
    // query.execute and workbench.tab_new prove that the seed was applied. The second is valid
    // JSON, but its root is an array.
    std::vector<Case> cases = {
        {"trailing comma", R"({"app": {"exit": ["<Control>q"]},})", Hostile::DeepNesting},
        {"root is no object", "[]", Hostile::DeepNesting},
    };
    for (const auto& h : hostile_cases())
        // A document whose groups and actions are of the wrong kinds is applied by the file's rules
        // (a group that is no object is skipped, an accelerator that is no text binds nothing).
        if (h.kind != Hostile::WrongMembers) cases.push_back({h.name, "", h.kind});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Started s;
        s.bind("app.exit", {"<Alt>F4"});
        if (!c.content.empty()) write_file(s.shortcut, c.content);
        else ASSERT_TRUE(make_hostile(s.shortcut, c.kind));
        // Taken before the load and used three times: the load must leave the file as it was, the
        // save must move it aside unchanged, and a second damaged file must not replace it.
        const std::string before = fingerprint(s.shortcut);
        corvane_interface_actions_action_manager_load_shortcut(s.manager.get());
        EXPECT_EQ(s.accels("app.exit"), Accels{"<Control>q"});
        EXPECT_EQ(s.accels("query.execute"), Accels{"F5"});
        EXPECT_EQ(s.accels("workbench.tab_new"), Accels{"<Control>t"});
        EXPECT_EQ(fingerprint(s.shortcut), before);  // nothing written at start
        // Only the save moves the damaged file; it has to follow the load, which is checked above
        // to leave the path alone.
        corvane_interface_actions_action_manager_save_shortcut(s.manager.get());
        EXPECT_EQ(fingerprint(s.shortcut + ".damaged"), before);
        // The new file holds the shortcuts in effect, and gives them back next time.
        Started next;
        write_file(next.shortcut, read_file(s.shortcut));
        corvane_interface_actions_action_manager_load_shortcut(next.manager.get());
        EXPECT_EQ(next.accels("query.execute"), Accels{"F5"});
        EXPECT_EQ(next.accels("app.exit"), Accels{"<Control>q"});
        // A second damaged file goes beside the first, which stays.
        remove_hostile(s.shortcut);
        // An object that is never closed, so it cannot be parsed. The same manager loads and saves
        // again, which shows that the file is judged anew on each load.
        write_file(s.shortcut, "{ damaged again");
        corvane_interface_actions_action_manager_load_shortcut(s.manager.get());
        corvane_interface_actions_action_manager_save_shortcut(s.manager.get());
        EXPECT_EQ(fingerprint(s.shortcut + ".damaged"), before);
        // The plain ".damaged" name is taken by the first copy, so the second gets a number,
        // starting at 2.
        EXPECT_EQ(read_file(s.shortcut + ".damaged-2"), "{ damaged again");
    }
}

// The input mixes a known action, an unknown group, and an unknown action in a known group. Only
// the first may come back, together with the registered actions the input never named.
TEST(ActionManager, SaveWritesEveryRegisteredActionAndNothingElse) {
    Started s;
    write_file(s.shortcut, R"({"app":{"exit":"<Control>q"}, "gone":{"old":["F3"]}, "workbench":{"gone":["F4"]}})");
    corvane_interface_actions_action_manager_load_shortcut(s.manager.get());
    corvane_interface_actions_action_manager_save_shortcut(s.manager.get());

    // The parser owns the whole tree. root, workbench and exit are borrowed from it, so it must
    // outlive them.
    auto parser = adopt(json_parser_new());
    ASSERT_TRUE(json_parser_load_from_file(parser.get(), s.shortcut.c_str(), nullptr));
    JsonObject* root = json_node_get_object(json_parser_get_root(parser.get()));
    // One member for each registered group, the same 25 that the test of the refused group counts.
    // A group added to the built-in ones changes both numbers.
    EXPECT_EQ(json_object_get_size(root), 25u);
    EXPECT_FALSE(json_object_has_member(root, "gone"));
    JsonObject* workbench = json_object_get_object_member(root, "workbench");
    EXPECT_EQ(json_object_get_size(workbench), 11u);
    EXPECT_FALSE(json_object_has_member(workbench, "gone"));
    // An action without keys is written as an empty array instead of being left out, so its name
    // can be found in the file.
    EXPECT_EQ(json_array_get_length(json_object_get_array_member(workbench, "about")), 0u);
    // The input gave a single string; the save writes it as an array of one.
    JsonArray* exit = json_object_get_array_member(json_object_get_object_member(root, "app"), "exit");
    ASSERT_EQ(json_array_get_length(exit), 1u);
    EXPECT_STREQ(json_array_get_string_element(exit, 0), "<Control>q");
    // Written back, the file binds the same again.
    Started again;
    write_file(again.shortcut, read_file(s.shortcut));
    corvane_interface_actions_action_manager_load_shortcut(again.manager.get());
    EXPECT_EQ(again.accels("app.exit"), Accels{"<Control>q"});
}

TEST(ActionManager, SecondGroupOfARegisteredNameIsRefused) {
    Started s;
    auto groups = adopt(corvane_interface_actions_action_manager_groups(s.manager.get()));
    ASSERT_EQ(gee_collection_get_size(groups.get()), 25);
    // Finds the registered group named "tools". The iterator hands out a reference of its own,
    // which is dropped at once; the pointer stays valid because the collection still holds the
    // group.
    auto first = [&] {
        auto it = adopt(gee_iterable_iterator(GEE_ITERABLE(groups.get())));
        while (gee_iterator_next(it.get())) {
            auto* g = static_cast<CorvaneInterfaceActionsActionsBase*>(gee_iterator_get(it.get()));
            g_object_unref(g);
            if (g_strcmp0(corvane_interface_actions_actions_base_get_name(g), "tools") == 0) return g;
        }
        // The cast gives both return statements the same type, which the deduced return type of
        // the lambda needs.
        return static_cast<CorvaneInterfaceActionsActionsBase*>(nullptr);
    };
    auto* tools = first();
    ASSERT_NE(tools, nullptr);
    // A registered group knows its application. This is the counterpart of the last check, where
    // the refused group has none.
    EXPECT_EQ(corvane_interface_actions_actions_base_get_app(tools), s.app.get());
    auto second = adopt(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(corvane_interface_actions_tool_actions_new()));
    corvane_interface_actions_action_manager_register(s.manager.get(), second.get());
    EXPECT_EQ(gee_collection_get_size(groups.get()), 25);
    // The count alone would also fit a replacement, so the pointer is compared too: the first
    // group must still be the registered one.
    EXPECT_EQ(first(), tools);
    // The refused group was not initialized.
    EXPECT_EQ(corvane_interface_actions_actions_base_get_app(second.get()), nullptr);
}

// The base class has usable values of its own, and a derived group replaces them. The groups are
// created without a manager, so these values do not depend on registration.
TEST(ActionsBase, BaseDefaultsAndGroupIdentity) {
    auto base = adopt(corvane_interface_actions_actions_base_new());
    EXPECT_STREQ(corvane_interface_actions_actions_base_get_name(base.get()), "win");
    EXPECT_STREQ(corvane_interface_actions_actions_base_get_title(base.get()), "Base");
    EXPECT_STREQ(corvane_interface_actions_actions_base_get_description(base.get()), "Description");
    auto workbench = adopt(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(corvane_interface_actions_workbench_actions_new()));
    EXPECT_STREQ(corvane_interface_actions_actions_base_get_name(workbench.get()), "workbench");
    EXPECT_STREQ(corvane_interface_actions_actions_base_get_title(workbench.get()), "Workbench");
    StrV names(g_action_group_list_actions(G_ACTION_GROUP(corvane_interface_actions_actions_base_get_group(workbench.get()))));
    EXPECT_EQ(g_strv_length(names.get()), 11u);
}

TEST(WorkbenchActions, AboutNamesTheLibrariesThisProcessRuns) {
    CString info(corvane_interface_actions_workbench_actions_system_information());
    std::string text = info.get();
    // rfind with position 0 can match only at the very start, which makes it a prefix test.
    EXPECT_EQ(text.rfind("Corvane PostgreSQL 0.1.0.0\n", 0), 0u) << text;
    // These functions report the GTK library that is loaded, not the headers compiled against. The
    // tab and the line break make the match cover a whole line, so a micro version of 1 cannot
    // match 12.
    CString gtk(g_strdup_printf("\tGTK %u.%u.%u\n", gtk_get_major_version(), gtk_get_minor_version(), gtk_get_micro_version()));
    EXPECT_NE(text.find(gtk.get()), std::string::npos);
    CString glib(g_strdup_printf("\tGLib %u.%u.%u\n", glib_major_version, glib_minor_version, glib_micro_version));
    EXPECT_NE(text.find(glib.get()), std::string::npos);
    // libpq comes last, with the version of the library loaded (15.x on this system).
    size_t pq = text.rfind("Database libraries\n\tlibpq ");
    ASSERT_NE(pq, std::string::npos);
    // The heading has 18 characters, followed by a line break and a tab, so pq + 20 is where
    // "libpq" begins. The search therefore skips the break after the heading, and finding no other
    // shows that this line ends the text without a trailing break.
    EXPECT_EQ(text.find('\n', pq + 20), std::string::npos);
    EXPECT_EQ(text.find("16.1"), std::string::npos);
}
