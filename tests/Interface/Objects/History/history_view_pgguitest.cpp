// The history page in the running program: opened by "tools.history" on the log of the workspace's
// connection, its level menu, clearing, escaping, the statements that ran (never a password), and
// nothing reaching a closed page.
#include "tests/Interface/Objects/opened_workspace.hpp"

#include <thread>
#include "Brennic/Contracts/Setting/logging_setting.hpp"
#include "Brennic/Foundation/logging_service.hpp"
#include "Interface/Objects/History/history_view.hpp"
#include "Brennic/Contracts/Data/iimporter.hpp"
#include "Brennic/Meta/meta_column.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Brennic/Supports/Data/Extractors/dsv_extractor.hpp"
#include "Brennic/Transform/structure_synchronizer.hpp"
#include "Brennic/Contracts/thread_progress.hpp"
#include "Interface/Tools/executor.hpp"
#include "tests/Interface/widget_probe.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using History = CorvaneInterfaceObjectsHistoryView;

void set_logger_level(guint level) {
    auto setting = adopt(corvane_brennic_helpers_service_helper_setting());
    corvane_brennic_contracts_setting_logging_setting_set_logger_level(corvane_brennic_contracts_setting_user_setting_get_logging(setting.get()),
                                                                       level);
}

struct HistoryTab : OpenedWorkspace {
    using OpenedWorkspace::OpenedWorkspace;

    History* open() {
        EXPECT_TRUE(activate("tools.history"));
        EXPECT_TRUE(spin_until([&] { return CORVANE_INTERFACE_OBJECTS_IS_HISTORY_VIEW(current()); }));
        return CORVANE_INTERFACE_OBJECTS_IS_HISTORY_VIEW(current()) ? CORVANE_INTERFACE_OBJECTS_HISTORY_VIEW(current()) : nullptr;
    }
    static std::string text(History* view) {
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(view->editor_message);
        GtkTextIter a, b;
        gtk_text_buffer_get_bounds(buffer, &a, &b);
        CString t(gtk_text_buffer_get_text(buffer, &a, &b, FALSE));
        return t.get();
    }
    // A line written to the connection's log (the page gets it through the main loop).
    void log(GLogLevelFlags severity, const char* text) {
        auto* logger = corvane_brennic_contracts_log_ilog_manager_open(corvane_brennic_foundation_logging_service_get_manager(), log_name().c_str());
        corvane_brennic_contracts_log_ilogger_log(logger, severity, text);
    }
    gint32 level_state() {
        GActionGroup* group = corvane_interface_helpers_action_helper_lookup_group("history");
        Variant state(g_action_group_get_action_state(group, "level-filter"));
        return state ? g_variant_get_int32(state.get()) : -1;
    }
    // Runs `sql` in a new SQL worksheet, as the user does.
    void run_query(const std::string& sql) {
        ASSERT_TRUE(activate("workspace.query"));
        ASSERT_TRUE(spin_until([&] { return CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(current()); }));
        auto* query = CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(current());
        corvane_interface_objects_query_view_set_sql(query, sql.c_str());
        bool done = false;
        corvane_interface_contracts_iview_executable_parse_and_execute_sql(
            exe(query), [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; }, &done);
        ASSERT_TRUE(spin_until([&] { return done; }, 30000));
    }
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Whether the page comes to show `part`.
bool shows(History* view, const std::string& part) {
    return spin_until([&] { return contains(HistoryTab::text(view), part); });
}

}  // namespace

TEST(HistoryView, OpensAtTheConfiguredLevelAndTheMenuChangesIt) {
    set_logger_level(1);
    HistoryTab t;
    History* view = t.open();
    ASSERT_TRUE(view);
    EXPECT_STREQ(panel_widget_get_title(PANEL_WIDGET(view)), "History logs");
    EXPECT_STREQ(gtk_label_get_text(view->logger_text), "Level plain");
    EXPECT_STREQ(gtk_image_get_icon_name(view->logger_icon), "dialog-information-symbolic");
    EXPECT_EQ(corvane_interface_objects_history_view_get_level(view), 1);
    EXPECT_EQ(t.level_state(), 1);

    // At level 1 the page takes information, not debug lines; the program's own note that it
    // follows the log is no news to the user.
    t.log(G_LOG_LEVEL_DEBUG, "debug line one");
    t.log(G_LOG_LEVEL_INFO, "plain line one");
    EXPECT_TRUE(shows(view, "plain line one"));
    EXPECT_FALSE(contains(HistoryTab::text(view), "debug line one"));
    EXPECT_FALSE(contains(HistoryTab::text(view), "register GUI log handler.")) << HistoryTab::text(view);

    // "Level debug" in the menu: label, icon and threshold change, the lines shown stay.
    EXPECT_TRUE(t.activate("history.level-filter", g_variant_new_int32(2)));
    EXPECT_STREQ(gtk_label_get_text(view->logger_text), "Level debug");
    EXPECT_STREQ(gtk_image_get_icon_name(view->logger_icon), "dialog-password-symbolic");
    EXPECT_EQ(corvane_interface_objects_history_view_get_level(view), 2);
    EXPECT_EQ(t.level_state(), 2);
    EXPECT_TRUE(contains(HistoryTab::text(view), "plain line one"));
    t.log(G_LOG_LEVEL_DEBUG, "debug line two");
    EXPECT_TRUE(shows(view, "debug line two"));

    // "Level risky": only warnings and errors from now on.
    EXPECT_TRUE(t.activate("history.level-filter", g_variant_new_int32(0)));
    EXPECT_STREQ(gtk_label_get_text(view->logger_text), "Level risky");
    EXPECT_STREQ(gtk_image_get_icon_name(view->logger_icon), "dialog-error-symbolic");
    t.log(G_LOG_LEVEL_INFO, "plain line two");
    t.log(G_LOG_LEVEL_WARNING, "risky line one");
    EXPECT_TRUE(shows(view, "risky line one"));
    EXPECT_FALSE(contains(HistoryTab::text(view), "plain line two"));
}

TEST(HistoryView, ALevelOutsideTheMenuIsTakenAsTheNearest) {
    HistoryTab t;
    History* view = t.open();
    ASSERT_TRUE(view);
    struct Case {
        gint index, level;
        const char* label;
    };
    for (const Case& c : {Case{7, 2, "Level debug"}, Case{-3, 0, "Level risky"}, Case{1, 1, "Level plain"}}) {
        corvane_interface_objects_history_view_update_level_filter(view, c.index);
        EXPECT_EQ(corvane_interface_objects_history_view_get_level(view), c.level) << c.index;
        EXPECT_STREQ(gtk_label_get_text(view->logger_text), c.label) << c.index;
    }
}

TEST(HistoryView, TheLevelMenuActsOnlyOnAHistoryPageInFront) {
    set_logger_level(1);
    HistoryTab t;
    History* view = t.open();
    ASSERT_TRUE(view);
    ASSERT_TRUE(t.activate("workspace.query"));
    ASSERT_TRUE(spin_until([&] { return CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(t.current()); }));
    // The refusal is a critical warning; it must not end the test program here.
    GLogLevelFlags fatal = g_log_set_always_fatal(GLogLevelFlags(G_LOG_FATAL_MASK));
    int refused = 0;
    GLogFunc old = g_log_set_default_handler([](const gchar*, GLogLevelFlags level, const gchar*, gpointer d) {
        if (level & G_LOG_LEVEL_CRITICAL) ++*static_cast<int*>(d);
    }, &refused);
    t.activate("history.level-filter", g_variant_new_int32(2));
    g_log_set_default_handler(old, nullptr);
    g_log_set_always_fatal(fatal);
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(corvane_interface_objects_history_view_get_level(view), 1);
    EXPECT_EQ(t.level_state(), 1);
    EXPECT_STREQ(gtk_label_get_text(view->logger_text), "Level plain");
}

TEST(HistoryView, LinesShowAsWrittenAndClearAllStartsAfresh) {
    HistoryTab t;
    History* view = t.open();
    ASSERT_TRUE(view);
    t.log(G_LOG_LEVEL_INFO, "a < b & c");
    EXPECT_TRUE(shows(view, "a < b & c")) << HistoryTab::text(view);
    // A line from a worker thread arrives through the main loop, in order.
    std::thread([&] { t.log(G_LOG_LEVEL_WARNING, "from a worker <x>"); }).join();
    EXPECT_TRUE(spin_until([&] { return contains(HistoryTab::text(view), "from a worker <x>"); }));

    auto by_tooltip = [&](const char* tip) {
        return find_widget(GTK_WIDGET(view->toolbar),
                           [&](GtkWidget* w) { return GTK_IS_BUTTON(w) && g_strcmp0(gtk_widget_get_tooltip_text(w), tip) == 0; });
    };
    GtkWidget* clear = by_tooltip("Clear all log history");
    ASSERT_TRUE(clear);
    g_signal_emit_by_name(clear, "clicked");
    EXPECT_EQ(HistoryTab::text(view), "");
    t.log(G_LOG_LEVEL_INFO, "the next line");
    EXPECT_TRUE(shows(view, "the next line"));
    std::string shown = HistoryTab::text(view);
    // Nothing from before the clear comes back. The workspace's own reads may still be logged
    // after it, so the new line is the last one rather than the only one:
    // "HH:MM:SS.mmm   the next line\n".
    EXPECT_FALSE(contains(shown, "a < b & c")) << shown;
    EXPECT_FALSE(contains(shown, "from a worker")) << shown;
    const std::string tail = "   the next line\n";
    ASSERT_GE(shown.size(), 12 + tail.size());
    const size_t at = shown.size() - tail.size() - 12;
    EXPECT_TRUE(at == 0 || shown[at - 1] == '\n') << shown;
    EXPECT_EQ(shown.substr(at + 12), tail);
    EXPECT_EQ(shown[at + 2], ':');
    EXPECT_EQ(shown[at + 8], '.');

    // Word Wrap off: long lines are not wrapped.
    GtkWidget* wrap = by_tooltip("Toggle Word Wrap");
    ASSERT_TRUE(wrap);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(wrap), FALSE);
    EXPECT_EQ(gtk_text_view_get_wrap_mode(view->editor_message), GTK_WRAP_NONE);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(wrap), TRUE);
    EXPECT_EQ(gtk_text_view_get_wrap_mode(view->editor_message), GTK_WRAP_WORD);
}

TEST(HistoryView, ShowsTheStatementsThatRanNeverThePassword) {
    const std::string password = "Pw-9f3c-history-secret";
    HistoryTab t({"CREATE TABLE orders (id int)"}, password);
    // Before the page opens: the page starts with the log's recent lines.
    t.run_query("SELECT '" + password + "' AS before_open");
    History* view = t.open();
    ASSERT_TRUE(view);
    EXPECT_TRUE(contains(HistoryTab::text(view), "SQL: SELECT '********' AS before_open")) << HistoryTab::text(view);
    // After: lines arrive as they are written.
    t.run_query("INSERT INTO orders VALUES (1); SELECT '" + password + "' AS after_open");
    ASSERT_TRUE(t.activate("tools.history"));
    ASSERT_TRUE(spin_until([&] { return contains(HistoryTab::text(view), "AS after_open"); }));
    std::string shown = HistoryTab::text(view);
    EXPECT_TRUE(contains(shown, "SQL: INSERT INTO orders VALUES (1); SELECT '********' AS after_open")) << shown;
    EXPECT_FALSE(contains(shown, password));
    // A failing statement is shown with the server's reason.
    t.run_query("SELECT * FROM missing_table");
    EXPECT_TRUE(spin_until([&] { return contains(HistoryTab::text(view), "SQL failed: "); })) << HistoryTab::text(view);
    EXPECT_TRUE(contains(HistoryTab::text(view), "missing_table"));
}

TEST(HistoryView, AClosedPageIsReachedByNoLogLine) {
    HistoryTab t;
    History* view = t.open();
    ASSERT_TRUE(view);
    GObject* weak = G_OBJECT(view);
    g_object_add_weak_pointer(weak, reinterpret_cast<gpointer*>(&weak));
    corvane_interface_contracts_ide_iworkspace_close_worksheet(t.workspace(), "Unknown");
    ASSERT_TRUE(spin_until([&] { return weak == nullptr; }));
    t.log(G_LOG_LEVEL_INFO, "after closing, main thread");
    std::thread([&] { t.log(G_LOG_LEVEL_INFO, "after closing, worker"); }).join();
    spin_for(100);
    // A page opened now shows those lines once, from the log.
    History* again = t.open();
    ASSERT_TRUE(again);
    std::string shown = HistoryTab::text(again);
    EXPECT_EQ(shown.find("after closing, worker"), shown.rfind("after closing, worker"));
    EXPECT_TRUE(contains(shown, "after closing, main thread"));
}

// What other parts of the program run on connections of the same profile is in the connection's
// log, and the page shows it: a structure synchronisation deployed into the workspace's database
// (over a connection of its own, as the transform assistant opens it) and an import into one of its
// tables (over the importer's own connection).
TEST(HistoryView, ListsWhatADeployAndAnImportRanForTheConnection) {
    set_logger_level(1);
    HistoryTab t({"CREATE TABLE kv (id int PRIMARY KEY, name text)"});
    History* view = t.open();
    ASSERT_TRUE(view);

    // The deploy: a table of another database made in the workspace's, over a connection the
    // connection manager opens from the saved profile, as the transform's connection page does.
    auto* saved = static_cast<CorvaneProvidersContractsServer*>(
        g_object_get_data(G_OBJECT(corvane_brennic_contracts_database_iconnection_get_server(t.connection())), "SERVER"));
    ASSERT_TRUE(saved);
    Error error;
    auto target = adopt(corvane_interface_business_connection_manager_open(corvane_interface_business_connection_manager_get_singleton(), saved,
                                                                           FALSE, error.out()));
    ASSERT_TRUE(target) << (error ? error->message : "");
    ScratchDb source("hsrc");
    source.exec("CREATE TABLE deployed_here (id int PRIMARY KEY, note text)");
    auto source_conn = open_connection(source.name());
    auto options = adopt(gee_hash_map_new(G_TYPE_STRING, (GBoxedCopyFunc)g_strdup, g_free, G_TYPE_STRING, (GBoxedCopyFunc)g_strdup, g_free,
                                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{{"OPTION|SOURCE|DATABASE", source.name()},
                                                                                   {"OPTION|SOURCE|SCHEMA", "public"},
                                                                                   {"OPTION|TARGET|DATABASE", t.db.name()},
                                                                                   {"OPTION|TARGET|SCHEMA", "public"},
                                                                                   {"OPTION|table|deployed_here", "ticked"}})
        gee_abstract_map_set(GEE_ABSTRACT_MAP(options.get()), key.c_str(), value.c_str());
    auto sync = adopt(corvane_brennic_transform_structure_synchronizer_new(options.get()));
    corvane_brennic_transform_structure_synchronizer_set_server_source(sync.get(), source_conn.get());
    corvane_brennic_transform_structure_synchronizer_set_server_target(sync.get(), target.get());
    auto* progress = corvane_brennic_contracts_thread_progress_new();
    corvane_brennic_transform_structure_synchronizer_set_progress(sync.get(), progress);
    corvane_brennic_transform_structure_synchronizer_handle(sync.get());
    EXPECT_TRUE(progress->finished);
    EXPECT_EQ(progress->error_count, 0u);
    corvane_brennic_contracts_thread_progress_unref(progress);
    EXPECT_EQ(t.db.exec("SELECT count(*) FROM pg_class WHERE relname = 'deployed_here'"), "1");

    // The import: a file into kv through the importer over the workspace's connection, as the
    // import assistant runs it.
    TempDir dir;
    const std::string path = dir.file("kv.csv");
    ASSERT_TRUE(g_file_set_contents(path.c_str(), "id,name\n5,five\n", -1, nullptr));
    auto importer = adopt(corvane_brennic_supports_data_extractors_dsv_extractor_new("csv"));
    GeeHashMap* importer_options = corvane_brennic_contracts_data_iexporter_get_options(importer.get());
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"FILENAME", path}, {"ENCODING", "UTF-8"}, {"HAS_HEADER", "true"}, {"ACTION", "append"}})
        gee_abstract_map_set(GEE_ABSTRACT_MAP(importer_options), key.c_str(), value.c_str());
    auto table = adopt(corvane_brennic_meta_model_meta_table_new_with_names(t.db.name().c_str(), "public", "kv"));
    for (const char* name : {"id", "name"}) {
        auto column = adopt(corvane_brennic_meta_model_meta_column_new_with_type(name, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, "text"));
        g_object_set_data_full(G_OBJECT(column.get()), "SOURCE", g_strdup(name), g_free);
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_table_get_columns(table.get())), column.get());
    }
    struct Imported {
        bool done = false;
        gint64 rows = -1;
    } imported;
    corvane_brennic_contracts_data_iimporter_import_from_file(
        CORVANE_BRENNIC_CONTRACTS_DATA_IIMPORTER(importer.get()), t.connection(), table.get(), nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* out = static_cast<Imported*>(data);
            out->rows = corvane_brennic_contracts_data_iimporter_import_from_file_finish(CORVANE_BRENNIC_CONTRACTS_DATA_IIMPORTER(source), result,
                                                                                        nullptr);
            out->done = true;
        },
        &imported);
    ASSERT_TRUE(spin_until([&] { return imported.done; }, 30000));
    EXPECT_EQ(imported.rows, 1);
    EXPECT_EQ(t.db.exec("SELECT name FROM kv WHERE id = 5"), "five");

    // Both are on the page: the deploy's statements and the import's.
    EXPECT_TRUE(shows(view, "SQL: CREATE TABLE \"public\".\"deployed_here\"")) << HistoryTab::text(view);
    EXPECT_TRUE(shows(view, "SQL: COPY \"public\".\"kv\" (\"id\", \"name\") FROM STDIN")) << HistoryTab::text(view);
    EXPECT_TRUE(shows(view, "SQL: COMMIT")) << HistoryTab::text(view);
    corvane_brennic_contracts_database_iconnection_close(source_conn.get());
    corvane_brennic_contracts_database_iconnection_close(target.get());
}

// A script run with "Execute SQL file" on the workspace's connection is on its history page too,
// each statement and the failure of the one that failed.
TEST(HistoryView, ListsWhatTheScriptExecutorRanForTheConnection) {
    set_logger_level(1);
    HistoryTab t;
    History* view = t.open();
    ASSERT_TRUE(view);
    TempDir dir;
    const std::string file = dir.file("script.sql");
    write_file(file, "CREATE TABLE from_script (a int);\nINSERT INTO no_such_table VALUES (1);\n");
    auto* window = corvane_interface_executor_new();
    corvane_interface_executor_initialize(window, t.connection(), t.db.name().c_str(), "public");
    gtk_window_present(GTK_WINDOW(window));
    GtkWidget* button = find_button(GTK_WIDGET(window), "Execute");
    gtk_editable_set_text(GTK_EDITABLE(find_widget(GTK_WIDGET(window), [](GtkWidget* w) { return ADW_IS_ENTRY_ROW(w); })), file.c_str());
    g_signal_emit_by_name(button, "clicked");
    auto* p = corvane_interface_executor_get_progress(window);
    EXPECT_TRUE(spin_until([&] {
        corvane_brennic_contracts_thread_progress_lock(p);
        bool finished = p->finished;
        corvane_brennic_contracts_thread_progress_unlock(p);
        return finished && gtk_widget_get_sensitive(button);
    }, 30000));
    gtk_window_destroy(GTK_WINDOW(window));
    EXPECT_EQ(t.db.exec("SELECT count(*) FROM pg_class WHERE relname = 'from_script'"), "1");
    EXPECT_TRUE(shows(view, "SQL: CREATE TABLE from_script (a int)")) << HistoryTab::text(view);
    EXPECT_TRUE(shows(view, "SQL: INSERT INTO no_such_table VALUES (1)")) << HistoryTab::text(view);
    EXPECT_TRUE(shows(view, "SQL failed: ")) << HistoryTab::text(view);
}
