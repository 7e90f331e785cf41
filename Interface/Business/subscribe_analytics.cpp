#include "Interface/Business/subscribe_analytics.hpp"

// Usage reporting. No collection endpoint is configured, so a report sends nothing and completes.
struct _CorvaneInterfaceBusinessSubscribeAnalytics {
    GObject parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceBusinessSubscribeAnalytics, corvane_interface_business_subscribe_analytics, G_TYPE_OBJECT)

static void corvane_interface_business_subscribe_analytics_class_init(CorvaneInterfaceBusinessSubscribeAnalyticsClass*) {}
static void corvane_interface_business_subscribe_analytics_init(CorvaneInterfaceBusinessSubscribeAnalytics*) {}

CorvaneInterfaceBusinessSubscribeAnalytics* corvane_interface_business_subscribe_analytics_new(void) {
    return CORVANE_INTERFACE_BUSINESS_SUBSCRIBE_ANALYTICS(g_object_new(CORVANE_INTERFACE_BUSINESS_TYPE_SUBSCRIBE_ANALYTICS, nullptr));
}

void corvane_interface_business_subscribe_analytics_report_analytics_data_v4(const gchar* event_name, const gchar* page_url,
                                                                             const gchar* page_title,
                                                                             GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(event_name != NULL);
    g_return_if_fail(page_url != NULL);
    g_return_if_fail(page_title != NULL);
    if (!callback) return;
    GTask* task = g_task_new(nullptr, nullptr, callback, user_data);
    g_task_set_source_tag(task, (gpointer)corvane_interface_business_subscribe_analytics_report_analytics_data_v4);
    g_task_return_boolean(task, TRUE);
    g_object_unref(task);
}

void corvane_interface_business_subscribe_analytics_report_analytics_data_v4_finish(GAsyncResult* result) {
    g_return_if_fail(G_IS_TASK(result));
    g_task_propagate_boolean(G_TASK(result), nullptr);
}
