// The "Relation" tabs of the role and the user editor: one design, two classes.
#include "Interface/Objects/Role/PostgreSQL/role_relation_postgre_sql.hpp"

#include <adwaita.h>
#include <glib/gi18n-lib.h>
#include <algorithm>
#include <string>
#include <vector>
#include "Brennic/Meta/meta_role.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Objects/User/PostgreSQL/user_relation_postgre_sql.hpp"
#include "Interface/Objects/work_page_private.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"

namespace {

// One role under one expander: what the page saves, whether or not its row is built yet.
struct Member {
    std::string name;
    bool on = false;
    // Stays false while the switch is off: load reads it only for a membership that exists, and
    // switching off unticks the check, whose handler writes false here.
    bool admin = false;
};

// A built row's widgets: the action row in the expander, its switch and its admin check.
struct BuiltRow {
    // These pointers are borrowed from the expander that holds the widgets, so an entry has to
    // leave `built` together with its row.
    GtkWidget* row;
    GtkSwitch* toggle;
    GtkCheckButton* check;
};

// One expander's data. `rows` is what gets saved and `built` mirrors only its first part, so an
// expander that was never opened still saves all its memberships.
struct Side {
    std::vector<Member> rows;
    std::vector<BuiltRow> built;    // the rows now in the expander, rows[0..built.size())
    GtkWidget* more = nullptr;      // the last row, offering the rows not built yet
};

struct RelationState {
    // Filled by the query in real_initialize; real_load may insert further names that the loaded
    // map mentions.
    std::vector<std::string> roles;  // the server's roles, in name order
    Side sides[2];                   // 0: "Member of roles", 1: "Role owned members"
    // While this is set, load adds no names from the map either, so both sides stay empty.
    bool failed = false;             // the role query failed: no rows
};

// The part both page classes share. The template fills the two expander pointers; `state` belongs
// to the page, allocated in init_instance and deleted in finalize_page.
struct Fields {
    AdwExpanderRow* expander_role_groups;
    AdwExpanderRow* expander_role_members;
    RelationState* state;
};

}  // namespace

struct _CorvaneInterfaceObjectsRoleRelationPostgreSQL {
    // GObject casts an instance to its parent type by address alone, so the parent has to be the
    // first member.
    CorvaneInterfaceObjectsWorkPage parent_instance;
    Fields f;
};

struct _CorvaneInterfaceObjectsUserRelationPostgreSQL {
    CorvaneInterfaceObjectsWorkPage parent_instance;
    Fields f;
};

// Each macro expects a matching _class_init and _init, defined near the end of the file, and
// supplies the parent_class pointer that the finalizers chain up to.
G_DEFINE_FINAL_TYPE(CorvaneInterfaceObjectsRoleRelationPostgreSQL, corvane_interface_objects_role_relation_postgre_sql,
                    CORVANE_INTERFACE_OBJECTS_TYPE_WORK_PAGE)
G_DEFINE_FINAL_TYPE(CorvaneInterfaceObjectsUserRelationPostgreSQL, corvane_interface_objects_user_relation_postgre_sql,
                    CORVANE_INTERFACE_OBJECTS_TYPE_WORK_PAGE)

namespace {

using Page = CorvaneInterfaceObjectsWorkPage;
namespace meta = corvane::brennic::meta;
// fields() and setup_class use the role struct's offset for user pages too. If the two layouts
// ever drift apart, the build stops here instead of pages reading wrong memory.
static_assert(offsetof(CorvaneInterfaceObjectsRoleRelationPostgreSQL, f) == offsetof(CorvaneInterfaceObjectsUserRelationPostgreSQL, f));

// With 450 roles an expander gets 200 rows on opening, 200 more at the first "Show more" and the
// last 50 at the second.
constexpr size_t kRowsPerBatch = 200;
// The name has to stay the first column: the completion handler reads column 0.
const char* const kRoleQuery = "SELECT rolname, rolcanlogin FROM pg_roles ORDER BY rolname ASC";

// fields() casts without a check, so the exported functions, which accept any work page, ask this
// first.
bool is_relation_page(gpointer page) {
    return CORVANE_INTERFACE_OBJECTS_IS_ROLE_RELATION_POSTGRE_SQL(page) || CORVANE_INTERFACE_OBJECTS_IS_USER_RELATION_POSTGRE_SQL(page);
}
// Valid for both page classes because `f` sits at the same offset in each; any other object would
// be misread.
Fields& fields(gpointer page) { return reinterpret_cast<CorvaneInterfaceObjectsRoleRelationPostgreSQL*>(page)->f; }
RelationState& state(gpointer page) { return *fields(page).state; }
AdwExpanderRow* expander_of(gpointer page, int side) { return side == 0 ? fields(page).expander_role_groups : fields(page).expander_role_members; }
// Runs for changes made by code as well as by the user, which is why real_load resets the dirty
// flag as its last step.
void changed(gpointer page) { corvane_interface_objects_work_page_make_dirty_and_event(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(page)); }

// The member a built row edits (its side and index are fixed when the row is built).
Member* member_of(gpointer page, int side, size_t index) {
    auto& rows = state(page).sides[side].rows;
    // An index past the end gives null, and the handlers then leave the saved data alone.
    return index < rows.size() ? &rows[index] : nullptr;
}

// Creates the widgets for rows[index] and sets their state before connecting any handler, so
// building a row neither changes the data nor makes the page dirty.
BuiltRow build_row(gpointer page, int side, size_t index) {
    const Member& m = state(page).sides[side].rows[index];
    GtkWidget* toggle = gtk_switch_new();
    gtk_widget_set_name(toggle, m.name.c_str());
    gtk_widget_set_halign(toggle, GTK_ALIGN_END);
    gtk_widget_set_valign(toggle, GTK_ALIGN_CENTER);
    gtk_switch_set_active(GTK_SWITCH(toggle), m.on);
    GtkWidget* check = gtk_check_button_new_with_label(g_dgettext("corvane", "With admin option"));
    gtk_check_button_set_active(GTK_CHECK_BUTTON(check), m.on && m.admin);
    // The admin option belongs to a membership, so it can be ticked only while the switch is on.
    gtk_widget_set_sensitive(check, m.on);
    gtk_widget_set_valign(check, GTK_ALIGN_CENTER);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
    gtk_box_append(GTK_BOX(box), check);
    gtk_box_append(GTK_BOX(box), toggle);
    GtkWidget* row = adw_action_row_new();
    // Role names are shown as they are, never read as markup.
    adw_preferences_row_set_use_markup(ADW_PREFERENCES_ROW(row), FALSE);
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), m.name.c_str());
    adw_action_row_set_icon_name(ADW_ACTION_ROW(row), "avatar-default-symbolic");
    adw_action_row_add_suffix(ADW_ACTION_ROW(row), box);
    // A click anywhere on the row flips the switch.
    adw_action_row_set_activatable_widget(ADW_ACTION_ROW(row), toggle);
    // The grant option follows the switch's sensitivity; switching off clears it, switching on
    // leaves it unticked, so a new membership carries the admin option only when the user ticks it.
    corvane::on(toggle, "notify::active", [page, side, index, check](GtkSwitch* sw, GParamSpec*) {
        const bool on = gtk_switch_get_active(sw);
        // Looked up at each signal rather than captured as a pointer, since a reload can replace
        // the whole vector and leave such a pointer dangling.
        if (Member* m = member_of(page, side, index)) m->on = on;
        gtk_widget_set_sensitive(check, on);
        // Unticking a ticked check fires its own handler, which stores admin = false; a check that
        // is already clear fires nothing.
        if (!on) gtk_check_button_set_active(GTK_CHECK_BUTTON(check), FALSE);
        changed(page);
    });
    corvane::on(check, "toggled", [page, side, index](GtkCheckButton* c) {
        if (Member* m = member_of(page, side, index)) m->admin = gtk_check_button_get_active(c);
        changed(page);
    });
    return BuiltRow{row, GTK_SWITCH(toggle), GTK_CHECK_BUTTON(check)};
}

// Declared ahead because the two functions refer to each other: the "Show more" button made by
// update_more calls build_batch, which ends by calling update_more.
void build_batch(gpointer page, int side);

// The last row of an expander while rows are still to be built: how many, and a button for more.
void update_more(gpointer page, int side) {
    Side& s = state(page).sides[side];
    AdwExpanderRow* expander = expander_of(page, side);
    // The old row goes first because its count is out of date; a new one is added only if rows are
    // still left to build.
    if (s.more) adw_expander_row_remove(expander, s.more);
    s.more = nullptr;
    if (s.built.size() >= s.rows.size()) return;
    // 450 rows with 200 built leave 250, so the title reads "250 more roles". The number also
    // picks the plural form of the translation.
    const guint left = guint(s.rows.size() - s.built.size());
    corvane::CString title(g_strdup_printf(g_dngettext("corvane", "%u more role", "%u more roles", left), left));
    s.more = adw_action_row_new();
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(s.more), title.get());
    GtkWidget* button = gtk_button_new_with_label(g_dgettext("corvane", "Show more"));
    gtk_widget_set_name(button, "show_more");
    gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
    corvane::on(button, "clicked", [page, side](GtkButton*) { build_batch(page, side); });
    adw_action_row_add_suffix(ADW_ACTION_ROW(s.more), button);
    adw_action_row_set_activatable_widget(ADW_ACTION_ROW(s.more), button);
    adw_expander_row_add_row(expander, s.more);
}

// Builds the next rows of a side (a server may have thousands of roles: they come a batch at a
// time, as the user asks for them).
void build_batch(gpointer page, int side) {
    Side& s = state(page).sides[side];
    AdwExpanderRow* expander = expander_of(page, side);
    // Rows are added at the end of the expander, so the "more" row has to leave first or the new
    // roles would appear below it.
    if (s.more) adw_expander_row_remove(expander, s.more);
    s.more = nullptr;
    // built.size() is the index of the next row to build. Advancing it one at a time keeps `built`
    // an exact prefix of `rows`, which real_load relies on when it updates both by the same index.
    for (size_t n = 0; n < kRowsPerBatch && s.built.size() < s.rows.size(); n++) {
        BuiltRow row = build_row(page, side, s.built.size());
        adw_expander_row_add_row(expander, row.row);
        s.built.push_back(row);
    }
    update_more(page, side);
}

// The first batch once the expander is open.
void schedule_build(gpointer page, int side) {
    Side& s = state(page).sides[side];
    // Does nothing when a batch is already built, so closing and reopening an expander adds no
    // rows; further batches come only from the button.
    if (!s.built.empty() || s.rows.empty() || !adw_expander_row_get_expanded(expander_of(page, side))) return;
    build_batch(page, side);
}

// Fires on closing as well as on opening; schedule_build sorts that out by looking at the expanded
// state.
void expanded_handler(GObject* expander, GParamSpec*, gpointer page) {
    schedule_build(page, ADW_EXPANDER_ROW(expander) == fields(page).expander_role_groups ? 0 : 1);
}

// Empties a side completely. The widgets are removed before the vectors are cleared, because
// `built` holds the pointers needed to find them in the expander.
void clear_side(gpointer page, int side) {
    Side& s = state(page).sides[side];
    if (s.more) adw_expander_row_remove(expander_of(page, side), s.more);
    s.more = nullptr;
    for (const BuiltRow& row : s.built) adw_expander_row_remove(expander_of(page, side), row.row);
    s.built.clear();
    s.rows.clear();
}

// Rebuilds one side's rows from the role list, leaving out `skip` (the edited role).
void initialize_template(gpointer page, bool groups, const std::string& skip) {
    const int side = groups ? 0 : 1;
    clear_side(page, side);
    auto& rows = state(page).sides[side].rows;
    rows.reserve(state(page).roles.size());
    for (const auto& name : state(page).roles)
        if (name != skip) rows.push_back(Member{name});
    // An expander that is already open sends no new "notify::expanded", so the first batch has to
    // be tried here.
    schedule_build(page, side);
}

// Remembers the connection and names, starts the role query and returns. The callback runs once
// the query has ended and the rows have been set or cleared.
void real_initialize(Page* page, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database, const gchar* schema,
                     GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    corvane::ui::work_page_store(page, connection, database, schema);
    corvane::ui::work_page_set_dirty(page, false);
    // The task holds a reference to the page, so the page stays alive until the query has
    // answered.
    GTask* task = g_task_new(page, nullptr, callback, user_data);
    // The list is read off the main loop; the page completes once its rows are known.
    corvane_brennic_contracts_database_iconnection_execute_as_model_async(connection, kRoleQuery,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            // Takes over the reference that travelled as user data; it is released when the
            // handler ends, after the task has returned its result.
            auto task = corvane::adopt(static_cast<GTask*>(data));
            gpointer page = g_task_get_source_object(task.get());
            corvane::Error error;
            auto table = corvane::adopt(corvane_brennic_contracts_database_iconnection_execute_as_model_finish(
                CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(source), result, error.out()));
            RelationState& st = state(page);
            // Cleared on success and failure alike, so a repeated initialize does not pile up
            // names from an earlier one.
            st.roles.clear();
            if (!table) {
                // Marks the empty lists as unread rather than as a server without roles. The task
                // still returns TRUE below, so a caller learns of the failure through
                // corvane_interface_objects_relation_page_failed.
                st.failed = true;
                clear_side(page, 0);
                clear_side(page, 1);
                corvane_interface_dialogs_message_box_error(GTK_WIDGET(page), error ? error->message : "", "");
            } else {
                st.failed = false;
                std::string scratch;
                const guint n = g_list_model_get_n_items(G_LIST_MODEL(table.get()));
                st.roles.reserve(n);
                for (guint row = 0; row < n; row++) {
                    // `scratch` is one buffer shared by all cells, so each name is copied into its
                    // own string before the next is read. A cell without text is skipped.
                    auto name = corvane::dravon::table_model_cell_text(table.get(), row, 0, scratch);
                    if (name) st.roles.emplace_back(*name);
                }
                initialize_template(page, true, "");
                initialize_template(page, false, "");
            }
            g_task_return_boolean(task.get(), TRUE);
        },
        task);
}

void real_initialize_finish(Page*, GAsyncResult* result) {
    // The result is dropped on purpose of the flag: `failed` carries the outcome, and the task
    // reports TRUE either way.
    if (G_IS_TASK(result)) g_task_propagate_boolean(G_TASK(result), nullptr);
}

// Gives null for an object that is not a role, which makes load and save return without touching
// anything. The map remains the object's own and is not released here.
GeeHashMap* relations_of(CorvaneBrennicMetaModelMetaObject* object) {
    return CORVANE_BRENNIC_META_MODEL_IS_META_ROLE(object) ? corvane_brennic_meta_model_meta_role_get_relations(CORVANE_BRENNIC_META_MODEL_META_ROLE(object))
                                                          : nullptr;
}

std::vector<std::string> keys_of(GeeHashMap* map) {
    std::vector<std::string> out;
    GeeSet* set = gee_abstract_map_get_keys(GEE_ABSTRACT_MAP(map));
    GeeIterator* it = gee_iterable_iterator(GEE_ITERABLE(set));
    while (gee_iterator_next(it)) {
        // The iterator hands out a copy of each key that the receiver must free; CString does so
        // at the end of each turn.
        corvane::CString k(static_cast<gchar*>(gee_iterator_get(it)));
        out.emplace_back(k.get() ? k.get() : "");
    }
    g_object_unref(it);
    g_object_unref(set);
    return out;
}

// The roles a loaded membership names besides the edited role itself. A role granted or created
// after the list was read is one of them: it gets its row, so that the page shows (and saves) what
// the loaded object holds, and the comparison at the next save finds nothing the user did not change.
void take_roles_of(gpointer page, const std::vector<std::string>& keys, const std::string& name) {
    // Without a name there is no telling which end of a key is the other role.
    if (name.empty()) return;
    auto& roles = state(page).roles;
    for (const auto& key : keys) {
        std::string other;
        // For "app", the key "app=bob" starts with "app=" and gives "bob", while "staff=app" ends
        // with "=app" and gives "staff". Comparing against the full name keeps a role name that
        // itself contains "=" in one piece, and the size test keeps the subtraction below from
        // wrapping.
        if (key.size() > name.size() && key.compare(0, name.size() + 1, name + "=") == 0) other = key.substr(name.size() + 1);
        else if (key.size() > name.size() && key.compare(key.size() - name.size() - 1, std::string::npos, "=" + name) == 0)
            other = key.substr(0, key.size() - name.size() - 1);
        if (other.empty() || other == name || std::find(roles.begin(), roles.end(), other) != roles.end()) continue;
        // Goes in before the first greater name: "bob" lands between "alice" and "carol".
        auto at = std::find_if(roles.begin(), roles.end(), [&](const std::string& r) { return r > other; });
        roles.insert(at, other);
    }
}

// Brings both sides in line with the object's relations map: first the role list is completed from
// the map, then each side's rows are computed afresh and compared with those shown.
void real_load(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(object != NULL);
    GeeHashMap* relations = relations_of(object);
    g_return_if_fail(relations != NULL);
    const std::string name = corvane_brennic_meta_model_meta_object_get_name(object);
    const std::vector<std::string> keys = keys_of(relations);
    if (CORVANE_INTERFACE_OBJECTS_IS_ROLE_RELATION_POSTGRE_SQL(page) && !keys.empty()) {
        std::string joined;
        for (const auto& k : keys) joined += (joined.empty() ? "" : ", ") + k;
        g_debug("%s:%d: Relations: %s", __FILE__, __LINE__, joined.c_str());
    }
    // After a failed query the list stays empty, rather than showing just the few roles the map
    // happens to name.
    if (!state(page).failed) take_roles_of(page, keys, name);
    // The rows, without the role itself, each take their state from the map. Rows already built for
    // the same roles (a save reads the role again) stay and are set; others are built anew.
    for (int side = 0; side < 2; side++) {
        std::vector<Member> rows;
        rows.reserve(state(page).roles.size());
        for (const auto& role : state(page).roles) {
            if (role == name) continue;
            Member m{role};
            // The group comes first in a key. When editing "app", the row "staff" stands for
            // "staff=app" on side 0 and for "app=staff" on side 1.
            const std::string key = side == 0 ? role + "=" + name : name + "=" + role;
            m.on = meta::map_has(relations, key.c_str());
            // The value counts in any letter case, so "TRUE" ticks the option too; a missing key
            // is never looked up.
            m.admin = m.on && g_ascii_strcasecmp(meta::map_get(relations, key.c_str()).c_str(), "true") == 0;
            rows.push_back(std::move(m));
        }
        Side& s = state(page).sides[side];
        // Same names in the same order means that the indexes held by the built rows' handlers
        // still point at the right roles, so those widgets can stay.
        const bool same = rows.size() == s.rows.size() &&
                          std::equal(rows.begin(), rows.end(), s.rows.begin(), [](const Member& a, const Member& b) { return a.name == b.name; });
        if (!same) {
            clear_side(page, side);
            s.rows = std::move(rows);
            schedule_build(page, side);
            continue;
        }
        for (size_t i = 0; i < rows.size(); i++) {
            if (i < s.built.size() && (s.rows[i].on != rows[i].on || s.rows[i].admin != rows[i].admin)) {
                // The handlers keep the row's state as the widgets show it.
                gtk_switch_set_active(s.built[i].toggle, rows[i].on);
                gtk_check_button_set_active(s.built[i].check, rows[i].on && rows[i].admin);
            }
            // Reaches the rows that have no widgets yet, and leaves the built ones with exactly
            // the loaded values.
            s.rows[i] = rows[i];
        }
    }
    // Has to come last: setting the switches and checks above runs handlers that mark the page
    // dirty.
    corvane::ui::work_page_set_dirty(page, false);
}

// Rewrites the relations map from the rows of both sides, including rows that were never built as
// widgets.
void real_save(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(object != NULL);
    GeeHashMap* relations = relations_of(object);
    g_return_if_fail(relations != NULL);
    // Memberships that were switched off leave the map by this clearing; the loop below only adds.
    gee_abstract_map_clear(GEE_ABSTRACT_MAP(relations));
    const std::string name = corvane_brennic_meta_model_meta_object_get_name(object);
    for (int side = 0; side < 2; side++)
        for (const auto& m : state(page).sides[side].rows) {
            if (!m.on) continue;
            // Same key layout as in real_load, so an untouched page writes back the keys it read
            // as long as the role keeps its name.
            const std::string key = side == 0 ? m.name + "=" + name : name + "=" + m.name;
            meta::map_set(relations, key.c_str(), m.admin ? "true" : "false");
        }
}

// The state goes before the parent's finalize, after which the instance may no longer be touched.
// The parent class is passed in because each page class has its own pointer to it.
void finalize_page(GObject* object, GObjectClass* parent) {
    delete fields(object).state;
    fields(object).state = nullptr;
    parent->finalize(object);
}

void setup_class(GtkWidgetClass* wc, const char* resource) {
    auto* pc = CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(wc);
    pc->initialize = real_initialize;
    pc->initialize_finish = real_initialize_finish;
    pc->load = real_load;
    pc->save = real_save;
    gtk_widget_class_set_template_from_resource(wc, resource);
    // GTK stores each template child at a byte offset from the start of the instance: the offset
    // of `f` plus that of the member inside Fields.
    const gssize base = offsetof(CorvaneInterfaceObjectsRoleRelationPostgreSQL, f);
    gtk_widget_class_bind_template_child_full(wc, "expander_role_groups", FALSE, base + offsetof(Fields, expander_role_groups));
    gtk_widget_class_bind_template_child_full(wc, "expander_role_members", FALSE, base + offsetof(Fields, expander_role_members));
}

// The template must be initialized before the loop, since that is what fills the expander
// pointers; the state exists before either, ready for the first handler.
void init_instance(GtkWidget* widget) {
    fields(widget).state = new RelationState();
    gtk_widget_init_template(widget);
    for (auto* e : {fields(widget).expander_role_groups, fields(widget).expander_role_members})
        g_signal_connect(e, "notify::expanded", G_CALLBACK(expanded_handler), widget);
}

}  // namespace

static void corvane_interface_objects_role_relation_postgre_sql_class_init(CorvaneInterfaceObjectsRoleRelationPostgreSQLClass* klass) {
    // The lambda captures nothing, so it converts to the plain function pointer GObject expects.
    G_OBJECT_CLASS(klass)->finalize = [](GObject* o) { finalize_page(o, G_OBJECT_CLASS(corvane_interface_objects_role_relation_postgre_sql_parent_class)); };
    setup_class(GTK_WIDGET_CLASS(klass), "/org/gnome/Corvane/gtk/Objects/Role/PostgreSQL/relation.ui");
}
static void corvane_interface_objects_role_relation_postgre_sql_init(CorvaneInterfaceObjectsRoleRelationPostgreSQL* self) {
    init_instance(GTK_WIDGET(self));
}
static void corvane_interface_objects_user_relation_postgre_sql_class_init(CorvaneInterfaceObjectsUserRelationPostgreSQLClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = [](GObject* o) { finalize_page(o, G_OBJECT_CLASS(corvane_interface_objects_user_relation_postgre_sql_parent_class)); };
    setup_class(GTK_WIDGET_CLASS(klass), "/org/gnome/Corvane/gtk/Objects/User/PostgreSQL/relation.ui");
}
static void corvane_interface_objects_user_relation_postgre_sql_init(CorvaneInterfaceObjectsUserRelationPostgreSQL* self) {
    init_instance(GTK_WIDGET(self));
}

CorvaneInterfaceObjectsRoleRelationPostgreSQL* corvane_interface_objects_role_relation_postgre_sql_new(void) {
    return CORVANE_INTERFACE_OBJECTS_ROLE_RELATION_POSTGRE_SQL(
        corvane_interface_objects_work_page_construct(CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_RELATION_POSTGRE_SQL));
}

CorvaneInterfaceObjectsUserRelationPostgreSQL* corvane_interface_objects_user_relation_postgre_sql_new(void) {
    return CORVANE_INTERFACE_OBJECTS_USER_RELATION_POSTGRE_SQL(
        corvane_interface_objects_work_page_construct(CORVANE_INTERFACE_OBJECTS_TYPE_USER_RELATION_POSTGRE_SQL));
}

gboolean corvane_interface_objects_relation_page_failed(CorvaneInterfaceObjectsWorkPage* page) {
    // The type test comes first, so a page of another kind gives false without its memory being
    // read as Fields.
    return is_relation_page(page) && state(page).failed;
}

guint corvane_interface_objects_relation_page_built_rows(CorvaneInterfaceObjectsWorkPage* page, gboolean groups) {
    g_return_val_if_fail(is_relation_page(page), 0);
    // Counts built role rows only: with 450 roles this is 0 before the first opening and 200 after
    // it, and the "more" row is not included.
    return guint(state(page).sides[groups ? 0 : 1].built.size());
}
