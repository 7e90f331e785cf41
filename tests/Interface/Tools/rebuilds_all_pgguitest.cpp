// What a dump leaves out is named to the user once: the SQL dump tool names a table written without
// its parent (not in the dump) once among its messages, and the object tree's "Dump SQL file" of
// the same table says so in the note it shows when the file is written, and at the file's end. The
// structure synchronisation's result page offers a standalone sequence, whose deploy script makes
// it whole.
#include <gtest/gtest.h>
#include <adwaita.h>
#include <string>
#include <vector>

#include "Interface/Actions/action_manager.hpp"
#include "Interface/Actions/actions_base.hpp"
#include "Interface/Actions/repository_actions.hpp"
#include "Interface/Assistants/Transform/schema_page.hpp"
#include "Interface/Assistants/Transform/transform_assistant.hpp"
#include "Interface/Assistants/page_lists.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Tools/dumper.hpp"
#include "tests/Interface/Objects/opened_workspace.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/pg_support.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// These run in order: the child table needs its parent, and the row lists the inherited id and
// name before dog's own breed, because inherited columns come first.
const char* kInheriting[] = {"CREATE TABLE animal (id int PRIMARY KEY, name text)", "CREATE TABLE dog (breed text) INHERITS (animal)",
                             "INSERT INTO dog VALUES (1, 'rex', 'lab')"};
// Both dump tests look for this text, so it must match the program's message character for
// character. The text itself ends in a parenthesis; of the two at the end, just the last closes
// the raw string.
const std::string kLeftOut = R"(the link of "public"."dog" to public.animal (not in the dump))";

// Counts matches that don't overlap, as each search resumes behind the previous match: "aa" is
// found twice in "aaaa". The searched text must not be empty, or the position would never move on
// and the loop would not end.
size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) n++;
    return n;
}

// A failed open is recorded as a test failure with the server's message, but doesn't stop the
// test: the connection is returned either way. The tests close it themselves once their window is
// gone.
Ref<CorvaneBrennicContractsDatabaseIConnection> open_on(const std::string& database) {
    auto server = local_server(database);
    auto conn = adopt(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(corvane_brennic_supports_database_postgre_sql_connection_new()));
    Error error;
    EXPECT_TRUE(corvane_brennic_contracts_database_iconnection_open(conn.get(), server.get(), nullptr, error.out())) << (error ? error->message : "");
    return conn;
}

}  // namespace

TEST(RebuildsAll, TheDumpToolNamesWhatItLeavesOutOnce) {
    ScratchDb db("rbd");
    for (const char* s : kInheriting) db.exec(s);
    auto conn = open_on(db.name());
    auto* window = corvane_interface_dumper_new();
    corvane_interface_dumper_initialize(window, conn.get(), db.name().c_str(), "public", "");
    gtk_window_present(GTK_WINDOW(window));
    GtkTreeListModel* tree = corvane_interface_dumper_get_tree(window);
    // Gives the position of the first row with this name, starting at the given position, so that
    // rows above a parent are not considered. A miss is recorded as a failure and gives 0, which
    // is also a valid position, so later steps then work on the first row.
    auto find = [&](const std::string& name, guint from) {
        for (guint i = from, n = g_list_model_get_n_items(G_LIST_MODEL(tree)); i < n; i++) {
            auto row = adopt(gtk_tree_list_model_get_row(tree, i));
            auto item = adopt(static_cast<GObject*>(gtk_tree_list_row_get_item(row.get())));
            if (name == str_or(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(item.get())))) return i;
        }
        ADD_FAILURE() << "no row " << name;
        return 0u;
    };
    // The model is a flat list that holds the children of expanded rows only, so each level must
    // be expanded before the next is searched. Expanding inserts rows below the parent, which
    // leaves the parent's own position valid.
    const guint database = find(db.name(), 0);
    gtk_tree_list_row_set_expanded(adopt(gtk_tree_list_model_get_row(tree, database)).get(), TRUE);
    const guint schema = find("public", database);
    gtk_tree_list_row_set_expanded(adopt(gtk_tree_list_model_get_row(tree, schema)).get(), TRUE);
    auto dog = adopt(gtk_tree_list_model_get_row(tree, find("dog", schema)));
    // Only the row of dog is set, not that of animal. That is why the link to the parent is what
    // the dump has to name.
    corvane_interface_dumper_travel_down_and_update_state(window, dog.get(), TRUE);
    TempDir dir;
    auto* entry = find_widget(GTK_WIDGET(window), [](GtkWidget* w) { return ADW_IS_ENTRY_ROW(w); });
    gtk_editable_set_text(GTK_EDITABLE(entry), dir.file("dog.sql").c_str());
    GtkWidget* button = find_button(GTK_WIDGET(window), "Dump");
    g_signal_emit_by_name(button, "clicked");
    auto* p = corvane_interface_dumper_get_progress(window);
    // A finished run is not enough: messages still queued might not be in the pane that is read
    // below. Both are read under the progress lock, and the button must be sensitive again too.
    EXPECT_TRUE(spin_until([&] {
        corvane_brennic_contracts_thread_progress_lock(p);
        const bool done = p->finished && gee_collection_get_is_empty(GEE_COLLECTION(p->messages));
        corvane_brennic_contracts_thread_progress_unlock(p);
        return done && gtk_widget_get_sensitive(button);
    }, 60000));
    auto* view = CORVANE_INTERFACE_EDITOR_CODE_VIEW(find_widget(GTK_WIDGET(window), [](GtkWidget* w) { return CORVANE_INTERFACE_EDITOR_IS_CODE_VIEW(w); }));
    const std::string shown = CString(corvane_interface_editor_code_view_get_text(view)).get();
    EXPECT_EQ(count_of(shown, kLeftOut), 1u) << shown;
    // The window goes first because it was given this connection, which is closed after it. The
    // short spin lets work still pending in the main loop run before the locals go.
    gtk_window_destroy(GTK_WINDOW(window));
    corvane_brennic_contracts_database_iconnection_close(conn.get());
    spin_for(10);
}

// The file chooser dialog is deprecated in GTK, so the warnings are silenced around this one test.
// It takes the action's whole path: find the action group, start the dump, answer the dialog, then
// read the note and the written file.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
TEST(RebuildsAll, TheTreesDumpSqlFileNamesWhatItLeavesOutOnce) {
    OpenedWorkspace w({kInheriting[0], kInheriting[1], kInheriting[2]});
    // The tree's "Dump SQL file" › "Structure only" of the table "dog".
    auto groups = adopt(corvane_interface_actions_action_manager_groups(corvane_interface_kapplication_get_action(w.app->app.get())));
    auto it = adopt(gee_iterable_iterator(GEE_ITERABLE(groups.get())));
    Ref<CorvaneInterfaceActionsActionsBase> repository;
    // The iterator hands out an owned reference on each round, which the adopting Ref releases.
    // The group that matches is kept by a second reference, so it outlives the loop.
    while (gee_iterator_next(it.get())) {
        auto group = adopt(static_cast<CorvaneInterfaceActionsActionsBase*>(gee_iterator_get(it.get())));
        if (g_strcmp0(corvane_interface_actions_actions_base_get_name(group.get()), "repository") == 0) repository = group;
    }
    ASSERT_TRUE(repository);
    corvane_interface_actions_repository_actions_dump_to_file(CORVANE_INTERFACE_ACTIONS_REPOSITORY_ACTIONS(repository.get()),
                                                              CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE, w.db.name().c_str(), "public", "dog", FALSE);
    // Its file dialog, answered with a file of the test's folder.
    TempDir dir;
    const std::string path = dir.file("dog.sql");
    GtkWidget* chooser = nullptr;
    // The pointer is set anew on each round, so when the wait succeeds it is the dialog that was
    // found mapped in that same round.
    ASSERT_TRUE(spin_until([&] {
        auto shown = visible_windows(GTK_TYPE_FILE_CHOOSER_DIALOG);
        chooser = shown.empty() ? nullptr : GTK_WIDGET(shown.front());
        return chooser && gtk_widget_get_mapped(chooser);
    }, 10000));
    spin_for(1000);  // the dialog has read its folder before it is answered, as a user's would have
    // Folder and name together must give the path built above, since both the expected heading and
    // the reading of the script rely on it.
    ASSERT_TRUE(gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), adopt(g_file_new_for_path(dir.path().c_str())).get(), nullptr));
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), "dog.sql");
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    // The note says where the file went and what it left out, once.
    const std::string heading = "The dump was written to " + path;
    AdwMessageDialog* note = nullptr;
    // The heading carries the full path, so a message dialog about something else is passed over
    // and the wait goes on.
    ASSERT_TRUE(spin_until([&] {
        for (GtkWindow* x : visible_windows(ADW_TYPE_MESSAGE_DIALOG))
            if (heading == str_or(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(x)))) note = ADW_MESSAGE_DIALOG(x);
        return note != nullptr;
    }, 30000));
    const std::string body = str_or(adw_message_dialog_get_body(note));
    // Compared as a whole, not searched: the note must hold this one sentence and nothing more,
    // which also shows that it is said once.
    EXPECT_EQ(body, "Left out of the script: " + kLeftOut);
    gtk_window_destroy(GTK_WINDOW(note));
    // The script says so at its end.
    const std::string script = read_file(path);
    EXPECT_EQ(count_of(script, kLeftOut), 1u) << script;
    // The line breaks on both sides demand a line of its own, and the leading dashes make it an
    // SQL comment, so the script can still be run with it.
    EXPECT_NE(script.find("\n-- Left out of the script: " + kLeftOut + "\n"), std::string::npos) << script;
}
G_GNUC_END_IGNORE_DEPRECATIONS

TEST(RebuildsAll, TheResultPageOffersAStandaloneSequenceWhoseScriptMakesItWhole) {
    ScratchDb source("rbs"), target("rbt");
    // The setval marks 21 as used, so with a step of 2 the next value is 23. That differs from the
    // start value 7, so a script that only recreated the sequence would lose its place. The target
    // stays empty, which makes both objects inserts.
    source.exec("CREATE SEQUENCE lonely START 7 INCREMENT 2; SELECT setval('lonely', 21); COMMENT ON SEQUENCE lonely IS 'by hand';"
                "CREATE TABLE t (id int)");
    g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
    auto* assistant = corvane_interface_assistants_transform_transform_assistant_new(
        CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_SYNCHRONIZE_STRUCTURE);
    // This reference and the release after it balance each other, so the test owns nothing and has
    // to close the window itself at the end.
    g_object_ref_sink(assistant);
    g_object_unref(assistant);  // the toplevel list keeps it until it is destroyed
    gtk_window_set_default_size(GTK_WINDOW(assistant), 1000, 700);
    gtk_window_present(GTK_WINDOW(assistant));
    auto* base = CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(assistant);
    ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(corvane_interface_assistants_assistant_get_page(base, 0))); }));
    auto source_conn = open_on(source.name()), target_conn = open_on(target.name());
    corvane_interface_assistants_transform_transform_assistant_set_server_source(assistant, source_conn.get());
    corvane_interface_assistants_transform_transform_assistant_set_server_target(assistant, target_conn.get());
    GeeHashMap* options = corvane_interface_assistants_assistant_get_options(base);
    // Databases and schemas of both sides have to be in the options before the page is initialized
    // below, because that starts the comparison.
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"OPTION|SOURCE|DATABASE", source.name()}, {"OPTION|SOURCE|SCHEMA", "public"}, {"OPTION|TARGET|DATABASE", target.name()},
             {"OPTION|TARGET|SCHEMA", "public"}})
        corvane::brennic::meta::map_set(options, key.c_str(), value.c_str());
    CorvaneInterfaceAssistantsTransformSchemaPage* page = nullptr;
    // The page is looked up by its type, so the test doesn't depend on its number in the
    // assistant.
    for (guint i = 0; i < corvane_interface_assistants_assistant_get_n_pages(base); i++)
        if (CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_SCHEMA_PAGE(corvane_interface_assistants_assistant_get_page(base, i)))
            page = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SCHEMA_PAGE(corvane_interface_assistants_assistant_get_page(base, i));
    ASSERT_TRUE(page);
    corvane_interface_assistants_base_page_initialize(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(page));
    // The wait only shows that no job is running. Whether the comparison came to a result is
    // checked separately by the completed state.
    ASSERT_TRUE(spin_until([&] { return !corvane_interface_assistants_assistant_get_job_running(base); }, 60000));
    ASSERT_TRUE(corvane_interface_assistants_base_page_get_is_completed(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(page)));
    // The sequence is a row of its own, after the table.
    namespace pl = corvane::ui::assistant;
    auto* model = corvane_interface_assistants_transform_schema_page_get_model(page);
    std::vector<std::string> rows;
    // Five columns are joined with bars, and an empty cell still shows: the empty fourth column
    // gives the two bars in a row. Comparing the whole list also checks the number and order of
    // the rows.
    for (guint i = 0; i < g_list_model_get_n_items(G_LIST_MODEL(model)); i++) {
        auto row = adopt(pl::row_at(model, i));
        rows.push_back(pl::text_at(row.get(), 0) + "|" + pl::text_at(row.get(), 1) + "|" + pl::text_at(row.get(), 2) + "|" +
                       pl::text_at(row.get(), 3) + "|" + pl::text_at(row.get(), 4));
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"Table|t|Insert||list-add-symbolic", "Sequence|lonely|Insert||list-add-symbolic"}));
    // Its panes: its CREATE on the left, and a deploy script that makes it where the source's stands.
    corvane_interface_assistants_transform_schema_page_select(page, 1);
    auto pane = [&](gint which) {
        return std::string(CString(corvane_interface_editor_code_view_get_text(corvane_interface_assistants_transform_schema_page_get_pane(page, which)))
                               .get());
    };
    // The sequence was created without a type, for which PostgreSQL uses bigint; the statement
    // spells that out.
    EXPECT_NE(pane(0).find("CREATE SEQUENCE \"public\".\"lonely\" AS bigint INCREMENT BY 2"), std::string::npos) << pane(0);
    // The target has no such sequence, so there is nothing to show for its side.
    EXPECT_EQ(pane(1), "");
    // The last argument true says that 21 was already handed out, so the deployed sequence goes on
    // with 23, as the source would.
    for (const char* line : {"COMMENT ON SEQUENCE \"public\".\"lonely\" IS 'by hand';", "SELECT pg_catalog.setval('\"public\".\"lonely\"', 21, true);"})
        EXPECT_NE(pane(2).find(line), std::string::npos) << line << " in " << pane(2);
    // Ticked, it is written to the options as the page writes a table.
    corvane_interface_assistants_transform_schema_page_set_ticked(page, 1, TRUE);
    // Completion is what writes the ticked rows to the options, so the tick has to come before it
    // and the look at the options after.
    corvane_interface_assistants_base_page_completion(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(page));
    EXPECT_TRUE(gee_abstract_map_has_key(GEE_ABSTRACT_MAP(options), "OPTION|sequence|lonely"));
    // The assistant gets time to close before the two connections it was given are closed.
    gtk_window_close(GTK_WINDOW(assistant));
    spin_for(50);
    corvane_brennic_contracts_database_iconnection_close(source_conn.get());
    corvane_brennic_contracts_database_iconnection_close(target_conn.get());
}
