// An HTTP server on the loopback interface for tests of the online services: it answers on the
// test's main context with whatever `respond` returns and keeps every request it saw.
#pragma once

#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Common/ref.hpp"

namespace corvane::test {

// Construction starts listening, and a test then points the client under test at base() or url().
// Each request that comes in runs through handle, which copies it into a Request, appends that to
// requests, and then either pauses the message or turns the Answer from respond into the reply.
// This works only while the main context runs, so a test that blocks without iterating it gets no
// answer. libsoup holds a plain pointer to this object as the handler's data, so the object must
// stay at one address and copying is deleted.
class LoopbackServer {
public:
    struct Request {
        std::string method, path, query, body;
        std::vector<std::pair<std::string, std::string>> headers;  // in arrival order
        // The first header of that name (ASCII case ignored), "" when absent.
        std::string header(const std::string& name) const {
            for (const auto& [key, value] : headers)
                if (g_ascii_strcasecmp(key.c_str(), name.c_str()) == 0) return value;
            return "";
        }
        // Tells a header sent with an empty value from one that is absent: header() returns "" for
        // both.
        bool has_header(const std::string& name) const {
            for (const auto& [key, value] : headers)
                if (g_ascii_strcasecmp(key.c_str(), name.c_str()) == 0) return true;
            return false;
        }
    };
    // Left as it is, this makes a 200 reply with no body.
    struct Answer {
        guint status = SOUP_STATUS_OK;
        std::string content_type = "text/plain";
        std::string body;
    };

    std::function<Answer(const Request&)> respond = [](const Request&) { return Answer{}; };
    std::vector<Request> requests;
    // While set, a request that arrives gets no answer at all (a service that never answers).
    bool hold = false;

    LoopbackServer() {
        // The null path makes this the handler for every path.
        soup_server_add_handler(server_.get(), nullptr, &LoopbackServer::handle, this, nullptr);
        GError* error = nullptr;
        // Port 0 lets the system pick a free port, so servers in tests that run side by side don't
        // collide. A failure is recorded but doesn't stop the constructor; with no URI to read,
        // port_ is then 0.
        EXPECT_TRUE(soup_server_listen_local(server_.get(), 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error));
        if (error) g_error_free(error);
        GSList* uris = soup_server_get_uris(server_.get());
        port_ = uris ? static_cast<SoupURI*>(uris->data)->port : 0;
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(soup_uri_free));
    }
    ~LoopbackServer() { soup_server_disconnect(server_.get()); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    guint port() const { return port_; }
    // "http://127.0.0.1:<port>", no trailing slash.
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string url(const std::string& path) const { return base() + path; }

private:
    static void handle(SoupServer* server, SoupMessage* msg, const char* path, GHashTable*, SoupClientContext*, gpointer data) {
        auto* self = static_cast<LoopbackServer*>(data);
        Request request;
        request.method = msg->method;
        request.path = path;
        SoupURI* uri = soup_message_get_uri(msg);
        request.query = uri && uri->query ? uri->query : "";
        // The explicit length keeps a body that holds NUL bytes whole.
        request.body.assign(msg->request_body->data ? msg->request_body->data : "", msg->request_body->length);
        soup_message_headers_foreach(
            msg->request_headers,
            [](const char* name, const char* value, gpointer list) {
                static_cast<std::vector<std::pair<std::string, std::string>>*>(list)->emplace_back(name, value);
            },
            &request.headers);
        // Recorded before the hold check and before respond runs, so a held request can still be
        // inspected and respond finds the current one last in requests.
        self->requests.push_back(request);
        if (self->hold) {
            // Without the pause libsoup would send a reply as soon as this handler returns.
            soup_server_pause_message(server, msg);
            return;
        }
        Answer answer = self->respond(request);
        soup_message_set_status(msg, answer.status);
        // An empty body sends no content type either. The bytes are copied because `answer` is
        // gone before libsoup writes them out.
        if (!answer.body.empty())
            soup_message_set_response(msg, answer.content_type.c_str(), SOUP_MEMORY_COPY, answer.body.data(),
                                      answer.body.size());
    }

    Ref<SoupServer> server_ = adopt(soup_server_new("server-header", "corvane-test", nullptr));
    guint port_ = 0;
};

}  // namespace corvane::test
