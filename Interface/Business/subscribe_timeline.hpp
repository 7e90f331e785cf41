#pragma once

#include <gee.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_BUSINESS_TYPE_SUBSCRIBE_TIMELINE (corvane_interface_business_subscribe_timeline_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceBusinessSubscribeTimeline, corvane_interface_business_subscribe_timeline,
                     CORVANE_INTERFACE_BUSINESS, SUBSCRIBE_TIMELINE, GObject)

// The announcement feed: "advertises" and "broadcasts", each a GeeArrayList of Showcase (both empty
// when created). Json-glib serialisable; its file is "timeline.json" in the profile's cache folder.
CorvaneInterfaceBusinessSubscribeTimeline* corvane_interface_business_subscribe_timeline_new(void);
GeeArrayList* corvane_interface_business_subscribe_timeline_get_advertises(CorvaneInterfaceBusinessSubscribeTimeline* self);
void corvane_interface_business_subscribe_timeline_set_advertises(CorvaneInterfaceBusinessSubscribeTimeline* self,
                                                                  GeeArrayList* value);
GeeArrayList* corvane_interface_business_subscribe_timeline_get_broadcasts(CorvaneInterfaceBusinessSubscribeTimeline* self);
void corvane_interface_business_subscribe_timeline_set_broadcasts(CorvaneInterfaceBusinessSubscribeTimeline* self,
                                                                  GeeArrayList* value);
// Reads a timeline file: a new timeline, or NULL with the reader's error (a missing file gives
// GLib's file error); NULL without an error when the file's root is no timeline object.
CorvaneInterfaceBusinessSubscribeTimeline* corvane_interface_business_subscribe_timeline_load(const gchar* filename,
                                                                                             GError** error);
// Writes the timeline, pretty-printed with two spaces, replacing the file as a whole.
gboolean corvane_interface_business_subscribe_timeline_save(CorvaneInterfaceBusinessSubscribeTimeline* self,
                                                            const gchar* filename, GError** error);

G_END_DECLS
