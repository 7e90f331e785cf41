/*
 * Runs the life cycle of the application as an AdwApplication. Startup settles the profile and
 * document folders, loads settings and servers, sets up logging and language, and then brings up
 * the toolkit; activation builds the window, the action manager and the extension manager, or
 * raises the window already open; shutdown saves and closes in turn. The steps share one private
 * record, and later ones lean on earlier ones: the home folder has to be set before startup,
 * because the profile location, the translations and the icon paths are derived from it.
 */
#include "Interface/Shell/kapplication.hpp"
#include "Brennic/Foundation/logging_service.hpp"
#include "Brennic/Supports/Cipher/open_ssl_symmetric_cipher.hpp"

#include <adwaita.h>
#include <glib/gi18n-lib.h>
#include <glib/gstdio.h>
#include <gtksourceview/gtksource.h>
#include <libintl.h>
#include <libpanel.h>
#include <clocale>
#include <string>
#include <utility>
#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Common/log.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Actions/action_manager.hpp"
#include "Interface/Business/connection_manager.hpp"
#include "Interface/Compat/icon_releases.hpp"
#include "Interface/Compat/notebook_tabs.hpp"
#include "Interface/Compat/tab_titles.hpp"
#include "Interface/Compat/text_view_layout.hpp"
#include "Interface/Compat/window_surfaces.hpp"
#include "Interface/Business/subscribe_analytics.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Extensions/extension_manager.hpp"
#include "Interface/Shell/shell_services.hpp"
#include "Interface/Shell/workbench.hpp"
#include "Interface/Widgets/cell_release.hpp"
#include "Providers/Contracts/profile_file.hpp"

namespace {
constexpr const char* kAppId = "org.gnome.Corvane";
// The user-locale setting is stored as an index into this table, so entries must keep their
// places: 2 means zh_CN. The empty entry at 0 stands for the system's own locale.
const char* const kLocales[] = {"", "en_US", "zh_CN", "zh_Hans", "zh_Hant"};

// Id 0 is reserved by GObject, so props[0] stays null and the real properties start at 1.
enum { PROP_0, PROP_APP_HOME, PROP_PROFILE, PROP_DOCUMENT, PROP_WORKBENCH, PROP_EXTENSIONS, PROP_ACTION, PROP_FILTERS, N_PROPS };
GParamSpec* props[N_PROPS];
// Holds no counted reference; finalize clears it, so that it never points at a freed application.
CorvaneInterfaceKApplication* singleton = nullptr;
}  // namespace

struct _CorvaneInterfaceKApplication {
    AdwApplication parent_instance;
};

// Constructed and destroyed by hand in init and finalize, because GObject hands out zeroed memory
// and runs no C++ constructors or destructors on it.
struct CorvaneInterfaceKApplicationPrivate {
    std::string profile;
    std::string document;
    // Turns true at the top of startup; until then the profile and document folders read as NULL
    // rather than as empty strings.
    bool started = false;
    corvane::Ref<CorvaneInterfaceWorkbench> workbench;
    corvane::Ref<CorvaneInterfaceActionsActionManager> action;
    corvane::Ref<CorvaneInterfaceExtensionsExtensionManager> extensions;
    corvane::Ref<GListStore> filters;
    std::string app_home;
    std::string settings_problem;  // why "corvane.json" could not be read, until it was told
    std::string settings_unusable;  // what of "corvane.json" could not be used as written, until it was told
};

static void iapplication_init(CorvaneInterfaceContractsIdeIApplicationInterface* iface);

G_DEFINE_FINAL_TYPE_WITH_CODE(CorvaneInterfaceKApplication, corvane_interface_kapplication, ADW_TYPE_APPLICATION,
                              G_ADD_PRIVATE(CorvaneInterfaceKApplication)
                              G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_IDE_IAPPLICATION, iapplication_init))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceKApplication, corvane_interface_kapplication)

namespace {

// g_build_filename puts a single separator between the parts, so a folder given with or without a
// trailing slash yields the same path.
std::string join(const std::string& a, const char* b) {
    corvane::CString p(g_build_filename(a.c_str(), b, nullptr));
    return p.get();
}

// The profile folder: the program's own ".org.gnome.Corvane" when the program folder holds the
// marker ".profile-in-place" or that folder already exists, else the user data folder's.
std::string choose_profile(const std::string& app_home) {
    std::string portable = join(app_home, ".org.gnome.Corvane");
    std::string marker = join(app_home, ".profile-in-place");
    // The marker only has to exist, whatever it is, while the portable folder must really be a
    // directory. With neither of them present the profile is “org.gnome.Corvane” below the user
    // data folder.
    if (g_file_test(marker.c_str(), G_FILE_TEST_EXISTS) || g_file_test(portable.c_str(), G_FILE_TEST_IS_DIR))
        return portable;
    return join(g_get_user_data_dir(), kAppId);
}

// GLib gives NULL when no Documents folder is configured; the home folder then takes its place, so
// the result is a “Corvane” folder below one of the two.
std::string choose_document() {
    const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    return join(documents ? documents : g_get_home_dir(), "Corvane");
}

// Creates the folders in order and stops at the first failure.
void create_folders(const std::vector<std::pair<std::string, int>>& folders) {
    for (const auto& [path, mode] : folders) {
        // The mode applies only to folders made here; one that already exists is passed over with
        // its permissions untouched.
        if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) continue;
        if (g_mkdir_with_parents(path.c_str(), mode) != 0) {
            g_warning("creating data folder failed: %s\n", g_strerror(errno));
            return;
        }
    }
}

// The fallback answers both for a missing group and for a group without such a property, so
// callers need not check either.
guint setting_uint(GObject* group, const char* name, guint fallback) {
    if (!group || !g_object_class_find_property(G_OBJECT_GET_CLASS(group), name)) return fallback;
    GValue v = G_VALUE_INIT;
    // The value is asked for as an unsigned integer; g_object_get_property converts from the
    // property's own type where GLib knows a conversion, for example from int.
    g_value_init(&v, G_TYPE_UINT);
    g_object_get_property(group, name, &v);
    guint out = g_value_get_uint(&v);
    g_value_unset(&v);
    return out;
}

void apply_locale(guint position) {
    // Positions past the table mean the system's own locale.
    const char* entry = position < G_N_ELEMENTS(kLocales) ? kLocales[position] : "";
    // Position 2, for example, asks for “zh_CN.UTF-8”, while position 0 or 9 takes the other
    // branch.
    if (*entry) {
        std::string locale = std::string(entry) + ".UTF-8";
        if (!setlocale(LC_ALL, locale.c_str())) {
            corvane_warning("locale %s is not available", locale.c_str());
            setlocale(LC_ALL, "");
        }
        // Also set when setlocale refused the name: child processes and later setlocale calls with
        // an empty name take the choice from here. The fallback above runs earlier, so it still
        // sees the environment as it was before.
        g_setenv("LC_ALL", locale.c_str(), TRUE);
    } else {
        setlocale(LC_ALL, "");
    }
}

// The caller owns the returned store. The store takes its own reference to each filter, which is
// why each one is unreferenced after it is appended. The SQL filter goes first because the first
// entry is the default.
GListStore* build_filters() {
    GListStore* store = g_list_store_new(GTK_TYPE_FILE_FILTER);
    GtkFileFilter* sql = gtk_file_filter_new();
    gtk_file_filter_set_name(sql, _("SQL script file"));
    gtk_file_filter_add_pattern(sql, "*.sql");
    g_list_store_append(store, sql);
    g_object_unref(sql);
    GtkFileFilter* all = gtk_file_filter_new();
    gtk_file_filter_set_name(all, _("All files"));
    gtk_file_filter_add_pattern(all, "*.*");
    g_list_store_append(store, all);
    g_object_unref(all);
    return store;
}

void startup(GApplication* application) {
    // Chaining up is compulsory for a startup override, and the parent's startup also initialises
    // GTK, so it comes before all else.
    G_APPLICATION_CLASS(corvane_interface_kapplication_parent_class)->startup(application);
    auto* self = CORVANE_INTERFACE_KAPPLICATION(application);
    auto* p = priv(self);
    p->started = true;

    // Comes before any step that may ask for a shared service.
    corvane::shell::register_services();
    g_debug("Service class have registered.");

    p->profile = choose_profile(p->app_home);
    p->document = choose_document();
    // Where the program and its profile are: information, not a warning (shown with G_MESSAGES_DEBUG).
    g_info("\napp home dir: %s\napp data dir: %s", p->app_home.c_str(), p->profile.c_str());
    // The profile holds secrets and keys: it is private to the user, also when it was made (or
    // loosened) by someone else's hand.
    corvane::Error folder_error;
    if (!corvane::dravon::make_private_folder(p->profile.c_str(), folder_error.out()))
        g_warning("creating data folder failed: %s\n", folder_error->message);
    // The profile stands first because its subfolders depend on it, and one failure ends the whole
    // list, the document folder included. A failure is only logged and startup goes on. The
    // document folder alone is made readable for others.
    create_folders({{p->profile, 0700}, {join(p->profile, "cache"), 0700}, {join(p->profile, "theme"), 0700},
                    {join(p->profile, "logs"), 0700}, {p->document, 0755}});
    // The key that seals stored passwords lives in the profile, next to what it protects.
    corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_set_key_folder(
        corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_get_default(), p->profile.c_str());

    corvane::Error error;
    const std::string settings_path = join(p->profile, "corvane.json");
    // Settings that cannot be loaded do not stop the program; the reason is logged and startup
    // continues.
    if (!corvane::shell::settings_load(settings_path.c_str(), error.out())) {
        g_warning("%s", error ? error->message : "settings not loaded");
        // No window exists yet to show the message, so it waits here until take_settings_problem
        // hands it over.
        if (error) p->settings_problem = error->message;
    } else if (auto settings = corvane::adopt(corvane_brennic_helpers_service_helper_setting())) {
        // Values of a hand-edited file that could not be used as written are said, with what is used
        // instead; the file as written is kept beside the one saved at the end.
        corvane::CString unusable(corvane_brennic_contracts_setting_user_setting_describe_problems(settings.get()));
        if (unusable) {
            g_warning("settings %s: %s", settings_path.c_str(), unusable.get());
            corvane::CString text(g_strdup_printf(_("Some values in “%s” could not be used as written:\n%s\n\nThe values used are "
                                                    "saved when Corvane quits; the file as you wrote it is kept beside it as "
                                                    "“corvane.json.damaged”."),
                                                  settings_path.c_str(), unusable.get()));
            p->settings_unusable = text.get();
        }
    }

    GObject* logging = corvane::shell::logging_settings();
    guint level = setting_uint(logging, "logger-level", 1);
    // The stored value is a position in the list 1, 2, 5, 10 MB.
    static const guint sizes[] = {1, 2, 5, 10};
    guint position = setting_uint(logging, "file-size-max", 0);
    // Position 2 gives 5 MB, passed on below as 5242880 bytes; a position past the end of the list
    // counts as 1 MB.
    guint megabytes = position < G_N_ELEMENTS(sizes) ? sizes[position] : 1;
    corvane_brennic_foundation_logging_service_initialize(kAppId, gint(level), join(p->profile, "logs").c_str(), megabytes * 1048576u);

    // Failures from here on go to the logging service, which was not yet initialised when the
    // settings were read; that is why the steps above use g_warning.
    if (!corvane::shell::servers_load(join(p->profile, "servers.json").c_str(), error.out()))
        corvane_brennic_foundation_logging_service_error(nullptr, "%s", error ? error->message : "servers not loaded");

    // The language is settled before the filters are built further down: their names are
    // translated once, when they are created, and would otherwise stay in the wrong language.
    apply_locale(setting_uint(corvane::shell::general_settings(), "user-locale", 0));
    std::string catalogues = join(join(p->app_home, "share"), "locale");
    // With an app home of /opt/corvane the catalogues are looked up in /opt/corvane/share/locale.
    bindtextdomain(GETTEXT_PACKAGE, catalogues.c_str());
    // GTK expects UTF-8 text whatever encoding the locale uses, so translations are converted to
    // it.
    bind_textdomain_codeset(GETTEXT_PACKAGE, "UTF-8");
    textdomain(GETTEXT_PACKAGE);

    p->filters = corvane::adopt(build_filters());
    corvane_brennic_foundation_logging_service_info(nullptr, "app startup.");

    // The parent's startup has already initialised Libadwaita, and a repeated adw_init simply
    // returns.
    adw_init();
    panel_init();
    // Paired with gtk_source_finalize in shutdown.
    gtk_source_init();
    corvane::shell::add_fallback_colors(gdk_display_get_default());
    // These adjustments are made once per process, before the first window is created.
    corvane_interface_compat_tab_titles_ellipsize();
    corvane_interface_compat_release_icons_in_main_thread();
    corvane_interface_compat_release_notebook_tab_labels();
    corvane_interface_compat_lay_out_text_changes();
    corvane_interface_compat_part_windows_from_surfaces();

    // Icons come from the bundle and from the program's own folder, never from the working folder.
    GtkIconTheme* theme = gtk_icon_theme_get_for_display(gdk_display_get_default());
    // Without a home folder the joined paths would be the relative “icons” and “share/icons”,
    // which resolve against the working folder, so both are skipped.
    if (!p->app_home.empty()) {
        gtk_icon_theme_add_search_path(theme, join(p->app_home, "icons").c_str());
        gtk_icon_theme_add_search_path(theme, join(join(p->app_home, "share"), "icons").c_str());
    }
    gtk_icon_theme_add_resource_path(theme, "/org/gnome/Corvane/icons");
}

// Handles three cases. A window that is still open is raised; a first activation builds the
// window, then the actions, then the extensions; an activation after the window was closed builds
// a new window but keeps the existing action and extension managers.
void activate(GApplication* application) {
    G_APPLICATION_CLASS(corvane_interface_kapplication_parent_class)->activate(application);
    auto* self = CORVANE_INTERFACE_KAPPLICATION(application);
    auto* p = priv(self);
    // Starting the program again while it runs brings its window forward: one window and one
    // action registry per process.
    GList* windows = gtk_application_get_windows(GTK_APPLICATION(self));
    // The field alone does not prove that the window is open: its reference keeps the object alive
    // after closing, when GTK has already dropped it from the application's list.
    if (p->workbench && g_list_find(windows, p->workbench.get())) {
        gtk_window_present(GTK_WINDOW(p->workbench.get()));
        return;
    }
    // Reached only when a new window is about to be made, so raising the existing one reports
    // nothing.
    corvane_interface_business_subscribe_analytics_report_analytics_data_v4("app_startup", "/timeline", "timeline",
                                                                            nullptr, nullptr);
    // A window is not floating: the application's window list and this field each hold a reference.
    p->workbench = corvane::retain(corvane_interface_workbench_new(self));
    // The field is already set here, so code reached from initialize can find the window through
    // the application.
    corvane_interface_workbench_initialize(p->workbench.get());
    gtk_window_present(GTK_WINDOW(p->workbench.get()));
    // The property is read-only and its field is written directly, so listeners learn of the new
    // window only through this call. The same holds for the action and extension managers below.
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_WORKBENCH]);
    // The first editor opened later finds GtkSourceView's files read.
    auto editor_setting = corvane::adopt(corvane_brennic_helpers_service_helper_setting());
    corvane_interface_editor_code_view_warm_up(
        editor_setting ? corvane_brennic_contracts_setting_user_setting_get_editor(editor_setting.get()) : nullptr);

    if (p->action) {
        // A new window after the first one was closed: the same groups serve it.
        auto groups = corvane::adopt(corvane_interface_actions_action_manager_groups(p->action.get()));
        auto it = corvane::adopt(gee_iterable_iterator(GEE_ITERABLE(groups.get())));
        while (gee_iterator_next(it.get())) {
            // The iterator hands out a reference of its own, which the unref at the end of the
            // loop gives back.
            auto* group = static_cast<CorvaneInterfaceActionsActionsBase*>(gee_iterator_get(it.get()));
            corvane_interface_actions_actions_base_initialize(group, p->action.get());
            g_object_unref(group);
        }
        // Leaves before the registration below, which would otherwise register the built-in groups
        // and load the shortcuts a second time.
        return;
    }
    p->action = corvane::adopt(corvane_interface_actions_action_manager_new(self));
    // Registration goes before loading the shortcuts, so that the built-in actions exist by the
    // time shortcuts are read for them.
    corvane_interface_actions_action_manager_register_builtin(p->action.get());
    corvane_interface_actions_action_manager_load_shortcut(p->action.get());
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_ACTION]);

    // Created last, when the window and the action manager can already be reached through the
    // application.
    p->extensions = corvane::adopt(corvane_interface_extensions_extension_manager_new(self));
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_EXTENSIONS]);
}

// The order follows what depends on what: shortcuts and extensions are dealt with while their
// managers live, then the connections are closed, and the settings are saved after that, so that
// changes made on the way out are still included.
void shutdown(GApplication* application) {
    auto* self = CORVANE_INTERFACE_KAPPLICATION(application);
    auto* p = priv(self);
    // Both managers are missing when the program ends without ever having been activated, hence
    // the two checks.
    if (p->action) corvane_interface_actions_action_manager_save_shortcut(p->action.get());
    if (p->extensions) corvane_interface_extensions_extension_manager_shutdown(p->extensions.get());
    corvane_interface_business_connection_manager_close(corvane_interface_business_connection_manager_get_singleton());
    corvane::Error error;
    if (!corvane::shell::settings_save(error.out()))
        corvane_brennic_foundation_logging_service_error(nullptr, "Failed to save user setting: %s", error ? error->message : "");
    // Has to be the last message, since the next line closes the logging service.
    corvane_brennic_foundation_logging_service_info(nullptr, "app shutdown.");
    corvane_brennic_foundation_logging_service_shutdown();
    // Ends the warm-up begun in activate before GtkSourceView is finalised below.
    corvane_interface_editor_code_view_warm_up_cancel();
    // The cells of lists closed last are freed before the toolkit goes.
    corvane::widgets::release_cells_now();
    gtk_source_finalize();
    // Chains up last, because the steps above still need what the parent's shutdown takes down.
    G_APPLICATION_CLASS(corvane_interface_kapplication_parent_class)->shutdown(application);
}

// The result is borrowed, and NULL until the first activation and again after dispose.
CorvaneInterfaceContractsIdeIWorkbench* real_get_workbench2(CorvaneInterfaceContractsIdeIApplication* app) {
    auto* workbench = priv(CORVANE_INTERFACE_KAPPLICATION(app))->workbench.get();
    return workbench ? CORVANE_INTERFACE_CONTRACTS_IDE_IWORKBENCH(workbench) : nullptr;
}

void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* p = priv(CORVANE_INTERFACE_KAPPLICATION(obj));
    switch (id) {
    case PROP_APP_HOME: g_value_set_string(value, p->app_home.c_str()); break;
    case PROP_PROFILE: g_value_set_string(value, p->started ? p->profile.c_str() : nullptr); break;
    case PROP_DOCUMENT: g_value_set_string(value, p->started ? p->document.c_str() : nullptr); break;
    // g_value_set_object takes a reference for the value, unlike the plain getters further down,
    // which lend the pointer.
    case PROP_WORKBENCH: g_value_set_object(value, p->workbench.get()); break;
    case PROP_EXTENSIONS: g_value_set_object(value, p->extensions.get()); break;
    case PROP_ACTION: g_value_set_object(value, p->action.get()); break;
    case PROP_FILTERS: g_value_set_object(value, p->filters.get()); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}
void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    // Goes through the public setter, so that both ways of writing the property skip the
    // notification when the value is unchanged.
    if (id == PROP_APP_HOME)
        corvane_interface_kapplication_set_app_home(CORVANE_INTERFACE_KAPPLICATION(obj), g_value_get_string(value));
    else
        G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}
// The members are emptied here and not left to finalize: an object among them that refers back to
// the application would keep its count above zero, and finalize would never be reached.
void dispose(GObject* obj) {
    auto* p = priv(CORVANE_INTERFACE_KAPPLICATION(obj));
    p->extensions.reset();  // its hook object refers back to us
    p->action.reset();
    p->workbench.reset();
    G_OBJECT_CLASS(corvane_interface_kapplication_parent_class)->dispose(obj);
}
void finalize(GObject* obj) {
    // The destructors of the C++ members have to run here, as GObject frees the private memory
    // without calling them.
    corvane::priv_destroy(priv(CORVANE_INTERFACE_KAPPLICATION(obj)));
    // Compared first, so that the end of some other instance leaves the shared pointer alone.
    if (singleton == CORVANE_INTERFACE_KAPPLICATION(obj)) singleton = nullptr;
    G_OBJECT_CLASS(corvane_interface_kapplication_parent_class)->finalize(obj);
}

}  // namespace

static void iapplication_init(CorvaneInterfaceContractsIdeIApplicationInterface* iface) {
    iface->get_workbench2 = real_get_workbench2;
}

static void corvane_interface_kapplication_class_init(CorvaneInterfaceKApplicationClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->dispose = dispose;
    oc->finalize = finalize;
    auto* ac = G_APPLICATION_CLASS(klass);
    ac->startup = startup;
    ac->activate = activate;
    ac->shutdown = shutdown;
    auto ro = GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS);
    // Explicit notify leaves the signal to the setter; without it g_object_set would announce a
    // change even when the same path is written again.
    props[PROP_APP_HOME] = g_param_spec_string("app-home", nullptr, nullptr, "",
        GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
    props[PROP_PROFILE] = g_param_spec_string("profile", nullptr, nullptr, nullptr, ro);
    props[PROP_DOCUMENT] = g_param_spec_string("document", nullptr, nullptr, nullptr, ro);
    props[PROP_WORKBENCH] = g_param_spec_object("workbench", nullptr, nullptr, CORVANE_INTERFACE_TYPE_WORKBENCH, ro);
    props[PROP_EXTENSIONS] = g_param_spec_object("extensions", nullptr, nullptr,
                                                 CORVANE_INTERFACE_EXTENSIONS_TYPE_EXTENSION_MANAGER, ro);
    props[PROP_ACTION] = g_param_spec_object("action", nullptr, nullptr, CORVANE_INTERFACE_ACTIONS_TYPE_ACTION_MANAGER, ro);
    props[PROP_FILTERS] = g_param_spec_object("filters", nullptr, nullptr, G_TYPE_LIST_MODEL, ro);
    g_object_class_install_properties(oc, N_PROPS, props);
}

// Instance init runs before any property is set, so the setter finds a constructed string to
// compare with.
static void corvane_interface_kapplication_init(CorvaneInterfaceKApplication* self) {
    corvane::priv_construct(priv(self));
}

// Returns the same pointer on each call without adding a reference, so a caller that merely uses
// the application must not unref it.
CorvaneInterfaceKApplication* corvane_interface_kapplication_get_singleton(void) {
    // With the default flags a second launch under the same application id passes its activation
    // to the running process; activate relies on this to raise the existing window.
    if (!singleton)
        singleton = CORVANE_INTERFACE_KAPPLICATION(g_object_new(CORVANE_INTERFACE_TYPE_KAPPLICATION,
            "application-id", kAppId, "flags", G_APPLICATION_DEFAULT_FLAGS, nullptr));
    return singleton;
}

// The string is borrowed and empty until a home folder is set; setting another one invalidates the
// pointer.
const gchar* corvane_interface_kapplication_get_app_home(CorvaneInterfaceKApplication* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->app_home.c_str();
}

// NULL counts as the empty string. A change after startup still notifies but moves nothing: the
// profile, catalogue and icon paths were worked out once from the earlier value.
void corvane_interface_kapplication_set_app_home(CorvaneInterfaceKApplication* self, const gchar* value) {
    g_return_if_fail(self != NULL);
    std::string v = value ? value : "";
    if (v == priv(self)->app_home) return;
    priv(self)->app_home = std::move(v);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_APP_HOME]);
}

const gchar* corvane_interface_kapplication_get_profile(CorvaneInterfaceKApplication* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->started ? priv(self)->profile.c_str() : nullptr;
}
const gchar* corvane_interface_kapplication_get_document(CorvaneInterfaceKApplication* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->started ? priv(self)->document.c_str() : nullptr;
}
// Borrowed, and NULL before the first activation; the same goes for the action and extension
// managers below.
CorvaneInterfaceWorkbench* corvane_interface_kapplication_get_workbench(CorvaneInterfaceKApplication* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->workbench.get();
}
CorvaneInterfaceActionsActionManager* corvane_interface_kapplication_get_action(CorvaneInterfaceKApplication* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->action.get();
}
CorvaneInterfaceExtensionsExtensionManager* corvane_interface_kapplication_get_extensions(CorvaneInterfaceKApplication* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->extensions.get();
}
// Hands the message over once: the exchange empties the field, so a second call gives NULL. The
// caller frees the copy with g_free.
gchar* corvane_interface_kapplication_take_settings_problem(CorvaneInterfaceKApplication* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    auto* p = priv(self);
    if (p->settings_problem.empty()) return nullptr;
    return g_strdup(std::exchange(p->settings_problem, std::string()).c_str());
}
// Works like the method above for values that were replaced. At most one of the two messages is
// set by a startup, since they come from opposite branches of the settings load.
gchar* corvane_interface_kapplication_take_settings_unusable(CorvaneInterfaceKApplication* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    auto* p = priv(self);
    if (p->settings_unusable.empty()) return nullptr;
    return g_strdup(std::exchange(p->settings_unusable, std::string()).c_str());
}
// Borrowed, and NULL until startup has built the list.
GListModel* corvane_interface_kapplication_get_filters(CorvaneInterfaceKApplication* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return G_LIST_MODEL(priv(self)->filters.get());
}
// The cursor is a CSS name such as “pointer”. GTK itself reads a NULL name as a return to the
// inherited cursor, but here NULL is refused, so a caller wanting the plain arrow passes
// “default”.
void corvane_interface_kapplication_update_cursor(CorvaneInterfaceKApplication* self, GtkWidget* widget, const gchar* cursor) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(widget != NULL);
    g_return_if_fail(cursor != NULL);
    gtk_widget_set_cursor_from_name(widget, cursor);
}
