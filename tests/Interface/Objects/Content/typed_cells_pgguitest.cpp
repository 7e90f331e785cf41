// What the user types into the table-content browser's cells, and only that, reaches the server: a
// text the column's kind cannot take whole is refused at the cell with the reason and sends nothing; a
// text the server judges better goes to it as typed and its error is shown; an edit that ends with
// Escape or unchanged sends nothing; fractions of a second are shown and kept; INSERT statements
// written for a table with an identity column GENERATED ALWAYS load back into it. What reached the
// server is read in its statement log and with psql-like queries of the test's own connection.
#include "tests/Interface/Objects/Content/typed_content_support.hpp"

#include <fstream>
#include <sstream>

#include "Brennic/Helpers/service_helper.hpp"
#include "Interface/Actions/data_grid_actions.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "Interface/DataGrid/Viewers/text_viewer.hpp"
#include "Interface/DataGrid/grid_cell.hpp"
#include "Interface/DataGrid/iformable.hpp"
#include "Interface/DataGrid/istorable.hpp"
#include "Interface/Objects/Content/content_view.hpp"
#include "Interface/Widgets/date_time_picker.hpp"
#include "tests/Interface/DataGrid/grid_test_support.hpp"
#include "tests/Interface/real_keys.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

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
        {1, "2024-05-01 12:00:00.123456+00", "2024-05-02 12:00:00.123456+00", "to_char(ts, 'YYYY-MM-DD HH24:MI:SS.US')", "2024-05-02 12:00:00.123456"},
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

// The label of the note beside a refused cell, while it shows.
GtkWidget* note_label(Typed& f) {
    return find_widget(GTK_WIDGET(f.view->gridview), [](GtkWidget* w) {
        return GTK_IS_LABEL(w) && gtk_widget_has_css_class(w, "error") && gtk_widget_get_mapped(w);
    });
}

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

// The record form, typed into with real keys: Escape takes the typing back (the field shows its value
// again, nothing is marked, another field and Save send nothing), and the pencil selects the field's
// text, so that typing replaces it; typing into a field showing "(Null)" replaces that wherever the
// caret is. The cell viewer follows the field picked.
TEST(CellsHoldWhatWasTyped, TheFormsEscapeTakesTypingBackAndItsPencilReplacesTheText) {
    Typed f("CREATE TABLE %t (id int PRIMARY KEY, s int, i int, note text);"
            "INSERT INTO %t VALUES (1, 2, 5, NULL);",
            "cache");
    f.reload();
    ASSERT_NO_FATAL_FAILURE(show_form(f));
    GtkWidget* s = field(f, 1);
    GtkWidget* i = field(f, 2);
    ASSERT_TRUE(s && i);
    ASSERT_TRUE(real_keys_available(s));
    EXPECT_EQ(field_text(s), "2");
    auto* viewer = show_text_viewer(f);
    ASSERT_TRUE(viewer);

    ASSERT_TRUE(click_real(pencil_of(s)));
    EXPECT_EQ(viewer_text(viewer), "2") << "the viewer follows the field picked";
    type_real(s, "99");
    EXPECT_EQ(field_text(s), "99") << "the pencil selects the text; typing replaces it";
    EXPECT_TRUE(f.dirty());
    send_real_key(s, GDK_KEY_Escape);
    EXPECT_EQ(field_text(s), "2");
    EXPECT_FALSE(f.dirty());
    EXPECT_FALSE(f.modified());
    ASSERT_TRUE(click_real(pencil_of(i)));
    EXPECT_EQ(viewer_text(viewer), "5");
    EXPECT_EQ(f.version(0), kInitial);
    ASSERT_TRUE(f.save());
    spin_for(100);
    EXPECT_EQ(f.writes(), "") << "nothing was sent";
    EXPECT_EQ(f.db.exec("SELECT s || ',' || i FROM " + f.table), "2,5");

    // The pencil's edit replaces the old text; the next field's pencil takes it in.
    ASSERT_TRUE(click_real(pencil_of(s)));
    type_real(s, "7");
    ASSERT_TRUE(click_real(pencil_of(i)));
    ASSERT_TRUE(f.save());
    ASSERT_TRUE(spin_until([&] { return !f.dirty(); }, 10000)) << f.wait_note();
    EXPECT_EQ(f.db.exec("SELECT s || ',' || i FROM " + f.table), "7,5");
    auto writes = f.log->writes(f.table);
    ASSERT_EQ(writes.size(), 1u) << f.writes();
    EXPECT_NE(writes[0].find("\"s\" = 7"), std::string::npos) << writes[0];
    EXPECT_EQ(writes[0].find("\"i\""), std::string::npos) << writes[0];

    // In a field showing "(Null)" there is nothing to delete, and typing replaces it.
    GtkWidget* note = field(f, 3);
    ASSERT_TRUE(note);
    EXPECT_EQ(field_text(note), "(Null)");
    GtkWidget* text = GTK_WIDGET(gtk_editable_get_delegate(GTK_EDITABLE(note)));
    ASSERT_TRUE(click_real(text, 3, gtk_widget_get_height(text) / 2.0));
    send_real_key(note, GDK_KEY_Delete);
    EXPECT_EQ(field_text(note), "(Null)") << "nothing to delete";
    EXPECT_FALSE(f.dirty());
    type_real(note, "x");
    EXPECT_EQ(field_text(note), "x");
    ASSERT_TRUE(click_real(pencil_of(i)));
    ASSERT_TRUE(f.save());
    ASSERT_TRUE(spin_until([&] { return !f.dirty(); }, 10000)) << f.wait_note();
    EXPECT_EQ(f.db.exec("SELECT s || ',' || i || ',' || note FROM " + f.table), "7,5,x");
}

// The record form shows the row as the server stored it after a save (a numeric rounded to its
// scale, a generated column computed anew) and after the grid's Refresh (a change made elsewhere),
// and NULL as the grid shows it, apart from the empty text.
TEST(CellsHoldWhatWasTyped, TheFormShowsTheRowAsStoredAfterSaveAndRefresh) {
    Typed f("CREATE TABLE %t (id int PRIMARY KEY, n numeric(10,3), g numeric GENERATED ALWAYS AS (n * 2) STORED, e text, z text);"
            "INSERT INTO %t VALUES (1, 1.5, DEFAULT, '', NULL);",
            "cache");
    f.reload();
    ASSERT_NO_FATAL_FAILURE(show_form(f));
    GtkWidget* n = field(f, 1);
    GtkWidget* g = field(f, 2);
    GtkWidget* e = field(f, 3);
    GtkWidget* z = field(f, 4);
    ASSERT_TRUE(n && g && e && z);
    EXPECT_EQ(field_text(g), "3.000");
    EXPECT_EQ(field_text(e), "");
    EXPECT_FALSE(null_styled(e));
    EXPECT_EQ(field_text(z), "(Null)");
    EXPECT_TRUE(null_styled(z));
    EXPECT_EQ(f.cell_text(0, 4), "(Null)");

    gtk_editable_set_text(GTK_EDITABLE(n), "7.0005");
    ASSERT_TRUE(f.save());
    ASSERT_TRUE(spin_until([&] { return !f.dirty(); }, 10000)) << f.wait_note();
    EXPECT_EQ(f.db.exec("SELECT n::text || ',' || g::text FROM " + f.table), "7.001,14.002");
    EXPECT_TRUE(spin_until([&] { return field_text(n) == "7.001"; })) << field_text(n);
    EXPECT_EQ(field_text(g), "14.002");
    EXPECT_EQ(field_text(z), "(Null)");

    // Changed elsewhere, then Refresh: the form shows the row read again.
    f.db.exec("UPDATE " + f.table + " SET n = 2.25, z = 'set', e = NULL");
    int before = f.loads;
    corvane_interface_data_grid_data_grid_view_page_refresh_clicked_handler(f.view->gridview);
    ASSERT_TRUE(spin_until([&] { return f.loads > before && f.shown() == f.rows(); }, 20000));
    EXPECT_TRUE(spin_until([&] { return field_text(n) == "2.250"; })) << field_text(n);
    EXPECT_EQ(field_text(g), "4.500");
    EXPECT_EQ(field_text(z), "set");
    EXPECT_FALSE(null_styled(z));
    EXPECT_EQ(field_text(e), "(Null)");
    EXPECT_TRUE(null_styled(e));
    ASSERT_TRUE(f.save());
    spin_for(100);
    EXPECT_EQ(f.log->writes(f.table).size(), 1u) << "showing the stored row is no edit:\n" << f.writes();
}

// The text viewer on a NULL cell: viewed, it sends nothing; typed into, the typing is the cell's new
// text. Typing into a cell that is no text changes nothing and marks nothing.
TEST(CellsHoldWhatWasTyped, TheTextViewerTypesIntoANullCellAndMarksNothingUnchanged) {
    Typed f("CREATE TABLE %t (id int PRIMARY KEY, note text, other text, i int);"
            "INSERT INTO %t VALUES (1, NULL, NULL, 5);",
            "cache");
    f.reload();
    auto* viewer = show_text_viewer(f);
    ASSERT_TRUE(viewer);
    // The viewer takes the cell whose edit starts (and ends at once, with Escape).
    f.edit(0, 1, nullptr, false);
    EXPECT_EQ(viewer_text(viewer), "(Null)");
    EXPECT_FALSE(f.dirty());
    ASSERT_TRUE(f.save());
    spin_for(100);
    EXPECT_EQ(f.writes(), "") << "viewing a NULL cell sends nothing";

    f.edit(0, 3, nullptr, false);
    EXPECT_EQ(viewer_text(viewer), "5");
    ASSERT_NO_FATAL_FAILURE(type_into(viewer, "9"));
    EXPECT_EQ(viewer_text(viewer), "5") << "a number is not typed in the text viewer";
    EXPECT_FALSE(f.dirty());
    EXPECT_EQ(f.version(0), kInitial);

    f.edit(0, 1, nullptr, false);
    ASSERT_NO_FATAL_FAILURE(type_into(viewer, "hello"));
    EXPECT_EQ(viewer_text(viewer), "hello");
    EXPECT_EQ(f.cell_text(0, 1), "hello");
    EXPECT_TRUE(f.dirty());
    ASSERT_TRUE(f.save());
    ASSERT_TRUE(spin_until([&] { return !f.dirty(); }, 10000)) << f.wait_note();
    EXPECT_EQ(f.db.exec("SELECT coalesce(note, '<null>') || ',' || coalesce(other, '<null>') || ',' || i FROM " + f.table), "hello,<null>,5");
    auto writes = f.log->writes(f.table);
    ASSERT_EQ(writes.size(), 1u) << f.writes();
    EXPECT_NE(writes[0].find("\"note\" = 'hello'"), std::string::npos) << writes[0];
    EXPECT_EQ(writes[0].find("\"other\""), std::string::npos) << writes[0];
    EXPECT_EQ(writes[0].find("\"i\""), std::string::npos) << writes[0];
}

// The note beside a refused cell goes away on Escape, on a click elsewhere, on Save and on Discard;
// a click on the note puts it away and edits nothing under it.
TEST(CellsHoldWhatWasTyped, TheRefusedCellsNoteGoesOnEscapeOrAClickElsewhere) {
    Typed f("CREATE TABLE %t (id int PRIMARY KEY, i int, t text);"
            "INSERT INTO %t VALUES (1, 5, 'a'), (2, 6, 'b'), (3, 7, 'c');",
            "cache");
    f.reload();
    ASSERT_TRUE(real_keys_available(GTK_WIDGET(f.view)));
    auto refuse = [&] {
        f.edit(0, 1, "7x");
        return spin_until([&] { return note_label(f) != nullptr; }) && f.refusal().find("7x") != std::string::npos;
    };
    auto gone = [&] { return spin_until([&] { return note_label(f) == nullptr; }, 10000) && f.refusal().empty(); };

    ASSERT_TRUE(refuse());
    // The note may go with the first click of the two: the second then lands where the note was.
    click_real(note_label(f), GDK_BUTTON_PRIMARY, 2);
    spin_for(300);
    EXPECT_TRUE(gone()) << "a click on the note puts it away";
    EXPECT_FALSE(a_cell_edits(f)) << "and edits nothing under it, not even on a double click";
    EXPECT_FALSE(f.dirty());

    ASSERT_TRUE(refuse());
    const bool arrived = send_real_key(GTK_WIDGET(f.view), GDK_KEY_Escape);
    EXPECT_TRUE(gone()) << "Escape" << (arrived ? "" : " (the window did not get the key within 2 s)") << "; the note: " << f.refusal();

    ASSERT_TRUE(refuse());
    auto* elsewhere = f.cell(2, 2);
    ASSERT_TRUE(elsewhere);
    ASSERT_TRUE(click_real(GTK_WIDGET(elsewhere)));
    EXPECT_TRUE(gone()) << "a click elsewhere";
    EXPECT_FALSE(a_cell_edits(f));

    for (const char* tooltip : {"Save changes", "Discard changes"}) {
        ASSERT_TRUE(refuse());
        GtkWidget* button = find_widget(GTK_WIDGET(f.view->gridview), [tooltip](GtkWidget* w) {
            return GTK_IS_BUTTON(w) && g_strcmp0(gtk_widget_get_tooltip_text(w), tooltip) == 0;
        });
        ASSERT_TRUE(button);
        g_signal_emit_by_name(button, "clicked");
        EXPECT_TRUE(gone()) << tooltip;
    }
    EXPECT_EQ(f.writes(), "");
    EXPECT_EQ(f.db.exec("SELECT string_agg(i::text, ',' ORDER BY id) FROM " + f.table), "5,6,7");
}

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

namespace {

// The calendar of a form field's date picker, its arrow to the next month (the second button of its
// header, after the month's "previous" arrow) and its label of the shown month's day `day`.
GtkCalendar* calendar_in(GtkWidget* field) {
    GtkWidget* found = field ? find_widget(field, [](GtkWidget* w) { return GTK_IS_CALENDAR(w); }) : nullptr;
    return found ? GTK_CALENDAR(found) : nullptr;
}
GtkWidget* next_month_of(GtkCalendar* calendar) {
    GtkWidget* header = gtk_widget_get_first_child(GTK_WIDGET(calendar));
    int buttons = 0;
    for (GtkWidget* b = header ? gtk_widget_get_first_child(header) : nullptr; b; b = gtk_widget_get_next_sibling(b))
        if (GTK_IS_BUTTON(b) && ++buttons == 2) return b;
    return nullptr;
}
GtkWidget* day_label(GtkCalendar* calendar, int day) {
    const std::string text = std::to_string(day);
    return find_widget(GTK_WIDGET(calendar), [&](GtkWidget* l) {
        return GTK_IS_LABEL(l) && gtk_widget_has_css_class(l, "day-number") && !gtk_widget_has_css_class(l, "other-month") &&
               text == gtk_label_get_text(GTK_LABEL(l));
    });
}
std::string calendar_day(GtkCalendar* calendar) {
    GDateTime* day = gtk_calendar_get_date(calendar);
    CString text(g_date_time_format(day, "%Y-%m-%d"));
    g_date_time_unref(day);
    return text.get();
}
std::string subtitle_of(GtkWidget* field) { return str_or(adw_action_row_get_subtitle(ADW_ACTION_ROW(field))); }

}  // namespace

// A column only the server gives values (a stored generated column, an identity GENERATED ALWAYS)
// takes no typing, on a stored row as on a new one: its grid cells open no editor on a double click
// and keys change nothing there, the text viewer over it takes no typing, and its form fields
// neither. Nothing is marked, and Save sends nothing; a new row saves with the server's values there.
// The other columns, an identity GENERATED BY DEFAULT among them, take typing as ever.
TEST(RowsLandEqual, AGeneratedColumnTakesNoTypingInTheGridTheViewerOrTheForm) {
    using Cells = std::vector<std::pair<gint, const char*>>;
    const struct Case {
        const char* setup;
        Cells locked;  // columns that take no typing, with the stored row's text
        Cells open;    // columns that take typing, with the stored row's text
        Cells fresh;   // what a new row gets typed
        const char* stored;  // the table's rows after the new row is saved
    } cases[] = {
        {"CREATE TABLE %t (id int PRIMARY KEY, n int, twice int GENERATED ALWAYS AS (n * 2) STORED,"
         " label text GENERATED ALWAYS AS ('k' || n) STORED);"
         "INSERT INTO %t VALUES (1, 5);",
         {{2, "10"}, {3, "k5"}}, {{1, "5"}}, {{0, "2"}, {1, "6"}}, "(1,5,10,k5) (2,6,12,k6)"},
        {"CREATE TABLE %t (id int GENERATED ALWAYS AS IDENTITY PRIMARY KEY, n int);"
         "INSERT INTO %t (n) VALUES (5);",
         {{0, "1"}}, {{1, "5"}}, {{1, "6"}}, "(1,5) (2,6)"},
        {"CREATE TABLE %t (id int GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, n int);"
         "INSERT INTO %t (n) VALUES (5);",
         {}, {{0, "1"}, {1, "5"}}, {{0, "40"}, {1, "6"}}, "(1,5) (40,6)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        Typed f(c.setup, "cache");
        f.reload();
        ASSERT_TRUE(real_keys_available(GTK_WIDGET(f.view)));

        // Row `r`'s locked cells: a double click opens no editor, keys change nothing.
        auto grid_takes_none = [&](guint r) {
            for (const auto& [column, text] : c.locked) {
                SCOPED_TRACE(column);
                auto* cell = f.cell(r, column);
                ASSERT_TRUE(cell);
                ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(cell)) && gtk_widget_get_width(GTK_WIDGET(cell)) > 0; }));
                const std::string shown = f.cell_text(r, column);
                ASSERT_TRUE(click_real(GTK_WIDGET(cell), 4, gtk_widget_get_height(GTK_WIDGET(cell)) / 2.0, GDK_BUTTON_PRIMARY, 2));
                EXPECT_FALSE(a_cell_edits(f)) << "a double click opens no editor";
                type_real(GTK_WIDGET(cell), "7");
                send_real_key(GTK_WIDGET(cell), GDK_KEY_Return);
                EXPECT_EQ(f.cell_text(r, column), shown);
                if (r == 0) {
                    EXPECT_EQ(shown, text);
                }
            }
        };
        // A click on a cell of row `r` shows it in the text viewer (on the stored row, its `text`),
        // which takes typing in the open columns only.
        auto viewer_takes_typing = [&](CorvaneInterfaceDataGridTextViewer* viewer, guint r, gint column, const char* text, bool takes) {
            SCOPED_TRACE(column);
            auto* label = f.cell(r, column);
            ASSERT_TRUE(label);
            ASSERT_TRUE(click_real(GTK_WIDGET(label)));
            if (r == 0) {
                EXPECT_TRUE(spin_until([&] { return viewer_text(viewer) == text; })) << viewer_text(viewer);
            }
            GtkWidget* text_view = find_widget(GTK_WIDGET(viewer), [](GtkWidget* w) { return GTK_IS_TEXT_VIEW(w); });
            ASSERT_TRUE(text_view);
            EXPECT_TRUE(spin_until([&] { return bool(gtk_text_view_get_editable(GTK_TEXT_VIEW(text_view))) == takes; }))
                << (takes ? "the viewer takes typing there" : "the viewer takes no typing there");
        };
        auto viewer_takes_none = [&](CorvaneInterfaceDataGridTextViewer* viewer, guint r) {
            for (const auto& [column, text] : c.open) viewer_takes_typing(viewer, r, column, text, true);
            for (const auto& [column, text] : c.locked) {
                viewer_takes_typing(viewer, r, c.open.front().first, c.open.front().second, true);
                viewer_takes_typing(viewer, r, column, text, false);
            }
        };
        // The form's fields of the locked columns, on the row it shows.
        auto form_takes_none = [&] {
            for (const auto& [column, text] : c.locked) {
                SCOPED_TRACE(column);
                GtkWidget* entry = field(f, column);
                ASSERT_TRUE(entry);
                const std::string shown = field_text(entry);
                GtkWidget* delegate = GTK_WIDGET(gtk_editable_get_delegate(GTK_EDITABLE(entry)));
                ASSERT_TRUE(click_real(delegate, 3, gtk_widget_get_height(delegate) / 2.0));
                type_real(entry, "7");
                send_real_key(entry, GDK_KEY_Return);
                EXPECT_EQ(field_text(entry), shown) << "the form takes no typing there";
            }
        };

        grid_takes_none(0);
        EXPECT_FALSE(f.dirty());
        // The other columns still take typing.
        for (const auto& [column, text] : c.open) EXPECT_EQ(f.edit(0, column, nullptr, false), text);
        auto* viewer = show_text_viewer(f);
        ASSERT_TRUE(viewer);
        viewer_takes_none(viewer, 0);
        ASSERT_NO_FATAL_FAILURE(show_form(f));
        for (const auto& [column, text] : c.locked) EXPECT_EQ(field_text(field(f, column)), text);
        form_takes_none();
        EXPECT_FALSE(f.dirty());
        EXPECT_FALSE(f.modified());
        ASSERT_TRUE(f.save());
        spin_for(100);
        EXPECT_TRUE(f.notes().empty()) << f.wait_note();
        EXPECT_EQ(f.writes(), "");

        // A new row, appended while the form shows: the form shows it, then the grid.
        GtkWidget* append = find_widget(GTK_WIDGET(f.view->gridview), [](GtkWidget* w) {
            return GTK_IS_BUTTON(w) && g_strcmp0(gtk_widget_get_tooltip_text(w), "Append row") == 0;
        });
        ASSERT_TRUE(append);
        g_signal_emit_by_name(append, "clicked");
        ASSERT_EQ(f.rows(), 2u);
        ASSERT_EQ(corvane_interface_data_grid_istorable_get_row_active(f.storable()), f.row(1).get());
        form_takes_none();
        GtkWidget* table = toggle_of(f, "Show data as table");
        ASSERT_TRUE(table);
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(table), TRUE);
        // Clicks reach the grid once the layouts' crossfade is over.
        GtkWidget* layouts = gtk_widget_get_ancestor(GTK_WIDGET(f.cell(1, 0)), GTK_TYPE_STACK);
        ASSERT_TRUE(layouts);
        ASSERT_TRUE(spin_until([&] { return !gtk_stack_get_transition_running(GTK_STACK(layouts)); }));
        grid_takes_none(1);
        for (const auto& [column, text] : c.fresh) f.edit(1, column, text);
        viewer_takes_none(viewer, 1);
        ASSERT_TRUE(f.save());
        ASSERT_TRUE(spin_until([&] { return !f.dirty(); }, 10000)) << f.wait_note();
        EXPECT_TRUE(f.notes().empty()) << f.wait_note();
        EXPECT_EQ(f.db.exec("SELECT string_agg(t::text, ' ' ORDER BY id) FROM " + f.table + " t"), c.stored);
    }
}

// The form's date picker takes a date only when the user picks a day: browsing its months changes
// nothing, marks nothing and sends nothing. Escape takes back a day picked or a switch turned, as it
// takes back typing; a day picked shows in the grid at once, and Save sends it alone.
TEST(RowsLandEqual, BrowsingTheFormsDatePickerChangesNothingAndEscapeTakesAFormChangeBack) {
    Typed f("CREATE TABLE %t (id int PRIMARY KEY, born date, ok boolean NOT NULL DEFAULT false);"
            "INSERT INTO %t VALUES (1, NULL, false);",
            "cache");
    f.reload();
    ASSERT_NO_FATAL_FAILURE(show_form(f));
    GtkWidget* born = field(f, 1);
    GtkWidget* ok = field(f, 2);
    ASSERT_TRUE(born && ok);
    ASSERT_TRUE(real_keys_available(born));
    GtkCalendar* calendar = calendar_in(born);
    ASSERT_TRUE(calendar);
    EXPECT_EQ(subtitle_of(born), "(Null)");

    const std::string before = calendar_day(calendar);
    ASSERT_TRUE(click_real(next_month_of(calendar)));
    ASSERT_TRUE(spin_until([&] { return calendar_day(calendar) != before; })) << "the picker shows the next month";
    spin_for(100);
    EXPECT_EQ(subtitle_of(born), "(Null)") << "browsing picks nothing";
    EXPECT_FALSE(f.dirty());
    EXPECT_FALSE(f.modified());
    EXPECT_EQ(f.version(0), kInitial);
    ASSERT_TRUE(f.save());
    spin_for(100);
    EXPECT_EQ(f.writes(), "") << "browsing sends nothing";

    // A day picked, then Escape: the cell is NULL again, nothing is marked or sent.
    ASSERT_TRUE(click_real(day_label(calendar, 15)));
    const std::string picked = calendar_day(calendar);
    ASSERT_TRUE(spin_until([&] { return f.dirty(); }));
    EXPECT_EQ(subtitle_of(born), "");
    EXPECT_EQ(f.cell_text(0, 1), picked) << "the grid shows the day picked at once";
    send_real_key(born, GDK_KEY_Escape);
    EXPECT_TRUE(spin_until([&] { return !f.dirty(); }));
    EXPECT_FALSE(f.modified());
    EXPECT_EQ(subtitle_of(born), "(Null)");
    EXPECT_EQ(f.cell_text(0, 1), "(Null)");
    EXPECT_EQ(f.version(0), kInitial);

    // A switch turned, then Escape: off again.
    GtkWidget* toggle = find_widget(ok, [](GtkWidget* w) { return GTK_IS_SWITCH(w); });
    ASSERT_TRUE(toggle);
    ASSERT_TRUE(click_real(toggle));
    ASSERT_TRUE(spin_until([&] { return f.dirty(); }));
    EXPECT_EQ(f.cell_text(0, 2), "true");
    send_real_key(toggle, GDK_KEY_Escape);
    EXPECT_TRUE(spin_until([&] { return !f.dirty(); }));
    EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(toggle)));
    EXPECT_EQ(f.cell_text(0, 2), "false");
    ASSERT_TRUE(f.save());
    spin_for(100);
    EXPECT_EQ(f.writes(), "") << "what Escape took back sends nothing";

    // The day picked again, saved: the date alone is sent.
    ASSERT_TRUE(click_real(day_label(calendar, 15)));
    ASSERT_TRUE(spin_until([&] { return f.dirty(); }));
    ASSERT_TRUE(f.save());
    ASSERT_TRUE(spin_until([&] { return !f.dirty(); }, 10000)) << f.wait_note();
    EXPECT_EQ(f.db.exec("SELECT born::text || ',' || ok::text FROM " + f.table), picked + ",false");
    auto writes = f.log->writes(f.table);
    ASSERT_EQ(writes.size(), 1u) << f.writes();
    EXPECT_EQ(writes[0].find("\"ok\""), std::string::npos) << writes[0];
}

// After Discard, Refresh or Save the text viewer shows what its row holds, and what is typed into it
// reaches that row: a NULL cell typed into and discarded shows NULL again and takes the next typing;
// a row changed elsewhere shows the change after Refresh and takes typing at its end.
TEST(RowsLandEqual, TheTextViewerShowsTheRowAfterDiscardRefreshAndSaveAndTypingThereReachesIt) {
    Typed f("CREATE TABLE %t (id int PRIMARY KEY, t text);"
            "INSERT INTO %t VALUES (1, NULL);",
            "cache");
    f.reload();
    auto* viewer = show_text_viewer(f);
    ASSERT_TRUE(viewer);
    f.edit(0, 1, nullptr, false);
    EXPECT_EQ(viewer_text(viewer), "(Null)");
    ASSERT_NO_FATAL_FAILURE(type_into(viewer, "xyz"));
    EXPECT_TRUE(spin_until([&] { return viewer_text(viewer) == "xyz"; })) << viewer_text(viewer);
    EXPECT_EQ(f.cell_text(0, 1), "xyz");
    EXPECT_TRUE(f.dirty());

    GtkWidget* discard = find_widget(GTK_WIDGET(f.view->gridview), [](GtkWidget* w) {
        return GTK_IS_BUTTON(w) && g_strcmp0(gtk_widget_get_tooltip_text(w), "Discard changes") == 0;
    });
    ASSERT_TRUE(discard);
    int loads = f.loads;
    g_signal_emit_by_name(discard, "clicked");
    ASSERT_TRUE(grid::answer(2));
    ASSERT_TRUE(spin_until([&] { return f.loads > loads && f.shown() == f.rows(); }, 20000));
    EXPECT_EQ(f.cell_text(0, 1), "(Null)");
    EXPECT_TRUE(spin_until([&] { return viewer_text(viewer) == "(Null)"; })) << "after Discard: " << viewer_text(viewer);
    EXPECT_FALSE(f.dirty());

    ASSERT_NO_FATAL_FAILURE(type_into(viewer, "!"));
    EXPECT_TRUE(spin_until([&] { return viewer_text(viewer) == "!"; })) << viewer_text(viewer);
    EXPECT_EQ(f.cell_text(0, 1), "!");
    EXPECT_TRUE(f.modified());
    ASSERT_TRUE(f.save());
    ASSERT_TRUE(spin_until([&] { return !f.dirty(); }, 10000)) << f.wait_note();
    EXPECT_EQ(f.db.exec("SELECT coalesce(t, '<null>') FROM " + f.table), "!");
    EXPECT_EQ(viewer_text(viewer), "!") << "after Save";

    f.db.exec("UPDATE " + f.table + " SET t = 'outside'");
    loads = f.loads;
    corvane_interface_data_grid_data_grid_view_page_refresh_clicked_handler(f.view->gridview);
    ASSERT_TRUE(spin_until([&] { return f.loads > loads && f.shown() == f.rows(); }, 20000));
    EXPECT_TRUE(spin_until([&] { return viewer_text(viewer) == "outside"; })) << "after Refresh: " << viewer_text(viewer);
    ASSERT_NO_FATAL_FAILURE(type_into(viewer, "?"));
    EXPECT_EQ(f.cell_text(0, 1), "outside?");
    ASSERT_TRUE(f.save());
    ASSERT_TRUE(spin_until([&] { return !f.dirty(); }, 10000)) << f.wait_note();
    EXPECT_EQ(f.db.exec("SELECT t FROM " + f.table), "outside?");
}
