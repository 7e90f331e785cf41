// The "starter" actions on the profile tree: new group and organization, rename, delete (asked
// first), clone, edit, and the refusals for providers this program cannot open.
#include <gtest/gtest.h>

#include "Interface/Business/connection_manager_probe.hpp"
#include "Interface/Dialogs/input_dialog.hpp"
#include "tests/Interface/Starter/starter_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// Org A { G1 { S1 } }, top-level group G2 { S2 }, top-level profile S3.
void seed_tree(Setting* tree) {
    // Puts one profile at each depth: in a group of an organization, in a top-level group, and at
    // the top. All names differ, so the tests can pick a row by name alone.
    auto org = adopt(corvane_providers_contracts_organization_new_with_name("Org A"));
    auto g1 = adopt(corvane_providers_contracts_server_group_new_with_name("G1"));
    add(corvane_providers_contracts_server_group_get_servers(g1.get()), make_server("S1").get());
    add(corvane_providers_contracts_organization_get_groups(org.get()), g1.get());
    add(corvane_providers_contracts_server_setting_get_organizations(tree), org.get());
    auto g2 = adopt(corvane_providers_contracts_server_group_new_with_name("G2"));
    add(corvane_providers_contracts_server_group_get_servers(g2.get()), make_server("S2").get());
    add(corvane_providers_contracts_server_setting_get_groups(tree), g2.get());
    add(corvane_providers_contracts_server_setting_get_servers(tree), make_server("S3").get());
}

// Types `text` into the open input dialog titled `title` and presses its Ok button; the entry first
// shows `shown`.
void answer_input(const Activated& a, const std::string& title, const std::string& text, const std::string& shown = "") {
    GtkWindow* input = nullptr;
    // A failed ASSERT in this helper ends only the helper; the calling test carries on with its
    // next statement.
    ASSERT_TRUE(spin_until([&] { return (input = a.titled(title)) != nullptr; })) << title;
    ASSERT_TRUE(CORVANE_INTERFACE_DIALOGS_IS_INPUT_DIALOG(input));
    EXPECT_EQ(gtk_window_get_transient_for(input), GTK_WINDOW(a.window));
    GtkWidget* entry = template_child(input, CORVANE_INTERFACE_DIALOGS_TYPE_INPUT_DIALOG, "entry_user_text");
    GtkWidget* ok = nullptr;
    // Finds the button by its label, in which the underscore marks the mnemonic and is part of the
    // text. It is a std::function because the lambda has to call itself to go down the widget
    // tree.
    std::function<void(GtkWidget*)> walk = [&](GtkWidget* w) {
        if (GTK_IS_BUTTON(w) && g_strcmp0(gtk_button_get_label(GTK_BUTTON(w)), "_Ok") == 0) ok = w;
        for (GtkWidget* c = gtk_widget_get_first_child(w); c; c = gtk_widget_get_next_sibling(c)) walk(c);
    };
    walk(GTK_WIDGET(input));
    ASSERT_TRUE(entry && ok);
    EXPECT_EQ(gtk_editable_get_text(GTK_EDITABLE(entry)), shown);
    gtk_editable_set_text(GTK_EDITABLE(entry), text.c_str());
    g_signal_emit_by_name(ok, "clicked");
    // There is no wait before this check, so the dialog must be gone from the open windows by the
    // time the click returns.
    EXPECT_EQ(a.titled(title), nullptr);
}

// The reference returned by item_at lasts until the end of the full expression, so each name is
// copied into its string while the group is still held.
std::vector<std::string> group_names(GeeArrayList* groups) {
    std::vector<std::string> out;
    for (gint i = 0; i < size_of(groups); i++)
        out.emplace_back(corvane_providers_contracts_server_group_get_name(item_at<CorvaneProvidersContractsServerGroup>(groups, i).get()));
    return out;
}

}  // namespace

TEST(StarterActions, NewGroupGoesIntoTheSelectedOrganizationElseToTheTop) {
    Activated a(seed_tree);
    // The selected row decides the parent: with the organization selected the new group joins "G1"
    // inside it, while with the top-level profile "S3" selected it goes to the top.
    ASSERT_TRUE(select_row(a.starter(), "Org A"));
    ASSERT_TRUE(a.activate("starter.new", "group"));
    answer_input(a, "New - Corvane", "Inside");
    ASSERT_TRUE(select_row(a.starter(), "S3"));
    ASSERT_TRUE(a.activate("starter.new", "group"));
    // An empty name is accepted; it shows up below both as a stored group and as a row with no
    // text.
    answer_input(a, "New - Corvane", "");
    ASSERT_TRUE(a.activate("starter.new", "organization"));
    answer_input(a, "New - Corvane", "Org B");

    // Stored at once, in the places the selection called for.
    auto saved = read_tree(a.servers_file);
    auto orgs = corvane_providers_contracts_server_setting_get_organizations(saved.get());
    ASSERT_EQ(size_of(orgs), 2);
    auto org_a = item_at<CorvaneProvidersContractsOrganization>(orgs, 0);
    EXPECT_EQ(group_names(corvane_providers_contracts_organization_get_groups(org_a.get())), (std::vector<std::string>{"G1", "Inside"}));
    EXPECT_STREQ(corvane_providers_contracts_organization_get_name(item_at<CorvaneProvidersContractsOrganization>(orgs, 1).get()), "Org B");
    EXPECT_EQ(group_names(corvane_providers_contracts_server_setting_get_groups(saved.get())), (std::vector<std::string>{"G2", ""}));
    // Rows are ordered by kind, organizations before groups before profiles, so "Org B" stands
    // above "G2" although it was added last. Children of collapsed rows are not listed, which is
    // why "G1" and "Inside" are absent.
    EXPECT_EQ(row_names(a.starter()), (std::vector<std::string>{"New connection", "Org A", "Org B", "G2", "", "S3"}));
}

TEST(StarterActions, RenameTakesTheTextEvenEmpty) {
    Activated a(seed_tree);
    const struct { const char* row; const char* title; const char* text; } cases[] = {
        {"Org A", "Rename - Corvane", "Org Z"}, {"G2", "Rename - Corvane", "G9"}, {"S3", "Rename - Corvane", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        ASSERT_TRUE(select_row(a.starter(), c.row));
        ASSERT_TRUE(a.activate("starter.rename"));
        // The row's present name is passed as the text the entry must show at first, so the dialog
        // has to open with the name being changed.
        answer_input(a, c.title, c.text, c.row);
    }
    EXPECT_EQ(row_names(a.starter()), (std::vector<std::string>{"New connection", "Org Z", "G9", ""}));
    auto saved = read_tree(a.servers_file);
    // The last profile is the top-level one, seeded as "S3", whose title was replaced by the empty
    // text.
    EXPECT_STREQ(corvane_providers_contracts_server_get_title(all_servers(saved.get()).back().get()), "");
}

TEST(StarterActions, DeleteAsksFirstAndOnlyOkDeletes) {
    Activated a(seed_tree);
    auto* page = a.starter();
    // "S2" has no row until its group is expanded, and it is the first one to be selected.
    gtk_tree_list_row_set_expanded(row_named(page, "G2"), TRUE);
    // The inner profile comes before its group, since deleting "G2" first would take "S2" with it
    // and leave no row to select.
    const struct { const char* row; const char* question; } cases[] = {
        {"S2", "Are you sure to delete this connection?"},
        {"G2", "Are you sure to delete this group?"},
        {"Org A", "Are you sure to delete this organization?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // Taken anew in each round, because the rounds before have already removed rows; Cancel
        // must bring back exactly this list.
        auto before = row_names(page);
        ASSERT_TRUE(select_row(page, c.row));
        ASSERT_TRUE(a.activate("starter.delete"));
        ASSERT_TRUE(spin_until([&] { return a.note(c.question) != nullptr; }));
        // The question names what would go.
        EXPECT_EQ(str_or(adw_message_dialog_get_body(a.note(c.question))), std::string("“") + c.row + "”");
        a.answer(c.question, "0");  // Cancel
        spin_for(20);
        EXPECT_EQ(row_names(page), before);
        if (std::string(c.row) == "G2") gtk_tree_list_row_set_expanded(row_named(page, "G2"), TRUE);
        // Selected again for the second attempt, so the test does not depend on what Cancel does
        // to the selection.
        ASSERT_TRUE(select_row(page, c.row));
        ASSERT_TRUE(a.activate("starter.delete"));
        ASSERT_TRUE(spin_until([&] { return a.note(c.question) != nullptr; }));
        a.answer(c.question, "1");  // OK
        spin_for(20);
    }
    EXPECT_EQ(row_names(page), (std::vector<std::string>{"New connection", "S3"}));
    auto saved = read_tree(a.servers_file);
    // Three profiles were seeded: "S2" was deleted by itself and "S1" went along with "Org A" and
    // its group, which leaves "S3".
    EXPECT_EQ(all_servers(saved.get()).size(), 1u);
    EXPECT_EQ(size_of(corvane_providers_contracts_server_setting_get_groups(saved.get())), 0);
}

TEST(StarterActions, ThePlaceholderIsNeitherDeletedNorOpened) {
    Activated a(seed_tree);
    ASSERT_TRUE(select_row(a.starter(), "New connection"));
    // Activation itself must succeed for these actions; what is checked afterwards is that none of
    // them opened a dialog.
    for (const char* action : {"starter.delete", "starter.rename", "starter.edit", "starter.clone"}) ASSERT_TRUE(a.activate(action));
    // An action that does nothing gives no signal to wait for, so the main loop gets a short fixed
    // time in which a dialog could have appeared.
    spin_for(30);
    EXPECT_TRUE(a.dialogs().empty());
    // Opening it offers a new PostgreSQL profile and reaches no connection.
    ASSERT_TRUE(a.activate("starter.open"));
    ASSERT_TRUE(spin_until([&] { return a.connection_dialog() != nullptr; }));
    EXPECT_TRUE(business::registered_connections().empty());
    EXPECT_EQ(row_text(a.connection_dialog(), "entry_server_port"), "5432");  // the new profile's default
}

TEST(StarterActions, CloneAppendsACopyAndEditsIt) {
    Activated a(seed_tree);
    ASSERT_TRUE(select_row(a.starter(), "S3"));
    // Copied into a string before cloning, so that the comparison further down does not depend on
    // what is selected by then.
    std::string uuid = corvane_providers_contracts_server_get_uuid(
        CORVANE_PROVIDERS_CONTRACTS_SERVER(corvane_interface_starter_starter_view_get_selected_item(a.starter())));
    ASSERT_TRUE(a.activate("starter.clone"));
    auto* dialog = a.connection_dialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(row_text(dialog, "entry_row_name"), "S3 clone");
    // This is the top-level list of the tree in memory, which held only "S3" before, so the copy
    // must be at index 1.
    auto servers = corvane_providers_contracts_server_setting_get_servers(shared_tree().get());
    ASSERT_EQ(size_of(servers), 2);
    // Holds the very object in the list. Reading the new host from it after the save shows that
    // the dialog worked on this object and not on another copy.
    auto copy = item_at<Server>(servers, 1);
    EXPECT_STREQ(corvane_providers_contracts_server_get_title(copy.get()), "S3 clone");
    EXPECT_NE(uuid, corvane_providers_contracts_server_get_uuid(copy.get()));
    // The dialog edits the copy in place and stores it: no second copy.
    set_row(dialog, "entry_server_host", "db.example");
    click(dialog, "button_save");
    spin_for(20);
    EXPECT_STREQ(corvane_providers_contracts_server_get_host(copy.get()), "db.example");
    // The stored file has the three seeded profiles and the one copy; a save that added the
    // profile once more would make five.
    EXPECT_EQ(all_servers(read_tree(a.servers_file).get()).size(), 4u);
}

TEST(StarterActions, ProvidersThatCannotOpenGetNoProfile) {
    Activated a(seed_tree);
    for (const char* provider : {"SQLite", "MySQL", "ODBC"}) {
        SCOPED_TRACE(provider);
        ASSERT_TRUE(a.activate("starter.new", provider));
        ASSERT_TRUE(spin_until([&] { return a.note("This database is not supported") != nullptr; }));
        EXPECT_EQ(a.connection_dialog(), nullptr);
        // Closes this refusal before the next provider is tried, otherwise the wait above would
        // find the old message and pass at once.
        a.close_toplevels();
    }
    // "UNKNOWN" (the menus' New connection) means PostgreSQL.
    ASSERT_TRUE(a.activate("starter.new", "UNKNOWN"));
    EXPECT_TRUE(a.connection_dialog());
}

// A new PostgreSQL profile shows the server's defaults: host 127.0.0.1, port 5432.
TEST(StarterActions, ANewProfileShowsThePostgreSQLDefaults) {
    Activated a(seed_tree);
    for (const char* provider : {"PostgreSQL", "UNKNOWN"}) {
        SCOPED_TRACE(provider);
        ASSERT_TRUE(a.activate("starter.new", provider));
        auto* dialog = a.connection_dialog();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(row_text(dialog, "entry_server_host"), "127.0.0.1");
        EXPECT_EQ(row_text(dialog, "entry_server_port"), "5432");
        // Without this the second round could be handed the dialog left open by the first one.
        a.close_toplevels();
    }
}

TEST(StarterActions, OpeningAFileDatabaseProfileSaysItIsNotSupported) {
    // Uses its own tree with a single SQLite profile. The tests above refuse such a provider when
    // a profile is created; here the profile already exists, so the refusal has to come when it is
    // opened.
    Activated a([](Setting* tree) {
        auto local = make_server("old.db", "SQLite");
        corvane_providers_contracts_server_set_initial(local.get(), "/tmp/old.db");
        add(corvane_providers_contracts_server_setting_get_servers(tree), local.get());
    });
    ASSERT_TRUE(select_row(a.starter(), "old.db"));
    ASSERT_TRUE(a.activate("starter.open"));
    ASSERT_TRUE(spin_until([&] { return a.note("Failed to open connection") != nullptr; }));
    EXPECT_STREQ(adw_message_dialog_get_body(a.note("Failed to open connection")), "This database is not supported");
    // The workbench must have no tab, so the failed opening left no page behind.
    EXPECT_EQ(adw_tab_view_get_n_pages(ADW_TAB_VIEW(corvane_interface_contracts_ide_iworkbench_get_tabs(a.bench()))), 0);
}
