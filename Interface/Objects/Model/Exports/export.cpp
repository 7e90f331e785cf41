/*
 * Turns the diagram of a model canvas into a PDF, PNG or SVG file, or sends it to the GTK print
 * dialog. Each target sizes itself from the canvas's document rectangle, shifts that rectangle's
 * origin into place and has the canvas draw through draw_nodes. The file formats stream cairo's
 * output through write_to into a FileReplacement, which settle commits when cairo ended without an
 * error. PNG takes two steps: the canvas is recorded on the calling thread, then the recording is
 * painted and encoded, either in the same call or on a worker thread.
 */
#include "Interface/Objects/Model/Exports/export.hpp"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "Common/ref.hpp"
#include "Common/task.hpp"
#include "Interface/Objects/Model/Styles/style.hpp"
#include "Providers/Contracts/profile_file.hpp"

struct _CorvaneInterfaceModelExport {
    GObject parent_instance;
    // Strong reference taken by the constructor and dropped in dispose; the drawing helpers use it
    // without a NULL check.
    CorvaneInterfaceModelCanvas* canvas;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceModelExport, corvane_interface_model_export, G_TYPE_OBJECT)

namespace {

// Canvas coordinates. The origin need not be zero, so the drawing code subtracts x and y before it
// draws.
struct Rect {
    double x = 0, y = 0, w = 0, h = 0;
};

// Read from the canvas on each call, nothing is cached. A PNG export reads it twice, in png_size
// and in record_png, so the canvas must not change between the two.
Rect document(CorvaneInterfaceModelExport* self) {
    Rect r;
    corvane_interface_model_canvas_document_rectangle(self->canvas, &r.x, &r.y, &r.w, &r.h);
    return r;
}

// The diagram as a picture: its nodes without the selection, hover and editing marks of the canvas.
void draw_nodes(CorvaneInterfaceModelExport* self, cairo_t* cr) {
    // Never used by name: the object has to exist while draw_all runs, so keep it declared before
    // that call and in the same scope.
    corvane::model::PlainDrawing plain;
    corvane_interface_model_canvas_draw_all(self->canvas, cr, 0, 0);
}

// Paints the canvas widget's own CSS background, so the exported picture takes the colours of the
// current style. It needs GTK, hence the main thread.
void render_background(CorvaneInterfaceModelExport* self, cairo_t* cr, double x, double y, double w, double h) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_render_background(gtk_widget_get_style_context(GTK_WIDGET(self->canvas)), cr, x, y, w, h);
    G_GNUC_END_IGNORE_DEPRECATIONS
}

// Finishes the surface (which writes a vector file) and reports a failure of the context or the surface.
// Cairo's output goes into the new file of a replacement: the old file stays until the drawing is
// whole on disk.
cairo_status_t write_to(void* closure, const unsigned char* data, unsigned int length) {
    // No reason is collected here because cairo passes on only a status; settle asks the file for
    // it afterwards.
    auto* file = static_cast<corvane::dravon::FileReplacement*>(closure);
    return file->write(data, length, nullptr) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// Puts the drawing in the file's place, or says why it is not there (the file's own reason first).
bool settle(cairo_status_t status, corvane::dravon::FileReplacement& file, const char* filename, GError** error) {
    if (status == CAIRO_STATUS_SUCCESS) return file.commit(error);
    // The empty write adds no bytes. It fails when an earlier write to the file had failed, and
    // then fills in that reason; otherwise the fault was cairo's and its status text is reported
    // with the file name.
    if (!file.write("", 0, error)) return false;
    g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_FAILED, "%s: %s", filename, cairo_status_to_string(status));
    return false;
}

// Consumes both the context and the surface, so callers must not touch them afterwards. The file
// must still be alive here, because finishing the surface pushes the remaining output through
// write_to.
bool finish(cairo_t* cr, cairo_surface_t* surface, corvane::dravon::FileReplacement& file, const char* filename,
            GError** error) {
    // The context's status has to be read before it is destroyed; the surface's is read only after
    // finishing, when errors of the last writes are known.
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    return settle(status, file, filename, error);
}

constexpr int kPngSide = corvane::model::kPngMaxSide;
// A megapixel counts as 1,048,576 pixels here, not as a million.
constexpr double kPngPixels = double(corvane::model::kPngMaxMegapixels) * (1 << 20);

// The drawing of a PNG export at full size (the document rectangle with a 10-pixel margin),
// recorded as cairo commands on the main thread; painting it into pixels and writing the file
// need nothing of GTK and may run on a worker thread.
struct PngDrawing {
    corvane::model::PngSize size;
    bool transparent = true;
    // Owned by this struct. A copy would destroy the surface twice, so hand the drawing on by
    // unique_ptr or by reference.
    cairo_surface_t* recording = nullptr;
    ~PngDrawing() {
        if (recording) cairo_surface_destroy(recording);
    }
};

std::unique_ptr<PngDrawing> record_png(CorvaneInterfaceModelExport* self, bool transparent) {
    auto drawing = std::make_unique<PngDrawing>();
    drawing->size = corvane::model::png_size(self);
    drawing->transparent = transparent;
    const Rect r = document(self);
    const int W = drawing->size.full_width, H = drawing->size.full_height;
    cairo_rectangle_t extents{0, 0, double(W), double(H)};
    drawing->recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    cairo_t* cr = cairo_create(drawing->recording);
    // Painted before the translation, so it covers the whole picture from 0,0 including the
    // margin.
    if (!transparent) render_background(self, cr, 0, 0, W, H);
    // Brings the document's top left corner to 10,10: with r.x = -40 the shift is 50, and -40
    // lands on 10.
    cairo_translate(cr, 10 - r.x, 10 - r.y);
    draw_nodes(self, cr);
    cairo_destroy(cr);
    return drawing;
}

// Paints the recorded drawing at the picture's size and writes it as PNG in the file's place.
bool write_png(const PngDrawing& drawing, const char* filename, GError** error) {
    cairo_status_t status = cairo_surface_status(drawing.recording);
    corvane::dravon::FileReplacement file;
    // Opened before any pixels are allocated, so an unusable path returns with nothing to free.
    if (!file.open(filename, error)) return false;
    // Without transparency the alpha channel is dropped, since record_png has already laid a
    // background under the nodes.
    cairo_surface_t* surface = cairo_image_surface_create(drawing.transparent ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
                                                          drawing.size.width, drawing.size.height);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    if (status == CAIRO_STATUS_SUCCESS) {
        cairo_t* cr = cairo_create(surface);
        // The scale must be set before the source: cairo fixes a source to the coordinates in
        // force when it is set, so the other order would paint the recording at full size and cut
        // it off.
        cairo_scale(cr, drawing.size.scale, drawing.size.scale);
        cairo_set_source_surface(cr, drawing.recording, 0, 0);
        cairo_paint(cr);
        status = cairo_status(cr);
        cairo_destroy(cr);
    }
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_write_to_png_stream(surface, write_to, &file);
    cairo_surface_destroy(surface);
    return settle(status, file, filename, error);
}

void draw_page(GtkPrintOperation*, GtkPrintContext* context, int, gpointer data) {
    auto* self = CORVANE_INTERFACE_MODEL_EXPORT(data);
    cairo_t* cr = gtk_print_context_get_cairo_context(context);
    const double W = gtk_print_context_get_width(context), H = gtk_print_context_get_height(context);
    const double mx = gtk_print_context_get_dpi_x(context) * 0.5, my = gtk_print_context_get_dpi_y(context) * 0.5;
    const Rect r = document(self);
    // An empty diagram prints an empty page; the return also avoids dividing by zero below.
    if (r.w <= 0 || r.h <= 0) return;
    const double s = std::min((W - 2 * mx) / r.w, (H - 2 * my) / r.h);
    cairo_scale(cr, s, s);
    cairo_translate(cr, -r.x + mx, -r.y + my);
    draw_nodes(self, cr);
}

}  // namespace

static void dispose(GObject* object) {
    auto* self = CORVANE_INTERFACE_MODEL_EXPORT(object);
    // Also sets the field to NULL, so a second dispose run does not release the canvas twice.
    g_clear_object(&self->canvas);
    G_OBJECT_CLASS(corvane_interface_model_export_parent_class)->dispose(object);
}

static void corvane_interface_model_export_class_init(CorvaneInterfaceModelExportClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
}

static void corvane_interface_model_export_init(CorvaneInterfaceModelExport*) {}

CorvaneInterfaceModelExport* corvane_interface_model_export_new(CorvaneInterfaceModelCanvas* canvas) {
    g_return_val_if_fail(CORVANE_INTERFACE_MODEL_IS_CANVAS(canvas), nullptr);
    auto* self = CORVANE_INTERFACE_MODEL_EXPORT(g_object_new(CORVANE_INTERFACE_MODEL_TYPE_EXPORT, nullptr));
    self->canvas = CORVANE_INTERFACE_MODEL_CANVAS(g_object_ref(canvas));
    return self;
}

gboolean corvane_interface_model_export_to_pdf(CorvaneInterfaceModelExport* self, const gchar* filename, GError** error) {
    g_return_val_if_fail(CORVANE_INTERFACE_MODEL_IS_EXPORT(self), FALSE);
    g_return_val_if_fail(filename != NULL, FALSE);
    const Rect r = document(self);
    // A US Letter page, 36 points of margin on every side, turned to landscape when that holds the
    // diagram larger; the diagram is scaled to fill the area inside the margins and centred in it.
    constexpr double kLong = 792, kShort = 612, kMargin = 36;
    double page_w = kShort, page_h = kLong;
    if (r.w > 0 && r.h > 0) {
        const double portrait = std::min((kShort - 2 * kMargin) / r.w, (kLong - 2 * kMargin) / r.h);
        const double landscape = std::min((kLong - 2 * kMargin) / r.w, (kShort - 2 * kMargin) / r.h);
        // A diagram of 1000 by 500 fits portrait at min(540/1000, 720/500) = 0.54 and landscape at
        // min(720/1000, 540/500) = 0.72, so the page turns. A tie stays portrait.
        if (landscape > portrait) std::swap(page_w, page_h);
    }
    corvane::dravon::FileReplacement file;
    if (!file.open(filename, error)) return FALSE;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(write_to, &file, page_w, page_h);
    cairo_t* cr = cairo_create(surface);
    // An empty diagram has no extent to scale to: its page stays empty.
    if (r.w > 0 && r.h > 0) {
        const double area_w = page_w - 2 * kMargin, area_h = page_h - 2 * kMargin;
        const double s = std::min(area_w / r.w, area_h / r.h);
        // Cairo applies the latest transform first: points move to the origin, are scaled, then
        // centred. For 1000 by 500 on the turned page s is 0.72, the drawing is 720 by 360, and it
        // starts at 36,126.
        cairo_translate(cr, kMargin + (area_w - s * r.w) / 2, kMargin + (area_h - s * r.h) / 2);
        cairo_scale(cr, s, s);
        cairo_translate(cr, -r.x, -r.y);
        render_background(self, cr, r.x, r.y, r.w, r.h);
        draw_nodes(self, cr);
    }
    cairo_show_page(cr);
    return finish(cr, surface, file, filename, error);
}

gboolean corvane_interface_model_export_to_png(CorvaneInterfaceModelExport* self, const gchar* filename,
                                               gboolean transparent, GError** error) {
    g_return_val_if_fail(CORVANE_INTERFACE_MODEL_IS_EXPORT(self), FALSE);
    g_return_val_if_fail(filename != NULL, FALSE);
    // The temporary drawing lives until write_png returns, so the reference stays valid.
    return write_png(*record_png(self, transparent), filename, error);
}

corvane::model::PngSize corvane::model::png_size(CorvaneInterfaceModelExport* self) {
    const Rect r = document(self);
    PngSize size;
    // The 20 is the 10-pixel margin on both sides, with fractions cut: a width of 300.6 gives 320.
    // The lower bound of 1 keeps the divisions below defined.
    size.full_width = std::max(1, int(r.w + 20));
    size.full_height = std::max(1, int(r.h + 20));
    const double w = size.full_width, h = size.full_height;
    // Never enlarges. The pixel count falls with the square of the scale, hence the root: a
    // picture with four times the permitted pixels gets at most 0.5.
    size.scale = std::min({1.0, kPngSide / w, kPngSide / h, std::sqrt(kPngPixels / (w * h))});
    // Rounding down stays within the limits; a very long, thin diagram could reach 0 on its short
    // side, which the clamp lifts to 1.
    size.width = std::clamp(int(std::floor(w * size.scale)), 1, kPngSide);
    size.height = std::clamp(int(std::floor(h * size.scale)), 1, kPngSide);
    return size;
}

void corvane::model::export_png(CorvaneInterfaceModelExport* self, const char* filename, bool transparent, PngDone done) {
    g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_EXPORT(self));
    g_return_if_fail(filename != NULL);
    struct Job {
        std::unique_ptr<PngDrawing> drawing;
        std::string filename;
        PngDone done;
    };
    // Recording happens here, on the caller's thread, because it draws the canvas. The completion
    // callback below takes ownership of the job and frees it.
    auto* job = new Job{record_png(self, transparent), filename, std::move(done)};
    GTask* task = g_task_new(self, nullptr, [](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Job> job(static_cast<Job*>(data));
        corvane::Error error;
        g_task_propagate_boolean(G_TASK(result), error.out());
        // The error is owned by this callback, so done must copy what it wants to keep. An empty
        // done is allowed.
        if (job->done) job->done(error.get(), job->drawing->size);
    }, job);
    // Borrowed from the job, which is freed only in the completion callback, after the worker has
    // returned its result.
    const PngDrawing* drawing = job->drawing.get();
    const std::string name = job->filename;
    corvane::run_in_thread(task, [drawing, name](GTask* t, GCancellable*) {
        GError* failure = nullptr;
        if (write_png(*drawing, name.c_str(), &failure)) g_task_return_boolean(t, TRUE);
        else g_task_return_error(t, failure);
    });
    g_object_unref(task);
}

gboolean corvane_interface_model_export_to_svg(CorvaneInterfaceModelExport* self, const gchar* filename, GError** error) {
    g_return_val_if_fail(CORVANE_INTERFACE_MODEL_IS_EXPORT(self), FALSE);
    g_return_val_if_fail(filename != NULL, FALSE);
    const Rect r = document(self);
    corvane::dravon::FileReplacement file;
    if (!file.open(filename, error)) return FALSE;
    // One diagram unit becomes one SVG surface unit, with a margin of 10 around it and no
    // background painted. The fraction of the size is cut, which takes less than one unit off the
    // right and bottom margins.
    cairo_surface_t* surface = cairo_svg_surface_create_for_stream(write_to, &file, int(r.w + 20), int(r.h + 20));
    // Has to come before the first drawing operation on the surface.
    cairo_svg_surface_restrict_to_version(surface, CAIRO_SVG_VERSION_1_1);
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, 10 - r.x, 10 - r.y);
    draw_nodes(self, cr);
    cairo_show_page(cr);
    return finish(cr, surface, file, filename, error);
}

void corvane_interface_model_export_to_printer(CorvaneInterfaceModelExport* self, GtkWindow* window) {
    g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_EXPORT(self));
    auto operation = corvane::adopt(gtk_print_operation_new());
    auto settings = corvane::adopt(gtk_print_settings_new());
    gtk_print_operation_set_print_settings(operation.get(), settings.get());
    gtk_print_operation_set_n_pages(operation.get(), 1);
    gtk_print_operation_set_unit(operation.get(), GTK_UNIT_MM);
    // The handler gets a plain pointer without a reference; that holds because the run below
    // normally returns only after the page has been rendered.
    g_signal_connect(operation.get(), "draw-page", G_CALLBACK(draw_page), self);
    GError* error = nullptr;
    const auto result =
        gtk_print_operation_run(operation.get(), GTK_PRINT_OPERATION_ACTION_PRINT_DIALOG, window, &error);
    if (result == GTK_PRINT_OPERATION_RESULT_APPLY) {
        // The settings of the run are read and then dropped: nothing is stored.
        auto used = corvane::retain(gtk_print_operation_get_print_settings(operation.get()));
    }
    g_clear_error(&error);
}
