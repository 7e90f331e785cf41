// Key presses (and clicks) as a person makes them: the X server sends them to the window that has the
// keyboard (or is under the pointer), and GTK takes them through every controller on the way to the
// focused widget, as it does for real typing. (Emitting a controller's signal reaches that controller
// only.)
#pragma once

#include <gtk/gtk.h>
#include <gdk/x11/gdkx.h>
#include <dlfcn.h>
#include <string>

#include "tests/support/test_support.hpp"

namespace corvane::test {

namespace real_keys_detail {

// The few Xlib and XTest calls used, looked up at run time: the test programs do not link them.
struct Api {
    int (*fake_key)(Display*, unsigned int, Bool, unsigned long) = nullptr;
    KeyCode (*keycode)(Display*, KeySym) = nullptr;
    int (*set_focus)(Display*, Window, int, Time) = nullptr;
    int (*sync)(Display*, Bool) = nullptr;
    int (*fake_motion)(Display*, int, int, int, unsigned long) = nullptr;
    int (*fake_button)(Display*, unsigned int, Bool, unsigned long) = nullptr;
    int (*translate)(Display*, Window, Window, int, int, int*, int*, Window*) = nullptr;
    bool ok() const { return fake_key && keycode && set_focus && sync; }
    bool pointer_ok() const { return ok() && fake_motion && fake_button && translate; }
};

inline const Api& api() {
    static Api a = [] {
        Api out;
        void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
        void* xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_GLOBAL);
        if (!x11 || !xtst) return out;
        out.fake_key = reinterpret_cast<decltype(out.fake_key)>(dlsym(xtst, "XTestFakeKeyEvent"));
        out.keycode = reinterpret_cast<decltype(out.keycode)>(dlsym(x11, "XKeysymToKeycode"));
        out.set_focus = reinterpret_cast<decltype(out.set_focus)>(dlsym(x11, "XSetInputFocus"));
        out.sync = reinterpret_cast<decltype(out.sync)>(dlsym(x11, "XSync"));
        out.fake_motion = reinterpret_cast<decltype(out.fake_motion)>(dlsym(xtst, "XTestFakeMotionEvent"));
        out.fake_button = reinterpret_cast<decltype(out.fake_button)>(dlsym(xtst, "XTestFakeButtonEvent"));
        out.translate = reinterpret_cast<decltype(out.translate)>(dlsym(x11, "XTranslateCoordinates"));
        return out;
    }();
    return a;
}

inline Display* xdisplay_of(GtkWidget* widget) {
    GdkDisplay* display = gtk_widget_get_display(widget);
    return GDK_IS_X11_DISPLAY(display) ? gdk_x11_display_get_xdisplay(display) : nullptr;
}

}  // namespace real_keys_detail

// Whether real keys can be sent to the window of `widget` (an X display and the XTest library).
inline bool real_keys_available(GtkWidget* widget) {
    return real_keys_detail::api().ok() && real_keys_detail::xdisplay_of(widget) != nullptr;
}

// Gives the keyboard of its X server to the window of `widget`.
inline void give_keyboard(GtkWidget* widget) {
    const auto& x = real_keys_detail::api();
    Display* display = real_keys_detail::xdisplay_of(widget);
    GtkNative* native = gtk_widget_get_native(widget);
    GdkSurface* surface = native ? gtk_native_get_surface(native) : nullptr;
    if (!x.ok() || !display || !surface) return;
    x.set_focus(display, gdk_x11_surface_get_xid(surface), RevertToParent, CurrentTime);
    x.sync(display, False);
}

// Presses and releases the key of `keysym` (with Shift held when `shift`) on the X server of
// `widget`'s window, then lets the main loop take the events.
inline void send_real_key(GtkWidget* widget, guint keysym, bool shift = false) {
    const auto& x = real_keys_detail::api();
    Display* display = real_keys_detail::xdisplay_of(widget);
    if (!x.ok() || !display) return;
    KeyCode shift_code = x.keycode(display, GDK_KEY_Shift_L);
    KeyCode code = x.keycode(display, keysym);
    if (shift) x.fake_key(display, shift_code, True, CurrentTime);
    x.fake_key(display, code, True, CurrentTime);
    x.fake_key(display, code, False, CurrentTime);
    if (shift) x.fake_key(display, shift_code, False, CurrentTime);
    x.sync(display, False);
    spin_for(30);
}

// Clicks the middle of `widget` with the first pointer button, as a person does: the X server moves
// its pointer there and sends the press and the release to the window under it.
inline void click_real(GtkWidget* widget) {
    const auto& x = real_keys_detail::api();
    Display* display = real_keys_detail::xdisplay_of(widget);
    GtkNative* native = gtk_widget_get_native(widget);
    GdkSurface* surface = native ? gtk_native_get_surface(native) : nullptr;
    graphene_point_t middle;
    const graphene_point_t inside = GRAPHENE_POINT_INIT(float(gtk_widget_get_width(widget)) / 2, float(gtk_widget_get_height(widget)) / 2);
    if (!x.pointer_ok() || !display || !surface || !gtk_widget_compute_point(widget, GTK_WIDGET(native), &inside, &middle)) return;
    double sx = 0, sy = 0;
    gtk_native_get_surface_transform(native, &sx, &sy);
    int rx = 0, ry = 0;
    Window child = 0;
    Window xid = gdk_x11_surface_get_xid(surface);
    x.translate(display, xid, DefaultRootWindow(display), int(middle.x + sx), int(middle.y + sy), &rx, &ry, &child);
    x.fake_motion(display, -1, rx, ry, CurrentTime);
    x.fake_button(display, 1, True, CurrentTime);
    x.fake_button(display, 1, False, CurrentTime);
    x.sync(display, False);
    spin_for(50);
    // Back to the corner of the screen, where the test programs keep the pointer away from windows.
    x.fake_motion(display, -1, DisplayWidth(display, DefaultScreen(display)) - 1, DisplayHeight(display, DefaultScreen(display)) - 1,
                  CurrentTime);
    x.sync(display, False);
    spin_for(20);
}

// Types `text` (ASCII letters, digits, blanks and punctuation of a US keyboard) key by key.
inline void type_real(GtkWidget* widget, const std::string& text) {
    for (char c : text) {
        // Capitals and shifted punctuation are typed with Shift on the key that carries them.
        static const std::string shifted = "~!@#$%^&*()_+{}|:\"<>?", plain = "`1234567890-=[]\\;',./";
        guint keysym = gdk_unicode_to_keyval(guchar(c));
        bool shift = false;
        if (size_t at = shifted.find(c); at != std::string::npos) {
            keysym = gdk_unicode_to_keyval(guchar(plain[at]));
            shift = true;
        } else if (g_ascii_isupper(c)) {
            keysym = gdk_unicode_to_keyval(guchar(g_ascii_tolower(c)));
            shift = true;
        }
        send_real_key(widget, keysym, shift);
    }
}

}  // namespace corvane::test
