// The panes, pages and requests of the running program do what was asked of them, where it was
// asked: Open on a folder of the Query pane opens it as the pane does; an AI request that gets no
// answer shows that it waits, can be stopped, ends at the network timeout with a word, and is not
// sent twice; a Tools page restored for one database works on that database, whatever the tree
// shows; the import assistant started from a table page starts on that table and on the file typed
// on the page.
#include "tests/Interface/tree_workspace.hpp"

#include <libpanel.h>

#include "Brennic/Contracts/Setting/network_setting.hpp"
#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Interface/Assistants/Export/export_assistant.hpp"
#include "Interface/Assistants/Export/format_page.hpp"
#include "Interface/Assistants/Export/process_page.hpp"
#include "Interface/Assistants/Export/tables_page.hpp"
#include "Interface/Assistants/Import/format_page.hpp"
#include "Interface/Assistants/Import/import_assistant.hpp"
#include "Interface/Assistants/Import/preview_page.hpp"
#include "Interface/Assistants/Import/process_page.hpp"
#include "Interface/Assistants/page_lists.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "Interface/Objects/Content/content_builder.hpp"
#include "Interface/Objects/Content/content_view.hpp"
#include "Interface/Objects/Model/model_view.hpp"
#include "Interface/Objects/tools_view.hpp"
#include "Interface/Panes/file_pane.hpp"
#include "Interface/Shell/workspace.hpp"
#include "tests/Interface/Widgets/widget_test_support.hpp"
#include "tests/support/loopback_server.hpp"

using namespace corvane;
using namespace corvane::test;
namespace pl = corvane::ui::assistant;

namespace {

CorvaneBrennicContractsSettingNetworkSetting* network() {
    auto setting = adopt(corvane_brennic_helpers_service_helper_setting());
    return corvane_brennic_contracts_setting_user_setting_get_network(setting.get());  // lives with the shared setting
}

// The open windows of a type.
template <typename T> T* window_of_type(GType type) {
    T* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* it = windows; it; it = it->next)
        if (G_TYPE_CHECK_INSTANCE_TYPE(it->data, type) && gtk_widget_get_visible(GTK_WIDGET(it->data))) found = static_cast<T*>(it->data);
    g_list_free(windows);
    return found;
}

// The names the rows of a file pane show, from the top.
std::vector<std::string> listed(CorvaneInterfacePanesFilePane* pane) {
    std::vector<std::string> out;
    GListModel* rows = G_LIST_MODEL(pane->selection);
    for (guint i = 0; i < g_list_model_get_n_items(rows); i++) {
        auto row = adopt(GTK_TREE_LIST_ROW(g_list_model_get_item(rows, i)));
        auto info = adopt(G_FILE_INFO(gtk_tree_list_row_get_item(row.get())));
        out.emplace_back(g_file_info_get_name(info.get()));
    }
    return out;
}

guint position_of(CorvaneInterfacePanesFilePane* pane, const std::string& name) {
    auto names = listed(pane);
    for (guint i = 0; i < names.size(); i++)
        if (names[i] == name) return i;
    return GTK_INVALID_LIST_POSITION;
}

bool lists(CorvaneInterfacePanesFilePane* pane, const std::string& name) { return position_of(pane, name) != GTK_INVALID_LIST_POSITION; }

// A primary press on a tile of the tools page, as the pointer gives it.
void press_tile(CorvaneInterfaceObjectsToolsView* tools, const std::string& title) {
    for (GtkWidget* c = gtk_widget_get_first_child(GTK_WIDGET(tools->flow_box)); c; c = gtk_widget_get_next_sibling(c)) {
        GtkWidget* tile = GTK_IS_FLOW_BOX_CHILD(c) ? gtk_flow_box_child_get_child(GTK_FLOW_BOX_CHILD(c)) : nullptr;
        if (!tile || title != str_or(static_cast<const char*>(g_object_get_data(G_OBJECT(tile), "title")))) continue;
        auto* click = find_controller(tile, GTK_TYPE_GESTURE_CLICK);
        ASSERT_TRUE(click);
        g_signal_emit_by_name(click, "pressed", 1, 10.0, 10.0);
        return;
    }
    ADD_FAILURE() << "no tile " << title;
}

std::string current_database(CorvaneBrennicContractsDatabaseIConnection* connection) {
    Error error;
    auto value = adopt(corvane_brennic_contracts_database_iconnection_execute_as_scalar(connection, "SELECT current_database()", nullptr,
                                                                                       error.out()));
    CString text(value ? corvane_providers_contracts_value_object_to_string(value.get()) : nullptr);
    return text ? text.get() : std::string("<") + (error ? error->message : "nothing") + ">";
}

}  // namespace

// Open in the Query pane's menu on a folder opens it as the pane does (its files show beneath it),
// and a double click (Enter) on it opens and closes it; nothing logs a critical (the tests run
// with criticals fatal) and no page opens.
TEST(InspectorAndPanesTakeWhatWasTyped, OpenOnAFolderOfTheQueryPaneOpensItAsThePaneDoes) {
    TreeWorkspace w({"CREATE TABLE orders (id int PRIMARY KEY)"});
    auto* ws = CORVANE_INTERFACE_WORKSPACE(w.workspace());
    CString folder(corvane_interface_workspace_build_folder(corvane_interface_kapplication_get_document(w.app->app.get()),
                                                            corvane_brennic_contracts_database_iconnection_get_server(w.connection())));
    const std::string queries = path_join(folder.get(), "Queries");
    ASSERT_EQ(g_mkdir_with_parents(path_join(queries, "old").c_str(), 0700), 0);
    write_file(path_join(path_join(queries, "old"), "inner.sql"), "SELECT 2;");
    write_file(path_join(queries, "report.sql"), "SELECT 1;");
    auto* pane = ws->pane_query;
    corvane_interface_panes_file_pane_initialize(pane, queries.c_str());
    panel_frame_set_visible_child(ws->frame_left, PANEL_WIDGET(gtk_widget_get_ancestor(GTK_WIDGET(pane), PANEL_TYPE_WIDGET)));
    ASSERT_TRUE(spin_until([&] { return lists(pane, "old") && lists(pane, "report.sql"); }, 10000));
    gint before = 0;
    g_free(corvane_interface_contracts_ide_iworkspace_get_worksheets(w.workspace(), &before));

    gtk_single_selection_set_selected(pane->selection, position_of(pane, "old"));
    ASSERT_TRUE(w.activate("repository.file-open"));
    EXPECT_TRUE(spin_until([&] { return lists(pane, "inner.sql"); }, 10000)) << testing::PrintToString(listed(pane));
    EXPECT_EQ(position_of(pane, "inner.sql"), position_of(pane, "old") + 1);
    // Open again on the open folder keeps it open.
    ASSERT_TRUE(w.activate("repository.file-open"));
    spin_for(50);
    EXPECT_TRUE(lists(pane, "inner.sql"));

    GtkWidget* view = find_widget(GTK_WIDGET(pane), [](GtkWidget* v) { return GTK_IS_COLUMN_VIEW(v); });
    ASSERT_TRUE(view);
    g_signal_emit_by_name(view, "activate", position_of(pane, "old"));
    EXPECT_TRUE(spin_until([&] { return !lists(pane, "inner.sql"); }, 10000));
    g_signal_emit_by_name(view, "activate", position_of(pane, "old"));
    EXPECT_TRUE(spin_until([&] { return lists(pane, "inner.sql"); }, 10000));

    gint after = 0;
    g_free(corvane_interface_contracts_ide_iworkspace_get_worksheets(w.workspace(), &after));
    EXPECT_EQ(after, before);
    EXPECT_TRUE(w.app->notes().empty()) << testing::PrintToString(w.app->notes());
}

namespace {

// A worksheet holding a request in plain words, selected, with the AI service on a loopback server
// that takes the request and never answers, and a network timeout of three seconds.
struct SilentService : QueryFixture {
    LoopbackServer server;
    std::string request = "show me the number one";
    int done = 0;  // transforms ended

    SilentService() {
        server.hold = true;
        g_object_set(network(), "ai-endpoint", server.base().c_str(), nullptr);
        corvane_brennic_contracts_setting_network_setting_set_connect_timeout(network(), 3);
        type(request);
        select(0, int(g_utf8_strlen(request.c_str(), -1)));
    }
    ~SilentService() {
        g_object_set(network(), "ai-endpoint", "", nullptr);
        corvane_brennic_contracts_setting_network_setting_set_connect_timeout(network(), 15);
    }
    void press() {
        corvane_interface_objects_query_view_parse_and_transform(view, "text-model",
            [](GObject* s, GAsyncResult* r, gpointer d) {
                corvane_interface_objects_query_view_parse_and_transform_finish(CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(s), r);
                ++*static_cast<int*>(d);
            }, &done);
    }
    // The bar that says the request waits: its spinner's box, while it shows.
    GtkWidget* waiting_bar() const {
        GtkWidget* spinner = find_widget(GTK_WIDGET(view), [](GtkWidget* w) { return GTK_IS_SPINNER(w); });
        GtkWidget* bar = spinner ? gtk_widget_get_parent(spinner) : nullptr;
        return bar && gtk_widget_get_visible(bar) ? bar : nullptr;
    }
    std::string waiting_text() const {
        GtkWidget* bar = waiting_bar();
        GtkWidget* label = bar ? find_widget(bar, [](GtkWidget* w) { return GTK_IS_LABEL(w) && gtk_widget_get_hexpand(w); }) : nullptr;
        return label ? str_or(gtk_label_get_text(GTK_LABEL(label))) : "";
    }
    bool stop_enabled() const {
        gboolean enabled = FALSE;
        GtkWidget* stop = find_widget(GTK_WIDGET(view), [](GtkWidget* w) {
            return GTK_IS_ACTIONABLE(w) && g_strcmp0(gtk_actionable_get_action_name(GTK_ACTIONABLE(w)), "executable.stop") == 0;
        });
        if (stop) enabled = gtk_widget_get_sensitive(stop);
        return enabled;
    }
    bool asked() const {
        return window_of_type<GtkWindow>(ADW_TYPE_MESSAGE_DIALOG) != nullptr;
    }
};

}  // namespace

// A request to a service that never answers: the page shows that it waits for that service, with
// Stop; a second press sends nothing more; at the network timeout the request ends with a word
// saying so, the bar goes, and nothing is asked or run.
TEST(InspectorAndPanesTakeWhatWasTyped, AnAiRequestShowsItsWaitEndsAtTheTimeoutAndIsNotSentTwice) {
    SilentService s;
    s.press();
    // The bar shows as soon as the request leaves.
    ASSERT_TRUE(s.waiting_bar());
    EXPECT_NE(s.waiting_text().find(s.server.base()), std::string::npos) << s.waiting_text();
    EXPECT_TRUE(s.stop_enabled());
    s.press();
    s.press();
    EXPECT_TRUE(spin_until([&] { return s.done == 2; }, 10000));  // the presses that sent nothing end at once
    EXPECT_TRUE(s.waiting_bar());
    ASSERT_TRUE(spin_until([&] { return s.done == 3; }, 60000));
    EXPECT_LE(s.server.requests.size(), 1u);
    auto lines = s.lines();
    ASSERT_EQ(lines.size(), 1u) << s.all_lines();
    EXPECT_EQ(lines[0],
              "The AI service did not answer within 3 seconds (\"connect_timeout\" in the \"network\" group of corvane.json); the "
              "request was stopped.");
    EXPECT_FALSE(s.waiting_bar());
    EXPECT_FALSE(s.stop_enabled());
    EXPECT_FALSE(s.asked());
    EXPECT_TRUE(s.executed.empty());
}

// Stop on the bar ends the request at once, with a word; a press afterwards sends a new one.
TEST(InspectorAndPanesTakeWhatWasTyped, AnAiRequestIsStoppedByTheBarsStop) {
    SilentService s;
    corvane_brennic_contracts_setting_network_setting_set_connect_timeout(network(), 0);  // no timeout of ours
    s.press();
    ASSERT_TRUE(spin_until([&] { return s.server.requests.size() == 1 && s.waiting_bar(); }, 10000));
    GtkWidget* stop = find_widget(s.waiting_bar(), [](GtkWidget* w) {
        return GTK_IS_BUTTON(w) && g_strcmp0(gtk_button_get_label(GTK_BUTTON(w)), "_Stop") == 0;
    });
    ASSERT_TRUE(stop);
    g_signal_emit_by_name(stop, "clicked");
    ASSERT_TRUE(spin_until([&] { return s.done == 1; }, 10000));
    auto lines = s.lines();
    ASSERT_EQ(lines.size(), 1u) << s.all_lines();
    EXPECT_EQ(lines[0], "The AI request was stopped.");
    EXPECT_FALSE(s.waiting_bar());
    EXPECT_FALSE(s.asked());
    s.press();
    EXPECT_TRUE(spin_until([&] { return s.server.requests.size() == 2 && s.waiting_bar(); }, 10000));
    // The page's own Stop ends it too.
    ASSERT_TRUE(gtk_widget_activate_action(GTK_WIDGET(s.view), "executable.stop", nullptr));
    EXPECT_TRUE(spin_until([&] { return s.done == 2; }, 10000));
}

// A Tools page that a layout brings back for one database, while the tree stands on another: its
// Export lists and writes that database's table through a session on it, and its Model opens on it.
TEST(InspectorAndPanesTakeWhatWasTyped, AToolsPageRestoredForOneDatabaseWorksOnIt) {
    TreeWorkspace w({"CREATE TABLE at_home (n int)", "INSERT INTO at_home VALUES (7)"});
    ScratchDb other("tools");
    other.exec("CREATE TABLE only_there (n int)");
    other.exec("INSERT INTO only_there VALUES (42)");
    GtkWidget* page = w.build(CORVANE_INTERFACE_OBJECTS_TYPE_TOOLS_VIEW, "Tools", other.name(), "public", "");
    ASSERT_TRUE(CORVANE_INTERFACE_OBJECTS_IS_TOOLS_VIEW(page));
    auto* tools = CORVANE_INTERFACE_OBJECTS_TOOLS_VIEW(page);
    ASSERT_EQ(w.on_database(), w.a());

    press_tile(tools, "Export data");
    CorvaneInterfaceAssistantsExportExportAssistant* exporter = nullptr;
    ASSERT_TRUE(spin_until([&] {
        return (exporter = window_of_type<CorvaneInterfaceAssistantsExportExportAssistant>(
                    CORVANE_INTERFACE_ASSISTANTS_EXPORT_TYPE_EXPORT_ASSISTANT)) != nullptr;
    }, 10000));
    auto* assistant = CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(exporter);
    EXPECT_EQ(pl::option(corvane_interface_assistants_assistant_get_options(assistant), "DATABASE"), other.name());
    auto* session = corvane_interface_assistants_export_export_assistant_get_connection(exporter);
    EXPECT_NE(session, w.connection());
    EXPECT_EQ(current_database(session), other.name());

    TempDir dir;
    auto* format = CORVANE_INTERFACE_ASSISTANTS_EXPORT_FORMAT_PAGE(corvane_interface_assistants_assistant_get_page(assistant, 0));
    corvane_interface_assistants_export_format_page_set_format(format, "json");
    corvane_interface_assistants_export_format_page_set_folder(format, dir.path().c_str());
    auto next = [&](guint to) {
        g_signal_emit_by_name(corvane_interface_assistants_assistant_get_button_next(assistant), "clicked");
        ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_assistant_get_index(assistant) == to; }, 15000)) << to;
    };
    next(1);
    auto* tables = CORVANE_INTERFACE_ASSISTANTS_EXPORT_TABLES_PAGE(corvane_interface_assistants_assistant_get_page(assistant, 1));
    auto names = [&] {
        std::vector<std::string> out;
        auto* list = corvane_interface_assistants_export_tables_page_get_objects(tables);
        for (guint i = 0; i < g_list_model_get_n_items(G_LIST_MODEL(list)); i++) {
            auto row = adopt(pl::row_at(list, i));
            out.push_back(pl::text_at(row.get(), 2));
        }
        return out;
    };
    ASSERT_TRUE(spin_until([&] { return !names().empty(); }, 15000));
    EXPECT_EQ(names(), std::vector<std::string>{"only_there"});
    corvane_interface_assistants_export_tables_page_set_selected(tables, 0, TRUE);
    next(2);
    auto* process = CORVANE_INTERFACE_ASSISTANTS_EXPORT_PROCESS_PAGE(corvane_interface_assistants_assistant_get_page(assistant, 3));
    corvane_interface_assistants_export_process_page_set_delay(process, 20);
    next(3);
    ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_base_page_get_is_completed(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(process)); },
                           30000));
    const std::string written = read_file(dir.file("only_there.json"));
    EXPECT_NE(written.find("42"), std::string::npos) << written;
    gtk_window_destroy(GTK_WINDOW(exporter));
    spin_for(20);

    press_tile(tools, "Model");
    ASSERT_TRUE(spin_until([&] { return CORVANE_INTERFACE_OBJECTS_IS_MODEL_VIEW(w.current()); }, 10000));
    EXPECT_EQ(str_or(corvane_interface_objects_worksheet_get_database(CORVANE_INTERFACE_OBJECTS_WORKSHEET(w.current()))), other.name());
    EXPECT_EQ(w.on_database(), w.a());  // the tree stayed where it was
}

// The import of a table page: the file typed into the page's Import field and its format are the
// assistant's source, and the page's table its target; the rows land in that table.
TEST(InspectorAndPanesTakeWhatWasTyped, TheImportFromATablePageStartsOnItsTableAndItsFile) {
    ScratchDb db("imp");
    db.exec("CREATE TABLE aaa_first (id int, name text)");
    db.exec("CREATE TABLE target (id int PRIMARY KEY, name text)");
    auto conn = open_connection(db.name());
    TempDir dir;
    const std::string path = dir.file("rows.csv");
    write_file(path, "id,name\n5,five\n6,six\n");
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    auto* view = corvane_interface_objects_content_view_new();
    gtk_window_set_default_size(window, 1000, 700);
    gtk_window_set_child(window, GTK_WIDGET(view));
    gtk_window_present(window);
    corvane_interface_contracts_ide_iworksheet_initialize(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(view), G_OBJECT(conn.get()),
                                                        db.name().c_str(), "public", "target", "");
    ASSERT_TRUE(spin_until([&] { return gtk_flow_box_get_child_at_index(view->builder->flowbox_column, 0) != nullptr; }, 20000));
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(view->builder->combo_import_formats), "csv");
    gtk_editable_set_text(GTK_EDITABLE(view->builder->entry_import), path.c_str());
    g_signal_emit_by_name(view->builder->btn_action_import, "clicked");
    CorvaneInterfaceAssistantsImportImportAssistant* importer = nullptr;
    ASSERT_TRUE(spin_until([&] {
        return (importer = window_of_type<CorvaneInterfaceAssistantsImportImportAssistant>(
                    CORVANE_INTERFACE_ASSISTANTS_IMPORT_TYPE_IMPORT_ASSISTANT)) != nullptr;
    }, 10000));
    auto* assistant = CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(importer);
    GeeHashMap* options = corvane_interface_assistants_assistant_get_options(assistant);
    EXPECT_EQ(pl::option(options, "TABLENAME"), "target");
    auto* source = CORVANE_INTERFACE_ASSISTANTS_IMPORT_FORMAT_PAGE(corvane_interface_assistants_import_import_assistant_get_format_page(importer));
    EXPECT_TRUE(spin_until([&] { return std::string(CString(corvane_interface_assistants_import_format_page_get_preview(source)).get()).find("5,five") != std::string::npos; }));

    auto position = [&](CorvaneInterfaceAssistantsBasePage* p) {
        for (guint i = 0; i < corvane_interface_assistants_assistant_get_n_pages(assistant); i++)
            if (corvane_interface_assistants_assistant_get_page(assistant, i) == p) return i;
        return G_MAXUINT;
    };
    auto next = [&](guint to) {
        g_signal_emit_by_name(corvane_interface_assistants_assistant_get_button_next(assistant), "clicked");
        ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_assistant_get_index(assistant) == to; }, 15000)) << to;
    };
    // The page's format (csv) brought its options page; the file has a header.
    auto* dsv = corvane_interface_assistants_import_import_assistant_get_dsv_page(importer);
    ASSERT_TRUE(dsv);
    next(position(dsv));
    GtkWidget* header = find_widget(GTK_WIDGET(dsv), [](GtkWidget* w) {
        return CORVANE_INTERFACE_COMPAT_IS_SWITCH_ROW(w) && std::string(adw_preferences_row_get_title(ADW_PREFERENCES_ROW(w))) == "First row is header";
    });
    ASSERT_TRUE(header);
    corvane_interface_compat_switch_row_set_active(CORVANE_INTERFACE_COMPAT_SWITCH_ROW(header), TRUE);
    auto* preview = corvane_interface_assistants_import_import_assistant_get_preview_page(importer);
    next(position(preview));
    ASSERT_TRUE(spin_until([&] {
        return corvane_interface_assistants_base_page_get_is_completed(preview) &&
               !corvane_interface_assistants_import_preview_page_get_busy(CORVANE_INTERFACE_ASSISTANTS_IMPORT_PREVIEW_PAGE(preview));
    }, 30000));
    next(position(corvane_interface_assistants_import_import_assistant_get_columns_page(importer)));
    auto* process = corvane_interface_assistants_import_import_assistant_get_process_page(importer);
    corvane_interface_assistants_import_process_page_set_delay(CORVANE_INTERFACE_ASSISTANTS_IMPORT_PROCESS_PAGE(process), 20);
    next(position(process));
    ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_base_page_get_is_completed(process); }, 30000));
    EXPECT_EQ(db.exec("SELECT string_agg(id || ':' || name, ' ' ORDER BY id) FROM target"), "5:five 6:six");
    EXPECT_EQ(db.exec("SELECT count(*) FROM aaa_first"), "0");
    gtk_window_destroy(GTK_WINDOW(importer));
    gtk_window_destroy(window);
    spin_for(20);
    corvane_brennic_contracts_database_iconnection_close(conn.get());
}
