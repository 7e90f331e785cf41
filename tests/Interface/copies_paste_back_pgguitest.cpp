// What the grid copies it pastes back as the same value, and what it shows it reads back, as a new
// user tries it on the table-content browser with psql's EXCEPT as the judge: rows of awkward texts,
// an enum array and a jsonb pasted into an empty copy of their table (also once a clipboard manager
// took the clipboard over with the plain text alone); "Copy rows as Insert statement" of -0 and of
// money[] loaded where the point separates thousands; offsets with seconds pasted and typed under
// Asia/Kathmandu; the money filter reading amounts as the cell editor does; a failing row in live
// mode not sent again and again; bytes saved from the text viewer loaded back.
#include "tests/Interface/Objects/Content/typed_content_support.hpp"

#include <fstream>

#include "Interface/DataGrid/Viewers/cell_viewer_base.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

void save_clean(Typed& f) {
    ASSERT_TRUE(f.save());
    ASSERT_TRUE(spin_until([&] { return !f.dirty(); }, 10000)) << f.wait_note() << "\n" << f.writes();
}

// The rows of tables `a` and `b` that the other lacks, as psql's EXCEPT finds them both ways ("" when
// the tables hold the same rows).
std::string except_both_ways(ScratchDb& db, const std::string& a, const std::string& b) {
    return db.exec("SELECT coalesce(string_agg(x::text, ' | '), '') FROM ((SELECT 'only in first' AS side, * FROM " + a +
                   " EXCEPT SELECT 'only in first', * FROM " + b + ") UNION ALL (SELECT 'only in second', * FROM " + b +
                   " EXCEPT SELECT 'only in second', * FROM " + a + ")) x");
}

// A second page of the table-content browser, on another table of the same database.
struct OtherPage {
    Ref<Conn> conn;
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    Content* view = nullptr;
    std::string table;
    int loads = 0;

    OtherPage(const std::string& database, std::string name) : conn(open_connection(database)), table(std::move(name)) {
        view = corvane_interface_objects_content_view_new();
        gtk_window_set_default_size(window, 1000, 600);
        gtk_window_set_child(window, GTK_WIDGET(view));
        gtk_window_present(window);
        g_signal_connect(view->gridview, "notify::model", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer d) { ++*static_cast<int*>(d); }),
                         &loads);
        corvane_interface_contracts_ide_iworksheet_initialize(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(view), G_OBJECT(conn.get()),
                                                            database.c_str(), "public", table.c_str(), "");
        EXPECT_TRUE(spin_until([&] { return loads == 1; }, 20000)) << "the first page";
        EXPECT_TRUE(spin_until([&] { return gtk_flow_box_get_child_at_index(view->builder->flowbox_column, 0) != nullptr; }, 20000));
    }
    ~OtherPage() {
        for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG))
            if (w != window) gtk_window_destroy(w);
        g_signal_handlers_disconnect_matched(view->gridview, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &loads);
        gtk_window_destroy(window);
        spin_for(20);
    }
    CorvaneInterfaceDataGridIStorable* storable() const { return CORVANE_INTERFACE_DATA_GRID_ISTORABLE(view->gridview); }
    bool dirty() const { return corvane_interface_data_grid_istorable_get_data_dirty(storable()); }
    void reload() {
        corvane_interface_data_grid_istorable_discard(storable());
        const int before = loads;
        bool done = false;
        corvane_interface_objects_content_view_build_content_view(
            view, "*", "", "\"id\"", 1, 1000, [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; }, &done);
        ASSERT_TRUE(spin_until([&] { return done && loads > before; }, 20000));
    }
    bool paste() const {
        bool done = false;
        corvane_interface_data_grid_data_grid_view_rows_new_and_paste(
            view->gridview,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                Ref<Row> last = adopt(corvane_interface_data_grid_data_grid_view_rows_new_and_paste_finish(
                    CORVANE_INTERFACE_DATA_GRID_DATA_GRID_VIEW(source), result));
                *static_cast<bool*>(data) = true;
            },
            &done);
        return spin_until([&] { return done; }, 10000);
    }
    std::string notes() const {
        std::string out;
        for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG))
            if (w != window)
                out += str_or(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(w))) + std::string(" | ") +
                       str_or(adw_message_dialog_get_body(ADW_MESSAGE_DIALOG(w)));
        return out;
    }
    void save() {
        bool done = false;
        corvane_interface_objects_worksheet_save(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view),
                                                 [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; }, &done);
        ASSERT_TRUE(spin_until([&] { return done; }, 20000));
        ASSERT_TRUE(spin_until([&] { return !dirty(); }, 10000)) << notes();
    }
};

std::string selection_reader() {
    CString exe(g_file_read_link("/proc/self/exe", nullptr));
    CString dir(g_path_get_dirname(str_or(exe.get())));
    CString path(g_build_filename(dir.get(), "selection_reader", nullptr));
    return path.get();
}

// Another program that takes the clipboard over as a clipboard manager does: it reads the plain text
// the program copied and from then on owns the clipboard, giving that text alone. Ended (it is this
// test's own child) when the test is done with it.
class ClipboardManager {
public:
    explicit ClipboardManager(GdkClipboard* clipboard) {
        const std::string path = selection_reader();
        const char* argv[] = {path.c_str(), "UTF8_STRING", "keep", nullptr};
        Error error;
        process_ = adopt(g_subprocess_newv(argv, G_SUBPROCESS_FLAGS_STDOUT_PIPE, error.out()));
        EXPECT_TRUE(process_) << (error ? error->message : "");
        if (!process_) return;
        auto lines = adopt(g_data_input_stream_new(g_subprocess_get_stdout_pipe(process_.get())));
        bool said = false;
        g_data_input_stream_read_line_async(
            lines.get(), G_PRIORITY_DEFAULT, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                CString line(g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(source), result, nullptr, nullptr));
                *static_cast<bool*>(data) = true;
            },
            &said);
        EXPECT_TRUE(spin_until([&] { return said; }, 30000)) << "the manager took the text";
        EXPECT_TRUE(spin_until([&] { return !gdk_clipboard_is_local(clipboard); }, 30000)) << "the manager owns the clipboard";
    }
    ~ClipboardManager() {
        if (process_) g_subprocess_force_exit(process_.get());
        if (process_) g_subprocess_wait(process_.get(), nullptr, nullptr);
    }

private:
    Ref<GSubprocess> process_;
};

GdkClipboard* clipboard_of(Typed& f) { return gtk_widget_get_clipboard(GTK_WIDGET(f.view)); }

// The value of the filter builder's first WHERE row, set as the user sets it: the first time "+", the
// column picked from its menu, then the value typed.
void set_where_value(Typed& f, const char* column, const char* value) {
    auto* builder = f.view->builder;
    auto rows = [&] {
        std::vector<GtkWidget*> out;
        for (GtkWidget* w = gtk_widget_get_first_child(GTK_WIDGET(builder->listbox_where)); w; w = gtk_widget_get_next_sibling(w))
            if (GTK_IS_LIST_BOX_ROW(w)) out.push_back(gtk_list_box_row_get_child(GTK_LIST_BOX_ROW(w)));
        return out;
    };
    auto nth = [](GtkWidget* box, int n) {
        GtkWidget* w = box ? gtk_widget_get_first_child(box) : nullptr;
        while (w && n-- > 0) w = gtk_widget_get_next_sibling(w);
        return w;
    };
    auto entry = [&] {
        auto all = rows();
        GtkWidget* w = all.empty() ? nullptr : nth(all[0], 3);
        return w && GTK_IS_EDITABLE(w) ? w : nullptr;
    };
    if (!entry()) {
        g_signal_emit_by_name(gtk_widget_get_first_child(gtk_widget_get_last_child(rows().back())), "clicked");
        g_signal_emit_by_name(nth(rows()[0], 1), "clicked");
        gtk_widget_activate_action_variant(GTK_WIDGET(builder), "contentbuilder.where-column", g_variant_new_string(column));
    }
    ASSERT_TRUE(entry());
    gtk_editable_set_text(GTK_EDITABLE(entry()), value);
}

// Texts with a double quote, a backslash, a tab, line breaks (LF, CR LF, CR), the empty text and NULL,
// an array of an enum with a label holding a blank, and jsonb documents; the table's empty copy.
const char* kAwkward =
    "CREATE TYPE mood AS ENUM ('happy', 'so so', 'sad');"
    "CREATE TABLE %t (id int PRIMARY KEY, t text, moods mood[], doc jsonb);"
    "INSERT INTO %t VALUES (1, 'comma, \"quote\"', '{happy,\"so so\"}', '{\"a\": \"x\\\"y\", \"b\": [1, null]}'),"
    " (2, E'C:\\\\new\\\\table', '{}', '[]'), (3, E'tab\\there', '{sad,NULL}', 'null'),"
    " (4, E'line\\nbreak\\r\\nand\\rreturn', NULL, '\"text\"'), (5, '', '{}', '{}'), (6, NULL, NULL, NULL);"
    "CREATE TABLE %t_copy (LIKE %t INCLUDING ALL);";

}  // namespace

// Copy, then Paste into an empty copy of the table, Save: the same rows, by EXCEPT both ways, whether
// the clipboard still holds the grid's own copy or a clipboard manager keeps its plain text alone. The
// plain text other programs read is the escaped text copy; a text another program wrote, with
// backslashes and no escapes, lands as written.
TEST(CopiesPasteBack, RowsCopiedAndPastedIntoAnEmptyCopyOfTheirTableLandEqual) {
    Typed f(kAwkward, "cache");
    f.reload();
    ASSERT_EQ(f.rows(), 6u);
    OtherPage copy(f.db.name(), f.table + "_copy");
    for (bool manager : {false, true}) {
        SCOPED_TRACE(manager ? "the plain text kept by a clipboard manager" : "the grid's own copy");
        f.select_only({0, 1, 2, 3, 4, 5});
        f.run("copy_rows");
        const std::string text = f.clipboard_text();
        EXPECT_EQ(text.rfind("1\tcomma, \\\"quote\\\"\t{happy,\\\"so so\\\"}\t", 0), 0u) << "the text copy escapes:\n" << text;
        std::unique_ptr<ClipboardManager> kept;
        if (manager) kept = std::make_unique<ClipboardManager>(clipboard_of(f));
        ASSERT_TRUE(copy.paste());
        EXPECT_EQ(copy.notes(), "");
        ASSERT_NO_FATAL_FAILURE(copy.save());
        EXPECT_EQ(except_both_ways(f.db, f.table, f.table + "_copy"), "");
        EXPECT_EQ(f.db.exec("SELECT count(*) FILTER (WHERE t IS NULL) || ' ' || count(*) FILTER (WHERE t = '') FROM " + f.table + "_copy"),
                  "1 1")
            << "NULL and the empty text apart";
        f.db.exec("DELETE FROM " + f.table + "_copy");
        ASSERT_NO_FATAL_FAILURE(copy.reload());
    }

    gdk_clipboard_set_text(clipboard_of(f), "7\tC:\\new\\table\t{happy}\t{\"k\": \"a\\\\b\"}");
    ASSERT_TRUE(copy.paste());
    EXPECT_EQ(copy.notes(), "");
    ASSERT_NO_FATAL_FAILURE(copy.save());
    EXPECT_EQ(f.db.exec("SELECT t || ' ' || moods::text || ' ' || (doc ->> 'k') FROM " + f.table + "_copy WHERE id = 7"),
              "C:\\new\\table {happy} a\\b");
}

// "Copy rows as Insert statement" of -0 in float8 and float4 columns and of money and money[] amounts,
// run by psql in a database whose lc_monetary separates thousands with a point: the same rows.
TEST(CopiesPasteBack, InsertStatementsCopiedKeepNegativeZeroAndLoadMoneyArraysUnderAnyMonetaryLocale) {
    const std::string table = "(id int PRIMARY KEY, f float8, r float4, m money, ms money[])";
    Typed f("DO $$BEGIN EXECUTE format('ALTER DATABASE %I SET lc_monetary = %L', current_database(), 'C'); END$$;"
            "CREATE TABLE %t " + table + ";"
            "INSERT INTO %t VALUES (1, '-0', '-0', 1234.56::numeric::money, '{1.50,1234.56,NULL}'::numeric[]::money[]),"
            " (2, 'NaN', '-Infinity', (-0.01)::numeric::money, '{}'), (3, NULL, '1.5', NULL, NULL);",
            "cache");
    f.reload();
    ASSERT_EQ(f.rows(), 3u);
    f.select_only({0, 1, 2});
    f.run("copy_sql_insert");
    const std::string statements = f.clipboard_text();
    ASSERT_NE(statements.find("INSERT INTO"), std::string::npos) << statements;

    ScratchDb german{"cpbi"};
    german.exec("ALTER DATABASE \"" + german.name() + "\" SET lc_monetary = 'de_DE.UTF-8'");
    german.exec("CREATE TABLE " + f.table + " " + table);
    TempDir dir;
    const std::string file = dir.file("rows.sql");
    std::ofstream(file) << statements;
    std::string errors;
    ASSERT_EQ(psql_file(german.name(), file, &errors), 0) << errors << "\n" << statements;
    const std::string rows = "SELECT string_agg(concat_ws('|', id, f::text, r::text, m::numeric, ms::numeric[]), ' ' ORDER BY id) FROM " + f.table;
    EXPECT_EQ(german.exec(rows), f.db.exec(rows)) << statements;
    EXPECT_EQ(german.exec(rows), "1|-0|-0|1234.56|{1.50,1234.56,NULL} 2|NaN|-Infinity|-0.01|{} 3|1.5");
}

// Under Asia/Kathmandu a timestamptz before 1920 shows the offset of the zone's local mean time, with
// its seconds, and a timetz may have such an offset too: what the grid shows, pasted (as text another
// program holds) and typed into the cells, lands as the same moment and the same time and zone.
TEST(CopiesPasteBack, OffsetsWithSecondsPasteAndTypeBackEqualUnderKathmandu) {
    Typed f("DO $$BEGIN EXECUTE format('ALTER DATABASE %I SET TimeZone = %L', current_database(), 'Asia/Kathmandu'); END$$;"
            "CREATE TABLE %t (id int PRIMARY KEY, t timetz, ts timestamptz);"
            "INSERT INTO %t VALUES (1, '06:30:00-00:30:15', '1883-06-01 12:00:00+00'), (3, NULL, NULL);",
            "cache");
    f.reload();
    ASSERT_EQ(f.rows(), 2u);
    EXPECT_EQ(f.cell_text(0, 1), "06:30:00-00:30:15");
    EXPECT_EQ(f.cell_text(0, 2), "1883-06-01 17:41:16+05:41:16");

    f.select_only({0});
    f.run("copy_rows");
    EXPECT_EQ(f.clipboard_text(), "1\t06:30:00-00:30:15\t1883-06-01 17:41:16+05:41:16");
    // The same row as the plain text another program holds, with another key.
    gdk_clipboard_set_text(clipboard_of(f), "2\t06:30:00-00:30:15\t1883-06-01 17:41:16+05:41:16");
    f.select_only({});
    ASSERT_TRUE(f.paste());
    EXPECT_TRUE(f.notes().empty()) << f.wait_note();
    // Typed into the cells of the row of NULLs.
    f.edit(1, 1, "06:30:00-00:30:15");
    f.edit(1, 2, "1883-06-01 17:41:16+05:41:16");
    EXPECT_EQ(f.refusal(), "");
    save_clean(f);
    EXPECT_EQ(f.db.exec("SELECT string_agg(b.id::text, ',' ORDER BY b.id) FROM " + f.table + " a JOIN " + f.table +
                        " b ON a.t::text = b.t::text AND a.ts = b.ts WHERE a.id = 1"),
              "1,2,3");
}

// The money filter reads an amount as the cell editor does: "12,345", "12.345" and "1234.555" are
// refused with the editor's reason and no page is read; an amount finds its row; in a database whose
// lc_monetary separates thousands with a blank (fr_FR), "1 234,50" with a space is that amount, in a
// cell and in the filter alike.
TEST(CopiesPasteBack, TheMoneyFilterReadsAnAmountByTheCellEditorsRule) {
    Typed f("DO $$BEGIN EXECUTE format('ALTER DATABASE %I SET lc_monetary = %L', current_database(), 'C'); END$$;"
            "CREATE TABLE %t (id int PRIMARY KEY, m money);"
            "INSERT INTO %t VALUES (1, 12345::numeric::money), (2, 12.35::numeric::money), (3, 1234.56::numeric::money);",
            "cache");
    f.reload();
    ASSERT_EQ(f.rows(), 3u);
    auto apply = [&] {
        bool done = false;
        corvane_interface_objects_content_view_apply_sql_changed(f.view, [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; },
                                                                 &done);
        EXPECT_TRUE(spin_until([&] { return done; }, 20000));
        spin_for(50);
    };
    for (const char* typed : {"12,345", "12.345", "1234.555"}) {
        SCOPED_TRACE(typed);
        f.edit(0, 1, typed);
        const std::string reason = f.refusal();
        ASSERT_NE(reason, "") << "the cell editor refuses it";
        f.close_notes();
        set_where_value(f, "m", typed);
        const int loads = f.loads;
        apply();
        EXPECT_NE(f.wait_note().find("The filter was not applied: " + reason), std::string::npos) << f.wait_note();
        EXPECT_EQ(f.loads, loads) << "no page was read";
        EXPECT_EQ(f.rows(), 3u);
        f.close_notes();
    }
    EXPECT_FALSE(f.dirty());
    set_where_value(f, "m", "1234.56");
    apply();
    EXPECT_TRUE(f.notes().empty()) << f.wait_note();
    ASSERT_TRUE(spin_until([&] { return f.rows() == 1u && f.shown() == 1u; }, 20000));
    EXPECT_EQ(f.cell_text(0, 0), "3");

    // The server takes fr_FR.UTF-8 only where the machine has the locale (scripts/setup-deps makes it).
    PGresult* probe = PQexec(f.db.conn(), "SELECT pg_catalog.set_config('lc_monetary', 'fr_FR.UTF-8', false)");
    const bool has_fr = PQresultStatus(probe) == PGRES_TUPLES_OK;
    const std::string refused = has_fr ? "" : PQresultErrorMessage(probe);
    PQclear(probe);
    if (!has_fr) GTEST_SKIP() << "the server has no fr_FR.UTF-8 locale: " << refused;
    Typed fr("DO $$BEGIN EXECUTE format('ALTER DATABASE %I SET lc_monetary = %L', current_database(), 'fr_FR.UTF-8'); END$$;"
             "CREATE TABLE %t (id int PRIMARY KEY, m money);"
             "INSERT INTO %t VALUES (1, 1::numeric::money), (2, 1234.5::numeric::money);",
             "cache");
    fr.reload();
    fr.edit(0, 1, "12 345,67");
    EXPECT_EQ(fr.refusal(), "");
    save_clean(fr);
    EXPECT_EQ(fr.db.exec("SELECT m::numeric::text FROM " + fr.table + " WHERE id = 1"), "12345.67");
    set_where_value(fr, "m", "1 234,50");
    bool done = false;
    corvane_interface_objects_content_view_apply_sql_changed(fr.view, [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; },
                                                             &done);
    ASSERT_TRUE(spin_until([&] { return done; }, 20000));
    EXPECT_TRUE(fr.notes().empty()) << fr.wait_note();
    ASSERT_TRUE(spin_until([&] { return fr.rows() == 1u && fr.shown() == 1u; }, 20000));
    EXPECT_EQ(fr.cell_text(0, 0), "2");
}

// In live mode a row whose UPDATE the server refuses keeps its edit and says why once: moving on to
// other rows saves them and does not send the same failing UPDATE again; the user's Save sends it
// again, and so does a change to the row.
TEST(CopiesPasteBack, ALiveRowThatFailsIsNotSentAgainAtEveryLaterSave) {
    Typed f("CREATE TABLE %t (id int PRIMARY KEY, note text CHECK (note <> 'bad'));"
            "INSERT INTO %t VALUES (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd');",
            "live");
    f.reload();
    ASSERT_EQ(f.rows(), 4u);
    auto failing = [&] {
        size_t n = 0;
        for (const auto& w : f.log->writes(f.table)) n += w.find("'bad'") != std::string::npos;
        return n;
    };
    f.edit(0, 1, "bad");
    f.edit(1, 1, "b2");  // leaving row 1 saves it: refused
    ASSERT_TRUE(spin_until([&] { return failing() == 1; }, 10000)) << f.writes();
    EXPECT_NE(f.wait_note().find("check constraint"), std::string::npos) << f.wait_note();
    f.close_notes();
    f.edit(2, 1, "c2");  // leaving row 2 saves it
    f.edit(3, 1, "d2");  // leaving row 3 saves it
    f.edit(1, 1, nullptr, false);
    ASSERT_TRUE(spin_until([&] { return f.db.exec("SELECT string_agg(note, ',' ORDER BY id) FROM " + f.table) == "a,b2,c2,d2"; }, 10000))
        << f.writes();
    spin_for(200);
    EXPECT_EQ(failing(), 1u) << "the refused UPDATE is not sent again as the user moves on:\n" << f.writes();
    EXPECT_TRUE(f.dirty()) << "the refused row keeps its edit";
    EXPECT_EQ(f.cell_text(0, 1), "bad");
    f.close_notes();

    ASSERT_TRUE(f.save());
    EXPECT_EQ(failing(), 2u) << "the user's Save sends it again";
    f.close_notes();
    f.edit(0, 1, "a2");
    f.edit(2, 1, nullptr, false);
    ASSERT_TRUE(spin_until([&] { return !f.dirty(); }, 10000)) << f.wait_note() << f.writes();
    EXPECT_EQ(f.db.exec("SELECT string_agg(note, ',' ORDER BY id) FROM " + f.table), "a2,b2,c2,d2");
}

// A bytea cell saved to a file from the text viewer and loaded back from that file, into another
// bytea cell and into a NULL one, holds the same bytes; a cell of another kind refuses the file in
// the user's words.
TEST(CopiesPasteBack, BytesSavedFromTheTextViewerLoadBackEqual) {
    Typed f("CREATE TABLE %t (id int PRIMARY KEY, b bytea, n int);"
            "INSERT INTO %t VALUES (1, '\\x00ff410a0d5c22', 5), (2, NULL, 6), (3, '\\x01', 7);",
            "cache");
    f.reload();
    auto* viewer = show_text_viewer(f);
    ASSERT_TRUE(viewer);
    auto* base = CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER_BASE(viewer);
    TempDir dir;
    const std::string file = dir.file("cell.bin");
    struct Op {
        bool done = false;
        Ref<GAsyncResult> result;
    };
    auto run = [&](bool save, guint row, gint column) {
        f.edit(row, column, nullptr, false);  // the viewer takes the cell whose edit starts
        Op op;
        auto done = [](GObject*, GAsyncResult* result, gpointer data) {
            static_cast<Op*>(data)->result = retain(result);
            static_cast<Op*>(data)->done = true;
        };
        if (save) corvane_interface_data_grid_cell_viewer_base_export(base, file.c_str(), done, &op);
        else corvane_interface_data_grid_cell_viewer_base_import(base, file.c_str(), done, &op);
        EXPECT_TRUE(spin_until([&] { return op.done; }, 10000));
        Error error;
        if (save) corvane_interface_data_grid_cell_viewer_base_export_finish(base, op.result.get(), error.out());
        else corvane_interface_data_grid_cell_viewer_base_import_finish(base, op.result.get(), error.out());
        return std::string(error ? error->message : "");
    };
    EXPECT_EQ(run(true, 0, 1), "");
    EXPECT_EQ(read_file(file), std::string("\x00\xff\x41\x0a\x0d\x5c\x22", 7));
    EXPECT_EQ(run(false, 2, 1), "") << "into a bytea cell";
    EXPECT_EQ(run(false, 1, 1), "") << "into a NULL bytea cell";
    EXPECT_EQ(run(false, 0, 2), "The text viewer loads a file only into a text or a binary cell.");
    save_clean(f);
    EXPECT_EQ(f.db.exec("SELECT string_agg(id || '=' || coalesce(encode(b, 'hex'), 'NULL') || '/' || n, ' ' ORDER BY id) FROM " + f.table),
              "1=00ff410a0d5c22/5 2=00ff410a0d5c22/6 3=00ff410a0d5c22/7");
}
