// Key presses and pointer clicks as a person makes them: the X server sends them to the window that
// has the keyboard, or that is under the pointer, and GTK takes them through every controller on the
// way to the widget, as it does for real typing and clicking. (Emitting a controller's signal
// reaches that controller only.)
//
// The tests of a run share one X server. Each key or click is sent while this process holds a lock
// of that display, with the keyboard given to the window first (a window that another process
// presents takes the keyboard), the window raised under the pointer for a click, and until the
// window has received it.
#pragma once

#include <gtk/gtk.h>
#include <gdk/x11/gdkx.h>
#include <dlfcn.h>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "tests/support/test_support.hpp"

namespace corvane::test {

namespace real_keys_detail {

// The few Xlib and XTest calls used, looked up at run time: the test programs do not link them.
struct Api {
    int (*fake_key)(Display*, unsigned int, Bool, unsigned long) = nullptr;
    int (*fake_button)(Display*, unsigned int, Bool, unsigned long) = nullptr;
    int (*fake_motion)(Display*, int, int, int, unsigned long) = nullptr;
    KeyCode (*keycode)(Display*, KeySym) = nullptr;
    int (*set_focus)(Display*, Window, int, Time) = nullptr;
    int (*get_focus)(Display*, Window*, int*) = nullptr;
    int (*raise)(Display*, Window) = nullptr;
    Bool (*translate)(Display*, Window, Window, int, int, int*, int*, Window*) = nullptr;
    int (*sync)(Display*, Bool) = nullptr;
    Bool (*query_pointer)(Display*, Window, Window*, Window*, int*, int*, int*, int*, unsigned int*) = nullptr;
    bool ok() const {
        return fake_key && fake_button && fake_motion && keycode && set_focus && get_focus && raise && translate && sync && query_pointer;
    }
};

inline const Api& api() {
    static Api a = [] {
        Api out;
        void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
        void* xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_GLOBAL);
        if (!x11 || !xtst) return out;
        out.fake_key = reinterpret_cast<decltype(out.fake_key)>(dlsym(xtst, "XTestFakeKeyEvent"));
        out.fake_button = reinterpret_cast<decltype(out.fake_button)>(dlsym(xtst, "XTestFakeButtonEvent"));
        out.fake_motion = reinterpret_cast<decltype(out.fake_motion)>(dlsym(xtst, "XTestFakeMotionEvent"));
        out.keycode = reinterpret_cast<decltype(out.keycode)>(dlsym(x11, "XKeysymToKeycode"));
        out.set_focus = reinterpret_cast<decltype(out.set_focus)>(dlsym(x11, "XSetInputFocus"));
        out.get_focus = reinterpret_cast<decltype(out.get_focus)>(dlsym(x11, "XGetInputFocus"));
        out.raise = reinterpret_cast<decltype(out.raise)>(dlsym(x11, "XRaiseWindow"));
        out.translate = reinterpret_cast<decltype(out.translate)>(dlsym(x11, "XTranslateCoordinates"));
        out.sync = reinterpret_cast<decltype(out.sync)>(dlsym(x11, "XSync"));
        out.query_pointer = reinterpret_cast<decltype(out.query_pointer)>(dlsym(x11, "XQueryPointer"));
        return out;
    }();
    return a;
}

inline Display* xdisplay_of(GtkWidget* widget) {
    GdkDisplay* display = widget ? gtk_widget_get_display(widget) : nullptr;
    return GDK_IS_X11_DISPLAY(display) ? gdk_x11_display_get_xdisplay(display) : nullptr;
}

inline GdkSurface* surface_of(GtkWidget* widget) {
    GtkNative* native = widget ? gtk_widget_get_native(widget) : nullptr;
    return native ? gtk_native_get_surface(native) : nullptr;
}

// The surface of the window `widget` is in (not of a popover it may be in).
inline GdkSurface* window_surface_of(GtkWidget* widget) {
    GtkRoot* root = gtk_widget_get_root(widget);
    return root ? surface_of(GTK_WIDGET(root)) : nullptr;
}

// One sender of real input at a time on an X server, across the processes that share it.
class InputLock {
public:
    explicit InputLock(GtkWidget* widget) : InputLock(gtk_widget_get_display(widget)) {}
    explicit InputLock(GdkDisplay* display) {
        std::string name = gdk_display_get_name(display);
        for (char& c : name)
            if (!g_ascii_isalnum(c)) c = '_';
        std::string path = std::string(g_get_tmp_dir()) + "/corvane-real-input-" + name + ".lock";
        fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ >= 0) flock(fd_, LOCK_EX);
    }
    ~InputLock() {
        if (fd_ >= 0) close(fd_);  // closing releases the lock
    }
    InputLock(const InputLock&) = delete;
    InputLock& operator=(const InputLock&) = delete;
private:
    int fd_ = -1;
};

// Counts the events of `type` that reach these windows or popovers (of their own, or of a grab).
class Arrivals {
public:
    Arrivals(std::initializer_list<GtkWidget*> natives, GdkEventType type) : type_(type) {
        for (GtkWidget* n : natives) {
            if (!n) continue;
            bool seen = false;
            for (auto& w : watched_) seen = seen || w.first == n;
            if (seen) continue;
            GtkEventController* probe = gtk_event_controller_legacy_new();
            gtk_event_controller_set_propagation_phase(probe, GTK_PHASE_CAPTURE);
            g_signal_connect(probe, "event", G_CALLBACK(on_event), this);
            gtk_widget_add_controller(n, GTK_EVENT_CONTROLLER(g_object_ref(probe)));
            watched_.push_back({GTK_WIDGET(g_object_ref(n)), probe});
        }
    }
    ~Arrivals() {
        for (auto& [native, probe] : watched_) {
            // A window the input closed has dropped its controllers already.
            if (gtk_event_controller_get_widget(probe) == native) gtk_widget_remove_controller(native, probe);
            g_object_unref(probe);
            g_object_unref(native);
        }
    }
    Arrivals(const Arrivals&) = delete;
    Arrivals& operator=(const Arrivals&) = delete;
    int count() const { return count_; }
private:
    static gboolean on_event(GtkEventControllerLegacy*, GdkEvent* event, gpointer data) {
        auto* self = static_cast<Arrivals*>(data);
        if (gdk_event_get_event_type(event) == self->type_) self->count_++;
        return FALSE;
    }
    GdkEventType type_;
    int count_ = 0;
    std::vector<std::pair<GtkWidget*, GtkEventController*>> watched_;
};

inline GtkWidget* native_of(GtkWidget* widget) {
    GtkNative* native = widget ? gtk_widget_get_native(widget) : nullptr;
    return native ? GTK_WIDGET(native) : nullptr;
}
inline GtkWidget* root_of(GtkWidget* widget) {
    GtkRoot* root = widget ? gtk_widget_get_root(widget) : nullptr;
    return root ? GTK_WIDGET(root) : nullptr;
}

inline Window xid_of(GdkSurface* surface) { return surface && GDK_IS_X11_SURFACE(surface) ? gdk_x11_surface_get_xid(surface) : 0; }

// Gives the keyboard to the window of `widget` unless it has it.
inline void focus_window(Display* display, GtkWidget* widget) {
    const auto& x = api();
    Window target = xid_of(window_surface_of(widget));
    if (!target) return;
    Window focused = 0;
    int revert = 0;
    x.get_focus(display, &focused, &revert);
    if (focused != target) x.set_focus(display, target, RevertToParent, CurrentTime);
}

// What the X server does with input now, for the message of a key or click that did not arrive:
// which window has the keyboard and which is under the pointer, beside the window of `widget`.
inline std::string input_state(Display* display, GtkWidget* widget) {
    const auto& x = api();
    Window focused = 0, root = 0, child = 0;
    int revert = 0, rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    x.get_focus(display, &focused, &revert);
    x.query_pointer(display, DefaultRootWindow(display), &root, &child, &rx, &ry, &wx, &wy, &mask);
    char* text = g_strdup_printf("the keyboard is with X window 0x%lx, the pointer at %d,%d over 0x%lx (buttons and modifiers held: 0x%x); "
                                 "the test's window is 0x%lx, its widget's 0x%lx",
                                 focused, rx, ry, child, mask, xid_of(window_surface_of(widget)), xid_of(surface_of(widget)));
    std::string out = text;
    g_free(text);
    return out;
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
    if (!x.ok() || !display) return;
    real_keys_detail::InputLock lock(widget);
    real_keys_detail::focus_window(display, widget);
    x.sync(display, False);
}

// Presses and releases the key of `keysym`, with the modifiers of `modifiers` held (Control, Shift,
// Alt), on the X server of `widget`'s window, and waits until the window has received it. Returns
// whether it did.
inline bool send_real_key(GtkWidget* widget, guint keysym, GdkModifierType modifiers) {
    using namespace real_keys_detail;
    const auto& x = api();
    Display* display = xdisplay_of(widget);
    if (!x.ok() || !display) return false;
    std::vector<KeyCode> held;
    if (modifiers & GDK_CONTROL_MASK) held.push_back(x.keycode(display, GDK_KEY_Control_L));
    if (modifiers & GDK_SHIFT_MASK) held.push_back(x.keycode(display, GDK_KEY_Shift_L));
    if (modifiers & GDK_ALT_MASK) held.push_back(x.keycode(display, GDK_KEY_Alt_L));
    KeyCode code = x.keycode(display, keysym);
    InputLock lock(widget);
    Arrivals pressed({root_of(widget), native_of(widget)}, GDK_KEY_PRESS);
    Arrivals released({root_of(widget), native_of(widget)}, GDK_KEY_RELEASE);
    auto send = [&] {
        focus_window(display, widget);
        for (KeyCode m : held) x.fake_key(display, m, True, CurrentTime);
        x.fake_key(display, code, True, CurrentTime);
        x.fake_key(display, code, False, CurrentTime);
        for (auto m = held.rbegin(); m != held.rend(); ++m) x.fake_key(display, *m, False, CurrentTime);
        x.sync(display, False);
        return spin_until([&] { return released.count() >= int(held.size()) + 1; }, 3000);
    };
    bool arrived = send();
    if (!arrived && pressed.count() == 0 && released.count() == 0) {
        // Not one of the presses reached the window, so nothing in it acted on them: the X server
        // is told again, and the log says what it did with the input the first time.
        fprintf(stderr, "real keys: key 0x%x did not reach the window in 3 s; %s; sent again\n", keysym,
                input_state(display, widget).c_str());
        arrived = send();
    }
    spin_for(30);
    return arrived;
}

// Presses and releases each key of `keys` (with Control held where asked) one after the other in one
// go, as a fast typist does: GTK finds them all waiting, and takes them before it draws again.
// Waits until the window has received the last.
inline void send_real_keys_at_once(GtkWidget* widget, const std::vector<std::pair<guint, bool>>& keys) {
    using namespace real_keys_detail;
    const auto& x = api();
    Display* display = xdisplay_of(widget);
    if (!x.ok() || !display || keys.empty()) return;
    const KeyCode control = x.keycode(display, GDK_KEY_Control_L);
    InputLock lock(widget);
    int held = 0;
    for (const auto& [keysym, ctrl] : keys) held += ctrl ? 2 : 1;
    Arrivals released({root_of(widget), native_of(widget)}, GDK_KEY_RELEASE);
    focus_window(display, widget);
    for (const auto& [keysym, ctrl] : keys) {
        KeyCode code = x.keycode(display, keysym);
        if (ctrl) x.fake_key(display, control, True, CurrentTime);
        x.fake_key(display, code, True, CurrentTime);
        x.fake_key(display, code, False, CurrentTime);
        if (ctrl) x.fake_key(display, control, False, CurrentTime);
    }
    x.sync(display, False);
    spin_until([&] { return released.count() >= held; }, 5000);
    spin_for(30);
}

// The same with Shift held when `shift`.
inline bool send_real_key(GtkWidget* widget, guint keysym, bool shift = false) {
    return send_real_key(widget, keysym, shift ? GDK_SHIFT_MASK : GdkModifierType(0));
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

// Moves the pointer to the corner of the screen, away from the windows the tests open (a pointer
// left over a window starts tooltips there).
inline void park_real_pointer(GdkDisplay* gdk_display) {
    const auto& x = real_keys_detail::api();
    Display* display = GDK_IS_X11_DISPLAY(gdk_display) ? gdk_x11_display_get_xdisplay(gdk_display) : nullptr;
    if (!x.ok() || !display) return;
    real_keys_detail::InputLock lock(gdk_display);
    x.fake_motion(display, DefaultScreen(display), DisplayWidth(display, DefaultScreen(display)) - 1,
                  DisplayHeight(display, DefaultScreen(display)) - 1, CurrentTime);
    x.sync(display, False);
    spin_for(30);
}
inline void park_real_pointer(GtkWidget* widget) {
    if (widget) park_real_pointer(gtk_widget_get_display(widget));
}

// Clicks `button` `count` times (2: a double click) at (`wx`, `wy`) of `widget`, as the pointer
// does: its window is raised, the pointer moves there, and the button goes down and up. The pointer
// is parked again afterwards. Returns whether the window (or popover) received the presses.
inline bool click_real(GtkWidget* widget, double wx, double wy, guint button = GDK_BUTTON_PRIMARY, int count = 1) {
    using namespace real_keys_detail;
    const auto& x = api();
    Display* display = xdisplay_of(widget);
    GtkNative* native = gtk_widget_get_native(widget);
    GdkSurface* surface = surface_of(widget);
    GdkDisplay* gdk_display = gtk_widget_get_display(widget);
    if (!x.ok() || !display || !native || !surface || !gtk_widget_get_mapped(widget)) return false;
    graphene_point_t from{float(wx), float(wy)}, at{};
    if (!gtk_widget_compute_point(widget, GTK_WIDGET(native), &from, &at)) return false;
    double sx = 0, sy = 0;
    gtk_native_get_surface_transform(native, &sx, &sy);
    bool received = false;
    {
        InputLock lock(widget);
        Arrivals pressed({native_of(widget)}, GDK_BUTTON_PRESS);
        Window window = xid_of(surface), child = 0;
        int rx = 0, ry = 0;
        int screen = DefaultScreen(display);
        x.raise(display, xid_of(window_surface_of(widget)));
        x.raise(display, window);
        x.translate(display, window, RootWindow(display, screen), int(at.x + sx), int(at.y + sy), &rx, &ry, &child);
        x.fake_motion(display, screen, rx, ry, CurrentTime);
        x.sync(display, False);
        spin_for(30);
        // The button is held a moment, as a finger holds it.
        for (int i = 0; i < count; i++) {
            x.fake_button(display, button, True, CurrentTime);
            x.sync(display, False);
            spin_for(40);
            x.fake_button(display, button, False, CurrentTime);
            x.sync(display, False);
            if (i + 1 < count) spin_for(40);
        }
        received = spin_until([&] { return pressed.count() >= count; }, 6000);
        if (!received)
            fprintf(stderr, "real clicks: %d of %d presses reached the window in 6 s; %s\n", pressed.count(), count,
                    input_state(display, widget).c_str());
        spin_for(30);
    }
    park_real_pointer(gdk_display);  // the click may have destroyed `widget`
    return received;
}

// Clicks in the middle of `widget`, once it is laid out and stays where it is: a toolbar that sheds
// its labels for want of room moves its buttons a frame after it is shown.
inline bool click_real(GtkWidget* widget, guint button = GDK_BUTTON_PRIMARY, int count = 1) {
    auto placed = [widget](graphene_rect_t* at) {
        GtkNative* native = gtk_widget_get_native(widget);
        return gtk_widget_get_mapped(widget) && native && gtk_widget_compute_bounds(widget, GTK_WIDGET(native), at) &&
               at->size.width > 0 && at->size.height > 0;
    };
    graphene_rect_t before{}, now{};
    bool settled = widget && spin_until([&] {
        if (!placed(&now)) return false;
        before = now;
        spin_for(60);
        return placed(&now) && graphene_rect_equal(&before, &now);
    });
    if (!settled) return false;
    return click_real(widget, gtk_widget_get_width(widget) / 2.0, gtk_widget_get_height(widget) / 2.0, button, count);
}

}  // namespace corvane::test
