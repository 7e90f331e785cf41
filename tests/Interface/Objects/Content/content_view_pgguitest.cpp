// The table-content browser against the test server: pages, filters, and saving the grid's edits in
// each submit mode, with the failures a user meets.
#include "tests/Interface/Objects/Query/query_view_support.hpp"

#include "Brennic/Helpers/service_helper.hpp"
#include "Interface/Assistants/Import/import_assistant.hpp"
#include "Interface/Assistants/page_lists.hpp"
#include "Interface/DataGrid/grid_cell.hpp"
#include "Interface/DataGrid/istorable.hpp"
#include "Interface/Objects/Content/content_view.hpp"
#include "Providers/Contracts/data_type.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using Content = CorvaneInterfaceObjectsContentView;
using Row = CorvaneProvidersContractsRowModel;

// Changes the user settings that the whole process shares. The fixture therefore calls it before
// it makes the view, and again at its end so that the next test starts from known values.
void set_grid_settings(const char* mode, int limit) {
    auto setting = adopt(corvane_brennic_helpers_service_helper_setting());
    auto* grid = corvane_brennic_contracts_setting_user_setting_get_datagrid(setting.get());
    corvane_brennic_contracts_setting_data_grid_setting_set_submit_mode(grid, mode);
    corvane_brennic_contracts_setting_data_grid_setting_set_records_limit(grid, limit);
}

// Opens one table of a scratch database in a presented content view and turns the view's
// asynchronous calls into calls that wait. `loads` counts the changes of the grid's model, which
// is how tests tell a page that was shown from one that was not. Members die in reverse order, so
// `conn` is released before `db`.
struct ContentFixture {
    ScratchDb db{"c"};
    Ref<Conn> conn;
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    Content* view = nullptr;
    int loads = 0;  // pages shown so far

    ContentFixture(const std::string& setup, const std::string& table, const char* mode = "cache", int limit = 1000) {
        db.exec(setup);
        conn = open_connection(db.name());
        set_grid_settings(mode, limit);
        view = corvane_interface_objects_content_view_new();
        gtk_window_set_default_size(window, 1000, 700);
        gtk_window_set_child(window, GTK_WIDGET(view));
        gtk_window_present(window);
        // Connected before the worksheet is initialized, as that starts the first load and the
        // count must include it.
        g_signal_connect(view->gridview, "notify::model", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer d) { ++*static_cast<int*>(d); }),
                         &loads);
        corvane_interface_contracts_ide_iworksheet_initialize(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(view), G_OBJECT(conn.get()),
                                                            db.name().c_str(), "public", table.c_str(), "");
        // The model can be set before the grid has filled its sorted list, so both the count and
        // the number of rows shown must agree before a test may start.
        EXPECT_TRUE(spin_until([&] { return loads == 1 && shown() == rows(); }, 20000)) << "the first page";
        // The builder lists the columns once the catalogue has been read.
        EXPECT_TRUE(spin_until([&] { return gtk_flow_box_get_child_at_index(view->builder->flowbox_column, 0) != nullptr; }, 20000));
    }
    ~ContentFixture() {
        close_notes();
        // `view` belongs to the window and `loads` to the fixture, so the handler has to go while
        // both still exist. The connection is alive as well, since members are destroyed after
        // this body.
        g_signal_handlers_disconnect_matched(view->gridview, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &loads);
        gtk_window_destroy(window);
        spin_for(20);
        set_grid_settings("live", 1000);
    }

    CorvaneInterfaceDataGridIStorable* storable() const { return CORVANE_INTERFACE_DATA_GRID_ISTORABLE(view->gridview); }
    CorvaneProvidersContractsTableModel* model() const { return corvane_interface_data_grid_istorable_get_model(storable()); }
    // Counts the rows of the model, or 0 while the grid has none. This includes rows appended but
    // not yet saved.
    guint rows() const { return model() ? g_list_model_get_n_items(G_LIST_MODEL(model())) : 0; }
    // Rows the grid shows (its sorted list fills over a few turns of the main loop).
    guint shown() const {
        GtkMultiSelection* selection = nullptr;
        // g_object_get returns a new reference to the selection, which is why it is released
        // below.
        g_object_get(view->gridview, "selection", &selection, nullptr);
        guint n = selection ? g_list_model_get_n_items(G_LIST_MODEL(selection)) : 0;
        if (selection) g_object_unref(selection);
        return n;
    }
    std::string cell(guint row, gint column) const {
        // The model takes the column before the row, the reverse of this helper's arguments. The
        // value is adopted, and a missing value or text gives "".
        auto value = adopt(corvane_providers_contracts_table_model_get_value_at(model(), column, gint(row)));
        CString t(value ? corvane_providers_contracts_value_object_to_string(value.get()) : nullptr);
        return t ? t.get() : "";
    }
    std::string message() const {
        return corvane_interface_contracts_ide_iworksheet_get_message(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(view));
    }
    // The grid and the worksheet each keep a flag for unsaved work. Tests look at both, since a
    // save has to clear the two and a failure has to leave them set.
    bool dirty() const { return corvane_interface_data_grid_istorable_get_data_dirty(storable()); }
    bool modified() const { return corvane_interface_contracts_ide_iworksheet_get_dirty(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(view)); }
    // Callers read `loads` before they start the load and pass that number plus one; read
    // afterwards, it might already include the new page. A failed ASSERT leaves this helper and
    // not the test that called it.
    void wait_shown(int load) { ASSERT_TRUE(spin_until([&] { return loads >= load && shown() == rows(); }, 20000)); }

    // Runs one page query with texts given directly, past the builder's rows. It waits first for
    // the call to finish and then for the page, because the end of the call does not mean that the
    // grid has drawn its rows.
    void load(const char* columns, const char* wheres, const char* orders, int page, int limit) {
        int before = loads;
        bool done = false;
        corvane_interface_objects_content_view_build_content_view(
            view, columns, wheres, orders, page, limit, [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; }, &done);
        ASSERT_TRUE(spin_until([&] { return done; }, 20000));
        wait_shown(before + 1);
    }
    // Applies what the builder's widgets hold now. It does not wait for a new model, so a test
    // that needs one compares the rows afterwards.
    void apply() {
        bool done = false;
        corvane_interface_objects_content_view_apply_sql_changed(
            view, [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; }, &done);
        ASSERT_TRUE(spin_until([&] { return done; }, 20000));
        spin_until([&] { return shown() == rows(); }, 5000);
    }
    // True means that the save came to an end, not that the rows were stored. Tests judge the
    // outcome by dirty(), by the open notes and by what the database holds.
    bool save() {
        bool done = false;
        corvane_interface_objects_worksheet_save(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view),
                                                 [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; }, &done);
        return spin_until([&] { return done; }, 20000);
    }

    Ref<Row> row(guint i) const { return adopt(static_cast<Row*>(g_list_model_get_item(G_LIST_MODEL(model()), i))); }
    // Typing `text` into a cell, as the grid's editor does.
    void type(Row* r, gint column, const char* text) {
        corvane_interface_data_grid_istorable_edit(storable(), r);
        corvane_interface_data_grid_istorable_update(storable(), r, column, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, text);
    }
    // The new row is the last of the model. The returned reference lets a test go on with that row
    // whatever its index becomes.
    Ref<Row> append() {
        corvane_interface_data_grid_istorable_append(storable());
        return row(rows() - 1);
    }

    // The texts (heading and body) of the notes and questions open now.
    std::vector<AdwMessageDialog*> notes() const {
        std::vector<AdwMessageDialog*> out;
        for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG))
            if (w != window) out.push_back(ADW_MESSAGE_DIALOG(w));
        return out;
    }
    // Joins the heading and body of every open note, so an empty result means that none is open.
    // Most expectations print it to show why a save failed.
    std::string note_text() const {
        std::string out;
        for (auto* d : notes()) out += str_or(adw_message_dialog_get_heading(d)) + std::string(" | ") + str_or(adw_message_dialog_get_body(d));
        return out;
    }
    // Waits for the first note but does not fail if none comes. The caller then gets "" and its
    // search for the expected words fails.
    std::string wait_note() const {
        spin_until([&] { return !notes().empty(); }, 10000);
        return note_text();
    }
    void close_notes() {
        // notes() returns a vector of its own, so destroying the dialogs does not disturb the
        // loop.
        for (auto* d : notes()) gtk_window_destroy(GTK_WINDOW(d));
        spin_for(10);
    }
    // Takes the first open question and the button with this label, then lets the main loop run so
    // that the code waiting for the answer can go on.
    void answer(const std::string& label) {
        ASSERT_TRUE(spin_until([&] { return !notes().empty(); }, 10000));
        GtkWidget* button = find_button(GTK_WIDGET(notes().front()), label);
        ASSERT_TRUE(button) << label;
        g_signal_emit_by_name(button, "clicked");
        spin_for(50);
    }
};

// Row g is named 'p' followed by g, which lets a test read off which rows a page holds. The note
// is an explicit NULL, so the column's default does not apply.
const char* kPeople =
    "CREATE TABLE people (id int PRIMARY KEY, name text NOT NULL, note text DEFAULT 'none');"
    "INSERT INTO people SELECT g, 'p' || g, NULL FROM generate_series(1, 25) g;";

}  // namespace

TEST(ContentView, PagesOfTwentyFiveRowsAtLimitTen) {
    ContentFixture f(kPeople, "people", "cache", 10);
    EXPECT_EQ(f.rows(), 10u);
    EXPECT_EQ(corvane_interface_objects_content_view_get_total_rows(f.view), 25);
    EXPECT_EQ(corvane_interface_objects_content_view_get_page_count(f.view), 3);
    // The pager asks for page 3: the rows from offset 20 on, in the order the builder asks for.
    corvane_interface_objects_content_builder_set_limit(f.view->builder, 10);
    f.load("*", "", "\"id\" ASC", 3, 10);
    // Page 3 skips (3 - 1) * 10 = 20 rows and finds 21 to 25, so it is five rows short of a full
    // page.
    EXPECT_EQ(f.rows(), 5u);
    EXPECT_EQ(f.cell(0, 0), "21");
    EXPECT_NE(f.message().find("LIMIT 10 OFFSET 20"), std::string::npos) << f.message();
    EXPECT_EQ(corvane_interface_data_grid_data_grid_view_get_page_active(f.view->gridview), 3);
    // The grid's pager goes through the builder's texts and limit.
    int before = f.loads;
    // Stands for a click on the grid's own pager, which gives a page number and nothing else. Page
    // 2 must come out as offset 10.
    g_signal_emit_by_name(f.view->gridview, "page-request", 2);
    f.wait_shown(before + 1);
    EXPECT_EQ(f.rows(), 10u);
    EXPECT_NE(f.message().find("LIMIT 10 OFFSET 10"), std::string::npos) << f.message();
    // The preview shows the page's query, which the status bar shows with its database.
    CString preview(corvane_interface_editor_code_view_get_text(corvane_interface_objects_content_builder_get_editor(f.view->builder)));
    // The status text is the database name in brackets, a space and the query, so the two can be
    // compared as a whole.
    EXPECT_EQ(f.message(), "[" + f.db.name() + "] " + preview.get());
}

TEST(ContentView, LimitZeroShowsEveryRowOnOnePage) {
    ContentFixture f(kPeople, "people", "cache", 10);
    // The view opened with limit 10, so getting all 25 rows shows that the builder's 0 took over.
    // The query then carries no LIMIT clause at all.
    corvane_interface_objects_content_builder_set_limit(f.view->builder, 0);
    f.apply();
    EXPECT_EQ(f.rows(), 25u);
    EXPECT_EQ(corvane_interface_objects_content_view_get_page_count(f.view), 1);
    EXPECT_EQ(f.message().find("LIMIT"), std::string::npos) << f.message();
}

TEST(ContentView, FilterWithAQuoteOnAColumnNamedOrder) {
    ContentFixture f("CREATE TABLE t (\"Order\" text, n int); INSERT INTO t VALUES ('O''Brien', 1), ('Smith', 2), ('O', 3);", "t");
    EXPECT_EQ(f.rows(), 3u);
    // "+" on the WHERE page: the first column with "=", then the value typed.
    GtkWidget* last = nullptr;
    for (GtkWidget* w = gtk_widget_get_first_child(GTK_WIDGET(f.view->builder->listbox_where)); w; w = gtk_widget_get_next_sibling(w))
        if (GTK_IS_LIST_BOX_ROW(w)) last = gtk_list_box_row_get_child(GTK_LIST_BOX_ROW(w));
    ASSERT_TRUE(last);
    // "+" fills the row that holds it, so the value entry is looked for in the same box right
    // after the click.
    g_signal_emit_by_name(gtk_widget_get_first_child(gtk_widget_get_last_child(last)), "clicked");
    GtkWidget* entry = find_widget(last, [](GtkWidget* w) { return GTK_IS_ENTRY(w); });
    ASSERT_TRUE(entry);
    gtk_editable_set_text(GTK_EDITABLE(entry), "O'Brien");
    g_signal_emit_by_name(f.view->builder->btn_execute, "clicked");
    // The second load is the one Execute started; the first came from opening the table.
    ASSERT_TRUE(spin_until([&] { return f.loads == 2 && f.shown() == f.rows(); }, 20000)) << f.note_text();
    // The name 'O' is there to show that the whole value was compared, and that the text did not
    // end at the apostrophe.
    EXPECT_EQ(f.rows(), 1u);
    EXPECT_EQ(f.cell(0, 1), "1");
    EXPECT_EQ(corvane_interface_objects_content_view_get_total_rows(f.view), 1);
    EXPECT_TRUE(f.notes().empty()) << f.note_text();
}

TEST(ContentView, EditInsertAndDeleteAreSavedInEveryMode) {
    for (const char* mode : {"live", "cache", "transaction"}) {
        SCOPED_TRACE(mode);
        ContentFixture f("CREATE TABLE people (id int PRIMARY KEY, name text NOT NULL, note text DEFAULT 'none');"
                         "INSERT INTO people VALUES (1, 'a', NULL), (2, 'b', 'x'), (3, 'c', 'y');",
                         "people", mode);
        ASSERT_EQ(f.rows(), 3u);
        // Sorting by id fixes which row each index means: 0 is id 1, and 2 is id 3, the one
        // deleted below.
        f.load("*", "", "\"id\"", 1, 1000);
        // Another connection changes a column the user does not touch: it stays as the other left it.
        f.db.exec("UPDATE people SET note = 'other' WHERE id = 1");
        f.type(f.row(0).get(), 1, "a'2");
        auto fresh = f.append();
        // The note of the new row is not typed, so it has to come from the column's default, as
        // "none" in the expected text.
        f.type(fresh.get(), 0, "4");
        f.type(fresh.get(), 1, "d");
        // The appended row went to the end, to index 3, so index 2 still means id 3.
        corvane_interface_data_grid_istorable_delete(f.storable(), 2);
        EXPECT_TRUE(f.modified());
        ASSERT_TRUE(f.save());
        ASSERT_TRUE(spin_until([&] { return !f.dirty(); }, 10000)) << f.note_text();
        EXPECT_TRUE(f.notes().empty()) << f.note_text();
        EXPECT_FALSE(f.modified());
        // Row 1 shows that the UPDATE set the name alone: its note is 'other' from the other
        // connection and not the NULL that the grid had loaded.
        EXPECT_EQ(f.db.exec("SELECT string_agg(id || ':' || name || ':' || coalesce(note, '-'), ',' ORDER BY id) FROM people"),
                  "1:a'2:other,2:b:x,4:d:none");
        // Saved rows are stored rows again: a second save writes nothing more.
        ASSERT_TRUE(f.save());
        // A row still marked for insertion would be sent again here and break the primary key.
        EXPECT_EQ(f.db.exec("SELECT count(*) FROM people"), "3");
        // A later edit of a saved row names it by what was saved.
        f.type(f.row(0).get(), 1, "a3");
        ASSERT_TRUE(f.save());
        ASSERT_TRUE(spin_until([&] { return !f.dirty(); }, 10000)) << f.note_text();
        EXPECT_EQ(f.db.exec("SELECT name FROM people WHERE id = 1"), "a3");
    }
}

TEST(ContentView, ConstraintFailureInCacheModeKeepsEarlierRowsSavedAndTheRestPending) {
    ContentFixture f("CREATE TABLE people (id int PRIMARY KEY, name text);", "people", "cache");
    auto first = f.append();
    f.type(first.get(), 0, "10");
    auto clash = f.append();
    // The second new row has the key of the first, so the first INSERT passes and this one is
    // refused by the server.
    f.type(clash.get(), 0, "10");
    auto third = f.append();
    f.type(third.get(), 0, "11");
    ASSERT_TRUE(f.save());
    std::string note = f.wait_note();
    EXPECT_NE(note.find("Failed to save data"), std::string::npos) << note;
    // The note counts from 1, so "row 2" is the row called `clash` here.
    EXPECT_NE(note.find("row 2"), std::string::npos) << note;
    f.close_notes();
    EXPECT_EQ(f.db.exec("SELECT string_agg(id::text, ',' ORDER BY id) FROM people"), "10");
    // In this mode each row is stored on its own. The first is a stored row now, the second
    // failed, and the third was not sent, so those two keep their INSERT version and can be saved
    // later.
    EXPECT_EQ(corvane_providers_contracts_row_model_get_version(first.get()), CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INITIAL);
    EXPECT_EQ(corvane_providers_contracts_row_model_get_version(clash.get()), CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT);
    EXPECT_EQ(corvane_providers_contracts_row_model_get_version(third.get()), CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT);
    EXPECT_TRUE(f.dirty());
    EXPECT_TRUE(f.modified());
    // Mended, the next save writes the rest and repeats no INSERT.
    f.type(clash.get(), 0, "12");
    ASSERT_TRUE(f.save());
    ASSERT_TRUE(spin_until([&] { return !f.dirty(); }, 10000)) << f.note_text();
    EXPECT_EQ(f.db.exec("SELECT string_agg(id::text, ',' ORDER BY id) FROM people"), "10,11,12");
}

TEST(ContentView, ConstraintFailureInTransactionModeChangesNothing) {
    ContentFixture f("CREATE TABLE people (id int PRIMARY KEY, name text); INSERT INTO people VALUES (1, 'a'), (2, 'b');", "people",
                     "transaction");
    f.load("*", "", "\"id\"", 1, 1000);
    // The update would pass by itself. It goes first so that the failure of the INSERT after it
    // has something to undo.
    f.type(f.row(0).get(), 1, "changed");
    auto fresh = f.append();
    f.type(fresh.get(), 0, "2");
    ASSERT_TRUE(f.save());
    std::string note = f.wait_note();
    EXPECT_NE(note.find("Failed to save data"), std::string::npos) << note;
    f.close_notes();
    // Both the update and the insert are gone from the database, while the versions below show
    // that the grid still holds them as unsaved work.
    EXPECT_EQ(f.db.exec("SELECT string_agg(id || name, ',' ORDER BY id) FROM people"), "1a,2b");
    EXPECT_EQ(corvane_providers_contracts_row_model_get_version(f.row(0).get()), CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_UPDATE);
    EXPECT_EQ(corvane_providers_contracts_row_model_get_version(fresh.get()), CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT);
    EXPECT_TRUE(f.dirty());
    // The connection is usable again: the lease of the failed save has ended.
    f.type(fresh.get(), 0, "3");
    ASSERT_TRUE(f.save());
    ASSERT_TRUE(spin_until([&] { return !f.dirty(); }, 10000)) << f.note_text();
    EXPECT_EQ(f.db.exec("SELECT string_agg(id || ':' || coalesce(name, '-'), ',' ORDER BY id) FROM people"), "1:changed,2:b,3:-");
}

TEST(ContentView, DeletingOneOfTwoEqualRowsOfAKeylessTableDeletesNone) {
    for (const char* mode : {"cache", "transaction"}) {
        SCOPED_TRACE(mode);
        ContentFixture f("CREATE TABLE pair (a int, b text); INSERT INTO pair VALUES (1, 'x'), (1, 'x'), (2, NULL);", "pair", mode);
        f.load("*", "", "\"a\"", 1, 1000);
        // Without a key the row is named by all its values, and (1, 'x') matches two rows. The
        // count is known once the DELETE has run, so it has to be undone, which the three
        // remaining rows prove.
        corvane_interface_data_grid_istorable_delete(f.storable(), 0);
        ASSERT_TRUE(f.save());
        std::string note = f.wait_note();
        EXPECT_NE(note.find("2 rows instead of one"), std::string::npos) << note;
        f.close_notes();
        EXPECT_EQ(f.db.exec("SELECT count(*) FROM pair"), "3");
        EXPECT_TRUE(f.dirty());
    }
    // A row with a NULL is found with IS NULL and deleted alone.
    ContentFixture f("CREATE TABLE pair (a int, b text); INSERT INTO pair VALUES (1, 'x'), (2, NULL);", "pair", "cache");
    f.load("*", "", "\"a\"", 1, 1000);
    // Sorted by a, index 1 is (2, NULL). Its values match one row, so this DELETE is allowed to
    // stand.
    corvane_interface_data_grid_istorable_delete(f.storable(), 1);
    ASSERT_TRUE(f.save());
    ASSERT_TRUE(spin_until([&] { return !f.dirty(); }, 10000)) << f.note_text();
    EXPECT_EQ(f.db.exec("SELECT string_agg(a::text, ',') FROM pair"), "1");
}

TEST(ContentView, PagingWithPendingEditsAsksFirst) {
    ContentFixture f(kPeople, "people", "cache", 10);
    f.type(f.row(0).get(), 1, "edited");
    ASSERT_TRUE(f.dirty());
    // Taken before the request, so that "No" can be shown to have loaded nothing and "Yes" to have
    // loaded exactly one page.
    int before = f.loads;
    g_signal_emit_by_name(f.view->gridview, "page-request", 2);
    f.answer("No");
    EXPECT_EQ(f.loads, before);
    EXPECT_TRUE(f.dirty());
    EXPECT_EQ(f.cell(0, 1), "edited");
    // Execute asks the same question; "Yes" throws the edits away and loads.
    g_signal_emit_by_name(f.view->builder->btn_execute, "clicked");
    f.answer("Yes");
    f.wait_shown(before + 1);
    EXPECT_FALSE(f.dirty());
    EXPECT_EQ(f.db.exec("SELECT count(*) FROM people WHERE name = 'edited'"), "0");
    // The cache of pending rows must be empty too. A row left in it would be written by the next
    // save although the user gave up the edit.
    GeeArrayList* cache = corvane_interface_data_grid_istorable_get_cache(f.storable());
    EXPECT_EQ(gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(cache)), 0);
}

TEST(ContentView, ANewerLoadSupersedesOneStillRunning) {
    ContentFixture f(kPeople, "people", "cache", 10);
    int before = f.loads;
    bool first = false, second = false;
    auto flag = [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; };
    // Both calls are made without a turn of the main loop between them, so the second begins while
    // the first is still running.
    corvane_interface_objects_content_view_build_content_view(f.view, "*", "", "\"id\"", 1, 5, flag, &first);
    corvane_interface_objects_content_view_build_content_view(f.view, "*", "", "\"id\"", 2, 5, flag, &second);
    // The call that was overtaken must finish as well, or whoever waits for its callback would
    // wait for ever.
    ASSERT_TRUE(spin_until([&] { return first && second; }, 20000));
    f.wait_shown(before + 1);
    // Gives a late result of the first call time to reach the grid before the loads are counted.
    spin_for(100);
    EXPECT_EQ(f.loads, before + 1) << "only the newer page is shown";
    // Page 2 at limit 5 skips five rows, so its first id is 6. Page 1 would show 1.
    EXPECT_EQ(f.cell(0, 0), "6");
}

TEST(ContentView, AViewShowsItsRowsAndColumns) {
    ContentFixture f("CREATE TABLE t (id int PRIMARY KEY, name text); INSERT INTO t VALUES (1, 'a');"
                     "CREATE VIEW v AS SELECT id, upper(name) AS big FROM t;",
                     "v");
    EXPECT_EQ(f.rows(), 1u);
    // The column is computed by upper(), so "A" comes from the view and not from the table behind
    // it.
    EXPECT_EQ(f.cell(0, 1), "A");
    spin_for(100);
    EXPECT_TRUE(f.notes().empty()) << f.note_text();
    EXPECT_EQ(gtk_flow_box_get_child_at_index(f.view->builder->flowbox_column, 1) != nullptr, true);
}

TEST(ContentView, ImportOpensTheImportAssistantOnTheWorksheetsTable) {
    ContentFixture f("CREATE TABLE t (id int PRIMARY KEY, name text); INSERT INTO t VALUES (1, 'a');", "t");
    EXPECT_TRUE(gtk_widget_get_sensitive(f.view->builder->btn_action_import));
    g_signal_emit_by_name(f.view->builder->btn_action_import, "clicked");
    CorvaneInterfaceAssistantsImportImportAssistant* assistant = nullptr;
    ASSERT_TRUE(spin_until([&] {
        // The list belongs to the caller but the windows in it do not, so the list is freed and
        // the windows are left alone.
        GList* windows = gtk_window_list_toplevels();
        for (GList* it = windows; it; it = it->next)
            if (CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_IMPORT_ASSISTANT(it->data)) assistant = CORVANE_INTERFACE_ASSISTANTS_IMPORT_IMPORT_ASSISTANT(it->data);
        g_list_free(windows);
        return assistant != nullptr;
    }, 10000));
    GeeHashMap* options = corvane_interface_assistants_assistant_get_options(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(assistant));
    // The assistant learns its target from these three options. They must name the table that the
    // worksheet shows, so that the user does not have to pick it again.
    EXPECT_EQ(corvane::ui::assistant::option(options, "DATABASE"), f.db.name());
    EXPECT_EQ(corvane::ui::assistant::option(options, "SCHEMA"), "public");
    EXPECT_EQ(corvane::ui::assistant::option(options, "TABLENAME"), "t");
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(assistant)), f.window);
    // The assistant is a toplevel window of its own, so it is closed here and not left to the
    // fixture, which destroys just its main window.
    gtk_window_destroy(GTK_WINDOW(assistant));
    spin_for(20);
}

namespace {

// A keyed table whose new rows take their id from a sequence and whose names a trigger writes in
// capitals: what the server stores differs from what the user typed. A row with id 0 is there too.
const char* kStored =
    "CREATE TABLE items (id serial PRIMARY KEY, name text NOT NULL, qty int DEFAULT 5);"
    "INSERT INTO items (id, name, qty) VALUES (0, 'zero', 1);"
    "CREATE FUNCTION items_upper() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN NEW.name := upper(NEW.name); RETURN NEW; END $$;"
    "CREATE TRIGGER items_upper BEFORE INSERT OR UPDATE ON items FOR EACH ROW EXECUTE FUNCTION items_upper();";

// Gives the table as id:name:qty, sorted by id. In SQL a NULL part makes the whole joined text
// NULL and string_agg skips it, so this suits rows whose three columns are filled.
std::string stored_rows(ContentFixture& f) {
    return f.db.exec("SELECT string_agg(id || ':' || name || ':' || qty, ',' ORDER BY id) FROM items");
}

}  // namespace

TEST(ContentRoundTrip, AnAppendedRowShowsWhatWasStoredAndItsNextEditKeysOnIt) {
    for (const char* mode : {"live", "cache", "transaction"}) {
        SCOPED_TRACE(mode);
        ContentFixture f(kStored, "items", mode);
        f.load("*", "", "\"id\"", 1, 1000);
        ASSERT_EQ(f.rows(), 1u);
        auto fresh = f.append();
        // The index of the new row, taken after the append. Later checks go through it to see what
        // the grid shows and not just what `fresh` holds.
        const guint at = f.rows() - 1;
        f.type(fresh.get(), 1, "fresh");
        // Before the save the new row holds placeholders only.
        EXPECT_NE(f.cell(at, 0), "1");
        ASSERT_TRUE(f.save());
        ASSERT_TRUE(spin_until([&] { return !f.dirty(); }, 10000)) << f.note_text();
        EXPECT_TRUE(f.notes().empty()) << f.note_text();
        // The first row was stored with an explicit id 0, which did not use the sequence, so the
        // sequence gives the new row 1. The capitals come from the trigger and the 5 from the
        // column's default.
        EXPECT_EQ(stored_rows(f), "0:zero:1,1:FRESH:5");
        // The grid shows the stored row: its sequence id, its default, the trigger's capitals.
        EXPECT_EQ(f.cell(at, 0), "1");
        EXPECT_EQ(f.cell(at, 1), "FRESH");
        EXPECT_EQ(f.cell(at, 2), "5");
        // The row counts as stored now, which is what makes the next edit an UPDATE and not a
        // second INSERT.
        EXPECT_EQ(corvane_providers_contracts_row_model_get_version(fresh.get()), CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INITIAL);

        // Editing the same row names it by its stored id: the row with id 0 stays as it was.
        f.type(fresh.get(), 2, "7");
        ASSERT_TRUE(f.save());
        ASSERT_TRUE(spin_until([&] { return !f.dirty(); }, 10000)) << f.note_text();
        EXPECT_TRUE(f.notes().empty()) << f.note_text();
        EXPECT_EQ(stored_rows(f), "0:zero:1,1:FRESH:7");
        // A third round through the same row: the trigger runs on updates too, so the grid must
        // read back "AGAIN" after it sent "again".
        f.type(fresh.get(), 1, "again");
        ASSERT_TRUE(f.save());
        ASSERT_TRUE(spin_until([&] { return !f.dirty(); }, 10000)) << f.note_text();
        EXPECT_TRUE(f.notes().empty()) << f.note_text();
        EXPECT_EQ(stored_rows(f), "0:zero:1,1:AGAIN:7");
        EXPECT_EQ(f.cell(at, 1), "AGAIN");
        EXPECT_EQ(f.cell(0, 1), "zero");
    }
}

TEST(ContentRoundTrip, AFailedTransactionShowsNoValueThatWasNeverStored) {
    ContentFixture f(kStored, "items", "transaction");
    f.load("*", "", "\"id\"", 1, 1000);
    auto fresh = f.append();
    const guint at = f.rows() - 1;
    f.type(fresh.get(), 1, "fresh");
    auto clash = f.append();
    f.type(clash.get(), 0, "0");  // the key of the row that is there already
    f.type(clash.get(), 1, "clash");
    // The id cell as it looks before the save. The first INSERT succeeds inside the transaction
    // and gets an id from the server, but the rollback takes that row away, so the cell must still
    // show this text afterwards.
    std::string before = f.cell(at, 0);
    ASSERT_TRUE(f.save());
    std::string note = f.wait_note();
    EXPECT_NE(note.find("Failed to save data"), std::string::npos) << note;
    f.close_notes();
    EXPECT_EQ(stored_rows(f), "0:zero:1");
    EXPECT_EQ(f.cell(at, 0), before);
    EXPECT_EQ(f.cell(at, 1), "fresh");
    EXPECT_EQ(corvane_providers_contracts_row_model_get_version(fresh.get()), CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT);
    // Mended, the next save stores both and shows what was stored.
    f.type(clash.get(), 0, "50");
    ASSERT_TRUE(f.save());
    ASSERT_TRUE(spin_until([&] { return !f.dirty(); }, 10000)) << f.note_text();
    // The id is 2 and not 1, because a rollback does not give back a number that a sequence has
    // handed out.
    EXPECT_EQ(stored_rows(f), "0:zero:1,2:FRESH:5,50:CLASH:5");
    EXPECT_EQ(f.cell(at, 0), "2");
    // The second new row lies just below the first, and it shows the trigger's capitals as well.
    EXPECT_EQ(f.cell(at + 1, 1), "CLASH");
}

namespace {

// The last WHERE row of the builder after "+": its entry, with the column chosen from the menu.
GtkWidget* add_condition(ContentFixture& f, const char* column, const char* value) {
    // Walks the list to its last row, which carries the add buttons, and skips a row whose child
    // is a popover. A builder without such a row gives null.
    GtkWidget* last = nullptr;
    for (GtkWidget* w = gtk_widget_get_first_child(GTK_WIDGET(f.view->builder->listbox_where)); w; w = gtk_widget_get_next_sibling(w))
        if (GTK_IS_LIST_BOX_ROW(w) && !GTK_IS_POPOVER(gtk_list_box_row_get_child(GTK_LIST_BOX_ROW(w)))) last = gtk_list_box_row_get_child(GTK_LIST_BOX_ROW(w));
    if (!last) return nullptr;
    g_signal_emit_by_name(gtk_widget_get_first_child(gtk_widget_get_last_child(last)), "clicked");
    // Looks for the last row again after the click, so the code does not depend on whether "+"
    // filled the old row or added one.
    GtkWidget* row = nullptr;
    for (GtkWidget* w = gtk_widget_get_first_child(GTK_WIDGET(f.view->builder->listbox_where)); w; w = gtk_widget_get_next_sibling(w))
        if (GTK_IS_LIST_BOX_ROW(w) && !GTK_IS_POPOVER(gtk_list_box_row_get_child(GTK_LIST_BOX_ROW(w)))) row = gtk_list_box_row_get_child(GTK_LIST_BOX_ROW(w));
    GtkWidget* column_button = gtk_widget_get_next_sibling(gtk_widget_get_first_child(row));
    // Writes the label directly and leaves the menu out. This is enough because the condition's
    // text is built from what the row's widgets show.
    gtk_button_set_label(GTK_BUTTON(column_button), column);
    GtkWidget* entry = find_widget(row, [](GtkWidget* w) { return GTK_IS_ENTRY(w); });
    if (entry) gtk_editable_set_text(GTK_EDITABLE(entry), value);
    return entry;
}

// Opens the builder's page `name` as its toolbar button does.
void open_page(ContentFixture& f, const char* name) {
    // Clicking a toggle button flips its page, so calling this for a page that is already open
    // would close it.
    GtkWidget* button = find_widget(GTK_WIDGET(f.view->builder->toolbar), [name](GtkWidget* w) {
        return GTK_IS_TOGGLE_BUTTON(w) && g_strcmp0(gtk_widget_get_name(w), name) == 0;
    });
    ASSERT_TRUE(button) << name;
    g_signal_emit_by_name(button, "clicked");
    spin_for(20);
}

std::string preview_text(ContentFixture& f) {
    // The text is owned by CString and copied into the result. A null text gives "".
    CString text(corvane_interface_editor_code_view_get_text(corvane_interface_objects_content_builder_get_editor(f.view->builder)));
    return text ? text.get() : "";
}

}  // namespace

TEST(ContentView, EnterInAFilterValueAppliesTheFilter) {
    ContentFixture f(kPeople, "people", "cache", 10);
    GtkWidget* entry = add_condition(f, "name", "p7");
    ASSERT_TRUE(entry);
    int before = f.loads;
    // GTK emits "activate" on an entry when Enter is pressed in it, so no key event is needed.
    // Execute is not clicked here: the new load has to come from the entry.
    g_signal_emit_by_name(entry, "activate");
    f.wait_shown(before + 1);
    EXPECT_EQ(f.rows(), 1u);
    EXPECT_EQ(f.cell(0, 0), "7");
    // The total is counted under the filter too: "p7" matches one name of the 25, so the pager
    // must not offer pages for the rest.
    EXPECT_EQ(corvane_interface_objects_content_view_get_total_rows(f.view), 1);
}

TEST(ContentView, PreviewShowsTheStatementExecuteWouldRun) {
    ContentFixture f(kPeople, "people", "cache", 10);
    const std::string ran = f.message();
    ASSERT_TRUE(add_condition(f, "name", "p7"));
    // The condition has been set but not run. Opening the page is what brings the preview up to
    // date, so the text is read after it.
    open_page(f, "Preview");
    std::string pending = preview_text(f);
    EXPECT_NE(pending, ran);
    EXPECT_NE(pending.find("WHERE"), std::string::npos) << pending;
    EXPECT_NE(pending.find("'p7'"), std::string::npos) << pending;
    EXPECT_NE(pending.find("LIMIT 10"), std::string::npos) << pending;
    // What Execute runs is that very statement.
    int before = f.loads;
    g_signal_emit_by_name(f.view->builder->btn_execute, "clicked");
    f.wait_shown(before + 1);
    // Compares the whole text, so any difference between the statement shown and the one run would
    // be seen.
    EXPECT_EQ(f.message(), "[" + f.db.name() + "] " + pending);
    EXPECT_EQ(f.rows(), 1u);
}

TEST(ContentView, ExportWritesTheFilteredOrderedPageToAFileOrTheClipboard) {
    ContentFixture f(kPeople, "people", "cache", 1000);
    EXPECT_TRUE(gtk_widget_get_sensitive(f.view->builder->btn_action_export));
    TempDir dir;
    ASSERT_TRUE(add_condition(f, "id", "20"));
    // The operator ">" (as the operator menu sets the button's label).
    GtkWidget* operator_button = nullptr;
    for (GtkWidget* w = gtk_widget_get_first_child(GTK_WIDGET(f.view->builder->listbox_where)); w; w = gtk_widget_get_next_sibling(w)) {
        GtkWidget* row = GTK_IS_LIST_BOX_ROW(w) ? gtk_list_box_row_get_child(GTK_LIST_BOX_ROW(w)) : nullptr;
        // A condition row begins with its check button, which tells it from an empty row that has
        // just the add buttons. The operator button is the third child, two siblings further on.
        if (row && GTK_IS_BOX(row) && GTK_IS_CHECK_BUTTON(gtk_widget_get_first_child(row)))
            operator_button = gtk_widget_get_next_sibling(gtk_widget_get_next_sibling(gtk_widget_get_first_child(row)));
    }
    ASSERT_TRUE(operator_button);
    gtk_button_set_label(GTK_BUTTON(operator_button), ">");
    // ORDER BY id DESC.
    GtkWidget* order_row = nullptr;
    for (GtkWidget* w = gtk_widget_get_first_child(GTK_WIDGET(f.view->builder->listbox_order)); w; w = gtk_widget_get_next_sibling(w))
        if (GTK_IS_LIST_BOX_ROW(w) && !GTK_IS_POPOVER(gtk_list_box_row_get_child(GTK_LIST_BOX_ROW(w)))) order_row = gtk_list_box_row_get_child(GTK_LIST_BOX_ROW(w));
    ASSERT_TRUE(order_row);
    // The order list is still empty, so the first child of its last row is "+". The new order row
    // takes the first column, "id", and starts with ASC.
    g_signal_emit_by_name(gtk_widget_get_first_child(order_row), "clicked");
    GtkWidget* direction = find_widget(order_row, [](GtkWidget* w) { return GTK_IS_BUTTON(w) && g_strcmp0(gtk_button_get_label(GTK_BUTTON(w)), "ASC") == 0; });
    ASSERT_TRUE(direction);
    g_signal_emit_by_name(direction, "clicked");
    int before = f.loads;
    g_signal_emit_by_name(f.view->builder->btn_execute, "clicked");
    f.wait_shown(before + 1);
    // "id" > 20 leaves 21 to 25. The export below is compared with these five rows.
    ASSERT_EQ(f.rows(), 5u);

    const std::string path = dir.file("people.csv");
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(f.view->builder->combo_export_formats), "csv");
    gtk_editable_set_text(GTK_EDITABLE(f.view->builder->entry_export), path.c_str());
    g_signal_emit_by_name(f.view->builder->btn_action_export, "clicked");
    // Read straight after the click, with no turn of the main loop: the file has to be complete
    // when the signal returns.
    std::string written = read_file(path);
    EXPECT_NE(written.find("25"), std::string::npos) << written;
    // p25 stands before p21, which shows that the file follows the order of the page. p20 must be
    // absent, as > leaves out the bound itself.
    EXPECT_LT(written.find("p25"), written.find("p21")) << written;
    EXPECT_EQ(written.find("p20"), std::string::npos) << written;
    EXPECT_EQ(written.find("p3,"), std::string::npos) << written;
    EXPECT_TRUE(f.notes().empty()) << f.note_text();

    // Without a file name the same rows go to the clipboard ("tsv" with tabs where "csv" has commas).
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(f.view->builder->combo_export_formats), "tsv");
    gtk_editable_set_text(GTK_EDITABLE(f.view->builder->entry_export), "");
    g_signal_emit_by_name(f.view->builder->btn_action_export, "clicked");
    std::string clipboard;
    bool read = false;
    // The callback gets a single data pointer, so the text and the flag travel together. Both are
    // locals of the test, which waits for the flag before it goes on.
    struct Read {
        std::string* text;
        bool* done;
    } target{&clipboard, &read};
    gdk_clipboard_read_text_async(gtk_widget_get_clipboard(GTK_WIDGET(f.view)), nullptr,
                                  [](GObject* source, GAsyncResult* result, gpointer data) {
                                      auto* r = static_cast<Read*>(data);
                                      // The finish call returns a text that CString frees, or null
                                      // if the read failed. A failure then shows as an empty
                                      // clipboard in the comparison.
                                      CString text(gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, nullptr));
                                      *r->text = text ? text.get() : "";
                                      *r->done = true;
                                  },
                                  &target);
    ASSERT_TRUE(spin_until([&] { return read; }, 10000));
    std::string tabs = written;
    // Swapping each comma for a tab gives the expected text because none of these values contains
    // a comma.
    std::replace(tabs.begin(), tabs.end(), ',', '\t');
    EXPECT_EQ(clipboard, tabs);
}

namespace {

// A table of the column kinds whose new cells the grid once filled with values of its own (a zero, false,
// the current time), with a serial key, a default text and a default time.
const char* kKinds =
    "CREATE TABLE g (id serial PRIMARY KEY, n numeric(40,20), f float8, t text DEFAULT 'from the default', b boolean, "
    "tz timestamptz DEFAULT '2001-02-03 04:05:06.789+00', name text);";
// The index of the last column, counting id as 0. The loops run up to and including it, so a full
// row has seven cells.
constexpr gint kNameColumn = 6;

// The cell widget of the grid that shows (row, column), once the grid has made it.
CorvaneInterfaceDataGridGridCell* shown_cell(ContentFixture& f, Row* row, gint column) {
    GtkWidget* found = nullptr;
    spin_until([&] {
        // The grid makes its cell widgets over several turns of the main loop, so the search is
        // repeated until one carries this very row object and column index. Cells can be reused
        // for other rows, so callers look them up again for each use.
        found = find_widget(GTK_WIDGET(corvane_interface_data_grid_igridable_get_grid(CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(f.view->gridview))),
                            [&](GtkWidget* w) {
                                return CORVANE_INTERFACE_DATA_GRID_IS_GRID_CELL(w) && g_object_get_data(G_OBJECT(w), "COLUMN.ROW") == row &&
                                       GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), "COLUMN.INDEX")) == column;
                            });
        return found != nullptr;
    }, 5000);
    return found ? CORVANE_INTERFACE_DATA_GRID_GRID_CELL(found) : nullptr;
}

// What a user sees of a cell: its text, and whether it has the style that sets a placeholder apart
// from a real value. A typed "(Default)" would have the same text but not the style.
struct Shown {
    std::string text;
    bool placeholder_style = false;
};

std::vector<Shown> shown_row(ContentFixture& f, Row* row) {
    std::vector<Shown> out;
    for (gint c = 0; c <= kNameColumn; ++c) {
        auto* cell = shown_cell(f, row, c);
        EXPECT_TRUE(cell) << "column " << c;
        // Gives up at the first missing cell, so the result can be short. Callers check its size
        // before they index it.
        if (!cell) return out;
        out.push_back({corvane_interface_data_grid_grid_cell_get_text(cell), gtk_widget_has_css_class(GTK_WIDGET(cell), "datagrid-dbnull") != 0});
    }
    return out;
}

// Types into a cell as the user does: double click (start editing), type, Enter.
std::string edit_cell(ContentFixture& f, Row* row, gint column, const char* text) {
    auto* cell = shown_cell(f, row, column);
    if (!cell) return "<no cell>";
    GtkEditableLabel* editor = corvane_interface_data_grid_grid_cell_start_editing(cell);
    // Copied before anything is typed, so the result is what the editor offered at the start. A
    // placeholder must not turn up here as if it were text to edit.
    std::string started = gtk_editable_get_text(GTK_EDITABLE(editor));
    if (text) gtk_editable_set_text(GTK_EDITABLE(editor), text);
    // TRUE keeps what is in the editor, as Enter does. With a null `text` nothing was typed, so
    // this ends an edit that changed nothing.
    gtk_editable_label_stop_editing(editor, TRUE);
    spin_for(20);
    return started;
}

}  // namespace

// Append, look at the cells, save, look again: before the save the untouched cells of the new row say
// that the server fills them and show no value; after it the row shows what the server stored (the
// sequence's id, the defaults, NULLs), the same as a fresh read of the table shows.
TEST(SeenAsStored, ANewRowShowsNoValueTheServerDoesNotStore) {
    for (const char* mode : {"cache", "live"}) {
        SCOPED_TRACE(mode);
        ContentFixture f(kKinds, "g", mode);
        auto fresh = f.append();
        auto before = shown_row(f, fresh.get());
        ASSERT_EQ(before.size(), size_t(kNameColumn + 1));
        for (gint c = 0; c <= kNameColumn; ++c) {
            EXPECT_EQ(before[c].text, "(Default)") << "column " << c;
            EXPECT_TRUE(before[c].placeholder_style) << "column " << c;
        }
        // An edit starts from nothing, and an edit that types nothing leaves the cell to the server.
        EXPECT_EQ(edit_cell(f, fresh.get(), 1, nullptr), "");
        // Ending the edit must not store an empty text: for a numeric column that would be an
        // error or a value the user did not give.
        EXPECT_EQ(corvane_interface_data_grid_grid_cell_get_text(shown_cell(f, fresh.get(), 1)), std::string("(Default)"));
        EXPECT_EQ(edit_cell(f, fresh.get(), kNameColumn, "typed"), "");
        before = shown_row(f, fresh.get());
        EXPECT_EQ(before[kNameColumn].text, "typed");
        EXPECT_FALSE(before[kNameColumn].placeholder_style);

        ASSERT_TRUE(f.save());
        ASSERT_TRUE(spin_until([&] { return !f.dirty(); }, 10000)) << f.note_text();
        EXPECT_TRUE(f.notes().empty()) << f.note_text();
        // concat_ws leaves out NULL arguments, so the empty columns are asked for with IS NULL,
        // which prints "t". The time is compared in SQL, so the session's time zone cannot change
        // the answer.
        EXPECT_EQ(f.db.exec("SELECT concat_ws(',', id, n IS NULL, f IS NULL, t, b IS NULL, tz = '2001-02-03 04:05:06.789+00', name) FROM g"),
                  "1,t,t,from the default,t,t,typed");
        // Lets the grid redraw its cells from the stored row before their texts are read.
        spin_for(50);
        auto after = shown_row(f, fresh.get());
        ASSERT_EQ(after.size(), size_t(kNameColumn + 1));
        // Nothing shown before disagrees with what was stored: a placeholder, or the value it became.
        for (gint c = 0; c <= kNameColumn; ++c) {
            // Placeholders made no claim about the value and are passed over. Any other text was
            // shown as a value, so it must be the same after the save.
            if (!before[c].placeholder_style) {
                EXPECT_EQ(before[c].text, after[c].text) << "column " << c;
            }
        }
        // What the row shows now is what a fresh read of the table shows.
        f.load("*", "", "", 1, 1000);
        ASSERT_EQ(f.rows(), 1u);
        auto read = shown_row(f, f.row(0).get());
        ASSERT_EQ(read.size(), after.size());
        for (gint c = 0; c <= kNameColumn; ++c) {
            EXPECT_EQ(after[c].text, read[c].text) << "column " << c;
            EXPECT_EQ(after[c].placeholder_style, read[c].placeholder_style) << "column " << c;
        }
        EXPECT_EQ(after[0].text, "1");
        // The numeric column has no default, so the server stored NULL. The cell must change from
        // "(Default)" to "(Null)" and not to a zero.
        EXPECT_EQ(after[1].text, "(Null)");
        EXPECT_EQ(after[3].text, "from the default");
    }
}
