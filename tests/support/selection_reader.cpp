// Another program that asks for the CLIPBOARD selection in one target, as a clipboard tool does, and
// goes away at a chosen moment:
//   selection_reader TARGET leave   quits as soon as the owner answers, taking nothing;
//   selection_reader TARGET piece   takes the first piece of the text (all of it when it comes in one
//                                   go), then quits without asking for the rest;
//   selection_reader TARGET all     takes the whole text.
// Prints the number of bytes taken. Exit status: 0 answered, 2 refused (no such target), 3 no
// answer within a minute, 1 no display.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

Display* display = nullptr;

// The next event, or false when none came in time.
bool next_event(XEvent& event) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!XPending(display)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, int(left));
    }
    XNextEvent(display, &event);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TARGET leave|piece|all\n", argv[0]);
        return 1;
    }
    const bool leave = std::strcmp(argv[2], "leave") == 0, piece = std::strcmp(argv[2], "piece") == 0;
    display = XOpenDisplay(nullptr);
    if (!display) return 1;
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, window, PropertyChangeMask);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False), target = XInternAtom(display, argv[1], False),
               incr = XInternAtom(display, "INCR", False);
    // A property of this process's own: the X server may give this reader's window the number of the
    // window of a reader that went away, whose transfer the owner may still be waiting to go on with.
    char name[64];
    std::snprintf(name, sizeof name, "SELECTION_READER_%ld", long(getpid()));
    const Atom property = XInternAtom(display, name, False);
    XConvertSelection(display, clipboard, target, property, window, CurrentTime);
    XEvent event;
    do {
        if (!next_event(event)) return 3;
    } while (event.type != SelectionNotify);
    if (event.xselection.property == None) {
        std::printf("refused\n");
        return 2;
    }
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, window, property, 0, 0x1fffffff, False, AnyPropertyType, &type, &format, &items, &after, &data);
    long taken = 0;
    if (type != incr) {
        taken = long(items) * (format / 8);
        if (data) XFree(data);
        std::printf("%ld\n", taken);
        return 0;
    }
    if (data) XFree(data);
    if (leave) {
        std::printf("0\n");
        return 0;  // the owner waits for the start of the transfer to be taken: it never is
    }
    // Taking the INCR property asks for the first piece; each piece taken asks for the next, until an
    // empty one ends the text.
    XDeleteProperty(display, window, property);
    XFlush(display);
    for (;;) {
        if (!next_event(event)) return 3;
        if (event.type != PropertyNotify || event.xproperty.atom != property || event.xproperty.state != PropertyNewValue) continue;
        XGetWindowProperty(display, window, property, 0, 0x1fffffff, True, AnyPropertyType, &type, &format, &items, &after, &data);
        const long size = long(items) * (format / 8);
        if (data) XFree(data);
        taken += size;
        if (size == 0 || piece) break;
    }
    std::printf("%ld\n", taken);
    return 0;  // XCloseDisplay is left to the process's end: the reader's window goes away with it
}
