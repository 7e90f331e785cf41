/*
 * Implements the commands that belong to the main window as a whole: its tabs, the about window,
 * the update and the preferences. The handlers receive the group as user data and, where they need
 * the window, go from it to the application and on to the workbench. Either step can yield NULL,
 * so the window is looked up on each activation and not stored. The about window also draws on a
 * text builder that other code can call for the same system information.
 */
#include "Interface/Actions/workbench_actions.hpp"

#include <adwaita.h>
#include <glib/gi18n-lib.h>
#include <gtksourceview/gtksource.h>
#include <json-glib/json-glib.h>
#include <libpanel.h>
#include <libpq-fe.h>
#include <libsoup/soup.h>
#include <openssl/crypto.h>
#include <string>
#include "Common/ref.hpp"
#include "Interface/Business/subscribe_updater.hpp"
#include "Interface/Dialogs/preferences_dialog.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Shell/workbench.hpp"

struct _CorvaneInterfaceActionsWorkbenchActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsWorkbenchActions, corvane_interface_actions_workbench_actions,
                    CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

namespace {

// NULL when the group has no application or the application has no workbench; callers must test
// for it. The pointer is not released by them.
CorvaneInterfaceWorkbench* workbench_of(gpointer group) {
    auto* app = corvane_interface_actions_actions_base_get_app(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(group));
    return app ? corvane_interface_kapplication_get_workbench(app) : nullptr;
}

// The version of the build as four numbers.
std::string version_string() {
    std::string v = CORVANE_VERSION;
    int dots = 0;
    for (char c : v) dots += c == '.';
    for (; dots < 3; dots++) v += ".0";
    return v;
}

// Only the first word goes through translation; \" PostgreSQL\" is added as it stands.
std::string program_name() { return std::string(_("Corvane")) + " PostgreSQL"; }

// Makes one handler per tab command by pasting the name: tab_pin gives tab_pin_activated, which
// calls corvane_interface_workbench_action_tab_pin. The names must therefore match the workbench
// functions and the entries table below.
#define TAB_ACTION(name)                                                              \
    void name##_activated(GSimpleAction*, GVariant*, gpointer group) {                \
        g_return_if_fail(group != NULL);                                              \
        if (auto* window = workbench_of(group)) corvane_interface_workbench_action_##name(window); \
    }
TAB_ACTION(tab_pin)
TAB_ACTION(tab_unpin)
TAB_ACTION(tab_close_active)
TAB_ACTION(tab_close_others)
TAB_ACTION(tab_close_left)
TAB_ACTION(tab_close_right)
TAB_ACTION(tab_close_all)
#undef TAB_ACTION

void tab_new_activated(GSimpleAction*, GVariant*, gpointer group) {
    g_return_if_fail(group != NULL);
    auto* window = workbench_of(group);
    if (!window) return;
    // The new workspace comes back with a reference for the caller; it isn't needed here, so it is
    // dropped at once.
    if (auto* workspace = corvane_interface_workbench_create_workspace(window)) g_object_unref(workspace);
}

void about_activated(GSimpleAction*, GVariant*, gpointer group) {
    g_return_if_fail(group != NULL);
    auto* app = corvane_interface_actions_actions_base_get_app(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(group));
    std::string name = program_name();
    std::string version = name + " " + version_string();
    corvane::CString title(g_strdup_printf(_("About %s"), name.c_str()));
    corvane::CString info(corvane_interface_actions_workbench_actions_system_information());
    GtkWidget* about = gtk_about_dialog_new();
    gtk_window_set_modal(GTK_WINDOW(about), TRUE);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(about), TRUE);
    // Destroying with the parent takes effect only through this link. The active window may be
    // NULL, which GTK accepts as no parent.
    if (app) gtk_window_set_transient_for(GTK_WINDOW(about), gtk_application_get_active_window(GTK_APPLICATION(app)));
    gtk_about_dialog_set_program_name(GTK_ABOUT_DIALOG(about), name.c_str());
    gtk_window_set_title(GTK_WINDOW(about), title.get());
    gtk_about_dialog_set_comments(GTK_ABOUT_DIALOG(about), _("SQL client and admin tool for popular databases"));
    gtk_about_dialog_set_version(GTK_ABOUT_DIALOG(about), version.c_str());
    gtk_about_dialog_set_logo_icon_name(GTK_ABOUT_DIALOG(about), "org.gnome.Corvane");
    // GTK copies the strings it is given, so the locals may go out of scope while the window stays
    // open.
    gtk_about_dialog_set_system_information(GTK_ABOUT_DIALOG(about), info.get());
    gtk_window_present(GTK_WINDOW(about));
}

void version_update_activated(GSimpleAction*, GVariant*, gpointer group) {
    g_return_if_fail(group != NULL);
    auto* updater = corvane_interface_business_subscribe_updater_get_singleton();
    // With a version already known the update starts right away; otherwise the version is fetched
    // first and the update follows in the callback.
    if (corvane_interface_business_subscribe_updater_get_version(updater)) {
        corvane_interface_business_subscribe_updater_update_instance(updater, nullptr, nullptr);
        return;
    }
    corvane_interface_business_subscribe_updater_update_version(updater, [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* updater = CORVANE_INTERFACE_BUSINESS_SUBSCRIBE_UPDATER(source);
        corvane_interface_business_subscribe_updater_update_version_finish(updater, result);
        corvane_interface_business_subscribe_updater_update_instance(updater, nullptr, nullptr);
        // Releases the reference taken on the group when the request started, which kept the group
        // alive until this point.
        g_object_unref(data);
    }, g_object_ref(group));
}

// Each activation opens another preferences window over the workbench.
void settings_activated(GSimpleAction*, GVariant*, gpointer group) {
    g_return_if_fail(group != NULL);
    auto* window = workbench_of(group);
    auto* prefs = corvane_interface_dialogs_preferences_dialog_new();
    // Without a workbench the preferences still open, just with no parent window.
    if (window) gtk_window_set_transient_for(GTK_WINDOW(prefs), GTK_WINDOW(window));
    gtk_window_present(GTK_WINDOW(prefs));
}

// No entry has a parameter type or a state, so these are plain commands and the handlers ignore
// their first two arguments.
const GActionEntry entries[] = {
    {"tab_new", tab_new_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"tab_pin", tab_pin_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"tab_unpin", tab_unpin_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"tab_close_active", tab_close_active_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"tab_close_others", tab_close_others_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"tab_close_left", tab_close_left_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"tab_close_right", tab_close_right_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"tab_close_all", tab_close_all_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"about", about_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"version_update", version_update_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"settings", settings_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
};
}  // namespace

// Returns a newly allocated string that the caller must free with g_free. Lines under a heading
// start with a tab, and the headings are translated while the library names are not.
gchar* corvane_interface_actions_workbench_actions_system_information(void) {
    std::string name = program_name();
    GString* text = g_string_new(nullptr);
    g_string_append_printf(text, "%s %s\n", name.c_str(), version_string().c_str());
    // The line break is part of the translated text, so a translation has to keep it.
    g_string_append(text, _("Platform\n"));
    // GLib gives NULL when the system doesn't tell its name; \"Linux\" is then shown instead.
    corvane::CString os(g_get_os_info(G_OS_INFO_KEY_PRETTY_NAME));
    g_string_append_printf(text, "\t%s\n", corvane::str_or(os.get(), "Linux"));
    g_string_append(text, _("Compiler\n"));
#if defined(__clang__)
    // Clang is tested first because it defines __GNUC__ as well and would otherwise be reported as
    // GCC. Another compiler leaves the heading without a line below it.
    g_string_append_printf(text, "\tClang %s\n", __clang_version__);
#elif defined(__GNUC__)
    g_string_append_printf(text, "\tGCC %d.%d.%d\n", __GNUC__, __GNUC_MINOR__, __GNUC_PATCHLEVEL__);
#endif
    // The versions of the libraries this process runs with; json-glib and libpanel tell theirs
    // only at build time.
    g_string_append(text, _("Core libraries\n"));
    g_string_append_printf(text, "\tGLib %u.%u.%u\n", glib_major_version, glib_minor_version, glib_micro_version);
    g_string_append_printf(text, "\tJSON-GLib %u.%u.%u\n", JSON_MAJOR_VERSION, JSON_MINOR_VERSION, JSON_MICRO_VERSION);
    g_string_append_printf(text, "\tlibsoup %u.%u.%u\n", soup_get_major_version(), soup_get_minor_version(),
                           soup_get_micro_version());
    g_string_append_printf(text, "\tOpenSSL %u.%u.%u\n", OPENSSL_version_major(), OPENSSL_version_minor(),
                           OPENSSL_version_patch());
    g_string_append_printf(text, "\tGTK %d.%d.%d\n", gtk_get_major_version(), gtk_get_minor_version(), gtk_get_micro_version());
    g_string_append_printf(text, "\tlibadwaita %d.%d.%d\n", adw_get_major_version(), adw_get_minor_version(),
                           adw_get_micro_version());
    g_string_append_printf(text, "\tlibpanel %d.%d.%d\n", PANEL_MAJOR_VERSION, PANEL_MINOR_VERSION, PANEL_MICRO_VERSION);
    g_string_append_printf(text, "\tGtkSourceView %d.%d.%d\n", gtk_source_get_major_version(),
                           gtk_source_get_minor_version(), gtk_source_get_micro_version());
    // This heading carries the tab of the next line too, which is why the libpq format has none.
    g_string_append(text, _("Database libraries\n\t"));
    // libpq packs its version into one number: 170004 gives 170004 / 10000 = 17 and 170004 % 10000
    // = 4, shown as 17.4. This split fits the two-part numbering used since PostgreSQL 10.
    int pq = PQlibVersion();
    g_string_append_printf(text, "libpq %d.%d", pq / 10000, pq % 10000);
    // Frees only the GString wrapper and passes its buffer on to the caller.
    return g_string_free(text, FALSE);
}

static void corvane_interface_actions_workbench_actions_class_init(CorvaneInterfaceActionsWorkbenchActionsClass*) {}

static void corvane_interface_actions_workbench_actions_init(CorvaneInterfaceActionsWorkbenchActions* self) {
    corvane_interface_actions_actions_base_setup(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self), "workbench", _("Workbench"),
                                                 _("Workbench actions"), entries, G_N_ELEMENTS(entries));
}

CorvaneInterfaceActionsWorkbenchActions* corvane_interface_actions_workbench_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_WORKBENCH_ACTIONS(
        corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_WORKBENCH_ACTIONS));
}
