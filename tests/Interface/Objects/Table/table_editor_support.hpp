// The table editor in the running program: a workbench with a tab open on a scratch database of the
// test server, and ways to reach the editor's tabs, rows, cells and preview.
#pragma once

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "Interface/Business/connection_manager.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Dialogs/input_dialog.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Objects/Explorer/explorer_view.hpp"
#include "Interface/Objects/Table/table_view.hpp"
#include "Interface/Objects/preview_page.hpp"
#include "Interface/Objects/Table/PostgreSQL/table_page_frame.hpp"
#include "Interface/Objects/work_page.hpp"
#include "Interface/Widgets/name_chooser.hpp"
#include "tests/Interface/Objects/Query/query_view_support.hpp"
#include "tests/Interface/Starter/starter_support.hpp"

namespace corvane::test {

using Editor = CorvaneInterfaceObjectsTableView;

struct EditorTab {
    ScratchDb db{"te"};
    std::unique_ptr<Activated> app;

    explicit EditorTab(const std::string& setup = "") {
        if (!setup.empty()) db.exec(setup);
        auto profile = local_server(db.name());
        corvane_providers_contracts_server_set_title(profile.get(), "Demo");
        app = std::make_unique<Activated>([&](Setting* tree) { add(corvane_providers_contracts_server_setting_get_servers(tree), profile.get()); });
        EXPECT_TRUE(select_row(app->starter(), "Demo"));
        EXPECT_TRUE(app->activate("starter.open"));
        EXPECT_TRUE(spin_until([&] { return workspace() && corvane_interface_contracts_ide_iworkspace_get_is_work_view(workspace()); }, 15000));
        // The tree selects its first schema once it is read, and the object list comes to the front
        // with that schema's tables: the editors open after that.
        EXPECT_TRUE(spin_until([&] {
            auto* ws = workspace();
            auto* explorer = ws ? corvane_interface_contracts_ide_iworkspace_get_explorer(ws) : nullptr;
            if (!CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_VIEW(explorer)) return false;
            auto* schema = static_cast<const char*>(g_object_get_data(G_OBJECT(explorer), "object-schema"));
            return schema && *schema && !corvane_interface_objects_explorer_view_get_loading(CORVANE_INTERFACE_OBJECTS_EXPLORER_VIEW(explorer));
        }, 15000));
    }
    ~EditorTab() {
        app->close_toplevels();
        corvane_interface_business_connection_manager_close(corvane_interface_business_connection_manager_get_singleton());
    }
    CorvaneInterfaceContractsIdeIWorkspace* workspace() const { return corvane_interface_contracts_ide_iworkbench_get_workspace(app->bench()); }
    GObject* current() const {
        auto* ws = workspace();
        return ws ? G_OBJECT(corvane_interface_contracts_ide_iworkspace_get_worksheet(ws)) : nullptr;
    }
    // The editor once it is the current page and has read its table and made its tabs.
    Editor* editor() const {
        Editor* view = nullptr;
        EXPECT_TRUE(spin_until([&] {
            GObject* sheet = current();
            view = CORVANE_INTERFACE_OBJECTS_IS_TABLE_VIEW(sheet) ? CORVANE_INTERFACE_OBJECTS_TABLE_VIEW(sheet) : nullptr;
            return view != nullptr && !corvane_interface_objects_table_view_get_loading(view);
        }, 120000));  // a sanitized build on a shared machine reads a wide table slowly
        return view;
    }
    // Opens the editor on the existing table `name`, as the object tree's Edit does.
    Editor* edit(const std::string& name) const {
        auto* sheet = corvane_interface_contracts_ide_iworkspace_build_page(workspace(), CORVANE_INTERFACE_OBJECTS_TYPE_TABLE_VIEW,
                                                                            name.c_str(), "corvane-object-table", db.name().c_str(),
                                                                            "public", name.c_str(), "", FALSE);
        EXPECT_TRUE(sheet);
        if (sheet) g_object_unref(sheet);
        return editor();
    }
    bool dirty(Editor* view) const { return corvane_interface_objects_worksheet_get_dirty(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view)); }
};

inline GtkNotebook* book_of(Editor* view) {
    return GTK_NOTEBOOK(find_widget(GTK_WIDGET(view), [](GtkWidget* w) { return GTK_IS_NOTEBOOK(w); }));
}

// The tab titles of the editor, in order.
inline std::vector<std::string> tab_titles(Editor* view) {
    std::vector<std::string> out;
    GtkNotebook* book = book_of(view);
    for (int i = 0; i < gtk_notebook_get_n_pages(book); i++) {
        GtkWidget* tab = gtk_notebook_get_tab_label(book, gtk_notebook_get_nth_page(book, i));
        GtkWidget* label = find_widget(tab, [](GtkWidget* w) { return GTK_IS_LABEL(w); });
        out.push_back(label ? gtk_label_get_text(GTK_LABEL(label)) : "?");
    }
    return out;
}

// Waits while the editor reads its table (after opening, a load or a save) or makes its tabs.
inline void wait_loaded(Editor* view) {
    EXPECT_TRUE(spin_until([&] { return !corvane_interface_objects_table_view_get_loading(view); }, 60000));
}

// Shows tab `i` and gives back its page.
inline GtkWidget* show_tab(Editor* view, int i) {
    wait_loaded(view);
    GtkNotebook* book = book_of(view);
    gtk_notebook_set_current_page(book, i);
    spin_for(20);
    return gtk_notebook_get_nth_page(book, i);
}

inline GListModel* rows_of_page(GtkWidget* page) {
    GtkSelectionModel* model = nullptr;
    g_object_get(page, "model", &model, nullptr);
    if (model) g_object_unref(model);  // the page keeps it
    return G_LIST_MODEL(model);
}

inline Ref<GObject> row_at(GtkWidget* page, guint i) { return adopt(static_cast<GObject*>(g_list_model_get_item(rows_of_page(page), i))); }

// The cell widget of `page` that shows `property` of `row`, once the view has bound it.
inline GtkWidget* cell_of(GtkWidget* page, GObject* row, const char* property) {
    GtkWidget* found = nullptr;
    spin_until([&] {
        found = find_widget(page, [&](GtkWidget* w) {
            auto* p = ui::table_page::edited_property(w);
            return p && std::string(p) == property && g_object_get_data(G_OBJECT(w), "ListItem") == row && gtk_widget_get_mapped(w);
        });
        return found != nullptr;
    });
    EXPECT_TRUE(found) << property;
    return found;
}

// The text a cell holds: an entry, or the entry of a combo box or of a chooser of names.
inline GtkEditable* editable_of_cell(GtkWidget* cell) {
    if (CORVANE_INTERFACE_WIDGETS_IS_NAME_CHOOSER(cell)) return corvane_interface_widgets_name_chooser_get_entry(CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(cell));
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkWidget* target = GTK_IS_COMBO_BOX(cell) ? gtk_combo_box_get_child(GTK_COMBO_BOX(cell)) : cell;
    G_GNUC_END_IGNORE_DEPRECATIONS
    return GTK_EDITABLE(target);
}

// Types `text` into a cell as a user replaces its content.
inline void type_into(GtkWidget* cell, const char* text) { gtk_editable_set_text(editable_of_cell(cell), text); }

inline std::string preview_text(Editor* view) {
    wait_loaded(view);
    GtkNotebook* book = book_of(view);
    int last = gtk_notebook_get_n_pages(book) - 1;
    GtkWidget* page = show_tab(view, last);
    EXPECT_TRUE(CORVANE_INTERFACE_OBJECTS_IS_PREVIEW_PAGE(page));
    GtkWidget* code = find_widget(page, [](GtkWidget* w) { return CORVANE_INTERFACE_EDITOR_IS_CODE_VIEW(w); });
    CString text(code ? corvane_interface_editor_code_view_get_text(CORVANE_INTERFACE_EDITOR_CODE_VIEW(code)) : g_strdup(""));
    return text.get();
}

}  // namespace corvane::test
