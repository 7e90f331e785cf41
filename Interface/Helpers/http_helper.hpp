#pragma once

#include <gio/gio.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_HELPERS_TYPE_HTTP_HELPER (corvane_interface_helpers_http_helper_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceHelpersHttpHelper, corvane_interface_helpers_http_helper,
                     CORVANE_INTERFACE_HELPERS, HTTP_HELPER, GObject)

// Asynchronous HTTP over libsoup with the proxy of the user's network settings. Every call has a
// session of its own and completes on the main context that started it. Only http and https URLs
// are fetched. An answer whose status is not 2xx is a failure: domain "HTTP", the status as code.

// The body of the answer (a new GByteArray), or NULL with an error.
void corvane_interface_helpers_http_helper_request_simple_async(const gchar* method, const gchar* url,
                                                               GAsyncReadyCallback callback, gpointer user_data);
GByteArray* corvane_interface_helpers_http_helper_request_simple_finish(GAsyncResult* result, GError** error);
// Sends `json_data` as an "application/json" body.
void corvane_interface_helpers_http_helper_request_with_json_async(const gchar* method, const gchar* url,
                                                                  const gchar* json_data, GAsyncReadyCallback callback,
                                                                  gpointer user_data);
GByteArray* corvane_interface_helpers_http_helper_request_with_json_finish(GAsyncResult* result, GError** error);
// Downloads into `filename`: the data goes to a temporary file in the same folder that replaces
// `filename` only when the whole answer has arrived. TRUE on success; failures are logged.
void corvane_interface_helpers_http_helper_download_file(const gchar* url, const gchar* filename,
                                                        GAsyncReadyCallback callback, gpointer user_data);
gboolean corvane_interface_helpers_http_helper_download_file_finish(GAsyncResult* result);
// The same without the proxy and without request headers of ours.
void corvane_interface_helpers_http_helper_download_file_simple(const gchar* url, const gchar* filename,
                                                               GAsyncReadyCallback callback, gpointer user_data);
gboolean corvane_interface_helpers_http_helper_download_file_simple_finish(GAsyncResult* result);

G_END_DECLS

#ifdef __cplusplus
#include <string>
typedef struct _SoupSession SoupSession;
typedef struct _SoupMessage SoupMessage;
typedef struct _CorvaneBrennicContractsSettingNetworkSetting CorvaneBrennicContractsSettingNetworkSetting;
namespace corvane::ui {
// A new libsoup session through the proxy of the user's network settings, or a plain one when no
// proxy is switched on. Certificates are checked against the system's store.
SoupSession* http_session_new();
// The same for a given network settings group (a plain session for NULL).
SoupSession* http_session_new_for(CorvaneBrennicContractsSettingNetworkSetting* network);
// Readies `session` (one of those above, not yet connected) for sending `msg`: a plain-http
// message does not make it read the system's certificate store; a redirect to https, or an https
// message sent on the session later, makes it take the store again.
void http_prepare(SoupSession* session, SoupMessage* msg);
// Whether an online service may be asked at `url`: https, or plain http to a loopback address
// (127.0.0.0/8, ::1, localhost) only.
bool online_url_allowed(const std::string& url);
// `value` percent-encoded for a URL query (every reserved character escaped, UTF-8 escaped too).
std::string query_escape(const std::string& value);
// The fixed browser identification sent by the online services.
extern const char* const http_user_agent;

// The proxy URI of the network settings: "http://host:port/" for type 0, "socks://…" otherwise,
// with "user:password@" when both are set; user name and password are percent-encoded.
std::string http_proxy_uri(unsigned type, const std::string& host, unsigned port, const std::string& user,
                           const std::string& password);
}  // namespace corvane::ui
#endif
