/*
 * Calls a page back whenever the carousel around it settles on that page. The page carries a
 * Follow record as object data; each change of its parent looks up the carousel again and moves
 * the "page-changed" connection there, and the record's destroy function drops the connection.
 */
#include "Interface/Assistants/page_shown.hpp"

#include <adwaita.h>

namespace corvane::ui::assistant {

namespace {

struct Follow {
    void (*shown)(GtkWidget* page);
    GtkWidget* carousel = nullptr;  // borrowed: the page's ancestor while connected
    gulong handler = 0;
};

constexpr const char* kFollow = "corvane-when-shown";

// The signal reports whichever page the carousel came to, so the index is resolved and compared
// with this page.
void page_changed(AdwCarousel* carousel, guint index, GtkWidget* page) {
    auto* follow = static_cast<Follow*>(g_object_get_data(G_OBJECT(page), kFollow));
    if (follow && adw_carousel_get_nth_page(carousel, index) == page) follow->shown(page);
}

// Both fields are cleared, so a second call does nothing.
void disconnect(Follow* follow) {
    if (follow->carousel && follow->handler) g_signal_handler_disconnect(follow->carousel, follow->handler);
    follow->carousel = nullptr;
    follow->handler = 0;
}

void parent_changed(GtkWidget* page, GParamSpec*, gpointer) {
    auto* follow = static_cast<Follow*>(g_object_get_data(G_OBJECT(page), kFollow));
    if (!follow) return;
    GtkWidget* carousel = gtk_widget_get_ancestor(page, ADW_TYPE_CAROUSEL);
    // Still in the same carousel: connecting again would call the page twice per show.
    if (carousel == follow->carousel) return;
    disconnect(follow);
    // Taken out of the carousel, the page stays unconnected until it gets a parent again.
    if (!carousel) return;
    follow->carousel = carousel;
    follow->handler = g_signal_connect(carousel, "page-changed", G_CALLBACK(page_changed), page);
}

void forget(gpointer data) {
    auto* follow = static_cast<Follow*>(data);
    disconnect(follow);
    delete follow;
}

}  // namespace

void when_shown(GtkWidget* page, void (*shown)(GtkWidget* page)) {
    auto* follow = new Follow{shown};
    g_object_set_data_full(G_OBJECT(page), kFollow, follow, forget);
    g_signal_connect(page, "notify::parent", G_CALLBACK(parent_changed), nullptr);
}

}  // namespace corvane::ui::assistant
