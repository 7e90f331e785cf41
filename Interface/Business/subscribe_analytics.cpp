/*
 * Sends usage events as JSON over HTTP POST to the endpoint from the network settings, and opens
 * web links while reporting that they were opened. open_and_report checks a link, hands it to the
 * default application and starts a report; the report function builds the address and body and
 * starts the send, which sent finishes. One GTask reference travels along this path and is dropped
 * once, at an early exit or in sent. The task completes with TRUE even on failure, so trouble
 * shows only in the log.
 */
#include "Interface/Business/subscribe_analytics.hpp"

#include <clocale>
#include <glib/gi18n-lib.h>
#include <json-glib/json-glib.h>
#include <libsoup/soup.h>
#include <memory>
#include <string>
#include "Brennic/Contracts/Setting/network_setting.hpp"
#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Common/ref.hpp"
#include "Interface/Business/subscribe_updater.hpp"
#include "Interface/Helpers/action_helper.hpp"
#include "Interface/Helpers/http_helper.hpp"
#include "Interface/Helpers/main_log.hpp"

using corvane::CString;
using corvane::ui::LogLevel;
using corvane::ui::main_log;

struct _CorvaneInterfaceBusinessSubscribeAnalytics {
    GObject parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceBusinessSubscribeAnalytics, corvane_interface_business_subscribe_analytics, G_TYPE_OBJECT)

static void corvane_interface_business_subscribe_analytics_class_init(CorvaneInterfaceBusinessSubscribeAnalyticsClass*) {}
static void corvane_interface_business_subscribe_analytics_init(CorvaneInterfaceBusinessSubscribeAnalytics*) {}

namespace {

std::string platform() {
    CString id(g_get_os_info(G_OS_INFO_KEY_ID));
    if (id) return id.get();
    CString name(g_get_os_info(G_OS_INFO_KEY_NAME));
    return corvane::str_or(name.get());
}

// Passing null to setlocale only queries the message locale. Cutting at the dot turns
// "de_DE.UTF-8" into "de_DE", while "C" has no dot and stays whole.
std::string language() {
    std::string locale = corvane::str_or(setlocale(LC_MESSAGES, nullptr));
    if (auto dot = locale.find('.'); dot != std::string::npos) locale.resize(dot);
    return locale;
}

// What must outlive the call that starts a send; sent frees it. The session reference keeps the
// session alive until the reply arrives, and the task pointer carries the reference made by
// g_task_new.
struct Report {
    GTask* task;
    std::string page_title;
    corvane::Ref<SoupSession> session;
};

// Takes back ownership of the Report. The message belongs to the task and is only borrowed, which
// is why the task is released last.
void sent(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Report> report(static_cast<Report*>(data));
    corvane::Error error;
    auto* msg = SOUP_MESSAGE(g_task_get_task_data(report->task));
    auto stream = corvane::adopt(soup_session_send_finish(SOUP_SESSION(source), result, error.out()));
    // Success needs both a finished transfer and a 2xx status: 204 is logged as sent, 404 as a
    // failure.
    if (!error && msg->status_code >= 200 && msg->status_code < 300) {
        main_log(LogLevel::Info, "report analytics(v4) data: %s.", report->page_title.c_str());
    } else {
        // An HTTP failure arrives without a GError, so one is made with the status as its code;
        // one log line then serves both kinds of failure.
        if (!error)
            error.reset(g_error_new_literal(g_quark_from_static_string("HTTP"), int(msg->status_code),
                                            _("Failed to send HTTP request.")));
        main_log(LogLevel::Error, "Failed to report analytics(v4) data: %d : %s", error->code, error->message);
    }
    // The reply's content is not read. The pending close holds its own reference to the stream,
    // which is null after a failed transfer.
    if (stream) g_input_stream_close_async(stream.get(), G_PRIORITY_DEFAULT, nullptr, nullptr, nullptr);
    g_task_return_boolean(report->task, TRUE);
    g_object_unref(report->task);
}

}  // namespace

namespace corvane::ui {

std::string analytics_body(const std::string& event_name, const std::string& page_url, const std::string& page_title) {
    auto builder = corvane::adopt(json_builder_new());
    JsonBuilder* b = builder.get();
    json_builder_begin_object(b);
    json_builder_set_member_name(b, "client_id");
    json_builder_add_string_value(b, installation_id().c_str());
    json_builder_set_member_name(b, "events");
    json_builder_begin_array(b);
    json_builder_begin_object(b);
    json_builder_set_member_name(b, "name");
    json_builder_add_string_value(b, event_name.c_str());
    json_builder_set_member_name(b, "params");
    json_builder_begin_object(b);
    const std::pair<const char*, std::string> params[] = {
        {"url", page_url}, {"title", page_title}, {"platform", platform()}, {"language", language()}};
    for (const auto& [name, value] : params) {
        json_builder_set_member_name(b, name);
        json_builder_add_string_value(b, value.c_str());
    }
    json_builder_end_object(b);
    json_builder_end_object(b);
    json_builder_end_array(b);
    json_builder_end_object(b);
    // The builder hands over a reference and json_to_string allocates fresh text, so the node can
    // be released before the text is copied out.
    JsonNode* root = json_builder_get_root(b);
    CString text(json_to_string(root, FALSE));
    json_node_unref(root);
    return text.get();
}

bool open_and_report(const char* url, const char* event_name, const char* page_url, const char* page_title) {
    // A relative link such as "/page" has no scheme and is refused like a null url or "file:". The
    // comparison ignores case, so "HTTPS:" passes.
    CString scheme(url ? g_uri_parse_scheme(url) : nullptr);
    if (!scheme || (g_ascii_strcasecmp(scheme.get(), "https") != 0 && g_ascii_strcasecmp(scheme.get(), "http") != 0)) {
        main_log(LogLevel::Warning, "open url refused: %s", corvane::str_or(url));
        return false;
    }
    corvane_interface_helpers_action_helper_open_with_default_app(url);
    corvane_interface_business_subscribe_analytics_report_analytics_data_v4(event_name, page_url, page_title, nullptr,
                                                                            nullptr);
    return true;
}

}  // namespace corvane::ui

CorvaneInterfaceBusinessSubscribeAnalytics* corvane_interface_business_subscribe_analytics_new(void) {
    return CORVANE_INTERFACE_BUSINESS_SUBSCRIBE_ANALYTICS(g_object_new(CORVANE_INTERFACE_BUSINESS_TYPE_SUBSCRIBE_ANALYTICS, nullptr));
}

void corvane_interface_business_subscribe_analytics_report_analytics_data_v4(const gchar* event_name, const gchar* page_url,
                                                                             const gchar* page_title,
                                                                             GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(event_name != NULL);
    g_return_if_fail(page_url != NULL);
    g_return_if_fail(page_title != NULL);
    // This reference must be released on each way out, here or in sent. A task that returns before
    // control is back in the main loop calls its callback later from there, not inside this
    // function.
    GTask* task = g_task_new(nullptr, nullptr, callback, user_data);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(corvane_interface_business_subscribe_analytics_report_analytics_data_v4));

    // The network settings are borrowed from this object, so it has to stay in scope until the
    // measurement id and secret have been read.
    auto setting = corvane::adopt(corvane_brennic_helpers_service_helper_setting());
    auto* net = setting ? corvane_brennic_contracts_setting_user_setting_get_network(setting.get()) : nullptr;
    // Missing settings count as an empty endpoint, so net is not null past the check below.
    // Trailing slashes would double the one before the path; an endpoint of only "/" ends up empty
    // and turns reporting off.
    std::string endpoint = net ? corvane_brennic_contracts_setting_network_setting_get_analytics_endpoint(net) : "";
    while (!endpoint.empty() && endpoint.back() == '/') endpoint.pop_back();
    if (endpoint.empty()) {
        // No collection endpoint chosen: nothing leaves the machine.
        g_task_return_boolean(task, TRUE);
        g_object_unref(task);
        return;
    }
    using corvane::ui::query_escape;
    std::string url = endpoint + "/mp/collect?measurement_id=" +
                      query_escape(corvane_brennic_contracts_setting_network_setting_get_analytics_measurement_id(net)) +
                      "&api_secret=" +
                      query_escape(corvane_brennic_contracts_setting_network_setting_get_analytics_api_secret(net));
    std::string body = corvane::ui::analytics_body(event_name, page_url, page_title);
    // The api secret is registered with the secret helper, so the log masks it.
    main_log(LogLevel::Warning, "analytics(v4) url: %s => %s", url.c_str(), body.c_str());
    // A refused url and one libsoup cannot parse both end as a null message and share the exit
    // below.
    SoupMessage* msg = corvane::ui::online_url_allowed(url) ? soup_message_new("POST", url.c_str()) : nullptr;
    if (!msg) {
        main_log(LogLevel::Error, "Failed to report analytics(v4) data: %d : %s", 0, "the endpoint must use https");
        g_task_return_boolean(task, TRUE);
        g_object_unref(task);
        return;
    }
    // The task now owns the message; sent fetches it from there to read the status.
    g_task_set_task_data(task, msg, g_object_unref);
    // The body is a local string that is gone before the send finishes, hence the copy.
    soup_message_set_request(msg, "application/json", SOUP_MEMORY_COPY, body.data(), body.size());
    soup_message_headers_replace(msg->request_headers, "Content-Type", "application/json");
    soup_message_headers_append(msg->request_headers, "user-agent", corvane::ui::http_user_agent);
    auto* report = new Report{task, page_title, corvane::adopt(corvane::ui::http_session_new())};
    corvane::ui::http_prepare(report->session.get(), msg);
    soup_session_send_async(report->session.get(), msg, nullptr, sent, report);
}

// Collects the result to complete the GTask protocol; it is TRUE on each path, so nothing is
// returned.
void corvane_interface_business_subscribe_analytics_report_analytics_data_v4_finish(GAsyncResult* result) {
    g_return_if_fail(G_IS_TASK(result));
    g_task_propagate_boolean(G_TASK(result), nullptr);
}
