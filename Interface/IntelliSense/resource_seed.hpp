// Copying a file of the resource bundle to disk for a first start (internal to IntelliSense).
#pragma once

#include <gio/gio.h>
#include <glib/gstdio.h>
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <string>

namespace corvane::intellisense {

// Writes the resource's bytes to `path` with `mode` unless a file is there already. The bytes go
// to a temporary file beside it first and are then linked to the name, so the file appears whole
// or not at all and a file that appeared meanwhile is never replaced (that case fails with EEXIST).
inline bool seed_from_resource(const char* resource, const std::string& path, int mode, GError** error) {
    GBytes* bytes = g_resources_lookup_data(resource, G_RESOURCE_LOOKUP_FLAGS_NONE, error);
    if (!bytes) return false;
    std::string tmp = path + ".XXXXXX";
    int fd = g_mkstemp_full(tmp.data(), O_WRONLY, mode);
    auto fail = [&](int err, const char* what) {
        g_set_error(error, G_FILE_ERROR, g_file_error_from_errno(err), "%s %s: %s", what, path.c_str(), g_strerror(err));
        return false;
    };
    bool ok = true;
    if (fd < 0) {
        ok = fail(errno, "Cannot create");
    } else {
        gsize size = 0;
        const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
        while (ok && size > 0) {
            ssize_t n = write(fd, data, size);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) { ok = fail(errno, "Cannot write"); break; }
            data += n;
            size -= gsize(n);
        }
        if (close(fd) != 0 && ok) ok = fail(errno, "Cannot write");
        if (ok && link(tmp.c_str(), path.c_str()) != 0) ok = fail(errno, "Cannot create");
        g_unlink(tmp.c_str());
    }
    g_bytes_unref(bytes);
    return ok;
}

}  // namespace corvane::intellisense
