// The connection dialog's form: default names, port reading, combos, the local page's key and
// attached databases, and saving.
#include <gtest/gtest.h>
#include <glib/gstdio.h>

#include "Brennic/Helpers/password_helper.hpp"
#include "Interface/Contracts/ilist_actions.hpp"
#include "Interface/Dialogs/attach_database_dialog.hpp"
#include "Interface/Dialogs/connection_dialog.hpp"
#include "Interface/Widgets/toolbar.hpp"
#include "tests/Interface/Starter/starter_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using Dialog = CorvaneInterfaceDialogsConnectionDialog;

// Runs the connection dialog inside an activated application and checks what saving puts into the
// profile object and into the servers file. A test prepares a Server, opens the dialog on it,
// fills template children by name, saves through save_and_wait, and then reads the same Server or
// opens a second dialog on it to see the values come back. The is_new flag decides whether saving
// adds a profile to the file. Edits to attached databases stay in the dialog's own list model
// until Save, so the tests compare the profile before and after.
Dialog* open_dialog(const Activated& a, Server* server, bool is_new) {
    auto* dialog = corvane_interface_dialogs_connection_dialog_new(GTK_WIDGET(a.starter()), server, is_new);
    gtk_window_present(GTK_WINDOW(dialog));
    return dialog;
}

// Children are looked up by their template name for the connection dialog's type, so a renamed
// child breaks the tests at run time and not when compiling.
GtkWidget* child(Dialog* dialog, const char* name) { return template_child(dialog, CORVANE_INTERFACE_DIALOGS_TYPE_CONNECTION_DIALOG, name); }

// The buttons of the attached-database list's toolbar: Append, Delete, Move up, Move down.
std::vector<GtkWidget*> database_buttons(Dialog* dialog) {
    std::vector<GtkWidget*> out;
    // Walks the direct children of the toolbar and skips what is not a button. The tests pick
    // buttons by position in the result, so a new button placed among these shifts their indexes.
    for (GtkWidget* b = gtk_widget_get_first_child(child(dialog, "toolbar_databases")); b; b = gtk_widget_get_next_sibling(b))
        if (GTK_IS_BUTTON(b)) out.push_back(b);
    return out;
}

void save_and_wait(const Activated& a, Dialog* dialog) {
    click(dialog, "button_save");
    // The dialog closes after a successful save and stays open after a failed one, so its
    // disappearance is the sign of success. A timeout is recorded as a failure, but the test goes
    // on.
    EXPECT_TRUE(spin_until([&] { return a.connection_dialog() == nullptr; }));
}

std::vector<std::string> databases_of(Server* server) {
    gint n = 0;
    gchar** list = corvane_providers_contracts_server_get_databases(server, &n);
    std::vector<std::string> out;
    // The strings are copied, so a result can still be compared after a later save has replaced
    // the profile's list.
    for (gint i = 0; i < n; i++) out.emplace_back(list[i]);
    return out;
}

}  // namespace

TEST(ConnectionDialog, AnEmptyNameIsMadeFromTheServerPage) {
    Activated a;
    // A name of blanks counts as empty, while "  keep  " is kept with its blanks. The made name is
    // the database, or Untitled without one, then @ and the provider. With a host, port and host
    // follow in brackets, and an empty port reads as 0: "sales" on "db1" gives
    // "sales@PostgreSQL(0@db1)".
    const struct { const char* name; const char* database; const char* host; const char* port; const char* title; } cases[] = {
        {"", "", "", "", "Untitled@PostgreSQL"},
        {"", "postgres", "db1", "5432", "postgres@PostgreSQL(5432@db1)"},
        {"   ", "sales", "", "", "sales@PostgreSQL"},
        {"", "sales", "db1", "", "sales@PostgreSQL(0@db1)"},
        {"  keep  ", "x", "h", "1", "  keep  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Each case gets its own new profile, which is why the file must hold as many servers as
        // there are cases at the end.
        auto server = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
        auto* dialog = open_dialog(a, server.get(), true);
        EXPECT_EQ(row_text(dialog, "entry_server_port"), "0");
        set_row(dialog, "entry_row_name", c.name);
        set_row(dialog, "entry_server_database", c.database);
        set_row(dialog, "entry_server_host", c.host);
        set_row(dialog, "entry_server_port", c.port);
        save_and_wait(a, dialog);
        EXPECT_STREQ(corvane_providers_contracts_server_get_title(server.get()), c.title);
    }
    EXPECT_EQ(all_servers(read_tree(a.servers_file).get()).size(), G_N_ELEMENTS(cases));
}

TEST(ConnectionDialog, PortsAreReadWithTheirBaseAndKeptAsSixteenBits) {
    Activated a;
    // The prefix sets the base: 0x1F90 is 8080, and 070 is octal, 7 * 8 = 56. A number too large
    // keeps its low sixteen bits, 70000 - 65536 = 4464. Leading blanks are skipped and reading
    // stops at the first character that does not fit, so "  42x" gives 42; text without digits
    // gives 0.
    const struct { const char* text; guint16 port; } cases[] = {
        {"5432", 5432}, {"0x1F90", 8080}, {"070", 56}, {"70000", 4464}, {"abc", 0}, {"  42x", 42}, {"", 0}, {"0x", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto server = make_server("P");
        auto* dialog = open_dialog(a, server.get(), false);
        set_row(dialog, "entry_server_port", c.text);
        // The same text goes into both port rows, since the server port and the SSH port must
        // follow the same reading rules.
        set_row(dialog, "entry_ssh_port", c.text);
        save_and_wait(a, dialog);
        EXPECT_EQ(corvane_providers_contracts_server_get_port(server.get()), c.port);
        EXPECT_EQ(corvane_providers_contracts_server_get_ssh_port(server.get()), c.port);
    }
}

TEST(ConnectionDialog, ChoicesThatNameNoItemAreSavedEmptyAndLibpqModesAreRead) {
    Activated a;
    auto server = make_server("Choices");
    // This names no item of the process combo, which must then show no choice rather than fall
    // back to its first item.
    corvane_providers_contracts_server_set_ssh_process(server.get(), "putty-9");
    corvane_providers_contracts_server_set_ssh_auth_type(server.get(), "key_file");
    corvane_providers_contracts_server_set_ssl_mode(server.get(), "verify-full");
    auto* dialog = open_dialog(a, server.get(), false);
    // -1 is the combo box's index for no active item. The row for openssh stays hidden with it, as
    // no process is chosen.
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(child(dialog, "combo_ssh_process"))), -1);
    EXPECT_FALSE(gtk_widget_get_visible(child(dialog, "action_row_openssh")));
    // Choosing an item shows the options row of that process at once, without saving.
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(child(dialog, "combo_ssh_process")), "plink");
    EXPECT_TRUE(gtk_widget_get_visible(child(dialog, "action_row_plink")));
    // Goes back to no choice, so that the save below has to write an empty process and must not
    // bring back the old "putty-9".
    gtk_combo_box_set_active(GTK_COMBO_BOX(child(dialog, "combo_ssh_process")), -1);
    save_and_wait(a, dialog);
    EXPECT_STREQ(corvane_providers_contracts_server_get_ssh_process(server.get()), "");
    // This authentication type was never touched in the dialog and has to survive the save
    // unchanged.
    EXPECT_STREQ(corvane_providers_contracts_server_get_ssh_auth_type(server.get()), "key_file");
    // The mode was stored in libpq's spelling with a hyphen; it is recognised and saved under the
    // combo's own id, with an underscore.
    EXPECT_STREQ(corvane_providers_contracts_server_get_ssl_mode(server.get()), "verify_full");
}

TEST(ConnectionDialog, EverySecretIsStoredSealedAndShownInTheClear) {
    Activated a;
    auto server = make_server("Secrets");
    auto* dialog = open_dialog(a, server.get(), true);
    // The three values differ, so a password stored in or read from another one's field would show
    // up below.
    set_row(dialog, "entry_server_password", "Db#Secret1");
    set_row(dialog, "entry_ssh_password", "Ssh#Secret2");
    set_row(dialog, "entry_ssl_password", "Ssl#Secret3");
    for (const char* row : {"entry_server_password", "entry_ssh_password", "entry_ssl_password"})
        EXPECT_TRUE(ADW_IS_PASSWORD_ENTRY_ROW(child(dialog, row))) << row;
    save_and_wait(a, dialog);
    std::string file = read_file(a.servers_file);
    // Searches the whole file, so a password written in the clear under any key is found.
    for (const char* plain : {"Db#Secret1", "Ssh#Secret2", "Ssl#Secret3"}) EXPECT_EQ(file.find(plain), std::string::npos) << plain;
    // The three getters have the same signature, which lets one loop check the sealed form in the
    // profile object itself.
    for (auto get : {corvane_providers_contracts_server_get_password, corvane_providers_contracts_server_get_ssh_password,
                     corvane_providers_contracts_server_get_ssl_password})
        EXPECT_TRUE(corvane_brennic_helpers_password_helper_is_encrypted(get(server.get())));

    // Opened again, the rows show what the user typed.
    dialog = open_dialog(a, server.get(), false);
    EXPECT_EQ(row_text(dialog, "entry_server_password"), "Db#Secret1");
    EXPECT_EQ(row_text(dialog, "entry_ssh_password"), "Ssh#Secret2");
    EXPECT_EQ(row_text(dialog, "entry_ssl_password"), "Ssl#Secret3");
}

TEST(ConnectionDialog, ALocalProfileKeepsItsKeyWholeAndSealed) {
    Activated a;
    auto server = make_server("", "SQLite");
    auto* dialog = open_dialog(a, server.get(), false);
    // The SQLite provider leads to the local page, where the SSH and SSL areas do not apply and
    // are hidden.
    EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(child(dialog, "stack_general"))), "local");
    EXPECT_FALSE(gtk_widget_get_visible(child(dialog, "area_ssh")));
    EXPECT_FALSE(gtk_widget_get_visible(child(dialog, "area_ssl")));
    // The profile has no name and the path has blanks around it. The title made on save takes the
    // bare file name: "app.db@SQLite".
    set_row(dialog, "entry_local_filename", " /data/app.db ");
    adw_expander_row_set_enable_expansion(ADW_EXPANDER_ROW(child(dialog, "expander_encrypted")), TRUE);
    // The key holds an equals sign, a comma, a semicolon and a blank. The first two also separate
    // the parts of the options text, so the key must not break that text apart.
    set_row(dialog, "entry_encrypt_password", "k=e,y; 1");
    save_and_wait(a, dialog);
    EXPECT_STREQ(corvane_providers_contracts_server_get_title(server.get()), "app.db@SQLite");
    EXPECT_STREQ(corvane_providers_contracts_server_get_initial(server.get()), "app.db@SQLite");
    std::string options = corvane_providers_contracts_server_get_options(server.get());
    // rfind with position 0 matches at the start only, which makes this a prefix test. The sealed
    // text after the prefix is not predicted.
    EXPECT_EQ(options.rfind("ENCRYPTED=true,PASSWORD=$AES256GCM$", 0), 0u) << options;
    EXPECT_EQ(read_file(a.servers_file).find("k=e,y; 1"), std::string::npos);

    dialog = open_dialog(a, server.get(), false);
    // The switch is restored from the stored options, and the key must come back with its
    // separators intact.
    EXPECT_TRUE(adw_expander_row_get_enable_expansion(ADW_EXPANDER_ROW(child(dialog, "expander_encrypted"))));
    EXPECT_EQ(row_text(dialog, "entry_encrypt_password"), "k=e,y; 1");
    // Switching encryption off clears it.
    adw_expander_row_set_enable_expansion(ADW_EXPANDER_ROW(child(dialog, "expander_encrypted")), FALSE);
    save_and_wait(a, dialog);
    // With encryption off, the whole options text goes, both the flag and the sealed key.
    EXPECT_STREQ(corvane_providers_contracts_server_get_options(server.get()), "");
}

TEST(ConnectionDialog, AttachedDatabasesChangeTheProfileOnlyOnSave) {
    Activated a;
    auto server = make_server("Local", "SQLite");
    // An entry is one text with commas between schema, file and password. The first has an empty
    // password; the second has no commas at all and must still be shown and kept.
    gchar* start[] = {g_strdup("main2,/tmp/a.db,"), g_strdup("short"), nullptr};
    corvane_providers_contracts_server_set_databases(server.get(), start, 2);
    // The strings can be freed here because the profile keeps its own copies, as the later reads
    // show.
    g_free(start[0]);
    g_free(start[1]);
    auto* dialog = open_dialog(a, server.get(), false);
    adw_expander_row_set_expanded(ADW_EXPANDER_ROW(child(dialog, "expander_databases")), TRUE);
    GtkWidget* table = child(dialog, "view_databases");
    ASSERT_TRUE(spin_until([&] { return shows_text(table, "main2"); }));
    EXPECT_TRUE(shows_text(table, "/tmp/a.db"));
    EXPECT_TRUE(shows_text(table, "short"));
    // "Yes" marks an entry with a password. Neither starting entry has one, so its appearance
    // further down can only come from the attached database.
    EXPECT_FALSE(shows_text(table, "Yes"));

    // Attach one with a password, through the attach dialog.
    g_signal_emit_by_name(database_buttons(dialog).at(0), "clicked");
    GtkWindow* attach = nullptr;
    // The attach dialog is found among the open windows by its type, and the lambda stores it
    // while testing. The main loop runs between tries, so the dialog may also appear a little
    // later.
    ASSERT_TRUE(spin_until([&] { return (attach = a.find_dialog([](GtkWindow* w) {
                                    return CORVANE_INTERFACE_DIALOGS_IS_ATTACH_DATABASE_DIALOG(w); })) != nullptr; }));
    // The child helper above is tied to the connection dialog's type, so the attach dialog needs
    // its own lookup.
    auto attach_child = [&](const char* name) { return template_child(attach, CORVANE_INTERFACE_DIALOGS_TYPE_ATTACH_DATABASE_DIALOG, name); };
    gtk_editable_set_text(GTK_EDITABLE(attach_child("entry_row_filename")), "/tmp/b.db");
    gtk_editable_set_text(GTK_EDITABLE(attach_child("entry_row_schema")), "extra");
    adw_expander_row_set_enable_expansion(ADW_EXPANDER_ROW(attach_child("expander_encrypted")), TRUE);
    gtk_editable_set_text(GTK_EDITABLE(attach_child("entry_row_password")), "secret");
    GtkWidget* button = nullptr;
    // A std::function is used because the lambda has to call itself for the children. The button
    // is found by its label, and the walk does not stop early, so the last match would win.
    std::function<void(GtkWidget*)> walk = [&](GtkWidget* w) {
        if (GTK_IS_BUTTON(w) && g_strcmp0(gtk_button_get_label(GTK_BUTTON(w)), "Attach") == 0) button = w;
        for (GtkWidget* c = gtk_widget_get_first_child(w); c; c = gtk_widget_get_next_sibling(c)) walk(c);
    };
    walk(GTK_WIDGET(attach));
    ASSERT_TRUE(button);
    g_signal_emit_by_name(button, "clicked");
    ASSERT_TRUE(spin_until([&] { return shows_text(table, "extra"); }));
    EXPECT_TRUE(shows_text(table, "Yes"));
    // The new entry is visible in the table, yet the profile still holds the two it started with:
    // attaching changes the dialog's list alone.
    EXPECT_EQ(databases_of(server.get()).size(), 2u);  // not before Save

    // Cancel drops it; Save keeps it, its password sealed.
    click(dialog, "button_cancel");
    // Both texts are unchanged, the one without commas included, so opening and cancelling does
    // not rewrite entries.
    EXPECT_EQ(databases_of(server.get()), (std::vector<std::string>{"main2,/tmp/a.db,", "short"}));
    dialog = open_dialog(a, server.get(), false);
    adw_expander_row_set_expanded(ADW_EXPANDER_ROW(child(dialog, "expander_databases")), TRUE);
    // The model is a list model and a selection model at once, so the test can count rows and
    // select them through the same object.
    GListModel* model = G_LIST_MODEL(corvane_interface_dialogs_connection_dialog_real_get_model(dialog));
    EXPECT_EQ(g_list_model_get_n_items(model), 2u);
    // Move the second up.
    gtk_selection_model_select_item(GTK_SELECTION_MODEL(model), 1, TRUE);
    g_signal_emit_by_name(database_buttons(dialog).at(2), "clicked");
    // The selection follows the moved row to position 0, so pressing Move up again would act on
    // the same database.
    EXPECT_TRUE(gtk_selection_model_is_selected(GTK_SELECTION_MODEL(model), 0));
    save_and_wait(a, dialog);
    EXPECT_EQ(databases_of(server.get()), (std::vector<std::string>{"short", "main2,/tmp/a.db,"}));
}

TEST(ConnectionDialog, AttachedDatabaseRowsMoveAndDeleteAsTheListContractSays) {
    Activated a;
    auto server = make_server("Local", "SQLite");
    // The schema names are single, different letters, so that the order of the rows can be written
    // as a short word such as "badc".
    gchar* start[] = {g_strdup("a,/a.db,"), g_strdup("b,/b.db,"), g_strdup("c,/c.db,"), g_strdup("d,/d.db,"), nullptr};
    corvane_providers_contracts_server_set_databases(server.get(), start, 4);
    // The closing null is in the array too; g_free accepts it and does nothing.
    for (gchar* s : start) g_free(s);
    auto* dialog = open_dialog(a, server.get(), false);
    EXPECT_TRUE(CORVANE_INTERFACE_CONTRACTS_IS_ILIST_ACTIONS(dialog));
    adw_expander_row_set_expanded(ADW_EXPANDER_ROW(child(dialog, "expander_databases")), TRUE);
    auto* model = GTK_SELECTION_MODEL(corvane_interface_dialogs_connection_dialog_real_get_model(dialog));
    // The list's toolbar is the shared one, usable only while the row is expanded.
    GtkWidget* toolbar = child(dialog, "toolbar_databases");
    EXPECT_TRUE(CORVANE_INTERFACE_WIDGETS_IS_TOOLBAR(toolbar));
    EXPECT_TRUE(gtk_widget_has_css_class(toolbar, "slimbar"));
    EXPECT_TRUE(gtk_widget_get_sensitive(toolbar));
    adw_expander_row_set_expanded(ADW_EXPANDER_ROW(child(dialog, "expander_databases")), FALSE);
    EXPECT_FALSE(gtk_widget_get_sensitive(toolbar));
    // Expanded again so that the toolbar is usable for the steps below.
    adw_expander_row_set_expanded(ADW_EXPANDER_ROW(child(dialog, "expander_databases")), TRUE);
    std::vector<GtkWidget*> buttons = database_buttons(dialog);
    ASSERT_EQ(buttons.size(), 4u);
    auto names = [&] {
        std::string out;
        for (guint i = 0; i < g_list_model_get_n_items(G_LIST_MODEL(model)); i++) {
            auto item = adopt(GTK_STRING_OBJECT(g_list_model_get_item(G_LIST_MODEL(model), i)));
            // The first character of an entry is its schema letter, which is enough to identify
            // the row.
            out += gtk_string_object_get_string(item.get())[0];
        }
        return out;
    };
    auto selected = [&] {
        std::vector<guint> out;
        for (guint i = 0; i < g_list_model_get_n_items(G_LIST_MODEL(model)); i++)
            if (gtk_selection_model_is_selected(model, i)) out.push_back(i);
        return out;
    };
    // The steps build on each other, so their order matters. From "abcd", moving rows 1 and 3 up
    // swaps b with a and d with c, giving "badc" with 0 and 2 selected. Moving rows 1 and 2 down
    // then takes a and d past c, giving "bcad" with 2 and 3 selected. Button 1 is Delete, 2 Move
    // up and 3 Move down.
    const struct { std::vector<guint> select; int button; const char* order; std::vector<guint> after; } steps[] = {
        {{0, 2}, 2, "abcd", {0, 2}},  // the first row is among them: nothing moves
        {{1, 3}, 2, "badc", {0, 2}},
        {{1, 2}, 3, "bcad", {2, 3}},
        {{2, 3}, 3, "bcad", {2, 3}},  // the last row is among them
        {{2, 3}, 1, "bc", {1}},       // the row before the first deleted one is selected
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.order);
        // The selection left by the previous step has to go first, or its rows would be moved or
        // deleted as well.
        gtk_selection_model_unselect_all(model);
        // FALSE keeps the rows already selected, so the positions add up to a multiple selection.
        for (guint p : step.select) gtk_selection_model_select_item(model, p, FALSE);
        g_signal_emit_by_name(buttons[step.button], "clicked");
        EXPECT_EQ(names(), step.order);
        EXPECT_EQ(selected(), step.after);
    }
    save_and_wait(a, dialog);
    // The saved list has the order the steps left, b before c, and the deleted entries are gone.
    EXPECT_EQ(databases_of(server.get()), (std::vector<std::string>{"b,/b.db,", "c,/c.db,"}));
}

TEST(ConnectionDialog, ARetriedSaveAddsANewProfileOnce) {
    Activated a;
    auto server = make_server("Once");
    auto* dialog = open_dialog(a, server.get(), true);
    // The profile store cannot be written while its file is a folder.
    g_remove(a.servers_file.c_str());
    // The folder takes the place of the file under the same path, so writing the store fails until
    // the folder is removed.
    g_mkdir(a.servers_file.c_str(), 0700);
    click(dialog, "button_save");
    // Both clicks fail. A save that added the profile to the tree before writing, and left it
    // there, would have added it twice by now.
    click(dialog, "button_save");
    spin_for(20);
    // The dialog must remain open after the failures, since it still holds what the user entered.
    EXPECT_EQ(a.connection_dialog(), dialog);
    // Works only on an empty folder, so the failed saves must not have left anything inside it.
    g_rmdir(a.servers_file.c_str());
    save_and_wait(a, dialog);
    // Three saves were tried and the last one succeeded, so exactly one profile may be in the
    // file.
    EXPECT_EQ(all_servers(read_tree(a.servers_file).get()).size(), 1u);
}
