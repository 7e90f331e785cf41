#include "Interface/Model/diagram_actions.hpp"

#include <glib/gi18n-lib.h>

#include "Common/ref.hpp"
#include "Interface/Dialogs/entity_dialog.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Objects/Model/model_helper.hpp"
#include "Interface/Objects/Model/model_view.hpp"
#include "Interface/Objects/editor_cycle.hpp"
#include "Interface/Shell/shell_services.hpp"

// The "diagram" group of the main window: import from a database, the model file commands and
// export, on the model worksheet in front. With any other page in front an action does nothing.
struct _CorvaneInterfaceModelDiagramActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceModelDiagramActions, corvane_interface_model_diagram_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

namespace {

using View = CorvaneInterfaceObjectsModelView;

View* current_view(gpointer group) {
    GObject* sheet = corvane::ui::editor::current_worksheet(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(group));
    return CORVANE_INTERFACE_OBJECTS_IS_MODEL_VIEW(sheet) ? CORVANE_INTERFACE_OBJECTS_MODEL_VIEW(sheet) : nullptr;
}

// The chosen tables and views go to the model worksheet in front when the dialog is confirmed; a
// page of another kind in front by then gets nothing. They are read in full off the main thread
// (the page says so meanwhile), then placed; a failure is shown over the page.
void import_response(CorvaneInterfaceDialogsEntityDialog* dialog, gpointer group) {
    View* view = current_view(group);
    if (!view) return;
    auto reader = corvane::dialogs::entity_dialog_take_reader(dialog);
    corvane::model::diagram_import(view->diagram, std::move(reader), [page = corvane::retain(view)](const GError* error) {
        if (error && !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
            corvane_interface_dialogs_message_box_error(GTK_WIDGET(page.get()), error->message, "");
    });
}

void import_activated(GSimpleAction*, GVariant*, gpointer group) {
    auto* dialog = corvane_interface_dialogs_entity_dialog_new();
    // The handler holds the group while the dialog lives; the window keeps the dialog.
    g_signal_connect_data(dialog, "response", G_CALLBACK(import_response), g_object_ref(group),
                          [](gpointer data, GClosure*) { g_object_unref(data); }, GConnectFlags(0));
    gtk_window_present(GTK_WINDOW(dialog));
}

// Generating schema SQL and synchronising to a database are not offered by the designer: their
// entries stay insensitive.
void nothing(GSimpleAction*, GVariant*, gpointer) {}

void open_activated(GSimpleAction*, GVariant*, gpointer group) {
    if (View* view = current_view(group)) corvane_interface_objects_model_view_open_model(view);
}

void save_activated(GSimpleAction*, GVariant*, gpointer group) {
    if (View* view = current_view(group)) corvane_interface_objects_model_view_save_model(view);
}

void save_as_activated(GSimpleAction*, GVariant*, gpointer group) {
    if (View* view = current_view(group)) corvane_interface_model_model_helper_save_model_to_file(view->diagram);
}

void export_activated(GSimpleAction*, GVariant*, gpointer group) {
    if (View* view = current_view(group)) corvane_interface_model_model_helper_export_model_to_file(view->diagram);
}

const GActionEntry entries[] = {
    {"import", import_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"generate", nothing, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"database", nothing, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"open", open_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"save", save_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"save_as", save_as_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"export", export_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
};

const corvane::shell::Availability availability[] = {
    {"generate", false},  // the schema script of a model
    {"database", false},  // synchronising a model to a database
};

}  // namespace

static void corvane_interface_model_diagram_actions_class_init(CorvaneInterfaceModelDiagramActionsClass*) {}

static void corvane_interface_model_diagram_actions_init(CorvaneInterfaceModelDiagramActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "diagram", _("Model diagram"), _("Model diagram Actions"), entries,
                                                 G_N_ELEMENTS(entries));
    corvane::shell::apply_availability(base, availability, G_N_ELEMENTS(availability));
}

CorvaneInterfaceModelDiagramActions* corvane_interface_model_diagram_actions_new(void) {
    return CORVANE_INTERFACE_MODEL_DIAGRAM_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_MODEL_TYPE_DIAGRAM_ACTIONS));
}
