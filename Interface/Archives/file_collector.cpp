/*
 * Counts how many users each file of a work folder has and remembers which files are to go until
 * they are deleted together. Dropping the last reference puts a file on the deletion list and
 * taking a new one removes it again, so a file can fall out of use and return without the disk
 * being touched. The maps have no lock; only the record's own reference count is atomic.
 */
#include "Interface/Archives/file_collector.hpp"

#include <map>
#include <string>

#include "Common/ref.hpp"
#include "Interface/Helpers/main_log.hpp"

using corvane::CString;
using corvane::Ref;
using corvane::ui::LogLevel;
using corvane::ui::main_log;

// Both maps use the base name as key, so files of the same name in two subfolders share one count
// and one mark. A count that falls to 0 stays in its map and reads the same as an absent one.
struct _CorvaneInterfaceArchivesFileCollector {
    gint ref_count = 1;
    Ref<GFile> folder;
    std::map<std::string, Ref<GFile>> marked;
    std::map<std::string, int> counts;
};

G_DEFINE_BOXED_TYPE(CorvaneInterfaceArchivesFileCollector, corvane_interface_archives_file_collector,
                    corvane_interface_archives_file_collector_ref, corvane_interface_archives_file_collector_unref)

namespace {
std::string base_name(GFile* file) {
    CString name(g_file_get_basename(file));
    return corvane::str_or(name.get());
}
}  // namespace

// The count starts at 1, so the caller owns the new record and gives it back with unref.
CorvaneInterfaceArchivesFileCollector* corvane_interface_archives_file_collector_new(GFile* folder) {
    g_return_val_if_fail(G_IS_FILE(folder), nullptr);
    auto* self = new CorvaneInterfaceArchivesFileCollector();
    self->folder = corvane::retain(folder);
    return self;
}

CorvaneInterfaceArchivesFileCollector* corvane_interface_archives_file_collector_ref(
    CorvaneInterfaceArchivesFileCollector* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_atomic_int_inc(&self->ref_count);
    return self;
}

void corvane_interface_archives_file_collector_unref(CorvaneInterfaceArchivesFileCollector* self) {
    g_return_if_fail(self != NULL);
    if (g_atomic_int_dec_and_test(&self->ref_count)) delete self;
}

// A new name starts at 0 and becomes 1. Two refs give 2, an unref gives 1, the next gives 0 and a
// mark; another ref then lifts the mark and gives 1.
void corvane_interface_archives_file_collector_ref_file(CorvaneInterfaceArchivesFileCollector* self, GFile* file) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(G_IS_FILE(file));
    const std::string name = base_name(file);
    if (self->marked.count(name)) corvane_interface_archives_file_collector_unmark_for_deletion(self, file);
    const int count = ++self->counts[name];
    main_log(LogLevel::Info, "File ref %d %s", count, name.c_str());
}

void corvane_interface_archives_file_collector_unref_file(CorvaneInterfaceArchivesFileCollector* self, GFile* file) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(G_IS_FILE(file));
    const std::string name = base_name(file);
    auto it = self->counts.find(name);
    // A surplus unref ends here, so a count never goes below 0.
    if (it == self->counts.end() || it->second <= 0) return;
    const int n = it->second;
    it->second = n - 1;
    if (n == 1) corvane_interface_archives_file_collector_mark_for_deletion(self, file);
    main_log(LogLevel::Info, "File unref %d %s", n - 1, name.c_str());
}

void corvane_interface_archives_file_collector_mark_for_deletion(CorvaneInterfaceArchivesFileCollector* self,
                                                                 GFile* file) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(G_IS_FILE(file));
    // Only files below the work folder: a path that merely starts with the folder's text (a
    // sibling "work2" of "work") is not inside it.
    if (!g_file_has_prefix(file, self->folder.get())) return;
    const std::string name = base_name(file);
    // The mark is set whatever the count is, and replaces a path already kept under the same name.
    self->marked[name] = corvane::retain(file);
    main_log(LogLevel::Info, "Marked for deletion: %s", name.c_str());
}

void corvane_interface_archives_file_collector_unmark_for_deletion(CorvaneInterfaceArchivesFileCollector* self,
                                                                   GFile* file) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(G_IS_FILE(file));
    const std::string name = base_name(file);
    self->marked.erase(name);
    main_log(LogLevel::Info, "unmarked for deletion: %s", name.c_str());
}

gint corvane_interface_archives_file_collector_file_references(CorvaneInterfaceArchivesFileCollector* self,
                                                              GFile* file) {
    g_return_val_if_fail(self != NULL, 0);
    g_return_val_if_fail(G_IS_FILE(file), 0);
    auto it = self->counts.find(base_name(file));
    return it == self->counts.end() ? 0 : it->second;
}

void corvane_interface_archives_file_collector_delete_files_marked_for_deletion(
    CorvaneInterfaceArchivesFileCollector* self) {
    g_return_if_fail(self != NULL);
    // The counts are not consulted here. A file that cannot be deleted leaves the list with the
    // others, so it is not tried again unless it is marked anew.
    for (auto& [name, file] : self->marked) {
        corvane::Error error;
        if (!g_file_delete(file.get(), nullptr, error.out()))
            main_log(LogLevel::Warning, "File could not be deleted %s", error->message);
    }
    self->marked.clear();
}
