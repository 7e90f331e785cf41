/*
 * Fills the start page with a database tile, which runs an action of the "guide" group, and with a
 * row for each announcement chosen for the user's languages. The tile is made while the widget is
 * constructed; the rows come when initialize reads the broadcasts, sorts them newest first and
 * builds a widget for each chosen one. Tile and row button carry what their click handlers need as
 * object data: an action name, or a reference to the announcement. A click therefore needs no
 * second look at the feed.
 */
#include "Interface/Starter/home_view.hpp"

#include <gee.h>
#include <glib/gi18n-lib.h>
#include <string>
#include "Common/ref.hpp"
#include "Interface/Business/subscribe_analytics.hpp"
#include "Interface/Business/subscribe_timeline.hpp"
#include "Interface/Business/subscribe_updater.hpp"
#include "Interface/Helpers/action_helper.hpp"
#include "Interface/Dialogs/message_box.hpp"

// Both pointers refer to widgets of the template. They are null until gtk_widget_init_template has
// run.
struct _CorvaneInterfaceStarterHomeView {
    AdwPreferencesPage parent_instance;
    GtkFlowBox* flow_box_database;
    AdwPreferencesGroup* prefer_group_message;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceStarterHomeView, corvane_interface_starter_home_view, ADW_TYPE_PREFERENCES_PAGE)

namespace {

using Showcase = CorvaneInterfaceBusinessShowcase;

void handle_connection_clicked(GtkGestureClick* gesture, gint, gdouble, gdouble, gpointer) {
    GtkWidget* tile = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(gesture));
    GtkWidget* parent = gtk_widget_get_parent(tile);
    // A flow box wraps an appended widget in a GtkFlowBoxChild, so the way up is tile, child, flow
    // box. Selection and focus belong to the child, not the tile. A tile placed in another
    // container skips this step and still runs its action.
    if (GTK_IS_FLOW_BOX_CHILD(parent)) {
        if (auto* box = gtk_widget_get_parent(parent); GTK_IS_FLOW_BOX(box))
            gtk_flow_box_select_child(GTK_FLOW_BOX(box), GTK_FLOW_BOX_CHILD(parent));
        gtk_widget_grab_focus(parent);
    }
    auto* action = static_cast<const char*>(g_object_get_data(G_OBJECT(tile), "action"));
    if (action) corvane_interface_helpers_action_helper_activate_action("guide", action, nullptr);
}

// Returns a floating box, which the flow box takes over when the tile is appended.
GtkWidget* build_database_tile(const char* icon, const char* title, const char* action) {
    GtkWidget* tile = gtk_box_new(GTK_ORIENTATION_VERTICAL, 5);
    GtkWidget* image = gtk_image_new_from_icon_name(icon);
    gtk_image_set_pixel_size(GTK_IMAGE(image), 96);
    gtk_box_append(GTK_BOX(tile), image);
    GtkWidget* label = gtk_label_new(title);
    gtk_label_set_xalign(GTK_LABEL(label), 0.5f);
    gtk_widget_set_hexpand(label, TRUE);
    gtk_widget_set_halign(label, GTK_ALIGN_CENTER);
    gtk_box_append(GTK_BOX(tile), label);
    // Copies, so the caller's strings need not outlive the tile; they are freed with it. The click
    // handler looks up "action" under exactly this key.
    g_object_set_data_full(G_OBJECT(tile), "action", g_strdup(action), g_free);
    g_object_set_data_full(G_OBJECT(tile), "title", g_strdup(title), g_free);

    GtkGesture* click = gtk_gesture_click_new();
    // No user data is needed: the handlers reach the tile through their controller, so the same
    // functions serve any number of tiles.
    g_signal_connect(click, "pressed", G_CALLBACK(handle_connection_clicked), nullptr);
    gtk_widget_add_controller(tile, GTK_EVENT_CONTROLLER(click));
    GtkEventController* motion = gtk_event_controller_motion_new();
    g_signal_connect(motion, "enter", G_CALLBACK(+[](GtkEventControllerMotion* c, gdouble, gdouble, gpointer) {
        gtk_widget_set_cursor_from_name(gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(c)), "pointer");
    }), nullptr);
    g_signal_connect(motion, "leave", G_CALLBACK(+[](GtkEventControllerMotion* c, gpointer) {
        gtk_widget_set_cursor_from_name(gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(c)), "default");
    }), nullptr);
    gtk_widget_add_controller(tile, motion);
    return tile;
}

// The announcement's action picks the path: "hyperlink" opens the target at once, "dialog" asks
// first, and another or missing action does nothing.
void view_message_handler(GtkButton* button, gpointer self) {
    auto* item = static_cast<Showcase*>(g_object_get_data(G_OBJECT(button), "showcase"));
    if (!item) return;
    const char* action = corvane_interface_business_showcase_get_action(item);
    if (g_strcmp0(action, "hyperlink") == 0) {
        corvane::ui::open_and_report(corvane_interface_business_showcase_get_target(item), "app_message", "/message",
                                     "message");
    } else if (g_strcmp0(action, "dialog") == 0) {
        // The order matters, because the answer is read as an index into this array: Cancel is 0
        // and Yes is 1.
        const gchar* buttons[] = {_("Cancel"), _("Yes")};
        corvane_interface_dialogs_message_box_ask_confirm(
            GTK_WIDGET(self), corvane::str_or(corvane_interface_business_showcase_get_title(item)),
            corvane::str_or(corvane_interface_business_showcase_get_content(item)), buttons, 2,
            [](GObject*, GAsyncResult* result, gpointer data) {
                // The reference taken when the question was asked keeps the announcement alive
                // even if its row goes away before the answer. Adopting it here releases it
                // whatever the user chose.
                auto held = corvane::adopt(static_cast<Showcase*>(data));
                if (corvane_interface_dialogs_message_box_ask_confirm_finish(result) > 0)
                    corvane::ui::open_and_report(corvane_interface_business_showcase_get_target(held.get()),
                                                 "app_message", "/message", "message");
            },
            g_object_ref(item));
    }
}

// Newest first; an item without a start sorts last.
gint compare_start(gconstpointer a, gconstpointer b, gpointer) {
    GDateTime* x = corvane_interface_business_showcase_get_start(CORVANE_INTERFACE_BUSINESS_SHOWCASE(const_cast<gpointer>(a)));
    GDateTime* y = corvane_interface_business_showcase_get_start(CORVANE_INTERFACE_BUSINESS_SHOWCASE(const_cast<gpointer>(b)));
    // If only x has a start, this is 0 - 1 = -1 and x comes first; if only y has one, 1 - 0 = 1
    // puts x after it. Two items without a start compare as equal.
    if (!x || !y) return (x ? 0 : 1) - (y ? 0 : 1);
    // The arguments are swapped to get descending order: with x at 12:00 and y at 10:00, comparing
    // y with x gives -1, which places x first.
    return g_date_time_compare(y, x);
}

}  // namespace

static void corvane_interface_starter_home_view_class_init(CorvaneInterfaceStarterHomeViewClass* klass) {
    auto* wc = GTK_WIDGET_CLASS(klass);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Starter/home.ui");
    // The name given here has to match both the field of the struct and the id of the object in
    // home.ui.
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceStarterHomeView, flow_box_database);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceStarterHomeView, prefer_group_message);
}

static void corvane_interface_starter_home_view_init(CorvaneInterfaceStarterHomeView* self) {
    // Must come first, since it creates the flow box that the rest of the function sets up.
    gtk_widget_init_template(GTK_WIDGET(self));
    GtkFlowBox* box = self->flow_box_database;
    gtk_flow_box_set_homogeneous(box, TRUE);
    gtk_flow_box_set_row_spacing(box, 10);
    gtk_flow_box_set_column_spacing(box, 10);
    gtk_widget_set_valign(GTK_WIDGET(box), GTK_ALIGN_START);
    gtk_flow_box_set_selection_mode(box, GTK_SELECTION_SINGLE);
    gtk_flow_box_set_max_children_per_line(box, 4);
    gtk_flow_box_set_activate_on_single_click(box, TRUE);
    gtk_widget_set_focus_on_click(GTK_WIDGET(box), TRUE);
    gtk_flow_box_append(box, build_database_tile("corvane-server-postgresql", "PostgreSQL", "postgresql"));
}

GtkWidget* corvane_interface_starter_home_view_new(void) {
    return GTK_WIDGET(g_object_new(CORVANE_INTERFACE_STARTER_TYPE_HOME_VIEW, nullptr));
}

void corvane_interface_starter_home_view_initialize(CorvaneInterfaceStarterHomeView* self) {
    g_return_if_fail(self != NULL);
    corvane_interface_starter_home_view_update_message_box(self);
}

void corvane_interface_starter_home_view_update_message_box(CorvaneInterfaceStarterHomeView* self) {
    g_return_if_fail(self != NULL);
    auto* timeline = corvane_interface_business_subscribe_updater_get_timeline(
        corvane_interface_business_subscribe_updater_get_singleton());
    GeeArrayList* list = corvane_interface_business_subscribe_timeline_get_broadcasts(timeline);
    // Sorts the received list itself, not a copy, and does so before the choice by language. The
    // comparison ignores its data argument, so null is passed for it.
    gee_list_sort(GEE_LIST(list), compare_start, nullptr, nullptr);
    // A private copy of GLib's array, which must last until the items have been chosen and is
    // freed after the loop.
    gchar** names = g_strdupv(const_cast<gchar**>(g_get_language_names()));
    for (const auto& item : corvane::ui::showcases_for_languages(list, names))
        adw_preferences_group_add(self->prefer_group_message,
                                  corvane_interface_starter_home_view_build_message_widget(self, item.get()));
    g_strfreev(names);
}

// Returns a floating row, which the preferences group takes over. The page is handed to the click
// handler without a reference, so the row must not outlive it.
GtkWidget* corvane_interface_starter_home_view_build_message_widget(CorvaneInterfaceStarterHomeView* self,
                                                                    CorvaneInterfaceBusinessShowcase* item) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(item != NULL, nullptr);
    GtkWidget* row = adw_action_row_new();
    // Feed texts come from outside: never read as markup.
    adw_preferences_row_set_use_markup(ADW_PREFERENCES_ROW(row), FALSE);
    // Markup has to be off before title and subtitle are set, so that a text such as "A & B"
    // appears as written instead of failing to parse.
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), corvane::str_or(corvane_interface_business_showcase_get_title(item)));
    GDateTime* start = corvane_interface_business_showcase_get_start(item);
    // Stays null without a start, and the subtitle is then the tooltip text alone; otherwise the
    // date stands on a line above it.
    corvane::CString when(start ? g_date_time_format(start, "%Y-%m-%d %H:%M:%S") : nullptr);
    const char* tooltip = corvane::str_or(corvane_interface_business_showcase_get_tooltip(item));
    // An item without a start shows no date line.
    corvane::CString subtitle(when ? g_strdup_printf("%s\n%s", when.get(), tooltip) : g_strdup(tooltip));
    adw_action_row_set_subtitle(ADW_ACTION_ROW(row), subtitle.get());
    const char* action = corvane_interface_business_showcase_get_action(item);
    // The same two action names that view_message_handler acts on; with any other the row gets no
    // icon.
    if (g_strcmp0(action, "hyperlink") == 0) adw_action_row_set_icon_name(ADW_ACTION_ROW(row), "start-here-symbolic");
    else if (g_strcmp0(action, "dialog") == 0) adw_action_row_set_icon_name(ADW_ACTION_ROW(row), "dialog-information-symbolic");
    GtkWidget* button = gtk_button_new_with_label(_("View detail"));
    gtk_widget_set_halign(button, GTK_ALIGN_END);
    gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
    gtk_widget_add_css_class(button, "list-button");
    // The button holds its own reference, because the list of chosen items is gone once the loop
    // that builds the rows has ended.
    g_object_set_data_full(G_OBJECT(button), "showcase", g_object_ref(item), g_object_unref);
    g_signal_connect(button, "clicked", G_CALLBACK(view_message_handler), self);
    adw_action_row_add_suffix(ADW_ACTION_ROW(row), button);
    // Makes a click anywhere on the row activate the button, so both ways lead to the same
    // handler.
    adw_action_row_set_activatable_widget(ADW_ACTION_ROW(row), button);
    return row;
}
