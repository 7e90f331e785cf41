// A table page of the table designer in a window of its own, over a table of a scratch database of
// the test server filled from the catalogue, with readers for its cells.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <string>
#include <vector>

#include "Brennic/Contracts/Database/iadaptable.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Common/ref.hpp"
#include "Interface/Objects/Table/PostgreSQL/table_page_frame.hpp"
#include "Interface/Objects/work_page.hpp"
#include "tests/Interface/Objects/Query/query_view_support.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/test_support.hpp"

namespace corvane::test {

using MetaTable = CorvaneBrennicMetaModelMetaTable;

inline Ref<MetaTable> catalog_table(Conn* conn, const std::string& database, const std::string& name) {
    auto table = adopt(corvane_brennic_meta_model_meta_table_new_with_names(database.c_str(), "public", name.c_str()));
    auto adapter = adopt(corvane_brennic_contracts_database_iconnection_adapter(conn));
    Error error;
    EXPECT_TRUE(corvane_brennic_contracts_database_iadaptable_fill_meta_table(adapter.get(), table.get(), TRUE, error.out()))
        << (error ? error->message : "");
    return table;
}

struct PageFixture {
    ScratchDb db{"tp"};
    Ref<Conn> conn = open_connection(db.name());
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    CorvaneInterfaceObjectsWorkPage* page = nullptr;
    int changes = 0;

    // Shows `widget` (a new page) in the window and initializes it; waits for the initialization.
    void show(CorvaneInterfaceObjectsWorkPage* widget) {
        page = widget;
        gtk_window_set_default_size(window, 1100, 500);
        gtk_window_set_child(window, GTK_WIDGET(page));
        gtk_window_present(window);
        g_signal_connect(page, "changed", G_CALLBACK(+[](CorvaneInterfaceObjectsWorkPage*, gpointer d) { ++*static_cast<int*>(d); }),
                         &changes);
        bool done = false;
        corvane_interface_objects_work_page_initialize(page, conn.get(), db.name().c_str(), "public",
            [](GObject* source, GAsyncResult* result, gpointer d) {
                corvane_interface_objects_work_page_initialize_finish(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(source), result);
                *static_cast<bool*>(d) = true;
            }, &done);
        EXPECT_TRUE(spin_until([&] { return done; }, 30000));
    }
    ~PageFixture() {
        for (GtkWindow* w : others()) gtk_window_destroy(w);
        if (page) g_signal_handlers_disconnect_matched(page, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &changes);
        gtk_window_destroy(window);
        spin_for(10);
    }
    // Every other toplevel shown now (dialogs the page opened).
    std::vector<GtkWindow*> others() const {
        std::vector<GtkWindow*> out;
        for (GtkWindow* w : visible_windows(GTK_TYPE_WINDOW))
            if (w != window) out.push_back(w);
        return out;
    }
    bool dirty() const { return corvane_interface_objects_work_page_get_dirty(page); }

    // The cell widget that shows `property` of `row` (after the view has bound it).
    GtkWidget* cell(GObject* row, const char* property) const {
        GtkWidget* found = nullptr;
        spin_until([&] {
            found = find_widget(GTK_WIDGET(page), [&](GtkWidget* w) {
                auto* p = ui::table_page::edited_property(w);
                return p && std::string(p) == property && g_object_get_data(G_OBJECT(w), "ListItem") == row &&
                       gtk_widget_get_mapped(w);
            });
            return found != nullptr;
        });
        return found;
    }
};

}  // namespace corvane::test
