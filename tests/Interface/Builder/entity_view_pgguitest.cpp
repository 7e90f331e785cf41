// The entity view against the test server: schemas with their tables and views, and what a drag
// of the chosen rows carries.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Brennic/Meta/meta_schema.hpp"
#include "Interface/Builder/entity_view.hpp"
#include "tests/Interface/Builder/clause_views_support.hpp"
#include "tests/Interface/Objects/Query/query_view_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using Entities = CorvaneInterfaceBuilderEntityView;

const char* kSetup[] = {
    "CREATE TABLE public.customers (id integer PRIMARY KEY, name text)",
    "CREATE TABLE public.orders (id integer PRIMARY KEY, customer_id integer REFERENCES public.customers, total numeric)",
    "CREATE VIEW public.order_totals AS SELECT customer_id, sum(total) AS total FROM public.orders GROUP BY customer_id",
    "CREATE SCHEMA \"Sales\"",
    "CREATE TABLE \"Sales\".\"Big Orders\" (id integer)",
};

GtkMultiSelection* selection_of(Entities* view) {
    return GTK_MULTI_SELECTION(gtk_widget_get_template_child(GTK_WIDGET(view), CORVANE_INTERFACE_BUILDER_TYPE_ENTITY_VIEW, "selection"));
}

std::string name_at(Entities* view, guint position, std::string* parent = nullptr) {
    auto row = adopt(GTK_TREE_LIST_ROW(g_list_model_get_item(G_LIST_MODEL(selection_of(view)), position)));
    auto item = adopt(G_OBJECT(gtk_tree_list_row_get_item(row.get())));
    if (parent) {
        auto up = adopt(gtk_tree_list_row_get_parent(row.get()));
        *parent = up ? name_at(view, gtk_tree_list_row_get_position(up.get())) : "";
    }
    return corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(item.get()));
}

// The position of `name` under `parent` ("" for a schema row); waits for it to be read.
guint find(Entities* view, const std::string& parent, const std::string& name) {
    guint found = GTK_INVALID_LIST_POSITION;
    spin_until([&] {
        GListModel* list = G_LIST_MODEL(selection_of(view));
        for (guint i = 0; i < g_list_model_get_n_items(list); i++) {
            std::string up;
            if (name_at(view, i, &up) == name && up == parent) {
                found = i;
                return true;
            }
        }
        return false;
    }, 15000);
    return found;
}

// What a drag started now would carry; "" with no content (no drag).
std::string dragged(Entities* view, bool* started = nullptr) {
    auto* list = GTK_WIDGET(gtk_widget_get_template_child(GTK_WIDGET(view), CORVANE_INTERFACE_BUILDER_TYPE_ENTITY_VIEW, "entities"));
    GtkDragSource* source = nullptr;
    GListModel* controllers = gtk_widget_observe_controllers(list);
    for (guint i = 0; i < g_list_model_get_n_items(controllers) && !source; i++) {
        auto c = adopt(G_OBJECT(g_list_model_get_item(controllers, i)));
        if (GTK_IS_DRAG_SOURCE(c.get())) source = GTK_DRAG_SOURCE(c.get());
    }
    g_object_unref(controllers);
    EXPECT_TRUE(source);
    if (!source) return "";
    GdkContentProvider* content = nullptr;
    g_signal_emit_by_name(source, "prepare", 5.0, 5.0, &content);
    if (started) *started = content != nullptr;
    if (!content) return "";
    GValue value = G_VALUE_INIT;
    g_value_init(&value, G_TYPE_STRING);
    Error error;
    EXPECT_TRUE(gdk_content_provider_get_value(content, &value, error.out()));
    std::string text = str_or(g_value_get_string(&value));
    g_value_unset(&value);
    g_object_unref(content);
    return text;
}

struct EntityView : ::testing::Test {
    ScratchDb db{"ev"};
    Ref<Conn> conn;
    void SetUp() override {
        for (const char* sql : kSetup) db.exec(sql);
        conn = open_connection(db.name());
    }
    void TearDown() override {
        if (conn) corvane_brennic_contracts_database_iconnection_close(conn.get());
    }
};

TEST_F(EntityView, DragsTheChosenTablesAndViewsAsQualifiedNames) {
    auto* view = corvane_interface_builder_entity_view_new();
    ViewWindow shown(view);
    corvane_interface_builder_entity_view_initialize(view, conn.get());
    // Each schema's objects are read on their own, and "Sales" comes before "public": the rows of
    // "public" move down once those of "Sales" are in. Both are waited for before any position is
    // taken.
    ASSERT_NE(find(view, "Sales", "Big Orders"), GTK_INVALID_LIST_POSITION);
    ASSERT_NE(find(view, "public", "order_totals"), GTK_INVALID_LIST_POSITION);
    guint orders = find(view, "public", "orders");
    guint totals = find(view, "public", "order_totals");
    guint sales = find(view, "", "Sales");
    guint big = find(view, "Sales", "Big Orders");
    guint pub = find(view, "", "public");
    ASSERT_NE(orders, GTK_INVALID_LIST_POSITION);
    ASSERT_NE(totals, GTK_INVALID_LIST_POSITION);
    ASSERT_NE(big, GTK_INVALID_LIST_POSITION);
    // Tables before views, no columns, and none of the server's own hidden schemas.
    EXPECT_EQ(name_at(view, pub + 1), "customers");
    EXPECT_EQ(name_at(view, pub + 2), "orders");
    EXPECT_EQ(name_at(view, pub + 3), "order_totals");
    std::vector<std::string> schemas;
    for (guint i = 0; i < g_list_model_get_n_items(G_LIST_MODEL(selection_of(view))); i++) {
        std::string up;
        std::string name = name_at(view, i, &up);
        if (up.empty()) schemas.push_back(name);
    }
    EXPECT_EQ(schemas, (std::vector<std::string>{"Sales", "public", "information_schema", "pg_catalog"}));

    auto* selection = GTK_SELECTION_MODEL(selection_of(view));
    // Nothing chosen: no drag.
    bool started = true;
    EXPECT_EQ(dragged(view, &started), "");
    EXPECT_FALSE(started);
    // The tree's order, whatever order the rows were chosen in; a schema row among them is left out.
    gtk_selection_model_select_item(selection, totals, FALSE);
    gtk_selection_model_select_item(selection, orders, FALSE);
    gtk_selection_model_select_item(selection, pub, FALSE);
    EXPECT_EQ(dragged(view), "public.orders,public.order_totals");
    // A name that would not read back bare is quoted.
    gtk_selection_model_select_item(selection, big, TRUE);
    EXPECT_EQ(dragged(view), "\"Sales\".\"Big Orders\"");
    // Schemas only: no drag.
    gtk_selection_model_select_item(selection, sales, TRUE);
    gtk_selection_model_select_item(selection, pub, FALSE);
    started = true;
    EXPECT_EQ(dragged(view, &started), "");
    EXPECT_FALSE(started);
}

TEST_F(EntityView, ItsChildIsTheTemplatesScrolledWindow) {
    auto* view = corvane_interface_builder_entity_view_new();
    g_object_ref_sink(view);
    GtkWidget* child = corvane_interface_builder_entity_view_get_child(view);
    ASSERT_TRUE(GTK_IS_SCROLLED_WINDOW(child));
    EXPECT_EQ(gtk_widget_get_parent(child), GTK_WIDGET(view));
    // Setting the property only keeps the widget.
    GtkWidget* label = g_object_ref_sink(gtk_label_new("x"));
    g_object_set(view, "child", label, nullptr);
    EXPECT_EQ(corvane_interface_builder_entity_view_get_child(view), label);
    EXPECT_EQ(gtk_widget_get_parent(label), nullptr);
    EXPECT_EQ(gtk_widget_get_parent(child), GTK_WIDGET(view));
    g_object_unref(view);
    g_object_unref(label);
}

}  // namespace
