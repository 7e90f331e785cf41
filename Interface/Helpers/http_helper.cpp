/*
 * Sends HTTP requests and downloads files through libsoup without blocking, and provides proxy
 * URIs, URL checks, sessions and the choice of certificate store. One GTask carries a Call with
 * the streams and buffers of an operation through a chain of callbacks; whichever callback ends
 * the chain returns the result and drops the task. A request is sent, read in a loop and closed,
 * and yields the body. A download alternates reads and writes into a hidden file, closes both
 * streams, then moves the file to its target. Requests report a GError; downloads log theirs and
 * report FALSE.
 */
#include "Interface/Helpers/http_helper.hpp"

#include <glib/gi18n-lib.h>
#include <libsoup/soup.h>
#include <string>
#include <vector>

#include "Brennic/Contracts/Setting/network_setting.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Common/ref.hpp"
#include "Interface/Helpers/main_log.hpp"

using corvane::Ref;
using corvane::ui::LogLevel;
using corvane::ui::main_log;

struct _CorvaneInterfaceHelpersHttpHelper {
    GObject parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceHelpersHttpHelper, corvane_interface_helpers_http_helper, G_TYPE_OBJECT)

static void corvane_interface_helpers_http_helper_class_init(CorvaneInterfaceHelpersHttpHelperClass*) {}
static void corvane_interface_helpers_http_helper_init(CorvaneInterfaceHelpersHttpHelper*) {}

namespace corvane::ui {

std::string http_proxy_uri(unsigned type, const std::string& host, unsigned port, const std::string& user,
                           const std::string& password) {
    std::string uri = type == 0 ? "http://" : "socks://";
    if (!user.empty() && !password.empty()) {
        // Escaping keeps characters with a meaning in a URI out of the user part: "p@ss" becomes
        // "p%40ss", so the host still starts after the one "@".
        CString u(g_uri_escape_string(user.c_str(), nullptr, FALSE));
        CString p(g_uri_escape_string(password.c_str(), nullptr, FALSE));
        uri += std::string(u.get()) + ":" + p.get() + "@";
    }
    // An IPv6 address goes in brackets.
    bool v6 = host.find(':') != std::string::npos && host.front() != '[';
    uri += v6 ? "[" + host + "]" : host;
    uri += ":" + std::to_string(port) + "/";
    return uri;
}

const char* const http_user_agent =
    "Mozilla/5.0 AppleWebKit/537.36 Chrome/106.0.0.0 Safari/537.36 Edg/106.0.1370.37";

bool online_url_allowed(const std::string& url) {
    SoupURI* uri = soup_uri_new(url.c_str());
    if (!uri) return false;
    bool ok = false;
    // libsoup interns its scheme strings, so comparing pointers is enough.
    if (uri->scheme == SOUP_URI_SCHEME_HTTPS) {
        ok = uri->host && *uri->host;
    } else if (uri->scheme == SOUP_URI_SCHEME_HTTP && uri->host) {
        std::string host = uri->host;
        if (g_ascii_strcasecmp(host.c_str(), "localhost") == 0 || host == "::1") {
            ok = true;
        } else {
            // Parsing yields null for text that is not an address literal, which leaves the answer
            // false.
            auto addr = adopt(g_inet_address_new_from_string(host.c_str()));
            ok = addr && g_inet_address_get_is_loopback(addr.get());
        }
    }
    soup_uri_free(uri);
    return ok;
}

// Encodes one value for a query, not a whole URL, since "/", "&" and "=" are escaped too: "a b&c"
// becomes "a%20b%26c".
std::string query_escape(const std::string& value) {
    CString e(g_uri_escape_string(value.c_str(), nullptr, FALSE));
    return e.get();
}

SoupSession* http_session_new() {
    // The setting object stays alive until the session is built, as its network part is used
    // during that call. Without a setting the session gets no configured proxy.
    auto setting = adopt(corvane_brennic_helpers_service_helper_setting());
    return http_session_new_for(setting ? corvane_brennic_contracts_setting_user_setting_get_network(setting.get()) : nullptr);
}

// The proxy values are read once, so a later change of the setting does not reach a session made
// here. Null or a switched-off proxy gives a plain session. The caller owns the result.
SoupSession* http_session_new_for(CorvaneBrennicContractsSettingNetworkSetting* net) {
    if (net && corvane_brennic_contracts_setting_network_setting_get_proxy_using(net)) {
        std::string uri = http_proxy_uri(corvane_brennic_contracts_setting_network_setting_get_proxy_type(net),
                                         corvane_brennic_contracts_setting_network_setting_get_proxy_host(net),
                                         corvane_brennic_contracts_setting_network_setting_get_proxy_port(net),
                                         corvane_brennic_contracts_setting_network_setting_get_proxy_username(net),
                                         corvane_brennic_contracts_setting_network_setting_get_proxy_password(net));
        // An empty ignore list sends all hosts through the proxy, local ones included.
        const gchar* no_bypass[] = {nullptr};
        auto resolver = adopt(g_simple_proxy_resolver_new(uri.c_str(), const_cast<gchar**>(no_bypass)));
        // The URI holds the credentials: it is never logged.
        return soup_session_new_with_options("proxy-resolver", resolver.get(), nullptr);
    }
    return soup_session_new();
}

namespace {

// Set on a session whose certificate store was left out for plain http.
constexpr const char* kWithoutStore = "corvane-http-without-store";

// The session takes the system's certificate store again before a TLS connection.
void take_system_store(SoupSession* session) {
    // A session without the mark did not lose its store in http_prepare, so whatever store it has
    // is left alone.
    if (!g_object_get_data(G_OBJECT(session), kWithoutStore)) return;
    GTlsDatabase* system = g_tls_backend_get_default_database(g_tls_backend_get_default());
    g_object_set(session, "tls-database", system, nullptr);
    if (system) g_object_unref(system);
    g_object_set_data(G_OBJECT(session), kWithoutStore, nullptr);
}

}  // namespace

// Has to run before a message is sent, once for each message, because it hooks that message's
// redirects. It acts on the whole session: an http message takes the store away, and a later https
// message on the same session puts it back.
void http_prepare(SoupSession* session, SoupMessage* msg) {
    g_return_if_fail(SOUP_IS_SESSION(session));
    g_return_if_fail(SOUP_IS_MESSAGE(msg));
    SoupURI* uri = soup_message_get_uri(msg);
    if (!uri) return;
    if (uri->scheme != SOUP_URI_SCHEME_HTTP) {
        take_system_store(session);
        return;
    }
    // A session reads the system's certificate store before its first connection, TLS or not: a
    // third of a second, and seconds under a memory checker, for nothing on plain http. The store
    // is taken back when a redirect leads to https, or the session is used for https, before that
    // connection is made; without it a TLS connection would have no certificate it trusts, and fail.
    g_object_set(session, "tls-database", nullptr, nullptr);
    g_object_set_data(G_OBJECT(session), kWithoutStore, GINT_TO_POINTER(1));
    // libsoup emits "restarted" when a message is about to be sent again, with its URI already
    // changed to the redirect target. Connecting through the session object removes the handler
    // when the session goes, so data cannot dangle.
    g_signal_connect_object(msg, "restarted", G_CALLBACK(+[](SoupMessage* restarted, gpointer data) {
        SoupURI* now = soup_message_get_uri(restarted);
        if (now && now->scheme == SOUP_URI_SCHEME_HTTPS) take_system_store(SOUP_SESSION(data));
    }), session, GConnectFlags(0));
}

}  // namespace corvane::ui

namespace {

const char* const kUserAgent = corvane::ui::http_user_agent;
constexpr gsize kChunk = 8192;

GQuark http_quark() { return g_quark_from_static_string("HTTP"); }

bool is_web_url(const char* url) {
    corvane::CString scheme(g_uri_parse_scheme(url));
    return scheme && (g_ascii_strcasecmp(scheme.get(), "http") == 0 || g_ascii_strcasecmp(scheme.get(), "https") == 0);
}

SoupSession* new_session(bool use_proxy) { return use_proxy ? corvane::ui::http_session_new() : soup_session_new(); }

// The state of one call; the task's data.
struct Call {
    // The Call holds the session for the whole exchange, as the function that starts it keeps no
    // reference of its own.
    Ref<SoupSession> session;
    Ref<SoupMessage> msg;
    Ref<GInputStream> in;
    GByteArray* body = g_byte_array_new();
    // Shared by the reads and, in downloads, the writes. One operation runs at a time and the size
    // does not change, so the address handed to an asynchronous call stays valid until it
    // completes.
    std::vector<guint8> buffer = std::vector<guint8>(kChunk);
    // Downloads only.
    std::string filename;
    // Set while a hidden file of this call may exist; download_failed deletes what it finds here.
    Ref<GFile> partial;
    Ref<GOutputStream> out;
    ~Call() { g_byte_array_unref(body); }
};

Call* call_of(GTask* task) { return static_cast<Call*>(g_task_get_task_data(task)); }

// The task owns the Call and frees it with its last reference. The first reference is returned and
// then passed from callback to callback as user data, so the Call must not be touched after the
// unref that ends the chain. The tag ties the result to its matching finish function.
GTask* new_call(gpointer tag, GAsyncReadyCallback callback, gpointer user_data) {
    GTask* task = g_task_new(nullptr, nullptr, callback, user_data);
    g_task_set_source_tag(task, tag);
    g_task_set_task_data(task, new Call, [](gpointer d) { delete static_cast<Call*>(d); });
    return task;
}

// Closes a stream in the background; nobody waits for it.
void close_quietly(GInputStream* in) {
    if (!in) return;
    // The pending close keeps its own reference to the stream, so the Call may be freed meanwhile.
    g_input_stream_close_async(in, G_PRIORITY_DEFAULT, nullptr, [](GObject* src, GAsyncResult* res, gpointer) {
        g_input_stream_close_finish(G_INPUT_STREAM(src), res, nullptr);
    }, nullptr);
}

// The error code is the HTTP status itself, so a 404 arrives as domain "HTTP", code 404.
GError* status_error(SoupMessage* msg) {
    return g_error_new_literal(http_quark(), int(msg->status_code), _("Failed to send HTTP request."));
}

// Statuses 200 to 299 succeed. A redirect that libsoup did not follow counts as a failure.
bool status_ok(SoupMessage* msg) { return msg->status_code >= 200 && msg->status_code < 300; }

// Sends the call's message; `next` continues with the task once the answer's stream is there.
void send(GTask* task, GAsyncReadyCallback next) {
    Call* c = call_of(task);
    // This comes first, as it may change the session's certificate store, which has to be settled
    // before the connection is made.
    corvane::ui::http_prepare(c->session.get(), c->msg.get());
    soup_session_send_async(c->session.get(), c->msg.get(), nullptr, next, task);
}

// ---- requests ---------------------------------------------------------------------------------

void request_read(GTask* task);

void request_closed(GObject* src, GAsyncResult* res, gpointer data) {
    auto task = corvane::adopt(static_cast<GTask*>(data));
    GError* error = nullptr;
    // A failing close fails the request even though the body was read to its end.
    if (!g_input_stream_close_finish(G_INPUT_STREAM(src), res, &error)) {
        g_task_return_error(task.get(), error);
        return;
    }
    Call* c = call_of(task.get());
    // The extra reference lets the body outlive the Call, which drops its own when the task is
    // freed. The destroy function releases it if the result is not fetched.
    g_task_return_pointer(task.get(), g_byte_array_ref(c->body), reinterpret_cast<GDestroyNotify>(g_byte_array_unref));
}

void request_chunk(GObject* src, GAsyncResult* res, gpointer data) {
    GTask* task = static_cast<GTask*>(data);
    Call* c = call_of(task);
    GError* error = nullptr;
    gssize n = g_input_stream_read_finish(G_INPUT_STREAM(src), res, &error);
    if (n < 0) {
        close_quietly(c->in.get());
        g_task_return_error(task, error);
        g_object_unref(task);
        return;
    }
    if (n == 0) {
        g_input_stream_close_async(c->in.get(), G_PRIORITY_DEFAULT, nullptr, request_closed, task);
        return;
    }
    // Just the first n bytes are new. A body of 20000 bytes may come as 8192, 8192 and 3616,
    // followed by a read of 0 that ends the loop above.
    g_byte_array_append(c->body, c->buffer.data(), guint(n));
    request_read(task);
}

void request_read(GTask* task) {
    Call* c = call_of(task);
    g_input_stream_read_async(c->in.get(), c->buffer.data(), c->buffer.size(), G_PRIORITY_DEFAULT, nullptr,
                              request_chunk, task);
}

void request_sent(GObject* src, GAsyncResult* res, gpointer data) {
    GTask* task = static_cast<GTask*>(data);
    Call* c = call_of(task);
    GError* error = nullptr;
    c->in = corvane::adopt(soup_session_send_finish(SOUP_SESSION(src), res, &error));
    // An answer such as 404 still has a stream but sets no error, so one is made from the status.
    // A failed send has no stream and brings its own error.
    if (!c->in || !status_ok(c->msg.get())) {
        close_quietly(c->in.get());
        g_task_return_error(task, error ? error : status_error(c->msg.get()));
        g_object_unref(task);
        return;
    }
    request_read(task);
}

void start_request(const char* method, const char* url, const char* json, gpointer tag,
                   GAsyncReadyCallback callback, gpointer user_data) {
    GTask* task = new_call(tag, callback, user_data);
    Call* c = call_of(task);
    // Both failures reach the caller through the callback, like later ones, and before a session
    // is created.
    if (!is_web_url(url) || !(c->msg = corvane::adopt(soup_message_new(method, url)))) {
        g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_INVALID_ARGUMENT, _("Not an http or https URL: %s"), url);
        g_object_unref(task);
        return;
    }
    c->session = corvane::adopt(new_session(true));
    if (json) {
        // The data is copied, so the caller's string can go once this function returns.
        soup_message_set_request(c->msg.get(), "application/json", SOUP_MEMORY_COPY, json, strlen(json));
        soup_message_headers_replace(c->msg->request_headers, "Content-Type", "application/json");
    }
    soup_message_headers_append(c->msg->request_headers, "Accept", "application/json");
    soup_message_headers_append(c->msg->request_headers, "user-agent", kUserAgent);
    send(task, request_sent);
}

GByteArray* finish_request(GAsyncResult* result, gpointer tag, GError** error) {
    g_return_val_if_fail(G_IS_TASK(result), nullptr);
    // A result started by a different function is refused with null and without setting error.
    g_return_val_if_fail(g_task_get_source_tag(G_TASK(result)) == tag, nullptr);
    return static_cast<GByteArray*>(g_task_propagate_pointer(G_TASK(result), error));
}

// ---- downloads --------------------------------------------------------------------------------

void download_failed(GTask* task, GError* error) {
    // Takes over both the error and the task, so callers return right after it. The streams and
    // the hidden file are cleaned up in the background, without the result waiting for them.
    Call* c = call_of(task);
    main_log(LogLevel::Error, "Failed to download data: %d : %s", error->code, error->message);
    g_error_free(error);
    close_quietly(c->in.get());
    if (c->out) {
        g_output_stream_close_async(c->out.get(), G_PRIORITY_DEFAULT, nullptr, nullptr, nullptr);
    }
    if (c->partial) {
        g_file_delete_async(c->partial.get(), G_PRIORITY_DEFAULT, nullptr, [](GObject* f, GAsyncResult* r, gpointer) {
            g_file_delete_finish(G_FILE(f), r, nullptr);
        }, nullptr);
    }
    g_task_return_boolean(task, FALSE);
    g_object_unref(task);
}

void download_read(GTask* task);

void download_moved(GObject* src, GAsyncResult* res, gpointer data) {
    GTask* task = static_cast<GTask*>(data);
    GError* error = nullptr;
    if (!g_file_move_finish(G_FILE(src), res, &error)) {
        download_failed(task, error);
        return;
    }
    call_of(task)->partial.reset();
    g_task_return_boolean(task, TRUE);
    g_object_unref(task);
}

void download_out_closed(GObject* src, GAsyncResult* res, gpointer data) {
    GTask* task = static_cast<GTask*>(data);
    Call* c = call_of(task);
    GError* error = nullptr;
    if (!g_output_stream_close_finish(G_OUTPUT_STREAM(src), res, &error)) {
        // The close was already attempted, so the stream is let go to keep download_failed from
        // closing it again.
        c->out.reset();
        download_failed(task, error);
        return;
    }
    c->out.reset();
    auto dest = corvane::adopt(g_file_new_for_path(c->filename.c_str()));
    // The output is closed before the move so that late write errors show up while an existing
    // target is still in place. The move then replaces that target.
    g_file_move_async(c->partial.get(), dest.get(), G_FILE_COPY_OVERWRITE, G_PRIORITY_DEFAULT, nullptr, nullptr,
                      nullptr, download_moved, task);
}

void download_in_closed(GObject* src, GAsyncResult* res, gpointer data) {
    GTask* task = static_cast<GTask*>(data);
    Call* c = call_of(task);
    GError* error = nullptr;
    bool ok = g_input_stream_close_finish(G_INPUT_STREAM(src), res, &error);
    // Dropped before the check, so that download_failed does not close it a second time.
    c->in.reset();
    if (!ok) {
        download_failed(task, error);
        return;
    }
    g_output_stream_close_async(c->out.get(), G_PRIORITY_DEFAULT, nullptr, download_out_closed, task);
}

void download_written(GObject* src, GAsyncResult* res, gpointer data) {
    GTask* task = static_cast<GTask*>(data);
    GError* error = nullptr;
    if (!g_output_stream_write_all_finish(G_OUTPUT_STREAM(src), res, nullptr, &error)) {
        download_failed(task, error);
        return;
    }
    // The next read starts once all bytes of the last one are written, because it reuses the same
    // buffer.
    download_read(task);
}

void download_chunk(GObject* src, GAsyncResult* res, gpointer data) {
    GTask* task = static_cast<GTask*>(data);
    Call* c = call_of(task);
    GError* error = nullptr;
    gssize n = g_input_stream_read_finish(G_INPUT_STREAM(src), res, &error);
    if (n < 0) {
        download_failed(task, error);
        return;
    }
    if (n == 0) {
        g_input_stream_close_async(c->in.get(), G_PRIORITY_DEFAULT, nullptr, download_in_closed, task);
        return;
    }
    // The write-all variant is needed since a plain write may take fewer than n bytes.
    g_output_stream_write_all_async(c->out.get(), c->buffer.data(), gsize(n), G_PRIORITY_DEFAULT, nullptr,
                                    download_written, task);
}

void download_read(GTask* task) {
    Call* c = call_of(task);
    g_input_stream_read_async(c->in.get(), c->buffer.data(), c->buffer.size(), G_PRIORITY_DEFAULT, nullptr,
                              download_chunk, task);
}

void download_created(GObject* src, GAsyncResult* res, gpointer data) {
    GTask* task = static_cast<GTask*>(data);
    Call* c = call_of(task);
    GError* error = nullptr;
    auto out = corvane::adopt(g_file_create_finish(G_FILE(src), res, &error));
    if (!out) {
        c->partial.reset();  // not ours: creating it failed
        download_failed(task, error);
        return;
    }
    c->out = corvane::adopt(G_OUTPUT_STREAM(out.release()));
    download_read(task);
}

void download_sent(GObject* src, GAsyncResult* res, gpointer data) {
    GTask* task = static_cast<GTask*>(data);
    Call* c = call_of(task);
    GError* error = nullptr;
    c->in = corvane::adopt(soup_session_send_finish(SOUP_SESSION(src), res, &error));
    // The status is checked before a file is made, so the page of an error answer does not reach
    // the disk.
    if (!c->in || !status_ok(c->msg.get())) {
        download_failed(task, error ? error : status_error(c->msg.get()));
        return;
    }
    // A hidden file beside the target, renamed over it once complete.
    corvane::CString dir(g_path_get_dirname(c->filename.c_str()));
    corvane::CString base(g_path_get_basename(c->filename.c_str()));
    // Lying in the target's directory, the file can be renamed instead of copied. For "data.zip"
    // and the random numbers 42 and 255 the name is ".data.zip.0000002a000000ff.part"; the random
    // part keeps parallel downloads of one target from sharing a file.
    corvane::CString name(g_strdup_printf(".%s.%08x%08x.part", base.get(), g_random_int(), g_random_int()));
    corvane::CString path(g_build_filename(dir.get(), name.get(), nullptr));
    c->partial = corvane::adopt(g_file_new_for_path(path.get()));
    g_file_create_async(c->partial.get(), G_FILE_CREATE_NONE, G_PRIORITY_DEFAULT, nullptr, download_created, task);
}

void start_download(const char* url, const char* filename, bool with_proxy_and_headers, gpointer tag,
                    GAsyncReadyCallback callback, gpointer user_data) {
    GTask* task = new_call(tag, callback, user_data);
    Call* c = call_of(task);
    // Copied, as the name is needed in callbacks that run after this function has returned.
    c->filename = filename;
    if (!is_web_url(url) || !(c->msg = corvane::adopt(soup_message_new("GET", url)))) {
        // GTask defers the callback to the main loop, so it does not run inside this call.
        download_failed(task, g_error_new(G_IO_ERROR, G_IO_ERROR_INVALID_ARGUMENT, "Not an http or https URL: %s", url));
        return;
    }
    c->session = corvane::adopt(new_session(with_proxy_and_headers));
    if (with_proxy_and_headers) soup_message_headers_append(c->msg->request_headers, "user-agent", kUserAgent);
    send(task, download_sent);
}

gboolean finish_download(GAsyncResult* result, gpointer tag) {
    g_return_val_if_fail(G_IS_TASK(result), FALSE);
    g_return_val_if_fail(g_task_get_source_tag(G_TASK(result)) == tag, FALSE);
    // No error is passed on, as download_failed has logged it and returned FALSE.
    return g_task_propagate_boolean(G_TASK(result), nullptr);
}

}  // namespace

void corvane_interface_helpers_http_helper_request_simple_async(const gchar* method, const gchar* url,
                                                               GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(method != NULL);
    g_return_if_fail(url != NULL);
    // The address of the start function serves as the tag, and the finish function below has to
    // pass the same one.
    start_request(method, url, nullptr, reinterpret_cast<gpointer>(corvane_interface_helpers_http_helper_request_simple_async),
                  callback, user_data);
}

GByteArray* corvane_interface_helpers_http_helper_request_simple_finish(GAsyncResult* result, GError** error) {
    return finish_request(result, reinterpret_cast<gpointer>(corvane_interface_helpers_http_helper_request_simple_async),
                          error);
}

void corvane_interface_helpers_http_helper_request_with_json_async(const gchar* method, const gchar* url,
                                                                  const gchar* json_data, GAsyncReadyCallback callback,
                                                                  gpointer user_data) {
    g_return_if_fail(method != NULL);
    g_return_if_fail(url != NULL);
    g_return_if_fail(json_data != NULL);
    start_request(method, url, json_data,
                  reinterpret_cast<gpointer>(corvane_interface_helpers_http_helper_request_with_json_async), callback,
                  user_data);
}

GByteArray* corvane_interface_helpers_http_helper_request_with_json_finish(GAsyncResult* result, GError** error) {
    return finish_request(result,
                          reinterpret_cast<gpointer>(corvane_interface_helpers_http_helper_request_with_json_async), error);
}

void corvane_interface_helpers_http_helper_download_file(const gchar* url, const gchar* filename,
                                                        GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(url != NULL);
    g_return_if_fail(filename != NULL);
    start_download(url, filename, true, reinterpret_cast<gpointer>(corvane_interface_helpers_http_helper_download_file),
                   callback, user_data);
}

gboolean corvane_interface_helpers_http_helper_download_file_finish(GAsyncResult* result) {
    return finish_download(result, reinterpret_cast<gpointer>(corvane_interface_helpers_http_helper_download_file));
}

void corvane_interface_helpers_http_helper_download_file_simple(const gchar* url, const gchar* filename,
                                                               GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(url != NULL);
    g_return_if_fail(filename != NULL);
    // Passing false leaves out both the configured proxy and the user agent header; the chain of
    // callbacks is the same as for the other download.
    start_download(url, filename, false,
                   reinterpret_cast<gpointer>(corvane_interface_helpers_http_helper_download_file_simple), callback,
                   user_data);
}

gboolean corvane_interface_helpers_http_helper_download_file_simple_finish(GAsyncResult* result) {
    return finish_download(result,
                           reinterpret_cast<gpointer>(corvane_interface_helpers_http_helper_download_file_simple));
}
