/*
 * Shows a picture stretched over a node's box, and saves it with the node as well as reading it
 * back. A picture arrives as a pixbuf, from a file, or from a document. Each way ends in replace,
 * which swaps the pixbuf and drops the cached surface so that the next draw makes a new one. While
 * a document is read, a flag stops "filename" from loading the file; only afterwards is it settled
 * whether the picture comes from the document or the file.
 */
#include "Interface/Objects/Model/Nodes/image.hpp"

#include <string>

#include "Brennic/Contracts/Serialization/ijson_serializer.hpp"
#include "Common/log.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Helpers/main_log.hpp"
#include "Interface/Objects/Model/Styles/none_style.hpp"
#include "Providers/Contracts/profile_file.hpp"

using corvane::Ref;
using corvane::ui::LogLevel;
using corvane::ui::main_log;

enum { PROP_0, PROP_FILENAME, PROP_PIXBUF, N_PROPS };
static GParamSpec* props[N_PROPS];

struct CorvaneInterfaceModelImagePrivate {
    std::string filename;
    bool reading = false;  // a document is being read into the image (see Reading)
    // Why the picture the document read into the image held could not be read ("" when it could).
    std::string picture_failure;
    Ref<GdkPixbuf> pixbuf;
    // The picture as a cairo surface, made when first drawn after the picture changed.
    cairo_surface_t* surface = nullptr;
    // The reference to the pixbuf releases itself, but the surface is a plain pointer and has to
    // be dropped by hand.
    ~CorvaneInterfaceModelImagePrivate() { drop_surface(); }
    void drop_surface() {
        if (surface) cairo_surface_destroy(surface);
        surface = nullptr;
    }
    // Takes its own reference, so the caller keeps and releases the one it has. A new picture
    // clears an earlier failure, while NULL leaves the message standing.
    void replace(GdkPixbuf* picture) {
        pixbuf = corvane::retain(picture);
        if (picture) picture_failure.clear();
        drop_surface();
    }
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceModelImage, corvane_interface_model_image, CORVANE_INTERFACE_MODEL_TYPE_NODE)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceModelImage, corvane_interface_model_image)

#define NODE(self) CORVANE_INTERFACE_MODEL_NODE(self)

namespace {

// The largest picture file read.
constexpr gsize kPictureMax = 64 * 1024 * 1024;

// The picture of the file at `path`: a regular file of bounded size (a model from elsewhere may
// name a FIFO or a device), decoded by gdk-pixbuf. A new reference, or NULL with the error.
GdkPixbuf* read_picture(const char* path, GError** error) {
    std::string bytes;
    // Nothing has been decoded yet at this point: the file is taken in whole, up to 64 * 1024 *
    // 1024 = 67108864 bytes, or not at all.
    if (!corvane::dravon::read_bounded(path, kPictureMax, bytes, error)) return nullptr;
    auto loader = corvane::adopt(gdk_pixbuf_loader_new());
    if (!gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), error) ||
        !gdk_pixbuf_loader_close(loader.get(), error)) {
        // A loader has to be closed before it is let go of, also after a failed write. No error is
        // passed, because the first one is already set and must reach the caller. Closing again
        // after a failed close does nothing.
        gdk_pixbuf_loader_close(loader.get(), nullptr);
        return nullptr;
    }
    GdkPixbuf* picture = gdk_pixbuf_loader_get_pixbuf(loader.get());
    if (!picture) {
        // Neither call above failed, so no error is set yet; without this one the caller would get
        // NULL and no reason.
        g_set_error_literal(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, "No picture in the file");
        return nullptr;
    }
    // The loader owns the pixbuf and is released on return, so the caller needs a reference of its
    // own.
    return GDK_PIXBUF(g_object_ref(picture));
}

void real_initialize(CorvaneInterfaceModelNode* node, CorvaneInterfaceModelCanvas* canvas, double x, double y) {
    CORVANE_INTERFACE_MODEL_NODE_CLASS(corvane_interface_model_image_parent_class)->initialize(node, canvas, x, y);
    auto* self = CORVANE_INTERFACE_MODEL_IMAGE(node);
    auto* d = priv(self);
    // Without a file there is no size to go by, so the box starts at 150 by 150. A picture set by
    // other means is stretched over that box until reset gives the node the picture's size.
    if (d->filename.empty()) {
        corvane_interface_model_node_set_width(node, 150);
        corvane_interface_model_node_set_height(node, 150);
        return;
    }
    corvane::Error error;
    // A failed load is only logged: the node stays on the canvas and draws nothing while it has no
    // picture.
    if (!corvane_interface_model_image_load_image(self, d->filename.c_str(), error.out()))
        main_log(LogLevel::Warning, "%s:%d: Failed to load image: %s", CORVANE_FILE_NAME, __LINE__, d->filename.c_str());
}

// Paints the picture stretched over the node's box (whole pixels), at the style's opacity. Cairo
// scales it with a bilinear filter while painting, so no scaled copy is allocated per frame.
void real_draw_content(CorvaneInterfaceModelNode* node, cairo_t* cr, double, double) {
    auto* d = priv(CORVANE_INTERFACE_MODEL_IMAGE(node));
    if (!d->pixbuf) return;
    // Fractions are cut off, so a box of 200.7 by 150.2 is painted as 200 by 150. An empty box
    // returns early, since scaling by 0 would put the cairo context into an error state.
    const int w = int(corvane_interface_model_node_get_width(node)), h = int(corvane_interface_model_node_get_height(node));
    if (w <= 0 || h <= 0) return;
    // Made at the picture's own size, not the box's, so moving or resizing the node does not need
    // a new surface.
    if (!d->surface) {
        GdkPixbuf* pixbuf = d->pixbuf.get();
        d->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, gdk_pixbuf_get_width(pixbuf),
                                                gdk_pixbuf_get_height(pixbuf));
        cairo_t* paint = cairo_create(d->surface);
        gdk_cairo_set_source_pixbuf(paint, pixbuf, 0, 0);
        cairo_paint(paint);
        cairo_destroy(paint);
    }
    const int pw = cairo_image_surface_get_width(d->surface), ph = cairo_image_surface_get_height(d->surface);
    // A surface that could not be created reports a size of 0, which must not reach the divisions
    // below.
    if (pw <= 0 || ph <= 0) return;
    const double op = corvane_interface_model_style_get_opacity(corvane_interface_model_node_get_style(node)) / 100.0;
    const double L = corvane_interface_model_node_get_left(node), T = corvane_interface_model_node_get_top(node);
    // Keeps the clip, the move and the scaling away from whatever is drawn after this node.
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, L, T, w, h);
    // The clip is set in canvas units, before the axes change. The paint call covers everything it
    // is allowed to, so the clip is what holds it to the box.
    cairo_clip(cr);
    cairo_translate(cr, L, T);
    // After the move and the scaling, one unit is one pixel of the picture. A picture of 400 by
    // 300 in a box of 200 by 150 is scaled by 0.5, and its far corner lands on the corner of the
    // box.
    cairo_scale(cr, double(w) / pw, double(h) / ph);
    cairo_set_source_surface(cr, d->surface, 0, 0);
    // At equal sizes no pixels need blending, so the nearest filter copies them as they are.
    cairo_pattern_set_filter(cairo_get_source(cr), w == pw && h == ph ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
    cairo_paint_with_alpha(cr, op);
    cairo_restore(cr);
}

// An image keeps its picture in the document as base64 PNG data under "picture", so that the
// model holds it: a pasted picture survives saving and opening the model, and so does a picture
// whose file has been moved, changed or deleted since it was placed ("filename" says where it came
// from).
void real_write(CorvaneInterfaceModelNode* node, gpointer sink) {
    auto& out = *static_cast<corvane::brennic::JsonSink*>(sink);
    auto* d = priv(CORVANE_INTERFACE_MODEL_IMAGE(node));
    out.begin_object();
    corvane::model::write_properties(node, out);
    // Without a picture, or when encoding fails, the member is left out altogether. Reading such a
    // document then turns to the file named by "filename".
    if (d->pixbuf) {
        gchar* buffer = nullptr;
        gsize size = 0;
        corvane::Error error;
        if (gdk_pixbuf_save_to_buffer(d->pixbuf.get(), &buffer, &size, "png", error.out(), nullptr)) {
            // Base64 makes 4 characters of 3 bytes, so 3000000 bytes of PNG take 4000000
            // characters in the document.
            corvane::CString data(g_base64_encode(reinterpret_cast<const guchar*>(buffer), size));
            out.member("picture");
            out.string(data.get());
        } else {
            main_log(LogLevel::Warning, "%s:%d: Failed to keep the picture: %s", CORVANE_FILE_NAME, __LINE__,
                     error->message);
        }
        // Still NULL when encoding failed, which g_free accepts.
        g_free(buffer);
    }
    out.member("style");
    corvane::model::write_style(corvane_interface_model_node_get_style(node), out);
    out.end_object();
}

// The picture kept in the model file (base64 PNG data); false with the error when it is none.
bool load_picture(CorvaneInterfaceModelImage* self, const char* text, GError** error) {
    gsize size = 0;
    // Decoding skips characters that are not base64 and reports no error, so damaged text shows up
    // only when the bytes are read as a picture.
    guchar* data = g_base64_decode(text, &size);
    // The stream takes over the decoded bytes and frees them with g_free, also when no picture
    // comes out.
    auto stream = corvane::adopt(g_memory_input_stream_new_from_data(data, gssize(size), g_free));
    auto picture = corvane::adopt(gdk_pixbuf_new_from_stream(stream.get(), nullptr, error));
    if (!picture) return false;
    // Goes through the setter, so the old surface is dropped, the failure text cleared, the node
    // redrawn and "pixbuf" notified. A failure above leaves the previous picture in place.
    corvane_interface_model_image_set_pixbuf(self, picture.get());
    return true;
}

// While a document is read, "filename" is only taken: the picture the document holds is the
// model's own. A document without one (written before pictures were kept) has it read from the file.
struct Reading {
    // A plain pointer without a reference: the image has to outlive the scope, which it does in
    // both load functions.
    CorvaneInterfaceModelImage* self;
    explicit Reading(CorvaneInterfaceModelImage* image);
    ~Reading();
};

// The flag lasts exactly as long as the object, also when the load returns early. It is a plain
// bool, so two of these must not be nested on one image: the inner one would clear it for both.
Reading::Reading(CorvaneInterfaceModelImage* image) : self(image) { priv(self)->reading = true; }
Reading::~Reading() { priv(self)->reading = false; }

// A picture the document holds that is no picture is the document's damage: the image says so
// (see corvane::model::image_picture_failure) and the reader refuses the document. Without one,
// the picture comes from the file, when it can be read.
void finish_reading(CorvaneInterfaceModelImage* self, const char* picture) {
    auto* d = priv(self);
    // Cleared first, so that a failure from an earlier document does not stick to this one.
    d->picture_failure.clear();
    // An empty string still counts as a held picture. It fails to decode and is reported, and the
    // file is not tried in its place.
    if (picture) {
        corvane::Error error;
        if (!load_picture(self, picture, error.out()))
            d->picture_failure = error && *error->message ? error->message : "it holds no picture";
        return;
    }
    // Reached only when the document holds no picture. A file that cannot be read is logged and
    // does not set picture_failure, so the document itself is not blamed. With no filename either,
    // nothing is loaded.
    const std::string filename = corvane_interface_model_image_get_filename(self);
    corvane::Error error;
    if (!filename.empty() && !corvane_interface_model_image_load_image(self, filename.c_str(), error.out()))
        main_log(LogLevel::Warning, "%s:%d: Failed to load file: %s", CORVANE_FILE_NAME, __LINE__, error ? error->message : "");
}

void real_load(CorvaneInterfaceModelNode* node, JsonObject* json) {
    auto* self = CORVANE_INTERFACE_MODEL_IMAGE(node);
    {
        // Covers just the parent's load, in which the properties are set. Without the flag,
        // set_filename would read the file at once, and warn if it is gone, although the document
        // may hold the picture itself.
        Reading reading(self);
        CORVANE_INTERFACE_MODEL_NODE_CLASS(corvane_interface_model_image_parent_class)->load(node, json);
    }
    JsonNode* member = json_object_get_member(json, "picture");
    // Anything but a string, such as null or a number, counts as no picture and leads to the file.
    const bool held = member && JSON_NODE_HOLDS_VALUE(member) && json_node_get_value_type(member) == G_TYPE_STRING;
    finish_reading(self, held ? json_node_get_string(member) : nullptr);
}

void real_load_document(CorvaneInterfaceModelNode* node, gconstpointer document, gconstpointer json) {
    auto* self = CORVANE_INTERFACE_MODEL_IMAGE(node);
    {
        Reading reading(self);
        CORVANE_INTERFACE_MODEL_NODE_CLASS(corvane_interface_model_image_parent_class)->load_document(node, document, json);
    }
    // The same rule as in real_load, for the other form of document: only a string counts as a
    // held picture.
    const auto* member = corvane::model::document_of(document).member(corvane::model::value_of(json), "picture");
    finish_reading(self, member && member->kind == corvane::brennic::JsonDocument::Kind::String ? member->string : nullptr);
}

}  // namespace

static void get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    auto* d = priv(CORVANE_INTERFACE_MODEL_IMAGE(object));
    switch (id) {
    case PROP_FILENAME: g_value_set_string(value, d->filename.c_str()); break;
    case PROP_PIXBUF: g_value_set_object(value, d->pixbuf.get()); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

static void set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_MODEL_IMAGE(object);
    switch (id) {
    case PROP_FILENAME: corvane_interface_model_image_set_filename(self, g_value_get_string(value)); break;
    case PROP_PIXBUF: corvane_interface_model_image_set_pixbuf(self, GDK_PIXBUF(g_value_get_object(value))); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

static void finalize(GObject* object) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_MODEL_IMAGE(object)));
    G_OBJECT_CLASS(corvane_interface_model_image_parent_class)->finalize(object);
}

static void corvane_interface_model_image_class_init(CorvaneInterfaceModelImageClass* klass) {
    auto* object_class = G_OBJECT_CLASS(klass);
    object_class->get_property = get_property;
    object_class->set_property = set_property;
    object_class->finalize = finalize;
    auto* node_class = CORVANE_INTERFACE_MODEL_NODE_CLASS(klass);
    node_class->initialize = real_initialize;
    node_class->draw_content = real_draw_content;
    node_class->write = real_write;
    node_class->load = real_load;
    node_class->load_document = real_load_document;
    // Explicit notify leaves the notification to the setters. Both send one on each call, also
    // when the value is the same as before.
    const auto rw = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    props[PROP_FILENAME] = g_param_spec_string("filename", nullptr, nullptr, "", rw);
    props[PROP_PIXBUF] = g_param_spec_object("pixbuf", nullptr, nullptr, GDK_TYPE_PIXBUF, rw);
    g_object_class_install_properties(object_class, N_PROPS, props);
}

static void corvane_interface_model_image_init(CorvaneInterfaceModelImage* self) {
    // Comes first, because the string and the references in the private struct cannot be used
    // before they are constructed.
    corvane::priv_construct(priv(self));
    auto* node = NODE(self);
    corvane_interface_model_node_set_kind(node, CORVANE_INTERFACE_MODEL_NODE_KIND_IMAGE);
    auto style = corvane::adopt(CORVANE_INTERFACE_MODEL_STYLE(corvane_interface_model_none_style_new()));
    corvane_interface_model_node_set_style(node, style.get());
}

CorvaneInterfaceModelImage* corvane_interface_model_image_construct(GType object_type) {
    return CORVANE_INTERFACE_MODEL_IMAGE(corvane_interface_model_node_construct(object_type));
}

CorvaneInterfaceModelImage* corvane_interface_model_image_new(void) {
    return corvane_interface_model_image_construct(CORVANE_INTERFACE_MODEL_TYPE_IMAGE);
}

CorvaneInterfaceModelImage* corvane_interface_model_image_new_with_file(const gchar* path) {
    g_return_val_if_fail(path != NULL, nullptr);
    auto* self = corvane_interface_model_image_new();
    // Only takes the name. The file is read when the node is initialized, so a path that cannot be
    // read does not show here.
    priv(self)->filename = path;
    return self;
}

const gchar* corvane_interface_model_image_get_filename(CorvaneInterfaceModelImage* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_MODEL_IS_IMAGE(self), nullptr);
    return priv(self)->filename.c_str();
}

void corvane_interface_model_image_set_filename(CorvaneInterfaceModelImage* self, const gchar* value) {
    g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_IMAGE(self));
    auto* d = priv(self);
    d->filename = value ? value : "";
    // Outside of document reading, each call reads the file, even when the name has not changed,
    // so setting the same name again picks up a changed file.
    if (!d->reading) {
        corvane::Error error;
        // An empty name makes the load return FALSE without an error, and that is no reason to
        // warn. The picture shown before stays.
        if (!corvane_interface_model_image_load_image(self, d->filename.c_str(), error.out()) && error)
            main_log(LogLevel::Warning, "%s:%d: Failed to load file: %s", CORVANE_FILE_NAME, __LINE__, error->message);
        // The picture shows at once where it was placed.
        corvane_interface_model_node_redraw(NODE(self));
    }
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_FILENAME]);
}

GdkPixbuf* corvane_interface_model_image_get_pixbuf(CorvaneInterfaceModelImage* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_MODEL_IS_IMAGE(self), nullptr);
    // Borrowed: the image keeps the reference, so a caller that holds on to the pixbuf has to take
    // its own.
    return priv(self)->pixbuf.get();
}

void corvane_interface_model_image_set_pixbuf(CorvaneInterfaceModelImage* self, GdkPixbuf* value) {
    g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_IMAGE(self));
    // NULL removes the picture; the next draw then paints nothing.
    priv(self)->replace(value);
    corvane_interface_model_node_redraw(NODE(self));
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_PIXBUF]);
}

// Replaces the picture with the one read from path, which may differ from the stored filename. On
// failure the old picture stays. It does not redraw the node or notify "pixbuf", so a caller that
// needs the change seen at once redraws, as set_filename does.
gboolean corvane_interface_model_image_load_image(CorvaneInterfaceModelImage* self, const gchar* path, GError** error) {
    g_return_val_if_fail(CORVANE_INTERFACE_MODEL_IS_IMAGE(self), FALSE);
    g_return_val_if_fail(path != NULL, FALSE);
    auto* d = priv(self);
    // This FALSE comes without an error, so callers have to look at the error before using its
    // message.
    if (d->filename.empty()) return FALSE;
    GdkPixbuf* picture = read_picture(path, error);
    if (!picture) return FALSE;
    d->replace(picture);
    // replace has taken its own reference, so the one from read_picture is given back.
    g_object_unref(picture);
    return TRUE;
}

gboolean corvane_interface_model_image_save_image(CorvaneInterfaceModelImage* self, const gchar* path,
                                                  const gchar* file_type, GError** error) {
    g_return_val_if_fail(CORVANE_INTERFACE_MODEL_IS_IMAGE(self), FALSE);
    g_return_val_if_fail(path != NULL, FALSE);
    g_return_val_if_fail(file_type != NULL, FALSE);
    auto* d = priv(self);
    // No picture counts as success, and no file is made or changed.
    if (!d->pixbuf) return TRUE;
    // Encoded into a new file that takes the old one's place only once it is whole.
    corvane::dravon::FileReplacement file;
    if (!file.open(path, error)) return FALSE;
    // Used as a C callback, so it cannot capture anything; the open file reaches it through the
    // closure pointer. Encoding ends before the save call returns, so the local file object
    // outlives its use.
    auto write = [](const gchar* data, gsize size, GError** e, gpointer closure) -> gboolean {
        return static_cast<corvane::dravon::FileReplacement*>(closure)->write(data, size, e);
    };
    // The commit runs only after the whole picture has been encoded and written; a failure before
    // it leaves the old file in place.
    return gdk_pixbuf_save_to_callbackv(d->pixbuf.get(), write, &file, file_type, nullptr, nullptr, error) && file.commit(error);
}

void corvane_interface_model_image_reset(CorvaneInterfaceModelImage* self) {
    g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_IMAGE(self));
    auto* d = priv(self);
    if (!d->pixbuf) return;
    // One unit per pixel: a picture of 640 by 480 gives a node of that size, undoing any
    // stretching.
    corvane_interface_model_node_set_width(NODE(self), gdk_pixbuf_get_width(d->pixbuf.get()));
    corvane_interface_model_node_set_height(NODE(self), gdk_pixbuf_get_height(d->pixbuf.get()));
}

const char* corvane::model::image_picture_failure(CorvaneInterfaceModelImage* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_MODEL_IS_IMAGE(self), nullptr);
    const std::string& failure = priv(self)->picture_failure;
    // NULL stands for no failure. Otherwise the text belongs to the image and holds until a new
    // picture is set or another document is read into it.
    return failure.empty() ? nullptr : failure.c_str();
}
