/*
 * Styles widgets, sets their cursors and measures text in their font. The functions are
 * independent of each other and the type holds no state, so everything they change lives in the
 * widgets passed in. Temporary GTK objects are adopted into references that drop at the end of the
 * call.
 */
#include "Interface/Helpers/style_helper.hpp"

#include "Common/ref.hpp"
#include "Interface/Caches/image_cache.hpp"
#include "Interface/Compat/gtk_shims.hpp"

struct _CorvaneInterfaceHelpersStyleHelper {
    GObject parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceHelpersStyleHelper, corvane_interface_helpers_style_helper, G_TYPE_OBJECT)

static void corvane_interface_helpers_style_helper_class_init(CorvaneInterfaceHelpersStyleHelperClass*) {}
static void corvane_interface_helpers_style_helper_init(CorvaneInterfaceHelpersStyleHelper*) {}

void corvane_interface_helpers_style_helper_widget_style_apply_css(GtkWidget** widgets, gint widgets_length1,
                                                                  const gchar* css_content) {
    // A NULL array is accepted only together with length 0.
    g_return_if_fail(widgets != NULL || widgets_length1 == 0);
    g_return_if_fail(css_content != NULL);
    // One provider serves the whole array. The style contexts take their own references, so ours
    // may go at the end. A repeated call adds another provider and leaves the earlier ones in
    // place.
    auto provider = corvane::adopt(gtk_css_provider_new());
    corvane_interface_compat_css_provider_load_from_string(provider.get(), css_content);
    for (gint i = 0; i < widgets_length1; i++) {
        if (!widgets[i]) continue;
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gtk_style_context_add_provider(gtk_widget_get_style_context(widgets[i]), GTK_STYLE_PROVIDER(provider.get()),
                                       G_MAXUINT);
        G_GNUC_END_IGNORE_DEPRECATIONS
    }
}

void corvane_interface_helpers_style_helper_update_cursor_with_standard(GtkWidget* widget, const gchar* cursor) {
    g_return_if_fail(widget != NULL);
    g_return_if_fail(cursor != NULL);
    gtk_widget_set_cursor_from_name(widget, cursor);
}

void corvane_interface_helpers_style_helper_update_cursor_with_model(GtkWidget* widget, const gchar* model) {
    g_return_if_fail(widget != NULL);
    g_return_if_fail(model != NULL);
    auto pixbuf = corvane::adopt(
        corvane_interface_image_cache_get_icon_pixbuf(corvane_interface_image_cache_get_singleton(), model, 16));
    // Without an image the widget keeps the cursor it had.
    if (!pixbuf) return;
    auto texture = corvane::adopt(gdk_texture_new_for_pixbuf(pixbuf.get()));
    auto cursor = corvane::adopt(gdk_cursor_new_from_texture(texture.get(), 0, 0, nullptr));
    gtk_widget_set_cursor(widget, cursor.get());
}

gint corvane_interface_helpers_style_helper_get_text_width(GtkWidget* widget, const gchar* text) {
    g_return_val_if_fail(widget != NULL, 0);
    g_return_val_if_fail(text != NULL, 0);
    // The margin is measured as part of the string, so it grows with the widget's font.
    corvane::CString padded(g_strdup_printf("%s 加油", text));
    auto layout = corvane::adopt(gtk_widget_create_pango_layout(widget, padded.get()));
    PangoRectangle logical;
    // The logical extents count the advance of blanks, which the ink extents would leave out.
    pango_layout_get_pixel_extents(layout.get(), nullptr, &logical);
    return logical.width;
}
