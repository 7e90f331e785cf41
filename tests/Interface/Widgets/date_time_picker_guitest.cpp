/*
 * Drives the date-time picker in its time, date and combined modes and checks what it shows, what
 * it returns and which signals it emits. A fixture builds a picker, walks its widget tree to find
 * the calendar, spin buttons, buttons and labels, and counts "changed" and "completed". Tests then
 * set values through the API, the property or the child widgets, and compare dates as formatted
 * local time. Because some results depend on the current time, those checks use today's date, a
 * bracket of two clock readings or a small tolerance.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Interface/Widgets/date_time_picker.hpp"
#include "tests/Interface/Widgets/widget_test_support.hpp"

using namespace corvane;

namespace {

using Picker = CorvaneInterfaceWidgetsDateTimePicker;
constexpr auto TIME = CORVANE_INTERFACE_WIDGETS_DATE_TIME_PICKER_MODE_TIME;
constexpr auto DATE = CORVANE_INTERFACE_WIDGETS_DATE_TIME_PICKER_MODE_DATE;
constexpr auto DATETIME = CORVANE_INTERFACE_WIDGETS_DATE_TIME_PICKER_MODE_DATETIME;

using DateTime = Owned<GDateTime, g_date_time_unref>;

// Walks the tree depth first, adding a widget before its children, so matches come out in child
// order. The fixture's index meanings depend on this. T must be the C struct that belongs to
// `type`, as the cast itself is unchecked.
template <typename T> void collect(GtkWidget* w, std::vector<T*>& out, GType type) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(w, type)) out.push_back(reinterpret_cast<T*>(w));
    for (GtkWidget* c = gtk_widget_get_first_child(w); c; c = gtk_widget_get_next_sibling(c)) collect(c, out, type);
}

struct Fixture {
    Picker* picker;
    // Stays null in a mode without a calendar, which the time-mode test checks.
    GtkCalendar* calendar = nullptr;
    // Empty in date mode; tests that index it use a mode with a time row.
    std::vector<GtkSpinButton*> spins;  // hour, minute, second
    // Empty in time mode, which has neither button.
    std::vector<GtkButton*> buttons;    // jump, OK
    std::vector<GtkLabel*> labels;
    int changed = 0, completed = 0;

    // Takes ownership of the picker by sinking its floating reference, then gathers the children
    // once. Widgets the picker creates later, such as a popover, need a new search.
    explicit Fixture(CorvaneInterfaceWidgetsDateTimePickerMode mode)
        : picker(CORVANE_INTERFACE_WIDGETS_DATE_TIME_PICKER(
              g_object_ref_sink(corvane_interface_widgets_date_time_picker_new(mode)))) {
        std::vector<GtkCalendar*> calendars;
        collect(GTK_WIDGET(picker), calendars, GTK_TYPE_CALENDAR);
        if (!calendars.empty()) calendar = calendars[0];
        collect(GTK_WIDGET(picker), spins, GTK_TYPE_SPIN_BUTTON);
        // The spin buttons hold buttons of their own: keep the picker's.
        std::vector<GtkButton*> all;
        collect(GTK_WIDGET(picker), all, GTK_TYPE_BUTTON);
        for (GtkButton* b : all)
            if (!gtk_widget_get_ancestor(GTK_WIDGET(b), GTK_TYPE_SPIN_BUTTON) &&
                !gtk_widget_get_ancestor(GTK_WIDGET(b), GTK_TYPE_CALENDAR))
                buttons.push_back(b);
        // This also picks up labels inside buttons and the calendar. That does no harm, as
        // has_label looks for one exact text and reads it afresh at the time of the call.
        collect(GTK_WIDGET(picker), labels, GTK_TYPE_LABEL);
        // The handlers capture this, so a Fixture must stay where it was built and not be copied
        // or moved.
        on(picker, "changed", [this](Picker*) { changed++; });
        on(picker, "completed", [this](Picker*) { completed++; });
    }
    ~Fixture() { g_object_unref(picker); }
    // The caller owns the returned date-time; the wrapper unreferences it at the end of its scope.
    DateTime get() const { return DateTime(corvane_interface_widgets_date_time_picker_get_datetime(picker)); }
    void set(GDateTime* dt) const { corvane_interface_widgets_date_time_picker_set_datetime(picker, dt); }
    bool has_label(const std::string& text) const {
        for (GtkLabel* l : labels)
            if (text == gtk_label_get_text(l)) return true;
        return false;
    }
};

// The parts must form a real date: GLib returns null for one such as 30 February, and the tests
// use the result without a check.
DateTime local(int y, int mo, int d, int h, int mi, int s) { return DateTime(g_date_time_new_local(y, mo, d, h, mi, s)); }

// Keeps whole seconds and the UTC offset, so two equal strings also agree on the time zone while
// fractions of a second are ignored.
std::string format(GDateTime* dt) {
    CString s(g_date_time_format(dt, "%Y-%m-%d %H:%M:%S %z"));
    return s.get();
}

}  // namespace

TEST(DateTimePicker, ModeTimeShowsTheTimeRowAndGivesTodayAtTheShownTime) {
    Fixture f(TIME);
    EXPECT_EQ(f.calendar, nullptr);
    ASSERT_EQ(f.spins.size(), 3u);
    EXPECT_TRUE(f.buttons.empty());
    EXPECT_TRUE(f.has_label("Time: "));
    // Three different values, so that an hour, minute or second read from the wrong spin button
    // would show.
    gtk_spin_button_set_value(f.spins[0], 7);
    gtk_spin_button_set_value(f.spins[1], 8);
    gtk_spin_button_set_value(f.spins[2], 9);
    DateTime now(g_date_time_new_now_local());
    DateTime got = f.get();
    auto expected = local(g_date_time_get_year(now.get()), g_date_time_get_month(now.get()),
                          g_date_time_get_day_of_month(now.get()), 7, 8, 9);
    EXPECT_EQ(format(got.get()), format(expected.get()));
}

TEST(DateTimePicker, ModeDateShowsCalendarAndTodayRowAndGivesThePickedDayNow) {
    Fixture f(DATE);
    ASSERT_NE(f.calendar, nullptr);
    EXPECT_TRUE(f.spins.empty());
    ASSERT_EQ(f.buttons.size(), 2u);
    EXPECT_STREQ(gtk_button_get_icon_name(f.buttons[0]), "go-jump-symbolic");
    EXPECT_STREQ(gtk_widget_get_tooltip_text(GTK_WIDGET(f.buttons[0])), "Jump to Today");
    EXPECT_STREQ(gtk_button_get_label(f.buttons[1]), "OK");
    DateTime now(g_date_time_new_now_local());
    CString today(g_date_time_format(now.get(), "Now: %Y-%m-%d"));
    EXPECT_TRUE(f.has_label(today.get()));

    // Midnight is a placeholder here: in date mode just the day is kept, and the time comes from
    // the clock when the value is read.
    auto picked = local(2021, 6, 15, 0, 0, 0);
    f.set(picked.get());
    DateTime got = f.get();
    EXPECT_EQ(g_date_time_get_year(got.get()), 2021);
    EXPECT_EQ(g_date_time_get_month(got.get()), 6);
    EXPECT_EQ(g_date_time_get_day_of_month(got.get()), 15);
    // The time of day is that of the moment of asking.
    DateTime after(g_date_time_new_now_local());
    // Seconds since midnight, for example 13:05:09 gives 46800 + 300 + 9 = 47109. The value has to
    // lie between the readings taken before and after the call.
    int asked = g_date_time_get_hour(got.get()) * 3600 + g_date_time_get_minute(got.get()) * 60 +
                g_date_time_get_second(got.get());
    int before_s = g_date_time_get_hour(now.get()) * 3600 + g_date_time_get_minute(now.get()) * 60 +
                   g_date_time_get_second(now.get());
    int after_s = g_date_time_get_hour(after.get()) * 3600 + g_date_time_get_minute(after.get()) * 60 +
                  g_date_time_get_second(after.get());
    // If midnight passes in between, the later reading is the smaller number and the bracket means
    // nothing, so the check is skipped.
    if (after_s >= before_s) {  // not across midnight
        EXPECT_GE(asked, before_s);
        EXPECT_LE(asked, after_s);
    }
}

TEST(DateTimePicker, SetDateTimeShowsItAndReportsEachChangedPart) {
    Fixture f(DATETIME);
    ASSERT_TRUE(f.calendar && f.spins.size() == 3 && f.buttons.size() == 2);
    // A known starting point, set before the notify handler is connected so that it is not
    // counted. Against it the first case changes all four parts.
    auto start = local(2024, 1, 10, 10, 0, 0);
    f.set(start.get());
    int notified = 0;
    on(f.picker, "notify::datetime", [&](Picker*, GParamSpec*) { notified++; });

    // The last column is the expected number of "changed" signals. A new day counts once even if
    // month and year move with it: 29 February to 31 March with a new hour, minute and second
    // gives 4, not 5.
    struct Case { int y, mo, d, h, mi, s, changes; } cases[] = {
        {2024, 2, 29, 13, 5, 9, 4},   // day, hour, minute and second change
        {2024, 2, 29, 13, 6, 9, 1},   // the minute alone
        {2024, 2, 29, 13, 6, 9, 0},   // nothing
        {2024, 3, 31, 23, 59, 59, 4},
        {2023, 2, 28, 0, 0, 0, 4},    // from the 31st into February, in one step
    };
    for (const auto& c : cases) {
        // Each case starts from the value the one before it left, so the order of the table
        // matters.
        f.changed = 0;
        auto dt = local(c.y, c.mo, c.d, c.h, c.mi, c.s);
        f.set(dt.get());
        EXPECT_EQ(f.changed, c.changes) << format(dt.get());
        EXPECT_EQ(format(f.get().get()), format(dt.get()));
    }
    // notify::datetime comes once per call, even for the case that changes nothing: five cases,
    // five notifications.
    EXPECT_EQ(notified, int(G_N_ELEMENTS(cases)));

    // Through the property, both ways.
    auto leap = local(2024, 2, 29, 13, 5, 9);
    g_object_set(f.picker, "datetime", leap.get(), nullptr);
    GDateTime* read = nullptr;
    g_object_get(f.picker, "datetime", &read, nullptr);
    // The date, time and blanks take 20 characters, so substr(20) is the UTC offset. It is taken
    // from the input because it depends on the machine's time zone.
    EXPECT_EQ(format(read), "2024-02-29 13:05:09 " + format(leap.get()).substr(20));
    g_date_time_unref(read);

    // No date-time: the time goes to 00:00:00, the day stays.
    f.set(nullptr);
    DateTime cleared = f.get();
    EXPECT_EQ(format(cleared.get()), format(local(2024, 2, 29, 0, 0, 0).get()));
}

TEST(DateTimePicker, SpinButtonsStayInRangeAndPageByTen) {
    Fixture f(DATETIME);
    struct Case { size_t spin; double upper; } cases[] = {{0, 23}, {1, 59}, {2, 59}};
    for (const auto& c : cases) {
        GtkSpinButton* spin = f.spins[c.spin];
        // Far above either limit, so it must be clamped to 23 for hours and to 59 for minutes and
        // seconds.
        gtk_spin_button_set_value(spin, 500);
        EXPECT_EQ(gtk_spin_button_get_value(spin), c.upper);
        // Starting at 3 leaves room for a page and a step, 3 + 10 + 1 = 14, even within the hour's
        // limit of 23.
        gtk_spin_button_set_value(spin, 3);
        g_signal_emit_by_name(spin, "change-value", GTK_SCROLL_PAGE_UP);  // the Page Up key
        EXPECT_EQ(gtk_spin_button_get_value(spin), 13);
        g_signal_emit_by_name(spin, "change-value", GTK_SCROLL_STEP_UP);
        EXPECT_EQ(gtk_spin_button_get_value(spin), 14);
        gtk_spin_button_set_value(spin, -4);
        EXPECT_EQ(gtk_spin_button_get_value(spin), 0);
    }
}

TEST(DateTimePicker, OkCompletesAndNothingElse) {
    Fixture f(DATETIME);
    auto dt = local(2022, 5, 5, 5, 5, 5);
    f.set(dt.get());
    // Setting the date above raised the counter, so it is reset to show that OK itself reports no
    // change.
    f.changed = 0;
    g_signal_emit_by_name(f.buttons[1], "clicked");
    EXPECT_EQ(f.completed, 1);
    EXPECT_EQ(f.changed, 0);
    EXPECT_EQ(format(f.get().get()), format(dt.get()));
}

TEST(DateTimePicker, JumpToTodayFromTheButtonAndTheCalendarMenu) {
    Fixture f(DATETIME);
    // The picker has to be in a shown window for its popover to open and for the render at the
    // end.
    GtkWindow* window = test::show_in_window(GTK_WIDGET(f.picker));
    auto old = local(2001, 1, 1, 1, 1, 1);
    // Reads the clock anew at each call and allows two seconds, because time passes between the
    // jump and the check.
    auto near_now = [&] {
        DateTime now(g_date_time_new_now_local());
        return std::llabs(g_date_time_difference(now.get(), f.get().get())) <= 2 * G_TIME_SPAN_SECOND;
    };

    f.set(old.get());
    g_signal_emit_by_name(f.buttons[0], "clicked");
    EXPECT_TRUE(near_now());

    f.set(old.get());
    auto* gesture = GTK_GESTURE_SINGLE(test::find_controller(GTK_WIDGET(f.calendar), GTK_TYPE_GESTURE_CLICK));
    ASSERT_NE(gesture, nullptr);
    EXPECT_EQ(gtk_gesture_single_get_button(gesture), guint(GDK_BUTTON_SECONDARY));
    // Emits the gesture's signal directly: one press at x 30, y 40, in place of a real right
    // click.
    g_signal_emit_by_name(gesture, "pressed", 1, 30.0, 40.0);
    // Searched after the press, as the fixture's lists were made before it.
    std::vector<GtkPopoverMenu*> popovers;
    collect(GTK_WIDGET(f.picker), popovers, GTK_TYPE_POPOVER_MENU);
    ASSERT_EQ(popovers.size(), 1u);
    EXPECT_TRUE(test::spin_until([&] { return gtk_widget_get_visible(GTK_WIDGET(popovers[0])); }));
    GMenuModel* menu = gtk_popover_menu_get_menu_model(popovers[0]);
    ASSERT_EQ(g_menu_model_get_n_items(menu), 1);
    gchar *label = nullptr, *action = nullptr;
    g_menu_model_get_item_attribute(menu, 0, G_MENU_ATTRIBUTE_LABEL, "s", &label);
    g_menu_model_get_item_attribute(menu, 0, G_MENU_ATTRIBUTE_ACTION, "s", &action);
    EXPECT_STREQ(label, "Jump to Today");
    EXPECT_STREQ(action, "DateTimePicker.today");
    g_free(label);
    g_free(action);
    // Opening the menu must leave the 2001 date alone; the jump comes with the action.
    EXPECT_FALSE(near_now());
    // Started from the calendar, GTK looks for the action on that widget and then on its
    // ancestors, so this also shows that the name in the menu can be resolved from there.
    gtk_widget_activate_action(GTK_WIDGET(f.calendar), "DateTimePicker.today", nullptr);
    EXPECT_TRUE(near_now());
    gtk_popover_popdown(GTK_POPOVER(popovers[0]));

    // Showing the whole picker draws something.
    auto texture = test::render_widget(GTK_WIDGET(f.picker));
    ASSERT_TRUE(texture);
    EXPECT_GT(gdk_texture_get_height(texture.get()), 100);
    if (const char* keep = g_getenv("CORVANE_KEEP_RENDERS")) {
        std::string to = std::string(keep) + "/date_time_picker.png";
        gdk_texture_save_to_png(texture.get(), to.c_str());
    }
    gtk_window_destroy(window);
}
