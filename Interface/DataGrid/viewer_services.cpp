#include "Interface/DataGrid/viewer_services.hpp"

#include <adwaita.h>
#include <glib/gi18n-lib.h>
#include <algorithm>

#include "Brennic/Foundation/logging_service.hpp"
#include "Common/main_loop.hpp"

namespace corvane::quillet::viewers {

// Notes and log lines.

void show_error(GtkWidget* widget, const char* text, const char* detail) {
    GtkRoot* root = widget ? gtk_widget_get_root(widget) : nullptr;
    GtkWindow* parent = root && GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr;
    GtkWidget* dialog = adw_message_dialog_new(parent, text, nullptr);
    adw_message_dialog_set_body(ADW_MESSAGE_DIALOG(dialog), detail ? detail : "");
    adw_message_dialog_add_response(ADW_MESSAGE_DIALOG(dialog), "close", _("Close"));
    adw_message_dialog_set_default_response(ADW_MESSAGE_DIALOG(dialog), "close");
    adw_message_dialog_set_close_response(ADW_MESSAGE_DIALOG(dialog), "close");
    gtk_window_set_modal(GTK_WINDOW(dialog), parent != nullptr);
    gtk_window_present(GTK_WINDOW(dialog));
}

void log_error(const char* text) { corvane_brennic_foundation_logging_service_error(nullptr, "%s", text); }
void log_warning(const char* text) { corvane_brennic_foundation_logging_service_warning(nullptr, "%s", text); }

// File dialogs.

namespace {
FileChooser& chooser_override() {
    static FileChooser chooser;
    return chooser;
}

struct NativeRequest {
    Ref<GtkFileChooserNative> dialog;
    FileChosen done;
};

void native_response(GtkNativeDialog* dialog, int response, gpointer data) {
    auto* request = static_cast<NativeRequest*>(data);
    Ref<GFile> file;
    if (response == GTK_RESPONSE_ACCEPT) file = adopt(gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog)));
    gtk_native_dialog_destroy(dialog);
    FileChosen done = std::move(request->done);
    delete request;
    done(file.get(), nullptr);
}
}  // namespace

void set_file_chooser(FileChooser chooser) { chooser_override() = std::move(chooser); }

void choose_file(GtkWidget* anchor, FileRequest request, FileChosen done) {
    if (chooser_override()) {
        chooser_override()(request, std::move(done));
        return;
    }
    GtkRoot* root = anchor ? gtk_widget_get_root(anchor) : nullptr;
    GtkWindow* parent = root && GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr;
    auto dialog = adopt(gtk_file_chooser_native_new(request.title.c_str(), parent,
                                                    request.save ? GTK_FILE_CHOOSER_ACTION_SAVE
                                                                 : GTK_FILE_CHOOSER_ACTION_OPEN,
                                                    request.accept_label.c_str(), nullptr));
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog.get()), TRUE);
    for (auto& filter : request.filters) gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog.get()), filter.get());
    if (request.default_filter)
        gtk_file_chooser_set_filter(GTK_FILE_CHOOSER(dialog.get()), request.default_filter.get());
    if (request.initial_folder)
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog.get()), request.initial_folder.get(), nullptr);
    auto* pending = new NativeRequest{dialog, std::move(done)};
    g_signal_connect(dialog.get(), "response", G_CALLBACK(native_response), pending);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog.get()));
}

// The animated picture: frames of a gdk-pixbuf animation, advanced on a timer.

namespace {

struct CorvaneInterfaceDataGridViewerAnimation {
    GObject parent_instance;
    GdkPixbufAnimation* animation;
    GdkPixbufAnimationIter* iter;
    GdkTexture* frame;
    guint timer;
};
struct CorvaneInterfaceDataGridViewerAnimationClass {
    GObjectClass parent_class;
};

void animation_paintable_init(GdkPaintableInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneInterfaceDataGridViewerAnimation, viewer_animation, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(GDK_TYPE_PAINTABLE, animation_paintable_init))

CorvaneInterfaceDataGridViewerAnimation* as_animation(gpointer p) { return G_TYPE_CHECK_INSTANCE_CAST(p, viewer_animation_get_type(), CorvaneInterfaceDataGridViewerAnimation); }

void animation_snapshot(GdkPaintable* paintable, GdkSnapshot* snapshot, double width, double height) {
    if (auto* frame = as_animation(paintable)->frame)
        gdk_paintable_snapshot(GDK_PAINTABLE(frame), snapshot, width, height);
}
int animation_width(GdkPaintable* paintable) {
    auto* frame = as_animation(paintable)->frame;
    return frame ? gdk_texture_get_width(frame) : 0;
}
int animation_height(GdkPaintable* paintable) {
    auto* frame = as_animation(paintable)->frame;
    return frame ? gdk_texture_get_height(frame) : 0;
}

void animation_paintable_init(GdkPaintableInterface* iface) {
    iface->snapshot = animation_snapshot;
    iface->get_intrinsic_width = animation_width;
    iface->get_intrinsic_height = animation_height;
}

void show_frame(CorvaneInterfaceDataGridViewerAnimation* self);

void schedule(CorvaneInterfaceDataGridViewerAnimation* self) {
    remove_source(self->timer);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    int delay = self->iter ? gdk_pixbuf_animation_iter_get_delay_time(self->iter) : -1;
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (delay < 0) return;
    self->timer = timeout_once(guint(std::max(delay, 20)), [self] {
        self->timer = 0;
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gdk_pixbuf_animation_iter_advance(self->iter, nullptr);
        G_GNUC_END_IGNORE_DEPRECATIONS
        show_frame(self);
    });
}

void show_frame(CorvaneInterfaceDataGridViewerAnimation* self) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GdkPixbuf* pixbuf = gdk_pixbuf_animation_iter_get_pixbuf(self->iter);
    g_clear_object(&self->frame);
    self->frame = pixbuf ? gdk_texture_new_for_pixbuf(pixbuf) : nullptr;
    G_GNUC_END_IGNORE_DEPRECATIONS
    gdk_paintable_invalidate_contents(GDK_PAINTABLE(self));
    schedule(self);
}

void viewer_animation_dispose(GObject* object) {
    auto* self = as_animation(object);
    remove_source(self->timer);
    g_clear_object(&self->iter);
    g_clear_object(&self->animation);
    g_clear_object(&self->frame);
    G_OBJECT_CLASS(viewer_animation_parent_class)->dispose(object);
}

void viewer_animation_class_init(CorvaneInterfaceDataGridViewerAnimationClass* klass) { G_OBJECT_CLASS(klass)->dispose = viewer_animation_dispose; }
void viewer_animation_init(CorvaneInterfaceDataGridViewerAnimation*) {}

}  // namespace

GdkPaintable* new_animation() { return GDK_PAINTABLE(g_object_new(viewer_animation_get_type(), nullptr)); }

bool animation_load(GdkPaintable* paintable, GInputStream* stream, GError** error) {
    auto* self = as_animation(paintable);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GdkPixbufAnimation* animation = gdk_pixbuf_animation_new_from_stream(stream, nullptr, error);
    if (!animation) return false;
    GdkPixbufAnimationIter* iter = gdk_pixbuf_animation_get_iter(animation, nullptr);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_clear_object(&self->iter);
    g_clear_object(&self->animation);
    self->animation = animation;
    self->iter = iter;
    show_frame(self);
    gdk_paintable_invalidate_size(paintable);
    return true;
}

// The text editor.

GtkWidget* new_text_editor() {
    GtkSourceBuffer* buffer = gtk_source_buffer_new(nullptr);
    gtk_source_buffer_set_language(buffer,
        gtk_source_language_manager_get_language(gtk_source_language_manager_get_default(), "sql"));
    GtkWidget* view = gtk_source_view_new_with_buffer(buffer);
    g_object_unref(buffer);
    gtk_text_view_set_monospace(GTK_TEXT_VIEW(view), TRUE);
    GMenu* extra = g_menu_new();
    gtk_text_view_set_extra_menu(GTK_TEXT_VIEW(view), G_MENU_MODEL(extra));
    g_object_unref(extra);
    GtkWidget* scroller = gtk_scrolled_window_new();
    gtk_widget_set_hexpand(scroller, TRUE);
    gtk_widget_set_vexpand(scroller, TRUE);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller), view);
    return scroller;
}

GtkSourceView* text_editor_view(GtkWidget* editor) {
    return GTK_SOURCE_VIEW(gtk_scrolled_window_get_child(GTK_SCROLLED_WINDOW(editor)));
}

GtkSourceBuffer* text_editor_buffer(GtkWidget* editor) {
    return GTK_SOURCE_BUFFER(gtk_text_view_get_buffer(GTK_TEXT_VIEW(text_editor_view(editor))));
}

void text_editor_apply_settings(GtkWidget*, GObject*) {}

void text_editor_set_text(GtkWidget* editor, const char* text) {
    gtk_text_buffer_set_text(GTK_TEXT_BUFFER(text_editor_buffer(editor)), text ? text : "", -1);
}

char* text_editor_get_text(GtkWidget* editor) {
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(text_editor_buffer(editor));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    return g_strstrip(gtk_text_buffer_get_text(buffer, &start, &end, FALSE));
}

// The pane's toolbar.

void toolbar_show_icons_only(GtkWidget* toolbar) {
    for (GtkWidget* button = gtk_widget_get_first_child(toolbar); button; button = gtk_widget_get_next_sibling(button)) {
        GtkWidget* box = GTK_IS_BUTTON(button) ? gtk_button_get_child(GTK_BUTTON(button)) : nullptr;
        if (!box) continue;
        for (GtkWidget* part = gtk_widget_get_first_child(box); part; part = gtk_widget_get_next_sibling(part))
            if (GTK_IS_LABEL(part)) gtk_widget_set_visible(part, FALSE);
    }
}

}  // namespace corvane::quillet::viewers
