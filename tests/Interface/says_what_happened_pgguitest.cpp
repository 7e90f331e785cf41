// What the program says after something failed, as a user meets it: a note never outgrows the
// screen; a failed statement is what the worksheet's status bar and result show, in the server's
// words; a page of a table that is gone says so once, on itself too; the object tree tries a
// database again when the user does.
#include <gtest/gtest.h>
#include <adwaita.h>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Common/ref.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Objects/Content/content_view.hpp"
#include "tests/Interface/Objects/Query/query_view_support.hpp"
#include "tests/Interface/tree_workspace.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/pg_support.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

int screen_height(GtkWidget* widget) {
    GdkDisplay* display = gtk_widget_get_display(widget);
    GdkSurface* surface = gtk_native_get_surface(gtk_widget_get_native(widget));
    GdkMonitor* monitor = surface ? gdk_display_get_monitor_at_surface(display, surface) : nullptr;
    GdkRectangle area{0, 0, 0, 0};
    if (monitor) gdk_monitor_get_geometry(monitor, &area);
    return area.height;
}

AdwMessageDialog* shown_note(int ms = 10000) {
    AdwMessageDialog* found = nullptr;
    spin_until([&] {
        for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG))
            if (gtk_widget_get_mapped(GTK_WIDGET(w)) && gtk_widget_get_height(GTK_WIDGET(w)) > 0) found = ADW_MESSAGE_DIALOG(w);
        return found != nullptr;
    }, ms);
    return found;
}

size_t lines_in(const std::string& text) {
    size_t n = 1;
    for (char c : text) n += c == '\n';
    return n;
}

}  // namespace

// A refused save on a wide table gives a note of sixty lines of the server's warnings, in its heading
// or in its detail: the note stays within the screen, its heading holds a few lines, all the server's
// lines are there to read (they scroll), and the Close button lies inside the note.
TEST(SaysWhatHappened, ANoteWithSixtyLinesOfServerTextFitsTheScreenWithItsButtonInReach) {
    std::string warnings;
    for (int i = 1; i <= 60; i++)
        warnings += "WARNING:  no privileges were granted for column \"column_" + std::to_string(i) + "\" of relation \"wide\"\n";
    for (const bool in_heading : {true, false}) {
        SCOPED_TRACE(in_heading ? "the server's lines in the heading" : "the server's lines in the detail");
        GtkWindow* window = GTK_WINDOW(gtk_window_new());
        gtk_window_set_default_size(window, 800, 600);
        gtk_window_present(window);
        ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(window)); }));
        const std::string heading = in_heading ? "Failed to save the table's privileges: " + warnings : "Failed to save the table's privileges";
        corvane_interface_dialogs_message_box_error(GTK_WIDGET(window), heading.c_str(), in_heading ? "" : warnings.c_str());
        AdwMessageDialog* note = shown_note();
        ASSERT_TRUE(note);
        spin_for(200);  // laid out
        const int screen = screen_height(GTK_WIDGET(note));
        ASSERT_GT(screen, 0);
        const int height = gtk_widget_get_height(GTK_WIDGET(note));
        EXPECT_LE(height, screen) << "the note is taller than the screen";
        // The server's lines are there to read: the note takes much of the screen for them, not a
        // sliver that scrolls.
        EXPECT_GE(height, screen / 2) << "the note's texts are squeezed";
        GtkWidget* close = find_button(GTK_WIDGET(note), "_Close");
        if (!close) close = find_button(GTK_WIDGET(note), "Close");
        ASSERT_TRUE(close);
        graphene_rect_t bounds;
        ASSERT_TRUE(gtk_widget_compute_bounds(close, GTK_WIDGET(note), &bounds));
        EXPECT_GE(bounds.origin.y, 0);
        EXPECT_LE(bounds.origin.y + bounds.size.height, float(height)) << "the Close button is out of the note";
        const std::string shown_heading = str_or(adw_message_dialog_get_heading(note));
        EXPECT_LE(lines_in(shown_heading), 3u) << shown_heading;
        const std::string body = str_or(adw_message_dialog_get_body(note));
        EXPECT_NE(body.find("\"column_60\""), std::string::npos) << "the last of the server's lines is not there to read";
        EXPECT_NE(body.find("\"column_1\""), std::string::npos);
        gtk_window_destroy(GTK_WINDOW(note));
        gtk_window_destroy(window);
        spin_for(20);
    }
}

// A statement that fails after one that returned rows: the status bar names the failed statement and
// that it failed, the result book no longer shows the earlier run's rows, and no line of the message
// pane carries libpq's status names or a bare code.
TEST(SaysWhatHappened, AFailingStatementIsWhatTheStatusBarAndTheResultShow) {
    QueryFixture f;
    f.type("SELECT 41 + 1 AS answer");
    f.run();
    ASSERT_EQ(f.titles(), std::vector<std::string>{"Result 1"});
    ASSERT_EQ(f.cell(1, 0, 0), "42");
    ASSERT_EQ(std::string(str_or(corvane_interface_contracts_ide_iworksheet_get_message(sheet(f.view)))), "SELECT 41 + 1 AS answer");

    f.type("SELECT 1 / (SELECT count(*) FROM pg_class WHERE false)");
    f.run();
    const std::string status = str_or(corvane_interface_contracts_ide_iworksheet_get_message(sheet(f.view)));
    EXPECT_EQ(status, "Failed: SELECT 1 / (SELECT count(*) FROM pg_class WHERE false)");
    EXPECT_TRUE(f.titles().empty()) << "the result book still shows the earlier run's rows";
    const std::string lines = f.all_lines();
    EXPECT_NE(lines.find("division by zero"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("PGRES_"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("-2 :"), std::string::npos) << lines;
    EXPECT_NE(lines.find("Failed: ERROR:  division by zero"), std::string::npos) << lines;

    // A later statement that runs shows as the status again.
    f.type("SELECT 7");
    f.run();
    EXPECT_EQ(std::string(str_or(corvane_interface_contracts_ide_iworksheet_get_message(sheet(f.view)))), "SELECT 7");
    EXPECT_EQ(f.titles(), std::vector<std::string>{"Result 1"});
}

// A page of a table that is gone (as the layout brings a page back, or a search hit opens one, after
// the table was dropped): one note says so, and the page says it on itself; no second note follows.
TEST(SaysWhatHappened, APageOfATableThatIsGoneSaysSoOnceAndOnItself) {
    TreeWorkspace w({"CREATE TABLE kept (id int)", "CREATE TABLE gone (id int)"});
    w.db.exec("DROP TABLE gone");
    GtkWidget* page = w.build(CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_VIEW, "gone", w.db.name(), "public", "gone");
    ASSERT_TRUE(page);
    ASSERT_TRUE(spin_until([&] { return !w.app->notes().empty(); }, 30000)) << "nothing said";
    // Whatever else the page reads has ended by now, or ends meanwhile: still one note.
    spin_for(1500);
    const auto notes = w.app->notes();
    ASSERT_EQ(notes.size(), 1u) << testing::PrintToString(notes);
    EXPECT_EQ(notes[0].rfind("The table “public.gone” could not be read", 0), 0u) << notes[0];
    GtkWidget* said = find_widget(page, [](GtkWidget* wd) {
        return GTK_IS_LABEL(wd) && gtk_widget_get_visible(wd) && std::string(gtk_label_get_text(GTK_LABEL(wd))).find("could not be read") != std::string::npos;
    });
    ASSERT_TRUE(said) << "the page does not say what happened to its table";
    const std::string text = gtk_label_get_text(GTK_LABEL(said));
    EXPECT_NE(text.find("not in the database"), std::string::npos) << text;
    EXPECT_NE(text.find("does not exist"), std::string::npos) << text;
}

// A database of the server that refuses sessions when its row is opened in the object tree: the note
// says so and the row closes again; once the database takes sessions, opening the row again reads
// it (no earlier refusal told again).
TEST(SaysWhatHappened, TheTreeTriesADatabaseAgainWhenTheUserOpensItAgain) {
    ScratchDb other{"swo"};
    other.exec("CREATE SCHEMA inside_other");
    auto admin = [](const std::string& sql) {
        PGconn* conn = pg_connect();
        pg_exec(conn, sql);
        PQfinish(conn);
    };
    struct Allow {
        std::function<void(const std::string&)> admin;
        std::string name;
        ~Allow() { admin("ALTER DATABASE " + name + " ALLOW_CONNECTIONS true"); }
    } allow{admin, other.name()};
    TreeWorkspace w({"CREATE TABLE t (id int)"});
    ASSERT_TRUE(spin_until([&] { return bool(w.row(other.name(), 0)); }, 20000)) << testing::PrintToString(w.rows());
    admin("ALTER DATABASE " + other.name() + " ALLOW_CONNECTIONS false");

    gtk_tree_list_row_set_expanded(w.row(other.name(), 0).get(), TRUE);
    ASSERT_TRUE(spin_until([&] {
        for (const auto& n : w.app->notes())
            if (n.rfind("Failed to open database " + other.name(), 0) == 0) return true;
        return false;
    }, 30000)) << testing::PrintToString(w.app->notes()) << testing::PrintToString(w.rows());
    EXPECT_TRUE(spin_until([&] { return !gtk_tree_list_row_get_expanded(w.row(other.name(), 0).get()); }, 10000))
        << "the row stays open with nothing below it";
    w.app->close_toplevels();
    spin_for(50);

    admin("ALTER DATABASE " + other.name() + " ALLOW_CONNECTIONS true");
    gtk_tree_list_row_set_expanded(w.row(other.name(), 0).get(), TRUE);
    EXPECT_TRUE(spin_until([&] {
        auto row = w.row(other.name(), 0);
        auto below = row ? TreeWorkspace::children(row.get()) : std::vector<std::string>{};
        return std::find(below.begin(), below.end(), "inside_other") != below.end();
    }, 30000)) << "the database was not read again";
    EXPECT_TRUE(w.app->notes().empty()) << testing::PrintToString(w.app->notes());

    // A click on the database (a right-click selects its row the same way) while it refuses
    // sessions: the note says so and the tree stands where the connection stays; once it takes
    // sessions, the next click on it goes there, with no earlier refusal told again.
    admin("ALTER DATABASE " + other.name() + " ALLOW_CONNECTIONS false");
    ASSERT_TRUE(w.click(other.name(), 0));
    ASSERT_TRUE(spin_until([&] {
        for (const auto& n : w.app->notes())
            if (n.rfind("Failed to reopen connection", 0) == 0) return true;
        return false;
    }, 30000)) << testing::PrintToString(w.app->notes());
    EXPECT_TRUE(spin_until([&] { return w.selected_name() != other.name(); }, 10000)) << "the tree stands on a database it could not open";
    w.app->close_toplevels();
    spin_for(50);
    ASSERT_EQ(w.on_database(), w.a());

    admin("ALTER DATABASE " + other.name() + " ALLOW_CONNECTIONS true");
    ASSERT_TRUE(w.click(other.name(), 0));
    w.arrived(other.name());
    EXPECT_TRUE(w.app->notes().empty()) << testing::PrintToString(w.app->notes());
}
