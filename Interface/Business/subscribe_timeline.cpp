#include "Interface/Business/subscribe_timeline.hpp"

#include "Interface/Business/showcase.hpp"

struct _CorvaneInterfaceBusinessSubscribeTimeline {
    GObject parent_instance;
    GeeArrayList* broadcasts;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceBusinessSubscribeTimeline, corvane_interface_business_subscribe_timeline, G_TYPE_OBJECT)

static void finalize(GObject* obj) {
    g_clear_object(&CORVANE_INTERFACE_BUSINESS_SUBSCRIBE_TIMELINE(obj)->broadcasts);
    G_OBJECT_CLASS(corvane_interface_business_subscribe_timeline_parent_class)->finalize(obj);
}

static void corvane_interface_business_subscribe_timeline_class_init(CorvaneInterfaceBusinessSubscribeTimelineClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
}

static void corvane_interface_business_subscribe_timeline_init(CorvaneInterfaceBusinessSubscribeTimeline* self) {
    self->broadcasts = gee_array_list_new(CORVANE_INTERFACE_BUSINESS_TYPE_SHOWCASE, (GBoxedCopyFunc)g_object_ref,
                                          g_object_unref, nullptr, nullptr, nullptr);
}

CorvaneInterfaceBusinessSubscribeTimeline* corvane_interface_business_subscribe_timeline_new(void) {
    return CORVANE_INTERFACE_BUSINESS_SUBSCRIBE_TIMELINE(g_object_new(CORVANE_INTERFACE_BUSINESS_TYPE_SUBSCRIBE_TIMELINE, nullptr));
}

GeeArrayList* corvane_interface_business_subscribe_timeline_get_broadcasts(CorvaneInterfaceBusinessSubscribeTimeline* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return self->broadcasts;
}
