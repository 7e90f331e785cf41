// The column-list dialogs over a table and a connection of the test server: what they show of the
// caller's text, and what OK and Cancel leave in the caller's entry.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <string>
#include <vector>

#include "Interface/Dialogs/common_columns_dialog_private.hpp"
#include "Interface/Dialogs/postgres_columns_dialog.hpp"
#include "Interface/Dialogs/selectable_columns_dialog.hpp"
#include "Interface/Dialogs/type_values_dialog.hpp"
#include "Interface/DataGrid/igridable.hpp"
#include "Providers/Contracts/table_model.hpp"
#include "tests/Interface/Objects/Table/table_page_support.hpp"

using namespace corvane;
using namespace corvane::test;
namespace cd = corvane::ui::columns_dialog;

namespace {

using Dialog = CorvaneInterfaceDialogsCommonColumnsDialog;

// Drives the three column-list dialogs over a real table and checks two things: the rows built
// from the text of the caller's entry, and the text that OK or Cancel leaves there. A test puts
// text in the fixture's entry, creates a dialog on that entry, loads it, compares the row model
// through rows_of, edits through the grid with cell, and ends with press. Loading has to come
// before reading rows, and the window has to be presented before cell is used, because cell waits
// for a mapped widget. Later dialogs in a test start from the text the earlier one wrote.
struct DialogFixture {
    // Members are built in this order and released in reverse, so the database exists before the
    // connection that takes its name, and the connection is released before the database object.
    ScratchDb db{"cd"};
    Ref<Conn> conn = open_connection(db.name());
    Ref<GtkWidget> entry = retain(gtk_entry_new());
    Ref<MetaTable> table;

    DialogFixture() {
        // A new GTK widget starts with a floating reference that a container would normally take
        // over. The fixture puts the entry in no container, so it sinks the reference itself.
        g_object_ref_sink(entry.get());
        // The column order matters, since the selectable dialog lists and writes in it. "x,y"
        // holds the list separator and so needs quotes in the text; "My Col" holds a blank and a
        // capital.
        db.exec("CREATE TABLE t (a int, \"x,y\" text, b text, \"My Col\" text)");
        table = catalog_table(conn.get(), db.name(), "t");
    }
    ~DialogFixture() {
        // Closes dialogs that a failed assertion left open, so that they are not counted by a
        // later test's check for visible windows. This runs before the members are released, while
        // the entry and the connection still exist.
        for (GtkWindow* w : visible_windows(CORVANE_INTERFACE_DIALOGS_TYPE_COMMON_COLUMNS_DIALOG)) gtk_window_destroy(w);
        spin_for(10);
    }
    void set(const std::string& text) { gtk_editable_set_text(GTK_EDITABLE(entry.get()), text.c_str()); }
    std::string text() const { return gtk_editable_get_text(GTK_EDITABLE(entry.get())); }
};

// The rows of a dialog as "value|value|...".
std::vector<std::string> rows_of(Dialog* dialog, gint columns) {
    std::vector<std::string> out;
    // The rows come from the model and not from the widgets, so this also works before the window
    // is presented.
    GListModel* rows = G_LIST_MODEL(cd::rows(dialog));
    for (guint i = 0; i < g_list_model_get_n_items(rows); i++) {
        // g_list_model_get_item hands over a reference, which adopt takes, so nothing has to be
        // released by hand.
        auto row = adopt(static_cast<CorvaneProvidersContractsRowModel*>(g_list_model_get_item(rows, i)));
        std::string line;
        for (gint c = 0; c < columns; c++) {
            // Empty cells still get their separator, so a position can be counted:
            // "a||||int4_ops||" is seven cells, with int4_ops at index 4.
            if (c) line += "|";
            line += cd::text_at(row.get(), c);
        }
        out.push_back(line);
    }
    return out;
}

void press(Dialog* dialog, const char* label) {
    GtkWidget* button = find_button(GTK_WIDGET(dialog), label);
    // A failed assertion here returns from this helper alone; the calling test carries on with the
    // dialog still open.
    ASSERT_TRUE(button) << label;
    g_signal_emit_by_name(button, "clicked");
    spin_for(10);
}

// The cell widget of column `index` that shows the row at `position` (once the grid has bound it).
GtkWidget* cell(Dialog* dialog, guint position, gint index) {
    // Holding this reference while searching keeps the row alive, so the pointer comparison below
    // cannot match another object at a reused address.
    auto row = adopt(g_list_model_get_item(G_LIST_MODEL(cd::rows(dialog)), position));
    GtkWidget* found = nullptr;
    // The grid creates and binds its cells while the main loop runs, so the search is repeated
    // until one matches. If none does before the wait ends, the result is null.
    spin_until([&] {
        // A cell is recognised by the row pointer and column index stored on it as object data.
        // The mapped test leaves out widgets that still carry such data but are not on screen.
        found = find_widget(GTK_WIDGET(dialog), [&](GtkWidget* w) {
            return g_object_get_data(G_OBJECT(w), "COLUMN.ROW") == row.get() &&
                   GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), "COLUMN.INDEX")) == index && gtk_widget_get_mapped(w);
        });
        return found != nullptr;
    });
    return found;
}

}  // namespace

TEST(ColumnsDialogs, SelectableTicksTheNamedColumnsAndWritesThemInTableOrder) {
    DialogFixture f;
    // The names stand in the opposite order to the table, so the later check shows which of the
    // two orders is written.
    f.set("\"x,y\", a");
    auto* dialog = corvane_interface_dialogs_selectable_columns_dialog_new(f.entry.get(), "Columns");
    auto* base = CORVANE_INTERFACE_DIALOGS_COMMON_COLUMNS_DIALOG(dialog);
    corvane_interface_dialogs_selectable_columns_dialog_load_with_table(dialog, f.table.get());
    gtk_window_present(GTK_WINDOW(dialog));
    // Column 0 is the tick as text and column 1 the name. The quoted "x,y" ticks one column;
    // splitting inside the quotes would have looked for x and y.
    EXPECT_EQ(rows_of(base, 2), (std::vector<std::string>{"true|a", "true|x,y", "false|b", "false|My Col"}));
    EXPECT_FALSE(gtk_widget_get_visible(cd::button_append(base)));
    EXPECT_TRUE(gtk_check_button_get_active(GTK_CHECK_BUTTON(cell(base, 1, 0))));
    EXPECT_FALSE(gtk_check_button_get_active(GTK_CHECK_BUTTON(cell(base, 2, 0))));
    // Ticking a box through the grid reaches the row.
    gtk_check_button_set_active(GTK_CHECK_BUTTON(cell(base, 3, 0)), TRUE);
    press(base, "OK");
    // Table order replaces the typed order. Only the name with a comma is quoted; the blank inside
    // My Col needs no quotes in this plain list.
    EXPECT_EQ(f.text(), "a,\"x,y\",My Col");
    EXPECT_TRUE(visible_windows(CORVANE_INTERFACE_DIALOGS_TYPE_COMMON_COLUMNS_DIALOG).empty());

    // Reopened on what it wrote, it ticks the same columns; unticking all writes the empty text.
    dialog = corvane_interface_dialogs_selectable_columns_dialog_new(f.entry.get(), "Columns");
    base = CORVANE_INTERFACE_DIALOGS_COMMON_COLUMNS_DIALOG(dialog);
    corvane_interface_dialogs_selectable_columns_dialog_load_with_table(dialog, f.table.get());
    gtk_window_present(GTK_WINDOW(dialog));
    EXPECT_EQ(rows_of(base, 2), (std::vector<std::string>{"true|a", "true|x,y", "false|b", "true|My Col"}));
    // Unticks the three ticked rows, leaving b as it was, so that Cancel has real changes to drop.
    for (guint i : {0u, 1u, 3u}) gtk_check_button_set_active(GTK_CHECK_BUTTON(cell(base, i, 0)), FALSE);
    press(base, "Cancel");
    EXPECT_EQ(f.text(), "a,\"x,y\",My Col") << "Cancel leaves the entry alone";

    dialog = corvane_interface_dialogs_selectable_columns_dialog_new(f.entry.get(), "Columns");
    base = CORVANE_INTERFACE_DIALOGS_COMMON_COLUMNS_DIALOG(dialog);
    corvane_interface_dialogs_selectable_columns_dialog_load_with_table(dialog, f.table.get());
    gtk_window_present(GTK_WINDOW(dialog));
    for (guint i : {0u, 1u, 3u}) gtk_check_button_set_active(GTK_CHECK_BUTTON(cell(base, i, 0)), FALSE);
    press(base, "OK");
    EXPECT_EQ(f.text(), "");
}

TEST(ColumnsDialogs, SelectableFromAQueryAndFromAFailingOne) {
    DialogFixture f;
    // y is not named here, so its row must come up unticked.
    f.set("b, x");
    auto* dialog = corvane_interface_dialogs_selectable_columns_dialog_new(f.entry.get(), "Columns");
    auto* base = CORVANE_INTERFACE_DIALOGS_COMMON_COLUMNS_DIALOG(dialog);
    bool done = false;
    // The number after the query is the zero-based result column that holds the names: 1 picks n
    // and skips the constant 1.
    corvane_interface_dialogs_selectable_columns_dialog_load_with_sql(
        dialog, f.conn.get(), "SELECT 1, n FROM (VALUES ('x'), ('b'), ('y')) v(n)", 1,
        [](GObject* src, GAsyncResult* res, gpointer d) {
            corvane_interface_dialogs_selectable_columns_dialog_load_with_sql_finish(CORVANE_INTERFACE_DIALOGS_SELECTABLE_COLUMNS_DIALOG(src), res);
            *static_cast<bool*>(d) = true;
        }, &done);
    // The rows arrive asynchronously, so the model may be read only after the callback has set the
    // flag.
    ASSERT_TRUE(spin_until([&] { return done; }, 30000));
    EXPECT_EQ(rows_of(base, 2), (std::vector<std::string>{"true|x", "true|b", "false|y"}));
    press(base, "OK");
    // The rows keep the order of the query, x before b, and the text follows them although the
    // entry said "b, x".
    EXPECT_EQ(f.text(), "x,b");

    dialog = corvane_interface_dialogs_selectable_columns_dialog_new(f.entry.get(), "Columns");
    base = CORVANE_INTERFACE_DIALOGS_COMMON_COLUMNS_DIALOG(dialog);
    done = false;
    // The relation does not exist, so the query fails. The callback must still be called, or the
    // wait below would run out, and the dialog must stay usable with no rows.
    corvane_interface_dialogs_selectable_columns_dialog_load_with_sql(
        dialog, f.conn.get(), "SELECT nothing FROM nowhere", 0,
        [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; }, &done);
    ASSERT_TRUE(spin_until([&] { return done; }, 30000));
    EXPECT_TRUE(rows_of(base, 2).empty());
    press(base, "Cancel");
    EXPECT_EQ(f.text(), "x,b");
}

TEST(ColumnsDialogs, TypeValuesReadAndWriteEscapedLiterals) {
    DialogFixture f;
    f.set("'small', 'it''s'");
    auto* dialog = corvane_interface_dialogs_typevalues_dialog_new(f.entry.get(), "Values");
    auto* base = CORVANE_INTERFACE_DIALOGS_COMMON_COLUMNS_DIALOG(dialog);
    corvane_interface_dialogs_common_columns_dialog_initialize(base, f.conn.get());
    gtk_window_present(GTK_WINDOW(dialog));
    // The outer quotes are gone and the doubled quote is one character: the rows hold values, not
    // literals.
    EXPECT_EQ(rows_of(base, 1), (std::vector<std::string>{"small", "it's"}));
    EXPECT_TRUE(gtk_widget_get_visible(cd::button_append(base)));
    press(base, "OK");
    EXPECT_EQ(f.text(), "'small', 'it''s'");
    // The server reads the text back as the same two values.
    EXPECT_EQ(f.db.exec("SELECT string_agg(v, '|') FROM unnest(ARRAY[" + f.text() + "]) v"), "small|it's");

    // A typed value with a quote and a backslash, an appended row and a removed one.
    dialog = corvane_interface_dialogs_typevalues_dialog_new(f.entry.get(), "Values");
    base = CORVANE_INTERFACE_DIALOGS_COMMON_COLUMNS_DIALOG(dialog);
    corvane_interface_dialogs_common_columns_dialog_initialize(base, f.conn.get());
    gtk_window_present(GTK_WINDOW(dialog));
    g_signal_emit_by_name(cd::button_append(base), "clicked");
    // The new row follows the two existing ones, so it is at position 2. The typed text ends in a
    // backslash and the letter n, not a line break, and has blanks around it that the row must not
    // keep.
    gtk_editable_set_text(GTK_EDITABLE(cell(base, 2, 0)), "  o'k\\n  ");
    GtkMultiSelection* selection = nullptr;
    // Reading an object property this way returns a new reference, which is released after the
    // selection is made.
    g_object_get(dialog, "model-selection", &selection, nullptr);
    // TRUE clears any other selection first, so Remove takes out the row "small" and nothing else.
    gtk_selection_model_select_item(GTK_SELECTION_MODEL(selection), 0, TRUE);
    g_object_unref(selection);
    g_signal_emit_by_name(cd::button_remove(base), "clicked");
    EXPECT_EQ(rows_of(base, 1), (std::vector<std::string>{"it's", "o'k\\n"}));
    press(base, "OK");
    // The quote is doubled in both values. The one with a backslash also has that doubled and gets
    // the E prefix, under which the server reads two backslashes as one; the other stays a plain
    // literal.
    EXPECT_EQ(f.text(), "'it''s', E'o''k\\\\n'");
    EXPECT_EQ(f.db.exec("SELECT string_agg(v, '|') FROM unnest(ARRAY[" + f.text() + "]) v"), "it's|o'k\\n");

    // An empty text opens with one empty row; OK on it writes the empty text; Cancel writes nothing.
    f.set("");
    dialog = corvane_interface_dialogs_typevalues_dialog_new(f.entry.get(), "Values");
    base = CORVANE_INTERFACE_DIALOGS_COMMON_COLUMNS_DIALOG(dialog);
    corvane_interface_dialogs_common_columns_dialog_initialize(base, f.conn.get());
    EXPECT_EQ(rows_of(base, 1), (std::vector<std::string>{""}));
    gtk_window_present(GTK_WINDOW(dialog));
    gtk_editable_set_text(GTK_EDITABLE(cell(base, 0, 0)), "never");
    press(base, "Cancel");
    EXPECT_EQ(f.text(), "");
}

TEST(ColumnsDialogs, ElementListShowsItsPartsAndWritesThemBack) {
    DialogFixture f;
    f.set("\"My Col\" COLLATE \"C\" DESC NULLS LAST, lower(b), a int4_ops");
    auto* dialog = corvane_interface_dialogs_postgres_columns_dialog_new(f.entry.get(), "Columns", FALSE);
    auto* base = CORVANE_INTERFACE_DIALOGS_COMMON_COLUMNS_DIALOG(dialog);
    corvane_interface_dialogs_common_columns_dialog_initialize(base, f.conn.get());
    corvane_interface_dialogs_postgres_columns_dialog_load_table(dialog, f.table.get());
    gtk_window_present(GTK_WINDOW(dialog));
    // The seven cells are name, collation schema, collation, operator schema, operator class,
    // order and nulls. The expression lower(b) fills the name cell as a whole.
    EXPECT_EQ(rows_of(base, 7), (std::vector<std::string>{"My Col||C|||DESC|LAST", "lower(b)||||||", "a||||int4_ops||"}));

    // Once the lists have come from the server, the cells show the parts.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    auto shown = [&](guint row, gint index) {
        // A combo box without a matching item has a null active id, from which a std::string must
        // not be built.
        const char* id = gtk_combo_box_get_active_id(GTK_COMBO_BOX(cell(base, row, index)));
        return std::string(id ? id : "(none)");
    };
    // The operator classes come from the server after loading, so this wait has to precede the
    // other checks of shown values.
    ASSERT_TRUE(spin_until([&] { return shown(2, 4) == "int4_ops"; }, 30000));
    EXPECT_EQ(shown(0, 0), "My Col");
    EXPECT_EQ(shown(0, 2), "C");
    EXPECT_EQ(shown(0, 5), "DESC");
    EXPECT_EQ(shown(0, 6), "LAST");
    EXPECT_EQ(shown(1, 0), "lower(b)");
    // A pick from a list is stored in the row.
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(cell(base, 0, 5)), "ASC");
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(cell(base, 1, 5)), "DESC");
    G_GNUC_END_IGNORE_DEPRECATIONS
    press(base, "OK");
    // The picked ASC replaces DESC while NULLS LAST stays. Column names and the operator class go
    // back quoted, even the bare a and int4_ops; the expression is not quoted, as that would turn
    // it into a column name.
    EXPECT_EQ(f.text(), "\"My Col\" COLLATE \"C\" ASC NULLS LAST, lower(b) DESC, \"a\" \"int4_ops\"");
    // The text is an index definition the server takes.
    f.db.exec("CREATE INDEX ix ON t (" + f.text() + ")");
    // The server leaves out what is its default: ASC with NULLS LAST, and int4_ops for an int
    // column. COLLATE "C" remains because it differs from the column's own collation.
    EXPECT_EQ(f.db.exec("SELECT pg_get_indexdef('ix'::regclass)"),
              "CREATE INDEX ix ON public.t USING btree (\"My Col\" COLLATE \"C\", lower(b) DESC, a)");

    // Cancel leaves the entry alone.
    std::string before = f.text();
    dialog = corvane_interface_dialogs_postgres_columns_dialog_new(f.entry.get(), "Columns", FALSE);
    base = CORVANE_INTERFACE_DIALOGS_COMMON_COLUMNS_DIALOG(dialog);
    corvane_interface_dialogs_common_columns_dialog_initialize(base, f.conn.get());
    corvane_interface_dialogs_postgres_columns_dialog_load_table(dialog, f.table.get());
    gtk_window_present(GTK_WINDOW(dialog));
    // The extra row gives Cancel a change to discard.
    g_signal_emit_by_name(cd::button_append(base), "clicked");
    press(base, "Cancel");
    EXPECT_EQ(f.text(), before);
}

TEST(ColumnsDialogs, PartitionKeysHideTheOrders) {
    DialogFixture f;
    f.set("a , b ");
    auto* dialog = corvane_interface_dialogs_postgres_columns_dialog_new(f.entry.get(), "Columns", TRUE);
    auto* base = CORVANE_INTERFACE_DIALOGS_COMMON_COLUMNS_DIALOG(dialog);
    corvane_interface_dialogs_common_columns_dialog_initialize(base, f.conn.get());
    corvane_interface_dialogs_postgres_columns_dialog_load_table(dialog, f.table.get());
    gtk_window_present(GTK_WINDOW(dialog));
    GListModel* columns = gtk_column_view_get_columns(
        corvane_interface_data_grid_igridable_get_grid(CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(dialog)));
    // For partition keys the two order columns are hidden, not removed, so the column indexes are
    // the same in both modes.
    ASSERT_EQ(g_list_model_get_n_items(columns), 7u);
    std::vector<bool> visible;
    for (guint i = 0; i < 7; i++) {
        auto column = adopt(static_cast<GtkColumnViewColumn*>(g_list_model_get_item(columns, i)));
        visible.push_back(gtk_column_view_column_get_visible(column.get()));
    }
    EXPECT_EQ(visible, (std::vector<bool>{true, true, true, true, true, false, false}));
    EXPECT_EQ(rows_of(base, 7), (std::vector<std::string>{"a||||||", "b||||||"}));
    press(base, "OK");
    // The blanks before the comma and at the end are not part of the names.
    EXPECT_EQ(f.text(), "\"a\", \"b\"");

    // An empty text gives one empty row, and OK writes the empty text.
    dialog = corvane_interface_dialogs_postgres_columns_dialog_new(f.entry.get(), "Columns", TRUE);
    base = CORVANE_INTERFACE_DIALOGS_COMMON_COLUMNS_DIALOG(dialog);
    // The entry is emptied after the dialog was created and before the table is loaded, so the
    // rows must come from the text as it stands at loading.
    f.set("");
    corvane_interface_dialogs_postgres_columns_dialog_load_table(dialog, f.table.get());
    EXPECT_EQ(rows_of(base, 7), (std::vector<std::string>{"||||||"}));
    gtk_window_present(GTK_WINDOW(dialog));
    // The one row has no name, so it adds nothing to the text, not even a pair of quotes.
    press(base, "OK");
    EXPECT_EQ(f.text(), "");
}
