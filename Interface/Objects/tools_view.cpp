/*
 * Fills a worksheet with a flow box of tiles and turns a press on one into an action of the
 * "tools" group. Captions, action names and icons come from a fixed table, copied when the object
 * is made; the tiles are built by initialize, after the base worksheet has stored its connection
 * and names. Each build also subscribes to the action group, so a later change of an enabled state
 * repeats the pass that first set the tiles' sensitivity. The group is held by a weak pointer, and
 * dispose ends the subscription before finalize destroys the private data.
 */
#include "Interface/Objects/tools_view.hpp"

#include <glib/gi18n-lib.h>
#include <array>
#include <string>
#include <vector>
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Actions/tool_actions.hpp"
#include "Interface/Helpers/action_helper.hpp"

namespace {

using Self = CorvaneInterfaceObjectsToolsView;

constexpr const char* kGroup = "tools";

struct Feature {
    const char* caption;
    const char* action;
    const char* icon;
};

// N_ marks the captions for extraction without translating them; instance init does the lookup.
// The order here is the order of the tiles, and an action name that the group does not have leaves
// its tile insensitive.
const Feature kFeatures[] = {
    {N_("Export data"), "export", "corvane-feature-export"},
    {N_("Import data"), "import", "corvane-feature-import"},
    {N_("History logs"), "history", "corvane-feature-history"},
    {N_("Generate document"), "document", "corvane-feature-document"},
    {N_("Model"), "diagram", "corvane-file-model"},
};

}  // namespace

struct CorvaneInterfaceObjectsToolsViewPrivate {
    // Caption, action and icon of each tile, captions translated.
    std::vector<std::array<std::string, 3>> features;
    // Weak: GObject sets it to NULL when the group is finalized, so it is registered and
    // unregistered by the address of this very field.
    GActionGroup* followed = nullptr;  // the "tools" group whose enabled states the tiles follow
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceObjectsToolsView, corvane_interface_objects_tools_view,
                                 CORVANE_INTERFACE_OBJECTS_TYPE_WORKSHEET)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceObjectsToolsView, corvane_interface_objects_tools_view)

#define SELF(o) CORVANE_INTERFACE_OBJECTS_TOOLS_VIEW(o)

namespace {

// Borrowed from the tile, valid as long as the tile lives; NULL for a widget that carries no such
// data.
const char* action_of(GtkWidget* tile) { return static_cast<const char*>(g_object_get_data(G_OBJECT(tile), "action")); }

// A tile whose action cannot run is insensitive, never a tile that does nothing.
void apply_sensitivity(Self* self) {
    GActionGroup* group = corvane_interface_helpers_action_helper_lookup_group(kGroup);
    for (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(self->flow_box)); child; child = gtk_widget_get_next_sibling(child)) {
        GtkWidget* tile = GTK_IS_FLOW_BOX_CHILD(child) ? gtk_flow_box_child_get_child(GTK_FLOW_BOX_CHILD(child)) : nullptr;
        const char* action = tile ? action_of(tile) : nullptr;
        // Without a group, or for a name the group lacks, the tile is disabled. If "export" is
        // enabled and "import" is not, the first tile reacts and the second is greyed.
        bool enabled = group && action && g_action_group_has_action(group, action) && g_action_group_get_action_enabled(group, action);
        // Set on the flow box's child rather than on the tile inside it, so that keyboard focus is
        // refused as well as the press.
        gtk_widget_set_sensitive(child, enabled);
    }
}

void action_enabled_changed(GActionGroup*, gchar*, gboolean, gpointer data) { apply_sensitivity(SELF(data)); }

// Moves the subscription to the group registered now. Meeting the same group again changes
// nothing, so repeated initializes do not stack up handlers; when no group is found, the old
// subscription stays.
void follow_group(Self* self) {
    auto* p = priv(self);
    GActionGroup* group = corvane_interface_helpers_action_helper_lookup_group(kGroup);
    if (!group || group == p->followed) return;
    if (p->followed) {
        // The old group may live on, so both its handler and its weak pointer must go before the
        // field is reused; otherwise its end would clear a pointer to the new group.
        g_signal_handlers_disconnect_by_func(p->followed, reinterpret_cast<gpointer>(action_enabled_changed), self);
        g_object_remove_weak_pointer(G_OBJECT(p->followed), reinterpret_cast<gpointer*>(&p->followed));
    }
    p->followed = group;
    g_object_add_weak_pointer(G_OBJECT(group), reinterpret_cast<gpointer*>(&p->followed));
    // Connected as an object handler, so it also ends with the view and cannot run on a finalized
    // one.
    g_signal_connect_object(group, "action-enabled-changed", G_CALLBACK(action_enabled_changed), self, GConnectFlags(0));
}

void tile_pressed(GtkGestureClick* gesture, gint, double, double, gpointer data) {
    auto* self = SELF(data);
    GtkWidget* tile = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(gesture));
    GtkWidget* child = gtk_widget_get_parent(tile);
    if (GTK_IS_FLOW_BOX_CHILD(child)) {
        gtk_flow_box_select_child(self->flow_box, GTK_FLOW_BOX_CHILD(child));
        gtk_widget_grab_focus(child);
    }
    // A copy, because the original belongs to the tile and would be freed with it if the action
    // caused the tiles to be rebuilt.
    std::string action = corvane::str_or(action_of(tile));
    if (action.empty()) return;
    // The tool works on the page's database, not on the one the object tree shows.
    corvane::tools::StartedFrom from(CORVANE_INTERFACE_OBJECTS_WORKSHEET(self));
    // The guard above is still in scope, so it covers this call; work the action leaves for later
    // runs after the guard has gone.
    corvane_interface_helpers_action_helper_activate_action(kGroup, action.c_str(), nullptr);
}

// Removes the old tiles, makes one for each feature, then sets their sensitivity and selects the
// first. It can run again at any time after instance init, which creates the flow box.
void build_tiles(Self* self) {
    GtkFlowBox* box = self->flow_box;
    while (GtkWidget* last = gtk_widget_get_last_child(GTK_WIDGET(box))) gtk_flow_box_remove(box, last);
    for (const auto& [caption, action, icon] : priv(self)->features) {
        GtkWidget* image = gtk_image_new_from_icon_name(icon.c_str());
        gtk_image_set_pixel_size(GTK_IMAGE(image), 96);
        // The caption is escaped as it goes in, so a translation containing an ampersand does not
        // break the markup.
        corvane::CString markup(g_markup_printf_escaped("<span foreground=\"blue\" size=\"large\">%s</span>", caption.c_str()));
        GtkWidget* label = gtk_label_new(nullptr);
        gtk_label_set_markup(GTK_LABEL(label), markup.get());
        gtk_widget_set_halign(label, GTK_ALIGN_CENTER);
        gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
        gtk_widget_set_margin_end(label, 10);
        GtkWidget* tile = gtk_box_new(GTK_ORIENTATION_VERTICAL, 5);
        gtk_box_append(GTK_BOX(tile), image);
        gtk_box_append(GTK_BOX(tile), label);
        // The tile owns this copy and frees it with itself; tile_pressed and apply_sensitivity
        // read it back through action_of.
        g_object_set_data_full(G_OBJECT(tile), "action", g_strdup(action.c_str()), g_free);
        g_object_set_data_full(G_OBJECT(tile), "title", g_strdup(caption.c_str()), g_free);
        GtkGesture* click = gtk_gesture_click_new();
        // The view is passed without a reference: the gesture belongs to the tile, which sits
        // inside the view.
        g_signal_connect(click, "pressed", G_CALLBACK(tile_pressed), self);
        gtk_widget_add_controller(tile, GTK_EVENT_CONTROLLER(click));
        gtk_flow_box_append(box, tile);
    }
    follow_group(self);
    // The signal reports later changes alone, so the present state is applied once here.
    apply_sensitivity(self);
    if (GtkFlowBoxChild* first = gtk_flow_box_get_child_at_index(box, 0)) {
        gtk_flow_box_select_child(box, first);
        gtk_widget_grab_focus(GTK_WIDGET(first));
    }
}

void real_initialize(CorvaneInterfaceObjectsWorksheet* sheet, CorvaneBrennicContractsDatabaseIConnection* connection,
                     const gchar* database, const gchar* schema, const gchar* object, const gchar* extend) {
    // The parent runs first, so the page has its connection before a tile can be pressed.
    CORVANE_INTERFACE_OBJECTS_WORKSHEET_CLASS(corvane_interface_objects_tools_view_parent_class)
        ->initialize(sheet, connection, database, schema, object, extend);
    build_tiles(SELF(sheet));
}

void dispose(GObject* obj) {
    auto* p = priv(SELF(obj));
    // Dispose may run more than once; the cleared pointer makes a second run skip this part.
    if (p->followed) {
        g_signal_handlers_disconnect_by_func(p->followed, reinterpret_cast<gpointer>(action_enabled_changed), obj);
        g_object_remove_weak_pointer(G_OBJECT(p->followed), reinterpret_cast<gpointer*>(&p->followed));
        p->followed = nullptr;
    }
    G_OBJECT_CLASS(corvane_interface_objects_tools_view_parent_class)->dispose(obj);
}

void finalize(GObject* obj) {
    // GObject frees the private memory without running C++ destructors, so the vector and its
    // strings are destroyed by hand, before the parent's finalize.
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_interface_objects_tools_view_parent_class)->finalize(obj);
}

}  // namespace

static void corvane_interface_objects_tools_view_class_init(CorvaneInterfaceObjectsToolsViewClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    G_OBJECT_CLASS(klass)->finalize = finalize;
    CORVANE_INTERFACE_OBJECTS_WORKSHEET_CLASS(klass)->initialize = real_initialize;
}

static void corvane_interface_objects_tools_view_init(Self* self) {
    // The private memory starts as raw zeroed bytes, so its C++ members must be constructed before
    // the vector is used.
    auto* p = corvane::priv_construct(priv(self));
    for (const auto& f : kFeatures) p->features.push_back({g_dgettext(GETTEXT_PACKAGE, f.caption), f.action, f.icon});
    GtkWidget* scrolled = gtk_scrolled_window_new();
    for (auto margin : {gtk_widget_set_margin_start, gtk_widget_set_margin_end, gtk_widget_set_margin_top, gtk_widget_set_margin_bottom})
        margin(scrolled, 20);
    // No sideways scrolling: a narrow page makes the flow box wrap its tiles, and the extra rows
    // scroll vertically.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    panel_widget_set_child(PANEL_WIDGET(self), scrolled);
    GtkWidget* box = gtk_flow_box_new();
    gtk_widget_set_hexpand(box, TRUE);
    gtk_flow_box_set_homogeneous(GTK_FLOW_BOX(box), TRUE);
    gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(box), 50);
    gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(box), 50);
    gtk_widget_set_valign(box, GTK_ALIGN_START);
    gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(box), GTK_SELECTION_SINGLE);
    gtk_flow_box_set_min_children_per_line(GTK_FLOW_BOX(box), 1);
    // With the five features of the table, a wide page shows one row, and a narrow one wraps down
    // to a single tile per row.
    gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(box), 10);
    gtk_flow_box_set_activate_on_single_click(GTK_FLOW_BOX(box), TRUE);
    gtk_widget_set_focus_on_click(box, TRUE);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), box);
    self->flow_box = GTK_FLOW_BOX(box);
}

Self* corvane_interface_objects_tools_view_new(void) {
    return SELF(corvane_interface_objects_worksheet_construct(CORVANE_INTERFACE_OBJECTS_TYPE_TOOLS_VIEW));
}
