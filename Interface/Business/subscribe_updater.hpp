#pragma once

#include <gio/gio.h>
#include "Interface/Business/app_version.hpp"
#include "Interface/Business/subscribe_timeline.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_BUSINESS_TYPE_SUBSCRIBE_UPDATER (corvane_interface_business_subscribe_updater_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceBusinessSubscribeUpdater, corvane_interface_business_subscribe_updater,
                     CORVANE_INTERFACE_BUSINESS, SUBSCRIBE_UPDATER, GObject)

// The client of the version and announcement service (the network setting "version_endpoint";
// nothing is sent while it is empty). It keeps the announcement feed fresh in the profile's
// "cache/timeline.json" and holds the last version reply. Read-only properties "timeline" (always
// one) and "version" (NULL before a reply). Everything runs on the main loop.
CorvaneInterfaceBusinessSubscribeUpdater* corvane_interface_business_subscribe_updater_get_singleton(void);
CorvaneInterfaceBusinessSubscribeUpdater* corvane_interface_business_subscribe_updater_new(void);
void corvane_interface_business_subscribe_updater_initialize(CorvaneInterfaceBusinessSubscribeUpdater* self,
                                                             const gchar* user_profile);
// The first of the user's language names cut before its "." ("en" when there is none); new text.
gchar* corvane_interface_business_subscribe_updater_locale(CorvaneInterfaceBusinessSubscribeUpdater* self);
// Downloads the feed when the cache file is missing, `last_access` is 7 days old or the file is,
// then loads the cache file. The finish is TRUE only when a download ran and succeeded.
void corvane_interface_business_subscribe_updater_update_timeline(CorvaneInterfaceBusinessSubscribeUpdater* self,
                                                                  GDateTime* last_access, GAsyncReadyCallback callback,
                                                                  gpointer user_data);
gboolean corvane_interface_business_subscribe_updater_update_timeline_finish(CorvaneInterfaceBusinessSubscribeUpdater* self,
                                                                             GAsyncResult* result);
CorvaneInterfaceBusinessSubscribeTimeline* corvane_interface_business_subscribe_updater_get_timeline(
    CorvaneInterfaceBusinessSubscribeUpdater* self);
// Asks for the version reply: an empty answer clears it, a failure keeps the one held.
void corvane_interface_business_subscribe_updater_update_version(CorvaneInterfaceBusinessSubscribeUpdater* self,
                                                                 GAsyncReadyCallback callback, gpointer user_data);
void corvane_interface_business_subscribe_updater_update_version_finish(CorvaneInterfaceBusinessSubscribeUpdater* self,
                                                                        GAsyncResult* result);
// The kept reply of the version service, or NULL; not owned.
CorvaneInterfaceBusinessAppVersion* corvane_interface_business_subscribe_updater_get_version(
    CorvaneInterfaceBusinessSubscribeUpdater* self);
// When the reply lists packages, tells the user the new version and one package's address (picked
// at random); nothing is downloaded or run.
void corvane_interface_business_subscribe_updater_update_instance(CorvaneInterfaceBusinessSubscribeUpdater* self,
                                                                  GAsyncReadyCallback callback, gpointer user_data);
void corvane_interface_business_subscribe_updater_update_instance_finish(CorvaneInterfaceBusinessSubscribeUpdater* self,
                                                                         GAsyncResult* result);

G_END_DECLS

#ifdef __cplusplus
#include <string>
namespace corvane::ui {
// The profile folder the updater was initialised with; before that, the running program's ("" without one).
std::string updater_profile();
// The identifier of this installation sent to the online services: a random UUID kept in the
// profile's "installation-id" (one per process when there is no profile).
std::string installation_id();
// The addresses the updater asks, for `base` (the endpoint, without a trailing slash); every query
// value is percent-encoded.
std::string timeline_url(const std::string& base, const std::string& locale);
std::string version_url(const std::string& base, const std::string& locale);
}  // namespace corvane::ui
#endif
