// The data tools act on the database the user chose and say which, on a server of three databases
// holding the same schemas and tables with rows of their own: a transfer reads the database its
// summary names, a changed plan is run (never shown as done), the data synchronisation previews a
// NULL as one and names the target database, and an import opened from the workspace waits for the
// user to pick its table.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "Brennic/Helpers/service_helper.hpp"
#include "Common/ref.hpp"
#include "Interface/Assistants/Import/columns_page.hpp"
#include "Interface/Assistants/Import/format_page.hpp"
#include "Interface/Assistants/Import/import_assistant.hpp"
#include "Interface/Assistants/Import/preview_page.hpp"
#include "Interface/Assistants/Import/process_page.hpp"
#include "Interface/Assistants/Transform/connection_page.hpp"
#include "Interface/Assistants/Transform/data_preview.hpp"
#include "Interface/Assistants/Transform/objects_page.hpp"
#include "Interface/Assistants/Transform/output_page.hpp"
#include "Interface/Assistants/Transform/result_page.hpp"
#include "Interface/Assistants/Transform/script_page.hpp"
#include "Interface/Assistants/Transform/summary_page.hpp"
#include "Interface/Assistants/Transform/tables_page.hpp"
#include "Interface/Assistants/Transform/transform_assistant.hpp"
#include "Interface/Assistants/page_lists.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "Interface/DataGrid/grid_cell.hpp"
#include "Interface/DataGrid/igridable.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Providers/Contracts/server_setting.hpp"
#include "tests/Interface/Assistants/connection_choice.hpp"
#include "tests/Interface/Objects/Query/query_view_support.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/pg_support.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;
namespace pl = corvane::ui::assistant;

namespace {

using Transform = CorvaneInterfaceAssistantsTransformTransformAssistant;
using Page = CorvaneInterfaceAssistantsBasePage;

// Three databases, each with public.twin and far.twin, rows naming their database and schema, and
// (public.twin) a NULL; north alone also has public.only_north, south alone public.other.
struct ThreeDatabases {
    ScratchDb north{"north"}, south{"south"}, west{"west"};
    ThreeDatabases() {
        for (auto [db, tag] : std::initializer_list<std::pair<ScratchDb*, const char*>>{{&north, "north"}, {&south, "south"}, {&west, "west"}}) {
            const std::string t = tag;
            db->exec("CREATE SCHEMA far;"
                     "CREATE TABLE public.twin (id int PRIMARY KEY, name text);"
                     "CREATE TABLE far.twin (id int PRIMARY KEY, name text);"
                     "INSERT INTO public.twin VALUES (1, '" + t + " public'), (2, NULL);"
                     "INSERT INTO far.twin VALUES (1, '" + t + " far');");
        }
        north.exec("CREATE TABLE public.only_north (id int); INSERT INTO public.only_north VALUES (7)");
        south.exec("CREATE TABLE public.other (id int PRIMARY KEY, note text); INSERT INTO public.other VALUES (5, 'south other')");
    }
    ScratchDb& by_name(const std::string& name) { return name == north.name() ? north : name == west.name() ? west : south; }
    // Every table of the three databases with its rows, one line each.
    std::map<std::string, std::string> everything() {
        std::map<std::string, std::string> out;
        for (ScratchDb* db : {&north, &south, &west}) {
            const std::string tables = db->exec(
                "SELECT string_agg(quote_ident(schemaname) || '.' || quote_ident(tablename), ',' ORDER BY 1) FROM pg_tables "
                "WHERE schemaname IN ('public', 'far')");
            for (const auto& table : split(tables, ',')) out[db->name() + ":" + table] = rows(*db, table);
        }
        return out;
    }
    static std::string rows(ScratchDb& db, const std::string& table) {
        return db.exec("SELECT coalesce(string_agg(r::text, ' ' ORDER BY r::text), '') FROM " + table + " r");
    }
    static std::vector<std::string> split(const std::string& text, char by) {
        std::vector<std::string> out;
        size_t from = 0;
        while (from <= text.size() && !text.empty()) {
            size_t at = text.find(by, from);
            out.push_back(text.substr(from, at - from));
            if (at == std::string::npos) break;
            from = at + 1;
        }
        return out;
    }
};

std::string unique_title() {
    static std::atomic<int> n{0};
    return "Stays " + std::to_string(getpid()) + "-" + std::to_string(n++);
}

// A transform assistant of `mode` over a saved profile of the test server opened on none of the
// three databases: the connection page chooses them.
struct TransformWindow {
    Ref<CorvaneProvidersContractsServer> profile = local_server("postgres");
    Ref<CorvaneProvidersContractsServerSetting> tree = adopt(corvane_brennic_helpers_service_helper_servers());
    std::string title = unique_title();
    Transform* assistant = nullptr;

    explicit TransformWindow(CorvaneInterfaceAssistantsTransformTransformMode mode) {
        g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
        corvane_providers_contracts_server_set_title(profile.get(), title.c_str());
        corvane_providers_contracts_server_setting_append(tree.get(), profile.get(), "", "");
        assistant = corvane_interface_assistants_transform_transform_assistant_new(mode);
        g_object_ref_sink(assistant);
        g_object_unref(assistant);  // the toplevel list keeps it until it is destroyed
        gtk_window_set_default_size(GTK_WINDOW(assistant), 1200, 800);
        gtk_window_present(GTK_WINDOW(assistant));
    }
    ~TransformWindow() {
        if (assistant) gtk_window_close(GTK_WINDOW(assistant));
        spin_for(50);
        corvane_providers_contracts_server_setting_remove(tree.get(), profile.get(), "", "");
    }
    CorvaneInterfaceAssistantsAssistant* base() const { return CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(assistant); }
    GeeHashMap* options() const { return corvane_interface_assistants_assistant_get_options(base()); }
    Page* page(guint i) const { return corvane_interface_assistants_assistant_get_page(base(), i); }
    guint index() const { return corvane_interface_assistants_assistant_get_index(base()); }

    void connect(const std::string& source, const std::string& source_schema, const std::string& target, const std::string& target_schema) {
        ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(page(0))); }));
        auto* connections = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_CONNECTION_PAGE(page(0));
        ASSERT_TRUE(choose_connection_item(connections, 0, title));
        ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_transform_transform_assistant_get_server_source(assistant) != nullptr; }, 10000));
        ASSERT_TRUE(choose_connection_item(connections, 1, source));
        ASSERT_TRUE(choose_connection_item(connections, 2, source_schema));
        ASSERT_TRUE(choose_connection_item(connections, 3, title));
        ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_transform_transform_assistant_get_server_target(assistant) != nullptr; }, 10000));
        ASSERT_TRUE(choose_connection_item(connections, 4, target));
        ASSERT_TRUE(choose_connection_item(connections, 5, target_schema));
    }
    void next(guint to) {
        spin_for(100);  // as a user would, the page is looked at before Next
        // The summary is read before Next leaves it (it refuses to go on while it reads).
        if (index() == 2 && CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_SUMMARY_PAGE(page(2))) {
            auto* summary = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SUMMARY_PAGE(page(2));
            ASSERT_TRUE(spin_until([&] { return !corvane_interface_assistants_transform_summary_page_get_reading(summary); }, 20000));
        }
        g_signal_emit_by_name(corvane_interface_assistants_assistant_get_button_next(base()), "clicked");
        ASSERT_TRUE(spin_until([&] { return index() == to; }, 20000)) << "page " << to << ": " << corvane_interface_assistants_assistant_get_last_toast(base());
        spin_for(20);
        // A synchronisation's page reads the databases on a worker (the listing, the comparison, the
        // script); the runs are watched by the tests themselves.
        if (G_TYPE_CHECK_INSTANCE_TYPE(page(to), CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_OUTPUT_PAGE) ||
            corvane_interface_assistants_transform_transform_assistant_get_mode(assistant) == CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_TRANSFER)
            return;
        ASSERT_TRUE(spin_until([&] { return !corvane_interface_assistants_assistant_get_job_running(base()); }, 60000)) << "page " << to << " still reads";
    }
    void back(guint to) {
        corvane_interface_assistants_assistant_back(base());
        ASSERT_TRUE(spin_until([&] { return index() == to; }, 10000));
        spin_for(20);
    }
    // The line a synchronisation page names both sides with.
    std::string sides(Page* on) {
        GtkWidget* label = find_widget(GTK_WIDGET(on), [](GtkWidget* w) {
            return GTK_IS_LABEL(w) && g_str_has_prefix(gtk_label_get_text(GTK_LABEL(w)), "Source: ");
        });
        return label ? gtk_label_get_text(GTK_LABEL(label)) : "<no line naming the sides>";
    }

    // ---- the transfer's pages
    auto* objects() const { return CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_OBJECTS_PAGE(page(1)); }
    auto* summary() const { return CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SUMMARY_PAGE(page(2)); }
    auto* output() const { return CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_OUTPUT_PAGE(page(3)); }
    GtkTreeListModel* objects_tree() const { return corvane_interface_assistants_transform_objects_page_get_tree(objects()); }
    std::string name_at(guint position) const {
        auto row = adopt(gtk_tree_list_model_get_row(objects_tree(), position));
        auto item = adopt(static_cast<GObject*>(gtk_tree_list_row_get_item(row.get())));
        return CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(item.get())
                   ? str_or(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(item.get())))
                   : "";
    }
    // The databases the objects page offers (its top rows).
    std::vector<std::string> databases() const {
        std::vector<std::string> out;
        for (guint i = 0; objects_tree() && i < g_list_model_get_n_items(G_LIST_MODEL(objects_tree())); i++) {
            auto row = adopt(gtk_tree_list_model_get_row(objects_tree(), i));
            if (gtk_tree_list_row_get_depth(row.get()) == 0) out.push_back(name_at(i));
        }
        return out;
    }
    // The position of the row `name` below the row at `parent` (-1: the top rows), the parent expanded.
    guint find(const std::string& name, gint parent = -1) {
        guint depth = 0;
        if (parent >= 0) {
            auto row = adopt(gtk_tree_list_model_get_row(objects_tree(), guint(parent)));
            gtk_tree_list_row_set_expanded(row.get(), TRUE);
            depth = gtk_tree_list_row_get_depth(row.get()) + 1;
        }
        for (guint i = parent >= 0 ? guint(parent) + 1 : 0; i < g_list_model_get_n_items(G_LIST_MODEL(objects_tree())); i++) {
            auto row = adopt(gtk_tree_list_model_get_row(objects_tree(), i));
            if (gtk_tree_list_row_get_depth(row.get()) < depth) break;
            if (gtk_tree_list_row_get_depth(row.get()) == depth && name_at(i) == name) return i;
        }
        ADD_FAILURE() << "no row " << name;
        return 0;
    }
    void tick(guint position) { corvane_interface_assistants_transform_objects_page_toggle(objects(), position, TRUE); }
    // The summary's rows: "kind source" -> target.
    std::map<std::string, std::string> summary_rows() const {
        std::map<std::string, std::string> out;
        auto* model = corvane_interface_assistants_transform_summary_page_get_model(summary());
        for (guint i = 0; model && i < g_list_model_get_n_items(G_LIST_MODEL(model)); i++) {
            auto row = adopt(pl::row_at(model, i));
            out[pl::text_at(row.get(), 0) + " " + pl::text_at(row.get(), 1)] = pl::text_at(row.get(), 2);
        }
        return out;
    }
    std::string messages() const {
        CString text(corvane_interface_assistants_transform_output_page_get_messages(output()));
        return text ? text.get() : "";
    }
    bool done() const { return corvane_interface_assistants_transform_output_page_get_done(output()); }
    bool without_errors() const {
        return std::string(corvane_interface_assistants_transform_output_page_get_summary(output())).find("Error: 0 ") != std::string::npos;
    }

    // South's public.twin chosen for west's far, up to the summary; `tables` is the position of
    // south's "Tables".
    void twin_to_summary(ThreeDatabases& dbs, guint& tables) {
        ASSERT_NO_FATAL_FAILURE(connect(dbs.south.name(), "public", dbs.west.name(), "far"));
        ASSERT_NO_FATAL_FAILURE(next(1));
        tables = find("Tables", gint(find("public", gint(find(dbs.south.name())))));
        tick(find("twin", gint(tables)));
        ASSERT_NO_FATAL_FAILURE(next(2));
        corvane_interface_assistants_transform_output_page_set_delay(output(), 10);
    }
    // From the output page Back to the objects page, public.other ticked too, and on to the output page.
    void other_ticked_too(guint tables) {
        ASSERT_NO_FATAL_FAILURE(back(2));
        ASSERT_NO_FATAL_FAILURE(back(1));
        tick(find("other", gint(tables)));
        ASSERT_NO_FATAL_FAILURE(next(2));
        EXPECT_EQ(summary_rows()["table public.other"], "far.other");
        ASSERT_NO_FATAL_FAILURE(next(3));
    }
};

// Both of south's tables arrived in west's far.
void expect_twin_and_other_arrived(TransformWindow& w, ThreeDatabases& dbs) {
    EXPECT_TRUE(w.without_errors()) << w.messages();
    EXPECT_NE(w.messages().find("\"public\".\"other\""), std::string::npos) << w.messages();
    EXPECT_EQ(ThreeDatabases::rows(dbs.west, "far.other"), "(5,\"south other\")");
    EXPECT_EQ(ThreeDatabases::rows(dbs.west, "far.twin"), "(1,\"south public\") (2,)");
}

// The texts of the grid cells below `widget`.
void cells_of(GtkWidget* widget, std::vector<GtkWidget*>& out) {
    if (CORVANE_INTERFACE_DATA_GRID_IS_GRID_CELL(widget)) out.push_back(widget);
    for (GtkWidget* c = gtk_widget_get_first_child(widget); c; c = gtk_widget_get_next_sibling(c)) cells_of(c, out);
}

}  // namespace

// Source south (schema public), target west (schema far). The objects page offers the database the
// run reads; whatever database it offers and the user ticks, the summary names the database read
// and the run reads it, replacing nothing the summary does not name.
TEST(StaysWhereStarted, ATransferReadsTheDatabaseItsSummaryNamesAndReplacesOnlyWhatItNames) {
    ThreeDatabases dbs;
    TransformWindow w(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_TRANSFER);
    ASSERT_NO_FATAL_FAILURE(w.connect(dbs.south.name(), "public", dbs.west.name(), "far"));
    ASSERT_NO_FATAL_FAILURE(w.next(1));
    const auto offered = w.databases();
    EXPECT_EQ(offered, std::vector<std::string>{dbs.south.name()});
    // The user ticks north's public schema when the page offers north, else the offered database's.
    std::string ticked = offered.empty() ? dbs.south.name() : offered.front();
    for (const auto& name : offered)
        if (name == dbs.north.name()) ticked = name;
    ASSERT_NO_FATAL_FAILURE(w.tick(w.find("public", gint(w.find(ticked)))));
    ASSERT_NO_FATAL_FAILURE(w.next(2));
    auto rows = w.summary_rows();
    // The one database row names the database read and the one written.
    std::string named;
    for (const auto& [object, target] : rows)
        if (object.rfind("database ", 0) == 0) {
            EXPECT_TRUE(named.empty()) << "two databases named: " << named << ", " << object;
            named = object.substr(9);
            EXPECT_EQ(target, dbs.west.name());
        }
    EXPECT_EQ(named, dbs.south.name());
    EXPECT_EQ(rows["table public.twin"], "far.twin");
    EXPECT_EQ(rows.count("table public.only_north"), 0u);
    // Everything the run may touch, before it.
    auto before = dbs.everything();
    corvane_interface_assistants_transform_output_page_set_delay(w.output(), 10);
    ASSERT_NO_FATAL_FAILURE(w.next(3));
    ASSERT_TRUE(spin_until([&] { return w.done(); }, 60000));
    EXPECT_NE(std::string(corvane_interface_assistants_transform_output_page_get_summary(w.output())).find("Error: 0 "), std::string::npos)
        << w.messages();
    // Each table the summary names holds in west what it holds in the summary's database; nothing
    // else changed.
    ScratchDb& read = dbs.by_name(named.empty() ? dbs.south.name() : named);
    auto after = dbs.everything();
    for (const auto& [object, target] : rows) {
        if (object.rfind("table ", 0) != 0) continue;
        const std::string arrived = dbs.west.name() + ":" + target;
        EXPECT_EQ(after[arrived], ThreeDatabases::rows(read, object.substr(6))) << object;
        after.erase(arrived);
        before.erase(arrived);
    }
    EXPECT_EQ(ThreeDatabases::rows(dbs.west, "far.twin"), "(1,\"south public\") (2,)");
    EXPECT_EQ(after, before);
}

// A finished transfer, then Back to the objects page, another table ticked, and on to the output
// page again: the page never shows the earlier run as the run of the changed choices. It runs them.
TEST(StaysWhereStarted, AChangedPlanAfterAFinishedTransferRunsAndNeverShowsAStaleFinished) {
    ThreeDatabases dbs;
    TransformWindow w(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_TRANSFER);
    guint tables = 0;
    ASSERT_NO_FATAL_FAILURE(w.twin_to_summary(dbs, tables));
    ASSERT_NO_FATAL_FAILURE(w.next(3));
    ASSERT_TRUE(spin_until([&] { return w.done(); }, 60000));
    EXPECT_EQ(w.messages().find("\"public\".\"other\""), std::string::npos) << w.messages();
    EXPECT_EQ(dbs.west.exec("SELECT to_regclass('far.other') IS NULL"), "t");

    // Unchanged choices: Back and on again keeps the finished run above, runs nothing again, and
    // says so below it (the earlier outcome is not the answer to this Next).
    const std::string first_log = w.messages();
    ASSERT_NO_FATAL_FAILURE(w.back(2));
    ASSERT_NO_FATAL_FAILURE(w.next(3));
    spin_for(300);
    EXPECT_TRUE(w.done());
    EXPECT_EQ(w.messages(), first_log + "\n\nNothing to run: the choices are those of the run above, which has finished. Nothing was sent.");

    ASSERT_NO_FATAL_FAILURE(w.other_ticked_too(tables));
    // At once the page does not say the changed choices are done, and then it runs them.
    EXPECT_FALSE(w.done()) << w.messages();
    ASSERT_TRUE(spin_until([&] { return w.done(); }, 60000));
    expect_twin_and_other_arrived(w, dbs);
}

// A transfer held up by a lock on its target, then Back, another table ticked, and on to the output
// page again: the page says plainly that the changed choices have not run; once the first run ends
// they run.
TEST(StaysWhereStarted, AChangedPlanDuringARunSaysItHasNotRunAndRunsAfterIt) {
    ThreeDatabases dbs;
    TransformWindow w(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_TRANSFER);
    guint tables = 0;
    ASSERT_NO_FATAL_FAILURE(w.twin_to_summary(dbs, tables));
    // The target table stays locked until the test lets it go: the run waits on it.
    dbs.west.exec("BEGIN; LOCK TABLE far.twin IN ACCESS EXCLUSIVE MODE");
    ASSERT_NO_FATAL_FAILURE(w.next(3));
    ASSERT_TRUE(spin_until([&] {
        return dbs.north.exec("SELECT count(*) FROM pg_stat_activity WHERE datname = '" + dbs.west.name() + "' AND wait_event_type = 'Lock'") != "0";
    }, 30000));
    ASSERT_NO_FATAL_FAILURE(w.other_ticked_too(tables));
    EXPECT_FALSE(w.done());
    EXPECT_NE(w.messages().find("they have not run"), std::string::npos) << w.messages();
    dbs.west.exec("COMMIT");
    // The first run ends, then the changed choices run.
    ASSERT_TRUE(spin_until([&] { return w.done() && w.messages().find("\"public\".\"other\"") != std::string::npos; }, 60000)) << w.messages();
    expect_twin_and_other_arrived(w, dbs);
}

// Source south.public, target west.far: the row to insert whose name is NULL is previewed as
// "(Null)" in the grids' placeholder style, as the script writes it; the table mapping, the preview
// and the script name the target database.
TEST(StaysWhereStarted, TheSyncPreviewShowsANullAsNullAndNamesTheTargetDatabase) {
    ThreeDatabases dbs;
    TransformWindow w(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_SYNCHRONIZE_DATA);
    ASSERT_NO_FATAL_FAILURE(w.connect(dbs.south.name(), "public", dbs.west.name(), "far"));
    const std::string sides = "Source: " + dbs.south.name() + ".public → Target: " + dbs.west.name() + ".far";
    ASSERT_NO_FATAL_FAILURE(w.next(1));
    EXPECT_EQ(w.sides(w.page(1)), sides);
    ASSERT_NO_FATAL_FAILURE(w.next(2));
    auto* result = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_RESULT_PAGE(w.page(2));
    ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_base_page_get_is_completed(w.page(2)); }, 20000));
    EXPECT_EQ(w.sides(w.page(2)), sides);
    // twin: row 2 is to be inserted, its name NULL.
    GListModel* shown = corvane_interface_assistants_transform_result_page_get_shown(result);
    guint twin = G_MAXUINT;
    for (guint i = 0; i < g_list_model_get_n_items(shown); i++) {
        auto row = adopt(static_cast<CorvaneProvidersContractsRowModel*>(g_list_model_get_item(shown, i)));
        if (pl::text_at(row.get(), 0) == "twin") twin = i;
    }
    ASSERT_NE(twin, G_MAXUINT);
    corvane_interface_assistants_transform_result_page_select(result, twin);
    auto* source = corvane_interface_assistants_transform_result_page_get_pane(result, "source");
    GtkWidget* grid = GTK_WIDGET(corvane_interface_data_grid_igridable_get_grid(CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(source)));
    std::vector<std::string> texts;
    GtkWidget* null_cell = nullptr;
    ASSERT_TRUE(spin_until([&] {
        std::vector<GtkWidget*> cells;
        cells_of(grid, cells);
        texts.clear();
        null_cell = nullptr;
        for (GtkWidget* c : cells) {
            texts.emplace_back(corvane_interface_data_grid_grid_cell_get_text(CORVANE_INTERFACE_DATA_GRID_GRID_CELL(c)));
            if (texts.back() == "(Null)" || texts.back() == "(Default)") null_cell = c;
        }
        return null_cell != nullptr;
    }, 10000)) << "no cell for the NULL";
    EXPECT_EQ(std::string(corvane_interface_data_grid_grid_cell_get_text(CORVANE_INTERFACE_DATA_GRID_GRID_CELL(null_cell))), "(Null)");
    EXPECT_TRUE(gtk_widget_has_css_class(null_cell, "datagrid-dbnull"));
    ASSERT_NO_FATAL_FAILURE(w.next(3));
    EXPECT_EQ(w.sides(w.page(3)), sides);
    CString script(corvane_interface_editor_code_view_get_text(
        corvane_interface_assistants_transform_script_page_get_editor(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SCRIPT_PAGE(w.page(3)))));
    EXPECT_NE(std::string(script.get()).find("NULL"), std::string::npos) << script.get();
}

// An import opened from the workspace (no table given) on south, whose public schema holds twin,
// aaa_first and chosen: no table is picked for the user, no column is mapped, Next is insensitive
// and refuses; once the user picks chosen, the file's rows land there and nowhere else.
TEST(StaysWhereStarted, AnImportFromTheWorkspaceWaitsForItsTableThenFillsOnlyThatOne) {
    ThreeDatabases dbs;
    for (ScratchDb* db : {&dbs.north, &dbs.south, &dbs.west})
        db->exec("CREATE TABLE public.aaa_first (a text, b text); CREATE TABLE public.chosen (a text, b text)");
    auto conn = open_connection(dbs.south.name());
    TempDir dir;
    const std::string path = dir.file("in.json");
    ASSERT_TRUE(g_file_set_contents(path.c_str(), "[{\"a\": \"x\", \"b\": \"y\"}]", -1, nullptr));
    g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
    auto* assistant = corvane_interface_assistants_import_import_assistant_new(conn.get(), "", "", "");
    ASSERT_TRUE(assistant);
    auto* base = CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(assistant);
    gtk_window_set_default_size(GTK_WINDOW(assistant), 900, 700);
    gtk_window_present(GTK_WINDOW(assistant));
    auto index = [&] { return corvane_interface_assistants_assistant_get_index(base); };
    GtkWidget* next_button = corvane_interface_assistants_assistant_get_button_next(base);
    auto next = [&](guint to) {
        g_signal_emit_by_name(next_button, "clicked");
        ASSERT_TRUE(spin_until([&] { return index() == to; }, 10000)) << "page " << to << ": " << corvane_interface_assistants_assistant_get_last_toast(base);
        spin_for(20);
    };
    auto* format = CORVANE_INTERFACE_ASSISTANTS_IMPORT_FORMAT_PAGE(corvane_interface_assistants_import_import_assistant_get_format_page(assistant));
    ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(format)); }));
    corvane_interface_assistants_import_format_page_set_format(format, "json");
    corvane_interface_assistants_import_format_page_choose_file(format, path.c_str());
    ASSERT_NO_FATAL_FAILURE(next(1));
    auto* preview = CORVANE_INTERFACE_ASSISTANTS_IMPORT_PREVIEW_PAGE(corvane_interface_assistants_import_import_assistant_get_preview_page(assistant));
    ASSERT_TRUE(spin_until([&] {
        return corvane_interface_assistants_base_page_get_is_completed(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(preview)) &&
               !corvane_interface_assistants_import_preview_page_get_busy(preview);
    }, 30000));
    ASSERT_NO_FATAL_FAILURE(next(2));
    auto* columns = CORVANE_INTERFACE_ASSISTANTS_IMPORT_COLUMNS_PAGE(corvane_interface_assistants_import_import_assistant_get_columns_page(assistant));
    auto targets = [&] {
        std::vector<std::string> out;
        GListModel* list = corvane_interface_assistants_import_columns_page_get_mappings(columns);
        for (guint i = 0; i < g_list_model_get_n_items(list); i++) {
            auto row = adopt(static_cast<CorvaneInterfaceAssistantsImportColumnMapping*>(g_list_model_get_item(list, i)));
            out.push_back(str_or(corvane_interface_assistants_import_column_mapping_get_target(row.get())));
        }
        return out;
    };
    auto* table = CORVANE_BRENNIC_META_MODEL_META_OBJECT(corvane_interface_assistants_import_import_assistant_get_table(assistant));
    // Waiting: no table, no mapping, Next insensitive and, pressed all the same, refused.
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_name(table), "");
    EXPECT_EQ(targets(), (std::vector<std::string>{"", ""}));
    EXPECT_FALSE(gtk_widget_get_sensitive(next_button));
    g_signal_emit_by_name(next_button, "clicked");
    spin_for(100);
    EXPECT_EQ(index(), 2u);
    EXPECT_STREQ(corvane_interface_assistants_assistant_get_last_toast(base), "Choose the target table first.");
    // The user picks chosen.
    corvane_interface_assistants_import_columns_page_select(columns, nullptr, "public", "chosen");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_name(table), "chosen");
    EXPECT_EQ(targets(), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(gtk_widget_get_sensitive(next_button));
    auto* process = CORVANE_INTERFACE_ASSISTANTS_IMPORT_PROCESS_PAGE(corvane_interface_assistants_import_import_assistant_get_process_page(assistant));
    corvane_interface_assistants_import_process_page_set_delay(process, 20);
    ASSERT_NO_FATAL_FAILURE(next(3));
    ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_base_page_get_is_completed(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(process)); }, 30000));
    EXPECT_EQ(pl::option(corvane_interface_assistants_assistant_get_options(base), "SUMMARY"), "Import 1 data rows successfully.");
    for (ScratchDb* db : {&dbs.north, &dbs.south, &dbs.west}) {
        EXPECT_EQ(ThreeDatabases::rows(*db, "public.chosen"), db == &dbs.south ? "(x,y)" : "") << db->name();
        EXPECT_EQ(ThreeDatabases::rows(*db, "public.aaa_first"), "") << db->name();
    }
    gtk_window_destroy(GTK_WINDOW(assistant));
    spin_for(20);
    corvane_brennic_contracts_database_iconnection_close(conn.get());
}

// A table of schema work whose trigger runs work.touch_fn(), transferred into the public schema of a
// database that has work.touch_fn: what the table needs is made first in the target schema, so the
// trigger is made and calls the copy of its routine there, and it works as the source's does. Transferred again with "Drop target objects before
// create" off, the summary says that the table is there and kept, and what the run does with it.
TEST(RunsWhatItShowed, ATransferredTablesTriggerCallsItsRoutineInAnotherSchemaAndTheSummarySaysWhatIsKept) {
    ScratchDb lab{"lab"}, lab2{"labt"};
    const std::string routine = "CREATE SCHEMA work; CREATE FUNCTION work.touch_fn() RETURNS trigger LANGUAGE plpgsql AS "
                                "$$BEGIN NEW.touched := true; RETURN NEW; END$$;";
    lab.exec(routine + "CREATE TABLE work.t (id int PRIMARY KEY, touched boolean NOT NULL DEFAULT false); INSERT INTO work.t VALUES (1, false);"
             "CREATE TRIGGER touch BEFORE UPDATE ON work.t FOR EACH ROW EXECUTE FUNCTION work.touch_fn();");
    lab2.exec(routine);
    TransformWindow w(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_TRANSFER);
    ASSERT_NO_FATAL_FAILURE(w.connect(lab.name(), "work", lab2.name(), "public"));
    ASSERT_NO_FATAL_FAILURE(w.next(1));
    const guint tables = w.find("Tables", gint(w.find("work", gint(w.find(lab.name())))));
    w.tick(w.find("t", gint(tables)));
    ASSERT_NO_FATAL_FAILURE(w.next(2));
    ASSERT_TRUE(spin_until([&] { return !corvane_interface_assistants_transform_summary_page_get_reading(w.summary()); }, 20000));
    const std::string fresh = str_or(corvane_interface_assistants_transform_summary_page_get_note(w.summary()));
    EXPECT_NE(fresh.find("None of these objects is in"), std::string::npos) << fresh;
    corvane_interface_assistants_transform_output_page_set_delay(w.output(), 10);
    ASSERT_NO_FATAL_FAILURE(w.next(3));
    ASSERT_TRUE(spin_until([&] { return w.done(); }, 60000));
    EXPECT_TRUE(w.without_errors()) << w.messages();
    EXPECT_EQ(lab2.exec("SELECT p.pronamespace::regnamespace::text || '.' || p.proname FROM pg_trigger t JOIN pg_proc p ON p.oid = t.tgfoid "
                        "WHERE t.tgrelid = 'public.t'::regclass AND t.tgname = 'touch'"),
              "public.touch_fn");
    EXPECT_EQ(lab2.exec("UPDATE public.t SET id = id RETURNING touched::text"), "true");

    // Again, with the existing table kept: the summary says so instead of "none is there yet".
    ASSERT_NO_FATAL_FAILURE(w.back(2));
    GeeHashMap* options = corvane_interface_assistants_assistant_get_options(w.base());
    pl::set_option(options, "OPTION|RESULT|DROP_OBJECT", "false");
    corvane_interface_assistants_transform_summary_page_refresh(w.summary());
    ASSERT_TRUE(spin_until([&] { return !corvane_interface_assistants_transform_summary_page_get_reading(w.summary()); }, 20000));
    const std::string kept = str_or(corvane_interface_assistants_transform_summary_page_get_note(w.summary()));
    EXPECT_EQ(kept.find("None of these objects"), std::string::npos) << kept;
    EXPECT_NE(kept.find("Already in “" + lab2.name() + "” and kept as they are"), std::string::npos) << kept;
    EXPECT_NE(kept.find("table \"public\".\"t\""), std::string::npos) << kept;
    EXPECT_NE(kept.find("rows are added"), std::string::npos) << kept;
}
