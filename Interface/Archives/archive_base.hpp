#pragma once

#include <gio/gio.h>

#include "Interface/Archives/file_collector.hpp"

G_BEGIN_DECLS

struct archive;

#define CORVANE_INTERFACE_ARCHIVES_TYPE_ARCHIVE_BASE (corvane_interface_archives_archive_base_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceArchivesArchiveBase, corvane_interface_archives_archive_base,
                         CORVANE_INTERFACE_ARCHIVES, ARCHIVE_BASE, GObject)

// A file that is an archive of a folder. While it is open, its contents live unpacked in a hidden
// work folder beside it, ".~lock.corvane." and the file's name; saving packs that folder into a
// new ZIP that replaces the file in one step, and cleaning deletes the folder. Two archives alive
// at once for the same file (two pages showing one model) get folders of their own: the second
// one's name ends in "-2", and so on. A file whose folder takes no new folder (read-only, or not
// the user's) gets its work folder in the temporary folder instead, ".~lock.corvane.", its name
// and six random characters: it can be read there, and only a save needs its folder writable.
//
// A save checks that the file is still the one this archive last read or wrote: when another
// page or program has written it since, the save is refused with G_IO_ERROR_WRONG_ETAG and the
// file stays as it is (see corvane::archives::take_file_as_it_is).
//
// Extraction writes only regular files and folders inside the work folder: names that are
// absolute or hold "..", entries that would pass through a symbolic link, and link or device
// entries are skipped; files get mode 0644, folders 0755, and no owner, ACL or flag is restored.
// Every archive format and compression libarchive reads is accepted. The file is opened without
// waiting (anything but a regular file is refused), and an extraction stops with an error past
// 10,000 entries, 64 MiB in one entry or 128 MiB in all, counting what entries declare and what
// is read of them, skipped entries included; names longer than 1,024 bytes (or with a part longer
// than 255) are skipped.
struct _CorvaneInterfaceArchivesArchiveBaseClass {
    GObjectClass parent_class;
    gboolean (*prepare)(CorvaneInterfaceArchivesArchiveBase* self, GError** error);
    gboolean (*is_opened)(CorvaneInterfaceArchivesArchiveBase* self);
    gboolean (*copy_file)(CorvaneInterfaceArchivesArchiveBase* self, GFile* old_file, GFile* new_file, GError** error);
    gpointer padding[4];
};

CorvaneInterfaceArchivesArchiveBase* corvane_interface_archives_archive_base_new(GFile* file);
CorvaneInterfaceArchivesArchiveBase* corvane_interface_archives_archive_base_construct(GType object_type, GFile* file);

// Creates the file's folder, the work folder and an empty file when they are missing. A work
// folder that is a symbolic link is refused.
gboolean corvane_interface_archives_archive_base_prepare(CorvaneInterfaceArchivesArchiveBase* self, GError** error);
// Whether the work folder exists.
gboolean corvane_interface_archives_archive_base_is_opened(CorvaneInterfaceArchivesArchiveBase* self);
// Copies a file with GIO and counts a reference to the copy.
gboolean corvane_interface_archives_archive_base_copy_file(CorvaneInterfaceArchivesArchiveBase* self, GFile* old_file,
                                                          GFile* new_file, GError** error);
// Extracts the file into the work folder (see above).
gboolean corvane_interface_archives_archive_base_open_archive(CorvaneInterfaceArchivesArchiveBase* self,
                                                             GError** error);
// Deletes the files marked for deletion and packs the work folder into the file: a ZIP written
// beside it as ".tmp", then renamed over it. On failure the file is left as it was.
gboolean corvane_interface_archives_archive_base_save_archive(CorvaneInterfaceArchivesArchiveBase* self,
                                                             GError** error);
// Deletes the work folder and everything in it; symbolic links inside are removed, never followed.
// Nothing happens when the folder is gone or its name is not a work folder's.
gboolean corvane_interface_archives_archive_base_clean(CorvaneInterfaceArchivesArchiveBase* self, GError** error);
// Deletes what `folder` holds (not the folder itself), without following symbolic links.
gboolean corvane_interface_archives_archive_base_delete_recursive(CorvaneInterfaceArchivesArchiveBase* self,
                                                                 GFile* folder, GError** error);
// Adds the regular files below `folder` to the libarchive writer `writer`, named by their paths
// relative to `initial_folder`; symbolic links are not followed.
gboolean corvane_interface_archives_archive_base_add_to_archive_recursive(GFile* initial_folder, GFile* folder,
                                                                         struct archive* writer, GError** error);

GFile* corvane_interface_archives_archive_base_get_opened_file(CorvaneInterfaceArchivesArchiveBase* self);
GFile* corvane_interface_archives_archive_base_get_unarchived_location(CorvaneInterfaceArchivesArchiveBase* self);
CorvaneInterfaceArchivesFileCollector* corvane_interface_archives_archive_base_get_file_collector(
    CorvaneInterfaceArchivesArchiveBase* self);

G_END_DECLS

#ifdef __cplusplus
namespace corvane::archives {
// The largest entry a model file may hold; its content document is written no larger.
constexpr long long kMaxEntryBytes = 64LL << 20;
// Whether the file is still the one this archive last read or wrote (or it never read one, or
// the file is gone): false with G_IO_ERROR_WRONG_ETAG when it was written since.
bool unchanged_on_disk(CorvaneInterfaceArchivesArchiveBase* self, GError** error);
// The next save writes over the file as it is now, whatever wrote it since it was read.
void take_file_as_it_is(CorvaneInterfaceArchivesArchiveBase* self);
// Opens a model file for reading without waiting on it (a FIFO or a device in its place is
// refused at once, as is anything else that is no regular file). With `fd` the open descriptor is
// handed over (close-on-exec, blocking again); without, it is closed. False with the error.
bool open_model_file(GFile* file, int* fd, GError** error);
// open_archive for a worker thread: touches nothing but the archive's files, and stops with
// G_IO_ERROR_CANCELLED between two blocks once `cancellable` is cancelled.
bool extract(CorvaneInterfaceArchivesArchiveBase* self, GCancellable* cancellable, GError** error);
}  // namespace corvane::archives
#endif
