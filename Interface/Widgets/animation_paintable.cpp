/*
 * Draws a still or animated image as a GdkPaintable, decoded from a file, a stream or a resource.
 * Each loader records its source, decodes it and hands the result to show, which replaces the old
 * image and, for an animation, creates an iterator and starts a timer. The timer asks for a
 * redraw, and snapshot then picks the frame for that moment and draws it through a cached texture.
 * There is no locking and the timer runs on the default main context, so the object belongs on the
 * main thread.
 */
#include "Interface/Widgets/animation_paintable.hpp"

#include "Common/main_loop.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"

using corvane::CString;
using corvane::Ref;

struct _CorvaneInterfaceWidgetsAnimationPaintable {
    GObject parent_instance;
};

// The three sources are independent: loading a file leaves a recorded resource or stream in place.
// They name what was last asked for, even if decoding failed, while the animation stays null until
// a first load succeeds.
struct CorvaneInterfaceWidgetsAnimationPaintablePrivate {
    CString filename;
    CString resource;
    Ref<GInputStream> stream;
    guint frame_timer = 0;
    Ref<GdkPixbufAnimation> animation;
    // Null for a still image, which is how snapshot tells the two kinds apart.
    Ref<GdkPixbufAnimationIter> iter;
    Ref<GdkTexture> texture;  // the frame drawn last, made again when the frame changes
};

namespace {
// GObject reserves property id 0, so the real ids start at 1.
enum { PROP_0, PROP_FILENAME, PROP_RESOURCE, PROP_STREAM, N_PROPS };
GParamSpec* props[N_PROPS];
void paintable_init(GdkPaintableInterface* iface);
}  // namespace

G_DEFINE_FINAL_TYPE_WITH_CODE(CorvaneInterfaceWidgetsAnimationPaintable, corvane_interface_widgets_animation_paintable,
                              G_TYPE_OBJECT,
                              G_ADD_PRIVATE(CorvaneInterfaceWidgetsAnimationPaintable)
                              G_IMPLEMENT_INTERFACE(GDK_TYPE_PAINTABLE, paintable_init))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceWidgetsAnimationPaintable, corvane_interface_widgets_animation_paintable)

namespace {

using Self = CorvaneInterfaceWidgetsAnimationPaintable;

// gdk-pixbuf marks a frame shown for ever with -1: that waits the longest interval there is.
guint frame_delay(GdkPixbufAnimationIter* iter) {
    // A delay of -1 becomes 4,294,967,295 ms, about 49.7 days. Cast directly it would give the
    // same value, but any other negative delay would not.
    int ms = gdk_pixbuf_animation_iter_get_delay_time(iter);
    return ms < 0 ? G_MAXUINT : guint(ms);
}

// Declared ahead because arm_frame_timer and this callback refer to each other.
gboolean frame_due(gpointer data);

// Moves the iterator to the current wall-clock time; true when that changed the frame.
bool advance_to_now(CorvaneInterfaceWidgetsAnimationPaintablePrivate* p) {
    // The iterator's time argument uses a deprecated GLib type, hence the silenced warnings. Null
    // stands for the current time.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    return gdk_pixbuf_animation_iter_advance(p->iter.get(), nullptr);
    G_GNUC_END_IGNORE_DEPRECATIONS
}

// Needs an iterator. The timer holds no reference to the object, so dispose has to stop it, and
// the stored id is overwritten, so an earlier timer must be stopped or be the one now firing.
void arm_frame_timer(Self* self) {
    auto* p = priv(self);
    p->frame_timer = g_timeout_add(frame_delay(p->iter.get()), frame_due, self);
}

// Works as a one-shot timer, since frames can differ in length: after a 100 ms frame the next may
// last 300 ms, and each needs its own interval.
gboolean frame_due(gpointer data) {
    auto* self = CORVANE_INTERFACE_WIDGETS_ANIMATION_PAINTABLE(data);
    auto* p = priv(self);
    // The delay an iterator gives is what is left of its frame as of its last move; moved to now,
    // the next timer falls on the next frame's start instead of short of it. The frame shown is
    // still chosen in snapshot, at the time of the redraw.
    if (advance_to_now(p)) p->texture = nullptr;
    arm_frame_timer(self);
    gdk_paintable_invalidate_contents(GDK_PAINTABLE(self));
    // Removes only the timer that just fired. The stored id already belongs to the next one.
    return G_SOURCE_REMOVE;
}

void stop_frame_timer(Self* self) { corvane::remove_source(priv(self)->frame_timer); }

// Shows a freshly decoded image in place of the one shown so far.
void show(Self* self, GdkPixbufAnimation* animation) {
    auto* p = priv(self);
    // Sizes are taken before the image is replaced. No image counts as 0 by 0, so the first one
    // loaded announces its size.
    int old_width = p->animation ? gdk_pixbuf_animation_get_width(p->animation.get()) : 0;
    int old_height = p->animation ? gdk_pixbuf_animation_get_height(p->animation.get()) : 0;
    // Must come before the iterator is dropped: a timer still pending would otherwise advance a
    // null iterator when the new image is a still one.
    stop_frame_timer(self);
    // Takes over the caller's reference; the raw pointer stays usable below because the field now
    // holds it.
    p->animation = corvane::adopt(animation);
    p->iter = nullptr;
    p->texture = nullptr;
    if (!gdk_pixbuf_animation_is_static_image(animation)) {
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        p->iter = corvane::adopt(gdk_pixbuf_animation_get_iter(animation, nullptr));  // starting now
        G_GNUC_END_IGNORE_DEPRECATIONS
        arm_frame_timer(self);
    }
    // A new size makes widgets lay out again, so it is announced only when it differs: replacing a
    // 32x32 image by another 32x32 one costs just a redraw.
    if (gdk_pixbuf_animation_get_width(animation) != old_width ||
        gdk_pixbuf_animation_get_height(animation) != old_height)
        gdk_paintable_invalidate_size(GDK_PAINTABLE(self));
    gdk_paintable_invalidate_contents(GDK_PAINTABLE(self));
}

// Draws nothing until an image is loaded. The frame belongs to the iterator or the animation and
// is not released here.
void snapshot(GdkPaintable* paintable, GdkSnapshot* snapshot, double width, double height) {
    auto* p = priv(CORVANE_INTERFACE_WIDGETS_ANIMATION_PAINTABLE(paintable));
    if (!p->animation) return;
    GdkPixbuf* frame = nullptr;
    if (p->iter) {
        // Late redraws skip frames rather than slow the animation down.
        if (advance_to_now(p)) p->texture = nullptr;
        frame = gdk_pixbuf_animation_iter_get_pixbuf(p->iter.get());
    } else {
        frame = gdk_pixbuf_animation_get_static_image(p->animation.get());
    }
    if (!frame) return;
    // Redraws within one frame reuse the texture, so the pixels are converted once per frame shown
    // and not once per redraw.
    if (!p->texture) p->texture = corvane::adopt(gdk_texture_new_for_pixbuf(frame));
    gdk_paintable_snapshot(GDK_PAINTABLE(p->texture.get()), snapshot, width, height);
}

// 0 tells GTK that there is no preferred width, which is right while nothing is loaded.
int intrinsic_width(GdkPaintable* paintable) {
    auto* p = priv(CORVANE_INTERFACE_WIDGETS_ANIMATION_PAINTABLE(paintable));
    return p->animation ? gdk_pixbuf_animation_get_width(p->animation.get()) : 0;
}

int intrinsic_height(GdkPaintable* paintable) {
    auto* p = priv(CORVANE_INTERFACE_WIDGETS_ANIMATION_PAINTABLE(paintable));
    return p->animation ? gdk_pixbuf_animation_get_height(p->animation.get()) : 0;
}

// The flags function keeps its default, which promises neither a fixed size nor fixed contents;
// show can change both.
void paintable_init(GdkPaintableInterface* iface) {
    iface->snapshot = snapshot;
    iface->get_intrinsic_width = intrinsic_width;
    iface->get_intrinsic_height = intrinsic_height;
}

// Loading the same path again sends no notification. The comparison accepts null, the state before
// the first load.
void record_string(Self* self, CString& slot, const gchar* value, int prop) {
    if (g_strcmp0(slot.get(), value) == 0) return;
    slot.reset(g_strdup(value));
    g_object_notify_by_pspec(G_OBJECT(self), props[prop]);
}

void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* p = priv(CORVANE_INTERFACE_WIDGETS_ANIMATION_PAINTABLE(obj));
    switch (id) {
    case PROP_FILENAME: g_value_set_string(value, p->filename.get()); break;
    case PROP_RESOURCE: g_value_set_string(value, p->resource.get()); break;
    case PROP_STREAM: g_value_set_object(value, p->stream.get()); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

// Stopped here because the timer's callback holds a bare pointer to the object and would otherwise
// fire on freed memory.
void dispose(GObject* obj) {
    stop_frame_timer(CORVANE_INTERFACE_WIDGETS_ANIMATION_PAINTABLE(obj));
    G_OBJECT_CLASS(corvane_interface_widgets_animation_paintable_parent_class)->dispose(obj);
}

// GObject releases the private memory without running C++ destructors, so the strings and
// references in it are destroyed explicitly. Pairs with the construction in the init function.
void finalize(GObject* obj) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_WIDGETS_ANIMATION_PAINTABLE(obj)));
    G_OBJECT_CLASS(corvane_interface_widgets_animation_paintable_parent_class)->finalize(obj);
}

}  // namespace

static void corvane_interface_widgets_animation_paintable_class_init(
    CorvaneInterfaceWidgetsAnimationPaintableClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->dispose = dispose;
    oc->finalize = finalize;
    // The properties can only be read from outside; changes come through the loaders, which notify
    // by themselves.
    auto flags = GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    props[PROP_FILENAME] = g_param_spec_string("filename", nullptr, nullptr, nullptr, flags);
    props[PROP_RESOURCE] = g_param_spec_string("resource", nullptr, nullptr, nullptr, flags);
    props[PROP_STREAM] = g_param_spec_object("stream", nullptr, nullptr, G_TYPE_INPUT_STREAM, flags);
    g_object_class_install_properties(oc, N_PROPS, props);
}

// GObject supplies zeroed memory, not constructed C++ members, so this has to run before a field
// is used.
static void corvane_interface_widgets_animation_paintable_init(CorvaneInterfaceWidgetsAnimationPaintable* self) {
    corvane::priv_construct(priv(self));
}

CorvaneInterfaceWidgetsAnimationPaintable* corvane_interface_widgets_animation_paintable_new(void) {
    return CORVANE_INTERFACE_WIDGETS_ANIMATION_PAINTABLE(
        g_object_new(CORVANE_INTERFACE_WIDGETS_TYPE_ANIMATION_PAINTABLE, nullptr));
}

// The path is recorded before decoding, so a failed load changes the property and sets the error
// but leaves the previous image on display. Decoding runs on the calling thread and blocks it.
gboolean corvane_interface_widgets_animation_paintable_load_file(CorvaneInterfaceWidgetsAnimationPaintable* self,
                                                                 const gchar* filepath, GError** error) {
    g_return_val_if_fail(self != NULL, FALSE);
    g_return_val_if_fail(filepath != NULL, FALSE);
    record_string(self, priv(self)->filename, filepath, PROP_FILENAME);
    GdkPixbufAnimation* animation = gdk_pixbuf_animation_new_from_file(filepath, error);
    if (!animation) return FALSE;
    show(self, animation);
    return TRUE;
}

gboolean corvane_interface_widgets_animation_paintable_load_stream(CorvaneInterfaceWidgetsAnimationPaintable* self,
                                                                   GInputStream* input_stream, GError** error) {
    g_return_val_if_fail(self != NULL, FALSE);
    g_return_val_if_fail(input_stream != NULL, FALSE);
    auto* p = priv(self);
    // Streams are compared by identity, and the new one is kept referenced for the property.
    if (p->stream.get() != input_stream) {
        p->stream = corvane::retain(input_stream);
        g_object_notify_by_pspec(G_OBJECT(self), props[PROP_STREAM]);
    }
    // Reads from the stream's current position and does not rewind it, so loading the same stream
    // twice needs a seek in between.
    GdkPixbufAnimation* animation = gdk_pixbuf_animation_new_from_stream(input_stream, nullptr, error);
    if (!animation) return FALSE;
    show(self, animation);
    return TRUE;
}

// Behaves like load_file, with a path inside the registered GResources in place of a file name.
gboolean corvane_interface_widgets_animation_paintable_load_resource(CorvaneInterfaceWidgetsAnimationPaintable* self,
                                                                     const gchar* res_path, GError** error) {
    g_return_val_if_fail(self != NULL, FALSE);
    g_return_val_if_fail(res_path != NULL, FALSE);
    record_string(self, priv(self)->resource, res_path, PROP_RESOURCE);
    GdkPixbufAnimation* animation = gdk_pixbuf_animation_new_from_resource(res_path, error);
    if (!animation) return FALSE;
    show(self, animation);
    return TRUE;
}

// The string belongs to the paintable and is valid until another file path is recorded or the
// object goes; null before the first load_file.
const gchar* corvane_interface_widgets_animation_paintable_get_filename(CorvaneInterfaceWidgetsAnimationPaintable* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->filename.get();
}

const gchar* corvane_interface_widgets_animation_paintable_get_resource(CorvaneInterfaceWidgetsAnimationPaintable* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->resource.get();
}

// Returns a borrowed pointer: a caller that keeps the stream must take its own reference.
GInputStream* corvane_interface_widgets_animation_paintable_get_stream(CorvaneInterfaceWidgetsAnimationPaintable* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->stream.get();
}
