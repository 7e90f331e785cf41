// "Import from database" against the test server: the profiles, the one database, the schema tree
// without the server's temporary and TOAST schemas, the switches down and up the tree, Cancel,
// another database, the chosen data set, "diagram.import" placing the chosen tables and views, and
// the relationships drawn between them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Brennic/Meta/meta_schema.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Brennic/Meta/meta_view.hpp"
#include "Interface/Business/connection_manager.hpp"
#include "Interface/Business/connection_manager_probe.hpp"
#include "Interface/Contracts/iworksheet.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Dialogs/entity_dialog.hpp"
#include "Interface/Objects/Model/Nodes/table.hpp"
#include "Interface/Objects/Model/Nodes/view.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "Interface/Objects/Model/Inspectors/diagram_inspector.hpp"
#include "Interface/Objects/Model/inspector.hpp"
#include "Interface/Objects/Model/model_view.hpp"
#include "Interface/Objects/Model/relationships.hpp"
#include "Interface/Shell/workspace.hpp"
#include "tests/Interface/Objects/Model/model_test_support.hpp"
#include "tests/Interface/Widgets/widget_test_support.hpp"
#include "tests/Interface/Starter/starter_support.hpp"
#include "tests/support/pg_support.hpp"

using namespace corvane;
using namespace corvane::test;
using Dialog = CorvaneInterfaceDialogsEntityDialog;

namespace {

Ref<Server> profile_for(const char* title, const std::string& database) {
    auto s = make_server(title);
    corvane_providers_contracts_server_set_host(s.get(), "127.0.0.1");
    corvane_providers_contracts_server_set_port(s.get(), guint16(pg_server().port));
    corvane_providers_contracts_server_set_username(s.get(), "postgres");
    corvane_providers_contracts_server_set_initial(s.get(), database.c_str());
    return s;
}

// A database with two schemas of tables and a view, and one schema the dialog leaves out.
struct Shop {
    ScratchDb db{"model"};
    Shop() {
        db.exec("CREATE SCHEMA shop");
        db.exec("CREATE TABLE shop.customers (id int PRIMARY KEY, name text NOT NULL)");
        db.exec("CREATE TABLE shop.orders (id int PRIMARY KEY, customer int REFERENCES shop.customers (id), total numeric(10, 2))");
        db.exec("CREATE VIEW shop.big_orders AS SELECT id, total FROM shop.orders WHERE total > 100");
        db.exec("CREATE TABLE public.notes (body text)");
        // Schemas of the user's whose names merely hold "temp" or "toast"; and, through a temporary
        // table of the test's own session, the server's pg_temp_N and pg_toast_temp_N.
        db.exec("CREATE SCHEMA stage_temp");
        db.exec("CREATE SCHEMA templates");
        db.exec("CREATE TABLE templates.toaster (id int)");
        db.exec("CREATE TEMP TABLE scratch_rows (id int, body text)");
    }
};

template <typename T> T* child(Dialog* d, const char* id) {
    return reinterpret_cast<T*>(gtk_widget_get_template_child(GTK_WIDGET(d), CORVANE_INTERFACE_DIALOGS_TYPE_ENTITY_DIALOG, id));
}
GListModel* rows_model(Dialog* d) {
    auto* view = child<GtkColumnView>(d, "entities");
    GtkSelectionModel* model = gtk_column_view_get_model(view);
    GListModel* inner = gtk_single_selection_get_model(GTK_SINGLE_SELECTION(model));
    return inner;
}
int row_count(Dialog* d) {
    GListModel* m = rows_model(d);
    return m ? int(g_list_model_get_n_items(m)) : 0;
}
Ref<GtkTreeListRow> row_at(Dialog* d, int i) { return adopt(GTK_TREE_LIST_ROW(g_list_model_get_item(rows_model(d), i))); }
std::string name_at(Dialog* d, int i) {
    auto item = adopt(G_OBJECT(gtk_tree_list_row_get_item(row_at(d, i).get())));
    return corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(item.get()));
}
int find_row(Dialog* d, const std::string& name) {
    for (int i = 0; i < row_count(d); i++)
        if (name_at(d, i) == name) return i;
    return -1;
}
std::vector<std::string> names(Dialog* d) {
    std::vector<std::string> out;
    for (int i = 0; i < row_count(d); i++) out.push_back(name_at(d, i));
    return out;
}
bool selected_mark(Dialog* d, const std::string& name) {
    int i = find_row(d, name);
    EXPECT_GE(i, 0) << name;
    if (i < 0) return false;
    auto item = adopt(G_OBJECT(gtk_tree_list_row_get_item(row_at(d, i).get())));
    return GPOINTER_TO_INT(g_object_get_data(item.get(), "SELECTION")) != 0;
}
void expand(Dialog* d, const std::string& name) {
    int i = find_row(d, name);
    ASSERT_GE(i, 0) << name;
    gtk_tree_list_row_set_expanded(row_at(d, i).get(), TRUE);
    spin_for(50);
}

// The switch shown for the row named `name`.
GtkSwitch* switch_in(GtkWidget* widget, gpointer item) {
    if (GTK_IS_SWITCH(widget)) {
        auto* row = static_cast<GtkTreeListRow*>(g_object_get_data(G_OBJECT(widget), "ListItem"));
        if (row) {
            auto shown = adopt(G_OBJECT(gtk_tree_list_row_get_item(row)));
            if (shown.get() == item) return GTK_SWITCH(widget);
        }
    }
    for (GtkWidget* c = gtk_widget_get_first_child(widget); c; c = gtk_widget_get_next_sibling(c))
        if (GtkSwitch* s = switch_in(c, item)) return s;
    return nullptr;
}
void toggle(Dialog* d, const std::string& name, bool on) {
    int i = find_row(d, name);
    ASSERT_GE(i, 0) << name;
    auto item = adopt(G_OBJECT(gtk_tree_list_row_get_item(row_at(d, i).get())));
    auto mark = [&] { return GPOINTER_TO_INT(g_object_get_data(item.get(), "SELECTION")) != 0; };
    // The switch of the row, once it shows the row's mark (the rows are rebound after a change).
    GtkSwitch* s = nullptr;
    ASSERT_TRUE(spin_until([&] {
        s = switch_in(GTK_WIDGET(d), item.get());
        return s && bool(gtk_switch_get_active(s)) == mark();
    })) << name;
    gtk_switch_set_active(s, on);
    EXPECT_TRUE(spin_until([&] { return mark() == on; })) << name;
    spin_for(30);
}

Dialog* open_dialog() {
    auto* d = corvane_interface_dialogs_entity_dialog_new();
    gtk_window_present(GTK_WINDOW(d));
    EXPECT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(d)); }));
    return d;
}

void choose(Dialog* d, Server* profile) {
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(child<GtkComboBoxText>(d, "combo_connections")),
                                corvane_providers_contracts_server_get_uuid(profile));
    spin_for(50);
}

void close_connections() {
    corvane_interface_business_connection_manager_close(corvane_interface_business_connection_manager_get_singleton());
}

// Opens the profile `title` from the start page; the workspace once its tab has finished opening
// (its object list is there), or none.
CorvaneInterfaceContractsIdeIWorkspace* open_tab(Activated& a, const char* title) {
    CorvaneInterfaceContractsIdeIWorkspace* ws = nullptr;
    if (!select_row(a.starter(), title) || !a.activate("starter.open")) return nullptr;
    if (!spin_until([&] { return (ws = corvane_interface_contracts_ide_iworkbench_get_workspace(a.bench())) != nullptr; }, 10000)) return nullptr;
    if (!spin_until([&] { return corvane_interface_contracts_ide_iworkspace_get_explorer(ws) != nullptr; }, 10000)) return nullptr;
    spin_for(200);
    return ws;
}

// A new, empty model page of `ws` (the workspace keeps it).
CorvaneInterfaceObjectsModelView* new_model_page(CorvaneInterfaceContractsIdeIWorkspace* ws) {
    auto* sheet = corvane_interface_contracts_ide_iworkspace_build_page(ws, CORVANE_INTERFACE_OBJECTS_TYPE_MODEL_VIEW, "Model",
                                                                       "corvane-file-model", "", "", "", "", FALSE);
    if (!sheet) return nullptr;
    g_object_unref(sheet);
    return CORVANE_INTERFACE_OBJECTS_MODEL_VIEW(sheet);
}

// The entity dialog that the model's Import command opens, or none.
Dialog* open_import(Activated& a) {
    GtkWindow* found = nullptr;
    if (!a.activate("diagram.import")) return nullptr;
    spin_until([&] { return (found = a.find_dialog([](GtkWindow* w) { return CORVANE_INTERFACE_DIALOGS_IS_ENTITY_DIALOG(w); })) != nullptr; });
    return found ? CORVANE_INTERFACE_DIALOGS_ENTITY_DIALOG(found) : nullptr;
}

}  // namespace

TEST(EntityDialog, ListsTheSchemasOfTheOneDatabaseAndSpreadsTheSwitches) {
    business::set_collect_delay(60000);
    Shop shop;
    auto profile = profile_for("Model shop", shop.db.name());
    Activated a([&](Setting* tree) { add(corvane_providers_contracts_server_setting_get_servers(tree), profile.get()); });

    // Freshly opened: the profile offered, nothing chosen, nothing listed; OK still answers.
    Dialog* fresh = open_dialog();
    auto* combo = child<GtkComboBoxText>(fresh, "combo_connections");
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(combo)), -1);
    EXPECT_EQ(g_list_model_get_n_items(G_LIST_MODEL(child<GtkStringList>(fresh, "list_databases"))), 0u);
    EXPECT_EQ(row_count(fresh), 0);
    int responses = 0;
    int schemas_seen = -1;
    g_signal_connect(fresh, "response", G_CALLBACK(+[](Dialog* d, gpointer data) {
        auto* seen = static_cast<int*>(data);
        auto set = adopt(corvane_interface_dialogs_entity_dialog_get_dataset(d, nullptr));
        *seen = set ? gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_database_get_schemas(set.get()))) : -2;
    }), &schemas_seen);
    g_signal_emit_by_name(child<GtkButton>(fresh, "btn_ok"), "clicked");
    EXPECT_EQ(schemas_seen, 0);
    spin_for(20);

    Dialog* d = open_dialog();
    g_signal_connect(d, "response", G_CALLBACK(+[](Dialog*, gpointer n) { ++*static_cast<int*>(n); }), &responses);
    choose(d, profile.get());
    GtkStringList* databases = child<GtkStringList>(d, "list_databases");
    ASSERT_EQ(g_list_model_get_n_items(G_LIST_MODEL(databases)), 1u);
    EXPECT_STREQ(gtk_string_list_get_string(databases, 0), shop.db.name().c_str());
    EXPECT_EQ(gtk_drop_down_get_selected(child<GtkDropDown>(d, "combo_databases")), 0u);
    // The user's schemas are listed, those whose names only hold "temp" included; the server's
    // own temporary and TOAST schemas are not.
    auto listed = names(d);
    for (const char* mine : {"shop", "public", "stage_temp", "templates"})
        EXPECT_NE(std::find(listed.begin(), listed.end(), mine), listed.end()) << mine;
    ASSERT_NE(shop.db.exec("SELECT count(*) FROM pg_namespace WHERE nspname LIKE 'pg_temp_%'"), "0");
    for (const auto& n : listed) {
        EXPECT_FALSE(g_str_has_prefix(n.c_str(), "pg_temp")) << n;
        EXPECT_FALSE(g_str_has_prefix(n.c_str(), "pg_toast")) << n;
    }

    // The schema's switch spreads to its tables and views; a table turned off turns its schema
    // off and leaves the others on; turned on again it does not turn the schema on.
    expand(d, "shop");
    EXPECT_FALSE(selected_mark(d, "customers"));
    toggle(d, "shop", true);
    for (const char* n : {"shop", "customers", "orders", "big_orders"}) EXPECT_TRUE(selected_mark(d, n)) << n;
    toggle(d, "customers", false);
    EXPECT_FALSE(selected_mark(d, "shop"));
    EXPECT_FALSE(selected_mark(d, "customers"));
    EXPECT_TRUE(selected_mark(d, "orders"));
    EXPECT_TRUE(selected_mark(d, "big_orders"));
    toggle(d, "customers", true);
    EXPECT_FALSE(selected_mark(d, "shop"));
    EXPECT_TRUE(selected_mark(d, "customers"));

    // The data set: every listed schema, only the chosen tables and views, each filled in full.
    toggle(d, "customers", false);
    Error error;
    auto set = adopt(corvane_interface_dialogs_entity_dialog_get_dataset(d, error.out()));
    ASSERT_TRUE(set) << (error ? error->message : "");
    GeeArrayList* schemas = corvane_brennic_meta_model_meta_database_get_schemas(set.get());
    Ref<CorvaneBrennicMetaModelMetaSchema> shop_schema;
    for (int i = 0; i < gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(schemas)); i++) {
        auto s = adopt(static_cast<CorvaneBrennicMetaModelMetaSchema*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(schemas), i)));
        if (std::string("shop") == corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(s.get())))
            shop_schema = s;
    }
    ASSERT_TRUE(shop_schema);
    GeeArrayList* tables = corvane_brennic_meta_model_meta_schema_get_tables(shop_schema.get());
    ASSERT_EQ(gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(tables)), 1);
    auto orders = adopt(static_cast<CorvaneBrennicMetaModelMetaTable*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(tables), 0)));
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(orders.get())), "orders");
    EXPECT_EQ(gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_table_get_columns(orders.get()))), 3);
    EXPECT_EQ(gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_schema_get_views(shop_schema.get()))), 1);

    // Another database drops the choices made so far.
    gtk_string_list_append(databases, "postgres");
    gtk_drop_down_set_selected(child<GtkDropDown>(d, "combo_databases"), 1);
    spin_for(50);
    gtk_drop_down_set_selected(child<GtkDropDown>(d, "combo_databases"), 0);
    spin_for(50);
    expand(d, "shop");
    EXPECT_FALSE(selected_mark(d, "orders"));

    // Cancel closes without a response.
    g_signal_emit_by_name(child<GtkButton>(d, "btn_cancel"), "clicked");
    spin_for(20);
    EXPECT_EQ(responses, 0);
    close_connections();
}

TEST(EntityDialog, AFailedOpenLeavesNothingToChoose) {
    business::set_collect_delay(60000);
    Shop shop;
    auto good = profile_for("Model good", shop.db.name());
    auto bad = profile_for("Model bad", "no_such_database_here");
    Activated a([&](Setting* tree) {
        add(corvane_providers_contracts_server_setting_get_servers(tree), good.get());
        add(corvane_providers_contracts_server_setting_get_servers(tree), bad.get());
    });
    Dialog* d = open_dialog();
    choose(d, good.get());
    ASSERT_GT(row_count(d), 0);
    choose(d, bad.get());
    EXPECT_TRUE(spin_until([&] { return !a.notes().empty(); }));
    EXPECT_EQ(row_count(d), 0);
    EXPECT_EQ(g_list_model_get_n_items(G_LIST_MODEL(child<GtkStringList>(d, "list_databases"))), 0u);
    Error error;
    auto set = adopt(corvane_interface_dialogs_entity_dialog_get_dataset(d, error.out()));
    ASSERT_TRUE(set);
    EXPECT_EQ(gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_database_get_schemas(set.get()))), 0);
    gtk_window_destroy(GTK_WINDOW(d));  // its note goes with it
    spin_for(20);
    a.close_toplevels();
    close_connections();
}

TEST(DiagramImport, TheChosenTablesAndViewsBecomeEntitiesWithTheirColumns) {
    business::set_collect_delay(60000);
    Shop shop;
    auto profile = profile_for("Model import", shop.db.name());
    Activated a([&](Setting* tree) { add(corvane_providers_contracts_server_setting_get_servers(tree), profile.get()); });
    auto* ws = open_tab(a, "Model import");
    ASSERT_TRUE(ws);
    auto* view = new_model_page(ws);
    ASSERT_TRUE(view);
    spin_for(50);

    auto* d = open_import(a);
    ASSERT_TRUE(d);
    choose(d, profile.get());
    expand(d, "shop");
    toggle(d, "shop", true);
    toggle(d, "customers", false);
    // The object tree may have brought its object list forward meanwhile: the model page is put in
    // front again, and OK follows at once.
    corvane_interface_contracts_ide_iworkspace_show_worksheet(ws, CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(view));
    ASSERT_EQ(G_OBJECT(corvane_interface_contracts_ide_iworkspace_get_worksheet(ws)), G_OBJECT(view));
    g_signal_emit_by_name(child<GtkButton>(d, "btn_ok"), "clicked");
    // The chosen tables are read and laid out off the main thread.
    ASSERT_TRUE(imported(view->diagram));

    GeeArrayList* nodes = corvane_interface_model_diagram_get_nodes(view->diagram);
    ASSERT_EQ(model::node_count(nodes), 2);
    CorvaneInterfaceModelNode* table = model::node_at(nodes, 0);
    CorvaneInterfaceModelNode* v = model::node_at(nodes, 1);
    ASSERT_TRUE(CORVANE_INTERFACE_MODEL_IS_TABLE(table));
    ASSERT_TRUE(CORVANE_INTERFACE_MODEL_IS_VIEW(v));
    EXPECT_STREQ(corvane_interface_model_node_get_name(table), "orders");
    EXPECT_STREQ(corvane_interface_model_node_get_name(v), "big_orders");
    EXPECT_DOUBLE_EQ(corvane_interface_model_node_get_left(table), 50);
    EXPECT_DOUBLE_EQ(corvane_interface_model_node_get_top(table), 50);
    auto* meta = corvane_interface_model_table_get_meta(CORVANE_INTERFACE_MODEL_TABLE(table));
    ASSERT_TRUE(meta);
    EXPECT_EQ(gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_table_get_columns(meta))), 3);
    EXPECT_TRUE(panel_widget_get_modified(PANEL_WIDGET(view)));
    a.close_toplevels();
    close_connections();
}

namespace {

std::string meta_name(CorvaneInterfaceModelNode* node) {
    CorvaneBrennicMetaModelMetaObject* meta = nullptr;
    if (CORVANE_INTERFACE_MODEL_IS_TABLE(node))
        meta = CORVANE_BRENNIC_META_MODEL_META_OBJECT(corvane_interface_model_table_get_meta(CORVANE_INTERFACE_MODEL_TABLE(node)));
    else if (CORVANE_INTERFACE_MODEL_IS_VIEW(node))
        meta = CORVANE_BRENNIC_META_MODEL_META_OBJECT(corvane_interface_model_view_get_meta(CORVANE_INTERFACE_MODEL_VIEW(node)));
    if (!meta) return "?";
    return std::string(corvane_brennic_meta_model_meta_object_get_schema(meta)) + "." +
           corvane_brennic_meta_model_meta_object_get_name(meta);
}

// The relationships a diagram draws, as "from -> to" (with " (view)" for a view's).
std::set<std::string> drawn_links(CorvaneInterfaceModelDiagram* diagram, bool views) {
    std::set<std::string> out;
    for (const auto& r : model::relationships(corvane_interface_model_diagram_get_nodes(diagram), views))
        out.insert(meta_name(r.from) + " -> " + meta_name(r.to) + (r.view ? " (view)" : ""));
    return out;
}

CorvaneInterfaceModelNode* entity_named(CorvaneInterfaceModelDiagram* diagram, const std::string& name) {
    GeeArrayList* nodes = corvane_interface_model_diagram_get_nodes(diagram);
    for (int i = 0; i < model::node_count(nodes); i++)
        if (meta_name(model::node_at(nodes, i)) == name) return model::node_at(nodes, i);
    return nullptr;
}

// Whether the canvas shows a line near the middle of the gap between two entities side by side
// (pixels of the relationship colour, darker than the sheet and its grid).
bool line_between(CorvaneInterfaceModelDiagram* diagram, CorvaneInterfaceModelNode* a, CorvaneInterfaceModelNode* b) {
    auto* canvas = GTK_WIDGET(corvane_interface_model_diagram_get_canvas(diagram));
    auto texture = render_widget(canvas);
    if (!texture) return false;
    const auto pixels = pixels_of(texture.get());
    const int width = gdk_texture_get_width(texture.get()), height = gdk_texture_get_height(texture.get());
    const double ax = corvane_interface_model_node_get_left(a) + corvane_interface_model_node_get_width(a) / 2;
    const double ay = corvane_interface_model_node_get_top(a) + corvane_interface_model_node_get_height(a) / 2;
    const double bx = corvane_interface_model_node_get_left(b) + corvane_interface_model_node_get_width(b) / 2;
    const double by = corvane_interface_model_node_get_top(b) + corvane_interface_model_node_get_height(b) / 2;
    // Halfway between the facing edges of the two boxes.
    const double left_edge = std::min(ax, bx) == ax ? corvane_interface_model_node_get_left(a) + corvane_interface_model_node_get_width(a)
                                                    : corvane_interface_model_node_get_left(b) + corvane_interface_model_node_get_width(b);
    const double right_edge = std::min(ax, bx) == ax ? corvane_interface_model_node_get_left(b) : corvane_interface_model_node_get_left(a);
    const int mx = int((left_edge + right_edge) / 2);
    const double t = (mx - ax) / (bx - ax);
    const int my = int(ay + t * (by - ay));
    for (int y = my - 4; y <= my + 4; y++)
        for (int x = mx - 4; x <= mx + 4; x++) {
            if (x < 0 || y < 0 || x >= width || y >= height) continue;
            const auto& p = pixels[size_t(y) * width + x];
            if (p.r < 150 && p.g < 150 && p.b < 160) return true;
        }
    return false;
}

}  // namespace

// What the user built is what the designer shows: the foreign keys of tables imported from the
// server are drawn as relationships, and still after the model was saved and opened again in
// another page (they are kept with the tables in the model file); "Show view relationships" draws
// each view's link to the tables it reads, and only then.
TEST(BuiltAsSeenModel, ImportedForeignKeysAreDrawnAfterSaveAndReopenAndViewLinksOnRequest) {
    business::set_collect_delay(60000);
    Shop shop;
    shop.db.exec("CREATE TABLE shop.staff (id int PRIMARY KEY, boss int REFERENCES shop.staff (id))");
    shop.db.exec("CREATE TABLE templates.lines (id int, client int REFERENCES shop.customers (id))");
    auto profile = profile_for("Model built", shop.db.name());
    Activated a([&](Setting* tree) { add(corvane_providers_contracts_server_setting_get_servers(tree), profile.get()); });
    auto* ws = open_tab(a, "Model built");
    ASSERT_TRUE(ws);
    auto build = [&]() {
        auto* view = new_model_page(ws);
        if (view) corvane_interface_contracts_ide_iworkspace_show_worksheet(ws, CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(view));
        return view;
    };
    auto* imported = build();
    ASSERT_TRUE(imported);
    auto* d = open_import(a);
    ASSERT_TRUE(d);
    choose(d, profile.get());
    for (const char* schema : {"shop", "templates"}) {
        expand(d, schema);
        toggle(d, schema, true);
    }
    toggle(d, "toaster", false);
    corvane_interface_contracts_ide_iworkspace_show_worksheet(ws, CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(imported));
    g_signal_emit_by_name(child<GtkButton>(d, "btn_ok"), "clicked");
    ASSERT_TRUE(test::imported(imported->diagram));
    ASSERT_EQ(model::node_count(corvane_interface_model_diagram_get_nodes(imported->diagram)), 5);

    const std::set<std::string> keys = {"shop.orders -> shop.customers", "shop.staff -> shop.staff",
                                        "templates.lines -> shop.customers"};
    std::set<std::string> with_views = keys;
    with_views.insert("shop.big_orders -> shop.orders (view)");

    TempDir dir;
    const std::string path = dir.file("built.cvn");
    Error error;
    ASSERT_TRUE(model::diagram_save(imported->diagram, path.c_str(), error.out())) << error->message;
    auto* reopened = build();
    corvane_interface_objects_model_view_open_file(reopened, path.c_str());
    ASSERT_TRUE(loaded(reopened->diagram));
    ASSERT_EQ(model::node_count(corvane_interface_model_diagram_get_nodes(reopened->diagram)), 5);

    struct Case {
        const char* what;
        CorvaneInterfaceObjectsModelView* page;
    };
    for (const Case& c : {Case{"as imported", imported}, Case{"saved and opened again", reopened}}) {
        SCOPED_TRACE(c.what);
        corvane_interface_contracts_ide_iworkspace_show_worksheet(ws, CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(c.page));
        spin_for(50);
        EXPECT_EQ(drawn_links(c.page->diagram, false), keys);
        auto* orders = entity_named(c.page->diagram, "shop.orders");
        auto* customers = entity_named(c.page->diagram, "shop.customers");
        auto* big_orders = entity_named(c.page->diagram, "shop.big_orders");
        ASSERT_TRUE(orders && customers && big_orders);
        EXPECT_TRUE(line_between(c.page->diagram, customers, orders));

        // "Show view relationships" on the inspector's Diagram page, for the model in front.
        GtkWidget* pane = CORVANE_INTERFACE_WORKSPACE(G_OBJECT(ws))->pane_inspector;
        ASSERT_TRUE(CORVANE_INTERFACE_MODEL_IS_INSPECTOR(pane));
        GtkNotebook* notebook = model::inspector_notebook(CORVANE_INTERFACE_MODEL_INSPECTOR(pane));
        auto* page = gtk_notebook_get_nth_page(notebook, 1);
        auto* row = gtk_widget_get_template_child(page, CORVANE_INTERFACE_MODEL_TYPE_DIAGRAM_INSPECTOR, "show_view_relation");
        ASSERT_TRUE(row);
        ASSERT_TRUE(gtk_widget_is_sensitive(GTK_WIDGET(row)));
        auto* canvas = corvane_interface_model_diagram_get_canvas(c.page->diagram);
        EXPECT_FALSE(model::canvas_view_relations(canvas));
        corvane_interface_compat_switch_row_set_active(CORVANE_INTERFACE_COMPAT_SWITCH_ROW(row), TRUE);
        EXPECT_TRUE(model::canvas_view_relations(canvas));
        EXPECT_EQ(drawn_links(c.page->diagram, model::canvas_view_relations(canvas)), with_views);
        corvane_interface_compat_switch_row_set_active(CORVANE_INTERFACE_COMPAT_SWITCH_ROW(row), FALSE);
        EXPECT_FALSE(model::canvas_view_relations(canvas));
    }
    a.close_toplevels();
    close_connections();
}

namespace {

// The lines of `text` with their blanks at either end taken off.
std::vector<std::string> stripped_lines(const std::string& text) {
    std::vector<std::string> out;
    StrV lines(g_strsplit(text.c_str(), "\n", -1));
    for (char** l = lines.get(); *l; l++) {
        CString s(g_strstrip(g_strdup(*l)));
        out.emplace_back(s.get());
    }
    return out;
}

}  // namespace

// The columns of a table imported from the server show their types as the server formats them
// (format_type with the column's modifier): "numeric(12,4)", not "numeric"; "text", not "text(0)".
// The diagram's PDF export carries the same texts.
TEST(BuiltAsSeenModel, ImportedColumnsShowTheTypesTheServerFormats) {
    business::set_collect_delay(60000);
    Shop shop;
    shop.db.exec("CREATE TABLE shop.amounts (a numeric(12,4), b numeric(10,2), c numeric, d text, e varchar(20), "
                 "f character(3), g varbit(8), h numeric(14,3)[], i uuid, j jsonb, k timestamp(3) with time zone, "
                 "l interval hour to minute, m integer, n varchar)");
    auto profile = profile_for("Model types", shop.db.name());
    Activated a([&](Setting* tree) { add(corvane_providers_contracts_server_setting_get_servers(tree), profile.get()); });
    auto* ws = open_tab(a, "Model types");
    ASSERT_TRUE(ws);
    auto* view = new_model_page(ws);
    ASSERT_TRUE(view);
    auto* d = open_import(a);
    ASSERT_TRUE(d);
    choose(d, profile.get());
    expand(d, "shop");
    toggle(d, "amounts", true);
    corvane_interface_contracts_ide_iworkspace_show_worksheet(ws, CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(view));
    g_signal_emit_by_name(child<GtkButton>(d, "btn_ok"), "clicked");
    ASSERT_TRUE(imported(view->diagram));
    GeeArrayList* nodes = corvane_interface_model_diagram_get_nodes(view->diagram);
    ASSERT_EQ(model::node_count(nodes), 1);
    CorvaneInterfaceModelNode* amounts = model::node_at(nodes, 0);
    corvane_interface_model_node_set_width(amounts, 700);
    corvane_interface_model_node_set_height(amounts, 900);
    corvane_interface_model_node_set_mode(amounts, CORVANE_INTERFACE_MODEL_NODE_MODE_NONE);

    TempDir dir;
    const std::string pdf = dir.file("amounts.pdf");
    corvane_interface_model_diagram_export(view->diagram, pdf.c_str());
    CString out;
    int status = 0;
    ASSERT_TRUE(g_spawn_command_line_sync(("pdftotext -layout " + pdf + " -").c_str(), out.out(), nullptr, &status, nullptr));
    ASSERT_TRUE(g_spawn_check_wait_status(status, nullptr));
    const auto lines = stripped_lines(str_or(out.get()));
    for (const char* column : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n"}) {
        SCOPED_TRACE(column);
        const std::string server = shop.db.exec(
            std::string("SELECT format_type(atttypid, atttypmod) FROM pg_attribute WHERE attrelid = 'shop.amounts'::regclass "
                        "AND attname = '") + column + "'");
        bool shown = false;
        for (const auto& l : lines) shown = shown || l == std::string(column) + " " + server;
        EXPECT_TRUE(shown) << server << "\n" << str_or(out.get());
    }
    a.close_toplevels();
    close_connections();
}

namespace {

// The program's sessions on `db` as the server lists them (the test's own excluded, and the
// server's own autovacuum workers, which come and go on a database just filled).
std::string sessions_on(ScratchDb& db) {
    return db.exec("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid() "
                   "AND backend_type = 'client backend'");
}

}  // namespace

// "Import from database" opens a connection of its own for the import: once the import is done (OK),
// or given up (Cancel), the server no longer lists it; only the workspace's own connection stays.
TEST(TheServersWord, AnImportIntoTheModelDesignerLeavesNoConnectionOfItsOwnOpen) {
    business::set_collect_delay(60000);
    Shop shop;
    auto profile = profile_for("Model sessions", shop.db.name());
    Activated a([&](Setting* tree) { add(corvane_providers_contracts_server_setting_get_servers(tree), profile.get()); });
    auto* ws = open_tab(a, "Model sessions");
    ASSERT_TRUE(ws);
    auto* view = new_model_page(ws);
    ASSERT_TRUE(view);
    // A session that just ended may still be listed by the server for a moment on a busy machine.
    std::string before;
    spin_until([&] { return (before = sessions_on(shop.db)) == "1"; }, 10000);
    ASSERT_EQ(before, "1") << "the workspace's connection";

    for (const char* button : {"btn_ok", "btn_cancel"}) {
        SCOPED_TRACE(button);
        corvane_interface_contracts_ide_iworkspace_show_worksheet(ws, CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(view));
        auto* d = open_import(a);
        ASSERT_TRUE(d);
        choose(d, profile.get());
        expand(d, "shop");
        toggle(d, "shop", true);
        EXPECT_EQ(sessions_on(shop.db), "2") << "the import's own connection";
        corvane_interface_contracts_ide_iworkspace_show_worksheet(ws, CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(view));
        g_signal_emit_by_name(child<GtkButton>(d, button), "clicked");
        EXPECT_TRUE(spin_until([&] { return sessions_on(shop.db) == before; }, 10000)) << sessions_on(shop.db);
    }
    // The import went through: the chosen tables and views are on the diagram.
    ASSERT_TRUE(imported(view->diagram));
    EXPECT_EQ(model::node_count(corvane_interface_model_diagram_get_nodes(view->diagram)), 3);
    a.close_toplevels();
    close_connections();
}
