// Values that pass through text in the program's pages land as the values stored, as a new user
// meets them in a database whose own settings change the server's text: amounts typed, filtered and
// copied where lc_monetary writes a decimal comma, times with their zone's offset, bytes in every
// copy, the limits of the date types typed, a paste that ends with a line break, floating numbers and
// intervals of a database that writes them its own way (shown, dumped and restored), the pager of an
// empty table and an enum sorted in a query's result. What landed is compared on the server.
#include "tests/Interface/Objects/Content/typed_content_support.hpp"

#include <json-glib/json-glib.h>
#include <cfloat>

#include "Brennic/Meta/meta_object.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "Interface/DataGrid/copy_formats.hpp"
#include "Interface/DataGrid/grid_cells.hpp"
#include "Interface/DataGrid/grid_services.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Objects/Content/content_builder.hpp"
#include "Interface/Tools/dumper.hpp"
#include "Interface/Tools/executor.hpp"
#include "tests/Interface/widget_probe.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

namespace copy = corvane::quillet::grid::copy;

// The setup of a table whose database writes amounts with a decimal comma (its sessions, the
// program's included, start with that lc_monetary): the locale scripts/setup-deps makes where the
// machine lacks it.
std::string german(const std::string& setup) {
    return "DO $$BEGIN EXECUTE format('ALTER DATABASE %I SET lc_monetary = %L', current_database(), 'de_DE.UTF-8'); END$$;" + setup;
}

void save_clean(Typed& f) {
    ASSERT_TRUE(f.save());
    ASSERT_TRUE(spin_until([&] { return !f.dirty(); }, 30000)) << f.wait_note() << "\n" << f.writes();
}

// The page's rows read again with `wheres` as their filter, as the filter builder's texts load them.
void reload_where(Typed& f, const std::string& wheres) {
    corvane_interface_data_grid_istorable_discard(f.storable());
    bool done = false;
    corvane_interface_objects_content_view_build_content_view(
        f.view, "*", wheres.c_str(), "\"id\"", 1, 1000, [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; }, &done);
    ASSERT_TRUE(spin_until([&] { return done; }, 20000));
    ASSERT_TRUE(spin_until([&] { return f.shown() == f.rows(); }, 20000));
}

// The filter builder's first WHERE row made as the user makes it: "+", the column picked from its
// menu, the value typed. The builder's WHERE text.
std::string filter(Typed& f, const char* column, const char* value) {
    auto* builder = f.view->builder;
    auto rows = [&] {
        std::vector<GtkWidget*> out;
        for (GtkWidget* w = gtk_widget_get_first_child(GTK_WIDGET(builder->listbox_where)); w; w = gtk_widget_get_next_sibling(w))
            if (GTK_IS_LIST_BOX_ROW(w)) out.push_back(gtk_list_box_row_get_child(GTK_LIST_BOX_ROW(w)));
        return out;
    };
    auto nth = [](GtkWidget* box, int n) {
        GtkWidget* w = gtk_widget_get_first_child(box);
        while (w && n-- > 0) w = gtk_widget_get_next_sibling(w);
        return w;
    };
    g_signal_emit_by_name(gtk_widget_get_first_child(gtk_widget_get_last_child(rows().back())), "clicked");
    g_signal_emit_by_name(nth(rows()[0], 1), "clicked");
    gtk_widget_activate_action_variant(GTK_WIDGET(builder), "contentbuilder.where-column", g_variant_new_string(column));
    gtk_editable_set_text(GTK_EDITABLE(nth(rows()[0], 3)), value);
    return str_or(corvane_interface_objects_content_builder_get_wheres(builder));
}

// A copy of every row of the page, as the grid's copy of that kind writes it (without the clipboard).
template <typename Make> std::string copy_all(Typed& f, Make make) {
    quillet::grid::CellReader reader(f.model());
    copy::Rows rows;
    for (guint r = 0; r < f.rows(); ++r) rows.push_back(r);
    return make(reader, rows);
}

// `text` as an SQL literal of the test's own.
std::string literal(ScratchDb& db, const std::string& text) {
    char* quoted = PQescapeLiteral(db.conn(), text.data(), text.size());
    std::string out = quoted ? quoted : "NULL";
    PQfreemem(quoted);
    return out;
}

}  // namespace

// Where lc_monetary writes "1.234,56 €": the grid shows plain amounts; "0.125" and "1.234" typed are
// refused with the reason (the point would group thousands there), "-1.234,56 €" and "1.5" land as
// meant, "{1234.56,0.01}" typed into a money[] lands as typed, and a filter on the amount the grid
// shows finds its row. Every amount is written through numeric.
TEST(ValuesCrossText, AmountsTypedAndFilteredUnderACommaLocaleLandAsMeantOrAreRefused) {
    Typed f(german("CREATE TABLE %t (id int PRIMARY KEY, m money, ms money[]);"
                   "INSERT INTO %t VALUES (1, 1::numeric::money, NULL), (2, 2::numeric::money, NULL), (3, 3::numeric::money, NULL),"
                   " (4, (-1234567.89)::numeric::money, '{1,-2.5}'::numeric[]::money[]);"),
            "cache");
    f.reload();
    ASSERT_EQ(f.rows(), 4u);
    EXPECT_EQ(f.cell_text(3, 1), "-1234567.89");
    EXPECT_EQ(f.cell_text(3, 2), "{1.00,-2.50}");
    for (const char* typed : {"0.125", "1.234", "0.005", "1,234"}) {
        SCOPED_TRACE(typed);
        f.edit(0, 1, typed);
        EXPECT_NE(f.refusal(), "");
        EXPECT_FALSE(f.dirty());
    }
    f.edit(1, 1, "-1.234,56 €");
    f.edit(2, 1, "1.5");
    f.edit(0, 2, "{1234.56,0.01}");
    EXPECT_EQ(f.refusal(), "");
    f.edit(1, 2, "{1.234}");
    EXPECT_NE(f.refusal(), "") << "an element is read as the cell reads an amount";
    save_clean(f);
    EXPECT_EQ(f.db.exec("SELECT string_agg(id || '=' || coalesce(m::numeric::text, '') || '|' || coalesce(ms::numeric[]::text, ''), ' ' "
                        "ORDER BY id) FROM " + f.table),
              "1=1.00|{1234.56,0.01} 2=-1234.56| 3=1.50| 4=-1234567.89|{1.00,-2.50}");
    EXPECT_NE(f.writes().find("'-1234.56'::numeric::money"), std::string::npos) << f.writes();

    const std::string wheres = filter(f, "m", "-1234567.89");
    EXPECT_NE(wheres.find("::numeric::money"), std::string::npos) << wheres;
    reload_where(f, wheres);
    ASSERT_EQ(f.rows(), 1u);
    EXPECT_EQ(f.cell_text(0, 0), "4");
}

// A timetz and a timestamptz show their offsets in the grid and the record form, and the text, CSV
// and JSON copies write them with it: read back in a session of another zone they are the same time
// in the same zone and the same instant.
TEST(ValuesCrossText, ZonedTimesShowAndCopyWithTheirOffsets) {
    Typed f("DO $$BEGIN EXECUTE format('ALTER DATABASE %I SET TimeZone = %L', current_database(), 'Asia/Kolkata'); END$$;"
            "CREATE TABLE %t (id int PRIMARY KEY, t timetz, ts timestamptz);"
            "INSERT INTO %t VALUES (1, '12:34:56.5+05:30', '2024-03-10 01:30:00.25+00'), (2, '00:00:00-12', '1999-12-31 23:59:59-08');",
            "cache");
    f.reload();
    EXPECT_EQ(f.cell_text(0, 1), "12:34:56.5+05:30");
    EXPECT_EQ(f.cell_text(1, 1), "00:00:00-12");
    EXPECT_EQ(f.cell_text(0, 2), "2024-03-10 07:00:00.25+05:30");
    f.select_only({1});
    show_form(f);
    GtkWidget* time = field(f, 1);
    ASSERT_TRUE(time && ADW_IS_ACTION_ROW(time));
    EXPECT_STREQ(adw_action_row_get_subtitle(ADW_ACTION_ROW(time)), "00:00:00-12");

    const std::string text = copy_all(f, [](auto& r, auto& rows) { return copy::as_text(r, rows); });
    const std::string csv = copy_all(f, [](auto& r, auto& rows) { return copy::as_dsv(r, rows, ",", copy::Dsv::DataOnly); });
    const std::string json = copy_all(f, [](auto& r, auto& rows) { return copy::as_json(r, rows); });
    EXPECT_NE(csv.find("00:00:00-12"), std::string::npos) << csv;
    auto parser = adopt(json_parser_new());
    ASSERT_TRUE(json_parser_load_from_data(parser.get(), json.c_str(), -1, nullptr)) << json;
    JsonObject* first = json_array_get_object_element(json_node_get_array(json_parser_get_root(parser.get())), 0);
    // Read back in another zone: each copied text is the value stored.
    f.db.exec("SET TimeZone = 'America/St_Johns'");
    const std::string t0 = text.substr(text.find('\t') + 1, text.find('\t', 2) - text.find('\t') - 1);
    EXPECT_EQ(f.db.exec("SELECT (" + literal(f.db, t0) + "::timetz)::text = t::text FROM " + f.table + " WHERE id = 1"), "t") << t0;
    EXPECT_EQ(f.db.exec("SELECT " + literal(f.db, json_object_get_string_member(first, "ts")) + "::timestamptz = ts FROM " + f.table +
                        " WHERE id = 1"),
              "t")
        << json;
    EXPECT_EQ(f.db.exec("SELECT " + literal(f.db, json_object_get_string_member(first, "t")) + "::timetz::text = t::text FROM " + f.table +
                        " WHERE id = 1"),
              "t")
        << json;
}

// The text, CSV and JSON copies of the bytes 00 41 00 42 and of an empty bytea write "\x00410042"
// and "\x", which read back as the same bytes; NULL stays apart from the empty bytea.
TEST(ValuesCrossText, BytesCopiedAsTextCsvAndJsonReadBackAsTheSameBytes) {
    Typed f("CREATE TABLE %t (id int PRIMARY KEY, b bytea);"
            "INSERT INTO %t VALUES (1, '\\x00410042'), (2, '\\x'), (3, NULL);",
            "cache");
    f.reload();
    {
        const std::string text = copy_all(f, [](auto& r, auto& rows) { return copy::as_text(r, rows); });
        EXPECT_EQ(text, "1\t\\x00410042\n2\t\\x\n3\t");
        const std::string csv = copy_all(f, [](auto& r, auto& rows) { return copy::as_dsv(r, rows, ",", copy::Dsv::DataOnly); });
        EXPECT_EQ(csv, "1,\\x00410042\n2,\\x\n3,\n");
        const std::string json = copy_all(f, [](auto& r, auto& rows) { return copy::as_json(r, rows); });
        auto parser = adopt(json_parser_new());
        ASSERT_TRUE(json_parser_load_from_data(parser.get(), json.c_str(), -1, nullptr)) << json;
        JsonArray* rows = json_node_get_array(json_parser_get_root(parser.get()));
        ASSERT_EQ(json_array_get_length(rows), 3u) << json;
        for (guint i = 0; i < 2; ++i) {
            const char* bytes = json_object_get_string_member(json_array_get_object_element(rows, i), "b");
            ASSERT_TRUE(bytes) << json;
            EXPECT_EQ(f.db.exec("SELECT " + literal(f.db, bytes) + "::bytea = b FROM " + f.table + " WHERE id = " + std::to_string(i + 1)), "t");
        }
        EXPECT_TRUE(json_object_get_null_member(json_array_get_object_element(rows, 2), "b")) << json;
    }
}

// The last day of a date and the last moment of a timestamp, which the grid shows, land as typed; the
// record form shows a date before the common era as its text, not as another day.
TEST(ValuesCrossText, TheTypesLimitsTypedLandAndTheFormShowsADateNoCalendarHolds) {
    Typed f("CREATE TABLE %t (id int PRIMARY KEY, d date, ts timestamp);"
            "INSERT INTO %t VALUES (1, '2024-01-01', '2024-01-01 10:00'), (2, '4713-01-01 BC', NULL);",
            "cache");
    f.reload();
    f.edit(0, 1, "5874897-12-31");
    f.edit(0, 2, "294276-12-31 23:59:59.999999");
    EXPECT_EQ(f.refusal(), "");
    f.edit(1, 2, "294277-01-01 00:00:00");
    EXPECT_NE(f.refusal(), "") << "past the type's last moment";
    f.edit(1, 1, "05/03/1999");
    EXPECT_NE(f.refusal(), "") << "a day written in another order is refused with the reason";
    save_clean(f);
    EXPECT_EQ(f.db.exec("SELECT d || '|' || ts FROM " + f.table + " WHERE id = 1"), "5874897-12-31|294276-12-31 23:59:59.999999");
    f.reload();
    EXPECT_EQ(f.cell_text(0, 1), "5874897-12-31");

    f.select_only({1});
    show_form(f);
    GtkWidget* day = field(f, 1);
    ASSERT_TRUE(day && ADW_IS_ACTION_ROW(day));
    EXPECT_STREQ(adw_action_row_get_subtitle(ADW_ACTION_ROW(day)), "4713-01-01 BC");
    GtkWidget* picker = find_widget(day, [](GtkWidget* w) { return CORVANE_INTERFACE_WIDGETS_IS_DATE_TIME_PICKER(w); });
    ASSERT_TRUE(picker);
    EXPECT_FALSE(gtk_widget_get_visible(picker)) << "no calendar shows another day";
}

// Text pasted with a line break after its last line (as most programs copy rows) adds the rows it
// holds and no empty one, and they save.
TEST(ValuesCrossText, APasteEndingInALineBreakAddsNoRow) {
    Typed f("CREATE TABLE %t (id int PRIMARY KEY, v text);", "cache");
    quillet::grid::clipboard_set_text("1\ta\n2\tb\n");
    ASSERT_TRUE(spin_until([&] { return f.clipboard_text() == "1\ta\n2\tb\n"; }, 5000));
    ASSERT_TRUE(f.paste());
    EXPECT_TRUE(f.notes().empty()) << f.wait_note();
    EXPECT_EQ(f.rows(), 2u);
    save_clean(f);
    EXPECT_EQ(f.db.exec("SELECT string_agg(id || v, ',' ORDER BY id) FROM " + f.table), "1a,2b");
}

// A clone whose key was changed before the save is saved with the key typed, next to its source.
TEST(ValuesCrossText, AClonesKeyTypedBeforeTheSaveIsTheKeySaved) {
    Typed f("CREATE TABLE %t (id int PRIMARY KEY, v text); INSERT INTO %t VALUES (1, 'a');", "cache");
    f.select_only({0});
    f.run("clone_row");
    ASSERT_EQ(f.rows(), 2u);
    const guint fresh = f.version(0) == CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT ? 0 : 1;
    f.edit(fresh, 0, "7");
    EXPECT_EQ(f.refusal(), "");
    save_clean(f);
    EXPECT_EQ(f.db.exec("SELECT string_agg(id || v, ',' ORDER BY id) FROM " + f.table), "1a,7a") << f.writes();
}

// An empty table, and a filter that finds nothing, show one empty page: "1 / 1".
TEST(ValuesCrossText, AnEmptyTablesPagerShowsOneEmptyPage) {
    Typed f("CREATE TABLE %t (id int PRIMARY KEY, v text); INSERT INTO %t VALUES (1, 'a');", "cache");
    auto pager = [&] {
        GtkWidget* number = find_widget(GTK_WIDGET(f.view->gridview), [](GtkWidget* w) {
            const char* tip = gtk_widget_get_tooltip_text(w);
            return GTK_IS_MENU_BUTTON(w) && tip && g_str_has_suffix(tip, " rows");
        });
        return std::string(number ? str_or(gtk_menu_button_get_label(GTK_MENU_BUTTON(number))) : "<no pager>");
    };
    EXPECT_EQ(pager(), "1 / 1");
    reload_where(f, " \"v\" = 'nothing'");
    EXPECT_EQ(f.rows(), 0u);
    EXPECT_TRUE(spin_until([&] { return pager() == "1 / 1"; }, 5000)) << pager();
}

namespace {

// Runs `file` through an executor window on `database`: its error count and what it showed.
std::pair<guint64, std::string> run_script(const std::string& database, const std::string& file) {
    auto conn = open_connection(database);
    auto* window = corvane_interface_executor_new();
    corvane_interface_executor_initialize(window, conn.get(), database.c_str(), "public");
    gtk_window_present(GTK_WINDOW(window));
    GtkWidget* button = find_button(GTK_WIDGET(window), "Execute");
    gtk_editable_set_text(GTK_EDITABLE(find_widget(GTK_WIDGET(window), [](GtkWidget* w) { return ADW_IS_ENTRY_ROW(w); })), file.c_str());
    g_signal_emit_by_name(button, "clicked");
    auto* p = corvane_interface_executor_get_progress(window);
    EXPECT_TRUE(spin_until([&] {
        corvane_brennic_contracts_thread_progress_lock(p);
        bool drained = p->finished && gee_collection_get_is_empty(GEE_COLLECTION(p->messages));
        corvane_brennic_contracts_thread_progress_unlock(p);
        return drained && gtk_widget_get_sensitive(button);
    }, 60000));
    const guint64 errors = p->error_count;
    auto* view = CORVANE_INTERFACE_EDITOR_CODE_VIEW(find_widget(GTK_WIDGET(window), [](GtkWidget* w) { return CORVANE_INTERFACE_EDITOR_IS_CODE_VIEW(w); }));
    CString shown(corvane_interface_editor_code_view_get_text(view));
    gtk_window_destroy(GTK_WINDOW(window));
    corvane_brennic_contracts_database_iconnection_close(conn.get());
    spin_for(10);
    return {errors, str_or(shown.get())};
}

// Dumps the table `table` of `database` (its rows too) with the dump tool into `file`.
void dump_table(const std::string& database, const std::string& table, const std::string& file) {
    auto conn = open_connection(database);
    auto* window = corvane_interface_dumper_new();
    corvane_interface_dumper_initialize(window, conn.get(), database.c_str(), "public", "");
    gtk_window_present(GTK_WINDOW(window));
    GtkTreeListModel* tree = corvane_interface_dumper_get_tree(window);
    auto position = [&](const std::string& name, guint from) {
        for (guint i = from, n = g_list_model_get_n_items(G_LIST_MODEL(tree)); i < n; i++) {
            auto row = adopt(gtk_tree_list_model_get_row(tree, i));
            auto item = adopt(static_cast<GObject*>(gtk_tree_list_row_get_item(row.get())));
            if (name == str_or(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(item.get())))) return i;
        }
        ADD_FAILURE() << "no row " << name;
        return 0u;
    };
    auto expand = [&](guint at) { gtk_tree_list_row_set_expanded(adopt(gtk_tree_list_model_get_row(tree, at)).get(), TRUE); };
    guint db = position(database, 0);
    expand(db);
    guint schema = position("public", db);
    expand(schema);
    const guint at = position(table, schema);
    auto target = adopt(gtk_tree_list_model_get_row(tree, at));
    GtkWidget* view = find_widget(GTK_WIDGET(window), [](GtkWidget* w) { return GTK_IS_COLUMN_VIEW(w); });
    gtk_widget_activate_action(view, "list.scroll-to-item", "u", at);
    GtkWidget* tick = nullptr;
    ASSERT_TRUE(spin_until([&] {
        tick = find_widget(view, [&](GtkWidget* w) { return GTK_IS_SWITCH(w) && g_object_get_data(G_OBJECT(w), "ListItem") == target.get(); });
        return tick != nullptr;
    }));
    gtk_switch_set_active(GTK_SWITCH(tick), TRUE);
    GtkWidget* button = find_button(GTK_WIDGET(window), "Dump");
    gtk_editable_set_text(GTK_EDITABLE(find_widget(GTK_WIDGET(window), [](GtkWidget* w) { return ADW_IS_ENTRY_ROW(w); })), file.c_str());
    g_signal_emit_by_name(button, "clicked");
    auto* p = corvane_interface_dumper_get_progress(window);
    EXPECT_TRUE(spin_until([&] {
        corvane_brennic_contracts_thread_progress_lock(p);
        bool drained = p->finished && gee_collection_get_is_empty(GEE_COLLECTION(p->messages));
        corvane_brennic_contracts_thread_progress_unlock(p);
        return drained && gtk_widget_get_sensitive(button);
    }, 60000));
    EXPECT_EQ(p->error_count, 0u);
    gtk_window_destroy(GTK_WINDOW(window));
    corvane_brennic_contracts_database_iconnection_close(conn.get());
    spin_for(10);
}

}  // namespace

// A database that writes floating numbers short, intervals in the SQL standard's style, bytea escaped
// and money with a decimal comma: its content page shows the largest float8 exactly (never "inf"),
// and its table dumped by the dump tool and restored by the executor into a database with the
// defaults gives the same rows.
TEST(ValuesCrossText, ADatabasesOwnTextSettingsChangeNothingShownDumpedOrRestored) {
    Typed f("DO $$BEGIN EXECUTE format('ALTER DATABASE %I SET extra_float_digits = 0', current_database());"
            " EXECUTE format('ALTER DATABASE %I SET IntervalStyle = sql_standard', current_database());"
            " EXECUTE format('ALTER DATABASE %I SET bytea_output = escape', current_database());"
            " EXECUTE format('ALTER DATABASE %I SET lc_monetary = %L', current_database(), 'de_DE.UTF-8'); END$$;"
            "CREATE TABLE %t (id int PRIMARY KEY, f float8, r real, i interval, m money, b bytea);"
            "INSERT INTO %t VALUES (1, 1.7976931348623157e308, 3.4028235e38, '-1 days -02:03:05', (-7.89)::numeric::money, '\\x00ff80'),"
            " (2, 0.1, 1.4e-45, '1 year 2 mons -3 days 04:05:06.789', '92233720368547758.07'::money, '\\x');",
            "cache");
    f.reload();
    EXPECT_EQ(g_ascii_strtod(f.cell_text(0, 1).c_str(), nullptr), DBL_MAX) << f.cell_text(0, 1);
    EXPECT_EQ(float(g_ascii_strtod(f.cell_text(0, 2).c_str(), nullptr)), FLT_MAX) << f.cell_text(0, 2);
    EXPECT_EQ(f.cell_text(0, 4), "-7.89");

    TempDir dir;
    const std::string file = dir.file("dump.sql");
    dump_table(f.db.name(), f.table, file);
    const std::string script = read_file(file);
    EXPECT_EQ(script.rfind("SET ", 0), 0u) << "the script starts with its settings:\n" << script.substr(0, 200);
    ScratchDb restored{"vxr"};
    restored.exec("SET lc_monetary = 'C'");
    auto [errors, shown] = run_script(restored.name(), file);
    EXPECT_EQ(errors, 0u) << shown << "\n" << script;
    const std::string rows = "SELECT string_agg(concat_ws('|', id, float8send(f), float4send(r), i::text, m::numeric, encode(b, 'hex')), ' ' "
                             "ORDER BY id) FROM " + f.table;
    EXPECT_EQ(restored.exec(rows), f.db.exec(rows)) << script;
}

// A query's result sorts an enum column in its type's order (a label added BEFORE another included),
// as the server's ORDER BY does.
TEST(ValuesCrossText, AnEnumSortsInItsTypesOrderInAResultGrid) {
    QueryFixture q;
    q.db.exec("CREATE TYPE mood AS ENUM ('sad', 'happy')");
    q.db.exec("ALTER TYPE mood ADD VALUE 'ok' BEFORE 'happy'");
    q.db.exec("CREATE TABLE feel (id int, m mood); INSERT INTO feel VALUES (1, 'happy'), (2, 'sad'), (3, 'ok'), (4, 'sad');");
    q.type("SELECT m FROM feel ORDER BY id");
    q.run();
    GtkWidget* page = gtk_notebook_get_nth_page(q.book(), 1);
    ASSERT_TRUE(page && CORVANE_INTERFACE_DATA_GRID_IS_DATA_GRID_VIEW(page)) << q.all_lines();
    GtkColumnView* grid = corvane_interface_data_grid_igridable_get_grid(CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(page));
    auto header = adopt(static_cast<GtkColumnViewColumn*>(g_list_model_get_item(gtk_column_view_get_columns(grid), 0)));
    gtk_column_view_sort_by_column(grid, header.get(), GTK_SORT_ASCENDING);
    std::string shown;
    EXPECT_TRUE(spin_until([&] {
        shown.clear();
        GtkMultiSelection* selection = nullptr;
        g_object_get(page, "selection", &selection, nullptr);
        for (guint i = 0, n = selection ? g_list_model_get_n_items(G_LIST_MODEL(selection)) : 0; i < n; ++i) {
            auto row = adopt(static_cast<Row*>(g_list_model_get_item(G_LIST_MODEL(selection), i)));
            auto value = adopt(corvane_providers_contracts_row_model_get_value_at(row.get(), 0));
            CString text(corvane_providers_contracts_value_object_to_string(value.get()));
            shown += (shown.empty() ? "" : ",") + std::string(str_or(text.get()));
        }
        if (selection) g_object_unref(selection);
        return shown == "sad,sad,ok,happy";
    }, 5000)) << shown;

    // Its rows name no table: copying them as INSERT statements says so instead of nothing.
    quillet::grid::run_data_grid_action("copy_sql_insert", CORVANE_INTERFACE_DATA_GRID_DATA_GRID_VIEW(page), "public", "");
    EXPECT_TRUE(spin_until([&] {
        for (GtkWindow* w : q.others())
            if (ADW_IS_MESSAGE_DIALOG(w)) return true;
        return false;
    }, 5000));
}
