// The announcement feed, the version check and the usage reports, against a loopback server.
#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <json-glib/json-glib.h>
#include <libsoup/soup.h>
#include <string>
#include <vector>

#include "Brennic/Contracts/Setting/network_setting.hpp"
#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Common/ref.hpp"
#include "Interface/Business/app_version.hpp"
#include "Interface/Business/showcase.hpp"
#include "Interface/Business/subscribe_analytics.hpp"
#include "Interface/Business/subscribe_timeline.hpp"
#include "Interface/Business/subscribe_updater.hpp"
#include "Interface/Helpers/http_helper.hpp"
#include "tests/Interface/log_probe.hpp"
#include "tests/support/loopback_server.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using corvane::test::LoopbackServer;

namespace {

// How long a reply of the loopback server may take: generous, for a loaded machine or a sanitizer
// build (the wait ends as soon as the reply has come).
constexpr int kReplyDeadlineMs = 30000;

using Showcase = CorvaneInterfaceBusinessShowcase;
using Timeline = CorvaneInterfaceBusinessSubscribeTimeline;
using Updater = CorvaneInterfaceBusinessSubscribeUpdater;

// The result is borrowed. The reference taken on the setting is dropped on return, so callers must
// not unref the pointer. What they write through it reaches later tests too, so a test that
// changes the network settings has to undo what could disturb others.
CorvaneBrennicContractsSettingNetworkSetting* network() {
    auto setting = adopt(corvane_brennic_helpers_service_helper_setting());
    return corvane_brennic_contracts_setting_user_setting_get_network(setting.get());  // lives with the shared setting
}

// Points one endpoint of the network settings somewhere for the test's length; empty afterwards.
struct Endpoint {
    // Kept as a bare pointer, so the property name must outlive this object; the string literals
    // passed by the tests do.
    const char* key;
    // The property is looked up by name at run time. A misspelt name still compiles and only makes
    // GLib print a warning, leaving the setting as it was.
    Endpoint(const char* property, const std::string& value) : key(property) {
        g_object_set(network(), key, value.c_str(), nullptr);
    }
    // Runs also when a failed ASSERT leaves the test early, so no later test inherits the loopback
    // address. The earlier value is not restored, so two of these on the same key must not
    // overlap.
    ~Endpoint() { g_object_set(network(), key, "", nullptr); }
};

// Builds one feed entry. A null start gives an entry without a date. A text with its own offset,
// such as "+08:00", keeps that offset; UTC is used only for a text that names none.
Ref<Showcase> item(const char* title, const char* locale, const char* start) {
    auto s = adopt(corvane_interface_business_showcase_new());
    corvane_interface_business_showcase_set_title(s.get(), title);
    corvane_interface_business_showcase_set_locale(s.get(), locale);
    GTimeZone* utc = g_time_zone_new_utc();
    GDateTime* when = start ? g_date_time_new_from_iso8601(start, utc) : nullptr;
    corvane_interface_business_showcase_set_start(s.get(), when);
    // g_date_time_unref does not accept null, hence the check for entries without a date.
    if (when) g_date_time_unref(when);
    g_time_zone_unref(utc);
    return s;
}

// Collects the titles in list order, so one comparison checks the count, the order and the texts.
// Each title must be non-null, since std::string cannot be built from a null pointer.
std::vector<std::string> titles(GeeArrayList* list) {
    std::vector<std::string> out;
    for (gint i = 0; i < gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(list)); i++) {
        // The Gee getter returns a new reference; adopt takes it over and releases it at the end
        // of each round.
        auto s = adopt(static_cast<Showcase*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i)));
        out.emplace_back(corvane_interface_business_showcase_get_title(s.get()));
    }
    return out;
}

// Returns a borrowed element for use inside one expression. The reference from the getter is given
// back at once, so the pointer is good only while the list still holds the element. The index must
// be in range.
Showcase* at(GeeArrayList* list, gint i) {
    auto* s = static_cast<Showcase*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i));
    g_object_unref(s);  // the list keeps it
    return s;
}

// Pastes raw JSON into the two arrays without escaping or checking it, so callers supply the
// commas and may pass junk on purpose. For example, "7" gives {"advertises":[],"broadcasts":[7]}.
std::string timeline_json(const std::string& broadcasts, const std::string& advertises = "") {
    return "{\"advertises\":[" + advertises + "],\"broadcasts\":[" + broadcasts + "]}";
}

// Makes a file look old. The file must already exist, and a later write would set the time back to
// now. A failed ASSERT leaves only this helper; the calling test goes on.
void set_mtime_days_ago(const std::string& file, int days) {
    GStatBuf st;
    ASSERT_EQ(g_stat(file.c_str(), &st), 0);
    // Whole seconds since the epoch: 3 days back means 3 * 86400 = 259200 seconds less than now.
    // The cast makes the product 64 bits wide.
    gint64 when = g_get_real_time() / G_USEC_PER_SEC - gint64(days) * 86400;
    auto gfile = adopt(g_file_new_for_path(file.c_str()));
    ASSERT_TRUE(g_file_set_attribute_uint64(gfile.get(), G_FILE_ATTRIBUTE_TIME_MODIFIED, guint64(when),
                                            G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
}

// The caller owns the returned date and must unref it.
GDateTime* days_ago(int days) {
    GDateTime* now = g_date_time_new_now_utc();
    GDateTime* out = g_date_time_add_days(now, -days);
    g_date_time_unref(now);
    return out;
}

// A fresh updater over a temporary profile.
struct UpdaterFixture {
    // The order of the members matters: cache is computed from profile, so profile has to come
    // first. On destruction the updater is released before the profile.
    test::TempDir profile;
    Ref<Updater> updater = adopt(corvane_interface_business_subscribe_updater_new());
    std::string cache = profile.file("cache/timeline.json");
    UpdaterFixture() {
        corvane_interface_business_subscribe_updater_initialize(updater.get(), profile.path().c_str());
        // Tests write the cache file themselves before the first refresh, so its directory must be
        // there already.
        g_mkdir_with_parents(profile.file("cache").c_str(), 0700);
    }
    // Turns the asynchronous update into a plain call by running the main loop until the callback
    // has come. The result is what the finish function returned; if the deadline passes, the test
    // fails and false is returned.
    bool refresh(GDateTime* last_access) {
        bool done = false, result = false;
        // The callback is a C function pointer, so its lambda can capture nothing. It reaches the
        // local variables through this struct, passed as user data, and stores the result before
        // it raises done.
        struct Wait { bool* done; bool* result; } wait{&done, &result};
        corvane_interface_business_subscribe_updater_update_timeline(updater.get(), last_access,
            [](GObject* source, GAsyncResult* r, gpointer d) {
                auto* w = static_cast<Wait*>(d);
                *w->result = corvane_interface_business_subscribe_updater_update_timeline_finish(
                    CORVANE_INTERFACE_BUSINESS_SUBSCRIBE_UPDATER(source), r);
                *w->done = true;
            }, &wait);
        EXPECT_TRUE(test::spin_until([&] { return done; }, kReplyDeadlineMs));
        return result;
    }
    // Waits in the same way as refresh but has no result to hand back; tests read the outcome from
    // the updater's version afterwards.
    void check_version() {
        bool done = false;
        corvane_interface_business_subscribe_updater_update_version(updater.get(),
            [](GObject* source, GAsyncResult* r, gpointer d) {
                corvane_interface_business_subscribe_updater_update_version_finish(
                    CORVANE_INTERFACE_BUSINESS_SUBSCRIBE_UPDATER(source), r);
                *static_cast<bool*>(d) = true;
            }, &done);
        EXPECT_TRUE(test::spin_until([&] { return done; }, kReplyDeadlineMs));
    }
    // Asked for again on each call and not stored, so tests see the timeline the updater holds
    // now, even after a refresh has replaced it.
    Timeline* timeline() { return corvane_interface_business_subscribe_updater_get_timeline(updater.get()); }
    std::vector<std::string> broadcasts() { return titles(corvane_interface_business_subscribe_timeline_get_broadcasts(timeline())); }
};

}  // namespace

// Writes a timeline out and reads it back. The entry dated 2 March stands before the one dated 1
// March, so a save or load that sorted by date would fail here.
TEST(Timeline, SavingAndLoadingKeepsOrderTextsAndDates) {
    test::TempDir dir;
    auto timeline = adopt(corvane_interface_business_subscribe_timeline_new());
    auto* broadcasts = corvane_interface_business_subscribe_timeline_get_broadcasts(timeline.get());
    auto* advertises = corvane_interface_business_subscribe_timeline_get_advertises(timeline.get());
    // The entries in the braces are released after the loop, so from then on the list's own
    // references must keep them alive for the save.
    for (auto& s : {item("Second", "en", "2024-03-02T10:00:00Z"), item("First", "zh", "2024-03-01T08:30:15.5+08:00"),
                    item("Ünïcode \"quoted\" <b>", "", nullptr)})
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(broadcasts), s.get());
    auto ad = item("Banner", "en", "2024-01-01T00:00:00Z");
    corvane_interface_business_showcase_set_content(ad.get(), "https://example.invalid/ads/banner.png");
    corvane_interface_business_showcase_set_target(ad.get(), "https://example.invalid/");
    // A negative number shows that the sign survives the round trip.
    corvane_interface_business_showcase_set_id(ad.get(), -7);
    gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(advertises), ad.get());

    std::string file = dir.file("timeline.json");
    Error error;
    ASSERT_TRUE(corvane_interface_business_subscribe_timeline_save(timeline.get(), file.c_str(), error.out()));
    std::string text = test::read_file(file);
    EXPECT_NE(text.find("\n  \"advertises\""), std::string::npos) << text;  // pretty, two spaces
    EXPECT_NE(text.find("\"start\" : \"\""), std::string::npos) << text;   // no date: empty text

    auto loaded = adopt(corvane_interface_business_subscribe_timeline_load(file.c_str(), error.out()));
    ASSERT_TRUE(loaded) << (error ? error->message : "");
    auto* lb = corvane_interface_business_subscribe_timeline_get_broadcasts(loaded.get());
    EXPECT_EQ(titles(lb), (std::vector<std::string>{"Second", "First", "Ünïcode \"quoted\" <b>"}));
    // GLib writes a fraction with six digits and a whole-hour offset without minutes, so
    // "15.5+08:00" comes back as "15.500000+08". It is the same moment, and the offset is kept
    // rather than converted to UTC.
    CString first(g_date_time_format_iso8601(corvane_interface_business_showcase_get_start(at(lb, 1))));
    EXPECT_STREQ(first.get(), "2024-03-01T08:30:15.500000+08");
    EXPECT_EQ(corvane_interface_business_showcase_get_start(at(lb, 2)), nullptr);
    auto* la = corvane_interface_business_subscribe_timeline_get_advertises(loaded.get());
    ASSERT_EQ(titles(la), std::vector<std::string>{"Banner"});
    EXPECT_STREQ(corvane_interface_business_showcase_get_content(at(la, 0)), "https://example.invalid/ads/banner.png");
    EXPECT_EQ(corvane_interface_business_showcase_get_id(at(la, 0)), -7);
    // The test set no action on the banner, so this value is supplied by the code under test.
    EXPECT_STREQ(corvane_interface_business_showcase_get_action(at(la, 0)), "hyperlink");
}

// One file is rewritten for each case and loaded into a new timeline, so nothing carries over from
// one case to the next.
TEST(Timeline, LoadingOddFiles) {
    test::TempDir dir;
    std::string file = dir.file("timeline.json");
    Error error;
    // An empty object: two empty lists.
    test::write_file(file, "{}");
    auto empty = adopt(corvane_interface_business_subscribe_timeline_load(file.c_str(), error.out()));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(titles(corvane_interface_business_subscribe_timeline_get_broadcasts(empty.get())).empty());
    EXPECT_TRUE(titles(corvane_interface_business_subscribe_timeline_get_advertises(empty.get())).empty());

    // A missing start is the moment of reading; an empty or bad one is no date; junk elements are skipped.
    test::write_file(file, timeline_json(R"({"title":"none"},{"title":"empty","start":""},{"title":"bad","start":"yesterday"},7)"));
    auto odd = adopt(corvane_interface_business_subscribe_timeline_load(file.c_str(), error.out()));
    ASSERT_TRUE(odd);
    auto* list = corvane_interface_business_subscribe_timeline_get_broadcasts(odd.get());
    // Four elements went in and three come out: the bare 7 is dropped without failing the load or
    // disturbing the order of the others.
    ASSERT_EQ(titles(list), (std::vector<std::string>{"none", "empty", "bad"}));
    // Only the presence of a date is checked, because the moment of reading cannot be known
    // beforehand.
    EXPECT_NE(corvane_interface_business_showcase_get_start(at(list, 0)), nullptr);
    EXPECT_EQ(corvane_interface_business_showcase_get_start(at(list, 1)), nullptr);
    EXPECT_EQ(corvane_interface_business_showcase_get_start(at(list, 2)), nullptr);

    // A missing file reports GLib's file error; a root that is no object gives nothing and no error.
    EXPECT_FALSE(corvane_interface_business_subscribe_timeline_load(dir.file("none.json").c_str(), error.out()));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, G_FILE_ERROR);
    // GLib expects an empty error slot for each new call, and the last check of this test would
    // otherwise see the old file error.
    error.reset();
    test::write_file(file, "[1,2]");
    EXPECT_FALSE(corvane_interface_business_subscribe_timeline_load(file.c_str(), error.out()));
    EXPECT_FALSE(error);
}

// A reply may carry only some of the fields. With {"policy":1} the version, arch and os read as
// their defaults, and the package list is empty. The length -1 means that the text runs up to its
// terminating zero.
TEST(AppVersion, RepliesFillWhatTheyCarry) {
    Error error;
    auto policy = adopt(corvane_interface_business_app_version_from_data(R"({"policy":1})", -1, error.out()));
    ASSERT_TRUE(policy);
    EXPECT_STREQ(corvane_interface_business_app_version_get_version(policy.get()), "0.0.0.0");
    EXPECT_STREQ(corvane_interface_business_app_version_get_arch(policy.get()), "x86-64");
    EXPECT_STREQ(corvane_interface_business_app_version_get_os(policy.get()), "windows");
    EXPECT_EQ(corvane_interface_business_app_version_get_policy(policy.get()), 1);
    // Starts at -1 so that the 0 expected below can only have been written by the getter.
    gint n = -1;
    corvane_interface_business_app_version_get_packages(policy.get(), &n);
    EXPECT_EQ(n, 0);

    auto full = adopt(corvane_interface_business_app_version_from_data(
        R"({"version":"2.1.0.0","policy":2,"packages":["https://a.invalid/1","https://a.invalid/2"],"other":true})", -1,
        error.out()));
    ASSERT_TRUE(full);
    // The array stays with the version object and is not freed here. The unknown member "other" in
    // the reply does no harm.
    gchar** packages = corvane_interface_business_app_version_get_packages(full.get(), &n);
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(packages[1], "https://a.invalid/2");
    // Text that cannot be parsed gives both a null result and an error, unlike a reply that merely
    // lacks fields.
    EXPECT_FALSE(corvane_interface_business_app_version_from_data("{broken", -1, error.out()));
    EXPECT_TRUE(error);
}

// A fetch is due when there is no cache file, or when either the file or the last access is old
// enough. The cases place both limits between 3 and 8 days: 3 and 8 fetch, 8 and 3 fetch, 3 and 3
// do not.
TEST(SubscribeUpdater, TheFeedIsFetchedOnlyWhenDue) {
    LoopbackServer server;
    server.respond = [](const LoopbackServer::Request&) {
        return LoopbackServer::Answer{200, "application/json", timeline_json(R"({"title":"fresh","locale":"en"})")};
    };
    Endpoint endpoint("version-endpoint", server.base());
    struct Case {
        const char* name;
        int file_days;  // -1: no cache file
        int access_days;
        bool fetched;
    };
    for (const Case& c : {Case{"no file", -1, 1, true}, Case{"file 3 d, access 8 d", 3, 8, true},
                          Case{"file 8 d, access 3 d", 8, 3, true}, Case{"both fresh", 3, 3, false}}) {
        SCOPED_TRACE(c.name);
        UpdaterFixture f;
        if (c.file_days >= 0) {
            test::write_file(f.cache, timeline_json(R"({"title":"cached","locale":"en"})"));
            // Must follow the write, which sets the modification time to now.
            set_mtime_days_ago(f.cache, c.file_days);
        }
        // The server is shared by all cases, so each one counts only the requests added since this
        // point.
        size_t before = server.requests.size();
        GDateTime* last = days_ago(c.access_days);
        EXPECT_EQ(f.refresh(last), c.fetched);
        g_date_time_unref(last);
        EXPECT_EQ(server.requests.size() - before, c.fetched ? 1u : 0u);
        // The title tells the source: "fresh" comes only from the server, "cached" only from the
        // file.
        EXPECT_EQ(f.broadcasts(), std::vector<std::string>{c.fetched ? "fresh" : "cached"});
    }
    // The address carries the installation and the encoded query.
    ASSERT_FALSE(server.requests.empty());
    const auto& r = server.requests.front();
    EXPECT_EQ(r.method, "GET");
    // Searching backwards from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(r.path.rfind("/app/", 0), 0u) << r.path;
    EXPECT_NE(r.query.find("product=corvane&branch=postgresql"), std::string::npos) << r.query;
    EXPECT_NE(r.query.find("&os=linux"), std::string::npos) << r.query;
    // The locale is encoded as one value: "&" becomes %26 and "=" becomes %3D, so "x=1" cannot
    // turn into a parameter of its own.
    EXPECT_NE(corvane::ui::timeline_url("https://h", "zh_CN&x=1").find("locale=zh_CN%26x%3D1&"), std::string::npos);
}

// Both ages are 9 days, so a download is due. The error reply carries a well-formed timeline, so
// only its status can keep it out of the cache.
TEST(SubscribeUpdater, AFailedDownloadKeepsTheCacheFile) {
    LoopbackServer server;
    Endpoint endpoint("version-endpoint", server.base());
    for (guint status : {404u, 500u}) {
        SCOPED_TRACE(status);
        server.respond = [status](const LoopbackServer::Request&) {
            return LoopbackServer::Answer{status, "application/json", timeline_json(R"({"title":"error page"})")};
        };
        UpdaterFixture f;
        std::string cached = timeline_json(R"({"title":"cached","locale":"en"})");
        test::write_file(f.cache, cached);
        set_mtime_days_ago(f.cache, 9);
        GDateTime* last = days_ago(9);
        EXPECT_FALSE(f.refresh(last));
        g_date_time_unref(last);
        EXPECT_EQ(test::read_file(f.cache), cached);
        // The updater is new in each round, so this title must have been read from the cache file
        // after the failed download.
        EXPECT_EQ(f.broadcasts(), std::vector<std::string>{"cached"});
    }
}

// After the first good load the file is replaced by junk, and each refresh must leave the timeline
// in memory alone. "[]" is valid JSON with the wrong root; "{not json" does not parse at all.
TEST(SubscribeUpdater, AFileThatHoldsNoTimelineKeepsTheHeldOne) {
    UpdaterFixture f;
    test::write_file(f.cache, timeline_json(R"({"title":"kept"})"));
    GDateTime* now = g_date_time_new_now_utc();
    EXPECT_FALSE(f.refresh(now));  // nothing due, no endpoint: the cache alone
    EXPECT_EQ(f.broadcasts(), std::vector<std::string>{"kept"});
    test::MainLogProbe log;
    for (const char* junk : {"[]", "{not json"}) {
        test::write_file(f.cache, junk);
        EXPECT_FALSE(f.refresh(now));
        EXPECT_EQ(f.broadcasts(), std::vector<std::string>{"kept"}) << junk;
    }
    // The probe spans both rounds, so the check holds if at least one of them logged the failure.
    EXPECT_TRUE(log.has("Failed to load timeline: ")) << log.lines();
    g_date_time_unref(now);
}

// Follows one updater through a series of replies, so the order of the steps matters: each step
// relies on the version left by the one before.
TEST(SubscribeUpdater, VersionRepliesReplaceClearOrKeep) {
    LoopbackServer server;
    std::string reply;
    guint status = 200;
    // Captures by reference, so changing reply or status later changes the next answer.
    server.respond = [&](const LoopbackServer::Request&) { return LoopbackServer::Answer{status, "application/json", reply}; };
    Endpoint endpoint("version-endpoint", server.base());
    UpdaterFixture f;
    auto version = [&] { return corvane_interface_business_subscribe_updater_get_version(f.updater.get()); };

    reply = R"({"policy":1})";
    f.check_version();
    ASSERT_TRUE(version());
    EXPECT_EQ(corvane_interface_business_app_version_get_policy(version()), 1);
    EXPECT_STREQ(corvane_interface_business_app_version_get_version(version()), "0.0.0.0");
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(server.requests[0].path, "/version");

    // Only the address is kept, for comparison: an equal address means the same object was left in
    // place, not replaced by an equal one.
    auto* held = version();
    reply = "{not json";
    f.check_version();
    EXPECT_EQ(version(), held);
    // The body is valid and names policy 2, so only the status 500 can be the reason for keeping
    // the held version.
    status = 500;
    reply = R"({"policy":2})";
    f.check_version();
    EXPECT_EQ(version(), held);

    status = 200;
    reply = "";
    f.check_version();
    // A version was still held just before this check, so null here means that this reply cleared
    // it.
    EXPECT_EQ(version(), nullptr);
}

// With no cache file and a last access 30 days ago a fetch would be due, so only the lack of an
// endpoint holds it back. This relies on earlier tests having cleared theirs.
TEST(SubscribeUpdater, NoEndpointSendsNothing) {
    LoopbackServer server;  // nobody points at it
    UpdaterFixture f;
    GDateTime* old = days_ago(30);
    EXPECT_FALSE(f.refresh(old));
    g_date_time_unref(old);
    f.check_version();
    EXPECT_EQ(corvane_interface_business_subscribe_updater_get_version(f.updater.get()), nullptr);
    EXPECT_TRUE(server.requests.empty());
    // Plain http leaves the machine only for the loopback interface.
    EXPECT_TRUE(corvane::ui::online_url_allowed("https://updates.example.invalid/version"));
    EXPECT_TRUE(corvane::ui::online_url_allowed("http://127.0.0.1:8080/version"));
    // Same address as the accepted one above except for the scheme, so the scheme alone decides.
    EXPECT_FALSE(corvane::ui::online_url_allowed("http://updates.example.invalid/version"));
    EXPECT_FALSE(corvane::ui::online_url_allowed("file:///etc/passwd"));
}

namespace {

// Sends one event and waits for its completion. The function belongs to no object, so the callback
// ignores its source. No result is returned; tests judge the outcome by the server's requests and
// the log.
void report(const char* event, const char* url, const char* title) {
    bool done = false;
    corvane_interface_business_subscribe_analytics_report_analytics_data_v4(event, url, title,
        [](GObject*, GAsyncResult* r, gpointer d) {
            corvane_interface_business_subscribe_analytics_report_analytics_data_v4_finish(r);
            *static_cast<bool*>(d) = true;
        }, &done);
    EXPECT_TRUE(test::spin_until([&] { return done; }, kReplyDeadlineMs));
}

}  // namespace

TEST(SubscribeAnalytics, OneEventGoesOutAndItsOutcomeIsLogged) {
    LoopbackServer server;
    guint status = 204;
    server.respond = [&](const LoopbackServer::Request&) { return LoopbackServer::Answer{status, "text/plain", ""}; };
    // The added slash checks the joining of address and path: the request must still arrive as
    // "/mp/collect", with no doubled slash.
    Endpoint endpoint("analytics-endpoint", server.base() + "/");
    test::MainLogProbe log;
    report("app_startup", "/timeline", "timeline");
    ASSERT_EQ(server.requests.size(), 1u);
    const auto& r = server.requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/mp/collect");
    EXPECT_EQ(r.query, "measurement_id=G-7KQ9M2XT5D&api_secret=Nw5Tc8Hq1Vy3Bd6P_pQe2R");
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    EXPECT_NE(r.header("User-Agent").find("Chrome/106.0.0.0"), std::string::npos);
    auto parser = adopt(json_parser_new());
    ASSERT_TRUE(json_parser_load_from_data(parser.get(), r.body.c_str(), -1, nullptr)) << r.body;
    EXPECT_EQ(r.body.find('\n'), std::string::npos);  // compact
    // This object and the ones taken from it belong to the parser, so they are valid only as long
    // as it lives.
    JsonObject* root = json_node_get_object(json_parser_get_root(parser.get()));
    EXPECT_STRNE(json_object_get_string_member(root, "client_id"), "");
    JsonArray* events = json_object_get_array_member(root, "events");
    ASSERT_EQ(json_array_get_length(events), 1u);
    JsonObject* event = json_array_get_object_element(events, 0);
    EXPECT_STREQ(json_object_get_string_member(event, "name"), "app_startup");
    JsonObject* params = json_object_get_object_member(event, "params");
    // The exact count guards what is sent: url, title, platform and language, so an extra field
    // fails the test.
    EXPECT_EQ(json_object_get_size(params), 4u);
    EXPECT_STREQ(json_object_get_string_member(params, "url"), "/timeline");
    EXPECT_STREQ(json_object_get_string_member(params, "title"), "timeline");
    EXPECT_TRUE(json_object_has_member(params, "platform") && json_object_has_member(params, "language"));
    EXPECT_TRUE(log.has("report analytics(v4) data: timeline.")) << log.lines();
    // The address was logged with its secret masked.
    EXPECT_TRUE(log.has("analytics(v4) url: ")) << log.lines();
    EXPECT_FALSE(log.has("Nw5Tc8Hq1Vy3Bd6P_pQe2R")) << log.lines();

    for (guint failing : {404u, 500u}) {
        status = failing;
        // A new probe for each status, so that a message from the previous round cannot satisfy
        // the check.
        test::MainLogProbe failed;
        report("app_message", "/message", "message");
        EXPECT_TRUE(failed.has("Failed to report analytics(v4) data: " + std::to_string(failing) + " : ")) << failed.lines();
    }
}

// Beyond the missing request, the missing log line shows that the report stops before any address
// is logged.
TEST(SubscribeAnalytics, NoEndpointSendsNothing) {
    LoopbackServer server;
    test::MainLogProbe log;
    report("app_startup", "/timeline", "timeline");
    EXPECT_TRUE(server.requests.empty());
    EXPECT_FALSE(log.has("analytics(v4) url"));
}

// Proxy use is switched on only while the session is built and off again at once, so later
// sessions do not go through the proxy. The session keeps the resolver it was given at creation.
TEST(HttpSession, ASocksProxyWithoutPasswordCarriesNoUser) {
    auto* net = network();
    corvane_brennic_contracts_setting_network_setting_set_proxy_type(net, 1);
    corvane_brennic_contracts_setting_network_setting_set_proxy_host(net, "proxy.local");
    corvane_brennic_contracts_setting_network_setting_set_proxy_port(net, 1080);
    corvane_brennic_contracts_setting_network_setting_set_proxy_username(net, "someone");
    corvane_brennic_contracts_setting_network_setting_set_proxy_password(net, "");
    corvane_brennic_contracts_setting_network_setting_set_proxy_using(net, TRUE);
    auto session = adopt(corvane::ui::http_session_new_for(net));
    corvane_brennic_contracts_setting_network_setting_set_proxy_using(net, FALSE);
    GProxyResolver* resolver = nullptr;
    // g_object_get hands out a new reference here and a copied string below, hence the unref and
    // the free at the end.
    g_object_get(session.get(), "proxy-resolver", &resolver, nullptr);
    ASSERT_TRUE(G_IS_SIMPLE_PROXY_RESOLVER(resolver));
    gchar* proxy = nullptr;
    g_object_get(resolver, "default-proxy", &proxy, nullptr);
    // Proxy type 1 gives the socks scheme, and "someone" does not appear although a user name was
    // set.
    EXPECT_STREQ(proxy, "socks://proxy.local:1080/");
    g_free(proxy);
    g_object_unref(resolver);
}

// Runs the update step in three situations: before any version reply, with an https package, and
// with a plain http package. The log and the request count show what it did.
TEST(SubscribeUpdater, AnUpdateIsNamedNeverDownloadedOrRun) {
    LoopbackServer server;
    std::string reply;
    server.respond = [&](const LoopbackServer::Request&) { return LoopbackServer::Answer{200, "application/json", reply}; };
    Endpoint endpoint("version-endpoint", server.base());
    UpdaterFixture f;
    auto update = [&] {
        bool done = false;
        corvane_interface_business_subscribe_updater_update_instance(f.updater.get(),
            [](GObject* s, GAsyncResult* r, gpointer d) {
                corvane_interface_business_subscribe_updater_update_instance_finish(CORVANE_INTERFACE_BUSINESS_SUBSCRIBE_UPDATER(s), r);
                *static_cast<bool*>(d) = true;
            }, &done);
        EXPECT_TRUE(test::spin_until([&] { return done; }, kReplyDeadlineMs));
    };
    // No reply yet: nothing at all.
    test::MainLogProbe nothing;
    update();
    EXPECT_FALSE(nothing.has("New version"));

    reply = R"({"version":"9.1.0.0","policy":2,"packages":["https://packages.example.invalid/corvane-9.1.deb"]})";
    f.check_version();
    // Counted after the version check, so that a request made by the update step itself would show
    // up as a difference.
    size_t asked = server.requests.size();
    test::MainLogProbe log;
    update();
    EXPECT_TRUE(log.has("New version 9.1.0.0: https://packages.example.invalid/corvane-9.1.deb")) << log.lines();
    EXPECT_EQ(server.requests.size(), asked);

    reply = R"({"version":"9.2.0.0","policy":2,"packages":["http://packages.example.invalid/corvane.deb"]})";
    f.check_version();
    // Needs its own probe, because the earlier one already holds a "New version" line and this
    // case must show none.
    test::MainLogProbe refused;
    update();
    EXPECT_TRUE(refused.has("update package refused: http://packages.example.invalid/corvane.deb")) << refused.lines();
    EXPECT_FALSE(refused.has("New version"));
}
