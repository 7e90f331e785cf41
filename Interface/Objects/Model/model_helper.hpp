#pragma once

#include <gtk/gtk.h>
#include <adwaita.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_MODEL_TYPE_MODEL_HELPER (corvane_interface_model_model_helper_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceModelModelHelper, corvane_interface_model_model_helper, CORVANE_INTERFACE_MODEL,
                     MODEL_HELPER, GObject)

// The designer's shared drawing and label helpers; all static.

// Source colour of `ctx` = the colour with its alpha multiplied by *factor, or its own alpha when
// `factor` is NULL.
void corvane_interface_model_model_helper_set_color(cairo_t* ctx, const GdkRGBA* color, const gdouble* factor);
// Pixel height of the layout's first line (logical extents), or the layout's height when it has no line.
gdouble corvane_interface_model_model_helper_get_line_height(PangoLayout* layout);
// Translated labels of an arrow kind and of a notation row; "" outside their tables. New strings.
gchar* corvane_interface_model_model_helper_enum_line_edge_style(AdwEnumListItem* item);
gchar* corvane_interface_model_model_helper_enum_notation_type(AdwEnumListItem* item);

typedef struct _CorvaneInterfaceModelDiagram CorvaneInterfaceModelDiagram;

// The model file dialogs, shown modally over the diagram's window; each returns at once and acts
// when a file is chosen. Open and save start in the "Models" folder of the current workspace's
// connection profile; a saved name gets ".cvn" unless it ends in exactly that. The export dialog
// starts in the user's Documents folder. A dialog that fails is logged and shown as "Failed to
// open the file: %s" (open) or "Failed to save the file: %s" (save, export); dismissing it does
// nothing.
void corvane_interface_model_model_helper_load_model_from_file(CorvaneInterfaceModelDiagram* diagram);
void corvane_interface_model_model_helper_save_model_to_file(CorvaneInterfaceModelDiagram* diagram);
void corvane_interface_model_model_helper_export_model_to_file(CorvaneInterfaceModelDiagram* diagram);

G_END_DECLS

#ifdef __cplusplus
#include <functional>
#include <string>
namespace corvane::model {
// How a model file dialog ended: the chosen file was read or written, reading or writing it (or
// the dialog itself) failed (the failure has been shown), or the user dismissed the dialog.
enum class DialogOutcome { Done, Failed, Cancelled };
using DialogDone = std::function<void(DialogOutcome, const GError*)>;
// The open and save dialogs as above, telling `done` how they ended once the file was read or
// written. A failure to read or write is shown as "Failed to load model: %s" / "Failed to save
// model: %s".
void open_model_dialog(CorvaneInterfaceModelDiagram* diagram, DialogDone done);
void save_model_dialog(CorvaneInterfaceModelDiagram* diagram, DialogDone done);
// The path a model is saved under: `chosen`, with ".cvn" appended unless it already ends in it
// (case-sensitive).
std::string model_file_path(const char* chosen);
// The "Models" folder of the current workspace's connection profile under the documents folder,
// or "" when there is no connection.
std::string models_folder();
}  // namespace corvane::model
#endif
