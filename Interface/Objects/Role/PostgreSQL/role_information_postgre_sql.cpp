/*
 * Runs the information form for PostgreSQL roles and users: two page classes, each with its own
 * template, share one block of widget pointers and one set of handlers. real_load copies the
 * attributes of a role object into the widgets and real_save copies them back; in between, the
 * edit handlers mark the page dirty through changed. The expiry is kept in the label of its menu
 * button, which the calendar and the clear button write through show_expiry and real_save reads.
 * calendar_updating separates the page's own calendar moves from the user's.
 */
#include "Interface/Objects/Role/PostgreSQL/role_information_postgre_sql.hpp"

#include <adwaita.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "Brennic/Meta/meta_role.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Common/ref.hpp"
#include "Interface/Objects/User/PostgreSQL/user_information_postgre_sql.hpp"
#include "Interface/Objects/work_page_private.hpp"
#include "Interface/Widgets/calendar_picks.hpp"

namespace {

// The widgets of the page; the role and the user page have the same ones, at the same place.
struct Fields {
    GtkEntry* entry_role_id;
    GtkEntry* entry_role_name;
    AdwExpanderRow* expander_login_detail;
    GtkEntry* entry_role_password;
    GtkEntry* entry_role_password2;
    GtkEntry* entry_role_limit;
    GtkMenuButton* button_role_expire;
    GtkButton* button_role_expire_clear;
    GtkCalendar* calendar_role_expire;
    GtkTextView* textview_comment;
    GtkSwitch* switch_role_super;
    GtkSwitch* switch_role_create_database;
    GtkSwitch* switch_role_create_role;
    GtkSwitch* switch_role_inherit;
    GtkSwitch* switch_role_replication;
    GtkSwitch* switch_role_bypass;
    GtkPopover* popover_calendar_expire;
    // Whether the page itself is moving the calendar to a day.
    bool calendar_updating;
};

}  // namespace

struct _CorvaneInterfaceObjectsRoleInformationPostgreSQL {
    CorvaneInterfaceObjectsWorkPage parent_instance;
    Fields f;
};

struct _CorvaneInterfaceObjectsUserInformationPostgreSQL {
    CorvaneInterfaceObjectsWorkPage parent_instance;
    Fields f;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceObjectsRoleInformationPostgreSQL, corvane_interface_objects_role_information_postgre_sql,
                    CORVANE_INTERFACE_OBJECTS_TYPE_WORK_PAGE)
G_DEFINE_FINAL_TYPE(CorvaneInterfaceObjectsUserInformationPostgreSQL, corvane_interface_objects_user_information_postgre_sql,
                    CORVANE_INTERFACE_OBJECTS_TYPE_WORK_PAGE)

namespace {

using Page = CorvaneInterfaceObjectsWorkPage;
namespace meta = corvane::brennic::meta;
// fields and the template offsets in setup_class are worked out from the role struct for both
// classes, so the build has to stop if the two layouts drift apart.
static_assert(offsetof(CorvaneInterfaceObjectsRoleInformationPostgreSQL, f) == offsetof(CorvaneInterfaceObjectsUserInformationPostgreSQL, f));

// The cast is unchecked and is applied to user pages as well; it holds only for instances of the
// two structs above.
Fields& fields(gpointer page) { return reinterpret_cast<CorvaneInterfaceObjectsRoleInformationPostgreSQL*>(page)->f; }
bool is_user(gpointer page) { return CORVANE_INTERFACE_OBJECTS_IS_USER_INFORMATION_POSTGRE_SQL(page); }
void changed(gpointer page) { corvane_interface_objects_work_page_make_dirty_and_event(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(page)); }

// This handler has the shape of a plain signal (widget, data), the next two that of a notify
// signal (object, pspec, data). A template that connects the wrong shape would make the page
// pointer come from the wrong argument.
void widget_value_changed_handler(GtkWidget*, gpointer page) { changed(page); }
void switch_activated_handler(GObject*, GParamSpec*, gpointer page) { changed(page); }
void login_toggled_handler(GObject*, GParamSpec*, gpointer page) { changed(page); }

// Setting the whole class list replaces what was there, so "success" and "error" cannot stand
// together; other classes on the widget go as well.
void set_single_class(GtkWidget* widget, const char* name) {
    const char* classes[] = {name, nullptr};
    gtk_widget_set_css_classes(widget, classes);
}

// Copies the text, because the entry owns the string it returns and may free it at the next edit.
std::string text_of(GtkEntry* entry) { return gtk_editable_get_text(GTK_EDITABLE(entry)); }

void password2_value_changed_handler(GtkWidget*, gpointer page) {
    Fields& f = fields(page);
    // Two empty entries are equal and so show "success".
    const char* style = text_of(f.entry_role_password) == text_of(f.entry_role_password2) ? "success" : "error";
    set_single_class(GTK_WIDGET(f.entry_role_password), style);
    set_single_class(GTK_WIDGET(f.entry_role_password2), style);
    changed(page);
}

void entry_password_icon_pressed_handler(GtkEntry* entry, GtkEntryIconPosition position, gpointer) {
    // The entry reports both of its icons here; only the trailing one toggles the visibility. This
    // changes no value, so the page is not marked dirty.
    if (position != GTK_ENTRY_ICON_SECONDARY) return;
    bool visible = !gtk_entry_get_visibility(entry);
    gtk_entry_set_visibility(entry, visible);
    gtk_entry_set_icon_from_icon_name(entry, GTK_ENTRY_ICON_SECONDARY, visible ? "changes-allow-symbolic" : "changes-prevent-symbolic");
}

// The expire date shown: a date, the server's "infinity", or "" for none. Only a date can be cleared.
void show_expiry(gpointer page, const std::string& text) {
    // Leaves the dirty mark to the caller: real_load shows a stored value, while a pick or a clear
    // is an edit.
    Fields& f = fields(page);
    gtk_menu_button_set_label(f.button_role_expire, text.c_str());
    gtk_widget_set_sensitive(GTK_WIDGET(f.button_role_expire_clear), !text.empty() && text != "infinity");
}

// The calendar's day as the expiry, when it is not the one shown already.
void take_calendar_day(gpointer page) {
    Fields& f = fields(page);
    // The calendar returns a new reference, which is released as soon as the text is made.
    GDateTime* date = gtk_calendar_get_date(f.calendar_role_expire);
    corvane::CString text(g_date_time_format(date, "%Y-%m-%d"));
    g_date_time_unref(date);
    const char* shown = gtk_menu_button_get_label(f.button_role_expire);
    // The comparison is by text. With "2030-01-31" shown, picking that day again does nothing, so
    // two notices of one pick count once; with "2030-01-31 00:00:00+00" shown, the same day
    // replaces the label and counts as an edit.
    if (g_strcmp0(shown ? shown : "", text.get()) == 0) return;
    show_expiry(page, text.get());
    changed(page);
}

// The calendar moved to another day: by a pick, or by a caller that selects a day in it. A move that
// comes from browsing the months (calendar_picks.hpp), and the page's own moves, change nothing.
void calendar_selected_handler(GtkCalendar* calendar, gpointer page) {
    Fields& f = fields(page);
    if (f.calendar_updating || corvane::widgets::calendar_input(calendar) == corvane::widgets::CalendarInput::Browse) return;
    take_calendar_day(page);
}

// The expiry text as a day for the calendar (a text without a zone is UTC), or NULL when it is no
// date (empty, "infinity", not ISO 8601). A bare date, as a pick shows it, counts when `bare_date`.
GDateTime* expiry_day(const std::string& text, bool bare_date) {
    if (text.empty()) return nullptr;
    GTimeZone* utc = g_time_zone_new_utc();
    // The ISO 8601 parser wants a time as well as a date and gives NULL for "2030-01-31". A zone
    // written in the text wins over the UTC passed here.
    GDateTime* date = g_date_time_new_from_iso8601(text.c_str(), utc);
    if (!date && bare_date) {
        int y = 0, m = 0, d = 0;
        char rest = 0;
        // The extra %c catches trailing text: "2030-01-31" fills three values and is accepted,
        // "2030-01-31x" fills four and is not. A day that does not exist, such as 2030-02-31,
        // passes the scan, but g_date_time_new returns NULL for it.
        if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &rest) == 3) date = g_date_time_new(utc, y, m, d, 0, 0, 0);
    }
    g_time_zone_unref(utc);
    return date;
}

// Puts the calendar on the expiry's day, without that counting as a pick.
void show_day_of_expiry(gpointer page, const std::string& text, bool bare_date) {
    Fields& f = fields(page);
    GDateTime* date = expiry_day(text, bare_date);
    if (!date) return;
    // Selecting a day emits the calendar's signal before the call returns, so the flag has to be
    // set right around it; otherwise calendar_selected_handler would take the move as a new
    // expiry.
    f.calendar_updating = true;
    gtk_calendar_select_day(f.calendar_role_expire, date);
    f.calendar_updating = false;
    g_date_time_unref(date);
}

// The calendar opens on the expiry's day: a month browsed before without a pick is not what the
// role has.
void calendar_shown(GtkWidget*, gpointer page) {
    Fields& f = fields(page);
    // Input remembered from an earlier opening is dropped first, since calendar_selected_handler
    // decides by it.
    corvane::widgets::forget_calendar_input(f.calendar_role_expire);
    const char* label = gtk_menu_button_get_label(f.button_role_expire);
    // Bare dates are allowed here because the label may hold a day picked earlier, such as
    // "2030-01-31". With an empty label or "infinity" the calendar stays where it is.
    show_day_of_expiry(page, label ? label : "", true);
}

// A picked day is the expiry, also when it is the day the calendar held already.
void watch_calendar(GtkWidget* page) {
    Fields& f = fields(page);
    // The callback holds the page as a plain pointer: the calendar is part of the page's own
    // template, and a reference here would tie the page to its own child.
    corvane::widgets::watch_calendar_picks(f.calendar_role_expire, [page] { take_calendar_day(page); });
    g_signal_connect(f.popover_calendar_expire, "show", G_CALLBACK(calendar_shown), page);
}

// The role never expires again: the save writes the server's "infinity".
void button_expire_clear_clicked_handler(GtkButton*, gpointer page) {
    show_expiry(page, "");
    changed(page);
}

// A value read as on: the role page takes "true" in any case; the user page "true" exactly or a
// leading number above 0.
bool role_on(const std::string& v) { return g_ascii_strcasecmp(v.c_str(), "true") == 0; }
// strtol gives 0 for text without leading digits, so "1" and "2x" are on, while "0", "-1", "" and
// "TRUE" are off.
bool user_on(const std::string& v) { return v == "true" || std::strtol(v.c_str(), nullptr, 10) > 0; }

// NULL for a meta object that is no role; load then shows an empty password and save leaves the
// password out.
CorvaneBrennicMetaModelMetaRole* as_role(CorvaneBrennicMetaModelMetaObject* object) {
    return CORVANE_BRENNIC_META_MODEL_IS_META_ROLE(object) ? CORVANE_BRENNIC_META_MODEL_META_ROLE(object) : nullptr;
}

struct SwitchKey { GtkSwitch* Fields::*widget; const char* key; };
// Load and save both take their widget and key pairs from this table, so each key is spelled once.
const SwitchKey kSwitches[] = {
    {&Fields::switch_role_super, "SUPER_USER"}, {&Fields::switch_role_create_role, "CREATE_ROLE"},
    {&Fields::switch_role_create_database, "CREATE_DATABASE"}, {&Fields::switch_role_inherit, "INHERIT"},
    {&Fields::switch_role_bypass, "BYPASS"}, {&Fields::switch_role_replication, "REPLICATION"},
};

void real_load(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(object != NULL);
    Fields& f = fields(page);
    const bool user = is_user(page);
    GeeHashMap* attributes = corvane_brennic_meta_model_meta_object_get_attributes(object);
    auto get = [&](const char* key) { return meta::map_get(attributes, key); };
    std::string name = corvane_brennic_meta_model_meta_object_get_name(object);
    if (name.empty()) {
        gtk_editable_set_text(GTK_EDITABLE(f.entry_role_id), "");
        gtk_editable_set_text(GTK_EDITABLE(f.entry_role_name), "");
    } else {
        // Without an OID attribute the role page shows "0" and the user page nothing.
        std::string oid = meta::map_has(attributes, "OID") ? get("OID") : (user ? "" : "0");
        gtk_editable_set_text(GTK_EDITABLE(f.entry_role_id), oid.c_str());
        gtk_editable_set_text(GTK_EDITABLE(f.entry_role_name), name.c_str());
    }
    // Without a LOGIN attribute the expander keeps the state it had.
    if (meta::map_has(attributes, "LOGIN")) {
        std::string login = get("LOGIN");
        adw_expander_row_set_enable_expansion(f.expander_login_detail, user ? user_on(login) : login == "true");
    }
    auto* role = as_role(object);
    const char* password = role ? corvane_brennic_meta_model_meta_role_get_password(role) : "";
    // Both entries get the same text, so the confirmation matches after a load.
    gtk_editable_set_text(GTK_EDITABLE(f.entry_role_password), password);
    gtk_editable_set_text(GTK_EDITABLE(f.entry_role_password2), password);
    std::string until = get("VALID_UNTIL");
    // A text that does not parse (a date without a time among them) leaves the calendar as it is.
    show_day_of_expiry(page, until, false);
    // The text is shown as it came, even when the calendar could not follow it, so a save without
    // a pick writes the same expiry back.
    show_expiry(page, until);
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(f.textview_comment), get("COMMENT").c_str(), -1);
    // In PostgreSQL a limit of -1 means that the number of connections is not limited.
    std::string limit = meta::map_has(attributes, "CONNECTION_LIMIT") ? get("CONNECTION_LIMIT") : "-1";
    gtk_editable_set_text(GTK_EDITABLE(f.entry_role_limit), limit.c_str());
    for (const auto& s : kSwitches) gtk_switch_set_active(f.*s.widget, user ? user_on(get(s.key)) : role_on(get(s.key)));
    // Has to come last: filling the widgets runs change handlers, that of the comment buffer among
    // them, and these mark the page dirty.
    corvane::ui::work_page_set_dirty(page, false);
}

// Writes into the meta object only and runs no SQL. The OID is left out, as the form just displays
// it.
void real_save(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(object != NULL);
    Fields& f = fields(page);
    GeeHashMap* attributes = corvane_brennic_meta_model_meta_object_get_attributes(object);
    auto set = [&](const char* key, const std::string& value) { meta::map_set(attributes, key, value.c_str()); };
    // g_strstrip trims the copy in place and returns the same pointer, so name owns that copy and
    // the entry keeps the text as typed.
    corvane::CString name(g_strstrip(g_strdup(gtk_editable_get_text(GTK_EDITABLE(f.entry_role_name)))));
    corvane_brennic_meta_model_meta_object_set_name(object, name.get());
    // The confirmation is not compared here; a caller has to ask passwords_differ before saving.
    if (auto* role = as_role(object)) corvane_brennic_meta_model_meta_role_set_password(role, gtk_editable_get_text(GTK_EDITABLE(f.entry_role_password)));
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(f.textview_comment);
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    corvane::CString comment(gtk_text_buffer_get_text(buffer, &start, &end, FALSE));
    set("COMMENT", comment.get());
    set("LOGIN", adw_expander_row_get_enable_expansion(f.expander_login_detail) ? "true" : "false");
    set("CONNECTION_LIMIT", text_of(f.entry_role_limit));
    // After a clear the label is empty, and VALID_UNTIL is then written as "".
    const char* label = gtk_menu_button_get_label(f.button_role_expire);
    set("VALID_UNTIL", label ? label : "");
    // Lists the entries by index: a switch added to kSwitches has to be added here too, or it
    // would be loaded and not saved.
    const SwitchKey order[] = {kSwitches[0], kSwitches[1], kSwitches[2], kSwitches[3], kSwitches[4], kSwitches[5]};
    for (const auto& s : order) set(s.key, gtk_switch_get_active(f.*s.widget) ? "true" : "false");
    corvane::ui::work_page_set_dirty(page, false);
}

void setup_class(GtkWidgetClass* wc, const char* resource) {
    auto* pc = CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(wc);
    pc->load = real_load;
    pc->save = real_save;
    gtk_widget_class_set_template_from_resource(wc, resource);
    // GTK wants each child's offset from the start of the instance, which is the offset of the
    // block plus the offset within Fields.
    const gssize base = offsetof(CorvaneInterfaceObjectsRoleInformationPostgreSQL, f);
// The macro uses one word both as member name and as template id, so a widget renamed in one place
// has to be renamed in both templates and in Fields.
#define BIND(name) gtk_widget_class_bind_template_child_full(wc, #name, FALSE, base + offsetof(Fields, name))
    BIND(entry_role_id);
    BIND(entry_role_name);
    BIND(expander_login_detail);
    BIND(entry_role_password);
    BIND(entry_role_password2);
    BIND(entry_role_limit);
    BIND(button_role_expire);
    BIND(button_role_expire_clear);
    BIND(calendar_role_expire);
    BIND(textview_comment);
    BIND(switch_role_super);
    BIND(switch_role_create_database);
    BIND(switch_role_create_role);
    BIND(switch_role_inherit);
    BIND(switch_role_replication);
    BIND(switch_role_bypass);
    BIND(popover_calendar_expire);
#undef BIND
    // Callbacks are registered under their C function names, which the templates use to find them;
    // renaming a handler means changing the templates too.
    gtk_widget_class_bind_template_callback(wc, widget_value_changed_handler);
    gtk_widget_class_bind_template_callback(wc, password2_value_changed_handler);
    gtk_widget_class_bind_template_callback(wc, entry_password_icon_pressed_handler);
    gtk_widget_class_bind_template_callback(wc, calendar_selected_handler);
    gtk_widget_class_bind_template_callback(wc, button_expire_clear_clicked_handler);
    gtk_widget_class_bind_template_callback(wc, switch_activated_handler);
    gtk_widget_class_bind_template_callback(wc, login_toggled_handler);
}

void init_instance(GtkWidget* widget) {
    // Comes first because the widget pointers in Fields are unset until the template is built, and
    // the lines below connect to those widgets.
    gtk_widget_init_template(widget);
    Fields& f = fields(widget);
    f.calendar_updating = false;
    watch_calendar(widget);
    // The password entries follow "Can login" at once and from then on.
    for (GtkEntry* e : {f.entry_role_password, f.entry_role_password2})
        g_object_bind_property(f.expander_login_detail, "enable-expansion", e, "sensitive", G_BINDING_SYNC_CREATE);
    // The comment buffer is the template's: its changes count as edits.
    g_signal_connect(gtk_text_view_get_buffer(f.textview_comment), "changed", G_CALLBACK(+[](GtkTextBuffer*, gpointer page) { changed(page); }),
                     widget);
}

}  // namespace

static void corvane_interface_objects_role_information_postgre_sql_class_init(CorvaneInterfaceObjectsRoleInformationPostgreSQLClass* klass) {
    // The two classes differ in their template resource alone, so both templates need every id and
    // callback that setup_class binds.
    setup_class(GTK_WIDGET_CLASS(klass), "/org/gnome/Corvane/gtk/Objects/Role/PostgreSQL/information.ui");
}
static void corvane_interface_objects_role_information_postgre_sql_init(CorvaneInterfaceObjectsRoleInformationPostgreSQL* self) {
    init_instance(GTK_WIDGET(self));
}
static void corvane_interface_objects_user_information_postgre_sql_class_init(CorvaneInterfaceObjectsUserInformationPostgreSQLClass* klass) {
    setup_class(GTK_WIDGET_CLASS(klass), "/org/gnome/Corvane/gtk/Objects/User/PostgreSQL/information.ui");
}
static void corvane_interface_objects_user_information_postgre_sql_init(CorvaneInterfaceObjectsUserInformationPostgreSQL* self) {
    init_instance(GTK_WIDGET(self));
}

CorvaneInterfaceObjectsRoleInformationPostgreSQL* corvane_interface_objects_role_information_postgre_sql_new(void) {
    return CORVANE_INTERFACE_OBJECTS_ROLE_INFORMATION_POSTGRE_SQL(
        corvane_interface_objects_work_page_construct(CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_INFORMATION_POSTGRE_SQL));
}

CorvaneInterfaceObjectsUserInformationPostgreSQL* corvane_interface_objects_user_information_postgre_sql_new(void) {
    return CORVANE_INTERFACE_OBJECTS_USER_INFORMATION_POSTGRE_SQL(
        corvane_interface_objects_work_page_construct(CORVANE_INTERFACE_OBJECTS_TYPE_USER_INFORMATION_POSTGRE_SQL));
}

// Takes a work page of any class and answers FALSE for others than these two, without a warning,
// so an editor can ask whichever tab it has.
gboolean corvane_interface_objects_information_page_passwords_differ(CorvaneInterfaceObjectsWorkPage* page) {
    if (!CORVANE_INTERFACE_OBJECTS_IS_ROLE_INFORMATION_POSTGRE_SQL(page) && !CORVANE_INTERFACE_OBJECTS_IS_USER_INFORMATION_POSTGRE_SQL(page))
        return FALSE;
    Fields& f = fields(page);
    // With "Can login" off the password entries are insensitive and the user could not correct
    // them, so a difference does not count then.
    if (!adw_expander_row_get_enable_expansion(f.expander_login_detail)) return FALSE;
    return text_of(f.entry_role_password) != text_of(f.entry_role_password2);
}
