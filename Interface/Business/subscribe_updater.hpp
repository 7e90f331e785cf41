#pragma once

#include <gio/gio.h>
#include "Interface/Business/app_version.hpp"
#include "Interface/Business/subscribe_timeline.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_BUSINESS_TYPE_SUBSCRIBE_UPDATER (corvane_interface_business_subscribe_updater_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceBusinessSubscribeUpdater, corvane_interface_business_subscribe_updater,
                     CORVANE_INTERFACE_BUSINESS, SUBSCRIBE_UPDATER, GObject)

// The announcement feed and the version check; the process keeps the one instance.
CorvaneInterfaceBusinessSubscribeUpdater* corvane_interface_business_subscribe_updater_get_singleton(void);
void corvane_interface_business_subscribe_updater_initialize(CorvaneInterfaceBusinessSubscribeUpdater* self,
                                                             const gchar* profile);
void corvane_interface_business_subscribe_updater_update_timeline(CorvaneInterfaceBusinessSubscribeUpdater* self,
                                                                  GDateTime* last, GAsyncReadyCallback callback,
                                                                  gpointer user_data);
// TRUE when a timeline is available.
gboolean corvane_interface_business_subscribe_updater_update_timeline_finish(CorvaneInterfaceBusinessSubscribeUpdater* self,
                                                                             GAsyncResult* result);
CorvaneInterfaceBusinessSubscribeTimeline* corvane_interface_business_subscribe_updater_get_timeline(
    CorvaneInterfaceBusinessSubscribeUpdater* self);
void corvane_interface_business_subscribe_updater_update_version(CorvaneInterfaceBusinessSubscribeUpdater* self,
                                                                 GAsyncReadyCallback callback, gpointer user_data);
void corvane_interface_business_subscribe_updater_update_version_finish(CorvaneInterfaceBusinessSubscribeUpdater* self,
                                                                        GAsyncResult* result);
// The kept reply of the version service, or NULL; not owned.
CorvaneInterfaceBusinessAppVersion* corvane_interface_business_subscribe_updater_get_version(
    CorvaneInterfaceBusinessSubscribeUpdater* self);
void corvane_interface_business_subscribe_updater_update_instance(CorvaneInterfaceBusinessSubscribeUpdater* self,
                                                                  GAsyncReadyCallback callback, gpointer user_data);
void corvane_interface_business_subscribe_updater_update_instance_finish(CorvaneInterfaceBusinessSubscribeUpdater* self,
                                                                         GAsyncResult* result);

G_END_DECLS
