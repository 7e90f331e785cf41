/*
 * Checks the action helper by name: switching actions on and off, setting the state of stateful
 * ones, activating them, and the image chooser that writes a path into a widget's property. The
 * first three tests build a Workbench, whose constructor starts an application and inserts the
 * group "extra" into its window. The helper is then called with a group and an action name, and
 * the result is read from the GAction itself, from what the activate handler recorded, or from the
 * log. The last two tests need no application and work on a bare widget or window.
 */
#include <gtest/gtest.h>
#include <adwaita.h>
#include <string>

#include "Common/ref.hpp"
#include "Interface/Helpers/action_helper.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Shell/workbench.hpp"
#include "tests/Interface/log_probe.hpp"
#include "tests/Interface/shell_home.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;

namespace {

// An activated application: its workbench and action registry exist. A plain group of
// GSimpleActions ("extra") is inserted into the workbench besides the registry's groups.
struct Workbench {
    // Declared before `app`: members are destroyed in reverse order, so the folder outlives the
    // application reference.
    test::TempDir app_home;
    Ref<CorvaneInterfaceKApplication> app;
    GtkWidget* window = nullptr;
    Ref<GSimpleActionGroup> group = adopt(g_simple_action_group_new());
    // The string parameter of the last activation, or empty if it came without one.
    std::string received;
    // One count for all the actions made by add(), so a test compares it with a running total.
    int activations = 0;

    Workbench() {
        test::write_file(test::path_join(app_home.path(), ".profile-in-place"), "");
        app = adopt(test::new_application(app_home.path()));
        Error error;
        // GApplication must be registered before it can be activated, and the workbench is asked
        // for only after the activation.
        EXPECT_TRUE(g_application_register(G_APPLICATION(app.get()), nullptr, error.out()));
        g_application_activate(G_APPLICATION(app.get()));
        window = GTK_WIDGET(corvane_interface_kapplication_get_workbench(app.get()));
        // The running program's application (an earlier test's may still be the default).
        g_application_set_default(G_APPLICATION(app.get()));
        // One action of each kind the tests need: with a string parameter, with an int32 state
        // that starts at 4, and a plain one whose own name holds a full stop.
        add("new", G_VARIANT_TYPE_STRING, nullptr);
        add("indent-width", nullptr, g_variant_new_int32(4));
        add("with.dot", nullptr, nullptr);
        corvane_interface_helpers_action_helper_insert_group(window, "extra", G_ACTION_GROUP(group.get()));
    }
    // GTK keeps a toplevel window until it is destroyed, so letting go of `app` would not be
    // enough. The destructor body runs before the members are released, so the application is
    // still there.
    ~Workbench() { if (window) gtk_window_destroy(GTK_WINDOW(window)); }

    // A null `param` makes an action without a parameter, a null `state` a stateless one. A
    // floating `state` is taken over by the new action, so the caller does not release it.
    void add(const char* name, const GVariantType* param, GVariant* state) {
        GSimpleAction* a = state ? g_simple_action_new_stateful(name, param, state) : g_simple_action_new(name, param);
        // The handler keeps the bare address of this Workbench, so the object must not be copied
        // or moved while the group can still be activated. It reads the parameter as a string: an
        // action with another parameter type would need its own handler.
        g_signal_connect(a, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant* p, Workbench* self) {
            self->activations++;
            self->received = p ? g_variant_get_string(p, nullptr) : "";
        }), this);
        g_action_map_add_action(G_ACTION_MAP(group.get()), G_ACTION(a));
        // The group holds its own reference by now; this drops the one from the constructor.
        g_object_unref(a);
    }
    // Borrowed from the group, not to be released; null if there is no action of that name.
    GAction* extra(const char* name) { return g_action_map_lookup_action(G_ACTION_MAP(group.get()), name); }
    // An action of the registry's group `group_name`.
    GAction* registered(const char* group_name, const char* name) {
        // An unknown group gives null like an unknown action, so a test can assert on the result
        // alone.
        GActionGroup* g = corvane_interface_helpers_action_helper_lookup_group(group_name);
        return g ? g_action_map_lookup_action(G_ACTION_MAP(g), name) : nullptr;
    }
};

}  // namespace

TEST(ActionHelper, EnablesRegisteredActionsByGroupAndFullName) {
    Workbench wb;
    GAction* pin = wb.registered("workbench", "tab_pin");
    ASSERT_NE(pin, nullptr);
    corvane_interface_helpers_action_helper_update_action("workbench", "tab_pin", FALSE);
    EXPECT_FALSE(g_action_get_enabled(pin));
    // Switched off by the pair of names and on again by the full name: both forms must reach the
    // same action.
    corvane_interface_helpers_action_helper_update_action_simple("workbench.tab_pin", TRUE);
    EXPECT_TRUE(g_action_get_enabled(pin));
    // Split at the first '.': the action's own name may hold one.
    corvane_interface_helpers_action_helper_update_action_simple("extra.with.dot", FALSE);
    // "extra.with.dot" is group "extra" and action "with.dot"; a split at the last full stop would
    // look for a group "extra.with" and leave the action enabled.
    EXPECT_FALSE(g_action_get_enabled(wb.extra("with.dot")));

    // Unknown groups and actions change nothing and write nothing.
    test::MainLogProbe log;
    // `pin` is enabled at this point, so a FALSE that reached it by mistake would show in the
    // check below.
    corvane_interface_helpers_action_helper_update_action("nogroup", "tab_pin", FALSE);
    corvane_interface_helpers_action_helper_update_action("workbench", "noaction", FALSE);
    corvane_interface_helpers_action_helper_update_action_simple("nodot", FALSE);
    EXPECT_TRUE(g_action_get_enabled(pin));
    EXPECT_EQ(log.lines(), "");
}

TEST(ActionHelper, SetsTheStateOfStatefulActions) {
    Workbench wb;
    corvane_interface_helpers_action_helper_update_action_state("extra.indent-width", g_variant_new_int32(8));
    // g_action_get_state returns a new reference, which Variant takes over.
    Variant state(g_action_get_state(wb.extra("indent-width")));
    EXPECT_EQ(g_variant_get_int32(state.get()), 8);
    // A value of another type is left alone.
    corvane_interface_helpers_action_helper_update_action_state("extra.indent-width", g_variant_new_string("x"));
    state.reset(g_action_get_state(wb.extra("indent-width")));
    // Still the 8 from the step before: the string neither replaced the state nor put it back to
    // 4.
    EXPECT_EQ(g_variant_get_int32(state.get()), 8);
}

TEST(ActionHelper, ActivatesThroughTheMainWindow) {
    Workbench wb;
    // "s" is a GVariant format string and the argument after it supplies the value; a null format,
    // as below, activates without a parameter.
    corvane_interface_helpers_action_helper_activate_action("extra", "new", "s", "uuid-1");
    EXPECT_EQ(wb.activations, 1);
    EXPECT_EQ(wb.received, "uuid-1");
    corvane_interface_helpers_action_helper_activate_action("extra", "with.dot", nullptr);
    EXPECT_EQ(wb.activations, 2);

    // Set up after the activations that succeed, so the line looked for comes from the failing
    // call.
    test::MainLogProbe log;
    corvane_interface_helpers_action_helper_activate_action("nogroup", "nothing", nullptr);
    EXPECT_TRUE(log.has("Failed to activate action: nogroup.nothing")) << log.lines();
    EXPECT_EQ(wb.activations, 2);
}

TEST(ActionHelper, GroupsOfADestroyedWidgetAreGone) {
    // A new widget has a floating reference. Sinking it makes this test the owner, so the unref
    // below is the last one and destroys the box.
    GtkWidget* box = g_object_ref_sink(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0));
    auto group = adopt(g_simple_action_group_new());
    corvane_interface_helpers_action_helper_insert_group(box, "scratchpad", G_ACTION_GROUP(group.get()));
    EXPECT_EQ(corvane_interface_helpers_action_helper_lookup_group("scratchpad"), G_ACTION_GROUP(group.get()));
    g_object_unref(box);
    // `group` is still alive here, held by this test, so the lookup fails because the widget has
    // gone and not because the group has.
    EXPECT_EQ(corvane_interface_helpers_action_helper_lookup_group("scratchpad"), nullptr);
}

TEST(ActionHelper, LoadImageFileWritesThePathOrNothing) {
    test::TempDir dir;
    std::string png = dir.file("photo.png");
    // The content does not matter, since only the path is written to the entry.
    test::write_file(png, "not really a png");
    GtkWidget* window = gtk_window_new();
    GtkWidget* entry = gtk_entry_new();
    gtk_window_set_child(GTK_WINDOW(window), entry);
    gtk_window_present(GTK_WINDOW(window));
    // A text to start from, so that a cancelled dialog that cleared the entry would be noticed.
    gtk_editable_set_text(GTK_EDITABLE(entry), "before");
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    auto run = [&](bool accept) {
        // One round: open the chooser, check its title and filter, answer it and wait until it has
        // gone. An ASSERT that fails in here leaves the lambda only; the test body goes on.
        corvane_interface_helpers_action_helper_load_image_file(G_OBJECT(entry), "text");
        GtkWidget* chooser = nullptr;
        ASSERT_TRUE(test::spin_until([&] {
            auto list = test::visible_windows(GTK_TYPE_FILE_CHOOSER_DIALOG);
            chooser = list.empty() ? nullptr : GTK_WIDGET(list.front());
            return chooser != nullptr;
        }));
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(chooser)), "Open file");
        GtkFileFilter* filter = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(chooser));
        ASSERT_NE(filter, nullptr);
        EXPECT_STREQ(gtk_file_filter_get_name(filter), "All images files");
        if (accept) {
            auto file = adopt(g_file_new_for_path(png.c_str()));
            gtk_file_chooser_set_file(GTK_FILE_CHOOSER(chooser), file.get(), nullptr);
            // The chooser takes the answer once it has loaded the folder and selected the file; it is
            // answered once, as a user would: an answer it is still working on must not be followed by
            // another while the dialog goes away.
            ASSERT_TRUE(test::spin_until([&] {
                auto chosen = adopt(gtk_file_chooser_get_file(GTK_FILE_CHOOSER(chooser)));
                return chosen && g_file_equal(chosen.get(), file.get());
            }));
            gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
        } else {
            gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
        }
        // The next round takes the first visible chooser, so the dialog of this one must be gone
        // before it starts.
        EXPECT_TRUE(test::spin_until([] { return test::visible_windows(GTK_TYPE_FILE_CHOOSER_DIALOG).empty(); }));
        test::spin_for(50);
    };
    // Cancel comes first, while the entry still holds its starting text; the accepted round then
    // overwrites it.
    run(false);
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(entry)), "before");
    run(true);
    EXPECT_EQ(std::string(gtk_editable_get_text(GTK_EDITABLE(entry))), png);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_window_destroy(GTK_WINDOW(window));
}
