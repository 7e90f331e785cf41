#include "Providers/Contracts/value_file_io.hpp"

#include <algorithm>
#include <utility>

namespace corvane::values {
namespace {

constexpr gsize kPiece = 1024;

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
        g_object_unref(task);
        return;
    }
    GBytes* bytes = g_bytes_new_take(contents, length);
    auto* job = static_cast<LoadJob*>(g_task_get_task_data(task));
    if (job->store(G_OBJECT(g_task_get_source_object(task)), bytes, &error))
        g_task_return_boolean(task, TRUE);
    else
        g_task_return_error(task, error);
    g_bytes_unref(bytes);
    g_object_unref(task);
}

struct SaveJob {
    GBytes* contents = nullptr;
    GOutputStream* stream = nullptr;
    gsize offset = 0;
    GError* write_error = nullptr;
    ~SaveJob() {
        if (contents) g_bytes_unref(contents);
        if (stream) g_object_unref(stream);
        if (write_error) g_error_free(write_error);
    }
};

void write_next(GTask* task);

void on_closed(GObject* stream, GAsyncResult* res, gpointer data) {
    GTask* task = G_TASK(data);
    GError* error = nullptr;
    if (g_output_stream_close_finish(G_OUTPUT_STREAM(stream), res, &error))
        g_task_return_boolean(task, TRUE);
    else
        g_task_return_error(task, error);
    g_object_unref(task);
}

// A replace stream closed with a cancelled cancellable drops what was written and keeps the old file.
void on_aborted(GObject* stream, GAsyncResult* res, gpointer data) {
    GTask* task = G_TASK(data);
    g_output_stream_close_finish(G_OUTPUT_STREAM(stream), res, nullptr);
    auto* job = static_cast<SaveJob*>(g_task_get_task_data(task));
    g_task_return_error(task, std::exchange(job->write_error, nullptr));
    g_object_unref(task);
}

void abort_save(GTask* task, GError* error) {
    auto* job = static_cast<SaveJob*>(g_task_get_task_data(task));
    job->write_error = error;
    GCancellable* cancel = g_cancellable_new();
    g_cancellable_cancel(cancel);
    g_output_stream_close_async(job->stream, G_PRIORITY_DEFAULT, cancel, on_aborted, task);
    g_object_unref(cancel);
}

void on_written(GObject* stream, GAsyncResult* res, gpointer data) {
    GTask* task = G_TASK(data);
    auto* job = static_cast<SaveJob*>(g_task_get_task_data(task));
    GError* error = nullptr;
    gssize n = g_output_stream_write_finish(G_OUTPUT_STREAM(stream), res, &error);
    if (n <= 0) {
        if (!error) error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "The file took no more bytes");
        abort_save(task, error);
        return;
    }
    job->offset += gsize(n);
    write_next(task);
}

void write_next(GTask* task) {
    auto* job = static_cast<SaveJob*>(g_task_get_task_data(task));
    gsize size = 0;
    const auto* bytes = job->contents ? static_cast<const guint8*>(g_bytes_get_data(job->contents, &size)) : nullptr;
    if (job->offset >= size) {
        g_output_stream_close_async(job->stream, G_PRIORITY_DEFAULT, nullptr, on_closed, task);
        return;
    }
    gsize piece = std::min(kPiece, size - job->offset);
    g_output_stream_write_async(job->stream, bytes + job->offset, piece, G_PRIORITY_DEFAULT, nullptr, on_written, task);
}

void on_opened(GObject* file, GAsyncResult* res, gpointer data) {
    GTask* task = G_TASK(data);
    GError* error = nullptr;
    GFileOutputStream* stream = g_file_replace_finish(G_FILE(file), res, &error);
    if (!stream) {
        g_task_return_error(task, error);
        g_object_unref(task);
        return;
    }
    static_cast<SaveJob*>(g_task_get_task_data(task))->stream = G_OUTPUT_STREAM(stream);
    write_next(task);
}

}  // namespace

void load_file_async(GObject* source, const char* filename, StoreContents store, gpointer source_tag,
                     GAsyncReadyCallback callback, gpointer user_data) {
    GTask* task = g_task_new(source, nullptr, callback, user_data);
    g_task_set_source_tag(task, source_tag);
    g_task_set_task_data(task, new LoadJob{store}, [](gpointer p) { delete static_cast<LoadJob*>(p); });
    GFile* file = g_file_new_for_path(filename);
    g_file_load_contents_async(file, nullptr, on_loaded, task);
    g_object_unref(file);
}

void save_file_async(GObject* source, const char* filename, GBytes* contents, gpointer source_tag,
                     GAsyncReadyCallback callback, gpointer user_data) {
    GTask* task = g_task_new(source, nullptr, callback, user_data);
    g_task_set_source_tag(task, source_tag);
    auto* job = new SaveJob;
    job->contents = contents ? g_bytes_ref(contents) : nullptr;
    g_task_set_task_data(task, job, [](gpointer p) { delete static_cast<SaveJob*>(p); });
    GFile* file = g_file_new_for_path(filename);
    g_file_replace_async(file, nullptr, FALSE, G_FILE_CREATE_NONE, G_PRIORITY_DEFAULT, nullptr, on_opened, task);
    g_object_unref(file);
}

gboolean file_operation_finish(GObject* source, GAsyncResult* result, gpointer source_tag, GError** error) {
    g_return_val_if_fail(g_task_is_valid(result, source), FALSE);
    g_return_val_if_fail(g_task_get_source_tag(G_TASK(result)) == source_tag, FALSE);
    return g_task_propagate_boolean(G_TASK(result), error);
}

}  // namespace corvane::values
