// Typing into a CodeView as a person would, and reading what its completion offers.
#pragma once

#include <gtest/gtest.h>
#include <adwaita.h>
#include <csignal>
#include <string>
#include <vector>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Common/ref.hpp"
#include "Interface/Editor/proposal.hpp"
#include "tests/support/test_support.hpp"

namespace corvane::test {

// GtkSourceView completes only in the focused window, and widget tests of other processes share
// the test display and take the focus as their windows appear. Completion tests therefore put their
// windows on an X server of their own (started once per process, stopped at its end); NULL when
// none can be started.
inline GdkDisplay* private_display() {
    struct Server {
        GPid pid = 0;
        GdkDisplay* display = nullptr;
        Server() {
            // Servers that start at the same moment may race for a display number: try again.
            for (int attempt = 0; attempt < 10 && !display; ++attempt) {
                if (attempt) g_usleep(g_random_int_range(20000, 120000));
                start();
            }
            if (!display) return;
            // What GtkSourceView sets up for the default display at its initialisation.
            GtkCssProvider* css = gtk_css_provider_new();
            gtk_css_provider_load_from_resource(css, "/org/gnome/gtksourceview/css/GtkSourceView.css");
            gtk_style_context_add_provider_for_display(display, GTK_STYLE_PROVIDER(css), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION - 1);
            g_object_unref(css);
        }
        void start() {
            int fds[2];
            if (pipe(fds) != 0) return;
            std::string fd = std::to_string(fds[1]);
            const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr};
            GPid child = 0;
            // The server is a child of this process itself (GLib would otherwise start it from a
            // go-between that ends at once, and the server, told to go with its parent, would end
            // with it), and goes with the test, even one that crashed.
            gboolean started = g_spawn_async(nullptr, const_cast<char**>(argv), nullptr,
                                             GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_LEAVE_DESCRIPTORS_OPEN |
                                                         G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL |
                                                         G_SPAWN_STDERR_TO_DEV_NULL),
                                             [](gpointer) { prctl(PR_SET_PDEATHSIG, SIGTERM); }, nullptr, &child, nullptr);
            close(fds[1]);
            std::string number;
            char c;
            while (started && read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
            close(fds[0]);
            if (!number.empty()) display = gdk_display_open((":" + number).c_str());
            if (display) {
                pid = child;
            } else if (child) {
                kill(child, SIGTERM);
                waitpid(child, nullptr, 0);
            }
        }
        ~Server() {
            if (display) gdk_display_close(display);
            if (pid) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
        }
    };
    static Server server;
    return server.display;
}

// Delivers a key press to the view's key controllers, the completion controller's first (it sees
// keys before the view), until one handles it; true when one did. GtkSourceView's own capture-phase
// controller forwards typing to an open completion popup, which needs a real event: it is left out
// unless `all` (for keys it takes itself, such as Tab in a snippet).
inline bool deliver_key(GtkWidget* view, guint keyval, GdkModifierType state = GdkModifierType(0), bool all = false) {
    std::vector<GtkEventController*> capture, other;
    GListModel* controllers = gtk_widget_observe_controllers(view);
    for (guint i = 0; i < g_list_model_get_n_items(controllers); ++i) {
        auto* c = GTK_EVENT_CONTROLLER(g_list_model_get_item(controllers, i));
        if (GTK_IS_EVENT_CONTROLLER_KEY(c)) {
            if (g_strcmp0(gtk_event_controller_get_name(c), "intellisense-keys") == 0) capture.push_back(c);
            else if (all || gtk_event_controller_get_propagation_phase(c) != GTK_PHASE_CAPTURE) other.push_back(c);
        }
        g_object_unref(c);
    }
    g_object_unref(controllers);
    for (auto* list : {&capture, &other})
        for (auto* c : *list) {
            gboolean handled = FALSE;
            g_signal_emit_by_name(c, "key-pressed", keyval, 0u, state, &handled);
            if (handled) return true;
        }
    return false;
}

// The view's input method, which puts typed text into the buffer.
inline GtkIMContext* input_method(GtkWidget* view) {
    GtkIMContext* im = nullptr;
    GListModel* controllers = gtk_widget_observe_controllers(view);
    for (guint i = 0; i < g_list_model_get_n_items(controllers) && !im; ++i) {
        auto* c = G_OBJECT(g_list_model_get_item(controllers, i));
        if (GTK_IS_EVENT_CONTROLLER_KEY(c)) im = gtk_event_controller_key_get_im_context(GTK_EVENT_CONTROLLER_KEY(c));
        g_object_unref(c);
    }
    g_object_unref(controllers);
    return im;
}

// Types `text` character by character: the key goes to the controllers, and a key nobody handled
// reaches the buffer through the input method.
inline void type_text(GtkWidget* view, const std::string& text, GdkModifierType state = GdkModifierType(0)) {
    for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
        gunichar ch = g_utf8_get_char(p);
        if (!deliver_key(view, gdk_unicode_to_keyval(ch), state)) {
            char buf[8] = {};
            g_unichar_to_utf8(ch, buf);
            g_signal_emit_by_name(input_method(view), "commit", buf);
        }
        spin_for(15);
    }
    spin_for(40);
}

inline std::vector<std::string> proposal_names(GListModel* model) {
    std::vector<std::string> out;
    for (guint i = 0; model && i < g_list_model_get_n_items(model); ++i) {
        auto p = adopt(G_OBJECT(g_list_model_get_item(model, i)));
        if (CORVANE_INTERFACE_EDITOR_IS_PROPOSAL(p.get()))
            out.emplace_back(corvane_interface_editor_proposal_get_name(CORVANE_INTERFACE_EDITOR_PROPOSAL(p.get())));
    }
    return out;
}

}  // namespace corvane::test
