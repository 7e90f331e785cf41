// A SQL worksheet in a window of its own, bound to a connection to a scratch database of the test
// server, with readers for what it shows: message lines, result pages and questions.
#pragma once

#include <gtest/gtest.h>
#include <adwaita.h>
#include <string>
#include <vector>

#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Common/ref.hpp"
#include "Interface/Contracts/iview_executable.hpp"
#include "Interface/Contracts/iworksheet.hpp"
#include "Interface/DataGrid/data_grid_view.hpp"
#include "Interface/Objects/Query/query_view.hpp"
#include "Interface/Widgets/book_title_bar.hpp"
#include "Providers/Contracts/column_model.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/pg_support.hpp"
#include "tests/support/test_support.hpp"

namespace corvane::test {

using Conn = CorvaneBrennicContractsDatabaseIConnection;
using View = CorvaneInterfaceObjectsQueryView;

// Builds a new profile on each call and hands its reference to the caller, who may change fields
// such as host and port before connecting without touching other tests' profiles.
inline Ref<CorvaneProvidersContractsServer> local_server(const std::string& database) {
    auto server = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    corvane_providers_contracts_server_set_title(server.get(), "Local test");
    corvane_providers_contracts_server_set_host(server.get(), "127.0.0.1");
    corvane_providers_contracts_server_set_port(server.get(), static_cast<guint16>(pg_server().port));
    corvane_providers_contracts_server_set_username(server.get(), "postgres");
    corvane_providers_contracts_server_set_initial(server.get(), database.c_str());
    return server;
}

// Uses EXPECT rather than ASSERT because a fatal assertion cannot return from a function with a
// result. If opening fails, the failure is recorded with the server's message and the unopened
// connection is still returned.
inline Ref<Conn> open_connection(const std::string& database) {
    auto conn = adopt(corvane_brennic_supports_database_postgre_sql_connection_new());
    auto server = local_server(database);
    Error error;
    EXPECT_TRUE(corvane_brennic_contracts_database_iconnection_open(conn.get(), server.get(), nullptr, error.out()))
        << (error ? error->message : "");
    return conn;
}

inline CorvaneInterfaceContractsIViewExecutable* exe(View* v) { return CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(v); }
inline CorvaneInterfaceContractsIdeIWorksheet* sheet(View* v) { return CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(v); }

// Holds one worksheet and everything it needs for the length of a test. Operations finish on the
// GTK main loop, so callers start one, spin until it is done, then read the widgets through the
// methods below. The signal handler keeps the address of `executed`, so a fixture must stay where
// it was built.
struct QueryFixture {
    // Declaration order matters: conn is opened with db.name(), and on destruction conn is
    // released before db.
    ScratchDb db{"q"};
    Ref<Conn> conn = open_connection(db.name());
    // Toplevel windows belong to GTK, so this plain pointer is valid until gtk_window_destroy; the
    // view lives in the window as its child.
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    View* view = corvane_interface_objects_query_view_new();
    std::vector<std::string> executed;  // texts of command-executed

    QueryFixture() {
        gtk_window_set_default_size(window, 900, 700);
        gtk_window_set_child(window, GTK_WIDGET(view));
        gtk_window_present(window);
        corvane_interface_contracts_ide_iworksheet_initialize(sheet(view), G_OBJECT(conn.get()), db.name().c_str(), "public", "", "");
        // The unary plus turns the lambda into a plain function pointer, which G_CALLBACK needs;
        // it captures nothing, so the vector arrives as user data.
        g_signal_connect(view, "command-executed", G_CALLBACK(+[](View*, const gchar* text, gpointer d) {
                             static_cast<std::vector<std::string>*>(d)->push_back(text);
                         }), &executed);
    }
    ~QueryFixture() {
        // Dialogs a test left open go first, so that none stays among the toplevels for the next
        // test to find.
        for (GtkWindow* w : others()) gtk_window_destroy(w);
        // Matches on the user data alone. If something still holds the view after the window is
        // gone, a later signal must not write into the destroyed vector.
        g_signal_handlers_disconnect_matched(view, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &executed);
        gtk_window_destroy(window);
        // Lets the main loop handle what the closing queued while conn and db still exist.
        spin_for(10);
    }

    CorvaneInterfaceEditorCodeView* editor() const { return corvane_interface_contracts_iview_executable_get_view_editor(exe(view)); }
    GtkNotebook* book() const { return corvane_interface_contracts_iview_executable_get_book_results(exe(view)); }
    std::string text() const {
        GtkTextIter a, b;
        gtk_text_buffer_get_bounds(GTK_TEXT_BUFFER(editor()->buffer), &a, &b);
        CString t(gtk_text_buffer_get_text(GTK_TEXT_BUFFER(editor()->buffer), &a, &b, FALSE));
        return t.get();
    }
    // The user's typing: the editor's text replaced as an edit.
    void type(const std::string& sql) { gtk_text_buffer_set_text(GTK_TEXT_BUFFER(editor()->buffer), sql.c_str(), -1); }
    // Offsets count characters from the start of the text. Equal offsets leave only a cursor,
    // which is how a test clears the selection.
    void select(int from, int to) {
        GtkTextIter a, b;
        gtk_text_buffer_get_iter_at_offset(GTK_TEXT_BUFFER(editor()->buffer), &a, from);
        gtk_text_buffer_get_iter_at_offset(GTK_TEXT_BUFFER(editor()->buffer), &b, to);
        gtk_text_buffer_select_range(GTK_TEXT_BUFFER(editor()->buffer), &a, &b);
    }
    bool dirty() const { return corvane_interface_contracts_ide_iworksheet_get_dirty(sheet(view)); }

    // Runs one of the parse_and_... operations and waits for its end.
    enum class Mode { Execute, Explain, Analyze };
    void run(Mode mode = Mode::Execute, const char* format = "") {
        bool done = false;
        auto cb = [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; };
        // `format` matters only to Explain and Analyze. The callback merely sets the flag, so
        // results and errors are read from the widgets, not from a finish call.
        if (mode == Mode::Execute) corvane_interface_contracts_iview_executable_parse_and_execute_sql(exe(view), cb, &done);
        else if (mode == Mode::Explain) corvane_interface_contracts_iview_executable_parse_and_explain_sql(exe(view), format, cb, &done);
        else corvane_interface_contracts_iview_executable_parse_and_analyze_sql(exe(view), format, cb, &done);
        ASSERT_TRUE(spin_until([&] { return done; }, 30000));
    }

    // The message pane's entries without their time of day (an entry may span lines).
    std::vector<std::string> lines() const {
        auto* pane = corvane_interface_contracts_iview_executable_get_view_message(exe(view));
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(pane->editor_message);
        GtkTextIter a, b;
        gtk_text_buffer_get_bounds(buffer, &a, &b);
        CString all(gtk_text_buffer_get_text(buffer, &a, &b, FALSE));
        // A stamp is 12 characters of time and three spaces, recognised by its punctuation alone:
        // "12:34:56.789   done" has colons at 2 and 5, a dot at 8 and spaces at 12 to 14, so
        // substr(15) leaves "done".
        auto stamped = [](const std::string& l) {
            return l.size() >= 15 && l[2] == ':' && l[5] == ':' && l[8] == '.' && l.compare(12, 3, "   ") == 0;
        };
        std::vector<std::string> out;
        StrV split(g_strsplit(all.get(), "\n", -1));
        for (gchar** l = split.get(); *l; l++) {
            std::string line = *l;
            // A line without a stamp continues the entry before it. The last piece of the split is
            // skipped, as it is the empty string after a closing newline: a stamped "a", then "b"
            // and a newline, gives the single entry "a\nb". Unstamped text before the first entry
            // is dropped.
            if (stamped(line)) out.push_back(line.substr(15));
            else if (!out.empty() && (l[1] != nullptr)) out.back() += "\n" + line;
        }
        return out;
    }
    std::string all_lines() const {
        std::string out;
        for (auto& l : lines()) out += l + "\n";
        return out;
    }

    // Titles of the result pages (positions 1, 2, ...).
    std::vector<std::string> titles() const {
        std::vector<std::string> out;
        // Page 0 is not a result, so titles()[0] belongs to page 1. A page with another kind of
        // label yields "?", which keeps the positions in step.
        for (int i = 1; i < gtk_notebook_get_n_pages(book()); i++) {
            GtkWidget* label = gtk_notebook_get_tab_label(book(), gtk_notebook_get_nth_page(book(), i));
            out.push_back(CORVANE_INTERFACE_WIDGETS_IS_BOOK_TITLE_BAR(label)
                              ? corvane_interface_widgets_book_title_bar_get_text(CORVANE_INTERFACE_WIDGETS_BOOK_TITLE_BAR(label))
                              : "?");
        }
        return out;
    }
    CorvaneProvidersContractsTableModel* model_at(int position) const {
        GtkWidget* page = gtk_notebook_get_nth_page(book(), position);
        // Also covers a position past the last page, where the notebook returns null and the type
        // check is false.
        if (!CORVANE_INTERFACE_DATA_GRID_IS_DATA_GRID_VIEW(page)) return nullptr;
        CorvaneProvidersContractsTableModel* model = nullptr;
        g_object_get(page, "model", &model, nullptr);
        // g_object_get added a reference; dropping it makes the result a borrowed pointer that
        // callers must not unref.
        if (model) g_object_unref(model);  // the grid keeps it
        return model;
    }
    std::string column_at(int position, guint column) const {
        auto* model = model_at(position);
        if (!model) return "";
        auto* columns = corvane_providers_contracts_table_model_get_columns(model);
        // A missing column reads as "", the same as a page without a model.
        if (guint(gee_collection_get_size(GEE_COLLECTION(columns))) <= column) return "";
        auto* c = static_cast<CorvaneProvidersContractsColumnModel*>(gee_list_get(GEE_LIST(columns), gint(column)));
        std::string name = corvane_providers_contracts_column_model_get_name(c);
        // The list hands out a reference of its own; the name is copied into a std::string before
        // it is released.
        g_object_unref(c);
        return name;
    }
    // Takes the column before the row. An empty result can mean no grid on the page, no value
    // there or an empty text, so "" alone does not prove that a cell exists.
    std::string cell(int position, gint column, gint row) const {
        auto* model = model_at(position);
        if (!model) return "";
        auto value = adopt(corvane_providers_contracts_table_model_get_value_at(model, column, row));
        CString t(value ? corvane_providers_contracts_value_object_to_string(value.get()) : nullptr);
        return t ? t.get() : "";
    }

    // Windows other than the worksheet's.
    std::vector<GtkWindow*> others() const {
        // Returns a snapshot rather than the live list, so the destructor can destroy windows
        // while looping over it. Hidden windows are left out.
        std::vector<GtkWindow*> out;
        GListModel* all = gtk_window_get_toplevels();
        for (guint i = 0; i < g_list_model_get_n_items(all); i++) {
            auto* w = GTK_WINDOW(g_list_model_get_item(all, i));
            if (w != window && gtk_widget_get_visible(GTK_WIDGET(w))) out.push_back(w);
            // g_list_model_get_item gives a new reference; after this the collected pointers are
            // borrowed and last only as long as their windows.
            g_object_unref(w);
        }
        return out;
    }
    // The open question or note whose heading is `heading`, waiting for it.
    AdwMessageDialog* wait_question(const std::string& heading, int ms = 5000) const {
        // Stays null when the time runs out, so callers assert on it before use. A dialog counts
        // only once it is mapped, and with equal headings the last one in the list wins.
        AdwMessageDialog* found = nullptr;
        spin_until([&] {
            for (GtkWindow* w : others())
                if (ADW_IS_MESSAGE_DIALOG(w) && heading == corvane::str_or(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(w))) &&
                    gtk_widget_get_mapped(GTK_WIDGET(w)))
                    found = ADW_MESSAGE_DIALOG(w);
            return found != nullptr;
        }, ms);
        return found;
    }
    // Looks once without waiting, so it can show that no question is open; call it after the
    // operation has ended.
    std::vector<std::string> headings() const {
        std::vector<std::string> out;
        for (GtkWindow* w : others())
            if (ADW_IS_MESSAGE_DIALOG(w)) out.emplace_back(corvane::str_or(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(w))));
        return out;
    }
    // Clicks the button labelled `label` of the question.
    static void answer(AdwMessageDialog* dialog, const std::string& label) {
        // Finds the button by its visible label, not by a response id. Emitting "clicked" runs the
        // handlers before this returns, but what they start may still need the main loop.
        GtkWidget* button = find_button(GTK_WIDGET(dialog), label);
        ASSERT_TRUE(button) << label;
        g_signal_emit_by_name(button, "clicked");
    }
};

}  // namespace corvane::test
