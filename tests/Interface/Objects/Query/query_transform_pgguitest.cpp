// The worksheet's transform: the AI service's answer runs only after the user reads and accepts it.
#include "tests/Interface/Objects/Query/query_view_support.hpp"

#include "Brennic/Contracts/Setting/network_setting.hpp"
#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "tests/support/loopback_server.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// wait_question compares headings for equality, so this text must match the dialog's word for
// word, or the wait runs out and returns null.
const char* const kQuestion = "Run the SQL the AI service wrote?";

// The local reference to the setting ends on return, so the result is a borrowed pointer: callers
// use it at once and do not unref it.
CorvaneBrennicContractsSettingNetworkSetting* network() {
    auto setting = adopt(corvane_brennic_helpers_service_helper_setting());
    return corvane_brennic_contracts_setting_user_setting_get_network(setting.get());
}

// A worksheet holding a request in plain words, selected, with the AI service on a loopback server.
struct TransformFixture : QueryFixture {
    LoopbackServer server;
    std::string request = "show me the number one";
    TransformFixture() {
        g_object_set(network(), "ai-endpoint", server.base().c_str(), nullptr);
        type(request);
        // Selection offsets count characters, not bytes, hence g_utf8_strlen; the request above
        // gives select(0, 22), the whole text.
        select(0, int(g_utf8_strlen(request.c_str(), -1)));
    }
    // The setting is shared and outlives the fixture; left in place, the address would carry over
    // to the next test. The server member still exists while this body runs.
    ~TransformFixture() { g_object_set(network(), "ai-endpoint", "", nullptr); }
    void answer_with(guint status, const std::string& body) {
        // Captures copies because the server calls this later, when the caller's arguments may be
        // gone.
        server.respond = [status, body](const LoopbackServer::Request&) {
            return LoopbackServer::Answer{status, "application/json", body};
        };
    }
    // Starts the transform; `done` turns true when it ends.
    void start(bool* done) {
        *done = false;
        // Returns before the transform ends; the callback writes through `done`, so the caller's
        // bool must stay alive until the main loop has delivered the result.
        corvane_interface_objects_query_view_parse_and_transform(view, "text-model",
            [](GObject* s, GAsyncResult* r, gpointer d) {
                corvane_interface_objects_query_view_parse_and_transform_finish(CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(s), r);
                *static_cast<bool*>(d) = true;
            }, done);
    }
};

}  // namespace

TEST(QueryTransform, TheAnswerRunsOnlyOnRun) {
    TransformFixture f;
    // Two choices check that their texts are joined in order: "SELECT 41 + 1" and " AS answer"
    // become one statement.
    f.answer_with(200, R"({"choices":[{"text":"SELECT 41 + 1"},{"text":" AS answer"}]})");
    bool done = false;
    f.start(&done);
    AdwMessageDialog* q = f.wait_question(kQuestion);
    ASSERT_TRUE(q);
    EXPECT_STREQ(adw_message_dialog_get_body(q), "SELECT 41 + 1 AS answer");
    ASSERT_EQ(f.server.requests.size(), 1u);
    EXPECT_NE(f.server.requests[0].body.find("\"prompt\":\"show me the number one\""), std::string::npos);
    // The question is still open here, so an entry in executed would mean that the SQL ran before
    // it was accepted.
    EXPECT_TRUE(f.executed.empty());
    QueryFixture::answer(q, "Run");
    ASSERT_TRUE(spin_until([&] { return done; }, 30000));
    // Result pages start at position 1, so this is the first result's column 0, row 0: 41 + 1
    // gives 42.
    EXPECT_EQ(f.cell(1, 0, 0), "42");
    EXPECT_EQ(f.column_at(1, 0), "answer");
    EXPECT_EQ(f.text(), f.request);  // the editor keeps the request
}

TEST(QueryTransform, CancelRunsNothing) {
    TransformFixture g;
    bool done = false;
    g.answer_with(200, R"({"choices":[{"text":"DROP TABLE nothing_here"}]})");
    g.start(&done);
    AdwMessageDialog* q = g.wait_question(kQuestion);
    ASSERT_TRUE(q);
    QueryFixture::answer(q, "Cancel");
    ASSERT_TRUE(spin_until([&] { return done; }));
    // DROP TABLE returns no rows, so the result pages alone would not show a run; the message
    // lines are checked too.
    EXPECT_TRUE(g.lines().empty()) << g.all_lines();
    EXPECT_TRUE(g.titles().empty());
}

TEST(QueryTransform, AnEmptyAnswerRunsNothing) {
    TransformFixture f;
    f.answer_with(200, R"({"choices":[{"text":""}]})");
    bool done = false;
    f.start(&done);
    // No button is clicked: done turning true shows that the transform ended without waiting for a
    // question.
    ASSERT_TRUE(spin_until([&] { return done; }));
    EXPECT_EQ(f.server.requests.size(), 1u);
    EXPECT_TRUE(f.headings().empty());
    EXPECT_TRUE(f.lines().empty()) << f.all_lines();
    EXPECT_TRUE(f.titles().empty());
}

TEST(QueryTransform, AFailureWritesTwoLines) {
    TransformFixture f;
    f.answer_with(401, R"({"error":"no key"})");
    bool done = false;
    f.start(&done);
    ASSERT_TRUE(spin_until([&] { return done; }));
    auto lines = f.lines();
    ASSERT_EQ(lines.size(), 2u) << f.all_lines();
    // The line opens with the HTTP status the server sent; when no endpoint is set, -1 stands in
    // its place.
    EXPECT_EQ(lines[0], "401 : Failed to send OpenAI request.");
    EXPECT_EQ(lines[1], "Notice: app make the connection via variables: OPENAI_API_ORG / OPENAI_API_KEY");
    EXPECT_TRUE(gtk_widget_get_visible(gtk_paned_get_end_child(
        corvane_interface_contracts_iview_executable_get_view_paned(exe(f.view)))));
    EXPECT_TRUE(f.headings().empty());
}

TEST(QueryTransform, NothingIsAskedWithoutASelection) {
    TransformFixture f;
    // Collapses the selection the fixture made, while the request text stays in the editor.
    f.select(0, 0);
    bool done = false;
    f.start(&done);
    ASSERT_TRUE(spin_until([&] { return done; }));
    EXPECT_TRUE(f.server.requests.empty());
    EXPECT_TRUE(f.lines().empty());
}

TEST(QueryTransform, WithoutAnEndpointNothingLeavesAndThePaneSaysWhy) {
    LoopbackServer server;  // nobody points at it
    g_object_set(network(), "ai-endpoint", "", nullptr);
    // A plain QueryFixture, since TransformFixture would set the endpoint again.
    QueryFixture h;
    h.type("anything at all");
    h.select(0, 8);
    bool asked = false;
    corvane_interface_objects_query_view_parse_and_transform(h.view, "m",
        [](GObject* s, GAsyncResult* r, gpointer d) {
            corvane_interface_objects_query_view_parse_and_transform_finish(CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(s), r);
            *static_cast<bool*>(d) = true;
        }, &asked);
    ASSERT_TRUE(spin_until([&] { return asked; }));
    auto lines = h.lines();
    ASSERT_EQ(lines.size(), 2u) << h.all_lines();
    EXPECT_EQ(lines[0], "-1 : No AI service is set: write its address as \"ai_endpoint\" in the \"network\" group of corvane.json.");
    EXPECT_TRUE(server.requests.empty());
}
