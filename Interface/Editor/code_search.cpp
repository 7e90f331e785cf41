/*
 * Builds the search and replace bar of a code editor and connects its widgets to the shared search
 * functions. The bar owns a search context on the editor's buffer and only watches the editor.
 * Button clicks, key presses and public calls that search or replace first go through
 * search_widgets, which bundles the current widgets or yields an empty bundle once the editor or
 * context is gone, and then nothing happens. The options popover edits the context's settings
 * directly. An instance has to come from the construct or new function, since the child widgets
 * are created there and not in init.
 */
#include "Interface/Editor/code_search.hpp"

#include <glib/gi18n-lib.h>
#include <utility>
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Interface/Editor/search_flow.hpp"

using corvane::adopt;
using corvane::Ref;
using corvane::editor::SearchWidgets;

struct CorvaneInterfaceEditorCodeSearchPrivate {
    // Watched, not held: cleared when the editor goes away.
    CorvaneInterfaceEditorCodeView* editor = nullptr;
    // Created in build and released in dispose. It also holds the search settings, which
    // show_options gets back from it.
    Ref<GtkSourceSearchContext> search;
    // From here to replace_box the pointers are borrowed: the widgets belong to the bar's widget
    // tree.
    GtkWidget* button_mode = nullptr;
    GtkEntry* entry_search = nullptr;
    GtkEntry* entry_replace = nullptr;
    GtkWidget* button_next = nullptr;
    GtkWidget* button_previous = nullptr;
    GtkWidget* button_replace = nullptr;
    GtkWidget* button_replace_all = nullptr;
    GtkWidget* replace_box = nullptr;
    // The options popover, parented to the bar itself so that the bar can place it.
    GtkWidget* popover = nullptr;
    // The entry to focus once the bar is in a window (a bar is built before it is placed).
    GtkWidget* pending_focus = nullptr;
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceEditorCodeSearch, corvane_interface_editor_code_search, GTK_TYPE_BOX)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceEditorCodeSearch, corvane_interface_editor_code_search)

namespace {

using Self = CorvaneInterfaceEditorCodeSearch;

// The bundle is put together anew for each action, so it never carries an editor that has since
// gone away. Callers test it before use; the early return gives them one with no widgets set.
SearchWidgets search_widgets(Self* self) {
    auto* p = priv(self);
    SearchWidgets w;
    if (!p->editor || !p->editor->editor || !p->editor->buffer || !p->search) return w;
    w.view = p->editor->editor;
    w.buffer = GTK_TEXT_BUFFER(p->editor->buffer);
    w.context = p->search.get();
    w.entry_search = p->entry_search;
    w.entry_replace = p->entry_replace;
    w.button_previous = p->button_previous;
    w.button_next = p->button_next;
    w.button_replace = p->button_replace;
    w.button_replace_all = p->button_replace_all;
    return w;
}

GtkWidget* tight_button(const char* icon, const char* tooltip) {
    GtkWidget* button = gtk_button_new_from_icon_name(icon);
    gtk_widget_add_css_class(button, "tight-button");
    if (tooltip) gtk_widget_set_tooltip_text(button, tooltip);
    return button;
}

// A vertical box gives its child only its natural height, so the mode and close buttons stay level
// with the search row when the replace row appears below it.
GtkWidget* column(GtkWidget* first) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 5);
    gtk_box_append(GTK_BOX(box), first);
    return box;
}

// The popover was attached with gtk_widget_set_parent, so no container removes it and it has to be
// unparented by hand. Clearing the pointer makes a second call harmless and stops size_allocate
// from using it.
void drop_popover(Self* self) {
    auto* p = priv(self);
    if (!p->popover) return;
    gtk_widget_unparent(p->popover);
    p->popover = nullptr;
}

void point_popover_at_entry(Self* self) {
    auto* p = priv(self);
    graphene_rect_t bounds;
    // The rectangle must be in the bar's coordinates because the bar is the popover's parent. If
    // the bounds cannot be computed, the popover keeps pointing where it did.
    if (!gtk_widget_compute_bounds(GTK_WIDGET(p->entry_search), GTK_WIDGET(self), &bounds)) return;
    GdkRectangle rect = {int(bounds.origin.x), int(bounds.origin.y), int(bounds.size.width), int(bounds.size.height)};
    gtk_popover_set_pointing_to(GTK_POPOVER(p->popover), &rect);
}

void show_options(Self* self) {
    auto* p = priv(self);
    if (!p->search) return;
    // A popover closed by autohide is merely hidden and still a child of the bar, so the previous
    // one is removed before a new one is made.
    drop_popover(self);
    GtkSourceSearchSettings* settings = gtk_source_search_context_get_settings(p->search.get());
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 5);
    struct Option { const char* label; const char* property; };
    // N_ only marks the labels for translation, as a static table needs; the lookup happens with
    // _() in the loop. The underscore in each label sets its mnemonic key.
    const Option options[] = {{N_("_Match case"), "case-sensitive"},
                              {N_("Match _entire word only"), "at-word-boundaries"},
                              {N_("Rege_x expression"), "regex-enabled"},
                              {N_("Wrap around"), "wrap-around"}};
    for (const auto& option : options) {
        GtkWidget* check = gtk_check_button_new_with_mnemonic(_(option.label));
        gtk_widget_set_focusable(check, TRUE);
        // SYNC_CREATE sets the check button from the current setting, and the two-way binding then
        // applies a click to the live search context at once. No apply step exists.
        g_object_bind_property(settings, option.property, check, "active",
                               GBindingFlags(G_BINDING_SYNC_CREATE | G_BINDING_BIDIRECTIONAL));
        gtk_box_append(GTK_BOX(box), check);
    }
    GtkWidget* popover = gtk_popover_new();
    gtk_popover_set_autohide(GTK_POPOVER(popover), TRUE);
    gtk_popover_set_position(GTK_POPOVER(popover), GTK_POS_BOTTOM);
    gtk_popover_set_child(GTK_POPOVER(popover), box);
    gtk_widget_set_parent(popover, GTK_WIDGET(self));
    p->popover = popover;
    // Needs p->popover to be set, and comes before the popup so that it opens at the search entry.
    point_popover_at_entry(self);
    gtk_popover_popup(GTK_POPOVER(popover));
}

void toggle_mode(Self* self) {
    auto* p = priv(self);
    // Reads the box's own visibility flag, not a stored mode, so it stays right after
    // update_layout has changed the layout.
    bool shown = !gtk_widget_get_visible(p->replace_box);
    gtk_widget_set_visible(p->replace_box, shown);
    gtk_button_set_icon_name(GTK_BUTTON(p->button_mode),
                             shown ? "media-playback-stop-symbolic" : "media-playback-start-symbolic");
}

void close_bar(Self* self) {
    // The matches would otherwise stay highlighted in the editor with no bar in sight. The bar is
    // hidden and not destroyed, so its texts and options are still there when it is shown again.
    corvane_interface_editor_code_search_highlight_none(self);
    gtk_widget_set_visible(GTK_WIDGET(self), FALSE);
}

// Runs once per bar, from construct. The order matters: the context first, then the widgets, then
// the handlers that use both, and the layout last.
void build(Self* self, CorvaneInterfaceEditorCodeView* code_view, bool replace_mode) {
    auto* p = priv(self);
    gtk_orientable_set_orientation(GTK_ORIENTABLE(self), GTK_ORIENTATION_HORIZONTAL);
    p->editor = code_view;
    // GObject sets p->editor to null when the editor is disposed of. It remembers the address of
    // this field, which is why dispose has to unregister it.
    g_object_add_weak_pointer(G_OBJECT(code_view), reinterpret_cast<gpointer*>(&p->editor));

    // The local reference ends with this function; the search context keeps its own.
    auto settings = adopt(gtk_source_search_settings_new());
    gtk_source_search_settings_set_wrap_around(settings.get(), TRUE);
    gtk_source_search_settings_set_regex_enabled(settings.get(), FALSE);
    gtk_source_search_settings_set_case_sensitive(settings.get(), FALSE);
    gtk_source_search_settings_set_at_word_boundaries(settings.get(), FALSE);
    p->search = adopt(gtk_source_search_context_new(code_view->buffer, settings.get()));

    p->button_mode = tight_button("media-playback-start-symbolic",
                                  replace_mode ? _("Toggle search mode") : _("Toggle replace mode"));
    gtk_widget_set_name(p->button_mode, "button_mode");

    p->entry_search = GTK_ENTRY(gtk_entry_new());
    gtk_widget_set_name(GTK_WIDGET(p->entry_search), "entry_search");
    gtk_widget_add_css_class(GTK_WIDGET(p->entry_search), "tight-entry");
    // Typed or pasted text beyond 4096 characters is cut off.
    gtk_entry_set_max_length(p->entry_search, 4096);
    gtk_editable_set_width_chars(GTK_EDITABLE(p->entry_search), 33);
    gtk_entry_set_icon_from_icon_name(p->entry_search, GTK_ENTRY_ICON_PRIMARY, "edit-find-symbolic");
    gtk_entry_set_icon_from_icon_name(p->entry_search, GTK_ENTRY_ICON_SECONDARY, "applications-system-symbolic");
    gtk_entry_set_icon_tooltip_text(p->entry_search, GTK_ENTRY_ICON_SECONDARY, _("Search options, default: wrap around"));
    gtk_entry_set_placeholder_text(p->entry_search, _("Search normal | regex expression"));
    gtk_widget_set_tooltip_text(GTK_WIDGET(p->entry_search),
                                _("Search normal | regex expression\n\nNormal: keyword\nExtension: \\n, \\r, \\t\nRegex: (\\w+)"));

    p->button_previous = tight_button("go-up-symbolic", _("Previous match"));
    gtk_widget_set_name(p->button_previous, "button_previous");
    // There is no match to go back to before the first search.
    gtk_widget_set_sensitive(p->button_previous, FALSE);
    p->button_next = tight_button("go-down-symbolic", _("Next match"));
    gtk_widget_set_name(p->button_next, "button_next");

    p->entry_replace = GTK_ENTRY(gtk_entry_new());
    gtk_widget_set_name(GTK_WIDGET(p->entry_replace), "entry_replace");
    gtk_widget_add_css_class(GTK_WIDGET(p->entry_replace), "tight-entry");
    gtk_entry_set_icon_from_icon_name(p->entry_replace, GTK_ENTRY_ICON_PRIMARY, "document-edit-symbolic");
    gtk_entry_set_max_length(p->entry_replace, 4096);
    gtk_editable_set_width_chars(GTK_EDITABLE(p->entry_replace), 33);
    gtk_entry_set_placeholder_text(p->entry_replace, _("Replace with text"));

    p->button_replace = tight_button("zoom-original-symbolic", _("Replace"));
    gtk_widget_set_name(p->button_replace, "button_replace");
    p->button_replace_all = tight_button("view-sort-ascending", _("Replace all"));
    gtk_widget_set_name(p->button_replace_all, "button_replace_all");
    GtkWidget* button_close = tight_button("window-close-symbolic", _("Close"));
    gtk_widget_set_name(button_close, "button_close");

    GtkWidget* search_row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
    gtk_box_append(GTK_BOX(search_row), GTK_WIDGET(p->entry_search));
    gtk_box_append(GTK_BOX(search_row), p->button_previous);
    gtk_box_append(GTK_BOX(search_row), p->button_next);
    // The replace entry and its buttons share one box, so that showing or hiding the replace mode
    // is a single visibility change.
    p->replace_box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
    gtk_widget_set_name(p->replace_box, "replace_box");
    gtk_box_append(GTK_BOX(p->replace_box), GTK_WIDGET(p->entry_replace));
    gtk_box_append(GTK_BOX(p->replace_box), p->button_replace);
    gtk_box_append(GTK_BOX(p->replace_box), p->button_replace_all);
    GtkWidget* rows = column(search_row);
    gtk_box_append(GTK_BOX(rows), p->replace_box);
    gtk_box_append(GTK_BOX(self), column(p->button_mode));
    gtk_box_append(GTK_BOX(self), rows);
    gtk_box_append(GTK_BOX(self), column(button_close));

    using corvane::on;
    on(p->button_mode, "clicked", [self](GtkButton*) { toggle_mode(self); });
    on(p->entry_search, "icon-press", [self](GtkEntry*, GtkEntryIconPosition position) {
        // Only the options icon reacts; the magnifier at the start of the entry is decoration.
        if (position == GTK_ENTRY_ICON_SECONDARY) show_options(self);
    });
    on(p->entry_search, "changed", [self](GtkEditable*) {
        if (auto w = search_widgets(self)) corvane::editor::search_text_changed(w);
    });
    GtkEventController* search_keys = gtk_event_controller_key_new();
    // In the capture phase the bar sees a key before the text widget inside the entry does. In the
    // later bubble phase that widget might already have consumed it.
    gtk_event_controller_set_propagation_phase(search_keys, GTK_PHASE_CAPTURE);
    on(search_keys, "key-pressed", [self](GtkEventControllerKey*, guint keyval, guint, GdkModifierType state) -> gboolean {
        auto w = search_widgets(self);
        // TRUE stops the key here, while FALSE lets the entry handle it as ordinary input. With no
        // editor the result is FALSE, so typing still works.
        return w && corvane::editor::search_entry_key(w, keyval, state);
    });
    gtk_widget_add_controller(GTK_WIDGET(p->entry_search), search_keys);
    on(p->button_next, "clicked", [self](GtkButton*) { corvane_interface_editor_code_search_search_next(self); });
    on(p->button_previous, "clicked", [self](GtkButton*) { corvane_interface_editor_code_search_search_previous(self); });
    // Enter in the replace entry and the Replace button lead to the same function.
    on(p->entry_replace, "activate", [self](GtkEntry*) {
        if (auto w = search_widgets(self)) corvane::editor::replace(w);
    });
    GtkEventController* replace_keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(replace_keys, GTK_PHASE_CAPTURE);
    on(replace_keys, "key-pressed", [self](GtkEventControllerKey*, guint keyval, guint, GdkModifierType state) -> gboolean {
        auto w = search_widgets(self);
        return w && corvane::editor::replace_entry_key(w, keyval, state);
    });
    gtk_widget_add_controller(GTK_WIDGET(p->entry_replace), replace_keys);
    on(p->button_replace, "clicked", [self](GtkButton*) {
        if (auto w = search_widgets(self)) corvane::editor::replace(w);
    });
    on(p->button_replace_all, "clicked", [self](GtkButton*) {
        if (auto w = search_widgets(self)) corvane::editor::replace_all(w);
    });
    on(button_close, "clicked", [self](GtkButton*) { close_bar(self); });

    // Comes after all widgets exist, because it shows or hides the replace box and picks an entry.
    // The bar is not in a window yet, so the focus request is stored for map.
    corvane_interface_editor_code_search_update_layout(self, replace_mode);
    gtk_widget_set_sensitive(p->button_replace, FALSE);
    gtk_widget_set_sensitive(p->button_replace_all, FALSE);
}

// GTK leaves the placing of a popover to the widget it is parented to, so it has to be presented
// again on each allocation. The parent class goes first, because the popover points at the search
// entry, whose position is settled there.
void size_allocate(GtkWidget* widget, int width, int height, int baseline) {
    GTK_WIDGET_CLASS(corvane_interface_editor_code_search_parent_class)->size_allocate(widget, width, height, baseline);
    auto* self = CORVANE_INTERFACE_EDITOR_CODE_SEARCH(widget);
    if (priv(self)->popover) {
        point_popover_at_entry(self);
        gtk_popover_present(GTK_POPOVER(priv(self)->popover));
    }
}

// Carries out the focus request that update_layout had to postpone, after the parent class has
// mapped the children. The exchange clears it, so a later hide and show does not take the focus
// again.
void map(GtkWidget* widget) {
    GTK_WIDGET_CLASS(corvane_interface_editor_code_search_parent_class)->map(widget);
    auto* p = priv(CORVANE_INTERFACE_EDITOR_CODE_SEARCH(widget));
    if (GtkWidget* entry = std::exchange(p->pending_focus, nullptr)) gtk_widget_grab_focus(entry);
}

// GObject may run dispose more than once, so each step tolerates being repeated. The popover goes
// first, as a widget must not be finalized with a child still attached. With editor and search
// cleared, search_widgets returns an empty bundle and a late signal does nothing.
void dispose(GObject* obj) {
    auto* self = CORVANE_INTERFACE_EDITOR_CODE_SEARCH(obj);
    auto* p = priv(self);
    drop_popover(self);
    // An editor that outlives the bar would otherwise write null into the bar's freed memory when
    // it goes away.
    if (p->editor) g_object_remove_weak_pointer(G_OBJECT(p->editor), reinterpret_cast<gpointer*>(&p->editor));
    p->editor = nullptr;
    p->search.reset();
    G_OBJECT_CLASS(corvane_interface_editor_code_search_parent_class)->dispose(obj);
}

void finalize(GObject* obj) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_EDITOR_CODE_SEARCH(obj)));
    G_OBJECT_CLASS(corvane_interface_editor_code_search_parent_class)->finalize(obj);
}

}  // namespace

static void corvane_interface_editor_code_search_class_init(CorvaneInterfaceEditorCodeSearchClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    G_OBJECT_CLASS(klass)->finalize = finalize;
    GTK_WIDGET_CLASS(klass)->size_allocate = size_allocate;
    GTK_WIDGET_CLASS(klass)->map = map;
}

static void corvane_interface_editor_code_search_init(CorvaneInterfaceEditorCodeSearch* self) {
    corvane::priv_construct(priv(self));
}

// Takes the type as an argument so that a derived class can build itself through the same path.
// The editor is not a GObject property, so the widgets can only be built once g_object_new has
// returned.
CorvaneInterfaceEditorCodeSearch* corvane_interface_editor_code_search_construct(GType object_type,
                                                                                CorvaneInterfaceEditorCodeView* code_view,
                                                                                gboolean replace_mode) {
    g_return_val_if_fail(g_type_is_a(object_type, CORVANE_INTERFACE_EDITOR_TYPE_CODE_SEARCH), nullptr);
    g_return_val_if_fail(code_view != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_EDITOR_CODE_SEARCH(g_object_new(object_type, nullptr));
    build(self, code_view, replace_mode);
    return self;
}

CorvaneInterfaceEditorCodeSearch* corvane_interface_editor_code_search_new(CorvaneInterfaceEditorCodeView* code_view,
                                                                          gboolean replace_mode) {
    return corvane_interface_editor_code_search_construct(CORVANE_INTERFACE_EDITOR_TYPE_CODE_SEARCH, code_view, replace_mode);
}

void corvane_interface_editor_code_search_update_layout(CorvaneInterfaceEditorCodeSearch* self, gboolean replace_mode) {
    g_return_if_fail(self != NULL);
    auto* p = priv(self);
    // Visibility is set before the focus is moved, since a hidden entry cannot take it.
    gtk_widget_set_visible(p->replace_box, replace_mode);
    GtkWidget* entry = GTK_WIDGET(replace_mode ? p->entry_replace : p->entry_search);
    // A bar outside a window has no root and cannot hold the focus, so the entry is remembered
    // until map. For a placed bar this also cancels an older request.
    p->pending_focus = gtk_widget_get_root(GTK_WIDGET(self)) ? nullptr : entry;
    if (!p->pending_focus) gtk_widget_grab_focus(entry);
}

void corvane_interface_editor_code_search_set_search_string(CorvaneInterfaceEditorCodeSearch* self, const gchar* to_search) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(to_search != NULL);
    auto* p = priv(self);
    // Turns the highlight back on, which close_bar switches off.
    if (p->search) gtk_source_search_context_set_highlight(p->search.get(), TRUE);
    corvane::editor::set_entry_text(p->entry_search, to_search);
    // Done after the text is set, so both replace buttons end up insensitive whatever the entry's
    // changed handler did to them.
    gtk_widget_set_sensitive(p->button_replace, FALSE);
    gtk_widget_set_sensitive(p->button_replace_all, FALSE);
}

void corvane_interface_editor_code_search_highlight_none(CorvaneInterfaceEditorCodeSearch* self) {
    g_return_if_fail(self != NULL);
    // Only the highlighting stops; the search text, the options and the context stay as they are.
    if (auto& search = priv(self)->search) gtk_source_search_context_set_highlight(search.get(), FALSE);
}

gboolean corvane_interface_editor_code_search_search(CorvaneInterfaceEditorCodeSearch* self) {
    g_return_val_if_fail(self != NULL, FALSE);
    auto w = search_widgets(self);
    // FALSE also when the editor or the context is gone, so a caller cannot tell that case from a
    // search that returned FALSE.
    return w && corvane::editor::search(w);
}

void corvane_interface_editor_code_search_search_next(CorvaneInterfaceEditorCodeSearch* self) {
    g_return_if_fail(self != NULL);
    // The Next button calls this function too, so a click and a call from outside behave alike.
    if (auto w = search_widgets(self)) corvane::editor::search_next(w);
}

void corvane_interface_editor_code_search_search_previous(CorvaneInterfaceEditorCodeSearch* self) {
    g_return_if_fail(self != NULL);
    if (auto w = search_widgets(self)) corvane::editor::search_previous(w);
}
