#include "Interface/Actions/trigger_actions.hpp"

#include <glib/gi18n-lib.h>
#include "Interface/Dialogs/input_dialog.hpp"
#include "Interface/Objects/Trigger/trigger_view.hpp"
#include "Interface/Objects/editor_cycle.hpp"

// The "trigger" group: "save" saves the trigger editor in front of the current workspace, asking
// for a name first when the trigger is new.
struct _CorvaneInterfaceActionsTriggerActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsTriggerActions, corvane_interface_actions_trigger_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

namespace {
using View = CorvaneInterfaceObjectsTriggerView;
#define SHEET(o) CORVANE_INTERFACE_OBJECTS_WORKSHEET(o)

void name_response(CorvaneInterfaceDialogsInputDialog*, const gchar* text, View* view) {
    if (!text || !*text) return;
    corvane_interface_objects_worksheet_set_object(SHEET(view), text);
    corvane_interface_objects_worksheet_save(SHEET(view), nullptr, nullptr);
}

void save_activated(GSimpleAction*, GVariant*, gpointer group) {
    GObject* sheet = corvane::ui::editor::current_worksheet(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(group));
    if (!CORVANE_INTERFACE_OBJECTS_IS_TRIGGER_VIEW(sheet)) return;
    View* view = CORVANE_INTERFACE_OBJECTS_TRIGGER_VIEW(sheet);
    const char* object = corvane_interface_objects_worksheet_get_object(SHEET(view));
    if (object && *object) {
        corvane_interface_objects_worksheet_save(SHEET(view), nullptr, nullptr);
        return;
    }
    auto* dialog = corvane_interface_dialogs_input_dialog_new();
    corvane_interface_dialogs_input_dialog_initialize(dialog, _("Trigger name"), _("Input new trigger name here"), "");
    gtk_window_set_title(GTK_WINDOW(dialog), _("Corvane"));
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(view));
    if (GTK_IS_WINDOW(root)) gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(root));
    g_signal_connect_object(dialog, "response", G_CALLBACK(name_response), view, GConnectFlags(0));
    gtk_window_present(GTK_WINDOW(dialog));
}

const GActionEntry entries[] = {
    {"save", save_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
};

}  // namespace

static void corvane_interface_actions_trigger_actions_class_init(CorvaneInterfaceActionsTriggerActionsClass*) {}

static void corvane_interface_actions_trigger_actions_init(CorvaneInterfaceActionsTriggerActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "trigger", _("Trigger view"), _("Trigger view actions"), entries, G_N_ELEMENTS(entries));
}

CorvaneInterfaceActionsTriggerActions* corvane_interface_actions_trigger_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_TRIGGER_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_TRIGGER_ACTIONS));
}
