#pragma once

#include <gtk/gtk.h>
#include <gee.h>

#include "Brennic/Meta/meta_database.hpp"
#include "Interface/Objects/Model/canvas.hpp"

G_BEGIN_DECLS

typedef struct _CorvaneInterfaceArchivesModelArchive CorvaneInterfaceArchivesModelArchive;

#define CORVANE_INTERFACE_MODEL_TYPE_DIAGRAM (corvane_interface_model_diagram_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceModelDiagram, corvane_interface_model_diagram, CORVANE_INTERFACE_MODEL, DIAGRAM,
                     GtkBox)

// One data-model diagram as a widget: the node list, the canvas that draws and edits it in a
// scrolled window, a meta-data set of its tables and views (schema "default"), the model file it
// was loaded from or saved to, and the node and canvas menus.
//
// Signals: "changed" (a node was created by the canvas, an import finished), "node-changed"
// (Node or NULL: a press without Ctrl landed on another node than the last one reported),
// "file-changed" (path: a save or a load succeeded). Property "loading" (read-only): a model file
// is being read (see load_from_file). Property "importing" (read-only): tables and views are being
// imported (see import_from_model).
CorvaneInterfaceModelDiagram* corvane_interface_model_diagram_new(void);

CorvaneBrennicMetaModelMetaDatabase* corvane_interface_model_diagram_get_dataset(CorvaneInterfaceModelDiagram* self);
CorvaneInterfaceModelCanvas* corvane_interface_model_diagram_get_canvas(CorvaneInterfaceModelDiagram* self);
GeeArrayList* corvane_interface_model_diagram_get_nodes(CorvaneInterfaceModelDiagram* self);
// The model file of the last save or load that got past closing the previous one, or NULL.
CorvaneInterfaceArchivesModelArchive* corvane_interface_model_diagram_get_archive(CorvaneInterfaceModelDiagram* self);
const gchar* corvane_interface_model_diagram_get_filename(CorvaneInterfaceModelDiagram* self);
void corvane_interface_model_diagram_set_filename(CorvaneInterfaceModelDiagram* self, const gchar* value);

// Deletes the focused nodes.
void corvane_interface_model_diagram_delete_node_focused(CorvaneInterfaceModelDiagram* self);
// Adds the tables and views of every schema of `database` as entities, on a grid from the next free
// slot where no foreign-key or view line between two of them runs under a third (see first_layout.hpp).
// It returns at once: the entities are made on the main loop a few at a time and their layout is
// searched on a worker thread, while the page says how far it got; they land on the diagram
// together, the "importing" property goes back to FALSE and "changed" is emitted. A load that
// replaces the diagram, or its closing, stops the import (nothing lands).
void corvane_interface_model_diagram_import_from_model(CorvaneInterfaceModelDiagram* self,
                                                       CorvaneBrennicMetaModelMetaDatabase* database);
// Saves the diagram as a model file; a failure is shown as "Failed to save model: %s" and leaves
// the diagram without a model file.
void corvane_interface_model_diagram_save_to_file(CorvaneInterfaceModelDiagram* self, const gchar* path);
// Replaces the diagram by a model file, read off the main thread (see diagram_load); it returns at
// once. A failure is shown as "Failed to load model: %s" and leaves the diagram, its dataset and its
// archive as they were, and nothing on disk (no empty file, no work folder).
void corvane_interface_model_diagram_load_from_file(CorvaneInterfaceModelDiagram* self, const gchar* path);
// Closes the model file (deletes its work folder) and stops a load under way (its work folder goes
// when its worker ends); "Failed to close model: %s" on failure.
void corvane_interface_model_diagram_close(CorvaneInterfaceModelDiagram* self);
// Exports the picture as SVG, PNG (transparent) or PDF by the path's suffix (any case); any other
// suffix writes nothing. A file that cannot be written is shown as "Failed to save the file: %s".
void corvane_interface_model_diagram_export(CorvaneInterfaceModelDiagram* self, const gchar* path);

G_END_DECLS

#ifdef __cplusplus
#include <functional>

namespace corvane::model {
// The diagram's own press step (any button, canvas coordinates, modifiers of the event): reports
// the pressed node and opens the node or canvas menu on a secondary press. The diagram's click
// controller calls it; widget tests drive it the same way.
void diagram_press(CorvaneInterfaceModelDiagram* self, guint button, double x, double y, GdkModifierType state);
// The node the last reported press landed on (borrowed; NULL after a press on empty canvas, or
// before any press). It may have been deleted from the diagram since.
CorvaneInterfaceModelNode* diagram_selected_node(CorvaneInterfaceModelDiagram* self);
// The menu popover of the diagram (borrowed).
GtkPopoverMenu* diagram_popover(CorvaneInterfaceModelDiagram* self);
// save_to_file and load_from_file that report their failure to the caller instead of showing it.
// A failed save leaves the diagram without a model file (and no empty file of its own making); a
// failed load leaves the diagram as it was and nothing on disk.
bool diagram_save(CorvaneInterfaceModelDiagram* self, const char* path, GError** error);
// The load's end on the main thread: NULL once the diagram shows the file, else why not
// (G_IO_ERROR_CANCELLED when another load replaced it or the diagram was closed).
using LoadDone = std::function<void(const GError* error)>;
// Starts reading a model file: the archive is unpacked on a worker thread while the diagram shows
// that it is loading and its canvas takes no edits; the nodes are made on the main thread after.
// A load started while another runs replaces it. `done` is called once, on the main thread (at
// once for a file refused before anything is read).
void diagram_load(CorvaneInterfaceModelDiagram* self, const char* path, LoadDone done);
// Reads the tables and views to import on a worker thread (a new data set, or NULL with the error);
// `cancellable` is cancelled when the import is stopped.
using DatasetRead = std::function<CorvaneBrennicMetaModelMetaDatabase*(GCancellable* cancellable, GError** error)>;
// The import's end on the main thread: NULL once the entities landed, else why not
// (G_IO_ERROR_CANCELLED when a load replaced the diagram or it was closed).
using ImportDone = std::function<void(const GError* error)>;
// import_from_model with the data set read first by `read`, off the main thread. `done` is called
// once, on the main thread.
void diagram_import(CorvaneInterfaceModelDiagram* self, DatasetRead read, ImportDone done);
// Whether an import is under way.
bool diagram_importing(CorvaneInterfaceModelDiagram* self);
// Whether a load is under way, and the file it reads ("" when none).
bool diagram_loading(CorvaneInterfaceModelDiagram* self);
// Whether a PNG export is being written (export: a PNG is painted and written off the main
// thread, the page saying so; its failure, or that the picture had to be scaled to fit, is shown).
bool diagram_exporting(CorvaneInterfaceModelDiagram* self);
const char* diagram_loading_path(CorvaneInterfaceModelDiagram* self);
}  // namespace corvane::model
#endif
