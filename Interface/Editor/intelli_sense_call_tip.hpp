#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

typedef struct _CorvaneInterfaceEditorCodeView CorvaneInterfaceEditorCodeView;

#define CORVANE_INTERFACE_EDITOR_TYPE_INTELLI_SENSE_CALL_TIP (corvane_interface_editor_intelli_sense_call_tip_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceEditorIntelliSenseCallTip, corvane_interface_editor_intelli_sense_call_tip,
                     CORVANE_INTERFACE_EDITOR, INTELLI_SENSE_CALL_TIP, GObject)

// The small popup that shows a function's signature at the cursor of a SQL editor while its
// arguments are typed, the parameter being typed marked. It is a popover of the editor's source
// view pointing at the cursor, and never takes the keyboard from the editor.
CorvaneInterfaceEditorIntelliSenseCallTip* corvane_interface_editor_intelli_sense_call_tip_new(
    CorvaneInterfaceEditorCodeView* code_view);
// Shows `signature` at the cursor, the current argument marked.
void corvane_interface_editor_intelli_sense_call_tip_show_calltip(CorvaneInterfaceEditorIntelliSenseCallTip* self,
                                                                  const gchar* signature);
void corvane_interface_editor_intelli_sense_call_tip_hide_calltip(CorvaneInterfaceEditorIntelliSenseCallTip* self);
// While shown: follows the cursor and marks the argument now being typed.
void corvane_interface_editor_intelli_sense_call_tip_update_calltip(CorvaneInterfaceEditorIntelliSenseCallTip* self);

G_END_DECLS
