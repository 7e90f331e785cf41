// The running program with one connection open on a scratch database of the test server, and ways
// to click in its object tree, open worksheets and run them, and read where their sessions are as
// the server lists them.
#pragma once

#include "tests/Interface/Objects/opened_workspace.hpp"

#include <adwaita.h>
#include <libpanel.h>
#include "Brennic/Meta/meta_object.hpp"
#include "Interface/Repository/repository_pane.hpp"
#include "Interface/Widgets/color_text_view.hpp"

namespace corvane::test {

struct TreeWorkspace : OpenedWorkspace {
    explicit TreeWorkspace(const std::vector<std::string>& setup = {}) : OpenedWorkspace(setup) {
        // The tree selects its first table once it is built: the workspace has settled then.
        EXPECT_TRUE(spin_until([&] { return selected_name() != ""; }, 15000));
    }
    const std::string a() const { return db.name(); }

    // ---- the object tree
    GtkWidget* pane() const { return GTK_WIDGET(corvane_interface_contracts_ide_iworkspace_get_repository(workspace())); }
    GtkSelectionModel* tree() const {
        return GTK_SELECTION_MODEL(gtk_widget_get_template_child(pane(), CORVANE_INTERFACE_REPOSITORY_TYPE_REPOSITORY_PANE, "selection"));
    }
    static std::string name_of_row(GtkTreeListRow* row) {
        auto item = adopt(static_cast<GObject*>(gtk_tree_list_row_get_item(row)));
        return CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(item.get())
                   ? str_or(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(item.get())))
                   : "";
    }
    // The rows on show, each with its depth.
    std::vector<std::pair<std::string, guint>> rows() const {
        std::vector<std::pair<std::string, guint>> out;
        GListModel* list = G_LIST_MODEL(tree());
        for (guint i = 0; i < g_list_model_get_n_items(list); i++) {
            auto row = adopt(static_cast<GtkTreeListRow*>(g_list_model_get_item(list, i)));
            out.emplace_back(name_of_row(row.get()), gtk_tree_list_row_get_depth(row.get()));
        }
        return out;
    }
    // The first row on show named `name` at `depth`, or none.
    Ref<GtkTreeListRow> row(const std::string& name, guint depth) const {
        GListModel* list = G_LIST_MODEL(tree());
        for (guint i = 0; i < g_list_model_get_n_items(list); i++) {
            auto r = adopt(static_cast<GtkTreeListRow*>(g_list_model_get_item(list, i)));
            if (name_of_row(r.get()) == name && gtk_tree_list_row_get_depth(r.get()) == depth) return r;
        }
        return {};
    }
    // The names shown right below `parent`.
    static std::vector<std::string> children(GtkTreeListRow* parent) {
        std::vector<std::string> out;
        for (guint i = 0;; i++) {
            auto child = adopt(gtk_tree_list_row_get_child_row(parent, i));
            if (!child) break;
            out.push_back(name_of_row(child.get()));
        }
        return out;
    }
    // A click on the row named `name` at `depth`.
    bool click(const std::string& name, guint depth) {
        GListModel* list = G_LIST_MODEL(tree());
        for (guint i = 0; i < g_list_model_get_n_items(list); i++) {
            auto r = adopt(static_cast<GtkTreeListRow*>(g_list_model_get_item(list, i)));
            if (name_of_row(r.get()) == name && gtk_tree_list_row_get_depth(r.get()) == depth)
                return gtk_selection_model_select_item(tree(), i, TRUE);
        }
        return false;
    }
    std::string selected_name() const {
        GtkBitset* bits = gtk_selection_model_get_selection(tree());
        std::string out;
        if (!gtk_bitset_is_empty(bits)) {
            auto r = adopt(static_cast<GtkTreeListRow*>(g_list_model_get_item(G_LIST_MODEL(tree()), gtk_bitset_get_minimum(bits))));
            out = name_of_row(r.get());
        }
        gtk_bitset_unref(bits);
        return out;
    }
    // The database the workspace's connection is on now, as the server says.
    std::string on_database() const {
        auto value = adopt(corvane_brennic_contracts_database_iconnection_execute_as_scalar(connection(), "SELECT current_database()", nullptr,
                                                                                           nullptr));
        CString text(value ? corvane_providers_contracts_value_object_to_string(value.get()) : nullptr);
        return str_or(text.get());
    }
    // A click on the database `name` in the tree, and the wait until the move has ended.
    void go_to(const std::string& name) {
        ASSERT_TRUE(spin_until([&] { return row(name, 0) != nullptr; }, 20000)) << name;
        ASSERT_TRUE(click(name, 0));
        arrived(name);
    }
    // The wait until the workspace's connection is on the database `name` and the tree is built anew
    // for it (its row expanded): only then does the tree take the next click.
    void arrived(const std::string& name) {
        ASSERT_TRUE(spin_until([&] { return on_database() == name; }, 20000)) << name << " " << testing::PrintToString(app->notes());
        ASSERT_TRUE(spin_until([&] {
            auto r = row(name, 0);
            return r && gtk_tree_list_row_get_expanded(r.get());
        }, 20000)) << name;
        spin_for(100);
    }

    // ---- worksheets
    // A new worksheet, as the toolbar's Query opens it where the object list is.
    GtkWidget* new_worksheet() {
        EXPECT_TRUE(activate("workspace.query"));
        EXPECT_TRUE(spin_until([&] { return CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(current()); }));
        return GTK_WIDGET(current());
    }
    // A page of the workspace, built as the object list, the tree or the layout build it.
    GtkWidget* build(GType type, const std::string& title, const std::string& database, const std::string& schema,
                     const std::string& object) {
        auto* page = corvane_interface_contracts_ide_iworkspace_build_page(workspace(), type, title.c_str(), "corvane-object-table",
                                                                           database.c_str(), schema.c_str(), object.c_str(), "", FALSE);
        EXPECT_TRUE(page) << title;
        if (page) g_object_unref(page);  // the workspace keeps its pages
        return GTK_WIDGET(page);
    }
};

inline CorvaneInterfaceContractsIViewExecutable* exe(GtkWidget* page) { return CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(page); }

// Runs `sql` in the worksheet as its Execute does, and waits for the run to end.
inline void run(GtkWidget* page, const std::string& sql) {
    corvane_interface_objects_query_view_set_sql(CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(page), sql.c_str());
    bool done = false;
    corvane_interface_contracts_iview_executable_parse_and_execute_sql(
        exe(page), [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; }, &done);
    ASSERT_TRUE(spin_until([&] { return done; }, 30000)) << sql;
}

// The message pane's text.
inline std::string messages(GtkWidget* page) {
    auto* pane = corvane_interface_contracts_iview_executable_get_view_message(exe(page));
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(pane->editor_message);
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(buffer, &a, &b);
    CString all(gtk_text_buffer_get_text(buffer, &a, &b, FALSE));
    return str_or(all.get());
}

// The first cell of the first row of the worksheet's first result page ("" without one).
inline std::string first_cell(GtkWidget* page) {
    GtkNotebook* book = corvane_interface_contracts_iview_executable_get_book_results(exe(page));
    if (gtk_notebook_get_n_pages(book) < 2) return "";
    CorvaneProvidersContractsTableModel* model = nullptr;
    g_object_get(gtk_notebook_get_nth_page(book, 1), "model", &model, nullptr);
    if (!model) return "";
    auto held = adopt(model);
    if (g_list_model_get_n_items(G_LIST_MODEL(model)) == 0) return "";
    auto value = adopt(corvane_providers_contracts_table_model_get_value_at(model, 0, 0));
    CString text(value ? corvane_providers_contracts_value_object_to_string(value.get()) : nullptr);
    return str_or(text.get());
}

inline std::string message_of(gpointer page) {
    return str_or(corvane_interface_contracts_ide_iworksheet_get_message(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(page)));
}

// The tooltip of the tab that shows `page`.
inline std::string tab_tooltip(GtkWidget* page) {
    GtkWidget* view = gtk_widget_get_ancestor(page, ADW_TYPE_TAB_VIEW);
    AdwTabPage* tab = view ? adw_tab_view_get_page(ADW_TAB_VIEW(view), page) : nullptr;
    return str_or(tab ? adw_tab_page_get_tooltip(tab) : nullptr);
}

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Saves a page as its Save does and waits for the save to end (for long: an editor's read or save on
// a sanitized build on a busy machine).
inline void save_page(GtkWidget* page, int timeout_ms = 120000) {
    auto done = std::make_shared<bool>(false);
    corvane_interface_objects_worksheet_save(CORVANE_INTERFACE_OBJECTS_WORKSHEET(page), [](GObject* source, GAsyncResult* result, gpointer d) {
        corvane_interface_objects_worksheet_save_finish(CORVANE_INTERFACE_OBJECTS_WORKSHEET(source), result);
        auto* flag = static_cast<std::shared_ptr<bool>*>(d);
        **flag = true;
        delete flag;
    }, new std::shared_ptr<bool>(done));
    ASSERT_TRUE(spin_until([&] { return *done; }, timeout_ms));
}

// The sessions of `database` as the server lists them: pid and state.
inline std::vector<std::pair<std::string, std::string>> sessions(ScratchDb& any, const std::string& database) {
    std::vector<std::pair<std::string, std::string>> out;
    std::string list = any.exec("SELECT string_agg(pid || '=' || coalesce(state, ''), ',' ORDER BY pid) FROM pg_stat_activity WHERE datname = '" +
                                database + "' AND pid <> pg_backend_pid()");
    StrV parts(g_strsplit(list.c_str(), ",", -1));
    for (gchar** p = parts.get(); p && *p; p++) {
        std::string part = *p;
        auto eq = part.find('=');
        if (eq != std::string::npos) out.emplace_back(part.substr(0, eq), part.substr(eq + 1));
    }
    return out;
}

// The session of `database` that is idle inside a transaction ("" when there is none).
inline std::string transaction_session(ScratchDb& any, const std::string& database, const std::string& state = "idle in transaction") {
    for (const auto& [pid, s] : sessions(any, database))
        if (s == state) return pid;
    return "";
}

inline std::string heading_open(const std::string& database) { return "A transaction is open on the database “" + database + "”."; }

}  // namespace corvane::test
