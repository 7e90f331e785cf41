#pragma once

#include <gtk/gtk.h>
#include "Interface/Editor/code_view.hpp"
#include "Interface/Objects/work_page.hpp"
#include "Interface/Objects/worksheet.hpp"
#include "Interface/Widgets/color_text_view.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_FUNCTION_VIEW (corvane_interface_objects_function_view_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceObjectsFunctionView, corvane_interface_objects_function_view, CORVANE_INTERFACE_OBJECTS,
                         FUNCTION_VIEW, CorvaneInterfaceObjectsWorksheet)

// The function editor: a worksheet (and IViewExecutable) whose tabs Definition, Advanced and
// Comment (a PostgreSQL connection) and the SQL Preview (always last) edit one MetaFunction, with an
// output area below them. An empty object name makes it a new-routine editor. An existing routine
// is named by its object name and its identity argument types in extend ("" when the name is not
// overloaded), read from the catalogue and, on save, replaced in place in one transaction while its
// signature holds (routine_save). The options no page shows (volatility, STRICT, COST, SET …) are
// carried from the loaded routine into every save. Every edit on any page marks it modified. Its save
// (the toolbar's "routine.save" and the workspace's) asks for the name of a new routine first, then
// runs the routine actions' save step.
struct _CorvaneInterfaceObjectsFunctionViewClass {
    CorvaneInterfaceObjectsWorksheetClass parent_class;
    void (*initialize_async)(CorvaneInterfaceObjectsFunctionView* self, GAsyncReadyCallback callback, gpointer user_data);
    void (*initialize_finish)(CorvaneInterfaceObjectsFunctionView* self, GAsyncResult* result);
    void (*initialize_pages)(CorvaneInterfaceObjectsFunctionView* self);
    gpointer padding[4];
};

CorvaneInterfaceObjectsFunctionView* corvane_interface_objects_function_view_new(void);
// The definition page (borrowed), or NULL without one.
CorvaneInterfaceObjectsWorkPage* corvane_interface_objects_function_view_get_definition(CorvaneInterfaceObjectsFunctionView* self);
// The script of the pages as they are (the builder's CREATE script, or its refusal as an SQL
// comment), with a final "\n". A new string.
gchar* corvane_interface_objects_function_view_make(CorvaneInterfaceObjectsFunctionView* self);
// Runs the saved routine with the parameters' test values and shows the outcome in the output area.
void corvane_interface_objects_function_view_debug_with_parameters(CorvaneInterfaceObjectsFunctionView* self,
                                                                   GAsyncReadyCallback callback, gpointer user_data);
void corvane_interface_objects_function_view_debug_with_parameters_finish(CorvaneInterfaceObjectsFunctionView* self,
                                                                          GAsyncResult* result);
void corvane_interface_objects_function_view_initialize_async(CorvaneInterfaceObjectsFunctionView* self, GAsyncReadyCallback callback,
                                                              gpointer user_data);
void corvane_interface_objects_function_view_initialize_finish(CorvaneInterfaceObjectsFunctionView* self, GAsyncResult* result);
void corvane_interface_objects_function_view_initialize_pages(CorvaneInterfaceObjectsFunctionView* self);
// The toolbar's Execute routine button, the output book and its message pane (borrowed).
GtkWidget* corvane_interface_objects_function_view_get_button_debug(CorvaneInterfaceObjectsFunctionView* self);
GtkNotebook* corvane_interface_objects_function_view_get_book_output(CorvaneInterfaceObjectsFunctionView* self);
GtkNotebook* corvane_interface_objects_function_view_get_book_main(CorvaneInterfaceObjectsFunctionView* self);
CorvaneInterfaceEditorCodeView* corvane_interface_objects_function_view_get_preview(CorvaneInterfaceObjectsFunctionView* self);

#define CORVANE_INTERFACE_OBJECTS_TYPE_PROCEDURE_VIEW (corvane_interface_objects_procedure_view_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsProcedureView, corvane_interface_objects_procedure_view, CORVANE_INTERFACE_OBJECTS,
                     PROCEDURE_VIEW, CorvaneInterfaceObjectsFunctionView)

// The procedure editor: the function editor whose definition page has no return type.
CorvaneInterfaceObjectsProcedureView* corvane_interface_objects_procedure_view_new(void);

G_END_DECLS

#ifdef __cplusplus
#include <functional>
#include "Brennic/Meta/meta_function.hpp"

// What the routine actions' save step asks of the editor.
namespace corvane::ui::function_editor {

// Marks a save under way (wait cursor); FALSE with the reason when the editor cannot save now (a
// save under way, no name, a routine that was never read: the last one is shown to the user).
bool begin_save(CorvaneInterfaceObjectsFunctionView* self, GError** error);
// The routine as the pages hold it (a new reference) and the stored routine's identity (NULL for a
// new one).
CorvaneBrennicMetaModelMetaFunction* edited(CorvaneInterfaceObjectsFunctionView* self);
const char* stored_arguments(CorvaneInterfaceObjectsFunctionView* self);
// The stored routine as the pages showed it when it was read (borrowed; NULL for a new one): a save
// sends only what differs from it.
CorvaneBrennicMetaModelMetaFunction* shown(CorvaneInterfaceObjectsFunctionView* self);
// Whether the save of `edited` may go on: FALSE with the reason when what it would write again
// changed on the server since the routine was read (the user is told, the save's mark ended).
bool unchanged_on_server(CorvaneInterfaceObjectsFunctionView* self, CorvaneBrennicMetaModelMetaFunction* edited, GError** error);
// Ends a save that failed, showing why.
void failed(CorvaneInterfaceObjectsFunctionView* self, const GError* error);
// Ends a save that succeeded: the editor edits `saved`, read again (the test values kept); then `done`.
void reload_saved(CorvaneInterfaceObjectsFunctionView* self, CorvaneBrennicMetaModelMetaFunction* saved, std::function<void()> done);

}  // namespace corvane::ui::function_editor
#endif
