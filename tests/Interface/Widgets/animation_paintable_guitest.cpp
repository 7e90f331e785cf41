/*
 * Checks how an animated paintable loads from files, a resource path and a stream, how it paces
 * its redraws, and when it stops them. The pictures are made in memory, GIFs byte by byte and PNGs
 * through gdk-pixbuf, then written to a temporary folder or fed in as a stream. Redraws listens
 * for invalidations and draws the paintable on each one, so that tests can count them, time them
 * and see which colours appeared. Frames advance by a timer in the main loop, so a test has to
 * spin it, and the counts are checked against loose bounds.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Interface/Widgets/animation_paintable.hpp"
#include "tests/Interface/Widgets/widget_test_support.hpp"

using namespace corvane;

namespace {

using Paintable = CorvaneInterfaceWidgetsAnimationPaintable;

// A GIF of 4 x 4 frames, each of one colour of the palette (1 red, 2 green, 3 blue) shown for
// `delay_cs` hundredths of a second. With `loop` it repeats for ever, without it plays once.
std::string gif(const std::vector<int>& frames, int delay_cs, bool loop) {
    std::string out = "GIF89a";
    // GIF stores its numbers low byte first: a delay of 30 becomes the bytes 30 and 0.
    auto u16 = [&](int v) { out += char(v & 0xff); out += char((v >> 8) & 0xff); };
    u16(4);
    u16(4);
    out += char(0x81);  // a global palette of 4 colours
    // Zero bytes are added as single characters, because a string literal added with += ends at
    // its first zero.
    out += '\0';
    out += '\0';
    const unsigned char palette[] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    out.append(reinterpret_cast<const char*>(palette), sizeof palette);
    if (loop) {
        out += "\x21\xFF\x0BNETSCAPE2.0\x03\x01";
        // A repeat count of 0 means for ever. Without this whole block the animation plays once.
        u16(0);
        out += '\0';
    }
    for (int colour : frames) {
        out += "\x21\xF9\x04";
        out += char(0x04);  // keep the frame in place
        u16(delay_cs);
        out += '\0';
        out += '\0';
        out += '\x2C';
        u16(0);
        u16(0);
        u16(4);
        u16(4);
        out += '\0';
        // LZW with 2-bit codes: a clear code before every pixel keeps each code 3 bits wide.
        out += char(2);
        std::vector<int> codes;
        for (int i = 0; i < 16; i++) {
            // With 2-bit pixels the codes 0 to 3 are colours, 4 is the clear code and 5 ends the
            // data. Clearing before each pixel keeps the decoder's table from growing, which would
            // widen the codes.
            codes.push_back(4);
            codes.push_back(colour);
        }
        codes.push_back(5);
        std::string data;
        uint32_t bits = 0;
        int nbits = 0;
        for (int code : codes) {
            // Codes are packed from the lowest bit up. For colour 1 the first three codes 4, 1, 4
            // give 4 + 8 + 256 = 268 in 9 bits: the byte 12 is written and one bit stays for the
            // next.
            bits |= uint32_t(code) << nbits;
            nbits += 3;
            while (nbits >= 8) {
                data += char(bits & 0xff);
                bits >>= 8;
                nbits -= 8;
            }
        }
        // A frame has 33 codes of 3 bits, so 99 bits: 12 full bytes and 3 bits over, which go into
        // a thirteenth.
        if (nbits) data += char(bits & 0xff);
        // The length of a data block is a single byte, so it can't exceed 255. The 13 bytes here
        // fit in one block; larger frames would have to be split. The zero after the data ends the
        // blocks.
        out += char(data.size());
        out += data;
        out += '\0';
    }
    out += '\x3B';
    return out;
}

// The colour is given as red, green, blue, alpha from the highest byte down, so 0xff0000ff is
// opaque red.
std::string png(int width, int height, uint32_t rgba) {
    auto pixbuf = adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height));
    gdk_pixbuf_fill(pixbuf.get(), rgba);
    gchar* data = nullptr;
    gsize len = 0;
    gdk_pixbuf_save_to_buffer(pixbuf.get(), &data, &len, "png", nullptr, nullptr);
    std::string out(data, len);
    g_free(data);
    return out;
}

enum class Colour { none, red, green, blue, other };

// Draws the paintable as a picture would and tells the colour at its centre.
Colour colour_of(GdkPaintable* paintable) {
    // Made on the first call and kept for the later ones. It is realized without a surface, so no
    // window is needed to draw.
    static GskRenderer* renderer = [] {
        GskRenderer* r = gsk_cairo_renderer_new();
        gsk_renderer_realize(r, nullptr, nullptr);
        return r;
    }();
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(paintable, snapshot, 8, 8);
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    // Drawing nothing leaves no node at all, which is how an empty paintable comes out as none.
    if (!node) return Colour::none;
    graphene_rect_t area = GRAPHENE_RECT_INIT(0, 0, 8, 8);
    auto texture = adopt(gsk_renderer_render_texture(renderer, node, &area));
    gsk_render_node_unref(node);
    // Row 4, column 4 of the 8 pixel wide picture, which is index 36.
    auto px = test::pixels_of(texture.get())[4 * 8 + 4];
    if (px.a < 200) return Colour::none;
    if (px.r > 200 && px.g < 60 && px.b < 60) return Colour::red;
    if (px.g > 200 && px.r < 60 && px.b < 60) return Colour::green;
    if (px.b > 200 && px.r < 60 && px.g < 60) return Colour::blue;
    return Colour::other;
}

// Counts the paintable's invalidations over `ms`, redrawing it on each as a picture does.
struct Redraws {
    // Not owned: a Redraws must go before its paintable does, as it does when declared after the
    // Fixture.
    GdkPaintable* paintable;
    int count = 0;
    std::vector<gint64> times;  // ms
    std::set<Colour> seen;
    gulong id;
    explicit Redraws(Paintable* p) : paintable(GDK_PAINTABLE(p)) {
        // The handler keeps a pointer to this object, so a Redraws must not be copied or moved
        // while connected.
        id = on(paintable, "invalidate-contents", [this](GdkPaintable* pt) {
            count++;
            times.push_back(g_get_monotonic_time() / 1000);
            seen.insert(colour_of(pt));
        });
    }
    ~Redraws() {
        // Disposal drops the handlers itself.
        if (g_signal_handler_is_connected(paintable, id)) g_signal_handler_disconnect(paintable, id);
    }
    // Count and times start afresh with each call, but the colours seen do not; a test that wants
    // only new ones clears them itself.
    int over(int ms) {
        count = 0;
        times.clear();
        test::spin_for(ms);
        return count;
    }
    // How many redraws counted by the last `over` came less than `ms` after the one before.
    int intervals_under(gint64 ms) const {
        // Redraws at 0, 100, 120 and 220 ms have gaps of 100, 20 and 100, so one is under 40. The
        // first has none before it, and an empty list gives 0.
        int n = 0;
        for (size_t i = 1; i < times.size(); i++) n += times[i] - times[i - 1] < ms;
        return n;
    }
};

// The folder is declared before the paintable, so it outlives it when the fixture is torn down.
struct Fixture {
    test::TempDir dir;
    Ref<Paintable> paintable = adopt(corvane_interface_widgets_animation_paintable_new());
    std::string file(const std::string& name, const std::string& data) {
        std::string path = dir.file(name);
        test::write_file(path, data);
        return path;
    }
    bool load(const std::string& path, GError** error = nullptr) {
        return corvane_interface_widgets_animation_paintable_load_file(paintable.get(), path.c_str(), error);
    }
    std::string prop(const char* name) {
        gchar* v = nullptr;
        g_object_get(paintable.get(), name, &v, nullptr);
        std::string out = str_or(v);
        g_free(v);
        return out;
    }
    int width() { return gdk_paintable_get_intrinsic_width(GDK_PAINTABLE(paintable.get())); }
    int height() { return gdk_paintable_get_intrinsic_height(GDK_PAINTABLE(paintable.get())); }
};

}  // namespace

TEST(AnimationPaintable, EmptyHasNoSizeAndDrawsNothing) {
    Fixture f;
    EXPECT_EQ(f.width(), 0);
    EXPECT_EQ(f.height(), 0);
    EXPECT_EQ(colour_of(GDK_PAINTABLE(f.paintable.get())), Colour::none);
}

TEST(AnimationPaintable, StillImageShowsWithoutATimer) {
    Fixture f;
    // Connected before the load, so that the invalidation made by the load itself is counted.
    Redraws redraws(f.paintable.get());
    int sized = 0;
    on(f.paintable.get(), "invalidate-size", [&](GdkPaintable*) { sized++; });
    ASSERT_TRUE(f.load(f.file("still.png", png(6, 4, 0xff0000ff))));
    EXPECT_EQ(redraws.count, 1);
    EXPECT_EQ(sized, 1);
    EXPECT_EQ(f.width(), 6);
    EXPECT_EQ(f.height(), 4);
    EXPECT_EQ(f.prop("filename"), f.dir.file("still.png"));
    EXPECT_EQ(colour_of(GDK_PAINTABLE(f.paintable.get())), Colour::red);
    EXPECT_EQ(redraws.over(300), 0);
}

TEST(AnimationPaintable, AnimationAdvancesFramesPacedByItsDelay) {
    Fixture f;
    Redraws redraws(f.paintable.get());
    ASSERT_TRUE(f.load(f.file("rg.gif", gif({1, 2}, 10, true))));
    EXPECT_EQ(f.width(), 4);
    int fast = redraws.over(1000);
    // About one redraw per 100 ms frame.
    EXPECT_LE(fast, 13);
    EXPECT_GE(fast, 3);
    // Not in bursts (a timer late on a busy machine makes the next one come early, now and then).
    EXPECT_LE(redraws.intervals_under(40), std::max(1, fast / 3));
    EXPECT_TRUE(redraws.seen.count(Colour::red) && redraws.seen.count(Colour::green));

    // A second animation replaces the first and its timer: one timer, paced at 300 ms.
    ASSERT_TRUE(f.load(f.file("gb.gif", gif({2, 3}, 30, true))));
    // Cleared after the second load: that animation has only green and blue, so red could now come
    // only from the first one still running.
    redraws.seen.clear();
    int slow = redraws.over(1000);
    // At 300 ms a frame, about 3 redraws fit into the second. A first timer still running at 100
    // ms would go over the limit.
    EXPECT_LE(slow, 4);
    EXPECT_GE(slow, 1);
    EXPECT_LE(redraws.intervals_under(150), std::max(1, slow / 2));
    EXPECT_FALSE(redraws.seen.count(Colour::red));
}

TEST(AnimationPaintable, AFinishedAnimationStopsRedrawing) {
    Fixture f;
    Redraws redraws(f.paintable.get());
    // Played once, the last frame stays for ever (gdk-pixbuf's delay -1).
    ASSERT_TRUE(f.load(f.file("once.gif", gif({1, 2, 3}, 5, false))));
    EXPECT_TRUE(test::spin_until([&] { return redraws.seen.count(Colour::blue) > 0; }, 3000));
    // This count is dropped on purpose: it gives any redraw still due after the blue frame time to
    // pass, before the next 500 ms must be quiet.
    redraws.over(300);
    EXPECT_EQ(redraws.over(500), 0);
    EXPECT_EQ(colour_of(GDK_PAINTABLE(f.paintable.get())), Colour::blue);
}

TEST(AnimationPaintable, FailedLoadKeepsThePictureButNamesTheNewSource) {
    Fixture f;
    ASSERT_TRUE(f.load(f.file("still.png", png(6, 4, 0xff0000ff))));
    // Connected after the good load, so the count starts at 0 and any redraw would come from the
    // failed one.
    Redraws redraws(f.paintable.get());
    GError* error = nullptr;
    std::string bad = f.file("notes.png", "these are not pixels");
    EXPECT_FALSE(f.load(bad, &error));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->domain, GDK_PIXBUF_ERROR);
    g_error_free(error);
    EXPECT_EQ(f.prop("filename"), bad);
    EXPECT_EQ(f.width(), 6);
    EXPECT_EQ(redraws.count, 0);
    EXPECT_EQ(colour_of(GDK_PAINTABLE(f.paintable.get())), Colour::red);

    // Freeing the error leaves the pointer as it was, and GLib expects a null one when it is
    // passed in again.
    error = nullptr;
    EXPECT_FALSE(corvane_interface_widgets_animation_paintable_load_resource(f.paintable.get(),
                                                                             "/org/gnome/Corvane/style.css", &error));
    ASSERT_NE(error, nullptr);
    g_error_free(error);
    EXPECT_EQ(f.prop("resource"), "/org/gnome/Corvane/style.css");
    EXPECT_EQ(colour_of(GDK_PAINTABLE(f.paintable.get())), Colour::red);
}

TEST(AnimationPaintable, LoadsFromAStream) {
    Fixture f;
    std::string data = gif({3, 1}, 10, true);
    // The stream frees its data with g_free, so it gets a copy of its own and not the string's
    // buffer.
    auto stream = adopt(g_memory_input_stream_new_from_data(g_memdup2(data.data(), data.size()), gssize(data.size()), g_free));
    int notified = 0;
    on(f.paintable.get(), "notify::stream", [&](Paintable*, GParamSpec*) { notified++; });
    ASSERT_TRUE(corvane_interface_widgets_animation_paintable_load_stream(f.paintable.get(), stream.get(), nullptr));
    EXPECT_EQ(corvane_interface_widgets_animation_paintable_get_stream(f.paintable.get()), stream.get());
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(f.width(), 4);
    // The main loop hasn't run since the load, so the first frame still shows: colour 3, blue.
    EXPECT_EQ(colour_of(GDK_PAINTABLE(f.paintable.get())), Colour::blue);
}

TEST(AnimationPaintable, DisposalStopsTheTimer) {
    Fixture f;
    ASSERT_TRUE(f.load(f.file("rg.gif", gif({1, 2}, 5, true))));
    Redraws redraws(f.paintable.get());
    // Shows that the timer was running at all, without which the silence after disposal would mean
    // nothing.
    EXPECT_GT(redraws.over(300), 0);
    // Disposes the object while the fixture still holds its reference, so the pointer stays valid
    // for the spin and the clean-up after it.
    g_object_run_dispose(G_OBJECT(f.paintable.get()));
    EXPECT_EQ(redraws.over(300), 0);
}

TEST(AnimationPaintable, ShowsInAPicture) {
    Fixture f;
    ASSERT_TRUE(f.load(f.file("rg.gif", gif({1, 2}, 10, true))));
    GtkWidget* picture = gtk_picture_new_for_paintable(GDK_PAINTABLE(f.paintable.get()));
    GtkWindow* window = test::show_in_window(picture, 80, 80);
    // Holds the distinct numbers of red pixels over six renders, so two entries mean that the
    // picture changed.
    std::set<int> reds;
    for (int i = 0; i < 6; i++) {
        auto texture = test::render_widget(picture);
        ASSERT_TRUE(texture);
        reds.insert(int(test::count_pixels(texture.get(), [](const test::Rgba8& p) { return p.r > 200 && p.g < 60; })));
        // With this variable set to a folder, the renders are also saved there for a look by eye;
        // the checks don't depend on it.
        if (const char* keep = g_getenv("CORVANE_KEEP_RENDERS")) {
            std::string to = std::string(keep) + "/animation_" + std::to_string(i) + ".png";
            gdk_texture_save_to_png(texture.get(), to.c_str());
        }
    }
    // Frames alternate between all red and none.
    EXPECT_GE(reds.size(), 2u);
    EXPECT_TRUE(reds.count(0));
    gtk_window_destroy(window);
}
