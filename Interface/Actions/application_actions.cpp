/*
 * Supplies the "app" action group, whose handlers act on the workbench or on a broadcast
 * announcement. Instance init passes the entry table to the base setup, which hands the group
 * object to the handlers as user data. From that pointer they reach the application and its
 * workbench at the moment of activation, so nothing is cached here. A "notification" activation
 * carries an id, which is looked up in the updater's timeline before the announcement's own action
 * decides what happens.
 */
#include "Interface/Actions/application_actions.hpp"

#include <glib/gi18n-lib.h>
#include "Common/ref.hpp"
#include "Interface/Business/showcase.hpp"
#include "Interface/Business/subscribe_analytics.hpp"
#include "Interface/Business/subscribe_updater.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Shell/shell_services.hpp"
#include "Interface/Shell/workbench.hpp"

struct _CorvaneInterfaceActionsApplicationActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsApplicationActions, corvane_interface_actions_application_actions,
                    CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

namespace {

// Gives null while the group has no application, so a caller that needs the window has to test for
// it.
CorvaneInterfaceWorkbench* workbench_of(gpointer group) {
    auto* app = corvane_interface_actions_actions_base_get_app(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(group));
    return app ? corvane_interface_kapplication_get_workbench(app) : nullptr;
}

// Announcement links are web pages: anything but http(s) is not opened.
void open_showcase(CorvaneInterfaceBusinessShowcase* item) {
    corvane::ui::open_and_report(corvane_interface_business_showcase_get_target(item), "app_message", "/message",
                                 "message");
}

void notification_activated(GSimpleAction*, GVariant* parameter, gpointer group) {
    g_return_if_fail(group != NULL);
    // A missing or wrongly typed parameter becomes id 0, which is then searched for like any other
    // id.
    gint id = parameter && g_variant_is_of_type(parameter, G_VARIANT_TYPE_INT32) ? g_variant_get_int32(parameter) : 0;
    auto* timeline = corvane_interface_business_subscribe_updater_get_timeline(
        corvane_interface_business_subscribe_updater_get_singleton());
    GeeArrayList* broadcasts = corvane_interface_business_subscribe_timeline_get_broadcasts(timeline);
    gint n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(broadcasts));
    corvane::Ref<CorvaneInterfaceBusinessShowcase> found;
    // The loop stops once something is found, so with duplicate ids the earliest announcement in
    // the list wins.
    for (gint i = 0; i < n && !found; i++) {
        auto* item = static_cast<CorvaneInterfaceBusinessShowcase*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(broadcasts), i));
        // The list hands out a reference of its own, released on the next line; retain adds the
        // one that keeps the match alive.
        if (corvane_interface_business_showcase_get_id(item) == id) found = corvane::retain(item);
        g_object_unref(item);
    }
    if (!found) return;
    // g_strcmp0 accepts a null action, and a value other than the two tested below ends the
    // handler without effect.
    const char* action = corvane_interface_business_showcase_get_action(found.get());
    if (g_strcmp0(action, "hyperlink") == 0) {
        open_showcase(found.get());
    } else if (g_strcmp0(action, "dialog") == 0) {
        auto* window = workbench_of(group);
        // The lambda holds its own copy of the reference, so the announcement outlives this
        // handler and is still there when the answer arrives.
        corvane::shell::ask_confirm(GTK_WIDGET(window), corvane::str_or(corvane_interface_business_showcase_get_title(found.get())),
                                    corvane::str_or(corvane_interface_business_showcase_get_content(found.get())),
                                    {_("Cancel"), _("Yes")}, [found](int answer) {
            // Cancel is the first label; an answer of zero or below leaves the link closed.
            if (answer > 0) open_showcase(found.get());
        });
    }
}

void exit_activated(GSimpleAction*, GVariant*, gpointer group) {
    g_return_if_fail(group != NULL);
    if (auto* window = workbench_of(group)) corvane_interface_workbench_request_exit(window);
}

// "notification" takes an int32 ("i") and "exit" takes no parameter; neither keeps a state.
const GActionEntry entries[] = {
    {"notification", notification_activated, "i", nullptr, nullptr, {0, 0, 0}},
    {"exit", exit_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
};
}  // namespace

static void corvane_interface_actions_application_actions_class_init(CorvaneInterfaceActionsApplicationActionsClass*) {}

static void corvane_interface_actions_application_actions_init(CorvaneInterfaceActionsApplicationActions* self) {
    corvane_interface_actions_actions_base_setup(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self), "app", _("Application"),
                                                 _("Application level actions"), entries, G_N_ELEMENTS(entries));
}

CorvaneInterfaceActionsApplicationActions* corvane_interface_actions_application_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_APPLICATION_ACTIONS(
        corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_APPLICATION_ACTIONS));
}
