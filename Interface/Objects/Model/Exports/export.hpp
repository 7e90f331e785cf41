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
// The document rectangle with a 10-pixel margin; `transparent` leaves the background out.
gboolean corvane_interface_model_export_to_png(CorvaneInterfaceModelExport* self, const gchar* filename,
                                               gboolean transparent, GError** error);
// SVG 1.1 of the document rectangle with a 10-point margin.
gboolean corvane_interface_model_export_to_svg(CorvaneInterfaceModelExport* self, const gchar* filename, GError** error);
// One page through the print dialog, transient for `window`.
void corvane_interface_model_export_to_printer(CorvaneInterfaceModelExport* self, GtkWindow* window);

G_END_DECLS
