// The diagram widget: node names and deletion, import rows, the press handler and its menu,
// saving and opening model files (a failed open, hostile files), export as PNG, PDF (fitted to its
// page) and SVG without the canvas's interaction marks, and the model file dialogs.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <adwaita.h>

#include <archive.h>
#include <archive_entry.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Brennic/Meta/meta_column.hpp"
#include "Brennic/Meta/meta_database.hpp"
#include "Brennic/Meta/meta_foreign_key.hpp"
#include "Brennic/Meta/meta_schema.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Brennic/Meta/meta_view.hpp"
#include "Interface/Archives/model_archive.hpp"
#include "Interface/Objects/Model/Nodes/line.hpp"
#include "Interface/Objects/Model/Nodes/note.hpp"
#include "Interface/Objects/Model/Nodes/table.hpp"
#include "Interface/Objects/Model/Nodes/view.hpp"
#include "Interface/Objects/Model/diagram.hpp"
#include "Interface/Objects/Model/model_helper.hpp"
#include "Interface/Objects/Model/relationships.hpp"
#include "tests/Interface/Objects/Model/model_test_support.hpp"
#include "tests/Interface/Widgets/widget_test_support.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/hostile_files.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using Node = CorvaneInterfaceModelNode;
using Diagram = CorvaneInterfaceModelDiagram;

namespace {

GeeArrayList* nodes_of(Diagram* d) { return corvane_interface_model_diagram_get_nodes(d); }
int count(Diagram* d) { return model::node_count(nodes_of(d)); }
Node* at(Diagram* d, int i) { return model::node_at(nodes_of(d), i); }
const char* name_of(Node* n) { return corvane_interface_model_node_get_name(n); }
CorvaneInterfaceModelCanvas* canvas_of(Diagram* d) { return corvane_interface_model_diagram_get_canvas(d); }

bool exists(const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS); }

// The alerts shown now, by heading; closes them.
// What each note on screen says, its heading and then its body (a text too long for a heading moves
// to the body), and the notes closed.
std::vector<std::string> take_alerts() {
    std::vector<std::string> out;
    for (GtkWindow* w : test::visible_windows(ADW_TYPE_MESSAGE_DIALOG)) {
        const std::string body = str_or(adw_message_dialog_get_body(ADW_MESSAGE_DIALOG(w)));
        out.emplace_back(std::string(str_or(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(w)))) + (body.empty() ? "" : "\n" + body));
        gtk_window_destroy(w);
    }
    return out;
}

GeeArrayList* schema_tables(Diagram* d) {
    auto schema = adopt(corvane_brennic_meta_model_meta_database_append(corvane_interface_model_diagram_get_dataset(d), "default"));
    return corvane_brennic_meta_model_meta_schema_get_tables(schema.get());
}
int size_of(GeeArrayList* list) { return gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(list)); }

std::vector<std::string> zip_entries(const std::string& path) {
    std::vector<std::string> out;
    struct archive* a = archive_read_new();
    archive_read_support_format_zip(a);
    EXPECT_EQ(archive_read_open_filename(a, path.c_str(), 10240), ARCHIVE_OK);
    struct archive_entry* entry;
    while (archive_read_next_header(a, &entry) == ARCHIVE_OK) out.emplace_back(archive_entry_pathname(entry));
    archive_read_free(a);
    return out;
}

// A ZIP holding `entries` (name, content), each a regular file.
void write_zip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    struct archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_open_filename(a, path.c_str());
    for (const auto& [name, data] : entries) {
        struct archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, name.c_str());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_size(e, la_int64_t(data.size()));
        archive_write_header(a, e);
        archive_write_data(a, data.data(), data.size());
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
}

int run(const std::string& command, std::string* out = nullptr) {
    int status = 0;
    CString text;
    GError* error = nullptr;
    if (!g_spawn_command_line_sync(command.c_str(), text.out(), nullptr, &status, &error)) {
        ADD_FAILURE() << error->message;
        g_error_free(error);
        return -1;
    }
    if (out) *out = str_or(text.get());
    return g_spawn_check_wait_status(status, nullptr) ? 0 : 1;
}

class DiagramTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::use_bundled_icons();
        window = GTK_WINDOW(gtk_window_new());
        gtk_window_set_default_size(window, 900, 700);
        diagram = corvane_interface_model_diagram_new();
        gtk_window_set_child(window, GTK_WIDGET(diagram));
        gtk_window_present(window);
        ASSERT_TRUE(test::spin_until([&] { return gtk_widget_get_width(GTK_WIDGET(canvas_of(diagram))) > 0; }));
    }
    void TearDown() override {
        corvane_interface_model_diagram_close(diagram);
        take_alerts();
        gtk_window_destroy(window);
    }
    // A node made through the canvas's creation request, as a click with a creation armed.
    Node* create(CorvaneInterfaceModelNodeKind kind, double x, double y) {
        corvane_interface_model_canvas_create_pending(canvas_of(diagram), kind);
        model::canvas_press(canvas_of(diagram), GDK_BUTTON_PRIMARY, 1, x, y);
        return at(diagram, count(diagram) - 1);
    }
    GtkWindow* window = nullptr;
    Diagram* diagram = nullptr;
    test::TempDir dir;
};

}  // namespace

TEST_F(DiagramTest, CreatedNodesAreNamedByKindAndCountAndTakeTheFocus) {
    int changed = 0;
    g_signal_connect(diagram, "changed", G_CALLBACK(+[](Diagram*, int* n) { ++*n; }), &changed);
    Node* t1 = create(CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 50, 50);
    Node* t2 = create(CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 300, 50);
    Node* t3 = create(CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 550, 50);
    EXPECT_STREQ(name_of(t1), "New table 1");
    EXPECT_STREQ(name_of(t2), "New table 2");
    EXPECT_STREQ(name_of(t3), "New table 3");
    EXPECT_EQ(changed, 3);
    EXPECT_EQ(corvane_interface_model_node_get_mode(t3), CORVANE_INTERFACE_MODEL_NODE_MODE_FOCUSED);
    EXPECT_EQ(corvane_interface_model_node_get_mode(t1), CORVANE_INTERFACE_MODEL_NODE_MODE_NONE);
    EXPECT_EQ(corvane_interface_model_node_get_left(t2), 300);
    EXPECT_EQ(size_of(schema_tables(diagram)), 3);
    // Another kind counts on its own; a renamed table no longer counts.
    EXPECT_STREQ(name_of(create(CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE, 50, 400)), "New note 1");
    EXPECT_STREQ(name_of(create(CORVANE_INTERFACE_MODEL_NODE_KIND_HORIZONTAL, 50, 500)), "New horizontal 1");
    corvane_interface_model_node_set_name(t2, "Orders");
    EXPECT_STREQ(name_of(create(CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 50, 600)), "New table 3");
}

TEST_F(DiagramTest, DeleteTakesTheFocusedNodesOrEveryNodeOfAKind) {
    Node* t1 = create(CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 50, 50);
    create(CORVANE_INTERFACE_MODEL_NODE_KIND_VIEW, 300, 50);
    create(CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 550, 50);
    Node* note = create(CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE, 50, 400);
    corvane_interface_model_node_set_mode(t1, CORVANE_INTERFACE_MODEL_NODE_MODE_FOCUSED);
    auto kept = retain(t1);
    corvane_interface_model_diagram_delete_node_focused(diagram);  // t1 and the note
    ASSERT_EQ(count(diagram), 2);
    EXPECT_STREQ(name_of(at(diagram, 0)), "New view 1");
    EXPECT_STREQ(name_of(at(diagram, 1)), "New table 2");
    EXPECT_EQ(size_of(schema_tables(diagram)), 1);
    (void)note;
    // By kind: every table, focused or not.
    g_signal_emit_by_name(canvas_of(diagram), "node-delete-request", CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE);
    ASSERT_EQ(count(diagram), 1);
    EXPECT_TRUE(CORVANE_INTERFACE_MODEL_IS_VIEW(at(diagram, 0)));
    EXPECT_EQ(size_of(schema_tables(diagram)), 0);
}

TEST_F(DiagramTest, ImportFillsRowsFromTheNextFreeSlot) {
    auto database = adopt(corvane_brennic_meta_model_meta_database_new_with_name("shop"));
    auto schema = adopt(corvane_brennic_meta_model_meta_database_append(database.get(), "public"));
    for (const char* name : {"customers", "orders"}) {
        auto table = adopt(corvane_brennic_meta_model_meta_table_new_with_names("shop", "public", name));
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_schema_get_tables(schema.get())),
                                    table.get());
    }
    auto view = adopt(corvane_brennic_meta_model_meta_view_new_with_names("shop", "public", "open_orders"));
    gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_schema_get_views(schema.get())),
                                view.get());
    int changed = 0;
    g_signal_connect(diagram, "changed", G_CALLBACK(+[](Diagram*, int* n) { ++*n; }), &changed);
    corvane_interface_model_diagram_import_from_model(diagram, database.get());
    ASSERT_TRUE(test::imported(diagram));
    EXPECT_EQ(changed, 1);
    ASSERT_EQ(count(diagram), 3);
    Node* first = at(diagram, 0);
    Node* second = at(diagram, 1);
    Node* third = at(diagram, 2);
    const double w = corvane_interface_model_node_get_width(first);
    EXPECT_STREQ(name_of(first), "customers");
    EXPECT_STREQ(corvane_interface_model_entity_get_schema(CORVANE_INTERFACE_MODEL_ENTITY(first)), "public");
    EXPECT_EQ(corvane_interface_model_node_get_left(first), 50);
    EXPECT_EQ(corvane_interface_model_node_get_top(first), 50);
    EXPECT_EQ(corvane_interface_model_node_get_left(second), 50 + w + 50);
    EXPECT_EQ(corvane_interface_model_node_get_top(second), 50);
    // Entities without relationships fill rows about as wide as the square root of their number: a
    // new row 280 lower.
    int wr = 0, hr = 0;
    gtk_widget_get_size_request(GTK_WIDGET(canvas_of(diagram)), &wr, &hr);
    EXPECT_TRUE(CORVANE_INTERFACE_MODEL_IS_VIEW(third));
    EXPECT_EQ(corvane_interface_model_node_get_left(third), 50);
    EXPECT_EQ(corvane_interface_model_node_get_top(third), 50 + 280);
    EXPECT_GE(wr, int(50 + (w + 50) + w + 50));
    EXPECT_GE(hr, int(330 + corvane_interface_model_node_get_height(third) + 50));
    // The imported schema is shared into the dataset.
    GeeArrayList* schemas = corvane_brennic_meta_model_meta_database_get_schemas(corvane_interface_model_diagram_get_dataset(diagram));
    EXPECT_EQ(size_of(schemas), 2);
}

namespace {

// A data set built by hand: tables with the tables their foreign keys reference ("name" in the
// same schema, "schema.name" elsewhere), and views reading the tables their definitions name.
struct Shape {
    struct Table {
        std::string schema, name;
        std::vector<std::string> references;
    };
    struct View {
        std::string schema, name, definition;
    };
    std::vector<Table> tables;
    std::vector<View> views;

    Ref<CorvaneBrennicMetaModelMetaDatabase> dataset() const {
        auto database = adopt(corvane_brennic_meta_model_meta_database_new_with_name("shop"));
        for (const auto& t : tables) {
            auto schema = adopt(corvane_brennic_meta_model_meta_database_append(database.get(), t.schema.c_str()));
            auto table = adopt(corvane_brennic_meta_model_meta_table_new_with_names("shop", t.schema.c_str(), t.name.c_str()));
            for (const auto& r : t.references) {
                auto key = adopt(corvane_brennic_meta_model_meta_foreign_key_new());
                const size_t dot = r.find('.');
                corvane_brennic_meta_model_meta_foreign_key_set_refer_schema(key.get(), dot == std::string::npos ? t.schema.c_str()
                                                                                                                : r.substr(0, dot).c_str());
                corvane_brennic_meta_model_meta_foreign_key_set_refer_table(key.get(), dot == std::string::npos ? r.c_str()
                                                                                                               : r.substr(dot + 1).c_str());
                gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_table_get_constraints(table.get())),
                                            key.get());
            }
            gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_schema_get_tables(schema.get())),
                                        table.get());
        }
        for (const auto& v : views) {
            auto schema = adopt(corvane_brennic_meta_model_meta_database_append(database.get(), v.schema.c_str()));
            auto view = adopt(corvane_brennic_meta_model_meta_view_new_with_names("shop", v.schema.c_str(), v.name.c_str()));
            corvane_brennic_meta_model_meta_view_set_definition(view.get(), v.definition.c_str());
            gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_schema_get_views(schema.get())),
                                        view.get());
        }
        return database;
    }
};

struct Box {
    double l, t, r, b;
};
Box box_of(Node* n) {
    const double l = corvane_interface_model_node_get_left(n), t = corvane_interface_model_node_get_top(n);
    return {l, t, l + corvane_interface_model_node_get_width(n), t + corvane_interface_model_node_get_height(n)};
}

// The lines drawn between the centres of two entities that pass over a third one's box, as
// "from -> to under other", found by walking each line a pixel at a time.
std::vector<std::string> lines_under_entities(Diagram* d, bool views) {
    std::vector<std::string> out;
    for (const auto& link : model::relationships(nodes_of(d), views)) {
        if (link.from == link.to) continue;
        const Box a = box_of(link.from), b = box_of(link.to);
        const double x1 = (a.l + a.r) / 2, y1 = (a.t + a.b) / 2, x2 = (b.l + b.r) / 2, y2 = (b.t + b.b) / 2;
        const int steps = int(std::hypot(x2 - x1, y2 - y1)) + 1;
        for (int i = 0; i < count(d); i++) {
            Node* other = at(d, i);
            if (other == link.from || other == link.to) continue;
            const Box o = box_of(other);
            for (int k = 0; k <= steps; k++) {
                const double x = x1 + (x2 - x1) * k / steps, y = y1 + (y2 - y1) * k / steps;
                if (x > o.l && x < o.r && y > o.t && y < o.b) {
                    out.push_back(std::string(name_of(link.from)) + " -> " + name_of(link.to) + " under " + name_of(other));
                    break;
                }
            }
        }
    }
    return out;
}

bool overlap(const Box& a, const Box& b) { return a.l < b.r && b.l < a.r && a.t < b.b && b.t < a.b; }

}  // namespace

// The first layout of imported entities shows every relationship: no foreign-key or view line
// runs under an entity it does not join (before, entities stood in one row per schema, and a line
// between two of them ran under every one between), and no entity covers another.
// On a machine whose frames take longer than the screen's refresh (the import's spinner asks for
// one frame after another), an import still lands.
TEST_F(DiagramTest, AnImportLandsWhileEveryFrameTakesLongerThanTheRefresh) {
    auto database = adopt(corvane_brennic_meta_model_meta_database_new_with_name("shop"));
    auto schema = adopt(corvane_brennic_meta_model_meta_database_append(database.get(), "public"));
    for (int i = 0; i < 40; i++) {
        auto table = adopt(corvane_brennic_meta_model_meta_table_new_with_names("shop", "public", ("t" + std::to_string(i)).c_str()));
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_schema_get_tables(schema.get())),
                                    table.get());
    }
    {
        test::SlowFrames slow(window);
        corvane_interface_model_diagram_import_from_model(diagram, database.get());
        EXPECT_TRUE(test::spin_until([&] { return !model::diagram_importing(diagram); }, 15000)) << slow.frames << " frames";
    }
    EXPECT_EQ(count(diagram), 40);
}

TEST_F(DiagramTest, TheFirstLayoutOfImportedEntitiesHidesNoLine) {
    std::vector<Shape::Table> hub = {{"public", "accounts", {}}};
    for (int i = 1; i <= 14; i++) hub.push_back({"public", "ledger_" + std::to_string(i), {"accounts"}});
    hub.push_back({"public", "settings", {}});
    std::vector<Shape::Table> chain;
    for (int i = 1; i <= 10; i++)
        chain.push_back({"public", "step_" + std::to_string(i), i < 10 ? std::vector<std::string>{"step_" + std::to_string(i + 1)}
                                                                         : std::vector<std::string>{"step_1"}});
    std::vector<Shape::Table> mesh;
    for (int i = 1; i <= 5; i++) {
        std::vector<std::string> refs;
        for (int j = 1; j <= 5; j++)
            if (j != i) refs.push_back("node_" + std::to_string(j));
        mesh.push_back({"public", "node_" + std::to_string(i), refs});
    }
    const struct Case {
        const char* what;
        Shape shape;
    } cases[] = {
        {"a shop",
         {{{"public", "customers", {}},
           {"public", "addresses", {"customers"}},
           {"public", "orders", {"customers", "addresses"}},
           {"public", "categories", {"categories"}},
           {"public", "suppliers", {}},
           {"public", "products", {"categories", "suppliers"}},
           {"public", "order_items", {"orders", "products"}},
           {"public", "payments", {"orders"}},
           {"public", "shipments", {"orders", "addresses"}},
           {"public", "reviews", {"products", "customers"}},
           {"public", "employees", {"employees"}},
           {"public", "stores", {}},
           {"public", "inventory", {"stores", "products"}},
           {"public", "audit_log", {}}},
          {{"public", "sales", "SELECT o.id FROM orders o JOIN order_items i ON i.order_id = o.id JOIN products p ON p.id = i.product"},
           {"public", "open_orders", "SELECT * FROM orders WHERE NOT closed"}}}},
        {"one table referenced by fourteen", {hub, {}}},
        {"a ring of ten", {chain, {}}},
        {"five tables each referencing the four others", {mesh, {}}},
        {"two schemas referencing each other",
         {{{"sales", "orders", {"crm.clients", "stock.items"}},
           {"crm", "clients", {"crm.regions"}},
           {"crm", "regions", {}},
           {"stock", "items", {"stock.warehouses", "crm.clients"}},
           {"stock", "warehouses", {"crm.regions"}},
           {"sales", "invoices", {"sales.orders", "crm.clients"}}},
          {{"sales", "revenue", "SELECT * FROM sales.invoices JOIN crm.clients ON true JOIN crm.regions ON true"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* d = corvane_interface_model_diagram_new();
        g_object_ref_sink(d);
        corvane_interface_model_diagram_import_from_model(d, c.shape.dataset().get());
        ASSERT_TRUE(test::imported(d));
        ASSERT_EQ(count(d), int(c.shape.tables.size() + c.shape.views.size()));
        EXPECT_EQ(lines_under_entities(d, true), std::vector<std::string>{});
        for (int i = 0; i < count(d); i++)
            for (int j = i + 1; j < count(d); j++)
                EXPECT_FALSE(overlap(box_of(at(d, i)), box_of(at(d, j)))) << name_of(at(d, i)) << " and " << name_of(at(d, j));
        // Every entity stands on the canvas, from the first free slot on.
        int wr = 0, hr = 0;
        gtk_widget_get_size_request(GTK_WIDGET(canvas_of(d)), &wr, &hr);
        for (int i = 0; i < count(d); i++) {
            const Box b = box_of(at(d, i));
            EXPECT_GE(b.l, 50);
            EXPECT_GE(b.t, 50);
            EXPECT_LE(b.r, wr);
            EXPECT_LE(b.b, hr);
        }
        corvane_interface_model_diagram_close(d);
        g_object_unref(d);
    }
}

TEST_F(DiagramTest, APressReportsTheNodeAndASecondaryPressOpensItsMenu) {
    Node* table = create(CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 50, 50);
    std::vector<Node*> reported;
    g_signal_connect(diagram, "node-changed", G_CALLBACK(+[](Diagram*, Node* n, std::vector<Node*>* v) { v->push_back(n); }),
                     &reported);
    model::diagram_press(diagram, GDK_BUTTON_PRIMARY, 60, 60, GdkModifierType(0));
    model::diagram_press(diagram, GDK_BUTTON_PRIMARY, 70, 70, GdkModifierType(0));  // the same node: no report
    model::diagram_press(diagram, GDK_BUTTON_PRIMARY, 500, 500, GDK_CONTROL_MASK);   // Ctrl: no report
    ASSERT_EQ(reported, std::vector<Node*>{table});
    model::diagram_press(diagram, GDK_BUTTON_SECONDARY, 500, 500, GdkModifierType(0));
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[1], nullptr);
    GtkPopoverMenu* popover = model::diagram_popover(diagram);
    EXPECT_TRUE(test::spin_until([&] { return gtk_widget_get_visible(GTK_WIDGET(popover)); }));
    GMenuModel* canvas_menu = gtk_popover_menu_get_menu_model(popover);
    // Closing the menu gives the focus back to the canvas; the view stays where it was scrolled.
    GtkAdjustment* vertical = gtk_scrolled_window_get_vadjustment(
        GTK_SCROLLED_WINDOW(gtk_widget_get_ancestor(GTK_WIDGET(canvas_of(diagram)), GTK_TYPE_SCROLLED_WINDOW)));
    ASSERT_GT(gtk_adjustment_get_upper(vertical) - gtk_adjustment_get_page_size(vertical), 40);
    gtk_adjustment_set_value(vertical, 20);
    gtk_popover_popdown(GTK_POPOVER(popover));
    test::spin_for(200);
    EXPECT_EQ(gtk_adjustment_get_value(vertical), 20);
    model::diagram_press(diagram, GDK_BUTTON_SECONDARY, 60, 60, GdkModifierType(0));
    GMenuModel* node_menu = gtk_popover_menu_get_menu_model(popover);
    ASSERT_NE(canvas_menu, nullptr);
    ASSERT_NE(node_menu, nullptr);
    EXPECT_NE(canvas_menu, node_menu);
    // The node menu starts with Cut; the canvas menu with the "_New" submenu.
    Variant label(g_menu_model_get_item_attribute_value(g_menu_model_get_item_link(node_menu, 0, G_MENU_LINK_SECTION), 0,
                                                        G_MENU_ATTRIBUTE_LABEL, G_VARIANT_TYPE_STRING));
    EXPECT_STREQ(g_variant_get_string(label.get(), nullptr), "Cut");
    gtk_popover_popdown(GTK_POPOVER(popover));
}

TEST_F(DiagramTest, SavedClosedAndOpenedAgainTheDiagramIsTheSame) {
    Node* table = create(CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 50, 50);
    corvane_interface_model_table_append_column(CORVANE_INTERFACE_MODEL_TABLE(table), "id", "integer", TRUE, FALSE);
    Node* far = create(CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE, 2000, 100);
    const std::string folder = dir.file("Models");
    const std::string path = folder + "/shop.cvn";
    std::vector<std::string> files;
    g_signal_connect(diagram, "file-changed", G_CALLBACK(+[](Diagram*, const char* p, std::vector<std::string>* v) { v->push_back(p); }),
                     &files);
    corvane_interface_model_diagram_save_to_file(diagram, path.c_str());
    EXPECT_TRUE(take_alerts().empty());
    ASSERT_EQ(files, std::vector<std::string>{path});
    EXPECT_EQ(zip_entries(path), std::vector<std::string>{"content.json"});
    EXPECT_TRUE(exists(folder + "/.~lock.corvane.shop.cvn/Images"));
    EXPECT_FALSE(exists(path + ".tmp"));
    auto* archive = corvane_interface_model_diagram_get_archive(diagram);
    ASSERT_NE(archive, nullptr);
    const std::string json_before = test::to_json(table) + test::to_json(far);
    corvane_interface_model_diagram_close(diagram);
    EXPECT_FALSE(exists(folder + "/.~lock.corvane.shop.cvn"));

    auto* other = corvane_interface_model_diagram_new();
    g_object_ref_sink(other);
    corvane_interface_model_diagram_load_from_file(other, path.c_str());
    ASSERT_TRUE(test::loaded(other));
    EXPECT_TRUE(take_alerts().empty());
    ASSERT_EQ(count(other), 2);
    EXPECT_EQ(test::to_json(at(other, 0)) + test::to_json(at(other, 1)), json_before);
    int wr = 0, hr = 0;
    gtk_widget_get_size_request(GTK_WIDGET(canvas_of(other)), &wr, &hr);
    EXPECT_GE(wr, 2000 + int(corvane_interface_model_node_get_width(far)) + 50);
    // A smaller model afterwards keeps the wider canvas.
    auto* small = corvane_interface_model_diagram_new();
    g_object_ref_sink(small);
    const std::string small_path = dir.file("small.cvn");
    corvane_interface_model_diagram_save_to_file(small, small_path.c_str());
    corvane_interface_model_diagram_load_from_file(other, small_path.c_str());
    ASSERT_TRUE(test::loaded(other));
    EXPECT_EQ(count(other), 0);
    int wr2 = 0;
    gtk_widget_get_size_request(GTK_WIDGET(canvas_of(other)), &wr2, nullptr);
    EXPECT_EQ(wr2, wr);
    // Opening another file closed the first one's work folder.
    EXPECT_FALSE(exists(folder + "/.~lock.corvane.shop.cvn"));
    corvane_interface_model_diagram_close(other);
    corvane_interface_model_diagram_close(small);
    g_object_unref(small);
    g_object_unref(other);
}

namespace {

// A descendant of `widget` of `type` that is shown (it and its ancestors visible), or NULL.
GtkWidget* shown_child(GtkWidget* widget, GType type) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type) && gtk_widget_is_visible(widget)) return widget;
    for (GtkWidget* c = gtk_widget_get_first_child(widget); c; c = gtk_widget_get_next_sibling(c))
        if (GtkWidget* found = shown_child(c, type)) return found;
    return nullptr;
}

}  // namespace

// Opening a model file does not hold the window: the file is unpacked off the main loop while the
// page shows that it is loading and takes no edits; the model's nodes come when it is read. A
// page closed meanwhile takes nothing and leaves no work folder.
TEST_F(DiagramTest, AModelFileIsReadOffTheMainLoopWhileThePageSaysItIsLoading) {
    for (int i = 0; i < 3; i++) create(CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 50 + 250.0 * i, 50);
    const std::string path = dir.file("slow.cvn");
    corvane_interface_model_diagram_save_to_file(diagram, path.c_str());
    corvane_interface_model_diagram_close(diagram);
    ASSERT_TRUE(take_alerts().empty());

    auto* opened = corvane_interface_model_diagram_new();
    GtkWindow* shown = test::show_in_window(GTK_WIDGET(opened), 800, 600);
    GtkWidget* canvas = GTK_WIDGET(canvas_of(opened));
    corvane_interface_model_diagram_load_from_file(opened, path.c_str());
    // Back at once: nothing read yet, the page says it is loading and its canvas takes no edits.
    EXPECT_EQ(count(opened), 0);
    EXPECT_TRUE(shown_child(GTK_WIDGET(opened), GTK_TYPE_SPINNER));
    EXPECT_FALSE(gtk_widget_is_sensitive(canvas));
    ASSERT_TRUE(test::spin_until([&] { return count(opened) == 3; }, 20000));
    EXPECT_FALSE(shown_child(GTK_WIDGET(opened), GTK_TYPE_SPINNER));
    EXPECT_TRUE(gtk_widget_is_sensitive(canvas));
    EXPECT_TRUE(take_alerts().empty());
    corvane_interface_model_diagram_close(opened);
    gtk_window_destroy(shown);

    // Closed while it loads: nothing comes, nothing stays on disk, nothing is shown.
    auto* left = corvane_interface_model_diagram_new();
    g_object_ref_sink(left);
    corvane_interface_model_diagram_load_from_file(left, path.c_str());
    corvane_interface_model_diagram_close(left);
    EXPECT_TRUE(test::spin_until([&] { return !exists(dir.file(".~lock.corvane.slow.cvn")); }, 20000));
    test::spin_for(100);
    EXPECT_EQ(count(left), 0);
    EXPECT_TRUE(take_alerts().empty());
    g_object_unref(left);
}

TEST_F(DiagramTest, AFailedLoadKeepsTheDiagramItsDatasetAndItsArchive) {
    create(CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 50, 50);
    create(CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE, 300, 50);
    const std::string path = dir.file("shop.cvn");
    corvane_interface_model_diagram_save_to_file(diagram, path.c_str());
    auto* archive = corvane_interface_model_diagram_get_archive(diagram);
    ASSERT_NE(archive, nullptr);
    const std::string saved = test::read_file(path);

    struct Case {
        const char* what;
        std::string name, content, document;
    };
    std::vector<Case> cases = {
        {"not an archive", "broken.cvn", "not a zip", ""},
        {"a content document whose root is an array", "array.cvn", "", "[{\"kind\": 1}]"},
        {"a content document cut short", "cut.cvn", "", "{\"nodes\": [{\"kind\": 1, \"name\": \"x\"}"},
        {"a content document that is no UTF-8", "latin1.cvn", "", "{\"nodes\": [{\"kind\": 1, \"name\": \"\xe9\"}]}"},
        {"a content document nested without end", "deep.cvn", "", "{\"nodes\": [" + std::string(300000, '[') + "]}"},
    };
    // A model file cut short: the first half of a good one.
    const std::string good = test::read_file(path);
    cases.push_back({"a model file cut short", "truncated.cvn", good.substr(0, good.size() / 2), ""});
    cases.push_back({"a model file cut after its first bytes", "stub.cvn", good.substr(0, 40), ""});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bad = dir.file(c.name);
        if (!c.content.empty()) test::write_file(bad, c.content);
        else write_zip(bad, {{"content.json", c.document}});
        corvane_interface_model_diagram_load_from_file(diagram, bad.c_str());
        ASSERT_TRUE(test::loaded(diagram));
        auto alerts = take_alerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_TRUE(g_str_has_prefix(alerts[0].c_str(), "Failed to load model: ")) << alerts[0];
        // The message says which file could not be read.
        EXPECT_NE(alerts[0].find(c.name), std::string::npos) << alerts[0];
        ASSERT_EQ(count(diagram), 2);
        EXPECT_STREQ(name_of(at(diagram, 0)), "New table 1");
        EXPECT_EQ(size_of(schema_tables(diagram)), 1);
        EXPECT_EQ(corvane_interface_model_diagram_get_archive(diagram), archive);
        EXPECT_TRUE(exists(dir.file(".~lock.corvane.shop.cvn")));
        EXPECT_FALSE(exists(dir.file(".~lock.corvane." + c.name)));
    }
    // Saving again still writes the whole diagram to its own file.
    create(CORVANE_INTERFACE_MODEL_NODE_KIND_VIEW, 600, 50);
    GError* error = nullptr;
    ASSERT_TRUE(corvane_interface_archives_model_archive_save(archive, &error)) << error->message;
    EXPECT_NE(test::read_file(path), saved);
    auto* check = corvane_interface_model_diagram_new();
    g_object_ref_sink(check);
    corvane_interface_model_diagram_load_from_file(check, path.c_str());
    ASSERT_TRUE(test::loaded(check));
    EXPECT_TRUE(take_alerts().empty());
    ASSERT_EQ(count(check), 3);
    EXPECT_STREQ(name_of(at(check, 0)), "New table 1");
    EXPECT_STREQ(name_of(at(check, 1)), "New note 1");
    EXPECT_STREQ(name_of(at(check, 2)), "New view 1");
    corvane_interface_model_diagram_close(check);
    g_object_unref(check);
}

// A model saved and closed, then opened in a new diagram, is drawn as it was: the table's header
// band and the note's text, in the light and the dark style alike; the sheet follows the style
// (white, or dark grey) while the nodes keep their own colours.
TEST_F(DiagramTest, AReopenedModelIsDrawnInTheLightAndTheDarkStyle) {
    Node* table = create(CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 60, 60);
    corvane_interface_model_node_set_name(table, "orders");
    corvane_interface_model_table_append_column(CORVANE_INTERFACE_MODEL_TABLE(table), "id", "integer", TRUE, FALSE);
    corvane_interface_model_table_append_column(CORVANE_INTERFACE_MODEL_TABLE(table), "placed", "date", FALSE, TRUE);
    Node* note = create(CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE, 420, 80);
    corvane_interface_model_note_set_text(CORVANE_INTERFACE_MODEL_NOTE(note), "Orders ship daily");
    create(CORVANE_INTERFACE_MODEL_NODE_KIND_ELLIPSE, 420, 300);
    create(CORVANE_INTERFACE_MODEL_NODE_KIND_VIEW, 60, 320);
    const std::string path = dir.file("drawn.cvn");
    corvane_interface_model_diagram_save_to_file(diagram, path.c_str());
    corvane_interface_model_diagram_close(diagram);
    ASSERT_TRUE(take_alerts().empty());

    AdwStyleManager* style = adw_style_manager_get_default();
    const AdwColorScheme was = adw_style_manager_get_color_scheme(style);
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        adw_style_manager_set_color_scheme(style, dark ? ADW_COLOR_SCHEME_FORCE_DARK : ADW_COLOR_SCHEME_FORCE_LIGHT);
        auto* opened = corvane_interface_model_diagram_new();
        GtkWindow* shown = test::show_in_window(GTK_WIDGET(opened), 800, 600);
        corvane_interface_model_diagram_load_from_file(opened, path.c_str());
        ASSERT_TRUE(test::loaded(opened));
        EXPECT_TRUE(take_alerts().empty());
        ASSERT_EQ(count(opened), 4);
        // Nothing is focused after opening: the picture is the model, not a selection.
        for (int i = 0; i < count(opened); i++)
            corvane_interface_model_node_set_mode(at(opened, i), CORVANE_INTERFACE_MODEL_NODE_MODE_NONE);
        auto texture = test::render_widget(GTK_WIDGET(shown));
        ASSERT_TRUE(texture);
        if (const char* keep = g_getenv("CORVANE_KEEP_RENDERS"))
            gdk_texture_save_to_png(texture.get(),
                                    (std::string(keep) + (dark ? "/reopened-dark.png" : "/reopened-light.png")).c_str());
        // The table's header band in its fill colour (55, 131, 192), and the sheet: white in the
        // light style, dark grey in the dark one.
        EXPECT_GT(test::count_pixels(texture.get(), [](const test::Rgba8& p) { return p.r == 55 && p.g == 131 && p.b == 192; }),
                  1000u);
        const auto white = [](const test::Rgba8& p) { return p.r == 255 && p.g == 255 && p.b == 255; };
        const auto dark_sheet = [](const test::Rgba8& p) { return p.r < 60 && p.g < 60 && p.b < 60 && p.a == 255; };
        EXPECT_GT(test::count_pixels(texture.get(), dark ? std::function<bool(const test::Rgba8&)>(dark_sheet)
                                                         : std::function<bool(const test::Rgba8&)>(white)),
                  50000u);
        // The table's body stays white on either sheet (a colour the node's style holds), and the
        // view's translucent header band lies on white as well: (100, 181, 246) at 0.3 over white.
        EXPECT_GT(test::count_pixels(texture.get(), white), 3000u);
        EXPECT_GT(test::count_pixels(texture.get(), [](const test::Rgba8& p) {
                      return std::abs(p.r - 209) <= 3 && std::abs(p.g - 233) <= 3 && std::abs(p.b - 251) <= 3;
                  }),
                  1000u);
        corvane_interface_model_diagram_close(opened);
        gtk_window_destroy(shown);
    }
    adw_style_manager_set_color_scheme(style, was);
}

TEST_F(DiagramTest, ExportWritesPngPdfAndSvgOfTheDocumentRectangle) {
    Node* box = create(CORVANE_INTERFACE_MODEL_NODE_KIND_RECTANGLE, 50, 50);
    corvane_interface_model_node_set_width(box, 1080);
    corvane_interface_model_node_set_height(box, 720);
    corvane_interface_model_node_set_mode(box, CORVANE_INTERFACE_MODEL_NODE_MODE_NONE);
    double x, y, w, h;
    corvane_interface_model_canvas_document_rectangle(canvas_of(diagram), &x, &y, &w, &h);
    ASSERT_EQ(x, 50);
    ASSERT_EQ(w, 1080);

    const std::string png = dir.file("model.PNG");
    corvane_interface_model_diagram_export(diagram, png.c_str());
    ASSERT_TRUE(test::spin_until([&] { return !corvane::model::diagram_exporting(diagram); }, 30000));  // a PNG is written off the main loop
    GError* error = nullptr;
    auto picture = adopt(gdk_pixbuf_new_from_file(png.c_str(), &error));
    ASSERT_TRUE(picture) << error->message;
    EXPECT_EQ(gdk_pixbuf_get_width(picture.get()), 1100);
    EXPECT_EQ(gdk_pixbuf_get_height(picture.get()), 740);
    ASSERT_TRUE(gdk_pixbuf_get_has_alpha(picture.get()));
    auto alpha = [&](int px, int py) {
        return gdk_pixbuf_get_pixels(picture.get())[py * gdk_pixbuf_get_rowstride(picture.get()) + px * 4 + 3];
    };
    EXPECT_EQ(alpha(3, 3), 0);       // the margin is transparent
    int drawn = 0;  // the rectangle's left edge
    for (int px = 8; px <= 13; px++) drawn += alpha(px, 370) > 0;
    EXPECT_GT(drawn, 0);
    if (const char* keep = g_getenv("CORVANE_KEEP_RENDERS")) g_file_set_contents((std::string(keep) + "/export.png").c_str(),
        test::read_file(png).data(), gssize(test::read_file(png).size()), nullptr);

    // A wide diagram goes on a landscape page (the PDF fit is tested on its own below).
    const std::string pdf = dir.file("model.pdf");
    corvane_interface_model_diagram_export(diagram, pdf.c_str());
    std::string info;
    ASSERT_EQ(run("pdfinfo " + pdf, &info), 0);
    EXPECT_NE(info.find("792 x 612 pts"), std::string::npos) << info;
    ASSERT_EQ(run("pdftoppm -r 36 -png -singlefile " + pdf + " " + dir.file("page")), 0);
    auto page = adopt(gdk_pixbuf_new_from_file(dir.file("page.png").c_str(), nullptr));
    ASSERT_TRUE(page);
    EXPECT_EQ(gdk_pixbuf_get_width(page.get()), 396);

    const std::string svg = dir.file("model.svg");
    corvane_interface_model_diagram_export(diagram, svg.c_str());
    std::string parsed;
    ASSERT_EQ(run("xmllint --xpath 'name(/*)' " + svg, &parsed), 0);
    EXPECT_EQ(std::string(g_strstrip(parsed.data())), "svg");
    EXPECT_NE(test::read_file(svg).find("width=\"1100"), std::string::npos);

    for (const char* name : {"model.jpg", "model.jpeg", "model"}) {
        corvane_interface_model_diagram_export(diagram, dir.file(name).c_str());
        EXPECT_FALSE(exists(dir.file(name))) << name;
    }
    EXPECT_TRUE(take_alerts().empty());
    corvane_interface_model_diagram_export(diagram, dir.file("missing/folder/model.png").c_str());
    ASSERT_TRUE(test::spin_until([&] { return !corvane::model::diagram_exporting(diagram); }, 30000));  // a PNG is written off the main loop
    auto alerts = take_alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(g_str_has_prefix(alerts[0].c_str(), "Failed to save the file: ")) << alerts[0];
}

// A column's type is shown, and exported, as the server formats it: with its modifiers where the
// column has them ("numeric(12,4)", kept beside a bare "numeric" by the catalogue), and without a
// length where it has none ("text", never "text(0)"); a type that holds its modifiers already is
// shown as it stands. The PDF export's text is what the entity shows.
TEST_F(DiagramTest, TypesAreShownAndExportedWithTheirModifiersOnly) {
    const struct Column {
        const char* raw;
        CorvaneProvidersContractsDataType type;
        guint64 length;
        guint8 scale;
        const char* shown;
    } columns[] = {
        {"numeric", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DECIMAL, 12, 4, "numeric(12,4)"},
        {"numeric", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DECIMAL, 10, 2, "numeric(10,2)"},
        {"numeric", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DECIMAL, 0, 0, "numeric"},
        {"text", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, 0, 0, "text"},
        {"character varying", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, 20, 0, "character varying(20)"},
        {"character", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, 3, 0, "character(3)"},
        {"bit varying", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, 8, 0, "bit varying(8)"},
        {"numeric[]", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_ARRAY, 14, 3, "numeric(14,3)[]"},
        {"uuid", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UUID, 0, 0, "uuid"},
        {"jsonb", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_JSON, 0, 0, "jsonb"},
        {"bytea", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BINARY, 0, 0, "bytea"},
        {"timestamp(3) with time zone", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIMESTAMP, 0, 0, "timestamp(3) with time zone"},
        {"numeric(9,1)", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DECIMAL, 9, 1, "numeric(9,1)"},
    };
    auto database = adopt(corvane_brennic_meta_model_meta_database_new_with_name("shop"));
    auto schema = adopt(corvane_brennic_meta_model_meta_database_append(database.get(), "public"));
    auto table = adopt(corvane_brennic_meta_model_meta_table_new_with_names("shop", "public", "amounts"));
    int n = 0;
    for (const auto& c : columns) {
        const std::string name = "c" + std::to_string(++n);
        auto column = adopt(corvane_brennic_meta_model_meta_column_new_with_type(name.c_str(), c.type, c.raw));
        corvane_brennic_meta_model_meta_column_set_length(column.get(), c.length);
        corvane_brennic_meta_model_meta_column_set_scale(column.get(), c.scale);
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_table_get_columns(table.get())),
                                    column.get());
    }
    gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_schema_get_tables(schema.get())),
                                table.get());
    corvane_interface_model_diagram_import_from_model(diagram, database.get());
    ASSERT_TRUE(test::imported(diagram));
    ASSERT_EQ(count(diagram), 1);
    Node* entity = at(diagram, 0);
    corvane_interface_model_node_set_width(entity, 700);
    corvane_interface_model_node_set_height(entity, 900);
    corvane_interface_model_node_set_mode(entity, CORVANE_INTERFACE_MODEL_NODE_MODE_NONE);

    const std::string pdf = dir.file("types.pdf");
    corvane_interface_model_diagram_export(diagram, pdf.c_str());
    std::string text;
    ASSERT_EQ(run("pdftotext -layout " + pdf + " -", &text), 0);
    n = 0;
    for (const auto& c : columns) {
        SCOPED_TRACE(c.shown);
        // The column's line: its name, then its type and nothing else.
        const std::string name = "c" + std::to_string(++n);
        std::string line;
        corvane::StrV lines(g_strsplit(text.c_str(), "\n", -1));
        for (char** l = lines.get(); *l; l++) {
            CString stripped(g_strstrip(g_strdup(*l)));
            if (g_str_has_prefix(stripped.get(), (name + " ").c_str())) line = stripped.get();
        }
        ASSERT_FALSE(line.empty()) << text;
        CString type(g_strstrip(g_strdup(line.substr(name.size()).c_str())));
        EXPECT_STREQ(type.get(), c.shown);
    }
}

TEST_F(DiagramTest, AnEmptyDiagramExportsAnEmptyPage) {
    const std::string pdf = dir.file("empty.pdf");
    corvane_interface_model_diagram_export(diagram, pdf.c_str());
    EXPECT_TRUE(take_alerts().empty());
    EXPECT_EQ(run("pdftoppm -r 18 -png -singlefile " + pdf + " " + dir.file("page")), 0);
    corvane_interface_model_diagram_export(diagram, dir.file("empty.png").c_str());
    ASSERT_TRUE(test::spin_until([&] { return !corvane::model::diagram_exporting(diagram); }, 30000));  // a PNG is written off the main loop
    EXPECT_TRUE(exists(dir.file("empty.png")));
}

G_GNUC_BEGIN_IGNORE_DEPRECATIONS
TEST_F(DiagramTest, TheSaveDialogAddsTheModelSuffixAndCancellingOpenChangesNothing) {
    // Whatever folder the chooser falls back to is the test's own.
    CString was(g_get_current_dir());
    ASSERT_EQ(g_chdir(dir.path().c_str()), 0);
    struct Back {
        const char* to;
        ~Back() { (void)!g_chdir(to); }
    } back{was.get()};
    create(CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 50, 50);
    struct Case {
        const char* typed;
        const char* saved;
    };
    for (const Case& c : {Case{"shop", "shop.cvn"}, Case{"two.cvn", "two.cvn"}, Case{"LOUD.CVN", "LOUD.CVN.cvn"}}) {
        corvane_interface_model_model_helper_save_model_to_file(diagram);
        GtkWidget* chooser = nullptr;
        ASSERT_TRUE(test::spin_until([&] {
            auto shown = test::visible_windows(GTK_TYPE_FILE_CHOOSER_DIALOG);
            chooser = shown.empty() ? nullptr : GTK_WIDGET(shown[0]);
            return chooser != nullptr;
        }));
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(chooser)), "Save file");
        auto folder = adopt(g_file_new_for_path(dir.path().c_str()));
        // The chooser settles on its folder a while after it shows (late on a busy machine, and
        // then it goes back to the folder it first loaded): the place is given again until it
        // holds for a moment.
        const std::string typed_path = dir.file(c.typed);
        auto chosen_path = [&] {
            auto chosen = adopt(gtk_file_chooser_get_file(GTK_FILE_CHOOSER(chooser)));
            CString p(chosen ? g_file_get_path(chosen.get()) : nullptr);
            return std::string(p ? p.get() : "");
        };
        test::spin_for(300);
        for (int i = 0; i < 50; i++) {
            if (chosen_path() == typed_path) {
                test::spin_for(300);
                if (chosen_path() == typed_path) break;
            }
            gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), folder.get(), nullptr);
            gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), c.typed);
            test::spin_for(300);
        }
        // The chooser checks the name before it answers (slowly on a loaded machine): Save is
        // pressed again only while the chooser is still up and nothing came of the last press.
        auto answered = [&] { return exists(dir.file(c.saved)) || test::visible_windows(GTK_TYPE_FILE_CHOOSER_DIALOG).empty(); };
        for (int i = 0; i < 6 && !answered(); i++) {
            gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
            test::spin_until(answered, 3000);
        }
        EXPECT_TRUE(test::spin_until([&] { return exists(dir.file(c.saved)); }, 5000)) << c.typed;
        EXPECT_EQ(zip_entries(dir.file(c.saved)), std::vector<std::string>{"content.json"});
        test::spin_until([] { return test::visible_windows(GTK_TYPE_FILE_CHOOSER_DIALOG).empty(); });
    }
    EXPECT_FALSE(exists(dir.file("shop")));

    corvane_interface_model_model_helper_load_model_from_file(diagram);
    GtkWidget* chooser = nullptr;
    ASSERT_TRUE(test::spin_until([&] {
        auto shown = test::visible_windows(GTK_TYPE_FILE_CHOOSER_DIALOG);
        chooser = shown.empty() ? nullptr : GTK_WIDGET(shown[0]);
        return chooser != nullptr;
    }));
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(chooser)), "Open file");
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
    EXPECT_TRUE(test::spin_until([] { return test::visible_windows(GTK_TYPE_FILE_CHOOSER_DIALOG).empty(); }));
    test::spin_for(100);
    EXPECT_EQ(count(diagram), 1);
    EXPECT_TRUE(take_alerts().empty());
}
G_GNUC_END_IGNORE_DEPRECATIONS

namespace {

// The bounding box (in pixels) of what is not white on a page image, or {-1, …} for a blank page.
struct Ink {
    int left = -1, top = -1, right = -1, bottom = -1;
};
Ink ink_of(GdkPixbuf* page) {
    Ink ink;
    const int w = gdk_pixbuf_get_width(page), h = gdk_pixbuf_get_height(page), n = gdk_pixbuf_get_n_channels(page);
    const guchar* pixels = gdk_pixbuf_get_pixels(page);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const guchar* p = pixels + y * gdk_pixbuf_get_rowstride(page) + x * n;
            if (p[0] > 240 && p[1] > 240 && p[2] > 240) continue;
            if (ink.left < 0 || x < ink.left) ink.left = x;
            if (ink.top < 0 || y < ink.top) ink.top = y;
            ink.right = std::max(ink.right, x);
            ink.bottom = std::max(ink.bottom, y);
        }
    return ink;
}

}  // namespace

// A PDF export fills its page: the diagram is scaled to the page inside a half-inch margin, on a
// landscape page when it is wider than tall, and centred; a small diagram is scaled up.
TEST_F(DiagramTest, APdfExportFitsTheDiagramToItsPage) {
    struct Case {
        const char* what;
        double w, h;
        const char* page;  // pdfinfo's page size
        int page_w, page_h;  // points
    };
    const std::vector<Case> cases = {
        {"wide", 1600, 400, "792 x 612 pts", 792, 612},
        {"tall", 300, 1400, "612 x 792 pts", 612, 792},
        {"small", 120, 80, "792 x 612 pts", 792, 612},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        corvane_interface_model_canvas_select_nodes_all(canvas_of(diagram));
        corvane_interface_model_diagram_delete_node_focused(diagram);
        Node* box = create(CORVANE_INTERFACE_MODEL_NODE_KIND_RECTANGLE, 300, 200);
        corvane_interface_model_node_set_width(box, c.w);
        corvane_interface_model_node_set_height(box, c.h);
        const std::string pdf = dir.file(std::string(c.what) + ".pdf");
        corvane_interface_model_diagram_export(diagram, pdf.c_str());
        std::string info;
        ASSERT_EQ(run("pdfinfo " + pdf, &info), 0);
        EXPECT_NE(info.find(c.page), std::string::npos) << info;
        // Rendered at 72 dpi, one pixel per point.
        const std::string image = dir.file(c.what);
        ASSERT_EQ(run("pdftoppm -r 72 -png -singlefile " + pdf + " " + image), 0);
        auto page = adopt(gdk_pixbuf_new_from_file((image + ".png").c_str(), nullptr));
        ASSERT_TRUE(page);
        const Ink ink = ink_of(page.get());
        ASSERT_GE(ink.left, 0);
        const double s = std::min((c.page_w - 72) / c.w, (c.page_h - 72) / c.h);
        // The box fills the area inside the margin along one side, and sits in its middle; its
        // outline (2 units wide, scaled with it) reaches that far beyond.
        const double drawn_w = ink.right - ink.left, drawn_h = ink.bottom - ink.top, outline = 2 * s + 3;
        EXPECT_NEAR(drawn_w, c.w * s, outline);
        EXPECT_NEAR(drawn_h, c.h * s, outline);
        EXPECT_TRUE(std::abs(drawn_w - (c.page_w - 72)) <= outline || std::abs(drawn_h - (c.page_h - 72)) <= outline);
        EXPECT_NEAR(ink.left + drawn_w / 2, c.page_w / 2.0, 3);
        EXPECT_NEAR(ink.top + drawn_h / 2, c.page_h / 2.0, 3);
    }
    EXPECT_TRUE(take_alerts().empty());
}

// What the user is doing on the canvas is not part of the picture: an export of a node that is
// selected, hovered and being edited shows no handles, no hover outline and no editing overlay, and
// the node keeps its state on the canvas.
TEST_F(DiagramTest, ExportsDrawNoSelectionHoverOrEditingMarks) {
    Node* table = create(CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 100, 100);
    const auto busy = CorvaneInterfaceModelNodeMode(CORVANE_INTERFACE_MODEL_NODE_MODE_FOCUSED |
                                                    CORVANE_INTERFACE_MODEL_NODE_MODE_HOVERED |
                                                    CORVANE_INTERFACE_MODEL_NODE_MODE_EDITABLE);
    corvane_interface_model_node_set_mode(table, busy);
    const std::string png = dir.file("busy.png");
    corvane_interface_model_diagram_export(diagram, png.c_str());
    ASSERT_TRUE(test::spin_until([&] { return !corvane::model::diagram_exporting(diagram); }, 30000));  // a PNG is written off the main loop
    auto picture = adopt(gdk_pixbuf_new_from_file(png.c_str(), nullptr));
    ASSERT_TRUE(picture);
    const int w = gdk_pixbuf_get_width(picture.get()), h = gdk_pixbuf_get_height(picture.get());
    const guchar* pixels = gdk_pixbuf_get_pixels(picture.get());
    const int stride = gdk_pixbuf_get_rowstride(picture.get());
    int red = 0, covered_margin = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const guchar* p = pixels + y * stride + x * 4;
            if (p[3] > 128 && p[0] > 200 && p[1] < 60 && p[2] < 60) red++;          // the hover outline
            if ((x < 6 || y < 6 || x >= w - 6 || y >= h - 6) && p[3] > 0) covered_margin++;  // overlay, handles
        }
    EXPECT_EQ(red, 0);
    EXPECT_EQ(covered_margin, 0);
    EXPECT_EQ(corvane_interface_model_node_get_mode(table), busy);
}

// A model file that cannot be a model is refused at once with one message naming the load, leaves
// the diagram as it was, and leaves nothing on disk: no file where there was none, no work folder,
// the file itself untouched. An entry with an over-long name is skipped and the model opens.
TEST_F(DiagramTest, HostileModelFilesAreRefusedWithAMessageAndLeaveNothingBehind) {
    create(CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 50, 50);
    const std::string own = dir.file("own.cvn");
    corvane_interface_model_diagram_save_to_file(diagram, own.c_str());
    ASSERT_TRUE(take_alerts().empty());
    auto* archive = corvane_interface_model_diagram_get_archive(diagram);

    const auto zip = write_zip;
    std::string long_name;
    for (int i = 0; i < 60; i++) long_name.append(99, 'd').push_back('/');
    long_name += "x";
    const std::string model_doc = R"({"version": "1.0.0.0", "nodes": [{"kind": 4, "name": "kept"}]})";
    struct Case {
        const char* what;
        std::string name;
        std::function<void(const std::string&)> make;
        const char* message;  // part of the alert; null: the file opens
    };
    const std::vector<Case> cases = {
        {"a file that is not there", "gone.cvn", [](const std::string&) {}, "No such file"},
        {"a FIFO", "fifo.cvn", [](const std::string& p) { test::make_hostile(p, test::Hostile::Fifo); }, "not a regular file"},
        {"a link to /dev/zero", "zero.cvn", [](const std::string& p) { test::make_hostile(p, test::Hostile::DevZero); },
         "not a regular file"},
        {"a folder", "folder.cvn", [](const std::string& p) { test::make_hostile(p, test::Hostile::Directory); },
         "not a regular file"},
        {"an empty file", "empty.cvn", [](const std::string& p) { test::write_file(p, ""); }, "holds no model document"},
        {"a ZIP without a content document", "other.cvn", [&](const std::string& p) { zip(p, {{"readme.txt", "hello"}}); },
         "holds no model document"},
        {"a bomb: 129 MiB of zeros", "bomb.cvn",
         [&](const std::string& p) {
             struct archive* a = archive_write_new();
             archive_write_set_format_zip(a);
             archive_write_open_filename(a, p.c_str());
             struct archive_entry* e = archive_entry_new();
             archive_entry_set_pathname(e, "content.json");
             archive_entry_set_filetype(e, AE_IFREG);
             archive_entry_set_perm(e, 0644);
             archive_entry_set_size(e, la_int64_t(129) << 20);
             archive_write_header(a, e);
             const std::string block(1 << 20, ' ');
             for (int i = 0; i < 129; i++) archive_write_data(a, block.data(), block.size());
             archive_entry_free(e);
             archive_write_close(a);
             archive_write_free(a);
         },
         "more than a model file holds"},
        {"a ZIP cut short", "cut.cvn",
         [&](const std::string& p) {
             std::string noise;
             guint32 seed = 3;
             for (int i = 0; i < 100000; i++) noise += char('a' + ((seed = seed * 1103515245u + 12345u) >> 24) % 26);
             zip(p, {{"content.json", R"({"nodes": [{"kind": 4, "name": ")" + noise + R"("}]})"}});
             const std::string whole = test::read_file(p);
             test::write_file(p, whole.substr(0, whole.size() / 2));
         },
         "Error"},
        {"a document without a list of nodes", "shape1.cvn", [&](const std::string& p) { zip(p, {{"content.json", R"({"version": "1"})"}}); },
         "no list of nodes"},
        {"a document whose nodes are no list", "shape2.cvn",
         [&](const std::string& p) { zip(p, {{"content.json", R"({"nodes": {"kind": 1}})"}}); }, "no list of nodes"},
        {"a document whose nodes are no objects", "shape3.cvn",
         [&](const std::string& p) { zip(p, {{"content.json", R"({"nodes": [1, "two", null]})"}}); }, "Node 3: it is not an object"},
        {"an entry named 6,000 bytes long", "deep.cvn",
         [&](const std::string& p) { zip(p, {{long_name, "deep"}, {"content.json", model_doc}}); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file(c.name);
        c.make(path);
        const std::string before = test::fingerprint(path);
        corvane_interface_model_diagram_load_from_file(diagram, path.c_str());
        ASSERT_TRUE(test::loaded(diagram));
        auto alerts = take_alerts();
        if (c.message) {
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_TRUE(g_str_has_prefix(alerts[0].c_str(), "Failed to load model: ")) << alerts[0];
            EXPECT_NE(alerts[0].find(c.message), std::string::npos) << alerts[0];
            ASSERT_EQ(count(diagram), 1);
            EXPECT_STREQ(name_of(at(diagram, 0)), "New table 1");
            EXPECT_EQ(corvane_interface_model_diagram_get_archive(diagram), archive);
        } else {
            EXPECT_TRUE(alerts.empty()) << alerts[0];
            ASSERT_EQ(count(diagram), 1);
            EXPECT_STREQ(name_of(at(diagram, 0)), "kept");
            corvane_interface_model_diagram_close(diagram);
        }
        EXPECT_EQ(test::fingerprint(path), before);
        // No work folder of the file, under its name or another's.
        for (const auto& name : test::files_in(dir.path()))
            EXPECT_FALSE(g_str_has_prefix(name.c_str(), (".~lock.corvane." + c.name).c_str())) << name;
        test::remove_hostile(path);
    }
}
