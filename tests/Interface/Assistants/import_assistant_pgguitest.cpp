// The import assistant over a keyed table of a scratch database of the test server, driven page by
// page as a user would: the source page and its preview, the pages that come and go with the format,
// the column mapping and its marks, and runs in every format and action checked by the table's rows.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <malloc.h>
#include <sys/stat.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's own count of what is allocated (GCC ships the runtime, not its headers).
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

#include "Brennic/Contracts/Data/iexporter.hpp"
#include "Brennic/Meta/meta_object.hpp"
#include "Brennic/Supports/Data/Extractors/json_extractor.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Common/ref.hpp"
#include "Interface/Assistants/Import/columns_page.hpp"
#include "Interface/Assistants/Import/format_page.hpp"
#include "Interface/Assistants/Import/import_assistant.hpp"
#include "Interface/Assistants/Import/preview_page.hpp"
#include "Interface/Assistants/Import/process_page.hpp"
#include "Interface/Assistants/dsv_options_page.hpp"
#include "Interface/Assistants/page_lists.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "tests/Interface/Assistants/progress_log.hpp"
#include "tests/Interface/Objects/Query/query_view_support.hpp"
#include "tests/Interface/running_job.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/pg_support.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;
namespace pl = corvane::ui::assistant;

namespace {

using Assistant = CorvaneInterfaceAssistantsAssistant;
using Import = CorvaneInterfaceAssistantsImportImportAssistant;
using Page = CorvaneInterfaceAssistantsBasePage;

void write_bytes(const std::string& path, const std::string& bytes) {
    ASSERT_TRUE(g_file_set_contents(path.c_str(), bytes.data(), gssize(bytes.size()), nullptr));
}

struct ImportFixture {
    ScratchDb db{"im"};
    Ref<Conn> conn;
    TempDir dir;
    Import* assistant = nullptr;

    ImportFixture() {
        db.exec("CREATE TABLE kv (id int PRIMARY KEY, name text, qty int DEFAULT 7)");
        db.exec("INSERT INTO kv VALUES (1, 'a', 1), (2, 'b', 2)");
        db.exec("CREATE TABLE pair (a text, b text)");
        db.exec("CREATE TABLE lower_id (id int, name text)");
        db.exec("CREATE TABLE name_id (name text, id int)");
        conn = open_connection(db.name());
    }
    ~ImportFixture() {
        if (assistant) gtk_window_destroy(GTK_WINDOW(assistant));
        spin_for(10);
    }
    Assistant* base() const { return CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(assistant); }
    GeeHashMap* options() const { return corvane_interface_assistants_assistant_get_options(base()); }
    Page* page(guint i) const { return corvane_interface_assistants_assistant_get_page(base(), i); }
    guint pages() const { return corvane_interface_assistants_assistant_get_n_pages(base()); }
    guint index() const { return corvane_interface_assistants_assistant_get_index(base()); }
    CorvaneInterfaceAssistantsImportFormatPage* source() const {
        return CORVANE_INTERFACE_ASSISTANTS_IMPORT_FORMAT_PAGE(corvane_interface_assistants_import_import_assistant_get_format_page(assistant));
    }
    CorvaneInterfaceAssistantsImportColumnsPage* columns() const {
        return CORVANE_INTERFACE_ASSISTANTS_IMPORT_COLUMNS_PAGE(corvane_interface_assistants_import_import_assistant_get_columns_page(assistant));
    }
    guint position(Page* p) const {
        for (guint i = 0; i < pages(); i++)
            if (page(i) == p) return i;
        return G_MAXUINT;
    }
    std::string rows(const char* table = "kv") {
        std::string sql = "SELECT coalesce(string_agg(concat_ws(':', id, name, qty), ' ' ORDER BY id), '') FROM ";
        sql.append(table);
        return db.exec(sql);
    }

    void open(const char* table = "kv", const char* database = nullptr) {
        assistant = corvane_interface_assistants_import_import_assistant_new(conn.get(), database ? database : db.name().c_str(), "public", table);
        ASSERT_NE(assistant, nullptr);
        gtk_window_set_default_size(GTK_WINDOW(assistant), 900, 700);
        gtk_window_present(GTK_WINDOW(assistant));
        ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(page(0))) && gtk_widget_get_width(GTK_WIDGET(page(0))) > 0; }));
    }
    void next(guint to) {
        g_signal_emit_by_name(corvane_interface_assistants_assistant_get_button_next(base()), "clicked");
        ASSERT_TRUE(spin_until([&] { return index() == to; }, 10000)) << "page " << to;
        spin_for(20);
    }
    // Source page to the columns page, the file chosen as in the file dialog.
    void to_columns(const char* format, const std::string& path) {
        corvane_interface_assistants_import_format_page_set_format(source(), format);
        corvane_interface_assistants_import_format_page_choose_file(source(), path.c_str());
        Page* dsv = corvane_interface_assistants_import_import_assistant_get_dsv_page(assistant);
        if (dsv) {
            next(1);
            GtkWidget* row = find_widget(GTK_WIDGET(dsv), [](GtkWidget* w) {
                return CORVANE_INTERFACE_COMPAT_IS_SWITCH_ROW(w) &&
                       std::string(adw_preferences_row_get_title(ADW_PREFERENCES_ROW(w))) == "First row is header";
            });
            ASSERT_NE(row, nullptr);
            corvane_interface_compat_switch_row_set_active(CORVANE_INTERFACE_COMPAT_SWITCH_ROW(row), TRUE);
        }
        next(position(corvane_interface_assistants_import_import_assistant_get_preview_page(assistant)));
        wait_preview();
        next(position(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(columns())));
    }
    CorvaneInterfaceAssistantsImportPreviewPage* preview() const {
        return CORVANE_INTERFACE_ASSISTANTS_IMPORT_PREVIEW_PAGE(corvane_interface_assistants_import_import_assistant_get_preview_page(assistant));
    }
    // The preview reads the file on a worker: until it has read it.
    void wait_preview() {
        ASSERT_TRUE(spin_until([&] {
            return corvane_interface_assistants_base_page_get_is_completed(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(preview())) &&
                   !corvane_interface_assistants_import_preview_page_get_busy(preview());
        }, 30000));
    }
    void set_limit(const char* id) {
        corvane_interface_assistants_import_preview_page_set_limit(preview(), id);
        wait_preview();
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
    // "column=SOURCE" of every column of the target table.
    std::string marks() const {
        std::string out;
        auto* table = corvane_interface_assistants_import_import_assistant_get_table(assistant);
        GeeArrayList* list = corvane_brennic_meta_model_meta_table_get_columns(table);
        for (gint i = 0; i < gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(list)); i++) {
            auto column = adopt(static_cast<CorvaneBrennicMetaModelMetaObject*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i)));
            auto* mark = static_cast<const char*>(g_object_get_data(G_OBJECT(column.get()), "SOURCE"));
            out += std::string(corvane_brennic_meta_model_meta_object_get_name(column.get())) + "=" + str_or(mark, "-") + " ";
        }
        return out;
    }
    struct Outcome {
        std::string summary, label, log;
        bool bar_failed = false;  // the bar of the ended run shows a failure
        std::string bar_text;
    };
    // From the columns page through the run to the summary.
    Outcome run() {
        Outcome out;
        auto* process_page = corvane_interface_assistants_import_import_assistant_get_process_page(assistant);
        auto* process = CORVANE_INTERFACE_ASSISTANTS_IMPORT_PROCESS_PAGE(process_page);
        corvane_interface_assistants_import_process_page_set_delay(process, 20);
        guint at = position(process_page);
        next(at);
        EXPECT_TRUE(spin_until([&] { return corvane_interface_assistants_base_page_get_is_completed(process_page); }, 30000));
        spin_for(50);
        GtkWidget* bar = find_widget(GTK_WIDGET(process), [](GtkWidget* w) { return GTK_IS_PROGRESS_BAR(w); });
        out.bar_failed = bar && gtk_widget_has_css_class(bar, "failed");
        out.bar_text = bar ? str_or(gtk_progress_bar_get_text(GTK_PROGRESS_BAR(bar))) : "";
        CString log(corvane_interface_assistants_import_process_page_get_log(process));
        out.log = log.get();
        next(at + 1);
        out.summary = pl::option(options(), "SUMMARY");
        out.label = corvane_interface_assistants_import_summary_page_get_text(CORVANE_INTERFACE_ASSISTANTS_IMPORT_SUMMARY_PAGE(page(at + 1)));
        return out;
    }
};

}  // namespace

TEST(ImportAssistant, PagesComeAndGoWithTheFormat) {
    ImportFixture f;
    f.open();
    EXPECT_EQ(f.pages(), 6u);
    EXPECT_EQ(std::string(gtk_window_get_title(GTK_WINDOW(f.assistant))), "Source file - Data import");
    Page* first_dsv = corvane_interface_assistants_import_import_assistant_get_dsv_page(f.assistant);
    ASSERT_NE(first_dsv, nullptr);
    EXPECT_EQ(f.position(first_dsv), 1u);
    corvane_interface_assistants_import_format_page_set_format(f.source(), "json");
    EXPECT_EQ(f.pages(), 5u);
    EXPECT_EQ(corvane_interface_assistants_import_import_assistant_get_dsv_page(f.assistant), nullptr);
    corvane_interface_assistants_import_format_page_set_format(f.source(), "xml");
    EXPECT_EQ(f.pages(), 5u);
    corvane_interface_assistants_import_format_page_set_format(f.source(), "tsv");
    EXPECT_EQ(f.pages(), 6u);
    Page* dsv = corvane_interface_assistants_import_import_assistant_get_dsv_page(f.assistant);
    ASSERT_NE(dsv, nullptr);
    EXPECT_TRUE(CORVANE_INTERFACE_ASSISTANTS_IS_DSV_OPTIONS_PAGE(dsv));
    EXPECT_EQ(f.position(dsv), 1u);
    EXPECT_EQ(std::string(corvane_interface_assistants_base_page_get_title(f.page(2))), "Data preview");
    EXPECT_EQ(std::string(corvane_interface_assistants_base_page_get_title(f.page(3))), "Mapping columns");
}

TEST(ImportAssistant, ATypedPathIsPreviewedAndCompletesThePageOnceItNamesAFile) {
    ImportFixture f;
    const std::string path = f.dir.file("one.csv");
    write_bytes(path, "id,name\n1,x\n");
    f.open();
    // A path that names no file yet: Next says the page is not done.
    corvane_interface_assistants_import_format_page_set_path(f.source(), (path + ".missing").c_str());
    EXPECT_FALSE(corvane_interface_assistants_base_page_get_is_completed(f.page(0)));
    g_signal_emit_by_name(corvane_interface_assistants_assistant_get_button_next(f.base()), "clicked");
    spin_for(50);
    EXPECT_EQ(f.index(), 0u);
    EXPECT_NE(std::string(corvane_interface_assistants_assistant_get_last_toast(f.base())).find("Source file"), std::string::npos);
    // Typed up to a file, it is previewed and the page is done, as with the file dialog.
    corvane_interface_assistants_import_format_page_set_path(f.source(), path.c_str());
    CString preview(corvane_interface_assistants_import_format_page_get_preview(f.source()));
    EXPECT_EQ(std::string(preview.get()), "id,name\n1,x\n");
    EXPECT_TRUE(corvane_interface_assistants_base_page_get_is_completed(f.page(0)));
    f.next(1);
    EXPECT_EQ(pl::option(f.options(), "FILENAME"), path);
    EXPECT_EQ(pl::option(f.options(), "FORMAT"), "csv");
    EXPECT_EQ(pl::option(f.options(), "ENCODING"), "UTF-8");
}

TEST(ImportAssistant, AfterBackAnotherFileIsPreviewedMappedAndImportedOnItsOwn) {
    ImportFixture f;
    const std::string first = f.dir.file("first.csv");
    write_bytes(first, "id,name\n3,c\n");
    const std::string second = f.dir.file("second.json");
    write_bytes(second, "[{\"key\": 7, \"label\": \"g\", \"amount\": 70}, {\"key\": 8, \"label\": \"h\", \"amount\": 80}]");
    f.open();
    f.to_columns("csv", first);
    EXPECT_EQ(f.targets(), (std::vector<std::string>{"id", "name"}));
    // Back to the source page; another file in another format.
    const guint columns_at = f.position(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(f.columns()));
    for (guint i = columns_at; i > 0; i--) {
        corvane_interface_assistants_assistant_back(f.base());
        ASSERT_TRUE(spin_until([&] { return f.index() == i - 1; }, 10000));
    }
    f.to_columns("json", second);
    auto* model = corvane_interface_assistants_import_import_assistant_get_model(f.assistant);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(g_list_model_get_n_items(G_LIST_MODEL(model)), 2u);
    // The mapping is the second file's own: by position onto id, name and qty.
    EXPECT_EQ(f.targets(), (std::vector<std::string>{"id", "name", "qty"}));
    // A new row limit reads the second file again through the importer built last.
    f.set_limit("200");
    model = corvane_interface_assistants_import_import_assistant_get_model(f.assistant);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(g_list_model_get_n_items(G_LIST_MODEL(model)), 2u);
    EXPECT_TRUE(visible_windows(ADW_TYPE_MESSAGE_DIALOG).empty());
    auto out = f.run();
    EXPECT_EQ(out.summary, "Import 2 data rows successfully.");
    EXPECT_EQ(f.rows(), "1:a:1 2:b:2 7:g:70 8:h:80");
}

TEST(ImportAssistant, PreviewConvertsAndNeverShowsInvalidText) {
    ImportFixture f;
    f.open();
    // UTF-16 with a byte-order mark, shown converted once that encoding is chosen.
    const std::string utf16 = f.dir.file("wide.csv");
    gsize written = 0;
    CString wide(g_convert("id,näme\n1,ü\n", -1, "UTF-16", "UTF-8", nullptr, &written, nullptr));
    write_bytes(utf16, std::string(wide.get(), written));
    corvane_interface_assistants_import_format_page_set_encoding(f.source(), "UTF-16");
    corvane_interface_assistants_import_format_page_choose_file(f.source(), utf16.c_str());
    CString converted(corvane_interface_assistants_import_format_page_get_preview(f.source()));
    EXPECT_EQ(std::string(converted.get()), "id,näme\n1,ü\n");
    // A two-byte character cut by the 4096-byte limit, and bytes that are not UTF-8: U+FFFD, no critical.
    corvane_interface_assistants_import_format_page_set_encoding(f.source(), "UTF-8");
    const std::string cut = f.dir.file("cut.csv");
    std::string bytes(4095, 'a');
    bytes.append("\xC3\xA9tail");  // é across the limit
    write_bytes(cut, bytes);
    corvane_interface_assistants_import_format_page_choose_file(f.source(), cut.c_str());
    CString tail(corvane_interface_assistants_import_format_page_get_preview(f.source()));
    std::string expected(4095, 'a');
    expected.append("\xEF\xBF\xBD");
    EXPECT_EQ(std::string(tail.get()), expected);
    const std::string latin = f.dir.file("latin.csv");
    write_bytes(latin, "a\xff" "b\n");
    corvane_interface_assistants_import_format_page_choose_file(f.source(), latin.c_str());
    CString replaced(corvane_interface_assistants_import_format_page_get_preview(f.source()));
    EXPECT_EQ(std::string(replaced.get()), "a\xEF\xBF\xBD" "b\n");
}

TEST(ImportAssistant, MappingByStrippedNameThenByPosition) {
    struct Case {
        const char* table;
        const char* file;
        std::vector<std::string> expected;
    } cases[] = {
        {"name_id", "[{\" id\": 3, \"name\": \"c\", \"extra\": 9}]", {"id", "name", ""}},
        // x would go to a by position, but a feeds from the member of its name: no column is proposed twice.
        {"pair", "[{\"x\": \"1\", \"a\": \"2\"}]", {"", "a"}},
        {"lower_id", "[{\"ID\": 3, \"name\": \"c\", \"more\": 1}]", {"id", "name", ""}},
    };
    for (const auto& c : cases) {
        ImportFixture f;
        const std::string path = f.dir.file("m.json");
        write_bytes(path, c.file);
        f.open(c.table);
        f.to_columns("json", path);
        EXPECT_EQ(f.targets(), c.expected) << c.table;
    }
}

TEST(ImportAssistant, CompletionMarksTargetsIgnoringCaseAndClearsOldMarks) {
    ImportFixture f;
    const std::string path = f.dir.file("m.csv");
    write_bytes(path, "ID,label,extra\n3,c,9\n");
    f.open();
    f.to_columns("csv", path);
    // ID is not id by name (case matters), but it is by position.
    EXPECT_EQ(f.targets(), (std::vector<std::string>{"id", "name", "qty"}));
    f.map(0, "ID");
    f.map(2, "");
    corvane_interface_assistants_base_page_completion(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(f.columns()));
    EXPECT_EQ(f.marks(), "id=ID name=label qty=- ");
    EXPECT_EQ(pl::option(f.options(), "COLUMNS"), "ID,label,extra");
    EXPECT_EQ(pl::option(f.options(), "CONTINUE"), "false");
    EXPECT_EQ(pl::option(f.options(), "INCONVERTIBLE"), "default");
    EXPECT_EQ(pl::option(f.options(), "ACTION"), "append");
    EXPECT_EQ(pl::option(f.options(), "TABLENAME"), "kv");
    // A second pass: label now feeds qty only.
    f.map(1, "qty");
    corvane_interface_assistants_base_page_completion(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(f.columns()));
    EXPECT_EQ(f.marks(), "id=ID name=- qty=label ");
}

TEST(ImportAssistant, EveryFormatIntoAKeyedTableOncePerAction) {
    struct Case {
        const char* format;
        const char* action;
        std::string file;
        std::string rows;
    } cases[] = {
        {"csv", "append", "id,name,qty\n3,c,3\n4,d,4\n", "1:a:1 2:b:2 3:c:3 4:d:4"},
        {"tsv", "update", "id\tname\tqty\n2\tB\t20\n9\tz\t9\n", "1:a:1 2:B:20"},
        {"json", "merge", "[{\"id\": 2, \"name\": \"B\", \"qty\": 20}, {\"id\": 5, \"name\": \"e\", \"qty\": 5}]", "1:a:1 2:B:20 5:e:5"},
        {"xml", "delete", "<data><row><id>1</id><name>a</name><qty>1</qty></row></data>", "2:b:2"},
        {"csv", "replace", "id,name,qty\n8,h,8\n", "8:h:8"},
    };
    for (const auto& c : cases) {
        ImportFixture f;
        const std::string path = f.dir.file(std::string("in.") + c.format);
        write_bytes(path, c.file);
        f.open();
        f.to_columns(c.format, path);
        corvane_interface_assistants_import_columns_page_set_action(f.columns(), c.action);
        auto out = f.run();
        EXPECT_EQ(f.rows(), c.rows) << c.format << " " << c.action << " " << out.summary;
        EXPECT_EQ(out.summary.rfind("Import ", 0), 0u) << out.summary;
        EXPECT_FALSE(out.bar_failed) << "a run that imported shows no failure";
        EXPECT_EQ(out.summary.find("failed"), std::string::npos) << out.summary;
        EXPECT_EQ(out.label, out.summary);
    }
}

TEST(ImportAssistant, ABadRowFailsTheWholeRunOrIsSkippedWithContinue) {
    {
        ImportFixture f;
        const std::string path = f.dir.file("bad.csv");
        write_bytes(path, "id,name,qty\n3,c,3\n1,dup,1\n5,e,5\n");
        f.open();
        f.to_columns("csv", path);
        auto out = f.run();
        EXPECT_EQ(out.summary.rfind("Import data failed: ", 0), 0u) << out.summary;
        EXPECT_NE(out.summary.find("Row 2"), std::string::npos) << out.summary;
        EXPECT_EQ(f.rows(), "1:a:1 2:b:2");
    }
    {
        ImportFixture f;
        const std::string path = f.dir.file("bad.csv");
        write_bytes(path, "id,name,qty\n3,c,3\n1,dup,1\n5,e,5\n");
        f.open();
        f.to_columns("csv", path);
        corvane_interface_assistants_import_columns_page_set_switches(f.columns(), FALSE, TRUE);
        auto out = f.run();
        EXPECT_EQ(out.summary.rfind("Import 2 data rows successfully. 1 row was skipped:\nRow 2: ", 0), 0u) << out.summary;
        EXPECT_EQ(f.rows(), "1:a:1 2:b:2 3:c:3 5:e:5");
        EXPECT_NE(out.log.find("Row 2"), std::string::npos) << out.log;
        EXPECT_EQ(lines_without_clock(out.log), std::vector<std::string>{}) << "every line starts with its time";
    }
    {
        // An update whose key matches no row.
        ImportFixture f;
        const std::string path = f.dir.file("none.csv");
        write_bytes(path, "id,name,qty\n99,z,9\n");
        f.open();
        f.to_columns("csv", path);
        corvane_interface_assistants_import_columns_page_set_action(f.columns(), "update");
        auto out = f.run();
        EXPECT_EQ(out.summary, "Import 0 data rows successfully.");
        EXPECT_EQ(f.rows(), "1:a:1 2:b:2");
    }
    {
        // A file of a header and no rows: its columns are mapped, nothing arrives.
        ImportFixture f;
        const std::string path = f.dir.file("empty.csv");
        write_bytes(path, "id,name,qty\n");
        f.open();
        f.to_columns("csv", path);
        EXPECT_EQ(f.targets(), (std::vector<std::string>{"id", "name", "qty"}));
        auto out = f.run();
        EXPECT_EQ(out.summary, "Import 0 data rows successfully.");
        EXPECT_EQ(f.rows(), "1:a:1 2:b:2");
    }
}

// A file whose third row the table cannot take. Without "Continue on error" the import is undone
// whole, and its summary says so beside the reason; with it the other rows go in, and the summary
// says how many and which row was left out, and why. The table's rows agree with each summary.
TEST(PagesKeepTheirDatabase, AFailedImportsSummarySaysNothingWasImported) {
    struct Case {
        gboolean go_on;
        std::string summary_start, summary_end, rows;
    };
    const std::string why = "Row 3, column “id”: invalid input syntax for type integer: \"x\"";
    for (const Case& c : {Case{FALSE, "Import data failed: " + why, ". Nothing was imported: the table is as it was before the import.",
                               "1:a:1 2:b:2"},
                          Case{TRUE, "Import 2 data rows successfully. 1 row was skipped:\n" + why, why, "1:a:1 2:b:2 3:c:3 4:d:4"}}) {
        SCOPED_TRACE(c.go_on ? "continue on error" : "stop on error");
        ImportFixture f;
        const std::string path = f.dir.file("third.csv");
        write_bytes(path, "id,name,qty\n3,c,3\n4,d,4\nx,e,5\n");
        f.open();
        f.to_columns("csv", path);
        corvane_interface_assistants_import_columns_page_set_switches(f.columns(), FALSE, c.go_on);
        auto out = f.run();
        EXPECT_EQ(out.summary.rfind(c.summary_start, 0), 0u) << out.summary;
        EXPECT_TRUE(g_str_has_suffix(out.summary.c_str(), c.summary_end.c_str())) << out.summary;
        EXPECT_EQ(out.label, out.summary);
        EXPECT_EQ(f.rows(), c.rows);
    }
}

TEST(ImportAssistant, ARunNamingAnotherDatabaseIsRefused) {
    ImportFixture f;
    const std::string path = f.dir.file("in.csv");
    write_bytes(path, "id,name,qty\n3,c,3\n");
    f.open();
    f.to_columns("csv", path);
    auto* process_page = corvane_interface_assistants_import_import_assistant_get_process_page(f.assistant);
    corvane_interface_assistants_import_process_page_set_delay(CORVANE_INTERFACE_ASSISTANTS_IMPORT_PROCESS_PAGE(process_page), G_MAXINT);
    f.next(f.position(process_page));
    // As if the database combo had named another database of the server.
    pl::set_option(f.options(), "DATABASE", "postgres");
    corvane_interface_assistants_import_process_page_import_data_to_table(CORVANE_INTERFACE_ASSISTANTS_IMPORT_PROCESS_PAGE(process_page), nullptr,
                                                                          nullptr);
    ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_base_page_get_is_completed(process_page); }, 10000));
    const std::string summary = pl::option(f.options(), "SUMMARY");
    EXPECT_EQ(summary.rfind("Import data failed: ", 0), 0u) << summary;
    EXPECT_NE(summary.find("postgres"), std::string::npos) << summary;
    EXPECT_EQ(f.rows(), "1:a:1 2:b:2");
}

TEST(ImportAssistant, ClosingDuringTheWaitStartsNoRun) {
    ImportFixture f;
    const std::string path = f.dir.file("in.csv");
    write_bytes(path, "id,name,qty\n3,c,3\n");
    f.open();
    f.to_columns("csv", path);
    auto* process_page = corvane_interface_assistants_import_import_assistant_get_process_page(f.assistant);
    // The wait outlasts the steps to the page on a loaded machine; the spin after the close outlasts the wait.
    corvane_interface_assistants_import_process_page_set_delay(CORVANE_INTERFACE_ASSISTANTS_IMPORT_PROCESS_PAGE(process_page), 1500);
    f.next(f.position(process_page));
    gtk_window_destroy(GTK_WINDOW(f.assistant));
    f.assistant = nullptr;
    spin_for(2000);
    EXPECT_EQ(f.rows(), "1:a:1 2:b:2");
}

TEST(ImportAssistant, PreviewLimitsBoundTheRowsAndAllReadsEveryRow) {
    ImportFixture f;
    const std::string path = f.dir.file("many.csv");
    std::string text = "id,name\n";
    for (int i = 1; i <= 700; i++) text += std::to_string(i) + ",n" + std::to_string(i) + "\n";
    write_bytes(path, text);
    f.open();
    f.to_columns("csv", path);
    auto count = [&] {
        auto* model = corvane_interface_assistants_import_import_assistant_get_model(f.assistant);
        return model ? g_list_model_get_n_items(G_LIST_MODEL(model)) : 0u;
    };
    EXPECT_EQ(count(), 500u);
    f.set_limit("200");
    EXPECT_EQ(count(), 200u);
    f.set_limit("0");
    EXPECT_EQ(count(), 700u);
    GtkColumnView* grid = corvane_interface_data_grid_igridable_get_grid(CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(f.preview()));
    EXPECT_EQ(g_list_model_get_n_items(gtk_column_view_get_columns(grid)), 2u);
}

TEST(ImportAssistant, TheSummaryShowsAServerMessageAsText) {
    ImportFixture f;
    f.open();
    pl::set_option(f.options(), "SUMMARY", "Import data failed: column \"<b>\" & more.");
    Page* summary = f.page(f.pages() - 1);
    corvane_interface_assistants_base_page_initialize(summary);
    EXPECT_EQ(std::string(corvane_interface_assistants_import_summary_page_get_text(CORVANE_INTERFACE_ASSISTANTS_IMPORT_SUMMARY_PAGE(summary))),
              "Import data failed: column \"<b>\" & more.");
}

namespace {

// A subtype of `parent` made at run time, as another module would derive one: its own instance
// init marks each of its objects (its CSS class), and it inherits everything else.
void mark_subtype_instance(GTypeInstance* instance, gpointer) {
    if (GTK_IS_WIDGET(instance)) gtk_widget_add_css_class(GTK_WIDGET(instance), "made-as-subtype");
}

GType subtype_of(GType parent) {
    const std::string name = std::string("TestDerived") + g_type_name(parent);
    if (GType known = g_type_from_name(name.c_str())) return known;
    GTypeQuery query;
    g_type_query(parent, &query);
    EXPECT_NE(query.type, G_TYPE_INVALID) << g_type_name(parent);
    return g_type_register_static_simple(parent, g_intern_string(name.c_str()), query.class_size, nullptr, query.instance_size,
                                         mark_subtype_instance, GTypeFlags(0));
}

}  // namespace

TEST(ImportAssistant, SubtypesConstructedThroughConstructAreWorkingPages) {
    struct Case {
        const char* name;
        GType parent;
        // The subtype's object, made through the parent's _construct.
        std::function<GObject*(GType, ImportFixture&)> make;
        // What the object does, as the parent's own would.
        std::function<void(GObject*, ImportFixture&)> works;
    };
    auto page_of = [](GObject* object) { return CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(object); };
    const Case cases[] = {
        {"assistant", CORVANE_INTERFACE_ASSISTANTS_IMPORT_TYPE_IMPORT_ASSISTANT,
         [](GType type, ImportFixture& f) {
             return G_OBJECT(corvane_interface_assistants_import_import_assistant_construct(type, f.conn.get(), f.db.name().c_str(), "public", "kv"));
         },
         [](GObject* object, ImportFixture&) {
             auto* assistant = CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(object);
             EXPECT_EQ(corvane_interface_assistants_assistant_get_n_pages(assistant), 6u);
             EXPECT_EQ(std::string(gtk_window_get_title(GTK_WINDOW(object))), "Source file - Data import");
             EXPECT_EQ(pl::option(corvane_interface_assistants_assistant_get_options(assistant), "TABLENAME"), "kv");
             auto* import = CORVANE_INTERFACE_ASSISTANTS_IMPORT_IMPORT_ASSISTANT(object);
             corvane_interface_assistants_import_format_page_set_format(
                 CORVANE_INTERFACE_ASSISTANTS_IMPORT_FORMAT_PAGE(corvane_interface_assistants_import_import_assistant_get_format_page(import)), "json");
             EXPECT_EQ(corvane_interface_assistants_assistant_get_n_pages(assistant), 5u);
         }},
        {"format page", CORVANE_INTERFACE_ASSISTANTS_IMPORT_TYPE_FORMAT_PAGE,
         [](GType type, ImportFixture& f) { return G_OBJECT(corvane_interface_assistants_import_format_page_construct(type, f.assistant)); },
         [&](GObject* object, ImportFixture& f) {
             const std::string path = f.dir.file("format.csv");
             write_bytes(path, "id,name\n4,d\n");
             auto* page = CORVANE_INTERFACE_ASSISTANTS_IMPORT_FORMAT_PAGE(object);
             EXPECT_STREQ(corvane_interface_assistants_base_page_get_title(page_of(object)), "Source file");
             corvane_interface_assistants_import_format_page_choose_file(page, path.c_str());
             CString preview(corvane_interface_assistants_import_format_page_get_preview(page));
             EXPECT_EQ(std::string(preview.get()), "id,name\n4,d\n");
             EXPECT_TRUE(corvane_interface_assistants_base_page_get_is_completed(page_of(object)));
             corvane_interface_assistants_base_page_completion(page_of(object));
             EXPECT_EQ(pl::option(f.options(), "FILENAME"), path);
             EXPECT_NE(corvane_interface_assistants_import_import_assistant_get_extractor(f.assistant), nullptr);
         }},
        {"preview page", CORVANE_INTERFACE_ASSISTANTS_IMPORT_TYPE_PREVIEW_PAGE,
         [](GType type, ImportFixture& f) { return G_OBJECT(corvane_interface_assistants_import_preview_page_construct(type, f.assistant)); },
         [&](GObject* object, ImportFixture& f) {
             const std::string path = f.dir.file("preview.json");
             write_bytes(path, "[{\"id\": 5, \"name\": \"e\"}, {\"id\": 6, \"name\": \"f\"}]");
             corvane_interface_assistants_import_format_page_set_format(f.source(), "json");
             corvane_interface_assistants_import_format_page_choose_file(f.source(), path.c_str());
             corvane_interface_assistants_base_page_completion(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(f.source()));
             corvane_interface_assistants_base_page_initialize(page_of(object));
             EXPECT_TRUE(spin_until([&] { return corvane_interface_assistants_base_page_get_is_completed(page_of(object)); }, 30000));
             auto* model = corvane_interface_assistants_import_import_assistant_get_model(f.assistant);
             ASSERT_NE(model, nullptr);
             EXPECT_EQ(g_list_model_get_n_items(G_LIST_MODEL(model)), 2u);
             GtkColumnView* grid = corvane_interface_data_grid_igridable_get_grid(CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(object));
             EXPECT_EQ(g_list_model_get_n_items(gtk_column_view_get_columns(grid)), 2u);
         }},
        {"columns page", CORVANE_INTERFACE_ASSISTANTS_IMPORT_TYPE_COLUMNS_PAGE,
         [](GType type, ImportFixture& f) { return G_OBJECT(corvane_interface_assistants_import_columns_page_construct(type, f.assistant)); },
         [&](GObject* object, ImportFixture& f) {
             // Its construction made the assistant's target table and listed the databases.
             auto* page = CORVANE_INTERFACE_ASSISTANTS_IMPORT_COLUMNS_PAGE(object);
             corvane_interface_assistants_import_columns_page_select(page, f.db.name().c_str(), "public", "lower_id");
             auto* table = corvane_interface_assistants_import_import_assistant_get_table(f.assistant);
             ASSERT_NE(table, nullptr);
             EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(table)), "lower_id");
             EXPECT_EQ(gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_table_get_columns(table))), 2);
         }},
        {"process page", CORVANE_INTERFACE_ASSISTANTS_IMPORT_TYPE_PROCESS_PAGE,
         [](GType type, ImportFixture& f) { return G_OBJECT(corvane_interface_assistants_import_process_page_construct(type, f.assistant)); },
         [&](GObject* object, ImportFixture& f) {
             const std::string path = f.dir.file("process.csv");
             write_bytes(path, "id,name,qty\n9,i,90\n");
             f.to_columns("csv", path);
             corvane_interface_assistants_base_page_completion(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(f.columns()));
             bool done = false;
             corvane_interface_assistants_import_process_page_import_data_to_table(
                 CORVANE_INTERFACE_ASSISTANTS_IMPORT_PROCESS_PAGE(object), [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; },
                 &done);
             ASSERT_TRUE(spin_until([&] { return done; }, 30000));
             EXPECT_EQ(pl::option(f.options(), "SUMMARY"), "Import 1 data rows successfully.");
             EXPECT_EQ(f.rows(), "1:a:1 2:b:2 9:i:90");
             EXPECT_TRUE(corvane_interface_assistants_base_page_get_is_completed(page_of(object)));
         }},
        {"summary page", CORVANE_INTERFACE_ASSISTANTS_IMPORT_TYPE_SUMMARY_PAGE,
         [](GType type, ImportFixture& f) { return G_OBJECT(corvane_interface_assistants_import_summary_page_construct(type, f.assistant)); },
         [&](GObject* object, ImportFixture& f) {
             pl::set_option(f.options(), "SUMMARY", "Import 3 data rows successfully.");
             corvane_interface_assistants_base_page_initialize(page_of(object));
             EXPECT_STREQ(corvane_interface_assistants_import_summary_page_get_text(CORVANE_INTERFACE_ASSISTANTS_IMPORT_SUMMARY_PAGE(object)),
                          "Import 3 data rows successfully.");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportFixture f;
        f.open();
        const GType type = subtype_of(c.parent);
        ASSERT_NE(type, G_TYPE_INVALID);
        GObject* object = c.make(type, f);
        ASSERT_NE(object, nullptr);
        g_object_ref_sink(object);
        EXPECT_EQ(G_OBJECT_TYPE(object), type);
        EXPECT_TRUE(gtk_widget_has_css_class(GTK_WIDGET(object), "made-as-subtype"));
        c.works(object, f);
        if (GTK_IS_WINDOW(object)) gtk_window_destroy(GTK_WINDOW(object));
        g_object_unref(object);
        spin_for(10);
    }
}

// ---- KeptWork: imports that neither freeze nor lose what went wrong ---------------------------

namespace {

// Writes `parts` one after the other into `path`, without holding the whole text at once.
void write_parts(const std::string& path, const std::vector<std::pair<std::string, size_t>>& parts) {
    FILE* out = fopen(path.c_str(), "wb");
    ASSERT_TRUE(out);
    for (const auto& [text, times] : parts)
        for (size_t i = 0; i < times; i++) ASSERT_EQ(fwrite(text.data(), 1, text.size(), out), text.size());
    fclose(out);
}

// The texts the preview grid's cells show now (its rows, not its column titles).
std::vector<std::string> shown_cells(GtkColumnView* grid) {
    std::vector<std::string> out;
    std::function<void(GtkWidget*)> walk = [&](GtkWidget* w) {
        for (GtkWidget* c = gtk_widget_get_first_child(w); c; c = gtk_widget_get_next_sibling(c)) {
            if (GTK_IS_LABEL(c)) out.push_back(gtk_label_get_text(GTK_LABEL(c)));
            walk(c);
        }
    };
    for (GtkWidget* c = gtk_widget_get_first_child(GTK_WIDGET(grid)); c; c = gtk_widget_get_next_sibling(c))
        if (GTK_IS_LIST_VIEW(c)) walk(c);
    return out;
}

}  // namespace

// A line of 1,000,000 columns, 1,600 columns (as many as a table holds) and a value of 100 MB: the
// file is read while the window goes on answering; the grid shows at most 100 columns and the first
// 200 characters of a value; a file of more columns than a table holds is refused with that reason,
// and Next does not lead on from it.
TEST(KeptWork, AWideOrHugeCsvPreviewStaysBoundedAndTheWindowAnswers) {
    const std::string wide_line = [] {
        std::string line;
        for (int i = 0; i < 1600; i++) line += (i ? ",c" : "c") + std::to_string(i);
        return line + "\n";
    }();
    const struct {
        const char* name;
        std::vector<std::pair<std::string, size_t>> parts;
        const char* refused;   // the reason told, or nullptr
        guint grid_columns;    // columns of the grid
        size_t longest_cell;   // characters of the longest cell shown, "…" included
    } cases[] = {
        {"1,000,000 columns", {{"x,", 999999}, {"x\n", 1}}, "The file has 1,000,000 columns, more than the 1,600 a PostgreSQL table can hold.", 0, 0},
        {"1,600 columns", {{wide_line, 3}}, nullptr, 100, 5},
        {"a value of 100 MB", {{"1,", 1}, {std::string(1 << 20, 'v'), 100}, {"\n", 1}}, nullptr, 2, 201},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImportFixture f;
        const std::string path = f.dir.file("big.csv");
        write_parts(path, c.parts);
        f.open("pair");
        corvane_interface_assistants_import_format_page_set_format(f.source(), "csv");
        corvane_interface_assistants_import_format_page_choose_file(f.source(), path.c_str());
        f.next(1);
        // The main loop is watched while the file is read.
        int ticks_while_reading = 0;
        using Watch = std::pair<ImportFixture*, int*>;
        guint tick = g_timeout_add_full(G_PRIORITY_DEFAULT, 5, [](gpointer data) -> gboolean {
            auto* w = static_cast<Watch*>(data);
            if (corvane_interface_assistants_import_preview_page_get_busy(w->first->preview())) ++*w->second;
            return G_SOURCE_CONTINUE;
        }, new Watch(&f, &ticks_while_reading), [](gpointer data) { delete static_cast<Watch*>(data); });
        f.next(f.position(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(f.preview())));
        f.wait_preview();
        g_source_remove(tick);
        EXPECT_GT(ticks_while_reading, 0);
        GtkColumnView* grid = corvane_interface_data_grid_igridable_get_grid(CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(f.preview()));
        EXPECT_EQ(g_list_model_get_n_items(gtk_column_view_get_columns(grid)), c.grid_columns);
        if (c.refused) {
            EXPECT_TRUE(spin_until([&] { return !visible_windows(ADW_TYPE_MESSAGE_DIALOG).empty(); }));
            bool told = false;
            for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG)) {
                told = told || str_or(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(w))) == std::string(c.refused);
                gtk_window_destroy(w);
            }
            EXPECT_TRUE(told) << c.refused;
            EXPECT_EQ(corvane_interface_assistants_import_import_assistant_get_model(f.assistant), nullptr);
            // Next stays on the page.
            const guint at = f.index();
            g_signal_emit_by_name(corvane_interface_assistants_assistant_get_button_next(f.base()), "clicked");
            spin_for(200);
            EXPECT_EQ(f.index(), at);
            continue;
        }
        EXPECT_TRUE(visible_windows(ADW_TYPE_MESSAGE_DIALOG).empty());
        ASSERT_TRUE(spin_until([&] { return !shown_cells(grid).empty(); }));
        size_t longest = 0;
        for (const auto& text : shown_cells(grid)) longest = std::max(longest, size_t(g_utf8_strlen(text.c_str(), -1)));
        EXPECT_LE(longest, c.longest_cell);
        if (c.grid_columns == 100) {
            EXPECT_EQ(std::string(corvane_interface_assistants_import_preview_page_get_status(f.preview())),
                      "The first 100 of the file's 1600 columns are shown; every column is imported.");
            auto* model = corvane_interface_assistants_import_import_assistant_get_model(f.assistant);
            ASSERT_TRUE(model);
            EXPECT_EQ(gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(corvane_providers_contracts_table_model_get_columns(model))), 1600);
        } else {
            EXPECT_EQ(longest, c.longest_cell);  // cut, and said to be cut
        }
    }
}

// A FIFO chosen as the source is refused at once with the reason the program gives elsewhere, and
// the page is not done.
TEST(KeptWork, AFifoAsTheImportSourceIsNotARegularFile) {
    ImportFixture f;
    const std::string path = f.dir.file("pipe.csv");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    f.open();
    corvane_interface_assistants_import_format_page_choose_file(f.source(), path.c_str());
    ASSERT_TRUE(spin_until([&] { return !visible_windows(ADW_TYPE_MESSAGE_DIALOG).empty(); }));
    std::string heading;
    for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG)) heading = str_or(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(w)));
    EXPECT_NE(heading.find("is not a regular file"), std::string::npos) << heading;
    EXPECT_FALSE(corvane_interface_assistants_base_page_get_is_completed(f.page(0)));
}

// The server goes away before the run: the progress page says why the import failed, as the summary
// does, and nothing was written.
TEST(KeptWork, AServerLostForTheImportShowsItsErrorOnTheProgressPage) {
    PrivateServer server;
    ASSERT_GT(server.port(), 0);
    auto profile = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    corvane_providers_contracts_server_set_host(profile.get(), server.dir().c_str());
    corvane_providers_contracts_server_set_port(profile.get(), guint16(server.port()));
    corvane_providers_contracts_server_set_username(profile.get(), "postgres");
    corvane_providers_contracts_server_set_initial(profile.get(), "postgres");
    ImportFixture f;
    f.conn = adopt(corvane_brennic_supports_database_postgre_sql_connection_new());
    Error error;
    ASSERT_TRUE(corvane_brennic_contracts_database_iconnection_open(f.conn.get(), profile.get(), nullptr, error.out()));
    corvane_brennic_contracts_database_iconnection_execute_no_query(f.conn.get(), "CREATE TABLE kv (id int PRIMARY KEY, name text, qty int)",
                                                                    nullptr, error.out());
    const std::string path = f.dir.file("in.csv");
    write_bytes(path, "id,name,qty\n3,c,3\n");
    f.open("kv", "postgres");
    f.to_columns("csv", path);
    ASSERT_TRUE(server.crash());
    auto out = f.run();
    EXPECT_EQ(out.summary.rfind("Import data failed: ", 0), 0u) << out.summary;
    EXPECT_NE(out.log.find(out.summary), std::string::npos) << out.log;
    // The bar shows the failure, not a full run.
    EXPECT_TRUE(out.bar_failed);
    EXPECT_EQ(out.bar_text, "Nothing was imported");
}

// Closing the assistant while its import waits for the table another session holds: the close asks
// first; "Stop and close" stops the import, and once the table is free nothing of it arrives: no
// critical (the import never reaches the freed window), the table's rows as they were.
TEST(JobsOutliveTheirWindow, AnImportClosedWhileItWaitsAsksThenStopsAndWritesNothing) {
    ImportFixture f;
    const std::string path = f.dir.file("in.csv");
    write_bytes(path, "id,name,qty\n3,c,3\n4,d,4\n");
    f.open();
    f.to_columns("csv", path);
    auto* process_page = corvane_interface_assistants_import_import_assistant_get_process_page(f.assistant);
    corvane_interface_assistants_import_process_page_set_delay(CORVANE_INTERFACE_ASSISTANTS_IMPORT_PROCESS_PAGE(process_page), 20);
    Watched run(process_page);
    HeldTable held(f.db.name(), "kv");
    f.next(f.position(process_page));
    ASSERT_TRUE(spin_until([&] { return waits_for_lock(f.db); }, 30000)) << "the import never came to the table";

    gtk_window_close(GTK_WINDOW(f.assistant));
    AdwMessageDialog* question = wait_question("The import is still running.");
    ASSERT_TRUE(question) << "the window closed without asking";
    Watched window(f.assistant);
    answer(question, 1);
    f.assistant = nullptr;
    EXPECT_TRUE(spin_until([&] { return window.gone(); }, 10000)) << "the window stayed";
    EXPECT_TRUE(spin_until([&] { return !waits_for_lock(f.db); }, 10000)) << "the import still waits for the table";
    held.release();
    ASSERT_TRUE(spin_until([&] { return run.gone(); }, 30000)) << "the import never ended";
    EXPECT_EQ(f.rows(), "1:a:1 2:b:2");
}

namespace {

// An import of two rows into the empty table "lower_id", up to its run, which waits for the table
// another session holds.
struct HeldImport {
    ImportFixture f;
    std::unique_ptr<HeldTable> held;
    Page* process = nullptr;

    void start() {
        const std::string path = f.dir.file("in.csv");
        write_bytes(path, "id,name\n3,c\n4,d\n");
        f.open("lower_id");
        f.to_columns("csv", path);
        process = corvane_interface_assistants_import_import_assistant_get_process_page(f.assistant);
        corvane_interface_assistants_import_process_page_set_delay(CORVANE_INTERFACE_ASSISTANTS_IMPORT_PROCESS_PAGE(process), 20);
        held = std::make_unique<HeldTable>(f.db.name(), "lower_id");
        f.next(f.position(process));
        ASSERT_TRUE(spin_until([&] { return waits_for_lock(f.db); }, 30000)) << "the import never came to the table";
    }
    // Closes the window as its close button does: the question it asks (NULL when it closed without asking).
    AdwMessageDialog* ask() { return close_and_wait_question(GTK_WINDOW(f.assistant), "The import is still running."); }
    std::string rows() { return f.db.exec("SELECT coalesce(string_agg(id || ':' || name, ' ' ORDER BY id), '') FROM lower_id"); }
};

}  // namespace

// The close question answered "Stop and close" by a click on its button, as a person answers it:
// the question goes before the window it was asked over, and the program goes on (a critical would
// end it). While the import waits for the table another session holds, the import is stopped and
// rolled back: the table stays empty. Escape on the question is "Cancel": the window and the import
// stay.
TEST(StopAndClose, AClickOnTheQuestionStopsTheImportAndItsTableStaysEmpty) {
    HeldImport i;
    ASSERT_NO_FATAL_FAILURE(i.start());
    Watched run(i.process);
    GtkWidget* window = GTK_WIDGET(i.f.assistant);
    ASSERT_TRUE(real_keys_available(window));

    // Escape on the window asks; Escape on the question keeps the window and its import.
    send_real_key(window, GDK_KEY_Escape);
    AdwMessageDialog* question = wait_question("The import is still running.");
    ASSERT_TRUE(question) << "Escape closed the window without asking";
    send_real_key(GTK_WIDGET(question), GDK_KEY_Escape);
    ASSERT_TRUE(no_question_left());
    spin_for(100);
    EXPECT_TRUE(gtk_widget_get_visible(window));
    EXPECT_TRUE(waits_for_lock(i.f.db)) << "Cancel stopped the import";

    question = i.ask();
    ASSERT_TRUE(question);
    i.f.assistant = nullptr;
    EXPECT_TRUE(stopped_and_closed(question, GTK_WINDOW(window)));
    EXPECT_TRUE(spin_until([&] { return !waits_for_lock(i.f.db); }, 10000)) << "the import still waits for the table";
    i.held->release();
    ASSERT_TRUE(spin_until([&] { return run.gone(); }, 30000)) << "the import never ended";
    spin_for(200);
    EXPECT_EQ(i.rows(), "");
}

// The import ends on its own while the close question is up: the question then says that it has
// finished, and "Close" clicked closes the window, the question going before it; the program goes
// on, with the rows the finished import committed, each once.
TEST(StopAndClose, AClickOnTheQuestionAfterTheImportEndedClosesTheWindow) {
    HeldImport i;
    ASSERT_NO_FATAL_FAILURE(i.start());
    Watched run(i.process);
    AdwMessageDialog* question = i.ask();
    ASSERT_TRUE(question) << "the window closed without asking";
    i.held->release();
    ASSERT_TRUE(spin_until([&] { return !corvane_interface_assistants_assistant_get_job_running(i.f.base()); }, 30000))
        << "the import never ended";
    EXPECT_EQ(i.rows(), "3:c 4:d");
    GtkWindow* window = GTK_WINDOW(i.f.assistant);
    i.f.assistant = nullptr;
    EXPECT_TRUE(closed_after_the_end(question, window, "The import has finished."));
    EXPECT_TRUE(spin_until([&] { return run.gone(); }, 10000)) << "the import's page stayed";
    spin_for(200);
    EXPECT_EQ(i.rows(), "3:c 4:d");
}

namespace {

// The bytes the program has allocated now (what the allocator in use counts as handed out).
gint64 allocated_bytes() {
#if defined(__SANITIZE_ADDRESS__)
    return gint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return gint64(info.uordblks + info.hblkhd);
#endif
}

}  // namespace

// The preview of a file whose one value is 200 MB: the rows read keep the start of the value only,
// so the program's allocations stay far below the value's size while it reads and after; left with
// Back while it reads, the read stops (no rows arrive, its memory goes), and shown again it reads
// again.
TEST(JobsOutliveTheirWindow, TheCsvPreviewOfAHugeValueStaysSmallAndStopsWhenLeft) {
    constexpr gint64 kValue = 200ll << 20;
    constexpr gint64 kBound = 48ll << 20;  // far below the value, far above what the preview keeps
    ImportFixture f;
    const std::string path = f.dir.file("huge.csv");
    write_parts(path, {{"1,", 1}, {std::string(1 << 20, 'v'), size_t(kValue >> 20)}, {"\n2,two\n", 1}});
    f.open("pair");
    corvane_interface_assistants_import_format_page_set_format(f.source(), "csv");
    corvane_interface_assistants_import_format_page_choose_file(f.source(), path.c_str());
    f.next(1);
    const guint preview = f.position(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(f.preview()));
    spin_for(100);
    const gint64 before = allocated_bytes();
    gint64 peak = before;
    guint sampler = g_timeout_add(5, [](gpointer data) -> gboolean {
        auto* most = static_cast<gint64*>(data);
        *most = std::max(*most, allocated_bytes());
        return G_SOURCE_CONTINUE;
    }, &peak);

    // Shown: the read starts; Back while it reads stops it.
    g_signal_emit_by_name(corvane_interface_assistants_assistant_get_button_next(f.base()), "clicked");
    ASSERT_TRUE(spin_until([&] {
        return f.index() == preview && (corvane_interface_assistants_import_preview_page_get_busy(f.preview()) ||
                                        corvane_interface_assistants_import_import_assistant_get_model(f.assistant));
    }, 10000));
    ASSERT_TRUE(corvane_interface_assistants_import_preview_page_get_busy(f.preview())) << "the read ended before the page could be left";
    g_signal_emit_by_name(corvane_interface_assistants_assistant_get_button_back(f.base()), "clicked");
    ASSERT_TRUE(spin_until([&] { return !corvane_interface_assistants_import_preview_page_get_busy(f.preview()); }, 30000));
    auto* carousel = ADW_CAROUSEL(find_widget(GTK_WIDGET(f.assistant), [](GtkWidget* w) { return ADW_IS_CAROUSEL(w); }));
    ASSERT_TRUE(spin_until([&] { return adw_carousel_get_position(carousel) == double(preview - 1); }, 10000));
    EXPECT_EQ(corvane_interface_assistants_import_import_assistant_get_model(f.assistant), nullptr) << "the read went on behind the page";
    EXPECT_TRUE(visible_windows(ADW_TYPE_MESSAGE_DIALOG).empty()) << "a stopped read is no failure to tell";
    EXPECT_LT(allocated_bytes() - before, kBound);

    // Shown again: read again, the value cut to what is shown of it.
    f.next(preview);
    f.wait_preview();
    g_source_remove(sampler);
    auto* model = corvane_interface_assistants_import_import_assistant_get_model(f.assistant);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(g_list_model_get_n_items(G_LIST_MODEL(model)), 2u);
    GtkColumnView* grid = corvane_interface_data_grid_igridable_get_grid(CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(f.preview()));
    ASSERT_TRUE(spin_until([&] { return !shown_cells(grid).empty(); }));
    bool cut = false;
    for (const auto& text : shown_cells(grid)) cut = cut || text == std::string(200, 'v') + "…";
    EXPECT_TRUE(cut) << "the value shows its start, cut";
    EXPECT_LT(peak - before, kBound) << "the read held the value";
    EXPECT_LT(allocated_bytes() - before, kBound) << "the rows hold the value";
}

// A JSON export of json and jsonb values (JSON null, strings, numbers, arrays, objects) and SQL NULLs,
// imported by the assistant as a user leaves it (values that can't be taken are not made NULL), gives
// the very rows again: EXCEPT ALL is empty both ways. A value a column can't take stops the run and
// names its row and column.
TEST(LoadsBackEqual, AJsonExportOfJsonValuesAndSqlNullsImportsEqual) {
    ImportFixture f;
    f.db.exec("CREATE TABLE jv (id int PRIMARY KEY, j json, b jsonb, t text)");
    f.db.exec("INSERT INTO jv VALUES (1, 'null', 'null', 'null'), (2, '\"s\"', '\"s\"', 's'), (3, '1', '1', '1'), (4, '[]', '[]', '[]'), "
              "(5, '{}', '{}', '{}'), (6, NULL, NULL, NULL), (7, '\"just a string\"', '\"just a string\"', ''), "
              "(8, '{\"a\": [1, 2.50, null], \"b\": 0.1}', '{\"a\": 0.10000000000000000001}', 'x'), (9, NULL, 'null', NULL)");
    const std::string path = f.dir.file("jv.json");
    {
        auto exporter = adopt(corvane_brennic_supports_data_extractors_json_extractor_new("json"));
        GeeAbstractMap* options = GEE_ABSTRACT_MAP(corvane_brennic_contracts_data_iexporter_get_options(exporter.get()));
        gee_abstract_map_set(options, "FORMAT", "json");
        gee_abstract_map_set(options, "TABLENAME", "jv");
        struct Outcome {
            bool done = false;
            std::string failure;
        } out;
        corvane_brennic_contracts_data_iexporter_export_query_async(
            exporter.get(), f.conn.get(), "SELECT * FROM public.jv ORDER BY id", path.c_str(), nullptr, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                auto* o = static_cast<Outcome*>(data);
                Error error;
                corvane_brennic_contracts_data_iexporter_export_query_finish(CORVANE_BRENNIC_CONTRACTS_DATA_IEXPORTER(source), result,
                                                                             error.out());
                if (error) o->failure = error->message;
                o->done = true;
            },
            &out);
        ASSERT_TRUE(spin_until([&] { return out.done; }, 60000));
        ASSERT_EQ(out.failure, "");
    }
    f.db.exec("CREATE TABLE was AS SELECT * FROM jv; TRUNCATE jv");
    f.open("jv");
    f.to_columns("json", path);
    EXPECT_EQ(f.targets(), (std::vector<std::string>{"id", "j", "b", "t"}));
    auto out = f.run();
    EXPECT_EQ(out.summary, "Import 9 data rows successfully.") << read_file(path);
    // json has no equality: its text is compared, which keeps every blank of the value.
    const char* rows = "SELECT id, j::text, b, t FROM ";
    EXPECT_EQ(f.db.exec(std::string("SELECT count(*) FROM ((") + rows + "jv EXCEPT ALL " + rows + "was) UNION ALL (" + rows +
                        "was EXCEPT ALL " + rows + "jv)) d"),
              "0")
        << read_file(path) << "\n" << f.db.exec("SELECT string_agg(concat_ws('|', id, j, b, t), E'\\n' ORDER BY id) FROM jv");

    // A value its column can't take, imported as the user left the page: nothing is imported, and
    // the summary names the row and the column.
    ImportFixture g;
    const std::string bad = g.dir.file("bad.json");
    write_bytes(bad, "[{\"id\": 3, \"name\": \"c\", \"qty\": 3}, {\"id\": 4, \"name\": \"d\", \"qty\": \"four\"}]");
    g.open();
    g.to_columns("json", bad);
    auto refused = g.run();
    EXPECT_EQ(refused.summary.rfind("Import data failed: Row 2, column “qty”: ", 0), 0u) << refused.summary;
    EXPECT_EQ(g.rows(), "1:a:1 2:b:2");
}

// A row whose key the table holds already: the import is undone whole, and its summary gives the
// server's words with one full stop at their end before it says that nothing was imported.
TEST(TheServersWord, AFailedImportsSummaryEndsTheServersWordsWithOneFullStop) {
    ImportFixture f;
    const std::string path = f.dir.file("again.csv");
    write_bytes(path, "id,name,qty\n3,c,3\n1,again,1\n");
    f.open();
    f.to_columns("csv", path);
    corvane_interface_assistants_import_columns_page_set_switches(f.columns(), FALSE, FALSE);
    auto out = f.run();
    EXPECT_NE(out.summary.find("Key (id)=(1) already exists. Nothing was imported: the table is as it was before the import."), std::string::npos)
        << out.summary;
    EXPECT_EQ(out.summary.find(".."), std::string::npos) << out.summary;
    EXPECT_EQ(f.rows(), "1:a:1 2:b:2");
}
