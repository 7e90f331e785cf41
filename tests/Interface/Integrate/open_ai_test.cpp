// The AI completion client against a loopback server.
#include <gtest/gtest.h>
#include <json-glib/json-glib.h>
#include <string>
#include <vector>

#include "Brennic/Contracts/Setting/network_setting.hpp"
#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Common/ref.hpp"
#include "Interface/Integrate/open_ai.hpp"
#include "tests/Interface/log_probe.hpp"
#include "tests/support/loopback_server.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using corvane::test::LoopbackServer;

namespace {

// How long a reply of the loopback server may take: generous, for a loaded machine or a sanitizer
// build (the wait ends as soon as the reply has come).
constexpr int kReplyDeadlineMs = 30000;

CorvaneBrennicContractsSettingNetworkSetting* network() {
    auto setting = adopt(corvane_brennic_helpers_service_helper_setting());
    return corvane_brennic_contracts_setting_user_setting_get_network(setting.get());
}

struct Answer {
    std::vector<std::string> texts;
    Error error;
};

Answer ask(CorvaneInterfaceIntegrateOpenAI* ai, const char* question, const char* stops = "") {
    Answer answer;
    bool done = false;
    struct Wait { Answer* answer; bool* done; } wait{&answer, &done};
    corvane_interface_integrate_open_ai_ask(ai, "text-model", question, stops,
        [](GObject* source, GAsyncResult* r, gpointer d) {
            auto* w = static_cast<Wait*>(d);
            gint n = -1;
            gchar** texts = corvane_interface_integrate_open_ai_ask_finish(CORVANE_INTERFACE_INTEGRATE_OPEN_AI(source), r, &n,
                                                                           w->answer->error.out());
            for (gint i = 0; texts && i < n; i++) w->answer->texts.emplace_back(texts[i]);
            g_strfreev(texts);
            *w->done = true;
        }, &wait);
    EXPECT_TRUE(test::spin_until([&] { return done; }, kReplyDeadlineMs));
    return answer;
}

// A client pointed at the server, with the given organisation and key.
struct Client {
    Ref<CorvaneInterfaceIntegrateOpenAI> ai;
    Client(const std::string& endpoint, const char* org, const char* key) {
        g_object_set(network(), "ai-endpoint", endpoint.c_str(), nullptr);
        ai = adopt(corvane_interface_integrate_open_ai_new(org, key));
        corvane_interface_integrate_open_ai_initialize(ai.get(), network());
    }
    ~Client() { g_object_set(network(), "ai-endpoint", "", nullptr); }
};

}  // namespace

TEST(OpenAI, TheRequestCarriesTheBodyAndHeaders) {
    LoopbackServer server;
    server.respond = [](const LoopbackServer::Request&) {
        return LoopbackServer::Answer{200, "application/json", R"({"choices":[{"text":"select "},{"text":"1;"}]})"};
    };
    test::MainLogProbe log;
    {
        Client client(server.base(), "", "sk-secret-key-1234");
        Answer a = ask(client.ai.get(), "list all users", "; GO");
        EXPECT_FALSE(a.error) << (a.error ? a.error->message : "");
        EXPECT_EQ(a.texts, (std::vector<std::string>{"select ", "1;"}));
    }
    ASSERT_EQ(server.requests.size(), 1u);
    const auto& r = server.requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/v1/completions");
    EXPECT_EQ(r.header("Authorization"), "Bearer sk-secret-key-1234");
    EXPECT_FALSE(r.has_header("OpenAI-Organization"));
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    EXPECT_EQ(r.body, R"({"model":"text-model","prompt":"list all users","temperature":0,"max_tokens":256,)"
                      R"("top_p":0.0,"frequency_penalty":0.0,"presence_penalty":0.0,"stop":[";","GO"]})");
    EXPECT_TRUE(log.has("OpenAI request: ")) << log.lines();
    EXPECT_FALSE(log.has("sk-secret-key-1234")) << log.lines();

    // An organisation rides in its header; an empty key still sends the header.
    Client org(server.base(), "org-42", "");
    ask(org.ai.get(), "x");
    ASSERT_EQ(server.requests.size(), 2u);
    EXPECT_EQ(server.requests[1].header("OpenAI-Organization"), "org-42");
    EXPECT_TRUE(server.requests[1].has_header("Authorization"));
    EXPECT_NE(server.requests[1].body.find(R"("stop":[])"), std::string::npos);
}

TEST(OpenAI, TheLongestAnswerIsASetting) {
    g_object_set(network(), "max-tokens", 1000u, nullptr);
    EXPECT_NE(corvane::ui::open_ai_body("m", "a b c", "", 1000).find(R"("max_tokens":1000)"), std::string::npos);
    LoopbackServer server;
    server.respond = [](const LoopbackServer::Request&) {
        return LoopbackServer::Answer{200, "application/json", R"({"choices":[]})"};
    };
    Client client(server.base(), "", "k");
    g_object_set(network(), "max-tokens", 256u, nullptr);
    Answer a = ask(client.ai.get(), "one two three");
    EXPECT_FALSE(a.error);
    EXPECT_TRUE(a.texts.empty());
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_NE(server.requests[0].body.find(R"("max_tokens":1000)"), std::string::npos) << server.requests[0].body;
}

TEST(OpenAI, FailuresReachTheCaller) {
    LoopbackServer server;
    guint status = 401;
    std::string body = R"({"error":"no key"})";
    server.respond = [&](const LoopbackServer::Request&) { return LoopbackServer::Answer{status, "application/json", body}; };
    Client client(server.base(), "", "k");
    struct Case {
        guint status;
        const char* body;
        int code;
        const char* message;
    };
    for (const Case& c : {Case{401, R"({"error":"no key"})", 401, "Failed to send OpenAI request."},
                          Case{200, "[1,2]", -1, "Failed to load OpenAI response."},
                          Case{200, R"({"choices":{}})", -1, "Failed to load OpenAI response."}}) {
        SCOPED_TRACE(c.body);
        status = c.status;
        body = c.body;
        Answer a = ask(client.ai.get(), "q");
        ASSERT_TRUE(a.error);
        EXPECT_EQ(a.error->domain, CORVANE_INTERFACE_INTEGRATE_OPEN_AI_ERROR);
        EXPECT_EQ(a.error->code, c.code);
        EXPECT_STREQ(a.error->message, c.message);
    }
    status = 200;
    body = "{not json";
    Answer a = ask(client.ai.get(), "q");
    ASSERT_TRUE(a.error);
    EXPECT_EQ(a.error->domain, JSON_PARSER_ERROR);
}

TEST(OpenAI, NoEndpointSendsNothing) {
    LoopbackServer server;
    Client client("", "", "k");
    Answer a = ask(client.ai.get(), "q");
    ASSERT_TRUE(a.error);
    EXPECT_EQ(a.error->code, -1);
    EXPECT_TRUE(server.requests.empty());
}
