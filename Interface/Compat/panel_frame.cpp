#include "Interface/Compat/panel_frame.hpp"

#include <adwaita.h>
#include <algorithm>
#include <vector>
#include "Common/ref.hpp"

namespace {

// The tab view a frame shows its pages in (inside the frame; libpanel does not expose it).
AdwTabView* tab_view_of(PanelFrame* frame) {
    std::vector<GtkWidget*> pending{GTK_WIDGET(frame)};
    while (!pending.empty()) {
        GtkWidget* w = pending.back();
        pending.pop_back();
        if (ADW_IS_TAB_VIEW(w)) return ADW_TAB_VIEW(w);
        for (GtkWidget* c = gtk_widget_get_first_child(w); c; c = gtk_widget_get_next_sibling(c)) pending.push_back(c);
    }
    return nullptr;
}

// The tab view's keys that are also the keys of text: moving to the start or the end of a text,
// and selecting up to there.
constexpr auto kTextKeys = AdwTabViewShortcuts(ADW_TAB_VIEW_SHORTCUT_CONTROL_HOME | ADW_TAB_VIEW_SHORTCUT_CONTROL_END |
                                               ADW_TAB_VIEW_SHORTCUT_CONTROL_SHIFT_HOME |
                                               ADW_TAB_VIEW_SHORTCUT_CONTROL_SHIFT_END);

// ---- the question before a page closes ------------------------------------------------------------
// libpanel answers a tab view's "close-page" in a handler of its own, connected when the frame is
// made, which asks about unsaved changes and closes. An emission hook runs before every handler:
// when the frame's question holds the close, libpanel's handler is blocked for that emission and
// ours ends it; the answer closes the page again, libpanel's way, or keeps it.

constexpr const char* kCloseAskKey = "corvane-compat-close-ask";
constexpr const char* kClosePassKey = "corvane-compat-close-pass";

struct CloseAsk {
    PanelFrame* frame = nullptr;  // owns this (as object data of its tab view)
    CorvaneInterfaceCompatCloseAskFunc ask = nullptr;
    gpointer data = nullptr;
    gulong library = 0;  // libpanel's handler
    gulong own = 0;
    bool held = false;   // the emission under way is held
};

gboolean close_emission_hook(GSignalInvocationHint*, guint n_values, const GValue* values, gpointer) {
    if (n_values < 2) return TRUE;
    auto* view = static_cast<GObject*>(g_value_get_object(&values[0]));
    auto* ask = view ? static_cast<CloseAsk*>(g_object_get_data(view, kCloseAskKey)) : nullptr;
    auto* page = ADW_TAB_PAGE(g_value_get_object(&values[1]));
    if (!ask || !page || !ask->library) return TRUE;
    GtkWidget* child = adw_tab_page_get_child(page);
    if (!PANEL_IS_WIDGET(child)) return TRUE;
    if (g_object_get_data(G_OBJECT(child), kClosePassKey)) {
        g_object_set_data(G_OBJECT(child), kClosePassKey, nullptr);
        return TRUE;
    }
    if (!ask->ask(ask->frame, PANEL_WIDGET(child), ask->data)) return TRUE;
    ask->held = true;
    g_signal_handler_block(view, ask->library);
    return TRUE;
}

gboolean held_close_handler(AdwTabView* view, AdwTabPage*, CloseAsk* ask) {
    if (!ask->held) return GDK_EVENT_PROPAGATE;
    ask->held = false;
    g_signal_handler_unblock(view, ask->library);
    return GDK_EVENT_STOP;
}

void drop_text_keys(AdwTabView* view) {
    if (adw_tab_view_get_shortcuts(view) & kTextKeys) adw_tab_view_remove_shortcuts(view, kTextKeys);
}

}  // namespace

void corvane_interface_compat_tab_view_leave_text_keys(AdwTabView* view) {
    g_return_if_fail(ADW_IS_TAB_VIEW(view));
    drop_text_keys(view);
    // libpanel gives a frame's tab view its keys again as the focus comes and goes.
    g_signal_connect(view, "notify::shortcuts", G_CALLBACK(+[](AdwTabView* v, GParamSpec*, gpointer) { drop_text_keys(v); }), nullptr);
}

void corvane_interface_compat_panel_frame_leave_text_keys(PanelFrame* frame) {
    g_return_if_fail(PANEL_IS_FRAME(frame));
    if (AdwTabView* view = tab_view_of(frame)) corvane_interface_compat_tab_view_leave_text_keys(view);
}

#if PANEL_CHECK_VERSION(1, 2, 0)

void corvane_interface_compat_panel_widget_set_tooltip(PanelWidget* widget, const char* tooltip) {
    g_return_if_fail(PANEL_IS_WIDGET(widget));
    panel_widget_set_tooltip(widget, tooltip);
}
const char* corvane_interface_compat_panel_widget_get_tooltip(PanelWidget* widget) {
    g_return_val_if_fail(PANEL_IS_WIDGET(widget), nullptr);
    return panel_widget_get_tooltip(widget);
}

gboolean corvane_interface_compat_panel_frame_get_child_pinned(PanelFrame* frame, PanelWidget* widget) {
    g_return_val_if_fail(PANEL_IS_FRAME(frame), FALSE);
    g_return_val_if_fail(PANEL_IS_WIDGET(widget), FALSE);
    return panel_frame_get_child_pinned(frame, widget);
}
void corvane_interface_compat_panel_frame_set_child_pinned(PanelFrame* frame, PanelWidget* widget, gboolean pinned) {
    g_return_if_fail(PANEL_IS_FRAME(frame));
    g_return_if_fail(PANEL_IS_WIDGET(widget));
    panel_frame_set_child_pinned(frame, widget, pinned);
}
gulong corvane_interface_compat_panel_frame_connect_page_closed(PanelFrame* frame,
                                                                CorvaneInterfaceCompatPageClosedFunc callback,
                                                                gpointer user_data) {
    g_return_val_if_fail(PANEL_IS_FRAME(frame), 0);
    g_return_val_if_fail(callback != NULL, 0);
    return g_signal_connect(frame, "page-closed", G_CALLBACK(callback), user_data);
}
void corvane_interface_compat_panel_frame_disconnect_page_closed(PanelFrame* frame, gulong handler_id) {
    g_return_if_fail(PANEL_IS_FRAME(frame));
    if (handler_id) g_signal_handler_disconnect(frame, handler_id);
}

#else

namespace {

AdwTabPage* tab_page_of(PanelFrame* frame, PanelWidget* widget) {
    AdwTabView* view = tab_view_of(frame);
    if (!view || gtk_widget_get_ancestor(GTK_WIDGET(widget), PANEL_TYPE_FRAME) != GTK_WIDGET(frame)) return nullptr;
    return adw_tab_view_get_page(view, GTK_WIDGET(widget));
}

constexpr const char* kTooltipKey = "corvane-compat-tooltip";
constexpr const char* kTooltipIdleKey = "corvane-compat-tooltip-idle";

// Gives the tab that shows `widget` now the widget's tooltip.
void apply_tooltip(PanelWidget* widget) {
    auto* frame = gtk_widget_get_ancestor(GTK_WIDGET(widget), PANEL_TYPE_FRAME);
    AdwTabPage* page = frame ? tab_page_of(PANEL_FRAME(frame), widget) : nullptr;
    if (page) adw_tab_page_set_tooltip(page, static_cast<const char*>(g_object_get_data(G_OBJECT(widget), kTooltipKey)));
}

// A widget placed in a frame gets its tab there once the frame has made it.
void tooltip_moved(PanelWidget* widget) {
    if (g_object_get_data(G_OBJECT(widget), kTooltipIdleKey)) return;
    guint id = g_idle_add_full(G_PRIORITY_HIGH_IDLE, [](gpointer data) {
        auto* w = PANEL_WIDGET(data);
        g_object_set_data(G_OBJECT(w), kTooltipIdleKey, nullptr);
        apply_tooltip(w);
        return G_SOURCE_REMOVE;
    }, g_object_ref(widget), g_object_unref);
    g_object_set_data(G_OBJECT(widget), kTooltipIdleKey, GUINT_TO_POINTER(id));
}

constexpr const char* kWatchKey = "corvane-compat-page-closed";

// Follows the pages list of one frame. A page that leaves the list is looked at once the main loop
// is idle again: by then a page moved to another frame sits in that frame, a closed one in none.
struct Watch {
    struct Handler { gulong id; CorvaneInterfaceCompatPageClosedFunc fn; gpointer data; };
    PanelFrame* frame = nullptr;                    // owns the watch
    corvane::Ref<GtkSelectionModel> pages;
    gulong changed_id = 0;
    std::vector<GWeakRef*> present;                 // the pages at the last change
    std::vector<corvane::Ref<PanelWidget>> left;   // pages gone since, until the idle check
    std::vector<Handler> handlers;
    gulong next_id = 1;
    guint idle = 0;

    ~Watch() {
        if (idle) g_source_remove(idle);
        if (pages && changed_id) g_signal_handler_disconnect(pages.get(), changed_id);
        clear_present();
    }
    void clear_present() {
        for (GWeakRef* r : present) { g_weak_ref_clear(r); g_free(r); }
        present.clear();
    }
    void snapshot() {
        clear_present();
        guint n = panel_frame_get_n_pages(frame);
        for (guint i = 0; i < n; i++) {
            PanelWidget* w = panel_frame_get_page(frame, i);
            if (!w) continue;
            auto* r = g_new0(GWeakRef, 1);
            g_weak_ref_init(r, w);
            present.push_back(r);
        }
    }
    void changed() {
        std::vector<PanelWidget*> now;
        guint n = panel_frame_get_n_pages(frame);
        for (guint i = 0; i < n; i++) now.push_back(panel_frame_get_page(frame, i));
        for (GWeakRef* r : present) {
            auto* w = static_cast<PanelWidget*>(g_weak_ref_get(r));
            if (!w) continue;
            if (std::find(now.begin(), now.end(), w) == now.end()) left.push_back(corvane::adopt(w));
            else g_object_unref(w);
        }
        snapshot();
        if (!left.empty() && !idle)
            idle = g_idle_add_full(G_PRIORITY_HIGH_IDLE, [](gpointer d) {
                auto* self = static_cast<Watch*>(d);
                self->idle = 0;
                self->report();
                return G_SOURCE_REMOVE;
            }, this, nullptr);
    }
    void report() {
        auto gone = std::move(left);
        left.clear();
        auto keep = corvane::retain(frame);  // a handler may drop the last other reference
        for (auto& w : gone) {
            if (gtk_widget_get_ancestor(GTK_WIDGET(w.get()), PANEL_TYPE_FRAME)) continue;  // moved, not closed
            auto copy = handlers;  // a handler may disconnect
            for (auto& h : copy) h.fn(frame, w.get(), h.data);
        }
    }
};

Watch* watch_of(PanelFrame* frame, bool create) {
    auto* w = static_cast<Watch*>(g_object_get_data(G_OBJECT(frame), kWatchKey));
    if (w || !create) return w;
    w = new Watch();
    w->frame = frame;
    w->pages = corvane::adopt(panel_frame_get_pages(frame));
    w->snapshot();
    w->changed_id = g_signal_connect_swapped(w->pages.get(), "items-changed", G_CALLBACK(+[](Watch* self) {
        self->changed();
    }), w);
    g_object_set_data_full(G_OBJECT(frame), kWatchKey, w, [](gpointer d) { delete static_cast<Watch*>(d); });
    return w;
}

}  // namespace

void corvane_interface_compat_panel_widget_set_tooltip(PanelWidget* widget, const char* tooltip) {
    g_return_if_fail(PANEL_IS_WIDGET(widget));
    if (!g_object_get_data(G_OBJECT(widget), kTooltipKey))
        g_signal_connect(widget, "notify::parent", G_CALLBACK(+[](PanelWidget* w, GParamSpec*, gpointer) { tooltip_moved(w); }), nullptr);
    g_object_set_data_full(G_OBJECT(widget), kTooltipKey, g_strdup(tooltip ? tooltip : ""), g_free);
    apply_tooltip(widget);
}

const char* corvane_interface_compat_panel_widget_get_tooltip(PanelWidget* widget) {
    g_return_val_if_fail(PANEL_IS_WIDGET(widget), nullptr);
    return static_cast<const char*>(g_object_get_data(G_OBJECT(widget), kTooltipKey));
}

gboolean corvane_interface_compat_panel_frame_get_child_pinned(PanelFrame* frame, PanelWidget* widget) {
    g_return_val_if_fail(PANEL_IS_FRAME(frame), FALSE);
    g_return_val_if_fail(PANEL_IS_WIDGET(widget), FALSE);
    AdwTabPage* page = tab_page_of(frame, widget);
    return page ? adw_tab_page_get_pinned(page) : FALSE;
}

void corvane_interface_compat_panel_frame_set_child_pinned(PanelFrame* frame, PanelWidget* widget, gboolean pinned) {
    g_return_if_fail(PANEL_IS_FRAME(frame));
    g_return_if_fail(PANEL_IS_WIDGET(widget));
    AdwTabPage* page = tab_page_of(frame, widget);
    if (page) adw_tab_view_set_page_pinned(tab_view_of(frame), page, pinned);
}

gulong corvane_interface_compat_panel_frame_connect_page_closed(PanelFrame* frame,
                                                                CorvaneInterfaceCompatPageClosedFunc callback,
                                                                gpointer user_data) {
    g_return_val_if_fail(PANEL_IS_FRAME(frame), 0);
    g_return_val_if_fail(callback != NULL, 0);
    Watch* w = watch_of(frame, true);
    gulong id = w->next_id++;
    w->handlers.push_back({id, callback, user_data});
    return id;
}

void corvane_interface_compat_panel_frame_disconnect_page_closed(PanelFrame* frame, gulong handler_id) {
    g_return_if_fail(PANEL_IS_FRAME(frame));
    Watch* w = watch_of(frame, false);
    if (!w) return;
    std::erase_if(w->handlers, [handler_id](const Watch::Handler& h) { return h.id == handler_id; });
}

#endif

void corvane_interface_compat_panel_frame_set_close_ask(PanelFrame* frame, CorvaneInterfaceCompatCloseAskFunc ask,
                                                        gpointer user_data) {
    g_return_if_fail(PANEL_IS_FRAME(frame));
    g_return_if_fail(ask != NULL);
    AdwTabView* view = tab_view_of(frame);
    if (!view || g_object_get_data(G_OBJECT(view), kCloseAskKey)) return;
    static const guint signal = [] {
        guint id = g_signal_lookup("close-page", ADW_TYPE_TAB_VIEW);
        g_signal_add_emission_hook(id, 0, close_emission_hook, nullptr, nullptr);
        return id;
    }();
    auto* record = new CloseAsk{frame, ask, user_data};
    // The frame's own handler, the one there before ours.
    record->library = g_signal_handler_find(view, G_SIGNAL_MATCH_ID, signal, 0, nullptr, nullptr, nullptr);
    record->own = g_signal_connect(view, "close-page", G_CALLBACK(held_close_handler), record);
    g_object_set_data_full(G_OBJECT(view), kCloseAskKey, record, [](gpointer d) { delete static_cast<CloseAsk*>(d); });
}

void corvane_interface_compat_panel_frame_resume_close(PanelFrame* frame, PanelWidget* widget, gboolean go_on) {
    g_return_if_fail(PANEL_IS_FRAME(frame));
    g_return_if_fail(PANEL_IS_WIDGET(widget));
    AdwTabView* view = tab_view_of(frame);
    AdwTabPage* page = view ? adw_tab_view_get_page(view, GTK_WIDGET(widget)) : nullptr;
    if (!page) return;  // gone meanwhile
    auto keep = corvane::retain(widget);
    adw_tab_view_close_page_finish(view, page, FALSE);
    if (!go_on) return;
    g_object_set_data(G_OBJECT(widget), kClosePassKey, GINT_TO_POINTER(1));
    adw_tab_view_close_page(view, page);
    g_object_set_data(G_OBJECT(widget), kClosePassKey, nullptr);
}
