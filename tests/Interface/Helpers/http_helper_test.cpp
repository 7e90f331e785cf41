#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <string>

#include "Brennic/Contracts/Setting/network_setting.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Common/ref.hpp"
#include "Interface/Helpers/http_helper.hpp"
#include "tests/Interface/log_probe.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;

namespace {

// An in-process server on the loopback interface, answering on the test's main context.
struct LoopbackServer {
    Ref<SoupServer> server = adopt(soup_server_new("server-header", "corvane-test", nullptr));
    guint port = 0;
    std::string last_method, last_host, last_body, last_content_type, last_agent, last_accept;
    int requests = 0;
    bool proxy_auth_required = false;
    std::string proxy_credentials;  // "user:password" expected in Proxy-Authorization

    LoopbackServer() {
        soup_server_add_handler(server.get(), nullptr, &LoopbackServer::handle, this, nullptr);
        GError* error = nullptr;
        EXPECT_TRUE(soup_server_listen_local(server.get(), 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error));
        GSList* uris = soup_server_get_uris(server.get());
        port = static_cast<SoupURI*>(uris->data)->port;
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(soup_uri_free));
    }
    ~LoopbackServer() { soup_server_disconnect(server.get()); }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    static void handle(SoupServer*, SoupMessage* msg, const char* path, GHashTable*, SoupClientContext*, gpointer data) {
        auto* self = static_cast<LoopbackServer*>(data);
        self->requests++;
        self->last_method = msg->method;
        self->last_host = soup_message_get_uri(msg)->host;
        self->last_body.assign(msg->request_body->data ? msg->request_body->data : "", msg->request_body->length);
        auto header = [&](const char* name) {
            const char* v = soup_message_headers_get_one(msg->request_headers, name);
            return std::string(v ? v : "");
        };
        self->last_content_type = header("Content-Type");
        self->last_agent = header("User-Agent");
        self->last_accept = header("Accept");
        if (self->proxy_auth_required) {
            std::string auth = header("Proxy-Authorization");
            CString expected(g_base64_encode(reinterpret_cast<const guchar*>(self->proxy_credentials.data()),
                                             self->proxy_credentials.size()));
            if (auth != std::string("Basic ") + expected.get()) {
                soup_message_headers_append(msg->response_headers, "Proxy-Authenticate", "Basic realm=\"proxy\"");
                soup_message_set_status(msg, SOUP_STATUS_PROXY_AUTHENTICATION_REQUIRED);
                return;
            }
        }
        std::string p = path;
        if (p == "/missing") {
            soup_message_set_status(msg, SOUP_STATUS_NOT_FOUND);
            soup_message_set_response(msg, "text/html", SOUP_MEMORY_COPY, "<h1>404</h1>", 12);
        } else if (p == "/moved") {
            soup_message_set_redirect(msg, SOUP_STATUS_FOUND, "/target");
        } else if (p == "/empty") {
            soup_message_set_status(msg, SOUP_STATUS_OK);
        } else if (p == "/big") {
            std::string body(100000, 'x');
            for (size_t i = 0; i < body.size(); i += 997) body[i] = char('a' + i % 26);
            soup_message_set_status(msg, SOUP_STATUS_OK);
            soup_message_set_response(msg, "application/octet-stream", SOUP_MEMORY_COPY, body.data(), body.size());
        } else {
            std::string body = "reached " + p + (self->last_body.empty() ? "" : " with " + self->last_body);
            soup_message_set_status(msg, SOUP_STATUS_OK);
            soup_message_set_response(msg, "text/plain", SOUP_MEMORY_COPY, body.data(), body.size());
        }
    }
};

struct Reply {
    bool done = false;
    std::string body;
    Error error;
};

void on_reply(GObject*, GAsyncResult* res, gpointer data) {
    auto* r = static_cast<Reply*>(data);
    GByteArray* bytes = corvane_interface_helpers_http_helper_request_simple_finish(res, r->error.out());
    if (bytes) {
        r->body.assign(reinterpret_cast<const char*>(bytes->data), bytes->len);
        g_byte_array_unref(bytes);
    }
    r->done = true;
}

Reply get(const std::string& url) {
    Reply r;
    corvane_interface_helpers_http_helper_request_simple_async("GET", url.c_str(), on_reply, &r);
    EXPECT_TRUE(test::spin_until([&] { return r.done; }, 10000));
    return r;
}

int download(const std::string& url, const std::string& file, bool simple = false) {
    int result = -1;
    auto done = [](GObject*, GAsyncResult* res, gpointer data) {
        *static_cast<int*>(data) = corvane_interface_helpers_http_helper_download_file_finish(res);
    };
    auto done_simple = [](GObject*, GAsyncResult* res, gpointer data) {
        *static_cast<int*>(data) = corvane_interface_helpers_http_helper_download_file_simple_finish(res);
    };
    if (simple) corvane_interface_helpers_http_helper_download_file_simple(url.c_str(), file.c_str(), done_simple, &result);
    else corvane_interface_helpers_http_helper_download_file(url.c_str(), file.c_str(), done, &result);
    EXPECT_TRUE(test::spin_until([&] { return result != -1; }, 10000));
    return result;
}

CorvaneBrennicContractsSettingNetworkSetting* network() {
    auto setting = adopt(corvane_brennic_helpers_service_helper_setting());
    return corvane_brennic_contracts_setting_user_setting_get_network(setting.get());  // lives with the shared setting
}

struct NoProxy {
    NoProxy() { corvane_brennic_contracts_setting_network_setting_set_proxy_using(network(), FALSE); }
    ~NoProxy() { corvane_brennic_contracts_setting_network_setting_set_proxy_using(network(), FALSE); }
};

}  // namespace

TEST(HttpHelper, RequestsReturnTheBodyOfA2xxAnswer) {
    NoProxy direct;
    LoopbackServer server;
    Reply ok = get(server.url("/version.json"));
    EXPECT_FALSE(ok.error);
    EXPECT_EQ(ok.body, "reached /version.json");
    EXPECT_EQ(server.last_accept, "application/json");
    EXPECT_NE(server.last_agent.find("Mozilla/5.0"), std::string::npos);

    Reply empty = get(server.url("/empty"));
    EXPECT_FALSE(empty.error);
    EXPECT_EQ(empty.body, "");

    Reply big = get(server.url("/big"));
    ASSERT_EQ(big.body.size(), 100000u);
    EXPECT_EQ(big.body[997], char('a' + 997 % 26));

    // Redirects are followed.
    Reply moved = get(server.url("/moved"));
    EXPECT_FALSE(moved.error);
    EXPECT_EQ(moved.body, "reached /target");

    Reply json;
    corvane_interface_helpers_http_helper_request_with_json_async("POST", server.url("/collect").c_str(), "{\"v\":1}",
        [](GObject*, GAsyncResult* res, gpointer data) {
            auto* r = static_cast<Reply*>(data);
            GByteArray* bytes = corvane_interface_helpers_http_helper_request_with_json_finish(res, r->error.out());
            if (bytes) r->body.assign(reinterpret_cast<const char*>(bytes->data), bytes->len), g_byte_array_unref(bytes);
            r->done = true;
        }, &json);
    ASSERT_TRUE(test::spin_until([&] { return json.done; }, 10000));
    EXPECT_EQ(json.body, "reached /collect with {\"v\":1}");
    EXPECT_EQ(server.last_method, "POST");
    EXPECT_EQ(server.last_content_type, "application/json");
}

TEST(HttpHelper, NonSuccessStatusIsAnHttpError) {
    NoProxy direct;
    LoopbackServer server;
    Reply missing = get(server.url("/missing"));
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->domain, g_quark_from_string("HTTP"));
    EXPECT_EQ(missing.error->code, 404);
    EXPECT_STREQ(missing.error->message, "Failed to send HTTP request.");
    EXPECT_EQ(missing.body, "");

    // Only http and https are fetched.
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "not a url"}) {
        Reply refused = get(url);
        EXPECT_TRUE(g_error_matches(refused.error.get(), G_IO_ERROR, G_IO_ERROR_INVALID_ARGUMENT)) << url;
    }
}

TEST(HttpHelper, DownloadsReplaceTheFileOnlyWhenComplete) {
    NoProxy direct;
    LoopbackServer server;
    test::TempDir dir;
    std::string file = dir.file("timeline.json");
    test::write_file(file, "old content");

    EXPECT_EQ(download(server.url("/timeline.json"), file), TRUE);
    EXPECT_EQ(test::read_file(file), "reached /timeline.json");

    test::MainLogProbe log;
    EXPECT_EQ(download(server.url("/missing"), file), FALSE);
    EXPECT_EQ(test::read_file(file), "reached /timeline.json");  // kept as it was
    EXPECT_TRUE(log.has("Failed to download data: 404 : Failed to send HTTP request.")) << log.lines();

    EXPECT_EQ(download(server.url("/big"), file, true), TRUE);
    EXPECT_EQ(test::read_file(file).size(), 100000u);
    EXPECT_EQ(download("file:///etc/hostname", file, true), FALSE);

    // A folder that does not exist: false and a log line; nothing is left anywhere.
    test::MainLogProbe missing_dir;
    EXPECT_EQ(download(server.url("/a"), dir.file("no/such/file")), FALSE);
    EXPECT_TRUE(missing_dir.has("Failed to download data: ")) << missing_dir.lines();

    // No partial files remain beside the target.
    GDir* d = g_dir_open(dir.path().c_str(), 0, nullptr);
    std::vector<std::string> names;
    while (const char* n = g_dir_read_name(d)) names.push_back(n);
    g_dir_close(d);
    EXPECT_EQ(names, std::vector<std::string>{"timeline.json"});
}

// A session readied for plain http leaves the certificate store out; an https message sent on it
// later (an address changed to https) has the store back, so its certificate is checked and trusted.
TEST(HttpHelper, ASessionUsedForHttpsAfterPlainHttpChecksCertificates) {
    auto session = adopt(corvane::ui::http_session_new());
    auto store = [&] {
        GTlsDatabase* db = nullptr;
        g_object_get(session.get(), "tls-database", &db, nullptr);
        return adopt(db);
    };
    auto plain = adopt(soup_message_new("GET", "http://127.0.0.1:1/"));
    corvane::ui::http_prepare(session.get(), plain.get());
    EXPECT_EQ(store().get(), nullptr);
    auto secure = adopt(soup_message_new("GET", "https://127.0.0.1:1/"));
    corvane::ui::http_prepare(session.get(), secure.get());
    auto system = adopt(g_tls_backend_get_default_database(g_tls_backend_get_default()));
    ASSERT_NE(system.get(), nullptr);
    EXPECT_EQ(store().get(), system.get());
}

TEST(HttpHelper, ProxyUriEncodesTheCredentials) {
    using corvane::ui::http_proxy_uri;
    EXPECT_EQ(http_proxy_uri(0, "proxy.local", 8080, "", ""), "http://proxy.local:8080/");
    EXPECT_EQ(http_proxy_uri(0, "proxy.local", 8080, "user", ""), "http://proxy.local:8080/");
    EXPECT_EQ(http_proxy_uri(1, "proxy.local", 8080, "user", "pw"), "socks://user:pw@proxy.local:8080/");
    EXPECT_EQ(http_proxy_uri(1, "proxy.local", 1080, "us@er", "p:ss/w%rd"), "socks://us%40er:p%3Ass%2Fw%25rd@proxy.local:1080/");
    EXPECT_EQ(http_proxy_uri(0, "::1", 3128, "", ""), "http://[::1]:3128/");
}

TEST(HttpHelper, RequestsGoThroughTheUsersProxyWithItsCredentials) {
    LoopbackServer proxy;
    proxy.proxy_auth_required = true;
    proxy.proxy_credentials = "us@er:p:ss/w%rd@";
    auto* net = network();
    corvane_brennic_contracts_setting_network_setting_set_proxy_type(net, 0);
    corvane_brennic_contracts_setting_network_setting_set_proxy_host(net, "127.0.0.1");
    corvane_brennic_contracts_setting_network_setting_set_proxy_port(net, proxy.port);
    corvane_brennic_contracts_setting_network_setting_set_proxy_username(net, "us@er");
    corvane_brennic_contracts_setting_network_setting_set_proxy_password(net, "p:ss/w%rd@");
    corvane_brennic_contracts_setting_network_setting_set_proxy_using(net, TRUE);
    NoProxy reset_after;
    corvane_brennic_contracts_setting_network_setting_set_proxy_using(net, TRUE);

    test::MainLogProbe log;
    Reply via = get("http://updates.corvane.invalid/version.json");
    EXPECT_FALSE(via.error) << (via.error ? via.error->code : 0);
    EXPECT_EQ(via.body, "reached /version.json");
    EXPECT_EQ(proxy.last_host, "updates.corvane.invalid");
    EXPECT_EQ(log.lines().find("p:ss"), std::string::npos);

    // Wrong credentials: the proxy's refusal is the error.
    proxy.proxy_credentials = "someone:else";
    Reply refused = get("http://updates.corvane.invalid/version.json");
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code, 407);
}
