#include "Interface/Widgets/name_chooser.hpp"

#include <glib/gi18n-lib.h>
#include <algorithm>
#include <string>
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Common/main_loop.hpp"
#include "Interface/Widgets/filter_turns.hpp"

struct _CorvaneInterfaceWidgetsNameChooser {
    GtkWidget parent_instance;
};

struct CorvaneInterfaceWidgetsNameChooserPrivate {
    GtkWidget* box = nullptr;     // the one child: the entry (when there is one) and the arrow button
    GtkWidget* entry = nullptr;   // in the box, with an entry
    GtkWidget* button = nullptr;  // in the box: the arrow, or the button showing the value
    GtkWidget* label = nullptr;   // in the button, without an entry
    corvane::Ref<GListModel> names;
    std::string value;
    bool has_entry = false;
    bool showing = false;  // the value is being put into the entry by the chooser itself
    bool picking = false;  // the value changes by a pick from the list
    // The list that drops down, made the first time it does.
    GtkWidget* popover = nullptr;
    GtkWidget* search = nullptr;
    GtkWidget* scrolled = nullptr;
    GtkWidget* list = nullptr;
    GtkFilterListModel* shown = nullptr;  // owned by `rows`
    // What the list makes rows for: the names shown, or only the first of them while the list drops
    // down (the rest follow in the next turn of the main loop). Owned by `selection`.
    GtkSliceListModel* rows = nullptr;
    guint growing = 0;  // the source that gives the list the rest of the names shown
    GtkSingleSelection* selection = nullptr;
    GtkStringFilter* filter = nullptr;    // owned by `shown`
    GtkEventController* keys = nullptr;         // on the entry or the button
    GtkEventController* search_keys = nullptr;  // on the search field
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceWidgetsNameChooser, corvane_interface_widgets_name_chooser, GTK_TYPE_WIDGET)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceWidgetsNameChooser, corvane_interface_widgets_name_chooser)

namespace {
using Self = CorvaneInterfaceWidgetsNameChooser;

enum { PROP_0, PROP_NAMES, PROP_VALUE, PROP_HAS_ENTRY, N_PROPS };
GParamSpec* props[N_PROPS];
enum { SIGNAL_CHANGED, SIGNAL_OPENING, N_SIGNALS };
guint signals[N_SIGNALS];

// Names above this many are searched a slice at a time, so that typing never waits for the search.
constexpr guint kIncrementalAbove = 5000;
// The search field shows for a list longer than a glance takes in.
constexpr guint kSearchAbove = 8;
constexpr int kListHeight = 320;
// A list of many names (over five times this) drops down with rows for this many first names only,
// more than its height holds, and makes the others' rows in the next turn of the main loop: the
// list makes rows well ahead of the ones in view (a couple of hundred), and making them all while
// it drops down would hold the main loop up too long.
constexpr guint kFirstRows = 40;

const char* string_at(GListModel* model, guint position, corvane::Ref<GObject>& hold) {
    hold = corvane::adopt(G_OBJECT(g_list_model_get_item(model, position)));
    return GTK_IS_STRING_OBJECT(hold.get()) ? gtk_string_object_get_string(GTK_STRING_OBJECT(hold.get())) : nullptr;
}

void show_value(Self* self) {
    auto* p = priv(self);
    if (p->entry) {
        if (p->value != gtk_editable_get_text(GTK_EDITABLE(p->entry))) {
            p->showing = true;
            gtk_editable_set_text(GTK_EDITABLE(p->entry), p->value.c_str());
            gtk_editable_set_position(GTK_EDITABLE(p->entry), -1);
            p->showing = false;
        }
    } else {
        gtk_label_set_text(GTK_LABEL(p->label), p->value.c_str());
        gtk_widget_set_tooltip_text(p->button, p->value.empty() ? nullptr : p->value.c_str());
    }
}

void take_value(Self* self, const std::string& value) {
    auto* p = priv(self);
    if (p->value == value) return;
    p->value = value;
    show_value(self);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_VALUE]);
    g_signal_emit(self, signals[SIGNAL_CHANGED], 0);
}

void entry_changed(GtkEditable* entry, Self* self) {
    if (priv(self)->showing) return;
    take_value(self, gtk_editable_get_text(entry));
}

// ---- the list ------------------------------------------------------------------------------------

// The list's rows for all the names shown, at once.
void grow(Self* self) {
    auto* p = priv(self);
    if (p->growing) g_source_remove(p->growing);
    p->growing = 0;
    if (p->rows && gtk_slice_list_model_get_size(p->rows) != G_MAXUINT) gtk_slice_list_model_set_size(p->rows, G_MAXUINT);
}

// Selects the shown name at `position` and brings it into view.
void select_shown(Self* self, guint position) {
    auto* p = priv(self);
    if (position >= gtk_slice_list_model_get_size(p->rows)) grow(self);
    const guint n = g_list_model_get_n_items(G_LIST_MODEL(p->selection));
    if (n == 0) return;
    position = std::min(position, n - 1);
    gtk_single_selection_set_selected(p->selection, position);
    gtk_widget_activate_action(p->list, "list.scroll-to-item", "u", position);
}

// Where the chosen name is among the names shown, or the first one.
guint value_position(Self* self) {
    auto* p = priv(self);
    GListModel* shown = G_LIST_MODEL(p->shown);
    const guint n = g_list_model_get_n_items(shown);
    corvane::Ref<GObject> hold;
    for (guint i = 0; i < n && !p->value.empty(); i++)
        if (const char* s = string_at(shown, i, hold); s && p->value == s) return i;
    return 0;
}

void pick(Self* self, guint position) {
    auto* p = priv(self);
    corvane::Ref<GObject> hold;
    const char* name = position < g_list_model_get_n_items(G_LIST_MODEL(p->shown)) ? string_at(G_LIST_MODEL(p->shown), position, hold) : nullptr;
    if (!name) return;
    const std::string picked = name;  // the popdown below may let the list go
    gtk_popover_popdown(GTK_POPOVER(p->popover));
    p->picking = true;
    take_value(self, picked);
    p->picking = false;
    gtk_widget_grab_focus(p->entry ? p->entry : p->button);
}

void search_changed(GtkSearchEntry* search, Self* self) {
    auto* p = priv(self);
    const char* text = gtk_editable_get_text(GTK_EDITABLE(search));
    // The list dropping down sets the text itself, and selects the chosen name.
    if (g_strcmp0(text, gtk_string_filter_get_search(p->filter) ? gtk_string_filter_get_search(p->filter) : "") == 0) return;
    gtk_string_filter_set_search(p->filter, text);
    // The first name that holds the text is the one Enter picks.
    select_shown(self, 0);
}

void search_activated(GtkSearchEntry* search, Self* self) {
    auto* p = priv(self);
    // Enter may come before the search field has told its text: the names holding it are found
    // now, all of them.
    const char* text = gtk_editable_get_text(GTK_EDITABLE(search));
    if (g_strcmp0(text, gtk_string_filter_get_search(p->filter) ? gtk_string_filter_get_search(p->filter) : "") != 0) {
        gtk_string_filter_set_search(p->filter, text);
        select_shown(self, 0);
    }
    gtk_filter_list_model_set_incremental(p->shown, FALSE);
    grow(self);
    if (gtk_single_selection_get_selected(p->selection) == GTK_INVALID_LIST_POSITION) select_shown(self, 0);
    guint position = gtk_single_selection_get_selected(p->selection);
    if (position == GTK_INVALID_LIST_POSITION) return;
    pick(self, position);
}

void search_stopped(GtkSearchEntry*, Self* self) { gtk_popover_popdown(GTK_POPOVER(priv(self)->popover)); }

// Up and Down (and the page keys) move through the names while the caret stays in the search field.
gboolean search_key(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state, Self* self) {
    if (state & (GDK_CONTROL_MASK | GDK_ALT_MASK)) return FALSE;
    auto* p = priv(self);
    grow(self);
    guint selected = gtk_single_selection_get_selected(p->selection);
    const guint n = g_list_model_get_n_items(G_LIST_MODEL(p->selection));
    if (n == 0) return FALSE;
    if (selected == GTK_INVALID_LIST_POSITION) selected = 0;
    const guint page = 10;
    switch (keyval) {
    case GDK_KEY_Down: case GDK_KEY_KP_Down: select_shown(self, selected + 1 < n ? selected + 1 : selected); return TRUE;
    case GDK_KEY_Up: case GDK_KEY_KP_Up: select_shown(self, selected > 0 ? selected - 1 : 0); return TRUE;
    case GDK_KEY_Page_Down: case GDK_KEY_KP_Page_Down: select_shown(self, std::min(selected + page, n - 1)); return TRUE;
    case GDK_KEY_Page_Up: case GDK_KEY_KP_Page_Up: select_shown(self, selected > page ? selected - page : 0); return TRUE;
    default: return FALSE;
    }
}

void row_activated(GtkListView*, guint position, Self* self) { pick(self, position); }

void row_setup(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_MIDDLE);
    gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
    gtk_list_item_set_child(item, label);
}

void row_bind(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
    auto* label = GTK_LABEL(gtk_list_item_get_child(item));
    gpointer name = gtk_list_item_get_item(item);
    const char* text = GTK_IS_STRING_OBJECT(name) ? gtk_string_object_get_string(GTK_STRING_OBJECT(name)) : "";
    gtk_label_set_text(label, text ? text : "");
}

void popover_closed(GtkPopover*, Self* self) {
    auto* p = priv(self);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(p->button), FALSE);
    // The caret comes back from the list (closed by Escape or a click elsewhere) to the chooser.
    if (GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(self))) {
        GtkWidget* focus = gtk_root_get_focus(root);
        if (!focus || focus == p->popover || gtk_widget_is_ancestor(focus, p->popover)) gtk_widget_grab_focus(p->entry ? p->entry : p->button);
    }
    // The list lets go of the names while it is closed: a list of names that many choosers share
    // is watched only by the one open.
    if (p->growing) g_source_remove(p->growing);
    p->growing = 0;
    if (p->shown) gtk_filter_list_model_set_model(p->shown, nullptr);
}

void make_popover(Self* self) {
    auto* p = priv(self);
    if (p->popover) return;
    p->popover = gtk_popover_new();
    gtk_popover_set_has_arrow(GTK_POPOVER(p->popover), FALSE);
    gtk_popover_set_position(GTK_POPOVER(p->popover), GTK_POS_BOTTOM);
    gtk_widget_add_css_class(p->popover, "name-chooser");
    gtk_widget_set_parent(p->popover, GTK_WIDGET(self));
    g_signal_connect(p->popover, "closed", G_CALLBACK(popover_closed), self);

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    p->search = gtk_search_entry_new();
    gtk_search_entry_set_search_delay(GTK_SEARCH_ENTRY(p->search), 0);
    g_object_set(p->search, "placeholder-text", _("Search"), nullptr);
    g_signal_connect(p->search, "search-changed", G_CALLBACK(search_changed), self);
    g_signal_connect(p->search, "activate", G_CALLBACK(search_activated), self);
    g_signal_connect(p->search, "stop-search", G_CALLBACK(search_stopped), self);
    p->search_keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(p->search_keys, GTK_PHASE_CAPTURE);
    g_signal_connect(p->search_keys, "key-pressed", G_CALLBACK(search_key), self);
    gtk_widget_add_controller(p->search, p->search_keys);
    gtk_box_append(GTK_BOX(box), p->search);

    p->filter = gtk_string_filter_new(gtk_property_expression_new(GTK_TYPE_STRING_OBJECT, nullptr, "string"));
    gtk_string_filter_set_ignore_case(p->filter, TRUE);
    gtk_string_filter_set_match_mode(p->filter, GTK_STRING_FILTER_MATCH_MODE_SUBSTRING);
    p->shown = gtk_filter_list_model_new(nullptr, GTK_FILTER(p->filter));
    // A search of many names goes on while the window keeps drawing.
    corvane::widgets::keep_filtering(p->shown);
    p->rows = gtk_slice_list_model_new(G_LIST_MODEL(p->shown), 0, G_MAXUINT);
    p->selection = gtk_single_selection_new(G_LIST_MODEL(p->rows));
    gtk_single_selection_set_can_unselect(p->selection, FALSE);
    GtkListItemFactory* factory = gtk_signal_list_item_factory_new();
    g_signal_connect(factory, "setup", G_CALLBACK(row_setup), nullptr);
    g_signal_connect(factory, "bind", G_CALLBACK(row_bind), nullptr);
    p->list = gtk_list_view_new(GTK_SELECTION_MODEL(g_object_ref(p->selection)), factory);
    gtk_list_view_set_single_click_activate(GTK_LIST_VIEW(p->list), TRUE);
    gtk_widget_add_css_class(p->list, "navigation-sidebar");
    g_signal_connect(p->list, "activate", G_CALLBACK(row_activated), self);
    p->scrolled = gtk_scrolled_window_new();
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(p->scrolled), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(p->scrolled), TRUE);
    gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(p->scrolled), kListHeight);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(p->scrolled), p->list);
    gtk_box_append(GTK_BOX(box), p->scrolled);
    gtk_popover_set_child(GTK_POPOVER(p->popover), box);
    gtk_popover_set_default_widget(GTK_POPOVER(p->popover), nullptr);
}

void open_list(Self* self, const char* typed) {
    auto* p = priv(self);
    if (!p->button || (p->popover && gtk_widget_get_visible(p->popover))) return;
    g_signal_emit(self, signals[SIGNAL_OPENING], 0);
    make_popover(self);
    GListModel* names = p->names.get();
    const guint n_names = g_list_model_get_n_items(names);
    gtk_filter_list_model_set_incremental(p->shown, n_names > kIncrementalAbove);
    gtk_slice_list_model_set_size(p->rows, n_names > kFirstRows * 5 ? kFirstRows : G_MAXUINT);
    gtk_filter_list_model_set_model(p->shown, names);
    gtk_editable_set_text(GTK_EDITABLE(p->search), typed ? typed : "");
    gtk_string_filter_set_search(p->filter, typed ? typed : "");
    gtk_widget_set_visible(p->search, typed || g_list_model_get_n_items(names) > kSearchAbove);
    // As wide as the chooser, or wider for long names.
    const int width = std::max(gtk_widget_get_width(GTK_WIDGET(self)), 200);
    gtk_widget_set_size_request(p->scrolled, width, -1);
    gtk_popover_popup(GTK_POPOVER(p->popover));
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(p->button), TRUE);
    select_shown(self, typed ? 0 : value_position(self));
    if (gtk_slice_list_model_get_size(p->rows) != G_MAXUINT && !p->growing)
        p->growing = corvane::add_slices(G_PRIORITY_DEFAULT_IDLE, [](gpointer data) -> gboolean {
            auto* self = CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(data);
            priv(self)->growing = 0;
            grow(self);
            return G_SOURCE_REMOVE;
        }, self, nullptr);
    if (gtk_widget_get_visible(p->search)) {
        gtk_widget_grab_focus(p->search);
        gtk_editable_set_position(GTK_EDITABLE(p->search), -1);
    } else {
        gtk_widget_grab_focus(p->list);
    }
}

void button_toggled(GtkToggleButton* button, Self* self) {
    auto* p = priv(self);
    const bool open = p->popover && gtk_widget_get_visible(p->popover);
    if (gtk_toggle_button_get_active(button) && !open) open_list(self, nullptr);
    else if (!gtk_toggle_button_get_active(button) && open) gtk_popover_popdown(GTK_POPOVER(p->popover));
}

// Alt+Down or F4 drops the list down; on the button, a letter typed starts a search with it.
gboolean key_pressed(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state, Self* self) {
    auto* p = priv(self);
    if ((keyval == GDK_KEY_Down || keyval == GDK_KEY_KP_Down) && (state & GDK_ALT_MASK)) {
        open_list(self, nullptr);
        return TRUE;
    }
    if (keyval == GDK_KEY_F4 && !(state & (GDK_CONTROL_MASK | GDK_ALT_MASK | GDK_SHIFT_MASK))) {
        open_list(self, nullptr);
        return TRUE;
    }
    if (p->entry || (state & (GDK_CONTROL_MASK | GDK_ALT_MASK | GDK_SUPER_MASK))) return FALSE;
    const gunichar c = gdk_keyval_to_unicode(keyval);
    if (!c || !g_unichar_isgraph(c)) return FALSE;
    char text[8] = {0};
    g_unichar_to_utf8(c, text);
    open_list(self, text);
    return TRUE;
}

void build(Self* self, bool has_entry) {
    auto* p = priv(self);
    p->has_entry = has_entry;
    p->box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_parent(p->box, GTK_WIDGET(self));
    GtkEventController* keys = p->keys = gtk_event_controller_key_new();
    g_signal_connect(keys, "key-pressed", G_CALLBACK(key_pressed), self);
    if (has_entry) {
        gtk_widget_add_css_class(p->box, "linked");
        p->entry = gtk_entry_new();
        gtk_widget_set_hexpand(p->entry, TRUE);
        gtk_editable_set_width_chars(GTK_EDITABLE(p->entry), 8);
        g_signal_connect(p->entry, "changed", G_CALLBACK(entry_changed), self);
        gtk_widget_add_controller(p->entry, keys);
        gtk_box_append(GTK_BOX(p->box), p->entry);
        p->button = gtk_toggle_button_new();
        gtk_button_set_icon_name(GTK_BUTTON(p->button), "pan-down-symbolic");
        gtk_widget_set_focus_on_click(p->button, FALSE);
        gtk_widget_set_tooltip_text(p->button, _("Choose from the list"));
    } else {
        p->button = gtk_toggle_button_new();
        gtk_widget_set_hexpand(p->button, TRUE);
        GtkWidget* inner = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
        p->label = gtk_label_new(nullptr);
        gtk_label_set_xalign(GTK_LABEL(p->label), 0);
        gtk_label_set_ellipsize(GTK_LABEL(p->label), PANGO_ELLIPSIZE_END);
        gtk_label_set_width_chars(GTK_LABEL(p->label), 4);
        gtk_label_set_max_width_chars(GTK_LABEL(p->label), 30);
        gtk_widget_set_hexpand(p->label, TRUE);
        gtk_box_append(GTK_BOX(inner), p->label);
        gtk_box_append(GTK_BOX(inner), gtk_image_new_from_icon_name("pan-down-symbolic"));
        gtk_button_set_child(GTK_BUTTON(p->button), inner);
        gtk_widget_add_controller(p->button, keys);
    }
    g_signal_connect(p->button, "toggled", G_CALLBACK(button_toggled), self);
    gtk_box_append(GTK_BOX(p->box), p->button);
}

// ---- the widget ----------------------------------------------------------------------------------

void measure(GtkWidget* widget, GtkOrientation orientation, int for_size, int* minimum, int* natural, int* minimum_baseline,
             int* natural_baseline) {
    GtkWidget* box = priv(CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(widget))->box;
    if (!box) {
        *minimum = *natural = 0;
        return;
    }
    gtk_widget_measure(box, orientation, for_size, minimum, natural, minimum_baseline, natural_baseline);
}

void size_allocate(GtkWidget* widget, int width, int height, int baseline) {
    auto* p = priv(CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(widget));
    if (!p->box) return;
    const GtkAllocation all = {0, 0, width, height};
    gtk_widget_size_allocate(p->box, &all, baseline);
    if (p->popover) gtk_popover_present(GTK_POPOVER(p->popover));
}

// The chooser takes the room it is given, as a combo does: its entry and button ask for no more.
void compute_expand(GtkWidget*, gboolean* hexpand, gboolean* vexpand) {
    *hexpand = FALSE;
    *vexpand = FALSE;
}

gboolean grab_focus(GtkWidget* widget) {
    auto* p = priv(CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(widget));
    GtkWidget* target = p->entry ? p->entry : p->button;
    return target && gtk_widget_grab_focus(target);
}

// A row's title clicked, or the chooser's mnemonic: the chooser takes the caret.
gboolean mnemonic_activate(GtkWidget* widget, gboolean) { return grab_focus(widget); }

void get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(object);
    switch (id) {
    case PROP_NAMES: g_value_set_object(value, priv(self)->names.get()); break;
    case PROP_VALUE: g_value_set_string(value, priv(self)->value.c_str()); break;
    case PROP_HAS_ENTRY: g_value_set_boolean(value, priv(self)->has_entry); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

void set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(object);
    switch (id) {
    case PROP_NAMES: corvane_interface_widgets_name_chooser_set_names(self, G_LIST_MODEL(g_value_get_object(value))); break;
    case PROP_VALUE: corvane_interface_widgets_name_chooser_set_value(self, g_value_get_string(value)); break;
    case PROP_HAS_ENTRY:
        if (!priv(self)->box) build(self, g_value_get_boolean(value));
        break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

void constructed(GObject* object) {
    G_OBJECT_CLASS(corvane_interface_widgets_name_chooser_parent_class)->constructed(object);
    auto* self = CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(object);
    if (!priv(self)->box) build(self, false);
    if (!priv(self)->names) priv(self)->names = corvane::adopt(G_LIST_MODEL(gtk_string_list_new(nullptr)));
}

void dispose(GObject* object) {
    auto* p = priv(CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(object));
    // The window may hold on to the widget that had the caret a while longer: nothing of it calls
    // back into the chooser gone.
    for (gpointer instance : {gpointer(p->button), gpointer(p->entry), gpointer(p->keys), gpointer(p->search), gpointer(p->search_keys),
                              gpointer(p->list)})
        if (instance) g_signal_handlers_disconnect_by_data(instance, object);
    p->keys = p->search_keys = nullptr;
    p->button = p->entry = p->search = p->list = p->label = p->scrolled = nullptr;
    if (p->growing) g_source_remove(p->growing);
    p->growing = 0;
    if (p->popover) {
        g_signal_handlers_disconnect_by_data(p->popover, object);
        gtk_widget_unparent(p->popover);
        p->popover = nullptr;
    }
    g_clear_object(&p->selection);
    p->shown = nullptr;
    p->rows = nullptr;
    p->filter = nullptr;
    if (p->box) {
        gtk_widget_unparent(p->box);
        p->box = nullptr;
    }
    p->names.reset();
    G_OBJECT_CLASS(corvane_interface_widgets_name_chooser_parent_class)->dispose(object);
}

void finalize(GObject* object) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(object)));
    G_OBJECT_CLASS(corvane_interface_widgets_name_chooser_parent_class)->finalize(object);
}
}  // namespace

static void corvane_interface_widgets_name_chooser_class_init(CorvaneInterfaceWidgetsNameChooserClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->constructed = constructed;
    oc->dispose = dispose;
    oc->finalize = finalize;
    auto* wc = GTK_WIDGET_CLASS(klass);
    wc->measure = measure;
    wc->size_allocate = size_allocate;
    wc->grab_focus = grab_focus;
    wc->compute_expand = compute_expand;
    wc->mnemonic_activate = mnemonic_activate;
    gtk_widget_class_set_css_name(wc, "namechooser");
    gtk_widget_class_set_accessible_role(wc, GTK_ACCESSIBLE_ROLE_COMBO_BOX);
    props[PROP_NAMES] = g_param_spec_object("names", "names", "The names offered", G_TYPE_LIST_MODEL,
                                            GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
    props[PROP_VALUE] = g_param_spec_string("value", "value", "The chosen name", "",
                                            GParamFlags(G_PARAM_READWRITE | G_PARAM_EXPLICIT_NOTIFY | G_PARAM_STATIC_STRINGS));
    props[PROP_HAS_ENTRY] = g_param_spec_boolean("has-entry", "has-entry", "Whether the name is typed into an entry", FALSE,
                                                 GParamFlags(G_PARAM_READWRITE | G_PARAM_CONSTRUCT_ONLY | G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(oc, N_PROPS, props);
    signals[SIGNAL_CHANGED] = g_signal_new("changed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr, G_TYPE_NONE, 0);
    signals[SIGNAL_OPENING] = g_signal_new("opening", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr, G_TYPE_NONE, 0);
}

static void corvane_interface_widgets_name_chooser_init(CorvaneInterfaceWidgetsNameChooser* self) { corvane::priv_construct(priv(self)); }

GtkWidget* corvane_interface_widgets_name_chooser_new(gboolean has_entry) {
    return GTK_WIDGET(g_object_new(CORVANE_INTERFACE_WIDGETS_TYPE_NAME_CHOOSER, "has-entry", has_entry, nullptr));
}

GListModel* corvane_interface_widgets_name_chooser_get_names(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_WIDGETS_IS_NAME_CHOOSER(self), nullptr);
    return priv(self)->names.get();
}

void corvane_interface_widgets_name_chooser_set_names(Self* self, GListModel* names) {
    g_return_if_fail(CORVANE_INTERFACE_WIDGETS_IS_NAME_CHOOSER(self));
    auto* p = priv(self);
    if (names && names == p->names.get()) return;
    p->names = names ? corvane::retain(names) : corvane::adopt(G_LIST_MODEL(gtk_string_list_new(nullptr)));
    if (p->popover && gtk_widget_get_visible(p->popover)) gtk_filter_list_model_set_model(p->shown, p->names.get());
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_NAMES]);
}

const gchar* corvane_interface_widgets_name_chooser_get_value(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_WIDGETS_IS_NAME_CHOOSER(self), "");
    return priv(self)->value.c_str();
}

void corvane_interface_widgets_name_chooser_set_value(Self* self, const gchar* value) {
    g_return_if_fail(CORVANE_INTERFACE_WIDGETS_IS_NAME_CHOOSER(self));
    take_value(self, value ? value : "");
}

gboolean corvane_interface_widgets_name_chooser_get_has_entry(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_WIDGETS_IS_NAME_CHOOSER(self), FALSE);
    return priv(self)->has_entry;
}

GtkEditable* corvane_interface_widgets_name_chooser_get_entry(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_WIDGETS_IS_NAME_CHOOSER(self), nullptr);
    return priv(self)->entry ? GTK_EDITABLE(priv(self)->entry) : nullptr;
}

void corvane_interface_widgets_name_chooser_popup(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_WIDGETS_IS_NAME_CHOOSER(self));
    open_list(self, nullptr);
}

void corvane_interface_widgets_name_chooser_popdown(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_WIDGETS_IS_NAME_CHOOSER(self));
    if (priv(self)->popover) gtk_popover_popdown(GTK_POPOVER(priv(self)->popover));
}

gboolean corvane_interface_widgets_name_chooser_is_open(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_WIDGETS_IS_NAME_CHOOSER(self), FALSE);
    return priv(self)->popover && gtk_widget_get_visible(priv(self)->popover);
}

GtkEditable* corvane_interface_widgets_name_chooser_get_search(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_WIDGETS_IS_NAME_CHOOSER(self), nullptr);
    return priv(self)->search ? GTK_EDITABLE(priv(self)->search) : nullptr;
}

GListModel* corvane_interface_widgets_name_chooser_get_shown(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_WIDGETS_IS_NAME_CHOOSER(self), nullptr);
    return priv(self)->shown ? G_LIST_MODEL(priv(self)->shown) : nullptr;
}

gboolean corvane_interface_widgets_name_chooser_is_picking(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_WIDGETS_IS_NAME_CHOOSER(self), FALSE);
    return priv(self)->picking;
}
