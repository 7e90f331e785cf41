#pragma once

#include <gtk/gtk.h>

#include "Interface/Objects/Model/canvas.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_MODEL_TYPE_EXPORT (corvane_interface_model_export_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceModelExport, corvane_interface_model_export, CORVANE_INTERFACE_MODEL, EXPORT,
                     GObject)

// Renders every node of a canvas, on a surface of its own, into a PDF, PNG or SVG file or onto
// printed pages. The picture covers the canvas's document rectangle. A file that cannot be
// written gives FALSE and the error; an empty diagram gives an empty page.
CorvaneInterfaceModelExport* corvane_interface_model_export_new(CorvaneInterfaceModelCanvas* canvas);
// One US Letter page: the drawing scaled to fit 540 x 720 points, 36 points from the left and top edges.
gboolean corvane_interface_model_export_to_pdf(CorvaneInterfaceModelExport* self, const gchar* filename, GError** error);
// The document rectangle with a 10-pixel margin; `transparent` leaves the background out. A
// diagram larger than a PNG picture can be (see corvane::model::png_size) is scaled to fit.
gboolean corvane_interface_model_export_to_png(CorvaneInterfaceModelExport* self, const gchar* filename,
                                               gboolean transparent, GError** error);
// SVG 1.1 of the document rectangle with a 10-point margin.
gboolean corvane_interface_model_export_to_svg(CorvaneInterfaceModelExport* self, const gchar* filename, GError** error);
// One page through the print dialog, transient for `window`.
void corvane_interface_model_export_to_printer(CorvaneInterfaceModelExport* self, GtkWindow* window);

G_END_DECLS

#ifdef __cplusplus
#include <functional>

namespace corvane::model {
// The largest PNG picture written: cairo makes no image wider or taller than 32,767 pixels, and a
// picture of more than 64 Mi pixels (256 MiB in memory) is no picture anyone views whole.
constexpr int kPngMaxSide = 32767;
constexpr int kPngMaxMegapixels = 64;
// The size of the PNG picture of a diagram: the document rectangle with its margin, at full size
// when a picture can be that large (32,767 pixels a side and 64 million pixels in all), else scaled
// down to fit those bounds.
struct PngSize {
    int width = 0, height = 0;            // the picture written
    int full_width = 0, full_height = 0;  // the diagram at full size
    double scale = 1;                     // the one to the other (1 when not scaled)
};
PngSize png_size(CorvaneInterfaceModelExport* self);
// to_png without holding the window: the drawing is recorded at once, then painted and written on
// a worker thread; `done` gets the failure (or NULL) and the size written, on the main thread.
using PngDone = std::function<void(const GError* error, const PngSize& size)>;
void export_png(CorvaneInterfaceModelExport* self, const char* filename, bool transparent, PngDone done);
}  // namespace corvane::model
#endif
