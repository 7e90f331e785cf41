// Helpers of the cell-viewer and record-form tests: rows of values, finishing asynchronous calls and
// the alerts on screen.
#pragma once

#include <adwaita.h>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

#include "Common/ref.hpp"
#include "Providers/Contracts/ivalue.hpp"
#include "Providers/Contracts/row_model.hpp"
#include "Providers/Contracts/value_binary.hpp"
#include "Providers/Contracts/value_null.hpp"
#include "Providers/Contracts/value_string.hpp"
#include "tests/Interface/log_probe.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/test_support.hpp"

namespace corvane::test::cells {

// The returned reference belongs to the caller; make_row releases it once the row's list holds its
// own.
inline CorvaneProvidersContractsValueObject* text_value(const std::string& text) {
    return CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(corvane_providers_contracts_value_string_new(text.c_str()));
}
// The length is passed along with the pointer, so zero bytes inside the string stay part of the
// value.
inline CorvaneProvidersContractsValueObject* binary_value(const std::string& bytes) {
    return CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(corvane_providers_contracts_value_binary_new(
        reinterpret_cast<const guint8*>(bytes.data()), gint32(bytes.size())));
}
inline CorvaneProvidersContractsValueObject* null_value() {
    return CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(corvane_providers_contracts_value_null_new());
}
inline CorvaneProvidersContractsValueObject* typed_value(CorvaneProvidersContractsDataType kind, const char* text) {
    return CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(corvane_providers_contracts_ivalue_factory(kind, text));
}

// A row holding the given values (their references are taken over), in state initial.
inline Ref<CorvaneProvidersContractsRowModel> make_row(std::initializer_list<CorvaneProvidersContractsValueObject*> values) {
    auto row = adopt(corvane_providers_contracts_row_model_new());
    GeeArrayList* list = corvane_providers_contracts_row_model_get_values(row.get());
    for (auto* v : values) {
        // The list keeps a reference of its own, so the unref that follows gives up only the
        // caller's. A value passed to make_row must therefore not be used through the old pointer
        // unless the caller holds another reference.
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(list), v);
        g_object_unref(v);
    }
    return row;
}

// The Ref keeps the value object alive on its own, so a test can go on reading it after the row
// has been given another value in that column.
inline Ref<CorvaneProvidersContractsValueObject> value_at(CorvaneProvidersContractsRowModel* row, int column) {
    return adopt(corvane_providers_contracts_row_model_get_value_at(row, column));
}

// A null string from the value comes back as "", so a caller that must tell NULL from empty text
// has to check the value's type as well.
inline std::string text_of(CorvaneProvidersContractsValueObject* value) {
    CString s(corvane_providers_contracts_value_object_to_string(value));
    return s.get() ? s.get() : "";
}

inline std::string bytes_of(CorvaneProvidersContractsValueObject* value) {
    gint32 length = 0;
    guint8* data = corvane_providers_contracts_value_binary_to_bytes(CORVANE_PROVIDERS_CONTRACTS_VALUE_BINARY(value),
                                                                   &length);
    // Built from pointer and length because the bytes may contain zeros; a null pointer gives an
    // empty string whatever the length says.
    std::string out(reinterpret_cast<const char*>(data), data ? size_t(length) : 0);
    g_free(data);
    return out;
}

// Waits for one asynchronous call: `start(callback, data)` starts it, the result is kept.
struct Pending {
    // Empty until the callback has run, which is what wait() tests for.
    Ref<GAsyncResult> result;
    static void done(GObject*, GAsyncResult* res, gpointer data) {
        // The callback's result is only borrowed, so a reference is taken to keep it for the
        // finish call. The data pointer must be the Pending itself, which has to stay in place
        // until the callback has run.
        static_cast<Pending*>(data)->result = retain(res);
    }
    // Gives false when no result came in time, so callers assert on it before they pass the result
    // to a finish function.
    bool wait() { return spin_until([&] { return bool(result); }); }
};

// The alerts on screen: heading and body of each message dialog shown.
struct Alert {
    std::string heading;
    std::string body;
};
// The texts are copied out of the dialogs, so the returned list stays usable after close_alerts()
// has destroyed them.
inline std::vector<Alert> alerts() {
    std::vector<Alert> out;
    for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG))
        out.push_back({str_or(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(w))),
                       str_or(adw_message_dialog_get_body(ADW_MESSAGE_DIALOG(w)))});
    return out;
}
inline void close_alerts() {
    GListModel* toplevels = gtk_window_get_toplevels();
    // The dialogs are collected first and destroyed afterwards: destroying a window takes it out
    // of the toplevel list, and the index of the loop above would then skip the next one.
    std::vector<GtkWindow*> found;
    for (guint i = 0; i < g_list_model_get_n_items(toplevels); i++) {
        auto w = adopt(static_cast<GObject*>(g_list_model_get_item(toplevels, i)));
        if (ADW_IS_MESSAGE_DIALOG(w.get())) found.push_back(GTK_WINDOW(w.get()));
    }
    for (auto* w : found) gtk_window_destroy(w);
    // Lets the main loop work off what the destruction left pending before the test goes on.
    spin_for(20);
}
// Waits until an alert is shown and gives its heading ("" when none came).
inline std::string wait_alert_heading() {
    // The outcome of the wait is not looked at here; a timeout shows as an empty list below and so
    // as an empty heading.
    spin_until([] { return !alerts().empty(); }, 3000);
    auto shown = alerts();
    return shown.empty() ? std::string() : shown.front().heading;
}

// A window holding a widget, shown for the test and destroyed afterwards.
struct Shown {
    GtkWidget* window = gtk_window_new();
    explicit Shown(GtkWidget* child, int width = 400, int height = 300) {
        gtk_window_set_default_size(GTK_WINDOW(window), width, height);
        gtk_window_set_child(GTK_WINDOW(window), child);
        gtk_window_present(GTK_WINDOW(window));
        // Returns only after the child is mapped or the wait has given up, so tests start with a
        // widget that is really on screen.
        spin_until([&] { return gtk_widget_get_mapped(child); });
    }
    // Destroying the window also lets go of the child, so a test that still needs the widget must
    // hold its own reference.
    ~Shown() { gtk_window_destroy(GTK_WINDOW(window)); }
    // Reads the cursor set on the window itself, not one set on a child; no cursor, or one without
    // a name, gives "".
    std::string cursor() const {
        GdkCursor* c = gtk_widget_get_cursor(window);
        return c && gdk_cursor_get_name(c) ? gdk_cursor_get_name(c) : "";
    }
};

// Records every "changed" (row, column) of a viewer or a pane.
struct ChangedLog {
    // The rows are stored as plain pointers for comparison; the test has to keep them alive if it
    // wants to look inside.
    std::vector<std::pair<CorvaneProvidersContractsRowModel*, int>> seen;
    gulong id = 0;
    gpointer source = nullptr;
    explicit ChangedLog(gpointer object) : source(object) {
        // The handler receives the address of this log, so the log must not be copied or moved
        // while it is connected.
        id = g_signal_connect(object, "changed", G_CALLBACK(+[](GObject*, CorvaneProvidersContractsRowModel* row,
                                                                 gint column, gpointer data) {
            static_cast<ChangedLog*>(data)->seen.emplace_back(row, column);
        }), this);
    }
    // Needs the source to be alive still: declare the log after the viewer or pane, so that it is
    // destroyed first.
    ~ChangedLog() { g_signal_handler_disconnect(source, id); }
};

// A two-frame animated GIF (1x1 pixel: red, then blue), each frame shown for 100 ms, looping.
inline std::string animated_gif() {
    const unsigned char bytes[] = {
        'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,
        0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF,                                   // red, blue
        0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0,
        0x21, 0xF9, 4, 0, 10, 0, 0, 0,                                        // 100 ms
        0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0,                 // pixel 0
        0x21, 0xF9, 4, 0, 10, 0, 0, 0,
        0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0,                 // pixel 1
        0x3B,
    };
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// A still PNG of 2x2 pixels.
inline std::string still_png() {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 2, 2);
    // The pixbuf was made without an alpha channel, so the last byte of the colour has no effect.
    gdk_pixbuf_fill(pixbuf, 0x336699ff);
    gchar* data = nullptr;
    gsize length = 0;
    gdk_pixbuf_save_to_buffer(pixbuf, &data, &length, "png", nullptr, nullptr);
    std::string out(data, length);
    g_free(data);
    g_object_unref(pixbuf);
    return out;
}

}  // namespace corvane::test::cells
