/*
 * Checks the conversions between GdkRGBA and colour text, which is #rrggbb with an optional alpha
 * written as a hexadecimal percentage, 64 being 100 %. Tables of cases go through write() and
 * read(), thin wrappers around the helper's two directions, and one colour makes the round trip.
 * The last test covers the form without alpha and the conversions of single channels.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <string>

#include "Common/ref.hpp"
#include "Interface/Helpers/color_helper.hpp"

using namespace corvane;

namespace {
std::string write(GdkRGBA c, bool alpha) {
    CString t(corvane_interface_helpers_color_helper_color_text_from_rgba(&c, alpha));
    return t.get();
}
GdkRGBA read(const char* text) {
    // No channel of a readable colour is 9, so one that the helper left unset would fail the
    // comparison.
    GdkRGBA c{9, 9, 9, 9};
    corvane_interface_helpers_color_helper_rgba_from_color_text(text, &c);
    return c;
}
}  // namespace

TEST(ColorHelper, WritesColourTextWithThePercentAlpha) {
    struct Case { GdkRGBA color; bool alpha; const char* text; };
    const Case cases[] = {
        {{1, 0, 0, 1}, true, "#ff000064"},
        {{1, 0, 0, 1}, false, "#ff0000"},
        {{0, 1, 0, 0.5f}, true, "#00ff0032"},
        {{0, 0, 0, 0.999f}, true, "#00000063"},      // truncated, not rounded
        {{0.5f, 0.25f, 0.1f, 0}, true, "#7f3f1900"},
        {{1.5f, -0.2f, 2, 3}, true, "#ff00ff64"},    // out of range: clamped
        {{-1, 0, 0, -1}, false, "#000000"},
    };
    // Channels are cut off, not rounded: 0.5 * 255 = 127.5 gives 7f and 0.25 * 255 = 63.75 gives
    // 3f. Alpha counts in hundredths: 0.5 is 50, written 32.
    for (auto& c : cases) EXPECT_EQ(write(c.color, c.alpha), c.text) << c.text;
}

TEST(ColorHelper, ReadsColourText) {
    struct Case { const char* text; float r, g, b, a; };
    const Case cases[] = {
        {"#ff000064", 1, 0, 0, 1},
        {"#ff0000", 1, 0, 0, 1},
        {"#00ff0032", 0, 1, 0, 0.5f},
        {"  #00FF00 \n", 0, 1, 0, 1},
        {"#0000ff8", 0, 0, 1, 0.08f},     // one alpha digit
        {"#0000ffff", 0, 0, 1, 1},        // 255 % clamped to opaque
        {"#00000063", 0, 0, 0, 0.99f},
        {"nocolor", 0, 0, 0, 1},          // unreadable: black
        {"", 0, 0, 0, 1},
    };
    // Alpha is read as a hexadecimal percentage: 63 is 99, so 0.99, and the single digit 8 is
    // 0.08. Text without alpha is opaque.
    for (auto& c : cases) {
        GdkRGBA got = read(c.text);
        EXPECT_FLOAT_EQ(got.red, c.r) << c.text;
        EXPECT_FLOAT_EQ(got.green, c.g) << c.text;
        EXPECT_FLOAT_EQ(got.blue, c.b) << c.text;
        EXPECT_FLOAT_EQ(got.alpha, c.a) << c.text;
    }
    // What is written reads back.
    GdkRGBA back = read(write(GdkRGBA{0.2f, 0.4f, 0.6f, 0.5f}, true).c_str());
    // Cutting off may lose up to one step of 255 in a channel, while an alpha of 0.5 is exactly 50
    // % and comes back unchanged.
    EXPECT_NEAR(back.red, 0.2, 1.0 / 255);
    EXPECT_NEAR(back.blue, 0.6, 1.0 / 255);
    EXPECT_FLOAT_EQ(back.alpha, 0.5f);
}

TEST(ColorHelper, ClampedRgbAndByteConversions) {
    GdkRGBA c{1.5f, -0.2f, 0.5f, 1};
    CString rgb(corvane_interface_helpers_color_helper_rgba_to_rgb(&c));
    // 0.5 becomes 7f (127) here because the text form cuts off; double_to_rgba below rounds the
    // same value to 128.
    EXPECT_STREQ(rgb.get(), "#ff007f");
    EXPECT_DOUBLE_EQ(corvane_interface_helpers_color_helper_rgba_to_double(255), 1.0);
    EXPECT_DOUBLE_EQ(corvane_interface_helpers_color_helper_rgba_to_double(0), 0.0);
    EXPECT_EQ(corvane_interface_helpers_color_helper_double_to_rgba(0.5), 128);  // 127.5 rounds away from zero
    EXPECT_EQ(corvane_interface_helpers_color_helper_double_to_rgba(1.0), 255);
    EXPECT_EQ(corvane_interface_helpers_color_helper_double_to_rgba(1.7), 255);
    EXPECT_EQ(corvane_interface_helpers_color_helper_double_to_rgba(-0.3), 0);
}
