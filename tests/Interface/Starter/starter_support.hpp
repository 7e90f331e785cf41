// An activated application over a seeded "servers.json", and ways to reach what the start page,
// its actions and the connection dialog show.
#pragma once

#include <gtest/gtest.h>
#include <adwaita.h>
#include <gee.h>
#include <functional>
#include <string>
#include <vector>

#include "Brennic/Helpers/service_helper.hpp"
#include "Common/ref.hpp"
#include "Brennic/Supports/Cipher/open_ssl_symmetric_cipher.hpp"
#include "Interface/Contracts/iworkbench.hpp"
#include "Interface/Dialogs/connection_dialog.hpp"
#include "Interface/Starter/starter_view.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Shell/shell_services.hpp"
#include "Interface/Shell/workbench.hpp"
#include "Providers/Contracts/server_setting.hpp"
#include "tests/Interface/shell_home.hpp"
#include "tests/support/activated_app.hpp"
#include "tests/support/test_support.hpp"

namespace corvane::test {

using Server = CorvaneProvidersContractsServer;
using Setting = CorvaneProvidersContractsServerSetting;

inline Ref<Server> make_server(const char* title, const char* provider = "PostgreSQL") {
    auto s = adopt(corvane_providers_contracts_server_new_with_provider(provider));
    corvane_providers_contracts_server_set_title(s.get(), title);
    return s;
}

inline void add(GeeArrayList* list, gpointer item) { gee_collection_add(GEE_COLLECTION(list), item); }
inline gint size_of(GeeArrayList* list) { return gee_collection_get_size(GEE_COLLECTION(list)); }
template <typename T> Ref<T> item_at(GeeArrayList* list, gint i) { return adopt(static_cast<T*>(gee_list_get(GEE_LIST(list), i))); }

// A profile tree read back from a file.
inline Ref<Setting> read_tree(const std::string& path) {
    auto tree = adopt(corvane_providers_contracts_server_setting_new());
    Error error;
    EXPECT_TRUE(corvane_providers_contracts_server_setting_load(tree.get(), path.c_str(), error.out())) << path;
    return tree;
}

// The shared profile tree of the process (the one the start pages show).
inline Ref<Setting> shared_tree() { return adopt(corvane_brennic_helpers_service_helper_servers()); }

// Every profile of a tree, in file order.
inline std::vector<Ref<Server>> all_servers(Setting* tree) {
    gint n = 0;
    auto** list = corvane_providers_contracts_server_setting_unite_servers(tree, &n);
    std::vector<Ref<Server>> out;
    for (gint i = 0; i < n; i++) out.push_back(adopt(list[i]));
    g_free(list);
    return out;
}

// An activated application whose profile folder holds the "servers.json" that `seed` fills; the
// dialogs still open, then the window, go at the end.
struct Activated : ActivatedApp {
    std::string profile;
    std::string servers_file;

    explicit Activated(const std::function<void(Setting*)>& seed = {})
        : ActivatedApp(10, [&](const std::string& home) { seed_profile(home, seed); }),
          profile(profile_of(app_home.path())),
          servers_file(path_join(profile, "servers.json")) {
        // The start page is filled from an idle step of the window; it always shows the placeholder
        // (a sanitized build on a busy machine takes its time to come that far).
        EXPECT_TRUE(spin_until([&] {
            return g_list_model_get_n_items(G_LIST_MODEL(corvane_interface_starter_starter_view_get_selection(starter()))) > 0;
        }, 30000));
    }
    ~Activated() { close_toplevels(); }
    static std::string profile_of(const std::string& home) { return path_join(home, ".org.gnome.Corvane"); }
    // Writes the "servers.json" that `seed` fills into the profile folder of the program folder `home`.
    static void seed_profile(const std::string& home, const std::function<void(Setting*)>& seed) {
        std::string profile = profile_of(home);
        g_mkdir_with_parents(profile.c_str(), 0700);
        std::string servers_file = path_join(profile, "servers.json");
        auto tree = adopt(corvane_providers_contracts_server_setting_new());
        corvane_providers_contracts_server_setting_load(tree.get(), servers_file.c_str(), nullptr);
        // The key the program will use, so that a seed can store sealed passwords.
        corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_set_key_folder(
            corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_get_default(), profile.c_str());
        if (seed) seed(tree.get());
        Error error;
        EXPECT_TRUE(corvane_providers_contracts_server_setting_save(tree.get(), error.out())) << (error ? error->message : "");
    }
    CorvaneInterfaceContractsIdeIWorkbench* bench() const { return CORVANE_INTERFACE_CONTRACTS_IDE_IWORKBENCH(window); }
    CorvaneInterfaceStarterStarterView* starter() const {
        return CORVANE_INTERFACE_STARTER_STARTER_VIEW(corvane_interface_contracts_ide_iworkbench_get_starter(bench()));
    }
    bool activate(const char* action, const char* target = nullptr) {
        GVariant* p = target ? g_variant_new_string(target) : nullptr;
        return gtk_widget_activate_action_variant(GTK_WIDGET(window), action, p);
    }
    // Windows other than the main window.
    std::vector<GtkWindow*> dialogs() const {
        std::vector<GtkWindow*> out;
        GListModel* all = gtk_window_get_toplevels();
        for (guint i = 0; i < g_list_model_get_n_items(all); i++) {
            auto* w = GTK_WINDOW(g_list_model_get_item(all, i));
            if (w != GTK_WINDOW(window) && gtk_widget_get_visible(GTK_WIDGET(w))) out.push_back(w);
            g_object_unref(w);
        }
        return out;
    }
    template <typename Pred> GtkWindow* find_dialog(Pred pred) const {
        for (GtkWindow* w : dialogs())
            if (pred(w)) return w;
        return nullptr;
    }
    CorvaneInterfaceDialogsConnectionDialog* connection_dialog() const {
        GtkWindow* w = find_dialog([](GtkWindow* w) { return CORVANE_INTERFACE_DIALOGS_IS_CONNECTION_DIALOG(w); });
        return w ? CORVANE_INTERFACE_DIALOGS_CONNECTION_DIALOG(w) : nullptr;
    }
    // The headings of the open message dialogs.
    std::vector<std::string> notes() const {
        std::vector<std::string> out;
        for (GtkWindow* w : dialogs())
            if (ADW_IS_MESSAGE_DIALOG(w)) out.emplace_back(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(w)));
        return out;
    }
    AdwMessageDialog* note(const std::string& heading) const {
        GtkWindow* w = find_dialog([&](GtkWindow* w) {
            return ADW_IS_MESSAGE_DIALOG(w) && heading == adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(w));
        });
        return w ? ADW_MESSAGE_DIALOG(w) : nullptr;
    }
    // Answers the open question `heading` as its button `id` would, and closes it.
    void answer(const std::string& heading, const char* id) const {
        AdwMessageDialog* dialog = note(heading);
        ASSERT_TRUE(dialog) << heading;
        adw_message_dialog_response(dialog, id);
        gtk_window_destroy(GTK_WINDOW(dialog));
    }
    GtkWindow* titled(const std::string& title) const {
        return find_dialog([&](GtkWindow* w) { return title == corvane::str_or(gtk_window_get_title(w)); });
    }
    void close_toplevels() {
        // Held while they go: a window closed may take others with it (its transient dialogs).
        std::vector<GtkWindow*> held;
        for (GtkWindow* w : dialogs()) held.push_back(GTK_WINDOW(g_object_ref(w)));
        for (GtkWindow* w : held) {
            gtk_window_destroy(w);
            g_object_unref(w);
        }
    }
};

// The items of the rows the start page shows, in order.
inline std::vector<GObject*> rows_of(CorvaneInterfaceStarterStarterView* view) {
    std::vector<GObject*> out;
    GListModel* model = G_LIST_MODEL(corvane_interface_starter_starter_view_get_selection(view));
    for (guint i = 0; i < g_list_model_get_n_items(model); i++) {
        auto row = adopt(GTK_TREE_LIST_ROW(g_list_model_get_item(model, i)));
        auto item = adopt(G_OBJECT(gtk_tree_list_row_get_item(row.get())));
        out.push_back(item.get());  // the tree keeps the item
    }
    return out;
}

inline std::string name_of(GObject* item) {
    if (CORVANE_PROVIDERS_CONTRACTS_IS_ORGANIZATION(item))
        return corvane_providers_contracts_organization_get_name(CORVANE_PROVIDERS_CONTRACTS_ORGANIZATION(item));
    if (CORVANE_PROVIDERS_CONTRACTS_IS_SERVER_GROUP(item))
        return corvane_providers_contracts_server_group_get_name(CORVANE_PROVIDERS_CONTRACTS_SERVER_GROUP(item));
    return corvane_providers_contracts_server_get_title(CORVANE_PROVIDERS_CONTRACTS_SERVER(item));
}

inline std::vector<std::string> row_names(CorvaneInterfaceStarterStarterView* view) {
    std::vector<std::string> out;
    for (GObject* item : rows_of(view)) out.push_back(name_of(item));
    return out;
}

// Selects the first shown row named `name`; false when there is none.
inline bool select_row(CorvaneInterfaceStarterStarterView* view, const std::string& name) {
    auto rows = rows_of(view);
    for (guint i = 0; i < rows.size(); i++)
        if (name_of(rows[i]) == name) {
            gtk_single_selection_set_selected(corvane_interface_starter_starter_view_get_selection(view), i);
            return true;
        }
    return false;
}

inline GtkTreeListRow* row_named(CorvaneInterfaceStarterStarterView* view, const std::string& name) {
    auto rows = rows_of(view);
    GListModel* model = G_LIST_MODEL(corvane_interface_starter_starter_view_get_selection(view));
    for (guint i = 0; i < rows.size(); i++)
        if (name_of(rows[i]) == name) {
            auto* row = GTK_TREE_LIST_ROW(g_list_model_get_item(model, i));
            g_object_unref(row);  // the model keeps it
            return row;
        }
    return nullptr;
}

inline GtkWidget* template_child(gpointer widget, GType type, const char* name) {
    return GTK_WIDGET(gtk_widget_get_template_child(GTK_WIDGET(widget), type, name));
}

// Texts of the labels and inscriptions below a widget.
inline void collect_texts(GtkWidget* widget, std::vector<std::string>& out) {
    if (GTK_IS_LABEL(widget)) out.emplace_back(gtk_label_get_text(GTK_LABEL(widget)));
    if (GTK_IS_INSCRIPTION(widget)) out.emplace_back(corvane::str_or(gtk_inscription_get_text(GTK_INSCRIPTION(widget))));
    for (GtkWidget* c = gtk_widget_get_first_child(widget); c; c = gtk_widget_get_next_sibling(c)) collect_texts(c, out);
}
inline bool shows_text(GtkWidget* widget, const std::string& text) {
    std::vector<std::string> all;
    collect_texts(widget, all);
    for (const auto& t : all)
        if (t == text) return true;
    return false;
}
inline bool shows_text_starting(GtkWidget* widget, const std::string& prefix) {
    std::vector<std::string> all;
    collect_texts(widget, all);
    for (const auto& t : all)
        if (t.rfind(prefix, 0) == 0) return true;
    return false;
}

// Sends a key press to the key controllers of a widget.
inline void press_key(GtkWidget* widget, guint keyval, GdkModifierType state = GdkModifierType(0)) {
    GListModel* controllers = gtk_widget_observe_controllers(widget);
    for (guint i = 0; i < g_list_model_get_n_items(controllers); i++) {
        auto* c = G_OBJECT(g_list_model_get_item(controllers, i));
        if (GTK_IS_EVENT_CONTROLLER_KEY(c)) {
            gboolean handled = FALSE;
            g_signal_emit_by_name(c, "key-pressed", keyval, 0u, state, &handled);
        }
        g_object_unref(c);
    }
    g_object_unref(controllers);
}

// The connection dialog's form.
inline void set_row(CorvaneInterfaceDialogsConnectionDialog* dialog, const char* name, const std::string& text) {
    gtk_editable_set_text(GTK_EDITABLE(template_child(dialog, CORVANE_INTERFACE_DIALOGS_TYPE_CONNECTION_DIALOG, name)), text.c_str());
}
inline std::string row_text(CorvaneInterfaceDialogsConnectionDialog* dialog, const char* name) {
    return gtk_editable_get_text(GTK_EDITABLE(template_child(dialog, CORVANE_INTERFACE_DIALOGS_TYPE_CONNECTION_DIALOG, name)));
}
inline void click(CorvaneInterfaceDialogsConnectionDialog* dialog, const char* button) {
    g_signal_emit_by_name(template_child(dialog, CORVANE_INTERFACE_DIALOGS_TYPE_CONNECTION_DIALOG, button), "clicked");
}
inline GtkWidget* toast_area(CorvaneInterfaceDialogsConnectionDialog* dialog) {
    return template_child(dialog, CORVANE_INTERFACE_DIALOGS_TYPE_CONNECTION_DIALOG, "view_toast");
}

}  // namespace corvane::test
