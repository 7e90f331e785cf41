/*
 * Keeps the announcement feed and the latest version reply, both fetched from the version service
 * named in the network settings. update_timeline downloads the feed into the profile's cache file
 * when it is due and then loads that file, so the held timeline comes from the cache rather than
 * straight from the network. update_version fetches the version reply and update_instance
 * announces a package from it, so they belong in that order. initialize has to supply the profile
 * folder first, as without it there is no cache. That folder also stores the installation id used
 * in the feed's address.
 */
#include "Interface/Business/subscribe_updater.hpp"

#include <glib/gi18n-lib.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <string>
#include "Brennic/Contracts/Setting/network_setting.hpp"
#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Common/ref.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Helpers/http_helper.hpp"
#include "Interface/Helpers/main_log.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Providers/Contracts/profile_file.hpp"

using corvane::CString;
using corvane::Ref;
using corvane::ui::LogLevel;
using corvane::ui::main_log;

// timeline is set from creation on and replaced as a whole by load_cache. version stays null until
// a reply has been parsed, and an empty reply makes it null again. user_profile is empty rather
// than null before initialize, so code may test its first character directly.
struct _CorvaneInterfaceBusinessSubscribeUpdater {
    GObject parent_instance;
    CorvaneInterfaceBusinessSubscribeTimeline* timeline;
    CorvaneInterfaceBusinessAppVersion* version;
    gchar* user_profile;
};

namespace {
enum { PROP_0, PROP_TIMELINE, PROP_VERSION, N_PROPS };
GParamSpec* props[N_PROPS];

constexpr gint64 kRefreshDays = 7;
// These three go into the query unescaped, so they must hold only characters that need no escaping
// in a URL.
constexpr const char* kProduct = "corvane";
constexpr const char* kBranch = "postgresql";
constexpr const char* kOs = "linux";

// The processor this build runs on.
constexpr const char* build_arch() {
#if defined(__x86_64__)
    return "x86_64";
#elif defined(__aarch64__)
    return "aarch64";
#elif defined(__i386__)
    return "i386";
#elif defined(__arm__)
    return "arm";
#elif defined(__powerpc64__)
    return "ppc64le";
#elif defined(__s390x__)
    return "s390x";
#elif defined(__riscv)
    return "riscv64";
#else
    return "unknown";
#endif
}

// The program's version as four numbers.
std::string version_text() {
    std::string v = CORVANE_VERSION;
    int dots = 0;
    for (char c : v) dots += c == '.';
    for (; dots < 3; dots++) v += ".0";
    return v;
}

// The shared instance, made by the first get_singleton call. It keeps the creating reference, so
// callers of get_singleton only borrow it.
CorvaneInterfaceBusinessSubscribeUpdater* the_updater = nullptr;

// The endpoint of the version service from the network settings, without a trailing slash.
std::string version_endpoint() {
    auto setting = corvane::adopt(corvane_brennic_helpers_service_helper_setting());
    // Without settings the result is empty, which the callers take as no service chosen. The text
    // is copied into base while setting still holds the network settings.
    auto* net = setting ? corvane_brennic_contracts_setting_user_setting_get_network(setting.get()) : nullptr;
    std::string base = net ? corvane_brennic_contracts_setting_network_setting_get_version_endpoint(net) : "";
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

std::string query(const std::string& locale) {
    using corvane::ui::query_escape;
    return "?version=" + query_escape(version_text()) + "&locale=" + query_escape(locale) + "&product=" + kProduct +
           "&branch=" + kBranch + "&arch=" + query_escape(build_arch()) + "&os=" + kOs;
}

// With an empty profile the path would be relative to the working directory, so callers test
// user_profile before they use the file.
std::string cache_file(CorvaneInterfaceBusinessSubscribeUpdater* self) {
    CString path(g_build_filename(corvane::str_or(self->user_profile), "cache", "timeline.json", nullptr));
    return path.get();
}

// Ends a task and drops the reference made by g_task_new; the caller must not use the task
// afterwards.
void complete_boolean(GTask* task, gboolean value) {
    g_task_return_boolean(task, value);
    g_object_unref(task);
}

// Loads the cache file when it exists; a failure or a file that holds no timeline keeps the held one.
void load_cache(CorvaneInterfaceBusinessSubscribeUpdater* self) {
    if (!*self->user_profile) return;  // no profile, no cache
    std::string file = cache_file(self);
    if (!g_file_test(file.c_str(), G_FILE_TEST_EXISTS)) return;
    corvane::Error error;
    auto* loaded = corvane_interface_business_subscribe_timeline_load(file.c_str(), error.out());
    // The loader fails in two ways: with an error for a file it cannot read or parse, and with a
    // plain null when the root is no timeline object. Both are logged and leave the old timeline
    // in place.
    if (error) {
        main_log(LogLevel::Error, "Failed to load timeline: %s", error->message);
        return;
    }
    if (!loaded) {
        main_log(LogLevel::Error, "Failed to load timeline: %s", file.c_str());
        return;
    }
    // The updater takes over the loaded object. The old one may be freed here, so whoever got it
    // from get_timeline and needs it longer must hold a reference.
    g_clear_object(&self->timeline);
    self->timeline = loaded;
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_TIMELINE]);
}

// Whether the feed is due for a download (see update_timeline).
bool refresh_due(const std::string& file, GDateTime* last_access) {
    if (!g_file_test(file.c_str(), G_FILE_TEST_EXISTS)) return true;
    auto now = g_date_time_new_now_local();
    auto due = g_date_time_add_days(last_access, kRefreshDays);
    bool result = g_date_time_compare(due, now) <= 0;
    g_date_time_unref(due);
    // The file's age is looked up only when the last access has not decided the matter. An access
    // time that is renewed often would otherwise never get old enough.
    if (!result) {
        auto gfile = corvane::adopt(g_file_new_for_path(file.c_str()));
        corvane::Error error;
        auto info = corvane::adopt(g_file_query_info(gfile.get(), G_FILE_ATTRIBUTE_TIME_MODIFIED, G_FILE_QUERY_INFO_NONE,
                                                     nullptr, error.out()));
        // An unreadable time leaves the result false, so the existing cache stays in use.
        if (!info) {
            main_log(LogLevel::Error, "Failed to get cache file modify time: %s", error ? error->message : file.c_str());
        } else {
            guint64 seconds = g_file_info_get_attribute_uint64(info.get(), G_FILE_ATTRIBUTE_TIME_MODIFIED);
            GDateTime* modified = g_date_time_new_from_unix_local(gint64(seconds));
            GDateTime* stale = g_date_time_add_days(modified, kRefreshDays);
            result = g_date_time_compare(stale, now) <= 0;
            g_date_time_unref(stale);
            g_date_time_unref(modified);
        }
    }
    g_date_time_unref(now);
    return result;
}

}  // namespace

G_DEFINE_FINAL_TYPE(CorvaneInterfaceBusinessSubscribeUpdater, corvane_interface_business_subscribe_updater, G_TYPE_OBJECT)

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_BUSINESS_SUBSCRIBE_UPDATER(obj);
    if (id == PROP_TIMELINE) g_value_set_object(value, self->timeline);
    else if (id == PROP_VERSION) g_value_set_object(value, self->version);
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void finalize(GObject* obj) {
    auto* self = CORVANE_INTERFACE_BUSINESS_SUBSCRIBE_UPDATER(obj);
    g_clear_object(&self->timeline);
    g_clear_object(&self->version);
    g_free(self->user_profile);
    G_OBJECT_CLASS(corvane_interface_business_subscribe_updater_parent_class)->finalize(obj);
}

static void corvane_interface_business_subscribe_updater_class_init(CorvaneInterfaceBusinessSubscribeUpdaterClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->finalize = finalize;
    auto ro = GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    props[PROP_TIMELINE] = g_param_spec_object("timeline", nullptr, nullptr,
                                               CORVANE_INTERFACE_BUSINESS_TYPE_SUBSCRIBE_TIMELINE, ro);
    props[PROP_VERSION] = g_param_spec_object("version", nullptr, nullptr, CORVANE_INTERFACE_BUSINESS_TYPE_APP_VERSION, ro);
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_interface_business_subscribe_updater_init(CorvaneInterfaceBusinessSubscribeUpdater* self) {
    self->timeline = corvane_interface_business_subscribe_timeline_new();
    self->user_profile = g_strdup("");
}

namespace corvane::ui {

std::string updater_profile() {
    // Looks at the pointer directly, so that asking for the profile does not create the singleton.
    std::string profile = the_updater ? str_or(the_updater->user_profile) : "";
    if (profile.empty()) {
        // Before the start page initialises the updater (the start-up report): the running program's profile.
        GApplication* app = g_application_get_default();
        if (app && CORVANE_INTERFACE_IS_KAPPLICATION(app))
            profile = str_or(corvane_interface_kapplication_get_profile(CORVANE_INTERFACE_KAPPLICATION(app)));
    }
    return profile;
}

// Without a profile the id is random, kept for this process and not written to disk, so it differs
// from the one a profile gives later. With a profile, a valid id in the file is reused, and a
// missing, unreadable or malformed one is replaced by a new random id.
std::string installation_id() {
    static std::string per_process;
    std::string profile = updater_profile();
    if (profile.empty()) {
        if (per_process.empty()) per_process = CString(g_uuid_string_random()).get();
        return per_process;
    }
    CString path(g_build_filename(profile.c_str(), "installation-id", nullptr));
    // A regular file of a few bytes: anything else in its place (a FIFO, a device) is not read.
    std::string stored;
    // A missing file is normal on the first run, so a failed read is not logged and leads on to a
    // new id.
    if (corvane::dravon::read_bounded(path.get(), 4096, stored, nullptr)) {
        // The bytes are copied into a terminated string that can be trimmed in place, so a newline
        // after the id does not spoil it.
        CString text(g_strstrip(g_strndup(stored.data(), stored.size())));
        if (g_uuid_string_is_valid(text.get())) return text.get();
    }
    std::string id = CString(g_uuid_string_random()).get();
    Error error;
    // Mode 0600 keeps the file to its owner. If writing fails the id is still returned, but a
    // later call may make a different one.
    if (!corvane::dravon::replace_file(path.get(), id, error.out(), 0600))
        main_log(LogLevel::Warning, "Failed to keep the installation id: %s", error ? error->message : path.get());
    return id;
}

std::string timeline_url(const std::string& base, const std::string& locale) {
    return base + "/app/" + query_escape(installation_id()) + query(locale);
}

// Unlike the feed's address, this one carries no installation id.
std::string version_url(const std::string& base, const std::string& locale) {
    return base + "/version" + query(locale);
}

}  // namespace corvane::ui

CorvaneInterfaceBusinessSubscribeUpdater* corvane_interface_business_subscribe_updater_get_singleton(void) {
    if (!the_updater) the_updater = corvane_interface_business_subscribe_updater_new();
    return the_updater;
}

CorvaneInterfaceBusinessSubscribeUpdater* corvane_interface_business_subscribe_updater_new(void) {
    return CORVANE_INTERFACE_BUSINESS_SUBSCRIBE_UPDATER(g_object_new(CORVANE_INTERFACE_BUSINESS_TYPE_SUBSCRIBE_UPDATER, nullptr));
}

void corvane_interface_business_subscribe_updater_initialize(CorvaneInterfaceBusinessSubscribeUpdater* self,
                                                             const gchar* user_profile) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(user_profile != NULL);
    // Only stores the folder; the cache is read by the next update_timeline. The argument must not
    // be the held string itself, which is freed before the copy is made.
    g_free(self->user_profile);
    self->user_profile = g_strdup(user_profile);
}

gchar* corvane_interface_business_subscribe_updater_locale(CorvaneInterfaceBusinessSubscribeUpdater* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    // GLib lists the names in order of preference, so the first one counts: "de_DE.UTF-8" becomes
    // "de_DE". The caller frees the result.
    const gchar* const* names = g_get_language_names();
    if (!names || !names[0]) return g_strdup("en");
    std::string first = names[0];
    if (auto dot = first.find('.'); dot != std::string::npos) first.resize(dot);
    return g_strdup(first.c_str());
}

// The result is TRUE only when a download succeeded; FALSE covers a feed that was not due as well
// as one that could not be fetched. Each route tries the cache before it completes the task, so
// the callback finds the timeline already updated.
void corvane_interface_business_subscribe_updater_update_timeline(CorvaneInterfaceBusinessSubscribeUpdater* self,
                                                                  GDateTime* last_access, GAsyncReadyCallback callback,
                                                                  gpointer user_data) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(last_access != NULL);
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(corvane_interface_business_subscribe_updater_update_timeline));
    std::string file = cache_file(self);
    std::string base = version_endpoint();
    // The profile test comes first: without a profile refresh_due would look at a path in the
    // working directory.
    bool due = *self->user_profile && refresh_due(file, last_access);
    if (!due || base.empty()) {
        // Nothing to fetch, or no service chosen: the cache alone.
        load_cache(self);
        complete_boolean(task, FALSE);
        return;
    }
    CString locale(corvane_interface_business_subscribe_updater_locale(self));
    std::string url = corvane::ui::timeline_url(base, locale.get());
    if (!corvane::ui::online_url_allowed(url)) {
        main_log(LogLevel::Error, "Refused to download from %s: only https is used", base.c_str());
        load_cache(self);
        complete_boolean(task, FALSE);
        return;
    }
    CString folder(g_path_get_dirname(file.c_str()));
    // The download writes into this folder, which a new profile may not have yet; 0700 opens it to
    // its owner only.
    g_mkdir_with_parents(folder.get(), 0700);
    main_log(LogLevel::Info, "Download file: %s => %s", url.c_str(), file.c_str());
    // The task goes along as user data, and with it the reference this function holds. A GTask
    // also references its source object, so the updater lives until the download is done.
    corvane_interface_helpers_http_helper_download_file(url.c_str(), file.c_str(),
        [](GObject*, GAsyncResult* result, gpointer data) {
            GTask* task = G_TASK(data);
            gboolean ok = corvane_interface_helpers_http_helper_download_file_finish(result);
            // Must come before the completion, which may run the caller's callback right away.
            // After a failed download this loads whatever cache file is there.
            load_cache(CORVANE_INTERFACE_BUSINESS_SUBSCRIBE_UPDATER(g_task_get_source_object(task)));
            complete_boolean(task, ok);
        }, task);
}

gboolean corvane_interface_business_subscribe_updater_update_timeline_finish(CorvaneInterfaceBusinessSubscribeUpdater* self,
                                                                             GAsyncResult* result) {
    g_return_val_if_fail(self != NULL, FALSE);
    g_return_val_if_fail(g_task_is_valid(result, self), FALSE);
    return g_task_propagate_boolean(G_TASK(result), nullptr);
}

CorvaneInterfaceBusinessSubscribeTimeline* corvane_interface_business_subscribe_updater_get_timeline(
    CorvaneInterfaceBusinessSubscribeUpdater* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return self->timeline;
}

// Completes with TRUE whatever happens; the outcome shows only in the version property and the
// log. With no endpoint or a refused address the held version is kept.
void corvane_interface_business_subscribe_updater_update_version(CorvaneInterfaceBusinessSubscribeUpdater* self,
                                                                 GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(self != NULL);
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(corvane_interface_business_subscribe_updater_update_version));
    std::string base = version_endpoint();
    if (base.empty()) {
        complete_boolean(task, TRUE);
        return;
    }
    CString locale(corvane_interface_business_subscribe_updater_locale(self));
    std::string url = corvane::ui::version_url(base, locale.get());
    if (!corvane::ui::online_url_allowed(url)) {
        main_log(LogLevel::Warning, "Failed to get app version: %s", "the version service must use https");
        complete_boolean(task, TRUE);
        return;
    }
    corvane_interface_helpers_http_helper_request_simple_async("GET", url.c_str(),
        [](GObject*, GAsyncResult* result, gpointer data) {
            GTask* task = G_TASK(data);
            auto* self = CORVANE_INTERFACE_BUSINESS_SUBSCRIBE_UPDATER(g_task_get_source_object(task));
            corvane::Error error;
            GByteArray* body = corvane_interface_helpers_http_helper_request_simple_finish(result, error.out());
            // An empty body clears the version, so update_instance then finds nothing to announce.
            if (body && body->len == 0) {
                g_clear_object(&self->version);
                g_object_notify_by_pspec(G_OBJECT(self), props[PROP_VERSION]);
            } else if (body) {
                auto* reply = corvane_interface_business_app_version_from_data(reinterpret_cast<const gchar*>(body->data),
                                                                               gssize(body->len), error.out());
                // A reply that does not parse leaves the earlier version in place.
                if (reply) {
                    g_clear_object(&self->version);
                    self->version = reply;
                    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_VERSION]);
                }
            }
            // The parser reads straight from this buffer, so it is released only afterwards.
            if (body) g_byte_array_unref(body);
            if (error) {
                main_log(LogLevel::Warning, "Failed to get app version: %s", error->message);
                g_warning("Failed to get app version: %s", error->message);
            }
            complete_boolean(task, TRUE);
        }, task);
}

void corvane_interface_business_subscribe_updater_update_version_finish(CorvaneInterfaceBusinessSubscribeUpdater* self,
                                                                        GAsyncResult* result) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(g_task_is_valid(result, self));
    g_task_propagate_boolean(G_TASK(result), nullptr);
}

CorvaneInterfaceBusinessAppVersion* corvane_interface_business_subscribe_updater_get_version(
    CorvaneInterfaceBusinessSubscribeUpdater* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return self->version;
}

// Works from the last update_version reply. Without a version, or with one that lists no packages,
// count stays 0 and the task simply completes.
void corvane_interface_business_subscribe_updater_update_instance(CorvaneInterfaceBusinessSubscribeUpdater* self,
                                                                  GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(self != NULL);
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(corvane_interface_business_subscribe_updater_update_instance));
    gint count = 0;
    gchar** packages = self->version ? corvane_interface_business_app_version_get_packages(self->version, &count) : nullptr;
    if (count > 0) {
        // The upper bound is exclusive: with three packages the index is 0, 1 or 2. Only the drawn
        // address is tested, so a refused one ends the attempt without trying another.
        std::string address = packages[g_random_int_range(0, count)];
        std::string version = corvane::str_or(corvane_interface_business_app_version_get_version(self->version));
        if (!corvane::ui::online_url_allowed(address)) {
            main_log(LogLevel::Warning, "update package refused: %s", address.c_str());
        } else {
            // Nothing is downloaded or run here: the user fetches the package from its address.
            main_log(LogLevel::Info, "New version %s: %s", version.c_str(), address.c_str());
            GApplication* app = g_application_get_default();
            // With no GTK application or no active window the news goes to the log only.
            GtkWindow* window = GTK_IS_APPLICATION(app) ? gtk_application_get_active_window(GTK_APPLICATION(app)) : nullptr;
            if (window) {
                // Translations of this text and the next must keep their single %s, as each is
                // given one string.
                CString text(g_strdup_printf(_("Corvane %s is available"), version.c_str()));
                CString detail(g_strdup_printf(_("Download the new version from:\n%s"), address.c_str()));
                corvane_interface_dialogs_message_box_information(GTK_WIDGET(window), text.get(), detail.get());
            }
        }
    }
    complete_boolean(task, TRUE);
}

void corvane_interface_business_subscribe_updater_update_instance_finish(CorvaneInterfaceBusinessSubscribeUpdater* self,
                                                                         GAsyncResult* result) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(g_task_is_valid(result, self));
    g_task_propagate_boolean(G_TASK(result), nullptr);
}
