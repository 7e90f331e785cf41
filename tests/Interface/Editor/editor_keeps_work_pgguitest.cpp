// The SQL editor keeps the user's work in the program's window: a worksheet that the layout brings
// back shows the completion list as a new one does (under fatal criticals, as every widget test
// runs), and quitting while a Replace All runs saves the text as it was before the Replace All,
// never a half-replaced one, and the program ends.
#include <gtest/gtest.h>
#include <adwaita.h>
#include <libpanel.h>

#include <memory>
#include <string>

#include "Interface/Business/connection_manager.hpp"
#include "Interface/Business/connection_manager_probe.hpp"
#include "Interface/Contracts/iview_executable.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Objects/Query/query_view.hpp"
#include "Interface/Shell/workspace.hpp"
#include "tests/Interface/Starter/starter_support.hpp"
#include "tests/Interface/real_keys.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/pg_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// A connection of the profile `title` (its uuid kept from run to run) to a scratch database,
// opened into a tab of the program as the start page's open does: the workspace reads its layout.
struct Tab {
    Ref<CorvaneBrennicContractsDatabaseIConnection> conn;
    Ref<CorvaneInterfaceContractsIdeIWorkspace> workspace;
    Tab(Activated& app, const std::string& title, const std::string& uuid, const std::string& database) : database(database) {
        auto server = make_server(title.c_str());
        corvane_providers_contracts_server_set_uuid(server.get(), uuid.c_str());
        corvane_providers_contracts_server_set_host(server.get(), "127.0.0.1");
        corvane_providers_contracts_server_set_port(server.get(), guint16(pg_server().port));
        corvane_providers_contracts_server_set_username(server.get(), "postgres");
        corvane_providers_contracts_server_set_initial(server.get(), database.c_str());
        Error error;
        conn = adopt(corvane_interface_business_connection_manager_open(corvane_interface_business_connection_manager_get_singleton(),
                                                                        server.get(), TRUE, error.out()));
        EXPECT_TRUE(conn) << (error ? error->message : "");
        workspace = adopt(corvane_interface_workbench_create_workspace(app.window));
        corvane_interface_contracts_ide_iworkspace_set_title(workspace.get(), title.c_str());
        corvane_interface_contracts_ide_iworkspace_build_repository(workspace.get(), G_OBJECT(conn.get()));
        gint read = -1;
        corvane_interface_contracts_ide_iworkspace_load_layout(workspace.get(), [](GObject* s, GAsyncResult* r, gpointer d) {
            *static_cast<gint*>(d) = corvane_interface_contracts_ide_iworkspace_load_layout_finish(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(s), r);
        }, &read);
        EXPECT_TRUE(spin_until([&] { return read >= 0; }, 30000));
    }
    ~Tab() {
        if (conn) corvane_brennic_contracts_database_iconnection_close(conn.get());
    }
    std::string database;
    GtkWidget* new_query(const char* title) {
        auto* sheet = corvane_interface_contracts_ide_iworkspace_build_page(workspace.get(), CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW, title,
                                                                           "corvane-object-query", database.c_str(), "public", "", "", FALSE);
        g_object_unref(sheet);  // the workspace keeps its pages
        return GTK_WIDGET(sheet);
    }
    GtkWidget* page_titled(const std::string& title) const {
        gint n = 0;
        auto** list = corvane_interface_contracts_ide_iworkspace_get_worksheets(workspace.get(), &n);
        GtkWidget* found = nullptr;
        for (gint i = 0; i < n; i++) {
            if (title == str_or(panel_widget_get_title(PANEL_WIDGET(list[i])))) found = GTK_WIDGET(list[i]);
            g_object_unref(list[i]);
        }
        g_free(list);
        return found;
    }
};

CorvaneInterfaceEditorCodeView* code_of(GtkWidget* page) {
    return corvane_interface_contracts_iview_executable_get_view_editor(CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(page));
}

std::string text_of(GtkWidget* page) {
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(code_of(page)->buffer);
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(buffer, &a, &b);
    CString text(gtk_text_buffer_get_text(buffer, &a, &b, TRUE));
    return text.get();
}

// Answers the visible question `heading` with the response `id`.
bool answer(const char* heading, const char* id) {
    AdwMessageDialog* dialog = nullptr;
    spin_until([&] {
        for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG))
            if (g_strcmp0(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(w)), heading) == 0) dialog = ADW_MESSAGE_DIALOG(w);
        return dialog != nullptr;
    }, 30000);
    if (!dialog) return false;
    adw_message_dialog_response(dialog, id);
    return true;
}

bool program_ended(Activated& app) {
    const bool ended = spin_until([&] { return gtk_application_get_windows(GTK_APPLICATION(app.app.get())) == nullptr; }, 30000);
    if (ended) app.window = nullptr;
    return ended;
}

std::string unique(const char* base) { return std::string(base) + " " + std::to_string(g_get_monotonic_time()); }

// The completion list of the text, when it shows.
GtkWidget* completion_list(GtkWidget* text) {
    for (GtkWidget* c = gtk_widget_get_first_child(text); c; c = gtk_widget_get_next_sibling(c))
        if (GTK_IS_POPOVER(c) && g_strcmp0(G_OBJECT_TYPE_NAME(c), "GtkSourceCompletionList") == 0 && gtk_widget_get_visible(c)) return c;
    return nullptr;
}

}  // namespace

// A worksheet left unsaved with "Don't save" comes back at the next start. Typed into where its
// text ends, a table's beginning, then Control+Space: the completion list shows the table, with no
// critical on the way (the test program makes a critical fatal), as it does in a new worksheet.
TEST(EditorAndModelKeepWork, ARestoredSqlPageShowsCompletionAsANewOneDoes) {
    ScratchDb db("ekw");
    db.exec("CREATE TABLE tb_kept_orders (id int)");
    const std::string title = unique("Restored");
    CString uuid(g_uuid_string_random());
    std::string long_statement = "SELECT id";
    for (int i = 0; i < 60; i++) long_statement += ", id AS column_number_" + std::to_string(i);
    long_statement += "\nFROM tb_kept_orders\nWHERE id > 0;\n\n";
    {
        Activated first;
        Tab tab(first, title, uuid.get(), db.name());
        GtkWidget* page = tab.new_query("Kept");
        gtk_text_buffer_set_text(GTK_TEXT_BUFFER(code_of(page)->buffer), long_statement.c_str(), -1);
        gtk_window_close(GTK_WINDOW(first.window));
        ASSERT_TRUE(answer("Do you want to save workspace changes?", "1"));
        ASSERT_TRUE(program_ended(first));
    }
    Activated again;
    Tab tab(again, title, uuid.get(), db.name());
    GtkWidget* page = nullptr;
    ASSERT_TRUE(spin_until([&] { return (page = tab.page_titled("Kept")) != nullptr; }, 30000));
    ASSERT_EQ(text_of(page), long_statement);
    ASSERT_TRUE(real_keys_available(GTK_WIDGET(again.window)));
    ASSERT_TRUE(spin_until([&] { return business::collector_finished(corvane_providers_contracts_server_get_uuid(
                                            corvane_brennic_contracts_database_iconnection_get_server(tab.conn.get()))); }, 60000));
    panel_widget_raise(PANEL_WIDGET(page));
    auto* code = code_of(page);
    GtkWidget* text = GTK_WIDGET(code->editor);
    ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(text); }, 10000));
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(GTK_TEXT_BUFFER(code->buffer), &end);
    gtk_text_buffer_place_cursor(GTK_TEXT_BUFFER(code->buffer), &end);
    gtk_widget_grab_focus(text);
    give_keyboard(text);
    ASSERT_TRUE(spin_until([&] { return gtk_widget_has_focus(text); }, 10000));
    type_real(text, "SELECT * FROM tb_kep");
    send_real_key(text, GDK_KEY_space, GDK_CONTROL_MASK);
    auto offered = [&] {
        GtkWidget* list = completion_list(text);
        return list && find_widget(list, [](GtkWidget* w) {
            return GTK_IS_LABEL(w) && gtk_widget_is_visible(w) && g_strcmp0(gtk_label_get_text(GTK_LABEL(w)), "tb_kept_orders") == 0;
        }) != nullptr;
    };
    EXPECT_TRUE(spin_until(offered, 30000)) << "no completion list with the table";
    gtk_source_completion_hide(gtk_source_view_get_completion(GTK_SOURCE_VIEW(text)));
    park_real_pointer(GTK_WIDGET(again.window));
}

// A worksheet bound to a script, a line typed into it, then Replace All of every one of thousands
// of matches, and the window closed at once: "Save" in the quit question writes the text as it was
// before the Replace All (the typed line and no replacement), never a half-replaced one, and the
// program ends with its window.
TEST(EditorAndModelKeepWork, AQuitDuringAReplaceAllSavesTheTextAsItWasBeforeIt) {
    ScratchDb db("ekr");
    TempDir files;
    const std::string script = files.file("big.sql");
    std::string original;
    for (int i = 0; i < 60000; i++) original += "SELECT needle_" + std::to_string(i) + " FROM orders WHERE needle > " + std::to_string(i) + ";\n";
    write_file(script, original);
    Activated app;
    Tab tab(app, unique("Replacing"), CString(g_uuid_string_random()).get(), db.name());
    GtkWidget* page = tab.new_query("Script");
    corvane_interface_objects_query_view_set_filename(CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(page), script.c_str());
    // (Minutes in a sanitized build with every core busy.)
    ASSERT_TRUE(spin_until([&] { return text_of(page) == original; }, 240000));
    auto* code = code_of(page);
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(code->buffer);
    GtkTextIter start;
    gtk_text_buffer_get_start_iter(buffer, &start);
    gtk_text_buffer_insert(buffer, &start, "-- typed before\n", -1);
    const std::string before = text_of(page);
    ASSERT_TRUE(spin_until([&] { return panel_widget_get_modified(PANEL_WIDGET(page)); }));

    corvane_interface_editor_code_view_show_search_replace(code, "needle", TRUE);
    auto child = [&](const char* name) {
        return GTK_WIDGET(gtk_widget_get_template_child(GTK_WIDGET(code), CORVANE_INTERFACE_EDITOR_TYPE_CODE_VIEW, name));
    };
    gtk_editable_set_text(GTK_EDITABLE(child("entry_replace")), "pin");
    ASSERT_TRUE(gtk_widget_get_sensitive(child("button_replace_all")));
    g_signal_emit_by_name(child("button_replace_all"), "clicked");
    // Some of it replaced, not all: the window closes now.
    spin_until([&] { return text_of(page) != before; }, 2000);
    gtk_window_close(GTK_WINDOW(app.window));
    ASSERT_TRUE(answer("Do you want to save workspace changes?", "2"));
    ASSERT_TRUE(program_ended(app));
    const std::string saved = read_file(script);
    EXPECT_EQ(saved.find("pin"), std::string::npos) << "a half-replaced text was saved";
    EXPECT_TRUE(saved == before) << "the file does not hold the text as it was before the Replace All";
}
