/*
 * Tests a toolbar that applies a style (icons, labels or both) and an icon size to the buttons
 * placed in it, and reads both back from those buttons. One fixture fills a toolbar with several
 * kinds of button; another puts it into a window and controls how much room it gets. The tests
 * write through setters, properties, actions, a builder template or the user setting, and then
 * inspect the icon and label inside the buttons. The user setting is shared between tests, so the
 * one that changes it restores it at the end.
 */
#include <gtest/gtest.h>
#include <adwaita.h>
#include <functional>
#include <string>
#include <vector>

#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Interface/Widgets/toolbar.hpp"
#include "Brennic/Contracts/Setting/general_setting.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "tests/Interface/Widgets/widget_test_support.hpp"

using namespace corvane;

namespace {

using Toolbar = CorvaneInterfaceWidgetsToolbar;
constexpr auto TEXT = CORVANE_INTERFACE_WIDGETS_TOOLBAR_STYLE_TEXT;
constexpr auto ICON = CORVANE_INTERFACE_WIDGETS_TOOLBAR_STYLE_ICON;
constexpr auto BOTH = CORVANE_INTERFACE_WIDGETS_TOOLBAR_STYLE_BOTH;

// The box the templates put into a toolbar button: an icon and a mnemonic label.
GtkWidget* content(const char* icon, const char* label) {
    // The order matters: icon_of takes the box's first child and label_of the sibling right after
    // it.
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
    gtk_widget_set_valign(box, GTK_ALIGN_CENTER);
    gtk_box_append(GTK_BOX(box), gtk_image_new_from_icon_name(icon));
    gtk_box_append(GTK_BOX(box), gtk_label_new_with_mnemonic(label));
    return box;
}

GtkWidget* button(const char* label) {
    GtkWidget* b = gtk_button_new();
    gtk_button_set_child(GTK_BUTTON(b), content("edit-copy-symbolic", label));
    return b;
}

// Toggle buttons are GtkButtons and take the first branch, while menu buttons and split buttons
// are separate widget classes with child getters of their own. Whatever is neither of the first
// two is treated as a split button, so no other widget may be passed.
GtkWidget* icon_of(GtkWidget* button_child) {
    GtkWidget* box = nullptr;
    if (GTK_IS_BUTTON(button_child)) box = gtk_button_get_child(GTK_BUTTON(button_child));
    else if (GTK_IS_MENU_BUTTON(button_child)) box = gtk_menu_button_get_child(GTK_MENU_BUTTON(button_child));
    else box = adw_split_button_get_child(ADW_SPLIT_BUTTON(button_child));
    return gtk_widget_get_first_child(box);
}
GtkWidget* label_of(GtkWidget* button_child) { return gtk_widget_get_next_sibling(icon_of(button_child)); }

// A toolbar holding one button of every kind it looks after, and a separator between them.
struct Filled {
    Toolbar* toolbar = CORVANE_INTERFACE_WIDGETS_TOOLBAR(g_object_ref_sink(corvane_interface_widgets_toolbar_new()));
    // Plain pointers: the toolbar owns the buttons, and they are valid as long as it lives.
    std::vector<GtkWidget*> buttons;
    Filled() {
        buttons.push_back(button("_Run"));
        GtkWidget* toggle = gtk_toggle_button_new();
        gtk_button_set_child(GTK_BUTTON(toggle), content("edit-find-symbolic", "_Find"));
        buttons.push_back(toggle);
        GtkWidget* menu = gtk_menu_button_new();
        gtk_menu_button_set_child(GTK_MENU_BUTTON(menu), content("document-open-symbolic", "_Open"));
        buttons.push_back(menu);
        GtkWidget* split = adw_split_button_new();
        adw_split_button_set_child(ADW_SPLIT_BUTTON(split), content("document-save-symbolic", "_Save"));
        buttons.push_back(split);
        for (size_t i = 0; i < buttons.size(); i++) {
            // Placed before the third button, which gives Run, Find, separator, Open, Save.
            if (i == 2) gtk_box_append(GTK_BOX(toolbar), gtk_separator_new(GTK_ORIENTATION_VERTICAL));
            gtk_box_append(GTK_BOX(toolbar), buttons[i]);
        }
    }
    ~Filled() { g_object_unref(toolbar); }
};

// Counts the notifications sent while `action` runs. The handler refers to the local `n`, so it
// has to be disconnected before returning, and notifications sent after the action are not seen.
int count_notifies(Toolbar* toolbar, const char* property, const std::function<void()>& action) {
    int n = 0;
    std::string signal = std::string("notify::") + property;
    gulong id = on(toolbar, signal.c_str(), [&](GObject*, GParamSpec*) { n++; });
    action();
    g_signal_handler_disconnect(toolbar, id);
    return n;
}

// The tick of a menu item bound to the action, read through a check button bound the same way
// (a check button is not one of the toolbar's buttons).
bool action_state(Toolbar* toolbar, const char* name) {
    GtkWidget* check = gtk_check_button_new();
    std::string action = std::string("Toolbar.") + name;
    gtk_actionable_set_action_name(GTK_ACTIONABLE(check), action.c_str());
    // The check button finds the "Toolbar." actions through its ancestors, so it must sit inside
    // the toolbar before its state means anything. Removing it drops the only reference, which is
    // why the state is read first.
    gtk_box_append(GTK_BOX(toolbar), check);
    bool active = gtk_check_button_get_active(GTK_CHECK_BUTTON(check));
    gtk_box_remove(GTK_BOX(toolbar), check);
    return active;
}

}  // namespace

// Each style in the table differs from the one before it, and the first differs from the initial
// BOTH, so each write must notify exactly once. The last case leaves ICON in place for the write
// that must not notify.
TEST(Toolbar, StyleWrittenReachesEveryKindOfButtonAndReadsBack) {
    Filled f;
    struct Case { CorvaneInterfaceWidgetsToolbarStyle style; bool icon, label; } cases[] = {
        {TEXT, false, true}, {ICON, true, false}, {BOTH, true, true}, {ICON, true, false}};
    for (const auto& c : cases) {
        int notified = count_notifies(f.toolbar, "style", [&] { corvane_interface_widgets_toolbar_set_style(f.toolbar, c.style); });
        EXPECT_EQ(corvane_interface_widgets_toolbar_get_style(f.toolbar), c.style);
        EXPECT_EQ(notified, 1) << "style " << c.style;
        for (GtkWidget* b : f.buttons) {
            EXPECT_EQ(bool(gtk_widget_get_visible(icon_of(b))), c.icon) << G_OBJECT_TYPE_NAME(b);
            EXPECT_EQ(bool(gtk_widget_get_visible(label_of(b))), c.label) << G_OBJECT_TYPE_NAME(b);
        }
    }
    // Writing what is already shown changes nothing and tells nobody.
    EXPECT_EQ(count_notifies(f.toolbar, "style", [&] { corvane_interface_widgets_toolbar_set_style(f.toolbar, ICON); }), 0);

    g_object_set(f.toolbar, "size", GTK_ICON_SIZE_LARGE, nullptr);
    for (GtkWidget* b : f.buttons) EXPECT_EQ(gtk_image_get_icon_size(GTK_IMAGE(icon_of(b))), GTK_ICON_SIZE_LARGE);
    // Both variables start with values other than the expected ones, so the read has to fill them
    // in for the checks to pass.
    GtkIconSize size = GTK_ICON_SIZE_INHERIT;
    CorvaneInterfaceWidgetsToolbarStyle style = TEXT;
    g_object_get(f.toolbar, "size", &size, "style", &style, nullptr);
    EXPECT_EQ(size, GTK_ICON_SIZE_LARGE);
    EXPECT_EQ(style, ICON);
}

TEST(Toolbar, TheFirstButtonDecidesWhatIsRead) {
    Filled f;
    // The first button gets a normal icon and keeps its label; the others get large icons and lose
    // their labels. Reading BOTH and NORMAL is thus possible only from the first button.
    gtk_image_set_icon_size(GTK_IMAGE(icon_of(f.buttons[0])), GTK_ICON_SIZE_NORMAL);
    for (size_t i = 1; i < f.buttons.size(); i++) {
        gtk_widget_set_visible(label_of(f.buttons[i]), FALSE);
        gtk_image_set_icon_size(GTK_IMAGE(icon_of(f.buttons[i])), GTK_ICON_SIZE_LARGE);
    }
    EXPECT_EQ(corvane_interface_widgets_toolbar_get_style(f.toolbar), BOTH);
    EXPECT_EQ(corvane_interface_widgets_toolbar_get_size(f.toolbar), GTK_ICON_SIZE_NORMAL);

    // Now the first button shows its label alone, so the style reads TEXT although the others show
    // only icons.
    gtk_widget_set_visible(icon_of(f.buttons[0]), FALSE);
    EXPECT_EQ(corvane_interface_widgets_toolbar_get_style(f.toolbar), TEXT);
}

TEST(Toolbar, WithoutButtonsReadsNormalAndBothAndWritesNothing) {
    auto toolbar = adopt(CORVANE_INTERFACE_WIDGETS_TOOLBAR(g_object_ref_sink(corvane_interface_widgets_toolbar_new())));
    // A child that is no button must neither answer a read nor be changed by a write.
    gtk_box_append(GTK_BOX(toolbar.get()), gtk_label_new("not a button"));
    EXPECT_EQ(corvane_interface_widgets_toolbar_get_size(toolbar.get()), GTK_ICON_SIZE_NORMAL);
    EXPECT_EQ(corvane_interface_widgets_toolbar_get_style(toolbar.get()), BOTH);
    int notified = count_notifies(toolbar.get(), "style", [&] {
        corvane_interface_widgets_toolbar_set_style(toolbar.get(), TEXT);
        corvane_interface_widgets_toolbar_set_size(toolbar.get(), GTK_ICON_SIZE_LARGE);
    });
    EXPECT_EQ(notified, 0);
    // The values written above were not remembered either: with no button to hold them, the
    // defaults are read again.
    EXPECT_EQ(corvane_interface_widgets_toolbar_get_style(toolbar.get()), BOTH);
    EXPECT_EQ(corvane_interface_widgets_toolbar_get_size(toolbar.get()), GTK_ICON_SIZE_NORMAL);
}

TEST(Toolbar, ButtonsWithoutABoxAreLeftAlone) {
    auto toolbar = adopt(CORVANE_INTERFACE_WIDGETS_TOOLBAR(g_object_ref_sink(corvane_interface_widgets_toolbar_new())));
    GtkWidget* image_button = gtk_button_new();
    GtkWidget* image = gtk_image_new_from_icon_name("edit-copy-symbolic");
    // Large on purpose: if the toolbar read this button, the size below would be LARGE, and if it
    // wrote to it, the icon would shrink to NORMAL.
    gtk_image_set_icon_size(GTK_IMAGE(image), GTK_ICON_SIZE_LARGE);
    gtk_button_set_child(GTK_BUTTON(image_button), image);
    GtkWidget* label_button = gtk_button_new_with_label("Label");
    GtkWidget* boxed = button("_Run");
    gtk_box_append(GTK_BOX(toolbar.get()), image_button);
    gtk_box_append(GTK_BOX(toolbar.get()), label_button);
    gtk_box_append(GTK_BOX(toolbar.get()), boxed);

    // The two buttons without a box come first but are skipped, so the answers come from the
    // third.
    EXPECT_EQ(corvane_interface_widgets_toolbar_get_size(toolbar.get()), GTK_ICON_SIZE_NORMAL);
    EXPECT_EQ(corvane_interface_widgets_toolbar_get_style(toolbar.get()), BOTH);
    // TEXT hides icons, and the bare image must stay visible while the icon in the boxed button
    // disappears.
    corvane_interface_widgets_toolbar_set_style(toolbar.get(), TEXT);
    corvane_interface_widgets_toolbar_set_size(toolbar.get(), GTK_ICON_SIZE_NORMAL);
    EXPECT_TRUE(gtk_widget_get_visible(image));
    EXPECT_EQ(gtk_image_get_icon_size(GTK_IMAGE(image)), GTK_ICON_SIZE_LARGE);
    EXPECT_TRUE(gtk_widget_get_visible(gtk_button_get_child(GTK_BUTTON(label_button))));
    EXPECT_FALSE(gtk_widget_get_visible(icon_of(boxed)));
}

// The action switches the labels and never leaves a button empty. From TEXT, hiding the label
// would leave nothing, so the icon comes back and the style is ICON; the second activation adds
// the label to the icon, which makes BOTH, not the TEXT it began with.
TEST(Toolbar, ShowLabelSwitchesTextToIconNotBoth) {
    Filled f;
    // Changed on the widgets themselves, behind the toolbar's back, so the action has to start
    // from what the buttons show.
    for (GtkWidget* b : f.buttons) gtk_widget_set_visible(icon_of(b), FALSE);  // hidden by hand
    ASSERT_EQ(corvane_interface_widgets_toolbar_get_style(f.toolbar), TEXT);
    int notified = count_notifies(f.toolbar, "style", [&] {
        gtk_widget_activate_action(GTK_WIDGET(f.toolbar), "Toolbar.show-label", nullptr);
    });
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(corvane_interface_widgets_toolbar_get_style(f.toolbar), ICON);
    EXPECT_FALSE(action_state(f.toolbar, "show-label"));
    gtk_widget_activate_action(GTK_WIDGET(f.toolbar), "Toolbar.show-label", nullptr);
    EXPECT_EQ(corvane_interface_widgets_toolbar_get_style(f.toolbar), BOTH);
    EXPECT_TRUE(action_state(f.toolbar, "show-label"));
}

TEST(Toolbar, RightClickShowsTheMenuTickedFromTheButtons) {
    Filled f;
    GtkWindow* window = test::show_in_window(GTK_WIDGET(f.toolbar));
    // Setting the size and the style by code does not update the ticks; the check below still
    // finds "show-label" ticked though the labels are hidden.
    corvane_interface_widgets_toolbar_set_size(f.toolbar, GTK_ICON_SIZE_LARGE);
    corvane_interface_widgets_toolbar_set_style(f.toolbar, ICON);
    // Both actions start ticked; the press reads them from the buttons.
    EXPECT_TRUE(action_state(f.toolbar, "show-label"));

    auto* gesture = GTK_GESTURE_SINGLE(test::find_controller(GTK_WIDGET(f.toolbar), GTK_TYPE_GESTURE_CLICK));
    ASSERT_NE(gesture, nullptr);
    EXPECT_EQ(gtk_gesture_single_get_button(gesture), guint(GDK_BUTTON_SECONDARY));
    // One press at (12, 8), the point the menu is later expected to point to.
    g_signal_emit_by_name(gesture, "pressed", 1, 12.0, 8.0);
    EXPECT_TRUE(action_state(f.toolbar, "large-icon"));
    EXPECT_FALSE(action_state(f.toolbar, "show-label"));

    // The context menu is looked for among the toolbar's direct children; a popover that belongs
    // to a menu button sits deeper and is not found here.
    GtkWidget* popover = nullptr;
    for (GtkWidget* c = gtk_widget_get_first_child(GTK_WIDGET(f.toolbar)); c; c = gtk_widget_get_next_sibling(c))
        if (GTK_IS_POPOVER_MENU(c)) popover = c;
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(test::spin_until([&] { return gtk_widget_get_visible(popover); }));
    GdkRectangle at{};
    ASSERT_TRUE(gtk_popover_get_pointing_to(GTK_POPOVER(popover), &at));
    EXPECT_EQ(at.x, 12);
    EXPECT_EQ(at.y, 8);
    EXPECT_FALSE(gtk_popover_get_has_arrow(GTK_POPOVER(popover)));
    GMenuModel* menu = gtk_popover_menu_get_menu_model(GTK_POPOVER_MENU(popover));
    ASSERT_EQ(g_menu_model_get_n_items(menu), 2);
    const char* expected[][2] = {{"_Large icons", "Toolbar.large-icon"}, {"_Show label", "Toolbar.show-label"}};
    for (int i = 0; i < 2; i++) {
        // Each attribute is read into a newly allocated string, so both are freed in every round.
        gchar *label = nullptr, *action = nullptr;
        g_menu_model_get_item_attribute(menu, i, G_MENU_ATTRIBUTE_LABEL, "s", &label);
        g_menu_model_get_item_attribute(menu, i, G_MENU_ATTRIBUTE_ACTION, "s", &action);
        EXPECT_STREQ(label, expected[i][0]);
        EXPECT_STREQ(action, expected[i][1]);
        g_free(label);
        g_free(action);
    }

    // Choosing "Large icons" makes the icons normal and clears the tick.
    int notified = count_notifies(f.toolbar, "size", [&] {
        // The press has synchronised the ticks with the buttons, so activating the action goes
        // from large to normal.
        gtk_widget_activate_action(GTK_WIDGET(f.toolbar), "Toolbar.large-icon", nullptr);
    });
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(corvane_interface_widgets_toolbar_get_size(f.toolbar), GTK_ICON_SIZE_NORMAL);
    EXPECT_FALSE(action_state(f.toolbar, "large-icon"));
    for (GtkWidget* b : f.buttons) EXPECT_EQ(gtk_image_get_icon_size(GTK_IMAGE(icon_of(b))), GTK_ICON_SIZE_NORMAL);
    // The menu is closed before the window that holds it goes away.
    gtk_popover_popdown(GTK_POPOVER(popover));
    gtk_window_destroy(window);
}

TEST(Toolbar, StyleAndSizeGivenByATemplateTakeEffect) {
    // A builder sets the toolbar's properties before it adds the buttons.
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_TOOLBAR);
    // The properties stand ahead of the children, so size and style are set while the toolbar has
    // no button yet; they have to be kept and applied to the button added afterwards.
    const char* ui = R"(<interface>
      <object class="CorvaneInterfaceWidgetsToolbar" id="toolbar">
        <property name="size">large</property>
        <property name="style">icon</property>
        <child><object class="GtkButton"><child><object class="GtkBox">
          <child><object class="GtkImage"><property name="icon-name">edit-copy-symbolic</property></object></child>
          <child><object class="GtkLabel"><property name="label">_Copy</property></object></child>
        </object></child></object></child>
      </object></interface>)";
    auto builder = adopt(gtk_builder_new_from_string(ui, -1));
    auto* toolbar = CORVANE_INTERFACE_WIDGETS_TOOLBAR(gtk_builder_get_object(builder.get(), "toolbar"));
    // The builder holds a reference of its own; this one belongs to the test and is dropped at the
    // end.
    g_object_ref_sink(toolbar);
    // The getters read from the button, so these values show that the template's settings reached
    // it.
    EXPECT_EQ(corvane_interface_widgets_toolbar_get_style(toolbar), ICON);
    EXPECT_EQ(corvane_interface_widgets_toolbar_get_size(toolbar), GTK_ICON_SIZE_LARGE);
    g_object_unref(toolbar);
}

TEST(Toolbar, StyleAndSizeFollowTheUserSetting) {
    auto setting = adopt(corvane_brennic_helpers_service_helper_setting());
    auto* general = corvane_brennic_contracts_setting_user_setting_get_general(setting.get());
    // The four cases turn each flag on and off. For {true, false, true} the main bar must read
    // ICON with large icons, and the minor bar BOTH.
    struct Case { bool main_icon, main_text, minor_text; } cases[] = {
        {false, true, true}, {true, false, true}, {true, true, false}, {false, false, false}};
    for (const auto& c : cases) {
        corvane_brennic_contracts_setting_general_setting_set_toolbar_main_icon(general, c.main_icon);
        corvane_brennic_contracts_setting_general_setting_set_toolbar_main_text(general, c.main_text);
        corvane_brennic_contracts_setting_general_setting_set_toolbar_minor_text(general, c.minor_text);
        // New toolbars for each case, so nothing is left over from the case before.
        Filled main_bar, minor_bar;
        // The minor bar starts with large icons because applying the setting must not touch its
        // size; a bar at the normal size could not show the difference.
        corvane_interface_widgets_toolbar_set_size(minor_bar.toolbar, GTK_ICON_SIZE_LARGE);
        // TRUE selects the main toolbar's icon and text flags, FALSE the minor toolbar's text
        // flag. With the text flag off the style is ICON, otherwise BOTH; TEXT does not come out
        // of the setting.
        corvane_interface_widgets_toolbar_apply_user_setting(main_bar.toolbar, TRUE);
        corvane_interface_widgets_toolbar_apply_user_setting(minor_bar.toolbar, FALSE);
        EXPECT_EQ(corvane_interface_widgets_toolbar_get_style(main_bar.toolbar), c.main_text ? BOTH : ICON);
        EXPECT_EQ(corvane_interface_widgets_toolbar_get_size(main_bar.toolbar),
                  c.main_icon ? GTK_ICON_SIZE_LARGE : GTK_ICON_SIZE_NORMAL);
        EXPECT_EQ(corvane_interface_widgets_toolbar_get_style(minor_bar.toolbar), c.minor_text ? BOTH : ICON);
        EXPECT_EQ(corvane_interface_widgets_toolbar_get_size(minor_bar.toolbar), GTK_ICON_SIZE_LARGE);  // untouched
        for (GtkWidget* b : main_bar.buttons) EXPECT_EQ(bool(gtk_widget_get_visible(label_of(b))), c.main_text);
        for (GtkWidget* b : minor_bar.buttons) EXPECT_EQ(bool(gtk_widget_get_visible(label_of(b))), c.minor_text);
    }
    // The core library's defaults again, for the tests that follow.
    corvane_brennic_contracts_setting_general_setting_set_toolbar_main_icon(general, FALSE);
    corvane_brennic_contracts_setting_general_setting_set_toolbar_main_text(general, TRUE);
    corvane_brennic_contracts_setting_general_setting_set_toolbar_minor_text(general, TRUE);
}

TEST(Toolbar, RendersNarrowerWithIconsOnly) {
    Filled f;
    GtkWindow* window = test::show_in_window(GTK_WIDGET(f.toolbar), 600, 60);
    // Without this the toolbar would be stretched over the 600-pixel window and both renderings
    // would be equally wide.
    gtk_widget_set_halign(GTK_WIDGET(f.toolbar), GTK_ALIGN_START);
    auto width_for = [&](CorvaneInterfaceWidgetsToolbarStyle style) {
        corvane_interface_widgets_toolbar_set_style(f.toolbar, style);
        // Gives the window time to lay out the toolbar in the new style, since the width is taken
        // from the rendering.
        test::spin_for(100);
        auto texture = test::render_widget(GTK_WIDGET(f.toolbar));
        EXPECT_TRUE(texture);
        // The lambda returns a value, so it cannot use ASSERT_TRUE, which needs a void function;
        // it leaves with 0 after the failure has been recorded.
        if (!texture) return 0;
        // Something is drawn: the pixels are not all one colour.
        auto px = test::pixels_of(texture.get());
        // Compares every pixel with the first one; a blank rendering has no pixel that differs.
        bool varied = std::any_of(px.begin(), px.end(), [&](const test::Rgba8& p) {
            return p.r != px[0].r || p.g != px[0].g || p.b != px[0].b || p.a != px[0].a;
        });
        EXPECT_TRUE(varied);
        if (const char* keep = g_getenv("CORVANE_KEEP_RENDERS")) {
            // The style's number goes into the name, so the two renderings do not overwrite each
            // other.
            std::string to = std::string(keep) + "/toolbar_" + std::to_string(int(style)) + ".png";
            gdk_texture_save_to_png(texture.get(), to.c_str());
        }
        return gdk_texture_get_width(texture.get());
    };
    int both = width_for(BOTH);
    int icons = width_for(ICON);
    // Rules out a failed rendering, which would have returned 0.
    EXPECT_GT(both, 0);
    EXPECT_LT(icons, both);
    gtk_window_destroy(window);
}

namespace {

// A window of fixed width holding a toolbar and, beside it, a strip whose width the test sets: the
// toolbar gets the rest. Its buttons: a row of labelled buttons counting their clicks, a toggle and
// a menu button with a menu of its own, the last two after a separator.
struct Narrowed {
    static constexpr int kWindow = 1200;
    GtkWindow* window = nullptr;
    // Left floating: the row takes it over, and the window that holds the row releases it. The
    // destructor therefore only destroys the window.
    Toolbar* toolbar = CORVANE_INTERFACE_WIDGETS_TOOLBAR(corvane_interface_widgets_toolbar_new());
    GtkWidget* strip = gtk_label_new(nullptr);
    std::vector<GtkWidget*> buttons;
    // One count for each of the nine labelled buttons, at the same index as in `buttons`. The
    // toggle and the menu button follow in `buttons` without a count, so `clicks.back()` belongs
    // to "_Last".
    std::vector<int> clicks;
    GtkWidget* toggle = nullptr;
    GtkWidget* menu = nullptr;
    GtkWidget* menu_popover = nullptr;

    Narrowed() {
        const char* words[] = {"_Append", "_Delete", "_Save", "Dis_card", "_Refresh", "_First", "_Previous", "_Next", "_Last"};
        // Sized before the handlers are connected; they write to `clicks[i]` with no bounds check.
        clicks.assign(G_N_ELEMENTS(words), 0);
        for (size_t i = 0; i < G_N_ELEMENTS(words); i++) {
            GtkWidget* b = button(words[i]);
            gtk_widget_set_tooltip_text(b, (std::string("Tooltip ") + words[i]).c_str());
            // `i` is captured by value, since the loop variable is gone when the click arrives.
            // `this` is captured too, so the fixture must not move.
            on(b, "clicked", [this, i](GtkButton*) { clicks[i]++; });
            gtk_box_append(GTK_BOX(toolbar), b);
            buttons.push_back(b);
        }
        gtk_box_append(GTK_BOX(toolbar), gtk_separator_new(GTK_ORIENTATION_VERTICAL));
        toggle = gtk_toggle_button_new();
        gtk_button_set_child(GTK_BUTTON(toggle), content("edit-find-symbolic", "_Find"));
        gtk_box_append(GTK_BOX(toolbar), toggle);
        buttons.push_back(toggle);
        menu = gtk_menu_button_new();
        gtk_menu_button_set_child(GTK_MENU_BUTTON(menu), content("view-grid-symbolic", "_Table"));
        menu_popover = gtk_popover_new();
        gtk_popover_set_child(GTK_POPOVER(menu_popover), gtk_label_new("Form"));
        gtk_menu_button_set_popover(GTK_MENU_BUTTON(menu), menu_popover);
        gtk_box_append(GTK_BOX(toolbar), menu);
        buttons.push_back(menu);
        for (GtkWidget* b : buttons) gtk_widget_add_css_class(b, "flat");
        corvane_interface_widgets_toolbar_set_style(toolbar, BOTH);
        // Lets the toolbar take all the width the strip leaves, which is how give() controls it.
        gtk_widget_set_hexpand(GTK_WIDGET(toolbar), TRUE);
        GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
        gtk_box_append(GTK_BOX(row), GTK_WIDGET(toolbar));
        gtk_box_append(GTK_BOX(row), strip);
        gtk_widget_set_valign(row, GTK_ALIGN_START);
        window = test::show_in_window(row, kWindow, 100);
    }
    ~Narrowed() { gtk_window_destroy(window); }

    // Gives the toolbar `room` pixels and waits until it has settled.
    void give(int room) {
        // The strip takes what the toolbar is not to have: give(220) makes it 1200 - 220 = 980
        // pixels wide.
        gtk_widget_set_size_request(strip, kWindow - room, -1);
        // Waits for the exact width first. The toolbar may still be moving buttons after it got
        // its width, so some more time passes before anything is checked.
        test::spin_until([&] { return gtk_widget_get_width(GTK_WIDGET(toolbar)) == room; });
        test::spin_for(150);
    }
    GtkWidget* overflow() const {
        // The overflow button is recognised by its "More" tooltip, which tells it apart from the
        // toolbar's other menu button.
        for (GtkWidget* c = gtk_widget_get_first_child(GTK_WIDGET(toolbar)); c; c = gtk_widget_get_next_sibling(c))
            if (GTK_IS_MENU_BUTTON(c) && g_strcmp0(gtk_widget_get_tooltip_text(c), "More") == 0) return c;
        return nullptr;
    }
    int natural(GtkWidget* w) const {
        int nat = 0;
        gtk_widget_measure(w, GTK_ORIENTATION_HORIZONTAL, -1, nullptr, &nat, nullptr, nullptr);
        return nat;
    }
    // The entries of the overflow menu (its buttons with words), with the menu open.
    std::vector<GtkWidget*> entries() {
        GtkWidget* more = overflow();
        // The menu is opened before it is searched, and the wait makes sure it is really on
        // screen. It stays open when this returns.
        gtk_menu_button_popup(GTK_MENU_BUTTON(more));
        GtkPopover* popover = gtk_menu_button_get_popover(GTK_MENU_BUTTON(more));
        EXPECT_TRUE(test::spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(popover)); }));
        std::vector<GtkWidget*> out;
        // Walks the popover depth first, so entries come out in the order in which they stand in
        // the menu. A button counts as an entry if its first child is a box. The lambda calls
        // itself and therefore needs a named std::function.
        std::function<void(GtkWidget*)> walk = [&](GtkWidget* w) {
            if (GTK_IS_BUTTON(w) && gtk_widget_get_first_child(w) && GTK_IS_BOX(gtk_widget_get_first_child(w))) out.push_back(w);
            for (GtkWidget* c = gtk_widget_get_first_child(w); c; c = gtk_widget_get_next_sibling(c)) walk(c);
        };
        walk(GTK_WIDGET(popover));
        return out;
    }
    // Returns the label's text without the mnemonic underscore, so "_Last" gives "Last" and
    // "Dis_card" gives "Discard".
    static std::string words(GtkWidget* entry) {
        GtkWidget* box = gtk_widget_get_first_child(entry);
        for (GtkWidget* c = gtk_widget_get_first_child(box); c; c = gtk_widget_get_next_sibling(c))
            if (GTK_IS_LABEL(c)) return gtk_label_get_text(GTK_LABEL(c));
        return "";
    }
};

}  // namespace

// Given less room than its buttons take with their labels, a toolbar shows icons only; with less
// than that, the buttons that do not fit wait, in order, in the menu of its overflow button. It never
// asks for more than that button: the window keeps its width.
TEST(Toolbar, ANarrowToolbarShedsLabelsThenMovesButtonsIntoItsMenu) {
    Narrowed n;
    GtkWidget* more = n.overflow();
    ASSERT_NE(more, nullptr);
    // The natural width with all labels shown; the rooms given below are derived from it.
    const int full = n.natural(GTK_WIDGET(n.toolbar));
    int min = 0;
    // The minimum has to stay this small, or the toolbar would push the window wider instead of
    // adapting to it.
    gtk_widget_measure(GTK_WIDGET(n.toolbar), GTK_ORIENTATION_HORIZONTAL, -1, &min, nullptr, nullptr, nullptr);
    EXPECT_LE(min, n.natural(more)) << "the toolbar asks for more than its overflow button";
    // Giving full + 20 pixels works only if that is less than the window, otherwise the strip
    // would get a negative width.
    ASSERT_LT(full + 20, Narrowed::kWindow) << "the test's window is too narrow for its toolbar";

    // Room for everything: labels shown, no menu.
    n.give(full + 20);
    for (GtkWidget* b : n.buttons) {
        EXPECT_TRUE(gtk_widget_get_mapped(b));
        EXPECT_TRUE(gtk_widget_get_visible(label_of(b)));
    }
    EXPECT_FALSE(gtk_widget_get_mapped(more));

    // Room for the icons only: labels hidden, every button shown, still no menu; the style the
    // toolbar was given reads back.
    n.give(full - 40);
    // The room is 40 pixels short of what the labelled buttons need; hiding eleven labels has to
    // free at least that much.
    for (GtkWidget* b : n.buttons) {
        EXPECT_TRUE(gtk_widget_get_mapped(b));
        EXPECT_FALSE(gtk_widget_get_visible(label_of(b)));
    }
    EXPECT_FALSE(gtk_widget_get_mapped(more));
    // Dropping the labels for lack of room is temporary and must not overwrite the chosen style.
    EXPECT_EQ(corvane_interface_widgets_toolbar_get_style(n.toolbar), BOTH);
    EXPECT_LE(gtk_widget_get_width(GTK_WIDGET(n.toolbar)), full - 40);

    // Room for a few: the others are in the menu, in their order, and the toolbar keeps its width.
    n.give(220);
    ASSERT_TRUE(gtk_widget_get_mapped(more));
    std::vector<std::string> hidden;
    for (GtkWidget* b : n.buttons) {
        if (gtk_widget_get_mapped(b)) {
            graphene_rect_t at;
            // Each button still shown must end within the 220 pixels; the half pixel allows for
            // rounding in the float bounds.
            ASSERT_TRUE(gtk_widget_compute_bounds(b, GTK_WIDGET(n.toolbar), &at));
            EXPECT_LE(at.origin.x + at.size.width, 220.5f);
        } else {
            // Collected in toolbar order, to be compared with the order of the menu's entries.
            hidden.push_back(gtk_label_get_text(GTK_LABEL(label_of(b))));
        }
    }
    // If nothing were hidden, the comparison of the two lists would prove nothing.
    ASSERT_FALSE(hidden.empty());
    EXPECT_EQ(gtk_widget_get_width(GTK_WIDGET(n.window)), Narrowed::kWindow);
    std::vector<GtkWidget*> entries = n.entries();
    std::vector<std::string> listed;
    for (GtkWidget* e : entries) listed.push_back(Narrowed::words(e));
    EXPECT_EQ(listed, hidden);

    // An entry does what its button does: a click, a toggle, a menu.
    auto entry_for = [&](const std::string& words) -> GtkWidget* {
        // Opens the menu and collects the entries anew for each lookup, because activating an
        // entry closes the menu and entries taken earlier should not be relied on.
        for (GtkWidget* e : n.entries())
            if (Narrowed::words(e) == words) return e;
        return nullptr;
    };
    GtkWidget* last = entry_for("Last");
    ASSERT_NE(last, nullptr);
    g_signal_emit_by_name(last, "clicked");
    // The click on the entry must reach the toolbar's own "_Last" button, whose count is the last
    // of the nine.
    EXPECT_EQ(n.clicks.back(), 1);
    // The menu has to be closed before the next lookup opens it again.
    EXPECT_TRUE(test::spin_until([&] { return !gtk_widget_get_mapped(GTK_WIDGET(gtk_menu_button_get_popover(GTK_MENU_BUTTON(more)))); }));
    GtkWidget* find = entry_for("Find");
    ASSERT_NE(find, nullptr);
    g_signal_emit_by_name(find, "clicked");
    // The toggle started inactive, so one activation of its entry turns it on.
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(n.toggle)));
    GtkWidget* table = entry_for("Table");
    ASSERT_NE(table, nullptr);
    g_signal_emit_by_name(table, "clicked");
    // The menu button takes the overflow button's place while its menu is open.
    EXPECT_TRUE(test::spin_until([&] { return gtk_widget_get_mapped(n.menu_popover) && gtk_widget_get_mapped(n.menu); }));
    // The two never stand side by side: the overflow button gives way to the menu button and
    // returns when that button's menu is closed.
    EXPECT_FALSE(gtk_widget_get_mapped(more));
    gtk_popover_popdown(GTK_POPOVER(n.menu_popover));
    EXPECT_TRUE(test::spin_until([&] { return gtk_widget_get_mapped(more) && !gtk_widget_get_mapped(n.menu); }));

    // Room again: everything back in its place, with its label.
    n.give(full + 20);
    // Polled as a whole, because buttons and labels may come back over several frames.
    EXPECT_TRUE(test::spin_until([&] {
        for (GtkWidget* b : n.buttons)
            if (!gtk_widget_get_mapped(b) || !gtk_widget_get_visible(label_of(b))) return false;
        return !gtk_widget_get_mapped(more);
    }));
    EXPECT_EQ(gtk_widget_get_width(GTK_WIDGET(n.window)), Narrowed::kWindow);
}

// A vertical toolbar is a plain box: every button in its place, no overflow button.
TEST(Toolbar, AVerticalToolbarShowsEveryButton) {
    Filled f;
    // Set before the toolbar is shown, so it is laid out vertically from the start.
    gtk_orientable_set_orientation(GTK_ORIENTABLE(f.toolbar), GTK_ORIENTATION_VERTICAL);
    GtkWindow* window = test::show_in_window(GTK_WIDGET(f.toolbar), 200, 400);
    for (GtkWidget* b : f.buttons) EXPECT_TRUE(gtk_widget_get_mapped(b));
    // If an overflow button exists among the children, it must not be shown; a toolbar without one
    // passes as well.
    for (GtkWidget* c = gtk_widget_get_first_child(GTK_WIDGET(f.toolbar)); c; c = gtk_widget_get_next_sibling(c))
        if (GTK_IS_MENU_BUTTON(c) && g_strcmp0(gtk_widget_get_tooltip_text(c), "More") == 0) {
            EXPECT_FALSE(gtk_widget_get_mapped(c));
        }
    gtk_window_destroy(window);
}
