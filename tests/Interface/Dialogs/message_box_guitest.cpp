/*
 * Drives the message boxes and the two small template dialogs as a user would and checks the
 * answer each way of leaving them delivers. The asynchronous questions follow one path: ask, wait
 * for the alert to be mapped, act on it, turn the main loop until the callback has written its
 * answer, then wait until the alert is gone. That last wait matters, because alerts are found by
 * type among the visible windows and a leftover one would be taken for the next. The template
 * dialogs are built directly and looked at without such waiting.
 */
#include <gtest/gtest.h>
#include <adwaita.h>
#include <functional>
#include <string>
#include <vector>

#include "Common/ref.hpp"
#include "Interface/Dialogs/confirm_dialog.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;

namespace {

// Turns the main loop until the first visible message dialog is mapped, since the asking functions
// may show it later than their return. When the wait runs out, the result is what the last look
// found, which can be null, so callers check it.
GtkWidget* wait_alert() {
    GtkWidget* found = nullptr;
    test::spin_until([&] {
        auto list = test::visible_windows(ADW_TYPE_MESSAGE_DIALOG);
        found = list.empty() ? nullptr : GTK_WIDGET(list.front());
        return found && gtk_widget_get_mapped(found);
    });
    return found;
}

// Waits for the closed alert to leave the list of visible windows. Without this, wait_alert in the
// next round could return the old window.
bool no_alert_left() {
    return test::spin_until([] { return test::visible_windows(ADW_TYPE_MESSAGE_DIALOG).empty(); });
}

// Asks with `labels` anchored on `anchor`, answers through `act` and returns the index delivered.
int answer_confirm(GtkWidget* anchor, const std::vector<std::string>& labels,
                   const std::function<void(GtkWidget*)>& act) {
    // The start value lies outside the answers expected here, 0 to 2, so a change away from -100
    // shows that the callback has run.
    int answer = -100;
    {
        // The caller's list goes away right after the call.
        std::vector<gchar*> copy;
        for (auto& l : labels) copy.push_back(g_strdup(l.c_str()));
        corvane_interface_dialogs_message_box_ask_confirm(anchor, "Save changes?", "The worksheet was modified.",
            copy.data(), gint(copy.size()),
            [](GObject*, GAsyncResult* res, gpointer data) {
                *static_cast<int*>(data) = corvane_interface_dialogs_message_box_ask_confirm_finish(res);
            }, &answer);
        // The labels are freed before the main loop turns again. A dialog that kept the caller's
        // pointers would show freed text, which the button lookups below would notice.
        for (auto* c : copy) g_free(c);
    }
    // The alert is awaited only after the labels are gone, so that showing it cannot depend on
    // them.
    GtkWidget* alert = wait_alert();
    EXPECT_NE(alert, nullptr);
    if (!alert) return -100;
    EXPECT_STREQ(adw_message_dialog_get_body(ADW_MESSAGE_DIALOG(alert)), "The worksheet was modified.");
    for (auto& l : labels) EXPECT_NE(test::find_button(alert, l), nullptr) << l;
    act(alert);
    // The callback writes into a local variable, so the function must not return before the answer
    // has arrived.
    EXPECT_TRUE(test::spin_until([&] { return answer != -100; }));
    EXPECT_TRUE(no_alert_left());
    return answer;
}

// A presented window with one button in it, for questions that need a widget to start from.
// Destroying the window in the destructor takes the button with it, so the pointers are valid only
// while the Anchor lives.
struct Anchor {
    GtkWidget* window = gtk_window_new();
    GtkWidget* button = gtk_button_new_with_label("anchor");
    Anchor() {
        gtk_window_set_child(GTK_WINDOW(window), button);
        gtk_window_present(GTK_WINDOW(window));
    }
    ~Anchor() { gtk_window_destroy(GTK_WINDOW(window)); }
};

}  // namespace

// The answer is the position in the label list: "Save" stands third in Cancel, Don't save, Save
// and gives 2. Escape and closing the window count as the first label, so callers have to put the
// harmless choice first.
TEST(MessageBox, ConfirmAnswersByIndex) {
    Anchor anchor;
    const std::vector<std::string> labels{"Cancel", "Don't save", "Save"};
    struct Case { const char* what; std::function<void(GtkWidget*)> act; int expected; };
    const std::vector<Case> cases{
        {"escape", [](GtkWidget* a) { EXPECT_TRUE(test::press_key(a, GDK_KEY_Escape)); }, 0},
        {"close", [](GtkWidget* a) { gtk_window_close(GTK_WINDOW(a)); }, 0},
        {"first", [](GtkWidget* a) { g_signal_emit_by_name(test::find_button(a, "Cancel"), "clicked"); }, 0},
        {"second", [](GtkWidget* a) { g_signal_emit_by_name(test::find_button(a, "Don't save"), "clicked"); }, 1},
        {"third", [](GtkWidget* a) { g_signal_emit_by_name(test::find_button(a, "Save"), "clicked"); }, 2},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(answer_confirm(anchor.button, labels, c.act), c.expected);
    }
}

// The question is asked on a button, yet the alert must be transient for the window that holds it,
// so the widget's root is looked up. The label that follows has no root window and covers the
// other branch.
TEST(MessageBox, ConfirmIsAnchoredToTheRootWindow) {
    Anchor anchor;
    answer_confirm(anchor.button, {"No", "Yes"}, [&](GtkWidget* a) {
        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(a)), GTK_WINDOW(anchor.window));
        gtk_window_close(GTK_WINDOW(a));
    });
    // A widget in no window still gets its question, without a parent.
    auto loose = retain(gtk_label_new("loose"));
    g_object_ref_sink(loose.get());
    EXPECT_EQ(answer_confirm(loose.get(), {"No", "Yes"}, [](GtkWidget* a) {
        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(a)), nullptr);
        g_signal_emit_by_name(test::find_button(a, "Yes"), "clicked");
    }), 1);
}

// Here the answer is yes or no instead of an index: 1 for the OK button, 0 for each other way out.
// The strict comparison also catches an answer of -1 for a dismissed window.
TEST(MessageBox, ProceedAnswersOneOnlyForOk) {
    Anchor anchor;
    struct Case { const char* what; std::function<void(GtkWidget*)> act; int expected; };
    const std::vector<Case> cases{
        {"escape", [](GtkWidget* a) { EXPECT_TRUE(test::press_key(a, GDK_KEY_Escape)); }, 0},
        {"close", [](GtkWidget* a) { gtk_window_close(GTK_WINDOW(a)); }, 0},
        {"cancel", [](GtkWidget* a) { g_signal_emit_by_name(test::find_button(a, "Cancel"), "clicked"); }, 0},
        {"ok", [](GtkWidget* a) { g_signal_emit_by_name(test::find_button(a, "OK"), "clicked"); }, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        int answer = -100;
        corvane_interface_dialogs_message_box_ask_proceed(anchor.window, "Drop table?", "Cancel", "OK",
            [](GObject*, GAsyncResult* res, gpointer data) {
                *static_cast<int*>(data) = corvane_interface_dialogs_message_box_ask_proceed_finish(res);
            }, &answer);
        GtkWidget* alert = wait_alert();
        // ASSERT leaves the test here, since acting on a null alert below would crash instead of
        // reporting the case.
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(alert)), GTK_WINDOW(anchor.window));
        c.act(alert);
        EXPECT_TRUE(test::spin_until([&] { return answer != -100; }));
        EXPECT_EQ(answer, c.expected);
        EXPECT_TRUE(no_alert_left());
    }
}

// The C++ form hands the answer to a function once, also when the window goes away unanswered, and
// asks without a parent window when it has no widget to anchor on.
TEST(MessageBox, QuestionsAnswerTheirFunctionOnce) {
    // The window is declared before the loop so that it outlives each question anchored on its
    // button.
    Anchor anchor;
    struct Case {
        const char* what;
        GtkWidget* anchor;
        const char* press;  // a button label, "close" (the window's close) or "destroy" (gone unanswered)
        int expected;
    };
    const Case cases[] = {
        {"close", anchor.button, "close", 0},
        {"save", anchor.button, "Save", 2},
        {"without window", nullptr, "Don't save", 1},
        {"destroyed", anchor.button, "destroy", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A list instead of a single number, so that a second call to the function shows up as a
        // second entry.
        std::vector<int> answers;
        corvane::ui::ask_confirm(c.anchor, "Save changes?", "Unsaved work.", {"Cancel", "Don't save", "Save"},
                                 [&answers](int answer) { answers.push_back(answer); });
        GtkWidget* alert = wait_alert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(alert)), c.anchor ? GTK_WINDOW(anchor.window) : nullptr);
        EXPECT_STREQ(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(alert)), "Save changes?");
        if (g_str_equal(c.press, "close")) {
            // Closing passes through the window's close request and gives the answer of the first
            // label, 0. Destroying in the next branch skips that request, and the function then
            // gets -1, which no label can produce.
            gtk_window_close(GTK_WINDOW(alert));
        } else if (g_str_equal(c.press, "destroy")) {
            gtk_window_destroy(GTK_WINDOW(alert));
        } else {
            GtkWidget* button = test::find_button(alert, c.press);
            ASSERT_NE(button, nullptr);
            g_signal_emit_by_name(button, "clicked");
        }
        EXPECT_TRUE(test::spin_until([&] { return !answers.empty(); }));
        // Waiting for the first answer alone would miss a repeated one. The loop turns a little
        // longer, so a second call would make the list {2, 2} instead of {2}.
        test::spin_for(20);
        EXPECT_EQ(answers, std::vector<int>{c.expected});
        EXPECT_TRUE(no_alert_left());
    }
}

// Heading and body hold printf directives on purpose. If a text were passed on as a format string,
// "%s" and "%d" would read arguments that were never given; the comparison demands them unchanged.
TEST(MessageBox, NotesShowTheTextAsItStands) {
    Anchor anchor;
    using Note = void (*)(GtkWidget*, const gchar*, const gchar*);
    for (Note note : {corvane_interface_dialogs_message_box_error, corvane_interface_dialogs_message_box_warning,
                      corvane_interface_dialogs_message_box_information}) {
        note(anchor.button, "50%s done %d", "detail %s");
        GtkWidget* alert = wait_alert();
        ASSERT_NE(alert, nullptr);
        EXPECT_STREQ(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(alert)), "50%s done %d");
        EXPECT_STREQ(adw_message_dialog_get_body(ADW_MESSAGE_DIALOG(alert)), "detail %s");
        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(alert)), GTK_WINDOW(anchor.window));
        // Escape has to dismiss a note as well, and the wait after it keeps the three kinds from
        // being mixed up.
        EXPECT_TRUE(test::press_key(alert, GDK_KEY_Escape));
        EXPECT_TRUE(no_alert_left());
    }
}

// The dialog is never presented; the template's properties and children exist as soon as it is
// constructed. Since nobody closes it, the test destroys it itself.
TEST(ConfirmDialog, BuildsFromItsTemplate) {
    auto* dialog = corvane_interface_dialogs_confirm_dialog_new();
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
    EXPECT_FALSE(gtk_window_get_deletable(GTK_WINDOW(dialog)));
    for (const char* label : {"_Cancel", "_No", "_Yes"}) EXPECT_NE(test::find_button(GTK_WIDGET(dialog), label), nullptr);
    GtkWidget* hint = test::find_widget(GTK_WIDGET(dialog), [](GtkWidget* w) { return GTK_IS_LABEL(w); });
    ASSERT_NE(hint, nullptr);
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(hint)), "SQL view name");
    EXPECT_TRUE(gtk_widget_has_css_class(hint, "title-2"));
    gtk_window_destroy(GTK_WINDOW(dialog));
}

#include "Interface/Dialogs/input_dialog.hpp"

// Ok passes the text on unchanged: the empty string is still a response and the blanks around
// "view one" stay. Checking for blank or untrimmed names is therefore left to whoever handles the
// signal.
TEST(InputDialog, OkEmitsTheTextAsTypedAndCancelEmitsNothing) {
    struct Case { const char* typed; bool ok; };
    for (auto c : {Case{"", true}, Case{"  view one  ", true}, Case{"ignored", false}}) {
        auto* dialog = corvane_interface_dialogs_input_dialog_new();
        corvane_interface_dialogs_input_dialog_initialize(dialog, "View name", "Input view name here", "v1");
        GtkWidget* entry = test::find_widget(GTK_WIDGET(dialog), [](GtkWidget* w) { return GTK_IS_ENTRY(w); });
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(entry)), "v1");
        EXPECT_STREQ(gtk_entry_get_placeholder_text(GTK_ENTRY(entry)), "Input view name here");
        gtk_window_present(GTK_WINDOW(dialog));
        // Replaces the initial "v1", so a response that still carried the initial text would fail
        // the comparison.
        gtk_editable_set_text(GTK_EDITABLE(entry), c.typed);

        std::vector<std::string> responses;
        g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkWindow*, const char* text, std::vector<std::string>* r) {
            r->push_back(text);
        }), &responses);
        bool destroyed = false;
        g_signal_connect_swapped(dialog, "destroy", G_CALLBACK(+[](bool* d) { *d = true; }), &destroyed);
        g_signal_emit_by_name(test::find_button(GTK_WIDGET(dialog), c.ok ? "_Ok" : "_Cancel"), "clicked");
        // Checked without turning the main loop: both buttons must destroy the window within the
        // click itself.
        EXPECT_TRUE(destroyed);
        // Comparing the whole list also rules out a response sent twice.
        if (c.ok) EXPECT_EQ(responses, std::vector<std::string>{c.typed});
        else EXPECT_TRUE(responses.empty());
    }
}
