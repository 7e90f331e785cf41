#include "Interface/DataGrid/viewer_services.hpp"

#include <adwaita.h>
#include <glib/gi18n-lib.h>
#include <algorithm>

#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Foundation/logging_service.hpp"
#include "Common/main_loop.hpp"
#include "Interface/DataGrid/Viewers/cell_viewer.hpp"
#include "Interface/Editor/code_view.hpp"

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

// The text editor: the SQL editor widget.

GtkWidget* new_text_editor() { return GTK_WIDGET(corvane_interface_editor_code_view_new()); }

GtkSourceView* text_editor_view(GtkWidget* editor) { return CORVANE_INTERFACE_EDITOR_CODE_VIEW(editor)->editor; }

GtkSourceBuffer* text_editor_buffer(GtkWidget* editor) { return CORVANE_INTERFACE_EDITOR_CODE_VIEW(editor)->buffer; }

void text_editor_apply_settings(GtkWidget* editor, GObject* setting) {
    auto* editor_group = corvane_brennic_contracts_setting_user_setting_get_editor(
        CORVANE_BRENNIC_CONTRACTS_SETTING_USER_SETTING(setting));
    if (editor_group) corvane_interface_editor_code_view_initialize(CORVANE_INTERFACE_EDITOR_CODE_VIEW(editor), editor_group);
}

void text_editor_set_text(GtkWidget* editor, const char* text) {
    corvane_interface_editor_code_view_set_text(CORVANE_INTERFACE_EDITOR_CODE_VIEW(editor), text ? text : "");
}

char* text_editor_get_text(GtkWidget* editor) {
    return corvane_interface_editor_code_view_get_text(CORVANE_INTERFACE_EDITOR_CODE_VIEW(editor));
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

// The record form's editors.

namespace corvane::quillet::viewers {

namespace {
constexpr const char* kSwitch = "corvane-form-switch";
constexpr const char* kPicker = "corvane-form-picker";
constexpr const char* kStorable = "corvane-form-storable";

GtkWidget* centred(GtkWidget* widget, int width, GtkAlign halign) {
    if (width > 0) gtk_widget_set_size_request(widget, width, -1);
    gtk_widget_set_hexpand(widget, FALSE);
    gtk_widget_set_halign(widget, halign);
    gtk_widget_set_valign(widget, GTK_ALIGN_CENTER);
    return widget;
}
}  // namespace

GtkWidget* build_switch_row() {
    GtkWidget* row = adw_action_row_new();
    GtkWidget* toggle = gtk_switch_new();
    gtk_widget_set_valign(toggle, GTK_ALIGN_CENTER);
    adw_action_row_add_suffix(ADW_ACTION_ROW(row), toggle);
    adw_action_row_set_activatable_widget(ADW_ACTION_ROW(row), toggle);
    g_object_set_data(G_OBJECT(row), kSwitch, toggle);
    return row;
}

bool is_switch_row(GtkWidget* widget) { return widget && g_object_get_data(G_OBJECT(widget), kSwitch); }

bool switch_row_get_active(GtkWidget* row) {
    return gtk_switch_get_active(GTK_SWITCH(g_object_get_data(G_OBJECT(row), kSwitch)));
}

void switch_row_set_active(GtkWidget* row, bool active) {
    gtk_switch_set_active(GTK_SWITCH(g_object_get_data(G_OBJECT(row), kSwitch)), active);
}

GObject* switch_row_notifier(GtkWidget* row) { return G_OBJECT(g_object_get_data(G_OBJECT(row), kSwitch)); }

GtkWidget* build_combo_widget(GtkTreeModel* model, bool has_entry, int id_column, int text_column) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkWidget* combo = has_entry ? gtk_combo_box_new_with_model_and_entry(model) : gtk_combo_box_new_with_model(model);
    gtk_combo_box_set_id_column(GTK_COMBO_BOX(combo), id_column);
    if (has_entry) gtk_combo_box_set_entry_text_column(GTK_COMBO_BOX(combo), text_column);
    G_GNUC_END_IGNORE_DEPRECATIONS
    return centred(combo, 400, GTK_ALIGN_FILL);
}

GtkWidget* build_picker(PickerKind) {
    GtkWidget* picker = gtk_entry_new();
    g_object_set_data(G_OBJECT(picker), kPicker, GINT_TO_POINTER(1));
    return centred(picker, 400, GTK_ALIGN_START);
}

bool is_date_time_picker(GtkWidget* widget) { return widget && g_object_get_data(G_OBJECT(widget), kPicker); }

GDateTime* picker_get_datetime(GtkWidget* picker) {
    const char* text = gtk_editable_get_text(GTK_EDITABLE(picker));
    if (!text || !*text) return nullptr;
    GTimeZone* local = g_time_zone_new_local();
    GDateTime* datetime = g_date_time_new_from_iso8601(text, local);
    g_time_zone_unref(local);
    return datetime;
}

void picker_set_datetime(GtkWidget* picker, GDateTime* datetime) {
    CString text(datetime ? g_date_time_format_iso8601(datetime) : g_strdup(""));
    gtk_editable_set_text(GTK_EDITABLE(picker), text.get());
}

GtkWidget* build_binary_widget() {
    auto* viewer = corvane_interface_data_grid_cell_viewer_new();
    corvane_interface_data_grid_cell_viewer_set_active(viewer, "image");
    GtkWidget* widget = GTK_WIDGET(viewer);
    gtk_widget_set_size_request(widget, -1, 200);
    gtk_widget_set_hexpand(widget, TRUE);
    gtk_widget_set_halign(widget, GTK_ALIGN_FILL);
    gtk_widget_set_valign(widget, GTK_ALIGN_CENTER);
    return widget;
}

// The owner's editing contract.

namespace {
const StorableOps* ops_of(GObject* owner) {
    return static_cast<const StorableOps*>(g_object_get_data(owner, kStorable));
}
}  // namespace

GType storable_type() { return G_TYPE_OBJECT; }

void set_storable_ops(GObject* owner, StorableOps ops) {
    g_object_set_data_full(owner, kStorable, new StorableOps(std::move(ops)),
                           [](gpointer p) { delete static_cast<StorableOps*>(p); });
}

CorvaneProvidersContractsRowModel* storable_row_active(GObject* owner) {
    const StorableOps* ops = ops_of(owner);
    return ops && ops->row_active ? ops->row_active() : nullptr;
}

void storable_edit(GObject* owner, CorvaneProvidersContractsRowModel* row) {
    if (const StorableOps* ops = ops_of(owner); ops && ops->edit) ops->edit(row);
}

void storable_update(GObject* owner, CorvaneProvidersContractsRowModel* row, int column,
                     CorvaneProvidersContractsDataType type, const char* text) {
    if (const StorableOps* ops = ops_of(owner); ops && ops->update) ops->update(row, column, type, text);
}

void storable_update_direct(GObject* owner, CorvaneProvidersContractsRowModel* row) {
    if (const StorableOps* ops = ops_of(owner); ops && ops->update_direct) ops->update_direct(row);
}

}  // namespace corvane::quillet::viewers
