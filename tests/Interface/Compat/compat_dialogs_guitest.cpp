/*
 * Drives the alert dialog, the file dialog and a few small GTK helpers against real widgets. A
 * dialog test starts the asynchronous call with a pointer to a result record on its own stack,
 * waits for the dialog's window, answers or cancels it, and then runs the main loop until the
 * callback has called the finish function and set done. The record therefore has to outlive the
 * callback. The remaining tests call the calendar and CSS helpers directly and read the result
 * back from GTK.
 */
#include <gtest/gtest.h>
#include <adwaita.h>

#include "Common/ref.hpp"
#include "Interface/Compat/alert_dialog.hpp"
#include "Interface/Compat/file_dialog.hpp"
#include "Interface/Compat/gtk_shims.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;

namespace {

// What a finish function returned. It owns the error and the file and frees them when it goes, so
// it must not be copied once either is set.
struct Outcome {
    bool done = false;
    // Not a possible answer, so an index the callback never wrote cannot be mistaken for the -1 of
    // an unanswered question.
    int index = -100;
    GError* error = nullptr;
    GFile* file = nullptr;
    ~Outcome() {
        if (error) g_error_free(error);
        if (file) g_object_unref(file);
    }
};

// Runs the main loop until a window of the type is visible and returns the first one, or null if
// none appears before spin_until gives up. The pointer is borrowed. With two such windows open the
// result could be the wrong one, so the tests wait for their dialogs to vanish or end with them
// answered.
GtkWidget* wait_window(GType type) {
    GtkWidget* found = nullptr;
    test::spin_until([&] {
        auto list = test::visible_windows(type);
        found = list.empty() ? nullptr : GTK_WIDGET(list.front());
        return found != nullptr;
    });
    return found;
}

}  // namespace

TEST(CompatAlertDialog, WithoutCancelButtonEscapeIsADismissal) {
    auto alert = adopt(corvane_interface_compat_alert_dialog_new("Question"));
    // The list ends with nullptr, and an answer is the position of its label: A is 0, B is 1.
    const char* labels[] = {"A", "B", nullptr};
    corvane_interface_compat_alert_dialog_set_buttons(alert.get(), labels);
    Outcome out;
    corvane_interface_compat_alert_dialog_choose(alert.get(), nullptr, nullptr,
        [](GObject* src, GAsyncResult* res, gpointer data) {
            auto* o = static_cast<Outcome*>(data);
            o->index = corvane_interface_compat_alert_dialog_choose_finish(CORVANE_INTERFACE_COMPAT_ALERT_DIALOG(src), res, &o->error);
            // Set last, because the waiting loop takes it as the sign that index and error are
            // filled in.
            o->done = true;
        }, &out);
    GtkWidget* w = wait_window(ADW_TYPE_MESSAGE_DIALOG);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(test::press_key(w, GDK_KEY_Escape));
    ASSERT_TRUE(test::spin_until([&] { return out.done; }));
    // No cancel button was named, so Escape has no index to report and comes back as -1 with an
    // error.
    EXPECT_EQ(out.index, -1);
    EXPECT_TRUE(g_error_matches(out.error, CORVANE_INTERFACE_COMPAT_DIALOG_ERROR,
                                CORVANE_INTERFACE_COMPAT_DIALOG_ERROR_DISMISSED));
}

TEST(CompatAlertDialog, CancellingTheCallClosesTheAlert) {
    auto alert = adopt(corvane_interface_compat_alert_dialog_new("Question"));
    auto cancellable = adopt(g_cancellable_new());
    Outcome out;
    corvane_interface_compat_alert_dialog_choose(alert.get(), nullptr, cancellable.get(),
        [](GObject* src, GAsyncResult* res, gpointer data) {
            auto* o = static_cast<Outcome*>(data);
            o->index = corvane_interface_compat_alert_dialog_choose_finish(CORVANE_INTERFACE_COMPAT_ALERT_DIALOG(src), res, &o->error);
            o->done = true;
        }, &out);
    // Cancelling only after the window is up makes this cover an alert already on screen.
    ASSERT_NE(wait_window(ADW_TYPE_MESSAGE_DIALOG), nullptr);
    g_cancellable_cancel(cancellable.get());
    ASSERT_TRUE(test::spin_until([&] { return out.done; }));
    // The cancellation is reported in the dialogs' own error domain, not as G_IO_ERROR_CANCELLED.
    EXPECT_TRUE(g_error_matches(out.error, CORVANE_INTERFACE_COMPAT_DIALOG_ERROR,
                                CORVANE_INTERFACE_COMPAT_DIALOG_ERROR_CANCELLED));
    EXPECT_TRUE(test::spin_until([] { return test::visible_windows(ADW_TYPE_MESSAGE_DIALOG).empty(); }));
}

// A question over a window: the answer closes the window at once, as "Stop and close" does, or the
// window is taken down while the question is open and someone still holds the window. Either way the
// question goes before its window and never touches it afterwards (a critical would end the test),
// and an open question is answered as gone unanswered.
TEST(CompatAlertDialog, TheQuestionGoesBeforeItsWindow) {
    for (bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "the answer closes the window" : "the window goes first");
        GtkWidget* parent = adw_window_new();
        gtk_window_present(GTK_WINDOW(parent));
        ASSERT_TRUE(test::spin_until([&] { return gtk_widget_get_mapped(parent); }));
        // Destroying a window drops the toolkit's reference; this extra one keeps the object alive
        // beyond that.
        auto keep = retain(parent);
        auto alert = adopt(corvane_interface_compat_alert_dialog_new("Question"));
        const char* labels[] = {"Cancel", "Stop and close", nullptr};
        corvane_interface_compat_alert_dialog_set_buttons(alert.get(), labels);
        corvane_interface_compat_alert_dialog_set_cancel_button(alert.get(), 0);
        // Carries the result and, in the answered round, the reference to the parent that the
        // callback gives up.
        struct Asked {
            Outcome out;
            Ref<GtkWidget> parent;
        } asked{{}, {}};
        // Moved rather than copied: a reference left in keep would stop the callback from dropping
        // the last one.
        if (answered) asked.parent = std::move(keep);
        corvane_interface_compat_alert_dialog_choose(alert.get(), GTK_WINDOW(parent), nullptr,
            [](GObject* src, GAsyncResult* res, gpointer data) {
                auto* a = static_cast<Asked*>(data);
                a->out.index = corvane_interface_compat_alert_dialog_choose_finish(CORVANE_INTERFACE_COMPAT_ALERT_DIALOG(src), res, &a->out.error);
                a->out.done = true;
                // The window goes with the answer: its last reference is dropped here.
                if (a->parent) gtk_window_destroy(GTK_WINDOW(a->parent.get()));
                a->parent = {};
            }, &asked);
        GtkWidget* w = wait_window(ADW_TYPE_MESSAGE_DIALOG);
        ASSERT_NE(w, nullptr);
        if (answered) {
            // From the main loop, as a click on the button answers and then closes the dialog.
            g_idle_add_once([](gpointer dialog) {
                // The response id is the button's position as text, so "1" is "Stop and close" and
                // gives index 1 below.
                adw_message_dialog_response(ADW_MESSAGE_DIALOG(dialog), "1");
                gtk_window_destroy(GTK_WINDOW(dialog));
            }, w);
            ASSERT_TRUE(test::spin_until([&] { return asked.out.done; }));
            EXPECT_EQ(asked.out.index, 1);
        } else {
            gtk_window_destroy(GTK_WINDOW(parent));
            ASSERT_TRUE(test::spin_until([&] { return asked.out.done; }));
            EXPECT_EQ(asked.out.index, -1);
            // Losing the parent is reported as FAILED, which callers can tell from the user's own
            // dismissal.
            EXPECT_TRUE(g_error_matches(asked.out.error, CORVANE_INTERFACE_COMPAT_DIALOG_ERROR,
                                        CORVANE_INTERFACE_COMPAT_DIALOG_ERROR_FAILED));
            // Released only after the answer has arrived, so the destroyed window still exists as
            // an object while the question is taken down.
            keep = {};
        }
        EXPECT_TRUE(test::spin_until([] { return test::visible_windows(ADW_TYPE_MESSAGE_DIALOG).empty(); }));
        // Lets late idle work and timeouts run, so that a delayed touch of the dead window shows
        // up in this round.
        test::spin_for(50);
    }
}

// The file chooser dialog and gtk_dialog_response are deprecated in GTK 4, and this test needs
// both to find and answer the window.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
TEST(CompatFileDialog, SaveGivesTheChosenFileAndCancelIsADismissal) {
    test::TempDir dir;
    auto dialog = adopt(corvane_interface_compat_file_dialog_new());
    corvane_interface_compat_file_dialog_set_title(dialog.get(), "Save script");
    auto folder = adopt(g_file_new_for_path(dir.path().c_str()));
    corvane_interface_compat_file_dialog_set_initial_folder(dialog.get(), folder.get());
    corvane_interface_compat_file_dialog_set_initial_name(dialog.get(), "out.sql");
    auto filters = adopt(g_list_store_new(GTK_TYPE_FILE_FILTER));
    auto sql = adopt(gtk_file_filter_new());
    gtk_file_filter_set_name(sql.get(), "SQL");
    gtk_file_filter_add_pattern(sql.get(), "*.sql");
    // The list store takes its own reference, so sql stays valid for the pointer comparison
    // further down.
    g_list_store_append(filters.get(), sql.get());
    corvane_interface_compat_file_dialog_set_filters(dialog.get(), G_LIST_MODEL(filters.get()));
    corvane_interface_compat_file_dialog_set_default_filter(dialog.get(), sql.get());

    // Shared by both rounds. It captures nothing, which lets it convert to the plain C callback
    // type.
    auto done = [](GObject* src, GAsyncResult* res, gpointer data) {
        auto* o = static_cast<Outcome*>(data);
        o->file = corvane_interface_compat_file_dialog_save_finish(CORVANE_INTERFACE_COMPAT_FILE_DIALOG(src), res, &o->error);
        o->done = true;
    };
    {
        Outcome out;
        corvane_interface_compat_file_dialog_save(dialog.get(), nullptr, nullptr, done, &out);
        GtkWidget* w = wait_window(GTK_TYPE_FILE_CHOOSER_DIALOG);
        ASSERT_NE(w, nullptr);
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(w)), "Save script");
        EXPECT_EQ(gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(w)), sql.get());
        // The chooser takes the answer once it has loaded its folder; ask until it does.
        for (int i = 0; i < 25 && !out.done; i++) {
            // Once the answer is accepted the dialog may be gone and w would dangle, so it is used
            // only while a chooser is still visible. With 25 tries of 200 ms the wait is about
            // five seconds at most.
            if (!test::visible_windows(GTK_TYPE_FILE_CHOOSER_DIALOG).empty())
                gtk_dialog_response(GTK_DIALOG(w), GTK_RESPONSE_ACCEPT);
            test::spin_until([&] { return out.done; }, 200);
        }
        ASSERT_TRUE(out.done);
        ASSERT_EQ(out.error, nullptr);
        ASSERT_NE(out.file, nullptr);
        // g_file_get_path returns a newly allocated string, which CString takes over.
        CString path(g_file_get_path(out.file));
        EXPECT_EQ(std::string(path.get()), dir.file("out.sql"));
    }
    {
        // A second save on the same dialog object, with a fresh record so that nothing from the
        // first round can pass for its result.
        Outcome out;
        corvane_interface_compat_file_dialog_save(dialog.get(), nullptr, nullptr, done, &out);
        GtkWidget* w = wait_window(GTK_TYPE_FILE_CHOOSER_DIALOG);
        ASSERT_NE(w, nullptr);
        gtk_dialog_response(GTK_DIALOG(w), GTK_RESPONSE_CANCEL);
        ASSERT_TRUE(test::spin_until([&] { return out.done; }));
        EXPECT_EQ(out.file, nullptr);
        EXPECT_TRUE(g_error_matches(out.error, CORVANE_INTERFACE_COMPAT_DIALOG_ERROR,
                                    CORVANE_INTERFACE_COMPAT_DIALOG_ERROR_DISMISSED));
    }
    EXPECT_TRUE(test::spin_until([] { return test::visible_windows(GTK_TYPE_FILE_CHOOSER_DIALOG).empty(); }));
}
G_GNUC_END_IGNORE_DEPRECATIONS

TEST(CompatShims, CalendarPartsAreSetOneByOne) {
    auto* calendar = GTK_CALENDAR(gtk_calendar_new());
    g_object_ref_sink(calendar);
    GDateTime* start = g_date_time_new_local(2024, 1, 31, 0, 0, 0);
    gtk_calendar_select_day(calendar, start);
    g_date_time_unref(start);
    corvane_interface_compat_calendar_set_month(calendar, 1);  // February: the 31st becomes the 29th
    corvane_interface_compat_calendar_set_year(calendar, 2023);  // and then the 28th
    corvane_interface_compat_calendar_set_day(calendar, 3);
    GDateTime* got = gtk_calendar_get_date(calendar);
    EXPECT_EQ(g_date_time_get_year(got), 2023);
    // The helper counts months from 0 and GDateTime from 1, so the 1 set above reads back as 2.
    EXPECT_EQ(g_date_time_get_month(got), 2);
    EXPECT_EQ(g_date_time_get_day_of_month(got), 3);
    g_date_time_unref(got);
    corvane_interface_compat_calendar_set_month(calendar, 12);  // no such month: nothing changes
    got = gtk_calendar_get_date(calendar);
    EXPECT_EQ(g_date_time_get_month(got), 2);
    g_date_time_unref(got);
    g_object_unref(calendar);
}

// Loads CSS from a string and reads the computed colour back from a label that is never shown.
TEST(CompatShims, CssFromStringReachesTheWidget) {
    auto provider = adopt(gtk_css_provider_new());
    corvane_interface_compat_css_provider_load_from_string(provider.get(), "label { color: rgb(255, 0, 0); }");
    GtkWidget* label = gtk_label_new("x");
    g_object_ref_sink(label);
    // The highest possible priority keeps the theme or user styles from overriding the colour.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_style_context_add_provider(gtk_widget_get_style_context(label), GTK_STYLE_PROVIDER(provider.get()), G_MAXUINT);
    GdkRGBA color;
    gtk_style_context_get_color(gtk_widget_get_style_context(label), &color);
    G_GNUC_END_IGNORE_DEPRECATIONS
    EXPECT_FLOAT_EQ(color.red, 1.0f);
    // Red alone would also be 1.0 for white text; green at 0 shows that the rule was applied.
    EXPECT_FLOAT_EQ(color.green, 0.0f);
    g_object_unref(label);
}
