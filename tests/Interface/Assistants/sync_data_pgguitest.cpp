// The data synchronisation assistant against two scratch databases of the test server: the table
// mapping page (pairs by exact name, "Default" mappings, the preview switch), the result page's
// counts, ticks and toggles, and a run that makes the ticked target tables equal to the source's.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <atomic>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "Brennic/Helpers/service_helper.hpp"
#include "Common/ref.hpp"
#include "Interface/Assistants/Transform/connection_page.hpp"
#include "Interface/Assistants/Transform/field_mapping.hpp"
#include "Interface/Assistants/Transform/output_page.hpp"
#include "Interface/Assistants/Transform/result_page.hpp"
#include "Interface/Assistants/Transform/script_page.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Assistants/Transform/tables_page.hpp"
#include "Interface/Assistants/Transform/transform_assistant.hpp"
#include "Interface/Assistants/page_lists.hpp"
#include "Providers/Contracts/server_setting.hpp"
#include "tests/Interface/Assistants/connection_choice.hpp"
#include "tests/Interface/chooser_support.hpp"
#include "tests/Interface/Objects/Query/query_view_support.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/pg_support.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;
namespace pl = corvane::ui::assistant;

namespace {

using Assistant = CorvaneInterfaceAssistantsTransformTransformAssistant;
using Page = CorvaneInterfaceAssistantsBasePage;
using Row = CorvaneProvidersContractsRowModel;

// The number rises with each call and the process id differs between test processes running at the
// same time, so two fixtures do not share a title. That matters because `connect()` finds the
// server profile in the choosers by its title alone. Process 4711 gives "Sync 4711-0", then "Sync
// 4711-1".
std::string unique_title() {
    static std::atomic<int> n{0};
    return "Sync " + std::to_string(getpid()) + "-" + std::to_string(n++);
}

// Holds what a test needs from start to end: two scratch databases, a server profile registered
// under a unique title, and the assistant window. Calls go in the order `open()`, `connect()`,
// then `next()` page by page, since each relies on the state the one before has reached. Members
// are destroyed in reverse order after the destructor's body, so the window is closed and the
// profile unregistered before `target` and `source` go.
struct SyncFixture {
    ScratchDb source{"sds"}, target{"sdt"};
    Ref<CorvaneProvidersContractsServer> profile;
    Ref<CorvaneProvidersContractsServerSetting> tree = adopt(corvane_brennic_helpers_service_helper_servers());
    std::string title = unique_title();
    // Null until `open()`, and the other accessors go through it, so they may be used only after
    // that. It is a plain pointer without a reference of its own: GTK's list of toplevels keeps
    // the window alive until it is closed.
    Assistant* assistant = nullptr;

    // The schemas come first, so the caller's SQL can name its tables as `s.…` in the source and
    // `t.…` in the target. The profile must be in the server tree before the assistant is opened
    // and `connect()` looks for its title.
    SyncFixture(const std::string& source_sql, const std::string& target_sql) {
        // The switch belongs to the default `GtkSettings` of the process and the fixture does not
        // put it back, so it also holds for tests that run later in the same process.
        g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
        source.exec("CREATE SCHEMA s;" + source_sql);
        target.exec("CREATE SCHEMA t;" + target_sql);
        profile = local_server("postgres");
        corvane_providers_contracts_server_set_title(profile.get(), title.c_str());
        corvane_providers_contracts_server_setting_append(tree.get(), profile.get(), "", "");
    }
    // The null check covers a fixture whose `open()` was never reached. After the close the main
    // loop gets a moment to finish with the window while the profile is still registered; only
    // then is it removed, with the same two empty arguments it was appended with.
    ~SyncFixture() {
        if (assistant) gtk_window_close(GTK_WINDOW(assistant));
        spin_for(50);
        corvane_providers_contracts_server_setting_remove(tree.get(), profile.get(), "", "");
    }
    CorvaneInterfaceAssistantsAssistant* base() const { return CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(assistant); }
    GeeHashMap* options() const { return corvane_interface_assistants_assistant_get_options(base()); }
    Page* page(guint i) const { return corvane_interface_assistants_assistant_get_page(base(), i); }
    guint index() const { return corvane_interface_assistants_assistant_get_index(base()); }
    // The position of the page of `type`.
    guint where(GType type) const {
        // Finds a page by its class, so callers need not fix its position. A missing type records
        // a failure and returns 0, which is the connection page: a caller that goes on would cast
        // the wrong page.
        for (guint i = 0; i < corvane_interface_assistants_assistant_get_n_pages(base()); i++)
            if (G_TYPE_CHECK_INSTANCE_TYPE(page(i), type)) return i;
        ADD_FAILURE() << "no page " << g_type_name(type);
        return 0;
    }
    // Page 0 is cast directly, without the search by type that the other page accessors use.
    auto* connections() const { return CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_CONNECTION_PAGE(page(0)); }
    auto* tables() const { return CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TABLES_PAGE(page(where(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_TABLES_PAGE))); }
    auto* result() const { return CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_RESULT_PAGE(page(where(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_RESULT_PAGE))); }
    auto* output() const { return CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_OUTPUT_PAGE(page(where(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_OUTPUT_PAGE))); }
    std::string opt(const std::string& key) const {
        CString v(static_cast<gchar*>(gee_abstract_map_get(GEE_ABSTRACT_MAP(options()), key.c_str())));
        return v ? v.get() : "<none>";
    }

    // Like the other helpers that assert, it can only leave itself on a fatal failure. The test
    // goes on unless the call is wrapped in `ASSERT_NO_FATAL_FAILURE`, as the tests do.
    void open() {
        assistant = corvane_interface_assistants_transform_transform_assistant_new(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_SYNCHRONIZE_DATA);
        g_object_ref_sink(assistant);
        g_object_unref(assistant);  // the toplevel list keeps it until it is destroyed
        // A column view builds row widgets only around the part in view. The searches for entries,
        // drop-downs and ticks in the mapping grid therefore depend on a window large enough to
        // show the rows they look for.
        gtk_window_set_default_size(GTK_WINDOW(assistant), 1200, 800);
        gtk_window_present(GTK_WINDOW(assistant));
        // The choosers are used right after this, so the first page has to be on screen before
        // `open()` returns.
        ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(page(0))); }));
    }

    // Rows 0 to 2 are the source's server, database and schema, rows 3 to 5 the same for the
    // target.
    bool choose(guint row, const std::string& text, int timeout = 10000) {
        return choose_connection_item(connections(), row, text, timeout);
    }

    // Each side goes from server to database to schema. Both sides pick the same profile, so
    // source and target differ only in the database and the schema: `s` in one, `t` in the other.
    void connect() {
        ASSERT_TRUE(choose(0, title));
        // The source server is not there as soon as its title is chosen. The database is picked
        // only once the assistant holds the server, and the target side waits in the same way.
        ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_transform_transform_assistant_get_server_source(assistant) != nullptr; }, 10000));
        ASSERT_TRUE(choose(1, source.name()));
        ASSERT_TRUE(choose(2, "s"));
        ASSERT_TRUE(choose(3, title));
        ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_transform_transform_assistant_get_server_target(assistant) != nullptr; }, 10000));
        ASSERT_TRUE(choose(4, target.name()));
        ASSERT_TRUE(choose(5, "t"));
    }

    // Presses Next and returns once page `to` is shown and its background job has ended, so the
    // caller can read the page's content at once. `to` has to be the page that Next leads to from
    // here; otherwise the wait runs out.
    void next(guint to) {
        spin_for(100);
        // Emitting the signal runs the handlers even on an insensitive button. For that reason the
        // failure text below also tells whether the button was sensitive and the page completed.
        g_signal_emit_by_name(corvane_interface_assistants_assistant_get_button_next(base()), "clicked");
        ASSERT_TRUE(spin_until([&] { return index() == to; }, 20000))
            << "page " << to << ": " << corvane_interface_assistants_assistant_get_last_toast(base()) << " at " << index() << ", completed "
            << corvane_interface_assistants_base_page_get_is_completed(page(index())) << ", source "
            << (corvane_interface_assistants_transform_transform_assistant_get_server_source(assistant) != nullptr) << ", target "
            << (corvane_interface_assistants_transform_transform_assistant_get_server_target(assistant) != nullptr) << ", sensitive "
            << gtk_widget_get_sensitive(corvane_interface_assistants_assistant_get_button_next(base()));
        // The index can change a little before the page's job starts. Without this pause the check
        // below could find no job running yet and return before the page has read anything.
        spin_for(50);
        // The page reads the databases on a worker (the listing, the comparison, the script).
        ASSERT_TRUE(spin_until([&] { return !corvane_interface_assistants_assistant_get_job_running(base()); }, 60000))
            << "page " << to << " still reads";
    }
    // The mapping editor window of `title` that `do_field_mapping` opens once it has read both tables.
    GtkWindow* editor_window(const char* title) {
        // Stays null when no such window turns up in time. The result of the wait is not looked at
        // here, so callers have to check the returned pointer.
        GtkWindow* found = nullptr;
        spin_until([&] {
            GListModel* toplevels = gtk_window_get_toplevels();
            for (guint i = 0; i < g_list_model_get_n_items(toplevels); i++) {
                // The reference taken here ends with each pass. The pointer kept in `found` stays
                // good because the toplevel list holds the window, until it is closed.
                auto w = adopt(GTK_WINDOW(g_list_model_get_item(toplevels, i)));
                // Visibility counts as well as the title, so a window that is hidden but still
                // listed is not taken for an open editor. If several match, the last one in the
                // list wins.
                if (g_strcmp0(gtk_window_get_title(w.get()), title) == 0 && gtk_widget_get_visible(GTK_WIDGET(w.get()))) found = w.get();
            }
            return found != nullptr;
        }, 20000);
        return found;
    }

    // The mapping row of source table `name`.
    Ref<Row> mapping(const std::string& name) {
        // Searches the model rather than the widgets, so the row need not be visible in the grid.
        // In these rows column 0 is the source table, 1 the tick, 2 the target table, 3 the key
        // mapping and 4 the field mapping.
        auto* model = corvane_interface_assistants_transform_tables_page_get_model(tables());
        for (guint i = 0; i < g_list_model_get_n_items(G_LIST_MODEL(model)); i++) {
            auto row = adopt(pl::row_at(model, i));
            if (pl::text_at(row.get(), 0) == name) return row;
        }
        // A table that is not listed is a failure here, and the empty reference returned has to be
        // checked before its columns are read.
        ADD_FAILURE() << "no mapping row " << name;
        return {};
    }
    // The result row of source table `name` among the rows shown.
    Ref<Row> result_row(const std::string& name) {
        // Looks only at the rows left by the toggles, and a missing one gives an empty reference
        // without a failure. Tests use that to check that a table is absent, for instance `keep`
        // after its tick is gone.
        GListModel* shown = corvane_interface_assistants_transform_result_page_get_shown(result());
        for (guint i = 0; i < g_list_model_get_n_items(shown); i++) {
            auto row = adopt(static_cast<Row*>(g_list_model_get_item(shown, i)));
            if (pl::text_at(row.get(), 0) == name) return row;
        }
        return {};
    }
    guint shown() { return g_list_model_get_n_items(corvane_interface_assistants_transform_result_page_get_shown(result())); }
    // The rows a pane shows, once they are all sorted out (the pane sorts them out a batch at a time).
    guint pane_rows(const char* pane) {
        // `pane` is "source" or "target". A filter model that works in batches reports only the
        // rows sorted out so far, so the count is taken after the pending numbers have dropped to
        // zero.
        GListModel* rows = corvane_interface_assistants_transform_data_preview_get_rows(corvane_interface_assistants_transform_result_page_get_pane(result(), pane));
        auto pending = [&] {
            // The rows may be a single filter model or a flattened list of several models. In the
            // second case the flattened list has no pending number of its own, so its parts are
            // asked instead and their numbers added up.
            std::vector<GListModel*> parts{rows};
            if (GTK_IS_FLATTEN_LIST_MODEL(rows)) {
                parts.clear();
                GListModel* store = gtk_flatten_list_model_get_model(GTK_FLATTEN_LIST_MODEL(rows));
                for (guint i = 0; i < g_list_model_get_n_items(store); i++) {
                    auto part = adopt(static_cast<GListModel*>(g_list_model_get_item(store, i)));
                    // The reference in `part` ends with the pass, so the collected pointers rest
                    // on the model still holding its parts. They are used up within the same call
                    // of `pending` and gathered anew for the next.
                    parts.push_back(part.get());
                }
            }
            guint left = 0;
            for (GListModel* part : parts)
                if (GTK_IS_FILTER_LIST_MODEL(part)) left += gtk_filter_list_model_get_pending(GTK_FILTER_LIST_MODEL(part));
            // Parts that are not filter models add nothing, since their rows are complete from the
            // start.
            return left;
        };
        // An `EXPECT` rather than an `ASSERT`: the function has to return a value, and a fatal
        // assertion works only in functions returning void.
        EXPECT_TRUE(spin_until([&] { return pending() == 0; })) << "the " << pane << " pane's rows were never all sorted out";
        return g_list_model_get_n_items(rows);
    }
    // `toggle` is the name the result page knows the button by, such as "all", "insert", "delete"
    // or "identical". The short spin lets the page react before the test counts rows.
    void flip(const char* toggle, bool on) {
        gtk_toggle_button_set_active(corvane_interface_assistants_transform_result_page_get_toggle(result(), toggle), on);
        spin_for(20);
    }
};

// The widgets of `type` below `widget`, in tree order.
void collect(GtkWidget* widget, GType type, std::vector<GtkWidget*>& out) {
    // The widget itself is tested before its children, so a parent comes ahead of what it
    // contains, and subclasses of `type` match too. Results are added to `out`, so a vector used a
    // second time has to be cleared first. The pointers carry no reference.
    if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type)) out.push_back(widget);
    for (GtkWidget* c = gtk_widget_get_first_child(widget); c; c = gtk_widget_get_next_sibling(c)) collect(c, type, out);
}

// The key-mapping (column 3) or field-mapping (column 4) entry of the mapping row `row`, as the
// grid shows it: told apart by the editor its icon offers.
GtkEntry* entry_of(GtkColumnView* view, Row* row, gint column) {
    // These texts have to equal the page's tooltips exactly, or no entry is found. Any column
    // other than 3 is treated as the field mapping.
    const char* tooltip = column == 3 ? "Click to enlarge key mapping editor..." : "Click to enlarge field mapping editor...";
    std::vector<GtkWidget*> entries;
    collect(GTK_WIDGET(view), GTK_TYPE_ENTRY, entries);
    for (GtkWidget* e : entries) {
        g_autofree char* offered = gtk_entry_get_icon_tooltip_text(GTK_ENTRY(e), GTK_ENTRY_ICON_SECONDARY);
        // A grid reuses its widgets for different rows, so the entry is matched by the row object
        // it is bound to now. The key and field entries of a row are bound to the same object,
        // which is why the tooltip has to decide between them.
        if (g_object_get_data(G_OBJECT(e), "LISTITEM") == row && g_strcmp0(offered, tooltip) == 0) return GTK_ENTRY(e);
    }
    // Null also means that the grid has not built the row's widgets yet, so callers ask again in a
    // `spin_until` or assert the result.
    return nullptr;
}

// A fingerprint of a query's rows that does not depend on their physical order. Rows (1,a) and
// (2,b) become the text "(1,a)|(2,b)", whose md5 is followed by ":2". Duplicates stay in, and a
// null differs from an empty text because PostgreSQL writes them as (1,) and (1,""). For no rows
// `string_agg` gives null, which `coalesce` turns into an empty text, so the result ends in ":0"
// instead of being null.
std::string sum(ScratchDb& db, const std::string& select) {
    return db.exec("SELECT md5(coalesce(string_agg(r::text, '|' ORDER BY r::text), '')) || ':' || count(*) FROM (" + select + ") r");
}

}  // namespace

// Goes no further than the table page and compares or runs nothing. Most steps look at two places:
// the mapping row, which keeps whatever was chosen, and the option map, which names a pair only
// while it is ticked.
TEST(SyncData, TheTablePagePairsByExactNameShowsDefaultMappingsAndWritesThePairs) {
    // The quotes around "X" make PostgreSQL keep the capital, so `s.x` and `t."X"` differ only in
    // case. Table `a` exists only in the source and `c` only in the target, which leaves `b` as
    // the one exact match.
    SyncFixture f("CREATE TABLE s.a (id int PRIMARY KEY); CREATE TABLE s.b (id int PRIMARY KEY, v text); CREATE TABLE s.x (id int PRIMARY KEY);",
                  "CREATE TABLE t.b (id int PRIMARY KEY, v text); CREATE TABLE t.c (id int PRIMARY KEY); CREATE TABLE t.\"X\" (id int PRIMARY KEY);");
    ASSERT_NO_FATAL_FAILURE(f.open());
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(f.assistant)), "Connections - Data synchronization");
    ASSERT_NO_FATAL_FAILURE(f.connect());
    // The tests fix the order of the pages between them: 0 connections, 1 tables, 2 result, 3
    // script, 4 output.
    const guint tables_at = f.where(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_TABLES_PAGE);
    EXPECT_EQ(tables_at, 1u);
    ASSERT_NO_FATAL_FAILURE(f.next(tables_at));

    // a has no partner, b pairs with b, x does not pair with X.
    struct Case { const char* source; bool ticked; const char* target; };
    for (const Case& c : {Case{"a", false, ""}, Case{"b", true, "b"}, Case{"x", false, ""}}) {
        auto row = f.mapping(c.source);
        ASSERT_TRUE(row) << c.source;
        EXPECT_EQ(pl::bool_at(row.get(), 1), c.ticked) << c.source;
        EXPECT_EQ(pl::text_at(row.get(), 2), c.target) << c.source;
        EXPECT_EQ(f.opt(std::string("table|") + c.source + "|NAME"), c.ticked ? c.target : "<none>") << c.source;
    }
    GtkStringList* targets = corvane_interface_assistants_transform_tables_page_get_targets(f.tables());
    // Three target tables and an empty entry in front, which matches the empty target of an
    // unpaired row. The tables are compared as a set, so their order is left open.
    ASSERT_EQ(g_list_model_get_n_items(G_LIST_MODEL(targets)), 4u);
    EXPECT_STREQ(gtk_string_list_get_string(targets, 0), "");
    std::set<std::string> offered;
    for (guint i = 1; i < 4; i++) offered.insert(gtk_string_list_get_string(targets, i));
    EXPECT_EQ(offered, (std::set<std::string>{"b", "c", "X"}));

    // An empty mapping shows "Default" and stays empty; a typed one is stored, and emptied again it goes.
    GtkColumnView* view = corvane_interface_assistants_transform_tables_page_get_view(f.tables());
    auto b = f.mapping("b");
    GtkEntry* keys = nullptr;
    // The grid creates its entries while the main loop runs, so the first search may come too
    // early and is repeated until the entry is there.
    ASSERT_TRUE(spin_until([&] { return (keys = entry_of(view, b.get(), 3)) != nullptr; }));
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(keys)), "");
    EXPECT_STREQ(gtk_entry_get_placeholder_text(keys), "Default");
    EXPECT_EQ(pl::text_at(b.get(), 3), "");
    EXPECT_EQ(f.opt("table|b|KEYS"), "<none>");
    // Setting the text fires the entry's change handling within the call, so the row and the
    // option can be checked on the next lines without running the main loop.
    gtk_editable_set_text(GTK_EDITABLE(keys), "id=id");
    EXPECT_EQ(pl::text_at(b.get(), 3), "id=id");
    EXPECT_EQ(f.opt("table|b|KEYS"), "id=id");
    gtk_editable_set_text(GTK_EDITABLE(keys), "");
    EXPECT_EQ(f.opt("table|b|KEYS"), "<none>");
    GtkEntry* fields = entry_of(view, b.get(), 4);
    ASSERT_TRUE(fields);
    EXPECT_STREQ(gtk_entry_get_placeholder_text(fields), "Default");

    // The key mapping editor: its own window, loaded with the key pairs by name; a change reaches the
    // entry and the pair's key. Closed, it goes; the icon opens a new one.
    auto editor_window = [] {
        // Looks once and does not wait, unlike the fixture's method of the same name. It is used
        // where no window is expected, and there the fixture's version would spend its full 20
        // seconds before returning null.
        GtkWindow* found = nullptr;
        GListModel* toplevels = gtk_window_get_toplevels();
        for (guint i = 0; i < g_list_model_get_n_items(toplevels); i++) {
            auto w = adopt(GTK_WINDOW(g_list_model_get_item(toplevels, i)));
            if (g_strcmp0(gtk_window_get_title(w.get()), "Primary key mapping - Table mapping") == 0 && gtk_widget_get_visible(GTK_WIDGET(w.get())))
                found = w.get();
        }
        return found;
    };
    // TRUE asks for the key mapping, which gives the window its "Primary key mapping" title. The
    // entry passed in tells the page which row and text the editor works on.
    corvane_interface_assistants_transform_tables_page_do_field_mapping(f.tables(), keys, TRUE);
    GtkWindow* first = f.editor_window("Primary key mapping - Table mapping");
    ASSERT_TRUE(first);
    auto* editor = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_FIELD_MAPPING(gtk_window_get_child(first));
    // What the editor holds, in the same form as the entry's text. It shows `id=id` although the
    // entry is still empty, so the pairs found by name are a proposal until something is changed.
    CString loaded(corvane_interface_assistants_transform_field_mapping_save(editor));
    EXPECT_STREQ(loaded.get(), "id=id");
    EXPECT_EQ(f.opt("table|b|KEYS"), "<none>");  // opening changes nothing
    // The value equals what the editor already showed, yet setting it stores it: the mapping moves
    // from the unwritten default to an explicit `id=id` in the entry and the option map.
    corvane_interface_assistants_transform_field_mapping_set_row(editor, 0, "id=id");
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(keys)), "id=id");
    EXPECT_EQ(f.opt("table|b|KEYS"), "id=id");
    gtk_window_close(first);
    spin_for(20);
    EXPECT_FALSE(editor_window());
    corvane_interface_assistants_transform_tables_page_do_field_mapping(f.tables(), keys, TRUE);
    GtkWindow* second = f.editor_window("Primary key mapping - Table mapping");
    ASSERT_TRUE(second);
    CString reloaded(corvane_interface_assistants_transform_field_mapping_save(
        CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_FIELD_MAPPING(gtk_window_get_child(second))));
    EXPECT_STREQ(reloaded.get(), "id=id");
    gtk_window_close(second);
    // Put back to the default, so the pair of `b` again has no stored key mapping.
    gtk_editable_set_text(GTK_EDITABLE(keys), "");
    EXPECT_EQ(f.opt("table|b|KEYS"), "<none>");

    // a takes part once it has a target and its tick; unticked it leaves.
    std::vector<GtkWidget*> drops, checks;
    collect(GTK_WIDGET(view), GTK_TYPE_DROP_DOWN, drops);
    collect(GTK_WIDGET(view), GTK_TYPE_CHECK_BUTTON, checks);
    auto a = f.mapping("a");
    GtkWidget* a_drop = nullptr;
    GtkWidget* a_check = nullptr;
    // Each row has its own drop-down and tick, told apart by the row object they are bound to. If
    // the grid had no widget for `a`, the pointers would stay null and the assertion below would
    // stop the test before they are used.
    for (GtkWidget* w : drops) if (g_object_get_data(G_OBJECT(w), "LISTITEM") == a.get()) a_drop = w;
    for (GtkWidget* w : checks) if (g_object_get_data(G_OBJECT(w), "LISTITEM") == a.get()) a_check = w;
    ASSERT_TRUE(a_drop && a_check);
    for (guint i = 0; i < 4; i++)
        if (g_strcmp0(gtk_string_list_get_string(targets, i), "c") == 0) gtk_drop_down_set_selected(GTK_DROP_DOWN(a_drop), i);
    EXPECT_EQ(pl::text_at(a.get(), 2), "c");
    // A target alone does not make a pair: `a` now shows `c` in its row, but its NAME appears in
    // the options only with the tick and goes again with it.
    EXPECT_EQ(f.opt("table|a|NAME"), "<none>");
    gtk_check_button_set_active(GTK_CHECK_BUTTON(a_check), TRUE);
    EXPECT_EQ(f.opt("table|a|NAME"), "c");
    gtk_check_button_set_active(GTK_CHECK_BUTTON(a_check), FALSE);
    EXPECT_EQ(f.opt("table|a|NAME"), "<none>");

    // The preview switch: absent until flipped, then the switch's state.
    EXPECT_EQ(f.opt("OPTION|RESULT|PREVIEW"), "<none>");
    GtkSwitch* sw = corvane_interface_assistants_transform_tables_page_get_switch(f.tables());
    // Setting a `GtkSwitch` to the state it already has notifies nobody. The step therefore also
    // relies on the switch starting out on, since otherwise FALSE would change nothing and the
    // option would stay absent.
    gtk_switch_set_active(sw, FALSE);
    EXPECT_EQ(f.opt("OPTION|RESULT|PREVIEW"), "false");
    gtk_switch_set_active(sw, TRUE);
    EXPECT_EQ(f.opt("OPTION|RESULT|PREVIEW"), "true");
}

// Takes one pair of databases through the whole assistant. `items` holds each kind of difference,
// `same` holds equal rows only, and `keep` differs but is unticked, so its target row has to
// survive the run.
TEST(SyncData, ReadsTheCountsFiltersWithoutTouchingTicksAndRunsTheScript) {
    const std::string table = "CREATE TABLE %s.items (id int PRIMARY KEY, name text, n numeric(10,2));"
                              "CREATE TABLE %s.same (id int PRIMARY KEY, v text);"
                              "CREATE TABLE %s.keep (id int PRIMARY KEY, v text);"
                              "INSERT INTO %s.same SELECT g, 'v' || g FROM generate_series(1, 20) g;";
    auto in = [&](const char* schema) {
        std::string out = table;
        // Replaces one `%s` after another, searching from the beginning each time, until none is
        // left. The schema name must not contain `%s` itself, or the loop would not end.
        for (size_t at; (at = out.find("%s")) != std::string::npos;) out.replace(at, 2, schema);
        return out;
    };
    SyncFixture f(in("s") +
                      "INSERT INTO s.items SELECT g, 'item ' || g, g * 1.25 FROM generate_series(1, 100) g;"
                      "INSERT INTO s.keep VALUES (1, 'source');",
                  in("t") +
                      // 1..5 missing (insert), 10..13 changed (update), 201..203 extra (delete).
                      "INSERT INTO t.items SELECT g, 'item ' || g, g * 1.25 FROM generate_series(6, 100) g;"
                      "UPDATE t.items SET name = 'old' WHERE id BETWEEN 10 AND 12; UPDATE t.items SET n = NULL WHERE id = 13;"
                      "INSERT INTO t.items VALUES (201, 'gone', 1), (202, NULL, NULL), (203, 'it''s', 3);"
                      "INSERT INTO t.keep VALUES (1, 'target');");
    ASSERT_NO_FATAL_FAILURE(f.open());
    ASSERT_NO_FATAL_FAILURE(f.connect());
    ASSERT_NO_FATAL_FAILURE(f.next(1));
    // keep stays as it is: its tick goes.
    auto keep = f.mapping("keep");
    // `keep` starts out paired and ticked because its name is the same on both sides, whatever its
    // rows hold.
    EXPECT_EQ(f.opt("table|keep|NAME"), "keep");
    std::vector<GtkWidget*> checks;
    collect(GTK_WIDGET(corvane_interface_assistants_transform_tables_page_get_view(f.tables())), GTK_TYPE_CHECK_BUTTON, checks);
    for (GtkWidget* w : checks)
        if (g_object_get_data(G_OBJECT(w), "LISTITEM") == keep.get()) gtk_check_button_set_active(GTK_CHECK_BUTTON(w), FALSE);
    // The loop above does not report it when no tick belongs to `keep`; this check and the next
    // one would show it.
    EXPECT_FALSE(pl::bool_at(keep.get(), 1));
    EXPECT_EQ(f.opt("table|keep|NAME"), "<none>");

    // Without "Preview result" the page shows the counts only.
    gtk_switch_set_active(corvane_interface_assistants_transform_tables_page_get_switch(f.tables()), FALSE);

    const guint result_at = f.where(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_RESULT_PAGE);
    EXPECT_EQ(result_at, 2u);
    ASSERT_NO_FATAL_FAILURE(f.next(result_at));
    // The source pane's parent is what the preview switch hides or shows. The pointer is used
    // again after going back and forward, so it relies on the page keeping this widget.
    GtkWidget* panes = gtk_widget_get_parent(GTK_WIDGET(corvane_interface_assistants_transform_result_page_get_pane(f.result(), "source")));
    EXPECT_FALSE(gtk_widget_get_visible(panes));
    auto items = f.result_row("items");
    auto same = f.result_row("same");
    ASSERT_TRUE(items && same);
    EXPECT_FALSE(f.result_row("keep"));
    EXPECT_EQ(pl::text_at(items.get(), 1), "items");
    // Columns 2 to 5 count inserts, updates, deletes and identical rows. The source has 1..100 and
    // the target 6..100 plus 201..203. That gives 5 inserts (1..5), 4 updates (10..13), 3 deletes,
    // and of the 95 common ids 95 - 4 = 91 identical rows.
    EXPECT_EQ(pl::text_at(items.get(), 2) + " " + pl::text_at(items.get(), 3) + " " + pl::text_at(items.get(), 4) + " " + pl::text_at(items.get(), 5),
              "5 4 3 91");
    EXPECT_EQ(pl::text_at(same.get(), 2) + " " + pl::text_at(same.get(), 3) + " " + pl::text_at(same.get(), 4) + " " + pl::text_at(same.get(), 5),
              "0 0 0 20");
    EXPECT_FALSE(pl::text_at(items.get(), 6).empty());
    // The numbers 2, 3 and 4 are the columns of inserts, updates and deletes. Their ticks start
    // out set, as does the one asked for with -1.
    for (gint index : {-1, 2, 3, 4}) EXPECT_TRUE(corvane_interface_assistants_transform_result_page_get_tick(items.get(), index)) << index;

    // The panes of items: the source's 5 + 4 rows to write, the target's 3 + 4 rows to change.
    // The pairs come in the order of their source names: items first, and it is selected.
    corvane_interface_assistants_transform_result_page_select(f.result(), 0);
    spin_for(20);
    // The panes are still hidden because the preview is off, yet they are filled and can be
    // counted.
    EXPECT_EQ(f.pane_rows("source"), 9u);
    EXPECT_EQ(f.pane_rows("target"), 7u);

    // No deletes: the tick writes the actions; the toggles then change only what is shown.
    corvane_interface_assistants_transform_result_page_set_tick(f.result(), items.get(), 4, FALSE);
    // The value with only the deletes unticked; with the three actions ticked it is 14, as checked
    // further down. It has to stay at 12 while the toggles below are flipped, because they filter
    // the display and do not change what will run.
    EXPECT_EQ(f.opt("table|items|ACTIONS"), "12");
    // With "all" on, both tables are listed whatever the other toggles say. With it off, a table
    // needs a kind of row that is switched on, and `same` comes back only with "identical".
    f.flip("all", false);
    EXPECT_EQ(f.shown(), 1u);  // same has identical rows only
    f.flip("identical", true);
    EXPECT_EQ(f.shown(), 2u);
    f.flip("insert", false);
    // Of the source pane's 9 rows the 5 inserts are gone and the 4 updates remain. In the same way
    // the target pane goes from 7 to 4 without its 3 deletes.
    EXPECT_EQ(f.pane_rows("source"), 4u);
    f.flip("delete", false);
    EXPECT_EQ(f.pane_rows("target"), 4u);
    f.flip("all", true);
    f.flip("insert", true);
    f.flip("delete", true);
    f.flip("identical", false);
    EXPECT_EQ(f.shown(), 2u);
    // Taken again from the list as it is after the toggles, so the ticks checked are those of the
    // row now shown.
    items = f.result_row("items");
    EXPECT_TRUE(corvane_interface_assistants_transform_result_page_get_tick(items.get(), 2));
    EXPECT_FALSE(corvane_interface_assistants_transform_result_page_get_tick(items.get(), 4));
    EXPECT_EQ(f.opt("table|items|ACTIONS"), "12");
    // The run at the end needs the deletes. Without them 201..203 would stay in `t.items` and the
    // two fingerprints could not match.
    corvane_interface_assistants_transform_result_page_set_tick(f.result(), items.get(), 4, TRUE);
    EXPECT_EQ(f.opt("table|items|ACTIONS"), "14");

    // Back on the mapping, same leaves the pairs: shown again, the result page compares anew.
    corvane_interface_assistants_assistant_back(f.base());
    ASSERT_TRUE(spin_until([&] { return f.index() == 1; }));
    // The widgets found on the first visit are not owned here and the grid may have replaced them
    // since, so they are collected again instead of reusing the old pointers.
    checks.clear();
    collect(GTK_WIDGET(corvane_interface_assistants_transform_tables_page_get_view(f.tables())), GTK_TYPE_CHECK_BUTTON, checks);
    auto same_mapping = f.mapping("same");
    for (GtkWidget* w : checks)
        if (g_object_get_data(G_OBJECT(w), "LISTITEM") == same_mapping.get()) gtk_check_button_set_active(GTK_CHECK_BUTTON(w), FALSE);
    // The preview is on this time, so the second visit to the result page has to show the panes
    // that the first one kept hidden.
    gtk_switch_set_active(corvane_interface_assistants_transform_tables_page_get_switch(f.tables()), TRUE);
    ASSERT_NO_FATAL_FAILURE(f.next(result_at));
    EXPECT_TRUE(gtk_widget_get_visible(panes));
    EXPECT_EQ(f.shown(), 1u);
    EXPECT_FALSE(f.result_row("same"));
    ASSERT_TRUE(f.result_row("items"));
    // The temporary reference lives until the end of the whole expression, long enough for the
    // call. The tick shows that the choice made before going back is still in force after the new
    // comparison.
    EXPECT_TRUE(corvane_interface_assistants_transform_result_page_get_tick(f.result_row("items").get(), 4));

    // The run: items becomes the source's, keep is left as it was.
    auto* output = f.output();
    // The run starts by itself some time after the output page is reached. The delay is therefore
    // set now, before the page is entered.
    corvane_interface_assistants_transform_output_page_set_delay(output, 10);
    // The deployment script: one statement per changed row, each table in one transaction.
    const guint script_at = f.where(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_SCRIPT_PAGE);
    EXPECT_EQ(script_at, 3u);
    ASSERT_NO_FATAL_FAILURE(f.next(script_at));
    CString script(corvane_interface_editor_code_view_get_text(
        corvane_interface_assistants_transform_script_page_get_editor(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SCRIPT_PAGE(f.page(script_at)))));
    // Counts the lines that have `head` at their very first character: `rfind` with position 0 can
    // only match there, and each hit adds 1.
    auto count = [&](const std::string& head) {
        int n = 0;
        for (const std::string& line : pl::split(script.get(), '\n')) n += line.rfind(head, 0) == 0;
        return n;
    };
    // The script has to agree with the counts of the result page: 5 inserts, 4 updates and 3
    // deletes.
    EXPECT_EQ(count("INSERT INTO"), 5) << script.get();
    EXPECT_EQ(count("UPDATE"), 4) << script.get();
    EXPECT_EQ(count("DELETE FROM"), 3) << script.get();
    // One transaction, because `items` is the only table left: `same` and `keep` have both lost
    // their ticks by now.
    EXPECT_EQ(count("BEGIN;"), 1) << script.get();
    const guint last = f.where(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_OUTPUT_PAGE);
    EXPECT_EQ(last, 4u);
    ASSERT_NO_FATAL_FAILURE(f.next(last));
    ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_transform_output_page_get_done(output); }, 60000));
    CString messages(corvane_interface_assistants_transform_output_page_get_messages(output));
    const std::string counters = corvane_interface_assistants_transform_output_page_get_summary(output);
    // The text includes the colon and the blank after the digit, so "Error: 10 " does not pass for
    // no errors.
    EXPECT_NE(counters.find("Error: 0 "), std::string::npos) << counters << "\n" << messages.get();
    // The run is over: the bar stands full and says so.
    GtkWidget* bar = find_widget(GTK_WIDGET(output), [](GtkWidget* w) { return GTK_IS_PROGRESS_BAR(w); });
    ASSERT_TRUE(bar);
    EXPECT_EQ(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(bar)), 1.0);
    EXPECT_TRUE(gtk_progress_bar_get_show_text(GTK_PROGRESS_BAR(bar)));
    EXPECT_STREQ(gtk_progress_bar_get_text(GTK_PROGRESS_BAR(bar)), "Finished");
    // Its messages are shown as the plain text they are.
    auto* pane = CORVANE_INTERFACE_EDITOR_CODE_VIEW(
        find_widget(GTK_WIDGET(output), [](GtkWidget* w) { return CORVANE_INTERFACE_EDITOR_IS_CODE_VIEW(w); }));
    ASSERT_TRUE(pane);
    EXPECT_EQ(corvane_interface_editor_code_view_get_language(pane), nullptr);
    EXPECT_EQ(sum(f.target, "SELECT * FROM t.items"), sum(f.source, "SELECT * FROM s.items"));
    // The source holds 'source' in this row, so the old value shows that the unticked table was
    // not touched.
    EXPECT_EQ(f.target.exec("SELECT v FROM t.keep"), "target");
}

// The run waits on the output page while the options are changed behind it. It has to work with
// the choices as they were when the page was entered, not with the option map as it is when the
// statements are sent.
TEST(SyncData, TheRunKeepsTheChoicesOfItsStartAndCopiesBooleansAsTheyAre) {
    // Ids 1, 3 and 4 are missing in the target, with a null in the text of 3 and in the boolean of
    // 4. Id 2 differs only in its boolean, and 9 exists only in the target. Three inserts, one
    // update and one delete follow from that.
    SyncFixture f("CREATE TABLE s.flags (id int PRIMARY KEY, on_off boolean, note text);"
                  "INSERT INTO s.flags VALUES (1, true, 'a'), (2, false, 'b'), (3, true, NULL), (4, NULL, 'd');",
                  "CREATE TABLE t.flags (id int PRIMARY KEY, on_off boolean, note text);"
                  "INSERT INTO t.flags VALUES (2, true, 'b'), (9, false, 'gone');");
    ASSERT_NO_FATAL_FAILURE(f.open());
    ASSERT_NO_FATAL_FAILURE(f.connect());
    ASSERT_NO_FATAL_FAILURE(f.next(1));
    EXPECT_EQ(f.opt("table|flags|NAME"), "flags");
    ASSERT_NO_FATAL_FAILURE(f.next(f.where(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_RESULT_PAGE)));
    const guint script_at = f.where(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_SCRIPT_PAGE);
    ASSERT_NO_FATAL_FAILURE(f.next(script_at));
    CString script(corvane_interface_editor_code_view_get_text(
        corvane_interface_assistants_transform_script_page_get_editor(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SCRIPT_PAGE(f.page(script_at)))));
    // Booleans and nulls have to appear as bare keywords, while the text 'a' is quoted.
    EXPECT_NE(std::string(script.get()).find("(1, TRUE, 'a')"), std::string::npos) << script.get();
    EXPECT_NE(std::string(script.get()).find("(3, TRUE, NULL)"), std::string::npos) << script.get();
    // Run pressed: the run waits, and meanwhile the choices change (the pair leaves the map).
    auto* output = f.output();
    // Large enough that the run does not start by itself while the options are being changed;
    // `handle` below starts it.
    corvane_interface_assistants_transform_output_page_set_delay(output, 600000);
    ASSERT_NO_FATAL_FAILURE(f.next(f.where(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_OUTPUT_PAGE)));
    // If the run read the map now, it would find no pair at all, and with the schema changed it
    // would look in `public`, where the setup SQL created no `flags` table. Either would leave
    // `t.flags` different from the source.
    gee_abstract_map_unset(GEE_ABSTRACT_MAP(f.options()), "table|flags|NAME", nullptr);
    pl::set_option(f.options(), "OPTION|TARGET|SCHEMA", "public");
    corvane_interface_assistants_transform_output_page_handle(output);
    ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_transform_output_page_get_done(output); }, 60000));
    CString messages(corvane_interface_assistants_transform_output_page_get_messages(output));
    const std::string counters = corvane_interface_assistants_transform_output_page_get_summary(output);
    EXPECT_NE(counters.find("Error: 0 "), std::string::npos) << counters << "\n" << messages.get();
    EXPECT_EQ(sum(f.target, "SELECT * FROM t.flags"), sum(f.source, "SELECT * FROM s.flags"));
    // Spells out the values besides the fingerprint. The `coalesce` is needed because joining a
    // null with `||` gives null, and `string_agg` would then leave out row 4 without a trace.
    EXPECT_EQ(f.target.exec("SELECT string_agg(id || ':' || coalesce(on_off::text, '-'), ' ' ORDER BY id) FROM t.flags"),
              "1:true 2:false 3:true 4:-");
}

// A table without a primary key: the key-mapping editor offers its columns (and pairs none by name),
// a key picked there reaches the pair's key mapping, and the synchronisation with it runs.
TEST(CellsHoldWhatWasTyped, TheKeyMappingEditorOfAKeylessTableOffersItsColumnsAndAPickedKeySyncs) {
    // The rows with a = 1 differ in `b`, 2 and 3 are only in the source, 4 only in the target.
    // Neither table declares a key, so the assistant has to be told which column identifies a row.
    SyncFixture f("CREATE TABLE s.k (a int, b text); INSERT INTO s.k VALUES (1, 'one'), (2, 'two'), (3, 'three');",
                  "CREATE TABLE t.k (a int, b text); INSERT INTO t.k VALUES (1, 'uno'), (4, 'four');");
    ASSERT_NO_FATAL_FAILURE(f.open());
    ASSERT_NO_FATAL_FAILURE(f.connect());
    ASSERT_NO_FATAL_FAILURE(f.next(1));
    auto k = f.mapping("k");
    ASSERT_TRUE(k);
    // Pairing goes by the table name, so a missing primary key does not keep `k` from being
    // ticked.
    EXPECT_EQ(f.opt("table|k|NAME"), "k");
    GtkColumnView* view = corvane_interface_assistants_transform_tables_page_get_view(f.tables());
    GtkEntry* keys = nullptr;
    ASSERT_TRUE(spin_until([&] { return (keys = entry_of(view, k.get(), 3)) != nullptr; }));
    corvane_interface_assistants_transform_tables_page_do_field_mapping(f.tables(), keys, TRUE);
    GtkWindow* window = f.editor_window("Primary key mapping - Table mapping");
    ASSERT_TRUE(window);
    auto* editor = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_FIELD_MAPPING(gtk_window_get_child(window));
    GtkStringList* offered = corvane_interface_assistants_transform_field_mapping_get_source_fields(editor);
    ASSERT_EQ(g_list_model_get_n_items(G_LIST_MODEL(offered)), 2u);
    EXPECT_STREQ(gtk_string_list_get_string(offered, 0), "a");
    EXPECT_STREQ(gtk_string_list_get_string(offered, 1), "b");
    CString loaded(corvane_interface_assistants_transform_field_mapping_save(editor));
    EXPECT_STREQ(loaded.get(), "") << "no column is a key by its name alone";

    // Append, then pick a in the new row's Source chooser (the one without an entry): the first
    // field, shown as no choice yet.
    corvane_interface_assistants_transform_field_mapping_append(editor);
    // Set back to null on each pass of the wait, so a chooser from an earlier pass is not used
    // after the editor has rebuilt its rows.
    Chooser* source = nullptr;
    ASSERT_TRUE(spin_until([&] {
        std::vector<GtkWidget*> choosers;
        collect(GTK_WIDGET(editor), CORVANE_INTERFACE_WIDGETS_TYPE_NAME_CHOOSER, choosers);
        source = nullptr;
        for (GtkWidget* w : choosers)
            if (!corvane_interface_widgets_name_chooser_get_has_entry(CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(w))) source = CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(w);
        // The chooser has to be on screen as well as found, since the test goes on to open it and
        // pick from it.
        return source && gtk_widget_get_mapped(GTK_WIDGET(source));
    }));
    EXPECT_EQ(active_id(source), "") << "the row names no column yet";
    // The full name is needed because the local variable `offered` hides the helper function.
    EXPECT_EQ(corvane::test::offered(source), (std::vector<std::string>{"a", "b"}));
    ASSERT_TRUE(pick(source, "a"));
    auto picked = [&] {
        CString text(corvane_interface_assistants_transform_field_mapping_save(editor));
        return std::string(text.get());
    };
    // Only the source field was picked, but the mapping reads `a=a`: the target side is filled in
    // with the column of the same name.
    EXPECT_TRUE(spin_until([&] { return picked() == "a=a"; })) << picked();
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(keys)), "a=a");
    // The key reaches the options while the editor is still open, so closing the window is not
    // what saves it.
    EXPECT_EQ(f.opt("table|k|KEYS"), "a=a");
    gtk_window_close(window);
    spin_for(20);

    // The comparison matches the rows by a: 2 and 3 are new, 1 changed, 4 is gone.
    ASSERT_NO_FATAL_FAILURE(f.next(f.where(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_RESULT_PAGE)));
    auto counts = f.result_row("k");
    ASSERT_TRUE(counts);
    EXPECT_EQ(pl::text_at(counts.get(), 2) + " " + pl::text_at(counts.get(), 3) + " " + pl::text_at(counts.get(), 4) + " " +
                  pl::text_at(counts.get(), 5),
              "2 1 1 0");
    auto* output = f.output();
    corvane_interface_assistants_transform_output_page_set_delay(output, 10);
    ASSERT_NO_FATAL_FAILURE(f.next(f.where(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_SCRIPT_PAGE)));
    ASSERT_NO_FATAL_FAILURE(f.next(f.where(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_OUTPUT_PAGE)));
    ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_transform_output_page_get_done(output); }, 60000));
    CString messages(corvane_interface_assistants_transform_output_page_get_messages(output));
    const std::string counters = corvane_interface_assistants_transform_output_page_get_summary(output);
    EXPECT_NE(counters.find("Error: 0 "), std::string::npos) << counters << "\n" << messages.get();
    EXPECT_EQ(sum(f.target, "SELECT * FROM t.k"), sum(f.source, "SELECT * FROM s.k"));
}

namespace {

// Back one page, as the Back button does, once the page has read what it reads.
void back_to(SyncFixture& f, guint to) {
    // Goes back exactly one page, so `to` has to be the page before the current one. As in
    // `next()`, the wait for the job is part of it, because a page shown again may read the
    // databases anew.
    g_signal_emit_by_name(corvane_interface_assistants_assistant_get_button_back(f.base()), "clicked");
    ASSERT_TRUE(spin_until([&] { return f.index() == to; }, 20000));
    spin_for(50);
    ASSERT_TRUE(spin_until([&] { return !corvane_interface_assistants_assistant_get_job_running(f.base()); }, 60000)) << "page " << to << " still reads";
}

// Read this only while the script page is shown and its job has ended, as after `next()` or
// `back_to()`. A null text becomes an empty one, so the result can be searched and counted without
// a check.
std::string script_of(SyncFixture& f) {
    CString text(corvane_interface_editor_code_view_get_text(corvane_interface_assistants_transform_script_page_get_editor(
        CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SCRIPT_PAGE(f.page(f.where(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_SCRIPT_PAGE))))));
    return text ? text.get() : "";
}

// The messages stay on the page from run to run, so after a second run this text contains the
// first one's lines too.
std::string output_messages(SyncFixture& f) {
    CString text(corvane_interface_assistants_transform_output_page_get_messages(f.output()));
    return text ? text.get() : "";
}

// Only lines with `head` at the first character count; an indented line or a match further along
// does not. Any line that begins so is counted, even one inside a longer text value.
int lines_starting(const std::string& text, const std::string& head) {
    int n = 0;
    for (const std::string& line : pl::split(text, '\n')) n += line.rfind(head, 0) == 0;
    return n;
}

}  // namespace

// The script page showed five UPDATEs; then a row was added on the target. The run sends nothing
// (no DELETE of that row) and says that the databases changed since the comparison. Back, the
// script page shows the script of the databases as they are now, and the run sends exactly it.
TEST(RunsWhatItShowed, ADataSyncSendsTheScriptShownOrNothingOnceTheTargetChanged) {
    // Ids 1 to 5 hold 'old' where the source has v1 to v5, and 6 to 10 are equal. The comparison
    // therefore finds five updates and nothing to insert or delete.
    SyncFixture f("CREATE TABLE s.items (id int PRIMARY KEY, v text); INSERT INTO s.items SELECT g, 'v' || g FROM generate_series(1, 10) g;",
                  "CREATE TABLE t.items (id int PRIMARY KEY, v text);"
                  "INSERT INTO t.items SELECT g, CASE WHEN g <= 5 THEN 'old' ELSE 'v' || g END FROM generate_series(1, 10) g;");
    ASSERT_NO_FATAL_FAILURE(f.open());
    ASSERT_NO_FATAL_FAILURE(f.connect());
    ASSERT_NO_FATAL_FAILURE(f.next(1));
    ASSERT_NO_FATAL_FAILURE(f.next(f.where(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_RESULT_PAGE)));
    const guint script_at = f.where(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_SCRIPT_PAGE);
    ASSERT_NO_FATAL_FAILURE(f.next(script_at));
    const std::string shown = script_of(f);
    EXPECT_EQ(lines_starting(shown, "UPDATE"), 5) << shown;
    EXPECT_EQ(lines_starting(shown, "DELETE"), 0) << shown;

    // Written straight to the database after the script was shown, so the assistant can learn of
    // the row only by looking at the target again.
    f.target.exec("INSERT INTO t.items VALUES (99, 'added meanwhile')");
    // Set once for both runs of this test, since the same output page is used again.
    corvane_interface_assistants_transform_output_page_set_delay(f.output(), 10);
    ASSERT_NO_FATAL_FAILURE(f.next(f.where(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_OUTPUT_PAGE)));
    ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_transform_output_page_get_done(f.output()); }, 60000));
    const std::string refused = "The databases changed since the comparison";
    EXPECT_NE(output_messages(f).find(refused), std::string::npos) << output_messages(f);
    // Five rows still hold 'old', and 11 is the ten original rows plus number 99. So neither the
    // updates shown nor a delete of the new row was sent.
    EXPECT_EQ(f.target.exec("SELECT count(*) FILTER (WHERE v = 'old') || ' ' || count(*) FROM t.items"), "5 11");

    // One step back is enough: the script page works out its script again when it is shown,
    // without another visit to the result page.
    ASSERT_NO_FATAL_FAILURE(back_to(f, script_at));
    const std::string again = script_of(f);
    EXPECT_EQ(lines_starting(again, "UPDATE"), 5) << again;
    // The delete is for row 99, which the source does not have.
    EXPECT_EQ(lines_starting(again, "DELETE"), 1) << again;
    ASSERT_NO_FATAL_FAILURE(f.next(f.where(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_OUTPUT_PAGE)));
    ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_transform_output_page_get_done(f.output()); }, 60000));
    const std::string counters = corvane_interface_assistants_transform_output_page_get_summary(f.output());
    EXPECT_NE(counters.find("Error: 0 "), std::string::npos) << counters << "\n" << output_messages(f);
    // Five updates and one delete make six. The blank after the number keeps a count such as 60
    // from matching.
    EXPECT_NE(counters.find("Processed: 6 "), std::string::npos) << counters << "\n" << output_messages(f);
    EXPECT_EQ(sum(f.target, "SELECT * FROM t.items"), sum(f.source, "SELECT * FROM s.items"));
}

// A run that a trigger of the target refuses (an UPDATE; the table's changes rolled back), then the
// choices changed (the updates unticked) and run: the first run's error and outcome are still on the
// page below which the second run reports.
TEST(RunsWhatItShowed, AFailedRunsErrorStaysOnThePageAfterTheChangedChoicesRun) {
    // Id 1 needs an update and id 2 an insert. The trigger raises an error on any update of
    // `t.items`, so the first run fails at id 1, and since the table's changes share one
    // transaction, the insert of id 2 is undone with it.
    SyncFixture f("CREATE TABLE s.items (id int PRIMARY KEY, v text); INSERT INTO s.items VALUES (1, 'new'), (2, 'two');",
                  "CREATE TABLE t.items (id int PRIMARY KEY, v text); INSERT INTO t.items VALUES (1, 'old');"
                  "CREATE FUNCTION t.refuse() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RAISE EXCEPTION 'no updates here'; END$$;"
                  "CREATE TRIGGER refuse BEFORE UPDATE ON t.items FOR EACH ROW EXECUTE FUNCTION t.refuse();");
    ASSERT_NO_FATAL_FAILURE(f.open());
    ASSERT_NO_FATAL_FAILURE(f.connect());
    ASSERT_NO_FATAL_FAILURE(f.next(1));
    const guint result_at = f.where(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_RESULT_PAGE);
    const guint script_at = f.where(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_SCRIPT_PAGE);
    const guint output_at = f.where(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_OUTPUT_PAGE);
    ASSERT_NO_FATAL_FAILURE(f.next(result_at));
    ASSERT_NO_FATAL_FAILURE(f.next(script_at));
    corvane_interface_assistants_transform_output_page_set_delay(f.output(), 10);
    ASSERT_NO_FATAL_FAILURE(f.next(output_at));
    ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_transform_output_page_get_done(f.output()); }, 60000));
    EXPECT_NE(output_messages(f).find("no updates here"), std::string::npos) << output_messages(f);
    // The search has to fail here: the summary must not report zero errors.
    EXPECT_EQ(std::string(corvane_interface_assistants_transform_output_page_get_summary(f.output())).find("Error: 0 "), std::string::npos);

    ASSERT_NO_FATAL_FAILURE(back_to(f, script_at));
    // The ticks are on the result page, two pages before the output, and `back_to` goes one page
    // at a time.
    ASSERT_NO_FATAL_FAILURE(back_to(f, result_at));
    auto items = f.result_row("items");
    ASSERT_TRUE(items);
    // Column 3 holds the updates. With that tick gone the second script has only the insert of id
    // 2, which the trigger does not react to.
    corvane_interface_assistants_transform_result_page_set_tick(f.result(), items.get(), 3, FALSE);
    ASSERT_NO_FATAL_FAILURE(f.next(script_at));
    EXPECT_EQ(lines_starting(script_of(f), "UPDATE"), 0) << script_of(f);
    ASSERT_NO_FATAL_FAILURE(f.next(output_at));
    ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_transform_output_page_get_done(f.output()); }, 60000));
    const std::string messages = output_messages(f);
    EXPECT_NE(std::string(corvane_interface_assistants_transform_output_page_get_summary(f.output())).find("Error: 0 "), std::string::npos)
        << messages;
    // The first occurrence of each text is taken. The three checks against `npos` have to stand
    // beside the order checks: `npos` is the largest possible position, so a missing "Run 2" would
    // otherwise pass as coming after everything else.
    const size_t first = messages.find("no updates here"), first_end = messages.find("Run 1: Finished with"), second = messages.find("Run 2");
    EXPECT_NE(first, std::string::npos) << messages;
    EXPECT_NE(first_end, std::string::npos) << messages;
    EXPECT_NE(second, std::string::npos) << messages;
    EXPECT_LT(first, second) << messages;
    EXPECT_LT(first_end, second) << messages;
    // Row 1 keeps its old value because updates were unticked, and row 2 comes from the second
    // run.
    EXPECT_EQ(f.target.exec("SELECT string_agg(id || ':' || v, ' ' ORDER BY id) FROM t.items"), "1:old 2:two");
}
