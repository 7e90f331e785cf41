#include "Interface/DataGrid/viewer_services.hpp"

#include <adwaita.h>
#include <memory>
#include <utility>

#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Foundation/logging_service.hpp"
#include "Interface/Compat/alert_dialog.hpp"
#include "Interface/DataGrid/istorable.hpp"
#include "Interface/Compat/file_dialog.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Helpers/form_helper.hpp"
#include "Interface/Widgets/animation_paintable.hpp"
#include "Interface/Widgets/date_time_picker.hpp"
#include "Interface/Widgets/toolbar.hpp"

namespace corvane::quillet::viewers {

// Notes and log lines.

void show_error(GtkWidget* widget, const char* text, const char* detail) {
    corvane_interface_dialogs_message_box_error(widget, text, detail ? detail : "");
}

void log_error(const char* text) { corvane_brennic_foundation_logging_service_error(nullptr, "%s", text); }
void log_warning(const char* text) { corvane_brennic_foundation_logging_service_warning(nullptr, "%s", text); }

// File dialogs.

namespace {
FileChooser& chooser_override() {
    static FileChooser chooser;
    return chooser;
}

void dialog_answered(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::pair<bool, FileChosen>> pending(static_cast<std::pair<bool, FileChosen>*>(data));
    auto* dialog = CORVANE_INTERFACE_COMPAT_FILE_DIALOG(source);
    Error error;
    auto file = adopt(pending->first ? corvane_interface_compat_file_dialog_save_finish(dialog, result, error.out())
                                     : corvane_interface_compat_file_dialog_open_finish(dialog, result, error.out()));
    // The user closing the dialog is an answer, not a failure.
    const bool dismissed = error && error->domain == CORVANE_INTERFACE_COMPAT_DIALOG_ERROR &&
                           error->code != CORVANE_INTERFACE_COMPAT_DIALOG_ERROR_FAILED;
    pending->second(file.get(), dismissed ? nullptr : error.get());
}
}  // namespace

void set_file_chooser(FileChooser chooser) { chooser_override() = std::move(chooser); }

void choose_file(GtkWidget* anchor, FileRequest request, FileChosen done) {
    if (chooser_override()) {
        chooser_override()(request, std::move(done));
        return;
    }
    auto dialog = adopt(corvane_interface_compat_file_dialog_new());
    corvane_interface_compat_file_dialog_set_title(dialog.get(), request.title.c_str());
    corvane_interface_compat_file_dialog_set_accept_label(dialog.get(), request.accept_label.c_str());
    corvane_interface_compat_file_dialog_set_modal(dialog.get(), TRUE);
    auto filters = adopt(g_list_store_new(GTK_TYPE_FILE_FILTER));
    for (auto& filter : request.filters) g_list_store_append(filters.get(), filter.get());
    corvane_interface_compat_file_dialog_set_filters(dialog.get(), G_LIST_MODEL(filters.get()));
    if (request.default_filter)
        corvane_interface_compat_file_dialog_set_default_filter(dialog.get(), request.default_filter.get());
    if (request.initial_folder)
        corvane_interface_compat_file_dialog_set_initial_folder(dialog.get(), request.initial_folder.get());
    GtkRoot* root = anchor ? gtk_widget_get_root(anchor) : nullptr;
    GtkWindow* parent = root && GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr;
    auto* pending = new std::pair<bool, FileChosen>(request.save, std::move(done));
    if (request.save)
        corvane_interface_compat_file_dialog_save(dialog.get(), parent, nullptr, dialog_answered, pending);
    else
        corvane_interface_compat_file_dialog_open(dialog.get(), parent, nullptr, dialog_answered, pending);
}

// The animated picture.

GdkPaintable* new_animation() { return GDK_PAINTABLE(corvane_interface_widgets_animation_paintable_new()); }

bool animation_load(GdkPaintable* animation, GInputStream* stream, GError** error) {
    return corvane_interface_widgets_animation_paintable_load_stream(
        CORVANE_INTERFACE_WIDGETS_ANIMATION_PAINTABLE(animation), stream, error);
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
    corvane_interface_widgets_toolbar_set_style(CORVANE_INTERFACE_WIDGETS_TOOLBAR(toolbar),
                                                CORVANE_INTERFACE_WIDGETS_TOOLBAR_STYLE_ICON);
}

// The record form's editors.

GtkWidget* build_switch_row() { return corvane_interface_compat_switch_row_new(); }

bool is_switch_row(GtkWidget* widget) { return widget && CORVANE_INTERFACE_COMPAT_IS_SWITCH_ROW(widget); }

bool switch_row_get_active(GtkWidget* row) {
    return corvane_interface_compat_switch_row_get_active(CORVANE_INTERFACE_COMPAT_SWITCH_ROW(row));
}

void switch_row_set_active(GtkWidget* row, bool active) {
    corvane_interface_compat_switch_row_set_active(CORVANE_INTERFACE_COMPAT_SWITCH_ROW(row), active);
}

GObject* switch_row_notifier(GtkWidget* row) { return G_OBJECT(row); }

GtkWidget* build_combo_widget(GtkTreeModel* model, bool has_entry, int id_column, int text_column) {
    return corvane_interface_helpers_form_helper_build_combo_widget(model, has_entry, id_column, text_column);
}

GtkWidget* build_picker(PickerKind kind) {
    switch (kind) {
    case PickerKind::Date: return corvane_interface_helpers_form_helper_build_date_widget();
    case PickerKind::Time: return corvane_interface_helpers_form_helper_build_time_widget();
    case PickerKind::DateTime: return corvane_interface_helpers_form_helper_build_datetime_widget();
    case PickerKind::TimeSpan: break;
    }
    return corvane_interface_helpers_form_helper_build_timestamp_widget();
}

bool is_date_time_picker(GtkWidget* widget) {
    return widget && G_OBJECT_TYPE(widget) == CORVANE_INTERFACE_WIDGETS_TYPE_DATE_TIME_PICKER;
}

GDateTime* picker_get_datetime(GtkWidget* picker) {
    return corvane_interface_widgets_date_time_picker_get_datetime(CORVANE_INTERFACE_WIDGETS_DATE_TIME_PICKER(picker));
}

void picker_set_datetime(GtkWidget* picker, GDateTime* datetime) {
    corvane_interface_widgets_date_time_picker_set_datetime(CORVANE_INTERFACE_WIDGETS_DATE_TIME_PICKER(picker), datetime);
}

GtkWidget* build_binary_widget() { return corvane_interface_helpers_form_helper_build_binary_widget(); }

// The owner's editing contract.

GType storable_type() { return CORVANE_INTERFACE_DATA_GRID_TYPE_ISTORABLE; }

CorvaneProvidersContractsRowModel* storable_row_active(GObject* owner) {
    return corvane_interface_data_grid_istorable_get_row_active(CORVANE_INTERFACE_DATA_GRID_ISTORABLE(owner));
}

void storable_edit(GObject* owner, CorvaneProvidersContractsRowModel* row) {
    corvane_interface_data_grid_istorable_edit(CORVANE_INTERFACE_DATA_GRID_ISTORABLE(owner), row);
}

void storable_update(GObject* owner, CorvaneProvidersContractsRowModel* row, int column,
                     CorvaneProvidersContractsDataType type, const char* text) {
    corvane_interface_data_grid_istorable_update(CORVANE_INTERFACE_DATA_GRID_ISTORABLE(owner), row, column, type, text);
}

void storable_update_direct(GObject* owner, CorvaneProvidersContractsRowModel* row, int column) {
    // A new row's INSERT takes the cells the user gave a value.
    corvane_interface_data_grid_istorable_set_cell_edited(row, column);
    corvane_interface_data_grid_istorable_update_direct(CORVANE_INTERFACE_DATA_GRID_ISTORABLE(owner), row);
}

}  // namespace corvane::quillet::viewers
