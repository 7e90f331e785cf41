// The start page against the test server: a new profile tested and saved through the connection
// dialog, a cancelled test, and a profile opened into a workspace tab.
#include <gtest/gtest.h>
#include <unistd.h>

#include "Brennic/Helpers/password_helper.hpp"
#include "Interface/Business/connection_manager.hpp"
#include "Interface/Business/connection_manager_probe.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Providers/Contracts/value_object.hpp"
#include "tests/Interface/Starter/starter_support.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/pg_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// A login role that must give its password (the test server asks members of corvane_password).
struct PasswordRole {
    // The process id and a random number below 1000000 keep names apart, since roles are shared by
    // a whole PostgreSQL cluster: process 4321 drawing 77 gives "pw_4321_77". Lower-case letters,
    // digits and underscores also let the name go unquoted into the SQL below without being folded
    // or split.
    std::string name = "pw_" + std::to_string(getpid()) + "_" + std::to_string(g_random_int_range(0, 1000000));
    PasswordRole() {
        PGconn* admin = pg_connect();
        // CREATE ROLE has no IF NOT EXISTS, so the block swallows the error instead. A role
        // already there raises duplicate_object; two sessions creating it at the same moment can
        // raise unique_violation. The destructor leaves this group role in place, so later runs
        // normally take the exception path.
        pg_exec(admin, "DO $$ BEGIN CREATE ROLE corvane_password NOLOGIN; "
                       "EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$");
        // Membership in the group is what makes the server ask this role for its password. The
        // literal must match the password typed into the dialog and searched for in the saved
        // file.
        pg_exec(admin, "CREATE ROLE " + name + " LOGIN PASSWORD 'right-one' IN ROLE corvane_password");
        PQfinish(admin);
    }
    // Uses a connection of its own, as the constructor's is already finished. It also runs when a
    // failed ASSERT leaves the test early, so the role does not pile up on the server.
    ~PasswordRole() {
        PGconn* admin = pg_connect();
        pg_exec(admin, "DROP ROLE IF EXISTS " + name);
        PQfinish(admin);
    }
};

// Sets no password: the "postgres" user opens without one here. Naming a database that does not
// exist gives a profile that reaches the server but fails to open.
Ref<Server> local_profile(const char* title, const char* database = "postgres") {
    auto s = make_server(title);
    corvane_providers_contracts_server_set_host(s.get(), "127.0.0.1");
    corvane_providers_contracts_server_set_port(s.get(), guint16(pg_server().port));
    corvane_providers_contracts_server_set_username(s.get(), "postgres");
    corvane_providers_contracts_server_set_initial(s.get(), database);
    return s;
}

// The label must equal the text in full, so a longer failure message holding the same words does
// not count. Returns false once the time is up.
bool toast_shows(CorvaneInterfaceDialogsConnectionDialog* dialog, const std::string& text, int timeout_ms = 10000) {
    return spin_until([&] { return shows_text(toast_area(dialog), text); }, timeout_ms);
}

// Runs one statement and gives its single value as text. A failure is recorded without stopping
// the test, and a null value becomes "", so the caller's comparison fails rather than reading a
// null pointer.
std::string scalar(CorvaneBrennicContractsDatabaseIConnection* conn, const char* sql) {
    Error error;
    auto value = adopt(corvane_brennic_contracts_database_iconnection_execute_as_scalar(conn, sql, nullptr, error.out()));
    EXPECT_FALSE(error) << error->message;
    CString text(value ? corvane_providers_contracts_value_object_to_string(value.get()) : nullptr);
    return text ? text.get() : "";
}

// The threads of this process whose name begins with `name`.
int threads_named(const char* name) {
    // Linux lists each thread of the process as a folder here, with its name in "comm". The kernel
    // keeps at most 15 characters of a thread name, so a longer prefix would never match. If the
    // folder can't be opened, the count is 0.
    int n = 0;
    GDir* dir = g_dir_open("/proc/self/task", 0, nullptr);
    while (const char* task = dir ? g_dir_read_name(dir) : nullptr)
        if (read_file(std::string("/proc/self/task/") + task + "/comm").rfind(name, 0) == 0) n++;
    if (dir) g_dir_close(dir);
    return n;
}

int collector_threads() { return threads_named("Intellisense"); }

// Asks the workbench anew on each call, so the tests can use it inside their waiting conditions.
AdwTabView* tabs_of(const Activated& a) { return ADW_TAB_VIEW(corvane_interface_contracts_ide_iworkbench_get_tabs(a.bench())); }

}  // namespace

// One dialog goes through the whole course: a wrong password, the right one, then saving. The
// order matters, because the checks between the steps show that testing alone registers and stores
// nothing.
TEST(ConnectionDialogOnServer, NewProfileTestedWithWrongAndRightPasswordThenSaved) {
    // Declared before the application, so it is destroyed after it: the role outlasts every
    // connection the application makes with it.
    PasswordRole role;
    Activated a;
    ASSERT_TRUE(a.activate("starter.new", "UNKNOWN"));
    auto* dialog = a.connection_dialog();
    ASSERT_TRUE(dialog);
    std::string port = std::to_string(pg_server().port);
    set_row(dialog, "entry_server_host", "127.0.0.1");
    set_row(dialog, "entry_server_port", port);
    set_row(dialog, "entry_server_database", "postgres");
    set_row(dialog, "entry_server_username", role.name);
    set_row(dialog, "entry_server_password", "wrong");
    auto* password_row = template_child(dialog, CORVANE_INTERFACE_DIALOGS_TYPE_CONNECTION_DIALOG, "entry_server_password");
    EXPECT_TRUE(ADW_IS_PASSWORD_ENTRY_ROW(password_row));  // shown masked

    click(dialog, "button_test");
    // Only the beginning is compared, as the rest is the server's own reason. The wait must
    // succeed before the texts are collected, or they would be those from before the answer.
    ASSERT_TRUE(spin_until([&] { return shows_text_starting(toast_area(dialog), "Open connection failed: "); }, 10000));
    std::vector<std::string> texts;
    collect_texts(toast_area(dialog), texts);
    bool names_auth = false;
    for (const auto& t : texts) names_auth = names_auth || t.find("password authentication failed") != std::string::npos;
    EXPECT_TRUE(names_auth);
    // The whole reason shows, wrapped over as many lines as it takes, none of it cut off.
    auto* response = GTK_LABEL(template_child(dialog, CORVANE_INTERFACE_DIALOGS_TYPE_CONNECTION_DIALOG, "label_response"));
    // A label's layout has its final width only once the label is mapped and given a size; line
    // counts read earlier could belong to another width.
    ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(response)) && gtk_widget_get_height(GTK_WIDGET(response)) > 0; }));
    EXPECT_GT(pango_layout_get_line_count(gtk_label_get_layout(response)), 1);
    EXPECT_FALSE(pango_layout_is_ellipsized(gtk_label_get_layout(response)));

    // Only the password changes, so the different outcome can come from nothing else in the form.
    set_row(dialog, "entry_server_password", "right-one");
    click(dialog, "button_test");
    EXPECT_TRUE(toast_shows(dialog, "Open connection successfully."));
    // A test connection is closed again; nothing was stored yet.
    EXPECT_TRUE(business::registered_connections().empty());
    // Reads the file into a fresh tree rather than asking the shared one, so this checks what is
    // on disk.
    EXPECT_EQ(all_servers(read_tree(a.servers_file).get()).size(), 0u);

    click(dialog, "button_save");
    EXPECT_TRUE(spin_until([&] { return a.connection_dialog() == nullptr; }));
    auto saved = all_servers(read_tree(a.servers_file).get());
    ASSERT_EQ(saved.size(), 1u);
    Server* s = saved[0].get();
    EXPECT_EQ(std::string(corvane_providers_contracts_server_get_title(s)), "postgres@PostgreSQL(" + port + "@127.0.0.1)");
    EXPECT_STREQ(corvane_providers_contracts_server_get_username(s), role.name.c_str());
    EXPECT_EQ(corvane_providers_contracts_server_get_port(s), pg_server().port);
    // The password is checked from three sides: the stored text is recognised as encrypted, the
    // plain text appears nowhere in the file, and decrypting gives back what was typed.
    std::string stored = corvane_providers_contracts_server_get_password(s);
    EXPECT_TRUE(corvane_brennic_helpers_password_helper_is_encrypted(stored.c_str())) << stored;
    EXPECT_EQ(read_file(a.servers_file).find("right-one"), std::string::npos);
    CString plain(corvane_brennic_helpers_password_helper_decrypt_text(stored.c_str(), nullptr));
    EXPECT_STREQ(plain.get(), "right-one");
    // The start page must show the new profile without a restart, as its last row.
    EXPECT_EQ(row_names(a.starter()).back(), corvane_providers_contracts_server_get_title(s));
}

TEST(ConnectionDialogOnServer, CancelAfterATestLeavesTheProfileAsItWas) {
    Activated a([](Setting* tree) { add(corvane_providers_contracts_server_setting_get_servers(tree), local_profile("Kept").get()); });
    // Taken after seeding and before any edit, so the comparison at the end covers the whole file,
    // byte for byte.
    std::string file_before = read_file(a.servers_file);
    ASSERT_TRUE(select_row(a.starter(), "Kept"));
    ASSERT_TRUE(a.activate("starter.edit"));
    auto* dialog = a.connection_dialog();
    ASSERT_TRUE(dialog);
    set_row(dialog, "entry_row_name", "Changed");
    set_row(dialog, "entry_server_username", "someone_else");
    set_row(dialog, "entry_server_password", "typed");
    // Puts the user name back so that the test connection can open, while the changed name and
    // password stay in the form as edits that cancelling must drop.
    set_row(dialog, "entry_server_username", "postgres");
    click(dialog, "button_test");
    EXPECT_TRUE(toast_shows(dialog, "Open connection successfully."));
    click(dialog, "button_cancel");
    EXPECT_TRUE(spin_until([&] { return a.connection_dialog() == nullptr; }));

    // Looks at the shared tree in memory as well as the file: an edit written straight into the
    // profile object would show here even if nothing had been saved.
    auto kept = all_servers(shared_tree().get());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_STREQ(corvane_providers_contracts_server_get_title(kept[0].get()), "Kept");
    EXPECT_STREQ(corvane_providers_contracts_server_get_password(kept[0].get()), "");
    EXPECT_EQ(read_file(a.servers_file), file_before);
}

// Host and port are those of the running server, so the refusal comes from the tunnel being
// switched on and not from an unreachable address.
TEST(ConnectionDialogOnServer, AnSshTunnelIsRefusedInTheToast) {
    Activated a;
    ASSERT_TRUE(a.activate("starter.new", "PostgreSQL"));
    auto* dialog = a.connection_dialog();
    ASSERT_TRUE(dialog);
    set_row(dialog, "entry_server_host", "127.0.0.1");
    set_row(dialog, "entry_server_port", std::to_string(pg_server().port));
    adw_expander_row_set_enable_expansion(
        ADW_EXPANDER_ROW(template_child(dialog, CORVANE_INTERFACE_DIALOGS_TYPE_CONNECTION_DIALOG, "expander_ssh")), TRUE);
    click(dialog, "button_test");
    EXPECT_TRUE(toast_shows(dialog, "Open connection failed: SSH tunnels are not supported"));
}

// "Test" against servers that refuse, again and again: every test connection is dropped as soon as
// its open failed, often on the connection's own worker; the program keeps running.
TEST(ConnectionDialogOnServer, TestingARefusingServerTwentyTimesKeepsTheProgramRunning) {
    Activated a;
    ASSERT_TRUE(a.activate("starter.new", "PostgreSQL"));
    auto* dialog = a.connection_dialog();
    ASSERT_TRUE(dialog);
    set_row(dialog, "entry_server_host", "127.0.0.1");
    set_row(dialog, "entry_server_database", "postgres");
    set_row(dialog, "entry_server_username", "postgres");
    // Searches for a part of any label, since the port stands in the middle of libpq's message.
    auto mentions = [&](const std::string& part) {
        std::vector<std::string> texts;
        collect_texts(toast_area(dialog), texts);
        for (const auto& t : texts)
            if (t.find(part) != std::string::npos) return true;
        return false;
    };
    for (int i = 1; i <= 20; i++) {
        SCOPED_TRACE(i);
        // A port of its own per try, so each try's own failure is the one waited for.
        std::string port = std::to_string(i);
        set_row(dialog, "entry_server_port", port);
        click(dialog, "button_test");
        // The word after the number keeps ports apart: "port 1 failed" is not found in "port 11
        // failed". The previous try's message names another port, so it cannot end this wait
        // early.
        ASSERT_TRUE(spin_until([&] { return mentions("port " + port + " failed"); }, 20000));
    }
    EXPECT_TRUE(business::registered_connections().empty());
    click(dialog, "button_cancel");
    EXPECT_TRUE(spin_until([&] { return a.connection_dialog() == nullptr; }));
}

TEST(StarterOpenOnServer, OpeningMakesTheFoldersAndATabWhoseConnectionAnswers) {
    // Set before the application starts, so it already holds when the opened profile begins its
    // collection.
    business::set_collect_delay(50);
    Activated a([](Setting* tree) { add(corvane_providers_contracts_server_setting_get_servers(tree), local_profile("Local pg").get()); });
    ASSERT_TRUE(select_row(a.starter(), "Local pg"));
    ASSERT_TRUE(a.activate("starter.open"));
    ASSERT_TRUE(spin_until([&] { return adw_tab_view_get_n_pages(tabs_of(a)) == 1; }, 10000));

    AdwTabPage* page = adw_tab_view_get_selected_page(tabs_of(a));
    EXPECT_STREQ(adw_tab_page_get_title(page), "Local pg");
    auto* workspace = corvane_interface_contracts_ide_iworkbench_get_workspace(a.bench());
    ASSERT_TRUE(workspace);
    EXPECT_STREQ(corvane_interface_contracts_ide_iworkspace_get_icon(workspace), "corvane-server-postgresql");
    // The folder path is the document folder, then the provider, then the profile's title.
    std::string base = path_join(path_join(corvane_interface_kapplication_get_document(a.app.get()), "PostgreSQL"), "Local pg");
    for (const char* sub : {"AutoSave", "Models", "Queries"}) EXPECT_TRUE(is_dir(path_join(base, sub))) << sub;

    // The connection the tab was built on is registered and answers.
    auto uuids = business::registered_connections();
    ASSERT_EQ(uuids.size(), 1u);
    // This reference of the test's own keeps the connection object alive after the manager closes
    // and forgets it, so that its status can still be read at the end.
    auto conn = adopt(business::find_connection(uuids[0].c_str()));
    ASSERT_TRUE(conn);
    if (GObject* held = corvane_interface_contracts_ide_iworkspace_get_connection(workspace)) {
        EXPECT_EQ(held, G_OBJECT(conn.get()));
    }
    EXPECT_EQ(scalar(conn.get(), "SELECT current_database()"), "postgres");
    // Waits for the collector to start before closing; otherwise the count of no collector threads
    // could hold merely because none had begun.
    EXPECT_TRUE(spin_until([&] { return business::collector_started(uuids[0].c_str()); }));


    // Closing leaves no collection thread behind.
    corvane_interface_business_connection_manager_close(corvane_interface_business_connection_manager_get_singleton());
    EXPECT_TRUE(business::registered_connections().empty());
    EXPECT_EQ(collector_threads(), 0);
    EXPECT_EQ(corvane_brennic_contracts_database_iconnection_get_status(conn.get()),
              CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_CLOSED);
}

// A connection opened from the start page and closed with its tab leaves nothing running: its
// worker thread ends with it, however often the user opens and closes it, at once or once it has
// been read; and closing while the tree still loads tells the user of no failure.
TEST(StarterOpenOnServer, OpeningAndClosingFortyTimesLeavesNoConnectionThread) {
    business::set_collect_delay(50);
    Activated a([](Setting* tree) { add(corvane_providers_contracts_server_setting_get_servers(tree), local_profile("Again").get()); });
    // Counted before the first open, so threads of that name already running are not taken for
    // leftovers.
    const int before = threads_named("Connection");
    for (int i = 0; i < 40; i++) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(select_row(a.starter(), "Again"));
        ASSERT_TRUE(a.activate("starter.open"));
        ASSERT_TRUE(spin_until([&] { return adw_tab_view_get_n_pages(tabs_of(a)) == 1; }, 10000));
        auto uuids = business::registered_connections();
        ASSERT_EQ(uuids.size(), 1u);
        // Odd rounds wait until the collection has finished, even rounds close at once, giving
        // twenty closes of each kind.
        if (i % 2) {
            ASSERT_TRUE(spin_until([&] { return business::collector_finished(uuids[0].c_str()); }, 20000));
        }
        adw_tab_view_close_page(tabs_of(a), adw_tab_view_get_selected_page(tabs_of(a)));
        // Both the page and the registered connection must be gone before the next round, which
        // expects exactly one of each.
        ASSERT_TRUE(spin_until([&] { return adw_tab_view_get_n_pages(tabs_of(a)) == 0 && business::registered_connections().empty(); }, 10000));
    }
    // Polled rather than checked once, because a worker thread may end a little after its
    // connection has left the registry.
    EXPECT_TRUE(spin_until([&] { return threads_named("Connection") <= before; }, 10000))
        << threads_named("Connection") << " connection threads left, " << before << " before";
    EXPECT_EQ(collector_threads(), 0);
    // Gives a late failure note time to appear before the windows are looked through.
    spin_for(200);
    for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG))
        ADD_FAILURE() << "a note was shown: " << adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(w));
}

// Each slash in the title becomes an underscore, so "../team/db" is the single folder ".._team_db"
// below the provider's.
TEST(StarterOpenOnServer, ATitleBecomesOneFolderName) {
    Activated a([](Setting* tree) { add(corvane_providers_contracts_server_setting_get_servers(tree), local_profile("../team/db").get()); });
    ASSERT_TRUE(select_row(a.starter(), "../team/db"));
    ASSERT_TRUE(a.activate("starter.open"));
    ASSERT_TRUE(spin_until([&] { return adw_tab_view_get_n_pages(tabs_of(a)) == 1; }, 10000));
    std::string provider = path_join(corvane_interface_kapplication_get_document(a.app.get()), "PostgreSQL");
    EXPECT_TRUE(is_dir(path_join(path_join(provider, ".._team_db"), "Queries")));
    // Taken as a path, the title would climb out of "PostgreSQL" and make "team" directly in the
    // document folder.
    EXPECT_FALSE(exists(path_join(corvane_interface_kapplication_get_document(a.app.get()), "team")));
    corvane_interface_business_connection_manager_close(corvane_interface_business_connection_manager_get_singleton());
}

TEST(StarterOpenOnServer, TwoProfilesOfOneTitleGetFoldersOfTheirOwn) {
    // The opens fail after the folders are made, so no workspace makes any.
    Activated a([](Setting* tree) {
        for (int i = 0; i < 2; i++)
            add(corvane_providers_contracts_server_setting_get_servers(tree), local_profile("Twin", "no_such_database_here").get());
    });
    auto rows = rows_of(a.starter());
    std::vector<guint> twins;
    std::vector<std::string> uuids;
    // Keeps row positions, because selecting by name would find the first "Twin" both times. Entry
    // n of both lists belongs to the same profile.
    for (guint i = 0; i < rows.size(); i++)
        if (name_of(rows[i]) == "Twin") {
            twins.push_back(i);
            uuids.emplace_back(corvane_providers_contracts_server_get_uuid(CORVANE_PROVIDERS_CONTRACTS_SERVER(rows[i])));
        }
    ASSERT_EQ(twins.size(), 2u);
    // Counts the notes instead of looking for one, so a second note for the same open would be
    // noticed.
    auto failures = [&] {
        size_t n = 0;
        for (const auto& note : a.notes()) n += note == "Failed to open connection";
        return n;
    };
    // Each failure is told; the user closes its note before opening the other (a note just like one
    // still on screen is not shown twice).
    for (size_t n = 0; n < twins.size(); n++) {
        gtk_single_selection_set_selected(corvane_interface_starter_starter_view_get_selection(a.starter()), twins[n]);
        ASSERT_TRUE(a.activate("starter.open"));
        ASSERT_TRUE(spin_until([&] { return failures() == 1; }, 10000));
        gtk_window_destroy(GTK_WINDOW(a.note("Failed to open connection")));
        ASSERT_TRUE(spin_until([&] { return failures() == 0; }));
    }
    EXPECT_EQ(adw_tab_view_get_n_pages(tabs_of(a)), 0);
    std::string provider = path_join(corvane_interface_kapplication_get_document(a.app.get()), "PostgreSQL");
    // The profile opened first gets the plain title; the second finds it taken and gets the title,
    // a space and its own uuid.
    const std::string folders[] = {path_join(provider, "Twin"), path_join(provider, "Twin " + uuids[1])};
    for (size_t n = 0; n < 2; n++) {
        SCOPED_TRACE(folders[n]);
        // The marker file holds exactly the uuid of the profile that owns the folder, which is how
        // the two folders are told apart here.
        EXPECT_EQ(read_file(path_join(folders[n], ".corvane-profile")), uuids[n]);
        for (const char* sub : {"AutoSave", "Models", "Queries"}) EXPECT_TRUE(is_dir(path_join(folders[n], sub))) << sub;
    }
}

TEST(StarterOpenOnServer, AFailedOpenIsReportedAndOpensNoTab) {
    Activated a([](Setting* tree) {
        add(corvane_providers_contracts_server_setting_get_servers(tree), local_profile("Missing", "no_such_database_here").get());
    });
    ASSERT_TRUE(select_row(a.starter(), "Missing"));
    ASSERT_TRUE(a.activate("starter.open"));
    // A short heading, and libpq's message in the body.
    ASSERT_TRUE(spin_until([&] { return a.note("Failed to open connection") != nullptr; }, 10000));
    // The body must name the database, so that the user can see which setting was wrong.
    std::string body = str_or(adw_message_dialog_get_body(a.note("Failed to open connection")));
    EXPECT_NE(body.find("no_such_database_here"), std::string::npos) << body;
    EXPECT_EQ(adw_tab_view_get_n_pages(tabs_of(a)), 0);
    EXPECT_TRUE(business::registered_connections().empty());
}

TEST(StarterOpenOnServer, AFolderThatCannotBeMadeIsReportedAndTheOpenGoesOn) {
    Activated a([](Setting* tree) { add(corvane_providers_contracts_server_setting_get_servers(tree), local_profile("Blocked").get()); });
    std::string provider = path_join(corvane_interface_kapplication_get_document(a.app.get()), "PostgreSQL");
    // The provider's folder has to exist before a file can be put in it. That file then bears the
    // profile folder's name, so the folder cannot be created.
    g_mkdir_with_parents(provider.c_str(), 0700);
    write_file(path_join(provider, "Blocked"), "a file where the folder would go");
    ASSERT_TRUE(select_row(a.starter(), "Blocked"));
    ASSERT_TRUE(a.activate("starter.open"));
    ASSERT_TRUE(spin_until([&] { return adw_tab_view_get_n_pages(tabs_of(a)) == 1; }, 10000));
    bool warned = false;
    // Compares only the beginning, as what follows the colon varies. The tab is already open by
    // now, which shows that the warning did not stop the connection.
    for (const auto& n : a.notes()) warned = warned || n.rfind("Failed to create folder: ", 0) == 0;
    EXPECT_TRUE(warned);
    corvane_interface_business_connection_manager_close(corvane_interface_business_connection_manager_get_singleton());
}
