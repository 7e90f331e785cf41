#pragma once

#include <gtk/gtk.h>
#include "Interface/Editor/code_view.hpp"
#include "Interface/Objects/worksheet.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_INDEX_VIEW (corvane_interface_objects_index_view_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsIndexView, corvane_interface_objects_index_view, CORVANE_INTERFACE_OBJECTS, INDEX_VIEW,
                     CorvaneInterfaceObjectsWorksheet)

// The index editor: General, Advanced and Comment tabs for a PostgreSQL connection, then the SQL
// Preview, always last. The object name is the index's (empty for a new one) and extend its table.
// An editor with an object name loads the index of that name in its schema; saving drops it and
// creates the edited one in one transaction, so a failure keeps the stored index. A CONCURRENTLY
// index that replaces a stored one is built under a temporary name first (outside a transaction, as
// the server requires), then the stored one is dropped and the new one renamed in one transaction;
// a failure removes the temporary index and keeps the stored one. After a save the editor edits
// the index it saved. Every edit on any page marks it modified. Its save (the toolbar's "index.save"
// and the workspace's) asks for the name of a new index first, then runs the index actions' save
// step. Property "columns": the General page's element grid.
struct _CorvaneInterfaceObjectsIndexView {
    CorvaneInterfaceObjectsWorksheet parent_instance;
    GtkNotebook* book_main;                          // template child
    CorvaneInterfaceEditorCodeView* editor_preview;  // template child
};

CorvaneInterfaceObjectsIndexView* corvane_interface_objects_index_view_new(void);
// The script of the pages as they are (a new string), or the builder's refusal as an SQL comment.
gchar* corvane_interface_objects_index_view_make(CorvaneInterfaceObjectsIndexView* self);
// The General page's element grid (borrowed), NULL without one.
GtkColumnView* corvane_interface_objects_index_view_get_columns(CorvaneInterfaceObjectsIndexView* self);

G_END_DECLS

#ifdef __cplusplus
#include <functional>
#include <string>
#include <vector>

// What the index actions' save step asks of the editor.
namespace corvane::ui::index_editor {

// What a save runs: `first` (in one transaction unless it builds CONCURRENTLY), then `second` in
// one transaction; `cleanup` removes what a failure leaves behind.
struct Plan {
    std::vector<std::string> first, second;
    bool first_in_transaction = true;
    std::string cleanup;
    std::string name, table;
};

// The statements of the pages as they are, or FALSE with the reason.
bool make_plan(CorvaneInterfaceObjectsIndexView* self, Plan& plan, GError** error);
// Whether the save may go on: FALSE with the reason when what it would write again changed on the
// server since the index was read (the user is told, the save's mark ended).
bool unchanged_on_server(CorvaneInterfaceObjectsIndexView* self, GError** error);
// The failure note of a save.
void show_failure(CorvaneInterfaceObjectsIndexView* self, const GError* error);
// After a save that succeeded: the editor edits the saved index, read again; then `done`.
void reload_saved(CorvaneInterfaceObjectsIndexView* self, const Plan& plan, std::function<void()> done);

}  // namespace corvane::ui::index_editor
#endif
