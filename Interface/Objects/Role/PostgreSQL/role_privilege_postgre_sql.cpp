// The "Privilege" tabs of the role and the user editor and their rows: one design, two pairs of
// classes.
#include "Interface/Objects/Role/PostgreSQL/role_privilege_postgre_sql.hpp"

#include <glib/gi18n-lib.h>
#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>
#include "Brennic/Meta/meta_role.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Supports/Database/postgre_sql_role_fill.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Interface/Contracts/imeta_loader.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Objects/User/PostgreSQL/user_privilege_postgre_sql.hpp"
#include "Interface/Objects/catalog_choices.hpp"
#include "Interface/Objects/editor_cycle.hpp"
#include "Interface/Objects/work_page_private.hpp"
#include "Interface/Widgets/name_chooser.hpp"

namespace {

// ---- the rows ------------------------------------------------------------------------------------

struct Privilege {
    // Points at a literal in kObjectPrivileges, so it needs no copy and is never freed.
    const char* name;
    bool on = false;
    bool grant = false;
    GtkSwitch* toggle = nullptr;  // while built
    GtkCheckButton* check = nullptr;
};

// The values of one row, kept apart from its widgets. Until the row is first expanded, toggle and
// check are NULL and on and grant are the only store; after that the handlers write each widget
// change back, so row_value can read on and grant in both cases.
struct RowState {
    std::vector<Privilege> privileges;
    bool built = false;
    bool dirty = false;
    std::function<void()> on_change;  // the page's, once the row is on it
};

// The state is held by pointer because GObject allocates instances as zeroed memory and runs no
// C++ constructors; row_init creates it and row_finalize deletes it.
struct RowFields {
    GtkSwitch* switch_expander_selection;
    RowState* state;
};

}  // namespace

struct _CorvaneInterfaceObjectsRolePrivilegesPostgreSQLTemplate {
    AdwExpanderRow parent_instance;
    RowFields f;
};
struct _CorvaneInterfaceObjectsUserPrivilegesTemplatePostgreSQL {
    AdwExpanderRow parent_instance;
    RowFields f;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceObjectsRolePrivilegesPostgreSQLTemplate, corvane_interface_objects_role_privileges_postgre_sql_template,
                    ADW_TYPE_EXPANDER_ROW)
G_DEFINE_FINAL_TYPE(CorvaneInterfaceObjectsUserPrivilegesTemplatePostgreSQL, corvane_interface_objects_user_privileges_template_postgre_sql,
                    ADW_TYPE_EXPANDER_ROW)

namespace {

// row_fields reads both row classes through the role struct, so the block has to sit at the same
// offset in each.
static_assert(offsetof(CorvaneInterfaceObjectsRolePrivilegesPostgreSQLTemplate, f) ==
              offsetof(CorvaneInterfaceObjectsUserPrivilegesTemplatePostgreSQL, f));

// Each privilege and the object types it applies to.
struct ObjectPrivilege { const char* privilege; const char* types; };
// row_initialize picks from this table the privileges a row offers, and their order here is the
// order of the switches and of the saved text. TABLE, for example, gets SELECT, INSERT, UPDATE,
// DELETE, TRUNCATE, REFERENCES and TRIGGER.
const ObjectPrivilege kObjectPrivileges[12] = {
    {"SELECT", "LARGE OBJECT,SEQUENCE,TABLE,COLUMN"},
    {"INSERT", "TABLE,COLUMN"},
    {"UPDATE", "LARGE OBJECT,SEQUENCE,TABLE,COLUMN"},
    {"DELETE", "TABLE"},
    {"TRUNCATE", "TABLE"},
    {"REFERENCES", "TABLE,COLUMN"},
    {"TRIGGER", "TABLE"},
    {"CREATE", "DATABASE,SCHEMA,TABLESPACE"},
    {"CONNECT", "DATABASE"},
    {"TEMPORARY", "DATABASE"},
    {"EXECUTE", "FUNCTION,PROCEDURE"},
    {"USAGE", "DOMAIN,FOREIGN DATA WRAPPER,FOREIGN SERVER,LANGUAGE,SCHEMA,SEQUENCE,TYPE"},
};

// Each row class installs a property of its own: index 0 is the role row's, index 1 the user
// row's. row_changed has to notify with the one that belongs to the row's class.
GParamSpec* dirty_spec[2];

RowFields& row_fields(gpointer row) { return reinterpret_cast<CorvaneInterfaceObjectsRolePrivilegesPostgreSQLTemplate*>(row)->f; }
RowState& row_state(gpointer row) { return *row_fields(row).state; }

void row_changed(gpointer row) {
    RowState& st = row_state(row);
    // The property notifies only when it turns from clean to dirty, whereas on_change below runs
    // for each edit.
    if (!st.dirty) {
        st.dirty = true;
        g_object_notify_by_pspec(G_OBJECT(row), dirty_spec[CORVANE_INTERFACE_OBJECTS_IS_USER_PRIVILEGES_TEMPLATE_POSTGRE_SQL(row) ? 1 : 0]);
    }
    // Tells the list box that the row's content changed, so that sorting and filtering, where set,
    // are worked out again.
    gtk_list_box_row_changed(GTK_LIST_BOX_ROW(row));
    // Empty until add_row sets it, so a row that is not on a page can change without telling
    // anyone.
    if (st.on_change) st.on_change();
}

// The privilege a built row edits (its index is fixed when the row is built).
Privilege* privilege_of(gpointer row, size_t index) {
    auto& list = row_state(row).privileges;
    // row_initialize can replace the list after the switches were built, so an index that no
    // longer fits gives NULL instead of reading past the end.
    return index < list.size() ? &list[index] : nullptr;
}

void grant_toggled(gpointer row, size_t index, GtkCheckButton* check) {
    if (Privilege* p = privilege_of(row, index)) p->grant = gtk_check_button_get_active(check);
    row_changed(row);
}

// As for memberships: the grant option is usable only while the privilege is on, cleared when it
// goes off, and never ticked by switching the privilege on.
void privilege_active(gpointer row, size_t index, GtkSwitch* toggle) {
    const bool on = gtk_switch_get_active(toggle);
    Privilege* p = privilege_of(row, index);
    // Stored before the check button is touched, because unticking it below runs grant_toggled,
    // which in turn reports the row as changed.
    if (p) p->on = on;
    if (p && p->check) {
        gtk_widget_set_sensitive(GTK_WIDGET(p->check), on);
        // Unticking an active check button runs grant_toggled, which clears grant; an inactive one
        // has grant false already. That is why grant is not reset here by hand.
        if (!on) gtk_check_button_set_active(p->check, FALSE);
    }
    row_changed(row);
}

void build_privilege_rows(gpointer row) {
    RowState& st = row_state(row);
    // The widgets are built once, at the first expansion, and kept after that; later loads change
    // their state instead of making new ones.
    if (st.built) return;
    st.built = true;
    for (size_t i = 0; i < st.privileges.size(); i++) {
        Privilege& p = st.privileges[i];
        GtkWidget* toggle = gtk_switch_new();
        gtk_widget_set_name(toggle, p.name);
        gtk_widget_set_halign(toggle, GTK_ALIGN_END);
        gtk_widget_set_valign(toggle, GTK_ALIGN_CENTER);
        // The switch and the check button get their state before the handlers are connected
        // further down, so building a row does not count as an edit.
        gtk_switch_set_active(GTK_SWITCH(toggle), p.on);
        GtkWidget* check = gtk_check_button_new_with_label(g_dgettext("corvane", "With admin option"));
        // The grant option shows only together with its privilege, the same rule that
        // privilege_active keeps afterwards.
        gtk_check_button_set_active(GTK_CHECK_BUTTON(check), p.on && p.grant);
        gtk_widget_set_sensitive(check, p.on);
        gtk_widget_set_valign(check, GTK_ALIGN_CENTER);
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
        gtk_box_append(GTK_BOX(box), check);
        gtk_box_append(GTK_BOX(box), toggle);
        GtkWidget* action = adw_action_row_new();
        adw_preferences_row_set_title(ADW_PREFERENCES_ROW(action), p.name);
        adw_action_row_set_icon_name(ADW_ACTION_ROW(action), "security-low-symbolic");
        adw_action_row_add_suffix(ADW_ACTION_ROW(action), box);
        // Makes a click anywhere on the line flip the switch.
        adw_action_row_set_activatable_widget(ADW_ACTION_ROW(action), toggle);
        p.toggle = GTK_SWITCH(toggle);
        p.check = GTK_CHECK_BUTTON(check);
        // The handlers hold the index and not a pointer to the Privilege, since the vector may be
        // filled anew and its elements moved.
        corvane::on(toggle, "notify::active", [row, i](GtkSwitch* sw, GParamSpec*) { privilege_active(row, i, sw); });
        corvane::on(check, "toggled", [row, i](GtkCheckButton* c) { grant_toggled(row, i, c); });
        adw_expander_row_add_row(ADW_EXPANDER_ROW(row), action);
    }
}

// Collapsing a row also notifies and is ignored here. Building on the first expansion spares the
// widgets of rows that nobody opens.
void row_expanded_handler(GObject* row, GParamSpec*, gpointer) {
    if (adw_expander_row_get_expanded(ADW_EXPANDER_ROW(row))) build_privilege_rows(row);
}

// The master switch: every privilege of the row on or off, the grant options left unticked.
void master_active_handler(GObject* object, GParamSpec*, gpointer row) {
    const bool on = gtk_switch_get_active(GTK_SWITCH(object));
    // A built row is changed through its switches, whose handler privilege_active updates the
    // values and the check buttons. A row without widgets has no handler to do that, so its values
    // are written directly.
    for (auto& p : row_state(row).privileges) {
        if (p.toggle) {
            gtk_switch_set_active(p.toggle, on);
        } else {
            p.on = on;
            if (!on) p.grant = false;
        }
    }
    // Needed for a row that is not built, where no switch has reported the change.
    row_changed(row);
}

void row_initialize(gpointer row, const char* type) {
    RowState& st = row_state(row);
    // The widget name carries the object type: real_load and real_save read it back as the first
    // half of the row's key, so it must not be used for anything else.
    gtk_widget_set_name(GTK_WIDGET(row), type);
    st.privileges.clear();
    corvane::CString escaped(g_regex_escape_string(type, -1));
    // The word boundaries make the type match whole words, so TABLE does not match TABLESPACE in
    // the CREATE entry. An empty type leaves only the boundaries, which match each list, so such a
    // row offers all twelve privileges.
    corvane::CString pattern(g_strdup_printf("\\b%s\\b", escaped.get()));
    for (const auto& op : kObjectPrivileges)
        if (g_regex_match_simple(pattern.get(), op.types, G_REGEX_DEFAULT, G_REGEX_MATCH_DEFAULT)) st.privileges.push_back(Privilege{op.privilege});
    st.dirty = false;
    // A row that is open already sends no further expanded notice, so its switches have to be
    // built from here.
    if (adw_expander_row_get_expanded(ADW_EXPANDER_ROW(row))) build_privilege_rows(row);
}

void row_load(gpointer row, const char* value) {
    RowState& st = row_state(row);
    // The items of the value: "PRIV=true|false" apart at the commas.
    corvane::StrV items(g_strsplit(value ? value : "", ",", -1));
    // Being listed is what turns a privilege on; the word after "=" is its grant option.
    // "SELECT=true,UPDATE=false" gives SELECT with the grant option and UPDATE without it, and
    // switches the row's other privileges off. Names that the row's type does not offer are passed
    // over.
    for (auto& p : st.privileges) {
        bool on = false, grant = false;
        for (gchar** item = items.get(); *item; item++) {
            std::string text(corvane::brennic::sql::trim(*item));
            // An item without "=" is compared whole, so "DELETE" switches DELETE on without the
            // grant option. If a privilege is listed twice, the last item decides.
            size_t eq = text.find('=');
            if (text.substr(0, eq) != p.name) continue;
            on = true;
            grant = eq != std::string::npos && text.substr(eq + 1) == "true";
        }
        if (p.toggle) {
            // The switch goes first, because its handler sets the check button's sensitivity and
            // unticks it when the privilege goes off; the wanted tick is then put on top.
            gtk_switch_set_active(p.toggle, on);
            gtk_check_button_set_active(p.check, on && grant);
        }
        // Written after the widgets, since their handlers change the same two values on the way;
        // for a row that is not built this is the whole load.
        p.on = on;
        p.grant = on && grant;
    }
    // The handlers run above may have marked the row dirty, so the mark is taken off at the end.
    st.dirty = false;
}

// Gives the form that row_load reads, in the order of the privilege table and not of the loaded
// text. SELECT with the grant option and UPDATE without it become "SELECT=true,UPDATE=false"; a
// row with nothing switched on gives "".
std::string row_value(gpointer row) {
    std::string out;
    for (const auto& p : row_state(row).privileges)
        if (p.on) out += (out.empty() ? "" : ",") + std::string(p.name) + (p.grant ? "=true" : "=false");
    return out;
}

void row_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    if (id == 1) g_value_set_boolean(value, row_state(object).dirty);
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}

// Runs once for each row class; which selects the slot of dirty_spec and has to agree with the
// index chosen in row_changed.
void row_setup_class(gpointer klass, const char* resource, int which) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = row_get_property;
    dirty_spec[which] = g_param_spec_boolean("dirty", nullptr, nullptr, FALSE, GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
    g_object_class_install_property(oc, 1, dirty_spec[which]);
    auto* wc = GTK_WIDGET_CLASS(klass);
    gtk_widget_class_set_template_from_resource(wc, resource);
    gtk_widget_class_bind_template_child_full(wc, "switch_expander_selection", FALSE,
                                              offsetof(CorvaneInterfaceObjectsRolePrivilegesPostgreSQLTemplate, f) + offsetof(RowFields, switch_expander_selection));
}

void row_init(GtkWidget* row) {
    // Created before the template, so that whatever runs while the template is built already finds
    // a state.
    row_fields(row).state = new RowState();
    gtk_widget_init_template(row);
    // Object names are shown as they are, never read as markup.
    adw_preferences_row_set_use_markup(ADW_PREFERENCES_ROW(row), FALSE);
    // Can be connected only now, as the switch exists once the template is initialized; values the
    // template sets on it therefore do not reach the handler.
    g_signal_connect(row_fields(row).switch_expander_selection, "notify::active", G_CALLBACK(master_active_handler), row);
    g_signal_connect(row, "notify::expanded", G_CALLBACK(row_expanded_handler), nullptr);
}

void row_finalize(GObject* object, GObjectClass* parent) {
    // Deleted before the chain-up, while the instance's own fields are still valid.
    delete row_fields(object).state;
    row_fields(object).state = nullptr;
    parent->finalize(object);
}

}  // namespace

static void corvane_interface_objects_role_privileges_postgre_sql_template_class_init(CorvaneInterfaceObjectsRolePrivilegesPostgreSQLTemplateClass* klass) {
    // Each class hands over its own parent class pointer, as the shared row_finalize cannot know
    // which chain it is in.
    G_OBJECT_CLASS(klass)->finalize = [](GObject* o) {
        row_finalize(o, G_OBJECT_CLASS(corvane_interface_objects_role_privileges_postgre_sql_template_parent_class));
    };
    row_setup_class(klass, "/org/gnome/Corvane/gtk/Objects/Role/PostgreSQL/template_privileges.ui", 0);
}
static void corvane_interface_objects_role_privileges_postgre_sql_template_init(CorvaneInterfaceObjectsRolePrivilegesPostgreSQLTemplate* self) {
    row_init(GTK_WIDGET(self));
}
static void corvane_interface_objects_user_privileges_template_postgre_sql_class_init(CorvaneInterfaceObjectsUserPrivilegesTemplatePostgreSQLClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = [](GObject* o) {
        row_finalize(o, G_OBJECT_CLASS(corvane_interface_objects_user_privileges_template_postgre_sql_parent_class));
    };
    row_setup_class(klass, "/org/gnome/Corvane/gtk/Objects/User/PostgreSQL/template_privileges.ui", 1);
}
static void corvane_interface_objects_user_privileges_template_postgre_sql_init(CorvaneInterfaceObjectsUserPrivilegesTemplatePostgreSQL* self) {
    row_init(GTK_WIDGET(self));
}

// Generates the public functions of a row class, so the role and the user row cannot drift apart.
// Each one checks the instance before the shared code casts it. The text from _save is newly
// allocated and the caller frees it with g_free.
#define ROW_API(prefix, Type, CHECK)                                                                       \
    Type* prefix##_new(void) { return static_cast<Type*>(g_object_new(prefix##_get_type(), nullptr)); }    \
    void prefix##_initialize(Type* self, const gchar* type) {                                              \
        g_return_if_fail(CHECK(self));                                                                     \
        g_return_if_fail(type != NULL);                                                                    \
        row_initialize(self, type);                                                                        \
    }                                                                                                      \
    void prefix##_load(Type* self, const gchar* privileges) {                                              \
        g_return_if_fail(CHECK(self));                                                                     \
        g_return_if_fail(privileges != NULL);                                                              \
        row_load(self, privileges);                                                                        \
    }                                                                                                      \
    gchar* prefix##_save(Type* self) {                                                                     \
        g_return_val_if_fail(CHECK(self), nullptr);                                                        \
        return g_strdup(row_value(self).c_str());                                                          \
    }                                                                                                      \
    gboolean prefix##_get_dirty(Type* self) {                                                              \
        g_return_val_if_fail(CHECK(self), FALSE);                                                          \
        return row_state(self).dirty;                                                                      \
    }

ROW_API(corvane_interface_objects_role_privileges_postgre_sql_template, CorvaneInterfaceObjectsRolePrivilegesPostgreSQLTemplate,
        CORVANE_INTERFACE_OBJECTS_IS_ROLE_PRIVILEGES_POSTGRE_SQL_TEMPLATE)
ROW_API(corvane_interface_objects_user_privileges_template_postgre_sql, CorvaneInterfaceObjectsUserPrivilegesTemplatePostgreSQL,
        CORVANE_INTERFACE_OBJECTS_IS_USER_PRIVILEGES_TEMPLATE_POSTGRE_SQL)

// ---- the pages -----------------------------------------------------------------------------------

namespace {

// One entry of the role's privileges whose row does not exist yet. The key "TABLE=db.public.t" is
// kept as type "TABLE" and title "db.public.t"; the value stays unparsed text until row_load gets
// it.
struct Pending { std::string type, title, value; };

// The rows and the pending entries together are the page's full set of privileges, and both
// real_load and real_save have to go through the two of them.
struct PageState {
    GList* rows = nullptr;          // the rows on the page, in order (the list owns no reference)
    std::deque<Pending> pending;    // loaded entries whose rows are not built yet
    GtkWidget* more = nullptr;      // the button under the rows that builds the next of them
    int filling = 0;                // while a picker is refilled its change handlers stand still
};

struct PageFields {
    GtkComboBoxText* combo_object_types;
    GtkComboBoxText* combo_object_databases;
    CorvaneInterfaceWidgetsNameChooser* combo_object_schemas;  // a database's schemas, a schema's objects: thousands
    CorvaneInterfaceWidgetsNameChooser* combo_object_names;
    AdwActionRow* action_row_databases;
    AdwActionRow* action_row_schemas;
    AdwActionRow* action_row_names;
    AdwPreferencesGroup* pref_group_objects;
    PageState* state;
};

}  // namespace

struct _CorvaneInterfaceObjectsRolePrivilegePostgreSQL {
    CorvaneInterfaceObjectsWorkPage parent_instance;
    PageFields f;
};
struct _CorvaneInterfaceObjectsUserPrivilegePostgreSQL {
    CorvaneInterfaceObjectsWorkPage parent_instance;
    PageFields f;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceObjectsRolePrivilegePostgreSQL, corvane_interface_objects_role_privilege_postgre_sql,
                    CORVANE_INTERFACE_OBJECTS_TYPE_WORK_PAGE)
G_DEFINE_FINAL_TYPE(CorvaneInterfaceObjectsUserPrivilegePostgreSQL, corvane_interface_objects_user_privilege_postgre_sql,
                    CORVANE_INTERFACE_OBJECTS_TYPE_WORK_PAGE)

namespace {

using Page = CorvaneInterfaceObjectsWorkPage;
namespace editor = corvane::ui::editor;
namespace meta = corvane::brennic::meta;
namespace sql = corvane::brennic::sql;
using corvane::brennic::pg::routine_title_part;
using corvane::brennic::pg::title_part;
// fields casts both page classes to the role struct, and the template offsets are taken from it
// too.
static_assert(offsetof(CorvaneInterfaceObjectsRolePrivilegePostgreSQL, f) == offsetof(CorvaneInterfaceObjectsUserPrivilegePostgreSQL, f));

// With 120 loaded objects, 50 rows come at once and the button offers 70 more; the next click
// builds 50, the last one 20, and then the button hides.
constexpr size_t kRowsPerBatch = 50;

bool is_page(gpointer page) {
    return CORVANE_INTERFACE_OBJECTS_IS_ROLE_PRIVILEGE_POSTGRE_SQL(page) || CORVANE_INTERFACE_OBJECTS_IS_USER_PRIVILEGE_POSTGRE_SQL(page);
}
bool is_user_page(gpointer page) { return CORVANE_INTERFACE_OBJECTS_IS_USER_PRIVILEGE_POSTGRE_SQL(page); }
PageFields& fields(gpointer page) { return reinterpret_cast<CorvaneInterfaceObjectsRolePrivilegePostgreSQL*>(page)->f; }
PageState& state(gpointer page) { return *fields(page).state; }
void changed(gpointer page) { corvane_interface_objects_work_page_make_dirty_and_event(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(page)); }

bool in(const std::string& type, std::initializer_list<const char*> types) {
    return std::any_of(types.begin(), types.end(), [&](const char* t) { return type == t; });
}

void select_first(GtkComboBoxText* combo) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 0);
    G_GNUC_END_IGNORE_DEPRECATIONS
}

// Refills a picker from a query, then selects its first item (which runs its own handler).
void fill(gpointer page, GtkComboBoxText* combo, const std::string& statement) {
    // A counter and not a flag, so that fills inside one another would still balance. While it is
    // above zero, the handlers of the type, database and schema pickers return at once.
    state(page).filling++;
    corvane_interface_contracts_imeta_loader_fill_combo_with_sql(CORVANE_INTERFACE_CONTRACTS_IMETA_LOADER(page), combo, statement.c_str(), 0, FALSE);
    // Lowered before the first item is selected: that selection has to reach the picker's handler,
    // which fills the next picker.
    state(page).filling--;
    select_first(combo);
}
// The same for a chooser of what may be thousands of names: read off the main thread and put in a
// slice at a time; its first name is chosen once they are in (unless a later fill replaced this one).
void fill(gpointer page, CorvaneInterfaceWidgetsNameChooser* chooser, const std::string& statement) {
    // The callback runs later, so it holds references to the page and the chooser; both stay valid
    // even if the tab is closed while the names are being read.
    auto* connection = corvane_interface_objects_work_page_get_connection(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(page));
    corvane::ui::choices::fill(chooser, connection, {statement, 0}, false,
                               [page = corvane::retain(GTK_WIDGET(page)), chooser = corvane::retain(GTK_WIDGET(chooser))](const GError* error) {
        auto* c = CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(chooser.get());
        if (error) {
            // A page that has left its window in the meantime has nothing to show a message on, so
            // the error is dropped.
            if (gtk_widget_get_root(page.get())) corvane_interface_dialogs_message_box_error(page.get(), error->message, "");
            return;
        }
        if (corvane::ui::choices::pending(c)) return;  // a later fill puts its names in
        GListModel* names = corvane_interface_widgets_name_chooser_get_names(c);
        // The list model returns a new reference, which is adopted so that it is released at the
        // end; an empty list gives NULL and the value below becomes "".
        auto first = corvane::adopt(G_OBJECT(g_list_model_get_n_items(names) ? g_list_model_get_item(names, 0) : nullptr));
        corvane_interface_widgets_name_chooser_set_value(c, GTK_IS_STRING_OBJECT(first.get()) ? gtk_string_object_get_string(GTK_STRING_OBJECT(first.get())) : "");
    });
}

std::string type_of(gpointer page) { return editor::combo_id(fields(page).combo_object_types); }
std::string database_of(gpointer page) { return editor::combo_id(fields(page).combo_object_databases); }
std::string schema_of(gpointer page) { return editor::combo_id(fields(page).combo_object_schemas); }

// Types named within a schema, and those named by themselves.
bool in_schema(const std::string& type) { return in(type, {"FUNCTION", "PROCEDURE", "TABLE", "SEQUENCE", "TYPE", "DOMAIN"}); }

// The object names offered for the chosen type (and database and schema), "" for none.
std::string names_query(gpointer page) {
    const std::string type = type_of(page);
    // The chosen names go into the statements as quoted literals, so a name that contains a quote
    // does not end the string early.
    const std::string db = sql::quote_literal(database_of(page)), schema = sql::quote_literal(schema_of(page));
    // Routines with their identity arguments, as their titles carry them: each overload is one.
    if (type == "FUNCTION" || type == "PROCEDURE")
        return "SELECT " + corvane::brennic::pg::routine_title_part_sql("p.proname::text") +
               " || '(' || pg_catalog.pg_get_function_identity_arguments(p.oid) || ')' FROM pg_catalog.pg_proc p "
               "JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace WHERE p.prokind " +
               (type == "FUNCTION" ? "IN ('f', 'a', 'w')" : "= 'p'") + " AND pg_catalog.current_database() = " + db +
               " AND n.nspname = " + schema + " ORDER BY p.proname, 1";
    // information_schema.tables lists views as well; ordering by table_type puts BASE TABLE ahead
    // of VIEW.
    if (type == "TABLE")
        return "SELECT table_name from information_schema.tables WHERE table_catalog = " + db + " AND table_schema = " + schema +
               " ORDER BY table_type ASC, table_name ASC";
    if (type == "SEQUENCE")
        return "SELECT sequence_name FROM information_schema.sequences WHERE sequence_catalog = " + db + " AND sequence_schema = " + schema +
               " ORDER BY sequence_name ASC";
    // In pg_type, typtype 'd' is a domain, and 'b', 'e', 'r' and 'm' are base, enum, range and
    // multirange types. Category 'A' holds the array types, which are left out, and composite
    // types are not listed either.
    if (type == "TYPE" || type == "DOMAIN")
        return "SELECT t.typname FROM pg_catalog.pg_type t JOIN pg_catalog.pg_namespace n ON n.oid = t.typnamespace "
               "WHERE pg_catalog.current_database() = " + db + " AND n.nspname = " + schema + " AND t.typtype " +
               (type == "DOMAIN" ? "= 'd'" : "IN ('b', 'e', 'r', 'm') AND t.typcategory <> 'A'") + " ORDER BY t.typname ASC";
    // The types from here on are not named within a schema, so their queries use neither the
    // database nor the schema picker.
    if (type == "TABLESPACE") return "SELECT spcname FROM pg_catalog.pg_tablespace ORDER BY spcname ASC";
    if (type == "LANGUAGE") return "SELECT lanname FROM pg_catalog.pg_language ORDER BY lanname ASC";
    if (type == "FOREIGN DATA WRAPPER") return "SELECT fdwname FROM pg_catalog.pg_foreign_data_wrapper ORDER BY fdwname ASC";
    if (type == "FOREIGN SERVER") return "SELECT srvname FROM pg_catalog.pg_foreign_server ORDER BY srvname ASC";
    if (type == "LARGE OBJECT") return "SELECT oid::text FROM pg_catalog.pg_largeobject_metadata ORDER BY oid ASC";
    // DATABASE and SCHEMA need no object name, and an empty type has none; fill_names then leaves
    // the chooser as it was.
    return "";
}

void fill_names(gpointer page) {
    std::string query = names_query(page);
    if (!query.empty()) fill(page, fields(page).combo_object_names, query);
}

// Start of a chain: filling the databases selects one, which fills the schemas, whose selection
// fills the names. Only the type DATABASE refills the databases; another type keeps the chosen
// database and schema and, where it has names, reads just those anew.
void combo_object_types_changed_handler(GtkComboBox*, gpointer page) {
    if (state(page).filling) return;
    PageFields& f = fields(page);
    const std::string type = type_of(page);
    // TABLE shows all three pickers, SCHEMA the database and the schema, DATABASE the database
    // alone, and LANGUAGE the name alone.
    const bool databases = type == "DATABASE" || type == "SCHEMA" || in_schema(type);
    const bool schemas = type == "SCHEMA" || in_schema(type);
    const bool names = type != "DATABASE" && type != "SCHEMA" && !type.empty();
    gtk_widget_set_visible(GTK_WIDGET(f.action_row_databases), databases);
    gtk_widget_set_visible(GTK_WIDGET(f.action_row_schemas), schemas);
    gtk_widget_set_visible(GTK_WIDGET(f.action_row_names), names);
    // The database of the page's connection comes first and is chosen: the schemas and objects the
    // pickers offer are that database's.
    if (type == "DATABASE")
        fill(page, f.combo_object_databases,
             "SELECT datname from pg_database WHERE datistemplate = 'f' ORDER BY datname <> pg_catalog.current_database(), datname");
    else if (names) fill_names(page);
}

void combo_databases_changed_handler(GtkWidget*, gpointer page) {
    // The schemas are read whatever the type is, so they are there once the user switches from
    // DATABASE to TABLE.
    if (state(page).filling) return;
    fill(page, fields(page).combo_object_schemas,
         "SELECT schema_name from information_schema.schemata WHERE catalog_name = " + sql::quote_literal(database_of(page)) +
             " ORDER BY schema_name ASC");
}

void combo_schemas_changed_handler(GtkWidget* chooser, gpointer page) {
    // Besides the page's own counter this asks the chooser whether it is being refilled, as that
    // happens in slices after fill has returned.
    if (state(page).filling || corvane::ui::choices::changing(chooser)) return;
    // For SCHEMA there are no names to offer, and those of types such as LANGUAGE do not depend on
    // the schema.
    if (in_schema(type_of(page))) fill_names(page);
}

// A new row for `type` on the page, titled `title` (NULL: the default title).
GtkWidget* add_row(gpointer page, const std::string& type, const std::string* title) {
    GtkWidget* row = is_user_page(page) ? GTK_WIDGET(corvane_interface_objects_user_privileges_template_postgre_sql_new())
                                        : GTK_WIDGET(corvane_interface_objects_role_privileges_postgre_sql_template_new());
    if (title) adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), title->c_str());
    // Sets the widget name that real_save reads back, so it belongs to each new row, not just to
    // loaded ones.
    row_initialize(row, type.c_str());
    // The page is held as a plain pointer, since the row is a child of the page and a reference
    // would form a cycle.
    row_state(row).on_change = [page] { changed(page); };
    adw_preferences_group_add(fields(page).pref_group_objects, row);
    // The group owns the row and the list just remembers it, so a row has to leave both together,
    // as in clear_rows.
    state(page).rows = g_list_append(state(page).rows, row);
    return row;
}

// The title becomes the second half of the key that real_save writes, so it follows a fixed form
// for each type: a table is named by database, schema and name, while sequences, types and domains
// leave the database out.
void button_privileges_clicked_handler(GtkButton*, gpointer page) {
    const std::string type = type_of(page);
    const std::string db = database_of(page), schema = schema_of(page), name = editor::combo_id(fields(page).combo_object_names);
    std::string title;
    if (type == "DATABASE") title = db;
    else if (type == "SCHEMA") title = title_part(db) + "." + title_part(schema);
    else if (in(type, {"FUNCTION", "PROCEDURE"}))
        title = routine_title_part(db) + "." + routine_title_part(schema) + "." + name;  // the name comes with its arguments
    else if (type == "TABLE") title = title_part(db) + "." + title_part(schema) + "." + title_part(name);
    else if (in(type, {"SEQUENCE", "TYPE", "DOMAIN"})) title = title_part(schema) + "." + title_part(name);
    else title = name;
    // Without a type there is nothing to name, so the row keeps the title it was created with.
    add_row(page, type, type.empty() ? nullptr : &title);
    // A new row counts as an edit even before one of its switches is on.
    changed(page);
}

// Drops the pending entries too; keeping them would let the next batch add objects of the role
// shown before.
void clear_rows(gpointer page) {
    PageState& st = state(page);
    st.pending.clear();
    // Removing a row may destroy it, so the loop steps through the list nodes, which stay valid
    // until the list is freed below.
    for (GList* l = st.rows; l; l = l->next) adw_preferences_group_remove(fields(page).pref_group_objects, GTK_WIDGET(l->data));
    g_list_free(st.rows);
    st.rows = nullptr;
}

// Builds the next loaded rows (a role may hold privileges on thousands of objects: their rows come
// a batch at a time, as the user asks for them; the others are saved as they were loaded).
void build_batch(gpointer page) {
    PageState& st = state(page);
    // Stops at the batch size or when nothing is pending; with no entries at all this still runs
    // on and hides the button.
    for (size_t n = 0; n < kRowsPerBatch && !st.pending.empty(); n++) {
        // Taken out of the queue before its row is added, so an entry is never both a row and
        // pending.
        Pending p = std::move(st.pending.front());
        st.pending.pop_front();
        GtkWidget* row = add_row(page, p.type, &p.title);
        // A row that has not been expanded has no switches, so this only stores values and runs no
        // change handler; showing more objects then leaves the page clean.
        row_load(row, p.value.c_str());
    }
    gtk_widget_set_visible(st.more, !st.pending.empty());
    if (!st.pending.empty()) {
        // The count chooses between the singular and the plural text and is printed in it.
        const guint left = guint(st.pending.size());
        corvane::CString label(g_strdup_printf(g_dngettext("corvane", "Show %u more object", "Show %u more objects", left), left));
        gtk_button_set_label(GTK_BUTTON(st.more), label.get());
    }
}

void real_initialize(Page* page, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database, const gchar* schema,
                     GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    // Comes first, because the queries that fill the pickers run on the stored connection.
    corvane::ui::work_page_store(page, connection, database, schema);
    // Selecting a combo item that is active already emits no "changed", so in that case the
    // handler is called directly; otherwise the selection itself starts the chain.
    GTask* task = g_task_new(page, nullptr, callback, user_data);
    // "DATABASE" first: the databases, the first one's schemas and its tables are offered.
    GtkComboBoxText* types = fields(page).combo_object_types;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (gtk_combo_box_get_active(GTK_COMBO_BOX(types)) == 0) combo_object_types_changed_handler(GTK_COMBO_BOX(types), page);
    else gtk_combo_box_set_active(GTK_COMBO_BOX(types), 0);
    G_GNUC_END_IGNORE_DEPRECATIONS
    corvane::ui::work_page_set_dirty(page, false);
    // Completes the task although the choosers may still be receiving names: the caller waits for
    // the page, not for the lists.
    g_task_return_boolean(task, TRUE);
    g_object_unref(task);
}

// The task can only succeed, so the result is taken without an error to pass on.
void real_initialize_finish(Page*, GAsyncResult* result) {
    if (G_IS_TASK(result)) g_task_propagate_boolean(G_TASK(result), nullptr);
}

// NULL for a meta object that is no role, at which load and save log a critical and stop.
GeeHashMap* privileges_of(CorvaneBrennicMetaModelMetaObject* object) {
    return CORVANE_BRENNIC_META_MODEL_IS_META_ROLE(object) ? corvane_brennic_meta_model_meta_role_get_privileges(CORVANE_BRENNIC_META_MODEL_META_ROLE(object))
                                                          : nullptr;
}

void real_load(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(object != NULL);
    GeeHashMap* privileges = privileges_of(object);
    g_return_if_fail(privileges != NULL);
    PageState& st = state(page);
    std::vector<std::string> keys;
    GeeSet* set = gee_abstract_map_get_keys(GEE_ABSTRACT_MAP(privileges));
    GeeIterator* it = gee_iterable_iterator(GEE_ITERABLE(set));
    while (gee_iterator_next(it)) {
        // The iterator hands out a copy of each key, which the holder frees after it has gone into
        // the vector.
        corvane::CString k(static_cast<gchar*>(gee_iterator_get(it)));
        keys.emplace_back(k.get() ? k.get() : "");
    }
    g_object_unref(it);
    g_object_unref(set);
    // A hash map has no useful order. Sorting gives a steady display with the objects of a type
    // together, and it makes the comparison with the shown rows possible.
    std::sort(keys.begin(), keys.end());
    // The same objects as shown (a save reads the role again): the rows stay and take the values.
    std::vector<std::string> shown;
    // Rebuilds the keys from widget name and title, the rows first and then the pending entries,
    // which is the sorted order of the last load.
    for (GList* l = st.rows; l; l = l->next)
        shown.push_back(std::string(gtk_widget_get_name(GTK_WIDGET(l->data))) + "=" + adw_preferences_row_get_title(ADW_PREFERENCES_ROW(l->data)));
    for (const auto& p : st.pending) shown.push_back(p.type + "=" + p.title);
    // Keeping the rows also keeps them expanded and spares building them again. An object added,
    // gone or out of sorted order makes the lists differ and leads to a full rebuild, as does a
    // role without privileges.
    if (shown == keys && !keys.empty()) {
        size_t i = 0;
        for (GList* l = st.rows; l; l = l->next, i++) row_load(l->data, meta::map_get(privileges, shown[i].c_str()).c_str());
        // Pending entries take the fresh text as well; otherwise a later batch or save would bring
        // the old values back.
        for (auto& p : st.pending) p.value = meta::map_get(privileges, (p.type + "=" + p.title).c_str());
        corvane::ui::work_page_set_dirty(page, false);
        return;
    }
    clear_rows(page);
    // The type is what stands before the first "=" (no type holds one); the title keeps the rest whole.
    for (const auto& key : keys) {
        // "TABLE=db.public.a=b" becomes type "TABLE" and title "db.public.a=b". A key without "="
        // is all type and gets an empty title.
        size_t eq = key.find('=');
        st.pending.push_back(Pending{key.substr(0, eq), eq == std::string::npos ? "" : key.substr(eq + 1), meta::map_get(privileges, key.c_str())});
    }
    build_batch(page);
    corvane::ui::work_page_set_dirty(page, false);
}

void real_save(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(object != NULL);
    GeeHashMap* privileges = privileges_of(object);
    g_return_if_fail(privileges != NULL);
    PageState& st = state(page);
    // Writes each built row, opened or not. A row with everything switched off writes "" under its
    // key instead of leaving the key out.
    for (GList* l = st.rows; l; l = l->next) {
        const char* type = gtk_widget_get_name(GTK_WIDGET(l->data));
        const char* title = adw_preferences_row_get_title(ADW_PREFERENCES_ROW(l->data));
        std::string key = std::string(type) + "=" + (title ? title : "");
        meta::map_set(privileges, key.c_str(), row_value(l->data).c_str());
    }
    // Objects whose rows were never shown are written with the values they were loaded with, so
    // they are not lost by saving from a partly shown list.
    for (const auto& p : st.pending) meta::map_set(privileges, (p.type + "=" + p.title).c_str(), p.value.c_str());
}

void finalize_page(GObject* object, GObjectClass* parent) {
    if (auto* st = fields(object).state) {
        // Frees the list nodes only; the rows are child widgets and go with the widget tree.
        g_list_free(st->rows);
        delete st;
    }
    fields(object).state = nullptr;
    parent->finalize(object);
}

void page_setup_class(GtkWidgetClass* wc, const char* resource) {
    // The template refers to widget types by name, and GtkBuilder can resolve a name only once its
    // type is registered. This call and the one for the name chooser see to that before the
    // template is used.
    g_type_ensure(ADW_TYPE_PREFERENCES_PAGE);
    auto* pc = CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(wc);
    pc->initialize = real_initialize;
    pc->initialize_finish = real_initialize_finish;
    pc->load = real_load;
    pc->save = real_save;
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_NAME_CHOOSER);
    gtk_widget_class_set_template_from_resource(wc, resource);
    // Taken from the role struct for both page classes, which the assert on the two offsets
    // allows.
    const gssize base = offsetof(CorvaneInterfaceObjectsRolePrivilegePostgreSQL, f);
// Member name and template id are the same word, so renaming a widget concerns PageFields and both
// templates.
#define BIND(name) gtk_widget_class_bind_template_child_full(wc, #name, FALSE, base + offsetof(PageFields, name))
    BIND(combo_object_types);
    BIND(combo_object_databases);
    BIND(combo_object_schemas);
    BIND(combo_object_names);
    BIND(action_row_databases);
    BIND(action_row_schemas);
    BIND(action_row_names);
    BIND(pref_group_objects);
#undef BIND
    // Registered under the C function names, which the templates refer to.
    gtk_widget_class_bind_template_callback(wc, combo_object_types_changed_handler);
    gtk_widget_class_bind_template_callback(wc, combo_databases_changed_handler);
    gtk_widget_class_bind_template_callback(wc, combo_schemas_changed_handler);
    gtk_widget_class_bind_template_callback(wc, button_privileges_clicked_handler);
}

void page_init(GtkWidget* widget) {
    // Has to exist before the template is built: a combo box may signal a change then, and the
    // handlers read filling from the state first.
    fields(widget).state = new PageState();
    gtk_widget_init_template(widget);
    GtkWidget* more = gtk_button_new();
    gtk_widget_set_name(more, "show_more");
    gtk_widget_set_halign(more, GTK_ALIGN_CENTER);
    gtk_widget_set_margin_top(more, 12);
    gtk_widget_set_visible(more, FALSE);
    // Connected swapped, so build_batch receives the page and not the button as its argument.
    g_signal_connect_swapped(more, "clicked", G_CALLBACK(build_batch), widget);
    // A preferences group places a child that is no preferences row below its list of rows, so the
    // button stays under rows that are added later.
    adw_preferences_group_add(fields(widget).pref_group_objects, more);
    fields(widget).state->more = more;
}

}  // namespace

static void corvane_interface_objects_role_privilege_postgre_sql_class_init(CorvaneInterfaceObjectsRolePrivilegePostgreSQLClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = [](GObject* o) { finalize_page(o, G_OBJECT_CLASS(corvane_interface_objects_role_privilege_postgre_sql_parent_class)); };
    // The row class is registered before the page's template is set up, in case the template names
    // it.
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_PRIVILEGES_POSTGRE_SQL_TEMPLATE);
    page_setup_class(GTK_WIDGET_CLASS(klass), "/org/gnome/Corvane/gtk/Objects/Role/PostgreSQL/privilege_global.ui");
}
static void corvane_interface_objects_role_privilege_postgre_sql_init(CorvaneInterfaceObjectsRolePrivilegePostgreSQL* self) { page_init(GTK_WIDGET(self)); }
static void corvane_interface_objects_user_privilege_postgre_sql_class_init(CorvaneInterfaceObjectsUserPrivilegePostgreSQLClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = [](GObject* o) { finalize_page(o, G_OBJECT_CLASS(corvane_interface_objects_user_privilege_postgre_sql_parent_class)); };
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_USER_PRIVILEGES_TEMPLATE_POSTGRE_SQL);
    page_setup_class(GTK_WIDGET_CLASS(klass), "/org/gnome/Corvane/gtk/Objects/User/PostgreSQL/privilege_global.ui");
}
static void corvane_interface_objects_user_privilege_postgre_sql_init(CorvaneInterfaceObjectsUserPrivilegePostgreSQL* self) { page_init(GTK_WIDGET(self)); }

CorvaneInterfaceObjectsRolePrivilegePostgreSQL* corvane_interface_objects_role_privilege_postgre_sql_new(void) {
    return CORVANE_INTERFACE_OBJECTS_ROLE_PRIVILEGE_POSTGRE_SQL(
        corvane_interface_objects_work_page_construct(CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_PRIVILEGE_POSTGRE_SQL));
}
CorvaneInterfaceObjectsUserPrivilegePostgreSQL* corvane_interface_objects_user_privilege_postgre_sql_new(void) {
    return CORVANE_INTERFACE_OBJECTS_USER_PRIVILEGE_POSTGRE_SQL(
        corvane_interface_objects_work_page_construct(CORVANE_INTERFACE_OBJECTS_TYPE_USER_PRIVILEGE_POSTGRE_SQL));
}

// The list belongs to the page and must not be freed or changed by the caller. It holds the built
// rows only, and the next load may free it, so it should not be kept.
GList* corvane_interface_objects_privilege_page_get_rows(CorvaneInterfaceObjectsWorkPage* page) {
    g_return_val_if_fail(is_page(page), nullptr);
    return state(page).rows;
}

// How many loaded objects still wait for a row; added to the length of the row list, this gives
// the number of objects on the page.
guint corvane_interface_objects_privilege_page_pending_rows(CorvaneInterfaceObjectsWorkPage* page) {
    g_return_val_if_fail(is_page(page), 0);
    return guint(state(page).pending.size());
}
