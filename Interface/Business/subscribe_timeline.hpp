#pragma once

#include <gee.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_BUSINESS_TYPE_SUBSCRIBE_TIMELINE (corvane_interface_business_subscribe_timeline_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceBusinessSubscribeTimeline, corvane_interface_business_subscribe_timeline,
                     CORVANE_INTERFACE_BUSINESS, SUBSCRIBE_TIMELINE, GObject)

// The announcement feed; "broadcasts" is a GeeArrayList of Showcase (empty when created).
CorvaneInterfaceBusinessSubscribeTimeline* corvane_interface_business_subscribe_timeline_new(void);
GeeArrayList* corvane_interface_business_subscribe_timeline_get_broadcasts(CorvaneInterfaceBusinessSubscribeTimeline* self);

G_END_DECLS
