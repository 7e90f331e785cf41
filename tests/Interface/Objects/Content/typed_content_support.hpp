// A table-content browser in a window of its own, on a table of a scratch database of the test server,
// with readers for what reached the server (its statement log, the test's own queries) and for what
// the page shows (cells, notes), and the user's steps on its grid (an edit, a save, a reload).
#pragma once

#include "tests/Interface/Objects/Query/query_view_support.hpp"

#include <fstream>
#include <memory>
#include <sstream>

#include "Brennic/Helpers/service_helper.hpp"
#include "Interface/Actions/data_grid_actions.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "Interface/DataGrid/Viewers/text_viewer.hpp"
#include "Interface/DataGrid/grid_cell.hpp"
#include "Interface/DataGrid/iformable.hpp"
#include "Interface/DataGrid/istorable.hpp"
#include "Interface/Objects/Content/content_view.hpp"
#include "Interface/Widgets/date_time_picker.hpp"

namespace corvane::test {

using Content = CorvaneInterfaceObjectsContentView;
using Row = CorvaneProvidersContractsRowModel;

inline void set_grid_settings(const char* mode) {
    auto setting = adopt(corvane_brennic_helpers_service_helper_setting());
    auto* grid = corvane_brennic_contracts_setting_user_setting_get_datagrid(setting.get());
    corvane_brennic_contracts_setting_data_grid_setting_set_submit_mode(grid, mode);
    corvane_brennic_contracts_setting_data_grid_setting_set_records_limit(grid, 1000);
}

// The statements the server logs for the sessions of one database, from the moment this is made:
// sessions opened afterwards log every statement they run.
class StatementLog {
public:
    explicit StatementLog(ScratchDb& db) : path_(pg_server().host + "/server.log") {
        db.exec("ALTER DATABASE \"" + db.name() + "\" SET log_statement = 'all'");
        std::ifstream in(path_, std::ios::binary | std::ios::ate);
        from_ = in ? std::streamoff(in.tellg()) : 0;
    }
    // The logged statements that mention `table` (a name unique to the test) and begin with one of
    // INSERT, UPDATE or DELETE.
    std::vector<std::string> writes(const std::string& table) const {
        std::ifstream in(path_, std::ios::binary);
        in.seekg(from_);
        std::vector<std::string> out;
        std::string line;
        while (std::getline(in, line)) {
            size_t at = line.find("statement: "), skip = 11;
            if (at == std::string::npos && (at = line.find("execute <unnamed>: ")) != std::string::npos) skip = 19;
            if (at == std::string::npos || line.find(table) == std::string::npos) continue;
            std::string statement = line.substr(at + skip);
            for (const char* verb : {"INSERT", "UPDATE", "DELETE"})
                if (statement.rfind(verb, 0) == 0) out.push_back(statement);
        }
        return out;
    }

private:
    std::string path_;
    std::streamoff from_ = 0;
};

inline std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

struct Typed {
    ScratchDb db{"ty"};
    std::string table = "cells_" + db.name();  // a name only this test's statements carry
    std::unique_ptr<StatementLog> log;
    Ref<Conn> conn;
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    Content* view = nullptr;
    int loads = 0;

    // `setup` names the table "%t".
    Typed(std::string setup, const char* mode) {
        for (size_t at; (at = setup.find("%t")) != std::string::npos;) setup.replace(at, 2, table);
        db.exec(setup);
        log = std::make_unique<StatementLog>(db);
        conn = open_connection(db.name());
        set_grid_settings(mode);
        view = corvane_interface_objects_content_view_new();
        gtk_window_set_default_size(window, 1200, 700);
        gtk_window_set_child(window, GTK_WIDGET(view));
        gtk_window_present(window);
        g_signal_connect(view->gridview, "notify::model", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer d) { ++*static_cast<int*>(d); }),
                         &loads);
        corvane_interface_contracts_ide_iworksheet_initialize(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(view), G_OBJECT(conn.get()),
                                                            db.name().c_str(), "public", table.c_str(), "");
        EXPECT_TRUE(spin_until([&] { return loads == 1 && shown() == rows(); }, 20000)) << "the first page";
        EXPECT_TRUE(spin_until([&] { return gtk_flow_box_get_child_at_index(view->builder->flowbox_column, 0) != nullptr; }, 20000));
    }
    ~Typed() {
        close_notes();
        g_signal_handlers_disconnect_matched(view->gridview, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &loads);
        gtk_window_destroy(window);
        spin_for(20);
        set_grid_settings("live");
    }

    CorvaneInterfaceDataGridIStorable* storable() const { return CORVANE_INTERFACE_DATA_GRID_ISTORABLE(view->gridview); }
    CorvaneProvidersContractsTableModel* model() const { return corvane_interface_data_grid_istorable_get_model(storable()); }
    guint rows() const { return model() ? g_list_model_get_n_items(G_LIST_MODEL(model())) : 0; }
    guint shown() const {
        GtkMultiSelection* selection = nullptr;
        g_object_get(view->gridview, "selection", &selection, nullptr);
        guint n = selection ? g_list_model_get_n_items(G_LIST_MODEL(selection)) : 0;
        if (selection) g_object_unref(selection);
        return n;
    }
    Ref<Row> row(guint i) const { return adopt(static_cast<Row*>(g_list_model_get_item(G_LIST_MODEL(model()), i))); }
    int version(guint i) const { return int(corvane_providers_contracts_row_model_get_version(row(i).get())); }
    bool dirty() const { return corvane_interface_data_grid_istorable_get_data_dirty(storable()); }
    bool modified() const { return corvane_interface_contracts_ide_iworksheet_get_dirty(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(view)); }
    bool toolbar_marked() const {
        return gtk_widget_has_css_class(corvane_interface_data_grid_data_grid_view_get_toolbar(view->gridview), "toolbar-box-changing");
    }
    std::string refusal() const { return str_or(corvane_interface_data_grid_data_grid_view_get_refusal(view->gridview)); }
    std::string writes() const { return joined(log->writes(table)); }

    void reload() {
        corvane_interface_data_grid_istorable_discard(storable());
        int before = loads;
        bool done = false;
        corvane_interface_objects_content_view_build_content_view(
            view, "*", "", "\"id\"", 1, 1000, [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; }, &done);
        ASSERT_TRUE(spin_until([&] { return done; }, 20000));
        ASSERT_TRUE(spin_until([&] { return loads > before && shown() == rows(); }, 20000));
    }
    bool save() {
        bool done = false;
        corvane_interface_objects_worksheet_save(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view),
                                                 [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; }, &done);
        return spin_until([&] { return done; }, 20000);
    }

    // The grid cell that shows (row, column), once the grid has made it.
    CorvaneInterfaceDataGridGridCell* cell(guint r, gint column) const {
        auto wanted = row(r);
        GtkWidget* found = nullptr;
        spin_until([&] {
            found = find_widget(GTK_WIDGET(corvane_interface_data_grid_igridable_get_grid(CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(view->gridview))),
                                [&](GtkWidget* w) {
                                    return CORVANE_INTERFACE_DATA_GRID_IS_GRID_CELL(w) && g_object_get_data(G_OBJECT(w), "COLUMN.ROW") == wanted.get() &&
                                           GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), "COLUMN.INDEX")) == column;
                                });
            return found != nullptr;
        }, 20000);
        return found ? CORVANE_INTERFACE_DATA_GRID_GRID_CELL(found) : nullptr;
    }
    std::string cell_text(guint r, gint column) const {
        auto* c = cell(r, column);
        return c ? corvane_interface_data_grid_grid_cell_get_text(c) : "<no cell>";
    }
    // An edit as the cell's editor makes one: it starts (a double click), takes `typed` (nullptr: no
    // key), and ends with Enter or Tab (`keep`) or with Escape. Returns the text the editor started with.
    std::string edit(guint r, gint column, const char* typed, bool keep = true) {
        auto* c = cell(r, column);
        if (!c) return "<no cell>";
        // The user edits a cell they see.
        spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(c)) && gtk_widget_get_width(GTK_WIDGET(c)) > 0; }, 20000);
        GtkEditableLabel* editor = corvane_interface_data_grid_grid_cell_start_editing(c);
        std::string started = gtk_editable_get_text(GTK_EDITABLE(editor));
        if (typed) gtk_editable_set_text(GTK_EDITABLE(editor), typed);
        gtk_editable_label_stop_editing(editor, keep);
        spin_for(20);
        return started;
    }

    std::vector<AdwMessageDialog*> notes() const {
        std::vector<AdwMessageDialog*> out;
        for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG))
            if (w != window) out.push_back(ADW_MESSAGE_DIALOG(w));
        return out;
    }
    std::string wait_note() const {
        spin_until([&] { return !notes().empty(); }, 10000);
        std::string out;
        for (auto* d : notes()) out += str_or(adw_message_dialog_get_heading(d)) + std::string(" | ") + str_or(adw_message_dialog_get_body(d));
        return out;
    }
    void close_notes() {
        for (auto* d : notes()) gtk_window_destroy(GTK_WINDOW(d));
        spin_for(10);
    }
    // The grid's selection: exactly the rows shown at `positions`.
    void select_only(std::initializer_list<guint> positions) const {
        GtkMultiSelection* selection = nullptr;
        g_object_get(view->gridview, "selection", &selection, nullptr);
        if (!selection) return;
        gtk_selection_model_unselect_all(GTK_SELECTION_MODEL(selection));
        for (guint p : positions) gtk_selection_model_select_item(GTK_SELECTION_MODEL(selection), p, FALSE);
        g_object_unref(selection);
    }
    // An action of the grid's "datagrid" group, as its menu item runs it.
    void run(const char* action) const {
        quillet::grid::run_data_grid_action(action, view->gridview, "public", table.c_str());
    }
    // The grid's Paste, waited for.
    bool paste() const {
        bool done = false;
        corvane_interface_data_grid_data_grid_view_rows_new_and_paste(
            view->gridview,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                Ref<Row> last = adopt(corvane_interface_data_grid_data_grid_view_rows_new_and_paste_finish(
                    CORVANE_INTERFACE_DATA_GRID_DATA_GRID_VIEW(source), result));
                *static_cast<bool*>(data) = true;
            },
            &done);
        return spin_until([&] { return done; }, 10000);
    }
    // The plain text on the clipboard, as another program reads it.
    std::string clipboard_text() const {
        std::string text;
        bool done = false;
        auto* out = new std::pair<std::string*, bool*>(&text, &done);
        gdk_clipboard_read_text_async(gtk_widget_get_clipboard(GTK_WIDGET(view)), nullptr,
                                      [](GObject* s, GAsyncResult* r, gpointer d) {
                                          std::unique_ptr<std::pair<std::string*, bool*>> o(static_cast<std::pair<std::string*, bool*>*>(d));
                                          CString value(gdk_clipboard_read_text_finish(GDK_CLIPBOARD(s), r, nullptr));
                                          *o->first = str_or(value.get());
                                          *o->second = true;
                                      },
                                      out);
        spin_until([&] { return done; }, 10000);
        return text;
    }

    // The note shown beside a refused cell, when one shows.
    std::string note_beside_cell() const {
        GtkWidget* label = find_widget(GTK_WIDGET(view->gridview), [](GtkWidget* w) {
            return GTK_IS_LABEL(w) && gtk_widget_has_css_class(w, "error") && gtk_widget_get_mapped(w);
        });
        return label ? gtk_label_get_text(GTK_LABEL(label)) : "";
    }
};

// The record form and the cell viewer of a page, as the user reaches them.
inline GtkWidget* toggle_of(Typed& f, const char* tooltip) {
    return find_widget(GTK_WIDGET(f.view->gridview), [tooltip](GtkWidget* w) {
        return GTK_IS_TOGGLE_BUTTON(w) && g_strcmp0(gtk_widget_get_tooltip_text(w), tooltip) == 0;
    });
}
inline void show_form(Typed& f) {
    GtkWidget* toggle = toggle_of(f, "Show data as form");
    ASSERT_TRUE(toggle);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(toggle), TRUE);
    ASSERT_TRUE(spin_until([&] { return corvane_interface_data_grid_iformable_get_form_ready(CORVANE_INTERFACE_DATA_GRID_IFORMABLE(f.view->gridview)); }));
}
// The form's field of `column`, once it is on screen.
inline GtkWidget* field(Typed& f, gint column) {
    GeeArrayList* elements = corvane_interface_data_grid_iformable_get_elements(CORVANE_INTERFACE_DATA_GRID_IFORMABLE(f.view->gridview));
    GtkWidget* found = nullptr;
    for (gint i = 0; elements && i < gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(elements)); i++) {
        auto row = adopt(static_cast<GtkWidget*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(elements), i)));
        if (GPOINTER_TO_INT(g_object_get_data(G_OBJECT(row.get()), "COLUMN.INDEX")) == column) found = row.get();
    }
    if (found) spin_until([&] { return gtk_widget_get_mapped(found) && gtk_widget_get_width(found) > 0; });
    return found;
}
inline std::string field_text(GtkWidget* row) { return row ? gtk_editable_get_text(GTK_EDITABLE(row)) : "<no field>"; }
// Whether an entry field shows its value in the grid's style for NULL.
inline bool null_styled(GtkWidget* row) {
    GtkEditable* text = gtk_editable_get_delegate(GTK_EDITABLE(row));
    return text && gtk_widget_has_css_class(GTK_WIDGET(text), "datagrid-dbnull");
}
// The pencil an entry field shows while it is not being edited.
inline GtkWidget* pencil_of(GtkWidget* row) {
    return find_widget(row, [](GtkWidget* w) {
        return GTK_IS_IMAGE(w) && gtk_widget_get_mapped(w) && g_strcmp0(gtk_image_get_icon_name(GTK_IMAGE(w)), "document-edit-symbolic") == 0;
    });
}
inline CorvaneInterfaceDataGridTextViewer* show_text_viewer(Typed& f) {
    GtkWidget* toggle = toggle_of(f, "View data as text");
    EXPECT_TRUE(toggle);
    if (toggle) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(toggle), TRUE);
    GtkWidget* viewer = nullptr;
    spin_until([&] {
        viewer = find_widget(GTK_WIDGET(f.view->gridview), [](GtkWidget* w) { return CORVANE_INTERFACE_DATA_GRID_IS_TEXT_VIEWER(w) && gtk_widget_get_mapped(w); });
        return viewer != nullptr;
    });
    return viewer ? CORVANE_INTERFACE_DATA_GRID_TEXT_VIEWER(viewer) : nullptr;
}
inline std::string viewer_text(CorvaneInterfaceDataGridTextViewer* viewer) {
    CString text(viewer ? corvane_interface_data_grid_text_viewer_get_text(viewer) : g_strdup("<no viewer>"));
    return text.get();
}
inline GtkTextBuffer* viewer_buffer(CorvaneInterfaceDataGridTextViewer* viewer) {
    GtkWidget* view = find_widget(GTK_WIDGET(viewer), [](GtkWidget* w) { return GTK_IS_TEXT_VIEW(w); });
    return view ? gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)) : nullptr;
}
// Text typed into the viewer at its end, as keystrokes insert it.
inline void type_into(CorvaneInterfaceDataGridTextViewer* viewer, const char* text) {
    GtkTextBuffer* buffer = viewer_buffer(viewer);
    ASSERT_TRUE(buffer);
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(buffer, &end);
    gtk_text_buffer_place_cursor(buffer, &end);
    gtk_text_buffer_begin_user_action(buffer);
    gtk_text_buffer_insert_interactive_at_cursor(buffer, text, -1, TRUE);
    gtk_text_buffer_end_user_action(buffer);
    spin_for(20);
}
// Whether a cell of the grid is being edited.
inline bool a_cell_edits(Typed& f) {
    return find_widget(GTK_WIDGET(f.view->gridview), [](GtkWidget* w) {
               return GTK_IS_EDITABLE_LABEL(w) && gtk_editable_label_get_editing(GTK_EDITABLE_LABEL(w));
           }) != nullptr;
}
}  // namespace corvane::test
