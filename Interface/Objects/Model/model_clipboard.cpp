/*
 * Puts a canvas's focused nodes, an image or text on the display's clipboard, and pastes whichever
 * of these the clipboard offers into a canvas. A copy stores its content in one process-wide
 * record and then hands it to GDK. A paste checks the advertised formats, starts one asynchronous
 * read and returns; the read's callback later passes the result to the canvas. A reference taken
 * on the canvas travels with the read, and the callback releases it on success and failure alike.
 */
#include "Interface/Objects/Model/model_clipboard.hpp"

#include <gee.h>

#include <string>

#include "Common/log.hpp"
#include "Common/ref.hpp"
#include "Interface/Helpers/clipboard_text.hpp"

using corvane::Ref;

struct _CorvaneInterfaceModelModelClipboard {
    GObject parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceModelModelClipboard, corvane_interface_model_model_clipboard, G_TYPE_OBJECT)

static void corvane_interface_model_model_clipboard_class_init(CorvaneInterfaceModelModelClipboardClass*) {}
static void corvane_interface_model_model_clipboard_init(CorvaneInterfaceModelModelClipboard*) {}

namespace {

// What the last copies put on the clipboard; each keeps its objects alive while it is offered.
struct Held {
    // A copy replaces only the fields it fills, so copying text leaves the last nodes, canvas and
    // image referenced.
    Ref<GeeArrayList> nodes;
    Ref<CorvaneInterfaceModelCanvas> canvas;
    Ref<GdkPixbuf> image;
    std::string text;
};

// Allocated on first use and never deleted, so no destructor drops GObject references while the
// process is exiting.
Held& held() {
    static Held* instance = new Held;
    return *instance;
}

// The clipboard of the program's display (the one every window of the workbench shares).
GdkClipboard* clipboard() {
    GdkDisplay* display = gdk_display_get_default();
    return display ? gdk_display_get_clipboard(display) : nullptr;
}

void warn_read(GError* error) {
    corvane_warning("Read clipboard fail: %s", error ? error->message : "");
}

}  // namespace

void corvane_interface_model_model_clipboard_copy_nodes(CorvaneInterfaceModelCanvas* canvas) {
    g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_CANVAS(canvas));
    GeeArrayList* focused = nullptr;
    // The list comes back through the pointer with a reference this function owns, hence adopt()
    // below where the canvas needs retain().
    corvane_interface_model_canvas_get_node_focused(canvas, &focused);
    auto& h = held();
    h.canvas = corvane::retain(canvas);
    h.nodes = corvane::adopt(focused);
    GdkClipboard* board = clipboard();
    if (!board) return;
    GValue value = G_VALUE_INIT;
    g_value_init(&value, GEE_TYPE_ARRAY_LIST);
    // The GValue takes its own reference to the list and the clipboard copies the value, so
    // unsetting it below leaves the offered list alive.
    g_value_set_object(&value, h.nodes.get());
    gdk_clipboard_set_value(board, &value);
    g_value_unset(&value);
}

void corvane_interface_model_model_clipboard_copy_image(GdkPixbuf* pixbuf) {
    g_return_if_fail(GDK_IS_PIXBUF(pixbuf));
    held().image = corvane::retain(pixbuf);
    if (GdkClipboard* board = clipboard()) gdk_clipboard_set(board, GDK_TYPE_PIXBUF, pixbuf);
}

void corvane_interface_model_model_clipboard_copy_text(const gchar* text) {
    g_return_if_fail(text != NULL);
    held().text = text;
    corvane::ui::clipboard_set_text(clipboard(), text);
}

// Looks only at the advertised formats and reads nothing, so TRUE does not promise that a later
// paste succeeds.
gboolean corvane_interface_model_model_clipboard_node_pasteable(void) {
    GdkClipboard* board = clipboard();
    if (!board) return FALSE;
    GdkContentFormats* formats = gdk_clipboard_get_formats(board);
    return gdk_content_formats_contain_gtype(formats, G_TYPE_STRING) ||
           gdk_content_formats_contain_gtype(formats, GDK_TYPE_PIXBUF) ||
           gdk_content_formats_contain_gtype(formats, GEE_TYPE_ARRAY_LIST);
}

void corvane_interface_model_model_clipboard_paste(CorvaneInterfaceModelCanvas* canvas) {
    g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_CANVAS(canvas));
    GdkClipboard* board = clipboard();
    if (!board) return;
    GdkContentFormats* formats = gdk_clipboard_get_formats(board);
    // The canvas is held until the read completes.
    gpointer keep = g_object_ref(canvas);
    // The order of these branches is the priority when several formats are offered: with both an
    // image and text on the clipboard, only the image is read. A failed read is logged and does
    // not fall back to the next format.
    if (gdk_content_formats_contain_gtype(formats, GEE_TYPE_ARRAY_LIST)) {
        gdk_clipboard_read_value_async(board, GEE_TYPE_ARRAY_LIST, G_PRIORITY_DEFAULT, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                auto canvas = corvane::adopt(CORVANE_INTERFACE_MODEL_CANVAS(data));
                GError* error = nullptr;
                // The returned value stays the clipboard's, so the list taken from it is not
                // unreferenced here. NULL means the read failed.
                const GValue* value = gdk_clipboard_read_value_finish(GDK_CLIPBOARD(source), result, &error);
                if (!value) {
                    warn_read(error);
                    g_clear_error(&error);
                    return;
                }
                if (auto* list = static_cast<GeeArrayList*>(g_value_get_object(value)))
                    corvane_interface_model_canvas_paste_nodes(canvas.get(), list);
            },
            keep);
    } else if (gdk_content_formats_contain_gtype(formats, GDK_TYPE_PIXBUF)) {
        gdk_clipboard_read_value_async(board, GDK_TYPE_PIXBUF, G_PRIORITY_DEFAULT, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                auto canvas = corvane::adopt(CORVANE_INTERFACE_MODEL_CANVAS(data));
                GError* error = nullptr;
                const GValue* value = gdk_clipboard_read_value_finish(GDK_CLIPBOARD(source), result, &error);
                if (!value) {
                    warn_read(error);
                    g_clear_error(&error);
                    return;
                }
                if (auto* pixbuf = static_cast<GdkPixbuf*>(g_value_get_object(value)))
                    corvane_interface_model_canvas_paste_image(canvas.get(), pixbuf);
            },
            keep);
    } else if (gdk_content_formats_contain_gtype(formats, G_TYPE_STRING)) {
        gdk_clipboard_read_text_async(board, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                auto canvas = corvane::adopt(CORVANE_INTERFACE_MODEL_CANVAS(data));
                GError* error = nullptr;
                // Unlike the value reads above, this returns a string the caller owns, so CString
                // frees it.
                corvane::CString text(gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, &error));
                if (error) {
                    warn_read(error);
                    g_clear_error(&error);
                    return;
                }
                if (text) corvane_interface_model_canvas_paste_text(canvas.get(), text.get());
            },
            keep);
    } else {
        // No read was started, so no callback will come to release the canvas reference.
        g_object_unref(keep);
    }
}
