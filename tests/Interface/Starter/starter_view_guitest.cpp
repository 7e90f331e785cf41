// The start page over a seeded profile tree: order, placeholder, reloads, selection, keys and drops.
#include <gtest/gtest.h>
#include <algorithm>

#include "Interface/Starter/starter_view.hpp"
#include "tests/Interface/Starter/starter_support.hpp"
#include "tests/support/gui_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// Org A { G1 { S1 } }, top-level group G2 { S2 }, G3 (empty), top-level profiles S3 and S4.
void seed_tree(Setting* tree) {
    auto org = adopt(corvane_providers_contracts_organization_new_with_name("Org A"));
    auto g1 = adopt(corvane_providers_contracts_server_group_new_with_name("G1"));
    add(corvane_providers_contracts_server_group_get_servers(g1.get()), make_server("S1").get());
    add(corvane_providers_contracts_organization_get_groups(org.get()), g1.get());
    add(corvane_providers_contracts_server_setting_get_organizations(tree), org.get());
    auto g2 = adopt(corvane_providers_contracts_server_group_new_with_name("G2"));
    add(corvane_providers_contracts_server_group_get_servers(g2.get()), make_server("S2").get());
    add(corvane_providers_contracts_server_setting_get_groups(tree), g2.get());
    auto g3 = adopt(corvane_providers_contracts_server_group_new_with_name("G3"));
    add(corvane_providers_contracts_server_setting_get_groups(tree), g3.get());
    auto s3 = make_server("S3");
    corvane_providers_contracts_server_set_uuid(s3.get(), "0A0B0C0D-0000-4000-8000-000000000003");
    add(corvane_providers_contracts_server_setting_get_servers(tree), s3.get());
    add(corvane_providers_contracts_server_setting_get_servers(tree), make_server("S4").get());
}

GtkWidget* view(const Activated& a, const char* name) {
    return template_child(a.starter(), CORVANE_INTERFACE_STARTER_TYPE_STARTER_VIEW, name);
}

}  // namespace

TEST(StartPage, ListsThePlaceholderThenOrganizationsGroupsAndProfiles) {
    Activated a(seed_tree);
    auto* page = a.starter();
    EXPECT_EQ(row_names(page), (std::vector<std::string>{"New connection", "Org A", "G2", "G3", "S3", "S4"}));

    // Children appear below their parent when it is expanded; an empty group has no expander.
    gtk_tree_list_row_set_expanded(row_named(page, "Org A"), TRUE);
    gtk_tree_list_row_set_expanded(row_named(page, "G1"), TRUE);
    EXPECT_EQ(row_names(page), (std::vector<std::string>{"New connection", "Org A", "G1", "S1", "G2", "G3", "S3", "S4"}));
    EXPECT_FALSE(gtk_tree_list_row_is_expandable(row_named(page, "G3")));
    EXPECT_FALSE(gtk_tree_list_row_is_expandable(row_named(page, "S3")));

    // Icon grid first, table second; the shell adds its home page after them.
    AdwCarousel* carousel = corvane_interface_starter_starter_view_get_carousel(page);
    ASSERT_GE(adw_carousel_get_n_pages(carousel), 2u);
    EXPECT_STREQ(gtk_widget_get_name(adw_carousel_get_nth_page(carousel, 0)), "view_iconic");
    EXPECT_STREQ(gtk_widget_get_name(adw_carousel_get_nth_page(carousel, 1)), "view_detail");
}

TEST(StartPage, ThePlaceholderRowShowsNoProfileValues) {
    Activated a;  // an empty tree
    auto* page = a.starter();
    EXPECT_EQ(row_names(page), (std::vector<std::string>{"New connection"}));
    GtkWidget* table = view(a, "view_detail");
    ASSERT_TRUE(spin_until([&] { return shows_text(table, "New connection"); }));
    std::vector<std::string> texts;
    collect_texts(table, texts);
    // Column titles come first, then the cells of the one row.
    auto first = std::find(texts.begin(), texts.end(), "New connection");
    ASSERT_LE(first + 8, texts.end());
    auto cells = std::vector<std::string>(first, first + 8);
    // It stands for no profile: it has no provider, database, port, SSL or tunnel to show.
    EXPECT_EQ(cells, (std::vector<std::string>{"New connection", "", "", "", "", "", "", ""}));
    // The grid shows the provider's icon name, "unknown" for the placeholder.
    GtkWidget* grid = view(a, "view_iconic");
    ASSERT_TRUE(spin_until([&] { return shows_text(grid, "New connection"); }));
    bool icon = false;
    std::function<void(GtkWidget*)> walk = [&](GtkWidget* w) {
        if (GTK_IS_IMAGE(w) && g_strcmp0(gtk_image_get_icon_name(GTK_IMAGE(w)), "corvane-server-unknown") == 0) icon = true;
        for (GtkWidget* c = gtk_widget_get_first_child(w); c; c = gtk_widget_get_next_sibling(c)) walk(c);
    };
    walk(grid);
    EXPECT_TRUE(icon);
}

TEST(StartPage, EveryChangeOfTheTreeReloadsCollapsedAndUnselected) {
    Activated a(seed_tree);
    auto* page = a.starter();
    gtk_tree_list_row_set_expanded(row_named(page, "Org A"), TRUE);
    ASSERT_TRUE(select_row(page, "G1"));
    auto tree = shared_tree();
    add(corvane_providers_contracts_server_setting_get_servers(tree.get()), make_server("S5").get());
    g_signal_emit_by_name(tree.get(), "changed");
    EXPECT_EQ(row_names(page), (std::vector<std::string>{"New connection", "Org A", "G2", "G3", "S3", "S4", "S5"}));
    EXPECT_EQ(corvane_interface_starter_starter_view_get_selected_item(page), nullptr);
}

TEST(StartPage, SelectConnectionFindsOnlyShownProfiles) {
    Activated a(seed_tree);
    auto* page = a.starter();
    corvane_interface_starter_starter_view_select_connection(page, "0a0b0c0d-0000-4000-8000-000000000003");
    EXPECT_EQ(name_of(corvane_interface_starter_starter_view_get_selected_item(page)), "S3");

    // S2 sits in the collapsed group G2: nothing changes until G2 is open.
    auto tree = shared_tree();
    auto g2 = item_at<CorvaneProvidersContractsServerGroup>(corvane_providers_contracts_server_setting_get_groups(tree.get()), 0);
    auto s2 = item_at<Server>(corvane_providers_contracts_server_group_get_servers(g2.get()), 0);
    std::string uuid = corvane_providers_contracts_server_get_uuid(s2.get());
    corvane_interface_starter_starter_view_select_connection(page, uuid.c_str());
    EXPECT_EQ(name_of(corvane_interface_starter_starter_view_get_selected_item(page)), "S3");
    gtk_tree_list_row_set_expanded(row_named(page, "G2"), TRUE);
    corvane_interface_starter_starter_view_select_connection(page, uuid.c_str());
    EXPECT_EQ(name_of(corvane_interface_starter_starter_view_get_selected_item(page)), "S2");
}

TEST(StartPage, KeysActivateTheStarterActions) {
    Activated a(seed_tree);
    auto* page = a.starter();
    for (const char* name : {"view_iconic", "view_detail"}) {
        SCOPED_TRACE(name);
        GtkWidget* v = view(a, name);
        // N without modifiers: a new PostgreSQL profile in the connection dialog.
        press_key(v, GDK_KEY_n);
        ASSERT_TRUE(spin_until([&] { return a.connection_dialog() != nullptr; }));
        a.close_toplevels();

        // Delete on the placeholder and plain D on a profile ask nothing.
        ASSERT_TRUE(select_row(page, "New connection"));
        press_key(v, GDK_KEY_Delete);
        ASSERT_TRUE(select_row(page, "S3"));
        press_key(v, GDK_KEY_d);
        spin_for(50);
        EXPECT_TRUE(a.notes().empty());

        // Control+D on a profile asks first.
        press_key(v, GDK_KEY_d, GDK_CONTROL_MASK);
        ASSERT_TRUE(spin_until([&] { return a.note("Are you sure to delete this connection?") != nullptr; }));
        a.answer("Are you sure to delete this connection?", "0");
        spin_for(20);
        EXPECT_EQ(row_names(page).size(), 6u);

        // Return opens the selected row: an organization toggles.
        ASSERT_TRUE(select_row(page, "Org A"));
        press_key(v, GDK_KEY_Return);
        EXPECT_TRUE(gtk_tree_list_row_get_expanded(row_named(page, "Org A")));
        press_key(v, GDK_KEY_o);
        EXPECT_FALSE(gtk_tree_list_row_get_expanded(row_named(page, "Org A")));
        a.close_toplevels();
    }
}

TEST(StartPage, DroppedDatabaseFilesEndInTheUnsupportedNote) {
    Activated a(seed_tree);
    TempDir files;
    write_file(files.file("one.db"), "");
    write_file(files.file("two.sqlite"), "");
    write_file(files.file("notes.txt"), "");
    GSList* list = nullptr;
    for (const char* name : {"notes.txt", "two.sqlite", "one.db"})
        list = g_slist_prepend(list, g_file_new_for_path(files.file(name).c_str()));
    GdkFileList* dropped = gdk_file_list_new_from_list(list);
    g_slist_free_full(list, g_object_unref);

    GtkDropTarget* target = nullptr;
    GListModel* controllers = gtk_widget_observe_controllers(GTK_WIDGET(a.starter()));
    for (guint i = 0; i < g_list_model_get_n_items(controllers) && !target; i++) {
        auto* c = G_OBJECT(g_list_model_get_item(controllers, i));
        if (GTK_IS_DROP_TARGET(c)) target = GTK_DROP_TARGET(c);
        g_object_unref(c);
    }
    g_object_unref(controllers);
    ASSERT_TRUE(target);
    GValue value = G_VALUE_INIT;
    g_value_init(&value, GDK_TYPE_FILE_LIST);
    g_value_take_boxed(&value, dropped);
    gboolean accepted = FALSE;
    g_signal_emit_by_name(target, "drop", &value, 10.0, 10.0, &accepted);
    g_value_unset(&value);

    // No profile is made for a database this program cannot open.
    EXPECT_EQ(all_servers(shared_tree().get()).size(), 4u);
    EXPECT_EQ(all_servers(read_tree(a.servers_file).get()).size(), 4u);
    ASSERT_TRUE(a.note("Failed to open connection"));
    EXPECT_STREQ(adw_message_dialog_get_body(a.note("Failed to open connection")), "This database is not supported");
    EXPECT_TRUE(a.note("Support SQLite database file(.db/.sqlite) only"));
}

namespace {

GtkWidget* first_below(GtkWidget* root, const std::function<bool(GtkWidget*)>& match) {
    if (match(root)) return root;
    for (GtkWidget* c = gtk_widget_get_first_child(root); c; c = gtk_widget_get_next_sibling(c))
        if (GtkWidget* w = first_below(c, match)) return w;
    return nullptr;
}

// The middle of the row showing `name` in `v`, in the view's coordinates; (-1, -1) while not drawn.
std::pair<double, double> point_on(GtkWidget* v, CorvaneInterfaceStarterStarterView* page, const std::string& name) {
    GtkTreeListRow* target = row_named(page, name);
    GtkWidget* expander = first_below(v, [&](GtkWidget* w) {
        return GTK_IS_TREE_EXPANDER(w) && gtk_tree_expander_get_list_row(GTK_TREE_EXPANDER(w)) == target && gtk_widget_get_mapped(w);
    });
    graphene_rect_t bounds{};
    if (!target || !expander || !gtk_widget_compute_bounds(expander, v, &bounds) || bounds.size.width <= 0)
        return {-1, -1};
    return {bounds.origin.x + bounds.size.width / 2, bounds.origin.y + bounds.size.height / 2};
}

GtkPopoverMenu* popover_of(GtkWidget* v) {
    return GTK_POPOVER_MENU(first_below(v, [](GtkWidget* w) { return GTK_IS_POPOVER_MENU(w); }));
}

}  // namespace

// A right click acts on the row under the pointer, not on the row selected before: that row becomes
// the selected one and its menu opens, so "Edit connection" edits the profile the user clicked.
TEST(StartPage, ARightClickOpensTheMenuOfTheRowUnderThePointer) {
    Activated a(seed_tree);
    auto* page = a.starter();
    AdwCarousel* carousel = corvane_interface_starter_starter_view_get_carousel(page);
    const struct { const char* view; guint carousel_page; } views[] = {{"view_iconic", 0}, {"view_detail", 1}};
    for (const auto& c : views) {
        SCOPED_TRACE(c.view);
        GtkWidget* v = view(a, c.view);
        keep_popovers_open(v);
        // A right click at the middle of the row named `name`, on the carousel page in front.
        auto right_click = [&](const std::string& name) {
            corvane_interface_starter_starter_view_scroll_to_page(page, c.carousel_page);
            ASSERT_TRUE(spin_until([&] { return adw_carousel_get_position(carousel) == double(c.carousel_page); }));
            ASSERT_TRUE(spin_until([&] { return point_on(v, page, name).first >= 0; }));
            auto [x, y] = point_on(v, page, name);
            corvane_interface_starter_starter_view_context_menu(page, v, x, y);
        };
        auto menu = [&](const char* id) {
            return G_MENU_MODEL(gtk_widget_get_template_child(GTK_WIDGET(page), CORVANE_INTERFACE_STARTER_TYPE_STARTER_VIEW, id));
        };
        ASSERT_TRUE(select_row(page, "S3"));
        ASSERT_NO_FATAL_FAILURE(right_click("S4"));
        EXPECT_EQ(name_of(corvane_interface_starter_starter_view_get_selected_item(page)), "S4");
        ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(popover_of(v))); }));
        EXPECT_EQ(gtk_popover_menu_get_menu_model(popover_of(v)), menu("menu_connection"));
        gtk_popover_popdown(GTK_POPOVER(popover_of(v)));
        ASSERT_TRUE(a.activate("starter.edit"));
        ASSERT_TRUE(spin_until([&] { return a.connection_dialog() != nullptr; }));
        EXPECT_EQ(row_text(a.connection_dialog(), "entry_row_name"), "S4");
        a.close_toplevels();
        ASSERT_TRUE(spin_until([&] { return a.connection_dialog() == nullptr; }));

        // A group's row gives the group's menu.
        ASSERT_NO_FATAL_FAILURE(right_click("G2"));
        EXPECT_EQ(name_of(corvane_interface_starter_starter_view_get_selected_item(page)), "G2");
        ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(popover_of(v))); }));
        EXPECT_EQ(gtk_popover_menu_get_menu_model(popover_of(v)), menu("menu_group"));
        gtk_popover_popdown(GTK_POPOVER(popover_of(v)));
    }
}

// Only the start page the user sees answers keys: the main window's start page is hidden behind a
// workspace tab, and what is typed there (Return, N) does nothing.
TEST(StartPage, AHiddenStartPageIgnoresKeys) {
    Activated a(seed_tree);
    auto* hidden = a.starter();
    ASSERT_TRUE(select_row(hidden, "Org A"));
    auto workspace = adopt(corvane_interface_workbench_create_workspace(a.window));
    // The window crossfades from the start page to the workspace on its frames: seconds on a busy machine.
    ASSERT_TRUE(spin_until([&] { return !gtk_widget_get_mapped(GTK_WIDGET(hidden)); }, 30000));
    for (const char* name : {"view_iconic", "view_detail"}) {
        SCOPED_TRACE(name);
        GtkWidget* v = view(a, name);
        press_key(v, GDK_KEY_Return);
        EXPECT_FALSE(gtk_tree_list_row_get_expanded(row_named(hidden, "Org A")));
        press_key(v, GDK_KEY_n);
        spin_for(50);
        EXPECT_EQ(a.connection_dialog(), nullptr);
    }
}
