// A cell holds what the user typed or copied, and the grid acts on the rows the user picked, as a new
// user tries it on the table-content browser: Delete after a save, a row copied and pasted back, a
// paste and a clone on a table whose identity and generated columns the server fills, moments typed
// without a zone in sessions of other zones, and NULLs in sorted columns. What reached the server is
// read in its statement log and with the test's own queries.
#include "tests/Interface/Objects/Content/typed_content_support.hpp"

#include <set>

#include "Providers/Contracts/value_null.hpp"
#include "tests/Interface/DataGrid/grid_test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

GtkMultiSelection* selection_of(Typed& f) {
    GtkMultiSelection* selection = nullptr;
    g_object_get(f.view->gridview, "selection", &selection, nullptr);
    if (selection) g_object_unref(selection);  // the grid keeps it
    return selection;
}

std::vector<guint> selected(Typed& f) {
    std::vector<guint> out;
    GtkSelectionModel* model = GTK_SELECTION_MODEL(selection_of(f));
    for (guint i = 0, n = g_list_model_get_n_items(G_LIST_MODEL(model)); i < n; ++i)
        if (gtk_selection_model_is_selected(model, i)) out.push_back(i);
    return out;
}

void select_only(Typed& f, std::initializer_list<guint> positions) { f.select_only(positions); }

void run(Typed& f, const char* action) { f.run(action); }

std::string clipboard_of(Typed& f) { return f.clipboard_text(); }

// The grid's Paste, waited for.
void paste(Typed& f) { ASSERT_TRUE(f.paste()); }

// The SET part of an UPDATE statement.
std::string set_part(const std::string& update) {
    size_t set = update.find(" SET "), where = update.find(" WHERE ");
    return set == std::string::npos ? "" : update.substr(set, where == std::string::npos ? std::string::npos : where - set);
}

// The open question's heading (none: "").
std::string question(Typed& f) {
    spin_until([&] { return !f.notes().empty(); }, 5000);
    auto notes = f.notes();
    return notes.empty() ? "" : str_or(adw_message_dialog_get_heading(notes.back()));
}

}  // namespace

// Live mode, the grid sorted by id, newest first: Append, an id typed, Save. The saved row moves to
// its place in the order and stays the row picked, so Delete takes that row alone and Save deletes one
// row of the table. Delete of several rows asks first, naming how many: Cancel keeps them, Delete
// takes exactly those.
TEST(CellsHoldWhatWasTyped, DeleteAfterASavedAppendTakesThePickedRowAndAsksBeforeSeveral) {
    Typed f("CREATE TABLE %t (id int PRIMARY KEY, name text);"
            "INSERT INTO %t SELECT g, 'row ' || g FROM generate_series(1, 8) g;",
            "live");
    f.reload();
    ASSERT_EQ(f.rows(), 8u);
    GtkWidget* append = find_widget(GTK_WIDGET(f.view->gridview), [](GtkWidget* w) {
        return GTK_IS_BUTTON(w) && g_strcmp0(gtk_widget_get_tooltip_text(w), "Append row") == 0;
    });
    GtkWidget* save = find_widget(GTK_WIDGET(f.view->gridview), [](GtkWidget* w) {
        return GTK_IS_BUTTON(w) && g_strcmp0(gtk_widget_get_tooltip_text(w), "Save changes") == 0;
    });
    GtkWidget* remove = find_widget(GTK_WIDGET(f.view->gridview), [](GtkWidget* w) {
        return GTK_IS_BUTTON(w) && g_strcmp0(gtk_widget_get_tooltip_text(w), "Delete row") == 0;
    });
    ASSERT_TRUE(append && save && remove);
    GtkColumnView* grid = corvane_interface_data_grid_igridable_get_grid(CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(f.view->gridview));
    auto id = adopt(static_cast<GtkColumnViewColumn*>(g_list_model_get_item(gtk_column_view_get_columns(grid), 0)));
    gtk_column_view_sort_by_column(grid, id.get(), GTK_SORT_DESCENDING);
    g_signal_emit_by_name(append, "clicked");
    ASSERT_EQ(f.rows(), 9u);
    select_only(f, {8});  // the new row, shown last
    f.edit(8, 0, "9");
    g_signal_emit_by_name(save, "clicked");
    ASSERT_TRUE(spin_until([&] { return f.db.exec("SELECT count(*) FROM " + f.table) == "9" && !f.dirty(); }, 10000)) << f.wait_note();
    spin_for(100);
    EXPECT_EQ(selected(f), std::vector<guint>{0}) << "the saved row, shown first now, stays the one picked";

    g_signal_emit_by_name(remove, "clicked");
    spin_for(100);
    EXPECT_TRUE(f.notes().empty()) << "one row goes without a question";
    EXPECT_EQ(f.rows(), 8u);
    g_signal_emit_by_name(save, "clicked");
    ASSERT_TRUE(spin_until([&] { return !f.dirty(); }, 10000)) << f.wait_note();
    EXPECT_EQ(f.db.exec("SELECT count(*) FROM " + f.table), "8");
    EXPECT_EQ(f.db.exec("SELECT count(*) FROM " + f.table + " WHERE id = 9"), "0");

    // Two rows (ids 7 and 4): the question names them, Cancel keeps them.
    select_only(f, {1, 4});
    g_signal_emit_by_name(remove, "clicked");
    EXPECT_EQ(question(f), "Delete 2 rows?");
    ASSERT_TRUE(grid::answer(0));
    spin_for(100);
    EXPECT_EQ(f.rows(), 8u);
    EXPECT_FALSE(f.dirty());
    // Delete takes those two, whatever is selected when the answer comes.
    g_signal_emit_by_name(remove, "clicked");
    EXPECT_EQ(question(f), "Delete 2 rows?");
    select_only(f, {0, 1, 2, 3, 4, 5, 6, 7});
    ASSERT_TRUE(grid::answer(1));
    ASSERT_TRUE(spin_until([&] { return f.rows() == 6u; }, 5000));
    g_signal_emit_by_name(save, "clicked");
    ASSERT_TRUE(spin_until([&] { return !f.dirty(); }, 10000)) << f.wait_note();
    EXPECT_EQ(f.db.exec("SELECT string_agg(id::text, ',' ORDER BY id) FROM " + f.table), "1,2,3,5,6,8");
}

// A row holding NULL in a text, a number and a date column and an empty text, copied and pasted back
// onto itself, changes nothing and sends nothing; so does a whole page copied and pasted back.
TEST(CellsHoldWhatWasTyped, ARowOfNullsAndEmptyTextsPastedOntoItselfSendsNothing) {
    Typed f("CREATE TABLE %t (id int PRIMARY KEY, t text, n int, d date, e text, ts timestamptz, f float8);"
            "INSERT INTO %t VALUES (1, NULL, NULL, NULL, '', '2024-03-07 09:00:00.5+01', NULL),"
            " (2, 'x', 5, '2024-01-02', 'y', NULL, 1.25);",
            "cache");
    f.reload();
    const std::string before = f.db.exec("SELECT string_agg(t::text, '|' ORDER BY id) FROM " + f.table + " t");
    for (std::initializer_list<guint> rows : {std::initializer_list<guint>{0}, std::initializer_list<guint>{0, 1}}) {
        SCOPED_TRACE(rows.size());
        select_only(f, rows);
        run(f, "copy_rows");
        EXPECT_NE(clipboard_of(f), "");
        paste(f);
        EXPECT_EQ(f.notes().size(), 0u) << f.wait_note();
        f.close_notes();
        EXPECT_EQ(f.version(0), CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INITIAL);
        EXPECT_EQ(f.version(1), CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INITIAL);
        EXPECT_EQ(f.cell_text(0, 1), "(Null)");
        EXPECT_EQ(f.cell_text(0, 4), "");
        ASSERT_TRUE(f.save());
        spin_for(100);
        EXPECT_EQ(f.writes(), "");
        EXPECT_EQ(f.db.exec("SELECT string_agg(t::text, '|' ORDER BY id) FROM " + f.table + " t"), before);
    }
}

// A row copied onto another row of a table whose id is an identity GENERATED ALWAYS and with a stored
// generated column: the grid shows the pasted values at once, and the save sets only the cells whose
// value changed, never the identity or the generated column.
TEST(CellsHoldWhatWasTyped, APasteOntoARowSendsOnlyTheCellsItChangedAndShowsThemAtOnce) {
    Typed f("CREATE TABLE %t (id int GENERATED ALWAYS AS IDENTITY PRIMARY KEY, name text, n int, note text,"
            " g int GENERATED ALWAYS AS (n * 2) STORED);"
            "INSERT INTO %t (name, n, note) VALUES ('Ada', 5, 'same'), ('Edsger', 7, 'same');",
            "cache");
    f.reload();
    ASSERT_EQ(f.rows(), 2u);
    select_only(f, {0});
    run(f, "copy_rows");
    EXPECT_EQ(clipboard_of(f), "1\tAda\t5\tsame\t10");
    select_only(f, {1});
    paste(f);
    EXPECT_EQ(f.notes().size(), 0u) << f.wait_note();
    EXPECT_EQ(f.cell_text(1, 1), "Ada") << "shown at once";
    EXPECT_EQ(f.cell_text(1, 2), "5");
    EXPECT_EQ(f.cell_text(1, 0), "2") << "the identity is the server's";
    EXPECT_EQ(f.cell_text(1, 4), "14") << "the generated column is the server's";
    ASSERT_TRUE(f.save());
    ASSERT_TRUE(spin_until([&] { return !f.dirty(); }, 10000)) << f.wait_note();
    auto writes = f.log->writes(f.table);
    ASSERT_EQ(writes.size(), 1u) << f.writes();
    const std::string set = set_part(writes[0]);
    EXPECT_NE(set.find("\"name\" = 'Ada'"), std::string::npos) << writes[0];
    EXPECT_NE(set.find("\"n\" = 5"), std::string::npos) << writes[0];
    for (const char* untouched : {"\"id\"", "\"g\"", "\"note\""}) EXPECT_EQ(set.find(untouched), std::string::npos) << writes[0];
    EXPECT_EQ(f.db.exec("SELECT string_agg(t::text, '|' ORDER BY id) FROM " + f.table + " t"), "(1,Ada,5,same,10)|(2,Ada,5,same,10)");
    EXPECT_EQ(f.cell_text(1, 4), "10") << "the row as stored";
}

// A clone of such a row saves: the server gives the copy its identity and computes its generated
// column, which the grid shows as left to it until then.
TEST(CellsHoldWhatWasTyped, ACloneLeavesTheIdentityAndTheGeneratedColumnToTheServer) {
    Typed f("CREATE TABLE %t (id int GENERATED ALWAYS AS IDENTITY PRIMARY KEY, name text, n int,"
            " g int GENERATED ALWAYS AS (n * 2) STORED);"
            "INSERT INTO %t (name, n) VALUES ('Ada', 5), ('Edsger', 7);",
            "cache");
    f.reload();
    select_only(f, {0});
    run(f, "clone_row");
    ASSERT_EQ(f.rows(), 3u);
    EXPECT_EQ(f.cell_text(0, 1), "Ada");
    for (gint server : {0, 3}) {
        auto* cell = f.cell(0, server);
        ASSERT_TRUE(cell);
        EXPECT_TRUE(corvane_interface_data_grid_grid_cell_get_placeholder(cell)) << "no value of the grid's in column " << server;
    }
    ASSERT_TRUE(f.save());
    ASSERT_TRUE(spin_until([&] { return !f.dirty(); }, 10000)) << f.wait_note();
    EXPECT_EQ(f.db.exec("SELECT string_agg(t::text, '|' ORDER BY id) FROM " + f.table + " t"), "(1,Ada,5,10)|(2,Edsger,7,14)|(3,Ada,5,10)");
    EXPECT_EQ(f.cell_text(0, 0), "3");
    EXPECT_EQ(f.cell_text(0, 3), "10");
}

// A moment typed without a zone means that wall-clock time in the session's zone, at the date typed:
// a date-only edit of a Berlin winter value to a summer date keeps 09:00 there, and a text typed into
// a NULL cell of a Kolkata session is stored as 10:00 there. The grid shows what was stored.
TEST(CellsHoldWhatWasTyped, AMomentTypedWithoutAZoneIsTheSessionsWallClock) {
    struct Case {
        const char* zone;
        const char* stored;  // the value before, in the session's zone (NULL: none)
        const char* typed;
        const char* expected;
        const char* shown;  // with the offset of the session's zone that day
    };
    const Case cases[] = {
        {"Europe/Berlin", "'2024-03-07 09:00:00.5'", "2024-07-07 09:00:00.5", "2024-07-07 09:00:00.5", "2024-07-07 09:00:00.5+02"},
        {"Asia/Kolkata", "NULL", "2024-06-01 10:00:00", "2024-06-01 10:00:00", "2024-06-01 10:00:00+05:30"},
        {"America/New_York", "'2024-11-04 08:30:00'", "2024-10-04 08:30:00", "2024-10-04 08:30:00", "2024-10-04 08:30:00-04"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        Typed f(std::string("CREATE TABLE %t (id int PRIMARY KEY, ts timestamptz);"
                            "SET TimeZone = '") + c.zone + "'; INSERT INTO %t VALUES (1, " + c.stored + ");"
                            "DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET TimeZone = %L', current_database(), '" + c.zone + "'); END $$;",
                "cache");
        f.reload();
        f.edit(0, 1, c.typed);
        EXPECT_EQ(f.refusal(), "");
        ASSERT_TRUE(f.save());
        ASSERT_TRUE(spin_until([&] { return !f.dirty(); }, 10000)) << f.wait_note();
        const std::string local = std::string("to_char(ts AT TIME ZONE '") + c.zone + "', 'YYYY-MM-DD HH24:MI:SS.FF1')";
        std::string there = f.db.exec("SELECT " + local + " FROM " + f.table);
        if (there.size() > 2 && there.compare(there.size() - 2, 2, ".0") == 0) there.resize(there.size() - 2);
        EXPECT_EQ(there, c.expected) << f.writes();
        EXPECT_EQ(f.cell_text(0, 1), c.shown);
    }
}

// Sorted by a column, by header, each way, the rows holding NULL there stand together at one end,
// in integer, float, text and date columns alike, apart from 0, -0.0 and the empty text.
TEST(CellsHoldWhatWasTyped, NullsSortTogetherInEveryColumnKind) {
    Typed f("CREATE TABLE %t (id int PRIMARY KEY, i bigint, f float8, t text, d date);"
            "INSERT INTO %t VALUES"
            " (1, -10000000000, -1e10, 'b', '2024-01-01'),"
            " (2, NULL, NULL, NULL, NULL),"
            " (3, 0, 0, '', '1999-12-31'),"
            " (4, 5, 1.5, 'a', '2030-05-05'),"
            " (5, NULL, NULL, NULL, NULL),"
            " (6, 0, -0.0, '', '1999-12-31');",
            "cache");
    f.reload();
    GtkColumnView* grid = corvane_interface_data_grid_igridable_get_grid(CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(f.view->gridview));
    struct Case {
        const char* kind;
        gint column;
    };
    const Case cases[] = {{"integer", 1}, {"float", 2}, {"text", 3}, {"date", 4}};
    for (const auto& c : cases) {
        for (GtkSortType direction : {GTK_SORT_ASCENDING, GTK_SORT_DESCENDING}) {
            SCOPED_TRACE(std::string(c.kind) + (direction == GTK_SORT_ASCENDING ? " ascending" : " descending"));
            auto column = adopt(static_cast<GtkColumnViewColumn*>(g_list_model_get_item(gtk_column_view_get_columns(grid), guint(c.column))));
            gtk_column_view_sort_by_column(grid, column.get(), direction);
            GListModel* shown = G_LIST_MODEL(selection_of(f));
            ASSERT_TRUE(spin_until([&] {
                auto first = adopt(static_cast<Row*>(g_list_model_get_item(shown, 0)));
                return first && g_list_model_get_n_items(shown) == 6;
            }, 5000));
            std::string nulls;  // one mark per row shown: N for NULL, v for a value
            for (guint i = 0; i < g_list_model_get_n_items(shown); ++i) {
                auto row = adopt(static_cast<Row*>(g_list_model_get_item(shown, i)));
                auto value = adopt(corvane_providers_contracts_row_model_get_value_at(row.get(), c.column));
                nulls += CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_NULL(value.get()) ? 'N' : 'v';
            }
            EXPECT_EQ(nulls, direction == GTK_SORT_ASCENDING ? "NNvvvv" : "vvvvNN");
        }
    }
}

// A clone of a row of a table whose key the server fills itself (an identity BY DEFAULT, a serial)
// leaves the key to the server, so that the clone saves as a new row: in live mode at once, when the
// clone becomes the row edited, as in cache mode on Save. The clone's key shows as left to the server
// until then; a generated column stays the server's too.
TEST(RowsLandEqual, ACloneOfARowWhoseKeyTheServerFillsSavesAsANewRow) {
    struct Case {
        const char* setup;
        const char* mode;
        const char* stored;
    };
    const Case cases[] = {
        {"CREATE TABLE %t (id int GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, name text, ok boolean NOT NULL DEFAULT false,"
         " twice int GENERATED ALWAYS AS (id * 2) STORED);"
         "INSERT INTO %t (name, ok) VALUES ('Ada', true), ('Edsger', false);",
         "live", "(1,Ada,t,2)|(2,Edsger,f,4)|(3,Ada,t,6)"},
        {"CREATE TABLE %t (id serial PRIMARY KEY, name text, ok boolean NOT NULL DEFAULT false);"
         "INSERT INTO %t (name, ok) VALUES ('Ada', true), ('Edsger', false);",
         "cache", "(1,Ada,t)|(2,Edsger,f)|(3,Ada,t)"},
        {"CREATE TABLE %t (id bigint PRIMARY KEY DEFAULT nextval('%t_seq'), name text, ok boolean NOT NULL DEFAULT false);"
         "INSERT INTO %t (id, name, ok) VALUES (1, 'Ada', true), (2, 'Edsger', false);",
         "cache", "(1,Ada,t)|(2,Edsger,f)|(3,Ada,t)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setup);
        std::string setup = c.setup;
        // The hand-made sequence of the third table starts past its rows.
        if (setup.find("_seq'") != std::string::npos) setup = "CREATE SEQUENCE %t_seq START 3;" + setup;
        Typed f(setup, c.mode);
        f.reload();
        ASSERT_EQ(f.rows(), 2u);
        const bool live = std::string(c.mode) == "live";
        // In live mode the row edited before is left when the clone becomes the row edited: that saves.
        if (live) f.edit(1, 1, nullptr, false);
        select_only(f, {0});
        run(f, "clone_row");
        ASSERT_EQ(f.rows(), 3u);
        EXPECT_EQ(f.cell_text(0, 1), "Ada");
        if (!live) {
            auto* key = f.cell(0, 0);
            ASSERT_TRUE(key);
            EXPECT_TRUE(corvane_interface_data_grid_grid_cell_get_placeholder(key)) << "the key is left to the server";
            ASSERT_TRUE(f.save());
        }
        ASSERT_TRUE(spin_until([&] { return !f.dirty() && f.db.exec("SELECT count(*) FROM " + f.table) == "3"; }, 10000)) << f.wait_note();
        EXPECT_TRUE(f.notes().empty()) << f.wait_note();
        EXPECT_EQ(f.db.exec("SELECT string_agg(t::text, '|' ORDER BY id) FROM " + f.table + " t"), c.stored) << f.writes();
        EXPECT_EQ(f.cell_text(0, 0), "3") << "the clone shows the key the server gave it";
    }
}
