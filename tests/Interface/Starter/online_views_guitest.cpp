// The start page's home and advert panels over the announcement feed of a temporary profile.
#include <gtest/gtest.h>
#include <adwaita.h>
#include <string>
#include <vector>

#include "Brennic/Contracts/Setting/network_setting.hpp"
#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Common/ref.hpp"
#include "Interface/Business/subscribe_updater.hpp"
#include "Interface/Helpers/action_helper.hpp"
#include "Interface/Starter/advertise_view.hpp"
#include "Interface/Starter/home_view.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "tests/Interface/log_probe.hpp"
#include "tests/Interface/shell_home.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/loopback_server.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using corvane::test::LoopbackServer;

namespace {

// The adopted reference ends with this function, so the caller gets a borrowed pointer and must
// not unref it. The tests use it at once to point analytics-endpoint at their own server, and
// later to set it back to the empty text.
CorvaneBrennicContractsSettingNetworkSetting* network() {
    auto setting = adopt(corvane_brennic_helpers_service_helper_setting());
    return corvane_brennic_contracts_setting_user_setting_get_network(setting.get());
}

// The user's languages for the test's length.
struct Language {
    // A copy is needed because the text g_getenv returns may be overwritten by the g_setenv call
    // in the constructor.
    std::string old;
    // Keeps a variable that was not set apart from one set to the empty text, so the destructor
    // can restore either state.
    bool had;
    // Tests declare this ahead of the feed and the window. The language is then in place before
    // either reads anything, and it outlives both, as locals are destroyed in reverse order.
    explicit Language(const char* value) : had(g_getenv("LANGUAGE") != nullptr) {
        if (had) old = g_getenv("LANGUAGE");
        g_setenv("LANGUAGE", value, TRUE);
    }
    ~Language() {
        if (had) g_setenv("LANGUAGE", old.c_str(), TRUE);
        else g_unsetenv("LANGUAGE");
    }
};

// A profile whose cached feed holds the given items, loaded into the process's updater.
struct Feed {
    // The directory lives as long as the Feed, so a window that reads cached files from it has to
    // be declared later and go first.
    test::TempDir profile;
    // Both arguments are the inside of a JSON array: objects joined by commas, as item() and
    // advert() build them. With the empty text the array is simply empty, so Feed("", ads) gives a
    // timeline with adverts and no messages.
    explicit Feed(const std::string& broadcasts, const std::string& advertises = "") {
        std::string cache = profile.file("cache");
        g_mkdir_with_parents(cache.c_str(), 0700);
        // The timeline has to be on disk before the updater is asked to update, because it is the
        // only source of the feed here.
        test::write_file(cache + "/timeline.json",
                         "{\"advertises\":[" + advertises + "],\"broadcasts\":[" + broadcasts + "]}");
        auto* updater = corvane_interface_business_subscribe_updater_get_singleton();
        corvane_interface_business_subscribe_updater_initialize(updater, profile.path().c_str());
        bool done = false;
        GDateTime* now = g_date_time_new_now_utc();  // nothing due: the cache alone
        corvane_interface_business_subscribe_updater_update_timeline(updater, now,
            [](GObject* s, GAsyncResult* r, gpointer d) {
                corvane_interface_business_subscribe_updater_update_timeline_finish(CORVANE_INTERFACE_BUSINESS_SUBSCRIBE_UPDATER(s), r);
                *static_cast<bool*>(d) = true;
            }, &done);
        g_date_time_unref(now);
        // The update ends through the main loop. Waiting here means a test can build its page on
        // the next line and find the feed loaded.
        EXPECT_TRUE(test::spin_until([&] { return done; }));
    }
    std::string cache_dir() const { return profile.file("cache"); }
};

// Builds one feed entry. Texts go in unescaped, so they must hold no quotes or backslashes, and
// extra has to start with its own comma. A null start leaves the member out, while an empty one is
// written as "start":"". The tooltip is derived from the title: "first" gets "tip first", which
// later checks rely on.
std::string item(const char* title, const char* locale, const char* start, const char* extra = "") {
    std::string s = std::string("{\"title\":\"") + title + "\",\"locale\":\"" + locale + "\",\"tooltip\":\"tip " + title + "\"";
    if (start) s += std::string(",\"start\":\"") + start + "\"";
    return s + extra + "}";
}

// A message row (the expander of the database list holds an action row of its own).
bool is_message_row(GtkWidget* w) { return ADW_IS_ACTION_ROW(w) && !gtk_widget_get_ancestor(w, ADW_TYPE_EXPANDER_ROW); }

// Walks the widget tree depth first, parent before children and siblings in order. The titles
// therefore come out in the order the rows stand in the list, which lets the tests compare sorting
// as well as content.
std::vector<std::string> message_titles(GtkWidget* home) {
    std::vector<std::string> out;
    // A std::function is used because the lambda calls itself through the captured name, which a
    // plain auto lambda could not do.
    std::function<void(GtkWidget*)> walk = [&](GtkWidget* w) {
        if (is_message_row(w)) out.emplace_back(adw_preferences_row_get_title(ADW_PREFERENCES_ROW(w)));
        for (GtkWidget* c = gtk_widget_get_first_child(w); c; c = gtk_widget_get_next_sibling(c)) walk(c);
    };
    walk(home);
    return out;
}

// Returns the first click gesture on the widget, or null if it has none. The pointer is borrowed:
// the widget owns its controllers, so it stays valid while the widget keeps the gesture.
GtkGesture* click_of(GtkWidget* widget) {
    GListModel* controllers = gtk_widget_observe_controllers(widget);
    GtkGesture* found = nullptr;
    for (guint i = 0; i < g_list_model_get_n_items(controllers) && !found; i++) {
        auto* c = static_cast<GObject*>(g_list_model_get_item(controllers, i));
        if (GTK_IS_GESTURE_CLICK(c)) found = GTK_GESTURE(c);
        // g_list_model_get_item hands over a reference for each item, so it is dropped for the
        // gesture that was found as well.
        g_object_unref(c);
    }
    g_object_unref(controllers);
    return found;
}

// A home page in a window, filled from the feed.
struct HomeWindow {
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    GtkWidget* home = corvane_interface_starter_home_view_new();
    // The feed must be loaded before this runs, since the page is filled here and the tests read
    // its rows straight afterwards.
    HomeWindow() {
        gtk_window_set_child(window, home);
        gtk_window_present(window);
        corvane_interface_starter_home_view_initialize(CORVANE_INTERFACE_STARTER_HOME_VIEW(home));
    }
    // GTK holds its own reference to a toplevel until it is destroyed. Without this call the
    // window would stay open and be counted by the visible window check of another test.
    ~HomeWindow() { gtk_window_destroy(window); }
};

}  // namespace

TEST(HomeView, ShowsTheMessagesForTheUsersLanguageNewestFirst) {
    struct Case {
        const char* languages;
        std::string broadcasts;
        std::vector<std::string> shown;
    };
    // The first user gets only the zh item although the en one is newer. The second has nothing in
    // zh and falls back to English, with "EN" matching in capitals. In the third, both de and
    // de_DE match de_DE.UTF-8, May sorts before January and the undated item goes last. The fourth
    // has neither fr nor en items, so the list is empty.
    const Case cases[] = {
        {"zh_CN.UTF-8", item("zh news", "zh", "2024-01-01T00:00:00Z") + "," + item("en news", "en", "2024-02-01T00:00:00Z"),
         {"zh news"}},
        {"zh_CN.UTF-8", item("english", "EN", "2024-01-01T00:00:00Z") + "," + item("german", "de", "2024-01-02T00:00:00Z"),
         {"english"}},
        {"de_DE.UTF-8", item("older", "de", "2024-01-01T00:00:00Z") + "," + item("no date", "de", "") + "," +
                            item("newer", "de_DE", "2024-05-01T12:00:00Z"),
         {"newer", "older", "no date"}},
        {"fr_FR.UTF-8", item("german", "de", "2024-01-01T00:00:00Z"), {}},
    };
    // Each round builds language, feed and window afresh and tears them down in reverse, so no
    // case sees the messages of the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.languages);
        Language language(c.languages);
        Feed feed(c.broadcasts);
        HomeWindow w;
        EXPECT_EQ(message_titles(w.home), c.shown);
    }
}

TEST(HomeView, MessageRowsShowPlainTextAndTheirKind) {
    Language language("en_US.UTF-8");
    // The first item has the later date, March against January, so it is also the first row. The
    // second carries an action name that the page does not know.
    Feed feed(item("<b>bold</b> & co", "en", "2024-03-04T05:06:07Z", R"(,"action":"dialog")") + "," +
              item("other", "en", "2024-01-01T00:00:00Z", R"(,"action":"popup","target":"https://x.invalid/")"));
    HomeWindow w;
    ASSERT_EQ(message_titles(w.home), (std::vector<std::string>{"<b>bold</b> & co", "other"}));
    auto* first = ADW_ACTION_ROW(test::find_widget(w.home, is_message_row));
    // With markup on, the title would be parsed: the tags would turn into bold text, and the bare
    // ampersand is not valid markup at all.
    EXPECT_FALSE(adw_preferences_row_get_use_markup(ADW_PREFERENCES_ROW(first)));
    // The subtitle is the start time without its T and Z, a line break, then the tooltip that
    // item() made from the title.
    EXPECT_STREQ(adw_action_row_get_subtitle(first), "2024-03-04 05:06:07\ntip <b>bold</b> & co");
    EXPECT_STREQ(adw_action_row_get_icon_name(first), "dialog-information-symbolic");
    // An unknown action shows no icon and its button does nothing.
    GtkWidget* second = gtk_widget_get_next_sibling(GTK_WIDGET(first));
    ASSERT_TRUE(ADW_IS_ACTION_ROW(second));
    EXPECT_EQ(adw_action_row_get_icon_name(ADW_ACTION_ROW(second)), nullptr);
    // Created after the page is filled, so only lines logged from the click onwards count.
    test::MainLogProbe log;
    GtkWidget* button = test::find_button(second, "View detail");
    ASSERT_TRUE(button);
    g_signal_emit_by_name(button, "clicked");
    test::spin_for(50);
    EXPECT_TRUE(log.lines().empty()) << log.lines();
    // The one window is the test's own HomeWindow; a second would mean that the click had opened
    // something.
    EXPECT_EQ(test::visible_windows(GTK_TYPE_WINDOW).size(), 1u);
}

TEST(HomeView, TheTileOpensItsGuide) {
    test::TempDir app_home;
    test::write_file(test::path_join(app_home.path(), ".profile-in-place"), "");
    auto app = adopt(test::new_application(app_home.path()));
    Error error;
    ASSERT_TRUE(g_application_register(G_APPLICATION(app.get()), nullptr, error.out()));
    g_application_activate(G_APPLICATION(app.get()));
    g_application_set_default(G_APPLICATION(app.get()));
    GtkWidget* window = GTK_WIDGET(corvane_interface_kapplication_get_workbench(app.get()));
    GtkWidget* home = nullptr;
    // The home page may appear only after some turns of the main loop, so the search is repeated
    // until it succeeds. The predicate stores its find in home, which is used once the wait is
    // over.
    ASSERT_TRUE(test::spin_until([&] {
        home = test::find_widget(window, [](GtkWidget* w) { return CORVANE_INTERFACE_STARTER_IS_HOME_VIEW(w); });
        return home != nullptr;
    }, 10000));
    // The advert panel follows the home page.
    EXPECT_TRUE(CORVANE_INTERFACE_STARTER_IS_ADVERTISE_VIEW(gtk_widget_get_next_sibling(home)));

    GActionGroup* guide = corvane_interface_helpers_action_helper_lookup_group("guide");
    ASSERT_TRUE(guide);
    GAction* postgresql = g_action_map_lookup_action(G_ACTION_MAP(guide), "postgresql");
    ASSERT_TRUE(postgresql);
    int opened = 0;
    // Adds a counter beside whatever handlers the action already has. The unary plus turns the
    // lambda into a plain function pointer, which G_CALLBACK can cast.
    gulong probe = g_signal_connect(postgresql, "activate", G_CALLBACK(+[](GAction*, GVariant*, int* n) { ++*n; }), &opened);
    // The tile is recognised by the action name stored on it as object data. Widgets without that
    // data give null, which g_strcmp0 accepts and treats as different.
    GtkWidget* tile = test::find_widget(home, [](GtkWidget* w) {
        return g_strcmp0(static_cast<const char*>(g_object_get_data(G_OBJECT(w), "action")), "postgresql") == 0;
    });
    ASSERT_TRUE(tile);
    GtkGesture* click = click_of(tile);
    ASSERT_TRUE(click);
    g_signal_emit_by_name(click, "pressed", 1, 10.0, 10.0);
    EXPECT_EQ(opened, 1);
    // A flow box wraps each child in a GtkFlowBoxChild, so the box itself is two levels above the
    // tile.
    GtkFlowBox* box = GTK_FLOW_BOX(gtk_widget_get_parent(gtk_widget_get_parent(tile)));
    GList* selected = gtk_flow_box_get_selected_children(box);
    EXPECT_EQ(g_list_length(selected), 1u);
    // Only the list belongs to the caller; the children in it stay owned by the box.
    g_list_free(selected);
    // The handler writes to a local variable, so it is removed before that variable goes out of
    // scope.
    g_signal_handler_disconnect(postgresql, probe);
    gtk_window_destroy(GTK_WINDOW(window));
    test::spin_for(50);
}

namespace {

// The string is built with an explicit size because PNG data contains zero bytes, at which a C
// string would end.
std::string sample_png() {
    GBytes* bytes = g_resources_lookup_data("/org/gnome/Corvane/cases/ads-sample.png", G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    gsize size = 0;
    auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    std::string out(data, size);
    g_bytes_unref(bytes);
    return out;
}

// Passes the image address and the link on as item()'s extra members, with the leading comma that
// needs. The image is stored under "content", the link under "target".
std::string advert(const char* title, const char* locale, const char* start, const std::string& image,
                   const char* target) {
    return item(title, locale, start, (",\"content\":\"" + image + "\",\"target\":\"" + std::string(target) + "\"").c_str());
}

// Unlike HomeWindow, this does not fill the panel in its constructor, so a test can look at the
// empty panel or start a log probe first. The feed must be loaded before initialize() is called.
struct AdvertWindow {
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    CorvaneInterfaceStarterAdvertiseView* view =
        CORVANE_INTERFACE_STARTER_ADVERTISE_VIEW(corvane_interface_starter_advertise_view_new());
    AdvertWindow() {
        gtk_window_set_default_size(window, 640, 200);
        gtk_window_set_child(window, GTK_WIDGET(view));
        gtk_window_present(window);
    }
    ~AdvertWindow() { gtk_window_destroy(window); }
    // Returns once the panel reports that it is done. By then the images have been requested, so
    // tests can count the server's requests right away.
    void initialize() {
        bool done = false;
        corvane_interface_starter_advertise_view_initialize(view,
            [](GObject* s, GAsyncResult* r, gpointer d) {
                corvane_interface_starter_advertise_view_initialize_finish(CORVANE_INTERFACE_STARTER_ADVERTISE_VIEW(s), r);
                *static_cast<bool*>(d) = true;
            }, &done);
        EXPECT_TRUE(test::spin_until([&] { return done; }));
    }
    GtkPicture* picture() { return GTK_PICTURE(gtk_widget_get_first_child(GTK_WIDGET(view))); }
};

}  // namespace

TEST(AdvertiseView, ChoosesTheAdvertsOfTheUsersLanguageAndRotates) {
    LoopbackServer server;
    std::string png = sample_png();
    server.respond = [&](const LoopbackServer::Request&) { return LoopbackServer::Answer{200, "image/png", png}; };
    // Rotation numbers count the chosen adverts, not the feed: for a reader of English "first" is
    // number 0 though it stands second here.
    std::string ads = advert("zh ad", "zh", "2024-01-01T00:00:00Z", server.url("/a/zh.png"), "https://zh.invalid/") + "," +
                      advert("first", "en", "2024-01-01T00:00:00Z", server.url("/a/one.png"), "https://one.invalid/") + "," +
                      advert("second", "en", "2024-01-01T00:00:00Z", server.url("/a/two.png"), "https://two.invalid/");
    {
        Language language("de_DE.UTF-8");  // none for de: those for en
        Feed feed("", ads);
        AdvertWindow w;
        w.initialize();
        // One request for each of the two English images; the zh image is not fetched.
        EXPECT_EQ(server.requests.size(), 2u);
        EXPECT_TRUE(test::exists(corvane::ui::advert_image_file(feed.cache_dir(), server.url("/a/one.png").c_str())));
        EXPECT_TRUE(corvane::ui::advertise_view_rotating(w.view));
        // Until the first rotation the panel links to the project's own site. The rotations then
        // give 0, 1 and 0 again, wrapping after the last advert.
        EXPECT_EQ(corvane::ui::advertise_view_link(w.view), "https://corvane.gitlab.io");
        EXPECT_EQ(corvane::ui::advertise_view_rotate(w.view), 0);
        EXPECT_EQ(corvane::ui::advertise_view_link(w.view), "https://one.invalid/");
        EXPECT_STREQ(gtk_widget_get_tooltip_text(GTK_WIDGET(w.picture())), "tip first");
        EXPECT_STREQ(gtk_picture_get_alternative_text(w.picture()), "first");
        EXPECT_EQ(corvane::ui::advertise_view_rotate(w.view), 1);
        EXPECT_EQ(corvane::ui::advertise_view_link(w.view), "https://two.invalid/");
        EXPECT_EQ(corvane::ui::advertise_view_rotate(w.view), 0);
    }
    {
        Language language("zh_CN.UTF-8");
        Feed feed("", ads);
        AdvertWindow w;
        w.initialize();
        // The starting link depends on the language too: a zh user gets the site's zh pages.
        EXPECT_EQ(corvane::ui::advertise_view_link(w.view), "https://corvane.gitlab.io/zh/");
        EXPECT_EQ(corvane::ui::advertise_view_rotate(w.view), 0);
        EXPECT_EQ(corvane::ui::advertise_view_rotate(w.view), 0);  // the one advert again
        EXPECT_EQ(corvane::ui::advertise_view_link(w.view), "https://zh.invalid/");
    }
}

TEST(AdvertiseView, FetchesOnlyMissingOrOutdatedImages) {
    LoopbackServer server;
    std::string png = sample_png();
    server.respond = [&](const LoopbackServer::Request&) { return LoopbackServer::Answer{200, "image/png", png}; };
    Language language("en_US.UTF-8");
    GDateTime* now = g_date_time_new_now_utc();
    // The current time serves as the start of one advert, which makes it later than the file times
    // set below.
    CString fresh(g_date_time_format_iso8601(now));
    g_date_time_unref(now);
    std::string newer = server.url("/newer.png"), older = server.url("/older.png"), undated = server.url("/undated.png");
    Feed feed("", advert("newer", "en", fresh.get(), newer, "https://a.invalid/") + "," +
                      advert("older", "en", "2001-01-01T00:00:00Z", older, "https://b.invalid/") + "," +
                      advert("undated", "en", "", undated, "https://c.invalid/"));
    // All three images are already cached, with a file time five days back (5 * 86400 = 432000
    // seconds). The advert starting now is later than its file and is fetched again. The one from
    // 2001 is earlier, and the undated one gives nothing to compare, so both files are kept.
    for (const std::string& url : {newer, older, undated}) {
        std::string file = corvane::ui::advert_image_file(feed.cache_dir(), url.c_str());
        test::write_file(file, "old bytes");
        auto gfile = adopt(g_file_new_for_path(file.c_str()));
        guint64 when = guint64(g_get_real_time() / G_USEC_PER_SEC - 5 * 86400);
        // Has to follow the write, which would otherwise set the file time to the present.
        ASSERT_TRUE(g_file_set_attribute_uint64(gfile.get(), G_FILE_ATTRIBUTE_TIME_MODIFIED, when, G_FILE_QUERY_INFO_NONE,
                                                nullptr, nullptr));
    }
    AdvertWindow w;
    w.initialize();
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(server.requests[0].path, "/newer.png");
    EXPECT_EQ(test::read_file(corvane::ui::advert_image_file(feed.cache_dir(), older.c_str())), "old bytes");
    // The address names no file: "..", "timeline.json" and the empty text all land inside the cache by hash.
    for (const char* address : {"..", "timeline.json", "", "https://x.invalid/"}) {
        std::string file = corvane::ui::advert_image_file(feed.cache_dir(), address);
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // path begins with the cache directory.
        EXPECT_EQ(file.rfind(feed.cache_dir() + "/", 0), 0u) << address;
        // The directory, one slash and a name of 64 characters, whatever the length of the
        // address.
        EXPECT_EQ(file.size(), feed.cache_dir().size() + 1 + 64) << address;
    }
}

TEST(AdvertiseView, ADoubleClickOpensTheLinkAndReportsIt) {
    LoopbackServer server;
    std::string png = sample_png();
    // One server plays both parts: it takes the report at /mp/collect and serves the image for any
    // other path.
    server.respond = [&](const LoopbackServer::Request& r) {
        return r.path == "/mp/collect" ? LoopbackServer::Answer{204, "text/plain", ""}
                                       : LoopbackServer::Answer{200, "image/png", png};
    };
    Language language("en_US.UTF-8");
    Feed feed("", advert("ad", "en", "2024-01-01T00:00:00Z", server.url("/ad.png"), "https://ad.invalid/"));
    AdvertWindow w;
    w.initialize();
    // Moves from the starting link to the advert, so that the double click has the advert's own
    // address to open.
    corvane::ui::advertise_view_rotate(w.view);
    g_object_set(network(), "analytics-endpoint", server.base().c_str(), nullptr);
    // Counted after the image has been fetched, so any further request comes from the clicks.
    size_t before = server.requests.size();
    GtkGesture* click = click_of(GTK_WIDGET(w.picture()));
    ASSERT_TRUE(click);
    g_signal_emit_by_name(click, "pressed", 1, 5.0, 5.0);
    // A report sent by mistake would arrive with a delay, so the loop runs for a while before the
    // count is compared.
    test::spin_for(200);
    EXPECT_EQ(server.requests.size(), before);
    test::MainLogProbe log;
    // The second argument is the press count; 2 is what GTK sends for the second press of a double
    // click.
    g_signal_emit_by_name(click, "pressed", 2, 5.0, 5.0);
    EXPECT_TRUE(test::spin_until([&] { return server.requests.size() == before + 1; }));
    // Set back before the assertion below, which leaves the test at once if it fails.
    g_object_set(network(), "analytics-endpoint", "", nullptr);
    ASSERT_EQ(server.requests.size(), before + 1);
    EXPECT_NE(server.requests.back().body.find("\"name\":\"app_advertise\""), std::string::npos) << server.requests.back().body;
    EXPECT_NE(server.requests.back().body.find("\"url\":\"/advertise\""), std::string::npos);
    // Whether the address can really be opened depends on the machine. A failed attempt is
    // accepted and so is a silent success; a refusal with no logged attempt is not.
    EXPECT_TRUE(log.has("open url failed: https://ad.invalid/") || !log.has("open url refused")) << log.lines();
}

TEST(AdvertiseView, WithoutAdvertsTheSampleStaysAndNothingRotates) {
    Language language("fr_FR.UTF-8");
    // The only advert is German. A French reader gets neither a match nor the English fallback, so
    // nothing is chosen.
    Feed feed("", advert("de", "de", "2024-01-01T00:00:00Z", "https://x.invalid/a.png", "https://x.invalid/"));
    AdvertWindow w;
    // The picture is empty until initialize() runs, so the paintable found afterwards was put
    // there by it.
    EXPECT_EQ(gtk_picture_get_paintable(w.picture()), nullptr);
    w.initialize();
    EXPECT_NE(gtk_picture_get_paintable(w.picture()), nullptr);
    EXPECT_FALSE(corvane::ui::advertise_view_rotating(w.view));
    // With no advert to show, rotating returns -1 and leaves the starting link in place.
    EXPECT_EQ(corvane::ui::advertise_view_rotate(w.view), -1);
    EXPECT_EQ(corvane::ui::advertise_view_link(w.view), "https://corvane.gitlab.io");
}

TEST(AdvertiseView, ImagesComeOverHttpsOnly) {
    Language language("en_US.UTF-8");
    const std::string plain = "http://ads.invalid/banner.png";
    Feed feed("", advert("ad", "en", "2024-01-01T00:00:00Z", plain, "https://ad.invalid/"));
    // Has to exist before initialize(), because the refusal is logged while the images are being
    // fetched.
    test::MainLogProbe log;
    AdvertWindow w;
    w.initialize();
    EXPECT_TRUE(log.has("Refused to download advert image from " + plain + ": only https is used")) << log.lines();
    EXPECT_FALSE(test::exists(corvane::ui::advert_image_file(feed.cache_dir(), plain.c_str())));
    // The advert still takes its turn, its link and texts without an image.
    EXPECT_EQ(corvane::ui::advertise_view_rotate(w.view), 0);
    EXPECT_EQ(corvane::ui::advertise_view_link(w.view), "https://ad.invalid/");
}

TEST(AdvertiseView, LinksOtherThanWebPagesAreNotOpened) {
    Language language("en_US.UTF-8");
    LoopbackServer server;
    server.respond = [](const LoopbackServer::Request&) { return LoopbackServer::Answer{204, "text/plain", ""}; };
    // Names under .invalid never resolve, so no image arrives, yet the advert still takes its turn
    // and its file: link becomes the current one.
    Feed feed("", advert("ad", "en", "", "https://x.invalid/a.png", "file:///etc/passwd"));
    AdvertWindow w;
    w.initialize();
    corvane::ui::advertise_view_rotate(w.view);
    g_object_set(network(), "analytics-endpoint", server.base().c_str(), nullptr);
    test::MainLogProbe log;
    g_signal_emit_by_name(click_of(GTK_WIDGET(w.picture())), "pressed", 2, 5.0, 5.0);
    // Gives an unwanted report time to reach the server before the test checks that none came.
    test::spin_for(200);
    g_object_set(network(), "analytics-endpoint", "", nullptr);
    EXPECT_TRUE(log.has("open url refused: file:///etc/passwd")) << log.lines();
    // A refused link is not reported either, and the image address points elsewhere, so this
    // server must have seen nothing.
    EXPECT_TRUE(server.requests.empty());
}
