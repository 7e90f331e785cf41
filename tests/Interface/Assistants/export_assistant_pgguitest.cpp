// The export assistant over tables of a scratch database of the test server, driven page by page as
// a user would: the files it writes in each format, its progress, its report, a table that is gone
// by the time of the run, and columns exported under new titles.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Common/ref.hpp"
#include "Interface/Assistants/Export/columns_page.hpp"
#include "Interface/Assistants/Export/export_assistant.hpp"
#include "Interface/Assistants/Export/format_page.hpp"
#include "Interface/Assistants/Export/process_page.hpp"
#include "Interface/Assistants/Export/summary_page.hpp"
#include "Interface/Assistants/Export/tables_page.hpp"
#include "Interface/Assistants/dsv_options_page.hpp"
#include "Interface/Assistants/page_lists.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "tests/Interface/Assistants/progress_log.hpp"
#include "tests/Interface/Objects/Query/query_view_support.hpp"
#include "tests/Interface/running_job.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/pg_support.hpp"
#include "tests/support/small_disk.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;
namespace pl = corvane::ui::assistant;

namespace {

using Assistant = CorvaneInterfaceAssistantsAssistant;
using Export = CorvaneInterfaceAssistantsExportExportAssistant;
using Page = CorvaneInterfaceAssistantsBasePage;

struct Outcome {
    std::vector<double> fractions;
    std::string summary_key, summary_label, log;
    bool bar_failed = false;  // the bar of the ended run shows a failure
    std::string bar_text;
};

struct ExportFixture {
    ScratchDb db{"ex"};
    Ref<Conn> conn;
    TempDir dir;
    Export* assistant = nullptr;

    ExportFixture() {
        db.exec("CREATE TABLE \"Mixed Case\" (id int, \"a,b\" text)");
        db.exec("INSERT INTO \"Mixed Case\" VALUES (1, 'x'), (2, NULL)");
        db.exec("CREATE TABLE plain (n int, label text)");
        db.exec("INSERT INTO plain VALUES (7, 'seven <7> & more')");
        db.exec("CREATE TABLE third (d date)");
        db.exec("INSERT INTO third VALUES ('2024-02-29')");
        db.exec("CREATE VIEW doubled AS SELECT n * 2 AS twice FROM plain");
        conn = open_connection(db.name());
    }
    ~ExportFixture() {
        if (assistant) gtk_window_destroy(GTK_WINDOW(assistant));
        spin_for(10);
    }
    Assistant* base() const { return CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(assistant); }
    GeeHashMap* options() const { return corvane_interface_assistants_assistant_get_options(base()); }
    Page* page(guint i) const { return corvane_interface_assistants_assistant_get_page(base(), i); }
    guint index() const { return corvane_interface_assistants_assistant_get_index(base()); }
    std::string path(const std::string& name, const std::string& suffix) const { return dir.file(name + "." + suffix); }

    void open(const char* table = "Mixed Case") {
        assistant = corvane_interface_assistants_export_export_assistant_new(conn.get(), db.name().c_str(), "public", table);
        gtk_window_set_default_size(GTK_WINDOW(assistant), 900, 700);
        gtk_window_present(GTK_WINDOW(assistant));
        ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(page(0))) && gtk_widget_get_width(GTK_WIDGET(page(0))) > 0; }));
    }
    // Next, and wait until page `to` is shown.
    void next(guint to) {
        g_signal_emit_by_name(corvane_interface_assistants_assistant_get_button_next(base()), "clicked");
        ASSERT_TRUE(spin_until([&] { return index() == to; }, 10000)) << "page " << to;
        spin_for(20);
    }
    CorvaneInterfaceAssistantsExportTablesPage* tables() const { return CORVANE_INTERFACE_ASSISTANTS_EXPORT_TABLES_PAGE(page(1)); }
    CorvaneInterfaceAssistantsExportColumnsPage* columns() const { return CORVANE_INTERFACE_ASSISTANTS_EXPORT_COLUMNS_PAGE(page(2)); }

    // The rows of the tables page as "state|type|name|file".
    std::vector<std::string> table_rows() const {
        std::vector<std::string> out;
        auto* list = corvane_interface_assistants_export_tables_page_get_objects(tables());
        for (guint i = 0; i < g_list_model_get_n_items(G_LIST_MODEL(list)); i++) {
            auto row = adopt(pl::row_at(list, i));
            out.push_back(std::string(pl::bool_at(row.get(), 0) ? "on" : "off") + "|" + pl::text_at(row.get(), 1) + "|" +
                          pl::text_at(row.get(), 2) + "|" + pl::text_at(row.get(), 3));
        }
        return out;
    }
    void choose(const std::string& name) {
        auto* list = corvane_interface_assistants_export_tables_page_get_objects(tables());
        for (guint i = 0; i < g_list_model_get_n_items(G_LIST_MODEL(list)); i++) {
            auto row = adopt(pl::row_at(list, i));
            if (pl::text_at(row.get(), 2) == name) corvane_interface_assistants_export_tables_page_set_selected(tables(), i, TRUE);
        }
    }
    // Format page to the tables page, waiting for its list.
    void to_tables(const char* format, size_t objects = 4) {
        auto* format_page = CORVANE_INTERFACE_ASSISTANTS_EXPORT_FORMAT_PAGE(page(0));
        corvane_interface_assistants_export_format_page_set_format(format_page, format);
        corvane_interface_assistants_export_format_page_set_folder(format_page, dir.path().c_str());
        next(1);
        ASSERT_TRUE(spin_until([&] { return table_rows().size() == objects; }, 15000));
    }
    // Columns page shown, its first table listed.
    void to_columns() {
        next(2);
        ASSERT_TRUE(spin_until([&] {
            return g_list_model_get_n_items(G_LIST_MODEL(corvane_interface_assistants_export_columns_page_get_columns(columns()))) > 0;
        }, 15000));
    }
    // Table `position` of the columns page shown, once its first column is listed as `first`.
    void show_table(guint position, const std::string& first) {
        corvane_interface_assistants_export_columns_page_select_table(columns(), position);
        ASSERT_TRUE(spin_until([&] {
            auto* list = corvane_interface_assistants_export_columns_page_get_columns(columns());
            auto row = adopt(pl::row_at(list, 0));
            return row && pl::text_at(row.get(), 1) == first;
        }, 15000)) << first;
    }
    // Next pressed on a page that refuses to be left: the page stays, and the notice says why.
    std::string refused() {
        const guint at = index();
        g_signal_emit_by_name(corvane_interface_assistants_assistant_get_button_next(base()), "clicked");
        spin_for(100);
        EXPECT_EQ(index(), at);
        return corvane_interface_assistants_assistant_get_last_toast(base());
    }
    // From the columns page (and options page, if any) through the run to the summary.
    Outcome run(const std::function<void(Page*)>& options_page = nullptr) {
        Outcome out;
        guint process_index = corvane_interface_assistants_export_export_assistant_get_options_page(assistant) ? 4 : 3;
        auto* process = CORVANE_INTERFACE_ASSISTANTS_EXPORT_PROCESS_PAGE(page(process_index));
        corvane_interface_assistants_export_process_page_set_delay(process, 20);
        GtkWidget* bar = find_widget(GTK_WIDGET(process), [](GtkWidget* w) { return GTK_IS_PROGRESS_BAR(w); });
        g_signal_connect(bar, "notify::fraction", G_CALLBACK(+[](GtkProgressBar* b, GParamSpec*, gpointer d) {
                             auto* seen = static_cast<std::vector<double>*>(d);
                             double now = gtk_progress_bar_get_fraction(b);
                             if (seen->empty() || seen->back() != now) seen->push_back(now);
                         }), &out.fractions);
        if (process_index == 4) {
            next(3);
            if (options_page) options_page(page(3));
        }
        next(process_index);
        EXPECT_TRUE(spin_until([&] { return corvane_interface_assistants_base_page_get_is_completed(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(process)); },
                               30000));
        g_signal_handlers_disconnect_matched(bar, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &out.fractions);
        out.bar_failed = gtk_widget_has_css_class(bar, "failed");
        out.bar_text = str_or(gtk_progress_bar_get_text(GTK_PROGRESS_BAR(bar)));
        spin_for(50);  // the last log lines
        CString log(corvane_interface_assistants_export_process_page_get_log(process));
        out.log = log.get();
        next(process_index + 1);
        out.summary_key = pl::option(options(), "SUMMARY");
        out.summary_label = corvane_interface_assistants_export_summary_page_get_text(
            CORVANE_INTERFACE_ASSISTANTS_EXPORT_SUMMARY_PAGE(page(process_index + 1)));
        EXPECT_FALSE(gtk_widget_get_sensitive(corvane_interface_assistants_assistant_get_button_next(base())));
        return out;
    }
};

void header_on(Page* page) {
    if (!CORVANE_INTERFACE_ASSISTANTS_IS_DSV_OPTIONS_PAGE(page)) return;  // xml: its defaults
    GtkWidget* row = find_widget(GTK_WIDGET(page), [](GtkWidget* w) {
        return CORVANE_INTERFACE_COMPAT_IS_SWITCH_ROW(w) &&
               std::string(adw_preferences_row_get_title(ADW_PREFERENCES_ROW(w))) == "First row is header";
    });
    ASSERT_NE(row, nullptr);
    corvane_interface_compat_switch_row_set_active(CORVANE_INTERFACE_COMPAT_SWITCH_ROW(row), TRUE);
}

}  // namespace

TEST(ExportAssistantRun, TablesPageListsTablesThenViewsWithTheOpeningObjectOn) {
    ExportFixture f;
    f.open("plain");
    f.to_tables("csv");
    auto rows = f.table_rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], "off|Table|Mixed Case|");
    EXPECT_EQ(rows[1], "on|Table|plain|" + f.path("plain", "csv"));
    EXPECT_EQ(rows[2], "off|Table|third|");
    EXPECT_EQ(rows[3], "off|View|doubled|");
    EXPECT_TRUE(corvane_interface_assistants_base_page_get_is_completed(f.page(1)));
    EXPECT_EQ(std::string(gtk_window_get_title(GTK_WINDOW(f.assistant))), "Select tables - Data export");
    // Off again: the file is forgotten, the page stays completed; nothing chosen writes empty lists.
    corvane_interface_assistants_export_tables_page_set_selected(f.tables(), 1, FALSE);
    EXPECT_EQ(f.table_rows()[1], "off|Table|plain|");
    EXPECT_TRUE(corvane_interface_assistants_base_page_get_is_completed(f.page(1)));
    corvane_interface_assistants_base_page_completion(f.page(1));
    EXPECT_EQ(pl::option(f.options(), "TABLELIST"), "");
    EXPECT_EQ(pl::option(f.options(), "TABLESMAP"), "");
    // A file cell of blanks gets the default path; a typed one is kept.
    corvane_interface_assistants_export_tables_page_set_selected(f.tables(), 0, TRUE);
    corvane_interface_assistants_export_tables_page_set_selected(f.tables(), 3, TRUE);
    {
        auto* list = corvane_interface_assistants_export_tables_page_get_objects(f.tables());
        auto first = adopt(pl::row_at(list, 0));
        pl::set_text_at(first.get(), 3, "   ");
        auto view = adopt(pl::row_at(list, 3));
        pl::set_text_at(view.get(), 3, " /tmp/elsewhere.csv ");
    }
    corvane_interface_assistants_base_page_completion(f.page(1));
    EXPECT_EQ(pl::option(f.options(), "TABLELIST"), "Mixed Case,doubled");
    EXPECT_EQ(pl::option(f.options(), "TABLESMAP"), "Mixed Case=" + f.path("Mixed Case", "csv") + ";doubled=/tmp/elsewhere.csv");
}

TEST(ExportAssistantRun, ThreeTablesInEveryFormat) {
    struct Case {
        const char* format;
        std::vector<std::string> mixed;  // texts the file of "Mixed Case" holds
        std::vector<std::string> plain;  // of plain
    } cases[] = {
        {"csv", {"id,\"a,b\"\r\n1,x\r\n2,\r\n"}, {"n,label\r\n7,seven <7> & more\r\n"}},
        {"tsv", {"id\ta,b\r\n1\tx\r\n2\t\r\n"}, {"n\tlabel\r\n7\tseven <7> & more\r\n"}},
        {"txt", {"id;a,b\r\n1;x\r\n2;\r\n"}, {"n;label\r\n7;seven <7> & more\r\n"}},
        {"json", {"\"a,b\"", "\"x\"", "null"}, {"\"seven <7> & more\""}},
        {"xml", {"<id>1</id>", "x"}, {"seven &lt;7&gt; &amp; more"}},
        {"sql", {"INSERT INTO", "\"Mixed Case\"", "\"a,b\"", "'x'", "NULL"}, {"'seven <7> & more'"}},
        {"html", {"<table", "a,b", ">x<"}, {"seven &lt;7&gt; &amp; more"}},
        {"md", {"| id | a,b |", "| 1 | x |"}, {"seven &lt;7&gt; &amp; more"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        ExportFixture f;
        f.open();
        f.to_tables(c.format);
        f.choose("plain");
        f.choose("third");
        f.to_columns();
        Outcome out = f.run(header_on);
        ASSERT_EQ(out.fractions.size() >= 3, true);
        std::vector<double> tail(out.fractions.end() - 3, out.fractions.end());
        EXPECT_NEAR(tail[0], 1.0 / 3, 1e-9);
        EXPECT_NEAR(tail[1], 2.0 / 3, 1e-9);
        EXPECT_NEAR(tail[2], 1.0, 1e-9);
        std::string mixed = read_file(f.path("Mixed Case", c.format));
        std::string plain = read_file(f.path("plain", c.format));
        std::string third = read_file(f.path("third", c.format));
        for (const auto& text : c.mixed) EXPECT_NE(mixed.find(text), std::string::npos) << text << "\n---\n" << mixed;
        for (const auto& text : c.plain) EXPECT_NE(plain.find(text), std::string::npos) << text << "\n---\n" << plain;
        EXPECT_NE(third.find("2024-02-29"), std::string::npos) << third;
        std::string report = "Exported Mixed Case to file " + f.path("Mixed Case", c.format) + " successfully.\n" +
                             "Exported plain to file " + f.path("plain", c.format) + " successfully.\n" +
                             "Exported third to file " + f.path("third", c.format) + " successfully.\n";
        EXPECT_EQ(out.summary_key, report);
        EXPECT_EQ(out.summary_label, report);
        EXPECT_FALSE(out.bar_failed) << "a run that wrote everything shows no failure";
        // The page's log holds what the run did, not the program's own bookkeeping.
        EXPECT_EQ(out.log.find("register GUI log handler."), std::string::npos) << out.log;
        EXPECT_EQ(lines_without_clock(out.log), std::vector<std::string>{}) << "every line starts with its time";
    }
}

TEST(ExportAssistantRun, ATableDroppedBeforeTheRunFailsAloneAndItsLineIsShownAsText) {
    ExportFixture f;
    f.db.exec("CREATE TABLE \"<b>gone</b>\" (x int)");
    f.open("plain");
    f.to_tables("json", 5);
    f.choose("<b>gone</b>");
    f.choose("third");
    f.to_columns();
    f.db.exec("DROP TABLE \"<b>gone</b>\"");
    Outcome out = f.run();
    std::string gone = f.dir.file("<b>gone<_b>.json");  // one file name: no folder separator
    EXPECT_NE(out.summary_key.find("Exporting <b>gone</b> to file " + gone + " failed:\n\t===>"), std::string::npos) << out.summary_key;
    EXPECT_NE(out.summary_key.find("Exported plain to file " + f.path("plain", "json") + " successfully.\n"), std::string::npos);
    EXPECT_NE(out.summary_key.find("Exported third to file " + f.path("third", "json") + " successfully.\n"), std::string::npos);
    EXPECT_FALSE(g_file_test(gone.c_str(), G_FILE_TEST_EXISTS));
    EXPECT_TRUE(g_file_test(f.path("third", "json").c_str(), G_FILE_TEST_EXISTS));
    // The bar shows the run as failed, saying how much could not be written.
    EXPECT_TRUE(out.bar_failed);
    EXPECT_EQ(out.bar_text, "1 of 3 objects could not be written");
    // Shown as the text it is, not as markup.
    EXPECT_NE(out.summary_label.find("<b>gone</b>"), std::string::npos);
    EXPECT_NE(out.log.find("<b>gone</b>"), std::string::npos) << out.log;

    // Back to the process page and on again: no second run.
    g_signal_emit_by_name(corvane_interface_assistants_assistant_get_button_back(f.base()), "clicked");
    ASSERT_TRUE(spin_until([&] { return f.index() == 3; }, 10000));
    auto* process = CORVANE_INTERFACE_ASSISTANTS_EXPORT_PROCESS_PAGE(f.page(3));
    spin_for(200);
    f.next(4);
    CString log(corvane_interface_assistants_export_process_page_get_log(process));
    std::string text = log.get();
    size_t runs = 0;
    const std::string written = "Exported third to file ";
    for (size_t at = text.find(written); at != std::string::npos; at = text.find(written, at + 1)) runs++;
    EXPECT_EQ(runs, 1u) << text;
    EXPECT_EQ(pl::option(f.options(), "SUMMARY"), out.summary_key);
}

TEST(ExportAssistantRun, RetitledAndUncheckedColumns) {
    ExportFixture f;
    f.open("Mixed Case");
    f.to_tables("csv");
    f.choose("plain");
    f.to_columns();
    // Mixed Case: "a,b" under the title "Key=1, x"; plain: label left out.
    corvane_interface_assistants_export_columns_page_set_target(f.columns(), 1, "Key=1, x");
    ASSERT_NO_FATAL_FAILURE(f.show_table(1, "n"));
    corvane_interface_assistants_export_columns_page_set_state(f.columns(), 1, FALSE);
    // Back to Mixed Case: its saved mapping shows again.
    corvane_interface_assistants_export_columns_page_select_table(f.columns(), 0);
    ASSERT_TRUE(spin_until([&] {
        auto* list = corvane_interface_assistants_export_columns_page_get_columns(f.columns());
        auto row = adopt(pl::row_at(list, 1));
        return row && pl::text_at(row.get(), 2) == "Key=1, x";
    }, 15000));
    Outcome out = f.run(header_on);
    std::string columns = pl::option(f.options(), "COLUMNS");
    EXPECT_NE(columns.find("plain#n=n"), std::string::npos) << columns;
    EXPECT_NE(columns.find("Mixed Case#id=id,a\\,b=Key\\=1\\, x"), std::string::npos) << columns;
    EXPECT_EQ(read_file(f.path("Mixed Case", "csv")), "id,\"Key=1, x\"\r\n1,x\r\n2,\r\n");
    EXPECT_EQ(read_file(f.path("plain", "csv")), "n\r\n7\r\n");
}

TEST(ExportAssistantRun, ATableWithEveryColumnUntickedIsRefusedUntilOneIsTicked) {
    ExportFixture f;
    f.open("Mixed Case");
    f.to_tables("csv");
    f.choose("plain");
    f.to_columns();
    // Every column of Mixed Case off, then plain shown: Next names Mixed Case and stays.
    corvane_interface_assistants_export_columns_page_set_all(f.columns(), FALSE);
    ASSERT_NO_FATAL_FAILURE(f.show_table(1, "n"));
    std::string toast = f.refused();
    EXPECT_NE(toast.find("No column of Mixed Case is chosen"), std::string::npos) << toast;
    // The table shown with every column off is refused as well.
    ASSERT_NO_FATAL_FAILURE(f.show_table(0, "id"));
    toast = f.refused();
    EXPECT_NE(toast.find("No column of Mixed Case is chosen"), std::string::npos) << toast;
    // One column ticked: the run writes that column only.
    corvane_interface_assistants_export_columns_page_set_state(f.columns(), 0, TRUE);
    Outcome out = f.run(header_on);
    EXPECT_EQ(read_file(f.path("Mixed Case", "csv")), "id\r\n1\r\n2\r\n");
    EXPECT_EQ(read_file(f.path("plain", "csv")), "n,label\r\n7,seven <7> & more\r\n");
    EXPECT_EQ(out.summary_key.find("failed"), std::string::npos) << out.summary_key;
}

TEST(ExportAssistantRun, OpenedWithoutASchemaItOffersTheConnectionsSchemas) {
    ExportFixture f;
    f.db.exec("CREATE SCHEMA \"Other One\"; CREATE TABLE \"Other One\".far (k int, v text); INSERT INTO \"Other One\".far VALUES (5, 'five')");
    f.assistant = corvane_interface_assistants_export_export_assistant_new(f.conn.get(), "", "", "");
    gtk_window_set_default_size(GTK_WINDOW(f.assistant), 900, 700);
    gtk_window_present(GTK_WINDOW(f.assistant));
    ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(f.page(0))) && gtk_widget_get_width(GTK_WIDGET(f.page(0))) > 0; }));
    ASSERT_NO_FATAL_FAILURE(f.to_tables("csv"));
    EXPECT_TRUE(visible_windows(ADW_TYPE_MESSAGE_DIALOG).empty());
    EXPECT_EQ(pl::option(f.options(), "SCHEMA"), "public");
    auto* row = ADW_COMBO_ROW(find_widget(GTK_WIDGET(f.tables()), [](GtkWidget* w) { return ADW_IS_COMBO_ROW(w); }));
    ASSERT_NE(row, nullptr);
    GListModel* schemas = adw_combo_row_get_model(row);
    guint other = GTK_INVALID_LIST_POSITION;
    for (guint i = 0; i < g_list_model_get_n_items(schemas); i++)
        if (g_strcmp0(gtk_string_list_get_string(GTK_STRING_LIST(schemas), i), "Other One") == 0) other = i;
    ASSERT_NE(other, GTK_INVALID_LIST_POSITION);
    // Another schema: its tables are listed, and the rest of the export reads that schema.
    adw_combo_row_set_selected(row, other);
    ASSERT_TRUE(spin_until([&] { return f.table_rows() == std::vector<std::string>{"off|Table|far|"}; }, 15000));
    f.choose("far");
    f.to_columns();
    Outcome out = f.run(header_on);
    EXPECT_EQ(read_file(f.path("far", "csv")), "k,v\r\n5,five\r\n");
    EXPECT_EQ(out.summary_key, "Exported far to file " + f.path("far", "csv") + " successfully.\n");
}

TEST(ExportAssistantRun, AFullDiskKeepsTheOldFileAndTheReportSaysWhy) {
    SmallDisk disk(64);
    if (!disk.ready()) GTEST_SKIP() << "no right to mount a small file system here";
    ExportFixture f;
    f.db.exec("CREATE TABLE big AS SELECT g AS n, repeat('x', 60) AS filler FROM generate_series(1, 20000) g");
    const std::string old = disk.file("big.csv");
    write_file(old, "the export of yesterday\n");
    f.open("big");
    auto* format_page = CORVANE_INTERFACE_ASSISTANTS_EXPORT_FORMAT_PAGE(f.page(0));
    corvane_interface_assistants_export_format_page_set_format(format_page, "csv");
    corvane_interface_assistants_export_format_page_set_folder(format_page, disk.path().c_str());
    f.next(1);
    ASSERT_TRUE(spin_until([&] { return f.table_rows().size() == 5; }, 15000));
    f.to_columns();
    Outcome out = f.run();
    EXPECT_NE(out.summary_key.find("Exporting big to file " + old + " failed:"), std::string::npos) << out.summary_key;
    EXPECT_NE(out.summary_key.find("No space left on device"), std::string::npos) << out.summary_key;
    EXPECT_EQ(out.summary_key.find("The copy was stopped."), std::string::npos) << out.summary_key;
    EXPECT_EQ(read_file(old), "the export of yesterday\n");
}

namespace {

// The export of a table of 5000 rows held by another session, up to its process page, the run
// waiting for the table.
struct HeldExport {
    ExportFixture f;
    std::unique_ptr<HeldTable> held;
    CorvaneInterfaceAssistantsExportProcessPage* process = nullptr;

    void start() {
        f.db.exec("CREATE TABLE held (n int, label text)");
        f.db.exec("INSERT INTO held SELECT g, 'row ' || g FROM generate_series(1, 5000) g");
        f.open("held");
        f.to_tables("csv", 5);
        f.to_columns();
        f.next(3);
        process = CORVANE_INTERFACE_ASSISTANTS_EXPORT_PROCESS_PAGE(f.page(4));
        corvane_interface_assistants_export_process_page_set_delay(process, 20);
        held = std::make_unique<HeldTable>(f.db.name(), "held");
        f.next(4);
        ASSERT_TRUE(spin_until([&] { return waits_for_lock(f.db); }, 30000)) << "the export never came to the table";
    }
    // Closes the window as its close button does: the question it asks (NULL when it closed without asking).
    AdwMessageDialog* ask() { return close_and_wait_question(GTK_WINDOW(f.assistant), "The export is still running."); }
};

}  // namespace

// Closing the assistant while its export waits for a table another session holds: the close asks
// first; "Stop and close" stops the export, and once the table is free nothing more happens: no
// critical (the export never reaches the freed window), the old file as it was, no new file left
// beside it.
TEST(JobsOutliveTheirWindow, AnExportClosedWhileItWaitsAsksThenStopsAndKeepsTheOldFile) {
    HeldExport e;
    ExportFixture& f = e.f;
    const std::string old = f.path("held", "csv");
    write_file(old, "the export of yesterday\n");
    ASSERT_NO_FATAL_FAILURE(e.start());
    Watched run(e.process);

    gtk_window_close(GTK_WINDOW(f.assistant));
    AdwMessageDialog* question = wait_question("The export is still running.");
    ASSERT_TRUE(question) << "the window closed without asking";
    // "Cancel" keeps the window and its export.
    answer(question, 0);
    spin_for(100);
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(f.assistant)));
    gtk_window_close(GTK_WINDOW(f.assistant));
    question = wait_question("The export is still running.");
    ASSERT_TRUE(question);
    Watched window(f.assistant);
    answer(question, 1);
    f.assistant = nullptr;
    EXPECT_TRUE(spin_until([&] { return window.gone(); }, 10000)) << "the window stayed";
    EXPECT_TRUE(spin_until([&] { return !waits_for_lock(f.db); }, 10000)) << "the export still waits for the table";
    e.held->release();
    ASSERT_TRUE(spin_until([&] { return run.gone(); }, 30000)) << "the export never ended";
    EXPECT_EQ(read_file(old), "the export of yesterday\n");
    EXPECT_EQ(files_in(f.dir.path()), std::vector<std::string>{"held.csv"});
}

// The close question answered "Stop and close" by a click on its button while the export waits for
// its table: the question goes before the window, the program goes on, the export stops, and no file
// is left in the folder, neither the export's nor a part of it.
TEST(StopAndClose, AClickOnTheQuestionStopsTheExportAndLeavesNoFile) {
    HeldExport e;
    ASSERT_NO_FATAL_FAILURE(e.start());
    Watched run(e.process);
    GtkWindow* window = GTK_WINDOW(e.f.assistant);
    AdwMessageDialog* question = e.ask();
    ASSERT_TRUE(question) << "the window closed without asking";
    e.f.assistant = nullptr;
    EXPECT_TRUE(stopped_and_closed(question, window));
    EXPECT_TRUE(spin_until([&] { return !waits_for_lock(e.f.db); }, 10000)) << "the export still waits for the table";
    e.held->release();
    ASSERT_TRUE(spin_until([&] { return run.gone(); }, 30000)) << "the export never ended";
    spin_for(200);
    EXPECT_EQ(files_in(e.f.dir.path()), std::vector<std::string>{});
}

// The export ends on its own while the close question is up: the question then says that it has
// finished, and "Close" clicked closes the window, the question going first; the program goes on:
// the finished export's file is whole, and nothing else is left beside it.
TEST(StopAndClose, AClickOnTheQuestionAfterTheExportEndedClosesTheWindow) {
    HeldExport e;
    ASSERT_NO_FATAL_FAILURE(e.start());
    Watched run(e.process);
    GtkWindow* window = GTK_WINDOW(e.f.assistant);
    AdwMessageDialog* question = e.ask();
    ASSERT_TRUE(question) << "the window closed without asking";
    e.held->release();
    ASSERT_TRUE(spin_until([&] { return !corvane_interface_assistants_assistant_get_job_running(e.f.base()); }, 30000))
        << "the export never ended";
    e.f.assistant = nullptr;
    EXPECT_TRUE(closed_after_the_end(question, window, "The export has finished."));
    EXPECT_TRUE(spin_until([&] { return run.gone(); }, 10000)) << "the export's page stayed";
    spin_for(200);
    EXPECT_EQ(files_in(e.f.dir.path()), std::vector<std::string>{"held.csv"});
    const std::string text = read_file(e.f.path("held", "csv"));
    EXPECT_EQ(text.rfind("1,row 1\r\n", 0), 0u) << text.substr(0, 200);
    EXPECT_TRUE(g_str_has_suffix(text.c_str(), "\n5000,row 5000\r\n")) << text.substr(text.size() > 200 ? text.size() - 200 : 0);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5000) << "every row once";
}

// The assistant's "SQL Insert Statements" of a table with a stored generated column and an identity
// column GENERATED ALWAYS load with psql, stopping at the first error, into a fresh table of the same
// definition, which then holds the very rows.
TEST(LoadsBackEqual, TheExportAssistantsInsertFileOfAGeneratedColumnLoads) {
    ExportFixture f;
    const std::string definition = " (id integer GENERATED ALWAYS AS IDENTITY PRIMARY KEY, a integer, "
                                   "g integer GENERATED ALWAYS AS (a * 2) STORED, name text)";
    f.db.exec("CREATE TABLE gen" + definition);
    f.db.exec("INSERT INTO gen (a, name) VALUES (1, 'Ada'), (NULL, 'it''s'), (21, NULL)");
    f.open("gen");
    f.to_tables("sql", 5);
    f.to_columns();
    Outcome out = f.run();
    EXPECT_EQ(out.summary_key.find("failed"), std::string::npos) << out.summary_key;
    const std::string script = read_file(f.path("gen", "sql"));
    EXPECT_NE(script.find("OVERRIDING SYSTEM VALUE"), std::string::npos) << script;

    f.db.exec("ALTER TABLE gen RENAME TO was; CREATE TABLE gen" + definition);
    std::string errors;
    EXPECT_EQ(psql_file(f.db.name(), f.path("gen", "sql"), &errors), 0) << errors << "\n" << script;
    EXPECT_EQ(f.db.exec("SELECT count(*) FROM ((SELECT * FROM gen EXCEPT ALL SELECT * FROM was) UNION ALL "
                        "(SELECT * FROM was EXCEPT ALL SELECT * FROM gen)) d"),
              "0");
    EXPECT_EQ(f.db.exec("SELECT count(*) FROM gen"), "3");
}

// The Markdown export of a table whose texts hold line ends and a NULL beside an empty text: the file
// shows NULL apart, and the summary says, under the line of the file, what Markdown could not keep.
TEST(CopiesPasteBack, TheMarkdownExportsSummarySaysWhatTheFormatCannotKeep) {
    ExportFixture f;
    f.db.exec("CREATE TABLE notes (id int PRIMARY KEY, t text)");
    f.db.exec("INSERT INTO notes VALUES (1, NULL), (2, ''), (3, E'a\\r\\nb'), (4, E'c\\nd')");
    f.open("notes");
    f.to_tables("md", 5);
    f.to_columns();
    Outcome out = f.run();
    const std::string file = read_file(f.path("notes", "md"));
    EXPECT_NE(file.find("| 1 | *(Null)* |\n| 2 |  |\n| 3 | a<br>b |\n"), std::string::npos) << file;
    const std::string report = "Exported notes to file " + f.path("notes", "md") + " successfully.\n"
                               "\tMarkdown holds no line break in a table cell: the line ends of 2 values (CR, LF and CR LF alike) were "
                               "written as <br>.\n";
    EXPECT_EQ(out.summary_key, report);
    EXPECT_EQ(out.summary_label, report);
}
