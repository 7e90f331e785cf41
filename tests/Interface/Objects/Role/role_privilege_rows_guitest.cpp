// The rows of the Privilege tab alone: which privileges a kind of object offers, the master switch,
// the grant option, and the value a row saves and loads.
#include <gtest/gtest.h>
#include <adwaita.h>
#include <string>
#include <vector>
#include "Brennic/Meta/meta_role.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Common/ref.hpp"
#include "Interface/Objects/Role/PostgreSQL/role_privilege_postgre_sql.hpp"
#include "Interface/Objects/User/PostgreSQL/user_privilege_postgre_sql.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;
namespace meta = corvane::brennic::meta;

namespace {

using Row = CorvaneInterfaceObjectsRolePrivilegesPostgreSQLTemplate;

// Depth-first and parent before child, so the matches come out in the widget tree's own order;
// names() compares against that order. The type check also accepts subclasses, and w itself
// counts. Results are appended: out is not cleared first.
void collect(GtkWidget* w, GType type, std::vector<GtkWidget*>& out) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(w, type)) out.push_back(w);
    for (GtkWidget* c = gtk_widget_get_first_child(w); c; c = gtk_widget_get_next_sibling(c)) collect(c, type, out);
}

// A row shown in a list of a window, as the page holds it.
struct Shown {
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    GtkWidget* list = gtk_list_box_new();
    Row* row = corvane_interface_objects_role_privileges_postgre_sql_template_new();
    // The row goes into the list and window before it is initialized, the order in which a page
    // would hold it. The member initializers have built the three widgets by the time this body
    // runs.
    explicit Shown(const char* type) {
        gtk_list_box_append(GTK_LIST_BOX(list), GTK_WIDGET(row));
        gtk_window_set_child(window, list);
        gtk_window_present(window);
        corvane_interface_objects_role_privileges_postgre_sql_template_initialize(row, type);
    }
    // GTK owns the toplevel, and destroying it lets go of the list and row too, so pointers got
    // from a Shown end with it.
    ~Shown() { gtk_window_destroy(window); }
    // The privilege switches (the row is expanded to show them): those named after a privilege.
    std::vector<GtkSwitch*> switches() {
        // A lasting side effect: switches(), and through it names(), on() and grant(), opens the
        // row and nothing here closes it again. A check on a row that was never opened has to come
        // before the first of these calls.
        adw_expander_row_set_expanded(ADW_EXPANDER_ROW(row), TRUE);
        std::vector<GtkWidget*> all;
        collect(GTK_WIDGET(row), GTK_TYPE_SWITCH, all);
        std::vector<GtkSwitch*> out;
        // gtk_widget_get_name gives the class name when none was set, so "GtkSwitch" marks a
        // switch that stands for no privilege. A privilege's switch must therefore carry the
        // privilege as its widget name to be found here.
        for (GtkWidget* w : all)
            if (w != GTK_WIDGET(master()) && std::string(gtk_widget_get_name(w)) != "GtkSwitch") out.push_back(GTK_SWITCH(w));
        return out;
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (GtkSwitch* s : switches()) out.push_back(gtk_widget_get_name(GTK_WIDGET(s)));
        return out;
    }
    GtkSwitch* on(const char* name) {
        for (GtkSwitch* s : switches())
            if (std::string(gtk_widget_get_name(GTK_WIDGET(s))) == name) return s;
        // ADD_FAILURE marks the test as failed but does not stop it, so the caller goes on with
        // the nullptr.
        ADD_FAILURE() << "no switch " << name;
        return nullptr;
    }
    // The "With admin option" check beside a privilege's switch.
    GtkCheckButton* grant(const char* name) { return GTK_CHECK_BUTTON(gtk_widget_get_prev_sibling(GTK_WIDGET(on(name)))); }
    GtkSwitch* master() {
        return GTK_SWITCH(gtk_widget_get_template_child(GTK_WIDGET(row), CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_PRIVILEGES_POSTGRE_SQL_TEMPLATE,
                                                        "switch_expander_selection"));
    }
    // The std::string copies the text before the temporary CString ends with this statement.
    std::string save() { return CString(corvane_interface_objects_role_privileges_postgre_sql_template_save(row)).get(); }
    bool dirty() { return corvane_interface_objects_role_privileges_postgre_sql_template_get_dirty(row); }
};

}  // namespace

TEST(PrivilegeRow, OffersThePrivilegesOfItsKindOfObject) {
    struct Case { const char* type; std::vector<std::string> privileges; };
    const Case cases[] = {
        {"TABLE", {"SELECT", "INSERT", "UPDATE", "DELETE", "TRUNCATE", "REFERENCES", "TRIGGER"}},
        {"TABLESPACE", {"CREATE"}},  // "TABLE" is no match inside "TABLESPACE", nor the other way
        {"DATABASE", {"CREATE", "CONNECT", "TEMPORARY"}},
        {"SCHEMA", {"CREATE", "USAGE"}},
        {"SEQUENCE", {"SELECT", "UPDATE", "USAGE"}},
        {"LARGE OBJECT", {"SELECT", "UPDATE"}},
        {"FUNCTION", {"EXECUTE"}},
        {"FOREIGN SERVER", {"USAGE"}},
    };
    for (const auto& c : cases) {
        Shown s(c.type);
        // Vectors are compared, so the order of the switches counts as well as their names.
        EXPECT_EQ(s.names(), c.privileges) << c.type;
        EXPECT_STREQ(gtk_widget_get_name(GTK_WIDGET(s.row)), c.type);
        // names() has opened the row by now: building its switches must neither put a privilege in
        // the value nor count as an edit.
        EXPECT_EQ(s.save(), "") << c.type;
        EXPECT_FALSE(s.dirty());
    }
}

TEST(PrivilegeRow, TheMasterSwitchTurnsEveryPrivilegeOnWithoutGrantOption) {
    // Before the row was ever opened, and after.
    for (bool opened : {false, true}) {
        Shown s("TABLE");
        // In the first pass the master is switched, and the value saved, before anything here has
        // expanded the row; the loop over switches() below then opens it and must find the same
        // state.
        if (opened) s.switches();
        gtk_switch_set_active(s.master(), TRUE);
        EXPECT_TRUE(s.dirty());
        // The value lists just the privileges that are on. The flag after "=" is the grant option,
        // so "SELECT=false" means SELECT is held but can't be passed on, not that it is off.
        EXPECT_EQ(s.save(), "SELECT=false,INSERT=false,UPDATE=false,DELETE=false,TRUNCATE=false,REFERENCES=false,TRIGGER=false");
        for (GtkSwitch* sw : s.switches()) {
            EXPECT_TRUE(gtk_switch_get_active(sw));
            EXPECT_FALSE(gtk_check_button_get_active(GTK_CHECK_BUTTON(gtk_widget_get_prev_sibling(GTK_WIDGET(sw)))));
        }
        // One grant option is ticked so that turning the master off has a tick to clear as well as
        // the switches.
        gtk_check_button_set_active(s.grant("DELETE"), TRUE);
        gtk_switch_set_active(s.master(), FALSE);
        EXPECT_EQ(s.save(), "");
        EXPECT_FALSE(gtk_check_button_get_active(s.grant("DELETE")));
    }
}

TEST(PrivilegeRow, TheGrantOptionFollowsItsSwitchAndIsNeverTickedByIt) {
    Shown s("TABLE");
    // With the privilege off there is nothing to pass on, so the check can't be used yet.
    EXPECT_FALSE(gtk_widget_get_sensitive(GTK_WIDGET(s.grant("SELECT"))));
    gtk_switch_set_active(s.on("SELECT"), TRUE);
    EXPECT_TRUE(gtk_widget_get_sensitive(GTK_WIDGET(s.grant("SELECT"))));
    EXPECT_FALSE(gtk_check_button_get_active(s.grant("SELECT")));
    gtk_switch_set_active(s.on("INSERT"), TRUE);
    gtk_check_button_set_active(s.grant("INSERT"), TRUE);
    // SELECT was switched on alone and INSERT with its check, hence false and true.
    EXPECT_EQ(s.save(), "SELECT=false,INSERT=true");
    // Switching the privilege off clears the tick too, not just its sensitivity, and INSERT leaves
    // the saved value altogether.
    gtk_switch_set_active(s.on("INSERT"), FALSE);
    EXPECT_FALSE(gtk_check_button_get_active(s.grant("INSERT")));
    EXPECT_FALSE(gtk_widget_get_sensitive(GTK_WIDGET(s.grant("INSERT"))));
    EXPECT_EQ(s.save(), "SELECT=false");
}

TEST(PrivilegeRow, LoadsAValueWhetherOrNotItIsOpen) {
    for (bool opened : {false, true}) {
        Shown s("TABLE");
        if (opened) s.switches();
        // A privilege the loaded value doesn't name, switched on first: load has to replace the
        // row's state, not add to it. It also makes an edit that load must forget, as the dirty
        // check shows.
        gtk_switch_set_active(s.on("DELETE"), TRUE);
        corvane_interface_objects_role_privileges_postgre_sql_template_load(s.row, "SELECT=false,INSERT=true,TRIGGER=false");
        EXPECT_FALSE(s.dirty());
        EXPECT_EQ(s.save(), "SELECT=false,INSERT=true,TRIGGER=false");
        EXPECT_TRUE(gtk_switch_get_active(s.on("SELECT")));
        EXPECT_FALSE(gtk_check_button_get_active(s.grant("SELECT")));
        EXPECT_TRUE(gtk_check_button_get_active(s.grant("INSERT")));
        // DELETE was on before the load and is absent from the value, so it is off now.
        EXPECT_FALSE(gtk_switch_get_active(s.on("DELETE")));
        EXPECT_FALSE(gtk_switch_get_active(s.on("UPDATE")));
    }
}

TEST(PrivilegeRow, TheUserRowIsTheSameDesign) {
    auto* row = corvane_interface_objects_user_privileges_template_postgre_sql_new();
    // No container takes this row, so the test sinks the floating reference and owns it until the
    // unref at the end.
    g_object_ref_sink(row);
    corvane_interface_objects_user_privileges_template_postgre_sql_initialize(row, "DATABASE");
    corvane_interface_objects_user_privileges_template_postgre_sql_load(row, "CONNECT=true");
    CString value(corvane_interface_objects_user_privileges_template_postgre_sql_save(row));
    EXPECT_STREQ(value.get(), "CONNECT=true");
    g_object_unref(row);
}

TEST(PrivilegePage, ManyObjectsComeFiftyAtATimeAndAreAllSaved) {
    auto* page = CORVANE_INTERFACE_OBJECTS_WORK_PAGE(corvane_interface_objects_role_privilege_postgre_sql_new());
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    gtk_window_set_child(window, GTK_WIDGET(page));
    gtk_window_present(window);
    auto role = adopt(corvane_brennic_meta_model_meta_role_new_with_names("d", "", "r", ""));
    GeeHashMap* loaded = corvane_brennic_meta_model_meta_role_get_privileges(role.get());
    // Odd numbers hold SELECT with grant option, even ones an empty value. For i = 149 the key
    // ends in t1149 and the value is "SELECT=true"; for i = 148 it ends in t1148 and the value is
    // empty.
    for (int i = 0; i < 150; i++) meta::map_set(loaded, ("TABLE=d.public.t" + std::to_string(1000 + i)).c_str(), i % 2 ? "SELECT=true" : "");
    corvane_interface_objects_work_page_load(page, CORVANE_BRENNIC_META_MODEL_META_OBJECT(role.get()));
    // Of the 150 objects 50 have a row and 100 wait; the two counts must add up to what was
    // loaded.
    EXPECT_EQ(g_list_length(corvane_interface_objects_privilege_page_get_rows(page)), 50u);
    EXPECT_EQ(corvane_interface_objects_privilege_page_pending_rows(page), 100u);
    // Rows not built yet are saved as they were loaded.
    auto saved = adopt(corvane_brennic_meta_model_meta_role_new_with_names("d", "", "r", ""));
    // Saved into a fresh role while 100 rows are still pending, so whatever is found there came
    // through the page and not from the role it loaded.
    corvane_interface_objects_work_page_save(page, CORVANE_BRENNIC_META_MODEL_META_OBJECT(saved.get()));
    GeeHashMap* out = corvane_brennic_meta_model_meta_role_get_privileges(saved.get());
    // Objects with an empty value are counted too: they keep their key.
    EXPECT_EQ(gee_abstract_map_get_size(GEE_ABSTRACT_MAP(out)), 150);
    EXPECT_EQ(meta::map_get(out, "TABLE=d.public.t1149"), "SELECT=true");
    EXPECT_EQ(meta::map_get(out, "TABLE=d.public.t1148"), "");
    std::vector<GtkWidget*> buttons;
    collect(GTK_WIDGET(page), GTK_TYPE_BUTTON, buttons);
    GtkWidget* more = nullptr;
    // collect returns the page's other buttons as well, so the right one is picked by its widget
    // name.
    for (GtkWidget* b : buttons)
        if (std::string(gtk_widget_get_name(b)) == "show_more") more = b;
    ASSERT_NE(more, nullptr);
    EXPECT_TRUE(gtk_widget_get_visible(more));
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(more)), "Show 100 more objects");
    // A signal emission runs its handlers before it returns, so the label can be read at once. Two
    // clicks take the pending count from 100 to 50 to 0, and at 0 the button hides.
    g_signal_emit_by_name(more, "clicked");
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(more)), "Show 50 more objects");
    g_signal_emit_by_name(more, "clicked");
    EXPECT_EQ(g_list_length(corvane_interface_objects_privilege_page_get_rows(page)), 150u);
    EXPECT_FALSE(gtk_widget_get_visible(more));
    gtk_window_destroy(window);
}
