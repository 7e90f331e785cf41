/*
 * Converts colours between GdkRGBA, bytes and the colour text kept in string properties, and lets
 * the user pick one in a dialog. text_of writes that text both for color_text_from_rgba and for
 * the dialog's answer; rgba_from_color_text reads it back. The dialog joins the two directions:
 * stored text becomes the starting colour, and an OK answer becomes text again, set on the target
 * by property name. Nothing is remembered between calls.
 */
#include "Interface/Helpers/color_helper.hpp"

#include <glib/gi18n-lib.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "Common/ref.hpp"
#include "Common/signal.hpp"

struct _CorvaneInterfaceHelpersColorHelper {
    GObject parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceHelpersColorHelper, corvane_interface_helpers_color_helper, G_TYPE_OBJECT)

static void corvane_interface_helpers_color_helper_class_init(CorvaneInterfaceHelpersColorHelperClass*) {}
static void corvane_interface_helpers_color_helper_init(CorvaneInterfaceHelpersColorHelper*) {}

namespace {

// A channel (0.0 to 1.0) as a byte: × 255 in single precision, truncated, clamped.
int channel_byte(float value) {
    if (!(value > 0.0f)) return 0;  // NaN too
    return std::min(int(value * 255.0f), 255);
}
// The alpha as a percentage: × 100 in single precision, truncated, clamped.
int alpha_percent(float value) {
    if (!(value > 0.0f)) return 0;
    return std::min(int(value * 100.0f), 100);
}

// "#rrggbb" and, with the alpha, its percentage as two more hex digits (every model node writes
// three colours: formatted by hand, without printf).
std::string text_of(const GdkRGBA& c, bool with_alpha) {
    static const char hex[] = "0123456789abcdef";
    // Filling with '#' leaves the mark at index 0, and the loop overwrites the rest. Pure red at
    // alpha 0.5 becomes "#ff000032", since 50 percent is 32 in hexadecimal.
    std::string text(with_alpha ? 9 : 7, '#');
    const int bytes[] = {channel_byte(c.red), channel_byte(c.green), channel_byte(c.blue), alpha_percent(c.alpha)};
    for (size_t i = 0; i < (with_alpha ? 4u : 3u); i++) {
        text[1 + 2 * i] = hex[bytes[i] >> 4];
        text[2 + 2 * i] = hex[bytes[i] & 15];
    }
    return text;
}

}  // namespace

gchar* corvane_interface_helpers_color_helper_color_text_from_rgba(const GdkRGBA* rgba, gboolean with_alpha) {
    g_return_val_if_fail(rgba != NULL, nullptr);
    return g_strdup(text_of(*rgba, with_alpha).c_str());
}

void corvane_interface_helpers_color_helper_rgba_from_color_text(const gchar* color_text, GdkRGBA* result) {
    g_return_if_fail(color_text != NULL);
    g_return_if_fail(result != NULL);
    // g_strstrip works in place and returns the pointer it was given, so the caller's text stays
    // intact and the copy can be freed through the result.
    corvane::CString copy(g_strstrip(g_strdup(color_text)));
    std::string text = copy.get();
    std::string alpha_text;
    // "#ff000032" splits into "#ff0000" and "32". Text of seven characters or fewer goes to
    // gdk_rgba_parse whole, so a name such as "red" is read too.
    if (text.size() > 7) {
        alpha_text = text.substr(7);
        text.resize(7);
    }
    GdkRGBA color{0, 0, 0, 0};
    if (!gdk_rgba_parse(&color, text.c_str())) color = GdkRGBA{0, 0, 0, 0};
    if (alpha_text.empty()) {
        color.alpha = 1.0f;
    } else {
        // "32" is 50, so alpha 0.5; "ff" is 255, and 2.55 is clamped to 1.0. Text without a
        // leading hex digit counts as 0, fully transparent.
        long percent = std::strtol(alpha_text.c_str(), nullptr, 16);
        color.alpha = std::clamp(float(percent) / 100.0f, 0.0f, 1.0f);
    }
    *result = color;
}

gchar* corvane_interface_helpers_color_helper_rgba_to_rgb(const GdkRGBA* rgba) {
    g_return_val_if_fail(rgba != NULL, nullptr);
    auto byte = [](double v) -> int {
        // The upper test comes before the cast, so infinity gives 255; NaN fails this test and the
        // next one turns it into 0.
        if (v > 1.0) return 255;
        if (!(v > 0.0)) return 0;
        return int(v * 255.0);
    };
    return g_strdup_printf("#%02x%02x%02x", byte(rgba->red), byte(rgba->green), byte(rgba->blue));
}

double corvane_interface_helpers_color_helper_rgba_to_double(guint8 rgba) {
    return double(float(rgba) / 255.0f);
}

guint8 corvane_interface_helpers_color_helper_double_to_rgba(double rgba) {
    // Rounds where text_of truncates: 0.5 gives 128 here and 127 there. The range is settled
    // before the cast, because converting a double that does not fit a byte is undefined.
    double v = std::round(rgba * 255.0);
    if (!(v > 0.0)) return 0;
    return guint8(std::min(v, 255.0));
}

void corvane_interface_helpers_color_helper_choose_rgba_color(GObject* target, const gchar* property,
                                                             const gchar* color_origin, gboolean use_alpha) {
    g_return_if_fail(target != NULL);
    g_return_if_fail(property != NULL);
    g_return_if_fail(color_origin != NULL);
    // Stays null, and the dialog has no parent, when the target is not a widget or its widget is
    // not inside a window.
    GtkWindow* parent = nullptr;
    if (GTK_IS_WIDGET(target)) {
        GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(target));
        if (GTK_IS_WINDOW(root)) parent = GTK_WINDOW(root);
    }
    GdkRGBA origin;
    corvane_interface_helpers_color_helper_rgba_from_color_text(color_origin, &origin);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkWidget* dialog = gtk_color_chooser_dialog_new(_("Choose color"), parent);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    g_object_set(dialog, "show-editor", FALSE, nullptr);
    gtk_color_chooser_set_use_alpha(GTK_COLOR_CHOOSER(dialog), use_alpha);
    gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(dialog), &origin);
    // The dialog holds the target and the property name until it has answered.
    corvane::on(dialog, "response",
                [target = corvane::retain(target), name = std::string(property)](GtkDialog* d, int response) {
        // Any other response, closing the dialog included, skips the write and only destroys the
        // dialog.
        if (response == GTK_RESPONSE_OK) {
            GdkRGBA chosen;
            gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(d), &chosen);
            bool alpha = gtk_color_chooser_get_use_alpha(GTK_COLOR_CHOOSER(d));
            corvane::CString upper(g_utf8_strup(text_of(chosen, alpha).c_str(), -1));
            g_object_set(target.get(), name.c_str(), upper.get(), nullptr);
        }
        gtk_window_destroy(GTK_WINDOW(d));
    });
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_window_present(GTK_WINDOW(dialog));
}
