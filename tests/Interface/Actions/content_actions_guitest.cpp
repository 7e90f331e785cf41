// The "content" group: its twelve entries, their seed in "shortcut.json", and that none acts without
// a content browser in front.
#include <gtest/gtest.h>
#include <json-glib/json-glib.h>
#include <gio/gio.h>
#include <string>
#include <vector>

#include "Common/ref.hpp"
#include "Interface/Actions/content_actions.hpp"

using namespace corvane;

namespace {
// The same list is held against the action group and against the seed, so an action added to one
// of them has to be added to the other and here.
const std::vector<std::string> kNames = {
    "listbox-where-delete", "listbox-where-delete-all", "listbox-order-delete", "listbox-order-delete-all",
    "data_copy_as_update",  "data_copy_with_columns",   "data_paste",           "data_page_first",
    "data_page_previous",   "data_page_number",         "data_page_next",       "data_page_last",
};
}  // namespace

TEST(ContentActions, TwelveEntriesSeededWithoutKeys) {
    auto group = adopt(corvane_interface_actions_content_actions_new());
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(group.get());
    EXPECT_STREQ(corvane_interface_actions_actions_base_get_name(base), "content");
    EXPECT_STREQ(corvane_interface_actions_actions_base_get_title(base), "Content view");
    GActionGroup* actions = G_ACTION_GROUP(corvane_interface_actions_actions_base_get_group(base));
    StrV listed(g_action_group_list_actions(actions));
    // Equal sizes plus the lookup of each name below mean that the group holds exactly these
    // actions, with no extra one.
    EXPECT_EQ(g_strv_length(listed.get()), kNames.size());
    for (const auto& name : kNames) {
        EXPECT_TRUE(g_action_group_has_action(actions, name.c_str())) << name;
        // A null type means that the action takes no parameter, which is why it can be activated
        // with nullptr below.
        EXPECT_EQ(g_action_group_get_action_parameter_type(actions, name.c_str()), nullptr) << name;
        // With no workbench and no browser in front, nothing happens (and nothing is shown).
        g_action_group_activate_action(actions, name.c_str(), nullptr);
    }

    Bytes seed(g_resources_lookup_data("/org/gnome/Corvane/settings/shortcut.json", G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
    ASSERT_TRUE(seed);
    auto parser = adopt(json_parser_new());
    // The bytes of a resource come with a length, which is passed on so that the parser does not
    // rely on a terminating zero. The data belongs to seed.
    gsize size = 0;
    auto* data = static_cast<const gchar*>(g_bytes_get_data(seed.get(), &size));
    ASSERT_TRUE(json_parser_load_from_data(parser.get(), data, gssize(size), nullptr));
    JsonObject* content = json_object_get_object_member(json_node_get_object(json_parser_get_root(parser.get())), "content");
    ASSERT_TRUE(content);
    EXPECT_EQ(json_object_get_size(content), kNames.size());
    for (const auto& name : kNames) {
        // Fatal, because the next line reads the member as an array. An empty array names the
        // action but gives it no key.
        ASSERT_TRUE(json_object_has_member(content, name.c_str())) << name;
        EXPECT_EQ(json_array_get_length(json_object_get_array_member(content, name.c_str())), 0u) << name;
    }
}
