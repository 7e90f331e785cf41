/*
 * Loads images from the icon theme, the program's resources and plain files, and shares each
 * decoded pixbuf between callers through one string-keyed map. The pixbuf getters look in the map
 * first, then decode, store one reference and hand another to the caller. The image getters pass
 * that result to picture_of, which wraps it in a new widget. Themed lookups need the icon theme
 * that only get_singleton sets, so objects have to come from there.
 */
#include "Interface/Caches/image_cache.hpp"

#include <string>
#include <unordered_map>

#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Helpers/main_log.hpp"

using corvane::Ref;
using corvane::ui::LogLevel;
using corvane::ui::main_log;

struct _CorvaneInterfaceImageCache {
    GObject parent_instance;
};

struct CorvaneInterfaceImageCachePrivate {
    Ref<GtkIconTheme> theme;
    // A key may map to none: a file that failed to load.
    std::unordered_map<std::string, Ref<GdkPixbuf>> cache;
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceImageCache, corvane_interface_image_cache, G_TYPE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceImageCache, corvane_interface_image_cache)

static void finalize(GObject* obj) {
    // The C++ members go before the parent's finalize, which ends with the instance memory being
    // freed.
    corvane::priv_destroy(priv(CORVANE_INTERFACE_IMAGE_CACHE(obj)));
    G_OBJECT_CLASS(corvane_interface_image_cache_parent_class)->finalize(obj);
}

static void corvane_interface_image_cache_class_init(CorvaneInterfaceImageCacheClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
}

static void corvane_interface_image_cache_init(CorvaneInterfaceImageCache* self) {
    // GObject provides zeroed memory and runs no C++ constructors, so the members are constructed
    // here before anything uses them.
    corvane::priv_construct(priv(self));
}

namespace {

// Consumes the caller's reference to the pixbuf; the picture holds what it needs by itself. No
// pixbuf gives no widget, so a failed load passes through as NULL.
GtkWidget* picture_of(GdkPixbuf* pixbuf) {
    if (!pixbuf) return nullptr;
    GtkWidget* picture = gtk_picture_new_for_pixbuf(pixbuf);
    g_object_unref(pixbuf);
    return picture;
}

// Finds the icon's file through the theme and decodes it to exactly size by size pixels; the
// aspect ratio is not kept, so a non-square icon is stretched. On NULL the reason is in `error`.
GdkPixbuf* load_theme_icon(GtkIconTheme* theme, const char* name, int size, GError** error) {
    auto paintable = corvane::adopt(gtk_icon_theme_lookup_icon(theme, name, nullptr, size, 1, GTK_TEXT_DIR_NONE,
                                                               GtkIconLookupFlags(0)));
    auto file = corvane::adopt(paintable ? gtk_icon_paintable_get_file(paintable.get()) : nullptr);
    if (!file) {
        g_set_error(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Icon \"%s\" has no file", name);
        return nullptr;
    }
    // Read as a stream because a theme icon may live in a resource, where there is no local path
    // to open.
    auto stream = corvane::adopt(g_file_read(file.get(), nullptr, error));
    if (!stream) return nullptr;
    return gdk_pixbuf_new_from_stream_at_scale(G_INPUT_STREAM(stream.get()), size, size, FALSE, nullptr, error);
}

}  // namespace

CorvaneInterfaceImageCache* corvane_interface_image_cache_get_singleton(void) {
    static CorvaneInterfaceImageCache* instance = nullptr;
    if (!instance) {
        instance = CORVANE_INTERFACE_IMAGE_CACHE(g_object_new(CORVANE_INTERFACE_TYPE_IMAGE_CACHE, nullptr));
        GdkDisplay* display = gdk_display_get_default();
        GtkIconTheme* theme = display ? gtk_icon_theme_get_for_display(display) : nullptr;
        // The display's theme is borrowed and needs a reference of its own, while a newly made one
        // is already ours. Without a display a standalone theme keeps the later lookups working.
        priv(instance)->theme = theme ? corvane::retain(theme) : corvane::adopt(gtk_icon_theme_new());
    }
    return instance;
}

GdkPixbuf* corvane_interface_image_cache_get_resource_pixbuf(CorvaneInterfaceImageCache* self, const gchar* res_name) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(res_name != NULL, nullptr);
    auto& cache = priv(self)->cache;
    // An entry holding none counts as a miss here, so the load is tried again.
    if (auto it = cache.find(res_name); it != cache.end() && it->second) return it->second.dup();
    corvane::Error error;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_resource(res_name, error.out());
    if (!pixbuf) {
        main_log(LogLevel::Error, "load icon failed: %s", error->message);
        return nullptr;
    }
    // The map takes a second reference; the one from the load goes to the caller.
    cache[res_name] = corvane::retain(pixbuf);
    return pixbuf;
}

GtkWidget* corvane_interface_image_cache_get_resource_image(CorvaneInterfaceImageCache* self, const gchar* res_name) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(res_name != NULL, nullptr);
    return picture_of(corvane_interface_image_cache_get_resource_pixbuf(self, res_name));
}

GdkPixbuf* corvane_interface_image_cache_get_icon_pixbuf(CorvaneInterfaceImageCache* self, const gchar* icon_name,
                                                         gint size) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(icon_name != NULL, nullptr);
    auto* d = priv(self);
    if (auto it = d->cache.find(icon_name); it != d->cache.end() && it->second) return it->second.dup();
    // GTK answers a lookup of an unknown name with a placeholder icon, so without this test the
    // bundled file would never get its turn.
    if (gtk_icon_theme_has_icon(d->theme.get(), icon_name)) {
        corvane::Error error;
        if (GdkPixbuf* pixbuf = load_theme_icon(d->theme.get(), icon_name, size, error.out())) {
            d->cache[icon_name] = corvane::retain(pixbuf);
            return pixbuf;
        }
        main_log(LogLevel::Error, "load icon failed: %s", error ? error->message : icon_name);
    }
    // For "table" at 16 this gives "/icons/assets/icons/16x16/table.svg". A theme icon that failed
    // to decode also ends up here. The resource is decoded at its own dimensions: size only picks
    // the folder.
    corvane::CString path(g_strdup_printf("/icons/assets/icons/%dx%d/%s.svg", size, size, icon_name));
    if (GdkPixbuf* pixbuf = corvane_interface_image_cache_get_resource_pixbuf(self, path.get())) {
        // The resource getter has already stored the pixbuf under its path; this second entry
        // under the plain name lets the next call return before the theme is asked.
        d->cache[icon_name] = corvane::retain(pixbuf);
        return pixbuf;
    }
    return nullptr;
}

GtkWidget* corvane_interface_image_cache_get_icon_image(CorvaneInterfaceImageCache* self, const gchar* icon_name,
                                                        gint size) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(icon_name != NULL, nullptr);
    return picture_of(corvane_interface_image_cache_get_icon_pixbuf(self, icon_name, size));
}

GdkPixbuf* corvane_interface_image_cache_get_file_pixbuf(CorvaneInterfaceImageCache* self, const gchar* file_path) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(file_path != NULL, nullptr);
    auto& cache = priv(self)->cache;
    // Unlike the other getters, an entry holding none is a hit and returns NULL. A file changed on
    // disk after its first load is not noticed either.
    if (auto it = cache.find(file_path); it != cache.end()) return it->second.dup();
    corvane::Error error;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(file_path, error.out());
    if (!pixbuf) {
        main_log(LogLevel::Error, "load icon failed: %s", error->message);
        cache[file_path] = nullptr;  // remembered: the file is not read again
        return nullptr;
    }
    cache[file_path] = corvane::retain(pixbuf);
    return pixbuf;
}

GtkWidget* corvane_interface_image_cache_get_file_image(CorvaneInterfaceImageCache* self, const gchar* file) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(file != NULL, nullptr);
    return picture_of(corvane_interface_image_cache_get_file_pixbuf(self, file));
}
