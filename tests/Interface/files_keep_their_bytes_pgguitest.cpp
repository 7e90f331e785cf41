// Files in and out keep their bytes: every export format of a table holding a picture, every control
// character and an empty bytea reads back equal (the SQL by the executor, the others through the
// import and through their format's own reader); a worksheet keeps the encoding of its text through a
// failed load, a failed switch and a backup; the executor reads a script as psql does; the cell
// viewers show the selected cell.
#include <gtest/gtest.h>
#include <adwaita.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <libpanel.h>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Brennic/Contracts/Data/iexporter.hpp"
#include "Brennic/Contracts/Data/iimporter.hpp"
#include "Brennic/Meta/meta_column.hpp"
#include "Brennic/Supports/Data/Extractors/dsv_extractor.hpp"
#include "Brennic/Supports/Data/Extractors/json_extractor.hpp"
#include "Brennic/Supports/Data/Extractors/xml_extractor.hpp"
#include "Common/ref.hpp"
#include "Interface/Actions/action_manager.hpp"
#include "Interface/Assistants/Export/export_assistant.hpp"
#include "Interface/Assistants/Export/format_page.hpp"
#include "Interface/Assistants/Export/process_page.hpp"
#include "Interface/Assistants/Export/tables_page.hpp"
#include "Interface/Assistants/dsv_options_page.hpp"
#include "Interface/Assistants/page_lists.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/DataGrid/Viewers/cell_viewer.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Objects/Query/query_view.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Shell/workbench.hpp"
#include "Interface/Shell/workspace.hpp"
#include "Interface/Tools/executor.hpp"
#include "tests/Interface/DataGrid/grid_test_support.hpp"
#include "tests/Interface/Objects/Content/typed_content_support.hpp"
#include "tests/Interface/Objects/Query/query_view_support.hpp"
#include "tests/support/activated_app.hpp"
#include "tests/support/pg_support.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;
namespace pl = corvane::ui::assistant;

namespace {

// ---- What the table holds, and how it is compared ----------------------------------------------

// A small picture, as a PNG file holds it.
std::string png_bytes() {
    auto pixbuf = adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 7, 5));
    gdk_pixbuf_fill(pixbuf.get(), 0x3366ccff);
    gchar* data = nullptr;
    gsize size = 0;
    EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf.get(), &data, &size, "png", nullptr, nullptr));
    std::string out(data, size);
    g_free(data);
    return out;
}

// Every control character a text holds: 0x01 to 0x1F, and DEL.
std::string controls() {
    std::string out;
    for (int c = 1; c < 0x20; c++) out.push_back(char(c));
    out.push_back('\x7f');
    return out;
}

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The table of the round trips: a picture, bytes and text of every control character, an empty
// bytea and text, and NULLs. `text` is what the text of row 2 holds.
void make_doc(ScratchDb& db, const std::string& table, const std::string& text) {
    db.exec("CREATE TABLE " + table + " (id integer PRIMARY KEY, b bytea, t text)");
    db.exec("INSERT INTO " + table + " VALUES (1, '\\x" + hex(png_bytes()) + "', 'a picture'), (2, '\\x" + hex(controls()) +
            "', convert_from('\\x" + hex(text) + "', 'UTF8')), (3, '', ''), (4, NULL, NULL)");
}

// A table's rows as "id|hex of the text|bytea text", one a line, NULL as "NULL".
std::string rows_of(ScratchDb& db, const std::string& table) {
    return db.exec("SELECT string_agg(id || '|' || coalesce(encode(convert_to(t, 'UTF8'), 'hex'), 'NULL') || '|' || coalesce(b::text, 'NULL'), "
                   "E'\\n' ORDER BY id) FROM " + table) + "\n";
}

// Runs `program` with `args`; its standard output, and its status (and error output) in the others.
std::string run(const std::vector<std::string>& args, int* status, std::string* errors = nullptr) {
    std::vector<gchar*> argv;
    for (const auto& a : args) argv.push_back(const_cast<gchar*>(a.c_str()));
    argv.push_back(nullptr);
    gchar* out = nullptr;
    gchar* err = nullptr;
    GError* error = nullptr;
    *status = -1;
    if (!g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, &err, status, &error)) {
        if (errors) *errors = error->message;
        g_error_free(error);
        return "";
    }
    std::string text = out ? out : "";
    if (errors) *errors = err ? err : "";
    g_free(out);
    g_free(err);
    return text;
}

// The rows a file holds as the format's own reader (Python's json, xml.etree and csv, each strict
// about its format) reads them, in the lines rows_of writes.
std::string read_by_its_format(const std::string& format, const std::string& path) {
    static const char* script = R"PY(
import sys, json, csv, xml.etree.ElementTree as ET
fmt, path = sys.argv[1], sys.argv[2]
def text(v): return 'NULL' if v is None else v.encode('utf-8').hex()
def bytea(v): return 'NULL' if v is None else v
rows = []
if fmt == 'json':
    with open(path, encoding='utf-8') as f:
        for r in json.load(f): rows.append((r['id'], r.get('t'), r.get('b')))
elif fmt == 'xml':
    for r in ET.parse(path).getroot():
        cells = {c.tag: (None if c.get('null') == 'true' else (c.text or '')) for c in r}
        rows.append((int(cells['id']), cells['t'], cells['b']))
else:
    with open(path, encoding='utf-8', newline='') as f:
        data = list(csv.reader(f, delimiter='\t' if fmt == 'tsv' else ','))
    names = data[0]
    for r in data[1:]:
        cells = dict(zip(names, r))
        rows.append((int(cells['id']), cells['t'], cells['b']))
for i, t, b in sorted(rows, key=lambda r: int(r[0])):
    print('%s|%s|%s' % (i, text(t), bytea(b)))
)PY";
    int status = -1;
    std::string errors;
    std::string out = run({"python3", "-c", script, format, path}, &status, &errors);
    EXPECT_EQ(status, 0) << format << ": " << errors;
    return out;
}

// ---- The export assistant, as a user drives it ------------------------------------------------

using Export = CorvaneInterfaceAssistantsExportExportAssistant;
using Page = CorvaneInterfaceAssistantsBasePage;

struct ExportRun {
    Conn* conn;
    ScratchDb& db;
    TempDir& dir;
    Export* assistant = nullptr;

    ExportRun(Conn* c, ScratchDb& d, TempDir& t, const std::string& table) : conn(c), db(d), dir(t) {
        assistant = corvane_interface_assistants_export_export_assistant_new(conn, db.name().c_str(), "public", table.c_str());
        gtk_window_set_default_size(GTK_WINDOW(assistant), 900, 700);
        gtk_window_present(GTK_WINDOW(assistant));
        EXPECT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(page(0))); }));
    }
    ~ExportRun() {
        gtk_window_destroy(GTK_WINDOW(assistant));
        spin_for(10);
    }
    CorvaneInterfaceAssistantsAssistant* base() const { return CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(assistant); }
    Page* page(guint i) const { return corvane_interface_assistants_assistant_get_page(base(), i); }
    guint index() const { return corvane_interface_assistants_assistant_get_index(base()); }
    bool go(guint to, bool forward = true) {
        if (forward) g_signal_emit_by_name(corvane_interface_assistants_assistant_get_button_next(base()), "clicked");
        else corvane_interface_assistants_assistant_back(base());
        bool there = spin_until([&] { return index() == to; }, 15000);
        spin_for(20);
        return there;
    }
    // The tables page lists the schema's tables.
    bool listed() const {
        auto* tables = CORVANE_INTERFACE_ASSISTANTS_EXPORT_TABLES_PAGE(page(1));
        return spin_until([&] {
            return g_list_model_get_n_items(G_LIST_MODEL(corvane_interface_assistants_export_tables_page_get_objects(tables))) > 0;
        }, 15000);
    }
    void choose(const char* format) {
        auto* format_page = CORVANE_INTERFACE_ASSISTANTS_EXPORT_FORMAT_PAGE(page(0));
        corvane_interface_assistants_export_format_page_set_format(format_page, format);
        corvane_interface_assistants_export_format_page_set_folder(format_page, dir.path().c_str());
    }
    // From the format page to the end of the run; the text of its report.
    std::string run(const char* format) {
        choose(format);
        if (!go(1)) return "no tables page";
        if (!listed()) return "no tables listed";
        if (!go(2)) return "no columns page";
        const bool options = corvane_interface_assistants_export_export_assistant_get_options_page(assistant) != nullptr;
        const guint process = options ? 4 : 3;
        corvane_interface_assistants_export_process_page_set_delay(CORVANE_INTERFACE_ASSISTANTS_EXPORT_PROCESS_PAGE(page(process)), 20);
        if (options && !go(3)) return "no options page";
        if (options && CORVANE_INTERFACE_ASSISTANTS_IS_DSV_OPTIONS_PAGE(page(3))) header_on(page(3));
        if (!go(process)) return "no process page";
        if (!spin_until([&] { return corvane_interface_assistants_base_page_get_is_completed(page(process)); }, 60000)) return "never ended";
        spin_for(50);
        return pl::option(corvane_interface_assistants_assistant_get_options(base()), "SUMMARY");
    }
    static void header_on(Page* page) {
        GtkWidget* row = find_widget(GTK_WIDGET(page), [](GtkWidget* w) {
            return CORVANE_INTERFACE_COMPAT_IS_SWITCH_ROW(w) &&
                   std::string(adw_preferences_row_get_title(ADW_PREFERENCES_ROW(w))) == "First row is header";
        });
        ASSERT_NE(row, nullptr);
        corvane_interface_compat_switch_row_set_active(CORVANE_INTERFACE_COMPAT_SWITCH_ROW(row), TRUE);
    }
};

// ---- The executor, as a user runs a file with it ----------------------------------------------

// Runs `file` with the executor window in `db`; the lines it showed.
std::string execute(Conn* conn, ScratchDb& db, const std::string& file) {
    auto* window = corvane_interface_executor_new();
    corvane_interface_executor_initialize(window, conn, db.name().c_str(), "public");
    gtk_window_present(GTK_WINDOW(window));
    GtkWidget* button = find_button(GTK_WIDGET(window), "Execute");
    auto* path = GTK_EDITABLE(find_widget(GTK_WIDGET(window), [](GtkWidget* w) { return ADW_IS_ENTRY_ROW(w); }));
    gtk_editable_set_text(path, file.c_str());
    g_signal_emit_by_name(button, "clicked");
    EXPECT_TRUE(spin_until([&] {
        auto* p = corvane_interface_executor_get_progress(window);
        corvane_brennic_contracts_thread_progress_lock(p);
        bool drained = p->finished && gee_collection_get_is_empty(GEE_COLLECTION(p->messages));
        corvane_brennic_contracts_thread_progress_unlock(p);
        return drained && gtk_widget_get_sensitive(button);
    }, 30000));
    auto* view = CORVANE_INTERFACE_EDITOR_CODE_VIEW(find_widget(GTK_WIDGET(window), [](GtkWidget* w) { return CORVANE_INTERFACE_EDITOR_IS_CODE_VIEW(w); }));
    CString shown(corvane_interface_editor_code_view_get_text(view));
    gtk_window_destroy(GTK_WINDOW(window));
    spin_for(10);
    return shown.get();
}

// ---- The import, as it stands ------------------------------------------------------------------

// Imports `path` (of `format`) into `table`, whose columns take the file's of the same names.
std::string import(Conn* conn, const std::string& format, const std::string& path, const std::string& table) {
    Ref<CorvaneBrennicContractsDataIExporter> importer;
    if (format == "json") importer = adopt(corvane_brennic_supports_data_extractors_json_extractor_new("json"));
    else if (format == "xml") importer = adopt(corvane_brennic_supports_data_extractors_xml_extractor_new("xml"));
    else importer = adopt(corvane_brennic_supports_data_extractors_dsv_extractor_new("csv"));
    GeeAbstractMap* options = GEE_ABSTRACT_MAP(corvane_brennic_contracts_data_iexporter_get_options(importer.get()));
    const std::map<std::string, std::string> values = {
        {"FILENAME", path}, {"ENCODING", "UTF-8"}, {"FORMAT", format}, {"HAS_HEADER", "true"}, {"ACTION", "append"},
        {"CONTINUE", "false"}, {"DELIMITER_COLUMN", format == "tsv" ? "\t" : ","}};
    for (const auto& [k, v] : values) gee_abstract_map_set(options, k.c_str(), v.c_str());
    auto target = adopt(corvane_brennic_meta_model_meta_table_new_with_names("", "public", table.c_str()));
    GeeArrayList* columns = corvane_brennic_meta_model_meta_table_get_columns(target.get());
    const std::pair<const char*, const char*> kinds[] = {{"id", "integer"}, {"b", "bytea"}, {"t", "text"}};
    for (const auto& [name, type] : kinds) {
        auto c = adopt(corvane_brennic_meta_model_meta_column_new_with_type(name, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, type));
        g_object_set_data_full(G_OBJECT(c.get()), "SOURCE", g_strdup(name), g_free);
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(columns), c.get());
    }
    struct Outcome {
        bool done = false;
        std::string error;
    } out;
    corvane_brennic_contracts_data_iimporter_import_from_file(
        CORVANE_BRENNIC_CONTRACTS_DATA_IIMPORTER(importer.get()), conn, target.get(), nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* o = static_cast<Outcome*>(data);
            Error error;
            corvane_brennic_contracts_data_iimporter_import_from_file_finish(CORVANE_BRENNIC_CONTRACTS_DATA_IIMPORTER(source), result, error.out());
            if (error) o->error = error->message;
            o->done = true;
        },
        &out);
    EXPECT_TRUE(spin_until([&] { return out.done; }, 60000));
    return out.error;
}

}  // namespace

// The assistant's SQL, JSON, XML and TSV exports of a picture, bytes and text of every control
// character, an empty bytea and NULLs: each file is one its format's readers take, and holds the
// very rows; the SQL reloads them through the executor, the others through the import. XML, which
// holds no control character but tab and line ends, is refused before the run with the column named,
// and writes no file; the same table without them goes through it whole.
TEST(FilesKeepTheirBytes, EveryExportFormatReadsBackEqual) {
    ScratchDb db{"fk"};
    auto conn = open_connection(db.name());
    make_doc(db, "doc", controls());
    make_doc(db, "fit", "tab\tline\nreturn\rcrlf\r\ndel\x7f caf\xc3\xa9 \xe2\x82\xac");
    TempDir dir;
    struct Case {
        const char* format;
        const char* table;
    } cases[] = {{"sql", "doc"}, {"json", "doc"}, {"tsv", "doc"}, {"xml", "fit"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string table = c.table;
        const std::string expected = rows_of(db, table);
        const std::string path = dir.file(table + "." + c.format);
        std::string report;
        {
            ExportRun e(conn.get(), db, dir, table);
            if (std::string(c.format) == "tsv") {
                // The user looked at the comma's options first, then came back for tabs.
                e.choose("csv");
                ASSERT_TRUE(e.go(1));
                ASSERT_TRUE(e.listed());
                ASSERT_TRUE(e.go(2));
                ASSERT_TRUE(e.go(3));
                ASSERT_TRUE(CORVANE_INTERFACE_ASSISTANTS_IS_DSV_OPTIONS_PAGE(e.page(3)));
                for (guint to : {2u, 1u, 0u}) ASSERT_TRUE(e.go(to, false)) << to;
            }
            report = e.run(c.format);
        }
        ASSERT_EQ(report, "Exported " + table + " to file " + path + " successfully.\n");
        const std::string file = read_file(path);
        if (std::string(c.format) == "tsv") {
            EXPECT_EQ(file.rfind("id\tb\tt\r\n", 0), 0u) << file.substr(0, 40);
        }
        if (std::string(c.format) == "sql") {
            EXPECT_NE(file.find("\\\\x" + hex(png_bytes())), std::string::npos) << "the picture as a bytea literal";
        } else if (std::string(c.format) == "tsv") {
            // Python's reader takes a quoted empty value and an unquoted one (NULL) alike.
            std::string unquoted = expected;
            for (size_t at; (at = unquoted.find("|NULL")) != std::string::npos;) unquoted.erase(at + 1, 4);
            EXPECT_EQ(read_by_its_format(c.format, path), unquoted);
        } else {
            EXPECT_EQ(read_by_its_format(c.format, path), expected);
        }
        // Loaded back into an empty table of the same definition.
        db.exec("ALTER TABLE " + table + " RENAME TO was; CREATE TABLE " + table + " (LIKE was INCLUDING ALL)");
        if (std::string(c.format) == "sql") {
            const std::string shown = execute(conn.get(), db, path);
            EXPECT_EQ(shown.find("===>"), std::string::npos) << shown;
        } else {
            EXPECT_EQ(import(conn.get(), c.format, path, table), "");
        }
        EXPECT_EQ(rows_of(db, table), expected);
        db.exec("DROP TABLE " + table + "; ALTER TABLE was RENAME TO " + table);
    }

    // XML: the control characters are said before the run, and no file is begun.
    const std::string refused = dir.file("doc.xml");
    ExportRun e(conn.get(), db, dir, "doc");
    const std::string report = e.run("xml");
    EXPECT_NE(report.find("failed"), std::string::npos) << report;
    EXPECT_NE(report.find("the column “t” holds the character U+0001, which an XML 1.0 file cannot hold; nothing was written"),
              std::string::npos)
        << report;
    EXPECT_FALSE(g_file_test(refused.c_str(), G_FILE_TEST_EXISTS));
}

// The table-content page's own export of the rows it shows (once the grid made them into rows of
// values): the SQL writes each bytea as a literal that loads back as the same bytes, and "Tab
// separated values" writes tabs.
TEST(FilesKeepTheirBytes, TheContentPagesExportKeepsBytesAndTabs) {
    Typed f("CREATE TABLE %t (id integer PRIMARY KEY, b bytea, t text)", "cache");
    f.db.exec("INSERT INTO " + f.table + " VALUES (1, '\\x" + hex(png_bytes()) + "', 'one'), (2, '\\x" + hex(controls()) +
              "', 'two, three'), (3, '', '')");
    f.reload();
    ASSERT_EQ(f.rows(), 3u);
    for (guint i = 0; i < f.rows(); i++) f.row(i);  // shown, as rows of values
    const std::string expected = rows_of(f.db, f.table);
    TempDir dir;
    auto export_as = [&](const char* format) {
        const std::string path = dir.file(std::string("page.") + format);
        gtk_combo_box_set_active_id(GTK_COMBO_BOX(f.view->builder->combo_export_formats), format);
        gtk_editable_set_text(GTK_EDITABLE(f.view->builder->entry_export), path.c_str());
        g_signal_emit_by_name(f.view->builder->btn_action_export, "clicked");
        return path;
    };
    const std::string sql = export_as("sql");
    EXPECT_NE(read_file(sql).find("E'\\\\x" + hex(png_bytes()) + "'"), std::string::npos) << read_file(sql).substr(0, 300);
    f.db.exec("ALTER TABLE " + f.table + " RENAME TO was; CREATE TABLE " + f.table + " (LIKE was INCLUDING ALL)");
    std::string errors;
    EXPECT_EQ(psql_file(f.db.name(), sql, &errors), 0) << errors;
    EXPECT_EQ(rows_of(f.db, f.table), expected);
    f.db.exec("DROP TABLE " + f.table + "; ALTER TABLE was RENAME TO " + f.table);

    const std::string tsv = read_file(export_as("tsv"));
    EXPECT_EQ(tsv.rfind("id\tb\tt\r\n1\t\\x" + hex(png_bytes()) + "\tone\r\n", 0), 0u) << tsv.substr(0, 200);
    EXPECT_NE(tsv.find("\ttwo, three\r\n"), std::string::npos) << "a comma needs no quotes between tabs";
    EXPECT_TRUE(f.notes().empty()) << f.wait_note();
}

// A script that begins with a UTF-8 byte order mark runs as psql runs it: the mark is no part of the
// first statement.
TEST(FilesKeepTheirBytes, TheExecutorRunsAFileWithAByteOrderMark) {
    ScratchDb db{"fb"};
    auto conn = open_connection(db.name());
    TempDir dir;
    const std::string script = "\xEF\xBB\xBF" "CREATE TABLE marked (t text);\r\nINSERT INTO marked VALUES ('caf\xc3\xa9');\r\n";
    write_file(dir.file("bom.sql"), script);
    std::string errors;
    ASSERT_EQ(psql_file(db.name(), dir.file("bom.sql"), &errors), 0) << errors;
    db.exec("DROP TABLE marked");
    const std::string shown = execute(conn.get(), db, dir.file("bom.sql"));
    EXPECT_EQ(shown.find("===>"), std::string::npos) << shown;
    EXPECT_EQ(db.exec("SELECT t FROM marked"), "caf\xc3\xa9");
}

// A Latin-1 file bound to a UTF-8 worksheet (the file pane's open) is not taken for empty text: the
// worksheet says why and offers the encodings with the likely one chosen; opened in it, the text shows
// and a one-word edit saved changes only that word's bytes. Given up, the worksheet is bound to no
// file, so nothing is ever written over it.
TEST(FilesKeepTheirBytes, ALatinOneFileInAUtf8WorksheetSaysSoAndOffersTheEncodings) {
    TempDir dir;
    const std::string latin = "SELECT 'caf\xe9' AS word;\r\n-- na\xefve\r\n";
    const std::string path = dir.file("latin.sql");
    write_file(path, latin);
    for (const char* answer : {"Cancel", "Open"}) {
        SCOPED_TRACE(answer);
        QueryFixture f;
        corvane_interface_objects_query_view_set_filename(f.view, path.c_str());
        AdwMessageDialog* q = f.wait_question("“latin.sql” could not be opened");
        ASSERT_TRUE(q) << "nothing said";
        EXPECT_NE(std::string(adw_message_dialog_get_body(q)).find("The file is not valid UTF-8 text"), std::string::npos)
            << adw_message_dialog_get_body(q);
        auto* list = GTK_DROP_DOWN(find_widget(GTK_WIDGET(q), [](GtkWidget* w) { return GTK_IS_DROP_DOWN(w); }));
        ASSERT_TRUE(list);
        auto* item = GTK_STRING_OBJECT(gtk_drop_down_get_selected_item(list));
        EXPECT_NE(std::string(gtk_string_object_get_string(item)).find("ISO-8859-1"), std::string::npos);
        QueryFixture::answer(q, answer);
        if (std::string(answer) == "Cancel") {
            ASSERT_TRUE(spin_until([&] { return std::string(str_or(corvane_interface_objects_query_view_get_filename(f.view))).empty(); }));
            EXPECT_EQ(f.text(), "");
            continue;
        }
        ASSERT_TRUE(spin_until([&] { return f.text() == "SELECT 'caf\xc3\xa9' AS word;\r\n-- na\xc3\xafve\r\n"; })) << f.text();
        EXPECT_STREQ(gtk_source_encoding_get_charset(corvane_interface_editor_code_view_get_encoding(f.editor())), "ISO-8859-1");
        EXPECT_STREQ(corvane_interface_objects_query_view_get_filename(f.view), path.c_str());
        EXPECT_FALSE(f.dirty());
        // One word changed, in place.
        GtkTextBuffer* buffer = GTK_TEXT_BUFFER(f.editor()->buffer);
        GtkTextIter a, b;
        gtk_text_buffer_get_iter_at_offset(buffer, &a, 17);
        gtk_text_buffer_get_iter_at_offset(buffer, &b, 21);
        gtk_text_buffer_delete(buffer, &a, &b);
        gtk_text_buffer_insert(buffer, &a, "term", -1);
        ASSERT_TRUE(f.dirty());
        bool saved = false;
        corvane_interface_contracts_ide_iworksheet_save(sheet(f.view), [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; },
                                                        &saved);
        ASSERT_TRUE(spin_until([&] { return saved; }));
        EXPECT_EQ(read_file(path), "SELECT 'caf\xe9' AS term;\r\n-- na\xefve\r\n");
    }
}

namespace {

// A connection's tab of the program whose connection never opened (nothing listens on its socket
// folder): the workspace, its pages, its actions and its AutoSave folder need no server.
struct Tab {
    Ref<GObject> workspace;
    Ref<GObject> connection;
    AdwTabPage* page = nullptr;
    Tab(ActivatedApp& a, const std::string& title, const std::string& uuid) {
        workspace = adopt(G_OBJECT(corvane_interface_workbench_create_workspace(a.window)));
        page = adw_tab_view_get_selected_page(a.tabs);
        auto server = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
        corvane_providers_contracts_server_set_title(server.get(), title.c_str());
        corvane_providers_contracts_server_set_uuid(server.get(), uuid.c_str());
        corvane_providers_contracts_server_set_host(server.get(), "/nonexistent-corvane-socket-dir");
        corvane_providers_contracts_server_set_initial(server.get(), "postgres");
        connection = adopt(G_OBJECT(corvane_brennic_supports_database_postgre_sql_connection_new()));
        corvane_brennic_contracts_database_iconnection_open(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(connection.get()), server.get(),
                                                            nullptr, nullptr);
        corvane_interface_contracts_ide_iworkspace_set_title(ws(), title.c_str());
        corvane_interface_contracts_ide_iworkspace_build_repository(ws(), connection.get());
        gint read = -1;
        corvane_interface_contracts_ide_iworkspace_load_layout(ws(), [](GObject* s, GAsyncResult* r, gpointer d) {
            *static_cast<gint*>(d) = corvane_interface_contracts_ide_iworkspace_load_layout_finish(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(s), r);
        }, &read);
        EXPECT_TRUE(spin_until([&] { return read >= 0; }));
    }
    CorvaneInterfaceContractsIdeIWorkspace* ws() const { return CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(workspace.get()); }
    GtkWidget* new_query(const char* title) {
        auto* sheet = corvane_interface_contracts_ide_iworkspace_build_page(ws(), CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW, title,
                                                                           "corvane-object-query", "postgres", "public", "", "", FALSE);
        g_object_unref(sheet);  // the workspace keeps its pages
        return GTK_WIDGET(sheet);
    }
    GtkWidget* page_titled(const std::string& title) const {
        gint n = 0;
        auto** list = corvane_interface_contracts_ide_iworkspace_get_worksheets(ws(), &n);
        GtkWidget* found = nullptr;
        for (gint i = 0; i < n; i++) {
            if (title == str_or(panel_widget_get_title(PANEL_WIDGET(list[i])))) found = GTK_WIDGET(list[i]);
            g_object_unref(list[i]);  // the workspace keeps them
        }
        g_free(list);
        return found;
    }
};

CorvaneInterfaceEditorCodeView* editor_of(GtkWidget* page) {
    return corvane_interface_contracts_iview_executable_get_view_editor(CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(page));
}
std::string text_of(GtkWidget* page) {
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(editor_of(page)->buffer);
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(buffer, &a, &b);
    CString text(gtk_text_buffer_get_text(buffer, &a, &b, FALSE));
    return text.get();
}
std::string charset_of(GtkWidget* page) {
    const GtkSourceEncoding* encoding = corvane_interface_editor_code_view_get_encoding(editor_of(page));
    return encoding ? gtk_source_encoding_get_charset(encoding) : "";
}
// Binds the page to a file in `charset` and waits for its text.
void bind_in(GtkWidget* page, const std::string& path, const char* charset, const std::string& text) {
    corvane_interface_editor_code_view_use_encoding(editor_of(page), gtk_source_encoding_get_from_charset(charset));
    corvane_interface_objects_query_view_set_filename(CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(page), path.c_str());
    EXPECT_TRUE(spin_until([&] { return text_of(page) == text; })) << text_of(page);
}
bool save_page(GtkWidget* page) {
    bool saved = false;
    corvane_interface_contracts_ide_iworksheet_save(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(page),
                                                    [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; }, &saved);
    return spin_until([&] { return saved; });
}

GActionGroup* workspace_actions(ActivatedApp& a) {
    auto groups = adopt(corvane_interface_actions_action_manager_groups(corvane_interface_kapplication_get_action(a.app.get())));
    auto it = adopt(gee_iterable_iterator(GEE_ITERABLE(groups.get())));
    GActionGroup* found = nullptr;
    while (gee_iterator_next(it.get())) {
        auto* g = static_cast<CorvaneInterfaceActionsActionsBase*>(gee_iterator_get(it.get()));
        if (g_strcmp0(corvane_interface_actions_actions_base_get_name(g), "workspace") == 0)
            found = G_ACTION_GROUP(corvane_interface_actions_actions_base_get_group(g));
        g_object_unref(g);
    }
    return found;
}

AdwMessageDialog* wait_note(const char* heading) {
    AdwMessageDialog* note = nullptr;
    spin_until([&] {
        for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG))
            if (g_strcmp0(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(w)), heading) == 0) note = ADW_MESSAGE_DIALOG(w);
        return note != nullptr;
    }, 10000);
    return note;
}

std::string unique_title(const char* base) { return std::string(base) + " " + std::to_string(g_get_monotonic_time()); }

}  // namespace

// The status bar's encoding switched to UTF-8 on a worksheet bound to a Latin-1 file: the file is no
// UTF-8 text, so the switch changes nothing (text, encoding, the bytes on disk and those the next
// save writes) and says so.
TEST(FilesKeepTheirBytes, AFailedEncodingSwitchChangesNothingAndSaysSo) {
    ActivatedApp a;
    CString uuid(g_uuid_string_random());
    Tab tab(a, unique_title("Switch"), uuid.get());
    TempDir dir;
    const std::string path = dir.file("latin.sql");
    write_file(path, "SELECT 'caf\xe9';\n");
    GtkWidget* page = tab.new_query("Latin");
    bind_in(page, path, "ISO-8859-1", "SELECT 'caf\xc3\xa9';\n");

    GActionGroup* actions = workspace_actions(a);
    ASSERT_TRUE(actions);
    g_action_group_activate_action(actions, "encoding", g_variant_new_string("UTF-8"));
    AdwMessageDialog* note = wait_note("The encoding was not changed");
    ASSERT_TRUE(note) << "nothing said";
    const std::string body = str_or(adw_message_dialog_get_body(note));
    EXPECT_NE(body.find("“latin.sql” can't be read as UTF-8"), std::string::npos) << body;
    EXPECT_NE(body.find("keeps its text and the encoding ISO-8859-1"), std::string::npos) << body;
    gtk_window_destroy(GTK_WINDOW(note));
    EXPECT_EQ(text_of(page), "SELECT 'caf\xc3\xa9';\n");
    EXPECT_EQ(charset_of(page), "ISO-8859-1");
    GVariant* state = g_action_group_get_action_state(actions, "encoding");
    EXPECT_STREQ(g_variant_get_string(state, nullptr), "ISO-8859-1");
    g_variant_unref(state);
    EXPECT_EQ(read_file(path), "SELECT 'caf\xe9';\n");
    // An edit saved: the file keeps its encoding.
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(editor_of(page)->buffer);
    GtkTextIter start;
    gtk_text_buffer_get_start_iter(buffer, &start);
    gtk_text_buffer_insert(buffer, &start, "-- ", -1);
    ASSERT_TRUE(save_page(page));
    EXPECT_EQ(read_file(path), "-- SELECT 'caf\xe9';\n");
}

// "Don't save" on a connection's tab keeps a Latin-1 worksheet's unsaved text in a backup written in
// Latin-1; the next opening brings it back as its text, still Latin-1 (so the file's next save keeps
// the file's encoding), whether the page was edited or only bound to its file.
TEST(FilesKeepTheirBytes, ADontSaveBackupComesBackInItsOwnEncoding) {
    ActivatedApp a;
    const std::string title = unique_title("Kept");
    CString uuid(g_uuid_string_random());
    TempDir dir;
    const std::string edited_path = dir.file("edited.sql"), clean_path = dir.file("clean.sql");
    write_file(edited_path, "SELECT 'caf\xe9';\n");
    write_file(clean_path, "SELECT 'na\xefve';\n");
    {
        Tab tab(a, title, uuid.get());
        GtkWidget* edited = tab.new_query("Edited");
        bind_in(edited, edited_path, "ISO-8859-1", "SELECT 'caf\xc3\xa9';\n");
        GtkTextBuffer* buffer = GTK_TEXT_BUFFER(editor_of(edited)->buffer);
        GtkTextIter end;
        gtk_text_buffer_get_end_iter(buffer, &end);
        gtk_text_buffer_insert(buffer, &end, "-- cr\xc3\xa8me\n", -1);
        GtkWidget* clean = tab.new_query("Clean");
        bind_in(clean, clean_path, "ISO-8859-1", "SELECT 'na\xc3\xafve';\n");
        adw_tab_view_close_page(a.tabs, tab.page);
        AdwMessageDialog* q = wait_note("Do you want to save changes?");
        ASSERT_TRUE(q);
        adw_message_dialog_response(q, "1");
        gtk_window_destroy(GTK_WINDOW(q));
        ASSERT_TRUE(spin_until([&] { return adw_tab_view_get_n_pages(a.tabs) == 0; }, 15000));
    }
    EXPECT_EQ(read_file(edited_path), "SELECT 'caf\xe9';\n") << "Don't save wrote the file";
    Tab again(a, title, uuid.get());
    GtkWidget* edited = again.page_titled("edited.sql");
    GtkWidget* clean = again.page_titled("clean.sql");
    ASSERT_TRUE(edited);
    ASSERT_TRUE(clean);
    EXPECT_EQ(text_of(edited), "SELECT 'caf\xc3\xa9';\n-- cr\xc3\xa8me\n");
    EXPECT_TRUE(panel_widget_get_modified(PANEL_WIDGET(edited)));
    EXPECT_EQ(charset_of(edited), "ISO-8859-1");
    ASSERT_TRUE(spin_until([&] { return text_of(clean) == "SELECT 'na\xc3\xafve';\n"; })) << text_of(clean);
    EXPECT_EQ(charset_of(clean), "ISO-8859-1");
    ASSERT_TRUE(save_page(edited));
    EXPECT_EQ(read_file(edited_path), "SELECT 'caf\xe9';\n-- cr\xe8me\n");
}

// A file whose lines end in CR LF, LF and CR alike, edited and saved, keeps every line end it had;
// the status bar says "Mixed". Choosing one ending writes them all so.
TEST(FilesKeepTheirBytes, MixedLineEndsAreKeptThroughASave) {
    QueryFixture f;
    TempDir dir;
    const std::string path = dir.file("mixed.sql");
    write_file(path, "SELECT 1;\r\nSELECT 2;\nSELECT 3;\rSELECT 4;");
    corvane_interface_objects_query_view_set_filename(f.view, path.c_str());
    ASSERT_TRUE(spin_until([&] { return f.text() == read_file(path); }));
    EXPECT_TRUE(corvane_interface_editor_code_view_get_mixed_line_endings(f.editor()));
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(f.editor()->buffer);
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(buffer, &end);
    gtk_text_buffer_insert(buffer, &end, "\nSELECT 5;", -1);
    bool saved = false;
    corvane_interface_contracts_ide_iworksheet_save(sheet(f.view), [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; },
                                                    &saved);
    ASSERT_TRUE(spin_until([&] { return saved; }));
    EXPECT_EQ(read_file(path), "SELECT 1;\r\nSELECT 2;\nSELECT 3;\rSELECT 4;\nSELECT 5;");
    corvane_interface_editor_code_view_set_line_ending(f.editor(), GTK_SOURCE_NEWLINE_TYPE_CR_LF);
    EXPECT_FALSE(corvane_interface_editor_code_view_get_mixed_line_endings(f.editor()));
    saved = false;
    corvane_interface_contracts_ide_iworksheet_save(sheet(f.view), [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; },
                                                    &saved);
    ASSERT_TRUE(spin_until([&] { return saved; }));
    EXPECT_EQ(read_file(path), "SELECT 1;\r\nSELECT 2;\r\nSELECT 3;\r\nSELECT 4;\r\nSELECT 5;");
}

namespace {

using GridView = CorvaneInterfaceDataGridDataGridView;

CorvaneInterfaceDataGridCellViewer* pane_of(GridView* view) {
    return CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER(
        grid::find(GTK_WIDGET(view), [](GtkWidget* w) { return CORVANE_INTERFACE_DATA_GRID_IS_CELL_VIEWER(w); }));
}
std::string viewer_text(GridView* view) {
    GtkWidget* editor = grid::find(GTK_WIDGET(pane_of(view)), [](GtkWidget* w) { return CORVANE_INTERFACE_EDITOR_IS_CODE_VIEW(w); });
    CString text(corvane_interface_editor_code_view_get_text(CORVANE_INTERFACE_EDITOR_CODE_VIEW(editor)));
    return text.get();
}
// What the image viewer shows: "picture", or the placeholder's caption.
std::string image_shown(GridView* view) {
    GtkWidget* picture = grid::find(GTK_WIDGET(pane_of(view)), [](GtkWidget* w) { return GTK_IS_PICTURE(w); });
    GdkPaintable* paintable = picture ? gtk_picture_get_paintable(GTK_PICTURE(picture)) : nullptr;
    if (paintable && gdk_paintable_get_intrinsic_width(paintable) == 7) return "picture";
    GtkWidget* caption = grid::find(GTK_WIDGET(pane_of(view)), [](GtkWidget* w) {
        return GTK_IS_LABEL(w) && gtk_widget_has_css_class(w, "dim-label") && gtk_widget_get_visible(w);
    });
    return caption ? gtk_label_get_text(GTK_LABEL(caption)) : "(no word)";
}
void choose_viewer(GridView* view, const char* tooltip) {
    GtkWidget* toggle = grid::find(GTK_WIDGET(view), [&](GtkWidget* w) {
        return GTK_IS_TOGGLE_BUTTON(w) && g_strcmp0(gtk_widget_get_tooltip_text(w), tooltip) == 0;
    });
    ASSERT_NE(toggle, nullptr) << tooltip;
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(toggle), TRUE);
}

}  // namespace

// The viewer shown is bound to the cell the user picked, whichever viewer was shown when it was
// picked: switching from the image viewer to the text viewer and back shows the selected row's cell
// in the column picked last, and the image viewer says what a cell it cannot show holds.
TEST(FilesKeepTheirBytes, TheCellViewersShowTheSelectedCell) {
    grid::Harness h(true, "cache");
    const std::string picture = "\\x" + hex(png_bytes());
    std::vector<std::vector<std::optional<std::string>>> rows;
    for (int i = 1; i <= 6; i++) rows.push_back({std::to_string(i), i == 5 ? picture : std::string("not a picture"), "text " + std::to_string(i)});
    rows[3][1] = std::nullopt;
    auto model = grid::model_of({{"id", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32}, {"b", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BINARY},
                                 {"t", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING}},
                                rows);
    h.load(model.get());
    h.select({5});
    choose_viewer(h.view, "View data as text");
    // The text column picked (an edit there), row 6 shown.
    auto sixth = grid::item(G_LIST_MODEL(model.get()), 5);
    grid::type_into(h.view, sixth.get(), 2, "text 6");
    EXPECT_EQ(viewer_text(h.view), "text 6");
    // The image viewer, then row 5 picked, then the text viewer again: row 5's text.
    choose_viewer(h.view, "View data as image");
    h.select({4});
    choose_viewer(h.view, "View data as text");
    EXPECT_EQ(viewer_text(h.view), "text 5");

    // The picture column picked: the image viewer shows row 5's picture at once.
    auto fifth = grid::item(G_LIST_MODEL(model.get()), 4);
    grid::type_into(h.view, fifth.get(), 1, picture.c_str());
    choose_viewer(h.view, "View data as image");
    EXPECT_EQ(image_shown(h.view), "picture");
    // Cells it can't show say what they hold.
    h.select({5});
    EXPECT_EQ(image_shown(h.view), "Not an image: these 13 bytes are not in a picture format the viewer can read.");
    h.select({3});
    EXPECT_EQ(image_shown(h.view), "(Null)");
}

// A line of many thousand characters (a worksheet's script, a text cell) shows its first 10,000
// characters and says so; its whole text stays in place: what is saved, what the page runs and what
// an edit of the cell keeps. "Show whole lines" lays it out in full.
TEST(FilesKeepTheirBytes, ALongLineShowsCutAndKeepsItsWholeText) {
    std::string longest;
    for (int i = 0; longest.size() < 150000; i++) longest += "word" + std::to_string(i) + " ";
    const std::string script = "SELECT 1;\nSELECT '" + longest + "' AS long;\n";
    QueryFixture f;
    TempDir dir;
    const std::string path = dir.file("long.sql");
    write_file(path, script);
    corvane_interface_objects_query_view_set_filename(f.view, path.c_str());
    CorvaneInterfaceEditorCodeView* editor = f.editor();
    ASSERT_TRUE(spin_until([&] {
        CString text(corvane_interface_editor_code_view_get_text(editor));
        return std::string(text.get()) + "\n" == script;
    }));
    GtkWidget* bar = find_widget(GTK_WIDGET(editor), [](GtkWidget* w) { return g_strcmp0(gtk_widget_get_name(w), "fold_bar") == 0; });
    ASSERT_TRUE(bar);
    EXPECT_TRUE(gtk_widget_get_visible(bar));
    GtkWidget* note = find_widget(bar, [](GtkWidget* w) { return GTK_IS_LABEL(w) && !GTK_IS_BUTTON(gtk_widget_get_parent(w)); });
    ASSERT_TRUE(note);
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(note)),
                 "A line is longer than 10000 characters: it shows its first 10000. Its whole text is kept, saved, run and copied.");
    // Matching brackets would lay the whole line's characters out at every cursor move.
    EXPECT_FALSE(gtk_source_buffer_get_highlight_matching_brackets(editor->buffer));
    // An edit saved writes the whole line back.
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(editor->buffer);
    GtkTextIter start;
    gtk_text_buffer_get_start_iter(buffer, &start);
    gtk_text_buffer_insert(buffer, &start, "-- kept\n", -1);
    bool saved = false;
    corvane_interface_contracts_ide_iworksheet_save(sheet(f.view), [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; },
                                                    &saved);
    ASSERT_TRUE(spin_until([&] { return saved; }));
    EXPECT_EQ(read_file(path), "-- kept\n" + script);
    // The page runs the whole statement.
    f.select(18, int(g_utf8_strlen(("-- kept\n" + script).c_str(), -1)) - 1);
    f.run();
    EXPECT_EQ(f.cell(1, 0, 0), longest);
    g_signal_emit_by_name(find_button(bar, "Show whole lines"), "clicked");
    EXPECT_FALSE(gtk_widget_get_visible(bar));
    EXPECT_FALSE(gtk_source_buffer_get_highlight_matching_brackets(editor->buffer)) << "the line is as long shown whole";
    // A short text again: brackets are matched again.
    corvane_interface_editor_code_view_set_text(editor, "SELECT (1);\n");
    EXPECT_TRUE(gtk_source_buffer_get_highlight_matching_brackets(editor->buffer));

    // A text cell as long: typing into the viewer keeps the rest of the value.
    grid::Harness h(true, "cache");
    auto model = grid::model_of({{"id", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32}, {"t", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING}},
                                {{"1", longest}});
    h.load(model.get());
    h.select({0});
    choose_viewer(h.view, "View data as text");
    auto row = grid::item(G_LIST_MODEL(model.get()), 0);
    corvane_interface_data_grid_cell_viewer_bind(pane_of(h.view), row.get(), 1);
    GtkWidget* viewer = grid::find(GTK_WIDGET(pane_of(h.view)), [](GtkWidget* w) { return CORVANE_INTERFACE_EDITOR_IS_CODE_VIEW(w); });
    ASSERT_TRUE(viewer);
    GtkWidget* cut = grid::find(viewer, [](GtkWidget* w) { return g_strcmp0(gtk_widget_get_name(w), "fold_bar") == 0; });
    ASSERT_TRUE(cut);
    EXPECT_TRUE(gtk_widget_get_visible(cut));
    GtkTextBuffer* cell_buffer = GTK_TEXT_BUFFER(CORVANE_INTERFACE_EDITOR_CODE_VIEW(viewer)->buffer);
    gtk_text_buffer_get_start_iter(cell_buffer, &start);
    gtk_text_buffer_insert(cell_buffer, &start, ">", -1);
    EXPECT_EQ(grid::text_at(row.get(), 1), ">" + longest);
}
