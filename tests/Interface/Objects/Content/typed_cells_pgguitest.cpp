// What the user types into the table-content browser's cells, and only that, reaches the server: a
// text the column's kind cannot take whole is refused at the cell with the reason and sends nothing; a
// text the server judges better goes to it as typed and its error is shown; an edit that ends with
// Escape or unchanged sends nothing; fractions of a second are shown and kept; INSERT statements
// written for a table with an identity column GENERATED ALWAYS load back into it. What reached the
// server is read in its statement log and with psql-like queries of the test's own connection.
#include "tests/Interface/Objects/Query/query_view_support.hpp"

#include <fstream>
#include <sstream>

#include "Brennic/Helpers/service_helper.hpp"
#include "Interface/Actions/data_grid_actions.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "Interface/DataGrid/grid_cell.hpp"
#include "Interface/DataGrid/iformable.hpp"
#include "Interface/DataGrid/istorable.hpp"
#include "Interface/Objects/Content/content_view.hpp"
#include "Interface/Widgets/date_time_picker.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using Content = CorvaneInterfaceObjectsContentView;
using Row = CorvaneProvidersContractsRowModel;

void set_grid_settings(const char* mode) {
    auto setting = adopt(corvane_brennic_helpers_service_helper_setting());
    auto* grid = corvane_brennic_contracts_setting_user_setting_get_datagrid(setting.get());
    corvane_brennic_contracts_setting_data_grid_setting_set_submit_mode(grid, mode);
    corvane_brennic_contracts_setting_data_grid_setting_set_records_limit(grid, 1000);
}

// The statements the server logs for the sessions of one database, from the moment this is made:
// sessions opened afterwards log every statement they run.
class StatementLog {
public:
    explicit StatementLog(ScratchDb& db) : path_(pg_server().host + "/server.log") {
        db.exec("ALTER DATABASE \"" + db.name() + "\" SET log_statement = 'all'");
        std::ifstream in(path_, std::ios::binary | std::ios::ate);
        from_ = in ? std::streamoff(in.tellg()) : 0;
    }
    // The logged statements that mention `table` (a name unique to the test) and begin with one of
    // INSERT, UPDATE or DELETE.
    std::vector<std::string> writes(const std::string& table) const {
        std::ifstream in(path_, std::ios::binary);
        in.seekg(from_);
        std::vector<std::string> out;
        std::string line;
        while (std::getline(in, line)) {
            size_t at = line.find("statement: "), skip = 11;
            if (at == std::string::npos && (at = line.find("execute <unnamed>: ")) != std::string::npos) skip = 19;
            if (at == std::string::npos || line.find(table) == std::string::npos) continue;
            std::string statement = line.substr(at + skip);
            for (const char* verb : {"INSERT", "UPDATE", "DELETE"})
                if (statement.rfind(verb, 0) == 0) out.push_back(statement);
        }
        return out;
    }

private:
    std::string path_;
    std::streamoff from_ = 0;
};

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

struct Typed {
    ScratchDb db{"ty"};
    std::string table = "cells_" + db.name();  // a name only this test's statements carry
    std::unique_ptr<StatementLog> log;
    Ref<Conn> conn;
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    Content* view = nullptr;
    int loads = 0;

    // `setup` names the table "%t".
    Typed(std::string setup, const char* mode) {
        for (size_t at; (at = setup.find("%t")) != std::string::npos;) setup.replace(at, 2, table);
        db.exec(setup);
        log = std::make_unique<StatementLog>(db);
        conn = open_connection(db.name());
        set_grid_settings(mode);
        view = corvane_interface_objects_content_view_new();
        gtk_window_set_default_size(window, 1200, 700);
        gtk_window_set_child(window, GTK_WIDGET(view));
        gtk_window_present(window);
        g_signal_connect(view->gridview, "notify::model", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer d) { ++*static_cast<int*>(d); }),
                         &loads);
        corvane_interface_contracts_ide_iworksheet_initialize(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(view), G_OBJECT(conn.get()),
                                                            db.name().c_str(), "public", table.c_str(), "");
        EXPECT_TRUE(spin_until([&] { return loads == 1 && shown() == rows(); }, 20000)) << "the first page";
        EXPECT_TRUE(spin_until([&] { return gtk_flow_box_get_child_at_index(view->builder->flowbox_column, 0) != nullptr; }, 20000));
    }
    ~Typed() {
        close_notes();
        g_signal_handlers_disconnect_matched(view->gridview, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &loads);
        gtk_window_destroy(window);
        spin_for(20);
        set_grid_settings("live");
    }

    CorvaneInterfaceDataGridIStorable* storable() const { return CORVANE_INTERFACE_DATA_GRID_ISTORABLE(view->gridview); }
    CorvaneProvidersContractsTableModel* model() const { return corvane_interface_data_grid_istorable_get_model(storable()); }
    guint rows() const { return model() ? g_list_model_get_n_items(G_LIST_MODEL(model())) : 0; }
    guint shown() const {
        GtkMultiSelection* selection = nullptr;
        g_object_get(view->gridview, "selection", &selection, nullptr);
        guint n = selection ? g_list_model_get_n_items(G_LIST_MODEL(selection)) : 0;
        if (selection) g_object_unref(selection);
        return n;
    }
    Ref<Row> row(guint i) const { return adopt(static_cast<Row*>(g_list_model_get_item(G_LIST_MODEL(model()), i))); }
    int version(guint i) const { return int(corvane_providers_contracts_row_model_get_version(row(i).get())); }
    bool dirty() const { return corvane_interface_data_grid_istorable_get_data_dirty(storable()); }
    bool modified() const { return corvane_interface_contracts_ide_iworksheet_get_dirty(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(view)); }
    bool toolbar_marked() const {
        return gtk_widget_has_css_class(corvane_interface_data_grid_data_grid_view_get_toolbar(view->gridview), "toolbar-box-changing");
    }
    std::string refusal() const { return str_or(corvane_interface_data_grid_data_grid_view_get_refusal(view->gridview)); }
    std::string writes() const { return joined(log->writes(table)); }

    void reload() {
        corvane_interface_data_grid_istorable_discard(storable());
        int before = loads;
        bool done = false;
        corvane_interface_objects_content_view_build_content_view(
            view, "*", "", "\"id\"", 1, 1000, [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; }, &done);
        ASSERT_TRUE(spin_until([&] { return done; }, 20000));
        ASSERT_TRUE(spin_until([&] { return loads > before && shown() == rows(); }, 20000));
    }
    bool save() {
        bool done = false;
        corvane_interface_objects_worksheet_save(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view),
                                                 [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; }, &done);
        return spin_until([&] { return done; }, 20000);
    }

    // The grid cell that shows (row, column), once the grid has made it.
    CorvaneInterfaceDataGridGridCell* cell(guint r, gint column) const {
        auto wanted = row(r);
        GtkWidget* found = nullptr;
        spin_until([&] {
            found = find_widget(GTK_WIDGET(corvane_interface_data_grid_igridable_get_grid(CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(view->gridview))),
                                [&](GtkWidget* w) {
                                    return CORVANE_INTERFACE_DATA_GRID_IS_GRID_CELL(w) && g_object_get_data(G_OBJECT(w), "COLUMN.ROW") == wanted.get() &&
                                           GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), "COLUMN.INDEX")) == column;
                                });
            return found != nullptr;
        }, 5000);
        return found ? CORVANE_INTERFACE_DATA_GRID_GRID_CELL(found) : nullptr;
    }
    std::string cell_text(guint r, gint column) const {
        auto* c = cell(r, column);
        return c ? corvane_interface_data_grid_grid_cell_get_text(c) : "<no cell>";
    }
    // An edit as the cell's editor makes one: it starts (a double click), takes `typed` (nullptr: no
    // key), and ends with Enter or Tab (`keep`) or with Escape. Returns the text the editor started with.
    std::string edit(guint r, gint column, const char* typed, bool keep = true) {
        auto* c = cell(r, column);
        if (!c) return "<no cell>";
        // The user edits a cell they see.
        spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(c)) && gtk_widget_get_width(GTK_WIDGET(c)) > 0; }, 5000);
        GtkEditableLabel* editor = corvane_interface_data_grid_grid_cell_start_editing(c);
        std::string started = gtk_editable_get_text(GTK_EDITABLE(editor));
        if (typed) gtk_editable_set_text(GTK_EDITABLE(editor), typed);
        gtk_editable_label_stop_editing(editor, keep);
        spin_for(20);
        return started;
    }

    std::vector<AdwMessageDialog*> notes() const {
        std::vector<AdwMessageDialog*> out;
        for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG))
            if (w != window) out.push_back(ADW_MESSAGE_DIALOG(w));
        return out;
    }
    std::string wait_note() const {
        spin_until([&] { return !notes().empty(); }, 10000);
        std::string out;
        for (auto* d : notes()) out += str_or(adw_message_dialog_get_heading(d)) + std::string(" | ") + str_or(adw_message_dialog_get_body(d));
        return out;
    }
    void close_notes() {
        for (auto* d : notes()) gtk_window_destroy(GTK_WINDOW(d));
        spin_for(10);
    }
    // The note shown beside a refused cell, when one shows.
    std::string note_beside_cell() const {
        GtkWidget* label = find_widget(GTK_WIDGET(view->gridview), [](GtkWidget* w) {
            return GTK_IS_LABEL(w) && gtk_widget_has_css_class(w, "error") && gtk_widget_get_mapped(w);
        });
        return label ? gtk_label_get_text(GTK_LABEL(label)) : "";
    }
};

constexpr int kInitial = CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INITIAL;
constexpr int kUpdate = CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_UPDATE;

// Every kind a cell may hold, in one row whose values each case puts back.
const char* kKinds =
    "CREATE TYPE mood AS ENUM ('ok', 'sad');"
    "CREATE TABLE %t (id int PRIMARY KEY, i integer, big bigint, n numeric(30,10), f float8, flag boolean, d date, ts timestamptz, "
    "u uuid, m mood);";
const char* kRow =
    "DELETE FROM %t; INSERT INTO %t VALUES (1, 5, 5, 1.5, 1.5, true, '2024-01-01', '2024-05-01 12:00:00', "
    "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', 'ok');";

std::string with_table(std::string sql, const std::string& table) {
    for (size_t at; (at = sql.find("%t")) != std::string::npos;) sql.replace(at, 2, table);
    return sql;
}

}  // namespace

// A table of typed texts: each is stored as the column reads it (checked with the server's own text of
// the value), refused at the cell with the reason and nothing sent, or sent as typed for the server to
// judge, whose error is shown while the row keeps what the user typed.
TEST(TypedCells, EachColumnTakesOnlyWhatItReadsWhole) {
    enum class Outcome { Stored, Refused, ServerError };
    struct Case {
        const char* column;
        const char* typed;
        Outcome outcome;
        const char* expected;  // the stored value's text; a part of the refusal; a part of the server's error
    };
    const Case cases[] = {
        {"i", "42", Outcome::Stored, "42"},
        {"i", "abc", Outcome::Refused, "“abc” is not a whole number"},
        {"i", "7x", Outcome::Refused, "“7x” is not a whole number"},
        {"i", "2024-06-01 13:00:00", Outcome::Refused, "is not a whole number"},
        {"i", "2147483648", Outcome::Refused, "outside the range"},
        {"big", "9007199254740993", Outcome::Stored, "9007199254740993"},
        {"n", "12345678901234567890.0123456789", Outcome::Stored, "12345678901234567890.0123456789"},
        {"n", "abc", Outcome::Refused, "“abc” is not a number"},
        {"f", "1,5", Outcome::Refused, "“1,5” is not a number"},
        {"f", "2.25", Outcome::Stored, "2.25"},
        {"flag", "maybe", Outcome::Refused, "“maybe” is neither true nor false"},
        {"flag", "OFF", Outcome::Stored, "false"},
        {"d", "2024-06-31", Outcome::Refused, "“2024-06-31” is not a date"},
        {"d", "2024-06-30", Outcome::Stored, "2024-06-30"},
        {"ts", "2024-06-01 13:00:00", Outcome::Stored, "2024-06-01 13:00:00"},
        {"ts", "soon", Outcome::Refused, "is not a date and time"},
        {"u", "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a12", Outcome::Stored, "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a12"},
        {"u", "not-a-uuid", Outcome::ServerError, "invalid input syntax for type uuid"},
        {"m", "sad", Outcome::Stored, "sad"},
        {"m", "glum", Outcome::ServerError, "invalid input value for enum mood"},
    };
    Typed f(std::string(kKinds) + kRow, "transaction");
    const std::vector<std::string> columns = {"id", "i", "big", "n", "f", "flag", "d", "ts", "u", "m"};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << " ← “" << c.typed << "”");
        f.db.exec(with_table(kRow, f.table));
        f.reload();
        const gint column = gint(std::find(columns.begin(), columns.end(), c.column) - columns.begin());
        // The server's text of the value, timestamps in the session's zone as the grid shows them.
        const std::string read = std::string("SELECT ") + (std::string(c.column) == "ts" ? "to_char(ts, 'YYYY-MM-DD HH24:MI:SS')" : c.column + std::string("::text")) +
                                 " FROM " + f.table;
        const std::string before = f.db.exec(read);
        const std::string shown_before = f.cell_text(0, column);
        const size_t writes_before = f.log->writes(f.table).size();
        f.edit(0, column, c.typed);
        switch (c.outcome) {
        case Outcome::Stored:
            EXPECT_EQ(f.refusal(), "");
            EXPECT_EQ(f.version(0), kUpdate);
            ASSERT_TRUE(f.save());
            EXPECT_TRUE(spin_until([&] { return !f.dirty(); }, 10000)) << f.wait_note();
            EXPECT_EQ(f.db.exec(read), c.expected);
            break;
        case Outcome::Refused:
            EXPECT_NE(f.refusal().find(c.expected), std::string::npos) << f.refusal();
            EXPECT_EQ(f.note_beside_cell(), f.refusal());
            EXPECT_EQ(f.version(0), kInitial) << "the row is not marked for saving";
            EXPECT_FALSE(f.dirty());
            EXPECT_FALSE(f.modified());
            EXPECT_EQ(f.cell_text(0, column), shown_before) << "the cell shows what is stored";
            ASSERT_TRUE(f.save());
            spin_for(50);
            EXPECT_EQ(f.db.exec(read), before);
            EXPECT_EQ(f.log->writes(f.table).size(), writes_before) << "nothing was sent:\n" << f.writes();
            break;
        case Outcome::ServerError: {
            ASSERT_TRUE(f.save());
            std::string note = f.wait_note();
            EXPECT_NE(note.find(c.expected), std::string::npos) << note;
            f.close_notes();
            EXPECT_EQ(f.db.exec(read), before) << "rolled back";
            EXPECT_EQ(f.version(0), kUpdate) << "the row keeps its edit";
            EXPECT_EQ(f.cell_text(0, column), c.typed) << "as the user typed it";
            EXPECT_TRUE(f.dirty());
            break;
        }
        }
    }
}

// Live mode, as a new user tries it: an edit ended with Escape (typed into or not), an edit that ends
// on the text it started with, and Tab from cell to cell mark nothing, and leaving the row sends no
// statement; a real change does, as the one statement in the server's log.
TEST(CancelledEdits, EscapeUnchangedTextAndTabThroughSendNothing) {
    Typed f("CREATE TABLE %t (id int PRIMARY KEY, name text, born int);"
            "INSERT INTO %t VALUES (4, 'Edsger Dijkstra', 1930), (5, 'Ada Lovelace', NULL);",
            "live");
    f.reload();
    EXPECT_EQ(f.edit(0, 1, nullptr, false), "Edsger Dijkstra");  // Escape at once
    // Typing marks the page while the text differs; Escape takes the mark back with the text.
    auto* c = f.cell(0, 1);
    ASSERT_TRUE(c);
    GtkEditableLabel* editor = corvane_interface_data_grid_grid_cell_start_editing(c);
    gtk_editable_set_text(GTK_EDITABLE(editor), "Edsger W. Dijkstra");
    EXPECT_TRUE(f.dirty());
    EXPECT_TRUE(f.modified());
    EXPECT_TRUE(f.toolbar_marked());
    gtk_editable_label_stop_editing(editor, FALSE);
    spin_for(20);
    EXPECT_FALSE(f.dirty());
    EXPECT_FALSE(f.modified());
    EXPECT_FALSE(f.toolbar_marked());
    EXPECT_EQ(f.cell_text(0, 1), "Edsger Dijkstra");
    // The same text typed again, a NULL left as it shows, and Tab through every cell of both rows.
    f.edit(0, 1, "Edsger Dijkstra");
    f.edit(1, 2, nullptr);
    for (guint r = 0; r < 2; ++r)
        for (gint column = 0; column < 3; ++column) f.edit(r, column, nullptr);
    // Back in the first row: a live view saves the row it leaves.
    f.edit(0, 2, nullptr, false);
    spin_for(300);
    EXPECT_EQ(f.version(0), kInitial);
    EXPECT_EQ(f.version(1), kInitial);
    EXPECT_FALSE(f.modified());
    EXPECT_EQ(f.writes(), "");

    // A real change is written once, when the user leaves its row.
    f.edit(1, 1, "Ada King");
    f.edit(0, 1, nullptr);
    ASSERT_TRUE(spin_until([&] { return f.db.exec("SELECT name FROM " + f.table + " WHERE id = 5") == "Ada King"; }, 10000)) << f.wait_note();
    auto writes = f.log->writes(f.table);
    ASSERT_EQ(writes.size(), 1u) << f.writes();
    EXPECT_NE(writes[0].find("UPDATE"), std::string::npos);
    EXPECT_NE(writes[0].find("'Ada King'"), std::string::npos);
    EXPECT_EQ(writes[0].find("Dijkstra"), std::string::npos);
}

// A timestamptz, a time and a timestamp with fractions of a second show them in the grid and in the
// cell's editor; changing only the date keeps the fraction, and so does a time picked in the record
// form.
TEST(SecondFractions, AnEditKeepsThePartsTheUserDidNotChange) {
    Typed f("CREATE TABLE %t (id int PRIMARY KEY, ts timestamptz, t time, tl timestamp);"
            "INSERT INTO %t VALUES (1, '2024-05-01 12:00:00.123456', '12:00:00.5', '2024-05-01 12:00:00.25');",
            "cache");
    struct Case {
        gint column;
        const char* shown;
        const char* typed;
        const char* read;
        const char* stored;
    };
    const Case cases[] = {
        {1, "2024-05-01 12:00:00.123456", "2024-05-02 12:00:00.123456", "to_char(ts, 'YYYY-MM-DD HH24:MI:SS.US')", "2024-05-02 12:00:00.123456"},
        {2, "12:00:00.5", "13:00:00.5", "t::text", "13:00:00.5"},
        {3, "2024-05-01 12:00:00.25", "2024-05-03 12:00:00.25", "tl::text", "2024-05-03 12:00:00.25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(f.cell_text(0, c.column), c.shown);
        EXPECT_EQ(f.edit(0, c.column, c.typed), c.shown) << "the editor starts from the whole value";
    }
    ASSERT_TRUE(f.save());
    ASSERT_TRUE(spin_until([&] { return !f.dirty(); }, 10000)) << f.wait_note();
    for (const auto& c : cases) EXPECT_EQ(f.db.exec(std::string("SELECT ") + c.read + " FROM " + f.table), c.stored);

    // The record form's time picker changes the time of day and keeps the fraction.
    GtkWidget* toggle = find_widget(GTK_WIDGET(f.view->gridview), [](GtkWidget* w) {
        return GTK_IS_TOGGLE_BUTTON(w) && g_strcmp0(gtk_widget_get_tooltip_text(w), "Show data as form") == 0;
    });
    ASSERT_TRUE(toggle);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(toggle), TRUE);
    GtkWidget* picker = find_widget(GTK_WIDGET(f.view->gridview), [](GtkWidget* w) {
        return CORVANE_INTERFACE_WIDGETS_IS_DATE_TIME_PICKER(w) && GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), "COLUMN.INDEX")) == 2;
    });
    ASSERT_TRUE(picker);
    GDateTime* two = g_date_time_new_local(2000, 1, 1, 14, 0, 0);
    corvane_interface_widgets_date_time_picker_set_datetime(CORVANE_INTERFACE_WIDGETS_DATE_TIME_PICKER(picker), two);
    g_date_time_unref(two);
    ASSERT_TRUE(f.save());
    ASSERT_TRUE(spin_until([&] { return !f.dirty(); }, 10000)) << f.wait_note();
    EXPECT_EQ(f.db.exec("SELECT t::text FROM " + f.table), "14:00:00.5");
}

// The page's "SQL Insert Statements" export and the grid's copy of rows as INSERT statements, of a
// table whose id is GENERATED ALWAYS AS IDENTITY, load back into a table of the same definition.
TEST(IdentityInserts, ThePagesExportAndInsertCopyLoadBack) {
    Typed f("CREATE TABLE %t (id integer GENERATED ALWAYS AS IDENTITY PRIMARY KEY, name text);"
            "INSERT INTO %t (name) VALUES ('Ada'), ('Edsger');"
            "INSERT INTO %t OVERRIDING SYSTEM VALUE VALUES (40, 'O''Hara');",
            "cache");
    f.reload();
    ASSERT_EQ(f.rows(), 3u);
    auto load_back = [&](const std::string& script) {
        f.db.exec("DROP TABLE IF EXISTS was; ALTER TABLE " + f.table + " RENAME TO was;"
                  "CREATE TABLE " + f.table + " (id integer GENERATED ALWAYS AS IDENTITY PRIMARY KEY, name text)");
        TempDir dir;
        write_file(dir.file("load.sql"), script);
        std::string errors;
        EXPECT_EQ(psql_file(f.db.name(), dir.file("load.sql"), &errors), 0) << errors << "\n" << script;
        const std::string differ = f.db.exec("SELECT count(*) FROM ((SELECT * FROM " + f.table + " EXCEPT ALL SELECT * FROM was) UNION ALL "
                                             "(SELECT * FROM was EXCEPT ALL SELECT * FROM " + f.table + ")) d");
        f.db.exec("DROP TABLE " + f.table + "; ALTER TABLE was RENAME TO " + f.table);
        return differ;
    };

    TempDir dir;
    const std::string path = dir.file("page.sql");
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(f.view->builder->combo_export_formats), "sql");
    gtk_editable_set_text(GTK_EDITABLE(f.view->builder->entry_export), path.c_str());
    g_signal_emit_by_name(f.view->builder->btn_action_export, "clicked");
    const std::string exported = read_file(path);
    EXPECT_NE(exported.find("OVERRIDING SYSTEM VALUE"), std::string::npos) << exported;
    EXPECT_EQ(load_back(exported), "0");

    // Every row selected, then "Copy rows as… Insert statement".
    GtkMultiSelection* selection = nullptr;
    g_object_get(f.view->gridview, "selection", &selection, nullptr);
    gtk_selection_model_select_all(GTK_SELECTION_MODEL(selection));
    g_object_unref(selection);
    quillet::grid::run_data_grid_action("copy_sql_insert", f.view->gridview, "public", f.table.c_str());
    std::string copied;
    bool read = false;
    struct Read {
        std::string* text;
        bool* done;
    } target{&copied, &read};
    gdk_clipboard_read_text_async(gtk_widget_get_clipboard(GTK_WIDGET(f.view)), nullptr,
                                  [](GObject* source, GAsyncResult* result, gpointer data) {
                                      auto* r = static_cast<Read*>(data);
                                      CString text(gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, nullptr));
                                      *r->text = text ? text.get() : "";
                                      *r->done = true;
                                  },
                                  &target);
    ASSERT_TRUE(spin_until([&] { return read; }, 10000));
    EXPECT_NE(copied.find("OVERRIDING SYSTEM VALUE"), std::string::npos) << copied;
    EXPECT_EQ(load_back(copied), "0");
}

namespace {

// The clipboard's text once it can be read.
std::string clipboard_text(GtkWidget* widget) {
    struct Read {
        std::string text;
        bool done = false;
    } target;
    gdk_clipboard_read_text_async(gtk_widget_get_clipboard(widget), nullptr,
                                  [](GObject* source, GAsyncResult* result, gpointer data) {
                                      auto* r = static_cast<Read*>(data);
                                      CString text(gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, nullptr));
                                      r->text = text ? text.get() : "";
                                      r->done = true;
                                  },
                                  &target);
    EXPECT_TRUE(spin_until([&] { return target.done; }, 10000));
    return target.text;
}

}  // namespace

// The page's "SQL Insert Statements" export and the grid's INSERT and UPDATE copies of a table with a
// stored generated column (and an identity column GENERATED ALWAYS) load with psql, stopping at the
// first error, into a fresh table of the same definition, which then holds the very rows: the
// generated column is left to the server.
TEST(LoadsBackEqual, ThePagesInsertExportAndItsInsertAndUpdateCopiesOfAGeneratedColumnLoad) {
    const std::string definition = " (id integer GENERATED ALWAYS AS IDENTITY PRIMARY KEY, a integer, "
                                   "g integer GENERATED ALWAYS AS (a * 2) STORED, name text)";
    Typed f("CREATE TABLE %t" + definition + ";"
            "INSERT INTO %t (a, name) VALUES (1, 'Ada'), (NULL, 'Edsger'), (21, NULL);",
            "cache");
    f.reload();
    ASSERT_EQ(f.rows(), 3u);
    // Loads `script` into a fresh table of the same definition, filled first by `fill` (SQL over the
    // original, renamed "was"); the rows that differ from the original's either way.
    auto load_back = [&](const std::string& script, const std::string& fill) {
        f.db.exec("DROP TABLE IF EXISTS was; ALTER TABLE " + f.table + " RENAME TO was;"
                  "CREATE TABLE " + f.table + definition);
        if (!fill.empty()) f.db.exec(fill);
        TempDir dir;
        write_file(dir.file("load.sql"), script);
        std::string errors;
        EXPECT_EQ(psql_file(f.db.name(), dir.file("load.sql"), &errors), 0) << errors << "\n" << script;
        const std::string differ = f.db.exec("SELECT count(*) FROM ((SELECT * FROM " + f.table + " EXCEPT ALL SELECT * FROM was) UNION ALL "
                                             "(SELECT * FROM was EXCEPT ALL SELECT * FROM " + f.table + ")) d");
        f.db.exec("DROP TABLE " + f.table + "; ALTER TABLE was RENAME TO " + f.table);
        return differ;
    };

    TempDir dir;
    const std::string path = dir.file("page.sql");
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(f.view->builder->combo_export_formats), "sql");
    gtk_editable_set_text(GTK_EDITABLE(f.view->builder->entry_export), path.c_str());
    g_signal_emit_by_name(f.view->builder->btn_action_export, "clicked");
    const std::string exported = read_file(path);
    EXPECT_NE(exported.find("OVERRIDING SYSTEM VALUE"), std::string::npos) << exported;
    EXPECT_EQ(load_back(exported, ""), "0");

    GtkMultiSelection* selection = nullptr;
    g_object_get(f.view->gridview, "selection", &selection, nullptr);
    gtk_selection_model_select_all(GTK_SELECTION_MODEL(selection));
    g_object_unref(selection);
    quillet::grid::run_data_grid_action("copy_sql_insert", f.view->gridview, "public", f.table.c_str());
    const std::string inserts = clipboard_text(GTK_WIDGET(f.view));
    EXPECT_NE(inserts.find("OVERRIDING SYSTEM VALUE"), std::string::npos) << inserts;
    EXPECT_EQ(load_back(inserts, ""), "0");

    // The UPDATE copies bring rows whose other values changed back to the rows copied.
    quillet::grid::run_data_grid_action("copy_sql_update", f.view->gridview, "public", f.table.c_str());
    const std::string updates = clipboard_text(GTK_WIDGET(f.view));
    EXPECT_NE(updates.find("UPDATE"), std::string::npos) << updates;
    EXPECT_EQ(load_back(updates, "INSERT INTO " + f.table + " (id, a, name) OVERRIDING SYSTEM VALUE SELECT id, 5, 'changed' FROM was"), "0");
}
