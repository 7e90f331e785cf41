// Helpers of the widget tests: showing a widget in a window, finding its controllers, rendering
// it to a texture and reading the pixels back.
#pragma once

#include <gtk/gtk.h>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "Common/ref.hpp"
#include "tests/support/test_support.hpp"

namespace corvane::test {

// Shows `child` alone in a new window of the given size and waits until it is laid out.
// Destroy the window with gtk_window_destroy.
inline GtkWindow* show_in_window(GtkWidget* child, int width = 400, int height = 300) {
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    gtk_window_set_default_size(window, width, height);
    gtk_window_set_child(window, child);
    gtk_window_present(window);
    spin_until([&] { return gtk_widget_get_mapped(child) && gtk_widget_get_width(child) > 0; });
    spin_for(50);
    return window;
}

// The first controller of `widget` of the given type (a GtkGestureClick, a key controller...).
inline GtkEventController* find_controller(GtkWidget* widget, GType type) {
    auto model = adopt(gtk_widget_observe_controllers(widget));
    guint n = g_list_model_get_n_items(model.get());
    for (guint i = 0; i < n; i++) {
        auto item = adopt(static_cast<GObject*>(g_list_model_get_item(model.get(), i)));
        if (G_TYPE_CHECK_INSTANCE_TYPE(item.get(), type)) return GTK_EVENT_CONTROLLER(item.get());
    }
    return nullptr;
}

// Renders a shown widget as it is on screen.
inline Ref<GdkTexture> render_widget(GtkWidget* widget) {
    spin_for(100);  // a frame, so that what changed is drawn
    // A widget whose first frame is still to come (a loaded machine) gives no node yet: wait for it.
    // The picture is taken afresh each time, of the widget as it is then laid out: a paintable made
    // before the widget had its size or was drawn would keep showing nothing.
    GskRenderNode* node = nullptr;
    int width = 0, height = 0;
    spin_until([&] {
        width = gtk_widget_get_width(widget);
        height = gtk_widget_get_height(widget);
        if (width <= 0 || height <= 0 || !gtk_widget_get_mapped(widget)) return false;
        auto paintable = adopt(gtk_widget_paintable_new(widget));
        GtkSnapshot* snapshot = gtk_snapshot_new();
        gdk_paintable_snapshot(paintable.get(), snapshot, width, height);
        node = gtk_snapshot_free_to_node(snapshot);
        return node != nullptr;
    }, 10000);
    if (!node) return {};
    GskRenderer* renderer = gtk_native_get_renderer(gtk_widget_get_native(widget));
    graphene_rect_t area = GRAPHENE_RECT_INIT(0, 0, float(width), float(height));
    Ref<GdkTexture> texture = adopt(gsk_renderer_render_texture(renderer, node, &area));
    gsk_render_node_unref(node);
    return texture;
}

struct Rgba8 { uint8_t r, g, b, a; };

// The texture's pixels, row by row, as straight (not premultiplied) RGBA.
inline std::vector<Rgba8> pixels_of(GdkTexture* texture) {
    int width = gdk_texture_get_width(texture), height = gdk_texture_get_height(texture);
    std::vector<uint8_t> data(size_t(width) * height * 4);
    gdk_texture_download(texture, data.data(), size_t(width) * 4);  // cairo ARGB32, native endian
    std::vector<Rgba8> out;
    out.reserve(size_t(width) * height);
    for (size_t i = 0; i < data.size(); i += 4) {
        uint32_t px = uint32_t(data[i]) | uint32_t(data[i + 1]) << 8 | uint32_t(data[i + 2]) << 16 |
                      uint32_t(data[i + 3]) << 24;
        uint8_t a = px >> 24;
        auto unpremultiply = [a](uint32_t c) { return a ? uint8_t(std::min<uint32_t>(255, c * 255 / a)) : uint8_t(0); };
        out.push_back({unpremultiply((px >> 16) & 0xff), unpremultiply((px >> 8) & 0xff), unpremultiply(px & 0xff), a});
    }
    return out;
}

inline size_t count_pixels(GdkTexture* texture, const std::function<bool(const Rgba8&)>& match) {
    size_t n = 0;
    for (const auto& px : pixels_of(texture))
        if (match(px)) n++;
    return n;
}

// Keeps the window drawing, each frame taking longer than the screen's refresh (an animation or a
// caret's blink on a busy machine): a frame is then always due, and what waits behind the frames
// never runs.
class SlowFrames {
public:
    explicit SlowFrames(GtkWindow* window) : window_(window) {
        tick_ = gtk_widget_add_tick_callback(GTK_WIDGET(window), [](GtkWidget*, GdkFrameClock*, gpointer data) -> gboolean {
            ++*static_cast<int*>(data);
            g_usleep(30000);
            return G_SOURCE_CONTINUE;
        }, &frames, nullptr);
        // (A window that draws much, under the sanitizers on a busy machine, takes seconds a frame.)
        EXPECT_TRUE(spin_until([&] { return frames >= 3; }, 30000));
    }
    ~SlowFrames() { gtk_widget_remove_tick_callback(GTK_WIDGET(window_), tick_); }
    int frames = 0;

private:
    GtkWindow* window_;
    guint tick_ = 0;
};

}  // namespace corvane::test
