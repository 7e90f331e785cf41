/*
 * Sends a prompt to a completions service and hands back the texts of the reply's choices as a
 * string array. A client is created with its key and must be initialized with the network settings
 * before it can ask. An ask runs as a GTask: once sent, its reply is read piece by piece until the
 * stream ends, then parsed. Stopping and the timeout both cancel the ask's cancellable, and the
 * failure path tells them apart. The client's list of running asks serves stop and the busy check;
 * an ask leaves it in the finish call or when its task is freed.
 */
#include "Interface/Integrate/open_ai.hpp"

#include <glib/gi18n-lib.h>
#include <json-glib/json-glib.h>
#include <libsoup/soup.h>
#include <memory>
#include <string>
#include <vector>
#include "Brennic/Helpers/secret_helper.hpp"
#include "Common/ref.hpp"
#include "Interface/Helpers/http_helper.hpp"
#include "Interface/Helpers/main_log.hpp"
#include "Providers/Contracts/profile_file.hpp"

using corvane::CString;
using corvane::ui::LogLevel;
using corvane::ui::main_log;

struct _CorvaneInterfaceIntegrateOpenAI {
    GObject parent_instance;
    gchar* api_key;
    gchar* api_organization;
    gchar* authorization;  // "Bearer <key>", masked in logs like the key itself
    // Empty rather than NULL while unset, because ask reads its first character.
    gchar* endpoint;
    guint max_tokens;
    guint timeout;  // seconds an ask waits for its whole answer; 0: as long as the network does
    // NULL until initialize has run; ask sends nothing without it.
    SoupSession* session;
    // A pointer, because GObject gives zeroed memory and runs no C++ constructors: init creates
    // the vector and finalize deletes it.
    std::vector<corvane::Ref<GCancellable>>* running;  // of the asks that have not ended
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceIntegrateOpenAI, corvane_interface_integrate_open_ai, G_TYPE_OBJECT)

G_DEFINE_QUARK(OpenAI, corvane_interface_integrate_open_ai_error)

namespace {

constexpr guint kDefaultMaxTokens = 256;
constexpr guint kDefaultTimeout = 15;

// One ask: its message, what stops it (Stop, the timeout), and the client that keeps it among
// its running asks until it ends.
struct Ask {
    corvane::Ref<SoupMessage> msg;
    corvane::Ref<GCancellable> cancellable = corvane::adopt(g_cancellable_new());
    // Keeps the client and its list alive until the destructor has taken this ask off that list.
    corvane::Ref<CorvaneInterfaceIntegrateOpenAI> client;
    guint seconds = 0;
    guint timer = 0;
    bool timed_out = false;
    // Covers a task that is freed without a finish call. After one, the timer is 0 and the entry
    // gone, so forgetting again does nothing.
    ~Ask() { forget(); }
    // The ask has ended: it no longer counts as running, and its timer goes.
    void forget() {
        // The timer holds a bare pointer to this Ask and must not outlive it.
        if (timer) g_source_remove(timer);
        timer = 0;
        if (!client || !client->running) return;
        auto& list = *client->running;
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->get() == cancellable.get()) {
                // Erasing invalidates the iterator, so the search has to end here.
                list.erase(it);
                break;
            }
    }
};

// NULL for an ask that was refused before its data was attached.
Ask* ask_of(GTask* task) { return static_cast<Ask*>(g_task_get_task_data(task)); }

// The ask ends with `error`; a cancelled transfer ended because the user stopped it or because
// the answer took longer than the timeout, which the error then says.
void fail(GTask* task, GError* error) {
    // Takes over `error`: a cancellation is freed and replaced, anything else goes to the task
    // unchanged.
    Ask* ask = ask_of(task);
    if (ask && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        g_error_free(error);
        if (ask->timed_out)
            error = g_error_new(G_IO_ERROR, G_IO_ERROR_TIMED_OUT,
                                _("The AI service did not answer within %u seconds (\"connect_timeout\" in the \"network\" group "
                                  "of corvane.json); the request was stopped."),
                                ask->seconds);
        else
            error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, _("The AI request was stopped."));
    }
    if (ask && ask->timer) {
        g_source_remove(ask->timer);
        ask->timer = 0;
    }
    g_task_return_error(task, error);
}

// The HTTP status becomes the error code, so a 401 answer gives code 401; 0 stands for a message
// that could not be built.
GError* request_failed(guint status) {
    return g_error_new_literal(CORVANE_INTERFACE_INTEGRATE_OPEN_AI_ERROR, gint(status), _("Failed to send OpenAI request."));
}

// Code -1 lies outside the HTTP statuses; asks refused before sending use it too.
GError* unusable_reply() {
    return g_error_new_literal(CORVANE_INTERFACE_INTEGRATE_OPEN_AI_ERROR, -1, _("Failed to load OpenAI response."));
}

// The largest reply read: far more than a completion of any length the settings allow.
constexpr gsize kReplyMax = 16 * 1024 * 1024;

// The reply read so far, and the task that waits for it.
struct Reply {
    // The reference that sent held, moved here, so the task lives as long as the reading goes on.
    corvane::Ref<GTask> task;
    corvane::Ref<GInputStream> stream;
    std::string text;
};

// Declared ahead because read_more and piece_read lead to each other.
void read_more(std::unique_ptr<Reply> reply);

// The whole reply has come: checked like any JSON text from outside, then read.
void take_reply(Reply& reply) {
    GTask* task = reply.task.get();
    corvane::Error error;
    JsonNode* node = corvane::dravon::parse_json_text(reply.text, _("The AI service's reply"), error.out(),
                                                      corvane::dravon::kJsonDepthMax);
    if (!node) {
        // The parser's error, as the caller has always had it (a refused text fails the same way).
        main_log(LogLevel::Warning, "OpenAI response refused: %s", error->message);
        g_task_return_error(task, error.release());
        return;
    }
    // The object and array below are borrowed from this node, so it must outlive them, and the
    // texts are copied out of it.
    std::unique_ptr<JsonNode, decltype(&json_node_unref)> root(node, json_node_unref);
    JsonObject* object = JSON_NODE_HOLDS_OBJECT(node) ? json_node_get_object(node) : nullptr;
    JsonNode* choices = object ? json_object_get_member(object, "choices") : nullptr;
    // Any other valid JSON, such as an object that only describes an error, ends here.
    if (!choices || !JSON_NODE_HOLDS_ARRAY(choices)) {
        g_task_return_error(task, unusable_reply());
        return;
    }
    JsonArray* array = json_node_get_array(choices);
    GPtrArray* texts = g_ptr_array_new();
    for (guint i = 0; i < json_array_get_length(array); i++) {
        JsonNode* element = json_array_get_element(array, i);
        // Elements without a usable text are passed over: [{"text":"a"}, 7, {"index":1}] yields
        // just "a".
        if (!JSON_NODE_HOLDS_OBJECT(element)) continue;
        const char* text = json_object_get_string_member_with_default(json_node_get_object(element), "text", nullptr);
        if (text) g_ptr_array_add(texts, g_strdup(text));
    }
    // The terminator makes this a string vector. An empty "choices" leaves only this NULL, which
    // is a success with no texts, not a failure.
    g_ptr_array_add(texts, nullptr);
    g_task_return_pointer(task, g_ptr_array_free(texts, FALSE), reinterpret_cast<GDestroyNotify>(g_strfreev));
}

void piece_read(GObject* source, GAsyncResult* result, gpointer data) {
    // Takes back what read_more released. A return that does not pass it on frees the stream and
    // our reference to the task.
    std::unique_ptr<Reply> reply(static_cast<Reply*>(data));
    corvane::Error error;
    GBytes* bytes = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, error.out());
    if (!bytes) {
        fail(reply->task.get(), error.release());
        return;
    }
    gsize size = 0;
    const auto* piece = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // An empty GBytes may have NULL data, which append must not be given.
    if (size > 0) reply->text.append(piece, size);
    g_bytes_unref(bytes);
    // Tested after each piece, so the text can exceed the limit by at most one piece of 64 KiB
    // before it is refused; exactly 16 MiB still passes.
    if (reply->text.size() > kReplyMax) {
        main_log(LogLevel::Warning, "OpenAI response refused: larger than %lu bytes", static_cast<unsigned long>(kReplyMax));
        g_task_return_error(reply->task.get(), unusable_reply());
        return;
    }
    // An empty piece means the end of the stream, so the text is complete.
    if (size == 0) {
        take_reply(*reply);
        return;
    }
    read_more(std::move(reply));
}

void read_more(std::unique_ptr<Reply> reply) {
    // Both pointers are fetched before the call, because release() empties `reply` and the order
    // in which arguments are evaluated is not fixed.
    GInputStream* stream = reply->stream.get();
    // The cancellable that was used for sending, so stop and the timeout also reach an ask whose
    // reply is still arriving.
    GCancellable* cancellable = ask_of(reply->task.get())->cancellable.get();
    g_input_stream_read_bytes_async(stream, 64 * 1024, G_PRIORITY_DEFAULT, cancellable, piece_read, reply.release());
}

void sent(GObject* source, GAsyncResult* result, gpointer data) {
    // Adopts the reference that ask released into the send call.
    auto task = corvane::adopt(G_TASK(data));
    auto* ask = ask_of(task.get());
    corvane::Error error;
    auto stream = corvane::adopt(soup_session_send_finish(SOUP_SESSION(source), result, error.out()));
    if (!stream) {
        fail(task.get(), error.release());
        return;
    }
    SoupMessage* msg = ask->msg.get();
    // Only 200 is accepted, so a 204 fails as well, with code 204; the body of a refused answer is
    // not read.
    if (msg->status_code != SOUP_STATUS_OK) {
        g_task_return_error(task.get(), request_failed(msg->status_code));
        return;
    }
    const char* type = soup_message_headers_get_content_type(msg->response_headers, nullptr);
    main_log(LogLevel::Warning, "OpenAI response: %s => %lli", type ? type : "",
             static_cast<long long>(soup_message_headers_get_content_length(msg->response_headers)));
    read_more(std::unique_ptr<Reply>(new Reply{std::move(task), std::move(stream), {}}));
}

}  // namespace

static void finalize(GObject* obj) {
    // A running ask holds a reference to the client, so none can be left here. The secrets are
    // unprotected first, while their strings still exist.
    auto* self = CORVANE_INTERFACE_INTEGRATE_OPEN_AI(obj);
    corvane_brennic_helpers_secret_helper_unprotect(self->api_key);
    corvane_brennic_helpers_secret_helper_unprotect(self->authorization);
    g_free(self->api_key);
    g_free(self->api_organization);
    g_free(self->authorization);
    g_free(self->endpoint);
    g_clear_object(&self->session);
    delete self->running;
    self->running = nullptr;
    G_OBJECT_CLASS(corvane_interface_integrate_open_ai_parent_class)->finalize(obj);
}

static void corvane_interface_integrate_open_ai_class_init(CorvaneInterfaceIntegrateOpenAIClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
}

static void corvane_interface_integrate_open_ai_init(CorvaneInterfaceIntegrateOpenAI* self) {
    // With this empty endpoint, an ask made before initialize fails with the message that no
    // service is set.
    self->endpoint = g_strdup("");
    self->max_tokens = kDefaultMaxTokens;
    self->timeout = kDefaultTimeout;
    self->running = new std::vector<corvane::Ref<GCancellable>>();
}

namespace corvane::ui {

std::string open_ai_body(const std::string& model, const std::string& question, const std::string& stops,
                         unsigned max_tokens) {
    // The builder escapes the strings, so quotes and line breaks in the question cannot break the
    // JSON.
    auto builder = corvane::adopt(json_builder_new());
    JsonBuilder* b = builder.get();
    json_builder_begin_object(b);
    json_builder_set_member_name(b, "model");
    json_builder_add_string_value(b, model.c_str());
    json_builder_set_member_name(b, "prompt");
    json_builder_add_string_value(b, question.c_str());
    json_builder_set_member_name(b, "temperature");
    json_builder_add_int_value(b, 0);
    json_builder_set_member_name(b, "max_tokens");
    json_builder_add_int_value(b, max_tokens);
    for (const char* name : {"top_p", "frequency_penalty", "presence_penalty"}) {
        json_builder_set_member_name(b, name);
        json_builder_add_double_value(b, 0.0);
    }
    json_builder_set_member_name(b, "stop");
    json_builder_begin_array(b);
    // "# ;" becomes ["#", ";"] and an empty string becomes []. As the space separates, a stop
    // cannot contain one.
    if (!stops.empty()) {
        gchar** pieces = g_strsplit(stops.c_str(), " ", -1);
        for (gchar** p = pieces; *p; p++) json_builder_add_string_value(b, *p);
        g_strfreev(pieces);
    }
    json_builder_end_array(b);
    json_builder_end_object(b);
    // The root is a reference of our own, released once the text has been made from it.
    JsonNode* root = json_builder_get_root(b);
    CString text(json_to_string(root, FALSE));
    json_node_unref(root);
    return text.get();
}

}  // namespace corvane::ui

CorvaneInterfaceIntegrateOpenAI* corvane_interface_integrate_open_ai_new(const gchar* api_organization,
                                                                        const gchar* api_key) {
    // An empty organization is allowed: ask then leaves its header out.
    g_return_val_if_fail(api_organization != NULL, nullptr);
    g_return_val_if_fail(api_key != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_INTEGRATE_OPEN_AI(g_object_new(CORVANE_INTERFACE_INTEGRATE_TYPE_OPEN_AI, nullptr));
    self->api_organization = g_strdup(api_organization);
    self->api_key = g_strdup(api_key);
    self->authorization = g_strdup_printf("Bearer %s", api_key);
    corvane_brennic_helpers_secret_helper_protect(self->api_key);
    return self;
}

void corvane_interface_integrate_open_ai_initialize(CorvaneInterfaceIntegrateOpenAI* self,
                                                    CorvaneBrennicContractsSettingNetworkSetting* network) {
    g_return_if_fail(self != NULL);
    // A repeated call replaces session, endpoint and limits together; an ask already started keeps
    // the timeout it copied. For a NULL `network` the endpoint becomes empty, so asks are refused.
    g_clear_object(&self->session);
    self->session = corvane::ui::http_session_new_for(network);
    g_free(self->endpoint);
    std::string endpoint = network ? corvane::str_or(corvane_brennic_contracts_setting_network_setting_get_ai_endpoint(network)) : "";
    while (!endpoint.empty() && endpoint.back() == '/') endpoint.pop_back();
    self->endpoint = g_strdup(endpoint.c_str());
    self->max_tokens = network ? corvane_brennic_contracts_setting_network_setting_get_max_tokens(network) : kDefaultMaxTokens;
    // The network's timeout, the one a database open waits for its server.
    self->timeout = network ? corvane_brennic_contracts_setting_network_setting_get_connect_timeout(network) : kDefaultTimeout;
}

void corvane_interface_integrate_open_ai_ask(CorvaneInterfaceIntegrateOpenAI* self, const gchar* model,
                                             const gchar* question, const gchar* stops, GAsyncReadyCallback callback,
                                             gpointer user_data) {
    // A NULL argument returns without calling `callback`; later failures are reported through the
    // task.
    g_return_if_fail(self != NULL);
    g_return_if_fail(model != NULL);
    g_return_if_fail(question != NULL);
    g_return_if_fail(stops != NULL);
    // The task itself gets no cancellable: GTask would otherwise put its own cancelled error in
    // place of the one fail builds, and a timeout would look like a stop.
    auto task = corvane::adopt(g_task_new(self, nullptr, callback, user_data));
    g_task_set_source_tag(task.get(), reinterpret_cast<gpointer>(corvane_interface_integrate_open_ai_ask));
    if (!*self->endpoint) {
        g_task_return_new_error(task.get(), CORVANE_INTERFACE_INTEGRATE_OPEN_AI_ERROR, -1, "%s",
                                _("No AI service is set: write its address as \"ai_endpoint\" in the \"network\" group of "
                                  "corvane.json."));
        return;
    }
    // Initialize has removed trailing slashes, so an endpoint ending in "/api//" leads to
    // "/api/v1/completions".
    std::string url = std::string(self->endpoint) + "/v1/completions";
    if (!self->session || !corvane::ui::online_url_allowed(url)) {
        g_task_return_new_error(task.get(), CORVANE_INTERFACE_INTEGRATE_OPEN_AI_ERROR, -1, "%s",
                                _("The AI service must be reached over https."));
        return;
    }
    std::string body = corvane::ui::open_ai_body(model, question, stops, self->max_tokens);
    main_log(LogLevel::Warning, "OpenAI request: %s => %s", url.c_str(), body.c_str());
    SoupMessage* msg = soup_message_new("POST", url.c_str());
    // libsoup returns NULL for a URL it cannot parse.
    if (!msg) {
        g_task_return_error(task.get(), request_failed(0));
        return;
    }
    // The body is copied because the local string is gone before the transfer ends.
    soup_message_set_request(msg, "application/json", SOUP_MEMORY_COPY, body.data(), body.size());
    // Replacing keeps a single Content-Type header, as the call above has already set one.
    soup_message_headers_replace(msg->request_headers, "Content-Type", "application/json");
    soup_message_headers_append(msg->request_headers, "Authorization", self->authorization);
    if (*self->api_organization) soup_message_headers_append(msg->request_headers, "OpenAI-Organization", self->api_organization);
    soup_message_headers_append(msg->request_headers, "user-agent", corvane::ui::http_user_agent);
    auto* ask = new Ask{};
    ask->msg = corvane::adopt(msg);
    ask->client = corvane::retain(self);
    ask->seconds = self->timeout;
    // The task now owns the Ask and deletes it when it is freed itself.
    g_task_set_task_data(task.get(), ask, [](gpointer d) { delete static_cast<Ask*>(d); });
    self->running->push_back(ask->cancellable);
    // The whole answer comes within the network's timeout, or the ask ends saying so.
    if (ask->seconds > 0)
        ask->timer = g_timeout_add_seconds(ask->seconds, [](gpointer data) {
            // The id is cleared because this source ends by itself and must not be removed a
            // second time. The flag is set before cancelling, so that fail reports a timeout.
            auto* a = static_cast<Ask*>(data);
            a->timer = 0;
            a->timed_out = true;
            g_cancellable_cancel(a->cancellable.get());
            return G_SOURCE_REMOVE;
        }, ask);
    corvane::ui::http_prepare(self->session, msg);
    // The callback adopts the released task reference, which keeps the ask alive during the
    // transfer.
    soup_session_send_async(self->session, msg, ask->cancellable.get(), sent, task.release());
}

void corvane_interface_integrate_open_ai_stop(CorvaneInterfaceIntegrateOpenAI* self) {
    g_return_if_fail(self != NULL);
    // Cancelling completes the asks later, on the main loop: the list is copied first.
    const auto running = *self->running;
    // The stopped asks stay on the client's list until they finish; their timeout flag is unset,
    // so the error says they were stopped.
    for (const auto& cancellable : running) g_cancellable_cancel(cancellable.get());
}

gboolean corvane_interface_integrate_open_ai_get_busy(CorvaneInterfaceIntegrateOpenAI* self) {
    g_return_val_if_fail(self != NULL, FALSE);
    // Cancelled asks do not count, so the client is free right after a stop although their
    // callbacks are still to come.
    for (const auto& cancellable : *self->running)
        if (!g_cancellable_is_cancelled(cancellable.get())) return TRUE;
    return FALSE;
}

gchar** corvane_interface_integrate_open_ai_ask_finish(CorvaneInterfaceIntegrateOpenAI* self, GAsyncResult* result,
                                                       gint* result_length, GError** error) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(g_task_is_valid(result, self), nullptr);
    // Taken off the list before the result is handed over, so the caller no longer finds the
    // client busy with this ask.
    if (Ask* ask = ask_of(G_TASK(result))) ask->forget();
    auto** texts = static_cast<gchar**>(g_task_propagate_pointer(G_TASK(result), error));
    // Length 0 fits both a failure and a reply without texts; only the failure returns NULL. The
    // caller owns the returned vector.
    if (result_length) *result_length = texts ? gint(g_strv_length(texts)) : 0;
    return texts;
}
