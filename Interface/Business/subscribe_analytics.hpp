#pragma once

#include <gio/gio.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_BUSINESS_TYPE_SUBSCRIBE_ANALYTICS (corvane_interface_business_subscribe_analytics_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceBusinessSubscribeAnalytics, corvane_interface_business_subscribe_analytics,
                     CORVANE_INTERFACE_BUSINESS, SUBSCRIBE_ANALYTICS, GObject)

CorvaneInterfaceBusinessSubscribeAnalytics* corvane_interface_business_subscribe_analytics_new(void);
// Reports one usage event to the analytics endpoint of the network settings ("analytics_endpoint",
// with "analytics_measurement_id" and "analytics_api_secret"); nothing is sent while the endpoint
// is empty. Returns at once; failures are only logged and the finish never fails.
void corvane_interface_business_subscribe_analytics_report_analytics_data_v4(const gchar* event_name, const gchar* page_url,
                                                                             const gchar* page_title,
                                                                             GAsyncReadyCallback callback, gpointer user_data);
void corvane_interface_business_subscribe_analytics_report_analytics_data_v4_finish(GAsyncResult* result);

G_END_DECLS

#ifdef __cplusplus
#include <string>
namespace corvane::ui {
// The compact JSON body of one event: the installation id and one event with "url", "title",
// "platform" (the system's id) and "language" (the message locale before its ".").
std::string analytics_body(const std::string& event_name, const std::string& page_url, const std::string& page_title);
// Opens a link of the announcement feed with the default application and reports `event_name`
// with `page_url` and `page_title`. Only http and https links are opened (anything else is logged
// and refused, and nothing is reported); returns whether the link was opened.
bool open_and_report(const char* url, const char* event_name, const char* page_url, const char* page_title);
}  // namespace corvane::ui
#endif
