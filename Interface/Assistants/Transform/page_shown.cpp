/*
 * Keeps one small record on a page widget that ties it to the carousel it sits in, and calls the
 * page's callback when that carousel arrives at it. A change of parent moves the connection along
 * with the page. Separately, the options and connections are flattened into one text, so that a
 * page can detect a change with a plain string comparison.
 */
#include "Interface/Assistants/Transform/page_shown.hpp"

#include <adwaita.h>
#include <map>

#include "Common/ref.hpp"

namespace corvane::ui::transform {

namespace {

struct Follow {
    void (*shown)(GtkWidget* page);
    GtkWidget* carousel = nullptr;  // borrowed: the page's ancestor while connected
    gulong handler = 0;
};

constexpr const char* kFollow = "corvane-when-shown";

void page_changed(AdwCarousel* carousel, guint index, GtkWidget* page) {
    auto* follow = static_cast<Follow*>(g_object_get_data(G_OBJECT(page), kFollow));
    if (follow && adw_carousel_get_nth_page(carousel, index) == page) follow->shown(page);
}

void disconnect(Follow* follow) {
    if (follow->carousel && follow->handler) g_signal_handler_disconnect(follow->carousel, follow->handler);
    follow->carousel = nullptr;
    follow->handler = 0;
}

void parent_changed(GtkWidget* page, GParamSpec*, gpointer) {
    auto* follow = static_cast<Follow*>(g_object_get_data(G_OBJECT(page), kFollow));
    if (!follow) return;
    GtkWidget* carousel = gtk_widget_get_ancestor(page, ADW_TYPE_CAROUSEL);
    // A new parent inside the same carousel keeps the handler; connecting again would call `shown`
    // twice per arrival.
    if (carousel == follow->carousel) return;
    disconnect(follow);
    if (!carousel) return;
    follow->carousel = carousel;
    follow->handler = g_signal_connect(carousel, "page-changed", G_CALLBACK(page_changed), page);
}

void forget(gpointer data) {
    auto* follow = static_cast<Follow*>(data);
    // The handler carries the bare page pointer, so it has to go before the page does.
    disconnect(follow);
    delete follow;
}

}  // namespace

void when_shown(GtkWidget* page, void (*shown)(GtkWidget* page)) {
    auto* follow = new Follow{shown};
    g_object_set_data_full(G_OBJECT(page), kFollow, follow, forget);
    // The carousel is looked up only when the parent changes, so the page must not have its parent
    // yet.
    g_signal_connect(page, "notify::parent", G_CALLBACK(parent_changed), nullptr);
}

std::string choices_of(CorvaneInterfaceAssistantsTransformTransformAssistant* assistant, const char* prefix) {
    if (!assistant) return "";
    GeeHashMap* options = corvane_interface_assistants_assistant_get_options(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(assistant));
    // The hash map promises no order; sorting makes equal choices give equal text.
    std::map<std::string, std::string> sorted;
    GeeMapIterator* it = gee_abstract_map_map_iterator(GEE_ABSTRACT_MAP(options));
    while (gee_map_iterator_next(it)) {
        CString key(static_cast<gchar*>(gee_map_iterator_get_key(it)));
        CString value(static_cast<gchar*>(gee_map_iterator_get_value(it)));
        if (!key || (prefix && !g_str_has_prefix(key.get(), prefix))) continue;
        sorted[key.get()] = value ? value.get() : "";
    }
    g_object_unref(it);
    std::string out;
    for (const auto& [key, value] : sorted) out += key + '\x1f' + value + '\x1e';
    // The connections enter by address: two live objects differ here even with equal settings.
    CString connections(g_strdup_printf("%p %p", static_cast<void*>(corvane_interface_assistants_transform_transform_assistant_get_server_source(assistant)),
                                        static_cast<void*>(corvane_interface_assistants_transform_transform_assistant_get_server_target(assistant))));
    return out + connections.get();
}

}  // namespace corvane::ui::transform
