// An import lands the file as written, or says where and why it stops. Hand-made files of every
// format go through the import assistant page by page, as a user drives it, into tables of a scratch
// database of the test server; each outcome is read back from the table and the pages' own texts.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <libpq-fe.h>
#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "Brennic/Meta/meta_object.hpp"
#include "Common/ref.hpp"
#include "Interface/Assistants/Import/columns_page.hpp"
#include "Interface/Assistants/Import/format_page.hpp"
#include "Interface/Assistants/Import/import_assistant.hpp"
#include "Interface/Assistants/Import/preview_page.hpp"
#include "Interface/Assistants/Import/process_page.hpp"
#include "Interface/Assistants/page_lists.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "Interface/DataGrid/igridable.hpp"
#include "tests/Interface/Objects/Query/query_view_support.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/hostile_files.hpp"
#include "tests/support/pg_support.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;
namespace pl = corvane::ui::assistant;

namespace {

using Assistant = CorvaneInterfaceAssistantsAssistant;
using Import = CorvaneInterfaceAssistantsImportImportAssistant;
using Page = CorvaneInterfaceAssistantsBasePage;

struct Written {
    ScratchDb db{"aw"};
    Ref<Conn> conn;
    TempDir dir;
    Import* assistant = nullptr;

    Written() {
        db.exec("CREATE TABLE abc (a text, b text, c text)");
        conn = open_connection(db.name());
    }
    ~Written() {
        if (assistant) gtk_window_destroy(GTK_WINDOW(assistant));
        spin_for(10);
    }
    std::string file(const std::string& name, const std::string& bytes) {
        const std::string path = dir.file(name);
        EXPECT_TRUE(g_file_set_contents(path.c_str(), bytes.data(), gssize(bytes.size()), nullptr));
        return path;
    }
    Assistant* base() const { return CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(assistant); }
    GeeHashMap* options() const { return corvane_interface_assistants_assistant_get_options(base()); }
    Page* page(guint i) const { return corvane_interface_assistants_assistant_get_page(base(), i); }
    guint index() const { return corvane_interface_assistants_assistant_get_index(base()); }
    guint position(Page* p) const {
        for (guint i = 0; i < corvane_interface_assistants_assistant_get_n_pages(base()); i++)
            if (page(i) == p) return i;
        return G_MAXUINT;
    }
    CorvaneInterfaceAssistantsImportFormatPage* source() const {
        return CORVANE_INTERFACE_ASSISTANTS_IMPORT_FORMAT_PAGE(corvane_interface_assistants_import_import_assistant_get_format_page(assistant));
    }
    CorvaneInterfaceAssistantsImportPreviewPage* preview() const {
        return CORVANE_INTERFACE_ASSISTANTS_IMPORT_PREVIEW_PAGE(corvane_interface_assistants_import_import_assistant_get_preview_page(assistant));
    }
    CorvaneInterfaceAssistantsImportColumnsPage* columns() const {
        return CORVANE_INTERFACE_ASSISTANTS_IMPORT_COLUMNS_PAGE(corvane_interface_assistants_import_import_assistant_get_columns_page(assistant));
    }
    Page* process() const { return corvane_interface_assistants_import_import_assistant_get_process_page(assistant); }
    std::string toast() const { return str_or(corvane_interface_assistants_assistant_get_last_toast(base())); }

    void open(const char* table) {
        assistant = corvane_interface_assistants_import_import_assistant_new(conn.get(), db.name().c_str(), "public", table);
        ASSERT_NE(assistant, nullptr);
        gtk_window_set_default_size(GTK_WINDOW(assistant), 900, 700);
        gtk_window_present(GTK_WINDOW(assistant));
        ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(page(0))) && gtk_widget_get_width(GTK_WIDGET(page(0))) > 0; }));
    }
    void click_next() { g_signal_emit_by_name(corvane_interface_assistants_assistant_get_button_next(base()), "clicked"); }
    void next(guint to) {
        click_next();
        ASSERT_TRUE(spin_until([&] { return index() == to; }, 10000)) << "page " << to << ": " << toast();
        spin_for(20);
    }
    void wait_preview() {
        ASSERT_TRUE(spin_until([&] {
            return corvane_interface_assistants_base_page_get_is_completed(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(preview())) &&
                   !corvane_interface_assistants_import_preview_page_get_busy(preview());
        }, 30000));
    }
    // From the source page to the preview, read: a delimited file has a header row.
    void to_preview(const char* format, const std::string& path) {
        corvane_interface_assistants_import_format_page_set_format(source(), format);
        corvane_interface_assistants_import_format_page_choose_file(source(), path.c_str());
        if (Page* dsv = corvane_interface_assistants_import_import_assistant_get_dsv_page(assistant)) {
            next(1);
            GtkWidget* row = find_widget(GTK_WIDGET(dsv), [](GtkWidget* w) {
                return CORVANE_INTERFACE_COMPAT_IS_SWITCH_ROW(w) &&
                       std::string(adw_preferences_row_get_title(ADW_PREFERENCES_ROW(w))) == "First row is header";
            });
            ASSERT_NE(row, nullptr);
            corvane_interface_compat_switch_row_set_active(CORVANE_INTERFACE_COMPAT_SWITCH_ROW(row), TRUE);
        }
        next(position(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(preview())));
        wait_preview();
    }
    void to_columns(const char* format, const std::string& path) {
        to_preview(format, path);
        next(position(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(columns())));
    }
    std::vector<std::string> targets() const {
        std::vector<std::string> out;
        GListModel* list = corvane_interface_assistants_import_columns_page_get_mappings(columns());
        for (guint i = 0; i < g_list_model_get_n_items(list); i++) {
            auto row = adopt(static_cast<CorvaneInterfaceAssistantsImportColumnMapping*>(g_list_model_get_item(list, i)));
            out.push_back(str_or(corvane_interface_assistants_import_column_mapping_get_target(row.get())));
        }
        return out;
    }
    void map(guint i, const char* target) {
        auto row = adopt(static_cast<CorvaneInterfaceAssistantsImportColumnMapping*>(
            g_list_model_get_item(corvane_interface_assistants_import_columns_page_get_mappings(columns()), i)));
        corvane_interface_assistants_import_column_mapping_set_target(row.get(), target);
    }
    // The texts the page shows in labels (visible ones), in order.
    static std::vector<std::string> labels(GtkWidget* root) {
        std::vector<std::string> out;
        find_widget(root, [&](GtkWidget* w) {
            if (GTK_IS_LABEL(w) && gtk_widget_get_visible(w)) out.emplace_back(gtk_label_get_text(GTK_LABEL(w)));
            return false;
        });
        return out;
    }
    // From the columns page through the run to the summary's text.
    std::string run(gboolean inconvertible_as_null, gboolean go_on) {
        corvane_interface_assistants_import_columns_page_set_switches(columns(), inconvertible_as_null, go_on);
        corvane_interface_assistants_import_process_page_set_delay(CORVANE_INTERFACE_ASSISTANTS_IMPORT_PROCESS_PAGE(process()), 20);
        const guint at = position(process());
        next(at);
        EXPECT_TRUE(spin_until([&] { return corvane_interface_assistants_base_page_get_is_completed(process()); }, 60000));
        next(at + 1);
        const std::string summary = pl::option(options(), "SUMMARY");
        EXPECT_EQ(summary, str_or(corvane_interface_assistants_import_summary_page_get_text(
                               CORVANE_INTERFACE_ASSISTANTS_IMPORT_SUMMARY_PAGE(page(at + 1)))));
        return summary;
    }
    std::string rows(const std::string& table = "abc") {
        return db.exec("SELECT coalesce(string_agg(concat_ws('|', a, b, c), ' / ' ORDER BY a), '') FROM " + table);
    }
};

}  // namespace

// A quoted value that the file never closes, at its end and in its middle: the run lands no row
// holding another line's text. Without "Continue on error" it lands nothing and names the line, as
// psql's \copy does; with it, the row is named as skipped and the lines after the quote land as the
// rows they are, so every line of the file is either in the table or in the summary.
TEST(ImportsAsWritten, AnUnterminatedQuoteLandsNoAlteredRowAndNamesItsLine) {
    struct Case {
        const char* name;
        std::string text;
        gboolean go_on;
        std::string summary, rows;
    };
    const std::string at_end = "a,b,c\na1,b1,c1\na2,b2,\"c2 unterminated\n";
    const std::string mid_file = "a,b,c\na1,b1,c1\na2,\"b2,c2\na3,b3,c3\na4,b4,c4\n";
    const std::string failed = "Import data failed: Row 2 (line 3): unterminated CSV quoted field.";
    const Case cases[] = {
        {"at the end, stop", at_end, FALSE, failed, ""},
        {"at the end, continue", at_end, TRUE,
         "Import 1 data rows successfully. 1 row was skipped:\nRow 2 (line 3): unterminated CSV quoted field.", "a1|b1|c1"},
        {"mid-file, stop", mid_file, FALSE, failed, ""},
        {"mid-file, continue", mid_file, TRUE,
         "Import 3 data rows successfully. 1 row was skipped:\nRow 2 (line 3): unterminated CSV quoted field.",
         "a1|b1|c1 / a3|b3|c3 / a4|b4|c4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Written w;
        w.open("abc");
        w.to_columns("csv", w.file("q.csv", c.text));
        const std::string summary = w.run(FALSE, c.go_on);
        EXPECT_EQ(summary.rfind(c.summary, 0), 0u) << summary;
        EXPECT_EQ(w.rows(), c.rows);
        EXPECT_EQ(w.db.exec("SELECT count(*) FROM abc WHERE a || b || c ~ '[\\r\\n]'"), "0");
    }
}

// A header naming one column twice, and a JSON file whose extra member would go by position onto a
// column another member feeds by name: the page proposes no target twice, refuses two sources for one
// target until the user changes one, and the run then lands every mapped column of the file.
TEST(ImportsAsWritten, TwoColumnsOfTheFileAreNeverMappedOntoOne) {
    {
        Written w;
        w.open("abc");
        w.to_columns("csv", w.file("twice.csv", "a,a,c\n1,2,3\n"));
        EXPECT_EQ(w.targets(), (std::vector<std::string>{"a", "b", "c"}));
        // The user points the second "a" at the column the first one feeds.
        w.map(1, "a");
        const auto shown = Written::labels(GTK_WIDGET(w.columns()));
        const std::string why = "The file's columns “a” and “a (2)” are both mapped to the column “a”";
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const std::string& t) { return t.rfind(why, 0) == 0; }));
        const guint at = w.index();
        w.click_next();
        spin_for(50);
        EXPECT_EQ(w.index(), at);
        EXPECT_EQ(w.toast().rfind(why, 0), 0u) << w.toast();
        w.map(1, "b");
        EXPECT_EQ(w.run(FALSE, FALSE), "Import 1 data rows successfully.");
        EXPECT_EQ(w.rows(), "1|2|3");
    }
    {
        Written w;
        w.db.exec("CREATE TABLE doc (obj json)");
        w.open("doc");
        w.to_columns("json", w.file("extra.json", "[{\"extra\": 1, \"obj\": {\"x\": 1.50, \"y\": [1e2, null]}}]"));
        EXPECT_EQ(w.targets(), (std::vector<std::string>{"", "obj"}));
        w.map(0, "obj");
        w.click_next();
        spin_for(50);
        EXPECT_NE(w.toast().find("both mapped to the column “obj”"), std::string::npos) << w.toast();
        w.map(0, "");
        EXPECT_EQ(w.run(FALSE, FALSE), "Import 1 data rows successfully.");
        EXPECT_EQ(w.db.exec("SELECT obj::text FROM doc"), "{\"x\": 1.50, \"y\": [1e2, null]}");
    }
}

TEST(ImportsAsWritten, XmlCdataLandsAsItsText) {
    Written w;
    w.open("abc");
    w.to_columns("xml", w.file("cdata.xml",
                               "<?xml version=\"1.0\"?>\n<data>\n  <row><a><![CDATA[<cdata> & ]]]></a><b>x<![CDATA[y]]>z</b>"
                               "<c><!-- a note --><![CDATA[]]></c></row>\n</data>\n"));
    EXPECT_EQ(w.run(FALSE, FALSE), "Import 1 data rows successfully.");
    EXPECT_EQ(w.db.exec("SELECT a || '|' || b || '|' || c FROM abc"), "<cdata> & ]|xyz|");
}

// The preview shows the rows it could read and names those it could not, as the run names them: a
// row of a value too many or too few, the row of a quote never closed (the lines after it are rows
// again), and a row whose bytes are not of the file's encoding.
TEST(ImportsAsWritten, ThePreviewNamesTheRowsItCouldNotRead) {
    struct Case {
        const char* name;
        std::string text;
        guint shown;
        std::vector<std::string> named;
    };
    const Case cases[] = {
        {"short and long rows", "a,b,c\n1,2,3\n4,5\n6,7,8,9\n10,11,12\n", 2,
         {"Row 2 has 2 values where 3 columns are expected.", "Row 3 has 4 values where 3 columns are expected."}},
        {"a quote never closed", "a,b,c\n1,2,3\n4,\"5,6\n7,8,9\n", 2, {"Row 2 (line 3): unterminated CSV quoted field."}},
        {"bytes of another encoding", "a,b,c\n1,\xff,3\n", 0, {"Row 1: the bytes do not decode as UTF-8."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Written w;
        w.open("abc");
        w.to_preview("csv", w.file("p.csv", c.text));
        auto* model = corvane_interface_assistants_import_import_assistant_get_model(w.assistant);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(g_list_model_get_n_items(G_LIST_MODEL(model)), c.shown);
        const std::string status = str_or(corvane_interface_assistants_import_preview_page_get_status(w.preview()));
        for (const auto& line : c.named) EXPECT_NE(status.find("\n" + line), std::string::npos) << status;
        const std::string count = std::to_string(c.named.size()) + (c.named.size() == 1 ? " row of the file could not be read"
                                                                                       : " rows of the file could not be read");
        EXPECT_EQ(status.rfind(count, 0), 0u) << status;
    }
}

// A JSON file previewed as it will land: numbers with their digits, an object as the file writes it,
// a member written as null apart from a member the row lacks, and NULL apart from an empty text.
TEST(ImportsAsWritten, TheJsonPreviewShowsValuesAsTheyWillLand) {
    Written w;
    w.db.exec("CREATE TABLE j (a json, b json, c json)");
    w.open("j");
    w.to_preview("json", w.file("v.json", "[{\"a\": 1.50, \"b\": {\"x\": 1e2}, \"c\": null},\n {\"a\": \"\", \"b\": -0.0}]"));
    GtkColumnView* grid = corvane_interface_data_grid_igridable_get_grid(CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(w.preview()));
    ASSERT_TRUE(spin_until([&] { return Written::labels(GTK_WIDGET(grid)).size() >= 9; }));
    const auto shown = Written::labels(GTK_WIDGET(grid));
    const std::multiset<std::string> cells(shown.begin(), shown.end());
    for (const char* text : {"1.50", "{\"x\": 1e2}", "null", "(Null)", "-0.0"}) EXPECT_EQ(cells.count(text), 1u) << text;
    EXPECT_EQ(cells.count("1.5"), 0u);
    EXPECT_EQ(cells.count("100.0"), 0u);
    // What the run lands into a json column of each.
    w.next(w.position(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(w.columns())));
    EXPECT_EQ(w.targets(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(w.run(FALSE, FALSE), "Import 2 data rows successfully.");
    EXPECT_EQ(w.db.exec("SELECT string_agg(concat_ws('|', a::text, b::text, coalesce(c::text, 'NULL')), ' / ' ORDER BY a::text DESC) FROM j"),
              "1.50|{\"x\": 1e2}|null / \"\"|-0.0|NULL");
}

// "Insert inconvertible values as null": every value its column cannot take becomes NULL, and the
// summary counts those values and names each (row, column and the server's reason), beside the row
// that "Continue on error" skipped.
TEST(ImportsAsWritten, InconvertibleAsNullCountsAndNamesTheChangedValues) {
    Written w;
    w.db.exec("CREATE TYPE mood AS ENUM ('sad', 'ok', 'happy')");
    w.db.exec("CREATE TABLE typed (id int PRIMARY KEY, n numeric, d date, f boolean, u uuid, m mood, xs int[])");
    w.open("typed");
    w.to_columns("csv", w.file("typed.csv",
                               "id,n,d,f,u,m,xs\n"
                               "1,abc,2024-01-02,true,00000000-0000-0000-0000-000000000001,ok,{1}\n"
                               "2,1.5,2024-13-45,false,00000000-0000-0000-0000-000000000002,sad,{2}\n"
                               "3,2.5,2024-01-03,maybe,00000000-0000-0000-0000-000000000003,happy,{3}\n"
                               "4,3.5,2024-01-04,true,not-a-uuid,ok,{4}\n"
                               "5,4.5,2024-01-05,false,00000000-0000-0000-0000-000000000005,grumpy,{5}\n"
                               "6,5.5,2024-01-06,true,00000000-0000-0000-0000-000000000006,ok,{x}\n"
                               "7,6.5,2024-01-07,true,00000000-0000-0000-0000-000000000007,ok,{7}\n"
                               "8,7.5,2024-01-08,false,00000000-0000-0000-0000-000000000008,sad,{8}\n"
                               "1,8.5,2024-01-09,true,00000000-0000-0000-0000-000000000009,ok,{9}\n"));
    const std::string summary = w.run(TRUE, TRUE);
    EXPECT_EQ(summary.rfind("Import 8 data rows successfully. 1 row was skipped:\nRow 9: duplicate key", 0), 0u) << summary;
    EXPECT_NE(summary.find("\n6 values were set to NULL, as their columns cannot take them:\n"), std::string::npos) << summary;
    for (const char* named : {"Row 1, column “n” set to NULL: invalid input syntax for type numeric: \"abc\"",
                              "Row 2, column “d” set to NULL: date/time field value out of range: \"2024-13-45\"",
                              "Row 3, column “f” set to NULL: invalid input syntax for type boolean: \"maybe\"",
                              "Row 4, column “u” set to NULL: invalid input syntax for type uuid: \"not-a-uuid\"",
                              "Row 5, column “m” set to NULL: invalid input value for enum mood: \"grumpy\"",
                              "Row 6, column “xs” set to NULL: invalid input syntax for type integer: \"x\""})
        EXPECT_NE(summary.find(std::string("\n") + named), std::string::npos) << named << "\n" << summary;
    EXPECT_EQ(w.db.exec("SELECT count(*) FROM typed"), "8");
    EXPECT_EQ(w.db.exec("SELECT string_agg(id::text, ',' ORDER BY id) FROM typed WHERE num_nulls(n, d, f, u, m, xs) > 0"), "1,2,3,4,5,6");
}

// A JSON file cut short: its error names a place inside the file as the user has it (line and
// column within the text), not in a text rewritten before it was read.
TEST(ImportsAsWritten, ATruncatedJsonNamesAPlaceInsideTheFile) {
    Written w;
    w.open("abc");
    const std::string text = "[{\"a\": 1.50, \"b\": 22, \"c\": 333},\n {\"a\": 4.125, \"b\": 5, \"c\": 6";
    w.to_preview("json", w.file("cut.json", text));
    const guint at = w.index();
    w.click_next();
    spin_for(50);
    EXPECT_EQ(w.index(), at);
    const std::string error = w.toast();
    // "The JSON file:LINE:COLUMN: ..."
    const std::string head = "The JSON file:";
    ASSERT_EQ(error.rfind(head, 0), 0u) << error;
    guint64 line = 0, column = 0;
    ASSERT_EQ(sscanf(error.c_str() + head.size(), "%" G_GUINT64_FORMAT ":%" G_GUINT64_FORMAT ":", &line, &column), 2) << error;
    EXPECT_EQ(line, 2u) << error;
    const size_t last_line = text.size() - text.rfind('\n') - 1;
    EXPECT_GE(column, 1u) << error;
    EXPECT_LE(column, last_line + 1) << error;
    EXPECT_EQ(w.rows(), "");
}

// The bar moves with the file read while the import runs, and says how many rows so far. The server
// is held at the first row (a trigger waits for a lock the test holds), so the run is caught midway.
TEST(ImportsAsWritten, TheBarMovesWithTheRowsReadWhileTheImportRuns) {
    Written w;
    w.db.exec("CREATE FUNCTION wait_for_test() RETURNS trigger LANGUAGE plpgsql AS "
              "$$ BEGIN PERFORM pg_advisory_lock(115); PERFORM pg_advisory_unlock(115); RETURN NEW; END $$");
    w.db.exec("CREATE TRIGGER held BEFORE INSERT ON abc FOR EACH ROW WHEN (NEW.a = '1') EXECUTE FUNCTION wait_for_test()");
    std::string text = "a,b,c\n";
    for (int i = 1; i <= 200000; i++) text += std::to_string(i) + ",bbbbbbbbbb,cccccccccc\n";
    const std::string path = w.file("big.csv", text);
    PGconn* holder = pg_connect(w.db.name());
    ASSERT_NE(holder, nullptr);
    pg_exec(holder, "SELECT pg_advisory_lock(115)");
    w.open("abc");
    w.to_columns("csv", path);
    corvane_interface_assistants_import_process_page_set_delay(CORVANE_INTERFACE_ASSISTANTS_IMPORT_PROCESS_PAGE(w.process()), 20);
    auto* bar = GTK_PROGRESS_BAR(find_widget(GTK_WIDGET(w.process()), [](GtkWidget* x) { return GTK_IS_PROGRESS_BAR(x); }));
    ASSERT_NE(bar, nullptr);
    w.next(w.position(w.process()));
    // Midway: part of the file read, the rows so far counted.
    EXPECT_TRUE(spin_until([&] {
        const double f = gtk_progress_bar_get_fraction(bar);
        return f > 0 && f < 1 && std::string(str_or(gtk_progress_bar_get_text(bar))).find(" rows read") != std::string::npos;
    }, 30000)) << gtk_progress_bar_get_fraction(bar) << " " << str_or(gtk_progress_bar_get_text(bar));
    EXPECT_FALSE(corvane_interface_assistants_base_page_get_is_completed(w.process()));
    pg_exec(holder, "SELECT pg_advisory_unlock(115)");
    PQfinish(holder);
    ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_base_page_get_is_completed(w.process()); }, 60000));
    EXPECT_EQ(gtk_progress_bar_get_fraction(bar), 1.0);
    EXPECT_EQ(pl::option(w.options(), "SUMMARY"), "Import 200000 data rows successfully.");
    EXPECT_EQ(w.db.exec("SELECT count(*) FROM abc"), "200000");
}

// A path typed to something that is no regular file says why Next does not lead on, as the file
// dialog's route does.
TEST(ImportsAsWritten, ATypedFifoOrFolderSaysWhy) {
    for (Hostile kind : {Hostile::Fifo, Hostile::Directory}) {
        Written w;
        const std::string path = w.dir.file(kind == Hostile::Fifo ? "pipe.csv" : "folder.csv");
        ASSERT_TRUE(make_hostile(path, kind));
        w.open("abc");
        corvane_interface_assistants_import_format_page_set_path(w.source(), path.c_str());
        w.click_next();
        spin_for(50);
        EXPECT_EQ(w.index(), 0u);
        EXPECT_EQ(w.toast(), "“" + path + "” is not a regular file") << w.toast();
        remove_hostile(path);
    }
}
