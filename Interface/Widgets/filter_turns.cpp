#include "Interface/Widgets/filter_turns.hpp"

#include <gtk/gtk.h>
#include "Common/main_loop.hpp"

namespace corvane::widgets {

namespace {

constexpr const char* kWatch = "corvane-keep-filtering";

struct Watch {
    GtkFilterListModel* model;  // the watch is the model's and goes with it
    guint look = 0;             // the next look at how far the filtering went
    guint pending = 0;          // the items it had left to look at when last looked at
    ~Watch() { corvane::remove_source(look); }
};

gboolean look(gpointer data) {
    auto* watch = static_cast<Watch*>(data);
    const guint pending = gtk_filter_list_model_get_pending(watch->model);
    if (pending > 0 && pending != watch->pending) {
        watch->pending = pending;
        return G_SOURCE_CONTINUE;
    }
    watch->look = 0;
    if (pending > 0)
        if (GSource* turns = g_main_context_find_source_by_funcs_user_data(nullptr, &g_idle_funcs, watch->model))
            g_source_set_priority(turns, G_PRIORITY_DEFAULT);
    return G_SOURCE_REMOVE;
}

void pending_changed(GtkFilterListModel* model, GParamSpec*, Watch* watch) {
    if (watch->look || gtk_filter_list_model_get_pending(model) == 0) return;
    watch->pending = gtk_filter_list_model_get_pending(model);
    watch->look = g_timeout_add(corvane::kSliceWaitMs, look, watch);
}

}  // namespace

void keep_filtering(GtkFilterListModel* model) {
    g_return_if_fail(GTK_IS_FILTER_LIST_MODEL(model));
    if (g_object_get_data(G_OBJECT(model), kWatch)) return;
    auto* watch = new Watch{model};
    g_object_set_data_full(G_OBJECT(model), kWatch, watch, [](gpointer data) { delete static_cast<Watch*>(data); });
    g_signal_connect(model, "notify::pending", G_CALLBACK(pending_changed), watch);
    pending_changed(model, nullptr, watch);
}

}  // namespace corvane::widgets
