// The Relation and Privilege tabs of the role and user editors on the test server, as a user drives
// them: memberships both ways and privileges on several kinds of object are switched, previewed,
// saved, read back from the catalogue and shown again by a fresh editor.
#include "tests/Interface/Objects/editor_support.hpp"

#include <map>
#include "Brennic/Meta/meta_store.hpp"
#include "Interface/Objects/Role/PostgreSQL/role_information_postgre_sql.hpp"
#include "Interface/Objects/Role/PostgreSQL/role_privilege_postgre_sql.hpp"
#include "Interface/Objects/Role/PostgreSQL/role_relation_postgre_sql.hpp"
#include "Interface/Objects/Role/role_view.hpp"
#include "Interface/Objects/User/PostgreSQL/user_information_postgre_sql.hpp"
#include "Interface/Objects/User/PostgreSQL/user_privilege_postgre_sql.hpp"
#include "Interface/Objects/User/PostgreSQL/user_relation_postgre_sql.hpp"
#include "Interface/Objects/catalog_choices.hpp"
#include "Interface/Objects/User/user_view.hpp"

using namespace corvane;
using namespace corvane::test;
namespace meta = corvane::brennic::meta;

namespace {

using Page = CorvaneInterfaceObjectsWorkPage;
using Map = std::map<std::string, std::string>;

// Quotes a name as an SQL identifier: wrapped in double quotes, with an embedded double quote
// doubled. `role "q" 7` becomes `"role ""q"" 7"`. The role names made here contain blanks, so they
// would not parse unquoted.
std::string q(const std::string& name) {
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}
// Quotes text as an SQL string literal, doubling single quotes: `it's` becomes `'it''s'`. Use it
// where a catalogue query compares a name as a value, and `q` where the name stands as an
// identifier. Backslashes pass through unchanged.
std::string lit(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// Depth-first search through `w` and its descendants for the first widget of `type` or a subtype
// whose widget name is `name`. Returns null when there is none, so it also serves to show that a
// row is absent. Rows that have not been built yet are not found; callers expand their parent
// first.
GtkWidget* find_named(GtkWidget* w, GType type, const std::string& name) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(w, type) && name == gtk_widget_get_name(w)) return w;
    for (GtkWidget* c = gtk_widget_get_first_child(w); c; c = gtk_widget_get_next_sibling(c))
        if (GtkWidget* found = find_named(c, type, name)) return found;
    return nullptr;
}

// Copies a Gee map of strings into an ordered standard map. The copy outlives the role object that
// owns the source, and two copies compare equal whatever order the hash map iterates in.
Map map_of(GeeHashMap* map) {
    Map out;
    GeeSet* keys = gee_abstract_map_get_keys(GEE_ABSTRACT_MAP(map));
    GeeIterator* it = gee_iterable_iterator(GEE_ITERABLE(keys));
    while (gee_iterator_next(it)) {
        // The iterator hands out an owned copy of the key, which CString frees at the end of each
        // turn.
        CString k(static_cast<gchar*>(gee_iterator_get(it)));
        out[k.get()] = meta::map_get(map, k.get());
    }
    // Both the iterator and the key set are owned by this function; the map itself is only
    // borrowed.
    g_object_unref(it);
    g_object_unref(keys);
    return out;
}

// Drives one role editor, or one user editor when `user` is set. The accessors pick the view class
// and template type from that flag, so it has to match the class of `view`. Tests create server
// roles with `make`, open the editor with `open_on` or `open`, switch things through the helpers
// and check the result through `db`, a connection separate from the admin ones opened here.
struct Editor : EditorFixture {
    bool user = false;
    GtkWidget* view = nullptr;
    // Roles to drop when the test ends. Roles belong to the whole server and not to one database,
    // so they would outlive the test's database. A test that lets the editor create a role has to
    // add its name here itself.
    std::vector<std::string> made;

    explicit Editor(bool as_user = false) : user(as_user) {
        view = user ? GTK_WIDGET(corvane_interface_objects_user_view_new()) : GTK_WIDGET(corvane_interface_objects_role_view_new());
    }
    // Removes the roles in two passes. PostgreSQL refuses to drop a role that still holds
    // privileges or owns objects, so DROP OWNED runs first, in the database where the grants were
    // made, and DROP ROLE follows on an admin connection. Errors are ignored: when a test stops
    // before its save, the role the editor was to create does not exist and DROP OWNED fails for
    // it. The body runs before the base fixture is destroyed, so `db` is still usable.
    ~Editor() {
        if (made.empty()) return;
        std::string list;
        for (auto& n : made) list += (list.empty() ? "" : ", ") + q(n);
        for (auto& n : made) PQclear(PQexec(db.conn(), ("DROP OWNED BY " + q(n)).c_str()));
        PGconn* admin = pg_connect();
        for (auto& n : made) PQclear(PQexec(admin, ("DROP ROLE IF EXISTS " + q(n)).c_str()));
        PQfinish(admin);
    }
    // Creates a server role and returns its full name, which is the stem, a blank and a random
    // number: "readers" may become "readers 4711". The number keeps runs on the same server from
    // colliding. `options` is appended to CREATE ROLE as it stands, such as "LOGIN". The name is
    // recorded before the statement runs, so cleanup covers it either way.
    std::string make(const std::string& stem, const std::string& options = "") {
        made.push_back(stem + " " + std::to_string(g_random_int_range(0, 100000000)));
        PGconn* admin = pg_connect();
        pg_exec(admin, "CREATE ROLE " + q(made.back()) + " " + options);
        PQfinish(admin);
        return made.back();
    }
    GtkNotebook* notebook() const {
        return user ? CORVANE_INTERFACE_OBJECTS_USER_VIEW(view)->book_main : CORVANE_INTERFACE_OBJECTS_ROLE_VIEW(view)->book_main;
    }
    // The notebook holds the information page first, then relation, then privilege. These
    // positions exist only once the pages have been added, which is why the open conditions wait
    // for `pages() == 4`.
    Page* info() const { return CORVANE_INTERFACE_OBJECTS_WORK_PAGE(page_at(0)); }
    Page* relation() const { return CORVANE_INTERFACE_OBJECTS_WORK_PAGE(page_at(1)); }
    Page* privilege() const { return CORVANE_INTERFACE_OBJECTS_WORK_PAGE(page_at(2)); }
    // A template child is looked up under the very type whose template declares it, so the user
    // and role pages need different types here even though their child names are the same.
    GType info_type() const { return user ? CORVANE_INTERFACE_OBJECTS_TYPE_USER_INFORMATION_POSTGRE_SQL : CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_INFORMATION_POSTGRE_SQL; }
    GType privilege_type() const { return user ? CORVANE_INTERFACE_OBJECTS_TYPE_USER_PRIVILEGE_POSTGRE_SQL : CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_PRIVILEGE_POSTGRE_SQL; }
    GType relation_type() const { return user ? CORVANE_INTERFACE_OBJECTS_TYPE_USER_RELATION_POSTGRE_SQL : CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_RELATION_POSTGRE_SQL; }
    std::string name_shown() const {
        return gtk_editable_get_text(GTK_EDITABLE(gtk_widget_get_template_child(GTK_WIDGET(info()), info_type(), "entry_role_name")));
    }
    // Opens `object` in a new editor in place of the one shown.
    void reopen(const std::string& object) {
        view = user ? GTK_WIDGET(corvane_interface_objects_user_view_new()) : GTK_WIDGET(corvane_interface_objects_role_view_new());
        open_on(object);
    }
    // Opens an existing role and waits until it is really shown: the pages are there, the name
    // entry holds `object` and no privilege row is still pending. Without the last condition a
    // test could look for a row before it was added. It does not suit a new role, whose opening
    // needs a condition of its own.
    void open_on(const std::string& object) {
        open(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view), notebook(), db.name(), "public", object, [this, object] {
            return pages() == 4 && name_shown() == object && corvane_interface_objects_privilege_page_pending_rows(privilege()) == 0;
        });
    }
    std::string preview() {
        return EditorFixture::preview(user ? CORVANE_INTERFACE_OBJECTS_USER_VIEW(view)->preview : CORVANE_INTERFACE_OBJECTS_ROLE_VIEW(view)->preview);
    }

    // ---- Relation tab ----
    AdwExpanderRow* expander(bool groups) const {
        // `groups` true gives the roles that the edited role belongs to; false gives the roles
        // that belong to it. Both lists name the same server roles, so a role's switch has to be
        // looked up in the right one.
        return ADW_EXPANDER_ROW(gtk_widget_get_template_child(GTK_WIDGET(relation()), relation_type(),
                                                              groups ? "expander_role_groups" : "expander_role_members"));
    }
    // The switch of `role` under "Member of roles" (groups) or "Role owned members"; the expander is
    // opened and its rows built first.
    GtkSwitch* member(bool groups, const std::string& role) {
        adw_expander_row_set_expanded(expander(groups), TRUE);
        // The rows come 200 at a time: "Show more" until the role's is there.
        GtkWidget* found = nullptr;
        // The search is repeated after each click because the click adds rows. It ends when the
        // switch is found or no "show_more" button is left; in the second case the result is null
        // and the expectation below fails with the role's name.
        while (!(found = find_named(GTK_WIDGET(expander(groups)), GTK_TYPE_SWITCH, role))) {
            GtkWidget* more = find_named(GTK_WIDGET(expander(groups)), GTK_TYPE_BUTTON, "show_more");
            if (!more) break;
            g_signal_emit_by_name(more, "clicked");
        }
        EXPECT_NE(found, nullptr) << role;
        return GTK_SWITCH(found);
    }
    // The admin option of a membership is the check button directly before its switch in the row.
    // Going through `member` also expands the list and loads the rows up to that role.
    GtkCheckButton* admin(bool groups, const std::string& role) {
        return GTK_CHECK_BUTTON(gtk_widget_get_prev_sibling(GTK_WIDGET(member(groups, role))));
    }

    // ---- Privilege tab ----
    GtkComboBoxText* combo(const char* name) const {
        // The type and database pickers are plain combo boxes; the schema and name pickers are
        // choosers filled by background reads. Hence two accessors, and the waiting in `add` for
        // the choosers.
        return GTK_COMBO_BOX_TEXT(gtk_widget_get_template_child(GTK_WIDGET(privilege()), privilege_type(), name));
    }
    Chooser* chooser(const char* name) const {
        return CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(gtk_widget_get_template_child(GTK_WIDGET(privilege()), privilege_type(), name));
    }
    GtkWidget* widget(const char* name) const { return GTK_WIDGET(gtk_widget_get_template_child(GTK_WIDGET(privilege()), privilege_type(), name)); }
    // Adds a row through the pickers (empty arguments are left as they are).
    void add(const std::string& type, const std::string& schema = "", const std::string& name = "") {
        // Type, database, schema and name are picked in that order, since each choice decides what
        // the next picker offers. A failed ASSERT leaves `add` alone and the calling test runs on,
        // unless the call is wrapped in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(select_id(combo("combo_object_types"), type));
        // The database is touched only where the type shows that picker and another database is
        // chosen; otherwise the current choice stays.
        if (gtk_widget_get_visible(widget("action_row_databases")) && active_id(combo("combo_object_databases")) != db.name()) {
            ASSERT_TRUE(select_id(combo("combo_object_databases"), db.name()));
        }
        // The schemas and names are read off the main thread.
        if (!schema.empty()) {
            // Selecting is part of the condition: it is tried again until the read has ended and
            // the entry is in the list. Checking `pending` first keeps a list that is about to be
            // replaced from being used.
            ASSERT_TRUE(spin_until([&] {
                return !corvane::ui::choices::pending(chooser("combo_object_schemas")) && select_id(chooser("combo_object_schemas"), schema);
            }, kEditorOutcome)) << schema;
        }
        if (!name.empty()) {
            // Same retry as for the schema. Functions are named with their arguments, for example
            // "f1()" or "f(b text)".
            ASSERT_TRUE(spin_until([&] {
                return !corvane::ui::choices::pending(chooser("combo_object_names")) && select_id(chooser("combo_object_names"), name);
            }, kEditorOutcome)) << name;
        } else if (gtk_widget_get_visible(widget("action_row_names"))) {
            // With no name given, the first entry is chosen by the picker itself once its list is
            // in; the click below has to wait for that, or there would be no object to add.
            ASSERT_TRUE(spin_until([&] { return !corvane::ui::choices::pending(chooser("combo_object_names")) &&
                                                !active_id(chooser("combo_object_names")).empty(); }, kEditorOutcome));
        }
        // The add button is reached by position: the first button among the siblings that follow
        // the type picker.
        GtkWidget* button = nullptr;
        for (GtkWidget* w = widget("combo_object_types"); w && !button; w = gtk_widget_get_next_sibling(w))
            if (GTK_IS_BUTTON(w)) button = w;
        ASSERT_NE(button, nullptr);
        g_signal_emit_by_name(button, "clicked");
    }
    // Finds a privilege row by key, which is the row's widget name, "=" and its title. A widget
    // named "TABLE" with the title "db.public.t1" has the key "TABLE=db.public.t1". A missing row
    // is recorded as a failure and null is returned, without ending the test.
    GtkWidget* row(const std::string& key) {
        for (GList* l = corvane_interface_objects_privilege_page_get_rows(privilege()); l; l = l->next) {
            std::string k = std::string(gtk_widget_get_name(GTK_WIDGET(l->data))) + "=" +
                            adw_preferences_row_get_title(ADW_PREFERENCES_ROW(l->data));
            if (k == key) return GTK_WIDGET(l->data);
        }
        ADD_FAILURE() << "no row " << key;
        return nullptr;
    }
    // Returns the switch of one privilege, such as "SELECT", in the row `key`. The row is expanded
    // before the search so that its switches can be found. The row must exist; an unknown
    // privilege name gives null.
    GtkSwitch* privilege_switch(const std::string& key, const std::string& name) {
        GtkWidget* r = row(key);
        adw_expander_row_set_expanded(ADW_EXPANDER_ROW(r), TRUE);
        return GTK_SWITCH(find_named(r, GTK_TYPE_SWITCH, name));
    }
    // Switches a privilege on (with the grant option ticked when `grant`) or off.
    void set_privilege(const std::string& key, const std::string& name, bool on, bool grant = false) {
        // The switch is set before the grant option, so the tick ends up as `grant` says whatever
        // switching does to it. Switching off with the default therefore also clears the tick.
        GtkSwitch* s = privilege_switch(key, name);
        ASSERT_NE(s, nullptr) << key << " " << name;
        gtk_switch_set_active(s, on);
        gtk_check_button_set_active(GTK_CHECK_BUTTON(gtk_widget_get_prev_sibling(GTK_WIDGET(s))), grant);
    }

    // What a fresh editor makes of the pages as they stand: the maps it would write.
    std::pair<Map, Map> maps() {
        // The view builds a role or user object and hands it back through the out parameter,
        // together with a text that CString frees. A user object is received through the same role
        // pointer and read with the role getters. Nothing is sent to the server, so this can be
        // called before a save.
        CorvaneBrennicMetaModelMetaRole* role = nullptr;
        CString text(user ? corvane_interface_objects_user_view_make(CORVANE_INTERFACE_OBJECTS_USER_VIEW(view),
                                                                     reinterpret_cast<CorvaneBrennicMetaModelMetaUser**>(&role))
                          : corvane_interface_objects_role_view_make(CORVANE_INTERFACE_OBJECTS_ROLE_VIEW(view), &role));
        // Takes over the object for the length of this call. Both maps are copied in the return
        // statement, before it is released.
        auto owned = adopt(role);
        return {map_of(corvane_brennic_meta_model_meta_role_get_relations(role)), map_of(corvane_brennic_meta_model_meta_role_get_privileges(role))};
    }
};

}  // namespace

// Goes through a whole life of a role's grants: state made by SQL is loaded, edited on both tabs,
// previewed, saved, checked in the catalogue, shown by a second editor and at last revoked.
TEST(RolePages, MembershipsAndPrivilegesAreSwitchedSavedAndReadBack) {
    Editor e;
    // The double quotes in the name test the quoting in scripts as well as the matching of names
    // in the lists.
    const std::string role = e.make("role \"q\"");
    const std::string g1 = e.make("group one"), g2 = e.make("group two"), m1 = e.make("member one"), m2 = e.make("member two");
    const std::string d = e.db.name();
    // The table name holds a "=", the same character that joins the parts of a privilege key.
    // PUBLIC loses its rights because PostgreSQL gives it EXECUTE on new functions and CONNECT and
    // TEMPORARY on databases by default; the has_..._privilege checks would then be true for the
    // role without any grant of its own.
    e.db.exec("CREATE SCHEMA sch; CREATE TABLE \"a=b\"(x int); CREATE SEQUENCE s1; CREATE FUNCTION f1() RETURNS int LANGUAGE sql AS 'SELECT 1'; "
              "REVOKE ALL ON FUNCTION f1() FROM PUBLIC; REVOKE ALL ON DATABASE " + q(d) + " FROM PUBLIC");
    // The starting state: the role is in `g1`, `m1` is in the role with the admin option, and
    // SELECT on the table is held without the grant option.
    e.db.exec("GRANT " + q(g1) + " TO " + q(role) + "; GRANT " + q(role) + " TO " + q(m1) + " WITH ADMIN OPTION; GRANT SELECT ON \"a=b\" TO " + q(role));
    e.open_on(role);
    EXPECT_FALSE(e.modified());
    // With nothing to change, the script is a single newline rather than an empty string.
    EXPECT_EQ(e.preview(), "\n");

    // Loaded: one group without and one member with the admin option; the role itself is not offered.
    EXPECT_TRUE(gtk_switch_get_active(e.member(true, g1)));
    EXPECT_FALSE(gtk_check_button_get_active(e.admin(true, g1)));
    EXPECT_TRUE(gtk_switch_get_active(e.member(false, m1)));
    EXPECT_TRUE(gtk_check_button_get_active(e.admin(false, m1)));
    EXPECT_FALSE(gtk_switch_get_active(e.member(true, g2)));
    // A role cannot be a member of itself, so its own name must be missing from the list.
    EXPECT_EQ(find_named(GTK_WIDGET(e.expander(true)), GTK_TYPE_SWITCH, role), nullptr);
    // The first "=" ends the type; the one in "a=b" belongs to the table's name.
    const std::string table_key = "TABLE=" + d + ".public.a=b";
    EXPECT_TRUE(gtk_switch_get_active(e.privilege_switch(table_key, "SELECT")));

    // Memberships: a new group with the admin option (switching on leaves it unticked), a new member
    // without, the old group dropped.
    gtk_switch_set_active(e.member(true, g2), TRUE);
    EXPECT_TRUE(e.modified());
    EXPECT_FALSE(gtk_check_button_get_active(e.admin(true, g2)));
    gtk_check_button_set_active(e.admin(true, g2), TRUE);
    gtk_switch_set_active(e.member(false, m2), TRUE);
    gtk_switch_set_active(e.member(true, g1), FALSE);
    // The admin option has no meaning without the membership, so its check button is disabled with
    // the switch off.
    EXPECT_FALSE(gtk_widget_get_sensitive(GTK_WIDGET(e.admin(true, g1))));

    // Privileges on a database, a schema, the table, a sequence and a function.
    ASSERT_TRUE(select_id(e.combo("combo_object_types"), "DATABASE"));
    ASSERT_TRUE(select_id(e.combo("combo_object_databases"), d));
    e.add("DATABASE");
    e.add("SCHEMA", "sch");
    e.add("SEQUENCE", "public", "s1");
    e.add("FUNCTION", "public", "f1()");
    e.set_privilege("DATABASE=" + d, "CONNECT", true, true);
    e.set_privilege("DATABASE=" + d, "TEMPORARY", true);
    e.set_privilege("SCHEMA=" + d + ".sch", "USAGE", true);
    e.set_privilege(table_key, "INSERT", true, true);
    e.set_privilege(table_key, "SELECT", false);
    e.set_privilege(table_key, "UPDATE", true);
    // A sequence's key carries no database name, unlike those of schemas, tables and functions:
    // "SEQUENCE=public.s1" against "TABLE=<database>.public.a=b".
    e.set_privilege("SEQUENCE=public.s1", "USAGE", true, true);
    e.set_privilege("FUNCTION=" + d + ".public.f1()", "EXECUTE", true);

    const std::string r = q(role);
    const std::string script = e.preview();
    // Statements are looked for one by one, so their order in the script does not matter here. The
    // entry that starts with GRANT and `m2` is a marker and is not searched for as written: the
    // branch below looks for the edited role being granted to `m2` instead, since members are
    // written the other way round from groups.
    for (const std::string& s : {"REVOKE " + q(g1) + " FROM " + r + ";", "GRANT " + q(m2) + " FROM", "GRANT " + q(g2) + " TO " + r + " WITH ADMIN OPTION;",
                                 "GRANT CONNECT ON DATABASE " + q(d) + " TO " + r + " WITH GRANT OPTION;",
                                 "GRANT TEMPORARY ON DATABASE " + q(d) + " TO " + r + ";", "GRANT USAGE ON SCHEMA \"sch\" TO " + r + ";",
                                 "REVOKE SELECT ON TABLE \"public\".\"a=b\" FROM " + r + ";",
                                 "GRANT UPDATE ON TABLE \"public\".\"a=b\" TO " + r + ";",
                                 "GRANT INSERT ON TABLE \"public\".\"a=b\" TO " + r + " WITH GRANT OPTION;",
                                 "GRANT USAGE ON SEQUENCE \"public\".\"s1\" TO " + r + " WITH GRANT OPTION;",
                                 "GRANT EXECUTE ON FUNCTION \"public\".\"f1\"() TO " + r + ";"})
        if (s.rfind("GRANT " + q(m2), 0) == 0)
            EXPECT_NE(script.find("GRANT " + r + " TO " + q(m2) + ";"), std::string::npos) << script;
        else
            EXPECT_NE(script.find(s), std::string::npos) << s << "\n" << script;

    // Taken before the save, to be compared with what a fresh editor reads back from the server.
    auto [relations, privileges] = e.maps();
    e.save();
    EXPECT_TRUE(e.notes().empty());
    EXPECT_FALSE(e.modified());
    // Rows come as "group>member:admin", sorted by group and then member. `g1` is missing because
    // its membership was revoked, `m1` keeps its admin option untouched and `m2` has none.
    EXPECT_EQ(e.db.exec("SELECT string_agg(g.rolname || '>' || m.rolname || ':' || a.admin_option, ' ' ORDER BY g.rolname, m.rolname) "
                        "FROM pg_auth_members a JOIN pg_roles g ON g.oid = a.roleid JOIN pg_roles m ON m.oid = a.member "
                        "WHERE g.rolname = " + lit(role) + " OR m.rolname = " + lit(role)),
              g2 + ">" + role + ":true " + role + ">" + m1 + ":true " + role + ">" + m2 + ":false");
    // The six answers are joined in the order database, schema, table SELECT, table INSERT,
    // sequence, function. The third is the one false, as SELECT was switched off. The forms WITH
    // GRANT OPTION are true only if the grant option arrived too.
    EXPECT_EQ(e.db.exec("SELECT has_database_privilege(" + lit(role) + ", " + lit(d) + ", 'CONNECT WITH GRANT OPTION')::text || "
                        "has_schema_privilege(" + lit(role) + ", 'sch', 'USAGE')::text || "
                        "has_table_privilege(" + lit(role) + ", 'public.\"a=b\"', 'SELECT')::text || "
                        "has_table_privilege(" + lit(role) + ", 'public.\"a=b\"', 'INSERT WITH GRANT OPTION')::text || "
                        "has_sequence_privilege(" + lit(role) + ", 'public.s1', 'USAGE WITH GRANT OPTION')::text || "
                        "has_function_privilege(" + lit(role) + ", 'public.f1()', 'EXECUTE')::text"),
              "truetruefalsetruetruetrue");
    // After the save the editor reads the role again: nothing is left to do.
    EXPECT_EQ(e.preview(), "\n");

    // A fresh editor shows the same memberships and privileges.
    e.reopen(role);
    EXPECT_EQ(e.preview(), "\n");
    auto [relations2, privileges2] = e.maps();
    // Equality also means that what was switched off, `g1` and SELECT, leaves no entry in the maps
    // that a reload would lack.
    EXPECT_EQ(relations2, relations);
    EXPECT_EQ(privileges2, privileges);
    EXPECT_TRUE(gtk_check_button_get_active(e.admin(true, g2)));
    EXPECT_FALSE(gtk_check_button_get_active(e.admin(false, m2)));

    // Revoked again: the table's privileges switched off, the new group dropped.
    gtk_switch_set_active(e.member(true, g2), FALSE);
    // SELECT went with the first save, so with INSERT and UPDATE gone the role holds nothing on
    // the table and the count below is 0.
    e.set_privilege(table_key, "INSERT", false);
    e.set_privilege(table_key, "UPDATE", false);
    e.save();
    EXPECT_TRUE(e.notes().empty());
    EXPECT_EQ(e.db.exec("SELECT count(*) FROM information_schema.role_table_grants WHERE grantee = " + lit(role)), "0");
    // Counts the groups the role is in. The memberships of `m1` and `m2` in the role still stand
    // but are not counted, because there the role is the group.
    EXPECT_EQ(e.db.exec("SELECT count(*) FROM pg_auth_members a JOIN pg_roles m ON m.oid = a.member WHERE m.rolname = " + lit(role)), "0");
}

// A user that does not exist yet is set up from an empty editor; the maps and the server must then
// hold the one membership and the one privilege chosen and nothing more.
TEST(RolePages, ANewUserSavesOnlyWhatWasSwitchedOn) {
    Editor e(true);
    const std::string group = e.make("user group");
    const std::string name = "new user " + std::to_string(g_random_int_range(0, 100000000));
    // The editor creates this role on save, not `make`, so the name is registered for cleanup by
    // hand.
    e.made.push_back(name);
    e.db.exec("CREATE TABLE t1(x int)");
    // An empty object name opens a new user. There is no loaded name to wait for, so the condition
    // is that the server's roles were read and the database picker has entries.
    e.open(CORVANE_INTERFACE_OBJECTS_WORKSHEET(e.view), e.notebook(), e.db.name(), "public", "", [&] {
        return e.pages() == 4 && !corvane_interface_objects_relation_page_failed(e.relation()) &&
               entries(e.combo("combo_object_databases")) > 0;
    });
    // Every server role is offered, switched off.
    EXPECT_FALSE(gtk_switch_get_active(e.member(true, group)));
    EXPECT_FALSE(gtk_switch_get_active(e.member(false, group)));
    gtk_editable_set_text(GTK_EDITABLE(gtk_widget_get_template_child(GTK_WIDGET(e.info()), e.info_type(), "entry_role_name")), name.c_str());
    gtk_switch_set_active(e.member(true, group), TRUE);
    e.add("TABLE", "public", "t1");
    const std::string key = "TABLE=" + e.db.name() + ".public.t1";
    e.set_privilege(key, "SELECT", true);
    auto [relations, privileges] = e.maps();
    // A membership is kept as "group=member" with the admin option as its value. The user's side
    // of the key is the name typed above.
    EXPECT_EQ(relations, (Map{{group + "=" + name, "false"}}));
    // The value lists the privilege with its grant option, so "SELECT=false" means SELECT granted
    // without the right to pass it on.
    EXPECT_EQ(privileges, (Map{{key, "SELECT=false"}}));
    EXPECT_NE(e.preview().find("GRANT SELECT ON TABLE \"public\".\"t1\" TO " + q(name) + ";"), std::string::npos);
    e.save();
    EXPECT_TRUE(e.notes().empty());
    EXPECT_EQ(e.db.exec("SELECT count(*) FROM pg_auth_members a JOIN pg_roles m ON m.oid = a.member WHERE m.rolname = " + lit(name)), "1");
    EXPECT_EQ(e.db.exec("SELECT string_agg(privilege_type, ',') FROM information_schema.role_table_grants WHERE grantee = " + lit(name)),
              "SELECT");
}

// When the role list cannot be read, the memberships are unknown; the preview must show the error
// in place of a script, and a save must end in one message.
TEST(RolePages, WithoutTheServersRolesNoScriptIsMade) {
    Editor e;
    // The connection is closed before the editor opens, so its first reads fail. The wait below is
    // therefore for the failed state, where other tests wait for its absence.
    corvane_brennic_contracts_database_iconnection_close(e.conn.get());
    e.open(CORVANE_INTERFACE_OBJECTS_WORKSHEET(e.view), e.notebook(), e.db.name(), "public", "", [&] {
        return e.pages() == 4 && corvane_interface_objects_relation_page_failed(e.relation());
    });
    EXPECT_FALSE(e.notes().empty());  // the role query's error (and the pickers')
    e.close_notes();
    // The pickers' lists are read as jobs: their failures may still be on the way.
    for (int i = 0; i < 20 && spin_until([&] { return !e.notes().empty(); }, 1000); i++) e.close_notes();
    EXPECT_NE(e.preview().find("roles could not be read"), std::string::npos);
    gtk_editable_set_text(GTK_EDITABLE(gtk_widget_get_template_child(GTK_WIDGET(e.info()), e.info_type(), "entry_role_name")), "nobody");
    e.save();
    // Earlier messages were closed above, so this one comes from the save.
    ASSERT_EQ(e.notes().size(), 1u);
}

// Follows the pickers from their starting state through a change of schema and type, then checks
// that an added row survives a late load of the empty role.
TEST(RolePages, ThePickersListTheChosenSchemasObjects) {
    Editor e;
    // The apostrophe in the schema's name would break a catalogue query that put the name into a
    // literal without escaping it.
    e.db.exec("CREATE SCHEMA \"we'ird\"; CREATE TABLE \"we'ird\".t2(x int); CREATE FUNCTION \"we'ird\".f2() RETURNS int LANGUAGE sql AS 'SELECT 2'");
    e.open(CORVANE_INTERFACE_OBJECTS_WORKSHEET(e.view), e.notebook(), e.db.name(), "public", "", [&] {
        return e.pages() == 4 && entries(e.combo("combo_object_databases")) > 0;
    });
    EXPECT_EQ(active_id(e.combo("combo_object_types")), "DATABASE");
    // A database is named by its own picker alone, so the schema and name rows stay hidden until a
    // type such as TABLE needs them.
    EXPECT_TRUE(gtk_widget_get_visible(e.widget("action_row_databases")));
    EXPECT_FALSE(gtk_widget_get_visible(e.widget("action_row_schemas")));
    EXPECT_FALSE(gtk_widget_get_visible(e.widget("action_row_names")));
    // The pickers start at the database of the editor's connection.
    EXPECT_EQ(active_id(e.combo("combo_object_databases")), e.db.name());
    ASSERT_TRUE(select_id(e.combo("combo_object_databases"), e.db.name()));
    ASSERT_TRUE(select_id(e.combo("combo_object_types"), "TABLE"));
    EXPECT_TRUE(gtk_widget_get_visible(e.widget("action_row_names")));
    // The schemas and the objects are read off the main thread; the first is chosen once they are in.
    ASSERT_TRUE(spin_until([&] {
        return !corvane::ui::choices::pending(e.chooser("combo_object_schemas")) && select_id(e.chooser("combo_object_schemas"), "we'ird");
    }, kEditorOutcome));
    // The test does not pick "t2" itself: the picker has to choose it once the schema's tables are
    // read.
    EXPECT_TRUE(spin_until([&] { return active_id(e.chooser("combo_object_names")) == "t2"; }, kEditorOutcome));
    ASSERT_TRUE(select_id(e.combo("combo_object_types"), "FUNCTION"));
    // A function is offered with its identity arguments.
    EXPECT_TRUE(spin_until([&] { return active_id(e.chooser("combo_object_names")) == "f2()"; }, kEditorOutcome));
    // A count of 1 shows that the functions replaced the tables in the list and were not added
    // after them.
    EXPECT_EQ(entries(e.chooser("combo_object_names")), 1);
    // Schema and name are left out, so the row is made from the choices already standing in the
    // pickers.
    e.add("FUNCTION");
    EXPECT_NE(e.row("FUNCTION=" + e.db.name() + ".we'ird.f2()"), nullptr);
    // The mark comes at once, or, for an edit made before the editor's start has ended, as it ends.
    EXPECT_TRUE(spin_until([&] { return e.modified(); }, 5000));
    // The editor's own load of the new role may come after such an edit: the edit and the mark stay.
    corvane_interface_objects_worksheet_load(CORVANE_INTERFACE_OBJECTS_WORKSHEET(e.view), nullptr, nullptr);
    // Runs the main loop for a while, so that work queued by the load can take effect before the
    // row and the mark are checked.
    spin_for(50);
    EXPECT_NE(e.row("FUNCTION=" + e.db.name() + ".we'ird.f2()"), nullptr);
    EXPECT_TRUE(e.modified());
}

// The everyday case from end to end: a new role that can log in, in one group, reading one table.
// It is saved, opened again and then has both grants taken away.
TEST(RolePages, ANewLoginRoleInOneGroupWithOneTableIsSavedReopenedAndRevoked) {
    Editor e;
    const std::string group = e.make("readers");
    const std::string name = "app login " + std::to_string(g_random_int_range(0, 100000000));
    e.made.push_back(name);
    e.db.exec("CREATE TABLE orders(id int)");
    e.open(CORVANE_INTERFACE_OBJECTS_WORKSHEET(e.view), e.notebook(), e.db.name(), "public", "", [&] {
        return e.pages() == 4 && !corvane_interface_objects_relation_page_failed(e.relation()) && entries(e.combo("combo_object_databases")) > 0;
    });
    // Looks up a child of the information page by its template id; it fetches the page on each
    // call.
    auto w = [&](const char* id) { return gtk_widget_get_template_child(GTK_WIDGET(e.info()), e.info_type(), id); };
    gtk_editable_set_text(GTK_EDITABLE(w("entry_role_name")), name.c_str());
    // Whether the role can log in is carried by the expander's enable switch, not by a separate
    // one. Its effect is checked through rolcanlogin after the save.
    adw_expander_row_set_enable_expansion(ADW_EXPANDER_ROW(w("expander_login_detail")), TRUE);
    gtk_switch_set_active(e.member(true, group), TRUE);
    e.add("TABLE", "public", "orders");
    const std::string key = "TABLE=" + e.db.name() + ".public.orders";
    e.set_privilege(key, "SELECT", true);
    e.save();
    EXPECT_TRUE(e.notes().empty());
    EXPECT_EQ(e.db.exec("SELECT rolcanlogin::text || ' ' || pg_has_role(" + lit(name) + ", " + lit(group) + ", 'MEMBER')::text || ' ' || "
                        "has_table_privilege(" + lit(name) + ", 'public.orders', 'SELECT')::text FROM pg_roles WHERE rolname = " + lit(name)),
              "true true true");

    e.reopen(name);
    EXPECT_TRUE(gtk_switch_get_active(e.member(true, group)));
    EXPECT_TRUE(gtk_switch_get_active(e.privilege_switch(key, "SELECT")));
    EXPECT_FALSE(e.modified());
    e.set_privilege(key, "SELECT", false);  // a privilege edit alone marks the editor
    EXPECT_TRUE(e.modified());
    gtk_switch_set_active(e.member(true, group), FALSE);
    // The whole script is compared, which fixes the order too: membership changes come before
    // privilege changes, and an empty line ends the script.
    EXPECT_EQ(e.preview(), "REVOKE " + q(group) + " FROM " + q(name) + ";\nREVOKE SELECT ON TABLE \"public\".\"orders\" FROM " + q(name) + ";\n\n");
    e.save();
    EXPECT_TRUE(e.notes().empty());
    EXPECT_EQ(e.db.exec("SELECT pg_has_role(" + lit(name) + ", " + lit(group) + ", 'MEMBER')::text || ' ' || "
                        "has_table_privilege(" + lit(name) + ", 'public.orders', 'SELECT')::text"),
              "false false");
}

// Two functions named `f` differ only in their arguments. Reading, editing and saving must keep
// them apart, which works by carrying the arguments in the key.
TEST(RolePages, EachOverloadOfAFunctionHoldsItsOwnPrivileges) {
    Editor e;
    const std::string role = e.make("caller");
    const std::string d = e.db.name();
    // Without the revokes from PUBLIC both overloads could be executed by the role whatever the
    // editor did, and the last check would prove nothing.
    e.db.exec("CREATE FUNCTION f(a integer) RETURNS int LANGUAGE sql AS 'SELECT a'; CREATE FUNCTION f(b text) RETURNS text LANGUAGE sql AS 'SELECT b'; "
              "REVOKE ALL ON FUNCTION f(integer) FROM PUBLIC; REVOKE ALL ON FUNCTION f(text) FROM PUBLIC; "
              "GRANT EXECUTE ON FUNCTION f(integer) TO " + q(role));
    e.open_on(role);
    // Read back: the integer overload alone, under its identity.
    auto [relations, privileges] = e.maps();
    // The key holds the argument's name along with its type, "f(a integer)". The
    // has_function_privilege calls below take the types alone, "f(integer)".
    EXPECT_EQ(privileges, (Map{{"FUNCTION=" + d + ".public.f(a integer)", "EXECUTE=false"}}));
    // The picker offers each overload; the text one is granted, the integer one taken away.
    e.add("FUNCTION", "public", "f(b text)");
    e.set_privilege("FUNCTION=" + d + ".public.f(b text)", "EXECUTE", true);
    e.set_privilege("FUNCTION=" + d + ".public.f(a integer)", "EXECUTE", false);
    const std::string script = e.preview();
    EXPECT_NE(script.find("REVOKE EXECUTE ON FUNCTION \"public\".\"f\"(a integer) FROM " + q(role) + ";"), std::string::npos) << script;
    EXPECT_NE(script.find("GRANT EXECUTE ON FUNCTION \"public\".\"f\"(b text) TO " + q(role) + ";"), std::string::npos) << script;
    e.save();
    EXPECT_TRUE(e.notes().empty());
    EXPECT_EQ(e.db.exec("SELECT has_function_privilege(" + lit(role) + ", 'f(integer)', 'EXECUTE')::text || ' ' || "
                        "has_function_privilege(" + lit(role) + ", 'f(text)', 'EXECUTE')::text"),
              "false true");
}

// Logged in as a role that holds SELECT on a table without the grant option, the user switches
// SELECT on for another role and saves: the server grants nothing and only warns. The editor says
// what the server said, as it does for an error, and keeps the edit (the tab stays modified); the
// server holds no new grant.
TEST(RunsWhatItShowed, AGrantTheServerRefusesIsSaidNotShownAsSaved) {
    Editor e;
    // LOGIN is needed because the editor's connection is opened as this role.
    const std::string granter = e.make("granter", "LOGIN");
    const std::string grantee = e.make("grantee");
    e.db.exec("CREATE TABLE t2 (a int); GRANT SELECT ON t2 TO " + q(granter));
    auto server = local_server(e.db.name());
    // The editor's connection is replaced by one logged in as the granter, and this has to happen
    // before `open_on`. `e.db` keeps its own connection, so the setup above and the last check do
    // not depend on the granter's rights.
    corvane_providers_contracts_server_set_username(server.get(), granter.c_str());
    e.conn = adopt(corvane_brennic_supports_database_postgre_sql_connection_new());
    Error error;
    ASSERT_TRUE(corvane_brennic_contracts_database_iconnection_open(e.conn.get(), server.get(), nullptr, error.out()))
        << (error ? error->message : "");
    e.open_on(grantee);
    // Stops the test if the row could not be added; a plain call would go on and fail later with a
    // less telling message.
    ASSERT_NO_FATAL_FAILURE(e.add("TABLE", "public", "t2"));
    const std::string key = "TABLE=" + e.db.name() + ".public.t2";
    ASSERT_NO_FATAL_FAILURE(e.set_privilege(key, "SELECT", true));
    const std::string script = e.preview();
    EXPECT_NE(script.find("GRANT SELECT ON TABLE \"public\".\"t2\" TO " + q(grantee) + ";"), std::string::npos) << script;
    e.save();
    // Titles and bodies of the messages are searched together, so the check does not depend on
    // which of them carries the server's words.
    std::string said;
    for (const auto& text : e.notes()) said += text + "\n";
    for (const auto& text : e.bodies()) said += text + "\n";
    // PostgreSQL completes such a GRANT with a warning and no error, so success of the statement
    // alone does not show that the privilege was granted.
    EXPECT_NE(said.find("no privileges were granted for \"t2\""), std::string::npos) << said;
    e.close_notes();
    EXPECT_TRUE(e.modified());
    EXPECT_EQ(e.db.exec("SELECT has_table_privilege(" + lit(grantee) + ", 'public.t2', 'SELECT')::text"), "false");
}
