#include "Interface/Business/subscribe_updater.hpp"

#include <string>

// No announcement or version service is configured: the timeline stays empty, no version reply
// arrives and nothing is downloaded. Every request completes on the main loop.
struct _CorvaneInterfaceBusinessSubscribeUpdater {
    GObject parent_instance;
    CorvaneInterfaceBusinessSubscribeTimeline* timeline;
    CorvaneInterfaceBusinessAppVersion* version;
    gchar* profile;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceBusinessSubscribeUpdater, corvane_interface_business_subscribe_updater, G_TYPE_OBJECT)

static void finalize(GObject* obj) {
    auto* self = CORVANE_INTERFACE_BUSINESS_SUBSCRIBE_UPDATER(obj);
    g_clear_object(&self->timeline);
    g_clear_object(&self->version);
    g_free(self->profile);
    G_OBJECT_CLASS(corvane_interface_business_subscribe_updater_parent_class)->finalize(obj);
}

static void corvane_interface_business_subscribe_updater_class_init(CorvaneInterfaceBusinessSubscribeUpdaterClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
}

static void corvane_interface_business_subscribe_updater_init(CorvaneInterfaceBusinessSubscribeUpdater* self) {
    self->timeline = corvane_interface_business_subscribe_timeline_new();
}

namespace {
void complete(gpointer self, GAsyncReadyCallback callback, gpointer user_data, gboolean value) {
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    g_task_return_boolean(task, value);
    g_object_unref(task);
}
gboolean finish(GAsyncResult* result) {
    return G_IS_TASK(result) ? g_task_propagate_boolean(G_TASK(result), nullptr) : FALSE;
}
}  // namespace

CorvaneInterfaceBusinessSubscribeUpdater* corvane_interface_business_subscribe_updater_get_singleton(void) {
    static CorvaneInterfaceBusinessSubscribeUpdater* instance = nullptr;
    if (!instance)
        instance = CORVANE_INTERFACE_BUSINESS_SUBSCRIBE_UPDATER(
            g_object_new(CORVANE_INTERFACE_BUSINESS_TYPE_SUBSCRIBE_UPDATER, nullptr));
    return instance;
}

void corvane_interface_business_subscribe_updater_initialize(CorvaneInterfaceBusinessSubscribeUpdater* self,
                                                             const gchar* profile) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(profile != NULL);
    g_free(self->profile);
    self->profile = g_strdup(profile);
}

void corvane_interface_business_subscribe_updater_update_timeline(CorvaneInterfaceBusinessSubscribeUpdater* self,
                                                                  GDateTime*, GAsyncReadyCallback callback,
                                                                  gpointer user_data) {
    g_return_if_fail(self != NULL);
    complete(self, callback, user_data, FALSE);
}
gboolean corvane_interface_business_subscribe_updater_update_timeline_finish(CorvaneInterfaceBusinessSubscribeUpdater* self,
                                                                             GAsyncResult* result) {
    g_return_val_if_fail(self != NULL, FALSE);
    return finish(result);
}
CorvaneInterfaceBusinessSubscribeTimeline* corvane_interface_business_subscribe_updater_get_timeline(
    CorvaneInterfaceBusinessSubscribeUpdater* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return self->timeline;
}
void corvane_interface_business_subscribe_updater_update_version(CorvaneInterfaceBusinessSubscribeUpdater* self,
                                                                 GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(self != NULL);
    complete(self, callback, user_data, FALSE);
}
void corvane_interface_business_subscribe_updater_update_version_finish(CorvaneInterfaceBusinessSubscribeUpdater* self,
                                                                        GAsyncResult* result) {
    g_return_if_fail(self != NULL);
    finish(result);
}
CorvaneInterfaceBusinessAppVersion* corvane_interface_business_subscribe_updater_get_version(
    CorvaneInterfaceBusinessSubscribeUpdater* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return self->version;
}
void corvane_interface_business_subscribe_updater_update_instance(CorvaneInterfaceBusinessSubscribeUpdater* self,
                                                                  GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(self != NULL);
    if (callback) complete(self, callback, user_data, TRUE);
}
void corvane_interface_business_subscribe_updater_update_instance_finish(CorvaneInterfaceBusinessSubscribeUpdater* self,
                                                                         GAsyncResult* result) {
    g_return_if_fail(self != NULL);
    finish(result);
}
