/*
 * Runs whole-file loads and saves as GTasks on behalf of a value object. A load uses GIO's
 * asynchronous read and passes the bytes to the caller's store function in the callback, while a
 * save hands its bytes and path to a worker thread. Either way the job data belongs to the task,
 * and the caller ends the operation with file_operation_finish, using the same source tag it
 * started with.
 */
#include "Providers/Contracts/value_file_io.hpp"

#include <string>
#include <string_view>

#include "Providers/Contracts/profile_file.hpp"

namespace corvane::values {
namespace {

struct LoadJob {
    StoreContents store;
};

void on_loaded(GObject* file, GAsyncResult* res, gpointer data) {
    GTask* task = G_TASK(data);
    gchar* contents = nullptr;
    gsize length = 0;
    GError* error = nullptr;
    if (!g_file_load_contents_finish(G_FILE(file), res, &contents, &length, nullptr, &error)) {
        if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND)) {
            // Nothing there to read: the value keeps what it holds.
            g_error_free(error);
            g_task_return_boolean(task, TRUE);
        } else {
            g_task_return_error(task, error);
        }
        // This is the reference load_file_async created and passed along as callback data, so each
        // path out of here must release it once.
        g_object_unref(task);
        return;
    }
    // Takes over the loaded buffer without copying; store must take its own reference if it keeps
    // the bytes.
    GBytes* bytes = g_bytes_new_take(contents, length);
    auto* job = static_cast<LoadJob*>(g_task_get_task_data(task));
    // When store refuses, it must have set the error, since the task takes that error as its
    // result.
    if (job->store(G_OBJECT(g_task_get_source_object(task)), bytes, &error))
        g_task_return_boolean(task, TRUE);
    else
        g_task_return_error(task, error);
    g_bytes_unref(bytes);
    g_object_unref(task);
}

// Everything the worker needs, so it never touches the source object. GBytes is immutable, so it
// can be read while the value moves on to other contents.
struct SaveJob {
    GBytes* contents = nullptr;
    std::string path;
    ~SaveJob() {
        if (contents) g_bytes_unref(contents);
    }
};

// Worker thread: the value's bytes replace the file whole, or the old file stays.
void save_in_thread(GTask* task, gpointer, gpointer data, GCancellable*) {
    auto* job = static_cast<SaveJob*>(data);
    gsize size = 0;
    const auto* bytes = job->contents ? static_cast<const char*>(g_bytes_get_data(job->contents, &size)) : nullptr;
    GError* error = nullptr;
    // An empty GBytes may give a null pointer, so an empty string of length 0 is passed in its
    // place.
    if (corvane::dravon::replace_file(job->path.c_str(), std::string_view(bytes ? bytes : "", bytes ? size : 0), &error)) {
        g_task_return_boolean(task, TRUE);
        return;
    }
    // The file operations of values report GIO's errors, as their loads do.
    if (error->domain == G_FILE_ERROR) {
        error->domain = G_IO_ERROR;
        // For example, G_FILE_ERROR_NOENT becomes G_IO_ERROR_NOT_FOUND. Errors of other domains
        // pass unchanged.
        error->code = g_io_error_from_file_error(GFileError(error->code));
    }
    g_task_return_error(task, error);
}

}  // namespace

void load_file_async(GObject* source, const char* filename, StoreContents store, gpointer source_tag,
                     GAsyncReadyCallback callback, gpointer user_data) {
    GTask* task = g_task_new(source, nullptr, callback, user_data);
    g_task_set_source_tag(task, source_tag);
    g_task_set_task_data(task, new LoadJob{store}, [](gpointer p) { delete static_cast<LoadJob*>(p); });
    GFile* file = g_file_new_for_path(filename);
    g_file_load_contents_async(file, nullptr, on_loaded, task);
    // The running operation holds its own reference to the file.
    g_object_unref(file);
}

void save_file_async(GObject* source, const char* filename, GBytes* contents, gpointer source_tag,
                     GAsyncReadyCallback callback, gpointer user_data) {
    GTask* task = g_task_new(source, nullptr, callback, user_data);
    g_task_set_source_tag(task, source_tag);
    auto* job = new SaveJob;
    job->contents = contents ? g_bytes_ref(contents) : nullptr;
    // Copied, because the caller's string may be gone before the worker runs.
    job->path = filename;
    g_task_set_task_data(task, job, [](gpointer p) { delete static_cast<SaveJob*>(p); });
    g_task_run_in_thread(task, save_in_thread);
    // g_task_run_in_thread keeps its own reference until the work is done.
    g_object_unref(task);
}

gboolean file_operation_finish(GObject* source, GAsyncResult* result, gpointer source_tag, GError** error) {
    g_return_val_if_fail(g_task_is_valid(result, source), FALSE);
    // The tag tells one kind of operation from another, so a load's result cannot be finished as a
    // save.
    g_return_val_if_fail(g_task_get_source_tag(G_TASK(result)) == source_tag, FALSE);
    return g_task_propagate_boolean(G_TASK(result), error);
}

}  // namespace corvane::values
