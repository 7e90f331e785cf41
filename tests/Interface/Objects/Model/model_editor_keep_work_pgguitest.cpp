// The model designer and the SQL editor keep the user's work: an import of 300 related tables
// lays out while the window goes on drawing, the import dialog imports the tables its switches
// show on after a scroll, an image node's picture survives save and reopen, a model whose content
// does not read as saved is refused with what could not be read, and the go-to bar takes the keys
// typed after Control+G and shows the line gone to.
#include <gtest/gtest.h>
#include <libpanel.h>
#include <glib/gstdio.h>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Interface/Business/connection_manager.hpp"
#include "Interface/Business/connection_manager_probe.hpp"
#include "Interface/Contracts/iworksheet.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Dialogs/entity_dialog.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Objects/Model/Inspectors/inspector_base.hpp"
#include "Interface/Objects/Model/Nodes/image.hpp"
#include "Interface/Objects/Model/inspector.hpp"
#include "Interface/Objects/Model/model_view.hpp"
#include "Interface/Shell/workspace.hpp"
#include "tests/Interface/Objects/Model/model_test_support.hpp"
#include "tests/Interface/Starter/starter_support.hpp"
#include "tests/Interface/Widgets/widget_test_support.hpp"
#include "tests/Interface/real_keys.hpp"
#include "tests/Interface/warning_watch.hpp"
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

template <typename T> T* child(Dialog* d, const char* id) {
    return reinterpret_cast<T*>(gtk_widget_get_template_child(GTK_WIDGET(d), CORVANE_INTERFACE_DIALOGS_TYPE_ENTITY_DIALOG, id));
}
GListModel* rows_model(Dialog* d) {
    GtkSelectionModel* model = gtk_column_view_get_model(child<GtkColumnView>(d, "entities"));
    return gtk_single_selection_get_model(GTK_SINGLE_SELECTION(model));
}
std::string meta_name(GObject* item) {
    return corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(item));
}
Ref<GObject> item_named(Dialog* d, const std::string& name) {
    GListModel* rows = rows_model(d);
    for (guint i = 0; rows && i < g_list_model_get_n_items(rows); i++) {
        auto row = adopt(GTK_TREE_LIST_ROW(g_list_model_get_item(rows, i)));
        auto item = adopt(G_OBJECT(gtk_tree_list_row_get_item(row.get())));
        if (meta_name(item.get()) == name) return item;
    }
    return {};
}
bool marked(GObject* item) { return GPOINTER_TO_INT(g_object_get_data(item, "SELECTION")) != 0; }

// Every switch on show with the item of its row.
void switches(GtkWidget* widget, std::vector<std::pair<GtkSwitch*, Ref<GObject>>>& out) {
    if (GTK_IS_SWITCH(widget) && gtk_widget_get_mapped(widget))
        if (auto* row = static_cast<GtkTreeListRow*>(g_object_get_data(G_OBJECT(widget), "ListItem")))
            out.emplace_back(GTK_SWITCH(widget), adopt(G_OBJECT(gtk_tree_list_row_get_item(row))));
    for (GtkWidget* c = gtk_widget_get_first_child(widget); c; c = gtk_widget_get_next_sibling(c)) switches(c, out);
}

// Where the user sees a table's switch in the list, and which table it is.
struct Seen {
    graphene_point_t at;
    std::string name;
};

// The switches of tables (not schemas) wholly inside the list's window, top to bottom.
std::vector<Seen> tables_on_show(Dialog* d) {
    auto* list = GTK_WIDGET(child<GtkColumnView>(d, "entities"));
    GtkWidget* scroller = gtk_widget_get_ancestor(list, GTK_TYPE_SCROLLED_WINDOW);
    GtkWidget* frame = scroller ? scroller : list;
    std::vector<std::pair<GtkSwitch*, Ref<GObject>>> all;
    switches(list, all);
    std::vector<Seen> out;
    for (auto& [toggle, item] : all) {
        if (!CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(item.get())) continue;
        graphene_rect_t bounds;
        if (!gtk_widget_compute_bounds(GTK_WIDGET(toggle), frame, &bounds) || bounds.size.width <= 0 || bounds.origin.x < 0) continue;
        if (bounds.origin.y < 0 || bounds.origin.y + bounds.size.height > gtk_widget_get_height(frame)) continue;
        graphene_point_t centre = GRAPHENE_POINT_INIT(bounds.origin.x + bounds.size.width / 2, bounds.origin.y + bounds.size.height / 2);
        out.push_back({centre, meta_name(item.get())});
    }
    std::sort(out.begin(), out.end(), [](const Seen& a, const Seen& b) { return a.at.y < b.at.y; });
    return out;
}

// The tables on show once the list stands still (at least `least` of them): a list still being laid
// out moves its rows under the pointer.
std::vector<Seen> settled_tables(Dialog* d, size_t least) {
    std::vector<Seen> before, now;
    auto same = [](const std::vector<Seen>& a, const std::vector<Seen>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); i++)
            if (a[i].name != b[i].name || a[i].at.x != b[i].at.x || a[i].at.y != b[i].at.y) return false;
        return true;
    };
    spin_until([&] {
        before = tables_on_show(d);
        if (before.size() < least) return false;
        spin_for(100);
        now = tables_on_show(d);
        return same(before, now);
    }, 20000);
    return now;
}

// A click on the switch at `at` of the list's window, as the pointer lands on whatever is there now.
void click_at(Dialog* d, graphene_point_t at) {
    auto* list = GTK_WIDGET(child<GtkColumnView>(d, "entities"));
    GtkWidget* scroller = gtk_widget_get_ancestor(list, GTK_TYPE_SCROLLED_WINDOW);
    GtkWidget* frame = scroller ? scroller : list;
    GtkWidget* hit = gtk_widget_pick(frame, at.x, at.y, GTK_PICK_DEFAULT);
    GtkWidget* toggle = hit && GTK_IS_SWITCH(hit) ? hit : hit ? gtk_widget_get_ancestor(hit, GTK_TYPE_SWITCH) : nullptr;
    ASSERT_TRUE(toggle) << "no switch at " << at.x << "," << at.y;
    gtk_switch_set_active(GTK_SWITCH(toggle), !gtk_switch_get_active(GTK_SWITCH(toggle)));
    // The time a person takes to move to the next row.
    spin_for(120);
}

void turn_on(Dialog* d, const std::string& name) {
    auto item = item_named(d, name);
    ASSERT_TRUE(item) << name;
    std::vector<std::pair<GtkSwitch*, Ref<GObject>>> all;
    ASSERT_TRUE(spin_until([&] {
        all.clear();
        switches(GTK_WIDGET(d), all);
        return std::any_of(all.begin(), all.end(), [&](auto& s) { return s.second.get() == item.get(); });
    })) << name;
    for (auto& [toggle, shown] : all)
        if (shown.get() == item.get()) gtk_switch_set_active(toggle, TRUE);
    EXPECT_TRUE(spin_until([&] { return marked(item.get()); })) << name;
}

void expand(Dialog* d, const std::string& name) {
    GListModel* rows = rows_model(d);
    for (guint i = 0; rows && i < g_list_model_get_n_items(rows); i++) {
        auto row = adopt(GTK_TREE_LIST_ROW(g_list_model_get_item(rows, i)));
        auto item = adopt(G_OBJECT(gtk_tree_list_row_get_item(row.get())));
        if (meta_name(item.get()) == name) gtk_tree_list_row_set_expanded(row.get(), TRUE);
    }
    spin_for(100);
}

CorvaneInterfaceContractsIdeIWorkspace* open_tab(Activated& a, const char* title) {
    CorvaneInterfaceContractsIdeIWorkspace* ws = nullptr;
    if (!select_row(a.starter(), title) || !a.activate("starter.open")) return nullptr;
    if (!spin_until([&] { return (ws = corvane_interface_contracts_ide_iworkbench_get_workspace(a.bench())) != nullptr; }, 10000)) return nullptr;
    if (!spin_until([&] { return corvane_interface_contracts_ide_iworkspace_get_explorer(ws) != nullptr; }, 10000)) return nullptr;
    spin_for(200);
    return ws;
}

CorvaneInterfaceObjectsModelView* new_model_page(CorvaneInterfaceContractsIdeIWorkspace* ws) {
    auto* sheet = corvane_interface_contracts_ide_iworkspace_build_page(ws, CORVANE_INTERFACE_OBJECTS_TYPE_MODEL_VIEW, "Model",
                                                                       "corvane-file-model", "", "", "", "", FALSE);
    if (!sheet) return nullptr;
    g_object_unref(sheet);
    return CORVANE_INTERFACE_OBJECTS_MODEL_VIEW(sheet);
}

Dialog* open_import(Activated& a, Server* profile) {
    GtkWindow* found = nullptr;
    if (!a.activate("diagram.import")) return nullptr;
    spin_until([&] { return (found = a.find_dialog([](GtkWindow* w) { return CORVANE_INTERFACE_DIALOGS_IS_ENTITY_DIALOG(w); })) != nullptr; });
    if (!found) return nullptr;
    auto* d = CORVANE_INTERFACE_DIALOGS_ENTITY_DIALOG(found);
    spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(d)); });
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(child<GtkComboBoxText>(d, "combo_connections")),
                                corvane_providers_contracts_server_get_uuid(profile));
    spin_until([&] { return rows_model(d) && g_list_model_get_n_items(rows_model(d)) >= 3; }, 10000);
    return d;
}

std::multiset<std::string> node_names(CorvaneInterfaceModelDiagram* diagram) {
    std::multiset<std::string> out;
    GeeArrayList* nodes = corvane_interface_model_diagram_get_nodes(diagram);
    for (int i = 0; i < model::node_count(nodes); i++) out.insert(str_or(corvane_interface_model_node_get_name(model::node_at(nodes, i))));
    return out;
}

// A ZIP model file holding `content` as its content document.
void write_model(const std::string& path, const std::string& content) {
    struct archive* zip = archive_write_new();
    archive_write_set_format_zip(zip);
    ASSERT_EQ(archive_write_open_filename(zip, path.c_str()), ARCHIVE_OK);
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, "content.json");
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, la_int64_t(content.size()));
    archive_write_header(zip, entry);
    archive_write_data(zip, content.data(), content.size());
    archive_entry_free(entry);
    archive_write_close(zip);
    archive_write_free(zip);
}

// Loads `path` into `diagram`; the error's message, or "" when it loaded.
std::string load(CorvaneInterfaceModelDiagram* diagram, const std::string& path) {
    bool done = false;
    std::string message;
    model::diagram_load(diagram, path.c_str(), [&](const GError* error) {
        message = error ? error->message : "";
        done = true;
    });
    EXPECT_TRUE(spin_until([&] { return done; }, 20000));
    return message;
}

}  // namespace

// A database of 300 tables in three schemas, with awkward names, composite and self-referencing
// foreign keys and keys across schemas. Nine tables switched on in the import dialog (five, a
// scroll, four more) are the nine imported; then all 300 are imported and laid out while the
// window goes on drawing.
TEST(ModelAndEditorKeepWork, TheSwitchedOnTablesAreImportedAndThreeHundredLayOutWhileTheWindowDraws) {
    business::set_collect_delay(60000);
    ScratchDb db("many");
    db.exec(R"SQL(
DO $$
DECLARE s text; i int; n text; prev text;
BEGIN
  FOREACH s IN ARRAY ARRAY['sales', 'Stock Room', 'people"q'] LOOP
    EXECUTE format('CREATE SCHEMA %I', s);
    prev := NULL;
    FOR i IN 1..100 LOOP
      n := CASE WHEN i % 10 = 0 THEN format('Table %s "x"', lpad(i::text, 3, '0')) ELSE format('t%s', lpad(i::text, 3, '0')) END;
      EXECUTE format('CREATE TABLE %I.%I (id int, part int, parent int, prev_id int, prev_part int, PRIMARY KEY (id, part))', s, n);
      IF i % 7 = 0 THEN
        EXECUTE format('ALTER TABLE %I.%I ADD FOREIGN KEY (parent, part) REFERENCES %I.%I (id, part)', s, n, s, n);
      END IF;
      IF prev IS NOT NULL THEN
        EXECUTE format('ALTER TABLE %I.%I ADD FOREIGN KEY (prev_id, prev_part) REFERENCES %I.%I (id, part)', s, n, s, prev);
      END IF;
      IF i % 3 = 0 THEN prev := n; END IF;
    END LOOP;
  END LOOP;
  ALTER TABLE "Stock Room".t001 ADD FOREIGN KEY (prev_id, prev_part) REFERENCES sales.t001 (id, part);
END $$)SQL");
    ASSERT_EQ(db.exec("SELECT count(*) FROM pg_tables WHERE schemaname IN ('sales', 'Stock Room', 'people\"q')"), "300");
    auto profile = profile_for("Many tables", db.name());
    Activated a([&](Setting* tree) { add(corvane_providers_contracts_server_setting_get_servers(tree), profile.get()); });
    auto* ws = open_tab(a, "Many tables");
    ASSERT_TRUE(ws);

    // Nine tables switched on where the user sees them: five, a scroll, four more.
    auto* chosen = new_model_page(ws);
    ASSERT_TRUE(chosen);
    auto* d = open_import(a, profile.get());
    ASSERT_TRUE(d);
    // Tall enough to show a dozen tables at a time.
    gtk_window_set_default_size(GTK_WINDOW(d), 700, 1000);
    spin_until([&] { return gtk_widget_get_height(GTK_WIDGET(d)) >= 900; });
    expand(d, "sales");
    std::vector<Seen> shown;
    ASSERT_GE((shown = settled_tables(d, 6)).size(), 6u);
    std::set<std::string> expected;
    // The first five as they stand on screen before any click.
    const std::vector<Seen> first(shown.begin() + 1, shown.begin() + 6);
    for (const Seen& s : first) {
        click_at(d, s.at);
        expected.insert(s.name);
    }
    GtkAdjustment* scroll = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(child<GtkColumnView>(d, "entities")));
    ASSERT_GT(gtk_adjustment_get_upper(scroll), gtk_adjustment_get_page_size(scroll) * 2);
    gtk_adjustment_set_value(scroll, gtk_adjustment_get_value(scroll) + gtk_adjustment_get_page_size(scroll) * 1.5);
    spin_for(200);
    ASSERT_GE((shown = settled_tables(d, 5)).size(), 5u);
    const std::vector<Seen> then(shown.begin() + 1, shown.begin() + 5);
    for (const Seen& s : then) {
        EXPECT_EQ(expected.count(s.name), 0u) << s.name << " was on show before the scroll";
        click_at(d, s.at);
        expected.insert(s.name);
    }
    ASSERT_EQ(expected.size(), 9u);
    // The switches on show say the same as what will be imported.
    std::vector<std::pair<GtkSwitch*, Ref<GObject>>> all;
    switches(GTK_WIDGET(d), all);
    for (auto& [toggle, item] : all) {
        if (!CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(item.get())) continue;
        EXPECT_EQ(bool(gtk_switch_get_active(toggle)), expected.count(meta_name(item.get())) == 1) << meta_name(item.get());
    }
    corvane_interface_contracts_ide_iworkspace_show_worksheet(ws, CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(chosen));
    g_signal_emit_by_name(child<GtkButton>(d, "btn_ok"), "clicked");
    ASSERT_TRUE(spin_until([&] { return model::diagram_importing(chosen->diagram) || !node_names(chosen->diagram).empty(); }));
    ASSERT_TRUE(imported(chosen->diagram));
    const auto got = node_names(chosen->diagram);
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), expected);
    EXPECT_EQ(got.size(), 9u);

    // All 300: read, placed and laid out.
    auto* everything = new_model_page(ws);
    ASSERT_TRUE(everything);
    d = open_import(a, profile.get());
    ASSERT_TRUE(d);
    for (const char* schema : {"sales", "Stock Room", "people\"q"}) turn_on(d, schema);
    corvane_interface_contracts_ide_iworkspace_show_worksheet(ws, CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(everything));
    // (How long the window waits meanwhile is measured by bench/diagram.cpp.)
    g_signal_emit_by_name(child<GtkButton>(d, "btn_ok"), "clicked");
    ASSERT_TRUE(spin_until([&] { return model::diagram_importing(everything->diagram); }));
    ASSERT_TRUE(spin_until([&] { return !model::diagram_importing(everything->diagram); }, 120000));
    EXPECT_EQ(node_names(everything->diagram).size(), 300u);
    // Laid out: no two boxes on one place.
    std::set<std::pair<int, int>> places;
    GeeArrayList* nodes = corvane_interface_model_diagram_get_nodes(everything->diagram);
    for (int i = 0; i < model::node_count(nodes); i++)
        places.emplace(int(corvane_interface_model_node_get_left(model::node_at(nodes, i))),
                       int(corvane_interface_model_node_get_top(model::node_at(nodes, i))));
    EXPECT_EQ(places.size(), 300u);
    a.close_toplevels();
    corvane_interface_business_connection_manager_close(corvane_interface_business_connection_manager_get_singleton());
}

// A picture picked for an image node (its file written into the node, as the file dialog does,
// while the inspector shows the node) is in the saved model, and there after its file is gone.
// A model whose content does not read as saved is refused with what could not be read.
TEST(ModelAndEditorKeepWork, AnImagesPictureIsKeptAndADamagedModelIsRefused) {
    use_bundled_icons();
    TempDir dir;
    // A model page with the inspector beside it, following its diagram.
    auto* page = corvane_interface_objects_model_view_new();
    auto inspector = adopt(CORVANE_INTERFACE_MODEL_INSPECTOR(g_object_ref_sink(corvane_interface_model_inspector_new())));
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_hexpand(GTK_WIDGET(page), TRUE);
    gtk_box_append(GTK_BOX(box), GTK_WIDGET(page));
    gtk_box_append(GTK_BOX(box), GTK_WIDGET(inspector.get()));
    GtkWindow* own = show_in_window(box, 1100, 700);
    corvane_interface_model_inspector_initialize(inspector.get(), page->diagram);
    ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(page)); }));
    auto inspected = [&](const char* kind) {
        GtkWidget* sheet = gtk_stack_get_child_by_name(model::inspector_stack(inspector.get()), kind);
        return sheet ? corvane_interface_model_inspector_base_get_node(CORVANE_INTERFACE_MODEL_INSPECTOR_BASE(sheet)) : nullptr;
    };

    // A 40 × 30 red picture.
    const std::string png = dir.file("red.png");
    {
        auto picture = adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 40, 30));
        gdk_pixbuf_fill(picture.get(), 0xff0000ff);
        ASSERT_TRUE(gdk_pixbuf_save(picture.get(), png.c_str(), "png", nullptr, nullptr));
    }
    auto* canvas = corvane_interface_model_diagram_get_canvas(page->diagram);
    auto image = adopt(corvane_interface_model_node_factory_model(CORVANE_INTERFACE_MODEL_NODE_KIND_IMAGE));
    corvane_interface_model_node_initialize(image.get(), canvas, 40, 40);
    gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_interface_model_diagram_get_nodes(page->diagram)), image.get());
    model::diagram_press(page->diagram, GDK_BUTTON_PRIMARY, 50, 50, GdkModifierType(0));
    spin_for(50);
    ASSERT_EQ(inspected("image"), image.get());
    g_object_set(image.get(), "filename", png.c_str(), nullptr);
    spin_for(50);
    EXPECT_STREQ(corvane_interface_model_image_get_filename(CORVANE_INTERFACE_MODEL_IMAGE(image.get())), png.c_str());
    ASSERT_TRUE(corvane_interface_model_image_get_pixbuf(CORVANE_INTERFACE_MODEL_IMAGE(image.get())));

    const std::string saved = dir.file("pictures.cvn");
    Error error;
    ASSERT_TRUE(model::diagram_save(page->diagram, saved.c_str(), error.out())) << (error ? error->message : "");
    ASSERT_EQ(g_remove(png.c_str()), 0);
    auto* again = corvane_interface_model_diagram_new();
    g_object_ref_sink(again);
    EXPECT_EQ(load(again, saved), "");
    GeeArrayList* nodes = corvane_interface_model_diagram_get_nodes(again);
    ASSERT_EQ(model::node_count(nodes), 1);
    ASSERT_TRUE(CORVANE_INTERFACE_MODEL_IS_IMAGE(model::node_at(nodes, 0)));
    auto* back = CORVANE_INTERFACE_MODEL_IMAGE(model::node_at(nodes, 0));
    EXPECT_STREQ(corvane_interface_model_image_get_filename(back), png.c_str());
    GdkPixbuf* picture = corvane_interface_model_image_get_pixbuf(back);
    ASSERT_TRUE(picture);
    EXPECT_EQ(gdk_pixbuf_get_width(picture), 40);
    EXPECT_EQ(gdk_pixbuf_get_height(picture), 30);
    const guchar* px = gdk_pixbuf_read_pixels(picture);
    EXPECT_EQ(px[0], 0xff);
    EXPECT_EQ(px[1], 0x00);
    corvane_interface_model_diagram_close(again);
    g_object_unref(again);

    // Damaged content: a position that is no number, a node that says not what it is, a table
    // without its definition. Nothing of it is opened, the reason names each, and a model already
    // open stays as it was; Save As then writes what was open.
    const std::string damaged = dir.file("damaged.cvn");
    write_model(damaged, R"({"nodes": [
        {"kind": 1, "name": "orders", "left": "ten", "top": 5, "table": {"name": "orders", "columns": [{"name": "id"}]}},
        {"name": "nameless"},
        {"kind": 1, "name": "bare", "left": 1, "top": 1}]})");
    const std::string why = load(page->diagram, damaged);
    EXPECT_NE(why.find("\"left\""), std::string::npos) << why;
    EXPECT_NE(why.find("Node 2"), std::string::npos) << why;
    EXPECT_NE(why.find("bare"), std::string::npos) << why;
    ASSERT_EQ(model::node_count(corvane_interface_model_diagram_get_nodes(page->diagram)), 1);
    EXPECT_TRUE(CORVANE_INTERFACE_MODEL_IS_IMAGE(model::node_at(corvane_interface_model_diagram_get_nodes(page->diagram), 0)));
    const std::string copy = dir.file("copy.cvn");
    ASSERT_TRUE(model::diagram_save(page->diagram, copy.c_str(), error.out())) << (error ? error->message : "");
    auto* third = corvane_interface_model_diagram_new();
    g_object_ref_sink(third);
    EXPECT_EQ(load(third, copy), "");
    EXPECT_EQ(model::node_count(corvane_interface_model_diagram_get_nodes(third)), 1);
    corvane_interface_model_diagram_close(third);
    g_object_unref(third);

    // Another model opened on the page: the inspector holds nothing of the one it replaced.
    EXPECT_EQ(load(page->diagram, copy), "");
    EXPECT_NE(inspected("image"), image.get());
    gtk_window_destroy(own);
    spin_for(20);
}

// Control+G, then the digits of a line, typed at once: the script stays as it was, the caret is on
// that line and the line is on screen. Control+A selects the bar's text, not the script's;
// Escape closes the bar and gives the keys back to the script. The script's lines are measured
// before they are drawn: the scroll bars are drawn as laid out, with no toolkit warning.
TEST(ModelAndEditorKeepWork, GoToLineTakesTheKeysAndShowsTheLine) {
    WarningWatch warnings;
    auto* view = corvane_interface_editor_code_view_new();
    GtkWindow* window = show_in_window(GTK_WIDGET(view), 900, 600);
    ASSERT_TRUE(real_keys_available(GTK_WIDGET(window)));
    std::string script;
    for (int i = 1; i <= 40000; i++)
        script += "SELECT id" + std::to_string(i) + ", name FROM orders WHERE id" + std::to_string(i) + " = " +
                  std::to_string(i % 97) + (i % 5 == 0 ? " AND a rather long condition that wraps on a narrow window" : "") + ";\n";
    corvane_interface_editor_code_view_set_text(view, script.c_str());
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(view->buffer);
    auto text = [&] {
        GtkTextIter s, e;
        gtk_text_buffer_get_bounds(buffer, &s, &e);
        CString all(gtk_text_buffer_get_text(buffer, &s, &e, TRUE));
        return std::string(all.get());
    };
    auto caret_line = [&] {
        GtkTextIter it;
        gtk_text_buffer_get_iter_at_mark(buffer, &it, gtk_text_buffer_get_insert(buffer));
        return gtk_text_iter_get_line(&it);
    };
    auto goto_bar = reinterpret_cast<GtkRevealer*>(
        gtk_widget_get_template_child(GTK_WIDGET(view), CORVANE_INTERFACE_EDITOR_TYPE_CODE_VIEW, "revealer_goto"));
    auto caret_on_screen = [&] {
        GdkRectangle visible, caret;
        gtk_text_view_get_visible_rect(GTK_TEXT_VIEW(view->editor), &visible);
        GtkTextIter it;
        gtk_text_buffer_get_iter_at_mark(buffer, &it, gtk_text_buffer_get_insert(buffer));
        gtk_text_view_get_iter_location(GTK_TEXT_VIEW(view->editor), &it, &caret);
        return caret.y >= visible.y && caret.y + caret.height <= visible.y + visible.height;
    };
    spin_for(200);
    gtk_widget_grab_focus(GTK_WIDGET(view->editor));
    give_keyboard(GTK_WIDGET(window));

    struct Case {
        const char* why;
        std::vector<std::pair<guint, bool>> keys;  // after Control+G
        int line;                                  // the caret's line after (from 0), -1: where it was
    };
    const std::vector<Case> cases = {
        {"digits and Return", {{GDK_KEY_3, false}, {GDK_KEY_1, false}, {GDK_KEY_2, false}, {GDK_KEY_5, false}, {GDK_KEY_0, false}, {GDK_KEY_Return, false}}, 31249},
        {"Control+A, digits, Return", {{GDK_KEY_a, true}, {GDK_KEY_1, false}, {GDK_KEY_2, false}, {GDK_KEY_0, false}, {GDK_KEY_Return, false}}, 119},
        {"digits, Escape", {{GDK_KEY_7, false}, {GDK_KEY_7, false}, {GDK_KEY_Escape, false}}, -1},
    };
    const std::string before = text();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const int was = caret_line();
        // As a fast typist: all the keys waiting before the bar has slid in.
        std::vector<std::pair<guint, bool>> keys = {{GDK_KEY_g, true}};
        keys.insert(keys.end(), c.keys.begin(), c.keys.end());
        send_real_keys_at_once(GTK_WIDGET(window), keys);
        EXPECT_TRUE(spin_until([&] { return !gtk_revealer_get_reveal_child(goto_bar); })) << "the bar stays open";
        EXPECT_EQ(text(), before);
        EXPECT_EQ(caret_line(), c.line < 0 ? was : c.line);
        EXPECT_TRUE(spin_until(caret_on_screen, 60000)) << "the caret's line is off screen";
        EXPECT_TRUE(gtk_widget_has_focus(GTK_WIDGET(view->editor))) << "the keys go back to the script";
    }
    // And the keys go to the script again.
    send_real_keys_at_once(GTK_WIDGET(window), {{GDK_KEY_x, false}});
    EXPECT_EQ(text().size(), before.size() + 1);
    spin_for(200);
    EXPECT_TRUE(warnings.seen().empty()) << testing::PrintToString(warnings.seen());
    gtk_window_destroy(window);
}
