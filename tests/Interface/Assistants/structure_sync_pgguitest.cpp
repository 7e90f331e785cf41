// The structure synchronisation mode of the transform assistant against two scratch databases of the
// test server: the deployment script page shows what the synchroniser would run and follows a loaded
// profile.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <string>

#include <algorithm>
#include <map>
#include <vector>

#include "Brennic/Helpers/service_helper.hpp"
#include "Brennic/Meta/meta_schema.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Transform/structure_synchronizer.hpp"
#include "Interface/Assistants/Transform/connection_page.hpp"
#include "Interface/Assistants/Transform/output_page.hpp"
#include "Interface/Assistants/page_lists.hpp"
#include "Providers/Contracts/server_setting.hpp"
#include "Common/ref.hpp"
#include "Interface/Assistants/Transform/schema_page.hpp"
#include "Interface/Assistants/Transform/script_page.hpp"
#include "Interface/Assistants/Transform/transform_assistant.hpp"
#include "tests/Interface/Assistants/connection_choice.hpp"
#include "tests/Interface/Objects/Query/query_view_support.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/pg_support.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using Assistant = CorvaneInterfaceAssistantsTransformTransformAssistant;
using Page = CorvaneInterfaceAssistantsBasePage;
namespace meta = corvane::brennic::meta;
namespace pl = corvane::ui::assistant;

struct StructureFixture {
    ScratchDb source{"sys"}, target{"syt"};
    // Null until open(), which the destructor allows for: a test may fail before it has a window.
    // No reference is held here.
    Assistant* assistant = nullptr;

    StructureFixture() {
        g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
        // With the target's statements below this gives six rows to compare: t1, v1 and f1 are on
        // both sides and differ (Update), only_src and "Seq src" are only here (Insert), only_dst
        // is only in the target (Delete). The counts and lists in the tests rest on this set, so
        // another object here changes them.
        source.exec("CREATE TABLE t1 (id int PRIMARY KEY, a text NOT NULL, b int DEFAULT 3, n serial)");
        source.exec("CREATE VIEW v1 AS SELECT id, a FROM t1 WHERE b > 1");
        source.exec("CREATE FUNCTION f1(x int) RETURNS int LANGUAGE sql AS 'SELECT x + 1'");
        source.exec("CREATE TABLE only_src (id int PRIMARY KEY, note text)");
        // The blank in the name forces quoting, also in the name of the sequence that serial
        // makes, "Seq src_id_seq".
        source.exec("CREATE TABLE \"Seq src\" (id serial PRIMARY KEY, note text)");
        target.exec("CREATE TABLE t1 (id int PRIMARY KEY, a varchar(10))");
        target.exec("CREATE VIEW v1 AS SELECT id FROM t1");
        target.exec("CREATE FUNCTION f1(x int) RETURNS int LANGUAGE sql AS 'SELECT x + 2'");
        target.exec("CREATE VIEW only_dst AS SELECT 1 AS one");
    }
    ~StructureFixture() {
        // Closing comes first and may itself bring up a dialog, so the loop runs for 50 ms before
        // the dialogs still on screen are destroyed; a leftover would disturb the next test that
        // expects none.
        if (assistant) gtk_window_close(GTK_WINDOW(assistant));
        spin_for(50);
        for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG)) gtk_window_destroy(w);
    }
    CorvaneInterfaceAssistantsAssistant* base() const { return CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(assistant); }
    GeeHashMap* options() const { return corvane_interface_assistants_assistant_get_options(base()); }
    // Writes to the assistant's options directly, past the pages. The script page takes its
    // choices from there, so a test can set up a script without showing the pages before it.
    void set(const std::string& key, const std::string& value) { meta::map_set(options(), key.c_str(), value.c_str()); }
    std::string opt(const std::string& key) const {
        CString v(static_cast<gchar*>(gee_abstract_map_get(GEE_ABSTRACT_MAP(options()), key.c_str())));
        return v ? v.get() : "<none>";
    }
    Page* page(guint i) const { return corvane_interface_assistants_assistant_get_page(base(), i); }
    guint index() const { return corvane_interface_assistants_assistant_get_index(base()); }
    // Waits for the jobs of the window: the pages compare and make their scripts on workers.
    void settle() {
        // Does not wait for a job to begin: init() calls it straight after initialize, and next()
        // lets the loop run for 20 ms first. The ASSERT leaves only this method, so a test that
        // must stop wraps its own call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(spin_until([&] { return !corvane_interface_assistants_assistant_get_job_running(base()); }, 60000)) << "a page still reads";
    }
    // Initialises a page as its first show does, and waits for what it reads.
    void init(Page* p) {
        corvane_interface_assistants_base_page_initialize(p);
        settle();
    }
    void next(guint to) {
        spin_for(100);  // as a user would, the page is looked at before Next
        g_signal_emit_by_name(corvane_interface_assistants_assistant_get_button_next(base()), "clicked");
        // The streamed text is built only when the wait fails. It helps to tell apart the reasons
        // for a Next that leads nowhere: a page not completed, a carousel without width, an
        // unmapped window or an open alert.
        ASSERT_TRUE(spin_until([&] { return index() == to; }, 20000))
            << "page " << to << ": " << corvane_interface_assistants_assistant_get_last_toast(base()) << " at "
            << adw_carousel_get_position(ADW_CAROUSEL(gtk_widget_get_ancestor(GTK_WIDGET(page(0)), ADW_TYPE_CAROUSEL))) << ", completed "
            << corvane_interface_assistants_base_page_get_is_completed(page(index()))
            << ", next completed " << (page(to) ? corvane_interface_assistants_base_page_get_is_completed(page(to)) : -1)
            << ", width " << gtk_widget_get_width(gtk_widget_get_ancestor(GTK_WIDGET(page(0)), ADW_TYPE_CAROUSEL)) << ", mapped "
            << gtk_widget_get_mapped(GTK_WIDGET(assistant)) << ", alerts " << visible_windows(ADW_TYPE_MESSAGE_DIALOG).size()
            << ", page1 mapped " << gtk_widget_get_mapped(GTK_WIDGET(page(1))) << " w " << gtk_widget_get_width(GTK_WIDGET(page(1)));
        spin_for(20);
        settle();
    }
    // The run-time check is against `type`, while the cast goes by T, and nothing ties the two
    // together: a caller must pass the type that belongs to T. The cast keeps the address, as a
    // GObject instance and its parent part begin at the same place. Without a match a failure is
    // recorded and null returned.
    template <typename T> T* page_of(GType type) const {
        for (guint i = 0; i < corvane_interface_assistants_assistant_get_n_pages(base()); i++) {
            Page* page = corvane_interface_assistants_assistant_get_page(base(), i);
            if (G_TYPE_CHECK_INSTANCE_TYPE(page, type)) return reinterpret_cast<T*>(page);
        }
        ADD_FAILURE() << "no page of type " << g_type_name(type);
        return nullptr;
    }
    CorvaneInterfaceAssistantsTransformSchemaPage* schema() const {
        return page_of<CorvaneInterfaceAssistantsTransformSchemaPage>(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_SCHEMA_PAGE);
    }
    CorvaneInterfaceAssistantsTransformScriptPage* script() const {
        return page_of<CorvaneInterfaceAssistantsTransformScriptPage>(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_SCRIPT_PAGE);
    }

    void open() {
        assistant = corvane_interface_assistants_transform_transform_assistant_new(
            CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_SYNCHRONIZE_STRUCTURE);
        g_object_ref_sink(assistant);
        g_object_unref(assistant);  // the toplevel list keeps it until it is destroyed
        gtk_window_set_default_size(GTK_WINDOW(assistant), 1000, 700);
        gtk_window_present(GTK_WINDOW(assistant));
        ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(page(0))); }));
    }
    // The choices of the connection page, made directly: both databases, schema "public".
    void connect() {
        auto source_conn = open_connection(source.name());
        auto target_conn = open_connection(target.name());
        // A connection says which server is meant, the keys below which database and schema of it;
        // both are needed. The test that renames only the target's database key gets a failure
        // about that name.
        corvane_interface_assistants_transform_transform_assistant_set_server_source(assistant, source_conn.get());
        corvane_interface_assistants_transform_transform_assistant_set_server_target(assistant, target_conn.get());
        set("OPTION|SOURCE|DATABASE", source.name());
        set("OPTION|SOURCE|SCHEMA", "public");
        set("OPTION|TARGET|DATABASE", target.name());
        set("OPTION|TARGET|SCHEMA", "public");
    }
    std::string script_text() {
        CString text(corvane_interface_editor_code_view_get_text(corvane_interface_assistants_transform_script_page_get_editor(script())));
        return text ? text.get() : "";
    }
};

std::string alert_heading() {
    auto alerts = visible_windows(ADW_TYPE_MESSAGE_DIALOG);
    return alerts.empty() ? "" : str_or(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(alerts.front())));
}

}  // namespace

TEST(StructureSyncAssistant, TheScriptPageShowsTheTickedObjectsScriptAndFollowsALoadedProfile) {
    StructureFixture f;
    ASSERT_NO_FATAL_FAILURE(f.open());
    ASSERT_NO_FATAL_FAILURE(f.connect());
    // The value is source name, action word and target name joined by ":", the form the schema
    // page writes on Next. Here it is set by hand and the schema page is never shown, so the
    // script has to come from the options alone.
    f.set("OPTION|table|t1", "t1:Update:t1");
    auto* page = CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(f.script());
    EXPECT_STREQ(corvane_interface_assistants_base_page_get_title(page), "Deployment script");
    // The script shown is the one that runs: it takes no edits.
    EXPECT_FALSE(gtk_text_view_get_editable(GTK_TEXT_VIEW(corvane_interface_assistants_transform_script_page_get_editor(f.script())->editor)));
    f.init(page);
    EXPECT_TRUE(corvane_interface_assistants_base_page_get_is_completed(page));
    std::string text = f.script_text();
    EXPECT_NE(text.find("ALTER TABLE \"public\".\"t1\""), std::string::npos) << text;
    EXPECT_EQ(text.find("\"v1\""), std::string::npos) << text;
    // One statement per line, each complete.
    gchar** lines = g_strsplit(text.c_str(), "\n", -1);
    // g_strsplit ends its list with null. A line break at the end of the script would give an
    // empty last piece, which has no ";" either and would fail here.
    for (gchar** l = lines; *l; l++) EXPECT_TRUE(g_str_has_suffix(*l, ";")) << *l;
    g_strfreev(lines);

    // A profile that ticks the view and the function as well makes the script again.
    TempDir dir;
    const std::string profile = dir.file("sync.dts");
    write_file(profile, "{ \"OPTION|view|v1\": \"v1:Update:v1\", \"OPTION|function|f1\": \"f1:Update:f1\" }");
    Error error;
    ASSERT_TRUE(corvane_interface_assistants_transform_transform_assistant_load_profile(f.assistant, profile.c_str(), error.out()))
        << (error ? error->message : "");
    // The call returns before the new script is there, since scripts are made by a job, so the
    // text is read only after that has ended.
    f.settle();
    text = f.script_text();
    EXPECT_NE(text.find("\"v1\""), std::string::npos) << text;
    EXPECT_NE(text.find("x + 1"), std::string::npos) << text;
    EXPECT_TRUE(visible_windows(ADW_TYPE_MESSAGE_DIALOG).empty()) << alert_heading();
}

TEST(StructureSyncAssistant, AScriptThatCannotBeMadeShowsWhyAndLeavesThePageIncomplete) {
    StructureFixture f;
    ASSERT_NO_FATAL_FAILURE(f.open());
    ASSERT_NO_FATAL_FAILURE(f.connect());
    // The connection stays as it was and only the key names a database that does not exist, so the
    // failure arises when the script is made, and the alert has to carry that name.
    f.set("OPTION|TARGET|DATABASE", f.target.name() + "_gone");
    f.set("OPTION|table|t1", "t1:Update:t1");
    auto* page = CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(f.script());
    f.init(page);
    // A failed read must not count as the page's first show, as the second init() below depends on
    // the page reading again.
    EXPECT_FALSE(corvane_interface_assistants_base_page_get_is_initialized(page));
    // The alert may appear a little after the job has ended, so it is waited for and not just
    // looked up.
    ASSERT_TRUE(spin_until([] { return !visible_windows(ADW_TYPE_MESSAGE_DIALOG).empty(); }));
    EXPECT_NE(alert_heading().find("_gone"), std::string::npos) << alert_heading();
    EXPECT_EQ(f.script_text(), "");
    for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG)) gtk_window_destroy(w);

    // The next show tries again and succeeds once the choice is sound.
    f.set("OPTION|TARGET|DATABASE", f.target.name());
    f.init(page);
    EXPECT_TRUE(corvane_interface_assistants_base_page_get_is_completed(page));
    EXPECT_NE(f.script_text().find("\"t1\""), std::string::npos);
}

namespace {

// Kind, source name, action, target name and icon in one string. A side without the object leaves
// its place empty, which shows as two bars in a row: "View||Delete|only_dst|edit-delete-symbolic".
std::string row_text(CorvaneProvidersContractsTableModel* model, guint i) {
    auto row = adopt(pl::row_at(model, i));
    return pl::text_at(row.get(), 0) + "|" + pl::text_at(row.get(), 1) + "|" + pl::text_at(row.get(), 2) + "|" + pl::text_at(row.get(), 3) + "|" +
           pl::text_at(row.get(), 4);
}

std::vector<std::string> rows_of(CorvaneInterfaceAssistantsTransformSchemaPage* page) {
    std::vector<std::string> out;
    // Read from the model anew at each call, because toggles, grouping and a new comparison change
    // the rows; a list kept from before says nothing about the page now.
    auto* model = corvane_interface_assistants_transform_schema_page_get_model(page);
    for (guint i = 0; i < g_list_model_get_n_items(G_LIST_MODEL(model)); i++) out.push_back(row_text(model, i));
    return out;
}

// The position of the row whose source or target column shows `name` for kind label `type`.
guint position_of(CorvaneInterfaceAssistantsTransformSchemaPage* page, const std::string& type, const std::string& name) {
    auto* model = corvane_interface_assistants_transform_schema_page_get_model(page);
    // A position holds until the rows are rebuilt. Kind and name are both compared, since a table
    // and a function may share a name, and either name column counts because one of them is empty
    // for an object on one side only. Without a match a failure is recorded and 0 returned, which
    // is a valid row, so the test goes on with the wrong one.
    for (guint i = 0; i < g_list_model_get_n_items(G_LIST_MODEL(model)); i++) {
        auto row = adopt(pl::row_at(model, i));
        if (pl::text_at(row.get(), 0) == type && (pl::text_at(row.get(), 1) == name || pl::text_at(row.get(), 3) == name)) return i;
    }
    ADD_FAILURE() << "no row " << type << " " << name;
    return 0;
}

// `which` is 0 for the source's definition, 1 for the target's and 2 for the script that deploys
// the change. A pane without text reads as "".
std::string pane(CorvaneInterfaceAssistantsTransformSchemaPage* page, gint which) {
    CString text(corvane_interface_editor_code_view_get_text(corvane_interface_assistants_transform_schema_page_get_pane(page, which)));
    return text ? text.get() : "";
}

std::string icon_of(CorvaneInterfaceAssistantsTransformSchemaPage* page, gint side) {
    return str_or(gtk_image_get_icon_name(corvane_interface_assistants_transform_schema_page_get_icon(page, side)));
}

}  // namespace

TEST(StructureSyncAssistant, SchemaPageRowsAndPanesForInsertOnlyDeleteOnlyAndUpdatedObjects) {
    StructureFixture f;
    f.source.exec("CREATE TABLE \"x<b>&y\" (id int)");
    // The same table on both sides gives an Identical row and shares its name with the function
    // f1, so a lookup by name alone could show the wrong object further down.
    f.source.exec("CREATE TABLE f1 (id int)");
    f.target.exec("CREATE TABLE f1 (id int)");
    ASSERT_NO_FATAL_FAILURE(f.open());
    // Connections, comparison, script and output, in this order: the tests here use their
    // positions 0 to 3 as plain numbers.
    EXPECT_EQ(corvane_interface_assistants_assistant_get_n_pages(f.base()), 4u);
    ASSERT_NO_FATAL_FAILURE(f.connect());
    auto* page = f.schema();
    EXPECT_STREQ(corvane_interface_assistants_base_page_get_title(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(page)), "Result preview");
    f.init(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(page));
    ASSERT_TRUE(corvane_interface_assistants_base_page_get_is_completed(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(page)));

    // Tables, then views, then functions; an object only in the target names it on the right.
    const std::vector<std::string> expected = {
        "Table|t1|Update|t1|emblem-synchronizing-symbolic",
        "Table|only_src|Insert||list-add-symbolic",
        "Table|Seq src|Insert||list-add-symbolic",
        "Table|x<b>&y|Insert||list-add-symbolic",
        "Table|f1|Identical|f1|media-playback-pause-symbolic",
        "View|v1|Update|v1|emblem-synchronizing-symbolic",
        "View||Delete|only_dst|edit-delete-symbolic",
        "Function|f1|Update|f1|emblem-synchronizing-symbolic",
    };
    auto rows = rows_of(page);
    // The lists are compared sorted, because the order within a kind is not laid down here; that
    // tables come first and functions last is looked at next, on rows read again in page order.
    std::sort(rows.begin(), rows.end());
    auto sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(rows, sorted);
    // Kind order holds: every table row comes before every view row, every view row before functions.
    rows = rows_of(page);
    ASSERT_EQ(rows.size(), expected.size());
    EXPECT_EQ(rows[0].rfind("Table|", 0), 0u);
    EXPECT_EQ(rows.back().rfind("Function|", 0), 0u);

    // Only in the source: its CREATE on the left, nothing on the right, the CREATE into the target.
    corvane_interface_assistants_transform_schema_page_select(page, position_of(page, "Table", "only_src"));
    EXPECT_NE(pane(page, 0).find("CREATE TABLE"), std::string::npos) << pane(page, 0);
    EXPECT_EQ(pane(page, 1), "");
    EXPECT_NE(pane(page, 2).find("CREATE TABLE \"public\".\"only_src\""), std::string::npos) << pane(page, 2);
    EXPECT_EQ(icon_of(page, 0), "corvane-object-table");
    // The side that lacks the object still shows the icon of its kind.
    EXPECT_EQ(icon_of(page, 1), "corvane-object-table");
    EXPECT_STREQ(gtk_label_get_text(corvane_interface_assistants_transform_schema_page_get_title(page, 0)), "only_src");

    // Only in the target: nothing on the left, the target's CREATE on the right, a DROP to deploy.
    corvane_interface_assistants_transform_schema_page_select(page, position_of(page, "View", "only_dst"));
    EXPECT_EQ(pane(page, 0), "");
    EXPECT_NE(pane(page, 1).find("VIEW"), std::string::npos) << pane(page, 1);
    EXPECT_NE(pane(page, 1).find("only_dst"), std::string::npos) << pane(page, 1);
    // The whole text is compared: the DROP must come alone, with no CREATE and no second
    // statement.
    EXPECT_EQ(pane(page, 2), "DROP VIEW IF EXISTS \"public\".\"only_dst\";");
    EXPECT_EQ(icon_of(page, 0), "corvane-object-view");

    // An updated function named like a table: both panes show the function.
    corvane_interface_assistants_transform_schema_page_select(page, position_of(page, "Function", "f1"));
    // With the table f1 taken instead, the panes would hold a CREATE TABLE and neither body. The
    // deploy script carries the source's body, x + 1.
    EXPECT_NE(pane(page, 0).find("x + 1"), std::string::npos) << pane(page, 0);
    EXPECT_NE(pane(page, 1).find("x + 2"), std::string::npos) << pane(page, 1);
    EXPECT_NE(pane(page, 2).find("x + 1"), std::string::npos) << pane(page, 2);

    // A name with markup characters is shown as it stands.
    corvane_interface_assistants_transform_schema_page_select(page, position_of(page, "Table", "x<b>&y"));
    // gtk_label_get_text gives the text after markup is interpreted; had the name been set as
    // markup, its angle brackets would not be in it.
    EXPECT_STREQ(gtk_label_get_text(corvane_interface_assistants_transform_schema_page_get_title(page, 0)), "x<b>&y");
    EXPECT_STREQ(gtk_label_get_text(corvane_interface_assistants_transform_schema_page_get_title(page, 1)), "x<b>&y");

    // Next writes one key per ticked row: source, the action word and target joined by ":".
    corvane_interface_assistants_transform_schema_page_set_ticked(page, position_of(page, "Table", "only_src"), TRUE);
    corvane_interface_assistants_transform_schema_page_set_ticked(page, position_of(page, "View", "only_dst"), TRUE);
    // completion is the step that Next has the page take; called directly, it writes the keys
    // without leaving the page. A missing side stays empty beside its colon, as in
    // "only_src:Insert:" and ":Delete:only_dst", and the key then takes the name of the side that
    // has the object.
    corvane_interface_assistants_base_page_completion(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(page));
    EXPECT_EQ(f.opt("OPTION|table|only_src"), "only_src:Insert:");
    EXPECT_EQ(f.opt("OPTION|view|only_dst"), ":Delete:only_dst");
    EXPECT_EQ(f.opt("OPTION|table|t1"), "<none>");
}

TEST(StructureSyncAssistant, TogglesRebuildTheRowsWithoutTicksAndTheGroupOrdersByAction) {
    StructureFixture f;
    ASSERT_NO_FATAL_FAILURE(f.open());
    ASSERT_NO_FATAL_FAILURE(f.connect());
    auto* page = f.schema();
    f.init(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(page));
    const size_t all = rows_of(page).size();
    corvane_interface_assistants_transform_schema_page_set_ticked(page, position_of(page, "Table", "t1"), TRUE);

    gtk_toggle_button_set_active(corvane_interface_assistants_transform_schema_page_get_toggle(page, "update"), FALSE);
    for (const auto& row : rows_of(page)) EXPECT_EQ(row.find("|Update|"), std::string::npos) << row;
    // Six rows less the three updates t1, v1 and f1.
    EXPECT_EQ(rows_of(page).size(), 3u);  // only_src, "Seq src", only_dst
    gtk_toggle_button_set_active(corvane_interface_assistants_transform_schema_page_get_toggle(page, "update"), TRUE);
    EXPECT_EQ(rows_of(page).size(), all);
    // Switching the toggle off and on brings t1 back without the tick it had: a rebuild by a
    // toggle starts with no row ticked.
    for (guint i = 0; i < all; i++) EXPECT_FALSE(corvane_interface_assistants_transform_schema_page_get_ticked(page, i));

    // With every toggle off nothing is listed.
    for (const char* name : {"insert", "update", "delete", "identical"})
        gtk_toggle_button_set_active(corvane_interface_assistants_transform_schema_page_get_toggle(page, name), FALSE);
    EXPECT_TRUE(rows_of(page).empty());
    for (const char* name : {"insert", "update", "delete", "identical"})
        gtk_toggle_button_set_active(corvane_interface_assistants_transform_schema_page_get_toggle(page, name), TRUE);

    // Grouped by action: inserts, then updates, then deletes.
    gtk_drop_down_set_selected(corvane_interface_assistants_transform_schema_page_get_group(page), 1);
    auto rows = rows_of(page);
    ASSERT_EQ(rows.size(), all);
    const std::vector<std::string> order = {"|Insert|", "|Update|", "|Delete|", "|Identical|"};
    // Gives a row's place in `order`, or 4 if no action word is found in it. From one row to the
    // next the rank may stay equal but must not fall, here 0, 0, 1, 1, 1, 2; the fixture has no
    // identical objects, so rank 3 does not occur.
    auto rank = [&](const std::string& row) {
        for (size_t i = 0; i < order.size(); i++)
            if (row.find(order[i]) != std::string::npos) return i;
        return order.size();
    };
    for (size_t i = 1; i < rows.size(); i++) EXPECT_LE(rank(rows[i - 1]), rank(rows[i])) << rows[i - 1] << " before " << rows[i];
    EXPECT_EQ(rank(rows.front()), 0u);
    EXPECT_EQ(rows.back(), "View||Delete|only_dst|edit-delete-symbolic");
}

TEST(StructureSyncAssistant, UntickingAfterNextRemovesTheKeyAndALoadedProfileTicksItsRows) {
    StructureFixture f;
    ASSERT_NO_FATAL_FAILURE(f.open());
    ASSERT_NO_FATAL_FAILURE(f.connect());
    auto* page = f.schema();
    auto* base_page = CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(page);
    f.init(base_page);
    const guint t1 = position_of(page, "Table", "t1");
    corvane_interface_assistants_transform_schema_page_set_ticked(page, t1, TRUE);
    corvane_interface_assistants_base_page_completion(base_page);
    EXPECT_EQ(f.opt("OPTION|table|t1"), "t1:Update:t1");
    corvane_interface_assistants_transform_schema_page_set_ticked(page, t1, FALSE);
    // The key is in the options from the completion above, so leaving the row out is not enough:
    // this call has to delete it, or the script would still change t1.
    corvane_interface_assistants_base_page_completion(base_page);
    EXPECT_EQ(f.opt("OPTION|table|t1"), "<none>");

    // A profile naming the view ticks its row; Next keeps it, and the script carries it alone.
    TempDir dir;
    const std::string profile = dir.file("ticks.dts");
    write_file(profile, "{ \"OPTION|view|v1\": \"v1:Update:v1\" }");
    Error error;
    ASSERT_TRUE(corvane_interface_assistants_transform_transform_assistant_load_profile(f.assistant, profile.c_str(), error.out()));
    // The page was read before the profile came, so the loading itself has to set the ticks. t1
    // below is still the position looked up at the start, which holds as long as loading leaves
    // the rows in place.
    EXPECT_TRUE(corvane_interface_assistants_transform_schema_page_get_ticked(page, position_of(page, "View", "v1")));
    EXPECT_FALSE(corvane_interface_assistants_transform_schema_page_get_ticked(page, t1));
    corvane_interface_assistants_base_page_completion(base_page);
    EXPECT_EQ(f.opt("OPTION|view|v1"), "v1:Update:v1");
    // Shown for the first time here, the script page reads the options as the last completion left
    // them.
    f.init(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(f.script()));
    const std::string script = f.script_text();
    EXPECT_NE(script.find("\"v1\""), std::string::npos) << script;
    EXPECT_EQ(script.find("\"t1\""), std::string::npos) << script;
}

TEST(StructureSyncAssistant, ThroughTheAssistantTickedTableViewAndFunctionEndIdentical) {
    StructureFixture f;
    // A profile of the test server, as the user's connection list holds it.
    auto profile = local_server("postgres");
    const std::string title = "Structure " + std::to_string(getpid());
    corvane_providers_contracts_server_set_title(profile.get(), title.c_str());
    auto tree = adopt(corvane_brennic_helpers_service_helper_servers());
    corvane_providers_contracts_server_setting_append(tree.get(), profile.get(), "", "");
    // Takes the profile out of the list on each way out, returns by ASSERT included. The object is
    // declared after `profile` and `tree` and so destroyed before them, which keeps both plain
    // pointers valid.
    struct Forget {
        CorvaneProvidersContractsServerSetting* tree;
        CorvaneProvidersContractsServer* profile;
        ~Forget() { corvane_providers_contracts_server_setting_remove(tree, profile, "", ""); }
    } forget{tree.get(), profile.get()};

    ASSERT_NO_FATAL_FAILURE(f.open());
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(f.assistant)), "Connections - Structure synchronization");
    ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(f.page(0))); }));
    auto* connections = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_CONNECTION_PAGE(f.page(0));
    auto choose = [&](guint row, const std::string& text) { return choose_connection_item(connections, row, text); };
    ASSERT_TRUE(choose(0, title));
    ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_transform_transform_assistant_get_server_source(f.assistant) != nullptr; }, 10000));
    ASSERT_TRUE(choose(1, f.source.name()));
    ASSERT_TRUE(choose(2, "public"));
    ASSERT_TRUE(choose(3, title));
    ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_transform_transform_assistant_get_server_target(f.assistant) != nullptr; }, 10000));
    ASSERT_TRUE(choose(4, f.target.name()));
    ASSERT_TRUE(choose(5, "public"));

    ASSERT_NO_FATAL_FAILURE(f.next(1));
    auto* page = f.schema();
    ASSERT_TRUE(corvane_interface_assistants_base_page_get_is_completed(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(page)));
    corvane_interface_assistants_transform_schema_page_set_ticked(page, position_of(page, "Table", "t1"), TRUE);
    corvane_interface_assistants_transform_schema_page_set_ticked(page, position_of(page, "View", "v1"), TRUE);
    // Ticked for its serial column, which is checked at the end. only_src and only_dst stay
    // unticked and must still differ after the run.
    corvane_interface_assistants_transform_schema_page_set_ticked(page, position_of(page, "Table", "Seq src"), TRUE);
    ASSERT_NO_FATAL_FAILURE(f.next(2));
    std::string script = f.script_text();
    EXPECT_NE(script.find("\"t1\""), std::string::npos) << script;
    EXPECT_EQ(script.find("x + 1"), std::string::npos) << script;

    // Back, the function ticked as well: the script shown again carries it.
    g_signal_emit_by_name(corvane_interface_assistants_assistant_get_button_back(f.base()), "clicked");
    ASSERT_TRUE(spin_until([&] { return f.index() == 1; }, 20000));
    corvane_interface_assistants_transform_schema_page_set_ticked(page, position_of(page, "Function", "f1"), TRUE);
    // The script page has already been shown with three objects; this second Next must make the
    // script anew from the four now ticked and not show the earlier text.
    ASSERT_NO_FATAL_FAILURE(f.next(2));
    script = f.script_text();
    EXPECT_NE(script.find("x + 1"), std::string::npos) << script;
    EXPECT_EQ(script.find("only_dst"), std::string::npos) << script;

    auto* output = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_OUTPUT_PAGE(f.page(3));
    // Shortens the wait before the run; it has to be set before the page is shown.
    corvane_interface_assistants_transform_output_page_set_delay(output, 10);
    ASSERT_NO_FATAL_FAILURE(f.next(3));
    ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_transform_output_page_get_done(output); }, 60000));
    CString messages(corvane_interface_assistants_transform_output_page_get_messages(output));
    const std::string counters = corvane_interface_assistants_transform_output_page_get_summary(output);
    EXPECT_NE(counters.find("Error: 0 "), std::string::npos) << counters << "\n" << messages.get();
    // The run is over: the bar stands full and says so.
    GtkWidget* bar = find_widget(GTK_WIDGET(output), [](GtkWidget* w) { return GTK_IS_PROGRESS_BAR(w); });
    ASSERT_TRUE(bar);
    EXPECT_EQ(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(bar)), 1.0);
    EXPECT_TRUE(gtk_progress_bar_get_show_text(GTK_PROGRESS_BAR(bar)));
    EXPECT_STREQ(gtk_progress_bar_get_text(GTK_PROGRESS_BAR(bar)), "Finished");

    // Compared again: the ticked three are identical, the unticked view is still only in the target.
    auto options = adopt(gee_hash_map_new(G_TYPE_STRING, (GBoxedCopyFunc)g_strdup, g_free, G_TYPE_STRING, (GBoxedCopyFunc)g_strdup, g_free,
                                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    // Only the four connection keys are copied. The keys of the ticked objects stay out, so the
    // new comparison shares with the run no more than its databases and schemas.
    for (const char* key : {"OPTION|SOURCE|DATABASE", "OPTION|SOURCE|SCHEMA", "OPTION|TARGET|DATABASE", "OPTION|TARGET|SCHEMA"})
        meta::map_set(options.get(), key, f.opt(key).c_str());
    auto sync = adopt(corvane_brennic_transform_structure_synchronizer_new(options.get()));
    auto source_conn = open_connection(f.source.name());
    auto target_conn = open_connection(f.target.name());
    corvane_brennic_transform_structure_synchronizer_set_server_source(sync.get(), source_conn.get());
    corvane_brennic_transform_structure_synchronizer_set_server_target(sync.get(), target_conn.get());
    Error error;
    auto compared = adopt(corvane_brennic_transform_isynchronize_preview(CORVANE_BRENNIC_TRANSFORM_ISYNCHRONIZE(sync.get()), error.out()));
    ASSERT_TRUE(compared) << (error ? error->message : "");
    std::map<std::string, int> versions;
    auto* schema = CORVANE_BRENNIC_META_MODEL_META_SCHEMA(compared.get());
    for (GeeArrayList* list : {corvane_brennic_meta_model_meta_schema_get_tables(schema), corvane_brennic_meta_model_meta_schema_get_views(schema),
                               corvane_brennic_meta_model_meta_schema_get_functions(schema)})
        for (gint i = 0, n = meta::size_of(list); i < n; i++) {
            auto* o = CORVANE_BRENNIC_META_MODEL_META_OBJECT(meta::item_at(list, i));
            // Keyed by name alone, which works because no two objects of this fixture share a name
            // across the kinds; with a table f1 beside the function, one would overwrite the
            // other.
            versions[corvane_brennic_meta_model_meta_object_get_name(o)] = int(corvane_brennic_meta_model_meta_object_get_version(o));
        }
    // The objects that were ticked all read 1, while only_dst and only_src, left alone, have
    // values of their own. A name missing from the result would read 0, since a map adds an absent
    // key with that value, and so fail as well.
    EXPECT_EQ(versions["t1"], 1);
    EXPECT_EQ(versions["v1"], 1);
    EXPECT_EQ(versions["f1"], 1);
    EXPECT_EQ(versions["only_dst"], 2);
    EXPECT_EQ(versions["only_src"], 4);
    EXPECT_EQ(versions["Seq src"], 1);
    // The source's body gives 1 + 1 = 2; the target's old one would give 3.
    EXPECT_EQ(f.target.exec("SELECT f1(1)"), "2");
    // The serial columns draw from sequences of their own, which go with their tables.
    EXPECT_EQ(f.target.exec("INSERT INTO \"Seq src\" (note) VALUES ('a') RETURNING id"), "1");
    // pg_get_serial_sequence names a sequence only if the column owns it, so this also shows the
    // ownership that lets the sequence go with its table. Its first argument is read as an
    // identifier, hence the double quotes inside the string; the second is taken as a plain name.
    EXPECT_EQ(f.target.exec("SELECT pg_get_serial_sequence('\"Seq src\"', 'id')"), "public.\"Seq src_id_seq\"");
    EXPECT_EQ(f.target.exec("SELECT pg_get_serial_sequence('t1', 'n')"), "public.t1_n_seq");
    corvane_brennic_contracts_database_iconnection_close(source_conn.get());
    corvane_brennic_contracts_database_iconnection_close(target_conn.get());
}

TEST(StructureSyncAssistant, AnotherTargetChosenAfterTheComparisonIsComparedAgainOnTheNextShow) {
    StructureFixture f;
    ScratchDb empty{"sye"};
    ASSERT_NO_FATAL_FAILURE(f.open());
    ASSERT_NO_FATAL_FAILURE(f.connect());
    auto* page = f.schema();
    auto* carousel = ADW_CAROUSEL(gtk_widget_get_ancestor(GTK_WIDGET(page), ADW_TYPE_CAROUSEL));
    ASSERT_NE(carousel, nullptr);
    // The carousel needs a width before it can be scrolled to a page, so the first show waits for
    // the layout.
    ASSERT_TRUE(spin_until([&] { return gtk_widget_get_width(GTK_WIDGET(carousel)) > 0; }));
    spin_for(100);
    // Goes to a page by scrolling, in either direction and also past a page. The Next button is
    // not involved, so the test calls completion itself where the ticks have to reach the options.
    auto show = [&](GtkWidget* widget) {
        adw_carousel_scroll_to(carousel, widget, TRUE);
        EXPECT_TRUE(spin_until([&] { return f.page(f.index()) == CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(widget); })) << G_OBJECT_TYPE_NAME(widget);
        spin_for(50);
        f.settle();
    };
    show(GTK_WIDGET(page));
    ASSERT_TRUE(corvane_interface_assistants_base_page_get_is_completed(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(page)));
    corvane_interface_assistants_transform_schema_page_set_ticked(page, position_of(page, "Table", "t1"), TRUE);
    corvane_interface_assistants_base_page_completion(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(page));
    show(GTK_WIDGET(f.script()));
    EXPECT_NE(f.script_text().find("ALTER TABLE \"public\".\"t1\""), std::string::npos) << f.script_text();

    // Back to the connections: an empty target database instead.
    show(GTK_WIDGET(f.page(0)));
    auto empty_conn = open_connection(empty.name());
    // Connection and key change together, as both describe the target. The schema page was read
    // against the old target and has to notice on its next show that the choices are no longer the
    // ones it compared.
    corvane_interface_assistants_transform_transform_assistant_set_server_target(f.assistant, empty_conn.get());
    f.set("OPTION|TARGET|DATABASE", empty.name());
    show(GTK_WIDGET(page));
    // Nothing exists in the new target, so each row is an insert; a Delete row for only_dst would
    // be left over from the old comparison.
    for (const auto& row : rows_of(page)) EXPECT_NE(row.find("|Insert|"), std::string::npos) << row;
    // The tick stays with the table although its action turns from Update into Insert, and the
    // script follows: CREATE TABLE in place of ALTER TABLE.
    EXPECT_TRUE(corvane_interface_assistants_transform_schema_page_get_ticked(page, position_of(page, "Table", "t1")));
    show(GTK_WIDGET(f.script()));
    EXPECT_NE(f.script_text().find("CREATE TABLE \"public\".\"t1\""), std::string::npos) << f.script_text();
    EXPECT_EQ(f.script_text().find("ALTER COLUMN"), std::string::npos) << f.script_text();
    EXPECT_TRUE(visible_windows(ADW_TYPE_MESSAGE_DIALOG).empty()) << alert_heading();
}

TEST(StructureSyncAssistant, SourcesAreTheFiveStructureProvidersAndOnlyPostgreSQLOpens) {
    auto tree = adopt(corvane_brennic_helpers_service_helper_servers());
    const std::string tag = std::to_string(getpid());
    std::vector<Ref<CorvaneProvidersContractsServer>> added;
    for (const char* provider : {"MySQL", "SQLite", "SQLServer"}) {
        auto server = adopt(corvane_providers_contracts_server_new_with_provider(provider));
        corvane_providers_contracts_server_set_title(server.get(), (std::string(provider) + " " + tag).c_str());
        corvane_providers_contracts_server_setting_append(tree.get(), server.get(), "", "");
        added.push_back(server);
    }
    // Declared before the fixture and so destroyed after it: closing the window comes first, then
    // the profiles leave the list. The vector is reached by pointer and outlives this object.
    struct Forget {
        CorvaneProvidersContractsServerSetting* tree;
        std::vector<Ref<CorvaneProvidersContractsServer>>* added;
        ~Forget() {
            for (auto& s : *added) corvane_providers_contracts_server_setting_remove(tree, s.get(), "", "");
        }
    } forget{tree.get(), &added};

    // Made after the profiles were appended, so that the connection page finds them when it opens.
    StructureFixture f;
    ASSERT_NO_FATAL_FAILURE(f.open());
    auto* connections = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_CONNECTION_PAGE(f.page(0));
    AdwComboRow* source = corvane_interface_assistants_transform_connection_page_get_row(connections, 0);
    std::vector<std::string> titles;
    GListModel* model = adw_combo_row_get_model(source);
    for (guint i = 0; i < g_list_model_get_n_items(model); i++) {
        auto item = adopt(static_cast<CorvaneProvidersContractsServer*>(g_list_model_get_item(model, i)));
        titles.push_back(str_or(corvane_providers_contracts_server_get_title(item.get())));
    }
    auto offered = [&](const std::string& title) { return std::find(titles.begin(), titles.end(), title) != titles.end(); };
    EXPECT_TRUE(offered("MySQL " + tag));
    EXPECT_TRUE(offered("SQLServer " + tag));
    EXPECT_FALSE(offered("SQLite " + tag));

    // Chosen, a profile of another kind is refused by the connection manager, and said so.
    for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG)) gtk_window_destroy(w);
    const guint mysql = guint(std::find(titles.begin(), titles.end(), "MySQL " + tag) - titles.begin());
    // Selecting the row that is already selected sends no notification, so nothing would be tried.
    // If the MySQL profile is selected from the start, the selection first moves off it: to 1 if
    // it stands at 0, otherwise to 0.
    if (adw_combo_row_get_selected(source) == mysql) adw_combo_row_set_selected(source, mysql == 0 ? 1 : 0);
    // The profile selected so far may bring up an alert of its own, or none, so the result of this
    // wait is not checked. What came up is cleared away, so that the alert awaited below stems
    // from the choice of the MySQL profile.
    spin_until([] { return !visible_windows(ADW_TYPE_MESSAGE_DIALOG).empty(); }, 3000);
    for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG)) gtk_window_destroy(w);
    adw_combo_row_set_selected(source, mysql);
    ASSERT_TRUE(spin_until([] {
        for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG))
            if (std::string(str_or(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(w)))) == "This database is not supported") return true;
        return false;
    }, 10000)) << alert_heading();
    EXPECT_EQ(corvane_interface_assistants_transform_transform_assistant_get_server_source(f.assistant), nullptr);
}

// The schema page's "Deploy script" of a table whose default draws from a sequence of the source's
// schema, which the target does not have, is the script the run sends for it: the deployment page
// shows the same text once the table is ticked, and neither names the source's schema.
TEST(SaysWhatItDoes, TheDeployScriptOfATableIsTheScriptThatRunsForIt) {
    StructureFixture f;
    // The sequence is created by itself and used by two tables, so it belongs to neither, unlike
    // one made by serial. Its name in the defaults carries the source's schema, which is what has
    // to be rewritten.
    f.source.exec("CREATE SCHEMA work; CREATE SEQUENCE work.shared_seq;"
                  "CREATE TABLE work.p (id int PRIMARY KEY DEFAULT nextval('work.shared_seq'), body text);"
                  "CREATE TABLE work.q (id int DEFAULT nextval('work.shared_seq'))");
    ASSERT_NO_FATAL_FAILURE(f.open());
    ASSERT_NO_FATAL_FAILURE(f.connect());
    // Replaces the "public" that connect() set for the source; the target stays at "public".
    f.set("OPTION|SOURCE|SCHEMA", "work");
    auto* page = f.schema();
    corvane_interface_assistants_base_page_initialize(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(page));
    ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_base_page_get_is_completed(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(page)); },
                           20000));
    const guint p = position_of(page, "Table", "p");
    corvane_interface_assistants_transform_schema_page_select(page, p);
    const std::string shown = pane(page, 2);
    // The search is for the bare word, so it covers the table's own name as well as the default.
    // nextval('work.shared_seq') has to turn into the same call on the sequence of that name in
    // "public".
    EXPECT_EQ(shown.find("work"), std::string::npos) << shown;
    EXPECT_NE(shown.find("nextval('\"public\".\"shared_seq\"'::regclass)"), std::string::npos) << shown;

    corvane_interface_assistants_transform_schema_page_set_ticked(page, p, TRUE);
    corvane_interface_assistants_base_page_completion(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(page));
    auto* script = CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(f.script());
    corvane_interface_assistants_base_page_initialize(script);
    ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_base_page_get_is_completed(script); }, 20000));
    // Compared in full: the pane's script and the one to be run must not differ by a character.
    EXPECT_EQ(f.script_text(), shown);
}

namespace {

// The structure fixture driven as a user drives it: the sides chosen on the connection page (a
// profile of the test server in the user's list), "wide" ticked on the result page, on to the
// deployment script page. The target's "wide" has a column the source lacks.
struct WideSync {
    // The destructor's body takes the profile out of the list; the window and the databases go
    // with f, which as the first member is destroyed last.
    StructureFixture f;
    Ref<CorvaneProvidersContractsServer> profile = local_server("postgres");
    Ref<CorvaneProvidersContractsServerSetting> tree = adopt(corvane_brennic_helpers_service_helper_servers());
    // Process id and a random number from 0 to 999999 keep the title apart from other profiles,
    // since to_script() picks by it.
    std::string title = "Wide " + std::to_string(getpid()) + "-" + std::to_string(g_random_int_range(0, 1000000));

    WideSync() {
        corvane_providers_contracts_server_set_title(profile.get(), title.c_str());
        corvane_providers_contracts_server_setting_append(tree.get(), profile.get(), "", "");
        f.source.exec("CREATE TABLE wide (id int PRIMARY KEY, a text)");
        // The row gives extra_col a value, so the DROP COLUMN in the script is one that costs
        // data.
        f.target.exec("CREATE TABLE wide (id int PRIMARY KEY, a text, extra_col int); INSERT INTO wide VALUES (1, 'x', 5)");
    }
    ~WideSync() { corvane_providers_contracts_server_setting_remove(tree.get(), profile.get(), "", ""); }

    // Ends on page 2 with the script made, the state from which the tests go on. The fixture's
    // other objects differ too but stay unticked, so the script is about "wide" alone.
    void to_script() {
        ASSERT_NO_FATAL_FAILURE(f.open());
        auto* connections = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_CONNECTION_PAGE(f.page(0));
        auto choose = [&](guint row, const std::string& text) { return choose_connection_item(connections, row, text); };
        ASSERT_TRUE(choose(0, title));
        ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_transform_transform_assistant_get_server_source(f.assistant) != nullptr; }, 10000));
        ASSERT_TRUE(choose(1, f.source.name()));
        ASSERT_TRUE(choose(2, "public"));
        ASSERT_TRUE(choose(3, title));
        ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_transform_transform_assistant_get_server_target(f.assistant) != nullptr; }, 10000));
        ASSERT_TRUE(choose(4, f.target.name()));
        ASSERT_TRUE(choose(5, "public"));
        ASSERT_NO_FATAL_FAILURE(f.next(1));
        corvane_interface_assistants_transform_schema_page_set_ticked(f.schema(), position_of(f.schema(), "Table", "wide"), TRUE);
        ASSERT_NO_FATAL_FAILURE(f.next(2));
    }
    CorvaneInterfaceAssistantsTransformOutputPage* output() const { return CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_OUTPUT_PAGE(f.page(3)); }
    std::string messages() const {
        CString text(corvane_interface_assistants_transform_output_page_get_messages(output()));
        return text ? text.get() : "";
    }
    std::string summary() const { return corvane_interface_assistants_transform_output_page_get_summary(output()); }
    std::string bar_text() const {
        GtkWidget* bar = find_widget(GTK_WIDGET(output()), [](GtkWidget* w) { return GTK_IS_PROGRESS_BAR(w); });
        return bar ? str_or(gtk_progress_bar_get_text(GTK_PROGRESS_BAR(bar))) : "<no bar>";
    }
    void back(guint to) {
        g_signal_emit_by_name(corvane_interface_assistants_assistant_get_button_back(f.base()), "clicked");
        ASSERT_TRUE(spin_until([&] { return f.index() == to; }, 20000));
        spin_for(20);
        f.settle();
    }
    // PostgreSQL keeps the entry of a dropped column and gives its system columns negative
    // numbers; the two conditions leave both out. The result is in column order, "id,a,extra_col"
    // before a run and "id,a" after it.
    std::string target_columns() { return f.target.exec("SELECT string_agg(attname, ',' ORDER BY attnum) FROM pg_attribute WHERE attrelid = 'wide'::regclass AND attnum > 0 AND NOT attisdropped"); }
};

// The script's statements: one a line, blank lines and notes (line comments) aside.
size_t lines_of(const std::string& text) {
    size_t n = 0;
    for (const std::string& line : pl::split(text, '\n')) {
        const size_t first = line.find_first_not_of(" \t");
        // Adds 1 for a line whose first visible characters are not "--". The test for npos must
        // come first, since compare throws for a start beyond the end. The four lines "-- note",
        // an empty one, "SET x;" and "ALTER y;" give 2.
        n += first != std::string::npos && line.compare(first, 2, "--") != 0;
    }
    return n;
}

}  // namespace

// The script page showed one statement; then a column holding data was added on the target and one
// on the source. The run sends nothing and says that the databases changed since the comparison.
// Back, the script page shows the script of the databases as they are now, and the run sends
// exactly the statements it shows; the first run's refusal is still on the page.
TEST(RunsWhatItShowed, AStructureSyncSendsTheScriptShownOrNothingOnceTheTargetChanged) {
    WideSync s;
    ASSERT_NO_FATAL_FAILURE(s.to_script());
    const std::string shown = s.f.script_text();
    EXPECT_EQ(lines_of(shown), 2u) << shown;
    EXPECT_EQ(shown.rfind("SET LOCAL search_path TO \"public\";", 0), 0u) << shown;
    EXPECT_NE(shown.find("DROP COLUMN \"extra_col\""), std::string::npos) << shown;

    // Done while the script page is on screen, so the script shown knows nothing of it. A script
    // made now would drop `precious` without anyone having seen that; the old one would act on
    // databases that are no longer those compared. The run must send neither.
    s.f.target.exec("ALTER TABLE wide ADD COLUMN precious text; UPDATE wide SET precious = 'keep'");
    s.f.source.exec("ALTER TABLE wide ADD COLUMN b int");
    // Something no synchronisation writes: the script names it in a note above its statements.
    s.f.source.exec("ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT SELECT ON TABLES TO PUBLIC");
    corvane_interface_assistants_transform_output_page_set_delay(s.output(), 10);
    ASSERT_NO_FATAL_FAILURE(s.f.next(3));
    ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_transform_output_page_get_done(s.output()); }, 60000)) << s.messages();
    const std::string refused = "The databases changed since the comparison";
    EXPECT_NE(s.messages().find(refused), std::string::npos) << s.messages();
    // The blank after the number belongs to the search: without it "Error: 1" would match 10 or 12
    // as well.
    EXPECT_NE(s.summary().find("Error: 1 "), std::string::npos) << s.summary();
    // extra_col is still there too, so not even the part that was shown has been run.
    EXPECT_EQ(s.target_columns(), "id,a,extra_col,precious");
    EXPECT_EQ(s.f.target.exec("SELECT precious FROM wide"), "keep");

    ASSERT_NO_FATAL_FAILURE(s.back(2));
    // The return to the page must have made the script again: it now names the new columns of both
    // sides, precious to drop and b to add.
    const std::string again = s.f.script_text();
    EXPECT_NE(again.find("\"precious\""), std::string::npos) << again;
    EXPECT_NE(again.find("\"b\""), std::string::npos) << again;
    // The note stands above the statements and is a line comment, so lines_of leaves it out of the
    // number compared with "Processed" below.
    EXPECT_EQ(again.rfind("-- Left out of the synchronization: default privileges in schema public", 0), 0u) << again;
    ASSERT_NO_FATAL_FAILURE(s.f.next(3));
    ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_transform_output_page_get_done(s.output()); }, 60000)) << s.messages();
    EXPECT_NE(s.summary().find("Error: 0 "), std::string::npos) << s.summary() << "\n" << s.messages();
    EXPECT_NE(s.summary().find("Processed: " + std::to_string(lines_of(again)) + " "), std::string::npos) << s.summary() << "\n" << again;
    EXPECT_NE(s.messages().find(refused), std::string::npos) << s.messages();
    // extra_col and precious are gone, and b comes last, as a new column gets the next number.
    EXPECT_EQ(s.target_columns(), "id,a,b");
}

// The output page says that its run is about to start; Back within that delay stops it, and nothing
// is sent then or later. Coming to the page again runs the script.
TEST(RunsWhatItShowed, BackBeforeTheRunStartsRunsNothing) {
    WideSync s;
    ASSERT_NO_FATAL_FAILURE(s.to_script());
    // Long enough for next() to settle and for Back to be clicked while the run is still pending.
    corvane_interface_assistants_transform_output_page_set_delay(s.output(), 1500);
    ASSERT_NO_FATAL_FAILURE(s.f.next(3));
    EXPECT_NE(s.bar_text().find("The run starts in"), std::string::npos) << s.bar_text();
    ASSERT_NO_FATAL_FAILURE(s.back(2));
    // Longer than the delay, so a run that Back had failed to stop would have started by now.
    spin_for(2500);
    EXPECT_FALSE(corvane_interface_assistants_transform_output_page_get_done(s.output()));
    EXPECT_EQ(s.target_columns(), "id,a,extra_col");
    EXPECT_NE(s.messages().find("Not started"), std::string::npos) << s.messages();

    // The delay is shortened for the second visit, which has to set up a start of its own. This
    // run drops extra_col, so "id,a" remains.
    corvane_interface_assistants_transform_output_page_set_delay(s.output(), 10);
    ASSERT_NO_FATAL_FAILURE(s.f.next(3));
    ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_transform_output_page_get_done(s.output()); }, 60000)) << s.messages();
    EXPECT_NE(s.summary().find("Error: 0 "), std::string::npos) << s.summary() << "\n" << s.messages();
    EXPECT_EQ(s.target_columns(), "id,a");
}
