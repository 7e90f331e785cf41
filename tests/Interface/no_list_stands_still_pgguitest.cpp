// No list stands still, and a wheel or a Tab changes nothing the user did not type:
// - on a database of 2,000 tables and a server of 2,000 more roles, each chooser that lists them
//   (the trigger editor's table, the index editor's table, the function editor's owner, the table
//   designer's referenced table) offers every name, and what the user types into its search field
//   keeps the names holding it; Enter picks the first of them;
// - the mouse wheel over the index editor's element list scrolls the list and changes no element;
// - Tab from a parameter's default value in the function editor goes on to its test value: what is
//   typed next lands there, and the parameter keeps its name.
// These type real keys and turn the real wheel: they run on a display of their own.
#include <gtest/gtest.h>
#include <adwaita.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Brennic/Meta/meta_foreign_key.hpp"
#include "Interface/Objects/Index/index_general_postgresql.hpp"
#include "Interface/Objects/Index/index_view.hpp"
#include "Interface/Objects/Routine/function_advanced_postgresql.hpp"
#include "Interface/Objects/Routine/function_general_postgresql.hpp"
#include "Interface/Objects/Routine/function_view.hpp"
#include "Interface/Objects/Routine/imockable.hpp"
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_foreign.hpp"
#include "Interface/Objects/Table/itable_page.hpp"
#include "Interface/Objects/Trigger/trigger_general_postgresql.hpp"
#include "Interface/Objects/Trigger/trigger_view.hpp"
#include "tests/Interface/Objects/Table/table_page_support.hpp"
#include "tests/Interface/Objects/editor_support.hpp"
#include "tests/Interface/chooser_support.hpp"
#include "tests/Interface/real_keys.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

constexpr int kTables = 2000;
constexpr int kRoles = 2000;

// `kTables` tables in public, t_00001 to t_02000, made in one statement.
void crowd_tables(ScratchDb& db) {
    db.exec("DO $$ BEGIN FOR i IN 1.." + std::to_string(kTables) + " LOOP "
            "EXECUTE format('CREATE TABLE %I (id int)', 't_' || lpad(i::text, 5, '0')); END LOOP; END $$");
}

// `kRoles` roles of the server, PREFIX_0001 to PREFIX_2000, made in one statement and dropped when
// the test ends (roles belong to the whole server, which the other tests share).
class CrowdOfRoles {
public:
    CrowdOfRoles() : prefix_("nlss" + std::to_string(g_random_int_range(0, 1000000))) { each("CREATE ROLE %I"); }
    ~CrowdOfRoles() { each("DROP ROLE IF EXISTS %I"); }
    CrowdOfRoles(const CrowdOfRoles&) = delete;
    CrowdOfRoles& operator=(const CrowdOfRoles&) = delete;
    const std::string& prefix() const { return prefix_; }

private:
    void each(const std::string& statement) {
        PGconn* admin = pg_connect();
        pg_exec(admin, "DO $$ BEGIN FOR i IN 1.." + std::to_string(kRoles) + " LOOP EXECUTE format('" + statement + "', '" + prefix_ +
                           "_' || lpad(i::text, 4, '0')); END LOOP; END $$");
        PQfinish(admin);
    }
    std::string prefix_;
};

std::vector<std::string> split(const std::string& list) {
    std::vector<std::string> out;
    gchar** parts = g_strsplit(list.c_str(), ",", -1);
    for (gchar** p = parts; p && *p; p++)
        if (**p) out.emplace_back(*p);
    g_strfreev(parts);
    return out;
}

// The names a chooser offers, without its empty entry, in order.
std::vector<std::string> offered_names(Chooser* chooser) {
    auto names = names_of(chooser);
    std::erase(names, "");
    return names;
}

// What the user does: the chooser's list dropped down (a letter typed on a chooser without an
// entry, which starts the search with it; the arrow of one with an entry), the rest of `search`
// typed into its search field key by key, and Enter once the list shows `found`. The names the list
// showed then.
std::vector<std::string> search_and_pick(Chooser* chooser, const std::string& search, const std::vector<std::string>& found) {
    std::string rest = search;
    if (corvane_interface_widgets_name_chooser_get_has_entry(chooser)) {
        corvane_interface_widgets_name_chooser_popup(chooser);
    } else {
        EXPECT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(chooser)); }, 10000));
        gtk_widget_grab_focus(GTK_WIDGET(chooser));
        EXPECT_TRUE(spin_until([&] {
            GtkWidget* focus = gtk_root_get_focus(gtk_widget_get_root(GTK_WIDGET(chooser)));
            return focus && gtk_widget_is_ancestor(focus, GTK_WIDGET(chooser));
        }));
        type_real(GTK_WIDGET(chooser), search.substr(0, 1));
        rest = search.substr(1);
    }
    EXPECT_TRUE(spin_until([&] { return corvane_interface_widgets_name_chooser_is_open(chooser); }, 10000));
    GtkEditable* field = corvane_interface_widgets_name_chooser_get_search(chooser);
    if (!field) return {};
    EXPECT_TRUE(spin_until([&] {
        GtkWidget* focus = gtk_root_get_focus(gtk_widget_get_root(GTK_WIDGET(chooser)));
        return focus && (focus == GTK_WIDGET(field) || gtk_widget_is_ancestor(focus, GTK_WIDGET(field)));
    }, 5000)) << "the caret is not in the search field";
    type_real(GTK_WIDGET(field), rest);
    EXPECT_EQ(std::string(gtk_editable_get_text(field)), search);
    GListModel* shown = corvane_interface_widgets_name_chooser_get_shown(chooser);
    std::vector<std::string> listed;
    spin_until([&] {
        listed = names_of(shown);
        return listed == found;
    }, 20000);
    send_real_key(GTK_WIDGET(field), GDK_KEY_Return);
    EXPECT_TRUE(spin_until([&] { return !corvane_interface_widgets_name_chooser_is_open(chooser); }, 5000));
    return listed;
}

// Turns the mouse wheel `clicks` notches down with the pointer over the middle of `widget`, as a
// person does: its window is raised and the pointer moves there first.
bool wheel_real(GtkWidget* widget, int clicks) {
    using namespace real_keys_detail;
    const auto& x = api();
    Display* display = xdisplay_of(widget);
    GtkNative* native = gtk_widget_get_native(widget);
    GdkSurface* surface = surface_of(widget);
    if (!x.ok() || !display || !native || !surface || !gtk_widget_get_mapped(widget)) return false;
    graphene_point_t from{float(gtk_widget_get_width(widget) / 2.0), float(gtk_widget_get_height(widget) / 2.0)}, at{};
    if (!gtk_widget_compute_point(widget, GTK_WIDGET(native), &from, &at)) return false;
    double sx = 0, sy = 0;
    gtk_native_get_surface_transform(native, &sx, &sy);
    {
        InputLock lock(widget);
        Arrivals scrolled({native_of(widget)}, GDK_SCROLL);
        Window window = xid_of(surface), child = 0;
        int rx = 0, ry = 0;
        const int screen = DefaultScreen(display);
        x.raise(display, window);
        x.translate(display, window, RootWindow(display, screen), int(at.x + sx), int(at.y + sy), &rx, &ry, &child);
        x.fake_motion(display, screen, rx, ry, CurrentTime);
        x.sync(display, False);
        spin_for(50);
        for (int i = 0; i < clicks; i++) {
            x.fake_button(display, 5, True, CurrentTime);
            x.fake_button(display, 5, False, CurrentTime);
            x.sync(display, False);
            spin_for(40);
        }
        spin_until([&] { return scrolled.count() >= clicks; }, 5000);
        spin_for(100);
    }
    park_real_pointer(widget);
    return true;
}

struct IndexEditor : EditorFixture {
    CorvaneInterfaceObjectsIndexView* view = corvane_interface_objects_index_view_new();
    GtkWidget* general() const { return page_at(0); }
    GListModel* elements() const {
        return G_LIST_MODEL(corvane_interface_objects_index_general_postgre_sql_get_elements(CORVANE_INTERFACE_OBJECTS_INDEX_GENERAL_POSTGRE_SQL(general())));
    }
    std::vector<std::string> element_texts() const { return names_of(elements()); }
};

struct RoutineEditor : EditorFixture {
    CorvaneInterfaceObjectsFunctionView* view = corvane_interface_objects_function_view_new();
    GtkWidget* general() const { return page_at(0); }
    GtkWidget* advanced() const { return page_at(1); }
    GListModel* parameters() const {
        return G_LIST_MODEL(corvane_interface_objects_imockable_get_store(CORVANE_INTERFACE_OBJECTS_IMOCKABLE(general())));
    }
    bool read() const {
        return pages() == 4 && CORVANE_INTERFACE_OBJECTS_IS_FUNCTION_GENERAL_POSTGRE_SQL(general()) &&
               g_list_model_get_n_items(parameters()) > 0;
    }
};

// The cell of the parameter list that shows `item` and has the placeholder `placeholder`.
GtkWidget* parameter_entry(GtkWidget* page, gpointer item, const char* placeholder) {
    return find_widget(page, [&](GtkWidget* w) {
        return GTK_IS_ENTRY(w) && g_object_get_data(G_OBJECT(w), "LISTITEM") == item && gtk_widget_get_mapped(w) &&
               g_strcmp0(gtk_entry_get_placeholder_text(GTK_ENTRY(w)), placeholder) == 0;
    });
}

}  // namespace

// On a database of 2,000 tables and a server with 2,000 more roles: the trigger editor's table, the
// index editor's table, the function editor's owner and the designer's referenced table each offer
// every name the catalogue has; typing into a chooser's search field keeps the names holding the
// text, in their order, and Enter picks the first of them.
TEST(NoListStandsStill, EveryChooserOfThousandsListsItsNamesAndTakesASearch) {
    EditorFixture e;
    ASSERT_TRUE(real_keys_available(GTK_WIDGET(e.window)));
    crowd_tables(e.db);
    CrowdOfRoles roles;
    e.db.exec("CREATE FUNCTION f(a integer) RETURNS integer LANGUAGE sql AS 'SELECT a'");
    e.db.exec("CREATE TABLE child (id int, ref int)");
    const auto tables = split(e.db.exec("SELECT string_agg(relname, ',' ORDER BY relname) FROM pg_class "
                                        "WHERE relnamespace = 'public'::regnamespace AND relkind = 'r'"));
    ASSERT_EQ(tables.size(), size_t(kTables + 1));
    std::vector<std::string> found;
    for (int i = 1990; i <= 1999; i++) found.push_back("t_0" + std::to_string(i));

    auto* trigger = corvane_interface_objects_trigger_view_new();
    auto trigger_table = [&] {
        return CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(
            gtk_widget_get_template_child(e.page_at(0), CORVANE_INTERFACE_OBJECTS_TYPE_TRIGGER_GENERAL_POSTGRE_SQL, "combo_general_object"));
    };
    e.open(CORVANE_INTERFACE_OBJECTS_WORKSHEET(trigger), trigger->book_main, e.db.name(), "public", "",
           [&] { return e.pages() == 3 && CORVANE_INTERFACE_OBJECTS_IS_TRIGGER_GENERAL_POSTGRE_SQL(e.page_at(0)); });
    {
        SCOPED_TRACE("the trigger editor's table");
        ASSERT_TRUE(spin_until([&] { return offered_names(trigger_table()).size() == tables.size(); }, kEditorOutcome));
        EXPECT_EQ(offered_names(trigger_table()), tables);
        gtk_notebook_set_current_page(e.book, 0);
        EXPECT_EQ(search_and_pick(trigger_table(), "t_0199", found), found);
        EXPECT_EQ(active_id(trigger_table()), "t_01990");
        EXPECT_TRUE(e.modified());
    }

    auto* index = corvane_interface_objects_index_view_new();
    auto index_table = [&] {
        return CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(
            gtk_widget_get_template_child(e.page_at(0), CORVANE_INTERFACE_OBJECTS_TYPE_INDEX_GENERAL_POSTGRE_SQL, "combo_general_table"));
    };
    e.open(CORVANE_INTERFACE_OBJECTS_WORKSHEET(index), index->book_main, e.db.name(), "public", "",
           [&] { return e.pages() == 4 && CORVANE_INTERFACE_OBJECTS_IS_INDEX_GENERAL_POSTGRE_SQL(e.page_at(0)); });
    {
        SCOPED_TRACE("the index editor's table");
        ASSERT_TRUE(spin_until([&] { return offered_names(index_table()).size() == tables.size(); }, kEditorOutcome));
        EXPECT_EQ(offered_names(index_table()), tables);
        gtk_notebook_set_current_page(e.book, 0);
        EXPECT_EQ(search_and_pick(index_table(), "T_0199", found), found);  // in any case
        EXPECT_EQ(active_id(index_table()), "t_01990");
        EXPECT_TRUE(e.modified());
    }

    auto* function = corvane_interface_objects_function_view_new();
    auto owner = [&] {
        return CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(
            gtk_widget_get_template_child(e.page_at(1), CORVANE_INTERFACE_OBJECTS_TYPE_FUNCTION_ADVANCED_POSTGRE_SQL, "combo_advanced_owner"));
    };
    e.open(CORVANE_INTERFACE_OBJECTS_WORKSHEET(function), corvane_interface_objects_function_view_get_book_main(function), e.db.name(), "public",
           "f", [&] { return e.pages() == 4 && CORVANE_INTERFACE_OBJECTS_IS_FUNCTION_ADVANCED_POSTGRE_SQL(e.page_at(1)) && !active_id(owner()).empty(); },
           "integer");
    {
        SCOPED_TRACE("the function editor's owner");
        const auto crowd = [&] {
            std::vector<std::string> out;
            for (const auto& name : offered_names(owner()))
                if (name.rfind(roles.prefix() + "_", 0) == 0) out.push_back(name);
            return out;
        };
        ASSERT_TRUE(spin_until([&] { return crowd().size() == size_t(kRoles); }, kEditorOutcome));
        const auto all = split(e.db.exec("SELECT string_agg(rolname, ',' ORDER BY rolname) FROM pg_roles"));
        // Only this test's own roles: other tests make and drop roles of the shared server meanwhile.
        for (const auto& name : crowd()) EXPECT_TRUE(std::find(all.begin(), all.end(), name) != all.end()) << name;
        gtk_notebook_set_current_page(e.book, 1);
        std::vector<std::string> owners;
        for (int i = 1990; i <= 1999; i++) owners.push_back(roles.prefix() + "_" + std::to_string(i));
        EXPECT_EQ(search_and_pick(owner(), roles.prefix() + "_199", owners), owners);
        EXPECT_EQ(active_id(owner()), roles.prefix() + "_1990");
        EXPECT_TRUE(e.modified());
        EXPECT_NE(e.preview(corvane_interface_objects_function_view_get_preview(function)).find("OWNER TO \"" + roles.prefix() + "_1990\""),
                  std::string::npos);
    }
    e.close_sheet();

    // The designer's foreign-key tab, its key's referenced table.
    auto* foreign = CORVANE_INTERFACE_OBJECTS_WORK_PAGE(corvane_interface_objects_postgre_sql_page_foreign_new());
    gtk_window_set_child(e.window, GTK_WIDGET(foreign));
    bool initialized = false;
    corvane_interface_objects_work_page_initialize(foreign, e.conn.get(), e.db.name().c_str(), "public",
        [](GObject* source, GAsyncResult* result, gpointer d) {
            corvane_interface_objects_work_page_initialize_finish(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(source), result);
            *static_cast<bool*>(d) = true;
        }, &initialized);
    ASSERT_TRUE(spin_until([&] { return initialized; }, kEditorOutcome));
    auto child = catalog_table(e.conn.get(), e.db.name(), "child");
    corvane_interface_objects_work_page_load(foreign, CORVANE_BRENNIC_META_MODEL_META_OBJECT(child.get()));
    corvane_interface_objects_itable_page_row_new_and_append(CORVANE_INTERFACE_OBJECTS_ITABLE_PAGE(foreign));
    GtkMultiSelection* rows = nullptr;
    g_object_get(foreign, "model", &rows, nullptr);
    ASSERT_TRUE(rows);
    g_object_unref(rows);
    auto key = adopt(static_cast<GObject*>(g_list_model_get_item(G_LIST_MODEL(rows), 0)));
    Chooser* referenced = nullptr;
    ASSERT_TRUE(spin_until([&] {
        GtkWidget* cell = find_widget(GTK_WIDGET(foreign), [&](GtkWidget* w) {
            return g_strcmp0(ui::table_page::edited_property(w), "refer-table") == 0 && g_object_get_data(G_OBJECT(w), "ListItem") == key.get() &&
                   gtk_widget_get_mapped(w);
        });
        referenced = cell ? CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(cell) : nullptr;
        return referenced != nullptr;
    }));
    {
        SCOPED_TRACE("the designer's referenced table");
        // The cell is given the tables of the key's schema as its list drops down.
        ASSERT_TRUE(spin_until([&] {
            auto names = offered(referenced);
            std::erase(names, "");
            return names == tables;
        }, kEditorOutcome));
        EXPECT_EQ(search_and_pick(referenced, "t_0199", found), found);
        EXPECT_STREQ(corvane_brennic_meta_model_meta_foreign_key_get_refer_table(CORVANE_BRENNIC_META_MODEL_META_FOREIGN_KEY(key.get())), "t_01990");
        EXPECT_TRUE(corvane_interface_objects_work_page_get_dirty(foreign));
    }
    gtk_window_set_child(e.window, nullptr);
}

// The mouse wheel turned over the operator classes of the index editor's element list scrolls the
// list, and changes no element: the rows the pointer passes keep their classes, collations and
// orders, and the editor stays unmodified.
TEST(NoListStandsStill, AWheelOverTheIndexListScrollsItAndChangesNoValue) {
    IndexEditor e;
    ASSERT_TRUE(real_keys_available(GTK_WIDGET(e.window)));
    std::string columns, elements;
    for (int i = 1; i <= 30; i++) {
        const std::string c = "c" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        columns += (columns.empty() ? "" : ", ") + c + " text";
        elements += std::string(elements.empty() ? "" : ", ") + c + (i % 3 == 0 ? " COLLATE \"C\"" : "") + (i % 2 ? " text_pattern_ops" : "") +
                    (i % 4 == 0 ? " DESC" : "");
    }
    e.db.exec("CREATE TABLE wide (" + columns + ")");
    e.db.exec("CREATE INDEX wide_all ON wide (" + elements + ")");
    e.open(CORVANE_INTERFACE_OBJECTS_WORKSHEET(e.view), e.view->book_main, e.db.name(), "public", "wide_all",
           [&] { return e.pages() == 4 && CORVANE_INTERFACE_OBJECTS_IS_INDEX_GENERAL_POSTGRE_SQL(e.general()) && e.element_texts().size() == 30; },
           "wide");
    gtk_window_set_default_size(e.window, 1000, 700);
    spin_for(300);
    const auto before = e.element_texts();
    ASSERT_FALSE(e.modified());
    GtkColumnView* list = corvane_interface_objects_index_view_get_columns(e.view);
    GtkWidget* scrolled = gtk_widget_get_ancestor(GTK_WIDGET(list), GTK_TYPE_SCROLLED_WINDOW);
    ASSERT_TRUE(scrolled);
    GtkAdjustment* rows = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled));
    ASSERT_TRUE(spin_until([&] { return gtk_adjustment_get_upper(rows) > gtk_adjustment_get_page_size(rows) + 100; }, 10000))
        << "the list has no rows out of sight to scroll to";
    // The operator class of the first row: the third cell of the row that shows the first element.
    auto first = adopt(G_OBJECT(g_list_model_get_item(e.elements(), 0)));
    GtkWidget* opclass = nullptr;
    ASSERT_TRUE(spin_until([&] {
        std::vector<GtkWidget*> cells;
        std::function<void(GtkWidget*)> walk = [&](GtkWidget* w) {
            if (g_object_get_data(G_OBJECT(w), "LISTITEM") == first.get() && gtk_widget_get_mapped(w)) cells.push_back(w);
            for (GtkWidget* c = gtk_widget_get_first_child(w); c; c = gtk_widget_get_next_sibling(c)) walk(c);
        };
        walk(GTK_WIDGET(list));
        opclass = cells.size() == 5 ? cells[2] : nullptr;
        return opclass != nullptr;
    }));
    ASSERT_TRUE(wheel_real(opclass, 12));
    spin_for(300);
    EXPECT_GT(gtk_adjustment_get_value(rows), 0.0) << "the wheel did not scroll the list";
    EXPECT_EQ(e.element_texts(), before);
    EXPECT_FALSE(e.modified());
}

// Tab from a parameter's "Default value" goes on to its "Test value": the next keys land there and
// the parameter keeps its name.
TEST(NoListStandsStill, TabFromADefaultValueGoesToTheNextCell) {
    RoutineEditor e;
    ASSERT_TRUE(real_keys_available(GTK_WIDGET(e.window)));
    e.db.exec("CREATE FUNCTION f(p01 integer DEFAULT 1, p02 integer DEFAULT 2) RETURNS integer LANGUAGE sql AS 'SELECT p01 + p02'");
    e.open(CORVANE_INTERFACE_OBJECTS_WORKSHEET(e.view), corvane_interface_objects_function_view_get_book_main(e.view), e.db.name(), "public", "f",
           [&] { return e.read(); }, "integer, integer");
    auto* expander = ADW_EXPANDER_ROW(gtk_widget_get_template_child(e.general(), CORVANE_INTERFACE_OBJECTS_TYPE_FUNCTION_GENERAL_POSTGRE_SQL,
                                                                     "expander_parameters"));
    adw_expander_row_set_expanded(expander, TRUE);
    auto first = [&] { return adopt(G_OBJECT(g_list_model_get_item(e.parameters(), 0))); };
    const std::vector<std::string> loaded = names_of(e.parameters());
    ASSERT_EQ(loaded.size(), 2u);
    ASSERT_EQ(loaded[0].rfind("p01 integer", 0), 0u) << loaded[0];
    GtkWidget* fallback = nullptr;
    ASSERT_TRUE(spin_until([&] { return (fallback = parameter_entry(e.general(), first().get(), "Default value")) != nullptr; }, 10000));
    ASSERT_TRUE(click_real(fallback));
    ASSERT_TRUE(spin_until([&] { return gtk_widget_is_focus(fallback) || gtk_widget_has_focus(fallback) ||
                                        gtk_widget_is_ancestor(gtk_root_get_focus(gtk_widget_get_root(fallback)), fallback); }, 5000));
    gtk_editable_select_region(GTK_EDITABLE(fallback), 0, -1);
    type_real(fallback, "5");
    send_real_key(fallback, GDK_KEY_Tab);
    // The default is written into the parameter (a new row of the list) once the cell is left.
    ASSERT_TRUE(spin_until([&] { return names_of(e.parameters())[0] == "p01 integer = 5"; }, 10000)) << names_of(e.parameters())[0];
    spin_for(300);
    GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(e.window));
    GtkWidget* test_value = parameter_entry(e.general(), first().get(), "Test value");
    ASSERT_TRUE(test_value);
    EXPECT_TRUE(focus && (focus == test_value || gtk_widget_is_ancestor(focus, test_value)))
        << "the caret is in " << (focus ? G_OBJECT_TYPE_NAME(focus) : "nothing");
    type_real(GTK_WIDGET(e.window), "7");
    send_real_key(GTK_WIDGET(e.window), GDK_KEY_Tab);
    EXPECT_TRUE(spin_until([&] { return names_of(e.parameters())[0] == "p01 integer = 5 => 7"; }, 10000)) << names_of(e.parameters())[0];
    EXPECT_EQ(names_of(e.parameters())[1], loaded[1]);
}
