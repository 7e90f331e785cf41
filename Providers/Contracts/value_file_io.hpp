// Whole-file reading and writing shared by the text and binary values.
// Internal to libdravon: C++ only, not part of the exported C interface.
#pragma once

#include <gio/gio.h>

namespace corvane::values {

// Takes the bytes read from a file into `source` (on the main context), or refuses them with an error.
using StoreContents = gboolean (*)(GObject* source, GBytes* contents, GError** error);

// Reads the whole of `filename`, byte for byte, and hands the bytes to `store`. A path where no file
// exists completes successfully without calling `store`. Completes on the caller's thread-default main
// context; failures are GIO errors. The task holds a reference to `source` until it completes.
void load_file_async(GObject* source, const char* filename, StoreContents store, gpointer source_tag,
                     GAsyncReadyCallback callback, gpointer user_data);

// Writes `contents` (nullptr writes an empty file) to `filename` through a safe replace: the bytes go
// out in pieces of 1024, short writes are continued, and a failed write leaves the old file as it was.
void save_file_async(GObject* source, const char* filename, GBytes* contents, gpointer source_tag,
                     GAsyncReadyCallback callback, gpointer user_data);

// Ends either operation: false with `error` set when it failed.
gboolean file_operation_finish(GObject* source, GAsyncResult* result, gpointer source_tag, GError** error);

}  // namespace corvane::values
