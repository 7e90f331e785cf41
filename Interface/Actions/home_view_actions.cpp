/*
 * Opens documentation, web site and issue pages for the actions of the "guide" group. Handlers
 * pass a fixed or built address to open(), except "message", which just writes a log warning. The
 * builders in corvane::guide take version, system id, locale and languages as arguments, so the
 * handlers do the reading of the user's environment and the same input gives the same address.
 */
#include "Interface/Actions/home_view_actions.hpp"

#include <glib/gi18n-lib.h>
#include <clocale>
#include "Brennic/Helpers/string_helper.hpp"
#include "Common/ref.hpp"
#include "Interface/Shell/shell_services.hpp"
#include "Interface/Shell/workspace_services.hpp"

struct _CorvaneInterfaceActionsHomeViewActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsHomeViewActions, corvane_interface_actions_home_view_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

namespace {

// Where the guide pages live.
constexpr const char* kWebsite = "https://corvane.gitlab.io";
constexpr const char* kIssueTracker = "https://gitlab.com/corvane/corvane/-/issues/new";
constexpr const char* kIssueTrackerZh = "https://gitee.com/corvane/corvane/issues/new";

void open(const std::string& url) { corvane::workspace::open_with_default_app(url.c_str()); }

// A page of the web site.
std::string site(const char* path) {
    // kWebsite has no slash at its end, so a path has to begin with one or it would run into the
    // host name.
    std::string url(kWebsite);
    url.append(path);
    return url;
}

std::string version_string() {
    std::string v = CORVANE_VERSION;
    int dots = 0;
    for (char c : v) dots += c == '.';
    for (; dots < 3; dots++) v += ".0";
    return v;
}

void website_activated(GSimpleAction*, GVariant*, gpointer) {
    // GLib returns null when the system has no id; escaped() turns that into an empty value.
    corvane::CString os(g_get_os_info(G_OS_INFO_KEY_ID));
    // A null second argument queries the message locale without changing it. The C library owns
    // the returned string, so it is not freed.
    const char* locale = setlocale(LC_MESSAGES, nullptr);
    open(corvane::guide::website_url(version_string().c_str(), os.get(), locale));
}
void manual_activated(GSimpleAction*, GVariant*, gpointer) { open(site("/en/document/?from=app")); }
void issue_activated(GSimpleAction*, GVariant*, gpointer) { open(corvane::guide::issue_url(g_get_language_names())); }
void mariadb_activated(GSimpleAction*, GVariant*, gpointer) { open("https://mariadb.com/kb/en/library/documentation/"); }
void mysql_activated(GSimpleAction*, GVariant*, gpointer) { open("https://dev.mysql.com/doc/"); }
void odbc_activated(GSimpleAction*, GVariant*, gpointer) { open(site("/en/document/drivers.html?from=app")); }
void postgresql_activated(GSimpleAction*, GVariant*, gpointer) { open("https://www.postgresql.org/docs/manuals"); }
void sqlite_activated(GSimpleAction*, GVariant*, gpointer) { open("https://www.sqlite.org/docs.html"); }
void sqlserver_activated(GSimpleAction*, GVariant*, gpointer) { open("https://learn.microsoft.com/sql/sql-server/"); }
void message_activated(GSimpleAction*, GVariant*, gpointer) { corvane::shell::log_warning("Message action called"); }

const GActionEntry entries[] = {
    {"website", website_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"manual", manual_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"issue", issue_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"mariadb", mariadb_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"mysql", mysql_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"odbc", odbc_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"postgresql", postgresql_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"sqlite", sqlite_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"sqlserver", sqlserver_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"message", message_activated, nullptr, nullptr, nullptr, {0, 0, 0}}
};

// Percent-encodes everything but unreserved characters, non-ASCII bytes included, so a value such
// as "a&b" becomes "a%26b" and cannot start a new query parameter. Null gives an empty string.
std::string escaped(const char* text) {
    corvane::CString e(g_uri_escape_string(text ? text : "", nullptr, FALSE));
    return e.get();
}

}  // namespace

namespace corvane::guide {

std::string website_url(const char* version, const char* os_id, const char* locale) {
    std::string language = locale ? locale : "";
    if (auto dot = language.find('.'); dot != std::string::npos) language.resize(dot);
    std::string url = site("/?v=");
    url.append(escaped(version)).append("&p=").append(escaped(os_id)).append("&l=").append(escaped(language.c_str()));
    return url;
}

// A match anywhere in the list counts, not just the first language. The prefix includes the
// underscore, so "zh_CN" matches but a bare "zh" does not; a null list selects the default
// tracker.
std::string issue_url(const char* const* languages) {
    bool chinese = languages && corvane_brennic_helpers_string_helper_search_array_prefix(languages, -1, "zh_", FALSE) >= 0;
    return chinese ? kIssueTrackerZh : kIssueTracker;
}

// Uses the same language test as issue_url, so both pick the same language for a user; without a
// match the bare site address is returned, with no slash at its end.
std::string website_home(const char* const* languages) {
    bool chinese = languages && corvane_brennic_helpers_string_helper_search_array_prefix(languages, -1, "zh_", FALSE) >= 0;
    return chinese ? site("/zh/") : std::string(kWebsite);
}

}  // namespace corvane::guide

static void corvane_interface_actions_home_view_actions_class_init(CorvaneInterfaceActionsHomeViewActionsClass*) {}

static void corvane_interface_actions_home_view_actions_init(CorvaneInterfaceActionsHomeViewActions* self) {
    corvane_interface_actions_actions_base_setup(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self), "guide", _("User guide view"),
                                                 _("User guide view actions"), entries, G_N_ELEMENTS(entries));
}

CorvaneInterfaceActionsHomeViewActions* corvane_interface_actions_home_view_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_HOME_VIEW_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_HOME_VIEW_ACTIONS));
}
