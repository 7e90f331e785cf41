/*
 * Shows the user's connection profiles as a tree, in an icon grid and in a table, and turns
 * clicks, keys and drops on them into "starter" actions or messages. A view starts empty;
 * initialize fills it through load_connections and ties that same load to the profile tree's
 * "changed" signal, so each change rebuilds the whole model. Both context menus and the key
 * commands act on one shared selection, so a right click moves the selection before its menu is
 * chosen. A "New connection" row, recognised by its "UNKNOWN" provider and database, heads the
 * list without standing for a profile. Notes above the profiles report a profile file that could
 * not be read and whatever add_notice is given.
 */
#include "Interface/Starter/starter_view.hpp"
#include "Brennic/Foundation/logging_service.hpp"

#include <gee.h>
#include <glib/gi18n-lib.h>
#include <string>
#include <utility>
#include "Brennic/Helpers/service_helper.hpp"
#include "Common/log.hpp"
#include "Common/main_loop.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Compat/carousel.hpp"
#include "Interface/Helpers/list_rows.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Shell/shell_services.hpp"
#include "Providers/Contracts/organization.hpp"
#include "Providers/Contracts/server.hpp"
#include "Providers/Contracts/server_group.hpp"
#include "Providers/Contracts/server_setting.hpp"
#include "Providers/Contracts/server_vendors.hpp"

using corvane::Ref;
using Server = CorvaneProvidersContractsServer;

// The pointers below are filled by gtk_widget_init_template and belong to the template, so they
// are valid from then until dispose gives the template up. Each must also be bound by the same
// name in class_init.
struct _CorvaneInterfaceStarterStarterView {
    GtkBox parent_instance;
    AdwCarousel* carousel;
    // The one selection that the menus, the key commands and select_connection work on; its items
    // are GtkTreeListRow objects, not the profiles themselves.
    GtkSingleSelection* selection;
    GtkGridView* view_iconic;
    GtkColumnView* view_detail;
    // Serves the "New connection" row as well as a click off the rows, where nothing is selected.
    GMenuModel* menu_nothing;
    GMenuModel* menu_organization;
    GMenuModel* menu_group;
    GMenuModel* menu_connection;
    GMenuModel* menu_providers;
};

// Holds C++ members, which GObject's zeroed private memory does not construct: init has to
// construct this struct and finalize has to destroy it.
struct CorvaneInterfaceStarterStarterViewPrivate {
    GtkWidget* menu_context_iconic = nullptr;  // parented to the grid view
    GtkWidget* menu_context_detail = nullptr;  // parented to the column view
    // The tree of the latest load; load_connections replaces it as a whole instead of editing it.
    Ref<GtkTreeListModel> model;
    GtkBox* notices = nullptr;                 // template child: notes above the profiles
    GtkWidget* profiles_notice = nullptr;      // in `notices` while the profile file could not be read
    // Compared with the newly made text on each load, so that an unchanged note keeps its widget.
    std::string profiles_text;                 // what it says
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceStarterStarterView, corvane_interface_starter_starter_view, GTK_TYPE_BOX)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceStarterStarterView, corvane_interface_starter_starter_view)

namespace {

using Self = CorvaneInterfaceStarterStarterView;

// The location prefix is joined to `fmt` by literal concatenation, so `fmt` has to be a string
// literal. __VA_OPT__ drops the comma when there are no further arguments, which lets a plain
// message compile.
#define LOG_INFO(fmt, ...) corvane_brennic_foundation_logging_service_info(nullptr, "%s:%d: " fmt, CORVANE_FILE_NAME, __LINE__ __VA_OPT__(,) __VA_ARGS__)
#define LOG_WARNING(fmt, ...) \
    corvane_brennic_foundation_logging_service_warning(nullptr, "%s:%d: " fmt, CORVANE_FILE_NAME, __LINE__ __VA_OPT__(,) __VA_ARGS__)

// The caller owns the returned reference for as long as it keeps the Ref. The result can be empty,
// and callers test for that.
Ref<CorvaneProvidersContractsServerSetting> servers() {
    return corvane::adopt(corvane_brennic_helpers_service_helper_servers());
}

// Recognises the row that load_connections puts first. Both fields must read "UNKNOWN", so a
// profile matching in just one of them stays a profile. Null and items of other types give false,
// which lets callers pass the selected item without a check.
bool is_placeholder(GObject* item) {
    if (!CORVANE_PROVIDERS_CONTRACTS_IS_SERVER(item)) return false;
    auto* server = CORVANE_PROVIDERS_CONTRACTS_SERVER(item);
    return g_strcmp0(corvane_providers_contracts_server_get_initial(server), "UNKNOWN") == 0 &&
           g_strcmp0(corvane_providers_contracts_server_get_provider(server), "UNKNOWN") == 0;
}

// Appends the items of a GeeArrayList to a store.
void append_all(GListStore* store, GeeArrayList* list) {
    if (!list) return;
    gint n = gee_collection_get_size(GEE_COLLECTION(list));
    for (gint i = 0; i < n; i++) {
        // gee_list_get hands out a reference of its own and the store takes another, so ours is
        // dropped after the append. Without the unref each load would leak one reference per item.
        gpointer item = gee_list_get(GEE_LIST(list), i);
        if (item) {
            g_list_store_append(store, item);
            g_object_unref(item);
        }
    }
}

// An organization's groups, a group's profiles; a profile, or an empty folder, has no children.
GListModel* create_children(gpointer item, gpointer) {
    // Called by the GtkTreeListModel for each row. The returned store is a copy made at that
    // moment: later changes to the folder show up only when load_connections builds a new model.
    GeeArrayList* list = nullptr;
    if (CORVANE_PROVIDERS_CONTRACTS_IS_ORGANIZATION(item))
        list = corvane_providers_contracts_organization_get_groups(CORVANE_PROVIDERS_CONTRACTS_ORGANIZATION(item));
    else if (CORVANE_PROVIDERS_CONTRACTS_IS_SERVER_GROUP(item))
        list = corvane_providers_contracts_server_group_get_servers(CORVANE_PROVIDERS_CONTRACTS_SERVER_GROUP(item));
    // Returning null rather than an empty store marks the row as not expandable, so an empty
    // folder gets no arrow.
    if (!list || gee_collection_get_size(GEE_COLLECTION(list)) == 0) return nullptr;
    GListStore* store = g_list_store_new(G_TYPE_OBJECT);
    append_all(store, list);
    return G_LIST_MODEL(store);
}

// Folders have fixed icons; a profile's icon name is derived from its provider in ASCII lower
// case, which does not depend on the locale. The "New connection" row, with provider "UNKNOWN",
// thus gets "corvane-server-unknown". Null or a foreign type ends at "image-missing".
std::string icon_of(GObject* item) {
    if (CORVANE_PROVIDERS_CONTRACTS_IS_ORGANIZATION(item)) return "corvane-object-organization";
    if (CORVANE_PROVIDERS_CONTRACTS_IS_SERVER_GROUP(item)) return "corvane-object-group";
    if (CORVANE_PROVIDERS_CONTRACTS_IS_SERVER(item)) {
        corvane::CString lower(g_ascii_strdown(
            corvane::str_or(corvane_providers_contracts_server_get_provider(CORVANE_PROVIDERS_CONTRACTS_SERVER(item))), -1));
        return std::string("corvane-server-") + lower.get();
    }
    return "image-missing";
}

// The display name comes from a different property per type: name for folders, title for profiles.
// Null passes none of the type checks and gives an empty text.
std::string text_of(GObject* item) {
    if (CORVANE_PROVIDERS_CONTRACTS_IS_ORGANIZATION(item))
        return corvane::str_or(corvane_providers_contracts_organization_get_name(CORVANE_PROVIDERS_CONTRACTS_ORGANIZATION(item)));
    if (CORVANE_PROVIDERS_CONTRACTS_IS_SERVER_GROUP(item))
        return corvane::str_or(corvane_providers_contracts_server_group_get_name(CORVANE_PROVIDERS_CONTRACTS_SERVER_GROUP(item)));
    if (CORVANE_PROVIDERS_CONTRACTS_IS_SERVER(item))
        return corvane::str_or(corvane_providers_contracts_server_get_title(CORVANE_PROVIDERS_CONTRACTS_SERVER(item)));
    return "";
}

// The item of a list item's row (borrowed: the row holds it).
GObject* item_of(GtkListItem* list_item) {
    auto* row = GTK_TREE_LIST_ROW(gtk_list_item_get_item(list_item));
    if (!row) return nullptr;
    // The getter returns a new reference. It is dropped at once, so the pointer is good only while
    // the row lives and must not be kept beyond the bind.
    GObject* item = G_OBJECT(gtk_tree_list_row_get_item(row));
    if (item) g_object_unref(item);
    return item;
}

// Pixel size for the icons of the grid, 64 when the setting is absent or below 1. The fraction is
// cut off: 48.9 gives 48, while 0.5 is rejected and gives 64.
int icon_size() {
    GObject* general = corvane::shell::general_settings();
    // Looking the property up first avoids the warning that g_object_get prints for an unknown
    // name.
    if (!general || !g_object_class_find_property(G_OBJECT_GET_CLASS(general), "connecton-icon-size")) return 64;
    gdouble size = 64;
    g_object_get(general, "connecton-icon-size", &size, nullptr);
    return size >= 1 ? int(size) : 64;
}

// GtkInscription is used instead of a label because its size request does not follow its text: a
// long name is ellipsized rather than widening the cell, and cells need no new layout when they
// are recycled. `xalign` is 0 for the left edge and 0.5 for the centre.
GtkWidget* new_inscription(float xalign) {
    GtkWidget* label = gtk_inscription_new(nullptr);
    gtk_inscription_set_xalign(GTK_INSCRIPTION(label), xalign);
    gtk_inscription_set_text_overflow(GTK_INSCRIPTION(label), GTK_INSCRIPTION_OVERFLOW_ELLIPSIZE_END);
    gtk_inscription_set_nat_lines(GTK_INSCRIPTION(label), 1);
    gtk_inscription_set_min_lines(GTK_INSCRIPTION(label), 1);
    return label;
}

// The tree expander around the icon and text of a row; `vertical` for the icon grid.
void setup_named_cell(GtkListItem* list_item, bool vertical) {
    // Builds the widgets only; bind_named_cell fills them in, possibly many times over, because
    // list cells are reused for other rows while scrolling.
    GtkWidget* expander = gtk_tree_expander_new();
    // Rows without an arrow are not indented to line up with those that have one.
    gtk_tree_expander_set_indent_for_icon(GTK_TREE_EXPANDER(expander), FALSE);
    GtkWidget* box = gtk_box_new(vertical ? GTK_ORIENTATION_VERTICAL : GTK_ORIENTATION_HORIZONTAL, 5);
    GtkWidget* icon = gtk_image_new();
    gtk_widget_set_valign(icon, GTK_ALIGN_CENTER);
    GtkWidget* text = new_inscription(vertical ? 0.5f : 0.0f);
    gtk_widget_set_hexpand(text, TRUE);
    if (vertical) {
        gtk_widget_set_halign(icon, GTK_ALIGN_CENTER);
        // The size is read when the cell is made, so cells that already exist keep the size they
        // were given. The table's icons keep GTK's default size.
        gtk_image_set_pixel_size(GTK_IMAGE(icon), icon_size());
    }
    // The order matters: bind_named_cell finds the icon as the first child and the text as its
    // next sibling.
    gtk_box_append(GTK_BOX(box), icon);
    gtk_box_append(GTK_BOX(box), text);
    gtk_tree_expander_set_child(GTK_TREE_EXPANDER(expander), box);
    gtk_list_item_set_child(list_item, expander);
}

void bind_named_cell(GtkListItem* list_item) {
    auto* expander = GTK_TREE_EXPANDER(gtk_list_item_get_child(list_item));
    auto* row = GTK_TREE_LIST_ROW(gtk_list_item_get_item(list_item));
    // The expander needs the row itself, not the item in it, to show the depth and the arrow and
    // to expand or collapse.
    gtk_tree_expander_set_list_row(expander, row);
    GtkWidget* box = gtk_tree_expander_get_child(expander);
    GtkWidget* icon = gtk_widget_get_first_child(box);
    GtkWidget* text = gtk_widget_get_next_sibling(icon);
    GObject* item = item_of(list_item);
    // Icon and text are set on every bind, since a reused cell still carries those of its former
    // row.
    gtk_image_set_from_icon_name(GTK_IMAGE(icon), icon_of(item).c_str());
    gtk_inscription_set_text(GTK_INSCRIPTION(text), text_of(item).c_str());
}

void setup_text_cell(GtkListItem* list_item) { gtk_list_item_set_child(list_item, new_inscription(0.0f)); }

// A text cell of the table: the profile's value; empty for an organization or group, and for the
// "New connection" row, which stands for no profile (it has no provider, port or database).
void bind_text_cell(GtkListItem* list_item, std::string (*text)(Server*)) {
    // `text` is a plain function pointer, so only lambdas that capture nothing can be passed. It
    // is called for real profiles alone and may therefore rely on a non-null server.
    GObject* item = item_of(list_item);
    bool profile = CORVANE_PROVIDERS_CONTRACTS_IS_SERVER(item) && !is_placeholder(item);
    std::string value = profile ? text(CORVANE_PROVIDERS_CONTRACTS_SERVER(item)) : "";
    // Set even when the value is empty: a cell that showed a profile's port, say "5432", would
    // otherwise keep it after being reused for a group.
    gtk_inscription_set_text(GTK_INSCRIPTION(gtk_list_item_get_child(list_item)), value.c_str());
}

std::string used(bool on) { return on ? _("Used") : _("Not use"); }

// The menu for the row `selection` holds.
GMenuModel* context_menu(Self* self) {
    // Reads the current selection, so the caller must have moved it to the wanted row first. With
    // nothing selected the item is null, fails all the type checks and ends at the menu for no
    // row.
    GObject* item = corvane_interface_starter_starter_view_get_selected_item(self);
    if (CORVANE_PROVIDERS_CONTRACTS_IS_SERVER(item)) return is_placeholder(item) ? self->menu_nothing : self->menu_connection;
    if (CORVANE_PROVIDERS_CONTRACTS_IS_SERVER_GROUP(item)) return self->menu_group;
    if (CORVANE_PROVIDERS_CONTRACTS_IS_ORGANIZATION(item)) return self->menu_organization;
    return self->menu_nothing;
}

// Only the page the user sees answers: the start page of a tab that is not in front keeps its
// views and their key controllers, but what is typed is not meant for it.
bool in_front(Self* self) { return gtk_widget_is_drawable(GTK_WIDGET(self)); }

// Shared by both views. The coordinates are relative to the widget that owns the gesture, so that
// widget is passed on together with them.
void mouse_pressed(Self* self, GtkGestureClick* gesture, int n_press, double x, double y) {
    if (!in_front(self)) return;
    guint button = gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture));
    if (button == GDK_BUTTON_SECONDARY) {
        corvane_interface_starter_starter_view_context_menu(self, gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(gesture)), x, y);
    } else if (button == GDK_BUTTON_PRIMARY && n_press > 1) {
        corvane::shell::activate_action(GTK_WIDGET(self), "starter", "open", nullptr);
    }
}

// Upper and lower case key values are listed separately because the keyval already reflects Shift
// and Caps Lock.
void key_pressed(Self* self, guint keyval, GdkModifierType state) {
    if (!in_front(self)) return;
    switch (keyval) {
    case GDK_KEY_N: case GDK_KEY_n: case GDK_KEY_New:
        corvane::shell::activate_action(GTK_WIDGET(self), "starter", "new",
                                        CORVANE_PROVIDERS_CONTRACTS_SERVER_VENDORS_ARRAY_SUPPORT[0]);
        return;
    case GDK_KEY_O: case GDK_KEY_o: case GDK_KEY_Return: case GDK_KEY_Open:
        corvane::shell::activate_action(GTK_WIDGET(self), "starter", "open", nullptr);
        return;
    case GDK_KEY_D: case GDK_KEY_d:
        // D deletes only together with Ctrl, so typing a plain d does nothing; the Delete key
        // needs no modifier and enters at the next case.
        if (!(state & GDK_CONTROL_MASK)) return;
        [[fallthrough]];
    case GDK_KEY_Delete:
        // Only the "New connection" row is held back, as there is no profile behind it to delete.
        // For a folder, or with nothing selected, the action is still sent.
        if (!is_placeholder(corvane_interface_starter_starter_view_get_selected_item(self)))
            corvane::shell::activate_action(GTK_WIDGET(self), "starter", "delete", nullptr);
        return;
    default:
        // Other keys mean nothing here; what they type is nobody's business (it may be a password
        // typed into the wrong window), so it is not logged.
        return;
    }
}

// ---- notices ----

void notices_follow(Self* self) {
    // Hides the box once its last note is gone, so that it takes no space above the profiles. To
    // be called after each addition or removal.
    GtkWidget* box = GTK_WIDGET(priv(self)->notices);
    gtk_widget_set_visible(box, gtk_widget_get_first_child(box) != nullptr);
}

// A note above the profiles: a warning icon, a heading and its text (selectable, so that a path or
// a reason can be copied). A dismissible one has a button that takes it away.
GtkWidget* new_notice(Self* self, const char* heading, const char* text, bool dismissible) {
    // Builds the note without placing it: the returned widget is floating, and the caller adds it
    // to the notices box, which takes it over.
    GtkWidget* notice = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_widget_add_css_class(notice, "card");
    gtk_widget_set_margin_start(notice, 12);
    gtk_widget_set_margin_end(notice, 12);
    gtk_widget_set_margin_top(notice, 12);
    GtkWidget* icon = gtk_image_new_from_icon_name("dialog-warning-symbolic");
    gtk_image_set_pixel_size(GTK_IMAGE(icon), 24);
    gtk_widget_add_css_class(icon, "warning");
    gtk_widget_set_valign(icon, GTK_ALIGN_START);
    gtk_widget_set_margin_start(icon, 12);
    gtk_widget_set_margin_top(icon, 12);
    GtkWidget* texts = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_widget_set_hexpand(texts, TRUE);
    gtk_widget_set_margin_top(texts, 12);
    gtk_widget_set_margin_bottom(texts, 12);
    // With a close button the gap to the edge comes from the button's own margin.
    gtk_widget_set_margin_end(texts, dismissible ? 0 : 12);
    GtkWidget* title = gtk_label_new(heading);
    gtk_widget_add_css_class(title, "heading");
    GtkWidget* body = gtk_label_new(text);
    gtk_label_set_selectable(GTK_LABEL(body), TRUE);
    // Breaking inside words as well lets a long path, which has no spaces, wrap instead of forcing
    // the page wider.
    gtk_label_set_wrap_mode(GTK_LABEL(body), PANGO_WRAP_WORD_CHAR);
    for (GtkWidget* label : {title, body}) {
        gtk_label_set_xalign(GTK_LABEL(label), 0);
        gtk_label_set_wrap(GTK_LABEL(label), TRUE);
        gtk_box_append(GTK_BOX(texts), label);
    }
    gtk_box_append(GTK_BOX(notice), icon);
    gtk_box_append(GTK_BOX(notice), texts);
    if (dismissible) {
        GtkWidget* close = gtk_button_new_from_icon_name("window-close-symbolic");
        gtk_widget_set_tooltip_text(close, _("Dismiss"));
        gtk_widget_add_css_class(close, "flat");
        gtk_widget_add_css_class(close, "circular");
        gtk_widget_set_valign(close, GTK_ALIGN_START);
        gtk_widget_set_margin_top(close, 6);
        gtk_widget_set_margin_end(close, 6);
        // Connecting through g_signal_connect_object drops the handler when the view goes away, so
        // `data` is a live view whenever it runs.
        g_signal_connect_object(close, "clicked", G_CALLBACK(+[](GtkButton* button, gpointer data) {
            auto* self = CORVANE_INTERFACE_STARTER_STARTER_VIEW(data);
            // Climbs from the button to the widget that is a direct child of the notices box,
            // which is the note itself. This keeps working if the button is later nested more
            // deeply in the note.
            GtkWidget* notice = gtk_widget_get_ancestor(GTK_WIDGET(button), GTK_TYPE_BOX);
            while (notice && gtk_widget_get_parent(notice) != GTK_WIDGET(priv(self)->notices))
                notice = gtk_widget_get_parent(notice);
            if (notice) gtk_box_remove(priv(self)->notices, notice);
            notices_follow(self);
        }), self, GConnectFlags(0));
        gtk_box_append(GTK_BOX(notice), close);
    }
    return notice;
}

// The profile file that could not be read is said on the page for as long as the tree that the
// page shows did not come from it.
void follow_profiles_problem(Self* self, CorvaneProvidersContractsServerSetting* tree) {
    // Runs on each load and brings the note into line with the tree: removed when there is no
    // problem, left alone when its text is unchanged, replaced otherwise.
    auto* p = priv(self);
    const char* problem = tree ? corvane_providers_contracts_server_setting_get_problem(tree) : nullptr;
    if (!problem) {
        // The pointer is cleared as the note is removed, because the box held the note's reference
        // and the widget may be gone afterwards.
        if (p->profiles_notice) gtk_box_remove(p->notices, std::exchange(p->profiles_notice, nullptr));
        notices_follow(self);
        return;
    }
    const char* profile = corvane_interface_kapplication_get_profile(corvane_interface_kapplication_get_singleton());
    // The path is built only to be named in the note; nothing is read or written here.
    corvane::CString file(g_build_filename(corvane::str_or(profile), "servers.json", nullptr));
    // Once a save has moved the file aside, the note says where its bytes are now.
    const char* kept = corvane_providers_contracts_server_setting_get_kept_as(tree);
    corvane::CString text(kept ? g_strdup_printf(_("%s\n\nThe file that could not be read is now kept as “%s”; the profiles "
                                                   "shown here are saved in a new “%s”."),
                                                 problem, kept, file.get())
                               : g_strdup_printf(_("%s\n\nThe file “%s” is kept as it is. Profiles you add or change are saved in a "
                                                   "new file, and the old one is kept beside it as “servers.json.damaged”."),
                                                 problem, file.get()));
    // The text changes when the kept name becomes known, which is what brings in the second
    // wording. While it stays the same, the widget is kept and so is anything the user has
    // selected in it.
    if (p->profiles_notice && p->profiles_text == text.get()) return;
    if (p->profiles_notice) gtk_box_remove(p->notices, std::exchange(p->profiles_notice, nullptr));
    p->profiles_text = text.get();
    p->profiles_notice = new_notice(self, _("The connection profiles could not be read"), text.get(), false);
    // Put first, so it stays above the dismissible notes, which are appended.
    gtk_box_prepend(p->notices, p->profiles_notice);
    notices_follow(self);
}

// ---- template callbacks --------------------------------------------------------------------------

void list_item_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, gpointer) { setup_named_cell(item, true); }
void list_item_bind_handler(GtkSignalListItemFactory*, GtkListItem* item, gpointer) { bind_named_cell(item); }
void column_name_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, gpointer) { setup_named_cell(item, false); }
void column_name_bind_handler(GtkSignalListItemFactory*, GtkListItem* item, gpointer) { bind_named_cell(item); }

// Makes the setup and bind handlers of one table column; `expression` is evaluated with the
// profile as `s`. TEXT_COLUMN(port, ...) yields column_port_setup_handler and
// column_port_bind_handler, the names class_init registers.
#define TEXT_COLUMN(name, expression)                                                                      \
    void column_##name##_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, gpointer) { setup_text_cell(item); } \
    void column_##name##_bind_handler(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {            \
        bind_text_cell(item, [](Server* s) -> std::string { return expression; });                         \
    }
TEXT_COLUMN(provider, corvane::str_or(corvane_providers_contracts_server_get_provider(s)))
TEXT_COLUMN(database, corvane::str_or(corvane_providers_contracts_server_get_initial(s)))
TEXT_COLUMN(username, corvane::str_or(corvane_providers_contracts_server_get_username(s)))
TEXT_COLUMN(host, corvane::str_or(corvane_providers_contracts_server_get_host(s)))
TEXT_COLUMN(port, std::to_string(corvane_providers_contracts_server_get_port(s)))
TEXT_COLUMN(ssl, used(corvane_providers_contracts_server_get_ssl_using(s)))
TEXT_COLUMN(tunnel, used(corvane_providers_contracts_server_get_ssh_using(s)))
#undef TEXT_COLUMN

void iconic_mouse_pressed_handler(GtkGestureClick* gesture, int n_press, double x, double y, gpointer data) {
    mouse_pressed(CORVANE_INTERFACE_STARTER_STARTER_VIEW(data), gesture, n_press, x, y);
}
void detail_mouse_pressed_handler(GtkGestureClick* gesture, int n_press, double x, double y, gpointer data) {
    mouse_pressed(CORVANE_INTERFACE_STARTER_STARTER_VIEW(data), gesture, n_press, x, y);
}
gboolean iconic_key_pressed_handler(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state, gpointer data) {
    key_pressed(CORVANE_INTERFACE_STARTER_STARTER_VIEW(data), keyval, state);
    // The key is passed on even when it was acted upon, so the view's own keys, such as the
    // arrows, keep working.
    return GDK_EVENT_PROPAGATE;
}
gboolean detail_key_pressed_handler(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state, gpointer data) {
    key_pressed(CORVANE_INTERFACE_STARTER_STARTER_VIEW(data), keyval, state);
    return GDK_EVENT_PROPAGATE;
}

// Dropped database files. A file database cannot be opened by this program (only PostgreSQL
// servers can), so no profile is made for it: the drop ends where opening such a profile would.
gboolean on_drag_data_received(GtkDropTarget*, const GValue* value, double, double, gpointer data) {
    // Counts all dropped files and, among them, the databases; the two numbers decide the messages
    // below. TRUE tells GTK that the drop was accepted, even when no file was usable.
    auto* self = CORVANE_INTERFACE_STARTER_STARTER_VIEW(data);
    if (!G_VALUE_HOLDS(value, GDK_TYPE_FILE_LIST)) return FALSE;
    static const char* const suffixes[] = {".db", ".sqlite"};
    int files = 0, databases = 0;
    // The list belongs to `value` and is only walked here, so neither it nor its files are
    // released.
    for (GSList* l = static_cast<GSList*>(g_value_get_boxed(value)); l; l = l->next) {
        files++;
        corvane::CString path(g_file_get_path(G_FILE(l->data)));
        // A file with no local path, such as one on a remote location, gives a null path; the log
        // line then names its URI instead.
        if (!path || !g_file_test(path.get(), G_FILE_TEST_EXISTS)) {
            corvane::CString uri(g_file_get_uri(G_FILE(l->data)));
            LOG_WARNING("drop file is not exist: %s", path ? path.get() : uri.get());
            continue;
        }
        bool database = false;
        for (const char* suffix : suffixes) database = database || g_str_has_suffix(path.get(), suffix);
        if (!database) {
            LOG_WARNING("drop file is not sqlite file(.db/.sqlite): %s", path.get());
            continue;
        }
        LOG_INFO("drop file is a SQLite database, which cannot be opened here: %s", path.get());
        databases++;
    }
    // Each kind of message appears at most once per drop. Two files, one .db and one .txt, give
    // files 2 and databases 1 and so both messages; two .db files give only the error.
    if (databases > 0) {
        corvane::shell::message_error(GTK_WIDGET(self), _("Failed to open connection"), _("This database is not supported"));
    }
    if (files != databases)
        corvane::shell::message_information(GTK_WIDGET(self), _("Support SQLite database file(.db/.sqlite) only"), "");
    return TRUE;
}

// The popovers were attached by hand with gtk_widget_set_parent, so the template does not release
// them. They must be unparented before the template and its views go, or GTK warns of views
// finalized with children left. GObject may run dispose more than once; clearing the pointers
// makes a second pass harmless.
void dispose(GObject* obj) {
    auto* self = CORVANE_INTERFACE_STARTER_STARTER_VIEW(obj);
    auto* p = priv(self);
    if (p->menu_context_iconic) gtk_widget_unparent(std::exchange(p->menu_context_iconic, nullptr));
    if (p->menu_context_detail) gtk_widget_unparent(std::exchange(p->menu_context_detail, nullptr));
    gtk_widget_dispose_template(GTK_WIDGET(obj), CORVANE_INTERFACE_STARTER_TYPE_STARTER_VIEW);
    G_OBJECT_CLASS(corvane_interface_starter_starter_view_parent_class)->dispose(obj);
}

// The private struct is destroyed here and not in dispose, because the object can still be
// reached, and its private data used, between the two.
void finalize(GObject* obj) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_STARTER_STARTER_VIEW(obj)));
    G_OBJECT_CLASS(corvane_interface_starter_starter_view_parent_class)->finalize(obj);
}

// The parent does not release the popover by itself: whoever calls this has to unparent it, as
// dispose does. Without an arrow and aligned to the start, it opens with its corner at the pointer
// like an ordinary context menu.
GtkWidget* new_context_popover(GtkWidget* parent, GMenuModel* menu) {
    GtkWidget* popover = gtk_popover_menu_new_from_model(menu);
    gtk_popover_set_has_arrow(GTK_POPOVER(popover), FALSE);
    gtk_widget_set_halign(popover, GTK_ALIGN_START);
    gtk_widget_set_parent(popover, parent);
    return popover;
}

}  // namespace

// The names bound here must match the ids and handler names in the template. A child missing there
// leaves its pointer unset, and a handler that is not registered here cannot be resolved from the
// template.
static void corvane_interface_starter_starter_view_class_init(CorvaneInterfaceStarterStarterViewClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->dispose = dispose;
    oc->finalize = finalize;
    auto* wc = GTK_WIDGET_CLASS(klass);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Starter/starter.ui");
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceStarterStarterView, carousel);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceStarterStarterView, selection);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceStarterStarterView, view_iconic);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceStarterStarterView, view_detail);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceStarterStarterView, menu_nothing);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceStarterStarterView, menu_organization);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceStarterStarterView, menu_group);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceStarterStarterView, menu_connection);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceStarterStarterView, menu_providers);
    // Lives in the private struct, hence the separate macro, which uses that struct's offset.
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceStarterStarterView, notices);
    gtk_widget_class_bind_template_callback(wc, iconic_key_pressed_handler);
    gtk_widget_class_bind_template_callback(wc, detail_key_pressed_handler);
    gtk_widget_class_bind_template_callback(wc, iconic_mouse_pressed_handler);
    gtk_widget_class_bind_template_callback(wc, detail_mouse_pressed_handler);
    gtk_widget_class_bind_template_callback(wc, list_item_setup_handler);
    gtk_widget_class_bind_template_callback(wc, list_item_bind_handler);
    gtk_widget_class_bind_template_callback(wc, column_name_setup_handler);
    gtk_widget_class_bind_template_callback(wc, column_name_bind_handler);
    gtk_widget_class_bind_template_callback(wc, column_provider_setup_handler);
    gtk_widget_class_bind_template_callback(wc, column_provider_bind_handler);
    gtk_widget_class_bind_template_callback(wc, column_database_setup_handler);
    gtk_widget_class_bind_template_callback(wc, column_database_bind_handler);
    gtk_widget_class_bind_template_callback(wc, column_username_setup_handler);
    gtk_widget_class_bind_template_callback(wc, column_username_bind_handler);
    gtk_widget_class_bind_template_callback(wc, column_host_setup_handler);
    gtk_widget_class_bind_template_callback(wc, column_host_bind_handler);
    gtk_widget_class_bind_template_callback(wc, column_port_setup_handler);
    gtk_widget_class_bind_template_callback(wc, column_port_bind_handler);
    gtk_widget_class_bind_template_callback(wc, column_ssl_setup_handler);
    gtk_widget_class_bind_template_callback(wc, column_ssl_bind_handler);
    gtk_widget_class_bind_template_callback(wc, column_tunnel_setup_handler);
    gtk_widget_class_bind_template_callback(wc, column_tunnel_bind_handler);
}

static void corvane_interface_starter_starter_view_init(CorvaneInterfaceStarterStarterView* self) {
    // Has to come before the template is initialised: that step writes `notices` into the private
    // struct, and constructing it later would set the pointer back to null.
    auto* p = corvane::priv_construct(priv(self));
    gtk_widget_init_template(GTK_WIDGET(self));
    // Every menu is part of the template; a template without one is a build defect.
    g_assert(self->menu_nothing && self->menu_organization && self->menu_group && self->menu_connection &&
             self->menu_providers);
    // The menus given here are only starting values; context_menu chooses the model anew before
    // each showing. The views come from the template, so this cannot run earlier.
    p->menu_context_iconic = new_context_popover(GTK_WIDGET(self->view_iconic), self->menu_nothing);
    p->menu_context_detail = new_context_popover(GTK_WIDGET(self->view_detail), self->menu_connection);
    GtkDropTarget* drop = gtk_drop_target_new(GDK_TYPE_FILE_LIST, GDK_ACTION_COPY);
    // A plain connection is enough, as the view owns the controller from the next line on and the
    // two end together.
    g_signal_connect(drop, "drop", G_CALLBACK(on_drag_data_received), self);
    gtk_widget_add_controller(GTK_WIDGET(self), GTK_EVENT_CONTROLLER(drop));
}

// Returns a floating widget with no profiles in it yet;
// corvane_interface_starter_starter_view_initialize has to follow.
GtkWidget* corvane_interface_starter_starter_view_new(void) {
    return GTK_WIDGET(g_object_new(CORVANE_INTERFACE_STARTER_TYPE_STARTER_VIEW, nullptr));
}

// Meant to be called once per view: a second call would connect "changed" again and load twice for
// each change. Without a profile tree the page still loads and shows the "New connection" row.
void corvane_interface_starter_starter_view_initialize(CorvaneInterfaceStarterStarterView* self) {
    g_return_if_fail(self != NULL);
    auto tree = servers();
    if (tree)
        g_signal_connect_object(tree.get(), "changed", G_CALLBACK(corvane_interface_starter_starter_view_load_connections),
                                self, G_CONNECT_SWAPPED);
    corvane_interface_starter_starter_view_load_connections(self);
}

void corvane_interface_starter_starter_view_load_connections(CorvaneInterfaceStarterStarterView* self) {
    g_return_if_fail(self != NULL);
    // Builds everything anew, so expanded folders are collapsed again and the former selection is
    // lost; a caller wanting a row selected does so afterwards with select_connection.
    GListStore* root = g_list_store_new(G_TYPE_OBJECT);
    if (auto tree = servers()) {
        append_all(root, corvane_providers_contracts_server_setting_get_organizations(tree.get()));
        append_all(root, corvane_providers_contracts_server_setting_get_groups(tree.get()));
        append_all(root, corvane_providers_contracts_server_setting_get_servers(tree.get()));
    }
    // The two "UNKNOWN" values are what is_placeholder looks for, so both places must change
    // together. The object exists only in this model and is not added to the profile tree.
    auto placeholder = corvane::adopt(corvane_providers_contracts_server_new());
    corvane_providers_contracts_server_set_provider(placeholder.get(), "UNKNOWN");
    corvane_providers_contracts_server_set_initial(placeholder.get(), "UNKNOWN");
    corvane_providers_contracts_server_set_title(placeholder.get(), _("New connection"));
    // Inserted at 0 after the rest. With one organization, two groups and three ungrouped
    // profiles, the rows are: 0 the placeholder, 1 the organization, 2 and 3 the groups, 4 to 6
    // the profiles.
    g_list_store_insert(root, 0, placeholder.get());
    // The temporary Ref lives until the call has returned, so the raw pointer stays valid
    // throughout it.
    follow_profiles_problem(self, servers().get());
    // The tree model takes over our reference to `root`, so it is not released here. The first
    // FALSE wraps items in GtkTreeListRow, which item_of and the expanders depend on; the second
    // leaves folders collapsed at first.
    auto model = corvane::adopt(gtk_tree_list_model_new(G_LIST_MODEL(root), FALSE, FALSE, create_children, nullptr, nullptr));
    priv(self)->model = model;
    gtk_single_selection_set_model(self->selection, G_LIST_MODEL(model.get()));
    // Starts with no row selected. GtkSingleSelection honours this position only while its
    // autoselect property is off; otherwise the selected row stays.
    gtk_single_selection_set_selected(self->selection, GTK_INVALID_LIST_POSITION);
}

void corvane_interface_starter_starter_view_add_notice(CorvaneInterfaceStarterStarterView* self, const gchar* heading,
                                                       const gchar* text) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(heading != NULL);
    g_return_if_fail(text != NULL);
    // Appended, so these notes stand in the order they came and below the one about the profile
    // file. Equal notes are not merged.
    gtk_box_append(priv(self)->notices, new_notice(self, heading, text, true));
    notices_follow(self);
}

// Selects the first profile whose id equals `uuid`, ignoring ASCII case. The selection's model
// lists only the rows of expanded folders, so a profile inside a collapsed one is not met; without
// a match the selection stays as it was.
void corvane_interface_starter_starter_view_select_connection(CorvaneInterfaceStarterStarterView* self, const gchar* uuid) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(uuid != NULL);
    GListModel* model = G_LIST_MODEL(self->selection);
    guint n = g_list_model_get_n_items(model);
    for (guint i = 0; i < n; i++) {
        // Both getters return new references, released by the Refs at the end of each round.
        auto row = corvane::adopt(GTK_TREE_LIST_ROW(g_list_model_get_item(model, i)));
        auto item = corvane::adopt(G_OBJECT(gtk_tree_list_row_get_item(row.get())));
        if (CORVANE_PROVIDERS_CONTRACTS_IS_SERVER(item.get()) &&
            g_ascii_strcasecmp(corvane::str_or(corvane_providers_contracts_server_get_uuid(CORVANE_PROVIDERS_CONTRACTS_SERVER(item.get()))),
                               uuid) == 0) {
            gtk_single_selection_set_selected(self->selection, i);
            return;
        }
    }
}

void corvane_interface_starter_starter_view_scroll_to_page(CorvaneInterfaceStarterStarterView* self, guint page) {
    g_return_if_fail(self != NULL);
    // Pages count from 0, so with two pages only 0 and 1 are accepted; a larger number is ignored
    // silently.
    if (page >= adw_carousel_get_n_pages(self->carousel)) return;
    corvane_interface_compat_carousel_scroll_to(self->carousel, adw_carousel_get_nth_page(self->carousel, page), TRUE);
}

AdwCarousel* corvane_interface_starter_starter_view_get_carousel(CorvaneInterfaceStarterStarterView* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return self->carousel;
}

GtkSingleSelection* corvane_interface_starter_starter_view_get_selection(CorvaneInterfaceStarterStarterView* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return self->selection;
}

// Borrowed from the selection, and null when nothing is selected. The next load replaces the
// model, so the row should not be kept across one.
GtkTreeListRow* corvane_interface_starter_starter_view_get_selected_row(CorvaneInterfaceStarterStarterView* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    gpointer row = gtk_single_selection_get_selected_item(self->selection);
    return GTK_IS_TREE_LIST_ROW(row) ? GTK_TREE_LIST_ROW(row) : nullptr;
}

GObject* corvane_interface_starter_starter_view_get_selected_item(CorvaneInterfaceStarterStarterView* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    GtkTreeListRow* row = corvane_interface_starter_starter_view_get_selected_row(self);
    if (!row) return nullptr;
    GObject* item = G_OBJECT(gtk_tree_list_row_get_item(row));
    if (item) g_object_unref(item);  // the row keeps it
    return item;
}

// `x` and `y` are in the coordinates of `view`, which has to be one of this page's two views,
// since each has a popover parented to it.
void corvane_interface_starter_starter_view_context_menu(CorvaneInterfaceStarterStarterView* self, GtkWidget* view, double x, double y) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(view == GTK_WIDGET(self->view_iconic) || view == GTK_WIDGET(self->view_detail));
    auto* p = priv(self);
    GtkWidget* popover = view == GTK_WIDGET(self->view_iconic) ? p->menu_context_iconic : p->menu_context_detail;
    // The menu's commands act on the selected row: the row under the pointer becomes it. Off the
    // rows nothing is selected, and the menu offers what needs no row.
    GtkTreeListRow* row = corvane::ui::tree_row_at(view, x, y);
    // The position counts the rows as currently shown, expanded children included, which is what
    // the selection expects. This must come before context_menu below, which picks the menu by the
    // selected item.
    gtk_single_selection_set_selected(self->selection, row ? gtk_tree_list_row_get_position(row) : GTK_INVALID_LIST_POSITION);
    // An empty rectangle, so the popover points at the exact spot clicked rather than at a whole
    // row.
    GdkRectangle rect{int(x), int(y), 0, 0};
    gtk_popover_set_pointing_to(GTK_POPOVER(popover), &rect);
    gtk_popover_menu_set_menu_model(GTK_POPOVER_MENU(popover), context_menu(self));
    // Once the new menu's entries are laid out (GTK adds the separators between sections in an
    // idle): a popover shown before keeps too small a size and cuts its last entries.
    auto keep = corvane::retain(popover);
    // The captured reference keeps the popover alive until the idle runs. If the view was disposed
    // meanwhile, the popover has lost its parent and must not be shown, hence the test.
    corvane::idle_once([keep] {
        if (gtk_widget_get_parent(keep.get())) gtk_popover_popup(GTK_POPOVER(keep.get()));
    });
}
