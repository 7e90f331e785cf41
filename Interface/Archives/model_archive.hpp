#pragma once

#include <gtk/gtk.h>

#include "Interface/Archives/archive_base.hpp"
#include "Interface/Objects/Model/diagram.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ARCHIVES_TYPE_MODEL_ARCHIVE (corvane_interface_archives_model_archive_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceArchivesModelArchive, corvane_interface_archives_model_archive,
                     CORVANE_INTERFACE_ARCHIVES, MODEL_ARCHIVE, CorvaneInterfaceArchivesArchiveBase)

// A model file (".cvn"): a ZIP whose top level holds the content document "content.json", kept
// unpacked in the work folder with the (empty) folders "Images" and "Thumbnails" while it is open.
// The diagram is not owned.
CorvaneInterfaceArchivesModelArchive* corvane_interface_archives_model_archive_new(CorvaneInterfaceModelDiagram* diagram,
                                                                                  GFile* file);
// Extracts the file and appends the nodes of its content document to the diagram; on an error
// nothing is added.
gboolean corvane_interface_archives_model_archive_load(CorvaneInterfaceArchivesModelArchive* self, GError** error);
// Writes the content document of the diagram and packs the work folder into the file.
gboolean corvane_interface_archives_model_archive_save(CorvaneInterfaceArchivesModelArchive* self, GError** error);
// Deletes the work folder (as clean).
gboolean corvane_interface_archives_model_archive_close(CorvaneInterfaceArchivesModelArchive* self, GError** error);
// Appends the file-dialog filters of model files ("Corvane model files", "All files") to a
// GListStore of GtkFileFilter.
void corvane_interface_archives_model_archive_add_filters(GListStore* filters);

GFile* corvane_interface_archives_model_archive_get_images_folder(CorvaneInterfaceArchivesModelArchive* self);
GFile* corvane_interface_archives_model_archive_get_thumbnails_folder(CorvaneInterfaceArchivesModelArchive* self);
CorvaneInterfaceModelDiagram* corvane_interface_archives_model_archive_get_diagram(CorvaneInterfaceArchivesModelArchive* self);
// The model file's folder, "/" and its name. A new string.
gchar* corvane_interface_archives_model_archive_get_path(CorvaneInterfaceArchivesModelArchive* self);

G_END_DECLS

#ifdef __cplusplus
namespace corvane::archives {
// Extracts the file and reads its content document into `into` (nodes initialised on the
// diagram's canvas), all or nothing; the diagram's own list is not touched.
bool load_into(CorvaneInterfaceArchivesModelArchive* self, GeeArrayList* into, GError** error);
// load_into in three steps, so that the extraction between them (extract, on a worker thread) is
// off the main thread: begin_load checks the archive and clears the work folder's old document,
// finish_load reads the extracted document (main thread: the nodes are made on the canvas).
bool begin_load(CorvaneInterfaceArchivesModelArchive* self, GError** error);
bool finish_load(CorvaneInterfaceArchivesModelArchive* self, GeeArrayList* into, GError** error);
}  // namespace corvane::archives
#endif
