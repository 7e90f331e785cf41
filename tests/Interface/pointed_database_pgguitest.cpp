// Every page works on the database the user pointed at, and says which, in the running program on
// several databases of one server: the object list opens the database double-clicked and names what
// it drops; the transform assistant starts where the workspace is and leaves the target to the user;
// the transfer summary names where each object arrives, as the run puts it; a worksheet moved by a
// tree click says where it runs; the history holds every statement with the database it ran on.
#include "tests/Interface/Objects/opened_workspace.hpp"

#include <map>
#include "Brennic/Contracts/Setting/logging_setting.hpp"
#include "Brennic/Contracts/thread_progress.hpp"
#include "Brennic/Meta/meta_object.hpp"
#include "Brennic/Supports/Database/postgre_sql_session.hpp"
#include "Brennic/Transform/transfer.hpp"
#include "Brennic/Transform/transfer_keys.hpp"
#include "Interface/Assistants/Transform/connection_page.hpp"
#include "Interface/Assistants/Transform/output_page.hpp"
#include "Interface/Assistants/Transform/summary_page.hpp"
#include "Interface/Assistants/Transform/transform_assistant.hpp"
#include "Interface/Assistants/page_lists.hpp"
#include "Interface/Compat/panel_frame.hpp"
#include "Interface/DataGrid/istorable.hpp"
#include "Interface/Objects/Content/content_view.hpp"
#include "Interface/Objects/History/history_view.hpp"
#include "Interface/Repository/repository_pane.hpp"
#include "Interface/Tools/dumper.hpp"
#include "Interface/Tools/executor.hpp"
#include "tests/Interface/Assistants/connection_choice.hpp"
#include "tests/Interface/widget_probe.hpp"

using namespace corvane;
using namespace corvane::test;
using corvane::brennic::transfer::object_key;
namespace pl = corvane::ui::assistant;

namespace {

using Assistant = CorvaneInterfaceAssistantsTransformTransformAssistant;

// Gives the tests eyes and hands on two models of the opened program: the object list's rows and
// the tree's rows. Nothing is cached. Each helper reads the live model again when called, so an
// answer holds only for that moment, and tests wrap the reads in spin_until while loads are under
// way. The position of a name in a returned vector is also its position in the model, and the
// selecting helpers rely on that.
struct Workspace : OpenedWorkspace {
    using OpenedWorkspace::OpenedWorkspace;

    // ---- the object list
    GActionGroup* explorer_actions() const { return corvane_interface_helpers_action_helper_lookup_group("explorer"); }
    // Fires an action of the explorer's group and waits up to 15 seconds for the view to stop
    // loading. The flag tells nothing about which rows arrived, so callers go on to wait for the
    // names they expect. A timeout is recorded as a failure but does not end the test.
    void list(const char* action) {
        g_action_group_activate_action(explorer_actions(), action, nullptr);
        EXPECT_TRUE(spin_until([&] { return !corvane_interface_objects_explorer_view_get_loading(explorer()); }, 15000));
    }
    // Collects the text of column 0 of every row, in the order the selection model shows them.
    // g_list_model_get_item gives a reference that belongs to the caller, so each row is adopted
    // for the length of one pass. No row is skipped, which keeps index i here equal to position i
    // in the selection.
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        GListModel* model = G_LIST_MODEL(explorer()->selection);
        for (guint i = 0; i < g_list_model_get_n_items(model); i++) {
            auto row = adopt(static_cast<CorvaneProvidersContractsRowModel*>(g_list_model_get_item(model, i)));
            auto value = adopt(corvane_providers_contracts_row_model_get_value_at(row.get(), 0));
            CString text(corvane_providers_contracts_value_object_to_string(value.get()));
            out.emplace_back(text.get());
        }
        return out;
    }
    bool lists(const std::string& name) const {
        auto all = rows();
        return std::find(all.begin(), all.end(), name) != all.end();
    }
    // Makes `name` the only selected row. Clearing first matters when the name is absent: nothing
    // stays selected then, instead of an earlier choice that the next action would work on. The
    // TRUE passed for a match drops the other selections, so if two rows had the same name the
    // last would stay selected.
    void select_listed(const std::string& name) {
        auto all = rows();
        gtk_selection_model_unselect_all(GTK_SELECTION_MODEL(explorer()->selection));
        for (guint i = 0; i < all.size(); i++)
            if (all[i] == name) gtk_selection_model_select_item(GTK_SELECTION_MODEL(explorer()->selection), i, TRUE);
    }
    // Reads a string attached to the explorer widget as object data. The tests use
    // "object-database" and "object-schema" to learn where the list stands. A key never set gives
    // a null pointer, which passes through str_or so that callers can compare or test for empty.
    std::string listed(const char* key) const { return str_or(static_cast<const char*>(g_object_get_data(G_OBJECT(explorer()), key))); }

    // ---- the object tree
    GtkSelectionModel* tree() const {
        // The pane's selection model is reached by its id in the widget template. The type passed
        // must be the class whose template declares that child, not a subclass of it.
        auto* pane = GTK_WIDGET(corvane_interface_contracts_ide_iworkspace_get_repository(workspace()));
        return GTK_SELECTION_MODEL(gtk_widget_get_template_child(pane, CORVANE_INTERFACE_REPOSITORY_TYPE_REPOSITORY_PANE, "selection"));
    }
    // The tree's model is flat: it holds one row for each node whose parents are all expanded. A
    // table under a closed schema is therefore not in the result, and waiting for a name here also
    // waits for its branch to open and fill.
    std::vector<std::string> tree_rows() const {
        std::vector<std::string> out;
        GListModel* list = G_LIST_MODEL(tree());
        for (guint i = 0; i < g_list_model_get_n_items(list); i++) {
            auto row = adopt(static_cast<GtkTreeListRow*>(g_list_model_get_item(list, i)));
            auto item = adopt(static_cast<GObject*>(gtk_tree_list_row_get_item(row.get())));
            // A row that is not a meta object still gets an entry, an empty one. Leaving it out
            // would shift the later names, and click_tree would then select the wrong position.
            out.push_back(CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(item.get())
                              ? str_or(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(item.get())))
                              : "");
        }
        return out;
    }
    // A click on the tree's row named `name`.
    bool click_tree(const std::string& name) {
        // Takes the first row from the top with this name, so a name found in several branches
        // means the uppermost one. False means that there is no such row yet, which lets a test
        // put the call inside spin_until and click as soon as the row has loaded.
        auto all = tree_rows();
        for (guint i = 0; i < all.size(); i++)
            if (all[i] == name) return gtk_selection_model_select_item(tree(), i, TRUE);
        return false;
    }
    // The database the workspace's connection is on now, as the server says.
    std::string on_database() const {
        // Runs through the workspace's own connection, so the answer shows the session itself and
        // not what some widget believes. A null value skips the conversion and ends in str_or, so
        // a waiting caller just compares again on the next turn.
        auto value = adopt(corvane_brennic_contracts_database_iconnection_execute_as_scalar(connection(), "SELECT current_database()", nullptr,
                                                                                           nullptr));
        CString text(value ? corvane_providers_contracts_value_object_to_string(value.get()) : nullptr);
        return str_or(text.get());
    }
};

// The open question whose heading starts with `start`.
AdwMessageDialog* question(const std::string& start) {
    AdwMessageDialog* found = nullptr;
    // The heading is compared by its beginning only, since the rest holds names that vary: rfind
    // with position 0 can match nowhere but at the start. Being mapped is required too, so the
    // dialog is really on screen before a button in it is clicked. If several match, the last one
    // listed is kept; after 10 seconds without a match the result is null.
    spin_until([&] {
        for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG))
            if (std::string(str_or(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(w)))).rfind(start, 0) == 0 &&
                gtk_widget_get_mapped(GTK_WIDGET(w)))
                found = ADW_MESSAGE_DIALOG(w);
        return found != nullptr;
    }, 10000);
    return found;
}

// Clicks by emitting the button's signal. A missing button ends only this function, because ASSERT
// returns from the function it stands in. The calling test goes on and has to check the effect of
// the answer itself.
void answer(AdwMessageDialog* dialog, const std::string& label) {
    GtkWidget* button = find_button(GTK_WIDGET(dialog), label);
    ASSERT_TRUE(button) << label;
    g_signal_emit_by_name(button, "clicked");
}

std::string heading(AdwMessageDialog* d) { return str_or(adw_message_dialog_get_heading(d)); }
std::string body(AdwMessageDialog* d) { return str_or(adw_message_dialog_get_body(d)); }

// The tooltip of the tab that shows `page`.
std::string tab_tooltip(GtkWidget* page) {
    // `page` must be the very child that the tab view holds, because the view finds its tab by
    // that widget. A page outside any tab view gives no tab, and a null tooltip goes to str_or.
    GtkWidget* view = gtk_widget_get_ancestor(page, ADW_TYPE_TAB_VIEW);
    AdwTabPage* tab = view ? adw_tab_view_get_page(ADW_TAB_VIEW(view), page) : nullptr;
    return str_or(tab ? adw_tab_page_get_tooltip(tab) : nullptr);
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

// A double click on another database in the list of databases lists that database's schemas, on
// that database; a schema then lists its tables; a delete there asks in plain words about the object,
// its schema and its database, drops it there only, and the tree stops showing it at once.
TEST(PointedDatabase, TheObjectListOpensTheDatabaseDoubleClickedAndNamesWhatItDrops) {
    // Both databases get a table far.twin, so a delete sent to the wrong one would still find
    // something to drop and would be noticed. The names here_only and there_only exist on one side
    // each and tell the two databases apart.
    Workspace w({"CREATE TABLE here_only (id int)", "CREATE SCHEMA far", "CREATE TABLE far.twin (id int)"});
    ScratchDb other("zzpd");
    other.exec("CREATE SCHEMA far; CREATE TABLE far.twin (id int); CREATE TABLE far.there_only (id int)");
    // The tree selects its first table and the list follows it there: the databases are listed after.
    ASSERT_TRUE(spin_until([&] {
        // The wait ends once a tree row is selected, the list has a schema and no load is running.
        // Asking for the databases sooner would race with the list following the tree. The bitset
        // is a reference owned by the caller, hence the unref on each turn.
        GtkBitset* selected = gtk_selection_model_get_selection(w.tree());
        const bool any = !gtk_bitset_is_empty(selected);
        gtk_bitset_unref(selected);
        return any && !w.listed("object-schema").empty() && !corvane_interface_objects_explorer_view_get_loading(w.explorer());
    }, 15000));
    w.list("database");
    ASSERT_TRUE(spin_until([&] { return w.lists(other.name()); }, 15000));
    w.select_listed(other.name());
    g_action_group_activate_action(w.explorer_actions(), "open", nullptr);
    ASSERT_TRUE(spin_until([&] {
        // Three conditions together: the key says which database, the kind says that schemas and
        // no longer databases are listed, and the flag says that the load has ended.
        return w.listed("object-database") == other.name() && corvane_interface_objects_explorer_view_get_kind(w.explorer()) ==
                                                                   CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA &&
               !corvane_interface_objects_explorer_view_get_loading(w.explorer());
    }, 20000)) << w.listed("object-database");
    EXPECT_TRUE(w.lists("far"));
    // Opening a database in the list moves the workspace's connection as well, and the server
    // confirms it. The schema far alone would prove nothing, since both databases have one.
    EXPECT_EQ(w.on_database(), other.name());
    EXPECT_EQ(str_or(corvane_interface_objects_worksheet_get_message(CORVANE_INTERFACE_OBJECTS_WORKSHEET(w.explorer()))),
              "Load Schema: " + other.name());

    w.select_listed("far");
    g_action_group_activate_action(w.explorer_actions(), "open", nullptr);
    // The whole list is compared, order included. In the workspace's first database far holds twin
    // alone, so seeing there_only before twin shows that the tables were read from the other one.
    ASSERT_TRUE(spin_until([&] { return w.rows() == std::vector<std::string>({"there_only", "twin"}); }, 20000));
    EXPECT_EQ(str_or(corvane_interface_objects_worksheet_get_message(CORVANE_INTERFACE_OBJECTS_WORKSHEET(w.explorer()))),
              "Load Table: " + other.name() + ".far");

    // The tree shows the database the list went to.
    ASSERT_TRUE(spin_until([&] {
        // The wait is for there_only and not for twin, which exists in both databases and could be
        // a row of the old branch. It also sets up the later check: twin can only be seen to leave
        // the tree if this schema was showing before.
        auto rows = w.tree_rows();
        return std::find(rows.begin(), rows.end(), "there_only") != rows.end();
    }, 20000));
    w.select_listed("twin");
    g_action_group_activate_action(w.explorer_actions(), "delete", nullptr);
    AdwMessageDialog* q = question("Are you sure");
    ASSERT_TRUE(q);
    EXPECT_EQ(heading(q), "Are you sure to delete the table “twin” of the schema “far” in the database “" + other.name() + "”?");
    EXPECT_EQ(body(q), "Suggest you backup your data before do this action.");
    answer(q, "Delete");
    // pg_class is separate in each database, so the count covers only the database that `other` is
    // connected to. It falls from 1 to 0 when the table is gone. The next check makes the same
    // count in the workspace's first database, where it has to stay 1.
    EXPECT_TRUE(spin_until([&] { return other.exec("SELECT count(*) FROM pg_class WHERE relname = 'twin'") == "0"; }, 10000));
    EXPECT_EQ(w.db.exec("SELECT count(*) FROM pg_class WHERE relname = 'twin'"), "1") << "the workspace's first database keeps its own";
    EXPECT_TRUE(spin_until([&] { return w.rows() == std::vector<std::string>({"there_only"}); }, 10000));
    EXPECT_TRUE(spin_until([&] {
        // Finding there_only still in place is half of the check. A tree that had collapsed or
        // emptied would also show no twin, and would pass without it.
        auto rows = w.tree_rows();
        return std::find(rows.begin(), rows.end(), "twin") == rows.end() &&
               std::find(rows.begin(), rows.end(), "there_only") != rows.end();
    }, 10000));

    // Several at once: the question says how many and where, and lists them.
    other.exec("CREATE TABLE far.a1 (id int); CREATE TABLE far.a2 (id int)");
    // The two tables were made over another connection, behind the program's back, so the list has
    // to be read again before they can be selected.
    w.list("refresh");
    ASSERT_TRUE(spin_until([&] { return w.lists("a1") && w.lists("a2"); }, 15000));
    w.select_listed("a1");
    // The rows are now a1, a2, there_only at positions 0, 1 and 2. select_listed has taken
    // position 0; this adds position 1, and FALSE keeps the first selected. The question must then
    // speak of 2 tables and name “a1” and “a2”.
    gtk_selection_model_select_item(GTK_SELECTION_MODEL(w.explorer()->selection), 1, FALSE);
    g_action_group_activate_action(w.explorer_actions(), "truncate", nullptr);
    q = question("Are you sure");
    ASSERT_TRUE(q);
    EXPECT_EQ(heading(q), "Are you sure to delete all rows from these 2 tables of the schema “far” in the database “" + other.name() + "”?");
    EXPECT_EQ(body(q), "“a1”, “a2”\n\nSuggest you backup your data before do this action.");
    answer(q, "Cancel");
}

// The transform assistant opened from a workspace on a database that is not the server's first
// starts its source there, in the schema of the object selected; the target database waits for the
// user, and Next with it; a synchronisation does not preselect one either.
TEST(PointedDatabase, TheTransferStartsWhereTheWorkspaceIsAndLeavesTheTargetToTheUser) {
    g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
    // Made before the workspace, so the database already exists when the workspace first lists the
    // server's databases. Locals are destroyed in reverse order, so the workspace, whose
    // connection moves onto this database, goes first.
    ScratchDb other("zzpd");
    other.exec("CREATE SCHEMA far; CREATE TABLE far.c3 (id int)");
    Workspace w({"CREATE TABLE here_t (id int)"});
    // The click is repeated until the row exists, since the tree may still be loading. The server
    // is then asked where the connection is, and c3 is awaited in the tree, because selecting it
    // is what makes far the schema to start from.
    ASSERT_TRUE(spin_until([&] { return w.click_tree(other.name()); }, 10000));
    ASSERT_TRUE(spin_until([&] { return w.on_database() == other.name(); }, 20000));
    ASSERT_TRUE(spin_until([&] {
        auto rows = w.tree_rows();
        return std::find(rows.begin(), rows.end(), "c3") != rows.end();
    }, 20000));
    ASSERT_TRUE(w.click_tree("c3"));

    for (auto mode : {CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_TRANSFER, CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_SYNCHRONIZE_DATA,
                      CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_SYNCHRONIZE_STRUCTURE}) {
        SCOPED_TRACE(int(mode));
        Assistant* assistant = corvane_interface_assistants_transform_transform_assistant_new(mode);
        // The test takes a reference of its own. gtk_window_destroy drops the one GTK holds on the
        // window, and this one keeps the object valid until the g_object_unref at the end of the
        // pass.
        g_object_ref_sink(assistant);
        gtk_window_present(GTK_WINDOW(assistant));
        auto* base = CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(assistant);
        auto* page = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_CONNECTION_PAGE(corvane_interface_assistants_assistant_get_page(base, 0));
        // Rows by number, as used below: 0 is the source's server, 1 its database, 2 its schema, 3
        // the target's server and 4 the target's database.
        auto row = [&](guint i) { return corvane_interface_assistants_transform_connection_page_get_row(page, i); };
        auto text = [&](guint i) {
            // A row's chosen item is either a plain string object or a server, whose title is
            // used. With nothing chosen the item is null and the text is empty.
            gpointer item = adw_combo_row_get_selected_item(row(i));
            if (GTK_IS_STRING_OBJECT(item)) return std::string(gtk_string_object_get_string(GTK_STRING_OBJECT(item)));
            return item ? std::string(str_or(corvane_providers_contracts_server_get_title(CORVANE_PROVIDERS_CONTRACTS_SERVER(item)))) : "";
        };
        GtkWidget* next = corvane_interface_assistants_assistant_get_button_next(base);
        EXPECT_EQ(text(0), "Demo");
        EXPECT_TRUE(spin_until([&] { return text(1) == other.name() && text(2) == "far"; }, 15000)) << text(1) << "." << text(2);
        // Only a transfer has its target server picked by hand here. The two synchronisations must
        // come to one by themselves, which the wait below requires of all three modes.
        if (mode == CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_TRANSFER) {
            ASSERT_TRUE(choose_connection_item(page, 3, "Demo"));
        }
        // The target's databases are listed, and none of them is chosen.
        ASSERT_TRUE(spin_until([&] {
            // More than one item can be expected because at least two databases exist, the
            // workspace's and `other`. Checking the selection before the list is filled would find
            // nothing chosen for the wrong reason.
            return corvane_interface_assistants_transform_transform_assistant_get_server_target(assistant) &&
                   g_list_model_get_n_items(adw_combo_row_get_model(row(4))) > 1;
        }, 15000));
        // That something does not happen cannot be waited for, so a late preselection gets 100 ms
        // to show itself before the checks.
        spin_for(100);
        EXPECT_EQ(adw_combo_row_get_selected(row(4)), GTK_INVALID_LIST_POSITION) << text(4);
        EXPECT_FALSE(gtk_widget_get_sensitive(next));
        // The key must be missing from the options altogether, not merely hold an empty value. The
        // row, the Next button and the options are checked separately, as each could be wrong
        // while the others are right.
        EXPECT_FALSE(gee_abstract_map_has_key(GEE_ABSTRACT_MAP(corvane_interface_assistants_assistant_get_options(base)), "OPTION|TARGET|DATABASE"));
        ASSERT_TRUE(choose_connection_item(page, 4, w.db.name()));
        EXPECT_TRUE(gtk_widget_get_sensitive(next));
        gtk_window_destroy(GTK_WINDOW(assistant));
        g_object_unref(assistant);
        spin_for(50);
    }
}

// A synchronisation (of data or of structure) whose target is the very database it reads asks
// before it runs: Cancel goes back and runs nothing, Synchronize runs it.
TEST(PointedDatabase, ASynchronisationOntoItsOwnSourceAsksFirst) {
    g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
    Workspace w({"CREATE TABLE kv (id int PRIMARY KEY, v text)", "INSERT INTO kv VALUES (1, 'a')"});
    // Cancel is tried in both modes; the run itself is made once, for structure. Each case opens a
    // new assistant, so an answer given in one leaves no state for the next.
    const struct {
        CorvaneInterfaceAssistantsTransformTransformMode mode;
        const char* answer;
    } cases[] = {
        {CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_SYNCHRONIZE_DATA, "Cancel"},
        {CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_SYNCHRONIZE_STRUCTURE, "Cancel"},
        {CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_SYNCHRONIZE_STRUCTURE, "Synchronize"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.mode)) + " " + c.answer);
        Assistant* assistant = corvane_interface_assistants_transform_transform_assistant_new(c.mode);
        g_object_ref_sink(assistant);
        gtk_window_present(GTK_WINDOW(assistant));
        auto* base = CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(assistant);
        auto* page = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_CONNECTION_PAGE(corvane_interface_assistants_assistant_get_page(base, 0));
        ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_transform_transform_assistant_get_server_target(assistant) != nullptr; }, 15000));
        // Rows 1 and 4 are the source's and the target's database. Giving both the same name, with
        // the target server the assistant filled in by itself, makes the target the source.
        ASSERT_TRUE(choose_connection_item(page, 1, w.db.name()));
        ASSERT_TRUE(choose_connection_item(page, 4, w.db.name()));
        // The output page is taken as the last one, not by a fixed number. Initializing it
        // directly stands for arriving there with Next, and the pages between are not walked
        // through.
        guint last = corvane_interface_assistants_assistant_get_n_pages(base) - 1;
        auto* output = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_OUTPUT_PAGE(corvane_interface_assistants_assistant_get_page(base, last));
        corvane_interface_assistants_transform_output_page_set_delay(output, 50);
        corvane_interface_assistants_base_page_initialize(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(output));
        AdwMessageDialog* q = question("The target is the source itself");
        ASSERT_TRUE(q);
        EXPECT_EQ(heading(q), "The target is the source itself, the database “" + w.db.name() + "”. Synchronize it with itself?");
        answer(q, c.answer);
        if (std::string(c.answer) == "Cancel") {
            // A run that must not start gives no event to wait for, so 300 ms are left for one to
            // betray itself. The page must then be neither initialized nor done.
            spin_for(300);
            EXPECT_FALSE(corvane_interface_assistants_base_page_get_is_initialized(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(output)));
            EXPECT_FALSE(corvane_interface_assistants_transform_output_page_get_done(output));
            EXPECT_EQ(std::string(corvane_interface_assistants_transform_output_page_get_summary(output)).find("Total"), std::string::npos)
                << "nothing ran";
        } else {
            EXPECT_TRUE(spin_until([&] { return corvane_interface_assistants_transform_output_page_get_done(output); }, 30000));
        }
        gtk_window_destroy(GTK_WINDOW(assistant));
        g_object_unref(assistant);
        spin_for(50);
    }
}

// The summary of a run of several schemas, and of one table into another schema under another name,
// names for each object where it arrives; the run then puts every table exactly there.
TEST(PointedDatabase, SummaryRowsNameWhereTheRunPutsEachObject) {
    ScratchDb source("pds"), target("pdt");
    // The schema name with a space and capitals works only if it is quoted in SQL, while the
    // summary has to show it without quotes. Each table holds one row, so there are records to
    // carry as well.
    source.exec("CREATE SCHEMA \"Mixed Case\"; CREATE TABLE \"Mixed Case\".m (id int); INSERT INTO \"Mixed Case\".m VALUES (1);"
                "CREATE SCHEMA s2; CREATE TABLE s2.t2 (id int); INSERT INTO s2.t2 VALUES (2)");
    struct Case {
        const char* name;
        // Each object of a case has a MODE entry, with the kind, schema and name put together by
        // object_key. In the second case the one entry set to true comes with a NAME entry, and
        // that table is the one that arrives under another name.
        std::vector<std::pair<std::string, std::string>> options;  // besides the databases
        // For example, with OPTION|TARGET|SCHEMA set to dest and NAME set to renamed, "schema s2"
        // maps to "dest" and "table s2.t2" to "dest.renamed".
        std::map<std::string, std::string> rows;                   // "kind source" -> target
    } cases[] = {
        {"the whole database",
         {{"OPTION|SOURCE|SCHEMA", "public"},
          {object_key("database", "", source.name(), "MODE"), "false"},
          {object_key("schema", "", "Mixed Case", "MODE"), "false"},
          {object_key("schema", "", "s2", "MODE"), "false"},
          {object_key("table", "Mixed Case", "m", "MODE"), "false"},
          {object_key("table", "s2", "t2", "MODE"), "false"}},
         {{"database " + source.name(), target.name()},
          {"schema Mixed Case", "Mixed Case"},
          {"schema s2", "s2"},
          {"table Mixed Case.m", "Mixed Case.m"},
          {"table s2.t2", "s2.t2"}}},
        {"one table into another schema",
         {{"OPTION|SOURCE|SCHEMA", "s2"},
          {"OPTION|TARGET|SCHEMA", "dest"},
          {object_key("database", "", source.name(), "MODE"), "false"},
          {object_key("schema", "", "s2", "MODE"), "false"},
          {object_key("table", "s2", "t2", "MODE"), "true"},
          {object_key("table", "s2", "t2", "NAME"), "renamed"}},
         {{"database " + source.name(), target.name()}, {"schema s2", "dest"}, {"table s2.t2", "dest.renamed"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* assistant = corvane_interface_assistants_transform_transform_assistant_new(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_TRANSFER);
        g_object_ref_sink(assistant);
        auto* base = CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(assistant);
        // The map is the assistant's own and is borrowed, not adopted. The summary page and the
        // transfer below both work from it, so the rows shown and the run cannot differ because of
        // different settings. It has to be used before the assistant is released.
        GeeHashMap* options = corvane_interface_assistants_assistant_get_options(base);
        pl::set_option(options, "OPTION|SOURCE|DATABASE", source.name());
        pl::set_option(options, "OPTION|TARGET|DATABASE", target.name());
        // Set for both cases. CREATE_SCHEMA matters because the target starts without any of the
        // schemas the tables go to, and dest is not there either.
        for (const char* key : {"TABLE", "RECORD", "TRANSACTION", "CREATE_SCHEMA"}) pl::set_option(options, (std::string("OPTION|RESULT|") + key).c_str(), "true");
        for (const auto& [key, value] : c.options) pl::set_option(options, key.c_str(), value);
        auto* summary = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SUMMARY_PAGE(corvane_interface_assistants_assistant_get_page(base, 2));
        corvane_interface_assistants_transform_summary_page_refresh(summary);
        std::map<std::string, std::string> shown;
        auto* model = corvane_interface_assistants_transform_summary_page_get_model(summary);
        for (guint i = 0; i < g_list_model_get_n_items(G_LIST_MODEL(model)); i++) {
            auto row = adopt(pl::row_at(model, i));
            // Kind and source name form the key, the target the value: "table s2.t2" gives
            // "dest.renamed" in the second case. Comparing whole maps makes a missing row and an
            // extra one both fail, whatever the order of the rows.
            shown[pl::text_at(row.get(), 0) + " " + pl::text_at(row.get(), 1)] = pl::text_at(row.get(), 2);
        }
        EXPECT_EQ(shown, c.rows);

        // The run: every table is where its row says.
        auto transfer = adopt(corvane_brennic_transform_transfer_new(options));
        auto* t = CORVANE_BRENNIC_TRANSFORM_ITRANSFORM(transfer.get());
        // The run gets two connections of its own, one on each database. They are closed before
        // the target's schemas are dropped, so neither can hold a lock that the drop would wait
        // for.
        auto from = open_connection(source.name()), to = open_connection(target.name());
        corvane_brennic_transform_itransform_set_server_source(t, from.get());
        corvane_brennic_transform_itransform_set_server_target(t, to.get());
        auto* progress = corvane_brennic_contracts_thread_progress_new();
        corvane_brennic_transform_itransform_set_progress(t, progress);
        // Runs the transfer within this call, so error_count can be read straight afterwards. The
        // test's reference on the progress is given up only after that reading.
        corvane_brennic_transform_itransform_handle(t);
        EXPECT_EQ(progress->error_count, 0u);
        corvane_brennic_contracts_thread_progress_unref(progress);
        for (const auto& [object, arrives] : c.rows) {
            // Only table rows are checked, because to_regclass looks up relations and knows
            // nothing of schemas or databases.
            if (object.rfind("table ", 0) != 0) continue;
            // Splits at the last dot and quotes each part: Mixed Case.m becomes "Mixed Case"."m".
            // Without the quotes PostgreSQL would fold the capitals and stumble over the space.
            const size_t dot = arrives.rfind('.');
            const std::string qualified = dot == std::string::npos ? "\"" + arrives + "\""
                                                                   : "\"" + arrives.substr(0, dot) + "\".\"" + arrives.substr(dot + 1) + "\"";
            // to_regclass gives null for a name that does not exist instead of raising an error,
            // so a table that did not arrive shows up as a failed comparison.
            EXPECT_EQ(target.exec("SELECT pg_catalog.to_regclass('" + qualified + "') IS NOT NULL"), "t") << arrives;
        }
        corvane_brennic_contracts_database_iconnection_close(from.get());
        corvane_brennic_contracts_database_iconnection_close(to.get());
        gtk_window_destroy(GTK_WINDOW(assistant));
        g_object_unref(assistant);
        // Removes what either case may have made, so that the next one starts from a target
        // without these schemas. IF EXISTS is needed because no case makes all three.
        target.exec("DROP SCHEMA IF EXISTS \"Mixed Case\" CASCADE; DROP SCHEMA IF EXISTS s2 CASCADE; DROP SCHEMA IF EXISTS dest CASCADE");
    }
}

// A SQL worksheet stays on the database it was opened on when a click in the tree moves the
// workspace's connection elsewhere, and says so: its status bar message and its tab's tooltip name
// that database, and what it runs runs there. A restored worksheet names itself, never the backup it
// was read from.
TEST(PointedDatabase, AWorksheetStaysWhereItSaysItRunsAfterATreeClick) {
    ScratchDb other("zzpd");
    other.exec("CREATE TABLE far_t (id int)");
    Workspace w({"CREATE TABLE here_t (id int)"});
    // The tree selects the first table, and the object list shows its schema: a new worksheet opens there.
    ASSERT_TRUE(spin_until([&] { return w.listed("object-schema") == "public"; }, 15000));
    ASSERT_TRUE(w.activate("workspace.query"));
    ASSERT_TRUE(spin_until([&] { return CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(w.current()); }));
    auto* query = GTK_WIDGET(w.current());
    auto message = [&] { return std::string(str_or(corvane_interface_objects_worksheet_get_message(CORVANE_INTERFACE_OBJECTS_WORKSHEET(query)))); };
    // The message is database, schema and title joined by dots. The same text is expected again
    // after the tree click, which is how staying put is seen.
    EXPECT_EQ(message(), w.db.name() + ".public.New query");
    ASSERT_TRUE(spin_until([&] { return contains(tab_tooltip(query), "“" + w.db.name() + "”"); })) << tab_tooltip(query);

    ASSERT_TRUE(w.click_tree(other.name()));
    ASSERT_TRUE(spin_until([&] { return w.on_database() == other.name(); }, 20000));
    // The connection has already moved by now. The extra 300 ms give a wrong change of message or
    // tooltip time to appear before both are read again.
    spin_for(300);
    EXPECT_EQ(message(), w.db.name() + ".public.New query");
    EXPECT_TRUE(contains(tab_tooltip(query), "“" + w.db.name() + "”")) << tab_tooltip(query);
    // What it runs runs where it says.
    corvane_interface_objects_query_view_set_sql(CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(query), "SELECT current_database() AS here");
    // Set by the callback when the execution completes. The lambda captures nothing, since it must
    // convert to a plain C callback, so the flag travels as user data.
    bool done = false;
    corvane_interface_contracts_iview_executable_parse_and_execute_sql(
        CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(query), [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; }, &done);
    ASSERT_TRUE(spin_until([&] { return done; }, 30000));
    GtkNotebook* book = corvane_interface_contracts_iview_executable_get_book_results(CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(query));
    // The result grid is read from page 1, so the notebook needs at least two pages before that
    // page is asked for.
    ASSERT_GE(gtk_notebook_get_n_pages(book), 2);
    CorvaneProvidersContractsTableModel* model = nullptr;
    // g_object_get returns a new reference on the model, which adopt takes over below once the
    // pointer is known not to be null.
    g_object_get(gtk_notebook_get_nth_page(book, 1), "model", &model, nullptr);
    ASSERT_TRUE(model);
    auto held = adopt(model);
    auto value = adopt(corvane_providers_contracts_table_model_get_value_at(model, 0, 0));
    CString here(corvane_providers_contracts_value_object_to_string(value.get()));
    // The single cell holds what current_database() returned. Had the worksheet followed the
    // workspace's connection, it would be the name of `other`.
    EXPECT_EQ(str_or(here.get()), w.db.name());

    // A worksheet brought back from its backup names itself, and the database it was saved on.
    auto* restored = corvane_interface_contracts_ide_iworkspace_build_page(
        w.workspace(), CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW, "Restored", "corvane-object-query", w.db.name().c_str(), "public",
        "/home/someone/.org.gnome.Corvane/Demo/AutoSave/corvane-query-1.sql", "", FALSE);
    // The page was built with the title Restored and the path of a backup file. The message has to
    // come from the title, database and schema, with no part of the path in it.
    ASSERT_TRUE(restored);
    EXPECT_TRUE(spin_until([&] { return str_or(corvane_interface_contracts_ide_iworksheet_get_message(restored)) == w.db.name() + ".public.Restored"; },
                           10000))
        << corvane_interface_contracts_ide_iworksheet_get_message(restored);
    g_object_unref(restored);
}

// Every statement the program sends for the profile reaches its log with the database it ran on: the
// grid's inserts, updates and deletes in the live and the save modes, a transfer into another
// database, the dump tool's reads, and a script's \connect with what follows it.
TEST(PointedDatabase, TheHistoryHoldsEveryStatementWithItsDatabase) {
    // Changes the setting that the whole program shares, not something of this test alone. That is
    // why the level is set to 1 at the very end, and the grid's mode to live once the grid part is
    // over.
    auto set_level = [](guint level) {
        auto setting = adopt(corvane_brennic_helpers_service_helper_setting());
        corvane_brennic_contracts_setting_logging_setting_set_logger_level(
            corvane_brennic_contracts_setting_user_setting_get_logging(setting.get()), level);
    };
    auto set_mode = [](const char* mode) {
        auto setting = adopt(corvane_brennic_helpers_service_helper_setting());
        corvane_brennic_contracts_setting_data_grid_setting_set_submit_mode(corvane_brennic_contracts_setting_user_setting_get_datagrid(setting.get()),
                                                                            mode);
    };
    ScratchDb other("zzpd");
    Workspace w({"CREATE TABLE kv (id int PRIMARY KEY, name text)", "INSERT INTO kv VALUES (1, 'one'), (2, 'two')"});
    // The reads made on the way (the dump's, the transfer's source) are at debug level.
    set_level(2);
    // The history is opened before the statements under test are sent, and the same view is read
    // to the end of the test while other pages and windows come and go.
    ASSERT_TRUE(w.activate("tools.history"));
    ASSERT_TRUE(spin_until([&] { return CORVANE_INTERFACE_OBJECTS_IS_HISTORY_VIEW(w.current()); }));
    auto* history = CORVANE_INTERFACE_OBJECTS_HISTORY_VIEW(w.current());
    auto text = [&] {
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(history->editor_message);
        GtkTextIter a, b;
        gtk_text_buffer_get_bounds(buffer, &a, &b);
        CString t(gtk_text_buffer_get_text(buffer, &a, &b, FALSE));
        return std::string(t.get());
    };
    // Waits up to 10 seconds, because a statement's line may reach the view some time after the
    // statement has run. The whole buffer is read again on every turn.
    auto shows = [&](const std::string& part) { return spin_until([&] { return contains(text(), part); }, 10000); };
    // The database and the start of the statement are searched as one piece. A statement logged
    // under another database's name therefore does not match.
    const std::string here = "[" + w.db.name() + "] SQL: ", there = "[" + other.name() + "] SQL: ";

    // The grid, in the live and the save modes.
    int id = 10;
    // Each pass edits one row, adds one and deletes one, so kv goes from 2 rows to 2 rows. The
    // second pass thus finds the two rows it waits for. New ids count up from 10, so they are 11
    // and 12 and never meet 1, 2 or each other.
    for (const char* mode : {"live", "cache"}) {
        SCOPED_TRACE(mode);
        set_mode(mode);
        auto* page = corvane_interface_contracts_ide_iworkspace_build_page(w.workspace(), CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_VIEW, "kv",
                                                                           "corvane-object-table", w.db.name().c_str(), "public", "kv", "", FALSE);
        ASSERT_TRUE(page);
        auto* view = CORVANE_INTERFACE_OBJECTS_CONTENT_VIEW(page);
        auto* storable = CORVANE_INTERFACE_DATA_GRID_ISTORABLE(view->gridview);
        auto model = [&] { return corvane_interface_data_grid_istorable_get_model(storable); };
        // The grid has no model until its page has loaded, so the pointer is tested before the
        // items are counted. Two rows are needed, as rows 0 and 1 are both used below.
        ASSERT_TRUE(spin_until([&] { return model() && g_list_model_get_n_items(G_LIST_MODEL(model())) >= 2; }, 20000));
        auto row = [&](guint i) { return adopt(static_cast<CorvaneProvidersContractsRowModel*>(g_list_model_get_item(G_LIST_MODEL(model()), i))); };
        // Enters a value in two steps: edit announces the row, then update sets the column. The
        // value is given as text, also for the integer id.
        auto type = [&](CorvaneProvidersContractsRowModel* r, gint column, const std::string& value) {
            corvane_interface_data_grid_istorable_edit(storable, r);
            corvane_interface_data_grid_istorable_update(storable, r, column, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, value.c_str());
        };
        const std::string name = std::string("edited ") + mode;
        type(row(0).get(), 1, name);
        corvane_interface_data_grid_istorable_append(storable);
        // The appended row is the last one. Its reference is held, so both of its columns are
        // typed into the same row object without looking it up again.
        auto fresh = row(g_list_model_get_n_items(G_LIST_MODEL(model())) - 1);
        type(fresh.get(), 0, std::to_string(++id));
        type(fresh.get(), 1, "new");
        // Position 1 is one of the rows that were loaded. The new row stands at 2 or later, so the
        // insert and the delete concern different rows and both statements have to be sent.
        corvane_interface_data_grid_istorable_delete(storable, 1);
        bool saved = false;
        corvane_interface_objects_worksheet_save(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view),
                                                 [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; }, &saved);
        ASSERT_TRUE(spin_until([&] { return saved; }, 20000));
        EXPECT_TRUE(spin_until([&] { return w.db.exec("SELECT count(*) FROM kv WHERE name = '" + name + "'") == "1"; }, 10000));
        EXPECT_TRUE(shows(here + "UPDATE ")) << text();
        EXPECT_TRUE(shows(here + "INSERT INTO ")) << text();
        EXPECT_TRUE(shows(here + "DELETE FROM ")) << text();
        // The name carries the mode, as in 'edited live' and 'edited cache'. It ties the log to
        // this pass, since the lines of the earlier pass stay in the buffer.
        EXPECT_TRUE(contains(text(), "'" + name + "'")) << text();
        g_object_unref(page);
    }
    set_mode("live");

    // A transfer of kv into the other database, over connections of the saved profile.
    auto* saved = static_cast<CorvaneProvidersContractsServer*>(
        g_object_get_data(G_OBJECT(corvane_brennic_contracts_database_iconnection_get_server(w.connection())), "SERVER"));
    ASSERT_TRUE(saved);
    auto* manager = corvane_interface_business_connection_manager_get_singleton();
    // Source and target each get their own connection, because the run reads in one database while
    // it writes in the other, and a PostgreSQL session belongs to a single database.
    auto source = adopt(corvane_interface_business_connection_manager_open(manager, saved, FALSE, nullptr));
    auto target = adopt(corvane_interface_business_connection_manager_open(manager, saved, FALSE, nullptr));
    ASSERT_TRUE(source && target);
    // Keys and values are registered with g_strdup and g_free, so the map keeps copies of its own
    // and the temporary strings of the loop below may go. The null functions leave hashing and
    // comparing to Gee's defaults for strings.
    auto options = adopt(gee_hash_map_new(G_TYPE_STRING, (GBoxedCopyFunc)g_strdup, g_free, G_TYPE_STRING, (GBoxedCopyFunc)g_strdup, g_free,
                                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"OPTION|SOURCE|DATABASE", w.db.name()}, {"OPTION|SOURCE|SCHEMA", "public"}, {"OPTION|TARGET|DATABASE", other.name()},
             {"OPTION|TARGET|SCHEMA", "public"}, {"OPTION|RESULT|TABLE", "true"}, {"OPTION|RESULT|RECORD", "true"},
             {object_key("table", "public", "kv", "MODE"), "false"}})
        gee_abstract_map_set(GEE_ABSTRACT_MAP(options.get()), key.c_str(), value.c_str());
    auto transfer = adopt(corvane_brennic_transform_transfer_new(options.get()));
    auto* t = CORVANE_BRENNIC_TRANSFORM_ITRANSFORM(transfer.get());
    corvane_brennic_transform_itransform_set_server_source(t, source.get());
    corvane_brennic_transform_itransform_set_server_target(t, target.get());
    auto* progress = corvane_brennic_contracts_thread_progress_new();
    corvane_brennic_transform_itransform_set_progress(t, progress);
    corvane_brennic_transform_itransform_handle(t);
    EXPECT_EQ(progress->error_count, 0u);
    corvane_brennic_contracts_thread_progress_unref(progress);
    // Two rows arrive, since each grid pass added one row and deleted another: 2 + 1 - 1, twice
    // over.
    EXPECT_EQ(other.exec("SELECT count(*) FROM kv"), "2");
    // The two halves of one copy are logged under different databases: the writing COPY under the
    // target's name, the reading COPY (SELECT under the source's.
    EXPECT_TRUE(shows(there + "COPY \"public\".\"kv\"")) << text();
    EXPECT_TRUE(shows(here + "COPY (SELECT")) << text();
    corvane_brennic_contracts_database_iconnection_close(source.get());
    corvane_brennic_contracts_database_iconnection_close(target.get());

    // The dump tool's reads.
    TempDir dir;
    auto* dumper = corvane_interface_dumper_new();
    corvane_interface_dumper_initialize(dumper, w.connection(), w.db.name().c_str(), "public", "");
    gtk_window_present(GTK_WINDOW(dumper));
    // kv ticked, as the user ticks it: its database and schema opened on the way.
    GtkTreeListModel* objects = corvane_interface_dumper_get_tree(dumper);
    // Finds a name among the rows visible now, from `from` on. Starting at the parent's position
    // matters because other databases have a schema public too. Expanding a row shifts those after
    // it, so each position is looked up after the expansion before it. An absent name records a
    // failure and gives 0.
    auto position = [&](const std::string& name, guint from) {
        for (guint i = from, n = g_list_model_get_n_items(G_LIST_MODEL(objects)); i < n; i++) {
            auto row = adopt(gtk_tree_list_model_get_row(objects, i));
            auto item = adopt(static_cast<GObject*>(gtk_tree_list_row_get_item(row.get())));
            if (name == str_or(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(item.get())))) return i;
        }
        ADD_FAILURE() << "no row " << name;
        return 0u;
    };
    auto expand = [&](guint at) { gtk_tree_list_row_set_expanded(adopt(gtk_tree_list_model_get_row(objects, at)).get(), TRUE); };
    // The order is from the top down: the schema has no row until its database is expanded, and kv
    // has none until the schema is.
    guint database = position(w.db.name(), 0);
    expand(database);
    guint schema = position("public", database);
    expand(schema);
    auto kv = adopt(gtk_tree_list_model_get_row(objects, position("kv", schema)));
    GtkWidget* list = find_widget(GTK_WIDGET(dumper), [](GtkWidget* x) { return GTK_IS_COLUMN_VIEW(x); });
    // A column view makes widgets only for the rows in and near the visible part. Without
    // scrolling there, the switch of kv might not exist at all.
    gtk_widget_activate_action(list, "list.scroll-to-item", "u", gtk_tree_list_row_get_position(kv.get()));
    GtkWidget* tick = nullptr;
    ASSERT_TRUE(spin_until([&] {
        // The switch is recognised by the tree row attached to it, not by its place, since the
        // view reuses its widgets for different rows as it scrolls.
        tick = find_widget(list, [&](GtkWidget* x) { return GTK_IS_SWITCH(x) && g_object_get_data(G_OBJECT(x), "ListItem") == kv.get(); });
        return tick != nullptr;
    }));
    gtk_switch_set_active(GTK_SWITCH(tick), TRUE);
    auto* entry = find_widget(GTK_WIDGET(dumper), [](GtkWidget* x) { return ADW_IS_ENTRY_ROW(x); });
    gtk_editable_set_text(GTK_EDITABLE(entry), dir.file("kv.sql").c_str());
    g_signal_emit_by_name(find_button(GTK_WIDGET(dumper), "Dump"), "clicked");
    auto* p = corvane_interface_dumper_get_progress(dumper);
    ASSERT_TRUE(spin_until([&] {
        // The dump goes on while the main loop spins, so the flag is read under the progress's
        // lock.
        corvane_brennic_contracts_thread_progress_lock(p);
        bool finished = p->finished;
        corvane_brennic_contracts_thread_progress_unlock(p);
        return finished;
    }, 30000));
    // Its snapshot (the transfer's source begins its own without the comma).
    EXPECT_TRUE(shows(here + "BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY")) << text();
    gtk_window_destroy(GTK_WINDOW(dumper));

    // A script that makes a database and goes on in it.
    const std::string made = other.name() + "_made";
    const std::string script = dir.file("script.sql");
    // \connect is a command of psql and not SQL, so the executor has to act on it itself by moving
    // to the new database. The table after it proves the move: its line must carry the name of the
    // database just made, while the \connect line still carries the one the script started on.
    write_file(script, "CREATE DATABASE \"" + made + "\";\n\\connect " + made + "\nCREATE TABLE made_here (a int);\n");
    auto* executor = corvane_interface_executor_new();
    corvane_interface_executor_initialize(executor, w.connection(), w.db.name().c_str(), "public");
    gtk_window_present(GTK_WINDOW(executor));
    gtk_editable_set_text(GTK_EDITABLE(find_widget(GTK_WIDGET(executor), [](GtkWidget* x) { return ADW_IS_ENTRY_ROW(x); })), script.c_str());
    GtkWidget* execute = find_button(GTK_WIDGET(executor), "Execute");
    g_signal_emit_by_name(execute, "clicked");
    auto* run = corvane_interface_executor_get_progress(executor);
    // Waits for the end of the run and also for Execute to become clickable again. The second
    // shows that the window has dealt with the end, so it is not destroyed while still busy with
    // it.
    EXPECT_TRUE(spin_until([&] {
        corvane_brennic_contracts_thread_progress_lock(run);
        bool finished = run->finished;
        corvane_brennic_contracts_thread_progress_unlock(run);
        return finished && gtk_widget_get_sensitive(execute);
    }, 30000));
    gtk_window_destroy(GTK_WINDOW(executor));
    EXPECT_TRUE(shows(here + "\\connect " + made)) << text();
    EXPECT_TRUE(shows("[" + made + "] SQL: CREATE TABLE made_here (a int)")) << text();
    // The script made this database and no ScratchDb was declared for it, so the test drops it by
    // hand. That takes a session on another database, since PostgreSQL refuses to drop the one a
    // session is on. FORCE ends sessions still connected there, and IF EXISTS covers a script that
    // failed before creating it.
    PGconn* admin = pg_connect("postgres");
    pg_exec(admin, "DROP DATABASE IF EXISTS \"" + made + "\" WITH (FORCE)");
    PQfinish(admin);
    set_level(1);
}
