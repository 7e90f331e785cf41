// Finding and driving widgets in the widget tests.
#pragma once

#include <gtk/gtk.h>
#include <functional>
#include <string>
#include <vector>

namespace corvane::test {

// Depth-first search of `root` and its descendants.
inline GtkWidget* find_widget(GtkWidget* root, const std::function<bool(GtkWidget*)>& match) {
    if (!root) return nullptr;
    if (match(root)) return root;
    for (GtkWidget* c = gtk_widget_get_first_child(root); c; c = gtk_widget_get_next_sibling(c))
        if (GtkWidget* w = find_widget(c, match)) return w;
    return nullptr;
}

// The button whose label (mnemonic underscores included) is `label`.
inline GtkWidget* find_button(GtkWidget* root, const std::string& label) {
    return find_widget(root, [&](GtkWidget* w) {
        return GTK_IS_BUTTON(w) && gtk_button_get_label(GTK_BUTTON(w)) && label == gtk_button_get_label(GTK_BUTTON(w));
    });
}

// The toplevel windows of a type that are shown now.
inline std::vector<GtkWindow*> visible_windows(GType type) {
    std::vector<GtkWindow*> out;
    GListModel* list = gtk_window_get_toplevels();
    for (guint i = 0; i < g_list_model_get_n_items(list); i++) {
        auto* w = static_cast<GtkWindow*>(g_list_model_get_item(list, i));
        if (G_TYPE_CHECK_INSTANCE_TYPE(w, type) && gtk_widget_get_visible(GTK_WIDGET(w))) out.push_back(w);
        g_object_unref(w);
    }
    return out;
}

// Runs the shortcut that `keyval` (no modifiers) triggers on `widget`, as a key press would.
inline bool press_key(GtkWidget* widget, guint keyval) {
    GListModel* controllers = gtk_widget_observe_controllers(widget);
    bool done = false;
    for (guint i = 0; i < g_list_model_get_n_items(controllers) && !done; i++) {
        auto* c = static_cast<GObject*>(g_list_model_get_item(controllers, i));
        if (GTK_IS_SHORTCUT_CONTROLLER(c)) {
            GListModel* shortcuts = G_LIST_MODEL(c);
            for (guint j = 0; j < g_list_model_get_n_items(shortcuts) && !done; j++) {
                auto* s = static_cast<GtkShortcut*>(g_list_model_get_item(shortcuts, j));
                GtkShortcutTrigger* t = gtk_shortcut_get_trigger(s);
                if (GTK_IS_KEYVAL_TRIGGER(t) && gtk_keyval_trigger_get_keyval(GTK_KEYVAL_TRIGGER(t)) == keyval &&
                    gtk_keyval_trigger_get_modifiers(GTK_KEYVAL_TRIGGER(t)) == 0)
                    done = gtk_shortcut_action_activate(gtk_shortcut_get_action(s), GTK_SHORTCUT_ACTION_EXCLUSIVE,
                                                        widget, gtk_shortcut_get_arguments(s));
                g_object_unref(s);
            }
        }
        g_object_unref(c);
    }
    g_object_unref(controllers);
    return done;
}

}  // namespace corvane::test
