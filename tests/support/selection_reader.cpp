// Another program that asks for the CLIPBOARD selection in one target, as a clipboard tool does, and
// goes away at a chosen moment:
//   selection_reader TARGET leave   quits as soon as the owner answers, taking nothing;
//   selection_reader TARGET piece   takes the first piece of the text (all of it when it comes in one
//                                   go), then quits without asking for the rest;
//   selection_reader TARGET all     takes the whole text.
//   selection_reader TARGET keep    takes the whole text, then keeps it as a clipboard manager does:
//                                   owns the CLIPBOARD selection and gives that text alone (in
//                                   TARGET) to whoever asks, until another program takes the
//                                   selection or the process is ended.
// Prints the number of bytes taken (once it owns the selection, for keep). Exit status: 0 answered, 2 refused (no such target), 3 no
// answer within a minute, 1 no display.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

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

// Owns the CLIPBOARD selection with `text` in `target` alone, as a clipboard manager that kept what
// was copied does, until another program takes the selection. Small texts only (no INCR).
int keep_text(Window window, Atom clipboard, Atom target, const std::string& text) {
    XSetSelectionOwner(display, clipboard, window, CurrentTime);
    if (XGetSelectionOwner(display, clipboard) != window) return 3;
    std::printf("%ld\n", long(text.size()));
    std::fflush(stdout);
    const Atom targets = XInternAtom(display, "TARGETS", False);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == SelectionClear) return 0;
        if (event.type != SelectionRequest) continue;
        const XSelectionRequestEvent& request = event.xselectionrequest;
        XSelectionEvent answer{};
        answer.type = SelectionNotify;
        answer.requestor = request.requestor;
        answer.selection = request.selection;
        answer.target = request.target;
        answer.time = request.time;
        answer.property = request.property == None ? request.target : request.property;
        if (request.target == targets) {
            Atom offered[] = {targets, target};
            XChangeProperty(display, request.requestor, answer.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(offered), 2);
        } else if (request.target == target) {
            XChangeProperty(display, request.requestor, answer.property, target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
        } else {
            answer.property = None;
        }
        XSendEvent(display, request.requestor, False, 0, reinterpret_cast<XEvent*>(&answer));
        XFlush(display);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TARGET leave|piece|all|keep\n", argv[0]);
        return 1;
    }
    const bool leave = std::strcmp(argv[2], "leave") == 0, piece = std::strcmp(argv[2], "piece") == 0,
               keep = std::strcmp(argv[2], "keep") == 0;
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
    std::string text;
    if (type != incr) {
        taken = long(items) * (format / 8);
        if (data) text.assign(reinterpret_cast<const char*>(data), size_t(taken));
        if (data) XFree(data);
        if (keep) return keep_text(window, clipboard, target, text);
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
        if (data) text.append(reinterpret_cast<const char*>(data), size_t(size));
        if (data) XFree(data);
        taken += size;
        if (size == 0 || piece) break;
    }
    if (keep) return keep_text(window, clipboard, target, text);
    std::printf("%ld\n", taken);
    return 0;  // XCloseDisplay is left to the process's end: the reader's window goes away with it
}
