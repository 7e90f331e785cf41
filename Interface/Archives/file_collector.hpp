#pragma once

#include <gio/gio.h>

G_BEGIN_DECLS

// Reference counts of the files inside an archive's work folder, and the files to delete at the
// next save. Both are kept by base name. A reference-counted record (boxed type), not a GObject.
typedef struct _CorvaneInterfaceArchivesFileCollector CorvaneInterfaceArchivesFileCollector;

#define CORVANE_INTERFACE_ARCHIVES_TYPE_FILE_COLLECTOR (corvane_interface_archives_file_collector_get_type())
GType corvane_interface_archives_file_collector_get_type(void) G_GNUC_CONST;

// A collector for the work folder `folder` (a reference to it is kept).
CorvaneInterfaceArchivesFileCollector* corvane_interface_archives_file_collector_new(GFile* folder);
CorvaneInterfaceArchivesFileCollector* corvane_interface_archives_file_collector_ref(
    CorvaneInterfaceArchivesFileCollector* self);
void corvane_interface_archives_file_collector_unref(CorvaneInterfaceArchivesFileCollector* self);

// Counts one more reference to the file (and takes it off the deletion list).
void corvane_interface_archives_file_collector_ref_file(CorvaneInterfaceArchivesFileCollector* self, GFile* file);
// Counts one reference less; the last one marks the file for deletion. Unknown files are ignored.
void corvane_interface_archives_file_collector_unref_file(CorvaneInterfaceArchivesFileCollector* self, GFile* file);
// Marks a file of the work folder for deletion; a file elsewhere is left alone.
void corvane_interface_archives_file_collector_mark_for_deletion(CorvaneInterfaceArchivesFileCollector* self,
                                                                 GFile* file);
void corvane_interface_archives_file_collector_unmark_for_deletion(CorvaneInterfaceArchivesFileCollector* self,
                                                                   GFile* file);
gint corvane_interface_archives_file_collector_file_references(CorvaneInterfaceArchivesFileCollector* self,
                                                              GFile* file);
// Deletes every marked file (a failure is logged and the rest go on) and empties the list.
void corvane_interface_archives_file_collector_delete_files_marked_for_deletion(
    CorvaneInterfaceArchivesFileCollector* self);

G_DEFINE_AUTOPTR_CLEANUP_FUNC(CorvaneInterfaceArchivesFileCollector, corvane_interface_archives_file_collector_unref)

G_END_DECLS
