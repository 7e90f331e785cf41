// The role and user editors on the test server, as a user drives them: open a role, change its
// flags, comment and password, preview (the password masked), save, and reopen it.
#include "tests/Interface/Objects/editor_support.hpp"

#include "Interface/Objects/Role/PostgreSQL/role_information_postgre_sql.hpp"
#include "Interface/Objects/Role/role_view.hpp"
#include "Interface/Objects/User/PostgreSQL/user_information_postgre_sql.hpp"
#include "Interface/Objects/User/user_view.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// Drives the role and user editors against a live PostgreSQL server and checks both what the
// widgets show and what the catalog holds. RoleEditor creates roles over its own connections,
// opens the view on one and waits until the page is filled; the tests then change widgets, compare
// the previewed script, save, and query pg_authid or pg_roles. Names reach SQL through q, which
// wraps them in double quotes and doubles those inside, so a"b becomes "a""b". Roles belong to the
// whole server and not to one database, so the fixture drops those it has listed when it ends.
std::string q(const std::string& name) {
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// The base is constructed before the members, so whatever EditorFixture sets up is in place when
// the view is created.
struct RoleEditor : EditorFixture {
    CorvaneInterfaceObjectsRoleView* view = corvane_interface_objects_role_view_new();
    // Names to drop at the end. A name may be listed before its role exists.
    std::vector<std::string> made;

    // IF EXISTS covers a listed role that was never created. Results are cleared without a check,
    // so one failed drop does not keep the others from being tried.
    ~RoleEditor() {
        PGconn* admin = pg_connect();
        for (auto& n : made) PQclear(PQexec(admin, ("DROP ROLE IF EXISTS " + q(n)).c_str()));
        PQfinish(admin);
    }
    // The random number keeps runs from colliding over a server-wide name, and the space before it
    // means that the name needs quoting wherever it is used. The name is listed before CREATE ROLE
    // runs, so cleanup knows it even if that fails. The options go in as plain SQL.
    std::string make(const std::string& stem, const std::string& options) {
        made.push_back(stem + " " + std::to_string(g_random_int_range(0, 100000000)));
        PGconn* admin = pg_connect();
        pg_exec(admin, "CREATE ROLE " + q(made.back()) + " " + options);
        PQfinish(admin);
        return made.back();
    }
    GtkWidget* info() const { return page_at(0); }
    // Looks a widget up by its id in the template of the first page, so it works only once that
    // page exists and is of the PostgreSQL role type.
    template <typename T> T* w(const char* name) const { return child<T>(info(), CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_INFORMATION_POSTGRE_SQL, name); }
    std::string text(const char* entry) const { return gtk_editable_get_text(GTK_EDITABLE(w<GtkEntry>(entry))); }
    void type(const char* entry, const std::string& value) { gtk_editable_set_text(GTK_EDITABLE(w<GtkEntry>(entry)), value.c_str()); }
    void open_on(const std::string& object) {
        // The condition for the editor being ready. The page count and the type check stand before
        // the text lookups because those need the page, and && skips them until it is there.
        open(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view), view->book_main, db.name(), "public", object, [this, object] {
            return pages() == 4 && CORVANE_INTERFACE_OBJECTS_IS_ROLE_INFORMATION_POSTGRE_SQL(info()) &&
                   // A new role's empty object is loaded too (its limit shows -1).
                   (object.empty() ? text("entry_role_limit") == "-1" : text("entry_role_name") == object);
        });
    }
    // Hides the base method of the same name, which takes the button, so the base one must be
    // called with its class name.
    std::string preview() { return EditorFixture::preview(view->preview); }
    std::string comment() const {
        GtkTextBuffer* b = gtk_text_view_get_buffer(w<GtkTextView>("textview_comment"));
        GtkTextIter s, e;
        gtk_text_buffer_get_bounds(b, &s, &e);
        CString t(gtk_text_buffer_get_text(b, &s, &e, FALSE));
        return t.get();
    }
    void set_comment(const std::string& t) { gtk_text_buffer_set_text(gtk_text_view_get_buffer(w<GtkTextView>("textview_comment")), t.c_str(), -1); }
};

}  // namespace

TEST(RoleEditor, ChangesFlagsCommentAndPasswordThenReopens) {
    RoleEditor e;
    // A known limit and expiry give the loading checks below something definite to compare with.
    std::string role = e.make("editor role", "LOGIN CONNECTION LIMIT 4 VALID UNTIL '2031-06-30 12:00:00+00'");
    e.open_on(role);
    EXPECT_FALSE(e.modified());
    EXPECT_EQ(e.text("entry_role_limit"), "4");
    // The expiry as stored, its day picked in the calendar.
    EXPECT_STREQ(gtk_menu_button_get_label(e.w<GtkMenuButton>("button_role_expire")), "2031-06-30T12:00:00Z");
    GDateTime* day = gtk_calendar_get_date(e.w<GtkCalendar>("calendar_role_expire"));
    // Folds the date into one number so that a single comparison covers it: 2031 * 10000 + 6 * 100
    // + 30 = 20310630.
    EXPECT_EQ(g_date_time_get_year(day) * 10000 + g_date_time_get_month(day) * 100 + g_date_time_get_day_of_month(day), 20310630);
    g_date_time_unref(day);
    EXPECT_NE(e.text("entry_role_id"), "0");
    EXPECT_TRUE(adw_expander_row_get_enable_expansion(e.w<AdwExpanderRow>("expander_login_detail")));
    EXPECT_EQ(e.preview(), "\n");  // nothing changed, nothing to run

    gtk_switch_set_active(e.w<GtkSwitch>("switch_role_create_database"), TRUE);
    EXPECT_TRUE(e.modified());
    gtk_switch_set_active(e.w<GtkSwitch>("switch_role_inherit"), FALSE);
    e.set_comment("the editor's; role");
    // The quote and semicolon make the password one that has to be written as a proper literal to
    // be saved.
    const std::string password = "Pw;'" + std::to_string(g_random_int());
    e.type("entry_role_password", password);
    e.type("entry_role_password2", password);
    std::string script = e.preview();
    // Flags come first, then the comment, then the password. The script ends with one newline more
    // than its last statement, which is why a preview with nothing to run is a single newline.
    EXPECT_EQ(script, "ALTER ROLE " + q(role) + " WITH CREATEDB NOINHERIT;\nCOMMENT ON ROLE " + q(role) + " IS 'the editor''s; role';\nALTER ROLE " + q(role) +
                          " PASSWORD '********';\n\n");
    EXPECT_EQ(script.find(password), std::string::npos);

    e.save();
    EXPECT_TRUE(e.notes().empty());
    EXPECT_FALSE(e.modified());
    // The first 14 characters are exactly "SCRAM-SHA-256$", which shows that a verifier was stored
    // and not the password itself. Roles are shared objects, so their comment is read with
    // shobj_description.
    EXPECT_EQ(e.db.exec("SELECT rolcreatedb::text || ' ' || rolinherit::text || ' ' || left(rolpassword, 14) || ' ' || "
                        "shobj_description(oid, 'pg_authid') FROM pg_authid WHERE rolname = '" + role + "'"),
              "true false SCRAM-SHA-256$ the editor's; role");
    // Saved and reloaded: the password fields are empty again and nothing is left to do.
    EXPECT_EQ(e.text("entry_role_password"), "");
    EXPECT_EQ(e.preview(), "\n");

    // Reopened in a new editor, the role shows what was saved.
    RoleEditor again;
    // This second editor made no role of its own, so its cleanup drops nothing. The role remains
    // the first editor's to drop.
    again.open_on(role);
    EXPECT_TRUE(gtk_switch_get_active(again.w<GtkSwitch>("switch_role_create_database")));
    EXPECT_FALSE(gtk_switch_get_active(again.w<GtkSwitch>("switch_role_inherit")));
    EXPECT_EQ(again.comment(), "the editor's; role");
}

TEST(RoleEditor, ADifferingConfirmationBlocksTheSaveAndLoginTogglesMarkTheEditor) {
    RoleEditor e;
    std::string role = e.make("confirm role", "LOGIN");
    e.open_on(role);
    auto* expander = e.w<AdwExpanderRow>("expander_login_detail");
    // The expander's switch stands for LOGIN. Turning it off counts as an edit and disables the
    // password entry inside.
    adw_expander_row_set_enable_expansion(expander, FALSE);
    EXPECT_TRUE(e.modified());
    EXPECT_FALSE(gtk_widget_get_sensitive(GTK_WIDGET(e.w<GtkEntry>("entry_role_password"))));
    adw_expander_row_set_enable_expansion(expander, TRUE);
    e.type("entry_role_password", "one");
    e.type("entry_role_password2", "two");
    EXPECT_TRUE(gtk_widget_has_css_class(GTK_WIDGET(e.w<GtkEntry>("entry_role_password2")), "error"));
    // An unrelated change that would be valid alone: if the blocked save wrote anything, the
    // catalog query below would show it.
    gtk_switch_set_active(e.w<GtkSwitch>("switch_role_create_role"), TRUE);
    e.save();
    // An assertion, since closing the notes and going on makes sense only if the save was refused
    // with one message.
    ASSERT_EQ(e.notes().size(), 1u);
    e.close_notes();
    EXPECT_EQ(e.db.exec("SELECT rolcreaterole::text || ' ' || (rolpassword IS NULL)::text FROM pg_authid WHERE rolname = '" + role + "'"),
              "false true");
    EXPECT_TRUE(e.modified());
    // Only the confirmation is corrected. The create-role switch and the first password are still
    // as set, and the next save writes both.
    e.type("entry_role_password2", "one");
    EXPECT_TRUE(gtk_widget_has_css_class(GTK_WIDGET(e.w<GtkEntry>("entry_role_password2")), "success"));
    e.save();
    EXPECT_TRUE(e.notes().empty());
    EXPECT_EQ(e.db.exec("SELECT rolcreaterole::text || ' ' || left(rolpassword, 5) FROM pg_authid WHERE rolname = '" + role + "'"), "true SCRAM");
    // A day picked in the calendar becomes the expiry.
    // GTK 4.8's calendar tells of a day picked only when its day of the month changes: the day is
    // one other than the one shown now (today's, on the 15th of a month).
    GDateTime* shown = gtk_calendar_get_date(e.w<GtkCalendar>("calendar_role_expire"));
    // Shown the 15th, the test picks the 16th; shown any other day, it picks the 15th. The day of
    // the month thus changes whatever the date of the run.
    const int pick = g_date_time_get_day_of_month(shown) == 15 ? 16 : 15;
    g_date_time_unref(shown);
    const std::string picked = "2032-01-" + std::to_string(pick);
    GDateTime* day = g_date_time_new_local(2032, 1, pick, 0, 0, 0);
    gtk_calendar_select_day(e.w<GtkCalendar>("calendar_role_expire"), day);
    g_date_time_unref(day);
    EXPECT_STREQ(gtk_menu_button_get_label(e.w<GtkMenuButton>("button_role_expire")), picked.c_str());
    // The flag and the password were saved above, so the expiry is the only change left.
    EXPECT_EQ(e.preview(), "ALTER ROLE " + q(role) + " WITH VALID UNTIL '" + picked + "';\n\n");
}

TEST(RoleEditor, ANewRoleIsCreatedAndAFailedSaveKeepsTheEdits) {
    RoleEditor e;
    e.open_on("");
    EXPECT_EQ(e.text("entry_role_name"), "");
    EXPECT_EQ(e.text("entry_role_id"), "");
    // Holds double quotes to exercise identifier quoting, but no single quote, so it can stand in
    // the literals of the queries below.
    const std::string name = "new role \"" + std::to_string(g_random_int_range(0, 100000000)) + "\"";
    // The editor creates this role and not make, so the name has to be listed for cleanup by hand.
    e.made.push_back(name);
    // The blanks around the name must be gone from both the created role and the title, which are
    // compared with the bare name below.
    e.type("entry_role_name", "  " + name + " ");
    e.type("entry_role_limit", "x");
    e.save();  // a limit that is no number: refused with its reason, nothing created
    ASSERT_EQ(e.notes().size(), 1u);
    e.close_notes();
    EXPECT_EQ(e.db.exec("SELECT count(*) FROM pg_roles WHERE rolname = '" + name + "'"), "0");
    // Only the limit is typed again, so the save can succeed only if the refused one left the name
    // in its entry.
    e.type("entry_role_limit", "2");
    e.save();
    EXPECT_TRUE(e.notes().empty());
    // The login switch was never touched, so true shows that a new role starts with login on.
    EXPECT_EQ(e.db.exec("SELECT rolcanlogin::text || ' ' || rolconnlimit FROM pg_roles WHERE rolname = '" + name + "'"), "true 2");
    EXPECT_EQ(e.title(), name);
    EXPECT_EQ(e.preview(), "\n");
}

TEST(UserEditor, OpensAUserAndSavesItsLimit) {
    RoleEditor e;  // for its roles and its window
    std::string user = e.make("editor user", "LOGIN");
    auto* view = corvane_interface_objects_user_view_new();
    // Does the work of RoleEditor::text for the user page. A template child is looked up under the
    // type whose template declares it, so the role type would not do here.
    auto text = [&](const char* name) {
        return std::string(gtk_editable_get_text(GTK_EDITABLE(
            gtk_widget_get_template_child(gtk_notebook_get_nth_page(view->book_main, 0), CORVANE_INTERFACE_OBJECTS_TYPE_USER_INFORMATION_POSTGRE_SQL, name))));
    };
    // Waits as open_on does, but on the user view. The page type is tested before text runs
    // because the lookup needs that page.
    e.open(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view), view->book_main, e.db.name(), "public", user, [&] {
        return gtk_notebook_get_n_pages(view->book_main) == 4 && CORVANE_INTERFACE_OBJECTS_IS_USER_INFORMATION_POSTGRE_SQL(gtk_notebook_get_nth_page(view->book_main, 0)) &&
               text("entry_role_name") == user;
    });
    gtk_editable_set_text(GTK_EDITABLE(gtk_widget_get_template_child(gtk_notebook_get_nth_page(view->book_main, 0),
                                                                     CORVANE_INTERFACE_OBJECTS_TYPE_USER_INFORMATION_POSTGRE_SQL, "entry_role_limit")),
                          "9");
    // The base method is named in full because RoleEditor's own takes no argument and would use
    // the role view's button.
    EXPECT_EQ(e.EditorFixture::preview(view->preview), "ALTER ROLE " + q(user) + " WITH CONNECTION LIMIT 9;\n\n");
    e.save();
    EXPECT_TRUE(e.notes().empty());
    EXPECT_EQ(e.db.exec("SELECT rolconnlimit FROM pg_roles WHERE rolname = '" + user + "'"), "9");
}
