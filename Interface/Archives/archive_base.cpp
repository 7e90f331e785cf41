#include "Interface/Archives/archive_base.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <glib/gi18n-lib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Helpers/main_log.hpp"
#include "Providers/Contracts/profile_file.hpp"

using corvane::CString;
using corvane::Ref;
using corvane::ui::LogLevel;
using corvane::ui::main_log;

namespace {
constexpr const char* kWorkPrefix = ".~lock.corvane.";

// What one extraction may write: a model holds one content document (its pictures inside it) and
// nothing else this program writes, so these leave a wide margin over the largest model while a
// hostile file that unpacks to gigabytes, or a damaged one with a huge entry, is refused early.
constexpr la_int64_t kMaxEntrySize = corvane::archives::kMaxEntryBytes;
constexpr la_int64_t kMaxTotalSize = la_int64_t(2) * corvane::archives::kMaxEntryBytes;
constexpr int kMaxEntries = 10000;
// The longest entry name taken, and the longest name of one of its parts.
constexpr size_t kMaxEntryName = 1024;
constexpr size_t kMaxNamePart = 255;

// The work folders of the archives alive in this process: two archives of one model file (two
// pages showing it) each get a folder of their own, so that closing one never takes the other's.
std::mutex in_use_lock;
std::set<std::string> in_use;
}

enum { PROP_0, PROP_OPENED_FILE, PROP_UNARCHIVED_LOCATION, PROP_FILE_COLLECTOR, N_PROPS };
static GParamSpec* props[N_PROPS];

// What identifies the content of a file on disk: a file replaced (by this program's saves or
// another's) gets a new inode, one written in place a new time or size.
struct Stamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    struct timespec mtime {};
    explicit Stamp(const struct stat& st) : dev(st.st_dev), ino(st.st_ino), size(st.st_size), mtime(st.st_mtim) {}
    Stamp() = default;
    bool operator==(const Stamp& o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

struct CorvaneInterfaceArchivesArchiveBasePrivate {
    Ref<GFile> opened_file;
    Ref<GFile> location;
    CorvaneInterfaceArchivesFileCollector* collector = nullptr;
    std::string claimed;  // the work folder's path while this archive holds it (in_use)
    // The model file as this archive last read or wrote it; a save over a file that is no longer
    // that one is refused (G_IO_ERROR_WRONG_ETAG) until the caller takes the file as it is.
    bool stamped = false;
    Stamp stamp;
    ~CorvaneInterfaceArchivesArchiveBasePrivate() {
        if (collector) corvane_interface_archives_file_collector_unref(collector);
    }
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceArchivesArchiveBase, corvane_interface_archives_archive_base, G_TYPE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceArchivesArchiveBase, corvane_interface_archives_archive_base)

#define CHECK_VAL(self, v) g_return_val_if_fail(CORVANE_INTERFACE_ARCHIVES_IS_ARCHIVE_BASE(self), v)
#define KLASS(self) CORVANE_INTERFACE_ARCHIVES_ARCHIVE_BASE_GET_CLASS(self)

namespace {

std::string path_of(GFile* file) {
    CString path(g_file_get_path(file));
    return corvane::str_or(path.get());
}

void set_errno_error(GError** error, int err, const char* what, const std::string& path) {
    g_set_error(error, G_FILE_ERROR, g_file_error_from_errno(err), "%s %s: %s", what, path.c_str(), g_strerror(err));
}

GFileType type_nofollow(GFile* file) {
    return g_file_query_file_type(file, G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr);
}

bool ensure_folder(GFile* folder, GError** error) {
    if (g_file_query_exists(folder, nullptr)) return true;
    return g_file_make_directory_with_parents(folder, nullptr, error);
}

// Whether an entry name stays below the folder it is joined to: relative, without "..".
bool safe_entry_name(const char* name) {
    if (!name || !*name || name[0] == '/') return false;
    corvane::StrV parts(g_strsplit(name, "/", -1));
    bool any = false;
    for (char** p = parts.get(); *p; p++) {
        if (g_strcmp0(*p, "..") == 0) return false;
        if (**p && g_strcmp0(*p, ".") != 0) any = true;
    }
    return any;
}

// Whether writing `name` below `base` would pass through (or replace) a symbolic link or a
// non-folder on the way.
bool blocked_path(const std::string& base, const char* name) {
    corvane::StrV parts(g_strsplit(name, "/", -1));
    std::string path = base;
    for (char** p = parts.get(); *p; p++) {
        if (!**p || g_strcmp0(*p, ".") == 0) continue;
        path += "/";
        path += *p;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) return false;  // the rest is new
        if (S_ISLNK(st.st_mode)) return true;
        if (*(p + 1) && !S_ISDIR(st.st_mode)) return true;
    }
    return false;
}

// Whether an entry name is short enough to be written and deleted by its path again.
bool name_fits(const char* name, size_t base_length) {
    const size_t length = std::strlen(name);
    if (length > kMaxEntryName || base_length + 1 + length >= PATH_MAX) return false;
    size_t part = 0;
    for (const char* c = name; *c; c++) {
        part = *c == '/' ? 0 : part + 1;
        if (part > kMaxNamePart) return false;
    }
    return true;
}

void set_failed(GError** error, const char* format, const std::string& file, const char* what) {
    g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_FAILED, format, file.c_str(), what);
}

void release_claim(CorvaneInterfaceArchivesArchiveBasePrivate* d) {
    if (d->claimed.empty()) return;
    std::lock_guard<std::mutex> hold(in_use_lock);
    in_use.erase(d->claimed);
    d->claimed.clear();
}

// Claims `path` for this archive unless another live archive holds it.
bool claim(CorvaneInterfaceArchivesArchiveBasePrivate* d, const std::string& path) {
    std::lock_guard<std::mutex> hold(in_use_lock);
    if (!in_use.insert(path).second) return d->claimed == path;
    d->claimed = path;
    return true;
}

}  // namespace

bool corvane::archives::open_model_file(GFile* file, int* fd_out, GError** error) {
    g_return_val_if_fail(G_IS_FILE(file), false);
    const std::string path = path_of(file);
    // Opened without waiting: a FIFO or a device in a model file's place opens at once and is
    // refused below, instead of holding the program until someone writes to it.
    const int fd = g_open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0);
    if (fd < 0) {
        const int err = errno;
        g_set_error(error, G_FILE_ERROR, g_file_error_from_errno(err), "Error opening %s: %s", path.c_str(),
                    g_strerror(err));
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_FAILED, "Error opening %s: %s", path.c_str(),
                    "it is not a regular file");
        return false;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (fd_out) *fd_out = fd;
    else close(fd);
    return true;
}

namespace {

// Whether a folder could not be made, or written, for want of the right or because its file system
// is read-only.
bool unwritable(const GError* error) {
    return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED) ||
           g_error_matches(error, G_IO_ERROR, G_IO_ERROR_READ_ONLY);
}

// A work folder of its own in the temporary folder, for a model file whose folder takes no new
// folder (read-only, or not the user's): named as a work folder beside it would be, made new
// (mode 0700) so that no one else's folder is ever taken.
bool private_work_folder(CorvaneInterfaceArchivesArchiveBasePrivate* d, GError** error) {
    CString base(g_file_get_basename(d->opened_file.get()));
    std::string name = corvane::str_or(base.get());
    if (name.size() > 100 || !g_utf8_validate(name.c_str(), -1, nullptr)) name = "model";
    const std::string pattern = std::string(kWorkPrefix) + name + "-XXXXXX";
    CString made(g_dir_make_tmp(pattern.c_str(), error));
    if (!made) return false;
    release_claim(d);
    d->location = corvane::adopt(g_file_new_for_path(made.get()));
    claim(d, made.get());
    if (d->collector) corvane_interface_archives_file_collector_unref(d->collector);
    d->collector = corvane_interface_archives_file_collector_new(d->location.get());
    return true;
}

}  // namespace

static gboolean real_prepare(CorvaneInterfaceArchivesArchiveBase* self, GError** error) {
    auto* d = priv(self);
    claim(d, path_of(d->location.get()));
    auto parent = corvane::adopt(g_file_get_parent(d->opened_file.get()));
    if (parent && !ensure_folder(parent.get(), error)) return FALSE;
    GFile* work = d->location.get();
    const GFileType type = type_nofollow(work);
    if (type == G_FILE_TYPE_SYMBOLIC_LINK || (type != G_FILE_TYPE_UNKNOWN && type != G_FILE_TYPE_DIRECTORY)) {
        g_set_error(error, G_IO_ERROR, G_IO_ERROR_NOT_DIRECTORY, "%s is not a folder", path_of(work).c_str());
        return FALSE;
    }
    // A model is read wherever the user can read it: when its folder takes no work folder (or the
    // one an earlier session left there can no longer be written), the work folder is made in the
    // temporary folder instead. Only a save then needs the model's folder writable.
    if (type == G_FILE_TYPE_UNKNOWN) {
        GError* failure = nullptr;
        if (!g_file_make_directory_with_parents(work, nullptr, &failure)) {
            if (!unwritable(failure)) {
                g_propagate_error(error, failure);
                return FALSE;
            }
            g_error_free(failure);
            if (!private_work_folder(d, error)) return FALSE;
        }
    } else if (access(path_of(work).c_str(), W_OK | X_OK) != 0 && (errno == EACCES || errno == EROFS)) {
        if (!private_work_folder(d, error)) return FALSE;
    }
    if (!g_file_query_exists(d->opened_file.get(), nullptr)) {
        auto stream = corvane::adopt(g_file_create(d->opened_file.get(), G_FILE_CREATE_NONE, nullptr, error));
        if (!stream) return FALSE;
        if (!g_output_stream_close(G_OUTPUT_STREAM(stream.get()), nullptr, error)) return FALSE;
    }
    return TRUE;
}

static gboolean real_is_opened(CorvaneInterfaceArchivesArchiveBase* self) {
    return g_file_query_exists(priv(self)->location.get(), nullptr);
}

static void copy_progress(goffset current, goffset total, gpointer) {
    std::printf("%lli bytes of %lli bytes copied.\n", static_cast<long long>(current), static_cast<long long>(total));
}

static gboolean real_copy_file(CorvaneInterfaceArchivesArchiveBase* self, GFile* old_file, GFile* new_file,
                               GError** error) {
    if (!g_file_copy(old_file, new_file, G_FILE_COPY_NONE, nullptr, copy_progress, nullptr, error)) return FALSE;
    corvane_interface_archives_file_collector_ref_file(priv(self)->collector, new_file);
    return TRUE;
}

static void get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    auto* d = priv(CORVANE_INTERFACE_ARCHIVES_ARCHIVE_BASE(object));
    switch (id) {
    case PROP_OPENED_FILE: g_value_set_object(value, d->opened_file.get()); break;
    case PROP_UNARCHIVED_LOCATION: g_value_set_object(value, d->location.get()); break;
    case PROP_FILE_COLLECTOR: g_value_set_boxed(value, d->collector); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

static void set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
    auto* d = priv(CORVANE_INTERFACE_ARCHIVES_ARCHIVE_BASE(object));
    switch (id) {
    case PROP_OPENED_FILE:
        if (auto* file = G_FILE(g_value_get_object(value))) d->opened_file = corvane::adopt(g_file_dup(file));
        break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

static void constructed(GObject* object) {
    G_OBJECT_CLASS(corvane_interface_archives_archive_base_parent_class)->constructed(object);
    auto* d = priv(CORVANE_INTERFACE_ARCHIVES_ARCHIVE_BASE(object));
    if (!d->opened_file) d->opened_file = corvane::adopt(g_file_new_for_path("untitled.cvn"));
    auto parent = corvane::adopt(g_file_get_parent(d->opened_file.get()));
    CString base(g_file_get_basename(d->opened_file.get()));
    const std::string name = std::string(kWorkPrefix) + corvane::str_or(base.get());
    // The first of ".~lock.corvane.<name>", "…-2", "…-3" … that no other live archive holds.
    for (int n = 1;; n++) {
        std::string candidate = n == 1 ? name : name + "-" + std::to_string(n);
        d->location =
            corvane::adopt(parent ? g_file_get_child(parent.get(), candidate.c_str()) : g_file_new_for_path(candidate.c_str()));
        if (claim(d, path_of(d->location.get()))) break;
    }
    d->collector = corvane_interface_archives_file_collector_new(d->location.get());
}

static void finalize(GObject* object) {
    release_claim(priv(CORVANE_INTERFACE_ARCHIVES_ARCHIVE_BASE(object)));
    corvane::priv_destroy(priv(CORVANE_INTERFACE_ARCHIVES_ARCHIVE_BASE(object)));
    G_OBJECT_CLASS(corvane_interface_archives_archive_base_parent_class)->finalize(object);
}

static void corvane_interface_archives_archive_base_class_init(CorvaneInterfaceArchivesArchiveBaseClass* klass) {
    auto* object_class = G_OBJECT_CLASS(klass);
    object_class->get_property = get_property;
    object_class->set_property = set_property;
    object_class->constructed = constructed;
    object_class->finalize = finalize;
    klass->prepare = real_prepare;
    klass->is_opened = real_is_opened;
    klass->copy_file = real_copy_file;
    props[PROP_OPENED_FILE] =
        g_param_spec_object("opened-file", nullptr, nullptr, G_TYPE_FILE,
                            GParamFlags(G_PARAM_READWRITE | G_PARAM_CONSTRUCT_ONLY | G_PARAM_STATIC_STRINGS));
    props[PROP_UNARCHIVED_LOCATION] = g_param_spec_object("unarchived-location", nullptr, nullptr, G_TYPE_FILE,
                                                          GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
    props[PROP_FILE_COLLECTOR] =
        g_param_spec_boxed("file-collector", nullptr, nullptr, CORVANE_INTERFACE_ARCHIVES_TYPE_FILE_COLLECTOR,
                           GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(object_class, N_PROPS, props);
}

static void corvane_interface_archives_archive_base_init(CorvaneInterfaceArchivesArchiveBase* self) {
    corvane::priv_construct(priv(self));
}

CorvaneInterfaceArchivesArchiveBase* corvane_interface_archives_archive_base_construct(GType object_type, GFile* file) {
    g_return_val_if_fail(G_IS_FILE(file), nullptr);
    return CORVANE_INTERFACE_ARCHIVES_ARCHIVE_BASE(g_object_new(object_type, "opened-file", file, nullptr));
}

CorvaneInterfaceArchivesArchiveBase* corvane_interface_archives_archive_base_new(GFile* file) {
    return corvane_interface_archives_archive_base_construct(CORVANE_INTERFACE_ARCHIVES_TYPE_ARCHIVE_BASE, file);
}

gboolean corvane_interface_archives_archive_base_prepare(CorvaneInterfaceArchivesArchiveBase* self, GError** error) {
    CHECK_VAL(self, FALSE);
    return KLASS(self)->prepare ? KLASS(self)->prepare(self, error) : TRUE;
}

gboolean corvane_interface_archives_archive_base_is_opened(CorvaneInterfaceArchivesArchiveBase* self) {
    CHECK_VAL(self, FALSE);
    return KLASS(self)->is_opened ? KLASS(self)->is_opened(self) : FALSE;
}

gboolean corvane_interface_archives_archive_base_copy_file(CorvaneInterfaceArchivesArchiveBase* self, GFile* old_file,
                                                          GFile* new_file, GError** error) {
    CHECK_VAL(self, FALSE);
    g_return_val_if_fail(G_IS_FILE(old_file) && G_IS_FILE(new_file), FALSE);
    return KLASS(self)->copy_file ? KLASS(self)->copy_file(self, old_file, new_file, error) : FALSE;
}

namespace {

// What one extraction has read so far, against the bounds of a model file.
struct Budget {
    const std::string& file;
    la_int64_t total = 0;

    bool too_big(la_int64_t entry_bytes) const {
        return entry_bytes > kMaxEntrySize || total > kMaxTotalSize;
    }
    // Refused, with the entry at hand named: too large itself (`entry_bytes` of it so far), or
    // the one that takes the whole past its bound.
    void refuse(GError** error, const char* name, la_int64_t entry_bytes) const {
        CString display(g_filename_display_basename(file.c_str()));
        CString most(g_format_size_full(guint64(entry_bytes > kMaxEntrySize ? kMaxEntrySize : kMaxTotalSize), G_FORMAT_SIZE_IEC_UNITS));
        if (entry_bytes > kMaxEntrySize)
            g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_FAILED,
                        _("%s holds an entry “%s” larger than %s, more than a model file holds: it was not opened"),
                        display.get(), corvane::str_or(name), most.get());
        else
            g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_FAILED,
                        _("%s unpacks to more than %s (at its entry “%s”), more than a model file holds: it was not opened"),
                        display.get(), most.get(), corvane::str_or(name));
    }
};

// Reads the data of the entry at hand, a block at a time, and hands each block to `writer` when
// there is one. Every byte read counts towards the bounds, written or not: the reader has to go
// through an entry it skips to reach the next one, and a compressed stream can make that as long
// as unpacking it. False with the error at the first bound passed, the first failed read or write,
// or once `cancellable` is cancelled.
bool pass_data(struct archive* reader, struct archive* writer, const std::string& target, Budget& budget,
               const char* name, GCancellable* cancellable, GError** error) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    la_int64_t read = 0;
    int rd;
    while ((rd = archive_read_data_block(reader, &block, &size, &offset)) == ARCHIVE_OK) {
        if (g_cancellable_set_error_if_cancelled(cancellable, error)) return false;
        read += la_int64_t(size);
        budget.total += la_int64_t(size);
        if (budget.too_big(read)) {
            budget.refuse(error, name, read);
            return false;
        }
        if (writer && archive_write_data_block(writer, block, size, offset) < ARCHIVE_WARN) {
            g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_FAILED, "Error writing %s: %s (%d)", target.c_str(),
                        corvane::str_or(archive_error_string(writer)), archive_errno(writer));
            return false;
        }
    }
    if (rd != ARCHIVE_EOF && rd < ARCHIVE_WARN) {
        g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_FAILED, "Error reading %s: %s (%d)", budget.file.c_str(),
                    corvane::str_or(archive_error_string(reader)), archive_errno(reader));
        return false;
    }
    return true;
}

}  // namespace

bool corvane::archives::extract(CorvaneInterfaceArchivesArchiveBase* self, GCancellable* cancellable, GError** error) {
    CHECK_VAL(self, false);
    auto* d = priv(self);
    const std::string file = path_of(d->opened_file.get());
    int fd = -1;
    if (!corvane::archives::open_model_file(d->opened_file.get(), &fd, error)) return false;
    // Entries are joined to the work folder's real path, so the secure-symlink check of the disk
    // writer only meets links inside the work folder, not in the folders above it.
    const std::string work = path_of(d->location.get());
    char* resolved = realpath(work.c_str(), nullptr);
    if (!resolved) {
        set_errno_error(error, errno, "Error opening", work);
        close(fd);
        return false;
    }
    const std::string base = resolved;
    free(resolved);
    struct stat opened {};
    const bool stamped = fstat(fd, &opened) == 0;

    struct archive* reader = archive_read_new();
    archive_read_support_format_all(reader);
    archive_read_support_filter_all(reader);
    struct archive* writer = archive_write_disk_new();
    archive_write_disk_set_options(writer, ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM |
                                               ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    bool ok = true;
    if (archive_read_open_fd(reader, fd, 10240) != ARCHIVE_OK) {
        g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_FAILED, "Error opening %s: %s (%d)", file.c_str(),
                    corvane::str_or(archive_error_string(reader)), archive_errno(reader));
        ok = false;
    } else {
        struct archive_entry* entry = nullptr;
        int r;
        int entries = 0;
        Budget budget{file};
        while (ok && ((r = archive_read_next_header(reader, &entry)) == ARCHIVE_OK || r == ARCHIVE_WARN)) {
            if (g_cancellable_set_error_if_cancelled(cancellable, error)) {
                ok = false;
                break;
            }
            if (++entries > kMaxEntries) {
                set_failed(error, "%s holds more than %s entries: it is no model file", file,
                           std::to_string(kMaxEntries).c_str());
                ok = false;
                break;
            }
            // The entry's own name (setting the path below replaces the text it points to).
            const std::string own_name = corvane::str_or(archive_entry_pathname(entry));
            const char* name = own_name.c_str();
            // A size the entry declares is checked before anything is read of it, whether it is
            // extracted or skipped; what it really holds is counted as it is read.
            if (archive_entry_size_is_set(entry) &&
                (archive_entry_size(entry) > kMaxEntrySize || budget.total + archive_entry_size(entry) > kMaxTotalSize)) {
                budget.refuse(error, name, archive_entry_size(entry));
                ok = false;
                break;
            }
            const auto type = archive_entry_filetype(entry);
            const bool plain = (type == AE_IFREG || type == AE_IFDIR) && !archive_entry_hardlink(entry) &&
                               !archive_entry_symlink(entry);
            if (!plain || !safe_entry_name(name) || !name_fits(name, base.size()) || blocked_path(base, name)) {
                main_log(LogLevel::Warning, "Skipped archive entry %.200s of %s", corvane::str_or(name), file.c_str());
                ok = pass_data(reader, nullptr, "", budget, name, cancellable, error);
                continue;
            }
            archive_entry_set_perm(entry, type == AE_IFDIR ? 0755 : 0644);
            const std::string target = base + "/" + name;
            archive_entry_set_pathname(entry, target.c_str());
            // An entry the disk writer refuses is skipped, its data read through like any other.
            const bool writable = archive_write_header(writer, entry) >= ARCHIVE_WARN;
            ok = pass_data(reader, writable ? writer : nullptr, target, budget, name, cancellable, error);
            if (writable) archive_write_finish_entry(writer);
        }
        if (ok && r != ARCHIVE_EOF) {
            g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_FAILED, "Error reading %s: %s (%d)", file.c_str(),
                        corvane::str_or(archive_error_string(reader)), archive_errno(reader));
            ok = false;
        }
    }
    archive_write_free(writer);
    archive_read_free(reader);
    close(fd);
    // What was read is the file as it was opened, whatever happens to its name meanwhile.
    if (ok && stamped) {
        d->stamp = Stamp(opened);
        d->stamped = true;
    }
    return ok;
}

bool corvane::archives::unchanged_on_disk(CorvaneInterfaceArchivesArchiveBase* self, GError** error) {
    CHECK_VAL(self, false);
    auto* d = priv(self);
    if (!d->stamped) return true;
    const std::string path = path_of(d->opened_file.get());
    struct stat now {};
    // A file gone since is written anew: nothing of anyone's is lost by that.
    if (stat(path.c_str(), &now) != 0) return true;
    if (Stamp(now) == d->stamp) return true;
    CString name(g_file_get_basename(d->opened_file.get()));
    g_set_error(error, G_IO_ERROR, G_IO_ERROR_WRONG_ETAG, _("“%s” was changed on disk since it was read"),
                corvane::str_or(name.get()));
    return false;
}

void corvane::archives::take_file_as_it_is(CorvaneInterfaceArchivesArchiveBase* self) {
    g_return_if_fail(CORVANE_INTERFACE_ARCHIVES_IS_ARCHIVE_BASE(self));
    priv(self)->stamped = false;
}

gboolean corvane_interface_archives_archive_base_open_archive(CorvaneInterfaceArchivesArchiveBase* self,
                                                             GError** error) {
    CHECK_VAL(self, FALSE);
    return corvane::archives::extract(self, nullptr, error);
}

gboolean corvane_interface_archives_archive_base_add_to_archive_recursive(GFile* initial_folder, GFile* folder,
                                                                         struct archive* writer, GError** error) {
    g_return_val_if_fail(G_IS_FILE(initial_folder) && G_IS_FILE(folder), FALSE);
    g_return_val_if_fail(writer != NULL, FALSE);
    auto children = corvane::adopt(g_file_enumerate_children(
        folder, "standard::name,standard::size,standard::content-type,standard::type",
        G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, error));
    if (!children) return FALSE;
    std::string buffer(64 * 1024, '\0');
    for (;;) {
        GFileInfo* info = nullptr;
        GFile* child = nullptr;
        if (!g_file_enumerator_iterate(children.get(), &info, &child, nullptr, error)) return FALSE;
        if (!info) break;
        const GFileType type = g_file_info_get_file_type(info);
        if (type == G_FILE_TYPE_DIRECTORY) {
            if (!corvane_interface_archives_archive_base_add_to_archive_recursive(initial_folder, child, writer, error))
                return FALSE;
            continue;
        }
        if (type != G_FILE_TYPE_REGULAR) continue;  // links and special files stay out
        // A new file that a writer left unfinished (a crash while content.json was written) does
        // not belong to the model.
        if (g_str_has_prefix(g_file_info_get_name(info), ".goutputstream-")) continue;
        auto stream = corvane::adopt(g_file_read(child, nullptr, error));
        if (!stream) return FALSE;
        CString relative(g_file_get_relative_path(initial_folder, child));
        const std::string child_path = path_of(child);
        struct archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, corvane::str_or(relative.get()));
        archive_entry_set_size(entry, g_file_info_get_size(info));
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        const int r = archive_write_header(writer, entry);
        archive_entry_free(entry);
        auto fail = [&]() {
            g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_FAILED, "Error writing '%s': %s (%d)", child_path.c_str(),
                        corvane::str_or(archive_error_string(writer)), archive_errno(writer));
            return FALSE;
        };
        if (r < ARCHIVE_WARN) return fail();
        for (;;) {
            const gssize n = g_input_stream_read(G_INPUT_STREAM(stream.get()), buffer.data(), buffer.size(), nullptr, error);
            if (n < 0) return FALSE;
            if (n == 0) break;
            if (archive_write_data(writer, buffer.data(), size_t(n)) < 0) return fail();
        }
    }
    return TRUE;
}

gboolean corvane_interface_archives_archive_base_save_archive(CorvaneInterfaceArchivesArchiveBase* self,
                                                             GError** error) {
    CHECK_VAL(self, FALSE);
    auto* d = priv(self);
    // Another page or program saved the file since this archive read it: writing now would drop
    // what it saved.
    if (!corvane::archives::unchanged_on_disk(self, error)) return FALSE;
    corvane_interface_archives_file_collector_delete_files_marked_for_deletion(d->collector);
    const std::string path = path_of(d->opened_file.get());
    // The new archive is made beside the model file and takes its place in one rename once it is
    // whole: the model file is never missing, and any failure leaves it as it was.
    corvane::dravon::FileReplacement file;
    if (!file.open(path.c_str(), error, 0644)) return FALSE;
    struct archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    gboolean ok = archive_write_open_fd(writer, file.fd()) == ARCHIVE_OK;
    if (!ok) {
        g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_FAILED, "Error writing %s (%d)",
                    corvane::str_or(archive_error_string(writer)), archive_errno(writer));
    } else {
        ok = corvane_interface_archives_archive_base_add_to_archive_recursive(d->location.get(), d->location.get(),
                                                                             writer, error);
        if (archive_write_close(writer) != ARCHIVE_OK && ok) {
            g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_FAILED, "Error writing %s (%d)",
                        corvane::str_or(archive_error_string(writer)), archive_errno(writer));
            ok = FALSE;
        }
    }
    archive_write_free(writer);
    if (!ok || !file.commit(error)) return FALSE;
    struct stat written {};
    d->stamped = stat(path.c_str(), &written) == 0;
    if (d->stamped) d->stamp = Stamp(written);
    return TRUE;
}

gboolean corvane_interface_archives_archive_base_delete_recursive(CorvaneInterfaceArchivesArchiveBase* self,
                                                                 GFile* folder, GError** error) {
    CHECK_VAL(self, FALSE);
    g_return_val_if_fail(G_IS_FILE(folder), FALSE);
    auto children = corvane::adopt(g_file_enumerate_children(folder, "standard::name,standard::type",
                                                             G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, error));
    if (!children) return FALSE;
    for (;;) {
        GFileInfo* info = nullptr;
        GFile* child = nullptr;
        if (!g_file_enumerator_iterate(children.get(), &info, &child, nullptr, error)) return FALSE;
        if (!info) break;
        // A link is deleted as a link; only real folders are entered.
        if (g_file_info_get_file_type(info) == G_FILE_TYPE_DIRECTORY &&
            !corvane_interface_archives_archive_base_delete_recursive(self, child, error))
            return FALSE;
        if (!g_file_delete(child, nullptr, error)) return FALSE;
    }
    return TRUE;
}

gboolean corvane_interface_archives_archive_base_clean(CorvaneInterfaceArchivesArchiveBase* self, GError** error) {
    CHECK_VAL(self, FALSE);
    GFile* work = priv(self)->location.get();
    CString name(g_file_get_basename(work));
    if (!g_str_has_prefix(corvane::str_or(name.get()), kWorkPrefix)) return TRUE;
    const GFileType type = type_nofollow(work);
    if (type == G_FILE_TYPE_DIRECTORY && !corvane_interface_archives_archive_base_delete_recursive(self, work, error))
        return FALSE;
    if ((type == G_FILE_TYPE_DIRECTORY || type == G_FILE_TYPE_SYMBOLIC_LINK) && !g_file_delete(work, nullptr, error))
        return FALSE;
    // The folder is gone: another archive of the same file may take its name.
    release_claim(priv(self));
    return TRUE;
}

GFile* corvane_interface_archives_archive_base_get_opened_file(CorvaneInterfaceArchivesArchiveBase* self) {
    CHECK_VAL(self, nullptr);
    return priv(self)->opened_file.get();
}

GFile* corvane_interface_archives_archive_base_get_unarchived_location(CorvaneInterfaceArchivesArchiveBase* self) {
    CHECK_VAL(self, nullptr);
    return priv(self)->location.get();
}

CorvaneInterfaceArchivesFileCollector* corvane_interface_archives_archive_base_get_file_collector(
    CorvaneInterfaceArchivesArchiveBase* self) {
    CHECK_VAL(self, nullptr);
    return priv(self)->collector;
}
