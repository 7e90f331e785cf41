// The tools page in the running program: its five tiles, what a press on one starts, and tiles
// rebuilt (not doubled) when the page is initialized again.
#include "tests/Interface/Objects/opened_workspace.hpp"

#include "Interface/Objects/History/history_view.hpp"
#include "Interface/Objects/tools_view.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using Tools = CorvaneInterfaceObjectsToolsView;

struct ToolsTab : OpenedWorkspace {
    Tools* view = nullptr;

    ToolsTab() {
        auto* sheet = corvane_interface_contracts_ide_iworkspace_build_page(workspace(), CORVANE_INTERFACE_OBJECTS_TYPE_TOOLS_VIEW, "Tools",
                                                                            "corvane-feature-tools", "", "", "", "", FALSE);
        if (CORVANE_INTERFACE_OBJECTS_IS_TOOLS_VIEW(sheet)) view = CORVANE_INTERFACE_OBJECTS_TOOLS_VIEW(sheet);
    }
    std::vector<GtkFlowBoxChild*> tiles() const {
        std::vector<GtkFlowBoxChild*> out;
        for (GtkWidget* c = gtk_widget_get_first_child(GTK_WIDGET(view->flow_box)); c; c = gtk_widget_get_next_sibling(c))
            if (GTK_IS_FLOW_BOX_CHILD(c)) out.push_back(GTK_FLOW_BOX_CHILD(c));
        return out;
    }
    static std::string data(GtkFlowBoxChild* tile, const char* key) {
        return str_or(static_cast<const char*>(g_object_get_data(G_OBJECT(gtk_flow_box_child_get_child(tile)), key)));
    }
    GtkFlowBoxChild* tile(const std::string& title) const {
        for (auto* t : tiles())
            if (data(t, "title") == title) return t;
        return nullptr;
    }
    // A primary press on the tile, as the pointer gives it.
    static void press(GtkFlowBoxChild* tile) {
        GtkWidget* box = gtk_flow_box_child_get_child(tile);
        GListModel* controllers = gtk_widget_observe_controllers(box);
        for (guint i = 0; i < g_list_model_get_n_items(controllers); i++) {
            auto controller = adopt(static_cast<GObject*>(g_list_model_get_item(controllers, i)));
            if (GTK_IS_GESTURE_CLICK(controller.get())) g_signal_emit_by_name(controller.get(), "pressed", 1, 10.0, 10.0);
        }
        g_object_unref(controllers);
    }
    std::vector<GtkFlowBoxChild*> selected() const {
        std::vector<GtkFlowBoxChild*> out;
        GList* list = gtk_flow_box_get_selected_children(view->flow_box);
        for (GList* l = list; l; l = l->next) out.push_back(GTK_FLOW_BOX_CHILD(l->data));
        g_list_free(list);
        return out;
    }
};

}  // namespace

TEST(ToolsView, ShowsFiveTilesWithTheFirstSelected) {
    ToolsTab t;
    ASSERT_TRUE(t.view);
    auto tiles = t.tiles();
    ASSERT_EQ(tiles.size(), 5u);
    const char* titles[] = {"Export data", "Import data", "History logs", "Generate document", "Model"};
    const char* actions[] = {"export", "import", "history", "document", "diagram"};
    for (size_t i = 0; i < 5; i++) {
        EXPECT_EQ(ToolsTab::data(tiles[i], "title"), titles[i]);
        EXPECT_EQ(ToolsTab::data(tiles[i], "action"), actions[i]);
    }
    EXPECT_EQ(t.selected(), std::vector<GtkFlowBoxChild*>{tiles[0]});

    // Initializing again rebuilds the tiles: still five.
    corvane_interface_objects_worksheet_initialize(CORVANE_INTERFACE_OBJECTS_WORKSHEET(t.view), t.connection(), "", "", "", "");
    EXPECT_EQ(t.tiles().size(), 5u);
    EXPECT_EQ(t.selected().size(), 1u);
    EXPECT_EQ(ToolsTab::data(t.selected()[0], "title"), "Export data");
}

TEST(ToolsView, APressStartsTheToolOfTheTile) {
    ToolsTab t;
    ASSERT_TRUE(t.view);
    // The history page is part of the program: its tile opens it.
    GtkFlowBoxChild* history = t.tile("History logs");
    ASSERT_TRUE(history);
    EXPECT_TRUE(gtk_widget_get_sensitive(GTK_WIDGET(history)));
    ToolsTab::press(history);
    EXPECT_TRUE(spin_until([&] { return CORVANE_INTERFACE_OBJECTS_IS_HISTORY_VIEW(t.current()); }));
    EXPECT_EQ(t.selected(), std::vector<GtkFlowBoxChild*>{history});

    // The model page is part of the program too: its tile is on and runs its command (with no
    // object chosen in the tree it opens nothing). A command turned off turns its tile off.
    GtkFlowBoxChild* model = t.tile("Model");
    ASSERT_TRUE(model);
    EXPECT_TRUE(gtk_widget_get_sensitive(GTK_WIDGET(model)));
    GActionGroup* tools = corvane_interface_helpers_action_helper_lookup_group("tools");
    ASSERT_TRUE(tools);
    GAction* diagram = g_action_map_lookup_action(G_ACTION_MAP(tools), "diagram");
    ASSERT_TRUE(diagram);
    int runs = 0;
    gulong id = g_signal_connect_swapped(diagram, "activate", G_CALLBACK(+[](int* n) { ++*n; }), &runs);
    ToolsTab::press(model);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(t.selected(), std::vector<GtkFlowBoxChild*>{model});
    g_simple_action_set_enabled(G_SIMPLE_ACTION(diagram), FALSE);
    EXPECT_FALSE(gtk_widget_get_sensitive(GTK_WIDGET(model)));
    g_simple_action_set_enabled(G_SIMPLE_ACTION(diagram), TRUE);
    EXPECT_TRUE(gtk_widget_get_sensitive(GTK_WIDGET(model)));
    g_signal_handler_disconnect(diagram, id);
}
