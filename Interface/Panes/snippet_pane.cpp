/*
 * Builds the snippet list pane: a template widget whose rows come from a filter list model
 * narrowed by a search text, a database and a category. Control starts in init, which loads the
 * template, joins three string filters so that all must match, and ties each one to its input
 * widget. The initialize call then supplies the snippets and follows them one by one, so an edit
 * both redraws the bound row and runs the matching filter again. Properties are read by name
 * through one helper, which both rows and filters use. Dragging hands out the selected snippet's
 * text as a string.
 */
#include "Interface/Panes/snippet_pane.hpp"

#include "Common/private.hpp"
#include "Interface/IntelliSense/snippet_setting.hpp"
#include "Interface/IntelliSense/code_unit.hpp"
#include "Common/ref.hpp"
#include "Providers/Contracts/server_vendors.hpp"

// The widget pointers are filled by gtk_widget_init_template and belong to the template, so
// nothing here unrefs them. Each must have the same name as its id in the UI resource, because the
// binding macro in class_init derives both from the field name.
struct CorvaneInterfacePanesSnippetPanePrivate {
    GtkListView* list_snippet = nullptr;
    GtkFilterListModel* filter_model = nullptr;
    GtkPopoverMenu* pop_menu = nullptr;
    GtkRevealer* revealer = nullptr;
    GtkEntry* entry_search = nullptr;
    GtkToggleButton* button_filter = nullptr;
    AdwComboRow* combo_database = nullptr;
    AdwComboRow* combo_category = nullptr;
    GtkStringFilter* by_trigger = nullptr;   // owned by the filter model
    GtkStringFilter* by_database = nullptr;
    GtkStringFilter* by_category = nullptr;
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfacePanesSnippetPane, corvane_interface_panes_snippet_pane, ADW_TYPE_BIN)
CORVANE_DEFINE_PRIVATE(CorvaneInterfacePanesSnippetPane, corvane_interface_panes_snippet_pane)

namespace {

// A string property of a snippet, read by name ("" when the item has no such property).
char* snippet_property(GObject* item, const char* name) {
    // The result is a new string on each path, since the filter closure and show_snippet both take
    // ownership of it. A null item gives "", which lets an unbound row be cleared without a
    // separate branch.
    if (!G_IS_OBJECT(item) || !name) return g_strdup("");
    // Looking the property up first avoids the GLib warning that g_object_get prints for an
    // unknown name, and the type check keeps a non-string value from being written into a char
    // pointer.
    GParamSpec* spec = g_object_class_find_property(G_OBJECT_GET_CLASS(item), name);
    if (!spec || spec->value_type != G_TYPE_STRING) return g_strdup("");
    gchar* value = nullptr;
    g_object_get(item, name, &value, nullptr);
    return value ? value : g_strdup("");
}

// Makes a case-insensitive substring filter over one property. With no parameters in the
// expression, GTK calls snippet_property with the list item and then the user data, here the
// copied property name. That copy is freed together with the closure, and the filter takes over
// the expression, so neither is released here.
GtkStringFilter* string_filter(const char* property) {
    GtkExpression* expression = gtk_cclosure_expression_new(G_TYPE_STRING, nullptr, 0, nullptr,
                                                            G_CALLBACK(snippet_property), g_strdup(property),
                                                            GClosureNotify(g_free));
    GtkStringFilter* filter = gtk_string_filter_new(expression);
    gtk_string_filter_set_ignore_case(filter, TRUE);
    gtk_string_filter_set_match_mode(filter, GTK_STRING_FILTER_MATCH_MODE_SUBSTRING);
    return filter;
}

// The combo's selected text becomes the filter's search text.
void follow_combo(AdwComboRow* combo, GtkStringFilter* filter) {
    // Entry 0 of both combos is the blank one made by string_list, so choosing it sets an empty
    // search and lifts the restriction. No selected item has the same effect.
    auto* item = adw_combo_row_get_selected_item(combo);
    const char* text = GTK_IS_STRING_OBJECT(item) ? gtk_string_object_get_string(GTK_STRING_OBJECT(item)) : "";
    gtk_string_filter_set_search(filter, text);
}

// Only the visibility of the filter area changes here: a database or category already chosen stays
// in force while the area is hidden.
void button_filter_toggled_handler(GtkToggleButton* button, gpointer data) {
    auto* p = priv(CORVANE_INTERFACE_PANES_SNIPPET_PANE(data));
    gtk_revealer_set_reveal_child(p->revealer, gtk_toggle_button_get_active(button));
}

// The popover reads the rectangle in the coordinates of its parent, which init sets to the list
// view. A zero-sized rectangle makes it point at the exact spot of the press.
void list_snippet_pressed_handler(GtkGestureClick*, gint, gdouble x, gdouble y, gpointer data) {
    auto* p = priv(CORVANE_INTERFACE_PANES_SNIPPET_PANE(data));
    GdkRectangle rect = {int(x), int(y), 0, 0};
    gtk_popover_set_pointing_to(GTK_POPOVER(p->pop_menu), &rect);
    gtk_popover_popup(GTK_POPOVER(p->pop_menu));
}

// The text comes from the selected snippet, and the pointer coordinates are not used. With nothing
// selected the value stays a null string, yet a provider is still returned. An item that is not a
// CodeUnit gives "".
GdkContentProvider* list_snippet_drag_prepare_handler(GtkDragSource*, gdouble, gdouble, gpointer data) {
    auto* self = CORVANE_INTERFACE_PANES_SNIPPET_PANE(data);
    gpointer item = gtk_single_selection_get_selected_item(self->selection);
    GValue value = G_VALUE_INIT;
    g_value_init(&value, G_TYPE_STRING);
    if (item)
        g_value_set_string(&value, CORVANE_INTERFACE_INTELLI_SENSE_IS_CODE_UNIT(item)
                                       ? corvane::str_or(corvane_interface_intelli_sense_code_unit_get_text(
                                             CORVANE_INTERFACE_INTELLI_SENSE_CODE_UNIT(item)))
                                       : "");
    // The provider keeps its own copy of the value, so the local one can be unset before
    // returning.
    GdkContentProvider* provider = gdk_content_provider_new_for_value(&value);
    g_value_unset(&value);
    return provider;
}

// Builds the empty widgets of a row once; GTK then reuses them for different snippets.
// show_snippet finds the labels by first and last child, not by name, so a widget added at either
// end of these boxes would receive or displace a label's text.
void setup_row(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    GtkWidget* icon = gtk_image_new_from_icon_name("corvane-object-snippet");
    gtk_image_set_icon_size(GTK_IMAGE(icon), GTK_ICON_SIZE_LARGE);
    GtkWidget* text = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_widget_set_hexpand(text, TRUE);
    GtkWidget* head = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    GtkWidget* trigger = gtk_label_new(nullptr);
    gtk_widget_set_hexpand(trigger, TRUE);
    gtk_label_set_xalign(GTK_LABEL(trigger), 0);
    GtkWidget* category = gtk_label_new(nullptr);
    gtk_label_set_xalign(GTK_LABEL(category), 1);
    GtkWidget* description = gtk_label_new(nullptr);
    gtk_label_set_xalign(GTK_LABEL(description), 0);
    gtk_label_set_wrap(GTK_LABEL(description), TRUE);
    gtk_box_append(GTK_BOX(head), trigger);
    gtk_box_append(GTK_BOX(head), category);
    gtk_box_append(GTK_BOX(text), head);
    gtk_box_append(GTK_BOX(text), description);
    gtk_box_append(GTK_BOX(row), icon);
    gtk_box_append(GTK_BOX(row), text);
    gtk_list_item_set_child(item, row);
}

// The row's labels, named after the snippet property each shows, as setup_row lays them out:
// the icon, then a column of a head (trigger, category) over the description.
struct RowLabel {
    const char* property;
    GtkWidget* label;
};

// Fills the three labels from the item's current properties. It serves both the first bind and
// each later notify, so it must stay harmless to repeat.
void show_snippet(GtkListItem* item) {
    auto* snippet = G_OBJECT(gtk_list_item_get_item(item));
    GtkWidget* text = gtk_widget_get_last_child(gtk_list_item_get_child(item));
    GtkWidget* head = gtk_widget_get_first_child(text);
    for (const RowLabel& shown : {RowLabel{"trigger", gtk_widget_get_first_child(head)}, RowLabel{"category", gtk_widget_get_last_child(head)},
                                  RowLabel{"description", gtk_widget_get_last_child(text)}}) {
        // The label copies the text, so the string need only live until the end of this turn of
        // the loop.
        corvane::CString value(snippet_property(snippet, shown.property));
        gtk_label_set_text(GTK_LABEL(shown.label), value.get());
    }
}

// The row follows its snippet while it shows it: an edit (the snippet dialog's OK) shows at once.
void bind_row(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
    show_snippet(item);
    // The signal has no detail, so a change of any property redraws the row. The list item is
    // passed as the data, and unbind_row relies on that to find this handler again.
    if (auto* snippet = gtk_list_item_get_item(item))
        g_signal_connect_object(snippet, "notify", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer data) {
            show_snippet(GTK_LIST_ITEM(data));
        }), item, GConnectFlags(0));
}

// Rows are recycled, so the handler must go before the list item shows another snippet; otherwise
// an edit of the old one would still trigger a redraw here. Matching on the list item alone leaves
// the pane's own snippet_changed handler connected, because that one carries the pane as data.
void unbind_row(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
    if (auto* snippet = gtk_list_item_get_item(item))
        g_signal_handlers_disconnect_matched(snippet, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, item);
}

// An edited snippet is filtered again by the field that changed.
void snippet_changed(GObject*, GParamSpec* pspec, gpointer data) {
    // Only the three filtered properties matter here. An edited description, for example, selects
    // no filter and leaves the list as it is, while bind_row's handler still redraws the label.
    auto* p = priv(CORVANE_INTERFACE_PANES_SNIPPET_PANE(data));
    const char* name = g_param_spec_get_name(pspec);
    GtkStringFilter* filter = g_str_equal(name, "trigger")    ? p->by_trigger
                            : g_str_equal(name, "database") ? p->by_database
                            : g_str_equal(name, "category") ? p->by_category
                                                              : nullptr;
    // DIFFERENT is used because an edit can make a snippet start or stop matching, so neither a
    // stricter nor a looser hint would hold.
    if (filter) gtk_filter_changed(GTK_FILTER(filter), GTK_FILTER_CHANGE_DIFFERENT);
}

// Handles both the first pass from initialize and later items-changed signals. Only the added
// range is visited: position 3 with added 2 looks at items 3 and 4. The lookup by function and
// pane prevents a double connection when a snippet is taken out and put back, or appears twice in
// the model.
void watch_snippets(GListModel* model, guint position, guint, guint added, gpointer data) {
    for (guint i = position; i < position + added; ++i) {
        // g_list_model_get_item returns a new reference, which the adopting holder drops at the
        // end of each turn.
        auto item = corvane::adopt(G_OBJECT(g_list_model_get_item(model, i)));
        if (!g_signal_handler_find(item.get(), GSignalMatchType(G_SIGNAL_MATCH_FUNC | G_SIGNAL_MATCH_DATA), 0, 0, nullptr,
                                   reinterpret_cast<gpointer>(snippet_changed), data))
            g_signal_connect_object(item.get(), "notify", G_CALLBACK(snippet_changed), data, GConnectFlags(0));
    }
}

// Puts a blank entry before the n given strings, so string i lands at index i + 1 and index 0
// means no restriction. Two names thus give three entries. The caller owns the returned list.
GListModel* string_list(const char* const* first, size_t n) {
    GtkStringList* list = gtk_string_list_new(nullptr);
    gtk_string_list_append(list, "");
    for (size_t i = 0; i < n; i++) gtk_string_list_append(list, first[i]);
    return G_LIST_MODEL(list);
}

}  // namespace

// The popover was parented by hand in init, so it must be unparented by hand while the list view
// still exists. Dispose can run more than once, and clearing the pointer makes the second run skip
// this step.
static void dispose(GObject* obj) {
    auto* self = CORVANE_INTERFACE_PANES_SNIPPET_PANE(obj);
    auto* p = priv(self);
    if (p->pop_menu) {
        gtk_widget_unparent(GTK_WIDGET(p->pop_menu));
        p->pop_menu = nullptr;
    }
    // After this call the fields bound to template children are null, so code that needs them has
    // to come before it.
    gtk_widget_dispose_template(GTK_WIDGET(obj), CORVANE_INTERFACE_PANES_TYPE_SNIPPET_PANE);
    self->selection = nullptr;
    G_OBJECT_CLASS(corvane_interface_panes_snippet_pane_parent_class)->dispose(obj);
}

// Matches the priv_construct call in init. It waits for finalize because the private struct may
// still be read during dispose.
static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_PANES_SNIPPET_PANE(obj)));
    G_OBJECT_CLASS(corvane_interface_panes_snippet_pane_parent_class)->finalize(obj);
}

static void corvane_interface_panes_snippet_pane_class_init(CorvaneInterfacePanesSnippetPaneClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->dispose = dispose;
    oc->finalize = finalize;
    auto* wc = GTK_WIDGET_CLASS(klass);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Panes/snippet.ui");
    // The selection sits in the public instance struct, so it is bound by its offset there; the
    // macro used for the others reaches only private fields.
    gtk_widget_class_bind_template_child_full(wc, "selection", FALSE,
                                              G_STRUCT_OFFSET(CorvaneInterfacePanesSnippetPane, selection));
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfacePanesSnippetPane, list_snippet);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfacePanesSnippetPane, filter_model);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfacePanesSnippetPane, pop_menu);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfacePanesSnippetPane, revealer);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfacePanesSnippetPane, entry_search);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfacePanesSnippetPane, button_filter);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfacePanesSnippetPane, combo_database);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfacePanesSnippetPane, combo_category);
    // Callbacks are registered under their C function names, and the UI resource refers to
    // handlers by those names, so renaming a function means changing the template too.
    gtk_widget_class_bind_template_callback(wc, button_filter_toggled_handler);
    gtk_widget_class_bind_template_callback(wc, list_snippet_pressed_handler);
    gtk_widget_class_bind_template_callback(wc, list_snippet_drag_prepare_handler);
}

static void corvane_interface_panes_snippet_pane_init(CorvaneInterfacePanesSnippetPane* self) {
    // The private struct is constructed before the template is loaded, because the template writes
    // child pointers into it and its null defaults would otherwise overwrite them.
    corvane::priv_construct(priv(self));
    gtk_widget_init_template(GTK_WIDGET(self));
    auto* p = priv(self);
    gtk_widget_set_parent(GTK_WIDGET(p->pop_menu), GTK_WIDGET(p->list_snippet));

    GtkListItemFactory* factory = gtk_signal_list_item_factory_new();
    g_signal_connect(factory, "setup", G_CALLBACK(setup_row), nullptr);
    g_signal_connect(factory, "bind", G_CALLBACK(bind_row), nullptr);
    g_signal_connect(factory, "unbind", G_CALLBACK(unbind_row), nullptr);
    // The list view takes its own reference to the factory, so the local one is released straight
    // after.
    gtk_list_view_set_factory(p->list_snippet, factory);
    g_object_unref(factory);

    // The three filters must all match; an empty search text matches every snippet.
    GtkEveryFilter* every = gtk_every_filter_new();
    // Appending hands each filter's only reference to the combined filter. The pointers kept in
    // the private struct are therefore borrowed, and are used to change the search text or to ask
    // for a new pass.
    p->by_trigger = string_filter("trigger");
    p->by_database = string_filter("database");
    p->by_category = string_filter("category");
    gtk_multi_filter_append(GTK_MULTI_FILTER(every), GTK_FILTER(p->by_trigger));
    gtk_multi_filter_append(GTK_MULTI_FILTER(every), GTK_FILTER(p->by_database));
    gtk_multi_filter_append(GTK_MULTI_FILTER(every), GTK_FILTER(p->by_category));
    gtk_filter_list_model_set_filter(p->filter_model, GTK_FILTER(every));
    g_object_unref(every);
    // The search field drives the trigger filter directly, and SYNC_CREATE copies the field's
    // present text at once instead of waiting for the first keystroke.
    g_object_bind_property(p->entry_search, "text", p->by_trigger, "search", G_BINDING_SYNC_CREATE);

    const char* databases[] = {"General", CORVANE_PROVIDERS_CONTRACTS_SERVER_VENDORS_ARRAY_SUPPORT[0]};
    auto db_model = corvane::adopt(string_list(databases, G_N_ELEMENTS(databases)));
    adw_combo_row_set_model(p->combo_database, db_model.get());
    auto category_model = corvane::adopt(string_list(CORVANE_INTERFACE_INTELLI_SENSE_SNIPPET_SETTING_CATEGORIES,
                                                     G_N_ELEMENTS(CORVANE_INTERFACE_INTELLI_SENSE_SNIPPET_SETTING_CATEGORIES)));
    adw_combo_row_set_model(p->combo_category, category_model.get());
    // The blank entries are selected before the handlers below are connected. Until the user picks
    // something, the two filters have no search text and let each snippet through.
    adw_combo_row_set_selected(p->combo_database, 0);
    adw_combo_row_set_selected(p->combo_category, 0);
    g_signal_connect(p->combo_database, "notify::selected-item", G_CALLBACK(+[](AdwComboRow* combo, GParamSpec*, gpointer d) {
        follow_combo(combo, priv(CORVANE_INTERFACE_PANES_SNIPPET_PANE(d))->by_database);
    }), self);
    g_signal_connect(p->combo_category, "notify::selected-item", G_CALLBACK(+[](AdwComboRow* combo, GParamSpec*, gpointer d) {
        follow_combo(combo, priv(CORVANE_INTERFACE_PANES_SNIPPET_PANE(d))->by_category);
    }), self);
}

GtkWidget* corvane_interface_panes_snippet_pane_new(void) {
    return GTK_WIDGET(g_object_new(CORVANE_INTERFACE_PANES_TYPE_SNIPPET_PANE, nullptr));
}

// The items already present are reported as one insertion at position 0, so five snippets make the
// watcher visit 0 to 4. Later additions arrive through items-changed, and that connection ends
// with the pane.
void corvane_interface_panes_snippet_pane_initialize(CorvaneInterfacePanesSnippetPane* self, GListModel* snippets) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(snippets != NULL);
    gtk_filter_list_model_set_model(priv(self)->filter_model, snippets);
    watch_snippets(snippets, 0, 0, g_list_model_get_n_items(snippets), self);
    g_signal_connect_object(snippets, "items-changed", G_CALLBACK(watch_snippets), self, GConnectFlags(0));
}
