#include "Interface/Compat/frame_buffers.hpp"

#ifdef GDK_WINDOWING_X11
#include <cairo-xlib.h>
#include <gdk/x11/gdkx.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#ifdef GDK_WINDOWING_X11
namespace {

constexpr const char* kKeeper = "corvane-frame-buffers";
constexpr const char* kWatched = "corvane-frame-buffers-watched";

// What a display holds on to: a surface on its root window (cairo's handle on the display, whose
// shared-memory pools are the display's) and a small image from the pool made for whole frames.
struct Keeper {
    cairo_surface_t* root = nullptr;
    cairo_surface_t* hold = nullptr;
    int width = 0, height = 0;  // in device pixels
    ~Keeper() {
        if (hold) cairo_surface_destroy(hold);
        if (root) cairo_surface_destroy(root);
    }
};

#ifdef __GLIBC__
// GDK paints a frame into an image it allocates from the heap at the frame's start and frees at its
// end. Between two large frames the rest of the program takes the freed block, so the next large
// frame's image comes from newly grown heap whose every page is touched for the first time while
// the frame paints (about 940 page faults, 12 to 14 ms, for a window of 1200x800). The heap is
// made to keep a spare of a few frames, touched once here while the window settles: frames' images
// then land on pages already in memory. Blocks up to 32 MB stay on the heap (glibc otherwise maps
// large ones anew each time) and the heap is given back to the system only past twice the spare.
void keep_heap_for_frames(size_t frame_bytes) {
    static size_t kept = 0;
    constexpr size_t kMmapThresholdMax = size_t(32) << 20;  // glibc's limit on 64-bit systems
    const size_t spare = 3 * frame_bytes;
    if (frame_bytes <= kept || spare > kMmapThresholdMax) return;
    kept = frame_bytes;
    if (!mallopt(M_MMAP_THRESHOLD, int(kMmapThresholdMax)) || !mallopt(M_TRIM_THRESHOLD, int(2 * spare))) return;
    // Through a volatile pointer: a block that is written and freed unread may be left out altogether.
    static void* volatile block;
    block = malloc(spare);
    if (!block) return;
    memset(block, 0, spare);
    free(block);
    block = nullptr;
}
#endif

void drop_keeper(GdkDisplay* display, gboolean, gpointer) { g_object_set_data(G_OBJECT(display), kKeeper, nullptr); }

// Makes sure the display's kept pool holds a frame of `width` x `height` device pixels.
void keep(GdkDisplay* display, int width, int height) {
    if (width <= 0 || height <= 0 || gdk_display_is_closed(display)) return;
    auto* kept = static_cast<Keeper*>(g_object_get_data(G_OBJECT(display), kKeeper));
    if (kept && width <= kept->width && height <= kept->height) return;
    auto fresh = std::make_unique<Keeper>();
    fresh->width = std::max(width, kept ? kept->width : 0);
    fresh->height = std::max(height, kept ? kept->height : 0);
    Display* xdisplay = gdk_x11_display_get_xdisplay(display);
    fresh->root = cairo_xlib_surface_create(xdisplay, gdk_x11_display_get_xrootwindow(display),
                                            DefaultVisual(xdisplay, DefaultScreen(xdisplay)), 1, 1);
    if (cairo_surface_status(fresh->root) != CAIRO_STATUS_SUCCESS) return;
    // An image of a whole frame makes a pool sized for it (cairo sizes a pool for several such
    // images); the small one taken while it lives comes from the same pool and keeps it when the
    // large one goes. Frames then take their buffers from that pool.
    cairo_surface_t* frame = cairo_surface_create_similar_image(fresh->root, CAIRO_FORMAT_ARGB32, fresh->width, fresh->height);
    fresh->hold = cairo_surface_create_similar_image(fresh->root, CAIRO_FORMAT_ARGB32, 64, 64);
    cairo_surface_destroy(frame);
    if (cairo_surface_status(fresh->hold) != CAIRO_STATUS_SUCCESS) return;
    if (!kept) g_signal_connect(display, "closed", G_CALLBACK(drop_keeper), nullptr);
#ifdef __GLIBC__
    keep_heap_for_frames(size_t(fresh->width) * size_t(fresh->height) * 4);
#endif
    // Replacing the kept one lets its smaller pool go.
    g_object_set_data_full(G_OBJECT(display), kKeeper, fresh.release(), [](gpointer p) { delete static_cast<Keeper*>(p); });
}

void surface_layout(GdkSurface* surface, int width, int height, gpointer) {
    const int scale = gdk_surface_get_scale_factor(surface);
    keep(gdk_surface_get_display(surface), width * scale, height * scale);
}

void realized(GtkWidget* widget, gpointer) {
    GtkNative* native = gtk_widget_get_native(widget);
    GdkSurface* surface = native ? gtk_native_get_surface(native) : nullptr;
    if (!surface || !GDK_IS_X11_DISPLAY(gdk_surface_get_display(surface))) return;
    GskRenderer* renderer = gtk_native_get_renderer(native);
    if (!renderer || !GSK_IS_CAIRO_RENDERER(renderer)) return;
    if (!g_object_get_data(G_OBJECT(surface), kWatched)) {
        g_object_set_data(G_OBJECT(surface), kWatched, GINT_TO_POINTER(1));
        g_signal_connect(surface, "layout", G_CALLBACK(surface_layout), nullptr);
    }
    surface_layout(surface, gdk_surface_get_width(surface), gdk_surface_get_height(surface), nullptr);
}

}  // namespace
#endif

void corvane_interface_compat_keep_frame_buffers(GtkWidget* widget) {
    g_return_if_fail(GTK_IS_WIDGET(widget));
#ifdef GDK_WINDOWING_X11
    g_signal_connect(widget, "realize", G_CALLBACK(realized), nullptr);
    if (gtk_widget_get_realized(widget)) realized(widget, nullptr);
#endif
}
