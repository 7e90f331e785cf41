// The shell's calls into the shared dialogs and helpers: questions, notes, the text input, the file
// chooser, action activation and the resource copy, as the start page and the workbench use them.
#include <gtest/gtest.h>
#include <adwaita.h>
#include <string>
#include <vector>

#include "Brennic/Contracts/Cipher/iasymmetric_cipher.hpp"
#include "Brennic/Supports/Cipher/open_ssl_asymmetric_cipher.hpp"
#include "Interface/Dialogs/input_dialog.hpp"
#include "Interface/Shell/facades.hpp"
#include "Interface/Helpers/action_helper.hpp"
#include "Interface/Shell/shell_services.hpp"
#include "tests/Interface/Starter/starter_support.hpp"
#include "tests/Interface/log_probe.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// A shown toplevel of that type, or NULL.
GtkWidget* mapped_window(GType type) {
    // The list is GTK's own live list of toplevels and is not owned here, but each item fetched
    // from it comes with a new reference, which `w` drops at the end of its turn. The returned
    // pointer is therefore borrowed: it is good only while the window itself lives, and callers
    // must not unref it.
    GListModel* all = gtk_window_get_toplevels();
    for (guint i = 0; i < g_list_model_get_n_items(all); i++) {
        auto w = adopt(GTK_WIDGET(g_list_model_get_item(all, i)));
        // The type check also accepts subclasses, and a window that exists but is not yet mapped
        // is passed over, so a dialog counts only once it is really shown.
        if (G_TYPE_CHECK_INSTANCE_TYPE(w.get(), type) && gtk_widget_get_mapped(w.get())) return w.get();
    }
    return nullptr;
}

GtkWidget* wait_window(GType type) {
    GtkWidget* found = nullptr;
    // The outcome of the wait is carried in `found` alone: if no such window turns up in time it
    // stays null, which is why callers assert on the result before using it.
    spin_until([&] { return (found = mapped_window(type)) != nullptr; });
    return found;
}

// Searches depth first, testing a widget before its children, and gives the first match. The
// comparison is exact, so a mnemonic underscore is part of the label ("_Ok", not "Ok").
// gtk_button_get_label gives null for a button without a text label, hence str_or before
// comparing.
GtkWidget* button_labelled(GtkWidget* root, const std::string& label) {
    if (GTK_IS_BUTTON(root) && label == str_or(gtk_button_get_label(GTK_BUTTON(root)))) return root;
    for (GtkWidget* c = gtk_widget_get_first_child(root); c; c = gtk_widget_get_next_sibling(c))
        if (GtkWidget* w = button_labelled(c, label)) return w;
    return nullptr;
}

// A presented toplevel with a button inside, so tests can pass a nested widget as anchor and
// expect the dialog to find the window around it. The window owns the button once it is its child;
// GTK keeps a toplevel alive until it is destroyed, so the destructor has to do that explicitly.
struct Window {
    GtkWidget* window = gtk_window_new();
    GtkWidget* button = gtk_button_new_with_label("anchor");
    Window() {
        gtk_window_set_child(GTK_WINDOW(window), button);
        gtk_window_present(GTK_WINDOW(window));
    }
    ~Window() { gtk_window_destroy(GTK_WINDOW(window)); }
};

}  // namespace

TEST(ShellServices, QuestionsAnswerOnceWithTheSafeAnswerFirst) {
    Window anchored;
    struct Case {
        const char* what;
        bool proceed;
        GtkWidget* anchor;
        const char* press;  // a button label, "close" (Escape or the window's close), or "destroy" (gone unanswered)
        // The index of the button in the order the labels are passed, so "Save" in {"Cancel",
        // "Don't save", "Save"} is 2. Closing counts as the first button, 0, and a dialog
        // destroyed without an answer reports -1.
        int expected;
    };
    const Case cases[] = {
        {"confirm close", false, anchored.button, "close", 0},
        {"confirm save", false, anchored.button, "Save", 2},
        {"confirm without window", false, nullptr, "Don't save", 1},
        {"confirm destroyed", false, anchored.button, "destroy", -1},
        {"proceed close", true, anchored.button, "close", 0},
        {"proceed ok", true, nullptr, "OK", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Answers are collected in a list rather than a single variable so that a callback that
        // runs twice shows up as a second element.
        std::vector<int> answers;
        auto done = [&answers](int answer) { answers.push_back(answer); };
        if (c.proceed)
            shell::ask_proceed(c.anchor, "Go on?", "Cancel", "OK", done);
        else
            shell::ask_confirm(c.anchor, "Save changes?", "Unsaved work.", {"Cancel", "Don't save", "Save"}, done);
        GtkWidget* alert = wait_window(ADW_TYPE_MESSAGE_DIALOG);
        ASSERT_NE(alert, nullptr);
        // The anchor is a button, yet the parent must be the window holding it. With a null anchor
        // no parent is expected, although `anchored` is open the whole time.
        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(alert)), c.anchor ? GTK_WINDOW(anchored.window) : nullptr);
        EXPECT_STREQ(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(alert)), c.proceed ? "Go on?" : "Save changes?");
        if (g_str_equal(c.press, "close")) {
            // A close request goes through the dialog's own close handling and so yields a
            // response, while gtk_window_destroy below skips that and tears the window down
            // directly. The two paths must give different answers, 0 and -1.
            gtk_window_close(GTK_WINDOW(alert));
        } else if (g_str_equal(c.press, "destroy")) {
            gtk_window_destroy(GTK_WINDOW(alert));
        } else {
            GtkWidget* button = button_labelled(alert, c.press);
            ASSERT_NE(button, nullptr);
            g_signal_emit_by_name(button, "clicked");
        }
        EXPECT_TRUE(spin_until([&] { return !answers.empty(); }));
        // The wait above ends at the first answer; the loop runs on a little longer so that a
        // wrongly repeated one has time to arrive before the count is checked.
        spin_for(20);
        EXPECT_EQ(answers, std::vector<int>{c.expected});
        // The next case looks for a dialog by type alone, so the old one has to be gone first or
        // wait_window could return it again.
        EXPECT_TRUE(spin_until([] { return mapped_window(ADW_TYPE_MESSAGE_DIALOG) == nullptr; }));
    }
}

TEST(ShellServices, NotesShowOnTheAnchorsWindowAndErrorsAreLogged) {
    Window anchored;
    // The probe has to exist before the message is raised, since the log entry is checked
    // afterwards.
    MainLogProbe log;
    // The "%s" in the text is deliberate input: heading and log must both show it unchanged, which
    // fails if the message is ever used as a format string.
    shell::message_error(anchored.button, "Failed: 50%s", nullptr);
    GtkWidget* alert = wait_window(ADW_TYPE_MESSAGE_DIALOG);
    ASSERT_NE(alert, nullptr);
    EXPECT_STREQ(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(alert)), "Failed: 50%s");
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(alert)), GTK_WINDOW(anchored.window));
    EXPECT_TRUE(log.has("Failed: 50%s"));
    // Removed before the second note, because wait_window would otherwise find this dialog instead
    // of the new one.
    gtk_window_destroy(GTK_WINDOW(alert));
    // With no window anywhere the note still shows, without a parent.
    shell::message_information(nullptr, "Nothing to anchor", "detail");
    alert = wait_window(ADW_TYPE_MESSAGE_DIALOG);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(alert)), nullptr);
    EXPECT_STREQ(adw_message_dialog_get_body(ADW_MESSAGE_DIALOG(alert)), "detail");
    gtk_window_destroy(GTK_WINDOW(alert));
}

TEST(ShellServices, AskTextPassesTheTextOnOkOnly) {
    Window parent;
    struct Case { const char* typed; bool ok; };
    // Spaces must arrive untrimmed, an empty text confirmed with OK is still passed on, and a
    // cancelled text must not reach the callback.
    for (auto c : {Case{"  spaced  ", true}, Case{"", true}, Case{"dropped", false}}) {
        SCOPED_TRACE(c.typed);
        // A list tells an empty answer from no answer: OK on "" gives one empty string, Cancel
        // gives an empty list.
        std::vector<std::string> got;
        GtkWindow* window = shell::ask_text(GTK_WINDOW(parent.window), "Rename - Corvane", "Group name",
                                            "Input new group name here", "G1", [&got](const char* text) { got.emplace_back(text); });
        ASSERT_TRUE(CORVANE_INTERFACE_DIALOGS_IS_INPUT_DIALOG(window));
        EXPECT_STREQ(gtk_window_get_title(window), "Rename - Corvane");
        EXPECT_EQ(gtk_window_get_transient_for(window), GTK_WINDOW(parent.window));
        auto* entry = GTK_ENTRY(template_child(window, CORVANE_INTERFACE_DIALOGS_TYPE_INPUT_DIALOG, "entry_user_text"));
        auto* hint = GTK_LABEL(template_child(window, CORVANE_INTERFACE_DIALOGS_TYPE_INPUT_DIALOG, "label_hint_text"));
        EXPECT_STREQ(gtk_label_get_text(hint), "Group name");
        EXPECT_STREQ(gtk_entry_get_placeholder_text(entry), "Input new group name here");
        EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(entry)), "G1");
        gtk_editable_set_text(GTK_EDITABLE(entry), c.typed);
        bool closed = false;
        // The swapped connection hands `&closed` to the handler as its first argument, and the
        // unary plus turns the lambda into the plain function pointer that G_CALLBACK can cast.
        g_signal_connect_swapped(window, "destroy", G_CALLBACK(+[](bool* d) { *d = true; }), &closed);
        g_signal_emit_by_name(button_labelled(GTK_WIDGET(window), c.ok ? "_Ok" : "_Cancel"), "clicked");
        // There is no spinning between the click and this check, so the dialog must call back and
        // destroy itself within the click handler. The window and its entry must not be touched
        // from here on.
        EXPECT_TRUE(closed);
        EXPECT_EQ(got, c.ok ? std::vector<std::string>{c.typed} : std::vector<std::string>{});
    }
}

// The test drives GtkFileChooserDialog and gtk_dialog_response directly, which GTK marks as
// deprecated; the matching end macro restores the warnings after the test.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
TEST(ShellServices, ChooseFileStartsInDocumentsAndTellsADismissalAsCancelled) {
    auto filters = adopt(g_list_store_new(GTK_TYPE_FILE_FILTER));
    for (const char* pattern : {"*.db", "*"}) {
        auto filter = adopt(gtk_file_filter_new());
        gtk_file_filter_add_pattern(filter.get(), pattern);
        gtk_file_filter_set_name(filter.get(), pattern);
        g_list_store_append(filters.get(), filter.get());
    }
    // g_list_model_get_item returns a reference of its own, so it is adopted. This is the "*.db"
    // filter, which the chooser is expected to preselect as the first in the list.
    auto first = adopt(static_cast<GtkFileFilter*>(g_list_model_get_item(G_LIST_MODEL(filters.get()), 0)));
    const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    // g_get_user_special_dir gives null when no documents folder is configured; the home folder is
    // then the expected start.
    std::string folder = documents ? documents : g_get_home_dir();
    // The folder may not exist yet on a fresh account, and the chooser is checked against it
    // below. An existing folder is left as it is.
    g_mkdir_with_parents(folder.c_str(), 0700);

    // A domain of 0 means that no error was reported, as no registered error domain has that
    // value.
    struct Outcome { bool done = false; std::string path; GQuark domain = 0; int code = 0; };
    // The callback writes into `out` by reference after this lambda has returned, so each
    // `Outcome` must outlive its dialog's answer.
    auto choose = [&](bool save, Outcome& out) {
        shell::choose_file(nullptr, save, "Pick a database", "Use", G_LIST_MODEL(filters.get()), [&out](GFile* file, GError* error) {
            out.done = true;
            if (file) out.path = CString(g_file_get_path(file)).get();
            // The comma operator keeps both assignments under the one `if`; a semicolon in its
            // place would read `error->code` through a null pointer on success.
            if (error) out.domain = error->domain, out.code = error->code;
        });
        return wait_window(GTK_TYPE_FILE_CHOOSER_DIALOG);
    };
    {
        Outcome out;
        GtkWidget* chooser = choose(false, out);
        ASSERT_NE(chooser, nullptr);
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(chooser)), "Pick a database");
        EXPECT_EQ(gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(chooser)), first.get());
        Ref<GFile> current;
        // The current folder can still be null just after the dialog is shown, so it is polled
        // until there is one.
        spin_until([&] { return bool(current = adopt(gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(chooser)))); }, 2000);
        ASSERT_TRUE(current);
        EXPECT_EQ(std::string(CString(g_file_get_path(current.get())).get()), folder);
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
        ASSERT_TRUE(spin_until([&] { return out.done; }));
        // A dismissal still calls back, with no file and G_IO_ERROR_CANCELLED, so callers can tell
        // it from a real failure.
        EXPECT_TRUE(out.path.empty());
        EXPECT_EQ(out.domain, G_IO_ERROR);
        EXPECT_EQ(out.code, G_IO_ERROR_CANCELLED);
    }
    {
        Outcome out;
        GtkWidget* chooser = choose(true, out);
        ASSERT_NE(chooser, nullptr);
        gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), "new.db");
        // The chooser takes the answer once it has loaded its folder; ask until it does.
        for (int i = 0; i < 25 && !out.done; i++) {
            if (gtk_widget_get_visible(chooser)) gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
            spin_until([&] { return out.done; }, 200);
        }
        ASSERT_TRUE(out.done);
        EXPECT_EQ(out.domain, 0u);
        // The chosen file is only named, not created: the path is the start folder joined with the
        // typed name.
        EXPECT_EQ(out.path, folder + "/new.db");
    }
    EXPECT_TRUE(spin_until([] { return mapped_window(GTK_TYPE_FILE_CHOOSER_DIALOG) == nullptr; }));
}
G_GNUC_END_IGNORE_DEPRECATIONS

TEST(ShellServices, SaveResourceToFileReportsAFailedCopy) {
    TempDir dir;
    const char* resource = "/org/gnome/Corvane/styles/stylesheet.css";
    Error error;
    ASSERT_TRUE(shell::save_resource_to_file(resource, dir.file("copy.css").c_str(), error.out()));
    EXPECT_FALSE(error);
    auto bytes = Bytes(g_resources_lookup_data(resource, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
    gsize size = 0;
    auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
    // The length is passed explicitly because resource data is raw bytes, and a zero byte would
    // otherwise cut the comparison short.
    EXPECT_EQ(read_file(dir.file("copy.css")), std::string(data, size));

    EXPECT_FALSE(shell::save_resource_to_file("/org/gnome/Corvane/styles/missing.css", dir.file("none.css").c_str(), error.out()));
    ASSERT_TRUE(error);
    // The caller sees a general G_IO_ERROR_FAILED for a missing resource, not GLib's own resource
    // error domain.
    EXPECT_TRUE(g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_FAILED));
    // A failed copy must not leave an empty target behind.
    EXPECT_FALSE(g_file_test(dir.file("none.css").c_str(), G_FILE_TEST_EXISTS));
}

TEST(ShellServices, ActionsAreReachedThroughTheMainWindow) {
    Activated a;
    MainLogProbe log;
    GActionGroup* starter = corvane_interface_helpers_action_helper_lookup_group("starter");
    ASSERT_NE(starter, nullptr);
    // The action is switched off without a widget and on again with one; both calls must reach the
    // same "starter" group, whose state is read directly.
    shell::update_action(nullptr, "starter", "rename", false);
    EXPECT_FALSE(g_action_group_get_action_enabled(starter, "rename"));
    shell::update_action(GTK_WIDGET(a.window), "starter", "rename", true);
    EXPECT_TRUE(g_action_group_get_action_enabled(starter, "rename"));

    // With a string parameter: a new group is asked for.
    EXPECT_TRUE(shell::activate_action(nullptr, "starter", "new", "group"));
    EXPECT_TRUE(spin_until([&] { return a.titled("New - Corvane") != nullptr; }));
    // An unknown action is reported by the return value and also by a log line naming group and
    // action.
    EXPECT_FALSE(shell::activate_action(GTK_WIDGET(a.starter()), "starter", "no-such-action", nullptr));
    EXPECT_TRUE(log.has("Failed to activate action: starter.no-such-action"));
}

// Start-up registers the asymmetric cipher: the exported lookup gives the shared instance, and it
// seals and opens with the key pair it keeps in the profile folder.
TEST(ShellServices, PubkeyLookupGivesTheAsymmetricCipherOfTheProfile) {
    TempDir dir;
    corvane::shell::register_services();
    // The folder is set before the first encryption, so the key pair is written to the temporary
    // directory, where its file is looked for at the end.
    corvane::shell::set_key_folder(dir.path().c_str());
    auto pubkey = adopt(corvane_interface_facades_pubkey());
    ASSERT_TRUE(pubkey);
    ASSERT_TRUE(G_TYPE_CHECK_INSTANCE_TYPE(pubkey.get(), CORVANE_BRENNIC_CONTRACTS_CIPHER_TYPE_IASYMMETRIC_CIPHER));
    // Both lookups must give the same object; each result is adopted, so each releases its own
    // reference.
    auto again = adopt(corvane_interface_facades_pubkey());
    EXPECT_EQ(again.get(), pubkey.get());
    auto* cipher = CORVANE_BRENNIC_CONTRACTS_CIPHER_IASYMMETRIC_CIPHER(pubkey.get());
    const std::string text = "sealed for the user";
    Bytes plain(g_bytes_new(text.data(), text.size()));
    GError* error = nullptr;
    Bytes sealed(corvane_brennic_contracts_cipher_iasymmetric_cipher_encrypt(cipher, plain.get(), &error));
    // Asserting here also keeps `error` null for the decrypt call, as a GError that is already set
    // must not be passed on to another call.
    ASSERT_TRUE(sealed) << (error ? error->message : "");
    Bytes opened(corvane_brennic_contracts_cipher_iasymmetric_cipher_decrypt(cipher, sealed.get(), &error));
    ASSERT_TRUE(opened) << (error ? error->message : "");
    EXPECT_TRUE(g_bytes_equal(opened.get(), plain.get()));
    EXPECT_TRUE(g_file_test(dir.file(CORVANE_BRENNIC_SUPPORTS_CIPHER_KEY_PAIR_FILE_NAME).c_str(), G_FILE_TEST_EXISTS));
    corvane::shell::set_key_folder("");
}
