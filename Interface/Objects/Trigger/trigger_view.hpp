#pragma once

#include <gtk/gtk.h>
#include "Interface/Editor/code_view.hpp"
#include "Interface/Objects/worksheet.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_TRIGGER_VIEW (corvane_interface_objects_trigger_view_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsTriggerView, corvane_interface_objects_trigger_view, CORVANE_INTERFACE_OBJECTS, TRIGGER_VIEW,
                     CorvaneInterfaceObjectsWorksheet)

// The trigger editor: General and Comment tabs for a PostgreSQL connection, then the SQL Preview,
// always last. The object name is the trigger's (empty for a new one); the editor loads the trigger
// of that name in its schema. Saving a loaded trigger drops it on the relation it was loaded from
// and creates the edited one in one transaction, so a failure keeps the stored trigger; a new
// trigger's script has no DROP. After a save the editor edits the trigger it saved. Every edit on
// any page marks it modified. Its save (the toolbar's "trigger.save" and the workspace's) asks for
// the name of a new trigger first, then runs the trigger actions' save step.
struct _CorvaneInterfaceObjectsTriggerView {
    CorvaneInterfaceObjectsWorksheet parent_instance;
    GtkNotebook* book_main;                          // template child
    CorvaneInterfaceEditorCodeView* editor_preview;  // template child
};

CorvaneInterfaceObjectsTriggerView* corvane_interface_objects_trigger_view_new(void);
// The script of the pages as they are (a new string), or the builder's refusal as an SQL comment.
gchar* corvane_interface_objects_trigger_view_make(CorvaneInterfaceObjectsTriggerView* self);

G_END_DECLS

#ifdef __cplusplus
#include <functional>
#include <string>
#include <vector>

// What the trigger actions' save step asks of the editor.
namespace corvane::ui::trigger_editor {

// What a save runs, in one transaction.
struct Plan {
    std::vector<std::string> statements;
    std::string name, table;
};

// The statements of the pages as they are, or FALSE with the reason.
bool make_plan(CorvaneInterfaceObjectsTriggerView* self, Plan& plan, GError** error);
// Whether the save may go on: FALSE with the reason when what it would write again changed on the
// server since the trigger was read (the user is told, the save's mark ended).
bool unchanged_on_server(CorvaneInterfaceObjectsTriggerView* self, GError** error);
// The failure note of a save.
void show_failure(CorvaneInterfaceObjectsTriggerView* self, const GError* error);
// After a save that succeeded: the editor edits the saved trigger, read again; then `done`.
void reload_saved(CorvaneInterfaceObjectsTriggerView* self, const Plan& plan, std::function<void()> done);

}  // namespace corvane::ui::trigger_editor
#endif
