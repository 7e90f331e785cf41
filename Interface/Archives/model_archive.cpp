/*
 * Ties a model diagram to its model file by way of the archive's work folder. Preparing sets up
 * the image and thumbnail folders and the content document there, and has to succeed before a load
 * or a save. Loading clears the old document, extracts the file and reads the document into a node
 * list; saving goes the other way, writing the document first and then packing the folder. The
 * diagram is only watched, not kept alive, so loading and saving check that it still exists.
 */
#include "Interface/Archives/model_archive.hpp"

#include <glib/gi18n-lib.h>
#include <glib/gstdio.h>

#include <cstring>
#include <string>

#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Objects/Model/serialization.hpp"

using corvane::CString;
using corvane::Ref;

// GObject property ids start at 1, so PROP_0 only fills slot 0 of the array, and N_PROPS gives the
// array its size.
enum { PROP_0, PROP_DIAGRAM, PROP_IMAGES_FOLDER, PROP_THUMBNAILS_FOLDER, PROP_PATH, N_PROPS };
static GParamSpec* props[N_PROPS];

struct _CorvaneInterfaceArchivesModelArchive {
    CorvaneInterfaceArchivesArchiveBase parent_instance;
};

// The three files are null until prepare sets them. The diagram pointer is registered as a weak
// pointer, so GObject resets it to null when the diagram goes away; it can change between two
// calls.
struct CorvaneInterfaceArchivesModelArchivePrivate {
    CorvaneInterfaceModelDiagram* diagram = nullptr;  // not owned (weak)
    Ref<GFile> images;
    Ref<GFile> thumbnails;
    Ref<GFile> content;
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceArchivesModelArchive, corvane_interface_archives_model_archive,
                                 CORVANE_INTERFACE_ARCHIVES_TYPE_ARCHIVE_BASE)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceArchivesModelArchive, corvane_interface_archives_model_archive)

#define BASE(self) CORVANE_INTERFACE_ARCHIVES_ARCHIVE_BASE(self)
#define CHECK_VAL(self, v) g_return_val_if_fail(CORVANE_INTERFACE_ARCHIVES_IS_MODEL_ARCHIVE(self), v)

namespace {

bool ensure_folder(GFile* folder, GError** error) {
    if (g_file_query_exists(folder, nullptr)) return true;
    return g_file_make_directory_with_parents(folder, nullptr, error);
}

// The content file is assigned as the last step of real_prepare, so a value here means that a
// prepare has run through to its end.
bool have_content(CorvaneInterfaceArchivesModelArchive* self, GError** error) {
    if (priv(self)->content) return true;
    g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_FAILED, "The model file is not prepared.");
    return false;
}

// Needs the content file to be set: callers check have_content first, or rely on a begin_load that
// succeeded.
std::string content_path(CorvaneInterfaceArchivesModelArchive* self) {
    CString path(g_file_get_path(priv(self)->content.get()));
    return corvane::str_or(path.get());
}

// The weak pointer refers to the address of the field itself. It must be unregistered before the
// field is reused or its memory is released, or the diagram would later write null into that
// address.
void forget_diagram(CorvaneInterfaceArchivesModelArchivePrivate* d) {
    if (d->diagram) g_object_remove_weak_pointer(G_OBJECT(d->diagram), reinterpret_cast<gpointer*>(&d->diagram));
    d->diagram = nullptr;
}

}  // namespace

// The base class goes first because it creates the work folder that the paths below are built on.
// An existing content document is left as it is; a missing one is created empty.
static gboolean real_prepare(CorvaneInterfaceArchivesArchiveBase* base, GError** error) {
    auto* self = CORVANE_INTERFACE_ARCHIVES_MODEL_ARCHIVE(base);
    auto* d = priv(self);
    if (!CORVANE_INTERFACE_ARCHIVES_ARCHIVE_BASE_CLASS(corvane_interface_archives_model_archive_parent_class)
             ->prepare(base, error))
        return FALSE;
    GFile* work = corvane_interface_archives_archive_base_get_unarchived_location(base);
    d->images = corvane::adopt(g_file_get_child(work, "Images"));
    // The field is set before the notification, so a handler reads the new path, but the folder
    // itself may not exist until ensure_folder has run below.
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_IMAGES_FOLDER]);
    d->thumbnails = corvane::adopt(g_file_get_child(work, "Thumbnails"));
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_THUMBNAILS_FOLDER]);
    if (!ensure_folder(d->images.get(), error) || !ensure_folder(d->thumbnails.get(), error)) return FALSE;
    auto content = corvane::adopt(g_file_get_child(work, "content.json"));
    if (!g_file_query_exists(content.get(), nullptr)) {
        auto stream = corvane::adopt(g_file_create(content.get(), G_FILE_CREATE_NONE, nullptr, error));
        // The stream is closed explicitly so that an error on closing is reported and not lost.
        if (!stream || !g_output_stream_close(G_OUTPUT_STREAM(stream.get()), nullptr, error)) return FALSE;
    }
    // Assigned last, so that a first prepare that fails halfway leaves have_content false.
    d->content = std::move(content);
    return TRUE;
}

static void get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_ARCHIVES_MODEL_ARCHIVE(object);
    auto* d = priv(self);
    switch (id) {
    case PROP_DIAGRAM: g_value_set_object(value, d->diagram); break;
    case PROP_IMAGES_FOLDER: g_value_set_object(value, d->images.get()); break;
    case PROP_THUMBNAILS_FOLDER: g_value_set_object(value, d->thumbnails.get()); break;
    // get_path returns a new string, which the value takes over without copying. The object
    // properties above get a reference of their own instead.
    case PROP_PATH: g_value_take_string(value, corvane_interface_archives_model_archive_get_path(self)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

static void set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
    auto* d = priv(CORVANE_INTERFACE_ARCHIVES_MODEL_ARCHIVE(object));
    switch (id) {
    case PROP_DIAGRAM:
        // Ends the watch on the earlier diagram before the field is overwritten. The new one gets
        // a weak pointer only, no reference.
        forget_diagram(d);
        d->diagram = static_cast<CorvaneInterfaceModelDiagram*>(g_value_get_object(value));
        if (d->diagram) g_object_add_weak_pointer(G_OBJECT(d->diagram), reinterpret_cast<gpointer*>(&d->diagram));
        break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

// The order matters: the weak pointer is withdrawn while its field still exists, then the C++
// members are destroyed, and the parent's finalize comes last.
static void finalize(GObject* object) {
    auto* d = priv(CORVANE_INTERFACE_ARCHIVES_MODEL_ARCHIVE(object));
    forget_diagram(d);
    corvane::priv_destroy(d);
    G_OBJECT_CLASS(corvane_interface_archives_model_archive_parent_class)->finalize(object);
}

static void corvane_interface_archives_model_archive_class_init(CorvaneInterfaceArchivesModelArchiveClass* klass) {
    auto* object_class = G_OBJECT_CLASS(klass);
    object_class->get_property = get_property;
    object_class->set_property = set_property;
    object_class->finalize = finalize;
    // Replaces the base class's prepare, so calling prepare through the base also sets up the
    // model's own folders and content document.
    CORVANE_INTERFACE_ARCHIVES_ARCHIVE_BASE_CLASS(klass)->prepare = real_prepare;
    const auto ro = GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS);
    props[PROP_DIAGRAM] =
        g_param_spec_object("diagram", nullptr, nullptr, CORVANE_INTERFACE_MODEL_TYPE_DIAGRAM,
                            GParamFlags(G_PARAM_READWRITE | G_PARAM_CONSTRUCT_ONLY | G_PARAM_STATIC_STRINGS));
    props[PROP_IMAGES_FOLDER] = g_param_spec_object("images-folder", nullptr, nullptr, G_TYPE_FILE, ro);
    props[PROP_THUMBNAILS_FOLDER] = g_param_spec_object("thumbnails-folder", nullptr, nullptr, G_TYPE_FILE, ro);
    props[PROP_PATH] = g_param_spec_string("path", nullptr, nullptr, nullptr, ro);
    g_object_class_install_properties(object_class, N_PROPS, props);
}

// GObject hands out zeroed memory and runs no C++ constructors, so the private members are
// constructed here and destroyed in finalize.
static void corvane_interface_archives_model_archive_init(CorvaneInterfaceArchivesModelArchive* self) {
    corvane::priv_construct(priv(self));
}

// A null diagram is accepted, but loading and saving then fail with an error.
CorvaneInterfaceArchivesModelArchive* corvane_interface_archives_model_archive_new(CorvaneInterfaceModelDiagram* diagram,
                                                                                  GFile* file) {
    g_return_val_if_fail(diagram == NULL || CORVANE_INTERFACE_MODEL_IS_DIAGRAM(diagram), nullptr);
    g_return_val_if_fail(G_IS_FILE(file), nullptr);
    return CORVANE_INTERFACE_ARCHIVES_MODEL_ARCHIVE(g_object_new(CORVANE_INTERFACE_ARCHIVES_TYPE_MODEL_ARCHIVE,
                                                                 "opened-file", file, "diagram", diagram, nullptr));
}

// Runs before the extraction. Prepare may have created an empty content document; were it left in
// place, finish_load would take it for the file's own when the archive holds none.
bool corvane::archives::begin_load(CorvaneInterfaceArchivesModelArchive* self, GError** error) {
    CHECK_VAL(self, false);
    if (!have_content(self, error)) return false;
    if (!priv(self)->diagram) {
        g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_FAILED, "The model has no diagram.");
        return false;
    }
    // A content document left in the work folder by an earlier session is not this file's.
    g_remove(content_path(self).c_str());
    return true;
}

// Runs after the extraction, and only when begin_load succeeded. The diagram is checked again
// because it may have gone away since then.
bool corvane::archives::finish_load(CorvaneInterfaceArchivesModelArchive* self, GeeArrayList* into, GError** error) {
    CHECK_VAL(self, false);
    auto* d = priv(self);
    if (!d->diagram) {
        g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_FAILED, "The model has no diagram.");
        return false;
    }
    const std::string content = content_path(self);
    if (!g_file_test(content.c_str(), G_FILE_TEST_IS_REGULAR)) {
        CString name(g_file_get_basename(corvane_interface_archives_archive_base_get_opened_file(BASE(self))));
        g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_FAILED, _("%s holds no model document"), corvane::str_or(name.get()));
        return false;
    }
    // A local error is used because the caller may pass null for its own, while the message has to
    // be examined below.
    GError* failure = nullptr;
    if (corvane::model::read_document(corvane_interface_model_diagram_get_canvas(d->diagram), content.c_str(), into,
                                      &failure))
        return true;
    // What was wrong with the document is said of the model file it came from.
    CString name(g_file_get_basename(corvane_interface_archives_archive_base_get_opened_file(BASE(self))));
    // The name is added only when the message lacks it: for "plan.cvn", "bad value" becomes
    // "plan.cvn: bad value", while a message already naming plan.cvn stays unchanged.
    if (name && !strstr(failure->message, name.get())) g_prefix_error(&failure, "%s: ", name.get());
    g_propagate_error(error, failure);
    return false;
}

// Each step runs only if the one before succeeded, so the error is set once, by the step that
// failed.
bool corvane::archives::load_into(CorvaneInterfaceArchivesModelArchive* self, GeeArrayList* into, GError** error) {
    return begin_load(self, error) && corvane_interface_archives_archive_base_open_archive(BASE(self), error) &&
           finish_load(self, into, error);
}

// The nodes go straight into the diagram's own list. Without a diagram the list is null, but
// begin_load fails before anything uses it.
gboolean corvane_interface_archives_model_archive_load(CorvaneInterfaceArchivesModelArchive* self, GError** error) {
    CHECK_VAL(self, FALSE);
    auto* diagram = priv(self)->diagram;
    return corvane::archives::load_into(self, diagram ? corvane_interface_model_diagram_get_nodes(diagram) : nullptr,
                                        error);
}

gboolean corvane_interface_archives_model_archive_save(CorvaneInterfaceArchivesModelArchive* self, GError** error) {
    CHECK_VAL(self, FALSE);
    auto* d = priv(self);
    if (!have_content(self, error)) return FALSE;
    if (!d->diagram) {
        g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_FAILED, "The model has no diagram.");
        return FALSE;
    }
    // Checked before the content document is written, so a refused save leaves the work folder's
    // document as it was too.
    if (!corvane::archives::unchanged_on_disk(BASE(self), error)) return FALSE;
    const std::string content = content_path(self);
    // The document has to be in the work folder before save_archive packs that folder.
    if (!corvane_interface_model_serialization_save(d->diagram, content.c_str(), error)) return FALSE;
    // A file is written only as large as it can be opened again.
    GStatBuf st;
    // The limit is 64 << 20, or 67,108,864 bytes: a document of exactly that size is saved, one
    // byte more is refused. The refusal comes before packing, so the model file is untouched,
    // though the oversized document stays in the work folder.
    if (g_stat(content.c_str(), &st) == 0 && st.st_size > corvane::archives::kMaxEntryBytes) {
        // IEC units count in steps of 1,024, so the limit reads as 64.0 MiB and not 67.1 MB.
        CString size(g_format_size_full(guint64(st.st_size), G_FORMAT_SIZE_IEC_UNITS));
        CString most(g_format_size_full(guint64(corvane::archives::kMaxEntryBytes), G_FORMAT_SIZE_IEC_UNITS));
        g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_FAILED,
                    _("The model's content takes %s, more than the %s a model file holds: it was not saved"), size.get(),
                    most.get());
        return FALSE;
    }
    return corvane_interface_archives_archive_base_save_archive(BASE(self), error);
}

// Saves nothing: changes that exist only in the work folder are lost with it. The paths held here
// stay set.
gboolean corvane_interface_archives_model_archive_close(CorvaneInterfaceArchivesModelArchive* self, GError** error) {
    CHECK_VAL(self, FALSE);
    return corvane_interface_archives_archive_base_clean(BASE(self), error);
}

// The store must accept GtkFileFilter items. It takes its own reference to each filter, and the
// local one is dropped on return.
void corvane_interface_archives_model_archive_add_filters(GListStore* filters) {
    g_return_if_fail(G_IS_LIST_STORE(filters));
    auto model = corvane::adopt(gtk_file_filter_new());
    gtk_file_filter_set_name(model.get(), _("Corvane model files"));
    gtk_file_filter_add_pattern(model.get(), "*.cvn");
    g_list_store_append(filters, model.get());
    auto all = corvane::adopt(gtk_file_filter_new());
    gtk_file_filter_set_name(all.get(), _("All files"));
    gtk_file_filter_add_pattern(all.get(), "*.*");
    g_list_store_append(filters, all.get());
}

// The result is borrowed, and null before prepare.
GFile* corvane_interface_archives_model_archive_get_images_folder(CorvaneInterfaceArchivesModelArchive* self) {
    CHECK_VAL(self, nullptr);
    return priv(self)->images.get();
}

GFile* corvane_interface_archives_model_archive_get_thumbnails_folder(CorvaneInterfaceArchivesModelArchive* self) {
    CHECK_VAL(self, nullptr);
    return priv(self)->thumbnails.get();
}

// Borrowed as well; null when none was given or the diagram has since gone away.
CorvaneInterfaceModelDiagram* corvane_interface_archives_model_archive_get_diagram(CorvaneInterfaceArchivesModelArchive* self) {
    CHECK_VAL(self, nullptr);
    return priv(self)->diagram;
}

// Returns a new string that the caller frees. For a file plan.cvn in /srv, "/srv", "/" and
// "plan.cvn" give "/srv/plan.cvn".
gchar* corvane_interface_archives_model_archive_get_path(CorvaneInterfaceArchivesModelArchive* self) {
    CHECK_VAL(self, nullptr);
    GFile* file = corvane_interface_archives_archive_base_get_opened_file(BASE(self));
    auto parent = corvane::adopt(g_file_get_parent(file));
    // Both branches yield an allocated string, since CString frees whichever it gets; hence the
    // copy of the empty literal.
    CString folder(parent ? g_file_get_path(parent.get()) : g_strdup(""));
    CString name(g_file_get_basename(file));
    return g_strconcat(corvane::str_or(folder.get()), "/", corvane::str_or(name.get()), nullptr);
}
