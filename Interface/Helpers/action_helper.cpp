/*
 * Finds named actions in two places, the application's action registry and a process-wide map
 * filled by insert_group, and changes their enabled flag or state. The update functions reduce to
 * one full name, which is split and resolved through lookup_group to a GSimpleAction. Activation
 * takes another path: it hands the full name to the main window and lets GTK resolve it, so an
 * action found by one path is not necessarily found by the other. The rest opens URIs and runs an
 * asynchronous image picker whose callback writes the chosen path into a property.
 */
#include "Interface/Helpers/action_helper.hpp"

#include <glib/gi18n-lib.h>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

#include "Common/ref.hpp"
#include "Interface/Compat/alert_dialog.hpp"
#include "Interface/Compat/file_dialog.hpp"
#include "Interface/Helpers/main_log.hpp"
#include "Interface/Helpers/main_window.hpp"
#include "Interface/Actions/action_manager.hpp"
#include "Interface/Shell/kapplication.hpp"

using corvane::Ref;
using corvane::ui::LogLevel;
using corvane::ui::main_log;

struct _CorvaneInterfaceHelpersActionHelper {
    GObject parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceHelpersActionHelper, corvane_interface_helpers_action_helper, G_TYPE_OBJECT)

static void corvane_interface_helpers_action_helper_class_init(CorvaneInterfaceHelpersActionHelperClass*) {}
static void corvane_interface_helpers_action_helper_init(CorvaneInterfaceHelpersActionHelper*) {}

namespace {

// The registered groups by name; a group lives while its widget does. Main thread only.
struct Registered {
    // A weak reference does not keep the widget alive, and it reads as NULL once the widget is
    // disposed. GLib records the address of a GWeakRef, so an entry must not move in memory; hence
    // the deleted copies and the unique_ptr in the map.
    GWeakRef widget;
    Ref<GActionGroup> group;
    Registered() { g_weak_ref_init(&widget, nullptr); }
    ~Registered() { g_weak_ref_clear(&widget); }
    Registered(const Registered&) = delete;
    Registered& operator=(const Registered&) = delete;
};

std::unordered_map<std::string, std::unique_ptr<Registered>>& registry() {
    // Allocated once and never freed, so no entry is torn down by static destructors at process
    // exit.
    static auto* map = new std::unordered_map<std::string, std::unique_ptr<Registered>>();
    return *map;
}

GtkApplication* application() {
    GApplication* app = g_application_get_default();
    return GTK_IS_APPLICATION(app) ? GTK_APPLICATION(app) : nullptr;
}

// The group of that name in the application's action registry.
GActionGroup* registered_group(const std::string& name) {
    GApplication* app = g_application_get_default();
    if (!CORVANE_INTERFACE_IS_KAPPLICATION(app)) return nullptr;
    auto* manager = corvane_interface_kapplication_get_action(CORVANE_INTERFACE_KAPPLICATION(app));
    if (!manager) return nullptr;
    auto groups = corvane::adopt(corvane_interface_actions_action_manager_groups(manager));
    auto it = corvane::adopt(gee_iterable_iterator(GEE_ITERABLE(groups.get())));
    while (gee_iterator_next(it.get())) {
        auto base = corvane::adopt(static_cast<CorvaneInterfaceActionsActionsBase*>(gee_iterator_get(it.get())));
        if (name == corvane::str_or(corvane_interface_actions_actions_base_get_name(base.get())))
            return G_ACTION_GROUP(corvane_interface_actions_actions_base_get_group(base.get()));  // kept by the registry
    }
    return nullptr;
}

// The GSimpleAction named by `fullname`, or none.
GSimpleAction* find_simple_action(const char* fullname) {
    // The first dot splits the name: "win.tab.close" gives group "win" and action "tab.close". A
    // name without a dot finds nothing.
    const char* dot = strchr(fullname, '.');
    if (!dot) return nullptr;
    std::string group_name(fullname, dot - fullname);
    const char* action_name = dot + 1;
    GActionGroup* group = corvane_interface_helpers_action_helper_lookup_group(group_name.c_str());
    GAction* action = nullptr;
    // The application's own action map is a fallback for "app" only while no group of that name is
    // registered; a registered "app" group without the action ends the search.
    if (group && G_IS_ACTION_MAP(group)) action = g_action_map_lookup_action(G_ACTION_MAP(group), action_name);
    else if (!group && group_name == "app" && application())
        action = g_action_map_lookup_action(G_ACTION_MAP(application()), action_name);
    return G_IS_SIMPLE_ACTION(action) ? G_SIMPLE_ACTION(action) : nullptr;
}

}  // namespace

void corvane_interface_helpers_action_helper_insert_group(GtkWidget* widget, const gchar* name, GActionGroup* group) {
    g_return_if_fail(widget != NULL);
    g_return_if_fail(name != NULL);
    gtk_widget_insert_action_group(widget, name, group);
    auto& map = registry();
    if (!group) {
        // Another widget may have taken the name since. If A and then B insert "edit", removing it
        // from A leaves B's entry in place; an entry whose widget is gone is erased whoever asks.
        if (auto it = map.find(name); it != map.end()) {
            auto held = corvane::adopt(static_cast<GtkWidget*>(g_weak_ref_get(&it->second->widget)));
            if (!held || held.get() == widget) map.erase(it);
        }
        return;
    }
    auto entry = std::make_unique<Registered>();
    g_weak_ref_set(&entry->widget, widget);
    entry->group = corvane::retain(group);
    // The last insertion wins: an earlier entry of that name is destroyed here, releasing its
    // group and weak reference, though a different earlier widget keeps the group inserted in it.
    map[name] = std::move(entry);
}

GActionGroup* corvane_interface_helpers_action_helper_lookup_group(const gchar* name) {
    g_return_val_if_fail(name != NULL, nullptr);
    // The action registry comes first, so it hides a group inserted under the same name.
    if (GActionGroup* group = registered_group(name)) return group;
    auto& map = registry();
    auto it = map.find(name);
    if (it == map.end()) return nullptr;
    // The temporary strong reference shows that the widget is still alive. A dead widget's entry
    // is erased below, which also releases the group it held.
    auto widget = corvane::adopt(static_cast<GObject*>(g_weak_ref_get(&it->second->widget)));
    if (!widget) {
        map.erase(it);
        return nullptr;
    }
    return it->second->group.get();
}

void corvane_interface_helpers_action_helper_update_action(const gchar* group_name, const gchar* action_name,
                                                          gboolean enabled) {
    g_return_if_fail(group_name != NULL);
    g_return_if_fail(action_name != NULL);
    // The joined name is split again at its first dot, so group_name must not contain one: "a.b"
    // with "c" would be looked up as action "b.c" of group "a".
    corvane::CString fullname(g_strdup_printf("%s.%s", group_name, action_name));
    corvane_interface_helpers_action_helper_update_action_simple(fullname.get(), enabled);
}

void corvane_interface_helpers_action_helper_update_action_simple(const gchar* fullname, gboolean enabled) {
    g_return_if_fail(fullname != NULL);
    if (GSimpleAction* action = find_simple_action(fullname)) g_simple_action_set_enabled(action, enabled);
}

void corvane_interface_helpers_action_helper_update_action_state(const gchar* fullname, GVariant* value) {
    g_return_if_fail(fullname != NULL);
    g_return_if_fail(value != NULL);
    // Sunk before the lookup so that a floating value is released on the early returns too.
    corvane::Variant held(g_variant_ref_sink(value));
    GSimpleAction* action = find_simple_action(fullname);
    if (!action) return;
    const GVariantType* state_type = g_action_get_state_type(G_ACTION(action));
    // A stateless action, or a value of another type, is left alone (GIO would refuse it loudly).
    if (!state_type || !g_variant_is_of_type(value, state_type)) return;
    // Sets the state directly; the action's change-state handlers are not run.
    g_simple_action_set_state(action, value);
}

void corvane_interface_helpers_action_helper_activate_action(const gchar* group_name, const gchar* action_name,
                                                            const gchar* format, ...) {
    g_return_if_fail(group_name != NULL);
    g_return_if_fail(action_name != NULL);
    corvane::CString fullname(g_strdup_printf("%s.%s", group_name, action_name));
    // Stays empty without a format, and the action is then activated with no parameter.
    corvane::Variant parameter;
    if (format) {
        // The one argument is a string; only string-typed parameters can carry it.
        if (g_strcmp0(format, "s") != 0 && g_strcmp0(format, "o") != 0 && g_strcmp0(format, "g") != 0) {
            main_log(LogLevel::Warning, "Failed to activate action: %s", fullname.get());
            return;
        }
        va_list args;
        va_start(args, format);
        const char* arg = va_arg(args, const char*);
        va_end(args);
        corvane::CString text(g_strdup(arg ? arg : ""));
        // g_variant_new must be given a valid object path for "o", so the text is tested first:
        // "/a/b" goes on, "a/b" is logged and dropped.
        if (format[0] == 'o' && !g_variant_is_object_path(text.get())) {
            main_log(LogLevel::Warning, "Failed to activate action: %s", fullname.get());
            return;
        }
        if (format[0] == 'g' && !g_variant_is_signature(text.get())) {
            main_log(LogLevel::Warning, "Failed to activate action: %s", fullname.get());
            return;
        }
        // g_variant_new returns a floating value; sinking it gives parameter a full reference to
        // hold across the activation.
        parameter.reset(g_variant_ref_sink(g_variant_new(format, text.get())));
    }
    GtkWindow* window = corvane::ui::main_window();
    // GTK searches from the window upward, so an action group inserted only in a child of the
    // window is not found here. A missing window counts as a failure too.
    bool ok = window && gtk_widget_activate_action_variant(GTK_WIDGET(window), fullname.get(), parameter.get());
    if (!ok) main_log(LogLevel::Warning, "Failed to activate action: %s", fullname.get());
}

void corvane_interface_helpers_action_helper_open_with_default_app(const gchar* url) {
    g_return_if_fail(url != NULL);
    corvane::Error error;
    if (!g_app_info_launch_default_for_uri(url, nullptr, error.out()))
        main_log(LogLevel::Warning, "open url failed: %s", url);
}

void corvane_interface_helpers_action_helper_load_image_file(GObject* target, const gchar* property) {
    g_return_if_fail(target != NULL);
    g_return_if_fail(property != NULL);
    corvane::ui::load_image_file(target, property, GTK_IS_WIDGET(target) ? GTK_WIDGET(target) : nullptr);
}

void corvane::ui::load_image_file(GObject* target, const char* property, GtkWidget* near) {
    g_return_if_fail(target != NULL);
    g_return_if_fail(property != NULL);
    auto filters = corvane::adopt(g_list_store_new(GTK_TYPE_FILE_FILTER));
    struct FilterSpec { const char* name; std::initializer_list<const char*> patterns; };
    const FilterSpec specs[] = {
        {_("All images files"), {"*.bmp", "*.png", "*.jpg", "*.jpeg"}},
        {_("BMP - Windows Bitmap"), {"*.bmp"}},
        {_("PNG - Portable Network Graphics"), {"*.png"}},
        {_("JPG/JPEG - JPEG Images"), {"*.jpg", "*.jpeg"}},
    };
    Ref<GtkFileFilter> first;
    for (auto& spec : specs) {
        auto filter = corvane::adopt(gtk_file_filter_new());
        gtk_file_filter_set_name(filter.get(), spec.name);
        for (const char* p : spec.patterns) gtk_file_filter_add_pattern(filter.get(), p);
        g_list_store_append(filters.get(), filter.get());
        if (!first) first = filter;
    }
    auto dialog = corvane::adopt(corvane_interface_compat_file_dialog_new());
    corvane_interface_compat_file_dialog_set_title(dialog.get(), _("Open file"));
    corvane_interface_compat_file_dialog_set_accept_label(dialog.get(), _("Open"));
    // NULL when the user has no pictures folder set; the dialog then gets no initial folder.
    if (const char* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES)) {
        auto folder = corvane::adopt(g_file_new_for_path(pictures));
        corvane_interface_compat_file_dialog_set_initial_folder(dialog.get(), folder.get());
    }
    corvane_interface_compat_file_dialog_set_filters(dialog.get(), G_LIST_MODEL(filters.get()));
    corvane_interface_compat_file_dialog_set_default_filter(dialog.get(), first.get());

    GtkWindow* parent = nullptr;
    if (near) {
        GtkRoot* root = gtk_widget_get_root(near);
        if (GTK_IS_WINDOW(root)) parent = GTK_WINDOW(root);
    }
    // Kept until the dialog has answered.
    struct Pick {
        Ref<GObject> target;
        std::string property;
        Ref<GtkWindow> parent;
    };
    // The answer can arrive after this function has returned, so the target and parent are held by
    // reference and the property name is copied. The callback takes ownership and frees it on each
    // way out.
    auto* pick = new Pick{corvane::retain(target), property, corvane::retain(parent)};
    corvane_interface_compat_file_dialog_open(dialog.get(), parent, nullptr,
        [](GObject* src, GAsyncResult* res, gpointer data) {
            std::unique_ptr<Pick> pick(static_cast<Pick*>(data));
            corvane::Error error;
            auto file = corvane::adopt(corvane_interface_compat_file_dialog_open_finish(
                CORVANE_INTERFACE_COMPAT_FILE_DIALOG(src), res, error.out()));
            if (file) {
                corvane::CString path(g_file_get_path(file.get()));
                // A file without a local path gives NULL, and the property then keeps its value.
                // The property must be of string type.
                if (path) g_object_set(pick->target.get(), pick->property.c_str(), path.get(), nullptr);
                return;
            }
            // Just this code is reported; on other errors the callback ends silently.
            if (g_error_matches(error.get(), CORVANE_INTERFACE_COMPAT_DIALOG_ERROR,
                                CORVANE_INTERFACE_COMPAT_DIALOG_ERROR_FAILED)) {
                corvane::CString text(g_strdup_printf(_("Failed to open the file: %s"), error->message));
                // The text goes through "%s" because a percent sign in it would otherwise be read
                // as a format.
                main_log(LogLevel::Error, "%s", text.get());
                auto alert = corvane::adopt(corvane_interface_compat_alert_dialog_new(text.get()));
                corvane_interface_compat_alert_dialog_show(alert.get(), pick->parent.get());
            }
        }, pick);
}
