#pragma once

#include <gio/gio.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_BUSINESS_TYPE_SUBSCRIBE_ANALYTICS (corvane_interface_business_subscribe_analytics_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceBusinessSubscribeAnalytics, corvane_interface_business_subscribe_analytics,
                     CORVANE_INTERFACE_BUSINESS, SUBSCRIBE_ANALYTICS, GObject)

CorvaneInterfaceBusinessSubscribeAnalytics* corvane_interface_business_subscribe_analytics_new(void);
// Reports one usage event; returns at once, failures are handled inside.
void corvane_interface_business_subscribe_analytics_report_analytics_data_v4(const gchar* event_name, const gchar* page_url,
                                                                             const gchar* page_title,
                                                                             GAsyncReadyCallback callback, gpointer user_data);
void corvane_interface_business_subscribe_analytics_report_analytics_data_v4_finish(GAsyncResult* result);

G_END_DECLS
